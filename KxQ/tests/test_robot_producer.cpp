// The producer contract and the robot update producer, against a simulated
// robot on the fixture server.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQRobotProducerFixture.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQClient/KxQClientDockingStatusProducer.h"
#include "KxQClient/KxQClientRobotProducer.h"
#include "KxQClient/KxQClientRobotUserPrefs.h"
#include "KxQCore/KxQLog.h"
#include "KxQRobot/KxQDockingStatusData.h"
#include "KxQRobot/KxQRobotData.h"

#include "fwtesting/TestUtil.h"
#include "net/KxNetPacket.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

using kxqtest::RobotLink;
using kxqtest::waitFor;

namespace
{
const std::vector<std::string> UPDATE_ONLY = {"update"};

/// Qt's warnings (the assertions among them) go to the core log, where the
/// test reads them.
class ProducerTest : public kxqtest::RobotProducerFixture
{
protected:
  void SetUp() override
  {
    RobotProducerFixture::SetUp();
    prefs = KxQClientRobotUserPrefs::getIt();
    prefs->setRequestInterval("robotData", 100);
    prefs->setRequestInterval("dockData", 300);
  }
  void dropObjects() override
  {
    robotProducer.reset();
    robotData.reset();
    dockProducer.reset();
    dockData.reset();
  }

  void connect(const std::vector<std::string> &names)
  {
    link.reset(new RobotLink(names));
    ASSERT_TRUE(link->connect());
  }

  void makeRobot(bool isStarted = true)
  {
    robotProducer.reset(new KxQClientRobotProducer(&link->client));
    robotData.reset(new KxQRobotData(1, robotProducer.get()));
    if (isStarted)
      robotProducer->startProduction(robotData.get());
  }

  /// Sets an interval the way a settings file can hold it (a negative one
  /// given to setRequestInterval restores the built-in value instead).
  void storeInterval(const QString &type, int interval)
  {
    QSettings ini(myDir.path() + "/intervals.ini", QSettings::IniFormat);
    ini.setValue("/" + type, interval);
    prefs->readIntervals(QStringList{type}, &ini);
  }

  fwtest::LogCapture log;
  QTemporaryDir myDir;
  KxQClientRobotUserPrefs *prefs = nullptr;
  std::unique_ptr<KxQClientRobotProducer> robotProducer;
  std::unique_ptr<KxQRobotData> robotData;
  std::unique_ptr<KxQClientDockingStatusProducer> dockProducer;
  std::unique_ptr<KxQDockingStatusData> dockData;
};

/// Handles the reply to its first request while it is still starting, as a
/// connection that a network thread serves already can.
class EagerRobotProducer : public KxQClientRobotProducer
{
public:
  EagerRobotProducer(KxClientBase *client, fwtest::LogCapture *log)
      : KxQClientRobotProducer(client), myClient(client), myLog(log)
  {
  }
  void requestOptionalData(bool isStopFirst) override
  {
    KxQClientRobotProducer::requestOptionalData(isStopFirst);
    // Kept or dropped: either way the identifier has been handled.
    fwtest::waitFor(
        [&]
        {
          myClient->loopOnce();
          return isReceived(IDENTIFIER) ||
                 myLog->contains("handleRobotIdentifierPacket called before initialized");
        });
  }
  KxClientBase *myClient;
  fwtest::LogCapture *myLog;
};
} // namespace

TEST_F(ProducerTest, ContractTable)
{
  struct Row
  {
    const char *name;
    std::function<void()> check;
  };
  const Row rows[] = {
      {"a null subject is refused and leaves the lock free",
       [&]
       {
         connect({"dockInfo"});
         dockProducer.reset(new KxQClientDockingStatusProducer(&link->client));
         dockProducer->startProduction(nullptr);
         EXPECT_TRUE(log.contains("dockingStatusData != NULL"));
         bool isFree = false;
         std::thread other(
             [&]
             {
               isFree = dockProducer->producerMutex().tryLock();
               if (isFree)
                 dockProducer->producerMutex().unlock();
             });
         other.join();
         EXPECT_TRUE(isFree);
         // Still unstarted: a real subject is taken afterwards.
         dockData.reset(new KxQDockingStatusData(1, dockProducer.get()));
         dockProducer->startProduction(dockData.get());
         EXPECT_EQ(dockProducer.get(), dockData->producer());
       }},
      {"a second start is refused and the first subject stays",
       [&]
       {
         connect({"dockInfo"});
         dockProducer.reset(new KxQClientDockingStatusProducer(&link->client));
         dockData.reset(new KxQDockingStatusData(1, dockProducer.get()));
         dockProducer->startProduction(dockData.get());
         KxQDockingStatusData other(1, nullptr);
         dockProducer->startProduction(&other);
         EXPECT_TRUE(log.contains("myDockingStatusData == NULL"));
         dockProducer->stopProduction();
         EXPECT_EQ(nullptr, dockData->producer());
       }},
      {"interval 0 initialises without a request",
       [&]
       {
         prefs->setRequestInterval("dockData", 0);
         connect({"dockInfo"});
         dockProducer.reset(new KxQClientDockingStatusProducer(&link->client));
         dockData.reset(new KxQDockingStatusData(1, dockProducer.get()));
         dockProducer->startProduction(dockData.get());
         EXPECT_TRUE(dockData->isInitialized());
         link->serve();
         // Something else asked afterwards shows the first request would have
         // arrived by now.
         link->client.request("dockInfo", 700);
         ASSERT_TRUE(
             link->server.waitFor([&] { return link->requestedInterval("dockInfo") == 700; }));
         EXPECT_EQ(1u, link->server.received(link->connection(), 129).size());
       }},
      {"-1 reaches the request body",
       [&]
       {
         storeInterval("robotData", -1);
         connect(UPDATE_ONLY);
         link->serve();
         makeRobot();
         ASSERT_TRUE(link->server.waitFor([&] { return link->requestedInterval("update") == -1; }));
         EXPECT_EQ(std::vector<int>({-1}), link->requestIntervals("update"));
       }},
      {"a reply handled before start has finished is kept",
       [&]
       {
         connect({"update", "getIdentifier"});
         link->robot.change([](fwtest::SimulatedRobot::State &s) { s.identifier = "Rover"; });
         auto *eager = new EagerRobotProducer(&link->client, &log);
         robotProducer.reset(eager);
         robotData.reset(new KxQRobotData(1, eager));
         eager->startProduction(robotData.get());
         EXPECT_FALSE(log.contains("called before initialized"));
         EXPECT_TRUE(eager->isReceived(KxQClientRobotProducer::IDENTIFIER));
         EXPECT_EQ(QString("Rover"), robotData->identifierDisplayText());
       }},
      {"a packet before start is dropped with the Terse line",
       [&]
       {
         connect({"update", "getIdentifier"});
         makeRobot(false);
         KxNetPacket packet;
         robotProducer->handleRobotIdentifierPacket(&packet);
         EXPECT_TRUE(log.contains(
             "KxQClientRobotProducer::handleRobotIdentifierPacket called before initialized"));
         EXPECT_FALSE(robotProducer->isReceived(KxQClientRobotProducer::IDENTIFIER));
       }},
      {"an interval changed while paused applies on resume",
       [&]
       {
         connect(UPDATE_ONLY);
         link->serve();
         makeRobot();
         ASSERT_TRUE(
             link->server.waitFor([&] { return link->requestedInterval("update") == 100; }));
         robotProducer->pauseProduction();
         ASSERT_TRUE(link->server.waitFor([&] { return link->requestedInterval("update") == 0; }));
         prefs->setRequestInterval("robotData", 300);
         // The toolkit's order for a new interval.
         const bool wasPaused = robotProducer->isPaused();
         robotProducer->resumeProduction();
         robotProducer->restartProduction();
         if (wasPaused)
           robotProducer->pauseProduction();
         EXPECT_TRUE(robotProducer->isPaused());
         robotProducer->resumeProduction();
         ASSERT_TRUE(
             link->server.waitFor([&] { return link->requestedInterval("update") == 300; }));
       }},
  };
  for (const Row &row : rows)
  {
    SCOPED_TRACE(row.name);
    log.clear();
    row.check();
    TearDown();
    SetUp();
  }
}

TEST_F(ProducerTest, UpdateFillsTheRobotDataInTenths)
{
  connect({"update", "getIdentifier"});
  // Texts longer than the Part's 512-byte buffers arrive whole.
  const std::string longMode(2000, 'm');
  link->robot.change(
      [&](fwtest::SimulatedRobot::State &s)
      {
        s.battery = 245;
        s.pose = {1200, -3400, 90};
        s.status = "Driving";
        s.mode = longMode;
        s.identifier = "Rover";
      });
  link->serve();
  makeRobot();
  QSignalSpy initialized(robotData.get(), SIGNAL(initialized()));
  ASSERT_TRUE(waitFor([&] { return initialized.count() == 1; }));
  EXPECT_DOUBLE_EQ(24.5, robotData->voltage());
  EXPECT_DOUBLE_EQ(0, robotData->stateOfCharge());
  EXPECT_EQ(1200, robotData->x());
  EXPECT_EQ(-3400, robotData->y());
  EXPECT_DOUBLE_EQ(90, robotData->heading());
  EXPECT_EQ(QString("Driving"), robotData->status());
  EXPECT_EQ(QString::fromStdString(longMode), robotData->mode());
  EXPECT_EQ(QString("Rover"), robotData->identifierDisplayText());
  // Without temperature information the update has no temperature byte.
  EXPECT_FALSE(robotData->hasTemperature());
  EXPECT_EQ(-128, robotData->temperature());
  EXPECT_FALSE(robotProducer->isSplitUpdate());
}

TEST_F(ProducerTest, TemperatureByteFollowsTemperatureInfo)
{
  connect({"updateNumbers", "updateStrings", "temperatureInfo", "batteryInfo"});
  link->robot.change(
      [](fwtest::SimulatedRobot::State &s)
      {
        s.temperature = -12;
        s.battery = 875;
        s.stateOfChargeFlag = 1;
      });
  link->serve();
  makeRobot();
  ASSERT_TRUE(waitFor([&] { return robotData->isInitialized(); }));
  EXPECT_TRUE(robotProducer->isSplitUpdate());
  EXPECT_TRUE(link->server.waitFor(
      [&]
      {
        return link->requestedInterval("updateNumbers") == 100 &&
               link->requestedInterval("updateStrings") == -1;
      }));
  ASSERT_TRUE(waitFor([&] { return robotData->temperature() == -12; }));
  EXPECT_EQ(50, robotData->highTemperature());
  // "batteryInfo" declared a state of charge: the next update reads it so.
  link->robot.change([](fwtest::SimulatedRobot::State &s) { s.pose.x = 5; });
  ASSERT_TRUE(waitFor([&] { return robotData->x() == 5; }));
  EXPECT_DOUBLE_EQ(87.5, robotData->stateOfCharge());
  EXPECT_DOUBLE_EQ(0, robotData->voltage());
}

TEST_F(ProducerTest, NumbersWithoutStringsFallBackToUpdate)
{
  connect({"update", "updateNumbers"});
  link->serve();
  makeRobot();
  ASSERT_TRUE(link->server.waitFor([&] { return link->requestedInterval("update") == 100; }));
  EXPECT_EQ(0u, link->server.subscribers("updateNumbers").size());
  EXPECT_FALSE(robotProducer->isSplitUpdate());
}

TEST_F(ProducerTest, InitializedOnceEveryOfferedKindArrived)
{
  connect({"update", "getIdentifier", "batteryInfo"});
  // The robot holds its battery information back for now.
  link->server.onRequest("batteryInfo", [](const fwtest::RobotServer::Request &, fwtest::Bytes &)
                         { return false; });
  link->serve();
  makeRobot();
  ASSERT_TRUE(fwtest::waitFor(
      [&]
      {
        return robotProducer->isReceived(KxQClientRobotProducer::UPDATE_NUMBERS) &&
               robotProducer->isReceived(KxQClientRobotProducer::IDENTIFIER);
      }));
  EXPECT_FALSE(robotData->isInitialized());
  link->server.push(link->connection(), "batteryInfo", link->robot.encode("batteryInfo"));
  ASSERT_TRUE(fwtest::waitFor([&] { return robotData->isInitialized(); }));
}

TEST_F(ProducerTest, RestartWithoutIntervalRequestsNothing)
{
  connect(UPDATE_ONLY);
  link->serve();
  makeRobot();
  ASSERT_TRUE(link->server.waitFor([&] { return link->requestedInterval("update") == 100; }));
  prefs->setRequestInterval("robotData", 0);
  robotProducer->restartProduction();
  // The stop arrives and no request with a period of 0 follows it.
  ASSERT_TRUE(link->server.waitFor([&] { return link->server.subscribers("update").empty(); }));
  link->client.request("update", 900);
  ASSERT_TRUE(link->server.waitFor([&] { return link->requestedInterval("update") == 900; }));
  EXPECT_EQ(std::vector<int>({100, 900}), link->requestIntervals("update"));
}

TEST_F(ProducerTest, PausingStopsOnlyTheUpdate)
{
  connect({"update", "vyqWirelessInfo"});
  link->serve();
  makeRobot();
  ASSERT_TRUE(waitFor([&] { return robotData->isInitialized(); }));
  robotProducer->pauseProduction();
  ASSERT_TRUE(link->server.waitFor([&] { return link->server.subscribers("update").empty(); }));
  EXPECT_EQ(KxQClientRobotProducer::INFO_INTERVAL, link->requestedInterval("vyqWirelessInfo"));
  link->robot.change([](fwtest::SimulatedRobot::State &s) { s.wirelessQuality = 42; });
  ASSERT_TRUE(waitFor([&] { return robotData->wirelessLinkQuality() == 42; }));
}
