#ifndef FWEHASMAPVIEW_H
#define FWEHASMAPVIEW_H

#include "KxQMap/KxQHasMapView.h"

#include <QString>

class FWEMapViewModeManager;
class KxQActionsMap;
class KxQMapViewWidget;
class QObject;
class QWidget;

/// A window or pane that shows a map view: the view, its widget, the robot
/// it shows and the map actions that act on it.
class FWEHasMapView : public KxQHasMapView
{
public:
  ~FWEHasMapView() override = default;

  /// The mode manager of the view's interaction modes, or null.
  virtual QObject *editableModeManager() = 0;
  /// The same as a mode manager, or null.
  FWEMapViewModeManager *modeManager();
  virtual QWidget *mapViewQWidget() = 0;
  virtual int selectedRobotId() = 0;
  virtual QString selectedRobotName() = 0;
  virtual KxQActionsMap *mapActions() = 0;
  virtual bool canDraw() = 0;
  virtual bool canSelect() = 0;
  virtual KxQMapViewWidget *mapViewWidget() = 0;
};

#endif // FWEHASMAPVIEW_H
