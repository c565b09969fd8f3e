#ifndef KXQDIGITALOUTPUTDATA_H
#define KXQDIGITALOUTPUTDATA_H

#include "KxQRobot/KxQDigitalIOData.h"

/// A robot's digital outputs.
class KxQDigitalOutputData : public KxQDigitalIOData
{
  Q_OBJECT

public:
  KxQDigitalOutputData(int robotId, QObject *producer);
  ~KxQDigitalOutputData() override;
};

#endif // KXQDIGITALOUTPUTDATA_H
