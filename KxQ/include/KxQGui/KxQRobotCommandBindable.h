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
  virtual void handleCommandEnabledChanged(int robotId, int commandId,
                                           bool isCommandEnabled) = 0;

  int boundRobotId() const { return myBoundRobotId; }
  int boundCommandId() const { return myBoundCommandId; }

protected:
  /// Moves the commander connection of self (whose handleCommandEnabledChanged
  /// is a slot) to the given robot and stores the ids. Returns the new
  /// robot's commander, null for robot 0 or a robot without one.
  KxQRobotCommander* rebind(QObject* self, int robotId, int commandId, bool isUnique);
  bool isBoundTo(int robotId, int commandId) const;
  bool isEffectivelyEnabled() const { return myIsUserEnabled && myIsCommandEnabled; }

  int myBoundRobotId;
  int myBoundCommandId;
  bool myIsUserEnabled;
  bool myIsCommandEnabled;
  QPointer<KxQRobotCommander> myBoundCommander;
};

#endif // KXQROBOTCOMMANDBINDABLE_H
