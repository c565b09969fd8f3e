#include "map/KxMapInfo.h"

#include "base/KxLog.h"
#include "config/KxArgumentBuilder.h"
#include "config/KxFileParser.h"
#include "map/KxMapChangeDetails.h"
#include "map/KxMapFileLineSet.h"
#include "map/KxMapFileLineSetWriter.h"
#include "KxMapText.h"

#include <strings.h>

const char *KxMapInfoInterface::MAP_INFO_NAME = "MapInfo:";
const char *KxMapInfoInterface::MACRO_INFO_NAME = "MacroInfo:";
const char *KxMapInfoInterface::META_INFO_NAME = "MetaInfo:";
const char *KxMapInfoInterface::TASK_INFO_NAME = "TaskInfo:";
const char *KxMapInfoInterface::ROUTE_INFO_NAME = "RouteInfo:";
const char *KxMapInfoInterface::SCHED_TASK_INFO_NAME = "SchedTaskInfo:";
const char *KxMapInfoInterface::SCHED_INFO_NAME = "SchedInfo:";
const char *KxMapInfoInterface::CAIRN_INFO_NAME = "CairnInfo:";
const char *KxMapInfoInterface::CUSTOM_INFO_NAME = "CustomInfo:";
const char *KxMapInfoInterface::ourDefaultInfoNames[] = {
    "MapInfo:",       "MacroInfo:", "MetaInfo:",  "TaskInfo:",  "RouteInfo:",
    "SchedTaskInfo:", "SchedInfo:", "CairnInfo:", "CustomInfo:"};

bool KxMapNoCaseLess::operator()(const std::string &a, const std::string &b) const
{
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

KxMapInfoData::KxMapInfoData(KxMapInfo *owner, int number, const std::string &keyword)
    : myOwner(owner), myNumber(number), myKeyword(keyword), myHandler(nullptr)
{
  if (owner != nullptr)
    myHandler =
        new KxRetFunctor1C<bool, KxMapInfo, KxArgumentBuilder *>(owner, &KxMapInfo::handleInfo);
}

KxMapInfoData::~KxMapInfoData()
{
  for (KxArgumentBuilder *line : myLines)
    delete line;
  delete myHandler;
}

KxMapInfo::KxMapInfo(const char **infoNames, size_t infoNameCount, const char *prefix)
    : myNumInfos(0), myPrefix(prefix ? prefix : ""), myChangeCount(KxMapText::nextChangeStamp())
{
  if (infoNames == nullptr)
  {
    for (int i = 0; i < DEFAULT_INFO_COUNT; ++i)
    {
      std::string name = ourDefaultInfoNames[i];
      myNumberToName[i] = name;
      myNameToData[name] = new KxMapInfoData(this, i, myPrefix + name);
      myKeywordToName[myPrefix + name] = name;
    }
  }
  else
  {
    for (size_t i = 0; i < infoNameCount; ++i)
    {
      if (infoNames[i] == nullptr || infoNames[i][0] == '\0')
        continue;
      std::string name = infoNames[i];
      if (myNameToData.count(name) != 0)
        continue;
      myNameToData[name] = new KxMapInfoData(this, -1, myPrefix + name);
      myKeywordToName[myPrefix + name] = name;
    }
  }
  myNumInfos = static_cast<int>(myNameToData.size());
}

KxMapInfo::KxMapInfo(const KxMapInfo &other)
    : KxMapInfoInterface(), myTimeChanged(other.myTimeChanged), myNumInfos(other.myNumInfos),
      myPrefix(other.myPrefix), myNumberToName(other.myNumberToName),
      myKeywordToName(other.myKeywordToName), myChangeCount(other.myChangeCount)
{
  for (const auto &entry : other.myNameToData)
  {
    KxMapInfoData *data = new KxMapInfoData(this, entry.second->myNumber, entry.second->myKeyword);
    for (const KxArgumentBuilder *line : entry.second->myLines)
      if (line != nullptr)
        data->myLines.push_back(new KxArgumentBuilder(*line));
    myNameToData[entry.first] = data;
  }
}

KxMapInfo::~KxMapInfo()
{
  for (auto &entry : myNameToData)
    delete entry.second;
}

void KxMapInfo::touch()
{
  myTimeChanged.setToNow();
  myChangeCount = KxMapText::nextChangeStamp();
}

int KxMapInfo::getInfoCount()
{
  return myNumInfos;
}

std::list<std::string> KxMapInfo::getInfoNames()
{
  std::list<std::string> names;
  for (const auto &entry : myNameToData)
    names.push_back(entry.first);
  return names;
}

const char *KxMapInfo::getInfoName(int infoType)
{
  auto it = myNumberToName.find(infoType);
  return it == myNumberToName.end() ? nullptr : it->second.c_str();
}

KxMapInfoData *KxMapInfo::findInfo(const char *infoName)
{
  if (infoName == nullptr || infoName[0] == '\0')
    return nullptr;
  auto it = myNameToData.find(infoName);
  return it == myNameToData.end() ? nullptr : it->second;
}

KxMapInfoData *KxMapInfo::findInfoByKeyword(const char *keyword)
{
  if (keyword == nullptr)
    return nullptr;
  auto it = myKeywordToName.find(keyword);
  if (it == myKeywordToName.end())
    return nullptr;
  return findInfo(it->second.c_str());
}

const std::list<KxArgumentBuilder *> *KxMapInfo::getInfo(int infoType)
{
  const char *name = getInfoName(infoType);
  return name == nullptr ? nullptr : getInfo(name);
}

const std::list<KxArgumentBuilder *> *KxMapInfo::getInfo(const char *infoName)
{
  KxMapInfoData *data = findInfo(infoName);
  return data == nullptr ? nullptr : &data->myLines;
}

std::list<KxArgumentBuilder *> *KxMapInfo::getInfoLines(const char *infoName)
{
  KxMapInfoData *data = findInfo(infoName);
  return data == nullptr ? nullptr : &data->myLines;
}

const std::list<KxArgumentBuilder *> *KxMapInfo::getMapInfo()
{
  return getInfo(MAP_INFO_NAME);
}

bool KxMapInfo::setInfo(int infoType, const std::list<KxArgumentBuilder *> *infoList,
                        KxMapChangeDetails *changeDetails)
{
  const char *name = getInfoName(infoType);
  if (name == nullptr)
    return false;
  return setInfo(name, infoList, changeDetails);
}

bool KxMapInfo::setMapInfo(const std::list<KxArgumentBuilder *> *mapInfoList,
                           KxMapChangeDetails *changeDetails)
{
  return setInfo(MAP_INFO_NAME, mapInfoList, changeDetails);
}

bool KxMapInfo::setInfo(const char *infoName, const std::list<KxArgumentBuilder *> *infoList,
                        KxMapChangeDetails *changeDetails)
{
  KxMapInfoData *data = infoToReplace(infoName, infoList);
  if (data == nullptr)
    return false;
  std::list<KxArgumentBuilder *> copies;
  if (infoList != nullptr)
    for (const KxArgumentBuilder *line : *infoList)
      if (line != nullptr)
        copies.push_back(new KxArgumentBuilder(*line));
  replaceInfo(data, infoName, &copies, changeDetails);
  return true;
}

bool KxMapInfo::adoptInfo(const char *infoName, std::list<KxArgumentBuilder *> *infoList,
                          KxMapChangeDetails *changeDetails)
{
  KxMapInfoData *data = infoToReplace(infoName, infoList);
  if (data == nullptr)
    return false;
  std::list<KxArgumentBuilder *> given;
  if (infoList != nullptr)
  {
    given.swap(*infoList);
    given.remove(nullptr);
  }
  replaceInfo(data, infoName, &given, changeDetails);
  return true;
}

KxMapInfoData *KxMapInfo::infoToReplace(const char *infoName,
                                        const std::list<KxArgumentBuilder *> *infoList)
{
  KxLog::log(KxLog::Normal, "KxMapInfo::setInfo() %s", infoName ? infoName : "");
  KxMapInfoData *data = findInfo(infoName);
  if (data == nullptr)
    return nullptr;
  if (infoList == &data->myLines)
  {
    KxLog::log(KxLog::Terse, "KxMapInfo::setInfo() cannot set to original list");
    return nullptr;
  }
  return data;
}

void KxMapInfo::replaceInfo(KxMapInfoData *data, const char *infoName,
                            std::list<KxArgumentBuilder *> *lines,
                            KxMapChangeDetails *changeDetails)
{
  KxMapFileLineSet oldLines, newLines;
  if (changeDetails != nullptr)
    writeInfoToLineSet(infoName, &oldLines, changeDetails);
  for (KxArgumentBuilder *line : data->myLines)
    delete line;
  data->myLines.clear();
  touch();
  data->myLines.swap(*lines);
  if (changeDetails != nullptr)
  {
    writeInfoToLineSet(infoName, &newLines, changeDetails);
    if (!KxMapFileLineSet::calculateChanges(oldLines, newLines,
                                            changeDetails->getChangedInfoLines(infoName, 0),
                                            changeDetails->getChangedInfoLines(infoName, 1), true))
      KxLog::log(KxLog::Normal, "KxMapInfo::setInfo() error calculating changes");
  }
}

void KxMapInfo::writeInfoToFunctor(KxFunctor1<const char *> *functor, const char *endOfLineChars)
{
  const char *eol = endOfLineChars ? endOfLineChars : "";
  for (const auto &entry : myNameToData)
    for (const KxArgumentBuilder *line : entry.second->myLines)
      if (line != nullptr)
        KxMapText::writeLine(functor, "%s %s%s", entry.second->myKeyword.c_str(),
                             line->getFullString(), eol);
}

void KxMapInfo::writeInfoToLineSet(const char *infoName, KxMapFileLineSet *lineSet,
                                   KxMapChangeDetails *changeDetails)
{
  KxMapFileLineSetWriter writer(lineSet);
  KxMapInfoData *data = findInfo(infoName);
  if (data == nullptr)
    return;
  for (const KxArgumentBuilder *line : data->myLines)
  {
    if (line == nullptr)
      continue;
    bool isChild = changeDetails != nullptr && changeDetails->isChildArg(infoName, line);
    if (isChild != writer.isAddingChildren())
    {
      writer.setAddingChildren(isChild);
      if (isChild)
        writer.setChildCounter(0);
    }
    KxMapText::writeLine(&writer, "%s %s", data->myKeyword.c_str(), line->getFullString());
  }
}

void KxMapInfo::clear()
{
  touch();
  for (auto &entry : myNameToData)
  {
    for (KxArgumentBuilder *line : entry.second->myLines)
      delete line;
    entry.second->myLines.clear();
  }
}

bool KxMapInfo::addToFileParser(KxFileParser *fileParser)
{
  KxLog::log(KxLog::Normal, "KxMapInfo::addToFileParser: called");
  if (fileParser == nullptr)
  {
    KxLog::log(KxLog::Terse,
               "KxMapInfo::addToFileParser: could not add handlers to NULL fileParser");
    return false;
  }
  for (const auto &entry : myNameToData)
  {
    if (!fileParser->addHandler(entry.second->myKeyword.c_str(), entry.second->myHandler))
    {
      KxLog::log(KxLog::Terse, "KxMapInfo::addToFileParser: could not add handler for %s",
                 entry.second->myKeyword.c_str());
      return false;
    }
  }
  return true;
}

bool KxMapInfo::remFromFileParser(KxFileParser *fileParser)
{
  if (fileParser == nullptr)
    return false;
  for (const auto &entry : myNameToData)
    if (entry.second->myHandler != nullptr)
      fileParser->remHandler(entry.second->myHandler);
  return true;
}

bool KxMapInfo::handleInfo(KxArgumentBuilder *args)
{
  if (args == nullptr)
    return false;
  args->compressQuoted(false);
  const char *keyword = args->getExtraString();
  KxMapInfoData *data = findInfoByKeyword(keyword);
  if (data == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxMapInfo::handleInfo cannot process %s", keyword);
    return false;
  }
  data->myLines.push_back(new KxArgumentBuilder(*args));
  return true;
}
