#ifndef KXQPOLY3DDATA_H
#define KXQPOLY3DDATA_H

#include "KxQCore/KxQPolyData.h"

#include <QVector3D>

#include <vector>

/// A polygon whose points also have a height. The 2-D points are the 3-D
/// points' x and y truncated to integers; the two lists always have the same
/// length. 2-D edits keep the heights of the points they do not add.
class KxQPoly3dData : public KxQPolyData
{
  Q_OBJECT

public:
  KxQPoly3dData(int robotId = 0, QObject *parent = nullptr, const char *objectName = nullptr,
                QObject *producer = nullptr, bool productionOnDemand = false);

  /// New points get height 0; the others keep theirs.
  void appendPoints(const QVector<QPoint> &points) override;
  /// With as many points as before every point keeps its height; otherwise
  /// all heights are 0.
  void setPoints(const QVector<QPoint> &points) override;
  void moveBy(double dx, double dy) override;
  void moveByUnlocked(double dx, double dy) override;
  void transform(const QTransform &matrix, bool notify) override;
  KxQCoordDataSubject *clone(const char *newTag) override;
  void copyDataTo(KxQCoordDataSubject *target, const char *newTag) override;

  virtual std::vector<QVector3D> points3d();
  virtual void setPoints3d(const std::vector<QVector3D> &points);

protected:
  /// Both without the lock.
  void rebuild2dPoints();
  void apply2dPoints(size_t keptCount);

  std::vector<QVector3D> myPoints3d;
};

#endif // KXQPOLY3DDATA_H
