#include "KxQMap/KxQMapInfoRect.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapRect.h"
#include "KxQMap/KxQMapRectArrow.h"
#include "KxQMap/KxQMapRectCircle.h"
#include "KxQMap/KxQMapRectCross.h"
#include "KxQMap/KxQMapRectDiamond.h"
#include "KxQMap/KxQMapRectDoor.h"
#include "KxQMap/KxQMapRectElevator.h"
#include "KxQMap/KxQMapRectOctagon.h"
#include "KxQMap/KxQMapRectPrefWay.h"
#include "KxQMap/KxQMapRectStairs.h"
#include "KxQMap/KxQMapRectStar.h"
#include "KxQMap/KxQMapRectTriangle.h"
#include "KxQMap/KxQMapRectTwoWay.h"

namespace
{
const char *UNIT = "KxQMap/KxQMapInfo";
const KxQMapInfoShaped::Family RECT_FAMILY = {"KxQMapInfoRect", "rect", "rectData != NULL"};
const int RECT_LAYER = -90;
const QColor RECT_LIGHT_GREY(0xc0, 0xc0, 0xc0);
const QColor RECT_DARK_GREY(0x80, 0x80, 0x80);
} // namespace

KxQMapInfoRect::KxQMapInfoRect(const char *parentType, KxQMapData *mapData, const char *keyword,
                               const char *infoType)
    : KxQMapInfoShaped(RECT_FAMILY, parentType, mapData, keyword, infoType)
{
  setDefaultParamColor(QStringLiteral("Color0"), RECT_LIGHT_GREY);
  setDefaultParamColor(QStringLiteral("Color1"), RECT_DARK_GREY);
  setDefaultParamText(QStringLiteral("Shape"), "Plain");
  setDefaultParamInt(QStringLiteral("NameRequired"), 0);
  setDefaultParamInt(QStringLiteral("Layer"), RECT_LAYER);

  auto *prefs =
      new KxQMapItemUserPrefs(QString(), RECT_LIGHT_GREY, RECT_DARK_GREY, 0, false, mapData);
  auto *dashPrefs = qobject_cast<KxQMapItemUserPrefs *>(prefs->clone());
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
  const int L = RECT_LAYER;
  KxQMapRect *const shapes[] = {new KxQMapRectArrow(nullptr, prefs, nullptr, L, 1, true),
                                new KxQMapRectArrow(nullptr, prefs, nullptr, L, 0, true),
                                new KxQMapRectArrow(nullptr, prefs, nullptr, L, 2, true),
                                new KxQMapRectDoor(nullptr, prefs, nullptr, L),
                                new KxQMapRectElevator(nullptr, prefs, nullptr, L),
                                new KxQMapRectStairs(nullptr, prefs, nullptr, L),
                                new KxQMapRectCircle(nullptr, prefs, nullptr, L, true),
                                new KxQMapRectCircle(nullptr, prefs, nullptr, L, false),
                                new KxQMapRectCross(nullptr, prefs, nullptr, L, true),
                                new KxQMapRectCross(nullptr, prefs, nullptr, L, false),
                                new KxQMapRectDiamond(nullptr, prefs, nullptr, L, true),
                                new KxQMapRectDiamond(nullptr, prefs, nullptr, L, false),
                                new KxQMapRectOctagon(nullptr, prefs, nullptr, L, true),
                                new KxQMapRectOctagon(nullptr, prefs, nullptr, L, false),
                                new KxQMapRectPrefWay(nullptr, prefs, nullptr, L, 1, true),
                                new KxQMapRectPrefWay(nullptr, prefs, nullptr, L, 1, false),
                                new KxQMapRectPrefWay(nullptr, prefs, nullptr, L, 0, true),
                                new KxQMapRectPrefWay(nullptr, prefs, nullptr, L, 0, false),
                                new KxQMapRectPrefWay(nullptr, prefs, nullptr, L, 2, true),
                                new KxQMapRectPrefWay(nullptr, prefs, nullptr, L, 2, false),
                                new KxQMapRectStar(nullptr, prefs, nullptr, L, true),
                                new KxQMapRectStar(nullptr, prefs, nullptr, L, false),
                                new KxQMapRectTriangle(nullptr, prefs, nullptr, L, true),
                                new KxQMapRectTriangle(nullptr, prefs, nullptr, L, false),
                                new KxQMapRectTwoWay(nullptr, prefs, nullptr, L, 1, true),
                                new KxQMapRectTwoWay(nullptr, prefs, nullptr, L, 1, false),
                                new KxQMapRectTwoWay(nullptr, prefs, nullptr, L, 0, true),
                                new KxQMapRectTwoWay(nullptr, prefs, nullptr, L, 0, false),
                                new KxQMapRectTwoWay(nullptr, prefs, nullptr, L, 2, true),
                                new KxQMapRectTwoWay(nullptr, prefs, nullptr, L, 2, false)};
  for (KxQMapRect *shape : shapes)
    addShape(shape, "rect != NULL", "!rect->shapeId().isNull()");
}

KxQMapItemUserPrefs *KxQMapInfoRect::createTypePrefs(const QString &shape)
{
  // Rectangles have dimension 1 whatever the line says.
  return createAreaPrefs(1, shape);
}

KxQMapCoordItem *KxQMapInfoRect::createDefaultItem(KxQCoordDataSubject *subject,
                                                   KxQMapItemUserPrefs *prefs, int layer)
{
  return new KxQMapRect(subject, prefs, nullptr, layer, false);
}

QStringList KxQMapInfoRect::familyKeys()
{
  // "Size" is not read for rectangles: a given one is kept as read.
  return {QStringLiteral("Color0"), QStringLiteral("Color1")};
}

void KxQMapInfoRect::addShapeParams(KxArgumentBuilder *builder, const QString &type,
                                    KxQMapPrototypeMgr *prototypeMgr, KxQMapItem *item,
                                    KxQCoordDataSubject *subject)
{
  KxQMapItemUserPrefs *prefs = typePrefs(builder, item, subject);
  if (prefs == nullptr)
    return;
  addColorParams(builder, prefs, {QStringLiteral("Color0"), QStringLiteral("Color1")});
  addShapeParam<KxQMapRect>(builder, type, prototypeMgr, item);
}
