#include "KxQRobot/KxQRobotTraceTasksData.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQRobotTraceTasksEvent.h"
#include "KxQRobot/KxQRobotTraceTasksProducer.h"

#include <QCoreApplication>
#include <QtDebug>

#include <mutex>

namespace
{
const char *UNIT = "KxQ/src/KxQRobot/KxQRobotTraceTasksData";

QString traceText(const char *utf8)
{
  return utf8 != nullptr ? QString::fromUtf8(utf8) : QString();
}
} // namespace

KxQRobotTraceTasksData::KxQRobotTraceTasksData(int robotId, QObject *producer)
    : KxQDataSubject(nullptr, "Trace Tasks Data", nullptr, true), myRobotId(robotId),
      myIsTaskExecution(false), myTaskDepth(0), myIsStarted(false), myTaskStatus(-1)
{
  KXQ_ASSERT(producer != NULL, UNIT);
  setProducer(producer);
  setWaitForInitialized(true);
  addWatchedSignal("2taskTrace(QDateTime, bool, int, QString, QString, bool, "
                   "KxQRobotTraceTasksData::ZormTaskReturnType, QString)");
  static const int typeId = qRegisterMetaType<KxQRobotTraceTasksData::ZormTaskReturnType>(
      "KxQRobotTraceTasksData::ZormTaskReturnType");
  (void)typeId;
}

KxQRobotTraceTasksData::~KxQRobotTraceTasksData() = default;

QString KxQRobotTraceTasksData::resultText(int taskStatus)
{
  switch (taskStatus)
  {
  case SUCCEEDED:
    return tr("SUCCEEDED");
  case INTERRUPTED:
    return tr("INTERRUPTED");
  case FAILED:
    return tr("FAILED");
  default:
    return tr("UNKNOWN");
  }
}

int KxQRobotTraceTasksData::robotId() const
{
  return myRobotId;
}

bool KxQRobotTraceTasksData::isTraceAvailable()
{
  KxQRobotTraceTasksProducer *traceProducer =
      qobject_cast<KxQRobotTraceTasksProducer *>(producer());
  return traceProducer != nullptr && traceProducer->hasTraceTasks();
}

void KxQRobotTraceTasksData::postTrace(uint timeT, bool isTaskExecution, int taskDepth,
                                       const char *taskItemName, const char *taskItemDetails,
                                       bool isStarted, int taskStatus, const char *executionInfo)
{
  // Straight to the event queue: a record is not dropped while signals are
  // blocked.
  QCoreApplication::postEvent(
      this,
      new KxQRobotTraceTasksEvent(QDateTime::fromSecsSinceEpoch(qint64(timeT)), isTaskExecution,
                                  taskDepth, traceText(taskItemName), traceText(taskItemDetails),
                                  isStarted, taskStatus, traceText(executionInfo)));
}

bool KxQRobotTraceTasksData::updateTrace(const QDateTime &timeStamp, bool isTaskExecution,
                                         int taskDepth, const QString &taskItemName,
                                         const QString &taskItemDetails, bool isStarted,
                                         int taskStatus, const QString &executionInfo)
{
  {
    std::lock_guard<QMutex> locker(*mutex());
    myTimeStamp = timeStamp;
    myIsTaskExecution = isTaskExecution;
    myTaskDepth = taskDepth;
    myTaskItemName = taskItemName;
    myTaskItemDetails = taskItemDetails;
    myIsStarted = isStarted;
    myTaskStatus = taskStatus;
    myExecutionInfo = executionInfo;
  }
  emit taskTrace(timeStamp, isTaskExecution, taskDepth, taskItemName, taskItemDetails, isStarted,
                 ZormTaskReturnType(taskStatus), executionInfo);
  postSubjectChanged();
  return true;
}

QDateTime KxQRobotTraceTasksData::lastTimeStamp()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myTimeStamp;
}

QString KxQRobotTraceTasksData::lastTaskItemName()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myTaskItemName;
}

int KxQRobotTraceTasksData::lastTaskStatus()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myTaskStatus;
}

void KxQRobotTraceTasksData::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "evt != NULL", UNIT))
    return;
  if (int(event->type()) == KxQRobotTraceTasksEvent::EVENT_TYPE)
  {
    KxQRobotTraceTasksEvent *trace = dynamic_cast<KxQRobotTraceTasksEvent *>(event);
    if (trace == nullptr ||
        !updateTrace(trace->myTimeStamp, trace->myIsTaskExecution, trace->myTaskDepth,
                     trace->myTaskItemName, trace->myTaskItemDetails, trace->myIsStarted,
                     trace->myTaskStatus, trace->myExecutionInfo))
      qDebug() << "KxQRobotTraceTasksData::customEvent()"
               << "Error in updating the task trace";
  }
  KxQDataSubject::customEvent(event);
}
