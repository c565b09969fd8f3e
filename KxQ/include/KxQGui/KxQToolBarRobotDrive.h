#ifndef KXQTOOLBARROBOTDRIVE_H
#define KXQTOOLBARROBOTDRIVE_H

#include "KxQCore/KxQHasModifiableRobotId.h"
#include "KxQGui/KxQPaletteToolBar.h"

#include "base/KxTime.h"

#include <QPointer>

class KxQActionsRobot;
class KxQRectButton;
class KxQRobotKeyDriveController;
class KxQToolButton;
class KxQTriangleButtonBox;
class QGridLayout;
class QTimer;
class QVBoxLayout;

/// The floating "Drive" palette: four triangle buttons drive and turn the
/// robot while held, two side buttons move a robot that can go sideways,
/// and the Speed tool sets the throttle of ratio robots; the arrow keys
/// drive through a key drive controller while the palette has the focus.
class KxQToolBarRobotDrive : public KxQPaletteToolBar, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  KxQToolBarRobotDrive(int robotId, KxQActionsRobot *robotActions, const QString &name,
                       QMainWindow *mainWindow, QWidget *parent, const char *objectName = nullptr,
                       bool isFollowingCurrentRobot = false);
  ~KxQToolBarRobotDrive() override;

  int robotId() const override;
  QWidget *keyFocusWidget() override;
  /// Whether the robot offers a drive command.
  virtual bool isDriveAvailable();

  /// RATIO_DRIVE, DRIVE or -1.
  int driveMode() const { return myDriveMode; }
  KxQTriangleButtonBox *buttonBox() const { return myButtonBox; }
  KxQRectButton *lateralLeftButton() const { return myLateralLeftButton; }
  KxQRectButton *lateralRightButton() const { return myLateralRightButton; }
  /// The Speed tool while it is shown, else null.
  QWidget *speedTool() const { return mySpeedTool.data(); }
  KxQRobotKeyDriveController *keyDriveController() const;
  /// The button drive's repeat timer, once made.
  QTimer *repeatTimer() const { return myRepeatTimer; }
  bool isDriving() const { return myIsDriving; }

public slots:
  virtual void handleMoveRobotForward();
  virtual void handleMoveRobotReverse();
  virtual void handleTurnRobotRight();
  virtual void handleTurnRobotLeft();
  virtual void handleLateralRobotRight();
  virtual void handleLateralRobotLeft();
  virtual void handleCeaseMovingRobot();
  virtual void sendDrive(int rotation, int translation, int lateral);
  virtual void stopDrive();
  virtual void setLateralButtonsVisible(bool isVisible);
  virtual void setThrottleVisible(bool isVisible);
  void setRobotId(int robotId) override;

protected slots:
  virtual void handleDirectionKeyPressed(int direction);
  virtual void handleDirectionKeyReleased(int direction);
  virtual void handleTimeout();

protected:
  void startDrive(int rotation, int translation, int lateral);
  void updateDriveMode();
  /// Sets every pressed button up, then stops the drive.
  void stopFromTimeout();
  KxQRectButton *createLateralButton(const QString &iconFileName, const QString &iconDirectory,
                                     const QString &toolTip, QGridLayout *grid, int column,
                                     int spacingColumn, QObject *receiver, const char *pressedSlot,
                                     const char *releasedSlot);
  /// The button that shows a key drive direction; null for none.
  KxQToolButton *buttonOfDirection(int direction) const;

  int myRobotId;
  int myDriveMode;
  QPointer<KxQActionsRobot> myRobotActions;
  QWidget *myContent;
  QVBoxLayout *myContentLayout;
  KxQTriangleButtonBox *myButtonBox;
  QGridLayout *myBoxGrid;
  QWidget *myLateralRow;
  KxQRectButton *myLateralLeftButton;
  KxQRectButton *myLateralRightButton;
  QPointer<QWidget> mySpeedTool;
  QPointer<KxQRobotKeyDriveController> myController;
  int myRotation;
  int myTranslation;
  int myLateral;
  QTimer *myRepeatTimer;
  KxTime myLastSendTime;
  bool myIsDriving;
};

#endif // KXQTOOLBARROBOTDRIVE_H
