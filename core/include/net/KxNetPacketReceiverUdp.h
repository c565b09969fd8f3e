#ifndef KXNETPACKETRECEIVERUDP_H
#define KXNETPACKETRECEIVERUDP_H

#include <netinet/in.h>

#include <cstdlib>
#include <memory>

#include "base/KxFunctor.h"
#include "net/KxNetPacket.h"

class KxSocket;

/// Reads whole datagrams, verifies them and hands each good one on with
/// its sender's address. A datagram whose length field disagrees with the
/// bytes received is dropped.
class KxNetPacketReceiverUdp
{
public:
  enum
  {
    BUFFER_SIZE = 32020,
    /// Datagrams one system call reads at most.
    READ_BATCH = 4
  };

  KxNetPacketReceiverUdp();
  ~KxNetPacketReceiverUdp();
  KxNetPacketReceiverUdp(const KxNetPacketReceiverUdp &) = delete;
  KxNetPacketReceiverUdp &operator=(const KxNetPacketReceiverUdp &) = delete;

  void setSocket(KxSocket *socket) { mySocket = socket; }
  KxSocket *getSocket() const { return mySocket; }
  void setProcessPacketCB(KxFunctor2<KxNetPacket *, sockaddr_in *> *functor)
  {
    myProcessPacketCB = functor;
  }
  /// Hands on every waiting datagram; a positive maxPackets or maxMsec ends
  /// the call once that many were read (dropped ones count too) or that
  /// much of the calling thread's processor time was spent.
  bool receivePacket(int maxPackets = 0, int maxMsec = 0);

private:
  /// Checks the n bytes of the buffer and hands on a good packet.
  void handleDatagram(int n, sockaddr_in *from);

  struct FreeBuffer
  {
    void operator()(char *buffer) const { std::free(buffer); }
  };

  KxFunctor2<KxNetPacket *, sockaddr_in *> *myProcessPacketCB;
  KxSocket *mySocket;
  KxNetPacket myPacket;
  /// The datagram buffer and the packet over it, from the first
  /// read on.
  std::unique_ptr<char[], FreeBuffer> myBuff;
};

#endif
