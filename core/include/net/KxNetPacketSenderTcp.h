#ifndef KXNETPACKETSENDERTCP_H
#define KXNETPACKETSENDERTCP_H

#include <list>
#include <string>

#include "base/KxMutex.h"
#include "base/KxTime.h"

class KxNetPacket;
class KxSocket;

/// Queue of packets written to a non-blocking TCP socket as far as it takes
/// them; an interrupted packet resumes where it stopped. A packet queued for
/// an owner can be taken back until its first byte is written (dropUnsent);
/// one queued as held waits in the queue until the socket has sent all that
/// went before it, so that it can be taken back as long as the peer cannot
/// have it. The connection's socket keeps little unsent
/// (KxClientBase::TCP_UNSENT_LIMIT): the rest waits here, where it can
/// still be taken back, not in the socket, where a robot slow to read would
/// have to get through it before an abort. The queue's lock is held only
/// for non-blocking writes.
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
  /// Queues a copy of the packet; the caller keeps its own. owner (any
  /// address, null for none) marks it for dropUnsent; isHeld keeps it (and
  /// what follows it) queued while the socket still has bytes to send.
  void sendPacket(const KxNetPacket *packet, const char *label = nullptr,
                  const void *owner = nullptr, bool isHeld = false);
  /// Takes the owner's packets off the queue that no byte of has been
  /// written yet; the number taken. A packet partly written stays and goes
  /// whole, so that the stream keeps its framing.
  int dropUnsent(const void *owner);
  /// Writes queued data; false means the connection must be closed.
  bool sendData();
  /// Packets waiting, the one in progress included.
  int getQueuedCount();
  /// The socket took nothing at the last write, and nothing since.
  bool isSocketFull();
  /// Something queued waits for room in the socket; not so for a held
  /// packet that waits for the socket to send what it has (a wait on the
  /// socket's room would end at once, again and again).
  bool isWaitingForRoom();

private:
  bool backupTimedOut();
  /// The next packet to start is held and the socket has bytes to send.
  bool isFrontHeldLocked() const;

  struct Queued
  {
    KxNetPacket *packet;
    const void *owner;
    bool isHeld;
  };

  KxMutex myDataMutex;
  bool myDebugLogging;
  std::string myLoggingPrefix;
  int myVerboseLogLevel;
  KxSocket *mySocket;
  std::list<Queued> myPacketList;
  KxNetPacket *myPacket;
  const void *myOwner;
  int myAlreadySent;
  bool myIsSocketFull = false;
  const char *myBuf;
  int myLength;
  double myBackupTimeout;
  KxTime myLastGoodWrite;
};

#endif
