#ifndef KXQMAPPOSECIRCLE_H
#define KXQMAPPOSECIRCLE_H

#include "KxQMap/KxQMapPose.h"

/// A pose drawn as a circle with a filled centre; the localize mark.
class KxQMapPoseCircle : public KxQMapPose
{
  Q_OBJECT

public:
  KxQMapPoseCircle(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                   int layerId);
  ~KxQMapPoseCircle() override;

  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void drawShape(const QPointF &center, double width, int pixelWidth, QPainter *painter, int level,
                 int renderHint) override;
  int glyphDetailPixels() override;
  virtual QColor circleColor();
};

#endif // KXQMAPPOSECIRCLE_H
