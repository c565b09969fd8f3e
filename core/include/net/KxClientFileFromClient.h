#ifndef KXCLIENTFILEFROMCLIENT_H
#define KXCLIENTFILEFROMCLIENT_H

#include <cstdio>
#include <string>

#include "base/KxFunctor.h"
#include "base/KxFunctorList.h"
#include "base/KxMutex.h"
#include "base/KxTime.h"

class KxClientBase;
class KxNetPacket;

/// Copies a local file onto a robot ("putFile", "putFileInterleaved",
/// "putFileWithTimestamp", "putFileWithTimestampInterleaved").
/// putFileToDirectory sends the whole file before it returns; the server's
/// final code arrives later through the update callbacks (0 stored, -3 no
/// final reply within the time-out, otherwise the server's code).
/// A put's opening is queued in the same hold of the data lock that claims
/// the transfer: a cancel finds either no put or one whose opening is ahead
/// of its abort. Its chunks and its end are queued on the connection as
/// this object's (KxClientBase::requestOnceOwned), under the data lock, so
/// that a cancel can take back what is still unsent before its abort goes.
/// The end is written only once the socket has sent every chunk: while the
/// robot is still taking them, a cancel takes the end back.
class KxClientFileFromClient
{
public:
  enum SpeedMode
  {
    SPEED_AUTO = 0,
    SPEED_FAST = 1,
    SPEED_SLOW = 2
  };
  enum
  {
    TIMED_OUT = -3,
    CHUNK_SIZE = 30000,
    ACKNOWLEDGED = 10,
    /// Plain puts keep at most this many packets queued on the connection.
    /// The socket holds little of a put (KxClientBase::TCP_UNSENT_LIMIT):
    /// the queue holds the rest of what keeps a fast robot busy from one
    /// turn of the put's wait to the next, and a cancel takes it back.
    MAX_QUEUED_PACKETS = 16
  };
  explicit KxClientFileFromClient(KxClientBase *client);
  virtual ~KxClientFileFromClient();
  KxClientFileFromClient(const KxClientFileFromClient &) = delete;
  KxClientFileFromClient &operator=(const KxClientFileFromClient &) = delete;

  bool putFileToDirectory(const char *directory, const char *fileName, const char *clientFileName,
                          int speedMode = SPEED_AUTO, bool isSetTimestamp = false);
  bool isAvailable();
  bool isInterleavedAvailable();
  bool isWaitingForFile();
  /// Stops the put under way: its chunks and end not yet written are taken
  /// off the connection's queue and the abort follows, so that nothing of
  /// the put comes after it. False when the end has been written already:
  /// the server's final reply decides then and comes through the update
  /// callbacks as for any put; with isForgetting (the connection goes) that
  /// put is given up all the same, its reply never reported. True when no
  /// put was waiting.
  bool cancelPut(bool isForgetting = false);
  void addUpdateCallback(KxFunctor1<int> *functor, int position = 2);
  void remUpdateCallback(KxFunctor1<int> *functor);
  /// Time without an answer after which a put gives up (default 31000 ms).
  /// A test's hook: the application keeps the default.
  void setTimeoutMsec(int msec);
  /// A test's hook, run on the putting thread once a put has been claimed
  /// and the data lock let go, before its first chunk (null: none).
  void setClaimedHook(KxFunctor *hook);

protected:
  void handlePutFile(KxNetPacket *packet);
  /// Waits for the acknowledgement of the last packet (interleaved) or for
  /// room in the send queue (plain); false when the put ended meanwhile.
  bool waitToSend(bool interleaved, KxTime &lastSent);
  void sendControl(const std::string &requestName, uint16_t code, const std::string &path);
  /// Takes the put's unsent packets back and sends its abort; data lock
  /// held.
  void abortLocked();
  void checkTimeout();
  /// Takes the one transfer slot, opens the local file and queues the
  /// put's opening; null (logged) when the put cannot start.
  FILE *claimPut(const char *directory, const char *fileName, const char *clientFileName,
                 int speedMode, bool isSetTimestamp);

  KxMutex myDataMutex;
  KxClientBase *myClient;
  bool myIsWaitingForFile = false;
  bool myIsSending = false;
  /// The put's end has been queued on the connection.
  bool myIsEndQueued = false;
  bool myInterleaved = false;
  bool myIsSetTimestamp = false;
  std::string myCommandName;
  std::string myDirectory;
  std::string myFileName;
  std::string myFileWithPath;
  std::string myClientFileName;
  bool myReadyForNextPacket = false;
  KxTime myLastActivity;
  int myTimeoutMsec;
  KxFunctor *myClaimedHook = nullptr;
  KxFunctorList<KxFunctor1<int>> myCallbacks;
  KxFunctor1C<KxClientFileFromClient, KxNetPacket *> myPutFileCB;
  KxFunctorC<KxClientFileFromClient> myCycleCB;
};

#endif
