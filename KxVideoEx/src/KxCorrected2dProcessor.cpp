#include "KxVideoEx/KxCorrected2dProcessor.h"

#include "base/KxLog.h"
#include "base/KxUtil.h"
#include "config/KxArgumentBuilder.h"
#include "map/KxMapObject.h"
#include "map/KxMapSimple.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace
{
/// The process-wide type links. The application reads them while a run
/// writes them, so set and find take the lock; a stored text is replaced
/// only by a different one, so a pointer handed out stays valid while the
/// same value is set again.
struct TypeLinks
{
  std::mutex mutex;
  std::map<std::string, std::string> intSetTypes;
  std::map<std::string, std::string> clusterReadingsTypes;
  std::map<std::string, std::string> clusterExcludedTypes;
  std::map<std::string, std::string> readingsTypes;
  std::map<std::string, std::string> readingsExcludedTypes;
};

TypeLinks &links()
{
  static TypeLinks *theLinks = new TypeLinks;
  return *theLinks;
}

void setLink(std::map<std::string, std::string> &table, const char *key, const char *value)
{
  if (key == nullptr)
    return;
  const std::string text = value != nullptr ? value : "";
  std::lock_guard<std::mutex> lock(links().mutex);
  auto it = table.find(key);
  if (it == table.end())
    table.emplace(key, text);
  else if (it->second != text)
    it->second = text;
}

const char *findLink(std::map<std::string, std::string> &table, const char *key)
{
  if (key == nullptr)
    return nullptr;
  std::lock_guard<std::mutex> lock(links().mutex);
  auto it = table.find(key);
  return it == table.end() ? nullptr : it->second.c_str();
}
} // namespace

KxCorrected2dProcessor::KxCorrected2dProcessor() {}

KxCorrected2dProcessor::~KxCorrected2dProcessor() {}

bool KxCorrected2dProcessor::makeObjectName(const char *prefix, int number, char *buffer,
                                            size_t size)
{
  if (buffer == nullptr || size < 1 || KxUtil::isStrEmpty(prefix))
    return false;
  snprintf(buffer, size, "%s%07i", prefix, number);
  buffer[size - 1] = '\0';
  return true;
}

int KxCorrected2dProcessor::parseObjectNumber(const char *prefix, const char *name)
{
  if (prefix == nullptr || name == nullptr)
    return -1;
  const size_t length = strlen(prefix);
  if (strlen(name) <= length || strncmp(name, prefix, length) != 0)
    return -1;
  const long value = strtol(name + length, nullptr, 10);
  if (value > INT_MAX)
    return INT_MAX;
  if (value < INT_MIN)
    return INT_MIN;
  return static_cast<int>(value);
}

void KxCorrected2dProcessor::setIntSetTypeName(const char *clusterType, const char *intSetType)
{
  setLink(links().intSetTypes, clusterType, intSetType);
}

const char *KxCorrected2dProcessor::findIntSetTypeName(const char *clusterType)
{
  return findLink(links().intSetTypes, clusterType);
}

void KxCorrected2dProcessor::setClusterReadingsTypeName(const char *clusterType,
                                                        const char *readingsType, bool isExcluded)
{
  setLink(isExcluded ? links().clusterExcludedTypes : links().clusterReadingsTypes, clusterType,
          readingsType);
}

const char *KxCorrected2dProcessor::findClusterReadingsTypeName(const char *clusterType,
                                                                bool isExcluded)
{
  return findLink(isExcluded ? links().clusterExcludedTypes : links().clusterReadingsTypes,
                  clusterType);
}

void KxCorrected2dProcessor::setReadingsTypeName(const char *readingsType, const char *type,
                                                 bool isExcluded)
{
  setLink(isExcluded ? links().readingsExcludedTypes : links().readingsTypes, readingsType, type);
}

const char *KxCorrected2dProcessor::findReadingsTypeName(const char *readingsType, bool isExcluded)
{
  return findLink(isExcluded ? links().readingsExcludedTypes : links().readingsTypes, readingsType);
}

bool KxCorrected2dProcessor::createUniqueObjectName(const char *prefix, char *buffer, size_t size,
                                                    int number)
{
  int candidate = number;
  for (;;)
  {
    if (candidate < 0)
    {
      const std::string key = prefix != nullptr ? prefix : "";
      auto it = myNameCounters.find(key);
      if (it == myNameCounters.end())
        candidate = myNameCounters[key] = 1;
      else
        candidate = ++it->second;
    }
    if (buffer == nullptr || size < 1 || KxUtil::isStrEmpty(prefix))
      return false;
    makeObjectName(prefix, candidate, buffer, size);
    KxMapSimple *map = getMap();
    if (map == nullptr || map->findMapObject(buffer, nullptr, false) == nullptr)
      break;
    candidate = -1;
  }
  if (myFirstNames.find(prefix) == myFirstNames.end())
    myFirstNames[prefix] = buffer;
  return true;
}

std::string KxCorrected2dProcessor::getFirstName(const char *prefix) const
{
  if (prefix == nullptr)
    return std::string();
  auto it = myFirstNames.find(prefix);
  return it == myFirstNames.end() ? std::string() : it->second;
}

void KxCorrected2dProcessor::addOtherObjectsToMap(const std::list<std::string> &ownTypes,
                                                  const std::list<KxMapObject *> *mapObjects,
                                                  std::list<KxMapObject *> *outObjects,
                                                  const std::list<KxArgumentBuilder *> *cairnInfo,
                                                  std::list<KxArgumentBuilder *> *outCairnInfo)
{
  if (mapObjects == nullptr || outObjects == nullptr || cairnInfo == nullptr ||
      outCairnInfo == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxCorrected2dProcessor::addOtherObjectsToMap() invalid input");
    return;
  }
  std::set<std::string> names; // lower case: the lines match names ignoring case
  for (const KxMapObject *object : *mapObjects)
  {
    if (object == nullptr || KxUtil::listContains(object->getType(), ownTypes, true))
      continue;
    outObjects->push_back(new KxMapObject(*object));
    if (object->getName()[0] != '\0')
    {
      std::string lower = object->getName();
      for (char &c : lower)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
      names.insert(lower);
    }
  }
  for (const KxArgumentBuilder *line : *cairnInfo)
  {
    if (line == nullptr || line->getArgc() < 2 || line->getArg(1)[0] == '\0')
      continue;
    // The file may quote the name.
    std::string lower = line->getArg(1);
    KxUtil::stripQuotes(&lower);
    for (char &c : lower)
      c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (names.count(lower) != 0)
      outCairnInfo->push_back(new KxArgumentBuilder(*line));
  }
}
