#include "KxQMap/KxQMapLineUpdater.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQLineData.h"
#include "KxQMap/KxQMapLine.h"

namespace
{
const char *const UNIT = "KxQMap/KxQMapLineUpdater";

QPoint whole(const QPointF &point)
{
  return QPoint(int(point.x()), int(point.y()));
}
} // namespace

KxQMapLineUpdater::KxQMapLineUpdater(KxQMap *map) : KxQMapCoordItemSnapUpdater(map) {}

KxQMapLine *KxQMapLineUpdater::mapLine()
{
  return qobject_cast<KxQMapLine *>(myItemPtr.data());
}

KxQLineData *KxQMapLineUpdater::lineData()
{
  KxQMapLine *line = mapLine();
  return line ? qobject_cast<KxQLineData *>(line->subject()) : nullptr;
}

QPointF KxQMapLineUpdater::referencePoint()
{
  KxQLineData *line = lineData();
  if (!KXQ_ASSERT(line != NULL, UNIT))
    return QPointF(0, 0);
  return QPointF(line->point(0));
}

void KxQMapLineUpdater::startAt(const QPointF &point, double)
{
  KxQLineData *line = lineData();
  if (!KXQ_ASSERT(line != NULL, UNIT))
    return;
  line->setStartPoint(whole(point));
  line->setEndPoint(whole(point));
  line->setInitialized(true);
}

void KxQMapLineUpdater::moveTo(const QPointF &point, double)
{
  KxQLineData *line = lineData();
  if (!KXQ_ASSERT(line != NULL, UNIT))
    return;
  line->setEndPoint(whole(point));
}
