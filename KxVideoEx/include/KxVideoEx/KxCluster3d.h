#ifndef KXCLUSTER3D_H
#define KXCLUSTER3D_H

#include "KxVideoEx/KxIntersectionSet3d.h"
#include "KxVideoEx/KxLineSegment3d.h"

#include <vector>

class KxArgumentBuilder;

/// The 3-D points of one ceiling light: their centroid and density, the
/// camera rays that produced them, every id the cluster has had, and the
/// light's orientation in the floor plane. The points are also kept in
/// intersection sets of 50, at most MAX_SETS of them.
class KxCluster3d
{
public:
  static constexpr int MAX_SETS = 400;
  /// Distance types of distanceToCluster, distanceToPoint and distanceToRay.
  enum DistanceType
  {
    TO_CENTROID = 0,
    TO_CENTROID_XY = 1,
    TO_CENTROID_Z = 2
  };

  KxCluster3d();
  /// A copy under a new id, which remembers the source's id as a former one.
  KxCluster3d(const KxCluster3d &other);
  KxCluster3d &operator=(const KxCluster3d &) = delete;
  ~KxCluster3d();

  void addPoint(const KxPoint3d &point, int line1, int index1, const KxLineSegment3d &ray1,
                int line2, int index2, const KxLineSegment3d &ray2, bool update);
  void addRay(const KxLineSegment3d &ray);
  /// Empties the cluster under a new id (the old one stays findable).
  void clearPoints(bool update);
  /// Takes other's points, rays and ids; other is cleared.
  void merge(KxCluster3d *other, bool keepLargerCentroid);
  void newId();
  bool hasId(int id) const;
  void updateCentroid();
  void updateCentroidZ();

  int getId() const { return myId; }
  KxPoint3d getCentroid() const { return myCentroid; }
  int getPointCount(bool previous = false) const
  {
    return previous ? myPrevPointCount : myPointCount;
  }
  bool getBounds(KxPoint3d *min, KxPoint3d *max) const;
  std::vector<KxIntersectionSet3d *> getIntersectionSets() const { return mySets; }
  double getDensity() const;
  double distanceToCluster(const KxCluster3d &other, int type) const;
  double distanceToPoint(const KxPoint3d &point, int type) const;
  double distanceToRay(const KxLineSegment3d &ray, int type) const;
  /// Largest floor-plane angle between two of the rays (-inf for fewer than
  /// two); with limit > 0 a row stops once a new largest exceeds it.
  double maxRayAngle(double limit) const;
  /// Turns the points about the centroid (floor plane) and adds to the rotation.
  void rotate(double angle);
  void computeRotation(double minAreaRatioChange, double minAngleChange, double minAspectChange,
                       bool log);
  /// Turns the points back by the rotation, about the map origin.
  void unrotatePoints();

  bool isFilterable() const { return myFilterable; }
  bool isMarkedRemoved() const { return myMarkedRemoved; }
  void setMarkedRemoved(bool removed) { myMarkedRemoved = removed; }
  int getShapeCount() const { return myShapeCount; }
  void setShapeCount(int count) { myShapeCount = count; }
  double getRotation() const { return myRotation; }
  bool isFull() const { return myFull; }
  const std::vector<KxPoint3d> &getPoints() const { return myPoints; }
  const std::vector<KxLineSegment3d> &getRays() const { return myRays; }
  const std::vector<int> &getFormerIds() const { return myFormerIds; }
  const std::vector<int> &getMergedIds() const { return myMergedIds; }

  /// Appends the "mPruvCluster" line's arguments; false for an empty name
  /// or a null builder.
  bool createCairnInfo(const char *name, KxArgumentBuilder *builder);

protected:
  void deleteSets();

  int myId;
  bool myFilterable = true;
  bool myMarkedRemoved = false;
  int myShapeCount = 0;
  std::vector<KxPoint3d> myPoints;
  int myPointCount = 0;
  int myPrevPointCount = 0;
  KxPoint3d myCentroid;
  std::vector<KxIntersectionSet3d *> mySets;
  double myRotation = 0;
  std::vector<KxLineSegment3d> myRays;
  std::vector<int> myFormerIds;
  std::vector<int> myMergedIds;
  bool myFull = false;
};

#endif // KXCLUSTER3D_H
