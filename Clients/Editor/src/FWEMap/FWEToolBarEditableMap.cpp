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

#include <QEvent>
#include <QLayout>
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
  // Right after Stop, ahead of the buttons it brings: a bar too narrow for
  // all its buttons folds those at its end away, never this one.
  insertAction(separatorList().isEmpty() ? nullptr : separatorList().first(), myShowRobotAction);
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
  // The pan buttons fit or not once the robot's buttons came or went.
  FWEToolBarMapBase::setRobotActionsVisible(isVisible);
  setPanButtonsVisible(!isVisible);
}

void FWEToolBarEditableMap::setPanButtonsVisible(bool isVisible)
{
  myArePanButtonsWanted = isVisible;
  fitPanButtons();
}

int FWEToolBarEditableMap::wholeWidth()
{
  int width = sizeHint().width();
  QAction *pan = panPaletteAction();
  if (!myArePanButtonsWanted || pan == nullptr || !pan->isVisible())
    return width;
  // The four buttons in place of the Pan button, with the gaps between.
  const int gap = layout() != nullptr ? layout()->spacing() : 0;
  if (QWidget *button = widgetForAction(pan))
    width -= button->sizeHint().width() + gap;
  for (QAction *action : panActions())
    if (QWidget *button = action != nullptr ? widgetForAction(action) : nullptr)
      width += button->sizeHint().width() + gap;
  return width;
}

void FWEToolBarEditableMap::fitPanButtons()
{
  if (myIsFitting)
    return;
  myIsFitting = true;
  // Before the bar is laid out it has no width of its own yet.
  const bool isShown =
      myArePanButtonsWanted && (!isVisible() || width() <= 0 || wholeWidth() <= width());
  for (QAction *action : panActions())
    if (action != nullptr)
      action->setVisible(isShown);
  if (QAction *pan = panPaletteAction())
  {
    // The pan palette the Pan button opened goes when the buttons come back.
    if (pan->isChecked() && isShown && pan->isVisible())
      pan->setChecked(false);
    pan->setVisible(!isShown);
  }
  myIsFitting = false;
}

bool FWEToolBarEditableMap::event(QEvent *event)
{
  const bool isHandled = FWEToolBarMapBase::event(event);
  // A new width, or buttons come or go.
  if (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
      event->type() == QEvent::LayoutRequest)
    fitPanButtons();
  return isHandled;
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
