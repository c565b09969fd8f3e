#include "KxQClient/KxQClientDistanceRemainingProducer.h"

#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQClientDistanceRemainingData.h"

#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <QtDebug>

#include <mutex>

namespace
{
const char *UNIT = "KxQClient/KxQClientDistanceRemainingProducer";
const char *DISTANCE_DATA_TYPE = "distRemaining";
const char *LOCAL = "goalDistanceRemaining";
const char *CENTRAL = "centralGoalDistanceRemaining";
} // namespace

KxQClientDistanceRemainingProducer::KxQClientDistanceRemainingProducer(KxClientBase *client)
    : myDistanceRemainingData(nullptr), myClient(client),
      myLocalFunctor(this, &KxQClientDistanceRemainingProducer::handleGoalDistancePacket),
      myCentralFunctor(this, &KxQClientDistanceRemainingProducer::handleCentralGoalDistancePacket),
      myRegisteredFunctor(nullptr)
{
  KXQ_ASSERT(client != NULL, UNIT);
}

KxQClientDistanceRemainingProducer::~KxQClientDistanceRemainingProducer() = default;

bool KxQClientDistanceRemainingProducer::chooseRequest(QByteArray *name, Handler **functor)
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myDistanceRemainingData->robotId());
  if (!KXQ_ASSERT(toolkit != NULL, UNIT))
    return false;
  const bool isCentral = toolkit->isCentralServer();
  *name = isCentral ? CENTRAL : LOCAL;
  *functor = isCentral ? &myCentralFunctor : &myLocalFunctor;
  return true;
}

void KxQClientDistanceRemainingProducer::startProduction(KxQClientDistanceRemainingData *data)
{
  if (!KXQ_ASSERT(data != NULL, UNIT))
    return;
  QByteArray name;
  Handler *functor = nullptr;
  int interval = 0;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT(myClient != NULL, UNIT) || !KXQ_ASSERT(myDistanceRemainingData == NULL, UNIT))
      return;
    myDistanceRemainingData = data;
    if (!chooseRequest(&name, &functor))
    {
      myDistanceRemainingData = nullptr;
      return;
    }
    interval = KxQClientRobotToolkit::getRequestInterval(DISTANCE_DATA_TYPE, data->robotId());
    myRegisteredName = name;
    myRegisteredFunctor = functor;
    markInitialized();
  }
  myClient->addHandler(name.constData(), functor);
  myClient->request(name.constData(), interval);
}

void KxQClientDistanceRemainingProducer::restartProduction()
{
  QByteArray name;
  Handler *functor = nullptr;
  int interval = 0;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT((myClient != NULL) && (myDistanceRemainingData != NULL), UNIT) ||
        !chooseRequest(&name, &functor))
      return;
    interval = KxQClientRobotToolkit::getRequestInterval(DISTANCE_DATA_TYPE,
                                                         myDistanceRemainingData->robotId());
  }
  myClient->requestStop(name.constData());
  myClient->request(name.constData(), interval);
}

void KxQClientDistanceRemainingProducer::stopProduction()
{
  if (myClient == nullptr)
    return;
  QByteArray name;
  Handler *functor = nullptr;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (myDistanceRemainingData == nullptr)
      return;
    // The handler registered at start, found without the toolkit, which may
    // already be gone.
    name = myRegisteredName;
    functor = myRegisteredFunctor;
    myRegisteredName.clear();
    myRegisteredFunctor = nullptr;
  }
  // Not under the producer lock: a handler running on the network thread
  // holds the connection's handler lock and waits for the producer lock.
  if (functor != nullptr)
    myClient->remHandler(name.constData(), functor);
  std::lock_guard<QMutex> locker(producerMutex());
  if (myDistanceRemainingData != nullptr)
  {
    myDistanceRemainingData->clearProducer();
    myDistanceRemainingData = nullptr;
  }
}

void KxQClientDistanceRemainingProducer::handleGoalDistancePacket(KxNetPacket *packet)
{
  std::lock_guard<QMutex> locker(producerMutex());
  if (!isInitialized() || myDistanceRemainingData == nullptr || packet == nullptr)
    return;
  const QString goal = QString::fromUtf8(myGoal.read(packet));
  const int distance = packet->bufToByte4();
  if (!packet->isValid())
  {
    qWarning("%sKxQClientDistanceRemainingProducer::handleGoalDistancePacket() short packet "
             "dropped",
             KxQ::robotName(myDistanceRemainingData->robotId()));
    return;
  }
  myDistanceRemainingData->setDistance(goal, distance);
}

void KxQClientDistanceRemainingProducer::handleCentralGoalDistancePacket(KxNetPacket *packet)
{
  std::lock_guard<QMutex> locker(producerMutex());
  if (!isInitialized() || myDistanceRemainingData == nullptr || packet == nullptr)
    return;
  const int count = packet->bufToUByte2();
  QStringList robotNames;
  QStringList goals;
  QList<int> distances;
  // Records are read while the packet holds them; a count beyond what is
  // there drops the packet.
  for (int i = 0; i < count && packet->isValid(); ++i)
  {
    robotNames.append(QString::fromUtf8(myRobotName.read(packet)));
    goals.append(QString::fromUtf8(myGoal.read(packet)));
    distances.append(packet->bufToByte4());
  }
  if (!packet->isValid())
  {
    qWarning("%sKxQClientDistanceRemainingProducer::handleCentralGoalDistancePacket() count %i "
             "exceeds the packet, dropped",
             KxQ::robotName(myDistanceRemainingData->robotId()), count);
    return;
  }
  myDistanceRemainingData->setDistances(robotNames, goals, distances);
}
