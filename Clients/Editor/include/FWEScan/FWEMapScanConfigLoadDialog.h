#ifndef FWEMAPSCANCONFIGLOADDIALOG_H
#define FWEMAPSCANCONFIGLOADDIALOG_H

#include <QDialog>
#include <QPointer>
#include <QStringList>

class KxQConfigData;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;

/// Asks which robot configuration processes a scan that needs one: that of
/// the robot named in the scan, of another connected robot, or of a saved
/// configuration file. A source counts only when its configuration holds
/// every required section.
class FWEMapScanConfigLoadDialog : public QDialog
{
  Q_OBJECT

public:
  enum ConfigDataType
  {
    DEFAULT_ROBOT_CONFIG_DATA = 0,
    OTHER_ROBOT_CONFIG_DATA = 1,
    SAVED_FILE_CONFIG_DATA = 2,
    CONFIG_DATA_COUNT = 3
  };

  FWEMapScanConfigLoadDialog(const QString &scanRobotName, const QString &scanFileName,
                             const QStringList &requiredSections, const QString &title,
                             QWidget *parent = nullptr,
                             const char *name = "FWEMapScanConfigLoadDialog", bool isModal = true,
                             Qt::WindowFlags flags = Qt::WindowFlags());
  ~FWEMapScanConfigLoadDialog() override;

  /// The robots menu of "Select Robot..." and the robot-server actions whose
  /// robotConfigSelected(int) ends a choice in it.
  void setRobotsMenu(QMenu *menu, QObject *robotServerActions);

  /// The configuration of the selected source, or null.
  KxQConfigData *currentConfigData();
  QString sourceName(int type);
  void setOtherRobotName(const QString &robotName);
  void setSavedFilePath(const QString &filePath);
  QString robotDisplayName(const QString &robotName);

  virtual bool isScanRobotConfigMissing();
  virtual bool isConfigDataValid(KxQConfigData *configData, const QStringList &requiredSections);
  virtual void showInvalidConfigMessage(KxQConfigData *configData,
                                        const QStringList &requiredSections, bool isOfferAnother);
  virtual void selectConfigDataType(int type);
  virtual void updateOkButton();
  virtual KxQConfigData *robotConfigData(int robotId);
  virtual KxQConfigData *robotConfigDataByName(const QString &robotName);
  virtual bool loadConfigFile(const QString &filePath, bool isShowError);

  int configDataType() const { return myDataType; }
  QRadioButton *scanRobotRadioButton() const { return myScanRobotRadioButton; }
  QRadioButton *otherRobotRadioButton() const { return myOtherRobotRadioButton; }
  QRadioButton *savedFileRadioButton() const { return mySavedFileRadioButton; }
  QPushButton *selectRobotButton() const { return mySelectRobotButton; }
  QPushButton *selectFileButton() const { return mySelectFileButton; }
  QPushButton *okButton() const { return myOkButton; }
  QToolButton *moreInfoButton() const { return myMoreInfoButton; }
  QString explanationText() const;

public slots:
  void accept() override;
  void reject() override;
  virtual void handleDefaultRobotRadioButtonToggled(bool isOn);
  virtual void handleOtherRobotRadioButtonToggled(bool isOn);
  virtual void handleSavedFileRadioButtonToggled(bool isOn);
  virtual void handleSelectFileButtonClicked();
  virtual void handleRobotConfigSelected(int robotId);
  virtual void handleAboutToLoadLocalFromFile(const QString &fileName);
  virtual void handleLoadLocalFromFileComplete(bool isSuccess, const QString &extraInfo);
  virtual void handleMoreInvalidInfoButtonClicked();

private:
  void setConfigSource(int type, const QString &name, KxQConfigData *data);
  void warnLoadFailed(const QString &filePath);

  QString myScanRobotName;
  QString myScanFileName;
  QStringList myRequiredSections;
  bool myIsShowLoadErrors;
  bool myIsWaitCursor;
  int myDataType;
  QPointer<KxQConfigData> myConfigData[CONFIG_DATA_COUNT];
  QString mySourceNames[CONFIG_DATA_COUNT];
  QString myExplanation;
  QRadioButton *myScanRobotRadioButton;
  QRadioButton *myOtherRobotRadioButton;
  QRadioButton *mySavedFileRadioButton;
  QPushButton *mySelectRobotButton;
  QPushButton *mySelectFileButton;
  QPushButton *myOkButton;
  QPushButton *myCancelButton;
  QToolButton *myMoreInfoButton;
};

#endif // FWEMAPSCANCONFIGLOADDIALOG_H
