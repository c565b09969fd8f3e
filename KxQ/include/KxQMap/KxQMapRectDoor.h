#ifndef KXQMAPRECTDOOR_H
#define KXQMAPRECTDOOR_H

#include "KxQMap/KxQMapRectPainterPath.h"

/// A door sign: the jambs and a leaf opened as far as fits, with its swing.
class KxQMapRectDoor : public KxQMapRectPainterPath
{
  Q_OBJECT

public:
  KxQMapRectDoor(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                 int layerId);
  ~KxQMapRectDoor() override;

  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  bool isPathVisible(int index, int pixelSize, double scale) override;
  QPen createPathPen(KxQMapView *view, int level, int index, int pixelSize, double scale) override;
  QBrush pathBrush(int index, int pixelSize, double scale) override;
  QList<QPainterPath> createPaths(const KxQDoubleRect &localRect) override;
};

#endif // KXQMAPRECTDOOR_H
