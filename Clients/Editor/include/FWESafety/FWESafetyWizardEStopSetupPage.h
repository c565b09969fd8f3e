#ifndef FWESAFETYWIZARDESTOPSETUPPAGE_H
#define FWESAFETYWIZARDESTOPSETUPPAGE_H

#include "FWESafety/FWESafetyWizardEStopPage.h"

class QLabel;
class QTimer;

/// Puts the robot into its ESTOP test, waits for it to confirm, and asks
/// the operator to press the ESTOP button.
class FWESafetyWizardEStopSetupPage : public FWESafetyWizardEStopPage
{
  Q_OBJECT

public:
  explicit FWESafetyWizardEStopSetupPage(FWESafetyWizard *wizard);
  ~FWESafetyWizardEStopSetupPage() override;

  void initializePage() override;
  bool validatePage() override;
  bool isComplete() const override;
  int nextId() const override;
  void setTestStarted(bool isStarted) override;
  void stopTimers() override;

  QTimer *startTestTimer() const { return myStartTimer; }

public slots:
  void handleSafetyStatusSubjectChanged() override;
  virtual void handleStartTestTimeout();
  virtual void handleTestCanceled(int system);

private:
  QTimer *myStartTimer;
  QLabel *myStatusLabel;
  QLabel *myInstructionLabel;
  QLabel *myPromptLabel;
  bool myIsPendingRelease;
  bool myIsPressDetected;
};

#endif // FWESAFETYWIZARDESTOPSETUPPAGE_H
