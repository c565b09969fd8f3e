#ifndef FWEPANEFLEETROBOTGRID_H
#define FWEPANEFLEETROBOTGRID_H

#include "KxQGui/KxQHasAnimation.h"

#include <QFont>
#include <QItemSelection>
#include <QMap>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QVector>
#include <QWidget>

#include <functional>

class FWEFilterEditorBase;
class FWEPaneFleetUserPrefs;
class FWERobotStatusComm;
class FWEStatusRobotTemperature;
class FWEStatusRobotVoltage;
class KxQMainStatus;
class KxQRobotData;
class KxQRobotToolkit;
class KxQSortFilterProxyModel;
class KxQSubRobotListData;
class QAction;
class QLabel;
class QListView;
class QMenu;

/// One robot behind a central server in the robot grid: its name in the
/// colour of its main status, the idle-work animation, and as the grid asks
/// its status, mode and indicators.
class FWEPaneFleetRobotWidget : public QWidget, public KxQHasAnimation
{
  Q_OBJECT

public:
  FWEPaneFleetRobotWidget(KxQSubRobotListData *robotList, int centralRobotId, int detailBits,
                          const QModelIndex &index, QWidget *parent);
  ~FWEPaneFleetRobotWidget() override;

  virtual void setShowDetails(int bits);
  void animate() override { nextAnimationStep(); }
  QString robotName() const { return myRobotName; }
  QLabel *nameLabel() const { return myNameLabel; }
  QLabel *statusLabel() const { return myStatusLabel; }
  QLabel *modeLabel() const { return myModeLabel; }
  QWidget *nameContainer() const { return myNameContainer; }
  int subRobotId() const { return mySubRobotId; }
  /// The robot's row in the sub-robot list, following it as rows come and go.
  QModelIndex sourceIndex() const { return myIndex; }

protected slots:
  void onRowsChanged(const QModelIndex &first, const QModelIndex &last);
  void onDataChanged();
  void onMainStatusChanged();
  void nextAnimationStep();
  void handleSubjectChanged();
  void handleRobotToolkitInitialized();
  void handleRobotToolkitInitialized(int robotId, QString robotName);

protected:
  void resizeEvent(QResizeEvent *event) override;
  virtual void init();
  virtual void updateName();
  virtual void updateStatusText();
  virtual void connectMainStatus();
  virtual void updateStatus();
  virtual void updateDetailsVisibility();
  void createRobotShowDetails();
  void doRobotToolkitInitialized(KxQRobotToolkit *toolkit);

private:
  QWidget *myNameContainer;
  QLabel *myNameLabel;
  QLabel *myIdleLabel;
  QWidget *myIconsContainer;
  QLabel *myStatusLabel;
  QLabel *myModeLabel;
  FWERobotStatusComm *myCommIcon;
  FWEStatusRobotTemperature *myTemperatureIcon;
  FWEStatusRobotVoltage *myVoltageIcon;
  QPointer<KxQSubRobotListData> myRobotListDataPtr;
  QPointer<KxQMainStatus> myMainStatusPtr;
  QPointer<KxQRobotData> myRobotDataPtr;
  int myCentralRobotId;
  int mySubRobotId;
  QPersistentModelIndex myIndex;
  QString myRobotName;
  QString myStatusText;
  int myStatusWidth = -1;
  QFont myStatusFont;
  int myShowDetailsBitFields;
  int myAnimationStep;
  bool myHasTemp;
  bool myIsAnimating;
};

/// The robots behind a central server as a wrapping grid of tiles, sorted
/// by name and filtered by name, state and substate. Tiles are rebuilt at
/// most once per turn of the event loop.
class FWEPaneFleetRobotGrid : public QWidget
{
  Q_OBJECT

public:
  FWEPaneFleetRobotGrid(FWEPaneFleetUserPrefs *prefs, QWidget *parent);
  ~FWEPaneFleetRobotGrid() override;

  void setRobotListData(int robotId, KxQSubRobotListData *robotList);
  void setItemFields(const QStringList &fields, bool isRefresh);
  QStringList selectedDetailFields() const;

  QListView *listView() const { return myListView; }
  KxQSortFilterProxyModel *proxyModel() const { return myProxyModel; }
  QString selectedRobotName() const { return mySelectedRobotName; }
  int tileCount() const { return myTileCount; }
  int rebuildCount() const { return myRebuildCount; }
  /// Whether tiles are still to be made or laid out (a large fleet's come
  /// a slice at a time).
  bool isLayoutPending() const { return myIsRebuildPending; }
  int showDetailsBits() const { return myShowDetailsBitFields; }
  QMenu *gridPopupMenu() const { return myGridPopupMenu; }
  QMap<int, FWEFilterEditorBase *> filterEditors() const { return myFilterEditors; }
  QMap<int, QAction *> showDetailsActions() const { return myShowDetailsActions; }
  QWidget *filterContainer() const { return myFilterContainer; }
  QWidget *gridContainer() const { return myGridContainer; }
  /// The tile of a proxy row, or null.
  FWEPaneFleetRobotWidget *tileAt(int row) const;
  virtual void buildGridPopupMenu(const QPoint &pos);
  virtual void resetFiltering();
  /// Deletes tiles for one slice of time, the grid hidden and making no
  /// more meanwhile; true once none is left.
  bool releaseTiles();
  /// Shows the grid again and remakes its tiles after releaseTiles.
  void keepTiles();
  /// Makes tilesPerSlice tiles a slice, whatever the time they take (0: as
  /// many as the slice's time allows), and calls afterSlice once a slice
  /// leaves tiles to make. A test's hook: the application slices by time.
  void setSliceHook(int tilesPerSlice, std::function<void()> afterSlice);

signals:
  void selectedRobotChanged(const QString &robotName);
  void robotDoubleClicked(const QString &robotName);

public slots:
  virtual void setSelectedRobot(const QString &robotName);

protected slots:
  void onSelectionChanged();
  void onRobotListDataChanged(const QModelIndex &first = QModelIndex(),
                              const QModelIndex &last = QModelIndex());
  void onRobotsInserted();
  void onRobotsRemoved();
  void onGridCustomContextMenuRequested(const QPoint &pos);
  void onGridDoubleClicked(const QModelIndex &index);
  void onFilterAction();
  void onFilterChanged();
  void onResetFilteringAction();
  void onOpenFWEWindow();
  void onShowDetailsAction();

protected:
  virtual void init();
  virtual void createFilterActions();
  virtual void createShowDetailsActions();
  virtual void createWindowActions();
  /// Asks for a rebuild of all tiles in the next turn of the event loop.
  void scheduleRebuild();
  /// Makes the next slice of tiles from a timer.
  void scheduleNextSlice();
  virtual void rebuildTiles();
  /// The items' size that holds every tile made.
  QSize fittingTileSize() const;
  /// Gives the items a size; when it changes the view lays them out again,
  /// now or in the next turn.
  void setTileSize(const QSize &size, bool isLaidOutNow);
  virtual void updateTileDetails(int row);
  virtual void createFilterEditors();
  virtual void updateFilterLabel();
  virtual void updateShowDetailsActions();
  virtual void setInitialItemSize();
  QString displayNameOfSourceRow(int row) const;

private:
  QPointer<FWEPaneFleetUserPrefs> myUserPrefsPtr;
  QPointer<KxQSubRobotListData> myRobotListDataPtr;
  int myRobotId;
  bool myIsRobotChanged;
  int myTileCount;
  int myRebuildCount;
  bool myIsRebuildPending;
  bool myIsProxyChanging;
  bool myIsReleasing = false;
  QSize myTileSize;
  int mySliceTiles = 0;
  std::function<void()> myAfterSlice;
  QString mySelectedRobotName;
  KxQSortFilterProxyModel *myProxyModel;
  QMap<int, FWEFilterEditorBase *> myFilterEditors;
  QMenu *myGridPopupMenu;
  QMap<int, QAction *> myFilterActions;
  QList<QAction *> myWindowActions;
  QAction *myResetFilteringAction;
  QMap<int, QAction *> myShowDetailsActions;
  int myShowDetailsBitFields;
  QWidget *myGridContainer;
  QListView *myListView;
  QWidget *myFilterContainer;
  QLabel *myFilterIconLabel;
  QLabel *myFilterLabel;
};

#endif // FWEPANEFLEETROBOTGRID_H
