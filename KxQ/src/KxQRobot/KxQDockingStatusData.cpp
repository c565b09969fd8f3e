#include "KxQRobot/KxQDockingStatusData.h"

#include "KxQCore/KxQGlobal.h"

#include <mutex>

namespace
{
const char *UNIT = "KxQRobot/KxQDockingStatusData";
}

KxQDockingStatusData::KxQDockingStatusData(int robotId, QObject *producer)
    : KxQDataSubject(nullptr, "Dock Data", nullptr), myMutex(QMutex::Recursive), myRobotId(robotId),
      myDockingState(0), myIsLowBatteryDock(false), mySecsToShutdown(0)
{
  KXQ_ASSERT(producer != NULL, UNIT);
  setProducer(producer);
}

KxQDockingStatusData::~KxQDockingStatusData() = default;

int KxQDockingStatusData::robotId() const
{
  return myRobotId;
}

QMutex *KxQDockingStatusData::mutex()
{
  return &myMutex;
}

int KxQDockingStatusData::dockingState()
{
  std::lock_guard<QMutex> locker(myMutex);
  return myDockingState;
}

bool KxQDockingStatusData::isLowBatteryDock()
{
  std::lock_guard<QMutex> locker(myMutex);
  return myIsLowBatteryDock;
}

int KxQDockingStatusData::secsToShutdown()
{
  std::lock_guard<QMutex> locker(myMutex);
  return mySecsToShutdown;
}

void KxQDockingStatusData::setDockingStatus(int state, bool isLowBatteryDock, int secsToShutdown)
{
  {
    std::lock_guard<QMutex> locker(myMutex);
    if (state == myDockingState && isLowBatteryDock == myIsLowBatteryDock &&
        secsToShutdown == mySecsToShutdown)
      return;
    myDockingState = state;
    myIsLowBatteryDock = isLowBatteryDock;
    mySecsToShutdown = secsToShutdown;
  }
  if (!isInitialized())
    setInitialized(true);
  postSubjectChanged();
}
