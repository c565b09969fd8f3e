#ifndef FWEMAPPOSERESIZER_H
#define FWEMAPPOSERESIZER_H

#include "FWECommand/FWEDragMacro.h"
#include "KxQMap/KxQMapCoordItemUpdater.h"

class KxQMapPose;
class KxQPoseData;

/// Turns a selected pose's heading by its handle: one undo step per drag;
/// back within 7 pixels of the pose an optional heading goes.
class FWEMapPoseResizer : public KxQMapCoordItemUpdater
{
public:
  explicit FWEMapPoseResizer(KxQMap *map);
  ~FWEMapPoseResizer() override;

  void beginUpdate(const QPointF &point, double zoom) override;
  void continueUpdate(const QPointF &point, double zoom) override;
  void endUpdate() override;

  virtual KxQMapPose *mapPose();
  virtual KxQPoseData *poseData();
  virtual void setOffset(const QPointF &offset);
  virtual void moveTo(const QPointF &point, double zoom);
  QPointF offset() const { return myOffset; }

private:
  QPointF myOffset;
  QPointF myStartPoint;
  FWEDragMacro myMacro;
};

#endif // FWEMAPPOSERESIZER_H
