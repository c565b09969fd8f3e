#include "KxQMap/KxQMapData.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQMacroTaskData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQTaskModel/KxQTaskContainerData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskModel/KxQTaskModel.h"
#include "base/KxUtil.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QtDebug>

#include <mutex>

namespace
{
const char* UNIT = "KxQMap/KxQMapData";
typedef std::lock_guard<KxQDataSubject> Guard;

const QString DATA_LINE_TYPE = QStringLiteral("DataLine");
const QString GOAL_TYPE = QStringLiteral("Goal");

struct TaskListKind
{
  const char* name;
  const char* description;
  int flags;
};
const TaskListKind TASK_LIST_KINDS[] = {
  {QT_TRANSLATE_NOOP("KxQMapData", "Robot Tasks"), QT_TRANSLATE_NOOP("KxQMapData", "Task"), 2},
  {QT_TRANSLATE_NOOP("KxQMapData", "Special"), QT_TRANSLATE_NOOP("KxQMapData", "Special List"), 6},
  {QT_TRANSLATE_NOOP("KxQMapData", "Goals"), QT_TRANSLATE_NOOP("KxQMapData", "Goal"), 0},
  {QT_TRANSLATE_NOOP("KxQMapData", "Macros"), QT_TRANSLATE_NOOP("KxQMapData", "Macro"), 2},
  {QT_TRANSLATE_NOOP("KxQMapData", "Routes"), QT_TRANSLATE_NOOP("KxQMapData", "Route"), 2}};

const char* const EVERY_NAMES[] = {"_everyBefore", "_everyAfter"};
const char* const EVERY_DESCRIPTIONS[] = {
  QT_TRANSLATE_NOOP("KxQMapData", "Tasks to execute before going to any goal"),
  QT_TRANSLATE_NOOP("KxQMapData", "Tasks to execute after arriving at any goal")};
const char* const EVERY_SHORT_TEXTS[] = {QT_TRANSLATE_NOOP("KxQMapData", "before every goal"),
                                         QT_TRANSLATE_NOOP("KxQMapData", "after every goal")};
const QString DATA_POINT_TYPE = QStringLiteral("DataPoint");

std::string typeKey(const QString& type)
{
  return type.toUtf8().toStdString();
}
} // namespace

KxQMapData::KxQMapData(const QString& mapId, QObject* producer)
  : KxQDataSubject(nullptr, nullptr, nullptr, false), myMutex(QMutex::Recursive), myMapId(mapId),
    myMapToolkitId(0), myTaskModel(nullptr), myProducerPtr(producer), myPrototypeMgr(nullptr),
    myDataLineCount(0)
{
  setObjectName(QStringLiteral("Map Data"));
  for (bool& edited : myEdited)
    edited = false;
  // The default scan's lines.
  myDataLineTypes.append(DATA_LINE_TYPE);
  qDebug("%s KxQMapData created (0x%p)", qPrintable(myMapId), static_cast<void*>(this));
}

KxQMapData::~KxQMapData()
{
  qDebug("%s KxQMapData destructor called (0x%p)", qPrintable(myMapId), static_cast<void*>(this));
  myProducerPtr.clear();
  if (myPrototypeMgr != nullptr)
    myPrototypeMgr->deleteLater();
  myPrototypeMgr = nullptr;
  qDebug("%s KxQMapData destructor completed (0x%p)", qPrintable(myMapId),
         static_cast<void*>(this));
  // The objects go with the map as its QObject children.
}

QMutex* KxQMapData::mutex()
{
  return &myMutex;
}

void KxQMapData::setInitialized(bool value)
{
  if (value && !isInitialized())
  {
    for (int set : {int(ACTIVE_OBJECTS), int(CHILD_OBJECTS)})
    {
      std::map<std::string, QList<KxQCoordDataSubject*>> lists;
      {
        Guard guard(*this);
        lists = myObjects[set];
      }
      for (const auto& entry : lists)
      {
        KxQCoordDataSubject* firstObj = entry.second.value(0, nullptr);
        if (!KXQ_ASSERT(firstObj != NULL, UNIT) || !firstObj->hasChildObjectParams())
          continue;
        for (KxQCoordDataSubject* obj : entry.second)
          if (KXQ_ASSERT(obj != NULL, UNIT))
            obj->createFullParams(this, false);
      }
    }
  }
  KxQDataSubject::setInitialized(value);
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

QString KxQMapData::mapId()
{
  Guard guard(*this);
  return myMapId;
}

QObject* KxQMapData::mapProducer()
{
  return myProducerPtr.data();
}

bool KxQMapData::isDataLineType(const QString& type)
{
  if (type.isEmpty())
    return false;
  if (type == DATA_LINE_TYPE)
    return true;
  Guard guard(*this);
  return myDataLineTypes.contains(type);
}

bool KxQMapData::adjustDataLineCount(const QString& dataLineType, int delta)
{
  if (!isDataLineType(dataLineType))
  {
    qDebug("KxQMapData::adjustDataLineCount() error finding scan data for type %s",
           qPrintable(dataLineType));
    return false;
  }
  {
    Guard guard(*this);
    myDataLineCount += delta;
  }
  setEdited(LINE_DATA, true);
  return true;
}

int KxQMapData::lineCount()
{
  Guard guard(*this);
  return myDataLineCount;
}

bool KxQMapData::addObject(const QString& type, KxQCoordDataSubject* object, bool, int set)
{
  if (!KXQ_ASSERT((object != NULL) && (!KxQ::isStringEmpty(type)), UNIT))
    return false;
  if (!KXQ_ASSERT((set >= 0) && (set < OBJECT_SET_COUNT), UNIT))
    return false;
  Guard guard(*this);
  if (object->type() != type)
    object->setType(type);
  myObjects[set][typeKey(type)].append(object);
  ++myFiledCounts[object];
  object->setMapData(this, true);
  object->setParent(this);

  const QString tag = object->tag();
  if (!tag.isEmpty())
    addObjectName(tag, type);
  if (isDataLineType(type))
    adjustDataLineCount(type, 1);
  else if (set == ACTIVE_OBJECTS)
    setEdited(type, true);
  if (object->hasParams())
    setEdited(CAIRN_INFO_DATA, true);
  if (object->isPoly())
    setEdited(CAIRN_INFO_DATA, true);
  if (!tag.isEmpty() && object != prototypeMgr()->subjectPrototype(type))
    myTagIndex[tag] = object;
  if (isInitialized())
    postObjectSignal(SIGNAL_OBJECT_ADDED, type, object->objectId());
  return true;
}

bool KxQMapData::takeObject(KxQCoordDataSubject* object, bool, int set)
{
  if (!KXQ_ASSERT(object != NULL, UNIT))
    return false;
  if (!KXQ_ASSERT((set >= 0) && (set < OBJECT_SET_COUNT), UNIT))
    return false;
  Guard guard(*this);
  const QString tag = object->tag();
  // Only this object's own entry: another object may hold the same tag.
  if (!tag.isEmpty() && myTagIndex.value(tag, nullptr) == object)
    myTagIndex.remove(tag);

  const QString type = object->type();
  auto it = myObjects[set].find(typeKey(type));
  const int removed = (it != myObjects[set].end()) ? it->second.removeAll(object) : 0;
  if (removed == 0)
    return false;
  auto filed = myFiledCounts.find(object);
  if (filed != myFiledCounts.end() && (*filed -= removed) <= 0)
    myFiledCounts.erase(filed);

  object->setMapData(nullptr, true);
  object->setParent(nullptr);
  if (isDataLineType(type))
    adjustDataLineCount(type, -1);
  else
  {
    setEdited(type, true);
    if (object->hasParams() || object->parentObject() != nullptr || object->isPoly())
      setEdited(CAIRN_INFO_DATA, true);
  }
  object->setObjectNumber(0);
  postObjectSignal(SIGNAL_OBJECT_REMOVED, type, object->objectId());
  return true;
}

QList<KxQCoordDataSubject*> KxQMapData::objects(const QString& type, int set)
{
  if (set < 0 || set >= OBJECT_SET_COUNT)
    return QList<KxQCoordDataSubject*>();
  Guard guard(*this);
  auto it = myObjects[set].find(typeKey(type));
  return it != myObjects[set].end() ? it->second : QList<KxQCoordDataSubject*>();
}

KxQCoordDataSubject* KxQMapData::findObject(const QString& name, int set, bool caseSensitive,
                                            const QString& type)
{
  if (name.isEmpty() || set < 0 || set >= OBJECT_SET_COUNT)
    return nullptr;
  Guard guard(*this);
  auto indexed = myTagIndex.constFind(name);
  if (indexed != myTagIndex.constEnd())
    return indexed.value();
  for (const auto& entry : myObjects[set])
  {
    const QString listType = QString::fromUtf8(entry.first.c_str());
    if ((!type.isEmpty() && listType != type) || isDataLineType(listType) ||
        listType == DATA_POINT_TYPE)
      continue;
    KxQCoordDataSubject* match = nullptr;
    for (KxQCoordDataSubject* obj : entry.second)
      if (obj != nullptr && obj->isTag(name, caseSensitive))
        match = obj;
    if (match != nullptr)
      return match;
  }
  return nullptr;
}

KxQCoordDataSubject* KxQMapData::findObject(const QString& name, bool caseSensitive,
                                            const QString& type)
{
  return findObject(name, ACTIVE_OBJECTS, caseSensitive, type);
}

bool KxQMapData::isNameExists(const QString& name, QString* conflict,
                              KxQCoordDataSubject* excludedObject, KxQTaskData* excludedTask)
{
  if (conflict != nullptr)
    *conflict = QString(QLatin1String(""));
  Guard guard(*this);
  bool found = false;
  bool isOwn = false;
  for (int set = 0; set < OBJECT_SET_COUNT; ++set)
  {
    KxQCoordDataSubject* hit = findObject(name, set, false, QString());
    if (hit == nullptr)
      continue;
    found = true;
    if (hit == excludedObject)
      isOwn = true;
    else if (conflict != nullptr)
      *conflict = prototypeMgr()->toDisplay(hit->type());
  }
  for (int list = 0; !found && list < TASK_LIST_COUNT; ++list)
  {
    KxQTaskListData* tasks = taskList(list);
    KxQTaskData* hit = tasks != nullptr ? tasks->findTask(name) : nullptr;
    if (hit == nullptr)
      continue;
    found = true;
    if (hit == excludedTask)
      isOwn = true;
    else if (conflict != nullptr)
      *conflict = tasks->typeName();
  }
  if (!found)
  {
    KxQMapPrototypeMgr* mgr = prototypeMgr();
    for (const QString& type : mgr->registeredTypes())
    {
      if (type == name)
      {
        if (conflict != nullptr)
          *conflict = type;
        found = true;
        break;
      }
      const QString display = mgr->toDisplay(type);
      if (display == name)
      {
        if (conflict != nullptr)
          *conflict = display;
        found = true;
        break;
      }
    }
  }
  return found && !isOwn;
}

QString KxQMapData::autoGenerateObjectName(const QString& type, const QString& currentName)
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
    auto counter = myNameCounters.find(typeKey(prefix));
    start = (counter != myNameCounters.end()) ? qint64(counter->second) + 1 : 1;
  }
  for (qint64 refused = 0;; ++refused)
  {
    const QString candidate = prefix + QString::number(start + refused);
    if (!isNameExists(candidate, nullptr, nullptr, nullptr))
      return candidate;
    if (refused > start + 100000)
    {
      qDebug("KxQMapData::autoGenerateObjectName() haven't found suitable index for %s (count = "
             "%lli firstIndex = %lli)",
             qPrintable(type), refused, start);
      qDebug("KxQMapData::autoGenerateObjectName() error generating name for %s",
             qPrintable(type));
      return QString();
    }
  }
}

void KxQMapData::addObjectName(const QString& name, const QString& type)
{
  const QString prefix = prototypeMgr()->toDisplay(type);
  // The prefix is a display text: matched literally.
  const QRegularExpression pattern(QRegularExpression::escape(prefix) + QStringLiteral("(\\d+)"),
                                   QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = pattern.match(name);
  if (!match.hasMatch())
    return;
  bool ok = false;
  const int number = match.captured(1).toInt(&ok);
  if (!ok)
  {
    qDebug("KxQMapData::addObjectName() %s for type %s, error converting %s to index",
           qPrintable(name), qPrintable(type), qPrintable(match.captured(1)));
    return;
  }
  int& counter = myNameCounters.emplace(typeKey(prefix), number).first->second;
  if (number > counter)
    counter = number;
}

void KxQMapData::renameObject(const QString& oldTag, const QString& newTag,
                              KxQCoordDataSubject* object)
{
  if (!KXQ_ASSERT(object != NULL, UNIT))
    return;
  Guard guard(*this);
  const QString type = object->type();
  if (object == prototypeMgr()->subjectPrototype(type))
    return;
  if (!oldTag.isEmpty())
  {
    auto it = myTagIndex.find(oldTag);
    if (it == myTagIndex.end() || it.value() != object)
      return;
    myTagIndex.erase(it);
  }
  // An object bound to the map but not filed (such as a fresh copy of a
  // prototype) stays out of the index: nothing would remove it again.
  if (!myFiledCounts.contains(object))
    return;
  if (!newTag.isEmpty())
    myTagIndex[newTag] = object;
  postObjectSignal(SIGNAL_OBJECT_RENAMED, type, object->objectId());
}

bool KxQMapData::isTypeEdited(const QString& type)
{
  if (type.isEmpty())
    return false;
  return myEditedTypes.value(type, false);
}

bool KxQMapData::isEdited(int category)
{
  if (category < 0 || category >= DATA_CATEGORY_COUNT)
    return false;
  return myEdited[category];
}

void KxQMapData::setEdited(int category, bool edited)
{
  if (!isInitialized() || category < 0 || category >= DATA_CATEGORY_COUNT)
    return;
  Guard guard(*this);
  myEdited[category] = edited;
}

void KxQMapData::setEdited(const QString& type, bool edited)
{
  if (!isInitialized())
    return;
  Guard guard(*this);
  int category = MAP_OBJECT_DATA;
  if (isDataLineType(type))
    category = LINE_DATA;
  else if (type == DATA_POINT_TYPE)
    category = POINT_DATA;
  setEdited(category, edited);
  myEditedTypes[type] = edited;
}

void KxQMapData::resetEdited()
{
  Guard guard(*this);
  for (bool& edited : myEdited)
    edited = false;
  myEditedTypes.clear();
}

KxQMapPrototypeMgr* KxQMapData::prototypeMgr()
{
  Guard guard(*this);
  if (myPrototypeMgr == nullptr)
    myPrototypeMgr = new KxQMapPrototypeMgr(this);
  return myPrototypeMgr;
}

// ---------------------------------------------------------------------------
// Task lists

KxQTaskModel* KxQMapData::taskModel()
{
  if (myTaskModel == nullptr)
  {
    Guard guard(*this);
    if (myTaskModel == nullptr)
    {
      auto* model = new KxQTaskModel(0, mapToolkitId(), 0, this);
      // The lists are this map's, also for a map of no robot.
      model->rootList()->setMapData(this);
      myTaskModel = model;
    }
  }
  return myTaskModel;
}

KxQTaskListData* KxQMapData::taskList(int list)
{
  if (!KXQ_ASSERT_TEXT((list >= 0) && (list < TASK_LIST_COUNT),
                       "(list >= 0) && (list < TASK_LIST_COUNT)", UNIT))
    return nullptr;
  KxQTaskModel* model = taskModel();
  const QModelIndex existing = model->indexForListType(list);
  if (KxQTaskData* container = model->taskForIndex(existing))
    return container->taskList(0);
  Guard guard(*this);
  const QModelIndex again = model->indexForListType(list);
  if (KxQTaskData* container = model->taskForIndex(again))
    return container->taskList(0);
  const TaskListKind& kind = TASK_LIST_KINDS[list];
  auto* container = new KxQTaskContainerData(tr(kind.name), tr(kind.description), this, kind.flags,
                                             list, model);
  KxQTaskListData* tasks = container->taskList(0);
  if (!model->appendTask(container, QModelIndex()))
  {
    delete container;
    return nullptr;
  }
  if (list == SPECIAL_TASK_LIST)
    makeEveryGoalMacros(tasks);
  return tasks;
}

void KxQMapData::makeEveryGoalMacros(KxQTaskListData* specialList)
{
  if (!KXQ_ASSERT_TEXT(specialList != nullptr, "specialTaskList != NULL", UNIT))
    return;
  for (int i = 0; i < 2; ++i)
  {
    auto* macro = new KxQMacroTaskData(everyTaskListName(i), everyTaskListDescription(i), this);
    if (macro->taskListCount() > 0)
    {
      macro->setClassName(everyTaskListShortText(i));
      if (KxQTaskListData* steps = macro->taskList(0))
        steps->setDisplayNames(everyTaskListShortText(i), tr("Special List"));
    }
    if (!specialList->append(macro, false))
      delete macro;
  }
}

KxQTaskData* KxQMapData::findInvalidTask()
{
  Guard guard(*this);
  for (int list = SPECIAL_TASK_LIST; list < TASK_LIST_COUNT; ++list)
    if (KxQTaskListData* tasks = taskList(list))
      if (KxQTaskData* invalid = tasks->findInvalidTask())
        return invalid;
  return nullptr;
}

QString KxQMapData::everyTaskListName(int index)
{
  return index == 0 || index == 1 ? QString::fromLatin1(EVERY_NAMES[index]) : QString();
}

QString KxQMapData::everyTaskListDescription(int index)
{
  return index == 0 || index == 1 ? tr(EVERY_DESCRIPTIONS[index]) : QString();
}

QString KxQMapData::everyTaskListShortText(int index)
{
  return index == 0 || index == 1 ? tr(EVERY_SHORT_TEXTS[index]) : QString();
}

// ---------------------------------------------------------------------------
// Goals

bool KxQMapData::connectInitialized(QObject* receiver, const char* initializedSlot,
                                    const char* destroyedSlot)
{
  return KxQDataSubject::connectInitialized(receiver, initializedSlot, destroyedSlot);
}

bool KxQMapData::isInitialized()
{
  return KxQDataSubject::isInitialized();
}

QStringList KxQMapData::goalTypes()
{
  QStringList types = prototypeMgr()->subTypes(GOAL_TYPE, false, true);
  if (types.isEmpty())
    types.append(GOAL_TYPE);
  return types;
}

int KxQMapData::goalCount()
{
  return objects(GOAL_TYPE, ACTIVE_OBJECTS).size();
}

QList<KxQCoordDataSubject*> KxQMapData::goals()
{
  QList<KxQCoordDataSubject*> result;
  for (const QString& type : goalTypes())
    result.append(objects(type, ACTIVE_OBJECTS));
  return result;
}

KxQGoalData* KxQMapData::findGoal(const QString& name)
{
  const QByteArray key = name.toUtf8();
  Guard guard(*this);
  for (const QString& type : goalTypes())
  {
    for (KxQCoordDataSubject* object : objects(type, ACTIVE_OBJECTS))
    {
      auto* goal = qobject_cast<KxQGoalData*>(object);
      if (goal != nullptr && KxUtil::compareNoCase(goal->tag().toUtf8().constData(), key.constData()) == 0)
        return goal;
    }
  }
  return nullptr;
}

bool KxQMapData::isRouteGoalList()
{
  return false;
}

void KxQMapData::postObjectSignal(int code, const QString& type, int objectId)
{
  QCoreApplication::postEvent(this,
                              new KxQEmitSignalEvent(code, new QVariant(type), new QVariant(objectId)));
}

void KxQMapData::customEvent(QEvent* event)
{
  if (!KXQ_ASSERT(event != NULL, UNIT))
    return;
  if (event->type() == QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
  {
    KxQEmitSignalEvent* signalEvent = static_cast<KxQEmitSignalEvent*>(event);
    const QString type =
      signalEvent->myArg1 != nullptr ? signalEvent->myArg1->toString() : QString();
    const int objectId = signalEvent->myArg2 != nullptr ? signalEvent->myArg2->toInt() : -1;
    switch (signalEvent->mySignalCode)
    {
    case SIGNAL_OBJECT_ADDED:
      emit objectAdded(type, objectId);
      return;
    case SIGNAL_OBJECT_REMOVED:
      emit objectRemoved(type, objectId);
      return;
    case SIGNAL_OBJECT_RENAMED:
      emit objectRenamed(type, objectId);
      return;
    default:
      break;
    }
  }
  KxQDataSubject::customEvent(event);
}
