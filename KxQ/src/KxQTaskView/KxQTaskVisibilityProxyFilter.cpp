#include "KxQTaskView/KxQTaskVisibilityProxyFilter.h"

#include "KxQCore/KxQChangeStamp.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskModelInterface.h"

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

bool isSecondLevel(const QModelIndex &index)
{
  return index.parent().isValid() && !index.parent().parent().isValid();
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
  }
  forgetParents();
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
  forgetParents();
}

void KxQTaskVisibilityProxyFilter::keepParents()
{
  forgetParents();
  myIsKeepingParents = true;
}

void KxQTaskVisibilityProxyFilter::forgetParents()
{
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

void KxQTaskVisibilityProxyFilter::handleDataChanged(const QModelIndex &, const QModelIndex &)
{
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
  ParentFacts &facts = myParentFacts;
  if (myIsRefiltering && facts.model == sourceParent.model() &&
      facts.pointer == sourceParent.internalPointer() && facts.row == sourceParent.row() &&
      facts.column == sourceParent.column())
    return facts;
  facts = ParentFacts();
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

bool KxQTaskVisibilityProxyFilter::filterAcceptsRow(int sourceRow,
                                                    const QModelIndex &sourceParent) const
{
  if (!sourceParent.isValid())
    return true;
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
  KxQTaskData *child = sourceRow >= 0 && sourceRow < 5 ? childAt(facts, sourceRow) : nullptr;
  if (child == nullptr || !child->isVisible())
    return false;
  const int flags = facts.flags;
  switch (sourceRow)
  {
  case 0:
  case 4:
    if (flags & SHOW_EVERY_LISTS)
      return true;
    return (flags & SHOW_EVERY_LISTS_WITH_TASKS) && childHasTasks(facts, sourceRow);
  case 1:
  case 3:
    if (flags & SHOW_OWN_LISTS)
      return true;
    if (flags & SHOW_OWN_LISTS_WHEN_ONE_HAS_TASKS)
      return childHasTasks(facts, 1) || childHasTasks(facts, 3);
    return (flags & SHOW_OWN_LISTS_WITH_TASKS) && childHasTasks(facts, sourceRow);
  case 2:
    if (!(flags & SHOW_DRIVE_WHEN_TASKS) || qobject_cast<KxQMapData *>(task->owner()) == nullptr)
      return false;
    for (int position : {0, 4, 1, 3})
      if (childHasTasks(facts, position))
        return true;
    return false;
  default:
    return false;
  }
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
  }
  else if (flags != myDefaultFlags)
  {
    myDefaultFlags = flags;
    isChanged = true;
  }
  if (isChanged)
    refilter();
  return true;
}

Qt::ItemFlags KxQTaskVisibilityProxyFilter::flags(const QModelIndex &index) const
{
  if (!KXQ_ASSERT_TEXT(index.isValid(), "index.isValid()", UNIT) ||
      !KXQ_ASSERT_TEXT(sourceModel() != nullptr, "sourceModel() != NULL", UNIT))
    return Qt::NoItemFlags;
  const QModelIndex source = mapToSource(index);
  if (!KXQ_ASSERT_TEXT(source.isValid(), "sourceIndex.isValid()", UNIT))
    return Qt::NoItemFlags;
  return sourceModel()->flags(source);
}

bool KxQTaskVisibilityProxyFilter::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
  if (!KXQ_ASSERT_TEXT(left.isValid(), "left.isValid() == true", UNIT) ||
      !KXQ_ASSERT_TEXT(right.isValid(), "right.isValid() == true", UNIT))
    return QSortFilterProxyModel::lessThan(left, right);
  if (!isSecondLevel(left) || !isSecondLevel(right))
    return left.row() < right.row();
  const QString leftText = left.data(Qt::DisplayRole).toString();
  const QString rightText = right.data(Qt::DisplayRole).toString();
  if (left.parent().data(I::TASK_LIST_TYPE_ROLE).toInt() != KxQMapData::SPECIAL_TASK_LIST)
    return QSortFilterProxyModel::lessThan(left, right);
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
