#ifndef FWTESTING_ROBOTFILESERVICE_H
#define FWTESTING_ROBOTFILESERVICE_H

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "fwtesting/RobotServer.h"

namespace fwtest
{
/// The robot's file service over a real directory tree: listing (single and
/// multi-packet), delete, get (with and without time stamp), put (plain,
/// interleaved, with time stamp) and the default upload/download directory.
/// Robot paths use '\\'; they are resolved below the root and may not leave
/// it; one leading separator names the root.
class RobotFileService
{
public:
  /// Offers the request names in names (all of them when empty).
  RobotFileService(RobotServer &server, const std::string &root,
                   const std::vector<std::string> &names = {});

  static std::vector<std::string> allNames();

  // Behaviour switches, read while serving.
  void setSilent(bool silent);         ///< answer nothing at all
  void setEntriesPerPacket(int count); ///< multi-packet listing size
  void setChunkSize(uint32_t size);    ///< get chunk size (default 30000)
  /// The first data chunk of a get announces this length instead (0: off).
  void setAnnouncedLengthOverride(uint32_t length);
  /// The get fails with this code after its first chunk (0: off).
  void setGetErrorAfterFirstChunk(uint16_t code);
  /// Interleaved acknowledgements wait for releaseAck.
  void setHoldAcks(bool hold);
  bool releaseAck();
  /// Final code of a put (0 stores the file).
  void setPutResult(uint16_t code);
  /// A put's opening holds the server's reading (RobotServer::setReadsHeld):
  /// what the client sends after it waits in the socket and in the client's
  /// own queue, as with a robot slow to take a file.
  void setHoldReadsAtPut(bool hold);
  /// The final reply of a put waits for releasePutResult; the file is
  /// stored (or not) at its end all the same, as a robot does that is still
  /// busy answering.
  void setHoldPutResults(bool hold);
  /// Sends the oldest held final reply; false when none waits.
  bool releasePutResult();
  int heldPutResults();
  /// What "getDefaultUploadDownloadDir" answers (default: the top, "").
  void setDefaultDir(const std::string &dir);
  /// Extra file entries of every listing, names the real tree cannot hold
  /// ("..", "a/b", ...); their size is 1.
  void setExtraEntries(const std::vector<std::string> &names);
  /// A multi-packet listing that never ends: after the real entries, this
  /// many generated file entries follow and no end packet (0: off); their
  /// names are padded to nameLength characters.
  void setEndlessListing(size_t entries, size_t nameLength = 0);
  /// Gets wait for releaseGet instead of being answered.
  void setHoldGets(bool hold);
  /// Answers the oldest held get; false when none waits.
  bool releaseGet();
  int heldGets();

  // What happened
  struct PutRecord
  {
    std::string path;
    std::vector<uint32_t> chunkLengths;
    /// Acknowledgements sent before each chunk arrived.
    std::vector<int> acksBeforeChunk;
    bool ended = false;
    bool aborted = false;
    /// Chunks and ends of the put that came after its abort.
    int afterAbort = 0;
    int32_t fileTime = 0;
  };
  std::vector<PutRecord> puts();
  /// Aborts that named no put under way (one sent before its opening).
  int strayAborts();
  int pendingAcks();

  /// Local path of a robot path below the root; empty when it leaves it.
  std::string localPath(const std::string &robotPath) const;

private:
  bool listing(const RobotServer::Request &r, Bytes &reply, bool multi);
  bool deleteFile(const RobotServer::Request &r, Bytes &reply);
  bool getFile(const RobotServer::Request &r, bool withTime);
  void serveGet(int connection, uint16_t command, const std::string &path, bool withTime);
  bool putFile(const RobotServer::Request &r, Bytes &reply, bool withTime, bool interleaved);

  RobotServer &myServer;
  std::string myRoot;
  std::mutex myMutex;
  bool mySilent = false;
  int myEntriesPerPacket = 2;
  uint32_t myChunkSize = 30000;
  uint32_t myLengthOverride = 0;
  uint16_t myGetErrorAfterFirst = 0;
  bool myHoldAcks = false;
  uint16_t myPutResult = 0;
  std::string myDefaultDir;
  struct Pending
  {
    int connection;
    uint16_t command;
    Bytes body;
  };
  /// Sends the oldest of the held frames (counted in sent when given);
  /// false when none waits.
  bool sendOldest(std::vector<Pending> &held, int *sent = nullptr);
  std::vector<Pending> myPendingAcks;
  bool myHoldReadsAtPut = false;
  bool myHoldPutResults = false;
  std::vector<Pending> myHeldResults;
  std::vector<std::string> myExtraEntries;
  size_t myEndlessEntries = 0;
  size_t myEndlessNameLength = 0;
  bool myHoldGets = false;
  struct HeldGet
  {
    int connection;
    uint16_t command;
    std::string path;
    bool withTime;
  };
  std::vector<HeldGet> myHeldGets;
  int myAcksSent = 0;
  int myStrayAborts = 0;
  std::vector<PutRecord> myPuts;
  std::map<std::string, Bytes> myPutData;
};
} // namespace fwtest

#endif
