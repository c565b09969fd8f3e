#ifndef KXQACTIONSROBOTTOOLS_H
#define KXQACTIONSROBOTTOOLS_H

#include "KxQCore/KxQHasModifiableRobotId.h"
#include "KxQGui/KxQActionSet.h"

#include <QString>

class KxQAction;
class KxQActionsRobotToolsPrivate;
class KxQMappingStatusData;
class KxQRobotCommandDialog;
class QWidget;

/// The robot tools: reset to home, reload configuration, safe drive, auto
/// dock, shutdown of one or all robots, the robot's and the central
/// server's message of the day, the task list, localize to a point and the
/// start and end of a map scan. Commands that change the robot's state are
/// confirmed first; actions that send one command are bound to it from the
/// first setRobotId on.
class KxQActionsRobotTools : public KxQActionSet, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  KxQActionsRobotTools(int robotId, QWidget *dialogParent, QObject *parent, bool isRobotIdListener);
  ~KxQActionsRobotTools() override;

  int robotId() const override;

  virtual KxQAction *resetToHomeAction();
  virtual KxQAction *reloadConfigAction();
  virtual KxQAction *safeDriveAction();
  virtual KxQAction *autoDockAction();
  virtual KxQAction *shutdownRobotAction();
  virtual KxQAction *shutdownAllRobotsAction();
  virtual KxQAction *editMessageOfTheDayAction();
  virtual KxQAction *editServerMessageOfTheDayAction();
  virtual KxQAction *showTasksListAction();
  virtual KxQAction *customCommandsAction();
  /// The custom commands window, once made.
  KxQRobotCommandDialog *customCommandsDialog();
  virtual KxQAction *localizeToPointAction();
  virtual KxQAction *startMappingAction();
  virtual KxQAction *stopMappingAction();

  virtual bool canResetToHome();
  virtual bool canReloadConfig();
  virtual bool canSetSafeDrive();
  virtual bool canSetAutoDock();
  virtual bool canShutdownRobot();
  virtual bool canShutdownAllRobots();
  virtual bool canEditMessageOfTheDay();
  virtual bool canEditServerMessageOfTheDay();
  virtual bool canShowTasksList();
  virtual bool canSendCustomCommands();
  virtual bool canStartMapping();
  virtual bool canStopMapping();

public slots:
  virtual void handleResetToHome();
  virtual void handleReloadConfig();
  virtual void handleSafeDrivePlusStatus(bool isOn);
  virtual void handleAutoDockPlusStatus(bool isOn);
  virtual void handleShutdownRobot();
  virtual void handleShutdownAllRobots();
  virtual void handleEditMessageOfTheDay();
  virtual void handleEditServerMessageOfTheDay();
  virtual void handleShowTasksList();
  virtual void handleCustomCommands();
  virtual void handleLocalizeToPoint();
  virtual void handleStartMapping();
  virtual void handleStopMapping();
  void setRobotId(int robotId) override;
  virtual void handleMappingChanged();
  virtual void updateRobotStatusData();
  virtual void handleCommandEnabledChanged(int robotId, int commandId, bool isEnabled);

protected:
  /// Asks (unless the user chose not to be asked again under messageKey)
  /// and sends; 0 when sent, else the answer, 1 without a commander.
  virtual int confirmAndSendCommand(const QString &messageKey, int commandId, const QString &title,
                                    const QString &message, int value, bool hasValue);
  /// The same, asking as the command preferences say.
  virtual int confirmAndSendCommand(int commandId, const QString &title, const QString &message,
                                    int value, bool hasValue);
  virtual QWidget *dialogParent();
  virtual KxQMappingStatusData *mappingStatusData();
  virtual bool isCommandAvailable(int commandId);
  /// robotId 0 means the set's robot.
  virtual void sendCommand(int commandId, int robotId);
  virtual QString robotName();

  /// Asks Yes or No in a plain warning box over the main widget; true for Yes.
  virtual bool askYesNo(const QString &title, const QString &message);

private:
  /// Sends a command, after the question when it turns the mode off;
  /// a declined switch-off checks the action again.
  void switchPlusStatus(KxQAction *action, int commandId, bool isOn, const QString &title,
                        const QString &message);
  /// Runs the confirmation box and reports the button chosen.
  int confirm(const QString &messageKey, bool *showFlag, const QString &title,
              const QString &message);
  int sendAfterConfirm(int commandId, int value, bool hasValue);

  KxQActionsRobotToolsPrivate *d;
};

#endif // KXQACTIONSROBOTTOOLS_H
