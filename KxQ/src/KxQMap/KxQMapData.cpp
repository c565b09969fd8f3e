#include "KxQMapDataImpl.h"

#include "KxQChildList.h"
#include "KxQTableRelease.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQHooks.h"
#include "KxQCore/KxQLaterTurn.h"
#include "KxQCore/KxQPostBatch.h"
#include "KxQCore/KxQLineData.h"
#include "KxQMap/KxQMapDefaultPrototypesMap.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQObjectAutoNumMgr.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskModel/KxQTaskModel.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QtDebug>

using namespace KxQMapDataDetail;

namespace
{
const QString DATA_POINT_TYPE = QStringLiteral("DataPoint");

// Argument models mark their map edited (KxQHooks).
void setMapDataEdited(QObject *mapData, int category)
{
  if (auto *map = qobject_cast<KxQMapData *>(mapData))
    map->setEdited(category, true);
}

static_assert(int(KxQHooks::ROUTE_INFO_DATA) == int(KxQMapData::ROUTE_INFO_DATA),
              "KxQHooks repeats the map data's route category");

const bool mapDataHooksSet = []
{
  KxQHooks::get().setMapEdited = &setMapDataEdited;
  return true;
}();
} // namespace

KxQMapData::KxQMapData(const QString &mapId, QObject *producer)
    : KxQDataSubject(nullptr, nullptr, nullptr, false), myMutex(UNIT), myImpl(new KxQMapDataImpl()),
      myMapToolkitId(0), myTaskModel(nullptr), myPrototypeMgr(nullptr), myAutoNumMgr(nullptr)
{
  setObjectName(QStringLiteral("Map Data"));
  myImpl->myProducerPtr = producer;
  myImpl->myMapId = mapId;
  qDebug("%s KxQMapData created (0x%p)", qPrintable(mapId), static_cast<void *>(this));
  if (!mapId.isNull())
  {
    Guard guard(*this);
    KxQMapDefaultPrototypesMap::getIt()->registerDefaults(prototypeMgr());
  }
  addScanType(QString(QLatin1String("")));
  myAutoNumMgr = new KxQObjectAutoNumMgr(this);
}

KxQMapData::~KxQMapData()
{
  const QByteArray id = myImpl->myMapId.toUtf8();
  qDebug("%s KxQMapData destructor called (0x%p)", id.constData(), static_cast<void *>(this));
  myImpl->myProducerPtr.clear();
  // Points lent to a writer outlive the map in its copy.
  settleLentPoints();
  // Goals that go with the map make no task on the way.
  for (const KxQMapDataImpl::DueGoalTask &due : myImpl->myDueGoalTasks)
    if (due.isDue && due.goal != nullptr)
      due.goal->setObjectTaskDue(false);
  myImpl->myDueGoalTasks.clear();
  myImpl->myDueGoalTaskIndex.clear();
  if (!myImpl->myMasterGoalTask.isNull())
    myImpl->myMasterGoalTask->deleteLater();
  delete myImpl;
  myImpl = nullptr;
  if (myPrototypeMgr != nullptr)
    myPrototypeMgr->deleteLater();
  myPrototypeMgr = nullptr;
  // Deleted at once: a running number-file write is joined before the map
  // it numbers is gone.
  if (myAutoNumMgr != nullptr)
    myAutoNumMgr->disconnectFromMapData();
  delete myAutoNumMgr;
  myAutoNumMgr = nullptr;
  qDebug("%s KxQMapData destructor completed (0x%p)", id.constData(), static_cast<void *>(this));
  // The objects go with the map as its QObject children.
}

QMutex *KxQMapData::mutex()
{
  return &myMutex;
}

void KxQMapData::lock()
{
  myMutex.lock();
}

void KxQMapData::unlock()
{
  myMutex.unlock();
}

void KxQMapData::setInitialized(bool value)
{
  if (value && !isInitialized())
  {
    updateMasterGoalTask();
    if (myTaskModel != nullptr)
      myTaskModel->setInitialized(true);
    for (int set : {int(ACTIVE_OBJECTS), int(CHILD_OBJECTS)})
    {
      KxQMapDataImpl::TypeMap lists;
      {
        Guard guard(*this);
        myImpl->settleTaken(set);
        lists = myImpl->myObjects[set];
      }
      for (const auto &entry : lists)
      {
        KxQCoordDataSubject *firstObj = entry.second.value(0, nullptr);
        if (!KXQ_ASSERT(firstObj != NULL, UNIT) || !firstObj->hasChildObjectParams())
          continue;
        for (KxQCoordDataSubject *obj : entry.second)
          if (KXQ_ASSERT(obj != NULL, UNIT))
            obj->createFullParams(this, false);
      }
    }
    if (myAutoNumMgr != nullptr)
      myAutoNumMgr->handleMapDataInit();
  }
  updateSummaryScan();
  KxQDataSubject::setInitialized(value);
}

int KxQMapData::taskModelRobotId()
{
  return 0;
}

int KxQMapData::mapToolkitId()
{
  return myMapToolkitId.load();
}

void KxQMapData::setMapToolkitId(int id)
{
  if (myMapToolkitId.exchange(id) == id)
    return;
  if (myTaskModel != nullptr)
  {
    myTaskModel->setData(QModelIndex(), id, KxQTaskModel::MAP_TOOLKIT_ID_ROLE);
    // The lists stay this map's, whatever the toolkit hands out.
    myTaskModel->rootList()->setMapData(this);
  }
}

void KxQMapData::destroyMapDataLater()
{
  {
    Guard guard(*this);
    setFlags(FLAG_DELETE_PENDING);
    postEvent(new KxQEmitSignalEvent(SIGNAL_DESTROY));
  }
  if (myPrototypeMgr != nullptr)
    myPrototypeMgr->disconnectPrototypePrefs();
  if (myAutoNumMgr != nullptr)
    myAutoNumMgr->disconnectFromMapData();
}

void KxQMapData::setMapProducer(QObject *producer)
{
  myImpl->myProducerPtr = producer;
}

QObject *KxQMapData::mapProducer()
{
  return myImpl->myProducerPtr.data();
}

QString KxQMapData::mapId()
{
  Guard guard(*this);
  return myImpl->myMapId;
}

void KxQMapData::setMapId(const QString &mapId)
{
  QString oldId;
  {
    Guard guard(*this);
    if (mapId == myImpl->myMapId && mapId.isNull() == myImpl->myMapId.isNull())
      return;
    oldId = myImpl->myMapId;
    myImpl->myMapId = mapId;
  }
  postSignal(SIGNAL_MAP_ID_CHANGED, mapId, oldId);
}

int KxQMapData::readState()
{
  Guard guard(*this);
  return myImpl->myReadState;
}

// ---------------------------------------------------------------------------
// Objects

namespace
{
/// Batches the posts of the calling thread while it works on a map of
/// another thread, unless it batches them already.
class PostScope
{
public:
  explicit PostScope(const KxQMapData *map)
  {
    if (ourMap != nullptr || KxQPostBatch::isOpen() || QThread::currentThread() == map->thread())
      return;
    ourMap = map;
    // Flushed before the map is unlocked: nobody else reaches a new
    // object's events first.
    KxQPostBatch::begin(true);
    myIsOwn = true;
  }
  ~PostScope()
  {
    if (!myIsOwn)
      return;
    KxQPostBatch::end();
    ourMap = nullptr;
  }
  PostScope(const PostScope &) = delete;
  PostScope &operator=(const PostScope &) = delete;

  /// Whether the calling thread batches its posts for a map: then any
  /// map's posts join the batch, to keep their order.
  static bool isBatching() { return ourMap != nullptr; }

private:
  static thread_local const KxQMapData *ourMap;
  bool myIsOwn = false;
};
thread_local const KxQMapData *PostScope::ourMap = nullptr;

/// Whether the posts for the objects made from a load's lines are batched:
/// batches go through the GUI thread, so a map of another thread keeps its
/// objects' posts as they were.
bool isLineBatchWanted(const KxQMapData *map)
{
  return QCoreApplication::instance() != nullptr &&
         map->thread() == QCoreApplication::instance()->thread();
}
} // namespace

bool KxQMapData::addObject(const QString &type, KxQCoordDataSubject *object, bool flag, int set)
{
  if (!KXQ_ASSERT((object != NULL) && (!KxQ::isStringEmpty(type)), UNIT))
    return false;
  if (!KXQ_ASSERT((set >= 0) && (set < OBJECT_SET_COUNT), UNIT))
    return false;
  Guard guard(*this);
  // From another thread, what the call posts reaches the map's thread as
  // one batch, in order, before the map is unlocked.
  const PostScope posts(this);
  // Filed twice, it would stay in a list after it is taken and deleted.
  if (!KXQ_ASSERT_TEXT(!myImpl->myFiled.contains(object), "!isFiled(object)", UNIT))
    return false;
  const std::string typeKey = key(type);
  // A line joins the type's bare lines while it has such: the others are
  // not made for it.
  const auto store =
      set == ACTIVE_OBJECTS ? myImpl->myPendingLines.find(typeKey) : myImpl->myPendingLines.end();
  auto *storedLine = store != myImpl->myPendingLines.end() && isDataLineType(type)
                         ? qobject_cast<KxQLineData *>(object)
                         : nullptr;
  if (set == ACTIVE_OBJECTS && storedLine == nullptr)
    makeDataLineObjects(typeKey);
  if (object->type() != type)
  {
    object->setType(type);
    updateObjectTaskLists(object, flag, true);
  }
  if (storedLine != nullptr)
    store->second.append(QLine(storedLine->startPoint(), storedLine->endPoint()), object);
  else
    myImpl->myObjects[set][typeKey].append(object);
  const QString tag = object->tag();
  KxQMapDataImpl::Filed filed;
  filed.object = object;
  filed.tag = tag;
  filed.set = set;
  filed.typeKey = typeKey;
  filed.objectId = object->objectId();
  myImpl->myFiled.insert(object, filed);
  if (!tag.isEmpty())
    myImpl->addName(tag, object);
  object->setMapData(this, true);
  // A child of the map lives in the map's thread: one made on a producer's
  // thread is handed over, or it could not be parented (and its deletion
  // would go unnoticed).
  if (object->thread() != thread() && object->thread() == QThread::currentThread() &&
      object->QObject::parent() == nullptr)
    object->moveToThread(thread());
  object->setParent(this);
  {
    const auto placed = myImpl->myFiled.find(object);
    if (placed != myImpl->myFiled.end())
      placed->childSlot = KxQChildList::appendedSlot(this);
  }

  if (!tag.isEmpty())
    addObjectName(tag, type);
  if (isDataLineType(type))
    adjustDataLineCount(type, 1);
  else
  {
    if (set == ACTIVE_OBJECTS)
      setEdited(type, true);
    if (object->taskListCount() > 0)
      addObjectTask(type, prototypeMgr()->parentType(type), object, flag, set != CHILD_OBJECTS);
  }
  if (object->hasParams())
    setEdited(CAIRN_INFO_DATA, true);
  if (object->isPoly())
    setEdited(CAIRN_INFO_DATA, true);
  if (!tag.isEmpty() && object != prototypeMgr()->subjectPrototype(type))
    myImpl->myTagIndex[tag] = object;
  if (isInitialized())
    postObjectSignal(SIGNAL_OBJECT_ADDED, type, object->objectId());
  return true;
}

bool KxQMapData::takeObject(KxQCoordDataSubject *object, bool flag, int set)
{
  if (!KXQ_ASSERT(object != NULL, UNIT))
    return false;
  if (!KXQ_ASSERT((set >= 0) && (set < OBJECT_SET_COUNT), UNIT))
    return false;
  Guard guard(*this);
  const QString type = object->type();
  const std::string typeKey = key(type);
  // A line made from the type's bare lines leaves them; others are made.
  bool isStored = false;
  if (set == ACTIVE_OBJECTS)
  {
    const auto store = myImpl->myPendingLines.find(typeKey);
    const int index = store != myImpl->myPendingLines.end() ? store->second.indexOf(object) : -1;
    if (index >= 0)
    {
      store->second.erase(index);
      isStored = true;
    }
    else
      makeDataLineObjects(typeKey);
  }
  auto filed = myImpl->myFiled.find(object);
  if (!isStored && filed != myImpl->myFiled.end() && filed->set == set && filed->typeKey == typeKey)
  {
    // A filed object is listed once, where its record says: its entry
    // leaves the list at the list's next read.
    myImpl->myTaken[set][typeKey].push_back(object);
  }
  else if (!isStored)
  {
    myImpl->settleTaken(set);
    auto it = myImpl->myObjects[set].find(typeKey);
    if (it == myImpl->myObjects[set].end() || it->second.removeAll(object) == 0)
      return false;
  }
  const QString tag = object->tag();
  // Only this object's own entry: another object may hold the same tag.
  if (!tag.isEmpty() && myImpl->myTagIndex.value(tag, nullptr) == object)
    myImpl->myTagIndex.remove(tag);
  int childSlot = -1;
  if (filed != myImpl->myFiled.end())
  {
    childSlot = filed->childSlot;
    myImpl->removeName(filed->tag, object);
    // By key: erasing by position would look for the next entry first.
    myImpl->myFiled.remove(object);
  }

  // A goal that keeps no lists keeps its task in the goal list: made now.
  if (!isDataLineType(type) && object->taskListCount() <= 0)
    makeDueObjectTask(object);
  object->setMapData(nullptr, true);
  KxQChildList::detach(this, object, childSlot,
                       [this](QObject *other, int slot)
                       {
                         const auto moved = myImpl->myFiled.find(other);
                         if (moved != myImpl->myFiled.end())
                           moved->childSlot = slot;
                       });
  if (isDataLineType(type))
    adjustDataLineCount(type, -1);
  else
  {
    setEdited(type, true);
    if (object->taskListCount() > 0)
      removeObjectTask(type, prototypeMgr()->parentType(type), object, flag);
    if (object->hasParams() || object->parentObject() != nullptr || object->isPoly())
      setEdited(CAIRN_INFO_DATA, true);
  }
  postObjectSignal(SIGNAL_OBJECT_REMOVED, type, object->objectId(), object);
  return true;
}

bool KxQMapData::changeObject(const QString &newType, const QString &oldType,
                              KxQCoordDataSubject *object, bool flag)
{
  if (!KXQ_ASSERT_TEXT((!KxQ::isStringEmpty(newType)) && (!KxQ::isStringEmpty(oldType)) &&
                           (object != NULL),
                       "(!KxQ::isStringEmpty(newType)) && (!KxQ::isStringEmpty(oldType)) && "
                       "(object != NULL)",
                       UNIT))
    return false;
  Guard guard(*this);
  updateObjectTaskLists(object, flag, newType != oldType);
  if (newType == oldType)
    return true;
  bool result = false;
  myImpl->settleTaken(ACTIVE_OBJECTS);
  makeDataLineObjects(key(oldType));
  makeDataLineObjects(key(newType));
  KxQMapDataImpl::TypeMap &active = myImpl->myObjects[ACTIVE_OBJECTS];
  auto it = active.find(key(oldType));
  if (it != active.end() && it->second.removeAll(object) > 0)
  {
    QList<KxQCoordDataSubject *> &newList = active[key(newType)];
    setEdited(oldType, true);
    setEdited(newType, true);
    adjustDataLineCount(oldType, -1);
    adjustDataLineCount(newType, 1);
    newList.append(object);
    auto filed = myImpl->myFiled.find(object);
    if (filed != myImpl->myFiled.end())
      filed->typeKey = key(newType);
    result = true;
  }
  if (object->hasParams())
    setEdited(CAIRN_INFO_DATA, true);
  if (object->isPoly())
    setEdited(CAIRN_INFO_DATA, true);
  return result;
}

void KxQMapData::addDataLines(const QString &lineType, QVector<QLine> lines)
{
  if (!KXQ_ASSERT(!KxQ::isStringEmpty(lineType), UNIT) || lines.isEmpty())
    return;
  Guard guard(*this);
  const std::string typeKey = key(lineType);
  myImpl->settleTaken(ACTIVE_OBJECTS);
  const auto filed = myImpl->myObjects[ACTIVE_OBJECTS].find(typeKey);
  // Behind objects filed already, or on a map that announces its objects,
  // each line is filed at once.
  if (isInitialized() || !isDataLineType(lineType) ||
      (filed != myImpl->myObjects[ACTIVE_OBJECTS].end() && !filed->second.isEmpty()))
  {
    for (const QLine &segment : qAsConst(lines))
    {
      auto *line = new KxQLineData(segment.p1(), segment.p2());
      line->setType(lineType);
      addObject(lineType, line, false, ACTIVE_OBJECTS);
    }
    return;
  }
  const int count = lines.size();
  KxQMapDataImpl::LineStore &store = myImpl->myPendingLines[typeKey];
  if (store.lines.isEmpty())
    store.lines = std::move(lines);
  else
    store.lines.append(lines);
  if (!store.made.empty())
    store.made.resize(size_t(store.lines.size()), nullptr);
  adjustDataLineCount(lineType, count);
}

KxQCoordDataSubject *KxQMapData::makeStoredLine(const std::string &typeKey, const QLine &segment)
{
  auto *line = new KxQLineData(segment.p1(), segment.p2());
  // Asked for on another thread, the objects still live in the map's.
  if (QThread::currentThread() != thread())
    line->moveToThread(thread());
  line->setType(QString::fromUtf8(typeKey.c_str()));
  KxQMapDataImpl::Filed filed;
  filed.object = line;
  filed.typeKey = typeKey;
  filed.objectId = line->objectId();
  const auto placed = myImpl->myFiled.insert(line, filed);
  line->setMapData(this, true);
  line->setParent(this);
  placed->childSlot = KxQChildList::appendedSlot(this);
  return line;
}

void KxQMapData::makeDataLineObjects(const std::string &typeKey, int maxCount)
{
  const auto store = myImpl->myPendingLines.find(typeKey);
  if (store == myImpl->myPendingLines.end())
    return;
  // The key may be the entry's own: copied before the entry goes.
  const std::string listKey = typeKey;
  KxQMapDataImpl::LineStore &lines = store->second;
  const int size = lines.lines.size();
  int wanted = maxCount >= 0 ? std::min(maxCount, size - lines.madeCount) : size;
  if (wanted > 0)
  {
    // The new lines' own notices reach their thread as one batch, in
    // order, before the map is unlocked: nobody else knows the lines
    // before that.
    const KxQPostBatch::Scope posts(isLineBatchWanted(this), true);
    lines.made.resize(size_t(size), nullptr);
    // The first filed first.
    for (int i = 0; i < size && wanted > 0; ++i)
      if (lines.made[size_t(i)] == nullptr)
      {
        lines.made[size_t(i)] = makeStoredLine(listKey, lines.lines.at(i));
        ++lines.madeCount;
        --wanted;
      }
  }
  if (lines.madeCount < size)
    return;
  // All made: the type's list holds them, in their order.
  QList<KxQCoordDataSubject *> &list = myImpl->myObjects[ACTIVE_OBJECTS][listKey];
  list.reserve(list.size() + size);
  for (KxQCoordDataSubject *object : lines.made)
    list.append(object);
  myImpl->myPendingLines.erase(store);
}

KxQCoordDataSubject *KxQMapData::dataLineObject(const QString &lineType, int index)
{
  Guard guard(*this);
  const std::string typeKey = key(lineType);
  const auto store = myImpl->myPendingLines.find(typeKey);
  if (store == myImpl->myPendingLines.end())
  {
    myImpl->settleTaken(ACTIVE_OBJECTS);
    const auto list = myImpl->myObjects[ACTIVE_OBJECTS].find(typeKey);
    if (list == myImpl->myObjects[ACTIVE_OBJECTS].end() || index < 0 ||
        index >= list->second.size())
      return nullptr;
    return list->second.at(index);
  }
  KxQMapDataImpl::LineStore &lines = store->second;
  if (index < 0 || index >= lines.lines.size())
    return nullptr;
  lines.made.resize(size_t(lines.lines.size()), nullptr);
  KxQCoordDataSubject *&object = lines.made[size_t(index)];
  if (object == nullptr)
  {
    const KxQPostBatch::Scope posts(isLineBatchWanted(this), true);
    object = makeStoredLine(typeKey, lines.lines.at(index));
    ++lines.madeCount;
  }
  return object;
}

QVector<QLine> KxQMapData::dataLineSegments(const QString &lineType)
{
  return dataLineSegments(lineType, nullptr, nullptr);
}

QVector<QLine> KxQMapData::dataLineSegments(const QString &lineType,
                                            QList<KxQCoordDataSubject *> *objectsRead,
                                            QList<KxQCoordDataSubject *> *withParent)
{
  QVector<QLine> result;
  dataLineSegments(lineType, &result, objectsRead, withParent);
  return result;
}

namespace
{
/// Holds the lock the line objects share (it ranks below the map's) while
/// their points are read, so that the getters do not take it per line.
std::unique_lock<KxQDataSubject> lockLines(KxQCoordDataSubject *anyLine)
{
  if (anyLine == nullptr)
    return std::unique_lock<KxQDataSubject>();
  return std::unique_lock<KxQDataSubject>(*anyLine);
}
} // namespace

void KxQMapData::dataLineSegments(const QString &lineType, QVector<QLine> *lines,
                                  QList<KxQCoordDataSubject *> *objectsRead,
                                  QList<KxQCoordDataSubject *> *withParent)
{
  Guard guard(*this);
  // An unshared vector is emptied in place and keeps its storage; a shared
  // one is let go (clearing it would copy it first).
  if (lines->isDetached())
    lines->clear();
  else
    *lines = QVector<QLine>();
  if (objectsRead != nullptr)
    objectsRead->clear();
  if (withParent != nullptr)
    withParent->clear();
  const std::string typeKey = key(lineType);
  const auto store = myImpl->myPendingLines.find(typeKey);
  // One buffer for every line's points.
  QPolygon points;
  if (store != myImpl->myPendingLines.end())
  {
    const KxQMapDataImpl::LineStore &stored = store->second;
    if (stored.madeCount == 0)
    {
      *lines = stored.lines;
      return;
    }
    // The lines made into objects as they are now.
    lines->reserve(stored.lines.size());
    std::unique_lock<KxQDataSubject> linesLock;
    for (int i = 0; i < stored.lines.size(); ++i)
    {
      KxQCoordDataSubject *subject = stored.made[size_t(i)];
      if (subject == nullptr)
      {
        lines->append(stored.lines.at(i));
        continue;
      }
      if (!linesLock.owns_lock())
        linesLock = lockLines(subject);
      if (withParent != nullptr && subject->parentObject() != nullptr)
        withParent->append(subject);
      if (auto *line = qobject_cast<KxQLineData *>(subject))
      {
        line->points(&points);
        if (points.size() == 2)
          lines->append(QLine(points.at(0), points.at(1)));
      }
    }
    return;
  }
  myImpl->settleTaken(ACTIVE_OBJECTS);
  const auto filed = myImpl->myObjects[ACTIVE_OBJECTS].find(typeKey);
  if (filed == myImpl->myObjects[ACTIVE_OBJECTS].end())
    return;
  // Walked as const: a copy handed out must not make the list detach.
  const QList<KxQCoordDataSubject *> &list = filed->second;
  if (objectsRead != nullptr)
    *objectsRead = list;
  lines->reserve(list.size());
  std::unique_lock<KxQDataSubject> linesLock = lockLines(list.isEmpty() ? nullptr : list.first());
  for (KxQCoordDataSubject *subject : list)
  {
    // Asked while the object is at hand, rather than in a second walk.
    if (withParent != nullptr && subject != nullptr && subject->parentObject() != nullptr)
      withParent->append(subject);
    if (auto *line = qobject_cast<KxQLineData *>(subject))
    {
      line->points(&points);
      if (points.size() == 2)
        lines->append(QLine(points.at(0), points.at(1)));
    }
  }
}

int KxQMapData::makeDataLines(const QString &lineType, int maxCount)
{
  Guard guard(*this);
  const std::string typeKey = key(lineType);
  makeDataLineObjects(typeKey, std::max(0, maxCount));
  const auto store = myImpl->myPendingLines.find(typeKey);
  return store == myImpl->myPendingLines.end()
             ? 0
             : store->second.lines.size() - store->second.madeCount;
}

bool KxQMapData::hasUnmadeDataLines(const QString &lineType)
{
  Guard guard(*this);
  const auto store = myImpl->myPendingLines.find(key(lineType));
  return store != myImpl->myPendingLines.end() && store->second.madeCount == 0;
}

bool KxQMapData::isDataLineListMade(const QString &lineType)
{
  Guard guard(*this);
  return myImpl->myPendingLines.count(key(lineType)) == 0;
}

bool KxQMapData::hasBareDataLines(const QString &lineType)
{
  Guard guard(*this);
  const auto store = myImpl->myPendingLines.find(key(lineType));
  if (store == myImpl->myPendingLines.end())
    return false;
  const KxQMapDataImpl::LineStore &stored = store->second;
  if (stored.madeCount == 0)
    return true;
  std::unique_lock<KxQDataSubject> linesLock;
  for (KxQCoordDataSubject *subject : stored.made)
  {
    if (subject == nullptr)
      continue;
    if (!linesLock.owns_lock())
      linesLock = lockLines(subject);
    if (subject->hasParams() || subject->parentObject() != nullptr ||
        subject->taskListCount() > 0 || !subject->tag().isEmpty())
      return false;
  }
  return true;
}

QList<KxQCoordDataSubject *> KxQMapData::objects(const QString &type, int set)
{
  if (set < 0 || set >= OBJECT_SET_COUNT)
    return QList<KxQCoordDataSubject *>();
  Guard guard(*this);
  if (set == ACTIVE_OBJECTS)
    makeDataLineObjects(key(type));
  myImpl->settleTaken(set);
  auto it = myImpl->myObjects[set].find(key(type));
  return it != myImpl->myObjects[set].end() ? it->second : QList<KxQCoordDataSubject *>();
}

int KxQMapData::objects(const QString &type, QList<KxQCoordDataSubject *> *out)
{
  Guard guard(*this);
  makeDataLineObjects(key(type));
  myImpl->settleTaken(ACTIVE_OBJECTS);
  auto it = myImpl->myObjects[ACTIVE_OBJECTS].find(key(type));
  if (it == myImpl->myObjects[ACTIVE_OBJECTS].end())
    return 0;
  if (out != nullptr)
    *out = it->second;
  return it->second.size();
}

KxQCoordDataSubject *KxQMapData::findObject(const QString &name, int set, bool caseSensitive,
                                            const QString &type)
{
  if (name.isEmpty() || set < 0 || set >= OBJECT_SET_COUNT)
    return nullptr;
  Guard guard(*this);
  auto indexed = myImpl->myTagIndex.constFind(name);
  if (indexed != myImpl->myTagIndex.constEnd())
    return indexed.value();
  // Every filed object's name is listed: with none of that text, no list
  // holds it (a map line naming a missing object walked every list).
  if (caseSensitive && !myImpl->myNames.contains(NameKey::of(name)))
    return nullptr;
  myImpl->settleTaken(set);
  for (const auto &entry : myImpl->myObjects[set])
  {
    const QString listType = QString::fromUtf8(entry.first.c_str());
    if ((!type.isEmpty() && listType != type) || isDataLineType(listType) ||
        listType == DATA_POINT_TYPE)
      continue;
    KxQCoordDataSubject *match = nullptr;
    for (KxQCoordDataSubject *obj : entry.second)
      if (obj != nullptr && obj->isTag(name, caseSensitive))
        match = obj;
    if (match != nullptr)
      return match;
  }
  return nullptr;
}

KxQCoordDataSubject *KxQMapData::findObject(const QString &name, bool caseSensitive,
                                            const QString &type)
{
  return findObject(name, ACTIVE_OBJECTS, caseSensitive, type);
}

KxQCoordDataSubject *KxQMapData::findObject(int objectId, const QString &type)
{
  Guard guard(*this);
  // Of bare lines only those made have an id anybody knows.
  const auto store = myImpl->myPendingLines.find(key(type));
  if (store != myImpl->myPendingLines.end())
  {
    for (KxQCoordDataSubject *obj : store->second.made)
      if (obj != nullptr && obj->objectId() == objectId)
        return obj;
    return nullptr;
  }
  myImpl->settleTaken(ACTIVE_OBJECTS);
  auto it = myImpl->myObjects[ACTIVE_OBJECTS].find(key(type));
  if (it == myImpl->myObjects[ACTIVE_OBJECTS].end())
    return nullptr;
  for (KxQCoordDataSubject *obj : it->second)
    if (obj != nullptr && obj->objectId() == objectId)
      return obj;
  return nullptr;
}

bool KxQMapData::isNameExists(const QString &name, QString *conflict,
                              KxQCoordDataSubject *excludedObject, KxQTaskData *excludedTask)
{
  if (conflict != nullptr)
    *conflict = QString(QLatin1String(""));
  Guard guard(*this);
  // Every filed object of that name counts, in whatever set: an object may
  // share a name only with itself.
  bool isOwn = false;
  const auto range = myImpl->myNames.equal_range(NameKey::of(name));
  for (auto it = range.first; it != range.second; ++it)
  {
    if (it.value() == excludedObject)
    {
      isOwn = true;
      continue;
    }
    if (conflict != nullptr)
      *conflict = prototypeMgr()->toDisplay(it.value()->type());
    return true;
  }
  if (isOwn)
    return false;
  for (int list = 0; list < TASK_LIST_COUNT; ++list)
  {
    KxQTaskListData *tasks = taskList(list);
    KxQTaskData *hit = tasks != nullptr ? tasks->findTask(name) : nullptr;
    if (hit == nullptr)
      continue;
    if (hit == excludedTask)
      return false;
    if (conflict != nullptr)
      *conflict = tasks->typeName();
    return true;
  }
  KxQMapPrototypeMgr *mgr = prototypeMgr();
  for (const QString &type : mgr->registeredTypes())
  {
    if (type == name)
    {
      if (conflict != nullptr)
        *conflict = type;
      return true;
    }
    const QString display = mgr->toDisplay(type);
    if (display == name)
    {
      if (conflict != nullptr)
        *conflict = display;
      return true;
    }
  }
  return false;
}

QString KxQMapData::autoGenerateObjectName(const QString &type, const QString &currentName)
{
  Guard guard(*this);
  const QString prefix = prototypeMgr()->toDisplay(type);
  qint64 start = 0;
  if (!currentName.isEmpty())
  {
    bool ok = false;
    const qint64 value =
        currentName.right(currentName.length() - prefix.length()).toLongLong(&ok, 10);
    if (ok && value + 1 > 0)
      start = value + 1;
  }
  if (start <= 0)
  {
    auto counter = myImpl->myNameCounters.find(key(prefix));
    start = (counter != myImpl->myNameCounters.end()) ? qint64(counter->second) + 1 : 1;
  }
  // Numbers in use after the prefix are skipped by run; the one found is
  // checked against every kind of name as before. A prefix that ends in a
  // digit splits its names elsewhere: tried one by one.
  const bool isIndexed = prefix.isEmpty() || !prefix.back().isDigit();
  const auto &numbered = myImpl->numberedNames();
  const auto numbers = isIndexed ? numbered.constFind(prefix.toLower()) : numbered.constEnd();
  for (qint64 refused = 0;; ++refused)
  {
    if (numbers != numbered.constEnd())
    {
      refused = numbers->firstFree(start + refused) - start;
      if (refused > start + 100001)
        refused = start + 100001;
    }
    const QString candidate = prefix + QString::number(start + refused);
    if (!isNameExists(candidate, nullptr, nullptr, nullptr))
      return candidate;
    if (refused > start + 100000)
    {
      qDebug("KxQMapData::autoGenerateObjectName() haven't found suitable index for %s (count = "
             "%lli firstIndex = %lli)",
             qPrintable(type), refused, start);
      qDebug("KxQMapData::autoGenerateObjectName() error generating name for %s", qPrintable(type));
      return QString();
    }
  }
}

void KxQMapData::addObjectName(const QString &name, const QString &type)
{
  const QString prefix = prototypeMgr()->toDisplay(type);
  // The prefix is a display text: matched literally. Most names hold no
  // digit after it; a plain search spares the expression then.
  const int at = name.indexOf(prefix, 0, Qt::CaseInsensitive);
  if (at < 0)
    return;
  // The digits within the name, or within the expression's capture.
  QStringRef digits;
  QString captured;
  bool isAscii = true;
  for (const QChar c : prefix)
    isAscii = isAscii && c.unicode() < 0x80;
  if (isAscii)
  {
    // The first place of the prefix with digits after it, found as the
    // expression below would find it, without its match buffer per call.
    for (int from = at; from >= 0 && digits.isEmpty();
         from = name.indexOf(prefix, from + 1, Qt::CaseInsensitive))
    {
      const int first = from + prefix.size();
      int end = first;
      while (end < name.size() && name.at(end) >= QLatin1Char('0') &&
             name.at(end) <= QLatin1Char('9'))
        ++end;
      digits = name.midRef(first, end - first);
    }
  }
  else
  {
    // Compiled once per prefix: a map names thousands of objects of a type.
    thread_local QHash<QString, QRegularExpression> patterns;
    auto found = patterns.find(prefix);
    if (found == patterns.end())
      found = patterns.insert(
          prefix, QRegularExpression(QRegularExpression::escape(prefix) + QStringLiteral("(\\d+)"),
                                     QRegularExpression::CaseInsensitiveOption));
    const QRegularExpressionMatch match = found.value().match(name, at);
    if (match.hasMatch())
    {
      captured = match.captured(1);
      digits = QStringRef(&captured);
    }
  }
  if (digits.isEmpty())
    return;
  bool ok = false;
  const int number = digits.toInt(&ok);
  if (!ok)
  {
    qDebug("KxQMapData::addObjectName() %s for type %s, error converting %s to index",
           qPrintable(name), qPrintable(type), qPrintable(digits.toString()));
    return;
  }
  int &counter = myImpl->myNameCounters.emplace(key(prefix), number).first->second;
  if (number > counter)
    counter = number;
}

void KxQMapData::renameObject(const QString &oldTag, const QString &newTag,
                              KxQCoordDataSubject *object)
{
  if (!KXQ_ASSERT(object != NULL, UNIT))
    return;
  Guard guard(*this);
  // The name index follows every filed object, whatever the tag index says.
  auto filed = myImpl->myFiled.find(object);
  // Nothing to do for an object neither filed nor indexed (a prototype's
  // fresh copy being named).
  if (filed == myImpl->myFiled.end() && oldTag.isEmpty())
    return;
  const QString type = object->type();
  if (object == prototypeMgr()->subjectPrototype(type))
    return;
  if (filed != myImpl->myFiled.end())
  {
    myImpl->removeName(filed->tag, object);
    filed->tag = newTag;
    if (!newTag.isEmpty())
      myImpl->addName(newTag, object);
  }
  if (!oldTag.isEmpty())
  {
    auto it = myImpl->myTagIndex.find(oldTag);
    if (it == myImpl->myTagIndex.end() || it.value() != object)
      return;
    myImpl->myTagIndex.erase(it);
  }
  // An object bound to the map but not filed (such as a fresh copy of a
  // prototype) stays out of the index: nothing would remove it again.
  if (filed == myImpl->myFiled.end())
    return;
  if (!newTag.isEmpty())
    myImpl->myTagIndex[newTag] = object;
  postObjectSignal(SIGNAL_OBJECT_RENAMED, type, object->objectId());
}

void KxQMapData::childEvent(QChildEvent *event)
{
  // Deleted (or given another parent) without being taken first.
  if (event->type() == QEvent::ChildRemoved)
    forgetObject(event->child());
  KxQDataSubject::childEvent(event);
}

namespace
{
/// A map of this many filed objects is deleted in slices, a slice a loop
/// turn, each of about this long and of this many objects or table entries
/// at most (as a scene's items go): a slice's share stays bounded however
/// fast the clock says it runs.
const int RELEASE_IN_SLICES_OBJECTS = 5000;
const qint64 RELEASE_SLICE_NS = 8000000;
const int RELEASE_SLICE_STEPS = 2048;
} // namespace

void KxQMapData::deleteDestroyed()
{
  QCoreApplication *app = QCoreApplication::instance();
  if (myImpl == nullptr || myImpl->myRelease.isBegun)
    return;
  if (myImpl->myFiled.size() < RELEASE_IN_SLICES_OBJECTS || app == nullptr ||
      thread() != app->thread())
  {
    deleteLater();
    return;
  }
  KxQMapDataImpl::Release &release = myImpl->myRelease;
  release.isBegun = true;
  release.merging.reset(new KxHeapTrim::MergeScope);
  {
    Guard guard(*this);
    // Swapped out whole: the map lists nothing from here, and an object's
    // removal finds nothing filed to take out.
    for (int set = 0; set < OBJECT_SET_COUNT; ++set)
    {
      myImpl->myObjects[set].swap(release.objects[set]);
      myImpl->myTaken[set].clear();
    }
    myImpl->myPendingLines.swap(release.pendingLines);
    myImpl->myTagIndex.swap(release.tagIndex);
    myImpl->myFiled.swap(release.filed);
    myImpl->myNames.swap(release.names);
    myImpl->myNumberedNames.swap(release.numberedNames);
  }
  connect(app, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);
  // Slices from a timer: posted one from the other they would run back to
  // back ahead of the loop's timers and input.
  KxQLaterTurn::run(this, [this] { releaseSlice(); });
}

void KxQMapData::releaseSlice()
{
  if (myImpl == nullptr)
    return;
  if (!releaseSome(RELEASE_SLICE_NS))
  {
    KxQLaterTurn::run(this, [this] { releaseSlice(); });
    return;
  }
  deleteLater();
}

bool KxQMapData::releaseSome(qint64 budgetNs)
{
  KxQMapDataImpl::Release &release = myImpl->myRelease;
  QElapsedTimer clock;
  clock.start();
  int count = 0;
  const auto isOver = [&]()
  {
    ++count;
    return count > RELEASE_SLICE_STEPS || (count % 64 == 0 && clock.nsecsElapsed() > budgetNs);
  };
  // First the tasks of the map's lists, a goal's goal task for every goal:
  // deleted with the map, they would go in one turn.
  if (myTaskModel != nullptr)
    for (; release.taskList < TASK_LIST_COUNT; ++release.taskList)
    {
      KxQTaskData *container = myTaskModel->taskForListType(release.taskList);
      KxQTaskListData *list = container != nullptr ? container->taskList(0) : nullptr;
      if (list != nullptr && !list->deleteTasksWithin(isOver))
        return false;
    }
  // In the order of the map's children: Qt looks a dying child up from the
  // front of that list. Children that are not filed objects stay for the
  // destructor; the list is read afresh at each step, as a deletion may
  // take other children with it.
  const QObjectList &children = this->children();
  while (release.nextChild < children.size())
  {
    if (isOver())
      return false;
    QObject *child = children.at(release.nextChild);
    auto *object = qobject_cast<KxQCoordDataSubject *>(child);
    if (object == nullptr || !release.filed.contains(child))
    {
      ++release.nextChild;
      continue;
    }
    delete object;
  }
  // Then the tables, from the front.
  for (; release.tableStep < 6; ++release.tableStep)
  {
    bool isDone = true;
    switch (release.tableStep)
    {
    case 0:
      for (int set = 0; set < OBJECT_SET_COUNT && isDone; ++set)
        isDone = KxQTableRelease::eraseWithin(&release.objects[set], isOver);
      break;
    case 1:
      isDone = KxQTableRelease::eraseWithin(&release.pendingLines, isOver);
      break;
    case 2:
      isDone = KxQTableRelease::eraseWithin(&release.tagIndex, isOver);
      break;
    case 3:
      isDone = KxQTableRelease::eraseWithin(&release.filed, isOver);
      break;
    case 4:
      isDone = KxQTableRelease::eraseWithin(&release.names, isOver);
      break;
    default:
      isDone = KxQTableRelease::eraseWithin(&release.numberedNames, isOver);
      break;
    }
    if (!isDone)
      return false;
  }
  return true;
}

void KxQMapData::forgetObject(const QObject *child)
{
  // Nothing to keep once the map itself is being destroyed.
  if (myImpl == nullptr)
    return;
  QString type;
  int objectId = 0;
  const void *removed = nullptr;
  {
    Guard guard(*this);
    const auto filed = myImpl->myFiled.find(child);
    if (filed == myImpl->myFiled.end())
      return;
    // The object may be half destroyed: only its recorded place is used.
    const KxQMapDataImpl::Filed record = filed.value();
    myImpl->myFiled.erase(filed);
    const auto store = record.set == ACTIVE_OBJECTS ? myImpl->myPendingLines.find(record.typeKey)
                                                    : myImpl->myPendingLines.end();
    const int stored =
        store != myImpl->myPendingLines.end() ? store->second.indexOf(record.object) : -1;
    if (stored >= 0)
      store->second.erase(stored);
    else
    {
      myImpl->settleTaken(record.set);
      KxQMapDataImpl::TypeMap &lists = myImpl->myObjects[record.set];
      const auto list = lists.find(record.typeKey);
      if (list == lists.end() || list->second.removeAll(record.object) == 0)
        for (auto &entry : lists)
          entry.second.removeAll(record.object);
    }
    if (!record.tag.isEmpty() && myImpl->myTagIndex.value(record.tag, nullptr) == record.object)
      myImpl->myTagIndex.remove(record.tag);
    myImpl->removeName(record.tag, record.object);
    dropDueGoalTask(record.object);
    type = QString::fromUtf8(record.typeKey.c_str());
    if (isDataLineType(type))
      adjustDataLineCount(type, -1);
    else
      setEdited(type, true);
    objectId = record.objectId;
    removed = record.object;
  }
  postObjectSignal(SIGNAL_OBJECT_REMOVED, type, objectId, removed);
}

// ---------------------------------------------------------------------------
// Robots, prototypes, reports

QList<int> KxQMapData::robotIds()
{
  Guard guard(*this);
  return myImpl->myRobotIds;
}

int KxQMapData::robotIdCount()
{
  Guard guard(*this);
  return myImpl->myRobotIds.size();
}

void KxQMapData::addRobotId(int robotId)
{
  Guard guard(*this);
  if (robotId == KxQ::NULL_ROBOT_ID || myImpl->myRobotIds.contains(robotId))
    return;
  myImpl->myRobotIds.append(robotId);
  postSignal(SIGNAL_ROBOT_ADDED, robotId);
}

void KxQMapData::removeRobotId(int robotId)
{
  Guard guard(*this);
  if (robotId != KxQ::NULL_ROBOT_ID && myImpl->myRobotIds.removeAll(robotId) > 0)
    postSignal(SIGNAL_ROBOT_REMOVED, robotId);
}

KxQMapPrototypeMgr *KxQMapData::prototypeMgr()
{
  Guard guard(*this);
  if (myPrototypeMgr == nullptr)
    myPrototypeMgr = new KxQMapPrototypeMgr(this);
  return myPrototypeMgr;
}

KxQObjectAutoNumMgr *KxQMapData::autoNumMgr()
{
  return myAutoNumMgr;
}

void KxQMapData::postSaveComplete(bool isSuccess, const QString &errorMsg)
{
  postSignal(SIGNAL_SAVE_COMPLETE, isSuccess, errorMsg);
}

void KxQMapData::postReadComplete(bool isSuccess, const QString &errorMsg)
{
  postSignal(SIGNAL_READ_COMPLETE, isSuccess, errorMsg);
}

void KxQMapData::postSignal(int code, const QVariant &first, const QVariant &second)
{
  QEvent *event = new KxQHeldArgsSignalEvent(code, first, second);
  if (PostScope::isBatching())
    KxQPostBatch::post(this, event);
  else
    QCoreApplication::postEvent(this, event);
}

namespace
{
/// An object's removal, with the object's address.
class RemovalSignalEvent : public KxQHeldArgsSignalEvent
{
public:
  RemovalSignalEvent(int code, const QString &type, int objectId, const void *object)
      : KxQHeldArgsSignalEvent(code, type, objectId), myObject(object)
  {
  }
  const void *myObject;
};
} // namespace

void KxQMapData::postObjectSignal(int code, const QString &type, int objectId, const void *object)
{
  if (object == nullptr)
  {
    postSignal(code, type, objectId);
    return;
  }
  QEvent *event = new RemovalSignalEvent(code, type, objectId, object);
  if (PostScope::isBatching())
    KxQPostBatch::post(this, event);
  else
    QCoreApplication::postEvent(this, event);
}

const void *KxQMapData::announcedRemoval() const
{
  return myImpl != nullptr ? myImpl->myAnnouncedRemoval : nullptr;
}

void KxQMapData::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT(event != NULL, UNIT))
    return;
  if (event->type() != QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
  {
    KxQDataSubject::customEvent(event);
    return;
  }
  KxQEmitSignalEvent *signalEvent = static_cast<KxQEmitSignalEvent *>(event);
  const QVariant first = signalEvent->myArg1 != nullptr ? *signalEvent->myArg1 : QVariant();
  const QVariant second = signalEvent->myArg2 != nullptr ? *signalEvent->myArg2 : QVariant();
  // Made only for the signals that carry them: an object's id is no text.
  auto textOf = [](const QVariant &value)
  { return value.isValid() ? value.toString() : QString(QLatin1String("")); };
  switch (signalEvent->mySignalCode)
  {
  case SIGNAL_ROBOT_ADDED:
    emit robotAdded(mapId(), first.isValid() ? first.toInt() : 0);
    return;
  case SIGNAL_ROBOT_REMOVED:
    if (!KxQEnv::getIt()->isShuttingDown())
      emit robotRemoved(mapId(), first.isValid() ? first.toInt() : 0);
    return;
  case SIGNAL_OBJECT_ADDED:
    emit objectAdded(textOf(first), second.isValid() ? second.toInt() : -1);
    return;
  case SIGNAL_OBJECT_REMOVED:
  {
    auto *removal = dynamic_cast<RemovalSignalEvent *>(signalEvent);
    const void *outer = myImpl != nullptr ? myImpl->myAnnouncedRemoval : nullptr;
    if (myImpl != nullptr)
      myImpl->myAnnouncedRemoval = removal != nullptr ? removal->myObject : nullptr;
    emit objectRemoved(textOf(first), second.isValid() ? second.toInt() : -1);
    if (myImpl != nullptr)
      myImpl->myAnnouncedRemoval = outer;
    return;
  }
  case SIGNAL_OBJECT_RENAMED:
    emit objectRenamed(textOf(first), second.isValid() ? second.toInt() : -1);
    return;
  case SIGNAL_POINTS_CHANGED:
    emit pointsChanged(first.isValid() ? first.toInt() : -1);
    return;
  case SIGNAL_MAP_ID_CHANGED:
    emit mapIdChanged(textOf(first), textOf(second));
    return;
  case SIGNAL_SAVE_COMPLETE:
    // An edit made while the save wrote stays marked for the next save.
    if (first.toBool() && !isEditedSinceSaveCopy())
      resetEdited();
    emit saveComplete(first.toBool(), textOf(second));
    return;
  case SIGNAL_READ_COMPLETE:
  {
    {
      Guard guard(*this);
      myImpl->myReadState = first.toBool() ? READ_SUCCEEDED : READ_FAILED;
      if (first.toBool())
        resetEdited();
    }
    emit readComplete(first.toBool(), textOf(second));
    return;
  }
  case SIGNAL_REGISTER_DEFAULTS:
  {
    KxQMapDefaultPrototypesMap registrar;
    registrar.registerDefaults(prototypeMgr());
    return;
  }
  case SIGNAL_FEATURES_CHANGED:
    emit supportedFeaturesChanged();
    return;
  default:
    break;
  }
  KxQDataSubject::customEvent(event);
}
