#include "FWEMap/FWEPaneMap.h"

#include "FWEMap/FWEActionsRobotMapTools.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWEWidgets/FWERobotDataStoreMultiTable.h"
#include "FWEMap/FWEToolBarEditableMap.h"

#include "FWEMap/FWEEditMapWindow.h"
#include "FWECore/FWEEditMapWindowUserPrefs.h"
#include "FWEMap/FWEMapGroupDecorator.h"
#include "FWEMap/FWEMapInsertItemDecorator.h"
#include "FWEMap/FWEMapLineDecorator.h"
#include "FWEMap/FWEMapPoseDecorator.h"
#include "FWEMap/FWEMapRectDecorator.h"
#include "FWEMap/FWEMapView.h"
#include "KxQCore/KxQDoubleRect.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionsRobot.h"
#include "KxQGui/KxQArrowKeys.h"
#include "KxQGui/KxQRobotBox.h"
#include "KxQGui/KxQToolBarRobotDrive.h"
#include "KxQGui/KxQToolBarMapPan.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapRobot.h"
#include "KxQMap/KxQMapViewUserPrefs.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQMap/KxQRobotMapMgr.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
const char *UNIT = "src/FWEMap/FWEPaneMap";
}

FWEPaneMap::FWEPaneMap(QWidget *mapWindow, QSplitter *parent, const char *name, int)
    : FWEMainSplitterPane(mapWindow, parent, name != nullptr ? name : "Map Pane"),
      myToolBar(nullptr), myMapWindowPtr(mapWindow), myIsFitPending(false)
{
  QVBoxLayout *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  myToolBar = new QToolBar(this);
  myToolBar->setObjectName(QStringLiteral("FWEPaneMapToolBar"));
  // The map tool bars fill it; until then it takes no room.
  myToolBar->hide();
  layout->addWidget(myToolBar);
  auto *container = new QWidget(this);
  auto *row = new QHBoxLayout(container);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  mySplitter = new QSplitter(Qt::Vertical, container);
  mySplitter->setObjectName(QStringLiteral("FWEPaneMapSplitter"));
  mySplitter->setHandleWidth(std::max(0, style()->pixelMetric(QStyle::PM_SplitterWidth) - 2));
  row->addWidget(mySplitter, 3);
  layout->addWidget(container, 1);
  auto *window = qobject_cast<FWEEditMapWindow *>(mapWindow);
  KxQMapViewUserPrefs *prefs = window != nullptr ? window->mapWindowPrefs() : nullptr;
  myMapView = new FWEMapView(nullptr, prefs, mySplitter, "FWEPaneMapView", window);
  myMapView->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
  myMapView->setLineTypeColor(0, Qt::gray);
  mySplitter->addWidget(myMapView);
  mySplitter->setStretchFactor(0, 3);
  connect(myMapView.data(), &KxQMapViewWidget::resized, this, &FWEPaneMap::handleViewResized);
  connect(myMapView.data(), &KxQMapViewWidget::shown, this, [this] { fitView(); });
  if (window == nullptr)
    return;
  KxQActionsRobot *robotActions = window->robotActions();
  QMainWindow *main = FWEMainWindowServices::existingWindow();
  myDrivePalette =
      new KxQToolBarRobotDrive(robotId(), robotActions, QStringLiteral("ToolBar/RobotDrive"), main,
                               main != nullptr ? static_cast<QWidget *>(main) : this);
  if (robotActions != nullptr)
  {
    connect(robotActions, &KxQActionsRobot::driveToggled, this, &FWEPaneMap::handleDriveToggled);
    if (KxQAction *drive = robotActions->driveAction(false))
      connect(myDrivePalette.data(), &QDockWidget::visibilityChanged, this,
              [this, drive](bool isVisible)
              {
                // Closing the palette itself releases the drive toggle.
                if (!isVisible && drive->isChecked() && !myDrivePalette.isNull() &&
                    !myDrivePalette->isVisible())
                  drive->setChecked(false);
              });
  }
  // Its focus hands the arrow keys to the robot's drive.
  if (KxQArrowKeys *arrowKeys = KxQArrowKeys::getIt())
    arrowKeys->addArrowKeyWidget(KxQArrowKeys::ROBOT_DRIVE_MODE, myDrivePalette.data());
  myDrivePalette->hide();
  myDrivePalette->setFloating(true);
}

FWEPaneMap::~FWEPaneMap()
{
  delete myPanPalette.data();
  delete myDrivePalette.data();
}

void FWEPaneMap::setMap(KxQMap *map)
{
  if (!KXQ_ASSERT_TEXT(!myMapView.isNull(), "myMapView != NULL", UNIT))
    return;
  if (myMapView->map() == map)
    return;
  if (myMapView->map() != nullptr)
    disconnect(myMapView->map(), &KxQMap::mapDataSet, this, &FWEPaneMap::handleMapDataSet);
  myMapView->setMap(map);
  if (map == nullptr)
    return;
  connect(map, &KxQMap::mapDataSet, this, &FWEPaneMap::handleMapDataSet);
  if (map->mapData() != nullptr)
    handleMapDataSet();
  if (myMapView->decorators().isEmpty())
    addDecorators();
}

void FWEPaneMap::handleMapDataSet()
{
  KxQMapData *data = myMapView.isNull() ? nullptr : myMapView->mapData();
  if (data == nullptr)
    return;
  data->connectInitialized(this, SLOT(handleMapDataInit()), nullptr);
  // A file read into the data may change which data lines are editable.
  connect(data, &KxQMapData::readComplete, this, &FWEPaneMap::handleMapDataInit,
          Qt::UniqueConnection);
  if (data->isInitialized())
    handleMapDataInit();
}

void FWEPaneMap::handleMapDataInit()
{
  KxQMapData *data = myMapView.isNull() ? nullptr : myMapView->mapData();
  if (data == nullptr)
    return;
  // Editable data lines and read-only ones are drawn on their own layers.
  const bool isReadOnly = data->isDataLinesReadOnly();
  for (int layer = -40; layer <= -31; ++layer)
    myMapView->setLayerVisible(layer, !isReadOnly);
  for (int layer = -30; layer <= -21; ++layer)
    myMapView->setLayerVisible(layer, isReadOnly);
}

void FWEPaneMap::addDecorators()
{
  // The handles of a selected object: one decorator of each kind.
  const QColor magenta(255, 0, 255);
  auto *resizer = new KxQMapItemUserPrefs(QStringLiteral("resizer"), magenta, 200, false, this);
  auto *poseResizer = new KxQMapItemUserPrefs(QStringLiteral("resizer"), magenta, 150, false, this);
  myMapView->addDecorator(new FWEMapLineDecorator(nullptr, resizer));
  myMapView->addDecorator(new FWEMapPoseDecorator(nullptr, poseResizer));
  myMapView->addDecorator(new FWEMapRectDecorator(nullptr, resizer));
  myMapView->addDecorator(new FWEMapGroupDecorator(nullptr, resizer));
  myMapView->addDecorator(new FWEMapInsertItemDecorator(nullptr, resizer));
}

void FWEPaneMap::polishView()
{
  // Only the first fit: later loads keep the user's view.
  if (myIsFitDone)
    return;
  myIsFitPending = true;
  fitView();
}

void FWEPaneMap::fitView()
{
  if (!myIsFitPending || myMapView.isNull() || myMapView->map() == nullptr)
    return;
  // A view not laid out yet has no size to fit into: its first resize does.
  if (myMapView->width() <= 100 || myMapView->height() <= 100)
    return;
  KxQMap *map = myMapView->map();
  KxQDoubleRect bounds = map->itemsBoundingRect(-100, myMapView.data());
  if (KxQMapData *data = map->mapData())
  {
    if (data->numPoints() > 0)
    {
      const KxQDoubleRect scan = data->boundingRect();
      bounds = KxQ::isZeroBounds(bounds) ? scan : bounds.united(scan);
    }
  }
  if (bounds.maxX <= bounds.minX || bounds.maxY <= bounds.minY)
    return;
  myIsFitPending = false;
  myIsFitDone = true;
  myMapView->updateScreenRect(myMapView->size());
  myMapView->moveAround(bounds, 0.95);
  myIsFitKept = true;
  myFitZoom = myMapView->zoom();
  myFitCenter = myMapView->center();
}

void FWEPaneMap::handleViewResized()
{
  // The window settles its layout (panes, tool bars, maximising) after the
  // first fit: until the user zooms or pans, the fit follows the view's
  // size. A resize keeps the zoom and the centre, but for rounding.
  if (myIsFitKept && !myMapView.isNull())
  {
    const QPointF center = myMapView->center();
    const double zoom = myMapView->zoom();
    myIsFitKept = qAbs(zoom - myFitZoom) <= 1e-9 * myFitZoom &&
                  qAbs(center.x() - myFitCenter.x()) <= 1e-6 &&
                  qAbs(center.y() - myFitCenter.y()) <= 1e-6;
    if (myIsFitKept)
      myIsFitPending = true;
  }
  fitView();
}

FWEMapView *FWEPaneMap::mapViewWidget() const
{
  return myMapView.data();
}

QToolBar *FWEPaneMap::toolBar() const
{
  return myToolBar;
}

FWEToolBarEditableMap *FWEPaneMap::mapToolBar() const
{
  return qobject_cast<FWEToolBarEditableMap *>(myToolBar);
}

void FWEPaneMap::createToolBar()
{
  auto *window = qobject_cast<FWEEditMapWindow *>(myMapWindowPtr.data());
  if (window == nullptr || mapToolBar() != nullptr || window->mapView() == nullptr ||
      window->mapActions() == nullptr)
    return;
  auto *bar = new FWEToolBarEditableMap(window->mapActions(), window->robotActions(),
                                        window->robotToolsActions(), window->robotMapTools(),
                                        QStringLiteral("/MapToolBar"), window,
                                        FWEMainWindowServices::existingWindow(), this, window);
  bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  auto *box = qobject_cast<QVBoxLayout *>(layout());
  if (box != nullptr && myToolBar != nullptr)
  {
    delete box->replaceWidget(myToolBar, bar);
    delete myToolBar;
  }
  else if (box != nullptr)
    box->insertWidget(0, bar);
  myToolBar = bar;
  bar->show();
  connect(window, &FWEEditMapWindow::robotIdOfMiniVigiluxChanged, this,
          &FWEPaneMap::handleRobotIdOfMiniVigiluxChanged, Qt::UniqueConnection);
  if (QAction *pan = bar->panPaletteAction())
    connect(pan, &QAction::toggled, this, &FWEPaneMap::handlePanPaletteToggled);
  bar->setRobotId(window->robotIdOfMiniVigilux());
}

void FWEPaneMap::handlePanPaletteToggled(bool isOn)
{
  auto *window = qobject_cast<FWEEditMapWindow *>(myMapWindowPtr.data());
  if (myPanPalette.isNull() && isOn && window != nullptr && window->mapActions() != nullptr)
  {
    QMainWindow *main = FWEMainWindowServices::existingWindow();
    myPanPalette =
        new KxQToolBarMapPan(window->mapActions(), QStringLiteral("/ToolBar/MapPan/"), main,
                             main != nullptr ? static_cast<QWidget *>(main) : this);
    myPanPalette->setFloating(true);
    // Closing the palette itself releases the toggle.
    connect(myPanPalette.data(), &QDockWidget::visibilityChanged, this,
            [this](bool isVisible)
            {
              FWEToolBarEditableMap *bar = mapToolBar();
              QAction *pan = bar != nullptr ? bar->panPaletteAction() : nullptr;
              if (!isVisible && pan != nullptr && pan->isChecked() && !myPanPalette.isNull() &&
                  !myPanPalette->isVisible())
                pan->setChecked(false);
            });
  }
  if (myPanPalette.isNull())
    return;
  if (isOn)
    myPanPalette->openBeside(window, mapViewWidget());
  else
    myPanPalette->hide();
}

void FWEPaneMap::handleRobotIdOfMiniVigiluxChanged(int, int newRobotId)
{
  if (!myDrivePalette.isNull())
    myDrivePalette->setRobotId(newRobotId);
  FWEToolBarEditableMap *bar = mapToolBar();
  if (bar == nullptr)
    return;
  bar->setRobotId(newRobotId);
  bar->setPanButtonsVisible(newRobotId == 0);
}

void FWEPaneMap::setInitialFocus()
{
  if (!myMapView.isNull())
  {
    myMapView->setFocusPolicy(Qt::StrongFocus);
    myMapView->setFocus(Qt::OtherFocusReason);
  }
  auto *window = qobject_cast<FWEEditMapWindow *>(myMapWindowPtr.data());
  KxQActionsRobot *robotActions = window != nullptr ? window->robotActions() : nullptr;
  if (robotActions != nullptr && robotActions->driveAction(false) != nullptr)
    handleDriveToggled(robotActions->driveAction(false)->isChecked());
}

void FWEPaneMap::releaseFocus()
{
  if (!myMapView.isNull())
  {
    myMapView->clearFocus();
    myMapView->setFocusPolicy(Qt::NoFocus);
  }
  if (!myDrivePalette.isNull())
    myDrivePalette->hide();
}

// ---------------------------------------------------------------- robots

KxQRobotMapMgr *FWEPaneMap::robotMapMgr(int robotId) const
{
  return myRobotMapMgrs.value(robotId).data();
}

FWERobotDataStoreMultiTable *FWEPaneMap::dataStoreTable() const
{
  return myDataStoreTable.data();
}

KxQToolBarRobotDrive *FWEPaneMap::drivePalette() const
{
  return myDrivePalette.data();
}

KxQToolBarMapPan *FWEPaneMap::panPalette() const
{
  return myPanPalette.data();
}

void FWEPaneMap::setRobotItemsVisible(int robotId, bool isVisible)
{
  auto *window = qobject_cast<FWEEditMapWindow *>(myMapWindowPtr.data());
  if (!KXQ_ASSERT_TEXT(window != NULL, "mapWindow() != NULL", UNIT))
    return;
  KxQRobotToolkit *toolkit = nullptr;
  if (isVisible && robotId != 0)
  {
    toolkit = KxQRobotToolkit::getIt(robotId);
    KXQ_ASSERT_TEXT(toolkit != NULL, "toolkit != NULL", UNIT);
  }
  if (toolkit != nullptr)
  {
    if (toolkit->parentRobotId() != 0)
    {
      myParentRobotId = toolkit->parentRobotId();
      createRobotMapMgr(myParentRobotId, true);
    }
    createRobotMapMgr(robotId, false);
    if (!myIsStatusCreated)
      createStatusArea();
    if (myRobotBox != nullptr)
      myRobotBox->setRobotData(toolkit->getRobotData());
    if (mySecondRobotBox != nullptr)
      mySecondRobotBox->setRobotData(toolkit->getRobotData());
    setDataStoreRobotId(robotId);
    if (myStatusArea != nullptr)
      myStatusArea->show();
    resizePanes(robotId, true);
    if (FWEToolBarEditableMap *bar = mapToolBar())
      bar->setPanButtonsVisible(false);
    return;
  }
  if (myParentRobotId != 0)
  {
    removeRobotMapMgr(myParentRobotId);
    myParentRobotId = 0;
  }
  removeRobotMapMgr(robotId);
  saveDataStorePaneSizes();
  if (myStatusArea != nullptr)
    myStatusArea->hide();
  if (myRobotBox != nullptr)
    myRobotBox->setRobotData(nullptr);
  if (mySecondRobotBox != nullptr)
    mySecondRobotBox->setRobotData(nullptr);
  if (!myDrivePalette.isNull())
    myDrivePalette->hide();
  if (!myPanPalette.isNull())
    myPanPalette->hide();
  setDataStoreRobotId(0);
  resizePanes(0, false);
  if (FWEToolBarEditableMap *bar = mapToolBar())
    bar->setPanButtonsVisible(true);
}

void FWEPaneMap::createRobotMapMgr(int robotId, bool isParent)
{
  if (!KXQ_ASSERT_TEXT(robotId != KxQ::NULL_ROBOT_ID, "robotId != KxQ::NULL_ROBOT_ID", UNIT))
    return;
  if (!myRobotMapMgrs.value(robotId).isNull())
    return;
  if (myMapView.isNull())
    return;
  auto *manager = new KxQRobotMapMgr(robotId, myMapView->map(), myMapView->mapData(),
                                     myMapView->userPrefs(), this, nullptr, isParent, false);
  myRobotMapMgrs.insert(robotId, manager);
  if (manager->isRobotItemCreated())
    handleRobotMapItemsCreated(robotId);
  else
    connect(manager, &KxQRobotMapMgr::robotMapItemsCreated, this,
            &FWEPaneMap::handleRobotMapItemsCreated);
}

void FWEPaneMap::removeRobotMapMgr(int robotId)
{
  auto dropManager = [this](KxQRobotMapMgr *manager)
  {
    if (manager == nullptr)
      return;
    disconnect(manager, nullptr, this, nullptr);
    manager->deleteLater();
  };
  if (myRobotMapMgrs.contains(robotId))
  {
    dropManager(myRobotMapMgrs.take(robotId).data());
    return;
  }
  if (robotId != 0)
    return;
  for (const QPointer<KxQRobotMapMgr> &manager : myRobotMapMgrs)
    dropManager(manager.data());
  myRobotMapMgrs.clear();
}

void FWEPaneMap::replaceRobotId(int oldRobotId, int newRobotId)
{
  if (!myRobotMapMgrs.contains(oldRobotId))
    return;
  // The old robot's items go with its manager; the new id gets its own.
  KxQRobotMapMgr *manager = myRobotMapMgrs.take(oldRobotId).data();
  if (manager == nullptr)
    return;
  disconnect(manager, nullptr, this, nullptr);
  manager->deleteLater();
  if (oldRobotId == myParentRobotId)
    myParentRobotId = 0;
  setRobotItemsVisible(newRobotId, true);
}

void FWEPaneMap::handleRobotMapItemsCreated(int robotId)
{
  if (!KXQ_ASSERT_TEXT(!myMapView.isNull() && myMapView->map() != nullptr,
                       "(myMapView != NULL) && (myMapView->map() != NULL)", UNIT))
    return;
  KxQRobotMapMgr *manager = robotMapMgr(robotId);
  if (!KXQ_ASSERT_TEXT(manager != NULL, "robotMapMgr != NULL", UNIT))
    return;
  manager->setRobotVisibleInView(myMapView.data(), true, false);
  manager->setAuxItemsVisibleInView(myMapView.data(), true, false);
  manager->setEnabled(true);
  const QList<int> layers = manager->layerIds();
  for (int layer : QSet<int>(layers.begin(), layers.end()))
  {
    myMapView->setLayerVisible(layer, true);
    myMapView->setLayerPickable(layer, layer == 50);
  }
  KxQMapCoordItem *item = myMapView->map()->findRobotItem(robotId);
  if (item == nullptr)
    item = manager->robotItem();
  if (item == nullptr)
    return;
  KxQMapViewUserPrefs *prefs = myMapView->userPrefs();
  if (prefs != nullptr && prefs->isCenterRobot())
    myMapView->setTrackingRobot(item, 12.0);
  else
    myMapView->centerOnItem(item, 12.0);
}

void FWEPaneMap::createStatusArea()
{
  if (!KXQ_ASSERT_TEXT(mySplitter != NULL, "mySplitter != NULL", UNIT))
    return;
  myIsStatusCreated = true;
  auto *window = qobject_cast<FWEEditMapWindow *>(myMapWindowPtr.data());
  myStatusArea = new QWidget(mySplitter);
  myStatusArea->setObjectName(QStringLiteral("FWEPaneMapStatusArea"));
  auto *grid = new QGridLayout(myStatusArea);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->setSpacing(0);
  auto *line = new QFrame(myStatusArea);
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  grid->addWidget(line, 0, 0);
  int flags = 6;
  if (window != nullptr && window->mapWindowPrefs() != nullptr &&
      window->mapWindowPrefs()->isShowExtendedStatus())
    flags |= 8;
  myRobotBox =
      new KxQRobotBox(nullptr, myStatusArea, nullptr, Qt::WindowFlags(), 1, flags, QString(), 0);
  myRobotBox->setSizePolicy(myRobotBox->sizePolicy().horizontalPolicy(),
                            QSizePolicy::MinimumExpanding);
  connect(myRobotBox, &KxQRobotBox::aboutToToggleShowExtendedStatus, this,
          &FWEPaneMap::handleAboutToToggleShowExtendedStatus);
  connect(myRobotBox, &KxQRobotBox::showExtendedStatusToggled, this,
          &FWEPaneMap::handleShowExtendedStatusToggled);
  grid->addWidget(myRobotBox, 0, 1);
  grid->setColumnMinimumWidth(2, 8);
  mySecondRobotBox =
      new KxQRobotBox(nullptr, myStatusArea, nullptr, Qt::WindowFlags(), 2, 1, QString(), 0);
  mySecondRobotBox->setSizePolicy(mySecondRobotBox->sizePolicy().horizontalPolicy(),
                                  QSizePolicy::MinimumExpanding);
  grid->addWidget(mySecondRobotBox, 0, 3, Qt::AlignTop);
  mySplitter->insertWidget(0, myStatusArea);
  FWEToolBarEditableMap *bar = mapToolBar();
  myDataStoreTable =
      new FWERobotDataStoreMultiTable(nullptr, bar != nullptr ? bar->monitorText() : QString());
  myDataStoreTable->setObjectName(QStringLiteral("FWEPaneMapDataStoreTable"));
  mySplitter->addWidget(myDataStoreTable);
  mySplitter->setStretchFactor(mySplitter->indexOf(myDataStoreTable), 1);
  updateGeometry();
}

void FWEPaneMap::setDataStoreRobotId(int robotId)
{
  if (myDataStoreTable.isNull())
    return;
  KxQRobotToolkit *toolkit = robotId != 0 ? KxQRobotToolkit::getIt(robotId) : nullptr;
  myDataStoreTable->setRobotId(
      toolkit != nullptr && toolkit->getDataStoreData() != nullptr ? robotId : 0);
}

void FWEPaneMap::resizePanes(int robotId, bool isVisible)
{
  if (!KXQ_ASSERT_TEXT(mySplitter != NULL, "mySplitter != NULL", UNIT))
    return;
  // Before the first robot the splitter holds the map view alone.
  if (!myIsStatusCreated)
    return;
  const int viewHeight = myMapView.isNull() ? 100 : myMapView->height();
  KxQRobotToolkit *toolkit = robotId != 0 ? KxQRobotToolkit::getIt(robotId) : nullptr;
  if (isVisible && toolkit != nullptr)
  {
    const bool hasDataStore = toolkit->getDataStoreData() != nullptr;
    if (myDataStorePaneSizes.isEmpty())
    {
      const int s = myRobotBox != nullptr ? myRobotBox->height() : -1;
      int t = 40;
      if (hasDataStore && !myDataStoreTable.isNull())
      {
        QScrollBar *bar = myDataStoreTable->findChild<QScrollBar *>();
        if (bar != nullptr && bar->orientation() == Qt::Horizontal && bar->isVisible())
          t = bar->height() + 40;
      }
      myDataStorePaneSizes = {s, std::max(viewHeight - t - s, 100), hasDataStore ? t : 0,
                              hasDataStore ? 0 : t};
    }
    mySplitter->setSizes(myDataStorePaneSizes);
    return;
  }
  mySplitter->setSizes({0, std::max(viewHeight, 100), 0, 0});
}

void FWEPaneMap::saveDataStorePaneSizes()
{
  if (!myDataStoreTable.isNull() && myDataStoreTable->isVisibleTo(this))
    myDataStorePaneSizes = mySplitter->sizes();
}

void FWEPaneMap::handleAboutToToggleShowExtendedStatus(bool isOn)
{
  if (!KXQ_ASSERT_TEXT(mySplitter != NULL, "mySplitter != NULL", UNIT))
    return;
  if (isOn)
  {
    if (!myExtendedPaneSizes.isEmpty())
      myCompactPaneSizes = mySplitter->sizes();
  }
  else
    myExtendedPaneSizes = mySplitter->sizes();
}

void FWEPaneMap::handleShowExtendedStatusToggled(bool isOn)
{
  if (!KXQ_ASSERT_TEXT(mySplitter != NULL, "mySplitter != NULL", UNIT))
    return;
  if (isOn)
  {
    if (!myExtendedPaneSizes.isEmpty())
      mySplitter->setSizes(myExtendedPaneSizes);
  }
  else if (!myCompactPaneSizes.isEmpty())
    mySplitter->setSizes(myCompactPaneSizes);
  else
    applyDefaultPaneSizes();
  auto *window = qobject_cast<FWEEditMapWindow *>(myMapWindowPtr.data());
  if (window != nullptr && window->mapWindowPrefs() != nullptr)
    window->mapWindowPrefs()->setShowExtendedStatus(isOn);
}

void FWEPaneMap::applyDefaultPaneSizes()
{
  if (!KXQ_ASSERT_TEXT(mySplitter != NULL, "mySplitter != NULL", UNIT))
    return;
  int a = 0;
  if (myStatusArea != nullptr)
  {
    myStatusArea->adjustSize();
    a = myStatusArea->height();
  }
  const int b = !myDataStoreTable.isNull() && myDataStoreTable->isVisibleTo(this)
                    ? myDataStoreTable->height()
                    : 0;
  mySplitter->setSizes({a, height() - b - a, b});
}

void FWEPaneMap::handleDriveToggled(bool isOn)
{
  if (myDrivePalette.isNull())
    return;
  FWEMainWindowServices *main = FWEMainWindowServices::existingIt();
  const bool isActive = main != nullptr && main->activeEditWindow() == myMapWindowPtr.data();
  if (!isActive || !isOn)
  {
    myDrivePalette->hide();
    return;
  }
  myDrivePalette->adjustSize();
  myDrivePalette->openBeside(myMapWindowPtr.data(), mapViewWidget());
  myDrivePalette->activateWindow();
  myDrivePalette->setFocus(Qt::OtherFocusReason);
}
