#include "KxQClient/KxQDockingStatusProducer.h"

KxQDockingStatusProducer::KxQDockingStatusProducer(QObject* parent) : KxQDataProducer(parent)
{
}

KxQDockingStatusProducer::~KxQDockingStatusProducer() = default;
