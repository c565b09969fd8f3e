// The toolkit initializer against the robot-server fixture: a connection
// waited for with the event loop alive, a refused login, an aborted wait,
// and a central server whose robots are connected after it, one of them
// too slow.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "FWEClient/FWEClientRobotToolkit.h"
#include "FWEClient/FWEClientSubRobotToolkit.h"
#include "FWEClient/FWEShowsToolkitInitStatus.h"
#include "FWEClient/FWEToolkitInitializer.h"

#include "KxQCore/KxQEnv.h"

#include "fwtesting/SimulatedFleet.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using fwtest::SimulatedFleet;
using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
/// Records what the initializer shows.
class StatusRecorder : public QObject, public FWEShowsToolkitInitStatus
{
  Q_OBJECT

public:
  QStringList statuses;
  QStringList errors;
  int resets = 0;
  QList<int> invalidLogins;

  void reset() override { ++resets; }
  void clear() override {}
  bool handleInvalidUserInfo(int robotId) override
  {
    invalidLogins << robotId;
    return true;
  }

public slots:
  void handleStatusMessageChanged(QString message) override { statuses << message; }
  void handleErrorMessageChanged(QString message) override { errors << message; }
};

class InitializerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    init = FWEToolkitInitializer::getIt();
    init->setWaitTimeouts(FWEToolkitInitializer::DEFAULT_WAIT_TIMEOUT_MSEC,
                          FWEToolkitInitializer::MAP_DOWNLOAD_WAIT_TIMEOUT_MSEC);
    init->setPollInterval(10, 10);
    EXPECT_EQ(&recorder, dynamic_cast<StatusRecorder *>(init->setInitStatusTarget(&recorder)));
  }
  void TearDown() override
  {
    init->setInitStatusTarget(nullptr);
    kxqtest::clearToolkits();
    flushEvents();
  }

  static KxQUserInfo login() { return KxQUserInfo("operator", "secret"); }
  KxQRobotToolkit *toolkitOf(int id) { return KxQEnv::getIt()->getRobotToolkit(id); }

  FWEToolkitInitializer *init = nullptr;
  StatusRecorder recorder;
};
} // namespace

TEST_F(InitializerTest, ConnectsAndWaitsWithTheEventLoopRunning)
{
  fwtest::RobotServer server;
  fwtest::SimulatedRobot robot(server);
  server.login().protocolVersion = "4VYQ";
  robot.offer({"update", "stop"});
  ASSERT_TRUE(server.start());

  QSignalSpy connecting(init, SIGNAL(connectingToRobotId(int)));
  bool isTimerRun = false;
  QTimer::singleShot(0, [&] { isTimerRun = true; });
  const int id =
      init->connectToServer(login(), KxQRobotServerInfo("127.0.0.1", server.port(), "R"));
  ASSERT_NE(0, id);
  EXPECT_TRUE(isTimerRun);
  ASSERT_EQ(1, connecting.count());
  EXPECT_EQ(id, connecting[0][0].toInt());
  auto *toolkit = qobject_cast<FWEClientRobotToolkit *>(toolkitOf(id));
  ASSERT_NE(nullptr, toolkit);
  EXPECT_TRUE(toolkit->isInit());
  EXPECT_TRUE(toolkit->isConnected());
  EXPECT_TRUE(recorder.statuses.contains("R initialization complete."));

  // Asked again for the same robot: the initialised toolkit is replaced.
  const int again =
      init->connectToServer(login(), KxQRobotServerInfo("127.0.0.1", server.port(), "R"));
  EXPECT_NE(0, again);
  EXPECT_NE(id, again);
}

TEST_F(InitializerTest, TimersRunThroughEveryPauseOfTheWait)
{
  fwtest::RobotServer server;
  fwtest::SimulatedRobot robot(server);
  server.login().protocolVersion = "4VYQ";
  robot.offer({"update"});
  ASSERT_TRUE(server.start());
  // Long pauses: a wait that slept through them would let a 10 ms timer
  // tick about once a pause.
  const int pauseMs = 500;
  init->setPollInterval(pauseMs, 10);
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(10);
  QElapsedTimer waited;
  waited.start();
  const int id =
      init->connectToServer(login(), KxQRobotServerInfo("127.0.0.1", server.port(), "R"));
  const qint64 elapsed = waited.elapsed();
  timer.stop();
  ASSERT_NE(0, id);
  const qint64 pauses = elapsed / pauseMs + 1;
  EXPECT_GT(ticks, 3 * (pauses + 1)) << elapsed << " ms";
}

TEST_F(InitializerTest, RefusedLoginKeepsTheToolkitAndShowsTheText)
{
  fwtest::RobotServer server;
  fwtest::SimulatedRobot robot(server);
  server.login().protocolVersion = "4VYQ";
  robot.offer({"update"});
  server.setRejection(1, "");
  ASSERT_TRUE(server.start());
  QSignalSpy connecting(init, SIGNAL(connectingToRobotId(int)));
  EXPECT_EQ(0, init->connectToServer(login(), KxQRobotServerInfo("127.0.0.1", server.port(), "R")));
  ASSERT_EQ(1, connecting.count());
  KxQRobotToolkit *toolkit = toolkitOf(connecting[0][0].toInt());
  ASSERT_NE(nullptr, toolkit);
  EXPECT_EQ(1, toolkit->exitErrorCode());
  EXPECT_FALSE(toolkit->isShuttingDown());
  ASSERT_FALSE(recorder.errors.isEmpty());
  EXPECT_EQ(toolkit->errorMessage(), recorder.errors.last());
  EXPECT_FALSE(toolkit->errorMessage().isEmpty());
}

namespace
{
/// Sees the toolkit done before any signal it posted is delivered, as the
/// wait does when its pause ends between the two.
class EventlessWait : public FWEToolkitInitializer
{
public:
  ~EventlessWait() override = default;

protected:
  bool waitForInitialization(KxQRobotToolkit *toolkit, KxQRobotToolkit *) override
  {
    QElapsedTimer waited;
    waited.start();
    while (!toolkit->isInit() && waited.elapsed() < 20000)
      QThread::yieldCurrentThread();
    return toolkit->isInit();
  }
};
} // namespace

TEST_F(InitializerTest, ARefusalSeenBeforeItsMessageIsDeliveredIsStillReported)
{
  fwtest::RobotServer server;
  fwtest::SimulatedRobot robot(server);
  server.login().protocolVersion = "4VYQ";
  robot.offer({"update"});
  server.setRejection(4, "");
  ASSERT_TRUE(server.start());
  EventlessWait wait;
  wait.setInitStatusTarget(&recorder);
  QObject scope;
  QStringList delivered;
  QObject::connect(&wait, &FWEToolkitInitializer::connectingToRobotId, &scope,
                   [&](int id)
                   {
                     QObject::connect(
                         toolkitOf(id), qOverload<QString>(&KxQRobotToolkit::errorMessageChanged),
                         &scope, [&](const QString &message) { delivered << message; });
                   });
  EXPECT_EQ(0, wait.connectToServer(login(), KxQRobotServerInfo("127.0.0.1", server.port(), "R")));
  flushEvents();
  ASSERT_EQ(1, delivered.size());
  EXPECT_TRUE(delivered.first().contains("is not compatible with"))
      << qPrintable(delivered.first());
}

TEST_F(InitializerTest, AbortEndsTheWaitAndCancelsEverything)
{
  // Nobody listens on the port: the toolkit keeps trying.
  fwtest::RobotServer server;
  ASSERT_TRUE(server.start());
  const int port = server.port();
  server.stop();
  QSignalSpy connecting(init, SIGNAL(connectingToRobotId(int)));
  // A timer of the test's own: one that outlived the test would abort a
  // later test's wait through a fixture already gone.
  QTimer abort;
  abort.setSingleShot(true);
  FWEToolkitInitializer *initializer = init;
  QObject::connect(&abort, &QTimer::timeout, initializer,
                   [initializer] { initializer->abortWait(); });
  abort.start(50);
  EXPECT_EQ(0, init->connectToServer(login(), KxQRobotServerInfo("127.0.0.1", port, "Gone")));
  ASSERT_EQ(1, connecting.count());
  KxQRobotToolkit *toolkit = toolkitOf(connecting[0][0].toInt());
  ASSERT_NE(nullptr, toolkit);
  EXPECT_TRUE(toolkit->isShuttingDown());

  // A host-less server makes no toolkit at all.
  kxqtest::MessageCapture capture(true);
  EXPECT_EQ(0, init->connectToServer(login(), KxQRobotServerInfo("", 7272, "Nowhere")));
  EXPECT_EQ(1, capture.count("toolkit != NULL"));
}

TEST_F(InitializerTest, CentralServerConnectsItsRobotsAndPostponesASlowOne)
{
  SimulatedFleet fleet({"identGetConnectionID"});
  std::vector<SimulatedFleet::Entry> entries;
  for (const char *name : {"S1", "S2", "S3"})
    entries.push_back(fleet.startRobot(name, {"identSetConnectionID"}));
  // The second robot never answers.
  fleet.server("S2").stop();
  for (const SimulatedFleet::Entry &entry : entries)
    fleet.list(entry);
  ASSERT_TRUE(fleet.startCentral());

  init->setWaitTimeouts(300, 1200);
  int waitTimeoutSeen = 0;
  QObject::connect(init, &FWEToolkitInitializer::connectingToRobotId,
                   [&](int id)
                   {
                     // The first robot starts downloading its map while the list is waited for.
                     if (KxQEnv::getIt()->robotName(id) == "S1")
                       QTimer::singleShot(0, init,
                                          [&, id]
                                          {
                                            QMetaObject::invokeMethod(
                                                init, "handleDownloadingMapData", Q_ARG(int, id));
                                            waitTimeoutSeen = init->waitTimeoutMs();
                                          });
                   });
  const int centralId = init->connectToServer(
      login(), KxQRobotServerInfo("127.0.0.1", fleet.central().port(), "Central"));
  ASSERT_NE(0, centralId);
  EXPECT_EQ(1200, waitTimeoutSeen);

  KxQEnv *env = KxQEnv::getIt();
  for (const char *name : {"S1", "S3"})
  {
    auto *robot =
        qobject_cast<FWEClientSubRobotToolkit *>(toolkitOf(env->subRobotId(name, centralId)));
    ASSERT_NE(nullptr, robot) << name;
    EXPECT_EQ(centralId, robot->parentRobotId());
    EXPECT_TRUE(waitFor([&] { return robot->isInit(); })) << name;
  }
  KxQRobotToolkit *slow = toolkitOf(env->subRobotId("S2", centralId));
  ASSERT_NE(nullptr, slow);
  EXPECT_FALSE(slow->isInit());
  EXPECT_TRUE(recorder.statuses.contains("Postponing initialization of robot S2."));
  EXPECT_TRUE(recorder.statuses.contains("Central initialization complete."));
}

#include "test_app_toolkit_init.moc"
