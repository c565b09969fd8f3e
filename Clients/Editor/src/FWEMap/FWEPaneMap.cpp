#include "FWEMap/FWEPaneMap.h"

#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEEditMapWindowUserPrefs.h"
#include "KxQCore/KxQDoubleRect.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapRobot.h"
#include "KxQMap/KxQMapViewWidget.h"

#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

FWEPaneMap::FWEPaneMap(QWidget* mapWindow, QSplitter* parent, const char* name, int)
  : FWEMainSplitterPane(mapWindow, parent, name), myToolBar(nullptr)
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
  myMapView = new KxQMapViewWidget(nullptr, prefs, this, "FWEPaneMapView");
  layout->addWidget(myMapView, 1);
}

FWEPaneMap::~FWEPaneMap() = default;

void FWEPaneMap::setMap(KxQMap* map)
{
  if (!myMapView.isNull())
    myMapView->setMap(map);
}

void FWEPaneMap::polishView()
{
  if (myMapView.isNull() || myMapView->map() == nullptr)
    return;
  const KxQDoubleRect bounds = myMapView->map()->itemsBoundingRect(-100, myMapView.data());
  if (bounds.maxX > bounds.minX && bounds.maxY > bounds.minY)
    myMapView->moveAround(bounds, 0.95);
}

void FWEPaneMap::setRobotItemsVisible(int robotId, bool isVisible)
{
  if (myMapView.isNull() || myMapView->map() == nullptr)
    return;
  if (KxQMapRobot* robot = myMapView->map()->findRobotItem(robotId))
    robot->setVisible(isVisible);
}

KxQMapViewWidget* FWEPaneMap::mapViewWidget() const
{
  return myMapView.data();
}

QToolBar* FWEPaneMap::toolBar() const
{
  return myToolBar;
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
