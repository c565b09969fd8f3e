#ifndef KXQMAPPOLYDOTS_H
#define KXQMAPPOLYDOTS_H

#include "KxQMap/KxQMapPolyItem.h"

/// A polygon object drawn as a dot at each point.
class KxQMapPolyDots : public KxQMapPolyItem
{
  Q_OBJECT

public:
  KxQMapPolyDots(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                 int layerId);
  ~KxQMapPolyDots() override;

  void draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level) override;
  void calcBoundingRect() override;
  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void drawShape(const QPointF &center, double width, int pixelWidth, QPainter *painter, int level,
                 int renderHint) override;

public slots:
  void handlePrefsChanged() override;

private:
  int myDotSize;
};

#endif // KXQMAPPOLYDOTS_H
