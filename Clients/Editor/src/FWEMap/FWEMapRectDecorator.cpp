#include "FWEMap/FWEMapRectDecorator.h"

#include "FWEMap/FWEMapRectResizer.h"
#include "FWEMap/FWEMapRectRotator.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQRectData.h"
#include "KxQMap/KxQMapRect.h"

#include <algorithm>

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapRectDecorator";
}

FWEMapRectDecorator::FWEMapRectDecorator(KxQMapCoordItem *item, KxQMapItemUserPrefs *prefs,
                                         KxQMap *map, int layerId)
    : FWEMapRotationDecorator(item, prefs, map, layerId)
{
}

FWEMapRectDecorator::~FWEMapRectDecorator() = default;

bool FWEMapRectDecorator::canDecorate(KxQMapCoordItem *item)
{
  myRectDataPtr.clear();
  if (qobject_cast<KxQMapRect *>(item) == nullptr)
    return false;
  myRectDataPtr = qobject_cast<KxQRectData *>(item->subject());
  return true;
}

double FWEMapRectDecorator::itemRotation()
{
  return myRectDataPtr.isNull() ? 0 : myRectDataPtr->rotation();
}

void FWEMapRectDecorator::updateFromSubject()
{
  KxQRectData *data = myRectDataPtr.data();
  if (data == nullptr)
    return;
  for (int i = 0; i < 4; ++i)
    myHandles.setPoint(i, data->corner(i));
  const QRect box = myHandles.boundingRect();
  setCentre(box.center());
  setAngle(data->rotation());
}

KxQMapCoordItemUpdater *FWEMapRectDecorator::createResizer()
{
  return new FWEMapRectResizer(map());
}

KxQMapCoordItemUpdater *FWEMapRectDecorator::createRotator()
{
  return new FWEMapRectRotator(map());
}

QRect FWEMapRectDecorator::handleBounds()
{
  return myHandles.boundingRect();
}

int FWEMapRectDecorator::itemSize()
{
  if (!KXQ_ASSERT_TEXT(!myRectDataPtr.isNull(), "myRectDataPtr", UNIT))
    return 0;
  const KxQDoubleRect box = myRectDataPtr->boundingRect();
  return int(std::min(box.maxX - box.minX + 1, box.maxY - box.minY + 1));
}

void FWEMapRectDecorator::setResizerHandle(int handle, const KxQDoubleRect &hitRect)
{
  auto *resizer = static_cast<FWEMapRectResizer *>(myResizer);
  if (!KXQ_ASSERT_TEXT(resizer != NULL, "myResizer != NULL", UNIT))
    return;
  const int index = handle - 1;
  if (!KXQ_ASSERT_TEXT(index >= 0 && index < 4, "index < KxQRectData::CORNER_COUNT", UNIT))
    return;
  resizer->setItem(myMapItemPtr.data());
  const QPointF centre((hitRect.minX + hitRect.maxX) / 2, (hitRect.minY + hitRect.maxY) / 2);
  const QPoint corner = myHandles.at(index);
  resizer->setOffset(QPointF(corner.x() - centre.x(), corner.y() - centre.y()));
  resizer->setCorner(index);
}
