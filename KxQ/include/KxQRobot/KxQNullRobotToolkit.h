#ifndef KXQNULLROBOTTOOLKIT_H
#define KXQNULLROBOTTOOLKIT_H

#include "KxQRobot/KxQRobotToolkit.h"

/// The toolkit of robot id 0, "no robot": no connection and no data.
class KxQNullRobotToolkit : public KxQRobotToolkit
{
  Q_OBJECT

public:
  explicit KxQNullRobotToolkit(int robotId = 0);
  ~KxQNullRobotToolkit() override;

  void requestRestart() override;
  void init() override;
  KxQMainStatus *getMainStatus() override;
  KxQRobotCommander *getRobotCommander() override;
  bool isDataAvailable(const QString &dataTypeName) override;
  QStringList auxDataNames() override;
  KxQRobotProducer *getRobotProducer() override;
  KxQDistanceRemainingProducer *getClientDistanceRemainingProducer() override;
  KxQCommMonitorProducer *getCommMonitorProducer() override;
  KxQDockingStatusProducer *getDockingStatusProducer() override;
  KxQMappingStatusProducer *getMappingStatusProducer() override;
  KxQRobotStatusProducer *getRobotStatusProducer() override;
  KxQSafetyStatusProducer *getSafetyStatusProducer() override;
};

#endif // KXQNULLROBOTTOOLKIT_H
