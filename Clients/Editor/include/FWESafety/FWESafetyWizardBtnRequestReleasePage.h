#ifndef FWESAFETYWIZARDBTNREQUESTRELEASEPAGE_H
#define FWESAFETYWIZARDBTNREQUESTRELEASEPAGE_H

#include "FWESafety/FWESafetyWizardPage.h"

/// Asks the operator to release the ESTOP button; Next checks it.
class FWESafetyWizardBtnRequestReleasePage : public FWESafetyWizardPage
{
  Q_OBJECT

public:
  FWESafetyWizardBtnRequestReleasePage(FWESafetyWizard *wizard, int system, int releasedPageId,
                                       int failurePageId);
  ~FWESafetyWizardBtnRequestReleasePage() override;

  int safetySystem() const override;
  void initializePage() override;
  bool validatePage() override;
  int nextId() const override;
  bool isStatusMonitored() const override;

private:
  int mySystem;
  int myReleasedPageId;
  int myFailurePageId;
  bool myIsStillPressed;
};

#endif // FWESAFETYWIZARDBTNREQUESTRELEASEPAGE_H
