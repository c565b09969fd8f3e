#include "FWETasks/FWETasksGoalsBox.h"

#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWETasks/FWETaskListBox.h"
#include "FWETasks/FWETaskTreeView.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQButtonWithPopup.h"
#include "KxQGui/KxQListBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQMap/KxQMapData.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQRouteListData.h"
#include "KxQTaskModel/KxQCoordTaskData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskModel/KxQTaskModel.h"
#include "KxQTaskModel/KxQTaskModelInterface.h"
#include "KxQTaskView/KxQIneditableProxyFilter.h"
#include "KxQTaskView/KxQTaskInProgressDelegate.h"
#include "KxQTaskView/KxQTaskInProgressProxyFilter.h"
#include "KxQTaskView/KxQTaskTreeViewRowVisibilityProxyFilter.h"
#include "KxQTaskView/KxQTaskVisibilityProxyFilter.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSpacerItem>

namespace
{
const char *const UNIT = "FWEGui/FWETasksGoalsBox";
typedef KxQTaskModelInterface GoalsBoxRoles;
} // namespace

FWETasksGoalsBox::FWETasksGoalsBox(int robotId, int listType, QWidget *parent, const char *name,
                                   Qt::WindowFlags flags, int layoutKind)
    : QWidget(parent, flags), myRobotId(robotId), myListType(listType), myLayoutKind(layoutKind),
      myRouteGoalCommand(KxQRobotCommands::GO_TO_ROUTE_GOAL)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  connect(KxQEnv::getIt(), &KxQEnv::aboutToDeleteMapData, this,
          &FWETasksGoalsBox::handleAboutToDeleteMapData);
  if (FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt())
    myMainPrefs = mainWindow->userPrefs();

  myLayout = new QGridLayout(this);
  myLayout->setContentsMargins(0, 0, 0, 0);
  myLayout->setSpacing(3);
  KxQRobotToolkit *toolkit = robotId != 0 ? KxQRobotToolkit::getIt(robotId) : nullptr;
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
  {
    delete myLayout;
    myLayout = nullptr;
    return;
  }
  KxQRobotCommander *cmdr = toolkit->getRobotCommander();
  KxQRouteListData *routeList = toolkit->getRouteListData();
  KxQMapData *map = toolkit->getMapData();
  KxQTaskListData *mapRoutes = map != nullptr ? map->taskList(KxQMapData::ROUTE_LIST) : nullptr;
  const bool hasMapRoutes = mapRoutes != nullptr && mapRoutes->taskCount() > 0;
  int viewRow = 0;
  int viewColumn = 0;
  if (routeList != nullptr || hasMapRoutes)
  {
    myTaskListBox = new FWETaskListBox(QString(), robotId, listType, nullptr, this, nullptr,
                                       Qt::WindowFlags(), map != nullptr);
    connect(myTaskListBox->listBox(), &QListWidget::currentRowChanged, this,
            &FWETasksGoalsBox::handleRouteHighlighted);
    connect(myTaskListBox, &FWETaskListBox::goalTypesFilterChanged, this,
            &FWETasksGoalsBox::handleGoalTypesFilterChanged);
    connect(myTaskListBox, &KxQRouteListBox::initialized, this,
            &FWETasksGoalsBox::handleRouteListBoxInitialized);
    connect(myTaskListBox, &FWETaskListBox::findRouteOnMap, this,
            &FWETasksGoalsBox::findRouteOnMap);
    myLayout->addWidget(myTaskListBox, 0, 0);
    myLayout->setRowStretch(0, 2);

    auto *buttonRow = new QWidget(this);
    auto *buttons = new QHBoxLayout(buttonRow);
    buttons->setSpacing(10);
    buttons->setContentsMargins(4, 4, 4, 4);
    if (cmdr != nullptr && cmdr->isCommandAvailable(KxQRobotCommands::EXECUTE_MACRO))
    {
      myExecuteButton = new KxQPushButton(tr("&Execute"), buttonRow, "ExecuteButton");
      myExecuteButton->setFocusPolicy(Qt::StrongFocus);
      myExecuteButton->setToolTip(tr("Execute the selected macro"));
      connect(myExecuteButton, &QPushButton::clicked, this, &FWETasksGoalsBox::executeSelectedTask);
      myExecuteButton->setEnabled(false);
      buttons->addWidget(myExecuteButton);
    }
    const bool hasLoop =
        cmdr != nullptr && cmdr->isCommandAvailable(KxQRobotCommands::PATROL_ROUTE);
    const bool hasOnce =
        cmdr != nullptr && cmdr->isCommandAvailable(KxQRobotCommands::PATROL_ROUTE_WITH_COUNT);
    if (hasLoop || hasOnce)
    {
      myPatrolButton = new KxQButtonWithPopup(buttonRow, "PatrolButton");
      myPatrolButton->setFocusPolicy(Qt::StrongFocus);
      connect(myPatrolButton, &QToolButton::clicked, this, &FWETasksGoalsBox::executeSelectedTask);
      myPatrolButton->setEnabled(false);
      if (hasLoop && hasOnce)
      {
        myPatrolButton->setText(tr("&Patrol"));
        myPatrolButton->setToolTip(tr("Send robot to patrol selected route"));
        myPatrolMenu = new QMenu(this);
        myPatrolOnceAction = myPatrolMenu->addAction(tr("Once"));
        myPatrolOnceAction->setData(int(PATROL_ONCE_MODE));
        myPatrolOnceAction->setCheckable(true);
        myPatrolOnceAction->setChecked(!myIsPatrolLoop);
        myPatrolLoopAction = myPatrolMenu->addAction(tr("Continuous Loop"));
        myPatrolLoopAction->setData(int(PATROL_LOOP_MODE));
        myPatrolLoopAction->setCheckable(true);
        myPatrolLoopAction->setChecked(myIsPatrolLoop);
        myPatrolButton->setMenu(myPatrolMenu);
        myPatrolButton->setPopupMode(QToolButton::DelayedPopup);
        myPatrolButton->adjustSize();
        connect(myPatrolMenu, &QMenu::triggered, this,
                &FWETasksGoalsBox::handlePatrolPopupActivated);
        setPatrolMode(PATROL_LOOP_MODE);
      }
      else if (hasLoop)
      {
        myPatrolButton->setText(tr("&Patrol"));
        myPatrolButton->setToolTip(tr("Send robot to patrol selected route continuously"));
        myIsPatrolLoop = true;
      }
      else
      {
        myPatrolButton->setText(tr("&Patrol (Once)"));
        myPatrolButton->setToolTip(tr("Send robot to patrol selected route once"));
        myIsPatrolLoop = false;
      }
      buttons->addWidget(myPatrolButton);
    }
    if (cmdr != nullptr && cmdr->isCommandAvailable(KxQRobotCommands::RESUME_PATROL_ROUTE))
    {
      myResumeButton = new KxQPushButton(tr("Resume"), buttonRow, "ResumeButton");
      myResumeButton->setEnabled(false);
      myResumeButton->setToolTip(tr("Resume patrolling an interrupted route."));
      connect(myResumeButton, &QPushButton::clicked, this, &FWETasksGoalsBox::handleResumeClicked);
      buttons->addWidget(myResumeButton);
    }
    buttons->addStretch(1);
    myLayout->addWidget(buttonRow, 1, 0);
    if (myLayoutKind == STACKED_LAYOUT)
    {
      myLayout->addItem(new QSpacerItem(0, 6, QSizePolicy::Minimum, QSizePolicy::Fixed), 2, 0);
      viewRow = 3;
    }
    else
    {
      myLayout->addItem(new QSpacerItem(6, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 1);
      viewColumn = 2;
    }
  }
  if (map != nullptr || routeList != nullptr)
  {
    FWEEditMapWindow *mapWindow = nullptr;
    if (FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt())
      mapWindow = qobject_cast<FWEEditMapWindow *>(mainWindow->activeEditWindow());
    myTaskTreeView = new FWETaskTreeView(QModelIndex(), mapWindow, nullptr, nullptr, false, this);
    myTaskTreeView->setObjectName(QStringLiteral("GoalsView"));
    myTaskTreeView->setItemDelegateForColumn(0, new KxQTaskInProgressDelegate(myTaskTreeView));
    myTaskTreeView->setListEditable(false);
    myTaskTreeView->setDragDepth(1);
    myTaskTreeView->setSortingEnabled(true);
    myTaskTreeView->sortByColumn(0, Qt::DescendingOrder);
    myTaskTreeView->setSelectionMode(QAbstractItemView::SingleSelection);
    myTaskTreeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(myTaskTreeView, &QAbstractItemView::doubleClicked, this,
            &FWETasksGoalsBox::handleRouteTaskDoubleClicked);
    myLayout->addWidget(myTaskTreeView, viewRow, viewColumn);
    myLayout->setRowStretch(viewRow, 3);
    if (cmdr != nullptr && (cmdr->isCommandAvailable(KxQRobotCommands::GO_TO_GOAL) ||
                            cmdr->isCommandAvailable(KxQRobotCommands::GO_TO_ROUTE_GOAL)))
    {
      myLayout->addItem(new QSpacerItem(0, 4, QSizePolicy::Minimum, QSizePolicy::Fixed),
                        viewRow + 1, viewColumn);
      auto *goRow = new QWidget(this);
      auto *goButtons = new QHBoxLayout(goRow);
      goButtons->setSpacing(10);
      goButtons->setContentsMargins(0, 0, 0, 0);
      myGoToButton = new KxQPushButton(tr("&Go To"), goRow, "GoToButton");
      connect(myGoToButton, &QPushButton::clicked, this, &FWETasksGoalsBox::handleGoToClicked);
      myGoToButton->setEnabled(false);
      myGoToButton->setToolTip(tr("Send robot to selected goal"));
      goButtons->addWidget(myGoToButton);
      goButtons->addStretch(1);
      myLayout->addWidget(goRow, viewRow + 2, viewColumn);
      if (myPatrolButton != nullptr)
        myPatrolButton->setMinimumWidth(myGoToButton->sizeHint().width());
    }
  }
  myLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                    myLayout->rowCount(), 0);
  setWhatsThisTexts();
}

FWETasksGoalsBox::~FWETasksGoalsBox() = default;

int FWETasksGoalsBox::robotId()
{
  return myRobotId;
}

bool FWETasksGoalsBox::isPatrolLoopAvailable()
{
  return myIsLoopAvailable;
}

KxQMapData *FWETasksGoalsBox::mapData() const
{
  return myMapDataPtr.data();
}

KxQRobotCommander *FWETasksGoalsBox::commander()
{
  KxQRobotToolkit *toolkit = myRobotId != 0 ? KxQRobotToolkit::getIt(myRobotId) : nullptr;
  return toolkit != nullptr ? toolkit->getRobotCommander() : nullptr;
}

void FWETasksGoalsBox::setRobotId(int robotId)
{
  if (myRobotId != 0)
  {
    if (myRouteList)
      disconnect(myRouteList.data(), nullptr, this, nullptr);
    if (myCommander)
      disconnect(myCommander.data(), nullptr, this, nullptr);
  }
  myRobotId = robotId;
  myRouteGoalCommand = KxQRobotCommands::GO_TO_ROUTE_GOAL;
  myRouteList = nullptr;
  myCommander = nullptr;
  if (robotId != 0)
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
    KxQMapData *map = nullptr;
    if (toolkit != nullptr)
    {
      map = toolkit->getMapData(this, SLOT(handleMapDataLoaded(QString, bool)));
      myRouteList = toolkit->getRouteListData();
      myCommander = toolkit->getRobotCommander();
    }
    if (myCommander)
    {
      connect(myCommander.data(), &KxQRobotCommander::commandEnabledChanged, this,
              &FWETasksGoalsBox::handleCommandEnabledChanged);
      if (myCommander->isCommandAvailable(KxQRobotCommands::GO_TO_INDEXED_ROUTE_GOAL))
        myRouteGoalCommand = KxQRobotCommands::GO_TO_INDEXED_ROUTE_GOAL;
    }
    handleMapDataLoaded(map != nullptr ? map->mapId() : QString(), false);
  }
  else
    handleMapDataLoaded(QString(), false);

  if (myPatrolMenu != nullptr)
  {
    updatePatrolEnabling();
    if (myMainPrefs != nullptr)
    {
      updateExecuteVisibility();
      const bool isOnce =
          !myIsPatrolLoop || (!myPatrolLoopAction->isEnabled() && myPatrolOnceAction->isEnabled());
      setPatrolMode(isOnce ? PATROL_ONCE_MODE : PATROL_LOOP_MODE);
    }
  }
  if (myTaskListBox != nullptr)
    myTaskListBox->setRobotId(robotId);
  if (myTaskTreeView != nullptr)
    myTaskTreeView->setRobotId(robotId);
  if (myExecuteButton != nullptr)
    myExecuteButton->bindRobotCommand(robotId, KxQRobotCommands::EXECUTE_MACRO);
  if (myPatrolButton != nullptr)
  {
    // A robot that patrols only a counted route follows that command.
    const bool hasLoop =
        myCommander && myCommander->isCommandAvailable(KxQRobotCommands::PATROL_ROUTE);
    myPatrolButton->bindRobotCommand(robotId, hasLoop || !myCommander
                                                  ? int(KxQRobotCommands::PATROL_ROUTE)
                                                  : int(KxQRobotCommands::PATROL_ROUTE_WITH_COUNT));
  }
  if (myGoToButton != nullptr)
    myGoToButton->bindRobotCommand(robotId, KxQRobotCommands::GO_TO_GOAL);
  if (myRouteList)
  {
    connect(myRouteList.data(), &KxQRouteListData::routeResumableChanged, this,
            &FWETasksGoalsBox::handleRouteResumableChanged, Qt::UniqueConnection);
    if (myTaskListBox != nullptr)
    {
      connect(myRouteList.data(), &KxQRouteListData::routeInProgressChanged, myTaskListBox,
              &FWETaskListBox::handleRouteInProgressChanged, Qt::UniqueConnection);
      myTaskListBox->handleRouteInProgressChanged(myRouteList->routeInProgress(),
                                                  myRouteList->taskIndexInProgress());
    }
  }
  updateResumeEnabling();
  setEnabled(robotId != 0);
}

void FWETasksGoalsBox::handleMapDataLoaded(QString mapId, bool)
{
  KxQRobotToolkit *toolkit = myRobotId != 0 ? KxQRobotToolkit::getIt(myRobotId) : nullptr;
  if (!mapId.isEmpty() && myMapDataPtr && toolkit != nullptr &&
      myMapDataPtr.data() == toolkit->getMapData())
    return;
  myMapDataPtr = (!mapId.isEmpty() && toolkit != nullptr) ? toolkit->getMapData() : nullptr;
  if (myTaskTreeView != nullptr)
    myTaskTreeView->setModel(nullptr);
  if (myTaskListBox != nullptr)
  {
    myTaskListBox->setRouteListData(nullptr);
    myTaskListBox->setCurrentRoute(nullptr);
  }
  if (!myMapDataPtr)
    return;
  if (myMapDataPtr->isInitialized())
    handleMapDataInit();
  else
    myMapDataPtr->connectInitialized(this, SLOT(handleMapDataInit()), nullptr);
}

void FWETasksGoalsBox::handleMapDataInit()
{
  myIsRefresh = true;
  myHighlightedName = QString();
  if (!myMapDataPtr)
    return;
  KxQTaskModel *model = myMapDataPtr->taskModel();
  if (model == nullptr)
    return;
  KxQTaskListData *list = myMapDataPtr->taskList(myListType);
  connect(myMapDataPtr.data(), &KxQMapData::robotRemoved, this,
          &FWETasksGoalsBox::handleRobotRemovedFromMapData, Qt::UniqueConnection);
  if (KXQ_ASSERT_TEXT(myTaskTreeView != nullptr, "taskTreeView != NULL", UNIT))
  {
    myTaskTreeView->setMapToolkitId(0);
    auto *visibility = new KxQTaskVisibilityProxyFilter(myTaskTreeView, 0xA0);
    visibility->setDynamicSortFilter(true);
    visibility->setSourceModel(model);
    auto *ineditable = new KxQIneditableProxyFilter(myTaskTreeView);
    ineditable->setSourceModel(visibility);
    myRowFilter = new KxQTaskTreeViewRowVisibilityProxyFilter(myTaskTreeView, QString(), 0);
    myRowFilter->setSourceModel(ineditable);
    auto *inProgress = new KxQTaskInProgressProxyFilter(myRobotId, myTaskTreeView);
    inProgress->setSourceModel(myRowFilter);
    myTaskTreeView->setModel(inProgress);
    myTaskTreeView->sortByColumn(0, Qt::DescendingOrder);
    if (myTaskTreeView->selectionModel() != nullptr)
      connect(myTaskTreeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
              &FWETasksGoalsBox::handleSelectedRouteTaskChanged);
  }
  if (myTaskListBox != nullptr)
  {
    myTaskListBox->setAllDisplayText(tr("< All >"));
    myTaskListBox->setRouteListData(list);
    myTaskListBox->setCurrentRoute(nullptr);
  }
  else if (myTaskTreeView != nullptr)
  {
    myTaskTreeView->setRootIndex(
        myTaskTreeView->mapFromTaskModel(model->indexForListType(KxQMapData::GOAL_LIST)));
    if (myRowFilter)
      myRowFilter->setRowFilter(QString(), 0);
    if (myGoToButton != nullptr)
      myGoToButton->setEnabled(false);
    handleGoalTypesFilterChanged();
  }
  updatePatrolEnabling();
}

void FWETasksGoalsBox::handleRouteHighlighted(int)
{
  if (!KXQ_ASSERT_TEXT((myTaskListBox != nullptr) && (myTaskTreeView != nullptr),
                       "(myTaskListBox != NULL) && (myTaskTreeView != NULL)", UNIT) ||
      !KXQ_ASSERT_TEXT((myMapDataPtr) && (myMapDataPtr->taskModel() != nullptr),
                       "(myMapDataPtr) && (myMapDataPtr->taskModel() != NULL)", UNIT))
    return;
  const QString name = myTaskListBox->currentRouteName();
  if (name == myHighlightedName && !myIsRefresh)
    return;
  myIsRefresh = false;
  myHighlightedName = name;
  KxQTaskModel *model = myMapDataPtr->taskModel();
  if (myGoToButton != nullptr)
    myGoToButton->setEnabled(false);
  if (myExecuteButton != nullptr)
    myExecuteButton->setEnabled(!name.isEmpty());
  if (myPatrolButton != nullptr)
    myPatrolButton->setEnabled(!name.isEmpty());
  QString emitted = name;
  if (name.isEmpty())
  {
    if (myTaskListBox->isAllSelected())
    {
      if (myGoToButton != nullptr)
        myGoToButton->setEnabled(true);
      myTaskTreeView->setRootIndex(
          myTaskTreeView->mapFromTaskModel(model->indexForListType(KxQMapData::GOAL_LIST)));
      if (myRowFilter)
        myRowFilter->setRowFilter(QString(), 0);
      emitted = QStringLiteral("<All>");
      handleGoalTypesFilterChanged();
    }
    else
      qDebug("FWETasksGoalsBox::handleRouteHighlighted() no selected route");
  }
  else
  {
    const QModelIndex listIndex = model->indexForListType(myListType);
    const QModelIndex found = model->findChildByText(name, 0, listIndex);
    if (KXQ_ASSERT_TEXT(found.isValid(), "false", UNIT))
    {
      if (myRowFilter)
        myRowFilter->setRowFilter(name, 0);
      myTaskTreeView->setRootIndex(myTaskTreeView->mapFromTaskModel(listIndex));
      const QModelIndex row = myTaskTreeView->mapFromTaskModel(found);
      if (row.isValid())
        myTaskTreeView->expand(row);
    }
  }
  updateResumeEnabling();
  emit routeHighlighted(emitted);
}

void FWETasksGoalsBox::executeSelectedTask()
{
  if (myTaskListBox == nullptr)
    return;
  KxQTaskData *route = myTaskListBox->currentRoute();
  if (!KXQ_ASSERT_TEXT(route != nullptr, "route != NULL", UNIT))
    return;
  route->execute(myRobotId, myIsPatrolLoop, QString());
}

void FWETasksGoalsBox::handlePatrolPopupActivated(QAction *action)
{
  if (action == nullptr)
    return;
  const int mode = action->data().toInt();
  updateExecuteVisibility();
  setPatrolMode(mode);
  if (myPatrolButton != nullptr)
    myPatrolButton->handlePopupActivated(mode);
}

void FWETasksGoalsBox::setPatrolMode(int mode)
{
  if (!KXQ_ASSERT_TEXT((myPatrolButton != nullptr) && (myPatrolButton->menu() != nullptr),
                       "(myPatrolButton != NULL) && (myPatrolButton->menu() != NULL)", UNIT))
    return;
  const bool isRouteList = myListType == KxQMapData::ROUTE_LIST;
  myPatrolButton->setVisible(isRouteList);
  if (myResumeButton != nullptr)
    myResumeButton->setVisible(isRouteList);
  if (mode == PATROL_ONCE_MODE)
  {
    myPatrolButton->setText(tr("&Patrol (Once)  "));
    myPatrolButton->setToolTip(tr("Send robot to patrol selected route once"));
    myPatrolOnceAction->setChecked(true);
    myPatrolLoopAction->setChecked(false);
    myIsPatrolLoop = false;
  }
  else if (mode == PATROL_LOOP_MODE)
  {
    myPatrolButton->setText(tr("&Patrol (Loop)  "));
    myPatrolButton->setToolTip(tr("Send robot to patrol selected route continuously"));
    myPatrolOnceAction->setChecked(false);
    myPatrolLoopAction->setChecked(true);
    myIsPatrolLoop = true;
  }
  else
  {
    myPatrolButton->setText(tr("&Patrol"));
    myPatrolButton->setToolTip(tr("Send robot to patrol selected route"));
  }
  myPatrolButton->adjustSize();
  myPatrolButton->setMinimumWidth(myPatrolButton->width());
}

void FWETasksGoalsBox::updateExecuteVisibility()
{
  if (!KXQ_ASSERT_TEXT(myExecuteButton != nullptr, "(myExecuteButton != NULL)", UNIT))
    return;
  myExecuteButton->setVisible(myListType == KxQMapData::MACRO_TASK_LIST);
}

void FWETasksGoalsBox::updatePatrolEnabling()
{
  if (myPatrolMenu == nullptr || myRobotId == 0)
    return;
  KxQRobotCommander *cmdr = commander();
  const bool isLoop = cmdr != nullptr && cmdr->isCommandAvailable(KxQRobotCommands::PATROL_ROUTE) &&
                      cmdr->isCommandEnabled(KxQRobotCommands::PATROL_ROUTE) &&
                      !cmdr->isCommandAvailable(KxQRobotCommands::PAUSE_SCHEDULER);
  const bool isOnce = cmdr != nullptr &&
                      cmdr->isCommandAvailable(KxQRobotCommands::PATROL_ROUTE_WITH_COUNT) &&
                      cmdr->isCommandEnabled(KxQRobotCommands::PATROL_ROUTE_WITH_COUNT);
  myPatrolLoopAction->setEnabled(isLoop);
  myPatrolOnceAction->setEnabled(isOnce);
  if (isOnce && !isLoop)
  {
    updateExecuteVisibility();
    setPatrolMode(PATROL_ONCE_MODE);
  }
  myIsLoopAvailable = isLoop;
}

void FWETasksGoalsBox::updateResumeEnabling()
{
  if (myResumeButton == nullptr)
    return;
  KxQRobotCommander *cmdr = commander();
  KxQRobotToolkit *toolkit = myRobotId != 0 ? KxQRobotToolkit::getIt(myRobotId) : nullptr;
  KxQRouteListData *routes = toolkit != nullptr ? toolkit->getRouteListData() : nullptr;
  const QString name = myTaskListBox != nullptr ? myTaskListBox->currentRouteName() : QString();
  const bool isEnabled = !name.isEmpty() && cmdr != nullptr &&
                         cmdr->isCommandAvailable(KxQRobotCommands::RESUME_PATROL_ROUTE) &&
                         cmdr->isCommandEnabled(KxQRobotCommands::RESUME_PATROL_ROUTE) &&
                         routes != nullptr && routes->isRouteResumable(name);
  myResumeButton->setEnabled(isEnabled);
}

void FWETasksGoalsBox::handleResumeClicked()
{
  KxQRobotCommander *cmdr = commander();
  if (!KXQ_ASSERT_TEXT(cmdr != nullptr, "cmdr != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT((myRouteList) && (myTaskListBox != nullptr),
                       "(myRouteList != NULL) && (myTaskListBox != NULL)", UNIT))
    return;
  KxQTaskData *route = myTaskListBox->currentRoute();
  if (!KXQ_ASSERT_TEXT(route != nullptr, "route != NULL", UNIT))
    return;
  cmdr->sendCommand(KxQRobotCommands::RESUME_PATROL_ROUTE, route->taskName());
}

void FWETasksGoalsBox::handleGoToClicked()
{
  KxQRobotCommander *cmdr = commander();
  if (!KXQ_ASSERT_TEXT(cmdr != nullptr, "cmdr != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT((myTaskTreeView != nullptr) && (myTaskTreeView->taskModel() != nullptr),
                       "(myTaskTreeView != NULL) && (myTaskTreeView->taskModel() != NULL)", UNIT))
    return;
  const QModelIndexList selectedList = myTaskTreeView->selectionModel() != nullptr
                                           ? myTaskTreeView->selectionModel()->selectedRows(0)
                                           : QModelIndexList();
  if (!KXQ_ASSERT_TEXT(selectedList.count() == 1, "selectedList.count() == 1", UNIT))
    return;
  const QModelIndex taskIndex = myTaskTreeView->mapToTaskModel(selectedList.first());
  if (!KXQ_ASSERT_TEXT(taskIndex.isValid(), "taskIndex.isValid()", UNIT))
    return;
  const QString goalName = selectedList.first().data().toString();
  if (myTaskTreeView->listType() == KxQMapData::ROUTE_LIST)
  {
    if (myRouteGoalCommand == KxQRobotCommands::GO_TO_INDEXED_ROUTE_GOAL)
    {
      cmdr->sendCommand(KxQRobotCommands::GO_TO_INDEXED_ROUTE_GOAL, myHighlightedName, goalName,
                        taskIndex.row());
      return;
    }
    if (cmdr->isCommandAvailable(KxQRobotCommands::GO_TO_ROUTE_GOAL))
    {
      cmdr->sendCommand(KxQRobotCommands::GO_TO_ROUTE_GOAL, myHighlightedName, goalName);
      return;
    }
    // A robot without either route command still goes to the goal itself.
  }
  cmdr->sendCommand(KxQRobotCommands::GO_TO_GOAL, goalName);
}

void FWETasksGoalsBox::handleRouteTaskDoubleClicked(const QModelIndex &index)
{
  if (myGoToButton != nullptr && myGoToButton->isEnabled() && index.isValid())
    handleGoToClicked();
}

void FWETasksGoalsBox::handleSelectedRouteTaskChanged()
{
  if (myGoToButton == nullptr || myTaskTreeView == nullptr ||
      myTaskTreeView->selectionModel() == nullptr)
    return;
  const QModelIndexList rows = myTaskTreeView->selectionModel()->selectedRows(0);
  if (rows.isEmpty())
    return;
  const QModelIndex row = rows.first();
  const bool isGoal = row.isValid() && row.data(GoalsBoxRoles::IS_TASK_GOAL_ROLE).toBool();
  const bool isCoord = row.isValid() && row.data(GoalsBoxRoles::IS_TASK_COORD_DATA_ROLE).toBool();
  if (isGoal || isCoord)
  {
    myGoToButton->setEnabled(true);
    if (isCoord)
    {
      auto *task =
          static_cast<KxQTaskData *>(row.data(GoalsBoxRoles::TASK_POINTER_ROLE).value<void *>());
      auto *coordTask = dynamic_cast<KxQCoordTaskData *>(task);
      KxQCoordDataSubject *coord = coordTask != nullptr ? coordTask->coordData() : nullptr;
      emit coordHighlighted(coord != nullptr ? coord->tag() : QString());
    }
    return;
  }
  myGoToButton->setEnabled(false);
  emit coordHighlighted(QString());
}

void FWETasksGoalsBox::handleGoalTypesFilterChanged()
{
  if (!KXQ_ASSERT_TEXT(myTaskListBox != nullptr || myTaskTreeView != nullptr,
                       "myTaskListBox != NULL", UNIT))
    return;
  if (myTaskTreeView == nullptr)
    return;
  if (myTaskListBox != nullptr)
    myTaskListBox->setAllDisplayText(tr("< All >"));
  if (myTaskListBox == nullptr || myTaskListBox->currentRoute() == nullptr)
  {
    QAbstractItemModel *model = myTaskTreeView->model();
    if (model == nullptr || myTaskTreeView->selectionModel() == nullptr)
      return;
    const QModelIndex first = model->index(0, 0, myTaskTreeView->rootIndex());
    if (first.isValid())
      myTaskTreeView->selectionModel()->select(first, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
  }
}

void FWETasksGoalsBox::handleRouteListBoxInitialized()
{
  if (myTaskListBox == nullptr || myTaskListBox->listBox() == nullptr ||
      myTaskListBox->listBox()->count() == 0)
    return;
  myTaskListBox->listBox()->setCurrentItem(nullptr);
  myIsRefresh = true;
  myTaskListBox->setCurrentRoute(nullptr);
  handleRouteHighlighted(0);
}

void FWETasksGoalsBox::handleAboutToDeleteMapData(QString mapName)
{
  if (!myMapDataPtr || myMapDataPtr->mapId() == mapName)
    handleMapDataLoaded(QString(), false);
}

void FWETasksGoalsBox::handleRobotRemovedFromMapData(QString, int robotId)
{
  myIsRefresh = true;
  if (robotId == myRobotId)
    handleMapDataLoaded(QString(), false);
}

void FWETasksGoalsBox::handleCommandEnabledChanged(int robotId, int commandId, bool)
{
  if (robotId != myRobotId)
    return;
  if (commandId == KxQRobotCommands::PATROL_ROUTE ||
      commandId == KxQRobotCommands::PATROL_ROUTE_WITH_COUNT)
    updatePatrolEnabling();
  else if (commandId == KxQRobotCommands::RESUME_PATROL_ROUTE)
    updateResumeEnabling();
}

void FWETasksGoalsBox::handleRouteResumableChanged(QString, bool)
{
  updateResumeEnabling();
}

void FWETasksGoalsBox::setWhatsThisTexts()
{
  const bool isMacros = myListType == KxQMapData::MACRO_TASK_LIST;
  if (myTaskListBox != nullptr)
    myTaskListBox->setWhatsThis(
        isMacros
            ? tr("<p align=center><b>Macros</b></p><p>This is a list of macros that can be "
                 "executed "
                 "on the robot.  </p><p>Each macro consists of an ordered list of goals and "
                 "actions.  "
                 "When a macro is selected, its goal list is  displayed below. "
                 "<p><b>&#60;All&#62;</b> "
                 "is a special list item.  When it is selected, all of the goals defined in the "
                 "entire "
                 "map are displayed below. </p>")
            : tr("<p align=center><b>Routes</b></p><p>This is a list of routes that the robot can "
                 "patrol.  </p><p>Each route consists of an ordered list of goals, and possibly "
                 "some "
                 "action to perform at those goals.  When a route is selected, its goal list is  "
                 "displayed below. <p><b>&#60;All&#62;</b> is a special list item.  When it is "
                 "selected, all of the goals defined in the entire map are displayed below. </p>"));
  if (myPatrolButton != nullptr)
  {
    QString how;
    if (myPatrolMenu != nullptr)
      how = tr("Click this button to send the robot on a patrol of the selected route.  Use the "
               "popup menu (shown by clicking the down arrow) to select whether the robot "
               "patrols the route one time or continuously.");
    else if (myIsPatrolLoop)
      how = tr("Click this button to send the robot on a continuous patrol of the selected "
               "route.");
    else
      how = tr("Click this button to send the robot on a single patrol of the selected route.");
    myPatrolButton->setWhatsThis(
        tr("<p align=center><b>Patrol</b></p><p>%1</p><p>This button is disabled when the special "
           "<b>&#60;All&#62;</b> list item is selected.  </p>")
            .arg(how));
  }
  if (myTaskTreeView != nullptr)
    myTaskTreeView->setWhatsThis(
        isMacros
            ? tr("<p align=center><b>Goals</b></p><p>This is a list of goals to which the robot "
                 "can "
                 "be sent.  To view the tasks that are associated with a goal (if any), click the "
                 "'+' "
                 "symbol next to the goal name.  </p><p>When a macro is selected above, only the "
                 "goals that are contained in that macro are displayed.  ")
            : tr("<p align=center><b>Goals</b></p><p>This is a list of goals to which the robot "
                 "can "
                 "be sent.  To view the tasks that are associated with a goal (if any), click the "
                 "'+' "
                 "symbol next to the goal name.  </p><p>When a route is selected above, only the "
                 "goals that define that route are displayed.  "));
  if (myGoToButton != nullptr)
    myGoToButton->setWhatsThis(
        tr("<p align=center><b>Go To</b></p><p>Click this button to send the robot to the selected "
           "goal.  </p><p>This button is disabled when no goal is selected in the list.  </p>"));
}
