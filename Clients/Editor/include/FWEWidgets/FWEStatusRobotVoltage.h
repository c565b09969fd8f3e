#ifndef FWESTATUSROBOTVOLTAGE_H
#define FWESTATUSROBOTVOLTAGE_H

#include "FWEWidgets/FWEStatusRobotReading.h"

/// One robot's battery, in volts or state of charge, as an icon of three
/// levels and a short text; a low battery blinks for a while and gets the
/// main window's notice.
class FWEStatusRobotVoltage : public FWEStatusRobotReading
{
  Q_OBJECT

public:
  FWEStatusRobotVoltage(int robotId, QWidget *parent, bool isFollowingCurrentRobot,
                        bool showDetails);

  virtual int displayedVoltageType();
  virtual double displayedVoltage();
  virtual double displayedStateOfCharge();
  QString toolTipText() const override;

public slots:
  void refresh() override;

protected:
  void clearReadings() override;
  QString idleIconName() const override;
  QString blinkOnIconName() const override;
  QString blinkOffIconName() const override;
  void fileNotice(int level) override;
  void withdrawNotice() override;

private:
  int myVoltageType = 0;
  double myVoltage = -1.0;
  double myStateOfCharge = -1.0;
  double myShutdownLevel = 0;
};

#endif // FWESTATUSROBOTVOLTAGE_H
