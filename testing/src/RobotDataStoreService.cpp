#include "fwtesting/RobotDataStoreService.h"

namespace fwtest
{
namespace
{
/// The next value of an item: every serve differs from the last.
void advance(ConfigParam &p)
{
  switch (p.type)
  {
  case 'I':
    p.i++;
    break;
  case '8':
    p.l++;
    break;
  case 'D':
    p.d = std::to_string(std::stod(p.d) + 0.5);
    break;
  case 'S':
    p.s = "value " + std::to_string(p.i++);
    break;
  case 'B':
    p.b = !p.b;
    break;
  default:
    break;
  }
}
} // namespace

std::string RobotDataStoreService::valueRequestOf(const std::string &item)
{
  return "DataStore_" + item;
}

Bytes RobotDataStoreService::encodeValue(const ConfigParam &p)
{
  BodyWriter w;
  switch (p.type)
  {
  case 'I':
    w.u8('i').i32(p.i);
    break;
  case '8':
    w.u8('8').i64(p.l);
    break;
  case 'D':
    w.u8('d').str(p.d);
    break;
  case 'S':
    w.u8('s').str(p.s);
    break;
  case 'B':
    w.u8('b').u8(p.b ? 1 : 0);
    break;
  default:
    break;
  }
  return w;
}

RobotDataStoreService::RobotDataStoreService(RobotServer &server,
                                             std::vector<DataStoreGroup> groups,
                                             std::vector<DataStoreItem> items)
    : RobotDataStoreService(server, groups, items,
                            [&]
                            {
                              std::vector<std::string> names = {
                                  "getDataStoreGroups", "getDataLogItemsV7", "getDataLogItems"};
                              for (const DataStoreItem &item : items)
                                names.push_back(valueRequestOf(item.param.name));
                              return names;
                            }())
{
}

RobotDataStoreService::RobotDataStoreService(RobotServer &server,
                                             std::vector<DataStoreGroup> groups,
                                             std::vector<DataStoreItem> items,
                                             std::vector<std::string> offered)
    : myGroups(std::move(groups)), myItems(std::move(items))
{
  using Req = RobotServer::Request;
  for (const std::string &name : offered)
    server.addData(name, "data store");
  server.onRequest("getDataStoreGroups",
                   [this, &server](const Req &r, Bytes &)
                   {
                     std::lock_guard<std::mutex> l(myMutex);
                     for (const DataStoreGroup &g : myGroups)
                       server.sendFrame(
                           r.connection, r.command,
                           BodyWriter().str(g.name).str(g.description).str(g.category));
                     return false;
                   });
  for (int version : {1, 7})
    server.onRequest(version == 7 ? "getDataLogItemsV7" : "getDataLogItems",
                     [this, &server, version](const Req &r, Bytes &reply)
                     {
                       std::lock_guard<std::mutex> l(myMutex);
                       for (const DataStoreItem &item : myItems)
                       {
                         BodyWriter w;
                         w.u8('P');
                         RobotConfigService::writeVersioned(w, item.param, version, version > 1);
                         w.str(item.group).str("");
                         server.sendFrame(r.connection, r.command, w);
                       }
                       reply.clear();
                       return true;
                     });
  for (size_t k = 0; k < myItems.size(); k++)
    server.onRequest(valueRequestOf(myItems[k].param.name),
                     [this, k](const Req &, Bytes &reply)
                     {
                       std::lock_guard<std::mutex> l(myMutex);
                       ConfigParam &p = myItems[k].param;
                       advance(p);
                       ++myServed[p.name];
                       reply = encodeValue(p);
                       return true;
                     });
}

long RobotDataStoreService::servedCount(const std::string &item)
{
  std::lock_guard<std::mutex> l(myMutex);
  auto it = myServed.find(item);
  return it != myServed.end() ? it->second : 0;
}
} // namespace fwtest
