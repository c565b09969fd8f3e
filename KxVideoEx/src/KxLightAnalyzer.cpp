#include "KxVideoEx/KxLightAnalyzer.h"

#include "KxVideoEx/KxImageBlobSph.h"
#include "base/KxLog.h"
#include "base/KxUtil.h"

#include <cstdio>
#include <mutex>

KxLightAnalyzer::KxLightAnalyzer(KxVideoAnalyzer *videoAnalyzer, KxCameraCalibration *calibration,
                                 KxCameraPosition *position, const char *, void *extra1,
                                 void *extra2)
    : myVideoSource(videoAnalyzer != nullptr ? videoAnalyzer->getVideoSource() : nullptr),
      myVideoAnalyzer(videoAnalyzer), myCalibration(calibration), myPosition(position),
      myExtra1(extra1), myExtra2(extra2), myProcessFileCB(this, &KxLightAnalyzer::processFile),
      myRequestCB(this, &KxLightAnalyzer::requestLights),
      myLogNextCB(this, &KxLightAnalyzer::logNextBlobs), myBlobCB(this, &KxLightAnalyzer::setBlobs),
      mySnapshotCB(this, &KxLightAnalyzer::handleSnapshot)
{
  myLightProcessorName[0] = '\0';
  myMutex.setLogName("KxLightAnalyzer::myMutex");
  myLightCBMutex.setLogName("KxLightAnalyzer::myLightCBMutex");
  myProcessFileCB.setName("KxLightAnalyzer");
  if (myVideoAnalyzer != nullptr)
  {
    myVideoAnalyzer->addBlobCallback(&myBlobCB);
    myVideoAnalyzer->addSnapshotCallback(&mySnapshotCB, KxVideoAnalyzer::RAW_DATA_SNAPSHOT);
  }
  else
    KxLog::log(KxLog::Verbose,
               "KxLightAnalyzer:  Cannot create light analyzer without a video analyzer");
}

KxLightAnalyzer::~KxLightAnalyzer()
{
  if (myVideoAnalyzer == nullptr)
    return;
  if (myOwnsAnalyzer)
  {
    delete myVideoAnalyzer;
    return;
  }
  // The analyser must not call into a light analyser that is gone.
  myVideoAnalyzer->remBlobCallback(&myBlobCB);
  myVideoAnalyzer->remSnapshotCallback(&mySnapshotCB, KxVideoAnalyzer::RAW_DATA_SNAPSHOT);
}

bool KxLightAnalyzer::getAnalyzeAlways()
{
  std::lock_guard<KxMutex> lock(myMutex);
  return myAnalyzeAlways;
}

void KxLightAnalyzer::setAnalyzeAlways(bool analyzeAlways)
{
  {
    std::lock_guard<KxMutex> lock(myMutex);
    myAnalyzeAlways = analyzeAlways;
  }
  if (myOwnsAnalyzer && myVideoAnalyzer != nullptr)
    myVideoAnalyzer->setAnalyzeAlways(analyzeAlways);
}

void KxLightAnalyzer::setSaveSnapshot(bool save)
{
  if (myVideoAnalyzer != nullptr)
    myVideoAnalyzer->setSaveSnapshot(save, KxVideoAnalyzer::RAW_DATA_SNAPSHOT);
}

std::string KxLightAnalyzer::getSnapshotDir()
{
  return myVideoAnalyzer != nullptr
             ? myVideoAnalyzer->getSnapshotDir(KxVideoAnalyzer::RAW_DATA_SNAPSHOT)
             : std::string();
}

void KxLightAnalyzer::setSnapshotDir(const char *directory)
{
  if (myVideoAnalyzer != nullptr)
    myVideoAnalyzer->setSnapshotDir(directory, KxVideoAnalyzer::RAW_DATA_SNAPSHOT);
}

void KxLightAnalyzer::requestLights()
{
  if (myVideoAnalyzer == nullptr)
    return;
  {
    std::lock_guard<KxMutex> lock(myMutex);
    if (!myAnalyzeAlways)
      ++myRequestedLights;
  }
  myVideoAnalyzer->requestUpdate();
}

void KxLightAnalyzer::logNextBlobs()
{
  if (myVideoAnalyzer == nullptr)
    return;
  {
    std::lock_guard<KxMutex> lock(myMutex);
    myLogNextBlobs = true;
  }
  requestLights();
}

void KxLightAnalyzer::addLightCallback(KxVideoLightCallback *functor)
{
  if (functor == nullptr)
    return;
  std::lock_guard<KxMutex> lock(myLightCBMutex);
  myLightCallbacks.push_back(functor);
}

void KxLightAnalyzer::remLightCallback(KxVideoLightCallback *functor)
{
  if (functor == nullptr)
    return;
  std::lock_guard<KxMutex> lock(myLightCBMutex);
  myLightCallbacks.remove(functor);
}

void KxLightAnalyzer::addSnapshotCallback(KxVideoSnapshotCallback *functor)
{
  if (functor == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxLightAnalyzer::addSnapshotCallback() cannot add null functor");
    return;
  }
  std::lock_guard<KxMutex> lock(mySnapshotCBMutex);
  mySnapshotCallbacks.push_back(functor);
}

void KxLightAnalyzer::remSnapshotCallback(KxVideoSnapshotCallback *functor)
{
  if (functor == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxLightAnalyzer::remSnapshotCallback() cannot remove null functor");
    return;
  }
  std::lock_guard<KxMutex> lock(mySnapshotCBMutex);
  mySnapshotCallbacks.remove(functor);
}

KxTime KxLightAnalyzer::getLastBlobTime()
{
  std::lock_guard<KxMutex> lock(myMutex);
  return myLastBlobTime;
}

void KxLightAnalyzer::setBlobs(KxImageBlobList blobs, int width, int height, KxTime time)
{
  KxImageBlobSphList lights;
  {
    std::lock_guard<KxMutex> lock(myMutex);
    if (!myAnalyzeAlways)
    {
      if (myRequestedLights <= 0)
        return;
      --myRequestedLights;
    }
    myLastBlobTime = time;
    for (KxImageBlob *blob : blobs)
    {
      KxImageBlobSph *sph = dynamic_cast<KxImageBlobSph *>(blob);
      if (sph == nullptr)
      {
        KxLog::log(KxLog::Normal, "KxLightAnalyzer::setBlobs() unexpected blob type");
        continue;
      }
      if (myLogNextBlobs)
        sph->log();
      lights.push_back(sph);
    }
    myLogNextBlobs = false;
  }
  std::lock_guard<KxMutex> lock(myLightCBMutex);
  for (KxVideoLightCallback *functor : myLightCallbacks)
    functor->invoke(lights, width, height, time);
}

void KxLightAnalyzer::handleSnapshot(const char *fileName, const char *directory, KxTime time)
{
  std::lock_guard<KxMutex> lock(mySnapshotCBMutex);
  for (KxVideoSnapshotCallback *functor : mySnapshotCallbacks)
    functor->invoke(fileName, directory, time);
}

void KxLightAnalyzer::addLightProcessor(void *processor, const char *name)
{
  std::lock_guard<KxMutex> lock(myMutex);
  myLightProcessors.push_back(std::make_pair(processor, std::string(name != nullptr ? name : "")));
}

void KxLightAnalyzer::setLightProcessorName(const char *name)
{
  std::lock_guard<KxMutex> lock(myMutex);
  snprintf(myLightProcessorName, sizeof(myLightProcessorName), "%s", name != nullptr ? name : "");
}

bool KxLightAnalyzer::processFile()
{
  std::lock_guard<KxMutex> lock(myMutex);
  myProcessFileRan = true;
  void *found = nullptr;
  const char *foundName = nullptr;
  const char *currentName = nullptr;
  for (const auto &entry : myLightProcessors)
  {
    if (found == nullptr && KxUtil::compareNoCase(entry.second.c_str(), myLightProcessorName) == 0)
    {
      found = entry.first;
      foundName = entry.second.c_str();
    }
    if (entry.first == myCurrentLightProcessor && currentName == nullptr)
      currentName = entry.second.c_str();
  }
  if (found != myCurrentLightProcessor)
    KxLog::log(
        KxLog::Normal, "KxLightAnalyzer::processFile() changing light processor to %s (from %s)",
        foundName != nullptr ? foundName : "NULL", currentName != nullptr ? currentName : "NULL");
  return true;
}
