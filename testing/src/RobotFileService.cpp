#include "fwtesting/RobotFileService.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace fwtest
{
namespace
{
struct Entry
{
  std::string name;
  bool dir;
  uint32_t atime, mtime, size;
};

std::vector<Entry> listDir(const std::string &path, bool *ok)
{
  std::vector<Entry> entries;
  DIR *d = ::opendir(path.c_str());
  *ok = d != nullptr;
  if (d == nullptr)
    return entries;
  while (dirent *e = ::readdir(d))
  {
    std::string name = e->d_name;
    if (name == "." || name == "..")
      continue;
    struct stat st;
    if (::stat((path + "/" + name).c_str(), &st) != 0)
      continue;
    entries.push_back({name, S_ISDIR(st.st_mode), static_cast<uint32_t>(st.st_atime),
                       static_cast<uint32_t>(st.st_mtime), static_cast<uint32_t>(st.st_size)});
  }
  ::closedir(d);
  std::sort(entries.begin(), entries.end(),
            [](const Entry &a, const Entry &b) { return a.name < b.name; });
  return entries;
}
} // namespace

std::vector<std::string> RobotFileService::allNames()
{
  return {"getDirListing",
          "getDirListingMultiplePackets",
          "deleteFile",
          "getFile",
          "getFileWithTimestamp",
          "putFile",
          "putFileInterleaved",
          "putFileWithTimestamp",
          "getDefaultUploadDownloadDir"};
}

RobotFileService::RobotFileService(RobotServer &server, const std::string &root,
                                   const std::vector<std::string> &names)
    : myServer(server), myRoot(root)
{
  std::vector<std::string> offered = names.empty() ? allNames() : names;
  auto offers = [&](const char *n)
  { return std::find(offered.begin(), offered.end(), n) != offered.end(); };
  using Req = RobotServer::Request;
  auto offer = [&](const char *name, const char *description, RobotServer::Handler handler)
  {
    if (!offers(name))
      return;
    server.addData(name, description);
    server.onRequest(name, std::move(handler));
  };
  offer("getDirListing", "lists a directory",
        [this](const Req &r, Bytes &reply) { return listing(r, reply, false); });
  offer("getDirListingMultiplePackets", "lists a directory",
        [this](const Req &r, Bytes &reply) { return listing(r, reply, true); });
  offer("deleteFile", "deletes a file",
        [this](const Req &r, Bytes &reply) { return deleteFile(r, reply); });
  offer("getDefaultUploadDownloadDir", "the default upload/download directory",
        [this](const Req &, Bytes &reply)
        {
          std::lock_guard<std::mutex> l(myMutex);
          if (mySilent)
            return false;
          reply = BodyWriter().str(myDefaultDir);
          return true;
        });
  offer("getFile", "gets a file", [this](const Req &r, Bytes &) { return getFile(r, false); });
  offer("getFileWithTimestamp", "gets a file",
        [this](const Req &r, Bytes &) { return getFile(r, true); });
  struct PutName
  {
    const char *name;
    bool time, interleaved;
  };
  for (PutName p : {PutName{"putFile", false, false}, PutName{"putFileInterleaved", false, true},
                    PutName{"putFileWithTimestamp", true, false},
                    PutName{"putFileWithTimestampInterleaved", true, true}})
    offer(p.name, "puts a file",
          [this, p](const Req &r, Bytes &reply)
          { return putFile(r, reply, p.time, p.interleaved); });
}

void RobotFileService::setSilent(bool silent)
{
  std::lock_guard<std::mutex> l(myMutex);
  mySilent = silent;
}
void RobotFileService::setEntriesPerPacket(int count)
{
  std::lock_guard<std::mutex> l(myMutex);
  myEntriesPerPacket = count;
}
void RobotFileService::setChunkSize(uint32_t size)
{
  std::lock_guard<std::mutex> l(myMutex);
  myChunkSize = size;
}
void RobotFileService::setAnnouncedLengthOverride(uint32_t length)
{
  std::lock_guard<std::mutex> l(myMutex);
  myLengthOverride = length;
}
void RobotFileService::setGetErrorAfterFirstChunk(uint16_t code)
{
  std::lock_guard<std::mutex> l(myMutex);
  myGetErrorAfterFirst = code;
}
void RobotFileService::setHoldAcks(bool hold)
{
  std::lock_guard<std::mutex> l(myMutex);
  myHoldAcks = hold;
}
void RobotFileService::setPutResult(uint16_t code)
{
  std::lock_guard<std::mutex> l(myMutex);
  myPutResult = code;
}

void RobotFileService::setHoldReadsAtPut(bool hold)
{
  std::lock_guard<std::mutex> l(myMutex);
  myHoldReadsAtPut = hold;
}
void RobotFileService::setHoldPutResults(bool hold)
{
  std::lock_guard<std::mutex> l(myMutex);
  myHoldPutResults = hold;
}
bool RobotFileService::releasePutResult()
{
  return sendOldest(myHeldResults);
}
int RobotFileService::heldPutResults()
{
  std::lock_guard<std::mutex> l(myMutex);
  return static_cast<int>(myHeldResults.size());
}
void RobotFileService::setDefaultDir(const std::string &dir)
{
  std::lock_guard<std::mutex> l(myMutex);
  myDefaultDir = dir;
}

void RobotFileService::setExtraEntries(const std::vector<std::string> &names)
{
  std::lock_guard<std::mutex> l(myMutex);
  myExtraEntries = names;
}

void RobotFileService::setEndlessListing(size_t entries, size_t nameLength)
{
  std::lock_guard<std::mutex> l(myMutex);
  myEndlessEntries = entries;
  myEndlessNameLength = nameLength;
}

void RobotFileService::setHoldGets(bool hold)
{
  std::lock_guard<std::mutex> l(myMutex);
  myHoldGets = hold;
}

bool RobotFileService::releaseGet()
{
  HeldGet g;
  {
    std::lock_guard<std::mutex> l(myMutex);
    if (myHeldGets.empty())
      return false;
    g = myHeldGets.front();
    myHeldGets.erase(myHeldGets.begin());
  }
  serveGet(g.connection, g.command, g.path, g.withTime);
  return true;
}

int RobotFileService::heldGets()
{
  std::lock_guard<std::mutex> l(myMutex);
  return static_cast<int>(myHeldGets.size());
}

bool RobotFileService::releaseAck()
{
  return sendOldest(myPendingAcks, &myAcksSent);
}

bool RobotFileService::sendOldest(std::vector<Pending> &held, int *sent)
{
  Pending p;
  {
    std::lock_guard<std::mutex> l(myMutex);
    if (held.empty())
      return false;
    p = held.front();
    held.erase(held.begin());
    if (sent != nullptr)
      ++*sent;
  }
  // Sent outside the lock: the server runs the handlers, which take it,
  // under its own.
  return myServer.sendFrame(p.connection, p.command, p.body);
}

int RobotFileService::pendingAcks()
{
  std::lock_guard<std::mutex> l(myMutex);
  return static_cast<int>(myPendingAcks.size());
}

int RobotFileService::strayAborts()
{
  std::lock_guard<std::mutex> l(myMutex);
  return myStrayAborts;
}

std::vector<RobotFileService::PutRecord> RobotFileService::puts()
{
  std::lock_guard<std::mutex> l(myMutex);
  return myPuts;
}

std::string RobotFileService::localPath(const std::string &robotPath) const
{
  std::string rel = robotPath;
  std::replace(rel.begin(), rel.end(), '\\', '/');
  size_t start = 0;
  while (start <= rel.size())
  {
    size_t end = rel.find('/', start);
    if (end == std::string::npos)
      end = rel.size();
    if (rel.compare(start, end - start, "..") == 0 && end - start == 2)
      return "";
    start = end + 1;
  }
  // One leading separator names the root; a second one is no path below it.
  if (!rel.empty() && rel[0] == '/')
    rel.erase(0, 1);
  if (!rel.empty() && rel[0] == '/')
    return "";
  return rel.empty() ? myRoot : myRoot + "/" + rel;
}

bool RobotFileService::listing(const RobotServer::Request &r, Bytes &reply, bool multi)
{
  int perPacket;
  std::vector<std::string> extra;
  size_t endless, nameLength;
  {
    std::lock_guard<std::mutex> l(myMutex);
    if (mySilent)
      return false;
    perPacket = myEntriesPerPacket;
    extra = myExtraEntries;
    endless = myEndlessEntries;
    nameLength = myEndlessNameLength;
  }
  BodyReader in(r.body);
  std::string dir = in.str();
  std::string local = localPath(dir);
  bool ok = false;
  std::vector<Entry> entries;
  if (!local.empty())
    entries = listDir(local, &ok);
  for (const std::string &name : extra)
    entries.push_back({name, false, 0, 0, 1});
  if (!ok)
  {
    reply = BodyWriter().u16(1).str(dir);
    return true;
  }
  if (!multi)
  {
    BodyWriter w;
    w.u16(0).str(dir);
    for (bool dirs : {true, false})
    {
      uint16_t n = static_cast<uint16_t>(std::count_if(
          entries.begin(), entries.end(), [&](const Entry &e) { return e.dir == dirs; }));
      w.u16(n);
      for (const Entry &e : entries)
        if (e.dir == dirs)
          w.str(e.name).u32(e.atime).u32(e.mtime).u32(e.size);
    }
    reply = w;
    return true;
  }
  for (size_t i = 0; i < entries.size(); i += perPacket)
  {
    size_t n = std::min(entries.size() - i, static_cast<size_t>(perPacket));
    BodyWriter w;
    w.u16(0).str(dir).u16(static_cast<uint16_t>(n));
    for (size_t k = i; k < i + n; k++)
      w.u8(entries[k].dir ? 1 : 2)
          .str(entries[k].name)
          .u32(entries[k].atime)
          .u32(entries[k].mtime)
          .u32(entries[k].size);
    myServer.sendFrame(r.connection, r.command, w);
  }
  if (endless > 0)
  {
    // Stops once the client has gone.
    for (size_t i = 0; i < endless; i += perPacket)
    {
      size_t n = std::min(endless - i, static_cast<size_t>(perPacket));
      BodyWriter w;
      w.u16(0).str(dir).u16(static_cast<uint16_t>(n));
      for (size_t k = i; k < i + n; k++)
      {
        std::string name = "endless-" + std::to_string(k);
        name.resize(std::max(name.size(), nameLength), 'n');
        w.u8(2).str(name).u32(0).u32(0).u32(1);
      }
      if (!myServer.sendFrame(r.connection, r.command, w))
        break;
    }
    return false; // no end marker
  }
  if (entries.empty())
    myServer.sendFrame(r.connection, r.command, BodyWriter().u16(0).str(dir).u16(0));
  reply.clear(); // the end marker
  return true;
}

bool RobotFileService::deleteFile(const RobotServer::Request &r, Bytes &reply)
{
  {
    std::lock_guard<std::mutex> l(myMutex);
    if (mySilent)
      return false;
  }
  BodyReader in(r.body);
  std::string path = in.str();
  std::string local = localPath(path);
  uint16_t code = 0;
  struct stat st;
  if (local.empty())
    code = 3;
  else if (::stat(local.c_str(), &st) != 0)
    code = 2;
  else if (::unlink(local.c_str()) != 0)
    code = 1;
  reply = BodyWriter().u16(code).str(path);
  return true;
}

bool RobotFileService::getFile(const RobotServer::Request &r, bool withTime)
{
  BodyReader in(r.body);
  std::string path = in.str();
  {
    std::lock_guard<std::mutex> l(myMutex);
    if (mySilent)
      return false;
    if (myHoldGets)
    {
      myHeldGets.push_back({r.connection, r.command, path, withTime});
      return false;
    }
  }
  serveGet(r.connection, r.command, path, withTime);
  return false;
}

void RobotFileService::serveGet(int connection, uint16_t command, const std::string &path,
                                bool withTime)
{
  uint32_t chunkSize, lengthOverride;
  uint16_t errorAfterFirst;
  {
    std::lock_guard<std::mutex> l(myMutex);
    chunkSize = myChunkSize;
    lengthOverride = myLengthOverride;
    errorAfterFirst = myGetErrorAfterFirst;
  }
  std::string local = localPath(path);
  std::ifstream file(local, std::ios::binary);
  if (local.empty() || !file)
  {
    myServer.sendFrame(connection, command, BodyWriter().u16(2).str(path));
    return;
  }
  Bytes data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  struct stat st;
  ::stat(local.c_str(), &st);
  size_t pos = 0;
  bool first = true;
  while (true)
  {
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(chunkSize, data.size() - pos));
    BodyWriter w;
    w.u16(0).str(path).u32(first && lengthOverride != 0 ? lengthOverride : n);
    if (withTime)
      w.i32(static_cast<int32_t>(st.st_mtime));
    w.bytes(data.data() + pos, n);
    myServer.sendFrame(connection, command, w);
    pos += n;
    if (first && errorAfterFirst != 0)
    {
      myServer.sendFrame(connection, command, BodyWriter().u16(errorAfterFirst).str(path));
      return;
    }
    first = false;
    if (n == 0)
      return;
  }
}

bool RobotFileService::putFile(const RobotServer::Request &r, Bytes &reply, bool withTime,
                               bool interleaved)
{
  std::lock_guard<std::mutex> l(myMutex);
  if (mySilent)
    return false;
  BodyReader in(r.body);
  uint16_t code = in.u16();
  std::string path = in.str();
  PutRecord *rec = nullptr;
  PutRecord *last = nullptr;
  for (auto it = myPuts.rbegin(); it != myPuts.rend(); ++it)
  {
    if (it->path != path)
      continue;
    if (last == nullptr)
      last = &*it;
    if (!it->ended && !it->aborted)
    {
      rec = &*it;
      break;
    }
  }
  if (rec == nullptr && last != nullptr && last->aborted && (code == 1 || code == 2))
    last->afterAbort++;
  auto ack = [&]()
  {
    Bytes body = BodyWriter().u16(10).str(path);
    if (myHoldAcks)
      myPendingAcks.push_back({r.connection, r.command, body});
    else
    {
      myAcksSent++;
      myServer.sendFrame(r.connection, r.command, body);
    }
  };
  switch (code)
  {
  case 0:
  {
    PutRecord fresh;
    fresh.path = path;
    if (withTime)
      fresh.fileTime = in.i32();
    myPuts.push_back(fresh);
    myPutData[path].clear();
    if (interleaved)
      ack();
    if (myHoldReadsAtPut)
      myServer.setReadsHeld(true);
    return false;
  }
  case 1:
  {
    uint32_t n = in.u32();
    Bytes chunk = in.bytes(n);
    if (rec == nullptr || !in.ok())
    {
      reply = BodyWriter().u16(4).str(path);
      return true;
    }
    rec->chunkLengths.push_back(n);
    rec->acksBeforeChunk.push_back(myAcksSent);
    Bytes &data = myPutData[path];
    data.insert(data.end(), chunk.begin(), chunk.end());
    if (interleaved)
      ack();
    return false;
  }
  case 2:
  {
    if (rec == nullptr)
      return false;
    rec->ended = true;
    uint16_t result = myPutResult;
    std::string local = localPath(path);
    if (result == 0)
    {
      std::ofstream out(local, std::ios::binary | std::ios::trunc);
      const Bytes &data = myPutData[path];
      out.write(reinterpret_cast<const char *>(data.data()),
                static_cast<std::streamsize>(data.size()));
      if (!out)
        result = 6;
    }
    if (result == 0 && withTime)
    {
      struct timeval times[2] = {{rec->fileTime, 0}, {rec->fileTime, 0}};
      ::utimes(local.c_str(), times);
    }
    myPutData.erase(path);
    reply = BodyWriter().u16(result).str(path);
    if (!myHoldPutResults)
      return true;
    myHeldResults.push_back({r.connection, r.command, reply});
    return false;
  }
  case 3:
    if (rec != nullptr)
      rec->aborted = true;
    else
      myStrayAborts++;
    myPutData.erase(path);
    return false;
  default:
    return false;
  }
}
} // namespace fwtest
