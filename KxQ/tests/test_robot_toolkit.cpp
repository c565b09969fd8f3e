// The client robot toolkit against simulated robots on the fixture server:
// server information, login with retries and rejections, initialisation,
// connection loss, cancel, restart, suspend, request intervals and
// production switches.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQRobot/KxQRobotTraceTasksData.h"

#include "KxQClient/ClientBaseDestroyer.h"
#include "KxQClient/KxQClientAudioData.h"
#include "KxQClient/KxQClientRobotCommander.h"
#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQClient/KxQClientRobotUserPrefs.h"
#include "KxQClient/KxQClientVolumeData.h"
#include "KxQCore/KxQAppLifeCycleController.h"
#include "KxQCore/KxQDataProducer.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQLocationUserPrefs.h"
#include "KxQCore/KxQLog.h"
#include "KxQRobot/KxQNullableString.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotProducer.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQRobotServerUserPrefs.h"
#include "KxQRobot/KxQRobotStatusData.h"

#include "net/KxClientBase.h"

#include "fwtesting/HeldTurn.h"
#include "fwtesting/MapData.h"
#include "fwtesting/MapDownloadService.h"
#include "fwtesting/SimulatedRobotExtras.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/WireCodec.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using kxqtest::flushEvents;
using kxqtest::ToolkitLink;
using kxqtest::waitFor;

#if defined(__SANITIZE_THREAD__)
#define THREAD_SANITIZER_BUILD 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define THREAD_SANITIZER_BUILD 1
#endif
#endif
#ifndef THREAD_SANITIZER_BUILD
#define THREAD_SANITIZER_BUILD 0
#endif

namespace
{
/// What a robot offers for the whole data side: live state, status,
/// safety, docking, mapping, link health and the server's lists.
const std::vector<std::string> LIVE_ROBOT = {
    "update",          "getSafeDrive",         "goalName",          "getLocState",
    "simpleCallState", "modeBusyChanged",      "safetyStatusEStop", "dockInfo",
    "mappingStatus",   "getHeartbeatInterval", "heartbeatTcp",      "ackCommTcp",
    "listCommands",    "listStringCommands",   "listDrawings",      "getMapCategoryList"};

/// A local TCP port: listening but never answering (silent), or closed.
class LocalPort
{
public:
  explicit LocalPort(bool isListening)
  {
    myFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(sin);
    ::bind(myFd, reinterpret_cast<sockaddr *>(&sin), sizeof(sin));
    ::getsockname(myFd, reinterpret_cast<sockaddr *>(&sin), &len);
    myPort = ntohs(sin.sin_port);
    if (isListening)
      ::listen(myFd, 4);
    else
    {
      ::close(myFd);
      myFd = -1;
    }
  }
  ~LocalPort()
  {
    if (myFd >= 0)
      ::close(myFd);
  }
  int port() const { return myPort; }

private:
  int myFd;
  int myPort;
};

/// Counts the connected events (type 1324) a toolkit receives.
class ConnectedEvents : public QObject
{
public:
  bool eventFilter(QObject *, QEvent *event) override
  {
    if (int(event->type()) == KxQClientRobotToolkit::CONNECTED_EVENT)
      ++count;
    return false;
  }
  int count = 0;
};

/// A toolkit that holds a drawing producer of the test's.
class DrawingToolkit : public KxQClientRobotToolkit
{
public:
  using KxQClientRobotToolkit::KxQClientRobotToolkit;
  void addDrawingProducer(const QString &name, KxQDataProducer *producer)
  {
    myAuxProducers.insert(name, producer);
  }
};

class PauseRecorder : public KxQDataProducer
{
public:
  void pauseProduction() override { isPausedNow = true; }
  void resumeProduction() override { isPausedNow = false; }
  bool isPaused() override { return isPausedNow; }
  void stopProduction() override {}
  bool isPausedNow = false;
};

class RobotToolkitTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv(QString("RobotToolkitTest%1").arg(ourRun++));
    // Debug lines of every thread reach the core log, and so the capture.
    qInstallMessageHandler(&KxQLog::handleQtMessage);
    KxQClientRobotUserPrefs *prefs = KxQClientRobotUserPrefs::getIt();
    prefs->setConnectTimeout(1);
    prefs->setRequestInterval("robotData", 100);
  }
  void TearDown() override
  {
    flushEvents();
    qInstallMessageHandler(nullptr);
    kxqtest::clearToolkits();
    kxqtest::resetEnv();
    // The toolkits' connections go through their destroyers: the next test
    // finds none of them on the network thread.
    EXPECT_TRUE(waitFor([] { return KxQClientBaseManager::getIt()->clientBaseCount() == 0; }));
  }

  /// The log line that ends a connection's destroyer: a destroyer left by
  /// the previous test may still end meanwhile.
  static std::string destroyerEnded(KxClientBase *client)
  {
    char line[128];
    std::snprintf(line, sizeof(line), "ClientBaseDestroyer end dtor for R Client %p",
                  static_cast<void *>(client));
    return line;
  }

  /// Attempts the server saw: login frames over TCP.
  static size_t attempts(fwtest::RobotServer &server)
  {
    size_t count = 0;
    for (const fwtest::RobotServer::Received &frame : server.received())
      if (frame.command == 2 && !frame.udp)
        ++count;
    return count;
  }

  fwtest::LogCapture log;
  static int ourRun;
};

int RobotToolkitTest::ourRun = 0;
} // namespace

TEST_F(RobotToolkitTest, ServerInformationTexts)
{
  struct Row
  {
    const char *text;
    const char *host;
    int port;
    const char *full;
  };
  const Row rows[] = {
      {"host", "host", 7272, "host"},           {"host:", "host", 7272, "host"},
      {"host:abc", "host", 7272, "host"},       {"host:0", "host", 0, "host:0"},
      {"host:7273", "host", 7273, "host:7273"}, {"a:b:7000", "a", 7272, "a"},
      {"host:7272", "host", 7272, "host"},      {"", "", 7272, ""},
  };
  for (const Row &row : rows)
  {
    SCOPED_TRACE(row.text);
    const KxQRobotServerInfo info{QString(row.text)};
    EXPECT_EQ(QString(row.host), info.serverHostName());
    EXPECT_EQ(row.port, info.serverPort());
    EXPECT_EQ(QString(row.full), info.fullServerHostName());
    EXPECT_EQ(QString(row.full), info.displayName());
  }
  KxQRobotServerInfo info("robot1", 7274, "");
  EXPECT_EQ(QString("robot1:7274"), info.fullServerHostName());
  info.setServerPort(7273);
  EXPECT_EQ(QString("robot1:7273"), info.fullServerHostName());
  info.setRobotName("Rover");
  EXPECT_EQ(QString("Rover"), info.displayName());
  EXPECT_EQ(QString("robot1:7273"), KxQRobotServerUserPrefs::hostText("robot1", 7273));

  EXPECT_EQ(QStringList({"a", "b"}), KxQ::splitCommaList(" a, ,b ,,"));
  EXPECT_TRUE(KxQNullableString(QString()).isNull());
  EXPECT_FALSE(KxQNullableString(QString("")).isNull());
  EXPECT_EQ(QString("ab"), KxQ::fromStdString(std::string("ab\0cd", 5)));
}

TEST_F(RobotToolkitTest, ReachableRobotLogsInOnceAndBecomesReady)
{
  ToolkitLink link(LIVE_ROBOT);
  link.robot.change(
      [](fwtest::SimulatedRobot::State &s)
      {
        s.commands = {{"beepTwice", "Beeps twice"}};
        s.stringCommands = {{"say", "Says a text"}};
        s.mapCategories = {"Cat1", "", "Cat2"};
        s.drawings = {{"path", "polyLine", 0xff0000, 10, 0, 500, 0, "DefaultOn"}};
      });
  ConnectedEvents events;
  KxQClientRobotToolkit *toolkit = link.make();
  ASSERT_NE(nullptr, toolkit);
  toolkit->installEventFilter(&events);
  QSignalSpy initialized(toolkit, SIGNAL(initialized(int)));
  toolkit->requestRestart();
  ASSERT_TRUE(link.waitReady());

  EXPECT_EQ(1u, attempts(link.server));
  EXPECT_EQ(1, events.count);
  EXPECT_TRUE(toolkit->isConnected());
  EXPECT_EQ(QString(""), toolkit->errorMessage());
  EXPECT_EQ(1, initialized.count());
  // What the server offers: its data as subjects with producers, its lists.
  ASSERT_NE(nullptr, toolkit->getRobotData());
  EXPECT_NE(nullptr, toolkit->getRobotData()->producer());
  EXPECT_EQ(QString("robotData"), toolkit->getRobotData()->type());
  EXPECT_EQ(QString("robot"), toolkit->getRobotData()->tag());
  EXPECT_NE(nullptr, toolkit->getRobotStatusData());
  EXPECT_NE(nullptr, toolkit->getSafetyStatusData());
  EXPECT_NE(nullptr, toolkit->getDockingStatusData());
  EXPECT_NE(nullptr, toolkit->getMappingStatusData());
  EXPECT_NE(nullptr, toolkit->getCommMonitorData());
  EXPECT_TRUE(toolkit->isMapCategorySupported("Cat2"));
  EXPECT_FALSE(toolkit->isMapCategorySupported(""));
  EXPECT_EQ(QStringList({"path"}), toolkit->auxDataNames());
  KxQRobotCommander *commander = toolkit->getRobotCommander();
  EXPECT_EQ(QStringList({"beepTwice", "say"}), commander->customCommands());
  EXPECT_TRUE(commander->isParamRequired("say"));
  EXPECT_FALSE(toolkit->isCentralServer());
  EXPECT_EQ(1, KxQClientBaseManager::getIt()->clientBaseCount());
}

TEST_F(RobotToolkitTest, RejectedLoginsExplainWhy)
{
  KxQEnv::getIt()->robotServerUserPrefs()->setShowAndLogPassword(true);
  struct Row
  {
    int reason;
    const char *text;
    const char *protocol;
    const char *password;
    QString message;
    int exitCode;
  };
  const QString app = KxQEnv::getIt()->appName();
  const QString advice = "\n\nPlease consult your robot administrator for assistance.";
  const Row rows[] = {
      {0, "", "4VYQ", "hunter2x", "Invalid user/password for R", 1},
      {2, "central.example:7273", "4VYQ", "secret",
       "Robot R does not allow direct connections. Use the Dominor Manager "
       "(central.example:7273) instead.",
       3},
      {0, "", "5MTX", "secret",
       "This version of " + app + " is not compatible with R.  (" + app +
           " has rejected the server.)" + advice,
       4},
      {4, "old client", "4VYQ", "secret",
       "This version of " + app + " is not compatible with R.  (The server has rejected " + app +
           ".)" + advice,
       4},
  };
  for (const Row &row : rows)
  {
    SCOPED_TRACE(qPrintable(row.message));
    log.clear();
    ToolkitLink link({"update"});
    link.server.setRejection(row.reason, row.text);
    link.server.login().protocolVersion = row.protocol;
    KxQClientRobotToolkit *toolkit = link.make(row.password);
    ASSERT_NE(nullptr, toolkit);
    toolkit->requestRestart();
    ASSERT_TRUE(waitFor([&] { return toolkit->isInit(); }));
    flushEvents();
    EXPECT_EQ(row.message, toolkit->errorMessage());
    EXPECT_EQ(row.exitCode, toolkit->exitErrorCode());
    EXPECT_FALSE(toolkit->isConnected());
    EXPECT_NE(KxQRobotToolkit::STATE_READY, toolkit->connectionState());
    // One attempt, no retry.
    ASSERT_TRUE(waitFor([&] { return toolkit->isConnectThreadFinished(); }));
    EXPECT_EQ(1u, log.count("blockingConnect (127.0.0.1:"));
    EXPECT_FALSE(log.contains("retrying"));
    if (row.exitCode == 1)
    {
      // The user is named, the password and its characters never.
      EXPECT_TRUE(log.contains("Robot R rejected connection for user \"operator\""));
      EXPECT_FALSE(log.contains("hunter2x"));
      EXPECT_FALSE(log.contains("password["));
    }
  }
}

TEST_F(RobotToolkitTest, UnreachableRobotRetriesWithUpToEightyDots)
{
  LocalPort closed(false);
  auto *toolkit = new KxQClientRobotToolkit(1, KxQUserInfo("operator", "secret"),
                                            KxQRobotServerInfo("127.0.0.1", closed.port(), "R"));
  KxQRobotToolkit::setIt(toolkit);
  toolkit->setConnectionTimeout(1);
  toolkit->requestRestart();
  const std::string retry = "cannot connect to robot R[1], retrying";
  ASSERT_TRUE(waitFor([&] { return log.count(retry) >= 85; }, 60000));
  flushEvents();
  const QString base = "Could not connect to robot R.\nRetrying...";
  EXPECT_EQ(base + QString(80, QLatin1Char('.')), toolkit->errorMessage());
  EXPECT_EQ(0, toolkit->exitErrorCode());
  EXPECT_FALSE(toolkit->isInit());
  const std::string ended = destroyerEnded(toolkit->clientBase());
  toolkit->cancelConnection();
  ASSERT_TRUE(waitFor([&] { return log.contains(ended); }));
  // Attempt lines: the first attempt and every 51st after it, counted once
  // the attempts have stopped (the cancelled one may have begun its line).
  const size_t failed = log.count(retry);
  const size_t lines = log.count("blockingConnect (127.0.0.1:");
  ASSERT_GE(failed, 85u);
  EXPECT_TRUE(lines == 1 + (failed - 1) / 51 || lines == 1 + failed / 51)
      << lines << " attempt lines for " << failed << " failed attempts";
}

TEST_F(RobotToolkitTest, InitialisationWithNothingOrEverythingAlreadyThere)
{
  {
    SCOPED_TRACE("nothing offered");
    ToolkitLink link({});
    KxQClientRobotToolkit *toolkit = link.make();
    ASSERT_NE(nullptr, toolkit);
    // Before the server was asked, no getter can make a subject.
    EXPECT_EQ(nullptr, toolkit->getRobotData());
    EXPECT_EQ(nullptr, toolkit->getRobotStatusData());
    toolkit->requestRestart();
    ASSERT_TRUE(link.waitReady());
    // The task trace is asked for (and complete at once) on every server.
    KxQRobotTraceTasksData *trace = toolkit->getRobotTraceTasksData();
    ASSERT_NE(nullptr, trace);
    EXPECT_TRUE(trace->isInitialized());
    EXPECT_FALSE(trace->isTraceAvailable());
    EXPECT_EQ(nullptr, toolkit->getRobotData());
  }
  {
    // The robot data is complete as soon as it is made (no update is asked
    // for), before the requests are all out.
    SCOPED_TRACE("awaited subject initialised at once");
    KxQClientRobotUserPrefs::getIt()->setRequestInterval("robotData", 0);
    ToolkitLink link({"update"});
    ASSERT_NE(nullptr, link.connect());
    EXPECT_TRUE(link.toolkit->getRobotData()->isInitialized());
    KxQClientRobotUserPrefs::getIt()->setRequestInterval("robotData", 100);
  }
}

TEST_F(RobotToolkitTest, ServerShutdownEndsTheConnectionWithoutReconnecting)
{
  ToolkitLink link(LIVE_ROBOT);
  KxQClientRobotToolkit *toolkit = link.connect();
  ASSERT_NE(nullptr, toolkit);
  QSignalSpy connection(toolkit, SIGNAL(connectionChanged(bool)));
  link.server.shutdownAll();
  ASSERT_TRUE(waitFor(
      [&]
      {
        return toolkit->connectionState() == KxQRobotToolkit::STATE_DISCONNECTED &&
               toolkit->errorMessage() == "Connection closed by robot R." && toolkit->isInit();
      }))
      << toolkit->connectionState() << " " << toolkit->errorMessage().toStdString() << " "
      << toolkit->isInit();
  flushEvents();
  EXPECT_FALSE(toolkit->isConnected());
  ASSERT_GE(connection.count(), 1);
  EXPECT_FALSE(connection.last().at(0).toBool());
  EXPECT_EQ(1u, attempts(link.server));
  EXPECT_TRUE(toolkit->isConnectThreadFinished());
}

TEST_F(RobotToolkitTest, ShutdownFinishesOnceAndAtOnceWhileSuspended)
{
  {
    ToolkitLink link(LIVE_ROBOT);
    KxQClientRobotToolkit *toolkit = link.connect();
    ASSERT_NE(nullptr, toolkit);
    QSignalSpy about(toolkit, SIGNAL(aboutToShutdown(int)));
    QSignalSpy complete(toolkit, SIGNAL(shutdownComplete(int)));
    KxQEnv::getIt()->clearRobotToolkit(1);
    toolkit->shutdown();
    toolkit->shutdown();
    EXPECT_FALSE(toolkit->isConnected());
    ASSERT_TRUE(waitFor([&] { return complete.count() > 0; }));
    flushEvents();
    EXPECT_EQ(1, about.count());
    EXPECT_EQ(1, complete.count());
    EXPECT_EQ(KxQRobotToolkit::STATE_DISCONNECTED, toolkit->connectionState());
  }
  {
    // Suspended, the toolkit finishes its shutdown at once; resumed, it
    // connects again 2000 ms later.
    ToolkitLink link(LIVE_ROBOT);
    KxQClientRobotToolkit *toolkit = link.make("secret", false);
    ASSERT_NE(nullptr, toolkit);
    toolkit->requestRestart();
    ASSERT_TRUE(link.waitReady());
    QSignalSpy complete(toolkit, SIGNAL(shutdownComplete(int)));
    KxQAppLifeCycleController *lifeCycle = KxQAppLifeCycleController::getIt();
    lifeCycle->setAppReady(true);
    lifeCycle->setCurrentAppState(KxQAppLifeCycleController::STATE_ACTIVE);
    lifeCycle->setCurrentAppState(KxQAppLifeCycleController::STATE_SUSPENDED);
    EXPECT_TRUE(toolkit->isSuspended());
    flushEvents();
    EXPECT_EQ(1, complete.count());
    QElapsedTimer resumed;
    resumed.start();
    lifeCycle->setCurrentAppState(KxQAppLifeCycleController::STATE_ACTIVE);
    EXPECT_EQ(KxQRobotToolkit::STATE_DISCONNECTED, toolkit->connectionState());
    ASSERT_TRUE(waitFor([&] { return attempts(link.server) == 2; }));
    EXPECT_GE(resumed.elapsed(), 2000);
    EXPECT_TRUE(link.waitReady());
    EXPECT_FALSE(toolkit->isSuspended());
  }
}

TEST_F(RobotToolkitTest, CancelDuringAnAttemptOnASilentPortIsClean)
{
  LocalPort silent(true);
  auto *toolkit = new KxQClientRobotToolkit(1, KxQUserInfo("operator", "secret"),
                                            KxQRobotServerInfo("127.0.0.1", silent.port(), "R"));
  KxQRobotToolkit::setIt(toolkit);
  toolkit->requestRestart();
  ASSERT_TRUE(log.waitFor("blockingConnect (127.0.0.1:"));
  const std::string ended = destroyerEnded(toolkit->clientBase());
  toolkit->cancelConnection();
  EXPECT_EQ(KxQRobotToolkit::STATE_DISCONNECTED, toolkit->connectionState());
  EXPECT_EQ(nullptr, toolkit->clientBase());
  // The connection goes only after the thread that tried it has ended.
  ASSERT_TRUE(waitFor([&] { return log.contains(ended); }));
  EXPECT_FALSE(log.contains("leaving its connection"));
  EXPECT_FALSE(toolkit->isInit());
}

// A connection with a thread of its own (a fleet server's) is deleted once
// that thread has ended: the thread waits in its close for the server to
// take what was queued, and a deletion there joined it, this thread waiting
// as long. Its thread is held in a turn meanwhile.
TEST_F(RobotToolkitTest, AConnectionsOwnThreadHasEndedBeforeItsDestroyerDeletesIt)
{
  fwtest::RobotServer server;
  ASSERT_TRUE(server.start());
  fwtest::HeldTurn held;
  auto *client = new KxClientBase();
  ASSERT_TRUE(client->blockingConnect("127.0.0.1", server.port(), true, "operator", "secret"));
  client->addCycleCallback(&held.functor);
  client->runAsync();
  ASSERT_TRUE(held.waitHeld());
  auto *destroyer = new ClientBaseDestroyer(client, "T");
  destroyer->windDown(false);
  // Well past the destroyer's tries to see the connection close.
  EXPECT_FALSE(waitFor([&] { return log.contains("ClientBaseDestroyer begin dtor for T"); },
                       4 * ClientBaseDestroyer::DISCONNECT_TRIES *
                           ClientBaseDestroyer::DISCONNECT_POLL_MSEC));
  held.release();
  EXPECT_TRUE(waitFor([&] { return log.contains("ClientBaseDestroyer end dtor for T"); }));
}

TEST_F(RobotToolkitTest, ADroppedConnectionIsDeletedOnlyAfterWhatStillUsesIt)
{
  // The destroyer itself: its connection outlives every holder, however
  // many event-loop turns and deferred deletions pass meanwhile.
  {
    auto *holder = new QObject();
    auto *destroyer = new ClientBaseDestroyer(new KxClientBase(), "H");
    destroyer->waitFor(holder);
    destroyer->waitFor(nullptr);
    // A data subject announces destroyed() before it is deleted.
    emit holder->destroyed(holder);
    for (int i = 0; i < 5; ++i)
      flushEvents();
    EXPECT_FALSE(log.contains("ClientBaseDestroyer end dtor for H"));
    delete holder;
    ASSERT_TRUE(waitFor([&] { return log.contains("ClientBaseDestroyer end dtor for H"); }));
  }

  // A holder whose deletion is due in an outer event loop, while the
  // destroyer's turn comes in a nested one (a dialog, a wait): the nested
  // loop does not delete the holder, so it must not delete the connection.
  {
    log.clear();
    QEventLoop outer;
    bool isDeletedInNestedLoop = true;
    QTimer::singleShot(0, &outer,
                       [&]
                       {
                         auto *holder = new QObject();
                         holder->deleteLater();
                         auto *destroyer = new ClientBaseDestroyer(new KxClientBase(), "N");
                         destroyer->waitFor(holder);
                         QEventLoop nested;
                         int turns = 0;
                         QTimer turn;
                         QObject::connect(&turn, &QTimer::timeout,
                                          [&]
                                          {
                                            if (++turns == 20)
                                              nested.quit();
                                          });
                         turn.start(0);
                         nested.exec();
                         isDeletedInNestedLoop = log.contains("ClientBaseDestroyer end dtor for N");
                         QTimer::singleShot(0, &outer, [&] { outer.quit(); });
                       });
    outer.exec();
    EXPECT_FALSE(isDeletedInNestedLoop);
    ASSERT_TRUE(waitFor([&] { return log.contains("ClientBaseDestroyer end dtor for N"); }));
  }

  // A toolkit's audio and volume data go before the connection they hold,
  // when the connection is cancelled and when the toolkit goes.
  for (bool isToolkitDeleted : {false, true})
  {
    SCOPED_TRACE(isToolkitDeleted ? "toolkit deleted" : "connection cancelled");
    log.clear();
    kxqtest::ToolkitLinkOf<> link(LIVE_ROBOT);
    fwtest::SimulatedRobotExtras extras(link.server);
    extras.offer({"AudioVol", "setAudioVol"});
    KxQClientRobotToolkit *toolkit = link.connect();
    ASSERT_NE(nullptr, toolkit);
    QPointer<QObject> audio = toolkit->getAudioData();
    QPointer<QObject> volume = toolkit->getVolumeData();
    ASSERT_FALSE(audio.isNull());
    ASSERT_FALSE(volume.isNull());
    const std::string ended = destroyerEnded(toolkit->clientBase());
    int goneFirst = 0;
    int goneLate = 0;
    QObject watching;
    // Watched through a child, which goes only when the holder is deleted.
    for (QObject *holder : {audio.data(), volume.data()})
      QObject::connect(new QObject(holder), &QObject::destroyed, &watching,
                       [&] { ++(log.contains(ended) ? goneLate : goneFirst); });
    if (isToolkitDeleted)
      link.drop();
    else
      toolkit->cancelConnection();
    ASSERT_TRUE(waitFor([&] { return log.contains(ended); }));
    EXPECT_EQ(2, goneFirst);
    EXPECT_EQ(0, goneLate);
  }
}

TEST_F(RobotToolkitTest, IntervalChangesKeepPausesAndProductionSwitchesEveryProducer)
{
  kxqtest::ToolkitLinkOf<DrawingToolkit> link(LIVE_ROBOT);
  DrawingToolkit *toolkit = link.connect();
  ASSERT_NE(nullptr, toolkit);
  PauseRecorder &drawing = *new PauseRecorder();
  toolkit->addDrawingProducer("path", &drawing);
  KxQRobotProducer *robotProducer = toolkit->getRobotProducer();
  ASSERT_NE(nullptr, robotProducer);
  ASSERT_FALSE(robotProducer->isPaused());

  robotProducer->pauseProduction();
  KxQClientRobotUserPrefs::getIt()->setRequestInterval("robotData", 150);
  // Restarted at the new interval, then paused again.
  const uint16_t update = link.server.commandOf("update");
  ASSERT_TRUE(waitFor(
      [&]
      {
        for (const fwtest::RobotServer::Received &frame :
             link.server.received(link.connection(), 129))
        {
          fwtest::BodyReader reader(frame.body);
          if (reader.u16() == update && reader.i32() == 150)
            return true;
        }
        return false;
      }));
  ASSERT_TRUE(waitFor([&] { return link.server.subscribers("update").empty(); }));
  EXPECT_TRUE(robotProducer->isPaused());
  robotProducer->resumeProduction();
  ASSERT_TRUE(waitFor([&] { return link.server.subscribers("update")[link.connection()] == 150; }));

  toolkit->setDataProductionFlags(KxQClientRobotToolkit::NO_PRODUCTION);
  EXPECT_TRUE(robotProducer->isPaused());
  EXPECT_TRUE(drawing.isPausedNow);
  toolkit->setDataProductionFlags(KxQClientRobotToolkit::ALL_PRODUCTION);
  EXPECT_FALSE(robotProducer->isPaused());
  EXPECT_FALSE(drawing.isPausedNow);
  EXPECT_EQ(KxQClientRobotToolkit::ALL_PRODUCTION, toolkit->dataProductionFlags());
  KxQClientRobotUserPrefs::getIt()->setRequestInterval("robotData", 100);
  toolkit->cancelConnection();
}

TEST_F(RobotToolkitTest, LocationPreferencesAreSentOnceSet)
{
  ToolkitLink link({"update", "identSetSelfIdentifier", "identSetHereGoal"});
  KxQLocationUserPrefs *location = KxQEnv::getIt()->locationUserPrefs();
  location->setComputerName("");
  location->setNearestGoalName("");
  ASSERT_NE(nullptr, link.connect());
  flushEvents();
  EXPECT_TRUE(link.robot.commands().empty());
  location->setComputerName("desk-7");
  ASSERT_TRUE(
      waitFor([&] { return link.robot.commandBodies("identSetSelfIdentifier").size() == 1; }));
  EXPECT_EQ(fwtest::Bytes(fwtest::BodyWriter().str("desk-7").data()),
            link.robot.commandBodies("identSetSelfIdentifier").front());
  EXPECT_TRUE(link.robot.commandBodies("identSetHereGoal").empty());
}

TEST_F(RobotToolkitTest, ConnectLoseRestartCycles)
{
  // A hundred cycles in the ThreadSanitizer build, a few elsewhere;
  // FW_TOOLKIT_CYCLES sets another count.
  const char *setting = std::getenv("FW_TOOLKIT_CYCLES");
  const int cycles = setting != nullptr ? std::atoi(setting) : THREAD_SANITIZER_BUILD ? 100 : 3;
  ToolkitLink link(LIVE_ROBOT);
  KxQClientRobotToolkit *toolkit = link.connect();
  ASSERT_NE(nullptr, toolkit);
  for (int cycle = 1; cycle <= cycles; ++cycle)
  {
    SCOPED_TRACE(cycle);
    link.server.shutdownAll();
    ASSERT_TRUE(waitFor(
        [&]
        {
          return toolkit->connectionState() == KxQRobotToolkit::STATE_DISCONNECTED &&
                 toolkit->isInit();
        }));
    toolkit->cancelConnection();
    toolkit->requestRestart();
    ASSERT_TRUE(link.waitReady());
    ASSERT_NE(nullptr, toolkit->getRobotData());
  }
  EXPECT_EQ(size_t(cycles + 1), attempts(link.server));
}

TEST_F(RobotToolkitTest, EnvironmentLockIsNeverTakenUnderAToolkitsLock)
{
  // The environment asks its toolkits under its own lock (robotIds asks each
  // one isInit), so a toolkit must not enter the environment under its own
  // lock, as making its map producer once did: a thread in each order can
  // deadlock. One pass of each order shows ThreadSanitizer the inversion.
  fwtest::TempDir dir;
  fwtest::MapRecipe recipe;
  recipe.points = 40;
  recipe.lines = 8;
  recipe.objects = 2;
  ToolkitLink link(LIVE_ROBOT);
  fwtest::MapDownloadService maps(link.server, {"getMapBinary"});
  ASSERT_TRUE(maps.setMap("order.map", dir.write("order.map", fwtest::generateMap(recipe))));
  KxQClientRobotToolkit *toolkit = link.connect();
  ASSERT_NE(nullptr, toolkit);
  EXPECT_NE(nullptr, toolkit->getMapProducer());
  EXPECT_EQ(QList<int>{1}, KxQEnv::getIt()->robotIds(true));
}
