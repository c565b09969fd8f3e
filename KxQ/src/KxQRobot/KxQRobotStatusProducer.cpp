#include "KxQRobot/KxQRobotStatusProducer.h"

KxQRobotStatusProducer::KxQRobotStatusProducer(QObject *parent) : KxQDataProducer(parent) {}

KxQRobotStatusProducer::~KxQRobotStatusProducer() = default;
