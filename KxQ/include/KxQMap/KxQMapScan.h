#ifndef KXQMAPSCAN_H
#define KXQMAPSCAN_H

#include <QPoint>

#include <vector>

/// The points of one scan type of a map, with its bounds, resolution and
/// counts. The first myPointIndex entries of myPoints are the stored
/// points; while a map loads, myPoints has room for the declared count
/// (myNumPoints) and is filled in order.
struct KxQMapScan
{
  QPoint myMinPos;
  QPoint myMaxPos;
  int myNumPoints = 0;
  int myResolution = -1;
  std::vector<QPoint> myPoints;
  int myPointIndex = 0;
  int myLineCount = 0;
};

#endif // KXQMAPSCAN_H
