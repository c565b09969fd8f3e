#include "KxQMap/KxQMapInfoLine.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapLine.h"
#include "KxQMap/KxQMapLineMeasure.h"

namespace
{
const KxQMapInfoShaped::Family LINE_FAMILY = {"KxQMapInfoLine", "line", "lineData != NULL"};
const int LINE_LAYER = -10;
const QColor LIGHT_GREY(0xc0, 0xc0, 0xc0);
} // namespace

KxQMapInfoLine::KxQMapInfoLine(const char *parentType, KxQMapData *mapData, const char *keyword,
                               const char *infoType)
    : KxQMapInfoShaped(LINE_FAMILY, parentType, mapData, keyword, infoType)
{
  setDefaultParamText(QStringLiteral("Desc"), "");
  setDefaultParamText(QStringLiteral("OverrideParentType"), "");
  setDefaultParamText(QStringLiteral("MenuCategory"), "");
  setDefaultParamColor(QStringLiteral("Color0"), LIGHT_GREY);
  setDefaultParamInt(QStringLiteral("Size"), 2);
  setDefaultParamText(QStringLiteral("Shape"), "Plain");
  setDefaultParamInt(QStringLiteral("NameRequired"), 0);
  setDefaultParamInt(QStringLiteral("FtFix"), 0);
  setDefaultParamInt(QStringLiteral("FtSize"), KxQMapItemUserPrefs::defaultFontSize);
  setDefaultParamInt(QStringLiteral("Layer"), LINE_LAYER);

  auto *prefs = new KxQMapItemUserPrefs(QString(), LIGHT_GREY, 2, false, mapData);
  auto *dashPrefs = new KxQMapItemUserPrefs(QString(), LIGHT_GREY, 2, false, mapData);
  dashPrefs->setPenStyle(Qt::DotLine);
  // The line shapes that exist; other shape ids take the plain line.
  addShape(new KxQMapLineMeasure(nullptr, prefs, nullptr, LINE_LAYER), "line != NULL",
           "!line->shapeId().isNull()");
  addShape(new KxQMapLine(nullptr, dashPrefs, nullptr, LINE_LAYER), "line != NULL",
           "!line->shapeId().isNull()");
  addShape(new KxQMapLine(nullptr, prefs, nullptr, LINE_LAYER), "line != NULL",
           "!line->shapeId().isNull()");
}

KxQMapItemUserPrefs *KxQMapInfoLine::createTypePrefs(const QString &shape)
{
  auto *prefs = new KxQMapItemUserPrefs(QString(), getParamColor(QStringLiteral("Color0")),
                                        getParamInt(QStringLiteral("Size")), false, myMapData);
  if (shape == QLatin1String("Dash"))
    prefs->setPenStyle(Qt::DotLine);
  setLabelFont(prefs);
  return prefs;
}

KxQMapCoordItem *KxQMapInfoLine::createDefaultItem(KxQCoordDataSubject *subject,
                                                   KxQMapItemUserPrefs *prefs, int layer)
{
  return new KxQMapLine(subject, prefs, nullptr, layer, false);
}

QStringList KxQMapInfoLine::familyKeys()
{
  return {QStringLiteral("Color0"), QStringLiteral("Size"), QStringLiteral("FtFix"),
          QStringLiteral("FtSize")};
}

void KxQMapInfoLine::addShapeParams(KxArgumentBuilder *builder, const QString &type,
                                    KxQMapPrototypeMgr *prototypeMgr, KxQMapItem *item,
                                    KxQCoordDataSubject *subject)
{
  KxQMapItemUserPrefs *prefs = typePrefs(builder, item, subject);
  if (prefs == nullptr)
    return;
  addColorParams(builder, prefs, {QStringLiteral("Color0")});
  addSizeParam(builder, prefs);
  addFontParams(builder, prefs);
  addShapeParam<KxQMapLine>(builder, type, prototypeMgr, item);
}
