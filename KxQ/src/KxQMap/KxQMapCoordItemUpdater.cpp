#include "KxQMap/KxQMapCoordItemUpdater.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapItemEditorUserPrefs.h"

#include <atomic>
#include <cmath>

namespace
{
const char *const UNIT = "KxQMap/KxQMapCoordItemUpdater";
std::atomic<bool> ourIsSnapOn(false);
} // namespace

KxQMapCoordItemUpdater::KxQMapCoordItemUpdater(KxQMap *map) : myMapPtr(map), myDragThreshold(3)
{
  if (map != nullptr)
    map->addUpdater(this);
}

KxQMapCoordItemUpdater::~KxQMapCoordItemUpdater()
{
  if (myMapPtr)
    myMapPtr->removeUpdater(this);
}

void KxQMapCoordItemUpdater::endUpdate() {}

void KxQMapCoordItemUpdater::setItem(QObject *item)
{
  myItemPtr = item;
}

QObject *KxQMapCoordItemUpdater::item()
{
  return myItemPtr.data();
}

KxQMapCoordItem *KxQMapCoordItemUpdater::realMapItem()
{
  auto *item = qobject_cast<KxQMapCoordItem *>(myItemPtr.data());
  return item ? item->realMapItem() : nullptr;
}

void KxQMapCoordItemUpdater::setEditorPrefs(KxQMapItemEditorUserPrefs *prefs)
{
  myEditorPrefsPtr = prefs;
}

KxQMapItemEditorUserPrefs *KxQMapCoordItemUpdater::editorPrefs()
{
  return qobject_cast<KxQMapItemEditorUserPrefs *>(myEditorPrefsPtr.data());
}

int KxQMapCoordItemUpdater::dragThreshold()
{
  return myDragThreshold;
}

void KxQMapCoordItemUpdater::setDragThreshold(int threshold)
{
  myDragThreshold = KXQ_ASSERT_TEXT(threshold >= 0, "d >= 0", UNIT) ? threshold : 0;
}

KxQMapCoordItemSnapUpdater::KxQMapCoordItemSnapUpdater(KxQMap *map) : KxQMapCoordItemUpdater(map) {}

bool KxQMapCoordItemSnapUpdater::isSnapOn()
{
  return ourIsSnapOn.load();
}

void KxQMapCoordItemSnapUpdater::setSnapOn(bool isOn)
{
  ourIsSnapOn.store(isOn);
}

void KxQMapCoordItemSnapUpdater::beginUpdate(const QPointF &point, double scale)
{
  myLastPoint = point;
  startAt(point, scale);
}

void KxQMapCoordItemSnapUpdater::continueUpdate(const QPointF &point, double scale)
{
  const QPointF ref = referencePoint();
  const double dx = point.x() - ref.x();
  const double dy = point.y() - ref.y();
  const double d = std::sqrt(dx * dx + dy * dy);
  QPointF moved = point;
  if (d <= myDragThreshold / scale)
    moved = ref;
  else if (isSnapOn())
    moved = snapPoint(ref, point, dx, dy, d);
  moveTo(moved, scale);
}

QPointF KxQMapCoordItemSnapUpdater::snapPoint(const QPointF &ref, const QPointF &p, double dx,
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
