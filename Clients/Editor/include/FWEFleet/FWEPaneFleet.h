#ifndef FWEPANEFLEET_H
#define FWEPANEFLEET_H

#include "FWEWidgets/FWEMainSplitterPane.h"
#include "FWEMap/FWEHasMapView.h"

#include <QMap>
#include <QPersistentModelIndex>
#include <QPointF>
#include <QPointer>
#include <QString>

class FWEEditFleetWindow;
class FWEMapViewFleetModeManager;
class FWEPaneFleetRobotGrid;
class FWEPaneFleetUserPrefs;
class FWERobotDataStoreMultiTable;
class FWERobotsDashboardWidget;
class FWEToolBarFleet;
class KxQAction;
class KxQActionsMap;
class KxQMap;
class KxQMapData;
class KxQMapItem;
class KxQMapViewShowInitialHandler;
class KxQMapViewWidget;
class KxQQueueData;
class KxQSubRobotListData;
class KxQRobotBox;
class KxQRobotMapMgr;
class KxQToolBarMapPan;
class KxQToolBarRobotDrive;
class QLabel;
class QSplitter;

/// The fleet window's map pane: the robots dashboard and grid above, the
/// fleet tool bar and the map below, with every robot of the fleet on the
/// map it uses (one scene per map). It follows the jobs pane's selection
/// and tells which robot the user selected.
class FWEPaneFleet : public FWEMainSplitterPane, public FWEHasMapView
{
  Q_OBJECT

public:
  /// One map a robot of the fleet uses: its scene and the robots on it.
  struct MapInfo
  {
    QPointer<KxQMap> map;
    bool isFirstShow = true;
    bool isFitPending = true;
    QPointF savedCenter;
    double savedZoom = -1.0;
    QMap<int, KxQRobotMapMgr *> managers;
  };

  explicit FWEPaneFleet(QWidget *fleetWindow, QWidget *parent = nullptr,
                        const char *name = nullptr);
  ~FWEPaneFleet() override;

  QString selectedRobot() const { return mySelectedRobotName; }
  int robotId() override { return myPaneRobotId; }

  // FWEHasMapView
  KxQMapView *mapView() override;
  QObject *editableModeManager() override;
  QWidget *mapViewQWidget() override;
  int selectedRobotId() override { return mySelectedRobotId; }
  QString selectedRobotName() override { return mySelectedRobotName; }
  KxQActionsMap *mapActions() override { return myMapActions; }
  bool canDraw() override { return false; }
  bool canSelect() override { return false; }
  KxQMapViewWidget *mapViewWidget() override { return myMapView; }

  FWEToolBarFleet *toolBar() const { return myToolBar; }
  FWEPaneFleetRobotGrid *robotGrid() const { return myRobotGrid; }
  FWERobotsDashboardWidget *robotsDashboard() const { return myRobotsDashboard; }
  /// Says why the fleet server's robot list was refused; hidden otherwise.
  QLabel *listRefusedLabel() const { return myListRefusedLabel; }
  QSplitter *topSplitter() const { return myTopSplitter; }
  QSplitter *bottomSplitter() const { return myBottomSplitter; }
  KxQToolBarRobotDrive *driveToolBar() const;
  KxQToolBarMapPan *panPalette() const;
  /// The selected robot's status boxes (0 and 1), null until first shown.
  KxQRobotBox *robotBox(int i) const { return i == 0 ? myRobotBox : mySecondRobotBox; }
  QWidget *statusContainer() const { return myStatusContainer; }
  FWERobotDataStoreMultiTable *dataStoreTable() const { return myDataStoreTable; }
  KxQMapViewShowInitialHandler *showInitialHandler() const;
  QString currentMapName() const { return myCurrentMapName; }
  QStringList mapNames() const { return myMapInfos.keys(); }
  /// The manager of a robot on a map, or null.
  KxQRobotMapMgr *robotMapMgr(const QString &mapName, int robotId) const;
  QList<KxQMapItem *> highlightedItems() const;
  virtual bool isRobotInFleet(int robotId);

signals:
  void selectedRobotChanged(QString robotName);

public slots:
  virtual void setRobotId(int robotId);
  void showListRefusal(const QString &text);
  virtual void setSelectedRobot(const QString &robotName);
  virtual void setCenterOnRobot(const QString &robotName);
  virtual void setRobotItemsVisible(int robotId, bool isVisible);
  virtual void onSelectedJobSegmentChanged(const QModelIndex &index);
  virtual void onViewOnGoal(const QString &goalName);
  virtual void onViewOnRobot(const QString &robotName);
  virtual void onQueueDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
  virtual void handleMapDataLoaded(const QString &mapIdText, bool isReload);
  virtual void handleRobotAddedToMapData(const QString &mapId, int robotId);
  virtual void handleRobotRemovedFromMapData(const QString &mapId, int robotId);
  virtual void handleAboutToDeleteMapData(const QString &mapId);
  virtual void handleRobotToolkitShutdown(int robotId, const QString &robotName);
  virtual void handleRobotToolkitInitialized(int robotId, const QString &robotName);
  virtual void handleMapViewCreated();
  virtual void handleDriveToggled(bool isOn);
  virtual void handlePanPaletteButtonToggled(bool isOn);
  virtual void handleAboutToToggleShowExtendedStatus(bool isOn);
  virtual void handleShowExtendedStatusToggled(bool isOn);
  virtual void handleTopSplitterMoved(int pos, int index);
  virtual void handleBottomSplitterMoved(int pos, int index);
  void replaceRobotId(int oldRobotId, int newRobotId) override;
  void setInitialFocus() override;
  void releaseFocus() override;
  virtual void showMap(KxQMap *map);
  virtual void connectToMapView();

protected slots:
  void handleMapItemsCreated();
  void handleViewShown();
  void handleViewResized();

protected:
  virtual KxQRobotMapMgr *createRobotMapMgr(int robotId, KxQMap *map);
  virtual QString doRobotAddedToMapData(const QString &mapId, int robotId);
  virtual void createRobotItemsForMapData(MapInfo *info, const QString &mapId);
  /// The map's scene, made with its robots' items when missing.
  KxQMap *makeMap(MapInfo *info, const QString &mapId, KxQMapData *mapData);
  virtual void updateRobotMapMgrs(const QString &mapId, bool isVisible);
  virtual void highlightGoalInMap(const QModelIndex &queueDataIndex);
  virtual bool removeRobotIdFromMapInfo(int robotId, MapInfo *info);
  virtual void restoreTopSplitter();
  virtual void saveTopSplitter();
  virtual void setDataStoreRobotId(int robotId);
  virtual void setDefaultBottomSplitterSizes();
  virtual void adjustBottomSplitter(int robotId);
  /// The status boxes and the data store table under the map.
  virtual void createRobotDetailsWidgets();
  /// Fits the view to a newly shown map, and once more when the view is
  /// first shown at its real size.
  void fitShownMap(MapInfo *info);
  /// Connects the map signals of the fleet's robot toolkits and takes in
  /// the maps they already use.
  void bindFleetToolkits();
  void clearHighlights();
  void highlightItem(KxQMapItem *item);
  void fitView(MapInfo *info);
  /// The view as fitted now: later resizes fit again until the user moves it.
  void keepFit();
  MapInfo *infoOfMap(KxQMap *map);
  /// Takes down a map's scene and its robots' items; the entry stays.
  void dropScene(MapInfo *info);

private:
  QPointer<FWEPaneFleetUserPrefs> myUserPrefsPtr;
  QSplitter *myTopSplitter;
  QSplitter *myBottomSplitter;
  FWERobotsDashboardWidget *myRobotsDashboard;
  FWEPaneFleetRobotGrid *myRobotGrid;
  QLabel *myListRefusedLabel;
  QPointer<KxQSubRobotListData> myRobotListPtr;
  FWEToolBarFleet *myToolBar;
  KxQMapViewWidget *myMapView;
  QPointer<FWEMapViewFleetModeManager> myModeManager;
  KxQActionsMap *myMapActions;
  QPointer<KxQToolBarRobotDrive> myDriveToolBar;
  QPointer<KxQToolBarMapPan> myPanPalette;
  QPointer<KxQAction> myDriveAction;
  QPointer<KxQMapViewShowInitialHandler> myShowInitialHandler;
  bool myIsFitKept = false;
  double myFitZoom = 0.0;
  QPointF myFitCenter;
  bool myIsRobotDetailsCreated;
  QWidget *myStatusContainer;
  KxQRobotBox *myRobotBox;
  KxQRobotBox *mySecondRobotBox;
  FWERobotDataStoreMultiTable *myDataStoreTable;
  QList<int> myEstablishedBottomSizes;
  QList<int> myNormalBottomSizes;
  QList<int> myExtendedBottomSizes;
  QPointer<KxQQueueData> myQueueDataPtr;
  int myPaneRobotId;
  QString mySelectedRobotName;
  int mySelectedRobotId;
  QString mySelectedJobId;
  QString mySelectedSegmentId;
  QPersistentModelIndex mySelectedJobIndex;
  QMap<QString, MapInfo *> myMapInfos;
  QString myCurrentMapName;
  bool myIsLoading;
  QList<QPointer<KxQMapItem>> myHighlightedItems;
};

#endif // FWEPANEFLEET_H
