#include "KxQRobot/KxQRobotTraceTasksProducer.h"

KxQRobotTraceTasksProducer::KxQRobotTraceTasksProducer(QObject *parent) : KxQDataProducer(parent) {}

KxQRobotTraceTasksProducer::~KxQRobotTraceTasksProducer() = default;
