#ifndef FWETOOLBARMAPBASE_H
#define FWETOOLBARMAPBASE_H

#include "KxQGui/KxQToolBar.h"
#include "KxQMap/KxQHasMapView.h"

#include <QList>
#include <QPointer>
#include <QString>

class FWEActionsRobotMapTools;
class FWEActionsRobotTools;
class FWEEditWindow;
class KxQAction;
class KxQActionsMap;
class KxQActionsRobot;
class KxQWidgetActionAutoRepeatButton;
class KxQWidgetActionToggleButton;
class QMenu;
class QToolButton;

/// The tool bar above the map view of a map pane or the fleet pane: the
/// shown robot's commands, the send-to-point and send-to-goal picking
/// modes, Localize, centring, fit, zoom, the pan palette toggle and the
/// Monitor menu. It sends nothing itself: the toggles switch the view's
/// interaction modes, whose handlers send after the user's click.
class FWEToolBarMapBase : public KxQToolBar, public KxQHasMapView
{
  Q_OBJECT

public:
  FWEToolBarMapBase(KxQActionsMap *mapActions, KxQActionsRobot *robotActions,
                    FWEActionsRobotTools *robotTools, FWEActionsRobotMapTools *robotMapTools,
                    const QString &settingsGroup, KxQHasMapView *container, QMainWindow *mainWindow,
                    QWidget *parent);
  ~FWEToolBarMapBase() override;

  virtual bool isRobotActionsVisible();
  virtual QAction *panPaletteAction();
  virtual QToolButton *driveButton();
  virtual QString monitorText();
  KxQMapView *mapView() override;

  /// The send-to toggles, the Monitor action and its menu.
  QAction *sendToPointAction() const;
  QAction *sendToGoalAction() const;
  QAction *zoomInAction() const;
  QAction *zoomOutAction() const;
  KxQAction *monitorAction() const { return myMonitorAction; }
  QMenu *monitorMenu() const { return myMonitorPopup; }
  const QList<QAction *> &robotActionList() const { return myRobotActionList; }

public slots:
  virtual void setRobotActionsVisible(bool isVisible);
  virtual void setRobotId(int robotId);
  virtual void handleRemoteRobotIdChanged(int oldRobotId, int newRobotId);
  virtual void connectToMapView();

protected slots:
  virtual void handleZoomIn();
  virtual void handleZoomOut();
  virtual void handleTrackingRobotChanged();
  virtual void handleSendRobotToPoint(bool isOn);
  virtual void handleSendRobotToGoal(bool isOn);
  virtual void handlePanPaletteButtonToggled(bool isOn);
  virtual void handleActiveChanged(int mode, bool isActive);
  virtual void handleMonitorButtonClicked();
  virtual void handleDebugButtonClicked();
  virtual void handleEditWindowActivated(QWidget *w);
  virtual void handleSelectedRobotChanged(const QString &robotName);

public:
  virtual KxQActionsMap *mapActions();
  virtual KxQHasMapView *mapViewContainer();

protected:
  void addRobotAction(QAction *action);
  void insertRobotAction(QAction *action, bool separatorBefore, QAction *before);
  void updateMonitorMenu();
  const QList<QAction *> &separatorList() const { return mySeparatorList; }
  FWEActionsRobotMapTools *robotMapTools() const;

private:
  void sendRobotTo(KxQWidgetActionToggleButton *toggle, int mode, const QString &cancelTip,
                   const QString &sendTip);
  void recordRobotAction(QAction *action);

  QPointer<FWEEditWindow> myActiveEditWindow;
  QPointer<KxQActionsMap> myMapActionsPtr;
  QPointer<KxQActionsRobot> myRobotActionsPtr;
  QPointer<FWEActionsRobotMapTools> myRobotMapToolsPtr;
  QPointer<FWEActionsRobotTools> myRobotToolsPtr;
  KxQHasMapView *myMapViewContainer;
  QPointer<QObject> myMapViewPtr;
  KxQWidgetActionToggleButton *mySendToPointToggle;
  KxQWidgetActionToggleButton *mySendToGoalToggle;
  QToolButton *myDriveButton;
  QToolButton *myMonitorButton;
  QMenu *myMonitorPopup;
  KxQAction *myMonitorAction;
  KxQWidgetActionToggleButton *myPanToggle;
  KxQWidgetActionAutoRepeatButton *myZoomInAction;
  KxQWidgetActionAutoRepeatButton *myZoomOutAction;
  bool myIsRobotActionsVisible;
  QAction *myStretchSeparator;
  QList<QAction *> myRobotActionList;
  QList<QAction *> mySeparatorList;
  bool myIsMirroringModes;
};

#endif // FWETOOLBARMAPBASE_H
