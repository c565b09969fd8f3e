#include "KxQMap/KxQmPruvClusterData.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQReadingsTypeRegistry.h"
#include "KxQCore/KxQmPruvIntersectionSetData.h"
#include "KxQMap/KxQMapData.h"

#include <mutex>

namespace
{
const char *UNIT = "KxQMap/KxQmPruvClusterData";
typedef std::lock_guard<KxQDataSubject> Guard;
} // namespace

KxQmPruvClusterData::KxQmPruvClusterData()
    : KxQPose3dData(0, HEADING_NEVER, false), myClusterId(0), myDensity(0)
{
}

KxQCoordDataSubject *KxQmPruvClusterData::clone(const char *newTag)
{
  auto *copy = new KxQmPruvClusterData();
  fillClone(copy, newTag);
  return copy;
}

void KxQmPruvClusterData::copyDataTo(KxQCoordDataSubject *target, const char *newTag)
{
  auto *targetCentroid = dynamic_cast<KxQmPruvClusterData *>(target);
  if (!KXQ_ASSERT_TEXT(targetCentroid != nullptr, "targetCentroid != NULL", UNIT))
    return;
  copy3dDataTo(targetCentroid, newTag);
  const int id = clusterId();
  const double d = density();
  const std::vector<int> sources = sourceReadings();
  const std::vector<int> sets = intersectionSets();
  Guard guard(*targetCentroid);
  targetCentroid->myClusterId = id;
  targetCentroid->myDensity = d;
  targetCentroid->mySources = sources;
  targetCentroid->myIntersectionSets = sets;
}

QString KxQmPruvClusterData::clusterToolTipText()
{
  int points = 0;
  bool found = false;
  KxQMapData *map = mapData();
  const QString setType = KxQReadingsTypeRegistry::findIntSetTypeName(type());
  if (map != nullptr && !setType.isNull())
    for (int n : intersectionSets())
    {
      const QString name = KxQReadingsTypeRegistry::makeObjectName(setType, n);
      if (auto *set = qobject_cast<KxQmPruvIntersectionSetData *>(map->findObject(name)))
      {
        points += set->pointCount();
        found = true;
      }
    }
  if (found)
    return tr("%1:\n    z = %2 density = %3 pointCount = %4")
        .arg(tag())
        .arg(z())
        .arg(density(), 0, 'g')
        .arg(points);
  return tr("%1:\n    z = %2 density = %3").arg(tag()).arg(z()).arg(density(), 0, 'g');
}

int KxQmPruvClusterData::clusterId()
{
  Guard guard(*this);
  return myClusterId;
}

double KxQmPruvClusterData::density()
{
  Guard guard(*this);
  return myDensity;
}

std::vector<int> KxQmPruvClusterData::sourceReadings()
{
  Guard guard(*this);
  return mySources;
}

std::vector<int> KxQmPruvClusterData::intersectionSets()
{
  Guard guard(*this);
  return myIntersectionSets;
}

void KxQmPruvClusterData::setClusterId(int id)
{
  {
    Guard guard(*this);
    myClusterId = id;
  }
  postSubjectChanged();
}

void KxQmPruvClusterData::setDensity(double density)
{
  {
    Guard guard(*this);
    myDensity = density;
  }
  postSubjectChanged();
}

void KxQmPruvClusterData::setSourceReadings(const std::vector<int> &sources)
{
  {
    Guard guard(*this);
    mySources = sources;
  }
  postSubjectChanged();
}

void KxQmPruvClusterData::setIntersectionSets(const std::vector<int> &sets)
{
  {
    Guard guard(*this);
    myIntersectionSets = sets;
  }
  postSubjectChanged();
}
