#ifndef KXQMAPRECTELEVATOR_H
#define KXQMAPRECTELEVATOR_H

#include "KxQMap/KxQMapRectPainterPath.h"

/// An elevator sign: up and down arrows over a cabin with three figures.
class KxQMapRectElevator : public KxQMapRectPainterPath
{
  Q_OBJECT

public:
  KxQMapRectElevator(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                     int layerId);
  ~KxQMapRectElevator() override;

  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  bool isPathVisible(int index, int pixelSize, double scale) override;
  QPen createPathPen(KxQMapView *view, int level, int index, int pixelSize, double scale) override;
  QBrush pathBrush(int index, int pixelSize, double scale) override;
  QList<QPainterPath> createPaths(const KxQDoubleRect &localRect) override;
};

#endif // KXQMAPRECTELEVATOR_H
