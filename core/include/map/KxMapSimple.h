#ifndef KXMAPSIMPLE_H
#define KXMAPSIMPLE_H

#include "base/KxFunctor.h"
#include "base/KxFunctorList.h"
#include "base/KxMutex.h"
#include "base/KxTime.h"
#include "base/KxUtil.h"
#include "map/KxMapId.h"
#include "map/KxMapInfo.h"
#include "map/KxMapInterface.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class KxArgumentBuilder;
class KxAtomicFile;
class KxFileParser;
class KxMD5Calculator;
class KxMapChangedHelper;
class KxMapObjects;
class KxMapScan;
class KxMapSupplement;

/// The in-memory model of one robot map: category, scan types with their
/// points and line segments, info lines, objects, origin and the lines the
/// reader did not recognise.
class KxMapSimple : public KxMapInterface
{
public:
  KxMapSimple(const char *baseDirectory = nullptr, const char *tempDirectory = nullptr,
              const char *mutexName = nullptr);
  KxMapSimple(const KxMapSimple &other);
  KxMapSimple &operator=(const KxMapSimple &) = delete;
  ~KxMapSimple() override;

  using KxMapInterface::addMapChangedCB;
  using KxMapInterface::addMapChangedLocalizationCB;
  using KxMapInterface::addMapChangedPathPlanningCB;
  using KxMapInterface::addPreMapChangedCB;

  /// The longest header line, line end not counted: what a line of the
  /// format holds when written (9,999 characters; readers took 11,999).
  /// A name or text of an object or info line lives on one such line: a
  /// longer line fails the read, naming the line, rather than being cut.
  static const int MAX_LINE_LENGTH = 9999;

  const char *getFileName() const override { return myFileName.c_str(); }
  std::string createRealFileName(std::string &realFileName, const char *fileName) override;
  void clear() override;
  bool set(KxMapInterface *other) override;
  KxMapInterface *clone() override;
  std::list<std::string> getScanTypes() override { return myScanTypeList; }
  bool setScanTypes(const std::list<std::string> &scanTypeList) override;
  int lock() override;
  int tryLock() override;
  int unlock() override;
  void mapChanged(bool isPathPlanningChanged, bool isLocalizationChanged) override;
  void mapChanged() override;
  void addMapChangedCB(KxFunctor *functor, int priority) override;
  void remMapChangedCB(KxFunctor *functor) override;
  void addMapChangedPathPlanningCB(KxFunctor *functor, int priority) override;
  void remMapChangedPathPlanningCB(KxFunctor *functor) override;
  void addMapChangedLocalizationCB(KxFunctor *functor, int priority) override;
  void remMapChangedLocalizationCB(KxFunctor *functor) override;
  void addPreMapChangedCB(KxFunctor *functor, int priority) override;
  void remPreMapChangedCB(KxFunctor *functor) override;
  void addFirstLineCB(KxFunctor1<const char *> *functor) override;
  void remFirstLineCB(KxFunctor1<const char *> *functor) override;
  void setMapChangedLogLevel(int level) override;
  int getMapChangedLogLevel() override;
  void writeToFunctor(KxFunctor1<const char *> *functor, const char *endOfLineChars) override;
  void writeObjectsToFunctor(KxFunctor1<const char *> *functor, const char *endOfLineChars,
                             bool isWriteAsOldestCategory = false,
                             const char *mapCategory = nullptr) override;
  void addPreWriteFileCB(KxFunctor *functor, int position = LAST) override;
  void remPreWriteFileCB(KxFunctor *functor) override;
  void addPostWriteFileCB(KxFunctor *functor, int position = LAST) override;
  void remPostWriteFileCB(KxFunctor *functor) override;
  bool readFile(const char *fileName, char *errorBuffer = nullptr, size_t errorBufferLength = 0,
                unsigned char *digestBuffer = nullptr, size_t digestBufferLength = 0) override;
  bool writeFile(const char *fileName, bool isInternalCall = false,
                 unsigned char *digestBuffer = nullptr, int digestBufferLength = 0,
                 int64_t fileTime = -1) override;
  /// A file saved with the map that must match it (its checksum file).
  struct Companion
  {
    std::string path;
    /// Writes the file's contents to file (open), given the new map's MD5
    /// digest (16 bytes); false fails the write.
    std::function<bool(KxAtomicFile &file, const unsigned char *digest)> write;
  };
  /// As writeFile, and the companion is written once the map is whole;
  /// the two replace the old files as a pair (KxAtomicFile::commitTogether),
  /// so a write that fails leaves the old map and the old companion both.
  bool writeFileWithCompanion(const char *fileName, const Companion &companion,
                              unsigned char *digestBuffer = nullptr, int digestBufferLength = 0);
  /// Whether the last write failed at its companion, not at the map; the
  /// reason is getWriteReason() either way.
  bool isWriteCompanionFailed() const { return myWriteCompanionFailed; }
  /// The system's reason why the last writeFile failed ("No space left on
  /// device"); empty after a write that succeeded or failed for no such
  /// reason. Read it under the map's lock, as the write ran.
  const std::string &getWriteReason() const { return myWriteReason; }
  /// Why the last write was refused for a line of the map itself (one
  /// longer than MAX_LINE_LENGTH): which line, its length, the limit; empty
  /// otherwise.
  const std::string &getWriteLineError() const { return myWriteLineError; }
  /// Why the last readFile refused the file for a line longer than a map
  /// line holds, as read or as it would be written: which line and why;
  /// empty otherwise. Read it after readFile, on the thread that read.
  const std::string &getReadLineError() const { return myReadLineError; }
  KxUtil::FileStatus getReadFileStat() override { return myReadFileStat; }
  bool getMapId(KxMapId *mapId, bool isInternalCall = false) override;
  bool calculateChecksum(unsigned char *digestBuffer, size_t digestBufferLength) override;
  /// When the file the last read took was laid out exactly as the writer
  /// lays out this map, and the map is still as read: what
  /// calculateChecksum() gives, taken from the read's own digest without
  /// formatting the map again. False otherwise. What the read kept for this
  /// goes either way.
  bool takeReadChecksumIfWriterForm(unsigned char *digestBuffer, size_t digestBufferLength);
  const char *getBaseDirectory() override { return myBaseDirectory.c_str(); }
  void setBaseDirectory(const char *baseDirectory) override;
  const char *getTempDirectory() override;
  void setTempDirectory(const char *tempDirectory) override;
  void setSourceFileName(const char *sourceName, const char *fileName,
                         bool isInternalCall = false) override;
  bool refresh() override;
  void setAuxFlag(bool flag) override { myAuxFlag = flag; }
  bool getAuxFlag() override { return myAuxFlag; }
  void setFileNameFlag(bool flag) override { myFileNameFlag = flag; }
  bool getFileNameFlag() override { return myFileNameFlag; }
  KxMapInfo *getInactiveInfo() override { return myInactiveInfo.get(); }
  KxMapObjects *getInactiveObjects() override { return myInactiveObjects.get(); }
  KxMapObjects *getChildObjects() override { return myChildObjects.get(); }
  KxArgumentBuilder *findMapObjectParamInfo(const char *objectType) override;
  bool setMapObjectParams(const char *objectType, const KxArgumentBuilder *params,
                          KxMapChangeDetails *changeDetails = nullptr) override;
  std::list<KxArgumentBuilder *> *getRemainder() override { return &myRemainderList; }
  void setQuiet(bool isQuiet) override;
  bool parseLine(char *line) override;
  void mapChangedLocked() override;
  bool isLoadingDataStarted() override { return myLoadingDataStarted; }
  bool isLoadingLinesAndDataStarted() override { return myLoadingLinesAndDataStarted; }
  const char *getMapCategory() override;
  KxMapScan *getScan(const char *scanType) override;
  void updateMapCategory(const char *infoName = nullptr) override;
  bool hasMapInfoArg(const char *name) override;
  bool hasRouteInfoArg(const char *name) override;
  bool hasInfoArg(const char *infoName, const char *value, int index = 0,
                  const char *secondValue = nullptr, int secondIndex = -1) override;

  // Info lines (main set).
  int getInfoCount() override;
  std::list<std::string> getInfoNames() override;
  const std::list<KxArgumentBuilder *> *getInfo(int infoType) override;
  const std::list<KxArgumentBuilder *> *getInfo(const char *infoName) override;
  const std::list<KxArgumentBuilder *> *getMapInfo() override;
  bool setInfo(int infoType, const std::list<KxArgumentBuilder *> *infoList,
               KxMapChangeDetails *changeDetails = nullptr) override;
  bool setInfo(const char *infoName, const std::list<KxArgumentBuilder *> *infoList,
               KxMapChangeDetails *changeDetails = nullptr) override;
  bool setMapInfo(const std::list<KxArgumentBuilder *> *mapInfoList,
                  KxMapChangeDetails *changeDetails = nullptr) override;
  /// As setInfo, keeping the given lines themselves (see KxMapInfo).
  bool adoptInfo(const char *infoName, std::list<KxArgumentBuilder *> *infoList,
                 KxMapChangeDetails *changeDetails = nullptr);
  void writeInfoToFunctor(KxFunctor1<const char *> *functor, const char *endOfLineChars) override;
  const char *getInfoName(int infoType) override;

  // Objects (main set).
  KxMapObject *findFirstMapObject(const char *name, const char *type,
                                  bool isIncludeWithHeading = false) override;
  KxMapObject *findMapObject(const char *name, const char *type,
                             bool isIncludeWithHeading = false) override;
  std::list<KxMapObject *> findMapObjectsOfType(const char *type,
                                                bool isIncludeWithHeading = false) override;
  std::list<KxMapObject *> *getMapObjects() override;
  void setMapObjects(const std::list<KxMapObject *> *mapObjects, bool isSortedObjects = false,
                     KxMapChangeDetails *changeDetails = nullptr) override;
  void writeObjectListToFunctor(KxFunctor1<const char *> *functor,
                                const char *endOfLineChars) override;

  // Scans, by scan type (null: the summary).
  const char *getDisplayString(const char *scanType) override;
  std::vector<KxPose> *getPoints(const char *scanType) override;
  KxPose getMinPos(const char *scanType) override;
  KxPose getMaxPos(const char *scanType) override;
  int getNumPoints(const char *scanType) override;
  bool getPointsAreSorted(const char *scanType) override;
  void setPoints(const std::vector<KxPose> *points, const char *scanType,
                 bool isSortedPoints = false, KxMapChangeDetails *changeDetails = nullptr) override;
  std::vector<KxLineSegment> *getLines(const char *scanType) override;
  KxPose getLineMinPos(const char *scanType) override;
  KxPose getLineMaxPos(const char *scanType) override;
  int getNumLines(const char *scanType) override;
  bool getLinesAreSorted(const char *scanType) override;
  void setLines(const std::vector<KxLineSegment> *lines, const char *scanType,
                bool isSortedLines = false, KxMapChangeDetails *changeDetails = nullptr) override;
  int getResolution(const char *scanType) override;
  void setResolution(int resolution, const char *scanType,
                     KxMapChangeDetails *changeDetails = nullptr) override;
  void writeSummaryToFunctor(KxFunctor1<const char *> *functor, const char *endOfLineChars,
                             const char *scanType) override;
  void passPointsToFunctor(KxFunctor2<int, std::vector<KxPose> *> *functor, const char *scanType,
                           KxFunctor1<const char *> *keywordFunctor) override;
  void passLinesToFunctor(KxFunctor2<int, std::vector<KxLineSegment> *> *functor,
                          const char *scanType, KxFunctor1<const char *> *keywordFunctor) override;
  bool addToFileParser(KxFileParser *fileParser) override;
  bool remFromFileParser(KxFileParser *fileParser) override;
  bool readDataPoint(char *line) override;
  bool readLineSegment(char *line) override;
  void loadDataPoint(double x, double y) override;
  void loadLineSegment(double x1, double y1, double x2, double y2) override;

  // Origin.
  bool hasOriginLatLongAlt() override;
  KxPose getOriginLatLong() override;
  double getOriginAltitude() override;
  void setOriginLatLongAlt(bool hasOriginLatLong, const KxPose &originLatLong, double altitude,
                           KxMapChangeDetails *changeDetails = nullptr) override;
  void writeSupplementToFunctor(KxFunctor1<const char *> *functor,
                                const char *endOfLineChars) override;

  bool createScans(const std::list<std::string> &scanTypeList);
  KxMapScan *findScanWithDataKeyword(const char *keyword, bool *isLineData = nullptr);
  bool addScansToParser();
  bool remScansFromParser(bool isRemoveDataKeywords);
  void reset();
  KxTime getScanTimeChanged();
  void updateSummaryScan();
  void updateMapFileInfo(const char *realFileName);
  KxMapInfo *getMainInfo() { return myMapInfo.get(); }
  KxMapObjects *getMainObjects() { return myMapObjects.get(); }
  KxMapSupplement *getSupplement() { return myMapSupplement.get(); }

protected:
  /// Room reserved for announced point or line counts outside a read.
  static const size_t DEFAULT_RESERVE_LIMIT = 1000000;

  bool handleMapCategory(KxArgumentBuilder *args);
  bool handleSources(KxArgumentBuilder *args);
  bool handleDataIntro(KxArgumentBuilder *args);
  bool handleRemainder(KxArgumentBuilder *args);
  bool isDataIntroLine(const char *line);
  /// The same on a line of length bytes that needs no terminating zero.
  bool isDataIntroLine(const char *line, size_t length);
  /// Writes the map text to realName in one step; false (logged) on failure.
  bool writeFileWith(const char *fileName, bool isInternalCall, const Companion *companion,
                     unsigned char *digestBuffer, int digestBufferLength, int64_t fileTime);
  bool saveFile(const char *fileName, const std::string &realName, const Companion *companion);
  /// Writes the companion beside the finished map and replaces both.
  bool commitWithCompanion(const char *fileName, KxAtomicFile &file, const Companion &companion);
  std::string describeLongLine(int lineNumber, size_t length, const std::string &start) const;
  /// Closes the file a save replaced on a thread of its own (freeing its
  /// blocks can take tens of ms), after the one before has finished.
  void closeReplacedLater(int fd);
  /// Calls the first-line callbacks, each with its own copy of the line.
  void invokeFirstLineCallbacks(const char *line);
  void clearCachesAndRemainder();
  void setCategoryIfHigher(const char *category, const char *reason);
  void setReserveLimits(size_t maxPoints, size_t maxLines);
  void markReadingDone();

  // The steps of readFile, in order. The state of one read is its own.
  struct ReadState;
  /// A data section of a file as read: its scan, whether it holds lines,
  /// its keyword line as read and how many lines it loaded.
  struct ReadSection
  {
    std::string scanType;
    bool isLines;
    std::string keywordLine;
    size_t count;
  };
  /// What a read whose every data line had the writer's form keeps: the
  /// lines before the data sections, the sections, the file's digest and
  /// each scan's change count once its data was read.
  struct ReadForm
  {
    std::string head;
    std::vector<ReadSection> sections;
    unsigned char digest[16] = {};
    std::vector<std::pair<std::string, uint64_t>> scanStamps;
  };
  /// The lines writeToFunctor writes before the scans' data sections.
  void writeHeadToFunctor(KxFunctor1<const char *> *functor, const char *eol);
  /// Empties every part of the map and starts a new loading parser (clear
  /// uses it too); logged step by step when log is set.
  void clearParts(bool log);
  bool openForReading(ReadState &read);
  void readHeader(ReadState &read);
  /// The messages for a file without a category line.
  void reportNotAMap(ReadState &read);
  bool readDataSections(ReadState &read);
  /// False when the points and lines span more than 2 km even after their
  /// extent was recalculated.
  bool checkExtent(ReadState &read);
  /// Logs, and writes to the error buffer, the points and lines the header
  /// announces that the file does not hold; the read still succeeds.
  void reportMissingData(ReadState &read);
  void finishReading(ReadState &read, bool result, unsigned char *digestBuffer,
                     size_t digestBufferLength);
  /// True when any scan moved since mapChanged last looked, and remembers
  /// what it saw when remember is set.
  bool scansChangedSinceLastSeen(bool remember);

  KxMutex myMutex;
  std::list<std::string> myMapCategoryList;
  std::string myMapCategory;
  std::unique_ptr<KxMD5Calculator> myChecksumCalculator;
  std::string myBaseDirectory;
  std::string myFileName;
  KxUtil::FileStatus myReadFileStat{};
  KxFunctorList<KxFunctor> myPreWriteCBList;
  KxFunctorList<KxFunctor> myPostWriteCBList;
  KxFunctorList<KxFunctor1<const char *>> myFirstLineCBList;
  bool myIsTempDirectory = false;
  std::string myTempDirectory;
  KxMapId myMapId;
  std::unique_ptr<KxFileParser> myLoadingParser;
  bool myAuxFlag = false;
  bool myFileNameFlag = false;
  std::unique_ptr<KxMapChangedHelper> myMapChangedHelper;
  bool myLoadingGotMapCategory = false;
  bool myLoadingDataStarted = false;
  bool myLoadingLinesAndDataStarted = false;
  std::unique_ptr<KxMapInfo> myMapInfo;
  std::unique_ptr<KxMapObjects> myMapObjects;
  std::unique_ptr<KxMapSupplement> myMapSupplement;
  std::list<std::string> myScanTypeList;
  std::map<std::string, std::unique_ptr<KxMapScan>, KxMapNoCaseLess> myTypeToScanMap;
  std::unique_ptr<KxMapScan> mySummaryScan;
  std::map<std::string, std::string, KxMapNoCaseLess> myDataTagToScanTypeMap;
  std::string myLoadingDataTag;
  KxMapScan *myLoadingScan = nullptr;
  std::unique_ptr<KxMapInfo> myInactiveInfo;
  std::unique_ptr<KxMapObjects> myInactiveObjects;
  std::unique_ptr<KxMapObjects> myChildObjects;
  std::map<std::string, std::unique_ptr<KxArgumentBuilder>, KxMapNoCaseLess> myMapObjectParamsMap;
  std::list<KxArgumentBuilder *> myRemainderList;
  KxTime myTimeMapInfoChanged;
  KxTime myTimeMapObjectsChanged;
  KxTime myTimeMapScanChanged;
  KxTime myTimeMapSupplementChanged;
  KxRetFunctor1C<bool, KxMapSimple, KxArgumentBuilder *> myHandleMapCategoryCB;
  KxRetFunctor1C<bool, KxMapSimple, KxArgumentBuilder *> myHandleSourcesCB;
  KxRetFunctor1C<bool, KxMapSimple, KxArgumentBuilder *> myHandleDataIntroCB;
  KxRetFunctor1C<bool, KxMapSimple, KxArgumentBuilder *> myHandleRemainderCB;
  bool myIsQuietFile = false;
  std::atomic<bool> myIsReadingFile{false};
  std::atomic<bool> myIsCancelReading{false};

  // What mapChanged saw last, besides the times: change counters, so that
  // two changes within one millisecond are told apart, and every scan.
  uint64_t myLastInfoChangeCount = 0;
  uint64_t myLastObjectsChangeCount = 0;
  uint64_t myLastSupplementChangeCount = 0;
  std::map<std::string, std::pair<int64_t, uint64_t>, KxMapNoCaseLess> myLastScanChanges;
  // Lets the destructor wait for a running read.
  std::mutex myReadingMutex;
  // Room reserved for announced point and line counts is capped by these.
  size_t myReserveLimitPoints = DEFAULT_RESERVE_LIMIT;
  size_t myReserveLimitLines = DEFAULT_RESERVE_LIMIT;
  std::condition_variable myReadingDone;
  // Closes the file the last save replaced; joined by the next save and
  // by the destructor.
  std::thread myReplacedCloser;
  std::string myWriteReason;
  std::string myWriteLineError;
  bool myWriteCompanionFailed = false;
  std::string myReadLineError;
  std::unique_ptr<ReadForm> myReadForm;
};

#endif
