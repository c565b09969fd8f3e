#ifndef FWESAFETYWIZARDBTNPENDINGRELEASEPAGE_H
#define FWESAFETYWIZARDBTNPENDINGRELEASEPAGE_H

#include "FWESafety/FWESafetyWizardPage.h"

/// Asks whether the ESTOP button is pressed before a test can run; Yes and
/// No decide.
class FWESafetyWizardBtnPendingReleasePage : public FWESafetyWizardPage
{
  Q_OBJECT

public:
  FWESafetyWizardBtnPendingReleasePage(FWESafetyWizard *wizard, int system, int nextPageId,
                                       int failurePageId);
  ~FWESafetyWizardBtnPendingReleasePage() override;

  int safetySystem() const override;
  void initializePage() override;
  bool isComplete() const override;
  int nextId() const override;
  bool isStatusMonitored() const override;

public slots:
  virtual void handleYesClicked();
  virtual void handleNoClicked();

private:
  int mySystem;
  int myNextPageId;
  int myFailurePageId;
};

#endif // FWESAFETYWIZARDBTNPENDINGRELEASEPAGE_H
