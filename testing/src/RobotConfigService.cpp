#include "fwtesting/RobotConfigService.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace fwtest
{
namespace
{
char lower(char c)
{
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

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
  case 'I':
    w.i32(p.i).i32(p.imin).i32(p.imax);
    break;
  case '8':
    w.i64(p.l).i64(p.lmin).i64(p.lmax);
    break;
  case 'D':
    w.str(p.d).str(p.dmin).str(p.dmax).i32(p.precision);
    break;
  case 'S':
    w.str(p.s);
    break;
  case 'B':
    w.u8(p.b ? 1 : 0);
    break;
  case 'L':
    w.i32(static_cast<int32_t>(p.children.size()));
    break;
  default:
    break;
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
  writeVersioned(w, p, 6);
}

void RobotConfigService::writeVersioned(BodyWriter &w, const ConfigParam &p, int version)
{
  writeVersioned(w, p, version, version != 0);
}

void RobotConfigService::writeVersioned(BodyWriter &w, const ConfigParam &p, int version,
                                        bool hasHints)
{
  // Without display hints the type letters are upper case.
  if (hasHints)
    writeHeadAndValue(w, p);
  else
  {
    BodyWriter head;
    writeHeadAndValue(head, p);
    Bytes bytes = head.data();
    const size_t letterAt = p.name.size() + 1 + p.description.size() + 1 + 1;
    bytes[letterAt] = static_cast<uint8_t>(std::toupper(bytes[letterAt]));
    w.bytes(bytes);
  }
  if (p.type == 'L')
    for (const ConfigParam &c : p.children)
      writeVersioned(w, c, version, hasHints);
  if (hasHints)
    w.str(p.hint);
  if (version >= 2)
    w.str(p.extra).u8(static_cast<uint8_t>(p.restart));
  if (version >= 4)
    w.u8(p.serializable ? 1 : 0).str("");
  if (version >= 6)
    w.u8(static_cast<uint8_t>(p.type == 'I' || p.type == '8' ? p.width : 0));
  if (version >= 7)
    w.str(p.displayName);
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
      [&](const ConfigParam &p, const std::string &section, const std::string &list, int depth)
  {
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

namespace
{
const char *const ALL_NAMES[] = {"getConfig",
                                 "getConfigBySections",
                                 "getConfigBySectionsV2",
                                 "getConfigBySectionsV3",
                                 "getConfigBySectionsV4",
                                 "getConfigBySectionsV5",
                                 "getConfigBySectionsV6",
                                 "getConfigByParams",
                                 "getConfigByParamsV7",
                                 "getConfigDefaultsByParams",
                                 "getConfigDefaultsByParamsV7",
                                 "getConfigSectionFlags",
                                 "getLastEditablePriority",
                                 "setConfig",
                                 "setConfigBySections",
                                 "setConfigBySectionsV2",
                                 "setConfigByParamsV2",
                                 "configUpdated",
                                 "configDefaultsUpdated"};
const char *const DEFAULT_NAMES[] = {"getConfigBySectionsV6",       "getConfigByParamsV7",
                                     "getConfigDefaultsByParamsV7", "getConfigSectionFlags",
                                     "getLastEditablePriority",     "setConfigByParamsV2"};

/// The last list named list at depth (a section's parameters are at 1).
ConfigParam *findList(std::vector<ConfigParam> &params, const std::string &list, int depth,
                      int at = 1)
{
  ConfigParam *found = nullptr;
  for (ConfigParam &p : params)
  {
    if (p.type != 'L')
      continue;
    if (at == depth && p.name == list)
      found = &p;
    else if (at < depth)
      if (ConfigParam *inner = findList(p.children, list, depth, at + 1))
        found = inner;
  }
  return found;
}

/// A value given as text, in the parameter's own type.
void setFromText(ConfigParam &p, const std::string &text)
{
  switch (p.type)
  {
  case 'I':
    p.i = static_cast<int32_t>(std::stol(text));
    break;
  case '8':
    p.l = std::stoll(text);
    break;
  case 'D':
    p.d = text;
    break;
  case 'S':
    p.s = text;
    break;
  case 'B':
    p.b = text == "true";
    break;
  default:
    break;
  }
}

ConfigParam *findPath(std::vector<ConfigParam> &params, const std::vector<std::string> &lists,
                      const std::string &name)
{
  std::vector<ConfigParam> *level = &params;
  for (const std::string &list : lists)
  {
    ConfigParam *next = nullptr;
    for (ConfigParam &p : *level)
      if (p.name == list && p.type == 'L')
        next = &p;
    if (next == nullptr)
      return nullptr;
    level = &next->children;
  }
  for (ConfigParam &p : *level)
    if (p.name == name)
      return &p;
  return nullptr;
}
} // namespace

const std::vector<std::string> &RobotConfigService::allNames()
{
  static const std::vector<std::string> names(std::begin(ALL_NAMES), std::end(ALL_NAMES));
  return names;
}

const std::vector<std::string> &RobotConfigService::defaultNames()
{
  static const std::vector<std::string> names(std::begin(DEFAULT_NAMES), std::end(DEFAULT_NAMES));
  return names;
}

RobotConfigService::RobotConfigService(RobotServer &server, std::vector<ConfigSection> config,
                                       std::vector<ConfigSection> defaults)
    : RobotConfigService(server, std::move(config), std::move(defaults), defaultNames())
{
}

RobotConfigService::RobotConfigService(RobotServer &server, std::vector<ConfigSection> config,
                                       std::vector<ConfigSection> defaults,
                                       std::vector<std::string> offered)
    : myServer(server), myConfig(std::move(config)), myDefaults(std::move(defaults))
{
  registerNames(offered);
}

void RobotConfigService::registerNames(const std::vector<std::string> &offered)
{
  using Req = RobotServer::Request;
  myOffered = offered;
  for (const std::string &name : offered)
    myServer.addData(name, "configuration");

  static const char *const bySections[] = {"getConfigBySections",   "getConfigBySectionsV2",
                                           "getConfigBySectionsV3", "getConfigBySectionsV4",
                                           "getConfigBySectionsV5", "getConfigBySectionsV6"};
  for (int version = 1; version <= 6; version++)
    myServer.onRequest(bySections[version - 1], [this, version](const Req &r, Bytes &reply)
                       { return serveBySections(r, reply, version); });
  myServer.onRequest("getConfig",
                     [this](const Req &, Bytes &reply)
                     {
                       // One packet: each section announced by its comment, then its parameters.
                       std::lock_guard<std::mutex> l(myMutex);
                       BodyWriter w;
                       for (const ConfigSection &s : myConfig)
                       {
                         w.u8('S').str(s.name).str(s.comment);
                         for (const ConfigParam &p : s.params)
                         {
                           w.u8('P');
                           writeVersioned(w, p, 0);
                         }
                       }
                       reply = w;
                       return true;
                     });
  auto byParams = [this](const Req &r, Bytes &reply, bool defaults, int version)
  {
    std::lock_guard<std::mutex> l(myMutex);
    std::vector<ConfigSection> sections = defaults ? myDefaults : myConfig;
    // A section's name asks for that section's defaults alone.
    if (defaults && !r.body.empty())
    {
      std::string section(r.body.begin(), r.body.end());
      section = section.c_str();
      std::vector<ConfigSection> one;
      for (const ConfigSection &s : sections)
        if (s.name == section)
          one.push_back(s);
      sections = one;
    }
    for (const Bytes &b : encodeByParams(sections, version))
      myServer.sendFrame(r.connection, r.command, b);
    reply.clear();
    return true;
  };
  myServer.onRequest("getConfigByParamsV7", [byParams](const Req &r, Bytes &reply)
                     { return byParams(r, reply, false, 7); });
  myServer.onRequest("getConfigByParams", [byParams](const Req &r, Bytes &reply)
                     { return byParams(r, reply, false, 6); });
  myServer.onRequest("getConfigDefaultsByParamsV7", [byParams](const Req &r, Bytes &reply)
                     { return byParams(r, reply, true, 7); });
  myServer.onRequest("getConfigDefaultsByParams", [byParams](const Req &r, Bytes &reply)
                     { return byParams(r, reply, true, 6); });
  myServer.onRequest("getConfigSectionFlags",
                     [this](const Req &, Bytes &reply)
                     {
                       std::lock_guard<std::mutex> l(myMutex);
                       BodyWriter w;
                       w.i32(static_cast<int32_t>(myConfig.size()));
                       for (const ConfigSection &s : myConfig)
                         w.str(s.name).str(s.flags);
                       reply = w;
                       return true;
                     });
  myServer.onRequest("getLastEditablePriority",
                     [this](const Req &, Bytes &reply)
                     {
                       std::lock_guard<std::mutex> l(myMutex);
                       reply = BodyWriter().u8(static_cast<uint8_t>(myLastEditable));
                       return true;
                     });
  myServer.onRequest("setConfigByParamsV2",
                     [this](const Req &r, Bytes &reply) { return save(r, reply); });
  myServer.onRequest("setConfigBySectionsV2", [this](const Req &r, Bytes &reply)
                     { return saveAsText(r, reply, true, true); });
  myServer.onRequest("setConfigBySections", [this](const Req &r, Bytes &reply)
                     { return saveAsText(r, reply, true, false); });
  myServer.onRequest("setConfig", [this](const Req &r, Bytes &reply)
                     { return saveAsText(r, reply, false, false); });
  // Announcements carry nothing; asking for them only subscribes.
  for (const char *name : {"configUpdated", "configDefaultsUpdated"})
    myServer.onRequest(name, [](const Req &, Bytes &) { return false; });
}

bool RobotConfigService::serveBySections(const RobotServer::Request &r, Bytes &reply, int version)
{
  std::lock_guard<std::mutex> l(myMutex);
  for (const ConfigSection &s : myConfig)
  {
    size_t next = 0;
    uint16_t number = 1;
    // Before version 3 a section cannot continue in a further packet.
    const size_t perPacket = version >= 3 ? myParamsPerPacket : s.params.size();
    do
    {
      BodyWriter w;
      w.u8('S').str(s.name).str(s.comment);
      if (version >= 2)
        w.str(s.category);
      if (version >= 3)
        w.u16(number++);
      for (size_t k = 0; k < perPacket && next < s.params.size(); k++, next++)
      {
        w.u8('P');
        writeVersioned(w, s.params[next], version);
      }
      myServer.sendFrame(r.connection, r.command, w);
    } while (next < s.params.size());
  }
  reply.clear();
  return true;
}

void RobotConfigService::setConfig(std::vector<ConfigSection> config)
{
  {
    std::lock_guard<std::mutex> l(myMutex);
    myConfig = std::move(config);
  }
  pushToSubscribers("configUpdated");
}

void RobotConfigService::setDefaults(std::vector<ConfigSection> defaults)
{
  {
    std::lock_guard<std::mutex> l(myMutex);
    myDefaults = std::move(defaults);
  }
  pushToSubscribers("configDefaultsUpdated");
}

void RobotConfigService::announce(const std::string &name)
{
  pushToSubscribers(name);
}

void RobotConfigService::pushToSubscribers(const std::string &name)
{
  if (std::find(myOffered.begin(), myOffered.end(), name) == myOffered.end())
    return;
  for (const auto &sub : myServer.subscribers(name))
    if (sub.second == -1)
      myServer.push(sub.first, name, Bytes());
}

void RobotConfigService::setRebuildOnSave(bool isRebuild)
{
  std::lock_guard<std::mutex> l(myMutex);
  myIsRebuild = isRebuild;
}

std::vector<std::string> RobotConfigService::savedRecords()
{
  std::lock_guard<std::mutex> l(myMutex);
  return myRecordLog;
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

void RobotConfigService::applyPending()
{
  if (myIsRebuild)
  {
    // The configuration becomes what the save carried.
    std::vector<ConfigSection> rebuilt;
    for (const Record &rec : myRecords)
    {
      if (rec.kind == 'S')
      {
        ConfigSection section;
        section.name = rec.section;
        section.comment = rec.comment;
        section.category = rec.category;
        for (const ConfigSection &old : myConfig)
          if (old.name == rec.section)
          {
            section.flags = old.flags;
            section.displayName = old.displayName;
          }
        rebuilt.push_back(section);
        continue;
      }
      if (rec.kind != 'P' || rebuilt.empty())
        continue;
      ConfigSection *section = nullptr;
      for (ConfigSection &s : rebuilt)
        if (s.name == rec.section)
          section = &s;
      if (section == nullptr)
        continue;
      ConfigParam value = rec.value;
      value.children.clear();
      if (rec.depth <= 1)
        section->params.push_back(value);
      else if (ConfigParam *list = findList(section->params, rec.list, rec.depth - 1))
        list->children.push_back(value);
    }
    myConfig = rebuilt;
  }
  mySaved.clear();
  std::vector<std::string> sections;
  for (const Change &c : myPending)
  {
    if (!myIsRebuild)
      for (ConfigSection &s : myConfig)
        if (s.name == c.section)
          if (ConfigParam *p = findIn(s.params, c.list, c.name, ""))
          {
            ConfigParam v = c.value;
            v.children = p->children;
            *p = v;
          }
    mySaved.push_back(c.section + "/" + c.list + "/" + c.name);
  }
}

bool RobotConfigService::save(const RobotServer::Request &r, Bytes &reply)
{
  // Every answer goes out as its own frame.
  reply.clear();
  bool isChanged = false;
  {
    std::lock_guard<std::mutex> l(myMutex);
    if (!myIsSaveStarted)
    {
      myRecordLog.clear();
      myRecords.clear();
      myIsSaveStarted = true;
    }
    if (r.body.empty())
    {
      if (myIsHoldSave)
      {
        myHasHeldSave = true;
        myHeldConnection = r.connection;
        myHeldCommand = r.command;
        return false;
      }
      isChanged = finishSaveLocked(r.connection, r.command);
    }
    else
    {
      BodyReader in(r.body);
      char record = static_cast<char>(in.u8());
      if (record == 'S')
      {
        Record rec;
        rec.kind = 'S';
        rec.section = in.str();
        rec.comment = in.str();
        rec.category = in.str();
        in.u16();
        if (in.ok())
        {
          myRecords.push_back(rec);
          myRecordLog.push_back("S:" + rec.section);
        }
        return false;
      }
      if (record != 'P')
        return false;
      ConfigParam p;
      p.name = in.str();
      p.description = in.str();
      p.priority = in.u8();
      const uint8_t letter = in.u8();
      const bool hasHint = std::islower(letter) != 0;
      p.type = static_cast<char>(std::toupper(letter));
      switch (p.type)
      {
      case 'I':
        p.i = in.i32();
        p.imin = in.i32();
        p.imax = in.i32();
        break;
      case '8':
        p.l = in.i64();
        p.lmin = in.i64();
        p.lmax = in.i64();
        break;
      case 'D':
        p.d = in.str();
        p.dmin = in.str();
        p.dmax = in.str();
        p.precision = in.i32();
        break;
      case 'S':
        p.s = in.str();
        break;
      case 'B':
        p.b = in.u8() != 0;
        break;
      case 'L':
        in.i32();
        break;
      default:
        break;
      }
      if (hasHint)
        p.hint = in.str();
      p.extra = in.str();
      p.restart = in.u8();
      p.serializable = in.u8() != 0;
      in.str();
      Change c;
      c.list = in.str();
      c.section = in.str();
      const int depth = in.i32();
      p.width = in.u8();
      if (!in.ok())
        return false;
      c.name = p.name;
      c.value = p;
      myPending.push_back(c);
      Record rec;
      rec.section = c.section;
      rec.list = c.list;
      rec.depth = depth;
      rec.value = p;
      myRecords.push_back(rec);
      myRecordLog.push_back("P:" + c.section + "/" + c.list + "/" + c.name + "@" +
                            std::to_string(depth));
      return false;
    }
  }
  if (isChanged)
    pushToSubscribers("configUpdated");
  return false;
}

bool RobotConfigService::finishSaveLocked(int connection, uint16_t command,
                                          std::vector<Bytes> *deferred)
{
  bool isChanged = false;
  myRecordLog.push_back("E");
  std::vector<std::string> sections;
  if (mySaveError.empty())
  {
    applyPending();
    isChanged = true;
    for (const Change &c : myPending)
      if (std::find(sections.begin(), sections.end(), c.section) == sections.end())
        sections.push_back(c.section);
  }
  myPending.clear();
  myIsSaveStarted = false;
  std::vector<Bytes> frames;
  for (const std::string &s : sections)
    frames.push_back(BodyWriter().str(s).str(""));
  // The reply goes before the announcement of the new configuration.
  frames.push_back(BodyWriter().str("").str(mySaveError));
  if (deferred != nullptr)
    *deferred = std::move(frames);
  else
    for (const Bytes &f : frames)
      myServer.sendFrame(connection, command, f);
  return isChanged;
}

void RobotConfigService::setHoldSave(bool isHold)
{
  std::lock_guard<std::mutex> l(myMutex);
  myIsHoldSave = isHold;
}

bool RobotConfigService::isSaveHeld()
{
  std::lock_guard<std::mutex> l(myMutex);
  return myHasHeldSave;
}

void RobotConfigService::releaseSave()
{
  bool isChanged = false;
  std::vector<Bytes> frames;
  int connection = 0;
  uint16_t command = 0;
  {
    std::lock_guard<std::mutex> l(myMutex);
    myIsHoldSave = false;
    if (!myHasHeldSave)
      return;
    myHasHeldSave = false;
    connection = myHeldConnection;
    command = myHeldCommand;
    isChanged = finishSaveLocked(connection, command, &frames);
  }
  // Sent outside this service's lock: the server's thread takes the
  // server's lock first and then this one.
  for (const Bytes &f : frames)
    myServer.sendFrame(connection, command, f);
  if (isChanged)
    pushToSubscribers("configUpdated");
}

bool RobotConfigService::saveAsText(const RobotServer::Request &r, Bytes &reply, bool bySection,
                                    bool v2)
{
  bool isEnd = !bySection || r.body.empty();
  bool isChanged = false;
  {
    std::lock_guard<std::mutex> l(myMutex);
    if (!myIsSaveStarted)
    {
      myRecordLog.clear();
      myRecords.clear();
      myIsSaveStarted = true;
    }
    // Texts: "Section" and its name, name and value pairs, lists between
    // "_beginList" and "_endList".
    std::vector<std::string> texts;
    BodyReader in(r.body);
    while (in.remaining() > 0)
    {
      std::string text = in.str();
      if (!in.ok())
        break;
      texts.push_back(text);
    }
    std::string section;
    std::vector<std::string> lists;
    for (size_t i = 0; i < texts.size(); i++)
    {
      const std::string &t = texts[i];
      if (t == "Section" && i + 1 < texts.size())
      {
        section = texts[++i];
        lists.clear();
        myRecordLog.push_back("S:" + section);
      }
      else if (t == "_beginList" && i + 1 < texts.size())
        lists.push_back(texts[++i]);
      else if (t == "_endList" && i + 1 < texts.size())
      {
        ++i;
        if (!lists.empty())
          lists.pop_back();
      }
      else if (i + 1 < texts.size())
      {
        Record rec;
        rec.kind = 'T';
        rec.section = section;
        rec.value.name = t;
        rec.text = texts[++i];
        std::string path;
        for (const std::string &list : lists)
          path += (path.empty() ? "" : "|") + list;
        rec.list = path;
        rec.value.children.clear();
        myRecords.push_back(rec);
        myRecordLog.push_back("T:" + section + "/" + path + "/" + t + "=" + rec.text);
      }
    }
    if (bySection && v2 && !r.body.empty())
      myServer.sendFrame(r.connection, r.command, BodyWriter().str(section).str(""));
    if (!isEnd)
      return false;
    myRecordLog.push_back("E");
    if (mySaveError.empty())
    {
      mySaved.clear();
      for (const Record &rec : myRecords)
      {
        std::vector<std::string> lists;
        size_t from = 0;
        while (!rec.list.empty() && from <= rec.list.size())
        {
          size_t bar = rec.list.find('|', from);
          if (bar == std::string::npos)
            bar = rec.list.size();
          lists.push_back(rec.list.substr(from, bar - from));
          from = bar + 1;
        }
        for (ConfigSection &s : myConfig)
          if (s.name == rec.section)
            if (ConfigParam *p = findPath(s.params, lists, rec.value.name))
              setFromText(*p, rec.text);
        mySaved.push_back(rec.section + "/" + rec.list + "/" + rec.value.name);
      }
      isChanged = true;
    }
    myIsSaveStarted = false;
    if (v2)
      reply = BodyWriter().str("").str(mySaveError);
    else
      reply = BodyWriter().str(mySaveError);
    myServer.sendFrame(r.connection, r.command, reply);
  }
  if (isChanged)
    pushToSubscribers("configUpdated");
  return false;
}
} // namespace fwtest
