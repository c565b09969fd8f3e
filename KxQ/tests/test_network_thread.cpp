// The network thread: turn order with the current robot's extra turns,
// registration, the slow-connection warning, and a flooding robot that must
// not starve the others.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQClient/KxQClientBaseManager.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"

#include "base/KxFunctor.h"
#include "base/KxUtil.h"
#include "fwtesting/HeldTurn.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/WireCodec.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"
#include "platform/KxPlatformThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

namespace
{
/// Notes the order in which unconnected connections get their turns (their
/// cycle callbacks run on every turn).
class TurnRecorder
{
public:
  struct Turn
  {
    Turn(TurnRecorder *recorder, int id, int sleepMs)
        : myRecorder(recorder), myId(id), mySleepMs(sleepMs), functor(this, &Turn::hit)
    {
    }
    void hit()
    {
      myRecorder->note(myId);
      if (mySleepMs > 0)
        KxUtil::sleepMilliseconds(mySleepMs);
    }
    TurnRecorder *myRecorder;
    int myId;
    int mySleepMs;
    KxFunctorC<Turn> functor;
  };

  void note(int id)
  {
    std::lock_guard<std::mutex> lock(myMutex);
    myTurns.push_back(id);
  }
  std::vector<int> turns()
  {
    std::lock_guard<std::mutex> lock(myMutex);
    return myTurns;
  }

private:
  std::mutex myMutex;
  std::vector<int> myTurns;
};

/// Robots 1..count on a network thread of their own, robot 1 current;
/// the slow ones sleep on every turn.
struct Fleet
{
  Fleet(int count, const std::vector<int> &slow = {}) : manager(new KxQClientBaseManager())
  {
    for (int id = 1; id <= count; ++id)
    {
      const bool isSlow = std::find(slow.begin(), slow.end(), id) != slow.end();
      turns.emplace_back(new TurnRecorder::Turn(&recorder, id, isSlow ? 3 : 0));
      clients.emplace_back(new KxClientBase());
      clients.back()->setRobotName(QString("R%1").arg(id).toUtf8().constData());
      clients.back()->addCycleCallback(&turns.back()->functor);
      manager->addClientBase(id, clients.back().get());
      KxQRobotToolkit::setIt(new kxqtest::FakeToolkit(id, QString("R%1").arg(id)));
    }
    KxQEnv::getIt()->setCurrentRobotId(1);
  }
  // The thread ends before the connections and their callbacks go.
  ~Fleet() { manager.reset(); }

  TurnRecorder recorder;
  std::vector<std::unique_ptr<TurnRecorder::Turn>> turns;
  std::vector<std::unique_ptr<KxClientBase>> clients;
  std::unique_ptr<KxQClientBaseManager> manager;
};

/// Counts a connection's turns (its cycle callback runs on every one).
struct TurnCounter
{
  TurnCounter() : functor(this, &TurnCounter::hit) {}
  void hit() { ++count; }
  std::atomic<long> count{0};
  KxFunctorC<TurnCounter> functor;
};

class NetworkThreadTest : public ::testing::Test
{
protected:
  void SetUp() override { kxqtest::resetEnv(); }
  void TearDown() override { kxqtest::resetEnv(); }
};
} // namespace

TEST_F(NetworkThreadTest, CurrentRobotGetsAnExtraTurnAfterEightOthers)
{
  struct Case
  {
    int robots;
    std::vector<int> pass;
  };
  const Case cases[] = {
      {2, {1, 2}},
      // The current robot, eight others, its extra turn, the ninth other.
      {10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 10}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.robots);
    Fleet fleet(c.robots);
    ASSERT_EQ(1, KxQEnv::sharedCurrentRobotId());
    fleet.manager->runAsync();
    const size_t wanted = c.pass.size() * 3;
    ASSERT_TRUE(fwtest::waitFor([&] { return fleet.recorder.turns().size() >= wanted; }));
    fleet.manager.reset();
    std::vector<int> got = fleet.recorder.turns();
    got.resize(wanted);
    std::vector<int> expected;
    for (int i = 0; i < 3; ++i)
      expected.insert(expected.end(), c.pass.begin(), c.pass.end());
    EXPECT_EQ(expected, got);
    kxqtest::resetEnv();
  }
}

TEST_F(NetworkThreadTest, RegistrationIsByConnection)
{
  KxQClientBaseManager own;
  KxClientBase a;
  KxClientBase b;
  EXPECT_TRUE(own.addClientBase(1, &a));
  EXPECT_FALSE(own.addClientBase(2, &a));
  EXPECT_TRUE(own.addClientBase(1, &b));
  EXPECT_EQ(2, own.clientBaseCount());
  EXPECT_TRUE(own.remClientBase(&a));
  EXPECT_FALSE(own.remClientBase(&a));
  EXPECT_EQ(1, own.clientBaseCount());
}

TEST_F(NetworkThreadTest, SlowConnectionIsReportedOnceAfterThreeChecks)
{
  fwtest::LogCapture log(KxLog::Normal);
  Fleet fleet(2, {2});
  KxQClientBaseManager *manager = fleet.manager.get();
  manager->runAsync();
  const char *warning = "The connection to robot R2 appears to be unusually slow";
  ASSERT_TRUE(log.waitFor(warning, 60000));
  EXPECT_GE(manager->slowCheckCount(), 3);
  ASSERT_TRUE(fwtest::waitFor([&] { return manager->slowCheckCount() >= 6; }, 60000));
  EXPECT_EQ(1u, log.count(warning));
}

TEST_F(NetworkThreadTest, OneRobotMakesNoChecks)
{
  Fleet fleet(1);
  KxQClientBaseManager *manager = fleet.manager.get();
  manager->runAsync();
  ASSERT_TRUE(fwtest::waitFor([&] { return manager->passCount() > 250; }));
  EXPECT_EQ(0, manager->slowCheckCount());
}

TEST_F(NetworkThreadTest, RegisteringAndRemovingMidPassWaitForNoTurnAndTakeEffectInThatPass)
{
  // Both outlive the thread.
  KxClientBase late;
  TurnCounter lateTurns;
  fwtest::HeldTurn held;
  late.addCycleCallback(&lateTurns.functor);
  Fleet fleet(20);
  // Robot 10's first turn, mid-pass, is held.
  fleet.clients[9]->addCycleCallback(&held.functor);
  fleet.manager->runAsync();
  ASSERT_TRUE(held.waitHeld());

  EXPECT_TRUE(fleet.manager->remClientBase(fleet.clients[14].get()));
  EXPECT_TRUE(fleet.manager->addClientBase(99, &late));
  EXPECT_TRUE(fleet.manager->remClientBase(&late));
  EXPECT_TRUE(fleet.manager->addClientBase(99, &late));
  EXPECT_TRUE(held.stillHeld());
  held.release();

  // The rest of the pass skips the removed robot and ends with the added one.
  ASSERT_TRUE(fwtest::waitFor([&] { return lateTurns.count > 0; }));
  const std::vector<int> turns = fleet.recorder.turns();
  std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 10, 11, 12, 13, 14, 16, 17, 18};
  expected.insert(expected.end(), {1, 19, 20});
  ASSERT_GE(turns.size(), expected.size());
  EXPECT_EQ(expected, std::vector<int>(turns.begin(), turns.begin() + long(expected.size())));
  ASSERT_TRUE(
      fwtest::waitFor([&] { return fleet.recorder.turns().size() >= 3 * expected.size(); }));
  const std::vector<int> later = fleet.recorder.turns();
  EXPECT_EQ(later.end(), std::find(later.begin(), later.end(), 15));
  EXPECT_TRUE(fleet.manager->remClientBase(&late));
  fleet.manager.reset();
  fleet.clients[9]->remCycleCallback(&held.functor);
}

namespace
{
/// Counts the packets a handler is given.
struct PacketCounter
{
  PacketCounter() : functor(this, &PacketCounter::hit) {}
  void hit(KxNetPacket *) { ++count; }
  std::atomic<long> count{0};
  KxFunctor1C<PacketCounter, KxNetPacket *> functor;
};
} // namespace

TEST_F(NetworkThreadTest, FloodingRobotDoesNotStarveTheOthers)
{
  // One server each, so that the flood cannot hold up the other's push.
  fwtest::RobotServer floodServer;
  fwtest::RobotServer quietServer;
  floodServer.addData("flood");
  quietServer.addData("ping");
  ASSERT_TRUE(floodServer.start());
  ASSERT_TRUE(quietServer.start());
  KxClientBase flooded;
  KxClientBase quiet;
  ASSERT_TRUE(flooded.blockingConnect("127.0.0.1", floodServer.port(), true, "operator", "secret"));
  ASSERT_TRUE(quiet.blockingConnect("127.0.0.1", quietServer.port(), true, "operator", "secret"));
  ASSERT_TRUE(floodServer.waitForLogins(1));
  ASSERT_TRUE(quietServer.waitForLogins(1));
  PacketCounter floods;
  PacketCounter pings;
  flooded.addHandler("flood", &floods.functor);
  quiet.addHandler("ping", &pings.functor);

  KxQClientBaseManager own;
  own.addClientBase(1, &flooded);
  own.addClientBase(2, &quiet);
  own.runAsync();

  // Far more packets than the thread can read: the flooded connection
  // always has more waiting.
  fwtest::Bytes batch;
  const fwtest::Bytes frame = fwtest::encodeFrame(floodServer.commandOf("flood"), fwtest::Bytes());
  for (int i = 0; i < 500; ++i)
    batch.insert(batch.end(), frame.begin(), frame.end());
  const int floodConnection = floodServer.loggedInConnections().front();
  std::atomic<bool> isFlooding{true};
  std::thread flooder(
      [&]
      {
        while (isFlooding)
          floodServer.sendRaw(floodConnection, batch);
      });
  EXPECT_TRUE(fwtest::waitFor([&] { return floods.count > 2000; }));
  quietServer.push(quietServer.loggedInConnections().front(), "ping", fwtest::Bytes());
  const bool isServed = fwtest::waitFor([&] { return pings.count > 0; }, 10000);
  const bool isStillFlooding = isFlooding;
  isFlooding = false;
  flooder.join();
  own.remClientBase(&flooded);
  EXPECT_TRUE(isServed);
  EXPECT_TRUE(isStillFlooding);
}

namespace
{
/// A network thread of its own serving the clients under ids from first on,
/// with its passes and the clients' socket reads counted.
struct CountedThread
{
  CountedThread(const std::vector<std::unique_ptr<KxClientBase>> &served, int first)
      : clients(served), manager(new KxQClientBaseManager())
  {
    for (size_t i = 0; i < clients.size(); ++i)
      manager->addClientBase(first + int(i), clients[i].get());
    manager->runAsync();
  }
  bool waitPasses(long passes)
  {
    const long until = manager->passCount() + passes;
    return fwtest::waitFor([&] { return manager->passCount() >= until; });
  }
  std::vector<int> readCalls() const
  {
    std::vector<int> calls;
    for (const auto &client : clients)
      calls.push_back(client->getSocketReadCalls());
    return calls;
  }
  const std::vector<std::unique_ptr<KxClientBase>> &clients;
  std::unique_ptr<KxQClientBaseManager> manager;
};
} // namespace

TEST_F(NetworkThreadTest, RegisteringAndRemovingTakeEffectWhileEveryConnectionIsBusy)
{
  // Every connection always has something waiting, so each wait between
  // passes finds them all ready and serves them in one round.
  const int robots = 8;
  fwtest::RobotServer server;
  server.addData("flood");
  ASSERT_TRUE(server.start());
  std::vector<std::unique_ptr<KxClientBase>> clients;
  std::vector<std::unique_ptr<TurnRecorder::Turn>> slowTurns;
  TurnRecorder recorder;
  for (int i = 0; i < robots; ++i)
  {
    clients.emplace_back(new KxClientBase());
    ASSERT_TRUE(
        clients.back()->blockingConnect("127.0.0.1", server.port(), true, "operator", "secret"));
    ASSERT_TRUE(server.waitForLogins(size_t(i) + 1));
    slowTurns.emplace_back(new TurnRecorder::Turn(&recorder, i + 1, 1));
    clients.back()->addCycleCallback(&slowTurns.back()->functor);
  }
  const fwtest::Bytes frame = fwtest::encodeFrame(server.commandOf("flood"), fwtest::Bytes());
  const std::vector<int> connections = server.loggedInConnections();
  std::atomic<bool> isFlooding{true};
  std::thread flooder(
      [&]
      {
        for (int round = 0; isFlooding && round < 20000; ++round)
        {
          for (int connection : connections)
            server.sendRaw(connection, frame);
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      });
  struct FloodStop
  {
    std::atomic<bool> &isOn;
    std::thread &thread;
    ~FloodStop()
    {
      isOn = false;
      if (thread.joinable())
        thread.join();
    }
  } floodStop{isFlooding, flooder};
  KxClientBase late;
  TurnCounter lateTurns;
  late.addCycleCallback(&lateTurns.functor);
  std::unique_ptr<KxQClientBaseManager> own(new KxQClientBaseManager());
  for (int i = 0; i < robots; ++i)
    own->addClientBase(i + 1, clients[size_t(i)].get());
  own->runAsync();
  ASSERT_TRUE(fwtest::waitFor([&] { return recorder.turns().size() >= size_t(2 * robots); }));

  for (int i = 0; i < 5; ++i)
  {
    SCOPED_TRACE(i);
    const long before = lateTurns.count;
    EXPECT_TRUE(own->addClientBase(99, &late));
    ASSERT_TRUE(fwtest::waitFor([&] { return lateTurns.count > before; }));
    EXPECT_TRUE(own->remClientBase(&late));
    // No turn of it begins once the removal has returned.
    const long removedAt = lateTurns.count;
    const size_t othersAt = recorder.turns().size();
    ASSERT_TRUE(
        fwtest::waitFor([&] { return recorder.turns().size() >= othersAt + size_t(2 * robots); }));
    EXPECT_EQ(removedAt, lateTurns.count.load());
  }
  own.reset();
  for (int i = 0; i < robots; ++i)
    clients[size_t(i)]->remCycleCallback(&slowTurns[size_t(i)]->functor);
}

TEST_F(NetworkThreadTest, PacketIsHandledWithoutWaitingForAPass)
{
  // Many robots on one thread, all of them quiet but the last.
  const int robots = 48;
  fwtest::RobotServer server;
  server.addData("ping");
  ASSERT_TRUE(server.start());
  std::vector<std::unique_ptr<KxClientBase>> clients;
  std::vector<std::unique_ptr<TurnCounter>> turns;
  for (int i = 0; i < robots; ++i)
  {
    clients.emplace_back(new KxClientBase());
    ASSERT_TRUE(
        clients.back()->blockingConnect("127.0.0.1", server.port(), true, "operator", "secret"));
    ASSERT_TRUE(server.waitForLogins(size_t(i) + 1));
    turns.emplace_back(new TurnCounter());
    clients.back()->addCycleCallback(&turns.back()->functor);
  }
  const int lastConnection = server.loggedInConnections().back();
  auto othersTurns = [&]
  {
    long total = 0;
    for (int i = 0; i + 1 < robots; ++i)
      total += turns[size_t(i)]->count;
    return total;
  };
  // The turns the other robots had when a ping was handled.
  std::mutex mutex;
  std::vector<long> handledAt;
  struct Handler
  {
    std::function<void()> onPing;
    void hit(KxNetPacket *) { onPing(); }
  } handler{[&]
            {
              std::lock_guard<std::mutex> lock(mutex);
              handledAt.push_back(othersTurns());
            }};
  KxFunctor1C<Handler, KxNetPacket *> pingFunctor(&handler, &Handler::hit);
  clients.back()->addHandler("ping", &pingFunctor);
  auto handled = [&]
  {
    std::lock_guard<std::mutex> lock(mutex);
    return handledAt.size();
  };

  // The last robot's own turn in a pass sends the next ping once asked:
  // a turn that comes after the others' turns, and after its own read, so
  // a pass would give every other robot a turn before the ping is read.
  struct Pinger
  {
    std::function<long()> others;
    std::function<void()> send;
    void hit()
    {
      const long now = others();
      if (isAsked && now > othersAtLastTurn)
      {
        sentAt = now;
        isAsked = false;
        send();
      }
      othersAtLastTurn = now;
    }
    long othersAtLastTurn = 0;
    std::atomic<long> sentAt{0};
    std::atomic<bool> isAsked{false};
  } pinger{othersTurns, [&] { server.push(lastConnection, "ping", fwtest::Bytes()); }};
  KxFunctorC<Pinger> pingerFunctor(&pinger, &Pinger::hit);
  clients.back()->addCycleCallback(&pingerFunctor);

  std::unique_ptr<KxQClientBaseManager> own(new KxQClientBaseManager());
  for (int i = 0; i < robots; ++i)
    own->addClientBase(i + 1, clients[size_t(i)].get());
  own->runAsync();

  const int pings = 8;
  std::vector<long> othersInBetween;
  for (int n = 0; n < pings; ++n)
  {
    pinger.isAsked = true;
    ASSERT_TRUE(fwtest::waitFor([&] { return handled() > size_t(n); }));
    std::lock_guard<std::mutex> lock(mutex);
    othersInBetween.push_back(handledAt.back() - pinger.sentAt);
  }
  own.reset();
  clients.back()->remHandler("ping", &pingFunctor);
  clients.back()->remCycleCallback(&pingerFunctor);
  for (int i = 0; i < robots; ++i)
    clients[size_t(i)]->remCycleCallback(&turns[size_t(i)]->functor);

  // Generous: most pings are read before a quarter of the others had a turn.
  int early = 0;
  for (long others : othersInBetween)
    early += others < robots / 4 ? 1 : 0;
  EXPECT_GE(early, pings / 2) << ::testing::PrintToString(othersInBetween);
}

TEST_F(NetworkThreadTest, AConnectionAskedToCloseClosesBetweenPasses)
{
  // Passes of a large fleet come a second or more apart: a connection asked
  // to close tells its robot and closes between them, without waiting for
  // the passes. The passes are held, so the close cannot take one.
  fwtest::RobotServer server;
  ASSERT_TRUE(server.start());
  KxClientBase client;
  ASSERT_TRUE(client.blockingConnect("127.0.0.1", server.port(), true, "operator", "secret"));
  ASSERT_TRUE(server.waitForLogins(1));
  const int quietCount = 2500;
  std::vector<std::unique_ptr<KxClientBase>> quiet;
  std::unique_ptr<KxQClientBaseManager> own(new KxQClientBaseManager());
  own->addClientBase(1, &client);
  for (int i = 0; i < quietCount; ++i)
  {
    quiet.emplace_back(new KxClientBase());
    own->addClientBase(i + 2, quiet.back().get());
  }
  own->runAsync();
  ASSERT_TRUE(fwtest::waitFor([&] { return own->passCount() >= 1; }));
  EXPECT_EQ(1, own->openClientBaseCount());

  own->holdPasses(true);
  ASSERT_TRUE(fwtest::waitFor([&] { return own->isHoldingPasses(); }));
  const long passes = own->passCount();
  own->closeSoon(&client);
  EXPECT_TRUE(fwtest::waitFor([&] { return own->openClientBaseCount() == 0; }));
  EXPECT_EQ(passes, own->passCount());
  EXPECT_TRUE(fwtest::waitFor(
      [&]
      {
        for (const fwtest::RobotServer::Received &frame : server.received())
          if (frame.command == 1 && !frame.udp)
            return true;
        return false;
      }));
  // Let go, the passes go on.
  own->holdPasses(false);
  EXPECT_TRUE(fwtest::waitFor([&] { return own->passCount() > passes; }));
  own.reset();
}

TEST_F(NetworkThreadTest, QuietSocketsAreNotRead)
{
  // Quiet robots cost the thread no reads; a packet costs its robot one.
  const int robots = 16;
  fwtest::RobotServer server;
  server.addData("ping");
  ASSERT_TRUE(server.start());
  std::vector<std::unique_ptr<KxClientBase>> clients;
  for (int i = 0; i < robots; ++i)
  {
    clients.emplace_back(new KxClientBase());
    ASSERT_TRUE(
        clients.back()->blockingConnect("127.0.0.1", server.port(), true, "operator", "secret"));
    ASSERT_TRUE(server.waitForLogins(size_t(i) + 1));
  }
  std::atomic<int> pings{0};
  struct Handler
  {
    std::atomic<int> *count;
    void hit(KxNetPacket *) { ++*count; }
  } handler{&pings};
  KxFunctor1C<Handler, KxNetPacket *> pingFunctor(&handler, &Handler::hit);
  clients.back()->addHandler("ping", &pingFunctor);

  // Without a current robot, and with robot 1 current: its extra turns,
  // one after every eight others, read none of its quiet sockets either.
  KxQRobotToolkit::setIt(new kxqtest::FakeToolkit(1001, "R1"));
  for (const bool hasCurrent : {false, true})
  {
    SCOPED_TRACE(hasCurrent ? "robot 1 current" : "no current robot");
    KxQEnv::getIt()->setCurrentRobotId(hasCurrent ? 1001 : KxQ::NULL_ROBOT_ID);
    ASSERT_EQ(hasCurrent ? 1001 : KxQ::NULL_ROBOT_ID, KxQEnv::sharedCurrentRobotId());
    std::unique_ptr<CountedThread> own(new CountedThread(clients, 1001));
    // A new connection's first turn reads what it may hold.
    ASSERT_TRUE(own->waitPasses(3));
    const std::vector<int> quiet = own->readCalls();
    ASSERT_TRUE(own->waitPasses(10));
    EXPECT_EQ(own->readCalls(), quiet);

    const int pinged = pings.load();
    ASSERT_TRUE(server.push(server.loggedInConnections().back(), "ping", fwtest::Bytes()));
    ASSERT_TRUE(fwtest::waitFor([&] { return pings.load() == pinged + 1; }));
    ASSERT_TRUE(own->waitPasses(3));
    const std::vector<int> after = own->readCalls();
    own.reset();
    for (int i = 0; i + 1 < robots; ++i)
      EXPECT_EQ(after[size_t(i)], quiet[size_t(i)]) << "robot " << i + 1;
    EXPECT_EQ(after.back(), quiet.back() + 1);
  }
  clients.back()->remHandler("ping", &pingFunctor);
}

TEST_F(NetworkThreadTest, RequestsAskedInTurnsCostNoReads)
{
  // Robots whose turns ask for something unanswered (as the communication
  // monitor asks on its clock): the requests reach the robot, and writing
  // them wakes no read of a socket that holds nothing.
  const int robots = 4;
  const int asks = 3;
  fwtest::RobotServer server;
  const uint16_t mark = server.addData("mark");
  ASSERT_TRUE(server.start());
  struct Asker
  {
    KxClientBase *client = nullptr;
    std::atomic<bool> *isAsking = nullptr;
    int asked = 0;
    void hit()
    {
      if (*isAsking && asked < asks)
      {
        ++asked;
        client->requestOnce("mark");
      }
    }
  };
  std::atomic<bool> isAsking{false};
  std::vector<std::unique_ptr<KxClientBase>> clients;
  std::vector<std::unique_ptr<Asker>> askers;
  std::vector<std::unique_ptr<KxFunctorC<Asker>>> functors;
  for (int i = 0; i < robots; ++i)
  {
    clients.emplace_back(new KxClientBase());
    ASSERT_TRUE(
        clients.back()->blockingConnect("127.0.0.1", server.port(), true, "operator", "secret"));
    ASSERT_TRUE(server.waitForLogins(size_t(i) + 1));
    askers.emplace_back(new Asker());
    askers.back()->client = clients.back().get();
    askers.back()->isAsking = &isAsking;
    functors.emplace_back(new KxFunctorC<Asker>(askers.back().get(), &Asker::hit));
    clients.back()->addCycleCallback(functors.back().get());
  }
  const std::vector<int> connections = server.loggedInConnections();
  ASSERT_EQ(connections.size(), size_t(robots));

  std::unique_ptr<CountedThread> own(new CountedThread(clients, 2001));
  ASSERT_TRUE(own->waitPasses(3));
  const std::vector<int> quiet = own->readCalls();
  isAsking = true;
  for (int connection : connections)
    EXPECT_TRUE(server.waitForReceived(connection, mark, size_t(asks)));
  ASSERT_TRUE(own->waitPasses(3));
  const std::vector<int> after = own->readCalls();
  own.reset();
  for (int i = 0; i < robots; ++i)
    clients[size_t(i)]->remCycleCallback(functors[size_t(i)].get());
  EXPECT_EQ(after, quiet);
}

namespace
{
using fwtest::HeldTurn;

/// Unregisters its own connection from the connection's turn, once.
struct SelfRemover
{
  SelfRemover() : functor(this, &SelfRemover::hit) {}
  void hit()
  {
    ++turns;
    if (!isRemoved.exchange(true))
      isFound = manager->remClientBase(client);
  }
  KxQClientBaseManager *manager = nullptr;
  KxClientBase *client = nullptr;
  std::atomic<int> turns{0};
  std::atomic<bool> isRemoved{false};
  std::atomic<bool> isFound{false};
  KxFunctorC<SelfRemover> functor;
};
} // namespace

TEST_F(NetworkThreadTest, RegisteringAndRemovingNeverWaitForAnotherConnectionsTurn)
{
  HeldTurn held;
  TurnCounter otherTurns;
  KxClientBase slow;
  KxClientBase other;
  slow.addCycleCallback(&held.functor);
  other.addCycleCallback(&otherTurns.functor);
  std::unique_ptr<KxQClientBaseManager> own(new KxQClientBaseManager());
  own->addClientBase(1, &slow);
  own->runAsync();
  ASSERT_TRUE(held.waitHeld());

  // All of it while the slow connection's turn is under way.
  EXPECT_TRUE(own->addClientBase(2, &other));
  EXPECT_FALSE(own->addClientBase(3, &other));
  EXPECT_EQ(2, own->clientBaseCount());
  EXPECT_TRUE(own->remClientBase(&other));
  EXPECT_FALSE(own->remClientBase(&other));
  EXPECT_TRUE(own->addClientBase(2, &other));
  EXPECT_TRUE(held.stillHeld());

  // Removing the connection whose turn it is waits for that turn.
  std::atomic<bool> wasOver{false};
  std::thread remover(
      [&]
      {
        EXPECT_TRUE(own->remClientBase(&slow));
        wasOver = held.over();
      });
  EXPECT_TRUE(held.stillHeld());
  held.release();
  remover.join();
  EXPECT_TRUE(wasOver);
  // The connection added meanwhile has its turns.
  EXPECT_TRUE(fwtest::waitFor([&] { return otherTurns.count > 3; }));
  EXPECT_EQ(1, own->clientBaseCount());
  own.reset();
}

TEST_F(NetworkThreadTest, ARemovedConnectionsSocketsAreLetGoBetweenTurns)
{
  HeldTurn held;
  KxClientBase slow;
  KxClientBase taken;
  KxClientBase fresh;
  KxClientBase never;
  slow.addCycleCallback(&held.functor);
  std::unique_ptr<KxQClientBaseManager> own(new KxQClientBaseManager());
  EXPECT_TRUE(own->isLetGo(&taken));
  own->addClientBase(1, &slow);
  own->addClientBase(2, &taken);
  own->runAsync();
  ASSERT_TRUE(held.waitHeld());

  // Taken on before the held turn: its removal waits for the turn's end.
  EXPECT_FALSE(own->isLetGo(&taken));
  EXPECT_TRUE(own->remClientBase(&taken));
  EXPECT_FALSE(own->isLetGo(&taken));
  // Never taken on, or never registered: nothing to let go.
  EXPECT_TRUE(own->addClientBase(3, &fresh));
  EXPECT_FALSE(own->isLetGo(&fresh));
  EXPECT_TRUE(own->remClientBase(&fresh));
  EXPECT_TRUE(own->isLetGo(&fresh));
  EXPECT_TRUE(own->isLetGo(&never));
  EXPECT_TRUE(held.stillHeld());

  held.release();
  EXPECT_TRUE(fwtest::waitFor([&] { return own->isLetGo(&taken); }));
  EXPECT_FALSE(own->isLetGo(&slow));
  own.reset();
}

TEST_F(NetworkThreadTest, ConnectionRemovedFromItsOwnTurnIsNotServedAgain)
{
  SelfRemover remover;
  TurnCounter otherTurns;
  KxClientBase leaving;
  KxClientBase staying;
  leaving.addCycleCallback(&remover.functor);
  staying.addCycleCallback(&otherTurns.functor);
  std::unique_ptr<KxQClientBaseManager> own(new KxQClientBaseManager());
  remover.manager = own.get();
  remover.client = &leaving;
  own->addClientBase(1, &leaving);
  own->addClientBase(2, &staying);
  own->runAsync();
  ASSERT_TRUE(fwtest::waitFor([&] { return remover.isRemoved.load(); }));
  const long from = otherTurns.count;
  ASSERT_TRUE(fwtest::waitFor([&] { return otherTurns.count > from + 5; }));
  EXPECT_EQ(1, own->clientBaseCount());
  own.reset();
  EXPECT_TRUE(remover.isFound);
  EXPECT_EQ(1, remover.turns.load());
}

namespace
{
/// Notes the scheduling class of every turn of the connections it is the
/// cycle callback of, and two turns under way at once.
struct ClassOfTurns
{
  ClassOfTurns() : functor(this, &ClassOfTurns::hit) {}
  void hit()
  {
    if (inTurn.fetch_add(1) != 0)
      isOverlapped = true;
    if (KxPlatformThread::hasIdlePriority(pthread_self()))
    {
      ++idleTurns;
      if (otherTurns > 0)
        isIdleAfterOther = true;
    }
    else
      ++otherTurns;
    KxUtil::sleepMilliseconds(1);
    inTurn.fetch_sub(1);
  }
  void clear()
  {
    idleTurns = 0;
    otherTurns = 0;
    isIdleAfterOther = false;
  }
  std::atomic<int> inTurn{0};
  std::atomic<bool> isOverlapped{false};
  std::atomic<bool> isIdleAfterOther{false};
  std::atomic<long> idleTurns{0};
  std::atomic<long> otherTurns{0};
  KxFunctorC<ClassOfTurns> functor;
};
} // namespace

TEST_F(NetworkThreadTest, AHurriedLoopLeavesTheIdleClassAndServesEveryConnection)
{
  KxQClientBaseManager *manager = KxQClientBaseManager::getIt();
  ClassOfTurns turns;
  TurnCounter counters[3];
  std::vector<std::unique_ptr<KxClientBase>> clients;
  for (int i = 0; i < 3; ++i)
  {
    clients.emplace_back(new KxClientBase());
    clients.back()->addCycleCallback(&turns.functor);
    clients.back()->addCycleCallback(&counters[i].functor);
    ASSERT_TRUE(manager->addClientBase(101 + i, clients.back().get()));
  }
  const auto isEachServedAgain = [&]
  {
    long at[3];
    for (int i = 0; i < 3; ++i)
      at[i] = counters[i].count;
    return fwtest::waitFor(
        [&]
        {
          for (int i = 0; i < 3; ++i)
            if (counters[i].count < at[i] + 3)
              return false;
          return true;
        });
  };
  ASSERT_TRUE(fwtest::waitFor([&] { return turns.idleTurns > 3; }));
  EXPECT_EQ(0, turns.otherTurns) << "the loop runs in the idle class";

  // From this thread, which is not in the idle class; a second call does
  // nothing.
  manager->hurry();
  manager->hurry();
  ASSERT_TRUE(fwtest::waitFor([&] { return manager->isHurried() && turns.otherTurns > 0; }));
  EXPECT_TRUE(isEachServedAgain());
  EXPECT_FALSE(turns.isIdleAfterOther) << "the idle thread still ran turns";
  EXPECT_FALSE(turns.isOverlapped) << "two threads ran turns at once";

  // Removed from another thread: the wait ends, and it has no more turns.
  ASSERT_TRUE(manager->remClientBase(clients[0].get()));
  const long removedAt = counters[0].count;
  ASSERT_TRUE(fwtest::waitFor([&] { return counters[1].count > removedAt + 5; }));
  EXPECT_EQ(removedAt, counters[0].count.load());

  // The shutdown's stop ends the loop; the restart for the next environment
  // runs it in the idle class again, with its connections.
  KxQClientBaseManager::stopIt();
  ASSERT_TRUE(fwtest::waitFor([&] { return manager->isLetGo(clients[1].get()); }));
  turns.clear();
  KxQClientBaseManager::restartIt();
  EXPECT_FALSE(manager->isHurried());
  ASSERT_TRUE(fwtest::waitFor([&] { return turns.idleTurns > 3; }));
  EXPECT_EQ(0, turns.otherTurns);
  EXPECT_FALSE(turns.isOverlapped);
  for (int i = 1; i < 3; ++i)
    EXPECT_TRUE(manager->remClientBase(clients[size_t(i)].get()));
}
