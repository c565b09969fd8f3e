#include "fwtesting/MapDownloadService.h"

#include <cstdio>
#include <cstring>

#include "base/KxFunctor.h"
#include "map/KxMapSimple.h"

namespace fwtest
{
namespace
{
const size_t POINTS_PER_BLOCK = 1000;
const size_t LINES_PER_BLOCK = 500;
/// The longest text (terminator included) a frame's body holds.
const size_t MAX_TEXT = 32000 - 8;

class LineCollector : public KxFunctor1<const char *>
{
public:
  explicit LineCollector(std::vector<std::string> &lines) : myLines(lines) {}
  void invoke() override {}
  void invoke(const char *text) override
  {
    std::string line = text != nullptr ? text : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
      line.pop_back();
    myLines.push_back(line);
  }

private:
  std::vector<std::string> &myLines;
};

bool endsWith(const std::string &text, const char *suffix)
{
  const size_t n = strlen(suffix);
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

/// A section keyword line: one word ending in LINES or DATA.
int sectionKind(const std::string &line)
{
  if (line.empty() || line.find(' ') != std::string::npos)
    return 0;
  if (endsWith(line, "LINES"))
    return 2;
  if (endsWith(line, "DATA"))
    return 1;
  return 0;
}

struct Section
{
  std::string keyword;
  int kind = 0;
  std::vector<std::vector<int>> rows;
};

Bytes textBody(const std::string &text)
{
  return BodyWriter().str(text);
}

void appendBlocks(std::vector<Bytes> &out, const Section &section)
{
  const size_t per = section.kind == 1 ? POINTS_PER_BLOCK : LINES_PER_BLOCK;
  const size_t width = section.kind == 1 ? 2 : 4;
  for (size_t start = 0; start < section.rows.size(); start += per)
  {
    const size_t end = std::min(section.rows.size(), start + per);
    BodyWriter w;
    w.i32(static_cast<int32_t>(end - start));
    for (size_t i = start; i < end; ++i)
      for (size_t k = 0; k < width; ++k)
        w.i32(section.rows[i].size() > k ? section.rows[i][k] : 0);
    out.push_back(w.data());
  }
  out.push_back(BodyWriter().i32(0).data());
}
} // namespace

MapDownloadService::MapDownloadService(RobotServer &server, const std::vector<std::string> &forms,
                                       bool isCentralPush)
    : myServer(server)
{
  using Req = RobotServer::Request;
  server.addData("getMapName", "map name");
  server.onRequest("getMapName",
                   [this](const Req &r, Bytes &reply)
                   {
                     std::lock_guard<std::mutex> l(myMutex);
                     ++myRequests[r.name];
                     reply = textBody(myMapName);
                     return true;
                   });
  server.addData("mapUpdated", "map changed");
  server.onRequest("mapUpdated", [](const Req &, Bytes &) { return false; });
  if (isCentralPush)
  {
    server.addData("centralServerPushMap", "the fleet server decides the map");
    server.onRequest("centralServerPushMap", [](const Req &, Bytes &) { return false; });
  }
  for (const std::string &form : forms)
  {
    server.addData(form, "map download");
    server.onRequest(form,
                     [this](const Req &r, Bytes &)
                     {
                       {
                         std::lock_guard<std::mutex> l(myMutex);
                         ++myRequests[r.name];
                         if (r.name == "getMapWithMaxCategory")
                           myExtendedBodies.push_back(r.body);
                         if (myIsHeld)
                         {
                           myPending.push_back(Pending{r.connection, r.name});
                           return false;
                         }
                       }
                       send(r.connection, r.name);
                       return false;
                     });
  }
}

MapDownloadService::~MapDownloadService() {}

bool MapDownloadService::setMap(const std::string &mapName, const std::string &fileName)
{
  KxMapSimple map;
  map.setQuiet(true);
  if (!map.readFile(fileName.c_str()))
    return false;
  std::vector<std::string> lines;
  LineCollector collector(lines);
  map.writeToFunctor(&collector, "");
  // A line goes in one frame as one text: one that does not fit is not
  // served cut, the map is refused.
  for (const std::string &line : lines)
    if (line.size() + 1 > MAX_TEXT)
      return false;
  std::lock_guard<std::mutex> l(myMutex);
  myMapName = mapName;
  myLines.swap(lines);
  return true;
}

bool MapDownloadService::swapMap(const std::string &mapName, const std::string &fileName)
{
  if (!setMap(mapName, fileName))
    return false;
  pushMapUpdated();
  return true;
}

void MapDownloadService::pushMapUpdated()
{
  for (const auto &entry : myServer.subscribers("mapUpdated"))
    myServer.push(entry.first, "mapUpdated", Bytes());
}

void MapDownloadService::setCorruptNext(bool isCorrupt)
{
  std::lock_guard<std::mutex> l(myMutex);
  myIsCorruptNext = isCorrupt;
}

void MapDownloadService::setHold(bool isHeld)
{
  std::lock_guard<std::mutex> l(myMutex);
  myIsHeld = isHeld;
}

void MapDownloadService::release()
{
  std::vector<Pending> pending;
  {
    std::lock_guard<std::mutex> l(myMutex);
    pending.swap(myPending);
  }
  for (const Pending &p : pending)
    send(p.connection, p.name);
}

size_t MapDownloadService::requestCount(const std::string &name)
{
  std::lock_guard<std::mutex> l(myMutex);
  auto it = myRequests.find(name);
  return it != myRequests.end() ? it->second : 0;
}

std::vector<Bytes> MapDownloadService::extendedRequestBodies()
{
  std::lock_guard<std::mutex> l(myMutex);
  return myExtendedBodies;
}

std::vector<std::string> MapDownloadService::mapLines()
{
  std::lock_guard<std::mutex> l(myMutex);
  return myLines;
}

void MapDownloadService::send(int connection, const std::string &name)
{
  bool corrupt;
  {
    std::lock_guard<std::mutex> l(myMutex);
    corrupt = myIsCorruptNext;
    myIsCorruptNext = false;
  }
  const uint16_t command = myServer.commandOf(name);
  for (const Bytes &body : bodiesFor(name, corrupt))
    myServer.sendFrame(connection, command, body);
}

std::vector<Bytes> MapDownloadService::bodiesFor(const std::string &name, bool corrupt)
{
  std::vector<std::string> lines = mapLines();
  std::vector<Bytes> out;
  if (name == "getMap")
  {
    for (const std::string &line : lines)
      if (!line.empty())
        out.push_back(textBody(line));
    out.push_back(textBody(""));
    return out;
  }
  // Header texts, then each section's keyword and its blocks.
  std::vector<std::string> header;
  std::vector<Section> sections;
  for (const std::string &line : lines)
  {
    const int kind = sectionKind(line);
    if (kind != 0)
    {
      Section s;
      s.keyword = line;
      s.kind = kind;
      sections.push_back(s);
      continue;
    }
    if (!sections.empty())
    {
      std::vector<int> row;
      const char *p = line.c_str();
      char *end = nullptr;
      for (;;)
      {
        long v = strtol(p, &end, 10);
        if (end == p)
          break;
        row.push_back(static_cast<int>(v));
        p = end;
      }
      if (!row.empty())
      {
        sections.back().rows.push_back(row);
        continue;
      }
    }
    if (!line.empty())
      header.push_back(line);
  }
  for (const std::string &text : header)
    out.push_back(textBody(text));
  for (const Section &s : sections)
  {
    out.push_back(textBody(s.keyword));
    if (corrupt && s.kind == 1)
    {
      // Announces far more points than the packet holds.
      out.push_back(BodyWriter().i32(100000).i32(1).i32(2).data());
      corrupt = false;
    }
    appendBlocks(out, s);
    if (name == "getMapBinary" && s.kind == 1)
      return out; // the empty points block ends the map
  }
  if (name != "getMapBinary")
    out.push_back(Bytes());
  return out;
}
} // namespace fwtest
