#include "KxQRobot/KxQRobotStatusData.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"

#include "base/KxLog.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace
{
const char *UNIT = "KxQRobot/KxQRobotStatusData";

// Command ids of the delivery requests.
const int CALL_TO_DELIVER = 21;
const int CHANGE_DELIVERY = 22;
const int CANCEL_DELIVERY = 23;

QByteArray bytesOf(const char *text)
{
  return QByteArray(text != nullptr ? text : "");
}

int argInt(const QVariant *arg, int fallback)
{
  return arg != nullptr ? arg->toInt() : fallback;
}
} // namespace

KxQRobotStatusData::KxQRobotStatusData(int robotId, QObject *producer)
    : KxQDataSubject(nullptr, "Robot Status Data", nullptr), myMutex(QMutex::Recursive),
      myRobotId(robotId), myCountdownTimer(nullptr), myWaitRemaining(0)
{
  resetStatus();
  KXQ_ASSERT(producer != NULL, UNIT);
  setProducer(producer);
  setWaitForInitialized(true);
  for (const char *signature :
       {"2waitStarted(int, int)", "2waitComplete(int, int)", "2waitRemainingChanged(int)",
        "2pathPlannerStatusChanged(const QString&)", "2goalNameChanged(const QString&)",
        "2motorsStateChanged(int)", "2localizationStateChanged(int)", "2localizationScoreChanged()",
        "2deliveryStateChanged(int)", "2deliveryRequestStatus(int, int)", "2deliveryComplete(bool)",
        "2busyChanged(bool)", "2idleProcessingPendingChanged(bool)",
        "2mapChangeInProgressChanged(bool)", "2startupChanged(int, QString, int )",
        "2configAboutToRestart(int)", "2robotStateChanged()"})
    addWatchedSignal(signature);
}

KxQRobotStatusData::~KxQRobotStatusData() = default;

int KxQRobotStatusData::robotId() const
{
  return myRobotId;
}

QMutex *KxQRobotStatusData::mutex()
{
  return &myMutex;
}

void KxQRobotStatusData::resetStatus()
{
  QMutexLocker locker(&myMutex);
  for (bool &isAvailable : myIsAvailable)
    isAvailable = false;
  myIsSafeDriveEnabled = true;
  myWaitStates[0] = NOT_WAITING;
  myWaitStates[1] = NOT_WAITING;
  myMotorsState = ENABLED;
  myLocalizationState = LOCALIZED;
  myLocalizationScore = 0.0;
  myDeliveryFlag = false;
  myDeliveryState = 0;
  myIsAutoDockEnabled = true;
  myIsBusy = false;
  myIsIdleProcessingPending = false;
  myIsMapChangeInProgress = false;
  myStartupState = UNKNOWN_STARTUP_STATE;
  myStartupSecsToRestart = 0;
  myIsConfigCausingRestart = false;
  myRestartType = 0;
  myRobotState = 1;
  myRobotSubstate = 1;
  myRobotStateExtra = 1;
}

void KxQRobotStatusData::setProducer(QObject *producer)
{
  if (producer != this->producer())
    resetStatus();
  KxQDataSubject::setProducer(producer);
}

QString KxQRobotStatusData::toString(KxQRobotStatusData::StatusType type)
{
  static const char *const names[] = {"SAFE_DRIVE",
                                      "WAIT_STATE",
                                      "PAUSE_STATE",
                                      "PATH_PLANNER_STATUS",
                                      "GOAL_NAME",
                                      "MOTORS",
                                      "LOCALIZATION_STATE",
                                      "AUTO_DOCK",
                                      "DELIVERY_STATE",
                                      "BUSY_STATE",
                                      "IDLE_PROCESSING_PENDING",
                                      "MAP_CHANGE_IN_PROGRESS",
                                      "STARTUP_STATE",
                                      "CONFIG_ABOUT_TO_RESTART",
                                      "QM_STATE"};
  return int(type) >= 0 && int(type) < STATUS_TYPE_COUNT ? QString(names[type])
                                                         : QString("Unknown");
}

QString KxQRobotStatusData::toString(KxQRobotStatusData::WaitType type)
{
  return type == WAIT ? QString("WAIT") : type == PAUSE ? QString("PAUSE") : QString("Unknown");
}

QString KxQRobotStatusData::toString(KxQRobotStatusData::StartupState state)
{
  static const char *const names[] = {"STARTING", "FAILED_TO_START", "ABOUT_TO_RESTART",
                                      "ABOUT_TO_RUN", "RUNNING"};
  if (state == UNKNOWN_STARTUP_STATE)
    return QString("UNKNOWN_STARTUP_STATE");
  return state >= STARTING && state <= LAST_STARTUP_STATE ? QString(names[state])
                                                          : QString("Unknown");
}

QString KxQRobotStatusData::toString(KxQRobotStatusData::LocalizationState state)
{
  static const char *const names[] = {"LOCALIZED", "LOCALIZATION_IDLE", "LOST",
                                      "LOCALIZATION_INITIALIZING"};
  if (state == INVALID_LOCALIZATION)
    return QString("INVALID_LOCALIZATION");
  return state >= LOCALIZED && state < LOCALIZATION_STATE_COUNT ? QString(names[state])
                                                                : QString("Unknown");
}

QString KxQRobotStatusData::toString(KxQRobotStatusData::MotorsState state)
{
  static const char *const names[] = {"ENABLED", "E_STOP", "DISABLED_E_STOP", "DISABLED_OTHER"};
  return state >= ENABLED && state < MOTORS_STATE_COUNT ? QString(names[state])
                                                        : QString("Unknown");
}

QString KxQRobotStatusData::toString(OxnQMStates::RobotState state)
{
  static const char *const names[] = {"RS_AVAILABLE",
                                      "RS_IN_PROGRESS",
                                      "RS_UNAVAILABLE",
                                      "RS_UNAVAILABLE_BUSY",
                                      "RS_UNAVAILABLE_NEEDS_ASSISTANCE",
                                      "RS_AVAILABLE_FOR_JOBS"};
  return state >= 1 && state <= 6 ? QString(names[state - 1]) : QString("Unknown");
}

QString KxQRobotStatusData::toDisplay(OxnQMStates::RobotState state)
{
  switch (state)
  {
  case OxnQMStates::RS_Available:
  case OxnQMStates::RS_AvailableForJobs:
    return tr("Available");
  case OxnQMStates::RS_InProgress:
    return tr("In Progress");
  case OxnQMStates::RS_UnAvailable:
    return tr("Unavailable");
  case OxnQMStates::RS_UnAvailableBusy:
    return tr("Busy");
  case OxnQMStates::RS_UnAvailableNeedsAssistance:
    return tr("Needs Assistance");
  }
  return QString();
}

QString KxQRobotStatusData::toDisplay(OxnQMStates::RobotSubstate substate)
{
  static const char *const texts[] = {QT_TR_NOOP("Unallocated"),
                                      QT_TR_NOOP("Allocated"),
                                      QT_TR_NOOP("Available"),
                                      QT_TR_NOOP("Fault"),
                                      QT_TR_NOOP("Before pickup"),
                                      QT_TR_NOOP("Before dropoff"),
                                      QT_TR_NOOP("Before every goal"),
                                      QT_TR_NOOP("Before"),
                                      QT_TR_NOOP("Driving"),
                                      QT_TR_NOOP("After"),
                                      QT_TR_NOOP("After every goal"),
                                      QT_TR_NOOP("After pickup"),
                                      QT_TR_NOOP("After dropoff"),
                                      QT_TR_NOOP("Mode is locked"),
                                      QT_TR_NOOP("Parking"),
                                      QT_TR_NOOP("Parked"),
                                      QT_TR_NOOP("Docking"),
                                      QT_TR_NOOP("Docked"),
                                      QT_TR_NOOP("Docking/Parking"),
                                      QT_TR_NOOP("Docked/Parked"),
                                      QT_TR_NOOP("Forced docking"),
                                      QT_TR_NOOP("Forced docked"),
                                      QT_TR_NOOP("Interrupted"),
                                      QT_TR_NOOP("Resuming soon"),
                                      QT_TR_NOOP("TESK connection lost"),
                                      QT_TR_NOOP("ESTOP is pressed"),
                                      QT_TR_NOOP("ESTOP is relieved"),
                                      QT_TR_NOOP("Motors are disabled"),
                                      QT_TR_NOOP("Lost"),
                                      QT_TR_NOOP("Available"),
                                      QT_TR_NOOP("Buffering"),
                                      QT_TR_NOOP("Buffered")};
  const int count = int(sizeof(texts) / sizeof(texts[0]));
  return substate >= 1 && substate <= count ? tr(texts[substate - 1]) : QString();
}

bool KxQRobotStatusData::isStatusAvailable(KxQRobotStatusData::StatusType type)
{
  QMutexLocker locker(&myMutex);
  return int(type) >= 0 && int(type) < STATUS_TYPE_COUNT && myIsAvailable[type];
}

bool KxQRobotStatusData::isSafeDriveEnabled()
{
  QMutexLocker locker(&myMutex);
  return myIsSafeDriveEnabled;
}

int KxQRobotStatusData::currentWaitState(KxQRobotStatusData::WaitType type)
{
  QMutexLocker locker(&myMutex);
  return type == WAIT || type == PAUSE ? myWaitStates[type - 1] : NOT_WAITING;
}

bool KxQRobotStatusData::isWaitingOrPaused()
{
  std::lock_guard<QMutex> locker(myMutex);
  const int wait = myWaitStates[WAIT - 1];
  return (myIsAvailable[PAUSE_STATE] && myWaitStates[PAUSE - 1] == FOREVER) ||
         (myIsAvailable[WAIT_STATE] && (wait > 0 || wait == FOREVER));
}

int KxQRobotStatusData::waitRemaining()
{
  std::lock_guard<QMutex> locker(myMutex);
  if (myIsAvailable[PAUSE_STATE] && myWaitStates[PAUSE - 1] == FOREVER)
    return -1;
  return myWaitRemaining;
}

QString KxQRobotStatusData::pathPlannerStatus()
{
  QMutexLocker locker(&myMutex);
  return QString::fromLatin1(myPathPlannerStatus);
}

QString KxQRobotStatusData::goalName()
{
  QMutexLocker locker(&myMutex);
  return QString::fromLatin1(myGoalName);
}

int KxQRobotStatusData::motorsState()
{
  QMutexLocker locker(&myMutex);
  return myMotorsState;
}

int KxQRobotStatusData::localizationState()
{
  QMutexLocker locker(&myMutex);
  return myLocalizationState;
}

double KxQRobotStatusData::localizationScore()
{
  QMutexLocker locker(&myMutex);
  return myLocalizationScore;
}

bool KxQRobotStatusData::deliveryFlag()
{
  QMutexLocker locker(&myMutex);
  return myDeliveryFlag;
}

int KxQRobotStatusData::deliveryState()
{
  QMutexLocker locker(&myMutex);
  return myDeliveryState;
}

QString KxQRobotStatusData::deliveryFirstText()
{
  QMutexLocker locker(&myMutex);
  return QString::fromLatin1(myDeliveryFirstText);
}

QString KxQRobotStatusData::deliverySecondText()
{
  QMutexLocker locker(&myMutex);
  return QString::fromLatin1(myDeliverySecondText);
}

bool KxQRobotStatusData::isAutoDockEnabled()
{
  QMutexLocker locker(&myMutex);
  return myIsAutoDockEnabled;
}

bool KxQRobotStatusData::isBusy()
{
  QMutexLocker locker(&myMutex);
  return myIsBusy;
}

bool KxQRobotStatusData::isIdleProcessingPending()
{
  QMutexLocker locker(&myMutex);
  return myIsIdleProcessingPending;
}

bool KxQRobotStatusData::isMapChangeInProgress()
{
  QMutexLocker locker(&myMutex);
  return myIsMapChangeInProgress;
}

int KxQRobotStatusData::startupState()
{
  QMutexLocker locker(&myMutex);
  return myStartupState;
}

QString KxQRobotStatusData::startupSubstateInfo()
{
  QMutexLocker locker(&myMutex);
  return QString::fromLatin1(myStartupSubstateInfo);
}

int KxQRobotStatusData::startupSecsToRestart()
{
  QMutexLocker locker(&myMutex);
  return myStartupSecsToRestart;
}

bool KxQRobotStatusData::isConfigCausingRestart()
{
  QMutexLocker locker(&myMutex);
  return myIsConfigCausingRestart;
}

int KxQRobotStatusData::restartType()
{
  QMutexLocker locker(&myMutex);
  return myRestartType;
}

int KxQRobotStatusData::robotState()
{
  QMutexLocker locker(&myMutex);
  return myRobotState;
}

int KxQRobotStatusData::robotSubstate()
{
  QMutexLocker locker(&myMutex);
  return myRobotSubstate;
}

int KxQRobotStatusData::robotStateExtra()
{
  QMutexLocker locker(&myMutex);
  return myRobotStateExtra;
}

template <typename T>
bool KxQRobotStatusData::store(T *field, const T &value)
{
  QMutexLocker locker(&myMutex);
  if (*field == value)
    return false;
  *field = value;
  return true;
}

void KxQRobotStatusData::post(int code, const QVariant &a, const QVariant &b, const QVariant &c)
{
  postEvent(new KxQEmitSignalEvent(code, a.isValid() ? new QVariant(a) : nullptr,
                                   b.isValid() ? new QVariant(b) : nullptr,
                                   c.isValid() ? new QVariant(c) : nullptr));
}

void KxQRobotStatusData::setStatusAvailable(KxQRobotStatusData::StatusType type, bool isAvailable)
{
  if (int(type) < 0 || int(type) >= STATUS_TYPE_COUNT)
    return;
  if (store(&myIsAvailable[type], isAvailable))
    postSubjectChanged();
}

void KxQRobotStatusData::setSafeDriveEnabled(bool isEnabled)
{
  if (!store(&myIsSafeDriveEnabled, isEnabled))
    return;
  KxLog::log(KxLog::Normal, "KxQRobotStatusData::setSafeDriveEnabled(%i)", int(isEnabled));
  postSubjectChanged();
}

void KxQRobotStatusData::setWaitState(KxQRobotStatusData::WaitType type, int state)
{
  if (type != WAIT && type != PAUSE)
    return;
  if (!store(&myWaitStates[type - 1], state))
    return;
  postSubjectChanged();
  if (state > 0 || state == FOREVER)
    post(SIGNAL_WAIT_STARTED, int(type), state);
  else if (state != NOT_WAITING)
    post(SIGNAL_WAIT_COMPLETE, int(type), state);
}

void KxQRobotStatusData::setPathPlannerStatus(const char *status)
{
  // A missing text is stored as empty and always counts as a change.
  if (!store(&myPathPlannerStatus, bytesOf(status)) && status != nullptr)
    return;
  postSubjectChanged();
  post(SIGNAL_PATH_PLANNER_STATUS, QString::fromLatin1(bytesOf(status)));
}

void KxQRobotStatusData::setGoalName(const char *goalName)
{
  if (!store(&myGoalName, bytesOf(goalName)) && goalName != nullptr)
    return;
  postSubjectChanged();
  post(SIGNAL_GOAL_NAME, QString::fromLatin1(bytesOf(goalName)));
}

void KxQRobotStatusData::setMotorsState(int state)
{
  int old = 0;
  {
    QMutexLocker locker(&myMutex);
    if (state == myMotorsState)
      return;
    old = myMotorsState;
    myMotorsState = state;
  }
  KxLog::log(KxLog::Normal, "%sKxQRobotStatusData::setMotorsState() new %s (old %s)",
             KxQ::robotName(myRobotId), qPrintable(toString(MotorsState(state))),
             qPrintable(toString(MotorsState(old))));
  KXQ_ASSERT(!signalsBlocked(), UNIT);
  post(SIGNAL_MOTORS_STATE, state);
  postSubjectChanged();
}

void KxQRobotStatusData::setLocalizationState(int state)
{
  if (!store(&myLocalizationState, state))
    return;
  post(SIGNAL_LOCALIZATION_STATE, state);
  postSubjectChanged();
}

void KxQRobotStatusData::setLocalizationScore(double score)
{
  if (!store(&myLocalizationScore, score))
    return;
  post(SIGNAL_LOCALIZATION_SCORE);
  postSubjectChanged();
}

void KxQRobotStatusData::setDeliveryState(bool flag, int state, const char *firstText,
                                          const char *secondText)
{
  {
    QMutexLocker locker(&myMutex);
    const bool isEqual = flag == myDeliveryFlag && state == myDeliveryState &&
                         firstText != nullptr && secondText != nullptr &&
                         myDeliveryFirstText == firstText && myDeliverySecondText == secondText;
    if (isEqual)
      return;
    myDeliveryFlag = flag;
    myDeliveryState = state;
    myDeliveryFirstText = bytesOf(firstText);
    myDeliverySecondText = bytesOf(secondText);
  }
  post(SIGNAL_DELIVERY_STATE, state);
  postSubjectChanged();
}

void KxQRobotStatusData::postDeliveryRequestStatus(int command, int status)
{
  post(SIGNAL_DELIVERY_REQUEST_STATUS, command, status);
}

void KxQRobotStatusData::postDeliveryComplete(bool isSuccess)
{
  post(SIGNAL_DELIVERY_COMPLETE, isSuccess);
}

void KxQRobotStatusData::setAutoDockEnabled(bool isEnabled)
{
  if (store(&myIsAutoDockEnabled, isEnabled))
    postSubjectChanged();
}

void KxQRobotStatusData::setBusy(bool isBusy)
{
  if (!store(&myIsBusy, isBusy))
    return;
  post(SIGNAL_BUSY, isBusy);
  postSubjectChanged();
}

void KxQRobotStatusData::setIdleProcessingPending(bool isPending)
{
  if (!store(&myIsIdleProcessingPending, isPending))
    return;
  post(SIGNAL_IDLE_PROCESSING_PENDING, isPending);
  postSubjectChanged();
}

void KxQRobotStatusData::setMapChangeInProgress(bool isInProgress)
{
  if (!store(&myIsMapChangeInProgress, isInProgress))
    return;
  post(SIGNAL_MAP_CHANGE_IN_PROGRESS, isInProgress);
  postSubjectChanged();
}

void KxQRobotStatusData::setStartupState(int state, const QString &subStateInfo, int secsToRestart)
{
  const QByteArray info = subStateInfo.isNull() ? QByteArray("") : subStateInfo.toLatin1();
  {
    QMutexLocker locker(&myMutex);
    if (state == myStartupState && info == myStartupSubstateInfo &&
        secsToRestart == myStartupSecsToRestart)
      return;
    myStartupState = state;
    myStartupSubstateInfo = info;
    myStartupSecsToRestart = secsToRestart;
  }
  post(SIGNAL_STARTUP, state, QString::fromLatin1(info), secsToRestart);
  postSubjectChanged();
}

void KxQRobotStatusData::setConfigCausingRestart(bool isRestarting, int restartType)
{
  {
    QMutexLocker locker(&myMutex);
    if (isRestarting == myIsConfigCausingRestart && restartType == myRestartType)
      return;
    myIsConfigCausingRestart = isRestarting;
    myRestartType = restartType;
  }
  if (isRestarting)
    post(SIGNAL_CONFIG_ABOUT_TO_RESTART, restartType);
  postSubjectChanged();
}

void KxQRobotStatusData::setRobotState(int state, int substate, int extra)
{
  {
    QMutexLocker locker(&myMutex);
    if (state == myRobotState && substate == myRobotSubstate && extra == myRobotStateExtra)
      return;
    myRobotState = state;
    myRobotSubstate = substate;
    myRobotStateExtra = extra;
  }
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SIGNAL_ROBOT_STATE));
  postSubjectChanged();
}

void KxQRobotStatusData::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "evt != NULL", UNIT))
    return;
  if (event->type() != QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
  {
    KxQDataSubject::customEvent(event);
    return;
  }
  KxQEmitSignalEvent *signalEvent = static_cast<KxQEmitSignalEvent *>(event);
  const QVariant *a = signalEvent->myArg1;
  const QVariant *b = signalEvent->myArg2;
  const QVariant *c = signalEvent->myArg3;
  switch (signalEvent->mySignalCode)
  {
  case SIGNAL_WAIT_STARTED:
  {
    const int type = argInt(a, WAIT);
    const int duration = argInt(b, 0);
    KxLog::log(KxLog::Normal, "%sKxQRobotStatusData::customEvent emit waitStarted(%s, %i)",
               KxQ::robotName(myRobotId), qPrintable(toString(WaitType(type))), duration);
    emit waitStarted(type, duration);
    startCountdown(type, duration);
    break;
  }
  case SIGNAL_WAIT_COMPLETE:
  {
    const int type = argInt(a, WAIT);
    const int status = argInt(b, 0);
    KxLog::log(KxLog::Normal, "KxQRobotStatusData::customEvent emit waitComplete(%i, %i)", type,
               status);
    emit waitComplete(type, status);
    {
      std::lock_guard<QMutex> locker(myMutex);
      myWaitRemaining = 0;
    }
    handleTimeout();
    break;
  }
  case SIGNAL_PATH_PLANNER_STATUS:
    emit pathPlannerStatusChanged(a != nullptr ? a->toString() : QString());
    break;
  case SIGNAL_GOAL_NAME:
    emit goalNameChanged(a != nullptr ? a->toString() : QString());
    break;
  case SIGNAL_MOTORS_STATE:
  {
    const int state = argInt(a, -1);
    if (!KXQ_ASSERT((state >= 0) && (state < MOTORS_STATE_COUNT), UNIT))
      break;
    KXQ_ASSERT(!signalsBlocked(), UNIT);
    emit motorsStateChanged(state);
    break;
  }
  case SIGNAL_LOCALIZATION_STATE:
  {
    const int state = argInt(a, INVALID_LOCALIZATION);
    if (KXQ_ASSERT(((state >= 0) && (state < LOCALIZATION_STATE_COUNT)) ||
                       (state == INVALID_LOCALIZATION),
                   UNIT))
      emit localizationStateChanged(state);
    break;
  }
  case SIGNAL_LOCALIZATION_SCORE:
    emit localizationScoreChanged();
    break;
  case SIGNAL_DELIVERY_STATE:
  {
    const int state = argInt(a, -1);
    if (KXQ_ASSERT((state >= 0) && (state < DELIVERY_STATE_COUNT), UNIT))
      emit deliveryStateChanged(state);
    break;
  }
  case SIGNAL_DELIVERY_REQUEST_STATUS:
  {
    const int command = argInt(a, -1);
    const int status = argInt(b, -1);
    KXQ_ASSERT_TEXT((command == CALL_TO_DELIVER) || (command == CHANGE_DELIVERY) ||
                        (command == CANCEL_DELIVERY),
                    "(command == KxQRobotCommands::CALL_TO_DELIVER) || (command == "
                    "KxQRobotCommands::CHANGE_DELIVERY) || (command == "
                    "KxQRobotCommands::CANCEL_DELIVERY)",
                    UNIT);
    KXQ_ASSERT((status >= 0) && (status < DELIVERY_REQUEST_STATUS_COUNT), UNIT);
    emit deliveryRequestStatus(command, status);
    break;
  }
  case SIGNAL_DELIVERY_COMPLETE:
    emit deliveryComplete(a != nullptr && a->toBool());
    break;
  case SIGNAL_BUSY:
    emit busyChanged(a != nullptr && a->toBool());
    break;
  case SIGNAL_IDLE_PROCESSING_PENDING:
    emit idleProcessingPendingChanged(a != nullptr && a->toBool());
    break;
  case SIGNAL_MAP_CHANGE_IN_PROGRESS:
    emit mapChangeInProgressChanged(a != nullptr && a->toBool());
    break;
  case SIGNAL_STARTUP:
    emit startupChanged(argInt(a, UNKNOWN_STARTUP_STATE), b != nullptr ? b->toString() : QString(),
                        argInt(c, 0));
    break;
  case SIGNAL_CONFIG_ABOUT_TO_RESTART:
    emit configAboutToRestart(argInt(a, 0));
    break;
  case SIGNAL_ROBOT_STATE:
    emit robotStateChanged();
    break;
  default:
    KxQDataSubject::customEvent(event);
    break;
  }
}

void KxQRobotStatusData::startCountdown(int type, int duration)
{
  std::lock_guard<QMutex> locker(myMutex);
  if (type != WAIT && duration <= 0)
  {
    // A pause without an end: nothing to count down.
    myWaitRemaining = -1;
    handleTimeout();
    return;
  }
  myWaitRemaining = duration;
  if (myCountdownTimer == nullptr)
  {
    myCountdownTimer = new QTimer(this);
    connect(myCountdownTimer, SIGNAL(timeout()), this, SLOT(handleTimeout()));
  }
  if (myWaitRemaining > 0)
  {
    // The first tick at once shows the full duration.
    ++myWaitRemaining;
    handleTimeout();
    myCountdownTimer->start(1000);
  }
}

void KxQRobotStatusData::handleTimeout()
{
  int remaining = 0;
  {
    std::lock_guard<QMutex> locker(myMutex);
    myWaitRemaining = std::max(myWaitRemaining - 1, 0);
    remaining = myWaitRemaining;
  }
  emit waitRemainingChanged(remaining);
  if (remaining == 0 && myCountdownTimer != nullptr)
    myCountdownTimer->stop();
}
