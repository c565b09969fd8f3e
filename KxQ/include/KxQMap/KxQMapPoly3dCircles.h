#ifndef KXQMAPPOLY3DCIRCLES_H
#define KXQMAPPOLY3DCIRCLES_H

#include "KxQMap/KxQMapPolyItem.h"

#include <QVector3D>

#include <vector>

/// A polygon object of three-dimensional points drawn as circles whose radius
/// is the third coordinate.
class KxQMapPoly3dCircles : public KxQMapPolyItem
{
  Q_OBJECT

public:
  KxQMapPoly3dCircles(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                      int layerId);
  ~KxQMapPoly3dCircles() override;

  void draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level) override;
  void calcBoundingRect() override;
  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void drawShape(const QPointF &center, double width, int pixelWidth, QPainter *painter, int level,
                 int renderHint) override;
  void updateFromSubject() override;

public slots:
  void handlePrefsChanged() override;

private:
  std::vector<QVector3D> myCircles;
};

#endif // KXQMAPPOLY3DCIRCLES_H
