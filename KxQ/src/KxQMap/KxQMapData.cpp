#include "KxQMap/KxQMapData.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapPrototypeMgr.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QtDebug>

#include <mutex>

namespace
{
const char* UNIT = "KxQMap/KxQMapData";
typedef std::lock_guard<KxQDataSubject> Guard;

const QString DATA_LINE_TYPE = QStringLiteral("DataLine");
const QString DATA_POINT_TYPE = QStringLiteral("DataPoint");

std::string typeKey(const QString& type)
{
  return type.toUtf8().toStdString();
}
} // namespace

KxQMapData::KxQMapData(const QString& mapId, QObject* producer)
  : KxQDataSubject(nullptr, nullptr, nullptr, false), myMutex(QMutex::Recursive), myMapId(mapId),
    myMapToolkitId(0), myProducerPtr(producer), myPrototypeMgr(nullptr), myDataLineCount(0)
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
  Guard guard(*this);
  return myMapToolkitId;
}

void KxQMapData::setMapToolkitId(int id)
{
  // The map's task model follows the toolkit once maps have one.
  myMapToolkitId = id;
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
                              KxQCoordDataSubject* excludedObject, KxQTaskData*)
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
  // Task names are checked here once maps hold task lists.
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
