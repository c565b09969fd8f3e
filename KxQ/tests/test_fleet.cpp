// A central fleet server and the robots behind it: the robot list, one
// toolkit per robot through the toolkit manager, the ties to the parent,
// and the manager's reuse of toolkits, all against the fleet fixture.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQClient/ClientBaseDestroyer.h"
#include "KxQClient/KxQClientBaseManager.h"
#include "KxQClient/KxQClientConnectThread.h"
#include "KxQClient/KxQClientRobotUserPrefs.h"
#include "KxQClient/KxQClientSubRobotListProducer.h"
#include "KxQClient/KxQClientSubRobotToolkit.h"
#include "KxQClient/KxQClientToolkitManager.h"
#include "KxQRobot/KxQSubRobotListData.h"

#include "fwtesting/SimulatedFleet.h"
#include "fwtesting/HeldTurn.h"
#include "fwtesting/TestUtil.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

using fwtest::SimulatedFleet;
using kxqtest::waitFor;

namespace
{
const std::vector<std::string> ROBOT_NAMES = {"identSetConnectionID"};
const std::vector<std::string> CENTRAL_NAMES = {"identGetConnectionID"};

QStringList fleetRows(KxQSubRobotListData *list)
{
  QStringList names;
  for (int row = 0; row < list->rowCount(); ++row)
    names << list->data(list->index(row, 1)).toString();
  return names;
}

/// Entries of this process's /proc folder: its threads or descriptors.
int procCount(const char *folder)
{
  return int(QDir(QString("/proc/self/") + folder)
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                 .size());
}

/// A local TCP port that refuses connections (closed), or takes them into
/// its backlog and never answers (silent).
class DeadPort
{
public:
  explicit DeadPort(bool isSilent)
  {
    myFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(sin);
    ::bind(myFd, reinterpret_cast<sockaddr *>(&sin), sizeof(sin));
    ::getsockname(myFd, reinterpret_cast<sockaddr *>(&sin), &len);
    myPort = ntohs(sin.sin_port);
    if (isSilent)
      ::listen(myFd, 4);
    else
    {
      ::close(myFd);
      myFd = -1;
    }
  }
  ~DeadPort()
  {
    if (myFd >= 0)
      ::close(myFd);
  }
  DeadPort(const DeadPort &) = delete;
  DeadPort &operator=(const DeadPort &) = delete;
  uint16_t port() const { return uint16_t(myPort); }

private:
  int myFd;
  int myPort;
};

class FleetTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv();
    fleet.reset(new SimulatedFleet(CENTRAL_NAMES));
  }
  void TearDown() override
  {
    kxqtest::clearToolkits();
    kxqtest::flushEvents();
    fleet.reset();
    kxqtest::resetEnv();
  }

  /// Lists three robots (the second without a host) and starts the central
  /// server.
  void startFleet()
  {
    entries.push_back(fleet->startRobot("R1", ROBOT_NAMES));
    entries.push_back(fleet->startRobot("R2", ROBOT_NAMES, true));
    entries.push_back(fleet->startRobot("R3", ROBOT_NAMES));
    for (const SimulatedFleet::Entry &entry : entries)
      fleet->list(entry);
    ASSERT_TRUE(fleet->startCentral());
  }

  KxQClientRobotToolkit *connectCentral()
  {
    KxQRobotToolkit *toolkit = KxQClientToolkitManager::getIt()->connectToRobot(
        KxQUserInfo("operator", "secret"),
        KxQRobotServerInfo("127.0.0.1", fleet->central().port(), "Central"));
    return qobject_cast<KxQClientRobotToolkit *>(toolkit);
  }

  KxQClientRobotToolkit *toolkitOf(const QString &name)
  {
    return qobject_cast<KxQClientRobotToolkit *>(
        KxQEnv::getIt()->getRobotToolkit(KxQEnv::getIt()->findRobotId(name)));
  }

  /// Connects the central server and waits until every robot has settled.
  KxQClientRobotToolkit *connectAll()
  {
    KxQClientRobotToolkit *central = connectCentral();
    if (central == nullptr)
      return nullptr;
    QSignalSpy all(central, SIGNAL(allSubRobotsInitialized(int)));
    if (!waitFor([&] { return all.count() >= 1; }))
      return nullptr;
    return central;
  }

  std::unique_ptr<SimulatedFleet> fleet;
  std::vector<SimulatedFleet::Entry> entries;
};

TEST_F(FleetTest, EveryRobotBehindTheServerGetsItsOwnToolkit)
{
  startFleet();
  KxQClientToolkitManager *manager = KxQClientToolkitManager::getIt();
  QSignalSpy added(manager, SIGNAL(toolkitAddedSignal(int)));
  KxQClientRobotToolkit *central = connectAll();
  ASSERT_NE(nullptr, central);
  EXPECT_TRUE(central->isCentralServer());
  EXPECT_EQ(1, KxQEnv::getIt()->toolkitManagerMode());

  KxQSubRobotListData *list = central->getSubRobotListData();
  ASSERT_NE(nullptr, list);
  EXPECT_TRUE(list->isInitialized());
  EXPECT_EQ(QStringList({"R1", "R2", "R3"}), fleetRows(list));
  // The robot without a host is reached at the central server's host.
  EXPECT_EQ("127.0.0.1", list->robotServerInfo(1).serverHostName());
  EXPECT_EQ(entries[1].port, list->robotServerInfo(1).serverPort());

  const int centralId = central->robotId();
  ASSERT_EQ(4, added.count());
  int expectedId = centralId;
  for (const QString name : {"R1", "R2", "R3"})
  {
    KxQClientRobotToolkit *toolkit = toolkitOf(name);
    ASSERT_NE(nullptr, toolkit) << name.toStdString();
    EXPECT_EQ(++expectedId, toolkit->robotId());
    EXPECT_TRUE(qobject_cast<KxQClientSubRobotToolkit *>(toolkit) != nullptr);
    EXPECT_TRUE(toolkit->isSubRobot());
    EXPECT_EQ(centralId, toolkit->parentRobotId());
    EXPECT_EQ(centralId, toolkit->centralServerId());
    EXPECT_TRUE(
        waitFor([&] { return toolkit->connectionState() == KxQRobotToolkit::STATE_READY; }));
    EXPECT_EQ(1u, fleet->server(name.toStdString()).loggedInConnections().size());
  }

  // Rows follow the robots joining and leaving, as a model should.
  kxqtest::MessageCapture capture(true);
  QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::Warning);
  QSignalSpy joined(list, SIGNAL(subRobotAdded(QString, QString)));
  QSignalSpy leaving(list, SIGNAL(aboutToRemoveSubRobot(QString, QString)));
  const SimulatedFleet::Entry fourth = fleet->startRobot("R4", ROBOT_NAMES);
  fleet->announceAdded(fourth);
  ASSERT_TRUE(waitFor([&] { return joined.count() == 1; }));
  EXPECT_EQ(QVariantList({QString("127.0.0.1:%1").arg(fourth.port), "R4"}), joined[0]);
  fleet->announceRemoved(entries[0]);
  ASSERT_TRUE(waitFor([&] { return leaving.count() == 1; }));
  EXPECT_EQ(QStringList({"R2", "R3", "R4"}), fleetRows(list));
  EXPECT_EQ(0, capture.count("FAIL!"));

  // The joining robot is connected too, under the next id.
  ASSERT_TRUE(waitFor([&] { return toolkitOf("R4") != nullptr; }));
  EXPECT_EQ(centralId + 4, toolkitOf("R4")->robotId());
  EXPECT_TRUE(waitFor([&] { return fleet->server("R4").loggedInConnections().size() == 1; }));

  // Asking again gives the same toolkits and makes nothing new.
  EXPECT_EQ(central, connectCentral());
  EXPECT_EQ(5, added.count());
}

TEST_F(FleetTest, RobotToolkitsAreMadeALoopTurnEach)
{
  // Making every robot's toolkit in one event would hold the GUI thread
  // for the whole fleet; the fleet is announced once, after the last.
  const int robots = 6;
  for (int i = 1; i <= robots; ++i)
    fleet->list(fleet->startRobot("T" + std::to_string(i), ROBOT_NAMES));
  ASSERT_TRUE(fleet->startCentral());
  int turn = 0;
  QTimer turns;
  QObject::connect(&turns, &QTimer::timeout, [&] { ++turn; });
  turns.start(0);
  std::map<int, int> madeInTurn;
  KxQClientToolkitManager *manager = KxQClientToolkitManager::getIt();
  QMetaObject::Connection counting = QObject::connect(
      manager, &KxQClientToolkitManager::toolkitAddedSignal, [&](int) { ++madeInTurn[turn]; });
  KxQClientRobotToolkit *central = connectCentral();
  ASSERT_NE(nullptr, central);
  QSignalSpy all(central, SIGNAL(allSubRobotsInitialized(int)));
  ASSERT_TRUE(waitFor([&] { return all.count() >= 1; }));
  QObject::disconnect(counting);
  turns.stop();
  int made = 0;
  int mostInTurn = 0;
  for (const auto &entry : madeInTurn)
  {
    made += entry.second;
    mostInTurn = std::max(mostInTurn, entry.second);
  }
  EXPECT_EQ(robots + 1, made);
  EXPECT_LE(mostInTurn, robots / 2);
  for (int i = 1; i <= robots; ++i)
  {
    KxQClientRobotToolkit *toolkit = toolkitOf(QString("T%1").arg(i));
    ASSERT_NE(nullptr, toolkit);
    EXPECT_TRUE(toolkit->isInit() || !toolkit->errorMessage().isEmpty());
  }
  kxqtest::flushEvents();
  EXPECT_EQ(1, all.count());
}

TEST_F(FleetTest, AListInSeveralPacketsIsTakenOrRefusedWhole)
{
  const int bound = KxQClientSubRobotListProducer::maxSubRobots();
  DeadPort closed(false);
  struct Case
  {
    const char *what;
    int robots; ///< live robots first, then entries at a closed port
    int packetSize;
    bool isRefused;
  };
  const Case cases[] = {
      {"three robots a packet each", 3, 1, false},
      // Small packets: the robots of the first are made before the last comes.
      {"one past the bound in packets of 100", bound + 1, 100, true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    fleet.reset(new SimulatedFleet(CENTRAL_NAMES));
    for (int i = 0; i < c.robots; ++i)
    {
      if (!c.isRefused)
        fleet->list(fleet->startRobot("P" + std::to_string(i), ROBOT_NAMES));
      else
      {
        SimulatedFleet::Entry entry;
        entry.port = closed.port();
        entry.robotName = "P" + std::to_string(i);
        fleet->list(entry);
      }
    }
    fleet->setListPacketSize(c.packetSize);
    ASSERT_TRUE(fleet->startCentral());
    KxQClientRobotToolkit *central = connectCentral();
    ASSERT_NE(nullptr, central);
    ASSERT_TRUE(waitFor(
        [&]
        {
          KxQSubRobotListData *list = central->getSubRobotListData();
          return list != nullptr && list->isInitialized() &&
                 (c.isRefused ? !list->refusal().isEmpty() && list->rowCount() == 0
                              : list->rowCount() == c.robots);
        }));
    KxQSubRobotListData *list = central->getSubRobotListData();
    if (c.isRefused)
    {
      EXPECT_TRUE(list->refusal().contains(QString::number(bound)));
      kxqtest::flushEvents();
      EXPECT_EQ(0, list->rowCount());
    }
    else
    {
      EXPECT_TRUE(list->refusal().isEmpty());
      for (int i = 0; i < c.robots; ++i)
        EXPECT_TRUE(waitFor([&] { return toolkitOf(QString("P%1").arg(i)) != nullptr; }));
    }
    kxqtest::clearToolkits();
    kxqtest::flushEvents();
  }
}

TEST_F(FleetTest, ARobotListWithoutRobotsSettlesAtOnce)
{
  ASSERT_TRUE(fleet->startCentral());
  KxQClientRobotToolkit *central = connectAll();
  ASSERT_NE(nullptr, central);
  EXPECT_EQ(0, central->getSubRobotListData()->rowCount());
}

TEST_F(FleetTest, UnreachableRobotsShareAFewConnectionThreads)
{
  // Robots that refuse at once, and robots that take the connection and
  // never answer, so that every attempt holds its sockets until it times
  // out.
  struct Case
  {
    bool isSilent;
    int robots;
  };
  for (Case c : {Case{false, 200}, Case{true, 40}})
  {
    SCOPED_TRACE(c.isSilent ? "silent" : "closed");
    SetUp();
    KxQClientRobotUserPrefs::getIt()->setConnectTimeout(1);
    std::vector<std::unique_ptr<DeadPort>> ports;
    QStringList names;
    for (int i = 0; i < c.robots; ++i)
    {
      if (c.isSilent || ports.empty())
        ports.emplace_back(new DeadPort(c.isSilent));
      SimulatedFleet::Entry entry;
      entry.port = ports.back()->port();
      entry.robotName = "U" + std::to_string(i);
      fleet->list(entry);
      names << QString::fromStdString(entry.robotName);
    }
    ASSERT_TRUE(fleet->startCentral());
    const int threads = procCount("task");
    const int fds = procCount("fd");
    int mostThreads = threads;
    int mostFds = fds;
    ASSERT_NE(nullptr, connectCentral());
    // Until every robot has failed an attempt.
    const bool isTried = waitFor(
        [&]
        {
          mostThreads = std::max(mostThreads, procCount("task"));
          mostFds = std::max(mostFds, procCount("fd"));
          return std::all_of(names.begin(), names.end(),
                             [&](const QString &name)
                             {
                               KxQClientRobotToolkit *toolkit = toolkitOf(name);
                               return toolkit != nullptr &&
                                      toolkit->errorMessage().startsWith("Could not connect");
                             });
        },
        60000);
    EXPECT_TRUE(isTried);
    // The pool's threads, the central server's own, a few of Qt's.
    const int pool = KxQClientConnectThread::POOL_THREADS;
    EXPECT_LE(mostThreads - threads, pool + 6);
    // Two sockets per attempt and the central server's connection.
    EXPECT_LE(mostFds - fds, 2 * pool + 8);
    EXPECT_LE(KxQClientConnectThread::poolThreadCount(), pool);
    TearDown();
  }
}

TEST_F(FleetTest, ARobotLogsInWhileTheRobotsBeforeItHang)
{
  // Robots listed first that take the connection and never answer: one
  // after the other, their attempts would hold the live robot back for
  // three time-outs.
  const int timeoutSec = 3;
  KxQClientRobotUserPrefs::getIt()->setConnectTimeout(timeoutSec);
  std::vector<std::unique_ptr<DeadPort>> ports;
  for (int i = 0; i < 3; ++i)
  {
    ports.emplace_back(new DeadPort(true));
    SimulatedFleet::Entry entry;
    entry.port = ports.back()->port();
    entry.robotName = "H" + std::to_string(i);
    fleet->list(entry);
  }
  fleet->list(fleet->startRobot("Live", ROBOT_NAMES));
  ASSERT_TRUE(fleet->startCentral());
  ASSERT_NE(nullptr, connectCentral());
  QElapsedTimer sinceConnect;
  sinceConnect.start();
  EXPECT_TRUE(waitFor(
      [&]
      {
        KxQClientRobotToolkit *live = toolkitOf("Live");
        return live != nullptr && live->isInit();
      },
      2 * timeoutSec * 1000));
  EXPECT_LT(sinceConnect.elapsed(), 2 * timeoutSec * 1000);
  EXPECT_GE(KxQClientConnectThread::poolThreadCount(), 2);
  EXPECT_LE(KxQClientConnectThread::poolThreadCount(), KxQClientConnectThread::POOL_THREADS);
}

TEST_F(FleetTest, RobotsFollowTheirParentsShutdown)
{
  struct Case
  {
    bool isRestartPending;
    bool isSuspended;
  };
  for (Case c : {Case{true, true}, Case{false, false}})
  {
    SetUp();
    entries.clear();
    startFleet();
    KxQClientRobotToolkit *central = connectAll();
    ASSERT_NE(nullptr, central);
    if (c.isRestartPending)
      QMetaObject::invokeMethod(central, "handleConfigAboutToRestart", Q_ARG(int, 1));
    central->shutdown();
    for (const QString name : {"R1", "R2", "R3"})
    {
      KxQClientRobotToolkit *toolkit = toolkitOf(name);
      ASSERT_NE(nullptr, toolkit);
      EXPECT_TRUE(toolkit->isShuttingDown()) << name.toStdString();
      EXPECT_EQ(c.isSuspended, toolkit->isSuspended()) << name.toStdString();
    }
    TearDown();
  }
}

namespace
{
/// Holds the network thread in a turn of its connection until released.
struct HeldThread : fwtest::HeldTurn
{
  HeldThread() { client.addCycleCallback(&functor); }
  KxClientBase client;
};
} // namespace

TEST_F(FleetTest, AFleetDeletedAtOnceClosesTogetherAndWhole)
{
  // Deleting a fleet's toolkits waits for no robot's disconnect: each
  // connection's destroyer waits, all of them together. Every robot still
  // hears of the end, and every connection and thread goes, also when the
  // network thread gets no turn for a while (a loaded machine).
  for (const bool isThreadHeld : {false, true})
  {
    SCOPED_TRACE(isThreadHeld ? "network thread held" : "network thread free");
    SetUp();
    const int robots = 5;
    std::vector<std::string> names;
    for (int i = 1; i <= robots; ++i)
    {
      names.push_back("C" + std::to_string(i));
      fleet->list(fleet->startRobot(names.back(), ROBOT_NAMES));
    }
    ASSERT_TRUE(fleet->startCentral());
    KxQClientBaseManager *manager = KxQClientBaseManager::getIt();
    // The connections of earlier tests wind down before the counts are taken.
    ASSERT_TRUE(waitFor([&] { return manager->clientBaseCount() == 0; }));
    const int threads = procCount("task") - KxQClientConnectThread::poolThreadCount();
    const int fds = procCount("fd");
    ASSERT_NE(nullptr, connectAll());
    for (const std::string &name : names)
      ASSERT_TRUE(waitFor(
          [&]
          {
            KxQClientRobotToolkit *toolkit = toolkitOf(QString::fromStdString(name));
            return toolkit != nullptr && toolkit->connectionState() == KxQRobotToolkit::STATE_READY;
          }));
    // The server's own connection runs a thread of its own.
    ASSERT_EQ(robots, manager->clientBaseCount());

    HeldThread held;
    if (isThreadHeld)
    {
      manager->addClientBase(0, &held.client);
      ASSERT_TRUE(held.waitHeld());
    }
    kxqtest::clearToolkits();
    if (isThreadHeld)
    {
      // Well past the destroyers' tries, none takes its connection off
      // before the thread has had a turn of it.
      EXPECT_FALSE(waitFor([&] { return manager->clientBaseCount() <= robots; },
                           4 * ClientBaseDestroyer::DISCONNECT_TRIES *
                               ClientBaseDestroyer::DISCONNECT_POLL_MSEC));
      held.release();
      EXPECT_TRUE(manager->remClientBase(&held.client));
    }
    EXPECT_EQ(robots, manager->clientBaseCount());
    auto isToldOfTheEnd = [](fwtest::RobotServer &server)
    {
      return waitFor(
          [&]
          {
            for (const fwtest::RobotServer::Received &frame : server.received())
              if (frame.command == 1 && !frame.udp)
                return true;
            return false;
          });
    };
    for (const std::string &name : names)
      EXPECT_TRUE(isToldOfTheEnd(fleet->server(name))) << name;
    EXPECT_TRUE(isToldOfTheEnd(fleet->central()));
    EXPECT_TRUE(waitFor(
        [&]
        {
          return manager->clientBaseCount() == 0 && procCount("fd") <= fds &&
                 procCount("task") - KxQClientConnectThread::poolThreadCount() <= threads;
        }));
    TearDown();
  }
}

TEST_F(FleetTest, WithoutItsParentARobotAnswersZero)
{
  startFleet();
  KxQClientRobotToolkit *central = connectAll();
  ASSERT_NE(nullptr, central);
  KxQClientRobotToolkit *robot = toolkitOf("R1");
  ASSERT_NE(nullptr, robot);
  EXPECT_NE(0, robot->parentRobotId());
  EXPECT_EQ(central->connectionId(), robot->connectionId());
  EXPECT_NE(0, robot->connectionId());

  KxQEnv::getIt()->clearRobotToolkit(central->robotId());
  delete central;
  EXPECT_EQ(0, robot->parentRobotId());
  EXPECT_EQ(0, robot->connectionId());
  EXPECT_EQ(0, robot->centralServerId());
}

TEST_F(FleetTest, ConnectionsThatWentLogInAgainWhenAskedFor)
{
  // A robot behind the server, then the server itself (whose connection runs
  // a thread of its own).
  startFleet();
  KxQClientRobotToolkit *central = connectAll();
  ASSERT_NE(nullptr, central);
  KxQClientRobotToolkit *robot = toolkitOf("R1");
  ASSERT_NE(nullptr, robot);
  ASSERT_TRUE(waitFor([&] { return robot->connectionState() == KxQRobotToolkit::STATE_READY; }));
  fwtest::RobotServer &server = fleet->server("R1");
  server.shutdownAll();
  ASSERT_TRUE(waitFor(
      [&] {
        return robot->connectionState() == KxQRobotToolkit::STATE_DISCONNECTED && robot->isInit();
      }));
  kxqtest::flushEvents();
  EXPECT_EQ(KxQRobotToolkit::STATE_READY, central->connectionState());

  // Asked for through its server, as the server's toolkit asks for it.
  const KxQRobotServerInfo info = central->getSubRobotListData()->robotServerInfo(0);
  EXPECT_EQ(robot, KxQClientToolkitManager::getIt()->connectToRobot(
                       KxQUserInfo("operator", "secret"), info, central));
  EXPECT_TRUE(waitFor([&] { return server.loggedInConnections().size() == 1; }, 8000));
  ASSERT_TRUE(waitFor([&] { return robot->connectionState() == KxQRobotToolkit::STATE_READY; }));
  EXPECT_EQ(central->robotId(), robot->parentRobotId());
  EXPECT_EQ(robot, toolkitOf("R1"));

  fleet->central().shutdownAll();
  ASSERT_TRUE(waitFor(
      [&]
      {
        return central->connectionState() == KxQRobotToolkit::STATE_DISCONNECTED &&
               central->isInit();
      }));
  kxqtest::flushEvents();
  EXPECT_EQ(central, connectCentral());
  EXPECT_TRUE(waitFor([&] { return fleet->central().loggedInConnections().size() == 1; }, 8000));
  ASSERT_TRUE(waitFor([&] { return central->connectionState() == KxQRobotToolkit::STATE_READY; }));
  EXPECT_TRUE(central->isCentralServer());
  EXPECT_EQ(robot, toolkitOf("R1"));
  EXPECT_EQ(KxQRobotToolkit::STATE_READY, robot->connectionState());
}

TEST_F(FleetTest, AnAnnouncementCutShortIsRefused)
{
  startFleet();
  KxQClientRobotToolkit *central = connectAll();
  ASSERT_NE(nullptr, central);
  KxQSubRobotListData *list = central->getSubRobotListData();
  kxqtest::MessageCapture warnings(true);
  const SimulatedFleet::Entry fourth = fleet->startRobot("R4", ROBOT_NAMES);
  fwtest::Bytes cut = SimulatedFleet::encode(fourth);
  // Inside the address, its terminating zero included.
  cut.resize(cut.size() - 4);
  fleet->pushRaw("clientAdded", cut);
  ASSERT_TRUE(waitFor([&] { return warnings.contains("error parsing robot info"); }));
  EXPECT_EQ(3, list->rowCount());
  // The producer is free for the next one.
  fleet->announceAdded(fourth);
  ASSERT_TRUE(waitFor([&] { return list->rowCount() == 4; }));
}

TEST(SubRobotListProducer, RecordsAreReadOnlyAsFarAsThePacketHolds)
{
  kxqtest::resetEnv();
  KxClientBase client;
  KxQClientSubRobotListProducer producer("central.host", &client);
  KxQSubRobotListData list(5, &producer);

  auto packetOf = [](const fwtest::Bytes &body)
  {
    std::unique_ptr<KxNetPacket> packet(new KxNetPacket);
    packet->setCommand(300);
    packet->dataToBuf(reinterpret_cast<const char *>(body.data()), int(body.size()));
    packet->finalizePacket();
    packet->resetRead();
    return packet;
  };
  SimulatedFleet::Entry first;
  first.host = "";
  first.port = 7300;
  first.robotName = "A";
  SimulatedFleet::Entry second;
  second.port = 7301;
  second.robotName = "B";

  {
    // Before production starts nothing is taken.
    kxqtest::MessageCapture warnings(true);
    fwtest::BodyWriter early;
    early.bytes(SimulatedFleet::encode(first));
    producer.handleRobotAddedPacket(packetOf(early).get());
    EXPECT_TRUE(warnings.contains("myIsInit"));
    EXPECT_EQ(0, list.robotServerInfoCount());
  }
  producer.startProduction(&list);

  // A list that announces far more robots than it holds.
  fwtest::LogCapture log(KxLog::Normal);
  fwtest::BodyWriter body;
  body.u16(1000).bytes(SimulatedFleet::encode(first)).bytes(SimulatedFleet::encode(second));
  producer.handleRobotListPacket(packetOf(body).get());
  ASSERT_EQ(2, list.robotServerInfoCount());
  EXPECT_EQ("central.host", list.robotServerInfo(0).serverHostName());
  EXPECT_EQ(7300, list.robotServerInfo(0).serverPort());
  EXPECT_EQ("B", list.robotServerInfo(1).robotName());
  EXPECT_EQ(1u, log.count("Error processing clientList entry #"));
  EXPECT_EQ(1u, log.count("Error processing clientList entry #2"));
  EXPECT_TRUE(list.isInitialized());
  producer.stopProduction();
  EXPECT_EQ(nullptr, list.producer());
  kxqtest::flushEvents();
}

namespace
{
std::unique_ptr<KxNetPacket> listPacketOf(const fwtest::Bytes &body)
{
  std::unique_ptr<KxNetPacket> packet(new KxNetPacket);
  packet->setCommand(300);
  packet->dataToBuf(reinterpret_cast<const char *>(body.data()), int(body.size()));
  packet->finalizePacket();
  packet->resetRead();
  return packet;
}

SimulatedFleet::Entry numberedEntry(int i)
{
  SimulatedFleet::Entry entry;
  entry.port = uint16_t(7000 + i);
  entry.robotName = "R" + std::to_string(i);
  return entry;
}

/// A "clientList" packet of the robots first .. end - 1.
std::unique_ptr<KxNetPacket> listPacket(int first, int end)
{
  fwtest::BodyWriter body;
  body.u16(uint16_t(end - first));
  for (int i = first; i < end; ++i)
    body.bytes(SimulatedFleet::encode(numberedEntry(i)));
  return listPacketOf(body);
}
} // namespace

TEST(SubRobotListProducer, AListBeyondTheBoundIsRefusedWhole)
{
  const int bound = KxQClientSubRobotListProducer::maxSubRobots();
  ASSERT_GE(bound, 1);
  for (int count : {bound, bound + 1})
  {
    SCOPED_TRACE(count);
    kxqtest::resetEnv();
    fwtest::LogCapture log(KxLog::Normal);
    KxClientBase client;
    KxQClientSubRobotListProducer producer("central.host", &client);
    KxQSubRobotListData list(5, &producer);
    producer.startProduction(&list);
    producer.handleRobotListPacket(listPacket(0, count).get());
    // Either way the list is settled, so the central server goes on.
    EXPECT_TRUE(list.isInitialized());
    if (count > bound)
    {
      EXPECT_EQ(0, list.robotServerInfoCount());
      EXPECT_TRUE(
          log.contains(QString("list of more than %1 robots refused").arg(bound).toStdString()));
      EXPECT_FALSE(list.refusal().isEmpty());
    }
    else
    {
      EXPECT_EQ(count, list.robotServerInfoCount());
      EXPECT_FALSE(log.contains("refused"));
      EXPECT_TRUE(list.refusal().isEmpty());
      // A full list takes no robot more.
      fwtest::BodyWriter added;
      added.bytes(SimulatedFleet::encode(numberedEntry(count)));
      producer.handleRobotAddedPacket(listPacketOf(added).get());
      kxqtest::flushEvents();
      EXPECT_TRUE(log.contains(QString("robot R%1 refused").arg(count).toStdString()));
      EXPECT_EQ(count, list.robotServerInfoCount());
    }
    producer.stopProduction();
    kxqtest::flushEvents();
  }
}

TEST(SubRobotListProducer, AListSplitAcrossPacketsCountsAsOne)
{
  const int bound = KxQClientSubRobotListProducer::maxSubRobots();
  ASSERT_GE(bound, 5);
  struct Case
  {
    const char *what;
    /// Each packet's robots: [first, end).
    std::vector<std::pair<int, int>> packets;
    int rows; ///< -1: not counted
    bool isRefused;
  };
  const int fifth = (bound + 1 + 4) / 5;
  std::vector<std::pair<int, int>> pastInFive;
  for (int first = 0; first <= bound; first += fifth)
    pastInFive.push_back({first, std::min(bound + 1, first + fifth)});
  const Case cases[] = {
      {"the bound in two packets", {{0, bound / 2}, {bound / 2, bound}}, bound, false},
      {"one past it in five packets", pastInFive, 0, true},
      {"one past it, the last packet alone", {{0, bound}, {bound, bound + 1}}, 0, true},
      // (Rows are not counted here: a robot listed again joins the model again.)
      {"the same robots twice count once", {{0, bound}, {0, bound}}, -1, false},
      {"a packet after the refusal", {{0, bound + 1}, {0, 1}}, 0, true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    kxqtest::resetEnv();
    fwtest::LogCapture log(KxLog::Normal);
    KxClientBase client;
    KxQClientSubRobotListProducer producer("central.host", &client);
    KxQSubRobotListData list(5, &producer);
    QSignalSpy refused(&list, &KxQSubRobotListData::listRefused);
    QSignalSpy leaving(&list, &KxQSubRobotListData::aboutToRemoveSubRobot);
    producer.startProduction(&list);
    // The robots taken before the packet that brings the list past the
    // bound: each of them leaves with the refusal.
    int taken = 0;
    bool isPast = false;
    for (const auto &packet : c.packets)
    {
      isPast = isPast || packet.second > bound;
      if (!isPast)
        taken = packet.second;
      producer.handleRobotListPacket(listPacket(packet.first, packet.second).get());
    }
    // Robots after the first packet join on the list's own thread.
    kxqtest::flushEvents();
    EXPECT_TRUE(list.isInitialized());
    if (c.rows >= 0)
    {
      EXPECT_EQ(c.rows, list.rowCount());
    }
    EXPECT_EQ(c.isRefused, !list.refusal().isEmpty());
    EXPECT_EQ(c.isRefused ? 1 : 0, refused.count());
    EXPECT_EQ(c.isRefused, log.contains("refused: at most"));
    // Rows still on their way to the list when it is refused are no miss
    // (each miss logged the whole list).
    EXPECT_FALSE(log.contains("KxQSubRobotListData::log()"));
    if (c.isRefused)
    {
      // No packet tells the whole list's count, so the text says only what
      // is known, whichever packet went past the bound.
      EXPECT_EQ(QString("The fleet server lists more than the %1 robots this client serves: "
                        "its list was refused and no robot of it is shown.")
                    .arg(bound),
                list.refusal());
      EXPECT_EQ(taken, leaving.count());
      // Nor does a robot join a refused list.
      fwtest::BodyWriter added;
      added.bytes(SimulatedFleet::encode(numberedEntry(bound + 7)));
      producer.handleRobotAddedPacket(listPacketOf(added).get());
      kxqtest::flushEvents();
      EXPECT_EQ(0, list.rowCount());
      EXPECT_TRUE(log.contains("the list was refused"));
    }
    producer.stopProduction();
    kxqtest::flushEvents();
  }
}

// ---------------------------------------------------------------------------
// The toolkit manager with robots of their own
// ---------------------------------------------------------------------------

class ToolkitManagerTest : public ::testing::Test
{
protected:
  void SetUp() override { kxqtest::resetEnv(); }
  void TearDown() override
  {
    kxqtest::clearToolkits();
    kxqtest::flushEvents();
    robots.clear();
    kxqtest::resetEnv();
  }

  fwtest::SimulatedRobot &startRobot(std::unique_ptr<fwtest::RobotServer> &server)
  {
    server.reset(new fwtest::RobotServer);
    server->login().protocolVersion = "4VYQ";
    robots.emplace_back(new fwtest::SimulatedRobot(*server));
    EXPECT_TRUE(server->start());
    return *robots.back();
  }

  KxQRobotToolkit *connect(const QString &name, int port)
  {
    return KxQClientToolkitManager::getIt()->connectToRobot(
        KxQUserInfo("operator", "secret"), KxQRobotServerInfo("127.0.0.1", port, name));
  }

  static bool isReady(KxQRobotToolkit *toolkit)
  {
    return waitFor([&] { return toolkit->connectionState() == KxQRobotToolkit::STATE_READY; });
  }

  std::unique_ptr<fwtest::RobotServer> first;
  std::unique_ptr<fwtest::RobotServer> second;
  std::unique_ptr<fwtest::RobotServer> moved;
  std::vector<std::unique_ptr<fwtest::SimulatedRobot>> robots;
};

TEST_F(ToolkitManagerTest, ToolkitsAreMadeOnceAndRestartedAtANewAddress)
{
  startRobot(first);
  startRobot(second);
  KxQClientToolkitManager *manager = KxQClientToolkitManager::getIt();
  QSignalSpy added(manager, SIGNAL(toolkitAddedSignal(int)));
  QSignalSpy removed(manager, SIGNAL(toolkitRemovedSignal(int)));
  KxQRobotToolkit *a = connect("A", first->port());
  KxQRobotToolkit *b = connect("B", second->port());
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(a->robotId() + 1, b->robotId());
  EXPECT_EQ(2, added.count());
  ASSERT_TRUE(isReady(a));
  ASSERT_TRUE(isReady(b));

  // Asked again while connected: the same toolkit, nothing new.
  kxqtest::MessageCapture debug;
  EXPECT_EQ(a, connect("A", first->port()));
  EXPECT_EQ(2, added.count());
  EXPECT_TRUE(
      debug.contains(QString("connectToRobot A at 127.0.0.1:%1 in state 5").arg(first->port())));

  // Disconnected, then asked for at a new port: restarted under its id.
  qobject_cast<KxQClientRobotToolkit *>(a)->cancelConnection();
  ASSERT_EQ(KxQRobotToolkit::STATE_DISCONNECTED, a->connectionState());
  startRobot(moved);
  EXPECT_EQ(a, connect("A", moved->port()));
  EXPECT_TRUE(debug.contains("updated serverInfo for A"));
  EXPECT_TRUE(debug.contains(QString("127.0.0.1:%1 OK").arg(moved->port())));
  ASSERT_TRUE(isReady(a));
  EXPECT_EQ(QString("127.0.0.1:%1").arg(moved->port()), a->fullServerHostName());
  EXPECT_EQ(1u, moved->loggedInConnections().size());
  EXPECT_EQ(2, added.count());

  EXPECT_FALSE(manager->shutdownToolkit(0));
  EXPECT_FALSE(manager->shutdownToolkit(b->robotId() + 100));
  EXPECT_TRUE(manager->shutdownToolkit(b->robotId()));
  ASSERT_TRUE(waitFor([&] { return removed.count() == 1; }));
  EXPECT_EQ(b->robotId(), removed[0].at(0).toInt());

  // An exit error of a robot that is gone is still passed on.
  QSignalSpy errors(manager, SIGNAL(toolkitErrorCodeSignal(int, int)));
  QMetaObject::invokeMethod(manager, "handleToolkitErrorCodeChanged", Q_ARG(int, 999),
                            Q_ARG(int, 4));
  ASSERT_EQ(1, errors.count());
  EXPECT_EQ(QVariantList({999, 4}), errors[0]);
}

TEST_F(ToolkitManagerTest, AskedAgainAfterTheRobotWentAwayItLogsInAgain)
{
  // The robot announces its shutdown, or closes the connection without a
  // word: either way the toolkit keeps its id and connects anew when asked.
  struct Case
  {
    const char *name;
    bool isAnnounced;
    std::unique_ptr<fwtest::RobotServer> *server;
  };
  for (Case c : {Case{"Announced", true, &first}, Case{"Silent", false, &second}})
  {
    SCOPED_TRACE(c.name);
    startRobot(*c.server);
    fwtest::RobotServer &server = **c.server;
    KxQClientToolkitManager *manager = KxQClientToolkitManager::getIt();
    KxQRobotToolkit *toolkit = connect(c.name, server.port());
    ASSERT_NE(nullptr, toolkit);
    ASSERT_TRUE(isReady(toolkit));
    const std::vector<int> logins = server.loggedInConnections();
    ASSERT_EQ(1u, logins.size());
    if (c.isAnnounced)
      server.shutdownAll();
    else
      server.dropConnection(logins.front());
    ASSERT_TRUE(waitFor(
        [&]
        {
          return toolkit->connectionState() == KxQRobotToolkit::STATE_DISCONNECTED &&
                 toolkit->isInit();
        }));
    kxqtest::flushEvents();

    QSignalSpy added(manager, SIGNAL(toolkitAddedSignal(int)));
    EXPECT_EQ(toolkit, connect(c.name, server.port()));
    EXPECT_TRUE(waitFor([&] { return server.loggedInConnections().size() == 1; }, 8000));
    ASSERT_TRUE(isReady(toolkit));
    EXPECT_NE(logins, server.loggedInConnections());
    EXPECT_TRUE(toolkit->isConnected());
    EXPECT_EQ(QString(""), toolkit->errorMessage());
    EXPECT_EQ(0, added.count());
  }
}
} // namespace
