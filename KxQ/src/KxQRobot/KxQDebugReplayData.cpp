#include "KxQRobot/KxQDebugReplayData.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"

#include <QThread>

#include <mutex>

namespace
{
const char *UNIT = "KxQ/src/KxQRobot/KxQDebugReplayData";

typedef std::lock_guard<QMutex> Locker;
} // namespace

KxQDebugReplayData::KxQDebugReplayData(int robotId, QObject *producer)
    : KxQDataSubject(nullptr, "DebugReplayData", nullptr), myRobotId(robotId),
      myReplayState(ReplayState::NONE), myPosition(-1.0)
{
  setProducer(producer);
  setWaitForInitialized(true);
}

KxQDebugReplayData::~KxQDebugReplayData() = default;

int KxQDebugReplayData::robotId() const
{
  return myRobotId;
}

void KxQDebugReplayData::clearProducer()
{
  KxQDataSubject::clearProducer();
  {
    Locker locker(*mutex());
    myPosition = -1.0;
    myReplayState = ReplayState::NONE;
    myStartTime = QDateTime();
    myMetaData = KxQDebugReplayMetaData();
  }
  postSubjectChanged();
  announce(SIGNAL_REPLAY_META_DATA);
}

// ---------------------------------------------------------------------------
// Readers
// ---------------------------------------------------------------------------

bool KxQDebugReplayData::metaData(KxQDebugReplayMetaData &out)
{
  Locker locker(*mutex());
  out = myMetaData;
  return myStartTime.isValid();
}

int KxQDebugReplayData::replayDuration()
{
  Locker locker(*mutex());
  return myMetaData.duration;
}

double KxQDebugReplayData::replayDurationValue()
{
  return replayDuration();
}

int KxQDebugReplayData::currentTimeSecs()
{
  Locker locker(*mutex());
  return myPosition < 0.0 ? 0 : int(myPosition + 0.5);
}

double KxQDebugReplayData::replayPositionValue()
{
  return currentTimeSecs();
}

bool KxQDebugReplayData::isMetaDataEmpty()
{
  Locker locker(*mutex());
  return myMetaData.duration == 0 && myMetaData.text4.isEmpty();
}

QString KxQDebugReplayData::sourceVersion()
{
  Locker locker(*mutex());
  return myMetaData.text1;
}

QString KxQDebugReplayData::sourceAddress()
{
  Locker locker(*mutex());
  return myMetaData.text4;
}

QString KxQDebugReplayData::replayFileName()
{
  Locker locker(*mutex());
  return myMetaData.text6;
}

QDateTime KxQDebugReplayData::startTime()
{
  Locker locker(*mutex());
  return myStartTime;
}

KxQDebugReplayData::ReplayState KxQDebugReplayData::replayState()
{
  Locker locker(*mutex());
  return myReplayState;
}

// ---------------------------------------------------------------------------
// Reports of the producer
// ---------------------------------------------------------------------------

void KxQDebugReplayData::announce(int code)
{
  if (QThread::currentThread() != thread())
  {
    postEvent(new KxQEmitSignalEvent(code));
    return;
  }
  switch (code)
  {
  case SIGNAL_REPLAY_STATE:
    emit replayStateChanged();
    break;
  case SIGNAL_REPLAY_META_DATA:
    emit replayMetaDataChanged();
    break;
  case SIGNAL_REPLAY_POSITION:
    emit replayPositionChanged();
    break;
  default:
    break;
  }
}

void KxQDebugReplayData::customEvent(QEvent *event)
{
  if (event != nullptr && event->type() == QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
  {
    const int code = static_cast<KxQEmitSignalEvent *>(event)->mySignalCode;
    if (code == SIGNAL_REPLAY_STATE || code == SIGNAL_REPLAY_META_DATA ||
        code == SIGNAL_REPLAY_POSITION)
    {
      announce(code);
      return;
    }
  }
  KxQDataSubject::customEvent(event);
}

void KxQDebugReplayData::setMetaData(const KxQDebugReplayMetaData &metaData)
{
  {
    Locker locker(*mutex());
    myMetaData = metaData;
    myStartTime = QDateTime::fromSecsSinceEpoch(qint64(metaData.startTime));
  }
  postSubjectChanged();
  announce(SIGNAL_REPLAY_META_DATA);
}

void KxQDebugReplayData::setReplayState(ReplayState state)
{
  {
    Locker locker(*mutex());
    if (state == myReplayState)
      return;
    myReplayState = state;
  }
  postSubjectChanged();
  announce(SIGNAL_REPLAY_STATE);
}

void KxQDebugReplayData::setCurrentTime(double seconds)
{
  {
    Locker locker(*mutex());
    if (!KXQ_ASSERT_TEXT(seconds >= 0 && seconds <= myMetaData.duration,
                         "timeInSeconds >= 0 && timeInSeconds <= replayDuration()", UNIT))
      return;
    if (seconds == myPosition)
      return;
    myPosition = seconds;
  }
  postSubjectChanged();
  announce(SIGNAL_REPLAY_POSITION);
}

// ---------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------

void KxQDebugReplayData::play()
{
  KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId);
  if (KXQ_ASSERT_TEXT(commander != nullptr, "cmdr != NULL", UNIT))
    commander->sendCommand(KxQRobotCommands::DOMINOR_DEBUGREPLAY_RUN);
}

void KxQDebugReplayData::pause()
{
  KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId);
  if (KXQ_ASSERT_TEXT(commander != nullptr, "cmdr != NULL", UNIT))
    commander->sendCommand(KxQRobotCommands::DOMINOR_DEBUGREPLAY_PAUSE);
}

void KxQDebugReplayData::setStopping()
{
  setReplayState(ReplayState::STOPPING);
}

void KxQDebugReplayData::setReplayTime(int seconds)
{
  if (!KXQ_ASSERT_TEXT(seconds >= 0, "timeInSeconds >= 0", UNIT))
    return;
  KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId);
  if (!KXQ_ASSERT_TEXT(commander != nullptr, "cmdr != NULL", UNIT))
    return;
  const int duration = replayDuration();
  if (seconds < duration)
  {
    commander->sendCommand(KxQRobotCommands::DOMINOR_DEBUGREPLAY_SETABS_TIMESECS, seconds);
    return;
  }
  // At or past the end the replay stops.
  commander->sendCommand(KxQRobotCommands::DOMINOR_DEBUGREPLAY_SETABS_TIMESECS, duration);
  setStopping();
}

void KxQDebugReplayData::adjustReplayTime(int deltaSeconds)
{
  KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId);
  if (!KXQ_ASSERT_TEXT(commander != nullptr, "cmdr != NULL", UNIT))
    return;
  double position = 0.0;
  int duration = 0;
  {
    Locker locker(*mutex());
    position = myPosition;
    duration = myMetaData.duration;
  }
  const int target = int(deltaSeconds + position);
  if (target >= 0 && target <= duration)
    commander->sendCommand(KxQRobotCommands::DOMINOR_DEBUGREPLAY_SETREL_TIMESECS, deltaSeconds);
  else if (target > duration)
    setReplayTime(duration);
  else if (duration > 0)
    commander->sendCommand(KxQRobotCommands::DOMINOR_DEBUGREPLAY_SETABS_TIMESECS, 0);
  else
  {
    commander->sendCommand(KxQRobotCommands::DOMINOR_DEBUGREPLAY_SETABS_TIMESECS, duration);
    setStopping();
  }
}
