#ifndef KXQMAPRECTPAINTERPATH_H
#define KXQMAPRECTPAINTERPATH_H

#include "KxQMap/KxQMapRect.h"

#include <QBrush>
#include <QList>
#include <QPainterPath>
#include <QPen>

/// A rectangle with a symbol drawn inside it from painter paths built in
/// the rectangle's local frame; each path has its own pen, brush and
/// visibility by size on screen.
class KxQMapRectPainterPath : public KxQMapRect
{
  Q_OBJECT

public:
  KxQMapRectPainterPath(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                        int layerId);
  ~KxQMapRectPainterPath() override;

  void drawOutline(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                   int level) override;
  QString shapeId() override = 0;
  void drawShape(const QPointF &center, double width, int pixelWidth, QPainter *painter, int level,
                 int renderHint) override;
  void updateFromSubject() override;

  virtual bool isPathVisible(int index, int pixelSize, double scale);
  virtual QPen pathPen(int index, int pixelSize, KxQMapView *view);
  virtual QPen createPathPen(KxQMapView *view, int level, int index, int pixelSize, double scale);
  virtual QBrush pathBrush(int index, int pixelSize, double scale);
  virtual QBrush pathBrushInView(int index, int pixelSize, KxQMapView *view);
  /// The symbol's paths for a local rectangle.
  virtual QList<QPainterPath> createPaths(const KxQDoubleRect &localRect) = 0;
  virtual QColor pathColor(KxQMapView *view, int level);

  KxQDoubleRect cachedLocalRect() const { return myCachedLocalRect; }
  QList<QPainterPath> localPaths() const { return myLocalPaths; }
  QList<QPainterPath> mappedPaths() const { return myMappedPaths; }

protected:
  KxQDoubleRect myCachedLocalRect;
  QList<QPainterPath> myLocalPaths;
  QList<QPainterPath> myMappedPaths;
};

#endif // KXQMAPRECTPAINTERPATH_H
