#ifndef KXQGEOMETRY_H
#define KXQGEOMETRY_H

#include "KxQCore/KxQDoubleRect.h"

#include <QPoint>
#include <QPointF>
#include <QPolygon>

namespace KxQ
{
/// Results of the line clippers.
enum ClipResult
{
  CLIP_OUTSIDE = 0, ///< nothing of the line is inside
  CLIP_CUT = 1,     ///< the points now hold the part inside
  CLIP_INSIDE = 2   ///< wholly inside, unchanged
};

int clipLineToRect(QPointF &p1, QPointF &p2, const KxQDoubleRect &rect);
int clipLineToPolygon(QPointF &p1, QPointF &p2, const QPolygon &polygon);
/// Whether segments a1-a2 and b1-b2 meet; the meeting point goes to out.
bool segmentIntersection(const QPointF &a1, const QPointF &a2, const QPointF &b1, const QPointF &b2,
                         QPointF *out);
/// The part of the polygon on the inner side of one axis-aligned edge.
QPolygon clipPolygonToEdge(const QPolygon &polygon, const QPoint &edgeStart, const QPoint &edgeEnd);
QPolygon clipPolygonToRect(const QPolygon &polygon, const KxQDoubleRect &rect);
/// Even-odd test in integers; exact for any int coordinates.
bool isPointInPolygon(const QPoint &point, const QPolygon &polygon);
/// Degrees per radian as the map code has always used it (pi as 3.1415926535).
const double RADIANS_PER_DEGREE = 0.017453292519444445;
/// Direction of the vector (dx, dy) in degrees, in (-90, 270); ifZero for
/// the zero vector.
double directionOf(double dx, double dy, double ifZero);
/// Distance rounded to a whole number.
double lineLength(const QPoint &p0, const QPoint &p1);
/// Direction from p0 to p1 in degrees, in (-90, 270).
double lineAngle(const QPoint &p0, const QPoint &p1);
} // namespace KxQ

#endif // KXQGEOMETRY_H
