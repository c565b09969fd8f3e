#include "KxVideoEx/KxVideoAnalyzer.h"

#include "KxVideoEx/KxCameraCalibration.h"
#include "KxVideoEx/KxImageBlob.h"
#include "KxVideoEx/KxImageFilter.h"
#include "KxVideoEx/KxImageFilterShowAxis.h"
#include "KxVideoEx/KxImageFilterShowRejects.h"
#include "KxVideoEx/KxImageFilterToBWFromRGBByGray.h"
#include "KxVideoEx/KxImageFilterToBlobsCCFromBW.h"
#include "KxVideoEx/KxJpegCodec.h"
#include "base/KxLog.h"
#include "base/KxUtil.h"
#include "config/KxConfig.h"
#include "platform/KxAtomicFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

KxVideoAnalyzer::KxVideoAnalyzer(KxVideoInterface *videoSource, KxCameraCalibration *calibration,
                                 KxCameraPosition *position, bool defaultFilters, const char *name,
                                 KxConfig *config)
    : myVideoSource(videoSource), myCalibration(calibration), myPosition(position),
      myName(name != nullptr ? name : ""),
      myConfigDestroyedCB(this, &KxVideoAnalyzer::handleConfigDestroyed),
      myDataCB(this, &KxVideoAnalyzer::setRawData),
      myProcessFileCB(this, &KxVideoAnalyzer::processConfigFile)
{
  setThreadName("KxVideoAnalyzer");
  myDataCBMutex.setLogName("KxVideoAnalyzer::myDataCBMutex");
  myBlobCBMutex.setLogName("KxVideoAnalyzer::myBlobCBMutex");
  mySnapshotCBMutex.setLogName("KxVideoAnalyzer::mySnapshotCBMutex");
  mySnapshotSettingsMutex.setLogName("KxVideoAnalyzer::mySnapshotSettingsMutex");
  myProcessFileCB.setName("KxVideoAnalyzer");
  snprintf(myFilterNames[0], sizeof(myFilterNames[0]), "%s", "Grayscale");
  snprintf(myFilterNames[1], sizeof(myFilterNames[1]), "%s", "BlobsCC");
  myFilterNames[2][0] = '\0';
  myFilterNames[3][0] = '\0';
  if (myVideoSource != nullptr)
  {
    KxLog::log(KxLog::Normal, "KxVideoAnalyzer::ctor() video source available");
    mySourceWidth = myVideoSource->getWidth();
    mySourceHeight = myVideoSource->getHeight();
    mySourceValue = myVideoSource->getSourceValue();
    myBytesPerPixel = myVideoSource->getBytesPerPixel();
    myVideoSource->addDataCallback(&myDataCB);
  }
  makeArray();
  if (defaultFilters)
  {
    const char *section = myName.empty() ? nullptr : myName.c_str();
    registerFilter(new KxImageFilterToBWFromRGBByGray(section, config));
    registerFilter(new KxImageFilterToBlobsCCFromBW(calibration, section, config));
    registerFilter(new KxImageFilterShowAxis(section, config));
    registerFilter(new KxImageFilterShowRejects(section, config));
  }
  if (!myName.empty())
    addToConfig(config);
}

KxVideoAnalyzer::~KxVideoAnalyzer()
{
  stopAndJoin("KxVideoAnalyzer::~KxVideoAnalyzer");
  // The source must not deliver frames to an analyser that is gone.
  if (myVideoSource != nullptr)
    myVideoSource->remDataCallback(&myDataCB);
  if (myConfig != nullptr)
    myConfig->remProcessFileCB(&myProcessFileCB);
  for (auto &entry : myFilters)
    delete entry.second;
  myFilters.clear();
  myChain.clear();
}

void KxVideoAnalyzer::deleteArrays()
{
  myRawImage.clear();
  myRawImage.shrink_to_fit();
  myAnalyzedImage.clear();
  myAnalyzedImage.shrink_to_fit();
  mySpareImage.clear();
  mySpareImage.shrink_to_fit();
  myJpegBuffer.clear();
  myJpegBuffer.shrink_to_fit();
}

void KxVideoAnalyzer::makeArray()
{
  std::lock_guard<KxMutex> lock(myThreadMutex);
  KxLog::log(KxLog::Normal, "KxVideoAnalyzer::makeArray() called");
  const int old = !myRawImage.empty() + !myAnalyzedImage.empty() + !mySpareImage.empty() +
                  !myJpegBuffer.empty();
  deleteArrays();
  KxLog::log(KxLog::Normal, "KxVideoAnalyzer::makeArray() %i old arrays deleted", old);
  myLastOutput = nullptr;
  myNewFrame = false;
  const int width = getWidth();
  const int height = getHeight();
  if (width > 0 && height > 0)
  {
    KxLog::log(KxLog::Normal, "KxVideoAnalyzer::makeArray() creating array of %i pixels (%i x %i)",
               width * height, width, height);
    const size_t size =
        static_cast<size_t>(width) * height * (myBytesPerPixel > 0 ? myBytesPerPixel : 3);
    myRawImage.assign(size, 0);
    myAnalyzedImage.assign(size, 0);
    mySpareImage.assign(size, 0);
    myJpegBuffer.assign(size, 0);
  }
}

int KxVideoAnalyzer::getWidth()
{
  std::lock_guard<KxMutex> lock(myThreadMutex);
  return myCurrentAnalysisDim < 0 ? mySourceWidth : myCurrentAnalysisDim;
}

int KxVideoAnalyzer::getHeight()
{
  std::lock_guard<KxMutex> lock(myThreadMutex);
  return myCurrentAnalysisDim < 0 ? mySourceHeight : myCurrentAnalysisDim;
}

bool KxVideoAnalyzer::isAvailable()
{
  return myVideoSource != nullptr && myVideoSource->isAvailable();
}

const char *KxVideoAnalyzer::getSourceText()
{
  return myVideoSource != nullptr ? myVideoSource->getSourceText() : "";
}

int KxVideoAnalyzer::getSourceValue2()
{
  return myVideoSource != nullptr ? myVideoSource->getSourceValue2() : 0;
}

std::list<std::string> KxVideoAnalyzer::getSourceTexts()
{
  return myVideoSource != nullptr ? myVideoSource->getSourceTexts() : std::list<std::string>();
}

int KxVideoAnalyzer::getSourceValue3()
{
  return myVideoSource != nullptr ? myVideoSource->getSourceValue3() : 0;
}

bool KxVideoAnalyzer::getAnalyzeAlways()
{
  std::lock_guard<KxMutex> lock(myThreadMutex);
  return myAnalyzeAlways;
}

void KxVideoAnalyzer::setAnalyzeAlways(bool analyzeAlways)
{
  std::lock_guard<KxMutex> lock(myThreadMutex);
  myAnalyzeAlways = analyzeAlways;
}

std::string KxVideoAnalyzer::getSnapshotDir(int type)
{
  std::lock_guard<KxMutex> lock(myThreadMutex);
  return validType(type) ? mySnapshotDir[type] : std::string();
}

void KxVideoAnalyzer::setSnapshotDir(const char *directory, int type)
{
  if (!validType(type))
    return;
  std::lock_guard<KxMutex> lock(myThreadMutex);
  if (directory == nullptr)
  {
    mySnapshotDir[type].clear();
    return;
  }
  mySnapshotDir[type] = directory;
  KxUtil::appendSlash(mySnapshotDir[type]);
}

bool KxVideoAnalyzer::requestUpdate()
{
  {
    std::lock_guard<KxMutex> lock(myThreadMutex);
    if (!myAnalyzeAlways)
      ++myRequestedFrames;
  }
  return myVideoSource != nullptr ? myVideoSource->requestUpdate() : false;
}

void KxVideoAnalyzer::addDataCallback(DataCallback *functor)
{
  if (functor == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxVideoAnalyzer::addDataCallback() cannot add null functor");
    return;
  }
  std::lock_guard<KxMutex> lock(myDataCBMutex);
  myDataCallbacks.push_back(functor);
}

void KxVideoAnalyzer::remDataCallback(DataCallback *functor)
{
  if (functor == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxVideoAnalyzer::remDataCallback() cannot remove null functor");
    return;
  }
  std::lock_guard<KxMutex> lock(myDataCBMutex);
  myDataCallbacks.remove(functor);
}

void KxVideoAnalyzer::addBlobCallback(KxVideoBlobCallback *functor)
{
  if (functor == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxVideoAnalyzer::addBlobCallback() cannot add null functor");
    return;
  }
  std::lock_guard<KxMutex> lock(myBlobCBMutex);
  myBlobCallbacks.push_back(functor);
}

void KxVideoAnalyzer::remBlobCallback(KxVideoBlobCallback *functor)
{
  if (functor == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxVideoAnalyzer::remBlobCallback() cannot remove null functor");
    return;
  }
  std::lock_guard<KxMutex> lock(myBlobCBMutex);
  myBlobCallbacks.remove(functor);
}

void KxVideoAnalyzer::addSnapshotCallback(KxVideoSnapshotCallback *functor, int type)
{
  if (functor == nullptr || !validType(type))
  {
    KxLog::log(KxLog::Normal, "KxVideoAnalyzer::addSnapshotCallback() cannot add null functor");
    return;
  }
  std::lock_guard<KxMutex> lock(mySnapshotCBMutex);
  mySnapshotCallbacks[type].push_back(functor);
}

void KxVideoAnalyzer::remSnapshotCallback(KxVideoSnapshotCallback *functor, int type)
{
  if (functor == nullptr || !validType(type))
  {
    KxLog::log(KxLog::Normal, "KxVideoAnalyzer::remSnapshotCallback() cannot remove null functor");
    return;
  }
  std::lock_guard<KxMutex> lock(mySnapshotCBMutex);
  mySnapshotCallbacks[type].remove(functor);
}

void KxVideoAnalyzer::handleConfigDestroyed(KxConfig *config)
{
  if (config != nullptr && config == myConfig)
  {
    KxLog::log(KxLog::Normal, "KxVideoAnalyzer::handleConfigDestroyed() releasing config %p",
               static_cast<void *>(config));
    myConfig = nullptr;
  }
}

void KxVideoAnalyzer::registerFilter(KxImageFilter *filter)
{
  if (filter == nullptr)
    return;
  std::lock_guard<KxMutex> lock(myThreadMutex);
  const std::string name = filter->getName();
  auto it = myFilters.find(name);
  if (it != myFilters.end() && it->second != filter)
  {
    // The replaced filter may sit in the chain: it leaves it before it goes.
    myChain.remove(it->second);
    delete it->second;
  }
  myFilters[name] = filter;
}

bool KxVideoAnalyzer::addFilter(KxImageFilter *filter, bool alreadyLocked)
{
  if (filter == nullptr)
    return false;
  std::unique_lock<KxMutex> lock(myThreadMutex, std::defer_lock);
  if (!alreadyLocked)
    lock.lock();
  myChain.push_back(filter);
  myBlobFilterPosition = static_cast<int>(myChain.size());
  return true;
}

size_t KxVideoAnalyzer::getChainLength()
{
  std::lock_guard<KxMutex> lock(myThreadMutex);
  return myChain.size();
}

void KxVideoAnalyzer::setFilterName(int index, const char *name)
{
  if (index < 0 || index >= FILTER_NAME_COUNT)
    return;
  std::lock_guard<KxMutex> lock(myThreadMutex);
  snprintf(myFilterNames[index], sizeof(myFilterNames[index]), "%s", name != nullptr ? name : "");
}

std::string KxVideoAnalyzer::getFilterName(int index)
{
  if (index < 0 || index >= FILTER_NAME_COUNT)
    return std::string();
  std::lock_guard<KxMutex> lock(myThreadMutex);
  return myFilterNames[index];
}

void KxVideoAnalyzer::setDesiredAnalysisDim(int dim)
{
  std::lock_guard<KxMutex> lock(myThreadMutex);
  myDesiredAnalysisDim = dim;
}

int KxVideoAnalyzer::getCurrentAnalysisDim()
{
  std::lock_guard<KxMutex> lock(myThreadMutex);
  return myCurrentAnalysisDim;
}

void KxVideoAnalyzer::setTimeFilters(bool timeFilters)
{
  std::lock_guard<KxMutex> lock(myThreadMutex);
  myTimeFilters = timeFilters;
}

bool KxVideoAnalyzer::isSavingSnapshots(int type)
{
  std::lock_guard<KxMutex> lock(mySnapshotSettingsMutex);
  return validType(type) && mySaveSnapshot[type];
}

bool KxVideoAnalyzer::addToConfig(KxConfig *config)
{
  if (myAddedToConfig || config == nullptr)
    return false;
  myAddedToConfig = true;
  myConfig = config;
  config->addProcessFileCB(&myProcessFileCB, 0);
  processConfigFile(nullptr, 0);
  return true;
}

bool KxVideoAnalyzer::processConfigFile(char *errorBuffer, size_t errorBufferLen)
{
  std::lock_guard<KxMutex> lock(myThreadMutex);
  if (myDesiredAnalysisDim != myLastDesiredAnalysisDim ||
      myDesiredAnalysisDim != myCurrentAnalysisDim)
  {
    KxLog::log(
        KxLog::Normal,
        "KxVideoAnalyzer::processConfigFile() analysis area changed from %i to %i (current = %i)",
        myLastDesiredAnalysisDim, myDesiredAnalysisDim, myCurrentAnalysisDim);
    if (myCalibration == nullptr)
      KxLog::log(KxLog::Normal, "KxVideoAnalyzer::processConfigFile() null camera calibration ");
    else
    {
      KxLog::log(KxLog::Normal,
                 "KxVideoAnalyzer::processConfigFile() updating camera calibration info");
      if (myDesiredAnalysisDim < 0)
      {
        myCalibration->setCenterOffset(0, 0);
        myCurrentAnalysisDim = myDesiredAnalysisDim;
      }
      else if (myDesiredAnalysisDim > mySourceWidth || myDesiredAnalysisDim > mySourceHeight)
      {
        myCurrentAnalysisDim = std::min(mySourceWidth, mySourceHeight);
        KxLog::log(
            KxLog::Normal,
            "KxVideoAnalyzer::processConfigFile() invalid analysis area dim %i, using %i instead",
            myDesiredAnalysisDim, myCurrentAnalysisDim);
      }
      else
        myCurrentAnalysisDim = myDesiredAnalysisDim;
      if (myCurrentAnalysisDim >= 0)
        myCalibration->setCenterOffset((mySourceWidth - myCurrentAnalysisDim) / 2,
                                       (mySourceHeight - myCurrentAnalysisDim) / 2);
      makeArray();
      KxLog::log(KxLog::Normal, "KxVideoAnalyzer::processConfigFile() done making array");
    }
    myLastDesiredAnalysisDim = myDesiredAnalysisDim;
  }
  KxLog::log(KxLog::Normal, "KxVideoAnalyzer::processConfigFile() updating filters");
  bool foundOne = false;
  std::string unknown;
  for (int i = 0; i < FILTER_NAME_COUNT; ++i)
  {
    if (myFilterNames[i][0] == '\0')
      continue;
    auto it = myFilters.find(myFilterNames[i]);
    if (it == myFilters.end())
    {
      KxLog::log(KxLog::Normal,
                 "KxVideoAnalyzer::processConfigFile() could not find filter for %s (at %i)",
                 myFilterNames[i], i);
      if (unknown.empty())
        unknown = myFilterNames[i];
      continue;
    }
    if (!foundOne)
    {
      foundOne = true;
      myChain.clear();
      myBlobFilterPosition = 0;
    }
    addFilter(it->second, true);
  }
  KxLog::log(KxLog::Normal, "KxVideoAnalyzer::processConfigFile() done");
  if (!unknown.empty())
  {
    if (errorBuffer != nullptr && errorBufferLen > 0)
      snprintf(errorBuffer, errorBufferLen, "invalid filter name: %s", unknown.c_str());
    return false;
  }
  return true;
}

void KxVideoAnalyzer::setRawData(unsigned char *frame, int width, int height, KxTime time)
{
  if (frame == nullptr)
    return;
  std::lock_guard<KxMutex> lock(myThreadMutex);
  if (width > 0 && height > 0 && (width != mySourceWidth || height != mySourceHeight))
  {
    KxLog::log(KxLog::Normal,
               "KxVideoAnalyzer::setRawData dimensions changed, new = %i x %i old = %i x %i", width,
               height, mySourceWidth, mySourceHeight);
    mySourceWidth = width;
    mySourceHeight = height;
    if (myDesiredAnalysisDim >= 0 &&
        (myDesiredAnalysisDim != myCurrentAnalysisDim || myCurrentAnalysisDim > width ||
         myCurrentAnalysisDim > height))
    {
      KxLog::log(KxLog::Normal,
                 "KxVideoAnalyzer::setRawData() checking analysis area dimensions, desired = %i "
                 "current = %i",
                 myDesiredAnalysisDim, myCurrentAnalysisDim);
      if (myDesiredAnalysisDim < width && myDesiredAnalysisDim < height)
      {
        myCurrentAnalysisDim = myDesiredAnalysisDim;
        KxLog::log(
            KxLog::Normal,
            "KxVideoAnalyzer::setRawData() reset dim because it is smaller than given image size");
      }
      else
      {
        myCurrentAnalysisDim = std::min(width, height);
        KxLog::log(KxLog::Normal, "KxVideoAnalyzer::setRawData() reset dim to be minimum");
      }
      if (myCalibration != nullptr)
        myCalibration->setCenterOffset((width - myCurrentAnalysisDim) / 2,
                                       (height - myCurrentAnalysisDim) / 2);
    }
    makeArray();
    KxLog::log(KxLog::Normal, "KxVideoAnalyzer::setRawData made new array");
  }
  if (!myAnalyzeAlways)
  {
    if (myRequestedFrames <= 0)
      return;
    --myRequestedFrames;
  }
  myLastFrameTime = time;
  if (width <= 0 || height <= 0)
    return;
  if (myCurrentAnalysisDim < 0)
  {
    const size_t size = static_cast<size_t>(myBytesPerPixel) * width * height;
    if (size > myRawImage.size())
      return; // only a frame of the size given last fits the buffers
    memcpy(myRawImage.data(), frame, size);
  }
  else
  {
    if (myCurrentAnalysisDim > width || myCurrentAnalysisDim > height)
    {
      KxLog::log(KxLog::Terse,
                 "KxVideoAnalysis::setRawData() analysis area dim (%i) too big (%i x %i)",
                 myCurrentAnalysisDim, width, height);
      myCurrentAnalysisDim = std::min(width, height);
      makeArray();
      KxLog::log(KxLog::Terse, "KxVideoAnalysis::setRawData() made array with new dim %i",
                 myCurrentAnalysisDim);
    }
    const int dim = myCurrentAnalysisDim;
    const size_t rowBytes = static_cast<size_t>(dim) * 3;
    if (static_cast<size_t>(dim) * rowBytes > myRawImage.size())
      return;
    for (int i = 0; i < dim; ++i)
    {
      const unsigned char *in =
          frame + ((static_cast<size_t>((height - dim) / 2 + i) * width) + (width - dim) / 2) * 3;
      memcpy(myRawImage.data() + i * rowBytes, in, rowBytes);
    }
  }
  myNewFrame = true;
}

bool KxVideoAnalyzer::runFilters(KxImageBlobList *blobs, bool *imageGiven, unsigned char **imageOut)
{
  unsigned char *in = myRawImage.data();
  unsigned char *out = nullptr;
  bool ok = true;
  int index = 0;
  for (auto it = myChain.begin(); ok && it != myChain.end(); ++it, ++index)
  {
    KxImageFilter *filter = *it;
    if (myTimeFilters)
      myFilterTimer.setToNow();
    if (myBytesPerPixel == 3)
      out = filter->filter(getWidth(), getHeight(), in);
    else
      KxLog::log(KxLog::Normal, "KxVideoAnalyzer did not run filter, myBytesPerPixel = %i",
                 myBytesPerPixel);
    if (myTimeFilters)
      KxLog::log(KxLog::Normal, "KxVideoAnalyzer filter %s took %i msecs", filter->getName(),
                 myFilterTimer.elapsedMsec());
    in = out;
    if (out == nullptr)
    {
      KxLog::log(KxLog::Normal, "KxVideoAnalyzer filter %s failed", filter->getName());
      ok = false;
    }
    else if (index + 1 == myBlobFilterPosition && filter->hasBlobs() && blobs != nullptr)
      *blobs = filter->getBlobs();
  }
  if (imageOut != nullptr)
    *imageOut = in;
  if (imageGiven != nullptr)
    *imageGiven = (imageOut != nullptr);
  return ok;
}

void KxVideoAnalyzer::saveSnapshot(int type, const char *name, const unsigned char *image,
                                   int width, int height, char *fileName, size_t fileNameSize)
{
  if (KxUtil::isStrEmpty(name) || image == nullptr || fileName == nullptr || fileNameSize == 0 ||
      !validType(type))
  {
    KxLog::log(KxLog::Normal,
               "KxVideoAnalyzer::saveSnapshot() parameter error, snapshot not saved");
    return;
  }
  if (mySnapshotDir[type].empty())
  {
    KxLog::log(
        KxLog::Normal,
        "KxVideoAnalyzer::saveSnapshot() snapshot directory not specified, snapshot not saved");
    return;
  }
  snprintf(fileName, fileNameSize, "%s_%lld.%03lld.jpg", name,
           static_cast<long long>(myLastFrameTime.getSec()),
           static_cast<long long>(myLastFrameTime.getMSec()));
  const std::string path = mySnapshotDir[type] + fileName;
  const int bytes = compressJpeg(myJpegBuffer.data(), image, width, height, 97, 3);
  KxAtomicFile file(path);
  if (bytes <= 0 || !file.open() || !file.write(myJpegBuffer.data(), static_cast<size_t>(bytes)) ||
      !file.commit())
  {
    KxLog::log(KxLog::Terse, "Error saving snapshot; %s could not be opened", path.c_str());
    fileName[0] = '\0';
  }
}

void KxVideoAnalyzer::setSaveSnapshot(bool save, int type)
{
  if (!validType(type))
    return;
  {
    std::lock_guard<KxMutex> lock(mySnapshotSettingsMutex);
    if (save)
    {
      if (++mySnapshotRequests[type] > 1)
      {
        KxLog::log(KxLog::Normal,
                   "KxVideoAnalyzer::setSaveSnapshot: Not starting saving of snapshots, since no "
                   "save still requested (%d)",
                   mySnapshotRequests[type]);
        return;
      }
    }
    else
    {
      // Unmatched stops do not build up a debt of starts.
      if (mySnapshotRequests[type] > 0)
        --mySnapshotRequests[type];
      if (mySnapshotRequests[type] > 0)
      {
        KxLog::log(KxLog::Normal,
                   "KxVideoAnalyzer::setSaveSnapshot: Not stopping saving of snapshots, since some "
                   "save still requested (%d)",
                   mySnapshotRequests[type]);
        return;
      }
    }
    if (mySaveSnapshot[type] == save)
      return;
    mySaveSnapshot[type] = save;
  }
  if (save)
  {
    KxLog::log(KxLog::Normal, "KxVideoAnalyzer::setSaveSnapshot: Saving snapshots");
    mySavingStartedList.invoke();
  }
  else
  {
    KxLog::log(KxLog::Normal, "KxVideoAnalyzer::setSaveSnapshot: Not saving snapshots");
    mySavingStoppedList.invoke();
  }
}

void KxVideoAnalyzer::analyze()
{
  std::lock_guard<KxMutex> lock(myThreadMutex);
  if (!myNewFrame)
    return;
  char names[SNAPSHOT_TYPES][512];
  names[0][0] = names[1][0] = '\0';
  bool save[SNAPSHOT_TYPES];
  {
    std::lock_guard<KxMutex> settings(mySnapshotSettingsMutex);
    save[0] = mySaveSnapshot[0];
    save[1] = mySaveSnapshot[1];
  }
  const int width = getWidth();
  const int height = getHeight();
  if (save[RAW_DATA_SNAPSHOT])
    saveSnapshot(RAW_DATA_SNAPSHOT, "snapshot", myRawImage.data(), width, height, names[0],
                 sizeof(names[0]));
  KxImageBlobList blobs;
  bool imageGiven = false;
  const bool ok = runFilters(&blobs, &imageGiven, &myLastOutput);
  if (imageGiven)
    myNewFrame = false;
  if (ok)
  {
    if (save[ANALYZED_SNAPSHOT])
      saveSnapshot(ANALYZED_SNAPSHOT, "analyzed", myLastOutput, width, height, names[1],
                   sizeof(names[1]));
    {
      std::lock_guard<KxMutex> cb(myDataCBMutex);
      for (DataCallback *functor : myDataCallbacks)
        functor->invoke(myLastOutput, width, height, myLastFrameTime);
    }
    for (int type = 0; type < SNAPSHOT_TYPES; ++type)
    {
      if (!save[type] || names[type][0] == '\0')
        continue;
      std::lock_guard<KxMutex> cb(mySnapshotCBMutex);
      for (KxVideoSnapshotCallback *functor : mySnapshotCallbacks[type])
        functor->invoke(names[type], mySnapshotDir[type].c_str(), myLastFrameTime);
    }
    {
      std::lock_guard<KxMutex> cb(myBlobCBMutex);
      for (KxVideoBlobCallback *functor : myBlobCallbacks)
        functor->invoke(blobs, width, height, myLastFrameTime);
    }
  }
  for (KxImageBlob *blob : blobs)
    delete blob;
}

void *KxVideoAnalyzer::runThread(void *)
{
  threadStarted();
  // A second's grace for the source to start; cut short by a stop.
  for (int i = 0; i < 50 && getRunning(); ++i)
    KxUtil::sleepMilliseconds(20);
  while (getRunning())
  {
    if (isAvailable())
      analyze();
    KxUtil::sleepMilliseconds(20);
  }
  threadFinished();
  return nullptr;
}
