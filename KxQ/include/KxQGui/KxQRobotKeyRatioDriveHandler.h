#ifndef KXQROBOTKEYRATIODRIVEHANDLER_H
#define KXQROBOTKEYRATIODRIVEHANDLER_H

#include "KxQGui/KxQRobotKeyDriveHandler.h"

/// Drives with "ratioDrive" percentages carrying the key throttle ratio,
/// which Ctrl+F raises and Ctrl+B lowers by 5.
class KxQRobotKeyRatioDriveHandler : public KxQRobotKeyDriveHandler
{
  Q_OBJECT

public:
  enum
  {
    THROTTLE_STEP = 5
  };

  KxQRobotKeyRatioDriveHandler(int robotId, bool isFollowingCurrentRobot);
  ~KxQRobotKeyRatioDriveHandler() override;

  bool isDriveAvailable() override;
  /// Index 0 faster, 1 slower.
  virtual void setThrottleKey(int index, int key, int modifiers);
  virtual int throttleKey(int index);
  virtual int throttleKeyModifiers(int index);

public slots:
  void handleRobotCommandSent(int command) override;
  void doKeyPressed(const QObject *src, const QString &text, int state, int key) override;

protected:
  void driveRobot() override;
  void stopRobot() override;
  /// Whether the lateral term goes into the request.
  virtual bool isLateral() const;

  int myThrottleKeys[2];
  int myThrottleKeyModifiers[2];
};

#endif // KXQROBOTKEYRATIODRIVEHANDLER_H
