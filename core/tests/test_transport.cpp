#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "base/KxFunctor.h"
#include "fwtesting/RobotServer.h"
#include "fwtesting/TestUtil.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"
#include "net/KxNetPacketReceiverUdp.h"
#include "net/KxSocket.h"

using fwtest::BodyWriter;
using fwtest::Bytes;
using fwtest::RobotServer;

namespace
{
class Values
{
public:
  Values() : functor(this, &Values::handle) {}
  void handle(KxNetPacket *packet)
  {
    std::lock_guard<std::mutex> lock(myMutex);
    myValues.push_back(packet->bufToUByte4());
  }
  std::vector<uint32_t> values()
  {
    std::lock_guard<std::mutex> lock(myMutex);
    return myValues;
  }
  KxFunctor1C<Values, KxNetPacket *> functor;

private:
  std::mutex myMutex;
  std::vector<uint32_t> myValues;
};

Bytes frame(uint16_t command, uint32_t value)
{
  return fwtest::encodeFrame(command, BodyWriter().u32(value));
}

Bytes join(std::initializer_list<Bytes> parts)
{
  Bytes out;
  for (const Bytes &p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

class TransportTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    command = server.addData("stream");
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(client.blockingConnect("127.0.0.1", server.port(), true, "operator", "secret"));
    conn = server.loggedInConnections().at(0);
    ASSERT_TRUE(client.addHandler("stream", &values.functor));
  }
  void TearDown() override { client.stopRunning(); }

  bool waitForValues(std::vector<uint32_t> expected, bool drive = false)
  {
    bool ok = fwtest::waitFor(
        [&]
        {
          if (drive)
            client.loopOnce();
          return values.values().size() >= expected.size();
        });
    EXPECT_EQ(values.values(), expected);
    return ok;
  }

  fwtest::LogCapture log;
  RobotServer server;
  Values values;
  KxClientBase client;
  uint16_t command = 0;
  int conn = 0;
};

// One fixture, named after each receiver it tests.
class KxNetPacketReceiverTcpTest : public TransportTest
{
};
class KxNetPacketReceiverUdpTest : public TransportTest
{
};

TEST_F(KxNetPacketReceiverTcpTest, BackToBackPacketsAndNoise)
{
  client.runAsync();
  Bytes noise = {0x00, 0xFF, 0x0F, 0x0D, 0x42};
  ASSERT_TRUE(server.sendRaw(conn, join({frame(command, 1), noise, frame(command, 2)})));
  EXPECT_TRUE(waitForValues({1, 2}));
  EXPECT_TRUE(log.contains("Bad char in sync1"));
  EXPECT_TRUE(log.contains("Bad char in sync2 13, returning to sync1"));
}

TEST_F(KxNetPacketReceiverTcpTest, BadChecksumAndBadLengthsAreSkipped)
{
  client.runAsync();
  Bytes badSum = frame(command, 10);
  badSum.back() ^= 0x55;
  Bytes tooShort = {0x0F, 0x0C, 0x07, 0x00};
  Bytes tooLong = {0x0F, 0x0C, 0x01, 0x7D}; // 32001
  ASSERT_TRUE(server.sendRaw(conn, join({badSum, frame(command, 11), tooShort, frame(command, 12),
                                         tooLong, frame(command, 13)})));
  EXPECT_TRUE(waitForValues({11, 12, 13}));
  EXPECT_TRUE(log.contains("bad checksum on packet"));
  EXPECT_TRUE(log.contains("bad packet length, it is 7 which is more than max length of 32000 "
                           "bytes or less than the minimum 8"));
  EXPECT_TRUE(log.contains("bad packet length, it is 32001"));
  EXPECT_TRUE(client.isConnected());
}

TEST_F(KxNetPacketReceiverTcpTest, PacketSplitAcrossReadsIsCompleted)
{
  Bytes whole = frame(command, 77);
  // Driven on this thread: each part is read by its own cycles.
  ASSERT_TRUE(server.sendRaw(conn, Bytes(whole.begin(), whole.begin() + 3)));
  for (int i = 0; i < 5; i++)
    client.loopOnce();
  ASSERT_TRUE(server.sendRaw(conn, Bytes(whole.begin() + 3, whole.begin() + 9)));
  for (int i = 0; i < 5; i++)
    client.loopOnce();
  EXPECT_TRUE(values.values().empty());
  ASSERT_TRUE(server.sendRaw(conn, Bytes(whole.begin() + 9, whole.end())));
  EXPECT_TRUE(waitForValues({77}, true));
}

TEST_F(KxNetPacketReceiverTcpTest, BadFramesCountTowardTheCycleBudget)
{
  // A stream of broken frames holds a cycle no longer than good ones do:
  // the good frame behind them waits for later cycles.
  client.setReceiveBudget(10, 0);
  Bytes badSum = frame(command, 1);
  badSum.back() ^= 0x55;
  Bytes stream;
  for (int i = 0; i < 200; ++i)
    stream.insert(stream.end(), badSum.begin(), badSum.end());
  const Bytes good = frame(command, 99);
  stream.insert(stream.end(), good.begin(), good.end());
  ASSERT_TRUE(server.sendRaw(conn, stream));
  client.loopOnce();
  EXPECT_TRUE(values.values().empty());
  EXPECT_TRUE(waitForValues({99}, true));
  EXPECT_TRUE(client.isConnected());
}

TEST_F(KxNetPacketReceiverUdpTest, BadDatagramsAreDroppedAndGoodOnesFollow)
{
  ASSERT_TRUE(server.waitFor([&] { return server.isUdpConfirmed(conn); }));
  client.runAsync();
  Bytes good = frame(command, 5);
  Bytes longField = good;
  longField[2] = static_cast<uint8_t>(good.size() + 40);
  Bytes shortField = good;
  shortField[2] = static_cast<uint8_t>(good.size() - 1);
  Bytes badSum = good;
  badSum.back() ^= 1;
  Bytes tiny = {0x0F, 0x0C, 0x04, 0x00};
  for (const Bytes &d : {longField, shortField, badSum, tiny})
    ASSERT_TRUE(server.sendUdpRaw(conn, d));
  ASSERT_TRUE(server.sendUdpRaw(conn, good));
  EXPECT_TRUE(waitForValues({5}));
  EXPECT_EQ(log.count("dropped datagram"), 3u);
  EXPECT_TRUE(log.contains("packet length 52 not equal to udp packet length 12"));
  EXPECT_TRUE(log.contains("KxNetPacketReceiverUdp::receivePacket: bad packet, bad checksum"));
  EXPECT_TRUE(client.isConnected());
}

TEST_F(KxNetPacketReceiverUdpTest, DroppedDatagramsCountTowardTheCycleBudget)
{
  ASSERT_TRUE(server.waitFor([&] { return server.isUdpConfirmed(conn); }));
  client.setReceiveBudget(10, 0);
  Bytes badSum = frame(command, 1);
  badSum.back() ^= 1;
  Bytes tiny = {0x0F, 0x0C, 0x04, 0x00};
  for (int i = 0; i < 20; ++i)
  {
    ASSERT_TRUE(server.sendUdpRaw(conn, badSum));
    ASSERT_TRUE(server.sendUdpRaw(conn, tiny));
  }
  ASSERT_TRUE(server.sendUdpRaw(conn, frame(command, 99)));
  client.loopOnce();
  EXPECT_TRUE(values.values().empty());
  EXPECT_TRUE(waitForValues({99}, true));
}

TEST_F(KxNetPacketReceiverUdpTest, DatagramFromAnotherAddressIsBogus)
{
  client.runAsync();
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<uint16_t>(client.getOwnUdpPort()));
  Bytes data = frame(command, 9);
  ASSERT_EQ(
      ::sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof(to)),
      static_cast<ssize_t>(data.size()));
  ::close(fd);
  EXPECT_TRUE(log.waitFor("Bogus UDP packet from 127.0.0.1"));
  EXPECT_TRUE(values.values().empty());
}
// A read takes several waiting datagrams, and the socket is not read once
// more only to find it empty: a call that hands on k datagrams reads at
// most k / READ_BATCH + 1 times, not k + 1.
TEST(KxNetPacketReceiverUdpReads, SeveralDatagramsARead)
{
  KxSocket socket;
  ASSERT_TRUE(socket.create(KxSocket::UDP) && socket.bindFirstFreePort(20000, "127.0.0.1") &&
              socket.setNonBlock());
  std::vector<uint32_t> values;
  std::vector<uint16_t> fromPorts;
  struct Handler
  {
    std::vector<uint32_t> *values;
    std::vector<uint16_t> *fromPorts;
    void handle(KxNetPacket *packet, sockaddr_in *from)
    {
      values->push_back(packet->bufToUByte4());
      fromPorts->push_back(ntohs(from->sin_port));
    }
  } handler{&values, &fromPorts};
  KxFunctor2C<Handler, KxNetPacket *, sockaddr_in *> functor(&handler, &Handler::handle);
  KxNetPacketReceiverUdp receiver;
  receiver.setSocket(&socket);
  receiver.setProcessPacketCB(&functor);

  const int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(sender, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = socket.getSockAddrIn()->sin_port;
  const std::vector<uint32_t> sent = {10, 11, 12, 13, 14, 15};
  for (uint32_t value : sent)
  {
    const Bytes data = frame(7, value);
    ASSERT_EQ(::sendto(sender, data.data(), data.size(), 0, reinterpret_cast<sockaddr *>(&to),
                       sizeof(to)),
              static_cast<ssize_t>(data.size()));
  }
  sockaddr_in own{};
  socklen_t ownLength = sizeof(own);
  ASSERT_EQ(::getsockname(sender, reinterpret_cast<sockaddr *>(&own), &ownLength), 0);

  int calls = 0;
  EXPECT_TRUE(fwtest::waitFor(
      [&]
      {
        ++calls;
        EXPECT_TRUE(receiver.receivePacket());
        return values.size() >= sent.size();
      }));
  ::close(sender);
  EXPECT_EQ(values, sent);
  EXPECT_EQ(fromPorts, std::vector<uint16_t>(sent.size(), ntohs(own.sin_port)));
  EXPECT_LE(socket.getReadCalls(),
            calls + int(sent.size()) / int(KxNetPacketReceiverUdp::READ_BATCH));
}

} // namespace
