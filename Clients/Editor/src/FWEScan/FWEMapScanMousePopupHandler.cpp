#include "FWEScan/FWEMapScanMousePopupHandler.h"

#include "FWEScan/FWESnapshotDialog.h"
#include "FWEScan/FWEEditScanWindow.h"
#include "FWEMap/FWEMap.h"
#include "FWEScan/FWEMapRobotWithTrail.h"
#include "FWEScan/FWEMapScanner.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQmPruvIntersectionSetData.h"
#include "KxQCore/KxQmPruvRobotReadingsData.h"
#include "KxQGui/KxQPopupMenu.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPolySpokesPlusPose.h"
#include "KxQMap/KxQMapView.h"
#include "KxQMap/KxQmPruvClusterData.h"
#include "KxVideoEx/KxCorrected2dProcessor.h"

#include <QMap>
#include <QWidget>

namespace
{
const char *UNIT = "src/FWEMap/FWEMapScanMousePopupHandler";

KxQCoordDataSubject *popupSubjectOf(KxQMapItem *item)
{
  auto *coord = qobject_cast<KxQMapCoordItem *>(item);
  return coord != nullptr ? coord->subject() : nullptr;
}

/// The scene's item of an object name and type, or null.
KxQMapCoordItem *popupFindNamed(KxQMap *map, const char *name, const char *type)
{
  return map->findItemByTag(QString::fromUtf8(name), QString::fromLatin1(type), 0, -100);
}
} // namespace

FWEMapScanMousePopupHandler::FWEMapScanMousePopupHandler(FWEEditScanWindow *scanWindow,
                                                         KxQMapView *mapView, int mouseButton,
                                                         int modifiers)
    : KxQMapViewMouseHandler(scanWindow, "FWEMapScanMousePopupHandler"), myScanWindow(scanWindow),
      myMapView(mapView), myMouseButton(mouseButton), myModifiers(modifiers), myIsPressed(false),
      myScanNumber(-1)
{
  QWidget *parent = mapView != nullptr ? mapView->toQWidget() : nullptr;
  myPopupMenuPtr = new KxQPopupMenu(parent, "FWEMapScanPopupMenu");
  myPopupMenuPtr->hide();
}

FWEMapScanMousePopupHandler::~FWEMapScanMousePopupHandler()
{
  delete myPopupMenuPtr.data();
}

KxQPopupMenu *FWEMapScanMousePopupHandler::popupMenu() const
{
  return myPopupMenuPtr.data();
}

KxQMapItem *FWEMapScanMousePopupHandler::pickedItem() const
{
  return myPickedItem.data();
}

FWESnapshotDialog *FWEMapScanMousePopupHandler::snapshotDialog() const
{
  return mySnapshotDialog.data();
}

KxQMapItem *FWEMapScanMousePopupHandler::findItemAt(const QPoint &point)
{
  if (myMapView == nullptr || myMapView->map() == nullptr)
    return nullptr;
  KxQMapItem *item = myMapView->findItemAt(point, 3, false, nullptr);
  if (isPopupItem(item))
    return item;
  // The trail grows after the item was placed: it is asked directly.
  if (auto *map = qobject_cast<FWEMap *>(myMapView->map()))
    if (auto *trail = qobject_cast<FWEMapRobotWithTrail *>(map->robotItem()))
    {
      const QPointF at = myMapView->screenPointToMap(QPointF(point));
      if (trail->isVisible() && trail->scanIdAt(at.x(), at.y(), myMapView, TRAIL_PICK_PIXELS) >= 0)
        return trail;
    }
  return item;
}

bool FWEMapScanMousePopupHandler::isPopupItem(KxQMapItem *item)
{
  if (item == nullptr)
    return false;
  if (qobject_cast<FWEMapRobotWithTrail *>(item) != nullptr)
    return true;
  KxQCoordDataSubject *subject = popupSubjectOf(item);
  return qobject_cast<KxQmPruvClusterData *>(subject) != nullptr ||
         qobject_cast<KxQmPruvRobotReadingsData *>(subject) != nullptr ||
         qobject_cast<KxQmPruvIntersectionSetData *>(subject) != nullptr;
}

void FWEMapScanMousePopupHandler::handleMousePressed(const QPoint &pt, int state, int button)
{
  if (button != myMouseButton || state != myModifiers)
    return;
  hidePopup();
  if (myScanWindow.isNull() || myScanWindow->isPromotedToMap())
    return;
  KxQMapItem *item = findItemAt(pt);
  if (item == nullptr)
    return;
  if (isPopupItem(item))
  {
    myPressPoint = pt;
    myIsPressed = true;
  }
  else if (myMapView->map() != nullptr)
    myMapView->map()->selectItem(item, true, nullptr);
}

void FWEMapScanMousePopupHandler::handleMouseMoved(const QPoint &pt, int, int)
{
  if (myIsPressed && (pt - myPressPoint).manhattanLength() > DRAG_PIXELS)
    myIsPressed = false;
}

void FWEMapScanMousePopupHandler::handleMouseReleased(const QPoint &pt, int, int button)
{
  if (button != myMouseButton)
    return;
  if (!KXQ_ASSERT_TEXT(myPopupMenuPtr && myMapView != nullptr, "myPopupMenuPtr && mapView()", UNIT))
    return;
  if (myScanWindow.isNull() || myScanWindow->isPromotedToMap() || !myIsPressed)
  {
    myIsPressed = false;
    return;
  }
  KxQMapItem *item = findItemAt(pt);
  myPickedItem = isPopupItem(item) ? item : nullptr;
  if (myPickedItem)
  {
    const QPointF mapPoint = myMapView->screenPointToMap(QPointF(pt));
    const QPoint global = myMapView->toQWidget()->mapToGlobal(pt);
    myPopupMenuPtr->clear();
    if (fillPopupMenu(mapPoint) && !myPopupMenuPtr->actions().isEmpty())
      myPopupMenuPtr->popup(global);
  }
  myIsPressed = false;
}

void FWEMapScanMousePopupHandler::hidePopup()
{
  if (!KXQ_ASSERT_TEXT(myPopupMenuPtr, "myPopupMenuPtr", UNIT))
    return;
  myPopupMenuPtr->hide();
  myPickedItem = nullptr;
  myScanNumber = -1;
}

bool FWEMapScanMousePopupHandler::fillPopupMenu(const QPointF &mapPoint)
{
  if (!myPickedItem || !myPopupMenuPtr)
    return false;
  if (auto *trail = qobject_cast<FWEMapRobotWithTrail *>(myPickedItem.data()))
    return addRewindItems(trail, mapPoint);
  KxQCoordDataSubject *subject = popupSubjectOf(myPickedItem);
  if (auto *cluster = qobject_cast<KxQmPruvClusterData *>(subject))
    return cluster->type().startsWith(QLatin1String("Stage1")) && addClusterItems(cluster);
  if (auto *readings = qobject_cast<KxQmPruvRobotReadingsData *>(subject))
    return addReadingsItems(readings);
  if (auto *set = qobject_cast<KxQmPruvIntersectionSetData *>(subject))
    return addIntersectionSetItems(set);
  return false;
}

bool FWEMapScanMousePopupHandler::addRewindItems(FWEMapRobotWithTrail *trail,
                                                 const QPointF &mapPoint)
{
  if (trail->trailData() == nullptr)
    return false;
  myScanNumber = trail->scanIdAt(mapPoint.x(), mapPoint.y(), myMapView, TRAIL_PICK_PIXELS);
  const int newest = trail->newestScanId();
  if (myScanNumber < 0)
    return true;
  const QString text = (myScanNumber < newest || newest < 0) ? tr("Rewind to scan #%1")
                                                             : tr("Fast-forward to scan #%1");
  myPopupMenuPtr->addAction(text.arg(myScanNumber), this, SLOT(handleRewind()));
  return true;
}

bool FWEMapScanMousePopupHandler::addClusterItems(KxQmPruvClusterData *)
{
  myPopupMenuPtr->addAction(tr("Show readings"), this, SLOT(handleShowClusterSourceReadings()));
  myPopupMenuPtr->addAction(tr("Hide readings"), this, SLOT(handleHideClusterSourceReadings()));
  return true;
}

bool FWEMapScanMousePopupHandler::addReadingsItems(KxQmPruvRobotReadingsData *readings)
{
  myPopupMenuPtr->addAction(tr("Show excluded"), this, SLOT(handleShowExcludedForReading()));
  myPopupMenuPtr->addAction(tr("Hide excluded"), this, SLOT(handleHideExcludedForReading()));
  const QString description = readings->description();
  if (!description.isEmpty() &&
      description.startsWith(QLatin1String("snapshot"), Qt::CaseInsensitive))
  {
    myPopupMenuPtr->addSeparator();
    myPopupMenuPtr->addAction(tr("Show snapshot"), this, SLOT(handleShowSnapshotForReading()));
  }
  return true;
}

bool FWEMapScanMousePopupHandler::addIntersectionSetItems(KxQmPruvIntersectionSetData *)
{
  return false;
}

void FWEMapScanMousePopupHandler::handleLogPopupItem()
{
  popupSubjectOf(myPickedItem);
}

void FWEMapScanMousePopupHandler::handleRewind()
{
  auto *trail = qobject_cast<FWEMapRobotWithTrail *>(myPickedItem.data());
  if (trail == nullptr || myMapView == nullptr || myScanNumber < 0 || trail->trailData() == nullptr)
    return;
  FWEMapScanner::getIt()->rewindTo(myScanNumber);
}

void FWEMapScanMousePopupHandler::handleShowClusterSourceReadings()
{
  setClusterSourceReadingsVisible(true);
}

void FWEMapScanMousePopupHandler::handleHideClusterSourceReadings()
{
  setClusterSourceReadingsVisible(false);
}

void FWEMapScanMousePopupHandler::handleShowExcludedForReading()
{
  setExcludedForReadingVisible(true);
}

void FWEMapScanMousePopupHandler::handleHideExcludedForReading()
{
  setExcludedForReadingVisible(false);
}

void FWEMapScanMousePopupHandler::setClusterSourceReadingsVisible(bool isShow)
{
  KxQMap *map = myPickedItem ? myPickedItem->map() : nullptr;
  KxQCoordDataSubject *subject = popupSubjectOf(myPickedItem);
  if (map == nullptr || subject == nullptr || map->mapData() == nullptr)
    return;
  auto *cluster = qobject_cast<KxQmPruvClusterData *>(subject);
  if (cluster == nullptr)
  {
    qDebug("FWEMapScanMousePopupHandler::handleShowClusterSourceReadings() not a cluster");
    return;
  }
  const QByteArray clusterType = cluster->type().toUtf8();
  QMap<int, bool> seen;
  char name[512];
  for (int number : cluster->intersectionSets())
  {
    if (!KxCorrected2dProcessor::makeObjectName(
            KxCorrected2dProcessor::findIntSetTypeName(clusterType.constData()), number, name,
            sizeof(name)))
      continue;
    auto *set = qobject_cast<KxQmPruvIntersectionSetData *>(
        popupSubjectOf(popupFindNamed(map, name, "mPruvIntSet")));
    if (set == nullptr)
    {
      qDebug("FWEMapScanMousePopupHandler::handleShowClusterSourceReadings() cannot find %s", name);
      continue;
    }
    for (int i = 0; i < set->count(); ++i)
    {
      const KxQmPruvIntersectionSetData::SourceReading sources[2] = {set->sourceReading1(i),
                                                                     set->sourceReading2(i)};
      for (int k = 0; k < 2; ++k)
      {
        const auto &source = sources[k];
        if (!source.isSet())
          continue;
        char rname[512];
        if (!KxCorrected2dProcessor::makeObjectName(
                KxCorrected2dProcessor::findClusterReadingsTypeName(clusterType.constData(), false),
                source.myReadingNumber, rname, sizeof(rname)))
          continue;
        auto *spokes =
            qobject_cast<KxQMapPolySpokesPlusPose *>(popupFindNamed(map, rname, "mPruvReadings"));
        if (spokes == nullptr)
          continue;
        if (!seen.contains(source.myReadingNumber))
        {
          seen.insert(source.myReadingNumber, isShow);
          spokes->setAllIndexesVisible(!isShow);
          if (k == 1)
            spokes->setEnabled(!isShow, true);
          spokes->setVisible(isShow);
        }
        if (isShow)
        {
          qDebug("FWEMapScanMousePopupHandler::handleShowClusterSourceReadings() reading %i "
                 "index %i visible",
                 source.myReadingNumber, source.myIndex);
          spokes->setIndexVisible(source.myIndex, true);
        }
      }
    }
  }
  map->repaintAllViews();
}

void FWEMapScanMousePopupHandler::setExcludedForReadingVisible(bool isShow)
{
  KxQMap *map = myPickedItem ? myPickedItem->map() : nullptr;
  KxQCoordDataSubject *subject = popupSubjectOf(myPickedItem);
  if (map == nullptr || subject == nullptr || map->mapData() == nullptr)
    return;
  auto *readings = qobject_cast<KxQmPruvRobotReadingsData *>(subject);
  if (readings == nullptr)
  {
    qDebug("FWEMapScanMousePopupHandler::setExcludedForReadingVisible() not a robot readings");
    return;
  }
  const QByteArray type = readings->type().toUtf8();
  char name[512];
  if (!KxCorrected2dProcessor::makeObjectName(
          KxCorrected2dProcessor::findReadingsTypeName(type.constData(), true),
          readings->readingNumber(), name, sizeof(name)))
    return;
  if (KxQMapCoordItem *excluded = popupFindNamed(map, name, "mPruvReadings"))
    excluded->setVisible(isShow);
  if (isShow)
    if (auto *spokes = qobject_cast<KxQMapPolySpokesPlusPose *>(myPickedItem.data()))
    {
      spokes->setAllIndexesVisible(true);
      spokes->setVisible(true);
    }
  map->repaintAllViews();
}

void FWEMapScanMousePopupHandler::handleShowSnapshotForReading()
{
  auto *readings = qobject_cast<KxQmPruvRobotReadingsData *>(popupSubjectOf(myPickedItem));
  if (readings == nullptr)
  {
    qDebug("FWEMapScanMousePopupHandler::handleShowSnapshotForReading() not a robot readings");
    return;
  }
  if (mySnapshotDialog.isNull())
    mySnapshotDialog = new FWESnapshotDialog(KxQEnv::getIt()->appName(), myScanWindow);
  mySnapshotDialog->setRobotReadings(readings);
  mySnapshotDialog->show();
}
