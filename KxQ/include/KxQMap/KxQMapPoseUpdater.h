#ifndef KXQMAPPOSEUPDATER_H
#define KXQMAPPOSEUPDATER_H

#include "KxQMap/KxQMapCoordItemUpdater.h"

class KxQPoseData;

/// Places a pose item's subject at the press and turns its heading toward
/// the dragged point.
class KxQMapPoseUpdater : public KxQMapCoordItemUpdater
{
public:
  explicit KxQMapPoseUpdater(KxQMap *map);

  void beginUpdate(const QPointF &point, double scale) override;
  void continueUpdate(const QPointF &point, double scale) override;
  void endUpdate() override;

private:
  KxQPoseData *poseData();
};

#endif // KXQMAPPOSEUPDATER_H
