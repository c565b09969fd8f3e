#include "net/KxNetPacketSenderTcp.h"

#include <cerrno>
#include <mutex>

#include "base/KxLog.h"
#include "net/KxNetPacket.h"
#include "net/KxSocket.h"

KxNetPacketSenderTcp::KxNetPacketSenderTcp()
    : myDebugLogging(false), myVerboseLogLevel(KxLog::Verbose), mySocket(nullptr),
      myPacket(nullptr), myOwner(nullptr), myAlreadySent(0), myBuf(nullptr), myLength(0),
      myBackupTimeout(-1.0)
{
  myDataMutex.setLogName("KxNetPacketSenderTcp::myDataMutex");
  myLastGoodWrite.setToNow();
}

KxNetPacketSenderTcp::~KxNetPacketSenderTcp()
{
  int count = 0;
  long bytes = 0;
  if (myPacket != nullptr)
  {
    count++;
    bytes += myPacket->getLength();
    delete myPacket;
    myPacket = nullptr;
  }
  for (const Queued &queued : myPacketList)
  {
    count++;
    bytes += queued.packet->getLength();
    delete queued.packet;
  }
  myPacketList.clear();
  if (count > 0)
    KxLog::log(KxLog::Normal, "Deleted %d packets of %ld bytes", count, bytes);
}

void KxNetPacketSenderTcp::setSocket(KxSocket *socket)
{
  myDataMutex.lock();
  mySocket = socket;
  myDataMutex.unlock();
}

void KxNetPacketSenderTcp::setDebugLogging(bool debugLogging)
{
  myDebugLogging = debugLogging;
  myVerboseLogLevel = debugLogging ? KxLog::Normal : KxLog::Verbose;
}

void KxNetPacketSenderTcp::setLoggingPrefix(const char *prefix)
{
  myDataMutex.lock();
  myLoggingPrefix = prefix != nullptr ? prefix : "";
  myDataMutex.unlock();
}

void KxNetPacketSenderTcp::setBackupTimeout(double minutes)
{
  myDataMutex.lock();
  myBackupTimeout = minutes;
  myDataMutex.unlock();
}

void KxNetPacketSenderTcp::sendPacket(const KxNetPacket *packet, const char *label,
                                      const void *owner)
{
  if (packet == nullptr)
    return;
  int size = packet->getLength() + 5;
  if (size > 0xffff)
    size = 0xffff;
  KxNetPacket *copy = new KxNetPacket(static_cast<uint16_t>(size));
  copy->duplicatePacket(packet);
  if (myDebugLogging && packet->getCommand() <= 255 && label != nullptr && label[0] != '\0')
    copy->setLogLabel(label);
  else
    copy->setLogLabel("");
  myDataMutex.lock();
  // A backlog is timed from when the queue stopped being empty.
  if (myPacketList.empty() && myPacket == nullptr)
    myLastGoodWrite.setToNow();
  myPacketList.push_back({copy, owner});
  myDataMutex.unlock();
}

int KxNetPacketSenderTcp::dropUnsent(const void *owner)
{
  if (owner == nullptr)
    return 0;
  std::lock_guard<KxMutex> guard(myDataMutex);
  int dropped = 0;
  if (myPacket != nullptr && myOwner == owner && myAlreadySent == 0)
  {
    delete myPacket;
    myPacket = nullptr;
    myOwner = nullptr;
    ++dropped;
  }
  for (auto it = myPacketList.begin(); it != myPacketList.end();)
  {
    if (it->owner != owner)
    {
      ++it;
      continue;
    }
    delete it->packet;
    it = myPacketList.erase(it);
    ++dropped;
  }
  return dropped;
}

int KxNetPacketSenderTcp::getQueuedCount()
{
  myDataMutex.lock();
  int count = static_cast<int>(myPacketList.size()) + (myPacket ? 1 : 0);
  myDataMutex.unlock();
  return count;
}

bool KxNetPacketSenderTcp::isSocketFull()
{
  std::lock_guard<KxMutex> guard(myDataMutex);
  return myIsSocketFull;
}

bool KxNetPacketSenderTcp::backupTimedOut()
{
  if (myBackupTimeout < -1e-7)
    return false;
  int seconds = myLastGoodWrite.elapsedMsec() / 1000;
  if (seconds < 5 || seconds / 60.0 < myBackupTimeout)
    return false;
  KxLog::log(KxLog::Normal, "%sConnection to %s backed up for %g minutes and is being closed",
             myLoggingPrefix.c_str(), mySocket ? mySocket->getIPString() : "", myBackupTimeout);
  return true;
}

bool KxNetPacketSenderTcp::sendData()
{
  myDataMutex.lock();
  const char *prefix = myLoggingPrefix.c_str();
  for (;;)
  {
    if (myPacketList.empty() && myPacket == nullptr)
    {
      myDataMutex.unlock();
      return true;
    }
    if (myPacket == nullptr)
    {
      myPacket = myPacketList.front().packet;
      myOwner = myPacketList.front().owner;
      myPacketList.pop_front();
      myAlreadySent = 0;
      myBuf = myPacket->getBuf();
      myLength = myPacket->getLength();
      if (myDebugLogging && myPacket->getCommand() <= 255)
        KxLog::log(KxLog::Normal, "%s %s Starting sending tcp command %d", prefix,
                   myPacket->getLogLabel(), myPacket->getCommand());
      if (myPacket->getCommand() == 0)
        KxLog::log(KxLog::Normal, "%sgetCommand is %d when it probably shouldn't be", prefix,
                   myPacket->getCommand());
    }
    if (myLength > KxNetPacket::MAX_SEND_LENGTH)
    {
      KxLog::log(KxLog::Terse,
                 "%sKxNetPacketSenderTcp: getLength for command %d packet is bad at %d", prefix,
                 myPacket->getCommand(), myLength);
      delete myPacket;
      myPacket = nullptr;
      myOwner = nullptr;
      continue;
    }
    if (mySocket == nullptr)
    {
      myDataMutex.unlock();
      return true;
    }
    int ret = mySocket->write(myBuf + myAlreadySent, myLength - myAlreadySent);
    if (ret < 0)
    {
      int err = mySocket->getLastOsError();
      if (backupTimedOut())
      {
        myDataMutex.unlock();
        return false;
      }
      if (err != EAGAIN && err != EWOULDBLOCK && err != EINTR)
      {
        KxLog::log(KxLog::Normal,
                   "%sWindows failed write with error %d on packet %d with length of %d", prefix,
                   err, myPacket->getCommand(), myLength);
        myDataMutex.unlock();
        return false;
      }
      myIsSocketFull = true;
      if (myDebugLogging && myPacket->getCommand() <= 255)
        KxLog::log(KxLog::Normal, "%s%sContinue sending tcp command %d, no data could be sent",
                   prefix, myPacket->getLogLabel(), myPacket->getCommand());
      myDataMutex.unlock();
      return true;
    }
    if (ret == 0)
    {
      if (backupTimedOut())
      {
        myDataMutex.unlock();
        return false;
      }
      myIsSocketFull = true;
      KxLog::log(static_cast<KxLog::LogLevel>(myVerboseLogLevel),
                 "%s Couldn't send packet with command %d and length %d: No data "
                 "could be sent through socket (%d bytes sent until now).",
                 prefix, myPacket->getCommand(), myLength, myAlreadySent);
      myDataMutex.unlock();
      return true;
    }
    myLastGoodWrite.setToNow();
    myIsSocketFull = false;
    myAlreadySent += ret;
    if (myAlreadySent < myLength)
    {
      if (myDebugLogging && myPacket->getCommand() <= 255)
        KxLog::log(KxLog::Normal, "%s%sContinue sending tcp command %d, sent %d", prefix,
                   myPacket->getLogLabel(), myPacket->getCommand(), ret);
      continue;
    }
    if (myDebugLogging && myPacket->getCommand() <= 255)
      KxLog::log(KxLog::Normal, "%s%sFinished sending tcp command %d", prefix,
                 myPacket->getLogLabel(), myPacket->getCommand());
    delete myPacket;
    myPacket = nullptr;
    myOwner = nullptr;
  }
}
