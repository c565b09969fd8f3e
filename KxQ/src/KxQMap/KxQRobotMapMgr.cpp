#include "KxQMap/KxQRobotMapMgr.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapRobot.h"
#include "KxQMap/KxQMapRobotPrototypeMgr.h"
#include "KxQMap/KxQMapView.h"
#include "KxQMap/KxQMapViewUserPrefs.h"
#include "KxQRobot/KxQCameraCollectionData.h"
#include "KxQRobot/KxQCameraData.h"
#include "KxQRobot/KxQMainStatus.h"
#include "KxQRobot/KxQRobotAuxPolyData.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QtDebug>

namespace
{
const char *const UNIT = "KxQMap/KxQRobotMapMgr";
const int ROBOT_VISIBLE = 1;
const int AUX_VISIBLE = 2;
} // namespace

KxQRobotMapMgr::KxQRobotMapMgr(int robotId, KxQMap *map, KxQMapData *robotMapData,
                               KxQMapViewUserPrefs *viewPrefs, QObject *parent, const char *name,
                               bool isAlwaysShown, bool isRobotEditable)
    : QObject(parent), myRobotId(robotId), myIsRobotEditable(isRobotEditable), myIsEnabled(true),
      myIsAlwaysShown(isAlwaysShown), myIsMapDataMatch(false), myRobotMapDataPtr(robotMapData),
      myMapPtr(map), myViewPrefsPtr(viewPrefs), myMapRobot(nullptr), myIsRobotItemCreated(false),
      myIsAuxItemsCreated(false), myIsAuxItemsDeferred(true)
{
  if (name != nullptr)
    setObjectName(name);
  construct();
}

KxQRobotMapMgr::KxQRobotMapMgr(int robotId, KxQMap *map, KxQMapViewUserPrefs *viewPrefs,
                               QObject *parent, const char *name, bool isAlwaysShown,
                               bool isRobotEditable)
    : KxQRobotMapMgr(robotId, map, nullptr, viewPrefs, parent, name, isAlwaysShown, isRobotEditable)
{
}

void KxQRobotMapMgr::construct()
{
  if (!KXQ_ASSERT_TEXT(myRobotId != KxQ::NULL_ROBOT_ID, "robotId != KxQ::NULL_ROBOT_ID", UNIT))
    return;
  if (!myViewPrefsPtr.isNull())
    connect(myViewPrefsPtr.data(), SIGNAL(prefsChanged()), this, SLOT(handleMapViewPrefsChanged()),
            Qt::UniqueConnection);
  KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(myRobotId);
  if (toolkit != nullptr)
  {
    myRobotName = toolkit->robotName();
    if (myIsAlwaysShown)
      myIsAuxItemsDeferred = false;
    if (toolkit->connectInitialized(this, SLOT(handleToolkitInitialized()), nullptr))
      handleToolkitInitialized();
    return;
  }
  KXQ_ASSERT_TEXT(false, "toolkit != NULL", UNIT);
  qDebug("KxQRobotMapMgr::ctor() for robot %s (id = %i) toolkit not available",
         qPrintable(myRobotName), myRobotId);
  connect(KxQEnv::getIt(), SIGNAL(robotToolkitInitialized(int, QString)), this,
          SLOT(onRobotToolkitInitialized(int, QString)), Qt::UniqueConnection);
}

KxQRobotMapMgr::~KxQRobotMapMgr()
{
  for (const ViewRecord &record : myViews)
    if (!record.object.isNull())
      disconnect(record.object.data(), nullptr, this, nullptr);
  if (!myViewPrefsPtr.isNull())
    disconnect(myViewPrefsPtr.data(), nullptr, this, nullptr);
  if (KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(myRobotId))
    disconnect(toolkit, nullptr, this, nullptr);
  if (myMapPtr.isNull())
  {
    KXQ_ASSERT_TEXT(false, "myMapPtr", UNIT);
    return;
  }
  // The robot item goes last.
  QList<KxQMapCoordItem *> items = myItemList;
  if (items.removeOne(myMapRobot))
    items.append(myMapRobot);
  for (KxQMapCoordItem *item : items)
  {
    item->setVisible(false);
    myMapPtr->takeItem(item);
    item->deleteLater();
  }
  myItemList.clear();
  myMapRobot = nullptr;
}

int KxQRobotMapMgr::robotId() const
{
  return myRobotId;
}

KxQMapCoordItem *KxQRobotMapMgr::robotItem()
{
  return myMapRobot;
}

QString KxQRobotMapMgr::robotName()
{
  return myRobotName;
}

bool KxQRobotMapMgr::isEnabled()
{
  return myIsEnabled;
}

KxQMapCoordItem *KxQRobotMapMgr::firstTypedItem()
{
  for (KxQMapCoordItem *item : myItemList)
    if (item->subject() != nullptr && !item->subject()->type().isEmpty())
      return item;
  return nullptr;
}

QList<int> KxQRobotMapMgr::layerIds()
{
  QList<int> ids;
  for (KxQMapCoordItem *item : myItemList)
    if (!ids.contains(item->layerId()))
      ids.append(item->layerId());
  return ids;
}

// ---------------------------------------------------------------------------
// Creating the items
// ---------------------------------------------------------------------------

void KxQRobotMapMgr::handleToolkitInitialized()
{
  KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(myRobotId);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return;
  if (!KXQ_ASSERT_TEXT(toolkit->isInit(), "toolkit->isInit()", UNIT))
    toolkit->logAwaitedData();
  if (KxQMainStatus *status = toolkit->getMainStatus())
    status->refresh();
  KxQMapData *before = myRobotMapDataPtr.data();
  if (myRobotMapDataPtr.isNull())
    myRobotMapDataPtr = toolkit->getMapData();
  if (myRobotMapDataPtr.isNull() || myRobotMapDataPtr.data() == toolkit->getMapData())
    connect(toolkit, SIGNAL(mapDataLoaded(const QString &, bool)), this,
            SLOT(handleMapDataLoaded(const QString &, bool)), Qt::UniqueConnection);
  createMapItems();
  if (before != myRobotMapDataPtr.data())
    updateRobotVisibility(true);
  if (KXQ_ASSERT_TEXT(!myMapPtr.isNull(), "myMapPtr", UNIT))
    connect(myMapPtr.data(), SIGNAL(mapDataSet()), this, SLOT(handleMapDataSet()),
            Qt::UniqueConnection);
}

void KxQRobotMapMgr::onRobotToolkitInitialized(int robotId, QString)
{
  if (robotId != myRobotId)
    return;
  qDebug() << "KxQRobotMapMgr::onRobotToolkitInitialized()"
           << "delayed toolkit initialization, creating map items...";
  KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(myRobotId);
  if (toolkit != nullptr)
    myRobotName = toolkit->robotName();
  disconnect(KxQEnv::getIt(), SIGNAL(robotToolkitInitialized(int, QString)), this,
             SLOT(onRobotToolkitInitialized(int, QString)));
  handleToolkitInitialized();
}

void KxQRobotMapMgr::createMapItems()
{
  KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(myRobotId);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT) || myIsRobotItemCreated)
    return;
  myMapRobot = createMapItem(QStringLiteral("robot"), toolkit->getRobotData());
  if (myMapRobot != nullptr)
    myIsRobotItemCreated = true;
  else if (!toolkit->isCentralServer() && toolkit->getRobotData() == nullptr)
  {
    qDebug() << "KxQRobotMapMgr::createMapItems()"
             << "robot data does not exist, waiting for toolkit init";
    connect(toolkit, SIGNAL(initialized()), this, SLOT(handleToolkitInitialized()),
            Qt::UniqueConnection);
  }
  if (!myIsAuxItemsDeferred)
    createAuxItems();
  updateRobotVisibility(false);
  applyEnabled();
  emit robotMapItemsCreated(myRobotId);
}

void KxQRobotMapMgr::createAuxItems()
{
  if (myIsAuxItemsCreated)
    return;
  myIsAuxItemsCreated = true;
  KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(myRobotId);
  if (toolkit == nullptr)
    return;
  for (const QString &name : toolkit->auxDataNames())
    createMapItem(name, toolkit->getAuxData(name));
  if (KxQCameraCollectionData *cameras = toolkit->getCameraCollectionData())
    for (const QString &name : cameras->getCameraNames())
      if (KxQCameraData *camera = toolkit->getCameraData(name))
      {
        createMapItem(QStringLiteral("camera"), camera);
        break;
      }
  createMapItem(QStringLiteral("path"), toolkit->getPathData());
  createMapItem(QStringLiteral("localization"), toolkit->getLocalizationData());
  updateRobotVisibility(true);
  applyEnabled();
}

KxQMapCoordItem *KxQRobotMapMgr::createMapItem(const QString &type, KxQCoordDataSubject *subject)
{
  if (!KXQ_ASSERT_TEXT(!myMapPtr.isNull(), "myMapPtr", UNIT) || subject == nullptr)
    return nullptr;
  KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(myRobotId);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return nullptr;
  KxQMapRobotPrototypeMgr *mgr = toolkit->getPrototypeMgr();
  if (!KXQ_ASSERT_TEXT(mgr != nullptr, "prototypeMgr != NULL", UNIT))
    return nullptr;
  const QByteArray prefix = myRobotName.toUtf8();
  auto *prototype = qobject_cast<KxQMapCoordItem *>(mgr->itemPrototype(type));
  if (prototype == nullptr)
  {
    qDebug("%sKxQRobotMapMgr::createMapItem(%s) failed, no prototype or no subject",
           prefix.constData(), qPrintable(type));
    return nullptr;
  }
  qDebug("%sKxQRobotMapMgr::createMapItem(%s) for subject type = %s, tag = %s", prefix.constData(),
         qPrintable(type), qPrintable(subject->type()), qPrintable(subject->tag()));
  KxQMapCoordItem *item = prototype->clone(subject);
  if (item == nullptr)
  {
    qDebug("KxQRobotMapMgr::createMapItem(%s) clone error", qPrintable(type));
    return nullptr;
  }
  if (!(myIsRobotEditable && type == QLatin1String("robot")))
    item->setEditable(false);
  qDebug() << "KxQRobotMapMgr::createMapItem() newItem for " << type
           << "selectable =" << item->isEditable() << "layer =" << item->layerId();
  myItemList.append(item);
  myMapPtr->addItem(item, item->layerId());
  item->show();
  item->setVisible(false);
  return item;
}

// ---------------------------------------------------------------------------
// Visibility per view
// ---------------------------------------------------------------------------

KxQRobotMapMgr::ViewRecord *KxQRobotMapMgr::viewRecord(const KxQMapView *view)
{
  if (!KXQ_ASSERT_TEXT(view != nullptr, "view != NULL", UNIT))
    return nullptr;
  KxQMapView *v = const_cast<KxQMapView *>(view);
  QObject *object = v->toQObject();
  for (ViewRecord &record : myViews)
    if (record.object.data() == object && record.view == v)
      return &record;
  ViewRecord record;
  record.object = object;
  record.view = v;
  myViews.append(record);
  if (KxQMapViewUserPrefs *prefs = v->userPrefs(false))
    connect(prefs, SIGNAL(prefsChanged()), this, SLOT(handleMapViewPrefsChanged()),
            Qt::UniqueConnection);
  return &myViews.last();
}

bool KxQRobotMapMgr::areAuxItemsVisibleInView(const KxQMapView *view)
{
  ViewRecord *record = view != nullptr ? viewRecord(view) : nullptr;
  return record != nullptr && (record->flags & AUX_VISIBLE) != 0;
}

void KxQRobotMapMgr::setRobotVisibleInView(const KxQMapView *inView, bool isVisible,
                                           bool isAlwaysUpdate)
{
  if (!KXQ_ASSERT_TEXT(inView != nullptr, "inView != NULL", UNIT))
    return;
  ViewRecord *record = viewRecord(inView);
  if (record == nullptr)
    return;
  record->flags = isVisible ? (record->flags | ROBOT_VISIBLE) : (record->flags & ~ROBOT_VISIBLE);
  KxQMapView *view = record->view;
  if (myMapRobot == nullptr)
    return;
  if (!isAlwaysUpdate && myMapRobot->isVisible(view) == isVisible)
    return;
  qDebug() << "KxQRobotMapMgr::setRobotVisibleInView()"
           << "robot = " << myRobotName << "isVisible = " << isVisible
           << "myIsMapDataMatch =" << myIsMapDataMatch;
  KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(myRobotId);
  if (toolkit != nullptr && !toolkit->isInit())
    toolkit->logAwaitedData();
  if (!myIsMapDataMatch)
  {
    if (toolkit != nullptr && toolkit->isInit())
      handleToolkitInitialized();
    myIsMapDataMatch = !myMapPtr.isNull() && !myRobotMapDataPtr.isNull() &&
                       myMapPtr->mapData() == myRobotMapDataPtr.data();
    if (!myIsMapDataMatch)
    {
      myMapRobot->setVisibleInView(view, false);
      return;
    }
  }
  myMapRobot->setVisibleInView(view, isVisible);
}

bool KxQRobotMapMgr::isShownType(const QString &tag, KxQMapPrototypeMgr *mgr)
{
  if (myViewPrefsPtr.isNull())
    return true;
  if (tag.endsWith(QLatin1String("Cumulative")))
  {
    if (mgr != nullptr)
    {
      const int visibility = mgr->visibility(tag);
      if (visibility == KxQMapPrototypeMgr::ALWAYS_ON)
        return true;
      if (visibility == KxQMapPrototypeMgr::ALWAYS_OFF)
        return false;
    }
    return myViewPrefsPtr->isShowMapItem(tag.left(tag.size() - 10) + QLatin1String("Current"));
  }
  return myViewPrefsPtr->isShowMapItem(tag);
}

void KxQRobotMapMgr::applyAuxItemsVisibility(const KxQMapView *inView, bool isVisible,
                                             KxQMapPrototypeMgr *mgr, bool isAlwaysUpdate)
{
  ViewRecord *record = viewRecord(inView);
  if (record == nullptr)
    return;
  if (myIsAuxItemsDeferred && !myIsAuxItemsCreated)
  {
    if (!isVisible)
      return;
    createAuxItems();
    record = viewRecord(inView);
  }
  const bool shown = myIsAlwaysShown || isVisible;
  if (!isAlwaysUpdate && shown == ((record->flags & AUX_VISIBLE) != 0))
    return;
  record->flags = shown ? (record->flags | AUX_VISIBLE) : (record->flags & ~AUX_VISIBLE);
  KxQMapView *view = record->view;
  for (KxQMapCoordItem *item : myItemList)
  {
    if (item == myMapRobot)
      continue;
    if (!KXQ_ASSERT_TEXT((item != nullptr) && (item->subject() != nullptr),
                         "(item != NULL) && (item->subject() != NULL)", UNIT))
      continue;
    const bool visible = shown && myIsMapDataMatch && isShownType(item->subject()->tag(), mgr);
    if (item->isVisible(view) != visible)
      item->setVisibleInView(view, visible);
  }
}

void KxQRobotMapMgr::setAuxItemsVisibleInView(const KxQMapView *inView, bool isVisible,
                                              bool isAlwaysUpdate)
{
  KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(myRobotId);
  applyAuxItemsVisibility(
      inView, isVisible, toolkit != nullptr ? toolkit->getPrototypeMgr() : nullptr, isAlwaysUpdate);
}

void KxQRobotMapMgr::updateRobotVisibility(bool isAlwaysUpdate)
{
  if (!KXQ_ASSERT_TEXT(!myMapPtr.isNull(), "myMapPtr", UNIT))
    return;
  const bool match = !myRobotMapDataPtr.isNull() && myMapPtr->mapData() == myRobotMapDataPtr.data();
  const bool changed = match != myIsMapDataMatch;
  myIsMapDataMatch = match;
  if (!isAlwaysUpdate && !changed)
    return;
  const QList<ViewRecord> views = myViews;
  for (const ViewRecord &record : views)
  {
    if (record.object.isNull())
      continue;
    setAuxItemsVisibleInView(record.view, (record.flags & AUX_VISIBLE) != 0, true);
    setRobotVisibleInView(record.view, (record.flags & ROBOT_VISIBLE) != 0, true);
  }
}

void KxQRobotMapMgr::handleMapViewPrefsChanged()
{
  updateRobotVisibility(true);
}

void KxQRobotMapMgr::handleMapDataSet()
{
  updateRobotVisibility(false);
}

void KxQRobotMapMgr::handleMapDataLoaded(const QString &, bool)
{
  KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(myRobotId);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return;
  KxQMapData *mapData = toolkit->getMapData();
  if (mapData != myRobotMapDataPtr.data())
  {
    myRobotMapDataPtr = mapData;
    updateRobotVisibility(false);
  }
}

void KxQRobotMapMgr::applyEnabled()
{
  for (KxQMapCoordItem *item : myItemList)
    if (KXQ_ASSERT_TEXT(item != nullptr, "item != NULL", UNIT))
      item->setEnabled(myIsEnabled, true);
}

void KxQRobotMapMgr::setEnabled(bool isEnabled)
{
  if (myIsAlwaysShown || isEnabled == myIsEnabled)
    return;
  myIsEnabled = isEnabled;
  applyEnabled();
}

void KxQRobotMapMgr::setHighlighted(bool isHighlighted)
{
  KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(myRobotId);
  if (myMapRobot == nullptr)
  {
    qDebug() << "KxQRobotMapMgr::setHighlighted()"
             << "map robot icon not yet created for" << myRobotName << ", creating...";
    createMapItems();
  }
  if (toolkit != nullptr && toolkit->isCentralServer())
    return;
  if (!KXQ_ASSERT_TEXT(myMapRobot != nullptr, "myMapRobot != NULL", UNIT))
    return;
  myMapRobot->setMarked(isHighlighted, true);
}
