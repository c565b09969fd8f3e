#ifndef KXLINESEGMENT3D_H
#define KXLINESEGMENT3D_H

#include <opencv2/core/matx.hpp>

/// A 3-D point or vector in millimetres (x, y on the floor, z up).
typedef cv::Vec<double, 3> KxPoint3d;

/// Two 3-D points; a camera ray runs from the camera point (start) through
/// a point on the ray (end).
class KxLineSegment3d
{
public:
  KxLineSegment3d() : myStart(0, 0, 0), myEnd(0, 0, 0) {}
  KxLineSegment3d(const KxPoint3d &start, const KxPoint3d &end) : myStart(start), myEnd(end) {}

  KxPoint3d getStart() const { return myStart; }
  KxPoint3d getEnd() const { return myEnd; }
  void setStart(const KxPoint3d &start) { myStart = start; }
  void setEnd(const KxPoint3d &end) { myEnd = end; }

private:
  KxPoint3d myStart;
  KxPoint3d myEnd;
};

#endif // KXLINESEGMENT3D_H
