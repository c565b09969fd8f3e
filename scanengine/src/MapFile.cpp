#include "scanengine/MapFile.h"

#include "SgInternal.h"
#include "scanengine/Mapper.h"

#include "base/KxMD5Calculator.h"
#include "config/KxArgumentBuilder.h"
#include "map/KxMapObject.h"
#include "platform/KxAtomicFile.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

struct MapFile
{
  sg::SaveFile save;
};

namespace
{

const double RAD2DEG = 180 / M_PI;
const double INF = std::numeric_limits<double>::infinity();

inline bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The rest of a line after `prefix` and any white space, up to its newline,
// as sscanf("prefix %[^\n]") finds it; false when the prefix does not match
// or nothing follows.
bool restAfter(const char *line, const char *prefix, std::string &rest)
{
  size_t n = strlen(prefix);
  if (strncmp(line, prefix, n) != 0)
    return false;
  const char *p = line + n;
  while (blank(*p))
    ++p;
  size_t len = strcspn(p, "\n");
  if (len == 0)
    return false;
  rest.assign(p, len);
  return true;
}

// Whether every quoted field of a map line is closed, by the rule of the map
// reader: a field that begins with a quote ends at a quote followed by a
// blank or the end.
bool quotesClosed(const std::string &s)
{
  enum { None, Plain, Quoted } state = None;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i)
  {
    char c = s[i];
    if (state == None)
    {
      if (!blank(c))
      {
        start = i;
        state = c == '"' ? Quoted : Plain;
      }
    }
    else if (state == Plain)
    {
      if (blank(c))
        state = None;
    }
    else if (c == '"' && i > start && (i + 1 == s.size() || blank(s[i + 1])))
    {
      state = None;
      ++i;
    }
  }
  return state != Quoted;
}

bool endsWithNoCase(const std::string &word, const char *suffix)
{
  size_t n = strlen(suffix);
  return word.size() >= n && strcasecmp(word.c_str() + word.size() - n, suffix) == 0;
}

// Whether the map reader's handler takes the line: an object line must
// give type, pose, description, icon and name (a map with a line it refuses
// cannot be loaded at all), an origin line three numbers or none. Keywords
// are matched as the reader matches them, without regard to case.
bool readsBack(const std::string &keyword, const std::string &rest)
{
  KxArgumentBuilder args;
  args.setQuiet(true);
  if (!rest.empty())
    args.addPlain(rest.c_str());
  if (strcasecmp(keyword.c_str(), "Cairn:") == 0 || strcasecmp(keyword.c_str(), "_Cairn:") == 0 ||
      strcasecmp(keyword.c_str(), "ChildCairn:") == 0)
  {
    std::unique_ptr<KxMapObject> object(KxMapObject::createMapObject(&args));
    return object != nullptr;
  }
  if (strcasecmp(keyword.c_str(), "OriginLatLongAlt:") == 0)
  {
    if (args.getArgc() == 0)
      return true;
    bool ok[3] = {false, false, false};
    for (size_t i = 0; i < 3 && i < args.getArgc(); ++i)
      args.getArgDouble(i, &ok[i]);
    return ok[0] && ok[1] && ok[2];
  }
  return true;
}

// Splits a line into its keyword and the rest after the blanks.
void splitKeyword(const std::string &line, std::string &keyword, std::string &rest)
{
  size_t end = 0;
  while (end < line.size() && !blank(line[end]))
    ++end;
  keyword = line.substr(0, end);
  while (end < line.size() && blank(line[end]))
    ++end;
  rest = line.substr(end);
}

// A line copied whole from the log must read as an info or object line:
// its keyword ends in a colon (section markers, categories and data lines
// have none), it is not a scan header or the sources line, its quoted
// fields are closed and the reader's handler takes it.
bool safeToCopy(const std::string &line)
{
  std::string word, rest;
  splitKeyword(line, word, rest);
  if (word.empty() || word.back() != ':')
    return false;
  static const char *const RESERVED[] = {"Sources:", "MinPos:", "MaxPos:", "NumPoints:",
                                         "PointsAreSorted:", "LineMinPos:", "LineMaxPos:",
                                         "NumLines:", "LinesAreSorted:", "Resolution:", "Display:"};
  for (const char *r : RESERVED)
    if (endsWithNoCase(word, r))
      return false;
  return quotesClosed(line) && readsBack(word, rest);
}

// Whether a writer has its stream and what it writes; otherwise the
// writer's message for the one missing (none for a null message).
bool present(const FILE *stream, const char *noStream, const void *what, const char *noWhat)
{
  const char *message = stream == nullptr ? noStream : what == nullptr ? noWhat : nullptr;
  if (message != nullptr)
    fprintf(stderr, "%s", message);
  return stream != nullptr && what != nullptr;
}

// Smallest and largest coordinates seen, written widened by 1 mm (0 0
// when nothing was seen) as "<prefix>MinPos:" and "<prefix>MaxPos:".
struct Bounds
{
  double x0 = INF, y0 = INF, x1 = -INF, y1 = -INF;
  void add(double x, double y)
  {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  void write(FILE *stream, const char *prefix) const
  {
    bool empty = x0 > x1;
    fprintf(stream, "%sMinPos: %.0f %.0f\n", prefix, empty ? 0 : x0 - 1, empty ? 0 : y0 - 1);
    fprintf(stream, "%sMaxPos: %.0f %.0f\n", prefix, empty ? 0 : x1 + 1, empty ? 0 : y1 + 1);
  }
};

void refuse(const std::string &line)
{
  fprintf(stderr, "DataLogSaveMapWithTags: not copied into the map: '%s'\n", line.c_str());
}

} // namespace

MapFile *MapFileOpen(const char *path)
{
  MapFile *file = new MapFile;
  if (!sg::saveOpen(file->save, path, "ifopen map file"))
  {
    delete file;
    return nullptr;
  }
  fprintf(file->save.stream, "# Created by Zarvek's Scanforge.\n");
  fprintf(file->save.stream, "2D-Map\n");
  return file;
}

FILE *MapFileStream(const MapFile *file) { return file != nullptr ? file->save.stream : nullptr; }

bool MapFileClose(MapFile *file)
{
  if (file == nullptr)
    return false;
  bool ok = sg::saveClose(file->save);
  delete file;
  return ok;
}

void MapFileAbort(MapFile *file)
{
  if (file == nullptr)
    return;
  sg::saveAbort(file->save);
  delete file;
}

bool MapSaveMeta(Scan *const *scans, int n, FILE *stream)
{
  if (!present(stream, "NULL file, map meta data not saved.\n",
               scans, "no scans, map meta data not saved.\n"))
    return false;
  Bounds b;
  long total = 0;
  for (int k = 0; k < n; ++k)
  {
    if (scans[k] == nullptr)
      continue;
    const ScanPoint *p = ScanPoints(scans[k]);
    for (int i = 0; i < scans[k]->count; ++i)
      b.add(p[i].x, p[i].y);
    total += scans[k]->count;
  }
  b.write(stream, "");
  fprintf(stream, "NumPoints: %ld\n", total);
  return true;
}

bool MapSaveLineMeta(const LineScan *lineScan, FILE *stream)
{
  if (!present(stream, "NULL file, map line meta data not saved.\n", lineScan, nullptr))
    return false;
  Bounds b;
  const ScanLine *l = LineScanLines(lineScan);
  for (int i = 0; i < lineScan->count; ++i)
  {
    b.add(l[i].x1, l[i].y1);
    b.add(l[i].x2, l[i].y2);
  }
  b.write(stream, "Line");
  fprintf(stream, "NumLines: %ld\n", static_cast<long>(lineScan->count));
  return true;
}

bool DataLogSaveMapWithTags(DataLog *log, FILE *stream)
{
  if (stream == nullptr)
  {
    fprintf(stderr, "NULL file, map info not saved.\n");
    return false;
  }
  if (log == nullptr || log->format != 1)
  {
    fprintf(stderr, "DataLogSaveMapWithTags: not in right format using SaveMap\n");
    return true;
  }
  double x = 0, y = 0, th = 0; // th in degrees
  std::string rest;
  for (SgNode *node = SgListFirst(&log->entries); node->succ != nullptr; node = node->succ)
  {
    const DataLogEntry *e = reinterpret_cast<const DataLogEntry *>(node);
    if (e->kind == DataLogRobot)
    {
      x = e->robot.x;
      y = e->robot.y;
      th = e->robot.th * RAD2DEG;
      continue;
    }
    if (e->kind != DataLogText)
      continue;
    const char *line = e->text.line;
    if (restAfter(line, "LogInfo:", rest) || restAfter(line, "loginfo:", rest))
    {
      if (quotesClosed(rest))
        fprintf(stream, "MapInfo: %s\n", rest.c_str());
      else
        refuse(rest);
    }
    if (restAfter(line, "LogInfoStrip:", rest) || restAfter(line, "loginfoStrip:", rest))
    {
      if (safeToCopy(rest))
        fprintf(stream, "%s\n", rest.c_str());
      else
        refuse(rest);
    }
    if (restAfter(line, "cairn:", rest) || restAfter(line, "Cairn:", rest))
    {
      std::string type, tail;
      splitKeyword(rest, type, tail);
      char pose[96];
      snprintf(pose, sizeof(pose), "%.0f %.0f %.0f", x, y, th);
      std::string object = type + " " + pose + " " + tail;
      if (type.find('"') == std::string::npos && quotesClosed(tail) && readsBack("Cairn:", object))
        fprintf(stream, "Cairn: %s\n", object.c_str());
      else
        refuse(rest);
    }
    int d, left, right;
    if (restAfter(line, "SurveyReadings:", rest) &&
        sscanf(rest.c_str(), "%d %d %d", &d, &left, &right) == 3)
    {
      // The text after the three numbers, quoted safely.
      const char *p = rest.c_str();
      for (int k = 0; k < 3; ++k)
      {
        while (blank(*p))
          ++p;
        while (*p != '\0' && !blank(*p))
          ++p;
      }
      while (blank(*p))
        ++p;
      std::string text = KxMapObject::encodeText(p);
      double t = th / RAD2DEG;
      double px = x + d * cos(t), py = y + d * sin(t);
      fprintf(stream,
              "Cairn: SurveyReadings %.0f %.0f %.0f \"Left %d Right %d\" ICON \"%s\" %.0f %.0f %.0f "
              "%.0f\n",
              px, py, th, left, right, text.c_str(), px + left * cos(t + M_PI / 2),
              py + left * sin(t + M_PI / 2), px + right * cos(t - M_PI / 2),
              py + right * sin(t - M_PI / 2));
    }
  }
  return true;
}

bool ScanMatchSaveInfo(const MatchCache *context, FILE *stream)
{
  if (!present(stream, "NULL file, SM info not saved.\n",
               context, "NULL smc, SM info not saved.\n"))
    return false;
  fprintf(stream, "CustomInfo: ScanMatcher %d\n", context->match != nullptr ? 1 : 0);
  switch (context->MatchLasers)
  {
  case MatchLasersNever:
    fprintf(stream, "CustomInfo: MatchLasers Never\n");
    break;
  case MatchLasersAlways:
    fprintf(stream, "CustomInfo: Matchlasers Always\n");
    break;
  case MatchLasersIfSameHeight:
    fprintf(stream, "CustomInfo: MatchLasers IfSameHeight\n");
    break;
  default:
    fprintf(stream, "CustomInfo: MatchLasers Unknown\n");
    break;
  }
  return true;
}

bool GuidanceSaveInfo(const GuidanceHandle *guidance, FILE *stream)
{
  if (!present(stream, "NULL file, guidance info not saved.\n",
               guidance, "NULL mapperHandle, guidance info not saved.\n"))
    return false;
  fprintf(stream,
          "CustomInfo: UseGuidanceLines 1 MergeGuidanceLines %d GuidanceLineMinDist %g "
          "GuidanceLineAlignDirIncrement %g\n",
          static_cast<int>(guidance->MergeGuidanceLines), guidance->GuidanceLineMinDist,
          guidance->GuidanceLineAlignDirIncrement * RAD2DEG);
  return true;
}

bool MapperSaveInfo(MapperHandle *mapper, FILE *stream)
{
  if (!present(stream, "NULL file, mapper info not saved.\n",
               mapper, "NULL mapperHandle, mapper info not saved.\n"))
    return false;
  fprintf(stream, "CustomInfo: MainDirMod %g MinLoopProb %g MaxRange %g\n",
          mapper->MainDirMod * RAD2DEG, mapper->MinLoopProb, ScanGetMaxRange());
  OdoErrorModel e;
  MapperGetErrorModel(&e);
  fprintf(stream, "CustomInfo: DistError %g ShiftError %g TurnError %g DriftError %g\n",
          sqrt(e.DistError * 1000), sqrt(e.ShiftError * 1000),
          sqrt(e.TurnError * 2 * M_PI) * RAD2DEG, sqrt(e.DriftError * 1000) * RAD2DEG);
  fprintf(stream, "CustomInfo: UseGyroErrorModel %d GyroError %g\n", e.UseGyroErrorModel,
          sqrt(e.GyroError) * RAD2DEG);
  ScanMatchSaveInfo(mapper->matchCache, stream);
  if (mapper->guidance != nullptr)
    GuidanceSaveInfo(mapper->guidance, stream);
  else
    fprintf(stream, "CustomInfo: UseGuidanceLines 0\n");
  fprintf(stream, "CustomInfo: UseReflectorPosts %d UseReflectorPostLoopClosing %d\n",
          mapper->reflectors != nullptr ? 1 : 0, static_cast<int>(mapper->UseReflectorPostLoopClosing));
  return true;
}

bool GuidanceSaveCairns(const GuidanceHandle *guidance, FILE *stream)
{
  if (!present(stream, nullptr, guidance, nullptr))
    return false;
  int n = GuidanceCount(guidance);
  for (int i = 0; i < n; ++i)
  {
    double x1, y1, x2, y2;
    if (!GuidanceGetLine(guidance, i, &x1, &y1, &x2, &y2))
      continue;
    fprintf(stream,
            "Cairn: GuidanceLine %.0f %.0f 0 \"\" ICON \"Guidance line %d\" %.0f %.0f %.0f %.0f\n",
            x1, y1, i + 1, x1, y1, x2, y2);
  }
  return true;
}

bool MapSaveReflectors(const LineScan *reflectorLines, FILE *stream)
{
  if (!present(stream, "NULL file, reflectors not saved.\n",
               reflectorLines, "reflectors NULL, reflectors not saved.\n"))
    return false;
  const ScanLine *l = LineScanLines(reflectorLines);
  for (int i = 0; i < reflectorLines->count; ++i)
    fprintf(stream, "Cairn: Reflector %.0f %.0f 0 \"\" ICON \"\" %.0f %.0f %.0f %.0f\n", l[i].x1,
            l[i].y1, l[i].x1, l[i].y1, l[i].x2, l[i].y2);
  return true;
}

bool MapSaveLines(const LineScan *lineScan, FILE *stream)
{
  if (!present(stream, "NULL file, map lines not saved.\n",
               lineScan, "lineScans NULL, map lines not saved.\n"))
    return false;
  fprintf(stream, "LINES\n");
  const ScanLine *l = LineScanLines(lineScan);
  for (int i = 0; i < lineScan->count; ++i)
    fprintf(stream, "%.0f %.0f %.0f %.0f\n", l[i].x1, l[i].y1, l[i].x2, l[i].y2);
  return true;
}

bool MapSavePoints(Scan *const *scans, int n, FILE *stream)
{
  if (!present(stream, "NULL file, map points not saved.\n",
               scans, "no scans, map points not saved.\n"))
    return false;
  fprintf(stream, "DATA\n");
  for (int k = 0; k < n; ++k)
  {
    if (scans[k] == nullptr)
      continue;
    const ScanPoint *p = ScanPoints(scans[k]);
    for (int i = 0; i < scans[k]->count; ++i)
      fprintf(stream, "%.0f %.0f\n", p[i].x, p[i].y);
  }
  return true;
}

bool DataLogSaveMap(DataLog *log, Scan *const *scans, int n, const char *path,
                    const LineScan *mapLines, const LineScan *reflectorLines,
                    GuidanceHandle *guidance, MapperHandle *mapper)
{
  MapFile *file = MapFileOpen(path);
  if (file == nullptr)
    return false;
  FILE *f = MapFileStream(file);
  bool ok = MapSaveMeta(scans, n, f) && (mapLines == nullptr || MapSaveLineMeta(mapLines, f)) &&
            DataLogSaveMapWithTags(log, f) && (mapper == nullptr || MapperSaveInfo(mapper, f)) &&
            (guidance == nullptr || GuidanceSaveCairns(guidance, f)) &&
            (reflectorLines == nullptr || MapSaveReflectors(reflectorLines, f)) &&
            (mapLines == nullptr || MapSaveLines(mapLines, f)) && MapSavePoints(scans, n, f);
  if (!ok)
  {
    MapFileAbort(file);
    return false;
  }
  return MapFileClose(file);
}

bool MapFileSaveChecksum(const char *mapPath, const char *checksumPath)
{
  if (mapPath == nullptr || checksumPath == nullptr)
    return false;
  FILE *in = Sgfopen(mapPath, "rb");
  if (in == nullptr)
  {
    fprintf(stderr, "Unable to open '%s': %s\n", mapPath, strerror(errno));
    return false;
  }
  KxMD5Calculator md5;
  char buffer[65537];
  size_t got;
  bool clean = true;
  while (clean && (got = fread(buffer, 1, sizeof(buffer) - 1, in)) > 0)
  {
    // The digest is taken over text: a map holds no zero bytes.
    clean = memchr(buffer, '\0', got) == nullptr;
    buffer[got] = '\0';
    md5.append(buffer);
  }
  bool readOk = clean && !ferror(in);
  fclose(in);
  if (!readOk)
  {
    fprintf(stderr, "MapFileSaveChecksum: cannot read '%s' as a map\n", mapPath);
    return false;
  }
  char text[KxMD5Calculator::DISPLAY_LENGTH];
  KxMD5Calculator::toDisplay(md5.getDigest(), 16, text, sizeof(text));
  KxAtomicFile out(checksumPath);
  if (!out.open() || !out.write(text, sizeof(text)) || !out.commit())
  {
    fprintf(stderr, "MapFileSaveChecksum: %s\n", out.getErrorText().c_str());
    return false;
  }
  return true;
}
