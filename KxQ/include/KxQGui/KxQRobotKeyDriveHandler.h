#ifndef KXQROBOTKEYDRIVEHANDLER_H
#define KXQROBOTKEYDRIVEHANDLER_H

#include "KxQCore/KxQHasModifiableRobotId.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTime>

class KxQRobotCommander;
class QTimer;
class KxQRobotCommanderUserPrefs;

/// Turns six direction keys into drive requests for one robot: every change
/// of the held keys sends one request built from all of them, the last
/// release a stop. Directions: 0 forward, 1 reverse, 2 turn right, 3 turn
/// left, 4 sideways right, 5 sideways left. This handler drives with
/// "driveJoystick" velocities; the ratio handlers derive from it.
///
/// A release takes effect only when no press of the same key follows within
/// RELEASE_WINDOW ms: a window system's key repeat sends a release and a
/// press at once for a held key, and does not always mark them as repeats.
class KxQRobotKeyDriveHandler : public QObject, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  enum
  {
    DIRECTION_COUNT = 6,
    RELEASE_WINDOW = 40
  };

  KxQRobotKeyDriveHandler(int robotId, bool isFollowingCurrentRobot);
  ~KxQRobotKeyDriveHandler() override;

  int robotId() const override;

  /// Forgets every held key; stops the robot when one was held.
  virtual void cancelKeyDrive();
  virtual void setKey(int direction, int key, int modifiers);
  /// The key of a direction; -1 for none.
  virtual int key(int direction);
  virtual int keyModifiers(int direction);
  virtual void setModifierMask(int mask);
  virtual int modifierMask();
  // Entry points for core functors.
  virtual void invokeKeyPressed(QObject *src, QString text, int state, int key);
  virtual void invokeKeyReleased(QObject *src, QString text, int state, int key);
  virtual void invokeFocusChanged(bool hasFocus);
  /// Whether this handler fits the robot.
  virtual bool isDriveAvailable();
  /// Whether the direction is held.
  bool isKeyPressed(int direction) const;
  /// Whether a direction of the key is held (its release may wait).
  bool isKeyHeld(int key) const;
  /// Whether a release waits for its window to pass.
  virtual bool isReleasePending() const;

signals:
  void directionKeyPressed(int direction);
  void directionKeyReleased(int direction);

public slots:
  virtual void handleRobotCommandSent(int command);
  virtual void handleKeyPressed(const QString &text, int state, int key);
  virtual void handleKeyReleased(const QString &text, int state, int key);
  virtual void handleFocusChanged(bool hasFocus);
  virtual void doKeyPressed(const QObject *src, const QString &text, int state, int key);
  virtual void doKeyReleased(const QObject *src, const QString &text, int state, int key);
  /// A press of a key that is held (the window system's repeat of it): its
  /// waiting release is cancelled and nothing is sent, the caller keeps the
  /// pace; a key not held is pressed as by doKeyPressed.
  virtual void doKeyHeld(const QObject *src, const QString &text, int state, int key);
  /// A held key pressed again by the caller's timer: as doKeyPressed, but a
  /// waiting release keeps waiting.
  virtual void doKeyRepeated(const QObject *src, const QString &text, int state, int key);
  void setRobotId(int robotId) override;

protected:
  /// True when any direction is held; with isReset each held one is
  /// cleared and reported released, in direction order.
  virtual bool isAnyKeyPressed(bool isReset);
  /// The first direction of the key (and the masked state unless modifiers
  /// are ignored); -1 for none.
  virtual int findDirection(int key, int state, bool isIgnoringModifiers);
  virtual void driveRobot();
  virtual void stopRobot();
  virtual bool isKeyEventAccepted(int eventType, const QObject *src, const QString &text, int state,
                                  int key);

  /// Binds to the robot's commander and stores the id.
  void takeRobotId(int robotId);
  KxQRobotCommander *commander() const;
  /// The commander's preferences; null without a commander.
  KxQRobotCommanderUserPrefs *prefs() const;
  /// Whether the commander offers both drive commands, and the lateral flag.
  bool isOffered(int commandId) const;
  bool hasLateralTrans() const;
  void setLastDriveTime();
  /// Lets go of a held direction: drives on with the other held keys or stops.
  void releaseDirection(int direction);
  /// Forgets the releases that wait.
  void clearPendingReleases();

  int myRobotId;
  int myModifierMask;
  int myKeys[DIRECTION_COUNT];
  int myKeyModifiers[DIRECTION_COUNT];
  bool myAreKeysPressed[DIRECTION_COUNT];
  QTime myLastDriveTime;
  QPointer<KxQRobotCommander> myCommander;

private:
  void handleReleaseTimeout();

  /// When each waiting release takes effect (myClock's time), -1 for none.
  qint64 myReleaseDue[DIRECTION_COUNT];
  QElapsedTimer myClock;
  QTimer *myReleaseTimer;
  /// Set while doKeyRepeated presses a key.
  bool myIsRepeating = false;
};

#endif // KXQROBOTKEYDRIVEHANDLER_H
