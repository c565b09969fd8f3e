#ifndef KXQCOMMMONITORDATA_H
#define KXQCOMMMONITORDATA_H

#include "KxQCore/KxQDataSubject.h"

#include "base/KxTime.h"

#include <QMutex>
#include <QString>

#include <cstdint>
#include <functional>

class KxQCommMonitorProducer;
class QTimer;

/// The health of a robot connection on four channels: heartbeat and
/// command/response, each over TCP and UDP. The producer records requests,
/// responses and heartbeats on the network thread; a 100 ms timer on the
/// GUI thread rates each channel by the time since its last arrival, from
/// the first arrival on until it is paused.
class KxQCommMonitorData : public KxQDataSubject
{
  Q_OBJECT

public:
  enum Protocol
  {
    TCP = 0,
    UDP = 1,
    PROTOCOL_COUNT = 2
  };
  enum ChannelKind
  {
    HEARTBEAT = 0,
    COMMAND_RESPONSE = 1,
    CHANNEL_KIND_COUNT = 2
  };
  enum ChannelStatus
  {
    STATUS_UNKNOWN = 0,
    STATUS_UNAVAILABLE = 1,
    STATUS_GOOD = 2,
    STATUS_DEGRADED = 3,
    STATUS_FAILED = 4
  };
  enum
  {
    CHECK_INTERVAL = 100,
    RATIO_MIN_REQUESTS = 10
  };

  KxQCommMonitorData(int robotId, QObject *producer);
  ~KxQCommMonitorData() override;

  int robotId() const override;
  QMutex *mutex() override;
  void setProducer(QObject *producer) override;

  static QString protocolText(int protocol);
  static QString channelKindText(int kind);
  static QString channelStatusText(int status);

  virtual KxQCommMonitorProducer *commMonitorProducer();
  virtual int channelStatus(int protocol, int kind);
  virtual int msecsSinceReceived(int protocol, int kind);
  virtual bool isPaused();
  virtual void pause();
  virtual void resume();
  virtual void resetCounters();
  virtual void setAvailable(int protocol, bool isAvailable);
  virtual void setGoodThreshold(int protocol, int kind, int msecs);
  virtual void setFailedThreshold(int protocol, int kind, int msecs);
  virtual void setOtherInterval(int msecs);
  virtual void setHeartbeatInterval(int msecs);
  virtual void setResponseRatioThreshold(double ratio);
  virtual bool isAvailable(int protocol);
  virtual int goodThreshold(int protocol, int kind);
  virtual int failedThreshold(int protocol, int kind);
  virtual int otherInterval();
  virtual int heartbeatInterval();
  virtual double responseRatioThreshold();
  virtual void noteRequestSent(int protocol);
  virtual void noteResponseReceived(int protocol);
  virtual void noteHeartbeatReceived(int protocol);

  /// The millisecond clock the arrivals are timed with (a monotonic one
  /// unless replaced, e.g. by a test); an empty function restores it.
  void setClock(const std::function<int64_t()> &clock);

  /// Requests sent and responses received over a protocol since the last reset.
  int requestCount(int protocol);
  int responseCount(int protocol);

public slots:
  virtual void handleTimeout();
  virtual void handlePausedChanged(bool isPaused);

private:
  static bool isChannel(int protocol, int kind);
  /// Stops or starts the rating as the producer's state says.
  void followPause(bool isPaused);
  /// On the first arrival, unless paused: the rating starts (lock held).
  void noteFirstSample();
  /// Starts the rating timer unless paused or started; GUI thread.
  void startRating();
  /// Rates one channel; true when its status changed. Lock held.
  bool rateChannel(int protocol, int kind, const KxTime &now);
  /// Now, by the clock (lock held).
  KxTime now() const;

  QMutex myMutex;
  int myRobotId;
  double myResponseRatioThreshold;
  int myGoodThreshold[PROTOCOL_COUNT][CHANNEL_KIND_COUNT];
  int myFailedThreshold[PROTOCOL_COUNT][CHANNEL_KIND_COUNT];
  int myOtherInterval;
  int myHeartbeatInterval;
  QTimer *myTimer;
  bool myIsPaused;
  /// An arrival was recorded: the rating was started or is on its way.
  bool myIsSampled;
  int myRequestsSent[PROTOCOL_COUNT];
  int myResponsesReceived[PROTOCOL_COUNT];
  KxTime myLastRequest[PROTOCOL_COUNT];
  KxTime myLastArrival[PROTOCOL_COUNT][CHANNEL_KIND_COUNT];
  int myStatus[PROTOCOL_COUNT][CHANNEL_KIND_COUNT];
  std::function<int64_t()> myClock;
};

#endif // KXQCOMMMONITORDATA_H
