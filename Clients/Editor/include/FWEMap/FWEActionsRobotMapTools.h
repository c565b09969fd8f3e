#ifndef FWEACTIONSROBOTMAPTOOLS_H
#define FWEACTIONSROBOTMAPTOOLS_H

#include "KxQCore/KxQHasModifiableRobotId.h"
#include "KxQGui/KxQActionSet.h"

#include <QPointer>
#include <QString>

class FWEEditMapWindow;
class FWEEditWindow;
class FWEHasMapView;
class KxQAction;
class KxQMapView;
class QAction;

/// The robot tools of a map view: Localize Robot, which puts the view into
/// the localize mode where the user marks the robot's pose, and Accept
/// Screenshot Requests, which switches the main window's acceptance of the
/// robots' screenshot requests.
class FWEActionsRobotMapTools : public KxQActionSet, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  FWEActionsRobotMapTools(int robotId, FWEHasMapView *container, FWEEditWindow *parent);
  ~FWEActionsRobotMapTools() override;

  int robotId() const override { return myRobotId; }

  virtual QAction *localizeAction();
  virtual QAction *acceptScreenshotsAction();
  virtual bool isLocalizeAvailable();
  virtual bool isAcceptScreenshotsAvailable();

public slots:
  virtual void handleLocalizeToPoint(bool isOn);
  virtual void handleAcceptMapScreenshots(bool isOn);
  void setRobotId(int robotId) override;
  virtual void connectToMapView();

protected slots:
  virtual void handleActiveModeChanged(int mode, bool isActive);
  virtual void onSelectedRobotChanged(QString robotName);
  /// Follows the main window's flag without toggling it back.
  void handleAcceptingMapScreenshotsChanged(bool isOn);

public:
  virtual KxQMapView *mapView();
  virtual FWEHasMapView *mapViewContainer();
  virtual FWEEditMapWindow *editMapWindow();
  virtual void connectModeManager();

private:
  int myRobotId;
  FWEHasMapView *myMapViewContainer;
  QPointer<KxQAction> myLocalizeAction;
  QPointer<KxQAction> myAcceptScreenshotsAction;
  bool myIsIgnoringToggles;
  int myLocalizeMode;
};

#endif // FWEACTIONSROBOTMAPTOOLS_H
