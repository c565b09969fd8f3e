#ifndef KXQVIDEOCONTROLS_H
#define KXQVIDEOCONTROLS_H

#include "KxQCore/KxQHasModifiableRobotId.h"
#include "KxQGui/KxQPopupMenu.h"
#include "KxQRobot/KxQHasCameraName.h"

#include <QObject>
#include <QPointer>
#include <QString>

class KxQActionsCamera;
class KxQActionsJoystick;
class KxQCameraBox;
class KxQCameraKeyPanTiltHandler;
class KxQCameraKeyResetHandler;
class KxQCameraKeyZoomHandler;
class KxQCameraMousePanTiltHandler;
class KxQCameraMousePointHandler;
class KxQCameraSliderBox;
class KxQCenterWidget;
class KxQCustomizeToolBarDialog;
class KxQMainWindowUserPrefs;
class KxQMiniToolBarVideo;
class KxQScrollView;
class KxQVideoStatusLabel;
class KxQVideoWindow;
class KxQVideoWindowModeFilter;
class QAction;
class QGridLayout;
class QLabel;
class QWidget;

/// Everything of one robot camera: a video panel (title, status label,
/// camera tool bar and the video window centred) and a controls container
/// (sliders, or the reported values while the limits are unknown), the
/// mouse, wheel and key handlers of the video window and a context menu.
/// The owner places the two widgets; a robot change moves every part to
/// the camera at the same place in the new robot's list.
class KxQVideoControls : public QObject, public KxQHasModifiableRobotId, public KxQHasCameraName
{
  Q_OBJECT

public:
  enum
  {
    LAYOUT_ON_TOP = 1,
    LAYOUT_ON_SIDE = 2,
    DATA_ON_TOP = 101,
    DATA_ON_SIDE = 102,
    DATA_LAYOUT_MENU = 200,
    DATA_CUSTOMIZE = 300
  };

  /// initialWidth 0 gives 100; a null name "VideoControls".
  KxQVideoControls(int robotId, const QString &cameraName, KxQMainWindowUserPrefs *prefs,
                   QWidget *parent, const char *name = nullptr, int initialWidth = 0);
  ~KxQVideoControls() override;

  int robotId() const override;
  QString cameraName() override;

  virtual void setActionSets(KxQActionsCamera *cameraActions, KxQActionsJoystick *joystickActions);
  virtual QWidget *getVideoWidget();
  virtual QWidget *getControlsWidget();
  virtual KxQVideoWindow *getVideoWindow();
  virtual KxQMiniToolBarVideo *getToolBar();
  virtual int videoHeightForWidth(int w);
  virtual int controlsHeightHint();
  virtual bool isControlsVisible();

  int buttonLayout() const { return myButtonLayout; }
  KxQVideoStatusLabel *statusLabel() const { return myStatusLabel; }
  QLabel *titleLabel() const { return myTitleLabel; }
  KxQCameraSliderBox *sliderBox() const { return mySliderBox; }
  KxQCameraBox *cameraBox() const { return myCameraBox; }
  KxQPopupMenu *videoPopup() const { return myVideoPopup; }
  KxQPopupMenu *buttonsPopup() const { return myButtonsPopup; }
  KxQCustomizeToolBarDialog *customizeDialog() const { return myCustomizeDialog; }
  KxQCameraMousePointHandler *mousePointHandler() const { return myMousePointHandler; }

signals:
  void controlsVisibleChanged(QString cameraName, bool isVisible);

public slots:
  void setRobotId(int robotId) override;
  virtual void setEnabled(bool isEnabled);
  virtual void setDetailsVisible(bool isVisible);
  virtual void setControlsVisible(bool isVisible);
  virtual void handleControlsCollapsed();
  virtual void handleVideoPopupAboutToShow();
  virtual void handleVideoPopupTriggered(QAction *action);
  virtual void handleButtonsPopupTriggered(QAction *action);
  virtual void handleMainWindowPrefsChanged();
  virtual void handleToolBarLayoutChanged();
  virtual void handleShowControlsToggled(bool isOn);
  virtual void handlePointToggled(bool isOn);

protected:
  virtual void applyButtonLayout(int layout, bool isForced);

private:
  void buildVideoPanel(int alertDelay);
  void buildControls(bool canAbsolute);
  void buildHandlers(bool canDrive, bool canPoint);
  QString whatsThisText(bool canPoint);
  QString displayName();
  void relayoutPanel();

  int myRobotId;
  int myCameraIndex;
  QString myCameraName;
  QString myDisplayName;
  QPointer<KxQMainWindowUserPrefs> myMainWindowPrefs;
  QWidget *myParentWidget;
  int myInitialWidth;
  int myButtonLayout;
  QPointer<QWidget> myVideoPanel;
  QGridLayout *myVideoGridLayout;
  QLabel *myTitleLabel;
  KxQMiniToolBarVideo *myToolBar;
  KxQVideoStatusLabel *myStatusLabel;
  QWidget *myVideoArea;
  KxQCenterWidget *myCenterWidget;
  QPointer<KxQPopupMenu> myVideoPopup;
  KxQPopupMenu *myButtonsPopup;
  QPointer<KxQVideoWindow> myVideoWindow;
  KxQCameraKeyZoomHandler *myKeyZoomHandler;
  KxQCameraKeyPanTiltHandler *myKeyPanTiltHandler;
  KxQCameraKeyResetHandler *myKeyResetHandler;
  KxQCameraMousePointHandler *myCtrlPointHandler;
  KxQCameraMousePointHandler *myMousePointHandler;
  KxQCameraMousePanTiltHandler *myMousePanTiltHandler;
  KxQVideoWindowModeFilter *myModeFilter;
  QPointer<KxQScrollView> myControlsContainer;
  KxQCameraSliderBox *mySliderBox;
  KxQCameraBox *myCameraBox;
  KxQCustomizeToolBarDialog *myCustomizeDialog;
  QPointer<QAction> myLayoutMenuAction;
};

#endif // KXQVIDEOCONTROLS_H
