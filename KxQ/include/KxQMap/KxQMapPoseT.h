#ifndef KXQMAPPOSET_H
#define KXQMAPPOSET_H

#include "KxQMap/KxQMapPose.h"

/// A pose drawn as a square with a T.
class KxQMapPoseT : public KxQMapPose
{
  Q_OBJECT

public:
  KxQMapPoseT(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map, int layerId);
  ~KxQMapPoseT() override;

  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void drawShape(const QPointF &center, double width, int pixelWidth, QPainter *painter, int level,
                 int renderHint) override;
};

#endif // KXQMAPPOSET_H
