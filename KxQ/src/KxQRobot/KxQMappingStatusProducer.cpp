#include "KxQRobot/KxQMappingStatusProducer.h"

KxQMappingStatusProducer::KxQMappingStatusProducer(QObject *parent) : KxQDataProducer(parent) {}

KxQMappingStatusProducer::~KxQMappingStatusProducer() = default;
