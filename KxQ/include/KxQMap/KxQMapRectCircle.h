#ifndef KXQMAPRECTCIRCLE_H
#define KXQMAPRECTCIRCLE_H

#include "KxQMap/KxQMapRectPolyPattern.h"

/// A row of circles. Shape "Circle", or "FillCircle" when filled.
class KxQMapRectCircle : public KxQMapRectPolyPattern
{
  Q_OBJECT

public:
  KxQMapRectCircle(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                   int layerId, bool isFilled, bool init = true);
  ~KxQMapRectCircle() override;

  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  QPolygonF pattern(const KxQDoubleRect &localRect) override;
  void addPattern(QPainterPath *path, const QPolygonF &polygon) override;
};

#endif // KXQMAPRECTCIRCLE_H
