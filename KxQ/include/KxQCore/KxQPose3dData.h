#ifndef KXQPOSE3DDATA_H
#define KXQPOSE3DDATA_H

#include "KxQCore/KxQPoseData.h"

/// A pose with a height in millimetres.
class KxQPose3dData : public KxQPoseData
{
  Q_OBJECT

public:
  KxQPose3dData(int robotId, int headingMode, bool tagRequired, QObject *parent = nullptr,
                const char *objectName = nullptr, QObject *producer = nullptr,
                bool productionOnDemand = false);

  KxQCoordDataSubject *clone(const char *newTag) override;

  /// The height cut to a whole number.
  virtual int z();
  virtual void setPoint3d(int x, int y, int z);
  /// Notifies only when something changed.
  virtual void setPose3d(int x, int y, int z, double th);
  /// The pose and the height.
  void copy3dDataTo(KxQPose3dData *target, const char *newTag = nullptr);

protected:
  double myZ;
};

#endif // KXQPOSE3DDATA_H
