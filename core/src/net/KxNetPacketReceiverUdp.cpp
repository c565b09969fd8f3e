#include "net/KxNetPacketReceiverUdp.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "base/KxLog.h"
#include "net/KxSocket.h"
#include "KxNetSupport.h"

KxNetPacketReceiverUdp::KxNetPacketReceiverUdp()
    : myProcessPacketCB(nullptr), mySocket(nullptr), myPacket(0)
{
}

KxNetPacketReceiverUdp::~KxNetPacketReceiverUdp() = default;

namespace
{
struct FreeRoom
{
  void operator()(char *room) const { std::free(room); }
};

/// Room for the datagrams after the first of one read, the reading
/// thread's own (each read overwrites what it hands on, so it is not
/// zeroed); null while a receive on this thread uses it already, or when
/// there is no memory for it.
class SpareRoom
{
public:
  SpareRoom()
  {
    thread_local std::unique_ptr<char[], FreeRoom> room;
    thread_local bool isInUse = false;
    if (isInUse)
      return;
    if (!room)
      room.reset(static_cast<char *>(std::malloc(size_t(KxNetPacketReceiverUdp::BUFFER_SIZE) *
                                                 (KxNetPacketReceiverUdp::READ_BATCH - 1))));
    if (!room)
      return;
    isInUse = true;
    myInUse = &isInUse;
    myRoom = room.get();
  }
  ~SpareRoom()
  {
    if (myInUse != nullptr)
      *myInUse = false;
  }
  SpareRoom(const SpareRoom &) = delete;
  SpareRoom &operator=(const SpareRoom &) = delete;

  char *get() const { return myRoom; }

private:
  bool *myInUse = nullptr;
  char *myRoom = nullptr;
};
} // namespace

void KxNetPacketReceiverUdp::handleDatagram(int n, sockaddr_in *from)
{
  int length = -1;
  if (n >= 4)
    length = static_cast<unsigned char>(myBuff[2]) | (static_cast<unsigned char>(myBuff[3]) << 8);
  const int minLength = KxNetPacket::HEADER_LENGTH + KxNetPacket::FOOTER_LENGTH;
  // The datagram is checked against what actually arrived: a length that
  // disagrees, or one too short for header and checksum, is dropped.
  if (length != n || n < minLength || n > KxNetPacket::MAX_RECEIVE_LENGTH)
  {
    KxLog::log(KxLog::Normal,
               "KxNetPacketReceiverUdp::receivePacket: dropped datagram, packet "
               "length %d not equal to udp packet length %d",
               length, n);
    return;
  }
  myPacket.setLength(static_cast<uint16_t>(n));
  bool good = myPacket.verifyCheckSum();
  myPacket.resetRead();
  if (!good)
  {
    KxLog::log(KxLog::Normal,
               "KxNetPacketReceiverUdp::receivePacket: bad packet, bad checksum "
               "on packet %d",
               myPacket.getCommand());
    return;
  }
  if (myProcessPacketCB != nullptr)
  {
    myPacket.setArrival(KxNetPacket::UDP);
    myProcessPacketCB->invoke(&myPacket, from);
  }
}

bool KxNetPacketReceiverUdp::receivePacket(int maxPackets, int maxMsec)
{
  KxNetSupport::ReceiveClock clock;
  int handed = 0;
  if (mySocket == nullptr)
  {
    KxLog::log(KxLog::Verbose, "NULL Udp Socket");
    return false;
  }
  // The buffer is made by the first read, on the thread that reads: a new
  // connection costs its maker no pages.
  if (!myBuff)
  {
    // Not zeroed: a datagram's bytes are read only as far as it came.
    myBuff.reset(static_cast<char *>(std::malloc(BUFFER_SIZE)));
    if (!myBuff)
      throw std::bad_alloc();
    myPacket.setBuf(myBuff.get(), BUFFER_SIZE);
  }
  // Several datagrams a system call; a read that brings fewer than asked
  // for found the socket empty, so none is made only to learn that.
  SpareRoom spare;
  char *buffers[READ_BATCH];
  buffers[0] = myBuff.get();
  const int batch = spare.get() != nullptr ? int(READ_BATCH) : 1;
  for (int i = 1; i < batch; ++i)
    buffers[i] = spare.get() + size_t(i - 1) * BUFFER_SIZE;
  int sizes[READ_BATCH];
  sockaddr_in froms[READ_BATCH];
  for (;;)
  {
    // What was read is handed on whole: a batch never outgrows the count
    // left of the budget. A flood of dropped datagrams uses up the budget
    // as good ones do.
    const int want = maxPackets > 0 ? std::min(batch, maxPackets - handed) : batch;
    const int got = mySocket->recvFromMany(buffers, BUFFER_SIZE, sizes, froms, want);
    if (got < 0)
    {
      int err = mySocket->getLastOsError();
      if (err != EAGAIN && err != EWOULDBLOCK && err != ECONNREFUSED && err != ECONNRESET &&
          err != EINTR)
      {
        KxLog::log(KxLog::Terse, "Failed on read UDP, error %d", err);
        KxLog::log(KxLog::Terse, "Failed on the udp read");
        return false;
      }
      return true;
    }
    bool isEnded = got < want;
    for (int i = 0; i < got; ++i)
    {
      if (sizes[i] == 0)
      {
        std::fputs("Read 0 byte UDP packet\n", stdout);
        isEnded = true;
        continue;
      }
      if (i > 0)
        std::memcpy(myBuff.get(), buffers[i], size_t(sizes[i]));
      handleDatagram(sizes[i], &froms[i]);
      ++handed;
      if (maxMsec > 0 && clock.isSpent(maxMsec))
        isEnded = true;
    }
    if (isEnded || (maxPackets > 0 && handed >= maxPackets))
      return true;
  }
}
