#ifndef KXQCLIENTCOMMMONITORPRODUCER_H
#define KXQCLIENTCOMMMONITORPRODUCER_H

#include "KxQRobot/KxQCommMonitorProducer.h"

#include "base/KxFunctor.h"
#include "base/KxTime.h"

#include <QString>

class KxClientBase;
class KxNetPacket;
class KxQClientRobotUserPrefs;
class QEvent;

/// Feeds a robot's KxQCommMonitorData: has the server send heartbeats on
/// TCP and UDP, asks every ack interval for an acknowledgement on both, and
/// reports each request, acknowledgement and heartbeat; passes the user's
/// thresholds on, raised to suit the server's heartbeat interval.
class KxQClientCommMonitorProducer : public KxQCommMonitorProducer
{
  Q_OBJECT

public:
  enum SignalCode
  {
    SIGNAL_PAUSED_CHANGED = 79405
  };

  explicit KxQClientCommMonitorProducer(KxClientBase *client);
  ~KxQClientCommMonitorProducer() override;

  bool classFlag() override;
  void restartProduction() override;
  void pauseProduction() override;
  void resumeProduction() override;
  void stopProduction() override;
  bool isPaused() override;
  void startProduction(KxQCommMonitorData *commMonitorData) override;

  /// The ack interval in force (ms).
  int ackInterval();

public slots:
  virtual void handlePrefsChanged();

public:
  virtual void handleHeartbeatIntervalPacket(KxNetPacket *packet);
  virtual void handleHeartbeatTcpPacket(KxNetPacket *packet);
  virtual void handleHeartbeatUdpPacket(KxNetPacket *packet);
  virtual void handleAckTcpPacket(KxNetPacket *packet);
  virtual void handleAckUdpPacket(KxNetPacket *packet);
  virtual void cycleCallback();

protected:
  void customEvent(QEvent *event) override;

private:
  typedef KxFunctor1C<KxQClientCommMonitorProducer, KxNetPacket *> Handler;

  bool isMonitoringOff();
  void requestHeartbeats();
  void stopHeartbeats();
  void postPausedChanged();
  QByteArray robotName();

  KxClientBase *myClient;
  KxQClientRobotUserPrefs *myClientPrefs;
  Handler *myHeartbeatIntervalFunctor;
  Handler *myHeartbeatTcpFunctor;
  Handler *myHeartbeatUdpFunctor;
  Handler *myAckTcpFunctor;
  Handler *myAckUdpFunctor;
  KxFunctorC<KxQClientCommMonitorProducer> *myCycleFunctor;
  KxTime myLastAckTime;
  int myAckInterval;
  bool myIsPaused;
};

#endif // KXQCLIENTCOMMMONITORPRODUCER_H
