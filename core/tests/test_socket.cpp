#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include "base/KxFunctor.h"
#include "base/KxLog.h"
#include "net/KxNetPacket.h"
#include "net/KxNetPacketSenderTcp.h"
#include "net/KxSocket.h"

#include "fwtesting/TestUtil.h"

using fwtest::LogCapture;

namespace
{
/// A listening TCP socket on 127.0.0.1 with an ephemeral port.
class Listener
{
public:
  Listener()
  {
    myFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(myFd, reinterpret_cast<sockaddr *>(&sin), sizeof(sin));
    ::listen(myFd, 4);
    socklen_t len = sizeof(sin);
    getsockname(myFd, reinterpret_cast<sockaddr *>(&sin), &len);
    myPort = ntohs(sin.sin_port);
  }
  ~Listener()
  {
    if (myFd >= 0)
      ::close(myFd);
  }
  int accept() { return ::accept(myFd, nullptr, nullptr); }
  int port() const { return myPort; }
  void close()
  {
    ::close(myFd);
    myFd = -1;
  }

private:
  int myFd = -1;
  int myPort = 0;
};

/// A thread that reads the peer's socket until it is closed, adding up the
/// bytes in *received.
std::thread readUntilClosed(int peer, long *received)
{
  return std::thread(
      [peer, received]
      {
        std::vector<char> buf(65536);
        ssize_t n;
        while ((n = ::recv(peer, buf.data(), buf.size(), 0)) > 0)
          *received += n;
      });
}

TEST(KxSocketTest, SplitHostPort)
{
  struct Case
  {
    const char *raw;
    const char *host;
    int port;
    const char *message;
  } cases[] = {
      {"robot1", "robot1", 7272, nullptr},
      {"robot1:8000", "robot1", 8000, nullptr},
      {"robot1:0x10", "robot1", 16, nullptr},
      {"robot1:x", "", -5, "KxSocket: port given in hostname was not an integer it was x"},
      {"a:1:2", "", -5, "KxSocket: too many arguments in hostname"},
      {"", "", -5, "KxSocket: rawHost was NULL or empty"},
  };
  for (const Case &c : cases)
  {
    LogCapture log;
    char host[64] = "junk";
    int port = -5;
    KxSocket::splitHostPort(c.raw, 7272, host, sizeof(host), &port);
    EXPECT_STREQ(host, c.host) << c.raw;
    EXPECT_EQ(port, c.port) << c.raw;
    if (c.message)
    {
      EXPECT_TRUE(log.contains(c.message)) << c.raw;
    }
  }
}

TEST(KxSocketTest, TypeNames)
{
  EXPECT_STREQ(KxSocket::typeName(0), "UDP");
  EXPECT_STREQ(KxSocket::typeName(1), "TCP");
  EXPECT_STREQ(KxSocket::typeName(2), "Unknown");
}

TEST(KxSocketTest, ConnectFailures)
{
  Listener listener;
  int port = listener.port();
  listener.close();
  KxSocket refused;
  EXPECT_FALSE(refused.connect("127.0.0.1", port, KxSocket::TCP));
  EXPECT_EQ(refused.getError(), KxSocket::ConRefused);
  EXPECT_EQ(std::string(refused.getErrorStr()).rfind("Failure to connect socket", 0), 0u);
  EXPECT_FALSE(refused.isOpen());

  KxSocket noHost;
  EXPECT_FALSE(noHost.connect("", 7272, KxSocket::TCP));
  EXPECT_EQ(noHost.getError(), KxSocket::ConBadHost);
  EXPECT_STREQ(noHost.getErrorStr(), "Could not find the address of ''");
}

TEST(KxSocketTest, ConnectReadWriteAndCounters)
{
  Listener listener;
  KxSocket socket;
  ASSERT_TRUE(socket.connect("127.0.0.1", listener.port(), KxSocket::TCP));
  EXPECT_STREQ(socket.getIPString(), "127.0.0.1");
  EXPECT_EQ(ntohs(socket.getSockAddrIn()->sin_port), listener.port());
  int peer = listener.accept();
  ASSERT_GE(peer, 0);

  EXPECT_EQ(socket.write("hello", 5), 5);
  char buf[16] = {};
  ASSERT_EQ(::recv(peer, buf, sizeof(buf), 0), 5);
  EXPECT_EQ(std::string(buf, 5), "hello");

  ASSERT_EQ(::send(peer, "abc", 3, 0), 3);
  EXPECT_EQ(socket.read(buf, sizeof(buf), 1000), 3);
  EXPECT_EQ(socket.getSends(), 1);
  EXPECT_EQ(socket.getBytesSent(), 5);
  EXPECT_EQ(socket.getRecvs(), 1);
  EXPECT_EQ(socket.getBytesRecv(), 3);

  // A silent socket: the timed read gives up with 0.
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(socket.read(buf, sizeof(buf), 250), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));

  // Non-blocking: no data is an error return, not a wait.
  ASSERT_TRUE(socket.setNonBlock());
  EXPECT_LT(socket.read(buf, sizeof(buf), 0), 0);
  ::close(peer);
}

TEST(KxSocketTest, WriteToFullSocketReturnsZero)
{
  Listener listener;
  KxSocket socket;
  ASSERT_TRUE(socket.connect("127.0.0.1", listener.port(), KxSocket::TCP));
  int peer = listener.accept();
  ASSERT_TRUE(socket.setNonBlock());
  std::vector<char> chunk(65536, 'x');
  int ret = 1;
  for (int i = 0; i < 10000 && ret > 0; i++)
    ret = socket.write(chunk.data(), static_cast<int>(chunk.size()));
  // Either the writability check said no (0) or send reported would-block.
  auto start = std::chrono::steady_clock::now();
  ret = socket.write(chunk.data(), static_cast<int>(chunk.size()));
  EXPECT_LE(ret, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  ::close(peer);
}

TEST(KxSocketTest, LostPeerIsAnErrorNotASignal)
{
  Listener listener;
  KxSocket socket;
  ASSERT_TRUE(socket.connect("127.0.0.1", listener.port(), KxSocket::TCP));
  ::close(listener.accept());
  // With the default action a plain send would kill the process.
  struct sigaction old;
  struct sigaction dfl
  {
  };
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &dfl, &old);
  int ret = 1;
  for (int i = 0; i < 100 && ret > 0; i++)
  {
    ret = socket.write("data", 4);
    usleep(1000);
  }
  sigaction(SIGPIPE, &old, nullptr);
  EXPECT_LT(ret, 0);
}

// The steps of an orderly close: the peer reads the last write and then the
// end of the stream; what the peer still sends is dropped in bounded steps
// that never wait, until its own end. A write after the end is an error
// return, not a signal.
TEST(KxSocketTest, EndsItsSendingAndDropsWhatComesUntilThePeersEnd)
{
  Listener listener;
  KxSocket socket;
  ASSERT_TRUE(socket.connect("127.0.0.1", listener.port(), KxSocket::TCP));
  const int peer = listener.accept();
  ASSERT_GE(peer, 0);
  EXPECT_EQ(socket.write("last", 4), 4);
  ASSERT_TRUE(socket.shutdownSending());
  char buf[16] = {};
  ASSERT_EQ(::recv(peer, buf, sizeof(buf), MSG_WAITALL), 4);
  EXPECT_EQ(std::string(buf, 4), "last");
  EXPECT_EQ(::recv(peer, buf, sizeof(buf), 0), 0) << "no end of the stream";

  struct sigaction old;
  struct sigaction dfl
  {
  };
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &dfl, &old);
  EXPECT_LT(socket.write("more", 4), 0);
  sigaction(SIGPIPE, &old, nullptr);

  const std::vector<char> updates(10000, 'u');
  ASSERT_EQ(::send(peer, updates.data(), updates.size(), 0), ssize_t(updates.size()));
  ASSERT_TRUE(fwtest::waitFor(
      [&]
      {
        int waiting = 0;
        return ::ioctl(socket.getFD(), FIONREAD, &waiting) == 0 && waiting == int(updates.size());
      }));
  EXPECT_EQ(4096, socket.discardReceived(4096));
  EXPECT_EQ(int(updates.size()) - 4096, socket.discardReceived(1 << 20));
  EXPECT_EQ(0, socket.discardReceived(1 << 20)) << "nothing waits, the peer is still there";
  ::close(peer);
  EXPECT_TRUE(fwtest::waitFor([&] { return socket.discardReceived(1 << 20) < 0; }));
}

TEST(KxSocketTest, CloseTwice)
{
  LogCapture log;
  KxSocket socket;
  ASSERT_TRUE(socket.create(KxSocket::UDP));
  EXPECT_TRUE(socket.close());
  EXPECT_FALSE(socket.close());
  EXPECT_TRUE(log.contains("Close UDP socket requires no action"));
}

TEST(KxSocketTest, BindFirstFreePort)
{
  KxSocket first;
  ASSERT_TRUE(first.create(KxSocket::UDP));
  ASSERT_TRUE(first.bindFirstFreePort(20000));
  int taken = ntohs(first.getSockAddrIn()->sin_port);
  EXPECT_GE(taken, 20000);
  EXPECT_EQ(first.getLocalPort(), taken);

  KxSocket second;
  ASSERT_TRUE(second.create(KxSocket::UDP));
  ASSERT_TRUE(second.bindFirstFreePort(taken));
  EXPECT_GT(ntohs(second.getSockAddrIn()->sin_port), taken);

  // Only port 64999 is tried; once it is taken there is no free port.
  KxSocket last;
  ASSERT_TRUE(last.create(KxSocket::UDP));
  last.bindFirstFreePort(64999);
  KxSocket none;
  ASSERT_TRUE(none.create(KxSocket::UDP));
  EXPECT_FALSE(none.bindFirstFreePort(64999));

  LogCapture log;
  KxSocket badHost;
  ASSERT_TRUE(badHost.create(KxSocket::UDP));
  EXPECT_FALSE(badHost.bindFirstFreePort(20000, ""));
  EXPECT_TRUE(log.contains("Couldn't find ip of  to open on"));
}

TEST(KxSocketTest, DatagramsAndTransfer)
{
  KxSocket a;
  KxSocket b;
  ASSERT_TRUE(a.create(KxSocket::UDP));
  ASSERT_TRUE(a.bindFirstFreePort(21000, "127.0.0.1"));
  ASSERT_TRUE(b.create(KxSocket::UDP));
  ASSERT_TRUE(b.bindFirstFreePort(21000, "127.0.0.1"));
  sockaddr_in to = *b.getSockAddrIn();
  EXPECT_EQ(a.sendTo("ping", 4, &to), 4);
  char buf[16];
  sockaddr_in from{};
  EXPECT_EQ(b.recvFrom(buf, sizeof(buf), &from), 4);
  EXPECT_EQ(from.sin_port, a.getSockAddrIn()->sin_port);

  KxSocket moved;
  moved.transfer(&b);
  EXPECT_FALSE(b.isOpen());
  EXPECT_FALSE(b.close());
  EXPECT_TRUE(moved.isOpen());
  EXPECT_EQ(a.sendTo("pong", 4, &to), 4);
  EXPECT_EQ(moved.recvFrom(buf, sizeof(buf), &from), 4);
}

TEST(KxSocketTest, ConnectFromLocalAddress)
{
  Listener listener;
  KxSocket socket;
  ASSERT_TRUE(socket.connect("127.0.0.1", listener.port(), KxSocket::TCP, "127.0.0.1"));
  EXPECT_TRUE(socket.isOpen());
}

TEST(KxNetPacketSenderTcpTest, QueuesWhileTheSocketIsFullAndResumes)
{
  LogCapture log;
  Listener listener;
  KxSocket socket;
  ASSERT_TRUE(socket.connect("127.0.0.1", listener.port(), KxSocket::TCP));
  ASSERT_TRUE(socket.setNonBlock());
  int peer = listener.accept();
  ASSERT_GE(peer, 0);

  KxNetPacketSenderTcp sender;
  sender.setSocket(&socket);
  const int count = 200;
  std::vector<char> body(32000 - 8, 'b');
  KxNetPacket packet;
  packet.setCommand(300);
  packet.dataToBuf(body.data(), static_cast<int>(body.size()));
  packet.finalizePacket();
  ASSERT_EQ(packet.getLength(), 32000);
  for (int i = 0; i < count; i++)
    sender.sendPacket(&packet);
  // One packet too long for the wire is dropped by the sender.
  KxNetPacket tooLong;
  tooLong.setCommand(301);
  std::vector<char> longer(body.size() + 1, 'c');
  tooLong.dataToBuf(longer.data(), static_cast<int>(longer.size()));
  tooLong.finalizePacket();
  sender.sendPacket(&tooLong);

  // The peer is not reading: the socket fills and the rest waits.
  EXPECT_TRUE(sender.sendData());
  EXPECT_GT(sender.getQueuedCount(), 0);

  long received = 0;
  std::thread reader = readUntilClosed(peer, &received);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (sender.getQueuedCount() > 0 && std::chrono::steady_clock::now() < deadline)
    ASSERT_TRUE(sender.sendData());
  EXPECT_EQ(sender.getQueuedCount(), 0);
  socket.close();
  reader.join();
  ::close(peer);
  EXPECT_EQ(received, static_cast<long>(count) * 32000);
  EXPECT_TRUE(
      log.contains("KxNetPacketSenderTcp: getLength for command 301 packet is bad at 32001"));
}

// A held packet is not started while the socket has bytes of the packets
// before it to send, though it has room for it; meanwhile the sender does
// not wait for room (a wait that would end at once, again and again).
TEST(KxNetPacketSenderTcpTest, AHeldPacketWaitsUntilTheSocketHasSentWhatWentBefore)
{
  Listener listener;
  KxSocket socket;
  ASSERT_TRUE(socket.connect("127.0.0.1", listener.port(), KxSocket::TCP));
  ASSERT_TRUE(socket.setNonBlock());
  // Room for all of it while the peer reads nothing: far more than the
  // peer's receive buffer takes.
  const int sendBuffer = 2 << 20;
  ASSERT_EQ(0,
            ::setsockopt(socket.getFD(), SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof(sendBuffer)));
  int peer = listener.accept();
  ASSERT_GE(peer, 0);
  int receiveBuffer = 0;
  socklen_t length = sizeof(receiveBuffer);
  ASSERT_EQ(0, ::getsockopt(peer, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, &length));
  const int count = 4 * receiveBuffer / 32000 + 4;
  ASSERT_LT(count * 32000, sendBuffer / 2);

  KxNetPacketSenderTcp sender;
  sender.setSocket(&socket);
  std::vector<char> body(32000 - 8, 'b');
  KxNetPacket packet;
  packet.setCommand(300);
  packet.dataToBuf(body.data(), static_cast<int>(body.size()));
  packet.finalizePacket();
  for (int i = 0; i < count; i++)
    sender.sendPacket(&packet);
  KxNetPacket held;
  held.setCommand(302);
  held.finalizePacket();
  sender.sendPacket(&held, nullptr, nullptr, true);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (sender.getQueuedCount() > 1 && std::chrono::steady_clock::now() < deadline)
    ASSERT_TRUE(sender.sendData());
  ASSERT_EQ(1, sender.getQueuedCount()) << "the socket did not take the packets before";
  ASSERT_TRUE(sender.sendData());
  EXPECT_EQ(1, sender.getQueuedCount()) << "the held packet went behind unsent bytes";
  EXPECT_FALSE(sender.isWaitingForRoom());
  EXPECT_FALSE(sender.isSocketFull());

  long received = 0;
  std::thread reader = readUntilClosed(peer, &received);
  while (sender.getQueuedCount() > 0 && std::chrono::steady_clock::now() < deadline)
    ASSERT_TRUE(sender.sendData());
  EXPECT_EQ(0, sender.getQueuedCount());
  socket.close();
  reader.join();
  ::close(peer);
  EXPECT_EQ(received, static_cast<long>(count) * 32000 + held.getLength());
}

TEST(KxNetPacketSenderTcpTest, WriteFailureEndsTheConnection)
{
  Listener listener;
  KxSocket socket;
  ASSERT_TRUE(socket.connect("127.0.0.1", listener.port(), KxSocket::TCP));
  ASSERT_TRUE(socket.setNonBlock());
  ::close(listener.accept());
  KxNetPacketSenderTcp sender;
  sender.setSocket(&socket);
  KxNetPacket packet;
  packet.setCommand(300);
  packet.finalizePacket();
  bool ok = true;
  for (int i = 0; i < 200 && ok; i++)
  {
    sender.sendPacket(&packet);
    ok = sender.sendData();
    usleep(1000);
  }
  EXPECT_FALSE(ok);
}
} // namespace
