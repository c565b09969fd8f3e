#ifndef FWEACTIONSROBOTSERVER_H
#define FWEACTIONSROBOTSERVER_H

#include "KxQGui/KxQActionSet.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QString>

class FWEConfigChecker;
class FWEEditWindow;
class FWERobotLoginDialog;
class KxQAction;
class KxQActionPlusString;
class KxQFileTransferMgr;
class KxQTaskData;
class QDialog;
class QMessageBox;
class QTimer;
class QWidget;

/// The main window's robot server actions: transfer files, open a file on a
/// robot, save the active window on a robot and pick a robot's
/// configuration, each with a login when the robot is not connected yet. It
/// keeps one configuration checker per robot, tells the user when a robot
/// is lost and then closes that robot's windows, and moves robot files to
/// and from local copies.
class FWEActionsRobotServer : public KxQActionSet
{
  Q_OBJECT

public:
  enum
  {
    ROBOT_DISCONNECTED_EVENT_CODE = 84392,
    CLOSE_ROBOT_WINDOWS_EVENT_CODE = 84393,
    CLOSE_TIMEOUT_MS = 100
  };

  enum Operation
  {
    TRANSFER_FILES = 0,
    OPEN_REMOTE_FILE = 1,
    SAVE_REMOTE_FILE = 2,
    ROBOT_CONFIG = 3,
    OPERATION_COUNT = 4
  };

  /// Makes the task list download dialog of a robot for a map window; the
  /// tasks windows install it.
  using TaskListDialogCreator = QDialog *(*)(const QString &title, int robotId,
                                             KxQTaskData *taskData, QWidget *mapWindow,
                                             QWidget *parent);
  static void setTaskListDialogCreator(TaskListDialogCreator creator);

  explicit FWEActionsRobotServer(QObject *parent);
  ~FWEActionsRobotServer() override;

  virtual FWEConfigChecker *getConfigChecker(const QString &robotName);
  virtual QDialog *showTaskListDownloadDialog(KxQTaskData *taskData, QWidget *mapWindow);
  virtual QDialog *showTaskListDownloadDialog(const QString &robotName, QWidget *mapWindow);
  virtual bool saveAsRemoteFile(int robotId, const QString &robotName,
                                const QString &remoteFilePathName, const QString &localFilePathName,
                                int *transferStatus);
  virtual bool saveRemoteFile(const QString &robotName, const QString &remoteFilePathName,
                              const QString &localFilePathName, int *transferStatus);
  virtual bool openRemoteFile(int robotId, const QString &robotName,
                              const QString &remoteFilePathName, FWEEditWindow **editWindowOut,
                              bool isCancellable, FWEEditWindow *reuseWindow);
  /// A new local copy for a robot file, created empty, exclusively and
  /// readable by this user only, in the private transfer folder; empty when
  /// none could be made.
  virtual QString tempLocalFilePathName(const QString &remoteFilePathName);

  KxQAction *transferFilesAction();
  KxQAction *openRemoteFileAction();
  KxQAction *saveAsRemoteFileAction();
  KxQAction *robotConfigAction();
  KxQAction *transferFilesRobotAction(const QString &robotName);
  KxQAction *openRemoteFileRobotAction(const QString &robotName);
  KxQAction *saveAsRemoteFileRobotAction(const QString &robotName);
  KxQAction *robotConfigRobotAction(const QString &robotName);

  /// The operation's login dialog, once made.
  FWERobotLoginDialog *loginDialog(int operation) const;
  /// The operation's dialog of a robot, once made.
  QWidget *robotDialog(int operation, const QString &robotName) const;
  /// The disconnect box of a robot, while it is up.
  QMessageBox *disconnectBox(const QString &robotName) const;

signals:
  void robotConfigSelected(int robotId);

public slots:
  virtual void handleConnectTransferFiles();
  virtual void handleTransferFiles(QString robot);
  virtual void handleConnectOpenRemoteFile();
  virtual void handleOpenRemoteFile(QString robot);
  virtual void handleConnectSaveAsRemoteFile();
  virtual void handleSaveAsRemoteFile(QString robot);
  virtual void handleConnectRobotConfig();
  virtual void handleRobotConfig(QString robot);
  virtual void handleRobotDisconnected(int robotId, bool isRobotVisible);

protected slots:
  virtual void handleEditWindowActivated(QWidget *window);
  virtual void handleConnectionChanged(int robotId, bool isConnect);
  virtual void handleRobotToolkitShutdown(int robotId, QString robotName);
  virtual void handleAboutToShutdown(int robotId);
  virtual void handleDisconnectBoxFinished(int result);
  virtual void handleCheckCloseTimeout();
  virtual void handleCloseTimeout();

protected:
  virtual void showLoginDialog(int operation);
  virtual bool showTransferFilesDialog(const QString &robotName);
  virtual bool showOpenRemoteFileDialog(const QString &robotName);
  virtual bool showSaveAsRemoteFileDialog(const QString &robotName);
  virtual bool selectRobotConfig(const QString &robotName);
  virtual void closeRobotDialog(const QString &robotName, int operation);
  virtual bool isRobotKnown(const QString &robotName);
  virtual QWidget *findRobotDialog(const QString &robotName, int operation);
  virtual int prepareRobot(const QString &robotName);
  virtual KxQFileTransferMgr *fileTransferMgr(int robotId);
  virtual void closeEditWindow(FWEEditWindow *w);
  virtual void closeActiveWindows(int robotId);

  void customEvent(QEvent *event) override;

private:
  struct Group
  {
    QPointer<FWERobotLoginDialog> loginDialog;
    KxQAction *selectAction = nullptr;
    KxQActionPlusString *sharedStringAction = nullptr;
    QMap<QString, QPointer<QWidget>> dialogs;
    QMap<QString, KxQActionPlusString *> stringActions;
  };

  /// Runs the operation for a robot, or its login dialog.
  void chooseRobot(int operation, const QString &robot);
  KxQAction *selectAction(int operation);
  KxQActionPlusString *sharedStringAction(int operation);
  KxQAction *stringAction(int operation, const QString &robotName);
  void retireConfigChecker(const QString &robotName, int robotId);
  void deleteRetiredConfigChecker(int robotId);
  /// The save loop of the save-on-robot dialog.
  void runSaveLoop(const QString &robotName, int robotId, QDialog *dialog,
                   FWEEditWindow *editWindow, const QString &format);
  static bool isModalUp();

  Group myGroups[OPERATION_COUNT];
  QMap<QString, QPointer<FWEConfigChecker>> myConfigCheckers;
  QList<QPointer<FWEConfigChecker>> myRetiredConfigCheckers;
  QMap<QString, QPointer<QMessageBox>> myDisconnectBoxes;
  QString myPendingRobotName;
  QTimer *myCheckCloseTimer = nullptr;
  QTimer *myCloseTimer = nullptr;
  QList<int> myCloseQueue;
  /// The robot files whose save is under way (robot name, robot path), one
  /// entry a save: their windows' edits are not on the robot yet.
  QList<QPair<QString, QString>> myRemoteSaves;
};

#endif // FWEACTIONSROBOTSERVER_H
