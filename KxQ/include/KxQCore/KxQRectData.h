#ifndef KXQRECTDATA_H
#define KXQRECTDATA_H

#include "KxQCore/KxQCoordDataSubject.h"

#include <QTransform>

#include <vector>

/// A map object made of a rectangle that may be rotated. Its corners are
/// kept in a local frame with a placement matrix (rotation, then
/// translation); the four map corners are always the images of the local
/// corners.
class KxQRectData : public KxQCoordDataSubject
{
  Q_OBJECT

public:
  enum
  {
    SIGNAL_ROTATION_CHANGED = 79385
  };

  /// The exact local frame and placement, for putting a rectangle back
  /// where it was without the rounding of a turn back.
  struct Placement
  {
    std::vector<QPointF> localCorners;
    double x = 0;
    double y = 0;
    double rotation = 0;
  };

  KxQRectData(int robotId = 0, bool tagRequired = false);

  KxQCoordDataSubject *clone(const char *newTag) override;
  void copyDataTo(KxQCoordDataSubject *target, const char *newTag) override;
  void moveBy(double dx, double dy) override;
  void moveByUnlocked(double dx, double dy) override;
  void transform(const QTransform &matrix, bool notify) override;

  /// Map corner 0 to 3, rounded.
  virtual QPoint corner(int index);
  virtual QPoint center();
  virtual QPoint firstCorner();
  virtual QPoint thirdCorner();
  virtual const QTransform &matrix();
  /// Local corners 0 and 2 as a normalised rectangle.
  virtual KxQDoubleRect localRect();
  virtual double rotation();
  /// Two opposite corners in map coordinates (rotations of whole quarter
  /// turns only).
  virtual void setCornerPoints(const QPoint &p1, const QPoint &p2);
  /// Drags one corner; the rectangle never gets a negative width or height.
  virtual void setCorner(int index, const QPoint &mapPoint);
  /// Turns about the centre of the map bounding box; the rotation stays in
  /// [0, 360).
  virtual void rotateBy(double degrees);
  virtual void setRotation(double degrees);
  virtual Placement placement();
  /// Restores a placement taken earlier; notifies as a turn does.
  virtual void setPlacement(const Placement &placement);
  /// No notification: callers post one.
  virtual void setRect(const QPoint &p1, const QPoint &p2, double rotation);
  virtual void normalizeLocalCoords();
  virtual void postRotationChanged();
  virtual void updateGlobalPoints();
  /// Without lock or notification.
  virtual void setLocalRect(const QPoint &p1, const QPoint &p2);

protected:
  void customEvent(QEvent *event) override;

  std::vector<QPointF> myLocalCorners;
  double myX;
  double myY;
  double myRotation;
  QTransform myMatrix;

private:
  void rebuildMatrix(double x, double y);
  /// (x1, y1), (x2, y1), (x2, y2), (x1, y2).
  void setLocalCorners(double x1, double y1, double x2, double y2);
  QPointF mappedBoxCenter(const QTransform &matrix);
};

#endif // KXQRECTDATA_H
