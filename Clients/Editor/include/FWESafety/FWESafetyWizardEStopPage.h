#ifndef FWESAFETYWIZARDESTOPPAGE_H
#define FWESAFETYWIZARDESTOPPAGE_H

#include "FWESafety/FWESafetyWizardPage.h"

/// Base of the ESTOP test pages: a failure is finished on the robot at once.
class FWESafetyWizardEStopPage : public FWESafetyWizardPage
{
  Q_OBJECT

public:
  explicit FWESafetyWizardEStopPage(FWESafetyWizard *wizard);
  ~FWESafetyWizardEStopPage() override;

  int safetySystem() const override;
};

#endif // FWESAFETYWIZARDESTOPPAGE_H
