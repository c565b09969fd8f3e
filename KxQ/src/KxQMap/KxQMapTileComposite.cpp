#include "KxQMap/KxQMapTileComposite.h"

#include "KxQMap/KxQMapView.h"

#include <QPainter>

#include <algorithm>
#include <vector>

KxQMapTileComposite::KxQMapTileComposite(KxQMapTile *source, int rowCount, int colCount,
                                         int threshold)
    : KxQMapTile(source->cellRect(), source->resolution(), source->layerId(), source->name()),
      myPointCount(source->pointCount()), myHasErasedPoints(false)
{
  myBoundingRect = source->boundingRect();
  split(source, rowCount, colCount, threshold);
  // The sub-tiles hold the points; a composite without any keeps them itself.
  if (mySubTiles.isEmpty())
    myPoints = source->points();
}

KxQMapTileComposite::~KxQMapTileComposite()
{
  qDeleteAll(mySubTiles);
}

double KxQMapTileComposite::size() const
{
  return std::max(myBoundingRect.maxX - myBoundingRect.minX + 1,
                  myBoundingRect.maxY - myBoundingRect.minY + 1);
}

void KxQMapTileComposite::split(KxQMapTile *source, int rowCount, int colCount, int threshold)
{
  const KxQDoubleRect b = source->boundingRect();
  const int w = int(b.maxX - b.minX + 1);
  const int h = int(b.maxY - b.minY + 1);
  int cellWidth = rowCount > 1 ? w / (rowCount - 1) : w;
  int rows = rowCount;
  if (cellWidth <= 0)
  {
    cellWidth = std::max(w, 1);
    rows = 1;
  }
  int cellHeight = colCount > 1 ? h / (colCount - 1) : h;
  int cols = colCount;
  if (cellHeight <= 0)
  {
    cellHeight = std::max(h, 1);
    cols = 1;
  }
  // Each point's cell first, so that every sub-tile's list is sized once.
  const QPolygon points = source->points();
  std::vector<int> cellOf(size_t(points.size()), -1);
  std::vector<int> counts(size_t(rows) * size_t(cols), 0);
  for (int i = 0; i < points.size(); ++i)
  {
    const QPoint &p = points.at(i);
    const int r = int((p.x() - b.minX) / cellWidth);
    const int c = int((p.y() - b.minY) / cellHeight);
    if (r < 0 || r >= rows || c < 0 || c >= cols)
      continue;
    cellOf[size_t(i)] = r * cols + c;
    ++counts[size_t(r * cols + c)];
  }
  std::vector<KxQMapTile *> grid(size_t(rows) * size_t(cols), nullptr);
  for (int i = 0; i < points.size(); ++i)
  {
    const int cell = cellOf[size_t(i)];
    if (cell < 0)
      continue;
    KxQMapTile *&tile = grid[size_t(cell)];
    if (tile == nullptr)
    {
      const int r = cell / cols;
      const int c = cell % cols;
      const double x0 = b.minX + double(r) * cellWidth;
      const double y0 = b.minY + double(c) * cellHeight;
      tile = new KxQMapTile(KxQDoubleRect::fromCorners(x0, y0, x0 + cellWidth, y0 + cellHeight),
                            myResolution, myLayerId, myName);
      tile->reservePoints(counts[size_t(cell)]);
    }
    tile->addPoint(points.at(i), false);
  }
  for (KxQMapTile *tile : grid)
  {
    if (tile == nullptr)
      continue;
    if (tile->pointCount() == 0)
    {
      delete tile;
      continue;
    }
    tile->finishPoints();
    if (rows > 1 && cols > 1 && tile->pointCount() > threshold && tile->isSplittable())
    {
      auto *composite = new KxQMapTileComposite(tile, rowCount, colCount, threshold);
      composite->finishPoints();
      delete tile;
      tile = composite;
    }
    mySubTiles.append(tile);
    tile->setVisible(true);
  }
}

void KxQMapTileComposite::drawUncached(KxQMapView *view, const KxQDoubleRect &rect,
                                       QPainter *painter, int level)
{
  if (level < 0 || level > 5 || myIsCleared)
    return;
  if ((level == 4 || level == 5) && !myHasErasedPoints && (level == 5 || mySubTiles.size() > 3) &&
      view->scaleByZoom(size()) <= 2.0)
  {
    const QRect r = myBoundingRect.toRect();
    painter->drawRects(&r, 1);
    return;
  }
  drawSubTiles(view, rect, painter, level);
}

void KxQMapTileComposite::drawSubTiles(KxQMapView *view, const KxQDoubleRect &rect,
                                       QPainter *painter, int level)
{
  for (KxQMapTile *tile : qAsConst(mySubTiles))
    if (tile->isVisible())
      tile->drawUncached(view, rect, painter, level);
}

KxQMapTileSketch KxQMapTileComposite::sketch()
{
  KxQMapTileSketch s;
  s.kind = KxQMapTileSketch::COMPOSITE;
  s.isCleared = myIsCleared;
  s.isVisible = isVisible();
  s.hasErasedPoints = myHasErasedPoints;
  s.resolution = myResolution;
  s.extent = size();
  s.box = myBoundingRect.toRect();
  s.subTiles.reserve(mySubTiles.size());
  for (KxQMapTile *tile : qAsConst(mySubTiles))
    s.subTiles.append(tile->sketch());
  return s;
}

quint64 KxQMapTileComposite::revision()
{
  // The sub-tiles change only through the composite, which counts.
  return myRevision;
}

void KxQMapTileComposite::calcBoundingRect()
{
  ++myRevision;
  if (mySubTiles.isEmpty())
  {
    KxQMapTile::calcBoundingRect();
    return;
  }
  KxQDoubleRect bounds;
  bool first = true;
  for (KxQMapTile *tile : qAsConst(mySubTiles))
  {
    tile->calcBoundingRect();
    bounds = first ? tile->boundingRect() : bounds.united(tile->boundingRect());
    first = false;
  }
  myBoundingRect = bounds;
}

void KxQMapTileComposite::setVisible(bool isVisible)
{
  KxQMapTile::setVisible(isVisible);
  for (KxQMapTile *tile : qAsConst(mySubTiles))
    tile->setVisible(isVisible);
}

int KxQMapTileComposite::pointCount()
{
  return myPointCount;
}

QPolygon KxQMapTileComposite::points()
{
  if (mySubTiles.isEmpty())
    return myPoints;
  QPolygon all;
  all.reserve(myPointCount);
  for (KxQMapTile *tile : qAsConst(mySubTiles))
    all += tile->points();
  return all;
}

QPolygon KxQMapTileComposite::erasedPoints()
{
  QPolygon erased;
  if (myHasErasedPoints)
    for (KxQMapTile *tile : qAsConst(mySubTiles))
      erased += tile->erasedPoints();
  return erased;
}

QPolygon KxQMapTileComposite::pointsInRect(const KxQDoubleRect &rect, bool visibleOnly)
{
  QPolygon found;
  for (KxQMapTile *tile : qAsConst(mySubTiles))
  {
    const KxQDoubleRect b = tile->boundingRect();
    if (rect.contains(b.minX, b.minY) && rect.contains(b.maxX, b.maxY))
    {
      found += tile->points();
      if (!visibleOnly)
        found += tile->erasedPoints();
    }
    else if (b.intersects(rect))
      found += tile->pointsInRect(rect, visibleOnly);
  }
  return found;
}

QPolygon KxQMapTileComposite::pointsOf(KxQMapTile *tile, const QPolygon &points)
{
  // Each sub-tile is handed only the points in its bounds, so that a deep
  // composite does not search every point in every leaf.
  const KxQDoubleRect bounds = tile->boundingRect();
  QPolygon inside;
  for (const QPoint &p : points)
    if (bounds.contains(p))
      inside.append(p);
  return inside;
}

int KxQMapTileComposite::hidePoints(const QPolygon &points)
{
  ++myRevision;
  int count = 0;
  for (KxQMapTile *tile : qAsConst(mySubTiles))
  {
    const QPolygon inside = pointsOf(tile, points);
    if (!inside.isEmpty())
      count += tile->hidePoints(inside);
  }
  if (!mySubTiles.isEmpty())
    myHasErasedPoints = true;
  return count;
}

void KxQMapTileComposite::hideAllPoints()
{
  ++myRevision;
  for (KxQMapTile *tile : qAsConst(mySubTiles))
    tile->hideAllPoints();
  myHasErasedPoints = true;
}

void KxQMapTileComposite::clearHiddenPoints()
{
  ++myRevision;
  for (KxQMapTile *tile : qAsConst(mySubTiles))
    tile->clearHiddenPoints();
}

int KxQMapTileComposite::restorePoints(const QPolygon &points)
{
  ++myRevision;
  int count = 0;
  for (KxQMapTile *tile : qAsConst(mySubTiles))
  {
    const QPolygon inside = pointsOf(tile, points);
    if (!inside.isEmpty())
      count += tile->restorePoints(inside);
  }
  return count;
}

void KxQMapTileComposite::restoreAllPoints()
{
  ++myRevision;
  for (KxQMapTile *tile : qAsConst(mySubTiles))
    tile->restoreAllPoints();
  myHasErasedPoints = false;
}

int KxQMapTileComposite::clear()
{
  ++myRevision;
  for (KxQMapTile *tile : qAsConst(mySubTiles))
    tile->clear();
  myIsCleared = true;
  myBoundingRect = myCellRect;
  return 0;
}

bool KxQMapTileComposite::nearestPoint(QPoint *point, double *distance, const QPointF &position,
                                       bool includeErased, bool manhattan)
{
  bool found = false;
  double best = 0;
  QPoint bestPoint;
  for (KxQMapTile *tile : qAsConst(mySubTiles))
  {
    QPoint p;
    double d = 0;
    if (tile->nearestPoint(&p, &d, position, includeErased, manhattan) && (!found || d < best))
    {
      found = true;
      best = d;
      bestPoint = p;
    }
  }
  if (!found)
    return false;
  if (point)
    *point = bestPoint;
  if (distance)
    *distance = best;
  return true;
}
