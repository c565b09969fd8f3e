#ifndef KXQDOUBLERECT_H
#define KXQDOUBLERECT_H

#include <QPointF>
#include <QRect>

/// Axis-aligned box in map coordinates (millimetres, y upwards). All bounds
/// are closed. The all-zero box stands for "no bounds".
class KxQDoubleRect
{
public:
  KxQDoubleRect(double minX = 0, double minY = 0, double maxX = 0, double maxY = 0)
      : minX(minX), minY(minY), maxX(maxX), maxY(maxY)
  {
  }

  /// The box of two corners in any order.
  static KxQDoubleRect fromCorners(double x1, double y1, double x2, double y2);

  bool contains(double x, double y) const;
  bool contains(const QPointF &point) const { return contains(point.x(), point.y()); }
  /// Touching edges intersect; the all-zero box as other never does.
  bool intersects(const KxQDoubleRect &other) const;
  /// The overlap, or the all-zero box when there is none.
  KxQDoubleRect intersected(const KxQDoubleRect &other) const;
  /// The smallest box holding both (the all-zero box takes in the origin).
  KxQDoubleRect united(const KxQDoubleRect &other) const;
  bool isFinite() const;
  /// Safe to convert to integer rectangles.
  bool isInIntRange() const;

  // Integer rectangles: origins are taken to the floor, sizes rounded.
  QRect toRect() const;
  QRect toRectGrown() const;
  QRect toRectShrunk() const;

  bool operator==(const KxQDoubleRect &other) const
  {
    return minX == other.minX && minY == other.minY && maxX == other.maxX && maxY == other.maxY;
  }
  bool operator!=(const KxQDoubleRect &other) const { return !(*this == other); }

  double minX;
  double minY;
  double maxX;
  double maxY;
};

namespace KxQ
{
/// Bounds (left, top, right, bottom) of an integer rectangle, right and bottom
/// being its last column and row.
KxQDoubleRect boundsFromRect(const QRect &rect);
bool isZeroBounds(const KxQDoubleRect &rect);
bool isEmptyBounds(const KxQDoubleRect &rect);
} // namespace KxQ

#endif // KXQDOUBLERECT_H
