#include "KxQMap/KxQMapInfoGroup.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQGroupData.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapGroup.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapPrototypeMgr.h"

#include "config/KxArgumentBuilder.h"

#include <QtDebug>

#include <memory>

namespace
{
const char *UNIT = "KxQMap/KxQMapInfoGroup";
} // namespace

KxQMapInfoGroup::KxQMapInfoGroup(const char *parentType, KxQMapData *mapData, const char *keyword,
                                 const char *infoType)
    : KxQMapInfo(parentType, mapData, keyword, infoType)
{
  setDefaultParamInt(QStringLiteral("Layer"), 19);
}

QStringList KxQMapInfoGroup::usedKeys()
{
  // The rest of a group line ("Vis", "IsAutoNum", colours, ...) is kept.
  return {QStringLiteral("Name"),         QStringLiteral("Label"),
          QStringLiteral("Desc"),         QStringLiteral("Layer"),
          QStringLiteral("MenuCategory"), QStringLiteral("OverrideParentType")};
}

bool KxQMapInfoGroup::processParams()
{
  if (!KXQ_ASSERT_TEXT(myMapData != nullptr, "myMapData != NULL", UNIT))
    return false;
  QString name;
  QString label;
  QString description;
  if (!readTypeTexts(&name, &label, &description,
                     "KxQMapInfoGroup::processParams() cannot create group type with no name"))
    return false;
  const int layer = getParamInt(QStringLiteral("Layer"));

  auto *subject = new KxQGroupData(0);
  subject->setTag(name);
  subject->setDescription(description);
  auto *prefs = new KxQMapItemUserPrefs(QString(), QColor(0xc0, 0xc0, 0xc0),
                                        QColor(0x80, 0x80, 0x80), 0, false, myMapData);
  auto *item = new KxQMapGroup(subject, prefs, nullptr, layer, false);
  myMapData->prototypeMgr()->registerType(name, item, subject, label, QStringLiteral("CairnGroup"),
                                          description, KxQMapPrototypeMgr::DEFAULT_ON, false, true,
                                          false, true, myOverrideParentType, myMenuCategory);
  keepUnusedKeys(name);
  return true;
}

int KxQMapInfoGroup::addArgBuilder(Lines *lines, const QString &type)
{
  KxQMapPrototypeMgr *mgr = nullptr;
  KxQMapItem *item = nullptr;
  KxQCoordDataSubject *subject = nullptr;
  if (lines == nullptr || !typePrototypes(type, &mgr, &item, &subject))
    return ERROR;
  std::unique_ptr<KxArgumentBuilder> builder(createArgumentBuilder());
  addTypeTexts(builder.get(), type, mgr);
  // The layer read from the line goes back with it.
  if (item->layerId() != getDefaultParam(QStringLiteral("Layer")).toInt())
    addParamInt(builder.get(), QStringLiteral("Layer"), item->layerId());
  addRegistryParams(builder.get(), type, mgr);
  lines->push_back(builder.release());
  addArgDescLines(lines, type, subject);
  return DONE;
}
