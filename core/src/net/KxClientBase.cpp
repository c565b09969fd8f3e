#include "net/KxClientBase.h"

#include <arpa/inet.h>
#include <poll.h>
#include <strings.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "base/KxLog.h"
#include "base/KxMD5.h"
#include "base/KxUtil.h"
#include "net/KxClientData.h"
#include "net/KxNetPacket.h"
#include "KxNetSupport.h"

using KxNetSupport::readLocked;
using KxNetSupport::writeLocked;

namespace
{
// A packet with no data: header and checksum.
const uint16_t EMPTY_PACKET_SIZE = KxNetPacket::HEADER_LENGTH + KxNetPacket::FOOTER_LENGTH;
// What one step of a close reads and drops of the server's data at most: a
// server that floods cannot hold the cycle.
const int CLOSE_DRAIN_BYTES = 64 * 1024;
enum Command
{
  CMD_SHUTDOWN = 1,
  CMD_INTRODUCTION = 2,
  CMD_UDP_INTRODUCTION = 3,
  CMD_UDP_CONFIRMATION = 4,
  CMD_CONNECTED = 5,
  CMD_REJECTED = 6,
  CMD_TCP_ONLY = 7,
  CMD_LIST = 129,
  CMD_LISTSINGLE = 130,
  CMD_LISTARGRET = 131,
  CMD_LISTARGRETSINGLE = 132,
  CMD_LISTGROUPANDFLAGS = 133,
  CMD_LISTGROUPANDFLAGSSINGLE = 134
};
enum RequestCommand
{
  REQ_REQUEST = 129,
  REQ_STOP = 130
};

bool isActiveState(int state)
{
  return state == KxClientBase::STATE_OPENED_SOCKET ||
         state == KxClientBase::STATE_EXCHANGED_INTROS ||
         state == KxClientBase::STATE_WAITING_LIST || state == KxClientBase::STATE_CONNECTED;
}

/// Overwrites a secret before its memory is given back.
void wipe(std::string &secret)
{
  volatile char *p = secret.empty() ? nullptr : &secret[0];
  for (size_t i = 0; p != nullptr && i < secret.size(); i++)
    p[i] = '\0';
  secret.clear();
}
} // namespace

KxClientBase::KxClientBase()
    : myServerShutdownCBList("addServerShutdownCB: Invalid position"),
      myDisconnectOnErrorCBList("addDisconnectOnErrorCB: Invalid position"),
      myCycleCallbacks("addCycleCallback: Invalid position"),
      myProcessPacketCB(this, &KxClientBase::processPacket, nullptr, true),
      myProcessPacketUdpCB(this, &KxClientBase::processPacketUdp)
{
  myDataMutex.setLogName("KxClientBase::myDataMutex");
  myMapsMutex.setLogName("KxClientBase::myMapsMutex");
  myServerShutdownCBList.setLogName("KxClientBase::myServerShutdownCBList");
  myDisconnectOnErrorCBList.setLogName("KxClientBase::myDisconnectOnErrorCBList");
  myCycleCallbacks.setLogName("KxClientBase::myCycleCallbacks");
  setRobotName("KxClientBase", false, 0);
  setThreadName("KxClientBase");
  myTcpSender.setSocket(&myTcpSocket);
  myTcpReceiver.setSocket(&myTcpSocket);
  myTcpReceiver.setProcessPacketCB(&myProcessPacketCB);
  myUdpReceiver.setSocket(&myUdpSocket);
  myUdpReceiver.setProcessPacketCB(&myProcessPacketUdpCB);
  resetConnection(false);
  myTcpSender.setDebugLogging(myDebugLogging);
}

KxClientBase::~KxClientBase()
{
  KxLog::log(KxLog::Normal, "%s KxClientBase::dtor() 0x%lx", myLogPrefix.c_str(),
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)));
  stopRunning();
  // The cycle thread uses every member: it is stopped and joined, never
  // killed, before anything goes away.
  stopAndJoin("KxClientBase::~KxClientBase");
  closeSockets();
  myTcpSender.setSocket(nullptr);
  myTcpReceiver.setSocket(nullptr);
  myTcpReceiver.setProcessPacketCB(nullptr);
  myUdpReceiver.setSocket(nullptr);
  myUdpReceiver.setProcessPacketCB(nullptr);
  resetConnection(false);
  wipe(myPassword);
}

void KxClientBase::setRobotName(const char *name, bool debugLogging, int robotIndex)
{
  myRobotName = name != nullptr ? name : "";
  myDebugLogging = debugLogging;
  myVerboseLogLevel = debugLogging ? KxLog::Normal : KxLog::Verbose;
  if (myRobotName.empty())
  {
    myLogPrefix.clear();
  }
  else if (robotIndex != 0)
  {
    char buf[512];
    std::snprintf(buf, sizeof(buf), "%s[%i]: ", myRobotName.c_str(), robotIndex);
    myLogPrefix = buf;
  }
  else
  {
    myLogPrefix = myRobotName + ": ";
  }
  myTcpSender.setDebugLogging(debugLogging);
  myTcpSender.setLoggingPrefix(myLogPrefix.c_str());
  myTcpReceiver.setLoggingPrefix(myLogPrefix.c_str());
  myServerShutdownCBList.setLogPrefix(myLogPrefix);
  myDisconnectOnErrorCBList.setLogPrefix(myLogPrefix);
  myCycleCallbacks.setLogPrefix(myLogPrefix);
}

std::string KxClientBase::getHost()
{
  return readLocked(myDataMutex, myHost);
}

int KxClientBase::getPort()
{
  return readLocked(myDataMutex, myPort);
}

void KxClientBase::enforceProtocolVersion(const char *protocolVersion, bool log)
{
  writeLocked(myDataMutex, myEnforceProtocolVersion,
              protocolVersion != nullptr ? protocolVersion : "");
  if (log)
    KxLog::log(KxLog::Normal, "%sNew enforceProtocolVersionSet", myLogPrefix.c_str());
}

void KxClientBase::setConnectTimeoutTime(int seconds)
{
  writeLocked(myDataMutex, myTimeoutTime, seconds < 0 ? 0 : seconds);
}

int KxClientBase::getConnectTimeoutTime()
{
  return readLocked(myDataMutex, myTimeoutTime);
}

void KxClientBase::setBackupTimeout(double minutes)
{
  myBackupTimeout = minutes;
  myTcpSender.setBackupTimeout(minutes);
}

void KxClientBase::getCommandKey(unsigned char out[16])
{
  if (out == nullptr)
    return;
  std::lock_guard<KxMutex> guard(myDataMutex);
  std::memcpy(out, myCommandKey, sizeof(myCommandKey));
}

void KxClientBase::setTcpOnlyToServer()
{
  KxNetPacket packet;
  packet.setCommand(CMD_CONNECTED);
  sendPacketTcp(&packet);
  writeLocked(myDataMutex, myTcpOnlyFrom, true);
}

bool KxClientBase::isTcpOnlyToServer()
{
  return readLocked(myDataMutex, myTcpOnlyFrom);
}

bool KxClientBase::isTcpOnlyFromServer()
{
  return readLocked(myDataMutex, myTcpOnlyTo);
}

bool KxClientBase::isUdpConfirmedFrom()
{
  return readLocked(myDataMutex, myUdpConfirmedFrom);
}

bool KxClientBase::isUdpConfirmedTo()
{
  return readLocked(myDataMutex, myUdpConfirmedTo);
}

int KxClientBase::getOwnUdpPort()
{
  return readLocked(myDataMutex, myUdpPort);
}

void KxClientBase::setState(int state)
{
  myState = state;
  ++myStateSerial;
  myStateStarted.setToNow();
}

void KxClientBase::resetConnection(bool lock)
{
  std::unique_lock<KxMutex> guard(myDataMutex, std::defer_lock);
  if (lock)
    guard.lock();
  setState(STATE_NO_CONNECTION);
  myServerReportedUdpPort = 0;
  myUdpConfirmedFrom = false;
  myUdpConfirmedTo = false;
  myTcpOnlyTo = false;
  myTcpOnlyFrom = false;
  myQuiet = false;
  myLastPacketReceived.setToNow();
  myIsRunningAsync = false;
  myDisconnectSoon = false;
  myDisconnectSoonStarted = false;
  myIsSendingEnded = false;
  myDisconnectRequested = false;
  myStopRequested = false;
  myRejected = 0;
  myRejectedString.clear();
  clearDataList(lock);
}

void KxClientBase::clearDataList(bool lock)
{
  std::unique_lock<KxMutex> guard(myMapsMutex, std::defer_lock);
  if (lock)
    guard.lock();
  for (auto &entry : myIntDataMap)
    if (lock)
      entry.second->clearFunctors();
  myDataByCommand.clear();
  myIntDataMap.clear();
  myNameIntMap.clear();
  myReceivedDataList = false;
  myReceivedArgRetList = false;
  myReceivedGroupAndFlagsList = false;
}

bool KxClientBase::blockingConnect(const char *host, int port, bool log, const char *user,
                                   const char *password, const char *openOnIP)
{
  if (startNonBlockingConnect(host, port, log, user, password, nullptr, openOnIP) !=
      NON_BLOCKING_CONTINUE)
    return false;
  int ret;
  std::vector<WaitSet> sets(1);
  std::vector<char> ready;
  while ((ret = getNonBlockingConnectState()) == NON_BLOCKING_CONTINUE)
  {
    // The pause of a poll ends as soon as the server answers.
    sets[0] = getWaitSet();
    if (waitForAny(sets, ready, 1) < 0)
      KxUtil::sleepMilliseconds(1);
  }
  return ret == NON_BLOCKING_CONNECTED;
}

int KxClientBase::startNonBlockingConnect(const char *host, int port, bool log, const char *user,
                                          const char *password, KxSocket *tcpSocket,
                                          const char *openOnIP)
{
  const char *prefix = myLogPrefix.c_str();
  if (myDebugLogging)
    KxLog::log(KxLog::Normal, "%s0", prefix);
  {
    std::lock_guard<KxMutex> guard(myDataMutex);
    if (myState == STATE_LOST_CONNECTION)
    {
      KxLog::log(KxLog::Normal, "%sTrying a connection on a client that'd lost connection.",
                 prefix);
      resetConnection(true);
    }
  }

  int state = myState;
  if (state != STATE_NO_CONNECTION && state != STATE_FAILED_CONNECTION && state != STATE_REJECTED)
  {
    if (!isQuietLog())
      KxLog::log(KxLog::Terse, "%sConnection already established or being connected.", prefix);
    return NON_BLOCKING_FAILED;
  }

  {
    std::lock_guard<KxMutex> guard(myDataMutex);
    resetConnection(true);
    myStartedConnection.setToNow();
    myHost = host != nullptr ? host : "";
    myPort = port;
    myQuiet = !log;
    myTcpReceiver.setQuiet(myQuiet);
    myUser = user != nullptr ? user : "";
    wipe(myPassword);
    myPassword = password != nullptr ? password : "";
  }

  if (tcpSocket != nullptr)
  {
    std::lock_guard<KxMutex> guard(myDataMutex);
    myTcpSocket.transfer(tcpSocket);
    if (!myTcpSocket.getNonBlock())
      myTcpSocket.setNonBlock();
    myTcpSocket.setNoDelay(true);
    myTcpSocket.setUnsentLimit(TCP_UNSENT_LIMIT);
    openUdpSocket(openOnIP);
    setState(STATE_OPENED_SOCKET);
  }
  else
  {
    if (myDebugLogging)
      KxLog::log(KxLog::Normal, "%s1", prefix);
    loopOnce();
    if (myDebugLogging)
      KxLog::log(KxLog::Normal, "%s1.1", prefix);
    // The data lock is not held while the server is reached: a getter on
    // another thread never waits for the connect.
    if (!internalConnect(host, port, log, openOnIP))
    {
      if (myDebugLogging)
        KxLog::log(KxLog::Normal, "%s3", prefix);
      std::lock_guard<KxMutex> guard(myDataMutex);
      myTcpSocket.close();
      myUdpSocket.close();
      ++myCloseSerial;
      setState(STATE_FAILED_CONNECTION);
      return NON_BLOCKING_FAILED;
    }
    if (myDebugLogging)
      KxLog::log(KxLog::Normal, "%s2", prefix);
  }
  myConnectPhase = 1;
  return NON_BLOCKING_CONTINUE;
}

bool KxClientBase::openUdpSocket(const char *openOnIP)
{
  const char *prefix = myLogPrefix.c_str();
  bool ok = myUdpSocket.create(KxSocket::UDP) &&
            myUdpSocket.bindFirstFreePort(UDP_START_PORT, openOnIP) && myUdpSocket.setNonBlock();
  if (!ok)
  {
    myUdpSocket.setLinger(0);
    if (!isQuietLog())
      KxLog::log(KxLog::Terse, "%sconnect: Failed to open udp socket, forcing TCP", prefix);
    myTcpOnlyTo = true;
    myTcpOnlyFrom = true;
  }
  std::memset(&myUdpSin, 0, sizeof(myUdpSin));
  myUdpSin.sin_family = AF_INET;
  myUdpSin.sin_addr = myTcpSocket.getSockAddrIn()->sin_addr;
  myUdpPort = ok ? ntohs(myUdpSocket.getSockAddrIn()->sin_port) : 0;
  return ok;
}

bool KxClientBase::internalConnect(const char *host, int port, bool /*log*/, const char *openOnIP)
{
  const char *prefix = myLogPrefix.c_str();
  // The connect counts against the connection's time-out (none: as long
  // as the system retries).
  int timeoutMsec = -1;
  {
    std::lock_guard<KxMutex> guard(myDataMutex);
    if (myTimeoutTime > 0)
      timeoutMsec = std::max(0, myTimeoutTime * 1000 - myStartedConnection.elapsedMsec());
  }
  if (myDebugLogging)
    KxLog::log(KxLog::Normal, "%sa", prefix);
  KxSocket socket;
  const bool isConnected = socket.connect(host, port, KxSocket::TCP, openOnIP, timeoutMsec);
  std::lock_guard<KxMutex> guard(myDataMutex);
  if (!isConnected)
  {
    if (!isQuietLog())
      KxLog::log(KxLog::Terse, "%sconnect: Failed to open TCP socket", prefix);
    setState(STATE_FAILED_CONNECTION);
    return false;
  }
  myTcpSocket.transfer(&socket);
  if (myDebugLogging)
    KxLog::log(KxLog::Normal, "%sb", prefix);
  if (!myTcpSocket.setNonBlock())
  {
    KxLog::log(KxLog::Terse, "%sFailed to set TCP socket nonblock, could not connect", prefix);
    return false;
  }
  // Requests are small: each goes out at once, not after the peer's
  // acknowledgement of the one before.
  myTcpSocket.setNoDelay(true);
  myTcpSocket.setUnsentLimit(TCP_UNSENT_LIMIT);
  if (myDebugLogging)
    KxLog::log(KxLog::Normal, "%sc", prefix);
  openUdpSocket(openOnIP);
  if (myDebugLogging)
    KxLog::log(KxLog::Normal, "%sd", prefix);
  if (!isQuietLog())
    KxLog::log(static_cast<KxLog::LogLevel>(myVerboseLogLevel),
               "%sOpened client connection to %s on tcp port %d with my udp port "
               "of %d",
               prefix, host ? host : "", port, myUdpPort);
  setState(STATE_OPENED_SOCKET);
  if (myDebugLogging)
    KxLog::log(KxLog::Normal, "%se", prefix);
  return true;
}

int KxClientBase::getNonBlockingConnectState()
{
  const char *prefix = myLogPrefix.c_str();
  // Closes the attempt; a rejection or a lost connection stays visible to
  // the caller.
  auto fail = [this](int state)
  {
    closeSockets();
    if (state != STATE_NO_CONNECTION)
      myState = state;
    myConnectPhase = 0;
    return NON_BLOCKING_FAILED;
  };
  if (myConnectPhase == 1)
  {
    if (myDebugLogging)
      KxLog::log(KxLog::Normal, "%s5", prefix);
    loopOnce();
    int state = myState;
    if (state == STATE_NO_CONNECTION || state == STATE_REJECTED || state == STATE_LOST_CONNECTION)
      return fail(state);
    if (state != STATE_CONNECTED)
    {
      int timeout = getConnectTimeoutTime();
      if (timeout > 0 && myStartedConnection.elapsedMsec() > timeout * 1000.0)
      {
        if (myDebugLogging)
          KxLog::log(KxLog::Normal, "%s7", prefix);
        if (!isQuietLog())
          KxLog::log(KxLog::Terse, "%sConnection timed out.", prefix);
        closeSockets();
        setState(STATE_FAILED_CONNECTION);
        myConnectPhase = 0;
        return NON_BLOCKING_FAILED;
      }
      if (myDebugLogging)
        KxLog::log(KxLog::Normal, "%s6 (%d)", prefix, state);
      return NON_BLOCKING_CONTINUE;
    }
    myStartedUdpConnection.setToNow();
    myConnectPhase = 2;
  }
  if (myConnectPhase == 2)
  {
    if (myDebugLogging)
      KxLog::log(KxLog::Normal, "%s8", prefix);
    loopOnce();
    if (myState != STATE_CONNECTED)
    {
      if (myDebugLogging)
        KxLog::log(KxLog::Normal, "%s9", prefix);
      return fail(myState);
    }
    bool from, to;
    int timeout;
    {
      std::lock_guard<KxMutex> guard(myDataMutex);
      from = myUdpConfirmedFrom || myTcpOnlyFrom;
      to = myUdpConfirmedTo || myTcpOnlyTo;
      timeout = myTimeoutTime;
    }
    if (from && to)
    {
      if (myDebugLogging)
        KxLog::log(KxLog::Normal, "%s10", prefix);
      myConnectPhase = 0;
      return NON_BLOCKING_CONNECTED;
    }
    int udpWait = myStartedUdpConnection.elapsedMsec();
    if (udpWait > timeout * 0.66 * 1000)
    {
      if (!from)
      {
        setTcpOnlyToServer();
        if (!isQuietLog())
          KxLog::log(KxLog::Normal,
                     "%sDidn't get confirmation of UDP from server, switching to TCP.", prefix);
      }
      if (!to)
      {
        writeLocked(myDataMutex, myTcpOnlyTo, true);
        if (!isQuietLog())
          KxLog::log(KxLog::Normal, "%sDidn't get confirmation of UDP to server, switching to TCP.",
                     prefix);
      }
    }
    if (timeout > 0 && udpWait > timeout * 1000.0)
    {
      if (!isQuietLog())
        KxLog::log(KxLog::Terse, "%sConnection timed out (2).", prefix);
      {
        std::lock_guard<KxMutex> guard(myDataMutex);
        KxLog::log(static_cast<KxLog::LogLevel>(myVerboseLogLevel),
                   "%sTimeout %d startedMSecSince %d startedUdpWaitMSecSince %d "
                   "udpFrom %d udpTo %d tcpOnlyFrom %d tcpOnlyTo %d",
                   prefix, timeout, myStartedConnection.elapsedMsec(), udpWait,
                   myUdpConfirmedFrom ? 1 : 0, myUdpConfirmedTo ? 1 : 0, myTcpOnlyFrom ? 1 : 0,
                   myTcpOnlyTo ? 1 : 0);
      }
      setState(STATE_FAILED_CONNECTION);
    }
    if (myDebugLogging)
      KxLog::log(KxLog::Normal, "%s11", prefix);
    return NON_BLOCKING_CONTINUE;
  }
  if (myConnectPhase == 0)
    KxLog::log(KxLog::Normal, "Non blocking connect called when it wasn't started");
  else
    KxLog::log(KxLog::Normal, "Non blocking connect called when in unknown state");
  return NON_BLOCKING_FAILED;
}

bool KxClientBase::setupPacket(KxNetPacket *packet)
{
  if (packet == nullptr)
    return false;
  int state = myState;
  if (state == STATE_NO_CONNECTION || state == STATE_FAILED_CONNECTION || state == STATE_REJECTED ||
      state == STATE_LOST_CONNECTION)
    return false;
  // The length on the wire, checksum included.
  int wireLength = packet->getLength() + (packet->isFooterAdded() ? 0 : KxNetPacket::FOOTER_LENGTH);
  auto bad = [&](int length)
  {
    const char *name = getName(packet);
    KxLog::log(KxLog::Terse, "%s: setupPacket packet for command %s packet is bad at %d",
               myLogPrefix.c_str(), name ? name : "", length);
    return false;
  };
  if (wireLength > MAX_SEND_LENGTH)
    return bad(wireLength);
  packet->finalizePacket();
  // No room left in the packet's buffer for the checksum.
  if (packet->getLength() != wireLength)
    return bad(packet->getLength());
  return true;
}

bool KxClientBase::sendPacketTcp(KxNetPacket *packet)
{
  if (!setupPacket(packet))
    return false;
  myTcpSender.sendPacket(packet, myLogPrefix.c_str());
  return true;
}

bool KxClientBase::sendPacketUdp(KxNetPacket *packet)
{
  if (!setupPacket(packet))
    return false;
  sockaddr_in sin = readLocked(myDataMutex, myUdpSin);
  int length = packet->getLength();
  return myUdpSocket.sendTo(packet->getBuf(), length, &sin) == length;
}

bool KxClientBase::disconnect()
{
  // A disconnect asked for is no lost connection: its callbacks stay quiet.
  myDisconnectRequested = true;
  // Called from another thread, the connection's own cycle ends first, so
  // that it neither takes the peer's close for a lost connection nor uses
  // the sockets as they close.
  if (myIsRunningAsync && KxThread::self() != this)
    stopAndJoin("disconnect");
  bool ret = disconnectInternal();
  KxUtil::sleepMilliseconds(10);
  closeSockets();
  return ret;
}

bool KxClientBase::disconnectInternal()
{
  if (!isQuietLog())
    KxLog::log(KxLog::Normal, "%sDisconnected from server.", myLogPrefix.c_str());
  KxNetPacket packet;
  packet.setCommand(CMD_SHUTDOWN);
  bool ret = sendPacketTcp(&packet);
  myTcpSender.sendData();
  return ret;
}

void KxClientBase::disconnectSoon()
{
  myDisconnectSoon = true;
}

void KxClientBase::closeSockets()
{
  myTcpSocket.close();
  myUdpSocket.close();
  ++myCloseSerial;
  setState(STATE_NO_CONNECTION);
}

void KxClientBase::stopRunning()
{
  KxASyncTask::stopRunning();
  myStopRequested = true;
}

void KxClientBase::runAsync()
{
  myIsRunningAsync = true;
  create(true, false);
}

void *KxClientBase::runThread(void *)
{
  threadStarted();
  std::vector<WaitSet> sets(1);
  std::vector<char> ready;
  int readyBits = READY_ALL;
  while (getRunning())
  {
    loopOnceOnReady(readyBits);
    // The pause between cycles ends as soon as the server sends.
    sets[0] = getWaitSet();
    if (waitForAny(sets, ready, 1) < 0)
    {
      KxUtil::sleepMilliseconds(1);
      readyBits = READY_ALL;
    }
    else
      readyBits = ready[0];
  }
  threadFinished();
  return nullptr;
}

KxClientBase::WaitSet KxClientBase::getWaitSet()
{
  WaitSet set;
  set.stateSerial = myStateSerial;
  set.closeSerial = myCloseSerial;
  if (!isActiveState(myState) || myDisconnectSoon)
    return set;
  set.tcpFd = myTcpSocket.getFD();
  if (!readLocked(myDataMutex, myTcpOnlyFrom))
    set.udpFd = myUdpSocket.getFD();
  set.isSending = set.tcpFd >= 0 && myTcpSender.isWaitingForRoom();
  return set;
}

int KxClientBase::waitForAny(const std::vector<WaitSet> &sets, std::vector<char> &ready, int msec)
{
  ready.assign(sets.size(), 0);
  std::vector<pollfd> fds;
  std::vector<size_t> owners;
  fds.reserve(sets.size() * 2);
  owners.reserve(sets.size() * 2);
  for (size_t i = 0; i < sets.size(); ++i)
  {
    if (sets[i].tcpFd >= 0)
    {
      fds.push_back({sets[i].tcpFd, short(POLLIN | (sets[i].isSending ? POLLOUT : 0)), 0});
      owners.push_back(i);
    }
    if (sets[i].udpFd >= 0)
    {
      fds.push_back({sets[i].udpFd, POLLIN, 0});
      owners.push_back(i);
    }
  }
  if (fds.empty())
  {
    KxUtil::sleepMilliseconds(msec);
    return 0;
  }
  const int result = ::poll(fds.data(), fds.size(), msec < 0 ? 0 : msec);
  if (result < 0)
    return errno == EINTR ? 0 : -1;
  int count = 0;
  for (size_t f = 0; f < fds.size(); ++f)
  {
    if (fds[f].revents == 0)
      continue;
    char &bits = ready[owners[f]];
    if (bits == 0)
      ++count;
    bits |= char(fds[f].fd == sets[owners[f]].tcpFd ? READY_TCP : READY_UDP);
  }
  return count;
}

void KxClientBase::addServerShutdownCB(KxFunctor *functor, int position)
{
  myServerShutdownCBList.add(functor, position);
}

void KxClientBase::remServerShutdownCB(KxFunctor *functor)
{
  myServerShutdownCBList.remove(functor);
}

void KxClientBase::addDisconnectOnErrorCB(KxFunctor *functor, int position)
{
  myDisconnectOnErrorCBList.add(functor, position);
}

void KxClientBase::remDisconnectOnErrorCB(KxFunctor *functor)
{
  myDisconnectOnErrorCBList.remove(functor);
}

void KxClientBase::addCycleCallback(KxFunctor *functor)
{
  myCycleCallbacks.add(functor, CB_POSITION_LAST);
}

void KxClientBase::remCycleCallback(KxFunctor *functor)
{
  myCycleCallbacks.remove(functor);
}

void KxClientBase::connectionLost(bool logSteps)
{
  const char *prefix = myLogPrefix.c_str();
  myTcpSocket.close();
  if (logSteps)
    KxLog::log(KxLog::Normal, "%sClosed TCP socket", prefix);
  myUdpSocket.close();
  if (logSteps)
    KxLog::log(KxLog::Normal, "%sClosed UDP socket", prefix);
  ++myCloseSerial;
  setState(STATE_LOST_CONNECTION);
  if (logSteps)
    KxLog::log(KxLog::Normal, "%sSwitched to lost connection state", prefix);
  stopRunning();
  if (logSteps)
    KxLog::log(KxLog::Normal, "%sStopped running", prefix);
  // The end of a connection the caller closed is not reported as a loss.
  if (!myDisconnectRequested)
    myDisconnectOnErrorCBList.invoke();
  if (logSteps)
    KxLog::log(KxLog::Normal, "%s Finished disconnect callbacks", prefix);
}

void KxClientBase::setReceiveBudget(int maxPackets, int maxMsec)
{
  myReceiveMaxPackets = maxPackets;
  myReceiveMaxMsec = maxMsec;
}

void KxClientBase::loopOnce()
{
  myTcpReceiver.setStopOnShortRead(false);
  cycle(READY_ALL);
}

void KxClientBase::loopOnceOnReady(int ready)
{
  myTcpReceiver.setStopOnShortRead(true);
  cycle(ready);
}

void KxClientBase::cycle(int ready)
{
  const char *prefix = myLogPrefix.c_str();
  if (isActiveState(myState))
  {
    if (myDisconnectSoon)
    {
      KxLog::log(KxLog::Normal, "%sKxClientBase disconnecting soon, running async = %i", prefix,
                 myIsRunningAsync ? 1 : 0);
      if (myIsRunningAsync)
      {
        startDisconnectSoon();
        // The connection's own thread: it may wait here.
        for (bool isEnded = false;;)
        {
          isEnded = isEnded || flushForClose();
          if (isCloseDue(isEnded))
            break;
          KxUtil::sleepMilliseconds(1);
        }
        closeSockets();
      }
      else if (!myDisconnectSoonStarted)
      {
        startDisconnectSoon();
      }
      else if (isCloseDue(flushForClose()))
      {
        closeSockets();
      }
      return;
    }

    // A budget cut short leaves bytes read and not yet handed out.
    const bool isTcpReady = (ready & READY_TCP) != 0 || myTcpReceiver.hasBufferedInput();
    if (isTcpReady && !myTcpReceiver.readData(myReceiveMaxPackets, myReceiveMaxMsec))
    {
      if (!isQuietLog())
        KxLog::log(KxLog::Normal, "%sLost connection to server (couldn't recv).", prefix);
      connectionLost(false);
    }
    else if (isActiveState(myState))
    {
      if ((ready & READY_UDP) != 0 && !readLocked(myDataMutex, myTcpOnlyFrom) &&
          !myUdpReceiver.receivePacket(myReceiveMaxPackets, myReceiveMaxMsec) && !isQuietLog())
        KxLog::log(KxLog::Normal, "%sUDP Troubles, continuing", prefix);
    }

    // A connection lost or shut down above has already run its callbacks.
    if (isActiveState(myState))
      sendQueued();
  }
  myCycleCallbacks.invoke();
  // What the callbacks asked for goes out now, not a cycle later: a thread
  // waiting on the sockets is not woken again just to write it.
  if (isActiveState(myState) && !myDisconnectSoon && myTcpSender.getQueuedCount() > 0)
    sendQueued();
}

void KxClientBase::sendQueued()
{
  if (myTcpSender.sendData())
    return;
  // What the server sent before the connection broke is read first: a
  // shutdown notice among it ends the connection as a shutdown.
  myTcpReceiver.readData();
  if (isActiveState(myState))
  {
    KxLog::log(KxLog::Normal, "%sLost connection to server (couldn't send).", myLogPrefix.c_str());
    connectionLost(true);
  }
}

void KxClientBase::startDisconnectSoon()
{
  myStartedDisconnectSoon.setToNow();
  myIsSendingEnded = false;
  disconnectInternal();
  myDisconnectSoonStarted = true;
}

bool KxClientBase::flushForClose()
{
  if (!myIsSendingEnded)
  {
    // A failed write is the peer gone: nothing of it is waited for.
    if (myTcpSender.getQueuedCount() > 0 && !myTcpSender.sendData())
      return true;
    // The stream ends behind the last frame queued (a put's abort, the end
    // itself), so that the server reads all of it before the end.
    if (myTcpSender.getQueuedCount() == 0)
    {
      if (!myTcpSocket.shutdownSending())
        return true;
      myIsSendingEnded = true;
    }
  }
  // What the server still sends (its updates) is read and dropped: closed
  // with data unread, the socket resets the connection, and the server
  // loses what it has not read yet. Its own end says it has read ours.
  const bool isServerEnded = myTcpSocket.discardReceived(CLOSE_DRAIN_BYTES) < 0;
  return isServerEnded && myIsSendingEnded;
}

bool KxClientBase::isCloseDue(bool isEnded)
{
  const int elapsed = myStartedDisconnectSoon.elapsedMsec();
  if (isEnded)
    return elapsed > CLOSE_MIN_MSEC;
  if (elapsed <= CLOSE_FLUSH_MAX_MSEC)
    return false;
  KxLog::log(KxLog::Normal, "%sClosing after %d ms before the server ended the connection (%s)",
             myLogPrefix.c_str(), elapsed, myIsSendingEnded ? "all sent" : "data still queued");
  return true;
}

void KxClientBase::processPacket(KxNetPacket *packet, bool tcp)
{
  if (packet == nullptr)
    return;
  {
    std::lock_guard<KxMutex> guard(myDataMutex);
    myLastPacketReceived.setToNow();
  }
  const unsigned int command = packet->getCommand();
  if (myDebugLogging && command <= 255)
    KxLog::log(KxLog::Normal, "%sGot command %d", myLogPrefix.c_str(), command);
  if (command == CMD_SHUTDOWN)
  {
    processServerShutdown();
    return;
  }
  switch (myState)
  {
  case STATE_OPENED_SOCKET:
    processPacketOpenedSocket(packet);
    break;
  case STATE_EXCHANGED_INTROS:
    processPacketExchangedIntros(packet);
    break;
  case STATE_WAITING_LIST:
    processPacketWaitingList(packet);
    break;
  case STATE_CONNECTED:
    processPacketConnected(packet, tcp);
    break;
  default:
    processPacketNotConnected(packet);
    break;
  }
}

void KxClientBase::processServerShutdown()
{
  if (!isQuietLog())
    KxLog::log(KxLog::Normal, "%sServer shutting down and closed connection.", myLogPrefix.c_str());
  stopRunning();
  disconnect();
  setState(STATE_LOST_CONNECTION);
  myServerShutdownCBList.invoke();
}

void KxClientBase::processPacketOpenedSocket(KxNetPacket *packet)
{
  if (packet->getCommand() == CMD_INTRODUCTION)
    handleLogin(packet);
  else if (!isQuietLog())
    KxLog::log(KxLog::Terse,
               "%sPacket other than introduction received when in STATE_OPENED_SOCKET",
               myLogPrefix.c_str());
}

void KxClientBase::processPacketExchangedIntros(KxNetPacket *packet)
{
  const char *prefix = myLogPrefix.c_str();
  const unsigned int command = packet->getCommand();
  if (command == CMD_CONNECTED)
  {
    bool tcpOnly;
    uint32_t key;
    {
      std::lock_guard<KxMutex> guard(myDataMutex);
      tcpOnly = myTcpOnlyTo && myTcpOnlyFrom;
      key = myAuthKey;
    }
    if (!isQuietLog())
      KxLog::log(KxLog::Terse,
                 tcpOnly ? "%sClient now connected to server (tcp only)."
                         : "%sClient now connected to server.",
                 prefix);
    setState(STATE_WAITING_LIST);
    KxNetPacket intro;
    intro.setCommand(CMD_UDP_INTRODUCTION);
    intro.uByte4ToBuf(key);
    sendPacketUdp(&intro);
    return;
  }
  if (processPacketAfterLogin(packet, STATE_EXCHANGED_INTROS))
    return;
  KxLog::log(KxLog::Terse,
             "%sIn STATE_EXCHANGE_INTROS and received something other than "
             "connected or rejected (%d).",
             prefix, command);
}

void KxClientBase::processPacketWaitingList(KxNetPacket *packet)
{
  // The first full list completes the connection.
  if (packet->getCommand() == CMD_LIST)
  {
    setState(STATE_CONNECTED);
    makeCommandKey();
  }
  processPacketNotConnected(packet);
}

void KxClientBase::processPacketConnected(KxNetPacket *packet, bool tcp)
{
  const char *prefix = myLogPrefix.c_str();
  const unsigned int command = packet->getCommand();
  if (processPacketAfterLogin(packet, STATE_CONNECTED))
    return;
  if (command == CMD_UDP_INTRODUCTION && tcp)
  {
    KxLog::log(KxLog::Terse, "%sClient got udp introduction over tcp...", prefix);
  }
  else if (command == CMD_UDP_CONFIRMATION)
  {
    if (!isQuietLog())
      KxLog::log(static_cast<KxLog::LogLevel>(myVerboseLogLevel),
                 "%sClients udp connection to server confirmed.", prefix);
    writeLocked(myDataMutex, myUdpConfirmedTo, true);
  }
  else if (command == CMD_TCP_ONLY)
  {
    if (!isQuietLog())
      KxLog::log(KxLog::Normal, "%sClient told to only use tcp.", prefix);
    writeLocked(myDataMutex, myTcpOnlyTo, true);
  }
  else
  {
    dispatch(packet);
  }
}

void KxClientBase::processPacketNotConnected(KxNetPacket *packet)
{
  const unsigned int command = packet->getCommand();
  if (processPacketAfterLogin(packet, myState))
    return;
  if (command == CMD_UDP_CONFIRMATION)
    KxLog::log(KxLog::Terse, "KxClientBase: Udp Confirmation received when not in STATE_CONNECTED");
  else if (command == CMD_UDP_INTRODUCTION)
    KxLog::log(KxLog::Terse, "KxClientBase: Udp Introduction received over tcp... "
                             "when not in STATE_CONNECTED");
  else
    KxLog::log(static_cast<KxLog::LogLevel>(myVerboseLogLevel),
               "%sBogus packet of %u command %d long (probably after close)", myLogPrefix.c_str(),
               command, packet->getLength());
}

bool KxClientBase::processPacketAfterLogin(KxNetPacket *packet, int state)
{
  const char *prefix = myLogPrefix.c_str();
  const unsigned int command = packet->getCommand();
  if (command == CMD_INTRODUCTION)
  {
    if (!isQuietLog())
      KxLog::log(KxLog::Terse, "%sIntroduction received when not in STATE_OPENED_SOCKET", prefix);
    return true;
  }
  if (command == CMD_CONNECTED)
  {
    KxLog::log(KxLog::Terse, "%sConnected packet received not during STATE_EXCHANGED_INTROS",
               prefix);
    return true;
  }
  if (command == CMD_REJECTED)
  {
    if (state == STATE_CONNECTED)
      KxLog::log(KxLog::Terse, "%sRejected packet received after connected", prefix);
    else
      handleRejected(packet);
    return true;
  }
  if (command >= CMD_LIST && command <= CMD_LISTGROUPANDFLAGSSINGLE)
  {
    buildList(packet);
    return true;
  }
  return false;
}

void KxClientBase::makeCommandKey()
{
  std::lock_guard<KxMutex> guard(myDataMutex);
  KxMD5::State md5;
  KxMD5::init(&md5);
  uint32_t words[4] = {myAuthKey, myIntroKey, static_cast<uint32_t>(std::rand()),
                       KxUtil::clockMilliseconds()};
  for (uint32_t word : words)
  {
    unsigned char bytes[4] = {static_cast<unsigned char>(word & 0xff),
                              static_cast<unsigned char>((word >> 8) & 0xff),
                              static_cast<unsigned char>((word >> 16) & 0xff),
                              static_cast<unsigned char>((word >> 24) & 0xff)};
    KxMD5::append(&md5, bytes, 4);
  }
  KxMD5::finish(&md5, myCommandKey);
}

void KxClientBase::handleLogin(KxNetPacket *packet)
{
  const char *prefix = myLogPrefix.c_str();
  const KxLog::LogLevel detail = static_cast<KxLog::LogLevel>(myVerboseLogLevel);
  using KxNetSupport::LONG_TEXT;

  std::unique_lock<KxMutex> guard(myDataMutex);
  // Texts are read whole: a cut challenge or protocol name would not be
  // the server's.
  const std::string versionText = KxNetSupport::readText(packet, LONG_TEXT);
  const char *serverVersion = versionText.c_str();
  uint16_t udpPort = packet->bufToUByte2();
  myAuthKey = packet->bufToUByte4();
  myIntroKey = packet->bufToUByte4();
  const std::string challenge = KxNetSupport::readText(packet, LONG_TEXT);
  const std::string protocolText = KxNetSupport::readText(packet, LONG_TEXT);
  const char *serverProtocol = protocolText.c_str();
  myServerReportedUdpPort = udpPort;

  if (!isQuietLog())
  {
    if (udpPort != 0)
      KxLog::log(detail, "%sConnection to version %s with udp port %u", prefix, serverVersion,
                 udpPort);
    else
      KxLog::log(detail, "%sConnection to version %s", prefix, serverVersion);
  }
  if (udpPort == 0)
  {
    myTcpOnlyTo = true;
    myTcpOnlyFrom = true;
  }
  myUdpSin.sin_port = htons(udpPort);

  if (!myEnforceProtocolVersion.empty() &&
      strcasecmp(myEnforceProtocolVersion.c_str(), serverProtocol) != 0)
  {
    myRejected = 3;
    myRejectedString = "Client rejecting server, since server protocol version does not match";
    KxLog::log(KxLog::Normal,
               "%sClient rejecting server, since server protocol version does not match", prefix);
    setState(STATE_REJECTED);
    return;
  }

  unsigned char digest[16];
  KxMD5::State md5;
  KxMD5::init(&md5);
  KxMD5::append(&md5, reinterpret_cast<const unsigned char *>(myServerKey.data()),
                static_cast<int>(myServerKey.size()));
  KxMD5::append(&md5, reinterpret_cast<const unsigned char *>(challenge.data()),
                static_cast<int>(challenge.size()));
  KxMD5::append(&md5, reinterpret_cast<const unsigned char *>(myPassword.data()),
                static_cast<int>(myPassword.size()));
  KxMD5::finish(&md5, digest);

  // The login packet carries the digest: it is never logged or dumped.
  KxNetPacket login;
  login.setCommand(CMD_INTRODUCTION);
  login.uByte2ToBuf(myUdpPort);
  login.strToBuf(myUser.c_str());
  login.dataToBuf(digest, sizeof(digest));
  login.strToBuf(myEnforceProtocolVersion.c_str());
  login.uByteToBuf(myIntroFlags);
  sendPacketTcp(&login);
  std::memset(login.getBuf(), 0, login.getMaxLength());
  std::memset(digest, 0, sizeof(digest));

  wipe(myPassword);
  myPassword = "%s";
  bool tcpOnlyFrom = myTcpOnlyFrom;
  guard.unlock();
  if (tcpOnlyFrom)
  {
    KxNetPacket tcpOnly;
    tcpOnly.setCommand(CMD_CONNECTED);
    sendPacketTcp(&tcpOnly);
  }
  setState(STATE_EXCHANGED_INTROS);
}

void KxClientBase::handleRejected(KxNetPacket *packet)
{
  const char *prefix = myLogPrefix.c_str();
  myRejected = packet->bufToByte2();
  std::vector<char> text(32000);
  packet->bufToStr(text.data(), static_cast<int>(text.size()));
  myRejectedString = text.data();
  if (!isQuietLog())
  {
    const char *str = myRejectedString.c_str();
    switch (myRejected)
    {
    case 1:
      KxLog::log(KxLog::Normal, "%sServer rejected connection because of bad user/password",
                 prefix);
      break;
    case 2:
      KxLog::log(KxLog::Normal,
                 "%sServer rejected connection since it is using the centralserver "
                 "at %s",
                 prefix, str);
      break;
    case 3:
      KxLog::log(KxLog::Normal,
                 "%sServer rejected for bad reason (3 should be from client side... "
                 "it reported '%s')",
                 prefix, str);
      break;
    case 4:
      KxLog::log(KxLog::Normal,
                 "%sServer rejected client because client using wrong protocol "
                 "version.",
                 prefix);
      break;
    default:
      KxLog::log(KxLog::Normal, "%sServer rejected connection for unknown reason %d '%s'", prefix,
                 myRejected, str);
      break;
    }
  }
  setState(STATE_REJECTED);
}

void KxClientBase::processPacketUdp(KxNetPacket *packet, sockaddr_in *from)
{
  if (packet == nullptr || from == nullptr)
    return;
  std::unique_lock<KxMutex> guard(myDataMutex);
  myLastPacketReceived.setToNow();
  // Only the server's own address is heard; a datagram from anywhere else,
  // an introduction too, is refused.
  const bool fromServer = from->sin_addr.s_addr == myUdpSin.sin_addr.s_addr;
  if (fromServer && packet->getCommand() == CMD_UDP_INTRODUCTION)
  {
    bool confirmed = acceptUdpIntroduction(packet, from);
    guard.unlock();
    if (confirmed)
    {
      KxNetPacket confirm;
      confirm.setCommand(CMD_UDP_CONFIRMATION);
      sendPacketTcp(&confirm);
    }
    return;
  }
  if (fromServer && from->sin_port == myUdpSin.sin_port)
  {
    guard.unlock();
    processPacket(packet, false);
    return;
  }
  const unsigned char *b = reinterpret_cast<const unsigned char *>(&from->sin_addr.s_addr);
  KxLog::log(KxLog::Normal, "%sBogus UDP packet from %d.%d.%d.%d %d", myLogPrefix.c_str(), b[0],
             b[1], b[2], b[3], ntohs(from->sin_port));
}

bool KxClientBase::acceptUdpIntroduction(KxNetPacket *packet, const sockaddr_in *from)
{
  const char *prefix = myLogPrefix.c_str();
  const int state = myState;
  if (state != STATE_EXCHANGED_INTROS && state != STATE_WAITING_LIST && state != STATE_CONNECTED)
  {
    KxLog::log(KxLog::Terse, "%sUdp introduction packet received while not connected", prefix);
    return false;
  }
  if (myUdpConfirmedFrom)
    return false;
  uint32_t key = packet->bufToUByte4();
  if (!packet->isValid() || key != myIntroKey)
  {
    KxLog::log(KxLog::Terse, "%sUdp introduction packet received with wrong introKey", prefix);
    return false;
  }
  int port = ntohs(from->sin_port);
  if (port != myServerReportedUdpPort)
    KxLog::log(static_cast<KxLog::LogLevel>(myVerboseLogLevel),
               "%sPorts don't match, said from server %d and given was %d", prefix,
               myServerReportedUdpPort, port);
  myUdpSin.sin_port = from->sin_port;
  myUdpConfirmedFrom = true;
  if (!isQuietLog())
    KxLog::log(KxLog::Normal, "%sServer connected to us on udp port %d", prefix, port);
  return true;
}

unsigned int KxClientBase::findCommandFromName(const char *name)
{
  if (name == nullptr)
    return 0;
  unsigned int command = 0;
  {
    std::lock_guard<KxMutex> guard(myMapsMutex);
    auto it = myNameIntMap.find(name);
    command = it != myNameIntMap.end() ? it->second : 0;
  }
  if (command == 0)
    KxLog::log(KxLog::Normal, "%sFinding command for \"%s\" but no data with that name exists",
               myLogPrefix.c_str(), name);
  return command;
}

const char *KxClientBase::getName(unsigned int command, bool internalCall)
{
  std::unique_lock<KxMutex> guard(myMapsMutex, std::defer_lock);
  if (!internalCall)
    guard.lock();
  auto it = myIntDataMap.find(command);
  return it != myIntDataMap.end() ? it->second->getName() : nullptr;
}

const char *KxClientBase::getName(const KxNetPacket *packet, bool internalCall)
{
  if (packet == nullptr)
    return nullptr;
  return getName(packet->getCommand(), internalCall);
}

KxClientData *KxClientBase::findData(const char *name, bool *nameKnown)
{
  std::lock_guard<KxMutex> guard(myMapsMutex);
  auto nameIt = myNameIntMap.find(name);
  *nameKnown = nameIt != myNameIntMap.end();
  if (!*nameKnown)
    return nullptr;
  auto dataIt = myIntDataMap.find(nameIt->second);
  return dataIt != myIntDataMap.end() ? dataIt->second.get() : nullptr;
}

bool KxClientBase::dataExists(const char *name)
{
  if (name == nullptr)
    return false;
  std::lock_guard<KxMutex> guard(myMapsMutex);
  return myNameIntMap.find(name) != myNameIntMap.end();
}

void KxClientBase::forEachData(KxFunctor1<KxClientData *> *functor)
{
  if (functor == nullptr)
    return;
  std::lock_guard<KxMutex> guard(myMapsMutex);
  for (auto &entry : myIntDataMap)
    functor->invoke(entry.second.get());
}

void KxClientBase::buildList(KxNetPacket *packet)
{
  const char *prefix = myLogPrefix.c_str();
  const KxLog::LogLevel detail = static_cast<KxLog::LogLevel>(myVerboseLogLevel);
  const unsigned int command = packet->getCommand();
  // Names and descriptions are kept whole.
  auto text = [packet]() { return KxNetSupport::readText(packet, KxNetSupport::LONG_TEXT); };

  auto ownName = [&]()
  {
    const char *own = getName(command, true);
    return own ? own : "";
  };
  auto truncated = [&](int index, int count)
  {
    KxLog::log(KxLog::Normal,
               "%sbuildList: packet %d ends after %d of its %d entries, rest dropped", prefix,
               command, index, count);
  };

  std::lock_guard<KxMutex> guard(myMapsMutex);
  if (command == CMD_LIST || command == CMD_LISTSINGLE)
  {
    int count = 1;
    if (command == CMD_LIST)
    {
      myReceivedDataList = true;
      count = packet->bufToUByte2();
    }
    for (int i = 0; i < count; i++)
    {
      unsigned int dataCommand = packet->bufToUByte2();
      const std::string name = text();
      const std::string description = text();
      if (!packet->isValid())
      {
        truncated(i, count);
        break;
      }
      KxLog::log(detail, "%sNew entry number %d for data %s with description %s", prefix,
                 dataCommand, name.c_str(), description.c_str());
      myNameIntMap[name] = dataCommand;
      std::unique_ptr<KxClientData> &entry = myIntDataMap[dataCommand];
      entry.reset(new KxClientData(name.c_str(), description.c_str(), dataCommand));
      if (myDataByCommand.size() <= dataCommand)
        myDataByCommand.resize(dataCommand + 1, nullptr);
      myDataByCommand[dataCommand] = entry.get();
    }
  }
  else if (command == CMD_LISTARGRET || command == CMD_LISTARGRETSINGLE ||
           command == CMD_LISTGROUPANDFLAGS || command == CMD_LISTGROUPANDFLAGSSINGLE)
  {
    const bool argRet = command == CMD_LISTARGRET || command == CMD_LISTARGRETSINGLE;
    int count = 1;
    if (command == CMD_LISTARGRET)
    {
      myReceivedArgRetList = true;
      count = packet->bufToUByte2();
    }
    else if (command == CMD_LISTGROUPANDFLAGS)
    {
      myReceivedGroupAndFlagsList = true;
      count = packet->bufToUByte2();
    }
    for (int i = 0; i < count; i++)
    {
      unsigned int dataCommand = packet->bufToUByte2();
      if (!packet->isValid())
      {
        truncated(i, count);
        break;
      }
      auto it = myIntDataMap.find(dataCommand);
      if (it == myIntDataMap.end())
      {
        KxLog::log(KxLog::Normal, "%sbuildList: Unknown command %s %d", prefix, ownName(), command);
        break;
      }
      if (argRet)
      {
        const std::string argDescription = text();
        const std::string retDescription = text();
        if (!packet->isValid())
        {
          truncated(i, count);
          break;
        }
        it->second->setArgumentDescription(argDescription.c_str());
        it->second->setReturnDescription(retDescription.c_str());
      }
      else
      {
        const std::string group = text();
        const std::string flags = text();
        if (!packet->isValid())
        {
          truncated(i, count);
          break;
        }
        it->second->setCommandGroup(group.c_str());
        it->second->setDataFlagsString(flags.c_str());
      }
    }
  }
  else
  {
    KxLog::log(KxLog::Terse, "%sbuildList: Unhandled packet type %s %d", prefix, ownName(),
               command);
  }
}

void KxClientBase::dispatch(KxNetPacket *packet)
{
  const char *prefix = myLogPrefix.c_str();
  const unsigned int command = packet->getCommand();
  KxClientData *data = nullptr;
  {
    std::lock_guard<KxMutex> guard(myMapsMutex);
    if (command < myDataByCommand.size())
      data = myDataByCommand[command];
  }
  if (data == nullptr)
  {
    KxLog::log(KxLog::Terse, "%sGot packet for %d which doesn't exist, packet was %d long", prefix,
               command, packet->getLength());
    packet->log();
    std::string bytes;
    const unsigned char *buf = reinterpret_cast<const unsigned char *>(packet->getBuf());
    char one[8];
    for (int i = 0; i < packet->getLength(); i++)
    {
      std::snprintf(one, sizeof(one), " %d ", buf[i]);
      bytes += one;
    }
    KxLog::log(KxLog::Terse, "%sPacket: %s", prefix, bytes.c_str());
    KxLog::log(KxLog::Terse, "%sNull client data for command %d", prefix, command);
    return;
  }
  bool handled = false;
  data->getHandlers().forEach(
      [&](KxFunctor1<KxNetPacket *> *functor)
      {
        handled = true;
        packet->resetRead();
        functor->invoke(packet);
      });
  if (!handled)
    KxLog::log(static_cast<KxLog::LogLevel>(myVerboseLogLevel), "%sNo functor to handle command %d",
               prefix, command);
}

bool KxClientBase::addHandler(const char *name, KxFunctor1<KxNetPacket *> *functor)
{
  const char *prefix = myLogPrefix.c_str();
  if (name == nullptr)
  {
    KxLog::log(KxLog::Normal, "%saddHandler: Cannot add NULL name", prefix);
    return false;
  }
  bool known = false;
  KxClientData *data = findData(name, &known);
  if (!known)
  {
    KxLog::log(KxLog::Normal, "%saddHandler: There is no data by the name \"%s\" to handle", prefix,
               name);
    return false;
  }
  if (data == nullptr)
  {
    KxLog::log(KxLog::Normal, "%saddHandler: There was no clientData for data \"%s\"", prefix,
               name);
    return false;
  }
  if (data->hasFunctors())
    KxLog::log(static_cast<KxLog::LogLevel>(myVerboseLogLevel),
               "%saddHandler: There is already a functor for data \"%s\", adding anyways", prefix,
               name);
  data->addFunctor(functor);
  return true;
}

bool KxClientBase::remHandler(const char *name, KxFunctor1<KxNetPacket *> *functor)
{
  const char *prefix = myLogPrefix.c_str();
  if (name == nullptr)
    return false;
  bool known = false;
  KxClientData *data = findData(name, &known);
  if (!known)
  {
    KxLog::log(KxLog::Normal, "%sremHandler: There is no data \"%s\"", prefix, name);
    return false;
  }
  if (data == nullptr)
  {
    KxLog::log(KxLog::Normal, "%sremHandler: There was no client data for data \"%s\"", prefix,
               name);
    return false;
  }
  data->remFunctor(functor);
  return true;
}

void KxClientBase::remAllHandlers()
{
  // Collected first: a handler being called may look data up, which needs
  // the maps' lock, while clearing its list waits for that call.
  std::vector<KxClientData *> all;
  {
    std::lock_guard<KxMutex> guard(myMapsMutex);
    all.reserve(myIntDataMap.size());
    for (const auto &entry : myIntDataMap)
      if (entry.second)
        all.push_back(entry.second.get());
  }
  for (KxClientData *data : all)
    data->getHandlers().clear();
}

bool KxClientBase::request(const char *name, int mSec, KxNetPacket *packet)
{
  unsigned int command = findCommandFromName(name);
  if (command == 0)
  {
    KxLog::log(KxLog::Normal, "%sRequesting data for \"%s\", but it doesn't exist",
               myLogPrefix.c_str(), name ? name : "");
    return false;
  }
  KxLog::log(static_cast<KxLog::LogLevel>(myVerboseLogLevel), "%sRequesting data for \"%s\"",
             myLogPrefix.c_str(), name);
  return requestByCommand(command, mSec, packet);
}

bool KxClientBase::requestByCommand(unsigned int command, int mSec, KxNetPacket *packet)
{
  int start = 0;
  int end = 0;
  if (packet != nullptr)
  {
    end = packet->getLength() - (packet->isFooterAdded() ? KxNetPacket::FOOTER_LENGTH : 0);
    start = packet->getHeaderLength();
  }
  // Sized to what it holds (a request with arguments too long for a packet
  // still fails as before): a fleet's requests cost no zeroed packet-sized
  // buffer each.
  const int holds = 2 + 4 + std::max(0, end - start);
  KxNetPacket sending(static_cast<uint16_t>(
      std::min<int>(KxNetPacket::DEFAULT_BUFFER_SIZE, EMPTY_PACKET_SIZE + holds)));
  sending.setCommand(REQ_REQUEST);
  sending.uByte2ToBuf(static_cast<uint16_t>(command));
  sending.byte4ToBuf(mSec);
  if (end > start)
    sending.dataToBuf(packet->getBuf() + start, end - start);
  if (!sending.isValid())
    return false;
  return sendPacketTcp(&sending);
}

bool KxClientBase::requestOnce(const char *name, KxNetPacket *packet, bool quiet)
{
  if (!quiet)
    KxLog::log(static_cast<KxLog::LogLevel>(myVerboseLogLevel), "%sRequesting data once for \"%s\"",
               myLogPrefix.c_str(), name ? name : "");
  unsigned int command = findCommandFromName(name);
  if (command == 0)
    return false;
  return requestOnceByCommand(command, packet);
}

bool KxClientBase::requestOnceOwned(const char *name, KxNetPacket *packet, const void *owner,
                                    bool isHeld)
{
  unsigned int command = findCommandFromName(name);
  if (command == 0 || packet == nullptr)
    return false;
  packet->setCommand(static_cast<uint16_t>(command));
  if (!setupPacket(packet))
    return false;
  myTcpSender.sendPacket(packet, myLogPrefix.c_str(), owner, isHeld);
  return true;
}

bool KxClientBase::requestOnceByCommand(unsigned int command, KxNetPacket *packet)
{
  if (packet != nullptr)
  {
    packet->setCommand(static_cast<uint16_t>(command));
    return sendPacketTcp(packet);
  }
  // Room for header and checksum only: a request of every few turns costs
  // no packet-sized buffer.
  KxNetPacket empty(EMPTY_PACKET_SIZE);
  empty.setCommand(static_cast<uint16_t>(command));
  return sendPacketTcp(&empty);
}

bool KxClientBase::requestOnceUdp(const char *name, KxNetPacket *packet, bool quiet)
{
  if (!quiet)
    KxLog::log(static_cast<KxLog::LogLevel>(myVerboseLogLevel),
               "%sRequesting data once (UDP) for \"%s\"", myLogPrefix.c_str(), name ? name : "");
  unsigned int command = findCommandFromName(name);
  if (command == 0)
    return false;
  return requestOnceUdpByCommand(command, packet);
}

bool KxClientBase::requestOnceUdpByCommand(unsigned int command, KxNetPacket *packet)
{
  KxNetPacket empty(EMPTY_PACKET_SIZE);
  if (packet == nullptr)
    packet = &empty;
  packet->setCommand(static_cast<uint16_t>(command));
  bool tcpOnly = readLocked(myDataMutex, myTcpOnlyTo);
  return tcpOnly ? sendPacketTcp(packet) : sendPacketUdp(packet);
}

bool KxClientBase::requestOnceWithString(const char *name, const char *str)
{
  if (!dataExists(name))
  {
    KxLog::log(KxLog::Normal, "%sRequesting data for \"%s\" but no data with that name exists",
               myLogPrefix.c_str(), name ? name : "");
    return false;
  }
  KxLog::log(static_cast<KxLog::LogLevel>(myVerboseLogLevel), "%sRequesting data once for \"%s\"",
             myLogPrefix.c_str(), name);
  KxNetPacket packet;
  packet.strToBuf(str);
  packet.setCommand(static_cast<uint16_t>(findCommandFromName(name)));
  return sendPacketTcp(&packet);
}

bool KxClientBase::requestStop(const char *name)
{
  KxLog::log(static_cast<KxLog::LogLevel>(myVerboseLogLevel), "%sRequesting stop data for \"%s\"",
             myLogPrefix.c_str(), name ? name : "");
  unsigned int command = findCommandFromName(name);
  // A name the server does not list is refused, as for requestOnce.
  if (command == 0)
    return false;
  return requestStopByCommand(command);
}

bool KxClientBase::requestStopByCommand(unsigned int command)
{
  KxNetPacket packet(EMPTY_PACKET_SIZE + 2);
  packet.setCommand(REQ_STOP);
  packet.uByte2ToBuf(static_cast<uint16_t>(command));
  return sendPacketTcp(&packet);
}
