#include "KxQClient/KxQClientRobotTaskListProducer.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQClient/KxQPacketText.h"
#include "KxQCore/KxQCustomEvent.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQRobotTaskData.h"
#include "KxQTaskModel/KxQGoalTaskData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"

#include "base/KxLog.h"
#include "config/KxConfigArg.h"
#include "net/KxClientArg.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <QCoreApplication>
#include <QtDebug>

namespace
{
const char *UNIT = "KxQ/src/KxQClient/KxQClientRobotTaskListProducer";
const char *V7 = "getRobotTaskListV7";
const char *PLAIN = "getRobotTaskList";
const char *OLDEST = "getTaskList";
typedef std::lock_guard<std::recursive_mutex> QueueGuard;
} // namespace

KxQClientRobotTaskListProducer::KxQClientRobotTaskListProducer(int robotId, KxClientBase *client,
                                                               const QByteArray &requestName)
    : myRobotId(robotId), myClient(client), myRequestName(requestName), myHasCategories(true),
      myPlainHandler(this, &KxQClientRobotTaskListProducer::handleTaskListPacket),
      myV7Handler(this, &KxQClientRobotTaskListProducer::handleTaskListV7Packet),
      myHandler(&myPlainHandler), myIsModelMode(false), myRobotTaskListModel(nullptr),
      myTaskListData(nullptr)
{
  KXQ_ASSERT_TEXT(client != nullptr, "client != NULL", UNIT);
  if (myRequestName.isEmpty() && client != nullptr)
  {
    if (client->dataExists(V7))
      myRequestName = V7;
    else if (client->dataExists(PLAIN))
      myRequestName = PLAIN;
    else
    {
      myRequestName = OLDEST;
      myHasCategories = false;
    }
  }
  else if (myRequestName == OLDEST)
    myHasCategories = false;
  if (myRequestName == V7)
    myHandler = &myV7Handler;
}

KxQClientRobotTaskListProducer::~KxQClientRobotTaskListProducer() = default;

int KxQClientRobotTaskListProducer::robotId()
{
  return myRobotId;
}

void KxQClientRobotTaskListProducer::request()
{
  if (myClient == nullptr)
    return;
  markInitialized();
  myClient->addHandler(myRequestName.constData(), myHandler);
  myClient->requestOnce(myRequestName.constData());
}

void KxQClientRobotTaskListProducer::startProduction(KxQRobotTaskData *taskListModel)
{
  if (!KXQ_ASSERT_TEXT(taskListModel != nullptr, "taskListModel != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myRobotTaskListModel == nullptr, "myRobotTaskListModel == NULL", UNIT))
    return;
  {
    QueueGuard guard(myQueueMutex);
    myIsModelMode = true;
    myRobotTaskListModel = taskListModel;
  }
  request();
}

void KxQClientRobotTaskListProducer::startProduction(KxQTaskListData *taskListData)
{
  if (!KXQ_ASSERT_TEXT(taskListData != nullptr, "taskListData != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myTaskListData == nullptr, "myTaskListData == NULL", UNIT))
    return;
  {
    QueueGuard guard(myQueueMutex);
    myIsModelMode = false;
    myTaskListData = taskListData;
  }
  request();
}

void KxQClientRobotTaskListProducer::stopProduction()
{
  if (myClient == nullptr)
    return;
  myClient->remHandler(myRequestName.constData(), myHandler);
  if (!myIsModelMode || myRobotTaskListModel == nullptr)
    return;
  myRobotTaskListModel->clearProducer();
  myRobotTaskListModel = nullptr;
}

void KxQClientRobotTaskListProducer::handleTaskListV7Packet(KxNetPacket *packet)
{
  queuePacket(packet, V7_EVENT);
}

void KxQClientRobotTaskListProducer::handleTaskListPacket(KxNetPacket *packet)
{
  queuePacket(packet, PLAIN_EVENT);
}

void KxQClientRobotTaskListProducer::queuePacket(KxNetPacket *packet, int eventType)
{
  if (!KXQ_ASSERT_TEXT(packet != nullptr, "packet != NULL", UNIT))
    return;
  {
    QueueGuard guard(myQueueMutex);
    std::unique_ptr<KxNetPacket> copy(new KxNetPacket(32005));
    copy->duplicatePacket(packet);
    myPacketQueue.push_back(std::move(copy));
  }
  QCoreApplication::postEvent(this, new KxQCustomEvent(eventType));
}

void KxQClientRobotTaskListProducer::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "evt != NULL", UNIT))
    return;
  const int type = int(event->type());
  if (type == PLAIN_EVENT || type == V7_EVENT)
  {
    // One event decodes everything that arrived before it.
    QueueGuard guard(myQueueMutex);
    std::deque<std::unique_ptr<KxNetPacket>> packets;
    packets.swap(myPacketQueue);
    for (std::unique_ptr<KxNetPacket> &packet : packets)
      if (KXQ_ASSERT_TEXT(packet != nullptr, "packet != NULL", UNIT))
        handlePacket(packet.get(), type);
  }
  KxQRobotTaskListProducer::customEvent(event);
}

void KxQClientRobotTaskListProducer::handlePacket(KxNetPacket *packet, int eventType)
{
  if (!isInitialized())
  {
    KxLog::log(KxLog::Terse,
               "KxQClientRobotTaskListProducer: handlePacket called before initialized");
    return;
  }
  if (!KXQ_ASSERT_TEXT((!myIsModelMode || myRobotTaskListModel != nullptr) && packet != nullptr,
                       "(myRobotTaskListModel != NULL) && (packet != NULL)", UNIT))
    return;
  if (!myIsModelMode && myTaskListData == nullptr)
    return;
  KxQPacketText text;
  const QString name = QString::fromUtf8(text.read(packet));
  if (name.isEmpty())
  {
    if (myIsModelMode)
      myRobotTaskListModel->setInitialized(true);
    else
      myTaskListData->setInitialized(true);
    return;
  }
  const QString description = QString::fromUtf8(text.read(packet));
  const QString categories = myHasCategories ? QString::fromUtf8(text.read(packet)) : QString();
  const int count = packet->bufToByte2();
  if (!packet->isValid())
  {
    qWarning("KxQClientRobotTaskListProducer::handlePacket() task %s ends early, dropped",
             name.toUtf8().constData());
    return;
  }
  KxQTaskData *task = nullptr;
  if (name == QLatin1String("goto"))
  {
    KxQGoalTaskData *goalTask = new KxQGoalTaskData(name, description, categories, nullptr);
    // The packet's parameters replace the goal-name parameter it makes.
    KxQArgModel *params = goalTask->params();
    if (params != nullptr && params->rowCount() > 0)
      params->removeRows(0, params->rowCount());
    task = goalTask;
  }
  else
    task = new KxQTaskData(name, description, categories, nullptr);
  KxClientArg reader(myHasCategories, 5, eventType == V7_EVENT ? 7 : 1, false);
  const QByteArray taskName = name.toUtf8();
  for (int i = 0; i < count; ++i)
  {
    KxConfigArg arg;
    if (!reader.createArg(packet, &arg))
    {
      KxLog::log(KxLog::Normal,
                 "KxQClientRobotTaskListProducer::handlePacket() error creating param #%i for "
                 "task %s",
                 i, taskName.constData());
      // A record that could not be read leaves no way to find the next.
      if (!packet->isValid())
        break;
      continue;
    }
    if (!task->addParam(&arg))
      KxLog::log(KxLog::Normal,
                 "KxQClientRobotTaskListProducer::handlePacket() error adding param #%i for "
                 "task %s",
                 i, taskName.constData());
  }
  if (packet->isValid() && packet->getDataReadLength() < packet->getDataLength())
  {
    const char *className = text.read(packet);
    if (packet->isValid())
      task->setClassName(QString::fromUtf8(className));
  }
  bool isAdded = false;
  if (myIsModelMode)
    isAdded = myRobotTaskListModel->appendTask(task, QModelIndex());
  else
    isAdded = myTaskListData->append(task, true);
  if (!isAdded)
  {
    qWarning("KxQClientRobotTaskListProducer::handlePacket() task %s not taken",
             taskName.constData());
    delete task;
  }
}
