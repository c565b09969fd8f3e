#include "net/KxNetPacketReceiverUdp.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/KxLog.h"
#include "net/KxSocket.h"
#include "KxNetSupport.h"

KxNetPacketReceiverUdp::KxNetPacketReceiverUdp()
    : myProcessPacketCB(nullptr), mySocket(nullptr), myPacket(0)
{
}

KxNetPacketReceiverUdp::~KxNetPacketReceiverUdp() = default;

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
  // connection costs its maker no zeroed pages.
  if (!myBuff)
  {
    myBuff.reset(static_cast<char *>(std::calloc(BUFFER_SIZE, 1)));
    if (!myBuff)
      throw std::bad_alloc();
    myPacket.setBuf(myBuff.get(), BUFFER_SIZE);
  }
  sockaddr_in from;
  int n;
  const int minLength = KxNetPacket::HEADER_LENGTH + KxNetPacket::FOOTER_LENGTH;
  // A flood of dropped datagrams uses up the budget as good ones do.
  auto isBudgetSpent = [&]
  { return (maxPackets > 0 && ++handed >= maxPackets) || (maxMsec > 0 && clock.isSpent(maxMsec)); };
  while ((n = mySocket->recvFrom(myBuff.get(), BUFFER_SIZE, &from)) > 0)
  {
    int length = -1;
    if (n >= 4)
      length = static_cast<unsigned char>(myBuff[2]) | (static_cast<unsigned char>(myBuff[3]) << 8);
    // The datagram is checked against what actually arrived: a length that
    // disagrees, or one too short for header and checksum, is dropped.
    if (length != n || n < minLength || n > KxNetPacket::MAX_RECEIVE_LENGTH)
    {
      KxLog::log(KxLog::Normal,
                 "KxNetPacketReceiverUdp::receivePacket: dropped datagram, packet "
                 "length %d not equal to udp packet length %d",
                 length, n);
      if (isBudgetSpent())
        return true;
      continue;
    }
    myPacket.setLength(static_cast<uint16_t>(n));
    bool good = myPacket.verifyCheckSum();
    myPacket.resetRead();
    if (good)
    {
      myPacket.resetRead();
      if (myProcessPacketCB != nullptr)
      {
        myPacket.setArrival(KxNetPacket::UDP);
        myProcessPacketCB->invoke(&myPacket, &from);
      }
    }
    else
    {
      KxLog::log(KxLog::Normal,
                 "KxNetPacketReceiverUdp::receivePacket: bad packet, bad checksum "
                 "on packet %d",
                 myPacket.getCommand());
    }
    if (isBudgetSpent())
      return true;
  }
  if (n < 0)
  {
    int err = mySocket->getLastOsError();
    if (err != EAGAIN && err != EWOULDBLOCK && err != ECONNREFUSED && err != ECONNRESET &&
        err != EINTR)
    {
      KxLog::log(KxLog::Terse, "Failed on read UDP, error %d", err);
      KxLog::log(KxLog::Terse, "Failed on the udp read");
      return false;
    }
  }
  else if (n == 0)
  {
    std::fputs("Read 0 byte UDP packet\n", stdout);
  }
  return true;
}
