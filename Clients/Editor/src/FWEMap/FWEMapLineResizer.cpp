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

FWEMapLineResizer::FWEMapLineResizer(KxQMap *map) : KxQMapLineUpdater(map), myIsEnd(false) {}

FWEMapLineResizer::~FWEMapLineResizer()
{
  myMacro.close();
}

KxQMapLine *FWEMapLineResizer::mapLine()
{
  return qobject_cast<KxQMapLine *>(realMapItem());
}

void FWEMapLineResizer::setIsEnd(bool isEnd)
{
  myIsEnd = isEnd;
}

void FWEMapLineResizer::setOffset(const QPointF &offset)
{
  myOffset = offset;
}

void FWEMapLineResizer::beginUpdate(const QPointF &point, double zoom)
{
  // A drag whose end never came closes here, before this one opens.
  myMacro.begin();
  myStartPoint = point;
  KxQLineData *line = lineData();
  if (!KXQ_ASSERT_TEXT(line != NULL, "line != NULL", UNIT))
    return;
  myOtherEnd = QPointF(line->point(myIsEnd ? 0 : 1));
  moveTo(point, zoom);
}

void FWEMapLineResizer::continueUpdate(const QPointF &point, double zoom)
{
  moveTo(point, zoom);
}

void FWEMapLineResizer::endUpdate()
{
  myMacro.close();
}

void FWEMapLineResizer::moveTo(const QPointF &point, double zoom)
{
  KxQLineData *line = lineData();
  if (!KXQ_ASSERT_TEXT((line != NULL) && (mapLine() != NULL),
                       "(line != NULL) && (mapItem() != NULL)", UNIT))
    return;
  if (zoom <= 0)
    return;
  const double sx = point.x() - myStartPoint.x();
  const double sy = point.y() - myStartPoint.y();
  if (myMacro.isFirst() && std::sqrt(sx * sx + sy * sy) <= 1.0 / zoom)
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
