#include "map/KxMapChangeDetails.h"

#include "base/KxLog.h"
#include "config/KxArgumentBuilder.h"

#include <set>

KxMapChangeDetails::KxMapChangeDetails() : myMutex(true)
{
  myMutex.setLogName("KxMapChangeDetails");
  createChildTypes();
}

KxMapChangeDetails::KxMapChangeDetails(const KxMapChangeDetails &other)
    : myMutex(true), myOrigMapId(other.myOrigMapId), myNewMapId(other.myNewMapId),
      myScanTypeList(other.myScanTypeList)
{
  myMutex.setLogName("KxMapChangeDetails");
  createChildTypes();
  for (const auto &entry : other.myScanChangeDetails)
    myScanChangeDetails[entry.first] = new KxMapScanChangeDetails(*entry.second);
  for (int i = 0; i < 2; ++i)
  {
    mySupplementLines[i] = other.mySupplementLines[i];
    myObjectLines[i] = other.myObjectLines[i];
    myInfoLines[i] = other.myInfoLines[i];
  }
}

KxMapChangeDetails::~KxMapChangeDetails()
{
  for (auto &entry : myScanChangeDetails)
    delete entry.second;
}

void KxMapChangeDetails::createChildTypes()
{
  myChildTypes["MapInfo:"]["ArgDesc"] = true;
  myChildTypes["TaskInfo:"]["ArgDesc"] = true;
  myChildTypes["MacroInfo:"]["ArgDesc"] = true;
  for (const char *type : {"Task", "GoalTask", "MacroTask", "_goto", "_goalBefore", "_goalAfter",
                           "_everyBefore", "_everyAfter"})
    myChildTypes["RouteInfo:"][type] = true;
  myChildTypes["SchedTaskInfo:"]["ArgDesc"] = true;
  myChildTypes["SchedInfo:"]["Route"] = true;
  myChildTypes["SchedInfo:"]["SchedTask"] = true;
}

int KxMapChangeDetails::checkType(int changeType)
{
  if (changeType == 0 || changeType == 1)
    return changeType;
  KxLog::log(KxLog::Terse, "ASSERT: KxMapChangeDetails change type %i is not 0 or 1", changeType);
  return -1;
}

bool KxMapChangeDetails::getOrigMapId(KxMapId *mapId) const
{
  if (mapId == nullptr)
    return false;
  *mapId = myOrigMapId;
  return true;
}

void KxMapChangeDetails::setOrigMapId(const KxMapId &mapId)
{
  myOrigMapId = mapId;
  myOrigMapId.log("KxMapChangeDetails::setOrigMapId");
}

bool KxMapChangeDetails::getNewMapId(KxMapId *mapId) const
{
  if (mapId == nullptr)
    return false;
  *mapId = myNewMapId;
  return true;
}

void KxMapChangeDetails::setNewMapId(const KxMapId &mapId)
{
  myNewMapId = mapId;
  myNewMapId.log("KxMapChangeDetails::setNewMapId");
}

KxMapScanChangeDetails *KxMapChangeDetails::getScanChangeDetails(const char *scanType)
{
  if (scanType == nullptr)
    return &myNullScanChangeDetails;
  auto it = myScanChangeDetails.find(scanType);
  if (it != myScanChangeDetails.end())
    return it->second;
  KxMapScanChangeDetails *details = new KxMapScanChangeDetails;
  myScanChangeDetails[scanType] = details;
  myScanTypeList.push_back(scanType);
  if (scanType[0] == '\0')
    KxLog::log(KxLog::Verbose,
               "KxMapChangeDetails::getScanChangeDetails() adding empty scan type%s", scanType);
  return details;
}

std::vector<KxPose> *KxMapChangeDetails::getChangedPoints(int changeType, const char *scanType)
{
  int type = checkType(changeType);
  if (type < 0)
    return nullptr;
  return &getScanChangeDetails(scanType)->myPoints[type];
}

std::vector<KxLineSegment> *KxMapChangeDetails::getChangedLineSegments(int changeType,
                                                                       const char *scanType)
{
  int type = checkType(changeType);
  if (type < 0)
    return nullptr;
  return &getScanChangeDetails(scanType)->myLineSegments[type];
}

KxMapFileLineSet *KxMapChangeDetails::getChangedSummaryLines(int changeType, const char *scanType)
{
  int type = checkType(changeType);
  if (type < 0)
    return nullptr;
  return &getScanChangeDetails(scanType)->mySummaryLines[type];
}

KxMapFileLineSet *KxMapChangeDetails::getChangedSupplementLines(int changeType)
{
  int type = checkType(changeType);
  return type < 0 ? nullptr : &mySupplementLines[type];
}

KxMapFileLineSet *KxMapChangeDetails::getChangedObjectLines(int changeType)
{
  int type = checkType(changeType);
  return type < 0 ? nullptr : &myObjectLines[type];
}

KxMapFileLineSet *KxMapChangeDetails::getChangedInfoLines(const char *infoName, int changeType)
{
  if (infoName == nullptr || infoName[0] == '\0')
  {
    KxLog::log(KxLog::Normal, "KxMapChangeDetails::getChangedInfoLines() null info name");
    return nullptr;
  }
  int type = checkType(changeType);
  if (type < 0)
    return nullptr;
  return &myInfoLines[type][infoName];
}

std::list<std::string> KxMapChangeDetails::getChangedInfoNames() const
{
  std::set<std::string> names;
  for (int i = 0; i < 2; ++i)
    for (const auto &entry : myInfoLines[i])
      if (!entry.second.empty())
        names.insert(entry.first);
  return std::list<std::string>(names.begin(), names.end());
}

bool KxMapChangeDetails::isChildArg(const char *infoName, const KxArgumentBuilder *args) const
{
  if (args == nullptr || args->getArgc() == 0)
    return false;
  return isChildArg(infoName, args->getArg(0));
}

bool KxMapChangeDetails::isChildArg(const char *infoName, const char *firstArg) const
{
  if (infoName == nullptr || infoName[0] == '\0' || firstArg == nullptr || firstArg[0] == '\0')
    return false;
  auto it = myChildTypes.find(infoName);
  if (it == myChildTypes.end())
    return false;
  auto child = it->second.find(firstArg);
  return child != it->second.end() && child->second;
}

bool KxMapChangeDetails::isEmpty() const
{
  for (const auto &entry : myScanChangeDetails)
    if (!entry.second->isEmpty())
      return false;
  for (int i = 0; i < 2; ++i)
  {
    if (!mySupplementLines[i].empty() || !myObjectLines[i].empty())
      return false;
    for (const auto &entry : myInfoLines[i])
      if (!entry.second.empty())
        return false;
  }
  return true;
}

void KxMapChangeDetails::log()
{
  KxLog::log(KxLog::Normal, "%s", "");
  myOrigMapId.log("KxMapChangeDetails Original Map ID:");
  myNewMapId.log("KxMapChangeDetails New Map ID:");
  KxLog::log(KxLog::Normal, "%s", "");
  for (int type = 0; type < 2; ++type)
  {
    KxLog::log(KxLog::Normal, "%s",
               type == 0 ? "---- DELETED MAP LINES --------------"
                         : "---- ADDED MAP LINES ----------------");
    for (const std::string &scanType : myScanTypeList)
    {
      KxMapScanChangeDetails *details = getScanChangeDetails(scanType.c_str());
      KxLog::log(KxLog::Normal, "%s Point Count:  %i", scanType.c_str(),
                 static_cast<int>(details->myPoints[type].size()));
      KxLog::log(KxLog::Normal, "%s Line Segment Count:  %i", scanType.c_str(),
                 static_cast<int>(details->myLineSegments[type].size()));
      KxLog::log(KxLog::Normal, "%s", "");
      if (!details->mySummaryLines[type].empty())
      {
        std::string title = scanType + " Summary Lines";
        details->mySummaryLines[type].log(title.c_str());
      }
    }
    if (!mySupplementLines[type].empty())
      mySupplementLines[type].log("Map Supplement Lines");
    if (!myObjectLines[type].empty())
      myObjectLines[type].log("Map Object Lines");
    for (const auto &entry : myInfoLines[type])
      if (!entry.second.empty())
        entry.second.log("      ");
  }
}
