#ifndef KXQACTIONSJOYSTICK_H
#define KXQACTIONSJOYSTICK_H

#include "KxQCore/KxQHasModifiableRobotId.h"
#include "KxQGui/KxQActionSet.h"

#include <QMap>
#include <QPointer>
#include <QString>

class KxQAction;
class QActionGroup;
class QWidget;

/// The toggles that hand the joystick to the robot ("&Joystick Robot") or
/// to one of its cameras ("&Joystick Camera"); enabled only while a
/// joystick is connected, checked while their joystick mode is current.
class KxQActionsJoystick : public KxQActionSet, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  enum
  {
    DRIVE_MODE_ID = 1,
    RATIO_DRIVE_MODE_ID = 4,
    LATERAL_RATIO_DRIVE_MODE_ID = 5
  };

  KxQActionsJoystick(int robotId, QWidget *parent, bool isFollowingCurrentRobot);
  ~KxQActionsJoystick() override;

  int robotId() const override;
  virtual KxQAction *robotJoystickAction();
  virtual KxQAction *cameraJoystickAction(const QString &cameraName);
  virtual bool isRobotDriveAvailable();
  virtual bool isCameraDriveAvailable(const QString &cameraName);
  virtual QActionGroup *actionGroup();

  /// RATIO_DRIVE, DRIVE or -1.
  int driveCommand() const { return myDriveCommand; }
  /// 5, 4, 1 or -1.
  int robotModeId() const { return myRobotModeId; }

public slots:
  virtual void handleDriveRobot(bool isOn);
  virtual void handleDriveCamera(bool isOn, const QString &cameraName);
  virtual void handleJoystickConnectionChanged(bool isConnected);
  virtual void handleJoystickModeChanged(int modeId);
  void setRobotId(int robotId) override;

protected:
  void updateRobotDriveMode();
  QString cameraDisplayName(const QString &cameraName);

private:
  int myRobotId;
  int myDriveCommand;
  int myRobotModeId;
  QActionGroup *myGroup;
  QPointer<KxQAction> myRobotAction;
  QMap<QString, QPointer<KxQAction>> myCameraActions;
};

#endif // KXQACTIONSJOYSTICK_H
