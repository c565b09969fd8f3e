// The applying side of the map changer: received changes are applied to a
// working copy of the map, checked against the announced checksum, then
// copied into the map and written.

#include "map/KxMapChanger.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>

#include "base/KxLineSegment.h"
#include "base/KxLog.h"
#include "base/KxMD5Calculator.h"
#include "base/KxPose.h"
#include "base/KxTime.h"
#include "config/KxArgumentBuilder.h"
#include "config/KxFileParser.h"
#include "map/KxMapChangeDetails.h"
#include "map/KxMapFileLineSet.h"
#include "map/KxMapId.h"
#include "map/KxMapInterface.h"
#include "map/KxMapObject.h"
#include "map/KxMapSimple.h"
#include "map/KxMapSupplement.h"

namespace
{
/// A line as the parser takes it (a text it may change), whole however
/// long it is.
std::vector<char> parserLine(const std::string &text)
{
  std::vector<char> line(text.begin(), text.end());
  line.push_back('\0');
  return line;
}

/// A builder of a line's arguments without its keyword.
KxArgumentBuilder *argsWithoutKeyword(const std::string &text)
{
  std::string line = text;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    line.pop_back();
  KxArgumentBuilder *builder = new KxArgumentBuilder(512, '\0', false, true);
  builder->addPlain(line.c_str());
  if (builder->getArgc() > 0)
    builder->removeArg(0, true);
  return builder;
}

bool objectsMatch(const KxMapObject *a, const KxMapObject *b)
{
  if (a->getName()[0] != '\0')
    return b->getName()[0] != '\0' && KxUtil::compareNoCase(a->getName(), b->getName()) == 0;
  if (a->hasFromTo() != b->hasFromTo())
    return false;
  if (KxUtil::compareNoCase(a->getType(), b->getType()) != 0)
    return false;
  if (!(a->getPose() == b->getPose()))
    return false;
  if (a->hasFromTo() &&
      (!(a->getFromPose() == b->getFromPose()) || !(a->getToPose() == b->getToPose())))
    return false;
  if (KxUtil::compareNoCase(a->getDescription(), b->getDescription()) != 0)
    return false;
  if (KxUtil::compareNoCase(a->getFileName(), b->getFileName()) != 0)
    return false;
  std::list<KxLineSegment> ea = a->getFromToSegments();
  std::list<KxLineSegment> eb = b->getFromToSegments();
  if (ea.size() != eb.size())
    return false;
  return std::equal(ea.begin(), ea.end(), eb.begin(),
                    [](const KxLineSegment &x, const KxLineSegment &y) { return x == y; });
}

/// Applies deleted and added items to a scan's current vector.
template <class T>
void applyItems(std::vector<T> *current, std::vector<T> *deleted, std::vector<T> *added,
                int expected, bool deletedFirst, const char *what, bool *changed)
{
  const bool replace =
      deletedFirst ? deleted->size() >= current->size() : !(deleted->size() < current->size());
  if (replace)
  {
    *current = *added;
    *changed = true;
    return;
  }
  if (deleted->empty())
  {
    if (added->empty())
      return;
    std::vector<T> merged;
    merged.reserve(added->size() + static_cast<size_t>(std::max(expected, 0)));
    std::merge(current->begin(), current->end(), added->begin(), added->end(),
               std::back_inserter(merged));
    current->swap(merged);
    *changed = true;
    return;
  }
  KxTime started;
  started.setToNow();
  std::vector<T> remaining;
  remaining.reserve(static_cast<size_t>(std::max(expected, 0)));
  std::set_difference(current->begin(), current->end(), deleted->begin(), deleted->end(),
                      std::back_inserter(remaining));
  if (std::strcmp(what, "points") == 0)
    KxLog::log(KxLog::Normal,
               "KxMapChanger::applyScanChanges() took %i msecs to apply deletions in %i points "
               "(map points size = %i, deleted points size = %i, temp size = %i)",
               started.elapsedMsec(), expected, static_cast<int>(current->size()),
               static_cast<int>(deleted->size()), static_cast<int>(remaining.size()));
  else
    KxLog::log(KxLog::Normal,
               "KxMapChanger::applyScanChanges() took %i msecs to apply deletions in %i lines",
               started.elapsedMsec(), expected);
  if (added->empty())
  {
    if (std::strcmp(what, "points") == 0)
      KxLog::log(KxLog::Normal,
                 "KxMapChanger::applyScanChanges() copying tempPoints to map points");
    current->swap(remaining);
  }
  else
  {
    current->clear();
    current->reserve(remaining.size() + added->size());
    std::merge(remaining.begin(), remaining.end(), added->begin(), added->end(),
               std::back_inserter(*current));
  }
  *changed = true;
}
} // namespace

bool KxMapChanger::applyMapChanges(KxMapChangeDetails *changeDetails)
{
  if (changeDetails == nullptr || myMap == nullptr)
    return false;
  std::lock_guard<KxMapInterface> guard(*myMap);
  myIsPathPlanningChanged = false;
  myIsLocalizationChanged = false;
  KxLog::log(KxLog::Normal, "KxMapChanger::applyMapChanges() begin");
  myWorkingMap.reset(myMap->clone());
  bool ok = myWorkingMap != nullptr;
  if (ok)
  {
    bool scans = applyScanChanges(changeDetails);
    bool supplement = applySupplementChanges(changeDetails);
    bool objects = applyObjectChanges(changeDetails);
    bool info = applyInfoChanges(changeDetails);
    ok = scans && supplement && objects && info;
  }
  KxMapId oldId;
  myMap->getMapId(&oldId, true);
  bool ret = false;
  if (ok)
  {
    KxMapId newId;
    changeDetails->getNewMapId(&newId);
    unsigned char digest[16];
    std::memset(digest, 0, sizeof(digest));
    myWorkingMap->calculateChecksum(digest, sizeof(digest));
    if (newId.getChecksumLength() == 0 ||
        (newId.getChecksumLength() >= 16 && std::memcmp(newId.getChecksum(), digest, 16) == 0))
    {
      myMap->set(myWorkingMap.get());
      KxLog::log(KxLog::Normal, "Successfully applied changes to map %s, saving file",
                 oldId.getFileName());
      std::list<KxFunctor *> preWrite = myPreWriteCBList.getList();
      std::list<KxFunctor *> postWrite = myPostWriteCBList.getList();
      for (KxFunctor *f : preWrite)
        myMap->addPreWriteFileCB(f, 2);
      for (KxFunctor *f : postWrite)
        myMap->addPostWriteFileCB(f, 2);
      bool written = myMap->writeFile(oldId.getFileName(), true, nullptr, 0, newId.getTimestamp());
      for (KxFunctor *f : preWrite)
        myMap->remPreWriteFileCB(f);
      for (KxFunctor *f : postWrite)
        myMap->remPostWriteFileCB(f);
      KxMapId writtenId;
      myMap->getMapId(&writtenId, true);
      if (newId.isNull() || newId == writtenId)
      {
        changeDetails->setNewMapId(writtenId);
        if (written)
        {
          KxLog::log(KxLog::Normal,
                     "Successfully saved file for map %s, emitting mapChanged (%d, %d)",
                     oldId.getFileName(), myIsPathPlanningChanged ? 1 : 0,
                     myIsLocalizationChanged ? 1 : 0);
          myMap->mapChanged(myIsPathPlanningChanged, myIsLocalizationChanged);
        }
        else
          KxLog::log(KxLog::Terse, "An error occurred while applying changes to map %s",
                     oldId.getFileName());
        ret = written;
      }
      else
      {
        KxLog::log(KxLog::Normal, "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n Map IDs "
                                  "different after applying changes\n"
                                  "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!");
        newId.log("Changes Map ID");
        writtenId.log("New Map ID");
        KxLog::log(KxLog::Terse, "An error occurred while applying changes to map %s",
                   oldId.getFileName());
      }
    }
    else
    {
      char calculated[KxMD5Calculator::DISPLAY_LENGTH];
      KxMD5Calculator::toDisplay(digest, sizeof(digest), calculated, sizeof(calculated));
      KxLog::log(KxLog::Normal,
                 "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\nMap Checksums different "
                 "after applying changes\n   From Client: %s\n   Calculated : %s\n"
                 "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!",
                 newId.getDisplayChecksum(), calculated);
      KxLog::log(KxLog::Terse, "An error occurred while applying changes to map %s",
                 oldId.getFileName());
    }
  }
  else
    KxLog::log(KxLog::Terse, "An error occurred while applying changes to map %s",
               oldId.getFileName());
  myWorkingMap.reset();
  KxLog::log(KxLog::Normal, "KxMapChanger::applyMapChanges() end");
  return ret;
}

bool KxMapChanger::applyScanChanges(KxMapChangeDetails *changeDetails)
{
  if (changeDetails == nullptr || myWorkingMap == nullptr)
    return false;
  std::list<std::string> scanTypes = changeDetails->getScanTypes();
  if (scanTypes.empty())
    return true;
  KxFileParser parser("./");
  bool ret = myWorkingMap->addToFileParser(&parser);
  for (const std::string &scanType : scanTypes)
  {
    if (!ret)
      break;
    ret = applyScanChanges(changeDetails, scanType.c_str(), &parser);
  }
  myWorkingMap->remFromFileParser(&parser);
  return ret;
}

bool KxMapChanger::applyScanChanges(KxMapChangeDetails *changeDetails, const char *scanType,
                                    KxFileParser *parser)
{
  KxLog::log(KxLog::Normal, "KxMapChanger::applyScanChanges() for scan type %s", scanType);
  KxMapFileLineSet *summary = changeDetails->getChangedSummaryLines(1, scanType);
  if (summary == nullptr)
  {
    KxLog::log(KxLog::Normal,
               "KxMapChanger::applyScanChanges() for scan type %s, error getting added summary "
               "lines",
               scanType);
    return false;
  }
  bool ret = true;
  for (const KxMapFileLineGroup &group : *summary)
  {
    std::vector<char> buffer = parserLine(group.getParentLine().getText());
    KxLog::log(KxLog::Normal, "Parsing summary line: %s", buffer.data());
    if (!parser->parseLine(buffer.data()))
    {
      KxLog::log(KxLog::Normal, "Error parsing summary line: %s",
                 group.getParentLine().getText().c_str());
      ret = false;
    }
  }
  std::vector<KxPose> *deleted = changeDetails->getChangedPoints(0, scanType);
  std::vector<KxPose> *added = changeDetails->getChangedPoints(1, scanType);
  std::vector<KxPose> *current = myWorkingMap->getPoints(scanType);
  if (deleted == nullptr || added == nullptr || current == nullptr)
    return false;
  const int numPoints = myWorkingMap->getNumPoints(scanType);
  KxLog::log(KxLog::Normal,
             "KxMapChanger::applyScanChanges() for scan type %s initial points: %i  "
             "deletedPoints: %i  addedPoints: %i, numPointsInMap: %i",
             scanType, static_cast<int>(current->size()), static_cast<int>(deleted->size()),
             static_cast<int>(added->size()), numPoints);
  std::sort(current->begin(), current->end());
  std::sort(deleted->begin(), deleted->end());
  std::sort(added->begin(), added->end());
  bool changed = false;
  applyItems(current, deleted, added, numPoints, false, "points", &changed);
  // The editing side keeps a changed scan's points sorted and says so; the
  // points here are sorted now too, so the flag follows.
  const std::string prefix = scanType != nullptr ? scanType : "";
  if (changed && std::is_sorted(current->begin(), current->end()))
  {
    parser->parseLine(parserLine(prefix + "PointsAreSorted: true").data());
  }
  if (myWorkingMap->getNumPoints(scanType) != static_cast<int>(current->size()))
    KxLog::log(KxLog::Normal, "Error changing points: map's numPoints = %i, num points in map = %i",
               myWorkingMap->getNumPoints(scanType), static_cast<int>(current->size()));

  std::vector<KxLineSegment> *deletedLines = changeDetails->getChangedLineSegments(0, scanType);
  std::vector<KxLineSegment> *addedLines = changeDetails->getChangedLineSegments(1, scanType);
  std::vector<KxLineSegment> *currentLines = myWorkingMap->getLines(scanType);
  if (deletedLines == nullptr || addedLines == nullptr || currentLines == nullptr)
    return false;
  bool linesChanged = false;
  applyItems(currentLines, deletedLines, addedLines, myWorkingMap->getNumLines(scanType), true,
             "lines", &linesChanged);
  if (linesChanged && std::is_sorted(currentLines->begin(), currentLines->end()))
  {
    parser->parseLine(parserLine(prefix + "LinesAreSorted: true").data());
  }
  changed = changed || linesChanged;
  if (myWorkingMap->getNumLines(scanType) != static_cast<int>(currentLines->size()))
    KxLog::log(KxLog::Normal, "Error changing lines: map's numLines = %i, num lines in map = %i",
               myWorkingMap->getNumLines(scanType), static_cast<int>(currentLines->size()));
  if (changed)
  {
    myIsPathPlanningChanged = true;
    myIsLocalizationChanged = true;
  }
  return ret;
}

bool KxMapChanger::applySupplementChanges(KxMapChangeDetails *changeDetails)
{
  if (changeDetails == nullptr || myWorkingMap == nullptr)
    return false;
  KxMapFileLineSet *added = changeDetails->getChangedSupplementLines(1);
  if (added == nullptr)
    return false;
  if (added->empty())
    return true;
  KxMapSimple *simple = dynamic_cast<KxMapSimple *>(myWorkingMap.get());
  if (simple == nullptr || simple->getSupplement() == nullptr)
    return false;
  KxFileParser parser("./");
  bool ret = simple->getSupplement()->addToFileParser(&parser);
  for (const KxMapFileLineGroup &group : *added)
  {
    std::vector<char> buffer = parserLine(group.getParentLine().getText());
    KxLog::log(KxLog::Normal, "Parsing supplement line: %s", buffer.data());
    if (!parser.parseLine(buffer.data()))
    {
      KxLog::log(KxLog::Normal, "Error parsing summary line: %s",
                 group.getParentLine().getText().c_str());
      ret = false;
    }
  }
  simple->getSupplement()->remFromFileParser(&parser);
  return ret;
}

bool KxMapChanger::applyObjectChanges(KxMapChangeDetails *changeDetails)
{
  if (changeDetails == nullptr || myWorkingMap == nullptr)
    return false;
  KxMapFileLineSet *deleted = changeDetails->getChangedObjectLines(0);
  KxMapFileLineSet *added = changeDetails->getChangedObjectLines(1);
  std::list<KxMapObject *> *objects = myWorkingMap->getMapObjects();
  if (objects == nullptr || deleted == nullptr || added == nullptr)
    return false;
  bool ret = true;
  std::list<KxMapObject *> work = *objects;
  std::list<KxMapObject *> created;
  auto flag = [this](const KxMapObject *object)
  {
    if (!myIsPathPlanningChanged && myPathPlanningObjectTypes.count(object->getType()) > 0)
      myIsPathPlanningChanged = true;
    if (!myIsLocalizationChanged && myLocalizationObjectTypes.count(object->getType()) > 0)
      myIsLocalizationChanged = true;
  };
  for (const KxMapFileLineGroup &group : *deleted)
  {
    KxArgumentBuilder *builder = argsWithoutKeyword(group.getParentLine().getText());
    KxMapObject *object = KxMapObject::createMapObject(builder);
    delete builder;
    if (object == nullptr)
    {
      KxLog::log(KxLog::Normal,
                 "KxMapChanger::applyObjectChanges() error creating object to delete");
      ret = false;
      continue;
    }
    auto hit = std::find_if(work.begin(), work.end(),
                            [&](const KxMapObject *o) { return objectsMatch(object, o); });
    if (hit == work.end())
    {
      KxLog::log(KxLog::Normal, "Could not find matching map object to delete");
      object->log(nullptr);
      ret = false;
    }
    else
    {
      flag(*hit);
      work.erase(hit);
    }
    delete object;
  }
  for (const KxMapFileLineGroup &group : *added)
  {
    KxArgumentBuilder *builder = argsWithoutKeyword(group.getParentLine().getText());
    KxMapObject *object = KxMapObject::createMapObject(builder);
    delete builder;
    if (object == nullptr)
    {
      KxLog::log(KxLog::Normal, "KxMapChanger::applyObjectChanges() error creating object to add");
      ret = false;
      continue;
    }
    work.push_back(object);
    created.push_back(object);
    flag(object);
  }
  myWorkingMap->setMapObjects(&work, false, nullptr);
  for (KxMapObject *object : created)
    delete object;
  return ret;
}

bool KxMapChanger::applyInfoChanges(KxMapChangeDetails *changeDetails)
{
  if (changeDetails == nullptr || myWorkingMap == nullptr)
    return false;
  bool ret = true;
  for (const std::string &infoName : changeDetails->getChangedInfoNames())
  {
    const char *name = infoName.c_str();
    KxLog::log(KxLog::Normal, "KxMapChanger::applyInfoChanges() applying changes to %s", name);
    KxMapFileLineSet *deleted = changeDetails->getChangedInfoLines(name, 0);
    KxMapFileLineSet *added = changeDetails->getChangedInfoLines(name, 1);
    const std::list<KxArgumentBuilder *> *lines = myWorkingMap->getInfo(name);
    if (lines == nullptr || deleted == nullptr || added == nullptr)
    {
      KxLog::log(KxLog::Normal, "KxMapChanger::applyInfoChanges() null info list for %s", name);
      ret = false;
      continue;
    }
    std::list<KxArgumentBuilder *> keep;
    int position = 1;
    bool parentDropped = false;
    for (const KxArgumentBuilder *line : *lines)
    {
      if (changeDetails->isChildArg(name, line))
      {
        if (!parentDropped)
          keep.push_back(new KxArgumentBuilder(*line));
        position++;
        continue;
      }
      std::string made = infoName + " " + line->getFullString();
      auto hit = deleted->find(KxMapFileLine(position, made));
      if (hit != deleted->end())
      {
        KxLog::log(KxLog::Normal, "Deleted:  %s", line->getFullString());
        KxLog::log(KxLog::Normal, "Based on:  %s", made.c_str());
        parentDropped = true;
      }
      else
      {
        keep.push_back(new KxArgumentBuilder(*line));
        parentDropped = false;
      }
      position++;
    }
    std::list<KxArgumentBuilder *> result;
    if (added->empty())
      result.swap(keep);
    else
    {
      auto makeLine = [&](const std::string &text, const char *format)
      {
        KxArgumentBuilder *builder = argsWithoutKeyword(text);
        builder->compressQuoted(false);
        KxLog::log(KxLog::Normal, format, name, builder->getFullString());
        result.push_back(builder);
      };
      auto nextAdded = added->begin();
      auto nextKept = keep.begin();
      position = 1;
      while (nextAdded != added->end() || nextKept != keep.end())
      {
        if (nextAdded != added->end() &&
            (nextAdded->getParentLine().getLineNum() <= position || nextKept == keep.end()))
        {
          makeLine(nextAdded->getParentLine().getText(),
                   "KxMapChanger::applyInfoChanges() adding %s %s");
          position++;
          for (const KxMapFileLine &child : nextAdded->getChildLines())
          {
            makeLine(child.getText(), "KxMapChanger::applyInfoChanges() adding child %s %s");
            position++;
          }
          ++nextAdded;
        }
        else
        {
          result.push_back(*nextKept);
          *nextKept = nullptr;
          ++nextKept;
          position++;
        }
      }
      for (KxArgumentBuilder *b : keep)
        delete b;
    }
    myWorkingMap->setInfo(name, &result, nullptr);
    for (KxArgumentBuilder *b : result)
      delete b;
  }
  return ret;
}
