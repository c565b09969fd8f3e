#ifndef KXMAPSCANCHANGEDETAILS_H
#define KXMAPSCANCHANGEDETAILS_H

#include "base/KxLineSegment.h"
#include "base/KxPose.h"
#include "map/KxMapFileLineSet.h"

#include <vector>

/// Deleted (index 0) and added (index 1) data of one scan type.
class KxMapScanChangeDetails
{
public:
  std::vector<KxPose> myPoints[2];
  std::vector<KxLineSegment> myLineSegments[2];
  KxMapFileLineSet mySummaryLines[2];

  bool isEmpty() const
  {
    for (int i = 0; i < 2; ++i)
      if (!myPoints[i].empty() || !myLineSegments[i].empty() || !mySummaryLines[i].empty())
        return false;
    return true;
  }
};

#endif
