#include "KxQRobot/KxQDataStoreProducer.h"

KxQDataStoreProducer::KxQDataStoreProducer(QObject *parent) : KxQDataProducer(parent) {}

KxQDataStoreProducer::~KxQDataStoreProducer() = default;
