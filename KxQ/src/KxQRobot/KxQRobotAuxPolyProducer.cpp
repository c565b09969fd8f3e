#include "KxQRobot/KxQRobotAuxPolyProducer.h"

KxQRobotAuxPolyProducer::KxQRobotAuxPolyProducer(QObject *parent) : KxQDataProducer(parent) {}

KxQRobotAuxPolyProducer::~KxQRobotAuxPolyProducer() = default;
