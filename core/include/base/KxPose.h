#ifndef KXPOSE_H
#define KXPOSE_H

/// A position (millimetres) and heading (degrees, kept in (-180, 180]).
class KxPose
{
public:
  KxPose(double x = 0, double y = 0, double th = 0);
  virtual ~KxPose();
  KxPose(const KxPose &other) = default;
  KxPose &operator=(const KxPose &other) = default;

  /// Copies x and y, and the heading wrapped.
  virtual void set(const KxPose &other);
  /// Stores the values, the heading wrapped.
  virtual void set(double x, double y, double th);
  virtual double distanceTo(const KxPose &other) const;
  virtual double squaredDistanceTo(const KxPose &other) const;
  /// Direction to other in degrees (not wrapped further).
  virtual double angleTo(const KxPose &other) const;
  /// Logs "x y th" at level Terse.
  virtual void logValues() const;
  virtual KxPose operator+(const KxPose &other) const;
  virtual KxPose operator-(const KxPose &other) const;
  /// All three values differ by less than KxUtil::epsilon.
  virtual bool operator==(const KxPose &other) const;
  /// Any value differs by more than KxUtil::epsilon. A difference of
  /// exactly epsilon is neither equal nor unequal.
  virtual bool operator!=(const KxPose &other) const;
  /// By x, then y, then th; the first difference beyond epsilon decides.
  virtual bool operator<(const KxPose &other) const;

  double getX() const { return myX; }
  double getY() const { return myY; }
  double getTh() const { return myTh; }
  void setX(double x) { myX = x; }
  void setY(double y) { myY = y; }
  /// Stores the heading wrapped.
  void setTh(double th);

protected:
  double myX;
  double myY;
  double myTh;
};

#endif // KXPOSE_H
