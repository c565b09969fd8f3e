#ifndef KXMAPSCANINTERFACE_H
#define KXMAPSCANINTERFACE_H

#include "base/KxFunctor.h"
#include "base/KxLineSegment.h"
#include "base/KxPose.h"

#include <vector>

class KxFileParser;
class KxMapChangeDetails;

/// Points, line segments and their summary for one scan type. A null scan
/// type means the summary over all scan types.
class KxMapScanInterface
{
public:
  virtual ~KxMapScanInterface() {}

  virtual const char *getDisplayString(const char *scanType) = 0;
  virtual std::vector<KxPose> *getPoints(const char *scanType) = 0;
  virtual KxPose getMinPos(const char *scanType) = 0;
  virtual KxPose getMaxPos(const char *scanType) = 0;
  virtual int getNumPoints(const char *scanType) = 0;
  virtual bool getPointsAreSorted(const char *scanType) = 0;
  virtual void setPoints(const std::vector<KxPose> *points, const char *scanType,
                         bool isSortedPoints, KxMapChangeDetails *changeDetails) = 0;
  virtual std::vector<KxLineSegment> *getLines(const char *scanType) = 0;
  virtual KxPose getLineMinPos(const char *scanType) = 0;
  virtual KxPose getLineMaxPos(const char *scanType) = 0;
  virtual int getNumLines(const char *scanType) = 0;
  virtual bool getLinesAreSorted(const char *scanType) = 0;
  virtual void setLines(const std::vector<KxLineSegment> *lines, const char *scanType,
                        bool isSortedLines, KxMapChangeDetails *changeDetails) = 0;
  virtual int getResolution(const char *scanType) = 0;
  virtual void setResolution(int resolution, const char *scanType,
                             KxMapChangeDetails *changeDetails) = 0;
  virtual void writeSummaryToFunctor(KxFunctor1<const char *> *functor, const char *endOfLineChars,
                                     const char *scanType) = 0;
  virtual void passPointsToFunctor(KxFunctor2<int, std::vector<KxPose> *> *functor,
                                   const char *scanType,
                                   KxFunctor1<const char *> *keywordFunctor) = 0;
  virtual void passLinesToFunctor(KxFunctor2<int, std::vector<KxLineSegment> *> *functor,
                                  const char *scanType,
                                  KxFunctor1<const char *> *keywordFunctor) = 0;
  virtual bool addToFileParser(KxFileParser *fileParser) = 0;
  virtual bool remFromFileParser(KxFileParser *fileParser) = 0;
  virtual bool readDataPoint(char *line) = 0;
  virtual bool readLineSegment(char *line) = 0;
  virtual void loadDataPoint(double x, double y) = 0;
  virtual void loadLineSegment(double x1, double y1, double x2, double y2) = 0;
};

#endif
