#include "FWEMap/FWEMapInsertItemDecorator.h"

#include "FWECommand/FWECmdMapInsert.h"
#include "FWECommand/FWEMapInsertData.h"
#include "FWEMap/FWEMapInsertItem.h"
#include "FWEMap/FWEMapInsertItemRotator.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapData.h"

#include <algorithm>
#include <cmath>

namespace
{
const char *INSERT_ROTATOR_UNIT = "..\\src\\FWEMap\\FWEMapInsertItemRotator";
}

FWEMapInsertItemDecorator::FWEMapInsertItemDecorator(KxQMapCoordItem *item,
                                                     KxQMapItemUserPrefs *prefs, KxQMap *map,
                                                     int layerId)
    : FWEMapRotationDecorator(item, prefs, map, layerId)
{
  // The insert has no resize handles.
  myHandles.resize(0);
}

FWEMapInsertItemDecorator::~FWEMapInsertItemDecorator() = default;

bool FWEMapInsertItemDecorator::canDecorate(KxQMapCoordItem *item)
{
  return qobject_cast<FWEMapInsertItem *>(item) != nullptr;
}

double FWEMapInsertItemDecorator::itemRotation()
{
  auto *data = qobject_cast<FWEMapInsertData *>(decoratedSubject());
  return data != nullptr ? data->insertRotation() : 0;
}

void FWEMapInsertItemDecorator::updateFromSubject()
{
  auto *data = qobject_cast<FWEMapInsertData *>(decoratedSubject());
  auto *item = qobject_cast<FWEMapInsertItem *>(myMapItemPtr.data());
  if (data == nullptr || item == nullptr)
    return;
  const KxQDoubleRect bounds = item->boundingRect();
  setCentre(QPoint(int(std::trunc((bounds.minX + bounds.maxX) / 2)),
                   int(std::trunc((bounds.minY + bounds.maxY) / 2))));
  setAngle(data->insertRotation());
}

KxQMapCoordItemUpdater *FWEMapInsertItemDecorator::createResizer()
{
  return nullptr;
}

KxQMapCoordItemUpdater *FWEMapInsertItemDecorator::createRotator()
{
  return new FWEMapInsertItemRotator(map());
}

QRect FWEMapInsertItemDecorator::handleBounds()
{
  auto *item = qobject_cast<FWEMapInsertItem *>(myMapItemPtr.data());
  if (item == nullptr)
    return QRect(0, 0, 1, 1);
  return item->boundingRect().toRect();
}

int FWEMapInsertItemDecorator::itemSize()
{
  auto *data = qobject_cast<FWEMapInsertData *>(decoratedSubject());
  if (data == nullptr || data->mapData() == nullptr)
    return 0;
  const KxQDoubleRect box = data->mapData()->boundingRect(nullptr);
  return int(std::min(box.maxX - box.minX + 1, box.maxY - box.minY + 1));
}

// ---------------------------------------------------------------------------

FWEMapInsertItemRotator::FWEMapInsertItemRotator(KxQMap *map) : FWEMapItemRotator(map) {}

FWEMapInsertItemRotator::~FWEMapInsertItemRotator() = default;

bool FWEMapInsertItemRotator::hasObject()
{
  return KXQ_ASSERT_TEXT(realMapItem() != nullptr, "realMapItem() != NULL", INSERT_ROTATOR_UNIT);
}

QPointF FWEMapInsertItemRotator::rotationCentre()
{
  auto *item = qobject_cast<FWEMapInsertItem *>(realMapItem());
  if (item == nullptr)
    return FWEMapItemRotator::rotationCentre();
  const KxQDoubleRect bounds = item->boundingRect();
  return QPointF(std::trunc((bounds.minX + bounds.maxX) / 2),
                 std::trunc((bounds.minY + bounds.maxY) / 2));
}

QUndoCommand *FWEMapInsertItemRotator::createRotateCommand(double angle)
{
  KxQMapCoordItem *item = realMapItem();
  if (!KXQ_ASSERT_TEXT(item != nullptr, "realMapItem() != NULL", INSERT_ROTATOR_UNIT))
    return nullptr;
  auto *data = qobject_cast<FWEMapInsertData *>(item->subject());
  if (!KXQ_ASSERT_TEXT(data != nullptr, "data != NULL", INSERT_ROTATOR_UNIT))
    return nullptr;
  return new FWECmdMapInsertSetRotation(data, angle);
}
