#include "KxVideoEx/KxC2dLightProcessor.h"

#include "KxVideoEx/KxCluster3d.h"
#include "KxVideoEx/KxIntersectionSet3d.h"
#include "base/KxLog.h"
#include "base/KxUtil.h"
#include "config/KxArgumentBuilder.h"
#include "map/KxMapObject.h"
#include "map/KxMapSimple.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <strings.h>

const char *KxC2dLightProcessor::LIGHT_TYPE_LINE =
    "SectorType Name=Light \"Label=Light\" \"Desc=Overhead light\" Color0=0x50CCCC IsData=1 "
    "NameRequired=1 "
    "Vis=DefaultOff";
const char *KxC2dLightProcessor::LIGHT_HEIGHT_LINE =
    "ArgDesc Name=Height Parent=Light Type=int Priority=Important \"Desc=Height of the light from "
    "the floor (mm)\" "
    "Min=0";
const char *KxC2dLightProcessor::READINGS_TYPE_LINE =
    "mPruvReadingsType Name=mPruvReadings \"Label=mPRUV Readings\" Color0=0xDD6060 Size=100 "
    "IsData=1 "
    "NameRequired=1 Vis=DefaultOff";
const char *KxC2dLightProcessor::EXCLUDED_READINGS_TYPE_LINE =
    "mPruvReadingsType Name=mPruvExcludedReadings \"Label=mPRUV Excluded Readings\" "
    "Color0=0x6060DD Size=100 "
    "IsData=1 NameRequired=1 Vis=DefaultOff";
const char *KxC2dLightProcessor::INT_SET_TYPE_LINE =
    "mPruvIntSetType Name=mPruvIntSet \"Label=mPRUV Intersection Set\" Color0=0x555555 Size=50 "
    "IsData=1 "
    "NameRequired=1 Vis=DefaultOff";

namespace
{
std::string formatText(const char *format, int value)
{
  char buffer[256];
  snprintf(buffer, sizeof(buffer), format, value);
  return buffer;
}

KxArgumentBuilder *makeInfoLine(const std::string &text)
{
  KxArgumentBuilder *line = new KxArgumentBuilder(512);
  line->addPlain(text.c_str());
  line->compressQuoted(false);
  return line;
}

std::string lowerCase(std::string text)
{
  for (char &c : text)
    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return text;
}

KxPose roundedPose(double x, double y)
{
  return KxPose(KxUtil::roundToInt(x), KxUtil::roundToInt(y), 0);
}
} // namespace

void KxC2dLightProcessor::addNewObject(KxMapObject *object)
{
  myTypesWithObjects[object->getType()] = true;
  myNewObjects.push_back(object);
}

std::list<std::string> *KxC2dLightProcessor::getObjectTypes(std::list<std::string> *types)
{
  if (types == nullptr)
    return nullptr;
  types->push_back("Light");
  types->push_back("LightMarker");
  types->push_back("mPruvReadings");
  types->push_back("mPruvExcludedReadings");
  types->push_back("mPruvIntSet");
  const int stages = getNumStages();
  for (int stage = 1; stage <= stages; ++stage)
    types->push_back(formatText("Stage%iCluster", stage));
  types->push_back(formatText("Stage%iFilteredCluster", 1));
  return types;
}

void KxC2dLightProcessor::prepareMapTypes(int stages, std::list<std::string> *ownTypes)
{
  replaceTypeLine(LIGHT_TYPE_LINE, false, {LIGHT_HEIGHT_LINE});
  ownTypes->push_back("Light");
  replaceTypeLine(READINGS_TYPE_LINE, true, {});
  ownTypes->push_back("mPruvReadings");
  setReadingsTypeName("mPruvReadings", "mPruvReadings", false);
  replaceTypeLine(EXCLUDED_READINGS_TYPE_LINE, true, {});
  ownTypes->push_back("mPruvExcludedReadings");
  setReadingsTypeName("mPruvReadings", "mPruvExcludedReadings", true);
  replaceTypeLine(INT_SET_TYPE_LINE, true, {});
  ownTypes->push_back("mPruvIntSet");
  for (int i = 1; i <= stages + 1; ++i)
  {
    const bool filtered = i > stages;
    const int stage = filtered ? 1 : i;
    const std::string type =
        formatText(filtered ? "Stage%iFilteredCluster" : "Stage%iCluster", stage);
    ownTypes->push_back(type);
    setIntSetTypeName(type.c_str(), "mPruvIntSet");
    setClusterReadingsTypeName(type.c_str(), "mPruvReadings", false);
    setClusterReadingsTypeName(type.c_str(), "mPruvExcludedReadings", true);
    if (myTypesWithObjects.count(type) == 0)
      continue;
    char line[512];
    if (filtered)
      snprintf(line, sizeof(line),
               "mPruvClusterType Name=Stage%iFilteredCluster \"Label=Stage %i Filtered Cluster\" "
               "Color0=0x%x "
               "Size=%i IsData=1 Heading=None NameRequired=0 Vis=%s",
               1, 1, 0xFFFF08, 400, "DefaultOff");
    else
      snprintf(line, sizeof(line),
               "mPruvClusterType Name=Stage%iCluster \"Label=Stage %i Cluster\" Color0=0x%x "
               "Size=%i IsData=1 "
               "Heading=None NameRequired=0 Vis=%s",
               stage, stage, getStageClusterColor(stage), getStageClusterSize(stage), "DefaultOff");
    replaceTypeLine(line, true, {});
  }
}

std::list<KxArgumentBuilder *>::const_iterator
KxC2dLightProcessor::findTypeLine(const char *line, const std::list<KxArgumentBuilder *> *infoLines)
{
  KxArgumentBuilder definition(512);
  definition.addPlain(line != nullptr ? line : "");
  definition.compressQuoted(false);
  if (definition.getArgc() < 2)
  {
    for (const KxArgumentBuilder *info : *infoLines)
      if (info != nullptr && info->getArgc() >= 2)
        KxLog::log(KxLog::Normal, "Null arg %i : %s", 1, line != nullptr ? line : "");
    return infoLines->end();
  }
  for (auto it = infoLines->begin(); it != infoLines->end(); ++it)
    if (*it != nullptr && (*it)->getArgc() >= 2 &&
        strcmp((*it)->getArg(1), definition.getArg(1)) == 0)
      return it;
  return infoLines->end();
}

void KxC2dLightProcessor::replaceTypeLine(const char *line, bool debugOnly,
                                          const std::list<std::string> &extraLines)
{
  if (KxUtil::isStrEmpty(line) || !myMap || myMap->getMapInfo() == nullptr)
    return;
  // Edited on a copy that then replaces the map's lines.
  std::list<KxArgumentBuilder *> lines;
  for (const KxArgumentBuilder *info : *myMap->getMapInfo())
    lines.push_back(new KxArgumentBuilder(*info));
  auto found = findTypeLine(line, &lines);
  bool changed = false;
  if (found != lines.end())
  {
    auto it = lines.begin();
    std::advance(
        it,
        std::distance(static_cast<const std::list<KxArgumentBuilder *> &>(lines).begin(), found));
    delete *it;
    it = lines.erase(it);
    while (it != lines.end() && *it != nullptr && (*it)->getArgc() > 0 &&
           strcasecmp((*it)->getArg(0), "ArgDesc") == 0)
    {
      delete *it;
      it = lines.erase(it);
    }
    changed = true;
  }
  if (!(debugOnly && !myIsAddDebugMapObjects))
  {
    lines.push_back(makeInfoLine(line));
    for (const std::string &extra : extraLines)
      lines.push_back(makeInfoLine(extra));
    changed = true;
  }
  if (changed)
    myMap->setInfo("MapInfo:", &lines);
  for (KxArgumentBuilder *info : lines)
    delete info;
}

void KxC2dLightProcessor::addLightObject(KxCluster3d *cluster)
{
  if (cluster == nullptr)
    return;
  char name[256];
  if (!createUniqueObjectName("light", name, sizeof(name)))
    return;
  KxCluster3d copy(*cluster);
  const double orientation = copy.getRotation();
  copy.unrotatePoints();
  KxPoint3d min, max;
  const KxPoint3d centroid = cluster->getCentroid();
  if (!copy.getBounds(&min, &max))
  {
    min = KxPoint3d(centroid[0] - 300, centroid[1] - 300, 0);
    max = KxPoint3d(centroid[0] + 300, centroid[1] + 300, 0);
  }
  addNewObject(new KxMapObject("Light", KxPose(0, 0, orientation), "", "ICON", name, true,
                               roundedPose(min[0], min[1]), roundedPose(max[0], max[1])));
  char line[512];
  snprintf(line, sizeof(line), "Params \"%s\" %.0f", name, centroid[2]);
  myParamsLines.push_back(makeInfoLine(line));
}

void KxC2dLightProcessor::addClusterObjects(bool filtered)
{
  if (!myIsAddDebugMapObjects)
    return;
  const std::string type =
      formatText(filtered ? "Stage%iFilteredCluster" : "Stage%iCluster", myStage);
  for (KxCluster3d *cluster : filtered ? myFilteredClusters : myClusters)
  {
    char name[256];
    if (!createUniqueObjectName(filtered ? "mPruvFilteredCluster" : "mPruvCluster", name,
                                sizeof(name), cluster->getId()))
      break;
    const KxPoint3d c = cluster->getCentroid();
    addNewObject(new KxMapObject(type.c_str(), KxPose(c[0], c[1], 0), "", "ICON", name, false,
                                 KxPose(), KxPose()));
    KxArgumentBuilder *line = new KxArgumentBuilder(512);
    if (cluster->createCairnInfo(name, line))
      myDebugLines.push_back(line);
    else
      delete line;
    cluster->newId();
  }
}

void KxC2dLightProcessor::addIntersectionSetObjects()
{
  if (!myIsAddDebugMapObjects)
    return;
  for (KxCluster3d *cluster : myClusters)
    for (KxIntersectionSet3d *set : cluster->getIntersectionSets())
    {
      char name[256];
      if (!createUniqueObjectName("mPruvIntSet", name, sizeof(name), set->getId()))
        continue;
      KxPoint3d min(0, 0, 0), max(0, 0, 0);
      set->getBounds(&min, &max);
      addNewObject(new KxMapObject(
          "mPruvIntSet", KxPose((min[0] + max[0]) / 2, (min[1] + max[1]) / 2, 0), "", "ICON", name,
          true, roundedPose(min[0], min[1]), roundedPose(max[0], max[1])));
      KxArgumentBuilder *line = new KxArgumentBuilder(512);
      if (set->createCairnInfo(name, line))
        myDebugLines.push_back(line);
      else
        delete line;
    }
}

void KxC2dLightProcessor::addLightLineObject(const KxLineSegment &segment, int lineNumber,
                                             int clusterId, const char *text,
                                             const char *typeFormat, double th, double phi)
{
  if (!myIsAddDebugMapObjects)
    return;
  char angles[128] = "";
  if (th != -1 && phi != -1)
    snprintf(angles, sizeof(angles), "[th = %.1f phi = %.1f]", th, phi);
  const char *words = text != nullptr ? text : "";
  std::string description;
  char buffer[1024];
  if (lineNumber == -1)
  {
    if (clusterId != -1)
      snprintf(buffer, sizeof(buffer), "(Cluster %i ) %s %s", clusterId, angles, words);
    else if (words[0] != '\0')
      snprintf(buffer, sizeof(buffer), "%s %s", angles, words);
    else
      buffer[0] = '\0';
  }
  else if (clusterId == -1)
    snprintf(buffer, sizeof(buffer), "Line %i %s %s", lineNumber, angles, words);
  else
    snprintf(buffer, sizeof(buffer), "Line %i (Cluster %i ) %s %s", lineNumber, clusterId, angles,
             words);
  description = buffer;
  const std::string type =
      formatText(typeFormat != nullptr ? typeFormat : "Stage%iLightLine", myStage);
  addNewObject(new KxMapObject(type.c_str(), KxPose(segment.getX1(), segment.getY1(), 0),
                               description.c_str(), "ICON", "", true,
                               KxPose(segment.getX1(), segment.getY1(), 0),
                               KxPose(segment.getX2(), segment.getY2(), 0)));
}

void KxC2dLightProcessor::addRayLineObject(const KxLineSegment3d &segment, int lineNumber,
                                           int clusterId, const char *text, const char *typeFormat,
                                           double th, double phi)
{
  if (!myIsAddDebugMapObjects || myStage >= 2)
    return;
  const KxPoint3d s = segment.getStart(), e = segment.getEnd();
  addLightLineObject(KxLineSegment(e[0], e[1], s[0], s[1]), lineNumber, clusterId, text, typeFormat,
                     th, phi);
}

void KxC2dLightProcessor::addReadingsObject(int number, const KxPose &robotPose, int height,
                                            const std::list<KxPoint3d> &points, bool isExcluded,
                                            const char *description)
{
  if (!myIsAddDebugMapObjects)
    return;
  if (myDebugMinRobotDistance >= 1 && myHasLastReadingsPose &&
      robotPose.distanceTo(myLastReadingsPose) < myDebugMinRobotDistance)
    return;
  myLastReadingsPose = robotPose;
  myHasLastReadingsPose = true;
  char name[256] = "";
  createUniqueObjectName(isExcluded ? "mPruvExcludedReadings" : "mPruvReadings", name, sizeof(name),
                         number);
  std::string text;
  int taken = 0;
  char buffer[128];
  for (const KxPoint3d &p : points)
  {
    if (taken == 50)
      break;
    snprintf(buffer, sizeof(buffer), " %.0f %.0f", p[0], p[1]);
    text += buffer;
    ++taken;
  }
  addNewObject(new KxMapObject(isExcluded ? "mPruvExcludedReadings" : "mPruvReadings", robotPose,
                               description != nullptr ? description : "", "ICON", name, false,
                               KxPose(), KxPose()));
  char head[512];
  snprintf(head, sizeof(head), "PolyPointsZ \"%s\" %i %i", name, height, taken);
  myDebugLines.push_back(makeInfoLine(std::string(head) + text));
}

void KxC2dLightProcessor::updateCairnInfo()
{
  if (!myMap)
    return;
  std::set<std::string> names; // lower case: names match ignoring case
  for (const KxMapObject *object : *myMap->getMapObjects())
    if (object != nullptr && object->getName()[0] != '\0')
      names.insert(lowerCase(object->getName()));
  std::list<KxArgumentBuilder *> lines;
  if (const std::list<KxArgumentBuilder *> *old = myMap->getInfo("CairnInfo:"))
    for (const KxArgumentBuilder *line : *old)
    {
      if (line == nullptr)
        continue;
      if (line->getArgc() >= 2)
      {
        std::string name = line->getArg(1);
        KxUtil::stripQuotes(&name);
        if (names.count(lowerCase(name)) == 0)
          continue;
      }
      lines.push_back(new KxArgumentBuilder(*line));
    }
  lines.splice(lines.end(), myParamsLines);
  lines.splice(lines.end(), myDebugLines);
  lines.sort(KxArgumentBuilder::compareByFullString);
  myMap->setInfo("CairnInfo:", &lines);
  for (KxArgumentBuilder *line : lines)
    delete line;
}

void KxC2dLightProcessor::convertLightObjects(bool *ok)
{
  *ok = true;
  for (KxMapObject *object : myMap->findMapObjectsOfType("Light", false))
  {
    std::string description = object->getDescription();
    if (description.size() >= 5 && strncmp(description.c_str(), "Z = ", 4) == 0)
    {
      char name[256];
      if (!createUniqueObjectName("light", name, sizeof(name)))
      {
        KxLog::log(KxLog::Terse, "Error creating light name");
        *ok = false;
        return;
      }
      addNewObject(new KxMapObject(object->getType(), object->getPose(), "", object->getFileName(),
                                   name, object->hasFromTo(), object->getFromPose(),
                                   object->getToPose()));
      myParamsLines.push_back(
          makeInfoLine(std::string("Params \"") + name + "\" " + description.substr(4)));
    }
    else
    {
      // Kept as it is: the upgrade must not lose a light.
      KxLog::log(KxLog::Terse, "Bad light with no description (Z)");
      addNewObject(new KxMapObject(*object));
    }
  }
}

int KxC2dLightProcessor::processMap(const char *mapFile)
{
  if (KxUtil::isStrEmpty(mapFile))
  {
    KxLog::log(KxLog::Terse,
               "KxC2dLightProcessor::processMap() a valid file name must be specified");
    return -1;
  }
  myStartTime.setToNow();
  clearNewObjects();
  myMap.reset(new KxMapSimple("./"));
  char error[1024];
  error[0] = '\0';
  if (!myMap->readFile(mapFile, error, sizeof(error)))
  {
    KxLog::log(KxLog::Terse, "KxC2dLightProcessor::processMap() error reading map file: %s",
               mapFile);
    return -1;
  }
  bool upgraded = false;
  const std::list<KxArgumentBuilder *> *info = myMap->getMapInfo();
  if (info != nullptr)
  {
    auto found = findTypeLine(LIGHT_TYPE_LINE, info);
    if (found != info->end())
    {
      auto next = std::next(found);
      if (next == info->end() || *next == nullptr || (*next)->getArgc() == 0 ||
          strcasecmp((*next)->getArg(0), "ArgDesc") != 0)
      {
        KxLog::log(KxLog::Normal, "Updating map contents");
        replaceTypeLine(LIGHT_TYPE_LINE, false, {LIGHT_HEIGHT_LINE});
        const std::list<std::string> ownTypes = {"Light"};
        bool ok = false;
        convertLightObjects(&ok);
        if (ok)
        {
          std::list<KxMapObject *> objects;
          std::list<KxArgumentBuilder *> lines;
          addOtherObjectsToMap(ownTypes, myMap->getMapObjects(), &objects,
                               myMap->getInfo("CairnInfo:"), &lines);
          for (KxMapObject *object : myNewObjects)
            objects.push_back(new KxMapObject(*object));
          myMap->setMapObjects(&objects);
          for (KxMapObject *object : objects)
            delete object;
          for (KxArgumentBuilder *line : lines)
            delete line;
          clearNewObjectsOnly();
          updateCairnInfo();
          upgraded = true;
        }
      }
    }
  }
  if (upgraded)
  {
    KxLog::log(KxLog::Normal, "Writing map file");
    if (myMap->writeFile(mapFile))
    {
      KxLog::log(KxLog::Normal, "Processed %s in %i secs", mapFile,
                 myStartTime.elapsedMsec() / 1000);
      return 0;
    }
  }
  KxLog::log(KxLog::Terse, "KxC2dLightProcessor::processMap() error writing map file: %s", mapFile);
  clearNewObjects();
  return -1;
}
