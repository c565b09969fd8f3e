#ifndef FWEEDITFLEETWINDOW_H
#define FWEEDITFLEETWINDOW_H

#include "FWECore/FWEEditWindow.h"
#include "FWEMap/FWEHasMapView.h"
#include "KxQGui/KxQPseudoTabWidget.h"
#include "KxQMap/KxQMapViewKeyHandler.h"
#include "FWEMap/FWERobotLostStatusDialog.h"

#include <QPointer>

class FWEActionsRobotMapTools;
class FWEEditFleetWindowUserPrefs;
class FWEPaneFleet;
class FWEPaneJobs;
class FWEPaneStatistics;
class FWERobotLostStatusDialog;
class KxQPseudoTabWidget;
class QSplitter;

/// The window in which the user supervises the robots behind one robot
/// server: the jobs and statistics pages beside the fleet map pane.
class FWEEditFleetWindow : public FWEEditWindow, public FWEHasMapView
{
  Q_OBJECT

public:
  enum Pane
  {
    FLEET_PANE = 0,
    JOBS_PANE = 1,
    STATISTICS_PANE = 2,
    PANE_COUNT = 3
  };

  FWEEditFleetWindow(const QString &serverName, QWidget *parent);
  ~FWEEditFleetWindow() override;

  /// The window's name for a server name ("%1:Fleet").
  static QString makeTitle(const QString &name);
  /// The name under which the main window keeps the window of a server.
  static QString windowKey(const QString &serverName);

  // FWEEditWindow
  QString fileFormat() override;
  int remoteTargetType() override { return 0; }
  bool isRemoteFile() override { return true; }
  QString remoteRobotName() override { return myServerName; }
  int remoteRobotId() override;
  void changeRemoteRobotId(int robotId) override;
  bool isForRobot(int robotId) override;
  bool canSelect() override { return false; }
  bool isSearchable() override { return false; }
  QWidget *searchOptions() override { return nullptr; }
  QWidget *searchResults() override { return nullptr; }

  // FWEHasMapView
  KxQMapView *mapView() override;
  QObject *editableModeManager() override;
  QWidget *mapViewQWidget() override;
  int selectedRobotId() override;
  QString selectedRobotName() override;
  KxQActionsMap *mapActions() override;
  bool canDraw() override { return false; }
  KxQMapViewWidget *mapViewWidget() override;

  virtual FWEActionsRobotMapTools *robotMapToolsActions() { return myRobotMapTools; }
  virtual QWidget *pane(int p);
  virtual bool isPaneVisible(int p);
  virtual void setPaneVisible(int pane, bool isVisible);
  FWEEditFleetWindowUserPrefs *userPrefs();
  FWEPaneFleet *fleetPane() const;
  FWEPaneJobs *jobsPane() const;
  FWEPaneStatistics *statisticsPane() const;
  KxQPseudoTabWidget *tabWidget() const { return myTabWidget.data(); }
  QSplitter *splitter() const { return mySplitter; }
  int fleetRobotId() const { return myFleetRobotId; }
  FWERobotLostStatusDialog *robotLostDialog() const { return myRobotLostDialog.data(); }

signals:
  void paneVisibleChanged(int pane, bool isVisible);

public slots:
  void handleFindText(const QString &subString, int flags) override;
  virtual void handleSelectedRobotChanged(const QString &robotName);

protected:
  bool event(QEvent *event) override;
  /// A large fleet's tiles go a slice at a time first, the event loop
  /// turning between; the window then closes itself.
  bool isCloseable() override;
  virtual void createSplitter();
  virtual void updatePanes();
  virtual void connectPanes();
  virtual void restorePaneSizes();

private:
  /// Closes the window from a later turn of the top-level loop.
  void closeLater();

  bool myIsFirstShow;
  QString myServerName;
  int myFleetRobotId;
  QSplitter *mySplitter;
  QPointer<KxQPseudoTabWidget> myTabWidget;
  QPointer<QWidget> myPanes[PANE_COUNT];
  FWEEditFleetWindowUserPrefs *myUserPrefs;
  FWEActionsRobotMapTools *myRobotMapTools;
  QPointer<FWERobotLostStatusDialog> myRobotLostDialog;
  bool myIsCloseDeferred = false;
};

/// Ctrl+Shift+L and Ctrl+Shift+D in the fleet map: the robots' labels and
/// their extra items on and off.
class FWEMapViewKeyRobotDetailsHandler : public KxQMapViewKeyHandler
{
  Q_OBJECT

public:
  FWEMapViewKeyRobotDetailsHandler(QObject *fleetWindow, int modifiers);
  ~FWEMapViewKeyRobotDetailsHandler() override;

public slots:
  void handleKeyPressed(const QString &text, int state, int key) override;
  void handleKeyReleased(const QString &text, int state, int key) override;

private:
  QPointer<QObject> myFleetWindow;
  int myModifiers;
};

#endif // FWEEDITFLEETWINDOW_H
