#include "KxQRobot/KxQDebugReplayProducer.h"

KxQDebugReplayProducer::KxQDebugReplayProducer(QObject *parent) : KxQDataProducer(parent) {}

KxQDebugReplayProducer::~KxQDebugReplayProducer() = default;
