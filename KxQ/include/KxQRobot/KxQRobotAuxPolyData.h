#ifndef KXQROBOTAUXPOLYDATA_H
#define KXQROBOTAUXPOLYDATA_H

#include "KxQCore/KxQPolyData.h"

#include <QMutex>

/// A list of points a robot offers to draw over the map (its path, its
/// localisation points, further named lists), replaced whole by each
/// packet. It has a lock of its own, so locking it neither waits for nor
/// holds up any other data subject.
class KxQRobotAuxPolyData : public KxQPolyData
{
  Q_OBJECT

public:
  KxQRobotAuxPolyData(int robotId, QObject *producer);
  ~KxQRobotAuxPolyData() override;

  QMutex *mutex() override;
  /// Same robot, points and type; no producer; initialised.
  KxQCoordDataSubject *clone(const char *newTag) override;

private:
  QMutex myPolyMutex;
};

#endif // KXQROBOTAUXPOLYDATA_H
