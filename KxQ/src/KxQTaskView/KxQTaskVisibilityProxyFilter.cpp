#include "KxQTaskView/KxQTaskVisibilityProxyFilter.h"

#include "KxQCore/KxQChangeStamp.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQLaterTurn.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskModelInterface.h"

#include <QElapsedTimer>

#include <algorithm>

namespace
{
const char *UNIT = "KxQTaskView/KxQTaskVisibilityProxyFilter";
typedef KxQTaskModelInterface I;

QString &everyBeforeText()
{
  static QString text;
  return text;
}

QString &everyAfterText()
{
  static QString text;
  return text;
}

KxQTaskData *taskOfIndex(const QModelIndex &index)
{
  return static_cast<KxQTaskData *>(index.data(I::TASK_POINTER_ROLE).value<void *>());
}

bool hasTasks(KxQTaskData *child)
{
  return child != nullptr && child->childTaskCount() > 0;
}

} // namespace

KxQTaskVisibilityProxyFilter::KxQTaskVisibilityProxyFilter(QObject *parent, int defaultFlags)
    : QSortFilterProxyModel(parent), myDefaultFlags(defaultFlags),
      myRefilteredDefaultFlags(defaultFlags), myMacroFlags(MACRO_FLAGS), myIsFilterSuspended(false),
      myIsRefilterPending(false)
{
  if (everyBeforeText().isNull())
  {
    everyBeforeText() = KxQMapData::everyTaskListShortText(0);
    everyAfterText() = KxQMapData::everyTaskListShortText(1);
  }
  // Connected before any view so that the kept parents go first and come
  // back while the views look at the rows.
  typedef KxQTaskVisibilityProxyFilter Self;
  connect(this, &QAbstractItemModel::rowsAboutToBeRemoved, this, &Self::keepParents);
  connect(this, &QAbstractItemModel::rowsAboutToBeInserted, this, &Self::keepParents);
  forgetParentsOnChangesOf(this, false);
}

KxQTaskVisibilityProxyFilter::~KxQTaskVisibilityProxyFilter() = default;

void KxQTaskVisibilityProxyFilter::setSourceModel(QAbstractItemModel *model)
{
  if (QAbstractItemModel *old = sourceModel())
  {
    disconnect(old, nullptr, this, SLOT(forgetParents()));
    disconnect(old, &QAbstractItemModel::rowsInserted, this,
               &KxQTaskVisibilityProxyFilter::doInvalidateFilter);
    disconnect(old, &QAbstractItemModel::rowsRemoved, this,
               &KxQTaskVisibilityProxyFilter::doInvalidateFilter);
    disconnect(old, &QAbstractItemModel::dataChanged, this,
               &KxQTaskVisibilityProxyFilter::handleDataChanged);
    disconnect(old, &QAbstractItemModel::rowsInserted, this,
               &KxQTaskVisibilityProxyFilter::handleSourceRowsChanged);
    disconnect(old, &QAbstractItemModel::rowsRemoved, this,
               &KxQTaskVisibilityProxyFilter::handleSourceRowsChanged);
  }
  forgetParents();
  forgetGoals();
  myShownList = QPersistentModelIndex();
  mySourceTasks = dynamic_cast<KxQTaskModelInterface *>(model);
  QSortFilterProxyModel::setSourceModel(model);
  if (model == nullptr)
    return;
  // Any change of the source's rows may move this model's bookkeeping.
  forgetParentsOnChangesOf(model, true);
  connect(model, &QAbstractItemModel::rowsInserted, this,
          &KxQTaskVisibilityProxyFilter::doInvalidateFilter);
  connect(model, &QAbstractItemModel::rowsRemoved, this,
          &KxQTaskVisibilityProxyFilter::doInvalidateFilter);
  connect(model, &QAbstractItemModel::dataChanged, this,
          &KxQTaskVisibilityProxyFilter::handleDataChanged);
  connect(model, &QAbstractItemModel::rowsInserted, this,
          &KxQTaskVisibilityProxyFilter::handleSourceRowsChanged);
  connect(model, &QAbstractItemModel::rowsRemoved, this,
          &KxQTaskVisibilityProxyFilter::handleSourceRowsChanged);
}

void KxQTaskVisibilityProxyFilter::forgetParentsOnChangesOf(QAbstractItemModel *model,
                                                            bool isRowsAboutToChange)
{
  typedef KxQTaskVisibilityProxyFilter Self;
  typedef QAbstractItemModel Model;
  if (isRowsAboutToChange)
  {
    connect(model, &Model::rowsAboutToBeInserted, this, &Self::forgetParents);
    connect(model, &Model::rowsAboutToBeRemoved, this, &Self::forgetParents);
  }
  connect(model, &Model::rowsInserted, this, &Self::forgetParents);
  connect(model, &Model::rowsRemoved, this, &Self::forgetParents);
  connect(model, &Model::rowsAboutToBeMoved, this, &Self::forgetParents);
  connect(model, &Model::rowsMoved, this, &Self::forgetParents);
  connect(model, &Model::columnsAboutToBeRemoved, this, &Self::forgetParents);
  connect(model, &Model::columnsAboutToBeInserted, this, &Self::forgetParents);
  connect(model, &Model::columnsRemoved, this, &Self::forgetParents);
  connect(model, &Model::columnsInserted, this, &Self::forgetParents);
  connect(model, &Model::layoutAboutToBeChanged, this, &Self::forgetParents);
  connect(model, &Model::layoutChanged, this, &Self::forgetParents);
  connect(model, &Model::modelAboutToBeReset, this, &Self::forgetParents);
  connect(model, &Model::modelReset, this, &Self::forgetParents);
}

void KxQTaskVisibilityProxyFilter::resetInternalData()
{
  QSortFilterProxyModel::resetInternalData();
  myFlagsPerTask.clear();
  myParentFacts = ParentFacts();
  forgetParents();
  forgetGoals();
}

void KxQTaskVisibilityProxyFilter::setShownList(const QModelIndex &sourceList)
{
  if (sourceList.isValid() &&
      (sourceList.model() != sourceModel() || sourceList.parent().isValid()))
    return;
  myShownList = sourceList;
  invalidateFilter();
}

void KxQTaskVisibilityProxyFilter::revealRowsInSteps(const QModelIndex &sourceParent, int firstRows)
{
  if (sourceModel() == nullptr || !sourceParent.isValid() ||
      sourceParent.model() != sourceModel() || sourceModel()->rowCount(sourceParent) <= firstRows)
    return;
  myRevealParent = sourceParent;
  myRevealedRows = std::max(1, firstRows);
  myRevealStep = myRevealedRows;
  myParentFacts = ParentFacts();
  refilter();
  KxQLaterTurn::run(this, [this] { revealStep(); });
}

void KxQTaskVisibilityProxyFilter::revealStep()
{
  if (myRevealedRows < 0)
    return;
  // About 15 ms a step, whatever the machine: the step's rows are sorted
  // and joined; the views lay them out at a turn of their own.
  QElapsedTimer clock;
  clock.start();
  const int rows = myRevealParent.isValid() && sourceModel() != nullptr
                       ? sourceModel()->rowCount(myRevealParent)
                       : 0;
  myRevealedRows += myRevealStep;
  const bool isDone = myRevealedRows >= rows;
  if (isDone)
  {
    myRevealedRows = -1;
    myRevealParent = QModelIndex();
  }
  myParentFacts = ParentFacts();
  refilter();
  const qint64 msec = std::max<qint64>(1, clock.elapsed());
  myRevealStep = int(std::min<qint64>(4 * qint64(myRevealStep),
                                      std::max<qint64>(500, qint64(myRevealStep) * 8 / msec)));
  if (!isDone)
    KxQLaterTurn::run(this, [this] { revealStep(); });
}

void KxQTaskVisibilityProxyFilter::forgetGoals()
{
  myMappedGoals.clear();
  myEmptyGoalParents.clear();
  myLastEmptyGoalParent = nullptr;
  myLastEmptyGoalParentRow = -1;
  myLastEmptyGoalSibling = nullptr;
  myChangedGoals.clear();
}

void KxQTaskVisibilityProxyFilter::keepParents()
{
  forgetParents();
  myIsKeepingParents = true;
}

void KxQTaskVisibilityProxyFilter::forgetParents()
{
  // A mapping that went may come back at the same address for another
  // parent.
  myHasFlagsSibling = false;
  myLastEmptyGoalSibling = nullptr;
  if (myHasKeptTexts)
  {
    myHasKeptTexts = false;
    for (KeptText &kept : myTexts)
      kept = KeptText();
  }
  if (!myIsKeepingParents)
    return;
  myIsKeepingParents = false;
  for (KeptParent &kept : myParents)
    kept = KeptParent();
}

QModelIndex KxQTaskVisibilityProxyFilter::parent(const QModelIndex &child) const
{
  // The rows under one parent share its internal pointer.
  if (!myIsKeepingParents || child.model() != this || child.internalPointer() == nullptr)
    return QSortFilterProxyModel::parent(child);
  // A few parents serve most rows: a small table, a slot per pointer.
  const void *pointer = child.internalPointer();
  KeptParent &kept = myParents[(reinterpret_cast<quintptr>(pointer) >> 4) % KEPT_PARENTS];
  if (kept.pointer != pointer)
  {
    kept.parent = QSortFilterProxyModel::parent(child);
    kept.pointer = pointer;
  }
  return kept.parent;
}

void KxQTaskVisibilityProxyFilter::refilter()
{
  if (myIsFilterSuspended)
    return;
  // A re-filter scheduled before this one has nothing left to do.
  myIsRefilterPending = false;
  const bool isBroad = mayHideRows(myRefilteredDefaultFlags, myDefaultFlags);
  myRefilteredDefaultFlags = myDefaultFlags;
  if (isBroad)
    emit broadRefilterAboutToStart();
  myParentFacts = ParentFacts();
  // Read before the rows are: a change made meanwhile moves the stamp on.
  myRefilterStamp = KxQChangeStamp::current();
  myHasRefilterStamp = true;
  myIsRefiltering = true;
  invalidateFilter();
  myIsRefiltering = false;
  myParentFacts = ParentFacts();
  forgetParents();
  noteGoalRowsShown();
  if (isBroad)
    emit broadRefilterFinished();
}

bool KxQTaskVisibilityProxyFilter::mayHideRows(int from, int to)
{
  // Per rule the rows shown under a higher rank include those of a lower.
  auto everyRank = [](int flags) {
    return flags & SHOW_EVERY_LISTS ? 2 : flags & SHOW_EVERY_LISTS_WITH_TASKS ? 1 : 0;
  };
  auto ownRank = [](int flags)
  {
    return flags & SHOW_OWN_LISTS                      ? 3
           : flags & SHOW_OWN_LISTS_WHEN_ONE_HAS_TASKS ? 2
           : flags & SHOW_OWN_LISTS_WITH_TASKS         ? 1
                                                       : 0;
  };
  return everyRank(to) < everyRank(from) || ownRank(to) < ownRank(from) ||
         ((from & SHOW_DRIVE_WHEN_TASKS) && !(to & SHOW_DRIVE_WHEN_TASKS));
}

void KxQTaskVisibilityProxyFilter::scheduleRefilter()
{
  // Once the source's change is complete, and once for any number of
  // changes in one turn of the event loop.
  if (myIsRefilterPending)
    return;
  myIsRefilterPending = true;
  QMetaObject::invokeMethod(this, "runScheduledRefilter", Qt::QueuedConnection);
}

void KxQTaskVisibilityProxyFilter::runScheduledRefilter()
{
  if (!myIsRefilterPending)
    return;
  myIsRefilterPending = false;
  refilter();
}

void KxQTaskVisibilityProxyFilter::doInvalidateFilter(const QModelIndex &, int, int)
{
  scheduleRefilter();
}

void KxQTaskVisibilityProxyFilter::handleDataChanged(const QModelIndex &left,
                                                     const QModelIndex &right)
{
  // The rows of a change share their parent: the walk up is taken once.
  if (!myEmptyGoalParents.isEmpty() && left.isValid() && right.isValid())
    for (int row = left.row(); row <= right.row(); ++row)
      noteGoalChange(row == left.row() ? left : left.sibling(row, 0), row == left.row());
  // A change announced late (a model gathers its changes for a turn) that
  // was made before the last re-filter read the rows leaves nothing to do.
  if (myHasRefilterStamp && KxQChangeStamp::current() == myRefilterStamp)
    return;
  scheduleRefilter();
}

int KxQTaskVisibilityProxyFilter::flagsOf(KxQTaskData *task) const
{
  const auto it = myFlagsPerTask.constFind(task);
  if (it != myFlagsPerTask.constEnd())
    return it.value();
  KxQTaskData *parent = task->parentTask();
  return parent != nullptr && parent->executesMacro() ? myMacroFlags : myDefaultFlags;
}

const KxQTaskVisibilityProxyFilter::ParentFacts &
KxQTaskVisibilityProxyFilter::parentFacts(const QModelIndex &sourceParent) const
{
  // Within a re-filter, or while no subject changes (a mapping made at
  // once asks of every row of one parent), the facts hold.
  ParentFacts &facts = myParentFacts;
  const quint64 stamp = KxQChangeStamp::current();
  if ((myIsRefiltering || (facts.hasStamp && facts.stamp == stamp)) &&
      facts.model == sourceParent.model() && facts.pointer == sourceParent.internalPointer() &&
      facts.row == sourceParent.row() && facts.column == sourceParent.column())
    return facts;
  facts = ParentFacts();
  facts.hasStamp = true;
  facts.stamp = stamp;
  facts.model = sourceParent.model();
  facts.pointer = sourceParent.internalPointer();
  facts.row = sourceParent.row();
  facts.column = sourceParent.column();
  facts.task = sourceTaskOf(sourceParent);
  if (facts.task != nullptr && facts.task->isGoalTask())
  {
    facts.isGoal = true;
    facts.flags = flagsOf(facts.task);
  }
  return facts;
}

KxQTaskData *KxQTaskVisibilityProxyFilter::sourceTaskOf(const QModelIndex &sourceIndex) const
{
  if (mySourceTasks != nullptr && sourceIndex.model() == sourceModel())
    return mySourceTasks->taskForIndex(sourceIndex);
  return taskOfIndex(sourceIndex);
}

KxQTaskData *KxQTaskVisibilityProxyFilter::childAt(ParentFacts &facts, int position)
{
  if (!facts.isChildKnown[position])
  {
    facts.children[position] = facts.task->childTask(position);
    facts.isChildKnown[position] = true;
  }
  return facts.children[position];
}

bool KxQTaskVisibilityProxyFilter::childHasTasks(ParentFacts &facts, int position)
{
  if (facts.hasTasks[position] < 0)
    facts.hasTasks[position] = hasTasks(childAt(facts, position)) ? 1 : 0;
  return facts.hasTasks[position] != 0;
}

bool KxQTaskVisibilityProxyFilter::ownListHasTasks(ParentFacts &facts, int position)
{
  // Asked of the goal's list itself (a list not made yet holds nothing):
  // the row that stands for it is not made to say so.
  if (facts.hasTasks[position] < 0)
    facts.hasTasks[position] = facts.task->isTaskListEmpty(position == 1 ? 1 : 2) ? 0 : 1;
  return facts.hasTasks[position] != 0;
}

bool KxQTaskVisibilityProxyFilter::isChildShown(ParentFacts &facts, int position)
{
  KxQTaskData *child = childAt(facts, position);
  return child != nullptr && child->isVisible();
}

bool KxQTaskVisibilityProxyFilter::acceptsGoalRow(ParentFacts &facts, int sourceRow)
{
  // The flags decide before a row is looked at: the parts of a goto task
  // that no flag shows are never asked for, so they need not be made.
  const int flags = facts.flags;
  switch (sourceRow)
  {
  case 0:
  case 4:
    if (flags & SHOW_EVERY_LISTS)
      return isChildShown(facts, sourceRow);
    return (flags & SHOW_EVERY_LISTS_WITH_TASKS) && isChildShown(facts, sourceRow) &&
           childHasTasks(facts, sourceRow);
  case 1:
  case 3:
    if (flags & SHOW_OWN_LISTS)
      return isChildShown(facts, sourceRow);
    if (flags & SHOW_OWN_LISTS_WHEN_ONE_HAS_TASKS)
      return (ownListHasTasks(facts, 1) || ownListHasTasks(facts, 3)) &&
             isChildShown(facts, sourceRow);
    return (flags & SHOW_OWN_LISTS_WITH_TASKS) && ownListHasTasks(facts, sourceRow) &&
           isChildShown(facts, sourceRow);
  case 2:
    if (!(flags & SHOW_DRIVE_WHEN_TASKS) ||
        qobject_cast<KxQMapData *>(facts.task->owner()) == nullptr || !isChildShown(facts, 2))
      return false;
    for (int position : {0, 4})
      if (isChildShown(facts, position) && childHasTasks(facts, position))
        return true;
    for (int position : {1, 3})
      if (ownListHasTasks(facts, position))
        return true;
    return false;
  default:
    return false;
  }
}

bool KxQTaskVisibilityProxyFilter::filterAcceptsRow(int sourceRow,
                                                    const QModelIndex &sourceParent) const
{
  if (!sourceParent.isValid())
    return !myShownList.isValid() || sourceRow == myShownList.row();
  if (myRevealedRows >= 0 && sourceRow >= myRevealedRows && sourceParent == myRevealParent)
    return false;
  // Outside a re-filter the facts are found afresh for each row.
  ParentFacts &facts = const_cast<ParentFacts &>(parentFacts(sourceParent));
  KxQTaskData *task = facts.task;
  if (task == nullptr)
    return false;
  if (!facts.isGoal)
  {
    KxQTaskData *child = task->childTask(sourceRow);
    return child != nullptr && child->isVisible();
  }
  // Only the goal's own bookkeeping asks of its rows: from now on it is
  // what tells the views of them.
  myMappedGoals.insert(task);
  return acceptsGoalRow(facts, sourceRow);
}

bool KxQTaskVisibilityProxyFilter::isAnsweredByFlags(int flags)
{
  // Rows that hang on a goal's own lists alone: the lists of every goal,
  // and the drive that follows them, change for all goals at once.
  return !(flags & (SHOW_EVERY_LISTS | SHOW_EVERY_LISTS_WITH_TASKS | SHOW_DRIVE_WHEN_TASKS |
                    SHOW_OWN_LISTS));
}

bool KxQTaskVisibilityProxyFilter::goalShowsRows(KxQTaskData *task, int flags,
                                                 const QModelIndex &sourceIndex) const
{
  ParentFacts facts;
  facts.task = task;
  facts.isGoal = true;
  facts.flags = flags;
  // Under these flags only the goal's own lists show rows, and only with
  // tasks: a goal whose lists hold none (or are not made yet) has none (a
  // long goal list is asked this for every goal).
  if (isAnsweredByFlags(facts.flags) && !ownListHasTasks(facts, 1) && !ownListHasTasks(facts, 3))
    return false;
  const int rows = sourceModel()->rowCount(sourceIndex);
  for (int row = 0; row < rows && row < 5; ++row)
    if (acceptsGoalRow(facts, row))
      return true;
  return false;
}

bool KxQTaskVisibilityProxyFilter::hasChildren(const QModelIndex &parent) const
{
  // A view asks this of every row it lays out. A goto task that shows none
  // of its rows is answered without their bookkeeping, which a long goal
  // list would make for every goal; the views hear of its rows once they
  // show (noteGoalRowsShown).
  if (parent.isValid() && parent.model() == this && sourceModel() != nullptr)
  {
    const QModelIndex source = mapToSource(parent);
    if (myAnnouncedGoal.isValid() && source == myAnnouncedGoal)
      return false;
    KxQTaskData *task = source.isValid() ? sourceTaskOf(source) : nullptr;
    if (task != nullptr && task->isGoalTask() && !myMappedGoals.contains(task))
    {
      // The rows of one parent share its internal pointer and, but for
      // flags of their own, their flags.
      int flags = 0;
      const auto own = myFlagsPerTask.constFind(task);
      if (own != myFlagsPerTask.constEnd())
        flags = own.value();
      else
      {
        if (parent.internalPointer() != myFlagsSibling || !myHasFlagsSibling)
        {
          myFlagsSibling = parent.internalPointer();
          myFlagsSiblingValue = flagsOf(task);
          myHasFlagsSibling = true;
        }
        flags = myFlagsSiblingValue;
      }
      if (isAnsweredByFlags(flags) && !goalShowsRows(task, flags, source))
      {
        if (parent.internalPointer() != myLastEmptyGoalSibling)
        {
          myLastEmptyGoalSibling = parent.internalPointer();
          noteEmptyGoalParent(parent.parent());
        }
        return false;
      }
    }
  }
  return QSortFilterProxyModel::hasChildren(parent);
}

void KxQTaskVisibilityProxyFilter::noteEmptyGoalParent(const QModelIndex &proxyParent) const
{
  // Goals sit under a few parents (the lists, routes, macros): each is kept
  // once, to find its goals again when every goal may have changed. The
  // rows of one parent share its internal pointer.
  const void *key = proxyParent.internalPointer();
  if (key == myLastEmptyGoalParent && proxyParent.row() == myLastEmptyGoalParentRow)
    return;
  myLastEmptyGoalParent = key;
  myLastEmptyGoalParentRow = proxyParent.row();
  const QPersistentModelIndex source(mapToSource(proxyParent));
  if (!myEmptyGoalParents.contains(source))
    myEmptyGoalParents.append(source);
}

void KxQTaskVisibilityProxyFilter::noteEveryEmptyGoalChanged()
{
  // Every goal answered empty is checked again by the re-filter.
  if (sourceModel() == nullptr)
    return;
  for (const QPersistentModelIndex &parent : qAsConst(myEmptyGoalParents))
  {
    if (!parent.isValid())
      continue;
    const int rows = sourceModel()->rowCount(parent);
    for (int row = 0; row < rows; ++row)
    {
      const QModelIndex child = sourceModel()->index(row, 0, parent);
      KxQTaskData *task = sourceTaskOf(child);
      if (task != nullptr && task->isGoalTask() && !myMappedGoals.contains(task))
        myChangedGoals.append(QPersistentModelIndex(child));
    }
  }
}

void KxQTaskVisibilityProxyFilter::noteGoalChange(const QModelIndex &sourceIndex, bool isWalkUp)
{
  // The goal of a changed row, or above it, may show rows now; one whose
  // rows this model keeps is told of them by the re-filter.
  if (myEmptyGoalParents.isEmpty())
    return;
  bool isNoted = false;
  for (QModelIndex row = sourceIndex; row.isValid(); row = isWalkUp ? row.parent() : QModelIndex())
  {
    KxQTaskData *task = sourceTaskOf(row);
    if (task != nullptr && task->isGoalTask() && !myMappedGoals.contains(task))
    {
      myChangedGoals.append(QPersistentModelIndex(row));
      isNoted = true;
    }
  }
  // At once, as the source's change is complete: before anything else
  // asks of the goal's rows, which would keep them unannounced.
  if (isNoted)
    noteGoalRowsShown();
}

void KxQTaskVisibilityProxyFilter::handleSourceRowsChanged(const QModelIndex &parent, int, int)
{
  noteGoalChange(parent, true);
}

void KxQTaskVisibilityProxyFilter::noteGoalRowsShown()
{
  // A goal answered empty that shows rows now gets them as a view would
  // have had them announced.
  if (myIsFilterSuspended)
    return;
  const QList<QPersistentModelIndex> changed = myChangedGoals;
  myChangedGoals.clear();
  for (const QPersistentModelIndex &row : changed)
  {
    if (!row.isValid())
      continue;
    KxQTaskData *task = sourceTaskOf(row);
    if (task == nullptr || myMappedGoals.contains(task))
      continue;
    const int flags = flagsOf(task);
    if (isAnsweredByFlags(flags) && !goalShowsRows(task, flags, row))
      continue;
    const QModelIndex proxy = mapFromSource(row);
    if (!proxy.isValid())
      continue;
    // The rows its bookkeeping will hold; until the announcement has begun
    // the goal still has none (a sorting proxy above keeps its own count).
    ParentFacts facts;
    facts.task = task;
    facts.isGoal = true;
    facts.flags = flagsOf(task);
    int rows = 0;
    for (int sourceRow = 0; sourceRow < sourceModel()->rowCount(row) && sourceRow < 5; ++sourceRow)
      if (acceptsGoalRow(facts, sourceRow))
        ++rows;
    if (rows == 0)
      continue;
    myAnnouncedGoal = row;
    beginInsertRows(proxy, 0, rows - 1);
    myAnnouncedGoal = QModelIndex();
    QSortFilterProxyModel::rowCount(proxy);
    endInsertRows();
  }
}

int KxQTaskVisibilityProxyFilter::rowCount(const QModelIndex &parent) const
{
  // A goal whose rows are being announced has none until they come.
  if (myAnnouncedGoal.isValid() && parent.isValid() && mapToSource(parent) == myAnnouncedGoal)
    return 0;
  return QSortFilterProxyModel::rowCount(parent);
}

QVariant KxQTaskVisibilityProxyFilter::data(const QModelIndex &index, int role) const
{
  if (role == Qt::DisplayRole && myIsRefiltering && index.model() == this &&
      index.internalPointer() != nullptr)
  {
    // While a re-filter runs no text changes; a sorting view compares each
    // added row's text a few times.
    const void *pointer = index.internalPointer();
    const quintptr slot = (reinterpret_cast<quintptr>(pointer) >> 4) + quintptr(index.row()) * 2 +
                          quintptr(index.column());
    KeptText &kept = myTexts[slot % KEPT_TEXTS];
    if (kept.pointer != pointer || kept.row != index.row() || kept.column != index.column())
    {
      kept.text = QSortFilterProxyModel::data(index, role);
      kept.pointer = pointer;
      kept.row = index.row();
      kept.column = index.column();
      myHasKeptTexts = true;
    }
    return kept.text;
  }
  if (role != TASK_VISIBILITY_FLAGS_ROLE)
    return QSortFilterProxyModel::data(index, role);
  KxQTaskData *task = index.isValid() ? taskOfIndex(index) : nullptr;
  return static_cast<unsigned int>(task != nullptr ? myFlagsPerTask.value(task, myDefaultFlags)
                                                   : myDefaultFlags);
}

bool KxQTaskVisibilityProxyFilter::setData(const QModelIndex &index, const QVariant &value,
                                           int role)
{
  if (role == SUSPEND_FILTER_ROLE)
  {
    if (value.toBool())
    {
      myIsFilterSuspended = true;
    }
    else if (myIsFilterSuspended)
    {
      myIsFilterSuspended = false;
      refilter();
    }
    return false;
  }
  if (role != TASK_VISIBILITY_FLAGS_ROLE)
    return QSortFilterProxyModel::setData(index, value, role);
  const int flags = static_cast<int>(value.toUInt());
  bool isChanged = false;
  if (index.isValid())
  {
    KxQTaskData *task = taskOfIndex(index);
    if (task == nullptr)
      return true;
    const auto it = myFlagsPerTask.find(task);
    if (it != myFlagsPerTask.end() && it.value() != flags)
    {
      myFlagsPerTask.erase(it);
      isChanged = true;
    }
    if (flags != myDefaultFlags && !myFlagsPerTask.contains(task))
    {
      myFlagsPerTask.insert(task, flags);
      isChanged = true;
    }
    // Checked by the re-filter, under the new flags.
    if (isChanged && task->isGoalTask() && !myMappedGoals.contains(task) && index.model() == this)
      myChangedGoals.append(QPersistentModelIndex(mapToSource(index)));
  }
  else if (flags != myDefaultFlags)
  {
    myDefaultFlags = flags;
    isChanged = true;
    noteEveryEmptyGoalChanged();
  }
  if (isChanged)
  {
    myParentFacts = ParentFacts();
    myHasFlagsSibling = false;
    refilter();
  }
  return true;
}

Qt::ItemFlags KxQTaskVisibilityProxyFilter::flags(const QModelIndex &index) const
{
  if (!KXQ_ASSERT_TEXT(index.isValid(), "index.isValid()", UNIT) ||
      !KXQ_ASSERT_TEXT(sourceModel() != nullptr, "sourceModel() != NULL", UNIT))
    return Qt::NoItemFlags;
  // Columns pass unfiltered: a source whose rows share their column's
  // flags answers without the row being mapped.
  Qt::ItemFlags uniform;
  if (mySourceTasks != nullptr && mySourceTasks->uniformRowFlags(index.column(), &uniform))
    return uniform;
  const QModelIndex source = mapToSource(index);
  if (!KXQ_ASSERT_TEXT(source.isValid(), "sourceIndex.isValid()", UNIT))
    return Qt::NoItemFlags;
  return sourceModel()->flags(source);
}

const KxQTaskVisibilityProxyFilter::SortEntry &
KxQTaskVisibilityProxyFilter::sortEntry(const QModelIndex &index) const
{
  // What a sort compares of a row, found once per row while no subject
  // changes: a sort of n rows compares each row about log n times. The
  // entries stand by row, each with the index it was found for: a sort
  // takes the rows of one parent, whose rows are then found at once.
  const quint64 stamp = KxQChangeStamp::current();
  if (stamp != mySortStamp || index.model() != mySortModel)
  {
    forgetSortEntries();
    mySortStamp = stamp;
    mySortModel = index.model();
  }
  const size_t row = size_t(index.row());
  if (row >= mySortEntries.size())
  {
    if (mySortEntries.empty())
      // The entries go once the sort that read them is over.
      QMetaObject::invokeMethod(
          const_cast<KxQTaskVisibilityProxyFilter *>(this), [this] { forgetSortEntries(); },
          Qt::QueuedConnection);
    mySortEntries.resize(row + 1);
  }
  SortEntry &entry = mySortEntries[row];
  if (entry.isFound && entry.pointer == index.internalPointer() && entry.column == index.column())
    return entry;
  entry = SortEntry();
  entry.isFound = true;
  entry.pointer = index.internalPointer();
  entry.column = index.column();
  const QModelIndex parentIndex = index.parent();
  entry.isSecondLevel = parentIndex.isValid() && !parentIndex.parent().isValid();
  if (entry.isSecondLevel)
  {
    entry.isSpecial =
        parentIndex.data(I::TASK_LIST_TYPE_ROLE).toInt() == KxQMapData::SPECIAL_TASK_LIST;
    // Ranked by its name with the rest of its list (a goal of a map as it
    // was loaded): the rank orders its row as the name, its display text,
    // would. Its text is read only to compare it with a row not so ranked.
    KxQTaskData *task = index.column() == I::TASK_DISPLAY_COLUMN && !entry.isSpecial
                            ? sourceTaskOf(index)
                            : nullptr;
    entry.isRanked = task != nullptr && task->sortRank(&entry.ranking, &entry.rank);
    if (entry.isRanked)
    {
      entry.isValid = true;
      entry.isText = true;
    }
    else
      readSortText(entry, index);
  }
  return entry;
}

void KxQTaskVisibilityProxyFilter::forgetSortEntries() const
{
  std::deque<SortEntry>().swap(mySortEntries);
}

void KxQTaskVisibilityProxyFilter::readSortText(const SortEntry &entry,
                                                const QModelIndex &index) const
{
  const QVariant value = index.data(sortRole());
  entry.isValid = value.userType() != QMetaType::UnknownType;
  entry.isText = value.userType() == QMetaType::QString;
  entry.text = value.toString();
  entry.isTextRead = true;
}

QCollator &KxQTaskVisibilityProxyFilter::sortCollator()
{
  // As the default collator of QString::localeAwareCompare, once per thread.
  static thread_local QCollator collator;
  return collator;
}

const QCollatorSortKey &KxQTaskVisibilityProxyFilter::sortKey(const SortEntry &entry)
{
  if (!entry.key)
    entry.key = sortCollator().sortKey(entry.text);
  return *entry.key;
}

bool KxQTaskVisibilityProxyFilter::isTextLess(const SortEntry &left, const SortEntry &right) const
{
  // QSortFilterProxyModel::lessThan on the texts found once.
  if (!left.isValid)
    return false;
  if (!right.isValid)
    return true;
  if (!isSortLocaleAware())
    return left.text.compare(right.text, sortCaseSensitivity()) < 0;
  if (left.isRanked && right.isRanked && left.ranking == right.ranking)
    return left.rank < right.rank;
  // As QString::localeAwareCompare compares: empty texts by their code
  // units, others by the default collator (in the C locale, code units).
  if (left.text.isEmpty() || right.text.isEmpty() ||
      sortCollator().locale().language() == QLocale::C)
    return QString::compare(left.text, right.text, Qt::CaseSensitive) < 0;
  return sortKey(left).compare(sortKey(right)) < 0;
}

bool KxQTaskVisibilityProxyFilter::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
  if (!KXQ_ASSERT_TEXT(left.isValid(), "left.isValid() == true", UNIT) ||
      !KXQ_ASSERT_TEXT(right.isValid(), "right.isValid() == true", UNIT))
    return QSortFilterProxyModel::lessThan(left, right);
  if (sortRole() != Qt::DisplayRole)
    return QSortFilterProxyModel::lessThan(left, right);
  // The second look-up may take the first's place (rows of two parents)
  // or clear the entries (the subjects changed meanwhile): a copy.
  const SortEntry leftEntry = sortEntry(left);
  const SortEntry &rightEntry = sortEntry(right);
  return lessThan(left, right, leftEntry, rightEntry);
}

bool KxQTaskVisibilityProxyFilter::lessThan(const QModelIndex &left, const QModelIndex &right,
                                            const SortEntry &leftEntry,
                                            const SortEntry &rightEntry) const
{
  if (!leftEntry.isSecondLevel || !rightEntry.isSecondLevel)
    return left.row() < right.row();
  if (!leftEntry.isSpecial && !rightEntry.isSpecial && leftEntry.isRanked && rightEntry.isRanked &&
      leftEntry.ranking == rightEntry.ranking)
    return leftEntry.rank < rightEntry.rank;
  if (!leftEntry.isTextRead)
    readSortText(leftEntry, left);
  if (!rightEntry.isTextRead)
    readSortText(rightEntry, right);
  if (!leftEntry.isSpecial)
  {
    // Texts as the base class compares them; other values by the base class.
    if ((leftEntry.isValid && !leftEntry.isText) || (rightEntry.isValid && !rightEntry.isText))
      return QSortFilterProxyModel::lessThan(left, right);
    return isTextLess(leftEntry, rightEntry);
  }
  const QString leftText = leftEntry.text;
  const QString rightText = rightEntry.text;
  auto is = [](const QString &text, const QString &every)
  { return text.compare(every, Qt::CaseInsensitive) == 0; };
  if (is(leftText, everyBeforeText()))
    return true;
  if (is(rightText, everyBeforeText()))
    return false;
  if (is(leftText, everyAfterText()))
    return true;
  if (is(rightText, everyAfterText()))
    return false;
  auto *mapData = static_cast<KxQMapData *>(left.data(I::MAP_DATA_ROLE).value<void *>());
  if (!KXQ_ASSERT_TEXT(mapData != nullptr, "mapData != NULL", UNIT))
    return QSortFilterProxyModel::lessThan(left, right);
  KxQCoordDataSubject *leftObject = mapData->findObject(leftText);
  KxQCoordDataSubject *rightObject = mapData->findObject(rightText);
  if (leftObject != nullptr && rightObject != nullptr)
  {
    const int leftVisibility = mapData->prototypeMgr()->visibility(leftObject->type());
    const int rightVisibility = mapData->prototypeMgr()->visibility(rightObject->type());
    if (leftVisibility != rightVisibility)
    {
      if (leftVisibility == KxQMapPrototypeMgr::ALWAYS_OFF)
        return false;
      if (rightVisibility == KxQMapPrototypeMgr::ALWAYS_OFF)
        return true;
    }
  }
  return QSortFilterProxyModel::lessThan(left, right);
}
