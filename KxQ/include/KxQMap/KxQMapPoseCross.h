#ifndef KXQMAPPOSECROSS_H
#define KXQMAPPOSECROSS_H

#include "KxQMap/KxQMapPose.h"

/// A pose drawn as a square with a plus sign.
class KxQMapPoseCross : public KxQMapPose
{
  Q_OBJECT

public:
  KxQMapPoseCross(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                  int layerId);
  ~KxQMapPoseCross() override;

  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void drawShape(const QPointF &center, double width, int pixelWidth, QPainter *painter, int level,
                 int renderHint) override;
};

#endif // KXQMAPPOSECROSS_H
