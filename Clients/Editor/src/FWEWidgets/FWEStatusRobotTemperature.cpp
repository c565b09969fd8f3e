#include "FWEWidgets/FWEStatusRobotTemperature.h"

#include "FWECore/FWEMainWindowServices.h"
#include "KxQRobot/KxQRobotData.h"

namespace
{
const int TEMP_UNKNOWN = -128;
/// Below any temperature a robot reports: the next reading is shown.
const int TEMP_NONE_SHOWN = TEMP_UNKNOWN - 1;
} // namespace

FWEStatusRobotTemperature::FWEStatusRobotTemperature(int robotId, QWidget *parent,
                                                     bool isFollowingCurrentRobot, bool showDetails)
    : FWEStatusRobotReading(parent, showDetails, "FWEStatusRobotTemperature",
                            QStringLiteral("TemperatureTimer"))
{
  start(robotId, isFollowingCurrentRobot);
  adjustSize();
}

double FWEStatusRobotTemperature::displayedTemperature()
{
  return myTemperature;
}

QString FWEStatusRobotTemperature::toolTipText() const
{
  return tr(" %1%2C   ").arg(QString::number(double(myTemperature), 'g')).arg(QChar(0x00B0));
}

bool FWEStatusRobotTemperature::hasReading()
{
  const bool has = myRobotDataPtr->hasTemperature();
  setVisible(has);
  return has;
}

void FWEStatusRobotTemperature::clearReadings()
{
  myTemperature = TEMP_NONE_SHOWN;
  myHighTemperature = TEMP_UNKNOWN;
  myDisabledMotorsTemperature = TEMP_UNKNOWN;
}

QString FWEStatusRobotTemperature::idleIconName() const
{
  return QStringLiteral("temp_empty.png");
}

QString FWEStatusRobotTemperature::blinkOnIconName() const
{
  return QStringLiteral("temp_high.png");
}

QString FWEStatusRobotTemperature::blinkOffIconName() const
{
  return QStringLiteral("temp_empty.png");
}

void FWEStatusRobotTemperature::refresh()
{
  if (myRobotDataPtr.isNull())
    return;
  const int temperature = myRobotDataPtr->temperature();
  const int high = myRobotDataPtr->highTemperature();
  const int disabled = myRobotDataPtr->disabledMotorsTemperature();
  if (temperature == myTemperature && high == myHighTemperature &&
      disabled == myDisabledMotorsTemperature)
    return;
  myTemperature = temperature;
  myHighTemperature = high;
  myDisabledMotorsTemperature = disabled;

  if (temperature == TEMP_UNKNOWN)
    setDetailsText(tr("     "));
  else
    setDetailsText(tr(" %1%2C").arg(temperature).arg(QChar(0x00B0)));

  int midpoint = TEMP_UNKNOWN;
  if (high != TEMP_UNKNOWN && disabled != TEMP_UNKNOWN)
    midpoint = int((disabled - high) * 0.5 + high);

  int level = 1;
  if (temperature == TEMP_UNKNOWN)
    level = 0;
  else if (disabled != TEMP_UNKNOWN && temperature >= disabled)
    level = 4;
  else if (midpoint != TEMP_UNKNOWN && temperature >= midpoint)
    level = 3;
  else if (high != TEMP_UNKNOWN && temperature >= high)
    level = 2;

  static const char *const ICONS[] = {"temp_empty.png", "temp_low.png", "temp_med.png",
                                      "temp_high.png", "temp_high.png"};
  applyLevel(level, QLatin1String(ICONS[level]));
}

void FWEStatusRobotTemperature::fileNotice(int level)
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow != nullptr)
    mainWindow->showHighTemperatureMessage(myRobotDataPtr->robotId(),
                                           myRobotDataPtr->disabledMotorsTemperature(), level == 4);
}

void FWEStatusRobotTemperature::withdrawNotice()
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow != nullptr)
    mainWindow->hideTemperatureMessage(myRobotDataPtr->robotId());
}
