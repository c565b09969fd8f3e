#ifndef KXQMAPTILE_H
#define KXQMAPTILE_H

#include "KxQMap/KxQMapItem.h"

#include <QPolygon>

/// The scan points of one cell of the scene's tile grid, drawn quickly at
/// every resolution level; erased points are kept for undo.
class KxQMapTile : public KxQMapItem
{
  Q_OBJECT

public:
  /// A resolution below -1 is reported; -1 and below become 0.
  KxQMapTile(const KxQDoubleRect& cellRect, int resolution, int layerId, const QString& name);
  ~KxQMapTile() override;

  static int tileCount();
  /// Number of drawPoints calls.
  static int paintCount();
  static QColor defaultColor();
  static void setDefaultColor(const QColor& color);

  void draw(KxQMapView* view, const KxQDoubleRect& rect, QPainter* painter, int level) override;
  void calcBoundingRect() override;
  QColor color() override;
  void setColor(QColor color) override;
  void accept(KxQMapItemVisitor* visitor) override;

  virtual void finishPoints();
  virtual int pointCount();
  virtual bool addPoint(const QPoint& point, bool updateBounds);
  virtual bool addLine(const QPoint& start, const QPoint& end, bool updateBounds);
  virtual KxQDoubleRect cellRect();
  virtual QPolygon points();
  virtual QPolygon erasedPoints();
  virtual QPolygon pointsInRect(const KxQDoubleRect& rect, bool visibleOnly);
  virtual int hidePoints(const QPolygon& points);
  virtual void hideAllPoints();
  virtual void clearHiddenPoints();
  virtual int restorePoints(const QPolygon& points);
  virtual void restoreAllPoints();
  virtual int clear();
  virtual bool nearestPoint(QPoint* point, double* distance, const QPointF& position,
                            bool includeErased, bool manhattan);
  virtual bool isSplittable();
  virtual void drawPoints(KxQMapView* view, const KxQDoubleRect& rect, QPainter* painter,
                          int level, bool skipTiny);
  virtual int transferPoints(const QPolygon& points, QPolygon& from, QPolygon& to);

  QString name() const { return myName; }
  int resolution() const { return myResolution; }
  double extent() const { return myExtent; }

protected:
  void calcExtent();
  void growBounds(const QPoint& point);

  QString myName;
  QPolygon myPoints;
  KxQDoubleRect myCellRect;
  double myExtent;
  int myResolution;
  QPolygon myErasedPoints;
  bool myIsCleared;
  QColor myColor;
};

#endif // KXQMAPTILE_H
