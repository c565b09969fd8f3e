#include "KxQRobot/KxQQueueProducer.h"

KxQQueueProducer::KxQQueueProducer(QObject *parent) : KxQDataProducer(parent) {}

KxQQueueProducer::~KxQQueueProducer() = default;
