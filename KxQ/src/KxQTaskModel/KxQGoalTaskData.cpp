#include "KxQTaskModel/KxQGoalTaskData.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQChangeStamp.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQTaskDataVisitor.h"
#include "KxQMap/KxQMapData.h"
#include "KxQTaskModel/KxQMacroRefTaskData.h"
#include "KxQTaskModel/KxQMacroTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskModel/KxQTaskModel.h"
#include "config/KxConfigArg.h"

#include <QThread>

#include <mutex>

namespace
{
const char *UNIT = "KxQTaskModel/KxQGoalTaskData";
typedef std::lock_guard<KxQDataSubject> Guard;
const char *const MOVEMENT = "Movement";

KxConfigArg defaultGoalParam()
{
  KxConfigArg goalParam("goal to go to", "", "Name of the goal to which to drive");
  goalParam.setDisplayHint("MapItem:GoalType");
  return goalParam;
}
} // namespace

KxQGoalTaskData::KxQGoalTaskData(const QString &name, const QString &description,
                                 const QString &categories, QObject *mapData, QObject *parent,
                                 const char *objectName)
    : KxQCoordTaskData(name, description,
                       categories.isEmpty() ? QString::fromLatin1(MOVEMENT) : categories, mapData,
                       parent, objectName, true)
{
  init(owner());
  if (owner() != nullptr)
    setOwner(owner());
}

KxQGoalTaskData::KxQGoalTaskData(DueParams, const QString &name, const QString &description,
                                 const QString &categories, QObject *mapData)
    : KxQCoordTaskData(DueParams(), name, description,
                       categories.isEmpty() ? QString::fromLatin1(MOVEMENT) : categories, mapData)
{
  init(owner());
  if (owner() != nullptr)
    setOwner(owner());
}

KxQGoalTaskData::KxQGoalTaskData(KxQGoalData *goal, QObject *parent, const char *objectName)
    : KxQCoordTaskData(QStringLiteral("goto"), QStringLiteral("Drives to a goal"),
                       QString::fromLatin1(MOVEMENT), nullptr, parent, objectName, true)
{
  init(goal != nullptr ? static_cast<QObject *>(goal->mapData()) : nullptr);
  setGoal(goal);
}

void KxQGoalTaskData::init(QObject *listMapData)
{
  for (bool &enabled : myListEnabled)
    enabled = true;
  myDisplayTask = nullptr;
  myEveryBeforeRef = nullptr;
  myEveryAfterRef = nullptr;
  myDisplayList = nullptr;
  myEveryList = nullptr;
  myListMapData = listMapData;
  if (isParamsDue())
    myHasDefaultDueParam = true;
  else
  {
    KxConfigArg goalParam = defaultGoalParam();
    addParam(&goalParam);
  }
}

KxQGoalTaskData::~KxQGoalTaskData()
{
  // The references go with the every list, a Qt child; their macros must
  // not reach this task while it goes.
  if (myEveryList == nullptr)
    return;
  if (KxQTaskData *before = everyMacro(0))
    disconnect(before, nullptr, this, nullptr);
  if (KxQTaskData *after = everyMacro(1))
    disconnect(after, nullptr, this, nullptr);
}

KxQGoalData *KxQGoalTaskData::goal()
{
  // The goal it was bound to, while it lives, without a cast each time: a
  // view asks this of every goal row several times.
  KxQCoordDataSubject *bound = coordData();
  if (bound != nullptr && bound == myBoundGoal)
    return myBoundGoal;
  return qobject_cast<KxQGoalData *>(bound);
}

KxQTaskData *KxQGoalTaskData::displayTask()
{
  makeParts();
  Guard guard(*this);
  return myDisplayTask;
}

bool KxQGoalTaskData::arePartsMade()
{
  Guard guard(*this);
  return !myArePartsDue;
}

KxQTaskData *KxQGoalTaskData::madeDisplayTask()
{
  Guard guard(*this);
  return myDisplayTask;
}

bool KxQGoalTaskData::makeParts()
{
  // The rows under the task (the drive, the every-goal references) are made
  // when first asked for: a map's goal list holds a task for every goal,
  // and most are never opened. Made on the task's own thread only.
  {
    Guard guard(*this);
    if (!myArePartsDue)
      return true;
    if (thread() != QThread::currentThread())
      return false;
    myArePartsDue = false;
  }
  // The rows stood for these parts before they were made.
  KxQChangeStamp::Quiet quiet;
  myDisplayList = new KxQTaskListData(myName, 0, myListMapData.data(), -1, this);
  myDisplayList->setOwner(this);
  myEveryList = new KxQTaskListData(myName, 0, myListMapData.data(), -1, this);
  myEveryList->setOwner(this);
  if (myIsDisplayDue)
    makeDisplayTask(displayLabel());
  if (myAreRefsDue)
    makeEveryRefs();
  return true;
}

QString KxQGoalTaskData::displayLabel()
{
  // A bound drive is named after its goal, as every change of the goal
  // names it; an unbound one keeps the last label it was given.
  if (goal() != nullptr)
    return QStringLiteral("%1 (%2)").arg(taskName(), className());
  Guard guard(*this);
  return myDueDisplayLabel;
}

void KxQGoalTaskData::setDisplayLabel(const QString &label)
{
  KxQTaskData *display = nullptr;
  {
    Guard guard(*this);
    display = myDisplayTask;
    if (display == nullptr)
      myDueDisplayLabel = label;
  }
  if (display != nullptr)
    display->setClassName(label);
}

void KxQGoalTaskData::makeDisplayTask(const QString &label)
{
  auto *display = new KxQTaskData(label, description(), QString(), owner(), nullptr, nullptr, true);
  myDisplayList->append(display, false);
  {
    Guard guard(*this);
    myDisplayTask = display;
    KxQChangeStamp::bump();
  }
  myDisplayList->setInitialized(true);
  myDisplayList->validateTasks();
  display->setActive(false);
}

QString KxQGoalTaskData::goalParamText()
{
  // A model not made yet holds what its source holds, or the goal
  // parameter's empty value: it is not made to say so.
  if (isParamsDue())
  {
    if (auto *source = qobject_cast<KxQGoalTaskData *>(dueParamsSource()))
      if (source != this)
        return source->goalParamText();
    if (dueParamsSource() == nullptr)
      return QString(QLatin1String(""));
  }
  KxQArgModel *model = params();
  if (model == nullptr || model->rowCount() < 1)
    return QString(QLatin1String(""));
  return model->index(0, KxQArgModel::VALUE_COLUMN).data().toString();
}

QString KxQGoalTaskData::className()
{
  QString second;
  QString result;
  {
    Guard guard(*this);
    if (!myClassName.isEmpty())
      return myClassName;
  }
  if (KxQGoalData *bound = goal())
    result = bound->tag();
  else
  {
    const QString text = goalParamText();
    if (KxQConfigArg::isParamPlaceholder(text))
    {
      result = tr("goto %1").arg(text, 0, QLatin1Char(' '));
      second = tr("goto (%1)").arg(text, 0, QLatin1Char(' '));
    }
    else if (text.isEmpty())
      result = tr("goto (a goal)");
    else
      result = tr("goto %1").arg(text, 0, QLatin1Char(' '));
  }
  KxQTaskData *display = nullptr;
  {
    Guard guard(*this);
    myClassName = result;
    display = myDisplayTask;
  }
  if (goal() == nullptr && (display != nullptr || myIsDisplayDue))
    setDisplayLabel(second.isEmpty() ? result : second);
  return result;
}

void KxQGoalTaskData::setGoal(KxQGoalData *newGoal)
{
  myBoundGoal = newGoal;
  setCoordData(newGoal);
  const QString label =
      newGoal != nullptr ? QStringLiteral("%1 (%2)").arg(taskName(), className()) : className();
  KxQTaskData *display = madeDisplayTask();
  if (display != nullptr)
  {
    display->setClassName(label);
    return;
  }
  bool isDue = false;
  {
    Guard guard(*this);
    isDue = myArePartsDue;
    myIsDisplayDue = true;
    myDueDisplayLabel = newGoal != nullptr ? QString() : label;
  }
  if (!isDue)
    makeDisplayTask(label);
}

KxQTaskData *KxQGoalTaskData::everyMacro(int which)
{
  auto *map = qobject_cast<KxQMapData *>(myEveryMapData.data());
  KxQTaskListData *special =
      map != nullptr ? map->taskList(KxQMapData::SPECIAL_TASK_LIST) : nullptr;
  return special != nullptr && special->taskCount() > 1 ? special->taskAt(which) : nullptr;
}

void KxQGoalTaskData::setOwner(QObject *newOwner)
{
  bool isDue = false;
  {
    Guard guard(*this);
    isDue = myArePartsDue;
  }
  if (isDue)
  {
    // The references follow the owner when they are made; an owner that
    // would have given them already changes nothing.
    if (newOwner == myEveryMapData.data() && newOwner == owner() && myHasDueRefs)
      return;
    KxQCoordTaskData::setOwner(newOwner);
    myEveryMapData = newOwner;
    const bool hasRefs = qobject_cast<KxQMacroTaskData *>(everyMacro(0)) != nullptr ||
                         qobject_cast<KxQMacroTaskData *>(everyMacro(1)) != nullptr;
    Guard guard(*this);
    myAreRefsDue = true;
    myHasDueRefs = hasRefs;
    return;
  }
  if (newOwner == myEveryMapData.data() && newOwner == owner() && myEveryList->taskCount() > 0)
    return;
  if (KxQTaskData *before = everyMacro(0))
    disconnect(before, nullptr, this, nullptr);
  if (KxQTaskData *after = everyMacro(1))
    disconnect(after, nullptr, this, nullptr);
  KxQCoordTaskData::setOwner(newOwner);
  myEveryMapData = newOwner;
  makeEveryRefs();
}

void KxQGoalTaskData::makeEveryRefs()
{
  myAreRefsDue = false;
  myEveryList->clear(false, false);
  // The old references are this task's own.
  for (KxQMacroRefTaskData **ref : {&myEveryBeforeRef, &myEveryAfterRef})
  {
    if (*ref != nullptr)
      (*ref)->destroyLater();
    *ref = nullptr;
  }
  KxQChangeStamp::bump();
  KxQTaskData *before = everyMacro(0);
  KxQTaskData *after = everyMacro(1);
  if (before != nullptr)
  {
    if (auto *macro = qobject_cast<KxQMacroTaskData *>(before))
    {
      myEveryBeforeRef = new KxQMacroRefTaskData(macro);
      myEveryList->append(myEveryBeforeRef, false);
    }
    connect(before, &KxQTaskData::taskAdded, this, &KxQGoalTaskData::handleBeforeEveryTaskAdded);
    connect(before, &KxQTaskData::aboutToRemoveTask, this,
            &KxQGoalTaskData::handleBeforeEveryTaskRemoved);
    connect(before, &KxQDataSubject::subjectChanged, this, &KxQDataSubject::subjectChanged);
  }
  if (after != nullptr)
  {
    if (auto *macro = qobject_cast<KxQMacroTaskData *>(after))
    {
      myEveryAfterRef = new KxQMacroRefTaskData(macro);
      myEveryList->append(myEveryAfterRef, false);
    }
    connect(after, &KxQTaskData::taskAdded, this, &KxQGoalTaskData::handleAfterEveryTaskAdded);
    connect(after, &KxQTaskData::aboutToRemoveTask, this,
            &KxQGoalTaskData::handleAfterEveryTaskRemoved);
    connect(after, &KxQDataSubject::subjectChanged, this, &KxQDataSubject::subjectChanged);
    myEveryList->setInitialized(true);
    myEveryList->validateTasks();
  }
}

int KxQGoalTaskData::childTaskCount()
{
  bool hasDisplay = false;
  {
    Guard guard(*this);
    hasDisplay = myDisplayTask != nullptr || (myArePartsDue && myIsDisplayDue);
  }
  return owner() != nullptr && hasDisplay && goal() != nullptr ? 5 : 0;
}

bool KxQGoalTaskData::holdsOnlyUnmadeRows()
{
  if (arePartsMade())
    return false;
  KxQGoalData *bound = goal();
  return bound == nullptr || !bound->hasTaskModel();
}

KxQTaskData *KxQGoalTaskData::childTask(int index)
{
  KXQ_ASSERT_TEXT(owner() != nullptr, "mapData() != NULL", UNIT);
  // The goal's rows are its model's root containers, read under the list's
  // lock: any thread may ask. Only those two rows look the model up.
  auto goalRow = [this](int row) -> KxQTaskData *
  {
    KxQGoalData *bound = goal();
    KxQTaskModel *goalModel = bound != nullptr ? bound->taskModel() : nullptr;
    return goalModel != nullptr ? goalModel->rootList()->taskAt(row) : nullptr;
  };
  if (index == 0 || index == 2 || index == 4)
    makeParts();
  switch (index)
  {
  case 0:
    return myEveryBeforeRef;
  case 1:
    return goalRow(0);
  case 2:
    return madeDisplayTask();
  case 3:
    return goalRow(1);
  case 4:
    return myEveryAfterRef;
  default:
    return nullptr;
  }
}

int KxQGoalTaskData::childTaskIndex(KxQTaskData *task)
{
  if (task == nullptr)
    return -1;
  for (int i = 0; i < childTaskCount(); ++i)
    if (childTask(i) == task)
      return i;
  return -1;
}

bool KxQGoalTaskData::isCoordTask()
{
  return true;
}

bool KxQGoalTaskData::isGoalTask()
{
  return true;
}

bool KxQGoalTaskData::sortRank(quint32 *ranking, quint32 *rank)
{
  // Only while the task is named as it was when ranked.
  Guard guard(*this);
  if (mySortRanking == 0 || myClassName.isEmpty() || myClassName != mySortRankName)
    return false;
  *ranking = mySortRanking;
  *rank = mySortRank;
  return true;
}

void KxQGoalTaskData::setSortRank(quint32 ranking, quint32 rank, const QString &name)
{
  Guard guard(*this);
  mySortRanking = ranking;
  mySortRank = rank;
  mySortRankName = name;
}

void KxQGoalTaskData::accept(KxQTaskDataVisitor *visitor)
{
  if (visitor != nullptr)
    visitor->visitGoalTask(this);
}

bool KxQGoalTaskData::rename(const QString &newName, bool)
{
  if (newName.isEmpty())
    return false;
  KxQGoalData *bound = goal();
  if (bound == nullptr)
    return false;
  {
    Guard guard(*this);
    myClassName.clear();
  }
  bound->setTag(newName);
  if (auto *map = qobject_cast<KxQMapData *>(owner()))
  {
    map->setEdited(bound->type(), true);
    if (bound->hasParams())
      map->setEdited(KxQMapData::CAIRN_INFO_DATA, true);
  }
  return true;
}

bool KxQGoalTaskData::setClassName(const QString &text)
{
  return rename(text, true);
}

KxQTaskData *KxQGoalTaskData::clone()
{
  return fillClone(new KxQGoalTaskData(taskName(), description(), QString(), owner()));
}

KxQGoalTaskData *KxQGoalTaskData::cloneWithDueParams()
{
  return static_cast<KxQGoalTaskData *>(
      fillClone(new KxQGoalTaskData(DueParams(), taskName(), description(), QString(), owner())));
}

void KxQGoalTaskData::fillDueParams(KxQArgModel *model)
{
  // A copy takes its source's parameters; otherwise the goal parameter the
  // constructor adds.
  if (dueParamsSource() != nullptr)
    KxQCoordTaskData::fillDueParams(model);
  else if (myHasDefaultDueParam)
  {
    KxConfigArg goalParam = defaultGoalParam();
    model->addRow(&goalParam, QModelIndex());
  }
}

void KxQGoalTaskData::finishDueParams(KxQArgModel *model)
{
  // A bound task's goal parameter names its goal.
  KxQGoalData *bound = goal();
  if (bound != nullptr && model->rowCount() > 0)
    model->setData(model->index(0, KxQArgModel::VALUE_COLUMN), bound->tag(), Qt::EditRole);
}

int KxQGoalTaskData::dueParamCount()
{
  if (dueParamsSource() != nullptr)
    return KxQCoordTaskData::dueParamCount();
  return myHasDefaultDueParam ? 1 : 0;
}

void KxQGoalTaskData::copyDataTo(KxQTaskData *target)
{
  auto *goalTarget = qobject_cast<KxQGoalTaskData *>(target);
  if (!KXQ_ASSERT_TEXT(goalTarget != nullptr, "goalTarget", UNIT))
    return;
  KxQTaskData::copyDataTo(goalTarget);
  goalTarget->setGoal(goal());
  for (int i = 0; i < LIST_COUNT; ++i)
    goalTarget->setTaskListEnabled(i, isTaskListEnabled(i), false);
}

void KxQGoalTaskData::paramsChanged(bool emitSignal)
{
  KxQCoordTaskData::paramsChanged(emitSignal);
  if (goal() != nullptr)
    return;
  const QString text = goalParamText();
  auto *map = qobject_cast<KxQMapData *>(owner());
  if (text.isEmpty() || KxQConfigArg::isParamPlaceholder(text) || map == nullptr)
    return;
  if (KxQGoalData *found = map->findGoal(text))
    setGoal(found);
}

// ---------------------------------------------------------------------------
// Lists

int KxQGoalTaskData::taskListCount()
{
  KxQGoalData *bound = goal();
  return bound != nullptr && bound->taskListCount() > 0 ? LIST_COUNT : 0;
}

KxQTaskListData *KxQGoalTaskData::taskList(int index)
{
  switch (index)
  {
  case 1:
  case 2:
  {
    KxQGoalData *bound = goal();
    return bound != nullptr ? bound->taskList(index - 1) : nullptr;
  }
  case 0:
  case 3:
  {
    KxQTaskData *macro = everyMacro(index == 0 ? 0 : 1);
    return macro != nullptr && macro->taskListCount() > 0 ? macro->taskList(0) : nullptr;
  }
  default:
    return nullptr;
  }
}

bool KxQGoalTaskData::isTaskListEmpty(int index)
{
  switch (index)
  {
  case 1:
  case 2:
  {
    // Lists never handed over hold nothing: the goal is not asked (a view
    // asks this of every goal row).
    if (!hasObjectLists())
      return true;
    KxQGoalData *bound = goal();
    return bound != nullptr ? bound->isTaskListEmpty(index - 1) : true;
  }
  case 0:
  case 3:
  {
    KxQTaskData *macro = everyMacro(index == 0 ? 0 : 1);
    return macro != nullptr ? macro->isTaskListEmpty(0) : true;
  }
  default:
    return true;
  }
}

bool KxQGoalTaskData::isTaskListDue(int index)
{
  // Lists 0 and 3 are the map's, for every goal; the goal's own two may wait.
  KxQGoalData *bound = index == 1 || index == 2 ? goal() : nullptr;
  return bound != nullptr && bound->isTaskModelDue();
}

bool KxQGoalTaskData::isTaskListEnabled(int listIndex)
{
  Guard guard(*this);
  return listIndex >= 0 && listIndex < LIST_COUNT && myListEnabled[listIndex];
}

void KxQGoalTaskData::setTaskListEnabled(int listIndex, bool isEnabled, bool emitSignal)
{
  if (goal() == nullptr)
    return;
  if (!KXQ_ASSERT_TEXT((listIndex >= 0) && (listIndex < taskListCount()),
                       "(listIndex >= 0) && (listIndex < taskListCount())", UNIT))
    return;
  {
    Guard guard(*this);
    if (myListEnabled[listIndex] == isEnabled)
      return;
    myListEnabled[listIndex] = isEnabled;
  }
  if (emitSignal)
    emit taskListEnabledChanged(listIndex, isEnabled);
  postSubjectChanged();
}

// ---------------------------------------------------------------------------
// Following the goal

void KxQGoalTaskData::handleCoordSubjectChanged()
{
  KxQGoalData *bound = goal();
  if (!KXQ_ASSERT_TEXT(bound != nullptr, "goal != NULL", UNIT))
    return;
  const QString goalName = bound->tag();
  QString previous;
  KxQTaskData *display = nullptr;
  {
    Guard guard(*this);
    if (goalName == myClassName)
      return;
    previous = myClassName;
    myClassName = goalName;
    display = myDisplayTask;
  }
  if (display != nullptr)
    display->setClassName(QStringLiteral("%1 (%2)").arg(taskName(), goalName));
  // A model not made yet names the goal when made.
  KxQArgModel *model = isParamsDue() ? nullptr : params();
  if (model != nullptr && model->rowCount() > 0)
    model->setData(model->index(0, KxQArgModel::VALUE_COLUMN), goalName, Qt::EditRole);
  if (!previous.isEmpty())
    if (auto *map = qobject_cast<KxQMapData *>(owner()))
      map->setEdited(KxQMapData::ROUTE_INFO_DATA, true);
  emit taskNameChanged(goalName);
  emit taskNameChanged(goalName, previous);
  emit subjectChanged();
}

void KxQGoalTaskData::handleCoordDataDestroyed()
{
  {
    // A drive not made yet keeps the name of the goal that went, as a made
    // one does.
    Guard guard(*this);
    if (myDisplayTask == nullptr && myIsDisplayDue)
      myDueDisplayLabel = QStringLiteral("%1 (%2)").arg(myName, myClassName);
  }
  emit goalDestroyed();
  KxQCoordTaskData::handleCoordDataDestroyed();
}

void KxQGoalTaskData::handleSubTaskAdded(QString taskListName, QString taskName, int taskIndex)
{
  const int index = taskListIndex(qobject_cast<KxQTaskListData *>(sender()));
  if (index >= 0)
    emit taskAdded(taskListName, index + 1, taskName, taskIndex);
}

void KxQGoalTaskData::handleSubTaskRemoved(QString taskListName, QString taskName, int taskIndex)
{
  const int index = taskListIndex(qobject_cast<KxQTaskListData *>(sender()));
  if (index >= 0)
    emit aboutToRemoveTask(taskListName, index + 1, taskName, taskIndex);
}

void KxQGoalTaskData::handleBeforeEveryTaskAdded(QString taskListName, int, QString taskName,
                                                 int taskIndex)
{
  emit taskAdded(taskListName, 0, taskName, taskIndex);
}

void KxQGoalTaskData::handleBeforeEveryTaskRemoved(QString taskListName, int, QString taskName,
                                                   int taskIndex)
{
  emit aboutToRemoveTask(taskListName, 0, taskName, taskIndex);
}

void KxQGoalTaskData::handleAfterEveryTaskAdded(QString taskListName, int, QString taskName,
                                                int taskIndex)
{
  emit taskAdded(taskListName, 3, taskName, taskIndex);
}

void KxQGoalTaskData::handleAfterEveryTaskRemoved(QString taskListName, int, QString taskName,
                                                  int taskIndex)
{
  emit aboutToRemoveTask(taskListName, 3, taskName, taskIndex);
}

void KxQGoalTaskData::handleOwnParamsChanged()
{
  handleTaskParamsChanged();
}

void KxQGoalTaskData::handleTaskParamsChanged()
{
  // A bound task is named by its goal, whatever the parameter says.
  if (goal() != nullptr)
    return;
  Guard guard(*this);
  myClassName.clear();
}
