#ifndef KXQMAPRECTTRIANGLE_H
#define KXQMAPRECTTRIANGLE_H

#include "KxQMap/KxQMapRectPolyPattern.h"

/// A row of triangles pointing up. Shape "Triangle", or "FillTriangle" when filled.
class KxQMapRectTriangle : public KxQMapRectPolyPattern
{
  Q_OBJECT

public:
  KxQMapRectTriangle(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                     int layerId, bool isFilled, bool init = true);
  ~KxQMapRectTriangle() override;

  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  QPolygonF pattern(const KxQDoubleRect &localRect) override;
};

#endif // KXQMAPRECTTRIANGLE_H
