#include "KxQRobot/KxQSafetyStatusProducer.h"

KxQSafetyStatusProducer::KxQSafetyStatusProducer(QObject *parent) : KxQDataProducer(parent) {}

KxQSafetyStatusProducer::~KxQSafetyStatusProducer() = default;
