#include "scanengine/MapFile.h"

#include "SgInternal.h"
#include "scanengine/Mapper.h"

#include "base/KxMD5Calculator.h"
#include "map/KxMapObject.h"
#include "map/KxMapSimple.h"
#include "platform/KxAtomicFile.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

struct MapFile
{
  sg::SaveFile save;
};

namespace
{

using sg::INF;
using sg::RAD2DEG;

// The map reader refuses a map whose points and lines together span more
// than this in x or in y (mm).
const double MAX_EXTENT = 2000000;

// A printf-formatted text, however long.
std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char *fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  va_list again;
  va_copy(again, args);
  int n = vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0)
    vsnprintf(&text[0], text.size() + 1, fmt, again);
  va_end(again);
  return text;
}

bool finite(double a, double b, double c = 0, double d = 0)
{
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// A coordinate the map reader takes back as written ("%.0f"): a number
// that fits, also rounded and 1 mm wider, the integers of the bounds lines.
bool writable(double v)
{
  return std::isfinite(v) && std::fabs(v) < INT_MAX - 2.0;
}
bool writable(const ScanPoint &p)
{
  return writable(p.x) && writable(p.y);
}
bool writable(const ScanLine &l)
{
  return writable(l.x1) && writable(l.y1) && writable(l.x2) && writable(l.y2);
}

void reportLeftOut(const char *writer, long n, const char *what)
{
  if (n > 0)
    fprintf(stderr, "%s: %ld %s left out: not a number or beyond what a map holds\n", writer, n,
            what);
}

inline bool blank(char c)
{
  return c == ' ' || (c >= '\t' && c <= '\r');
}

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
  enum
  {
    None,
    Plain,
    Quoted
  } state = None;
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

// The map reader's own verdict on a header line: a scratch map that has
// read the category line parses the line as reading the file would.
class HeaderCheck
{
public:
  bool accepts(const std::string &line)
  {
    if (myMap == nullptr)
    {
      myMap.reset(new KxMapSimple);
      char category[] = "2D-Map";
      myMap->parseLine(category);
    }
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    if (myMap->parseLine(text.data()))
      return true;
    // A refused line may have left the parser in another state.
    myMap.reset();
    return false;
  }

private:
  std::unique_ptr<KxMapSimple> myMap;
};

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
// fields are closed and the map reader takes it.
bool safeToCopy(const std::string &line, HeaderCheck &check)
{
  std::string word, rest;
  splitKeyword(line, word, rest);
  if (word.empty() || word.back() != ':')
    return false;
  static const char *const RESERVED[] = {
      "Sources:",         "MinPos:",     "MaxPos:",     "NumPoints:",
      "PointsAreSorted:", "LineMinPos:", "LineMaxPos:", "NumLines:",
      "LinesAreSorted:",  "Resolution:", "Display:"};
  for (const char *r : RESERVED)
    if (endsWithNoCase(word, r))
      return false;
  return quotesClosed(line) && check.accepts(line);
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
  bool empty() const { return x0 > x1; }
  void write(FILE *stream, const char *prefix) const
  {
    bool empty = this->empty();
    fprintf(stream, "%sMinPos: %.0f %.0f\n", prefix, empty ? 0 : x0 - 1, empty ? 0 : y0 - 1);
    fprintf(stream, "%sMaxPos: %.0f %.0f\n", prefix, empty ? 0 : x1 + 1, empty ? 0 : y1 + 1);
  }
};

void refuse(const std::string &line)
{
  fprintf(stderr, "DataLogSaveMapWithTags: not copied into the map: '%s'\n", line.c_str());
}

// Whether the map reader takes the points and lines as one map: a point
// count it can hold and an extent, over the coordinates as written, within
// MAX_EXTENT. Otherwise a message.
bool fitsOneMap(Scan *const *scans, int n, const LineScan *lines)
{
  Bounds b;
  long long total = 0;
  for (int k = 0; scans != nullptr && k < n; ++k)
  {
    if (scans[k] == nullptr)
      continue;
    const ScanPoint *p = ScanPoints(scans[k]);
    for (int i = 0; i < scans[k]->count; ++i)
      if (writable(p[i]))
      {
        b.add(std::nearbyint(p[i].x), std::nearbyint(p[i].y));
        ++total;
      }
  }
  const ScanLine *l = lines != nullptr ? LineScanLines(lines) : nullptr;
  for (int i = 0; lines != nullptr && i < lines->count; ++i)
    if (writable(l[i]))
    {
      b.add(std::nearbyint(l[i].x1), std::nearbyint(l[i].y1));
      b.add(std::nearbyint(l[i].x2), std::nearbyint(l[i].y2));
    }
  if (total > INT_MAX)
  {
    fprintf(stderr, "DataLogSaveMap: %lld points are more than a map holds; map not saved\n",
            total);
    return false;
  }
  if (!b.empty() && (b.x1 - b.x0 > MAX_EXTENT || b.y1 - b.y0 > MAX_EXTENT))
  {
    fprintf(stderr,
            "DataLogSaveMap: the map spans %.0f mm by %.0f mm, more than the %.0f mm a map may "
            "span; map not saved\n",
            b.x1 - b.x0, b.y1 - b.y0, MAX_EXTENT);
    return false;
  }
  return true;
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

FILE *MapFileStream(const MapFile *file)
{
  return file != nullptr ? file->save.stream : nullptr;
}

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
  if (!present(stream, "NULL file, map meta data not saved.\n", scans,
               "no scans, map meta data not saved.\n"))
    return false;
  Bounds b;
  long total = 0;
  for (int k = 0; k < n; ++k)
  {
    if (scans[k] == nullptr)
      continue;
    const ScanPoint *p = ScanPoints(scans[k]);
    for (int i = 0; i < scans[k]->count; ++i)
      if (writable(p[i]))
      {
        b.add(p[i].x, p[i].y);
        ++total;
      }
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
  long kept = 0;
  const ScanLine *l = LineScanLines(lineScan);
  for (int i = 0; i < lineScan->count; ++i)
    if (writable(l[i]))
    {
      b.add(l[i].x1, l[i].y1);
      b.add(l[i].x2, l[i].y2);
      ++kept;
    }
  b.write(stream, "Line");
  fprintf(stream, "NumLines: %ld\n", kept);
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
  HeaderCheck check;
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
      std::string info = "MapInfo: " + rest;
      if (quotesClosed(rest) && check.accepts(info))
        fprintf(stream, "%s\n", info.c_str());
      else
        refuse(rest);
    }
    if (restAfter(line, "LogInfoStrip:", rest) || restAfter(line, "loginfoStrip:", rest))
    {
      if (safeToCopy(rest, check))
        fprintf(stream, "%s\n", rest.c_str());
      else
        refuse(rest);
    }
    // An object at a pose that is no number is left out too: the map
    // cannot place or order it.
    if (restAfter(line, "cairn:", rest) || restAfter(line, "Cairn:", rest))
    {
      std::string type, tail;
      splitKeyword(rest, type, tail);
      std::string object =
          format("Cairn: %s %.0f %.0f %.0f %s", type.c_str(), x, y, th, tail.c_str());
      if (finite(x, y, th) && type.find('"') == std::string::npos && quotesClosed(tail) &&
          check.accepts(object))
        fprintf(stream, "%s\n", object.c_str());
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
      std::string object = format(
          "Cairn: SurveyReadings %.0f %.0f %.0f \"Left %d Right %d\" ICON \"%s\" %.0f %.0f %.0f "
          "%.0f",
          px, py, th, left, right, text.c_str(), px + left * cos(t + M_PI / 2),
          py + left * sin(t + M_PI / 2), px + right * cos(t - M_PI / 2),
          py + right * sin(t - M_PI / 2));
      if (finite(x, y, th) && check.accepts(object))
        fprintf(stream, "%s\n", object.c_str());
      else
        refuse(rest);
    }
  }
  return true;
}

bool ScanMatchSaveInfo(const MatchCache *context, FILE *stream)
{
  if (!present(stream, "NULL file, SM info not saved.\n", context,
               "NULL smc, SM info not saved.\n"))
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
  if (!present(stream, "NULL file, guidance info not saved.\n", guidance,
               "NULL mapperHandle, guidance info not saved.\n"))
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
  if (!present(stream, "NULL file, mapper info not saved.\n", mapper,
               "NULL mapperHandle, mapper info not saved.\n"))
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
          mapper->reflectors != nullptr ? 1 : 0,
          static_cast<int>(mapper->UseReflectorPostLoopClosing));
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
    if (!finite(x1, y1, x2, y2))
    {
      fprintf(stderr, "GuidanceSaveCairns: guidance line %d left out: not a number\n", i + 1);
      continue;
    }
    fprintf(stream,
            "Cairn: GuidanceLine %.0f %.0f 0 \"\" ICON \"Guidance line %d\" %.0f %.0f %.0f %.0f\n",
            x1, y1, i + 1, x1, y1, x2, y2);
  }
  return true;
}

bool MapSaveReflectors(const LineScan *reflectorLines, FILE *stream)
{
  if (!present(stream, "NULL file, reflectors not saved.\n", reflectorLines,
               "reflectors NULL, reflectors not saved.\n"))
    return false;
  const ScanLine *l = LineScanLines(reflectorLines);
  long left = 0;
  for (int i = 0; i < reflectorLines->count; ++i)
  {
    if (!finite(l[i].x1, l[i].y1, l[i].x2, l[i].y2))
    {
      ++left;
      continue;
    }
    fprintf(stream, "Cairn: Reflector %.0f %.0f 0 \"\" ICON \"\" %.0f %.0f %.0f %.0f\n", l[i].x1,
            l[i].y1, l[i].x1, l[i].y1, l[i].x2, l[i].y2);
  }
  reportLeftOut("MapSaveReflectors", left, "reflector lines");
  return true;
}

bool MapSaveLines(const LineScan *lineScan, FILE *stream)
{
  if (!present(stream, "NULL file, map lines not saved.\n", lineScan,
               "lineScans NULL, map lines not saved.\n"))
    return false;
  fprintf(stream, "LINES\n");
  const ScanLine *l = LineScanLines(lineScan);
  long left = 0;
  for (int i = 0; i < lineScan->count; ++i)
  {
    if (!writable(l[i]))
    {
      ++left;
      continue;
    }
    fprintf(stream, "%.0f %.0f %.0f %.0f\n", l[i].x1, l[i].y1, l[i].x2, l[i].y2);
  }
  reportLeftOut("MapSaveLines", left, "map lines");
  return true;
}

bool MapSavePoints(Scan *const *scans, int n, FILE *stream)
{
  if (!present(stream, "NULL file, map points not saved.\n", scans,
               "no scans, map points not saved.\n"))
    return false;
  fprintf(stream, "DATA\n");
  long left = 0;
  for (int k = 0; k < n; ++k)
  {
    if (scans[k] == nullptr)
      continue;
    const ScanPoint *p = ScanPoints(scans[k]);
    for (int i = 0; i < scans[k]->count; ++i)
    {
      if (!writable(p[i]))
      {
        ++left;
        continue;
      }
      fprintf(stream, "%.0f %.0f\n", p[i].x, p[i].y);
    }
  }
  reportLeftOut("MapSavePoints", left, "points");
  return true;
}

bool DataLogSaveMap(DataLog *log, Scan *const *scans, int n, const char *path,
                    const LineScan *mapLines, const LineScan *reflectorLines,
                    GuidanceHandle *guidance, MapperHandle *mapper)
{
  // A map the reader would refuse is not written: the old file stays.
  if (!fitsOneMap(scans, n, mapLines))
    return false;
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
