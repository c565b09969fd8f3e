#include "KxQMap/KxQMapInfoLocation3d.h"

#include "KxQCore/KxQPoseData.h"

#include <QCoreApplication>

KxQMapInfoLocation3d::KxQMapInfoLocation3d(KxQMapData *mapData, const char *keyword,
                                           const char *infoType)
    : KxQMapInfoLocation("Location3d", mapData, keyword, infoType)
{
}

KxQMapInfoLocation3d::KxQMapInfoLocation3d(const char *parentType, KxQMapData *mapData,
                                           const char *keyword, const char *infoType)
    : KxQMapInfoLocation(parentType, mapData, keyword, infoType)
{
}

KxQCoordDataSubject *KxQMapInfoLocation3d::createSubjectPrototype()
{
  // A pose with its name required; the height comes with the 3-D pose data.
  auto *location = new KxQPoseData(0, getHeadingMode(), true);
  location->setTag(
      QCoreApplication::translate("KxQPoseData", "%1").arg(getParam(QStringLiteral("Name"))));
  setTaskListInfo(location, false);
  return location;
}
