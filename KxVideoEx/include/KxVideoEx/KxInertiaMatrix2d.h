#ifndef KXINERTIAMATRIX2D_H
#define KXINERTIAMATRIX2D_H

#include "KxVideoEx/KxLineSegment3d.h"

/// Second moments of a 2-D point set; gives the orientation of its
/// principal axis.
class KxInertiaMatrix2d
{
public:
  KxInertiaMatrix2d() {}
  virtual ~KxInertiaMatrix2d() {}
  KxInertiaMatrix2d(const KxInertiaMatrix2d &) = default;
  KxInertiaMatrix2d &operator=(const KxInertiaMatrix2d &) = default;

  /// Sums back to 0 (the form flag stays).
  virtual void reset();
  /// Adds the point's x and y.
  virtual void addPoint(const KxPoint3d &p);
  /// Orientation in degrees: half atan2(2 b, a - d) in inertia form.
  virtual double getAngle();

private:
  double myA = 0; // sum of y^2
  double myB = 0; // xy term
  double myC = 0; // xy term
  double myD = 0; // sum of x^2
  bool myInertiaForm = false;
};

#endif // KXINERTIAMATRIX2D_H
