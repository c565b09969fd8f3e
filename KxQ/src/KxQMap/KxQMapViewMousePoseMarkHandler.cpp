#include "KxQMap/KxQMapViewMousePoseMarkHandler.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapItemEditorUserPrefs.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapPoseCircle.h"
#include "KxQMap/KxQMapPoseUpdater.h"
#include "KxQMap/KxQMapPoseX.h"
#include "KxQMap/KxQMapView.h"
#include "KxQRobot/KxQRobotCommander.h"

namespace
{
const char *const UNIT = "KxQMap/KxQMapViewMousePoseMarkHandler";
const int MARK_LAYER = 25;
} // namespace

KxQMapViewMousePoseMarkHandler::KxQMapViewMousePoseMarkHandler(
    int robotId, KxQMapView *view, int button, int modifiers, bool isListenToCurrentRobot,
    const char *markName, int headingMode, const QColor &markColor, MarkShape shape,
    int snapDistance)
    : KxQMapViewMouseSetItemHandler(view, button, modifiers), myRobotId(0),
      myMarkName(QString::fromLatin1(markName)), myMapItemPrefs(nullptr), myStatePrefs(nullptr),
      myIsMarkDataOwned(false), myShape(shape)
{
  KxQMap *map = view != nullptr ? view->map() : nullptr;
  if (!KXQ_ASSERT_TEXT(map != nullptr, "map != NULL", UNIT))
    return;
  if (KxQMapCoordItem *existing =
          map->findItemByTag(myMarkName, QString(), robotId, KxQ::NULL_LAYER_ID))
  {
    myMapItemPrefs = existing->prefs();
    myPoseData = qobject_cast<KxQPoseData *>(existing->subject());
  }
  else
  {
    auto *pose = new KxQPoseData(robotId, headingMode, false, this);
    pose->setTag(myMarkName);
    myPoseData = pose;
    myMapItemPrefs = new KxQMapItemUserPrefs(myMarkName, QColor(Qt::black), QColor(Qt::yellow), 400,
                                             false, this);
    myMapItemPrefs->setColor(KxQMapItemUserPrefs::TERTIARY_COLOR, markColor);
    myMapItemPrefs->setShowName(false);
    myIsMarkDataOwned = true;
  }
  if (!KXQ_ASSERT_TEXT(myMapItemPrefs != nullptr, "myMapItemPrefs != NULL", UNIT))
    return;
  myStatePrefs = new KxQMapItemEditorUserPrefs(myMapItemPrefs, false, this);
  const QColor grey(Qt::gray);
  myStatePrefs->itemPrefs(1)->setColor(KxQMapItemUserPrefs::COLOR, grey);
  KxQMapItemUserPrefs *outside = myStatePrefs->itemPrefs(2);
  for (int c = 0; c < KxQMapItemUserPrefs::COLOR_COUNT; ++c)
    outside->setColor(c, grey);
  outside->setBrushStyle(Qt::NoBrush);
  auto *updater = new KxQMapPoseUpdater(nullptr);
  updater->setEditorPrefs(myStatePrefs);
  updater->setDragThreshold(snapDistance);
  setUpdater(updater);
  if (isListenToCurrentRobot)
    KxQEnv::getIt()->addRobotIdListener(this);
}

KxQMapViewMousePoseMarkHandler::~KxQMapViewMousePoseMarkHandler()
{
  // A mark made from this handler's pose and prefs must not outlive them.
  if (myIsMarkDataOwned && !myMapPtr.isNull())
  {
    KxQMapCoordItem *item =
        myMapPtr->findItemByTag(myMarkName, QString(), myRobotId, KxQ::NULL_LAYER_ID);
    if (item != nullptr && item->subject() == myPoseData.data())
    {
      myMapPtr->takeItem(item);
      delete item;
    }
  }
  delete myUpdater;
  myUpdater = nullptr;
}

void KxQMapViewMousePoseMarkHandler::connectToView(KxQMapView *view)
{
  if (!KXQ_ASSERT_TEXT(view != nullptr, "mapView != NULL", UNIT))
    return;
  KxQMapViewMouseSetItemHandler::connectToView(view);
  if (QObject *object = view->toQObject())
    if (object->metaObject()->indexOfSignal("mapSet()") >= 0)
      connect(object, SIGNAL(mapSet()), this, SLOT(handleMapSet()), Qt::UniqueConnection);
  handleMapSet();
}

void KxQMapViewMousePoseMarkHandler::handleMapSet()
{
  KxQMapView *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr && myUpdater != nullptr,
                       "(mapView() != NULL) && (myUpdater != NULL)", UNIT))
    return;
  KxQMap *map = view->map();
  if (map == myMapPtr.data())
    return;
  if (!myMapPtr.isNull())
  {
    KxQMapCoordItem *old =
        myMapPtr->findItemByTag(myMarkName, QString(), myRobotId, KxQ::NULL_LAYER_ID);
    if (old != nullptr)
    {
      old->setVisible(false);
      old->update();
      myMapPtr->takeItem(old);
      old->deleteLater();
    }
    myUpdater->setItem(nullptr);
  }
  myMapPtr = map;
  if (map == nullptr || myPoseData.isNull() || myMapItemPrefs == nullptr)
    return;
  KxQMapCoordItem *item = map->findItemByTag(myMarkName, QString(), myRobotId, KxQ::NULL_LAYER_ID);
  if (item == nullptr)
  {
    KxQMapPose *pose = nullptr;
    if (myShape == MARK_CIRCLE)
      pose = new KxQMapPoseCircle(myPoseData.data(), myMapItemPrefs, nullptr, MARK_LAYER);
    else
      pose = new KxQMapPoseX(myPoseData.data(), myMapItemPrefs, nullptr, MARK_LAYER);
    map->addItem(pose, MARK_LAYER);
    pose->setNameShown(false);
    pose->setEditable(false);
    pose->setVisible(false);
    pose->update();
    item = pose;
  }
  myUpdater->setItem(item);
}

void KxQMapViewMousePoseMarkHandler::hideMark()
{
  if (myUpdater == nullptr)
    return;
  if (KxQMapItem *item = markItem())
  {
    item->setVisible(false);
    item->update();
  }
}

KxQPoseData *KxQMapViewMousePoseMarkHandler::completedPose(KxQMapItem *item)
{
  if (!KXQ_ASSERT_TEXT(item != nullptr, "mapItem != NULL", UNIT))
    return nullptr;
  auto *coordItem = qobject_cast<KxQMapCoordItem *>(item);
  auto *pose = coordItem != nullptr ? qobject_cast<KxQPoseData *>(coordItem->subject()) : nullptr;
  if (!KXQ_ASSERT_TEXT(pose != nullptr, "poseData != NULL", UNIT))
    return nullptr;
  return pose;
}

KxQRobotCommander *KxQMapViewMousePoseMarkHandler::followCommander()
{
  KxQRobotCommander *commander = myRobotId != 0 ? KxQRobotCommander::getIt(myRobotId) : nullptr;
  if (commander == myCommanderPtr.data())
    return commander;
  if (!myCommanderPtr.isNull())
    disconnect(myCommanderPtr.data(), SIGNAL(robotCommandSent(int)), this,
               SLOT(handleRobotCommandSent(int)));
  myCommanderPtr = commander;
  if (commander != nullptr)
    connect(commander, SIGNAL(robotCommandSent(int)), this, SLOT(handleRobotCommandSent(int)));
  return commander;
}

void KxQMapViewMousePoseMarkHandler::stopPlacing()
{
  if (myIsPlacing && myUpdater != nullptr)
    myUpdater->endUpdate();
  myIsPlacing = false;
  myHasLeft = false;
}
