#ifndef KXNETPACKETRECEIVERTCP_H
#define KXNETPACKETRECEIVERTCP_H

#include <cstdlib>
#include <memory>
#include <string>

#include "base/KxFunctor.h"
#include "net/KxNetPacket.h"

class KxSocket;

/// Cuts an incoming TCP byte stream into packets: hunts for the two sync
/// bytes, reads the length and the rest, verifies the checksum and hands
/// every good packet to its callback. The stream is read in blocks of what
/// is waiting, not byte by byte, so a packet costs a fraction of a system
/// call.
class KxNetPacketReceiverTcp
{
public:
  enum Ret
  {
    RET_CONN_CLOSED = 0,
    RET_GOOD_PACKET = 2,
    RET_BAD_PACKET = 3,
    RET_FAILED_READ = 4,
    RET_TIMED_OUT = 5
  };

  KxNetPacketReceiverTcp();
  ~KxNetPacketReceiverTcp();
  KxNetPacketReceiverTcp(const KxNetPacketReceiverTcp &) = delete;
  KxNetPacketReceiverTcp &operator=(const KxNetPacketReceiverTcp &) = delete;

  void setSocket(KxSocket *socket) { mySocket = socket; }
  KxSocket *getSocket() const { return mySocket; }
  void setProcessPacketCB(KxFunctor1<KxNetPacket *> *functor) { myProcessPacketCB = functor; }
  void setQuiet(bool quiet) { myQuiet = quiet; }
  void setLoggingPrefix(const char *prefix);

  /// Reads at most one packet; gives up at a packet boundary after msWait.
  /// When on, readData stops after a read that did not fill the input
  /// buffer instead of reading until the socket has nothing: for callers
  /// that wait on the socket's readiness, which tells of what came since.
  void setStopOnShortRead(bool stop) { myIsStoppingOnShortRead = stop; }
  /// Bytes read from the socket and not yet handed out as packets.
  bool hasBufferedInput() const;

  int readPacket(int msWait);
  /// Reads and hands on packets until no more data (true) or the peer
  /// closed (false). A positive maxPackets or maxMsec ends the call (true)
  /// once that many packets were read (broken ones count too) or that much
  /// of the calling thread's processor time was spent.
  bool readData(int maxPackets = 0, int maxMsec = 0);

private:
  enum State
  {
    STATE_SYNC1 = 0,
    STATE_SYNC2 = 1,
    STATE_LENGTH1 = 2,
    STATE_LENGTH2 = 3,
    STATE_ACQUIRE_DATA = 4
  };
  enum
  {
    READ_BUFFER_SIZE = 32008,
    INPUT_BUFFER_SIZE = 65536,
    /// Packets between two looks at the clock for the time budget.
    TIME_CHECK_PACKETS = 4
  };

  /// Copies up to max waiting bytes, reading the socket when the input
  /// buffer is empty: the count, 0 when the peer closed, -1 for nothing.
  int take(void *dest, int max);
  bool readPackets(int maxPackets, int maxMsec);

  /// Makes the buffers on the first read, on the thread that reads: a new
  /// connection costs its maker no pages.
  void makeBuffers();

  struct FreeBuffer
  {
    void operator()(char *buffer) const { std::free(buffer); }
  };
  using Buffer = std::unique_ptr<char[], FreeBuffer>;

  int myState;
  KxFunctor1<KxNetPacket *> *myProcessPacketCB;
  bool myQuiet;
  KxSocket *mySocket;
  KxNetPacket myPacket;
  Buffer myReadBuff;
  int myReadCount;
  int myLength;
  unsigned char mySync1;
  unsigned char mySync2;
  std::string myLoggingPrefix;
  Buffer myInput;
  int myInputStart;
  int myInputEnd;
  int myInputFd;
  bool myIsStoppingOnShortRead;
  bool myIsDrained;
};

#endif
