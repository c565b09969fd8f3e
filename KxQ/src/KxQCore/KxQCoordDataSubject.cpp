#include "KxQCore/KxQCoordDataSubject.h"

#include "KxQHeldSubjectGuard.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQWMatrix.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQTaskModel/KxQCoordTaskData.h"
#include "KxQTaskModel/KxQTaskContainerData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskModel/KxQTaskModel.h"
#include "base/KxMutex.h"

#include <QMap>
#include <QSet>
#include <QThread>
#include <QVarLengthArray>
#include <QtDebug>

#include <algorithm>
#include <cstdlib>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace
{
const char *UNIT = "KxQCore/KxQCoordDataSubject";
typedef std::lock_guard<KxQDataSubject> Guard;
typedef KxQHeldSubjectGuard CoordHeldGuard;
typedef std::unique_lock<KxQDataSubject> Lock;

/// The list as its entries read back from UTF-8 (no null entry), without a
/// copy when they already do: the task list names and ids are shared by
/// every object of a type.
QStringList keptList(const QStringList &list)
{
  QStringList result = list;
  for (int i = 0; i < list.size(); ++i)
  {
    const QString &text = list.at(i);
    bool isKept = !text.isNull();
    for (int k = 0; isKept && k < text.size(); ++k)
    {
      const QChar c = text.at(k);
      if (c.isHighSurrogate() && k + 1 < text.size() && text.at(k + 1).isLowSurrogate())
        ++k;
      else if (c.isSurrogate())
        isKept = false;
    }
    if (!isKept)
      result[i] = text.isNull() ? QString(QLatin1String("")) : QString::fromUtf8(text.toUtf8());
  }
  return result;
}

/// The objects that have a task model, by address: a save asks only these
/// for tasks, not each of a large map's objects. An address is let go when
/// its object goes; one left behind (a model deleted first) only makes an
/// object at that address be asked again. Its lock is taken last, under
/// the subjects' own, and nothing is taken under it.
struct TaskModelRegistry
{
  KxMutex mutex{false};
  std::unordered_set<const KxQCoordDataSubject *> subjects;
};

TaskModelRegistry &taskModelRegistry()
{
  // Never destroyed: objects may go after static destruction has begun.
  static TaskModelRegistry *registry = new TaskModelRegistry();
  return *registry;
}
} // namespace

/// The parameter model and the child objects, made on first need.
struct KxQCoordDataSubject::ParamInfo
{
  ParamInfo() : myParams(0, 0, KxQMapData::CAIRN_INFO_DATA) {}
  ~ParamInfo() { delete myChildObjects; }
  ParamInfo(const ParamInfo &) = delete;
  ParamInfo &operator=(const ParamInfo &) = delete;

  KxQArgModel myParams;
  bool myIsParamsValid = false;
  QList<KxQCoordDataSubject *> *myChildObjects = nullptr;
};

/// The link to a parent object and the names it was last known by.
struct KxQCoordDataSubject::ParentInfo
{
  KxQCoordDataSubject *myParent = nullptr;
  QString myParentObjectName;
  QString myParentParamName;
};

/// The object's task lists (each in a container row of its task model,
/// resolved on first use) and the tasks that refer to it.
///
/// The task model is made by the first getter that needs it, under the
/// subject lock, so that every thread gets the same finished model; until
/// then the record keeps what the model would have been told (the map it
/// would have been bound to, a rename of its lists, the initialised state)
/// and the model is made as if it had seen all of it. Most objects of a
/// large map are never asked for their tasks.
struct KxQCoordDataSubject::TaskInfo
{
  // Small fields together: one record per object of a large map.
  int myTaskListCount = 0;
  /// When the lists were defined: the map's toolkit.
  int myContainerToolkitId = 0;
  /// The last initialised state given (-1: none).
  int myInitialized = -1;
  /// A model is due (it would exist by now) but not made yet.
  bool myIsModelDue = false;
  /// The containers' class names were set to the list names.
  bool myIsRetitled = false;
  /// A new map was set since: the lists were resolved and given the map.
  bool myIsBound = false;
  /// The tag changed after the lists were bound.
  bool myIsRenamed = false;
  /// As keptList() gives them: copies share the lists.
  QStringList myIds;
  QStringList myNames;
  QStringList myAllowedTaskClasses;
  /// Grown as the lists resolve: may be shorter than the count.
  std::vector<QPointer<KxQTaskListData>> myTaskLists;
  QList<KxQTaskData *> myReferencingTasks;
  /// When the lists were defined: the object's tag (the containers'
  /// description) and its map.
  QString myContainerText;
  QPointer<QObject> myContainerMap;

  /// What the clone of an empty list copied from another object is made
  /// of, read when it was copied; the clone goes into its container when
  /// the model is made.
  struct ListCopy
  {
    bool isSet = false;
    QString name;
    int flags = 0;
    QPointer<QObject> mapData;
    int type = 0;
    QString displayName;
    QString typeName;
    int robotId = 0;
  };
  /// By list index; null when nothing was copied.
  std::unique_ptr<std::vector<ListCopy>> myCopiedLists;

  /// Makes the due model of subject; call under its lock.
  static KxQTaskModel *make(KxQCoordDataSubject *subject);
  /// Notes clones of lists (by index, null: none) for the due model of
  /// target, which has just been given count lists and seen nothing else;
  /// false (nothing noted) when a list holds tasks or is of another class,
  /// or the model is made or has seen more.
  static bool noteListCopies(KxQCoordDataSubject *target, const QList<KxQTaskListData *> &lists,
                             int count);
  /// The list a clone of the copied one is, as KxQTaskListData::clone()
  /// makes it of an empty list.
  static KxQTaskListData *makeList(const ListCopy &copy);
};

bool KxQCoordDataSubject::TaskInfo::noteListCopies(KxQCoordDataSubject *target,
                                                   const QList<KxQTaskListData *> &lists, int count)
{
  // The lists share the subject lock: read as one.
  Guard guard(*target);
  TaskInfo *info = target->myTaskInfo;
  if (target->myTaskModel != nullptr || info == nullptr || !info->myIsModelDue || info->myIsBound ||
      info->myIsRenamed || info->myInitialized >= 0 || info->myCopiedLists != nullptr ||
      info->myTaskListCount != count || target->myIsObjectTaskDue.load())
    return false;
  std::vector<ListCopy> copies(size_t(count > 0 ? count : 0));
  bool isAny = false;
  for (int i = 0; i < count; ++i)
  {
    KxQTaskListData *list = lists.value(i, nullptr);
    if (list == nullptr)
      continue;
    if (list->metaObject() != &KxQTaskListData::staticMetaObject || list->taskCount() != 0)
      return false;
    ListCopy &copy = copies[size_t(i)];
    copy.isSet = true;
    copy.name = list->taskListName();
    copy.flags = (list->isFlag0Set() ? KxQTaskListData::FLAG_0 : 0) |
                 (list->hasUniqueNames() ? KxQTaskListData::FLAG_UNIQUE_NAMES : 0) |
                 (list->isFlag2Set() ? KxQTaskListData::FLAG_2 : 0);
    copy.mapData = list->mapData();
    copy.type = list->taskListType();
    copy.displayName = list->displayName();
    copy.typeName = list->typeName();
    copy.robotId = list->robotId();
    isAny = true;
  }
  for (QPointer<KxQTaskListData> &entry : info->myTaskLists)
    entry.clear();
  if (isAny)
    info->myCopiedLists.reset(new std::vector<ListCopy>(std::move(copies)));
  return true;
}

KxQTaskListData *KxQCoordDataSubject::TaskInfo::makeList(const ListCopy &copy)
{
  auto *list = new KxQTaskListData(copy.name, copy.flags, copy.mapData.data(), copy.type);
  list->recursiveBlockSignals(true);
  list->setDisplayNames(copy.displayName, copy.typeName);
  list->recursiveBlockSignals(false);
  list->setInitialized(true);
  list->setRobotId(copy.robotId);
  return list;
}

KxQTaskModel *KxQCoordDataSubject::TaskInfo::make(KxQCoordDataSubject *subject)
{
  TaskInfo *info = subject->myTaskInfo;
  if (subject->myTaskModel != nullptr || info == nullptr || !info->myIsModelDue)
    return subject->myTaskModel;
  info->myIsModelDue = false;
  // A QObject made on another thread cannot take the subject as parent: it
  // is handed to the subject's thread and adopted there.
  const bool isOwnThread = QThread::currentThread() == subject->thread();
  // Made under the subjects' lock: the model is given the map, not sent to
  // look it up through the environment and the toolkit, whose locks rank
  // above this one.
  auto *model = new KxQTaskModel(subject->myRobotId, info->myContainerToolkitId,
                                 info->myContainerMap.data(), 0, isOwnThread ? subject : nullptr);
  subject->myTaskModel = model;
  noteTaskModel(subject);
  model->setTasks(QList<KxQTaskData *>());
  QStringList names;
  names = info->myNames;
  for (int i = 0; i < info->myTaskListCount; ++i)
  {
    auto *container =
        new KxQTaskContainerData(names.value(i), info->myContainerText, info->myContainerMap.data(),
                                 KxQTaskListData::FLAG_2, -1, model);
    if (!model->appendTask(container, QModelIndex()))
      delete container;
  }
  if (info->myIsRetitled)
    for (int i = 0; i < info->myTaskListCount; ++i)
      if (KxQTaskData *container = model->rootList()->taskAt(i))
        container->setClassName(names.value(i));
  // Clones copied in before anything but a retitling reached the model.
  const std::vector<ListCopy> noCopies;
  const std::vector<ListCopy> &copied =
      info->myCopiedLists != nullptr ? *info->myCopiedLists : noCopies;
  for (int i = 0; i < info->myTaskListCount && i < int(copied.size()); ++i)
  {
    if (!copied[size_t(i)].isSet)
      continue;
    auto *container = qobject_cast<KxQTaskContainerData *>(model->rootList()->taskAt(i));
    if (KXQ_ASSERT_TEXT(container != nullptr, "container != NULL", UNIT))
      container->setTaskList(makeList(copied[size_t(i)]));
  }
  info->myCopiedLists.reset();
  if (info->myIsBound)
  {
    KxQMapData *map = subject->myMapData;
    if (map != nullptr)
      model->setMapToolkit(map->mapToolkitId(), map);
    for (int i = 0; i < info->myTaskListCount; ++i)
      if (KxQTaskListData *list = subject->resolveTaskList(i))
      {
        list->setMapData(map);
        if (info->myIsRenamed)
          list->setTaskListName(subject->myTag);
      }
  }
  if (info->myInitialized >= 0)
    model->setInitialized(info->myInitialized != 0);
  // The tasks bound to this object skipped the lists while they were due.
  QList<KxQTaskListData *> lists;
  for (int i = 0; i < info->myTaskListCount; ++i)
    lists.append(subject->resolveTaskList(i));
  for (KxQTaskData *task : info->myReferencingTasks)
    if (auto *coordTask = qobject_cast<KxQCoordTaskData *>(task))
      coordTask->connectTaskLists(lists);
  if (!isOwnThread)
  {
    model->moveToThread(subject->thread());
    for (int i = 0; i < info->myTaskListCount && i < int(info->myTaskLists.size()); ++i)
    {
      KxQTaskListData *list = info->myTaskLists[size_t(i)].data();
      if (list != nullptr && list->thread() == QThread::currentThread())
        list->moveToThread(subject->thread());
    }
    QPointer<KxQCoordDataSubject> owner(subject);
    QMetaObject::invokeMethod(
        subject,
        [owner]
        {
          if (owner == nullptr)
            return;
          Guard guard(*owner);
          KxQTaskModel *made = owner->myTaskModel;
          if (made != nullptr && made->QObject::parent() == nullptr &&
              made->thread() == owner->thread())
            made->setParent(owner.data());
        },
        Qt::QueuedConnection);
  }
  return model;
}

std::atomic<int> KxQCoordDataSubject::ourSerialCounter(0);
std::atomic<int> KxQCoordDataSubject::ourObjectCount(0);
std::atomic<quint64> KxQCoordDataSubject::ourParentChangeCount(0);

KxQCoordDataSubject::KxQCoordDataSubject(int pointCount, int robotId, bool tagRequired,
                                         QObject *parent, const char *objectName, QObject *producer,
                                         bool productionOnDemand)
    : KxQDataSubject(parent, objectName, producer, productionOnDemand), myRobotId(robotId),
      myIsTagRequired(tagRequired)
{
  init(pointCount, parent);
}

KxQCoordDataSubject::KxQCoordDataSubject(int robotId, bool tagRequired, QObject *parent,
                                         const char *objectName, QObject *producer,
                                         bool productionOnDemand)
    : KxQDataSubject(parent, objectName, producer, productionOnDemand), myRobotId(robotId),
      myIsTagRequired(tagRequired)
{
  init(0, parent);
}

void KxQCoordDataSubject::init(int pointCount, QObject *parent)
{
  myObjectId = ourSerialCounter++;
  myObjectNumber = 0;
  myPoints.assign(size_t(pointCount > 0 ? pointCount : 0), QPointF(0, 0));
  myMaxToolTipParamCount = 20;
  myMapData = qobject_cast<KxQMapData *>(parent);
  myParamInfo = nullptr;
  myParentInfo = nullptr;
  myTaskInfo = nullptr;
  myTaskModel = nullptr;
  ++ourObjectCount;
}

KxQCoordDataSubject::~KxQCoordDataSubject()
{
  // What goes now asks the map for nothing.
  myIsObjectTaskDue = false;
  if (myParamInfo != nullptr)
  {
    clearParamInfo(false);
    delete myParamInfo;
    myParamInfo = nullptr;
  }
  if (KxQCoordDataSubject *parent = parentObject())
    parent->removeChildObject(this);
  delete myParentInfo;
  myParentInfo = nullptr;
  delete myTaskInfo;
  myTaskInfo = nullptr;
  if (myTaskModel != nullptr)
  {
    TaskModelRegistry &registry = taskModelRegistry();
    std::lock_guard<KxMutex> guard(registry.mutex);
    registry.subjects.erase(this);
  }
  delete myTaskModel;
  myTaskModel = nullptr;
  --ourObjectCount;
}

void KxQCoordDataSubject::logObjectCount()
{
  qDebug("KxQCoordDataSubject current object count = %i", ourObjectCount.load());
}

int KxQCoordDataSubject::objectCount()
{
  return ourObjectCount.load();
}

int KxQCoordDataSubject::robotId() const
{
  return myRobotId;
}

int KxQCoordDataSubject::objectId() const
{
  return myObjectId;
}

KxQMapData *KxQCoordDataSubject::mapData()
{
  Guard guard(*this);
  return myMapData;
}

QString KxQCoordDataSubject::type()
{
  Guard guard(*this);
  return myType;
}

QString KxQCoordDataSubject::tag()
{
  CoordHeldGuard guard(*this);
  return myTag;
}

bool KxQCoordDataSubject::isTagRequired()
{
  Guard guard(*this);
  return myIsTagRequired;
}

bool KxQCoordDataSubject::isTag(const QString &name, bool caseSensitive)
{
  Guard guard(*this);
  return myTag.compare(name, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

int KxQCoordDataSubject::objectNumber()
{
  Guard guard(*this);
  return myObjectNumber;
}

QString KxQCoordDataSubject::description()
{
  CoordHeldGuard guard(*this);
  // Most objects have none: an empty text without a buffer of its own (a
  // save reads every object's).
  if (myDescription.empty())
    return QString(QLatin1String(""));
  return QString::fromUtf8(myDescription.c_str());
}

bool KxQCoordDataSubject::isDescriptionAllowed()
{
  return true;
}

QPolygon KxQCoordDataSubject::points()
{
  QPolygon result;
  points(&result);
  return result;
}

void KxQCoordDataSubject::points(QPolygon *out)
{
  if (out == nullptr)
    return;
  CoordHeldGuard guard(*this);
  out->clear();
  out->reserve(int(myPoints.size()));
  for (const QPointF &p : myPoints)
    out->append(p.toPoint());
}

int KxQCoordDataSubject::pointCount()
{
  Guard guard(*this);
  return int(myPoints.size());
}

QPoint KxQCoordDataSubject::point(int index)
{
  Guard guard(*this);
  if (!KXQ_ASSERT_TEXT((index >= 0) && (index < int(myPoints.size())),
                       "(index >=0) && (index < (int) myPoints.size())", UNIT))
    return QPoint(0, 0);
  return myPoints[size_t(index)].toPoint();
}

bool KxQCoordDataSubject::isPoly()
{
  return false;
}

bool KxQCoordDataSubject::isGroup()
{
  return false;
}

QString KxQCoordDataSubject::name()
{
  return QString();
}

void KxQCoordDataSubject::setType(const QString &text)
{
  Lock lock(*this);
  if (text == myType)
    return;
  myType = text.isNull() ? QString(QLatin1String("")) : text;
  lock.unlock();
  postSubjectChanged();
}

template <class Lists>
void KxQCoordDataSubject::appendResolvedTaskLists(Lists *lists)
{
  // Room for the lists is made as they resolve: null until then.
  if (myTaskInfo != nullptr)
    for (int i = 0; i < myTaskInfo->myTaskListCount; ++i)
      lists->append(i < int(myTaskInfo->myTaskLists.size())
                        ? myTaskInfo->myTaskLists[size_t(i)].data()
                        : nullptr);
}

void KxQCoordDataSubject::setTag(const QString &tag)
{
  Lock lock(*this);
  if (tag == myTag)
    return;
  const QString oldTag = myTag;
  myTag = tag;
  myToolTipText.clear();
  // No list made per call.
  QVarLengthArray<KxQTaskListData *, 4> lists;
  appendResolvedTaskLists(&lists);
  for (KxQTaskListData *list : lists)
    if (list != nullptr)
      list->setTaskListName(tag);
  if (myTaskInfo != nullptr && myTaskInfo->myIsModelDue && myTaskInfo->myIsBound)
    myTaskInfo->myIsRenamed = true;
  // postEvent() would drop it: not made at all (a prototype's copy is
  // named with its signals blocked).
  if (!signalsBlocked())
    postEvent(new KxQHeldArgsSignalEvent(SIGNAL_TAG_CHANGED, oldTag, tag));
  KxQMapData *map = myMapData;
  lock.unlock();
  // The map's lock comes before any subject's: re-keyed after ours is free.
  if (map != nullptr)
    map->renameObject(oldTag, tag, this);
  postSubjectChanged();
}

bool KxQCoordDataSubject::generateTag(const QString &nameHint)
{
  QString newTag;
  if (KxQMapData *map = mapData())
    newTag = map->autoGenerateObjectName(type(), nameHint);
  if (!KXQ_ASSERT_TEXT(!newTag.isEmpty(), "!KxQ::isStringEmpty(newTag)", UNIT))
    return false;
  setTag(newTag);
  return true;
}

void KxQCoordDataSubject::setDescription(const QString &text)
{
  Lock lock(*this);
  myDescription = text.toUtf8().toStdString();
  myToolTipText.clear();
  lock.unlock();
  postSubjectChanged();
}

void KxQCoordDataSubject::translatePoints(double dx, double dy)
{
  for (QPointF &p : myPoints)
    p += QPointF(dx, dy);
}

void KxQCoordDataSubject::moveBy(double dx, double dy)
{
  Lock lock(*this);
  translatePoints(dx, dy);
  lock.unlock();
  postSubjectChanged();
}

void KxQCoordDataSubject::moveByUnlocked(double dx, double dy)
{
  translatePoints(dx, dy);
  emit subjectChanged();
}

void KxQCoordDataSubject::transform(const QTransform &matrix, bool notify)
{
  Lock lock(*this);
  const KxQWMatrix m(matrix);
  for (QPointF &p : myPoints)
    p = m.mapPoint(p);
  lock.unlock();
  if (notify)
    postSubjectChanged();
}

KxQDoubleRect KxQCoordDataSubject::boundingRect()
{
  Guard guard(*this);
  QPolygon polygon;
  for (const QPointF &p : myPoints)
    polygon.append(p.toPoint());
  return KxQ::boundsFromRect(polygon.boundingRect());
}

void KxQCoordDataSubject::setObjectId(int id)
{
  Guard guard(*this);
  myObjectId = id;
}

void KxQCoordDataSubject::setTagRequired(bool required)
{
  Guard guard(*this);
  myIsTagRequired = required;
}

void KxQCoordDataSubject::setObjectNumber(int number)
{
  Guard guard(*this);
  myObjectNumber = number;
}

void KxQCoordDataSubject::setMapData(KxQMapData *mapData, bool force)
{
  // The map's own state is read before this object's lock is taken.
  const int toolkitId = mapData != nullptr ? mapData->mapToolkitId() : 0;
  bool isNewMap = false;
  KxQMapData *oldMap = nullptr;
  QList<KxQCoordDataSubject *> children;
  {
    Guard guard(*this);
    isNewMap = (mapData != myMapData || force);
    oldMap = myMapData;
    if (isNewMap && myParamInfo != nullptr && myParamInfo->myChildObjects != nullptr)
      children = *myParamInfo->myChildObjects;
    myMapData = mapData;
  }
  // The children move between maps without this object's lock held: a map
  // takes its own lock first.
  const bool areMembers = childObjectsAreMembers();
  for (KxQCoordDataSubject *child : children)
  {
    if (!KXQ_ASSERT_TEXT(child != NULL, "obj != NULL", UNIT))
      continue;
    if (oldMap != nullptr)
      oldMap->takeObject(child, areMembers, 0);
    if (mapData == nullptr || !force)
      child->setMapData(mapData, force);
    else if (mapData->findObject(child->tag()) == nullptr)
      mapData->addObject(child->type(), child, areMembers, 0);
    else
      qDebug("KxQCoordDataSubject::setMapData() object %s already exists in map %s",
             qPrintable(child->tag()), qPrintable(mapData->mapId()));
  }
  // The task lists hand the map down to their tasks, which may reach the
  // map's lock: not under this object's.
  if (isNewMap)
  {
    KxQTaskModel *model = nullptr;
    {
      Guard guard(*this);
      model = myTaskModel;
      if (model == nullptr && myTaskInfo != nullptr && myTaskInfo->myIsModelDue)
        myTaskInfo->myIsBound = true;
    }
    if (model != nullptr && mapData != nullptr)
      model->setData(QModelIndex(), toolkitId, KxQTaskModel::MAP_TOOLKIT_ID_ROLE);
    for (int i = 0; model != nullptr && i < taskListCount(); ++i)
      if (KxQTaskListData *list = taskList(i))
        list->setMapData(mapData);
  }
  validateParams(isParamsValid());
}

QString KxQCoordDataSubject::makeCopyTag(const QString &tag, KxQMapData *mapData)
{
  if (tag.isEmpty())
    return tag;
  if (mapData != nullptr)
  {
    const QString base = tr("%1_Copy").arg(tag);
    QString candidate = base;
    for (int i = 0; mapData->findObject(candidate) != nullptr && i < 2147483547; ++i)
      candidate = tr("%1_%2").arg(base).arg(i);
    return candidate;
  }
  if (hasChildObjectParams())
    return tr("%1_%2").arg(tag).arg(std::rand());
  return tag;
}

void KxQCoordDataSubject::copyDataTo(KxQCoordDataSubject *target, const char *newTag)
{
  if (!KXQ_ASSERT(target != NULL, UNIT))
    return;
  const bool wasBlocked = target->blockSignals(true);
  KxQMapData *map = nullptr;
  {
    Guard guard(*this);
    Guard targetGuard(*target);
    target->myRobotId = myRobotId;
    target->myType = myType;
    target->myTag = myTag;
    target->myIsTagRequired = myIsTagRequired;
    target->myDescription = myDescription;
    target->myPoints = myPoints;
    target->myToolTipText.clear();
    map = myMapData;
  }
  // Task lists, map binding and parameters reach their tasks and the map:
  // not under the subject lock.
  copyTaskListsTo(target);
  target->setMapData(map, false);
  copyParamsTo(target, newTag);
  target->setTag(newTag != nullptr ? QString::fromUtf8(newTag) : QString());
  target->validateParams(true);
  target->blockSignals(wasBlocked);
}

KxQCoordDataSubject *KxQCoordDataSubject::fillClone(KxQCoordDataSubject *copy, const char *newTag)
{
  copy->recursiveBlockSignals(true);
  copyDataTo(copy, newTag);
  copy->recursiveBlockSignals(false);
  copy->setInitialized(true);
  return copy;
}

QString KxQCoordDataSubject::toolTipText(bool refresh)
{
  Guard guard(*this);
  if (!myToolTipText.isEmpty() && !refresh)
    return myToolTipText;
  const QString description = QString::fromUtf8(myDescription.c_str());
  QString text;
  if (!myTag.isEmpty() && description.isEmpty())
    text = myTag;
  else if (!myTag.isEmpty())
    text = tr("%1:\n%2").arg(myTag, description);
  else
    text = description;

  KxQArgModel *model = params();
  const int rows = model->rowCount();
  if (rows > 0)
  {
    for (int i = 0; i < myMaxToolTipParamCount && i < rows; ++i)
    {
      const QModelIndex valueIndex = model->index(i, KxQArgModel::VALUE_COLUMN);
      if (valueIndex.data(KxQArgModel::SPECIAL_ARG_TYPE_ROLE).toInt() == KxQArgModel::CHILD_OBJECT)
        continue;
      const QString line = valueIndex.data(KxQArgModel::NAME_VALUE_ROLE).toString();
      if (!line.isEmpty())
        text += tr("\n         %1").arg(line);
    }
    if (myParamInfo->myChildObjects != nullptr)
    {
      for (KxQCoordDataSubject *child : *myParamInfo->myChildObjects)
      {
        if (!KXQ_ASSERT_TEXT(child != NULL, "childObject != NULL", UNIT))
          continue;
        if (child->tag().isEmpty())
          continue;
        QStringList lines = child->toolTipText(refresh).split(QStringLiteral("\n"));
        for (QString &line : lines)
          line.prepend(QStringLiteral("     "));
        text += QStringLiteral("\n") + lines.join(QStringLiteral("\n"));
      }
    }
  }
  myToolTipText = text;
  return text;
}

void KxQCoordDataSubject::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != NULL, "evt != NULL", UNIT))
    return;
  KxQEmitSignalEvent *signalEvent = nullptr;
  if (event->type() == QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
    signalEvent = static_cast<KxQEmitSignalEvent *>(event);
  const int code = signalEvent != nullptr ? signalEvent->mySignalCode : 0;
  if (code != SIGNAL_PARAMS_CHANGED && code != SIGNAL_TAG_CHANGED)
  {
    KxQDataSubject::customEvent(event);
    return;
  }
  const int state = flags();
  if ((state & FLAG_DELETE_PENDING) != 0)
  {
    if (code == SIGNAL_PARAMS_CHANGED)
      qDebug("KxQDataSubject::customEvent() SIGNAL_PARAMS_CHANGED delete pending");
    else
      qDebug("KxQDataSubject::customEvent() SIGNAL_TAG_CHANGED delete pending");
    return;
  }
  const bool pass = (state & FLAG_HAS_LISTENERS) != 0 ||
                    (state & (FLAG_PRODUCTION_ON_DEMAND | FLAG_SIGNALS_ON_DEMAND)) == 0;
  if (!pass)
    return;
  if (code == SIGNAL_PARAMS_CHANGED)
    emit paramsChanged();
  else if (signalEvent->myArg1 != nullptr && signalEvent->myArg2 != nullptr)
    emit tagChanged(signalEvent->myArg1->toString(), signalEvent->myArg2->toString());
}

// ---------------------------------------------------------------------------
// Parameters, parent and child objects

KxQArgModel *KxQCoordDataSubject::params()
{
  if (myParamInfo == nullptr)
    myParamInfo = new ParamInfo();
  return &myParamInfo->myParams;
}

bool KxQCoordDataSubject::isParamsValid()
{
  Guard guard(*this);
  return myParamInfo != nullptr && myParamInfo->myIsParamsValid;
}

void KxQCoordDataSubject::validateParams(bool)
{
  KxQArgModel *model = nullptr;
  {
    Guard guard(*this);
    if (myParamInfo == nullptr)
      return;
    model = &myParamInfo->myParams;
  }
  // Resolving references takes the map's lock: not under this object's.
  model->updateRefObjects();
  Guard guard(*this);
  myParamInfo->myIsParamsValid = true;
}

void KxQCoordDataSubject::paramsChanged(bool)
{
  validateParams(true);
  postSubjectChanged();
}

bool KxQCoordDataSubject::addParam(KxConfigArg *arg)
{
  Guard guard(*this);
  params()->addRow(arg, QModelIndex());
  return true;
}

bool KxQCoordDataSubject::hasParams()
{
  return myParamInfo != nullptr && myParamInfo->myParams.rowCount() > 0;
}

bool KxQCoordDataSubject::hasChildObjectParams()
{
  return myParamInfo != nullptr &&
         myParamInfo->myParams.hasSpecialArgType(KxQArgModel::CHILD_OBJECT);
}

bool KxQCoordDataSubject::hasMapItemParams()
{
  return myParamInfo != nullptr && myParamInfo->myParams.hasSpecialArgType(KxQArgModel::MAP_ITEM);
}

void KxQCoordDataSubject::unlinkChild(KxQCoordDataSubject *child)
{
  if (child == nullptr)
    return;
  Guard guard(*child);
  ParentInfo *info = child->myParentInfo;
  if (info == nullptr || info->myParent != this)
    return;
  disconnect(this, nullptr, child, SLOT(handleParentObjectTagChanged(QString, QString)));
  disconnect(child, nullptr, this, nullptr);
  info->myParent = nullptr;
  ++ourParentChangeCount;
}

void KxQCoordDataSubject::clearParamInfo(bool deleteChildren)
{
  QList<KxQCoordDataSubject *> children;
  KxQMapData *map = nullptr;
  {
    Guard guard(*this);
    if (myParamInfo == nullptr)
      return;
    if (myParamInfo->myChildObjects != nullptr)
    {
      children = *myParamInfo->myChildObjects;
      myParamInfo->myChildObjects->clear();
    }
    myParamInfo->myParams.clear();
    map = myMapData;
  }
  // Taking children out of the map needs the map's lock: not under ours.
  for (KxQCoordDataSubject *child : children)
  {
    if (!KXQ_ASSERT_TEXT(child != NULL, "obj != NULL", UNIT))
      continue;
    // Without a map nothing owns the children here: they are unlinked, so
    // none keeps a parent that may be deleted, and left to their owner.
    if (deleteChildren && map != nullptr)
    {
      map->takeObject(child, false, 0);
      unlinkChild(child);
      child->deleteLater();
    }
    else
      unlinkChild(child);
  }
}

bool KxQCoordDataSubject::setParams(KxQArgModel *source)
{
  // Children leave the map first, without this object's lock held.
  clearParamInfo(true);
  {
    Guard guard(*this);
    if (myParamInfo == nullptr && source != nullptr)
      myParamInfo = new ParamInfo();
    if (source != nullptr)
    {
      myParamInfo->myIsParamsValid = false;
      myParamInfo->myParams.copyFrom(*source);
    }
  }
  if (isInitialized())
    emit paramsReset();
  return true;
}

void KxQCoordDataSubject::copyParamsTo(KxQCoordDataSubject *target, const char *)
{
  if (myParamInfo == nullptr || target == nullptr)
    return;
  Guard guard(*this);
  if (target->myParamInfo != nullptr)
    target->clearParamInfo(false);
  else
    target->myParamInfo = new ParamInfo();
  target->myParamInfo->myParams.copyFrom(myParamInfo->myParams);
}

bool KxQCoordDataSubject::createFullParams(KxQMapData *altMapData, bool createMissing)
{
  if (myParamInfo == nullptr)
    return false;
  if (myParamInfo->myChildObjects != nullptr && !myParamInfo->myChildObjects->isEmpty())
    return true;
  if (!hasChildObjectParams())
    return false;
  if (myParamInfo->myChildObjects == nullptr)
    myParamInfo->myChildObjects = new QList<KxQCoordDataSubject *>();

  QMap<QString, QString> lastTagOfType;
  KxQArgModel &model = myParamInfo->myParams;
  for (int i = 0; i < model.rowCount(); ++i)
  {
    const QModelIndex valueIndex = model.index(i, KxQArgModel::VALUE_COLUMN);
    const QModelIndex nameIndex = model.index(i, KxQArgModel::NAME_COLUMN);
    if (!valueIndex.isValid() || !nameIndex.isValid() ||
        valueIndex.data(KxQArgModel::SPECIAL_ARG_TYPE_ROLE).toInt() != KxQArgModel::CHILD_OBJECT)
      continue;
    const QString childTag = valueIndex.data(Qt::EditRole).toString();
    if (childTag.isEmpty())
      continue;
    const QString hint = valueIndex.data(KxQArgModel::VALUE_DISPLAY_HINT_ROLE).toString();
    const QString paramName = nameIndex.data(Qt::DisplayRole).toString();
    if (paramName.isEmpty())
      continue;
    const QString childType = KxQConfigArg::childObjectTypeFromHint(hint);
    const QString nameHint = lastTagOfType.value(childType);

    KxQCoordDataSubject *child = nullptr;
    if (createMissing)
    {
      KxQMapData *map = mapData();
      if (map != nullptr && (child = map->findObject(childTag)) != nullptr)
      {
        child->setParentObjectTags(tag(), paramName);
        if (!addChildObject(paramName, child))
        {
          qDebug() << "KxQCoordDataSubject::createFullParams()"
                   << "error adding child object" << paramName;
          // Not our child: it stays out of the list.
          continue;
        }
      }
      else
      {
        child = createChildObject(paramName, hint, nameHint, altMapData);
        if (child != nullptr && map != nullptr && map->findObject(tag()) == this)
          map->addObject(child->type(), child, false, 0);
      }
      if (child == nullptr)
        continue;
      lastTagOfType[childType] = child->tag();
    }
    else
      child = findChildObjectByTag(childTag);
    if (child != nullptr && !myParamInfo->myChildObjects->contains(child))
      myParamInfo->myChildObjects->append(child);
  }
  return true;
}

void KxQCoordDataSubject::logParams()
{
  if (myParamInfo != nullptr)
    myParamInfo->myParams.log(tag());
  else
    qDebug("KxQCoordDataSubject::logParams() %s has no params", qPrintable(tag()));
}

QStringList KxQCoordDataSubject::childObjectTypes(KxQMapData *altMapData, bool expand)
{
  QStringList result;
  if (!hasChildObjectParams())
    return result;
  KxQMapData *map = myMapData != nullptr ? myMapData : altMapData;
  if (!KXQ_ASSERT_TEXT(map != nullptr, "mapData != NULL", UNIT))
    return result;
  KxQArgModel &model = myParamInfo->myParams;
  for (int i = 0; i < model.rowCount(); ++i)
  {
    const QModelIndex valueIndex = model.index(i, KxQArgModel::VALUE_COLUMN);
    if (valueIndex.data(KxQArgModel::SPECIAL_ARG_TYPE_ROLE).toInt() != KxQArgModel::CHILD_OBJECT)
      continue;
    const QString hint = valueIndex.data(KxQArgModel::VALUE_DISPLAY_HINT_ROLE).toString();
    if (expand)
    {
      KxQMapPrototypeMgr *mgr = map->prototypeMgr();
      QString specType;
      int mode = KxQMapPrototypeMgr::TYPE_LIST_PARENT;
      if (!KxQMapPrototypeMgr::parseTypeSpec(hint, &specType, &mode, nullptr, nullptr))
        continue;
      for (const QString &t : mgr->findTypeList(specType, mode))
        if (!t.isEmpty() && !result.contains(t))
          result.append(t);
    }
    else
    {
      const QString t = KxQConfigArg::childObjectTypeFromHint(hint);
      if (!t.isEmpty() && !result.contains(t))
        result.append(t);
    }
  }
  return result;
}

QList<KxQCoordDataSubject *> KxQCoordDataSubject::childObjects()
{
  Guard guard(*this);
  QList<KxQCoordDataSubject *> result;
  if (myParamInfo != nullptr && myParamInfo->myChildObjects != nullptr)
    for (KxQCoordDataSubject *child : *myParamInfo->myChildObjects)
      if (child != nullptr)
        result.append(child);
  return result;
}

KxQCoordDataSubject *KxQCoordDataSubject::parentObject()
{
  CoordHeldGuard guard(*this);
  return myParentInfo != nullptr ? myParentInfo->myParent : nullptr;
}

KxQCoordDataSubject *KxQCoordDataSubject::rootObject()
{
  Guard guard(*this);
  KxQCoordDataSubject *root = this;
  QSet<KxQCoordDataSubject *> seen;
  seen.insert(root);
  for (KxQCoordDataSubject *up = root->parentObject(); up != nullptr && !seen.contains(up);
       up = up->parentObject())
  {
    root = up;
    seen.insert(up);
  }
  return root;
}

bool KxQCoordDataSubject::isNameable()
{
  if (isGroup() || isGroupMember())
    return false;
  return type() != QLatin1String("DataLine");
}

bool KxQCoordDataSubject::isGroupMember()
{
  KxQCoordDataSubject *parent = myParentInfo != nullptr ? myParentInfo->myParent : nullptr;
  return parent != nullptr && parent->isGroup();
}

bool KxQCoordDataSubject::childObjectsAreMembers()
{
  return false;
}

void KxQCoordDataSubject::postParamsChanged()
{
  Guard guard(*this);
  postEvent(new KxQEmitSignalEvent(SIGNAL_PARAMS_CHANGED));
}

KxQCoordDataSubject *KxQCoordDataSubject::findChildObjectByTag(const QString &tag)
{
  Guard guard(*this);
  if (myParamInfo == nullptr || myParamInfo->myChildObjects == nullptr)
    return nullptr;
  for (KxQCoordDataSubject *obj : *myParamInfo->myChildObjects)
  {
    if (!KXQ_ASSERT(obj != NULL, UNIT))
      continue;
    if (obj->tag() == tag)
      return obj;
  }
  return nullptr;
}

QString KxQCoordDataSubject::childObjectTag(const QString &paramName)
{
  Guard guard(*this);
  if (myParamInfo == nullptr)
    return QString();
  KxQArgModel &model = myParamInfo->myParams;
  const QModelIndex valueIndex = model.findIndex(paramName);
  if (!valueIndex.isValid() ||
      valueIndex.data(KxQArgModel::SPECIAL_ARG_TYPE_ROLE).toInt() != KxQArgModel::CHILD_OBJECT)
    return QString();
  return valueIndex.data(Qt::EditRole).toString();
}

KxQCoordDataSubject *KxQCoordDataSubject::findChildObject(const QString &paramName)
{
  Guard guard(*this);
  if (myParamInfo == nullptr)
    return nullptr;
  const QString childObjTag = childObjectTag(paramName);
  if (!KXQ_ASSERT(!KxQ::isStringEmpty(childObjTag), UNIT))
    return nullptr;
  return findChildObjectByTag(childObjTag);
}

quint64 KxQCoordDataSubject::parentChangeCount()
{
  return ourParentChangeCount.load();
}

QString KxQCoordDataSubject::parentObjectTag()
{
  Guard guard(*this);
  return myParentInfo != nullptr ? myParentInfo->myParentObjectName : QString();
}

QString KxQCoordDataSubject::parentParamName()
{
  Guard guard(*this);
  return myParentInfo != nullptr ? myParentInfo->myParentParamName : QString();
}

void KxQCoordDataSubject::setParentObjectTags(const QString &parentTag, const QString &paramName)
{
  Lock lock(*this);
  if (myParentInfo != nullptr && myParentInfo->myParentObjectName == parentTag &&
      myParentInfo->myParentParamName == paramName)
    return;
  if (myParentInfo == nullptr)
    myParentInfo = new ParentInfo();
  myParentInfo->myParentObjectName = parentTag;
  myParentInfo->myParentParamName = paramName;
  lock.unlock();
  postSubjectChanged();
}

bool KxQCoordDataSubject::setParentObject(KxQCoordDataSubject *parent)
{
  Guard guard(*this);
  if (myParentInfo != nullptr)
  {
    KxQCoordDataSubject *current = myParentInfo->myParent;
    if (current != nullptr && parent != nullptr && parent != current)
    {
      qDebug("KxQCoordDataSubject::setParentObject() error, already set");
      return false;
    }
    if (current != nullptr)
    {
      disconnect(current, nullptr, this, SLOT(handleParentObjectTagChanged(QString, QString)));
      disconnect(this, nullptr, current, nullptr);
    }
  }
  else
  {
    if (parent == nullptr)
      return true;
    myParentInfo = new ParentInfo();
  }
  myParentInfo->myParent = parent;
  ++ourParentChangeCount;
  if (parent != nullptr)
  {
    const QString parentTag = parent->tag();
    if (!parentTag.isEmpty())
      setParentObjectTags(parentTag, parentParamName());
    connect(parent, SIGNAL(tagChanged(QString, QString)), this,
            SLOT(handleParentObjectTagChanged(QString, QString)));
  }
  return true;
}

bool KxQCoordDataSubject::addChildObject(const QString &paramName, KxQCoordDataSubject *child)
{
  if (!KXQ_ASSERT(child != NULL, UNIT))
    return false;
  KxQCoordDataSubject *childParent = child->parentObject();
  if (!KXQ_ASSERT_TEXT((childParent == nullptr) || (childParent == this),
                       "(child->parentObject() == NULL) || (child->parentObject() == this)", UNIT))
    return false;
  Guard guard(*this);
  KxQCoordDataSubject *existingChild = findChildObjectByTag(child->tag());
  if (!KXQ_ASSERT((existingChild == NULL) || (existingChild == child), UNIT))
    return false;
  if (!child->setParentObject(this))
    return false;
  onChildObjectAdded(paramName, child);
  if (existingChild == nullptr)
  {
    if (myParamInfo == nullptr)
      myParamInfo = new ParamInfo();
    if (myParamInfo->myChildObjects == nullptr)
      myParamInfo->myChildObjects = new QList<KxQCoordDataSubject *>();
    myParamInfo->myChildObjects->append(child);
  }
  return true;
}

bool KxQCoordDataSubject::removeChildObject(KxQCoordDataSubject *child)
{
  if (!KXQ_ASSERT(child != NULL, UNIT))
    return false;
  if (!KXQ_ASSERT(child->parentObject() == this, UNIT))
    return false;
  Guard guard(*this);
  if (!KXQ_ASSERT_TEXT(findChildObjectByTag(child->tag()) != nullptr,
                       "findChildObject(child->tag()) != NULL", UNIT))
    return false;
  unlinkChild(child);
  myParamInfo->myChildObjects->removeOne(child);
  return true;
}

KxQCoordDataSubject *KxQCoordDataSubject::createChildObject(const QString &paramName,
                                                            const QString &valueHint,
                                                            const QString &nameHint,
                                                            KxQMapData *altMapData)
{
  KxQMapData *ownMap = mapData();
  if (!KXQ_ASSERT_TEXT((ownMap != nullptr) || (altMapData != nullptr),
                       "(myMapData != NULL) || (altMapData != NULL)", UNIT))
    return nullptr;
  const QString childType = KxQConfigArg::childObjectTypeFromHint(valueHint);
  if (myParamInfo != nullptr)
  {
    const QString childObjTag = childObjectTag(paramName);
    if (!KXQ_ASSERT(!KxQ::isStringEmpty(childObjTag), UNIT))
    {
      // Go on and make one.
    }
    else if (KxQCoordDataSubject *existing = findChildObjectByTag(childObjTag))
    {
      qDebug("KxQCoordDataSubject::createChildObject() object %s already exists",
             qPrintable(existing->tag()));
      return existing;
    }
  }
  KxQMapData *map = ownMap != nullptr ? ownMap : altMapData;
  KxQCoordDataSubject *prototype = map->prototypeMgr()->subjectPrototype(childType);
  if (prototype == nullptr)
  {
    qDebug(
        "KxQCoordDataSubject::createChildObject() %s cannot create %s child, no prototype for %s",
        qPrintable(tag()), qPrintable(paramName), qPrintable(childType));
    return nullptr;
  }
  const QString newTag = map->autoGenerateObjectName(childType, nameHint);
  KxQCoordDataSubject *childObj =
      prototype->clone(newTag.isNull() ? nullptr : newTag.toUtf8().constData());
  if (!KXQ_ASSERT(childObj != NULL, UNIT))
    return nullptr;
  // The child and the parameter name one another: the parameter's value
  // becomes the child's tag, which the map may have chosen anew.
  childObj->setParentObjectTags(tag(), paramName);
  addChildObject(paramName, childObj);
  if (myParamInfo != nullptr)
  {
    KxQArgModel &model = myParamInfo->myParams;
    const QModelIndex valueIndex = model.findIndex(paramName);
    // Set without this object's lock: the model marks its map edited, and
    // a map's lock comes before an object's.
    if (valueIndex.isValid() &&
        valueIndex.data(KxQArgModel::SPECIAL_ARG_TYPE_ROLE).toInt() == KxQArgModel::CHILD_OBJECT)
      model.setData(valueIndex, childObj->tag(), Qt::EditRole);
  }
  return childObj;
}

bool KxQCoordDataSubject::onChildObjectAdded(const QString &, KxQCoordDataSubject *)
{
  return true;
}

bool KxQCoordDataSubject::replaceMapItemRefs(const QStringList &oldNames,
                                             const QStringList &newNames)
{
  Guard guard(*this);
  if (myParamInfo == nullptr)
    return true;
  return myParamInfo->myParams.setSpecialArgValues(KxQArgModel::MAP_ITEM, oldNames, newNames) > 0;
}

void KxQCoordDataSubject::handleParentObjectTagChanged(QString fromTag, QString toTag)
{
  Guard guard(*this);
  if (myParentInfo != nullptr && fromTag.isEmpty() && myParentInfo->myParentObjectName == toTag)
    return;
  if (myParentInfo != nullptr &&
      (myParentInfo->myParentObjectName.isEmpty() || myParentInfo->myParentObjectName == fromTag))
    setParentObjectTags(toTag, myParentInfo->myParentParamName);
  else
    KXQ_ASSERT_TEXT(
        false,
        "(myParentInfo != NULL) && ((KxQ::isStringEmpty(myParentInfo->myParentObjectName)"
        " || (myParentInfo->myParentObjectName == fromTag)))",
        UNIT);
}

void KxQCoordDataSubject::handleAboutToRemoveArgSubTask(QString, QString taskName, int)
{
  bool changed = false;
  KxQMapData *map = nullptr;
  {
    Guard guard(*this);
    if (myParamInfo == nullptr)
      return;
    const QStringList oldNames(taskName);
    const QStringList newNames(QString(QLatin1String("")));
    KxQArgModel &model = myParamInfo->myParams;
    if (model.setSpecialArgValues(KxQArgModel::CHILD_OBJECT, oldNames, newNames) > 0)
    {
      if (KxQCoordDataSubject *child = findChildObjectByTag(taskName))
        removeChildObject(child);
      changed = true;
    }
    changed = (model.setSpecialArgValues(KxQArgModel::MAP_ITEM, oldNames, newNames) > 0) || changed;
    changed = (model.setSpecialArgValues(KxQArgModel::MACRO, oldNames, newNames) > 0) || changed;
    map = myMapData;
  }
  if (changed)
    finishReferenceChange(map, false);
}

void KxQCoordDataSubject::handleArgSubTaskNameChanged(QString newName, QString oldName)
{
  bool changed = false;
  KxQMapData *map = nullptr;
  {
    Guard guard(*this);
    if (myParamInfo == nullptr)
      return;
    const QStringList oldNames(oldName);
    const QStringList newNames(newName);
    KxQArgModel &model = myParamInfo->myParams;
    changed = (model.setSpecialArgValues(KxQArgModel::MACRO, oldNames, newNames) > 0) || changed;
    changed = (model.setSpecialArgValues(KxQArgModel::MAP_ITEM, oldNames, newNames) > 0) || changed;
    changed =
        (model.setSpecialArgValues(KxQArgModel::CHILD_OBJECT, oldNames, newNames) > 0) || changed;
    map = myMapData;
  }
  if (changed)
    finishReferenceChange(map, true);
}

void KxQCoordDataSubject::finishReferenceChange(KxQMapData *map, bool isRename)
{
  if (map != nullptr)
  {
    map->setEdited(KxQMapData::CAIRN_INFO_DATA, true);
    if (isRename)
      map->setEdited(KxQMapData::ROUTE_INFO_DATA, true);
  }
  postParamsChanged();
}

// ---------------------------------------------------------------------------
// Task lists and referencing tasks

void KxQCoordDataSubject::setTaskModelInitialized(bool value)
{
  KxQTaskModel *model = nullptr;
  {
    Guard guard(*this);
    model = myTaskModel;
    if (model == nullptr && myTaskInfo != nullptr && myTaskInfo->myIsModelDue)
      myTaskInfo->myInitialized = value ? 1 : 0;
  }
  if (model != nullptr)
    model->setInitialized(value);
}

void KxQCoordDataSubject::setInitialized(bool value)
{
  setTaskModelInitialized(value);
  if (myParamInfo != nullptr)
    myParamInfo->myParams.setArgTaskModelInitialized(value);
  KxQDataSubject::setInitialized(value);
}

bool KxQCoordDataSubject::setTaskListInfo(int count, const QStringList &ids,
                                          const QStringList &names,
                                          const QStringList &allowedTaskClasses)
{
  if (count < 0 || ids.size() != count || names.size() != count)
    return false;
  // Read before the lock: the map has a lock of its own.
  KxQMapData *map = mapData();
  const int toolkitId = map != nullptr ? map->mapToolkitId() : 0;
  const bool define = count >= 1 || !allowedTaskClasses.isEmpty();
  int oldCount = 0;
  KxQTaskModel *model = nullptr;
  bool isNewModel = false;
  bool isNoted = false;
  {
    Guard guard(*this);
    if (myTaskInfo == nullptr && define)
      myTaskInfo = new TaskInfo();
    if (myTaskInfo != nullptr && myTaskModel == nullptr)
    {
      TaskInfo &info = *myTaskInfo;
      QStringList oldNames;
      oldNames = info.myNames;
      const bool isFirst = !info.myIsModelDue;
      // A model not made yet only notes the lists; one that would have
      // seen a change of its containers is made first.
      if (isFirst || (count == info.myTaskListCount && names == oldNames && !info.myIsBound))
      {
        if (isFirst)
        {
          info.myIsModelDue = true;
          info.myContainerText = myTag;
          info.myContainerMap = map;
          info.myContainerToolkitId = toolkitId;
        }
        else if (count > 0)
          info.myIsRetitled = true;
        info.myTaskListCount = count;
        info.myIds = keptList(ids);
        info.myNames = keptList(names);
        info.myAllowedTaskClasses = keptList(allowedTaskClasses);
        isNoted = true;
      }
      else
        TaskInfo::make(this);
    }
    if (myTaskInfo != nullptr && !isNoted)
    {
      oldCount = myTaskInfo->myTaskListCount;
      myTaskInfo->myTaskListCount = count;
      myTaskInfo->myIds = keptList(ids);
      myTaskInfo->myNames = keptList(names);
      myTaskInfo->myAllowedTaskClasses = keptList(allowedTaskClasses);
      if (int(myTaskInfo->myTaskLists.size()) < count)
        myTaskInfo->myTaskLists.resize(size_t(count));
      if (myTaskModel == nullptr)
      {
        // Also for a record that referencing tasks made before.
        myTaskModel = new KxQTaskModel(myRobotId, toolkitId, 0, this);
        noteTaskModel(this);
        isNewModel = true;
        oldCount = 0;
      }
      model = myTaskModel;
    }
  }
  if (model != nullptr)
  {
    if (isNewModel)
      model->setTasks(QList<KxQTaskData *>());
    // Containers join the task model outside the lock (their tasks ask the
    // map for its toolkit).
    if (count > oldCount)
      appendContainers(model, oldCount, count - 1);
    const QList<KxQTaskListData *> lists = resolvedTaskLists();
    for (int i = 0; i < qMin(oldCount, count); ++i)
    {
      const QString name = names.at(i);
      if (KxQTaskListData *list = lists.value(i, nullptr))
        list->setDisplayNames(name, QString(QLatin1String("")));
      if (KxQTaskData *container = model->rootList()->taskAt(i))
        container->setClassName(name);
    }
  }
  return finishTaskListInfo();
}

bool KxQCoordDataSubject::finishTaskListInfo()
{
  if (!isInitialized())
    return true;
  emit taskListsReset();
  // The tasks bound to the object are told as a connection each would tell
  // them (one for every goal's goto task costs each goal a table of its
  // signals): at once on their thread, else in their turn.
  for (KxQTaskData *task : referencingTasks())
    if (qobject_cast<KxQCoordTaskData *>(task) != nullptr)
      QMetaObject::invokeMethod(task, "handleCoordDataTaskListsReset",
                                task->thread() == QThread::currentThread() ? Qt::DirectConnection
                                                                           : Qt::QueuedConnection);
  return true;
}

void KxQCoordDataSubject::appendContainers(KxQTaskModel *model, int first, int last)
{
  const QStringList names = taskListNames();
  const QString objectTag = tag();
  KxQMapData *map = mapData();
  for (int i = first; i <= last; ++i)
  {
    // Nested lists (type -1) without unique names, as a macro's steps.
    auto *container = new KxQTaskContainerData(names.value(i), objectTag, map,
                                               KxQTaskListData::FLAG_2, -1, model);
    if (!model->appendTask(container, QModelIndex()))
      delete container;
  }
}

KxQTaskListData *KxQCoordDataSubject::resolveTaskList(int index)
{
  if (myTaskInfo == nullptr || index < 0 || index >= myTaskInfo->myTaskListCount)
    return nullptr;
  if (int(myTaskInfo->myTaskLists.size()) <= index)
    myTaskInfo->myTaskLists.resize(size_t(index) + 1);
  QPointer<KxQTaskListData> &entry = myTaskInfo->myTaskLists[size_t(index)];
  if (entry == nullptr && myTaskModel != nullptr)
  {
    // Read from the root list under its lock, not through the model's
    // indexes, which views build on the GUI thread.
    KxQTaskData *container = myTaskModel->rootList()->taskAt(index);
    if (container != nullptr)
      entry = container->taskList(0);
  }
  return entry.data();
}

QList<KxQTaskListData *> KxQCoordDataSubject::resolvedTaskLists()
{
  Guard guard(*this);
  QList<KxQTaskListData *> result;
  appendResolvedTaskLists(&result);
  return result;
}

void KxQCoordDataSubject::copyTaskListsTo(KxQCoordDataSubject *target)
{
  int count = 0;
  {
    Guard guard(*this);
    if (myTaskInfo == nullptr)
      return;
    count = myTaskInfo->myTaskListCount;
    // The copy takes this object's lists as they stand.
    TaskInfo::make(this);
  }
  target->setTaskListInfo(count, taskListIds(), taskListNames(), allowedTaskClasses());
  const QList<KxQTaskListData *> own = resolvedTaskLists();
  // A target whose model is not made yet gets the clones when it is:
  // objects cloned from a prototype are mostly never asked for their tasks.
  if (TaskInfo::noteListCopies(target, own, count))
    return;
  KxQTaskModel *targetModel = target->taskModel();
  for (int i = 0; i < count; ++i)
  {
    {
      Guard guard(*target);
      if (target->myTaskInfo != nullptr && i < int(target->myTaskInfo->myTaskLists.size()))
        target->myTaskInfo->myTaskLists[size_t(i)].clear();
    }
    KxQTaskListData *list = own.value(i, nullptr);
    if (list == nullptr || targetModel == nullptr)
      continue;
    auto *container =
        qobject_cast<KxQTaskContainerData *>(targetModel->taskForIndex(targetModel->index(i, 0)));
    if (KXQ_ASSERT_TEXT(container != nullptr, "container != NULL", UNIT))
      container->setTaskList(list->clone());
  }
}

int KxQCoordDataSubject::taskListCount()
{
  CoordHeldGuard guard(*this);
  return myTaskInfo != nullptr ? myTaskInfo->myTaskListCount : 0;
}

KxQTaskListData *KxQCoordDataSubject::taskList(int index)
{
  makeDueObjectTask();
  Guard guard(*this);
  TaskInfo::make(this);
  return resolveTaskList(index);
}

bool KxQCoordDataSubject::isTaskListEmpty(int index)
{
  CoordHeldGuard guard(*this);
  if (myTaskInfo == nullptr || index < 0 || index >= myTaskInfo->myTaskListCount ||
      index >= int(myTaskInfo->myTaskLists.size()))
    return true;
  KxQTaskListData *list = myTaskInfo->myTaskLists[size_t(index)].data();
  return list == nullptr || list->isEmpty();
}

bool KxQCoordDataSubject::canContain(KxQTaskData *task)
{
  if (task == nullptr)
    return false;
  QStringList allowed;
  {
    Guard guard(*this);
    if (myTaskInfo == nullptr || myTaskInfo->myTaskListCount < 1)
      return false;
    allowed = myTaskInfo->myAllowedTaskClasses;
  }
  if (allowed.isEmpty())
    return true;
  return KxQTaskData::isAcceptable(this, allowed, task);
}

QStringList KxQCoordDataSubject::allowedTaskClasses()
{
  Guard guard(*this);
  QStringList result;
  if (myTaskInfo != nullptr)
    result = myTaskInfo->myAllowedTaskClasses;
  return result;
}

KxQTaskData *KxQCoordDataSubject::findInvalidTask()
{
  for (KxQTaskListData *list : resolvedTaskLists())
    if (list != nullptr)
      if (KxQTaskData *invalid = list->findInvalidTask())
        return invalid;
  return nullptr;
}

KxQTaskModel *KxQCoordDataSubject::taskModel()
{
  makeDueObjectTask();
  Guard guard(*this);
  return TaskInfo::make(this);
}

void KxQCoordDataSubject::noteTaskModel(const KxQCoordDataSubject *subject)
{
  TaskModelRegistry &registry = taskModelRegistry();
  std::lock_guard<KxMutex> guard(registry.mutex);
  registry.subjects.insert(subject);
}

QList<KxQCoordDataSubject *>
KxQCoordDataSubject::withTaskModel(const QList<KxQCoordDataSubject *> &objects)
{
  QList<KxQCoordDataSubject *> result;
  TaskModelRegistry &registry = taskModelRegistry();
  std::lock_guard<KxMutex> guard(registry.mutex);
  if (registry.subjects.empty())
  {
    for (KxQCoordDataSubject *object : objects)
      if (object == nullptr)
        result.append(object);
    return result;
  }
  for (KxQCoordDataSubject *object : objects)
    if (object == nullptr || registry.subjects.count(object) != 0)
      result.append(object);
  return result;
}

bool KxQCoordDataSubject::isTaskModelDue()
{
  Guard guard(*this);
  return myTaskModel == nullptr && myTaskInfo != nullptr && myTaskInfo->myIsModelDue;
}

bool KxQCoordDataSubject::hasTaskModel()
{
  Guard guard(*this);
  return myTaskModel != nullptr;
}

void KxQCoordDataSubject::setObjectTaskDue(bool due)
{
  myIsObjectTaskDue = due;
}

void KxQCoordDataSubject::makeDueObjectTask()
{
  // The map's lock comes before this object's.
  if (!myIsObjectTaskDue.load())
    return;
  if (KxQMapData *map = mapData())
    map->makeDueObjectTask(this);
}

QList<KxQTaskData *> KxQCoordDataSubject::referencingTasks()
{
  Guard guard(*this);
  QList<KxQTaskData *> result;
  if (myTaskInfo == nullptr)
    return result;
  for (KxQTaskData *task : myTaskInfo->myReferencingTasks)
    if (KXQ_ASSERT(task != NULL, UNIT))
      result.append(task);
  return result;
}

void KxQCoordDataSubject::addReferencingTask(KxQTaskData *task)
{
  if (!KXQ_ASSERT(task != NULL, UNIT))
    return;
  Guard guard(*this);
  if (myTaskInfo == nullptr)
    myTaskInfo = new TaskInfo();
  myTaskInfo->myReferencingTasks.push_back(task);
}

void KxQCoordDataSubject::removeReferencingTask(KxQTaskData *task)
{
  if (!KXQ_ASSERT(task != NULL, UNIT))
    return;
  Guard guard(*this);
  if (!KXQ_ASSERT(myTaskInfo != NULL, UNIT))
    return;
  auto &tasks = myTaskInfo->myReferencingTasks;
  auto it = std::find(tasks.begin(), tasks.end(), task);
  if (it != tasks.end())
    tasks.erase(it);
}

QStringList KxQCoordDataSubject::taskListIds()
{
  Guard guard(*this);
  QStringList result;
  if (myTaskInfo != nullptr)
    result = myTaskInfo->myIds;
  return result;
}

QStringList KxQCoordDataSubject::taskListNames()
{
  Guard guard(*this);
  QStringList result;
  if (myTaskInfo != nullptr)
    result = myTaskInfo->myNames;
  return result;
}

QString KxQCoordDataSubject::taskListId(int index)
{
  return taskListIds().value(index, QString(QLatin1String("")));
}

int KxQCoordDataSubject::taskListIndex(const QString &id)
{
  Guard guard(*this);
  if (myTaskInfo == nullptr)
    return -1;
  return myTaskInfo->myIds.indexOf(keptList(QStringList(id)).constFirst());
}

bool KxQCoordDataSubject::setAllowedTaskClasses(const QStringList &classes)
{
  Guard guard(*this);
  if (myTaskInfo == nullptr)
    return false;
  myTaskInfo->myAllowedTaskClasses = keptList(classes);
  return true;
}

KxQTaskData *KxQCoordDataSubject::objectTask()
{
  makeDueObjectTask();
  return myObjectTask.data();
}

bool KxQCoordDataSubject::setObjectTask(KxQTaskData *task)
{
  // A due task is made first: it was set before this one.
  if (task != nullptr)
    makeDueObjectTask();
  if (myObjectTask != nullptr && task != nullptr)
    return false;
  myObjectTask = task;
  return true;
}
