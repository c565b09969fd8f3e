#include "FWEGui/FWEMenuRobot.h"

#include "FWECore/FWEEditWindow.h"
#include "FWEMap/FWEActionsRobotMapTools.h"
#include "FWECore/FWEActionsRobotTools.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionsRobot.h"
#include "KxQRobot/KxQRobotToolkit.h"

namespace
{
const char *MENU_ROBOT_UNIT = "..\\src\\FWEGui\\FWEMenuRobot";

/// A submenu of the Robot menu, reached through a plain entry.
KxQPopupMenu *addRobotSubmenu(QMenu *menu, const QString &title, const char *name)
{
  auto *popup = new KxQPopupMenu(menu, name);
  popup->setTitle(title);
  QAction *entry = new QAction(title, menu);
  entry->setMenu(popup);
  menu->addAction(entry);
  return popup;
}
} // namespace

FWEMenuRobot::FWEMenuRobot(QWidget *parent, const char *name) : KxQPopupMenu(parent, name)
{
  FWEMainWindow *mainWindow = qobject_cast<FWEMainWindow *>(parent);
  if (mainWindow != nullptr)
  {
    connect(mainWindow, &FWEMainWindow::editWindowActivated, this,
            &FWEMenuRobot::handleEditWindowActivated);
    handleEditWindowActivated(mainWindow->activeEditWindow());
  }
  // What a robot offers can change after its window became active (its
  // command list arrives, a tool becomes available): opening the menu
  // shows what it offers now.
  connect(this, &QMenu::aboutToShow, this,
          [this]
          {
            if (myRobotId != 0)
              rebuild();
          });
  setEnabled(false);
}

FWEMenuRobot::~FWEMenuRobot() = default;

void FWEMenuRobot::handleEditWindowActivated(QWidget *window)
{
  if (!myEditWindowPtr.isNull())
    disconnect(myEditWindowPtr.data(), nullptr, this, nullptr);
  myEditWindowPtr = qobject_cast<FWEEditWindow *>(window);
  if (myEditWindowPtr.isNull())
  {
    setRobotId(0);
    return;
  }
  connect(myEditWindowPtr.data(), &FWEEditWindow::selectedRobotChanged, this,
          &FWEMenuRobot::handleSelectedRobotChanged, Qt::UniqueConnection);
  handleSelectedRobotChanged(KxQEnv::getIt()->robotName(myEditWindowPtr->remoteRobotId()));
}

void FWEMenuRobot::handleSelectedRobotChanged(const QString &)
{
  setRobotId(myEditWindowPtr.isNull() ? 0 : myEditWindowPtr->remoteRobotId());
}

void FWEMenuRobot::setRobotId(int robotId)
{
  myRobotId = robotId;
  setEnabled(robotId != 0);
  if (robotId == 0)
    return;
  rebuild();
  if (actions().isEmpty())
    setEnabled(false);
}

void FWEMenuRobot::rebuild()
{
  for (QAction *action : actions())
  {
    QMenu *submenu = action->menu();
    if (submenu != nullptr && submenu->parent() == this)
      submenu->deleteLater();
  }
  clear();
  if (!KXQ_ASSERT_TEXT(!myEditWindowPtr.isNull(), "myEditWindowPtr", MENU_ROBOT_UNIT))
    return;
  KxQActionsRobot *robotActions = myEditWindowPtr->robotActions();
  FWEActionsRobotTools *toolActions = myEditWindowPtr->robotToolsActions();
  if (!KXQ_ASSERT_TEXT((robotActions != NULL) && (toolActions != NULL),
                       "(robotActions != NULL) && (toolActions != NULL)", MENU_ROBOT_UNIT))
  {
    setEnabled(false);
    return;
  }
  FWEEditMapWindow *mapWindow = qobject_cast<FWEEditMapWindow *>(myEditWindowPtr.data());
  FWEActionsRobotMapTools *mapTools = mapWindow != nullptr ? mapWindow->robotMapTools() : nullptr;
  robotActions->setRobotId(myRobotId);
  toolActions->setRobotId(myRobotId);

  if (robotActions->isStopAvailable())
  {
    KxQAction *stop = robotActions->stopAction(true);
    stop->addTo(this);
    addSeparator();
  }
  if (robotActions->isDriveAvailable())
    robotActions->driveAction(true)->addTo(this);
  if (robotActions->isListenAvailable())
  {
    robotActions->listenAction()->addTo(this);
    addSeparator();
  }
  bool isMotion = false;
  auto addIf = [this, &isMotion](bool isAvailable, KxQAction *(KxQActionsRobot::*getter)(),
                                 KxQActionsRobot *set)
  {
    if (!isAvailable)
      return;
    (set->*getter)()->addTo(this);
    isMotion = true;
  };
  addIf(robotActions->isComeHereAvailable(), &KxQActionsRobot::comeHereAction, robotActions);
  addIf(robotActions->isDockAvailable(), &KxQActionsRobot::plainDockAction, robotActions);
  addIf(robotActions->isUndockAvailable(), &KxQActionsRobot::undockAction, robotActions);
  addIf(robotActions->isHomeAvailable(), &KxQActionsRobot::homeAction, robotActions);
  addIf(robotActions->isFollowAvailable(), &KxQActionsRobot::followAction, robotActions);
  addIf(robotActions->isTourGoalsAvailable(), &KxQActionsRobot::tourGoalsAction, robotActions);
  addIf(robotActions->isWanderAvailable(), &KxQActionsRobot::wanderAction, robotActions);
  if (isMotion)
    addSeparator();

  addMonitorAndDebugMenus(toolActions);
  addSeparator();

  if (toolActions->canSendCustomCommands())
    toolActions->customCommandsAction()->addTo(this);
  const bool canStartScan = toolActions->canStartMapping();
  const bool canStopScan = toolActions->canStopMapping();
  if (canStartScan || canStopScan)
  {
    KxQPopupMenu *scans = addRobotSubmenu(this, tr("&Map Creation"), "mapCreationMenu");
    if (canStartScan)
      toolActions->startMappingAction()->addTo(scans);
    if (canStopScan)
      toolActions->stopMappingAction()->addTo(scans);
  }
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  // The central server's message needs the toolkit to find the server.
  const bool canServerMessage = toolkit != nullptr && toolActions->canEditServerMessageOfTheDay();
  const bool canRobotMessage = toolActions->canEditMessageOfTheDay();
  if (canServerMessage || canRobotMessage)
  {
    KxQPopupMenu *messages = addRobotSubmenu(this, tr("Messa&ges"), "messagesMenu");
    if (canServerMessage)
      toolActions->editServerMessageOfTheDayAction()->addTo(messages);
    if (canRobotMessage)
      toolActions->editMessageOfTheDayAction()->addTo(messages);
  }

  // Robot tools: the robot's state commands, localize for a map window's
  // robot, stop all behind a central server.
  const bool isCentral =
      toolkit != nullptr && (toolkit->isCentralServer() || toolkit->isSubRobot());
  const bool isLocalize = mapTools != nullptr && mapTools->isLocalizeAvailable();
  const bool canReset = toolActions->canResetToHome();
  const bool canReload = toolActions->canReloadConfig();
  const bool canSafeDrive = toolActions->canSetSafeDrive();
  const bool canAutoDock = toolActions->canSetAutoDock();
  const bool canShutdown = toolActions->canShutdownRobot();
  const bool canShutdownAll = toolActions->canShutdownAllRobots();
  if (isLocalize || isCentral || canReset || canReload || canSafeDrive || canAutoDock ||
      canShutdown || canShutdownAll || toolActions->canSendCustomCommands())
  {
    KxQPopupMenu *tools = addRobotSubmenu(this, tr("&Robot Tools"), "robotToolsMenu");
    if (canReset)
      toolActions->resetToHomeAction()->addTo(tools);
    if (isLocalize)
      tools->addAction(mapTools->localizeAction());
    if (canReload)
      toolActions->reloadConfigAction()->addTo(tools);
    if (canSafeDrive)
      toolActions->safeDriveAction()->addTo(tools);
    if (canAutoDock)
      toolActions->autoDockAction()->addTo(tools);
    if (canShutdown || canShutdownAll)
    {
      tools->addSeparator();
      if (canShutdown)
        toolActions->shutdownRobotAction()->addTo(tools);
      if (canShutdownAll)
        toolActions->shutdownAllRobotsAction()->addTo(tools);
    }
    if (isCentral && robotActions->isStopAllAvailable())
    {
      tools->addSeparator();
      robotActions->stopAllAction()->addTo(tools);
    }
  }
  if (toolActions->isSafetyCommissioningAvailable())
    toolActions->safetyCommissioningAction()->addTo(this);
  if (mapTools != nullptr && mapTools->isAcceptScreenshotsAvailable())
  {
    KxQPopupMenu *shots = addRobotSubmenu(this, tr("&Screenshots"), "screenshotsMenu");
    shots->addAction(mapTools->acceptScreenshotsAction());
  }
  robotActions->setRobotId(myRobotId);
  toolActions->setRobotId(myRobotId);
  // A trailing separator only would leave a menu of nothing.
  bool hasEntry = false;
  for (QAction *action : actions())
    hasEntry = hasEntry || !action->isSeparator();
  if (!hasEntry)
    clear();
}

void FWEMenuRobot::addMonitorAndDebugMenus(FWEActionsRobotTools *tools)
{
  if (tools == nullptr)
    return;
  bool isAdded = false;
  const bool isMonitor = tools->isDashboardAvailable() || tools->isCentralDataStoreAvailable() ||
                         tools->isDataStoreAvailable() || tools->isDigitalIOAvailable() ||
                         tools->isAudioAvailable() || tools->isVideoAvailable() ||
                         tools->isTasksAvailable() || tools->isMacrosAvailable() ||
                         tools->isRoutesAvailable();
  if (isMonitor)
  {
    KxQPopupMenu *monitor = addRobotSubmenu(this, tr("Mo&nitor"), "monitorMenu");
    if (tools->isDashboardAvailable())
    {
      tools->dashboardAction()->addTo(monitor);
      monitor->addSeparator();
    }
    if (tools->isCentralDataStoreAvailable())
    {
      tools->centralDataStoreAction()->addTo(monitor);
      monitor->addSeparator();
    }
    if (tools->isDataStoreAvailable())
      tools->dataStoreAction()->addTo(monitor);
    if (tools->isDigitalIOAvailable())
      tools->digitalIOAction()->addTo(monitor);
    if (tools->isAudioAvailable())
      tools->audioAction()->addTo(monitor);
    if (tools->isVideoAvailable())
      tools->videoAction()->addTo(monitor);
    if (tools->isTasksAvailable())
      tools->tasksAction()->addTo(monitor);
    if (tools->isMacrosAvailable())
      tools->macrosAction()->addTo(monitor);
    if (tools->isRoutesAvailable())
      tools->routesAction()->addTo(monitor);
    isAdded = true;
  }
  if (tools->isTraceTasksAvailable() || tools->isDebugToolsAvailable() ||
      tools->isTeskWindowAvailable() || tools->isCentralTeskWindowAvailable())
  {
    KxQPopupMenu *debug = addRobotSubmenu(this, tr("&Debug"), "debugMenu");
    if (tools->isCentralDebugReplayAvailable())
      tools->centralDebugReplayAction()->addTo(debug);
    if (tools->isDebugReplayAvailable())
      tools->debugReplayAction()->addTo(debug);
    if (tools->isCentralTeskWindowAvailable())
      tools->centralTeskWindowAction()->addTo(debug);
    if (tools->isTeskWindowAvailable())
      tools->teskWindowAction()->addTo(debug);
    if (tools->isDebugToolsAvailable())
      tools->debugToolsAction()->addTo(debug);
    if (tools->isTraceTasksAvailable())
      tools->traceTasksAction()->addTo(debug);
    isAdded = true;
  }
  if (isAdded)
    addSeparator();
}
