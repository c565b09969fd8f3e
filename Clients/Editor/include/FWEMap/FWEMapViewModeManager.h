#ifndef FWEMAPVIEWMODEMANAGER_H
#define FWEMAPVIEWMODEMANAGER_H

#include "KxQCore/KxQHasModifiableRobotId.h"

#include <QCursor>
#include <QObject>
#include <QPointer>
#include <QString>

class FWEHasMapView;
class KxQMapViewKeyPanHandler;
class KxQMapViewKeyZoomHandler;
class KxQMapViewMouseGoToGoalHandler;
class KxQMapViewMouseGoToHandler;
class KxQMapViewMouseItemFocusHandler;
class KxQMapViewMouseLocalizeHandler;
class KxQMapViewMousePanHandler;
class KxQMapViewMouseZoomHandler;
class KxQMapViewWheelZoomHandler;
class KxQMapViewWidget;
class KxQRobotCommander;
class KxQRobotKeyDriveController;

/// The interaction modes of one map view: which are on, which may be, and
/// the mouse and key handlers attached to the view for each mode on.
/// Display modes (0 to 3) pan and zoom; of the action modes (4 to 14) one
/// is on at a time, the default one whenever no other is.
class FWEMapViewModeManager : public QObject, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  enum ModeType
  {
    NO_DISPLAY_MODE = 0,
    NORMAL_MODE = 1,
    TRACKING_ROBOT_MODE = 2,
    ZOOM_MODE = 3,
    NO_ACTION_MODE = 4,
    SELECT_MODE = 5,
    ADD_ITEM_MODE = 6,
    ERASE_POINTS_MODE = 7,
    MAP_INSERT_MODE = 8,
    SCAN_IMPORT_MODE = 9,
    GOAL_PICK_MODE = 10,
    GO_TO_GOAL_MODE = 11,
    GO_TO_POINT_MODE = 12,
    LOC_TO_POINT_EXTENDED_MODE = 13,
    ROBOT_CONTROL_MODE = 14,
    MODE_COUNT = 15
  };

  FWEMapViewModeManager(FWEHasMapView *owner, bool isActivateDefaults);
  ~FWEMapViewModeManager() override;

  /// The mode's name; null for a number that is no mode.
  static QString modeName(int mode);
  /// The number of robot commands a mode needs (0 to 2); unused outputs
  /// get -1.
  static int robotModeCommands(int mode, int *firstCommand, int *secondCommand);
  /// A cursor from the icon folder's "cursors/": image and "_mask" file;
  /// null when the image does not load.
  static QCursor *loadCursor(const QString &imageName, const QString &maskName, int hotX, int hotY);

  virtual KxQMapViewWidget *mapView();
  Q_INVOKABLE virtual bool isActive(int mode);
  virtual bool isAvailable(int mode);
  virtual bool isEnabled(int mode);
  virtual QString activeType();
  virtual QCursor *currentCursor();
  virtual bool isSnap();
  virtual bool isSnappableInProgress();

  int robotId() const override { return myRobotId; }
  ModeType defaultActionMode() const { return myDefaultActionMode; }
  /// The handlers this manager made for the current robot (for tests and
  /// the views that show what a click does); null where there is none.
  KxQMapViewMouseGoToHandler *goToHandler() const { return myGoToHandler; }
  KxQRobotKeyDriveController *keyDriveController() const { return myKeyDriveController; }

public slots:
  virtual bool activate(FWEMapViewModeManager::ModeType mode, const QString &type = QString());
  virtual bool deactivate(FWEMapViewModeManager::ModeType mode, const QString &type = QString());
  void setRobotId(int robotId) override;
  virtual void setModeEnabled(FWEMapViewModeManager::ModeType mode, bool isEnabled);
  virtual void setDefaultActionMode(FWEMapViewModeManager::ModeType mode);
  virtual void setSnap(bool isSnap);
  virtual void setSnappableInProgress(bool isInProgress);

signals:
  void enabledChanged(int mode, bool isEnabled);
  void activeChanged(int mode, bool isActive);
  void robotModeChanged(int modeId, bool isActive);
  void selectModeChanged(bool isActive);
  void addItemModeChanged(QString type, bool isActive);
  void erasePointsModeChanged(bool isActive);
  void goalPickModeChanged(bool isActive);

protected slots:
  virtual void handleCommandEnabledChanged(int robotId, int commandId, bool isEnabled);

protected:
  // Attach operations: connect or disconnect the handlers of one mode.
  virtual void setNormalModeActive(bool isActive);
  virtual void setTrackingRobotModeActive(bool isActive);
  virtual void setZoomModeActive(bool isActive);
  virtual void setSelectModeActive(bool isActive);
  virtual bool setAddItemModeActive(bool isActive, const QString &type);
  virtual void setMapInsertModeActive(bool isActive);
  virtual void setErasePointsModeActive(bool isActive);
  virtual void setGoalPickModeActive(bool isActive);
  virtual void setGoToGoalModeActive(bool isActive);
  virtual void setGoToPointModeActive(bool isActive);
  virtual void setLocToPointModeActive(bool isActive);
  virtual void setRobotControlModeActive(bool isActive);

  virtual void updateRobotModes(KxQRobotCommander *commander);
  virtual bool changeActivated(bool isActivate, ModeType mode, const QString &type);
  virtual void setActive(ModeType mode, bool isActive);
  virtual void deactivateActionModesExcept(int mode, int otherMode);
  virtual void updateCursor();
  virtual QCursor *findCursor();

  /// Connects or disconnects a mouse or key handler (either may be null).
  void attach(QObject *handler, bool isConnected);
  static bool isValidMode(int mode) { return mode >= 0 && mode < MODE_COUNT; }

  QPointer<KxQMapViewWidget> myMapView;
  QString myActiveType;
  QCursor myDefaultCursor;
  ModeType myDefaultActionMode;
  int myRobotId;
  bool myActive[MODE_COUNT];
  bool myAvailable[MODE_COUNT];
  bool myEnabled[MODE_COUNT];
  QCursor *myCurrentCursor;
  QCursor *myModeCursors[MODE_COUNT];

  KxQMapViewWheelZoomHandler *myWheelZoomHandler;
  KxQMapViewMousePanHandler *myRightPanHandler;
  KxQMapViewMousePanHandler *myMiddlePanHandler;
  KxQMapViewMouseZoomHandler *myMouseZoomHandler;
  KxQMapViewKeyPanHandler *myKeyPanHandler;
  KxQMapViewKeyZoomHandler *myKeyZoomHandler;
  KxQMapViewMouseGoToGoalHandler *myGoToGoalHandler;
  KxQMapViewMouseItemFocusHandler *myItemFocusHandler;
  KxQMapViewMouseGoToHandler *myGoToHandler;
  KxQMapViewMouseGoToHandler *myRobotControlGoToHandler;
  KxQMapViewMouseLocalizeHandler *myLocalizeHandler;
  KxQRobotKeyDriveController *myKeyDriveController;
};

#endif // FWEMAPVIEWMODEMANAGER_H
