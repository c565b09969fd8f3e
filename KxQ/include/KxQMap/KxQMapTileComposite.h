#ifndef KXQMAPTILECOMPOSITE_H
#define KXQMAPTILECOMPOSITE_H

#include "KxQMap/KxQMapTile.h"

#include <QList>

/// A crowded tile spread over a small grid of sub-tiles (split again where
/// still crowded); drawn and hit-tested as one tile. Owns its sub-tiles.
class KxQMapTileComposite : public KxQMapTile
{
  Q_OBJECT

public:
  /// Takes over the source's cell, resolution, layer, scan type and points;
  /// rowCount divides along x, colCount along y.
  KxQMapTileComposite(KxQMapTile *source, int rowCount, int colCount, int threshold);
  ~KxQMapTileComposite() override;

  void drawUncached(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                    int level) override;
  KxQMapTileSketch sketch() override;
  /// Counts the changes made through the composite, the only way its
  /// sub-tiles change.
  quint64 revision() override;
  /// The union of the sub-tiles' bounds.
  void calcBoundingRect() override;
  void setVisible(bool isVisible) override;
  /// The source's count at construction.
  int pointCount() override;
  /// The sub-tiles' points, sub-tile by sub-tile.
  QPolygon points() override;
  QPolygon erasedPoints() override;
  QPolygon pointsInRect(const KxQDoubleRect &rect, bool visibleOnly) override;
  int hidePoints(const QPolygon &points) override;
  void hideAllPoints() override;
  void clearHiddenPoints() override;
  int restorePoints(const QPolygon &points) override;
  void restoreAllPoints() override;
  int clear() override;
  bool nearestPoint(QPoint *point, double *distance, const QPointF &position, bool includeErased,
                    bool manhattan) override;

  virtual void split(KxQMapTile *source, int rowCount, int colCount, int threshold);
  virtual void drawSubTiles(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                            int level);
  QList<KxQMapTile *> subTiles() const { return mySubTiles; }

private:
  /// Larger side of the bounds plus 1.
  double size() const;
  /// The points that lie in the sub-tile's bounds.
  static QPolygon pointsOf(KxQMapTile *tile, const QPolygon &points);

  QList<KxQMapTile *> mySubTiles;
  int myPointCount;
  bool myHasErasedPoints;
};

#endif // KXQMAPTILECOMPOSITE_H
