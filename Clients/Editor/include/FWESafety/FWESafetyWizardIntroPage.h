#ifndef FWESAFETYWIZARDINTROPAGE_H
#define FWESAFETYWIZARDINTROPAGE_H

#include "FWESafety/FWESafetyWizardPage.h"

class QButtonGroup;
class QLabel;
class QRadioButton;

/// The first page: the operator chooses the safety system to test and sees
/// the robot's status of each.
class FWESafetyWizardIntroPage : public FWESafetyWizardPage
{
  Q_OBJECT

public:
  explicit FWESafetyWizardIntroPage(FWESafetyWizard *wizard);
  ~FWESafetyWizardIntroPage() override;

  int safetySystem() const override;
  void initializePage() override;
  bool isComplete() const override;
  int nextId() const override;
  bool validatePage() override;

  QRadioButton *radioButton(int system) const;
  QLabel *statusLabel(int system) const;

public slots:
  virtual void handleSafetySystemButtonClicked(int id);
  void handleSafetyStatusSubjectChanged() override;

private:
  void updateStatusLabels(bool selectDefault);

  QButtonGroup *myButtonGroup;
  QRadioButton *myRadioButtons[2];
  QLabel *myStatusLabels[2];
};

#endif // FWESAFETYWIZARDINTROPAGE_H
