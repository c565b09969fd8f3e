#include "map/KxMapScan.h"

#include "base/KxLog.h"
#include "config/KxArgumentBuilder.h"
#include "config/KxFileParser.h"
#include "map/KxMapChangeDetails.h"
#include "map/KxMapFileLineSetWriter.h"
#include "KxMapBlockWriter.h"
#include "KxMapText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstring>
#include <iterator>
#include <strings.h>

namespace
{
const double EMPTY_MAX = -2147483648.0;
const double EMPTY_MIN = 2147483647.0;

// Reads an integer run at text[*pos]: digits, or a minus sign then digits.
// Saturates instead of overflowing.
bool readNumber(const char *text, size_t len, size_t *pos, long long *value)
{
  size_t i = *pos;
  bool negative = false;
  if (i < len && text[i] == '-')
  {
    negative = true;
    ++i;
  }
  size_t start = i;
  long long v = 0;
  while (i < len && text[i] >= '0' && text[i] <= '9')
  {
    if (v < LLONG_MAX / 10)
      v = v * 10 + (text[i] - '0');
    ++i;
  }
  if (i == start)
    return false;
  *value = negative ? -v : v;
  *pos = i;
  return true;
}

bool skipSpace(const char *text, size_t len, size_t *pos)
{
  size_t i = *pos;
  // A printable character other than the blank is no space in any locale.
  while (i < len && (text[i] == ' ' || ((text[i] < '!' || text[i] > '~') &&
                                        isspace(static_cast<unsigned char>(text[i])))))
    ++i;
  if (i == *pos || i >= len)
  {
    *pos = i;
    return false;
  }
  *pos = i;
  return true;
}

// The usual data line: count integers, each a minus sign or none and up to
// 18 digits, separated by single blanks, whatever follows the last one.
// Returns where the last one ends; null for any other form, which the
// general reading then takes.
// With isWriterForm, clears it for a value the writer would write otherwise:
// with a leading zero, as "-0", or beyond 32 bits.
const char *readPlainInts(const char *p, const char *end, int count, long long *values,
                          bool *isWriterForm = nullptr)
{
  for (int i = 0; i < count; ++i)
  {
    if (i > 0)
    {
      if (p == end || *p != ' ')
        return nullptr;
      ++p;
    }
    bool negative = p != end && *p == '-';
    p += negative;
    const char *start = p;
    long long v = 0;
    while (p != end && static_cast<unsigned>(*p - '0') < 10 && p - start < 18)
      v = v * 10 + (*p++ - '0');
    if (p == start || (p != end && static_cast<unsigned>(*p - '0') < 10))
      return nullptr;
    if (isWriterForm != nullptr &&
        ((p - start > 1 && *start == '0') || (negative && v == 0) || v > 2147483647LL))
      *isWriterForm = false;
    values[i] = negative ? -v : v;
  }
  return p;
}

// A line's length as a printf precision ("%.*s"): the line has no
// terminating zero, so the precision must never be dropped.
int shownLength(size_t len)
{
  return static_cast<int>(std::min<size_t>(len, INT_MAX));
}

// Reads the one integer of a count line ("NumPoints:", "NumLines:");
// false (logged) when it is missing or not a number.
bool readCount(KxArgumentBuilder *args, const std::string &logPrefix,
               const std::string &keywordPrefix, const char *keyword, int *count)
{
  bool ok = false;
  if (args != nullptr && args->getArgc() >= 1)
    *count = args->getArgInt(0, &ok);
  if (!ok)
    KxLog::log(KxLog::Terse,
               "%sKxMapScan: '%s%s' bad argument, should be one integer (number of data points)",
               logPrefix.c_str(), keywordPrefix.c_str(), keyword);
  return ok;
}

// A copy's count follows what it really holds.
void matchCount(int *count, size_t actual, const char *what, const std::string &logPrefix)
{
  int held = static_cast<int>(actual);
  if (held == *count)
    return;
  KxLog::log(KxLog::Normal, "%sKxMapScan copy constructor adjusted %s from %i to %i",
             logPrefix.c_str(), what, *count, held);
  *count = held;
}
} // namespace

KxMapScan::KxMapScan(const char *scanType)
    : myScanType(scanType ? scanType : ""), myIsSummary(scanType == nullptr), myNumPoints(0),
      myNumLines(0), myResolution(0), myPointsAreSorted(false), myLinesAreSorted(false),
      myPointsAreWhole(true), myLinesAreWhole(true), myChangeCount(KxMapText::nextChangeStamp()),
      myMaxReservePoints(1000000), myMaxReserveLines(1000000)
{
  if (!myScanType.empty())
    myLogPrefix = myScanType + " ";
  if (!myScanType.empty() && strcasecmp(myScanType.c_str(), "MainLaser") != 0)
    myKeywordPrefix = myScanType;
  if (myKeywordPrefix.empty())
  {
    myPointsKeyword = "DATA";
    myLinesKeyword = "LINES";
  }
  else
  {
    myPointsKeyword = myScanType + "_DATA";
    myLinesKeyword = myScanType + "_LINES";
  }
  myDisplayString = myScanType;
  bindHandlers();
}

KxMapScan::KxMapScan(const KxMapScan &other)
    : KxMapScanInterface(), myScanType(other.myScanType), myIsSummary(other.myIsSummary),
      myLogPrefix(other.myLogPrefix), myKeywordPrefix(other.myKeywordPrefix),
      myPointsKeyword(other.myPointsKeyword), myLinesKeyword(other.myLinesKeyword),
      myTimeChanged(other.myTimeChanged), myDisplayString(other.myDisplayString),
      myNumPoints(other.myNumPoints), myNumLines(other.myNumLines),
      myResolution(other.myResolution), myMaxPos(other.myMaxPos), myMinPos(other.myMinPos),
      myLineMaxPos(other.myLineMaxPos), myLineMinPos(other.myLineMinPos),
      myPointsAreSorted(other.myPointsAreSorted), myLinesAreSorted(other.myLinesAreSorted),
      myPointsAreWhole(other.getWholePoints() != nullptr),
      myLinesAreWhole(other.getWholeLines() != nullptr),
      myWholePoints(myPointsAreWhole ? other.myWholePoints : std::vector<WholePoint>()),
      myWholeLines(myLinesAreWhole ? other.myWholeLines : std::vector<WholeLine>()),
      // Poses being made from whole points on another thread are not read.
      myPoints(myPointsAreWhole ? std::vector<KxPose>() : other.myPoints),
      myLines(myLinesAreWhole ? std::vector<KxLineSegment>() : other.myLines),
      myChangeCount(other.myChangeCount), myMaxReservePoints(other.myMaxReservePoints),
      myMaxReserveLines(other.myMaxReserveLines)
{
  bindHandlers();
  if (!myIsSummary)
  {
    matchCount(&myNumLines, getLineCount(), "numLines", myLogPrefix);
    matchCount(&myNumPoints, getPointCount(), "numPoints", myLogPrefix);
  }
}

KxMapScan::~KxMapScan() {}

void KxMapScan::bindHandlers()
{
  myMinPosCB = Handler(this, &KxMapScan::handleMinPos);
  myMaxPosCB = Handler(this, &KxMapScan::handleMaxPos);
  myPointsAreSortedCB = Handler(this, &KxMapScan::handlePointsAreSorted);
  myNumPointsCB = Handler(this, &KxMapScan::handleNumPoints);
  myLineMinPosCB = Handler(this, &KxMapScan::handleLineMinPos);
  myLineMaxPosCB = Handler(this, &KxMapScan::handleLineMaxPos);
  myLinesAreSortedCB = Handler(this, &KxMapScan::handleLinesAreSorted);
  myNumLinesCB = Handler(this, &KxMapScan::handleNumLines);
  myResolutionCB = Handler(this, &KxMapScan::handleResolution);
  myDisplayCB = Handler(this, &KxMapScan::handleDisplay);
  myPointCB = Handler(this, &KxMapScan::handlePoint);
  myLineCB = Handler(this, &KxMapScan::handleLine);
}

void KxMapScan::touch()
{
  myTimeChanged.setToNow();
  myChangeCount = KxMapText::nextChangeStamp();
}

void KxMapScan::setEmptyBox(KxPose *maxPos, KxPose *minPos)
{
  maxPos->setX(EMPTY_MAX);
  maxPos->setY(EMPTY_MAX);
  minPos->setX(EMPTY_MIN);
  minPos->setY(EMPTY_MIN);
}

const char *KxMapScan::getDisplayString(const char *)
{
  return myDisplayString.c_str();
}
std::vector<KxPose> *KxMapScan::getPoints(const char *)
{
  makePoses();
  return &myPoints;
}

void KxMapScan::makePoses()
{
  if (!myPointsAreWhole.load(std::memory_order_acquire))
    return;
  std::lock_guard<std::mutex> lock(myMakeMutex);
  if (!myPointsAreWhole.load(std::memory_order_relaxed))
    return;
  // The poses loadDataPoint makes.
  static const KxPose noHeading;
  myPoints.reserve(myWholePoints.capacity());
  for (const WholePoint &p : myWholePoints)
  {
    myPoints.push_back(noHeading);
    myPoints.back().setX(p.x);
    myPoints.back().setY(p.y);
  }
  myPointsAreWhole.store(false, std::memory_order_release);
}

void KxMapScan::keepPosesOnly()
{
  makePoses();
  std::vector<WholePoint>().swap(myWholePoints);
}

void KxMapScan::makeSegments()
{
  if (!myLinesAreWhole.load(std::memory_order_acquire))
    return;
  std::lock_guard<std::mutex> lock(myMakeMutex);
  if (!myLinesAreWhole.load(std::memory_order_relaxed))
    return;
  myLines.reserve(myWholeLines.capacity());
  for (const WholeLine &l : myWholeLines)
    myLines.push_back(KxLineSegment(l.x1, l.y1, l.x2, l.y2));
  myLinesAreWhole.store(false, std::memory_order_release);
}

void KxMapScan::keepSegmentsOnly()
{
  makeSegments();
  std::vector<WholeLine>().swap(myWholeLines);
}
KxPose KxMapScan::getMinPos(const char *)
{
  return myMinPos;
}
KxPose KxMapScan::getMaxPos(const char *)
{
  return myMaxPos;
}
int KxMapScan::getNumPoints(const char *)
{
  return myNumPoints;
}
bool KxMapScan::getPointsAreSorted(const char *)
{
  return myPointsAreSorted;
}
std::vector<KxLineSegment> *KxMapScan::getLines(const char *)
{
  makeSegments();
  return &myLines;
}
KxPose KxMapScan::getLineMinPos(const char *)
{
  return myLineMinPos;
}
KxPose KxMapScan::getLineMaxPos(const char *)
{
  return myLineMaxPos;
}
int KxMapScan::getNumLines(const char *)
{
  return myNumLines;
}
bool KxMapScan::getLinesAreSorted(const char *)
{
  return myLinesAreSorted;
}
int KxMapScan::getResolution(const char *)
{
  return myResolution;
}

void KxMapScan::clear()
{
  touch();
  myNumPoints = 0;
  myNumLines = 0;
  myResolution = 0;
  myMaxPos = KxPose();
  myMinPos = KxPose();
  myLineMaxPos = KxPose();
  myLineMinPos = KxPose();
  myPointsAreSorted = false;
  myLinesAreSorted = false;
  std::vector<KxPose>().swap(myPoints);
  std::vector<WholePoint>().swap(myWholePoints);
  myPointsAreWhole.store(true, std::memory_order_release);
  std::vector<KxLineSegment>().swap(myLines);
  std::vector<WholeLine>().swap(myWholeLines);
  myLinesAreWhole.store(true, std::memory_order_release);
}

// ---- summary lines -------------------------------------------------------

void KxMapScan::writeSummaryToFunctor(KxFunctor1<const char *> *functor, const char *endOfLineChars,
                                      const char *)
{
  const char *eol = endOfLineChars ? endOfLineChars : "";
  const char *pre = myKeywordPrefix.c_str();
  if (!myDisplayString.empty())
    KxMapText::writeLine(functor, "%sDisplay: \"%s\"%s", pre, myDisplayString.c_str(), eol);
  if (myNumPoints != 0)
  {
    KxMapText::writeLine(functor, "%sMinPos: %.0f %.0f%s", pre, myMinPos.getX(), myMinPos.getY(),
                         eol);
    KxMapText::writeLine(functor, "%sMaxPos: %.0f %.0f%s", pre, myMaxPos.getX(), myMaxPos.getY(),
                         eol);
    KxMapText::writeLine(functor, "%sNumPoints: %d%s", pre, myNumPoints, eol);
    KxMapText::writeLine(functor, "%sPointsAreSorted: %s%s", pre,
                         myPointsAreSorted ? "true" : "false", eol);
  }
  if (myResolution != -1)
    KxMapText::writeLine(functor, "%sResolution: %d%s", pre, myResolution, eol);
  if (myNumLines != 0)
  {
    KxMapText::writeLine(functor, "%sLineMinPos: %.0f %.0f%s", pre, myLineMinPos.getX(),
                         myLineMinPos.getY(), eol);
    KxMapText::writeLine(functor, "%sLineMaxPos: %.0f %.0f%s", pre, myLineMaxPos.getX(),
                         myLineMaxPos.getY(), eol);
    KxMapText::writeLine(functor, "%sNumLines: %d%s", pre, myNumLines, eol);
    KxMapText::writeLine(functor, "%sLinesAreSorted: %s%s", pre,
                         myLinesAreSorted ? "true" : "false", eol);
  }
}

bool KxMapScan::addHandlerToFileParser(KxFileParser *fileParser, const char *keyword,
                                       KxRetFunctor1<bool, KxArgumentBuilder *> *handler)
{
  if (fileParser == nullptr || handler == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxMapScan::addHandlerToFileParser cannot add null parser / handler");
    return false;
  }
  bool ret;
  if (keyword != nullptr)
  {
    std::string full = myKeywordPrefix + keyword;
    KxLog::log(KxLog::Normal,
               "KxMapScan::addHandlerToFileParser adding handler for '%s' full = '%s'", keyword,
               full.c_str());
    ret = fileParser->addHandler(full.c_str(), handler);
  }
  else
  {
    KxLog::log(KxLog::Normal, "KxMapScan::addHandlerToFileParser adding handler for %s", "(null)");
    ret = fileParser->addHandler(nullptr, handler);
  }
  KxLog::log(KxLog::Normal, "KxMapScan::addHandlerToFileParser (%s) returns %i", myScanType.c_str(),
             ret ? 1 : 0);
  return ret;
}

bool KxMapScan::addToFileParser(KxFileParser *fileParser)
{
  KxLog::log(KxLog::Normal, "%sKxMapScan::addToFileParser: called parser = %p", myLogPrefix.c_str(),
             static_cast<void *>(fileParser));
  if (fileParser == nullptr)
  {
    KxLog::log(KxLog::Terse,
               "%sKxMapScan::addToFileParser: could not add handlers to NULL fileParser",
               myLogPrefix.c_str());
    return false;
  }
  struct Entry
  {
    const char *keyword;
    Handler *handler;
  } entries[] = {{"MinPos:", &myMinPosCB},         {"MaxPos:", &myMaxPosCB},
                 {"NumPoints:", &myNumPointsCB},   {"PointsAreSorted:", &myPointsAreSortedCB},
                 {"LineMinPos:", &myLineMinPosCB}, {"LineMaxPos:", &myLineMaxPosCB},
                 {"NumLines:", &myNumLinesCB},     {"LinesAreSorted:", &myLinesAreSortedCB},
                 {"Resolution:", &myResolutionCB}, {"Display:", &myDisplayCB}};
  for (const Entry &entry : entries)
  {
    if (!addHandlerToFileParser(fileParser, entry.keyword, entry.handler))
    {
      KxLog::log(KxLog::Terse, "%sKxMapScan::addToFileParser: could not add handlers",
                 myLogPrefix.c_str());
      return false;
    }
  }
  KxLog::log(KxLog::Normal, "%sKxMapScan::addToFileParser() successfully added handlers",
             myLogPrefix.c_str());
  return true;
}

bool KxMapScan::remFromFileParser(KxFileParser *fileParser)
{
  if (fileParser == nullptr)
    return false;
  Handler *handlers[] = {&myMinPosCB,     &myMaxPosCB,     &myNumPointsCB, &myPointsAreSortedCB,
                         &myLineMinPosCB, &myLineMaxPosCB, &myNumLinesCB,  &myLinesAreSortedCB,
                         &myResolutionCB, &myDisplayCB};
  for (Handler *handler : handlers)
    fileParser->remHandler(handler);
  return true;
}

bool KxMapScan::addExtraToFileParser(KxFileParser *fileParser, bool isAddLineHandler)
{
  KxLog::log(KxLog::Normal, "KxMapScan::addExtraToFileParser called");
  if (fileParser == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxMapScan::addExtraToFileParser cannot add to NULL fileParser");
    return false;
  }
  if (isAddLineHandler)
  {
    if (!addHandlerToFileParser(fileParser, nullptr, &myLineCB))
    {
      KxLog::log(KxLog::Normal, "KxMapScan::addExtraToFileParser error adding line handler");
      return false;
    }
  }
  else if (!addHandlerToFileParser(fileParser, nullptr, &myPointCB))
  {
    KxLog::log(KxLog::Normal, "KxMapScan::addExtraToFileParser error adding point handler");
    return false;
  }
  return true;
}

bool KxMapScan::remExtraFromFileParser(KxFileParser *fileParser)
{
  if (fileParser == nullptr)
    return false;
  fileParser->remHandler(&myPointCB);
  fileParser->remHandler(&myLineCB);
  return true;
}

bool KxMapScan::parsePose(KxArgumentBuilder *args, KxPose *pose, const char *keyword)
{
  bool okX = false, okY = false;
  int x = 0, y = 0;
  if (args != nullptr && args->getArgc() == 2)
  {
    x = args->getArgInt(0, &okX);
    y = args->getArgInt(1, &okY);
  }
  if (!okX || !okY)
  {
    KxLog::log(KxLog::Terse, "%sKxMapScan: '%s%s' bad arguments, should be two integers x y",
               myLogPrefix.c_str(), myKeywordPrefix.c_str(), keyword);
    return false;
  }
  pose->set(x, y, 0);
  return true;
}

bool KxMapScan::handleMinPos(KxArgumentBuilder *args)
{
  return parsePose(args, &myMinPos, "MinPos:");
}
bool KxMapScan::handleMaxPos(KxArgumentBuilder *args)
{
  return parsePose(args, &myMaxPos, "MaxPos:");
}
bool KxMapScan::handleLineMinPos(KxArgumentBuilder *args)
{
  return parsePose(args, &myLineMinPos, "LineMinPos:");
}
bool KxMapScan::handleLineMaxPos(KxArgumentBuilder *args)
{
  return parsePose(args, &myLineMaxPos, "LineMaxPos:");
}

bool KxMapScan::handleNumPoints(KxArgumentBuilder *args)
{
  int count = 0;
  if (!readCount(args, myLogPrefix, myKeywordPrefix, "NumPoints:", &count))
    return false;
  myNumPoints = count;
  KxLog::log(KxLog::Normal, "%sKxMapScan::handleNumPoints() set num points to %i",
             myLogPrefix.c_str(), myNumPoints);
  if (count < 1)
    setEmptyBox(&myMaxPos, &myMinPos);
  else
  {
    // The count is only a hint; a corrupt one must not reserve gigabytes.
    const size_t room = std::min(static_cast<size_t>(count), myMaxReservePoints);
    if (getWholePoints() != nullptr)
      myWholePoints.reserve(room);
    else
      myPoints.reserve(room);
  }
  return true;
}

bool KxMapScan::handleNumLines(KxArgumentBuilder *args)
{
  int count = 0;
  if (!readCount(args, myLogPrefix, myKeywordPrefix, "NumLines:", &count))
    return false;
  myNumLines = count;
  if (count < 1)
    setEmptyBox(&myLineMaxPos, &myLineMinPos);
  else if (getWholeLines() != nullptr)
    myWholeLines.reserve(std::min(static_cast<size_t>(count), myMaxReserveLines));
  else
    myLines.reserve(std::min(static_cast<size_t>(count), myMaxReserveLines));
  return true;
}

bool KxMapScan::handlePointsAreSorted(KxArgumentBuilder *args)
{
  bool ok = false;
  bool value = false;
  if (args != nullptr && args->getArgc() >= 1)
    value = args->getArgBool(0, &ok);
  if (!ok)
  {
    KxLog::log(KxLog::Terse, "KxMapScan: 'PointsAreSorted:' bad arguments, should be a boolean");
    return false;
  }
  myPointsAreSorted = value;
  return true;
}

bool KxMapScan::handleLinesAreSorted(KxArgumentBuilder *args)
{
  bool ok = false;
  bool value = false;
  if (args != nullptr && args->getArgc() >= 1)
    value = args->getArgBool(0, &ok);
  if (!ok)
  {
    KxLog::log(KxLog::Terse, "%sKxMapScan: '%sLinesAreSorted' bad arguments, should be a boolean",
               myLogPrefix.c_str(), myKeywordPrefix.c_str());
    return false;
  }
  myLinesAreSorted = value;
  return true;
}

bool KxMapScan::handleResolution(KxArgumentBuilder *args)
{
  bool ok = false;
  int value = 0;
  if (args != nullptr && args->getArgc() == 1)
    value = args->getArgInt(0, &ok);
  if (!ok)
  {
    KxLog::log(KxLog::Terse,
               "KxMapScan: 'Resolution:' bad argument, should be one integer (resolution in mm)");
    return false;
  }
  myResolution = value;
  return true;
}

bool KxMapScan::handleDisplay(KxArgumentBuilder *args)
{
  if (args == nullptr)
    return false;
  args->compressQuoted(false);
  if (args->getArgc() < 1)
  {
    KxLog::log(KxLog::Terse, "%sKxMapScan: '%sDisplay:' insufficient args '%s'",
               myLogPrefix.c_str(), myKeywordPrefix.c_str(), args->getFullString());
    return false;
  }
  std::string display = args->getArg(0);
  if (display.size() >= 2 && display.front() == '"' && display.back() == '"')
    display = display.substr(1, display.size() - 2);
  myDisplayString = display;
  KxLog::log(KxLog::Normal, "%sKxMapScan: '%sDisplay' setting display '%s'", myLogPrefix.c_str(),
             myKeywordPrefix.c_str(), myDisplayString.c_str());
  return true;
}

bool KxMapScan::handlePoint(KxArgumentBuilder *args)
{
  bool okX = false, okY = false;
  int x = 0, y = 0;
  if (args != nullptr && args->getArgc() == 2)
  {
    x = args->getArgInt(0, &okX);
    y = args->getArgInt(1, &okY);
  }
  if (!okX || !okY)
  {
    KxLog::log(
        KxLog::Terse,
        "KxMapScan::handlePoint: map point wrong, should be x and y int coords (in mm) but is %s",
        args ? args->getFullString() : "");
    return false;
  }
  loadDataPoint(x, y);
  return true;
}

bool KxMapScan::handleLine(KxArgumentBuilder *args)
{
  bool ok[4] = {false, false, false, false};
  int v[4] = {0, 0, 0, 0};
  if (args != nullptr && args->getArgc() == 4)
    for (size_t i = 0; i < 4; ++i)
      v[i] = args->getArgInt(i, &ok[i]);
  if (!ok[0] || !ok[1] || !ok[2] || !ok[3])
  {
    KxLog::log(KxLog::Terse,
               "KxMapScan::handleLine: line wrong, should be 2 x, y points (in mm) but is %s",
               args ? args->getFullString() : "");
    return false;
  }
  loadLineSegment(v[0], v[1], v[2], v[3]);
  return true;
}

// ---- data lines ----------------------------------------------------------

bool KxMapScan::readDataPoint(char *line)
{
  return line != nullptr && parseDataPoint(line, strlen(line));
}

bool KxMapScan::readLineSegment(char *line)
{
  return line != nullptr && parseLineSegment(line, strlen(line));
}

bool KxMapScan::parseDataPoint(const char *line, size_t len)
{
  long long plain[2];
  if (readPlainInts(line, line + len, 2, plain) != nullptr)
  {
    loadDataPoint(static_cast<double>(plain[0]), static_cast<double>(plain[1]));
    return true;
  }
  size_t pos = 0;
  long long x = 0, y = 0;
  if (!readNumber(line, len, &pos, &x) || pos >= len)
  {
    KxLog::log(
        KxLog::Normal,
        "%sKxMapScan::readDataPoint error parsing x (startIndex = %i, lineLen = %i) in '%.*s'",
        myLogPrefix.c_str(), static_cast<int>(pos), static_cast<int>(len - pos), shownLength(len),
        line);
    return false;
  }
  if (!skipSpace(line, len, &pos))
  {
    KxLog::log(KxLog::Normal,
               "%sKxMapScan::readDataPoint error parsing first whitespace (startIndex = %i, "
               "lineLen = %i) in '%.*s'",
               myLogPrefix.c_str(), static_cast<int>(pos), static_cast<int>(len - pos),
               shownLength(len), line);
    return false;
  }
  // A last line without its line end is accepted.
  if (!readNumber(line, len, &pos, &y))
  {
    KxLog::log(
        KxLog::Normal,
        "%sKxMapScan::readDataPoint error parsing y (startIndex = %i, lineLen = %i) in '%.*s'",
        myLogPrefix.c_str(), static_cast<int>(pos), static_cast<int>(len - pos), shownLength(len),
        line);
    return false;
  }
  loadDataPoint(static_cast<double>(x), static_cast<double>(y));
  return true;
}

bool KxMapScan::parseLineSegment(const char *line, size_t len)
{
  static const char *const numberNames[] = {"x1", "y1", "x2", "y2"};
  static const char *const spaceNames[] = {"first whitespace", "second whitespace",
                                           "third whitespace"};
  long long v[4] = {0, 0, 0, 0};
  if (readPlainInts(line, line + len, 4, v) != nullptr)
  {
    loadLineSegment(static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2]),
                    static_cast<double>(v[3]));
    return true;
  }
  size_t pos = 0;
  for (int i = 0; i < 4; ++i)
  {
    if (!readNumber(line, len, &pos, &v[i]) || (i < 3 && pos >= len))
    {
      KxLog::log(
          KxLog::Normal,
          "%sKxMapScan::readLineSegment error parsing %s (startIndex = %i, lineLen = %i) in '%.*s'",
          myLogPrefix.c_str(), numberNames[i], static_cast<int>(pos), static_cast<int>(len - pos),
          shownLength(len), line);
      return false;
    }
    if (i < 3 && !skipSpace(line, len, &pos))
    {
      KxLog::log(
          KxLog::Normal,
          "%sKxMapScan::readLineSegment error parsing %s (startIndex = %i, lineLen = %i) in '%.*s'",
          myLogPrefix.c_str(), spaceNames[i], static_cast<int>(pos), static_cast<int>(len - pos),
          shownLength(len), line);
      return false;
    }
  }
  loadLineSegment(static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2]),
                  static_cast<double>(v[3]));
  return true;
}

namespace
{
// Whether value is a whole number in 32 bits, negative zero not (it is
// written differently).
bool isWhole32(double value, int32_t *whole)
{
  if (!(value >= -2147483648.0 && value <= 2147483647.0))
    return false;
  *whole = static_cast<int32_t>(value);
  const double back = *whole;
  return std::memcmp(&back, &value, sizeof value) == 0;
}

// Widens the box [minPos, maxPos] to hold (x, y).
void growBox(KxPose *minPos, KxPose *maxPos, double x, double y)
{
  if (x > maxPos->getX())
    maxPos->setX(x);
  if (y > maxPos->getY())
    maxPos->setY(y);
  if (x < minPos->getX())
    minPos->setX(x);
  if (y < minPos->getY())
    minPos->setY(y);
}
} // namespace

const char *KxMapScan::loadPlainLines(const char *begin, const char *end, bool isLineData,
                                      bool *isWriterForm)
{
  const int count = isLineData ? 4 : 2;
  long long v[4];
  const char *last;
  while ((last = readPlainInts(begin, end, count, v, isWriterForm)) != nullptr && last != end &&
         *last == '\n')
  {
    if (isLineData)
      loadLineSegment(static_cast<double>(v[0]), static_cast<double>(v[1]),
                      static_cast<double>(v[2]), static_cast<double>(v[3]));
    else
      loadDataPoint(static_cast<double>(v[0]), static_cast<double>(v[1]));
    begin = last + 1;
  }
  return begin;
}

void KxMapScan::loadDataPoint(double x, double y)
{
  growBox(&myMinPos, &myMaxPos, x, y);
  if (getWholePoints() != nullptr)
  {
    int32_t wholeX, wholeY;
    if (isWhole32(x, &wholeX) && isWhole32(y, &wholeY))
    {
      myWholePoints.push_back(WholePoint{wholeX, wholeY});
      return;
    }
    keepPosesOnly();
  }
  // The pose KxPose(x, y, 0) gives, without wrapping a zero heading for
  // each of a million points.
  static const KxPose noHeading;
  myPoints.push_back(noHeading);
  myPoints.back().setX(x);
  myPoints.back().setY(y);
}

void KxMapScan::loadLineSegment(double x1, double y1, double x2, double y2)
{
  growBox(&myLineMinPos, &myLineMaxPos, x1, y1);
  growBox(&myLineMinPos, &myLineMaxPos, x2, y2);
  if (getWholeLines() != nullptr)
  {
    int32_t v[4];
    if (isWhole32(x1, &v[0]) && isWhole32(y1, &v[1]) && isWhole32(x2, &v[2]) &&
        isWhole32(y2, &v[3]))
    {
      myWholeLines.push_back(WholeLine{v[0], v[1], v[2], v[3]});
      return;
    }
    keepSegmentsOnly();
  }
  myLines.push_back(KxLineSegment(x1, y1, x2, y2));
}

namespace
{
bool fitsFastPath(const KxPose &minPos, const KxPose &maxPos)
{
  const double lo = -2147483648.0, hi = 2147483647.0;
  return minPos.getX() > lo && minPos.getX() < hi && minPos.getY() > lo && minPos.getY() < hi &&
         maxPos.getX() > lo && maxPos.getX() < hi && maxPos.getY() > lo && maxPos.getY() < hi;
}

// Formats the values' whole parts as one "a b ...\n" line at out (fast
// path: each value must fit 32 bits); returns the new end.
char *formatIntLine(char *out, const double *values, size_t count)
{
  for (size_t i = 0; i < count; ++i)
  {
    if (i > 0)
      *out++ = ' ';
    out = KxMapText::appendInt32(out, KxMapText::truncate32(values[i]));
  }
  *out++ = '\n';
  return out;
}

// Sends each value group as one line: straight into the block of a block
// writer, else as one text per line.
template <class Items, class Values>
void sendIntLines(KxFunctor1<const char *> *functor, const Items &items, Values values)
{
  // Four values of up to 11 characters, each followed by a blank or the
  // line end; formatting a value writes no further than its 11 characters.
  static_assert(KxMapText::INT32_ROOM <= 11, "a value's room");
  const size_t MAX_LINE = 4 * 12;
  if (auto *blocks = dynamic_cast<KxMapBlockWriter *>(functor))
  {
    for (const auto &item : items)
    {
      auto v = values(item);
      blocks->advance(formatIntLine(blocks->room(MAX_LINE), v.data(), v.size()));
    }
    return;
  }
  char buffer[MAX_LINE + 1];
  for (const auto &item : items)
  {
    auto v = values(item);
    *formatIntLine(buffer, v.data(), v.size()) = '\0';
    functor->invoke(buffer);
  }
}
} // namespace

void KxMapScan::writePointsToFunctor(KxFunctor1<const char *> *functor, const char *endOfLineChars)
{
  const char *eol = endOfLineChars ? endOfLineChars : "";
  KxMapText::writeLine(functor, "%s%s", myPointsKeyword.c_str(), eol);
  if (getPointCount() == 0 || functor == nullptr)
    return;
  if (const std::vector<WholePoint> *whole = getWholePoints())
  {
    // The same text as the poses (x, y, 0) give.
    if (strcmp(eol, "\n") == 0)
    {
      sendIntLines(functor, *whole,
                   [](const WholePoint &p) {
                     return std::array<double, 2>{double(p.x), double(p.y)};
                   });
      return;
    }
    for (const WholePoint &p : *whole)
      KxMapText::writeLine(functor, "%.0f %.0f%s", double(p.x), double(p.y), eol);
    return;
  }
  if (strcmp(eol, "\n") == 0 && fitsFastPath(myMinPos, myMaxPos))
  {
    sendIntLines(functor, myPoints,
                 [](const KxPose &p) {
                   return std::array<double, 2>{p.getX(), p.getY()};
                 });
    return;
  }
  for (const KxPose &p : myPoints)
    KxMapText::writeLine(functor, "%.0f %.0f%s", p.getX(), p.getY(), eol);
}

void KxMapScan::writeLineSegmentsToFunctor(KxFunctor1<const char *> *functor,
                                           const std::vector<KxLineSegment> *lines,
                                           const char *endOfLineChars)
{
  if (lines == nullptr || lines->empty() || functor == nullptr)
    return;
  const char *eol = endOfLineChars ? endOfLineChars : "";
  KxMapText::writeLine(functor, "%s%s", myLinesKeyword.c_str(), eol);
  if (strcmp(eol, "\n") == 0 && fitsFastPath(myLineMinPos, myLineMaxPos))
  {
    sendIntLines(functor, *lines,
                 [](const KxLineSegment &s) {
                   return std::array<double, 4>{s.getX1(), s.getY1(), s.getX2(), s.getY2()};
                 });
    return;
  }
  for (const KxLineSegment &s : *lines)
    KxMapText::writeLine(functor, "%.0f %.0f %.0f %.0f%s", s.getX1(), s.getY1(), s.getX2(),
                         s.getY2(), eol);
}

void KxMapScan::writeLinesToFunctor(KxFunctor1<const char *> *functor, const char *endOfLineChars)
{
  const std::vector<WholeLine> *whole = getWholeLines();
  if (whole == nullptr)
  {
    writeLineSegmentsToFunctor(functor, &myLines, endOfLineChars);
    return;
  }
  // The same text as the segments give.
  if (whole->empty() || functor == nullptr)
    return;
  const char *eol = endOfLineChars ? endOfLineChars : "";
  KxMapText::writeLine(functor, "%s%s", myLinesKeyword.c_str(), eol);
  if (strcmp(eol, "\n") == 0)
  {
    sendIntLines(
        functor, *whole,
        [](const WholeLine &l) {
          return std::array<double, 4>{double(l.x1), double(l.y1), double(l.x2), double(l.y2)};
        });
    return;
  }
  for (const WholeLine &l : *whole)
    KxMapText::writeLine(functor, "%.0f %.0f %.0f %.0f%s", double(l.x1), double(l.y1), double(l.x2),
                         double(l.y2), eol);
}

void KxMapScan::passPointsToFunctor(KxFunctor2<int, std::vector<KxPose> *> *functor, const char *,
                                    KxFunctor1<const char *> *keywordFunctor)
{
  if (keywordFunctor != nullptr)
    KxMapText::writeLine(keywordFunctor, "%s%s", myPointsKeyword.c_str(), "");
  if (functor != nullptr)
    functor->invoke(myNumPoints, getPoints());
}

void KxMapScan::passLinesToFunctor(KxFunctor2<int, std::vector<KxLineSegment> *> *functor,
                                   const char *, KxFunctor1<const char *> *keywordFunctor)
{
  if (keywordFunctor != nullptr)
    KxMapText::writeLine(keywordFunctor, "%s%s", myLinesKeyword.c_str(), "");
  if (functor != nullptr)
    functor->invoke(myNumLines, getLines());
}
