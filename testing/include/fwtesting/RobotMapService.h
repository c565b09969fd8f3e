#ifndef FWTESTING_ROBOTMAPSERVICE_H
#define FWTESTING_ROBOTMAPSERVICE_H

#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fwtesting/RobotServer.h"

class KxMapChangeDetails;
class KxMapInterface;

namespace fwtest
{
/// The robot's map change service: it decodes "processMapChanges" packets
/// with its own reader, rebuilds the change details, applies them to the
/// map it holds and answers; it also serves "mapChangesInProgress" and
/// "idleProcessingPending".
class RobotMapService
{
public:
  /// map may be null: the reply is then the fixed code (setReply).
  RobotMapService(RobotServer &server, KxMapInterface *map,
                  const std::list<std::string> &infoNames);
  ~RobotMapService();

  /// A fixed reply code; -1 answers 10 when the changes applied, else 0.
  void setReply(int code);
  /// Keeps the reply until releaseReply.
  void setHoldReply(bool hold);
  bool releaseReply();
  /// Pushes "idleProcessingPending" to a connection.
  bool pushIdleProcessing(int connection, bool pending);

  std::vector<Bytes> packets();
  size_t endPackets();
  bool lastApplyResult();
  /// Whether every received packet decoded cleanly.
  bool decodedCleanly();
  /// The change details rebuilt from the last transfer (owned here).
  KxMapChangeDetails *details();

private:
  bool handle(const RobotServer::Request &r, Bytes &reply);
  bool decode(const Bytes &body, int *command);

  RobotServer &myServer;
  KxMapInterface *myMap;
  std::list<std::string> myInfoNames;
  std::mutex myMutex;
  int myReply = -1;
  bool myHold = false;
  bool myHaveHeld = false;
  int myHeldConnection = 0;
  uint16_t myHeldCommand = 0;
  uint16_t myHeldCode = 0;
  bool myIdle = false;
  std::vector<Bytes> myPackets;
  size_t myEnds = 0;
  bool myLastApply = false;
  bool myClean = true;
  std::unique_ptr<KxMapChangeDetails> myDetails;
  // Decoder state of the current line-set stream.
  int myStreamType = -1;
  int myStreamChange = -1;
  std::string myStreamScan;
  int myStreamInfo = -1;
  int myPendingChildren = 0;
};
} // namespace fwtest

#endif
