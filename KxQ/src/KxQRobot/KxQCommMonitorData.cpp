#include "KxQRobot/KxQCommMonitorData.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQCommMonitorProducer.h"

#include "base/KxLog.h"

#include <QTimer>

#include <mutex>

namespace
{
const char *UNIT = "KxQRobot/KxQCommMonitorData";
}

KxQCommMonitorData::KxQCommMonitorData(int robotId, QObject *producer)
    : KxQDataSubject(nullptr, "Comm Monitor Data", nullptr), myMutex(QMutex::Recursive),
      myRobotId(robotId), myResponseRatioThreshold(0.0), myOtherInterval(500),
      myHeartbeatInterval(500), myTimer(nullptr), myIsPaused(false), myIsSampled(false)
{
  for (int p = 0; p < PROTOCOL_COUNT; ++p)
  {
    myRequestsSent[p] = 0;
    myResponsesReceived[p] = 0;
    for (int k = 0; k < CHANNEL_KIND_COUNT; ++k)
    {
      myGoodThreshold[p][k] = 1500;
      myFailedThreshold[p][k] = 10000;
      myStatus[p][k] = STATUS_UNKNOWN;
    }
  }
  KxQDataSubject::setProducer(producer);
  setWaitForInitialized(true);
  if (qobject_cast<KxQCommMonitorProducer *>(producer) != nullptr)
    connect(producer, SIGNAL(pausedChanged(bool)), this, SLOT(handlePausedChanged(bool)));
  myTimer = new QTimer(this);
  myTimer->setObjectName(QStringLiteral("KxQCommMonitorDataTimer"));
  connect(myTimer, SIGNAL(timeout()), this, SLOT(handleTimeout()));
}

KxQCommMonitorData::~KxQCommMonitorData() = default;

int KxQCommMonitorData::robotId() const
{
  return myRobotId;
}

QMutex *KxQCommMonitorData::mutex()
{
  return &myMutex;
}

void KxQCommMonitorData::setProducer(QObject *producer)
{
  KxQDataSubject::setProducer(producer);
  if (producer == nullptr && myTimer != nullptr)
  {
    myTimer->stop();
    resetCounters();
  }
}

QString KxQCommMonitorData::protocolText(int protocol)
{
  switch (protocol)
  {
  case TCP:
    return tr("TCP");
  case UDP:
    return tr("UDP");
  default:
    return QString();
  }
}

QString KxQCommMonitorData::channelKindText(int kind)
{
  switch (kind)
  {
  case HEARTBEAT:
    return tr("Heartbeat");
  case COMMAND_RESPONSE:
    return tr("Cmd/Rsp ");
  default:
    return QString();
  }
}

QString KxQCommMonitorData::channelStatusText(int status)
{
  switch (status)
  {
  case STATUS_UNKNOWN:
    return tr("Unknown");
  case STATUS_UNAVAILABLE:
    return tr("Unavailable");
  case STATUS_GOOD:
    return tr("Good");
  case STATUS_DEGRADED:
    return tr("Degraded");
  case STATUS_FAILED:
    return tr("Failed");
  default:
    return QString();
  }
}

bool KxQCommMonitorData::isChannel(int protocol, int kind)
{
  return protocol >= 0 && protocol < PROTOCOL_COUNT && kind >= 0 && kind < CHANNEL_KIND_COUNT;
}

KxQCommMonitorProducer *KxQCommMonitorData::commMonitorProducer()
{
  return qobject_cast<KxQCommMonitorProducer *>(producer());
}

int KxQCommMonitorData::channelStatus(int protocol, int kind)
{
  if (!isChannel(protocol, kind))
    return STATUS_UNKNOWN;
  std::lock_guard<QMutex> locker(myMutex);
  return myStatus[protocol][kind];
}

int KxQCommMonitorData::msecsSinceReceived(int protocol, int kind)
{
  if (!isChannel(protocol, kind))
    return 0;
  std::lock_guard<QMutex> locker(myMutex);
  return myLastArrival[protocol][kind].elapsedMsec(now());
}

bool KxQCommMonitorData::isPaused()
{
  std::lock_guard<QMutex> locker(myMutex);
  return myIsPaused;
}

void KxQCommMonitorData::pause()
{
  KxQCommMonitorProducer *monitorProducer = commMonitorProducer();
  if (!KXQ_ASSERT_TEXT(monitorProducer != nullptr, "getDataProducer() != NULL", UNIT))
    return;
  if (!monitorProducer->isPaused())
    monitorProducer->pauseProduction();
  followPause(true);
}

void KxQCommMonitorData::resume()
{
  KxQCommMonitorProducer *monitorProducer = commMonitorProducer();
  if (!KXQ_ASSERT_TEXT(monitorProducer != nullptr, "getDataProducer() != NULL", UNIT))
    return;
  if (monitorProducer->isPaused())
    monitorProducer->resumeProduction();
  followPause(false);
}

void KxQCommMonitorData::followPause(bool isPaused)
{
  std::lock_guard<QMutex> locker(myMutex);
  if (isPaused)
    myTimer->stop();
  else
  {
    myTimer->setSingleShot(false);
    myTimer->start(CHECK_INTERVAL);
    resetCounters();
  }
  myIsPaused = isPaused;
}

void KxQCommMonitorData::noteFirstSample()
{
  if (myIsSampled || myIsPaused)
    return;
  myIsSampled = true;
  // Nothing announces the producer's start: the first arrival starts the
  // rating, on the thread the timer lives in.
  QMetaObject::invokeMethod(
      this, [this] { startRating(); }, Qt::QueuedConnection);
}

void KxQCommMonitorData::startRating()
{
  if (producer() == nullptr)
    return;
  {
    std::lock_guard<QMutex> locker(myMutex);
    if (myIsPaused || myTimer->isActive())
      return;
    myTimer->setSingleShot(false);
    myTimer->start(CHECK_INTERVAL);
  }
  handleTimeout();
}

void KxQCommMonitorData::resetCounters()
{
  std::lock_guard<QMutex> locker(myMutex);
  for (int p = 0; p < PROTOCOL_COUNT; ++p)
  {
    if (myStatus[p][HEARTBEAT] == STATUS_UNAVAILABLE)
      continue;
    myLastRequest[p] = now();
    myRequestsSent[p] = 0;
    myResponsesReceived[p] = 0;
    for (int k = 0; k < CHANNEL_KIND_COUNT; ++k)
    {
      myLastArrival[p][k] = now();
      myStatus[p][k] = STATUS_UNKNOWN;
    }
  }
}

void KxQCommMonitorData::setAvailable(int protocol, bool isAvailable)
{
  if (protocol < 0 || protocol >= PROTOCOL_COUNT)
    return;
  std::lock_guard<QMutex> locker(myMutex);
  for (int k = 0; k < CHANNEL_KIND_COUNT; ++k)
    myStatus[protocol][k] = isAvailable ? STATUS_UNKNOWN : STATUS_UNAVAILABLE;
}

void KxQCommMonitorData::setGoodThreshold(int protocol, int kind, int msecs)
{
  if (!isChannel(protocol, kind))
    return;
  std::lock_guard<QMutex> locker(myMutex);
  myGoodThreshold[protocol][kind] = msecs;
}

void KxQCommMonitorData::setFailedThreshold(int protocol, int kind, int msecs)
{
  if (!isChannel(protocol, kind))
    return;
  std::lock_guard<QMutex> locker(myMutex);
  myFailedThreshold[protocol][kind] = msecs;
}

void KxQCommMonitorData::setOtherInterval(int msecs)
{
  std::lock_guard<QMutex> locker(myMutex);
  myOtherInterval = msecs;
}

void KxQCommMonitorData::setHeartbeatInterval(int msecs)
{
  std::lock_guard<QMutex> locker(myMutex);
  myHeartbeatInterval = msecs;
}

void KxQCommMonitorData::setResponseRatioThreshold(double ratio)
{
  std::lock_guard<QMutex> locker(myMutex);
  myResponseRatioThreshold = ratio;
}

bool KxQCommMonitorData::isAvailable(int protocol)
{
  if (protocol < 0 || protocol >= PROTOCOL_COUNT)
    return false;
  std::lock_guard<QMutex> locker(myMutex);
  return myStatus[protocol][HEARTBEAT] != STATUS_UNAVAILABLE;
}

int KxQCommMonitorData::goodThreshold(int protocol, int kind)
{
  if (!isChannel(protocol, kind))
    return 0;
  std::lock_guard<QMutex> locker(myMutex);
  return myGoodThreshold[protocol][kind];
}

int KxQCommMonitorData::failedThreshold(int protocol, int kind)
{
  if (!isChannel(protocol, kind))
    return 0;
  std::lock_guard<QMutex> locker(myMutex);
  return myFailedThreshold[protocol][kind];
}

int KxQCommMonitorData::otherInterval()
{
  std::lock_guard<QMutex> locker(myMutex);
  return myOtherInterval;
}

int KxQCommMonitorData::heartbeatInterval()
{
  std::lock_guard<QMutex> locker(myMutex);
  return myHeartbeatInterval;
}

double KxQCommMonitorData::responseRatioThreshold()
{
  std::lock_guard<QMutex> locker(myMutex);
  return myResponseRatioThreshold;
}

void KxQCommMonitorData::noteRequestSent(int protocol)
{
  if (protocol < 0 || protocol >= PROTOCOL_COUNT)
    return;
  std::lock_guard<QMutex> locker(myMutex);
  ++myRequestsSent[protocol];
  myLastRequest[protocol] = now();
}

void KxQCommMonitorData::noteResponseReceived(int protocol)
{
  if (protocol < 0 || protocol >= PROTOCOL_COUNT)
    return;
  std::lock_guard<QMutex> locker(myMutex);
  ++myResponsesReceived[protocol];
  myLastArrival[protocol][COMMAND_RESPONSE] = now();
  noteFirstSample();
}

void KxQCommMonitorData::noteHeartbeatReceived(int protocol)
{
  if (protocol < 0 || protocol >= PROTOCOL_COUNT)
    return;
  std::lock_guard<QMutex> locker(myMutex);
  myLastArrival[protocol][HEARTBEAT] = now();
  noteFirstSample();
}

void KxQCommMonitorData::setClock(const std::function<int64_t()> &clock)
{
  std::lock_guard<QMutex> locker(myMutex);
  myClock = clock;
}

KxTime KxQCommMonitorData::now() const
{
  KxTime time;
  if (myClock)
    time.setToClock(myClock());
  return time;
}

int KxQCommMonitorData::requestCount(int protocol)
{
  if (protocol < 0 || protocol >= PROTOCOL_COUNT)
    return 0;
  std::lock_guard<QMutex> locker(myMutex);
  return myRequestsSent[protocol];
}

int KxQCommMonitorData::responseCount(int protocol)
{
  if (protocol < 0 || protocol >= PROTOCOL_COUNT)
    return 0;
  std::lock_guard<QMutex> locker(myMutex);
  return myResponsesReceived[protocol];
}

bool KxQCommMonitorData::rateChannel(int protocol, int kind, const KxTime &now)
{
  const int elapsed = myLastArrival[protocol][kind].elapsedMsec(now);
  const int old = myStatus[protocol][kind];
  int status = STATUS_FAILED;
  if (elapsed < myGoodThreshold[protocol][kind])
    status = STATUS_GOOD;
  else if (elapsed < myFailedThreshold[protocol][kind])
    status = STATUS_DEGRADED;
  if (status == STATUS_GOOD && old == STATUS_FAILED)
    KxLog::log(KxLog::Normal,
               "%sKxQCommMonitorData::handleTimeout() status[%s][%s] upgraded to good from failed.",
               KxQ::robotName(myRobotId), qPrintable(protocolText(protocol)),
               qPrintable(channelKindText(kind)));
  else if (status == STATUS_FAILED && old != STATUS_FAILED)
    KxLog::log(KxLog::Normal,
               "%sKxQCommMonitorData::handleTimeout() status[%s][%s] downgraded to failed.",
               KxQ::robotName(myRobotId), qPrintable(protocolText(protocol)),
               qPrintable(channelKindText(kind)));
  myStatus[protocol][kind] = status;
  return status != old;
}

void KxQCommMonitorData::handleTimeout()
{
  if (producer() == nullptr)
    return;
  bool isChanged = false;
  {
    std::lock_guard<QMutex> locker(myMutex);
    const KxTime time = now();
    for (int p = 0; p < PROTOCOL_COUNT; ++p)
    {
      if (myStatus[p][HEARTBEAT] == STATUS_UNAVAILABLE)
        continue;
      for (int k = 0; k < CHANNEL_KIND_COUNT; ++k)
        isChanged = rateChannel(p, k, time) || isChanged;
      if (p != UDP || myStatus[UDP][COMMAND_RESPONSE] != STATUS_GOOD ||
          myRequestsSent[UDP] <= RATIO_MIN_REQUESTS)
        continue;
      const double ratio = double(myResponsesReceived[UDP]) / double(myRequestsSent[UDP]);
      if (myResponseRatioThreshold > ratio)
      {
        myStatus[UDP][COMMAND_RESPONSE] = STATUS_DEGRADED;
        isChanged = true;
      }
    }
  }
  if (isChanged)
    postSubjectChanged();
}

void KxQCommMonitorData::handlePausedChanged(bool isPaused)
{
  // The producer's own report is followed, not answered: asking the producer
  // again from a report that a newer change has overtaken (a pause and a
  // resume in one turn) would pause it again, back and forth.
  if (!KXQ_ASSERT_TEXT(commMonitorProducer() != nullptr, "getDataProducer() != NULL", UNIT))
    return;
  followPause(isPaused);
}
