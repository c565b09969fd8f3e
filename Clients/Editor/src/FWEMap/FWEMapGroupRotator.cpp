#include "FWEMap/FWEMapGroupRotator.h"

#include "FWECommand/FWECmdMapGroup.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQGroupData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapGroup.h"

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapGroupRotator";
}

FWEMapGroupRotator::FWEMapGroupRotator(KxQMap *map) : FWEMapItemRotator(map) {}

FWEMapGroupRotator::~FWEMapGroupRotator() = default;

KxQGroupData *FWEMapGroupRotator::groupData()
{
  auto *mapItem = qobject_cast<KxQMapGroup *>(realMapItem());
  return mapItem != nullptr ? qobject_cast<KxQGroupData *>(mapItem->subject()) : nullptr;
}

bool FWEMapGroupRotator::hasObject()
{
  return KXQ_ASSERT_TEXT((groupData() != NULL) && (item() != NULL),
                         "(group != NULL) && (mapItem() != NULL)", UNIT);
}

QUndoCommand *FWEMapGroupRotator::createRotateCommand(double angle)
{
  KxQGroupData *data = groupData();
  return data != nullptr ? new FWECmdMapGroupSetRotation(myMapPtr.data(), data, angle) : nullptr;
}

QPointF FWEMapGroupRotator::rotationCentre()
{
  KxQGroupData *data = groupData();
  return data != nullptr ? QPointF(data->x(), data->y()) : QPointF();
}
