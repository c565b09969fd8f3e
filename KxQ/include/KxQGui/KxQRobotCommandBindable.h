#ifndef KXQROBOTCOMMANDBINDABLE_H
#define KXQROBOTCOMMANDBINDABLE_H

#include <QPointer>

class KxQRobotCommander;
class QObject;

/// Mix-in of actions and buttons that follow one robot command: they are
/// enabled only while the user's own enabling and the command's enabled state
/// reported by the robot's commander both allow it.
class KxQRobotCommandBindable
{
public:
  KxQRobotCommandBindable();
  virtual ~KxQRobotCommandBindable();

  virtual void bindRobotCommand(int robotId, int commandId) = 0;
  virtual void handleCommandEnabledChanged(int robotId, int commandId, bool isCommandEnabled) = 0;

  int boundRobotId() const { return myBoundRobotId; }
  int boundCommandId() const { return myBoundCommandId; }

protected:
  /// Moves the commander connection of self (whose handleCommandEnabledChanged
  /// is a slot) to the given robot, stores the ids and takes the commander's
  /// answer for the command. Without a commander (robot 0 included) the
  /// command counts as disabled, or, with isKeptWithoutCommander, keeps the
  /// state it had.
  void bind(QObject *self, int robotId, int commandId, bool isUnique, bool isKeptWithoutCommander);
  /// Stores the user's own enabling and applies the effective state.
  void setUserEnabled(bool isEnabled);
  /// Takes a report of the bound command's state; others are ignored.
  void takeCommandEnabled(int robotId, int commandId, bool isCommandEnabled);
  /// Gives the object the effective state, signalling when it changed.
  virtual void applyEnabled() = 0;
  bool isEffectivelyEnabled() const { return myIsUserEnabled && myIsCommandEnabled; }

  int myBoundRobotId;
  int myBoundCommandId;
  bool myIsUserEnabled;
  bool myIsCommandEnabled;
  QPointer<KxQRobotCommander> myBoundCommander;
};

#endif // KXQROBOTCOMMANDBINDABLE_H
