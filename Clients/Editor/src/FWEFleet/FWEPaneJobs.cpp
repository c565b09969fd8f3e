#include "FWEFleet/FWEPaneJobs.h"

#include "FWEFleet/FWEDashboards.h"
#include "FWEWidgets/FWEFilterEditors.h"
#include "FWEFleet/FWEJobColumnDelegates.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWEFleet/FWEPaneJobsAddDialog.h"
#include "FWEFleet/FWEPaneJobsUserPrefs.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQAction.h"
#include "KxQMap/KxQMapData.h"
#include "KxQRobot/KxQDataStoreData.h"
#include "KxQRobot/KxQQueueData.h"
#include "KxQRobot/KxQQueueDataJob.h"
#include "KxQRobot/KxQQueueDataJobSegment.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQTree/KxQJobTreeHeaderView.h"
#include "KxQTree/KxQJobTreeProxyModel.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{
const char *const UNIT = "FWEGui/FWEPaneJobs";
}

namespace fwe_pane_jobs
{
const char *const CANCEL_REASON = "Cancelled_by_Floorwright";
const int LISTED_JOBS = 10;
const int LISTED_SEGMENTS = 5;
} // namespace fwe_pane_jobs

// ---------------------------------------------------------------- widget

FWEPaneJobsWidget::FWEPaneJobsWidget(FWEPaneJobsUserPrefs *prefs, QWidget *parent)
    : QWidget(parent), myUserPrefsPtr(prefs), myIsInitialized(false), myRobotId(0),
      myHeaderView(nullptr), myProxyModel(nullptr), myIconDelegate(nullptr),
      myPriorityDelegate(nullptr), myGoalDelegate(nullptr), myTreePopupMenu(nullptr),
      myCancelPopupMenu(nullptr), myExpandAllAction(nullptr), myCollapseAllAction(nullptr),
      myAddJobAction(nullptr), myModifyGoalAction(nullptr), myModifyPriorityAction(nullptr),
      myCancelJobsAction(nullptr), myFindGoalOnMapAction(nullptr), myFindRobotOnMapAction(nullptr),
      myClearAllFiltersAction(nullptr)
{
  if (objectName().isEmpty())
    setObjectName(QStringLiteral("FWEPaneJobsWidget"));
  resize(774, 300);
  setWindowTitle(tr("Form"));
  auto *layout = new QVBoxLayout(this);
  layout->setObjectName(QStringLiteral("verticalLayout"));
  layout->setContentsMargins(0, 0, 0, 0);
  myTreeView = new QTreeView(this);
  myTreeView->setObjectName(QStringLiteral("treeViewJobs"));
  myTreeView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  layout->addWidget(myTreeView);
  myFilterContainer = new QWidget(this);
  myFilterContainer->setObjectName(QStringLiteral("containerFilter"));
  auto *filterLayout = new QHBoxLayout(myFilterContainer);
  filterLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
  filterLayout->setSpacing(3);
  filterLayout->setContentsMargins(0, 3, 0, 0);
  myFilterIconLabel = new QLabel(myFilterContainer);
  myFilterIconLabel->setObjectName(QStringLiteral("filterIconLabel"));
  myFilterIconLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  myFilterIconLabel->setMinimumSize(15, 0);
  filterLayout->addWidget(myFilterIconLabel);
  myFilterLabel = new QLabel(QStringLiteral("[Filter]"), myFilterContainer);
  // The filter quotes values of the robot's jobs.
  KxQ::showAsPlainText(myFilterLabel);
  myFilterLabel->setObjectName(QStringLiteral("filterLabel"));
  myFilterLabel->setWordWrap(true);
  filterLayout->addWidget(myFilterLabel, 1);
  layout->addWidget(myFilterContainer);
  auto *buttons = new QWidget(this);
  buttons->setObjectName(QStringLiteral("widgetButtons"));
  auto *buttonLayout = new QHBoxLayout(buttons);
  buttonLayout->setObjectName(QStringLiteral("horizontalLayout"));
  buttonLayout->setContentsMargins(0, 0, 0, 0);
  myAddButton = new QPushButton(tr("Add Job"), buttons);
  myAddButton->setObjectName(QStringLiteral("pushButtonAdd"));
  myCancelButton = new QPushButton(tr("Cancel Job"), buttons);
  myCancelButton->setObjectName(QStringLiteral("pushButtonCancel"));
  buttonLayout->addWidget(myAddButton);
  buttonLayout->addWidget(myCancelButton);
  buttonLayout->addStretch();
  layout->addWidget(buttons);
}

FWEPaneJobsWidget::~FWEPaneJobsWidget()
{
  qDeleteAll(myFilterEditors);
  myFilterEditors.clear();
  delete myAddDialog.data();
}

void FWEPaneJobsWidget::setRobotId(int robotId)
{
  if (myRobotId != 0)
    if (KxQRobotToolkit *old = KxQRobotToolkit::getIt(myRobotId))
      disconnect(old, nullptr, this, nullptr);
  myRobotId = robotId;
  KxQRobotToolkit *toolkit = robotId != 0 ? KxQRobotToolkit::getIt(robotId) : nullptr;
  myMapDataPtr = toolkit != nullptr ? toolkit->getMapData() : nullptr;
  myQueueDataPtr = toolkit != nullptr ? toolkit->getQueueData() : nullptr;
  myDataStoreDataPtr = toolkit != nullptr ? toolkit->getDataStoreData() : nullptr;
  if (!myQueueDataPtr.isNull())
    connect(myQueueDataPtr.data(), &QObject::destroyed, this,
            &FWEPaneJobsWidget::onQueueDataDestroyed, Qt::UniqueConnection);
  init();
  if (myQueueDataPtr.isNull())
  {
    myFilterLabel->setText(QString());
    myAddButton->setEnabled(false);
  }
  if (myAddJobAction != nullptr)
    myAddJobAction->bindRobotCommand(robotId, KxQRobotCommands::QUEUE_MULTI);
  if (myCancelJobsAction != nullptr)
    myCancelJobsAction->bindRobotCommand(robotId, KxQRobotCommands::QUEUE_CANCEL);
  if (myModifyGoalAction != nullptr)
    myModifyGoalAction->bindRobotCommand(robotId, KxQRobotCommands::QUEUE_MODIFY);
  if (myModifyPriorityAction != nullptr)
    myModifyPriorityAction->bindRobotCommand(robotId, KxQRobotCommands::QUEUE_MODIFY);
  if (myIconDelegate != nullptr)
    myIconDelegate->setQueueData(myQueueDataPtr.data());
  if (myGoalDelegate != nullptr)
  {
    myGoalDelegate->setQueueData(myQueueDataPtr.data());
    myGoalDelegate->setMapData(myMapDataPtr.data());
  }
  if (myPriorityDelegate != nullptr)
    myPriorityDelegate->setQueueData(myQueueDataPtr.data());
  if (!myAddDialog.isNull())
    myAddDialog->setMapData(myMapDataPtr.data());
  if (toolkit != nullptr)
    connect(toolkit, &KxQRobotToolkit::mapDataLoaded, this, &FWEPaneJobsWidget::onMapDataLoaded);
  updateActions();
}

void FWEPaneJobsWidget::init()
{
  myFilterIconLabel->setPixmap(
      KxQEnv::getIt()->pixmap(QStringLiteral("funnel.png"), QStringLiteral("base/")));
  if (myIsInitialized)
  {
    updateSourceModel();
    return;
  }
  if (myQueueDataPtr.isNull())
    return;
  myIsInitialized = true;
  createActions();
  createPopupMenus();
  createJobTree();
  updateActions();
  myAddDialog = new FWEPaneJobsAddDialog(myProxyModel, FWEMainWindowServices::existingWindow());
  restoreSortState();
  connect(myAddButton, &QPushButton::clicked, this, &FWEPaneJobsWidget::onAddClicked,
          Qt::UniqueConnection);
  connect(myCancelButton, &QPushButton::clicked, this, &FWEPaneJobsWidget::onCancelClicked,
          Qt::UniqueConnection);
  connect(myHeaderView, &QHeaderView::sectionClicked, this,
          &FWEPaneJobsWidget::onHeaderSectionClicked, Qt::UniqueConnection);
  connect(myHeaderView, &QHeaderView::sectionResized, this,
          &FWEPaneJobsWidget::onHeaderSectionResized, Qt::UniqueConnection);
  connect(myAddDialog.data(), &FWEPaneJobsAddDialog::submit, this,
          &FWEPaneJobsWidget::onAddJobSubmitted, Qt::UniqueConnection);
}

void FWEPaneJobsWidget::updateSourceModel()
{
  if (myProxyModel != nullptr)
    myProxyModel->setSourceModel(myQueueDataPtr.data());
}

void FWEPaneJobsWidget::createActions()
{
  myExpandAllAction = new QAction(tr("Expand All Jobs"), this);
  connect(myExpandAllAction, &QAction::triggered, this, &FWEPaneJobsWidget::onExpandClicked);
  myCollapseAllAction = new QAction(tr("Collapse All Jobs"), this);
  connect(myCollapseAllAction, &QAction::triggered, this, &FWEPaneJobsWidget::onCollapseClicked);
  myAddJobAction = new KxQAction(tr("Add Job"), QKeySequence(), this, nullptr);
  connect(myAddJobAction, &QAction::triggered, this, &FWEPaneJobsWidget::onAddJobAction);
  connect(myAddJobAction, &KxQAction::enabledChanged, this,
          &FWEPaneJobsWidget::onAddJobEnabledChanged);
  myModifyGoalAction = new KxQAction(tr("Modify Goal"), QKeySequence(), this, nullptr);
  connect(myModifyGoalAction, &QAction::triggered, this, &FWEPaneJobsWidget::onGoalModifyAction);
  myModifyPriorityAction = new KxQAction(tr("Modify Priority"), QKeySequence(), this, nullptr);
  connect(myModifyPriorityAction, &QAction::triggered, this,
          &FWEPaneJobsWidget::onPriorityModifyAction);
  myCancelJobsAction = new KxQAction(QString(), QKeySequence(), this, nullptr);
  connect(myCancelJobsAction, &QAction::triggered, this, &FWEPaneJobsWidget::onCancelJobsAction);
  connect(myCancelJobsAction, &KxQAction::enabledChanged, this,
          &FWEPaneJobsWidget::onCancelJobsEnabledChanged);
  myFindGoalOnMapAction = new QAction(tr("Find Goal On Map"), this);
  connect(myFindGoalOnMapAction, &QAction::triggered, this,
          &FWEPaneJobsWidget::onFindGoalOnMapAction);
  myFindRobotOnMapAction = new QAction(tr("Find Robot On Map"), this);
  connect(myFindRobotOnMapAction, &QAction::triggered, this,
          &FWEPaneJobsWidget::onFindRobotOnMapAction);
  myClearAllFiltersAction = new QAction(tr("Clear All Filters"), this);
  connect(myClearAllFiltersAction, &QAction::triggered, this,
          &FWEPaneJobsWidget::onResetFilteringAction);
  myAddJobAction->bindRobotCommand(myRobotId, KxQRobotCommands::QUEUE_MULTI);
  myCancelJobsAction->bindRobotCommand(myRobotId, KxQRobotCommands::QUEUE_CANCEL);
  myModifyGoalAction->bindRobotCommand(myRobotId, KxQRobotCommands::QUEUE_MODIFY);
  myModifyPriorityAction->bindRobotCommand(myRobotId, KxQRobotCommands::QUEUE_MODIFY);
  onAddJobEnabledChanged(myAddJobAction->isEnabled());
}

void FWEPaneJobsWidget::createPopupMenus()
{
  myTreePopupMenu = new QMenu(this);
  myCancelPopupMenu = new QMenu(this);
}

void FWEPaneJobsWidget::createJobTree()
{
  myProxyModel = new KxQJobTreeProxyModel(myUserPrefsPtr.data(),
                                          QStringList() << tr("Jobs") << tr("Segments"), this);
  myProxyModel->setDynamicSortFilter(true);
  myProxyModel->setSourceModel(myQueueDataPtr.data());
  myTreeView->setModel(myProxyModel);
  myTreeView->setSortingEnabled(true);
  myHeaderView = new KxQJobTreeHeaderView(myProxyModel, Qt::Horizontal, this);
  myHeaderView->setSectionsClickable(true);
  myHeaderView->setHighlightSections(true);
  myTreeView->setHeader(myHeaderView);
  myHeaderView->show();
  myIconDelegate = new FWEJobIconColumnDelegate(myProxyModel, this);
  myIconDelegate->setQueueData(myQueueDataPtr.data());
  myTreeView->setItemDelegateForColumn(KxQQueueData::ICON_COLUMN, myIconDelegate);
  myPriorityDelegate = new FWEJobPriorityColumnDelegate(myProxyModel, 1, this);
  myPriorityDelegate->setQueueData(myQueueDataPtr.data());
  myTreeView->setItemDelegateForColumn(KxQQueueData::PRIORITY_COLUMN, myPriorityDelegate);
  myGoalDelegate = new FWEJobGoalColumnDelegate(myProxyModel, true, false, this);
  myGoalDelegate->setQueueData(myQueueDataPtr.data());
  myGoalDelegate->setMapData(myMapDataPtr.data());
  myTreeView->setItemDelegateForColumn(KxQQueueData::GOAL_NAME_COLUMN, myGoalDelegate);
  for (int column : {1, 3, 11, 12})
    myTreeView->setColumnHidden(column, true);
  const int widths[][2] = {{0, 80},  {5, 40}, {4, 80},  {6, 60}, {7, 100},
                           {8, 100}, {9, 80}, {10, 80}, {2, 30}};
  for (const auto &width : widths)
    myTreeView->setColumnWidth(width[0], width[1]);
  myTreeView->setSelectionBehavior(QAbstractItemView::SelectRows);
  myTreeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // One line per row: the view need not ask every row of a changed range
  // for its height.
  myTreeView->setUniformRowHeights(true);
  myTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
  myHeaderView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(myTreeView, &QWidget::customContextMenuRequested, this,
          &FWEPaneJobsWidget::onTreeCustomContextMenuRequested);
  connect(myHeaderView, &QWidget::customContextMenuRequested, this,
          &FWEPaneJobsWidget::onHeaderCustomContextMenuRequested);
  connect(myTreeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &FWEPaneJobsWidget::onSelectionChanged);
  connect(myProxyModel, &KxQSortFilterProxyModel::filterAboutToChange, this,
          &FWEPaneJobsWidget::onFilterAboutToChange);
  connect(myProxyModel, &KxQSortFilterProxyModel::filterChanged, this,
          &FWEPaneJobsWidget::onFilterChanged);
  onFilterChanged();
}

void FWEPaneJobsWidget::updateActions()
{
  if (myTreePopupMenu == nullptr || myCancelPopupMenu == nullptr)
  {
    if (myAddJobAction != nullptr)
      onAddJobEnabledChanged(myAddJobAction->isEnabled());
    return;
  }
  updateTreePopupMenu(QPoint(0, 0));
  updateCancelAction();
  if (myAddJobAction != nullptr)
    onAddJobEnabledChanged(myAddJobAction->isEnabled());
}

QList<KxQQueueDataJob *> FWEPaneJobsWidget::selectedJobs()
{
  QList<KxQQueueDataJob *> jobs;
  if (!KXQ_ASSERT_TEXT(!myQueueDataPtr.isNull(), "myQueueDataPtr", UNIT) ||
      !KXQ_ASSERT_TEXT(myProxyModel != nullptr, "myProxyModel != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myTreeView->model() != nullptr, "model != NULL", UNIT))
    return jobs;
  QItemSelectionModel *selection = myTreeView->selectionModel();
  if (selection == nullptr)
    return jobs;
  for (const QModelIndex &row : selection->selectedRows(0))
  {
    const QModelIndex source = myProxyModel->mapToSource(row);
    if (!source.isValid())
      continue;
    KxQQueueDataItemBase *item = myQueueDataPtr->itemForIndex(source);
    if (item == nullptr || !item->isCancellable())
      continue;
    KxQQueueDataJob *job = qobject_cast<KxQQueueDataJob *>(item);
    if (job == nullptr)
      if (auto *segment = qobject_cast<KxQQueueDataJobSegment *>(item))
        job = segment->job();
    if (job != nullptr && !jobs.contains(job))
      jobs << job;
  }
  return jobs;
}

void FWEPaneJobsWidget::updateCancelAction()
{
  if (!KXQ_ASSERT_TEXT(myCancelPopupMenu != nullptr, "myCancelPopupMenu != NULL", UNIT))
    return;
  myCancelPopupMenu->clear();
  myCancelPopupMenu->addAction(myCancelJobsAction);
  const QList<KxQQueueDataJob *> jobs = selectedJobs();
  bool isEnabled = false;
  if (jobs.isEmpty())
    myCancelJobsAction->setText(tr("(No Job To Cancel)"));
  else
  {
    myCancelJobsAction->setText(jobs.size() == 1 ? tr("Cancel Job %1").arg(jobs.first()->id())
                                                 : tr("Cancel Multiple Jobs"));
    isEnabled = myCancelJobsAction->isCommandEnabled();
  }
  // The action's enabled flag is its user flag: the command's state stays
  // with the binding.
  const bool wasBlocked = myCancelJobsAction->blockSignals(true);
  myCancelJobsAction->setEnabled(isEnabled);
  myCancelJobsAction->blockSignals(wasBlocked);
  myCancelButton->setEnabled(isEnabled);
}

void FWEPaneJobsWidget::updateTreePopupMenu(const QPoint &pos)
{
  if (!KXQ_ASSERT_TEXT(myTreePopupMenu != nullptr, "myTreePopupMenu != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myCancelPopupMenu != nullptr, "myCancelPopupMenu != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myProxyModel != nullptr, "myProxyModel != NULL", UNIT))
    return;
  myTreePopupMenu->clear();
  if (!KXQ_ASSERT_TEXT(!myQueueDataPtr.isNull(), "myQueueDataPtr", UNIT) ||
      !KXQ_ASSERT_TEXT(myTreeView->model() != nullptr, "model != NULL", UNIT))
    return;
  const QModelIndex index = myTreeView->indexAt(pos);
  KxQQueueDataItemBase *item =
      index.isValid() ? myQueueDataPtr->itemForIndex(myProxyModel->mapToSource(index)) : nullptr;
  if (item != nullptr)
  {
    myTreePopupMenu->addAction(myFindGoalOnMapAction);
    if (!KxQ::isStringEmpty(item->robotName()))
      myTreePopupMenu->addAction(myFindRobotOnMapAction);
    myTreePopupMenu->addSeparator();
  }
  myTreePopupMenu->addAction(myAddJobAction);
  if (item != nullptr)
  {
    if (index.column() == KxQQueueData::GOAL_NAME_COLUMN && item->isGoalModifiable())
      myTreePopupMenu->addAction(myModifyGoalAction);
    if (index.column() == KxQQueueData::PRIORITY_COLUMN && item->isPriorityModifiable())
      myTreePopupMenu->addAction(myModifyPriorityAction);
    myTreePopupMenu->addAction(myCancelJobsAction);
    myTreePopupMenu->addSeparator();
  }
  if (myProxyModel->isFilterActive())
  {
    myTreePopupMenu->addAction(myClearAllFiltersAction);
    myTreePopupMenu->addSeparator();
  }
  myTreePopupMenu->addAction(myExpandAllAction);
  myTreePopupMenu->addAction(myCollapseAllAction);
}

void FWEPaneJobsWidget::cancelSelectedJobs()
{
  if (!KXQ_ASSERT_TEXT(!myQueueDataPtr.isNull(), "myQueueDataPtr", UNIT))
    return;
  const QList<KxQQueueDataJob *> jobs = selectedJobs();
  if (jobs.isEmpty())
    return;
  QString text;
  QStringList ids;
  for (int i = 0; i < jobs.size(); ++i)
  {
    KxQQueueDataJob *job = jobs[i];
    ids << job->id();
    if (i > fwe_pane_jobs::LISTED_JOBS)
      continue;
    if (i == fwe_pane_jobs::LISTED_JOBS)
    {
      text += QStringLiteral("\n...");
      continue;
    }
    if (!text.isEmpty())
      text += QStringLiteral("\n");
    const QList<KxQQueueDataJobSegment *> segments = job->jobSegmentList();
    QString list;
    for (int s = 0; s < segments.size() && s < fwe_pane_jobs::LISTED_SEGMENTS; ++s)
    {
      list += segments[s]->id();
      if (s + 1 < segments.size())
        list += tr(", ");
    }
    if (segments.size() > fwe_pane_jobs::LISTED_SEGMENTS)
      list += QStringLiteral("...");
    text += tr("%1 (%2)").arg(job->id(), list);
  }
  const QString question = jobs.size() == 1 ? tr("Cancel job %1?").arg(text)
                                            : tr("Cancel the following jobs?\n\n%1").arg(text);
  // One box per question, deleted when answered.
  QPointer<QMessageBox> box = new QMessageBox(FWEMainWindowServices::existingWindow());
  box->setAttribute(Qt::WA_DeleteOnClose, false);
  setUpJobQuestionBox(box.data());
  box->setText(question);
  // The pane may go while its question is up.
  if (!KxQModalGuard::exec(box.data(), this))
  {
    delete box.data();
    return;
  }
  const bool isYes = !box.isNull() && isYesRole(box.data(), box->clickedButton());
  delete box.data();
  if (!KXQ_ASSERT_TEXT(!myQueueDataPtr.isNull(), "myQueueDataPtr", UNIT))
    return;
  if (!isYes)
    return;
  for (const QString &id : ids)
    if (KxQQueueDataJob *job = myQueueDataPtr->findJob(id))
      myQueueDataPtr->cancelJob(job, QString::fromLatin1(fwe_pane_jobs::CANCEL_REASON));
}

void FWEPaneJobsWidget::onSelectionChanged(const QItemSelection &, const QItemSelection &)
{
  if (myQueueDataPtr.isNull())
    return;
  if (!KXQ_ASSERT_TEXT(myProxyModel != nullptr, "myProxyModel != NULL", UNIT))
    return;
  updateActions();
  if (!KXQ_ASSERT_TEXT(myTreeView->model() != nullptr, "model != NULL", UNIT))
    return;
  QItemSelectionModel *selection = myTreeView->selectionModel();
  if (selection == nullptr)
    return;
  QString robot;
  QString goal;
  QModelIndex index;
  const QModelIndexList rows = selection->selectedRows(0);
  if (!rows.isEmpty())
  {
    const QModelIndex source = myProxyModel->mapToSource(rows.first());
    if (!source.isValid())
      return;
    KxQQueueDataItemBase *item = myQueueDataPtr->itemForIndex(source);
    if (item == nullptr)
      return;
    if (auto *segment = qobject_cast<KxQQueueDataJobSegment *>(item))
    {
      if (segment->job() == nullptr)
        return;
      goal = segment->goalName();
      robot = segment->job()->robotName();
    }
    else
    {
      goal = item->goalName();
      robot = item->robotName();
    }
    index = source;
  }
  if (robot != mySelectedRobotName)
  {
    mySelectedRobotName = robot;
    emit selectedRobotChanged(robot);
  }
  if (goal != mySelectedGoalName)
  {
    mySelectedGoalName = goal;
    emit selectedGoalChanged(goal);
  }
  if (QPersistentModelIndex(index) != mySelectedJobSegmentIndex)
  {
    mySelectedJobSegmentIndex = index;
    emit selectedJobSegmentChanged(index);
  }
}

void FWEPaneJobsWidget::setSelectedRobot(const QString &robotName)
{
  if (robotName == mySelectedRobotName || myQueueDataPtr.isNull())
    return;
  if (!KXQ_ASSERT_TEXT(myProxyModel != nullptr, "myProxyModel != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myTreeView->selectionModel() != nullptr,
                       "ui->treeViewJobs->selectionModel() != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myTreeView->model() != nullptr, "model != NULL", UNIT))
    return;
  // Job rows name no segment: the search looks at each job's segment rows
  // too, and a segment of a job in progress wins over the first match.
  QModelIndex first;
  QModelIndex found;
  for (int row = 0; row < myProxyModel->rowCount() && !found.isValid(); ++row)
  {
    const QModelIndex jobIndex = myProxyModel->index(row, 0);
    for (int child = -1; child < myProxyModel->rowCount(jobIndex); ++child)
    {
      const QModelIndex at =
          child < 0 ? myProxyModel->index(row, KxQQueueData::ROBOT_NAME_COLUMN)
                    : myProxyModel->index(child, KxQQueueData::ROBOT_NAME_COLUMN, jobIndex);
      KxQQueueDataJobSegment *segment =
          myQueueDataPtr->jobSegmentForIndex(myProxyModel->mapToSource(at));
      if (segment == nullptr || segment->robotName() != robotName)
        continue;
      const QModelIndex rowIndex = at.sibling(at.row(), 0);
      if (segment->jobState() == 2)
      {
        found = rowIndex;
        break;
      }
      if (!first.isValid())
        first = rowIndex;
    }
  }
  if (!found.isValid())
    found = first;
  if (!found.isValid())
    return;
  myTreeView->selectionModel()->select(found,
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
  myTreeView->scrollTo(found);
  mySelectedRobotName = robotName;
}

void FWEPaneJobsWidget::showAddDialog()
{
  if (!KXQ_ASSERT_TEXT(!myAddDialog.isNull(), "myAddDialog != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(!myQueueDataPtr.isNull(), "myQueueDataPtr", UNIT))
    return;
  myAddDialog->setPickupPriority(myQueueDataPtr->defaultPickupPriority());
  myAddDialog->setDropoffPriority(myQueueDataPtr->defaultDropoffPriority());
  myAddDialog->exec();
}

void FWEPaneJobsWidget::onAddJobSubmitted()
{
  if (!KXQ_ASSERT_TEXT(!myAddDialog.isNull(), "myAddDialog != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(!myQueueDataPtr.isNull(), "myQueueDataPtr", UNIT))
    return;
  if (KxQQueueDataJob *job = myAddDialog->job())
    myQueueDataPtr->submitJob(job);
}

void FWEPaneJobsWidget::modifySelected(int column)
{
  if (!KXQ_ASSERT_TEXT(myProxyModel != nullptr, "myProxyModel != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(!myQueueDataPtr.isNull(), "myQueueDataPtr", UNIT) ||
      !KXQ_ASSERT_TEXT(myTreeView->model() != nullptr, "model != NULL", UNIT))
    return;
  QItemSelectionModel *selection = myTreeView->selectionModel();
  if (selection == nullptr || selection->selectedRows(0).isEmpty())
    return;
  const QModelIndex row = selection->selectedRows(0).first();
  const QModelIndex source = myProxyModel->mapToSource(row);
  if (!source.isValid())
    return;
  KxQQueueDataJobSegment *segment = myQueueDataPtr->jobSegmentForIndex(source);
  if (segment == nullptr)
    return;
  const bool isModifiable = column == KxQQueueData::GOAL_NAME_COLUMN
                                ? segment->isGoalModifiable()
                                : segment->isPriorityModifiable();
  if (isModifiable)
    myTreeView->edit(row.sibling(row.row(), column));
}

void FWEPaneJobsWidget::onGoalModifyAction()
{
  modifySelected(KxQQueueData::GOAL_NAME_COLUMN);
}
void FWEPaneJobsWidget::onPriorityModifyAction()
{
  modifySelected(KxQQueueData::PRIORITY_COLUMN);
}

KxQQueueDataItemBase *FWEPaneJobsWidget::selectedItem()
{
  if (!KXQ_ASSERT_TEXT(myProxyModel != nullptr, "myProxyModel != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(!myQueueDataPtr.isNull(), "myQueueDataPtr", UNIT))
    return nullptr;
  QItemSelectionModel *selection = myTreeView->selectionModel();
  if (selection == nullptr || selection->selectedRows(0).isEmpty())
    return nullptr;
  const QModelIndex source = myProxyModel->mapToSource(selection->selectedRows(0).first());
  return source.isValid() ? myQueueDataPtr->itemForIndex(source) : nullptr;
}

void FWEPaneJobsWidget::onFindGoalOnMapAction()
{
  if (KxQQueueDataItemBase *item = selectedItem())
    emit viewOnGoal(item->goalName());
}

void FWEPaneJobsWidget::onFindRobotOnMapAction()
{
  if (KxQQueueDataItemBase *item = selectedItem())
    emit viewOnRobot(item->robotName());
}

void FWEPaneJobsWidget::restoreSortState()
{
  if (!KXQ_ASSERT_TEXT(!myUserPrefsPtr.isNull(), "myUserPrefsPtr != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myTreeView->header() != nullptr, "ui->treeViewJobs->header() != NULL", UNIT))
    return;
  myUserPrefsPtr->restoreColumnWidths(myTreeView);
  myTreeView->header()->setSortIndicator(-1, Qt::AscendingOrder);
  myTreeView->header()->setSortIndicator(myUserPrefsPtr->sortIndicatorSection(),
                                         Qt::SortOrder(myUserPrefsPtr->sortIndicatorOrder()));
}

void FWEPaneJobsWidget::saveSortState()
{
  if (!KXQ_ASSERT_TEXT(!myUserPrefsPtr.isNull(), "myUserPrefsPtr", UNIT) ||
      !KXQ_ASSERT_TEXT(myTreeView->header() != nullptr, "ui->treeViewJobs->header() != NULL", UNIT))
    return;
  myUserPrefsPtr->saveColumnWidths(myTreeView);
  myUserPrefsPtr->setSortIndicatorSection(myTreeView->header()->sortIndicatorSection());
  myUserPrefsPtr->setSortIndicatorOrder(int(myTreeView->header()->sortIndicatorOrder()));
}

void FWEPaneJobsWidget::onHeaderSectionClicked(int logicalIndex)
{
  if (logicalIndex == KxQQueueData::ICON_COLUMN)
    myTreeView->header()->setSortIndicator(0, Qt::DescendingOrder);
  saveSortState();
}

void FWEPaneJobsWidget::onHeaderSectionResized()
{
  saveSortState();
}

void FWEPaneJobsWidget::onTreeCustomContextMenuRequested(const QPoint &pos)
{
  updateCancelAction();
  updateTreePopupMenu(pos);
  if (myTreePopupMenu != nullptr)
    myTreePopupMenu->popup(myTreeView->viewport()->mapToGlobal(pos));
}

void FWEPaneJobsWidget::createFilterEditors()
{
  if (!KXQ_ASSERT_TEXT(!myQueueDataPtr.isNull(), "myQueueDataPtr != NULL", UNIT))
    return;
  qDeleteAll(myFilterEditors);
  myFilterEditors.clear();
  QStringList states;
  for (int state = 1; state <= 10; ++state)
    states << KxQQueueData::clientJobSegmentStateName(state);
  QStringList substates;
  for (int substate = 1; substate <= 20; ++substate)
    if (substate < 14 || substate > 16)
      substates << KxQQueueData::jobSegmentSubStateName(substate);
  const int count = myTreeView->header()->count();
  for (int column = 0; column < count; ++column)
  {
    FWEFilterEditorBase *editor = nullptr;
    switch (column)
    {
    case 0:
      editor = new FWETextFilterEditor(myProxyModel, 0, tr("IDs To Display"), QRegExp::Wildcard);
      break;
    case 1:
      editor = new FWETextFilterEditor(myProxyModel, 1, tr("Jobs To Display"), QRegExp::Wildcard);
      break;
    case 4:
      editor =
          new FWETextFilterEditor(myProxyModel, 4, tr("Goal Names To Display"), QRegExp::Wildcard);
      break;
    case 5:
      editor = new FWEValueFilterEditor(myProxyModel, 5, tr("Priorities To Display"), -2147483647,
                                        2147483647, 10, -2147483647, 2147483647, 10);
      break;
    case 6:
      editor =
          new FWETextFilterEditor(myProxyModel, 6, tr("Robot Names To Display"), QRegExp::Wildcard);
      break;
    case 7:
      editor = new FWEListFilterEditor(myProxyModel, 7, tr("States To Display"), states);
      break;
    case 8:
      editor = new FWEListFilterEditor(myProxyModel, 8, tr("Substates To Display"), substates);
      break;
    case 9:
    case 10:
    {
      auto *time = new FWETimeFilterEditor(myProxyModel, column,
                                           column == 9 ? tr("Queued Times To Display")
                                                       : tr("Finished Times To Display"));
      if (!myDataStoreDataPtr.isNull())
        time->setDataStoreData(myDataStoreDataPtr.data());
      editor = time;
      break;
    }
    default:
      break;
    }
    if (editor != nullptr)
    {
      delete myFilterEditors.value(editor->column(), nullptr);
      myFilterEditors.insert(editor->column(), editor);
    }
  }
}

void FWEPaneJobsWidget::onHeaderCustomContextMenuRequested(const QPoint &pos)
{
  createFilterEditors();
  const int column = myTreeView->header()->logicalIndexAt(pos);
  FWEFilterEditorBase *editor = myFilterEditors.value(column, nullptr);
  if (editor == nullptr)
    return;
  QMenu *menu = editor->createMenu(this);
  menu->popup(myTreeView->header()->viewport()->mapToGlobal(pos));
}

void FWEPaneJobsWidget::updateFilterLabel()
{
  if (!KXQ_ASSERT_TEXT(myProxyModel != nullptr, "myProxyModel != NULL", UNIT))
    return;
  myFilterLabel->setText(myProxyModel->filterDescription());
  myFilterContainer->setVisible(myProxyModel->isFilterActive());
}

void FWEPaneJobsWidget::onFilterAboutToChange()
{
  // Every expanded row is a persistent index that each removed row of the
  // new filter walks through: with thousands of jobs expanded a filter
  // took seconds. The expanded jobs are set aside and come back after.
  if (myProxyModel == nullptr || myTreeView == nullptr)
    return;
  myParkedExpandedJobIds.clear();
  const int rows = myProxyModel->rowCount();
  for (int row = 0; row < rows; ++row)
  {
    const QModelIndex index = myProxyModel->index(row, 0);
    if (myTreeView->isExpanded(index))
      myParkedExpandedJobIds.insert(index.data(KxQQueueData::JobIdRole).toString());
  }
  myIsExpansionParked = !myParkedExpandedJobIds.isEmpty();
  if (myIsExpansionParked)
    myTreeView->collapseAll();
}

void FWEPaneJobsWidget::onFilterChanged()
{
  if (myIsExpansionParked && myProxyModel != nullptr && myTreeView != nullptr)
  {
    myIsExpansionParked = false;
    const int rows = myProxyModel->rowCount();
    for (int row = 0; row < rows; ++row)
    {
      const QModelIndex index = myProxyModel->index(row, 0);
      if (myParkedExpandedJobIds.contains(index.data(KxQQueueData::JobIdRole).toString()))
        myTreeView->setExpanded(index, true);
    }
    myParkedExpandedJobIds.clear();
  }
  updateFilterLabel();
}

void FWEPaneJobsWidget::resetFiltering()
{
  if (KXQ_ASSERT_TEXT(myProxyModel != nullptr, "myProxyModel != NULL", UNIT))
    myProxyModel->clearAllFilters();
}

void FWEPaneJobsWidget::onResetFilteringAction()
{
  resetFiltering();
}
void FWEPaneJobsWidget::onExpandClicked()
{
  myTreeView->expandAll();
}
void FWEPaneJobsWidget::onCollapseClicked()
{
  myTreeView->collapseAll();
}
void FWEPaneJobsWidget::onAddClicked()
{
  showAddDialog();
}
void FWEPaneJobsWidget::onAddJobAction()
{
  showAddDialog();
}
void FWEPaneJobsWidget::onCancelClicked()
{
  cancelSelectedJobs();
}
void FWEPaneJobsWidget::onCancelJobsAction()
{
  cancelSelectedJobs();
}
void FWEPaneJobsWidget::onAddJobEnabledChanged(bool isEnabled)
{
  myAddButton->setEnabled(isEnabled);
}
void FWEPaneJobsWidget::onCancelJobsEnabledChanged(bool)
{
  updateActions();
}

void FWEPaneJobsWidget::onMapDataLoaded()
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  myMapDataPtr = toolkit != nullptr ? toolkit->getMapData() : nullptr;
  if (KXQ_ASSERT_TEXT(myGoalDelegate != nullptr, "myGoalDelegate != NULL", UNIT))
    myGoalDelegate->setMapData(myMapDataPtr.data());
  if (KXQ_ASSERT_TEXT(!myAddDialog.isNull(), "myAddDialog != NULL", UNIT))
    myAddDialog->setMapData(myMapDataPtr.data());
}

void FWEPaneJobsWidget::onQueueDataDestroyed(QObject *obj)
{
  if (obj == nullptr || obj != static_cast<QObject *>(myQueueDataPtr.data()))
  {
    // The guarded pointer is already null while its object is destroyed.
    if (!myQueueDataPtr.isNull())
      return;
  }
  qDebug("FWEPaneJobsWidget::onQueueDataDestroyed() %d", myRobotId);
  myQueueDataPtr = nullptr;
  if (myProxyModel != nullptr)
    myProxyModel->setSourceModel(nullptr);
}

void FWEPaneJobsWidget::keyPressEvent(QKeyEvent *e)
{
  if (e->key() == Qt::Key_Delete)
    cancelSelectedJobs();
  QWidget::keyPressEvent(e);
}

// ---------------------------------------------------------------- pane

FWEPaneJobs::FWEPaneJobs(QWidget *fleetWindow, QWidget *parent)
    : FWEMainSplitterPane(fleetWindow, parent, nullptr), myJobsDashboard(nullptr),
      myJobsWidget(nullptr), myPaneRobotId(0)
{
  if (FWEMainWindowServices *main = FWEMainWindowServices::existingIt())
    myUserPrefsPtr = qobject_cast<FWEPaneJobsUserPrefs *>(main->userPrefsOfType(13));
  KXQ_ASSERT_TEXT(!myUserPrefsPtr.isNull(), "myUserPrefsPtr", UNIT);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (!KXQ_ASSERT_TEXT(fleetWindow != nullptr, "fleetWindow != NULL", UNIT))
    return;
  myJobsDashboard = new FWEJobsDashboardWidget(myUserPrefsPtr.data(), this);
  layout->addWidget(myJobsDashboard);
  myJobsWidget = new FWEPaneJobsWidget(myUserPrefsPtr.data(), this);
  layout->addWidget(myJobsWidget, 1);
  connect(myJobsWidget, &FWEPaneJobsWidget::selectedRobotChanged, this,
          &FWEPaneJobs::selectedRobotChanged);
  connect(myJobsWidget, &FWEPaneJobsWidget::selectedGoalChanged, this,
          &FWEPaneJobs::selectedGoalChanged);
  connect(myJobsWidget, &FWEPaneJobsWidget::selectedJobSegmentChanged, this,
          &FWEPaneJobs::selectedJobSegmentChanged);
  connect(myJobsWidget, &FWEPaneJobsWidget::selectedJobIdChanged, this,
          &FWEPaneJobs::selectedJobIdChanged);
  connect(myJobsWidget, &FWEPaneJobsWidget::viewOnGoal, this, &FWEPaneJobs::viewOnGoal);
  connect(myJobsWidget, &FWEPaneJobsWidget::viewOnRobot, this, &FWEPaneJobs::viewOnRobot);
}

FWEPaneJobs::~FWEPaneJobs() = default;

FWEPaneJobsUserPrefs *FWEPaneJobs::userPrefs()
{
  return myUserPrefsPtr.data();
}

void FWEPaneJobs::setInitialFocus() {}

void FWEPaneJobs::setRobotId(int robotId)
{
  if (robotId != 0)
    if (KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId))
      toolkit->getQueueData();
  myPaneRobotId = robotId;
  if (myJobsDashboard != nullptr)
    myJobsDashboard->setRobotId(robotId);
  if (myJobsWidget != nullptr)
    myJobsWidget->setRobotId(robotId);
}

void FWEPaneJobs::setSelectedRobot(const QString &robotName)
{
  if (!KXQ_ASSERT_TEXT(myJobsWidget != nullptr, "myJobsWidget != NULL", UNIT))
    return;
  QElapsedTimer clock;
  clock.start();
  myJobsWidget->setSelectedRobot(robotName);
  qDebug() << "FWEPaneJobs::setSelectedRobot() robot = " << robotName
           << "msecs =" << clock.elapsed();
}

void FWEPaneJobs::replaceRobotId(int oldRobotId, int newRobotId)
{
  if (oldRobotId == myPaneRobotId)
    setRobotId(newRobotId);
}
