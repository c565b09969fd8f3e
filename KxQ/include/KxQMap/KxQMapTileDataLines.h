#ifndef KXQMAPTILEDATALINES_H
#define KXQMAPTILEDATALINES_H

#include "KxQMap/KxQMapTile.h"

/// A tile of scan lines: its points are the lines' end points in pairs.
class KxQMapTileDataLines : public KxQMapTile
{
  Q_OBJECT

public:
  KxQMapTileDataLines(const KxQDoubleRect &cellRect, int resolution, int layerId,
                      const QString &name);
  ~KxQMapTileDataLines() override;

  /// Point 1 to 2, 3 to 4 and so on, at every level.
  void drawUncached(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                    int level) override;
  KxQMapTileSketch sketch() override;
  /// All the tile's lines at once, as end points in pairs (shared, not copied).
  void setLines(const QPolygon &ends);
};

#endif // KXQMAPTILEDATALINES_H
