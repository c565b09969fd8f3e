#ifndef KXMAPSCAN_H
#define KXMAPSCAN_H

#include "base/KxTime.h"
#include "map/KxMapScanInterface.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

class KxArgumentBuilder;

/// The points, line segments and summary lines of one scan type.
class KxMapScan : public KxMapScanInterface
{
public:
  /// A point with whole coordinates and no heading: the pose (x, y, 0).
  struct WholePoint
  {
    int32_t x;
    int32_t y;
    bool operator<(const WholePoint &other) const
    {
      return x < other.x || (x == other.x && y < other.y);
    }
    bool operator==(const WholePoint &other) const { return x == other.x && y == other.y; }
  };
  /// A line segment with whole end points.
  struct WholeLine
  {
    int32_t x1;
    int32_t y1;
    int32_t x2;
    int32_t y2;
    bool operator<(const WholeLine &other) const
    {
      if (x1 != other.x1)
        return x1 < other.x1;
      if (y1 != other.y1)
        return y1 < other.y1;
      if (x2 != other.x2)
        return x2 < other.x2;
      return y2 < other.y2;
    }
    bool operator==(const WholeLine &other) const
    {
      return x1 == other.x1 && y1 == other.y1 && x2 == other.x2 && y2 == other.y2;
    }
  };

  /// A null scan type makes the summary scan.
  explicit KxMapScan(const char *scanType);
  KxMapScan(const KxMapScan &other);
  KxMapScan &operator=(const KxMapScan &) = delete;
  ~KxMapScan() override;

  const char *getDisplayString(const char *scanType = nullptr) override;
  std::vector<KxPose> *getPoints(const char *scanType = nullptr) override;
  KxPose getMinPos(const char *scanType = nullptr) override;
  KxPose getMaxPos(const char *scanType = nullptr) override;
  int getNumPoints(const char *scanType = nullptr) override;
  bool getPointsAreSorted(const char *scanType = nullptr) override;
  void setPoints(const std::vector<KxPose> *points, const char *scanType = nullptr,
                 bool isSortedPoints = false, KxMapChangeDetails *changeDetails = nullptr) override;
  std::vector<KxLineSegment> *getLines(const char *scanType = nullptr) override;
  KxPose getLineMinPos(const char *scanType = nullptr) override;
  KxPose getLineMaxPos(const char *scanType = nullptr) override;
  int getNumLines(const char *scanType = nullptr) override;
  bool getLinesAreSorted(const char *scanType = nullptr) override;
  void setLines(const std::vector<KxLineSegment> *lines, const char *scanType = nullptr,
                bool isSortedLines = false, KxMapChangeDetails *changeDetails = nullptr) override;
  int getResolution(const char *scanType = nullptr) override;
  void setResolution(int resolution, const char *scanType = nullptr,
                     KxMapChangeDetails *changeDetails = nullptr) override;
  void writeSummaryToFunctor(KxFunctor1<const char *> *functor, const char *endOfLineChars,
                             const char *scanType = nullptr) override;
  void passPointsToFunctor(KxFunctor2<int, std::vector<KxPose> *> *functor, const char *scanType,
                           KxFunctor1<const char *> *keywordFunctor) override;
  void passLinesToFunctor(KxFunctor2<int, std::vector<KxLineSegment> *> *functor,
                          const char *scanType, KxFunctor1<const char *> *keywordFunctor) override;
  bool addToFileParser(KxFileParser *fileParser) override;
  bool remFromFileParser(KxFileParser *fileParser) override;
  bool readDataPoint(char *line) override;
  bool readLineSegment(char *line) override;
  /// As readDataPoint and readLineSegment, on a line of len bytes that
  /// needs no terminating zero and is left unchanged.
  bool parseDataPoint(const char *line, size_t len);
  bool parseLineSegment(const char *line, size_t len);
  /// Loads the lines at the start of [begin, end) that have the usual form,
  /// whole numbers separated by single blanks and "\n" after the last one
  /// (two for a point, four for a line segment), as parseDataPoint or
  /// parseLineSegment would; returns where the first other line, or the
  /// first one not whole, starts. isWriterForm (may be null) is cleared
  /// when a line loaded is not as the writer writes its values (a leading
  /// zero, "-0", a value beyond 32 bits).
  const char *loadPlainLines(const char *begin, const char *end, bool isLineData,
                             bool *isWriterForm = nullptr);
  void loadDataPoint(double x, double y) override;
  void loadLineSegment(double x1, double y1, double x2, double y2) override;

  virtual void writePointsToFunctor(KxFunctor1<const char *> *functor, const char *endOfLineChars);
  virtual void writeLineSegmentsToFunctor(KxFunctor1<const char *> *functor,
                                          const std::vector<KxLineSegment> *lines,
                                          const char *endOfLineChars);
  virtual void writeLinesToFunctor(KxFunctor1<const char *> *functor, const char *endOfLineChars);
  virtual void clear();
  virtual bool mergeScan(KxMapScan *other, bool includeData);
  virtual KxTime getTimeChanged() { return myTimeChanged; }
  virtual const char *getScanType() { return myScanType.c_str(); }
  virtual const char *getPointsKeyword() { return myPointsKeyword.c_str(); }
  virtual const char *getLinesKeyword() { return myLinesKeyword.c_str(); }
  virtual bool addExtraToFileParser(KxFileParser *fileParser, bool isAddLineHandler);
  virtual bool remExtraFromFileParser(KxFileParser *fileParser);

  bool addHandlerToFileParser(KxFileParser *fileParser, const char *keyword,
                              KxRetFunctor1<bool, KxArgumentBuilder *> *handler);

  /// Counts every change of the changed time, so that changes within one
  /// millisecond are still seen.
  uint64_t getChangeCount() const { return myChangeCount; }
  /// Upper bound for the room reserved from a NumPoints:/NumLines: line;
  /// the announced count is a hint only.
  void setReserveLimit(size_t maxPoints, size_t maxLines)
  {
    myMaxReservePoints = maxPoints;
    myMaxReserveLines = maxLines;
  }
  bool isSummary() const { return myIsSummary; }

  /// The points while each one is the pose (x, y, 0) of whole numbers in 32
  /// bits, as a read map's are: the poses are made only when getPoints or
  /// another caller of poses asks for them. Null once they are made.
  const std::vector<WholePoint> *getWholePoints() const
  {
    return myPointsAreWhole.load(std::memory_order_acquire) ? &myWholePoints : nullptr;
  }
  /// How many points are held, in either form.
  size_t getPointCount() const
  {
    return getWholePoints() != nullptr ? myWholePoints.size() : myPoints.size();
  }
  /// As setPoints with the poses (x, y, 0) of the count points, given in
  /// pose order; the points stay whole while they were.
  void setWholePoints(const WholePoint *points, size_t count, KxMapChangeDetails *changeDetails);
  /// Puts the whole points held into pose order, as setWholePoints would,
  /// so that points in that order can be compared with them first.
  void sortWholePoints();
  /// The same for the line segments: kept whole (16 bytes a segment, not
  /// 72) until getLines or another caller of segments asks for them.
  const std::vector<WholeLine> *getWholeLines() const
  {
    return myLinesAreWhole.load(std::memory_order_acquire) ? &myWholeLines : nullptr;
  }
  size_t getLineCount() const
  {
    return getWholeLines() != nullptr ? myWholeLines.size() : myLines.size();
  }
  void setWholeLines(const WholeLine *lines, size_t count, KxMapChangeDetails *changeDetails);
  /// As sortWholePoints, for the whole line segments.
  void sortWholeLines();

protected:
  bool parsePose(KxArgumentBuilder *args, KxPose *pose, const char *keyword);
  bool handleMinPos(KxArgumentBuilder *args);
  bool handleMaxPos(KxArgumentBuilder *args);
  bool handlePointsAreSorted(KxArgumentBuilder *args);
  bool handleNumPoints(KxArgumentBuilder *args);
  bool handleLineMinPos(KxArgumentBuilder *args);
  bool handleLineMaxPos(KxArgumentBuilder *args);
  bool handleLinesAreSorted(KxArgumentBuilder *args);
  bool handleNumLines(KxArgumentBuilder *args);
  bool handleResolution(KxArgumentBuilder *args);
  bool handleDisplay(KxArgumentBuilder *args);
  bool handlePoint(KxArgumentBuilder *args);
  bool handleLine(KxArgumentBuilder *args);
  void touch();
  void setEmptyBox(KxPose *maxPos, KxPose *minPos);
  void bindHandlers();
  /// Makes the poses of whole points, once; readers on other threads may
  /// ask at the same time.
  void makePoses();
  /// Before a change of the points: poses from here on, whole points freed.
  void keepPosesOnly();
  /// As makePoses and keepPosesOnly, for the line segments.
  void makeSegments();
  void keepSegmentsOnly();

  std::string myScanType;
  bool myIsSummary;
  std::string myLogPrefix;
  std::string myKeywordPrefix;
  std::string myPointsKeyword;
  std::string myLinesKeyword;
  KxTime myTimeChanged;
  std::string myDisplayString;
  int myNumPoints;
  int myNumLines;
  int myResolution;
  KxPose myMaxPos;
  KxPose myMinPos;
  KxPose myLineMaxPos;
  KxPose myLineMinPos;
  bool myPointsAreSorted;
  bool myLinesAreSorted;
  // While myPointsAreWhole, the points are myWholePoints and myPoints is
  // empty; 8 bytes a point instead of a pose's 32. Once poses are made,
  // the whole points stay until the next change, for readers holding them.
  // The same for the line segments.
  std::atomic<bool> myPointsAreWhole;
  std::atomic<bool> myLinesAreWhole;
  std::mutex myMakeMutex;
  std::vector<WholePoint> myWholePoints;
  std::vector<WholeLine> myWholeLines;
  std::vector<KxPose> myPoints;
  std::vector<KxLineSegment> myLines;

  typedef KxRetFunctor1C<bool, KxMapScan, KxArgumentBuilder *> Handler;
  Handler myMinPosCB;
  Handler myMaxPosCB;
  Handler myPointsAreSortedCB;
  Handler myNumPointsCB;
  Handler myLineMinPosCB;
  Handler myLineMaxPosCB;
  Handler myLinesAreSortedCB;
  Handler myNumLinesCB;
  Handler myResolutionCB;
  Handler myDisplayCB;
  Handler myPointCB;
  Handler myLineCB;

  uint64_t myChangeCount;
  size_t myMaxReservePoints;
  size_t myMaxReserveLines;
};

#endif
