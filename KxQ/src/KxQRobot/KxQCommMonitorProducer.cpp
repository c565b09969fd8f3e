#include "KxQRobot/KxQCommMonitorProducer.h"

KxQCommMonitorProducer::KxQCommMonitorProducer(QObject *parent)
    : KxQDataProducer(parent), myCommMonitorData(nullptr)
{
}

KxQCommMonitorProducer::~KxQCommMonitorProducer() = default;
