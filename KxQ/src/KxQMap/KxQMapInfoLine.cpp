#include "KxQMap/KxQMapInfoLine.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapLine.h"

namespace
{
const char* UNIT = "KxQMap/KxQMapInfo";
const int LINE_LAYER = -10;
const QColor LIGHT_GREY(0xc0, 0xc0, 0xc0);
} // namespace

KxQMapInfoLine::KxQMapInfoLine(const char* parentType, KxQMapData* mapData, const char* keyword,
                               const char* infoType)
  : KxQMapInfoShaped(parentType, mapData, keyword, infoType)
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

  auto* prefs = new KxQMapItemUserPrefs(QString(), LIGHT_GREY, 2, false, mapData);
  auto* dashPrefs = new KxQMapItemUserPrefs(QString(), LIGHT_GREY, 2, false, mapData);
  dashPrefs->setPenStyle(Qt::DotLine);
  // The line shapes that exist; other shape ids take the plain line.
  addShape(new KxQMapLine(nullptr, dashPrefs, nullptr, LINE_LAYER), "line != NULL",
           "!line->shapeId().isNull()");
  addShape(new KxQMapLine(nullptr, prefs, nullptr, LINE_LAYER), "line != NULL",
           "!line->shapeId().isNull()");
}

KxQMapItemUserPrefs* KxQMapInfoLine::createTypePrefs(const QString& shape)
{
  auto* prefs = new KxQMapItemUserPrefs(QString(), getParamColor(QStringLiteral("Color0")),
                                        getParamInt(QStringLiteral("Size")), false, myMapData);
  if (shape == QLatin1String("Dash"))
    prefs->setPenStyle(Qt::DotLine);
  setLabelFont(prefs);
  return prefs;
}

KxQMapCoordItem* KxQMapInfoLine::createDefaultItem(KxQCoordDataSubject* subject,
                                                   KxQMapItemUserPrefs* prefs, int layer)
{
  return new KxQMapLine(subject, prefs, nullptr, layer, false);
}

const char* KxQMapInfoLine::familyClass()
{
  return "KxQMapInfoLine";
}

const char* KxQMapInfoLine::familyNoun()
{
  return "line";
}

const char* KxQMapInfoLine::subjectName()
{
  return "lineData != NULL";
}

QStringList KxQMapInfoLine::familyKeys()
{
  return {QStringLiteral("Color0"), QStringLiteral("Size"), QStringLiteral("FtFix"),
          QStringLiteral("FtSize")};
}

void KxQMapInfoLine::addShapeParams(KxArgumentBuilder* builder, const QString& type,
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
  addColorParams(builder, prefs, {QStringLiteral("Color0")});
  addSizeParam(builder, prefs);
  addFontParams(builder, prefs);
  auto* line = qobject_cast<KxQMapLine*>(coordItem->realMapItem());
  if (line != nullptr && !isShapeKept(prototypeMgr, type) &&
      line->shapeId() != getDefaultParam(QStringLiteral("Shape")))
    addParam(builder, QStringLiteral("Shape"), line->shapeId());
}
