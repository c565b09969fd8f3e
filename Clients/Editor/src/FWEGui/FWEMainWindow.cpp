#include "FWEGui/FWEMainWindow.h"
#include "FWEConfig/FWEEditConfigWindow.h"
#include "FWEPortalis/FWEPortalisSupport.h"
#include "FWEFleet/FWEEditFleetWindow.h"
#include "FWEFleet/FWEDashboards.h"
#include "FWEFleet/FWEPaneFleetUserPrefs.h"
#include "FWEFleet/FWEPaneJobsAddDialog.h"
#include "FWEFleet/FWEPaneJobsUserPrefs.h"
#include "FWEFleet/FWEPaneStatistics.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQCore/KxQUserNameUserPrefs.h"
#include "FWEScan/FWEActionsMapScan.h"
#include "FWEGui/FWEActionsMapInsert.h"
#include "FWEGui/FWEToolBarMapInsert.h"
#include "FWEScan/FWEToolBarMapScan.h"
#include "FWEGui/FWEToolBarRobotServer.h"

#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEDialogUserPrefs.h"
#include "FWECore/FWEEditSearchDialogUserPrefs.h"
#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEFileHistoryUserPrefs.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWEGui/FWEActionsDebug.h"
#include "FWEGui/FWEActionsEdit.h"
#include "FWEGui/FWEActionsFile.h"
#include "FWEGui/FWEActionsRobotServer.h"
#include "FWEGui/FWEActionsRoute.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEGui/FWEActionsWindow.h"
#include "KxQRobot/KxQClientActionData.h"
#include "FWERobot/FWEDebugToolsDialogUserPrefs.h"
#include "FWETransfer/FWEFileTransferUserPrefs.h"
#include "FWERobot/FWERobotMonitorDialog.h"
#include "FWEWidgets/FWERobotDataStoreUserPrefs.h"
#include "FWERobot/FWERobotDigitalIODialogUserPrefs.h"
#include "FWERobot/FWERobotStartupStatusDialog.h"
#include "FWETasks/FWETaskListDownloadDialog.h"
#include "FWETasks/FWETasksDialog.h"
#include "FWERobot/FWETeskTelnetDialogUserPrefs.h"
#include "FWETasks/FWETraceTasksDialog.h"
#include "FWEClient/FWERobotRestartManager.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "FWESafety/FWESafetyWizardUserPrefs.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQActionsView.h"
#include "KxQGui/KxQApplication.h"
#include "KxQGui/KxQCustomizeToolBarDialog.h"
#include "KxQGui/KxQEscStopRobotFilter.h"
#include "KxQGui/KxQHasToolButtons.h"
#include "KxQGui/KxQMessageMgr.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQGui/KxQDownloadStatusDialog.h"
#include "KxQGui/KxQMotorsStatusDialog.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQToolBar.h"
#include "KxQGui/KxQToolBarRobotCommand.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QUndoGroup>
#include <QUndoStack>

namespace
{
const char *UNIT = "FWEGui/FWEMainWindow";

FWEMainWindow *ourMainWindow = nullptr;

// The windows below the main window build it through its services, as they
// would through getIt().
FWEMainWindowServices *buildMainWindow()
{
  return FWEMainWindow::getIt();
}
[[maybe_unused]] const bool ourIsBuilderSet =
    (FWEMainWindowServices::setBuilder(&buildMainWindow), true);

// The robot actions' task list download dialog; the robot's own task list
// model is taken from its toolkit.
QDialog *makeTaskListDownloadDialog(const QString &title, int robotId, KxQTaskData *,
                                    QWidget *mapWindow, QWidget *parent)
{
  auto *window = qobject_cast<FWEEditMapWindow *>(mapWindow);
  auto *dialog = new FWETaskListDownloadDialog(title, robotId, nullptr, window, parent);
  if (window != nullptr && window->mapData() != nullptr)
    dialog->setMapData(window->mapData());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  return dialog;
}

using EditWindowKind = FWEWindowKinds::Kind;

const EditWindowKind *findKind(const QString &format)
{
  return FWEWindowKinds::find(FWEWindowKinds::FILE_WINDOW, format);
}

QString windowPath(FWEEditWindow *window)
{
  return window != nullptr ? window->filePathName() : QStringLiteral("NULL");
}
} // namespace

FWEMainWindow *FWEMainWindow::getIt()
{
  if (ourMainWindow != nullptr)
    return ourMainWindow;
  ourMainWindow = new FWEMainWindow();
  FWEMainWindowServices::setExisting(ourMainWindow);
  ourMainWindow->init();
  ourMainWindow->setTheme(QString());
  return ourMainWindow;
}

FWEMainWindow *FWEMainWindow::existingIt()
{
  return ourMainWindow;
}

void FWEMainWindow::quitRequested()
{
  if (ourMainWindow != nullptr)
    ourMainWindow->closeFromTopLevel();
  else
    QCoreApplication::quit();
}

void FWEMainWindow::registerEditWindowKind(const QString &format, const QString &extension,
                                           EditWindowCreator creator)
{
  FWEWindowKinds::add(FWEWindowKinds::fileKind(format, extension, creator));
}

void FWEMainWindow::unregisterEditWindowKind(const QString &format)
{
  FWEWindowKinds::remove(FWEWindowKinds::FILE_WINDOW, format);
}

FWEMainWindow::FWEMainWindow()
    : QMainWindow(nullptr), myUserPrefs(nullptr), myMdiArea(nullptr), myNewDocumentCounter(1),
      myIsFirstShow(true), myIsClosing(false), myIsShutdownStarted(false),
      myIsEnvShutdownFinished(false), myShutdownTimer(nullptr),
      myShutdownTimeoutMs(SHUTDOWN_TIMEOUT_MS), myUndoGroup(nullptr)
{
  for (KxQActionSet *&set : myActionSets)
    set = nullptr;
  for (QToolBar *&bar : myToolBars)
    bar = nullptr;
  for (KxQUserPrefs *&prefs : myUserPrefsOfType)
    prefs = nullptr;
}

FWEMainWindow::~FWEMainWindow()
{
  // Its edit windows go while it is whole: each tells it as it goes.
  if (myMdiArea != nullptr)
  {
    disconnect(myMdiArea, nullptr, this, nullptr);
    delete myMdiArea;
    myMdiArea = nullptr;
  }
  if (ourMainWindow == this)
    ourMainWindow = nullptr;
  if (FWEMainWindowServices::existingIt() == this)
    FWEMainWindowServices::setExisting(nullptr);
  KxQEnv *env = KxQEnv::getIt();
  if (myUserPrefs != nullptr && env->coordDisplayPrefs() == myUserPrefs)
    env->setCoordDisplayPrefs(nullptr);
  // The environment's memory timer reads them: they go with the window.
  if (myUserPrefs != nullptr && env->mainWindowUserPrefs() == myUserPrefs)
    env->setMainWindowUserPrefs(nullptr);
}

void FWEMainWindow::init()
{
  myUndoGroup = new QUndoGroup(this);

  FWEMainWindowUserPrefs *prefs = userPrefs();
  prefs->setPosition(this);
  qDebug("FWEMainWindow::init() about to resize1");
  prefs->setSize(this);
  setToolButtonStyle(prefs->isShowToolBarLabels() ? Qt::ToolButtonTextUnderIcon
                                                  : Qt::ToolButtonIconOnly);
  myActionSets[0] = new FWEActionsFile(this);
  myActionSets[1] = new FWEActionsRobotServer(this);
  myActionSets[2] = new FWEActionsEdit(this);
  myActionSets[5] = new FWEActionsRoute(this);
  myActionSets[6] = new KxQActionsView(this);
  myActionSets[7] = new FWEActionsWindow(this);
  myActionSets[8] = new FWEActionsDebug(this);
  FWEActionsRobotServer::setTaskListDialogCreator(&makeTaskListDownloadDialog);

  KxQEnv *env = KxQEnv::getIt();
  FWEToolBarRobotServer *connectBar = new FWEToolBarRobotServer(
      static_cast<FWEActionsRobotServer *>(myActionSets[1]),
      static_cast<FWEActionsFile *>(myActionSets[0]), env->userNameUserPrefs(),
      env->robotServerUserPrefs(), QStringLiteral("/ToolBar/RobotServer/"), this);
  connectBar->setObjectName(QStringLiteral("ConnectTools"));
  addToolBar(connectBar);
  connectBar->readState();
  myToolBars[0] = connectBar;

  FWEActionsEdit *editActions = static_cast<FWEActionsEdit *>(myActionSets[2]);
  KxQToolBar *editBar = new KxQToolBar(QStringLiteral("/ToolBar/Edit/"), this, "EditTools");
  editBar->setWindowTitle(tr("Edit Tools"));
  editActions->undoAction()->addTo(editBar);
  editActions->redoAction()->addTo(editBar);
  editBar->addSeparator();
  editActions->searchAction()->addTo(editBar);
  addToolBar(editBar);
  editBar->readState();
  myToolBars[1] = editBar;
  myActionSets[4] = new FWEActionsMapScan(this);
  myActionSets[3] = new FWEActionsMapInsert(this);
  createPalettes();
  createMenus();

  KxQEnv *iconEnv = KxQEnv::getIt();
  const QString robotIcons = QStringLiteral("robot/");
  const QPixmap commandPixmaps[2] = {
      iconEnv->pixmap(QStringLiteral("robot_command_plain.png"), robotIcons),
      iconEnv->pixmap(QStringLiteral("robot_command_param.png"), robotIcons)};
  myCommandToolBar = new KxQToolBarRobotCommand(
      iconEnv->currentRobotId(), iconEnv->icon(QStringLiteral("robot_command.png"), robotIcons),
      commandPixmaps, QStringLiteral("/ToolBar/Commands"), this, "CommandTools", true);
  addToolBar(myCommandToolBar);
  myCommandToolBar->readState();
  myCommandToolBar->hide();

  myMdiArea = new QMdiArea(this);
  myMdiArea->setWindowIcon(QApplication::windowIcon());
  myMdiArea->setViewMode(QMdiArea::TabbedView);
  myMdiArea->setDocumentMode(true);
  myMdiArea->setTabShape(QTabWidget::Triangular);
  myMdiArea->setTabsClosable(true);
  myMdiArea->setTabsMovable(true);
  myMdiArea->setMinimumWidth(800);
  KxQApplication *app = KxQApplication::getIt();
  if (app != nullptr)
    app->setMainWidget(myMdiArea);
  myMdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
  connect(myMdiArea, &QMdiArea::subWindowActivated, this, &FWEMainWindow::handleSubWindowActivated);
  setCentralWidget(myMdiArea);

  // The status bar exists from the start so that messages have a place.
  statusBar();
  createStatusWidgets();

  QSettings *settings = KxQEnv::getIt()->createSettings();
  if (settings != nullptr)
  {
    const QVariant state = settings->value(prefs->settingsGroup() + QStringLiteral("/windowState"));
    if (state.isValid())
      restoreState(state.toByteArray(), 0);
    settings->deleteLater();
  }

  qDebug("FWEMainWindow::init() about to resize2");
  prefs->setSize(this);
  if (QCoreApplication::instance() != nullptr)
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &FWEMainWindow::saveMainWindowState);
  qDebug("FWEMainWindow::init() null active edit window");
  emit editWindowActivated(nullptr);
  connect(env, &KxQEnv::logFileError, this, &FWEMainWindow::showLogFileErrorMessage);
  if (env->hasLogFileError())
    showLogFileErrorMessage();
  connect(env, &KxQEnv::robotToolkitInitialized, this,
          &FWEMainWindow::handleRobotToolkitInitialized);
  auto *download =
      new KxQDownloadStatusDialog(0, tr("%1 - Configuration Updated").arg(env->appName()), this);
  env->addRobotIdListener(download);
}

FWEEditWindow *FWEMainWindow::activeEditWindow()
{
  return myActiveEditWindow.data();
}

QUndoGroup *FWEMainWindow::undoGroup()
{
  return myUndoGroup;
}

QMdiArea *FWEMainWindow::mdiArea()
{
  return myMdiArea;
}

QToolBar *FWEMainWindow::toolBar(int index)
{
  if (index < 0 || index >= TOOL_BAR_COUNT)
    return nullptr;
  return myToolBars[index];
}

KxQActionSet *FWEMainWindow::actionSet(int index)
{
  if (index < 0 || index >= ACTION_SET_COUNT)
    return nullptr;
  return myActionSets[index];
}

FWEMainWindowUserPrefs *FWEMainWindow::userPrefs()
{
  if (myUserPrefs != nullptr)
    return myUserPrefs;
  myUserPrefs = new FWEMainWindowUserPrefs(true, this, nullptr);
  KxQEnv::getIt()->setMainWindowUserPrefs(myUserPrefs);
  KxQEnv::getIt()->setCoordDisplayPrefs(myUserPrefs);
  connect(myUserPrefs, &KxQUserPrefs::prefsChanged, this, &FWEMainWindow::handlePrefsChanged);
  return myUserPrefs;
}

bool FWEMainWindow::hasUserPrefs() const
{
  return myUserPrefs != nullptr;
}

KxQUserPrefs *FWEMainWindow::userPrefsOfType(int type)
{
  if (!KXQ_ASSERT_TEXT(type >= 0 && type < USER_PREFS_TYPE_COUNT, "false", UNIT))
    return nullptr;
  if (myUserPrefsOfType[type] == nullptr)
  {
    switch (type)
    {
    case 0:
      myUserPrefsOfType[type] = new FWEFileTransferUserPrefs(true, this, nullptr);
      break;
    case 1:
      myUserPrefsOfType[type] = new KxQUserNameUserPrefs(true, this, "PortalisUsers");
      break;
    case 2:
      myUserPrefsOfType[type] = new FWESafetyWizardUserPrefs(true, this, nullptr);
      break;
    case 3:
      myUserPrefsOfType[type] = new FWERobotDigitalIODialogUserPrefs("DigitalIO", true, this);
      break;
    case 4:
      myUserPrefsOfType[type] = new FWEPaneJobsAddDialogUserPrefs("AddJob", true, this);
      break;
    case 5:
    case 6:
    case 7:
    {
      // The robot monitor windows: audio, video and tasks.
      static const char *const monitorGroups[] = {"Audio", "Video", "Tasks"};
      myUserPrefsOfType[type] = new FWERobotMonitorDialogUserPrefs(
          QString::fromLatin1(monitorGroups[type - 5]), true, this);
      break;
    }
    case 8:
      myUserPrefsOfType[type] = new FWEEditSearchDialogUserPrefs("Search", true, this);
      break;
    case 9:
      myUserPrefsOfType[type] = new FWEDialogUserPrefs("DataStoreDialog", 300, 500, true, this);
      break;
    case 10:
      myUserPrefsOfType[type] =
          new FWEDialogUserPrefs("CentralDataStoreDialog", 300, 500, true, this);
      break;
    case 11:
      myUserPrefsOfType[type] = new FWERobotDataStoreUserPrefs("MapDataStore", true, this);
      break;
    case 12:
      myUserPrefsOfType[type] = new FWERobotDataStoreUserPrefs("MapCentralDataStore", true, this);
      break;
    case 13:
      myUserPrefsOfType[type] = new FWEPaneJobsUserPrefs(true, this);
      break;
    case 14:
      myUserPrefsOfType[type] = new FWEPaneFleetUserPrefs(true, this);
      break;
    case 15:
      myUserPrefsOfType[type] = new FWEPaneStatisticsUserPrefs(true, this);
      break;
    case 16:
      myUserPrefsOfType[type] = new FWEDashboardDialogUserPrefs("Dashboard", true, this);
      break;
    case 17:
      myUserPrefsOfType[type] = new FWEMacrosDialogUserPrefs(QStringLiteral("Macros"), true, this);
      break;
    case 18:
      myUserPrefsOfType[type] = new FWERoutesDialogUserPrefs(QStringLiteral("Routes"), true, this);
      break;
    case 19:
      myUserPrefsOfType[type] =
          new FWETraceTasksDialogUserPrefs(QStringLiteral("TraceTasks"), true, this);
      break;
    case 20:
      myUserPrefsOfType[type] = new FWEDebugToolsDialogUserPrefs("DebugTools", true, this);
      break;
    case 21:
      myUserPrefsOfType[type] = new FWETeskTelnetDialogUserPrefs("TeskTelnet", true, this);
      break;
    case 22:
      myUserPrefsOfType[type] = new FWEDialogUserPrefs("ImportConfigPrefs", true, this);
      break;
    case 23:
      myUserPrefsOfType[type] = new FWEDialogUserPrefs("RobotLostStatusPrefs", true, this);
      break;
    default:
      break;
    }
  }
  return myUserPrefsOfType[type];
}

bool FWEMainWindow::canCut()
{
  return activeEditWindow() != nullptr && activeEditWindow()->canCut();
}

bool FWEMainWindow::canDraw()
{
  return activeEditWindow() != nullptr && activeEditWindow()->canDraw();
}

bool FWEMainWindow::canSnap()
{
  return activeEditWindow() != nullptr && activeEditWindow()->canSnap();
}

bool FWEMainWindow::canSelect()
{
  return activeEditWindow() != nullptr && activeEditWindow()->canSelect();
}

bool FWEMainWindow::canSave()
{
  return activeEditWindow() != nullptr && activeEditWindow()->canSave();
}

bool FWEMainWindow::isClosing()
{
  return myIsClosing;
}

bool FWEMainWindow::isQuitRequested()
{
  return myIsQuitRequested;
}

void FWEMainWindow::noteQuitRequested()
{
  if (myIsQuitRequested)
    return;
  myIsQuitRequested = true;
  startQuitBound();
  // The waits that run loops of their own (a connect's, a save's on its
  // robot) hold the close back until they return: they end now, and
  // later ones see the quit.
  emit quitting();
}

void FWEMainWindow::startQuitBound()
{
  if (myShutdownTimer == nullptr)
  {
    myShutdownTimer = new QTimer(this);
    myShutdownTimer->setObjectName(QStringLiteral("shutdownTimer"));
    myShutdownTimer->setSingleShot(true);
    connect(myShutdownTimer, &QTimer::timeout, this, &FWEMainWindow::handleShutdownTimeout);
  }
  myIsBoundHeld = false;
  myShutdownTimer->start(myShutdownTimeoutMs);
}

bool FWEMainWindow::hasEditWindow(const QString &name)
{
  return myEditWindowMap.contains(name);
}

bool FWEMainWindow::isRemoteFile(const QString &localPath)
{
  return myLocalFilePathToRemoteFilePathMap.contains(localPath);
}

QString FWEMainWindow::remoteRobotNameOf(const QString &localPath)
{
  return myLocalFilePathToRobotNameMap.value(localPath);
}

QString FWEMainWindow::remoteFilePathNameOf(const QString &localPath)
{
  return myLocalFilePathToRemoteFilePathMap.value(localPath);
}

QString FWEMainWindow::localFilePathNameOf(const QString &robotName, const QString &remotePath)
{
  const QString nativeRemote = QDir::toNativeSeparators(remotePath);
  for (auto it = myLocalFilePathToRemoteFilePathMap.constBegin();
       it != myLocalFilePathToRemoteFilePathMap.constEnd(); ++it)
  {
    if (it.value() != nativeRemote)
      continue;
    auto robot = myLocalFilePathToRobotNameMap.constFind(it.key());
    if (robot != myLocalFilePathToRobotNameMap.constEnd() && robot.value() == robotName)
      return it.key();
  }
  return QString();
}

QString FWEMainWindow::adjustFilePathName(const QString &path)
{
  return path;
}

void FWEMainWindow::addRemoteFile(const QString &robotName, const QString &remotePath,
                                  const QString &localPath)
{
  myLocalFilePathToRobotNameMap[localPath] = robotName;
  myLocalFilePathToRemoteFilePathMap[localPath] = QDir::toNativeSeparators(remotePath);
}

void FWEMainWindow::removeRemoteFile(const QString &localPath)
{
  const bool hadRobot = myLocalFilePathToRobotNameMap.remove(localPath) > 0;
  KXQ_ASSERT_TEXT(hadRobot, "iter != myLocalFilePathToRobotNameMap.end()", UNIT);
  const bool hadRemote = myLocalFilePathToRemoteFilePathMap.remove(localPath) > 0;
  KXQ_ASSERT_TEXT(hadRemote, "iter != myLocalFilePathToRemoteFilePathMap.end()", UNIT);
  if (!hadRobot && !hadRemote)
    return;
  // Only the copies this program made in its transfer folder are deleted;
  // a path registered from elsewhere may be the user's own file.
  if (!isInTransferTempPath(localPath))
  {
    qDebug("FWEMainWindow::removeRemoteFile() keeping %s, not in the transfer folder",
           localPath.toUtf8().constData());
    return;
  }
  if (!QFile::remove(localPath))
    qDebug("FWEMainWindow::customEvent() error removing temp file %s",
           localPath.toUtf8().constData());
}

bool FWEMainWindow::isInTransferTempPath(const QString &path)
{
  FWEFileTransferUserPrefs *prefs = qobject_cast<FWEFileTransferUserPrefs *>(userPrefsOfType(0));
  const QString tempPath = prefs != nullptr ? prefs->tempPathName() : QString();
  if (tempPath.isEmpty() || !path.startsWith(tempPath, Qt::CaseSensitive))
    return false;
  // A sibling folder whose name merely begins with the same text is not in it.
  return tempPath.endsWith(QDir::separator()) || path.size() == tempPath.size() ||
         path.at(tempPath.size()) == QDir::separator();
}

QString FWEMainWindow::editWindowBaseName(const QString &name)
{
  const int index = name.indexOf(QStringLiteral("__"));
  return index > 0 ? name.left(index) : name;
}

bool FWEMainWindow::replaceRobotId(int oldRobotId, int newRobotId)
{
  if (!KXQ_ASSERT_TEXT((oldRobotId != KxQ::NULL_ROBOT_ID) && (newRobotId != KxQ::NULL_ROBOT_ID),
                       "(oldRobotId != KxQ::NULL_ROBOT_ID) && (newRobotId != KxQ::NULL_ROBOT_ID)",
                       UNIT))
    return false;
  qDebug("FWEMainWindow::replaceRobotId() old = %i new = %i", oldRobotId, newRobotId);
  KxQEnv *env = KxQEnv::getIt();
  QString robotName = env->robotName(oldRobotId);
  if (robotName.isEmpty())
    robotName = env->robotName(newRobotId);
  qDebug() << "FWEMainWindow::replaceRobotId() found robotName =" << robotName;
  bool isActiveChanged = false;
  const QList<QPointer<FWEEditWindow>> windows = myEditWindowMap.values();
  for (const QPointer<FWEEditWindow> &editWindow : windows)
  {
    if (!KXQ_ASSERT_TEXT(editWindow != NULL, "editWindow != NULL", UNIT))
      continue;
    qDebug() << "FWEMainWindow::replaceRobotId() checking window"
             << editWindow->metaObject()->className()
             << "displayRobotName =" << editWindow->robotName();
    if (editWindow->robotName() == robotName)
    {
      editWindow->changeRemoteRobotId(newRobotId);
      if (editWindow == myActiveEditWindow)
        isActiveChanged = true;
    }
  }
  emit replacingRobotId(oldRobotId, newRobotId);
  if (isActiveChanged)
  {
    FWEEditWindow *active = myActiveEditWindow.data();
    handleEditWindowActivated(nullptr);
    handleEditWindowActivated(active);
  }
  return true;
}

void FWEMainWindow::activateEditWindow(QWidget *window)
{
  if (!KXQ_ASSERT_TEXT(myMdiArea != NULL, "myMdiArea != NULL", UNIT))
    return;
  QMdiSubWindow *sub = subWindowOf(window);
  if (sub != nullptr)
    myMdiArea->setActiveSubWindow(sub);
}

void FWEMainWindow::closeSubWindow(FWEEditWindow *window)
{
  if (!KXQ_ASSERT_TEXT(myMdiArea != NULL, "myMdiArea != NULL", UNIT))
    return;
  QMdiSubWindow *sub = subWindowOf(window);
  if (sub == nullptr)
    return;
  sub->close();
  sub->deleteLater();
}

QMdiSubWindow *FWEMainWindow::subWindowOf(QWidget *window)
{
  if (!KXQ_ASSERT_TEXT(myMdiArea != NULL, "myMdiArea != NULL", UNIT))
    return nullptr;
  const QList<QMdiSubWindow *> subs = myMdiArea->subWindowList(QMdiArea::CreationOrder);
  for (QMdiSubWindow *sub : subs)
  {
    if (sub->widget() == window)
      return sub;
  }
  return nullptr;
}

QString FWEMainWindow::robotDisplayName(int robotId)
{
  QString name;
  if (robotId != 0)
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
    if (toolkit != nullptr)
      name = toolkit->robotDisplayName();
  }
  if (name.isEmpty())
    name = KxQEnv::getIt()->robotDisplayName(robotId);
  if (name.isEmpty())
    name = tr("the robot");
  return name;
}

int FWEMainWindow::currentRobotId()
{
  FWEEditWindow *window = activeEditWindow();
  if (window == nullptr || !window->isRemoteFile())
    return 0;
  return window->findRemoteRobotId(true);
}

int FWEMainWindow::activeRemoteRobotId()
{
  FWEEditWindow *window = activeEditWindow();
  if (window == nullptr || !window->isRemoteFile())
    return 0;
  return window->findRemoteRobotId(true);
}

void FWEMainWindow::createPalettes()
{
  if (auto *insertActions = qobject_cast<FWEActionsMapInsert *>(myActionSets[3]))
  {
    auto *bar = new FWEToolBarMapInsert(insertActions, QStringLiteral("/ToolBar/MapInsert/"), this);
    bar->hide();
    bar->move(width() / 2 - bar->width() / 2, height() / 2 - bar->height() / 2);
    addDockWidget(Qt::TopDockWidgetArea, bar);
    bar->setFloating(true);
    bar->hide();
    myInsertToolBar = bar;
  }
  if (auto *scanActions = qobject_cast<FWEActionsMapScan *>(myActionSets[4]))
  {
    auto *bar = new FWEToolBarMapScan(scanActions, QStringLiteral("/ToolBar/MapScan/"), this);
    bar->hide();
    addDockWidget(Qt::TopDockWidgetArea, bar);
    bar->setFloating(true);
    bar->hide();
    myScanToolBar = bar;
  }
}

QDockWidget *FWEMainWindow::insertToolBar() const
{
  return myInsertToolBar.data();
}

QDockWidget *FWEMainWindow::scanToolBar() const
{
  return myScanToolBar.data();
}

bool FWEMainWindow::isAcceptingMapScreenshots()
{
  return myIsAcceptingMapScreenshots;
}

void FWEMainWindow::setAcceptingMapScreenshots(bool isAccepting)
{
  if (isAccepting == myIsAcceptingMapScreenshots)
    return;
  myIsAcceptingMapScreenshots = isAccepting;
  emit acceptingMapScreenshotsChanged(isAccepting);
}

void FWEMainWindow::customize()
{
  if (myCustomizeDialog == nullptr)
  {
    // Of the robot server (0) and edit (1) tool bars, only the edit tool
    // bar is offered.
    QList<KxQHasToolButtons *> bars;
    KxQHasToolButtons *edit = dynamic_cast<KxQHasToolButtons *>(myToolBars[1]);
    if (edit != nullptr)
      bars.append(edit);
    myCustomizeDialog = new KxQCustomizeToolBarDialog(tr("Customize Toolbar"), bars, this);
  }
  myCustomizeDialog->exec();
}

QMenu *FWEMainWindow::createPopupMenu()
{
  QMenu *menu = QMainWindow::createPopupMenu();
  if (menu == nullptr)
    return nullptr;
  menu->addSeparator();
  menu->addAction(tr("Customize..."), this, &FWEMainWindow::customize);
  return menu;
}

void FWEMainWindow::setShutdownTimeoutMs(int msecs)
{
  myShutdownTimeoutMs = msecs;
}

int FWEMainWindow::shutdownTimeoutMs() const
{
  return myShutdownTimeoutMs;
}

void FWEMainWindow::showWarning(const QString &text)
{
  QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(), text, QMessageBox::NoButton,
                  this);
  box.setObjectName(QStringLiteral("FWEMainWindowWarningMsgBox"));
  // File names come from the command line, a dialog or the recent-file list.
  KxQ::showAsPlainText(&box);
  box.addButton(tr("OK"), QMessageBox::AcceptRole);
  box.exec();
}

void FWEMainWindow::openFileAtStart(const QString &fileName)
{
  if (fileName.isEmpty())
    return;
  QTimer::singleShot(0, this,
                     [this, fileName] { addEditWindow(fileName, FWEEditWindow::ADD_ACTION_NONE); });
}

FWEEditWindow *FWEMainWindow::createEditWindowOfKind(const QString &fileName,
                                                     FWEEditWindow::EditWindowAddAction addAction,
                                                     bool *hasKind)
{
  *hasKind = false;
  FWEFileFormats *formats = FWEFileFormats::getIt();
  for (const EditWindowKind &kind : FWEWindowKinds::all())
  {
    if (kind.family != FWEWindowKinds::FILE_WINDOW || kind.extension.isEmpty() ||
        !fileName.endsWith(kind.extension, Qt::CaseSensitive))
      continue;
    if ((kind.format == FWEFileFormats::ZIPPED_MAP_FORMAT ||
         kind.format == FWEFileFormats::ZIPPED_SCAN_FORMAT) &&
        !formats->isFileFormatSupported(kind.format))
      continue;
    *hasKind = true;
    return kind.makeFile(fileName, false, kind.format, addAction);
  }
  return nullptr;
}

FWEEditWindow *FWEMainWindow::addEditWindow(const QString &fileName,
                                            FWEEditWindow::EditWindowAddAction addAction,
                                            QVariant *)
{
  auto existing = myEditWindowMap.constFind(fileName);
  if (existing != myEditWindowMap.constEnd() && !existing.value().isNull())
  {
    FWEEditWindow *window = existing.value().data();
    window->setEnabled(true);
    window->setFocus(Qt::OtherFocusReason);
    window->activateWindow();
    activateEditWindow(window);
    return window;
  }
  if (!QFileInfo::exists(fileName))
  {
    showWarning(tr("The file %1 does not exist.").arg(fileName));
    FWEFileHistoryUserPrefs::getIt()->remove(fileName);
    return nullptr;
  }
  QCoreApplication::processEvents();
  bool hasKind = false;
  FWEEditWindow *window = createEditWindowOfKind(fileName, addAction, &hasKind);
  if (!hasKind || window == nullptr)
  {
    showWarning(tr("The file %1 is not one of the file types supported by %2.")
                    .arg(fileName, KxQEnv::getIt()->appName()));
    FWEFileHistoryUserPrefs::getIt()->remove(fileName);
    return nullptr;
  }
  if (!window->isValid())
  {
    // Nothing is connected yet: the window goes without a trace.
    window->blockSignals(true);
    delete window;
    showWarning(tr("An error occurred while opening \"%1\".\n\n(%2)")
                    .arg(fileName, tr("The file contents are not valid.")));
    FWEFileHistoryUserPrefs::getIt()->remove(fileName);
    return nullptr;
  }
  finishEditWindow(window, fileName);
  return window;
}

QString FWEMainWindow::generateNewName(const QString &format)
{
  if (format != FWEFileFormats::MAP_FORMAT)
    return QString();
  for (int attempt = 0; attempt < 5; ++attempt)
  {
    const QString name = tr("Map%1__%2%3")
                             .arg(myNewDocumentCounter++)
                             .arg(QDateTime::currentDateTime().toSecsSinceEpoch())
                             .arg(FWEFileFormats::getIt()->extension(format));
    auto it = myEditWindowMap.constFind(name);
    if (it == myEditWindowMap.constEnd() || it.value().isNull())
      return name;
  }
  return QString();
}

FWEEditWindow *FWEMainWindow::addNewEditWindow(const QString &format)
{
  const bool isMap = format == FWEFileFormats::MAP_FORMAT;
  const QString name = generateNewName(format);
  if (isMap && name.isNull())
    return nullptr;
  const EditWindowKind *kind = isMap ? findKind(format) : nullptr;
  if (kind == nullptr)
  {
    showWarning(tr("The file type is not supported by %2.").arg(KxQEnv::getIt()->appName()));
    FWEFileHistoryUserPrefs::getIt()->remove(name);
    return nullptr;
  }
  FWEEditWindow *window = kind->makeFile(name, true, format, FWEEditWindow::ADD_ACTION_NONE);
  if (window == nullptr)
    return nullptr;
  finishEditWindow(window, name);
  return window;
}

FWEEditWindow *FWEMainWindow::addNewRemoteEditWindow(const QString &fullServerName,
                                                     const QString &format)
{
  const QString name = generateNewName(FWEFileFormats::MAP_FORMAT);
  if (name.isNull())
    return nullptr;
  const EditWindowKind *kind =
      format == FWEFileFormats::MAP_FORMAT ? findKind(FWEFileFormats::MAP_FORMAT) : nullptr;
  if (kind == nullptr)
    return nullptr;
  addRemoteFile(fullServerName, QString(), name);
  FWEEditWindow *window = kind->makeFile(name, true, format, FWEEditWindow::ADD_ACTION_NONE);
  if (window == nullptr)
  {
    myLocalFilePathToRobotNameMap.remove(name);
    myLocalFilePathToRemoteFilePathMap.remove(name);
    return nullptr;
  }
  finishEditWindow(window, name);
  return window;
}

FWEEditWindow *FWEMainWindow::addRemoteEditWindow(const QString &fullServerName,
                                                  const QString &remoteFilePathName,
                                                  const QString &localFilePathName)
{
  addRemoteFile(fullServerName, remoteFilePathName, localFilePathName);
  return addEditWindow(localFilePathName, FWEEditWindow::ADD_ACTION_NONE);
}

namespace
{
// Views of a robot that are not files, by format: the window's name and
// its maker, from the table of window kinds.
using SpecialWindowKind = FWEWindowKinds::Kind;

const SpecialWindowKind *findSpecialWindowKind(const QString &format)
{
  return FWEWindowKinds::find(FWEWindowKinds::ROBOT_WINDOW, format);
}
} // namespace

bool FWEMainWindow::hasRemoteEditSpecialKind(const QString &format)
{
  return findSpecialWindowKind(format) != nullptr;
}

FWEEditWindow *FWEMainWindow::addRemoteEditSpecialWindow(const QString &fullServerName,
                                                         const QString &format)
{
  const SpecialWindowKind *kind = findSpecialWindowKind(format);
  const QString name = kind != nullptr ? kind->robotWindowName(fullServerName) : QString();
  if (!name.isEmpty())
  {
    auto it = myEditWindowMap.constFind(name);
    if (it != myEditWindowMap.constEnd() && !it.value().isNull())
    {
      FWEEditWindow *window = it.value().data();
      window->setEnabled(true);
      activateEditWindow(window);
      // The web window's class is in its own library.
      if (window->inherits("FWEEditPortalisWindow"))
        QMetaObject::invokeMethod(window, "loadPage", Q_ARG(QString, QStringLiteral("status")));
      return window;
    }
  }
  if (format == FWEFileFormats::PORTALIS_FORMAT)
  {
    QString refusal = FWEPortalisSupport::browserRefusal();
    if (refusal.isEmpty())
      refusal = FWEPortalisSupport::loadError();
    if (!refusal.isEmpty())
    {
      qDebug("FWEMainWindow::addRemoteEditSpecialWindow() %s", refusal.toUtf8().constData());
      showWarning(refusal);
      return nullptr;
    }
  }
  FWEEditWindow *window = nullptr;
  if (kind != nullptr)
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    window = kind->makeRobotWindow(fullServerName, this);
    QApplication::restoreOverrideCursor();
  }
  if (window == nullptr)
  {
    showWarning(tr("The file type is not supported by %2.").arg(KxQEnv::getIt()->appName()));
    return nullptr;
  }
  finishEditWindow(window, name);
  return window;
}

void FWEMainWindow::finishEditWindow(QWidget *editWindow, const QString &name)
{
  if (!KXQ_ASSERT_TEXT((editWindow != NULL) && (myMdiArea != NULL),
                       "(editWindow != NULL) && (myMdiArea != NULL)", UNIT))
    return;
  // The frame goes into the area before it takes the window, so that the
  // window's widgets are styled once; the window is polished here, as it
  // would be when the frame joins the area.
  QMdiSubWindow *sub = new QMdiSubWindow();
  myMdiArea->addSubWindow(sub);
  sub->setWidget(editWindow);
  editWindow->ensurePolished();
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->setWindowIcon(QApplication::windowIcon());
  FWEEditWindow *window = qobject_cast<FWEEditWindow *>(editWindow);
  if (window != nullptr)
  {
    connect(window, &FWEEditWindow::filePathNameChanged, this,
            &FWEMainWindow::handleEditWindowNameChanged);
    connect(window, &FWEEditWindow::cancellingClose, this,
            &FWEMainWindow::handleEditWindowCancellingClose);
    connect(window, &FWEEditWindow::editWindowDestroyed, this,
            &FWEMainWindow::handleEditWindowDestroyed);
  }
  qDebug("FWEMainWindow::finishEditWindow() saving window for %s", name.toUtf8().constData());
  if (!myEditWindowMap.contains(name))
    myEditWindowMap.insert(name, window);
  sub->resize(myMdiArea->size());
  emit editWindowAdded(editWindow);
  handleEditWindowActivated(editWindow);
  activateEditWindow(editWindow);
  editWindow->hide();
  if (window != nullptr && !window->isRemoteFile() &&
      FWEFileFormats::getIt()->isFileFormatSupported(window->fileFormat()))
    FWEFileHistoryUserPrefs::getIt()->setCurrent(name);
  myWindowsToShow.append(editWindow);
  if (myWindowsToShow.size() == 1)
    QTimer::singleShot(0, this, &FWEMainWindow::handleTimerShowEvent);
}

FWEEditWindow *FWEMainWindow::findRemoteEditWindow(int robotId, int targetType)
{
  for (const QPointer<FWEEditWindow> &window : myEditWindowMap)
  {
    if (window.isNull())
      continue;
    if (window->findRemoteRobotId(true) == robotId && window->remoteTargetType() == targetType)
      return window.data();
  }
  return nullptr;
}

QList<QPointer<FWEEditWindow>> FWEMainWindow::findRemoteEditWindows(int robotId)
{
  QList<QPointer<FWEEditWindow>> result;
  for (const QPointer<FWEEditWindow> &window : myEditWindowMap)
  {
    if (window.isNull())
      continue;
    if (window->findRemoteRobotId(true) == robotId || window->parentRobotId() == robotId)
      result.append(window);
  }
  return result;
}

QList<QPointer<FWEEditWindow>> FWEMainWindow::findRobotEditWindows(const QString &robotName)
{
  QList<QPointer<FWEEditWindow>> result;
  if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(robotName), "!KxQ::isStringEmpty(robotName)", UNIT))
    return result;
  for (const QPointer<FWEEditWindow> &window : myEditWindowMap)
  {
    if (!window.isNull() && window->remoteRobotName() == robotName)
      result.append(window);
  }
  return result;
}

void FWEMainWindow::handleSubWindowActivated(QMdiSubWindow *w)
{
  qDebug("FWEMainWindow::handleSubWindowActivated() %s",
         w != nullptr ? w->windowTitle().toUtf8().constData() : "NULL");
  if (w != nullptr)
  {
    handleEditWindowActivated(w->widget());
    KXQ_ASSERT_TEXT(myMdiArea->activeSubWindow() == w, "myMdiArea->activeSubWindow() == w", UNIT);
    return;
  }
  if (myMdiArea != nullptr && myMdiArea->subWindowList().isEmpty())
  {
    qDebug("FWEMainWindow::handleSubWindowActivated() subwindow list is empty, NULL active "
           "window");
    handleEditWindowActivated(nullptr);
  }
}

void FWEMainWindow::handleEditWindowActivated(QWidget *w)
{
  FWEEditWindow *newWindow = qobject_cast<FWEEditWindow *>(w);
  if (w == static_cast<QWidget *>(myActiveEditWindow.data()))
  {
    qDebug("FWEMainWindow::handleEditWindowActivated() already set, nothing to do");
    return;
  }
  const int oldRobot = currentRobotId();
  FWEEditWindow *old = myActiveEditWindow.data();
  if (old != nullptr)
  {
    old->setEnabled(false);
    old->releaseFocus();
    disconnect(old, &FWEEditWindow::canCutChanged, this, &FWEMainWindow::canCutChanged);
    disconnect(old, &FWEEditWindow::canDrawChanged, this, &FWEMainWindow::canDrawChanged);
    disconnect(old, &FWEEditWindow::canSelectChanged, this, &FWEMainWindow::canSelectChanged);
    disconnect(old, &FWEEditWindow::canSaveChanged, this, &FWEMainWindow::canSaveChanged);
  }
  myActiveEditWindow = newWindow;
  // The window that operates a robot installs the Esc filter again: a map
  // window while it shows a robot.
  KxQEscStopRobotFilter::getIt()->remove();
  if (auto *oldMap = qobject_cast<FWEEditMapWindow *>(old))
    disconnect(oldMap, &FWEEditMapWindow::robotIdOfMiniVigiluxChanged, this, nullptr);
  if (auto *newMap = qobject_cast<FWEEditMapWindow *>(newWindow))
  {
    connect(newMap, &FWEEditMapWindow::robotIdOfMiniVigiluxChanged, this,
            [](int, int robotId)
            {
              KxQEscStopRobotFilter::getIt()->remove();
              if (robotId != 0)
                KxQEscStopRobotFilter::getIt()->install();
            });
    if (newMap->robotIdOfMiniVigilux() != 0)
      KxQEscStopRobotFilter::getIt()->install();
  }
  KxQEnv *env = KxQEnv::getIt();
  if (newWindow != nullptr)
  {
    newWindow->setEnabled(true);
    setFocusProxy(newWindow);
    myUndoGroup->setActiveStack(newWindow->undoStack()->qUndoStack());
    env->setCurrentRobotId(newWindow->findRemoteRobotId(true));
    newWindow->setInitialFocus();
    // A fleet window stops its selected robot on Esc.
    if (auto *fleet = qobject_cast<FWEEditFleetWindow *>(newWindow))
      if (fleet->selectedRobotId() != 0)
        KxQEscStopRobotFilter::getIt()->install();
  }
  else
  {
    setFocusProxy(nullptr);
    QUndoStack *processStack = FWEUndoStack::getIt()->qUndoStack();
    if (!myUndoGroup->stacks().contains(processStack))
      myUndoGroup->addStack(processStack);
    myUndoGroup->setActiveStack(processStack);
    env->setCurrentRobotId(0);
  }
  qDebug() << "FWEMainWindow::handleEditWindowActivated() new active window = " +
                  windowPath(newWindow);
  notifyActiveWindowObservers();
  bool isCut = false;
  bool isDraw = false;
  bool isSelect = false;
  bool isSave = false;
  if (newWindow != nullptr)
  {
    isCut = newWindow->canCut();
    isDraw = newWindow->canDraw();
    isSelect = newWindow->canSelect();
    isSave = newWindow->canSave();
    connect(newWindow, &FWEEditWindow::canCutChanged, this, &FWEMainWindow::canCutChanged);
    connect(newWindow, &FWEEditWindow::canDrawChanged, this, &FWEMainWindow::canDrawChanged);
    connect(newWindow, &FWEEditWindow::canSelectChanged, this, &FWEMainWindow::canSelectChanged);
    connect(newWindow, &FWEEditWindow::canSaveChanged, this, &FWEMainWindow::canSaveChanged);
  }
  emit canCutChanged(isCut);
  emit canDrawChanged(isDraw);
  emit canSelectChanged(isSelect);
  emit canSaveChanged(isSave);
  updateStartupStatusDialog();
  const int newRobot = currentRobotId();
  if (newRobot != oldRobot)
  {
    setStatusRobotId(newRobot);
    setRobotId(oldRobot, newRobot);
  }
}

void FWEMainWindow::notifyActiveWindowObservers()
{
  FWEEditWindow *window = activeEditWindow();
  qDebug("FWEMainWindow::notifyActiveWindowObservers() %s",
         window != nullptr ? window->windowTitle().toUtf8().constData() : "NULL");
  emit editWindowActivated(window);
}

void FWEMainWindow::setRobotId(int prevRobotId, int newRobotId)
{
  if (prevRobotId != 0)
  {
    KxQRobotToolkit *previous = KxQRobotToolkit::getIt(prevRobotId);
    KxQMessageMgr *messages = previous != nullptr ? previous->getMessageMgr() : nullptr;
    if (messages != nullptr)
      messages->setShowImmediately(false);
  }
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(newRobotId);
  if (!KXQ_ASSERT_TEXT(toolkit != NULL, "toolkit != NULL", UNIT))
    qWarning("FWEMainWindow::setRobotId invalid (null) toolkit for robot %i", newRobotId);
  // Screenshot requests come from the current robot.
  if (prevRobotId != 0 && KxQRobotToolkit::getIt(prevRobotId) != nullptr)
    if (KxQClientActionData *actions = KxQRobotToolkit::getIt(prevRobotId)->getClientActionData())
      disconnect(actions, &KxQClientActionData::screenshotRequested, this,
                 &FWEMainWindow::handleScreenshotRequested);
  if (KxQClientActionData *actions = toolkit != nullptr ? toolkit->getClientActionData() : nullptr)
    connect(actions, &KxQClientActionData::screenshotRequested, this,
            &FWEMainWindow::handleScreenshotRequested, Qt::UniqueConnection);
  KxQMessageMgr *messages = toolkit != nullptr ? toolkit->getMessageMgr() : nullptr;
  if (messages != nullptr)
  {
    messages->setShowImmediately(true);
    if (isVisible() && !KxQEnv::getIt()->isMultiRobot())
      messages->showMessages();
  }
  if (toolkit != nullptr && newRobotId != 0)
  {
    updateMotorsStatusDialog();
    updateDockingStatusDialog();
  }
  QApplication::restoreOverrideCursor();
}

KxQMotorsStatusDialog *FWEMainWindow::motorsStatusDialog() const
{
  return myMotorsStatusDialog.data();
}

void FWEMainWindow::updateMotorsStatusDialog()
{
  const int robotId = currentRobotId();
  if (myIsFirstShow || robotId == 0)
    return;
  if (!myMotorsStatusDialog.isNull())
  {
    if (!isCommissioningRobot(robotId))
      myMotorsStatusDialog->setRobotId(robotId);
    return;
  }
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  KxQRobotStatusData *status = toolkit != nullptr ? toolkit->getRobotStatusData() : nullptr;
  if (status != nullptr && status->isStatusAvailable(KxQRobotStatusData::MOTORS))
    myMotorsStatusDialog = new KxQMotorsStatusDialog(KxQEnv::getIt()->appName(), robotId, this);
}

void FWEMainWindow::addCommissioningRobot(int robotId)
{
  if (!KXQ_ASSERT_TEXT(robotId != KxQ::NULL_ROBOT_ID, "robotId != KxQ::NULL_ROBOT_ID", UNIT))
    return;
  if (!myMotorsStatusDialog.isNull() && myMotorsStatusDialog->robotId() == robotId)
    myMotorsStatusDialog->setRobotId(0);
  myCommissioningRobots.insert(robotId, true);
}

void FWEMainWindow::removeCommissioningRobot(int robotId)
{
  if (!KXQ_ASSERT_TEXT(robotId != KxQ::NULL_ROBOT_ID, "robotId != KxQ::NULL_ROBOT_ID", UNIT))
    return;
  if (robotId == KxQEnv::getIt()->currentRobotId() && !myMotorsStatusDialog.isNull())
    myMotorsStatusDialog->setRobotId(robotId);
  myCommissioningRobots.remove(robotId);
}

FWEConfigChecker *FWEMainWindow::configChecker(const QString &robotName)
{
  auto *actions = qobject_cast<FWEActionsRobotServer *>(actionSet(1));
  return actions != nullptr ? actions->getConfigChecker(robotName) : nullptr;
}

bool FWEMainWindow::openRemoteFile(int robotId, const QString &robotName,
                                   const QString &remoteFilePathName, FWEEditWindow **editWindowOut,
                                   bool isCancellable, FWEEditWindow *reuseWindow)
{
  auto *actions = qobject_cast<FWEActionsRobotServer *>(actionSet(1));
  return actions != nullptr && actions->openRemoteFile(robotId, robotName, remoteFilePathName,
                                                       editWindowOut, isCancellable, reuseWindow);
}

bool FWEMainWindow::isLoginDialogDisplayed()
{
  auto *bar = qobject_cast<FWEToolBarRobotServer *>(toolBar(0));
  return bar != nullptr && bar->isLoginDialogDisplayed();
}

bool FWEMainWindow::saveEditWindow(FWEEditWindow *editWindow)
{
  auto *actions = qobject_cast<FWEActionsFile *>(actionSet(0));
  return actions != nullptr && actions->saveEditWindow(editWindow);
}

KxQAction *FWEMainWindow::saveAsAction()
{
  auto *actions = qobject_cast<FWEActionsFile *>(actionSet(0));
  return actions != nullptr ? actions->saveAsAction() : nullptr;
}

bool FWEMainWindow::saveEditWindowAs(FWEEditWindow *editWindow, QString *savedFileName,
                                     bool isBlocking, bool isCopy)
{
  auto *actions = qobject_cast<FWEActionsFile *>(actionSet(0));
  return actions != nullptr && actions->handleSaveAs(editWindow, savedFileName, isBlocking, isCopy);
}

bool FWEMainWindow::isCommissioningRobot(int robotId)
{
  if (!KXQ_ASSERT_TEXT(robotId != KxQ::NULL_ROBOT_ID, "robotId != KxQ::NULL_ROBOT_ID", UNIT))
    return false;
  return myCommissioningRobots.contains(robotId);
}

void FWEMainWindow::handleEditWindowNameChanged(const QString &newName, const QString &oldName)
{
  qDebug("FWEMainWindow::handleEditWindowNameChanged()\n   new = %s, \n   old = %s",
         newName.toUtf8().constData(), oldName.toUtf8().constData());
  if (newName == oldName)
    return;
  if (!KXQ_ASSERT_TEXT(!newName.isNull() && !newName.isEmpty(),
                       "!newName.isNull() && !newName.isEmpty()", UNIT))
    return;
  QPointer<FWEEditWindow> window;
  bool hadEntry = false;
  auto it = myEditWindowMap.find(oldName);
  if (it != myEditWindowMap.end())
  {
    qDebug("FWEMainWindow::handleEditWindowNameChanged() erasing window for oldName %s",
           oldName.toUtf8().constData());
    window = it.value();
    hadEntry = true;
    myEditWindowMap.erase(it);
  }
  if (!hadEntry || window.isNull())
  {
    addEditWindow(newName, FWEEditWindow::ADD_ACTION_NONE);
    return;
  }
  qDebug("FWEMainWindow::handleEditWindowNameChanged() saving window for newName %s",
         newName.toUtf8().constData());
  myEditWindowMap.insert(newName, window);
  const bool wasRemote = isRemoteFile(oldName);
  bool notify = false;
  if (isRemoteFile(newName))
    notify = !wasRemote;
  else
    FWEFileHistoryUserPrefs::getIt()->setCurrent(newName);
  if (wasRemote)
    removeRemoteFile(oldName);
  if (notify)
    notifyActiveWindowObservers();
}

void FWEMainWindow::handleEditWindowCancellingClose(QWidget *)
{
  // A window's close question cancelled: a quit is given up.
  myIsClosing = false;
  myIsQuitRequested = false;
  if (myDeferredCloseTimer != nullptr)
    myDeferredCloseTimer->stop();
  if (myShutdownTimer != nullptr && !myIsShutdownStarted)
    myShutdownTimer->stop();
}

void FWEMainWindow::handlePrefsChanged() {}

void FWEMainWindow::handleTimerShowEvent()
{
  const bool isMaximized =
      hasUserPrefs() && (userPrefs()->isTabbed() || userPrefs()->isEditMaximized());
  const QList<QPointer<QWidget>> windows = myWindowsToShow;
  myWindowsToShow.clear();
  for (const QPointer<QWidget> &widget : windows)
  {
    if (widget.isNull())
      continue;
    FWEEditWindow *window = qobject_cast<FWEEditWindow *>(widget.data());
    // One closed before its turn came is on its way out: showing it would
    // build its views while its deletion waits.
    if (window != nullptr && window->isClosing())
      continue;
    if (window != nullptr && isMaximized)
      window->showMaximized();
    else
      widget->show();
    widget->setFocus(Qt::OtherFocusReason);
  }
}

void FWEMainWindow::handleEnvShutdownComplete()
{
  qDebug("FWEMainWindow::handleEnvShutdownComplete()");
  myIsEnvShutdownFinished = true;
  closeFromTopLevel();
}

void FWEMainWindow::handleShutdownTimeout()
{
  // The user's time at a question kept through the quit is not the
  // quit's: the bound runs anew once it is answered.
  if (KxQModalGuard::isAnswerAwaited())
  {
    myIsBoundHeld = true;
    myShutdownTimer->start(DEFERRED_CLOSE_POLL_MS);
    return;
  }
  if (myIsBoundHeld)
  {
    startQuitBound();
    return;
  }
  qDebug("FWEMainWindow::handleShutdownTimeout()");
  // The toolkits are not waited for longer; a window that held its step
  // is asked again.
  if (myIsShutdownStarted)
    myIsEnvShutdownFinished = true;
  closeFromTopLevel();
}

void FWEMainWindow::handleEditWindowDestroyed(const QString &filePathName)
{
  if (filePathName.isEmpty())
    return;
  if (myEditWindowMap.contains(filePathName))
    qDebug("FWEMainWindow::handleEditWindowDestroyed() window deleted before close event "
           "complete");
}

bool FWEMainWindow::closeActiveEditWindow()
{
  if (myMdiArea != nullptr && myMdiArea->activeSubWindow() != nullptr)
  {
    FWEEditWindow *window = qobject_cast<FWEEditWindow *>(myMdiArea->activeSubWindow()->widget());
    if (window != nullptr && !window->isClosing())
    {
      myMdiArea->closeActiveSubWindow();
      return true;
    }
    return false;
  }
  if (!myActiveEditWindow.isNull())
  {
    myActiveEditWindow->close();
    return true;
  }
  return false;
}

bool FWEMainWindow::isCloseDeferred() const
{
  return myDeferredCloseTimer != nullptr && myDeferredCloseTimer->isActive();
}

void FWEMainWindow::deferClose()
{
  if (myDeferredCloseTimer == nullptr)
  {
    myDeferredCloseTimer = new QTimer(this);
    myDeferredCloseTimer->setObjectName(QStringLiteral("deferredCloseTimer"));
    connect(myDeferredCloseTimer, &QTimer::timeout, this, &FWEMainWindow::continueDeferredClose);
  }
  if (!myDeferredCloseTimer->isActive())
  {
    qDebug("FWEMainWindow::deferClose() until nothing modal is up");
    myDeferredCloseTimer->start(DEFERRED_CLOSE_POLL_MS);
  }
}

void FWEMainWindow::closeFromTopLevel()
{
  noteQuitRequested();
  // Inside a box's or a dialog's own loop (the quit's own save question
  // among them), a window closed would be deleted under the box's caller;
  // inside a loop that a handler runs without a modal (a fleet window's map
  // build yields so as the window is shown, a save waits for its robot),
  // the closed windows' deletion would run under the handler still working
  // in them. What runs modally ends first, answered as its close button
  // answers it, or stays up for its answer where unsaved work depends on
  // it; a wait ends on quitting(); the step runs from the top-level turn.
  if (KxQModalGuard::endModalsForQuit())
    closeStep();
  else
    deferClose();
}

void FWEMainWindow::continueDeferredClose()
{
  if (!KxQModalGuard::endModalsForQuit())
    return;
  qDebug("FWEMainWindow::continueDeferredClose() at the top-level turn, closing");
  closeStep();
}

void FWEMainWindow::closeStep()
{
  if (myDeferredCloseTimer != nullptr)
    myDeferredCloseTimer->stop();
  if (!myIsQuitRequested)
    return;
  myIsClosing = true;
  if (closeActiveEditWindow())
    return;
  if (!myIsShutdownStarted)
  {
    myIsShutdownStarted = true;
    startQuitBound();
    KxQEnv *env = KxQEnv::getIt();
    connect(env, &KxQEnv::shutdownComplete, this, &FWEMainWindow::handleEnvShutdownComplete);
    // Its end may come at once, as a step of its own.
    env->shutdown();
    return;
  }
  if (!myIsEnvShutdownFinished)
    return;
  myIsFinalClose = true;
  close();
  myIsFinalClose = false;
}

void FWEMainWindow::closeEvent(QCloseEvent *event)
{
  qDebug("FWEMainWindow::closeEvent()");
  if (myIsFinalClose)
  {
    if (myShutdownTimer != nullptr)
      myShutdownTimer->stop();
    qDebug("FWEMainWindow::closeEvent() calling super");
    QMainWindow::closeEvent(event);
    event->accept();
    return;
  }
  // The close button and File > Exit quit as a quit signal does. Their
  // event comes at any depth of events, at the top level as inside a
  // handler's wait, and Qt drops a close asked for inside the close event
  // itself: the steps run from the top-level turn, the last one's close
  // let through.
  event->ignore();
  noteQuitRequested();
  deferClose();
  qDebug("FWEMainWindow::closeEvent() exiting");
}

void FWEMainWindow::customEvent(QEvent *evt)
{
  if (!KXQ_ASSERT(evt != NULL, UNIT))
    return;
  if (int(evt->type()) != FWEEditWindowEvent::EVENT_TYPE)
  {
    QMainWindow::customEvent(evt);
    return;
  }
  FWEEditWindowEvent *editEvt = dynamic_cast<FWEEditWindowEvent *>(evt);
  if (!KXQ_ASSERT(editEvt != NULL, UNIT) || editEvt->kind() != FWEEditWindowEvent::WINDOW_CLOSED)
    return;
  const QString path = editEvt->filePathName();
  auto it = myEditWindowMap.find(path);
  if (it == myEditWindowMap.end())
  {
    qDebug("FWEMainWindow::customEvent() error finding closed window for %s",
           path.toUtf8().constData());
  }
  else
  {
    qDebug("FWEMainWindow::customEvent() erasing closed window for %s", path.toUtf8().constData());
    if (!myIsClosing)
      emit editWindowClosed(it.value().data());
    myEditWindowMap.erase(it);
  }
  if (isRemoteFile(path))
    removeRemoteFile(path);
  // The area may have made another window current while the closed one
  // still counted as active (its activation then brings no signal): follow
  // it, so that it is enabled and the menus are bound to it.
  FWEEditWindow *active = myActiveEditWindow.data();
  QMdiSubWindow *currentSub = myMdiArea != nullptr ? myMdiArea->currentSubWindow() : nullptr;
  QWidget *current = currentSub != nullptr ? currentSub->widget() : nullptr;
  auto *currentWindow = qobject_cast<FWEEditWindow *>(current);
  if (!myIsClosing && currentWindow != nullptr && !currentWindow->isClosing() &&
      currentWindow != active && (active == nullptr || active->isClosing()))
    handleEditWindowActivated(currentWindow);
  if (myIsClosing)
  {
    qDebug("FWEMainWindow::customEvent() calling main window close...");
    // A step done: the next one has a bound of its own.
    startQuitBound();
    closeFromTopLevel();
  }
}

void FWEMainWindow::showEvent(QShowEvent *event)
{
  if (myIsFirstShow)
  {
    myIsFirstShow = false;
    // Notices filed before the window was visible come up once it is.
    QTimer::singleShot(100, this,
                       [this]
                       {
                         if (currentRobotId() == 0)
                           return;
                         showAllMessageBoxes(currentRobotId());
                         updateMotorsStatusDialog();
                         updateDockingStatusDialog();
                         updateStartupStatusDialog();
                       });
  }
  emit aboutToShow();
  QMainWindow::showEvent(event);
}

bool FWEMainWindow::event(QEvent *e)
{
  if (e->type() == QEvent::WindowBlocked || e->type() == QEvent::WindowUnblocked)
  {
    const QObjectList objects = children();
    for (QObject *object : objects)
    {
      QWidget *child = qobject_cast<QWidget *>(object);
      if (child != nullptr && child->isWindow() && child != QApplication::activeModalWidget())
      {
        QEvent copy(e->type());
        QCoreApplication::sendEvent(child, &copy);
      }
    }
  }
  return QMainWindow::event(e);
}

bool FWEMainWindow::focusNextPrevChild(bool next)
{
  qDebug("FWEMainWindow::focusNextPrevChild() begin active window = %s",
         windowPath(activeEditWindow()).toUtf8().constData());
  const bool result = QWidget::focusNextPrevChild(next);
  qDebug("FWEMainWindow::focusNextPrevChild() end active window = %s",
         windowPath(activeEditWindow()).toUtf8().constData());
  return result;
}

void FWEMainWindow::saveMainWindowState()
{
  if (!KXQ_ASSERT_TEXT(myUserPrefs != NULL, "prefs != NULL", UNIT))
    return;
  myUserPrefs->setX(x());
  myUserPrefs->setY(y());
  myUserPrefs->setWidth(width());
  myUserPrefs->setHeight(height());
  myUserPrefs->setMaximized(isMaximized());
  myUserPrefs->setShowToolBarLabels(toolButtonStyle() != Qt::ToolButtonIconOnly);
  myUserPrefs->saveState();
  QSettings *settings = KxQEnv::getIt()->createSettings();
  if (settings == nullptr)
    return;
  settings->setValue(myUserPrefs->settingsGroup() + QStringLiteral("/windowState"), saveState(0));
  settings->sync();
  settings->deleteLater();
}

FWERobotStartupStatusDialog *FWEMainWindow::startupStatusDialog() const
{
  return static_cast<FWERobotStartupStatusDialog *>(myStartupStatusDialog.data());
}

void FWEMainWindow::updateStartupStatusDialog()
{
  if (myIsFirstShow)
    return;
  const int robotId = activeRemoteRobotId();
  if (robotId == 0)
  {
    if (myStartupStatusDialog == nullptr)
      return;
    const int shown = startupStatusDialog()->robotId();
    startupStatusDialog()->setRobotId(0);
    if (!FWERobotRestartManager::getIt()->isRobotRestarting(shown))
      myStartupStatusDialog->hide();
    return;
  }
  if (myStartupStatusDialog != nullptr)
  {
    startupStatusDialog()->setRobotId(robotId);
    return;
  }
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (toolkit != nullptr && toolkit->getRobotStatusData() != nullptr)
    myStartupStatusDialog =
        new FWERobotStartupStatusDialog(KxQEnv::getIt()->appName(), robotId, this, nullptr, false);
}
