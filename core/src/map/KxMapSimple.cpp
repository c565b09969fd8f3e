#include "map/KxMapSimple.h"

#include "base/KxLog.h"
#include "base/KxMD5Calculator.h"
#include "config/KxArgumentBuilder.h"
#include "config/KxFileParser.h"
#include "map/KxMapChangedHelper.h"
#include "map/KxMapObjects.h"
#include "map/KxMapScan.h"
#include "map/KxMapSupplement.h"
#include "KxMapBlockWriter.h"
#include "KxMapText.h"

#include <cstring>
#include <strings.h>

namespace
{
const char *const CATEGORIES[] = {"2D-Map", "2D-Map-Ex", "2D-Map-Ex2", "2D-Map-Ex3", "2D-Map-Ex4"};

bool isDefaultType(const std::string &type)
{
  return type.empty() || strcasecmp(type.c_str(), "MainLaser") == 0;
}
} // namespace

namespace
{
const char *const BAD_POSITION = "KxMapSimple::addToCallbackList invalid position (%i)";
const char *const NULL_ADD = "KxMapSimple::addToCallbackList cannot add null functor";
const char *const NULL_REMOVE = "KxMapSimple::remFromCallbackList cannot remove null functor";
} // namespace

KxMapSimple::KxMapSimple(const char *baseDirectory, const char *tempDirectory,
                         const char *mutexName)
    : myMutex(true), myChecksumCalculator(new KxMD5Calculator()),
      myBaseDirectory(baseDirectory ? baseDirectory : ""),
      myPreWriteCBList(BAD_POSITION, NULL_ADD, NULL_REMOVE),
      myPostWriteCBList(BAD_POSITION, NULL_ADD, NULL_REMOVE),
      myIsTempDirectory(tempDirectory != nullptr),
      myTempDirectory(tempDirectory ? tempDirectory : ""),
      myMapChangedHelper(new KxMapChangedHelper()), myMapInfo(new KxMapInfo(nullptr, 0, nullptr)),
      myMapObjects(new KxMapObjects("Cairn:")), myMapSupplement(new KxMapSupplement()),
      myInactiveInfo(new KxMapInfo(nullptr, 0, "_")),
      myInactiveObjects(new KxMapObjects("_Cairn:")),
      myChildObjects(new KxMapObjects("ChildCairn:")),
      myHandleMapCategoryCB(this, &KxMapSimple::handleMapCategory),
      myHandleSourcesCB(this, &KxMapSimple::handleSources),
      myHandleDataIntroCB(this, &KxMapSimple::handleDataIntro),
      myHandleRemainderCB(this, &KxMapSimple::handleRemainder)
{
  if (myIsTempDirectory)
  {
    KxUtil::appendSlash(myTempDirectory);
    KxUtil::fixSlashes(myTempDirectory);
  }
  myMutex.setLogName(mutexName != nullptr ? mutexName : "KxMapSimple::myMutex");
  for (const char *category : CATEGORIES)
    myMapCategoryList.push_back(category);
  myMapCategory = "2D-Map";
  myScanTypeList.push_back("");
  myTypeToScanMap[""].reset(new KxMapScan(""));
  myLastInfoChangeCount = myMapInfo->getChangeCount();
  myLastObjectsChangeCount = myMapObjects->getChangeCount();
  myLastSupplementChangeCount = myMapSupplement->getChangeCount();
  scansChangedSinceLastSeen(true);
  reset();
}

KxMapSimple::KxMapSimple(const KxMapSimple &other)
    : KxMapInterface(), myMutex(true), myMapCategoryList(other.myMapCategoryList),
      myMapCategory(other.myMapCategory),
      myChecksumCalculator(other.myChecksumCalculator ? new KxMD5Calculator() : nullptr),
      myBaseDirectory(other.myBaseDirectory), myFileName(other.myFileName),
      myReadFileStat(other.myReadFileStat), myPreWriteCBList(BAD_POSITION, NULL_ADD, NULL_REMOVE),
      myPostWriteCBList(BAD_POSITION, NULL_ADD, NULL_REMOVE),
      myIsTempDirectory(other.myIsTempDirectory), myTempDirectory(other.myTempDirectory),
      myMapId(other.myMapId), myAuxFlag(other.myAuxFlag), myFileNameFlag(other.myFileNameFlag),
      myMapChangedHelper(new KxMapChangedHelper()),
      myLoadingGotMapCategory(other.myLoadingGotMapCategory),
      myLoadingDataStarted(other.myLoadingDataStarted),
      myLoadingLinesAndDataStarted(other.myLoadingLinesAndDataStarted),
      myMapInfo(new KxMapInfo(*other.myMapInfo)),
      myMapObjects(new KxMapObjects(*other.myMapObjects)),
      myMapSupplement(new KxMapSupplement(*other.myMapSupplement)),
      myScanTypeList(other.myScanTypeList), myInactiveInfo(new KxMapInfo(*other.myInactiveInfo)),
      myInactiveObjects(new KxMapObjects(*other.myInactiveObjects)),
      myChildObjects(new KxMapObjects(*other.myChildObjects)),
      myTimeMapInfoChanged(other.myTimeMapInfoChanged),
      myTimeMapObjectsChanged(other.myTimeMapObjectsChanged),
      myTimeMapScanChanged(other.myTimeMapScanChanged),
      myTimeMapSupplementChanged(other.myTimeMapSupplementChanged),
      myHandleMapCategoryCB(this, &KxMapSimple::handleMapCategory),
      myHandleSourcesCB(this, &KxMapSimple::handleSources),
      myHandleDataIntroCB(this, &KxMapSimple::handleDataIntro),
      myHandleRemainderCB(this, &KxMapSimple::handleRemainder),
      myLastInfoChangeCount(other.myLastInfoChangeCount),
      myLastObjectsChangeCount(other.myLastObjectsChangeCount),
      myLastSupplementChangeCount(other.myLastSupplementChangeCount),
      myLastScanChanges(other.myLastScanChanges), myReserveLimitPoints(other.myReserveLimitPoints),
      myReserveLimitLines(other.myReserveLimitLines)
{
  myMutex.setLogName("KxMapSimple::myMutex");
  myMapId.log("KxMapSimple::copy_ctor");
  for (const auto &entry : other.myTypeToScanMap)
    myTypeToScanMap[entry.first].reset(entry.second ? new KxMapScan(*entry.second) : nullptr);
  if (other.mySummaryScan != nullptr)
    mySummaryScan.reset(new KxMapScan(*other.mySummaryScan));
  reset();
}

KxMapSimple::~KxMapSimple()
{
  if (myIsReadingFile)
  {
    KxLog::log(KxLog::Normal, "KxMapSimple::dtor() map file is being read");
    // The read checks this flag before every line, header lines included;
    // its parser may be replaced meanwhile, so it is not touched here.
    myIsCancelReading = true;
    // Wait for the read to stop for good: its parts must outlive it.
    std::unique_lock<std::mutex> guard(myReadingMutex);
    while (myIsReadingFile)
      myReadingDone.wait(guard);
  }
  // A reader that just cleared its flag may still be releasing the lock.
  {
    std::lock_guard<KxMutex> guard(myMutex);
  }
  for (KxArgumentBuilder *line : myRemainderList)
    delete line;
  if (myReplacedCloser.joinable())
    myReplacedCloser.join();
}

void KxMapSimple::markReadingDone()
{
  std::lock_guard<std::mutex> guard(myReadingMutex);
  myIsReadingFile = false;
  myReadingDone.notify_all();
}

std::string KxMapSimple::createRealFileName(std::string &realFileName, const char *fileName)
{
  realFileName = buildRealFileName(myBaseDirectory.c_str(), fileName, myFileNameFlag);
  return realFileName;
}

void KxMapSimple::clearCachesAndRemainder()
{
  myMapObjectParamsMap.clear();
  for (KxArgumentBuilder *line : myRemainderList)
    delete line;
  myRemainderList.clear();
}

void KxMapSimple::clear()
{
  std::lock_guard<KxMutex> guard(myMutex);
  myFileName.clear();
  myMapId = KxMapId();
  myMapId.log("KxMapSimple::clear");
  clearParts(false);
  mapChanged();
}

KxMapInterface *KxMapSimple::clone()
{
  return new KxMapSimple(*this);
}

bool KxMapSimple::setScanTypes(const std::list<std::string> &scanTypeList)
{
  return createScans(scanTypeList);
}

int KxMapSimple::lock()
{
  return myMutex.lock();
}
int KxMapSimple::tryLock()
{
  return myMutex.tryLock();
}
int KxMapSimple::unlock()
{
  return myMutex.unlock();
}

bool KxMapSimple::createScans(const std::list<std::string> &scanTypeList)
{
  if (scanTypeList.empty())
  {
    KxLog::log(KxLog::Normal, "KxMapSimple::createScans() scan type list must be non-empty");
    return false;
  }
  if (scanTypeList.size() > 1)
  {
    std::list<std::string> seen;
    for (const std::string &name : scanTypeList)
    {
      bool bad = false;
      if (name.empty())
      {
        KxLog::log(
            KxLog::Normal,
            "KxMapSimple::createScans() empty scan name is valid only when there is one scan type");
        bad = true;
      }
      else if (KxUtil::listContains(name.c_str(), seen, true))
      {
        KxLog::log(KxLog::Normal,
                   "KxMapSimple::createScans() duplicate scan names are not allowed (%s)",
                   name.c_str());
        bad = true;
      }
      if (bad)
      {
        KxLog::log(KxLog::Terse, "KxMapSimple error setting up map for multiple scan types");
        return false;
      }
      seen.push_back(name);
    }
  }
  mySummaryScan.reset();
  myScanTypeList.clear();
  for (auto &entry : myTypeToScanMap)
  {
    if (entry.second == nullptr)
      continue;
    entry.second->remFromFileParser(myLoadingParser.get());
    entry.second->remExtraFromFileParser(myLoadingParser.get());
    if (myLoadingScan == entry.second.get())
      myLoadingScan = nullptr;
  }
  myTypeToScanMap.clear();
  for (const std::string &name : scanTypeList)
  {
    std::unique_ptr<KxMapScan> &scan = myTypeToScanMap[name];
    scan.reset(new KxMapScan(name.c_str()));
    scan->setReserveLimit(myReserveLimitPoints, myReserveLimitLines);
    myScanTypeList.push_back(name);
  }
  if (myScanTypeList.size() > 1)
    mySummaryScan.reset(new KxMapScan(nullptr));
  return true;
}

KxMapScan *KxMapSimple::getScan(const char *scanType)
{
  if (scanType == nullptr)
  {
    if (mySummaryScan != nullptr)
      return mySummaryScan.get();
    scanType = "";
  }
  auto it = myTypeToScanMap.find(scanType);
  if (it != myTypeToScanMap.end())
    return it->second.get();
  if (scanType[0] == '\0' && !myScanTypeList.empty())
  {
    auto first = myTypeToScanMap.find(myScanTypeList.front());
    return first == myTypeToScanMap.end() ? nullptr : first->second.get();
  }
  return nullptr;
}

const char *KxMapSimple::getMapCategory()
{
  if (strcasecmp(myMapCategory.c_str(), "2D-Map-Ex") == 0 && myScanTypeList.size() == 1 &&
      isDefaultType(myScanTypeList.front()))
    myMapCategory = "2D-Map";
  return myMapCategory.c_str();
}

bool KxMapSimple::getMapId(KxMapId *mapId, bool isInternalCall)
{
  if (mapId == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxMapSimple::getMapId() null map ID param");
    return false;
  }
  std::unique_lock<KxMutex> guard(myMutex, std::defer_lock);
  if (!isInternalCall)
    guard.lock();
  *mapId = myMapId;
  return true;
}

bool KxMapSimple::calculateChecksum(unsigned char *digestBuffer, size_t digestBufferLength)
{
  if (digestBuffer == nullptr || digestBufferLength < 16)
    return false;
  std::lock_guard<KxMutex> guard(myMutex);
  std::unique_ptr<KxMD5Calculator> temporary;
  KxMD5Calculator *calculator = myChecksumCalculator.get();
  if (calculator == nullptr)
  {
    temporary.reset(new KxMD5Calculator());
    calculator = temporary.get();
  }
  memset(digestBuffer, 0, digestBufferLength);
  calculator->reset();
  KxMapBlockWriter blocks(
      {[calculator](const char *data, size_t length) { calculator->appendBytes(data, length); }});
  writeToFunctor(&blocks, "\n");
  blocks.flush();
  memcpy(digestBuffer, calculator->getDigest(), 16);
  return true;
}

bool KxMapSimple::takeReadChecksumIfWriterForm(unsigned char *digestBuffer,
                                               size_t digestBufferLength)
{
  std::lock_guard<KxMutex> guard(myMutex);
  std::unique_ptr<ReadForm> form = std::move(myReadForm);
  if (form == nullptr || digestBuffer == nullptr || digestBufferLength < 16)
    return false;
  // The scans as read: every one unchanged since...
  size_t scans = 0;
  for (auto &entry : myTypeToScanMap)
    if (entry.second != nullptr)
    {
      if (scans >= form->scanStamps.size() || form->scanStamps[scans].first != entry.first ||
          form->scanStamps[scans].second != entry.second->getChangeCount())
        return false;
      ++scans;
    }
  if (scans != form->scanStamps.size())
    return false;
  // ...with the sections the writer writes, in its order, each whole.
  std::vector<ReadSection> expected;
  for (int isLines = 1; isLines >= 0; --isLines)
    for (const std::string &type : myScanTypeList)
    {
      auto it = myTypeToScanMap.find(type);
      if (it == myTypeToScanMap.end() || it->second == nullptr)
        continue;
      KxMapScan *scan = it->second.get();
      const size_t count = isLines ? scan->getLineCount() : scan->getPointCount();
      // A scan without lines writes no line section; points always have one.
      if (isLines && count == 0)
        continue;
      expected.push_back(ReadSection{
          scan->getScanType(), isLines == 1,
          std::string(isLines ? scan->getLinesKeyword() : scan->getPointsKeyword()) + "\n", count});
    }
  if (expected.size() != form->sections.size())
    return false;
  for (size_t i = 0; i < expected.size(); ++i)
  {
    const ReadSection &a = expected[i];
    const ReadSection &b = form->sections[i];
    if (a.scanType != b.scanType || a.isLines != b.isLines || a.keywordLine != b.keywordLine ||
        a.count != b.count)
      return false;
  }
  // The lines before the sections as the writer gives them.
  std::string head;
  head.reserve(form->head.size());
  KxMapBlockWriter blocks(
      {[&head](const char *data, size_t length) { head.append(data, length); }});
  writeHeadToFunctor(&blocks, "\n");
  blocks.flush();
  if (head != form->head)
    return false;
  memset(digestBuffer, 0, digestBufferLength);
  memcpy(digestBuffer, form->digest, 16);
  return true;
}

void KxMapSimple::setBaseDirectory(const char *baseDirectory)
{
  myBaseDirectory = baseDirectory ? baseDirectory : "";
}

const char *KxMapSimple::getTempDirectory()
{
  return myIsTempDirectory ? myTempDirectory.c_str() : nullptr;
}

void KxMapSimple::setTempDirectory(const char *tempDirectory)
{
  myIsTempDirectory = tempDirectory != nullptr;
  myTempDirectory = tempDirectory ? tempDirectory : "";
}

bool KxMapSimple::refresh()
{
  KxLog::log(KxLog::Terse, "KxMapSimple::refresh() not implemented");
  return true;
}

KxArgumentBuilder *KxMapSimple::findMapObjectParamInfo(const char *objectType)
{
  if (objectType == nullptr || objectType[0] == '\0')
    return nullptr;
  auto cached = myMapObjectParamsMap.find(objectType);
  if (cached != myMapObjectParamsMap.end())
    return cached->second.get();
  const std::list<KxArgumentBuilder *> *lines = myMapInfo->getInfo("CairnInfo:");
  if (lines == nullptr)
    return nullptr;
  const KxArgumentBuilder *found = nullptr;
  for (const KxArgumentBuilder *line : *lines)
  {
    if (line == nullptr)
    {
      KxLog::log(KxLog::Normal, "ZormMapInfoMinder::findObjectParams() skipping: %s", "NULL");
      continue;
    }
    if (line->getArgc() < 2 || line->getArg(1)[0] == '\0')
    {
      KxLog::log(KxLog::Normal, "ZormMapInfoMinder::findObjectParams() skipping: %s",
                 line->getFullString());
      continue;
    }
    if (KxUtil::compareNoCaseString(line->getArg(1), objectType) == 0 &&
        KxUtil::compareNoCaseString(line->getArg(0), "Params") == 0)
    {
      found = line;
      break;
    }
  }
  if (found == nullptr)
    return nullptr;
  KxArgumentBuilder *copy = new KxArgumentBuilder(*found);
  copy->compressQuoted(true);
  if (copy->getArgc() >= 2)
  {
    copy->removeArg(0);
    copy->removeArg(0, true);
  }
  myMapObjectParamsMap[objectType].reset(copy);
  return copy;
}

bool KxMapSimple::hasMapInfoArg(const char *name)
{
  return hasInfoArg("MapInfo:", name, 0, nullptr, -1);
}

bool KxMapSimple::hasRouteInfoArg(const char *name)
{
  return hasInfoArg("RouteInfo:", name, 0, nullptr, -1);
}

bool KxMapSimple::hasInfoArg(const char *infoName, const char *value, int index,
                             const char *secondValue, int secondIndex)
{
  if (infoName == nullptr || infoName[0] == '\0' || value == nullptr || value[0] == '\0' ||
      index < 0)
    return false;
  const std::list<KxArgumentBuilder *> *lines = myMapInfo->getInfo(infoName);
  if (lines == nullptr)
    return false;
  for (const KxArgumentBuilder *line : *lines)
  {
    if (line == nullptr || static_cast<size_t>(index) >= line->getArgc())
      continue;
    if (KxUtil::compareNoCaseString(line->getArg(index), value) != 0)
      continue;
    if (secondValue == nullptr || secondValue[0] == '\0' || secondIndex < 0)
      return true;
    if (static_cast<size_t>(secondIndex) < line->getArgc() &&
        KxUtil::compareNoCaseString(line->getArg(secondIndex), secondValue) == 0)
      return true;
  }
  return false;
}

// ---- callback lists -------------------------------------------------------

void KxMapSimple::addMapChangedCB(KxFunctor *functor, int priority)
{
  myMapChangedHelper->addMapChangedCB(functor, priority);
}
void KxMapSimple::remMapChangedCB(KxFunctor *functor)
{
  myMapChangedHelper->remMapChangedCB(functor);
}
void KxMapSimple::addMapChangedPathPlanningCB(KxFunctor *functor, int priority)
{
  myMapChangedHelper->addMapChangedPathPlanningCB(functor, priority);
}
void KxMapSimple::remMapChangedPathPlanningCB(KxFunctor *functor)
{
  myMapChangedHelper->remMapChangedPathPlanningCB(functor);
}
void KxMapSimple::addMapChangedLocalizationCB(KxFunctor *functor, int priority)
{
  myMapChangedHelper->addMapChangedLocalizationCB(functor, priority);
}
void KxMapSimple::remMapChangedLocalizationCB(KxFunctor *functor)
{
  myMapChangedHelper->remMapChangedLocalizationCB(functor);
}
void KxMapSimple::addPreMapChangedCB(KxFunctor *functor, int priority)
{
  myMapChangedHelper->addPreMapChangedCB(functor, priority);
}
void KxMapSimple::remPreMapChangedCB(KxFunctor *functor)
{
  myMapChangedHelper->remPreMapChangedCB(functor);
}
void KxMapSimple::setMapChangedLogLevel(int level)
{
  myMapChangedHelper->setMapChangedLogLevel(level);
}
int KxMapSimple::getMapChangedLogLevel()
{
  return myMapChangedHelper->getMapChangedLogLevel();
}

void KxMapSimple::addFirstLineCB(KxFunctor1<const char *> *functor)
{
  myFirstLineCBList.add(functor);
}

void KxMapSimple::remFirstLineCB(KxFunctor1<const char *> *functor)
{
  myFirstLineCBList.remove(functor);
}

void KxMapSimple::addPreWriteFileCB(KxFunctor *functor, int position)
{
  myPreWriteCBList.add(functor, position);
}
void KxMapSimple::remPreWriteFileCB(KxFunctor *functor)
{
  myPreWriteCBList.remove(functor);
}
void KxMapSimple::addPostWriteFileCB(KxFunctor *functor, int position)
{
  myPostWriteCBList.add(functor, position);
}
void KxMapSimple::remPostWriteFileCB(KxFunctor *functor)
{
  myPostWriteCBList.remove(functor);
}

void KxMapSimple::invokeFirstLineCallbacks(const char *line)
{
  myFirstLineCBList.forEach(
      [line](KxFunctor1<const char *> *functor)
      {
        std::string copy = line != nullptr ? line : "";
        functor->invoke(copy.c_str());
      });
}

// ---- scans --------------------------------------------------------------

KxTime KxMapSimple::getScanTimeChanged()
{
  bool first = true;
  KxTime held;
  for (auto &entry : myTypeToScanMap)
  {
    if (entry.second == nullptr)
      continue;
    KxTime t = entry.second->getTimeChanged();
    if (first || held.getSec() * 1000 + held.getMSec() > t.getSec() * 1000 + t.getMSec())
      held = t;
    first = false;
  }
  return held;
}

bool KxMapSimple::scansChangedSinceLastSeen(bool remember)
{
  std::map<std::string, std::pair<int64_t, uint64_t>, KxMapNoCaseLess> now;
  for (auto &entry : myTypeToScanMap)
  {
    if (entry.second == nullptr)
      continue;
    KxTime t = entry.second->getTimeChanged();
    now[entry.first] =
        std::make_pair(t.getSec() * 1000 + t.getMSec(), entry.second->getChangeCount());
  }
  bool changed = now != myLastScanChanges;
  if (remember)
    myLastScanChanges.swap(now);
  return changed;
}

void KxMapSimple::updateSummaryScan()
{
  if (mySummaryScan == nullptr)
    return;
  mySummaryScan->clear();
  for (auto &entry : myTypeToScanMap)
    if (entry.second != nullptr)
      mySummaryScan->mergeScan(entry.second.get(), false);
}

void KxMapSimple::updateMapFileInfo(const char *realFileName)
{
  if (KxUtil::getFileStatus(realFileName ? realFileName : "", &myReadFileStat) != 0)
    memset(&myReadFileStat, 0, sizeof(myReadFileStat));
  std::string sourceName = myMapId.getSourceName();
  std::string fileName = myMapId.getFileName();
  const unsigned char *digest =
      myChecksumCalculator != nullptr ? myChecksumCalculator->getDigest() : nullptr;
  int64_t size = myReadFileStat.st_size;
  myMapId = KxMapId(sourceName.c_str(), fileName.c_str(), digest, digest ? 16 : 0,
                    size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size),
                    static_cast<int64_t>(myReadFileStat.st_mtime));
  myMapId.log("KxMapSimple::updateMapFileInfo");
}

void KxMapSimple::setReserveLimits(size_t maxPoints, size_t maxLines)
{
  myReserveLimitPoints = maxPoints;
  myReserveLimitLines = maxLines;
  for (auto &entry : myTypeToScanMap)
    if (entry.second != nullptr)
      entry.second->setReserveLimit(maxPoints, maxLines);
}

// ---- forwarding to the parts ---------------------------------------------

int KxMapSimple::getInfoCount()
{
  return myMapInfo->getInfoCount();
}
std::list<std::string> KxMapSimple::getInfoNames()
{
  return myMapInfo->getInfoNames();
}
const std::list<KxArgumentBuilder *> *KxMapSimple::getInfo(int infoType)
{
  return myMapInfo->getInfo(infoType);
}
const std::list<KxArgumentBuilder *> *KxMapSimple::getInfo(const char *infoName)
{
  return myMapInfo->getInfo(infoName);
}
const std::list<KxArgumentBuilder *> *KxMapSimple::getMapInfo()
{
  return myMapInfo->getMapInfo();
}
bool KxMapSimple::setInfo(int infoType, const std::list<KxArgumentBuilder *> *infoList,
                          KxMapChangeDetails *changeDetails)
{
  return myMapInfo->setInfo(infoType, infoList, changeDetails);
}
bool KxMapSimple::setInfo(const char *infoName, const std::list<KxArgumentBuilder *> *infoList,
                          KxMapChangeDetails *changeDetails)
{
  return myMapInfo->setInfo(infoName, infoList, changeDetails);
}
bool KxMapSimple::setMapInfo(const std::list<KxArgumentBuilder *> *mapInfoList,
                             KxMapChangeDetails *changeDetails)
{
  return myMapInfo->setMapInfo(mapInfoList, changeDetails);
}
bool KxMapSimple::adoptInfo(const char *infoName, std::list<KxArgumentBuilder *> *infoList,
                            KxMapChangeDetails *changeDetails)
{
  return myMapInfo->adoptInfo(infoName, infoList, changeDetails);
}
void KxMapSimple::writeInfoToFunctor(KxFunctor1<const char *> *functor, const char *endOfLineChars)
{
  myMapInfo->writeInfoToFunctor(functor, endOfLineChars);
}
const char *KxMapSimple::getInfoName(int infoType)
{
  return myMapInfo->getInfoName(infoType);
}

KxMapObject *KxMapSimple::findFirstMapObject(const char *name, const char *type,
                                             bool isIncludeWithHeading)
{
  return myMapObjects->findFirstMapObject(name, type, isIncludeWithHeading);
}
KxMapObject *KxMapSimple::findMapObject(const char *name, const char *type,
                                        bool isIncludeWithHeading)
{
  return myMapObjects->findMapObject(name, type, isIncludeWithHeading);
}
std::list<KxMapObject *> KxMapSimple::findMapObjectsOfType(const char *type,
                                                           bool isIncludeWithHeading)
{
  return myMapObjects->findMapObjectsOfType(type, isIncludeWithHeading);
}
std::list<KxMapObject *> *KxMapSimple::getMapObjects()
{
  return myMapObjects->getMapObjects();
}
void KxMapSimple::setMapObjects(const std::list<KxMapObject *> *mapObjects, bool isSortedObjects,
                                KxMapChangeDetails *changeDetails)
{
  myMapObjects->setMapObjects(mapObjects, isSortedObjects, changeDetails);
}
void KxMapSimple::writeObjectListToFunctor(KxFunctor1<const char *> *functor,
                                           const char *endOfLineChars)
{
  myMapObjects->writeObjectListToFunctor(functor, endOfLineChars);
}

const char *KxMapSimple::getDisplayString(const char *scanType)
{
  if (scanType == nullptr)
  {
    KxLog::log(KxLog::Terse, "KxMapSimple::getDisplayString() summary display is not supported");
    return "";
  }
  KxMapScan *scan = getScan(scanType);
  return scan ? scan->getDisplayString() : "";
}
std::vector<KxPose> *KxMapSimple::getPoints(const char *scanType)
{
  if (scanType == nullptr)
  {
    KxLog::log(KxLog::Terse, "KxMapSimple::getPoints() summary of points is not supported");
    return nullptr;
  }
  KxMapScan *scan = getScan(scanType);
  return scan ? scan->getPoints() : nullptr;
}
KxPose KxMapSimple::getMinPos(const char *scanType)
{
  KxMapScan *scan = getScan(scanType);
  return scan ? scan->getMinPos() : KxPose();
}
KxPose KxMapSimple::getMaxPos(const char *scanType)
{
  KxMapScan *scan = getScan(scanType);
  return scan ? scan->getMaxPos() : KxPose();
}
int KxMapSimple::getNumPoints(const char *scanType)
{
  KxMapScan *scan = getScan(scanType);
  return scan ? scan->getNumPoints() : 0;
}
bool KxMapSimple::getPointsAreSorted(const char *scanType)
{
  KxMapScan *scan = getScan(scanType);
  return scan ? scan->getPointsAreSorted() : false;
}
void KxMapSimple::setPoints(const std::vector<KxPose> *points, const char *scanType,
                            bool isSortedPoints, KxMapChangeDetails *changeDetails)
{
  KxMapScan *scan = getScan(scanType);
  if (scan != nullptr)
    scan->setPoints(points, scanType, isSortedPoints, changeDetails);
}
std::vector<KxLineSegment> *KxMapSimple::getLines(const char *scanType)
{
  if (scanType == nullptr)
  {
    KxLog::log(KxLog::Terse, "KxMapSimple::getLines() summary of lines is not supported");
    return nullptr;
  }
  KxMapScan *scan = getScan(scanType);
  return scan ? scan->getLines() : nullptr;
}
KxPose KxMapSimple::getLineMinPos(const char *scanType)
{
  KxMapScan *scan = getScan(scanType);
  return scan ? scan->getLineMinPos() : KxPose();
}
KxPose KxMapSimple::getLineMaxPos(const char *scanType)
{
  KxMapScan *scan = getScan(scanType);
  return scan ? scan->getLineMaxPos() : KxPose();
}
int KxMapSimple::getNumLines(const char *scanType)
{
  KxMapScan *scan = getScan(scanType);
  return scan ? scan->getNumLines() : 0;
}
bool KxMapSimple::getLinesAreSorted(const char *scanType)
{
  KxMapScan *scan = getScan(scanType);
  return scan ? scan->getLinesAreSorted() : false;
}
void KxMapSimple::setLines(const std::vector<KxLineSegment> *lines, const char *scanType,
                           bool isSortedLines, KxMapChangeDetails *changeDetails)
{
  KxMapScan *scan = getScan(scanType);
  if (scan != nullptr)
    scan->setLines(lines, scanType, isSortedLines, changeDetails);
}
int KxMapSimple::getResolution(const char *scanType)
{
  KxMapScan *scan = getScan(scanType);
  return scan ? scan->getResolution() : 0;
}
void KxMapSimple::setResolution(int resolution, const char *scanType,
                                KxMapChangeDetails *changeDetails)
{
  KxMapScan *scan = getScan(scanType);
  if (scan != nullptr)
    scan->setResolution(resolution, scanType, changeDetails);
}
void KxMapSimple::writeSummaryToFunctor(KxFunctor1<const char *> *functor,
                                        const char *endOfLineChars, const char *scanType)
{
  KxMapScan *scan = getScan(scanType);
  if (scan != nullptr)
    scan->writeSummaryToFunctor(functor, endOfLineChars, scanType);
}
void KxMapSimple::passPointsToFunctor(KxFunctor2<int, std::vector<KxPose> *> *functor,
                                      const char *scanType,
                                      KxFunctor1<const char *> *keywordFunctor)
{
  KxMapScan *scan = getScan(scanType);
  if (scan != nullptr)
    scan->passPointsToFunctor(functor, scanType, keywordFunctor);
}
void KxMapSimple::passLinesToFunctor(KxFunctor2<int, std::vector<KxLineSegment> *> *functor,
                                     const char *scanType, KxFunctor1<const char *> *keywordFunctor)
{
  KxMapScan *scan = getScan(scanType);
  if (scan != nullptr)
    scan->passLinesToFunctor(functor, scanType, keywordFunctor);
}

bool KxMapSimple::addToFileParser(KxFileParser *fileParser)
{
  KxLog::log(KxLog::Normal, "KxMapSimple::addToFileParser: called");
  if (myTypeToScanMap.empty())
  {
    KxLog::log(KxLog::Terse, "KxMapSimple::addToFileParser() error: no scans in map");
    return false;
  }
  bool ok = true;
  for (auto &entry : myTypeToScanMap)
    if (entry.second == nullptr || !entry.second->addToFileParser(fileParser))
      ok = false;
  return ok;
}

bool KxMapSimple::remFromFileParser(KxFileParser *fileParser)
{
  if (myTypeToScanMap.empty())
  {
    KxLog::log(KxLog::Normal, "KxMapSimple::remFromFileParser: called");
    return false;
  }
  bool ok = true;
  for (auto &entry : myTypeToScanMap)
    if (entry.second == nullptr || !entry.second->remFromFileParser(fileParser))
      ok = false;
  return ok;
}

bool KxMapSimple::readDataPoint(char *line)
{
  if (myLoadingScan == nullptr)
    return false;
  return myLoadingScan->readDataPoint(line);
}

bool KxMapSimple::readLineSegment(char *line)
{
  if (myLoadingScan == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxMapSimple::readLineSegment() NULL loading scan for '%s'",
               line ? line : "");
    return false;
  }
  return myLoadingScan->readLineSegment(line);
}

void KxMapSimple::loadDataPoint(double x, double y)
{
  if (myLoadingScan != nullptr)
    myLoadingScan->loadDataPoint(x, y);
}

void KxMapSimple::loadLineSegment(double x1, double y1, double x2, double y2)
{
  if (myLoadingScan != nullptr)
    myLoadingScan->loadLineSegment(x1, y1, x2, y2);
}

bool KxMapSimple::hasOriginLatLongAlt()
{
  return myMapSupplement->hasOriginLatLongAlt();
}
KxPose KxMapSimple::getOriginLatLong()
{
  return myMapSupplement->getOriginLatLong();
}
double KxMapSimple::getOriginAltitude()
{
  return myMapSupplement->getOriginAltitude();
}
void KxMapSimple::setOriginLatLongAlt(bool hasOriginLatLong, const KxPose &originLatLong,
                                      double altitude, KxMapChangeDetails *changeDetails)
{
  myMapSupplement->setOriginLatLongAlt(hasOriginLatLong, originLatLong, altitude, changeDetails);
}
void KxMapSimple::writeSupplementToFunctor(KxFunctor1<const char *> *functor,
                                           const char *endOfLineChars)
{
  myMapSupplement->writeSupplementToFunctor(functor, endOfLineChars);
}
