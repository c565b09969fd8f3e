#include "FWEFleet/FWEMapViewFleetModeManager.h"

#include "FWEFleet/FWEPaneFleet.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapViewKeyHandler.h"
#include "KxQMap/KxQMapViewMousePickRobotHandler.h"
#include "KxQMap/KxQMapViewWidget.h"

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapViewFleetModeManager";
}

FWEMapViewFleetModeManager::FWEMapViewFleetModeManager(QWidget *fleetWindow,
                                                       FWEPaneFleet *fleetPane,
                                                       FWEHasMapView *mapViewOwner)
    : FWEMapViewModeManager(mapViewOwner, false), myWindow(fleetWindow), myPickRobotHandler(nullptr)
{
  if (mapView() != nullptr)
  {
    myPickRobotHandler = new KxQMapViewMousePickRobotHandler(mapView(), false, this);
    if (fleetPane != nullptr)
      connect(fleetPane, SIGNAL(selectedRobotChanged(QString)), myPickRobotHandler,
              SLOT(setSelectedRobot(QString)));
  }
  attachPicking(true, fleetPane);
  activate(NORMAL_MODE);
}

FWEMapViewFleetModeManager::~FWEMapViewFleetModeManager() = default;

void FWEMapViewFleetModeManager::setRobotDetailsHandler(KxQMapViewKeyHandler *handler)
{
  myRobotDetailsHandler = handler;
  if (isActive(NORMAL_MODE) || isActive(TRACKING_ROBOT_MODE))
    attach(handler, true);
}

void FWEMapViewFleetModeManager::setSelectedRobot(QString robotName)
{
  if (myPickRobotHandler != nullptr)
    myPickRobotHandler->setSelectedRobot(robotName);
}

FWEPaneFleet *FWEMapViewFleetModeManager::fleetPane()
{
  if (myWindow.isNull())
    return nullptr;
  // The fleet window's first pane.
  return myWindow->findChild<FWEPaneFleet *>();
}

void FWEMapViewFleetModeManager::attachPicking(bool isActive, FWEPaneFleet *pane)
{
  if (!KXQ_ASSERT_TEXT(pane != NULL, "fleetPane != NULL", UNIT))
    return;
  if (myPickRobotHandler != nullptr)
  {
    if (isActive)
      connect(myPickRobotHandler, SIGNAL(selectedRobotChanged(QString)), pane,
              SLOT(setSelectedRobot(QString)), Qt::UniqueConnection);
    else
      disconnect(myPickRobotHandler, nullptr, pane, SLOT(setSelectedRobot(QString)));
    attach(myPickRobotHandler, isActive);
  }
  attach(myRobotDetailsHandler.data(), isActive);
}

void FWEMapViewFleetModeManager::setNormalModeActive(bool isActive)
{
  FWEMapViewModeManager::setNormalModeActive(isActive);
  attachPicking(isActive, fleetPane());
}

void FWEMapViewFleetModeManager::setTrackingRobotModeActive(bool isActive)
{
  attachPicking(isActive, fleetPane());
}
