#include "KxQRobot/KxQBlockDrivingProducer.h"

KxQBlockDrivingProducer::KxQBlockDrivingProducer(QObject *parent) : KxQDataProducer(parent) {}

KxQBlockDrivingProducer::~KxQBlockDrivingProducer() = default;
