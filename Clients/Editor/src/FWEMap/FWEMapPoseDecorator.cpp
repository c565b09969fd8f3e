#include "FWEMap/FWEMapPoseDecorator.h"

#include "FWEMap/FWEMapPoseResizer.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapPose.h"
#include "KxQMap/KxQMapRobot.h"

#include <cmath>

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapPoseDecorator";
const double POSE_DEGREE = 0.017453292519444445;
} // namespace

FWEMapPoseDecorator::FWEMapPoseDecorator(KxQMapCoordItem *item, KxQMapItemUserPrefs *prefs,
                                         KxQMap *map, int layerId)
    : FWEMapCoordItemDecorator(item, prefs, map, layerId, 1), myResizer(nullptr)
{
}

FWEMapPoseDecorator::~FWEMapPoseDecorator()
{
  delete myResizer;
}

bool FWEMapPoseDecorator::canDecorate(KxQMapCoordItem *item)
{
  return qobject_cast<KxQMapPose *>(item) != nullptr &&
         qobject_cast<KxQMapRobot *>(item) == nullptr;
}

void FWEMapPoseDecorator::updateFromSubject()
{
  auto *pose = qobject_cast<KxQPoseData *>(decoratedSubject());
  auto *item = qobject_cast<KxQMapPose *>(myMapItemPtr.data());
  if (pose == nullptr || item == nullptr)
  {
    myHandles.setPoint(0, 0, 0);
    return;
  }
  if (!KXQ_ASSERT_TEXT(pose->points().count() == 1, "pts.count() == 1", UNIT))
    return;
  KxQMapItem::setVisible(pose->headingMode() != KxQPoseData::HEADING_NEVER);
  if (!pose->hasHeading())
  {
    myHandles.setPoint(0, pose->x(), pose->y());
    return;
  }
  const int size = item->prefs() != nullptr ? item->prefs()->dimension() : 400;
  const int half = size / 2;
  const double a = pose->heading() * POSE_DEGREE;
  myHandles.setPoint(0, int(pose->x() + half * std::cos(a)), int(pose->y() + half * std::sin(a)));
}

void FWEMapPoseDecorator::setVisible(bool isVisible)
{
  auto *pose = qobject_cast<KxQPoseData *>(decoratedSubject());
  KxQMapItem::setVisible(isVisible && pose != nullptr &&
                         pose->headingMode() != KxQPoseData::HEADING_NEVER);
}

KxQMapCoordItemUpdater *FWEMapPoseDecorator::createUpdater(const KxQDoubleRect &hitRect)
{
  if (myMapItemPtr.isNull())
    return nullptr;
  if (myResizer == nullptr)
    myResizer = new FWEMapPoseResizer(map());
  myResizer->setItem(myMapItemPtr.data());
  const QPointF centre((hitRect.minX + hitRect.maxX) / 2, (hitRect.minY + hitRect.maxY) / 2);
  const QPoint handle = myHandles.at(0);
  myResizer->setOffset(QPointF(handle.x() - centre.x(), handle.y() - centre.y()));
  return myResizer;
}
