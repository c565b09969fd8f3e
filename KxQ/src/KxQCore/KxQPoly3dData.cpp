#include "KxQCore/KxQPoly3dData.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQWMatrix.h"

#include <cmath>
#include <mutex>

namespace
{
const char *UNIT = "KxQCore/KxQPoly3dData";
typedef std::lock_guard<KxQDataSubject> Guard;
typedef std::unique_lock<KxQDataSubject> Lock;
} // namespace

KxQPoly3dData::KxQPoly3dData(int robotId, QObject *parent, const char *objectName,
                             QObject *producer, bool productionOnDemand)
    : KxQPolyData(robotId, parent, objectName, producer, productionOnDemand)
{
}

void KxQPoly3dData::rebuild2dPoints()
{
  myPoints.clear();
  myPoints.reserve(myPoints3d.size());
  for (const QVector3D &p : myPoints3d)
    myPoints.push_back(QPointF(std::trunc(double(p.x())), std::trunc(double(p.y()))));
}

void KxQPoly3dData::apply2dPoints(size_t keptCount)
{
  // The first keptCount 3-D points keep their height (and, where the 2-D
  // point is unchanged, their fraction); the rest are made from the 2-D
  // points with height 0.
  std::vector<QVector3D> points;
  points.reserve(myPoints.size());
  for (size_t i = 0; i < myPoints.size(); ++i)
  {
    const QPointF &p = myPoints[i];
    if (i < keptCount && i < myPoints3d.size())
    {
      const QVector3D &old = myPoints3d[i];
      const bool same =
          std::trunc(double(old.x())) == p.x() && std::trunc(double(old.y())) == p.y();
      points.push_back(same ? old : QVector3D(float(p.x()), float(p.y()), old.z()));
    }
    else
      points.push_back(QVector3D(float(p.x()), float(p.y()), 0.0f));
  }
  myPoints3d.swap(points);
}

void KxQPoly3dData::appendPoints(const QVector<QPoint> &points)
{
  {
    Guard guard(*this);
    const size_t kept = myPoints3d.size();
    KxQPolyData::appendPoints(points);
    apply2dPoints(kept);
  }
  postSubjectChanged();
}

void KxQPoly3dData::setPoints(const QVector<QPoint> &points)
{
  {
    Guard guard(*this);
    const size_t kept = size_t(points.size()) == myPoints3d.size() ? myPoints3d.size() : 0;
    KxQPolyData::setPoints(points);
    apply2dPoints(kept);
  }
  postSubjectChanged();
}

std::vector<QVector3D> KxQPoly3dData::points3d()
{
  Guard guard(*this);
  return myPoints3d;
}

void KxQPoly3dData::setPoints3d(const std::vector<QVector3D> &points)
{
  {
    Guard guard(*this);
    myPoints3d = points;
    rebuild2dPoints();
  }
  postSubjectChanged();
}

void KxQPoly3dData::moveBy(double dx, double dy)
{
  {
    Guard guard(*this);
    for (QVector3D &p : myPoints3d)
    {
      p.setX(float(double(p.x()) + dx));
      p.setY(float(double(p.y()) + dy));
    }
    rebuild2dPoints();
  }
  postSubjectChanged();
}

void KxQPoly3dData::moveByUnlocked(double dx, double dy)
{
  for (QVector3D &p : myPoints3d)
  {
    p.setX(float(double(p.x()) + dx));
    p.setY(float(double(p.y()) + dy));
  }
  rebuild2dPoints();
  emit subjectChanged();
}

void KxQPoly3dData::transform(const QTransform &matrix, bool notify)
{
  {
    Guard guard(*this);
    const KxQWMatrix m(matrix);
    for (QVector3D &p : myPoints3d)
    {
      double x = 0;
      double y = 0;
      m.mapPoint(double(p.x()), double(p.y()), &x, &y);
      p.setX(float(x));
      p.setY(float(y));
    }
    rebuild2dPoints();
  }
  if (notify)
    postSubjectChanged();
}

KxQCoordDataSubject *KxQPoly3dData::clone(const char *newTag)
{
  return fillClone(new KxQPoly3dData(0), newTag);
}

void KxQPoly3dData::copyDataTo(KxQCoordDataSubject *target, const char *newTag)
{
  KxQPoly3dData *polyTarget = dynamic_cast<KxQPoly3dData *>(target);
  if (!KXQ_ASSERT(polyTarget != NULL, UNIT))
    return;
  // The base copy reaches the map, whose lock comes first: ours after.
  KxQCoordDataSubject::copyDataTo(target, newTag);
  Guard guard(*this);
  polyTarget->myPoints3d = myPoints3d;
}
