#include "KxQCore/KxQWMatrix.h"

#include "KxQCore/KxQGeometry.h"
#include "KxQCore/KxQGlobal.h"

#include "base/KxMath.h"

#include <algorithm>
#include <cmath>

namespace
{
const char *UNIT = "KxQCore/KxQWMatrix";
} // namespace

KxPose KxQWMatrix::mapPose(const KxPose &pose) const
{
  double x = 0;
  double y = 0;
  mapPoint(pose.getX(), pose.getY(), &x, &y);
  return KxPose(x, y, KxMath::wrapDegrees(mapHeading(pose.getTh())));
}

void KxQWMatrix::mapPoint(double x, double y, double *toX, double *toY) const
{
  qreal tx = 0;
  qreal ty = 0;
  map(x, y, &tx, &ty);
  if (toX != nullptr)
    *toX = tx;
  if (toY != nullptr)
    *toY = ty;
}

QPointF KxQWMatrix::mapPoint(const QPointF &point) const
{
  return map(point);
}

QPoint KxQWMatrix::mapPoint(const QPoint &point) const
{
  return map(point);
}

double KxQWMatrix::mapHeading(double degrees) const
{
  if (m11() == 1 && m22() == 1 && m12() == 0 && m21() == 0)
    return degrees;
  const double radians = degrees * KxQ::RADIANS_PER_DEGREE;
  const QPointF origin = map(QPointF(0, 0));
  const QPointF tip = map(QPointF(250 * std::cos(radians), 250 * std::sin(radians)));
  return KxQ::directionOf(tip.x() - origin.x(), tip.y() - origin.y(), degrees);
}

void KxQWMatrix::mapPoints(std::vector<QPointF> *toPoints, const std::vector<QPointF> &points) const
{
  if (!KXQ_ASSERT(toPoints != NULL, UNIT))
    return;
  toPoints->resize(points.size());
  for (size_t i = 0; i < points.size(); ++i)
    (*toPoints)[i] = map(points[i]);
}

KxQDoubleRect KxQWMatrix::mapRect(const KxQDoubleRect &rect) const
{
  if (m12() == 0 && m21() == 0)
  {
    const QPointF a = map(QPointF(rect.minX, rect.minY));
    const QPointF b = map(QPointF(rect.maxX, rect.maxY));
    return KxQDoubleRect::fromCorners(a.x(), a.y(), b.x(), b.y());
  }
  const QPointF corners[4] = {
      map(QPointF(rect.minX, rect.minY)), map(QPointF(rect.maxX, rect.minY)),
      map(QPointF(rect.maxX, rect.maxY)), map(QPointF(rect.minX, rect.maxY))};
  KxQDoubleRect result(corners[0].x(), corners[0].y(), corners[0].x(), corners[0].y());
  for (const QPointF &c : corners)
  {
    result.minX = std::min(result.minX, c.x());
    result.minY = std::min(result.minY, c.y());
    result.maxX = std::max(result.maxX, c.x());
    result.maxY = std::max(result.maxY, c.y());
  }
  return result;
}
