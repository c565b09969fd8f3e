#include "KxQRobot/KxQClientActionProducer.h"

KxQClientActionProducer::KxQClientActionProducer(QObject *parent) : KxQDataProducer(parent) {}

KxQClientActionProducer::~KxQClientActionProducer() = default;
