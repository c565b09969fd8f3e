#ifndef KXQDEBUGREPLAYDATA_H
#define KXQDEBUGREPLAYDATA_H

#include "KxQCore/KxQDataSubject.h"
#include "KxQRobot/KxQDebugReplayMetaData.h"

#include <QDateTime>

/// A robot server replaying a recording: its meta data, state and position
/// as the producer reports them, and the commands that steer it (play,
/// pause, jump, skip) sent through the robot's commander.
class KxQDebugReplayData : public KxQDataSubject
{
  Q_OBJECT
  Q_PROPERTY(KxQDebugReplayData::ReplayState replayState READ replayState NOTIFY replayStateChanged)
  Q_PROPERTY(double replayDuration READ replayDurationValue NOTIFY replayMetaDataChanged)
  Q_PROPERTY(double replayPosition READ replayPositionValue NOTIFY replayPositionChanged)

public:
  enum class ReplayState
  {
    NONE = 0,
    STARTING = 1,
    RUNNING = 2,
    PAUSED = 3,
    STOPPING = 4,
    MAX_VALUE = 4
  };
  Q_ENUM(ReplayState)

  enum SignalCode
  {
    SIGNAL_REPLAY_STATE = 80190,
    SIGNAL_REPLAY_META_DATA = 80191,
    SIGNAL_REPLAY_POSITION = 80192
  };

  KxQDebugReplayData(int robotId, QObject *producer);
  ~KxQDebugReplayData() override;

  int robotId() const override;
  /// Forgets the producer and returns to the initial values.
  void clearProducer() override;

  /// Copies the meta data out; true when the start time is valid.
  virtual bool metaData(KxQDebugReplayMetaData &out);

  int replayDuration();
  /// The position rounded to whole seconds; 0 before the robot reports one.
  int currentTimeSecs();
  bool isMetaDataEmpty();
  QString sourceVersion();
  QString sourceAddress();
  QString replayFileName();
  QDateTime startTime();
  ReplayState replayState();

  // Fed by the producer (any thread)
  void setMetaData(const KxQDebugReplayMetaData &metaData);
  void setReplayState(ReplayState state);
  /// Refused (warning) outside 0 .. duration.
  void setCurrentTime(double seconds);

  // Commands (GUI thread)
  void play();
  void pause();
  void setReplayTime(int seconds);
  /// Skips by a number of seconds; at or beyond either end it jumps there.
  void adjustReplayTime(int deltaSeconds);

signals:
  void replayStateChanged();
  void replayMetaDataChanged();
  void replayPositionChanged();

protected:
  void customEvent(QEvent *event) override;

private:
  double replayDurationValue();
  double replayPositionValue();
  /// Emits now on the data's own thread, else posts the signal there.
  void announce(int code);
  /// STOPPING, unless already so.
  void setStopping();

  int myRobotId;
  KxQDebugReplayMetaData myMetaData;
  ReplayState myReplayState;
  double myPosition;
  QDateTime myStartTime;
};

#endif // KXQDEBUGREPLAYDATA_H
