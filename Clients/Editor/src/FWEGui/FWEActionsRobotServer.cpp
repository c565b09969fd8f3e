#include "FWEGui/FWEActionsRobotServer.h"

#include "FWEClient/FWERobotRestartManager.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWEConfig/FWEConfigChecker.h"
#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEQuitWatch.h"
#include "FWEGui/FWEActionsFile.h"
#include "FWECore/FWEActionsRobotTools.h"
#include "FWETransfer/FWEFileTransferDialog.h"
#include "FWETransfer/FWEFileTransferProgressDialog.h"
#include "FWETransfer/FWEFileTransferUserPrefs.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWETransfer/FWEOpenRemoteFileDialog.h"
#include "FWEWidgets/FWERobotLoginDialog.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionPlusString.h"
#include "KxQGui/KxQApplication.h"
#include "KxQGui/KxQDirDialog.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQRobot/KxQDirData.h"
#include "KxQRobot/KxQFileTransferJob.h"
#include "KxQRobot/KxQFileTransferMgr.h"
#include "KxQRobot/KxQRobotServerUserPrefs.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQCore/KxQUserNameUserPrefs.h"
#include "platform/KxPrivateTempDir.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

namespace
{
const char *UNIT = "src/FWEGui/FWEActionsRobotServer";

FWEActionsRobotServer::TaskListDialogCreator ourTaskListDialogCreator = nullptr;

QString serverAppName()
{
  return KxQEnv::getIt()->appName();
}

QByteArray serverText(const QString &text)
{
  return text.toUtf8();
}

/// One turn of the wait loops: events run for about 100 ms, or until a
/// quit comes when one is watched.
void waitTurn(const FWEQuitWatch *quit = nullptr)
{
  if (quit != nullptr && quit->isQuitting())
    return;
  QEventLoop loop;
  QTimer::singleShot(100, &loop, &QEventLoop::quit);
  if (quit != nullptr)
    QObject::connect(quit, &FWEQuitWatch::quitting, &loop, &QEventLoop::quit);
  loop.exec();
}

bool isManagerBusy(KxQFileTransferMgr *mgr)
{
  return mgr->isTransferInProgress() || mgr->hasPendingTransfers();
}

/// A warning with one button; returns when the user has answered.
void serverWarning(QWidget *parent, const QString &text, const char *objectName)
{
  QMessageBox box(QMessageBox::Warning, serverAppName(), text, QMessageBox::NoButton, parent);
  box.setObjectName(QLatin1String(objectName));
  // The warnings name robots and their files.
  KxQ::showAsPlainText(&box);
  QPushButton *ok = box.addButton(FWEActionsRobotServer::tr("OK"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
}

/// Yes or No, with the default and escape button given; true for Yes.
bool serverYesNo(QMessageBox::Icon icon, QWidget *parent, const QString &text, bool isYesDefault,
                 const char *objectName)
{
  QMessageBox box(icon, serverAppName(), text, QMessageBox::NoButton, parent);
  box.setObjectName(QLatin1String(objectName));
  // The questions name robots and their files.
  KxQ::showAsPlainText(&box);
  const auto [yes, no] = KxQMessageBox::addYesNoButtons(box);
  box.setDefaultButton(isYesDefault ? yes : no);
  box.setEscapeButton(isYesDefault ? yes : no);
  box.exec();
  return box.clickedButton() == yes;
}

const char *const GROUP_CONNECT_SLOTS[FWEActionsRobotServer::OPERATION_COUNT] = {
    SLOT(handleConnectTransferFiles()), SLOT(handleConnectOpenRemoteFile()),
    SLOT(handleConnectSaveAsRemoteFile()), SLOT(handleConnectRobotConfig())};
const char *const GROUP_ROBOT_SLOTS[FWEActionsRobotServer::OPERATION_COUNT] = {
    SLOT(handleTransferFiles(QString)), SLOT(handleOpenRemoteFile(QString)),
    SLOT(handleSaveAsRemoteFile(QString)), SLOT(handleRobotConfig(QString))};
const int GROUP_FEATURES[FWEActionsRobotServer::OPERATION_COUNT] = {
    FWERobotLoginDialog::FILE_OPERATIONS_FEATURE, FWERobotLoginDialog::FILE_OPERATIONS_FEATURE,
    FWERobotLoginDialog::FILE_OPERATIONS_FEATURE, FWERobotLoginDialog::CONFIG_DATA_FEATURE};
} // namespace

void FWEActionsRobotServer::setTaskListDialogCreator(TaskListDialogCreator creator)
{
  ourTaskListDialogCreator = creator;
}

FWEActionsRobotServer::FWEActionsRobotServer(QObject *parent) : KxQActionSet(parent)
{
  KxQEnv *env = KxQEnv::getIt();
  connect(env, &KxQEnv::robotConnectionChanged, this,
          &FWEActionsRobotServer::handleConnectionChanged);
  connect(env, &KxQEnv::robotToolkitShutdown, this,
          &FWEActionsRobotServer::handleRobotToolkitShutdown);
  FWEMainWindow *mainWindow = qobject_cast<FWEMainWindow *>(parent);
  if (mainWindow != nullptr)
    connect(mainWindow, &FWEMainWindow::editWindowActivated, this,
            &FWEActionsRobotServer::handleEditWindowActivated);
}

FWEActionsRobotServer::~FWEActionsRobotServer() = default;

// ------------------------------------------------------------- actions

KxQAction *FWEActionsRobotServer::selectAction(int operation)
{
  Group &group = myGroups[operation];
  if (group.selectAction == nullptr)
    group.selectAction = createAction(
        QStringLiteral("connect.png"), QStringLiteral("file/"), tr("&Select Robot..."),
        tr("Select Robot"), GROUP_CONNECT_SLOTS[operation], QStringLiteral("/connect"), QString());
  return group.selectAction;
}

KxQActionPlusString *FWEActionsRobotServer::sharedStringAction(int operation)
{
  Group &group = myGroups[operation];
  if (group.sharedStringAction == nullptr)
  {
    group.sharedStringAction =
        new KxQActionPlusString(QString(), tr("&Select Robot..."), QKeySequence(), this);
    group.sharedStringAction->setKey(QStringLiteral("/connect"));
    connect(group.sharedStringAction, SIGNAL(activated(QString)), this,
            GROUP_ROBOT_SLOTS[operation]);
  }
  return group.sharedStringAction;
}

KxQAction *FWEActionsRobotServer::stringAction(int operation, const QString &robotName)
{
  if (robotName.isNull())
    return sharedStringAction(operation);
  Group &group = myGroups[operation];
  KxQActionPlusString *action = group.stringActions.value(robotName, nullptr);
  if (action == nullptr)
  {
    action = new KxQActionPlusString(robotName, tr("%1").arg(robotName), QKeySequence(), parent());
    connect(action, SIGNAL(activated(QString)), this, GROUP_ROBOT_SLOTS[operation]);
    group.stringActions.insert(robotName, action);
  }
  return action;
}

KxQAction *FWEActionsRobotServer::transferFilesAction()
{
  return selectAction(TRANSFER_FILES);
}
KxQAction *FWEActionsRobotServer::openRemoteFileAction()
{
  return selectAction(OPEN_REMOTE_FILE);
}
KxQAction *FWEActionsRobotServer::saveAsRemoteFileAction()
{
  return selectAction(SAVE_REMOTE_FILE);
}
KxQAction *FWEActionsRobotServer::robotConfigAction()
{
  return selectAction(ROBOT_CONFIG);
}
KxQAction *FWEActionsRobotServer::transferFilesRobotAction(const QString &robotName)
{
  return stringAction(TRANSFER_FILES, robotName);
}
KxQAction *FWEActionsRobotServer::openRemoteFileRobotAction(const QString &robotName)
{
  return stringAction(OPEN_REMOTE_FILE, robotName);
}
KxQAction *FWEActionsRobotServer::saveAsRemoteFileRobotAction(const QString &robotName)
{
  return stringAction(SAVE_REMOTE_FILE, robotName);
}
KxQAction *FWEActionsRobotServer::robotConfigRobotAction(const QString &robotName)
{
  return stringAction(ROBOT_CONFIG, robotName);
}

FWERobotLoginDialog *FWEActionsRobotServer::loginDialog(int operation) const
{
  return operation >= 0 && operation < OPERATION_COUNT ? myGroups[operation].loginDialog.data()
                                                       : nullptr;
}

QWidget *FWEActionsRobotServer::robotDialog(int operation, const QString &robotName) const
{
  return operation >= 0 && operation < OPERATION_COUNT
             ? myGroups[operation].dialogs.value(robotName).data()
             : nullptr;
}

QMessageBox *FWEActionsRobotServer::disconnectBox(const QString &robotName) const
{
  return myDisconnectBoxes.value(robotName).data();
}

// ------------------------------------------------------- choosing robots

void FWEActionsRobotServer::chooseRobot(int operation, const QString &robot)
{
  bool isDone = false;
  switch (operation)
  {
  case TRANSFER_FILES:
    isDone = showTransferFilesDialog(robot);
    break;
  case OPEN_REMOTE_FILE:
    isDone = showOpenRemoteFileDialog(robot);
    break;
  case SAVE_REMOTE_FILE:
    isDone = showSaveAsRemoteFileDialog(robot);
    break;
  default:
    isDone = selectRobotConfig(robot);
    break;
  }
  if (!isDone)
    showLoginDialog(operation);
}

void FWEActionsRobotServer::handleConnectTransferFiles()
{
  handleTransferFiles(QString());
}
void FWEActionsRobotServer::handleTransferFiles(QString robot)
{
  chooseRobot(TRANSFER_FILES, robot);
}
void FWEActionsRobotServer::handleConnectOpenRemoteFile()
{
  handleOpenRemoteFile(QString());
}
void FWEActionsRobotServer::handleOpenRemoteFile(QString robot)
{
  chooseRobot(OPEN_REMOTE_FILE, robot);
}
void FWEActionsRobotServer::handleConnectSaveAsRemoteFile()
{
  handleSaveAsRemoteFile(QString());
}
void FWEActionsRobotServer::handleSaveAsRemoteFile(QString robot)
{
  chooseRobot(SAVE_REMOTE_FILE, robot);
}
void FWEActionsRobotServer::handleConnectRobotConfig()
{
  handleRobotConfig(QString());
}
void FWEActionsRobotServer::handleRobotConfig(QString robot)
{
  chooseRobot(ROBOT_CONFIG, robot);
}

void FWEActionsRobotServer::handleEditWindowActivated(QWidget *) {}

bool FWEActionsRobotServer::isRobotKnown(const QString &robotName)
{
  if (robotName.isNull())
    return false;
  if (KxQEnv::getIt()->findRobotId(robotName) != 0)
    return true;
  myPendingRobotName = robotName;
  return false;
}

void FWEActionsRobotServer::showLoginDialog(int operation)
{
  Group &group = myGroups[operation];
  if (group.loginDialog.isNull())
  {
    KxQEnv *env = KxQEnv::getIt();
    group.loginDialog = new FWERobotLoginDialog(
        tr("%1 - Robot Login").arg(serverAppName()), GROUP_FEATURES[operation],
        sharedStringAction(operation), env->userNameUserPrefs(), env->robotServerUserPrefs(),
        FWEMainWindow::existingIt(), "loginDlg", false);
  }
  if (!myPendingRobotName.isNull())
  {
    group.loginDialog->setSelectedRobotServer(myPendingRobotName);
    myPendingRobotName = QString();
  }
  group.loginDialog->show();
  group.loginDialog->raise();
}

QWidget *FWEActionsRobotServer::findRobotDialog(const QString &robotName, int operation)
{
  return myGroups[operation].dialogs.value(robotName).data();
}

int FWEActionsRobotServer::prepareRobot(const QString &robotName)
{
  const int robotId = KxQEnv::getIt()->findRobotId(robotName);
  if (robotId == 0)
    return 0;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (!KXQ_ASSERT_TEXT(toolkit != NULL, "toolkit != NULL", UNIT))
    return 0;
  getConfigChecker(robotName);
  disconnect(toolkit, nullptr, this, nullptr);
  connect(toolkit, &KxQRobotToolkit::aboutToShutdown, this,
          &FWEActionsRobotServer::handleAboutToShutdown);
  return robotId;
}

KxQFileTransferMgr *FWEActionsRobotServer::fileTransferMgr(int robotId)
{
  KxQRobotToolkit *toolkit = robotId != 0 ? KxQRobotToolkit::getIt(robotId) : nullptr;
  return toolkit != nullptr ? toolkit->getFileTransferMgr() : nullptr;
}

FWEConfigChecker *FWEActionsRobotServer::getConfigChecker(const QString &robotName)
{
  if (robotName.isEmpty())
    return nullptr;
  const int robotId = KxQEnv::getIt()->findRobotId(robotName);
  if (!KXQ_ASSERT_TEXT(robotId != KxQ::NULL_ROBOT_ID, "robotId != KxQ::NULL_ROBOT_ID", UNIT))
    return nullptr;
  QPointer<FWEConfigChecker> checker = myConfigCheckers.value(robotName);
  if (!checker.isNull() && checker->robotId() == robotId)
    return checker.data();
  // A checker of an earlier connection under the same name is retired.
  if (!checker.isNull())
  {
    retireConfigChecker(robotName, checker->robotId());
    deleteRetiredConfigChecker(checker->robotId());
  }
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (toolkit == nullptr || !toolkit->isConnected())
    return nullptr;
  checker = new FWEConfigChecker(robotId, this);
  myConfigCheckers.insert(robotName, checker);
  return checker.data();
}

bool FWEActionsRobotServer::showTransferFilesDialog(const QString &robotName)
{
  if (!isRobotKnown(robotName))
    return false;
  QWidget *dialog = findRobotDialog(robotName, TRANSFER_FILES);
  if (dialog == nullptr)
  {
    const int robotId = prepareRobot(robotName);
    if (robotId == 0 || fileTransferMgr(robotId) == nullptr)
      return false;
    dialog = new FWEFileTransferDialog(
        tr("%1 - Download/Upload Files (%2)").arg(serverAppName(), robotName), robotId,
        FWEMainWindow::existingIt());
    myGroups[TRANSFER_FILES].dialogs.insert(robotName, dialog);
  }
  dialog->show();
  dialog->raise();
  return true;
}

bool FWEActionsRobotServer::selectRobotConfig(const QString &robotName)
{
  if (!isRobotKnown(robotName))
    return false;
  const int robotId = prepareRobot(robotName);
  KxQRobotToolkit *toolkit = robotId != 0 ? KxQRobotToolkit::getIt(robotId) : nullptr;
  if (toolkit == nullptr)
    return false;
  if (toolkit->getConfigData() != nullptr)
    emit robotConfigSelected(robotId);
  return true;
}

QDialog *FWEActionsRobotServer::showTaskListDownloadDialog(KxQTaskData *taskData,
                                                           QWidget *mapWindow)
{
  // The task list windows install the dialog; until then there is none.
  if (ourTaskListDialogCreator == nullptr || taskData == nullptr)
    return nullptr;
  FWEEditMapWindow *window = qobject_cast<FWEEditMapWindow *>(mapWindow);
  if (window == nullptr || window->mapView() == nullptr)
    return nullptr;
  const int robotId = window->findRemoteRobotId(true);
  QDialog *dialog = ourTaskListDialogCreator(
      tr("%1 - %2 (%3)")
          .arg(serverAppName(), tr("Robot Tasks"), KxQEnv::getIt()->robotName(robotId)),
      robotId, taskData, mapWindow, FWEMainWindow::existingIt());
  if (dialog != nullptr)
  {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
  }
  return dialog;
}

QDialog *FWEActionsRobotServer::showTaskListDownloadDialog(const QString &robotName,
                                                           QWidget *mapWindow)
{
  if (!KXQ_ASSERT_TEXT(mapWindow != NULL, "mapWindow != NULL", UNIT) || !isRobotKnown(robotName))
    return nullptr;
  Q_UNUSED(prepareRobot(robotName));
  return nullptr;
}

void FWEActionsRobotServer::closeRobotDialog(const QString &robotName, int operation)
{
  QPointer<QWidget> dialog = myGroups[operation].dialogs.take(robotName);
  if (dialog.isNull())
    return;
  dialog->hide();
  dialog->close();
  QCoreApplication::processEvents();
  if (!dialog.isNull())
    dialog->deleteLater();
}

// -------------------------------------------------------- robot files

QString FWEActionsRobotServer::tempLocalFilePathName(const QString &remoteFilePathName)
{
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  FWEFileTransferUserPrefs *transferPrefs =
      mainWindow != nullptr
          ? qobject_cast<FWEFileTransferUserPrefs *>(mainWindow->userPrefsOfType(0))
          : nullptr;
  QString tempPathName;
  if (KXQ_ASSERT_TEXT(transferPrefs != NULL, "transferPrefs != NULL", UNIT))
    tempPathName = transferPrefs->tempPathName();
  if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(tempPathName), "!KxQ::isStringEmpty(tempPathName)",
                       UNIT))
    tempPathName = QString::fromStdString(KxPrivateTempDir::path());
  if (tempPathName.isEmpty())
    return QString();
  // The robot path may use the robot's separator.
  QString name = remoteFilePathName;
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  name = QFileInfo(name).fileName();
  const QString seconds = QString::number(QDateTime::currentDateTimeUtc().toSecsSinceEpoch());
  // Robot files of the same name opened in the same second each get a copy
  // of their own: the file is made here, exclusively.
  for (int attempt = 0; attempt < 1000; ++attempt)
  {
    const QString stem =
        attempt == 0 ? seconds : seconds + QLatin1Char('-') + QString::number(attempt);
    const QString path = KxQ::joinPath(tempPathName, stem + QLatin1Char('_') + name);
    if (KxPrivateTempDir::createExclusive(path.toStdString()))
      return path;
  }
  qWarning("FWEActionsRobotServer::tempLocalFilePathName() no local copy for %s",
           serverText(remoteFilePathName).constData());
  return QString();
}

bool FWEActionsRobotServer::showOpenRemoteFileDialog(const QString &robotName)
{
  if (!isRobotKnown(robotName))
    return false;
  QPointer<FWEOpenRemoteFileDialog> dialog =
      qobject_cast<FWEOpenRemoteFileDialog *>(findRobotDialog(robotName, OPEN_REMOTE_FILE));
  int robotId = KxQEnv::getIt()->findRobotId(robotName);
  if (!dialog.isNull())
  {
    dialog->refresh();
  }
  else
  {
    robotId = prepareRobot(robotName);
    if (robotId == 0)
      return false;
    if (!KXQ_ASSERT_TEXT(fileTransferMgr(robotId) != NULL, "transferMgrPtr", UNIT))
      return false;
    dialog = new FWEOpenRemoteFileDialog(
        tr("%1 - Open File on Robot (%2)").arg(serverAppName(), robotName), robotId,
        FWEMainWindow::existingIt());
    myGroups[OPEN_REMOTE_FILE].dialogs.insert(robotName, dialog.data());
  }
  // The robot's configuration checker names the map in use.
  dialog->setConfigChecker(getConfigChecker(robotName));
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  // After a quit the dialog does not come back for another choice.
  FWEQuitWatch quit;
  while (!quit.isQuitting() && !dialog.isNull() && dialog->exec() == QDialog::Accepted &&
         !dialog.isNull() && !quit.isQuitting())
  {
    bool isOpened = false;
    for (int target : {int(FWEFileFormats::MAP_TARGET), int(FWEFileFormats::SCAN_TARGET),
                       int(FWEFileFormats::OTHER_TARGET)})
    {
      if (dialog.isNull() || !dialog->isTargetChecked(target))
        continue;
      const QString path = dialog->remoteFilePathName(target);
      if (path.isEmpty())
        continue;
      if (openRemoteFile(robotId, robotName, path, nullptr, true, nullptr))
        isOpened = true;
    }
    if (dialog.isNull() || quit.isQuitting())
      break;
    if (dialog->isTargetChecked(FWEFileFormats::CONFIG_TARGET) && mainWindow != nullptr)
    {
      mainWindow->addRemoteEditSpecialWindow(robotName, FWEFileFormats::CONFIG_FORMAT);
      isOpened = true;
    }
    if (dialog->isTargetChecked(FWEFileFormats::PORTALIS_TARGET) && mainWindow != nullptr)
    {
      mainWindow->addRemoteEditSpecialWindow(robotName, FWEFileFormats::PORTALIS_FORMAT);
      break;
    }
    if (isOpened)
      break;
  }
  return true;
}

bool FWEActionsRobotServer::openRemoteFile(int robotId, const QString &robotName,
                                           const QString &remoteFilePathName,
                                           FWEEditWindow **editWindowOut, bool isCancellable,
                                           FWEEditWindow *reuseWindow)
{
  qDebug("FWEActionsRobotServer::openRemoteFile():\n         robot = %s\n\t       file  = %s",
         serverText(robotName).constData(), serverText(remoteFilePathName).constData());
  if (editWindowOut != nullptr)
    *editWindowOut = nullptr;
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  if (!KXQ_ASSERT_TEXT(mainWindow != NULL, "mainWindow != NULL", UNIT))
    return true;
  QPointer<FWEEditWindow> reuse = reuseWindow;
  if (!reuse.isNull() && mainWindow->isRemoteFile(reuse->filePathName()))
    mainWindow->removeRemoteFile(reuse->filePathName());
  const QString existing = mainWindow->localFilePathNameOf(robotName, remoteFilePathName);
  if (!existing.isNull())
  {
    FWEEditWindow *window = mainWindow->addEditWindow(existing, FWEEditWindow::ADD_ACTION_NONE);
    if (editWindowOut != nullptr)
      *editWindowOut = window;
    return true;
  }
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (!KXQ_ASSERT_TEXT(toolkit != NULL, "toolkit != NULL", UNIT))
    return true;
  QPointer<KxQFileTransferMgr> transferMgrPtr = toolkit->getFileTransferMgr();
  if (!KXQ_ASSERT_TEXT(!transferMgrPtr.isNull(), "transferMgrPtr", UNIT))
    return true;
  const QString localName = tempLocalFilePathName(remoteFilePathName);
  if (localName.isEmpty())
  {
    serverWarning(
        mainWindow,
        tr("An internal error occurred while attempting to open %1").arg(remoteFilePathName),
        "FWEActionsRobotServerOpenErrorMsgBox");
    return false;
  }
  int features = FWEFileTransferProgressDialog::PENDING_LABEL;
  if (isCancellable)
    features |= FWEFileTransferProgressDialog::CANCEL_BUTTON;
  QPointer<FWEFileTransferProgressDialog> progressDialogPtr = new FWEFileTransferProgressDialog(
      tr("%1 - Open Progress").arg(serverAppName()), transferMgrPtr.data(), nullptr, mainWindow,
      "OpenRemoteProgress", true, Qt::WindowFlags(), features);
  progressDialogPtr->setCloseTimeout(0);
  const QString waitingText = tr("Waiting for other file transfers to complete...   ");
  const QString openingText = tr("Opening file %1 on robot %2...     ")
                                  .arg(KxQ::pathFileName(remoteFilePathName), robotName);
  if (isManagerBusy(transferMgrPtr.data()))
  {
    for (int line = 0; line < 3; ++line)
      progressDialogPtr->setTransferMessage(line, waitingText);
  }
  else
  {
    progressDialogPtr->setTransferMessage(0, openingText);
  }
  // A quit, or the box's Esc, close button or (while it waits) Cancel,
  // gives the open up: the box the user or the quit closed does not come
  // back, and the download, once asked for, is cancelled. The box closes
  // itself (accepted) when the transfers it waits for end: that is no
  // giving up.
  FWEQuitWatch quit;
  bool isRejected = false;
  // At once: what the manager says next (the start of the download, other
  // transfers) must not bring the box back.
  const auto keepClosed = [transferMgrPtr, progressDialogPtr]
  {
    if (!transferMgrPtr.isNull() && !progressDialogPtr.isNull())
      disconnect(transferMgrPtr.data(), nullptr, progressDialogPtr.data(), nullptr);
  };
  // Heard only during the wait: a failure's box stays up after it.
  QObject waiting;
  connect(progressDialogPtr.data(), &QDialog::rejected, &waiting,
          [&isRejected, keepClosed]
          {
            isRejected = true;
            keepClosed();
          });
  const auto isGivenUp = [&quit, &isRejected] { return quit.isQuitting() || isRejected; };
  progressDialogPtr->setWaitingForTurn(true);
  if (!quit.isQuitting())
    progressDialogPtr->show();
  int transferId = 0;
  while (!transferMgrPtr.isNull() && !progressDialogPtr.isNull() && !isGivenUp())
  {
    if (isManagerBusy(transferMgrPtr.data()))
    {
      waitTurn(&quit);
      continue;
    }
    progressDialogPtr->setWaitingForTurn(false);
    progressDialogPtr->setTransferMessage(0, openingText);
    progressDialogPtr->show();
    transferId = transferMgrPtr->getFile(remoteFilePathName, localName);
    if (!KXQ_ASSERT_TEXT(transferId > 0, "transferId > 0", UNIT))
    {
      progressDialogPtr->hide();
      serverWarning(
          mainWindow,
          tr("An internal error occurred while attempting to open %1").arg(remoteFilePathName),
          "FWEActionsRobotServerOpenErrorMsgBox");
      progressDialogPtr->close();
      progressDialogPtr->deleteLater();
      QFile::remove(localName);
      return false;
    }
    // The dialog hides itself once the transfer is done or cancelled.
    while (!transferMgrPtr.isNull() && !progressDialogPtr.isNull() &&
           progressDialogPtr->isVisible() && !isGivenUp())
    {
      KxQFileTransferJob *job = transferMgrPtr->findRequest(transferId);
      if (job != nullptr && job->state() > KxQFileTransferJob::STARTED)
        break;
      waitTurn(&quit);
    }
    break;
  }
  if (isGivenUp() && !transferMgrPtr.isNull())
  {
    KxQFileTransferJob *job = transferId > 0 ? transferMgrPtr->findRequest(transferId) : nullptr;
    if (job == nullptr || job->state() <= KxQFileTransferJob::STARTED)
    {
      qDebug("FWEActionsRobotServer::openRemoteFile() given up");
      keepClosed();
      if (job != nullptr)
        transferMgrPtr->cancelRequest(transferId);
      if (!progressDialogPtr.isNull())
      {
        progressDialogPtr->hide();
        progressDialogPtr->deleteLater();
      }
      QFile::remove(localName);
      return true;
    }
  }
  if (!KXQ_ASSERT_TEXT(!transferMgrPtr.isNull() && !progressDialogPtr.isNull(),
                       "transferMgrPtr && progressDialogPtr", UNIT))
    return true;
  KxQFileTransferJob *job = transferMgrPtr->findRequest(transferId);
  const int status = job != nullptr ? job->state() : 0;
  bool result = false;
  if (status == KxQFileTransferJob::SUCCEEDED)
  {
    FWEEditWindow *window = nullptr;
    if (reuse.isNull())
    {
      window = mainWindow->addRemoteEditWindow(robotName, remoteFilePathName, localName);
    }
    else
    {
      mainWindow->addRemoteFile(robotName, remoteFilePathName, localName);
      reuse->rename(localName);
      reuse->changeRemoteRobotId(robotId);
      window = reuse.data();
    }
    if (editWindowOut != nullptr)
      *editWindowOut = window;
    result = true;
  }
  else
  {
    result = status == KxQFileTransferJob::CANCELLED;
    // Nothing opened: the empty copy goes.
    QFile::remove(localName);
  }
  // A failure stays in view until the user closes it.
  if (progressDialogPtr->isVisible() && status != KxQFileTransferJob::SUCCEEDED)
    progressDialogPtr->setAttribute(Qt::WA_DeleteOnClose);
  else
    progressDialogPtr->deleteLater();
  return result;
}

bool FWEActionsRobotServer::showSaveAsRemoteFileDialog(const QString &robotName)
{
  if (!isRobotKnown(robotName))
    return false;
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  QPointer<FWEEditWindow> editWindowPtr =
      mainWindow != nullptr ? mainWindow->activeEditWindow() : nullptr;
  if (!KXQ_ASSERT_TEXT(!editWindowPtr.isNull(), "editWindowPtr", UNIT))
    return false;
  QPointer<KxQDirDialog> dialog =
      qobject_cast<KxQDirDialog *>(findRobotDialog(robotName, SAVE_REMOTE_FILE));
  int robotId = KxQEnv::getIt()->findRobotId(robotName);
  if (dialog.isNull())
  {
    robotId = prepareRobot(robotName);
    if (robotId == 0 || fileTransferMgr(robotId) == nullptr)
      return false;
    dialog = new KxQDirDialog(tr("%1 - Save File on Robot (%2)").arg(serverAppName(), robotName),
                              robotId, tr("&Save"), QString(), nullptr, mainWindow,
                              "SaveOnRobotDirDialog", true);
    myGroups[SAVE_REMOTE_FILE].dialogs.insert(robotName, dialog.data());
    dialog->setModal(true);
    dialog->setMode(KxQDirDialog::MODE_ANY_NAME);
  }
  FWEFileFormats *formats = FWEFileFormats::getIt();
  QString format = FWEFileFormats::MAP_FORMAT;
  const QString windowFormat = editWindowPtr->fileFormat();
  if (!windowFormat.isEmpty())
    format = windowFormat;
  if (qobject_cast<FWEEditMapWindow *>(editWindowPtr.data()) != nullptr &&
      format != FWEFileFormats::MAP_FORMAT)
  {
    qDebug("FWEActionsRobotServer::showSaveAsRemoteFileDialog() overriding file format %s to be "
           "%s",
           serverText(format).constData(), serverText(FWEFileFormats::MAP_FORMAT).constData());
    format = FWEFileFormats::MAP_FORMAT;
  }
  const QString filter = formats->filter(format);
  dialog->setFilters(filter, formats->filterPattern(filter));
  bool isRemoved = false;
  const QString proposed = editWindowPtr->saveAsFilePathName(
      KxQ::pathFileName(editWindowPtr->defaultSaveAsFilePathName()), filter, false, &isRemoved);
  dialog->setFileName(KxQ::pathFileName(proposed));
  if (!KXQ_ASSERT_TEXT(dialog->dirData() != NULL, "dirDataPtr", UNIT))
    return false;
  runSaveLoop(robotName, robotId, dialog.data(), editWindowPtr.data(), filter);
  return true;
}

void FWEActionsRobotServer::runSaveLoop(const QString &robotName, int robotId, QDialog *dialogIn,
                                        FWEEditWindow *editWindow, const QString &filter)
{
  QPointer<KxQDirDialog> dialog = qobject_cast<KxQDirDialog *>(dialogIn);
  QPointer<FWEEditWindow> window = editWindow;
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  // After a quit the dialog does not come back for another name.
  FWEQuitWatch quit;
  for (;;)
  {
    const int result = dialog->exec();
    if (dialog.isNull() || window.isNull() || !window->confirmSave(robotId))
      return;
    bool isRemoved = false;
    const QString path =
        window->saveAsFilePathName(dialog->selectedFilePathName(), filter, true, &isRemoved);
    if (result != QDialog::Accepted)
      return;
    const QString recorded = mainWindow->localFilePathNameOf(robotName, path);
    const bool isOwnFile = !recorded.isNull() && recorded == window->filePathName();
    if (isRemoved)
    {
      QMessageBox box(QMessageBox::Warning, serverAppName(),
                      tr("Disallowed characters were found and removed from the entered "
                         "filename.\n\nFile will be saved to:\n\n") +
                          path,
                      QMessageBox::NoButton, KxQApplication::getMainWidget());
      box.setObjectName(QStringLiteral("FWEActionsRobotServerCleanedNameMsgBox"));
      KxQ::showAsPlainText(&box);
      QPushButton *ok = box.addButton(tr("OK"), QMessageBox::AcceptRole);
      QPushButton *cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
      box.setDefaultButton(ok);
      box.setEscapeButton(ok);
      box.exec();
      // The window, and the dialog with it, may go while the box is up.
      if (box.clickedButton() == cancel || dialog.isNull() || window.isNull())
        return;
    }
    if (!isOwnFile)
    {
      if (!recorded.isNull() && mainWindow->hasEditWindow(recorded))
      {
        serverWarning(mainWindow,
                      tr("The file %1:%2 is already open\nand cannot be saved.\n\nPlease close "
                         "the file and then try again.")
                          .arg(robotName, KxQ::pathFileName(path)),
                      "FWEActionsRobotServerOpenMsgBox");
        return;
      }
      KxQDirData *dirData = dialog->dirData();
      if (dirData != nullptr && dirData->exists(KxQ::pathFileName(path), Qt::CaseInsensitive))
      {
        const bool isYes = serverYesNo(
            QMessageBox::Warning, mainWindow,
            tr("The file %1 already exists on %2.\n\nDo you want to replace the existing file?")
                .arg(KxQ::pathFileName(path), robotName),
            false, "FWEActionsRobotServerReplaceMsgBox");
        if (dialog.isNull() || window.isNull())
          return;
        KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
        const bool isConnected = toolkit != nullptr && toolkit->isConnected();
        if (isYes && !isConnected)
        {
          serverWarning(mainWindow,
                        tr("Cannot save file %1 because the connection\nto robot %2 has been "
                           "lost.")
                            .arg(KxQ::pathFileName(path), robotName),
                        "FWEActionsRobotServerLostMsgBox");
          return;
        }
        if (!isYes)
        {
          if (!isConnected || quit.isQuitting())
            return;
          continue;
        }
      }
    }
    const QString localName = tempLocalFilePathName(path);
    if (localName.isEmpty() || window.isNull())
      return;
    const bool wasRemote = window->isRemoteFile();
    FWEUndoStack *stack = window->undoStack();
    const bool wasMapClean = stack != nullptr && stack->isMapDataClean();
    const bool wasTaskClean = stack != nullptr && stack->isTaskDataClean();
    const bool wasModified = stack != nullptr && !stack->isClean();
    const QString previousPath = window->filePathName();
    QString previousRemote;
    if (wasRemote)
    {
      previousRemote = window->remoteFilePathName();
      mainWindow->removeRemoteFile(previousPath);
    }
    mainWindow->addRemoteFile(robotName, path, localName);
    if (!window->blockingSaveAs(localName, QString(), QString(), filter, false))
    {
      mainWindow->removeRemoteFile(localName);
      return;
    }
    int status = 0;
    const bool isDone = saveAsRemoteFile(robotId, robotName, path, localName, &status);
    if (window.isNull())
      return;
    if (status == KxQFileTransferJob::SUCCEEDED)
    {
      window->rename(localName);
      if (window->undoStack() != nullptr)
        window->undoStack()->setClean();
    }
    else if (status == KxQFileTransferJob::FAILED || status == KxQFileTransferJob::CANCELLED)
    {
      mainWindow->removeRemoteFile(localName);
      if (wasRemote)
      {
        mainWindow->addRemoteFile(robotName, previousRemote, localName);
        window->rename(localName);
      }
      else
      {
        window->rename(previousPath);
      }
      // The local save cleaned the stack; the robot still has the old file.
      if (window->undoStack() != nullptr)
        window->undoStack()->changeClean(wasMapClean && !(wasModified && wasTaskClean),
                                         wasTaskClean);
      mainWindow->notifyActiveWindowObservers();
    }
    if (isDone || quit.isQuitting())
      return;
  }
}

bool FWEActionsRobotServer::saveAsRemoteFile(int robotId, const QString &robotName,
                                             const QString &remoteFilePathName,
                                             const QString &localFilePathName, int *transferStatus)
{
  qDebug("FWEActionsRobotServer::saveAsRemoteFile():\n      robot = %s\n\t  file  = %s",
         serverText(robotName).constData(), serverText(remoteFilePathName).constData());
  if (transferStatus != nullptr)
    *transferStatus = 0;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (!KXQ_ASSERT_TEXT(toolkit != NULL, "toolkit != NULL", UNIT))
    return true;
  QPointer<KxQFileTransferMgr> transferMgrPtr = toolkit->getFileTransferMgr();
  if (!KXQ_ASSERT_TEXT(!transferMgrPtr.isNull(), "transferMgrPtr", UNIT))
    return true;
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  QString localName = localFilePathName;
  if (localName.isNull() && mainWindow != nullptr)
    localName = mainWindow->localFilePathNameOf(robotName, remoteFilePathName);
  if (!KXQ_ASSERT_TEXT(!localName.isNull(), "!tempLocalName.isNull()", UNIT))
    return true;
  QPointer<FWEFileTransferProgressDialog> progressDialogPtr = new FWEFileTransferProgressDialog(
      tr("%1 - Save Progress").arg(serverAppName()), transferMgrPtr.data(), nullptr, mainWindow,
      "SaveAsRemoteProgress", true, Qt::WindowFlags(),
      FWEFileTransferProgressDialog::PENDING_LABEL | FWEFileTransferProgressDialog::CANCEL_BUTTON);
  progressDialogPtr->setCloseTimeout(0);
  // A quit waits for the file to reach the robot, the box up with its
  // Cancel: cut, the robot would keep its old file and the edit look saved.
  KxQModalGuard::keepThroughQuit(progressDialogPtr.data());
  // Until it returns, the window's edit is not on the robot, whatever its
  // undo stack says meanwhile.
  const QPair<QString, QString> saveKey(robotName, remoteFilePathName);
  myRemoteSaves.append(saveKey);
  const auto unlist = qScopeGuard([this, saveKey] { myRemoteSaves.removeOne(saveKey); });
  const QString waitingText = tr("Waiting for other file transfers to complete...  ");
  const QString savingText =
      tr("Saving file %1 on %2...     ").arg(KxQ::pathFileName(remoteFilePathName), robotName);
  if (isManagerBusy(transferMgrPtr.data()))
  {
    for (int line = 0; line < 3; ++line)
      progressDialogPtr->setTransferMessage(line, waitingText);
  }
  else
  {
    progressDialogPtr->setTransferMessage(1, savingText);
  }
  // The box's Esc, close button or Cancel is the user's answer, in a quit
  // too (which keeps the box up for it): while the file waits for its turn
  // it gives the save up, nothing sent; while the robot's reply to a cancel
  // is awaited it ends that wait, the outcome unknown. The box closes
  // itself (accepted) when the transfers it waits for end: no answer.
  // A quit that comes while the file waits gives the save up too, and the
  // window asks about its edit; a save asked for in a quit (its question's
  // Yes) waits on. The robot lost while the file waits gives it up: the
  // window keeps its edit for the lost robot's close question.
  FWEQuitWatch quit;
  const bool isQuitHeard = !quit.isQuitting();
  bool isRobotLost = false;
  int rejections = 0;
  bool isTurnCome = false;
  // Heard only during the wait: a failure's box stays up after it.
  QObject waiting;
  connect(progressDialogPtr.data(), &QDialog::rejected, &waiting,
          [&rejections, &isTurnCome, transferMgrPtr, progressDialogPtr]
          {
            ++rejections;
            // Given up before its turn: what the manager says of the other
            // transfers must not bring the box back.
            if (!isTurnCome && !transferMgrPtr.isNull() && !progressDialogPtr.isNull())
              disconnect(transferMgrPtr.data(), nullptr, progressDialogPtr.data(), nullptr);
          });
  const QPointer<KxQRobotToolkit> toolkitPtr = toolkit;
  connect(toolkit, QOverload<int, bool>::of(&KxQRobotToolkit::connectionChanged), &waiting,
          [&isRobotLost](int, bool isConnected)
          {
            if (!isConnected)
              isRobotLost = true;
          });
  progressDialogPtr->setWaitingForTurn(true);
  progressDialogPtr->show();
  for (;;)
  {
    if (transferMgrPtr.isNull() || toolkitPtr.isNull() || !toolkitPtr->isConnected())
      isRobotLost = true;
    const bool isQuit = isQuitHeard && quit.isQuitting();
    if ((rejections > 0 || isQuit || isRobotLost) && !progressDialogPtr.isNull())
    {
      qDebug("FWEActionsRobotServer::saveAsRemoteFile() given up before its turn (%s)",
             rejections > 0 ? "answered" : (isRobotLost ? "robot lost" : "quit"));
      KxQModalGuard::keepThroughQuit(progressDialogPtr.data(), false);
      if (!transferMgrPtr.isNull())
        disconnect(transferMgrPtr.data(), nullptr, progressDialogPtr.data(), nullptr);
      progressDialogPtr->hide();
      progressDialogPtr->deleteLater();
      if (transferStatus != nullptr)
        *transferStatus = rejections == 0 && isRobotLost ? KxQFileTransferJob::FAILED
                                                         : KxQFileTransferJob::CANCELLED;
      return true;
    }
    if (!KXQ_ASSERT_TEXT(!transferMgrPtr.isNull(), "transferMgrPtr", UNIT))
      return true;
    if (isManagerBusy(transferMgrPtr.data()))
    {
      waitTurn(isQuitHeard ? &quit : nullptr);
      continue;
    }
    if (!KXQ_ASSERT_TEXT(!progressDialogPtr.isNull(), "progressDialogPtr", UNIT))
      return true;
    progressDialogPtr->setWaitingForTurn(false);
    isTurnCome = true;
    progressDialogPtr->setTransferMessage(1, savingText);
    progressDialogPtr->show();
    const int transferId = transferMgrPtr->putFile(localName, remoteFilePathName);
    if (transferStatus != nullptr)
      *transferStatus = 1;
    if (!KXQ_ASSERT_TEXT(transferId > 0, "transferId > 0", UNIT))
    {
      progressDialogPtr->hide();
      serverWarning(
          mainWindow,
          tr("An internal error occurred while attempting to save %1").arg(remoteFilePathName),
          "FWEActionsRobotServerSaveErrorMsgBox");
      progressDialogPtr->close();
      progressDialogPtr->deleteLater();
      return false;
    }
    while (!transferMgrPtr.isNull() && !progressDialogPtr.isNull() &&
           progressDialogPtr->isVisible())
    {
      KxQFileTransferJob *job = transferMgrPtr->findRequest(transferId);
      if (job != nullptr && job->state() > KxQFileTransferJob::STARTED)
        break;
      waitTurn();
    }
    if (!KXQ_ASSERT_TEXT(!transferMgrPtr.isNull(), "transferMgrPtr", UNIT))
      return true;
    // The box gone with the upload still under way: it is cancelled, the
    // robot told, rather than left to be cut by the end of the connection.
    // One whose end had gone to the robot goes on: the robot's reply says
    // whether it has the file, and the box comes back to say so.
    if (KxQFileTransferJob *job = transferMgrPtr->findRequest(transferId);
        job != nullptr && job->state() == KxQFileTransferJob::STARTED)
    {
      transferMgrPtr->cancelCurrent();
      if (job->state() == KxQFileTransferJob::STARTED && !progressDialogPtr.isNull())
        progressDialogPtr->show();
      const int answered = rejections;
      while (!transferMgrPtr.isNull() && job->state() == KxQFileTransferJob::STARTED &&
             rejections == answered && !isRobotLost)
        waitTurn();
    }
    if (!progressDialogPtr.isNull())
      KxQModalGuard::keepThroughQuit(progressDialogPtr.data(), false);
    KxQFileTransferJob *job = transferMgrPtr->findRequest(transferId);
    bool result = false;
    int status = 0;
    if (job != nullptr)
    {
      status = job->state();
      if (transferStatus != nullptr)
        *transferStatus = status;
      if (status == KxQFileTransferJob::SUCCEEDED)
      {
        FWEConfigChecker *configChecker = getConfigChecker(robotName);
        if (KXQ_ASSERT_TEXT(configChecker != NULL, "configChecker != NULL", UNIT))
          configChecker->checkChangeConfig(remoteFilePathName, QString());
        result = true;
      }
      else
      {
        result = status == KxQFileTransferJob::FAILED || status == KxQFileTransferJob::CANCELLED;
      }
    }
    if (!progressDialogPtr.isNull())
    {
      if (progressDialogPtr->isVisible() && status != KxQFileTransferJob::SUCCEEDED)
        progressDialogPtr->setAttribute(Qt::WA_DeleteOnClose);
      else
        progressDialogPtr->deleteLater();
    }
    return result;
  }
}

bool FWEActionsRobotServer::saveRemoteFile(const QString &robotName,
                                           const QString &remoteFilePathName,
                                           const QString &localFilePathName, int *transferStatus)
{
  const int robotId = KxQEnv::getIt()->findRobotId(robotName);
  if (robotId != 0)
  {
    int status = 0;
    saveAsRemoteFile(robotId, robotName, remoteFilePathName, localFilePathName, &status);
    if (transferStatus != nullptr)
      *transferStatus = status;
    return status == KxQFileTransferJob::SUCCEEDED;
  }
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  QMessageBox box(QMessageBox::Warning, serverAppName(),
                  tr("The connection to %1 has been lost.\n\nPlease save a copy of %2 on the "
                     "local computer.")
                      .arg(robotName, KxQ::pathFileName(remoteFilePathName)),
                  QMessageBox::NoButton, mainWindow);
  box.setObjectName(QStringLiteral("FWEActionsRobotServerSaveLocalMsgBox"));
  KxQ::showAsPlainText(&box);
  QPushButton *ok = box.addButton(tr("OK"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
  if (box.clickedButton() == ok && mainWindow != nullptr)
  {
    FWEActionsFile *fileActions = qobject_cast<FWEActionsFile *>(mainWindow->actionSet(0));
    if (KXQ_ASSERT_TEXT(fileActions != NULL, "fileActions != NULL", UNIT))
      fileActions->handleSaveAs();
  }
  if (transferStatus != nullptr)
    *transferStatus = KxQFileTransferJob::FAILED;
  return false;
}

// ------------------------------------------------------- lost robots

bool FWEActionsRobotServer::isModalUp()
{
  return QApplication::activeModalWidget() != nullptr ||
         QApplication::activePopupWidget() != nullptr;
}

void FWEActionsRobotServer::handleConnectionChanged(int robotId, bool isConnect)
{
  if (isConnect)
    return;
  int ownerId = robotId;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (toolkit != nullptr && toolkit->isSubRobot() && toolkit->centralServerId() != 0)
    ownerId = toolkit->centralServerId();
  bool isVisible = false;
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  if (mainWindow != nullptr)
  {
    for (const QPointer<FWEEditWindow> &window : mainWindow->findRemoteEditWindows(ownerId))
    {
      if (!window.isNull() && window->isForRobot(robotId))
      {
        isVisible = true;
        break;
      }
    }
  }
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(ROBOT_DISCONNECTED_EVENT_CODE,
                                                           new QVariant(robotId),
                                                           new QVariant(isVisible)));
}

void FWEActionsRobotServer::handleRobotDisconnected(int robotId, bool isRobotVisible)
{
  qDebug("FWEActionsRobotServer::handleRobotDisconnected() %i visible = %i", robotId,
         int(isRobotVisible));
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  // A toolkit shut down on purpose (a new login, a restart) is not lost;
  // asking it for its data would make them again as it goes.
  if (toolkit == nullptr || toolkit->isShuttingDown())
    return;
  QPointer<KxQFileTransferMgr> transferMgr = toolkit->getFileTransferMgr();
  const QString robotName = toolkit->robotName();
  retireConfigChecker(robotName, robotId);
  KxQRobotStatusData *status = toolkit->getRobotStatusData();
  const bool isStartingUp =
      status != nullptr && status->isStatusAvailable(KxQRobotStatusData::STARTUP_STATE);
  FWERobotRestartManager *restarts = FWERobotRestartManager::getIt();
  KxQEnv *env = KxQEnv::getIt();
  bool isReported = !env->isShuttingDown() && !restarts->isRobotRestarting(robotId) &&
                    !isStartingUp && (status != nullptr || toolkit->isCentralServer());
  if (isReported && toolkit->isSubRobot())
  {
    const int centralId = toolkit->centralServerId();
    KxQRobotToolkit *central = centralId != 0 ? KxQRobotToolkit::getIt(centralId) : nullptr;
    KxQRobotStatusData *centralStatus =
        central != nullptr ? central->getRobotStatusData() : nullptr;
    const bool isCentralOk = (central == nullptr || central->isConnected()) &&
                             !restarts->isRobotRestarting(centralId) &&
                             !(centralStatus != nullptr &&
                               centralStatus->isStatusAvailable(KxQRobotStatusData::STARTUP_STATE));
    if (isCentralOk && !isRobotVisible)
      qDebug("FWEActionsRobotServer::handleRobotDisconnected() robot %s[%i] not currently visible",
             serverText(robotName).constData(), robotId);
    isReported = isCentralOk && isRobotVisible;
  }
  const QString toolkitMessage = isReported ? toolkit->errorMessage() : QString();
  QString transferNote;
  if (!transferMgr.isNull() && isManagerBusy(transferMgr.data()))
    transferNote = tr("\n\nThe requested file transfers were not successfully\ncompleted.");
  if (toolkitMessage.isEmpty() && transferNote.isEmpty())
    return;
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  QString closingNote;
  if (mainWindow != nullptr && !robotName.isEmpty())
  {
    const QList<QPointer<FWEEditWindow>> windows = mainWindow->findRobotEditWindows(robotName);
    int modified = 0;
    for (const QPointer<FWEEditWindow> &window : windows)
    {
      // One whose save to the robot is under way still holds its edit.
      if (!window.isNull() &&
          (window->isModified() ||
           myRemoteSaves.contains(qMakePair(robotName, window->remoteFilePathName()))))
        ++modified;
    }
    if (!windows.isEmpty())
      closingNote =
          tr("\nAll of the windows for %1 will be closed.  %2%3\n")
              .arg(robotName,
                   isModalUp() ? tr("This will occur after you acknowledge the other messages.  ")
                               : QString(),
                   modified > 0 ? tr("You will have an opportunity to save a local copy of the "
                                     "modified windows.  ")
                                : QString());
  }
  QPointer<QMessageBox> box = myDisconnectBoxes.value(robotName);
  if (!box.isNull())
  {
    box->show();
    box->raise();
    return;
  }
  box = new QMessageBox(QMessageBox::Warning, tr("%1 - Robot Disconnected").arg(serverAppName()),
                        tr("%1%2\n%3").arg(toolkitMessage, transferNote, closingNote),
                        QMessageBox::Ok, mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  box->setObjectName(QStringLiteral("FWEActionsRobotServerDisconnectMsgBox"));
  // The robot's own message and its name.
  KxQ::showAsPlainText(box.data());
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  connect(box.data(), &QDialog::finished, this,
          &FWEActionsRobotServer::handleDisconnectBoxFinished);
  box->setProperty("robotIdProp", robotId);
  myDisconnectBoxes.insert(robotName, box);
  box->show();
}

void FWEActionsRobotServer::handleDisconnectBoxFinished(int)
{
  QMessageBox *box = qobject_cast<QMessageBox *>(sender());
  if (!KXQ_ASSERT_TEXT(box != NULL, "box != NULL", UNIT))
    return;
  const QVariant robotIdProp = box->property("robotIdProp");
  if (!KXQ_ASSERT_TEXT(robotIdProp.isValid(), "robotIdProp.isValid()", UNIT))
    return;
  const int robotId = robotIdProp.toInt();
  myCloseQueue.append(robotId);
  handleCheckCloseTimeout();
  for (auto it = myDisconnectBoxes.begin(); it != myDisconnectBoxes.end(); ++it)
  {
    if (it.value().data() == box)
    {
      myDisconnectBoxes.erase(it);
      break;
    }
  }
}

void FWEActionsRobotServer::handleCheckCloseTimeout()
{
  QTimer **timer = isModalUp() ? &myCheckCloseTimer : &myCloseTimer;
  if (*timer == nullptr)
  {
    *timer = new QTimer(this);
    (*timer)->setSingleShot(true);
    if (timer == &myCheckCloseTimer)
      connect(*timer, &QTimer::timeout, this, &FWEActionsRobotServer::handleCheckCloseTimeout);
    else
      connect(*timer, &QTimer::timeout, this, &FWEActionsRobotServer::handleCloseTimeout);
  }
  (*timer)->start(CLOSE_TIMEOUT_MS);
}

void FWEActionsRobotServer::handleCloseTimeout()
{
  const QList<int> queue = myCloseQueue;
  myCloseQueue.clear();
  for (int robotId : queue)
    QCoreApplication::postEvent(
        this, new KxQEmitSignalEvent(CLOSE_ROBOT_WINDOWS_EVENT_CODE, new QVariant(robotId)));
}

void FWEActionsRobotServer::customEvent(QEvent *event)
{
  if (int(event->type()) != KxQEmitSignalEvent::EVENT_TYPE)
  {
    QObject::customEvent(event);
    return;
  }
  KxQEmitSignalEvent *signalEvent = dynamic_cast<KxQEmitSignalEvent *>(event);
  if (signalEvent == nullptr)
    return;
  if (signalEvent->mySignalCode == ROBOT_DISCONNECTED_EVENT_CODE)
  {
    if (!KXQ_ASSERT_TEXT((signalEvent->myArg1 != NULL) && (signalEvent->myArg2 != NULL),
                         "(signalEvent->getSignalParam() != NULL) && "
                         "(signalEvent->getSignalParam2() != NULL)",
                         UNIT))
      return;
    handleRobotDisconnected(signalEvent->myArg1->toInt(), signalEvent->myArg2->toBool());
    return;
  }
  if (signalEvent->mySignalCode == CLOSE_ROBOT_WINDOWS_EVENT_CODE)
  {
    if (!KXQ_ASSERT_TEXT(signalEvent->myArg1 != NULL, "signalEvent->getSignalParam() != NULL",
                         UNIT))
      return;
    const int robotId = signalEvent->myArg1->toInt();
    if (isModalUp())
      QCoreApplication::postEvent(
          this, new KxQEmitSignalEvent(CLOSE_ROBOT_WINDOWS_EVENT_CODE, new QVariant(robotId)));
    else
      closeActiveWindows(robotId);
    return;
  }
  QObject::customEvent(event);
}

void FWEActionsRobotServer::closeActiveWindows(int robotId)
{
  if (!KXQ_ASSERT_TEXT(robotId != KxQ::NULL_ROBOT_ID, "robotId != KxQ::NULL_ROBOT_ID", UNIT))
    return;
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  if (mainWindow == nullptr)
    return;
  QList<QPointer<FWEEditWindow>> windows = mainWindow->findRemoteEditWindows(robotId);
  if (windows.isEmpty())
  {
    qDebug("FWEActionsRobotServer::closeActiveWindows() no windows found for robot %i", robotId);
    return;
  }
  QPointer<FWEEditWindow> active = mainWindow->activeEditWindow();
  if (!active.isNull() && active->findRemoteRobotId(true) != robotId)
    active = nullptr;
  for (const QPointer<FWEEditWindow> &window : windows)
  {
    if (window.isNull() || window == active)
      continue;
    if (qobject_cast<FWEEditMapWindow *>(window.data()) != nullptr)
      window->robotToolsActions()->closeSafetyWizard(robotId);
    closeEditWindow(window.data());
  }
  if (!active.isNull())
    closeEditWindow(active.data());
  for (int pass = 0; pass < 1000; ++pass)
  {
    windows = mainWindow->findRemoteEditWindows(robotId);
    QPointer<FWEEditWindow> first;
    for (const QPointer<FWEEditWindow> &window : windows)
    {
      if (!window.isNull())
      {
        first = window;
        break;
      }
    }
    if (first.isNull() || !first->isVisible())
      break;
    if (pass == 0)
      qDebug("FWEActionsRobotServer::handleConnectionChanged() waiting for window to close");
    QCoreApplication::processEvents();
    if (pass == 999)
      qDebug("FWEActionsRobotServer::handleConnectionChanged() error closing windows");
  }
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (toolkit != nullptr)
  {
    qDebug("FWEActionsRobotServer::handleConnectionChanged() about to shutdown toolkit %s[%i]",
           serverText(toolkit->robotName()).constData(), robotId);
    toolkit->startNonBlockingShutdown();
  }
  else
  {
    qDebug("FWEActionsRobotServer::handleConnectionChanged() robot %i already shutdown", robotId);
  }
}

void FWEActionsRobotServer::closeEditWindow(FWEEditWindow *w)
{
  if (!KXQ_ASSERT_TEXT(w != NULL, "w != NULL", UNIT))
    return;
  QString robot;
  const int remoteId = w->remoteRobotId();
  KxQRobotToolkit *toolkit = remoteId != 0 ? KxQRobotToolkit::getIt(remoteId) : nullptr;
  if (toolkit != nullptr)
    robot = toolkit->robotDisplayName(false);
  // The window's own close question, as the robot ends.
  w->closeAsRobotEnds(robot);
}

void FWEActionsRobotServer::handleAboutToShutdown(int robotId)
{
  qDebug("FWEActionsRobotServer::handleAboutToShutdown(%i)", robotId);
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (!KXQ_ASSERT_TEXT(toolkit != NULL, "toolkit != NULL", UNIT))
    return;
  const QString robotName = toolkit->robotName();
  for (int operation : {int(TRANSFER_FILES), int(OPEN_REMOTE_FILE), int(SAVE_REMOTE_FILE)})
    closeRobotDialog(robotName, operation);
  retireConfigChecker(robotName, robotId);
  deleteRetiredConfigChecker(robotId);
}

void FWEActionsRobotServer::handleRobotToolkitShutdown(int robotId, QString robotName)
{
  retireConfigChecker(robotName, robotId);
  deleteRetiredConfigChecker(robotId);
}

void FWEActionsRobotServer::retireConfigChecker(const QString &robotName, int robotId)
{
  auto it = myConfigCheckers.find(robotName);
  if (it == myConfigCheckers.end() || it.value().isNull() || it.value()->robotId() != robotId)
    return;
  myRetiredConfigCheckers.append(it.value());
  myConfigCheckers.erase(it);
}

void FWEActionsRobotServer::deleteRetiredConfigChecker(int robotId)
{
  for (int i = 0; i < myRetiredConfigCheckers.size(); ++i)
  {
    QPointer<FWEConfigChecker> checker = myRetiredConfigCheckers.at(i);
    if (checker.isNull() || checker->robotId() != robotId)
      continue;
    checker->deleteLater();
    myRetiredConfigCheckers.removeAt(i);
    return;
  }
}
