#include "FWEMap/FWEToolBarMapBase.h"

#include "FWECore/FWEEditWindow.h"
#include "FWEMap/FWEActionsRobotMapTools.h"
#include "FWECore/FWEActionsRobotTools.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWEMap/FWEHasMapView.h"
#include "FWEMap/FWEMapViewModeManager.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQKeyboardUserPrefs.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionsMap.h"
#include "KxQGui/KxQActionsRobot.h"
#include "KxQGui/KxQWidgetActionAutoRepeatButton.h"
#include "KxQGui/KxQWidgetActionToggleButton.h"
#include "KxQMap/KxQMapView.h"
#include "KxQRobot/KxQRobotCommands.h"

#include <QMenu>
#include <QToolButton>

namespace
{
const char *UNIT = "src/FWEGui/FWEToolBarMapBase";

QString sendWhatsThis(const QString &first, const QString &second, const QString &third)
{
  QString text = QStringLiteral("<p>%1</p><p>%2").arg(first, second);
  if (!third.isEmpty())
    text += QStringLiteral("  ") + third;
  text += QStringLiteral("</p><p>%1  %2</p>")
              .arg(FWEToolBarMapBase::tr("Note that the command will not be sent until the mouse "
                                         "button is released."),
                   FWEToolBarMapBase::tr("To cancel a marking operation that is in progress, drag "
                                         "the mouse outside of the map window and then release the "
                                         "button."));
  return text;
}

QString zoomWhatsThis(const QString &lead)
{
  QString prefix;
  KxQKeyboardUserPrefs *keys = KxQEnv::getIt()->keyboardPrefs();
  if (keys != nullptr)
  {
    const QString name = KxQKeyboardUserPrefs::modifierText(keys->zoomState());
    if (!name.isEmpty())
      prefix = name + FWEToolBarMapBase::tr("-");
  }
  const QString direct =
      FWEToolBarMapBase::tr(
          "<p>The map window may also be zoomed directly:</p><p><b>Mouse:</b> Zoom in by clicking "
          "%1right button; zoom out with %2left button.  (It is also possible to zoom by simply "
          "moving the mouse wheel.)  </p><p><b>Keyboard:</b> Zoom in by pressing %3Up arrow; zoom "
          "out by pressing %4Down arrow.  </p>")
          .arg(prefix, prefix, prefix, prefix);
  return lead.arg(direct);
}
} // namespace

FWEToolBarMapBase::FWEToolBarMapBase(KxQActionsMap *mapActions, KxQActionsRobot *robotActions,
                                     FWEActionsRobotTools *robotTools,
                                     FWEActionsRobotMapTools *robotMapTools,
                                     const QString &settingsGroup, KxQHasMapView *container,
                                     QMainWindow *mainWindow, QWidget *parent)
    : KxQToolBar(settingsGroup, mainWindow, parent), myMapActionsPtr(mapActions),
      myRobotActionsPtr(robotActions), myRobotMapToolsPtr(robotMapTools),
      myRobotToolsPtr(robotTools), myMapViewContainer(container), mySendToPointToggle(nullptr),
      mySendToGoalToggle(nullptr), myDriveButton(nullptr), myMonitorButton(nullptr),
      myMonitorPopup(nullptr), myMonitorAction(nullptr), myPanToggle(nullptr),
      myZoomInAction(nullptr), myZoomOutAction(nullptr), myIsRobotActionsVisible(false),
      myStretchSeparator(nullptr), myIsMirroringModes(false)
{
  if (container != nullptr && container->mapView() != nullptr)
    myMapViewPtr = container->mapView()->toQObject();
  setWindowTitle(tr("Fleet Tools"));
  if (!KXQ_ASSERT_TEXT(mapActions != nullptr, "myMapActionsPtr", UNIT))
    return;

  if (robotActions != nullptr)
  {
    addRobotAction(robotActions->stopAction(false));
    mySeparatorList.append(addSeparator());
    mySendToPointToggle = new KxQWidgetActionToggleButton(
        QStringLiteral("robot_go_to_point.png"), QStringLiteral("robot/"), tr("Send to\nPoint"),
        tr("Send robot to point"), this);
    mySendToPointToggle->setObjectName(QStringLiteral("SendToPointAction"));
    mySendToPointToggle->setWhatsThis(sendWhatsThis(
        tr("Turn on this button to send the robot to an arbitrary location within the map."),
        tr("Click on the target location in the map with the left mouse button."),
        tr("If the robot should have a specific heading upon arrival, then drag the mouse in the "
           "desired direction.")));
    connect(mySendToPointToggle, &QAction::toggled, this,
            &FWEToolBarMapBase::handleSendRobotToPoint);
    mySendToGoalToggle = new KxQWidgetActionToggleButton(
        QStringLiteral("robot_go_to_goal.png"), QStringLiteral("robot/"), tr("Send to\nGoal"),
        tr("Send robot to Goal"), this);
    mySendToGoalToggle->setObjectName(QStringLiteral("SendToGoalAction"));
    mySendToGoalToggle->setWhatsThis(sendWhatsThis(
        tr("Turn on this button to send the robot to an arbitrary goal within the map."),
        tr("Double-click on the target goal in the map with the left mouse button."), QString()));
    connect(mySendToGoalToggle, &QAction::toggled, this, &FWEToolBarMapBase::handleSendRobotToGoal);
    addRobotAction(mySendToPointToggle);
    addRobotAction(mySendToGoalToggle);
    addRobotAction(robotActions->dockAction());
    QAction *drive = robotActions->driveAction(false);
    addRobotAction(drive);
    myDriveButton = qobject_cast<QToolButton *>(widgetForAction(drive));
  }
  if (robotMapTools != nullptr)
  {
    QAction *localize = robotMapTools->localizeAction();
    addRobotAction(localize);
    if (QWidget *button = widgetForAction(localize))
      button->setFocusPolicy(Qt::StrongFocus);
  }
  mySeparatorList.append(addSeparator());
  if (KxQAction *center = mapActions->centerRobotAction())
  {
    addRobotAction(center);
    if (QWidget *button = widgetForAction(center))
      button->setFocusPolicy(Qt::StrongFocus);
  }
  if (KxQAction *fit = mapActions->fitInWindowAction())
  {
    fit->addTo(this);
    if (auto *button = qobject_cast<QToolButton *>(widgetForAction(fit)))
    {
      button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
      button->setFocusPolicy(Qt::StrongFocus);
    }
  }
  addSeparator();
  myZoomOutAction = new KxQWidgetActionAutoRepeatButton(QStringLiteral("map_zoom_out.png"),
                                                        QStringLiteral("map/"), tr("Zoom\nOut"),
                                                        tr("Zoom out from map"), this);
  myZoomOutAction->setObjectName(QStringLiteral("ZoomOutAction"));
  myZoomOutAction->setWhatsThis(
      zoomWhatsThis(tr("<p>Press this button to zoom out from the map. </p>%1")));
  connect(myZoomOutAction, &QAction::triggered, this, &FWEToolBarMapBase::handleZoomOut);
  addAction(myZoomOutAction);
  myZoomInAction =
      new KxQWidgetActionAutoRepeatButton(QStringLiteral("map_zoom_in.png"), QStringLiteral("map/"),
                                          tr("Zoom\nIn"), tr("Zoom in to map"), this);
  myZoomInAction->setObjectName(QStringLiteral("ZoomInAction"));
  myZoomInAction->setWhatsThis(
      zoomWhatsThis(tr("<p>Press this button to zoom in to the map. </p>%1")));
  connect(myZoomInAction, &QAction::triggered, this, &FWEToolBarMapBase::handleZoomIn);
  addAction(myZoomInAction);
  myPanToggle =
      new KxQWidgetActionToggleButton(QStringLiteral("map_pan.png"), QStringLiteral("map/"),
                                      tr("Pan\n"), tr("Show tools to pan map"), this);
  myPanToggle->setObjectName(QStringLiteral("PanPaletteAction"));
  connect(myPanToggle, &QAction::toggled, this, &FWEToolBarMapBase::handlePanPaletteButtonToggled);
  addAction(myPanToggle);
  myPanToggle->setEnabled(mapView() != nullptr && mapView()->trackingRobot() == nullptr);

  myStretchSeparator = addSeparator();
  if (QWidget *stretch = widgetForAction(myStretchSeparator))
    stretch->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
  myStretchSeparator->setEnabled(false);

  myMonitorPopup = new QMenu(nullptr);
  myMonitorPopup->setObjectName(QStringLiteral("monitorMenu"));
  updateMonitorMenu();
  myMonitorAction =
      new KxQAction(KxQEnv::getIt()->icon(QStringLiteral("monitor.png"), QStringLiteral("robot/")),
                    tr("Mon&itor"), QKeySequence(), this, "MonitorAction");
  myMonitorAction->setIconText(tr("Monitor\n"));
  myMonitorAction->setToolTip(tr("Monitor the robot's I/O, data log, audio, video, and tasks"));
  myMonitorAction->setStatusTip(myMonitorAction->toolTip());
  myMonitorAction->setMenu(myMonitorPopup);
  myMonitorAction->setEnabled(!myMonitorPopup->isEmpty());
  myMonitorAction->addTo(this);
  myMonitorButton = qobject_cast<QToolButton *>(widgetForAction(myMonitorAction));
  if (myMonitorButton != nullptr)
    connect(myMonitorButton, &QToolButton::clicked, this,
            &FWEToolBarMapBase::handleMonitorButtonClicked);

  for (QAction *separator : mySeparatorList)
    separator->setVisible(myIsRobotActionsVisible);
  connectToMapView();

  if (FWEMainWindowServices *main = FWEMainWindowServices::existingIt())
  {
    main->connectTo(SIGNAL(editWindowActivated(QWidget *)), this,
                    SLOT(handleEditWindowActivated(QWidget *)));
    handleEditWindowActivated(main->activeEditWindow());
  }
}

FWEToolBarMapBase::~FWEToolBarMapBase()
{
  delete myMonitorPopup;
}

bool FWEToolBarMapBase::isRobotActionsVisible()
{
  return myIsRobotActionsVisible;
}

QAction *FWEToolBarMapBase::panPaletteAction()
{
  return myPanToggle;
}

QToolButton *FWEToolBarMapBase::driveButton()
{
  return myDriveButton;
}

QString FWEToolBarMapBase::monitorText()
{
  return myMonitorAction != nullptr ? myMonitorAction->text() : QString();
}

KxQMapView *FWEToolBarMapBase::mapView()
{
  return dynamic_cast<KxQMapView *>(myMapViewPtr.data());
}

QAction *FWEToolBarMapBase::sendToPointAction() const
{
  return mySendToPointToggle;
}

QAction *FWEToolBarMapBase::sendToGoalAction() const
{
  return mySendToGoalToggle;
}

QAction *FWEToolBarMapBase::zoomInAction() const
{
  return myZoomInAction;
}

QAction *FWEToolBarMapBase::zoomOutAction() const
{
  return myZoomOutAction;
}

KxQActionsMap *FWEToolBarMapBase::mapActions()
{
  return myMapActionsPtr.data();
}

KxQHasMapView *FWEToolBarMapBase::mapViewContainer()
{
  return myMapViewContainer;
}

void FWEToolBarMapBase::recordRobotAction(QAction *action)
{
  if (QWidget *widget = widgetForAction(action))
    widget->setObjectName(action->objectName());
  myRobotActionList.append(action);
  action->setVisible(myIsRobotActionsVisible);
  const int index = indexOfAction(action);
  if (index >= 0)
    setButtonCustomizable(index, false);
}

void FWEToolBarMapBase::addRobotAction(QAction *action)
{
  if (!KXQ_ASSERT_TEXT(action != nullptr, "action != NULL", UNIT))
    return;
  addAction(action);
  recordRobotAction(action);
}

void FWEToolBarMapBase::insertRobotAction(QAction *action, bool separatorBefore, QAction *before)
{
  if (!KXQ_ASSERT_TEXT(action != nullptr, "action != NULL", UNIT))
    return;
  if (before == nullptr)
    before = myStretchSeparator;
  if (separatorBefore)
    insertSeparator(before);
  insertAction(before, action);
  recordRobotAction(action);
}

void FWEToolBarMapBase::handleZoomIn()
{
  KxQMapView *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr, "view != NULL", UNIT))
    return;
  view->zoomAtPoint(view->center(), 1.1);
}

void FWEToolBarMapBase::handleZoomOut()
{
  KxQMapView *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr, "view != NULL", UNIT))
    return;
  view->zoomAtPoint(view->center(), 0.9);
}

void FWEToolBarMapBase::handleTrackingRobotChanged()
{
  KxQMapView *view = mapView();
  if (myPanToggle != nullptr && !myPanToggle->isChecked())
    myPanToggle->setEnabled(view != nullptr && view->trackingRobot() == nullptr);
  auto *container = dynamic_cast<FWEHasMapView *>(myMapViewContainer);
  FWEMapViewModeManager *modes = container != nullptr ? container->modeManager() : nullptr;
  if (view == nullptr || modes == nullptr)
    return;
  if (view->trackingRobot() != nullptr)
    modes->activate(FWEMapViewModeManager::TRACKING_ROBOT_MODE, QString());
  else
    modes->deactivate(FWEMapViewModeManager::TRACKING_ROBOT_MODE, QString());
}

void FWEToolBarMapBase::sendRobotTo(KxQWidgetActionToggleButton *toggle, int mode,
                                    const QString &cancelTip, const QString &sendTip)
{
  // The mode manager ended the mode itself: the toggle only follows.
  if (myIsMirroringModes)
    return;
  auto *container = dynamic_cast<FWEHasMapView *>(myMapViewContainer);
  if (mapView() == nullptr || container == nullptr || container->selectedRobotName().isEmpty() ||
      toggle == nullptr)
    return;
  FWEMapViewModeManager *modes = container->modeManager();
  if (modes == nullptr)
    return;
  const auto type = FWEMapViewModeManager::ModeType(mode);
  if (toggle->isChecked())
  {
    modes->activate(type, QString());
    toggle->setToolTip(cancelTip);
  }
  else
  {
    modes->deactivate(type, QString());
    toggle->setToolTip(sendTip);
  }
}

void FWEToolBarMapBase::handleSendRobotToPoint(bool)
{
  sendRobotTo(mySendToPointToggle, FWEMapViewModeManager::GO_TO_POINT_MODE,
              tr("Cancel robot to point"), tr("Send robot to point"));
}

void FWEToolBarMapBase::handleSendRobotToGoal(bool)
{
  sendRobotTo(mySendToGoalToggle, FWEMapViewModeManager::GO_TO_GOAL_MODE,
              tr("Cancel robot to goal"), tr("Send robot to goal"));
}

void FWEToolBarMapBase::handlePanPaletteButtonToggled(bool isOn)
{
  if (myPanToggle == nullptr)
    return;
  myPanToggle->setToolTip(isOn ? tr("Hide tools to pan map") : tr("Show tools to pan map"));
  handleTrackingRobotChanged();
}

void FWEToolBarMapBase::connectToMapView()
{
  if (QObject *view = myMapViewPtr.data())
  {
    if (view->metaObject()->indexOfSignal("trackingRobotChanged()") >= 0)
      connect(view, SIGNAL(trackingRobotChanged()), this, SLOT(handleTrackingRobotChanged()),
              Qt::UniqueConnection);
  }
  auto *container = dynamic_cast<FWEHasMapView *>(myMapViewContainer);
  if (FWEMapViewModeManager *modes = container != nullptr ? container->modeManager() : nullptr)
    connect(modes, SIGNAL(activeChanged(int, bool)), this, SLOT(handleActiveChanged(int, bool)),
            Qt::UniqueConnection);
  handleTrackingRobotChanged();
}

void FWEToolBarMapBase::handleActiveChanged(int mode, bool isActive)
{
  switch (mode)
  {
  case FWEMapViewModeManager::TRACKING_ROBOT_MODE:
    if (KxQAction *center =
            !myMapActionsPtr.isNull() ? myMapActionsPtr->centerRobotAction() : nullptr)
    {
      const bool wasBlocked = center->blockSignals(true);
      center->setOn(isActive);
      center->blockSignals(wasBlocked);
    }
    break;
  case FWEMapViewModeManager::GO_TO_GOAL_MODE:
  case FWEMapViewModeManager::GO_TO_POINT_MODE:
  {
    KxQWidgetActionToggleButton *toggle =
        mode == FWEMapViewModeManager::GO_TO_GOAL_MODE ? mySendToGoalToggle : mySendToPointToggle;
    if (toggle != nullptr && toggle->isChecked() != isActive)
    {
      myIsMirroringModes = true;
      toggle->setChecked(isActive);
      myIsMirroringModes = false;
    }
    break;
  }
  case FWEMapViewModeManager::LOC_TO_POINT_EXTENDED_MODE:
    if (!myRobotMapToolsPtr.isNull())
    {
      QAction *localize = myRobotMapToolsPtr->localizeAction();
      if (localize != nullptr && localize->isChecked() != isActive)
        localize->setChecked(isActive);
    }
    break;
  default:
    break;
  }
}

void FWEToolBarMapBase::setRobotActionsVisible(bool isVisible)
{
  myIsRobotActionsVisible = isVisible;
  for (QAction *action : myRobotActionList)
    action->setVisible(isVisible);
  if (!isVisible)
  {
    if (!myMapActionsPtr.isNull())
    {
      if (KxQAction *center = myMapActionsPtr->centerRobotAction())
        center->setOn(false);
      myMapActionsPtr->handleCenterRobot(false);
    }
    if (mySendToPointToggle != nullptr)
      mySendToPointToggle->setChecked(false);
    if (mySendToGoalToggle != nullptr)
      mySendToGoalToggle->setChecked(false);
    if (!myRobotMapToolsPtr.isNull())
    {
      if (QAction *localize = myRobotMapToolsPtr->localizeAction())
        localize->setChecked(false);
      myRobotMapToolsPtr->handleLocalizeToPoint(false);
    }
  }
  for (QAction *separator : mySeparatorList)
    separator->setVisible(isVisible);
}

void FWEToolBarMapBase::setRobotId(int robotId)
{
  for (QAction *action : myRobotActionList)
  {
    if (myDriveButton != nullptr && widgetForAction(action) == myDriveButton)
      continue;
    // A robot action also waits for its command: the action's own binding
    // keeps that part, so it comes on when the robot offers the command.
    if (auto *robotAction = qobject_cast<KxQAction *>(action))
      robotAction->setEnabled(robotId != 0);
    else
      action->setEnabled(robotId != 0);
  }
  if (robotId == 0)
    return;
  setRobotActionsVisible(true);
  if (mySendToPointToggle != nullptr)
    mySendToPointToggle->bindRobotCommand(robotId, KxQRobotCommands::GO_TO_POINT);
  if (mySendToGoalToggle != nullptr)
    mySendToGoalToggle->bindRobotCommand(robotId, KxQRobotCommands::GO_TO_GOAL);
  if (!myMapActionsPtr.isNull())
  {
    if (KxQAction *center = myMapActionsPtr->centerRobotAction())
      myMapActionsPtr->handleCenterRobot(center->isChecked());
  }
}

void FWEToolBarMapBase::handleRemoteRobotIdChanged(int, int newRobotId)
{
  if (myMonitorAction != nullptr)
    myMonitorAction->setVisible(newRobotId != 0);
}

void FWEToolBarMapBase::updateMonitorMenu()
{
  if (!KXQ_ASSERT_TEXT(myMonitorPopup != nullptr, "myMonitorPopup", UNIT))
    return;
  myMonitorPopup->clear();
  // Without a robot no monitoring tool is offered.
  FWEActionsRobotTools *tools = myRobotToolsPtr.data();
  if (tools != nullptr && tools->robotId() != 0)
  {
    if (tools->isDashboardAvailable())
    {
      myMonitorPopup->addAction(tools->dashboardAction());
      myMonitorPopup->addSeparator();
    }
    if (tools->isCentralDataStoreAvailable())
    {
      myMonitorPopup->addAction(tools->centralDataStoreAction());
      myMonitorPopup->addSeparator();
    }
    if (tools->isDataStoreAvailable())
      myMonitorPopup->addAction(tools->dataStoreAction());
    if (tools->isDigitalIOAvailable())
      myMonitorPopup->addAction(tools->digitalIOAction());
    if (tools->isAudioAvailable())
      myMonitorPopup->addAction(tools->audioAction());
    if (tools->isVideoAvailable())
      myMonitorPopup->addAction(tools->videoAction());
    if (tools->isTasksAvailable())
      myMonitorPopup->addAction(tools->tasksAction());
    if (tools->isMacrosAvailable())
      myMonitorPopup->addAction(tools->macrosAction());
    if (tools->isRoutesAvailable())
      myMonitorPopup->addAction(tools->routesAction());
  }
  if (myMonitorAction != nullptr)
    myMonitorAction->setEnabled(!myMonitorPopup->isEmpty());
}

void FWEToolBarMapBase::handleMonitorButtonClicked()
{
  if (myMonitorButton != nullptr)
    myMonitorButton->showMenu();
}

void FWEToolBarMapBase::handleDebugButtonClicked() {}

void FWEToolBarMapBase::handleEditWindowActivated(QWidget *w)
{
  // Only the tool bar's own link to the old window goes: a subclass keeps
  // its links to its window.
  if (!myActiveEditWindow.isNull())
    disconnect(myActiveEditWindow.data(), SIGNAL(selectedRobotChanged(QString)), this,
               SLOT(handleSelectedRobotChanged(QString)));
  myActiveEditWindow = qobject_cast<FWEEditWindow *>(w);
  if (myActiveEditWindow.isNull())
  {
    updateMonitorMenu();
    return;
  }
  connect(myActiveEditWindow.data(), SIGNAL(selectedRobotChanged(QString)), this,
          SLOT(handleSelectedRobotChanged(QString)), Qt::UniqueConnection);
  handleSelectedRobotChanged(
      KxQEnv::getIt()->robotName(myActiveEditWindow->findRemoteRobotId(false)));
}

void FWEToolBarMapBase::handleSelectedRobotChanged(const QString &)
{
  updateMonitorMenu();
}

FWEActionsRobotMapTools *FWEToolBarMapBase::robotMapTools() const
{
  return myRobotMapToolsPtr.data();
}
