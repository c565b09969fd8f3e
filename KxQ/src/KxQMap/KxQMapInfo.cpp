#include "KxQMap/KxQMapInfo.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapInfoArgDesc.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapPrototypeMgr.h"

#include "config/KxArgumentBuilder.h"

#include <QtDebug>

#include <map>
#include <memory>

namespace
{
const char *UNIT = "KxQMap/KxQMapInfo";

// Filled by the descriptors' constructors on the GUI thread.
std::map<QString, QString> &keywordTable()
{
  static std::map<QString, QString> table;
  return table;
}

QStringList &parentTypesInUse()
{
  static QStringList list;
  return list;
}

QStringList splitList(const QString &text)
{
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('|'), Qt::KeepEmptyParts);
}

QString boolText(bool value)
{
  return QLatin1String(value ? "1" : "0");
}
} // namespace

KxQMapInfo::KxQMapInfo(const char *parentType, KxQMapData *mapData, const char *keyword,
                       const char *infoType)
    : KxQArgInfo(mapData, keyword, infoType), myParentType(parentType != nullptr ? parentType : ""),
      myIsActive(true)
{
  keywordTable()[getKeyword()] = getParentType();
  setDefaultParam(QStringLiteral("Vis"),
                  KxQMapPrototypeMgr::visibilityToText(KxQMapPrototypeMgr::DEFAULT_ON));
  setDefaultParamInt(QStringLiteral("IsData"), 0);
  setDefaultParamInt(QStringLiteral("IsAutoNum"), 0);
  setDefaultParamInt(QStringLiteral("IsUseProxy"), 1);
  setDefaultParamInt(QStringLiteral("TaskListCount"), 0);
  setDefaultParamText(QStringLiteral("TaskListIds"), "");
  setDefaultParamText(QStringLiteral("TaskListLabels"), "");
  setDefaultParamText(QStringLiteral("TaskClasses"), "");
}

KxQMapInfo::~KxQMapInfo() = default;

int KxQMapInfo::process(KxArgumentBuilder *args)
{
  const QString parent = getParentType();
  if (!parentTypesInUse().contains(parent))
    parentTypesInUse().append(parent);
  return KxQArgInfo::process(args);
}

void KxQMapInfo::clearParentTypeList()
{
  parentTypesInUse().clear();
}

QStringList KxQMapInfo::parentTypeList()
{
  return parentTypesInUse();
}

QString KxQMapInfo::keywordParentType(const QString &keyword)
{
  const auto it = keywordTable().find(keyword);
  return it != keywordTable().end() ? it->second : QString();
}

QString KxQMapInfo::getParentType()
{
  return QString::fromStdString(myParentType);
}

bool KxQMapInfo::isActive()
{
  return myIsActive;
}

void KxQMapInfo::setActive(bool isActive)
{
  myIsActive = isActive;
}

QColor KxQMapInfo::getParamColor(const QString &name, bool *ok)
{
  bool found = false;
  const QString text = getParam(name, &found);
  bool converted = false;
  const uint value = found ? text.toUInt(&converted, 0) : 0;
  if (ok != nullptr)
    *ok = found && converted;
  if (!found || !converted)
    return QColor(Qt::black);
  return QColor::fromRgb(QRgb(value | 0xff000000u));
}

void KxQMapInfo::setDefaultParamColor(const QString &name, const QColor &color)
{
  setDefaultParam(name, QString::number(uint(color.rgba())));
}

QColor KxQMapInfo::getDefaultParamColor(const QString &name)
{
  bool converted = false;
  const uint value = getDefaultParam(name).toUInt(&converted, 10);
  return QColor::fromRgb(QRgb((converted ? value : 0u) | 0xff000000u));
}

int KxQMapInfo::getParamVisibility(const QString &name, bool *ok)
{
  return KxQMapPrototypeMgr::toVisibility(getParam(name, ok));
}

void KxQMapInfo::setItemLayer(KxQMapItem *item, int layer)
{
  if (KXQ_ASSERT(item != NULL, UNIT))
    item->setLayerId(layer);
}

void KxQMapInfo::setTaskListInfo(KxQCoordDataSubject *subject, bool isGoal)
{
  if (!KXQ_ASSERT_TEXT(subject != nullptr, "coordData != NULL", UNIT))
    return;
  const int count = getParamInt(QStringLiteral("TaskListCount"));
  if (count < 0)
  {
    qWarning("KxQMapInfo::setTaskListInfo() type %s has invalid task list count %i",
             qPrintable(subject->type()), count);
    return;
  }
  QStringList ids;
  QStringList labels;
  if (!isGoal)
  {
    ids = splitList(getParam(QStringLiteral("TaskListIds")));
    labels = splitList(getParam(QStringLiteral("TaskListLabels")));
    if (!KXQ_ASSERT_TEXT(ids.count() == count && labels.count() == count,
                         "((int) taskListIds.count() == taskListCount) && ((int) "
                         "taskListNames.count() == taskListCount)",
                         UNIT))
    {
      qWarning("KxQMapInfo::setTaskListInfo() taskListCount = %i does not match number of ids / "
               "names",
               count);
      return;
    }
  }
  const QStringList classes = splitList(getParam(QStringLiteral("TaskClasses")));
  if (!isGoal)
  {
    subject->setTaskListInfo(count, ids, labels, classes);
    return;
  }
  subject->setAllowedTaskClasses(classes);
  if (count == 0)
    subject->setTaskListInfo(0, QStringList(), QStringList(), QStringList());
}

void KxQMapInfo::getOverrideParentType()
{
  const QString keyword = getParam(QStringLiteral("OverrideParentType"));
  myOverrideParentType.clear();
  if (keyword.isEmpty())
    return;
  const QString parent = keywordParentType(keyword);
  if (parent.isEmpty())
  {
    qDebug() << "KxQMapInfo::getOverrideParentType() cannot find parent type for keyword ="
             << keyword;
    return;
  }
  myOverrideParentType = parent;
}

QStringList KxQMapInfo::usedKeys()
{
  return {QStringLiteral("Name"),
          QStringLiteral("Label"),
          QStringLiteral("Desc"),
          QStringLiteral("Vis"),
          QStringLiteral("IsData"),
          QStringLiteral("IsAutoNum"),
          QStringLiteral("IsUseProxy"),
          QStringLiteral("NameRequired"),
          QStringLiteral("Layer"),
          QStringLiteral("MenuCategory"),
          QStringLiteral("OverrideParentType"),
          QStringLiteral("Shape"),
          QStringLiteral("TaskListCount"),
          QStringLiteral("TaskListIds"),
          QStringLiteral("TaskListLabels"),
          QStringLiteral("TaskClasses")};
}

void KxQMapInfo::keepUnusedKeys(const QString &type)
{
  if (myMapData == nullptr)
    return;
  const QStringList used = usedKeys();
  QList<QPair<QString, QString>> kept;
  for (const QString &name : givenParams())
    if (!used.contains(name))
      kept.append(qMakePair(name, QString::fromStdString(myValues[key(name)])));
  myMapData->prototypeMgr()->setKeptTypeKeys(type, kept);
}

bool KxQMapInfo::differsFromBoolDefault(const QString &name, bool value)
{
  return (getDefaultParam(name) == QLatin1String("1")) != value;
}

int KxQMapInfo::addArgBuilder(Lines *lines, const QString &type)
{
  if (!KXQ_ASSERT_TEXT(!type.isEmpty(), "(!type.isNull()) && (!type.isEmpty())", UNIT) ||
      lines == nullptr)
    return NOTHING_DONE;
  KxQMapPrototypeMgr *mgr = nullptr;
  KxQMapItem *item = nullptr;
  KxQCoordDataSubject *subject = nullptr;
  if (!typePrototypes(type, &mgr, &item, &subject))
    return ERROR;

  std::unique_ptr<KxArgumentBuilder> builder(createArgumentBuilder());
  KxArgumentBuilder *line = builder.get();
  addTypeTexts(line, type, mgr);
  const QString visibility = KxQMapPrototypeMgr::visibilityToText(mgr->visibility(type));
  if (visibility != getDefaultParam(QStringLiteral("Vis")))
    addParam(line, QStringLiteral("Vis"), visibility);
  if (differsFromBoolDefault(QStringLiteral("IsData"), mgr->isMapDataItem(type)))
    addParam(line, QStringLiteral("IsData"), boolText(mgr->isMapDataItem(type)));
  bool isLayerDefault = false;
  const int defaultLayer = getDefaultParam(QStringLiteral("Layer")).toInt(&isLayerDefault);
  if (isLayerDefault && defaultLayer != item->layerId())
    addParamInt(line, QStringLiteral("Layer"), item->layerId());
  if (differsFromBoolDefault(QStringLiteral("NameRequired"), subject->isTagRequired()))
    addParam(line, QStringLiteral("NameRequired"), boolText(subject->isTagRequired()));
  if (differsFromBoolDefault(QStringLiteral("IsAutoNum"), mgr->isAutoNum(type)))
    addParam(line, QStringLiteral("IsAutoNum"), boolText(mgr->isAutoNum(type)));
  if (differsFromBoolDefault(QStringLiteral("IsUseProxy"), mgr->isUseProxy(type)))
    addParam(line, QStringLiteral("IsUseProxy"), boolText(mgr->isUseProxy(type)));
  addShapeParams(line, type, mgr, item, subject);
  addTaskListParams(line, type, mgr, item, subject);
  addTaskClassesParam(line, type, mgr, item, subject);
  addRegistryParams(line, type, mgr);
  lines->push_back(builder.release());
  addArgDescLines(lines, type, subject);
  return DONE;
}

bool KxQMapInfo::typePrototypes(const QString &type, KxQMapPrototypeMgr **prototypeMgr,
                                KxQMapItem **item, KxQCoordDataSubject **subject)
{
  if (!KXQ_ASSERT_TEXT(myMapData != nullptr, "myMapData != NULL", UNIT))
    return false;
  *prototypeMgr = myMapData->prototypeMgr();
  *item = (*prototypeMgr)->itemPrototype(type);
  *subject = (*prototypeMgr)->subjectPrototype(type);
  return KXQ_ASSERT_TEXT((*item != nullptr) && (*subject != nullptr),
                         "(item != NULL) && (subject != NULL)", UNIT);
}

bool KxQMapInfo::readTypeTexts(QString *name, QString *label, QString *description,
                               const QByteArray &noNameWarning)
{
  bool ok = false;
  *name = getParam(QStringLiteral("Name"), &ok);
  if (!ok)
  {
    qWarning("%s", noNameWarning.constData());
    return false;
  }
  *label = getParam(QStringLiteral("Label"), &ok);
  if (!ok)
    *label = *name;
  *description = getParam(QStringLiteral("Desc"));
  getOverrideParentType();
  myMenuCategory = getParam(QStringLiteral("MenuCategory"));
  return true;
}

void KxQMapInfo::addTypeTexts(KxArgumentBuilder *builder, const QString &type,
                              KxQMapPrototypeMgr *mgr)
{
  addKeyword(builder);
  addParam(builder, QStringLiteral("Name"), type);
  const QString label = mgr->toDisplay(type);
  if (!label.isEmpty())
    addParam(builder, QStringLiteral("Label"), label);
  const QString description = mgr->description(type);
  if (!description.isEmpty())
    addParam(builder, QStringLiteral("Desc"), description);
}

void KxQMapInfo::addRegistryParams(KxArgumentBuilder *builder, const QString &type,
                                   KxQMapPrototypeMgr *mgr)
{
  const QString overrideParent = mgr->overrideParentType(type);
  if (!overrideParent.isEmpty() && overrideParent != mgr->parentType(type))
  {
    for (const auto &entry : keywordTable())
      if (entry.second == overrideParent)
      {
        addParam(builder, QStringLiteral("OverrideParentType"), entry.first);
        break;
      }
  }
  const QString menuCategory = mgr->menuCategory(type);
  if (!menuCategory.isEmpty())
    addParam(builder, QStringLiteral("MenuCategory"), menuCategory);
  for (const auto &kept : mgr->keptTypeKeys(type))
  {
    // A kept shape equal to the default needs no argument.
    if (kept.first == QLatin1String("Shape") && kept.second == getDefaultParam(kept.first))
      continue;
    addParam(builder, kept.first, kept.second);
  }
}

void KxQMapInfo::addArgDescLines(Lines *lines, const QString &type, KxQCoordDataSubject *subject)
{
  if (subject == nullptr || !subject->hasParams())
    return;
  KxQMapInfoArgDesc argDesc(myMapData, "ArgDesc", myInfoType.c_str());
  argDesc.addArgBuilder(lines, type);
}

void KxQMapInfo::addShapeParams(KxArgumentBuilder *builder, const QString &, KxQMapPrototypeMgr *,
                                KxQMapItem *item, KxQCoordDataSubject *subject)
{
  KXQ_ASSERT_TEXT((builder != nullptr) && (item != nullptr) && (subject != nullptr),
                  "(builder != NULL) && (item != NULL) && (subject != NULL)", UNIT);
}

void KxQMapInfo::addTaskListParams(KxArgumentBuilder *builder, const QString &,
                                   KxQMapPrototypeMgr *, KxQMapItem *item,
                                   KxQCoordDataSubject *subject)
{
  if (!KXQ_ASSERT_TEXT((builder != nullptr) && (item != nullptr) && (subject != nullptr),
                       "(builder != NULL) && (item != NULL) && (subject != NULL)", UNIT))
    return;
  const int count = subject->taskListCount();
  if (count > 0)
    addParamInt(builder, QStringLiteral("TaskListCount"), count);
  const QStringList ids = subject->taskListIds();
  if (!ids.isEmpty())
    addParam(builder, QStringLiteral("TaskListIds"), ids.join(QLatin1Char('|')));
  const QStringList labels = subject->taskListNames();
  if (!labels.isEmpty())
    addParam(builder, QStringLiteral("TaskListLabels"), labels.join(QLatin1Char('|')));
}

void KxQMapInfo::addTaskClassesParam(KxArgumentBuilder *builder, const QString &,
                                     KxQMapPrototypeMgr *, KxQMapItem *,
                                     KxQCoordDataSubject *subject)
{
  if (builder == nullptr || subject == nullptr)
    return;
  const QStringList classes = subject->allowedTaskClasses();
  if (!classes.isEmpty())
    addParam(builder, QStringLiteral("TaskClasses"), classes.join(QLatin1Char('|')));
}

void KxQMapInfo::addColorParams(KxArgumentBuilder *builder, KxQMapItemUserPrefs *userPrefs,
                                const QStringList &keys)
{
  if (!KXQ_ASSERT_TEXT((builder != nullptr) && (userPrefs != nullptr),
                       "(builder != NULL) && (userPrefs != NULL)", UNIT))
    return;
  for (int i = 0; i < 3 && i < keys.count(); ++i)
  {
    const QColor color = userPrefs->color(i);
    if (color.rgb() == getDefaultParamColor(keys.at(i)).rgb())
      continue;
    addParam(builder, keys.at(i),
             QStringLiteral("0x%1").arg(color.rgb() & 0xffffffu, 6, 16, QLatin1Char('0')));
  }
}
