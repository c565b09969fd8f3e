#ifndef KXQACTIONSROBOT_H
#define KXQACTIONSROBOT_H

#include "KxQCore/KxQHasModifiableRobotId.h"
#include "KxQGui/KxQActionSet.h"

#include <QString>

class KxQAction;
class KxQActionsRobotPrivate;
class QMainWindow;
class QWidget;

/// The actions that command one robot: stop, stop all, go, stay, home,
/// dock, undock, follow, wander, tour goals, come here, send, identify,
/// listen, continue, drive and the speed tool. Each is made on its first
/// request and enabled only while the robot offers its command; the set
/// follows one robot, or the client's current robot, and keeps the dock,
/// listen and continue actions in step with the robot's state.
class KxQActionsRobot : public KxQActionSet, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  KxQActionsRobot(int robotId, QMainWindow *mainWindow, QObject *parent,
                  bool isRobotIdListener = false);
  ~KxQActionsRobot() override;

  int robotId() const override;

  virtual KxQAction *cancelWaitAction();
  virtual KxQAction *comeHereAction();
  virtual KxQAction *plainDockAction();
  virtual KxQAction *undockAction();
  virtual KxQAction *dockAction();
  virtual KxQAction *followAction();
  virtual KxQAction *goAction();
  virtual KxQAction *identifyAction();
  virtual KxQAction *listenAction();
  virtual KxQAction *sendAction();
  virtual KxQAction *homeAction();
  virtual KxQAction *stayAction();
  virtual KxQAction *stopAction(bool isFirst = true);
  virtual KxQAction *stopAllAction();
  virtual KxQAction *tourGoalsAction();
  virtual KxQAction *wanderAction();
  virtual KxQAction *driveAction(bool isFirst = true);
  virtual QWidget *speedWidget(QMainWindow *mainWindow);

  virtual bool isCancelWaitAvailable();
  virtual bool isComeHereAvailable();
  virtual bool isDockAvailable();
  virtual bool isUndockAvailable();
  virtual bool isDockPlusStatusAvailable();
  virtual bool isGoAvailable();
  virtual bool isFollowAvailable();
  virtual bool isListenAvailable();
  virtual bool isHomeAvailable();
  virtual bool isStayAvailable();
  virtual bool isStopAvailable();
  virtual bool isStopAllAvailable();
  virtual bool isTourGoalsAvailable();
  virtual bool isWanderAvailable();
  virtual bool isDriveAvailable();

  /// The pause box, once made.
  QWidget *pauseBox() const;

signals:
  void driveToggled(bool isOn);
  void stopCalled();

public slots:
  virtual void doDrive(double p1, double p2, double p3);
  virtual void handleCancelWait();
  virtual void handleComeHere();
  virtual void handleDock();
  virtual void handleUndock();
  virtual void handleDockPlusStatus(bool isOn);
  virtual void handleFollow();
  virtual void handleGo();
  virtual void handleListen(bool isOn);
  virtual void handleIdentify();
  virtual void handleSendRobotHome();
  virtual void handleSend();
  virtual void handleSendRobotToPoint(int x, int y);
  virtual void handleSendRobotToGoal(QString &goalName);
  virtual void handleStay();
  virtual void handleStopRobot();
  virtual void handleStopAllRobots();
  virtual void handleTourGoals();
  virtual void handleWander();
  virtual void handleDriveToggled(bool isOn);
  void setRobotId(int robotId) override;

protected slots:
  virtual void updateDocking();
  virtual void updateSound();
  virtual void updateCancelWait();
  virtual void handleTimeout();
  virtual void handleShowPauseToggled(bool isShowAgain);
  virtual void handlePauseBoxButttonClicked(int button);
  virtual void handleLocationPrefsChanged();
  virtual void handleCommandEnabledChanged(int robotId, int commandId, bool isEnabled);

protected:
  virtual void bindActionToCommand(KxQAction *action, int commandId);
  virtual bool isCommandAvailable(int commandId);
  /// robotId 0 means the set's robot.
  virtual void sendSimpleCommand(int commandId, int robotId = 0);
  virtual void sendSayCommand(int commandId, int robotId, const QString &text);
  virtual void showPauseBox();
  virtual void hidePauseBox();
  virtual void updateDriveCommand();

private:
  void setDriveActionsEnabled(bool isEnabled);
  KxQAction *makeAction(const QString &key, const char *icon, const QString &text,
                        const QString &toolTip, const char *slot, const QString &shortcut,
                        const char *objectName, const QString &whatsThis);
  KxQAction *makeToggle(const QString &key, const char *icon, const QString &text,
                        const QString &onTip, const QString &offTip, const char *slot,
                        const QString &whatsThis);

  KxQActionsRobotPrivate *d;
};

#endif // KXQACTIONSROBOT_H
