#ifndef FWESTATUSROBOTTEMPERATURE_H
#define FWESTATUSROBOTTEMPERATURE_H

#include "FWEWidgets/FWEStatusRobotReading.h"

/// One robot's temperature as an icon of four levels and a short text; a
/// hot robot blinks for a while and gets the main window's notice.
class FWEStatusRobotTemperature : public FWEStatusRobotReading
{
  Q_OBJECT

public:
  FWEStatusRobotTemperature(int robotId, QWidget *parent, bool isFollowingCurrentRobot,
                            bool showDetails);

  virtual double displayedTemperature();
  QString toolTipText() const override;

public slots:
  void refresh() override;

protected:
  bool hasReading() override;
  void clearReadings() override;
  QString idleIconName() const override;
  QString blinkOnIconName() const override;
  QString blinkOffIconName() const override;
  void fileNotice(int level) override;
  void withdrawNotice() override;

private:
  int myTemperature = -128;
  int myHighTemperature = -128;
  int myDisabledMotorsTemperature = -128;
};

#endif // FWESTATUSROBOTTEMPERATURE_H
