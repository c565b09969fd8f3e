#ifndef FWESAFETYWIZARDSAFETYLASERSETUPPAGE_H
#define FWESAFETYWIZARDSAFETYLASERSETUPPAGE_H

#include "FWESafety/FWESafetyWizardSafetyLaserPage.h"

class QLabel;
class QTimer;

/// Puts the robot into its safety-laser test, in which it stands with
/// lifted wheels and drives only on command.
class FWESafetyWizardSafetyLaserSetupPage : public FWESafetyWizardSafetyLaserPage
{
  Q_OBJECT

public:
  explicit FWESafetyWizardSafetyLaserSetupPage(FWESafetyWizard *wizard);
  ~FWESafetyWizardSafetyLaserSetupPage() override;

  void initializePage() override;
  bool validatePage() override;
  bool isComplete() const override;
  int nextId() const override;
  void setTestStarted(bool isStarted) override;
  void stopTimers() override;

  QString setupInstructions();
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
  bool myIsLaserEStop;
};

#endif // FWESAFETYWIZARDSAFETYLASERSETUPPAGE_H
