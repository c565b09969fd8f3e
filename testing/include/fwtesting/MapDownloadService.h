#ifndef FWTESTING_MAPDOWNLOADSERVICE_H
#define FWTESTING_MAPDOWNLOADSERVICE_H

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "fwtesting/RobotServer.h"
#include "fwtesting/WireCodec.h"

namespace fwtest
{
/// A robot's current map as its server hands it out: the map file is read
/// with the core map classes, and the server answers "getMapName" and the
/// download forms it is asked to offer ("getMapWithMaxCategory",
/// "getMapMultiScans", "getMapBinary", "getMap"); "mapUpdated" goes to the
/// connections that asked for it whenever the test swaps the map.
/// A fleet server adds "centralServerPushMap".
class MapDownloadService
{
public:
  /// Lists the names in the server's data list (before it starts).
  MapDownloadService(RobotServer &server, const std::vector<std::string> &forms,
                     bool isCentralPush = false);
  ~MapDownloadService();
  MapDownloadService(const MapDownloadService &) = delete;
  MapDownloadService &operator=(const MapDownloadService &) = delete;

  /// Reads the map file; false when the core map cannot read it or a line
  /// of it does not fit one frame.
  bool setMap(const std::string &mapName, const std::string &fileName);
  /// Swaps the map and tells the connections that asked for "mapUpdated".
  bool swapMap(const std::string &mapName, const std::string &fileName);
  void pushMapUpdated();

  /// The next download sends a points block whose count runs past its
  /// packet.
  void setCorruptNext(bool isCorrupt);
  /// Held downloads wait until released.
  void setHold(bool isHeld);
  void release();

  /// Requests received per download name (and "getMapName").
  size_t requestCount(const std::string &name);
  /// The body of each "getMapWithMaxCategory" request, in order.
  std::vector<Bytes> extendedRequestBodies();
  /// The map text as the core map writes it, one line per entry.
  std::vector<std::string> mapLines();

private:
  struct Pending
  {
    int connection;
    std::string name;
  };
  void send(int connection, const std::string &name);
  std::vector<Bytes> bodiesFor(const std::string &name, bool corrupt);

  RobotServer &myServer;
  std::mutex myMutex;
  std::string myMapName;
  std::vector<std::string> myLines;
  bool myIsCorruptNext = false;
  bool myIsHeld = false;
  std::vector<Pending> myPending;
  std::map<std::string, size_t> myRequests;
  std::vector<Bytes> myExtendedBodies;
};
} // namespace fwtest

#endif
