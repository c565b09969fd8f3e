#include "KxQRobot/KxQVideoProducer.h"

KxQVideoProducer::KxQVideoProducer(QObject *parent) : KxQDataProducer(parent), myVideoData(nullptr)
{
}

KxQVideoProducer::~KxQVideoProducer() = default;
