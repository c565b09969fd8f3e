#include "KxQClient/KxQClientVideoProducer.h"

#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQClient/KxQClientRobotUserPrefs.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQCameraCollectionData.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQVideoData.h"

#include "base/KxLog.h"
#include "net/KxClientBase.h"

#include <QtDebug>

#include <mutex>

namespace
{
const char *UNIT = "KxQClient/KxQClientVideoProducer";
const char *FORMAT = "JPEG";
typedef std::lock_guard<QMutex> MutexGuard;
} // namespace

KxQClientVideoProducer::KxQClientVideoProducer(const QString &cameraName,
                                               KxQCameraCollectionData *collection,
                                               KxClientBase *client)
    : myCameraName(cameraName.toUtf8()), myRobotId(0), myCameraCollection(collection),
      myClient(client), myIsSlow(false), myNormalInterval(DEFAULT_INTERVAL),
      mySlowInterval(DEFAULT_INTERVAL), myInterval(DEFAULT_INTERVAL), myIsPaused(false),
      myOutstandingRequests(0), myIsImageReceived(false),
      myVideoHandler(this, &KxQClientVideoProducer::handleVideoPacket),
      myCycleCallback(this, &KxQClientVideoProducer::requestVideoPacket),
      myIsCycleCallbackRegistered(false), myIsRequestNow(true), myMissedLimit(DEFAULT_MISSED_LIMIT),
      myMissedCount(0), myIsStopped(false)
{
  if (!KXQ_ASSERT_TEXT(collection != nullptr, "myCameraCollection != NULL", UNIT))
    return;
  myRobotId = collection->robotId();
  for (const char *command : {"getPictureOptim", "getPicture", "getVideo"})
  {
    const QString name = collection->getPacketName(cameraName, QString::fromLatin1(command));
    if (!name.isEmpty())
    {
      myPacketName = name.toUtf8();
      myCommand = command;
      break;
    }
  }
  if (myPacketName.isEmpty())
    return;
  const QString command = QString::fromLatin1(myCommand);
  myDataKindName = collection->getDataKindName(cameraName, command, false).toUtf8();
  mySlowDataKindName = collection->getDataKindName(cameraName, command, true).toUtf8();
  // The intervals are looked up as it starts: a video producer is made
  // under the collection's lock, which ranks below the environment's and
  // the toolkit's that the look-up takes.
}

KxQClientVideoProducer::~KxQClientVideoProducer() = default;

bool KxQClientVideoProducer::classFlag()
{
  return false;
}

void KxQClientVideoProducer::startProduction(KxQVideoData *videoData)
{
  KxQClientRobotToolkit *toolkit =
      qobject_cast<KxQClientRobotToolkit *>(KxQRobotToolkit::getIt(myRobotId));
  KxQClientRobotUserPrefs *prefs =
      toolkit != nullptr ? toolkit->connectRequestIntervalPrefs() : nullptr;
  const bool isNamed = !myDataKindName.isEmpty();
  const int normal =
      isNamed
          ? KxQClientRobotToolkit::getRequestInterval(QString::fromUtf8(myDataKindName), myRobotId)
          : -1;
  const int slow = isNamed ? KxQClientRobotToolkit::getRequestInterval(
                                 QString::fromUtf8(mySlowDataKindName), myRobotId)
                           : -1;
  {
    MutexGuard guard(producerMutex());
    if (isNamed)
    {
      myNormalInterval = normal;
      mySlowInterval = slow;
      myInterval = myIsSlow ? mySlowInterval : myNormalInterval;
    }
    if (!KXQ_ASSERT_TEXT(!myPacketName.isEmpty(), "!myPacketName.empty()", UNIT) ||
        !KXQ_ASSERT(videoData != NULL, UNIT) || !KXQ_ASSERT(myVideoData == NULL, UNIT) ||
        !KXQ_ASSERT(myClient != NULL, UNIT))
      return;
    // Retired (the camera left the list) before it started: it stays off
    // the connection, which would else call it after it is gone.
    if (myIsStopped)
      return;
    myVideoData = videoData;
    myCameraName = videoData->cameraName().toUtf8();
    KxQRobotCommander *commander = KxQRobotCommander::getIt(videoData->robotId());
    if (commander != nullptr)
      connect(commander, SIGNAL(cameraCommandSent(int, QString)), this,
              SLOT(handleCameraCommandSent(int, const QString &)), Qt::UniqueConnection);
    videoData->setFormat(FORMAT);
    if (prefs != nullptr)
      myMissedLimit = prefs->getMissedVideoThreshold();
    myRequestPacket.empty();
    myRequestPacket.uByteToBuf(REQUEST_VALUE);
    // Set before the first request: its picture may come back at once.
    markInitialized();
  }
  myClient->addHandler(myPacketName.constData(), &myVideoHandler);
  myClient->requestOnceUdp(myPacketName.constData(), &myRequestPacket, false);
  myClient->addCycleCallback(&myCycleCallback);
  {
    MutexGuard guard(producerMutex());
    myIsCycleCallbackRegistered = true;
  }
  myClient->request(myPacketName.constData(), -1);
}

void KxQClientVideoProducer::requestImage()
{
  MutexGuard guard(producerMutex());
  myIsRequestNow = true;
}

void KxQClientVideoProducer::setSlowVideo(bool isSlow)
{
  MutexGuard guard(producerMutex());
  myIsSlow = isSlow;
  myInterval = isSlow ? mySlowInterval : myNormalInterval;
}

void KxQClientVideoProducer::handleCameraCommandSent(int, const QString &cameraName)
{
  MutexGuard guard(producerMutex());
  if (cameraName.toUtf8() == myCameraName)
    myIsRequestNow = true;
}

void KxQClientVideoProducer::handleVideoPacket(KxNetPacket *packet)
{
  MutexGuard guard(producerMutex());
  if (!isInitialized())
  {
    KxLog::log(KxLog::Terse, "KxQClientVideoProducer: handleVideoPacket called before initialized");
    return;
  }
  if (myVideoData == nullptr || packet == nullptr)
    return;
  myVideoData->lockForWrite();
  const int width = packet->bufToByte2();
  const int height = packet->bufToByte2();
  int length = 0;
  bool isTaken = false;
  if (packet->isValid())
  {
    myVideoData->setSize(width, height);
    length = int(packet->getDataLength()) - int(packet->getDataReadLength());
    isTaken = myVideoData->setBufferLength(length);
    if (isTaken)
      packet->bufToData(reinterpret_cast<char *>(myVideoData->getWriteBuffer()), length);
  }
  if (!isTaken || !packet->isValid())
  {
    // A picture that cannot be taken leaves an empty frame, not the bytes
    // of the last one under new sizes.
    myVideoData->setSize(0, 0);
    myVideoData->setBufferLength(0);
    length = 0;
  }
  myVideoData->unlockForWrite(length);
  // A picture nobody asked for (the server's own) leaves the count at 0.
  if (myOutstandingRequests > 0)
    --myOutstandingRequests;
  myIsImageReceived = true;
  myLastImageTime.setToNow();
  myMissedCount = 0;
  if (myCommand == "getPictureOptim")
    myIsRequestNow = true;
}

void KxQClientVideoProducer::requestVideoPacket()
{
  bool isSending = false;
  {
    MutexGuard guard(producerMutex());
    if (!isInitialized())
    {
      KxLog::log(KxLog::Terse,
                 "KxQClientVideoProducer:requestVideoPacket() net cycle callback called before "
                 "initialized\n");
      return;
    }
    if (myIsPaused)
      return;
    const bool isDue =
        myIsRequestNow || (myInterval > 0 && myLastImageTime.elapsedMsec() > myInterval / 2);
    if (!isDue)
      return;
    if (myOutstandingRequests < MAX_OUTSTANDING)
      isSending = true;
    else if (myLastRequestTime.elapsedMsec() > RETRY_MSEC)
    {
      qDebug("%sKxQClientVideoProducer::requestVideoPacket(%s) response not received; "
             "retrying...",
             KxQ::robotName(myRobotId), myCameraName.constData());
      if (myIsImageReceived)
        ++myMissedCount;
      myOutstandingRequests = 0;
      isSending = true;
    }
  }
  if (!isSending)
    return;
  myClient->requestOnceUdp(myPacketName.constData(), &myRequestPacket, true);
  MutexGuard guard(producerMutex());
  myLastRequestTime.setToNow();
  ++myOutstandingRequests;
  myIsRequestNow = false;
}

void KxQClientVideoProducer::restartProduction()
{
  {
    MutexGuard guard(producerMutex());
    if (!KXQ_ASSERT_TEXT(myCameraCollection != nullptr, "myCameraCollection != NULL", UNIT))
      return;
    myNormalInterval =
        KxQClientRobotToolkit::getRequestInterval(QString::fromUtf8(myDataKindName), myRobotId);
    mySlowInterval =
        KxQClientRobotToolkit::getRequestInterval(QString::fromUtf8(mySlowDataKindName), myRobotId);
    myInterval = myIsSlow ? mySlowInterval : myNormalInterval;
    // Not started (the new intervals hold from the start), or stopped.
    if (!isInitialized() || myIsStopped)
      return;
  }
  if (myClient != nullptr)
    myClient->request(myPacketName.constData(), -1);
}

void KxQClientVideoProducer::pauseProduction()
{
  bool isRegistered = false;
  {
    MutexGuard guard(producerMutex());
    qDebug("%sKxQClientVideoProducer::pauseProduction(%s) called", KxQ::robotName(myRobotId),
           myCameraName.constData());
    myIsPaused = true;
    isRegistered = myIsCycleCallbackRegistered;
    if (myIsStopped)
      return;
  }
  if (myClient == nullptr)
    return;
  if (isRegistered)
  {
    myClient->remCycleCallback(&myCycleCallback);
    MutexGuard guard(producerMutex());
    myIsCycleCallbackRegistered = false;
  }
  myClient->requestStop(myPacketName.constData());
}

void KxQClientVideoProducer::resumeProduction()
{
  bool isRegistered = false;
  {
    MutexGuard guard(producerMutex());
    qDebug("%sKxQClientVideoProducer::resumeProduction(%s) called", KxQ::robotName(myRobotId),
           myCameraName.constData());
    myIsPaused = false;
    isRegistered = myIsCycleCallbackRegistered;
    // A stopped producer stays off the connection.
    if (myIsStopped)
      return;
  }
  if (myClient == nullptr)
    return;
  if (!isRegistered)
  {
    myClient->addCycleCallback(&myCycleCallback);
    MutexGuard guard(producerMutex());
    myIsCycleCallbackRegistered = true;
  }
  myClient->request(myPacketName.constData(), -1);
}

bool KxQClientVideoProducer::isPaused()
{
  MutexGuard guard(producerMutex());
  return myIsPaused;
}

void KxQClientVideoProducer::stopProduction()
{
  if (myClient == nullptr)
    return;
  bool isActive = false;
  bool isRegistered = false;
  {
    MutexGuard guard(producerMutex());
    isActive = isInitialized() && !myIsStopped;
    myIsStopped = true;
    isRegistered = myIsCycleCallbackRegistered;
    myIsCycleCallbackRegistered = false;
  }
  // Stopped once, the connection (which may go first) is not touched again.
  if (isActive)
    myClient->remHandler(myPacketName.constData(), &myVideoHandler);
  if (isRegistered)
    myClient->remCycleCallback(&myCycleCallback);
  MutexGuard guard(producerMutex());
  if (myVideoData != nullptr)
  {
    myVideoData->clearProducer();
    myVideoData = nullptr;
  }
}

int KxQClientVideoProducer::interval()
{
  MutexGuard guard(producerMutex());
  return myInterval;
}

int KxQClientVideoProducer::outstandingRequests()
{
  MutexGuard guard(producerMutex());
  return myOutstandingRequests;
}

int KxQClientVideoProducer::missedCount()
{
  MutexGuard guard(producerMutex());
  return myMissedCount;
}

KxTime KxQClientVideoProducer::lastRequestTime()
{
  MutexGuard guard(producerMutex());
  return myLastRequestTime;
}

KxTime KxQClientVideoProducer::lastImageTime()
{
  MutexGuard guard(producerMutex());
  return myLastImageTime;
}
