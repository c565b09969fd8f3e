#include "KxQMap/KxQMapTile.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapItemVisitor.h"
#include "KxQMap/KxQMapView.h"

#include <QPainter>

#include <cmath>
#include <cstdlib>

namespace
{
const char* const UNIT = "KxQMap/KxQMapTile";
int ourTileCount = 0;
int ourPaintCount = 0;
QColor ourDefaultColor(Qt::black);
} // namespace

KxQMapTile::KxQMapTile(const KxQDoubleRect& cellRect, int resolution, int layerId,
                       const QString& name)
  : KxQMapItem(nullptr, layerId), myName(name), myCellRect(cellRect), myExtent(0),
    myResolution(resolution), myIsCleared(false), myColor(Qt::black)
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

void KxQMapTile::setDefaultColor(const QColor& color)
{
  ourDefaultColor = color;
}

void KxQMapTile::draw(KxQMapView* view, const KxQDoubleRect& rect, QPainter* painter, int level)
{
  if (!myIsCleared)
    drawPoints(view, rect, painter, level, false);
}

void KxQMapTile::calcBoundingRect()
{
  const QRect box = myPoints.boundingRect();
  myBoundingRect = myPoints.isEmpty()
                     ? KxQDoubleRect()
                     : KxQDoubleRect::fromCorners(box.left(), box.top(), box.right(), box.bottom());
}

QColor KxQMapTile::color()
{
  return myColor;
}

void KxQMapTile::setColor(QColor color)
{
  myColor = color;
}

void KxQMapTile::accept(KxQMapItemVisitor* visitor)
{
  visitor->visitTile(this);
}

void KxQMapTile::finishPoints()
{
  calcBoundingRect();
  calcExtent();
}

int KxQMapTile::pointCount()
{
  return myPoints.size();
}

void KxQMapTile::calcExtent()
{
  const double w = myBoundingRect.maxX - myBoundingRect.minX + 1;
  const double h = myBoundingRect.maxY - myBoundingRect.minY + 1;
  myExtent = std::min(w, h);
}

void KxQMapTile::growBounds(const QPoint& point)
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

bool KxQMapTile::addPoint(const QPoint& point, bool updateBounds)
{
  if (myIsCleared)
  {
    myIsCleared = false;
    myPoints = QPolygon() << point;
  }
  else
    myPoints.append(point);
  if (updateBounds)
    growBounds(point);
  return true;
}

bool KxQMapTile::addLine(const QPoint& start, const QPoint& end, bool updateBounds)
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

QPolygon KxQMapTile::pointsInRect(const KxQDoubleRect& rect, bool visibleOnly)
{
  QPolygon found;
  if (!myBoundingRect.intersects(rect))
    return found;
  for (const QPoint& p : qAsConst(myPoints))
    if (rect.contains(p))
      found.append(p);
  if (!visibleOnly)
    for (const QPoint& p : qAsConst(myErasedPoints))
      if (rect.contains(p))
        found.append(p);
  return found;
}

int KxQMapTile::hidePoints(const QPolygon& points)
{
  return transferPoints(points, myPoints, myErasedPoints);
}

void KxQMapTile::hideAllPoints()
{
  myErasedPoints += myPoints;
  myPoints.clear();
}

void KxQMapTile::clearHiddenPoints()
{
  myErasedPoints.clear();
  calcBoundingRect();
}

int KxQMapTile::restorePoints(const QPolygon& points)
{
  return transferPoints(points, myErasedPoints, myPoints);
}

void KxQMapTile::restoreAllPoints()
{
  myPoints += myErasedPoints;
  myErasedPoints.clear();
}

int KxQMapTile::clear()
{
  myIsCleared = true;
  myBoundingRect = KxQDoubleRect();
  return 0;
}

bool KxQMapTile::nearestPoint(QPoint* point, double* distance, const QPointF& position,
                              bool includeErased, bool manhattan)
{
  const QPoint at(int(position.x()), int(position.y()));
  bool found = false;
  double best = 0;
  QPoint bestPoint;
  auto search = [&](const QPolygon& list) {
    for (const QPoint& p : list)
    {
      const QPoint d = p - at;
      const double dist =
        manhattan ? d.manhattanLength() : std::sqrt(double(d.x()) * d.x() + double(d.y()) * d.y());
      if (!found || dist < best)
      {
        found = true;
        best = dist;
        bestPoint = p;
      }
    }
  };
  search(myPoints);
  if (includeErased)
    search(myErasedPoints);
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

void KxQMapTile::drawPoints(KxQMapView* view, const KxQDoubleRect&, QPainter* painter, int level,
                            bool skipTiny)
{
  ++ourPaintCount;
  const int h = myResolution / 2;
  const bool doubled = myResolution >= 10;
  switch (level)
  {
  case 0:
  case 1:
  case 2:
    painter->drawPoints(myPoints);
    if (doubled)
    {
      painter->translate(h, 0);
      painter->drawPoints(myPoints);
      painter->translate(-h, h);
      painter->drawPoints(myPoints);
      painter->translate(h, 0);
      painter->drawPoints(myPoints);
      painter->translate(-h, -h);
    }
    break;
  case 3:
    painter->drawPoints(myPoints);
    if (doubled)
    {
      painter->translate(h, h);
      painter->drawPoints(myPoints);
      painter->translate(-h, -h);
    }
    break;
  case 4:
  {
    const double s = view->scaleByZoom(myExtent);
    if (myPoints.size() > 3 && s <= 1.0)
    {
      const QRect r = myBoundingRect.toRect();
      painter->drawRects(&r, 1);
    }
    else
      painter->drawPoints(myPoints);
    break;
  }
  case 5:
  {
    const double s = view->scaleByZoom(myExtent);
    if (skipTiny && s < 0.05)
      break;
    if (myPoints.size() > 3 && s <= 2.0)
    {
      const QRect r = myBoundingRect.toRect();
      painter->drawRects(&r, 1);
    }
    else if (myPoints.size() > 5)
      painter->drawPoints(myPoints);
    break;
  }
  default:
    break;
  }
}

int KxQMapTile::transferPoints(const QPolygon& points, QPolygon& from, QPolygon& to)
{
  if (from.isEmpty())
    return 0;
  QPolygon collected;
  for (const QPoint& p : points)
    if (myBoundingRect.contains(p) && from.contains(p))
      collected.append(p);
  if (collected.isEmpty())
    return 0;
  to += collected;
  QPolygon rest;
  for (const QPoint& p : qAsConst(from))
    if (!collected.contains(p))
      rest.append(p);
  from = rest;
  return collected.size();
}
