#include "FWEMap/FWEPaneMap.h"

#include "FWEGui/FWEActionsRobotMapTools.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEGui/FWEToolBarEditableMap.h"

#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEEditMapWindowUserPrefs.h"
#include "FWEMap/FWEMapGroupDecorator.h"
#include "FWEMap/FWEMapInsertItemDecorator.h"
#include "FWEMap/FWEMapLineDecorator.h"
#include "FWEMap/FWEMapPoseDecorator.h"
#include "FWEMap/FWEMapRectDecorator.h"
#include "FWEMap/FWEMapView.h"
#include "KxQCore/KxQDoubleRect.h"
#include "KxQGui/KxQToolBarMapPan.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapRobot.h"
#include "KxQMap/KxQMapViewWidget.h"

#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

FWEPaneMap::FWEPaneMap(QWidget* mapWindow, QSplitter* parent, const char* name, int)
  : FWEMainSplitterPane(mapWindow, parent, name), myToolBar(nullptr),
    myMapWindowPtr(mapWindow), myIsFitPending(false)
{
  QVBoxLayout* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  myToolBar = new QToolBar(this);
  myToolBar->setObjectName(QStringLiteral("FWEPaneMapToolBar"));
  // The map tool bars fill it; until then it takes no room.
  myToolBar->hide();
  layout->addWidget(myToolBar);
  auto* window = qobject_cast<FWEEditMapWindow*>(mapWindow);
  KxQMapViewUserPrefs* prefs = window != nullptr ? window->mapWindowPrefs() : nullptr;
  myMapView = new FWEMapView(nullptr, prefs, this, "FWEPaneMapView", window);
  layout->addWidget(myMapView, 1);
  connect(myMapView.data(), &KxQMapViewWidget::resized, this, [this](int, int) { fitView(); });
  connect(myMapView.data(), &KxQMapViewWidget::shown, this, [this] { fitView(); });
}

FWEPaneMap::~FWEPaneMap()
{
  delete myPanPalette.data();
}

void FWEPaneMap::setMap(KxQMap* map)
{
  if (myMapView.isNull())
    return;
  myMapView->setMap(map);
  if (map != nullptr && myMapView->decorators().isEmpty())
    addDecorators();
}

void FWEPaneMap::addDecorators()
{
  // The handles of a selected object: one decorator of each kind.
  const QColor magenta(255, 0, 255);
  auto* resizer = new KxQMapItemUserPrefs(QStringLiteral("resizer"), magenta, 200, false, this);
  auto* poseResizer = new KxQMapItemUserPrefs(QStringLiteral("resizer"), magenta, 150, false, this);
  myMapView->addDecorator(new FWEMapLineDecorator(nullptr, resizer));
  myMapView->addDecorator(new FWEMapPoseDecorator(nullptr, poseResizer));
  myMapView->addDecorator(new FWEMapRectDecorator(nullptr, resizer));
  myMapView->addDecorator(new FWEMapGroupDecorator(nullptr, resizer));
  myMapView->addDecorator(new FWEMapInsertItemDecorator(nullptr, resizer));
}

void FWEPaneMap::polishView()
{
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
  KxQMap* map = myMapView->map();
  KxQDoubleRect bounds = map->itemsBoundingRect(-100, myMapView.data());
  if (KxQMapData* data = map->mapData())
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
  myMapView->updateScreenRect(myMapView->size());
  myMapView->moveAround(bounds, 0.95);
}

void FWEPaneMap::setRobotItemsVisible(int robotId, bool isVisible)
{
  if (myMapView.isNull() || myMapView->map() == nullptr)
    return;
  if (KxQMapRobot* robot = myMapView->map()->findRobotItem(robotId))
    robot->setVisible(isVisible);
}

FWEMapView* FWEPaneMap::mapViewWidget() const
{
  return myMapView.data();
}

QToolBar* FWEPaneMap::toolBar() const
{
  return myToolBar;
}

FWEToolBarEditableMap* FWEPaneMap::mapToolBar() const
{
  return qobject_cast<FWEToolBarEditableMap*>(myToolBar);
}

void FWEPaneMap::createToolBar()
{
  auto* window = qobject_cast<FWEEditMapWindow*>(myMapWindowPtr.data());
  if (window == nullptr || mapToolBar() != nullptr || window->mapView() == nullptr)
    return;
  auto* bar = new FWEToolBarEditableMap(window->mapActions(), window->robotActions(),
                                        window->robotToolsActions(), window->robotMapTools(),
                                        QStringLiteral("/MapToolBar"), window,
                                        FWEMainWindow::existingIt(), this, window);
  bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  auto* box = qobject_cast<QVBoxLayout*>(layout());
  if (box != nullptr && myToolBar != nullptr)
  {
    box->replaceWidget(myToolBar, bar);
    delete myToolBar;
  }
  else if (box != nullptr)
    box->insertWidget(0, bar);
  myToolBar = bar;
  bar->show();
  connect(window, &FWEEditMapWindow::robotIdOfMiniVigiluxChanged, this,
          &FWEPaneMap::handleRobotIdOfMiniVigiluxChanged, Qt::UniqueConnection);
  if (QAction* pan = bar->panPaletteAction())
    connect(pan, &QAction::toggled, this, &FWEPaneMap::handlePanPaletteToggled);
  bar->setRobotId(window->robotIdOfMiniVigilux());
}

void FWEPaneMap::handlePanPaletteToggled(bool isOn)
{
  auto* window = qobject_cast<FWEEditMapWindow*>(myMapWindowPtr.data());
  if (myPanPalette.isNull() && isOn && window != nullptr && window->mapActions() != nullptr)
  {
    FWEMainWindow* main = FWEMainWindow::existingIt();
    myPanPalette = new KxQToolBarMapPan(window->mapActions(), QStringLiteral("/ToolBar/MapPan/"),
                                        main, main != nullptr ? static_cast<QWidget*>(main) : this);
    myPanPalette->setFloating(true);
    // Closing the palette itself releases the toggle.
    connect(myPanPalette.data(), &QDockWidget::visibilityChanged, this, [this](bool isVisible) {
      FWEToolBarEditableMap* bar = mapToolBar();
      QAction* pan = bar != nullptr ? bar->panPaletteAction() : nullptr;
      if (!isVisible && pan != nullptr && pan->isChecked() && !myPanPalette.isNull() &&
          !myPanPalette->isVisible())
        pan->setChecked(false);
    });
  }
  if (!myPanPalette.isNull())
    myPanPalette->setVisible(isOn);
}

void FWEPaneMap::handleRobotIdOfMiniVigiluxChanged(int, int newRobotId)
{
  FWEToolBarEditableMap* bar = mapToolBar();
  if (bar == nullptr)
    return;
  bar->setRobotId(newRobotId);
  bar->setPanButtonsVisible(newRobotId == 0);
}

void FWEPaneMap::setInitialFocus()
{
  if (!myMapView.isNull())
    myMapView->setFocus(Qt::OtherFocusReason);
}

void FWEPaneMap::releaseFocus()
{
  if (!myMapView.isNull())
    myMapView->clearFocus();
}
