#include "KxQMap/KxQMapPrototypeMgr.h"

#include "KxQMap/KxQMapGoalQueueStatusProxy.h"
#include "KxQMap/KxQMapItemGrayscaleProxy.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapItemUserPrefs.h"

#include <QCoreApplication>
#include <QPainter>
#include <QRegExp>
#include <QtDebug>

#include <mutex>

namespace
{
const char *UNIT = "KxQMap/KxQMapPrototypeMgr";
typedef std::lock_guard<KxQRankedMutex> RankedGuard;

const char *const VISIBILITY_TEXTS[] = {"AlwaysOn", "DefaultOn", "DefaultOff", "AlwaysOff"};
const char *const TYPE_LIST_MODE_TEXTS[] = {"Parent", "SubType", "SubTypeAndParent", "SubTypeGlob"};
} // namespace

struct KxQMapPrototypeMgr::TypeInfo
{
  ~TypeInfo()
  {
    if (myItem != nullptr)
      myItem->deleteLater();
    if (mySubject != nullptr)
      mySubject->deleteLater();
    delete myIcon;
  }

  KxQMapItem *myItem = nullptr;
  KxQCoordDataSubject *mySubject = nullptr;
  QString myDisplayName;
  QString myParentType;
  QString myDescription;
  int myVisibility = DEFAULT_ON;
  bool myIsMapDataItem = false;
  bool myIsActive = true;
  bool myIsAutoNum = false;
  bool myIsUseProxy = true;
  QPixmap *myIcon = nullptr;
  bool myHasIcon = false;
  QString myOverrideParentType;
  QString myMenuCategory;
  QList<QPair<QString, QString>> myKeptKeys;
};

KxQMapPrototypeMgr::KxQMapPrototypeMgr(KxQMapData *mapData)
    : QObject(nullptr), myMapData(mapData), myMutex(UNIT)
{
}

KxQMapPrototypeMgr::~KxQMapPrototypeMgr()
{
  qDeleteAll(myTypes);
  myTypes.clear();
}

KxQMapData *KxQMapPrototypeMgr::mapData()
{
  return myMapData;
}

KxQMapPrototypeMgr::TypeInfo *KxQMapPrototypeMgr::findInfo(const QString &type)
{
  return myTypes.value(type, nullptr);
}

template <class T>
T KxQMapPrototypeMgr::infoField(const QString &type, T TypeInfo::*field, const T &fallback)
{
  RankedGuard guard(myMutex);
  TypeInfo *info = findInfo(type);
  return info != nullptr ? info->*field : fallback;
}

KxQMapItem *KxQMapPrototypeMgr::wrapInProxies(const QString &type, KxQMapItem *item,
                                              KxQCoordDataSubject *subject,
                                              const QString &parentType)
{
  auto *coordItem = qobject_cast<KxQMapCoordItem *>(item);
  if (coordItem == nullptr)
    return item;
  KxQCoordDataSubject *proxySubject =
      coordItem->subject() != nullptr ? coordItem->subject() : subject;
  const bool wasVisible = coordItem->isVisible();
  KxQMapCoordItem *wrapped = coordItem;
  // Each proxy clones what it wraps; the item given goes once wrapped.
  if (parentType == QLatin1String("Goal"))
  {
    auto *status =
        new KxQMapGoalQueueStatusProxy(proxySubject, wrapped, nullptr, wrapped->layerId());
    if (status->wrappedItem() == nullptr)
    {
      delete status;
      return item;
    }
    if (wrapped != coordItem)
      delete wrapped;
    wrapped = status;
  }
  if (type != QLatin1String("DataLine") && type != QLatin1String("DataPoint"))
  {
    auto *gray = new KxQMapItemGrayscaleProxy(proxySubject, wrapped, nullptr, wrapped->layerId());
    if (gray->wrappedItem() == nullptr)
      delete gray;
    else
    {
      if (wrapped != coordItem)
        delete wrapped;
      wrapped = gray;
    }
  }
  if (wrapped == coordItem)
    return item;
  wrapped->setVisible(wasVisible);
  delete coordItem;
  return wrapped;
}

bool KxQMapPrototypeMgr::registerType(const QString &type, KxQMapItem *item,
                                      KxQCoordDataSubject *subject, const QString &displayName,
                                      const QString &parentType, const QString &description,
                                      int visibility, bool isMapDataItem, bool isActive,
                                      bool isAutoNum, bool isUseProxy,
                                      const QString &overrideParentType,
                                      const QString &menuCategory)
{
  if (!KXQ_ASSERT((item != NULL) || (subject != NULL), UNIT))
  {
    qDebug("KxQMapPrototypeMgr::registerType(%s) must have non-null values", qPrintable(type));
    return false;
  }
  const bool wasBlocked = blockSignals(true);
  unregisterType(type, true, false);
  blockSignals(wasBlocked);

  if (subject != nullptr)
  {
    subject->setType(type);
    subject->setMapData(myMapData, false);
  }
  // A type may come with a subject prototype only (a polygon type of a map file).
  if (item != nullptr)
  {
    if (visibility == ALWAYS_ON || visibility == DEFAULT_ON)
      item->setVisible(true);
    else if (visibility == DEFAULT_OFF || visibility == ALWAYS_OFF)
      item->setVisible(false);
  }
  if (isUseProxy)
    item = wrapInProxies(type, item, subject, parentType);

  TypeInfo *info = new TypeInfo();
  info->myItem = item;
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

  RankedGuard guard(myMutex);
  myTypes.insert(type, info);
  if (!isActive && !myInactiveTypes.contains(type))
    myInactiveTypes.append(type);
  if (subject != nullptr && subject->isGroup() && !myGroupTypes.contains(type))
    myGroupTypes.append(type);
  if (!myRegisteredTypes.contains(type))
    myRegisteredTypes.append(type);
  addSubType(&mySubTypes, parentType, type);
  addSubType(&myOverrideSubTypes, this->overrideParentType(type), type);
  if (!parentType.isEmpty())
    postTypeChange(type, true);
  return true;
}

bool KxQMapPrototypeMgr::unregisterType(const QString &type, bool deletePrototypes,
                                        bool logIfMissing)
{
  RankedGuard guard(myMutex);
  TypeInfo *info = findInfo(type);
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
  {
    info->myItem = nullptr;
    info->mySubject = nullptr;
    info->myIcon = nullptr;
  }
  delete info;
  postTypeChange(type, false);
  return true;
}

void KxQMapPrototypeMgr::addSubType(SubTypeMap *map, const QString &parent, const QString &type)
{
  if (parent.isEmpty())
    return;
  QStringList &list = (*map)[parent];
  if (!list.contains(type))
    list.append(type);
}

void KxQMapPrototypeMgr::removeSubType(SubTypeMap *map, const QString &parent, const QString &type)
{
  auto it = map->find(parent);
  if (!KXQ_ASSERT_TEXT(it != map->end(), "subList != NULL", UNIT))
    return;
  it->removeAll(type);
  if (it->isEmpty())
    map->erase(it);
}

void KxQMapPrototypeMgr::postTypeChange(const QString &type, bool isRegistered)
{
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SIGNAL_REGISTERED_TYPE_CHANGE,
                                                           new QVariant(type),
                                                           new QVariant(isRegistered)));
}

QStringList KxQMapPrototypeMgr::registeredTypes()
{
  RankedGuard guard(myMutex);
  return myRegisteredTypes;
}

QStringList KxQMapPrototypeMgr::inactiveTypes()
{
  RankedGuard guard(myMutex);
  return myInactiveTypes;
}

QStringList KxQMapPrototypeMgr::groupTypes()
{
  RankedGuard guard(myMutex);
  return myGroupTypes;
}

KxQMapItem *KxQMapPrototypeMgr::itemPrototype(const QString &type)
{
  return infoField(type, &TypeInfo::myItem, static_cast<KxQMapItem *>(nullptr));
}

KxQCoordDataSubject *KxQMapPrototypeMgr::subjectPrototype(const QString &type)
{
  return infoField(type, &TypeInfo::mySubject, static_cast<KxQCoordDataSubject *>(nullptr));
}

QString KxQMapPrototypeMgr::toDisplay(const QString &type)
{
  return infoField(type, &TypeInfo::myDisplayName, QString());
}

QString KxQMapPrototypeMgr::toType(const QString &displayName)
{
  if (displayName.isEmpty())
    return QString();
  const QByteArray wanted = displayName.toUtf8();
  RankedGuard guard(myMutex);
  QString result(QLatin1String(""));
  for (auto it = myTypes.constBegin(); it != myTypes.constEnd(); ++it)
    if (qstricmp(it.value()->myDisplayName.toUtf8().constData(), wanted.constData()) == 0)
      result = it.key();
  return result;
}

QString KxQMapPrototypeMgr::description(const QString &type)
{
  return infoField(type, &TypeInfo::myDescription, QString());
}

int KxQMapPrototypeMgr::visibility(const QString &type)
{
  RankedGuard guard(myMutex);
  TypeInfo *info = findInfo(type);
  if (info == nullptr)
    return DEFAULT_ON;
  return info->myIsActive ? info->myVisibility : ALWAYS_OFF;
}

bool KxQMapPrototypeMgr::isMapDataItem(const QString &type)
{
  return infoField(type, &TypeInfo::myIsMapDataItem, false);
}

bool KxQMapPrototypeMgr::isActive(const QString &type)
{
  return infoField(type, &TypeInfo::myIsActive, false);
}

bool KxQMapPrototypeMgr::isAutoNum(const QString &type)
{
  return infoField(type, &TypeInfo::myIsAutoNum, false);
}

bool KxQMapPrototypeMgr::isUseProxy(const QString &type)
{
  return infoField(type, &TypeInfo::myIsUseProxy, true);
}

QString KxQMapPrototypeMgr::overrideParentType(const QString &type)
{
  RankedGuard guard(myMutex);
  TypeInfo *info = findInfo(type);
  if (info != nullptr && !info->myOverrideParentType.isEmpty())
    return info->myOverrideParentType;
  return parentType(type);
}

QString KxQMapPrototypeMgr::menuCategory(const QString &type)
{
  return infoField(type, &TypeInfo::myMenuCategory, QString());
}

QStringList KxQMapPrototypeMgr::subTypes(const QString &parentType, bool byOverrideParent,
                                         bool activeOnly)
{
  RankedGuard guard(myMutex);
  const QStringList all = (byOverrideParent ? myOverrideSubTypes : mySubTypes).value(parentType);
  if (!activeOnly)
    return all;
  QStringList result;
  for (const QString &type : all)
  {
    if (isActive(type))
      result.append(type);
    else
      qDebug() << "KxQMapPrototypeMgr::subtypes() skipping inactive subtype:" << type;
  }
  return result;
}

QString KxQMapPrototypeMgr::parentType(const QString &type)
{
  return infoField(type, &TypeInfo::myParentType, QString());
}

bool KxQMapPrototypeMgr::hasSiblings(const QString &type, bool sameOverrideParent)
{
  for (const QString &sibling : siblings(type, sameOverrideParent))
    if (sibling != type)
      return true;
  return false;
}

QStringList KxQMapPrototypeMgr::siblings(const QString &type, bool sameOverrideParent)
{
  RankedGuard guard(myMutex);
  const QString parent = parentType(type);
  if (parent.isEmpty())
    return QStringList();
  QStringList result;
  for (const QString &sibling : subTypes(parent, false, true))
    if (!sameOverrideParent || overrideParentType(sibling) == parent)
      result.append(sibling);
  return result;
}

bool KxQMapPrototypeMgr::registerParentType(const QString &parentType, const QString &displayName,
                                            const QString &pluralDisplayName)
{
  if (parentType.isEmpty())
    return false;
  RankedGuard guard(myMutex);
  myParentTypes[parentType] = qMakePair(displayName, pluralDisplayName);
  return true;
}

QString KxQMapPrototypeMgr::parentDisplay(const QString &parentType)
{
  RankedGuard guard(myMutex);
  return myParentTypes.value(parentType).first;
}

QString KxQMapPrototypeMgr::parentPluralDisplay(const QString &parentType)
{
  RankedGuard guard(myMutex);
  return myParentTypes.value(parentType).second;
}

QStringList KxQMapPrototypeMgr::registeredTaskListIds()
{
  RankedGuard guard(myMutex);
  QStringList result;
  for (auto it = myTypes.constBegin(); it != myTypes.constEnd(); ++it)
  {
    KxQCoordDataSubject *subject = it.value()->mySubject;
    if (subject == nullptr)
      continue;
    const QStringList names = subject->taskListNames();
    for (int i = 0; i < subject->taskListCount(); ++i)
    {
      const QString name = names.value(i);
      if (!name.isEmpty() && !result.contains(name))
        result.append(name);
    }
  }
  return result;
}

void KxQMapPrototypeMgr::setKeptTypeKeys(const QString &type,
                                         const QList<QPair<QString, QString>> &keys)
{
  RankedGuard guard(myMutex);
  if (TypeInfo *info = findInfo(type))
    info->myKeptKeys = keys;
}

QList<QPair<QString, QString>> KxQMapPrototypeMgr::keptTypeKeys(const QString &type)
{
  return infoField(type, &TypeInfo::myKeptKeys, QList<QPair<QString, QString>>());
}

void KxQMapPrototypeMgr::registerFeedbackType(const QString &type)
{
  RankedGuard guard(myMutex);
  myFeedbackTypes.append(type);
}

QStringList KxQMapPrototypeMgr::registeredFeedbackTypes()
{
  RankedGuard guard(myMutex);
  return myFeedbackTypes;
}

void KxQMapPrototypeMgr::disconnectPrototypePrefs()
{
  for (TypeInfo *info : myTypes)
  {
    auto *item = qobject_cast<KxQMapCoordItem *>(info->myItem);
    if (item != nullptr && item->prefs() != nullptr)
      item->prefs()->disconnect();
  }
}

QPixmap KxQMapPrototypeMgr::pixmap(const QString &type, int state)
{
  RankedGuard guard(myMutex);
  TypeInfo *info = findInfo(type);
  if (info == nullptr)
    return QPixmap();
  if (!info->myHasIcon)
  {
    info->myIcon = createPixmap(type, state);
    info->myHasIcon = true;
  }
  return info->myIcon != nullptr ? *info->myIcon : QPixmap();
}

QPixmap KxQMapPrototypeMgr::checkedPixmap(const QPixmap &pixmap)
{
  static const QPixmap checkMark =
      KxQEnv::getIt()->pixmap(QStringLiteral("check.png"), QStringLiteral("draw/"));
  QPixmap result = pixmap;
  QPainter painter(&result);
  painter.drawPixmap(0, 0, checkMark);
  return result;
}

QPixmap *KxQMapPrototypeMgr::createPixmap(const QString &type, int)
{
  auto *item = qobject_cast<KxQMapCoordItem *>(itemPrototype(type));
  if (!KXQ_ASSERT(item != NULL, UNIT))
    return nullptr;
  auto *icon = new QPixmap(ICON_SIZE, ICON_SIZE);
  icon->fill(Qt::white);
  icon->setMask(createPixmapMask());
  // Drawing the item's shape into the icon comes with the item drawing.
  return icon;
}

QBitmap KxQMapPrototypeMgr::createPixmapMask()
{
  static const QBitmap mask = []
  {
    QBitmap bitmap(ICON_SIZE, ICON_SIZE);
    bitmap.fill(Qt::color0);
    QPainter painter(&bitmap);
    const int side = SHAPE_SIZE + 3;
    QRect rect(0, 0, side, side);
    rect.moveCenter(QPoint(10, 9));
    painter.setPen(Qt::color1);
    painter.setBrush(Qt::color1);
    painter.drawRect(rect);
    return bitmap;
  }();
  return mask;
}

void KxQMapPrototypeMgr::lock(const char *)
{
  myMutex.lock();
}

void KxQMapPrototypeMgr::unlock(const char *)
{
  myMutex.unlock();
}

QStringList KxQMapPrototypeMgr::findTypeList(const QString &type, int mode)
{
  RankedGuard guard(myMutex);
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
    for (const QString &registered : myRegisteredTypes)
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

void KxQMapPrototypeMgr::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT(event != NULL, UNIT))
    return;
  if (event->type() != QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
  {
    QObject::customEvent(event);
    return;
  }
  KxQEmitSignalEvent *signalEvent = static_cast<KxQEmitSignalEvent *>(event);
  switch (signalEvent->mySignalCode)
  {
  case SIGNAL_REGISTERED_TYPE_CHANGE:
    if (signalEvent->myArg1 != nullptr && signalEvent->myArg2 != nullptr)
      emit registeredTypeChange(signalEvent->myArg1->toString(), signalEvent->myArg2->toBool());
    break;
  case SIGNAL_DESTROY:
    // Emitted unlocked: a listener may take its map's lock, which comes
    // before this one.
    emit destroyed(nullptr);
    emit destroyed(this);
    disconnect();
    break;
  default:
    QObject::customEvent(event);
    break;
  }
}

int KxQMapPrototypeMgr::toVisibility(const QString &text)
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

int KxQMapPrototypeMgr::typeListModeFromText(const QString &text)
{
  for (int i = 0; i < 4; ++i)
    if (text == QLatin1String(TYPE_LIST_MODE_TEXTS[i]))
      return i;
  return TYPE_LIST_INVALID;
}

bool KxQMapPrototypeMgr::parseTypeSpec(const QString &spec, QString *type, int *mode,
                                       bool *isOptional, int *heading)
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
