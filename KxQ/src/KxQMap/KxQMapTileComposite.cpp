#include "KxQMap/KxQMapTileComposite.h"

#include "KxQMap/KxQMapView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

KxQMapTileComposite::KxQMapTileComposite(KxQMapTile *source, int rowCount, int colCount,
                                         int threshold)
    : KxQMapTile(source->cellRect(), source->resolution(), source->layerId(), source->name()),
      myPointCount(source->pointCount()), myHasErasedPoints(false)
{
  myBoundingRect = source->boundingRect();
  split(source, rowCount, colCount, threshold);
  // The sub-tiles hold the points; a composite without any keeps them itself.
  if (mySubs.empty())
    myPoints = source->points();
}

KxQMapTileComposite::~KxQMapTileComposite()
{
  for (Sub &sub : mySubs)
    delete sub.tile;
}

KxQMapTileComposite::Box KxQMapTileComposite::Box::of(const KxQDoubleRect &rect)
{
  Box box;
  box.minX = int(std::lround(rect.minX));
  box.minY = int(std::lround(rect.minY));
  box.maxX = int(std::lround(rect.maxX));
  box.maxY = int(std::lround(rect.maxY));
  return box;
}

KxQDoubleRect KxQMapTileComposite::Sub::bounds() const
{
  return tile != nullptr ? tile->boundingRect() : leaf.bounds.rect();
}

double KxQMapTileComposite::size() const
{
  return std::max(myBoundingRect.maxX - myBoundingRect.minX + 1,
                  myBoundingRect.maxY - myBoundingRect.minY + 1);
}

KxQDoubleRect KxQMapTileComposite::cellOf(int cell) const
{
  const double x0 = myGridX + double(cell / myGridCols) * myCellWidth;
  const double y0 = myGridY + double(cell % myGridCols) * myCellHeight;
  return KxQDoubleRect::fromCorners(x0, y0, x0 + myCellWidth, y0 + myCellHeight);
}

KxQMapTile *KxQMapTileComposite::tileOf(const Leaf &leaf) const
{
  auto *tile = new KxQMapTile(cellOf(leaf.cell), myResolution, myLayerId, myName);
  tile->myPoints = leaf.points;
  tile->myErasedPoints = leaf.erased;
  tile->myBoundingRect = leaf.bounds.rect();
  tile->myExtent = leaf.extent;
  tile->myIsCleared = leaf.isCleared;
  tile->setVisible(leaf.isVisible);
  return tile;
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
  myGridX = b.minX;
  myGridY = b.minY;
  myCellWidth = cellWidth;
  myCellHeight = cellHeight;
  myGridCols = cols;
  // Each point's cell first, so that every sub-tile's list is sized once.
  const QPolygon points = source->points();
  std::vector<int> cellOfPoint(size_t(points.size()), -1);
  std::vector<int> counts(size_t(rows) * size_t(cols), 0);
  for (int i = 0; i < points.size(); ++i)
  {
    const QPoint &p = points.at(i);
    const int r = int((p.x() - b.minX) / cellWidth);
    const int c = int((p.y() - b.minY) / cellHeight);
    if (r < 0 || r >= rows || c < 0 || c >= cols)
      continue;
    cellOfPoint[size_t(i)] = r * cols + c;
    ++counts[size_t(r * cols + c)];
  }
  mySubs.reserve(mySubs.size() + size_t(std::count_if(counts.begin(), counts.end(),
                                                      [](int count) { return count > 0; })));
  std::vector<Leaf> grid(counts.size());
  for (size_t cell = 0; cell < grid.size(); ++cell)
  {
    grid[cell].cell = int(cell);
    grid[cell].points.reserve(counts[cell]);
  }
  for (int i = 0; i < points.size(); ++i)
    if (cellOfPoint[size_t(i)] >= 0)
      grid[size_t(cellOfPoint[size_t(i)])].points.append(points.at(i));
  for (Leaf &leaf : grid)
  {
    if (leaf.points.isEmpty())
      continue;
    const KxQDoubleRect bounds = boundsOf(leaf.points);
    leaf.bounds = Box::of(bounds);
    leaf.extent = int(extentOf(bounds));
    Sub sub;
    const bool isSplittable =
        bounds.maxX - bounds.minX + 1 > 2 && bounds.maxY - bounds.minY + 1 > 2;
    if (rows > 1 && cols > 1 && leaf.points.size() > threshold && isSplittable)
    {
      KxQMapTile *tile = tileOf(leaf);
      auto *composite = new KxQMapTileComposite(tile, rowCount, colCount, threshold);
      composite->finishPoints();
      delete tile;
      composite->setVisible(true);
      sub.tile = composite;
    }
    else
    {
      leaf.isVisible = true;
      sub.leaf = std::move(leaf);
    }
    mySubs.push_back(std::move(sub));
  }
}

QList<KxQMapTile *> KxQMapTileComposite::subTiles() const
{
  QList<KxQMapTile *> tiles;
  for (Sub &sub : mySubs)
  {
    if (sub.tile == nullptr)
    {
      sub.tile = tileOf(sub.leaf);
      sub.leaf = Leaf();
    }
    tiles.append(sub.tile);
  }
  return tiles;
}

void KxQMapTileComposite::drawUncached(KxQMapView *view, const KxQDoubleRect &rect,
                                       QPainter *painter, int level)
{
  if (level < 0 || level > 5 || myIsCleared)
    return;
  if ((level == 4 || level == 5) && !myHasErasedPoints && (level == 5 || mySubs.size() > 3) &&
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
  for (const Sub &sub : mySubs)
  {
    if (sub.tile != nullptr)
    {
      if (sub.tile->isVisible())
        sub.tile->drawUncached(view, rect, painter, level);
      continue;
    }
    const Leaf &leaf = sub.leaf;
    if (!leaf.isVisible || leaf.isCleared)
      continue;
    const double scaled = (level == 4 || level == 5) ? view->scaleByZoom(leaf.extent) : 0;
    paintCounted(leaf.points, leaf.bounds.rect().toRect(), myResolution, painter, level, scaled,
                 false);
  }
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
  s.subTiles.reserve(int(mySubs.size()));
  for (const Sub &sub : mySubs)
  {
    if (sub.tile != nullptr)
    {
      s.subTiles.append(sub.tile->sketch());
      continue;
    }
    KxQMapTileSketch leaf;
    leaf.kind = KxQMapTileSketch::POINTS;
    leaf.isCleared = sub.leaf.isCleared;
    leaf.isVisible = sub.leaf.isVisible;
    leaf.resolution = myResolution;
    leaf.extent = sub.leaf.extent;
    leaf.box = sub.leaf.bounds.rect().toRect();
    leaf.points = sub.leaf.points;
    s.subTiles.append(leaf);
  }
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
  if (mySubs.empty())
  {
    KxQMapTile::calcBoundingRect();
    return;
  }
  KxQDoubleRect bounds;
  bool first = true;
  for (Sub &sub : mySubs)
  {
    if (sub.tile != nullptr)
      sub.tile->calcBoundingRect();
    else
      sub.leaf.bounds = Box::of(boundsOf(sub.leaf.points));
    bounds = first ? sub.bounds() : bounds.united(sub.bounds());
    first = false;
  }
  myBoundingRect = bounds;
}

void KxQMapTileComposite::setVisible(bool isVisible)
{
  KxQMapTile::setVisible(isVisible);
  for (Sub &sub : mySubs)
  {
    if (sub.tile != nullptr)
      sub.tile->setVisible(isVisible);
    else
      sub.leaf.isVisible = isVisible;
  }
}

int KxQMapTileComposite::pointCount()
{
  return myPointCount;
}

QPolygon KxQMapTileComposite::points()
{
  if (mySubs.empty())
    return myPoints;
  QPolygon all;
  all.reserve(myPointCount);
  for (const Sub &sub : mySubs)
    all += sub.tile != nullptr ? sub.tile->points() : sub.leaf.points;
  return all;
}

QPolygon KxQMapTileComposite::erasedPoints()
{
  QPolygon erased;
  if (myHasErasedPoints)
    for (const Sub &sub : mySubs)
      erased += sub.tile != nullptr ? sub.tile->erasedPoints() : sub.leaf.erased;
  return erased;
}

QPolygon KxQMapTileComposite::pointsInRect(const KxQDoubleRect &rect, bool visibleOnly)
{
  QPolygon found;
  for (const Sub &sub : mySubs)
  {
    const KxQDoubleRect b = sub.bounds();
    if (rect.contains(b.minX, b.minY) && rect.contains(b.maxX, b.maxY))
    {
      found += sub.tile != nullptr ? sub.tile->points() : sub.leaf.points;
      if (!visibleOnly)
        found += sub.tile != nullptr ? sub.tile->erasedPoints() : sub.leaf.erased;
    }
    else if (b.intersects(rect))
      found += sub.tile != nullptr
                   ? sub.tile->pointsInRect(rect, visibleOnly)
                   : collectInRect(sub.leaf.points, sub.leaf.erased, b, rect, visibleOnly);
  }
  return found;
}

QPolygon KxQMapTileComposite::pointsOf(const KxQDoubleRect &bounds, const QPolygon &points)
{
  // Each sub-tile is handed only the points in its bounds, so that a deep
  // composite does not search every point in every leaf.
  QPolygon inside;
  for (const QPoint &p : points)
    if (bounds.contains(p))
      inside.append(p);
  return inside;
}

int KxQMapTileComposite::movePointsInSubs(const QPolygon &points, bool isHide)
{
  ++myRevision;
  int count = 0;
  for (Sub &sub : mySubs)
  {
    const KxQDoubleRect bounds = sub.bounds();
    const QPolygon inside = pointsOf(bounds, points);
    if (inside.isEmpty())
      continue;
    if (sub.tile != nullptr)
      count += isHide ? sub.tile->hidePoints(inside) : sub.tile->restorePoints(inside);
    else if (isHide)
      count += movePoints(inside, bounds, sub.leaf.points, sub.leaf.erased);
    else
      count += movePoints(inside, bounds, sub.leaf.erased, sub.leaf.points);
  }
  return count;
}

int KxQMapTileComposite::hidePoints(const QPolygon &points)
{
  const int count = movePointsInSubs(points, true);
  if (!mySubs.empty())
    myHasErasedPoints = true;
  return count;
}

void KxQMapTileComposite::hideAllPoints()
{
  ++myRevision;
  for (Sub &sub : mySubs)
  {
    if (sub.tile != nullptr)
      sub.tile->hideAllPoints();
    else
    {
      sub.leaf.erased += sub.leaf.points;
      sub.leaf.points.clear();
    }
  }
  myHasErasedPoints = true;
}

void KxQMapTileComposite::clearHiddenPoints()
{
  // Only sub-tiles that hold erased points change; without any, the
  // composite's picture stays current. Points are erased only through the
  // composite, which notes it.
  if (!myHasErasedPoints)
    return;
  bool isChanged = false;
  for (Sub &sub : mySubs)
  {
    if (sub.tile != nullptr)
    {
      if (sub.tile->erasedPoints().isEmpty())
        continue;
      sub.tile->clearHiddenPoints();
    }
    else
    {
      if (sub.leaf.erased.isEmpty())
        continue;
      sub.leaf.erased.clear();
      sub.leaf.bounds = Box::of(boundsOf(sub.leaf.points));
    }
    isChanged = true;
  }
  if (isChanged)
    ++myRevision;
}

int KxQMapTileComposite::restorePoints(const QPolygon &points)
{
  return movePointsInSubs(points, false);
}

void KxQMapTileComposite::restoreAllPoints()
{
  ++myRevision;
  for (Sub &sub : mySubs)
  {
    if (sub.tile != nullptr)
      sub.tile->restoreAllPoints();
    else
    {
      sub.leaf.points += sub.leaf.erased;
      sub.leaf.erased.clear();
    }
  }
  myHasErasedPoints = false;
}

int KxQMapTileComposite::clear()
{
  ++myRevision;
  for (Sub &sub : mySubs)
  {
    if (sub.tile != nullptr)
      sub.tile->clear();
    else
    {
      sub.leaf.isCleared = true;
      sub.leaf.bounds = Box();
    }
  }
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
  for (const Sub &sub : mySubs)
  {
    QPoint p;
    double d = 0;
    const bool isFound =
        sub.tile != nullptr ? sub.tile->nearestPoint(&p, &d, position, includeErased, manhattan)
                            : nearestOf(sub.leaf.points, includeErased ? &sub.leaf.erased : nullptr,
                                        &p, &d, position, manhattan);
    if (isFound && (!found || d < best))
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
