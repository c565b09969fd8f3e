#ifndef KXSOCKET_H
#define KXSOCKET_H

#include <netinet/in.h>

#include <atomic>
#include <cstddef>
#include <string>

/// IPv4 TCP or UDP socket with timed reads, non-blocking writes, datagram
/// send and receive, and byte counters. A socket is used by one thread at a
/// time. Sends never raise SIGPIPE: a lost peer is an error return.
class KxSocket
{
public:
  enum Type
  {
    UDP = 0,
    TCP = 1,
    Unknown = 2
  };
  enum Error
  {
    NoErr = 0,
    NetFail = 1,
    ConBadHost = 2,
    ConNoRoute = 3,
    ConRefused = 4
  };

  KxSocket();
  ~KxSocket();
  KxSocket(const KxSocket &) = delete;
  KxSocket &operator=(const KxSocket &) = delete;

  static bool init();
  static void shutdown();

  /// Connects a TCP or UDP socket to host (with an optional ":port") and
  /// port; openOnIP names the local address to connect from (null: any).
  /// A TCP connect gives up after timeoutMsec milliseconds (negative: as
  /// long as the system retries); the socket stays blocking either way.
  bool connect(const char *host, int port, int type = TCP, const char *openOnIP = nullptr,
               int timeoutMsec = -1);
  bool create(int type);
  /// Binds to the first free port from startPort on (below 65000); false
  /// when the host cannot be resolved or no port could be bound.
  bool bindFirstFreePort(int startPort, const char *openOnHost = nullptr);
  bool close();
  /// Ends what a TCP socket sends: the peer reads what was written, then
  /// the end of the stream. The socket still reads; no write may follow.
  bool shutdownSending();
  /// Reads and drops what has come in, at most `most` bytes, through a small
  /// scratch buffer; does not wait. The bytes dropped; -1 once the peer has
  /// ended its stream or the socket failed (nothing more will come).
  int discardReceived(int most);

  int read(void *buffer, int length, unsigned int msWait = 0);
  int write(const void *buffer, int length);
  /// Bytes written to a TCP socket that the peer has not acknowledged yet
  /// (0 once it has everything); -1 without a socket or on an error.
  int getUnacknowledged() const;
  /// Bytes written to a TCP socket that it has not sent yet (0 once it has
  /// sent everything); -1 without a socket or on an error.
  int getUnsent() const;
  int recvFrom(void *buffer, int length, sockaddr_in *sin);
  /// Reads up to count waiting datagrams with one system call, the i-th
  /// into buffers[i] (length bytes each), its size into sizes[i] and its
  /// sender into froms[i]. Waits (on a blocking socket) for the first one
  /// only. How many were read (fewer than count: no more were waiting);
  /// -1 on an error, as recvFrom.
  int recvFromMany(char *const *buffers, int length, int *sizes, sockaddr_in *froms, int count);
  int sendTo(const void *buffer, int length, const sockaddr_in *sin);

  bool setLinger(int seconds);
  bool setNonBlock();
  bool setNoDelay(bool flag);
  /// A TCP socket takes no more writes while it has about this many bytes
  /// not yet sent (a write then takes nothing), and is writable again once
  /// it has fewer; what is beyond stays with the writer.
  bool setUnsentLimit(int bytes);
  /// Takes over the other socket's handle, type, address and address text;
  /// the other socket no longer owns the handle.
  void transfer(KxSocket *other);

  static void splitHostPort(const char *rawHost, int defaultPort, char *host, size_t hostLength,
                            int *port);
  void updateIPString();

  static const char *typeName(int type);
  static int hostToNetOrder(int value);
  static int netToHostOrder(int value);

  int getType() const { return myType; }
  int getError() const { return myError; }
  const char *getErrorStr() const { return myErrorStr.c_str(); }
  int getFD() const { return myFD; }
  bool isOpen() const { return myFD >= 0; }
  const char *getHost() const { return myHost.c_str(); }
  int getPort() const { return myPort; }
  bool getNonBlock() const { return myNonBlocking; }
  const sockaddr_in *getSockAddrIn() const { return &mySin; }
  /// Local port the socket is bound to (host order), 0 when unknown.
  int getLocalPort() const;
  const char *getIPString() const { return myIPString.c_str(); }
  /// errno of the last failed read, write or datagram call.
  int getLastOsError() const { return myLastOsError; }
  int getSends() const { return mySends; }
  int getBytesSent() const { return myBytesSent; }
  int getRecvs() const { return myRecvs; }
  int getBytesRecv() const { return myBytesRecv; }
  /// Reads and datagram reads asked of the system, those that found
  /// nothing too.
  int getReadCalls() const { return myReadCalls; }
  void setCloseCallOnClose(bool flag) { myCloseFDOnClose = flag; }

private:
  void clearError();
  /// Connects the open socket to mySin, waiting at most timeoutMsec;
  /// false with errno set otherwise.
  bool connectWithin(int timeoutMsec);
  bool hostAddr(const char *host, in_addr *addr);

  int myType;
  int myError;
  std::string myErrorStr;
  bool myCloseFDOnClose;
  int myFD;
  std::string myHost;
  int myPort;
  bool myNonBlocking;
  sockaddr_in mySin;
  std::string myIPString;
  // Datagrams may be sent from one thread while another receives.
  std::atomic<int> myLastOsError;
  std::atomic<int> mySends;
  std::atomic<int> myBytesSent;
  std::atomic<int> myRecvs;
  std::atomic<int> myBytesRecv;
  std::atomic<int> myReadCalls{0};
};

#endif
