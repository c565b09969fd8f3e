#ifndef KXINTERSECTIONSET3D_H
#define KXINTERSECTIONSET3D_H

#include "KxVideoEx/KxLineSegment3d.h"

#include <vector>

class KxArgumentBuilder;

/// Up to MAX_POINTS intersection points of a light cluster with the light
/// readings (corrected-scan line and index within it) they came from.
class KxIntersectionSet3d
{
public:
  static constexpr int MAX_POINTS = 50;

  KxIntersectionSet3d();
  /// A copy under a new id.
  KxIntersectionSet3d(const KxIntersectionSet3d &other);
  KxIntersectionSet3d &operator=(const KxIntersectionSet3d &) = delete;
  virtual ~KxIntersectionSet3d();

  virtual int getId() const { return myId; }
  virtual int getCount() const { return myCount; }
  virtual bool isFull() const { return myCount >= MAX_POINTS; }
  /// Refused (false) when full, without a first reading, or without a second
  /// reading once the first point had one.
  virtual bool addPoint(const KxPoint3d &point, int line1, int index1, int line2, int index2);
  /// Appends the "mPruvIntSet" line's arguments; false for an empty name or
  /// a null builder.
  virtual bool createCairnInfo(const char *name, KxArgumentBuilder *builder);
  /// A new id and nothing stored.
  virtual void reset();

  bool getBounds(KxPoint3d *min, KxPoint3d *max) const;
  bool hasSecondReadings() const { return myHasSecondReadings; }
  const std::vector<KxPoint3d> &getPoints() const { return myPoints; }
  const std::vector<int> &getFirstLines() const { return myFirstLines; }
  const std::vector<int> &getFirstIndexes() const { return myFirstIndexes; }
  const std::vector<int> &getSecondLines() const { return mySecondLines; }
  const std::vector<int> &getSecondIndexes() const { return mySecondIndexes; }

protected:
  int myId;
  int myCount;
  bool myHasSecondReadings;
  std::vector<KxPoint3d> myPoints;
  std::vector<int> myFirstLines;
  std::vector<int> myFirstIndexes;
  std::vector<int> mySecondLines;
  std::vector<int> mySecondIndexes;
};

#endif // KXINTERSECTIONSET3D_H
