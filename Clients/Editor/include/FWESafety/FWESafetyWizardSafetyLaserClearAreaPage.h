#ifndef FWESAFETYWIZARDSAFETYLASERCLEARAREAPAGE_H
#define FWESAFETYWIZARDSAFETYLASERCLEARAREAPAGE_H

#include "FWESafety/FWESafetyWizardSafetyLaserPage.h"

class QLabel;

/// Objects near the robot have triggered a laser ESTOP: the operator clears
/// the area before the test goes on.
class FWESafetyWizardSafetyLaserClearAreaPage : public FWESafetyWizardSafetyLaserPage
{
  Q_OBJECT

public:
  explicit FWESafetyWizardSafetyLaserClearAreaPage(FWESafetyWizard *wizard);
  ~FWESafetyWizardSafetyLaserClearAreaPage() override;

  void initializePage() override;
  bool validatePage() override;
  int nextId() const override;
  bool isStatusMonitored() const override;

public slots:
  void handleSafetyStatusSubjectChanged() override;

private:
  QLabel *myClearAreaLabel;
  QLabel *myInstructionLabel;
  bool myIsAreaClear;
};

#endif // FWESAFETYWIZARDSAFETYLASERCLEARAREAPAGE_H
