#include "FWEMap/FWEToolBarEditableMap.h"

#include "FWECore/FWEMainWindowServices.h"
#include "FWEMap/FWEWidgetActionItemAtRobot.h"
#include "FWEMap/FWEWidgetActionShowRobot.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQWidgetActionToggleButton.h"
#include "KxQMap/KxQMapView.h"
#include "KxQRobot/KxQRobotCommands.h"

#include <QToolButton>
#include <QWidgetAction>

namespace
{
const char *UNIT = "src/FWEGui/FWEToolBarEditableMap";
}

FWEToolBarEditableMap::FWEToolBarEditableMap(
    KxQActionsMap *mapActions, KxQActionsRobot *robotActions, FWEActionsRobotTools *robotTools,
    FWEActionsRobotMapTools *robotMapTools, const QString &settingsGroup, KxQHasMapView *container,
    QMainWindow *mainWindow, QWidget *parent, FWEEditMapWindow *mapWindow)
    : FWEToolBarMapBase(mapActions, robotActions, robotTools, robotMapTools, settingsGroup,
                        container, mainWindow, parent),
      myMapWindowPtr(mapWindow), myItemAtRobotAction(nullptr), myShowRobotAction(nullptr),
      myPanRightAction(nullptr), myPanUpAction(nullptr), myPanLeftAction(nullptr),
      myPanDownAction(nullptr)
{
  setObjectName(QStringLiteral("FWEToolBarEditableMap"));
  if (mapActions == nullptr)
    return;
  myItemAtRobotAction = new FWEWidgetActionItemAtRobot(mapWindow, this);
  insertRobotAction(myItemAtRobotAction, true,
                    separatorList().isEmpty() ? nullptr : separatorList().last());
  if (QWidget *button = widgetForAction(myItemAtRobotAction))
    button->setObjectName(QStringLiteral("ItemAtRobotButton"));

  struct PanRow
  {
    const char *icon;
    const char *text;
    const char *tip;
    QAction **action;
    void (FWEToolBarEditableMap::*slot)();
  };
  const PanRow rows[] = {{"map_pan_up.png", QT_TR_NOOP("Pan\nUp"), QT_TR_NOOP("Pan map up"),
                          &myPanUpAction, &FWEToolBarEditableMap::handlePanUp},
                         {"map_pan_down.png", QT_TR_NOOP("Pan\nDown"), QT_TR_NOOP("Pan map down"),
                          &myPanDownAction, &FWEToolBarEditableMap::handlePanDown},
                         {"map_pan_left.png", QT_TR_NOOP("Pan\nLeft"), QT_TR_NOOP("Pan map left"),
                          &myPanLeftAction, &FWEToolBarEditableMap::handlePanLeft},
                         {"map_pan_right.png", QT_TR_NOOP("Pan\nRight"),
                          QT_TR_NOOP("Pan map right"), &myPanRightAction,
                          &FWEToolBarEditableMap::handlePanRight}};
  for (const PanRow &row : rows)
  {
    auto *action =
        new KxQAction(KxQEnv::getIt()->icon(QString::fromLatin1(row.icon), QStringLiteral("map/")),
                      tr(row.text), QKeySequence(), this);
    action->setIconText(tr(row.text));
    action->setToolTip(tr(row.tip));
    action->setStatusTip(tr(row.tip));
    action->setAutoRepeat(true);
    action->setObjectName(QString::fromLatin1(row.icon).section(QLatin1Char('.'), 0, 0));
    connect(action, &QAction::triggered, this, row.slot);
    insertAction(panPaletteAction(), action);
    if (auto *button = qobject_cast<QToolButton *>(widgetForAction(action)))
      button->setAutoRepeat(true);
    *row.action = action;
  }
  handleTrackingRobotChanged();
  if (panPaletteAction() != nullptr)
    panPaletteAction()->setVisible(false);
  if (mapWindow == nullptr)
    return;

  const int remoteId = mapWindow->findRemoteRobotId(true);
  myShowRobotAction = new FWEWidgetActionShowRobot(remoteId, mapWindow, this);
  connect(myShowRobotAction, &FWEWidgetActionShowRobot::toggled, this,
          &FWEToolBarEditableMap::handleShowRobotToggled);
  addAction(myShowRobotAction);
  myShowRobotAction->setEnabled(mapWindow->isNew() || mapWindow->isRobotsCurrentMap());
  myShowRobotAction->setVisible(remoteId != 0);
  if (FWEMainWindowServices *main = FWEMainWindowServices::existingIt())
  {
    const QString robotName = mapWindow->remoteRobotName();
    if (!robotName.isEmpty() && KxQEnv::getIt()->findRobotId(robotName) != 0)
      main->configChecker(robotName);
  }
  connect(mapWindow, SIGNAL(canDrawChanged(bool)), this, SLOT(handleCanDrawChanged(bool)),
          Qt::UniqueConnection);
  connect(mapWindow, SIGNAL(remoteRobotIdChanged(int, int)), this,
          SLOT(handleRemoteRobotIdChanged(int, int)), Qt::UniqueConnection);
  handleRemoteRobotIdChanged(0, remoteId);
  handleCanDrawChanged(mapWindow->canDraw());
}

FWEToolBarEditableMap::~FWEToolBarEditableMap() = default;

QList<QAction *> FWEToolBarEditableMap::panActions() const
{
  return {myPanUpAction, myPanDownAction, myPanLeftAction, myPanRightAction};
}

void FWEToolBarEditableMap::setRobotId(int robotId)
{
  FWEToolBarMapBase::setRobotId(robotId);
  setRobotActionsVisible(robotId != 0);
}

void FWEToolBarEditableMap::setRobotActionsVisible(bool isVisible)
{
  setPanButtonsVisible(!isVisible);
  FWEToolBarMapBase::setRobotActionsVisible(isVisible);
}

void FWEToolBarEditableMap::setPanButtonsVisible(bool isVisible)
{
  for (QAction *action : panActions())
    if (action != nullptr)
      action->setVisible(isVisible);
  if (QAction *pan = panPaletteAction())
  {
    if (pan->isChecked() && isVisible)
      pan->setChecked(false);
    pan->setVisible(!isVisible);
  }
}

void FWEToolBarEditableMap::panView(int direction)
{
  KxQMapView *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr, "view", UNIT))
    return;
  view->pan(direction, 0.05);
}

void FWEToolBarEditableMap::handlePanUp()
{
  panView(1);
}

void FWEToolBarEditableMap::handlePanDown()
{
  panView(3);
}

void FWEToolBarEditableMap::handlePanLeft()
{
  panView(2);
}

void FWEToolBarEditableMap::handlePanRight()
{
  panView(0);
}

void FWEToolBarEditableMap::handleCanDrawChanged(bool)
{
  if (myItemAtRobotAction == nullptr)
    return;
  FWEEditMapWindow *window = myMapWindowPtr.data();
  myItemAtRobotAction->setEnabled(window != nullptr &&
                                  window->isPaneVisible(FWEEditMapWindow::ROBOT_PANE) &&
                                  window->isEditable());
}

void FWEToolBarEditableMap::handleShowRobotToggled(bool isOn, int robotId)
{
  if (!KXQ_ASSERT_TEXT(mapActions() != nullptr, "(mapActions() != NULL)", UNIT))
    return;
  if (!isOn)
    myShowRobotAction->hideRobotInMap(robotId);
  else if (myShowRobotAction->showRobotInMap(robotId))
  {
    if (auto *toggle = qobject_cast<KxQWidgetActionToggleButton *>(sendToPointAction()))
      toggle->bindRobotCommand(robotId, KxQRobotCommands::GO_TO_POINT);
    if (auto *toggle = qobject_cast<KxQWidgetActionToggleButton *>(sendToGoalAction()))
      toggle->bindRobotCommand(robotId, KxQRobotCommands::GO_TO_GOAL);
  }
  else
    myShowRobotAction->postSetChecked(false);
  handleCanDrawChanged(!myMapWindowPtr.isNull() && myMapWindowPtr->canDraw());
}
