#include "KxQMap/KxQMapInfoPose.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapPose.h"
#include "KxQMap/KxQMapPoseCart.h"
#include "KxQMap/KxQMapPoseCross.h"
#include "KxQMap/KxQMapPoseDockTarget.h"
#include "KxQMap/KxQMapPoseHBars.h"
#include "KxQMap/KxQMapPoseLite.h"
#include "KxQMap/KxQMapPoseRepeatableLabel.h"
#include "KxQMap/KxQMapPoseT.h"
#include "KxQMap/KxQMapPoseTriangle.h"
#include "KxQMap/KxQMapPoseU.h"
#include "KxQMap/KxQMapPoseVBars.h"
#include "KxQMap/KxQMapPoseX.h"
#include "KxQMap/KxQMapTextLabel.h"
#include "KxQMap/KxQMapPrototypeMgr.h"

namespace
{
const KxQMapInfoShaped::Family POSE_FAMILY = {"KxQMapInfoPose", "pose", "poseData != NULL"};
const int POSE_LAYER = 10;
} // namespace

KxQMapInfoPose::KxQMapInfoPose(const char *parentType, KxQMapData *mapData, const char *keyword,
                               const char *infoType)
    : KxQMapInfoShaped(POSE_FAMILY, parentType, mapData, keyword, infoType)
{
  setDefaultParamText(QStringLiteral("Heading"), "Optional");
  setDefaultParamInt(QStringLiteral("Layer"), POSE_LAYER);
  setDefaultParamColor(QStringLiteral("Color0"), Qt::black);
  setDefaultParamColor(QStringLiteral("Color1"), Qt::white);
  setDefaultParamColor(QStringLiteral("Color2"), Qt::black);
  setDefaultParamText(QStringLiteral("Shape"), "Plain");
  setDefaultParamInt(QStringLiteral("Size"), 400);
  setDefaultParamInt(QStringLiteral("IsShowName"), 1);
  setDefaultParamInt(QStringLiteral("FtFix"), 0);
  setDefaultParamInt(QStringLiteral("FtSize"), KxQMapItemUserPrefs::defaultFontSize);

  const QColor colors[3] = {Qt::black, Qt::white, Qt::black};
  auto *prefs = new KxQMapItemUserPrefs(QString(), colors, 400, false, mapData);
  KxQMapPose *const shapes[] = {new KxQMapPose(nullptr, prefs, nullptr, POSE_LAYER),
                                new KxQMapPoseCart(nullptr, prefs, nullptr, POSE_LAYER),
                                new KxQMapPoseCross(nullptr, prefs, nullptr, POSE_LAYER),
                                new KxQMapPoseDockTarget(nullptr, prefs, nullptr, POSE_LAYER),
                                new KxQMapPoseHBars(nullptr, prefs, nullptr, POSE_LAYER),
                                new KxQMapPoseLite(nullptr, prefs, nullptr, POSE_LAYER),
                                new KxQMapPoseRepeatableLabel(nullptr, prefs, nullptr, POSE_LAYER),
                                new KxQMapPoseT(nullptr, prefs, nullptr, POSE_LAYER),
                                new KxQMapPoseTriangle(nullptr, prefs, nullptr, POSE_LAYER),
                                new KxQMapPoseU(nullptr, prefs, nullptr, POSE_LAYER),
                                new KxQMapPoseVBars(nullptr, prefs, nullptr, POSE_LAYER),
                                new KxQMapPoseX(nullptr, prefs, nullptr, POSE_LAYER),
                                new KxQMapTextLabel(nullptr, prefs, nullptr, POSE_LAYER)};
  for (KxQMapPose *shape : shapes)
    addShape(shape, "pose != NULL", "!pose->shapeId().isNull()");
}

int KxQMapInfoPose::getHeadingMode()
{
  const QString heading = getParam(QStringLiteral("Heading"));
  if (heading == QLatin1String("Required"))
    return KxQPoseData::HEADING_REQUIRED;
  if (heading == QLatin1String("None"))
    return KxQPoseData::HEADING_NEVER;
  return KxQPoseData::HEADING_OPTIONAL;
}

KxQMapItemUserPrefs *KxQMapInfoPose::createTypePrefs(const QString &)
{
  const QColor colors[3] = {getParamColor(QStringLiteral("Color0")),
                            getParamColor(QStringLiteral("Color1")),
                            getParamColor(QStringLiteral("Color2"))};
  auto *prefs = new KxQMapItemUserPrefs(QString(), colors, getParamInt(QStringLiteral("Size")),
                                        false, myMapData);
  prefs->setShowName(getParamBool(QStringLiteral("IsShowName")));
  setLabelFont(prefs);
  return prefs;
}

KxQMapCoordItem *KxQMapInfoPose::createDefaultItem(KxQCoordDataSubject *subject,
                                                   KxQMapItemUserPrefs *prefs, int layer)
{
  return new KxQMapPose(subject, prefs, nullptr, layer, false);
}

bool KxQMapInfoPose::isProxied(const QString &name, bool useProxy)
{
  return useProxy && myMapData->prototypeMgr()->isUseProxy(name);
}

QStringList KxQMapInfoPose::familyKeys()
{
  return {QStringLiteral("Color0"), QStringLiteral("Color1"),     QStringLiteral("Color2"),
          QStringLiteral("Size"),   QStringLiteral("IsShowName"), QStringLiteral("FtFix"),
          QStringLiteral("FtSize"), QStringLiteral("Heading")};
}

void KxQMapInfoPose::addShapeParams(KxArgumentBuilder *builder, const QString &type,
                                    KxQMapPrototypeMgr *prototypeMgr, KxQMapItem *item,
                                    KxQCoordDataSubject *subject)
{
  KxQMapItemUserPrefs *prefs = typePrefs(builder, item, subject);
  if (prefs == nullptr)
    return;
  addColorParams(builder, prefs,
                 {QStringLiteral("Color0"), QStringLiteral("Color1"), QStringLiteral("Color2")});
  addSizeParam(builder, prefs);
  bool ok = false;
  const int defaultShowName = getDefaultParam(QStringLiteral("IsShowName")).toInt(&ok);
  if (ok && (defaultShowName != 0) != prefs->isShowName())
    addParam(builder, QStringLiteral("IsShowName"), QLatin1String(prefs->isShowName() ? "1" : "0"));
  addFontParams(builder, prefs);
  addShapeParam<KxQMapPose>(builder, type, prototypeMgr, item);
  if (auto *poseData = qobject_cast<KxQPoseData *>(subject))
  {
    const int mode = poseData->headingMode();
    const QString heading = QLatin1String(mode == KxQPoseData::HEADING_REQUIRED ? "Required"
                                          : mode == KxQPoseData::HEADING_NEVER  ? "None"
                                                                                : "Optional");
    if (heading != getDefaultParam(QStringLiteral("Heading")))
      addParam(builder, QStringLiteral("Heading"), heading);
  }
}
