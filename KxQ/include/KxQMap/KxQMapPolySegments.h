#ifndef KXQMAPPOLYSEGMENTS_H
#define KXQMAPPOLYSEGMENTS_H

#include "KxQMap/KxQMapPolyItem.h"

/// A polygon object drawn as separate segments, points 1-2, 3-4 and so on.
class KxQMapPolySegments : public KxQMapPolyItem
{
  Q_OBJECT

public:
  KxQMapPolySegments(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                     int layerId);
  ~KxQMapPolySegments() override;

  void draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level) override;
  void calcBoundingRect() override;
  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void drawShape(const QPointF &center, double width, int pixelWidth, QPainter *painter, int level,
                 int renderHint) override;

public slots:
  void handlePrefsChanged() override;

private:
  int myLineWidth;
  int myPenStyle;
};

#endif // KXQMAPPOLYSEGMENTS_H
