#include "KxQClient/KxQClientRobotAuxPolyProducer.h"

#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQPacketEvent.h"
#include "KxQRobot/KxQRobotAuxPolyData.h"

#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <QCoreApplication>
#include <QtDebug>

#include <mutex>

namespace
{
const char *UNIT = "KxQClient/KxQClientRobotAuxPolyProducer";
typedef std::lock_guard<QMutex> MutexGuard;
} // namespace

KxQClientRobotAuxPolyProducer::KxQClientRobotAuxPolyProducer(KxClientBase *client,
                                                             const QString &dataName,
                                                             int defaultInterval, bool isShortCount)
    : myClient(client), myDataName(dataName.toUtf8()), myDefaultInterval(defaultInterval),
      myIsShortCount(isShortCount), myPolyData(nullptr), myIsPaused(false),
      myHandler(this, &KxQClientRobotAuxPolyProducer::handleUpdatePacket),
      myReceiver(new KxQClientRobotAuxPolyProducerPrivate(this, isShortCount))
{
  KXQ_ASSERT(client != NULL, UNIT);
  // A child, so that it moves with the producer to the producer's thread.
  myReceiver->setParent(this);
}

KxQClientRobotAuxPolyProducer::~KxQClientRobotAuxPolyProducer()
{
  {
    MutexGuard guard(producerMutex());
    myReceiver->detachProducer();
  }
  delete myReceiver;
}

bool KxQClientRobotAuxPolyProducer::classFlag()
{
  return true;
}

int KxQClientRobotAuxPolyProducer::robotId()
{
  MutexGuard guard(producerMutex());
  return myPolyData != nullptr ? myPolyData->robotId() : 0;
}

QString KxQClientRobotAuxPolyProducer::dataName()
{
  MutexGuard guard(producerMutex());
  return QString::fromUtf8(myDataName);
}

bool KxQClientRobotAuxPolyProducer::isPaused()
{
  MutexGuard guard(producerMutex());
  return myIsPaused;
}

int KxQClientRobotAuxPolyProducer::lookUpInterval()
{
  const int interval =
      KxQClientRobotToolkit::getRequestInterval(myPolyData->type(), myPolyData->robotId());
  return interval < 0 ? myDefaultInterval : interval;
}

void KxQClientRobotAuxPolyProducer::startProduction(KxQRobotAuxPolyData *polyData)
{
  if (!KXQ_ASSERT(polyData != NULL, UNIT) || myClient == nullptr)
    return;
  int interval = 0;
  {
    MutexGuard guard(producerMutex());
    if (!KXQ_ASSERT(myPolyData == NULL, UNIT))
      return;
    myPolyData = polyData;
    interval = lookUpInterval();
    myReceiver->myTimeStamp.setToNow();
    markInitialized();
  }
  myClient->addHandler(myDataName.constData(), &myHandler);
  if (interval < 1)
  {
    MutexGuard guard(producerMutex());
    myPolyData->setInitialized(true);
  }
  else if (myClient->dataExists("requestOnceReturnIsAlwaysTcp"))
  {
    // One answer now; the periodic request starts with a resume.
    myClient->requestOnce(myDataName.constData());
    MutexGuard guard(producerMutex());
    myIsPaused = true;
  }
  else
    myClient->request(myDataName.constData(), interval);
}

void KxQClientRobotAuxPolyProducer::restartProduction()
{
  int interval = 0;
  {
    MutexGuard guard(producerMutex());
    if (!KXQ_ASSERT_TEXT((myClient != nullptr) && (myPolyData != nullptr),
                         "(myClient != NULL) && (myPolyData != NULL)", UNIT))
      return;
    interval = lookUpInterval();
    myReceiver->myTimeStamp.setToNow();
  }
  myClient->requestStop(myDataName.constData());
  if (interval >= 1)
    myClient->request(myDataName.constData(), interval);
}

void KxQClientRobotAuxPolyProducer::pauseProduction()
{
  {
    MutexGuard guard(producerMutex());
    if (myIsPaused)
      return;
    myIsPaused = true;
  }
  if (KXQ_ASSERT(myClient != NULL, UNIT))
    myClient->requestStop(myDataName.constData());
}

void KxQClientRobotAuxPolyProducer::resumeProduction()
{
  int interval = 0;
  {
    MutexGuard guard(producerMutex());
    if (!myIsPaused)
      return;
    myIsPaused = false;
    if (!KXQ_ASSERT_TEXT((myClient != nullptr) && (myPolyData != nullptr),
                         "(myClient != NULL) && (myPolyData != NULL)", UNIT))
      return;
    interval = lookUpInterval();
    myReceiver->myTimeStamp.setToNow();
  }
  if (interval >= 1)
    myClient->request(myDataName.constData(), interval);
}

void KxQClientRobotAuxPolyProducer::stopProduction()
{
  if (myClient == nullptr)
    return;
  myClient->remHandler(myDataName.constData(), &myHandler);
  MutexGuard guard(producerMutex());
  if (myPolyData != nullptr)
  {
    myPolyData->clearProducer();
    myPolyData = nullptr;
  }
}

void KxQClientRobotAuxPolyProducer::handleUpdatePacket(KxNetPacket *packet)
{
  if (packet == nullptr)
    return;
  std::unique_lock<QMutex> locker(producerMutex());
  KxQClientRobotAuxPolyProducerPrivate *receiver = myReceiver;
  if (receiver->myInFlight < MAX_IN_FLIGHT)
  {
    ++receiver->myInFlight;
    locker.unlock();
    QCoreApplication::postEvent(receiver, new KxQItemPacketEvent(0, packet));
    return;
  }
  if (receiver->myWaitingPacket == nullptr &&
      receiver->myTimeStamp.elapsedMsec() / 1000 > BACKUP_LOG_SECONDS)
  {
    qDebug("%sKxQClientRobotAuxPolyProducer::handleUpdatePacket(%s) backup detected, skipping "
           "packets",
           KxQ::robotName(myPolyData != nullptr ? myPolyData->robotId() : 0),
           myDataName.constData());
    receiver->myTimeStamp.setToNow();
  }
  // Only the newest waits; the one it replaces is never decoded.
  receiver->myWaitingPacket.reset(new KxQItemPacketEvent(0, packet));
}

KxQClientRobotAuxPolyProducerPrivate::KxQClientRobotAuxPolyProducerPrivate(
    KxQClientRobotAuxPolyProducer *producer, bool isShortCount)
    : QObject(nullptr), myProducer(producer), myIsShortCount(isShortCount), myLastCount(0),
      myInFlight(0)
{
}

KxQClientRobotAuxPolyProducerPrivate::~KxQClientRobotAuxPolyProducerPrivate() = default;

void KxQClientRobotAuxPolyProducerPrivate::detachProducer()
{
  myProducer = nullptr;
}

bool KxQClientRobotAuxPolyProducerPrivate::decode(KxNetPacket *packet,
                                                  KxQRobotAuxPolyData *polyData)
{
  const int count = myIsShortCount ? packet->bufToByte2() : packet->bufToByte4();
  const char *prefix = KxQ::robotName(polyData->robotId());
  const QByteArray name = polyData->objectName().toUtf8();
  if (!packet->isValid() ||
      !KXQ_ASSERT_TEXT((count >= 0) && (count < KxQClientRobotAuxPolyProducer::MAX_POINTS),
                       "(num >= 0) && (num < 4000)", UNIT))
  {
    qDebug("%sKxQClientRobotAuxPolyProducer %s invalid point count %i", prefix, name.constData(),
           count);
    return false;
  }
  const int remaining = int(packet->getDataLength()) - int(packet->getDataReadLength());
  if (remaining < count * 8)
  {
    qWarning("%sKxQClientRobotAuxPolyProducer %s %i points announced in %i bytes; the points "
             "stay",
             prefix, name.constData(), count, remaining);
    return false;
  }
  if (count != myLastCount || count != myPoints.size())
  {
    myPoints.resize(count);
    myLastCount = count;
  }
  for (int i = 0; i < count; ++i)
  {
    const int x = packet->bufToByte4();
    const int y = packet->bufToByte4();
    myPoints[i] = QPoint(x, y);
  }
  return packet->isValid();
}

void KxQClientRobotAuxPolyProducerPrivate::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "evt != NULL", UNIT))
    return;
  if (!KXQ_ASSERT(myProducer != NULL, UNIT))
    return;
  if (int(event->type()) != KxQItemPacketEvent::EVENT_TYPE)
  {
    QObject::customEvent(event);
    return;
  }
  KxQItemPacketEvent *packetEvt = dynamic_cast<KxQItemPacketEvent *>(event);
  if (!KXQ_ASSERT(packetEvt != NULL, UNIT))
    return;
  KxQRobotAuxPolyData *polyData = nullptr;
  {
    MutexGuard guard(myProducer->producerMutex());
    polyData = myProducer->myPolyData;
  }
  if (KXQ_ASSERT_TEXT(polyData != nullptr,
                      "(myProducer != NULL) && (myProducer->myPolyData != NULL)", UNIT) &&
      packetEvt->packet() != nullptr)
  {
    const bool isRead = decode(packetEvt->packet(), polyData);
    MutexGuard guard(myProducer->producerMutex());
    // A rejected packet still answers: the data counts as initialised.
    if (isRead && myProducer->myPolyData == polyData)
      polyData->setPoints(myPoints);
    if (myProducer->myPolyData == polyData)
      polyData->setInitialized(true);
  }
  KxQItemPacketEvent *waiting = nullptr;
  {
    MutexGuard guard(myProducer->producerMutex());
    if (myInFlight > 0)
      --myInFlight;
    if (myInFlight == 0 && myWaitingPacket != nullptr)
      waiting = myWaitingPacket.release();
  }
  // Reposted without counting it in flight.
  if (waiting != nullptr)
    QCoreApplication::postEvent(this, waiting);
}
