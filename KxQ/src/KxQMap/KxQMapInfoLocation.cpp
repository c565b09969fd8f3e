#include "KxQMap/KxQMapInfoLocation.h"

#include "KxQCore/KxQPoseData.h"

#include <QCoreApplication>

KxQMapInfoLocation::KxQMapInfoLocation(KxQMapData *mapData, const char *keyword,
                                       const char *infoType)
    : KxQMapInfoPose("Location", mapData, keyword, infoType)
{
  setLocationDefaults();
}

KxQMapInfoLocation::KxQMapInfoLocation(const char *parentType, KxQMapData *mapData,
                                       const char *keyword, const char *infoType)
    : KxQMapInfoPose(parentType, mapData, keyword, infoType)
{
  setLocationDefaults();
}

void KxQMapInfoLocation::setLocationDefaults()
{
  const QColor purple(100, 38, 118);
  setDefaultParamColor(QStringLiteral("Color0"), purple);
  setDefaultParamColor(QStringLiteral("Color1"), Qt::white);
  setDefaultParamColor(QStringLiteral("Color2"), purple);
  setDefaultParamInt(QStringLiteral("Size"), 500);
  setDefaultParamInt(QStringLiteral("NameRequired"), 1);
  setDefaultParamInt(QStringLiteral("Layer"), 10);
}

KxQCoordDataSubject *KxQMapInfoLocation::createSubjectPrototype()
{
  const bool nameRequired = getParamBool(QStringLiteral("NameRequired"));
  auto *location = new KxQPoseData(0, getHeadingMode(), nameRequired);
  if (nameRequired)
    location->setTag(
        QCoreApplication::translate("KxQPoseData", "%1").arg(getParam(QStringLiteral("Name"))));
  setTaskListInfo(location, false);
  return location;
}
