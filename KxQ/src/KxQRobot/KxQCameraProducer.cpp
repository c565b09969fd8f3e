#include "KxQRobot/KxQCameraProducer.h"

KxQCameraProducer::KxQCameraProducer(QObject *parent)
    : KxQDataProducer(parent), myCameraData(nullptr)
{
}

KxQCameraProducer::~KxQCameraProducer() = default;
