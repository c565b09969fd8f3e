#ifndef KXQMAPPOSEHBARS_H
#define KXQMAPPOSEHBARS_H

#include "KxQMap/KxQMapPose.h"

/// A pose drawn as a square with bars along its lower and upper edges.
class KxQMapPoseHBars : public KxQMapPose
{
  Q_OBJECT

public:
  KxQMapPoseHBars(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                  int layerId);
  ~KxQMapPoseHBars() override;

  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void drawShape(const QPointF &center, double width, int pixelWidth, QPainter *painter, int level,
                 int renderHint) override;
};

#endif // KXQMAPPOSEHBARS_H
