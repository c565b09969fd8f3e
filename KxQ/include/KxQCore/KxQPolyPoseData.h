#ifndef KXQPOLYPOSEDATA_H
#define KXQPOLYPOSEDATA_H

#include "KxQCore/KxQPolyData.h"
#include "base/KxPose.h"

#include <vector>

/// A list of poses; the point list mirrors their positions, each cut to a
/// whole millimetre, while the poses keep their fractions.
class KxQPolyPoseData : public KxQPolyData
{
  Q_OBJECT

public:
  KxQPolyPoseData(int robotId = 0, QObject *parent = nullptr, const char *objectName = nullptr,
                  QObject *producer = nullptr, bool productionOnDemand = false);

  void moveBy(double dx, double dy) override;
  void moveByUnlocked(double dx, double dy) override;
  void transform(const QTransform &matrix, bool notify) override;
  KxQCoordDataSubject *clone(const char *newTag) override;
  void copyDataTo(KxQCoordDataSubject *target, const char *newTag) override;
  /// The poses are rebuilt from the points, heading 0.
  void setPoints(const QVector<QPoint> &points) override;
  void appendPoints(const QVector<QPoint> &points) override;

  virtual std::vector<KxPose> poses();
  virtual void setPoses(const std::vector<KxPose> &poses);

private:
  void pointsFromPoses();
  void posesFromPoints();

  std::vector<KxPose> myPoses;
};

#endif // KXQPOLYPOSEDATA_H
