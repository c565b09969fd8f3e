#include "KxQMap/KxQMapTile.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapItemVisitor.h"
#include "KxQMap/KxQMapLineCut.h"
#include "KxQMap/KxQMapTileCache.h"
#include "KxQMap/KxQMapView.h"

#include <QPainter>

#include <cmath>
#include <cstdlib>

namespace
{
const char *const UNIT = "KxQMap/KxQMapTile";
int ourTileCount = 0;
int ourPaintCount = 0;
quint64 ourNextTileSerial = 1;
QColor ourDefaultColor(Qt::black);
} // namespace

KxQMapTile::KxQMapTile(const KxQDoubleRect &cellRect, int resolution, int layerId,
                       const QString &name)
    : KxQMapItem(nullptr, layerId), myName(name), myCellRect(cellRect), myExtent(0),
      myResolution(resolution), myIsCleared(false), myColor(Qt::black),
      mySerial(ourNextTileSerial++)
{
  myBoundingRect = cellRect;
  if (!KXQ_ASSERT_TEXT(myResolution >= -1, "myResolution >= -1", UNIT) || myResolution == -1)
    myResolution = 0;
  ++ourTileCount;
}

KxQMapTile::~KxQMapTile()
{
  --ourTileCount;
}

int KxQMapTile::tileCount()
{
  return ourTileCount;
}

int KxQMapTile::paintCount()
{
  return ourPaintCount;
}

QColor KxQMapTile::defaultColor()
{
  return ourDefaultColor;
}

void KxQMapTile::setDefaultColor(const QColor &color)
{
  ourDefaultColor = color;
}

void KxQMapTile::draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level)
{
  KxQMapTileCache *cache = view != nullptr ? view->activeTileCache() : nullptr;
  if (cache != nullptr && cache->drawTile(this, view, painter, level))
    return;
  drawUncached(view, rect, painter, level);
}

void KxQMapTile::drawUncached(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                              int level)
{
  if (!myIsCleared)
    drawPoints(view, rect, painter, level, false);
}

KxQMapTileSketch KxQMapTile::sketch()
{
  KxQMapTileSketch s;
  s.kind = KxQMapTileSketch::POINTS;
  s.isCleared = myIsCleared;
  s.isVisible = isVisible();
  s.resolution = myResolution;
  s.extent = myExtent;
  s.box = myBoundingRect.toRect();
  s.points = myPoints;
  return s;
}

void KxQMapTile::drawSketch(const KxQMapTileSketch &s, QPainter *painter, int level, double zoom)
{
  switch (s.kind)
  {
  case KxQMapTileSketch::POINTS:
    if (!s.isCleared)
      paintPoints(s.points, s.box, s.resolution, painter, level, s.extent * zoom, false);
    break;
  case KxQMapTileSketch::LINES:
    if (s.isCleared)
      break;
    if (s.lineCut != nullptr)
      s.lineCut->drawPieces(s.lineNumbers, s.column, s.row, s.box, painter);
    else if (s.points.size() >= 2)
      painter->drawLines(s.points.constData(), s.points.size() / 2);
    break;
  case KxQMapTileSketch::COMPOSITE:
    if (level < 0 || level > 5 || s.isCleared)
      break;
    if ((level == 4 || level == 5) && !s.hasErasedPoints && (level == 5 || s.subTiles.size() > 3) &&
        s.extent * zoom <= 2.0)
    {
      painter->drawRects(&s.box, 1);
      break;
    }
    for (const KxQMapTileSketch &sub : s.subTiles)
      if (sub.isVisible)
        drawSketch(sub, painter, level, zoom);
    break;
  }
}

quint64 KxQMapTile::revision()
{
  return myRevision;
}

void KxQMapTile::setVisible(bool isVisible)
{
  ++myRevision;
  KxQMapItem::setVisible(isVisible);
}

void KxQMapTile::calcBoundingRect()
{
  ++myRevision;
  myBoundingRect = boundsOf(myPoints);
}

KxQDoubleRect KxQMapTile::boundsOf(const QPolygon &points)
{
  if (points.isEmpty())
    return KxQDoubleRect();
  const QRect box = points.boundingRect();
  return KxQDoubleRect::fromCorners(box.left(), box.top(), box.right(), box.bottom());
}

double KxQMapTile::extentOf(const KxQDoubleRect &bounds)
{
  return std::min(bounds.maxX - bounds.minX + 1, bounds.maxY - bounds.minY + 1);
}

QColor KxQMapTile::color()
{
  return myColor;
}

void KxQMapTile::setColor(QColor color)
{
  myColor = color;
}

void KxQMapTile::accept(KxQMapItemVisitor *visitor)
{
  visitor->visitTile(this);
}

void KxQMapTile::finishPoints()
{
  // A list grown point by point keeps up to half its room unused; a big
  // map has thousands of tiles.
  if (myPoints.capacity() - myPoints.size() > myPoints.size() / 8 + 4)
    myPoints.squeeze();
  calcBoundingRect();
  calcExtent();
}

int KxQMapTile::pointCount()
{
  return myPoints.size();
}

void KxQMapTile::calcExtent()
{
  myExtent = extentOf(myBoundingRect);
}

void KxQMapTile::growBounds(const QPoint &point)
{
  if (myPoints.size() <= 2)
    calcBoundingRect();
  else
  {
    if (point.x() < myBoundingRect.minX)
      myBoundingRect.minX = point.x();
    else if (point.x() > myBoundingRect.maxX)
      myBoundingRect.maxX = point.x();
    if (point.y() < myBoundingRect.minY)
      myBoundingRect.minY = point.y();
    else if (point.y() > myBoundingRect.maxY)
      myBoundingRect.maxY = point.y();
  }
  calcExtent();
}

bool KxQMapTile::addPoint(const QPoint &point, bool updateBounds)
{
  ++myRevision;
  if (myIsCleared)
  {
    myIsCleared = false;
    // The old points go, their room stays: a cleared tile is mostly filled
    // again with as many, and growing it from one point copies it at every
    // doubling.
    if (myPoints.isDetached())
      myPoints.clear();
    else
    {
      const int room = myPoints.capacity();
      myPoints = QPolygon();
      myPoints.reserve(room);
    }
  }
  myPoints.append(point);
  if (updateBounds)
    growBounds(point);
  return true;
}

bool KxQMapTile::addLine(const QPoint &start, const QPoint &end, bool updateBounds)
{
  addPoint(start, false);
  addPoint(end, false);
  if (updateBounds)
  {
    calcBoundingRect();
    calcExtent();
  }
  return true;
}

KxQDoubleRect KxQMapTile::cellRect()
{
  return myCellRect;
}

QPolygon KxQMapTile::points()
{
  return myPoints;
}

QPolygon KxQMapTile::erasedPoints()
{
  return myErasedPoints;
}

QPolygon KxQMapTile::pointsInRect(const KxQDoubleRect &rect, bool visibleOnly)
{
  return collectInRect(myPoints, myErasedPoints, myBoundingRect, rect, visibleOnly);
}

QPolygon KxQMapTile::collectInRect(const QPolygon &points, const QPolygon &erased,
                                   const KxQDoubleRect &bounds, const KxQDoubleRect &rect,
                                   bool visibleOnly)
{
  QPolygon found;
  if (!bounds.intersects(rect))
    return found;
  for (const QPoint &p : points)
    if (rect.contains(p))
      found.append(p);
  if (!visibleOnly)
    for (const QPoint &p : erased)
      if (rect.contains(p))
        found.append(p);
  return found;
}

int KxQMapTile::hidePoints(const QPolygon &points)
{
  return transferPoints(points, myPoints, myErasedPoints);
}

void KxQMapTile::hideAllPoints()
{
  ++myRevision;
  myErasedPoints += myPoints;
  myPoints.clear();
}

void KxQMapTile::clearHiddenPoints()
{
  // Erased points are not drawn: without any, the tile and its picture stay
  // as they are (a save commits every tile's erased points).
  if (myErasedPoints.isEmpty())
    return;
  ++myRevision;
  myErasedPoints.clear();
  calcBoundingRect();
}

int KxQMapTile::restorePoints(const QPolygon &points)
{
  return transferPoints(points, myErasedPoints, myPoints);
}

void KxQMapTile::restoreAllPoints()
{
  ++myRevision;
  myPoints += myErasedPoints;
  myErasedPoints.clear();
}

int KxQMapTile::clear()
{
  ++myRevision;
  myIsCleared = true;
  myBoundingRect = KxQDoubleRect();
  return 0;
}

bool KxQMapTile::nearestPoint(QPoint *point, double *distance, const QPointF &position,
                              bool includeErased, bool manhattan)
{
  return nearestOf(myPoints, includeErased ? &myErasedPoints : nullptr, point, distance, position,
                   manhattan);
}

bool KxQMapTile::nearestOf(const QPolygon &points, const QPolygon *erased, QPoint *point,
                           double *distance, const QPointF &position, bool manhattan)
{
  const QPoint at(int(position.x()), int(position.y()));
  bool found = false;
  double best = 0;
  QPoint bestPoint;
  auto search = [&](const QPolygon &list)
  {
    for (const QPoint &p : list)
    {
      const QPoint d = p - at;
      const double dist = manhattan ? d.manhattanLength()
                                    : std::sqrt(double(d.x()) * d.x() + double(d.y()) * d.y());
      if (!found || dist < best)
      {
        found = true;
        best = dist;
        bestPoint = p;
      }
    }
  };
  search(points);
  if (erased != nullptr)
    search(*erased);
  if (!found)
    return false;
  if (point)
    *point = bestPoint;
  if (distance)
    *distance = best;
  return true;
}

bool KxQMapTile::isSplittable()
{
  return myBoundingRect.maxX - myBoundingRect.minX + 1 > 2 &&
         myBoundingRect.maxY - myBoundingRect.minY + 1 > 2;
}

void KxQMapTile::drawPoints(KxQMapView *view, const KxQDoubleRect &, QPainter *painter, int level,
                            bool skipTiny)
{
  const double scaled = (level == 4 || level == 5) ? view->scaleByZoom(myExtent) : 0;
  paintCounted(myPoints, myBoundingRect.toRect(), myResolution, painter, level, scaled, skipTiny);
}

void KxQMapTile::paintCounted(const QPolygon &points, const QRect &box, int resolution,
                              QPainter *painter, int level, double scaledExtent, bool skipTiny)
{
  ++ourPaintCount;
  paintPoints(points, box, resolution, painter, level, scaledExtent, skipTiny);
}

void KxQMapTile::paintPoints(const QPolygon &points, const QRect &box, int resolution,
                             QPainter *painter, int level, double scaledExtent, bool skipTiny)
{
  const int h = resolution / 2;
  const bool doubled = resolution >= 10;
  switch (level)
  {
  case 0:
  case 1:
  case 2:
    painter->drawPoints(points);
    if (doubled)
    {
      painter->translate(h, 0);
      painter->drawPoints(points);
      painter->translate(-h, h);
      painter->drawPoints(points);
      painter->translate(h, 0);
      painter->drawPoints(points);
      painter->translate(-h, -h);
    }
    break;
  case 3:
    painter->drawPoints(points);
    if (doubled)
    {
      painter->translate(h, h);
      painter->drawPoints(points);
      painter->translate(-h, -h);
    }
    break;
  case 4:
  {
    const double s = scaledExtent;
    if (points.size() > 3 && s <= 1.0)
      painter->drawRects(&box, 1);
    else
      painter->drawPoints(points);
    break;
  }
  case 5:
  {
    const double s = scaledExtent;
    if (skipTiny && s < 0.05)
      break;
    if (points.size() > 3 && s <= 2.0)
      painter->drawRects(&box, 1);
    else if (points.size() > 5)
      painter->drawPoints(points);
    break;
  }
  default:
    break;
  }
}

int KxQMapTile::transferPoints(const QPolygon &points, QPolygon &from, QPolygon &to)
{
  ++myRevision;
  return movePoints(points, myBoundingRect, from, to);
}

int KxQMapTile::movePoints(const QPolygon &points, const KxQDoubleRect &bounds, QPolygon &from,
                           QPolygon &to)
{
  if (from.isEmpty())
    return 0;
  QPolygon collected;
  for (const QPoint &p : points)
    if (bounds.contains(p) && from.contains(p))
      collected.append(p);
  if (collected.isEmpty())
    return 0;
  to += collected;
  QPolygon rest;
  for (const QPoint &p : qAsConst(from))
    if (!collected.contains(p))
      rest.append(p);
  from = rest;
  return collected.size();
}
