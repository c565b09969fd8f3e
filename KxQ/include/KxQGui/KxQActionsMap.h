#ifndef KXQACTIONSMAP_H
#define KXQACTIONSMAP_H

#include "KxQCore/KxQHasModifiableRobotId.h"
#include "KxQGui/KxQActionSet.h"
#include "KxQMap/KxQHasMapView.h"

#include <QColor>
#include <QString>

class KxQAction;
class KxQHasMapLayerInfo;
class KxQMap;
class KxQMapPrototypeMgr;
class KxQMapViewUserPrefs;
class KxQRobotToolkit;
class KxQActionsMapPrivate;

/// The actions of every window that shows a map: fit, centre on the robot,
/// rotation, grid, origin and legend, and a show/hide toggle for each kind
/// of robot, central server, scan and map object data. The set acts on
/// whatever view its owner shows at the moment of each call; actions are
/// made on first request and kept (children of the set's parent).
class KxQActionsMap : public KxQActionSet, public KxQHasModifiableRobotId, public KxQHasMapView
{
  Q_OBJECT

public:
  enum MapDataType
  {
    POINTS = 0,
    LINES = 1,
    MAP_DATA_TYPE_COUNT = 2
  };

  enum
  {
    /// Code of the posted KxQEmitSignalEvent that asks for a fit.
    FIT_IN_WINDOW_EVENT_CODE = 85390
  };

  KxQActionsMap(int robotId, KxQHasMapView *owner, QObject *parent, bool isApplyingDataPrefs,
                bool isRobotIdListener);
  ~KxQActionsMap() override;

  int robotId() const override;
  KxQMapView *mapView() override;

  virtual bool isShowScanDataWhileMapping();
  virtual void setShowScanDataWhileMapping(bool isShow);
  virtual void updateScanTypeLayers(const QString &scanType);

  virtual KxQAction *fitInWindowAction();
  virtual KxQAction *centerRobotAction();
  /// Null without a robot or without its prototype manager.
  virtual KxQAction *robotItemShowAction(const QString &type, bool isNumbered);
  /// Null without a central server above the robot.
  virtual KxQAction *centralServerItemShowAction(const QString &type, bool isNumbered);
  virtual KxQAction *showGridAction();
  virtual KxQAction *showOriginAction();
  /// Null without a view with map data.
  virtual KxQAction *scanTypeShowAction(const QString &scanType);
  virtual KxQAction *showDataAction(int type);
  /// Null without a view with map data.
  virtual KxQAction *dataItemShowAction(const QString &type);
  virtual KxQAction *rotateRightAction();
  virtual KxQAction *rotateLeftAction();
  virtual KxQAction *rotate180Action();
  virtual KxQAction *resetRotationAction();
  virtual KxQAction *noRotationAction();
  virtual KxQAction *rotateAroundRobotAction();
  virtual KxQAction *showLegendAction();

  /// Whether the robot offers data of an item kind.
  virtual bool hasRobotItemData(const QString &type);
  virtual bool hasCentralServerItemData(const QString &type);

  /// Whether the robot offers data of an item kind (the name dialogs use).
  bool isDataAvailable(const QString &kind) { return hasRobotItemData(kind); }
  /// The show action of a robot item kind; with create false none is made.
  KxQAction *showDataAction(const QString &kind, bool create);

  /// The layers of a scan type as the preferences and the mapping state say.
  static void showScanTypeLayers(const QString &scanType, KxQHasMapLayerInfo *mapLayerInfo,
                                 KxQMap *map, KxQMapViewUserPrefs *mapViewUserPrefs, bool isMapping,
                                 bool isShowScanDataWhileMapping);

public slots:
  virtual void setUnsafeDriveColor(const QColor &color);
  virtual void handleFitInWindow();
  virtual void handleCenterRobot(bool isOn);
  virtual void handleShowRobotItem(bool isOn, const QString &type);
  virtual void handleShowCentralServerItem(bool isOn, const QString &type);
  virtual void handleShowGrid(bool isOn);
  virtual void handleShowOrigin(bool isOn);
  virtual void handleShowScanType(bool isOn, const QString &scanType);
  virtual void handleShowData(bool isOn, int mapDataType);
  virtual void handleShowDataItem(bool isOn, const QString &type);
  virtual void handleRotateRight();
  virtual void handleRotateLeft();
  virtual void handleRotate180();
  virtual void handleResetRotation();
  virtual void handleNoRotation();
  virtual void handleRotateAroundRobot(bool isOn);
  virtual void handleShowLegend();
  virtual void handleTrackingRobotChanged();
  void setRobotId(int robotId) override;
  virtual void handleMapItemsCreated();
  /// Follows the owner's current view; the owner calls it when it gets one.
  virtual void connectToMapView();

signals:
  void robotIdChanged(int robotId);

protected slots:
  virtual void updateActionsEnabled();
  virtual void updateActionsFromPrefs();
  virtual void updateShowScanTypeActionFromPrefs(const QString &scanType);
  virtual void updateShowDataActionFromPrefs(int type);
  virtual void handleMappingStatusSubjectChanged();
  virtual void handleRobotStatusSubjectChanged();
  virtual void handleMapSet();
  virtual void handleMapDataSet();

protected:
  virtual void setRobotItemShown(bool isOn, const QString &type, bool updatePrefs);
  virtual void setCentralServerItemShown(bool isOn, const QString &type, bool updatePrefs);
  virtual void showRobotItem(int robotId, bool isOn, const QString &type, bool updatePrefs);
  virtual void rotateBy(int degrees);
  virtual void updateRotationActions();
  virtual void updateLayersFromPrefs(bool usePrefs);
  virtual KxQHasMapView *mapViewOwner();

  void customEvent(QEvent *event) override;

private:
  /// Brings a robot item action's checked, enabled and visible state up to
  /// date and shows the items accordingly.
  void updateRobotItemAction(KxQAction *action, const QString &type);
  /// An item kind is offered while there is data of it and the user may
  /// switch it; kinds that are always off are not shown at all.
  void updateItemActionOffered(KxQAction *action, KxQMapPrototypeMgr *mgr, const QString &type,
                               bool hasData);
  void setItemActionTips(KxQAction *action, const QString &display, const QString &whatsThis);
  /// The toolkit of the central server above the robot, or null.
  KxQRobotToolkit *centralServerToolkit();

  KxQActionsMapPrivate *d;
};

#endif // KXQACTIONSMAP_H
