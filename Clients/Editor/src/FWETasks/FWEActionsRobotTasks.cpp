#include "FWETasks/FWEActionsRobotTasks.h"

#include "FWECommand/FWEUndoStack.h"
#include "FWEWidgets/FWEGui.h"
#include "FWETasks/FWETaskParamsExecuteTemplateDialog.h"
#include "FWETasks/FWETaskTreeView.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQGui/KxQAction.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQTaskModel/KxQCoordTaskData.h"
#include "KxQTaskModel/KxQGoalTaskData.h"
#include "KxQTaskModel/KxQRouteData.h"
#include "KxQTaskModel/KxQTaskModel.h"
#include "KxQTaskModel/KxQTaskModelInterface.h"

#include <QActionGroup>
#include <QDebug>
#include <QItemSelectionModel>

#include <algorithm>
#include <cmath>

namespace
{
const char *const UNIT = "FWEGui/FWEActionsRobotTasks";

KxQTaskData *robotActionsTaskAt(const QModelIndex &index)
{
  return static_cast<KxQTaskData *>(
      index.data(KxQTaskModelInterface::TASK_POINTER_ROLE).value<void *>());
}

/// The goal task of a row that drives to a goal, or null.
KxQGoalTaskData *robotActionsGoalAt(const QModelIndex &index)
{
  auto *goal = qobject_cast<KxQGoalTaskData *>(robotActionsTaskAt(index));
  return goal != nullptr && goal->goal() != nullptr ? goal : nullptr;
}
} // namespace

FWEActionsRobotTasks::FWEActionsRobotTasks(const QModelIndex &rootIndex, int mapToolkitId,
                                           FWEEditMapWindow *mapWindow, FWEUndoStack *undoStack,
                                           QObject *parent)
    : KxQActionSet(parent), myActionGroup(new QActionGroup(this)), myRootIndex(rootIndex),
      myMapToolkitId(mapToolkitId), myUndoStackPtr(undoStack), myMapWindow(mapWindow),
      myExecuteAction(nullptr), myFindOnMapAction(nullptr), myGoToAction(nullptr),
      myPatrolLoopAction(nullptr), myPatrolLoopFromHereAction(nullptr), myPatrolOnceAction(nullptr),
      myPatrolOnceFromHereAction(nullptr)
{
  myActionGroup->setExclusive(false);
}

FWEActionsRobotTasks::~FWEActionsRobotTasks()
{
  delete myExecuteDialog.data();
}

KxQAction *FWEActionsRobotTasks::makeAction(KxQAction **slot, const QString &text,
                                            const char *objectName, const char *member)
{
  if (*slot == nullptr)
  {
    auto *action = new KxQAction(text, QKeySequence(), parent(), objectName);
    action->setObjectName(QString::fromLatin1(objectName));
    connect(action, SIGNAL(triggered()), this, member);
    myActionGroup->addAction(action);
    *slot = action;
  }
  return *slot;
}

KxQAction *FWEActionsRobotTasks::executeAction()
{
  return makeAction(&myExecuteAction, tr("Execute"), "ExecuteAction", SLOT(handleExecute()));
}

KxQAction *FWEActionsRobotTasks::findOnMapAction()
{
  return makeAction(&myFindOnMapAction, tr("Find on map"), "FindOnMapAction",
                    SLOT(handleFindOnMap()));
}

KxQAction *FWEActionsRobotTasks::goToAction()
{
  return makeAction(&myGoToAction, tr("Go To"), "GoToAction", SLOT(handleGoTo()));
}

KxQAction *FWEActionsRobotTasks::patrolLoopAction()
{
  return makeAction(&myPatrolLoopAction, tr("Patrol (Loop)"), "PatrolLoopAction",
                    SLOT(handlePatrolLoop()));
}

KxQAction *FWEActionsRobotTasks::patrolLoopFromHereAction()
{
  return makeAction(&myPatrolLoopFromHereAction, tr("Patrol (Loop) From Here"),
                    "PatrolLoopFromHereAction", SLOT(handlePatrolLoopFromHere()));
}

KxQAction *FWEActionsRobotTasks::patrolOnceAction()
{
  return makeAction(&myPatrolOnceAction, tr("Patrol (Once)"), "PatrolOnceAction",
                    SLOT(handlePatrolOnce()));
}

KxQAction *FWEActionsRobotTasks::patrolOnceFromHereAction()
{
  return makeAction(&myPatrolOnceFromHereAction, tr("Patrol (Once) From Here"),
                    "PatrolOnceFromHereAction", SLOT(handlePatrolOnceFromHere()));
}

FWETaskParamsExecuteTemplateDialog *FWEActionsRobotTasks::executeTemplateDialog() const
{
  return myExecuteDialog.data();
}

void FWEActionsRobotTasks::setMapToolkitId(int mapToolkitId)
{
  myMapToolkitId = mapToolkitId;
}

int FWEActionsRobotTasks::robotId()
{
  if (myMapWindow != nullptr)
    return myMapWindow->remoteRobotId();
  if (auto *view = qobject_cast<FWETaskTreeView *>(myTaskTreeView.data()))
    return view->robotId();
  return 0;
}

void FWEActionsRobotTasks::takeView()
{
  myTaskTreeView = qobject_cast<FWETaskTreeView *>(parent());
}

QModelIndex FWEActionsRobotTasks::firstSelectedIndex()
{
  auto *view = qobject_cast<KxQTaskTreeView *>(parent());
  if (!KXQ_ASSERT_TEXT(view != NULL, "view != NULL", UNIT) || view->selectionModel() == nullptr)
    return QModelIndex();
  const QModelIndexList rows = view->selectionModel()->selectedRows(0);
  return rows.isEmpty() ? QModelIndex() : rows.first();
}

bool FWEActionsRobotTasks::isRouteView()
{
  auto *view = qobject_cast<KxQTaskTreeView *>(parent());
  return view != nullptr && view->taskListType() == KxQMapData::ROUTE_LIST;
}

bool FWEActionsRobotTasks::isPatrolLoopAvailable(KxQRobotCommander *commander)
{
  if (!KXQ_ASSERT_TEXT(commander != NULL, "commander != NULL", UNIT))
    return false;
  return commander->isCommandAvailable(KxQRobotCommands::PATROL_ROUTE) &&
         commander->isCommandEnabled(KxQRobotCommands::PATROL_ROUTE) &&
         !commander->isCommandAvailable(KxQRobotCommands::PAUSE_SCHEDULER);
}

void FWEActionsRobotTasks::handleExecute()
{
  const QModelIndex index = firstSelectedIndex();
  if (!KXQ_ASSERT_TEXT(index.isValid(), "theIndex.isValid()", UNIT))
  {
    FWEGui::beep();
    return;
  }
  takeView();
  if (index.data(KxQTaskModelInterface::IS_TASK_MACRO_TEMPLATE_ROLE).toBool())
  {
    if (!myExecuteDialog)
      myExecuteDialog =
          new FWETaskParamsExecuteTemplateDialog(myMapWindow, qobject_cast<QWidget *>(parent()));
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myMapToolkitId);
    KxQMapData *data = toolkit != nullptr ? toolkit->getMapData() : nullptr;
    if (data == nullptr && myMapWindow != nullptr)
      data = myMapWindow->mapData();
    KxQTaskModel *model = data != nullptr ? data->taskModel() : nullptr;
    KxQTaskData *rootTask =
        model != nullptr ? robotActionsTaskAt(model->indexForListType(KxQMapData::MACRO_TASK_LIST))
                         : nullptr;
    auto *view = qobject_cast<KxQTaskTreeView *>(parent());
    myExecuteDialog->setTask(view != nullptr ? view->mapToTaskModel(index) : index, true,
                             rootTask != nullptr ? rootTask->taskList(0) : nullptr);
    myExecuteDialog->show();
    return;
  }
  KxQTaskData *task = robotActionsTaskAt(index);
  if (task != nullptr && myMapWindow != nullptr)
    task->execute(myMapWindow->remoteRobotId(), false, QString());
}

void FWEActionsRobotTasks::patrol(bool isLoop)
{
  const QModelIndex index = firstSelectedIndex();
  if (!KXQ_ASSERT_TEXT(index.isValid(), "theIndex.isValid()", UNIT))
    return;
  KxQTaskData *route = robotActionsTaskAt(index);
  if (!KXQ_ASSERT_TEXT(route != NULL, "(route != NULL)", UNIT))
  {
    FWEGui::beep();
    return;
  }
  route->execute(robotId(), isLoop, QString());
}

void FWEActionsRobotTasks::handlePatrolOnce()
{
  patrol(false);
}

void FWEActionsRobotTasks::handlePatrolLoop()
{
  patrol(true);
}

void FWEActionsRobotTasks::patrolFromHere(bool isLoop)
{
  const QModelIndex index = firstSelectedIndex();
  if (!KXQ_ASSERT_TEXT(index.isValid(), "theIndex.isValid()", UNIT))
    return;
  takeView();
  KxQGoalTaskData *goal = robotActionsGoalAt(index);
  if (!KXQ_ASSERT_TEXT(goal != NULL, "(goal != NULL) && (goal->goalData() != NULL)", UNIT))
  {
    FWEGui::beep();
    return;
  }
  if (!isRouteView())
    return;
  const QModelIndex parentRow = index.parent();
  if (!KXQ_ASSERT_TEXT(parentRow.isValid(), "parentIdx.isValid()", UNIT))
    return;
  const QString goalName = index.data().toString();
  auto *route = qobject_cast<KxQRouteData *>(robotActionsTaskAt(parentRow));
  if (route == nullptr)
  {
    qDebug() << "FWETaskTreeView::handlePatrolLoopFromHere()"
             << "null route for " << goalName;
    return;
  }
  route->patrolFromGoal(robotId(), goalName, index.row(), isLoop);
}

void FWEActionsRobotTasks::handlePatrolOnceFromHere()
{
  patrolFromHere(false);
}

void FWEActionsRobotTasks::handlePatrolLoopFromHere()
{
  patrolFromHere(true);
}

void FWEActionsRobotTasks::handleGoTo()
{
  const QModelIndex index = firstSelectedIndex();
  if (!KXQ_ASSERT_TEXT(index.isValid(), "theIndex.isValid()", UNIT))
    return;
  takeView();
  const int id = robotId();
  if (!KXQ_ASSERT_TEXT(robotActionsGoalAt(index) != NULL,
                       "(goal != NULL) && (goal->goalData() != NULL)", UNIT))
  {
    FWEGui::beep();
    return;
  }
  KxQRobotCommander *cmdr = id != 0 ? KxQRobotCommander::getIt(id) : nullptr;
  // A robot without the indexed route command still goes to the goal itself,
  // as the menu offers the entry for it.
  if (isRouteView() && cmdr != nullptr &&
      cmdr->isCommandAvailable(KxQRobotCommands::GO_TO_INDEXED_ROUTE_GOAL))
  {
    const QModelIndex parentRow = index.parent();
    if (!KXQ_ASSERT_TEXT(parentRow.isValid(), "parentIdx.isValid()", UNIT))
      return;
    doGoToIndexedRouteGoal(id, parentRow.data().toString(), index.data().toString(), index.row());
    return;
  }
  handleGoToGoal();
}

void FWEActionsRobotTasks::handleGoToGoal()
{
  const QModelIndex index = firstSelectedIndex();
  if (!KXQ_ASSERT_TEXT(index.isValid(), "theIndex.isValid()", UNIT))
    return;
  KxQGoalTaskData *goal = robotActionsGoalAt(index);
  if (!KXQ_ASSERT_TEXT(goal != NULL, "(goal != NULL) && (goal->goalData() != NULL)", UNIT))
  {
    FWEGui::beep();
    return;
  }
  doGoToSelectedGoal(robotId(), goal->goal()->tag());
}

void FWEActionsRobotTasks::doGoToIndexedRouteGoal(int robotId, QString routeName, QString goalName,
                                                  int index)
{
  if (!KXQ_ASSERT_TEXT((robotId != 0) && (!routeName.isEmpty()) && (!goalName.isEmpty()) &&
                           (index != -1),
                       "(robotId != NULL) && (!KxQ::isStringEmpty(routeName)) && "
                       "(!KxQ::isStringEmpty(goalName)) && (index != -1)",
                       UNIT))
    return;
  KxQRobotCommander *cmdr = KxQRobotCommander::getIt(robotId);
  if (!KXQ_ASSERT_TEXT(cmdr != NULL, "cmdr != NULL", UNIT))
    return;
  cmdr->sendCommand(KxQRobotCommands::GO_TO_INDEXED_ROUTE_GOAL, routeName, goalName, index);
}

void FWEActionsRobotTasks::doGoToSelectedGoal(int robotId, QString goalName)
{
  if (!KXQ_ASSERT_TEXT((robotId != 0) && (!goalName.isEmpty()),
                       "(robotId != NULL) && (!KxQ::isStringEmpty(goalName))", UNIT))
    return;
  KxQRobotCommander *cmdr = KxQRobotCommander::getIt(robotId);
  if (!KXQ_ASSERT_TEXT(cmdr != NULL, "cmdr != NULL", UNIT))
    return;
  cmdr->sendCommand(KxQRobotCommands::GO_TO_GOAL, goalName);
}

void FWEActionsRobotTasks::handleFindOnMap()
{
  const QModelIndex index = firstSelectedIndex();
  if (!KXQ_ASSERT_TEXT(index.isValid(), "theIndex.isValid()", UNIT))
    return;
  takeView();
  auto *coordTask = qobject_cast<KxQCoordTaskData *>(robotActionsTaskAt(index));
  KxQMapViewWidget *view = myMapWindow != nullptr ? myMapWindow->mapViewWidget() : nullptr;
  if (!KXQ_ASSERT_TEXT((coordTask != NULL) && (coordTask->coordData() != NULL) &&
                           (myMapWindow != NULL) && (view != NULL),
                       "(coordTask != NULL) && (coordTask->coordData() != NULL) && "
                       "(myMapWindow != NULL) && (myMapWindow->mapView() != NULL)",
                       UNIT))
  {
    FWEGui::beep();
    return;
  }
  KxQCoordDataSubject *object = coordTask->coordData();
  const QPolygon points = object->points();
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  if (points.size() == 1)
  {
    minX = points.first().x() - 200;
    maxX = points.first().x() + 200;
    minY = points.first().y() - 200;
    maxY = points.first().y() + 200;
  }
  else if (points.size() > 1)
  {
    const QRect bounds = points.boundingRect();
    minX = bounds.left();
    maxX = bounds.right();
    minY = bounds.top();
    maxY = bounds.bottom();
  }
  const double tolerance = 1e-9;
  if (std::fabs(minX) < tolerance && std::fabs(minY) < tolerance && std::fabs(maxX) < tolerance &&
      std::fabs(maxY) < tolerance)
    return;
  view->setTrackingRobot(nullptr, 0);
  const QPointF center((minX + maxX) / 2, (minY + maxY) / 2);
  view->setCenter(center);
  const double heightPixels = view->scaleByZoom(maxY - minY);
  if (heightPixels + 1 < 22)
    view->zoomAtPoint(center, 22 / (heightPixels + 1));
  if (KxQMap *map = view->map())
    if (KxQMapCoordItem *item =
            map->findItemByTag(object->tag(), object->type(), 0, KxQ::NULL_LAYER_ID))
      map->selectOnly(item, true);
}
