#include "KxQCore/KxQDoubleRect.h"

#include "base/KxUtil.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace
{
// Conversions clamp to the int range (NaN gives 0) so that a caller who did
// not check isInIntRange gets a wrong rectangle, never undefined behaviour.
int clampToInt(double v)
{
  if (std::isnan(v))
    return 0;
  if (v <= double(INT_MIN))
    return INT_MIN;
  if (v >= double(INT_MAX))
    return INT_MAX;
  return int(v);
}

// Origins go to the floor: a rectangle in negative coordinates then still
// starts at or before its bounds (for positive values this is truncation).
int floorInt(double v)
{
  return clampToInt(std::floor(v));
}

// Nearest integer, halves upward.
int roundInt(double v)
{
  return clampToInt(std::floor(v + 0.5));
}
} // namespace

KxQDoubleRect KxQDoubleRect::fromCorners(double x1, double y1, double x2, double y2)
{
  return KxQDoubleRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

bool KxQDoubleRect::contains(double x, double y) const
{
  return minX <= x && x <= maxX && minY <= y && y <= maxY;
}

bool KxQDoubleRect::intersects(const KxQDoubleRect &other) const
{
  if (KxQ::isZeroBounds(other))
    return false;
  return std::min(maxX, other.maxX) >= std::max(minX, other.minX) &&
         std::min(maxY, other.maxY) >= std::max(minY, other.minY);
}

KxQDoubleRect KxQDoubleRect::intersected(const KxQDoubleRect &other) const
{
  if (!intersects(other))
    return KxQDoubleRect();
  return fromCorners(std::max(minX, other.minX), std::max(minY, other.minY),
                     std::min(maxX, other.maxX), std::min(maxY, other.maxY));
}

KxQDoubleRect KxQDoubleRect::united(const KxQDoubleRect &other) const
{
  return fromCorners(std::min(minX, other.minX), std::min(minY, other.minY),
                     std::max(maxX, other.maxX), std::max(maxY, other.maxY));
}

bool KxQDoubleRect::isFinite() const
{
  const double inf = std::numeric_limits<double>::infinity();
  return minX > -inf && maxX < inf && minY > -inf && maxY < inf;
}

bool KxQDoubleRect::isInIntRange() const
{
  return minX > -2147483548.0 && maxX < 2147483547.0 && minY > -2147483548.0 && maxY < 2147483547.0;
}

QRect KxQDoubleRect::toRect() const
{
  return QRect(floorInt(minX), floorInt(minY), roundInt(maxX - minX + 1),
               roundInt(maxY - minY + 1));
}

QRect KxQDoubleRect::toRectGrown() const
{
  return QRect(floorInt(minX - 1), floorInt(minY - 1), roundInt(maxX - minX + 3),
               roundInt(maxY - minY + 3));
}

QRect KxQDoubleRect::toRectShrunk() const
{
  return QRect(roundInt(minX + 1), roundInt(minY + 1), floorInt(maxX - minX - 1),
               floorInt(maxY - minY - 1));
}

namespace KxQ
{
KxQDoubleRect boundsFromRect(const QRect &rect)
{
  return KxQDoubleRect::fromCorners(rect.left(), rect.top(), rect.right(), rect.bottom());
}

bool isZeroBounds(const KxQDoubleRect &rect)
{
  const double eps = KxUtil::epsilon();
  return std::fabs(rect.minX) < eps && std::fabs(rect.minY) < eps && std::fabs(rect.maxX) < eps &&
         std::fabs(rect.maxY) < eps;
}

bool isEmptyBounds(const KxQDoubleRect &rect)
{
  const double eps = KxUtil::epsilon();
  return std::fabs(rect.maxX - rect.minX) < eps || std::fabs(rect.maxY - rect.minY) < eps;
}
} // namespace KxQ
