#ifndef KXQMAPRECTSTAIRS_H
#define KXQMAPRECTSTAIRS_H

#include "KxQMap/KxQMapRectPainterPath.h"

/// A stairs sign: five steps rising towards the upper right.
class KxQMapRectStairs : public KxQMapRectPainterPath
{
  Q_OBJECT

public:
  KxQMapRectStairs(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                   int layerId);
  ~KxQMapRectStairs() override;

  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  bool isPathVisible(int index, int pixelSize, double scale) override;
  QPen createPathPen(KxQMapView *view, int level, int index, int pixelSize, double scale) override;
  QList<QPainterPath> createPaths(const KxQDoubleRect &localRect) override;
};

#endif // KXQMAPRECTSTAIRS_H
