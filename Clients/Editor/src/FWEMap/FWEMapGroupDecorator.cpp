#include "FWEMap/FWEMapGroupDecorator.h"

#include "FWEMap/FWEMapGroupRotator.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQGroupData.h"
#include "KxQMap/KxQMapGroup.h"

#include <algorithm>

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapGroupDecorator";
}

FWEMapGroupDecorator::FWEMapGroupDecorator(KxQMapCoordItem *item, KxQMapItemUserPrefs *prefs,
                                           KxQMap *map, int layerId)
    : FWEMapRotationDecorator(item, prefs, map, layerId)
{
}

FWEMapGroupDecorator::~FWEMapGroupDecorator() = default;

bool FWEMapGroupDecorator::canDecorate(KxQMapCoordItem *item)
{
  myGroupDataPtr.clear();
  if (qobject_cast<KxQMapGroup *>(item) == nullptr)
    return false;
  myGroupDataPtr = qobject_cast<KxQGroupData *>(item->subject());
  return true;
}

double FWEMapGroupDecorator::itemRotation()
{
  return myGroupDataPtr.isNull() ? 0 : myGroupDataPtr->rotation();
}

void FWEMapGroupDecorator::updateFromSubject()
{
  KxQGroupData *data = myGroupDataPtr.data();
  if (data == nullptr)
    return;
  const KxQDoubleRect members = data->boundingRect();
  myHandles.setPoint(0, int(members.minX), int(members.minY));
  myHandles.setPoint(1, int(members.maxX), int(members.minY));
  myHandles.setPoint(2, int(members.maxX), int(members.maxY));
  myHandles.setPoint(3, int(members.minX), int(members.maxY));
  const QRect box = myHandles.boundingRect();
  setCentre(box.center());
  setAngle(data->rotation());
}

KxQMapCoordItemUpdater *FWEMapGroupDecorator::createResizer()
{
  // A group keeps its size: its corners resize nothing.
  return nullptr;
}

KxQMapCoordItemUpdater *FWEMapGroupDecorator::createRotator()
{
  return new FWEMapGroupRotator(map());
}

QRect FWEMapGroupDecorator::handleBounds()
{
  return myHandles.boundingRect();
}

int FWEMapGroupDecorator::itemSize()
{
  if (!KXQ_ASSERT_TEXT(!myGroupDataPtr.isNull(), "myGroupDataPtr", UNIT))
    return 0;
  const KxQDoubleRect box = myGroupDataPtr->boundingRect();
  return int(std::min(box.maxX - box.minX + 1, box.maxY - box.minY + 1));
}
