#ifndef FWEPANEMAP_H
#define FWEPANEMAP_H

#include "FWEWidgets/FWEMainSplitterPane.h"

#include <QList>
#include <QMap>
#include <QPointF>
#include <QPointer>

class FWEMapView;
class FWERobotDataStoreMultiTable;
class FWEToolBarEditableMap;
class KxQMap;
class KxQRobotBox;
class KxQRobotMapMgr;
class KxQToolBarMapPan;
class KxQToolBarRobotDrive;
class QSplitter;
class QToolBar;

/// The pane that shows a map window's map: the tool bar above, and in one
/// splitter a robot status strip, the map view and the robot's data store
/// tables. A robot shown in the window gets its items on the map through a
/// robot map item manager (and its central server's, for a sub-robot).
class FWEPaneMap : public FWEMainSplitterPane
{
  Q_OBJECT

public:
  FWEPaneMap(QWidget *mapWindow, QSplitter *parent, const char *name, int flags);
  ~FWEPaneMap() override;

  virtual void setMap(KxQMap *map);
  /// Fits the view to the map the first time it is there; the fit follows
  /// the view's size until the user zooms or pans.
  virtual void polishView();
  FWEMapView *mapViewWidget() const;
  QToolBar *toolBar() const;
  /// The map tool bar, made once the window's map view exists.
  FWEToolBarEditableMap *mapToolBar() const;
  virtual void createToolBar();

  QSplitter *splitter() const { return mySplitter; }
  /// The robot map item managers, by robot id.
  QList<int> robotMapMgrIds() const { return myRobotMapMgrs.keys(); }
  KxQRobotMapMgr *robotMapMgr(int robotId) const;
  int parentRobotId() const { return myParentRobotId; }
  QWidget *statusArea() const { return myStatusArea; }
  KxQRobotBox *robotBox() const { return myRobotBox; }
  KxQRobotBox *secondRobotBox() const { return mySecondRobotBox; }
  FWERobotDataStoreMultiTable *dataStoreTable() const;
  KxQToolBarRobotDrive *drivePalette() const;
  KxQToolBarMapPan *panPalette() const;

public slots:
  void setInitialFocus() override;
  void releaseFocus() override;
  virtual void setRobotItemsVisible(int robotId, bool isVisible);
  void replaceRobotId(int oldRobotId, int newRobotId) override;
  /// The tool bar follows the robot shown in the window's robot pane.
  virtual void handleRobotIdOfMiniVigiluxChanged(int prevRobotId, int newRobotId);
  /// The Pan toggle shows and hides the pan palette, made on first use.
  virtual void handlePanPaletteToggled(bool isOn);

protected slots:
  virtual void handleMapDataSet();
  virtual void handleMapDataInit();
  virtual void handleRobotMapItemsCreated(int robotId);
  virtual void handleDriveToggled(bool isOn);
  virtual void handleAboutToToggleShowExtendedStatus(bool isOn);
  virtual void handleShowExtendedStatusToggled(bool isOn);

protected:
  virtual void setDataStoreRobotId(int robotId);
  virtual void applyDefaultPaneSizes();

private:
  void fitView();
  void handleViewResized();
  void addDecorators();
  void createRobotMapMgr(int robotId, bool isParent);
  void removeRobotMapMgr(int robotId);
  void createStatusArea();
  void resizePanes(int robotId, bool isVisible);
  void saveDataStorePaneSizes();

  QSplitter *mySplitter = nullptr;
  QPointer<FWEMapView> myMapView;
  QToolBar *myToolBar;
  QPointer<QWidget> myMapWindowPtr;
  QPointer<KxQToolBarMapPan> myPanPalette;
  QPointer<KxQToolBarRobotDrive> myDrivePalette;
  bool myIsFitPending;
  bool myIsFitDone = false;
  /// The view the first fit left, while nothing but a resize has moved it.
  bool myIsFitKept = false;
  double myFitZoom = 0;
  QPointF myFitCenter;
  QMap<int, QPointer<KxQRobotMapMgr>> myRobotMapMgrs;
  int myParentRobotId = 0;
  bool myIsStatusCreated = false;
  QWidget *myStatusArea = nullptr;
  KxQRobotBox *myRobotBox = nullptr;
  KxQRobotBox *mySecondRobotBox = nullptr;
  QPointer<FWERobotDataStoreMultiTable> myDataStoreTable;
  QList<int> myDataStorePaneSizes;
  QList<int> myCompactPaneSizes;
  QList<int> myExtendedPaneSizes;
};

#endif // FWEPANEMAP_H
