#include "KxQRobot/KxQRobotAuxPolyData.h"

KxQRobotAuxPolyData::KxQRobotAuxPolyData(int robotId, QObject *producer)
    : KxQPolyData(robotId, nullptr, "Robot Poly Data", producer), myPolyMutex(QMutex::Recursive)
{
  setWaitForInitialized(true);
  setProducer(producer);
}

KxQRobotAuxPolyData::~KxQRobotAuxPolyData() = default;

QMutex *KxQRobotAuxPolyData::mutex()
{
  return &myPolyMutex;
}

KxQCoordDataSubject *KxQRobotAuxPolyData::clone(const char *newTag)
{
  return fillClone(new KxQRobotAuxPolyData(robotId(), nullptr), newTag);
}
