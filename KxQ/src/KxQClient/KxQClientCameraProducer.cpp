#include "KxQClient/KxQClientCameraProducer.h"

#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQClient/KxQPacketText.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQCameraCollectionData.h"
#include "KxQRobot/KxQCameraData.h"
#include "KxQRobot/KxQRobotData.h"

#include "base/KxLog.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <QtDebug>

#include <mutex>

namespace
{
const char *UNIT = "KxQClient/KxQClientCameraProducer";
typedef std::lock_guard<QMutex> MutexGuard;
} // namespace

KxQClientCameraProducer::KxQClientCameraProducer(const QString &cameraName,
                                                 KxQCameraCollectionData *collection,
                                                 KxClientBase *client)
    : myIsPaused(false), myCameraName(cameraName.toUtf8()), myCameraCollection(collection),
      myClient(client), myRequestInterval(-1), myIsInfoRequested(false),
      myIsModeListRequested(false), myIsModeRequested(false), myIsInfoReceived(false),
      myIsModeListReceived(false), myIsModeReceived(false), myRobotData(nullptr), myIsStopped(false)
{
  KXQ_ASSERT_TEXT(
      (myClient != nullptr) && !myCameraName.isEmpty() && (myCameraCollection != nullptr),
      "(myClient != NULL) && !myCameraName.empty() && (myCameraCollection != NULL)", UNIT);
  if (myCameraCollection == nullptr)
    return;
  QString name = collection->getPacketName(cameraName, QStringLiteral("getCameraData"));
  if (!name.isEmpty())
  {
    myDataHandler.reset(new Handler(this, &KxQClientCameraProducer::handleDataPacket));
    myDataCommand = "getCameraData";
  }
  else
  {
    name = collection->getPacketName(cameraName, QStringLiteral("getCameraDataInt"));
    if (!name.isEmpty())
    {
      myDataHandler.reset(new Handler(this, &KxQClientCameraProducer::handleIntDataPacket));
      myDataCommand = "getCameraDataInt";
    }
  }
  myDataPacketName = name.toUtf8();
  if (!myDataCommand.isEmpty())
  {
    // Its interval is looked up as it starts: a camera producer is made
    // under the collection's lock, which ranks below the environment's
    // and the toolkit's that the look-up takes.
    myDataKindName =
        collection->getDataKindName(cameraName, QString::fromUtf8(myDataCommand), false).toUtf8();
  }
  name = collection->getPacketName(cameraName, QStringLiteral("getCameraInfo"));
  if (!name.isEmpty())
    myInfoHandler.reset(new Handler(this, &KxQClientCameraProducer::handleInfoPacket));
  else
  {
    name = collection->getPacketName(cameraName, QStringLiteral("getCameraInfoInt"));
    if (!name.isEmpty())
      myInfoHandler.reset(new Handler(this, &KxQClientCameraProducer::handleIntInfoPacket));
  }
  myInfoPacketName = name.toUtf8();
  myModeListPacketName =
      collection->getPacketName(cameraName, QStringLiteral("getCameraModeList")).toUtf8();
  if (!myModeListPacketName.isEmpty())
    myModeListHandler.reset(new Handler(this, &KxQClientCameraProducer::handleModeListPacket));
  myModePacketName =
      collection->getPacketName(cameraName, QStringLiteral("cameraModeUpdated")).toUtf8();
  if (!myModePacketName.isEmpty())
    myModeHandler.reset(new Handler(this, &KxQClientCameraProducer::handleModeUpdatedPacket));
}

KxQClientCameraProducer::~KxQClientCameraProducer() = default;

bool KxQClientCameraProducer::classFlag()
{
  return true;
}

int KxQClientCameraProducer::lookUpInterval()
{
  return KxQClientRobotToolkit::getRequestInterval(QString::fromUtf8(myDataKindName),
                                                   myCameraCollection->robotId());
}

void KxQClientCameraProducer::startProduction(KxQCameraData *cameraData)
{
  // The robot's pose source is looked up before the lock: the toolkit may
  // make it, which calls into the connection.
  KxQRobotData *robotData = nullptr;
  if (cameraData != nullptr && cameraData->robotId() != 0)
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(cameraData->robotId());
    if (toolkit != nullptr)
      robotData = toolkit->getRobotData();
  }
  if (!KXQ_ASSERT(myClient != NULL, UNIT))
    return;
  const int lookedUp =
      myCameraCollection != nullptr && !myDataKindName.isEmpty() ? lookUpInterval() : -1;
  const bool isInfo = hasOptional(myInfoPacketName, myInfoHandler.get());
  const bool isModeList = hasOptional(myModeListPacketName, myModeListHandler.get());
  const bool isMode = hasOptional(myModePacketName, myModeHandler.get());
  int interval = -1;
  {
    MutexGuard guard(producerMutex());
    if (!KXQ_ASSERT(cameraData != NULL, UNIT) || !KXQ_ASSERT(myCameraData == NULL, UNIT))
      return;
    // Retired before it started: it stays off the connection.
    if (myIsStopped)
      return;
    myCameraData = cameraData;
    if (myRobotData == nullptr)
      myRobotData = robotData;
    if (!myDataKindName.isEmpty())
      myRequestInterval = lookedUp;
    interval = myRequestInterval;
    // Marked before anything is asked for: a reply may come back at once.
    myIsInfoRequested = isInfo;
    myIsModeListRequested = isModeList;
    myIsModeRequested = isMode;
    markInitialized();
    if (interval <= 0)
      myCameraData->setInitialized(true);
  }
  if (myDataHandler != nullptr)
    myClient->addHandler(myDataPacketName.constData(), myDataHandler.get());
  if (interval > 0)
    myClient->request(myDataPacketName.constData(), interval);
  if (isInfo)
    startOptional(myInfoPacketName, myInfoHandler.get(), false);
  if (isModeList)
    startOptional(myModeListPacketName, myModeListHandler.get(), false);
  if (isMode)
    startOptional(myModePacketName, myModeHandler.get(), true);
}

bool KxQClientCameraProducer::hasOptional(const QByteArray &name, Handler *handler)
{
  return handler != nullptr && !name.isEmpty() && myClient->dataExists(name.constData());
}

void KxQClientCameraProducer::startOptional(const QByteArray &name, Handler *handler,
                                            bool isBroadcast)
{
  myClient->addHandler(name.constData(), handler);
  myClient->requestOnce(name.constData());
  if (isBroadcast)
    myClient->request(name.constData(), -1);
}

void KxQClientCameraProducer::restartProduction()
{
  int interval = -1;
  {
    MutexGuard guard(producerMutex());
    if (!KXQ_ASSERT(myClient != NULL, UNIT))
      return;
    // Not started, or stopped: there is no request to restart.
    if (!isInitialized() || myIsStopped)
      return;
    if (myCameraCollection != nullptr && !myDataKindName.isEmpty())
      myRequestInterval = lookUpInterval();
    interval = myRequestInterval;
  }
  myClient->requestStop(myDataPacketName.constData());
  if (interval > 0)
    myClient->request(myDataPacketName.constData(), interval);
}

void KxQClientCameraProducer::pauseProduction()
{
  {
    MutexGuard guard(producerMutex());
    if (myIsPaused)
      return;
    myIsPaused = true;
    if (myIsStopped)
      return;
  }
  if (KXQ_ASSERT(myClient != NULL, UNIT))
    myClient->requestStop(myDataPacketName.constData());
}

void KxQClientCameraProducer::resumeProduction()
{
  int interval = -1;
  {
    MutexGuard guard(producerMutex());
    if (!myIsPaused || myIsStopped)
      return;
    myIsPaused = false;
    if (!KXQ_ASSERT(myClient != NULL, UNIT))
      return;
    if (myCameraCollection != nullptr && !myDataKindName.isEmpty())
      myRequestInterval = lookUpInterval();
    interval = myRequestInterval;
  }
  if (interval >= 1)
    myClient->request(myDataPacketName.constData(), interval);
}

bool KxQClientCameraProducer::isPaused()
{
  MutexGuard guard(producerMutex());
  return myIsPaused;
}

void KxQClientCameraProducer::stopProduction()
{
  if (myClient == nullptr)
    return;
  bool isActive = false;
  {
    MutexGuard guard(producerMutex());
    isActive = isInitialized() && !myIsStopped;
    myIsStopped = true;
  }
  // Stopped once, the connection (which may go first) is not touched again.
  if (!isActive)
    return;
  const std::pair<const QByteArray *, Handler *> handlers[] = {
      {&myDataPacketName, myDataHandler.get()},
      {&myInfoPacketName, myInfoHandler.get()},
      {&myModeListPacketName, myModeListHandler.get()},
      {&myModePacketName, myModeHandler.get()}};
  for (const auto &handler : handlers)
  {
    if (handler.second != nullptr && !handler.first->isEmpty())
      myClient->remHandler(handler.first->constData(), handler.second);
  }
  MutexGuard guard(producerMutex());
  if (myCameraData != nullptr)
  {
    myCameraData->clearProducer();
    myCameraData = nullptr;
  }
}

void KxQClientCameraProducer::handleDataPacket(KxNetPacket *packet)
{
  readData(packet, 100.0, "handleDataPacket");
}

void KxQClientCameraProducer::handleIntDataPacket(KxNetPacket *packet)
{
  readData(packet, 1.0, "handleIntDataPacket");
}

void KxQClientCameraProducer::readData(KxNetPacket *packet, double scale, const char *handlerName)
{
  MutexGuard guard(producerMutex());
  if (!isReady(packet, handlerName, true))
    return;
  const double pan = packet->bufToByte2() / scale;
  const double tilt = packet->bufToByte2() / scale;
  const double zoom = packet->bufToByte2() / scale;
  if (isShort(packet, handlerName))
    return;
  if (myRobotData != nullptr)
  {
    int x = 0;
    int y = 0;
    double th = 0;
    myRobotData->getPosition(&x, &y, &th);
    myCameraData->setPose(x, y, th);
  }
  myCameraData->setPanTiltZoom(pan, tilt, zoom);
  checkInit();
}

bool KxQClientCameraProducer::isReady(KxNetPacket *packet, const char *handlerName,
                                      bool isInitNeeded)
{
  if (isInitNeeded && !isInitialized())
  {
    KxLog::log(KxLog::Terse, "KxQClientCameraProducer: %s called before initialized", handlerName);
    return false;
  }
  return KXQ_ASSERT_TEXT((packet != nullptr) && (myCameraData != nullptr),
                         "(packet != NULL) && (myCameraData != NULL)", UNIT);
}

bool KxQClientCameraProducer::isShort(KxNetPacket *packet, const char *handlerName)
{
  if (packet->isValid())
    return false;
  qWarning("%sKxQClientCameraProducer::%s() camera %s short packet dropped",
           KxQ::robotName(myCameraData->robotId()), handlerName, myCameraName.constData());
  return true;
}

void KxQClientCameraProducer::checkInit()
{
  if (myCameraData == nullptr)
    return;
  if (!myCameraData->isInitialized())
  {
    if ((myIsInfoRequested && !myIsInfoReceived) ||
        (myIsModeListRequested && !myIsModeListReceived) ||
        (myIsModeRequested && !myIsModeReceived))
      return;
    qDebug("%sKxQClientCameraProducer::checkInit() %s all data received",
           KxQ::robotName(myCameraData->robotId()), myCameraName.constData());
  }
  myCameraData->setInitialized(true);
}

void KxQClientCameraProducer::handleInfoPacket(KxNetPacket *packet)
{
  readInfo(packet, 100.0, "handleInfoPacket");
}

void KxQClientCameraProducer::handleIntInfoPacket(KxNetPacket *packet)
{
  readInfo(packet, 1.0, "handleIntInfoPacket");
}

void KxQClientCameraProducer::readInfo(KxNetPacket *packet, double scale, const char *handlerName)
{
  MutexGuard guard(producerMutex());
  if (!isReady(packet, handlerName, true))
    return;
  double limits[6];
  for (double &limit : limits)
    limit = packet->bufToByte2() / scale;
  const bool flag = packet->bufToByte() != 0;
  if (isShort(packet, handlerName))
    return;
  myCameraData->setLimits(limits[0], limits[1], limits[2], limits[3], limits[4], limits[5], flag);
  myIsInfoReceived = true;
}

void KxQClientCameraProducer::handleModeListPacket(KxNetPacket *packet)
{
  MutexGuard guard(producerMutex());
  if (!isReady(packet, "handleModeListPacket", false))
    return;
  const int count = packet->bufToUByte2();
  QStringList modes;
  KxQPacketText text;
  for (int i = 0; i < count && packet->isValid(); ++i)
  {
    text.read(packet);
    if (packet->isValid())
      modes.append(QString::fromUtf8(text.text()));
  }
  if (!packet->isValid())
  {
    qWarning("%sKxQClientCameraProducer::handleModeListPacket() camera %s: %i modes announced, "
             "%i sent; list dropped",
             KxQ::robotName(myCameraData->robotId()), myCameraName.constData(), count,
             int(modes.size()));
    return;
  }
  myCameraData->setCameraModeList(modes);
  myIsModeListReceived = true;
}

void KxQClientCameraProducer::handleModeUpdatedPacket(KxNetPacket *packet)
{
  MutexGuard guard(producerMutex());
  if (!isReady(packet, "handleModeUpdatedPacket", false))
    return;
  KxQPacketText text;
  const QString mode = QString::fromUtf8(text.read(packet));
  if (mode == QLatin1String("LookAtPoint"))
  {
    const int x = packet->bufToByte4();
    const int y = packet->bufToByte4();
    if (packet->isValid())
    {
      QVariant vx(x);
      QVariant vy(y);
      myCameraData->setCameraMode(mode, QList<QVariant *>() << &vx << &vy);
    }
  }
  else if (packet->isValid())
    myCameraData->setCameraMode(mode);
  if (isShort(packet, "handleModeUpdatedPacket"))
    return;
  myIsModeReceived = true;
}
