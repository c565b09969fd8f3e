#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include "devices/KxDeviceCreators.h"
#include "devices/KxSerialConnection.h"
#include "devices/KxSystemStatus.h"
#include "devices/KxTcpConnection.h"
#include "fwtesting/TestUtil.h"
#include "net/KxBasePacket.h"

namespace
{

// A listening socket on 127.0.0.1 with an ephemeral port.
int listenLoopback(int *port)
{
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sin;
  memset(&sin, 0, sizeof(sin));
  sin.sin_family = AF_INET;
  sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sin.sin_port = 0;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&sin), sizeof(sin)) != 0 ||
      listen(fd, 1) != 0)
    return -1;
  socklen_t len = sizeof(sin);
  getsockname(fd, reinterpret_cast<sockaddr *>(&sin), &len);
  *port = ntohs(sin.sin_port);
  return fd;
}

// Accepts one client and echoes what it sends until the client closes or
// stopAfter bytes were echoed; then closes.
class EchoServer
{
public:
  explicit EchoServer(size_t stopAfter = SIZE_MAX)
  {
    myListen = listenLoopback(&myPort);
    myThread = std::thread(
        [this, stopAfter]
        {
          int client = accept(myListen, nullptr, nullptr);
          if (client < 0)
            return;
          size_t echoed = 0;
          char buf[4096];
          while (echoed < stopAfter)
          {
            ssize_t n = recv(client, buf, sizeof(buf), 0);
            if (n <= 0)
              break;
            send(client, buf, (size_t)n, MSG_NOSIGNAL);
            echoed += (size_t)n;
          }
          close(client);
        });
  }
  ~EchoServer()
  {
    shutdown(myListen, SHUT_RDWR);
    myThread.join();
    close(myListen);
  }
  int port() const { return myPort; }

private:
  int myListen = -1;
  int myPort = 0;
  std::thread myThread;
};

// Reads until want bytes arrived or the deadline passed.
std::string readFor(KxDeviceConnection &conn, size_t want, int msDeadline)
{
  std::string got;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(msDeadline);
  char buf[256];
  while (got.size() < want && std::chrono::steady_clock::now() < end)
  {
    int n = conn.read(buf, (unsigned)std::min(sizeof(buf), want - got.size()), 50);
    if (n < 0)
      break;
    got.append(buf, (size_t)n);
  }
  return got;
}

} // namespace

TEST(KxDeviceConnectionTest, StatusTexts)
{
  const char *texts[] = {"never opened", "open", "open failed", "closed", "closed on error"};
  for (int i = 1; i <= 5; ++i)
    EXPECT_STREQ(KxDeviceConnection::getStatusText(i), texts[i - 1]);
  EXPECT_EQ(KxDeviceConnection::getStatusText(0), nullptr);
  EXPECT_EQ(KxDeviceConnection::getStatusText(6), nullptr);

  KxSerialConnection serial;
  KxTcpConnection tcp;
  EXPECT_EQ(serial.getStatus(), 1);
  EXPECT_EQ(tcp.getStatus(), 1);
  EXPECT_STREQ(serial.getPortType(), "serial");
  EXPECT_STREQ(KxSerialConnection(true).getPortType(), "serial422");
  EXPECT_STREQ(tcp.getPortType(), "tcp");
  EXPECT_STREQ(serial.getPortName(), "Unknown port name");
  EXPECT_STREQ(serial.getDeviceType(), "Unknown device type");
  EXPECT_STREQ(serial.getStatusMessage(3), "Baud rate invalid, could not set baud on serial port.");
  EXPECT_STREQ(serial.getStatusMessage(6), "");
  EXPECT_STREQ(tcp.getStatusMessage(2), "Could not find host.");
  EXPECT_STREQ(tcp.getStatusMessage(5), "");
  EXPECT_FALSE(serial.isTimeStamping());
  EXPECT_FALSE(tcp.isTimeStamping());
  KxTime before;
  KxTime read = tcp.getTimeRead(7);
  EXPECT_GE(before.elapsedMsec(read), 0);
  EXPECT_LT(before.elapsedMsec(read), 1000);
}

TEST(KxDeviceConnectionTest, TcpDeviceAgainstEchoServer)
{
  EchoServer server(8);
  KxTcpConnection conn;
  conn.setPort("127.0.0.1", server.port());
  EXPECT_EQ(std::string(conn.getPortName()), "127.0.0.1:" + std::to_string(server.port()));
  ASSERT_TRUE(conn.openSimple());
  EXPECT_EQ(conn.getStatus(), 2);

  EXPECT_EQ(conn.write("hello", 5), 5);
  EXPECT_EQ(readFor(conn, 5, 5000), "hello");

  KxBasePacket empty(16);
  EXPECT_EQ(conn.writePacket(&empty), 0);
  EXPECT_EQ(conn.writePacket(nullptr), 0);
  KxBasePacket packet(16);
  packet.uByteToBuf(7);
  packet.uByteToBuf(9);
  ASSERT_EQ(conn.writePacket(&packet), 2);
  EXPECT_EQ(readFor(conn, 2, 5000), std::string("\x07\x09", 2));

  // Nothing more to read: the read waits its time and gives 0.
  char buf[4];
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(conn.read(buf, 4, 100), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));

  // The server hangs up after 8 bytes.
  EXPECT_EQ(conn.write("x", 1), 1);
  EXPECT_EQ(readFor(conn, 1, 5000), "x");
  int got = 0;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((got = conn.read(buf, 4, 100)) == 0 && std::chrono::steady_clock::now() < end)
    ;
  EXPECT_EQ(got, -1);
  EXPECT_EQ(conn.getStatus(), 5);
  conn.close();
  EXPECT_EQ(conn.getStatus(), 4);
  EXPECT_EQ(conn.read(buf, 4, 0), -1);
  EXPECT_EQ(conn.write("y", 1), -1);
}

TEST(KxDeviceConnectionTest, TcpRefusedAndHostDefaults)
{
  int port = 0;
  int fd = listenLoopback(&port);
  ASSERT_GE(fd, 0);
  close(fd); // nothing listens there now

  KxTcpConnection conn;
  EXPECT_EQ(conn.open("127.0.0.1", port), 4);
  EXPECT_EQ(conn.getStatus(), 3);
  EXPECT_STREQ(conn.getStatusMessage(4), "Connection refused.");

  KxTcpConnection defaults;
  defaults.setPort(nullptr, 8101);
  EXPECT_STREQ(defaults.getHost(), "localhost");
  EXPECT_STREQ(defaults.getPortName(), "localhost:8101");
}

TEST(KxDeviceConnectionTest, SerialOverPseudoTerminal)
{
  int master = -1;
  int slave = -1;
  char name[256];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);

  KxSerialConnection conn;
  ASSERT_EQ(conn.open(name), 0);
  EXPECT_EQ(conn.getStatus(), 2);
  EXPECT_STREQ(conn.getPortName(), name);
  EXPECT_EQ(conn.open(name), 5);
  EXPECT_STREQ(conn.getStatusMessage(5), "Serial port already open.");

  // Device to us.
  ASSERT_EQ(write(master, "xyz", 3), 3);
  char buf[8];
  auto start = std::chrono::steady_clock::now();
  int n = conn.read(buf, 3, 2000);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(std::string(buf, 3), "xyz");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  EXPECT_EQ(conn.read(buf, 3, 0), 0);

  // Us to the device.
  ASSERT_EQ(conn.write("abc", 3), 3);
  std::string echoed;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (echoed.size() < 3 && std::chrono::steady_clock::now() < end)
  {
    pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 100) > 0)
    {
      ssize_t got = read(master, buf, sizeof(buf));
      if (got > 0)
        echoed.append(buf, (size_t)got);
    }
  }
  EXPECT_EQ(echoed, "abc");

  EXPECT_TRUE(conn.close());
  EXPECT_EQ(conn.getStatus(), 4);
  EXPECT_EQ(conn.read(buf, 1, 0), -1);
  EXPECT_EQ(conn.write("a", 1), -1);
  EXPECT_TRUE(conn.close());
  close(slave);
  close(master);
}

TEST(KxDeviceConnectionTest, MissingSerialPortFails)
{
  fwtest::TempDir dir;
  KxSerialConnection conn;
  int result = conn.open(dir.file("no_such_port").c_str());
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(conn.getStatusMessage(result), "Could not open serial port.");
  EXPECT_EQ(conn.getStatus(), 1); // a port that never opened
  EXPECT_FALSE(conn.openSimple());

  KxSerialConnection badBaud;
  int master = -1;
  int slave = -1;
  char name[256];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  badBaud.setBaud(12345);
  EXPECT_EQ(badBaud.open(name), 3);
  EXPECT_EQ(badBaud.getStatus(), 3);
  close(slave);
  close(master);
}

TEST(KxDeviceConnectionTest, Creators)
{
  struct Case
  {
    const char *given;
    const char *port;
  };
  for (const Case &c : {Case{"com3", "COM3"}, Case{"Com16", "COM16"}, Case{"com17", "com17"},
                        Case{"/dev/ttyUSB0", "/dev/ttyUSB0"}, Case{nullptr, ""}})
  {
    std::unique_ptr<KxDeviceConnection> conn(
        KxDeviceCreators::makeSerialConnection(c.given, "ignored", "test "));
    auto *serial = dynamic_cast<KxSerialConnection *>(conn.get());
    ASSERT_NE(serial, nullptr);
    EXPECT_STREQ(serial->getPort(), c.port);
    EXPECT_STREQ(serial->getPortType(), "serial");
    EXPECT_EQ(serial->getStatus(), 1); // not opened
  }
  std::unique_ptr<KxDeviceConnection> rs422(
      KxDeviceCreators::makeSerial422Connection("COM2", nullptr, ""));
  EXPECT_STREQ(rs422->getPortType(), "serial422");
  EXPECT_STREQ(rs422->getPortName(), "COM2");
  std::unique_ptr<KxDeviceConnection> tcp(KxDeviceCreators::makeTcpConnection("robot", "8101", ""));
  EXPECT_STREQ(tcp->getPortName(), "robot:8101");
  EXPECT_EQ(tcp->getStatus(), 1);

  EXPECT_EQ(KxSerialConnection::devicePath("COM1"), "/dev/ttyS0");
  EXPECT_EQ(KxSerialConnection::devicePath("COM16"), "/dev/ttyS15");
  EXPECT_EQ(KxSerialConnection::devicePath("COM17"), "COM17");
  EXPECT_EQ(KxSerialConnection::devicePath("/dev/ttyACM0"), "/dev/ttyACM0");
}

TEST(KxSystemStatusTest, InitialValuesAndFunctors)
{
  EXPECT_DOUBLE_EQ(KxSystemStatus::getUsagePercent(), -1.0);
  EXPECT_EQ(KxSystemStatus::getUptime(), 0u);
  EXPECT_EQ(KxSystemStatus::getProgramUptime(), 0u);
  EXPECT_DOUBLE_EQ(KxSystemStatus::getUptimeHours(), 0.0);
  EXPECT_EQ(KxSystemStatus::getValueA1(), -1);
  EXPECT_EQ(KxSystemStatus::getValueA2(), -1);
  EXPECT_TRUE(KxSystemStatus::hasValueA1());
  EXPECT_EQ(KxSystemStatus::getValueB1(), -1);
  EXPECT_EQ(KxSystemStatus::getValueB2(), -1);
  EXPECT_EQ(KxSystemStatus::getValueB3(), -1);

  EXPECT_DOUBLE_EQ(KxSystemStatus::getUsagePercentFunctor()->invokeWithResult(), -1.0);
  EXPECT_EQ(KxSystemStatus::getUptimeFunctor()->invokeWithResult(), 0u);
  EXPECT_EQ(KxSystemStatus::getProgramUptimeFunctor()->invokeWithResult(), 0u);
  EXPECT_DOUBLE_EQ(KxSystemStatus::getUptimeHoursFunctor()->invokeWithResult(), 0.0);
  EXPECT_TRUE(KxSystemStatus::hasValueA1Functor()->invokeWithResult());
  for (KxRetFunctor<int> *f :
       {KxSystemStatus::getValueA1Functor(), KxSystemStatus::getValueA2Functor(),
        KxSystemStatus::getValueB1Functor(), KxSystemStatus::getValueB2Functor(),
        KxSystemStatus::getValueB3Functor()})
    EXPECT_EQ(f->invokeWithResult(), -1);
}
