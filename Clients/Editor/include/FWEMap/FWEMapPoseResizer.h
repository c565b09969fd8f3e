#ifndef FWEMAPPOSERESIZER_H
#define FWEMAPPOSERESIZER_H

#include "FWEMap/FWEMapItemResizer.h"
#include "KxQMap/KxQMapCoordItemUpdater.h"

class KxQMapPose;
class KxQPoseData;

/// Turns a selected pose's heading by its handle: one undo step per drag;
/// back within 7 pixels of the pose an optional heading goes.
class FWEMapPoseResizer : public FWEMapItemResizer<KxQMapCoordItemUpdater>
{
public:
  explicit FWEMapPoseResizer(KxQMap *map);
  ~FWEMapPoseResizer() override;

  void beginUpdate(const QPointF &point, double zoom) override;

  virtual KxQMapPose *mapPose();
  virtual KxQPoseData *poseData();
  void moveTo(const QPointF &point, double zoom) override;
};

#endif // FWEMAPPOSERESIZER_H
