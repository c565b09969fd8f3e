#ifndef FWEROBOTWITHTRAILDATA_H
#define FWEROBOTWITHTRAILDATA_H

#include "KxQRobot/KxQRobotData.h"

#include <QList>

class KxPose;

/// Robot data whose pose is that of the scan being drawn, with the trail of
/// scan poses not yet taken by the robot item, each with its scan id.
class FWERobotWithTrailData : public KxQRobotData
{
  Q_OBJECT

public:
  enum SignalCode
  {
    SIGNAL_DATA_CLEARED = 80301,
    SIGNAL_DATA_REFRESHED = 80302
  };

  FWERobotWithTrailData();
  ~FWERobotWithTrailData() override;

  virtual int scanId();
  virtual void setScanId(int scanId);
  /// Moves the robot to the pose and, for a scan id of 0 or more, appends
  /// the pose to the trail (emptied first with clearFirst).
  virtual void addTrailPose(int scanId, int x, int y, double th, bool clearFirst);
  virtual void clearTrailPoses(bool resetRobot);
  virtual void announceRefresh();

  using KxQRobotData::clone;
  using KxQRobotData::copyDataTo;
  /// A copy with the scan id and the robot's pose, without the trail.
  KxQRobotData *clone() override;
  void copyDataTo(KxQDataSubject *target) override;

  /// Hands the trail to the caller's lists (the caller owns the poses when
  /// clear is set, which empties this object's lists).
  void takeTrail(QList<KxPose *> *poses, QList<int> *scanIds, bool clear);

signals:
  void dataCleared();
  void dataRefreshed();

protected:
  void customEvent(QEvent *event) override;

private:
  int myScanId;
  QList<KxPose *> myTrailPoses;
  QList<int> myTrailScanIds;
};

#endif // FWEROBOTWITHTRAILDATA_H
