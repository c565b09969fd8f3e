#include "KxQMap/KxQMapInfoDock.h"

#include "KxQCore/KxQPoseData.h"

#include <QCoreApplication>

KxQMapInfoDock::KxQMapInfoDock(KxQMapData *mapData, const char *keyword, const char *infoType)
    : KxQMapInfoPose("Dock", mapData, keyword, infoType)
{
  setDefaultParamColor(QStringLiteral("Color0"), Qt::yellow);
  setDefaultParamColor(QStringLiteral("Color1"), Qt::black);
  setDefaultParamColor(QStringLiteral("Color2"), Qt::black);
  setDefaultParamText(QStringLiteral("Shape"), "Plain");
  setDefaultParamInt(QStringLiteral("Size"), 500);
}

KxQCoordDataSubject *KxQMapInfoDock::createSubjectPrototype()
{
  auto *dock = new KxQPoseData(0, KxQPoseData::HEADING_REQUIRED, true);
  dock->setTag(QCoreApplication::translate("KxQPoseData", "New Dock"));
  setTaskListInfo(dock, false);
  return dock;
}
