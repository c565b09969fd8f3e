#include "KxQMap/KxQMapPrototypeMgr.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"

#include <QCoreApplication>
#include <QRegExp>
#include <QtDebug>

#include <mutex>

namespace
{
const char* UNIT = "KxQMap/KxQMapPrototypeMgr";
typedef std::lock_guard<QMutex> Guard;

const char* const VISIBILITY_TEXTS[] = {"AlwaysOn", "DefaultOn", "DefaultOff", "AlwaysOff"};
const char* const TYPE_LIST_MODE_TEXTS[] = {"Parent", "SubType", "SubTypeAndParent",
                                            "SubTypeGlob"};
} // namespace

struct KxQMapPrototypeMgr::TypeInfo
{
  ~TypeInfo()
  {
    if (mySubject != nullptr)
      mySubject->deleteLater();
  }

  KxQCoordDataSubject* mySubject = nullptr;
  QString myDisplayName;
  QString myParentType;
  QString myDescription;
  int myVisibility = DEFAULT_ON;
  bool myIsMapDataItem = false;
  bool myIsActive = true;
  bool myIsAutoNum = false;
  bool myIsUseProxy = true;
  QString myOverrideParentType;
  QString myMenuCategory;
};

KxQMapPrototypeMgr::KxQMapPrototypeMgr(KxQMapData* mapData)
  : QObject(nullptr), myMapData(mapData), myMutex(QMutex::Recursive)
{
}

KxQMapPrototypeMgr::~KxQMapPrototypeMgr()
{
  qDeleteAll(myTypes);
  myTypes.clear();
}

KxQMapData* KxQMapPrototypeMgr::mapData()
{
  return myMapData;
}

KxQMapPrototypeMgr::TypeInfo* KxQMapPrototypeMgr::findInfo(const QString& type)
{
  return myTypes.value(type, nullptr);
}

template <class T>
T KxQMapPrototypeMgr::infoField(const QString& type, T TypeInfo::*field, const T& fallback)
{
  Guard guard(myMutex);
  TypeInfo* info = findInfo(type);
  return info != nullptr ? info->*field : fallback;
}

bool KxQMapPrototypeMgr::registerType(const QString& type, KxQCoordDataSubject* subject,
                                      const QString& displayName, const QString& parentType,
                                      const QString& description, int visibility,
                                      bool isMapDataItem, bool isActive, bool isAutoNum,
                                      bool isUseProxy, const QString& overrideParentType,
                                      const QString& menuCategory)
{
  if (!KXQ_ASSERT(subject != NULL, UNIT))
  {
    qDebug("KxQMapPrototypeMgr::registerType(%s) must have non-null values", qPrintable(type));
    return false;
  }
  const bool wasBlocked = blockSignals(true);
  unregisterType(type, true, false);
  blockSignals(wasBlocked);

  subject->setType(type);
  subject->setMapData(myMapData, false);

  TypeInfo* info = new TypeInfo();
  info->mySubject = subject;
  info->myDisplayName = displayName.isEmpty() ? type : displayName;
  info->myParentType = parentType;
  info->myDescription = description;
  info->myVisibility = visibility;
  info->myIsMapDataItem = isMapDataItem;
  info->myIsActive = isActive;
  info->myIsAutoNum = isAutoNum;
  info->myIsUseProxy = isUseProxy;
  info->myOverrideParentType = overrideParentType;
  info->myMenuCategory = menuCategory;

  Guard guard(myMutex);
  myTypes.insert(type, info);
  if (!isActive && !myInactiveTypes.contains(type))
    myInactiveTypes.append(type);
  if (subject->isGroup() && !myGroupTypes.contains(type))
    myGroupTypes.append(type);
  if (!myRegisteredTypes.contains(type))
    myRegisteredTypes.append(type);
  addSubType(&mySubTypes, parentType, type);
  addSubType(&myOverrideSubTypes, this->overrideParentType(type), type);
  if (!parentType.isEmpty())
    postTypeChange(type, true);
  return true;
}

bool KxQMapPrototypeMgr::unregisterType(const QString& type, bool deletePrototypes,
                                        bool logIfMissing)
{
  Guard guard(myMutex);
  TypeInfo* info = findInfo(type);
  if (info == nullptr)
  {
    if (logIfMissing)
      qDebug("KxQMapPrototypeMgr::unregisterType(%s) not registered", qPrintable(type));
    return false;
  }
  if (!info->myParentType.isEmpty())
  {
    const QString overrideParent = overrideParentType(type);
    removeSubType(&mySubTypes, info->myParentType, type);
    removeSubType(&myOverrideSubTypes, overrideParent, type);
  }
  myTypes.remove(type);
  myRegisteredTypes.removeAll(type);
  if (!deletePrototypes)
    info->mySubject = nullptr;
  delete info;
  postTypeChange(type, false);
  return true;
}

void KxQMapPrototypeMgr::addSubType(SubTypeMap* map, const QString& parent, const QString& type)
{
  if (parent.isEmpty())
    return;
  QStringList& list = (*map)[parent];
  if (!list.contains(type))
    list.append(type);
}

void KxQMapPrototypeMgr::removeSubType(SubTypeMap* map, const QString& parent, const QString& type)
{
  auto it = map->find(parent);
  if (!KXQ_ASSERT_TEXT(it != map->end(), "subList != NULL", UNIT))
    return;
  it->removeAll(type);
  if (it->isEmpty())
    map->erase(it);
}

void KxQMapPrototypeMgr::postTypeChange(const QString& type, bool isRegistered)
{
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SIGNAL_REGISTERED_TYPE_CHANGE,
                                                           new QVariant(type),
                                                           new QVariant(isRegistered)));
}

QStringList KxQMapPrototypeMgr::registeredTypes()
{
  Guard guard(myMutex);
  return myRegisteredTypes;
}

QStringList KxQMapPrototypeMgr::inactiveTypes()
{
  Guard guard(myMutex);
  return myInactiveTypes;
}

QStringList KxQMapPrototypeMgr::groupTypes()
{
  Guard guard(myMutex);
  return myGroupTypes;
}

KxQCoordDataSubject* KxQMapPrototypeMgr::subjectPrototype(const QString& type)
{
  return infoField(type, &TypeInfo::mySubject, static_cast<KxQCoordDataSubject*>(nullptr));
}

QString KxQMapPrototypeMgr::toDisplay(const QString& type)
{
  return infoField(type, &TypeInfo::myDisplayName, QString());
}

QString KxQMapPrototypeMgr::toType(const QString& displayName)
{
  if (displayName.isEmpty())
    return QString();
  const QByteArray wanted = displayName.toUtf8();
  Guard guard(myMutex);
  QString result(QLatin1String(""));
  for (auto it = myTypes.constBegin(); it != myTypes.constEnd(); ++it)
    if (qstricmp(it.value()->myDisplayName.toUtf8().constData(), wanted.constData()) == 0)
      result = it.key();
  return result;
}

QString KxQMapPrototypeMgr::description(const QString& type)
{
  return infoField(type, &TypeInfo::myDescription, QString());
}

int KxQMapPrototypeMgr::visibility(const QString& type)
{
  Guard guard(myMutex);
  TypeInfo* info = findInfo(type);
  if (info == nullptr)
    return DEFAULT_ON;
  return info->myIsActive ? info->myVisibility : ALWAYS_OFF;
}

bool KxQMapPrototypeMgr::isMapDataItem(const QString& type)
{
  return infoField(type, &TypeInfo::myIsMapDataItem, false);
}

bool KxQMapPrototypeMgr::isActive(const QString& type)
{
  return infoField(type, &TypeInfo::myIsActive, false);
}

bool KxQMapPrototypeMgr::isAutoNum(const QString& type)
{
  return infoField(type, &TypeInfo::myIsAutoNum, false);
}

bool KxQMapPrototypeMgr::isUseProxy(const QString& type)
{
  return infoField(type, &TypeInfo::myIsUseProxy, true);
}

QString KxQMapPrototypeMgr::overrideParentType(const QString& type)
{
  Guard guard(myMutex);
  TypeInfo* info = findInfo(type);
  if (info != nullptr && !info->myOverrideParentType.isEmpty())
    return info->myOverrideParentType;
  return parentType(type);
}

QString KxQMapPrototypeMgr::menuCategory(const QString& type)
{
  return infoField(type, &TypeInfo::myMenuCategory, QString());
}

QStringList KxQMapPrototypeMgr::subTypes(const QString& parentType, bool byOverrideParent,
                                         bool activeOnly)
{
  Guard guard(myMutex);
  const QStringList all = (byOverrideParent ? myOverrideSubTypes : mySubTypes).value(parentType);
  if (!activeOnly)
    return all;
  QStringList result;
  for (const QString& type : all)
  {
    if (isActive(type))
      result.append(type);
    else
      qDebug() << "KxQMapPrototypeMgr::subtypes() skipping inactive subtype:" << type;
  }
  return result;
}

QString KxQMapPrototypeMgr::parentType(const QString& type)
{
  return infoField(type, &TypeInfo::myParentType, QString());
}

QStringList KxQMapPrototypeMgr::findTypeList(const QString& type, int mode)
{
  Guard guard(myMutex);
  switch (mode)
  {
  case TYPE_LIST_PARENT:
    return subTypes(type, false, true);
  case TYPE_LIST_SUB_TYPE_AND_PARENT:
  {
    QStringList result(type);
    const QString parent = parentType(type);
    if (!parent.isEmpty() && parent != type)
      result.append(parent);
    return result;
  }
  case TYPE_LIST_SUB_TYPE_GLOB:
  {
    QStringList result;
    const QRegExp pattern(type, Qt::CaseInsensitive, QRegExp::Wildcard);
    for (const QString& registered : myRegisteredTypes)
      if (pattern.exactMatch(registered))
        result.append(registered);
    return result;
  }
  default:
    return QStringList(type);
  }
}

void KxQMapPrototypeMgr::destroyLater()
{
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SIGNAL_DESTROY));
  deleteLater();
}

void KxQMapPrototypeMgr::customEvent(QEvent* event)
{
  if (!KXQ_ASSERT(event != NULL, UNIT))
    return;
  if (event->type() != QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
  {
    QObject::customEvent(event);
    return;
  }
  KxQEmitSignalEvent* signalEvent = static_cast<KxQEmitSignalEvent*>(event);
  switch (signalEvent->mySignalCode)
  {
  case SIGNAL_REGISTERED_TYPE_CHANGE:
    if (signalEvent->myArg1 != nullptr && signalEvent->myArg2 != nullptr)
      emit registeredTypeChange(signalEvent->myArg1->toString(), signalEvent->myArg2->toBool());
    break;
  case SIGNAL_DESTROY:
  {
    Guard guard(myMutex);
    emit destroyed(nullptr);
    emit destroyed(this);
    disconnect();
    break;
  }
  default:
    QObject::customEvent(event);
    break;
  }
}

int KxQMapPrototypeMgr::toVisibility(const QString& text)
{
  for (int i = 0; i < 4; ++i)
    if (text.compare(QLatin1String(VISIBILITY_TEXTS[i]), Qt::CaseInsensitive) == 0)
      return i;
  qDebug("KxQMapPrototypeMgr::toVisibility(%s) unrecognized text, returning default",
         qPrintable(text));
  return DEFAULT_ON;
}

QString KxQMapPrototypeMgr::visibilityToText(int value)
{
  return (value >= 0 && value < 4) ? QString::fromLatin1(VISIBILITY_TEXTS[value]) : QString();
}

int KxQMapPrototypeMgr::typeListModeFromText(const QString& text)
{
  for (int i = 0; i < 4; ++i)
    if (text == QLatin1String(TYPE_LIST_MODE_TEXTS[i]))
      return i;
  return TYPE_LIST_INVALID;
}

bool KxQMapPrototypeMgr::parseTypeSpec(const QString& spec, QString* type, int* mode,
                                       bool* isOptional, int* heading)
{
  int skip = 0;
  if (spec.startsWith(QLatin1String("MapItem")))
    skip = 8;
  else if (spec.startsWith(QLatin1String("ChildObject")))
    skip = 12;
  else
    return false;
  if (spec.length() < skip)
    return false;
  const QStringList parts = spec.mid(skip).split(QLatin1Char('|'));
  const QString typePart = parts.value(0);
  const QString modePart = parts.size() > 1 ? parts.at(1) : QStringLiteral("Parent");
  const QString requirementPart = parts.size() > 2 ? parts.at(2) : QStringLiteral("Optional");
  const QString headingPart = parts.size() > 3 ? parts.at(3) : QStringLiteral("HeadingOptional");
  if (type != nullptr)
    *type = typePart;
  if (mode != nullptr)
    *mode = typeListModeFromText(modePart);
  if (isOptional != nullptr)
    *isOptional = requirementPart.compare(QLatin1String("Required"), Qt::CaseInsensitive) != 0;
  if (heading != nullptr)
  {
    if (headingPart.isEmpty() ||
        headingPart.compare(QLatin1String("HeadingOptional"), Qt::CaseInsensitive) == 0)
      *heading = HEADING_OPTIONAL;
    else if (headingPart.compare(QLatin1String("HeadingRequired"), Qt::CaseInsensitive) == 0)
      *heading = HEADING_REQUIRED;
    else if (headingPart.compare(QLatin1String("HeadingNever"), Qt::CaseInsensitive) == 0)
      *heading = HEADING_NEVER;
  }
  return true;
}
