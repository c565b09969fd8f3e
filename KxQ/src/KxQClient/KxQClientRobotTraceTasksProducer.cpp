#include "KxQClient/KxQClientRobotTraceTasksProducer.h"

#include "KxQClient/KxQPacketText.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQRobotTraceTasksData.h"

#include "base/KxLog.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <QtDebug>

#include <mutex>
#include <string>

namespace
{
const char *UNIT = "KxQ/src/KxQClient/KxQClientRobotTraceTasksProducer";
const char *TRACE_TASKS_REQUEST = "traceTasks";
} // namespace

KxQClientRobotTraceTasksProducer::KxQClientRobotTraceTasksProducer(KxClientBase *client)
    : myClient(client), myRobotTraceTasksData(nullptr), myRobotId(0),
      myTraceHandler(this, &KxQClientRobotTraceTasksProducer::handleTraceTasksPacket)
{
}

KxQClientRobotTraceTasksProducer::~KxQClientRobotTraceTasksProducer() = default;

const char *KxQClientRobotTraceTasksProducer::requestName()
{
  return TRACE_TASKS_REQUEST;
}

void KxQClientRobotTraceTasksProducer::startProduction(KxQRobotTraceTasksData *traceData)
{
  if (!KXQ_ASSERT_TEXT(traceData != nullptr, "robotTraceTasksData != NULL", UNIT))
    return;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT_TEXT(myClient != nullptr && myRobotTraceTasksData == nullptr,
                         "(myClient != NULL) && (myRobotTraceTasksData == NULL)", UNIT))
      return;
    myRobotTraceTasksData = traceData;
    myRobotId = traceData->robotId();
    markInitialized();
  }
  requestTraceTasks(true);
  // Nothing to download first: the trace is live only.
  traceData->setInitialized(true);
}

bool KxQClientRobotTraceTasksProducer::hasTraceTasks()
{
  return myClient != nullptr && myClient->dataExists(TRACE_TASKS_REQUEST);
}

void KxQClientRobotTraceTasksProducer::requestTraceTasks(bool isRegister)
{
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT))
    return;
  if (isRegister)
    myClient->addHandler(TRACE_TASKS_REQUEST, &myTraceHandler);
  if (myClient->dataExists(TRACE_TASKS_REQUEST))
    myClient->request(TRACE_TASKS_REQUEST, -1);
}

void KxQClientRobotTraceTasksProducer::stopTraceTasks(bool isUnregister)
{
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT))
    return;
  if (isUnregister)
    myClient->remHandler(TRACE_TASKS_REQUEST, &myTraceHandler);
  if (myClient->dataExists(TRACE_TASKS_REQUEST))
    myClient->requestStop(TRACE_TASKS_REQUEST);
}

bool KxQClientRobotTraceTasksProducer::isBound()
{
  std::lock_guard<QMutex> locker(producerMutex());
  return KXQ_ASSERT_TEXT(myClient != nullptr && myRobotTraceTasksData != nullptr,
                         "(myClient != NULL) && (myRobotTraceTasksData != NULL)", UNIT);
}

void KxQClientRobotTraceTasksProducer::restartProduction()
{
  if (!isBound())
    return;
  stopTraceTasks(false);
  requestTraceTasks(false);
}

void KxQClientRobotTraceTasksProducer::pauseProduction()
{
  if (isBound())
    stopTraceTasks(false);
}

void KxQClientRobotTraceTasksProducer::resumeProduction()
{
  if (isBound())
    requestTraceTasks(false);
}

void KxQClientRobotTraceTasksProducer::stopProduction()
{
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT))
    return;
  stopTraceTasks(true);
  KxQRobotTraceTasksData *traceData = nullptr;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    traceData = myRobotTraceTasksData;
    myRobotTraceTasksData = nullptr;
    clearInitialized();
  }
  if (traceData != nullptr)
    traceData->clearProducer();
}

void KxQClientRobotTraceTasksProducer::handleTraceTasksPacket(KxNetPacket *packet)
{
  KxQRobotTraceTasksData *traceData = nullptr;
  quint64 timeStamp = 0;
  bool isTaskExecution = false;
  int depth = 0;
  std::string name;
  std::string details;
  bool isStarted = false;
  int status = 0;
  std::string info;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT_TEXT(myRobotTraceTasksData != nullptr, "myRobotTraceTasksData != NULL", UNIT))
      return;
    if (!isInitialized())
    {
      KxLog::log(KxLog::Terse,
                 "KxQClientRobotTraceTasksProducer::handleTraceTasksPacket called before "
                 "initialized");
      return;
    }
    if (packet == nullptr || packet->getDataLength() == 0)
      return;
    KxQPacketText text;
    timeStamp = packet->bufToUByte8();
    isTaskExecution = packet->bufToUByte() != 0;
    depth = packet->bufToByte2();
    name = text.read(packet);
    details = text.read(packet);
    isStarted = packet->bufToByte() != 0;
    status = packet->bufToByte();
    info = text.read(packet);
    if (!packet->isValid())
    {
      qWarning("%sKxQClientRobotTraceTasksProducer::handleTraceTasksPacket() short record "
               "dropped",
               KxQ::robotName(myRobotId));
      return;
    }
    traceData = myRobotTraceTasksData;
  }
  traceData->postTrace(uint(timeStamp & 0xffffffffu), isTaskExecution, depth, name.c_str(),
                       details.c_str(), isStarted, status, info.c_str());
}
