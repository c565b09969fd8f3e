#ifndef FWESAFETYWIZARDSAFETYLASERCONFIRMZONESPAGE_H
#define FWESAFETYWIZARDSAFETYLASERCONFIRMZONESPAGE_H

#include "FWESafety/FWESafetyWizardSafetyLaserPage.h"

class FWESafetyWizardSpeedZonesWidget;
class QLabel;
class QPushButton;
class QTimer;

/// The operator drives the robot (wheels lifted) with the Drive button and
/// checks the speed zones the laser reports.
class FWESafetyWizardSafetyLaserConfirmZonesPage : public FWESafetyWizardSafetyLaserPage
{
  Q_OBJECT

public:
  explicit FWESafetyWizardSafetyLaserConfirmZonesPage(FWESafetyWizard *wizard);
  ~FWESafetyWizardSafetyLaserConfirmZonesPage() override;

  void initializePage() override;
  bool isComplete() const override;
  int nextId() const override;
  void restartCurrentTest() override;
  void stopTimers() override;

  QPushButton *driveButton() const { return myDriveButton; }
  FWESafetyWizardSpeedZonesWidget *speedZonesDisplay() const { return mySpeedZonesDisplay; }
  QLabel *drivePrompt() const { return myDrivePrompt; }
  QLabel *currentSpeedLabel() const { return myCurrentSpeedLabel; }
  QLabel *maximumSpeedLabel() const { return myMaximumSpeedLabel; }
  bool isDriving() const { return myIsDriving; }
  bool isStopPending() const { return myIsStopPending; }

public slots:
  void handleSafetyStatusSubjectChanged() override;
  virtual void handleTestStarted(int system);
  virtual void handleDriveClicked();
  virtual void handleDriveTimeout();
  virtual void handleYesClicked();
  virtual void handleNoClicked();

private:
  /// The page is the current one of a shown wizard.
  bool isActive() const;
  void resetZoneDisplay();
  void updateDrivePrompt(bool isSteady);
  void sendStop();

  FWESafetyWizardSpeedZonesWidget *mySpeedZonesDisplay;
  QLabel *myCurrentSpeedLabel;
  QLabel *myMaximumSpeedLabel;
  QLabel *myDrivePrompt;
  QPushButton *myDriveButton;
  QLabel *mySuccessPrompt;
  QTimer *myDriveTimer;
  bool myIsDriving;
  bool myHasDriven;
  bool myIsBlocked;
  bool myIsSteady;
  bool myIsStopPending;
};

#endif // FWESAFETYWIZARDSAFETYLASERCONFIRMZONESPAGE_H
