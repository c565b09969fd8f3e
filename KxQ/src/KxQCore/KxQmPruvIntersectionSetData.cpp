#include "KxQCore/KxQmPruvIntersectionSetData.h"

#include "KxQCore/KxQGlobal.h"

#include <mutex>

namespace
{
const char *UNIT = "KxQCore/KxQmPruvIntersectionSetData";
typedef std::lock_guard<KxQDataSubject> Guard;
} // namespace

KxQmPruvIntersectionSetData::KxQmPruvIntersectionSetData()
    : KxQPoly3dData(0, nullptr, nullptr, nullptr, false), myNumber(0)
{
}

int KxQmPruvIntersectionSetData::number()
{
  Guard guard(*this);
  return myNumber;
}

void KxQmPruvIntersectionSetData::setNumber(int number)
{
  {
    Guard guard(*this);
    myNumber = number;
  }
  postSubjectChanged();
}

int KxQmPruvIntersectionSetData::count()
{
  return pointCount();
}

void KxQmPruvIntersectionSetData::fitReadings()
{
  if (myPoints3d.size() == mySourceReadings1.size())
    return;
  mySourceReadings1.assign(myPoints3d.size(), SourceReading());
  if (!mySourceReadings2.empty())
    mySourceReadings2.assign(myPoints3d.size(), SourceReading());
}

void KxQmPruvIntersectionSetData::appendPoints(const QVector<QPoint> &points)
{
  {
    Guard guard(*this);
    KxQPoly3dData::appendPoints(points);
    fitReadings();
  }
  postSubjectChanged();
}

void KxQmPruvIntersectionSetData::setPoints(const QVector<QPoint> &points)
{
  {
    Guard guard(*this);
    KxQPoly3dData::setPoints(points);
    fitReadings();
  }
  postSubjectChanged();
}

void KxQmPruvIntersectionSetData::setPoints3d(const std::vector<QVector3D> &points)
{
  {
    Guard guard(*this);
    KxQPoly3dData::setPoints3d(points);
    fitReadings();
  }
  postSubjectChanged();
}

bool KxQmPruvIntersectionSetData::setPoints3d(const std::vector<QVector3D> &points,
                                              const SourceReadings &readings1)
{
  return setPoints3d(points, readings1, SourceReadings());
}

bool KxQmPruvIntersectionSetData::setPoints3d(const std::vector<QVector3D> &points,
                                              const SourceReadings &readings1,
                                              const SourceReadings &readings2)
{
  if (!KXQ_ASSERT_TEXT((readings1.size() == points.size()) &&
                           ((readings2.size() == points.size()) || (readings2.size() == 0)),
                       "(sourceReadings1.size() == points3d.size()) && ((sourceReadings2.size() == "
                       "points3d.size()) || (sourceReadings2.size() == 0))",
                       UNIT))
    return false;
  Guard guard(*this);
  myPoints3d = points;
  mySourceReadings1 = readings1;
  mySourceReadings2 = readings2;
  rebuild2dPoints();
  return true;
}

KxQmPruvIntersectionSetData::SourceReading KxQmPruvIntersectionSetData::sourceReading1(int index)
{
  Guard guard(*this);
  if (!KXQ_ASSERT_TEXT((index >= 0) && (size_t(index) < mySourceReadings1.size()),
                       "(index >= 0) && (index < mySourceReadings1.size())", UNIT))
    return SourceReading();
  return mySourceReadings1[size_t(index)];
}

KxQmPruvIntersectionSetData::SourceReading KxQmPruvIntersectionSetData::sourceReading2(int index)
{
  Guard guard(*this);
  if (!KXQ_ASSERT_TEXT((index >= 0) && (size_t(index) < mySourceReadings2.size()),
                       "(index >= 0) && (index < mySourceReadings2.size())", UNIT))
    return SourceReading();
  return mySourceReadings2[size_t(index)];
}

KxQmPruvIntersectionSetData::SourceReadings KxQmPruvIntersectionSetData::sourceReadings1()
{
  Guard guard(*this);
  return mySourceReadings1;
}

KxQmPruvIntersectionSetData::SourceReadings KxQmPruvIntersectionSetData::sourceReadings2()
{
  Guard guard(*this);
  return mySourceReadings2;
}

KxQCoordDataSubject *KxQmPruvIntersectionSetData::clone(const char *newTag)
{
  return fillClone(new KxQmPruvIntersectionSetData(), newTag);
}

void KxQmPruvIntersectionSetData::copyDataTo(KxQCoordDataSubject *target, const char *newTag)
{
  KxQmPruvIntersectionSetData *targetSet = dynamic_cast<KxQmPruvIntersectionSetData *>(target);
  if (!KXQ_ASSERT(targetSet != NULL, UNIT))
    return;
  // The base copy reaches the map, whose lock comes first: ours after.
  KxQPoly3dData::copyDataTo(target, newTag);
  Guard guard(*this);
  targetSet->myNumber = myNumber;
  targetSet->mySourceReadings1 = mySourceReadings1;
  targetSet->mySourceReadings2 = mySourceReadings2;
}
