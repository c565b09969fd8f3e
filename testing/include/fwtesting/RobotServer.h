#ifndef FWTESTING_ROBOTSERVER_H
#define FWTESTING_ROBOTSERVER_H

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fwtesting/WireCodec.h"

namespace fwtest
{
/// A robot server on 127.0.0.1 with ephemeral TCP and UDP ports: it
/// introduces itself, checks the login, serves the data list a test defines,
/// answers requests through handlers the test registers, pushes data at the
/// requested intervals and records every frame it receives.
class RobotServer
{
public:
  enum class UdpMode
  {
    Normal, ///< announces its UDP port and runs the UDP handshake
    None,   ///< announces port 0: the client goes TCP-only
    Blocked ///< announces a port but never answers or introduces itself
  };

  struct LoginSettings
  {
    std::string user = "operator";
    std::string password = "secret";
    std::string serverKey;
    std::string challenge = "fixture-challenge";
    std::string serverVersion = "fixture 1.0";
    std::string protocolVersion = "5MTX";
  };

  /// What a handler sees of a request.
  struct Request
  {
    int connection = 0;
    uint16_t command = 0;
    std::string name;
    Bytes body;
    bool udp = false;
    int interval = 0; ///< ms for a periodic request, 0 for a once-request
  };
  /// Fills reply and returns true to answer; false sends nothing.
  using Handler = std::function<bool(const Request &request, Bytes &reply)>;

  struct Received
  {
    int connection = 0;
    uint16_t command = 0;
    Bytes body;
    bool udp = false;
    /// TCP: the bytes of the connection's stream up to this frame's end.
    size_t offset = 0;
    /// When the server read the frame's last byte.
    std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();
  };

  struct DataEntry
  {
    std::string name;
    std::string description;
    uint16_t command = 0;
    std::string argDescription;
    std::string retDescription;
    std::string group;
    std::string flags;
  };

  RobotServer();
  ~RobotServer();
  RobotServer(const RobotServer &) = delete;
  RobotServer &operator=(const RobotServer &) = delete;

  // Set-up (before start, or between connections)
  LoginSettings &login() { return myLogin; }
  void setUdpMode(UdpMode mode);
  /// Rejects every login with this reason and text (0 accepts).
  void setRejection(int reason, const std::string &text);
  /// Adds an entry to the data list; command 0 picks the next free number.
  uint16_t addData(const DataEntry &entry);
  uint16_t addData(const std::string &name, const std::string &description = "");
  void onRequest(const std::string &name, Handler handler);
  /// Periodic data goes out over UDP where the client has it.
  void setPushOverUdp(bool udp);
  /// A client's end frame is noted but leaves its connection open until the
  /// client closes it, as some servers do (off: the server closes at once).
  void setKeepOpenAfterEnd(bool keepOpen);

  /// A client's end of its TCP stream leaves the connection open, neither
  /// read nor closed, as a robot does that is slow to close (with
  /// setKeepOpenAfterEnd, after the end frame too); off closes those held,
  /// and notes in connectionError a reset that came meanwhile.
  void setCloseHeldAtEndOfStream(bool held);

  /// The receive buffer of the connections accepted from now on, as the
  /// system rounds it (0: the system's own); a robot that reads nothing
  /// then takes that little of what its client sends.
  void setReceiveBufferSize(int bytes);

  bool start();
  void stop();
  /// A server restart: every connection drops, and the server listens again
  /// on the same ports.
  bool restart();
  int port() const { return myTcpPort; }
  int udpPort() const { return myUdpPort; }

  /// Stops reading the clients' TCP streams (frames already read are still
  /// handled), so that what a client sends waits in its socket and then in
  /// its own queue; off lets everything be read again.
  void setReadsHeld(bool held);
  /// While reads are held, lets them take this many more bytes (from the
  /// connections as they come), then holds them again; setReadsHeld ends
  /// what is left of it. The connections' receive buffers keep their size
  /// from then on.
  void letHeldReadsTake(size_t bytes);
  /// Reads the clients' TCP streams at about this many bytes a second in
  /// all, by the fixture's own clock, as a robot slow to take data does
  /// (0: as fast as they come). Held reads hold them all the same.
  void setReadRate(size_t bytesPerSecond);
  /// Reports as it reads, as a robot does while it takes a file: after every
  /// everyBytes read of a connection's TCP stream it sends that connection a
  /// frame of the named data (its body: the bytes read so far, u32); 0 or an
  /// unlisted name: off.
  void setReportWhileReading(const std::string &name, size_t everyBytes);

  // Actions
  bool sendFrame(int connection, uint16_t command, const Bytes &body);
  bool sendRaw(int connection, const Bytes &bytes);
  bool sendUdpRaw(int connection, const Bytes &bytes);
  bool sendUdpFrame(int connection, uint16_t command, const Bytes &body);
  /// Sends data of a listed name once.
  bool push(int connection, const std::string &name, const Bytes &body, bool udp = false);
  /// Closes the connection without a word.
  void dropConnection(int connection);
  /// Announces its shutdown to every client and closes the connections;
  /// with `abortive` each close resets the connection, as a server does
  /// that leaves what its clients sent unread.
  void shutdownAll(bool abortive = false);

  // Inspection
  std::vector<Received> received();
  std::vector<Received> received(int connection, uint16_t command);
  void clearReceived();
  std::vector<int> loggedInConnections();
  bool isOpen(int connection);
  bool isUdpConfirmed(int connection);
  bool isTcpOnly(int connection);
  /// The key the server's UDP introduction to this connection carries.
  uint32_t udpIntroKey(int connection);
  /// The most that the sockets of a connection can hold of what its client
  /// sends while reads are held: the largest send buffer the system lets a
  /// socket grow to and this connection's receive buffer, with a margin.
  size_t heldBytesBound(int connection);
  /// The receive buffer of the server's socket of a connection: the most
  /// of what its client sends that reaches the server while reads are
  /// held; 0 when the connection is gone.
  size_t receiveBufferSize(int connection);
  /// While reads are held, for a client in this process: the bytes its
  /// socket of the connection has to send that stay there until reads go
  /// on, more than the server's window lets through and its receive
  /// buffer can take; 0 when there are none, and for a client elsewhere.
  size_t clientBytesStuck(int connection);
  /// The bytes read so far of a connection's TCP stream.
  size_t bytesRead(int connection);
  /// The client has ended its stream of a connection whose close is held.
  bool isStreamEnded(int connection);
  /// The system error of the first read or write of a connection's TCP
  /// stream that failed, or of a held close (ECONNRESET, or EPIPE once the
  /// client had ended its stream: the client reset the connection); 0 when
  /// none did. An end of the stream is no failure.
  int connectionError(int connection);
  /// Number of periodic subscriptions of a connection.
  size_t subscriptionCount(int connection);
  /// The connections that asked for a name, with the interval they asked
  /// for (-1: whenever it changes).
  std::map<int, int> subscribers(const std::string &name);
  uint16_t commandOf(const std::string &name);
  /// The digest a client must send for the current login settings.
  Bytes expectedDigest() const;

  /// One frame sent over TCP: its command and when its last byte was
  /// handed to the socket.
  struct Sent
  {
    uint16_t command = 0;
    std::chrono::steady_clock::time_point at;
  };
  /// Notes every frame sent over TCP from now on (off by default).
  void recordSends(bool isOn);
  std::vector<Sent> sends();

  /// Waits until pred (run under the fixture's lock) holds; false on time-out.
  bool waitFor(const std::function<bool()> &pred, int timeoutMs = 20000);
  bool waitForLogins(size_t count, int timeoutMs = 20000);
  bool waitForReceived(int connection, uint16_t command, size_t count = 1, int timeoutMs = 20000);

private:
  struct Subscription
  {
    uint16_t command = 0;
    std::string name;
    Bytes args;
    int interval = 0;
    std::chrono::steady_clock::time_point due;
  };
  struct Connection
  {
    int id = 0;
    int fd = -1;
    FrameStream stream;
    size_t bytesRead = 0;
    /// The bytes read at the last report (setReportWhileReading).
    size_t reportedAt = 0;
    int error = 0;
    /// The client ended its stream while closes were held.
    bool isStreamEnded = false;
    bool loggedIn = false;
    bool closed = false;
    bool tcpOnly = false;
    bool udpConfirmed = false;
    bool haveUdp = false;
    sockaddr_in udpAddr{};
    uint32_t key1 = 0;
    uint32_t key2 = 0;
    std::vector<Subscription> subscriptions;
  };

  void run();
  void acceptOne();
  void readConnection(Connection &conn);
  void readUdp();
  void handleFrame(Connection &conn, const Frame &frame, bool udp);
  void handleLogin(Connection &conn, const Frame &frame);
  void handleRequest(Connection &conn, uint16_t command, const Bytes &body, bool udp, int interval);
  void runSubscriptions();
  void closeConnection(Connection &conn);
  bool sendFrameLocked(Connection &conn, uint16_t command, const Bytes &body);
  bool sendUdpLocked(Connection &conn, const Bytes &bytes);
  bool sendAllLocked(Connection &conn, const Bytes &bytes);
  Connection *find(int connection);
  const DataEntry *entryByCommand(uint16_t command) const;
  void notify() { myCond.notify_all(); }
  /// Makes the loop poll again at once.
  void wake();
  /// What a paced read may take now; tops up the budget by the time gone.
  size_t pacedBudgetLocked(std::chrono::steady_clock::time_point now);

  mutable std::recursive_mutex myMutex;
  std::condition_variable_any myCond;
  LoginSettings myLogin;
  UdpMode myUdpMode = UdpMode::Normal;
  int myRejectReason = 0;
  std::string myRejectText;
  bool myPushOverUdp = false;
  bool myKeepOpenAfterEnd = false;
  bool myIsCloseHeld = false;
  int myReceiveBuffer = 0;
  bool myReadsHeld = false;
  size_t myHeldReadBudget = 0;
  size_t myReadRate = 0;
  double myPacedBudget = 0;
  std::string myReportName;
  size_t myReportEvery = 0;
  std::chrono::steady_clock::time_point myPacedAt;
  std::vector<DataEntry> myEntries;
  std::map<std::string, Handler> myHandlers;
  uint16_t myNextCommand = 300;
  std::map<int, std::unique_ptr<Connection>> myConnections;
  int myNextId = 1;
  std::vector<Received> myReceived;
  bool myIsRecordingSends = false;
  std::vector<Sent> mySends;

  /// The ports a restart listens on again (0: any free one).
  int myRestartTcpPort = 0;
  int myRestartUdpPort = 0;
  int myListenFd = -1;
  int myUdpFd = -1;
  int myWakeFd = -1;
  int myTcpPort = 0;
  int myUdpPort = 0;
  std::atomic<bool> myRunning{false};
  std::thread myThread;
};
} // namespace fwtest

#endif
