#ifndef KXQPOLYPLUSPOSEDATA_H
#define KXQPOLYPLUSPOSEDATA_H

#include "KxQCore/KxQPolyData.h"

#include "base/KxPose.h"

/// A polygon plus the pose from which its points were seen.
class KxQPolyPlusPoseData : public KxQPolyData
{
  Q_OBJECT

public:
  KxQPolyPlusPoseData(int robotId = 0, QObject *parent = nullptr, const char *objectName = nullptr,
                      QObject *producer = nullptr, bool productionOnDemand = false);

  void moveBy(double dx, double dy) override;
  void moveByUnlocked(double dx, double dy) override;
  void transform(const QTransform &matrix, bool notify) override;
  /// The points' box, always holding the pose's position.
  KxQDoubleRect boundingRect() override;
  KxQCoordDataSubject *clone(const char *newTag) override;
  void copyDataTo(KxQCoordDataSubject *target, const char *newTag) override;

  virtual KxPose pose();
  virtual void setPose(const KxPose &pose);

protected:
  KxPose myPose;
};

/// The same with the height of the points: the base of the ceiling-light
/// readings.
class KxQPolyPlusPoseZData : public KxQPolyPlusPoseData
{
  Q_OBJECT

public:
  KxQPolyPlusPoseZData(int robotId = 0, QObject *parent = nullptr, const char *objectName = nullptr,
                       QObject *producer = nullptr, bool productionOnDemand = false);

  KxQCoordDataSubject *clone(const char *newTag) override;
  void copyDataTo(KxQCoordDataSubject *target, const char *newTag) override;

  virtual double z();
  /// Stores the height; the points stay where they are.
  virtual void setZ(double z);
  /// Moves the readings to a new height along their rays from the pose on
  /// the floor; points whose ray does not reach the new height stay.
  virtual void changeZ(double z);

protected:
  double myZ;
};

#endif // KXQPOLYPLUSPOSEDATA_H
