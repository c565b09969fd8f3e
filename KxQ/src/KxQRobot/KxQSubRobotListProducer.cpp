#include "KxQRobot/KxQSubRobotListProducer.h"

KxQSubRobotListProducer::KxQSubRobotListProducer(QObject *parent) : KxQDataProducer(parent) {}

KxQSubRobotListProducer::~KxQSubRobotListProducer() = default;
