#include "KxQRobot/KxQMainStatus.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQBlockDrivingData.h"
#include "KxQRobot/KxQFaultData.h"
#include "KxQRobot/KxQQueueData.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include "config/OxnQMStates.h"

#include <QtDebug>

namespace
{
const char *UNIT = "KxQ/src/KxQRobot/KxQMainStatus";

// The colours of the major statuses, made once.
const QColor AVAILABLE_COLOR("#39b149");
const QColor BUSY_COLOR = QColor("#17699B").lighter(125);
const QColor NEEDS_ASSISTANCE_COLOR("#ef8c2a");
const QColor ESTOP_COLOR("#ed1c24");
const QColor UNAVAILABLE_COLOR(Qt::darkGray);
const QColor INVALID_COLOR(Qt::black);
} // namespace

KxQMainStatus::KxQMainStatus(int robotId, QObject *parent)
    : QObject(parent), myRobotId(robotId), myStatus(INVALID_STATUS), mySubStatus(NO_SUB_STATUS),
      myIsPayloadDestinationProblem(false), myIsIdleProcessingPending(false)
{
  if (robotId == KxQ::NULL_ROBOT_ID)
  {
    myStatus = UNAVAILABLE;
    emit statusChanged();
    mySubStatus = EMPTY_SUB_STATUS;
    emit subStatusChanged();
    return;
  }
  myLogPrefix =
      QStringLiteral("%1: KxQMainStatus::").arg(QString::fromUtf8(KxQ::robotName(robotId)));
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (toolkit == nullptr)
    return;
  connect(toolkit, SIGNAL(initialized()), this, SLOT(handleToolkitInit()), Qt::UniqueConnection);
  if (toolkit->isInit())
    handleToolkitInit();
}

KxQMainStatus::~KxQMainStatus() = default;

int KxQMainStatus::robotId() const
{
  return myRobotId;
}

void KxQMainStatus::destroyLater() {}

// ---------------------------------------------------------------------------
// Texts and colours
// ---------------------------------------------------------------------------

QString KxQMainStatus::statusText(int status)
{
  static const char *const texts[] = {"",
                                      QT_TR_NOOP("Available"),
                                      QT_TR_NOOP("Busy General"),
                                      QT_TR_NOOP("Busy Load"),
                                      QT_TR_NOOP("Busy Unload"),
                                      QT_TR_NOOP("Alert"),
                                      QT_TR_NOOP("Needs Assistance"),
                                      QT_TR_NOOP("EStop"),
                                      QT_TR_NOOP("Unavailable")};
  if (status < 0 || status > LAST_STATUS)
  {
    KxQ::assertWarning("false", UNIT, __LINE__);
    return QString("");
  }
  return status == INVALID_STATUS ? QString("") : tr(texts[status]);
}

QString KxQMainStatus::subStatusText(int subStatus)
{
  static const char *const texts[] = {"",
                                      "",
                                      QT_TR_NOOP("Going To Pickup"),
                                      QT_TR_NOOP("Going To Dropoff"),
                                      QT_TR_NOOP("Going To Goal"),
                                      QT_TR_NOOP("Doing Pickup"),
                                      QT_TR_NOOP("Doing Dropoff"),
                                      QT_TR_NOOP("Alert Payload Destination"),
                                      QT_TR_NOOP("Alert Block Driving"),
                                      QT_TR_NOOP("ESTOP is pressed"),
                                      QT_TR_NOOP("Motors disabled by ESTOP"),
                                      QT_TR_NOOP("Resuming soon...")};
  if (subStatus < 0 || subStatus > LAST_SUB_STATUS)
  {
    KxQ::assertWarning("false", UNIT, __LINE__);
    return QString("");
  }
  return subStatus <= EMPTY_SUB_STATUS ? QString("") : tr(texts[subStatus]);
}

int KxQMainStatus::majorStatusFlag(int status)
{
  switch (status)
  {
  case AVAILABLE:
    return ROBOT_AVAILABLE;
  case BUSY_GENERAL:
  case BUSY_LOAD:
  case BUSY_UNLOAD:
    return ROBOT_BUSY;
  case ALERT:
  case NEEDS_ASSISTANCE:
    return ROBOT_NEEDS_ASSISTANCE;
  case ESTOP:
    return ROBOT_ESTOP;
  case UNAVAILABLE:
    return ROBOT_UNAVAILABLE;
  default:
    return ROBOT_INVALID_STATUS;
  }
}

QColor KxQMainStatus::statusColor(int majorStatusFlag)
{
  switch (majorStatusFlag)
  {
  case ROBOT_AVAILABLE:
    return AVAILABLE_COLOR;
  case ROBOT_BUSY:
    return BUSY_COLOR;
  case ROBOT_NEEDS_ASSISTANCE:
    return NEEDS_ASSISTANCE_COLOR;
  case ROBOT_ESTOP:
    return ESTOP_COLOR;
  case ROBOT_UNAVAILABLE:
    return UNAVAILABLE_COLOR;
  default:
    return INVALID_COLOR;
  }
}

// ---------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------

int KxQMainStatus::status() const
{
  return myStatus;
}

int KxQMainStatus::subStatus() const
{
  return mySubStatus;
}

QString KxQMainStatus::alertText() const
{
  return myAlertText;
}

QString KxQMainStatus::destinationName() const
{
  return myDestinationName;
}

bool KxQMainStatus::isIdleProcessingPending() const
{
  return myIsIdleProcessingPending;
}

void KxQMainStatus::setStatus(int status)
{
  if (status == myStatus)
    return;
  myStatus = status;
  emit statusChanged();
}

void KxQMainStatus::setSubStatus(int subStatus)
{
  if (subStatus == mySubStatus)
    return;
  mySubStatus = subStatus;
  emit subStatusChanged();
}

void KxQMainStatus::log(const char *text, const QString &more)
{
  if (more.isNull())
    qDebug().noquote() << myLogPrefix + QString::fromLatin1(text);
  else
    qDebug().noquote() << myLogPrefix + QString::fromLatin1(text) << more;
}

// ---------------------------------------------------------------------------
// Sources
// ---------------------------------------------------------------------------

void KxQMainStatus::handleToolkitInit()
{
  log("handleToolkitInit()");
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  if (toolkit != nullptr)
  {
    myRobotDataPtr = toolkit->getRobotData();
    myRobotStatusDataPtr = toolkit->getRobotStatusData();
    myQueueDataPtr = toolkit->getQueueData();
    myBlockDrivingDataPtr = toolkit->getBlockDrivingData();
    myFaultDataPtr = toolkit->getFaultData();
  }
  if (!myRobotStatusDataPtr.isNull())
  {
    log("handleToolkitInit() connecting robotStatusData");
    KxQRobotStatusData *statusData = myRobotStatusDataPtr.data();
    connect(statusData, SIGNAL(motorsStateChanged(int)), this, SLOT(handleMotorsStateChanged()),
            Qt::UniqueConnection);
    connect(statusData, SIGNAL(startupChanged(int, QString, int)), this,
            SLOT(handleStartupChanged()), Qt::UniqueConnection);
    connect(statusData, SIGNAL(robotStateChanged()), this, SLOT(handleRobotStateChanged()),
            Qt::UniqueConnection);
    connect(statusData, SIGNAL(idleProcessingPendingChanged(bool)), this,
            SLOT(handleIdleProcessingPendingChanged()), Qt::UniqueConnection);
    handleMotorsStateChanged();
    handleStartupChanged();
    handleRobotStateChanged();
    handleIdleProcessingPendingChanged();
  }
  if (!myQueueDataPtr.isNull())
  {
    log("handleToolkitInit() connecting queueData");
    connect(myQueueDataPtr.data(), SIGNAL(dataChanged(QModelIndex, QModelIndex, QVector<int>)),
            this, SLOT(handleQueueDataChanged()), Qt::UniqueConnection);
    handleQueueDataChanged();
  }
  if (!myBlockDrivingDataPtr.isNull())
  {
    log("handleToolkitInit() connecting blockDrivingData");
    QAbstractItemModel *blockDriving = myBlockDrivingDataPtr.data();
    connect(blockDriving, SIGNAL(dataChanged(QModelIndex, QModelIndex, QVector<int>)), this,
            SLOT(handleBlockDrivingDataChanged()), Qt::UniqueConnection);
    connect(blockDriving, SIGNAL(rowsRemoved(QModelIndex, int, int)), this,
            SLOT(handleBlockDrivingDataChanged()), Qt::UniqueConnection);
    connect(blockDriving, SIGNAL(rowsInserted(QModelIndex, int, int)), this,
            SLOT(handleBlockDrivingDataChanged()), Qt::UniqueConnection);
    handleBlockDrivingDataChanged();
  }
  if (!myFaultDataPtr.isNull())
  {
    log("handleToolkitInit() connecting faultData");
    connect(myFaultDataPtr.data(), SIGNAL(importantFaultCountChanged()), this,
            SLOT(handleAlertsModelChanged()), Qt::UniqueConnection);
    handleAlertsModelChanged();
  }
  // A robot whose status data is not there yet has no state to show: the
  // call would only write an assertion warning (one for each robot of a fleet).
  if (!myRobotStatusDataPtr.isNull())
    handleRobotStateChanged();
}

void KxQMainStatus::refresh()
{
  log("refresh()");
  handleToolkitInit();
}

void KxQMainStatus::handleMotorsStateChanged()
{
  log("handleMotorsStateChanged()");
  handleRobotStateChanged();
}

void KxQMainStatus::handleStartupChanged()
{
  qDebug("KxQMainStatus::handleStartupChanged()");
  handleRobotStateChanged();
}

bool KxQMainStatus::isToolkitNotReady()
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  return toolkit == nullptr || !toolkit->isInit() || !toolkit->isConnected();
}

void KxQMainStatus::handleRobotStateChanged()
{
  if (!KXQ_ASSERT_TEXT(!myRobotStatusDataPtr.isNull(), "myRobotStatusDataPtr", UNIT))
    return;
  KxQRobotStatusData *statusData = myRobotStatusDataPtr.data();
  const int robotState = statusData->robotState();
  log("handleRobotStateChanged()",
      QStringLiteral("currentState = %1")
          .arg(KxQRobotStatusData::toString(OxnQMStates::RobotState(robotState))));
  if (isToolkitNotReady())
  {
    log("checkToolkitState returns false");
    return;
  }
  if (checkEStop())
    return;
  if (myRobotDataPtr.isNull())
  {
    log("null robot data");
    if (myStatus != INVALID_STATUS)
    {
      myStatus = INVALID_STATUS;
      emit statusChanged();
      mySubStatus = EMPTY_SUB_STATUS;
      emit subStatusChanged();
    }
    return;
  }
  if (statusData->isStatusAvailable(KxQRobotStatusData::QM_STATE))
  {
    int status = myStatus;
    int subStatus = mySubStatus;
    switch (robotState)
    {
    case OxnQMStates::RS_Available:
      status = AVAILABLE;
      subStatus = EMPTY_SUB_STATUS;
      break;
    case OxnQMStates::RS_InProgress:
      status = BUSY_GENERAL;
      break;
    case OxnQMStates::RS_UnAvailable:
      status = UNAVAILABLE;
      subStatus = EMPTY_SUB_STATUS;
      break;
    case OxnQMStates::RS_UnAvailableBusy:
      status = BUSY_GENERAL;
      subStatus = statusData->robotSubstate() == OxnQMStates::RSS_InterruptedButNotYetIdle
                      ? RESUMING_SOON
                      : EMPTY_SUB_STATUS;
      break;
    case OxnQMStates::RS_UnAvailableNeedsAssistance:
      status = NEEDS_ASSISTANCE;
      break;
    default:
      log("handleRobotStateChanged()",
          QStringLiteral("unexpected state  = %1 (%2)")
              .arg(KxQRobotStatusData::toString(OxnQMStates::RobotState(robotState)))
              .arg(robotState));
      break;
    }
    setStatus(status);
    setSubStatus(subStatus);
    if (robotState == OxnQMStates::RS_Available || robotState == OxnQMStates::RS_InProgress ||
        robotState == OxnQMStates::RS_UnAvailableBusy)
      checkAlerts();
    return;
  }
  if (statusData->isStatusAvailable(KxQRobotStatusData::STARTUP_STATE))
  {
    const int startupState = statusData->startupState();
    int status = myStatus;
    switch (startupState)
    {
    case KxQRobotStatusData::UNKNOWN_STARTUP_STATE:
    case KxQRobotStatusData::FAILED_TO_START:
      status = NEEDS_ASSISTANCE;
      break;
    case KxQRobotStatusData::RUNNING:
      status = AVAILABLE;
      break;
    case KxQRobotStatusData::STARTING:
    case KxQRobotStatusData::ABOUT_TO_RESTART:
    case KxQRobotStatusData::ABOUT_TO_RUN:
      status = BUSY_GENERAL;
      break;
    default:
      log("handleRobotStateChanged()",
          QStringLiteral("unexpected startup state  = %1 (%2)")
              .arg(KxQRobotStatusData::toString(KxQRobotStatusData::StartupState(startupState)))
              .arg(startupState));
      break;
    }
    setStatus(status);
    setSubStatus(EMPTY_SUB_STATUS);
  }
}

bool KxQMainStatus::checkEStop()
{
  if (myRobotStatusDataPtr.isNull())
    return false;
  const int motors = myRobotStatusDataPtr->motorsState();
  if (motors != KxQRobotStatusData::E_STOP && motors != KxQRobotStatusData::DISABLED_E_STOP)
    return false;
  setStatus(ESTOP);
  setSubStatus(motors == KxQRobotStatusData::E_STOP ? ESTOP_PRESSED : MOTORS_DISABLED_BY_ESTOP);
  return true;
}

bool KxQMainStatus::isRobotBusy()
{
  if (!KXQ_ASSERT_TEXT(!myRobotStatusDataPtr.isNull(), "myRobotStatusDataPtr", UNIT))
    return false;
  const int state = myRobotStatusDataPtr->robotState();
  return myRobotStatusDataPtr->isStatusAvailable(KxQRobotStatusData::QM_STATE) &&
         (state == OxnQMStates::RS_InProgress || state == OxnQMStates::RS_UnAvailableBusy);
}

bool KxQMainStatus::isRobotNeedingAssistance()
{
  if (!KXQ_ASSERT_TEXT(!myRobotStatusDataPtr.isNull(), "myRobotStatusDataPtr", UNIT))
    return false;
  return myRobotStatusDataPtr->isStatusAvailable(KxQRobotStatusData::QM_STATE) &&
         myRobotStatusDataPtr->robotState() == OxnQMStates::RS_UnAvailableNeedsAssistance;
}

bool KxQMainStatus::isRobotAvailable()
{
  if (!KXQ_ASSERT_TEXT(!myRobotStatusDataPtr.isNull(), "myRobotStatusDataPtr", UNIT))
    return false;
  return myRobotStatusDataPtr->isStatusAvailable(KxQRobotStatusData::QM_STATE) &&
         myRobotStatusDataPtr->robotState() == OxnQMStates::RS_Available;
}

bool KxQMainStatus::checkBlockDrivingAlert()
{
  QAbstractItemModel *blockDriving = myBlockDrivingDataPtr.data();
  if (blockDriving == nullptr || blockDriving->rowCount() == 0)
    return false;
  myAlertText.clear();
  const QModelIndex first = blockDriving->index(0, 0);
  if (first.isValid())
    myAlertText = first.data(Qt::UserRole + 1).toString();
  if (isRobotBusy() || isRobotAvailable())
  {
    setStatus(ALERT);
    setSubStatus(ALERT_BLOCK_DRIVING);
  }
  return true;
}

bool KxQMainStatus::checkAlerts()
{
  if (checkBlockDrivingAlert())
    return true;
  myIsPayloadDestinationProblem = false;
  emit checkPayloadDestinationProblem();
  return myIsPayloadDestinationProblem;
}

void KxQMainStatus::updatePayloadDestinationProblem(bool payloadDestinationProblem)
{
  myIsPayloadDestinationProblem = payloadDestinationProblem;
  if (payloadDestinationProblem && (isRobotBusy() || isRobotAvailable()))
  {
    myStatus = ALERT;
    emit statusChanged();
    mySubStatus = ALERT_PAYLOAD_DESTINATION;
    emit subStatusChanged();
  }
}

void KxQMainStatus::handleAlertsModelChanged()
{
  log("handleAlertsModelChanged()");
  if (isRobotNeedingAssistance())
    emit updateAlertSubState();
  else if (!checkAlerts())
    handleQueueDataChanged();
}

void KxQMainStatus::handleBlockDrivingDataChanged()
{
  if (!KXQ_ASSERT_TEXT(!myBlockDrivingDataPtr.isNull(), "myBlockDrivingDataPtr", UNIT))
    return;
  log("handleBlockDrivingDataChanged()");
  if (!checkAlerts())
    handleQueueDataChanged();
}

void KxQMainStatus::handleIdleProcessingPendingChanged()
{
  if (!KXQ_ASSERT_TEXT(!myRobotStatusDataPtr.isNull(), "myRobotStatusDataPtr", UNIT))
    return;
  const bool isPending = myRobotStatusDataPtr->isIdleProcessingPending();
  log("handleIdleProcessingPendingChanged()",
      QStringLiteral("pending = %1").arg(isPending ? "true" : "false"));
  if (isPending == myIsIdleProcessingPending)
    return;
  myIsIdleProcessingPending = isPending;
  emit idleProcessingPendingChanged();
}

void KxQMainStatus::handleQueueDataChanged()
{
  if (isToolkitNotReady())
    return;
  KxQQueueData *queue = myQueueDataPtr.data();
  if (queue == nullptr)
  {
    handleRobotStateChanged();
    return;
  }
  if (checkEStop() || isRobotNeedingAssistance() || checkAlerts())
    return;
  log("handleQueueDataChanged()");
  // The segment this robot is working on; other robots' segments in the
  // same queue say nothing about it.
  const QString segmentId = queue->findInProgress(KxQEnv::getIt()->robotName(myRobotId));
  if (segmentId.isEmpty())
  {
    handleRobotStateChanged();
    return;
  }
  const QModelIndex segmentIndex = queue->jobSegmentIndex(segmentId);
  if (!KXQ_ASSERT_TEXT(segmentIndex.isValid(), "jobSegmentIndex.isValid()", UNIT))
    return;
  const QVariant state = segmentIndex.data(KxQQueueData::JobSegmentStateRole);
  if (!KXQ_ASSERT_TEXT(state.isValid(), "js.isValid()", UNIT))
    return;
  const QVariant subState = segmentIndex.data(KxQQueueData::JobSegmentSubStateStringRole);
  if (!KXQ_ASSERT_TEXT(subState.isValid(), "jss.isValid()", UNIT))
    return;
  log("handleQueueDataChanged()", QStringLiteral("jobSegmentState = %1 jobSegmentSubState = %2")
                                      .arg(state.toInt())
                                      .arg(subState.toString()));
  mySubStatus = EMPTY_SUB_STATUS;
  emit subStatusChanged();
  if (state.toInt() != OxnQMStates::QMC_JSS_InProgress)
  {
    handleRobotStateChanged();
    return;
  }
  const QString subStateName = subState.toString();
  auto nameOf = [](int value)
  { return QString::fromStdString(OxnQMStates::getJobSegmentSubStateName(value)); };
  if (subStateName == nameOf(OxnQMStates::JSSS_AfterPickup))
  {
    myStatus = BUSY_LOAD;
    emit statusChanged();
    mySubStatus = DOING_PICKUP;
    emit subStatusChanged();
  }
  else if (subStateName == nameOf(OxnQMStates::JSSS_AfterDropoff))
  {
    myStatus = BUSY_UNLOAD;
    emit statusChanged();
    mySubStatus = DOING_DROPOFF;
    emit subStatusChanged();
  }
  else if (subStateName == nameOf(OxnQMStates::JSSS_Driving))
  {
    const QVariant type = segmentIndex.data(KxQQueueData::JobSegmentTypeRole);
    const QVariant goal = segmentIndex.data(KxQQueueData::GoalNameRole);
    const int segmentType = type.isValid() ? type.toInt() : -1;
    myDestinationName = goal.isValid() ? goal.toString() : QString("");
    if (!myDestinationName.isEmpty())
    {
      if (segmentType == OxnQMStates::JST_Pickup || segmentType == OxnQMStates::JST_LinkedPickup)
        mySubStatus = GOING_TO_PICKUP;
      else if (segmentType == OxnQMStates::JST_Dropoff ||
               segmentType == OxnQMStates::JST_LinkedDropoff)
        mySubStatus = GOING_TO_DROPOFF;
      else
        mySubStatus = GOING_TO_GOAL;
      emit subStatusChanged();
    }
  }
}
