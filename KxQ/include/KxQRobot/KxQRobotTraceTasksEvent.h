#ifndef KXQROBOTTRACETASKSEVENT_H
#define KXQROBOTTRACETASKSEVENT_H

#include "KxQCore/KxQCustomEvent.h"

#include <QDateTime>
#include <QString>

/// One task trace record on its way to the GUI thread.
class KxQRobotTraceTasksEvent : public KxQCustomEvent
{
public:
  enum
  {
    EVENT_TYPE = 20000
  };

  KxQRobotTraceTasksEvent(const QDateTime &timeStamp, bool isTaskExecution, int taskDepth,
                          const QString &taskItemName, const QString &taskItemDetails,
                          bool isStarted, int taskStatus, const QString &executionInfo)
      : KxQCustomEvent(EVENT_TYPE), myTimeStamp(timeStamp), myIsTaskExecution(isTaskExecution),
        myTaskDepth(taskDepth), myTaskItemName(taskItemName), myTaskItemDetails(taskItemDetails),
        myIsStarted(isStarted), myTaskStatus(taskStatus), myExecutionInfo(executionInfo)
  {
  }
  ~KxQRobotTraceTasksEvent() override = default;

  QDateTime myTimeStamp;
  bool myIsTaskExecution;
  int myTaskDepth;
  QString myTaskItemName;
  QString myTaskItemDetails;
  bool myIsStarted;
  int myTaskStatus;
  QString myExecutionInfo;
};

#endif // KXQROBOTTRACETASKSEVENT_H
