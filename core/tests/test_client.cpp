#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/KxFunctor.h"
#include "base/KxThread.h"
#include "fwtesting/RobotServer.h"
#include "fwtesting/TestUtil.h"
#include "net/KxClientBase.h"
#include "net/KxClientData.h"
#include "net/KxNetPacket.h"

using fwtest::BodyReader;
using fwtest::BodyWriter;
using fwtest::Bytes;
using fwtest::RobotServer;

namespace
{
/// Exposes the TCP socket, to read its options.
class TestClient : public KxClientBase
{
public:
  int tcpFd() { return myTcpSocket.getFD(); }
};

/// A packet handler that records what it was given and on which thread.
class ClientRecorder
{
public:
  struct Got
  {
    uint16_t command;
    int arrival;
    Bytes body;
    KxThread *thread;
  };
  ClientRecorder() : functor(this, &ClientRecorder::handle) {}
  void handle(KxNetPacket *packet)
  {
    std::lock_guard<std::mutex> lock(myMutex);
    const uint8_t *b = reinterpret_cast<const uint8_t *>(packet->getBuf());
    Got got{
        packet->getCommand(), packet->getArrival(),
        Bytes(b + packet->getReadLength(), b + packet->getReadLength() + packet->getDataLength()),
        KxThread::self()};
    myGot.push_back(got);
  }
  std::vector<Got> got()
  {
    std::lock_guard<std::mutex> lock(myMutex);
    return myGot;
  }
  size_t count()
  {
    std::lock_guard<std::mutex> lock(myMutex);
    return myGot.size();
  }
  KxFunctor1C<ClientRecorder, KxNetPacket *> functor;

private:
  std::mutex myMutex;
  std::vector<Got> myGot;
};

class ClientCounter
{
public:
  ClientCounter() : functor(this, &ClientCounter::hit) {}
  void hit() { count++; }
  std::atomic<int> count{0};
  KxFunctorC<ClientCounter> functor;
};

class KxClientBaseTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    RobotServer::DataEntry update;
    update.name = "update";
    update.description = "robot state";
    update.argDescription = "none";
    update.retDescription = "pose";
    update.group = "Status";
    update.flags = "RETURN_SINGLE|SLOW";
    updateCommand = server.addData(update);
    gotoCommand = server.addData("gotoPose", "drive to a pose");
    server.onRequest("update",
                     [this](const RobotServer::Request &, Bytes &reply)
                     {
                       reply = BodyWriter().u32(static_cast<uint32_t>(++updates));
                       return true;
                     });
    server.onRequest("gotoPose",
                     [](const RobotServer::Request &request, Bytes &reply)
                     {
                       reply = request.body;
                       return true;
                     });
    ASSERT_TRUE(server.start());
  }

  bool connect(KxClientBase &client, const char *password = "secret")
  {
    return client.blockingConnect("127.0.0.1", server.port(), true, "operator", password);
  }

  int onlyConnection()
  {
    std::vector<int> ids = server.loggedInConnections();
    return ids.empty() ? 0 : ids.back();
  }

  fwtest::LogCapture log;
  RobotServer server;
  uint16_t updateCommand = 0;
  uint16_t gotoCommand = 0;
  std::atomic<int> updates{0};
};

TEST_F(KxClientBaseTest, LoginSendsDigestAndSetsUpUdp)
{
  KxClientBase client;
  ASSERT_TRUE(connect(client));
  EXPECT_TRUE(client.isConnected());
  EXPECT_TRUE(client.isUdpConfirmedFrom());
  EXPECT_TRUE(client.isUdpConfirmedTo());
  EXPECT_FALSE(client.isTcpOnlyToServer());

  int conn = onlyConnection();
  auto logins = server.received(conn, 2);
  ASSERT_EQ(logins.size(), 1u);
  BodyReader login(logins[0].body);
  EXPECT_EQ(login.u16(), client.getOwnUdpPort());
  EXPECT_EQ(login.str(), "operator");
  EXPECT_EQ(login.bytes(16), server.expectedDigest());
  EXPECT_EQ(login.str(), "");
  EXPECT_EQ(login.u8(), 0);
  EXPECT_EQ(login.remaining(), 0u);
  EXPECT_TRUE(server.waitFor([&] { return server.isUdpConfirmed(conn); }));
  for (const std::string &line : log.lines())
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST_F(KxClientBaseTest, DigestOfEmptyPasswordIsDigestOfChallenge)
{
  server.login().password = "";
  server.login().challenge = "abc";
  // RFC 1321 digest of "abc".
  const Bytes abc = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                     0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
  EXPECT_EQ(server.expectedDigest(), abc);
  KxClientBase client;
  ASSERT_TRUE(connect(client, nullptr));
  auto logins = server.received(onlyConnection(), 2);
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(Bytes(logins[0].body.begin() + 2 + 9, logins[0].body.begin() + 2 + 9 + 16), abc);
}

TEST_F(KxClientBaseTest, RejectionsCarryReasonAndText)
{
  struct Case
  {
    int reason;
    const char *text;
    const char *message;
  } cases[] = {
      {1, "no", "Server rejected connection because of bad user/password"},
      {2, "central.example", "since it is using the centralserver at central.example"},
      {3, "odd",
       "Server rejected for bad reason (3 should be from client side... it reported 'odd')"},
      {4, "old", "Server rejected client because client using wrong protocol version."},
      {9, "why", "Server rejected connection for unknown reason 9 'why'"},
  };
  for (const Case &c : cases)
  {
    server.setRejection(c.reason, c.text);
    log.clear();
    KxClientBase client;
    EXPECT_FALSE(connect(client)) << c.reason;
    EXPECT_TRUE(client.wasRejected()) << c.reason;
    EXPECT_EQ(client.getRejected(), c.reason);
    EXPECT_STREQ(client.getRejectedString(), c.text);
    EXPECT_TRUE(log.contains(c.message)) << c.message;
  }
}

TEST_F(KxClientBaseTest, WrongPasswordIsRefused)
{
  KxClientBase client;
  EXPECT_FALSE(connect(client, "guess"));
  EXPECT_TRUE(client.wasRejected());
  EXPECT_EQ(client.getRejected(), 1);
  EXPECT_FALSE(client.requestOnce("update"));
}

TEST_F(KxClientBaseTest, EnforcedProtocolVersion)
{
  KxClientBase sameButCase;
  sameButCase.enforceProtocolVersion("5mtx");
  server.login().protocolVersion = "5mtx";
  EXPECT_TRUE(connect(sameButCase));

  server.login().protocolVersion = "5MTX";
  KxClientBase other;
  other.enforceProtocolVersion("4MTX");
  EXPECT_FALSE(connect(other));
  EXPECT_EQ(other.getRejected(), 3);
  EXPECT_STREQ(other.getRejectedString(),
               "Client rejecting server, since server protocol version does not match");
}

TEST_F(KxClientBaseTest, ServerWithoutUdpGivesTcpOnly)
{
  server.setUdpMode(RobotServer::UdpMode::None);
  KxClientBase client;
  ASSERT_TRUE(connect(client));
  EXPECT_TRUE(client.isTcpOnlyToServer());
  EXPECT_TRUE(client.isTcpOnlyFromServer());
  EXPECT_TRUE(log.contains("Client now connected to server (tcp only)."));
}

TEST_F(KxClientBaseTest, BlockedUdpFallsBackToTcp)
{
  server.setUdpMode(RobotServer::UdpMode::Blocked);
  ClientRecorder recorder;
  KxClientBase client;
  client.setConnectTimeoutTime(1);
  ASSERT_TRUE(connect(client));
  EXPECT_TRUE(client.isTcpOnlyToServer());
  EXPECT_TRUE(client.isTcpOnlyFromServer());
  EXPECT_TRUE(log.contains("Didn't get confirmation of UDP from server, switching to TCP."));
  EXPECT_TRUE(log.contains("Didn't get confirmation of UDP to server, switching to TCP."));
  int conn = onlyConnection();
  EXPECT_TRUE(server.waitFor([&] { return server.isTcpOnly(conn); }));

  // Once-requests over UDP now go over TCP.
  ASSERT_TRUE(client.addHandler("gotoPose", &recorder.functor));
  client.runAsync();
  KxNetPacket packet;
  packet.uByte4ToBuf(77);
  ASSERT_TRUE(client.requestOnceUdp("gotoPose", &packet));
  ASSERT_TRUE(fwtest::waitFor([&] { return recorder.count() == 1; }));
  EXPECT_FALSE(server.received(conn, gotoCommand).at(0).udp);
}

TEST_F(KxClientBaseTest, DataListMapsNamesAndNumbers)
{
  KxClientBase client;
  ASSERT_TRUE(connect(client));
  EXPECT_TRUE(client.hasDataList());
  EXPECT_TRUE(client.hasArgRetList());
  EXPECT_TRUE(client.hasGroupAndFlagsList());
  EXPECT_TRUE(client.dataExists("update"));
  EXPECT_FALSE(client.dataExists("Update"));
  EXPECT_EQ(client.findCommandFromName("update"), updateCommand);
  EXPECT_EQ(client.findCommandFromName("gotoPose"), gotoCommand);
  EXPECT_EQ(client.findCommandFromName("missing"), 0u);
  EXPECT_TRUE(log.contains("Finding command for \"missing\" but no data with that name exists"));
  EXPECT_STREQ(client.getName(updateCommand), "update");
  EXPECT_EQ(client.getName(999), nullptr);

  struct Visit
  {
    void visit(KxClientData *data)
    {
      if (std::strcmp(data->getName(), "update") != 0)
        return;
      description = data->getDescription();
      arg = data->getArgumentDescription();
      ret = data->getReturnDescription();
      group = data->getCommandGroup();
      flags = data->getDataFlagsString();
      slow = data->hasDataFlag("SLOW");
    }
    std::string description, arg, ret, group, flags;
    bool slow = false;
  } visit;
  KxFunctor1C<Visit, KxClientData *> functor(&visit, &Visit::visit);
  client.forEachData(&functor);
  EXPECT_EQ(visit.description, "robot state");
  EXPECT_EQ(visit.arg, "none");
  EXPECT_EQ(visit.ret, "pose");
  EXPECT_EQ(visit.group, "Status");
  EXPECT_EQ(visit.flags, "RETURN_SINGLE|SLOW");
  EXPECT_TRUE(visit.slow);
}

TEST_F(KxClientBaseTest, RequestBodiesOnTheWire)
{
  KxClientBase client;
  EXPECT_FALSE(client.requestOnce("update")); // before any connection
  ASSERT_TRUE(connect(client));
  int conn = onlyConnection();

  KxNetPacket args;
  args.uByte2ToBuf(0xBEEF);
  args.strToBuf("x");
  ASSERT_TRUE(client.request("update", 500, &args));
  ASSERT_TRUE(client.requestStop("update"));
  ASSERT_TRUE(client.requestOnceWithString("gotoPose", "dock"));
  EXPECT_FALSE(client.requestOnce("missing"));
  EXPECT_FALSE(client.request("missing", 100));
  EXPECT_TRUE(log.contains("Requesting data for \"missing\", but it doesn't exist"));
  EXPECT_FALSE(client.requestStop("missing"));
  EXPECT_FALSE(client.requestOnceWithString("missing", "x"));
  // Drive the cycle on this thread until everything is out.
  ASSERT_TRUE(fwtest::waitFor(
      [&]
      {
        client.loopOnce();
        return server.received(conn, gotoCommand).size() == 1;
      }));

  auto periodic = server.received(conn, 129);
  ASSERT_EQ(periodic.size(), 1u);
  Bytes expected = {static_cast<uint8_t>(updateCommand & 0xff),
                    static_cast<uint8_t>(updateCommand >> 8),
                    0xF4,
                    0x01,
                    0x00,
                    0x00,
                    0xEF,
                    0xBE,
                    'x',
                    0x00};
  EXPECT_EQ(periodic[0].body, expected);
  auto stop = server.received(conn, 130);
  ASSERT_EQ(stop.size(), 1u);
  EXPECT_EQ(stop[0].body, (Bytes{static_cast<uint8_t>(updateCommand & 0xff),
                                 static_cast<uint8_t>(updateCommand >> 8)}));
  EXPECT_EQ(server.received(conn, gotoCommand)[0].body, (Bytes{'d', 'o', 'c', 'k', 0}));
  // Nothing was sent for the unknown names.
  size_t stops = 0;
  for (const auto &r : server.received())
    stops += r.command == 130 ? 1 : 0;
  EXPECT_EQ(stops, 1u);
}

TEST_F(KxClientBaseTest, OversizedPacketIsRefused)
{
  KxClientBase client;
  ASSERT_TRUE(connect(client));
  KxNetPacket big;
  std::vector<char> body(32000 - 8, 'a');
  std::vector<char> longer(body.size() + 1, 'a');
  big.dataToBuf(body.data(), static_cast<int>(body.size()));
  EXPECT_TRUE(client.requestOnce("gotoPose", &big));
  KxNetPacket tooBig;
  tooBig.dataToBuf(longer.data(), static_cast<int>(longer.size()));
  EXPECT_FALSE(client.requestOnce("gotoPose", &tooBig));
  EXPECT_TRUE(log.contains("setupPacket packet for command gotoPose packet is bad at 32001"));
  int conn = onlyConnection();
  ASSERT_TRUE(fwtest::waitFor(
      [&]
      {
        client.loopOnce();
        return server.received(conn, gotoCommand).size() == 1;
      }));
  EXPECT_EQ(server.received(conn, gotoCommand)[0].body.size(), body.size());
}

TEST_F(KxClientBaseTest, HandlersRunOnTheClientThreadInOrder)
{
  ClientRecorder first;
  ClientRecorder second;
  KxClientBase client;
  ASSERT_TRUE(connect(client));
  EXPECT_FALSE(client.addHandler("missing", nullptr));
  EXPECT_FALSE(client.addHandler(nullptr, nullptr));
  std::vector<int> order;
  std::mutex orderMutex;
  struct Tag
  {
    ClientRecorder *recorder;
    std::vector<int> *order;
    std::mutex *mutex;
    int tag;
    void handle(KxNetPacket *packet)
    {
      {
        std::lock_guard<std::mutex> lock(*mutex);
        order->push_back(tag);
      }
      recorder->handle(packet);
    }
  } tagA{&first, &order, &orderMutex, 1}, tagB{&second, &order, &orderMutex, 2};
  KxFunctor1C<Tag, KxNetPacket *> fa(&tagA, &Tag::handle);
  KxFunctor1C<Tag, KxNetPacket *> fb(&tagB, &Tag::handle);
  ASSERT_TRUE(client.addHandler("gotoPose", &fa));
  ASSERT_TRUE(client.addHandler("gotoPose", &fb));
  client.runAsync();

  KxNetPacket packet;
  packet.uByte4ToBuf(0x01020304);
  ASSERT_TRUE(client.requestOnce("gotoPose", &packet));
  ASSERT_TRUE(fwtest::waitFor([&] { return second.count() == 1; }));
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  for (ClientRecorder *r : {&first, &second})
  {
    auto got = r->got().at(0);
    // Each handler sees the packet from the start of its body.
    EXPECT_EQ(got.body, (Bytes{0x04, 0x03, 0x02, 0x01}));
    EXPECT_EQ(got.thread, static_cast<KxThread *>(&client));
    EXPECT_EQ(got.arrival, KxNetPacket::TCP);
  }

  ASSERT_TRUE(client.remHandler("gotoPose", &fa));
  ASSERT_TRUE(client.requestOnce("gotoPose", &packet));
  ASSERT_TRUE(fwtest::waitFor([&] { return second.count() == 2; }));
  EXPECT_EQ(first.count(), 1u);
}

TEST_F(KxClientBaseTest, HandlerRemovingItselfDoesNotStopThePass)
{
  ClientRecorder after;
  KxClientBase client;
  ASSERT_TRUE(connect(client));
  struct SelfRemover
  {
    KxClientBase *client;
    KxFunctor1<KxNetPacket *> *self = nullptr;
    int calls = 0;
    void handle(KxNetPacket *)
    {
      calls++;
      client->remHandler("gotoPose", self);
    }
  } remover{&client};
  KxFunctor1C<SelfRemover, KxNetPacket *> fr(&remover, &SelfRemover::handle);
  remover.self = &fr;
  ASSERT_TRUE(client.addHandler("gotoPose", &fr));
  ASSERT_TRUE(client.addHandler("gotoPose", &after.functor));
  client.runAsync();
  ASSERT_TRUE(client.requestOnce("gotoPose"));
  ASSERT_TRUE(fwtest::waitFor([&] { return after.count() == 1; }));
  ASSERT_TRUE(client.requestOnce("gotoPose"));
  ASSERT_TRUE(fwtest::waitFor([&] { return after.count() == 2; }));
  EXPECT_EQ(remover.calls, 1);
}

TEST_F(KxClientBaseTest, IntervalRequestDeliversRepeatedlyUntilStopped)
{
  ClientRecorder recorder;
  KxClientBase client;
  ASSERT_TRUE(connect(client));
  ASSERT_TRUE(client.addHandler("update", &recorder.functor));
  client.runAsync();
  int conn = onlyConnection();
  ASSERT_TRUE(client.request("update", 10));
  ASSERT_TRUE(fwtest::waitFor([&] { return recorder.count() >= 3; }));
  auto got = recorder.got();
  EXPECT_EQ(BodyReader(got[0].body).u32() + 2, BodyReader(got[2].body).u32());
  ASSERT_TRUE(client.requestStop("update"));
  EXPECT_TRUE(server.waitFor([&] { return server.subscriptionCount(conn) == 0; }));
}

TEST_F(KxClientBaseTest, RequestOfACycleCallbackIsWrittenInThatCycle)
{
  // A callback of the cycle asks once; that one cycle writes the request,
  // so a caller waiting on the sockets need not run another for it.
  KxClientBase client;
  ASSERT_TRUE(connect(client));
  struct Asker
  {
    KxClientBase *client;
    int asked = 0;
    void hit()
    {
      if (asked++ == 0)
        client->requestOnce("gotoPose");
    }
  } asker{&client};
  KxFunctorC<Asker> functor(&asker, &Asker::hit);
  client.addCycleCallback(&functor);
  client.loopOnce();
  EXPECT_EQ(client.getTcpQueuedCount(), 0);
  EXPECT_TRUE(server.waitForReceived(onlyConnection(), gotoCommand));
  client.remCycleCallback(&functor);
}

TEST_F(KxClientBaseTest, UdpRequestsAndUdpData)
{
  ClientRecorder recorder;
  KxClientBase client;
  ASSERT_TRUE(connect(client));
  ASSERT_TRUE(client.addHandler("gotoPose", &recorder.functor));
  ASSERT_TRUE(client.addHandler("update", &recorder.functor));
  client.runAsync();
  int conn = onlyConnection();

  KxNetPacket packet;
  packet.uByteToBuf(5);
  packet.uByteToBuf(6);
  ASSERT_TRUE(client.requestOnceUdp("gotoPose", &packet));
  ASSERT_TRUE(server.waitForReceived(conn, gotoCommand));
  EXPECT_TRUE(server.received(conn, gotoCommand)[0].udp);
  ASSERT_TRUE(fwtest::waitFor([&] { return recorder.count() == 1; }));
  EXPECT_EQ(recorder.got()[0].arrival, KxNetPacket::UDP);

  ASSERT_TRUE(server.push(conn, "update", BodyWriter().u32(9), true));
  ASSERT_TRUE(fwtest::waitFor([&] { return recorder.count() == 2; }));
  EXPECT_EQ(recorder.got()[1].arrival, KxNetPacket::UDP);
  EXPECT_EQ(recorder.got()[1].body, Bytes(BodyWriter().u32(9)));
}

TEST_F(KxClientBaseTest, UdpIntroductionIsTakenOnlyFromTheServersAddress)
{
  // The server never introduces itself over UDP; a stranger on another
  // address sends the right key first.
  server.setUdpMode(RobotServer::UdpMode::Blocked);
  int stranger = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(stranger, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  from.sin_addr.s_addr = htonl(0x7f000002); // 127.0.0.2
  ASSERT_EQ(0, ::bind(stranger, reinterpret_cast<sockaddr *>(&from), sizeof(from)));

  KxClientBase client;
  client.setConnectTimeoutTime(1);
  ASSERT_EQ(client.startNonBlockingConnect("127.0.0.1", server.port(), true, "operator", "secret"),
            KxClientBase::NON_BLOCKING_CONTINUE);
  bool forged = false;
  int state;
  while ((state = client.getNonBlockingConnectState()) == KxClientBase::NON_BLOCKING_CONTINUE)
  {
    if (forged || server.loggedInConnections().empty())
      continue;
    Bytes intro = fwtest::encodeFrame(3, BodyWriter().u32(server.udpIntroKey(onlyConnection())));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(client.getOwnUdpPort()));
    ASSERT_EQ(static_cast<ssize_t>(intro.size()),
              ::sendto(stranger, intro.data(), intro.size(), 0, reinterpret_cast<sockaddr *>(&to),
                       sizeof(to)));
    forged = true;
  }
  ::close(stranger);
  ASSERT_EQ(state, KxClientBase::NON_BLOCKING_CONNECTED);
  ASSERT_TRUE(forged);
  EXPECT_FALSE(client.isUdpConfirmedFrom());
  EXPECT_TRUE(client.isTcpOnlyToServer());
  EXPECT_TRUE(log.contains("Bogus UDP packet from 127.0.0.2"));
}

TEST_F(KxClientBaseTest, TcpSocketSendsWithoutDelay)
{
  TestClient client;
  ASSERT_TRUE(connect(client));
  int noDelay = 0;
  socklen_t length = sizeof(noDelay);
  ASSERT_EQ(0, ::getsockopt(client.tcpFd(), IPPROTO_TCP, TCP_NODELAY, &noDelay, &length));
  EXPECT_NE(0, noDelay);
}

TEST_F(KxClientBaseTest, DisconnectAskedForRunsNoLostConnectionCallbacks)
{
  // The fixture closes as soon as it reads the shutdown, while the
  // connection's own thread still reads.
  ClientCounter lost;
  ClientCounter shutdown;
  for (int round = 0; round < 5; ++round)
  {
    KxClientBase client;
    client.addDisconnectOnErrorCB(&lost.functor);
    client.addServerShutdownCB(&shutdown.functor);
    ASSERT_TRUE(connect(client));
    client.runAsync();
    EXPECT_TRUE(client.disconnect());
    EXPECT_EQ(client.getState(), KxClientBase::STATE_NO_CONNECTION);
  }
  EXPECT_EQ(lost.count, 0);
  EXPECT_EQ(shutdown.count, 0);
}

TEST_F(KxClientBaseTest, ServerShutdownRunsItsCallbacksOnce)
{
  ClientCounter shutdown;
  ClientCounter lost;
  KxClientBase client;
  client.addServerShutdownCB(&shutdown.functor);
  client.addDisconnectOnErrorCB(&lost.functor);
  ASSERT_TRUE(connect(client));
  client.runAsync();
  server.shutdownAll();
  ASSERT_TRUE(fwtest::waitFor([&] { return client.isThreadFinished(); }));
  EXPECT_EQ(shutdown.count, 1);
  EXPECT_EQ(lost.count, 0);
  EXPECT_EQ(client.getState(), KxClientBase::STATE_LOST_CONNECTION);
  EXPECT_TRUE(log.contains("Server shutting down and closed connection."));
}

TEST_F(KxClientBaseTest, ShutdownNoticeReadBeforeAFailedSendIsAShutdown)
{
  ClientCounter shutdown;
  ClientCounter lost;
  KxClientBase client;
  client.addServerShutdownCB(&shutdown.functor);
  client.addDisconnectOnErrorCB(&lost.functor);
  ASSERT_TRUE(connect(client));
  // One packet per cycle: the notice stays unread behind an update while the
  // server resets the connection and a request waits to be sent.
  client.setReceiveBudget(1, 0);
  ASSERT_TRUE(server.push(onlyConnection(), "update", BodyWriter().u32(7)));
  server.shutdownAll(true);
  ASSERT_TRUE(client.requestOnce("gotoPose"));
  ASSERT_TRUE(fwtest::waitFor(
      [&]
      {
        client.loopOnce();
        return shutdown.count + lost.count > 0;
      }));
  EXPECT_EQ(shutdown.count, 1);
  EXPECT_EQ(lost.count, 0);
  EXPECT_EQ(client.getState(), KxClientBase::STATE_LOST_CONNECTION);
}

TEST_F(KxClientBaseTest, FloodingPeerDoesNotStarveTheCycleOrAnotherConnection)
{
  // One service loop for two connections, as a caller without the client
  // library's manager writes it. By default a cycle reads a bounded number
  // of packets, so the flooded connection's cycles return while the flood
  // goes on, and the quiet connection's packet is served.
  RobotServer quietServer;
  quietServer.addData("ping");
  ASSERT_TRUE(quietServer.start());
  KxClientBase flooded;
  TestClient quiet;
  ASSERT_TRUE(connect(flooded));
  ASSERT_TRUE(quiet.blockingConnect("127.0.0.1", quietServer.port(), true, "operator", "secret"));
  ASSERT_TRUE(quietServer.waitForLogins(1));
  std::atomic<int> floods{0};
  std::atomic<int> pings{0};
  std::atomic<bool> isFlooding{true};
  // Without a bound a cycle would read for as long as the flood lasts: the
  // flood ends by itself after this many packets, so that the test ends.
  const int floodLimit = 20 * KxClientBase::DEFAULT_RECEIVE_MAX_PACKETS;
  struct Count
  {
    std::atomic<int> *count;
    std::atomic<bool> *isFlooding;
    int limit;
    void hit(KxNetPacket *)
    {
      if (++*count >= limit)
        *isFlooding = false;
    }
  } floodCount{&floods, &isFlooding, floodLimit}, pingCount{&pings, &isFlooding, 1 << 30};
  KxFunctor1C<Count, KxNetPacket *> floodFunctor(&floodCount, &Count::hit);
  KxFunctor1C<Count, KxNetPacket *> pingFunctor(&pingCount, &Count::hit);
  flooded.addHandler("update", &floodFunctor);
  quiet.addHandler("ping", &pingFunctor);

  Bytes batch;
  const Bytes frame = fwtest::encodeFrame(updateCommand, BodyWriter().u32(1));
  for (int i = 0; i < 500; ++i)
    batch.insert(batch.end(), frame.begin(), frame.end());
  const int floodConnection = onlyConnection();
  std::atomic<int> batches{0};
  std::atomic<bool> isFlooderDone{false};
  std::thread flooder(
      [&]
      {
        while (isFlooding && server.sendRaw(floodConnection, batch))
          ++batches;
        isFlooderDone = true;
      });
  // Several cycles' worth waits before the loop starts.
  ASSERT_TRUE(fwtest::waitFor([&] { return batches >= 8; }));
  ASSERT_TRUE(quietServer.push(quietServer.loggedInConnections().front(), "ping", Bytes()));
  // The ping waits on the quiet socket before the loop starts.
  ASSERT_TRUE(fwtest::waitFor(
      [&]
      {
        pollfd ready{quiet.tcpFd(), POLLIN, 0};
        return ::poll(&ready, 1, 0) > 0;
      }));

  int mostInOneCycle = 0;
  const bool isServed = fwtest::waitFor(
      [&]
      {
        const int before = floods;
        flooded.loopOnce();
        mostInOneCycle = std::max(mostInOneCycle, floods - before);
        quiet.loopOnce();
        return pings > 0;
      });
  const bool isStillFlooding = isFlooding;
  isFlooding = false;
  // The flooder may wait on a full socket: keep reading until it is done.
  while (!isFlooderDone)
    flooded.loopOnce();
  flooder.join();
  EXPECT_TRUE(isServed);
  EXPECT_TRUE(isStillFlooding);
  EXPECT_GT(mostInOneCycle, 0);
  EXPECT_LE(mostInOneCycle, int(KxClientBase::DEFAULT_RECEIVE_MAX_PACKETS));
  quiet.disconnect();
  flooded.disconnect();
}

TEST_F(KxClientBaseTest, LostConnectionRunsItsCallbacksOnceAndCanReconnect)
{
  ClientCounter shutdown;
  ClientCounter lost;
  ClientCounter lostFirst;
  ClientRecorder recorder;
  KxClientBase client;
  client.addServerShutdownCB(&shutdown.functor);
  client.addDisconnectOnErrorCB(&lost.functor);
  client.addDisconnectOnErrorCB(&lostFirst.functor, 1);
  client.addDisconnectOnErrorCB(&lost.functor, 3);
  EXPECT_TRUE(log.contains("addDisconnectOnErrorCB: Invalid position"));
  ASSERT_TRUE(connect(client));
  ASSERT_TRUE(client.addHandler("gotoPose", &recorder.functor));
  client.runAsync();
  // Something waiting to be sent when the peer goes away.
  ASSERT_TRUE(client.requestOnce("gotoPose"));
  server.dropConnection(onlyConnection());
  ASSERT_TRUE(fwtest::waitFor([&] { return client.isThreadFinished(); }));
  client.join();
  EXPECT_EQ(lost.count, 1);
  EXPECT_EQ(lostFirst.count, 1);
  EXPECT_EQ(shutdown.count, 0);
  EXPECT_EQ(client.getState(), KxClientBase::STATE_LOST_CONNECTION);

  // A new connection starts with a fresh data list and no handlers.
  ASSERT_TRUE(connect(client));
  EXPECT_TRUE(log.contains("Trying a connection on a client that'd lost connection."));
  EXPECT_TRUE(client.dataExists("gotoPose"));
  ASSERT_TRUE(client.addHandler("gotoPose", &recorder.functor));
  client.runAsync();
  ASSERT_TRUE(client.requestOnce("gotoPose"));
  ASSERT_TRUE(fwtest::waitFor([&] { return recorder.count() >= 1; }));
}

TEST_F(KxClientBaseTest, ConnectingTwiceIsRefused)
{
  KxClientBase client;
  ASSERT_TRUE(connect(client));
  EXPECT_EQ(client.startNonBlockingConnect("127.0.0.1", server.port()),
            KxClientBase::NON_BLOCKING_FAILED);
  EXPECT_TRUE(client.isConnected());
  EXPECT_TRUE(log.contains("Connection already established or being connected."));
}

TEST_F(KxClientBaseTest, ConnectToClosedPortFails)
{
  int port = server.port();
  server.stop();
  KxClientBase client;
  EXPECT_FALSE(client.blockingConnect("127.0.0.1", port));
  EXPECT_EQ(client.getState(), KxClientBase::STATE_FAILED_CONNECTION);
  EXPECT_TRUE(log.contains("connect: Failed to open TCP socket"));
}

/// A loopback port that listens but never accepts, its accept queue full:
/// the system drops every further handshake and a connect retries for
/// minutes.
class FullAcceptQueue
{
public:
  ~FullAcceptQueue() { close(); }
  void close()
  {
    for (int fd : myPeers)
      ::close(fd);
    myPeers.clear();
    if (myListener >= 0)
      ::close(myListener);
    myListener = -1;
  }
  bool fill()
  {
    myListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(sin);
    if (myListener < 0 || ::bind(myListener, reinterpret_cast<sockaddr *>(&sin), length) != 0 ||
        ::listen(myListener, 0) != 0 ||
        ::getsockname(myListener, reinterpret_cast<sockaddr *>(&sin), &length) != 0)
      return false;
    myPort = ntohs(sin.sin_port);
    // Connects until one is left waiting for its handshake.
    for (int i = 0; i < 16; i++)
    {
      int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      if (fd < 0)
        return false;
      myPeers.push_back(fd);
      if (::connect(fd, reinterpret_cast<sockaddr *>(&sin), sizeof(sin)) == 0)
        continue;
      if (errno != EINPROGRESS)
        return false;
      pollfd waiting = {fd, POLLOUT, 0};
      if (::poll(&waiting, 1, 500) == 0)
        return true;
    }
    return false;
  }
  int port() const { return myPort; }

private:
  int myListener = -1;
  int myPort = 0;
  std::vector<int> myPeers;
};

// The connect keeps to the connection's time-out, and the client's data
// stay readable from another thread (the GUI's) while it waits.
TEST(KxClientConnect, UnansweredHandshakeEndsWithinTheTimeOutWithoutHoldingTheClient)
{
  fwtest::LogCapture log;
  FullAcceptQueue port;
  ASSERT_TRUE(port.fill());
  KxClientBase client;
  client.setRobotName("silent", true);
  client.setConnectTimeoutTime(2);
  std::atomic<int> result{-1};
  std::thread connecting(
      [&] { result = client.blockingConnect("127.0.0.1", port.port(), true) ? 1 : 0; });
  ASSERT_TRUE(log.waitFor("silent: a", 20000));
  std::atomic<bool> answered{false};
  std::thread reading(
      [&]
      {
        EXPECT_EQ(client.getConnectTimeoutTime(), 2);
        EXPECT_EQ(client.getPort(), port.port());
        answered = true;
      });
  EXPECT_TRUE(fwtest::waitFor([&] { return answered.load(); }, 10000));
  EXPECT_TRUE(fwtest::waitFor([&] { return result.load() >= 0; }, 20000));
  EXPECT_EQ(result.load(), 0);
  EXPECT_EQ(client.getState(), KxClientBase::STATE_FAILED_CONNECTION);
  EXPECT_TRUE(log.contains("connect: Failed to open TCP socket"));
  port.close();
  reading.join();
  connecting.join();
}

TEST_F(KxClientBaseTest, DisconnectSoonWithoutOwnThread)
{
  KxClientBase client;
  ASSERT_TRUE(connect(client));
  int conn = onlyConnection();
  client.disconnectSoon();
  client.loopOnce();
  EXPECT_TRUE(server.waitForReceived(conn, 1));
  EXPECT_TRUE(fwtest::waitFor(
      [&]
      {
        client.loopOnce();
        return client.getState() == KxClientBase::STATE_NO_CONNECTION;
      }));
}

TEST_F(KxClientBaseTest, DestructorStopsAndJoinsItsThread)
{
  ClientRecorder recorder;
  auto client = std::make_unique<KxClientBase>();
  ASSERT_TRUE(connect(*client));
  ASSERT_TRUE(client->addHandler("update", &recorder.functor));
  client->runAsync();
  ASSERT_TRUE(client->request("update", 1));
  ASSERT_TRUE(fwtest::waitFor([&] { return recorder.count() >= 2; }));
  client.reset();
  size_t seen = recorder.count();
  // No handler runs once the connection is gone.
  EXPECT_TRUE(server.waitFor([&] { return server.loggedInConnections().empty(); }));
  EXPECT_EQ(recorder.count(), seen);
}

TEST_F(KxClientBaseTest, DataListUpdatesAndUnknownCommands)
{
  KxClientBase client;
  ASSERT_TRUE(connect(client));
  int conn = onlyConnection();
  client.runAsync();
  // 130 replaces the entry of a number already listed.
  server.sendFrame(conn, 130, BodyWriter().u16(gotoCommand).str("goto2").str("renamed"));
  ASSERT_TRUE(fwtest::waitFor([&] { return client.dataExists("goto2"); }));
  EXPECT_STREQ(client.getName(gotoCommand), "goto2");
  EXPECT_EQ(client.findCommandFromName("gotoPose"), gotoCommand);

  // 131 with an unknown number stops there; entries before it keep theirs.
  server.sendFrame(
      conn, 131,
      BodyWriter().u16(2).u16(updateCommand).str("a1").str("r1").u16(999).str("a2").str("r2"));
  ASSERT_TRUE(log.waitFor("buildList: Unknown command"));

  // A count larger than what is there is cut without reading past the end.
  server.sendFrame(conn, 129, BodyWriter().u16(50).u16(400).str("extra").str("d"));
  ASSERT_TRUE(fwtest::waitFor([&] { return client.dataExists("extra"); }));
  EXPECT_TRUE(log.waitFor("ends after 1 of its 50 entries"));

  // Data for a number without entry is logged and dropped.
  server.sendFrame(conn, 998, BodyWriter().u8(1));
  EXPECT_TRUE(log.waitFor("Null client data for command 998"));
  EXPECT_TRUE(client.isConnected());
}
TEST_F(KxClientBaseTest, LongTextsOfTheIntroductionAndDataListArriveWhole)
{
  // Longer than any fixed buffer the client once read them into.
  RobotServer::DataEntry entry;
  entry.name = "long" + std::string(600, 'n');
  entry.description = std::string(3000, 'd');
  entry.argDescription = std::string(3000, 'a');
  entry.retDescription = std::string(3000, 'r');
  entry.group = std::string(700, 'g');
  entry.flags = "SLOW|" + std::string(700, 'F');
  const uint16_t command = server.addData(entry);
  server.login().challenge = std::string(3000, 'c');
  server.login().protocolVersion = std::string(300, 'p');
  KxClientBase client;
  client.enforceProtocolVersion(std::string(300, 'p').c_str());
  // The digest covers the whole challenge, and the whole version is compared.
  ASSERT_TRUE(connect(client));
  EXPECT_EQ(client.findCommandFromName(entry.name.c_str()), command);

  struct Visit
  {
    void visit(KxClientData *data)
    {
      if (data->getName() != name)
        return;
      got = {data->getDescription(), data->getArgumentDescription(), data->getReturnDescription(),
             data->getCommandGroup(), data->getDataFlagsString()};
    }
    std::string name;
    std::vector<std::string> got;
  } visit;
  visit.name = entry.name;
  KxFunctor1C<Visit, KxClientData *> functor(&visit, &Visit::visit);
  client.forEachData(&functor);
  EXPECT_EQ(visit.got, (std::vector<std::string>{entry.description, entry.argDescription,
                                                 entry.retDescription, entry.group, entry.flags}));
}

} // namespace
