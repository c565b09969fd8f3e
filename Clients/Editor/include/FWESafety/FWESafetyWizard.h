#ifndef FWESAFETYWIZARD_H
#define FWESAFETYWIZARD_H

#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQSafetyStatusData.h"

#include <QPointer>
#include <QString>
#include <QWizard>

class FWESafetyWizardUserPrefs;
class QPushButton;

/// Walks an operator through the commissioning test of one safety system
/// of one robot, its ESTOP or its safety laser: fifteen pages that follow
/// the robot's reported safety status and start, drive and finish the test
/// through the robot's commands. One wizard per robot id; not modal. A
/// cancel during a running test tells the robot to end it.
class FWESafetyWizard : public QWizard
{
  Q_OBJECT

public:
  enum PageId
  {
    INTRO_PAGE = 0,
    ESTOP_SETUP_PAGE = 1,
    ESTOP_PENDING_RELEASE_PAGE = 2,
    ESTOP_REQUEST_RELEASE_PAGE = 3,
    ESTOP_CONFIRM_BRAKES_PAGE = 4,
    ESTOP_FINISH_PAGE = 5,
    LASER_SETUP_PAGE = 6,
    LASER_PENDING_RELEASE_PAGE = 7,
    LASER_REQUEST_RELEASE_PAGE = 8,
    LASER_CLEAR_AREA_PAGE = 9,
    LASER_CONFIRM_ZONES_PAGE = 10,
    LASER_SETUP_ESTOP_PAGE = 11,
    LASER_CONFIRM_ESTOP_PAGE = 12,
    LASER_ERROR_PAGE = 13,
    LASER_FINISH_PAGE = 14,
    PAGE_COUNT = 15
  };

  /// How long the pages wait for the robot to enter or leave a test.
  enum
  {
    ROBOT_WAIT_MS = 10000
  };

  FWESafetyWizard(int robotId, QWidget *parent = nullptr,
                  Qt::WindowFlags flags = Qt::WindowFlags());
  ~FWESafetyWizard() override;

  /// The creator the robot tools' action set keeps its wizards with: a new
  /// wizard of the robot, not yet shown.
  static FWESafetyWizard *create(int robotId, QWidget *parent);

  virtual int robotId();
  virtual QString robotName();
  virtual KxQSafetyStatusData *safetyStatusData();
  virtual FWESafetyWizardUserPrefs *userPrefs();
  virtual QString safetySystemTitle(int system);
  virtual bool isNextTestVisible();
  virtual bool isConfirmQueryVisible();
  virtual bool isConfirmQueryEnabled();
  virtual KxQ::TriState testStatus(int system);
  virtual QString testExtraInfo(int system);
  virtual bool isManualOverride(int system);

  /// The system's status when the wizard was first shown, or the final one
  /// the finish page recorded.
  int initialTestStatus(int system) const;
  /// The texts the finish pages use.
  QString restoreText(int system) const;
  QString certificateDescription(int system) const;

  /// The wait for the robot to enter or leave a test (tests shorten it).
  int robotWaitMs() const { return myRobotWaitMs; }
  void setRobotWaitMs(int msecs) { myRobotWaitMs = msecs; }

public slots:
  virtual void setNextTestVisible(bool isVisible);
  virtual void setConfirmQueryVisible(bool isVisible);
  virtual void setConfirmQueryEnabled(bool isEnabled);
  virtual void setTestStatus(int system, KxQ::TriState status, const QString &extraInfo = QString(),
                             bool isManualOverride = false);
  virtual void restartTest(int system, int startId = -1);
  virtual bool isTestStarted(int system);
  virtual void setTestStarted(int system, bool isStarted);
  virtual void setInitialTestStatus(int system, int status);
  /// Ends the window; a cancel also ends a running test on the robot.
  void done(int result) override;

signals:
  void testStarted(int system);
  void testCanceled(int system);
  void yesClicked();
  void noClicked();

protected:
  void showEvent(QShowEvent *event) override;

private:
  static bool isSystem(int system);
  void resetTestState();

  QString myRestoreText[KxQSafetyStatusData::SAFETY_SYSTEM_COUNT];
  QString myCertificateDescription[KxQSafetyStatusData::SAFETY_SYSTEM_COUNT];
  int myRobotId;
  QPointer<KxQSafetyStatusData> mySafetyStatusPtr;
  KxQ::TriState myTestStatus[KxQSafetyStatusData::SAFETY_SYSTEM_COUNT];
  QString myExtraInfo[KxQSafetyStatusData::SAFETY_SYSTEM_COUNT];
  bool myIsManualOverride[KxQSafetyStatusData::SAFETY_SYSTEM_COUNT];
  bool myIsTestStarted[KxQSafetyStatusData::SAFETY_SYSTEM_COUNT];
  int myInitialStatus[KxQSafetyStatusData::SAFETY_SYSTEM_COUNT];
  QPushButton *myNextTestButton;
  QPushButton *myYesButton;
  QPushButton *myNoButton;
  bool myIsFirstShow;
  int myRobotWaitMs;
};

#endif // FWESAFETYWIZARD_H
