#include "fwtesting/RobotConfigService.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace fwtest
{
namespace
{
void i64(BodyWriter &w, int64_t v)
{
  w.u32(static_cast<uint32_t>(static_cast<uint64_t>(v) & 0xffffffffu));
  w.u32(static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
}

int64_t readI64(BodyReader &r)
{
  uint64_t lo = r.u32();
  uint64_t hi = r.u32();
  return static_cast<int64_t>(lo | (hi << 32));
}

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

ConfigParam *findIn(std::vector<ConfigParam> &params, const std::string &list,
                    const std::string &name, const std::string &parent)
{
  for (ConfigParam &p : params)
  {
    if (p.name == name && parent == list)
      return &p;
    if (p.type == 'L')
      if (ConfigParam *hit = findIn(p.children, list, name, p.name))
        return hit;
  }
  return nullptr;
}

ConfigParam named(const std::string &name, char type, int priority)
{
  ConfigParam p;
  p.name = name;
  p.type = type;
  p.priority = priority;
  return p;
}

/// Name, description, priority and type letter, then the value (of a list,
/// its child count).
void writeHeadAndValue(BodyWriter &w, const ConfigParam &p)
{
  w.str(p.name).str(p.description).u8(static_cast<uint8_t>(p.priority));
  w.u8(static_cast<uint8_t>(p.type == '8' || p.type == '.' ? p.type : lower(p.type)));
  switch (p.type)
  {
  case 'I': w.i32(p.i).i32(p.imin).i32(p.imax); break;
  case '8': i64(w, p.l); i64(w, p.lmin); i64(w, p.lmax); break;
  case 'D': w.str(p.d).str(p.dmin).str(p.dmax).i32(p.precision); break;
  case 'S': w.str(p.s); break;
  case 'B': w.u8(p.b ? 1 : 0); break;
  case 'L': w.i32(static_cast<int32_t>(p.children.size())); break;
  default: break;
  }
}
} // namespace

ConfigParam ConfigParam::Int(const std::string &name, int32_t v, int32_t mn, int32_t mx,
                             int priority)
{
  ConfigParam p = named(name, 'I', priority);
  p.description = name + " description";
  p.i = v;
  p.imin = mn;
  p.imax = mx;
  return p;
}

ConfigParam ConfigParam::Double(const std::string &name, const std::string &v, int priority)
{
  ConfigParam p = named(name, 'D', priority);
  p.d = v;
  return p;
}

ConfigParam ConfigParam::Text(const std::string &name, const std::string &v, int priority)
{
  ConfigParam p = named(name, 'S', priority);
  p.s = v;
  return p;
}

ConfigParam ConfigParam::Bool(const std::string &name, bool v, int priority)
{
  ConfigParam p = named(name, 'B', priority);
  p.b = v;
  return p;
}

ConfigParam ConfigParam::LLong(const std::string &name, int64_t v, int priority)
{
  ConfigParam p = named(name, '8', priority);
  p.l = v;
  return p;
}

ConfigParam ConfigParam::Separator()
{
  ConfigParam p;
  p.type = '.';
  return p;
}

ConfigParam ConfigParam::List(const std::string &name, std::vector<ConfigParam> children,
                              int priority)
{
  ConfigParam p = named(name, 'L', priority);
  p.children = std::move(children);
  return p;
}

void RobotConfigService::writeFull(BodyWriter &w, const ConfigParam &p)
{
  writeHeadAndValue(w, p);
  if (p.type == 'L')
    for (const ConfigParam &c : p.children)
      writeFull(w, c);
  w.str(p.hint).str(p.extra).u8(static_cast<uint8_t>(p.restart)).u8(p.serializable ? 1 : 0);
  w.str("");
  w.u8(static_cast<uint8_t>(p.type == 'I' || p.type == '8' ? p.width : 0));
}

void RobotConfigService::writeByParam(BodyWriter &w, const ConfigParam &p,
                                      const std::string &section, const std::string &list,
                                      int depth, int version)
{
  w.u8('P');
  writeHeadAndValue(w, p);
  w.str(p.hint).str(p.extra).u8(static_cast<uint8_t>(p.restart)).u8(p.serializable ? 1 : 0);
  w.str("").str(list).str(section).i32(depth);
  w.u8(static_cast<uint8_t>(p.type == 'I' || p.type == '8' ? p.width : 0));
  if (version >= 7)
    w.str(p.displayName);
}

std::vector<Bytes> RobotConfigService::encodeByParams(const std::vector<ConfigSection> &sections,
                                                      int version)
{
  std::vector<Bytes> bodies;
  std::function<void(const ConfigParam &, const std::string &, const std::string &, int)> add =
      [&](const ConfigParam &p, const std::string &section, const std::string &list, int depth) {
        BodyWriter w;
        writeByParam(w, p, section, list, depth, version);
        bodies.push_back(w);
        for (const ConfigParam &c : p.children)
          add(c, section, p.name, depth + 1);
      };
  for (const ConfigSection &s : sections)
  {
    BodyWriter w;
    w.u8('S').str(s.name).str(s.comment).str(s.category).u16(1);
    if (version >= 7)
      w.str(s.displayName).str("");
    bodies.push_back(w);
    for (const ConfigParam &p : s.params)
      add(p, s.name, "", 1);
  }
  return bodies;
}

RobotConfigService::RobotConfigService(RobotServer &server, std::vector<ConfigSection> config,
                                       std::vector<ConfigSection> defaults)
    : myServer(server), myConfig(std::move(config)), myDefaults(std::move(defaults))
{
  using Req = RobotServer::Request;
  for (const char *name :
       {"getConfigBySectionsV6", "getConfigByParamsV7", "getConfigDefaultsByParamsV7",
        "getConfigSectionFlags", "getLastEditablePriority", "setConfigByParamsV2"})
    server.addData(name, "configuration");

  server.onRequest("getConfigBySectionsV6", [this](const Req &r, Bytes &reply) {
    std::lock_guard<std::mutex> l(myMutex);
    for (const ConfigSection &s : myConfig)
    {
      size_t next = 0;
      uint16_t number = 1;
      do
      {
        BodyWriter w;
        w.u8('S').str(s.name).str(s.comment).str(s.category).u16(number++);
        for (size_t k = 0; k < myParamsPerPacket && next < s.params.size(); k++, next++)
        {
          w.u8('P');
          writeFull(w, s.params[next]);
        }
        myServer.sendFrame(r.connection, r.command, w);
      } while (next < s.params.size());
    }
    reply.clear();
    return true;
  });
  auto byParams = [this](const Req &r, Bytes &reply, bool defaults) {
    std::lock_guard<std::mutex> l(myMutex);
    for (const Bytes &b : encodeByParams(defaults ? myDefaults : myConfig, 7))
      myServer.sendFrame(r.connection, r.command, b);
    reply.clear();
    return true;
  };
  server.onRequest("getConfigByParamsV7",
                   [byParams](const Req &r, Bytes &reply) { return byParams(r, reply, false); });
  server.onRequest("getConfigDefaultsByParamsV7",
                   [byParams](const Req &r, Bytes &reply) { return byParams(r, reply, true); });
  server.onRequest("getConfigSectionFlags", [this](const Req &, Bytes &reply) {
    std::lock_guard<std::mutex> l(myMutex);
    BodyWriter w;
    w.i32(static_cast<int32_t>(myConfig.size()));
    for (const ConfigSection &s : myConfig)
      w.str(s.name).str(s.flags);
    reply = w;
    return true;
  });
  server.onRequest("getLastEditablePriority", [this](const Req &, Bytes &reply) {
    std::lock_guard<std::mutex> l(myMutex);
    reply = BodyWriter().u8(static_cast<uint8_t>(myLastEditable));
    return true;
  });
  server.onRequest("setConfigByParamsV2",
                   [this](const Req &r, Bytes &reply) { return save(r, reply); });
}

std::vector<ConfigSection> RobotConfigService::config()
{
  std::lock_guard<std::mutex> l(myMutex);
  return myConfig;
}

void RobotConfigService::setLastEditablePriority(int8_t priority)
{
  std::lock_guard<std::mutex> l(myMutex);
  myLastEditable = priority;
}

void RobotConfigService::setSaveError(const std::string &text)
{
  std::lock_guard<std::mutex> l(myMutex);
  mySaveError = text;
}

void RobotConfigService::setParamsPerPacket(size_t count)
{
  std::lock_guard<std::mutex> l(myMutex);
  myParamsPerPacket = count;
}

std::vector<std::string> RobotConfigService::savedNames()
{
  std::lock_guard<std::mutex> l(myMutex);
  return mySaved;
}

bool RobotConfigService::save(const RobotServer::Request &r, Bytes &reply)
{
  std::lock_guard<std::mutex> l(myMutex);
  if (r.body.empty())
  {
    std::vector<std::string> sections;
    if (mySaveError.empty())
    {
      mySaved.clear();
      for (const Change &c : myPending)
      {
        for (ConfigSection &s : myConfig)
          if (s.name == c.section)
            if (ConfigParam *p = findIn(s.params, c.list, c.name, ""))
            {
              ConfigParam v = c.value;
              v.children = p->children;
              *p = v;
            }
        mySaved.push_back(c.section + "/" + c.list + "/" + c.name);
        if (std::find(sections.begin(), sections.end(), c.section) == sections.end())
          sections.push_back(c.section);
      }
    }
    myPending.clear();
    for (const std::string &s : sections)
      myServer.sendFrame(r.connection, r.command, BodyWriter().str(s).str(""));
    reply = BodyWriter().str("").str(mySaveError);
    return true;
  }
  BodyReader in(r.body);
  char record = static_cast<char>(in.u8());
  if (record != 'P')
    return false; // section records carry nothing to apply
  ConfigParam p;
  p.name = in.str();
  p.description = in.str();
  p.priority = in.u8();
  p.type = static_cast<char>(std::toupper(in.u8()));
  switch (p.type)
  {
  case 'I': p.i = in.i32(); p.imin = in.i32(); p.imax = in.i32(); break;
  case '8': p.l = readI64(in); p.lmin = readI64(in); p.lmax = readI64(in); break;
  case 'D': p.d = in.str(); p.dmin = in.str(); p.dmax = in.str(); p.precision = in.i32(); break;
  case 'S': p.s = in.str(); break;
  case 'B': p.b = in.u8() != 0; break;
  case 'L': in.i32(); break;
  default: break;
  }
  p.hint = in.str();
  p.extra = in.str();
  p.restart = in.u8();
  p.serializable = in.u8() != 0;
  in.str();
  Change c;
  c.list = in.str();
  c.section = in.str();
  in.i32();
  p.width = in.u8();
  if (!in.ok())
    return false;
  c.name = p.name;
  c.value = p;
  myPending.push_back(c);
  return false;
}
} // namespace fwtest
