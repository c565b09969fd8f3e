#ifndef KXQMAPROBOTPROTOTYPEMGR_H
#define KXQMAPROBOTPROTOTYPEMGR_H

#include "KxQCore/KxQHasRobotId.h"
#include "KxQMap/KxQMapPrototypeMgr.h"

/// The item types that show one robot's live data (the robot, its cameras,
/// path, localization and sensor readings); every item registered here is
/// a robot item, shown per map view.
class KxQMapRobotPrototypeMgr : public KxQMapPrototypeMgr, public KxQHasRobotId
{
  Q_OBJECT

public:
  explicit KxQMapRobotPrototypeMgr(int robotId);
  ~KxQMapRobotPrototypeMgr() override;

  int robotId() const override;
  /// Menu category and override parent type are not kept for robot types.
  bool registerType(const QString &type, KxQMapItem *item, KxQCoordDataSubject *subject,
                    const QString &displayName = QString(), const QString &parentType = QString(),
                    const QString &description = QString(), int visibility = DEFAULT_ON,
                    bool isMapDataItem = false, bool isActive = true, bool isAutoNum = false,
                    bool isUseProxy = true, const QString &overrideParentType = QString(),
                    const QString &menuCategory = QString()) override;

  /// Whether the type ends in "Current" (letter case counts).
  virtual bool isCurrentType(const QString &type);
  /// "<sensor>Current" gives "<sensor>Cumulative"; other types nothing.
  virtual QString cumulativeType(const QString &type);

private:
  int myRobotId;
};

#endif // KXQMAPROBOTPROTOTYPEMGR_H
