#ifndef KXGEOMETRY3D_H
#define KXGEOMETRY3D_H

#include "KxVideoEx/KxLineSegment3d.h"

#include <vector>

/// The small 3-D toolkit of the light processing: plain value computations.
/// Angles are degrees; spherical vectors are (r, phi, th) with phi from +z
/// and th in the floor plane from +x towards +y. Degrees and radians convert
/// with PI = 3.1415927.
namespace KxGeometry3d
{
constexpr double PI = 3.1415927;
inline double degToRad(double deg)
{
  return deg * PI / 180.0;
}
inline double radToDeg(double rad)
{
  return rad * 180.0 / PI;
}

/// (r sin phi cos th, r sin phi sin th, r cos phi).
KxPoint3d toCartesian(const KxPoint3d &spherical);
/// (r, phi, th) of a point; phi 0 for the origin (180 when acos fails),
/// th 0 when x is exactly 0.
KxPoint3d toSpherical(const KxPoint3d &p);
KxPoint3d cross(const KxPoint3d &a, const KxPoint3d &b);
double distance(const KxPoint3d &a, const KxPoint3d &b);
double distanceXY(const KxPoint3d &a, const KxPoint3d &b);
void translate(KxPoint3d &p, double dx, double dy, double dz);
/// Turns p counter-clockwise (seen from above) about the z axis.
KxPoint3d rotateAboutZ(const KxPoint3d &p, double degrees);
/// In place; false only for a null point.
bool rotateAboutZ(KxPoint3d *p, double degrees);
bool rotatePointList(std::vector<KxPoint3d> *list, double degrees);
bool translatePointList(std::vector<KxPoint3d> *list, double dx, double dy, double dz);
/// v as a row vector times the upper-left 3x3 block of a row-major 4x4 matrix.
KxPoint3d multiplyRow(const KxPoint3d &v, const double m[16]);
/// Whether a lies strictly between start and end (all wrapped); a range
/// with start > end crosses +-180; start == end is empty.
bool isAngleBetween(double a, double start, double end);
double segmentLength(const KxLineSegment3d &s);
KxPoint3d segmentMidpoint(const KxLineSegment3d &s);
/// Projection of q on the unbounded line of s; false for a degenerate line.
bool projectOnLine(const KxLineSegment3d &s, const KxPoint3d &q, KxPoint3d *out);
/// Distance of q from the line of s; -1 for a degenerate line.
double distanceToLine(const KxLineSegment3d &s, const KxPoint3d &q);
/// Where the ray's line meets the plane z = h; false when the ray is level
/// or the plane lies behind its start (or at it).
bool intersectAtHeight(const KxLineSegment3d &s, double h, KxPoint3d *out);
/// Shortest segment between the infinite lines of a and b; false when a
/// line is degenerate or the lines are parallel.
bool closestPoints(const KxLineSegment3d &a, const KxLineSegment3d &b, KxLineSegment3d *out);
/// Component-wise extent; false for an empty list (min +inf, max -inf).
bool boundingBox(const std::vector<KxPoint3d> &points, KxPoint3d *min, KxPoint3d *max);
/// Angle in degrees between the floor projections of the two directions;
/// 0 when their dot product is exactly 0.
double angleBetweenXY(const KxLineSegment3d &s1, const KxLineSegment3d &s2);
void logSegment(const KxLineSegment3d &s, const char *label);
} // namespace KxGeometry3d

#endif // KXGEOMETRY3D_H
