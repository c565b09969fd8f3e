// The cameras and audio of a client toolkit: the fixed camera of a server
// with the older camera requests, the cameras' request intervals and
// producers, two-way audio and the robot's volume.

#include "KxQClient/KxQClientRobotToolkit.h"

#include "KxQClient/KxQClientAudioData.h"
#include "KxQClient/KxQClientCameraCollectionProducer.h"
#include "KxQClient/KxQClientRobotUserPrefs.h"
#include "KxQClient/KxQClientVideoProducer.h"
#include "KxQClient/KxQClientVolumeData.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQCameraCollectionData.h"
#include "KxQRobot/KxQCameraProducer.h"

#include "base/KxLog.h"
#include "net/KxClientBase.h"

#include <QThread>

#include <mutex>

namespace
{
const char *UNIT = "KxQClient/KxQClientRobotToolkit";
const char *FIXED_CAMERA = "Camera";
const char *FIXED_CAMERA_TYPE = "PTZ4";

/// The older camera requests: a camera command, the request that serves
/// it and its interval.
struct FixedCameraCommand
{
  const char *command;
  const char *request;
  int interval;
};

const FixedCameraCommand FIXED_CAMERA_COMMANDS[] = {{"getCameraDataInt", "cameraUpdate", 100},
                                                    {"getCameraInfoInt", "cameraInfo", -1},
                                                    {"getVideo", "sendVideo", 100},
                                                    {"setCameraAbsInt", "cameraAbs", -1},
                                                    {"setCameraRelInt", "camera", -1}};
} // namespace

KxQCameraCollectionData *KxQClientRobotToolkit::getCameraCollectionData()
{
  KxQCameraCollectionData *cameras = KxQRobotToolkit::getCameraCollectionData();
  if (cameras != nullptr)
    return cameras;
  KxClientBase *client = clientBase();
  // A server with a camera list is served by its producer or not at all.
  if (client == nullptr || !client->hasDataList() || client->dataExists("getCameraList"))
    return nullptr;
  return makeFixedCameraCollection(client);
}

KxQCameraCollectionData *KxQClientRobotToolkit::makeFixedCameraCollection(KxClientBase *client)
{
  KxQDataProducer *oldProducer = nullptr;
  KxQCameraCollectionData *cameras = nullptr;
  KxQClientCameraCollectionProducer *producer = nullptr;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    cameras = static_cast<KxQCameraCollectionData *>(myData[CAMERA_COLLECTION_KIND].load());
    if (cameras != nullptr && cameras->producer() != nullptr)
      return cameras;
    oldProducer = myProducers[CAMERA_COLLECTION_KIND].load();
    KXQ_ASSERT_TEXT(oldProducer == nullptr, "myCameraCollectionProducer == NULL", UNIT);
    producer = new KxQClientCameraCollectionProducer(client);
    if (QThread::currentThread() != thread())
      producer->moveToThread(thread());
    if (cameras == nullptr)
    {
      cameras = new KxQCameraCollectionData(myRobotId, producer);
      if (QThread::currentThread() != thread())
        cameras->moveToThread(thread());
      myData[CAMERA_COLLECTION_KIND].store(cameras);
    }
    else
      cameras->setProducer(producer);
    myProducers[CAMERA_COLLECTION_KIND].store(producer);
  }
  if (oldProducer != nullptr)
  {
    oldProducer->stopProduction();
    oldProducer->deleteLater();
  }
  // A collection kept from an earlier connection starts over.
  cameras->clear();
  producer->setCameraCollectionData(cameras);
  const QString camera = QString::fromLatin1(FIXED_CAMERA);
  bool isCameraAdded = false;
  for (const FixedCameraCommand &entry : FIXED_CAMERA_COMMANDS)
  {
    if (!client->dataExists(entry.request))
      continue;
    if (!isCameraAdded)
    {
      const QString type = QString::fromLatin1(FIXED_CAMERA_TYPE);
      cameras->addCamera(camera, type, camera, type);
      isCameraAdded = true;
    }
    const QString command = QString::fromLatin1(entry.command);
    const int interval = getCameraRequestInterval(camera, command, entry.interval);
    cameras->addCommand(camera, command, QString::fromLatin1(entry.request), interval);
  }
  cameras->setInitialized(true);
  return cameras;
}

int KxQClientRobotToolkit::getCameraRequestInterval(const QString &cameraName,
                                                    const QString &command, int interval)
{
  KxQClientRobotUserPrefs *prefs = KxQClientRobotUserPrefs::getIt();
  KxQCameraCollectionData *cameras =
      static_cast<KxQCameraCollectionData *>(myData[CAMERA_COLLECTION_KIND].load());
  if (!KXQ_ASSERT_TEXT((prefs != nullptr) && (cameras != nullptr),
                       "(prefs != NULL) && (myCameraCollectionData != NULL)", UNIT))
    return interval;
  const QString normalKey = cameras->getDataKindName(cameraName, command, false);
  if (normalKey.isEmpty())
    return interval;
  const bool isVideo = command == QLatin1String("getVideo");
  int normal = prefs->getRequestInterval(normalKey);
  if (normal < 0)
  {
    if (isVideo)
      normal = prefs->getRequestInterval(QStringLiteral("videoData"));
    else if (command == QLatin1String("getCameraDataInt"))
      normal = prefs->getRequestInterval(QStringLiteral("cameraData"));
    else
      normal = interval;
    if (normal < 0)
      normal = 100;
    prefs->setRequestInterval(normalKey, normal);
  }
  const QString slowKey = cameras->getDataKindName(cameraName, command, true);
  if (!slowKey.isEmpty() && prefs->getRequestInterval(slowKey) < 0)
  {
    int slow = isVideo ? prefs->getRequestInterval(QStringLiteral("slowVideoData")) : -1;
    if (slow < 0)
      slow = normal >= 200 ? 2000 : 10 * normal;
    prefs->setRequestInterval(slowKey, slow);
  }
  return normal;
}

KxQCameraProducer *KxQClientRobotToolkit::getCameraProducer(const QString &cameraName)
{
  KxQCameraCollectionData *cameras = getCameraCollectionData();
  return cameras != nullptr ? cameras->getCameraProducer(cameraName) : nullptr;
}

KxQVideoProducer *KxQClientRobotToolkit::getVideoProducer(const QString &cameraName)
{
  KxQCameraCollectionData *cameras = getCameraCollectionData();
  return cameras != nullptr ? cameras->getVideoProducer(cameraName) : nullptr;
}

void KxQClientRobotToolkit::createVideoProducers()
{
  KxQCameraCollectionData *cameras = getCameraCollectionData();
  if (cameras == nullptr)
    return;
  for (const QString &name : cameras->getCameraNames())
    cameras->getVideoProducer(name);
}

void KxQClientRobotToolkit::restartCameraProducers(bool isVideo)
{
  KxQCameraCollectionData *cameras = getCameraCollectionData();
  if (cameras == nullptr)
    return;
  // Only producers made already: one made now, while the list may still be
  // read in, would miss the camera's later commands.
  for (const QString &name : cameras->getCameraNames())
    restartKeepingPause(cameras->madeProducer(name, isVideo), false);
}

void KxQClientRobotToolkit::setMicrophonePort(const QString &port)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  myMicrophonePort = port;
}

KxQAudioData *KxQClientRobotToolkit::getAudioData()
{
  KxQClientAudioData *made = nullptr;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (!myAudioData.isNull())
      return myAudioData.data();
    if (myClient == nullptr)
      return nullptr;
    KxLog::log(KxLog::Normal, "KxQClientRobotToolkit: creating client audio data...");
    made = new KxQClientAudioData(myRobotId, myClient, myMicrophonePort);
    if (QThread::currentThread() != thread())
      made->moveToThread(thread());
    myAudioData = made;
  }
  if (made->hasServerAudio() && !made->initializeLocalAudio())
    KxLog::log(KxLog::Normal, "Warning: unable to initialize local audio IO.");
  if (made->canListen() || made->canTalk())
    connect(made, SIGNAL(subjectChanged()), this, SLOT(handleListening()), Qt::UniqueConnection);
  return made;
}

KxQClientVolumeData *KxQClientRobotToolkit::getVolumeData()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (!myVolumeData.isNull())
    return myVolumeData.data();
  if (myClient == nullptr)
    return nullptr;
  KxLog::log(KxLog::Normal, "KxQClientRobotToolkit: creating client audio data...");
  KxQClientVolumeData *made = new KxQClientVolumeData(myRobotId, myClient, nullptr);
  if (QThread::currentThread() != thread())
    made->moveToThread(thread());
  myVolumeData = made;
  return made;
}

void KxQClientRobotToolkit::handleListening()
{
  KxQAudioData *audio = nullptr;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    audio = myAudioData.data();
  }
  if (!KXQ_ASSERT_TEXT(audio != nullptr, "myAudioData != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(KxQClientRobotUserPrefs::getIt() != nullptr, "up != NULL", UNIT))
    return;
  const bool isListening = audio->isListening() || audio->isTalking();
  KxQCameraCollectionData *cameras = getCameraCollectionData();
  if (cameras == nullptr)
    return;
  for (const QString &name : cameras->getCameraNames())
  {
    KxQClientVideoProducer *video =
        qobject_cast<KxQClientVideoProducer *>(cameras->madeProducer(name, true));
    if (video != nullptr)
      video->setSlowVideo(isListening);
  }
}
