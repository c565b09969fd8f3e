#include "KxQCore/KxQGeometry.h"

#include "KxQCore/KxQGlobal.h"

#include <cmath>
#include <cstdint>

namespace
{
const char *UNIT = "KxQCore/KxQGeometry";

// Cohen-Sutherland outcodes.
enum
{
  OUT_LEFT = 1,
  OUT_RIGHT = 2,
  OUT_BOTTOM = 4,
  OUT_TOP = 8
};

int outCode(const QPointF &p, const KxQDoubleRect &r)
{
  int code = 0;
  if (p.y() > r.maxY)
    code |= OUT_TOP;
  else if (p.y() < r.minY)
    code |= OUT_BOTTOM;
  if (p.x() > r.maxX)
    code |= OUT_RIGHT;
  else if (p.x() < r.minX)
    code |= OUT_LEFT;
  return code;
}

bool isBetween(double v, double end1, double end2)
{
  return (end1 <= end2) ? (end1 <= v && v <= end2) : (end2 <= v && v <= end1);
}

bool isWithinSegment(const QPointF &p, const QPointF &s1, const QPointF &s2)
{
  return isBetween(p.x(), s1.x(), s2.x()) && isBetween(p.y(), s1.y(), s2.y());
}

// Where a vertical segment at x meets the line y = m x + c of segment s:
// counted when x lies within s and the point within both segments' y values.
bool crossVertical(double x, const QPointF &v1, const QPointF &v2, const QPointF &s1,
                   const QPointF &s2, double m, double c, QPointF *point)
{
  if (!isBetween(x, s1.x(), s2.x()))
    return false;
  const QPointF candidate(x, x * m + c);
  if (!isBetween(candidate.y(), s1.y(), s2.y()) || !isBetween(candidate.y(), v1.y(), v2.y()))
    return false;
  *point = candidate;
  return true;
}

int truncToInt(double v)
{
  return int(std::trunc(v));
}

// Inner side of an axis-aligned clip edge.
bool isInsideEdge(const QPoint &p, const QPoint &s, const QPoint &e)
{
  if (e.x() > s.x())
    return p.y() >= s.y();
  if (e.x() < s.x())
    return p.y() <= s.y();
  if (e.y() > s.y())
    return p.x() <= e.x();
  if (e.y() < s.y())
    return p.x() >= e.x();
  return false;
}

QPoint edgeCrossing(const QPoint &prev, const QPoint &cur, const QPoint &s, const QPoint &e)
{
  if (s.y() != e.y())
  {
    // Vertical edge.
    if (!KXQ_ASSERT_TEXT(cur.x() != prev.x(), "testPt1.x() != testPt0.x()", UNIT))
      return prev;
    const double x = s.x();
    const double y = prev.y() + double(cur.y() - prev.y()) * (x - prev.x()) / (cur.x() - prev.x());
    return QPoint(truncToInt(x), truncToInt(y));
  }
  if (!KXQ_ASSERT_TEXT(cur.y() != prev.y(), "testPt1.y() != testPt0.y()", UNIT))
    return prev;
  const double y = s.y();
  const double x = prev.x() + (y - prev.y()) * double(cur.x() - prev.x()) / (cur.y() - prev.y());
  return QPoint(truncToInt(x), truncToInt(y));
}
} // namespace

namespace KxQ
{
int clipLineToRect(QPointF &p1, QPointF &p2, const KxQDoubleRect &rect)
{
  int code1 = outCode(p1, rect);
  int code2 = outCode(p2, rect);
  int result = CLIP_INSIDE;
  for (;;)
  {
    if (code1 == 0 && code2 == 0)
      return result;
    if ((code1 & code2) != 0)
      return CLIP_OUTSIDE;
    result = CLIP_CUT;
    const bool first = code1 != 0;
    const int code = first ? code1 : code2;
    const double x1 = p1.x(), y1 = p1.y(), x2 = p2.x(), y2 = p2.y();
    double x = 0;
    double y = 0;
    if (code & (OUT_TOP | OUT_BOTTOM))
    {
      y = (code & OUT_TOP) ? rect.maxY : rect.minY;
      x = x1 + (y - y1) * (x2 - x1) / (y2 - y1);
    }
    else
    {
      x = (code & OUT_RIGHT) ? rect.maxX : rect.minX;
      y = y1 + (y2 - y1) * (x - x1) / (x2 - x1);
    }
    if (first)
    {
      p1 = QPointF(x, y);
      code1 = outCode(p1, rect);
    }
    else
    {
      p2 = QPointF(x, y);
      code2 = outCode(p2, rect);
    }
  }
}

bool segmentIntersection(const QPointF &a1, const QPointF &a2, const QPointF &b1, const QPointF &b2,
                         QPointF *out)
{
  const bool aVertical = a1.x() == a2.x();
  const bool bVertical = b1.x() == b2.x();
  const double mA = aVertical ? 0.0 : (a2.y() - a1.y()) / (a2.x() - a1.x());
  const double mB = bVertical ? 0.0 : (b2.y() - b1.y()) / (b2.x() - b1.x());
  const double cA = a1.y() - a1.x() * mA;
  const double cB = b1.y() - b1.x() * mB;

  bool found = false;
  QPointF point;
  if (!aVertical && !bVertical)
  {
    if (mA != mB)
    {
      const double x = (cB - cA) / (mA - mB);
      const double y = x * mA + cA;
      if (isBetween(x, a1.x(), a2.x()) && isBetween(x, b1.x(), b2.x()) &&
          isBetween(y, a1.y(), a2.y()) && isBetween(y, b1.y(), b2.y()))
      {
        *out = QPointF(x, y);
        return true;
      }
      return false;
    }
  }
  else if (!aVertical)
    found = crossVertical(b1.x(), b1, b2, a1, a2, mA, cA, &point);
  else if (!bVertical)
    found = crossVertical(a1.x(), a1, a2, b1, b2, mB, cB, &point);
  else if (a1.x() == b1.x())
  {
    if (isBetween(a1.y(), b1.y(), b2.y()))
    {
      point = a1;
      found = true;
    }
    else if (isBetween(a2.y(), b1.y(), b2.y()))
    {
      point = a2;
      found = true;
    }
  }

  // Parallel lines on one line, and the vertical cases: an end of the second
  // segment that lies on the first.
  if (cA == cB)
  {
    if (isWithinSegment(b1, a1, a2))
    {
      point = b1;
      found = true;
    }
    else if (isWithinSegment(b2, a1, a2))
    {
      point = b2;
      found = true;
    }
  }
  if (found && out != nullptr)
    *out = point;
  return found;
}

int clipLineToPolygon(QPointF &p1, QPointF &p2, const QPolygon &polygon)
{
  int crossings = 0;
  QPointF first;
  QPointF latest;
  const int n = polygon.size();
  for (int i = 0; i < n; ++i)
  {
    const QPointF edgeStart = (i == 0) ? QPointF(polygon.at(n - 1)) : QPointF(polygon.at(i - 1));
    const QPointF edgeEnd(polygon.at(i));
    QPointF crossing;
    if (segmentIntersection(p1, p2, edgeStart, edgeEnd, &crossing))
    {
      if (crossings == 0)
        first = crossing;
      else
        latest = crossing;
      ++crossings;
    }
  }

  if (crossings == 2)
  {
    if (p1 == p2)
      return CLIP_CUT;
    bool firstComesFirst = true;
    if (p1.x() != p2.x())
      firstComesFirst = (p2.x() > p1.x()) ? first.x() <= latest.x() : first.x() >= latest.x();
    else
      firstComesFirst = (p2.y() > p1.y()) ? first.y() <= latest.y() : first.y() >= latest.y();
    p1 = firstComesFirst ? first : latest;
    p2 = firstComesFirst ? latest : first;
    return CLIP_CUT;
  }

  if (polygon.isEmpty())
    return CLIP_OUTSIDE;
  const bool p1Inside = isPointInPolygon(QPoint(truncToInt(p1.x()), truncToInt(p1.y())), polygon);
  const bool p2Inside = isPointInPolygon(QPoint(truncToInt(p2.x()), truncToInt(p2.y())), polygon);
  if (crossings == 0)
    return (p1Inside && p2Inside) ? CLIP_INSIDE : CLIP_OUTSIDE;
  if (crossings == 1)
  {
    if (p1Inside)
    {
      p2 = first;
      return CLIP_CUT;
    }
    if (p2Inside)
    {
      p1 = first;
      return CLIP_CUT;
    }
  }
  return CLIP_OUTSIDE;
}

QPolygon clipPolygonToEdge(const QPolygon &polygon, const QPoint &edgeStart, const QPoint &edgeEnd)
{
  if (!KXQ_ASSERT_TEXT(!polygon.isEmpty(), "!inPoints.isEmpty()", UNIT))
    return polygon;
  QPolygon result;
  QPoint prev = polygon.last();
  bool prevInside = isInsideEdge(prev, edgeStart, edgeEnd);
  for (const QPoint &cur : polygon)
  {
    const bool curInside = isInsideEdge(cur, edgeStart, edgeEnd);
    if (curInside && !prevInside)
    {
      result.append(edgeCrossing(prev, cur, edgeStart, edgeEnd));
      result.append(cur);
    }
    else if (curInside)
      result.append(cur);
    else if (prevInside)
      result.append(edgeCrossing(prev, cur, edgeStart, edgeEnd));
    prev = cur;
    prevInside = curInside;
  }
  return result;
}

QPolygon clipPolygonToRect(const QPolygon &polygon, const KxQDoubleRect &rect)
{
  const int minX = truncToInt(rect.minX);
  const int minY = truncToInt(rect.minY);
  const int maxX = truncToInt(rect.maxX);
  const int maxY = truncToInt(rect.maxY);
  const QPoint corners[5] = {QPoint(minX, minY), QPoint(maxX, minY), QPoint(maxX, maxY),
                             QPoint(minX, maxY), QPoint(minX, minY)};
  QPolygon result = polygon;
  for (int i = 0; i < 4 && !result.isEmpty(); ++i)
    result = clipPolygonToEdge(result, corners[i], corners[i + 1]);
  return result;
}

bool isPointInPolygon(const QPoint &point, const QPolygon &polygon)
{
  if (!KXQ_ASSERT_TEXT(polygon.count() > 0, "polyPoints.count() > 0", UNIT))
    return false;
  // 64-bit intermediates: the product of two coordinate spans overflows 32
  // bits once a map is wider than about 46 m.
  const int64_t px = point.x();
  const int64_t py = point.y();
  bool inside = false;
  const int n = polygon.size();
  for (int i = 0, j = n - 1; i < n; j = i++)
  {
    const int64_t xi = polygon.at(i).x(), yi = polygon.at(i).y();
    const int64_t xj = polygon.at(j).x(), yj = polygon.at(j).y();
    if (((yi <= py) && (py < yj)) || ((yj <= py) && (py < yi)))
    {
      if (px < xi + (py - yi) * (xj - xi) / (yj - yi))
        inside = !inside;
    }
  }
  return inside;
}

double lineLength(const QPoint &p0, const QPoint &p1)
{
  const double dx = double(p1.x()) - p0.x();
  const double dy = double(p1.y()) - p0.y();
  return std::floor(std::sqrt(dx * dx + dy * dy) + 0.5);
}

double directionOf(double dx, double dy, double ifZero)
{
  if (dx != 0)
  {
    double degrees = std::atan(dy / dx) / RADIANS_PER_DEGREE;
    if (dx < 0)
      degrees += 180;
    return degrees;
  }
  if (dy > 0)
    return 90;
  if (dy < 0)
    return 270;
  return ifZero;
}

double lineAngle(const QPoint &p0, const QPoint &p1)
{
  return directionOf(double(p1.x()) - p0.x(), double(p1.y()) - p0.y(), 0);
}
} // namespace KxQ
