#include "KxQMap/KxQMapTileDataLines.h"

#include <QPainter>

KxQMapTileDataLines::KxQMapTileDataLines(const KxQDoubleRect &cellRect, int resolution, int layerId,
                                         const QString &name)
    : KxQMapTile(cellRect, resolution, layerId, name)
{
}

KxQMapTileDataLines::~KxQMapTileDataLines() = default;

void KxQMapTileDataLines::drawUncached(KxQMapView *, const KxQDoubleRect &, QPainter *painter, int)
{
  if (myIsCleared || myPoints.size() < 2)
    return;
  painter->drawLines(myPoints.constData(), myPoints.size() / 2);
}

KxQMapTileSketch KxQMapTileDataLines::sketch()
{
  KxQMapTileSketch s = KxQMapTile::sketch();
  s.kind = KxQMapTileSketch::LINES;
  return s;
}

void KxQMapTileDataLines::setLines(const QPolygon &ends)
{
  myIsCleared = false;
  myPoints = ends;
  finishPoints();
}
