#ifndef KXQMPRUVCLUSTERDATA_H
#define KXQMPRUVCLUSTERDATA_H

#include "KxQCore/KxQPose3dData.h"

#include <vector>

/// A ceiling-light cluster: its centroid with a cluster number, a density,
/// the readings it was built from and its intersection sets.
class KxQmPruvClusterData : public KxQPose3dData
{
  Q_OBJECT

public:
  KxQmPruvClusterData();

  KxQCoordDataSubject *clone(const char *newTag) override;
  void copyDataTo(KxQCoordDataSubject *target, const char *newTag) override;

  /// Tag, height and density, with the point count of its intersection sets
  /// when the map holds them.
  virtual QString clusterToolTipText();
  virtual int clusterId();
  virtual double density();
  virtual std::vector<int> sourceReadings();
  virtual std::vector<int> intersectionSets();
  virtual void setClusterId(int id);
  virtual void setDensity(double density);
  virtual void setSourceReadings(const std::vector<int> &sources);
  virtual void setIntersectionSets(const std::vector<int> &sets);

private:
  int myClusterId;
  double myDensity;
  std::vector<int> mySources;
  std::vector<int> myIntersectionSets;
};

#endif // KXQMPRUVCLUSTERDATA_H
