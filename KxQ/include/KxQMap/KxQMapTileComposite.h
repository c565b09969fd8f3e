#ifndef KXQMAPTILECOMPOSITE_H
#define KXQMAPTILECOMPOSITE_H

#include "KxQMap/KxQMapTile.h"

#include <QList>

#include <vector>

/// A crowded tile spread over a small grid of sub-tiles (split again where
/// still crowded); drawn and hit-tested as one tile. Owns its sub-tiles.
/// A plain sub-tile is held as a lean record, not as a tile object: a
/// large map has tens of thousands of them.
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
  /// The sub-tiles as tiles: plain sub-tiles are made tiles here, and are
  /// held as tiles from then on.
  QList<KxQMapTile *> subTiles() const;

private:
  /// Whole-number bounds, as a plain sub-tile's points give them.
  struct Box
  {
    int minX = 0;
    int minY = 0;
    int maxX = 0;
    int maxY = 0;
    static Box of(const KxQDoubleRect &rect);
    KxQDoubleRect rect() const { return KxQDoubleRect(minX, minY, maxX, maxY); }
  };
  /// A plain sub-tile as data: what a tile of it would hold.
  struct Leaf
  {
    QPolygon points;
    QPolygon erased;
    Box bounds;
    int extent = 0;
    /// Row-major index of its cell in the split grid.
    int cell = 0;
    bool isVisible = false;
    bool isCleared = false;
  };
  /// A sub-tile: a tile (a composite, or a plain tile once asked for) or a
  /// leaf.
  struct Sub
  {
    KxQMapTile *tile = nullptr;
    Leaf leaf;
    KxQDoubleRect bounds() const;
  };

  /// Larger side of the bounds plus 1.
  double size() const;
  /// The points that lie in the bounds.
  static QPolygon pointsOf(const KxQDoubleRect &bounds, const QPolygon &points);
  KxQDoubleRect cellOf(int cell) const;
  /// Hides (or restores) the given points in every sub-tile that holds them.
  int movePointsInSubs(const QPolygon &points, bool isHide);
  /// A tile holding what the leaf holds.
  KxQMapTile *tileOf(const Leaf &leaf) const;

  mutable std::vector<Sub> mySubs;
  /// The split grid: its corner, cell size and row length.
  double myGridX = 0;
  double myGridY = 0;
  int myCellWidth = 1;
  int myCellHeight = 1;
  int myGridCols = 1;
  int myPointCount;
  bool myHasErasedPoints;
};

#endif // KXQMAPTILECOMPOSITE_H
