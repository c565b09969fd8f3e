#include "KxQMap/KxQMapInfoRect.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapRect.h"

namespace
{
const char* UNIT = "KxQMap/KxQMapInfo";
const int RECT_LAYER = -90;
const QColor LIGHT_GREY(0xc0, 0xc0, 0xc0);
const QColor DARK_GREY(0x80, 0x80, 0x80);
} // namespace

KxQMapInfoRect::KxQMapInfoRect(const char* parentType, KxQMapData* mapData, const char* keyword,
                               const char* infoType)
  : KxQMapInfoShaped(parentType, mapData, keyword, infoType)
{
  setDefaultParamColor(QStringLiteral("Color0"), LIGHT_GREY);
  setDefaultParamColor(QStringLiteral("Color1"), DARK_GREY);
  setDefaultParamText(QStringLiteral("Shape"), "Plain");
  setDefaultParamInt(QStringLiteral("NameRequired"), 0);
  setDefaultParamInt(QStringLiteral("Layer"), RECT_LAYER);

  auto* prefs = new KxQMapItemUserPrefs(QString(), LIGHT_GREY, DARK_GREY, 0, false, mapData);
  auto* dashPrefs = qobject_cast<KxQMapItemUserPrefs*>(prefs->clone());
  if (!KXQ_ASSERT_TEXT(dashPrefs != nullptr, "dashPrefs != NULL", UNIT))
    dashPrefs = prefs;
  else
  {
    dashPrefs->setParent(mapData);
    dashPrefs->setPenStyle(Qt::DotLine);
  }
  // The rectangle shapes that exist; other shape ids take the plain one.
  addShape(new KxQMapRect(nullptr, prefs, nullptr, RECT_LAYER), "rect != NULL",
           "!rect->shapeId().isNull()");
  addShape(new KxQMapRect(nullptr, dashPrefs, nullptr, RECT_LAYER), "rect != NULL",
           "!rect->shapeId().isNull()");
}

KxQMapItemUserPrefs* KxQMapInfoRect::createTypePrefs(const QString& shape)
{
  const QColor color = getParamColor(QStringLiteral("Color0"));
  const QColor colors[3] = {color, getParamColor(QStringLiteral("Color1")), color};
  auto* prefs = new KxQMapItemUserPrefs(QString(), colors, 1, false, myMapData);
  if (shape != QLatin1String("Arrow"))
    prefs->setBrushStyle(Qt::Dense4Pattern);
  if (shape == QLatin1String("Dash"))
    prefs->setPenStyle(Qt::DotLine);
  return prefs;
}

KxQMapCoordItem* KxQMapInfoRect::createDefaultItem(KxQCoordDataSubject* subject,
                                                   KxQMapItemUserPrefs* prefs, int layer)
{
  return new KxQMapRect(subject, prefs, nullptr, layer, false);
}

const char* KxQMapInfoRect::familyClass()
{
  return "KxQMapInfoRect";
}

const char* KxQMapInfoRect::familyNoun()
{
  return "rect";
}

const char* KxQMapInfoRect::subjectName()
{
  return "rectData != NULL";
}

QStringList KxQMapInfoRect::familyKeys()
{
  // "Size" is not read for rectangles: a given one is kept as read.
  return {QStringLiteral("Color0"), QStringLiteral("Color1")};
}

void KxQMapInfoRect::addShapeParams(KxArgumentBuilder* builder, const QString& type,
                                    KxQMapPrototypeMgr* prototypeMgr, KxQMapItem* item,
                                    KxQCoordDataSubject* subject)
{
  if (!KXQ_ASSERT_TEXT((builder != nullptr) && (item != nullptr) && (subject != nullptr),
                       "(builder != NULL) && (item != NULL) && (subject != NULL)", UNIT))
    return;
  auto* coordItem = qobject_cast<KxQMapCoordItem*>(item);
  KxQMapItemUserPrefs* prefs = coordItem != nullptr ? coordItem->prefs() : nullptr;
  if (!KXQ_ASSERT_TEXT(prefs != nullptr, "userPrefs != NULL", UNIT))
    return;
  addColorParams(builder, prefs, {QStringLiteral("Color0"), QStringLiteral("Color1")});
  auto* rect = qobject_cast<KxQMapRect*>(coordItem->realMapItem());
  if (rect != nullptr && !isShapeKept(prototypeMgr, type) &&
      rect->shapeId() != getDefaultParam(QStringLiteral("Shape")))
    addParam(builder, QStringLiteral("Shape"), rect->shapeId());
}
