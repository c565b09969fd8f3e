#include "KxQClient/KxQClientCameraCollectionProducer.h"

#include "KxQClient/KxQClientCameraProducer.h"
#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQClient/KxQClientVideoProducer.h"
#include "KxQClient/KxQPacketText.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQCameraCollectionData.h"

#include "net/KxClientArg.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <QtDebug>

#include <mutex>

namespace
{
const char *UNIT = "KxQClient/KxQClientCameraCollectionProducer";
const char *LIST_REQUEST = "getCameraList";
const char *LIST_UPDATED_REQUEST = "cameraListUpdated";
const char *PARAM_UPDATED_REQUEST = "cameraParamUpdated";
const char *SET_PARAMS_REQUEST = "setCameraParams";

/// The converter the camera requests use for parameters.
KxClientArg makeConverter()
{
  return KxClientArg(false, 5, 1, false);
}
} // namespace

KxQClientCameraCollectionProducer::KxQClientCameraCollectionProducer(KxClientBase *client)
    : myClient(client),
      myCollectionHandler(this, &KxQClientCameraCollectionProducer::handleCollectionDataPacket),
      myListUpdatedHandler(this, &KxQClientCameraCollectionProducer::handleCameraListUpdatedPacket),
      myParamUpdatedHandler(this,
                            &KxQClientCameraCollectionProducer::handleCameraParamUpdatedPacket),
      mySetParamsHandler(this, &KxQClientCameraCollectionProducer::handleSetCameraParamsPacket)
{
  KXQ_ASSERT(client != NULL, UNIT);
}

KxQClientCameraCollectionProducer::~KxQClientCameraCollectionProducer() = default;

bool KxQClientCameraCollectionProducer::classFlag()
{
  return false;
}

void KxQClientCameraCollectionProducer::restartProduction()
{
  // Nothing is asked for periodically, so there is nothing to restart.
  KXQ_ASSERT(false, UNIT);
}

bool KxQClientCameraCollectionProducer::isPaused()
{
  return false;
}

void KxQClientCameraCollectionProducer::setCameraCollectionData(KxQCameraCollectionData *data)
{
  if (!KXQ_ASSERT_TEXT(data != nullptr, "cameraCollectionData != NULL", UNIT))
    return;
  std::lock_guard<QMutex> locker(producerMutex());
  if (!KXQ_ASSERT_TEXT(myCameraCollectionData.load() == nullptr, "myCameraCollectionData == NULL",
                       UNIT))
    return;
  myCameraCollectionData = data;
}

void KxQClientCameraCollectionProducer::startProduction(KxQCameraCollectionData *data)
{
  if (!KXQ_ASSERT(myClient != NULL, UNIT) ||
      !KXQ_ASSERT_TEXT(data != nullptr, "cameraCollectionData != NULL", UNIT))
    return;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT_TEXT(myCameraCollectionData.load() == nullptr, "myCameraCollectionData == NULL",
                         UNIT))
      return;
    myCameraCollectionData = data;
    markInitialized();
  }
  myClient->addHandler(LIST_REQUEST, &myCollectionHandler);
  myClient->addHandler(LIST_UPDATED_REQUEST, &myListUpdatedHandler);
  myClient->addHandler(PARAM_UPDATED_REQUEST, &myParamUpdatedHandler);
  myClient->addHandler(SET_PARAMS_REQUEST, &mySetParamsHandler);
  myClient->requestOnce(LIST_REQUEST);
  myClient->request(LIST_UPDATED_REQUEST, -1);
  myClient->request(PARAM_UPDATED_REQUEST, -1);
  std::lock_guard<QMutex> locker(producerMutex());
  connect(data, SIGNAL(paramChanged(const QString &, const QString &)), this,
          SLOT(handleParamChanged(const QString &, const QString &)), Qt::UniqueConnection);
}

void KxQClientCameraCollectionProducer::stopProduction()
{
  if (myClient == nullptr)
    return;
  myClient->remHandler(LIST_REQUEST, &myCollectionHandler);
  myClient->remHandler(LIST_UPDATED_REQUEST, &myListUpdatedHandler);
  myClient->remHandler(PARAM_UPDATED_REQUEST, &myParamUpdatedHandler);
  myClient->remHandler(SET_PARAMS_REQUEST, &mySetParamsHandler);
  KxQCameraCollectionData *data = myCameraCollectionData.exchange(nullptr);
  if (data != nullptr)
  {
    disconnect(data, nullptr, this, nullptr);
    data->clearProducer();
  }
}

QString KxQClientCameraCollectionProducer::servingRequest(const QString &cameraName,
                                                          const char *command, const char *fallback)
{
  // No producer lock: the collection asks with its own lock held, and the
  // parameter handler takes the two the other way round.
  KxQCameraCollectionData *data = collection();
  if (!KXQ_ASSERT_TEXT(data != nullptr, "myCameraCollectionData != NULL", UNIT))
    return QString();
  const QString packetName = data->getPacketName(cameraName, QString::fromLatin1(command));
  return packetName.isEmpty() ? data->getPacketName(cameraName, QString::fromLatin1(fallback))
                              : packetName;
}

KxQCameraProducer *
KxQClientCameraCollectionProducer::createCameraProducer(const QString &cameraName)
{
  if (servingRequest(cameraName, "getCameraData", "getCameraDataInt").isEmpty())
    return nullptr;
  return new KxQClientCameraProducer(cameraName, collection(), myClient);
}

KxQVideoProducer *KxQClientCameraCollectionProducer::createVideoProducer(const QString &cameraName)
{
  if (servingRequest(cameraName, "getPicture", "getVideo").isEmpty())
    return nullptr;
  return new KxQClientVideoProducer(cameraName, collection(), myClient);
}

void KxQClientCameraCollectionProducer::handleCollectionDataPacket(KxNetPacket *packet)
{
  KxQCameraCollectionData *data = collection();
  if (!KXQ_ASSERT_TEXT((packet != nullptr) && (data != nullptr),
                       "(packet != NULL) && (myCameraCollectionData != NULL)", UNIT))
    return;
  const char *prefix = KxQ::robotName(data->robotId());
  KxQClientRobotToolkit *toolkit =
      qobject_cast<KxQClientRobotToolkit *>(KxQRobotToolkit::getIt(data->robotId()));
  if (toolkit != nullptr)
    toolkit->connectRequestIntervalPrefs();
  clearCameras();
  const int count = packet->bufToByte2();
  for (int i = 0; i < count && packet->isValid(); ++i)
  {
    if (!readCamera(packet, toolkit, prefix))
      break;
  }
  if (!packet->isValid())
    qWarning("%sKxQClientCameraCollectionProducer::handleCollectionDataPacket() camera list "
             "ends early; the cameras read before stay",
             prefix);
  data->setInitialized(true);
}

bool KxQClientCameraCollectionProducer::readCamera(KxNetPacket *packet,
                                                   KxQClientRobotToolkit *toolkit,
                                                   const char *prefix)
{
  KxQPacketText text;
  const QString camera = QString::fromUtf8(text.read(packet));
  if (!packet->isValid())
    return false;
  if (!KXQ_ASSERT_TEXT(!camera.isEmpty(), "!KxQ::isStringEmpty(cameraName)", UNIT))
    return false;
  const QString type = QString::fromUtf8(text.read(packet));
  const QString displayName = QString::fromUtf8(text.read(packet));
  const QString displayType = QString::fromUtf8(text.read(packet));
  if (!packet->isValid() || !addCamera(camera, type, displayName, displayType))
  {
    qWarning("%sKxQClientCameraCollectionProducer::handleCollectionDataPacket() error occurred "
             "for camera %s, discontinuing processing",
             prefix, camera.toUtf8().constData());
    return false;
  }
  const QByteArray cameraBytes = camera.toUtf8();
  const int commandCount = packet->bufToByte2();
  for (int i = 0; i < commandCount && packet->isValid(); ++i)
  {
    const QString command = QString::fromUtf8(text.read(packet));
    const QString packetName = QString::fromUtf8(text.read(packet));
    int interval = packet->bufToByte4();
    if (!packet->isValid())
      return false;
    if (toolkit != nullptr)
      interval = toolkit->getCameraRequestInterval(camera, command, interval);
    qDebug("%sKxQClientCameraCollectionProducer::handleCollectionDataPacket() about to add "
           "camera %s command %s interval %i",
           prefix, cameraBytes.constData(), command.toUtf8().constData(), interval);
    if (!addCommand(camera, command, packetName, interval))
      qDebug("%sKxQClientCameraCollectionProducer::handleCollectionDataPacket() error occurred "
             "for camera %s (command = %s)",
             prefix, cameraBytes.constData(), command.toUtf8().constData());
  }
  const int paramCount = packet->bufToByte2();
  KxClientArg converter = makeConverter();
  for (int i = 0; i < paramCount && packet->isValid(); ++i)
  {
    KxConfigArg arg;
    if (!converter.createArg(packet, &arg))
    {
      qDebug("%sKxQClientCameraCollectionProducer::handleCollectionDataPacket()                "
             "error occurred reading camera %s (param = %s)",
             prefix, cameraBytes.constData(), arg.getName());
      // A record that could not be read leaves no way to find the next.
      if (!packet->isValid())
        return false;
      continue;
    }
    qDebug("%sKxQClientCameraCollectionProducer::handleCollectionDataPacket() read param = %s",
           prefix, arg.getName());
    if (!addParam(camera, arg))
      qDebug("%sKxQClientCameraCollectionProducer::handleCollectionDataPacket()                "
             "error occurred adding camera %s (param = %s)",
             prefix, cameraBytes.constData(), arg.getName());
  }
  return packet->isValid();
}

void KxQClientCameraCollectionProducer::handleCameraListUpdatedPacket(KxNetPacket *)
{
  myClient->requestOnce(LIST_REQUEST);
}

void KxQClientCameraCollectionProducer::handleCameraParamUpdatedPacket(KxNetPacket *packet)
{
  handleParamsUpdatedPacket(packet, false);
}

void KxQClientCameraCollectionProducer::handleSetCameraParamsPacket(KxNetPacket *packet)
{
  handleParamsUpdatedPacket(packet, true);
}

void KxQClientCameraCollectionProducer::handleParamsUpdatedPacket(KxNetPacket *packet,
                                                                  bool isSetReply)
{
  std::lock_guard<QMutex> locker(producerMutex());
  KxQCameraCollectionData *data = collection();
  if (!KXQ_ASSERT_TEXT((packet != nullptr) && (data != nullptr),
                       "(packet != NULL) && (myCameraCollectionData != NULL)", UNIT))
    return;
  const char *prefix = KxQ::robotName(data->robotId());
  KxQPacketText text;
  const QString camera = QString::fromUtf8(text.read(packet));
  const QByteArray cameraBytes = camera.toUtf8();
  KxClientArg converter = makeConverter();
  while (packet->isValid())
  {
    const QString param = QString::fromUtf8(text.read(packet));
    if (!packet->isValid() || param.isEmpty())
      break;
    const QByteArray paramBytes = param.toUtf8();
    KxConfigArg arg;
    if (!data->getParam(camera, param, &arg))
    {
      qDebug("%sKxQClientCameraCollectionProducer::handleParamsUpdatedPacket() camera %s param "
             "%s not found",
             prefix, cameraBytes.constData(), paramBytes.constData());
      // Its value has no known layout: read on, it would pass for a name.
      break;
    }
    if (!converter.bufToArgValue(packet, &arg))
    {
      qDebug("%sKxQClientCameraCollectionProducer::handleParamsUpdatedPacket() camera %s param "
             "%s value not read",
             prefix, cameraBytes.constData(), paramBytes.constData());
      if (!packet->isValid())
        break;
      continue;
    }
    if (isSetReply)
      data->notifyParamSaved(camera, param);
    else if (!data->updateParam(camera, arg))
      qDebug("%sKxQClientCameraCollectionProducer::handleParamsUpdatedPacket() camera %s param "
             "%s not set",
             prefix, cameraBytes.constData(), paramBytes.constData());
  }
  KxQVideoProducer *video = data->getVideoProducer(camera);
  if (video != nullptr)
    video->requestImage();
}

void KxQClientCameraCollectionProducer::handleParamChanged(const QString &cameraName,
                                                           const QString &paramName)
{
  KxNetPacket packet;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    KxQCameraCollectionData *data = collection();
    if (!KXQ_ASSERT_TEXT(data != nullptr, "myCameraCollectionData != NULL", UNIT))
      return;
    KxConfigArg arg;
    if (!KXQ_ASSERT_TEXT(data->getParam(cameraName, paramName, &arg), "isFound", UNIT))
      return;
    packet.strToBuf(cameraName.toUtf8().constData());
    packet.strToBuf(paramName.toUtf8().constData());
    KxClientArg converter = makeConverter();
    converter.argValueToBuf(arg, &packet);
    packet.strToBuf("");
  }
  if (myClient != nullptr)
    myClient->requestOnce(SET_PARAMS_REQUEST, &packet);
}
