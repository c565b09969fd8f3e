#ifndef FWESAFETYWIZARDSAFETYLASERCONFIRMESTOPPAGE_H
#define FWESAFETYWIZARDSAFETYLASERCONFIRMESTOPPAGE_H

#include "FWESafety/FWESafetyWizardSafetyLaserPage.h"

class FWESafetyWizardTriggeredStateWidget;
class QLabel;
class QPushButton;
class QTimer;

/// The operator drives the robot (wheels lifted) towards the box until the
/// safety laser sees it and triggers an ESTOP, which passes the test.
class FWESafetyWizardSafetyLaserConfirmEStopPage : public FWESafetyWizardSafetyLaserPage
{
  Q_OBJECT

public:
  explicit FWESafetyWizardSafetyLaserConfirmEStopPage(FWESafetyWizard *wizard);
  ~FWESafetyWizardSafetyLaserConfirmEStopPage() override;

  void initializePage() override;
  bool validatePage() override;
  bool isComplete() const override;
  int nextId() const override;
  void restartCurrentTest() override;
  void stopTimers() override;

  QPushButton *driveButton() const { return myDriveButton; }
  FWESafetyWizardTriggeredStateWidget *triggeredState() const { return myTriggeredState; }
  QLabel *drivePrompt() const { return myDrivePrompt; }
  bool isDriving() const { return myIsDriving; }
  bool isStopPending() const { return myIsStopPending; }

public slots:
  void handleSafetyStatusSubjectChanged() override;
  virtual void handleTestStarted(int system);
  virtual void handleDriveClicked();
  virtual void handleDriveTimeout();

private:
  /// The page is the current one of a shown wizard.
  bool isActive() const;
  void updateDrivePrompt(bool isSteady);
  void updateSuccessPrompt(int mode);
  void sendStop();

  FWESafetyWizardTriggeredStateWidget *myTriggeredState;
  QLabel *myDrivePrompt;
  QPushButton *myDriveButton;
  QLabel *mySuccessPrompt;
  QTimer *myDriveTimer;
  bool myIsDriving;
  bool myHasDriven;
  bool myIsEStop;
  bool myIsStopPending;
};

#endif // FWESAFETYWIZARDSAFETYLASERCONFIRMESTOPPAGE_H
