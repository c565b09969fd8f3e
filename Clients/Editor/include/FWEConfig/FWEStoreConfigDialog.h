#ifndef FWESTORECONFIGDIALOG_H
#define FWESTORECONFIGDIALOG_H

#include <QDialog>
#include <QPointer>
#include <QStringList>

class KxQConfigData;
class KxQConfigUserPrefs;
class QButtonGroup;
class QDialogButtonBox;
class QLabel;
class QRadioButton;
class QTreeWidget;

/// Chooses the file type and the sections of a configuration that go into
/// a file (save) or come out of one (import); the choices go to the
/// configuration preferences under the mode.
class FWEStoreConfigDialog : public QDialog
{
  Q_OBJECT

public:
  enum Mode
  {
    MODE_SAVE = 0,
    MODE_IMPORT = 1
  };

  FWEStoreConfigDialog(const QString &title, int mode, const QString &fileName,
                       KxQConfigData *configData, KxQConfigUserPrefs *prefs,
                       QWidget *parent = nullptr);
  ~FWEStoreConfigDialog() override;

  virtual bool isValid(QString *errorText = nullptr);

  /// The names of the "Section " lines of a configuration file, in order.
  static QStringList findSectionsInFile(const QString &fileName, bool *isOk, QString *errorText);

  QTreeWidget *tree() const { return myTree; }
  QRadioButton *typeButton(int fileType) const;
  int currentFileType() const { return myCurrentFileType; }
  QDialogButtonBox *buttonBox() const { return myButtonBox; }

public slots:
  virtual void handleOk();
  virtual void handleCancel();
  void done(int result) override;
  virtual void handleConfigFileTypeToggled(bool isOn);

private:
  void fillTree(int fileType);
  QStringList offeredSections(const QStringList &sections, int fileType);

  int myMode;
  QStringList myFileSections;
  bool myIsValid = true;
  QString myErrorText;
  QPointer<KxQConfigData> myConfigDataPtr;
  QPointer<KxQConfigUserPrefs> myConfigPrefsPtr;
  QButtonGroup *myTypeGroup = nullptr;
  QRadioButton *myTypeButtons[3] = {nullptr, nullptr, nullptr};
  bool myTypeHasSections[3] = {false, false, false};
  int myCurrentFileType = 0;
  QTreeWidget *myTree = nullptr;
  bool myHasCategories = false;
  QDialogButtonBox *myButtonBox = nullptr;
};

#endif // FWESTORECONFIGDIALOG_H
