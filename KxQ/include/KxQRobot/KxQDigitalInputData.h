#ifndef KXQDIGITALINPUTDATA_H
#define KXQDIGITALINPUTDATA_H

#include "KxQRobot/KxQDigitalIOData.h"

/// A robot's digital inputs.
class KxQDigitalInputData : public KxQDigitalIOData
{
  Q_OBJECT

public:
  KxQDigitalInputData(int robotId, QObject *producer);
  ~KxQDigitalInputData() override;
};

#endif // KXQDIGITALINPUTDATA_H
