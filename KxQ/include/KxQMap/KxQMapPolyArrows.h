#ifndef KXQMAPPOLYARROWS_H
#define KXQMAPPOLYARROWS_H

#include "KxQMap/KxQMapPolyItem.h"

/// A polygon object drawn as one filled arrow per point, pointing at the
/// robot or, without one, at the centre of the item.
class KxQMapPolyArrows : public KxQMapPolyItem
{
  Q_OBJECT

public:
  KxQMapPolyArrows(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                   int layerId);
  ~KxQMapPolyArrows() override;

  void draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level) override;
  void calcBoundingRect() override;
  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void drawShape(const QPointF &center, double width, int pixelWidth, QPainter *painter, int level,
                 int renderHint) override;
  /// The triangle of a point: apex on it, base size mm beyond it, away
  /// from the target.
  static QPolygon arrowAt(const QPoint &p, const QPointF &target, int size);

public slots:
  void handlePrefsChanged() override;

private:
  int myArrowSize;
};

#endif // KXQMAPPOLYARROWS_H
