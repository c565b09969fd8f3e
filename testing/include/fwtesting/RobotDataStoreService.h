#ifndef FWTESTING_ROBOTDATASTORESERVICE_H
#define FWTESTING_ROBOTDATASTORESERVICE_H

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "fwtesting/RobotConfigService.h"
#include "fwtesting/RobotServer.h"

namespace fwtest
{
/// A group of the data store.
struct DataStoreGroup
{
  std::string name, description, category;
};

/// An item of the data store: a value parameter ('I', 'D', 'S', 'B', '8')
/// in a group.
struct DataStoreItem
{
  ConfigParam param;
  std::string group;
};

/// The robot's data store: the groups ("getDataStoreGroups", one per
/// packet), the items ("getDataLogItemsV7" or "getDataLogItems", one per
/// packet and an empty end) and each item's value ("DataStore_<item>"),
/// which changes every time it is served.
class RobotDataStoreService
{
public:
  /// Offers the groups, both items requests and every item's value request.
  RobotDataStoreService(RobotServer &server, std::vector<DataStoreGroup> groups,
                        std::vector<DataStoreItem> items);
  /// Offers only these names (before the server starts).
  RobotDataStoreService(RobotServer &server, std::vector<DataStoreGroup> groups,
                        std::vector<DataStoreItem> items, std::vector<std::string> offered);

  /// "DataStore_" and the item's name.
  static std::string valueRequestOf(const std::string &item);
  /// The body of an item's value.
  static Bytes encodeValue(const ConfigParam &p);
  /// How often an item's value was served.
  long servedCount(const std::string &item);

private:
  std::mutex myMutex;
  std::vector<DataStoreGroup> myGroups;
  std::vector<DataStoreItem> myItems;
  std::map<std::string, long> myServed;
};
} // namespace fwtest

#endif
