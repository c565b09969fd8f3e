#include "net/KxNetPacketReceiverTcp.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/KxLog.h"
#include "base/KxTime.h"
#include "net/KxSocket.h"
#include "KxNetSupport.h"

KxNetPacketReceiverTcp::KxNetPacketReceiverTcp()
    : myState(STATE_SYNC1), myProcessPacketCB(nullptr), myQuiet(false), mySocket(nullptr),
      myPacket(0), myReadCount(0), myLength(0), mySync1(KxNetPacket::SYNC1),
      mySync2(KxNetPacket::SYNC2), myInputStart(0), myInputEnd(0), myInputFd(-1),
      myIsStoppingOnShortRead(false), myIsDrained(false)
{
}

void KxNetPacketReceiverTcp::makeBuffers()
{
  myPacket.setMaxLength(KxNetPacket::DEFAULT_BUFFER_SIZE);
  // Not zeroed: no byte of them is read before a read of the socket or a
  // copy has written it, and a page never written stays untouched.
  myReadBuff.reset(static_cast<char *>(std::malloc(READ_BUFFER_SIZE)));
  myInput.reset(static_cast<char *>(std::malloc(INPUT_BUFFER_SIZE)));
  if (!myReadBuff || !myInput)
    throw std::bad_alloc();
}

KxNetPacketReceiverTcp::~KxNetPacketReceiverTcp() = default;

void KxNetPacketReceiverTcp::setLoggingPrefix(const char *prefix)
{
  myLoggingPrefix = prefix != nullptr ? prefix : "";
}

int KxNetPacketReceiverTcp::take(void *dest, int max)
{
  if (myInputStart >= myInputEnd)
  {
    // A short read emptied the socket: another one would only fail.
    if (myIsDrained)
      return -1;
    int n = mySocket->read(myInput.get(), INPUT_BUFFER_SIZE, 0);
    if (n <= 0)
      return n;
    myInputStart = 0;
    myInputEnd = n;
    myIsDrained = myIsStoppingOnShortRead && n < INPUT_BUFFER_SIZE;
  }
  int count = std::min(max, myInputEnd - myInputStart);
  std::memcpy(dest, myInput.get() + myInputStart, static_cast<size_t>(count));
  myInputStart += count;
  return count;
}

int KxNetPacketReceiverTcp::readPacket(int msWait)
{
  if (mySocket == nullptr)
    return RET_FAILED_READ;
  if (!myInput)
    makeBuffers();
  if (mySocket->getFD() != myInputFd)
  {
    // A new connection: nothing of the old one's stream carries over.
    myInputFd = mySocket->getFD();
    myInputStart = 0;
    myInputEnd = 0;
    myState = STATE_SYNC1;
  }
  const char *prefix = myLoggingPrefix.c_str();
  // The clock is read where the wait can end, at a packet boundary, not
  // for every packet.
  int64_t deadlineMs = -1;
  const int minLength = KxNetPacket::HEADER_LENGTH + KxNetPacket::FOOTER_LENGTH;
  for (;;)
  {
    if (myState != STATE_ACQUIRE_DATA)
    {
      unsigned char c = 0;
      int n = take(&c, 1);
      if (n < 0)
        return myState == STATE_SYNC1 ? RET_FAILED_READ : RET_TIMED_OUT;
      if (n == 0)
        return RET_CONN_CLOSED;
      switch (myState)
      {
      case STATE_SYNC1:
        if (c != mySync1)
        {
          KxLog::log(KxLog::Verbose, "%sBad char in sync1 %d", prefix, c);
          return RET_BAD_PACKET;
        }
        myState = STATE_SYNC2;
        myPacket.empty();
        myPacket.setLength(0);
        myPacket.uByteToBuf(c);
        break;
      case STATE_SYNC2:
        if (c != mySync2)
        {
          KxLog::log(KxLog::Verbose, "%sBad char in sync2 %d, returning to sync1", prefix, c);
          myState = STATE_SYNC1;
          return RET_BAD_PACKET;
        }
        myState = STATE_LENGTH1;
        myPacket.uByteToBuf(c);
        break;
      case STATE_LENGTH1:
        myLength = c;
        myState = STATE_LENGTH2;
        myPacket.uByteToBuf(c);
        break;
      case STATE_LENGTH2:
        myLength += c * 256;
        myState = STATE_ACQUIRE_DATA;
        myPacket.uByteToBuf(c);
        myReadCount = 0;
        break;
      }
    }
    else
    {
      if (myLength > KxNetPacket::MAX_RECEIVE_LENGTH || myLength < minLength)
      {
        if (!myQuiet)
          KxLog::log(KxLog::Normal,
                     "%sKxNetPacketReceiverTcp::readPacket: bad packet length, it "
                     "is %d which is more than max length of %d bytes or less "
                     "than the minimum %d",
                     prefix, myLength, static_cast<int>(KxNetPacket::MAX_RECEIVE_LENGTH),
                     minLength);
        myState = STATE_SYNC1;
        return RET_BAD_PACKET;
      }
      const int want = myLength - 4;
      if (myReadCount < want)
      {
        int n = take(myReadBuff.get() + myReadCount, want - myReadCount);
        if (n == 0)
          return RET_CONN_CLOSED;
        if (n < 0)
          return RET_FAILED_READ;
        myReadCount += n;
      }
      if (myReadCount >= want)
      {
        myPacket.dataToBuf(myReadBuff.get(), want);
        bool good = myPacket.verifyCheckSum();
        myPacket.resetRead();
        myState = STATE_SYNC1;
        if (good)
          return RET_GOOD_PACKET;
        KxLog::log(KxLog::Normal,
                   "%sKxNetPacketReceiverTcp::receivePacket: bad packet, bad "
                   "checksum on packet %d",
                   prefix, myPacket.getCommand());
        return RET_BAD_PACKET;
      }
    }
    if (myState == STATE_SYNC1)
    {
      const int64_t now = KxTime::clockNow();
      if (deadlineMs < 0)
        deadlineMs = now + msWait;
      else if (now > deadlineMs)
        return RET_TIMED_OUT;
    }
  }
}

bool KxNetPacketReceiverTcp::hasBufferedInput() const
{
  return myInputStart < myInputEnd && mySocket != nullptr && mySocket->getFD() == myInputFd;
}

bool KxNetPacketReceiverTcp::readData(int maxPackets, int maxMsec)
{
  myIsDrained = false;
  const bool ok = readPackets(maxPackets, maxMsec);
  // A direct readPacket reads the socket again.
  myIsDrained = false;
  return ok;
}

bool KxNetPacketReceiverTcp::readPackets(int maxPackets, int maxMsec)
{
  KxNetSupport::ReceiveClock clock;
  int handed = 0;
  for (;;)
  {
    int ret = readPacket(100);
    if (ret == RET_GOOD_PACKET || ret == RET_BAD_PACKET)
    {
      if (ret == RET_GOOD_PACKET)
      {
        myPacket.setArrival(KxNetPacket::TCP);
        if (myProcessPacketCB != nullptr)
          myProcessPacketCB->invoke(&myPacket);
      }
      // A stream of broken frames uses up the budget as good ones do. The
      // clock is read every few packets: a packet costs no clock read.
      ++handed;
      if ((maxPackets > 0 && handed >= maxPackets) ||
          (maxMsec > 0 && handed % TIME_CHECK_PACKETS == 0 && clock.isSpent(maxMsec)))
        return true;
    }
    else if (ret == RET_CONN_CLOSED)
    {
      if (!myQuiet)
        KxLog::log(KxLog::Terse, "%sConnection to %s closed", myLoggingPrefix.c_str(),
                   mySocket ? mySocket->getIPString() : "");
      return false;
    }
    else if (ret == RET_FAILED_READ || ret == RET_TIMED_OUT)
    {
      return true;
    }
  }
}
