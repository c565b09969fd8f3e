#include "KxQCore/KxQPolyData.h"

#include "KxQCore/KxQGlobal.h"

#include <mutex>

namespace
{
typedef std::unique_lock<KxQDataSubject> Lock;
}

KxQPolyData::KxQPolyData(int robotId, QObject *parent, const char *objectName, QObject *producer,
                         bool productionOnDemand)
    : KxQCoordDataSubject(robotId, false, parent, objectName, producer, productionOnDemand)
{
}

bool KxQPolyData::isPoly()
{
  return true;
}

KxQCoordDataSubject *KxQPolyData::clone(const char *newTag)
{
  return fillClone(new KxQPolyData(0), newTag);
}

void KxQPolyData::appendPoints(const QVector<QPoint> &points)
{
  Lock lock(*this);
  for (const QPoint &p : points)
    myPoints.push_back(QPointF(p));
  lock.unlock();
  postSubjectChanged();
}

void KxQPolyData::setPoints(const QVector<QPoint> &points)
{
  Lock lock(*this);
  KxQ::copyPoints(&myPoints, points);
  lock.unlock();
  postSubjectChanged();
}
