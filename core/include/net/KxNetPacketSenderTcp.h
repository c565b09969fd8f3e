#ifndef KXNETPACKETSENDERTCP_H
#define KXNETPACKETSENDERTCP_H

#include <list>
#include <string>

#include "base/KxMutex.h"
#include "base/KxTime.h"

class KxNetPacket;
class KxSocket;

/// Queue of packets written to a non-blocking TCP socket as far as it takes
/// them; an interrupted packet resumes where it stopped.
class KxNetPacketSenderTcp
{
public:
  KxNetPacketSenderTcp();
  ~KxNetPacketSenderTcp();
  KxNetPacketSenderTcp(const KxNetPacketSenderTcp &) = delete;
  KxNetPacketSenderTcp &operator=(const KxNetPacketSenderTcp &) = delete;

  void setSocket(KxSocket *socket);
  void setDebugLogging(bool debugLogging);
  void setLoggingPrefix(const char *prefix);
  void setBackupTimeout(double minutes);
  /// Queues a copy of the packet; the caller keeps its own.
  void sendPacket(const KxNetPacket *packet, const char *label = nullptr);
  /// Writes queued data; false means the connection must be closed.
  bool sendData();
  /// Packets waiting, the one in progress included.
  int getQueuedCount();

private:
  bool backupTimedOut();

  KxMutex myDataMutex;
  bool myDebugLogging;
  std::string myLoggingPrefix;
  int myVerboseLogLevel;
  KxSocket *mySocket;
  std::list<KxNetPacket *> myPacketList;
  KxNetPacket *myPacket;
  int myAlreadySent;
  const char *myBuf;
  int myLength;
  double myBackupTimeout;
  KxTime myLastGoodWrite;
};

#endif
