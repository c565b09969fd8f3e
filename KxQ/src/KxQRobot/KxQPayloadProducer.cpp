#include "KxQRobot/KxQPayloadProducer.h"

KxQPayloadProducer::KxQPayloadProducer(QObject *parent) : KxQDataProducer(parent) {}

KxQPayloadProducer::~KxQPayloadProducer() = default;
