#ifndef FWESAFETYWIZARDSAFETYLASERSETUPESTOPPAGE_H
#define FWESAFETYWIZARDSAFETYLASERSETUPESTOPPAGE_H

#include "FWESafety/FWESafetyWizardSafetyLaserPage.h"

class QLabel;

/// Asks the operator to place a box in front of the robot.
class FWESafetyWizardSafetyLaserSetupEStopPage : public FWESafetyWizardSafetyLaserPage
{
  Q_OBJECT

public:
  explicit FWESafetyWizardSafetyLaserSetupEStopPage(FWESafetyWizard *wizard);
  ~FWESafetyWizardSafetyLaserSetupEStopPage() override;

  void initializePage() override;
  bool isComplete() const override;
  int nextId() const override;

  QString obstacleInstructions();

private:
  QLabel *myInstructionLabel;
  QLabel *myPromptLabel;
};

#endif // FWESAFETYWIZARDSAFETYLASERSETUPESTOPPAGE_H
