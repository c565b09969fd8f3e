#ifndef KXQMAINSTATUS_H
#define KXQMAINSTATUS_H

#include "KxQCore/KxQDestroyable.h"
#include "KxQCore/KxQHasRobotId.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

class KxQQueueData;
class KxQRobotData;
class KxQRobotStatusData;

/// A robot's state condensed into one main status with a colour and a sub
/// status, derived from its status data, its job queue, its block-driving
/// causes and its faults whenever one of them changes. GUI thread only.
class KxQMainStatus : public QObject, public KxQDestroyable, public KxQHasRobotId
{
  Q_OBJECT

public:
  enum MajorStatusFlag
  {
    ROBOT_INVALID_STATUS = 0,
    ROBOT_AVAILABLE = 1,
    ROBOT_BUSY = 2,
    ROBOT_NEEDS_ASSISTANCE = 4,
    ROBOT_ESTOP = 8,
    ROBOT_UNAVAILABLE = 16,
    ANY_STATUS = 255
  };
  Q_ENUM(MajorStatusFlag)

  /// Main status values.
  enum
  {
    INVALID_STATUS = 0,
    AVAILABLE = 1,
    BUSY_GENERAL = 2,
    BUSY_LOAD = 3,
    BUSY_UNLOAD = 4,
    ALERT = 5,
    NEEDS_ASSISTANCE = 6,
    ESTOP = 7,
    UNAVAILABLE = 8,
    LAST_STATUS = 8
  };

  /// Sub status values.
  enum
  {
    NO_SUB_STATUS = 0,
    EMPTY_SUB_STATUS = 1,
    GOING_TO_PICKUP = 2,
    GOING_TO_DROPOFF = 3,
    GOING_TO_GOAL = 4,
    DOING_PICKUP = 5,
    DOING_DROPOFF = 6,
    ALERT_PAYLOAD_DESTINATION = 7,
    ALERT_BLOCK_DRIVING = 8,
    ESTOP_PRESSED = 9,
    MOTORS_DISABLED_BY_ESTOP = 10,
    RESUMING_SOON = 11,
    LAST_SUB_STATUS = 11
  };

  KxQMainStatus(int robotId, QObject *parent = nullptr);
  ~KxQMainStatus() override;

  int robotId() const override;
  /// The toolkit keeps it: nothing to do.
  void destroyLater() override;

  static QString statusText(int status);
  static QString subStatusText(int subStatus);
  /// The colour of a major status flag (see majorStatusFlag).
  static QColor statusColor(int majorStatusFlag);
  static int majorStatusFlag(int status);

  virtual int status() const;
  virtual int subStatus() const;
  virtual QString alertText() const;
  virtual QString destinationName() const;
  virtual bool isIdleProcessingPending() const;

signals:
  void statusChanged();
  void subStatusChanged();
  void updateAlertSubState();
  /// A receiver that knows payload destinations answers through
  /// updatePayloadDestinationProblem.
  void checkPayloadDestinationProblem();
  void idleProcessingPendingChanged();

public slots:
  virtual void refresh();
  virtual void handleAlertsModelChanged();
  virtual void updatePayloadDestinationProblem(bool payloadDestinationProblem);

protected slots:
  virtual void handleMotorsStateChanged();
  virtual void handleStartupChanged();
  virtual void handleRobotStateChanged();
  virtual void handleIdleProcessingPendingChanged();
  virtual void handleQueueDataChanged();
  virtual void handleBlockDrivingDataChanged();
  virtual void handleToolkitInit();

protected:
  virtual bool isToolkitNotReady();
  virtual bool checkEStop();
  virtual bool checkAlerts();
  virtual bool checkBlockDrivingAlert();
  virtual bool isRobotBusy();
  virtual bool isRobotNeedingAssistance();
  virtual bool isRobotAvailable();

private:
  /// Store and signal when the value differs.
  void setStatus(int status);
  void setSubStatus(int subStatus);
  void log(const char *text, const QString &more = QString());

  int myRobotId;
  QString myLogPrefix;
  QPointer<KxQRobotData> myRobotDataPtr;
  QPointer<KxQRobotStatusData> myRobotStatusDataPtr;
  QPointer<KxQQueueData> myQueueDataPtr;
  /// Causes that block driving: rows under the root, role 257 their text.
  QPointer<QAbstractItemModel> myBlockDrivingDataPtr;
  /// The robot's faults; it signals importantFaultCountChanged.
  QPointer<QObject> myFaultDataPtr;
  int myStatus;
  int mySubStatus;
  bool myIsPayloadDestinationProblem;
  QString myAlertText;
  QString myDestinationName;
  bool myIsIdleProcessingPending;
};

#endif // KXQMAINSTATUS_H
