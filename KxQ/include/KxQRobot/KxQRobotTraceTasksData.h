#ifndef KXQROBOTTRACETASKSDATA_H
#define KXQROBOTTRACETASKSDATA_H

#include "KxQCore/KxQDataSubject.h"

#include <QDateTime>
#include <QString>

/// The robot's task trace: each begin or end of a task or task step
/// arrives on the network thread, crosses to the GUI thread in an event of
/// its own and is signalled there in the robot's order.
class KxQRobotTraceTasksData : public KxQDataSubject
{
  Q_OBJECT

public:
  // Any other value the robot sends is an unknown result: an int-based
  // enumeration holds it.
  enum ZormTaskReturnType : int
  {
    FAILED = -1,
    INTERRUPTED = 0,
    SUCCEEDED = 1
  };
  Q_ENUM(ZormTaskReturnType)

  KxQRobotTraceTasksData(int robotId, QObject *producer);
  ~KxQRobotTraceTasksData() override;

  /// "SUCCEEDED", "INTERRUPTED", "FAILED", else "UNKNOWN" (translated).
  static QString resultText(int taskStatus);

  int robotId() const override;

  /// Whether the robot offers its "traceTasks" data.
  virtual bool isTraceAvailable();
  /// A record from the robot (network thread); texts may be null.
  virtual void postTrace(uint timeT, bool isTaskExecution, int taskDepth, const char *taskItemName,
                         const char *taskItemDetails, bool isStarted, int taskStatus,
                         const char *executionInfo);
  /// Keeps the record as the last one and signals it (GUI thread).
  virtual bool updateTrace(const QDateTime &timeStamp, bool isTaskExecution, int taskDepth,
                           const QString &taskItemName, const QString &taskItemDetails,
                           bool isStarted, int taskStatus, const QString &executionInfo);

  /// The last record.
  QDateTime lastTimeStamp();
  QString lastTaskItemName();
  int lastTaskStatus();

signals:
  void taskTrace(QDateTime timeStamp, bool isTaskExecution, int taskDepth, QString taskItemName,
                 QString taskItemDetails, bool isStarted,
                 KxQRobotTraceTasksData::ZormTaskReturnType taskStatus, QString executionInfo);

protected:
  void customEvent(QEvent *event) override;

private:
  int myRobotId;
  QDateTime myTimeStamp;
  bool myIsTaskExecution;
  int myTaskDepth;
  QString myTaskItemName;
  QString myTaskItemDetails;
  bool myIsStarted;
  int myTaskStatus;
  QString myExecutionInfo;
};

#endif // KXQROBOTTRACETASKSDATA_H
