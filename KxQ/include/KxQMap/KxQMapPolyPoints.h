#ifndef KXQMAPPOLYPOINTS_H
#define KXQMAPPOLYPOINTS_H

#include "KxQMap/KxQMapPolyItem.h"

/// A polygon object drawn as one pixel per point.
class KxQMapPolyPoints : public KxQMapPolyItem
{
  Q_OBJECT

public:
  KxQMapPolyPoints(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                   int layerId);
  ~KxQMapPolyPoints() override;

  void draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level) override;
  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void drawShape(const QPointF &center, double width, int pixelWidth, QPainter *painter, int level,
                 int renderHint) override;
};

#endif // KXQMAPPOLYPOINTS_H
