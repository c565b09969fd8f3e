#include "fwtesting/MapData.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "base/KxMD5.h"
#include "base/KxMD5Calculator.h"
#include "map/KxMapObject.h"

#include <memory>

namespace fwtest
{
namespace
{
// Points and lines of one scan type, with their bounds.
struct ScanData
{
  std::vector<std::pair<int, int>> points;
  std::vector<std::array<int, 4>> lines;
  int minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
  int lminX = INT32_MAX, lminY = INT32_MAX, lmaxX = INT32_MIN, lmaxY = INT32_MIN;
};

// Info kinds in the order the writer lists them.
const char *const INFO_LINES = "CairnInfo: Params \"Goal\" \"Speed\" int 100 \"The speed\"\n"
                               "CairnInfo: Params \"ForbiddenArea\" \"Strength\" double 1.5\n"
                               "CustomInfo: Colour \"Dock Blue\" 0x0000ff\n";
const char *const RAISING_LINES = "MacroInfo: Macro \"Load cargo\" Nothing\n"
                                  "MacroInfo: ArgDesc \"Height\" int 10\n"
                                  "MacroInfo: ArgDesc \"Weight\" double 2.5\n";
const char *const MORE_INFO_LINES = "MapInfo: GoalType \"Goal\" \"Plain goal\"\n"
                                    "MapInfo: ArgDesc \"Radius\" int 500\n"
                                    "MetaInfo: Creator floorwright-test\n"
                                    "RouteInfo: Route \"Round trip\" ICON\n"
                                    "RouteInfo: Task Goal1 say \"hello there\"\n"
                                    "RouteInfo: GoalTask Goal2 wait 5\n"
                                    "SchedInfo: Sched \"Night\"\n"
                                    "SchedInfo: Route \"Round trip\"\n"
                                    "SchedTaskInfo: SchedTask \"Beep\"\n"
                                    "TaskInfo: Task \"Wait\" \"Waits a while\"\n"
                                    "TaskInfo: ArgDesc \"Seconds\" int 5\n";
const char *const TRAILING_LINES = "_MapInfo: GoalType \"OldGoal\" \"Retired\"\n"
                                   "_TaskInfo: Task \"Old\" \"Not used\"\n"
                                   "_Cairn: Goal 10 20 0.000000 \"inactive\" ICON \"Sleeping\"\n"
                                   "ChildCairn: Goal 30 40 45.000000 \"child\" ICON \"Kid\"\n";
const char *const UNKNOWN_LINE = "UnknownKeyword: kept as it was\n";

// The client's own form: every kind it reads, as it writes them.
const char *const CLIENT_INFO_LINES =
    "CairnInfo: Params \"{GOAL}\" 250\n"
    "CairnInfo: PolyPoints \"Zone1\" 3 0 0 1000 0 1000 1000\n"
    "CustomInfo: ReadOnlyDataLines=false\n"
    "MacroInfo: MacroDesc \"Name=Greet\" \"Desc=Says hello\" \"Class=Audio\"\n"
    "MacroInfo: MacroTemplateDesc \"Name=Shout\" \"Desc=Says loudly\" \"Class=Audio\"\n"
    "MacroInfo: ArgDesc \"Name={PARAMS}\" \"Parent=Shout\" \"Type=list\" "
    "\"Priority=Normal\" \"Desc=Parameters for the macro template\" \"Label={PARAMS}\"\n"
    "MacroInfo: ArgDesc \"Name=ParameterCount\" \"Parent=Shout\" \"Type=int\" "
    "\"Priority=Important\" \"Desc=Number of parameters required for the macro template.\" "
    "\"ParentParam={PARAMS}\" \"Value=1\" \"Min=1\" \"Max=9\" "
    "\"Display=SpinBox\" \"Label=ParameterCount\"\n"
    "MacroInfo: ArgDesc \"Name=Parameter $1\" \"Parent=Shout\" \"Type=list\" "
    "\"Priority=Normal\" \"Desc=Information regarding parameter $1\" \"ParentParam={PARAMS}\" "
    "\"Label=Parameter $1\"\n"
    "MacroInfo: ArgDesc \"Name=Type\" \"Parent=Shout\" \"Type=string\" \"Priority=Important\" "
    "\"Desc=Type of data to be substituted for $1\" \"ParentParam={PARAMS}|Parameter $1\" "
    "\"Value=Text\" \"Display=Choices:Text;;Integer;;Double;;Boolean\" "
    "\"Label=Type\"\n"
    "MacroInfo: ArgDesc \"Name=Description\" \"Parent=Shout\" \"Type=string\" "
    "\"Priority=Important\" \"Desc=Description of the data at $1\" "
    "\"ParentParam={PARAMS}|Parameter $1\" \"Value=\" \"Label=Description\"\n"
    "MapInfo: GoalType \"Name=Charger\" \"Label=Charger\" \"NameRequired=1\" "
    "\"Color2=0x008080\"\n"
    "MapInfo: DockType \"Name=Dock\" \"Label=Dock\" \"NameRequired=1\" \"Heading=Required\"\n"
    "MapInfo: GoalType \"Name=Goal\" \"Label=Goal\" \"NameRequired=1\" \"Color2=0x008080\"\n"
    "MapInfo: ArgDesc \"Name=Speed\" \"Parent=Goal\" \"Type=int\" \"Priority=Normal\" "
    "\"Desc=Top speed\" \"Value=300\" \"Label=Speed\"\n"
    "MapInfo: PolyPointsType \"Name=Zone\" \"Label=Zone\"\n"
    "MetaInfo: Scan \"File=run 1.2d\" \"LastModified=\" \"Size=0\" \"Processed=\" "
    "\"Duration=0\" \"Mode=\"\n"
    "MetaInfo: Rotation \"Value=-90.0\"\n"
    "MetaInfo: Feature \"Name=changeprocessing\"\n"
    "MetaInfo: Feature \"Name=templates\"\n"
    "RouteInfo: EveryBefore \"_everyBefore\"\n"
    "RouteInfo: Task \"say\" \"before\"\n"
    "RouteInfo: EveryAfter \"_everyAfter\"\n"
    "RouteInfo: Macro \"Greet\"\n"
    "RouteInfo: Task \"say\" \"hi\"\n"
    "RouteInfo: MacroTemplate \"Shout\"\n"
    "RouteInfo: Task \"say\" \"$1\" 9\n"
    "RouteInfo: Route \"Round trip\"\n"
    "RouteInfo: GoalTask \"goto\" \"{GOAL}\"\n"
    "RouteInfo: _goto \"{GOAL}\"\n"
    "RouteInfo: MacroTask \"Greet\"\n"
    "RouteInfo: MacroTask \"Shout\" \"loud\"\n"
    "TaskInfo: GoalTaskDesc \"Name=goto\" \"Desc=Drives to a goal\" \"Class=Movement\"\n"
    "TaskInfo: ArgDesc \"Name=goal\" \"Parent=goto\" \"Type=string\" \"Priority=Important\" "
    "\"Desc=Goal\" \"Value=\" \"Label=goal\"\n"
    "TaskInfo: TaskDesc \"Name=say\" \"Desc=Says a text\" \"Class=Audio\"\n"
    "TaskInfo: ArgDesc \"Name=text\" \"Parent=say\" \"Type=string\" \"Priority=Important\" "
    "\"Desc=What\" \"Value=hello\" \"Label=text\"\n"
    "TaskInfo: ArgDesc \"Name=volume\" \"Parent=say\" \"Type=int\" \"Priority=Normal\" "
    "\"Desc=\" \"Value=5\" \"Min=0\" \"Max=10\" \"Label=volume\"\n";
const char *const CLIENT_TRAILING_LINES =
    "_MapInfo: GoalType \"Name=OldGoal\" \"Label=OldGoal\"\n"
    "_Cairn: Goal 10 20 0.000000 \"inactive\" ICON \"Sleeping\"\n"
    "ChildCairn: Goal 30 40 45.000000 \"child\" ICON \"Kid\"\n";

void replaceAll(std::string *text, const std::string &from, const std::string &to)
{
  for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at + to.size()))
    text->replace(at, from.size(), to);
}

/// One object line and the object it stands for, to order the lines as the
/// writer orders its objects.
struct ObjectLine
{
  std::unique_ptr<KxMapObject> object;
  std::string text;
};
} // namespace

void appendMapLines(std::string *out, const std::string &type,
                    const std::vector<std::array<int, 4>> &lines)
{
  char buf[128];
  *out += type.empty() ? "LINES\n" : type + "_LINES\n";
  for (const auto &s : lines)
  {
    snprintf(buf, sizeof(buf), "%d %d %d %d\n", s[0], s[1], s[2], s[3]);
    *out += buf;
  }
}

void appendMapPoints(std::string *out, const std::string &type,
                     const std::vector<std::pair<int, int>> &points)
{
  char buf[64];
  *out += type.empty() ? "DATA\n" : type + "_DATA\n";
  for (const auto &p : points)
  {
    snprintf(buf, sizeof(buf), "%d %d\n", p.first, p.second);
    *out += buf;
  }
}

std::string generateMap(const MapRecipe &recipe)
{
  uint32_t seed = 12345;
  auto rnd = [&seed](int range)
  {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
  };
  std::vector<std::string> types;
  if (recipe.twoScanTypes)
    types = {"Laser_1", "Sonar"};
  else
    types = {""};

  std::vector<ScanData> data(types.size());
  for (size_t t = 0; t < types.size(); ++t)
  {
    ScanData &d = data[t];
    int n = recipe.twoScanTypes ? (t == 0 ? recipe.points - recipe.points / 4 : recipe.points / 4)
                                : recipe.points;
    for (int i = 0; i < n; ++i)
    {
      int x = rnd(200001) - 100000, y = rnd(150001) - 75000;
      d.points.push_back({x, y});
      d.minX = std::min(d.minX, x);
      d.maxX = std::max(d.maxX, x);
      d.minY = std::min(d.minY, y);
      d.maxY = std::max(d.maxY, y);
    }
    int m = recipe.twoScanTypes ? (t == 0 ? recipe.lines - recipe.lines / 2 : recipe.lines / 2)
                                : recipe.lines;
    for (int i = 0; i < m; ++i)
    {
      std::array<int, 4> s;
      if (recipe.shortLines)
      {
        const int x = rnd(180001) - 90000, y = rnd(120001) - 60000;
        const int length = 500 + rnd(1501);
        s = rnd(2) == 0 ? std::array<int, 4>{x, y, x + length, y + rnd(41) - 20}
                        : std::array<int, 4>{x, y, x + rnd(41) - 20, y + length};
      }
      else
        s = {rnd(180001) - 90000, rnd(120001) - 60000, rnd(180001) - 90000, rnd(120001) - 60000};
      d.lines.push_back(s);
      d.lminX = std::min({d.lminX, s[0], s[2]});
      d.lmaxX = std::max({d.lmaxX, s[0], s[2]});
      d.lminY = std::min({d.lminY, s[1], s[3]});
      d.lmaxY = std::max({d.lmaxY, s[1], s[3]});
    }
  }

  if (recipe.clientForm)
    for (ScanData &d : data)
    {
      std::sort(d.points.begin(), d.points.end());
      std::sort(d.lines.begin(), d.lines.end());
    }
  const char *sortedFlag = recipe.clientForm ? "true" : "false";
  std::string out;
  out.reserve(static_cast<size_t>(recipe.points) * 14 + static_cast<size_t>(recipe.lines) * 28 +
              static_cast<size_t>(recipe.objects) * 80 + 4096);
  char buf[512];
  out += recipe.category + "\n";
  if (recipe.twoScanTypes)
    out += "Sources: Laser_1 Sonar\n";
  for (size_t t = 0; t < types.size(); ++t)
  {
    const std::string &p = types[t];
    const ScanData &d = data[t];
    if (!p.empty())
      out += p + "Display: \"" + p + "\"\n";
    if (!d.points.empty())
    {
      snprintf(buf, sizeof(buf),
               "%sMinPos: %d %d\n%sMaxPos: %d %d\n%sNumPoints: %d\n"
               "%sPointsAreSorted: %s\n",
               p.c_str(), d.minX, d.minY, p.c_str(), d.maxX, d.maxY, p.c_str(),
               static_cast<int>(d.points.size()), p.c_str(), sortedFlag);
      out += buf;
    }
    snprintf(buf, sizeof(buf), "%sResolution: %d\n", p.c_str(), t == 0 ? 100 : 20);
    out += buf;
    if (!d.lines.empty())
    {
      snprintf(buf, sizeof(buf),
               "%sLineMinPos: %d %d\n%sLineMaxPos: %d %d\n%sNumLines: %d\n"
               "%sLinesAreSorted: %s\n",
               p.c_str(), d.lminX, d.lminY, p.c_str(), d.lmaxX, d.lmaxY, p.c_str(),
               static_cast<int>(d.lines.size()), p.c_str(), sortedFlag);
      out += buf;
    }
  }
  if (recipe.origin)
    out += "OriginLatLongAlt: 52.520008 13.404954 34.500000\n";
  if (recipe.infoAndObjects && recipe.clientForm)
  {
    std::string lines = CLIENT_INFO_LINES;
    replaceAll(&lines, "{PARAMS}", recipe.macroParamListName);
    // A goal the map has: the first mixed object is Goal0.
    replaceAll(&lines, "{GOAL}", recipe.objects == 0 && recipe.goals > 0 ? "G0" : "Goal0");
    out += lines;
  }
  else if (recipe.infoAndObjects)
  {
    out += INFO_LINES;
    if (recipe.raisingLines)
      out += RAISING_LINES;
    out += MORE_INFO_LINES;
  }
  std::vector<ObjectLine> objectLines;
  for (int i = 0; recipe.infoAndObjects && i < recipe.objects; ++i)
  {
    int kind = i % 4;
    int x = rnd(100001) - 50000, y = rnd(100001) - 50000, th = rnd(360) - 179;
    if (kind == 0)
      snprintf(buf, sizeof(buf), "Cairn: Goal %d %d %d.000000 \"Goal number %d\" ICON \"Goal%d\"\n",
               x, y, th, i, i);
    else if (kind == 1)
      snprintf(buf, sizeof(buf), "Cairn: GoalWithHeading %d %d %d.000000 \"\" ICON \"Head%d\"\n", x,
               y, th, i);
    else if (kind == 2)
      snprintf(buf, sizeof(buf),
               "Cairn: ForbiddenArea %d %d %d.000000 \"\" ICON \"Area%d\" %d %d %d %d\n", 0, 0, th,
               i, x, y, x + 1000 + rnd(500), y + 800);
    else
      snprintf(buf, sizeof(buf), "Cairn: Dock %d %d %d.000000 \"Dock %d\" ID=%d \"Dock%d\"\n", x, y,
               th, i, i, i);
    if (!recipe.clientForm)
    {
      out += buf;
      continue;
    }
    static const char *const TYPES[] = {"Goal", "GoalWithHeading", "ForbiddenArea", "Dock"};
    static const char *const NAMES[] = {"Goal", "Head", "Area", "Dock"};
    const std::string name = NAMES[kind] + std::to_string(i);
    ObjectLine line;
    line.text = buf;
    if (kind == 2)
      line.object.reset(new KxMapObject(TYPES[kind], KxPose(0, 0, th), "", "ICON", name.c_str(),
                                        true, KxPose(x, y, 0), KxPose(x, y, 0)));
    else
      line.object.reset(new KxMapObject(TYPES[kind], KxPose(x, y, th), "", "ICON", name.c_str(),
                                        false, KxPose(), KxPose()));
    objectLines.push_back(std::move(line));
  }
  for (int i = 0; recipe.infoAndObjects && i < recipe.goals; ++i)
  {
    // Drawn in this order whatever the compiler's order of arguments.
    const int th = rnd(360) - 179;
    const int y = rnd(120001) - 60000;
    const int x = rnd(180001) - 90000;
    snprintf(buf, sizeof(buf), "Cairn: Goal %d %d %d.000000 \"\" ICON \"G%d\"\n", x, y, th, i);
    if (!recipe.clientForm)
    {
      out += buf;
      continue;
    }
    const std::string name = "G" + std::to_string(i);
    objectLines.push_back(
        {std::unique_ptr<KxMapObject>(new KxMapObject("Goal", KxPose(x, y, th), "", "ICON",
                                                      name.c_str(), false, KxPose(), KxPose())),
         buf});
  }
  for (int i = 0; recipe.infoAndObjects && i < recipe.forbiddenAreas; ++i)
  {
    const int x = rnd(180001) - 90000, y = rnd(120001) - 60000;
    const int height = rnd(2000);
    const int width = rnd(2000);
    const int x2 = x + 500 + width, y2 = y + 500 + height;
    snprintf(buf, sizeof(buf), "Cairn: ForbiddenArea 0 0 0.000000 \"\" ICON \"F%d\" %d %d %d %d\n",
             i, x, y, x2, y2);
    if (!recipe.clientForm)
    {
      out += buf;
      continue;
    }
    const std::string name = "F" + std::to_string(i);
    objectLines.push_back({std::unique_ptr<KxMapObject>(new KxMapObject(
                               "ForbiddenArea", KxPose(0, 0, 0), "", "ICON", name.c_str(), true,
                               KxPose(x, y, 0), KxPose(x2, y2, 0))),
                           buf});
  }
  if (recipe.infoAndObjects && recipe.clientForm)
  {
    const char *const fixed[] = {"Cairn: Charger 300 200 0.000000 \"\" ID=7 \"C1\"\n",
                                 "Cairn: Zone 0 0 0.000000 \"\" ICON \"Zone1\" 0 0 1000 1000\n"};
    objectLines.push_back(
        {std::unique_ptr<KxMapObject>(new KxMapObject("Charger", KxPose(300, 200, 0), "", "ID=7",
                                                      "C1", false, KxPose(), KxPose())),
         fixed[0]});
    objectLines.push_back({std::unique_ptr<KxMapObject>(
                               new KxMapObject("Zone", KxPose(0, 0, 0), "", "ICON", "Zone1", true,
                                               KxPose(0, 0, 0), KxPose(1000, 1000, 0))),
                           fixed[1]});
    std::stable_sort(objectLines.begin(), objectLines.end(),
                     [](const ObjectLine &a, const ObjectLine &b)
                     { return *a.object < *b.object; });
    for (const ObjectLine &line : objectLines)
      out += line.text;
  }
  if (recipe.taskReferences)
  {
    out += "MacroInfo: MacroDesc \"Name=Greet\" \"Desc=Says hello\" \"Class=Audio\"\n"
           "MacroInfo: MacroDesc \"Name=Loop\" \"Desc=Runs itself\" \"Class=Audio\"\n"
           "MapInfo: GoalType \"Name=TaskGoal\" \"Label=Task Goal\" \"NameRequired=1\" "
           "\"IsData=1\"\n"
           "MapInfo: LocationType \"Name=TaskSpot\" \"Label=Task Spot\" \"NameRequired=1\" "
           "\"IsData=1\" \"TaskListCount=1\" \"TaskListIds=OnArrive\" "
           "\"TaskListLabels=OnArrive\"\n"
           "TaskInfo: GoalTaskDesc \"Name=goto\" \"Desc=Drives to a goal\" \"Class=Movement\"\n"
           "TaskInfo: ArgDesc \"Name=goal\" \"Parent=goto\" \"Type=string\" "
           "\"Priority=Important\" \"Desc=Goal\" \"Value=\" \"Label=goal\"\n"
           "TaskInfo: TaskDesc \"Name=beep\" \"Desc=Beeps\" \"Class=Audio\"\n"
           "TaskInfo: TaskDesc \"Name=honk\" \"Desc=Honks\" \"Class=Audio\"\n"
           "RouteInfo: Macro \"Greet\"\n"
           "RouteInfo: Task \"beep\"\n"
           "RouteInfo: Macro \"Loop\"\n"
           "RouteInfo: Task \"honk\"\n"
           "RouteInfo: MacroTask \"Loop\"\n";
    const int n = std::max(1, recipe.taskGoals);
    for (int i = 0; i < n; ++i)
    {
      snprintf(buf, sizeof(buf),
               "Cairn: TaskGoal %d %d 0.000000 \"\" ICON \"TG%d\"\n"
               "Cairn: TaskSpot %d %d 0.000000 \"\" ICON \"TS%d\"\n",
               -20000 + 4000 * i, 10000, i, -20000 + 4000 * i, 14000, i);
      out += buf;
    }
    // Each spot's tasks: a robot task, both macros and the next spot's goal.
    for (int i = 0; i < n; ++i)
    {
      snprintf(buf, sizeof(buf),
               "RouteInfo: OnArrive \"TS%d\"\n"
               "RouteInfo: Task \"beep\"\n"
               "RouteInfo: MacroTask \"Greet\"\n"
               "RouteInfo: MacroTask \"Loop\"\n"
               "RouteInfo: GoalTask \"goto\" \"TG%d\"\n",
               i, (i + 1) % n);
      out += buf;
    }
  }
  if (recipe.infoAndObjects)
    out += recipe.clientForm ? CLIENT_TRAILING_LINES : TRAILING_LINES;
  if (recipe.infoAndObjects && recipe.unknownLine)
    out += UNKNOWN_LINE;
  for (size_t t = 0; t < types.size(); ++t)
    if (!data[t].lines.empty())
      appendMapLines(&out, types[t], data[t].lines);
  for (size_t t = 0; t < types.size(); ++t)
    appendMapPoints(&out, types[t], data[t].points);
  return out;
}

std::string md5OfBytes(const std::string &bytes)
{
  KxMD5::State state;
  KxMD5::init(&state);
  const size_t chunk = 1 << 20;
  for (size_t pos = 0; pos < bytes.size(); pos += chunk)
  {
    size_t n = std::min(chunk, bytes.size() - pos);
    KxMD5::append(&state, reinterpret_cast<const unsigned char *>(bytes.data() + pos),
                  static_cast<int>(n));
  }
  unsigned char digest[16];
  KxMD5::finish(&state, digest);
  return hexDigest(digest);
}

std::string hexDigest(const unsigned char *digest)
{
  char text[KxMD5Calculator::DISPLAY_LENGTH];
  KxMD5Calculator::toDisplay(digest, 16, text, sizeof(text));
  return text;
}

std::string withoutChangeProcessing(std::string text)
{
  const std::string feature = "MetaInfo: Feature \"Name=changeprocessing\"\n";
  const size_t at = text.find(feature);
  if (at != std::string::npos)
    text.erase(at, feature.size());
  return text;
}
} // namespace fwtest
