#include "KxQRobot/KxQCameraCollectionProducer.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQCameraCollectionData.h"

namespace
{
const char *UNIT = "KxQRobot/KxQCameraCollectionProducer";
}

KxQCameraCollectionProducer::KxQCameraCollectionProducer(QObject *parent)
    : KxQDataProducer(parent), myCameraCollectionData(nullptr)
{
}

KxQCameraCollectionProducer::~KxQCameraCollectionProducer() = default;

bool KxQCameraCollectionProducer::addCamera(const QString &cameraName, const QString &type,
                                            const QString &displayName, const QString &displayType)
{
  KxQCameraCollectionData *data = collection();
  if (!KXQ_ASSERT_TEXT(data != nullptr, "myCameraCollectionData != NULL", UNIT))
    return false;
  return data->addCamera(cameraName, type, displayName, displayType);
}

bool KxQCameraCollectionProducer::addCommand(const QString &cameraName, const QString &command,
                                             const QString &packetName, int interval)
{
  KxQCameraCollectionData *data = collection();
  if (!KXQ_ASSERT_TEXT(data != nullptr, "myCameraCollectionData != NULL", UNIT))
    return false;
  return data->addCommand(cameraName, command, packetName, interval);
}

bool KxQCameraCollectionProducer::addParam(const QString &cameraName, const KxConfigArg &arg)
{
  KxQCameraCollectionData *data = collection();
  if (!KXQ_ASSERT_TEXT(data != nullptr, "myCameraCollectionData != NULL", UNIT))
    return false;
  return data->addParam(cameraName, arg);
}

bool KxQCameraCollectionProducer::clearCameras()
{
  KxQCameraCollectionData *data = collection();
  if (!KXQ_ASSERT_TEXT(data != nullptr, "myCameraCollectionData != NULL", UNIT))
    return false;
  data->clear();
  return true;
}
