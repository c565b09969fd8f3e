#ifndef FWEEDITCONFIGWINDOW_H
#define FWEEDITCONFIGWINDOW_H

#include "FWECore/FWEEditWindow.h"
#include "KxQCore/KxQGlobal.h"

#include <QModelIndex>
#include <QPointer>
#include <QVariant>

class FWEUndoProxyModel;
class KxQConfigData;
class KxQConfigTabBox;
class KxQConfigUserPrefs;
class KxQRobotStatusData;
class QCloseEvent;
#include <QMessageBox>
class QTimer;

/// The configuration of one connected robot in a tabbed editor: edits go
/// through the window's undo stack, Save sends them to the robot, Save As
/// writes a copy to a file, and a change on the server is told to the user.
class FWEEditConfigWindow : public FWEEditWindow
{
  Q_OBJECT

public:
  FWEEditConfigWindow(const QString &robotName, QWidget *parent,
                      Qt::WindowFlags flags = Qt::WindowFlags());
  ~FWEEditConfigWindow() override;

  /// The window's name for a robot server: "<server>:Configuration".
  static QString configWindowTitle(const QString &fullServerName);

  QString editWindowName() override;
  QString fileFormat() override;
  int remoteTargetType() override;
  bool isRemoteFile() override;
  QString remoteRobotName() override;
  void changeRemoteRobotId(int robotId) override;
  void rename(const QString &filePathName) override;
  QString fileFilter() override;
  /// The last folder of a copy, the robot's name and the configuration's
  /// file type.
  QString defaultSaveAsFilePathName() override;
  using FWEEditWindow::saveAsFilePathName;
  QString saveAsFilePathName(const QString &filePathName, const QString &selectedFilter, bool clean,
                             bool *changed) override;
  QString saveAsCaption() override;
  bool doPreSave() override;
  using FWEEditWindow::blockingSaveAs;
  using FWEEditWindow::saveAs;
  int saveAs(const QString &filePathName, const QString &robotName,
             const QString &remoteFilePathName, const QString &selectedFilter,
             bool isCopy) override;
  bool blockingSaveAs(const QString &filePathName, const QString &robotName,
                      const QString &remoteFilePathName, const QString &selectedFilter,
                      bool isCopy) override;
  /// 0 when the configuration took the request to write the file, 2 otherwise.
  virtual int saveAs(const QString &filePathName);
  virtual bool blockingSaveAs(const QString &filePathName);
  /// Waits for the copy's writer; true once the file is written.
  bool waitForSave() override;
  bool blockingSave() override;
  void setSaveInProgress(bool isInProgress) override;
  bool isSaveInProgress() override;
  bool canSave() override;
  bool canSnap() override;
  bool canSelect() override;
  bool isModified() override;
  bool isSearchable() override;
  QWidget *searchOptions() override;
  QWidget *searchResults() override;

  bool isPriorityOn();
  void setConfigData(KxQConfigData *configData);
  void setRobotStatusData(KxQRobotStatusData *statusData);
  virtual int categoryBoxOf(const QString &categoryName);
  virtual void showStatusMessage(const QString &text, int msecs);
  virtual void clearStatusMessage();
  /// Asks for a file to write a copy to; empty when cancelled.
  virtual QString getSaveFilePathName();

  KxQConfigTabBox *tabBox() const { return myTabBox; }
  QMessageBox *saveFailureBox() const { return mySaveFailureBox.data(); }
  bool isCloseTimerPending() const { return myCloseTimer != nullptr; }
  bool lastSaveSucceeded() const { return myIsLastSaveSuccess; }

signals:
  void priorityChanged(bool isOn);

public slots:
  virtual void onSetDataFromDialog(QModelIndex index, QVariant value, int role);
  void save() override;
  void handleCut() override;
  void updateContents() override;
  virtual void handleFindText(const QString &subString, int flags);
  virtual void handleSelectParameter(const QString &name, const QString &userText,
                                     const QString &paramPathText);
  KxQConfigData *configData();
  KxQRobotStatusData *robotStatusData();
  KxQConfigUserPrefs *userPrefs();

protected slots:
  virtual void handleAboutToSave();
  virtual void handleSaveSuccess();
  virtual void handleSaveFailure(const QString &paramName, const QString &extraInfo);
  virtual void handleAboutToSaveToFile(const QString &fileName);
  virtual void handleSaveToFileComplete(bool isSuccess, const QString &extraInfo);
  virtual void handleAboutToLoadFromFile(const QString &fileName);
  virtual void handleLoadFromFileComplete(bool isSuccess, const QString &extraInfo);
  virtual void handleAboutToResetToDefault();
  virtual void handleResetToDefaultComplete(bool isSuccess, const QString &extraInfo);
  virtual void handleConfigChanged();
  virtual void handleAboutToDownload();
  virtual void handleRobotConnectionChanged(int robotId, bool isConnected);
  virtual void handleCloseTimeout();
  virtual void handlePriorityChanged(bool isOn);
  virtual void handleStackCleanChanged(bool clean);

protected:
  void updateWindowTitle() override;
  bool isCloseable() override;
  void discardChanges() override;
  void closeEvent(QCloseEvent *event) override;

private:
  KxQConfigData *configDataOfToolkit(int robotId, KxQRobotStatusData **statusData);
  void clearModifiedMarks();
  void dropEditedCopy();

  QString myRobotName;
  QString myDisplayRobotName;
  QString myWindowName;
  QPointer<KxQConfigData> myConfigDataPtr;
  QPointer<KxQRobotStatusData> myRobotStatusDataPtr;
  KxQConfigUserPrefs *myConfigUserPrefs = nullptr;
  KxQConfigTabBox *myTabBox = nullptr;
  FWEUndoProxyModel *myUndoProxyModel = nullptr;
  bool myIsSaveInProgress = false;
  bool myIsLastSaveSuccess = true;
  bool myIsLoadInProgress = false;
  bool myIsLoadedFromFile = false;
  /// A copy's writer is under way, and how the last one ended.
  bool myIsFileSaveInProgress = false;
  bool myIsLastFileSaveSuccess = true;
  QTimer *myCloseTimer = nullptr;
  QPointer<QMessageBox> mySaveFailureBox;
  /// The user's edited values, taken before a download replaces them.
  QPointer<KxQConfigData> myEditedCopy;
};

#endif // FWEEDITCONFIGWINDOW_H
