#ifndef KXTRANSFORM_H
#define KXTRANSFORM_H

#include "base/KxPose.h"

/// A rigid 2-D transform applied to poses; the default is the identity.
class KxTransform
{
public:
  KxTransform();
  /// Translation (x, y) and rotation th in degrees.
  KxTransform(double x, double y, double th);
  virtual ~KxTransform();
  KxTransform(const KxTransform &other) = default;
  KxTransform &operator=(const KxTransform &other) = default;

  /// x' = x cos + y sin + tx, y' = y cos - x sin + ty, th' = th + ta.
  KxPose apply(const KxPose &source) const;

  double getX() const { return myX; }
  double getY() const { return myY; }
  double getTh() const { return myTh; }

protected:
  double myX;
  double myY;
  double myTh;
  double myCos;
  double mySin;
};

#endif // KXTRANSFORM_H
