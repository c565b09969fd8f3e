#ifndef KXQROBOTKEYDRIVECONTROLLER_H
#define KXQROBOTKEYDRIVECONTROLLER_H

#include "KxQGui/KxQRobotKeyDriveHandler.h"

#include "base/KxMutex.h"

#include <QList>
#include <QStringList>

class QTimer;

/// Owns a lateral ratio, a ratio and a plain key drive handler, picks the
/// one that fits the robot at each robot change, and presses the held keys
/// again every 50 ms so that the robot keeps receiving requests, at that pace
/// whether or not the window system repeats the keys.
class KxQRobotKeyDriveController : public KxQRobotKeyDriveHandler
{
  Q_OBJECT

public:
  enum
  {
    AUTO_REPEAT_INTERVAL = 50
  };

  KxQRobotKeyDriveController(int robotId, bool isCreatingHandlers, bool isFollowingCurrentRobot);
  ~KxQRobotKeyDriveController() override;

  void cancelKeyDrive() override;
  void setKey(int direction, int key, int modifiers) override;
  int key(int direction) override;
  int keyModifiers(int direction) override;
  void setModifierMask(int mask) override;
  int modifierMask() override;
  void invokeKeyPressed(QObject *src, QString text, int state, int key) override;
  void invokeKeyReleased(QObject *src, QString text, int state, int key) override;
  void invokeFocusChanged(bool hasFocus) override;
  /// True exactly while a handler fits the robot.
  bool isDriveAvailable() override;
  bool isReleasePending() const override;

  /// Requires the modifier chord on all six direction keys of every handler.
  virtual void setKeyModifiers(int modifiers);

  KxQRobotKeyDriveHandler *currentHandler() const { return myCurrentHandler; }
  QList<KxQRobotKeyDriveHandler *> handlers() const { return myHandlers; }
  QTimer *autoRepeatTimer() const { return myTimer; }
  /// The key codes waiting for the auto-repeat, in order.
  QList<int> autoRepeatKeys();

public slots:
  void handleRobotCommandSent(int command) override;
  void handleKeyPressed(const QString &text, int state, int key) override;
  void handleKeyReleased(const QString &text, int state, int key) override;
  void handleFocusChanged(bool hasFocus) override;
  void setRobotId(int robotId) override;
  virtual void handleAutoRepeatTimeout();
  virtual void clearAutoRepeat();

private:
  /// Lets go of a released key: the timer presses it no more.
  void handleDirectionReleased(int direction);
  void dropAutoRepeat(int key);

  QList<KxQRobotKeyDriveHandler *> myHandlers;
  KxQRobotKeyDriveHandler *myCurrentHandler;
  KxMutex myMutex;
  QStringList myRepeatTexts;
  QList<int> myRepeatStates;
  QList<int> myRepeatKeys;
  QTimer *myTimer;
};

#endif // KXQROBOTKEYDRIVECONTROLLER_H
