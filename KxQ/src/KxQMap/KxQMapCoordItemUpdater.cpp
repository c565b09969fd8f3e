#include "KxQMap/KxQMapCoordItemUpdater.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"

#include <atomic>
#include <cmath>

namespace
{
const char* const UNIT = "KxQMap/KxQMapCoordItemUpdater";
std::atomic<bool> ourIsSnapOn(false);
} // namespace

KxQMapCoordItemUpdater::KxQMapCoordItemUpdater(KxQMap* map) : myMapPtr(map), mySnapDistance(3)
{
  if (map != nullptr)
    map->addUpdater(this);
}

KxQMapCoordItemUpdater::~KxQMapCoordItemUpdater()
{
  if (myMapPtr)
    myMapPtr->removeUpdater(this);
}

void KxQMapCoordItemUpdater::finish()
{
}

void KxQMapCoordItemUpdater::setMapItem(QObject* item)
{
  myMapItemPtr = item;
}

QObject* KxQMapCoordItemUpdater::mapItem()
{
  return myMapItemPtr.data();
}

KxQMapCoordItem* KxQMapCoordItemUpdater::realMapItem()
{
  auto* item = qobject_cast<KxQMapCoordItem*>(myMapItemPtr.data());
  return item ? item->realMapItem() : nullptr;
}

void KxQMapCoordItemUpdater::setTarget(QObject* target)
{
  myTargetPtr = target;
}

QObject* KxQMapCoordItemUpdater::target()
{
  return myTargetPtr.data();
}

int KxQMapCoordItemUpdater::snapDistance()
{
  return mySnapDistance;
}

void KxQMapCoordItemUpdater::setSnapDistance(int distance)
{
  mySnapDistance = KXQ_ASSERT_TEXT(distance >= 0, "d >= 0", UNIT) ? distance : 0;
}

KxQMapCoordItemSnapUpdater::KxQMapCoordItemSnapUpdater(KxQMap* map) : KxQMapCoordItemUpdater(map)
{
}

bool KxQMapCoordItemSnapUpdater::isSnapOn()
{
  return ourIsSnapOn.load();
}

void KxQMapCoordItemSnapUpdater::setSnapOn(bool isOn)
{
  ourIsSnapOn.store(isOn);
}

void KxQMapCoordItemSnapUpdater::start(const QPointF& point, double scale)
{
  myLastPoint = point;
  startAt(point, scale);
}

void KxQMapCoordItemSnapUpdater::move(const QPointF& point, double scale)
{
  const QPointF ref = referencePoint();
  const double dx = point.x() - ref.x();
  const double dy = point.y() - ref.y();
  const double d = std::sqrt(dx * dx + dy * dy);
  QPointF moved = point;
  if (d <= mySnapDistance / scale)
    moved = ref;
  else if (isSnapOn())
    moved = snapPoint(ref, point, dx, dy, d);
  moveTo(moved, scale);
}

QPointF KxQMapCoordItemSnapUpdater::snapPoint(const QPointF& ref, const QPointF& p, double dx,
                                              double dy, double d)
{
  QPointF result = p;
  if (dx == 0)
    return result;
  const double s = dy / dx;
  if (s == 0)
    return result;
  const double e = std::sqrt(d * d / 2);
  const bool forward = ref.x() < p.x();
  if (s > 0)
  {
    if (s < 0.5)
      result.setY(ref.y());
    else if (s > 2)
      result.setX(ref.x());
    else
      result = forward ? QPointF(ref.x() + e, ref.y() + e) : QPointF(ref.x() - e, ref.y() - e);
  }
  else
  {
    if (s > -0.5)
      result.setY(ref.y());
    else if (s < -2)
      result.setX(ref.x());
    else
      result = forward ? QPointF(ref.x() + e, ref.y() - e) : QPointF(ref.x() - e, ref.y() + e);
  }
  return result;
}
