#ifndef FWESAFETYWIZARDESTOPCONFIRMBRAKESPAGE_H
#define FWESAFETYWIZARDESTOPCONFIRMBRAKESPAGE_H

#include "FWESafety/FWESafetyWizardEStopPage.h"

/// Did the robot's brakes engage? Yes passes the ESTOP test, No fails it.
class FWESafetyWizardEStopConfirmBrakesPage : public FWESafetyWizardEStopPage
{
  Q_OBJECT

public:
  explicit FWESafetyWizardEStopConfirmBrakesPage(FWESafetyWizard *wizard);
  ~FWESafetyWizardEStopConfirmBrakesPage() override;

  void initializePage() override;
  bool isComplete() const override;
  int nextId() const override;

public slots:
  virtual void handleYesClicked();
  virtual void handleNoClicked();
};

#endif // FWESAFETYWIZARDESTOPCONFIRMBRAKESPAGE_H
