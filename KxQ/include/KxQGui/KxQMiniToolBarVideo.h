#ifndef KXQMINITOOLBARVIDEO_H
#define KXQMINITOOLBARVIDEO_H

#include "KxQCore/KxQHasModifiableRobotId.h"
#include "KxQGui/KxQMiniToolBar.h"

#include <QPointer>
#include <QString>

class KxQAction;
class KxQActionsCamera;
class KxQActionsJoystick;
class KxQCameraCollectionData;
class KxQCameraData;
class KxQToolButton;

/// The camera buttons of one camera's video panel: look at the goal,
/// point with the mouse, point with the joystick, reset, show the
/// controls, settings. Follows the camera's mode and the current robot.
class KxQMiniToolBarVideo : public KxQMiniToolBar, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  enum Button
  {
    GOAL_BUTTON = 0,
    POINT_BUTTON = 1,
    JOYSTICK_BUTTON = 2,
    RESET_BUTTON = 3,
    SHOW_CONTROLS_BUTTON = 4,
    SETTINGS_BUTTON = 5,
    BUTTON_COUNT = 6
  };

  KxQMiniToolBarVideo(int robotId, const QString &cameraName, Qt::Orientation orientation,
                      QWidget *parent = nullptr, const char *name = nullptr,
                      bool isFollowingCurrentRobot = true);
  ~KxQMiniToolBarVideo() override;

  int robotId() const override;
  virtual void setActionSets(KxQActionsCamera *cameraActions, KxQActionsJoystick *joystickActions);
  virtual void setShowControlsChecked(bool isChecked);
  virtual bool isShowControlsChecked();
  /// Whether the camera offers what the button needs, now.
  virtual bool isButtonAvailable(int index);

  /// The button of an index, null when it was not made.
  KxQToolButton *button(int index) const;

signals:
  void showControlsToggled(bool isShow);
  void pointToggled(bool isPoint);

public slots:
  void setRobotId(int robotId) override;
  virtual void setEnabled(bool b);
  virtual void handleResetButtonClicked();
  virtual void handleParamButtonClicked();
  virtual void handleShowControlsButtonToggled(bool isOn);
  virtual void handleLookAtGoalButtonToggled(bool isOn);
  virtual void handlePointButtonToggled(bool isOn);
  virtual void handleJoystickButtonToggled(bool isOn);
  virtual void handleJoystickActionToggled(bool isOn);
  virtual void handleJoystickActionEnabledChanged(bool isEnabled);
  virtual void handleCameraDataInitialized();
  virtual void handleCameraSubjectChanged();

private:
  bool isCameraCommandAvailable(int commandId);
  KxQAction *driveCameraAction();

  int myRobotId;
  int myCameraIndex;
  QString myCameraName;
  KxQActionsCamera *myCameraActions;
  KxQActionsJoystick *myJoystickActions;
  KxQToolButton *myButtons[BUTTON_COUNT];
  QPointer<KxQCameraCollectionData> myCameraCollection;
  QPointer<KxQCameraData> myCameraData;
  QString myLastCameraMode;
  bool myIsIgnoringToggles;
};

#endif // KXQMINITOOLBARVIDEO_H
