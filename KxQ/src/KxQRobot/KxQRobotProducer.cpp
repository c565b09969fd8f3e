#include "KxQRobot/KxQRobotProducer.h"

KxQRobotProducer::KxQRobotProducer(QObject *parent) : KxQDataProducer(parent), myRobotData(nullptr)
{
}

KxQRobotProducer::~KxQRobotProducer() = default;
