#ifndef KXQMAPRECTPOLYPATTERN_H
#define KXQMAPRECTPOLYPATTERN_H

#include "KxQMap/KxQMapRectPainterPath.h"

#include <QPolygonF>

/// A rectangle showing copies of a polygon pattern in a row along its
/// longer side; fill mode 0 outlines the pattern, 1 fills it.
class KxQMapRectPolyPattern : public KxQMapRectPainterPath
{
  Q_OBJECT

public:
  KxQMapRectPolyPattern(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                        int layerId, int fillMode);
  ~KxQMapRectPolyPattern() override;

  bool isPathVisible(int index, int pixelSize, double scale) override;
  QPen createPathPen(KxQMapView *view, int level, int index, int pixelSize, double scale) override;
  QBrush pathBrush(int index, int pixelSize, double scale) override;
  QList<QPainterPath> createPaths(const KxQDoubleRect &localRect) override;

  virtual bool isFilled();
  /// One copy of the pattern for a local rectangle, anywhere.
  virtual QPolygonF pattern(const KxQDoubleRect &localRect) = 0;
  virtual void addPattern(QPainterPath *path, const QPolygonF &polygon);

  int fillMode() const { return myFillMode; }

protected:
  int myFillMode;
};

#endif // KXQMAPRECTPOLYPATTERN_H
