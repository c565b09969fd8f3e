// In-memory updates of a map and the change announcement.

#include "map/KxMapSimple.h"

#include "base/KxLog.h"
#include "base/KxMD5Calculator.h"
#include "config/KxArgumentBuilder.h"
#include "config/KxFileParser.h"
#include "map/KxMapChangeDetails.h"
#include "map/KxMapChangedHelper.h"
#include "map/KxMapFileLineSet.h"
#include "map/KxMapObjects.h"
#include "map/KxMapScan.h"
#include "map/KxMapSupplement.h"

#include <cstring>
#include <strings.h>

namespace
{
int64_t millis(const KxTime &t)
{
  return t.getSec() * 1000 + t.getMSec();
}
} // namespace

bool KxMapSimple::set(KxMapInterface *other)
{
  if (other == nullptr)
    return false;
  // Copying a map onto itself would free the scans it copies from.
  if (other == this)
    return true;
  if (other->getInfoCount() != myMapInfo->getInfoCount())
    return false;
  std::lock_guard<KxMutex> guard(myMutex);
  const char *base = other->getBaseDirectory();
  myBaseDirectory = base ? base : "";
  const char *name = other->getFileName();
  myFileName = name ? name : "";
  myReadFileStat = other->getReadFileStat();
  const char *temp = other->getTempDirectory();
  myIsTempDirectory = temp != nullptr;
  myTempDirectory = temp ? temp : "";
  other->getMapId(&myMapId, false);
  myMapId.log("KxMapSimple::set");
  myLoadingDataStarted = other->isLoadingDataStarted();
  myLoadingLinesAndDataStarted = other->isLoadingLinesAndDataStarted();

  std::list<std::string> infoNames = other->getInfoNames();
  for (const std::string &infoName : infoNames)
    myMapInfo->setInfo(infoName.c_str(), other->getInfo(infoName.c_str()), nullptr);
  myMapObjects->setMapObjects(other->getMapObjects(), true, nullptr);
  createScans(other->getScanTypes());
  for (const std::string &type : myScanTypeList)
  {
    const char *t = type.c_str();
    KxMapScan *scan = getScan(t);
    if (scan == nullptr)
      continue;
    scan->setPoints(other->getPoints(t), t, other->getPointsAreSorted(t), nullptr);
    scan->setLines(other->getLines(t), t, other->getLinesAreSorted(t), nullptr);
    scan->setResolution(other->getResolution(t), t, nullptr);
  }
  myMapSupplement->setOriginLatLongAlt(other->hasOriginLatLongAlt(), other->getOriginLatLong(),
                                       other->getOriginAltitude(), nullptr);
  KxMapInfo *otherInactive = other->getInactiveInfo();
  if (otherInactive != nullptr)
    for (const std::string &infoName : infoNames)
      myInactiveInfo->setInfo(infoName.c_str(), otherInactive->getInfo(infoName.c_str()), nullptr);
  if (other->getInactiveObjects() != nullptr)
    myInactiveObjects->setMapObjects(other->getInactiveObjects()->getMapObjects(), true, nullptr);
  if (other->getChildObjects() != nullptr)
    myChildObjects->setMapObjects(other->getChildObjects()->getMapObjects(), true, nullptr);
  updateSummaryScan();
  myMapObjectParamsMap.clear();
  std::list<KxArgumentBuilder *> copies;
  std::list<KxArgumentBuilder *> *remainder = other->getRemainder();
  if (remainder != nullptr)
    for (const KxArgumentBuilder *line : *remainder)
      if (line != nullptr)
        copies.push_back(new KxArgumentBuilder(*line));
  for (KxArgumentBuilder *line : myRemainderList)
    delete line;
  myRemainderList.swap(copies);
  updateMapCategory(nullptr);
  reset();
  return true;
}

bool KxMapSimple::setMapObjectParams(const char *objectType, const KxArgumentBuilder *params,
                                     KxMapChangeDetails *changeDetails)
{
  if (objectType == nullptr || objectType[0] == '\0')
    return false;
  std::list<KxArgumentBuilder *> *lines = myMapInfo->getInfoLines("CairnInfo:");
  if (lines == nullptr)
    return false;
  KxMapFileLineSet oldLines, newLines;
  if (changeDetails != nullptr)
    myMapInfo->writeInfoToLineSet("CairnInfo:", &oldLines, changeDetails);

  myMapObjectParamsMap.erase(objectType);
  if (params != nullptr)
    myMapObjectParamsMap[objectType].reset(new KxArgumentBuilder(*params));

  for (auto it = lines->begin(); it != lines->end(); ++it)
  {
    KxArgumentBuilder *line = *it;
    if (line == nullptr || line->getArgc() < 2 || line->getArg(1)[0] == '\0')
      continue;
    if (KxUtil::compareNoCaseString(line->getArg(1), objectType) == 0 &&
        KxUtil::compareNoCaseString(line->getArg(0), "Params") == 0)
    {
      delete line;
      lines->erase(it);
      break;
    }
  }

  if (params != nullptr)
  {
    KxArgumentBuilder *line = new KxArgumentBuilder(512, '\0', false, true);
    std::string text = "Params \"";
    text += objectType;
    text += "\" ";
    text += params->getFullString();
    line->addPlain(text.c_str());
    auto where = lines->end();
    for (auto it = lines->begin(); it != lines->end(); ++it)
    {
      const KxArgumentBuilder *existing = *it;
      if (existing != nullptr && existing->getArgc() >= 2 &&
          KxUtil::compareNoCaseString(existing->getArg(1), objectType) >= 0)
      {
        where = it;
        break;
      }
    }
    lines->insert(where, line);
  }
  myMapInfo->touch();
  if (changeDetails != nullptr)
  {
    myMapInfo->writeInfoToLineSet("CairnInfo:", &newLines, changeDetails);
    if (!KxMapFileLineSet::calculateChanges(
            oldLines, newLines, changeDetails->getChangedInfoLines("CairnInfo:", 0),
            changeDetails->getChangedInfoLines("CairnInfo:", 1), true))
      KxLog::log(KxLog::Normal, "KxMapInfo::setInfo() error calculating changes");
  }
  return true;
}

void KxMapSimple::setCategoryIfHigher(const char *category, const char *reason)
{
  KxLog::log(KxLog::Normal,
             "KxMapSimple::updateMapCategory() changing category to %s from %s because %s found",
             category, myMapCategory.c_str(), reason);
  myMapCategory = category;
}

void KxMapSimple::updateMapCategory(const char *)
{
  // Only the no-name form is offered: the category only ever rises here.
  if (strcasecmp(myMapCategory.c_str(), "2D-Map-Ex4") == 0)
    return;
  if (hasInfoArg("MetaInfo:", "Feature", 0, "Name=templates", 1))
    setCategoryIfHigher("2D-Map-Ex4", "templates feature");
  else if (hasInfoArg("MapInfo:", "CairnGroupType", 0, nullptr, -1))
    setCategoryIfHigher("2D-Map-Ex4", "CairnGroupType");
  else if (hasInfoArg("RouteInfo:", "MacroTemplate", 0, nullptr, -1))
    setCategoryIfHigher("2D-Map-Ex4", "MacroTemplate");
  else
  {
    const std::list<KxArgumentBuilder *> *macros = myMapInfo->getInfo("MacroInfo:");
    if (macros != nullptr && !macros->empty())
      setCategoryIfHigher("2D-Map-Ex4", "MacroInfo:");
  }
}

void KxMapSimple::setSourceFileName(const char *sourceName, const char *fileName,
                                    bool isInternalCall)
{
  std::unique_lock<KxMutex> guard(myMutex, std::defer_lock);
  if (!isInternalCall)
    guard.lock();
  myMapId.setSourceName(sourceName);
  std::string name = fileName ? fileName : "";
  const std::string &base = myBaseDirectory;
  if (!base.empty() && name.compare(0, base.size(), base) == 0)
  {
    char last = base.back();
    bool endsInSeparator = last == '/' || last == '\\';
    bool strip = false;
    size_t cut = base.size();
    if (endsInSeparator)
      strip = true;
    else if (name.size() == base.size())
      strip = true;
    else if (name[base.size()] == '/' || name[base.size()] == '\\')
    {
      // Strip only at a directory boundary: "/maps" is no prefix of
      // "/maps2/a.map".
      strip = true;
      cut = base.size() + 1;
    }
    if (strip)
    {
      name = name.substr(cut);
      KxLog::log(KxLog::Normal, "KxMapSimple::setSourceFileName(%s, %s) stripped base dir = %s",
                 sourceName ? sourceName : "", fileName ? fileName : "", name.c_str());
    }
  }
  myMapId.setFileName(name.c_str());
}

void KxMapSimple::setQuiet(bool isQuiet)
{
  KxLog::log(KxLog::Normal, "KxMapSimple::setQuiet() = %i", isQuiet ? 1 : 0);
  myIsQuietFile = isQuiet;
}

void KxMapSimple::mapChanged()
{
  mapChanged(true, true);
}

void KxMapSimple::mapChanged(bool isPathPlanningChanged, bool isLocalizationChanged)
{
  KxTime infoTime = myMapInfo->getTimeChanged();
  KxTime objectsTime = myMapObjects->getTimeChanged();
  KxTime supplementTime = myMapSupplement->getTimeChanged();
  KxTime scanTime = getScanTimeChanged();
  bool infoChanged = millis(infoTime) != millis(myTimeMapInfoChanged) ||
                     myMapInfo->getChangeCount() != myLastInfoChangeCount;
  bool objectsChanged = millis(objectsTime) != millis(myTimeMapObjectsChanged) ||
                        myMapObjects->getChangeCount() != myLastObjectsChangeCount;
  bool supplementChanged = millis(supplementTime) != millis(myTimeMapSupplementChanged) ||
                           myMapSupplement->getChangeCount() != myLastSupplementChangeCount;
  // Every scan type counts, not only the one with the earliest time.
  bool scansChanged =
      millis(scanTime) != millis(myTimeMapScanChanged) || scansChangedSinceLastSeen(false);
  if (!infoChanged && !objectsChanged && !supplementChanged && !scansChanged)
  {
    KxLog::log(KxLog::Verbose, "KxMapSimple::mapChanged(): Map was not changed");
  }
  else
  {
    KxLog::LogLevel level = static_cast<KxLog::LogLevel>(getMapChangedLogLevel());
    KxLog::log(level,
               "KxMapSimple::mapChanged() msecs-objects: %i, msecs-points: %i, msecs-mapInfo: %i "
               "msecs-supplement: %i",
               objectsChanged ? 1 : 0, scansChanged ? 1 : 0, infoChanged ? 1 : 0,
               supplementChanged ? 1 : 0);
    if (infoChanged)
      updateMapCategory(nullptr);
    if (scansChanged)
      updateSummaryScan();
    myMapChangedHelper->invokeMapChangedCallbacks(isPathPlanningChanged, isLocalizationChanged);
    KxLog::log(level, "KxMapSimple: Done calling mapChanged callbacks");
  }
  myTimeMapInfoChanged = infoTime;
  myTimeMapObjectsChanged = objectsTime;
  myTimeMapSupplementChanged = supplementTime;
  myTimeMapScanChanged = scanTime;
  myLastInfoChangeCount = myMapInfo->getChangeCount();
  myLastObjectsChangeCount = myMapObjects->getChangeCount();
  myLastSupplementChangeCount = myMapSupplement->getChangeCount();
  scansChangedSinceLastSeen(true);
}
