// The polygon item shapes: dots, separate segments and circles.
#include "KxQMap/KxQMapPoly3dCircles.h"
#include "KxQMap/KxQMapPolyDots.h"
#include "KxQMap/KxQMapPolySegments.h"

#include "KxQCore/KxQPoly3dData.h"
#include "KxQCore/KxQPolyData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"

#include <QLineF>
#include <QPainter>

#include <algorithm>

namespace
{
/// The polygon's integer bounds widened by margin; all zero when empty.
KxQDoubleRect widenedBounds(const QPolygon &polygon, double margin)
{
  if (polygon.isEmpty())
    return KxQDoubleRect();
  const QRect b = polygon.boundingRect();
  return KxQDoubleRect(b.left() - margin, b.top() - margin, b.right() + margin,
                       b.bottom() + margin);
}

bool squareMeets(double x, double y, double r, const KxQDoubleRect &rect)
{
  return KxQDoubleRect(x - r, y - r, x + r, y + r).intersects(rect);
}

/// The part of a segment inside rect; false when none.
bool clipSegment(QLineF *line, const KxQDoubleRect &rect)
{
  double t0 = 0;
  double t1 = 1;
  const double dx = line->dx();
  const double dy = line->dy();
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {line->x1() - rect.minX, rect.maxX - line->x1(), line->y1() - rect.minY,
                      rect.maxY - line->y1()};
  for (int i = 0; i < 4; ++i)
  {
    if (p[i] == 0)
    {
      if (q[i] < 0)
        return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  if (t0 > t1)
    return false;
  const QPointF start = line->pointAt(t0);
  const QPointF end = line->pointAt(t1);
  *line = QLineF(start, end);
  return true;
}
} // namespace

// ---------------------------------------------------------------- dots

KxQMapPolyDots::KxQMapPolyDots(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs,
                               KxQMap *map, int layerId)
    : KxQMapPolyItem(subject, prefs, map, layerId, true), myDotSize(10)
{
  connectSubject();
  KxQMapPolyDots::handlePrefsChanged();
}

KxQMapPolyDots::~KxQMapPolyDots() = default;

void KxQMapPolyDots::handlePrefsChanged()
{
  KxQMapPolyItem::handlePrefsChanged();
  if (myPrefs)
    myDotSize = myPrefs->dimension();
}

void KxQMapPolyDots::calcBoundingRect()
{
  myBoundingRect = widenedBounds(myPolygon, myDotSize + 50);
}

QString KxQMapPolyDots::shapeId()
{
  return QStringLiteral("polyDots");
}

void KxQMapPolyDots::draw(KxQMapView *, const KxQDoubleRect &rect, QPainter *painter, int)
{
  if (mySubject == nullptr || !mySubject->isDataCurrent())
    return;
  painter->setPen(Qt::NoPen);
  painter->setBrush(QBrush(myColor, Qt::SolidPattern));
  const double r = myDotSize * 0.5 + 0.5;
  const bool cull = !myBoundingRect.isInIntRange();
  for (const QPoint &p : qAsConst(myPolygon))
    if (!cull || squareMeets(p.x(), p.y(), r, rect))
      painter->drawEllipse(int(p.x() - r), int(p.y() - r), myDotSize, myDotSize);
}

void KxQMapPolyDots::drawShape(const QPointF &center, double width, int, QPainter *painter, int,
                               int)
{
  painter->setPen(Qt::NoPen);
  painter->setBrush(QBrush(myColor, Qt::SolidPattern));
  const double r = std::max(2.0, (myDotSize * 0.5 + 0.5) * 0.05);
  const int n = int(width / (2 * r));
  for (int i = 0; i < n; ++i)
  {
    const int cx = int(center.x() - width / 2 + r + 3 * i * r);
    const int cy = int(center.y());
    painter->drawEllipse(int(cx - r), int(cy - r), int(2 * r), int(2 * r));
  }
}

KxQMapCoordItem *KxQMapPolyDots::clone(KxQCoordDataSubject *subject)
{
  KxQCoordDataSubject *bound = cloneSubjectOfKind<KxQPolyData>(subject);
  return bound ? finishClone(new KxQMapPolyDots(bound, myPrefs, nullptr, myLayerId), bound, subject)
               : nullptr;
}

// ---------------------------------------------------------------- segments

KxQMapPolySegments::KxQMapPolySegments(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs,
                                       KxQMap *map, int layerId)
    : KxQMapPolyItem(subject, prefs, map, layerId, true), myLineWidth(2), myPenStyle(Qt::SolidLine)
{
  connectSubject();
  KxQMapPolySegments::handlePrefsChanged();
}

KxQMapPolySegments::~KxQMapPolySegments() = default;

void KxQMapPolySegments::handlePrefsChanged()
{
  KxQMapPolyItem::handlePrefsChanged();
  if (myPrefs == nullptr)
    return;
  myLineWidth = myPrefs->dimension();
  myPenStyle = myPrefs->penStyle();
}

void KxQMapPolySegments::calcBoundingRect()
{
  myBoundingRect = widenedBounds(myPolygon, myLineWidth * myLineWidth + 50);
}

QString KxQMapPolySegments::shapeId()
{
  return QStringLiteral("polySegments");
}

void KxQMapPolySegments::draw(KxQMapView *, const KxQDoubleRect &rect, QPainter *painter, int level)
{
  if (mySubject && !mySubject->isDataCurrent())
    return;
  painter->setPen(createPen(level, myColor, myLineWidth, Qt::PenStyle(myPenStyle)));
  if (myPolygon.isEmpty())
    return;
  const int pairs = myPolygon.size() / 2;
  if (myBoundingRect.isInIntRange())
  {
    painter->drawLines(myPolygon.constData(), pairs);
    return;
  }
  for (int i = 0; i < pairs; ++i)
  {
    QLineF line(myPolygon.at(2 * i), myPolygon.at(2 * i + 1));
    if (clipSegment(&line, rect))
      painter->drawLine(line);
  }
}

void KxQMapPolySegments::drawShape(const QPointF &center, double width, int, QPainter *painter,
                                   int level, int)
{
  painter->setPen(
      createPen(level, myColor, std::min(double(myLineWidth), width - 2), Qt::SolidLine));
  const int h = int(width / 2);
  painter->drawLine(QPointF(center.x() - h, center.y()), QPointF(center.x() + h, center.y()));
}

KxQMapCoordItem *KxQMapPolySegments::clone(KxQCoordDataSubject *subject)
{
  KxQCoordDataSubject *bound = cloneSubjectOfKind<KxQPolyData>(subject);
  return bound ? finishClone(new KxQMapPolySegments(bound, myPrefs, nullptr, myLayerId), bound,
                             subject)
               : nullptr;
}

// ---------------------------------------------------------------- circles

KxQMapPoly3dCircles::KxQMapPoly3dCircles(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs,
                                         KxQMap *map, int layerId)
    : KxQMapPolyItem(subject, prefs, map, layerId, true)
{
  connectSubject();
  KxQMapPoly3dCircles::handlePrefsChanged();
}

KxQMapPoly3dCircles::~KxQMapPoly3dCircles() = default;

void KxQMapPoly3dCircles::handlePrefsChanged()
{
  KxQMapPolyItem::handlePrefsChanged();
}

void KxQMapPoly3dCircles::updateFromSubject()
{
  KxQMapPolyItem::updateFromSubject();
  if (auto *poly3d = qobject_cast<KxQPoly3dData *>(mySubject))
    myCircles = poly3d->points3d();
}

void KxQMapPoly3dCircles::calcBoundingRect()
{
  myBoundingRect = widenedBounds(myPolygon, 50);
}

QString KxQMapPoly3dCircles::shapeId()
{
  return QStringLiteral("poly3dCircles");
}

void KxQMapPoly3dCircles::draw(KxQMapView *, const KxQDoubleRect &rect, QPainter *painter, int)
{
  if (mySubject == nullptr || !mySubject->isDataCurrent())
    return;
  painter->setPen(Qt::NoPen);
  painter->setBrush(QBrush(myColor, Qt::SolidPattern));
  const bool cull = !myBoundingRect.isInIntRange();
  for (const QVector3D &c : myCircles)
  {
    const double r = c.z();
    if (cull && !squareMeets(c.x(), c.y(), r, rect))
      continue;
    painter->drawEllipse(int(c.x() - r), int(c.y() - r), int(2 * r), int(2 * r));
  }
}

void KxQMapPoly3dCircles::drawShape(const QPointF &center, double width, int, QPainter *painter,
                                    int, int)
{
  painter->setPen(Qt::NoPen);
  painter->setBrush(QBrush(myColor, Qt::SolidPattern));
  const double r = width / 3;
  const int cx = int(center.x() - width / 2 + r);
  const int cy = int(center.y());
  painter->drawEllipse(int(cx - r), int(cy - r), int(2 * r), int(2 * r));
}

KxQMapCoordItem *KxQMapPoly3dCircles::clone(KxQCoordDataSubject *subject)
{
  KxQCoordDataSubject *bound = cloneSubjectOfKind<KxQPoly3dData>(subject);
  return bound ? finishClone(new KxQMapPoly3dCircles(bound, myPrefs, nullptr, myLayerId), bound,
                             subject)
               : nullptr;
}
