#include "KxVideoEx/KxIntersectionSet3d.h"

#include "KxVideoEx/KxGeometry3d.h"
#include "config/KxArgumentBuilder.h"
#include "base/KxUtil.h"

#include <atomic>

namespace
{
// Process-wide, never reset: the first set is 1.
std::atomic<int> ourSetCounter(0);
} // namespace

KxIntersectionSet3d::KxIntersectionSet3d()
    : myId(++ourSetCounter), myCount(0), myHasSecondReadings(true)
{
}

KxIntersectionSet3d::KxIntersectionSet3d(const KxIntersectionSet3d &other)
    : myId(++ourSetCounter), myCount(other.myCount), myHasSecondReadings(other.myHasSecondReadings),
      myPoints(other.myPoints), myFirstLines(other.myFirstLines),
      myFirstIndexes(other.myFirstIndexes), mySecondLines(other.mySecondLines),
      mySecondIndexes(other.mySecondIndexes)
{
}

KxIntersectionSet3d::~KxIntersectionSet3d() {}

bool KxIntersectionSet3d::addPoint(const KxPoint3d &point, int line1, int index1, int line2,
                                   int index2)
{
  if (isFull() || line1 < 0 || index1 < 0)
    return false;
  if (myCount == 0)
    myHasSecondReadings = (line2 >= 0 && index2 >= 0);
  if (myHasSecondReadings && (line2 < 0 || index2 < 0))
    return false;
  ++myCount;
  myPoints.push_back(point);
  myFirstLines.push_back(line1);
  myFirstIndexes.push_back(index1);
  if (myHasSecondReadings)
  {
    mySecondLines.push_back(line2);
    mySecondIndexes.push_back(index2);
  }
  return true;
}

bool KxIntersectionSet3d::createCairnInfo(const char *name, KxArgumentBuilder *builder)
{
  if (KxUtil::isStrEmpty(name) || builder == nullptr)
    return false;
  builder->addPlain("mPruvIntSet");
  builder->addPlain(name);
  builder->addFormatted("%i", myId);
  builder->addFormatted("%i", myCount);
  builder->addFormatted("%i", static_cast<int>(myFirstLines.size()));
  builder->addFormatted("%i", static_cast<int>(mySecondLines.size()));
  for (const KxPoint3d &p : myPoints)
    builder->addFormatted("%.0f %.0f %.0f", p[0], p[1], p[2]);
  for (size_t i = 0; i < myFirstLines.size(); ++i)
    builder->addFormatted("%i %i", myFirstLines[i], myFirstIndexes[i]);
  for (size_t i = 0; i < mySecondLines.size(); ++i)
    builder->addFormatted("%i %i", mySecondLines[i], mySecondIndexes[i]);
  return true;
}

void KxIntersectionSet3d::reset()
{
  myId = ++ourSetCounter;
  myCount = 0;
  myHasSecondReadings = true;
  myPoints.clear();
  myFirstLines.clear();
  myFirstIndexes.clear();
  mySecondLines.clear();
  mySecondIndexes.clear();
}

bool KxIntersectionSet3d::getBounds(KxPoint3d *min, KxPoint3d *max) const
{
  return KxGeometry3d::boundingBox(myPoints, min, max);
}
