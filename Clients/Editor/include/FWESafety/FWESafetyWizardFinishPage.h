#ifndef FWESAFETYWIZARDFINISHPAGE_H
#define FWESAFETYWIZARDFINISHPAGE_H

#include "FWESafety/FWESafetyWizardPage.h"

class QLabel;
class QPushButton;
class QTimer;

/// The end of a run: waits for the robot to leave its test, shows the
/// result, records the robot's final status, and after a test passed and
/// confirmed by the robot offers a commissioning certificate.
class FWESafetyWizardFinishPage : public FWESafetyWizardPage
{
  Q_OBJECT

public:
  FWESafetyWizardFinishPage(FWESafetyWizard *wizard, int system, const QString &systemLabel,
                            const QString &restoreText, const QString &certificateDescription);
  ~FWESafetyWizardFinishPage() override;

  void initializePage() override;
  int nextId() const override;
  int safetySystem() const override;
  void stopTimers() override;
  virtual QString certificateDescription() const;

  /// The RTF form of a text: '\', '{' and '}' escaped, everything outside
  /// printable ASCII as \uN?.
  static QString rtfEscaped(const QString &text);
  /// The certificate from the template: "^date" and "^description"
  /// replaced. False (with the reason) when the template cannot be read.
  bool makeCertificate(QByteArray *certificate, QString *error) const;
  /// Writes the certificate to a file in one step; false (with the reason)
  /// leaves no file behind.
  bool writeCertificate(const QString &filePathName, QString *error) const;

  QLabel *resultLabel() const { return myResultLabel; }
  QPushButton *certificateButton() const { return myCertificateButton; }
  QTimer *finishTimer() const { return myFinishTimer; }

public slots:
  void handleSafetyStatusSubjectChanged() override;
  virtual void handleGenerateCertificateClicked();
  virtual void handleFinishTestTimeout();

private:
  QString showResultSubTitle(int status, bool isManualOverride) const;

  int mySystem;
  QString mySystemLabel;
  QString myRestoreText;
  QString myCertificateDescription;
  QTimer *myFinishTimer;
  bool myIsStatusReceived;
  QLabel *myResultLabel;
  QPushButton *myCertificateButton;
};

#endif // FWESAFETYWIZARDFINISHPAGE_H
