#ifndef KXQWMATRIX_H
#define KXQWMATRIX_H

#include "KxQCore/KxQDoubleRect.h"

#include "base/KxPose.h"

#include <QPoint>
#include <QPointF>
#include <QTransform>

#include <vector>

/// A 2-D affine transform (a point maps to (m11 x + m21 y + dx,
/// m12 x + m22 y + dy)) that also maps poses, headings, point lists and
/// bounding boxes. Holds no data of its own.
class KxQWMatrix : public QTransform
{
public:
  KxQWMatrix() = default;
  KxQWMatrix(const QTransform &other) : QTransform(other) {}
  KxQWMatrix(double m11, double m12, double m21, double m22, double dx, double dy)
      : QTransform(m11, m12, m21, m22, dx, dy)
  {
  }

  /// Position mapped, heading mapped and wrapped into (-180, 180].
  KxPose mapPose(const KxPose &pose) const;
  void mapPoint(double x, double y, double *toX, double *toY) const;
  QPointF mapPoint(const QPointF &point) const;
  /// Rounded to the nearest integers.
  QPoint mapPoint(const QPoint &point) const;
  /// The direction the transform gives a heading, in (-90, 270), not
  /// wrapped; unchanged without rotation.
  double mapHeading(double degrees) const;
  void mapPoints(std::vector<QPointF> *toPoints, const std::vector<QPointF> &points) const;
  /// Bounding box of the mapped rectangle.
  KxQDoubleRect mapRect(const KxQDoubleRect &rect) const;
};

#endif // KXQWMATRIX_H
