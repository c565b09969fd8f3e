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
/// A put's chunks and its end are queued on the connection as this object's
/// (KxClientBase::requestOnceOwned), under the data lock, so that a cancel
/// can take back what is still unsent before its abort goes.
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
    MAX_QUEUED_PACKETS = 8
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
  /// Takes the one transfer slot and opens the local file; null (logged)
  /// when the put cannot start.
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
  KxFunctorList<KxFunctor1<int>> myCallbacks;
  KxFunctor1C<KxClientFileFromClient, KxNetPacket *> myPutFileCB;
  KxFunctorC<KxClientFileFromClient> myCycleCB;
};

#endif
