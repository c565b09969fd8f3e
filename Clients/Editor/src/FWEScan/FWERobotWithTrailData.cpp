#include "FWEScan/FWERobotWithTrailData.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"
#include "base/KxMath.h"
#include "base/KxPose.h"

#include <QCoreApplication>

namespace
{
const char *UNIT = "src/FWEMap/FWERobotWithTrailData";
}

FWERobotWithTrailData::FWERobotWithTrailData() : KxQRobotData(0, nullptr), myScanId(-1)
{
  setInitialized(true);
}

FWERobotWithTrailData::~FWERobotWithTrailData()
{
  qDeleteAll(myTrailPoses);
}

int FWERobotWithTrailData::scanId()
{
  lock();
  const int id = myScanId;
  unlock();
  return id;
}

void FWERobotWithTrailData::setScanId(int scanId)
{
  lock();
  if (scanId == myScanId)
  {
    unlock();
    return;
  }
  myScanId = scanId;
  unlock();
  postSubjectChanged();
}

void FWERobotWithTrailData::addTrailPose(int scanId, int x, int y, double th, bool clearFirst)
{
  lock();
  KxQRobotData::setPose(double(x), double(y), th);
  setScanId(scanId);
  if (clearFirst)
  {
    qDeleteAll(myTrailPoses);
    myTrailPoses.clear();
    myTrailScanIds.clear();
  }
  if (scanId >= 0)
  {
    myTrailPoses.append(new KxPose(x, y, KxMath::wrapDegrees(th)));
    myTrailScanIds.append(scanId);
  }
  unlock();
  postSubjectChanged();
}

void FWERobotWithTrailData::clearTrailPoses(bool resetRobot)
{
  lock();
  if (resetRobot)
  {
    KxQRobotData::setPose(0.0, 0.0, 0.0);
    setScanId(-1);
  }
  qDeleteAll(myTrailPoses);
  myTrailPoses.clear();
  myTrailScanIds.clear();
  unlock();
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SIGNAL_DATA_CLEARED));
}

void FWERobotWithTrailData::announceRefresh()
{
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SIGNAL_DATA_REFRESHED));
}

KxQRobotData *FWERobotWithTrailData::clone()
{
  auto *copy = new FWERobotWithTrailData();
  copy->recursiveBlockSignals(true);
  copyDataTo(copy);
  copy->recursiveBlockSignals(false);
  return copy;
}

void FWERobotWithTrailData::copyDataTo(KxQDataSubject *target)
{
  auto *robotTarget = qobject_cast<FWERobotWithTrailData *>(target);
  if (!KXQ_ASSERT_TEXT(robotTarget != nullptr, "robotTarget != NULL", UNIT))
    return;
  KxQRobotData::copyDataTo(target);
  robotTarget->setScanId(scanId());
}

void FWERobotWithTrailData::takeTrail(QList<KxPose *> *poses, QList<int> *scanIds, bool clear)
{
  lock();
  if (poses != nullptr)
    *poses = myTrailPoses;
  if (scanIds != nullptr)
    *scanIds = myTrailScanIds;
  if (clear)
  {
    myTrailPoses.clear();
    myTrailScanIds.clear();
  }
  unlock();
}

void FWERobotWithTrailData::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "event != NULL", UNIT))
    return;
  if (int(event->type()) == KxQEmitSignalEvent::EVENT_TYPE)
  {
    const int code = static_cast<KxQEmitSignalEvent *>(event)->mySignalCode;
    if (code == SIGNAL_DATA_CLEARED)
    {
      emit dataCleared();
      return;
    }
    if (code == SIGNAL_DATA_REFRESHED)
    {
      emit dataRefreshed();
      return;
    }
  }
  KxQRobotData::customEvent(event);
}
