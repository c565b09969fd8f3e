#include "KxQRobot/KxQDockingStatusProducer.h"

KxQDockingStatusProducer::KxQDockingStatusProducer(QObject *parent) : KxQDataProducer(parent) {}

KxQDockingStatusProducer::~KxQDockingStatusProducer() = default;
