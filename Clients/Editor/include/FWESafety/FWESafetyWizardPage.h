#ifndef FWESAFETYWIZARDPAGE_H
#define FWESAFETYWIZARDPAGE_H

#include "KxQCore/KxQGlobal.h"

#include <QString>
#include <QWizardPage>

class FWESafetyWizard;
class FWESafetyWizardUserPrefs;
class KxQSafetyStatusData;
class QGridLayout;
class QLabel;

/// Base of every page of the safety wizard: access to the wizard's shared
/// test state and the robot's safety data, starting and finishing tests on
/// the robot, the hardware-failure check, Yes and No for the current page
/// only, and an initialisation on every visit (also when reached with
/// Back or shown again after a restart).
class FWESafetyWizardPage : public QWizardPage
{
  Q_OBJECT

public:
  explicit FWESafetyWizardPage(FWESafetyWizard *wizard);
  ~FWESafetyWizardPage() override;

  virtual FWESafetyWizard *safetyWizard() const;
  /// ESTOP 0, SAFETY_LASER 1, -1 for none.
  virtual int safetySystem() const = 0;
  virtual int robotId() const;
  virtual QString robotName() const;
  virtual KxQSafetyStatusData *safetyStatusData() const;
  virtual FWESafetyWizardUserPrefs *userPrefs() const;
  virtual bool isNextTestVisible() const;
  virtual bool isConfirmQueryVisible() const;
  virtual bool isConfirmQueryEnabled() const;
  virtual KxQ::TriState testStatus(int system) const;
  virtual QString testExtraInfo(int system) const;
  virtual bool isManualOverride(int system) const;

public slots:
  virtual void setNextTestVisible(bool isVisible);
  virtual void setConfirmQueryVisible(bool isVisible);
  virtual void setConfirmQueryEnabled(bool isEnabled);
  virtual void setTestStatus(int system, KxQ::TriState status, const QString &extraInfo = QString(),
                             bool isManualOverride = false);
  virtual void restartCurrentTest();
  virtual void handleWizardCurrentIdChanged(int id);
  /// The hardware-failure check; pages that override it call it first.
  virtual void handleSafetyStatusSubjectChanged();

public:
  virtual bool startTest(int system);
  virtual bool finishTest(int system, KxQ::TriState status, const QString &extraInfo,
                          bool isManualOverride);
  virtual void failCurrentTest(const QString &extraInfo);
  virtual void failTest(const QString &extraInfo, bool isFinish);
  virtual bool isTestStarted() const;
  virtual void setTestStarted(bool isStarted);
  virtual bool isStatusMonitored() const;
  virtual QString contactProviderText(bool isTryAgain) const;
  virtual QString clickNextText(bool isContinuing) const;
  /// The wizard is closing: the page's timers stop (a drive under way is
  /// stopped on the robot at once).
  virtual void stopTimers();

  void initializePage() override;
  /// The page's grid, installed on first use with an 8 by 0 spacer in row 0.
  QGridLayout *gridLayout();
  /// The ESTOP button as the robot reports it: from the safety data while
  /// the page's system is in test, else from the motors state.
  bool isEStopPressed();
  /// The robot's name, escaped for a rich-text label.
  QString robotNameHtml() const;

protected:
  void showEvent(QShowEvent *event) override;
  /// The running slot was called by the safety data's change signal.
  bool isCalledBySafetyData() const;
  /// A word-wrapped rich-text label of the page.
  QLabel *createLabel(const QString &text);
  /// The row after the grid's last one.
  int nextRow();
  void addSpacerRow(int width, int height);

private:
  QGridLayout *myGridLayout;
  bool myIsInitialized;
};

#endif // FWESAFETYWIZARDPAGE_H
