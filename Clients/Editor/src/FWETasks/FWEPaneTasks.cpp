#include "FWETasks/FWEPaneTasks.h"

#include "FWECommand/FWETaskUndoProxyModel.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWETasks/FWEActionsTasks.h"
#include "FWEWidgets/FWEGui.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWEWidgets/FWETabWidget.h"
#include "FWETasks/FWETaskTreeView.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWECore/FWEEditMapWindowUserPrefs.h"
#include "FWEMap/FWEMapView.h"
#include "FWEMap/FWEMapViewModeManager.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQButtonWithPopup.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskGraftedTreeProxyModel.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskModel/KxQTaskModel.h"
#include "KxQTaskModel/KxQTaskTreeViewIsAddableVisitor.h"
#include "KxQTaskView/KxQTaskVisibilityProxyFilter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

namespace
{
const char *const UNIT = "FWEGui/FWEPaneTasks";
typedef KxQTaskModelInterface PaneRoles;

/// One tab of the pane: where, which list, how deep drags go, which rows.
struct PaneTab
{
  bool isSource;
  int listType;
  int dragDepth;
  int visibilityFlags;
};

const PaneTab PANE_TABS[] = {
    {true, KxQMapData::ROBOT_TASK_LIST, 0, 1},    {true, KxQMapData::GOAL_LIST, 0, 0x90},
    {true, KxQMapData::MACRO_TASK_LIST, 0, 0},    {false, KxQMapData::ROUTE_LIST, 1, 0x55},
    {false, KxQMapData::GOAL_LIST, 2, 0xA0},      {false, KxQMapData::MACRO_TASK_LIST, 1, 0x55},
    {false, KxQMapData::SPECIAL_TASK_LIST, 2, 0},
};

/// The rows a list shows at once; a longer list joins its view in steps,
/// from its first few rows on.
const int REVEAL_ROWS = 2000;
const int REVEAL_FIRST_ROWS = 250;

const int SOURCE_LIST_TYPES[] = {KxQMapData::ROBOT_TASK_LIST, KxQMapData::GOAL_LIST,
                                 KxQMapData::MACRO_TASK_LIST};
const int TARGET_LIST_TYPES[] = {KxQMapData::ROUTE_LIST, KxQMapData::GOAL_LIST,
                                 KxQMapData::MACRO_TASK_LIST, KxQMapData::SPECIAL_TASK_LIST};

QLabel *paneHeading(const QString &text, QWidget *parent)
{
  auto *label = new QLabel(text, parent);
  QFont font = label->font();
  font.setWeight(75);
  font.setUnderline(true);
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  return label;
}
} // namespace

FWEPaneTasks::FWEPaneTasks(FWEEditMapWindow *mapWindow, FWEUndoStack *undoStack,
                           FWETaskUndoProxyModel *undoProxyModel, QWidget *parent, const char *name)
    : FWEMainSplitterPane(mapWindow, parent, name != nullptr ? name : "Map Tasks"),
      myMapWindow(mapWindow), myUndoStackPtr(undoStack), mySourceTab(nullptr), myTargetTab(nullptr),
      myArrowButton(nullptr), myNewButton(nullptr), myNewMenu(nullptr), myQuickPickButton(nullptr),
      myUndoProxyModel(undoProxyModel), myIsTargetInsertable(false)
{
  setObjectName(QString::fromLatin1(name != nullptr ? name : "Map Tasks"));
  if (!KXQ_ASSERT_TEXT((mapWindow != NULL) && (mapWindow->mapViewWidget() != NULL) &&
                           (mapWindow->mapViewWidget()->map() != NULL),
                       "(mapWindow != NULL) && (mapWindow->mapView() != NULL) && "
                       "(mapWindow->mapView()->map() != NULL)",
                       UNIT))
    return;
  if (!KXQ_ASSERT_TEXT(myUndoProxyModel != NULL, "myUndoProxyModel != NULL", UNIT))
    return;
  KxQMapViewWidget *view = mapWindow->mapViewWidget();
  myMapDataPtr = view->mapData();

  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(5, 5, 5, 5);
  grid->setSpacing(2);
  grid->setSizeConstraint(QLayout::SetNoConstraint);
  grid->addWidget(paneHeading(tr("Source Lists"), this), 0, 1, Qt::AlignCenter);
  grid->addWidget(paneHeading(tr("Editable Lists"), this), 0, 3, Qt::AlignCenter);
  mySourceTab = new FWETabWidget(this, "Source Lists");
  myTargetTab = new FWETabWidget(this, "Editable Lists");
  myArrowButton = new QToolButton(this);
  myArrowButton->setObjectName(QStringLiteral("BuildArrowButton"));
  myArrowButton->setIcon(
      KxQEnv::getIt()->icon(QStringLiteral("arrow.png"), QStringLiteral("tasks/")));
  myArrowButton->setFocusPolicy(Qt::StrongFocus);
  grid->addWidget(mySourceTab, 1, 1);
  grid->addWidget(myArrowButton, 1, 2, Qt::AlignCenter);
  grid->addWidget(myTargetTab, 1, 3);
  grid->setRowMinimumHeight(2, 2);

  for (const PaneTab &tab : PANE_TABS)
    addTaskTab(tab.isSource ? mySourceTab : myTargetTab, tab.listType, tab.isSource, tab.dragDepth,
               tab.visibilityFlags);

  auto *row = new QWidget(this);
  auto *rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(15);
  myNewButton = new KxQButtonWithPopup(row, "NewButton");
  myNewButton->setObjectName(QStringLiteral("NewButton"));
  const QIcon newIcon =
      KxQEnv::getIt()->icon(QStringLiteral("new_route.png"), QStringLiteral("tasks/"));
  myNewButton->setIcon(newIcon);
  myNewButton->setText(tr("New"));
  myNewButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  myNewButton->setFocusPolicy(Qt::StrongFocus);
  const int small = style()->pixelMetric(QStyle::PM_SmallIconSize);
  const QSize iconSize = newIcon.isNull() ? QSize(small, small) : newIcon.pixmap(small).size();
  myNewButton->setIconSize(iconSize);
  myNewButton->setEnabled(isWindowEditable());
  myNewMenu = new QMenu(myNewButton);
  myNewMenu->addAction(tr("Normal Macro"), this, [this] { handleNewClicked(false); });
  myNewMenu->addAction(tr("Macro Template"), this, &FWEPaneTasks::handleNewTemplateClicked);
  myQuickPickButton = new QToolButton(row);
  myQuickPickButton->setObjectName(QStringLiteral("QuickPickButton"));
  myQuickPickButton->setIcon(
      KxQEnv::getIt()->icon(QStringLiteral("pick_goals.png"), QStringLiteral("tasks/")));
  myQuickPickButton->setCheckable(true);
  myQuickPickButton->setFocusPolicy(Qt::StrongFocus);
  myQuickPickButton->setIconSize(iconSize);
  rowLayout->addWidget(myNewButton);
  rowLayout->addWidget(myQuickPickButton);
  grid->addWidget(row, 3, 3, Qt::AlignCenter);
  myNewButton->adjustSize();
  const int side = myNewButton->height();
  myQuickPickButton->setMinimumHeight(side);
  myQuickPickButton->setMinimumWidth(side);
  myNewButton->setMinimumWidth(side);

  connect(mySourceTab, &QTabWidget::currentChanged, this,
          &FWEPaneTasks::handleSourceCurrentChanged);
  connect(myTargetTab, &QTabWidget::currentChanged, this,
          &FWEPaneTasks::handleTargetCurrentChanged);
  connect(myArrowButton, &QToolButton::clicked, this, &FWEPaneTasks::handleArrowClicked);
  connect(myNewButton, &QToolButton::clicked, this, [this] { handleNewClicked(false); });
  connect(myQuickPickButton, &QToolButton::toggled, this, &FWEPaneTasks::handleQuickPickToggled);
  if (FWEMapViewModeManager *modes = mapWindow->modeManager())
    connect(modes, &FWEMapViewModeManager::goalPickModeChanged, this,
            &FWEPaneTasks::handleGoalPickModeChanged);
  connect(mapWindow, SIGNAL(canDrawChanged(bool)), this, SLOT(handleCanDrawChanged(bool)));
  connect(view->map(), &KxQMap::mapDataSet, this, &FWEPaneTasks::handleMapDataSet);

  updateQuickPickButton();
  handleCanDrawChanged(mapWindow->canDraw());
  mySourceTab->setCurrentIndex(1);
  handleSourceSubjectChanged();
  handleTargetCurrentChanged(myTargetTab->currentIndex());
  if (myMapDataPtr)
    handleMapDataSet();
  setWhatsThis(
      tr("<p><b>Route Builder</b></p><p>A route is a list of goals and tasks that the robot "
         "patrols.  The Source Lists on the left hold the robot's tasks, the map's goals and "
         "macros; the Editable Lists on the right hold the routes, goals, macros and special "
         "lists that you edit.  Create a route with the New button and fill it by dragging "
         "tasks from the Source Lists onto it, or with the arrow button.  A robot task that "
         "needs parameters opens a task edit dialog when it is dropped.  Macros and the tasks "
         "of goals are made the same way.</p>%1")
          .arg(tr("<p>With the goal pick button on, every goal clicked on the map is added to the "
                  "selected route or macro.  The show robot button of the map window shows the "
                  "robot on the map.</p>")));
}

FWEPaneTasks::~FWEPaneTasks() = default;

FWEEditMapWindow *FWEPaneTasks::mapWindow() const
{
  return myMapWindow.data();
}

bool FWEPaneTasks::isWindowEditable() const
{
  return myMapWindow && myMapWindow->isEditable();
}

void FWEPaneTasks::setInitialFocus() {}

void FWEPaneTasks::addTaskTab(FWETabWidget *tabParent, int listType, bool isSource, int dragDepth,
                              int visibilityFlags)
{
  KxQTaskModel *theTaskModel = myMapDataPtr ? myMapDataPtr->taskModel() : nullptr;
  if (!KXQ_ASSERT_TEXT(tabParent != NULL, "tabParent != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myMapDataPtr, "myMapDataPtr != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(theTaskModel != NULL, "theTaskModel != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myUndoProxyModel != NULL, "myUndoProxyModel != NULL", UNIT))
    return;
  const QModelIndex listIndex = theTaskModel->indexForListType(listType);
  if (!listIndex.isValid())
    return;
  const QString label = listIndex.data().toString();
  auto *grafted = new KxQTaskGraftedTreeProxyModel(this);
  grafted->setSourceModel(theTaskModel);
  auto *filter = new KxQTaskVisibilityProxyFilter(this, visibilityFlags);
  filter->setDynamicSortFilter(true);
  filter->setSortLocaleAware(true);
  filter->setSourceModel(grafted);
  // A long list (a plant's goals) joins its view a few thousand rows at a
  // loop turn, so that its sort and layout never hold the window long.
  const QModelIndex graftedList = grafted->indexForListType(listType);
  filter->setShownList(graftedList);
  if (grafted->rowCount(graftedList) > REVEAL_ROWS)
    filter->revealRowsInSteps(graftedList, REVEAL_FIRST_ROWS);
  QAbstractProxyModel *undoProxy = myUndoProxyModel->clone();
  undoProxy->setParent(this);
  undoProxy->setSourceModel(filter);

  auto *view = new FWETaskTreeView(listIndex, myMapWindow.data(), myMapDataPtr.data(),
                                   myUndoStackPtr.data(), isSource, this);
  view->setObjectName(
      QStringLiteral("TaskView%1%2").arg(isSource ? "Source" : "Editable").arg(listType));
  view->setModel(undoProxy);
  connect(view, &KxQTaskTreeView::taskNameError, this, &FWEPaneTasks::onTaskNameError);
  view->setRootIndex(view->mapFromTaskModel(listIndex));
  view->setSortingEnabled(true);
  view->setDragDropMode(QAbstractItemView::DragDrop);
  view->setDragEnabled(true);
  view->resetExpansion();
  view->setDragDepth(dragDepth);
  view->setListEditable(!isSource);
  view->setDropIndicatorShown(true);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &FWEPaneTasks::handleTaskSelectionChanged);
  if (!isSource)
  {
    connect(view->taskActions(), &FWEActionsTasks::switchTo, this, &FWEPaneTasks::handleSwitchTo);
    view->setAcceptDrops(true);
  }
  else
    view->setAcceptDrops(false);
  tabParent->addTab(view, label);
}

FWETaskTreeView *FWEPaneTasks::currentView(FWETabWidget *tabs) const
{
  return tabs != nullptr ? qobject_cast<FWETaskTreeView *>(tabs->currentWidget()) : nullptr;
}

QList<FWETaskTreeView *> FWEPaneTasks::views(FWETabWidget *tabs) const
{
  QList<FWETaskTreeView *> result;
  if (tabs != nullptr)
    for (int i = 0; i < tabs->count(); ++i)
      if (auto *view = qobject_cast<FWETaskTreeView *>(tabs->widget(i)))
        result.append(view);
  return result;
}

FWETaskTreeView *FWEPaneTasks::findView(bool isSource, int listType) const
{
  for (FWETaskTreeView *view : views(isSource ? mySourceTab : myTargetTab))
    if (view->listType() == listType)
      return view;
  return nullptr;
}

void FWEPaneTasks::onTaskNameError(QString errorMessage)
{
  QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(), errorMessage,
                  QMessageBox::NoButton, FWEMainWindowServices::existingWindow());
  KxQ::showAsPlainText(&box);
  box.addButton(tr("OK"), QMessageBox::AcceptRole);
  box.exec();
}

// ---------------------------------------------------------------- map data

void FWEPaneTasks::handleMapDataSet()
{
  KxQMapViewWidget *view = myMapWindow ? myMapWindow->mapViewWidget() : nullptr;
  KxQMapData *data = view != nullptr ? view->mapData() : nullptr;
  if (data == nullptr)
  {
    handleTaskModelDestroyed(nullptr);
    return;
  }
  if (data->connectInitialized(this, SLOT(handleMapDataInit()), nullptr))
    handleMapDataInit();
}

void FWEPaneTasks::handleMapDataInit()
{
  KxQMapViewWidget *view = myMapWindow ? myMapWindow->mapViewWidget() : nullptr;
  KxQMapData *data = view != nullptr ? view->mapData() : nullptr;
  if (!KXQ_ASSERT_TEXT(data != NULL, "false", UNIT) || mySourceTab == nullptr ||
      myTargetTab == nullptr)
    return;
  if (myConnectedMapData)
    connectTaskLists(myConnectedMapData.data(), false);
  myMapDataPtr = data;
  connect(data, &KxQMapData::supportedFeaturesChanged, this,
          &FWEPaneTasks::handleSupportedFeaturesChanged, Qt::UniqueConnection);
  for (FWETaskTreeView *source : views(mySourceTab))
  {
    source->setTaskModelSource(data);
    for (int c = 1; c < source->header()->count(); ++c)
      source->header()->hideSection(c);
  }
  mySourceTab->setCurrentIndex(1);
  handleSourceSubjectChanged();
  for (FWETaskTreeView *target : views(myTargetTab))
  {
    target->setTaskModelSource(data);
    for (int c = 1; c < target->header()->count(); ++c)
      target->header()->hideSection(c);
    connect(target->taskActions(), &FWEActionsTasks::switchTo, this, &FWEPaneTasks::handleSwitchTo,
            Qt::UniqueConnection);
  }
  connectTaskLists(data, true);
  updateQuickPickButton();
}

void FWEPaneTasks::connectTaskLists(KxQMapData *data, bool isConnect)
{
  for (int type : SOURCE_LIST_TYPES)
    if (KxQTaskListData *list = data->taskList(type))
    {
      if (isConnect)
        connect(list, &KxQDataSubject::subjectChanged, this,
                &FWEPaneTasks::handleSourceSubjectChanged, Qt::UniqueConnection);
      else
        disconnect(list, &KxQDataSubject::subjectChanged, this,
                   &FWEPaneTasks::handleSourceSubjectChanged);
    }
  for (int type : TARGET_LIST_TYPES)
    if (KxQTaskListData *list = data->taskList(type))
    {
      if (isConnect)
      {
        connect(list, &KxQTaskListData::taskAdded, this, &FWEPaneTasks::handleTargetTaskListChanged,
                Qt::UniqueConnection);
        connect(list, &KxQTaskListData::aboutToRemoveTask, this,
                &FWEPaneTasks::handleTargetTaskListChanged, Qt::UniqueConnection);
      }
      else
      {
        disconnect(list, &KxQTaskListData::taskAdded, this,
                   &FWEPaneTasks::handleTargetTaskListChanged);
        disconnect(list, &KxQTaskListData::aboutToRemoveTask, this,
                   &FWEPaneTasks::handleTargetTaskListChanged);
      }
    }
  myConnectedMapData = isConnect ? data : nullptr;
}

void FWEPaneTasks::handleTaskModelDestroyed(QObject *)
{
  for (FWETaskTreeView *view : views(mySourceTab) + views(myTargetTab))
    view->setTaskModelSource(nullptr);
}

void FWEPaneTasks::handleSupportedFeaturesChanged()
{
  if (myTargetTab != nullptr)
    handleTargetCurrentChanged(myTargetTab->currentIndex());
}

// ---------------------------------------------------------------- tabs

void FWEPaneTasks::handleSourceCurrentChanged(int)
{
  handleTaskSelectionChanged();
}

void FWEPaneTasks::handleSourceSubjectChanged()
{
  if (mySourceTab == nullptr)
    return;
  for (int i = 0; i < mySourceTab->count(); ++i)
  {
    auto *view = qobject_cast<FWETaskTreeView *>(mySourceTab->widget(i));
    if (view == nullptr || view->model() == nullptr ||
        view->listType() == KxQMapData::ROBOT_TASK_LIST)
      continue;
    if (view->model()->rowCount(view->rootIndex()) == 0 &&
        view->listType() != KxQMapData::GOAL_LIST)
    {
      mySourceTab->setTabEnabled(i, false);
      if (mySourceTab->currentIndex() == i)
        mySourceTab->setCurrentIndex(0);
    }
    else
      mySourceTab->setTabEnabled(i, true);
  }
}

void FWEPaneTasks::handleTargetCurrentChanged(int index)
{
  if (myTargetTab == nullptr)
    return;
  auto *view = qobject_cast<FWETaskTreeView *>(myTargetTab->widget(index));
  if (view == nullptr)
    return;
  const int type = view->listType();
  const bool isListOfNew = type == KxQMapData::ROUTE_LIST || type == KxQMapData::MACRO_TASK_LIST;
  myNewButton->setEnabled(isWindowEditable() && isListOfNew);
  if (type == KxQMapData::MACRO_TASK_LIST && myMapDataPtr &&
      myMapDataPtr->isFeatureSupported(QStringLiteral("Templates")))
  {
    myNewButton->setMenu(myNewMenu);
    myNewButton->setPopupMode(QToolButton::MenuButtonPopup);
  }
  else
  {
    myNewButton->setMenu(nullptr);
    myNewButton->setPopupMode(QToolButton::DelayedPopup);
  }
  myNewButton->setToolTip(QString());
  if (type == KxQMapData::MACRO_TASK_LIST)
    myNewButton->setToolTip(tr("Create a new macro"));
  else if (type == KxQMapData::ROUTE_LIST)
    myNewButton->setToolTip(tr("Create a new route"));
  updateQuickPickButton();
  if (FWETaskTreeView *goals = findView(true, KxQMapData::GOAL_LIST))
  {
    const int goalsTab = mySourceTab->indexOf(goals);
    if (type == KxQMapData::SPECIAL_TASK_LIST)
    {
      mySourceTab->setTabEnabled(goalsTab, false);
      if (mySourceTab->currentIndex() == goalsTab)
        mySourceTab->setCurrentIndex(0);
    }
    else
      mySourceTab->setTabEnabled(goalsTab, true);
  }
  handleTaskSelectionChanged();
}

void FWEPaneTasks::handleTargetTaskListChanged(QString, QString, int)
{
  updateQuickPickButton();
}

void FWEPaneTasks::handleCanDrawChanged(bool)
{
  handleTaskSelectionChanged();
  if (myNewButton != nullptr)
    myNewButton->setEnabled(isWindowEditable());
  updateQuickPickButton();
}

void FWEPaneTasks::updateQuickPickButton()
{
  FWETaskTreeView *view = currentView(myTargetTab);
  if (myQuickPickButton == nullptr || view == nullptr)
    return;
  const int type = view->listType();
  const bool isEnabled = (type == KxQMapData::ROUTE_LIST || type == KxQMapData::MACRO_TASK_LIST) &&
                         isWindowEditable() && view->model() != nullptr &&
                         view->model()->rowCount(view->rootIndex()) > 0;
  myQuickPickButton->setEnabled(isEnabled);
  if (!isEnabled && myQuickPickButton->isChecked())
    myQuickPickButton->setChecked(false);
  myQuickPickButton->setToolTip(QString());
  if (myQuickPickButton->isChecked())
    myQuickPickButton->setToolTip(tr("Stop picking goals on map"));
  else if (type == KxQMapData::MACRO_TASK_LIST)
    myQuickPickButton->setToolTip(tr("Pick goals on map to add to macro"));
  else if (type == KxQMapData::ROUTE_LIST)
    myQuickPickButton->setToolTip(tr("Pick goals on map to add to route"));
}

// ---------------------------------------------------------------- selection

void FWEPaneTasks::handleTaskSelectionChanged()
{
  if (!KXQ_ASSERT_TEXT((mySourceTab != NULL) && (myTargetTab != NULL) && (myArrowButton != NULL),
                       "(mySourceTab != NULL) && (myTargetTab != NULL) && (myArrowButton != NULL)",
                       UNIT))
    return;
  FWETaskTreeView *sourceView = currentView(mySourceTab);
  FWETaskTreeView *targetView = currentView(myTargetTab);
  if (!KXQ_ASSERT_TEXT((sourceView != NULL) && (targetView != NULL),
                       "(sourceView != NULL) && (targetView != NULL)", UNIT))
    return;
  const QModelIndexList sourceRows = sourceView->selectionModel() != nullptr
                                         ? sourceView->selectionModel()->selectedRows(0)
                                         : QModelIndexList();
  QModelIndexList targetRows = targetView->selectionModel() != nullptr
                                   ? targetView->selectionModel()->selectedRows(0)
                                   : QModelIndexList();
  const bool isTargetEditable = targetView->isSelectionEditable();
  if (!sourceRows.isEmpty() && sourceView->listType() == KxQMapData::ROBOT_TASK_LIST)
    if (QMainWindow *main = FWEMainWindowServices::existingWindow())
    {
      if (sourceRows.size() == 1)
        main->statusBar()->showMessage(
            sourceRows.first()
                .sibling(sourceRows.first().row(), PaneRoles::TASK_DESCRIPTION_COLUMN)
                .data(PaneRoles::TASK_SIMPLE_DESCRIPTION_ROLE)
                .toString());
      else
        main->statusBar()->clearMessage();
    }
  const bool isInsertable = !targetRows.isEmpty();
  if (targetRows.isEmpty())
    targetRows.append(targetView->rootIndex());
  updateSourceAddable(targetRows, targetView, sourceView);
  bool isAddable = true;
  for (const QModelIndex &row : sourceRows)
    if (!sourceView->isRowAddable(row))
      isAddable = false;
  myArrowButton->setEnabled(isWindowEditable() && !sourceRows.isEmpty() && isTargetEditable &&
                            isAddable);
  if (isInsertable != myIsTargetInsertable)
  {
    myIsTargetInsertable = isInsertable;
    emit targetInsertableChanged(isInsertable);
  }
}

void FWEPaneTasks::updateSourceAddable(const QModelIndexList &targetRows,
                                       FWETaskTreeView *targetView, FWETaskTreeView *sourceView)
{
  KxQTaskModelInterface *tmi = sourceView != nullptr ? sourceView->taskModel() : nullptr;
  if (!KXQ_ASSERT_TEXT(tmi != NULL, "tmi != NULL", UNIT) || targetView == nullptr)
    return;
  // The top-level task holding the first target row (the row itself at the
  // top); the source rows are checked against it as they are shown, so a
  // long list is not walked at each selection.
  KxQTaskData *target = nullptr;
  if (!targetRows.isEmpty())
  {
    QModelIndex top = targetRows.first();
    while (top.isValid() && top.parent().isValid() && top.parent() != targetView->rootIndex())
      top = top.parent();
    const QModelIndex taskIndex = targetView->mapToTaskModel(top);
    if (taskIndex.isValid())
      target =
          static_cast<KxQTaskData *>(taskIndex.data(PaneRoles::TASK_POINTER_ROLE).value<void *>());
  }
  sourceView->setAddableTarget(target);
  sourceView->viewport()->update();
}

bool FWEPaneTasks::isTargetInsertable()
{
  FWETaskTreeView *view = currentView(myTargetTab);
  const bool isInsertable = view != nullptr && view->selectionModel() != nullptr &&
                            !view->selectionModel()->selectedRows(0).isEmpty();
  KXQ_ASSERT_TEXT(isInsertable, "!targetSelectedList.isEmpty()", UNIT);
  return isInsertable;
}

// ---------------------------------------------------------------- adding

void FWEPaneTasks::handleArrowClicked()
{
  if (!KXQ_ASSERT_TEXT((mySourceTab != NULL) && (myTargetTab != NULL),
                       "(mySourceTab != NULL) && (myTargetTab != NULL)", UNIT))
    return;
  FWETaskTreeView *sourceView = currentView(mySourceTab);
  FWETaskTreeView *targetView = currentView(myTargetTab);
  if (!KXQ_ASSERT_TEXT((sourceView != NULL) && (targetView != NULL),
                       "(sourceView != NULL) && (targetView != NULL)", UNIT))
    return;
  const QModelIndexList sourceRows = sourceView->selectionModel()->selectedRows(0);
  const QModelIndexList targetRows = targetView->selectionModel()->selectedRows(0);
  if (!KXQ_ASSERT_TEXT(!sourceRows.isEmpty() && !targetRows.isEmpty(),
                       "!sourceSelectedIndices.isEmpty() && !targetSelectedIndices.isEmpty()",
                       UNIT))
  {
    FWEGui::beep();
    return;
  }
  targetView->addTasksToTarget(sourceView->tasksForIndexes(sourceRows), targetRows.last(),
                               tr("Copy tasks"), false);
}

bool FWEPaneTasks::addTaskToTarget(KxQTaskData *task)
{
  FWETaskTreeView *view = currentView(myTargetTab);
  QModelIndexList rows;
  if (view != nullptr && view->selectionModel() != nullptr)
    rows = view->selectionModel()->selectedRows(0);
  if (!KXQ_ASSERT_TEXT(task != NULL && view != NULL && !rows.isEmpty(),
                       "(task != NULL) && (targetView != NULL) && !targetSelectedList.isEmpty()",
                       UNIT))
    return false;
  return view->addTasksToTarget(QList<KxQTaskData *>() << task, rows.last(), tr("Copy tasks"),
                                false);
}

void FWEPaneTasks::handleNewClicked(bool isTemplate)
{
  FWETaskTreeView *taskView = currentView(myTargetTab);
  if (!KXQ_ASSERT_TEXT(taskView != NULL, "taskView != NULL", UNIT))
    return;
  taskView->taskActions()->createNewTask(isTemplate);
}

void FWEPaneTasks::handleNewTemplateClicked()
{
  handleNewClicked(true);
}

FWEActionsTasks *FWEPaneTasks::findTaskActions(int listType)
{
  FWETaskTreeView *view = findView(false, listType);
  return view != nullptr ? view->taskActions() : nullptr;
}

void FWEPaneTasks::updateTaskViews()
{
  if (FWETaskTreeView *view = currentView(mySourceTab))
    view->viewport()->update();
  if (FWETaskTreeView *view = currentView(myTargetTab))
    view->viewport()->update();
}

void FWEPaneTasks::removeTaskRows(int listType, const QList<QPersistentModelIndex> &rows)
{
  FWEActionsTasks *actions = findTaskActions(listType);
  if (actions == nullptr)
    return;
  for (const QPersistentModelIndex &index : rows)
    if (index.isValid())
      actions->removeTaskRow(index);
}

// ---------------------------------------------------------------- goals

void FWEPaneTasks::handleQuickPickToggled(bool isOn)
{
  FWEMapViewModeManager *modes = myMapWindow ? myMapWindow->modeManager() : nullptr;
  KxQMapViewWidget *view = myMapWindow ? myMapWindow->mapViewWidget() : nullptr;
  if (!KXQ_ASSERT_TEXT((myQuickPickButton != NULL) && (myMapWindow) && (view != NULL) &&
                           (modes != NULL),
                       "(myQuickPickButton != NULL) && (mapWindow() != NULL) && "
                       "(mapWindow()->mapView() != NULL) && (mapWindow()->modeManager() != NULL)",
                       UNIT))
    return;
  auto *mapView = qobject_cast<FWEMapView *>(view);
  if (isOn)
  {
    if (mapView != nullptr)
      connect(mapView, &FWEMapView::goalPicked, this, &FWEPaneTasks::handleGoalPicked,
              Qt::UniqueConnection);
    modes->activate(FWEMapViewModeManager::GOAL_PICK_MODE, QString());
    view->setFocus(Qt::OtherFocusReason);
  }
  else
  {
    if (mapView != nullptr)
      disconnect(mapView, &FWEMapView::goalPicked, this, &FWEPaneTasks::handleGoalPicked);
    if (modes->isActive(FWEMapViewModeManager::GOAL_PICK_MODE))
      modes->activate(FWEMapViewModeManager::SELECT_MODE, QString());
  }
  updateQuickPickButton();
}

void FWEPaneTasks::handleGoalPicked(QString goalName)
{
  if (!KXQ_ASSERT_TEXT(myMapDataPtr && (myTargetTab != NULL),
                       "myMapDataPtr && (myTargetTab != NULL)", UNIT))
    return;
  FWETaskTreeView *targetView = currentView(myTargetTab);
  if (!KXQ_ASSERT_TEXT(targetView != NULL, "targetView != NULL", UNIT))
    return;
  KxQTaskListData *goalList = myMapDataPtr->taskList(KxQMapData::GOAL_LIST);
  if (!KXQ_ASSERT_TEXT((goalList != NULL) && (targetView != NULL) &&
                           ((targetView->listType() == KxQMapData::ROUTE_LIST) ||
                            (targetView->listType() == KxQMapData::MACRO_TASK_LIST)),
                       "(goalList != NULL) && (targetView != NULL) && ((targetView->listType() "
                       "== KxQMapData::ROUTE_LIST) || (targetView->listType() == "
                       "KxQMapData::MACRO_TASK_LIST))",
                       UNIT))
    return;
  KxQTaskData *goalTask = goalList->findTask(goalName, true);
  if (!KXQ_ASSERT_TEXT(goalTask != NULL, "goalTask != NULL", UNIT))
    return;
  const QModelIndexList rows = targetView->selectionModel()->selectedRows(0);
  if (!KXQ_ASSERT_TEXT(!rows.isEmpty(), "!targetSelectedList.isEmpty()", UNIT))
    return;
  targetView->addTasksToTarget(QList<KxQTaskData *>() << goalTask, rows.last(), tr("Pick Goal"),
                               false);
}

void FWEPaneTasks::handleGoalPickModeChanged(bool isActive)
{
  if (myQuickPickButton == nullptr || myQuickPickButton->isChecked() == isActive)
    return;
  // A disabled button stays unchecked: a pick started elsewhere then has
  // nowhere to add goals here, and it is not the pane's to end.
  if (isActive && !myQuickPickButton->isEnabledTo(this))
    return;
  myQuickPickButton->setChecked(isActive);
}

void FWEPaneTasks::hideEvent(QHideEvent *event)
{
  if (myQuickPickButton != nullptr)
    myQuickPickButton->setChecked(false);
  FWEMainSplitterPane::hideEvent(event);
}

void FWEPaneTasks::showEvent(QShowEvent *event)
{
  FWEMainSplitterPane::showEvent(event);
  if (myIsShownOnce)
    return;
  myIsShownOnce = true;
  // Once the window has laid itself out.
  QTimer::singleShot(0, this, &FWEPaneTasks::takeRoomFromMap);
}

void FWEPaneTasks::takeRoomFromMap()
{
  // The section made before this pane was fitted to a narrower page, and
  // the list tabs scroll out of sight. When the map beside it can spare
  // the room for all of them and still keep the width it asks for, the
  // section takes it; a layout the user left is kept as it is.
  FWEEditMapWindowUserPrefs *prefs = myMapWindow ? myMapWindow->mapWindowPrefs() : nullptr;
  if (prefs != nullptr && !prefs->paneSizes().isEmpty())
    return;
  QWidget *section = this;
  QSplitter *splitter = nullptr;
  while (section->parentWidget() != nullptr && splitter == nullptr)
  {
    splitter = qobject_cast<QSplitter *>(section->parentWidget());
    if (splitter == nullptr)
      section = section->parentWidget();
  }
  if (splitter == nullptr || splitter->count() < 2)
    return;
  const int own = splitter->indexOf(section);
  const int map = own == 0 ? 1 : 0;
  QList<int> sizes = splitter->sizes();
  const int needed = sizeHint().width() + (section->width() - width()) - sizes.value(own);
  const int spare = sizes.value(map) - splitter->widget(map)->sizeHint().width();
  if (own < 0 || needed <= 0 || needed > spare)
    return;
  sizes[own] += needed;
  sizes[map] -= needed;
  splitter->setSizes(sizes);
}

// ---------------------------------------------------------------- switch to

void FWEPaneTasks::handleSwitchTo(QModelIndex taskRootIndex, QString taskName,
                                  QModelIndex childIndex, QModelIndex grandchildIndex)
{
  KxQTaskModel *theTaskModel = myMapDataPtr ? myMapDataPtr->taskModel() : nullptr;
  if (!KXQ_ASSERT_TEXT(myTargetTab != NULL, "myTargetTab != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(taskRootIndex.isValid(), "taskRootIndex.isValid()", UNIT) ||
      !KXQ_ASSERT_TEXT(theTaskModel != NULL, "theTaskModel != NULL", UNIT))
    return;
  FWETaskTreeView *view =
      findView(false, taskRootIndex.data(PaneRoles::TASK_LIST_TYPE_ROLE).toInt());
  if (!KXQ_ASSERT_TEXT(view != NULL, "view != NULL", UNIT))
  {
    FWEGui::beep();
    return;
  }
  const QModelIndex taskIndex =
      theTaskModel->findChildByText(taskName, PaneRoles::TASK_DISPLAY_COLUMN, taskRootIndex);
  if (!KXQ_ASSERT_TEXT(taskIndex.isValid(), "taskIndex.isValid()", UNIT))
    return;
  view->selectionModel()->clearSelection();
  QModelIndex target = view->mapFromTaskModel(taskIndex);
  view->expand(target);
  auto childByText = [&](const QModelIndex &parent, const QModelIndex &like)
  {
    const QString text = like.data().toString();
    for (int r = 0; r < view->model()->rowCount(parent); ++r)
    {
      const QModelIndex child = view->model()->index(r, 0, parent);
      if (child.data().toString() == text)
        return child;
    }
    return QModelIndex();
  };
  if (childIndex.isValid())
  {
    const QModelIndex child = childByText(target, childIndex);
    if (child.isValid())
    {
      target = child;
      view->expand(target);
      if (grandchildIndex.isValid())
      {
        const QModelIndex grandchild = childByText(target, grandchildIndex);
        if (grandchild.isValid())
        {
          target = grandchild;
          view->expand(target);
        }
      }
    }
  }
  view->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
  myTargetTab->setCurrentWidget(view);
  view->setFocus();
}
