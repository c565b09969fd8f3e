#ifndef KXCLIENTFILETOCLIENT_H
#define KXCLIENTFILETOCLIENT_H

#include <memory>
#include <string>

#include "base/KxFunctor.h"
#include "base/KxFunctorList.h"
#include "base/KxMutex.h"
#include "base/KxTime.h"

class KxAtomicFile;
class KxClientBase;
class KxNetPacket;

/// Copies one file of a robot into a local file ("getFile",
/// "getFileWithTimestamp"). The local file is saved in one step
/// (KxAtomicFile): it replaces the target only when the whole file arrived,
/// keeping the target's mode (and writing where a link as target leads); a
/// failed or cancelled get leaves an existing target untouched.
/// Result codes for the update callbacks: 0 file received, -2 local file
/// could not be written, -3 no data within the time-out, -4 malformed
/// reply, otherwise the server's code.
class KxClientFileToClient
{
public:
  enum
  {
    LOCAL_FILE_ERROR = -2,
    TIMED_OUT = -3,
    BAD_REPLY = -4,
    CHUNK_BUFFER_SIZE = 32000
  };
  explicit KxClientFileToClient(KxClientBase *client);
  virtual ~KxClientFileToClient();
  KxClientFileToClient(const KxClientFileToClient &) = delete;
  KxClientFileToClient &operator=(const KxClientFileToClient &) = delete;

  bool getFileFromDirectory(const char *directory, const char *fileName, const char *clientFileName,
                            bool isSetTimestamp = false);
  bool isAvailable();
  bool isTimestampAvailable();
  bool isWaitingForFile();
  /// Stops a running get and removes its partial data; nothing is reported.
  void cancelGet();
  void addUpdateCallback(KxFunctor1<int> *functor, int position = 2);
  void remUpdateCallback(KxFunctor1<int> *functor);
  /// Time without data after which a get gives up (default 31000 ms).
  /// A test's hook: the application keeps the default.
  void setTimeoutMsec(int msec);

protected:
  void handleGetFile(KxNetPacket *packet);
  void handleGetFileWithTimestamp(KxNetPacket *packet);
  void handleFileData(KxNetPacket *packet, bool withTimestamp);
  /// Drops the partial local file; data lock held.
  void discardLocalFile();
  bool openLocalFile();
  bool finishLocalFile(bool setTime, int32_t fileTime);
  /// Stores one chunk of the reply; the result code to report, or 1 to go
  /// on. Data lock held.
  int storeChunk(KxNetPacket *packet, bool withTimestamp);
  void checkTimeout();

  KxMutex myDataMutex;
  KxClientBase *myClient;
  bool myIsWaitingForFile = false;
  std::string myDirectory;
  std::string myFileName;
  std::string myFileWithPath;
  std::string myClientFileName;
  std::unique_ptr<KxAtomicFile> myFile;
  KxTime myLastActivity;
  int myTimeoutMsec;
  KxFunctorList<KxFunctor1<int>> myCallbacks;
  KxFunctor1C<KxClientFileToClient, KxNetPacket *> myGetFileCB;
  KxFunctor1C<KxClientFileToClient, KxNetPacket *> myGetFileWithTimestampCB;
  KxFunctorC<KxClientFileToClient> myCycleCB;
};

#endif
