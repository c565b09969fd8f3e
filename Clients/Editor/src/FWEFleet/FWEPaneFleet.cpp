#include "FWEFleet/FWEPaneFleet.h"

#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWEFleet/FWEEditFleetWindow.h"
#include "FWEFleet/FWEEditFleetWindowUserPrefs.h"
#include "KxQMap/KxQMapRobotPrototypeMgr.h"
#include "FWEFleet/FWEDashboards.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWEWidgets/FWERobotDataStoreMultiTable.h"
#include "FWEFleet/FWEPaneFleetRobotGrid.h"
#include "FWEFleet/FWEPaneFleetUserPrefs.h"
#include "FWEFleet/FWEToolBarFleet.h"
#include "FWEFleet/FWEMapViewFleetModeManager.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQActionsMap.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionsRobot.h"
#include "KxQGui/KxQArrowKeys.h"
#include "KxQGui/KxQRobotBox.h"
#include "KxQGui/KxQToolBarMapPan.h"
#include "KxQGui/KxQToolBarRobotDrive.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapRobot.h"
#include "KxQMap/KxQMapViewShowInitialHandler.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQMap/KxQRobotMapMgr.h"
#include "KxQRobot/KxQQueueData.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQSubRobotListData.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
const char *const UNIT = "FWEFleet/FWEPaneFleet";
}

namespace fwe_pane_fleet
{
const int ALL_LAYERS = -100;
const double FIT_RATIO = 0.95;
const double MIN_PIXELS = 22.0;
const double GOAL_HALF_SIZE = 200.0;

QPointF rectCenter(const KxQDoubleRect &rect)
{
  return QPointF((rect.minX + rect.maxX) / 2.0, (rect.minY + rect.maxY) / 2.0);
}
} // namespace fwe_pane_fleet

using namespace fwe_pane_fleet;

FWEPaneFleet::FWEPaneFleet(QWidget *fleetWindow, QWidget *parent, const char *name)
    : FWEMainSplitterPane(fleetWindow, parent != nullptr ? parent : fleetWindow,
                          name != nullptr ? name : "Map Pane"),
      myTopSplitter(nullptr), myBottomSplitter(nullptr), myRobotsDashboard(nullptr),
      myRobotGrid(nullptr), myListRefusedLabel(nullptr), myToolBar(nullptr), myMapView(nullptr),
      myMapActions(nullptr), myIsRobotDetailsCreated(false), myStatusContainer(nullptr),
      myRobotBox(nullptr), mySecondRobotBox(nullptr), myDataStoreTable(nullptr), myPaneRobotId(0),
      mySelectedRobotId(0), myIsLoading(false)
{
  if (FWEMainWindowServices *main = FWEMainWindowServices::existingIt())
    myUserPrefsPtr = qobject_cast<FWEPaneFleetUserPrefs *>(main->userPrefsOfType(14));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FWEEditFleetWindow *window = FWEMainSplitterPane::fleetWindow();
  if (!KXQ_ASSERT_TEXT(window != nullptr, "fleetWindow() != NULL", UNIT))
    return;
  KXQ_ASSERT_TEXT(!myUserPrefsPtr.isNull(), "myUserPrefsPtr", UNIT);

  myMapActions = new KxQActionsMap(0, this, this, true, false);
  myTopSplitter = new QSplitter(Qt::Vertical, this);
  myTopSplitter->setHandleWidth(qMax(1, myTopSplitter->handleWidth() - 2));
  layout->addWidget(myTopSplitter);
  auto *top = new QWidget(myTopSplitter);
  auto *topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  myRobotsDashboard = new FWERobotsDashboardWidget(myUserPrefsPtr.data(), top);
  myRobotGrid = new FWEPaneFleetRobotGrid(myUserPrefsPtr.data(), top);
  myListRefusedLabel = new QLabel(top);
  myListRefusedLabel->setObjectName(QStringLiteral("listRefused"));
  myListRefusedLabel->setTextFormat(Qt::PlainText);
  myListRefusedLabel->setWordWrap(true);
  myListRefusedLabel->setStyleSheet(QStringLiteral("QLabel { color: #b00000; padding: 4px; }"));
  myListRefusedLabel->hide();
  topLayout->addWidget(myListRefusedLabel);
  topLayout->addWidget(myRobotsDashboard);
  topLayout->addWidget(myRobotGrid, 1);
  connect(myRobotGrid, &FWEPaneFleetRobotGrid::selectedRobotChanged, this,
          &FWEPaneFleet::setSelectedRobot);
  connect(myRobotGrid, &FWEPaneFleetRobotGrid::robotDoubleClicked, this,
          &FWEPaneFleet::setCenterOnRobot);
  myTopSplitter->addWidget(top);
  auto *bottom = new QWidget(myTopSplitter);
  auto *bottomLayout = new QVBoxLayout(bottom);
  bottomLayout->setContentsMargins(0, 0, 0, 0);
  myBottomSplitter = new QSplitter(Qt::Vertical, bottom);
  myBottomSplitter->setHandleWidth(qMax(1, myBottomSplitter->handleWidth() - 2));
  myTopSplitter->addWidget(bottom);
  myTopSplitter->setStretchFactor(1, 3);
  connect(myTopSplitter, &QSplitter::splitterMoved, this, &FWEPaneFleet::handleTopSplitterMoved);
  connect(myBottomSplitter, &QSplitter::splitterMoved, this,
          &FWEPaneFleet::handleBottomSplitterMoved);

  myMapView = new KxQMapViewWidget(static_cast<KxQMap *>(nullptr), window->userPrefs(), this,
                                   nullptr, true, 1);
  myMapView->setRobotId(myPaneRobotId);
  QPalette palette = myMapView->palette();
  palette.setBrush(QPalette::All, myMapView->backgroundRole(), QBrush(Qt::white));
  palette.setBrush(QPalette::All, myMapView->foregroundRole(), QBrush(Qt::black));
  myMapView->setPalette(palette);
  for (int layer = -40; layer <= -31; ++layer)
    myMapView->setLayerVisible(layer, false);
  for (int layer = -30; layer <= -21; ++layer)
    myMapView->setLayerVisible(layer, true);
  myMapView->setLineTypeColor(0, Qt::gray);
  myMapView->resize(300, 300);
  myMapView->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
  myBottomSplitter->addWidget(myMapView);
  myBottomSplitter->setStretchFactor(0, 3);
  KxQArrowKeys *arrowKeys = KxQArrowKeys::getIt();
  if (arrowKeys != nullptr && arrowKeys->arrowKeyWidget(KxQArrowKeys::MAP_MODE) == nullptr)
    arrowKeys->addArrowKeyWidget(KxQArrowKeys::MAP_MODE, myMapView);

  myToolBar =
      new FWEToolBarFleet(myMapActions, window->robotActions(), window->robotToolsActions(),
                          window->robotMapToolsActions(), QStringLiteral("/FleetMapToolBar"), this,
                          FWEMainWindowServices::existingWindow(), bottom);
  bottomLayout->addWidget(myToolBar);
  bottomLayout->addWidget(myBottomSplitter, 1);

  // The floating drive tool bar and pan palette, hidden until asked for.
  FWEMainWindowServices *main = FWEMainWindowServices::existingIt();
  QMainWindow *mainWindow = FWEMainWindowServices::existingWindow();
  QWidget *paletteParent = mainWindow != nullptr ? static_cast<QWidget *>(mainWindow) : this;
  KxQActionsRobot *robotActions = window->robotActions();
  myDriveToolBar = new KxQToolBarRobotDrive(0, robotActions, QStringLiteral("ToolBar/RobotDrive"),
                                            mainWindow, paletteParent);
  if (robotActions != nullptr)
  {
    // The tool bar's Drive button is the set's second drive action.
    myDriveAction = robotActions->driveAction(false);
    connect(robotActions, &KxQActionsRobot::driveToggled, this, &FWEPaneFleet::handleDriveToggled);
  }
  if (arrowKeys != nullptr && arrowKeys->arrowKeyWidget(KxQArrowKeys::ROBOT_DRIVE_MODE) == nullptr)
    arrowKeys->addArrowKeyWidget(KxQArrowKeys::ROBOT_DRIVE_MODE, myDriveToolBar.data());
  if (!myDriveAction.isNull())
  {
    connect(myDriveToolBar.data(), &QDockWidget::visibilityChanged, this,
            [this](bool isVisible)
            {
              // Closing the tool bar itself releases the Drive button.
              if (!myDriveAction.isNull() && !myDriveToolBar.isNull() &&
                  isVisible == myDriveToolBar->isVisible())
                myDriveAction->setChecked(isVisible);
            });
  }
  myDriveToolBar->hide();
  myDriveToolBar->setFloating(true);

  myPanPalette = new KxQToolBarMapPan(myMapActions, QStringLiteral("/ToolBar/PanPalette"),
                                      mainWindow, paletteParent);
  myPanPalette->setMapView(myMapView);
  if (QAction *pan = myToolBar->panPaletteAction())
  {
    connect(pan, &QAction::toggled, this, &FWEPaneFleet::handlePanPaletteButtonToggled);
    connect(myPanPalette.data(), &QDockWidget::visibilityChanged, this,
            [this, pan](bool isVisible)
            {
              if (!myPanPalette.isNull() && isVisible == myPanPalette->isVisible())
                pan->setChecked(isVisible);
            });
  }
  myPanPalette->hide();
  myPanPalette->setFloating(true);

  if (main != nullptr)
  {
    KxQMainWindowUserPrefs *mainPrefs = main->hasUserPrefs() ? main->userPrefs() : nullptr;
    myToolBar->setToolButtonStyle(mainPrefs != nullptr && !mainPrefs->isShowToolBarLabels()
                                      ? Qt::ToolButtonIconOnly
                                      : Qt::ToolButtonTextUnderIcon);
    connect(mainWindow, &QMainWindow::toolButtonStyleChanged, myToolBar,
            &QToolBar::setToolButtonStyle);
  }

  KxQEnv *env = KxQEnv::getIt();
  connect(env, &KxQEnv::aboutToDeleteMapData, this, &FWEPaneFleet::handleAboutToDeleteMapData);
  connect(env, &KxQEnv::robotToolkitShutdown, this, &FWEPaneFleet::handleRobotToolkitShutdown);
  connect(env, &KxQEnv::robotToolkitInitialized, this,
          &FWEPaneFleet::handleRobotToolkitInitialized);
}

FWEPaneFleet::~FWEPaneFleet()
{
  // The palettes live in the main window.
  delete myDriveToolBar.data();
  delete myPanPalette.data();
  delete myShowInitialHandler.data();
  if (myMapView != nullptr)
    myMapView->setMap(nullptr);
  delete myModeManager.data();
  for (MapInfo *info : myMapInfos)
  {
    qDeleteAll(info->managers);
    if (!info->map.isNull())
      info->map->destroy();
    delete info;
  }
  myMapInfos.clear();
}

KxQMapView *FWEPaneFleet::mapView()
{
  return myMapView;
}

QWidget *FWEPaneFleet::mapViewQWidget()
{
  return myMapView;
}

QObject *FWEPaneFleet::editableModeManager()
{
  if (myModeManager.isNull() && myMapView != nullptr)
  {
    myModeManager = new FWEMapViewFleetModeManager(ownerWindow(), this, this);
    myModeManager->setRobotId(mySelectedRobotId);
    // Ctrl+Shift+L and Ctrl+Shift+D toggle the robots' labels and items.
    if (FWEEditFleetWindow *window = FWEMainSplitterPane::fleetWindow())
      myModeManager->setRobotDetailsHandler(new FWEMapViewKeyRobotDetailsHandler(
          window, int(Qt::ControlModifier | Qt::ShiftModifier)));
  }
  return myModeManager.data();
}

void FWEPaneFleet::connectToMapView()
{
  editableModeManager();
  if (myMapActions != nullptr)
    myMapActions->connectToMapView();
  if (myToolBar != nullptr)
    myToolBar->connectToMapView();
}

KxQRobotMapMgr *FWEPaneFleet::robotMapMgr(const QString &mapName, int robotId) const
{
  MapInfo *info = myMapInfos.value(mapName, nullptr);
  return info != nullptr ? info->managers.value(robotId, nullptr) : nullptr;
}

QList<KxQMapItem *> FWEPaneFleet::highlightedItems() const
{
  QList<KxQMapItem *> items;
  for (const QPointer<KxQMapItem> &item : myHighlightedItems)
    if (!item.isNull())
      items << item.data();
  return items;
}

bool FWEPaneFleet::isRobotInFleet(int robotId)
{
  if (robotId == 0)
    return false;
  if (robotId == myPaneRobotId)
    return true;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  return toolkit != nullptr && toolkit->centralServerId() == myPaneRobotId;
}

KxQRobotMapMgr *FWEPaneFleet::createRobotMapMgr(int robotId, KxQMap *map)
{
  if (robotId == 0)
    return nullptr;
  if (map == nullptr)
  {
    qWarning("FWEPaneFleet::createRobotMapMgr(%i) null map", robotId);
    return nullptr;
  }
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return nullptr;
  return new KxQRobotMapMgr(robotId, map, myMapView->userPrefs(), this, nullptr,
                            toolkit->isCentralServer(), true);
}

void FWEPaneFleet::bindFleetToolkits()
{
  KxQEnv *env = KxQEnv::getIt();
  for (int id : env->robotIds(false))
  {
    if (!isRobotInFleet(id))
      continue;
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(id);
    if (toolkit == nullptr)
      continue;
    connect(toolkit, &KxQRobotToolkit::mapDataLoaded, this, &FWEPaneFleet::handleMapDataLoaded,
            Qt::UniqueConnection);
    const QString mapName = env->robotMapName(id);
    if (!mapName.isNull() && env->findMapData(mapName) != nullptr)
      handleMapDataLoaded(mapName, false);
  }
}

void FWEPaneFleet::showListRefusal(const QString &text)
{
  if (myListRefusedLabel == nullptr)
    return;
  myListRefusedLabel->setText(text);
  myListRefusedLabel->setVisible(!text.isEmpty());
}

void FWEPaneFleet::setRobotId(int robotId)
{
  if (!myQueueDataPtr.isNull())
    disconnect(myQueueDataPtr.data(), nullptr, this, nullptr);
  myQueueDataPtr = nullptr;
  if (!myRobotListPtr.isNull())
    disconnect(myRobotListPtr.data(), &KxQSubRobotListData::listRefused, this,
               &FWEPaneFleet::showListRefusal);
  myRobotListPtr = nullptr;
  showListRefusal(QString());
  KxQEnv *env = KxQEnv::getIt();
  if (myPaneRobotId != 0)
    for (int id : env->robotIds(false))
      if (isRobotInFleet(id))
        if (KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(id))
          disconnect(toolkit, nullptr, this, nullptr);
  myPaneRobotId = robotId;
  if (myMapView != nullptr)
    myMapView->setRobotId(robotId);
  setEnabled(robotId != 0);
  if (robotId == 0 || myMapView == nullptr)
    return;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "newToolkit != NULL", UNIT))
    return;
  myQueueDataPtr = toolkit->getQueueData();
  if (!myQueueDataPtr.isNull())
    connect(myQueueDataPtr.data(), &QAbstractItemModel::dataChanged, this,
            &FWEPaneFleet::onQueueDataChanged);
  if (KxQMapData *mapData =
          toolkit->getMapData(this, SLOT(handleMapDataLoaded(const QString &, bool))))
    handleMapDataLoaded(mapData->mapId(), false);
  bindFleetToolkits();
  if (myRobotsDashboard != nullptr && myRobotGrid != nullptr)
  {
    if (toolkit->isCentralServer())
    {
      myRobotsDashboard->setRobotId(robotId);
      KxQSubRobotListData *list = toolkit->getSubRobotListData();
      myRobotGrid->setRobotListData(robotId, list);
      showListRefusal(list != nullptr ? list->refusal() : QString());
      if (list != nullptr)
      {
        myRobotListPtr = list;
        connect(list, &KxQSubRobotListData::listRefused, this, &FWEPaneFleet::showListRefusal,
                Qt::UniqueConnection);
      }
      myRobotsDashboard->show();
      myRobotGrid->show();
    }
    else
    {
      const bool wasVisible = myRobotsDashboard->isVisible();
      showListRefusal(QString());
      myRobotsDashboard->hide();
      myRobotGrid->hide();
      if (wasVisible)
      {
        QList<int> sizes = myTopSplitter->sizes();
        if (!sizes.isEmpty())
          sizes[0] = 0;
        myTopSplitter->setSizes(sizes);
      }
    }
  }
  restoreTopSplitter();
}

void FWEPaneFleet::replaceRobotId(int oldRobotId, int newRobotId)
{
  if (oldRobotId == myPaneRobotId)
    setRobotId(newRobotId);
}

void FWEPaneFleet::setInitialFocus()
{
  if (myMapView == nullptr)
    return;
  myMapView->setFocusPolicy(Qt::StrongFocus);
  myMapView->setFocus(Qt::OtherFocusReason);
  if (!myDriveAction.isNull())
    handleDriveToggled(myDriveAction->isChecked());
}

void FWEPaneFleet::releaseFocus()
{
  if (myMapView == nullptr)
    return;
  myMapView->clearFocus();
  myMapView->setFocusPolicy(Qt::NoFocus);
  if (!myDriveToolBar.isNull())
    myDriveToolBar->hide();
}

KxQToolBarRobotDrive *FWEPaneFleet::driveToolBar() const
{
  return myDriveToolBar.data();
}

KxQToolBarMapPan *FWEPaneFleet::panPalette() const
{
  return myPanPalette.data();
}

KxQMapViewShowInitialHandler *FWEPaneFleet::showInitialHandler() const
{
  return myShowInitialHandler.data();
}

void FWEPaneFleet::handleMapViewCreated()
{
  if (!myPanPalette.isNull())
    myPanPalette->setMapView(myMapView);
}

void FWEPaneFleet::handleDriveToggled(bool isOn)
{
  if (myDriveToolBar.isNull())
    return;
  FWEMainWindowServices *main = FWEMainWindowServices::existingIt();
  const bool isActive = main != nullptr && fleetWindow() != nullptr &&
                        main->activeEditWindow() == static_cast<QWidget *>(fleetWindow());
  if (!isActive || !isOn)
  {
    myDriveToolBar->hide();
    return;
  }
  myDriveToolBar->openBeside(fleetWindow(), myMapView);
  myDriveToolBar->activateWindow();
  myDriveToolBar->setFocus(Qt::OtherFocusReason);
}

void FWEPaneFleet::handlePanPaletteButtonToggled(bool isOn)
{
  if (myPanPalette.isNull())
    return;
  if (isOn)
    myPanPalette->openBeside(fleetWindow(), myMapView);
  else
    myPanPalette->hide();
}

// ---------------------------------------------------------- robot details

void FWEPaneFleet::createRobotDetailsWidgets()
{
  if (!KXQ_ASSERT_TEXT(myBottomSplitter != nullptr, "myBottomSplitter != NULL", UNIT))
    return;
  myIsRobotDetailsCreated = true;
  FWEEditFleetWindow *window = fleetWindow();
  myStatusContainer = new QWidget(myBottomSplitter);
  myStatusContainer->setObjectName(QStringLiteral("FWEPaneFleetStatus"));
  myStatusContainer->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
  auto *layout = new QHBoxLayout(myStatusContainer);
  layout->setContentsMargins(2, 2, 2, 2);
  int options = 6;
  if (window != nullptr && window->userPrefs() != nullptr &&
      window->userPrefs()->isShowExtendedStatus())
    options |= 8;
  myRobotBox = new KxQRobotBox(nullptr, myStatusContainer, nullptr, Qt::WindowFlags(), 1, options,
                               QString(), 0);
  myRobotBox->setSizePolicy(myRobotBox->sizePolicy().horizontalPolicy(),
                            QSizePolicy::MinimumExpanding);
  connect(myRobotBox, &KxQRobotBox::aboutToToggleShowExtendedStatus, this,
          &FWEPaneFleet::handleAboutToToggleShowExtendedStatus);
  connect(myRobotBox, &KxQRobotBox::showExtendedStatusToggled, this,
          &FWEPaneFleet::handleShowExtendedStatusToggled);
  layout->addWidget(myRobotBox);
  mySecondRobotBox =
      new KxQRobotBox(nullptr, myStatusContainer, nullptr, Qt::WindowFlags(), 2, 1, QString(), 0);
  layout->addWidget(mySecondRobotBox, 0, Qt::AlignTop);
  myBottomSplitter->addWidget(myStatusContainer);
  myDataStoreTable = new FWERobotDataStoreMultiTable(
      nullptr, myToolBar != nullptr ? myToolBar->monitorText() : QString());
  myDataStoreTable->setObjectName(QStringLiteral("FWEPaneFleetDataStoreTable"));
  myBottomSplitter->addWidget(myDataStoreTable);
  myBottomSplitter->setStretchFactor(myBottomSplitter->indexOf(myDataStoreTable), 2);
}

void FWEPaneFleet::setRobotItemsVisible(int robotId, bool isVisible)
{
  KxQRobotToolkit *toolkit = robotId != 0 ? KxQRobotToolkit::getIt(robotId) : nullptr;
  bool isShown = isVisible && robotId != 0;
  if (isShown && !KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    isShown = false;
  if (isShown)
  {
    if (!myIsRobotDetailsCreated)
      createRobotDetailsWidgets();
    if (myRobotBox != nullptr)
      myRobotBox->setRobotData(toolkit->getRobotData());
    if (mySecondRobotBox != nullptr)
      mySecondRobotBox->setRobotData(toolkit->getRobotData());
    setDataStoreRobotId(robotId);
    if (myStatusContainer != nullptr)
      myStatusContainer->show();
    adjustBottomSplitter(robotId);
  }
  else
  {
    if (myDataStoreTable != nullptr && myDataStoreTable->isVisible() && myBottomSplitter != nullptr)
      myEstablishedBottomSizes = myBottomSplitter->sizes();
    if (myStatusContainer != nullptr)
      myStatusContainer->hide();
    if (myRobotBox != nullptr)
      myRobotBox->setRobotData(nullptr);
    if (mySecondRobotBox != nullptr)
      mySecondRobotBox->setRobotData(nullptr);
    if (!myDriveToolBar.isNull())
      myDriveToolBar->hide();
    if (!myPanPalette.isNull())
      myPanPalette->hide();
    setDataStoreRobotId(0);
  }
  if (myToolBar != nullptr)
    myToolBar->setRobotActionsVisible(isShown);
}

void FWEPaneFleet::setDataStoreRobotId(int robotId)
{
  if (myDataStoreTable == nullptr)
    return;
  KxQRobotToolkit *toolkit = robotId != 0 ? KxQRobotToolkit::getIt(robotId) : nullptr;
  myDataStoreTable->setRobotId(
      toolkit != nullptr && toolkit->getDataStoreData() != nullptr ? robotId : 0);
}

void FWEPaneFleet::adjustBottomSplitter(int robotId)
{
  if (!KXQ_ASSERT_TEXT(myBottomSplitter != nullptr, "myBottomSplitter != NULL", UNIT))
    return;
  if (!myEstablishedBottomSizes.isEmpty())
    return;
  KxQRobotToolkit *toolkit = robotId != 0 ? KxQRobotToolkit::getIt(robotId) : nullptr;
  const bool hasDataStore = toolkit != nullptr && toolkit->getDataStoreData() != nullptr;
  const int h = myRobotBox != nullptr ? myRobotBox->height() : -1;
  const int v = myMapView != nullptr ? myMapView->height() : 0;
  int t = 40;
  if (hasDataStore && myDataStoreTable != nullptr)
    for (QScrollBar *bar : myDataStoreTable->findChildren<QScrollBar *>())
      if (bar->orientation() == Qt::Horizontal && bar->isVisible())
      {
        t += bar->height();
        break;
      }
  myEstablishedBottomSizes = {std::max(v - t - h, 100), h, hasDataStore ? t : 0};
  myBottomSplitter->setSizes(myEstablishedBottomSizes);
}

void FWEPaneFleet::setDefaultBottomSplitterSizes()
{
  if (!KXQ_ASSERT_TEXT(myBottomSplitter != nullptr, "myBottomSplitter != NULL", UNIT))
    return;
  int s = 0;
  if (myStatusContainer != nullptr)
  {
    myStatusContainer->adjustSize();
    s = myStatusContainer->height();
  }
  const int d =
      myDataStoreTable != nullptr && myDataStoreTable->isVisible() ? myDataStoreTable->height() : 0;
  myBottomSplitter->setSizes({myBottomSplitter->height() - d - s, s, d});
}

void FWEPaneFleet::handleAboutToToggleShowExtendedStatus(bool isOn)
{
  if (myBottomSplitter == nullptr)
    return;
  QSizePolicy::Policy policy = QSizePolicy::MinimumExpanding;
  if (isOn)
  {
    if (!myExtendedBottomSizes.isEmpty())
      myNormalBottomSizes = myBottomSplitter->sizes();
  }
  else
  {
    myExtendedBottomSizes = myBottomSplitter->sizes();
    policy = QSizePolicy::Fixed;
  }
  for (QWidget *widget : {static_cast<QWidget *>(myRobotBox), myStatusContainer})
    if (widget != nullptr)
      widget->setSizePolicy(widget->sizePolicy().horizontalPolicy(), policy);
}

void FWEPaneFleet::handleShowExtendedStatusToggled(bool isOn)
{
  if (myBottomSplitter == nullptr)
    return;
  if (isOn)
  {
    if (!myExtendedBottomSizes.isEmpty())
      myBottomSplitter->setSizes(myExtendedBottomSizes);
  }
  else if (!myNormalBottomSizes.isEmpty())
    myBottomSplitter->setSizes(myNormalBottomSizes);
  else
    setDefaultBottomSplitterSizes();
  FWEEditFleetWindow *window = fleetWindow();
  if (window != nullptr && window->userPrefs() != nullptr)
    window->userPrefs()->setShowExtendedStatus(isOn);
}

void FWEPaneFleet::handleBottomSplitterMoved(int, int) {}

void FWEPaneFleet::handleRobotToolkitInitialized(int robotId, const QString &)
{
  if (myPaneRobotId == 0 || !isRobotInFleet(robotId))
    return;
  if (KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId))
    connect(toolkit, &KxQRobotToolkit::mapDataLoaded, this, &FWEPaneFleet::handleMapDataLoaded,
            Qt::UniqueConnection);
  const QString mapName = KxQEnv::getIt()->robotMapName(robotId);
  if (!mapName.isNull() && KxQEnv::getIt()->findMapData(mapName) != nullptr)
    handleMapDataLoaded(mapName, false);
}

void FWEPaneFleet::handleMapDataLoaded(const QString &mapIdText, bool)
{
  if (myIsLoading)
    qDebug() << "FWEPaneFleet::handleMapDataLoaded() already loading map data";
  myIsLoading = true;
  KxQMapData *mapData = mapIdText.isNull() ? nullptr : KxQEnv::getIt()->findMapData(mapIdText);
  if (mapData != nullptr)
  {
    MapInfo *info = myMapInfos.value(mapIdText, nullptr);
    if (info == nullptr)
    {
      info = new MapInfo;
      myMapInfos.insert(mapIdText, info);
    }
    else if (!info->map.isNull() && info->map->mapData() != mapData)
    {
      // The name names new data while its old data goes: the old scene goes
      // now and the new data gets its own.
      dropScene(info);
      info->isFirstShow = true;
    }
    // The view shows the fleet's own map, else the first map a robot uses;
    // selecting a robot brings its map. A map's scene is made when it is
    // first shown: a fleet whose robots each have a map of their own would
    // otherwise make a scene per robot as the robots come up.
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myPaneRobotId);
    KxQMapData *own = toolkit != nullptr ? toolkit->getMapData() : nullptr;
    const bool isShown = myCurrentMapName.isEmpty() || own == mapData;
    if (isShown || !info->map.isNull())
    {
      makeMap(info, mapIdText, mapData);
      if (isShown)
        showMap(info->map.data());
    }
  }
  else if (myMapInfos.isEmpty() && myMapView != nullptr)
    showMap(nullptr);
  myIsLoading = false;
}

KxQMap *FWEPaneFleet::makeMap(MapInfo *info, const QString &mapId, KxQMapData *mapData)
{
  if (info->map.isNull())
  {
    if (mapData == nullptr)
      return nullptr;
    info->map = new KxQMap(mapData, nullptr, nullptr, false, KxQMap::CREATE_ALL);
    connect(info->map.data(), QOverload<>::of(&KxQMap::mapItemsCreated), this,
            &FWEPaneFleet::handleMapItemsCreated);
  }
  createRobotItemsForMapData(info, mapId);
  return info->map.data();
}

void FWEPaneFleet::createRobotItemsForMapData(MapInfo *info, const QString &mapId)
{
  if (!KXQ_ASSERT_TEXT(info != nullptr && !info->map.isNull(),
                       "(info != NULL) && (info->myMap != NULL)", UNIT))
    return;
  KxQMapData *mapData = info->map->mapData();
  if (!KXQ_ASSERT_TEXT(mapData != nullptr, "mapDataPtr", UNIT))
    return;
  QString keptName;
  for (int id : mapData->robotIds())
  {
    if (!isRobotInFleet(id) || info->managers.contains(id))
      continue;
    const QString name = doRobotAddedToMapData(mapId, id);
    if (id == myPaneRobotId && !name.isEmpty() && keptName.isEmpty())
      keptName = name;
  }
  connect(mapData, &KxQMapData::robotAdded, this, &FWEPaneFleet::handleRobotAddedToMapData,
          Qt::UniqueConnection);
  connect(mapData, &KxQMapData::robotRemoved, this, &FWEPaneFleet::handleRobotRemovedFromMapData,
          Qt::UniqueConnection);
  updateRobotMapMgrs(mapId, true);
  if (myMapView != nullptr)
    myMapView->update();
  // A single robot is selected from the event loop, once its items exist.
  if (!keptName.isEmpty())
    QMetaObject::invokeMethod(this, "setSelectedRobot", Qt::QueuedConnection,
                              Q_ARG(QString, keptName));
}

QString FWEPaneFleet::doRobotAddedToMapData(const QString &mapId, int robotId)
{
  KxQEnv *env = KxQEnv::getIt();
  if (!isRobotInFleet(robotId))
    return QString();
  MapInfo *info = myMapInfos.value(mapId, nullptr);
  if (info == nullptr || info->map.isNull())
  {
    qWarning("FWEPaneFleet::doRobotAddedToMapData() cannot find map %s to add robot %s (%i)",
             qPrintable(mapId), qPrintable(env->robotName(robotId)), robotId);
    return QString();
  }
  const bool hadManager = info->managers.contains(robotId);
  if (hadManager)
  {
    qWarning("FWEPaneFleet::doRobotAddedToMapData() robot %s (%i) is already on map %s, replacing",
             qPrintable(env->robotName(robotId)), robotId, qPrintable(mapId));
    info->managers.take(robotId)->deleteLater();
  }
  KxQRobotMapMgr *manager = createRobotMapMgr(robotId, info->map.data());
  if (manager == nullptr)
    return QString();
  info->managers.insert(robotId, manager);
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (!hadManager && toolkit != nullptr && !toolkit->isCentralServer())
    return env->robotDisplayName(robotId);
  return QString();
}

void FWEPaneFleet::handleRobotAddedToMapData(const QString &mapId, int robotId)
{
  doRobotAddedToMapData(mapId, robotId);
  updateRobotMapMgrs(mapId, true);
  if (myMapView != nullptr)
    myMapView->update();
}

void FWEPaneFleet::handleRobotRemovedFromMapData(const QString &mapId, int robotId)
{
  MapInfo *info = myMapInfos.value(mapId, nullptr);
  if (info == nullptr)
  {
    qWarning("FWEPaneFleet::handleRobotRemovedFromMapData() cannot find map %s for robot %s (%i)",
             qPrintable(mapId), qPrintable(KxQEnv::getIt()->robotName(robotId)), robotId);
    return;
  }
  if (!removeRobotIdFromMapInfo(robotId, info) && isRobotInFleet(robotId))
    qWarning("FWEPaneFleet::handleRobotRemovedFromMapData() robot %s (%i) is not on map %s",
             qPrintable(KxQEnv::getIt()->robotName(robotId)), robotId, qPrintable(mapId));
}

bool FWEPaneFleet::removeRobotIdFromMapInfo(int robotId, MapInfo *info)
{
  if (!KXQ_ASSERT_TEXT(info != nullptr, "info != NULL", UNIT))
    return false;
  KxQRobotMapMgr *manager = info->managers.take(robotId);
  if (manager == nullptr)
    return false;
  manager->deleteLater();
  return true;
}

void FWEPaneFleet::handleRobotToolkitShutdown(int robotId, const QString &)
{
  if (KxQEnv::getIt()->isShuttingDown())
    return;
  for (MapInfo *info : myMapInfos)
    removeRobotIdFromMapInfo(robotId, info);
}

void FWEPaneFleet::handleAboutToDeleteMapData(const QString &mapId)
{
  MapInfo *info = myMapInfos.value(mapId, nullptr);
  if (info == nullptr)
    return;
  // The name may already name new data (the map loaded again before its old
  // data went): what the pane has of the new data stays.
  KxQMapData *active = KxQEnv::getIt()->findMapData(mapId);
  if (active != nullptr && (info->map.isNull() || info->map->mapData() == active))
    return;
  if (info->map.isNull())
  {
    // Never shown: no scene to take down.
    myMapInfos.remove(mapId);
    delete info;
    return;
  }
  dropScene(info);
  myMapInfos.remove(mapId);
  delete info;
  // Another map of the fleet takes the view.
  if (myCurrentMapName.isEmpty())
    for (auto it = myMapInfos.constBegin(); it != myMapInfos.constEnd(); ++it)
      if (KxQMap *other = makeMap(it.value(), it.key(), KxQEnv::getIt()->findMapData(it.key())))
      {
        showMap(other);
        break;
      }
}

void FWEPaneFleet::dropScene(MapInfo *info)
{
  clearHighlights();
  if (myMapView != nullptr && myMapView->map() == info->map.data())
  {
    myMapView->setMap(nullptr);
    myCurrentMapName.clear();
  }
  // Managers and scene go now, before the map data they draw from.
  qDeleteAll(info->managers);
  info->managers.clear();
  KxQMap *map = info->map.data();
  info->map = nullptr;
  if (KxQMapData *mapData = map->mapData())
    disconnect(mapData, nullptr, this, nullptr);
  map->setMapData(nullptr, KxQMap::CREATE_ALL);
  map->destroy();
}

FWEPaneFleet::MapInfo *FWEPaneFleet::infoOfMap(KxQMap *map)
{
  for (MapInfo *info : myMapInfos)
    if (info->map.data() == map)
      return info;
  return nullptr;
}

void FWEPaneFleet::fitView(MapInfo *info)
{
  if (info == nullptr || info->map.isNull() || myMapView == nullptr ||
      myMapView->map() != info->map.data())
    return;
  KxQDoubleRect bounds = info->map->itemsBoundingRect(ALL_LAYERS, myMapView);
  KxQMapData *data = info->map->mapData();
  // The walls are the map's points, not items: the fit takes in both.
  if (data != nullptr && data->numPoints() > 0)
    bounds = KxQ::isZeroBounds(bounds) ? data->boundingRect() : bounds.united(data->boundingRect());
  if (bounds.maxX - bounds.minX < 1e-8 || bounds.maxY - bounds.minY < 1e-8)
  {
    if (data == nullptr)
      return;
    const QPoint minPos = data->minPos();
    const QPoint maxPos = data->maxPos();
    bounds = KxQDoubleRect(minPos.x(), minPos.y(), maxPos.x(), maxPos.y());
    if (bounds.maxX - bounds.minX < 1e-8 || bounds.maxY - bounds.minY < 1e-8)
      return;
  }
  info->isFitPending = false;
  myMapView->moveAround(bounds, FIT_RATIO);
  myMapView->update();
  keepFit();
}

void FWEPaneFleet::keepFit()
{
  myIsFitKept = myMapView != nullptr;
  if (myIsFitKept)
  {
    myFitZoom = myMapView->zoom();
    myFitCenter = myMapView->center();
  }
}

void FWEPaneFleet::handleViewShown()
{
  if (myShowInitialHandler.isNull())
    return;
  myShowInitialHandler->handleShown();
  if (myShowInitialHandler->isDone())
    keepFit();
}

void FWEPaneFleet::handleViewResized()
{
  // The window settles its layout (the robot grid, the status boxes) after
  // the first fit: until the user zooms or pans, the fit follows the view.
  if (!myIsFitKept || myMapView == nullptr)
    return;
  const QPointF center = myMapView->center();
  myIsFitKept = qAbs(myMapView->zoom() - myFitZoom) <= 1e-9 * myFitZoom &&
                qAbs(center.x() - myFitCenter.x()) <= 1e-6 &&
                qAbs(center.y() - myFitCenter.y()) <= 1e-6;
  if (myIsFitKept)
    fitView(infoOfMap(myMapView->map()));
}

void FWEPaneFleet::handleMapItemsCreated()
{
  MapInfo *info = infoOfMap(qobject_cast<KxQMap *>(sender()));
  if (info != nullptr && info->isFitPending)
    fitView(info);
}

void FWEPaneFleet::showMap(KxQMap *map)
{
  if (!KXQ_ASSERT_TEXT(myMapView != nullptr, "myMapView != NULL", UNIT))
    return;
  if (map != nullptr && myMapView->map() == map)
  {
    updateRobotMapMgrs(myCurrentMapName, true);
    return;
  }
  if (MapInfo *old = myMapInfos.value(myCurrentMapName, nullptr))
  {
    old->savedCenter = myMapView->center();
    old->savedZoom = myMapView->zoom();
  }
  clearHighlights();
  myIsFitKept = false;
  myMapView->setMap(map);
  myCurrentMapName = myMapInfos.key(infoOfMap(map));
  MapInfo *info = map != nullptr ? infoOfMap(map) : nullptr;
  if (info == nullptr)
    return;
  updateRobotMapMgrs(myCurrentMapName, true);
  if (!info->isFirstShow && info->savedZoom > 0)
    myMapView->setZoomAndCenter(info->savedCenter, info->savedZoom);
  else
    fitShownMap(info);
  info->isFirstShow = false;
}

void FWEPaneFleet::fitShownMap(MapInfo *info)
{
  fitView(info);
  if (myMapView == nullptr || !myShowInitialHandler.isNull() || info == nullptr ||
      info->map.isNull() || info->map->mapData() == nullptr)
    return;
  // A view not yet shown has no real size: it fits once more when shown.
  myShowInitialHandler =
      new KxQMapViewShowInitialHandler(myMapView, info->map->mapData()->boundingRect(), FIT_RATIO);
  myShowInitialHandler->setParent(this);
  connect(myMapView, &KxQMapViewWidget::shown, this, &FWEPaneFleet::handleViewShown,
          Qt::UniqueConnection);
  connect(myMapView, &KxQMapViewWidget::resized, this, &FWEPaneFleet::handleViewResized,
          Qt::UniqueConnection);
}

void FWEPaneFleet::updateRobotMapMgrs(const QString &mapId, bool isVisible)
{
  MapInfo *info = myMapInfos.value(mapId, nullptr);
  if (info == nullptr || myMapView == nullptr)
    return;
  KxQEnv *env = KxQEnv::getIt();
  bool isAnySelected = false;
  for (auto it = info->managers.constBegin(); it != info->managers.constEnd(); ++it)
  {
    KxQRobotMapMgr *manager = it.value();
    const bool isSelected = env->robotDisplayName(it.key()) == mySelectedRobotName;
    const bool visible = mapId.isEmpty() ? isVisible && isSelected : isVisible;
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(it.key());
    if (manager == nullptr || toolkit == nullptr)
      continue;
    if (isSelected)
    {
      isAnySelected = true;
      setRobotItemsVisible(it.key(), true);
    }
    manager->setHighlighted(isSelected);
    manager->applyAuxItemsVisibility(myMapView, isSelected, toolkit->getPrototypeMgr(), false);
    manager->setRobotVisibleInView(myMapView, visible, false);
  }
  if (!isAnySelected)
  {
    for (KxQRobotBox *box : {myRobotBox, mySecondRobotBox})
      if (box != nullptr)
        box->setRobotData(nullptr);
    setDataStoreRobotId(0);
  }
}

void FWEPaneFleet::setSelectedRobot(const QString &robotName)
{
  if (robotName == mySelectedRobotName)
    return;
  mySelectedRobotName = robotName;
  KxQEnv *env = KxQEnv::getIt();
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myPaneRobotId);
  if (toolkit != nullptr && toolkit->isCentralServer())
    mySelectedRobotId = env->subRobotId(robotName, myPaneRobotId);
  else if (env->robotName(myPaneRobotId) == robotName)
    mySelectedRobotId = myPaneRobotId;
  else
    mySelectedRobotId = robotName.isEmpty() ? 0 : env->findRobotId(robotName, true);
  // A robot on another map brings its map into the view.
  const QString robotMap =
      mySelectedRobotId != 0 ? env->robotMapName(mySelectedRobotId) : QString();
  MapInfo *info = myMapInfos.value(robotMap, nullptr);
  KxQMap *map = info != nullptr && robotMap != myCurrentMapName
                    ? makeMap(info, robotMap, env->findMapData(robotMap))
                    : nullptr;
  if (map != nullptr)
    showMap(map);
  else
    updateRobotMapMgrs(myCurrentMapName, true);
  if (!myDriveToolBar.isNull())
    myDriveToolBar->setRobotId(mySelectedRobotId);
  if (myToolBar != nullptr)
    myToolBar->setRobotId(mySelectedRobotId);
  if (!myModeManager.isNull())
  {
    myModeManager->setRobotId(mySelectedRobotId);
    myModeManager->setSelectedRobot(robotName);
  }
  if (myRobotGrid != nullptr && myRobotGrid->proxyModel() != nullptr)
    myRobotGrid->setSelectedRobot(robotName);
  emit selectedRobotChanged(robotName);
}

void FWEPaneFleet::setCenterOnRobot(const QString &robotName)
{
  setSelectedRobot(robotName);
  if (!KXQ_ASSERT_TEXT(myMapActions != nullptr, "myMapActions", UNIT))
    return;
  KxQAction *center = myMapActions->centerRobotAction();
  if (!KXQ_ASSERT_TEXT(center != nullptr, "centerRobotAction", UNIT))
    return;
  if (!center->isChecked())
    center->setChecked(true);
}

void FWEPaneFleet::clearHighlights()
{
  for (const QPointer<KxQMapItem> &item : myHighlightedItems)
    if (!item.isNull())
      item->setHighlighted(false, true);
  myHighlightedItems.clear();
}

void FWEPaneFleet::highlightItem(KxQMapItem *item)
{
  if (item == nullptr)
    return;
  item->setHighlighted(true, true);
  myHighlightedItems << item;
}

void FWEPaneFleet::onSelectedJobSegmentChanged(const QModelIndex &index)
{
  if (!KXQ_ASSERT_TEXT(!myQueueDataPtr.isNull(), "myQueueDataPtr", UNIT))
    return;
  mySelectedJobIndex = index;
  if (!index.isValid())
  {
    if (!mySelectedJobId.isEmpty())
    {
      clearHighlights();
      mySelectedJobId.clear();
      mySelectedSegmentId.clear();
    }
    return;
  }
  const QString jobId = index.data(KxQQueueData::JobIdRole).toString();
  const QString robotName = index.data(KxQQueueData::RobotNameRole).toString();
  const QString segmentId =
      index.parent().isValid() ? index.data(KxQQueueData::SegmentIdRole).toString() : QString();
  if (!robotName.isEmpty())
    setSelectedRobot(robotName);
  if (jobId != mySelectedJobId || segmentId != mySelectedSegmentId || segmentId.isEmpty())
  {
    mySelectedJobId = jobId;
    mySelectedSegmentId = segmentId;
    clearHighlights();
    if (!segmentId.isEmpty())
      highlightGoalInMap(index);
    else if (!jobId.isEmpty())
    {
      const QModelIndex jobIndex = index.sibling(index.row(), 0);
      for (int row = 0; row < myQueueDataPtr->rowCount(jobIndex); ++row)
        highlightGoalInMap(myQueueDataPtr->index(row, 0, jobIndex));
    }
  }
}

void FWEPaneFleet::highlightGoalInMap(const QModelIndex &queueDataIndex)
{
  if (!KXQ_ASSERT_TEXT(!myQueueDataPtr.isNull() && queueDataIndex.isValid(),
                       "myQueueDataPtr && queueDataIndex.isValid()", UNIT))
    return;
  const QString goalName = queueDataIndex.data(KxQQueueData::GoalNameRole).toString();
  if (goalName.isEmpty() || myMapView == nullptr || myMapView->map() == nullptr)
    return;
  KxQMapCoordItem *item = myMapView->map()->findItemByTag(goalName, QString(), 0, ALL_LAYERS);
  if (item != nullptr)
    highlightItem(item);
  else
    qDebug() << "FWEPaneFleet::highlightGoalInMap()"
             << "error finding map item for"
             << "goalName =" << goalName;
}

void FWEPaneFleet::onQueueDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
  if (!KXQ_ASSERT_TEXT(!myQueueDataPtr.isNull(), "myQueueDataPtr", UNIT))
    return;
  if (mySelectedJobId.isEmpty() || !mySelectedJobIndex.isValid())
    return;
  const int first = qMin(topLeft.row(), bottomRight.row());
  const int last = qMax(topLeft.row(), bottomRight.row());
  for (int row = first; row <= last; ++row)
  {
    const QModelIndex index = myQueueDataPtr->index(row, 0, topLeft.parent());
    if (index.data(KxQQueueData::JobIdRole).toString() == mySelectedJobId)
    {
      mySelectedJobId.clear();
      mySelectedSegmentId.clear();
      onSelectedJobSegmentChanged(mySelectedJobIndex);
      return;
    }
  }
}

void FWEPaneFleet::onViewOnGoal(const QString &goalName)
{
  if (goalName.isEmpty())
    return;
  if (!KXQ_ASSERT_TEXT(myMapView != nullptr && myMapView->map() != nullptr,
                       "(myMapView != NULL) && (myMapView->map() != NULL)", UNIT))
    return;
  KxQMapCoordItem *item = myMapView->map()->findItemByTag(goalName, QString(), 0, ALL_LAYERS);
  if (!KXQ_ASSERT_TEXT(item != nullptr, "goalItem != NULL", UNIT))
    return;
  KxQDoubleRect rect = item->boundingRect();
  const QPointF center = rectCenter(rect);
  if (rect.maxX - rect.minX < 1.0 && rect.maxY - rect.minY < 1.0)
    rect = KxQDoubleRect(center.x() - GOAL_HALF_SIZE, center.y() - GOAL_HALF_SIZE,
                         center.x() + GOAL_HALF_SIZE, center.y() + GOAL_HALF_SIZE);
  myMapView->setTrackingRobot(nullptr, 0);
  myMapView->setCenter(center);
  const double height = myMapView->scaleByZoom(rect.maxY - rect.minY) + 1.0;
  if (height < MIN_PIXELS)
    myMapView->zoomAtPoint(center, MIN_PIXELS / height);
  clearHighlights();
  highlightItem(item);
}

void FWEPaneFleet::onViewOnRobot(const QString &robotName)
{
  if (robotName.isEmpty())
    return;
  if (!KXQ_ASSERT_TEXT(myMapView != nullptr && myMapView->map() != nullptr,
                       "(myMapView != NULL) && (myMapView->map() != NULL)", UNIT))
    return;
  const int robotId = KxQEnv::getIt()->findRobotId(robotName, true);
  if (!KXQ_ASSERT_TEXT(robotId != 0, "robotId != KxQ::NULL_ROBOT_ID", UNIT))
    return;
  KxQMapRobot *robotItem = myMapView->map()->findRobotItem(robotId);
  if (!KXQ_ASSERT_TEXT(robotItem != nullptr, "robotItem != NULL", UNIT))
    return;
  if (myMapView->trackingRobot() != nullptr &&
      myMapView->trackingRobot()->realMapItem() == robotItem)
    return;
  myMapView->setTrackingRobot(nullptr, 0);
  const KxQDoubleRect rect = robotItem->boundingRect();
  const QPointF center = rectCenter(rect);
  myMapView->setCenter(center);
  const double height = myMapView->scaleByZoom(rect.maxY - rect.minY + 1.0);
  if (height > 0 && height < MIN_PIXELS)
    myMapView->zoomAtPoint(center, MIN_PIXELS / height);
}

void FWEPaneFleet::restoreTopSplitter()
{
  if (!KXQ_ASSERT_TEXT(!myUserPrefsPtr.isNull(), "myUserPrefsPtr", UNIT) ||
      !KXQ_ASSERT_TEXT(myTopSplitter != nullptr, "myTopSplitter", UNIT))
    return;
  if (!myRobotsDashboard->isHidden() || !myRobotGrid->isHidden())
    myUserPrefsPtr->restoreSplitterSizes(myTopSplitter);
}

void FWEPaneFleet::saveTopSplitter()
{
  if (!KXQ_ASSERT_TEXT(!myUserPrefsPtr.isNull(), "myUserPrefsPtr", UNIT) ||
      !KXQ_ASSERT_TEXT(myTopSplitter != nullptr, "myTopSplitter", UNIT))
    return;
  if (myRobotsDashboard->isVisible() || myRobotGrid->isVisible())
    myUserPrefsPtr->saveSplitterSizes(myTopSplitter);
  myUserPrefsPtr->saveState();
}

void FWEPaneFleet::handleTopSplitterMoved(int, int)
{
  saveTopSplitter();
}
