#ifndef KXQCLIENTROBOTTRACETASKSPRODUCER_H
#define KXQCLIENTROBOTTRACETASKSPRODUCER_H

#include "KxQRobot/KxQRobotTraceTasksProducer.h"

#include "base/KxFunctor.h"

class KxClientBase;
class KxNetPacket;

/// Follows the robot's "traceTasks" broadcast (every task and task step it
/// starts and ends) into its KxQRobotTraceTasksData.
class KxQClientRobotTraceTasksProducer : public KxQRobotTraceTasksProducer
{
  Q_OBJECT

public:
  explicit KxQClientRobotTraceTasksProducer(KxClientBase *client);
  ~KxQClientRobotTraceTasksProducer() override;

  static const char *requestName();

  void startProduction(KxQRobotTraceTasksData *traceData) override;
  bool hasTraceTasks() override;
  virtual void requestTraceTasks(bool isRegister);
  virtual void stopTraceTasks(bool isUnregister);
  virtual void handleTraceTasksPacket(KxNetPacket *packet);

  void restartProduction() override;
  void pauseProduction() override;
  void resumeProduction() override;
  void stopProduction() override;

private:
  /// Client and trace data both set (assertion otherwise).
  bool isBound();

  KxClientBase *myClient;
  KxQRobotTraceTasksData *myRobotTraceTasksData;
  int myRobotId;
  KxFunctor1C<KxQClientRobotTraceTasksProducer, KxNetPacket *> myTraceHandler;
};

#endif // KXQCLIENTROBOTTRACETASKSPRODUCER_H
