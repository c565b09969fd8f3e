#include "FWEMap/FWEMapLineResizer.h"

#include "FWECommand/FWECmdMapLine.h"
#include "FWECommand/FWEUndoStack.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQLineData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapLine.h"

#include <cmath>

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapLineResizer";
}

FWEMapLineResizer::FWEMapLineResizer(KxQMap *map) : FWEMapItemResizer(map), myIsEnd(false) {}

FWEMapLineResizer::~FWEMapLineResizer() = default;

KxQMapLine *FWEMapLineResizer::mapLine()
{
  return qobject_cast<KxQMapLine *>(realMapItem());
}

void FWEMapLineResizer::setIsEnd(bool isEnd)
{
  myIsEnd = isEnd;
}

void FWEMapLineResizer::beginUpdate(const QPointF &point, double zoom)
{
  // A drag whose end never came closes here, before this one opens.
  beginDrag(point);
  KxQLineData *line = lineData();
  if (!KXQ_ASSERT_TEXT(line != NULL, "line != NULL", UNIT))
    return;
  myOtherEnd = QPointF(line->point(myIsEnd ? 0 : 1));
  moveTo(point, zoom);
}

void FWEMapLineResizer::moveTo(const QPointF &point, double zoom)
{
  KxQLineData *line = lineData();
  if (!KXQ_ASSERT_TEXT((line != NULL) && (mapLine() != NULL),
                       "(line != NULL) && (mapItem() != NULL)", UNIT))
    return;
  if (zoom <= 0)
    return;
  if (isAtDragStart(point, zoom))
    return;
  QPointF target = point + myOffset;
  if (isSnapOn())
  {
    const double dx = point.x() - myOtherEnd.x();
    const double dy = point.y() - myOtherEnd.y();
    target = snapPoint(myOtherEnd, point, dx, dy, std::sqrt(dx * dx + dy * dy));
  }
  myMacro.push(new FWECmdMapLineSetPoint(myMapPtr.data(), line, myIsEnd,
                                         QPoint(int(target.x()), int(target.y()))));
}
