#ifndef KXLINESEGMENT_H
#define KXLINESEGMENT_H

#include "base/KxLine.h"
#include "base/KxPose.h"

/// A line segment between two end points, with its line.
class KxLineSegment
{
public:
  KxLineSegment(double x1 = 0, double y1 = 0, double x2 = 0, double y2 = 0);
  virtual ~KxLineSegment();
  KxLineSegment(const KxLineSegment &other) = default;
  KxLineSegment &operator=(const KxLineSegment &other) = default;

  /// Distance from p to the foot of its perpendicular when that foot lies
  /// on the segment; otherwise -1.
  virtual double perpendicularDistance(const KxPose &p) const;
  virtual double perpendicularSquaredDistance(const KxPose &p) const;
  /// All four coordinates differ by less than epsilon.
  virtual bool operator==(const KxLineSegment &other) const;
  virtual bool operator!=(const KxLineSegment &other) const;
  /// By x1, y1, x2, y2; the first difference beyond epsilon decides.
  virtual bool operator<(const KxLineSegment &other) const;

  /// Where the segment meets line; false for parallel lines or when the
  /// crossing is off the segment.
  bool intersects(const KxLine *line, KxPose *point) const;
  /// Where the two segments cross; false when parallel or off either.
  bool intersects(const KxLineSegment *other, KxPose *point) const;
  /// Whether a point on the segment's line lies between its end points.
  bool spansPoint(const KxPose &p) const;
  /// Perpendicular distance when the foot is on the segment, otherwise the
  /// distance to the nearer end point rounded to a whole number.
  double distanceTo(const KxPose &p) const;
  KxPose midPoint() const;
  KxPose endPoint1() const;
  KxPose endPoint2() const;

  void newEndPoints(double x1, double y1, double x2, double y2);
  double getX1() const { return myX1; }
  double getY1() const { return myY1; }
  double getX2() const { return myX2; }
  double getY2() const { return myY2; }
  const KxLine *getLine() const { return &myLine; }

protected:
  bool intersectsLine(double a2, double b2, double c2, KxPose *point) const;

  double myX1;
  double myY1;
  double myX2;
  double myY2;
  KxLine myLine;
};

#endif // KXLINESEGMENT_H
