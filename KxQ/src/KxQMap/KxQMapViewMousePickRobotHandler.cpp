#include "KxQMap/KxQMapViewMousePickRobotHandler.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapView.h"

#include <QApplication>
#include <QCursor>

namespace
{
const char *const UNIT = "KxQMap/KxQMapViewMousePickRobotHandler";
} // namespace

KxQMapViewMousePickRobotHandler::KxQMapViewMousePickRobotHandler(KxQMapView *view,
                                                                 bool isDoubleClickOnly,
                                                                 QObject *parent, const char *name)
    : KxQMapViewMouseHandler(parent, name), myIsDoubleClickOnly(isDoubleClickOnly), myMapView(view),
      myMapViewObjectPtr(view != nullptr ? view->toQObject() : nullptr)
{
}

KxQMapViewMousePickRobotHandler::~KxQMapViewMousePickRobotHandler() = default;

KxQMapView *KxQMapViewMousePickRobotHandler::view()
{
  return myMapViewObjectPtr.isNull() ? nullptr : myMapView;
}

KxQMapCoordItem *KxQMapViewMousePickRobotHandler::asRobot(KxQMapItem *item)
{
  auto *coordItem = qobject_cast<KxQMapCoordItem *>(item);
  KxQCoordDataSubject *subject = coordItem != nullptr ? coordItem->subject() : nullptr;
  return subject != nullptr && subject->type() == QLatin1String("robotData") ? coordItem : nullptr;
}

void KxQMapViewMousePickRobotHandler::setSelectedRobot(QString robotName)
{
  if (robotName == mySelectedRobot)
    return;
  mySelectedRobot = robotName;
  emit selectedRobotChanged(robotName);
}

void KxQMapViewMousePickRobotHandler::pickAt(const QPoint &pt)
{
  KxQMapView *mapView = view();
  if (!KXQ_ASSERT_TEXT(mapView != nullptr, "myMapView != NULL", UNIT))
    return;
  if (mapView->mapData() == nullptr)
    return;
  KxQMapCoordItem *robot = asRobot(mapView->findItemAt(pt, 2, true, nullptr));
  if (robot == nullptr)
    return;
  const QString name = KxQEnv::getIt()->robotDisplayName(robot->subject()->robotId());
  if (name == mySelectedRobot)
    return;
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  setSelectedRobot(name);
  QApplication::restoreOverrideCursor();
  myHoveredRobotItemPtr = robot;
}

void KxQMapViewMousePickRobotHandler::handleMousePressed(const QPoint &pt, int, int button)
{
  if (!myIsDoubleClickOnly && button == Qt::LeftButton)
    pickAt(pt);
}

void KxQMapViewMousePickRobotHandler::handleMouseDoubleClicked(const QPoint &pt, int, int button)
{
  if (button == Qt::LeftButton)
    pickAt(pt);
}

void KxQMapViewMousePickRobotHandler::handleMouseMoved(const QPoint &pt, int, int buttons)
{
  // While a button drags the map, nothing under the pointer is asked.
  KxQMapView *mapView = view();
  if (mapView == nullptr || buttons != Qt::NoButton)
    return;
  if (KxQMapCoordItem *robot = asRobot(mapView->hoverItemAt(pt)))
  {
    myHoveredRobotItemPtr = robot;
    mapView->setFocusItem(robot);
    return;
  }
  if (!myHoveredRobotItemPtr.isNull() && mapView->focusItem() == myHoveredRobotItemPtr.data())
  {
    mapView->setFocusItem(nullptr);
    myHoveredRobotItemPtr.clear();
  }
}

void KxQMapViewMousePickRobotHandler::disconnectFromView(KxQMapView *mapView)
{
  if (!KXQ_ASSERT_TEXT(mapView != nullptr, "mapView != NULL", UNIT))
    return;
  KxQMapViewMouseHandler::disconnectFromView(mapView);
  if (!myHoveredRobotItemPtr.isNull() && mapView->focusItem() == myHoveredRobotItemPtr.data())
    mapView->setFocusItem(nullptr);
  myHoveredRobotItemPtr.clear();
  setSelectedRobot(QString());
}
