#include "KxQRobot/KxQFaultProducer.h"

KxQFaultProducer::KxQFaultProducer(QObject *parent) : KxQDataProducer(parent) {}

KxQFaultProducer::~KxQFaultProducer() = default;
