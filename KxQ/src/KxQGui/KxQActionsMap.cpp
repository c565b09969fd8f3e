#include "KxQGui/KxQActionsMap.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQAction.h"
#include "KxQMap/KxQHasMapLayerInfo.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItem.h"
#include "KxQMap/KxQMapLegendDialog.h"
#include "KxQMap/KxQMapRobot.h"
#include "KxQMap/KxQMapRobotPrototypeMgr.h"
#include "KxQMap/KxQMapView.h"
#include "KxQMap/KxQMapViewUserPrefs.h"
#include "KxQRobot/KxQCameraCollectionData.h"
#include "KxQRobot/KxQMappingStatusData.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QMap>
#include <QPalette>
#include <QPointer>
#include <QSignalBlocker>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
const char *const UNIT = "KxQGui/KxQActionsMap";
const char *const MAP_ICON_DIR = "map/";

/// Sets a flag for the lifetime of the guard.
class FlagGuard
{
public:
  explicit FlagGuard(bool *flag) : myFlag(flag), myOld(*flag) { *flag = true; }
  ~FlagGuard() { *myFlag = myOld; }
  FlagGuard(const FlagGuard &) = delete;
  FlagGuard &operator=(const FlagGuard &) = delete;

private:
  bool *myFlag;
  bool myOld;
};

bool isShowable(int visibility)
{
  return visibility == KxQMapPrototypeMgr::DEFAULT_ON ||
         visibility == KxQMapPrototypeMgr::DEFAULT_OFF;
}

bool isScanLayer(int layerId)
{
  return (layerId >= -70 && layerId <= -51) || (layerId >= -40 && layerId <= -31) ||
         (layerId >= -30 && layerId <= -21);
}

/// A display name from a robot or a map file may carry a path: such a name
/// gets no icon, so that the lookup never leaves the icon folder.
QString showIconFile(const QString &display)
{
  if (display.contains(QLatin1Char('/')) || display.contains(QLatin1Char('\\')) ||
      display.contains(QLatin1String("..")))
    return QString();
  return (QStringLiteral("map_show_") + display + QStringLiteral(".png")).toLower();
}

QByteArray scanTypeBytes(const QString &scanType)
{
  return scanType.toUtf8();
}

const char *scanTypeArg(const QString &scanType, const QByteArray &bytes)
{
  return scanType.isNull() ? nullptr : bytes.constData();
}

bool toolkitHasItemData(KxQRobotToolkit *toolkit, const QString &type)
{
  if (type == QLatin1String("camera"))
  {
    KxQCameraCollectionData *cameras = toolkit->getCameraCollectionData();
    if (cameras == nullptr || cameras->isEmpty())
      return false;
    for (const QString &name : cameras->getCameraNames())
      if (toolkit->getCameraData(name) != nullptr)
        return true;
    return false;
  }
  if (type == QLatin1String("localization"))
    return toolkit->getLocalizationData() != nullptr;
  if (type == QLatin1String("path"))
    return toolkit->getPathData() != nullptr;
  return toolkit->getAuxData(type) != nullptr;
}
} // namespace

class KxQActionsMapPrivate
{
public:
  KxQHasMapView *owner = nullptr;
  QWidget *parentWidget = nullptr;
  QPointer<KxQMap> scene;
  int robotId = KxQ::NULL_ROBOT_ID;
  QPointer<KxQMappingStatusData> mappingStatus;
  QPointer<KxQRobotStatusData> robotStatus;
  QColor unsafeDriveColor = QColor(0xff, 0xff, 0xa0);

  QPointer<KxQAction> fitInWindow;
  QPointer<KxQAction> centerRobot;
  QPointer<KxQAction> showGrid;
  QPointer<KxQAction> showOrigin;
  QPointer<KxQAction> showLegend;
  QPointer<KxQAction> rotateRight;
  QPointer<KxQAction> rotateLeft;
  QPointer<KxQAction> rotate180;
  QPointer<KxQAction> resetRotation;
  QPointer<KxQAction> noRotation;
  QPointer<KxQAction> rotateAroundRobot;

  QMap<QString, QPointer<KxQAction>> robotItemActions;
  int robotItemCounter = 0;
  QMap<QString, QPointer<KxQAction>> centralItemActions;
  int centralItemCounter = 0;
  QMap<QString, QPointer<KxQAction>> scanTypeActions;
  QMap<int, QPointer<KxQAction>> showDataActions;
  QMap<QString, QPointer<KxQAction>> dataItemActions;

  QPointer<KxQMapLegendDialog> legendDialog;
  int rotationDegrees = 0;
  bool isSettingPrefs = false;
  bool isUpdatingFromPrefs = false;
  bool isApplyingDataPrefs = true;
  bool isMapping = false;
  bool isShowScanDataWhileMapping = false;
  bool isUnsafeDrive = false;

  /// The toolkit of a robot; none for robot 0.
  static KxQRobotToolkit *toolkitOf(int robotId)
  {
    return robotId == KxQ::NULL_ROBOT_ID ? nullptr : KxQRobotToolkit::getIt(robotId);
  }
};

// ---------------------------------------------------------------- lifecycle

KxQActionsMap::KxQActionsMap(int robotId, KxQHasMapView *owner, QObject *parent,
                             bool isApplyingDataPrefs, bool isRobotIdListener)
    : KxQActionSet(parent), d(new KxQActionsMapPrivate)
{
  d->owner = owner;
  d->parentWidget = qobject_cast<QWidget *>(parent);
  d->isApplyingDataPrefs = isApplyingDataPrefs;
  if (owner != nullptr && owner->mapView() != nullptr)
    connectToMapView();
  setRobotId(robotId);
  if (isRobotIdListener)
    KxQEnv::getIt()->addRobotIdListener(this);
}

KxQActionsMap::~KxQActionsMap()
{
  delete d;
}

int KxQActionsMap::robotId() const
{
  return d->robotId;
}

KxQMapView *KxQActionsMap::mapView()
{
  return d->owner != nullptr ? d->owner->mapView() : nullptr;
}

KxQHasMapView *KxQActionsMap::mapViewOwner()
{
  return d->owner;
}

bool KxQActionsMap::isShowScanDataWhileMapping()
{
  return d->isShowScanDataWhileMapping;
}

void KxQActionsMap::setShowScanDataWhileMapping(bool isShow)
{
  d->isShowScanDataWhileMapping = isShow;
}

void KxQActionsMap::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "evt != NULL", UNIT))
    return;
  if (event->type() == QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE) &&
      static_cast<KxQEmitSignalEvent *>(event)->mySignalCode == FIT_IN_WINDOW_EVENT_CODE)
  {
    handleFitInWindow();
    return;
  }
  KxQActionSet::customEvent(event);
}

// ---------------------------------------------------------------- view and robot

void KxQActionsMap::connectToMapView()
{
  KxQMapView *view = mapView();
  if (view == nullptr)
    return;
  if (KxQMapViewUserPrefs *prefs = view->userPrefs())
    connect(prefs, SIGNAL(prefsChanged()), this, SLOT(updateActionsFromPrefs()),
            Qt::UniqueConnection);
  QObject *viewObject = view->toQObject();
  // Views without these signals (not widgets) are followed by calls only.
  if (viewObject != nullptr && viewObject->metaObject()->indexOfSignal("mapSet()") >= 0)
    connect(viewObject, SIGNAL(mapSet()), this, SLOT(handleMapSet()), Qt::UniqueConnection);
  if (viewObject != nullptr &&
      viewObject->metaObject()->indexOfSignal("trackingRobotChanged()") >= 0)
    connect(viewObject, SIGNAL(trackingRobotChanged()), this, SLOT(handleTrackingRobotChanged()),
            Qt::UniqueConnection);
  handleMapSet();
  handleTrackingRobotChanged();
}

void KxQActionsMap::handleMapSet()
{
  if (!d->scene.isNull())
    disconnect(d->scene.data(), nullptr, this, nullptr);
  KxQMapView *view = mapView();
  d->scene = view != nullptr ? view->map() : nullptr;
  if (!d->scene.isNull())
  {
    connect(d->scene.data(), SIGNAL(mapDataSet()), this, SLOT(handleMapDataSet()));
    connect(d->scene.data(), SIGNAL(mapItemsCreated()), this, SLOT(handleMapItemsCreated()));
  }
  updateActionsFromPrefs();
}

void KxQActionsMap::handleMapDataSet()
{
  qDebug("KxQActionsMap::handleMapDataSet()");
  updateActionsFromPrefs();
}

void KxQActionsMap::handleMapItemsCreated()
{
  qDebug("KxQActionsMap::handleMapItemsCreated()");
  updateActionsFromPrefs();
  qDebug("KxQActionsMap::handleMapItemsCreated");
}

void KxQActionsMap::setRobotId(int robotId)
{
  if (robotId == d->robotId)
    return;
  if (!d->mappingStatus.isNull())
    disconnect(d->mappingStatus.data(), SIGNAL(subjectChanged()), this,
               SLOT(handleMappingStatusSubjectChanged()));
  if (!d->robotStatus.isNull())
    disconnect(d->robotStatus.data(), SIGNAL(subjectChanged()), this,
               SLOT(handleRobotStatusSubjectChanged()));
  d->robotId = robotId;
  d->mappingStatus = nullptr;
  d->robotStatus = nullptr;
  if (KxQRobotToolkit *toolkit = KxQActionsMapPrivate::toolkitOf(robotId))
  {
    d->mappingStatus = toolkit->getMappingStatusData();
    d->robotStatus = toolkit->getRobotStatusData();
    if (!d->mappingStatus.isNull())
      connect(d->mappingStatus.data(), SIGNAL(subjectChanged()), this,
              SLOT(handleMappingStatusSubjectChanged()));
    if (!d->robotStatus.isNull())
      connect(d->robotStatus.data(), SIGNAL(subjectChanged()), this,
              SLOT(handleRobotStatusSubjectChanged()));
  }
  updateActionsFromPrefs();
  updateActionsEnabled();
  emit robotIdChanged(robotId);
}

void KxQActionsMap::updateActionsFromPrefs()
{
  handleMappingStatusSubjectChanged();
  handleRobotStatusSubjectChanged();
  KxQMapView *view = mapView();
  KxQMapViewUserPrefs *prefs = view != nullptr ? view->userPrefs() : nullptr;
  if (prefs == nullptr || d->isSettingPrefs)
    return;
  FlagGuard updating(&d->isUpdatingFromPrefs);

  if (!d->centerRobot.isNull())
  {
    const bool isOn = prefs->isCenterRobot();
    d->centerRobot->setChecked(isOn);
    handleCenterRobot(isOn);
  }
  if (!d->showGrid.isNull())
  {
    const bool isOn = prefs->isShowGrid();
    d->showGrid->setChecked(isOn);
    handleShowGrid(isOn);
  }

  for (auto it = d->robotItemActions.begin(); it != d->robotItemActions.end(); ++it)
    if (!it.value().isNull())
      updateRobotItemAction(it.value(), it.key());

  KxQMapData *sceneData = !d->scene.isNull() ? d->scene->mapData() : nullptr;
  if (sceneData != nullptr)
    for (const QString &scanType : sceneData->scanTypeList())
      updateShowScanTypeActionFromPrefs(scanType);

  updateShowDataActionFromPrefs(POINTS);
  updateShowDataActionFromPrefs(LINES);

  // Points and lines are offered only when the default scan has them.
  const int counts[MAP_DATA_TYPE_COUNT] = {
      sceneData != nullptr ? sceneData->pointCount(nullptr) : 0,
      sceneData != nullptr ? sceneData->lineCount(nullptr) : 0};
  for (int type = POINTS; type < MAP_DATA_TYPE_COUNT; ++type)
  {
    KxQAction *action = showDataAction(type);
    if (!KXQ_ASSERT_TEXT(action != nullptr, "action != NULL", UNIT))
      continue;
    // While the robot records a scan they stay off.
    action->setEnabled(counts[type] > 0 && !d->isMapping);
    if (action->isChecked() && !action->isEnabled())
      action->setChecked(false);
  }

  KxQMapData *mapData = view->mapData();
  if (mapData != nullptr)
  {
    KxQMapPrototypeMgr *mgr = mapData->prototypeMgr();
    for (const QString &type : mgr->registeredTypes())
    {
      if (mapData->isDataLineType(type) || !mgr->isMapDataItem(type) ||
          !isShowable(mgr->visibility(type)))
        continue;
      KxQAction *action = dataItemShowAction(type);
      if (action == nullptr)
        continue;
      const bool isOn = prefs->isShowMapItem(type, mgr);
      action->setChecked(isOn);
      handleShowDataItem(isOn, type);
    }
  }
}

void KxQActionsMap::updateItemActionOffered(KxQAction *action, KxQMapPrototypeMgr *mgr,
                                            const QString &type, bool hasData)
{
  const int visibility = mgr != nullptr ? mgr->visibility(type) : KxQMapPrototypeMgr::DEFAULT_ON;
  action->setEnabled(hasData && isShowable(visibility));
  action->setVisible(visibility != KxQMapPrototypeMgr::ALWAYS_OFF);
}

void KxQActionsMap::updateRobotItemAction(KxQAction *action, const QString &type)
{
  KxQRobotToolkit *toolkit = KxQActionsMapPrivate::toolkitOf(d->robotId);
  KxQMapPrototypeMgr *mgr = toolkit != nullptr ? toolkit->getPrototypeMgr() : nullptr;
  KxQMapView *view = mapView();
  KxQMapViewUserPrefs *prefs = view != nullptr ? view->userPrefs() : nullptr;
  updateItemActionOffered(action, mgr, type, view != nullptr && hasRobotItemData(type));
  if (prefs == nullptr)
    return;
  const bool isOn = prefs->isShowMapItem(type, mgr);
  action->setChecked(isOn);
  handleShowRobotItem(isOn, type);
}

void KxQActionsMap::updateActionsEnabled()
{
  KxQMapView *view = mapView();
  const bool hasView = view != nullptr;
  for (KxQAction *action :
       {d->fitInWindow.data(), d->showGrid.data(), d->showOrigin.data(), d->rotateRight.data(),
        d->rotateLeft.data(), d->rotate180.data(), d->resetRotation.data(), d->showLegend.data()})
    if (action != nullptr)
      action->setEnabled(hasView);
  if (!d->centerRobot.isNull())
    d->centerRobot->setEnabled(hasView && d->robotId != KxQ::NULL_ROBOT_ID);

  KxQRobotToolkit *toolkit = KxQActionsMapPrivate::toolkitOf(d->robotId);
  KxQMapPrototypeMgr *mgr = toolkit != nullptr ? toolkit->getPrototypeMgr() : nullptr;
  for (auto it = d->robotItemActions.begin(); it != d->robotItemActions.end(); ++it)
    if (!it.value().isNull())
      updateItemActionOffered(it.value(), mgr, it.key(), hasView && hasRobotItemData(it.key()));

  KxQMapViewUserPrefs *prefs = hasView ? view->userPrefs() : nullptr;
  if (prefs == nullptr)
    return;
  if (!d->showGrid.isNull())
  {
    const bool isOn = prefs->isShowGrid();
    d->showGrid->setChecked(isOn);
    handleShowGrid(isOn);
  }
  if (!d->showOrigin.isNull())
  {
    const bool isOn = prefs->isShowOrigin();
    d->showOrigin->setChecked(isOn);
    handleShowOrigin(isOn);
  }
}

// ---------------------------------------------------------------- fixed actions

KxQAction *KxQActionsMap::fitInWindowAction()
{
  if (d->fitInWindow.isNull())
  {
    d->fitInWindow =
        createAction(QStringLiteral("map_fit_in_window.png"), MAP_ICON_DIR, tr("Fit in\n&Window"),
                     tr("Fit map in window"), SLOT(handleFitInWindow()),
                     QStringLiteral("/fitInWindow"), QString());
    d->fitInWindow->setObjectName(QStringLiteral("FitInWindowAction"));
    d->fitInWindow->setWhatsThis(
        tr("<p>Click this button to view the entire map. </p><p>Note that when this button is "
           "clicked, the <b>Center Robot</b> button is automatically turned off.  </p>"));
  }
  return d->fitInWindow;
}

KxQAction *KxQActionsMap::centerRobotAction()
{
  if (d->centerRobot.isNull())
  {
    d->centerRobot = createToggleAction(
        QStringLiteral("map_center_robot.png"), MAP_ICON_DIR, tr("Center on\n&Robot"),
        tr("Center robot in map"), SLOT(handleCenterRobot(bool)), QStringLiteral("/centerRobot"));
    d->centerRobot->setObjectName(QStringLiteral("CenterRobotAction"));
    d->centerRobot->setToggleToolTips(tr("Stop centering robot"), tr("Center robot in map"));
    d->centerRobot->setWhatsThis(
        tr("<p>Turn on this button to keep the robot visible at the center of the map window.  "
           "</p><p>If there are many items in the map, then the application may run more slowly "
           "in this mode.  It is recommended that the map be \"zoomed in\" while the robot is "
           "centered.  </p>"));
    KxQMapView *view = mapView();
    if (view != nullptr && view->userPrefs() != nullptr)
    {
      FlagGuard updating(&d->isUpdatingFromPrefs);
      const bool isOn = view->userPrefs()->isCenterRobot();
      d->centerRobot->setChecked(isOn);
      handleCenterRobot(isOn);
    }
  }
  return d->centerRobot;
}

KxQAction *KxQActionsMap::showGridAction()
{
  if (d->showGrid.isNull())
  {
    d->showGrid = createToggleAction(QStringLiteral("map_show_grid.png"), MAP_ICON_DIR, tr("&Grid"),
                                     tr("Show map grid"), SLOT(handleShowGrid(bool)),
                                     QStringLiteral("/showGrid"));
    d->showGrid->setObjectName(QStringLiteral("ShowGridAction"));
    d->showGrid->setToggleToolTips(tr("Hide map grid"), tr("Show map grid"));
    d->showGrid->setWhatsThis(tr("<p>Turn on this button to show a background grid in the map "
                                 "window.  </p><p>The grid lines are spaced at intervals of 1 "
                                 "meter.  </p>"));
    KxQMapView *view = mapView();
    if (view != nullptr && view->userPrefs() != nullptr)
    {
      const bool isOn = view->userPrefs()->isShowGrid();
      d->showGrid->setChecked(isOn);
      handleShowGrid(isOn);
    }
  }
  return d->showGrid;
}

KxQAction *KxQActionsMap::showOriginAction()
{
  if (d->showOrigin.isNull())
  {
    d->showOrigin = createToggleAction(QStringLiteral("map_show_origin.png"), MAP_ICON_DIR,
                                       tr("Or&igin"), tr("Show map origin"),
                                       SLOT(handleShowOrigin(bool)), QStringLiteral("/showOrigin"));
    d->showOrigin->setObjectName(QStringLiteral("ShowOriginAction"));
    d->showOrigin->setToggleToolTips(tr("Hide map origin"), tr("Show map origin"));
    d->showOrigin->setWhatsThis(
        tr("<p>Turn on this button to show the origin of the map, plus the x and y axes.  </p>"));
    KxQMapView *view = mapView();
    if (view != nullptr && view->userPrefs() != nullptr)
    {
      const bool isOn = view->userPrefs()->isShowOrigin();
      d->showOrigin->setChecked(isOn);
      handleShowOrigin(isOn);
    }
  }
  return d->showOrigin;
}

KxQAction *KxQActionsMap::showLegendAction()
{
  if (d->showLegend.isNull())
  {
    d->showLegend =
        createAction(QString(), MAP_ICON_DIR, tr("Legend..."), tr("Show map legend"),
                     SLOT(handleShowLegend()), QStringLiteral("/showLegend"), QString());
    d->showLegend->setObjectName(QStringLiteral("ShowLegendAction"));
  }
  return d->showLegend;
}

KxQAction *KxQActionsMap::rotateRightAction()
{
  if (d->rotateRight.isNull())
    d->rotateRight =
        createAction(QStringLiteral("map_rotate_right.png"), MAP_ICON_DIR, tr("Rotate &Right"),
                     tr("Rotate map 90%1 right").arg(QChar(0xb0)), SLOT(handleRotateRight()),
                     QStringLiteral("/rotateRight"), QString());
  return d->rotateRight;
}

KxQAction *KxQActionsMap::rotateLeftAction()
{
  if (d->rotateLeft.isNull())
    d->rotateLeft =
        createAction(QStringLiteral("map_rotate_left.png"), MAP_ICON_DIR, tr("Rotate &Left"),
                     tr("Rotate map 90%1 left").arg(QChar(0xb0)), SLOT(handleRotateLeft()),
                     QStringLiteral("/rotateLeft"), QString());
  return d->rotateLeft;
}

KxQAction *KxQActionsMap::rotate180Action()
{
  if (d->rotate180.isNull())
    d->rotate180 = createAction(QStringLiteral("map_rotate_180.png"), MAP_ICON_DIR,
                                tr("Rotate &Full 180%1").arg(QChar(0xb0)),
                                tr("Rotate map 180%1").arg(QChar(0xb0)), SLOT(handleRotate180()),
                                QStringLiteral("/rotate180"), QString());
  return d->rotate180;
}

KxQAction *KxQActionsMap::resetRotationAction()
{
  if (d->resetRotation.isNull())
    d->resetRotation =
        createAction(QStringLiteral("map_reset_rotation.png"), MAP_ICON_DIR,
                     tr("Reset to &Default"), tr("Reset map so it is at its default rotation"),
                     SLOT(handleResetRotation()), QStringLiteral("/resetRotation"), QString());
  return d->resetRotation;
}

KxQAction *KxQActionsMap::noRotationAction()
{
  if (d->noRotation.isNull())
    d->noRotation =
        createAction(QStringLiteral("map_reset_rotation.png"), MAP_ICON_DIR, tr("Reset to &None"),
                     tr("Reset map so it is not rotated"), SLOT(handleNoRotation()),
                     QStringLiteral("/noRotation"), QString());
  return d->noRotation;
}

KxQAction *KxQActionsMap::rotateAroundRobotAction()
{
  if (d->rotateAroundRobot.isNull())
  {
    // The same settings key as Reset to Default.
    d->rotateAroundRobot = createToggleAction(
        QStringLiteral("map_rotate_around.png"), MAP_ICON_DIR, tr("&Around Centered Robot"),
        tr("Rotate map around robot when centered"), SLOT(handleRotateAroundRobot(bool)),
        QStringLiteral("/resetRotation"));
    d->rotateAroundRobot->setToggleToolTips(tr("Stop rotating around robot"),
                                            tr("Rotate map around robot when centered"));
    KxQMapView *view = mapView();
    if (view != nullptr && view->userPrefs() != nullptr)
    {
      const bool isOn = view->userPrefs()->isDirectional();
      d->rotateAroundRobot->setChecked(isOn);
      handleRotateAroundRobot(isOn);
    }
  }
  return d->rotateAroundRobot;
}

// ---------------------------------------------------------------- view handlers

void KxQActionsMap::setUnsafeDriveColor(const QColor &color)
{
  d->unsafeDriveColor = color;
}

void KxQActionsMap::handleFitInWindow()
{
  KxQMapView *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr && view->map() != nullptr,
                       "mapView() != NULL && mapView()->map()", UNIT))
    return;
  qDebug("KxQActionsMap::handleFitInWindow");
  handleCenterRobot(false);
  KxQMap *scene = view->map();

  KxQDoubleRect rect;
  KxQMapData *mapData = scene->mapData();
  if (mapData != nullptr && mapData->isInitialized())
    rect = mapData->boundingRect();

  const double width = std::fabs(rect.maxX - rect.minX);
  const double height = std::fabs(rect.maxY - rect.minY);
  int minLayer = KxQ::NULL_LAYER_ID;
  bool useItems = true;
  if (!d->isMapping && view->userPrefs() != nullptr)
  {
    if (scene->isBoundsDirty() || width < 1e-8 || height < 1e-8)
      useItems = true;
    else
      useItems = !(rect.minX > -2147483548.0 && rect.minY > -2147483548.0 &&
                   rect.maxX < 2147483547.0 && rect.maxY < 2147483547.0);
  }
  else
  {
    minLayer = 22;
    useItems = true;
  }

  if (useItems)
    view->setUpdatesEnabled(false);
  if (width >= 1e-8 && height >= 1e-8)
  {
    if (!useItems)
    {
      view->moveAround(rect, 0.95);
      return;
    }
  }
  else
  {
    const QPointF origin(0, 0);
    view->setCenter(origin);
    if (view->zoom() > 0)
      view->zoomAtPoint(origin, 0.05 / view->zoom());
    if (!useItems)
      return;
  }
  view->moveAround(scene->itemsBoundingRect(minLayer, view), 0.95);
  view->setUpdatesEnabled(true);
}

void KxQActionsMap::handleCenterRobot(bool isOn)
{
  KxQMapView *view = mapView();
  if (view == nullptr)
    return;
  if (d->robotId == KxQ::NULL_ROBOT_ID)
  {
    view->setTrackingRobot(nullptr, 0);
    return;
  }
  if (isOn)
  {
    KxQMap *scene = view->map();
    KxQMapRobot *item = scene != nullptr ? scene->findRobotItem(d->robotId) : nullptr;
    if (item != nullptr)
      view->setTrackingRobot(item, 18);
  }
  else
    view->setTrackingRobot(nullptr, 0);
  // Only the user's toggle is remembered.
  if (sender() != nullptr && sender() == d->centerRobot.data() && !d->isUpdatingFromPrefs &&
      view->userPrefs() != nullptr)
  {
    FlagGuard setting(&d->isSettingPrefs);
    view->userPrefs()->setCenterRobot(isOn);
  }
}

void KxQActionsMap::handleTrackingRobotChanged()
{
  if (d->centerRobot.isNull())
    return;
  KxQMapView *view = mapView();
  d->centerRobot->setChecked(view != nullptr && view->trackingRobot() != nullptr);
}

void KxQActionsMap::handleShowGrid(bool isOn)
{
  KxQMapView *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr, "mapView() != NULL", UNIT))
    return;
  if (isOn)
    view->setGridSize(1000);
  if (KxQMapViewUserPrefs *prefs = view->userPrefs())
  {
    FlagGuard setting(&d->isSettingPrefs);
    prefs->setShowGrid(isOn);
  }
  view->setLineTypeShown(3, isOn);
  if (view->map() != nullptr)
    view->map()->setBackgroundDirty(true);
  view->update();
}

void KxQActionsMap::handleShowOrigin(bool isOn)
{
  KxQMapView *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr, "mapView() != NULL", UNIT))
    return;
  if (KxQMapViewUserPrefs *prefs = view->userPrefs())
  {
    FlagGuard setting(&d->isSettingPrefs);
    prefs->setShowOrigin(isOn);
  }
  view->setLineTypeShown(0, isOn);
  if (view->map() != nullptr)
    view->map()->setBackgroundDirty(true);
  view->update();
}

void KxQActionsMap::handleRobotStatusSubjectChanged()
{
  KxQMapView *view = mapView();
  if (view == nullptr)
    return;
  KxQRobotStatusData *status = d->robotStatus.data();
  const bool isUnsafe = status != nullptr &&
                        status->isStatusAvailable(KxQRobotStatusData::SAFE_DRIVE) &&
                        !status->isSafeDriveEnabled();
  if (isUnsafe == d->isUnsafeDrive)
    return;
  d->isUnsafeDrive = isUnsafe;
  QPalette palette = view->palette();
  const QBrush brush(isUnsafe ? d->unsafeDriveColor : QColor(Qt::white));
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setBrush(group, view->backgroundRole(), brush);
  view->setPalette(palette);
  if (view->map() != nullptr)
    view->map()->setBackgroundDirty(true);
  view->update();
}

void KxQActionsMap::rotateBy(int degrees)
{
  KxQMapView *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr && view->userPrefs() != nullptr,
                       "(mapView() != NULL) && (mapView()->userPrefs() != NULL)", UNIT))
    return;
  KxQMapViewUserPrefs *prefs = view->userPrefs();
  const int sum = degrees + static_cast<int>(prefs->userDegreesRotated());
  {
    FlagGuard setting(&d->isSettingPrefs);
    prefs->setUserDegreesRotated(sum % 360);
  }
  updateRotationActions();
}

void KxQActionsMap::handleRotateRight()
{
  rotateBy(90);
}

void KxQActionsMap::handleRotateLeft()
{
  rotateBy(270);
}

void KxQActionsMap::handleRotate180()
{
  rotateBy(180);
}

void KxQActionsMap::handleResetRotation()
{
  KxQMapView *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr && view->userPrefs() != nullptr,
                       "(mapView() != NULL) && (mapView()->userPrefs() != NULL)", UNIT))
    return;
  {
    FlagGuard setting(&d->isSettingPrefs);
    view->userPrefs()->setUserDegreesRotated(0);
  }
  updateRotationActions();
}

void KxQActionsMap::handleNoRotation()
{
  KxQMapView *view = mapView();
  if (view == nullptr)
    return;
  if (KxQMapViewUserPrefs *prefs = view->userPrefs())
  {
    // Without map data the map has no rotation of its own.
    const double mapRotation = view->mapData() != nullptr ? view->mapData()->defaultRotation() : 0;
    FlagGuard setting(&d->isSettingPrefs);
    prefs->setUserDegreesRotated(std::fmod(360.0 - mapRotation, 360.0));
  }
  updateRotationActions();
}

void KxQActionsMap::handleRotateAroundRobot(bool isOn)
{
  KxQMapView *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr && view->userPrefs() != nullptr,
                       "(mapView() != NULL) && (mapView()->userPrefs() != NULL)", UNIT))
    return;
  FlagGuard setting(&d->isSettingPrefs);
  view->userPrefs()->setDirectional(isOn);
}

void KxQActionsMap::updateRotationActions()
{
  KxQMapView *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr, "mapView() != NULL", UNIT))
    return;
  d->rotationDegrees = static_cast<int>(view->rotation());
  if (!d->resetRotation.isNull())
    d->resetRotation->setEnabled(d->rotationDegrees != 0);
}

void KxQActionsMap::handleShowLegend()
{
  KxQMapView *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr, "mapView() != NULL", UNIT))
    return;
  if (d->legendDialog.isNull())
    d->legendDialog = new KxQMapLegendDialog(tr("%1 - Map Legend").arg(KxQEnv::getIt()->appName()),
                                             view, d->parentWidget);
  else
    d->legendDialog->setMapView(view);
  d->legendDialog->show();
  d->legendDialog->raise();
}

// ---------------------------------------------------------------- data kinds

bool KxQActionsMap::hasRobotItemData(const QString &type)
{
  KxQRobotToolkit *toolkit = KxQActionsMapPrivate::toolkitOf(d->robotId);
  return toolkit != nullptr && toolkitHasItemData(toolkit, type);
}

KxQRobotToolkit *KxQActionsMap::centralServerToolkit()
{
  if (d->robotId == KxQ::NULL_ROBOT_ID)
    return nullptr;
  KxQRobotToolkit *current = KxQRobotToolkit::getIt(d->robotId);
  if (!KXQ_ASSERT_TEXT(current != nullptr, "currentToolkit != NULL", UNIT))
    return nullptr;
  const int parentId = current->parentRobotId();
  if (parentId == KxQ::NULL_ROBOT_ID)
    return nullptr;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(parentId);
  KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT);
  return toolkit;
}

bool KxQActionsMap::hasCentralServerItemData(const QString &type)
{
  KxQRobotToolkit *toolkit = centralServerToolkit();
  return toolkit != nullptr && toolkitHasItemData(toolkit, type);
}

KxQAction *KxQActionsMap::showDataAction(const QString &kind, bool create)
{
  if (!create)
    return d->robotItemActions.value(kind).data();
  return robotItemShowAction(kind, true);
}

KxQAction *KxQActionsMap::robotItemShowAction(const QString &type, bool isNumbered)
{
  KxQRobotToolkit *toolkit = KxQActionsMapPrivate::toolkitOf(d->robotId);
  KxQMapRobotPrototypeMgr *mgr = toolkit != nullptr ? toolkit->getPrototypeMgr() : nullptr;
  if (mgr == nullptr)
    return nullptr;
  const QString display = mgr->toDisplay(type);
  KxQMapView *view = mapView();
  KxQMapViewUserPrefs *prefs = view != nullptr ? view->userPrefs() : nullptr;

  KxQAction *action = d->robotItemActions.value(type).data();
  if (action != nullptr)
  {
    if (prefs != nullptr)
      action->setChecked(prefs->isShowMapItem(type, mgr));
    return action;
  }

  static const QMap<QString, QString> fixedTexts = {
      {QStringLiteral("camera"), tr("&Camera")},
      {QStringLiteral("Laser_1Current"), tr("&Laser_1")},
      {QStringLiteral("localization"), tr("Locali&zation")},
      {QStringLiteral("path"), tr("&Path")},
      {QStringLiteral("sonarCurrent"), tr("&Sonar")}};
  QString text = fixedTexts.value(type);
  if (text.isEmpty())
  {
    ++d->robotItemCounter;
    text = isNumbered && d->robotItemCounter <= 9
               ? tr("&%1: %2").arg(d->robotItemCounter).arg(display)
               : display;
  }
  action = createStringToggleAction(type, showIconFile(display), MAP_ICON_DIR, text, QString(),
                                    SLOT(handleShowRobotItem(bool, const QString &)),
                                    QStringLiteral("/show") + type);
  action->setObjectName(type + QStringLiteral("TypeShowAction"));
  d->robotItemActions.insert(type, action);

  if (prefs != nullptr)
  {
    const bool isOn = prefs->isShowMapItem(type, mgr);
    {
      const QSignalBlocker blocker(action);
      action->setChecked(isOn);
    }
    // As everywhere else, a kind the robot has no data of is not offered.
    updateItemActionOffered(action, mgr, type, hasRobotItemData(type));
    setRobotItemShown(isOn, type, false);
  }
  setItemActionTips(action, display,
                    tr("<p>Turn on this button to show the robot's %1 data on the map.  </p>")
                        .arg(display.toLower().toHtmlEscaped()));
  return action;
}

void KxQActionsMap::setItemActionTips(KxQAction *action, const QString &display,
                                      const QString &whatsThis)
{
  const QString lower = display.toLower();
  action->setToggleToolTips(tr("Hide %1 in map").arg(lower), tr("Show %1 on map").arg(lower));
  action->setWhatsThis(whatsThis);
}

KxQAction *KxQActionsMap::centralServerItemShowAction(const QString &type, bool)
{
  KxQRobotToolkit *toolkit = centralServerToolkit();
  KxQMapRobotPrototypeMgr *mgr = toolkit != nullptr ? toolkit->getPrototypeMgr() : nullptr;
  if (mgr == nullptr)
    return nullptr;
  KxQAction *action = d->centralItemActions.value(type).data();
  if (action != nullptr)
    return action;

  // Central server kinds are numbered without limit.
  ++d->centralItemCounter;
  const QString display = mgr->toDisplay(type);
  action = createStringToggleAction(
      type, showIconFile(display), MAP_ICON_DIR,
      tr("&%1: %2").arg(d->centralItemCounter).arg(display), QString(),
      SLOT(handleShowCentralServerItem(bool, const QString &)), QStringLiteral("/show") + type);
  action->setObjectName(type + QStringLiteral("CentralTypeShowAction"));
  d->centralItemActions.insert(type, action);

  KxQMapView *view = mapView();
  KxQMapViewUserPrefs *prefs = view != nullptr ? view->userPrefs() : nullptr;
  if (prefs != nullptr)
  {
    const bool isOn = prefs->isShowMapItem(type, mgr);
    {
      const QSignalBlocker blocker(action);
      action->setChecked(isOn);
    }
    updateItemActionOffered(action, mgr, type, true);
    setCentralServerItemShown(isOn, type, false);
  }
  setItemActionTips(action, display,
                    tr("<p>Turn on this button to show the %1's %2 data on the map.  </p>")
                        .arg(KxQEnv::getIt()->centralServerName().toHtmlEscaped(),
                             display.toLower().toHtmlEscaped()));
  return action;
}

KxQAction *KxQActionsMap::scanTypeShowAction(const QString &scanType)
{
  KxQMapView *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr && view->mapData() != nullptr,
                       "(mapView() != NULL) && (mapView()->mapData() != NULL)", UNIT))
    return nullptr;
  KxQAction *action = d->scanTypeActions.value(scanType).data();
  if (action != nullptr)
    return action;
  const QByteArray bytes = scanTypeBytes(scanType);
  const QString display = view->mapData()->toScanTypeDisplay(scanTypeArg(scanType, bytes));
  action = createStringToggleAction(scanType, QString(), QString(), tr("%1 Data").arg(display),
                                    QString(), SLOT(handleShowScanType(bool, const QString &)),
                                    QStringLiteral("/show") + scanType);
  action->setToggleToolTips(tr("Hide %1 data in map").arg(display),
                            tr("Show %1 data on map").arg(display));
  action->setWhatsThis(tr("<p>Turn on this button to show the %1 data on the map.  </p>")
                           .arg(display.toHtmlEscaped()));
  d->scanTypeActions.insert(scanType, action);
  if (view->userPrefs() != nullptr)
    updateShowScanTypeActionFromPrefs(scanType);
  return action;
}

KxQAction *KxQActionsMap::showDataAction(int type)
{
  KxQAction *action = d->showDataActions.value(type).data();
  if (action != nullptr)
    return action;
  const QString text = type == POINTS  ? tr("&Points")
                       : type == LINES ? tr("&Lines")
                                       : tr("Unknown");
  action = createIntToggleAction(type, QString(), QString(), text, QString(),
                                 SLOT(handleShowData(bool, int)), QString());
  d->showDataActions.insert(type, action);
  updateShowDataActionFromPrefs(type);
  return action;
}

KxQAction *KxQActionsMap::dataItemShowAction(const QString &type)
{
  KxQMapView *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr && view->mapData() != nullptr,
                       "(mapView() != NULL) && (mapView()->mapData() != NULL)", UNIT))
    return nullptr;
  KxQAction *action = d->dataItemActions.value(type).data();
  if (action != nullptr)
    return action;
  KxQMapPrototypeMgr *mgr = view->mapData()->prototypeMgr();
  QString display = mgr->toDisplay(type);
  if (display.isEmpty())
    display = type;
  const QString lower = display.toLower();
  action = createStringToggleAction(type, QString(), QString(), tr("%1 Items").arg(display),
                                    QString(), SLOT(handleShowDataItem(bool, const QString &)),
                                    QStringLiteral("/show") + type);
  action->setToggleToolTips(tr("Hide %1 items in map").arg(lower),
                            tr("Show %1 items on map").arg(lower));
  action->setWhatsThis(tr("<p>Turn on this button to show the %1 data on the map.  </p>")
                           .arg(lower.toHtmlEscaped()));
  d->dataItemActions.insert(type, action);
  if (KxQMapViewUserPrefs *prefs = view->userPrefs())
  {
    const bool isOn = prefs->isShowMapItem(type, mgr);
    {
      const QSignalBlocker blocker(action);
      action->setChecked(isOn);
    }
    handleShowDataItem(isOn, type);
  }
  return action;
}

// ---------------------------------------------------------------- showing data

void KxQActionsMap::handleShowRobotItem(bool isOn, const QString &type)
{
  setRobotItemShown(isOn, type, true);
}

void KxQActionsMap::setRobotItemShown(bool isOn, const QString &type, bool updatePrefs)
{
  showRobotItem(d->robotId, isOn, type, updatePrefs);
}

void KxQActionsMap::handleShowCentralServerItem(bool isOn, const QString &type)
{
  setCentralServerItemShown(isOn, type, true);
}

void KxQActionsMap::setCentralServerItemShown(bool isOn, const QString &type, bool updatePrefs)
{
  if (!KXQ_ASSERT_TEXT(d->robotId != KxQ::NULL_ROBOT_ID, "robotId() != KxQ::NULL_ROBOT_ID", UNIT))
    return;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(d->robotId);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr && toolkit->parentRobotId() != KxQ::NULL_ROBOT_ID,
                       "(toolkit != NULL) && (toolkit->parentRobotId() != KxQ::NULL_ROBOT_ID)",
                       UNIT))
    return;
  showRobotItem(toolkit->parentRobotId(), isOn, type, updatePrefs);
}

void KxQActionsMap::showRobotItem(int robotId, bool isOn, const QString &type, bool updatePrefs)
{
  if (robotId == KxQ::NULL_ROBOT_ID)
    return;
  KxQMapView *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr, "mapView() != NULL", UNIT))
    return;
  KxQMap *scene = view->map();
  if (!KXQ_ASSERT_TEXT(scene != nullptr, "map != NULL", UNIT))
    return;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (toolkit == nullptr)
    return;
  KxQMapRobotPrototypeMgr *mgr = toolkit->getPrototypeMgr();
  if (!KXQ_ASSERT_TEXT(mgr != nullptr, "toolkit->getPrototypeMgr()", UNIT))
    return;
  if (updatePrefs && view->userPrefs() != nullptr)
  {
    FlagGuard setting(&d->isSettingPrefs);
    view->userPrefs()->setShowMapItem(type, isOn, mgr);
  }
  const bool isViewShown = view->isVisible();
  auto show = [&](const QString &itemType, bool isShown)
  {
    KxQMapCoordItem *item = scene->findItemByTag(itemType, itemType, robotId, KxQ::NULL_LAYER_ID);
    if (item == nullptr)
      return;
    item->setVisibleInView(view, isShown && isViewShown);
    item->scheduleRedraw();
  };
  show(type, isOn);

  // A current reading carries its cumulative partner, unless the partner
  // is always on or always off.
  if (mgr->isCurrentType(type))
  {
    const QString cumulative = mgr->cumulativeType(type);
    const int visibility = mgr->visibility(cumulative);
    const bool isShown = visibility == KxQMapPrototypeMgr::ALWAYS_ON ||
                         (visibility != KxQMapPrototypeMgr::ALWAYS_OFF && isOn);
    show(cumulative, isShown);
  }
}

void KxQActionsMap::handleShowScanType(bool isOn, const QString &scanType)
{
  KxQAction *action = scanTypeShowAction(scanType);
  if (action != nullptr && !action->isEnabled())
    return;
  KxQMapView *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr, "mapView() != NULL", UNIT))
    return;
  KxQMap *scene = view->map();
  if (!KXQ_ASSERT_TEXT(scene != nullptr && scene->mapData() != nullptr,
                       "(map != NULL) && (map->mapData() != NULL)", UNIT))
    return;
  if (KxQMapViewUserPrefs *prefs = view->userPrefs())
  {
    FlagGuard setting(&d->isSettingPrefs);
    prefs->setShowScanType(scanType, isOn);
  }
  updateScanTypeLayers(scanType);
  scene->setBackgroundDirty(true);
  view->update();
}

void KxQActionsMap::handleShowData(bool isOn, int mapDataType)
{
  if (!KXQ_ASSERT_TEXT(mapDataType >= 0 && mapDataType < MAP_DATA_TYPE_COUNT,
                       "(mapDataType >= 0) && (mapDataType < MAP_DATA_TYPE_COUNT)", UNIT))
    return;
  KxQMapView *view = mapView();
  KxQMapViewUserPrefs *prefs = view != nullptr ? view->userPrefs() : nullptr;
  if (prefs == nullptr)
    return;
  KxQAction *action = d->showDataActions.value(mapDataType).data();
  if (action != nullptr && !action->isEnabled())
    return;
  {
    FlagGuard setting(&d->isSettingPrefs);
    if (mapDataType == POINTS)
      prefs->setShowPoints(isOn);
    else
      prefs->setShowLines(isOn);
  }
  if (KxQMapData *mapData = view->mapData())
    for (const QString &scanType : mapData->scanTypeList())
      updateScanTypeLayers(scanType);
  if (view->map() != nullptr)
    view->map()->setBackgroundDirty(true);
  view->update();
}

void KxQActionsMap::handleShowDataItem(bool isOn, const QString &type)
{
  KxQAction *action = d->dataItemActions.value(type).data();
  if (action != nullptr && !action->isEnabled())
    return;
  KxQMapView *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr, "mapView() != NULL", UNIT))
    return;
  KxQMap *scene = view->map();
  if (!KXQ_ASSERT_TEXT(scene != nullptr && scene->mapData() != nullptr,
                       "(map != NULL) && (map->mapData() != NULL)", UNIT))
    return;
  if (KxQMapViewUserPrefs *prefs = view->userPrefs())
  {
    FlagGuard setting(&d->isSettingPrefs);
    prefs->setShowMapItem(type, isOn, scene->mapData()->prototypeMgr());
  }
  for (KxQMapCoordItem *item : scene->itemsOfType(type))
    if (KXQ_ASSERT_TEXT(item != nullptr, "item != NULL", UNIT))
      item->setVisible(isOn);
  scene->setBackgroundDirty(true);
  view->update();
}

void KxQActionsMap::updateScanTypeLayers(const QString &scanType)
{
  KxQMapView *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr, "mapView()", UNIT))
    return;
  showScanTypeLayers(scanType.isEmpty() ? QString() : scanType, view, view->map(),
                     view->userPrefs(), d->isMapping, d->isShowScanDataWhileMapping);
}

void KxQActionsMap::showScanTypeLayers(const QString &scanType, KxQHasMapLayerInfo *mapLayerInfo,
                                       KxQMap *map, KxQMapViewUserPrefs *mapViewUserPrefs,
                                       bool isMapping, bool isShowScanDataWhileMapping)
{
  if (!KXQ_ASSERT_TEXT(mapLayerInfo != nullptr && map != nullptr && mapViewUserPrefs != nullptr,
                       "(mapLayerInfo != NULL) && (map != NULL) && (mapViewUserPrefs != NULL)",
                       UNIT))
    return;
  bool showPoints = false;
  bool showLines = false;
  if (scanType.isNull() || mapViewUserPrefs->isShowScanType(scanType))
  {
    const bool isScanShown = isShowScanDataWhileMapping || !isMapping;
    showPoints = mapViewUserPrefs->isShowPoints() && isScanShown;
    showLines = mapViewUserPrefs->isShowLines() && isScanShown;
  }
  const int index =
      map->mapData() != nullptr ? map->mapData()->scanTypeList().indexOf(scanType) : -1;
  mapLayerInfo->setLayerVisible(index < 0 ? -70 : index - 70, showPoints);
  mapLayerInfo->setLayerVisible(index < 0 ? -40 : index - 40, showLines);
  mapLayerInfo->setLayerVisible(-30, showLines);
}

void KxQActionsMap::updateShowScanTypeActionFromPrefs(const QString &scanType)
{
  KxQMapView *view = mapView();
  KxQMapViewUserPrefs *prefs = view != nullptr ? view->userPrefs() : nullptr;
  KxQAction *action = d->scanTypeActions.value(scanType).data();
  if (prefs == nullptr || action == nullptr)
    return;
  // Only a shown scan type is carried to its action.
  if (d->isApplyingDataPrefs && !prefs->isShowScanType(scanType))
    return;
  action->setChecked(true);
  handleShowScanType(true, scanType);
}

void KxQActionsMap::updateShowDataActionFromPrefs(int type)
{
  KxQMapView *view = mapView();
  KxQMapViewUserPrefs *prefs = view != nullptr ? view->userPrefs() : nullptr;
  KxQAction *action = d->showDataActions.value(type).data();
  if (prefs == nullptr || action == nullptr || !d->isApplyingDataPrefs ||
      (type != POINTS && type != LINES))
    return;
  const bool isOn = type == POINTS ? prefs->isShowPoints() : prefs->isShowLines();
  if (!isOn)
    return;
  action->setChecked(true);
  handleShowData(true, type);
}

void KxQActionsMap::handleMappingStatusSubjectChanged()
{
  d->isMapping = !d->mappingStatus.isNull() && d->mappingStatus->isMapping();
  for (const QPointer<KxQAction> &action : d->showDataActions)
    if (!action.isNull())
      action->setEnabled(!d->isMapping);
  for (const QPointer<KxQAction> &action : d->dataItemActions)
    if (!action.isNull())
      action->setEnabled(!d->isMapping);
  KxQMapView *view = mapView();
  // Without a view there are no layers to switch.
  if (view == nullptr || view->map() == nullptr)
    return;
  updateLayersFromPrefs(!d->isMapping);
  view->map()->setBackgroundDirty(true);
  view->update();
}

void KxQActionsMap::updateLayersFromPrefs(bool usePrefs)
{
  KxQMapView *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr && view->map() != nullptr && view->userPrefs() != nullptr,
                       "(mapView() != NULL) && (mapView()->map() != NULL) && "
                       "(mapView()->userPrefs() != NULL)",
                       UNIT))
    return;
  KxQMapViewUserPrefs *prefs = view->userPrefs();
  QList<int> layers = view->map()->layerIds();
  std::sort(layers.begin(), layers.end());
  if (layers.isEmpty())
    layers.append(-70);
  for (int layer : layers)
  {
    if (layer >= 50)
      break;
    if (!isScanLayer(layer))
      view->setLayerVisible(layer, usePrefs && prefs->isShowMapLayer(layer));
  }
  if (KxQMapData *mapData = view->mapData())
    for (const QString &scanType : mapData->scanTypeList())
      updateScanTypeLayers(scanType);
}
