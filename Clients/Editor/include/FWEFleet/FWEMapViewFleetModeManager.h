#ifndef FWEMAPVIEWFLEETMODEMANAGER_H
#define FWEMAPVIEWFLEETMODEMANAGER_H

#include "FWEMap/FWEMapViewModeManager.h"

#include <QPointer>

class FWEPaneFleet;
class KxQMapViewKeyHandler;
class KxQMapViewMousePickRobotHandler;
class QWidget;

/// The mode manager of the fleet map: the base's modes plus picking a
/// robot by its item, mirrored with the fleet pane's selection.
class FWEMapViewFleetModeManager : public FWEMapViewModeManager
{
  Q_OBJECT

public:
  FWEMapViewFleetModeManager(QWidget *fleetWindow, FWEPaneFleet *fleetPane,
                             FWEHasMapView *mapViewOwner);
  ~FWEMapViewFleetModeManager() override;

  KxQMapViewMousePickRobotHandler *pickRobotHandler() const { return myPickRobotHandler; }
  /// The key handler that shows a robot's details, given by the fleet
  /// window that has one; connected with the picking handlers.
  void setRobotDetailsHandler(KxQMapViewKeyHandler *handler);

public slots:
  virtual void setSelectedRobot(QString robotName);

protected:
  void setNormalModeActive(bool isActive) override;
  void setTrackingRobotModeActive(bool isActive) override;
  /// The fleet pane: the window's first pane when it is one.
  virtual FWEPaneFleet *fleetPane();

private:
  void attachPicking(bool isActive, FWEPaneFleet *pane);

  QPointer<QWidget> myWindow;
  KxQMapViewMousePickRobotHandler *myPickRobotHandler;
  QPointer<KxQMapViewKeyHandler> myRobotDetailsHandler;
};

#endif // FWEMAPVIEWFLEETMODEMANAGER_H
