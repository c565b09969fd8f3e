#include "FWEMap/FWEMapRectRotator.h"

#include "FWECommand/FWECmdMapRect.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQRectData.h"
#include "KxQMap/KxQMapRect.h"

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapRectRotator";
}

FWEMapRectRotator::FWEMapRectRotator(KxQMap *map) : FWEMapItemRotator(map) {}

FWEMapRectRotator::~FWEMapRectRotator() = default;

KxQRectData *FWEMapRectRotator::rectData()
{
  auto *mapItem = qobject_cast<KxQMapRect *>(realMapItem());
  return mapItem != nullptr ? qobject_cast<KxQRectData *>(mapItem->subject()) : nullptr;
}

bool FWEMapRectRotator::hasObject()
{
  return KXQ_ASSERT_TEXT((rectData() != NULL) && (item() != NULL),
                         "(rect != NULL) && (mapItem() != NULL)", UNIT);
}

QUndoCommand *FWEMapRectRotator::createRotateCommand(double angle)
{
  KxQRectData *data = rectData();
  return data != nullptr ? new FWECmdMapRectSetRotation(myMapPtr.data(), data, angle) : nullptr;
}
