#ifndef FWESAFETYWIZARDSAFETYLASERERRORPAGE_H
#define FWESAFETYWIZARDSAFETYLASERERRORPAGE_H

#include "FWESafety/FWESafetyWizardSafetyLaserPage.h"

class QLabel;

/// A failed safety-laser step: the operator overrides the result (commission
/// manually) or accepts the failure.
class FWESafetyWizardSafetyLaserErrorPage : public FWESafetyWizardSafetyLaserPage
{
  Q_OBJECT

public:
  explicit FWESafetyWizardSafetyLaserErrorPage(FWESafetyWizard *wizard);
  ~FWESafetyWizardSafetyLaserErrorPage() override;

  void initializePage() override;
  bool isComplete() const override;
  int nextId() const override;
  /// The text without the closing advice to contact the provider.
  virtual QString stripContactText(const QString &text) const;

  QLabel *reasonLabel() const { return myReasonLabel; }

public slots:
  virtual void handleYesClicked();
  virtual void handleNoClicked();

private:
  QLabel *myReasonLabel;
  QString myFailureText;
};

#endif // FWESAFETYWIZARDSAFETYLASERERRORPAGE_H
