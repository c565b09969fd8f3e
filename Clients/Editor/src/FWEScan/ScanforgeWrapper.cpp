#include "FWEScan/ScanforgeWrapper.h"

#include "base/KxLog.h"
#include "base/KxUtil.h"
#include "scanengine/ScanEngine.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
const double PI = 3.1415927;
// The nice value of the mapping's threads.
const int WORKER_NICE = 5;
// Scans copied for the cleaning between two pause points.
const int COPIES_BETWEEN_PAUSE_POINTS = 256;

// Engine state, one per process (the engine keeps one mapper).
DataLog *ourDataLog = nullptr;
PoseProb *ourPoseGrid = nullptr;
MapperHandle *ourMapper = nullptr;
// Grown as needed: a scan beyond any fixed size is kept, not dropped.
std::vector<Scan *> ourScans;
int ourNumScans = 0;
std::vector<Scan *> ourSavedScans;
LineScan *ourLineScan = nullptr;
LineScan *ourReflectorLineScan = nullptr;
ScanforgeRedrawObject ourRedrawObject;
double ourLastRobotX = 0, ourLastRobotY = 0, ourLastRobotTh = 0;
bool ourBusy = false;
bool ourRawScans = false;
std::string ourMakeMapFile, ourSaveMapFile, ourSaveDxfFile, ourSaveWorldFile, ourSaveC2dFile;
double ourDxfDivisor = 0;
int ourCleanMaxRangeRequest = -1, ourCleanGridSizeRequest = -1;
int ourDefaultCleanMaxRange = 0, ourDefaultCleanGridSize = 0;
int ourScanMatch = 0;
bool ourUseOldLineReflector = false, ourSkipRegistration = false;

KxFunctor *ourOpenSuccessCB = nullptr;
KxFunctor *ourOpenFailureCB = nullptr;
KxFunctor *ourScansProcessedCB = nullptr;
KxFunctor *ourRegisteredCB = nullptr;
KxFunctor *ourCleanedCB = nullptr;
KxFunctor2<const char *, int> *ourSaveSuccessCB[4] = {nullptr, nullptr, nullptr, nullptr};
KxFunctor1<int> *ourSaveFailureCB[4] = {nullptr, nullptr, nullptr, nullptr};
// Why the save being reported as failed could not write its file: set on
// the worker thread for the failure callback's run only.
thread_local std::string ourSaveFailureReason;
KxFunctor1<ScanforgeRedrawObject *> *ourRedrawCB = nullptr;
KxFunctor *ourPausePointCB = nullptr;

// Save slots in the order the thread serves them.
enum SaveSlot
{
  SAVE_MAP = 0,
  SAVE_DXF = 1,
  SAVE_WORLD = 2,
  SAVE_C2D = 3
};

using Clock = std::chrono::steady_clock;

void printElapsed(const char *format, Clock::time_point since)
{
  long ms =
      long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
  printf(format, ms / 1000, ms % 1000);
}

void call(KxFunctor *f)
{
  if (f != nullptr)
    f->invoke();
}

void ensureScanRoom(int n)
{
  if (n > int(ourScans.size()))
    ourScans.resize(size_t(n), nullptr);
  if (n > int(ourSavedScans.size()))
    ourSavedScans.resize(size_t(n), nullptr);
}

// Fills the redraw object and hands it to the controller.
void publishRedraw()
{
  if (ourRedrawCB == nullptr)
    return;
  ourRedrawObject.myGuidanceLines.clear();
  ourRedrawObject.myReflectorPosts.clear();
  if (ourMapper != nullptr)
  {
    if (GuidanceHandle *g = MapperGetGuidance(ourMapper))
    {
      int n = GuidanceCount(g);
      for (int i = 0; i < n; ++i)
      {
        double x1, y1, x2, y2;
        if (GuidanceGetLine(g, i, &x1, &y1, &x2, &y2))
          ourRedrawObject.myGuidanceLines.emplace_back(x1, y1, x2, y2);
      }
    }
    if (ReflectorHandle *r = MapperGetReflectors(ourMapper))
    {
      int n = GuidanceCount(r);
      for (int i = 0; i < n; ++i)
      {
        double x, y, radius;
        if (ReflectorGet(r, i, &x, &y, &radius))
          ourRedrawObject.myReflectorPosts.emplace_back(x, y, radius);
      }
    }
  }
  ourRedrawObject.myScans = ourScans.empty() ? nullptr : ourScans.data();
  ourRedrawObject.myNumScans = ourNumScans;
  ourRedrawObject.myRobotX = ourLastRobotX;
  ourRedrawObject.myRobotY = ourLastRobotY;
  ourRedrawObject.myRobotTh = ourLastRobotTh;
  ourRedrawObject.myRedrawAll = true;
  ourRedrawCB->invoke(&ourRedrawObject);
}

// Called by the mapper after every step, on the worker thread.
void mapperCallback(Scan **scans, int n, const PoseGauss *pose, int)
{
  double th = pose->pose.th;
  if (ourDataLog != nullptr)
    if (DataLogSensor *s = DataLogGetSensor(ourDataLog, 1))
      th -= s->th;
  ourLastRobotX = pose->pose.x;
  ourLastRobotY = pose->pose.y;
  ourLastRobotTh = th;
  ensureScanRoom(n);
  for (int i = 0; i < n; ++i)
    ourScans[size_t(i)] = scans[i];
  ourNumScans = n;
  if (ourRedrawCB != nullptr)
    publishRedraw();
}

const char *scanMatchName(int mode)
{
  switch (mode)
  {
  case 0:
    return "always";
  case 1:
    return "only_registration";
  case 2:
    return "never";
  default:
    return "unknown";
  }
}
} // namespace

ScanforgeCircle::ScanforgeCircle(double x, double y, double radius)
    : KxPose(x, y, 0), myRadius(radius)
{
}

ScanforgeCircle::~ScanforgeCircle() = default;

ScanforgeRedrawObject::~ScanforgeRedrawObject() = default;

ScanforgeWrapper::ScanforgeWrapper(bool rectilinear, double loopMinProb, double maximumRange,
                                   double distError, double shiftError, double angleError,
                                   double driftError, bool useGyroErrorModel, double gyroError,
                                   int defaultCleanMaxRange, int defaultCleanGridSize,
                                   bool rawScans, int scanMatch, bool matchLasersOnSameHeight,
                                   bool useGuidanceLines, bool mergeGuidanceLines,
                                   double guidanceLineMinDist, bool alignGuidanceToMainDir,
                                   double guidanceLineAlignDirIncrement, bool useReflectorPosts,
                                   bool useReflectorPostLoopClosing, bool useOldLineReflector,
                                   bool skipRegistration)
{
  KxLog::log(KxLog::Normal,
             "ScanforgeWrapper created with:\n    rectilinear = %i\n    loopMinProb = %.20f\n"
             "    maximumRange = %.20f\n    \n    distError = %.20f\n    shiftError = %.20f\n"
             "    angleError = %.20f\n    driftError = %.20f\n    \n    useGyroErrorModel = %i\n"
             "    gyroError = %.20f\n    \n    defaultCleanMaxRange = %i\n"
             "    defaultCleanGridSize = %i\n    rawScans = %i\n    scanMatch = %s\n    \n"
             "    matchLasersOnSameHeight = %i\n    \n    useGuidanceLines = %i\n"
             "    mergeGuidanceLines = %i\n    guidanceLineMinDist = %.20f\n"
             "    alignGuidanceToMainDir = %i\n    guidanceLineAlignDirIncrement = %.20f\n    \n"
             "    useReflectorPosts = %i\n    useReflectorPostLoopClosing = %i\n    \n"
             "    useOldLineReflector = %i\n    skipRegistration = %i\n",
             int(rectilinear), loopMinProb, maximumRange, distError, shiftError, angleError,
             driftError, int(useGyroErrorModel), gyroError, defaultCleanMaxRange,
             defaultCleanGridSize, int(rawScans), scanMatchName(scanMatch),
             int(matchLasersOnSameHeight), int(useGuidanceLines), int(mergeGuidanceLines),
             guidanceLineMinDist, int(alignGuidanceToMainDir), guidanceLineAlignDirIncrement,
             int(useReflectorPosts), int(useReflectorPostLoopClosing), int(useOldLineReflector),
             int(skipRegistration));
  resetEngine();
  setThreadName("ScanforgeWrapper");

  OdoErrorModel model;
  model.DistError = distError * distError / 1000;
  model.ShiftError = shiftError * shiftError / 1000;
  model.TurnError = (angleError * PI / 180) * (angleError * PI / 180) / (2 * PI);
  model.DriftError = (driftError * PI / 180) * (driftError * PI / 180) / 1000;
  model.UseGyroErrorModel = useGyroErrorModel;
  model.GyroError = (gyroError * PI / 180) * (gyroError * PI / 180);
  MapperSetErrorModel(&model);

  ourDefaultCleanMaxRange = defaultCleanMaxRange;
  ourDefaultCleanGridSize = defaultCleanGridSize;
  ourRawScans = rawScans;
  ourScanMatch = scanMatch;
  ourNumScans = 0;
  printf("ScanforgeWrapper constructor\n");

  if (maximumRange > 0)
    ScanSetMaxRange(maximumRange);
  else
    KxLog::log(KxLog::Terse, "ScanforgeWrapper: maximum range is less than 0, ignored");

  ourPoseGrid = PoseProbNew(PoseProbGrid, 200, 200, 2 * PI / 180, 5000);
  ourMapper = MapperNew();
  if (ourMapper != nullptr)
  {
    MapperSetCPEMethod(ourMapper, 2);
    MapperSetScanMatchFunc(ourMapper, (scanMatch == 1 || scanMatch == 2) ? nullptr : ScanMatchAuto,
                           false);
    MapperSetMatchLasers(ourMapper, matchLasersOnSameHeight ? 2 : 0);
    MapperSetMinScanCoverage(ourMapper, PI / 3);
    MapperSetLocalWindow(ourMapper, 10);
    MapperSetMainDirMod(ourMapper, rectilinear ? PI / 2 : 0);
    MapperUseGuidanceLines(ourMapper, useGuidanceLines);
    GuidanceSetMerge(MapperGetGuidance(ourMapper), mergeGuidanceLines);
    GuidanceSetMinDist(MapperGetGuidance(ourMapper), guidanceLineMinDist);
    GuidanceSetAlignDirIncrement(MapperGetGuidance(ourMapper),
                                 alignGuidanceToMainDir ? guidanceLineAlignDirIncrement * PI / 180
                                                        : 0);
    MapperUseReflectorPosts(ourMapper, useReflectorPosts);
    MapperSetReflectorPostLoopClosing(ourMapper, useReflectorPostLoopClosing);
    MapperSetPoseProb(ourMapper, ourPoseGrid);
    MapperSetMinLoopProb(ourMapper, loopMinProb);
    // Each scan matches its nearest partners only: a place passed many
    // times would otherwise give it hundreds.
    MapperSetMatchBounds(ourMapper, MAPPER_MATCH_HITS, MAPPER_MATCH_MISSES);
    MapperSetScansCallback(ourMapper, mapperCallback);
    // A registration of thousands of scans gives up between its pieces of
    // work once the thread is asked to end: closing the window waits for
    // no more than one of them.
    MapperSetStopCheck(
        ourMapper,
        [](void *wrapper)
        {
          // A pause holds the work here, between two of its pieces.
          call(ourPausePointCB);
          return !static_cast<ScanforgeWrapper *>(wrapper)->getRunning();
        },
        this);
  }
  else
    KxLog::log(KxLog::Terse, "ScanforgeWrapper: the engine's mapper could not be made");

  ourUseOldLineReflector = useOldLineReflector;
  ourSkipRegistration = skipRegistration;
  SgMutexCreate(&SgAllocMutex);
  // The mapping and its match threads (started from this thread, so they
  // inherit it) give way to the window showing the run, which then never
  // waits long for a processor; the idle class would starve the run on a
  // busy machine.
  setNice(WORKER_NICE);
  create(true, false);
}

ScanforgeWrapper::~ScanforgeWrapper()
{
  printf("ScanforgeWrapper destructor\n");
  // The thread allocates through the allocation mutex: it is released
  // around the wait so that the thread can reach its end.
  SgMutexLock(&SgAllocMutex);
  SgStopWorker([this] { stopRunning(); },
               [this] { return stopAndJoin("ScanforgeWrapper::~ScanforgeWrapper") == 0; });
  // The mapper may outlive this worker: its check goes with it.
  MapperSetStopCheck(ourMapper, nullptr, nullptr);
  SgMutexUnlock(&SgAllocMutex);
  SgMutexDestroy(&SgAllocMutex);
}

void ScanforgeWrapper::resetEngine()
{
  if (ourDataLog != nullptr)
    DataLogFree(ourDataLog);
  ourDataLog = nullptr;
  if (ourPoseGrid != nullptr)
    PoseProbFree(ourPoseGrid);
  ourPoseGrid = nullptr;
  if (ourMapper != nullptr)
    MapperFree(ourMapper, false);
  ourMapper = nullptr;
  for (Scan *&s : ourScans)
  {
    if (s != nullptr)
      ScanFree(s);
    s = nullptr;
  }
  for (Scan *&s : ourSavedScans)
  {
    if (s != nullptr)
      ScanFree(s);
    s = nullptr;
  }
  ourNumScans = 0;
  if (ourLineScan != nullptr)
    Sgfree(ourLineScan);
  ourLineScan = nullptr;
  if (ourReflectorLineScan != nullptr)
    Sgfree(ourReflectorLineScan);
  ourReflectorLineScan = nullptr;
  ourDxfDivisor = 0;
  ourBusy = false;
  ourRawScans = false;
  ourCleanMaxRangeRequest = -1;
  ourCleanGridSizeRequest = -1;
  ourRedrawObject.myGuidanceLines.clear();
  ourRedrawObject.myReflectorPosts.clear();
  ourRedrawObject.myScans = nullptr;
  ourRedrawObject.myNumScans = 0;
  ourRedrawObject.myRedrawAll = false;
  ourMakeMapFile.clear();
  ourSaveMapFile.clear();
  ourSaveDxfFile.clear();
  ourSaveWorldFile.clear();
  ourSaveC2dFile.clear();
}

bool ScanforgeWrapper::isBusy()
{
  return ourBusy;
}

int ScanforgeWrapper::getNumScans()
{
  return ourNumScans;
}

bool ScanforgeWrapper::makeMap(const char *fileName)
{
  std::lock_guard<KxMutex> guard(getThreadMutex());
  if (ourBusy)
  {
    KxLog::log(KxLog::Normal, "ScanforgeWrapper: Cannot make map '%s' since busy", fileName);
    return false;
  }
  ourMakeMapFile = fileName != nullptr ? fileName : "";
  ourBusy = true;
  return true;
}

bool ScanforgeWrapper::clean(int maxRange, int gridSize)
{
  std::lock_guard<KxMutex> guard(getThreadMutex());
  if (ourBusy)
    return false;
  if (maxRange >= 0)
    ourDefaultCleanMaxRange = maxRange;
  ourCleanMaxRangeRequest = ourDefaultCleanMaxRange;
  if (gridSize >= 0)
    ourDefaultCleanGridSize = gridSize;
  ourCleanGridSizeRequest = ourDefaultCleanGridSize;
  ourBusy = true;
  return true;
}

bool ScanforgeWrapper::saveMap(const char *fileName)
{
  std::lock_guard<KxMutex> guard(getThreadMutex());
  if (ourBusy)
  {
    KxLog::log(KxLog::Normal, "ScanforgeWrapper: Cannot save map '%s' since busy", fileName);
    return false;
  }
  ourSaveMapFile = fileName != nullptr ? fileName : "";
  ourBusy = true;
  return true;
}

bool ScanforgeWrapper::saveDxf(const char *fileName, double dxfDivisor)
{
  std::lock_guard<KxMutex> guard(getThreadMutex());
  if (ourBusy)
  {
    KxLog::log(KxLog::Normal, "ScanforgeWrapper: Cannot save dxf '%s' since busy", fileName);
    return false;
  }
  if (ourRawScans)
  {
    KxLog::log(KxLog::Normal, "ScanforgeWrapper: Cannot save dxf '%s' since using raw scans",
               fileName);
    return false;
  }
  ourSaveDxfFile = fileName != nullptr ? fileName : "";
  ourDxfDivisor = dxfDivisor;
  ourBusy = true;
  return true;
}

bool ScanforgeWrapper::saveWorld(const char *fileName)
{
  std::lock_guard<KxMutex> guard(getThreadMutex());
  if (ourBusy)
  {
    KxLog::log(KxLog::Normal, "ScanforgeWrapper: Cannot save world '%s' since busy", fileName);
    return false;
  }
  if (ourRawScans)
  {
    KxLog::log(KxLog::Normal, "ScanforgeWrapper: Cannot save world '%s' since using raw scans",
               fileName);
    return false;
  }
  ourSaveWorldFile = fileName != nullptr ? fileName : "";
  ourBusy = true;
  return true;
}

bool ScanforgeWrapper::saveC2d(const char *fileName)
{
  std::lock_guard<KxMutex> guard(getThreadMutex());
  if (ourBusy || ourRawScans)
    return false;
  ourSaveC2dFile = fileName != nullptr ? fileName : "";
  ourBusy = true;
  return true;
}

void ScanforgeWrapper::openFailed()
{
  std::lock_guard<KxMutex> guard(getThreadMutex());
  ourBusy = false;
  call(ourOpenFailureCB);
}

void ScanforgeWrapper::saveFailed(int slot, const std::string &reason)
{
  std::lock_guard<KxMutex> guard(getThreadMutex());
  ourBusy = false;
  ourSaveFailureReason = reason;
  if (ourSaveFailureCB[slot] != nullptr)
    ourSaveFailureCB[slot]->invoke();
  ourSaveFailureReason.clear();
}

std::string ScanforgeWrapper::getSaveFailureReason()
{
  return ourSaveFailureReason;
}

void *ScanforgeWrapper::runThread(void *)
{
  threadStarted();
  while (getRunningWithLock())
  {
    std::unique_lock<KxMutex> lock(getThreadMutex());
    if (getRunning() && !ourMakeMapFile.empty() && !ourRawScans)
    {
      std::string file;
      file.swap(ourMakeMapFile);
      ourBusy = true;
      lock.unlock();
      internalMakeMap(file);
      if (ourBusy && getRunning())
      {
        for (int i = 0; i < ourNumScans && getRunning(); ++i)
        {
          // Thousands of copies take long: a pause holds them between two.
          if (i % COPIES_BETWEEN_PAUSE_POINTS == COPIES_BETWEEN_PAUSE_POINTS - 1)
            call(ourPausePointCB);
          if (ourSavedScans[size_t(i)] != nullptr)
            ScanFree(ourSavedScans[size_t(i)]);
          ourSavedScans[size_t(i)] = ScanDup(ourScans[size_t(i)]);
        }
      }
      lock.lock();
      // A stop mid-way reports nothing and leaves busy set for the reset.
      if (ourBusy && getRunning())
      {
        ourBusy = false;
        call(ourRegisteredCB);
      }
    }
    if (getRunning() && (ourCleanMaxRangeRequest >= 0 || ourCleanGridSizeRequest >= 0) &&
        !ourRawScans)
    {
      int maxRange = ourCleanMaxRangeRequest, gridSize = ourCleanGridSizeRequest;
      ourCleanMaxRangeRequest = ourCleanGridSizeRequest = -1;
      ourBusy = true;
      lock.unlock();
      uncleanAndFilter(maxRange);
      if (ourBusy)
        gridClean(gridSize);
      if (ourBusy)
        makeLines();
      if (ourBusy)
        makeReflectorLines();
      lock.lock();
      // A stop mid-way reports nothing and leaves busy set for the reset.
      if (ourBusy && getRunning())
      {
        ourBusy = false;
        call(ourCleanedCB);
      }
    }
    if (getRunning() && !ourMakeMapFile.empty() && ourRawScans)
    {
      std::string file;
      file.swap(ourMakeMapFile);
      ourBusy = true;
      lock.unlock();
      rawRead(file);
      lock.lock();
      // A stop mid-way reports nothing and leaves busy set for the reset.
      if (ourBusy && getRunning())
      {
        ourBusy = false;
        call(ourRegisteredCB);
      }
    }
    if (getRunning() && (ourCleanMaxRangeRequest >= 0 || ourCleanGridSizeRequest >= 0) &&
        ourRawScans)
    {
      int maxRange = ourCleanMaxRangeRequest, gridSize = ourCleanGridSizeRequest;
      ourCleanMaxRangeRequest = ourCleanGridSizeRequest = -1;
      ourBusy = true;
      lock.unlock();
      uncleanAndFilter(maxRange);
      gridClean(gridSize);
      lock.lock();
      // A stop mid-way reports nothing and leaves busy set for the reset.
      if (ourBusy && getRunning())
      {
        ourBusy = false;
        call(ourCleanedCB);
      }
    }
    std::string *files[4] = {&ourSaveMapFile, &ourSaveDxfFile, &ourSaveWorldFile, &ourSaveC2dFile};
    for (int slot = 0; slot < 4; ++slot)
    {
      if (!getRunning() || files[slot]->empty())
        continue;
      std::string file;
      file.swap(*files[slot]);
      ourBusy = true;
      double divisor = ourDxfDivisor;
      lock.unlock();
      // A reason left from an earlier save is not this one's.
      SgTakeSaveFailureReason();
      bool ok = runSave(slot, file, divisor);
      if (!ok)
      {
        saveFailed(slot, SgTakeSaveFailureReason());
        lock.lock();
        continue;
      }
      lock.lock();
      // A stop mid-way reports nothing and leaves busy set for the reset.
      if (ourBusy && getRunning())
      {
        ourBusy = false;
        if (ourSaveSuccessCB[slot] != nullptr)
          ourSaveSuccessCB[slot]->invoke();
      }
    }
    lock.unlock();
    if (getRunning())
      KxUtil::sleepMilliseconds(100);
  }
  threadFinished();
  return nullptr;
}

void ScanforgeWrapper::internalMakeMap(const std::string &fileName)
{
  KxLog::log(KxLog::Normal, "ScanforgeWrapper::internalMakeMap: Opening %s", fileName.c_str());
  Clock::time_point start = Clock::now();
  ourDataLog = DataLogNew(fileName.c_str());
  if (ourDataLog == nullptr)
  {
    printf("There is no such file.  Exiting\n");
    KxLog::log(KxLog::Normal, "ScanforgeWrapper::internalMakeMap: Could not open file, failing");
    openFailed();
    return;
  }
  call(ourOpenSuccessCB);
  DataLogSetLaserMask(ourDataLog, 255);
  printf("# Initialization took %ldms\n",
         long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count()));
  KxLog::log(KxLog::Normal, "ScanforgeWrapper::internalMakeMap: Adding scans");
  Clock::time_point addStart = Clock::now();
  while (getRunning())
  {
    Scan *scan = DataLogReadScan(ourDataLog);
    if (scan == nullptr)
      break;
    bool ok = ourMapper != nullptr && MapperAddScan(ourMapper, scan);
    ScanFree(scan);
    if (!ok)
      fprintf(stderr, "AddScan failed!\n");
  }
  if (getRunning())
  {
    KxLog::log(KxLog::Normal, "ScanforgeWrapper::internalMakeMap: Added scans");
    std::lock_guard<KxMutex> guard(getThreadMutex());
    call(ourScansProcessedCB);
    publishRedraw();
  }
  if (ourSkipRegistration)
  {
    KxLog::log(KxLog::Normal, "ScanforgeWrapper::internalMakeMap: Skipping registration");
    std::lock_guard<KxMutex> guard(getThreadMutex());
    publishRedraw();
    return;
  }
  printElapsed("# Added all scans, took %ld.%03ld seconds\n", addStart);
  printf("# Registering\n");
  if (getRunning() && ourMapper != nullptr)
  {
    if (ourScanMatch == 1)
      MapperSetScanMatchFunc(ourMapper, ScanMatchAuto, false);
    KxLog::log(KxLog::Normal, "ScanforgeWrapper::internalMakeMap: Registering scans");
    Clock::time_point regStart = Clock::now();
    MapperRegister(ourMapper);
    KxLog::log(KxLog::Normal, "ScanforgeWrapper::internalMakeMap: Main registration done");
    printElapsed("# Registering took %ld.%03ld seconds\n", regStart);
    printf("# Correcting data log\n");
  }
  if (getRunning())
  {
    Clock::time_point corrStart = Clock::now();
    DataLogCorrect(ourDataLog, ourScans.data(), ourNumScans);
    printElapsed("# Data log correcting took %ld.%03ld seconds\n", corrStart);
  }
  if (getRunning() && ourMapper != nullptr)
  {
    MapperPrintCacheStats(ourMapper);
    printf("# Done\n");
  }
  if (getRunning())
  {
    std::lock_guard<KxMutex> guard(getThreadMutex());
    publishRedraw();
    KxLog::log(KxLog::Normal, "ScanforgeWrapper::internalMakeMap: Full registration done");
  }
}

void ScanforgeWrapper::rawRead(const std::string &fileName)
{
  Clock::time_point start = Clock::now();
  ourDataLog = DataLogNew(fileName.c_str());
  if (ourDataLog == nullptr)
  {
    printf("There is no such file.  Exiting\n");
    openFailed();
    return;
  }
  call(ourOpenSuccessCB);
  printf("# Initialization took %ldms\n",
         long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count()));
  DataLogSetLaserMask(ourDataLog, 255);
  Clock::time_point addStart = Clock::now();
  while (getRunning())
  {
    Scan *scan = DataLogReadScan(ourDataLog);
    if (scan == nullptr)
      break;
    std::lock_guard<KxMutex> guard(getThreadMutex());
    ensureScanRoom(ourNumScans + 1);
    ourScans[size_t(ourNumScans)] = scan;
    ourSavedScans[size_t(ourNumScans)] = ScanDup(scan);
    ++ourNumScans;
  }
  if (getRunning())
  {
    std::lock_guard<KxMutex> guard(getThreadMutex());
    call(ourScansProcessedCB);
    publishRedraw();
  }
  printElapsed("# Added all scans, took %ld.%03ld seconds\n", addStart);
  printf("# Done\n");
  if (getRunning())
  {
    std::lock_guard<KxMutex> guard(getThreadMutex());
    publishRedraw();
  }
}

void ScanforgeWrapper::uncleanAndFilter(int maxRange)
{
  Clock::time_point start = Clock::now();
  printf("# Uncleaning scans\n");
  for (int i = 0; i < ourNumScans; ++i)
    if (ourSavedScans[size_t(i)] != nullptr && ourScans[size_t(i)] != nullptr)
    {
      // A cleaned scan holds fewer points than its copy had: give it room.
      if (ourScans[size_t(i)]->room < ourSavedScans[size_t(i)]->count)
      {
        Scan *fresh = ScanDup(ourSavedScans[size_t(i)]);
        if (fresh == nullptr)
          continue;
        ScanFree(ourScans[size_t(i)]);
        ourScans[size_t(i)] = fresh;
      }
      else
        ScanCopy(ourSavedScans[size_t(i)], ourScans[size_t(i)]);
    }
  printElapsed("# Uncleaned scans took took %ld.%03ld seconds\n", start);
  printf("# Cleaning (range)\n");
  printf("# FilteringMaxRange\n");
  if (maxRange > 0)
  {
    Clock::time_point filterStart = Clock::now();
    for (int i = 0; i < ourNumScans; ++i)
      if (ourScans[size_t(i)] != nullptr)
        ScanFilterMaxRange(ourScans[size_t(i)], maxRange);
    printElapsed("# clean scans, took %ld.%03ld seconds\n", filterStart);
  }
  std::lock_guard<KxMutex> guard(getThreadMutex());
  publishRedraw();
}

void ScanforgeWrapper::gridClean(int gridSize)
{
  printf("# Cleaning (grid)\n");
  if (gridSize > 0)
  {
    Clock::time_point start = Clock::now();
    double reduction = ScansCleanGrid(ourScans.data(), ourNumScans, gridSize);
    printElapsed("# clean scans, took %ld.%03ld seconds\n", start);
    printf("# Scans cleaned, reduction %.2f\n", reduction);
  }
  std::lock_guard<KxMutex> guard(getThreadMutex());
  publishRedraw();
}

void ScanforgeWrapper::makeLines()
{
  Clock::time_point start = Clock::now();
  if (ourLineScan != nullptr)
    Sgfree(ourLineScan);
  ourLineScan = nullptr;
  ourLineScan = LineScanCompositeAligned(ourScans.data(), ourNumScans, 4, PI / 2, nullptr);
  if (ourLineScan != nullptr)
    LineScanConnectCorners(ourLineScan);
  printf("Total length ls: %f\n", ourLineScan != nullptr ? LineScanTotalLength(ourLineScan) : 0.0);
  printElapsed("# making lines, took %ld.%03ld seconds\n", start);
}

void ScanforgeWrapper::makeReflectorLines()
{
  if (!ourUseOldLineReflector)
    return;
  Clock::time_point start = Clock::now();
  if (ourReflectorLineScan != nullptr)
    Sgfree(ourReflectorLineScan);
  ourReflectorLineScan = nullptr;
  Scan **copies = ScanArrayDup(ourScans.data(), ourNumScans, ScanKeepReflectors, nullptr);
  if (copies == nullptr)
    return;
  ourReflectorLineScan = LineScanComposite(copies, ourNumScans, 5, nullptr);
  ScanArrayFree(copies, ourNumScans);
  printf("Total reflector length ls: %f\n",
         ourReflectorLineScan != nullptr ? LineScanTotalLength(ourReflectorLineScan) : 0.0);
  printElapsed("# making reflectors, took %ld.%03ld seconds\n", start);
}

bool ScanforgeWrapper::runSave(int slot, const std::string &fileName, double divisor)
{
  Clock::time_point start = Clock::now();
  bool ok = false;
  switch (slot)
  {
  case SAVE_MAP:
    printf("# Saving map '%s'\n", fileName.c_str());
    ok = ourDataLog != nullptr &&
         DataLogSaveMap(ourDataLog, ourScans.data(), ourNumScans, fileName.c_str(), ourLineScan,
                        ourReflectorLineScan,
                        ourMapper != nullptr ? MapperGetGuidance(ourMapper) : nullptr, ourMapper);
    if (ok)
      fflush(stdout);
    printElapsed("# save map, took %ld.%03ld seconds\n", start);
    break;
  case SAVE_DXF:
    printf("# Saving DXF\n");
    ok = DxfFileSave(ourScans.data(), ourNumScans, ourLineScan, fileName.c_str(), divisor);
    printElapsed("# save dxf took %ld.%03ld seconds\n", start);
    break;
  case SAVE_WORLD:
    printf("# Saving World\n");
    ok = WorldFileSave(ourLineScan, fileName.c_str());
    printElapsed("# save world took %ld.%03ld seconds\n", start);
    break;
  case SAVE_C2D:
    printf("# Saving c2d\n");
    ok = ourDataLog != nullptr &&
         DataLogSave(ourDataLog, ourScans.data(), ourNumScans, fileName.c_str());
    printElapsed("# save c2d took %ld.%03ld seconds\n", start);
    break;
  default:
    break;
  }
  return ok;
}

void ScanforgeWrapper::setOpenSuccessCallback(KxFunctor *f)
{
  ourOpenSuccessCB = f;
}
void ScanforgeWrapper::setOpenFailureCallback(KxFunctor *f)
{
  ourOpenFailureCB = f;
}
void ScanforgeWrapper::setScansProcessedCallback(KxFunctor *f)
{
  ourScansProcessedCB = f;
}
void ScanforgeWrapper::setRegisteredCallback(KxFunctor *f)
{
  ourRegisteredCB = f;
}
void ScanforgeWrapper::setCleanedCallback(KxFunctor *f)
{
  ourCleanedCB = f;
}
void ScanforgeWrapper::setSaveMapSuccessCallback(KxFunctor2<const char *, int> *f)
{
  ourSaveSuccessCB[SAVE_MAP] = f;
}
void ScanforgeWrapper::setSaveMapFailureCallback(KxFunctor1<int> *f)
{
  ourSaveFailureCB[SAVE_MAP] = f;
}
void ScanforgeWrapper::setSaveDxfSuccessCallback(KxFunctor2<const char *, int> *f)
{
  ourSaveSuccessCB[SAVE_DXF] = f;
}
void ScanforgeWrapper::setSaveDxfFailureCallback(KxFunctor1<int> *f)
{
  ourSaveFailureCB[SAVE_DXF] = f;
}
void ScanforgeWrapper::setSaveWorldSuccessCallback(KxFunctor2<const char *, int> *f)
{
  ourSaveSuccessCB[SAVE_WORLD] = f;
}
void ScanforgeWrapper::setSaveWorldFailureCallback(KxFunctor1<int> *f)
{
  ourSaveFailureCB[SAVE_WORLD] = f;
}
void ScanforgeWrapper::setSaveC2dSuccessCallback(KxFunctor2<const char *, int> *f)
{
  ourSaveSuccessCB[SAVE_C2D] = f;
}
void ScanforgeWrapper::setSaveC2dFailureCallback(KxFunctor1<int> *f)
{
  ourSaveFailureCB[SAVE_C2D] = f;
}
void ScanforgeWrapper::setRedrawCallback(KxFunctor1<ScanforgeRedrawObject *> *f)
{
  ourRedrawCB = f;
}
void ScanforgeWrapper::setPausePointCallback(KxFunctor *f)
{
  ourPausePointCB = f;
}

void ScanforgeWrapper::forgetCallback(const KxFunctor *f)
{
  if (f == nullptr)
    return;
  for (KxFunctor **cb : {&ourOpenSuccessCB, &ourOpenFailureCB, &ourScansProcessedCB,
                         &ourRegisteredCB, &ourCleanedCB, &ourPausePointCB})
    if (*cb == f)
      *cb = nullptr;
  for (auto &cb : ourSaveSuccessCB)
    if (cb == f)
      cb = nullptr;
  for (auto &cb : ourSaveFailureCB)
    if (cb == f)
      cb = nullptr;
  if (ourRedrawCB == f)
    ourRedrawCB = nullptr;
}
