#ifndef KXCLIENTBASE_H
#define KXCLIENTBASE_H

#include <netinet/in.h>

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/KxASyncTask.h"
#include "base/KxFunctor.h"
#include "base/KxFunctorList.h"
#include "base/KxLog.h"
#include "base/KxMutex.h"
#include "base/KxTime.h"
#include "net/KxNetPacketReceiverTcp.h"
#include "net/KxNetPacketReceiverUdp.h"
#include "net/KxNetPacketSenderTcp.h"
#include "net/KxSocket.h"

class KxClientData;
class KxNetPacket;

/// One client connection to a robot server: TCP with an optional UDP
/// socket beside it, the login, the server's data list, requests by data
/// name and the handlers of replies. The cycle (loopOnce) runs on one
/// thread at a time: the caller of blockingConnect during the login, then
/// a service thread or the connection's own thread (runAsync).
class KxClientBase : public KxASyncTask
{
public:
  enum ClientState
  {
    STATE_NO_CONNECTION = 0,
    STATE_FAILED_CONNECTION = 1,
    STATE_OPENED_SOCKET = 2,
    STATE_EXCHANGED_INTROS = 3,
    STATE_REJECTED = 4,
    STATE_WAITING_LIST = 5,
    STATE_CONNECTED = 6,
    STATE_LOST_CONNECTION = 7
  };
  enum NonBlockingConnectReturn
  {
    NON_BLOCKING_CONTINUE = 0,
    NON_BLOCKING_CONNECTED = 1,
    NON_BLOCKING_FAILED = 2
  };
  enum
  {
    CB_POSITION_FIRST = 1,
    CB_POSITION_LAST = 2,
    MAX_SEND_LENGTH = 32000,
    UDP_START_PORT = 10000,
    /// What one cycle reads from each socket unless setReceiveBudget says
    /// otherwise: a flooding peer cannot hold the cycle.
    DEFAULT_RECEIVE_MAX_PACKETS = 500,
    DEFAULT_RECEIVE_MAX_MSEC = 20,
    /// A disconnect asked for with disconnectSoon closes the sockets this
    /// long after telling the server at the earliest. It writes what is
    /// still queued (a put's abort, the end itself), ends the stream behind
    /// it and reads and drops what the server sends until the server ends
    /// its own, at most until CLOSE_FLUSH_MAX_MSEC: closed with data unread,
    /// the socket resets the connection, and what the server has not read
    /// yet is lost.
    CLOSE_MIN_MSEC = 100,
    CLOSE_FLUSH_MAX_MSEC = 750,
    /// The TCP socket keeps about this much written and not yet sent; the
    /// rest waits in the sender's queue, where a put's packets can still be
    /// taken back (KxNetPacketSenderTcp). Left to itself the system lets a
    /// socket hold megabytes, which a robot that reads 3 MB/s takes longer
    /// than CLOSE_FLUSH_MAX_MSEC to get through before an abort or the end;
    /// this much it has in well under a tenth of a second, and the socket
    /// wakes the sender long before it runs dry for a fast one.
    TCP_UNSENT_LIMIT = 256 * 1024
  };

  KxClientBase();
  ~KxClientBase() override;

  virtual void setRobotName(const char *name, bool debugLogging = false, int robotIndex = 0);
  virtual const char *getRobotName() const { return myRobotName.c_str(); }
  virtual const char *getLogPrefix() const { return myLogPrefix.c_str(); }
  virtual bool blockingConnect(const char *host, int port, bool log = true,
                               const char *user = nullptr, const char *password = nullptr,
                               const char *openOnIP = nullptr);
  virtual bool disconnect();
  virtual void disconnectSoon();
  /// A disconnect asked for with disconnectSoon has been started by a cycle:
  /// the server has been told of the end.
  bool isDisconnectSoonStarted() const { return myDisconnectSoonStarted; }
  /// That disconnect has written all that was queued and ended the stream
  /// to the server; the connection now waits for the server's own end.
  bool isWaitingForServerEnd() const { return myIsSendingEnded; }
  virtual bool addHandler(const char *name, KxFunctor1<KxNetPacket *> *functor);
  virtual bool remHandler(const char *name, KxFunctor1<KxNetPacket *> *functor);
  /// Takes every handler off: no packet reaches one any more, and one being
  /// called is waited for. For a connection its owners have let go of.
  void remAllHandlers();
  virtual bool request(const char *name, int mSec, KxNetPacket *packet = nullptr);
  virtual bool requestStop(const char *name);
  virtual bool requestOnce(const char *name, KxNetPacket *packet = nullptr, bool quiet = false);
  virtual bool requestOnceUdp(const char *name, KxNetPacket *packet = nullptr, bool quiet = false);
  virtual bool requestOnceWithString(const char *name, const char *str);
  /// requestOnce (quiet) of a packet that owner may take back from the TCP
  /// queue with dropUnsentTcp until its first byte is written; with isHeld
  /// it is written only once the socket has sent everything before it
  /// (KxNetPacketSenderTcp::sendPacket).
  bool requestOnceOwned(const char *name, KxNetPacket *packet, const void *owner,
                        bool isHeld = false);
  /// Takes the owner's packets off the TCP queue that no byte of has been
  /// written yet; how many. Does not wait for the socket.
  int dropUnsentTcp(const void *owner) { return myTcpSender.dropUnsent(owner); }
  virtual bool dataExists(const char *name);
  virtual bool isStopRequested() const { return myStopRequested; }
  virtual bool sendPacketTcp(KxNetPacket *packet);
  virtual bool sendPacketUdp(KxNetPacket *packet);
  /// Packets queued for the TCP socket and not yet written.
  int getTcpQueuedCount() { return myTcpSender.getQueuedCount(); }
  /// The TCP socket took nothing at the last write of the queue: it is full
  /// (for measurements).
  bool isTcpSocketFull() { return myTcpSender.isSocketFull(); }
  /// Reads asked of the connection's sockets so far, those that found
  /// nothing too (for measurements).
  int getSocketReadCalls() const { return myTcpSocket.getReadCalls() + myUdpSocket.getReadCalls(); }
  /// Bounds what one cycle reads from each socket: at most maxPackets
  /// packets (broken ones count too) and about maxMsec milliseconds of
  /// the thread's processor time, not counting time it was preempted (0: no
  /// bound of that kind). What is left is read in the next cycle. The
  /// default is DEFAULT_RECEIVE_MAX_PACKETS and DEFAULT_RECEIVE_MAX_MSEC.
  void setReceiveBudget(int maxPackets, int maxMsec);

  /// What a thread that waits on many connections at once watches of this
  /// one: the sockets a cycle reads (-1 where there is none) and whether
  /// TCP output waits for room in the socket.
  struct WaitSet
  {
    int tcpFd = -1;
    int udpFd = -1;
    bool isSending = false;
    /// Changes with every change of the connection's state, so that a
    /// socket reopened under the same number is told from the old one.
    unsigned int stateSerial = 0;
    /// Changes whenever the connection closes its sockets: their old
    /// numbers may be another file's by now.
    unsigned int closeSerial = 0;
  };
  /// The sockets of an active connection; none otherwise. Call on the
  /// thread that runs the cycle.
  WaitSet getWaitSet();
  /// Which of a connection's sockets a wait found ready (bits).
  enum Ready
  {
    READY_TCP = 1,
    READY_UDP = 2,
    READY_ALL = READY_TCP | READY_UDP
  };
  /// Waits up to msec milliseconds until one of the sets has something to
  /// read, room to send or an error; ready[i] tells which (sized to sets):
  /// 0 for none, else READY_TCP and READY_UDP bits. Returns the number
  /// ready, 0 when the time ran out, -1 on an error of the wait itself.
  static int waitForAny(const std::vector<WaitSet> &sets, std::vector<char> &ready, int msec);

  void stopRunning() override;
  void *runThread(void *arg) override;
  void runAsync() override;

  // Connecting
  int startNonBlockingConnect(const char *host, int port, bool log = true,
                              const char *user = nullptr, const char *password = nullptr,
                              KxSocket *tcpSocket = nullptr, const char *openOnIP = nullptr);
  int getNonBlockingConnectState();

  // Identity and settings
  std::string getHost();
  /// The TCP port of the server the last connect went to.
  int getPort();
  void enforceProtocolVersion(const char *protocolVersion, bool log = true);
  void setConnectTimeoutTime(int seconds);
  int getConnectTimeoutTime();
  void setBackupTimeout(double minutes);
  bool isConnected() const { return myState == STATE_CONNECTED; }
  bool wasRejected() const { return myState == STATE_REJECTED; }
  int getState() const { return myState; }
  int getRejected() const { return myRejected; }
  const char *getRejectedString() const { return myRejectedString.c_str(); }
  void getCommandKey(unsigned char out[16]);
  void setTcpOnlyToServer();
  bool isTcpOnlyToServer();
  bool isTcpOnlyFromServer();
  bool isUdpConfirmedFrom();
  bool isUdpConfirmedTo();
  int getOwnUdpPort();
  void closeSockets();

  // Data list
  unsigned int findCommandFromName(const char *name);
  const char *getName(unsigned int command, bool internalCall = false);
  const char *getName(const KxNetPacket *packet, bool internalCall = false);
  /// Visits every entry under the maps lock.
  void forEachData(KxFunctor1<KxClientData *> *functor);
  bool hasDataList() const { return myReceivedDataList; }
  bool hasArgRetList() const { return myReceivedArgRetList; }
  bool hasGroupAndFlagsList() const { return myReceivedGroupAndFlagsList; }

  // Requests by command number
  bool requestByCommand(unsigned int command, int mSec, KxNetPacket *packet = nullptr);
  bool requestOnceByCommand(unsigned int command, KxNetPacket *packet = nullptr);
  bool requestOnceUdpByCommand(unsigned int command, KxNetPacket *packet = nullptr);
  bool requestStopByCommand(unsigned int command);

  // Callbacks
  void addServerShutdownCB(KxFunctor *functor, int position = CB_POSITION_LAST);
  void remServerShutdownCB(KxFunctor *functor);
  void addDisconnectOnErrorCB(KxFunctor *functor, int position = CB_POSITION_LAST);
  void remDisconnectOnErrorCB(KxFunctor *functor);
  void addCycleCallback(KxFunctor *functor);
  void remCycleCallback(KxFunctor *functor);

  // Cycle
  void loopOnce();
  /// A cycle that reads only the sockets a wait found ready (Ready bits);
  /// the rest of the cycle is that of loopOnce. Reads stop once a socket
  /// has given what it held, so the caller must wait on the sockets'
  /// readiness (level-triggered) before the next such cycle.
  void loopOnceOnReady(int ready);

  void processPacket(KxNetPacket *packet, bool tcp);
  void processPacketUdp(KxNetPacket *packet, sockaddr_in *from);

protected:
  /// Opens the TCP socket within the connect time-out, then the UDP one;
  /// takes the data lock itself, only once the server answered.
  bool internalConnect(const char *host, int port, bool log, const char *openOnIP);
  bool disconnectInternal();
  bool setupPacket(KxNetPacket *packet);
  void resetConnection(bool lock);
  void clearDataList(bool lock);
  void buildList(KxNetPacket *packet);
  void handleLogin(KxNetPacket *packet);
  void handleRejected(KxNetPacket *packet);
  void dispatch(KxNetPacket *packet);
  /// Entry of a data name (null when missing); nameKnown: the name is listed.
  KxClientData *findData(const char *name, bool *nameKnown);
  void setState(int state);
  // Handling of a TCP packet, by the connection's state.
  void processServerShutdown();
  void processPacketOpenedSocket(KxNetPacket *packet);
  void processPacketExchangedIntros(KxNetPacket *packet);
  void processPacketWaitingList(KxNetPacket *packet);
  void processPacketConnected(KxNetPacket *packet, bool tcp);
  void processPacketNotConnected(KxNetPacket *packet);
  /// What every state after the login handles alike; true when handled.
  bool processPacketAfterLogin(KxNetPacket *packet, int state);
  void makeCommandKey();
  /// The server's UDP introduction; true when it confirmed the UDP path.
  /// Data lock held.
  bool acceptUdpIntroduction(KxNetPacket *packet, const sockaddr_in *from);
  /// Closes after a failed read or write and reports the loss.
  void connectionLost(bool logSteps);
  /// The cycle, reading the sockets named ready (Ready bits).
  void cycle(int ready);
  /// Writes the queued TCP packets; a failed write ends the connection.
  void sendQueued();
  /// Tells the server of the end (disconnectSoon's first step).
  void startDisconnectSoon();
  /// One step of a close: writes what is queued, ends the stream to the
  /// server once all of it is written, and reads and drops what the server
  /// sent (a bounded amount). True once the server has ended its stream
  /// after ours (or the socket failed).
  bool flushForClose();
  /// Whether a close whose flush has ended (or not) is due now; a close
  /// the bound forces is logged.
  bool isCloseDue(bool isEnded);
  bool openUdpSocket(const char *openOnIP);
  bool isQuietLog() const { return myQuiet && !myDebugLogging; }

  std::string myRobotName;
  std::string myLogPrefix;
  std::string myEnforceProtocolVersion;
  unsigned char myIntroFlags = 0;
  KxTime myLastPacketReceived;
  std::atomic<int> myState{STATE_NO_CONNECTION};
  std::atomic<unsigned int> myStateSerial{0};
  std::atomic<unsigned int> myCloseSerial{0};
  KxTime myStateStarted;
  bool myUdpConfirmedFrom = false;
  bool myUdpConfirmedTo = false;
  bool myTcpOnlyTo = false;
  bool myTcpOnlyFrom = false;
  std::atomic<bool> myIsRunningAsync{false};
  std::atomic<bool> myDisconnectSoon{false};
  std::atomic<bool> myDisconnectSoonStarted{false};
  /// A close has ended the stream to the server (flushForClose).
  std::atomic<bool> myIsSendingEnded{false};
  /// The caller closes the connection: its end is no lost connection.
  std::atomic<bool> myDisconnectRequested{false};
  std::atomic<bool> myStopRequested{false};
  bool myQuiet = false;
  bool myDebugLogging = false;
  int myVerboseLogLevel = KxLog::Verbose;
  std::string myHost;
  int myPort = 0;
  std::string myUser;
  std::string myPassword;
  KxTime myStartedConnection;
  KxTime myStartedUdpConnection;
  KxTime myStartedDisconnectSoon;
  int myConnectPhase = 0;
  int myTimeoutTime = 10;
  sockaddr_in myUdpSin{};
  unsigned short myServerReportedUdpPort = 0;
  unsigned short myUdpPort = 0;
  uint32_t myAuthKey = 0;
  uint32_t myIntroKey = 0;
  std::string myServerKey;
  double myBackupTimeout = -1.0;
  unsigned char myCommandKey[16] = {};

  // Data list
  std::map<std::string, unsigned int> myNameIntMap;
  std::map<unsigned int, std::unique_ptr<KxClientData>> myIntDataMap;
  /// The entries of myIntDataMap by command number (null for none): a
  /// packet's entry is found with one look, not a walk down the tree.
  std::vector<KxClientData *> myDataByCommand;
  bool myReceivedDataList = false;
  bool myReceivedArgRetList = false;
  bool myReceivedGroupAndFlagsList = false;
  KxFunctorList<KxFunctor> myServerShutdownCBList;
  KxFunctorList<KxFunctor> myDisconnectOnErrorCBList;
  KxFunctorList<KxFunctor> myCycleCallbacks;

  KxMutex myDataMutex;
  KxMutex myMapsMutex;

  KxNetPacketSenderTcp myTcpSender;
  KxNetPacketReceiverTcp myTcpReceiver;
  KxNetPacketReceiverUdp myUdpReceiver;
  KxSocket myTcpSocket;
  KxSocket myUdpSocket;
  KxFunctor2C<KxClientBase, KxNetPacket *, bool> myProcessPacketCB;
  KxFunctor2C<KxClientBase, KxNetPacket *, sockaddr_in *> myProcessPacketUdpCB;

  int myRejected = 0;
  std::string myRejectedString;
  std::atomic<int> myReceiveMaxPackets{DEFAULT_RECEIVE_MAX_PACKETS};
  std::atomic<int> myReceiveMaxMsec{DEFAULT_RECEIVE_MAX_MSEC};
};

#endif
