#ifndef KXQROBOTSTATUSDATA_H
#define KXQROBOTSTATUSDATA_H

#include "KxQCore/KxQDataSubject.h"

#include "config/OxnQMStates.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

class QTimer;

/// The operational status of one robot as its status producer reports it:
/// which status kinds the robot offers, safe drive, wait and pause, path
/// planner, goal, motors, localisation, auto-dock, delivery, busy, idle
/// processing, map changes, start-up, configuration restarts and the fleet
/// robot state. Setters run on the network thread; each change is published
/// on the GUI thread as its own signal and as one subjectChanged.
class KxQRobotStatusData : public KxQDataSubject
{
  Q_OBJECT
  Q_PROPERTY(double localizationScore READ localizationScore)
  Q_PROPERTY(int localizationState READ localizationState NOTIFY localizationStateChanged)
  Q_PROPERTY(QString startupSubstateInfo READ startupSubstateInfo)
  Q_PROPERTY(int startupSecsToRestart READ startupSecsToRestart)

public:
  enum StatusType
  {
    SAFE_DRIVE = 0,
    WAIT_STATE = 1,
    PAUSE_STATE = 2,
    PATH_PLANNER_STATUS = 3,
    GOAL_NAME = 4,
    MOTORS = 5,
    LOCALIZATION_STATE = 6,
    AUTO_DOCK = 7,
    DELIVERY_STATE = 8,
    BUSY_STATE = 9,
    IDLE_PROCESSING_PENDING = 10,
    MAP_CHANGE_IN_PROGRESS = 11,
    STARTUP_STATE = 12,
    CONFIG_ABOUT_TO_RESTART = 13,
    QM_STATE = 14,
    LAST_STATUS_TYPE = 14
  };
  Q_ENUM(StatusType)

  enum WaitType
  {
    WAIT = 1,
    PAUSE = 2,
    FIRST_WAIT_TYPE = 1,
    LAST_WAIT_TYPE = 2
  };
  Q_ENUM(WaitType)

  enum WaitState
  {
    COMPLETE = 0,
    FOREVER = -1,
    STOPPED = -2,
    OTHER_USER_INTERRUPTED = -3,
    USER_INTERRUPTED = -4,
    NOT_WAITING = -5
  };
  Q_ENUM(WaitState)

  enum StartupState
  {
    UNKNOWN_STARTUP_STATE = -1,
    STARTING = 0,
    FAILED_TO_START = 1,
    ABOUT_TO_RESTART = 2,
    ABOUT_TO_RUN = 3,
    RUNNING = 4,
    LAST_STARTUP_STATE = 4
  };
  Q_ENUM(StartupState)

  enum LocalizationState
  {
    INVALID_LOCALIZATION = -1,
    LOCALIZED = 0,
    LOCALIZATION_IDLE = 1,
    LOST = 2,
    LOCALIZATION_INITIALIZING = 3,
    LAST_LOCALIZATION_STATE = 3,
    LOCALIZATION_STATE_COUNT = 4
  };
  Q_ENUM(LocalizationState)

  enum MotorsState
  {
    ENABLED = 0,
    E_STOP = 1,
    DISABLED_E_STOP = 2,
    DISABLED_OTHER = 3,
    MOTORS_STATE_COUNT = 4
  };
  Q_ENUM(MotorsState)

  enum
  {
    STATUS_TYPE_COUNT = 15,
    DELIVERY_STATE_COUNT = 9,
    DELIVERY_REQUEST_STATUS_COUNT = 8,
    SOFTWARE_RESTART = 1,
    LAST_RESTART_TYPE = 2
  };

  enum SignalCode
  {
    SIGNAL_WAIT_STARTED = 79350,
    SIGNAL_WAIT_COMPLETE = 79351,
    SIGNAL_PATH_PLANNER_STATUS = 79352,
    SIGNAL_GOAL_NAME = 79353,
    SIGNAL_MOTORS_STATE = 79354,
    SIGNAL_LOCALIZATION_STATE = 79355,
    SIGNAL_LOCALIZATION_SCORE = 79356,
    SIGNAL_DELIVERY_STATE = 79357,
    SIGNAL_DELIVERY_REQUEST_STATUS = 79358,
    SIGNAL_DELIVERY_COMPLETE = 79359,
    SIGNAL_BUSY = 79360,
    SIGNAL_IDLE_PROCESSING_PENDING = 79362,
    SIGNAL_MAP_CHANGE_IN_PROGRESS = 79364,
    SIGNAL_STARTUP = 79366,
    SIGNAL_CONFIG_ABOUT_TO_RESTART = 79368,
    SIGNAL_ROBOT_STATE = 79370
  };

  KxQRobotStatusData(int robotId, QObject *producer);
  ~KxQRobotStatusData() override;

  int robotId() const override;
  QMutex *mutex() override;
  void setProducer(QObject *producer) override;

  Q_INVOKABLE static QString toString(KxQRobotStatusData::StatusType type);
  Q_INVOKABLE static QString toString(KxQRobotStatusData::WaitType type);
  Q_INVOKABLE static QString toString(KxQRobotStatusData::StartupState state);
  Q_INVOKABLE static QString toString(KxQRobotStatusData::LocalizationState state);
  Q_INVOKABLE static QString toString(KxQRobotStatusData::MotorsState state);
  Q_INVOKABLE static QString toString(OxnQMStates::RobotState state);
  /// Translated texts of the fleet robot state and substate; null when unknown.
  Q_INVOKABLE static QString toDisplay(OxnQMStates::RobotState state);
  Q_INVOKABLE static QString toDisplay(OxnQMStates::RobotSubstate substate);

  virtual bool isStatusAvailable(KxQRobotStatusData::StatusType type);
  virtual bool isSafeDriveEnabled();
  virtual int currentWaitState(KxQRobotStatusData::WaitType type);
  /// Paused forever, or waiting (for a time or forever).
  virtual bool isWaitingOrPaused();
  virtual QString pathPlannerStatus();
  virtual QString goalName();
  virtual int motorsState();
  virtual int localizationState();
  virtual double localizationScore();
  virtual bool deliveryFlag();
  virtual int deliveryState();
  virtual QString deliveryFirstText();
  virtual QString deliverySecondText();
  virtual bool isAutoDockEnabled();
  /// Seconds left of the countdown; -1 while paused forever.
  virtual int waitRemaining();
  virtual bool isBusy();
  virtual bool isIdleProcessingPending();
  virtual bool isMapChangeInProgress();
  virtual int startupState();
  virtual QString startupSubstateInfo();
  virtual int startupSecsToRestart();
  virtual bool isConfigCausingRestart();
  virtual int restartType();
  virtual int robotState();
  virtual int robotSubstate();
  virtual int robotStateExtra();

  virtual void setStatusAvailable(KxQRobotStatusData::StatusType type, bool isAvailable);
  virtual void setSafeDriveEnabled(bool isEnabled);
  virtual void setWaitState(KxQRobotStatusData::WaitType type, int state);
  virtual void setPathPlannerStatus(const char *status);
  virtual void setGoalName(const char *goalName);
  virtual void setMotorsState(int state);
  virtual void setLocalizationState(int state);
  virtual void setLocalizationScore(double score);
  virtual void setDeliveryState(bool flag, int state, const char *firstText,
                                const char *secondText);
  virtual void postDeliveryRequestStatus(int command, int status);
  virtual void postDeliveryComplete(bool isSuccess);
  virtual void setAutoDockEnabled(bool isEnabled);
  virtual void setBusy(bool isBusy);
  virtual void setIdleProcessingPending(bool isPending);
  virtual void setMapChangeInProgress(bool isInProgress);
  virtual void setStartupState(int state, const QString &subStateInfo, int secsToRestart);
  virtual void setConfigCausingRestart(bool isRestarting, int restartType);
  virtual void setRobotState(int state, int substate, int extra);

public slots:
  /// One tick of the wait countdown.
  virtual void handleTimeout();

signals:
  void waitStarted(int waitType, int duration);
  void waitComplete(int waitType, int status);
  void waitRemainingChanged(int sec);
  void pathPlannerStatusChanged(QString newStatus);
  void goalNameChanged(QString newGoalName);
  void motorsStateChanged(int state);
  void localizationStateChanged(int state);
  void localizationScoreChanged();
  void deliveryStateChanged(int state);
  void deliveryRequestStatus(int command, int status);
  void deliveryComplete(bool isSuccess);
  void busyChanged(bool isBusy);
  void idleProcessingPendingChanged(bool isPending);
  void mapChangeInProgressChanged(bool isInProgress);
  void startupChanged(int state, QString subStateInfo, int secsToRestart);
  void configAboutToRestart(int restartType);
  void robotStateChanged();

protected:
  void customEvent(QEvent *event) override;

private:
  /// Compares and stores under the lock; on a change posts the events (in
  /// the given order) and the subject change.
  template <typename T>
  bool store(T *field, const T &value);
  void resetStatus();
  /// Starts the countdown of a wait that has just begun (GUI thread).
  void startCountdown(int type, int duration);
  void post(int code, const QVariant &a = QVariant(), const QVariant &b = QVariant(),
            const QVariant &c = QVariant());

  QMutex myMutex;
  int myRobotId;
  bool myIsAvailable[STATUS_TYPE_COUNT];
  bool myIsSafeDriveEnabled;
  int myWaitStates[2];
  QTimer *myCountdownTimer;
  int myWaitRemaining;
  QByteArray myPathPlannerStatus;
  QByteArray myGoalName;
  int myMotorsState;
  int myLocalizationState;
  double myLocalizationScore;
  bool myDeliveryFlag;
  int myDeliveryState;
  QByteArray myDeliveryFirstText;
  QByteArray myDeliverySecondText;
  bool myIsAutoDockEnabled;
  bool myIsBusy;
  bool myIsIdleProcessingPending;
  bool myIsMapChangeInProgress;
  int myStartupState;
  QByteArray myStartupSubstateInfo;
  int myStartupSecsToRestart;
  bool myIsConfigCausingRestart;
  int myRestartType;
  int myRobotState;
  int myRobotSubstate;
  int myRobotStateExtra;
};

#endif // KXQROBOTSTATUSDATA_H
