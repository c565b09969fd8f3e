#include "KxQMap/KxQMapRobotPrototypeMgr.h"

#include "KxQMap/KxQMapCoordItem.h"

KxQMapRobotPrototypeMgr::KxQMapRobotPrototypeMgr(int robotId)
    : KxQMapPrototypeMgr(nullptr), myRobotId(robotId)
{
}

KxQMapRobotPrototypeMgr::~KxQMapRobotPrototypeMgr() {}

int KxQMapRobotPrototypeMgr::robotId() const
{
  return myRobotId;
}

bool KxQMapRobotPrototypeMgr::registerType(const QString &type, KxQMapItem *item,
                                           KxQCoordDataSubject *subject, const QString &displayName,
                                           const QString &parentType, const QString &description,
                                           int visibility, bool isMapDataItem, bool isActive,
                                           bool isAutoNum, bool isUseProxy, const QString &,
                                           const QString &)
{
  if (auto *coordItem = qobject_cast<KxQMapCoordItem *>(item))
    coordItem->setPerViewVisible(true);
  return KxQMapPrototypeMgr::registerType(type, item, subject, displayName, parentType, description,
                                          visibility, isMapDataItem, isActive, isAutoNum,
                                          isUseProxy, QString(), QString());
}

bool KxQMapRobotPrototypeMgr::isCurrentType(const QString &type)
{
  return type.endsWith(QLatin1String("Current"), Qt::CaseSensitive);
}

QString KxQMapRobotPrototypeMgr::cumulativeType(const QString &type)
{
  if (!isCurrentType(type))
    return QString("");
  return type.left(type.size() - 7) + QLatin1String("Cumulative");
}
