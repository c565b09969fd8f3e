#ifndef KXQROBOTTRACETASKSPRODUCER_H
#define KXQROBOTTRACETASKSPRODUCER_H

#include "KxQCore/KxQDataProducer.h"

class KxQRobotTraceTasksData;

/// Producer of a robot's task trace (KxQRobotTraceTasksData).
class KxQRobotTraceTasksProducer : public KxQDataProducer
{
  Q_OBJECT

public:
  explicit KxQRobotTraceTasksProducer(QObject *parent = nullptr);
  ~KxQRobotTraceTasksProducer() override;

  virtual void startProduction(KxQRobotTraceTasksData *traceData) = 0;
  /// Whether the robot offers its "traceTasks" data.
  virtual bool hasTraceTasks() = 0;
};

#endif // KXQROBOTTRACETASKSPRODUCER_H
