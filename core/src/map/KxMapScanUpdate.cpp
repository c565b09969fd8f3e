// Replacing and merging the data of a scan, recording what changed.

#include "map/KxMapScan.h"

#include "base/KxLog.h"
#include "map/KxMapChangeDetails.h"
#include "map/KxMapFileLineSetWriter.h"
#include "KxMapText.h"

#include <algorithm>
#include <climits>
#include <iterator>

namespace
{
const double UPDATE_EMPTY_MAX = -2147483648.0;
const double UPDATE_EMPTY_MIN = 2147483647.0;

bool poseLess(const KxPose &a, const KxPose &b)
{
  return a < b;
}
bool segmentLess(const KxLineSegment &a, const KxLineSegment &b)
{
  return a < b;
}

// Writes the old and new value of one summary line when it changed.
struct SummaryRecorder
{
  KxMapFileLineSetWriter deleted;
  KxMapFileLineSetWriter added;
  SummaryRecorder(KxMapChangeDetails *details, const char *scanType)
      : deleted(details->getChangedSummaryLines(0, scanType)),
        added(details->getChangedSummaryLines(1, scanType))
  {
  }
};

void recordSummary(KxMapChangeDetails *details, const char *scanType, const std::string &prefix,
                   const char *countKey, const char *minKey, const char *maxKey, int oldCount,
                   int newCount, const KxPose &oldMin, const KxPose &oldMax, const KxPose &newMin,
                   const KxPose &newMax)
{
  if (details == nullptr)
    return;
  SummaryRecorder rec(details, scanType);
  const char *pre = prefix.c_str();
  if (oldCount != newCount)
  {
    KxMapText::writeLine(&rec.deleted, "%s%s %d%s", pre, countKey, oldCount, "");
    KxMapText::writeLine(&rec.added, "%s%s %d%s", pre, countKey, newCount, "");
  }
  if (oldMin != newMin)
  {
    if (oldCount != 0)
      KxMapText::writeLine(&rec.deleted, "%s%s %.0f %.0f%s", pre, minKey, oldMin.getX(),
                           oldMin.getY(), "");
    if (newCount != 0)
      KxMapText::writeLine(&rec.added, "%s%s %.0f %.0f%s", pre, minKey, newMin.getX(),
                           newMin.getY(), "");
  }
  if (oldMax != newMax)
  {
    if (oldCount != 0)
      KxMapText::writeLine(&rec.deleted, "%s%s %.0f %.0f%s", pre, maxKey, oldMax.getX(),
                           oldMax.getY(), "");
    if (newCount != 0)
      KxMapText::writeLine(&rec.added, "%s%s %.0f %.0f%s", pre, maxKey, newMax.getX(),
                           newMax.getY(), "");
  }
}
} // namespace

void KxMapScan::setPoints(const std::vector<KxPose> *points, const char *, bool isSortedPoints,
                          KxMapChangeDetails *changeDetails)
{
  const char *type = myScanType.c_str();
  keepPosesOnly();
  if (!myPointsAreSorted)
  {
    if (!std::is_sorted(myPoints.begin(), myPoints.end(), poseLess))
      std::stable_sort(myPoints.begin(), myPoints.end(), poseLess);
    myPointsAreSorted = true;
  }
  std::vector<KxPose> sortedCopy;
  const std::vector<KxPose> *newPoints = points;
  if (points != nullptr && !isSortedPoints &&
      !std::is_sorted(points->begin(), points->end(), poseLess))
  {
    sortedCopy = *points;
    std::stable_sort(sortedCopy.begin(), sortedCopy.end(), poseLess);
    newPoints = &sortedCopy;
  }
  if (changeDetails != nullptr)
  {
    std::vector<KxPose> *deleted = changeDetails->getChangedPoints(0, type);
    if (newPoints != nullptr)
    {
      KxTime started;
      std::vector<KxPose> *added = changeDetails->getChangedPoints(1, type);
      size_t deletedBefore = deleted->size(), addedBefore = added->size();
      std::set_difference(myPoints.begin(), myPoints.end(), newPoints->begin(), newPoints->end(),
                          std::back_inserter(*deleted), poseLess);
      std::set_difference(newPoints->begin(), newPoints->end(), myPoints.begin(), myPoints.end(),
                          std::back_inserter(*added), poseLess);
      KxLog::log(KxLog::Normal, "%sKxMapScan::setPoints() %i points were deleted, %i added",
                 myLogPrefix.c_str(), static_cast<int>(deleted->size() - deletedBefore),
                 static_cast<int>(added->size() - addedBefore));
      KxLog::log(KxLog::Normal,
                 "%sKxMapScan::setPoints() took %i msecs to find changes in %i points for %s",
                 myLogPrefix.c_str(), started.elapsedMsec(), static_cast<int>(newPoints->size()),
                 type);
    }
    else
      *deleted = myPoints;
  }
  int oldCount = myNumPoints;
  KxPose oldMin = myMinPos, oldMax = myMaxPos;
  touch();
  if (newPoints != nullptr && !newPoints->empty())
  {
    KxTime started;
    KxPose maxPos(UPDATE_EMPTY_MAX, UPDATE_EMPTY_MAX, 0),
        minPos(UPDATE_EMPTY_MIN, UPDATE_EMPTY_MIN, 0);
    for (const KxPose &p : *newPoints)
    {
      if (p.getX() > maxPos.getX())
        maxPos.setX(p.getX());
      if (p.getY() > maxPos.getY())
        maxPos.setY(p.getY());
      if (p.getX() < minPos.getX())
        minPos.setX(p.getX());
      if (p.getY() < minPos.getY())
        minPos.setY(p.getY());
    }
    if (newPoints == &sortedCopy)
      myPoints.swap(sortedCopy);
    else
      myPoints = *newPoints;
    int newSize = static_cast<int>(myPoints.size());
    if (myNumPoints != newSize)
    {
      KxLog::log(KxLog::Normal, "%sKxMapScan::setPoints() point count changed from %i to %i",
                 myLogPrefix.c_str(), myNumPoints, newSize);
      myNumPoints = newSize;
    }
    myMaxPos.set(maxPos.getX(), maxPos.getY(), 0);
    myMinPos.set(minPos.getX(), minPos.getY(), 0);
    KxLog::log(KxLog::Normal, "%sKxMapScan::setPoints() took %i msecs to find min/max of %i points",
               myLogPrefix.c_str(), started.elapsedMsec(), newSize);
  }
  else
  {
    std::vector<KxPose>().swap(myPoints);
    setEmptyBox(&myMaxPos, &myMinPos);
    myNumPoints = 0;
  }
  myPointsAreSorted = true;
  recordSummary(changeDetails, type, myKeywordPrefix, "NumPoints:", "MinPos:", "MaxPos:", oldCount,
                myNumPoints, oldMin, oldMax, myMinPos, myMaxPos);
}

namespace
{
// Appends the poses (x, y, 0) of the points in [first, last) that are not
// in [otherFirst, otherLast); both sorted.
void appendPosesOfDifference(const KxMapScan::WholePoint *first, const KxMapScan::WholePoint *last,
                             const KxMapScan::WholePoint *otherFirst,
                             const KxMapScan::WholePoint *otherLast, std::vector<KxPose> *out)
{
  static const KxPose noHeading;
  std::vector<KxMapScan::WholePoint> difference;
  std::set_difference(first, last, otherFirst, otherLast, std::back_inserter(difference));
  out->reserve(out->size() + difference.size());
  for (const KxMapScan::WholePoint &p : difference)
  {
    out->push_back(noHeading);
    out->back().setX(p.x);
    out->back().setY(p.y);
  }
}
} // namespace

void KxMapScan::sortWholePoints()
{
  if (getWholePoints() == nullptr || myPointsAreSorted)
    return;
  if (!std::is_sorted(myWholePoints.begin(), myWholePoints.end()))
    std::sort(myWholePoints.begin(), myWholePoints.end());
  myPointsAreSorted = true;
}

void KxMapScan::setWholePoints(const WholePoint *points, size_t count,
                               KxMapChangeDetails *changeDetails)
{
  if (getWholePoints() == nullptr)
  {
    static const KxPose noHeading;
    std::vector<KxPose> poses;
    poses.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
      poses.push_back(noHeading);
      poses.back().setX(points[i].x);
      poses.back().setY(points[i].y);
    }
    setPoints(&poses, myScanType.c_str(), true, changeDetails);
    return;
  }
  // What setPoints does, on whole points: for these, pose order is the
  // order of x, then y, and equal poses are equal points.
  const char *type = myScanType.c_str();
  const bool isOwn = count > 0 && points == myWholePoints.data() && count == myWholePoints.size();
  // The points held are sorted where they stay or are compared; points
  // that are only replaced are not.
  if (!myPointsAreSorted && (isOwn || changeDetails != nullptr))
  {
    if (!std::is_sorted(myWholePoints.begin(), myWholePoints.end()))
      std::sort(myWholePoints.begin(), myWholePoints.end());
    myPointsAreSorted = true;
  }
  if (changeDetails != nullptr)
  {
    std::vector<KxPose> *deleted = changeDetails->getChangedPoints(0, type);
    KxTime started;
    std::vector<KxPose> *added = changeDetails->getChangedPoints(1, type);
    size_t deletedBefore = deleted->size(), addedBefore = added->size();
    if (!isOwn)
    {
      const WholePoint *held = myWholePoints.data();
      const WholePoint *heldEnd = held + myWholePoints.size();
      appendPosesOfDifference(held, heldEnd, points, points + count, deleted);
      appendPosesOfDifference(points, points + count, held, heldEnd, added);
    }
    KxLog::log(KxLog::Normal, "%sKxMapScan::setPoints() %i points were deleted, %i added",
               myLogPrefix.c_str(), static_cast<int>(deleted->size() - deletedBefore),
               static_cast<int>(added->size() - addedBefore));
    KxLog::log(KxLog::Normal,
               "%sKxMapScan::setPoints() took %i msecs to find changes in %i points for %s",
               myLogPrefix.c_str(), started.elapsedMsec(), static_cast<int>(count), type);
  }
  int oldCount = myNumPoints;
  KxPose oldMin = myMinPos, oldMax = myMaxPos;
  touch();
  if (count > 0)
  {
    KxTime started;
    int32_t minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (size_t i = 1; i < count; ++i)
    {
      minX = std::min(minX, points[i].x);
      maxX = std::max(maxX, points[i].x);
      minY = std::min(minY, points[i].y);
      maxY = std::max(maxY, points[i].y);
    }
    if (!isOwn)
      myWholePoints.assign(points, points + count);
    int newSize = static_cast<int>(myWholePoints.size());
    if (myNumPoints != newSize)
    {
      KxLog::log(KxLog::Normal, "%sKxMapScan::setPoints() point count changed from %i to %i",
                 myLogPrefix.c_str(), myNumPoints, newSize);
      myNumPoints = newSize;
    }
    myMaxPos.set(maxX, maxY, 0);
    myMinPos.set(minX, minY, 0);
    KxLog::log(KxLog::Normal, "%sKxMapScan::setPoints() took %i msecs to find min/max of %i points",
               myLogPrefix.c_str(), started.elapsedMsec(), newSize);
  }
  else
  {
    std::vector<WholePoint>().swap(myWholePoints);
    setEmptyBox(&myMaxPos, &myMinPos);
    myNumPoints = 0;
  }
  myPointsAreSorted = true;
  recordSummary(changeDetails, type, myKeywordPrefix, "NumPoints:", "MinPos:", "MaxPos:", oldCount,
                myNumPoints, oldMin, oldMax, myMinPos, myMaxPos);
}

void KxMapScan::setLines(const std::vector<KxLineSegment> *lines, const char *, bool isSortedLines,
                         KxMapChangeDetails *changeDetails)
{
  const char *type = myScanType.c_str();
  keepSegmentsOnly();
  if (!myLinesAreSorted)
  {
    if (!std::is_sorted(myLines.begin(), myLines.end(), segmentLess))
      std::stable_sort(myLines.begin(), myLines.end(), segmentLess);
    myLinesAreSorted = true;
  }
  std::vector<KxLineSegment> sortedCopy;
  const std::vector<KxLineSegment> *newLines = lines;
  if (lines != nullptr && !isSortedLines &&
      !std::is_sorted(lines->begin(), lines->end(), segmentLess))
  {
    sortedCopy = *lines;
    std::stable_sort(sortedCopy.begin(), sortedCopy.end(), segmentLess);
    newLines = &sortedCopy;
  }
  if (changeDetails != nullptr)
  {
    std::vector<KxLineSegment> *deleted = changeDetails->getChangedLineSegments(0, type);
    if (newLines != nullptr)
    {
      std::vector<KxLineSegment> *added = changeDetails->getChangedLineSegments(1, type);
      size_t deletedBefore = deleted->size(), addedBefore = added->size();
      std::set_difference(myLines.begin(), myLines.end(), newLines->begin(), newLines->end(),
                          std::back_inserter(*deleted), segmentLess);
      std::set_difference(newLines->begin(), newLines->end(), myLines.begin(), myLines.end(),
                          std::back_inserter(*added), segmentLess);
      KxLog::log(KxLog::Normal, "%sKxMapScan::setLines() %i lines were deleted, %i added",
                 myLogPrefix.c_str(), static_cast<int>(deleted->size() - deletedBefore),
                 static_cast<int>(added->size() - addedBefore));
    }
    else
      *deleted = myLines;
  }
  int oldCount = myNumLines;
  KxPose oldMin = myLineMinPos, oldMax = myLineMaxPos;
  touch();
  if (newLines != nullptr && !newLines->empty())
  {
    KxTime started;
    KxPose maxPos(UPDATE_EMPTY_MAX, UPDATE_EMPTY_MAX, 0),
        minPos(UPDATE_EMPTY_MIN, UPDATE_EMPTY_MIN, 0);
    for (const KxLineSegment &s : *newLines)
    {
      for (int i = 0; i < 2; ++i)
      {
        double x = i == 0 ? s.getX1() : s.getX2();
        double y = i == 0 ? s.getY1() : s.getY2();
        if (x > maxPos.getX())
          maxPos.setX(x);
        if (y > maxPos.getY())
          maxPos.setY(y);
        if (x < minPos.getX())
          minPos.setX(x);
        if (y < minPos.getY())
          minPos.setY(y);
      }
    }
    if (newLines == &sortedCopy)
      myLines.swap(sortedCopy);
    else
      myLines = *newLines;
    int newSize = static_cast<int>(myLines.size());
    if (myNumLines != newSize)
    {
      KxLog::log(KxLog::Normal, "%sKxMapScan::setLines() line count changed from %i to %i",
                 myLogPrefix.c_str(), myNumLines, newSize);
      myNumLines = newSize;
    }
    myLineMaxPos.set(maxPos.getX(), maxPos.getY(), 0);
    myLineMinPos.set(minPos.getX(), minPos.getY(), 0);
    KxLog::log(KxLog::Normal, "%sKxMapScan::setLines() took %i msecs to find min/max of %i lines",
               myLogPrefix.c_str(), started.elapsedMsec(), newSize);
  }
  else
  {
    std::vector<KxLineSegment>().swap(myLines);
    setEmptyBox(&myLineMaxPos, &myLineMinPos);
    myNumLines = 0;
  }
  myLinesAreSorted = true;
  recordSummary(changeDetails, type, myKeywordPrefix,
                "NumLines:", "LineMinPos:", "LineMaxPos:", oldCount, myNumLines, oldMin, oldMax,
                myLineMinPos, myLineMaxPos);
}

namespace
{
// Appends the segments of the lines in [first, last) that are not in
// [otherFirst, otherLast); both sorted.
void appendSegmentsOfDifference(const KxMapScan::WholeLine *first, const KxMapScan::WholeLine *last,
                                const KxMapScan::WholeLine *otherFirst,
                                const KxMapScan::WholeLine *otherLast,
                                std::vector<KxLineSegment> *out)
{
  std::vector<KxMapScan::WholeLine> difference;
  std::set_difference(first, last, otherFirst, otherLast, std::back_inserter(difference));
  out->reserve(out->size() + difference.size());
  for (const KxMapScan::WholeLine &l : difference)
    out->push_back(KxLineSegment(l.x1, l.y1, l.x2, l.y2));
}
} // namespace

void KxMapScan::sortWholeLines()
{
  if (getWholeLines() == nullptr || myLinesAreSorted)
    return;
  if (!std::is_sorted(myWholeLines.begin(), myWholeLines.end()))
    std::sort(myWholeLines.begin(), myWholeLines.end());
  myLinesAreSorted = true;
}

void KxMapScan::setWholeLines(const WholeLine *lines, size_t count,
                              KxMapChangeDetails *changeDetails)
{
  if (getWholeLines() == nullptr)
  {
    std::vector<KxLineSegment> segments;
    segments.reserve(count);
    for (size_t i = 0; i < count; ++i)
      segments.push_back(KxLineSegment(lines[i].x1, lines[i].y1, lines[i].x2, lines[i].y2));
    setLines(&segments, myScanType.c_str(), true, changeDetails);
    return;
  }
  // What setLines does, on whole lines.
  const char *type = myScanType.c_str();
  const bool isOwn = count > 0 && lines == myWholeLines.data() && count == myWholeLines.size();
  // As for whole points: lines only replaced are not sorted first.
  if (!myLinesAreSorted && (isOwn || changeDetails != nullptr))
  {
    if (!std::is_sorted(myWholeLines.begin(), myWholeLines.end()))
      std::sort(myWholeLines.begin(), myWholeLines.end());
    myLinesAreSorted = true;
  }
  if (changeDetails != nullptr)
  {
    std::vector<KxLineSegment> *deleted = changeDetails->getChangedLineSegments(0, type);
    std::vector<KxLineSegment> *added = changeDetails->getChangedLineSegments(1, type);
    size_t deletedBefore = deleted->size(), addedBefore = added->size();
    if (!isOwn)
    {
      const WholeLine *held = myWholeLines.data();
      const WholeLine *heldEnd = held + myWholeLines.size();
      appendSegmentsOfDifference(held, heldEnd, lines, lines + count, deleted);
      appendSegmentsOfDifference(lines, lines + count, held, heldEnd, added);
    }
    KxLog::log(KxLog::Normal, "%sKxMapScan::setLines() %i lines were deleted, %i added",
               myLogPrefix.c_str(), static_cast<int>(deleted->size() - deletedBefore),
               static_cast<int>(added->size() - addedBefore));
  }
  int oldCount = myNumLines;
  KxPose oldMin = myLineMinPos, oldMax = myLineMaxPos;
  touch();
  if (count > 0)
  {
    KxTime started;
    int32_t minX = lines[0].x1, maxX = minX, minY = lines[0].y1, maxY = minY;
    for (size_t i = 0; i < count; ++i)
    {
      minX = std::min({minX, lines[i].x1, lines[i].x2});
      maxX = std::max({maxX, lines[i].x1, lines[i].x2});
      minY = std::min({minY, lines[i].y1, lines[i].y2});
      maxY = std::max({maxY, lines[i].y1, lines[i].y2});
    }
    if (!isOwn)
      myWholeLines.assign(lines, lines + count);
    int newSize = static_cast<int>(myWholeLines.size());
    if (myNumLines != newSize)
    {
      KxLog::log(KxLog::Normal, "%sKxMapScan::setLines() line count changed from %i to %i",
                 myLogPrefix.c_str(), myNumLines, newSize);
      myNumLines = newSize;
    }
    myLineMaxPos.set(maxX, maxY, 0);
    myLineMinPos.set(minX, minY, 0);
    KxLog::log(KxLog::Normal, "%sKxMapScan::setLines() took %i msecs to find min/max of %i lines",
               myLogPrefix.c_str(), started.elapsedMsec(), newSize);
  }
  else
  {
    std::vector<WholeLine>().swap(myWholeLines);
    setEmptyBox(&myLineMaxPos, &myLineMinPos);
    myNumLines = 0;
  }
  myLinesAreSorted = true;
  recordSummary(changeDetails, type, myKeywordPrefix,
                "NumLines:", "LineMinPos:", "LineMaxPos:", oldCount, myNumLines, oldMin, oldMax,
                myLineMinPos, myLineMaxPos);
}

void KxMapScan::setResolution(int resolution, const char *, KxMapChangeDetails *changeDetails)
{
  if (resolution == myResolution)
    return;
  const char *type = myScanType.c_str();
  if (changeDetails != nullptr)
  {
    KxMapFileLineSetWriter deleted(changeDetails->getChangedSummaryLines(0, type));
    KxMapText::writeLine(&deleted, "%sResolution: %d%s", myKeywordPrefix.c_str(), myResolution, "");
  }
  myResolution = resolution;
  if (changeDetails != nullptr)
  {
    KxMapFileLineSetWriter added(changeDetails->getChangedSummaryLines(1, type));
    KxMapText::writeLine(&added, "%sResolution: %d%s", myKeywordPrefix.c_str(), myResolution, "");
  }
}

namespace
{
bool isLater(const KxTime &a, const KxTime &b)
{
  return a.getSec() * 1000 + a.getMSec() > b.getSec() * 1000 + b.getMSec();
}

void widen(KxPose *maxPos, KxPose *minPos, const KxPose &otherMax, const KxPose &otherMin)
{
  if (otherMax.getX() > maxPos->getX())
    maxPos->setX(otherMax.getX());
  if (otherMax.getY() > maxPos->getY())
    maxPos->setY(otherMax.getY());
  if (otherMin.getX() < minPos->getX())
    minPos->setX(otherMin.getX());
  if (otherMin.getY() < minPos->getY())
    minPos->setY(otherMin.getY());
}

// Counts come from the file and may be corrupt: add without overflowing.
int addCounts(int a, int b)
{
  long long sum = static_cast<long long>(a) + b;
  return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, sum)));
}
} // namespace

bool KxMapScan::mergeScan(KxMapScan *other, bool includeData)
{
  if (other == nullptr)
    return false;
  if (myNumPoints > 0 || myNumLines > 0)
  {
    if (isLater(myTimeChanged, other->myTimeChanged))
      myTimeChanged = other->myTimeChanged;
    if (other->myResolution != -1 && other->myResolution > myResolution)
      myResolution = other->myResolution;
  }
  else
  {
    myTimeChanged = other->myTimeChanged;
    myResolution = other->myResolution;
  }
  myChangeCount = KxMapText::nextChangeStamp();

  if (myNumPoints < 1)
  {
    myMaxPos = other->myMaxPos;
    myMinPos = other->myMinPos;
    myPointsAreSorted = other->myPointsAreSorted;
  }
  else
  {
    widen(&myMaxPos, &myMinPos, other->myMaxPos, other->myMinPos);
    if (!other->myPointsAreSorted)
      myPointsAreSorted = false;
  }
  myNumPoints = addCounts(myNumPoints, other->myNumPoints);

  if (myNumLines < 1)
  {
    myLineMaxPos = other->myLineMaxPos;
    myLineMinPos = other->myLineMinPos;
    myLinesAreSorted = other->myLinesAreSorted;
  }
  else
  {
    widen(&myLineMaxPos, &myLineMinPos, other->myLineMaxPos, other->myLineMinPos);
    if (!other->myLinesAreSorted)
      myLinesAreSorted = false;
  }
  myNumLines = addCounts(myNumLines, other->myNumLines);

  if (!includeData)
    return true;
  keepPosesOnly();
  other->makePoses();
  myPoints.reserve(myPoints.size() + other->myPoints.size());
  myPoints.insert(myPoints.end(), other->myPoints.begin(), other->myPoints.end());
  if (myPointsAreSorted)
    std::stable_sort(myPoints.begin(), myPoints.end(), poseLess);
  keepSegmentsOnly();
  other->makeSegments();
  myLines.reserve(myLines.size() + other->myLines.size());
  myLines.insert(myLines.end(), other->myLines.begin(), other->myLines.end());
  if (myLinesAreSorted)
    std::stable_sort(myLines.begin(), myLines.end(), segmentLess);
  return true;
}
