#ifndef KXQROBOTPRODUCER_H
#define KXQROBOTPRODUCER_H

#include "KxQCore/KxQDataProducer.h"

class KxQRobotData;

/// Producer of a robot's live state (KxQRobotData).
class KxQRobotProducer : public KxQDataProducer
{
  Q_OBJECT

public:
  explicit KxQRobotProducer(QObject *parent = nullptr);
  ~KxQRobotProducer() override;

  virtual void startProduction(KxQRobotData *robotData) = 0;
  /// Whether the server offers the robot's debug-log information.
  virtual bool hasDebugLogInfo() = 0;

protected:
  KxQRobotData *myRobotData;
};

#endif // KXQROBOTPRODUCER_H
