#include "KxVideoEx/KxC2dLightProcessor.h"

#include "KxVideoEx/KxCameraCalibration.h"
#include "KxVideoEx/KxCameraPosition.h"
#include "KxVideoEx/KxCluster3d.h"
#include "KxVideoEx/KxGeometry3d.h"
#include "KxVideoEx/KxLightAnalyzerCv.h"
#include "KxVideoEx/KxVideoAnalyzer.h"
#include "KxVideoEx/KxVideoAnalyzerCv.h"
#include "KxVideoEx/KxVideoJpegSource.h"
#include "base/KxLog.h"
#include "base/KxPriority.h"
#include "base/KxUtil.h"
#include "config/KxArgumentBuilder.h"
#include "config/KxConfig.h"
#include "config/KxConfigArg.h"
#include "map/KxMapObject.h"
#include "map/KxMapSimple.h"

#include <climits>
#include <cstdio>
#include <mutex>

// ---------------------------------------------------------------------------
// KxLightInfo
// ---------------------------------------------------------------------------

KxC2dLightProcessor::KxLightInfo::KxLightInfo(KxCameraCalibration *calibration, double th,
                                              double phi)
    : KxImageBlobSph(calibration, nullptr)
{
  myCenterTh = th;
  myCenterPhi = phi;
}

KxC2dLightProcessor::KxLightInfo::KxLightInfo(const KxImageBlobSph &blob) : KxImageBlobSph(blob) {}

KxC2dLightProcessor::KxLightInfo::~KxLightInfo() {}

void KxC2dLightProcessor::KxLightInfo::setBound(int i, double th, double phi)
{
  if (i < 0 || i > 3)
    return;
  myBoundTh[i] = th;
  myBoundPhi[i] = phi;
}

// ---------------------------------------------------------------------------
// Construction and the task
// ---------------------------------------------------------------------------

KxC2dLightProcessor::KxC2dLightProcessor(KxCameraCalibration *calibration,
                                         KxCameraPosition *position, const char *title,
                                         KxConfig *config, bool isAnalyzeSnapshots,
                                         bool isUseImageLibrary)
    : myCalibration(calibration), myPosition(position), myExtraList1(""), myExtraList2(""),
      myCompletedList("KxC2dLightProcessingCompletedList"),
      myFailedList("KxC2dLightProcessingFailedList"),
      myTerminatedList("KxC2dLightProcessingTerminatedList"),
      myBlobCB(this, &KxC2dLightProcessor::handleBlobs),
      mySnapshotLightCB(this, &KxC2dLightProcessor::handleSnapshotLights),
      myPositionChangedCB(this, &KxC2dLightProcessor::updateNoTiltPosition),
      myConfigDestroyedCB(this, &KxC2dLightProcessor::handleConfigDestroyed),
      myTitle(title != nullptr ? title : ""), myConfig(config)
{
  mySnapshotLightMutex.setLogName("KxC2dLightProcessor::mySnapshotLightMutex");
  if (myCalibration == nullptr)
  {
    KxLog::log(KxLog::Terse,
               "KxC2dLightProcessor creation error: camera calibration not specified");
    return;
  }
  if (myPosition == nullptr)
  {
    KxLog::log(KxLog::Terse, "KxC2dLightProcessor creation error: camera position not specified");
    return;
  }
  setThreadName("KxC2dLightProcessor");
  const std::string noTiltName =
      std::string(myPosition->getCameraName() != nullptr ? myPosition->getCameraName() : "") +
      "_NoTilt";
  myNoTiltPosition = KxCameraPosition::createIt(noTiltName.c_str(), nullptr, nullptr, nullptr);
  myPosition->addChangedCB(&myPositionChangedCB, 50);
  // The change callbacks come only with a real tilt: start from the mounting.
  updateNoTiltPosition();
  if (isAnalyzeSnapshots)
  {
    if (!mySnapshotSource)
      mySnapshotSource.reset(new KxVideoJpegSource("Snapshots", 320, 240, true));
    const char *analyzerName = myTitle.empty() ? nullptr : "Light Video Analysis";
    if (!myVideoAnalyzer && !myLightAnalyzer)
    {
      if (isUseImageLibrary)
      {
        myVideoAnalyzer.reset(new KxVideoAnalyzerCv(mySnapshotSource.get(), myCalibration,
                                                    myPosition, analyzerName, myConfig));
        myLightAnalyzer.reset(
            new KxLightAnalyzerCv(myVideoAnalyzer.get(), myCalibration, myPosition, analyzerName));
      }
      else
      {
        myVideoAnalyzer.reset(new KxVideoAnalyzer(mySnapshotSource.get(), myCalibration, myPosition,
                                                  true, analyzerName, myConfig));
        myLightAnalyzer.reset(
            new KxLightAnalyzer(myVideoAnalyzer.get(), myCalibration, myPosition, analyzerName));
      }
    }
    myLightAnalyzer->setAnalyzeAlways(true);
    myLightAnalyzer->addLightCallback(&mySnapshotLightCB);
  }
}

KxC2dLightProcessor::~KxC2dLightProcessor()
{
  // The run uses every member below: it ends first.
  stopAndJoin("~KxC2dLightProcessor");
  if (myLightAnalyzer)
    myLightAnalyzer->remLightCallback(&mySnapshotLightCB);
  if (myPosition != nullptr && myNoTiltPosition != nullptr)
    myPosition->remChangedCB(&myPositionChangedCB);
  myLightAnalyzer.reset();
  myVideoAnalyzer.reset();
  mySnapshotSource.reset();
  resetRun();
  {
    std::lock_guard<KxMutex> lock(myBlobMutex);
    for (KxImageBlobSph *blob : myBlobs)
      delete blob;
    myBlobs.clear();
  }
}

void KxC2dLightProcessor::deleteCameraInfo()
{
  if (myPosition != nullptr)
    myPosition->remChangedCB(&myPositionChangedCB);
  // The analysers point to the camera objects.
  if (myLightAnalyzer)
    myLightAnalyzer->remLightCallback(&mySnapshotLightCB);
  myLightAnalyzer.reset();
  myVideoAnalyzer.reset();
  delete myCalibration;
  myCalibration = nullptr;
  delete myPosition;
  myPosition = nullptr;
}

void KxC2dLightProcessor::resetRun()
{
  for (KxCluster3d *cluster : myClusters)
    delete cluster;
  myClusters.clear();
  for (KxCluster3d *cluster : myFilteredClusters)
    delete cluster;
  myFilteredClusters.clear();
  myFirstClusterLine = -1;
  clearNewObjects();
  myHasLastReadingsPose = false;
  myLightLines.clear();
  myUntiltedLines.clear();
  myOtherLines.clear();
  myStage = 1;
}

void KxC2dLightProcessor::clearNewObjects()
{
  for (KxMapObject *object : myNewObjects)
    delete object;
  myNewObjects.clear();
  for (KxArgumentBuilder *line : myParamsLines)
    delete line;
  myParamsLines.clear();
  for (KxArgumentBuilder *line : myDebugLines)
    delete line;
  myDebugLines.clear();
  myTypesWithObjects.clear();
}

void KxC2dLightProcessor::clearNewObjectsOnly()
{
  for (KxMapObject *object : myNewObjects)
    delete object;
  myNewObjects.clear();
}

void KxC2dLightProcessor::setFileNames(const char *c2dFile, const char *mapFile,
                                       const char *outputFile)
{
  std::lock_guard<KxMutex> lock(myThreadMutex);
  myC2dFileName = c2dFile != nullptr ? c2dFile : "";
  myMapFileName = mapFile != nullptr ? mapFile : "";
  myOutputFileName = outputFile != nullptr ? outputFile : "";
}

void KxC2dLightProcessor::setBaseDirectory(const char *directory)
{
  std::lock_guard<KxMutex> lock(myThreadMutex);
  myBaseDirectory = directory != nullptr ? directory : "";
}

void KxC2dLightProcessor::setSnapshotDir(const char *directory)
{
  std::lock_guard<KxMutex> lock(myThreadMutex);
  mySnapshotDir = directory != nullptr ? directory : "";
}

void KxC2dLightProcessor::setTransform(const KxTransform &transform)
{
  myTransform = transform;
}

std::string KxC2dLightProcessor::getOutputFileName()
{
  std::lock_guard<KxMutex> lock(myThreadMutex);
  return myWrittenFileName;
}

std::string KxC2dLightProcessor::getSnapshotDirValue()
{
  std::lock_guard<KxMutex> lock(myThreadMutex);
  return mySnapshotDirValue;
}

bool KxC2dLightProcessor::isAnalyzeDebugSnapshots()
{
  std::lock_guard<KxMutex> lock(myThreadMutex);
  return myAnalyzeDebugSnapshots;
}

void KxC2dLightProcessor::handleConfigDestroyed(KxConfig *config)
{
  if (config != nullptr && config == myConfig)
  {
    KxLog::log(KxLog::Normal, "KxC2dLightProcessor::handleConfigDestroyed() releasing config %p",
               static_cast<void *>(config));
    myConfig = nullptr;
  }
}

void KxC2dLightProcessor::updateNoTiltPosition()
{
  if (myNoTiltPosition == nullptr || myPosition == nullptr)
    return;
  myNoTiltPosition->setPosition(myPosition->getOffsetX(), myPosition->getOffsetY(),
                                myPosition->getOffsetZ(), myPosition->getHeadingOffset(), 0, 0);
}

KxPoint3d KxC2dLightProcessor::getCameraPoint(const KxPose &robotPose) const
{
  if (myPosition == nullptr)
    return KxPoint3d(robotPose.getX(), robotPose.getY(), 0);
  return myPosition->findCameraPoint(robotPose);
}

void KxC2dLightProcessor::setStateFlag(const char *key, unsigned char value)
{
  if (KxUtil::isStrEmpty(key))
    return;
  myStateFlags[key] = value;
}

unsigned char KxC2dLightProcessor::getStateFlag(const char *key) const
{
  if (KxUtil::isStrEmpty(key))
    return 0;
  auto it = myStateFlags.find(key);
  return it == myStateFlags.end() ? 0 : it->second;
}

bool KxC2dLightProcessor::isInBounds(const KxPose &pose)
{
  return myMinX <= pose.getX() && pose.getX() <= myMaxX && myMinY <= pose.getY() &&
         pose.getY() <= myMaxY;
}

void KxC2dLightProcessor::handleBlobs(KxImageBlobSphList blobs, int width, int height, KxTime time)
{
  std::lock_guard<KxMutex> lock(myBlobMutex);
  myBlobsReceived = true;
  myImageWidth = width;
  myImageHeight = height;
  myBlobTime = time;
  for (KxImageBlobSph *blob : myBlobs)
    delete blob;
  myBlobs.clear();
  for (KxImageBlobSph *blob : blobs)
    if (blob != nullptr)
      if (auto *copy = dynamic_cast<KxImageBlobSph *>(blob->clone()))
        myBlobs.push_back(copy);
  blobs.clear();
}

void *KxC2dLightProcessor::runThread(void *)
{
  std::string c2d, map, output;
  {
    std::lock_guard<KxMutex> lock(myThreadMutex);
    c2d = myC2dFileName;
    map = myMapFileName;
    output = myOutputFileName;
  }
  if (c2d.empty() || map.empty())
  {
    KxLog::log(KxLog::Normal, "KxC2dLightProcessor::runThread() file names must be specified");
    // A caller waits on the lists: the run failed.
    myFailedList.invoke();
    return nullptr;
  }
  threadStarted();
  const int result = processCorrected2d(c2d.c_str(), map.c_str(), output.c_str());
  threadFinished();
  if (result >= 0)
    myCompletedList.invoke();
  else if (result == -2)
    myTerminatedList.invoke();
  else
    myFailedList.invoke();
  return nullptr;
}

int KxC2dLightProcessor::processFile(const char *c2dFile, const char *mapFile,
                                     const char *outputFile)
{
  setRunning(true);
  const int result = processCorrected2d(c2dFile, mapFile, outputFile);
  setRunning(false);
  return result;
}

int KxC2dLightProcessor::processCorrected2d(const char *c2dFile, const char *mapFile,
                                            const char *outputFile)
{
  if (KxUtil::isStrEmpty(c2dFile) || KxUtil::isStrEmpty(mapFile))
  {
    KxLog::log(KxLog::Terse,
               "KxC2dLightProcessor::processCorrected2d() a valid file name must be specified");
    return -1;
  }
  FILE *file = KxUtil::fopen(c2dFile, "r");
  myStartTime.setToNow();
  if (file == nullptr)
  {
    KxLog::log(KxLog::Terse, "KxC2dLightProcessor::processCorrected2d() cannot open .c2d file: %s",
               c2dFile);
    return -1;
  }
  if (!isRunning())
  {
    fclose(file);
    return -2;
  }
  resetRun();
  myMap.reset(new KxMapSimple("./"));
  char error[1024];
  error[0] = '\0';
  if (!myMap->readFile(mapFile, error, sizeof(error)))
  {
    KxLog::log(KxLog::Terse, "KxC2dLightProcessor::processCorrected2d() error reading map file: %s",
               mapFile);
    myMap.reset();
    fclose(file);
    return -1;
  }
  if (!isRunning())
  {
    fclose(file);
    return -2;
  }
  KxLog::log(KxLog::Normal, "Updating map contents");
  std::list<std::string> ownTypes;
  prepareMapTypes(getNumStages(), &ownTypes);
  {
    std::list<KxMapObject *> objects;
    std::list<KxArgumentBuilder *> lines;
    addOtherObjectsToMap(ownTypes, myMap->getMapObjects(), &objects, myMap->getInfo("CairnInfo:"),
                         &lines);
    myMap->setMapObjects(&objects);
    myMap->setInfo("CairnInfo:", &lines);
    for (KxMapObject *object : objects)
      delete object;
    for (KxArgumentBuilder *line : lines)
      delete line;
  }
  bool readOk = readC2dFile(file);
  if (!readOk || !isRunning())
    KxLog::log(KxLog::Terse,
               "KxC2dLightProcessor::processCorrected2d() error processing c2d file: %s", c2dFile);
  else
    for (int stage = 1; stage <= getNumStages(); ++stage)
    {
      if (!isRunning())
        break;
      KxLog::log(KxLog::Normal, "Entering processing stage %i", stage);
      myStage = stage;
      doStage(stage);
      KxLog::log(KxLog::Normal, "Finished processing stage %i", stage);
    }
  if (readOk && isRunning())
  {
    ownTypes.clear();
    prepareMapTypes(getNumStages(), &ownTypes);
    std::list<KxMapObject *> objects;
    for (KxMapObject *object : *myMap->getMapObjects())
      objects.push_back(object);
    for (KxMapObject *object : myNewObjects)
      objects.push_back(object);
    myMap->setMapObjects(&objects); // copies them
    clearNewObjectsOnly();
    updateCairnInfo();
  }
  fclose(file);
  if (myMap && readOk && isRunning())
    KxLog::log(KxLog::Normal, "Writing map file");
  if (!isRunning())
  {
    KxLog::log(KxLog::Terse, "KxC2dLightProcessor::processCorrected2d() terminated prematurely");
    return -2;
  }
  const char *target = !KxUtil::isStrEmpty(outputFile) ? outputFile : mapFile;
  if (myMap && readOk && myMap->writeFile(target))
  {
    {
      std::lock_guard<KxMutex> lock(myThreadMutex);
      myWrittenFileName = target;
    }
    KxLog::log(KxLog::Normal, "Processed %s in %i secs", target, myStartTime.elapsedMsec() / 1000);
    return 0;
  }
  KxLog::log(KxLog::Terse, "KxC2dLightProcessor::processCorrected2d() error writing map file: %s",
             target);
  return -1;
}

// ---------------------------------------------------------------------------
// Parameters
// ---------------------------------------------------------------------------

bool KxC2dLightProcessor::addConfigArg(KxConfig *config, const KxConfigArg &arg,
                                       const char *section, int priority, const char *displayHint)
{
  if (config == nullptr)
    return false;
  return config->addParam(arg, section, static_cast<KxPriority::Priority>(priority), displayHint,
                          KxConfigArg::NO_RESTART);
}

void KxC2dLightProcessor::addToConfig(const char *sectionName, KxConfig *config)
{
  if (config == nullptr || myParamsDeclared)
    return;
  myParamsDeclared = true;
  const int expert = KxPriority::EXPERT;
  addConfigArg(config,
               KxConfigArg("IsAddDebugMapObjects", &myIsAddDebugMapObjects,
                           "True to add objects to the map for debugging, false otherwise"),
               sectionName, expert, nullptr);
  addConfigArg(
      config,
      KxConfigArg(
          "IsAddDebugSecondaryObjects", &myIsAddDebugSecondaryObjects,
          "True to add detailed (secondary) objects to the map for debugging; applicable only "
          "when IsAddDebugMapObjects is true "),
      sectionName, expert, nullptr);
  addConfigArg(
      config,
      KxConfigArg(
          "DebugMinRobotDistance", &myDebugMinRobotDistance,
          "Minimum distance (mm) between robot poses for debug objects to be added to the map.  "
          "If 0, then all objects are added.",
          0, 10000),
      sectionName, expert, nullptr);
  addConfigArg(
      config,
      KxConfigArg("DrawingDataTimeout", &myDrawingDataTimeout,
                  "Number of minutes for which debug drawing data should be displayed; if 0, then "
                  "displayed forever",
                  0, 1000),
      sectionName, expert, nullptr);
  addConfigArg(
      config,
      KxConfigArg(
          "AnalyzeDebugSnapshots", &myAnalyzeDebugSnapshots,
          "True to use snapshots as the source of light information instead of saved readings"),
      sectionName, expert, nullptr);
  addConfigArg(
      config,
      KxConfigArg("SaveAnalyzedSnapshots", &mySaveAnalyzedSnapshots,
                  "True to save the analyzed snapshot data in a JPEG file.  Valid only when "
                  "AnalyzeDebugSnapshots is true."),
      sectionName, expert, nullptr);
}

void KxC2dLightProcessor::addLoggableParams(const char *prefix, KxConfig *config)
{
  if (KxUtil::isStrEmpty(prefix))
  {
    KxLog::log(
        KxLog::Normal,
        "KxC2dLightProcessor::addLoggableParams() paramPrefix must be specified, not adding");
    return;
  }
  if (config == nullptr)
    return;
  const char *section = "Light Analysis";
  config->setSectionComment(section,
                            "Parameters that are used during the scanning process to determine the "
                            "location of the overhead lights.");
  struct Bound
  {
    const char *format;
    int *member;
    const char *description;
  };
  const Bound bounds[] = {
      {"%s:MinLineNumToLog", &myMinLineNumToLog,
       "Minimum scan file line number for which debugging info should be logged.  -1 if none"},
      {"%s:MaxLineNumToLog", &myMaxLineNumToLog,
       "Maximum scan file line number for which debugging info should be logged.  -1 if none"},
      {"%s:MinClusterIdToLog", &myMinClusterIdToLog,
       "Minimum cluster ID for which debugging info should be logged.  -1 if none"},
      {"%s:MaxClusterIdToLog", &myMaxClusterIdToLog,
       "Maximum cluster ID for which debugging info should be logged.  -1 if none"}};
  char name[512];
  for (const Bound &bound : bounds)
  {
    snprintf(name, sizeof(name), bound.format, prefix);
    addConfigArg(config, KxConfigArg(name, bound.member, bound.description, INT_MIN, INT_MAX),
                 section, KxPriority::EXPERT, nullptr);
  }
}
