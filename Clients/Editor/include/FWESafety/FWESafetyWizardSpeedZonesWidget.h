#ifndef FWESAFETYWIZARDSPEEDZONESWIDGET_H
#define FWESAFETYWIZARDSPEEDZONESWIDGET_H

#include "KxQRobot/KxQSafetyStatusData.h"

#include <QPixmap>
#include <QWidget>

class QLabel;

/// The safety laser's eight speed zones, zone 7 at the top, each with a
/// mark while it is triggered; a line above the robot's zone mark.
class FWESafetyWizardSpeedZonesWidget : public QWidget
{
  Q_OBJECT

public:
  FWESafetyWizardSpeedZonesWidget(QWidget *parent, int markZone);
  ~FWESafetyWizardSpeedZonesWidget() override;

  bool isZoneTriggered(int zone) const;
  QLabel *textLabel(int zone) const;
  /// The separator line above the mark zone, or null.
  QWidget *separator() const { return mySeparator; }

public slots:
  virtual void clearZones();
  virtual void setZoneTriggered(int zone, bool isTriggered);

private:
  enum
  {
    ZONE_COUNT = KxQSafetyStatusData::SAFETY_LASER_SPEED_ZONE_COUNT
  };

  int myMarkZone;
  QPixmap myTriggeredPixmap;
  QPixmap myEmptyPixmap;
  QLabel *myTriggeredLabels[ZONE_COUNT];
  QLabel *myTextLabels[ZONE_COUNT];
  bool myIsTriggered[ZONE_COUNT];
  QWidget *mySeparator;
};

#endif // FWESAFETYWIZARDSPEEDZONESWIDGET_H
