#ifndef FWESAFETYWIZARDSAFETYLASERPAGE_H
#define FWESAFETYWIZARDSAFETYLASERPAGE_H

#include "FWESafety/FWESafetyWizardPage.h"

/// Base of the safety-laser test pages: a failure only marks the test
/// failed; the error page decides what the robot is told.
class FWESafetyWizardSafetyLaserPage : public FWESafetyWizardPage
{
  Q_OBJECT

public:
  /// What became of a drive command.
  enum DriveResult
  {
    DRIVE_SENT,
    DRIVE_NOT_SENT, ///< the robot is there but the command did not go
    DRIVE_NO_ROBOT  ///< no commander, or the robot is not connected
  };

  explicit FWESafetyWizardSafetyLaserPage(FWESafetyWizard *wizard);
  ~FWESafetyWizardSafetyLaserPage() override;

  int safetySystem() const override;
  void failCurrentTest(const QString &extraInfo) override;
  virtual int errorPageId() const;

  /// The Drive button's stop timer: max(300, 3 x its auto-repeat interval).
  static int driveTimeoutMs(int autoRepeatInterval);

protected:
  /// Sends "safetyLaserTestDrive" with on (1) or off (0).
  DriveResult sendDrive(bool isOn);
  /// The operator's notice that the stop did not reach the robot.
  QString stopNotSentText(DriveResult result) const;
};

#endif // FWESAFETYWIZARDSAFETYLASERPAGE_H
