#ifndef KXQDOCKINGSTATUSDATA_H
#define KXQDOCKINGSTATUSDATA_H

#include "KxQCore/KxQDataSubject.h"

#include <QMutex>

/// A robot's docking state, whether it docks because of low battery, and
/// the seconds until a pending shutdown.
class KxQDockingStatusData : public KxQDataSubject
{
  Q_OBJECT

public:
  enum
  {
    STATE_COUNT = 4
  };

  KxQDockingStatusData(int robotId, QObject *producer);
  ~KxQDockingStatusData() override;

  int robotId() const override;
  QMutex *mutex() override;

  virtual int dockingState();
  virtual bool isLowBatteryDock();
  virtual int secsToShutdown();
  /// Stores a changed status, marks the data initialized and posts.
  virtual void setDockingStatus(int state, bool isLowBatteryDock, int secsToShutdown);

private:
  QMutex myMutex;
  int myRobotId;
  int myDockingState;
  bool myIsLowBatteryDock;
  int mySecsToShutdown;
};

#endif // KXQDOCKINGSTATUSDATA_H
