#ifndef KXCLIENTDELETEFILEONSERVER_H
#define KXCLIENTDELETEFILEONSERVER_H

#include <list>
#include <string>

#include "base/KxFunctor.h"
#include "base/KxFunctorList.h"
#include "base/KxMutex.h"
#include "base/KxTime.h"

class KxClientBase;
class KxNetPacket;

/// Deletes one file of a robot ("deleteFile"). The result goes to the
/// update callbacks: 0 success, -3 no reply within the time-out, otherwise
/// the server's code.
class KxClientDeleteFileOnServer
{
public:
  enum
  {
    TIMED_OUT = -3
  };
  explicit KxClientDeleteFileOnServer(KxClientBase *client);
  virtual ~KxClientDeleteFileOnServer();
  KxClientDeleteFileOnServer(const KxClientDeleteFileOnServer &) = delete;
  KxClientDeleteFileOnServer &operator=(const KxClientDeleteFileOnServer &) = delete;

  bool deleteFileFromDirectory(const char *directory, const char *fileName);
  bool isAvailable();
  bool isWaitingForFile();
  void addUpdateCallback(KxFunctor1<int> *functor, int position = 2);
  void remUpdateCallback(KxFunctor1<int> *functor);
  /// Time a delete waits for its reply (default 31000 ms).
  /// A test's hook: the application keeps the default.
  void setTimeoutMsec(int msec);

protected:
  void handleFileDeleted(KxNetPacket *packet);
  void checkTimeout();

  KxMutex myDataMutex;
  KxClientBase *myClient;
  bool myIsWaitingForReturn = false;
  std::string myDirectory;
  std::string myFileName;
  std::string myFileWithPath;
  KxTime myRequested;
  int myTimeoutMsec;
  KxFunctorList<KxFunctor1<int>> myCallbacks;
  KxFunctor1C<KxClientDeleteFileOnServer, KxNetPacket *> myFileDeletedCB;
  KxFunctorC<KxClientDeleteFileOnServer> myCycleCB;
};

#endif
