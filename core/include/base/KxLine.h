#ifndef KXLINE_H
#define KXLINE_H

#include "base/KxPose.h"

/// An infinite line: the points (x, y) with a*x + b*y = c.
class KxLine
{
public:
  KxLine(double a = 0, double b = 0, double c = 0);
  virtual ~KxLine();
  KxLine(const KxLine &other) = default;
  KxLine &operator=(const KxLine &other) = default;

  /// Distance from p to the line; -1 when the line is degenerate.
  virtual double perpendicularDistance(const KxPose &p) const;
  /// The same squared; -1 when the line is degenerate.
  virtual double perpendicularSquaredDistance(const KxPose &p) const;
  /// All coefficients within (or exactly at) epsilon.
  virtual bool operator==(const KxLine &other) const;
  virtual bool operator!=(const KxLine &other) const;

  /// Foot of the perpendicular from p; false when the line is degenerate.
  bool perpendicularPoint(const KxPose &p, KxPose *foot) const;

  void setLine(double a, double b, double c);
  double getA() const { return myA; }
  double getB() const { return myB; }
  double getC() const { return myC; }

protected:
  double myA;
  double myB;
  double myC;
};

#endif // KXLINE_H
