#include "FWEFleet/FWEToolBarFleet.h"

FWEToolBarFleet::FWEToolBarFleet(KxQActionsMap *mapActions, KxQActionsRobot *robotActions,
                                 FWEActionsRobotTools *robotTools,
                                 FWEActionsRobotMapTools *robotMapTools,
                                 const QString &settingsGroup, KxQHasMapView *container,
                                 QMainWindow *mainWindow, QWidget *parent)
    : FWEToolBarMapBase(mapActions, robotActions, robotTools, robotMapTools, settingsGroup,
                        container, mainWindow, parent)
{
  setObjectName(QStringLiteral("FWEToolBarFleet"));
}

FWEToolBarFleet::~FWEToolBarFleet() = default;
