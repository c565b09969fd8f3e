#ifndef KXQMAPINFOGOAL_H
#define KXQMAPINFOGOAL_H

#include "KxQMap/KxQMapInfoPose.h"

/// "GoalType" lines: goal types (parent type "Goal").
class KxQMapInfoGoal : public KxQMapInfoPose
{
public:
  /// With map data, goal types registered already lend their items to
  /// the shapes they draw.
  KxQMapInfoGoal(KxQMapData *mapData, const char *keyword, const char *infoType);

  bool processParams() override;
  KxQCoordDataSubject *createSubjectPrototype() override;
  void addShapeParams(KxArgumentBuilder *builder, const QString &type,
                      KxQMapPrototypeMgr *prototypeMgr, KxQMapItem *item,
                      KxQCoordDataSubject *subject) override;
  /// Only a goal type without task lists says so; the others keep the
  /// goal's own lists.
  void addTaskListParams(KxArgumentBuilder *builder, const QString &type,
                         KxQMapPrototypeMgr *prototypeMgr, KxQMapItem *item,
                         KxQCoordDataSubject *subject) override;
};

#endif // KXQMAPINFOGOAL_H
