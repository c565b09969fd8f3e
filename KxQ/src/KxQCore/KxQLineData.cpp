#include "KxQCore/KxQLineData.h"

#include "KxQCore/KxQGeometry.h"
#include "KxQCore/KxQGlobal.h"

#include <cmath>
#include <mutex>

namespace
{
const char *UNIT = "KxQCore/KxQLineData";
typedef std::unique_lock<KxQDataSubject> Lock;
} // namespace

KxQLineData::KxQLineData(const QPoint &start, const QPoint &end, int robotId, bool tagRequired)
    : KxQCoordDataSubject(2, robotId, tagRequired)
{
  myPoints[0] = QPointF(start);
  myPoints[1] = QPointF(end);
  setInitialized(true);
}

KxQLineData::KxQLineData(int robotId, bool tagRequired)
    : KxQCoordDataSubject(2, robotId, tagRequired)
{
}

KxQCoordDataSubject *KxQLineData::clone(const char *newTag)
{
  return fillClone(new KxQLineData(0, false), newTag);
}

QPoint KxQLineData::startPoint()
{
  return point(0);
}

QPoint KxQLineData::endPoint()
{
  return point(1);
}

void KxQLineData::setStartPoint(const QPoint &point)
{
  Lock lock(*this);
  myPoints[0] = QPointF(point);
  lock.unlock();
  postSubjectChanged();
}

void KxQLineData::setEndPoint(const QPoint &point)
{
  Lock lock(*this);
  myPoints[1] = QPointF(point);
  lock.unlock();
  postSubjectChanged();
}

void KxQLineData::setPoints(const QPoint &start, const QPoint &end)
{
  Lock lock(*this);
  setPointsUnlocked(start, end);
  lock.unlock();
  postSubjectChanged();
}

void KxQLineData::setPointsUnlocked(const QPoint &start, const QPoint &end)
{
  myPoints[0] = QPointF(start);
  myPoints[1] = QPointF(end);
}

int clipLineData(KxQLineData *lineData, const KxQDoubleRect &rect)
{
  if (!KXQ_ASSERT(lineData != NULL, UNIT))
    return KxQ::CLIP_OUTSIDE;
  QPointF start(lineData->startPoint());
  QPointF end(lineData->endPoint());
  const int result = KxQ::clipLineToRect(start, end, rect);
  if (result == KxQ::CLIP_CUT)
    lineData->setPointsUnlocked(QPoint(int(std::trunc(start.x())), int(std::trunc(start.y()))),
                                QPoint(int(std::trunc(end.x())), int(std::trunc(end.y()))));
  return result;
}
