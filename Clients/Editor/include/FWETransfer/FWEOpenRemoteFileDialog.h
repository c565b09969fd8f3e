#ifndef FWEOPENREMOTEFILEDIALOG_H
#define FWEOPENREMOTEFILEDIALOG_H

#include "FWECore/FWEFileFormats.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class FWEConfigChecker;
class FWEOpenRemoteFileUserPrefs;
class KxQCheckBox;
class KxQComboBox;
class KxQConfigData;
class KxQDirBox;
class KxQDirData;
class KxQPushButton;

/// Chooses what to open from one robot: its configuration, a map file, a
/// scan file, its web configuration and, in an advanced section, any file
/// of its current folder. The map in use and the newest scan come first.
/// The choice is kept per robot; the dialog opens nothing itself.
class FWEOpenRemoteFileDialog : public QDialog
{
  Q_OBJECT

public:
  FWEOpenRemoteFileDialog(const QString &title, int robotId, QWidget *parent = nullptr,
                          const char *name = nullptr, bool modal = false,
                          Qt::WindowFlags flags = Qt::WindowFlags());
  ~FWEOpenRemoteFileDialog() override;

  /// The robot's configuration checker, which names the map in use; the
  /// map list follows its changes. Without one no map is pinned.
  void setConfigChecker(FWEConfigChecker *checker);

  virtual bool isTargetChecked(int target);
  virtual QString remoteFilePathName(int target);

  KxQCheckBox *checkBox(int target) const;
  KxQComboBox *comboBox(int target) const;
  KxQPushButton *advancedButton() const { return myAdvancedButton; }
  KxQPushButton *okButton() const { return myOkButton; }
  KxQDirBox *dirBox() const { return myDirBox; }
  FWEOpenRemoteFileUserPrefs *userPrefs() const { return myUserPrefs; }

public slots:
  void refresh();
  virtual void updateOkButton();

protected slots:
  virtual void handleConfigurationCheckBoxToggled(bool isOn);
  virtual void handleMapCheckBoxToggled(bool isOn);
  virtual void handleScanCheckBoxToggled(bool isOn);
  virtual void handlePortalisCheckBoxToggled(bool isOn);
  virtual void handleOtherCheckBoxToggled(bool isOn);
  virtual void handleAdvancedButtonToggled(bool isOn);
  virtual void handleCdComplete(bool isSuccess);
  virtual void handleRefreshComplete();
  void handleConfigMapNameChanged();
  void accept() override;
  void reject() override;

protected:
  void showEvent(QShowEvent *event) override;

private:
  void buildFilters();
  void buildFileComboBox();
  void buildScanFileComboBox();
  void fillComboBox(int target, const QString &pinned, const QString &second,
                    const QStringList &names);
  void restoreSelection();

  int myRobotId;
  KxQConfigData *myConfigData = nullptr;
  QPointer<FWEConfigChecker> myConfigChecker;
  QPointer<KxQDirData> myDirData;
  QString myDirName;
  bool isMapPackageEnabled = false;
  bool isScanPackageEnabled = false;
  bool myIsRestorePending = true;
  FWEOpenRemoteFileUserPrefs *myUserPrefs = nullptr;
  KxQCheckBox *myCheckBoxes[FWEFileFormats::TARGET_COUNT];
  KxQComboBox *myComboBoxes[FWEFileFormats::TARGET_COUNT];
  QStringList myFilters[FWEFileFormats::TARGET_COUNT];
  QString mySpecialSuffixes[FWEFileFormats::TARGET_COUNT];
  KxQPushButton *myAdvancedButton = nullptr;
  KxQDirBox *myDirBox = nullptr;
  KxQPushButton *myOkButton = nullptr;
  KxQPushButton *myCancelButton = nullptr;
};

#endif // FWEOPENREMOTEFILEDIALOG_H
