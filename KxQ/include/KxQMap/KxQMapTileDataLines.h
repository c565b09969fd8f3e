#ifndef KXQMAPTILEDATALINES_H
#define KXQMAPTILEDATALINES_H

#include "KxQMap/KxQMapTile.h"

#include <memory>

class KxQMapLineCut;

/// A tile of scan lines: its points are the lines' end points in pairs, or,
/// for a cell of a line cut, the numbers of the cut's lines that cross it.
class KxQMapTileDataLines : public KxQMapTile
{
  Q_OBJECT

public:
  KxQMapTileDataLines(const KxQDoubleRect &cellRect, int resolution, int layerId,
                      const QString &name);
  ~KxQMapTileDataLines() override;

  /// Through the view's cache; a tile too large for a picture of its own at
  /// the view's zoom is drawn from the view's line blocks in place of
  /// directly.
  void draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level) override;
  /// Point 1 to 2, 3 to 4 and so on, at every level; a cut's cell draws
  /// only the pieces that can reach the painter's device.
  void drawUncached(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                    int level) override;
  KxQMapTileSketch sketch() override;
  /// All the tile's lines at once, as end points in pairs (shared, not copied).
  void setLines(const QPolygon &ends);
  /// The cell's lines of a cut, by number, and the bounds of their pieces.
  void setCutLines(const std::shared_ptr<const KxQMapLineCut> &cut, const QVector<int> &numbers,
                   int column, int row, const QRect &bounds);
  /// Whether the tile draws the same pieces as the cut's cell would.
  bool isSameCut(const KxQMapLineCut &cut, const QVector<int> &numbers, int column, int row) const;
  /// Takes the cut's lines in place of its own equal ones (isSameCut):
  /// what it draws does not change.
  void adoptCut(const std::shared_ptr<const KxQMapLineCut> &cut, const QVector<int> &numbers);
  /// Two end points a piece.
  int pointCount() override;
  /// The pieces' end points in pairs.
  QPolygon points() override;
  void calcBoundingRect() override;

private:
  std::shared_ptr<const KxQMapLineCut> myCut;
  QVector<int> myNumbers;
  int myColumn = 0;
  int myRow = 0;
  QRect myCutBounds;
};

#endif // KXQMAPTILEDATALINES_H
