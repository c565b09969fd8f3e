#ifndef FWETOOLBARFLEET_H
#define FWETOOLBARFLEET_H

#include "FWEMap/FWEToolBarMapBase.h"

/// The tool bar of the fleet window's fleet pane.
class FWEToolBarFleet : public FWEToolBarMapBase
{
  Q_OBJECT

public:
  FWEToolBarFleet(KxQActionsMap *mapActions, KxQActionsRobot *robotActions,
                  FWEActionsRobotTools *robotTools, FWEActionsRobotMapTools *robotMapTools,
                  const QString &settingsGroup, KxQHasMapView *container, QMainWindow *mainWindow,
                  QWidget *parent);
  ~FWEToolBarFleet() override;
};

#endif // FWETOOLBARFLEET_H
