#include "KxQMap/KxQMapInfoPoly.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPolyData.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapPolyDots.h"
#include "KxQMap/KxQMapPolyLine.h"
#include "KxQMap/KxQMapPolyPoints.h"
#include "KxQMap/KxQMapPolySegments.h"
#include "KxQMap/KxQMapPolySpokes.h"
#include "KxQMap/KxQMapPolySpokesPlusPose.h"

#include <QCoreApplication>

namespace
{
const KxQMapInfoShaped::Family POLY_FAMILY = {"KxQMapInfoPoly", "poly", "polyData != NULL"};
const int POLY_LAYER = -10;
const QColor POLY_LIGHT_GREY(0xc0, 0xc0, 0xc0);
const QColor POLY_DARK_GREY(0x80, 0x80, 0x80);
} // namespace

KxQMapInfoPoly::KxQMapInfoPoly(const char *parentType, KxQMapData *mapData, const char *keyword,
                               const char *infoType)
    : KxQMapInfoShaped(POLY_FAMILY, parentType, mapData, keyword, infoType)
{
  setDefaultParamColor(QStringLiteral("Color0"), POLY_LIGHT_GREY);
  setDefaultParamColor(QStringLiteral("Color1"), POLY_DARK_GREY);
  setDefaultParamText(QStringLiteral("Shape"), "polyLine");
  setDefaultParamInt(QStringLiteral("Size"), 1);
  setDefaultParamInt(QStringLiteral("NameRequired"), 1);
  setDefaultParamInt(QStringLiteral("Layer"), POLY_LAYER);

  auto *prefs =
      new KxQMapItemUserPrefs(QString(), POLY_LIGHT_GREY, POLY_DARK_GREY, 0, false, mapData);
  // The polygon shapes that exist; other shape ids take the poly line.
  KxQMapPolyItem *const shapes[] = {
      new KxQMapPolyLine(nullptr, prefs, nullptr, POLY_LAYER),
      new KxQMapPolyDots(nullptr, prefs, nullptr, POLY_LAYER),
      new KxQMapPolyPoints(nullptr, prefs, nullptr, POLY_LAYER),
      new KxQMapPolySegments(nullptr, prefs, nullptr, POLY_LAYER),
      new KxQMapPolySpokes(nullptr, prefs, nullptr, POLY_LAYER),
      new KxQMapPolySpokesPlusPose(nullptr, prefs, nullptr, POLY_LAYER)};
  for (KxQMapPolyItem *shape : shapes)
    addShape(shape, "poly != NULL", "!poly->shapeId().isNull()");
}

KxQCoordDataSubject *KxQMapInfoPoly::finishSubject(KxQCoordDataSubject *subject)
{
  subject->setTagRequired(true);
  subject->setTag(QCoreApplication::translate(subject->metaObject()->className(), "%1")
                      .arg(getParam(QStringLiteral("Name"))));
  setTaskListInfo(subject, false);
  return subject;
}

KxQCoordDataSubject *KxQMapInfoPoly::createSubjectPrototype()
{
  return finishSubject(new KxQPolyData());
}

KxQMapItemUserPrefs *KxQMapInfoPoly::createTypePrefs(const QString &shape)
{
  return createAreaPrefs(getParamInt(QStringLiteral("Size")), shape);
}

KxQMapCoordItem *KxQMapInfoPoly::createDefaultItem(KxQCoordDataSubject *subject,
                                                   KxQMapItemUserPrefs *prefs, int layer)
{
  return new KxQMapPolyLine(subject, prefs, nullptr, layer);
}

QStringList KxQMapInfoPoly::familyKeys()
{
  return {QStringLiteral("Color0"), QStringLiteral("Color1"), QStringLiteral("Size")};
}

void KxQMapInfoPoly::addShapeParams(KxArgumentBuilder *builder, const QString &type,
                                    KxQMapPrototypeMgr *prototypeMgr, KxQMapItem *item,
                                    KxQCoordDataSubject *subject)
{
  KxQMapItemUserPrefs *prefs = typePrefs(builder, item, subject);
  if (prefs == nullptr)
    return;
  addColorParams(builder, prefs, {QStringLiteral("Color0"), QStringLiteral("Color1")});
  addShapeParam<KxQMapPolyItem>(builder, type, prototypeMgr, item);
  addSizeParam(builder, prefs);
}
