#include "FWEMap/FWEMapRectResizer.h"

#include "FWECommand/FWECmdMapRect.h"
#include "FWECommand/FWEUndoStack.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQRectData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapRect.h"

#include <cmath>

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapRectResizer";
}

FWEMapRectResizer::FWEMapRectResizer(KxQMap *map) : FWEMapItemResizer(map), myCornerIndex(0) {}

FWEMapRectResizer::~FWEMapRectResizer() = default;

KxQMapRect *FWEMapRectResizer::mapRect()
{
  return qobject_cast<KxQMapRect *>(realMapItem());
}

KxQRectData *FWEMapRectResizer::rectData()
{
  KxQMapRect *rect = mapRect();
  return rect != nullptr ? qobject_cast<KxQRectData *>(rect->subject()) : nullptr;
}

void FWEMapRectResizer::setCorner(int index)
{
  myCornerIndex = index;
}

void FWEMapRectResizer::beginUpdate(const QPointF &point, double zoom)
{
  beginDrag(point);
  moveTo(point, zoom);
}

void FWEMapRectResizer::moveTo(const QPointF &point, double zoom)
{
  KxQRectData *rect = rectData();
  if (!KXQ_ASSERT_TEXT((rect != NULL) && (mapRect() != NULL),
                       "(rect != NULL) && (mapItem() != NULL)", UNIT))
    return;
  if (zoom <= 0)
    return;
  if (isAtDragStart(point, zoom))
    return;
  const QPoint corner(int(myOffset.x()) + int(point.x()), int(myOffset.y()) + int(point.y()));
  myMacro.push(new FWECmdMapRectSetCorner(myMapPtr.data(), rect, myCornerIndex, corner));
}
