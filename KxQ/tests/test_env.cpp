// The environment's toolkit registry, current robot and shutdown, and the
// toolkit base class.

#include "fwtesting/HeapPages.h"
#include "fwtesting/HeldTurn.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQClient/KxQClientBaseManager.h"
#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQHasModifiableRobotId.h"
#include "KxQCore/KxQHooks.h"
#include "KxQCore/KxQWorkerRelease.h"
#include "KxQGui/KxQMainWindowUserPrefs.h"
#include "KxQMap/KxQMapData.h"
#include "KxQRobot/KxQNullRobotToolkit.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQUserInfo.h"
#include "net/KxClientBase.h"
#include "platform/KxHeapTrim.h"

#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using kxqtest::FakeToolkit;
using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
class KxQEnvTest : public ::testing::Test
{
protected:
  void SetUp() override { kxqtest::resetEnv(); }
  void TearDown() override
  {
    kxqtest::clearToolkits();
    kxqtest::resetEnv();
  }

  FakeToolkit *addToolkit(const QString &name, bool isCentral = false, int parentId = 0)
  {
    FakeToolkit *toolkit =
        new FakeToolkit(KxQEnv::getIt()->nextRobotId(), name, isCentral, parentId);
    KxQRobotToolkit::setIt(toolkit);
    return toolkit;
  }
};

// Follows the current robot and, on the first change, asks for another one
// from inside the signal.
class RobotFollower : public QObject, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  int robotId() const override { return myRobotId; }

public slots:
  void setRobotId(int robotId) override
  {
    myRobotId = robotId;
    mySeen.append(robotId);
    if (myNextRobotId != 0)
    {
      const int next = myNextRobotId;
      myNextRobotId = 0;
      KxQEnv::getIt()->setCurrentRobotId(next, false);
      myIdAfterInnerCall = KxQEnv::getIt()->currentRobotId();
    }
  }

public:
  int myRobotId = 0;
  int myNextRobotId = 0;
  int myIdAfterInnerCall = -1;
  QList<int> mySeen;
};
} // namespace

TEST_F(KxQEnvTest, NullToolkitIsSharedAndNeverNull)
{
  KxQRobotToolkit *nullToolkit = KxQRobotToolkit::getIt(0);
  ASSERT_NE(nullptr, nullToolkit);
  EXPECT_EQ(nullToolkit, KxQRobotToolkit::getIt(0));
  EXPECT_EQ(0, nullToolkit->robotId());
  EXPECT_EQ(nullptr, nullToolkit->getRobotCommander());
  EXPECT_FALSE(nullToolkit->isDataAvailable("robotData"));

  QSignalSpy connectedSpy(nullToolkit, SIGNAL(connectionChanged(bool)));
  QSignalSpy initSpy(nullToolkit, SIGNAL(initialized()));
  nullToolkit->init();
  ASSERT_TRUE(waitFor([&] { return initSpy.count() == 1; }));
  EXPECT_TRUE(nullToolkit->isConnected());
  EXPECT_TRUE(nullToolkit->isInit());
  EXPECT_EQ(KxQRobotToolkit::STATE_CONNECTED, nullToolkit->connectionState());
  EXPECT_EQ(1, connectedSpy.count());
  EXPECT_TRUE(connectedSpy.at(0).at(0).toBool());
}

TEST_F(KxQEnvTest, ToolkitsRegisteredAndFoundFromSeveralThreads)
{
  KxQEnv *env = KxQEnv::getIt();
  const int threadCount = 4;
  const int perThread = 25;
  std::vector<std::vector<FakeToolkit *>> made(threadCount);
  std::atomic<int> misses{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t)
  {
    threads.emplace_back(
        [&, t]
        {
          for (int i = 0; i < perThread; ++i)
          {
            const int id = env->nextRobotId();
            FakeToolkit *toolkit = new FakeToolkit(id, QString("robot%1").arg(id));
            // Owned by the GUI thread like every toolkit.
            toolkit->moveToThread(QCoreApplication::instance()->thread());
            if (!env->setRobotToolkit(toolkit))
              ++misses;
            made[size_t(t)].push_back(toolkit);
            if (env->getRobotToolkit(id) != toolkit)
              ++misses;
            env->robotIds(false);
            env->isMultiRobot();
          }
        });
  }
  for (std::thread &thread : threads)
    thread.join();
  EXPECT_EQ(0, misses.load());
  EXPECT_EQ(threadCount * perThread, env->robotIds(false).size());

  // Ids are unique and ascending.
  const QList<int> ids = env->robotIds(false);
  for (int i = 1; i < ids.size(); ++i)
    EXPECT_LT(ids.at(i - 1), ids.at(i));
  EXPECT_EQ(ids.last(), env->findRobotId(QString("robot%1").arg(ids.last()), false));

  // A second toolkit for a taken id is refused.
  FakeToolkit duplicate(ids.first(), "duplicate");
  EXPECT_FALSE(env->setRobotToolkit(&duplicate));
}

TEST_F(KxQEnvTest, LookupsByNameAndCentralServer)
{
  KxQEnv *env = KxQEnv::getIt();
  EXPECT_FALSE(env->isMultiRobot());
  FakeToolkit *central = addToolkit("fleet", true);
  EXPECT_TRUE(env->isMultiRobot());
  FakeToolkit *sub = addToolkit("alpha", false, central->robotId());
  FakeToolkit *alpha1 = addToolkit("alpha");
  FakeToolkit *alpha2 = addToolkit("alpha");

  // Top-level matches win, the highest id first.
  EXPECT_EQ(alpha2->robotId(), env->findRobotId("alpha", false));
  EXPECT_EQ(0, env->findRobotId("", false));
  EXPECT_EQ(0, env->findRobotId("nobody", false));
  EXPECT_EQ(sub->robotId(), env->subRobotId("alpha", central->robotId()));
  EXPECT_EQ(0, env->subRobotId("alpha", 0));
  EXPECT_EQ(central->robotId(), env->findCentralServerId(sub->robotId(), false));
  EXPECT_EQ(central->robotId(), env->findCentralServerId(central->robotId(), false));
  EXPECT_EQ(0, env->findCentralServerId(alpha1->robotId(), false));
  EXPECT_EQ(alpha1->robotId(), env->findCentralServerId(alpha1->robotId(), true));
  EXPECT_EQ(QString("nobody"), env->findCentralServerName("nobody", true));
  EXPECT_EQ(QString(""), env->findCentralServerName("nobody", false));

  EXPECT_EQ((QList<int>{alpha1->robotId(), alpha2->robotId()}),
            env->robotIdsWithName("alpha", false, true));
  EXPECT_EQ(3, env->robotIdsWithName("alpha", false, false).size());
  EXPECT_TRUE(env->robotIdsWithName("alpha", true, false).isEmpty());
  EXPECT_EQ(QString("alpha"), env->robotName(alpha1->robotId()));
  EXPECT_EQ(QString(""), env->robotName(0));
  env->dumpToolkits();

  // Only a sub-robot carries the name: it is found all the same.
  alpha1->myName = "beta";
  alpha2->myName = "beta";
  EXPECT_EQ(sub->robotId(), env->findRobotId("alpha", false));
}

TEST_F(KxQEnvTest, InitialisedCountFollowsEveryToolkitsState)
{
  // The count is kept as toolkits change, not walked: each step checks it
  // against the list of initialised robots.
  KxQEnv *env = KxQEnv::getIt();
  FakeToolkit *first = addToolkit("first");
  FakeToolkit *second = addToolkit("second");
  FakeToolkit *third = addToolkit("third");
  auto expectCount = [env](int count)
  {
    EXPECT_EQ(count, env->robotCount(true));
    EXPECT_EQ(env->robotIds(true).size(), env->robotCount(true));
  };
  expectCount(0);
  EXPECT_EQ(3, env->robotCount(false));
  first->setInit(true);
  second->setInit(true);
  first->setInit(true); // no change
  expectCount(2);
  second->setInit(false);
  expectCount(1);
  // Made initialised before it was registered.
  FakeToolkit *late = new FakeToolkit(env->nextRobotId(), "late");
  late->setInit(true);
  expectCount(1);
  KxQRobotToolkit::setIt(late);
  expectCount(2);
  // Cleared, and deleted while still registered.
  env->clearRobotToolkit(late->robotId());
  delete late;
  expectCount(1);
  third->setInit(true);
  expectCount(2);
  delete third;
  expectCount(1);
  EXPECT_EQ(2, env->robotCount(false));
  // A toolkit that is not the registered one changes nothing.
  FakeToolkit stranger(first->robotId(), "stranger");
  stranger.setInit(true);
  stranger.setInit(false);
  expectCount(1);
}

TEST_F(KxQEnvTest, ARobotDroppingWhileOthersRegisterHangsNeither)
{
  // The network thread drops and regains a robot (its initialised flag
  // goes with the connection) while the GUI thread registers robots and
  // asks the registry, which asks every toolkit under the registry's lock.
  // Each takes both locks; taken in the two orders, they soon deadlock.
  KxQEnv *env = KxQEnv::getIt();
  FakeToolkit *dropping = addToolkit("dropping");
  kxqtest::MessageCapture quietQt;
  fwtest::LogCapture quietLog;
  fwtest::HangWatchdog watchdog(60000, "a robot dropping while others register");
  std::atomic<bool> isDone{false};
  std::thread network(
      [&]
      {
        for (int i = 0; i < 2000; ++i)
        {
          dropping->setInit(true);
          dropping->setConnected(true);
          dropping->setConnected(false);
        }
        isDone = true;
      });
  int registered = 0;
  while (!isDone || registered == 0)
  {
    FakeToolkit *other = addToolkit(QString("other%1").arg(registered++));
    env->robotIds(true);
    env->clearRobotToolkit(other->robotId());
    delete other;
  }
  network.join();
  flushEvents();
  EXPECT_FALSE(dropping->isInit());
  EXPECT_FALSE(dropping->isConnected());
  EXPECT_EQ(0, env->robotCount(true));
  EXPECT_EQ(QList<int>{dropping->robotId()}, env->robotIds(false));
}

TEST_F(KxQEnvTest, ARobotIsFoundByTheNamesItHasNow)
{
  KxQEnv *env = KxQEnv::getIt();
  FakeToolkit *other = addToolkit("other");
  KxQClientRobotToolkit *robot =
      KxQClientRobotToolkit::create(env->nextRobotId(), KxQUserInfo("operator", ""),
                                    KxQRobotServerInfo("10.0.0.1", 7301, "alpha"));
  KxQRobotToolkit::setIt(robot);
  EXPECT_EQ(robot->robotId(), env->findRobotId("alpha"));
  EXPECT_EQ(robot->robotId(), env->findRobotId("10.0.0.1:7301"));

  // A robot reached at a new address, under a new name.
  robot->updateServerInfo(KxQRobotServerInfo("10.0.0.2", 7300, "beta"));
  EXPECT_EQ(robot->robotId(), env->findRobotId("beta"));
  EXPECT_EQ(robot->robotId(), env->findRobotId("10.0.0.2:7300"));
  EXPECT_EQ(0, env->findRobotId("alpha"));
  EXPECT_EQ(0, env->findRobotId("10.0.0.1:7301"));
  EXPECT_EQ(other->robotId(), env->findRobotId("other"));

  // Cleared, it is found no more; its name can be taken by another.
  env->clearRobotToolkit(robot->robotId());
  EXPECT_EQ(0, env->findRobotId("beta"));
  FakeToolkit *beta = addToolkit("beta");
  EXPECT_EQ(beta->robotId(), env->findRobotId("beta"));
  delete robot;
}

TEST_F(KxQEnvTest, CurrentRobotChangeFromItsOwnSignalIsPostponed)
{
  KxQEnv *env = KxQEnv::getIt();
  FakeToolkit *first = addToolkit("first");
  FakeToolkit *second = addToolkit("second");
  RobotFollower follower;
  env->addRobotIdListener(&follower, nullptr);
  env->addRobotIdListener(&follower, nullptr); // connected once only
  follower.myNextRobotId = second->robotId();

  env->setCurrentRobotId(first->robotId(), false);
  // The inner request waited for the outer signal to finish.
  EXPECT_EQ(first->robotId(), follower.myIdAfterInnerCall);
  EXPECT_EQ(first->robotId(), env->currentRobotId());
  ASSERT_TRUE(waitFor([&] { return env->currentRobotId() == second->robotId(); }));
  EXPECT_EQ((QList<int>{first->robotId(), second->robotId()}), follower.mySeen);

  // A robot without a toolkit is refused.
  env->setCurrentRobotId(999, false);
  EXPECT_EQ(second->robotId(), env->currentRobotId());

  env->removeRobotIdListener(&follower);
  env->setCurrentRobotId(first->robotId(), false);
  EXPECT_EQ(2, follower.mySeen.size());
}

TEST_F(KxQEnvTest, ToolkitShutdownDeletesOnGuiThreadAndLastOneClearsCurrentRobot)
{
  KxQEnv *env = KxQEnv::getIt();
  FakeToolkit *toolkit = addToolkit("solo");
  QPointer<KxQRobotToolkit> guard(toolkit);
  env->setCurrentRobotId(toolkit->robotId(), false);
  QSignalSpy shutdownSpy(env, SIGNAL(robotToolkitShutdown(int, QString)));
  QSignalSpy currentSpy(env, SIGNAL(currentRobotIdChanged(int)));

  toolkit->myIsThreadFinished = false;
  toolkit->shutdown();
  ASSERT_EQ(1, shutdownSpy.count());
  EXPECT_EQ(QString("solo"), shutdownSpy.at(0).at(1).toString());
  EXPECT_TRUE(env->isRobotIdCleared(toolkit->robotId()));
  EXPECT_EQ(nullptr, env->getRobotToolkit(toolkit->robotId()));
  // Removing the last toolkit makes "no robot" current.
  EXPECT_EQ(0, env->currentRobotId());
  ASSERT_EQ(1, currentSpy.count());

  // Still connecting: kept and retried.
  env->deleteToolkits();
  flushEvents();
  EXPECT_FALSE(guard.isNull());
  toolkit->myIsThreadFinished = true;
  ASSERT_TRUE(waitFor([&] { return guard.isNull(); }, 5000));
}

TEST_F(KxQEnvTest, ShutdownActsOnceAndDeletesAllToolkits)
{
  KxQEnv *env = KxQEnv::getIt();
  QPointer<KxQRobotToolkit> a = addToolkit("a");
  QPointer<KxQRobotToolkit> b = addToolkit("b", true);
  QSignalSpy aboutSpy(a.data(), SIGNAL(aboutToShutdown(int)));
  QSignalSpy completeSpy(env, SIGNAL(shutdownComplete()));

  env->shutdown();
  env->shutdown();
  EXPECT_TRUE(env->isShuttingDown());
  EXPECT_EQ(1, aboutSpy.count());
  // A turn of the shutdown does a bounded share of its work.
  EXPECT_TRUE(waitFor([&] { return env->robotIds(false).isEmpty(); }));
  ASSERT_TRUE(waitFor([&] { return a.isNull() && b.isNull() && completeSpy.count() == 1; }));
  flushEvents();
  EXPECT_EQ(1, completeSpy.count());
}

// The network thread runs in the idle class, which a busy machine leaves
// without a processor for up to seconds: the shutdown stops it and
// completes without waiting for its end. A turn held on the thread stands
// for the processor it lacks.
TEST_F(KxQEnvTest, ShutdownCompletesWhileTheNetworkThreadIsStillBusy)
{
  fwtest::HeldTurn held;
  KxClientBase busy;
  busy.addCycleCallback(&held.functor);
  KxQClientBaseManager *network = KxQClientBaseManager::getIt();
  ASSERT_TRUE(network->addClientBase(KxQEnv::getIt()->nextRobotId(), &busy));
  // No return while the connection is registered.
  EXPECT_TRUE(held.waitHeld());
  KxQEnv *env = KxQEnv::getIt();
  bool wasHeldAtTheEnd = false;
  QObject::connect(env, &KxQEnv::shutdownComplete, [&] { wasHeldAtTheEnd = held.stillHeld(); });
  QSignalSpy completeSpy(env, SIGNAL(shutdownComplete()));

  env->shutdown();
  const bool isComplete = waitFor([&] { return completeSpy.count() == 1; });
  EXPECT_TRUE(wasHeldAtTheEnd) << "the shutdown waited for the network thread";
  held.release();
  // The thread lets go of the connection before it goes.
  KxQClientBaseManager::joinIt();
  network->remClientBase(&busy);
  EXPECT_TRUE(isComplete);
}

// A fleet's toolkits, shut down as its disconnect shuts them down, go a
// batch at a time over several turns of the loop; all of them in the end,
// also when the application quits between two batches.
TEST_F(KxQEnvTest, ShutDownToolkitsAreDeletedABatchAtATime)
{
  const int count = 300;
  for (const bool isQuitBetween : {false, true})
  {
    SCOPED_TRACE(isQuitBetween ? "a quit between two batches" : "no quit");
    kxqtest::resetEnv();
    KxQEnv *env = KxQEnv::getIt();
    QSignalSpy completeSpy(env, SIGNAL(shutdownComplete()));
    QList<QPointer<KxQRobotToolkit>> toolkits;
    for (int i = 0; i < count; ++i)
      toolkits.append(addToolkit(QStringLiteral("R%1").arg(i)));
    for (const QPointer<KxQRobotToolkit> &toolkit : toolkits)
      toolkit->shutdown();
    ASSERT_EQ(0, env->robotCount(false));
    const auto gone = [&toolkits]
    { return int(std::count(toolkits.begin(), toolkits.end(), QPointer<KxQRobotToolkit>())); };

    // The delete timer's turn: one batch is scheduled, and goes.
    env->deleteToolkits();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int first = gone();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, count) << "every toolkit went in one turn";
    if (isQuitBetween)
    {
      env->shutdown();
      EXPECT_TRUE(waitFor([&] { return completeSpy.count() == 1; }, 10000));
    }
    EXPECT_TRUE(waitFor([&] { return gone() == count; }, 10000)) << gone();
    EXPECT_EQ(0, env->robotCount(false));
    EXPECT_TRUE(env->robotIds(false).isEmpty());
  }
}

namespace
{
/// A toolkit whose connection closes when the test says.
class ClosingToolkit : public FakeToolkit
{
public:
  using FakeToolkit::FakeToolkit;
  bool isConnectionClosed() override { return myIsClosed; }
  bool myIsClosed = false;
};
} // namespace

TEST_F(KxQEnvTest, ShutdownFinishesEachToolkitAsItsConnectionClosesAndCompletesWithTheLast)
{
  KxQEnv *env = KxQEnv::getIt();
  KxQClientBaseManager::getIt();
  // The network thread marks itself started once it runs.
  ASSERT_TRUE(waitFor([] { return KxQClientBaseManager::isServingByAll(); }, 5000));
  auto add = [env](const QString &name)
  {
    auto *toolkit = new ClosingToolkit(env->nextRobotId(), name);
    KxQRobotToolkit::setIt(toolkit);
    return toolkit;
  };
  QPointer<ClosingToolkit> open = add("open");
  QPointer<ClosingToolkit> connecting = add("connecting");
  QPointer<ClosingToolkit> leaving = add("leaving");
  connecting->myIsClosed = true;
  connecting->myIsThreadFinished = false;
  // Already on its way out when the application quits.
  leaving->startNonBlockingShutdown();
  QSignalSpy completeSpy(env, SIGNAL(shutdownComplete()));

  const QList<int> waiting{open->robotId(), leaving->robotId()};

  env->shutdown();
  // Each waits for its own end; the network thread still serves them.
  flushEvents();
  ASSERT_EQ(waiting, env->robotIds(false));
  ASSERT_FALSE(open.isNull() || connecting.isNull() || leaving.isNull());
  EXPECT_TRUE(open->isShuttingDown());
  EXPECT_TRUE(KxQClientBaseManager::isServingByAll());

  open->myIsClosed = true;
  leaving->myIsClosed = true;
  ASSERT_TRUE(waitFor([&] { return open.isNull() && leaving.isNull(); }, 5000));
  flushEvents();
  EXPECT_TRUE(env->robotIds(false).isEmpty());
  EXPECT_FALSE(connecting.isNull()) << "deleted while its connect thread runs";
  EXPECT_EQ(0, completeSpy.count());
  EXPECT_TRUE(KxQClientBaseManager::isServingByAll());

  connecting->myIsThreadFinished = true;
  ASSERT_TRUE(waitFor([&] { return completeSpy.count() == 1; }, 5000));
  EXPECT_TRUE(connecting.isNull());
  EXPECT_FALSE(KxQClientBaseManager::isServingByAll());
  flushEvents();
  EXPECT_EQ(1, completeSpy.count());
}

// The toolkit's own finish comes a second after its shutdown, when the
// network thread, in the idle class, may not have closed the connection yet
// on a busy machine: the finish waits for the close. A turn held on the
// thread until that finish has come stands for the processor it lacks.
using KxQEnvShutdownTiming = KxQEnvTest;

TEST_F(KxQEnvShutdownTiming, ShutdownTellsTheRobotAndCompletesOnceTheConnectionHasClosed)
{
  // A robot that keeps its end of the connection open after the client's
  // end frame, as some do; its toolkit was asked to shut down just before
  // (the robot's last window closed).
  kxqtest::ToolkitLink link({"update"});
  link.server.setKeepOpenAfterEnd(true);
  KxQClientRobotToolkit *toolkit = link.connect();
  ASSERT_NE(nullptr, toolkit);
  const int connection = link.connection();
  fwtest::LogCapture log;
  KxQEnv *env = KxQEnv::getIt();
  QSignalSpy completeSpy(env, SIGNAL(shutdownComplete()));
  fwtest::HeldTurn held;
  KxClientBase busy;
  busy.addCycleCallback(&held.functor);
  KxQClientBaseManager *network = KxQClientBaseManager::getIt();
  ASSERT_TRUE(network->addClientBase(env->nextRobotId(), &busy));
  ASSERT_TRUE(held.waitHeld());
  toolkit->shutdown();

  env->shutdown();
  const bool isFinishDue = waitFor(
      [&]
      {
        return log.contains("waits for the connection to close") ||
               log.contains("failed to kill client base connection") || completeSpy.count() > 0;
      });
  const bool wasHeld = held.stillHeld();
  held.release();
  const bool isComplete = waitFor([&] { return completeSpy.count() == 1; });
  KxQClientBaseManager::joinIt();
  network->remClientBase(&busy);
  ASSERT_TRUE(isFinishDue);
  EXPECT_TRUE(wasHeld) << "the toolkit's own finish came after the hold";
  ASSERT_TRUE(isComplete);
  EXPECT_TRUE(link.toolkit.isNull());
  EXPECT_EQ(1u, link.server.received(connection, 1).size()) << "the end frame";
  EXPECT_TRUE(link.server.waitFor([&] { return !link.server.isOpen(connection); }, 5000));
  EXPECT_FALSE(log.contains("failed to kill client base connection"));
}

TEST_F(KxQEnvTest, ToolkitRelaysConnectionAndInitialisation)
{
  KxQEnv *env = KxQEnv::getIt();
  FakeToolkit *toolkit = addToolkit("relay");
  QSignalSpy connSpy(env, SIGNAL(robotConnectionChanged(int, bool)));
  QSignalSpy initSpy(env, SIGNAL(robotToolkitInitialized(int, QString)));

  std::thread worker(
      [toolkit]
      {
        toolkit->setConnected(true);
        toolkit->setInit(true);
        toolkit->setInit(true);
      });
  worker.join();
  ASSERT_TRUE(waitFor([&] { return initSpy.count() == 1 && connSpy.count() == 1; }));
  flushEvents();
  EXPECT_EQ(1, initSpy.count());
  EXPECT_EQ(QString("relay"), initSpy.at(0).at(1).toString());
  EXPECT_TRUE(connSpy.at(0).at(1).toBool());
}

TEST_F(KxQEnvTest, ToolkitSettersSignalOnGuiThread)
{
  FakeToolkit *toolkit = addToolkit("setters");
  QSignalSpy statusSpy(toolkit, SIGNAL(statusMessageChanged(int, QString)));
  QSignalSpy errorSpy(toolkit, SIGNAL(errorMessageChanged(QString)));
  QSignalSpy codeSpy(toolkit, SIGNAL(exitErrorCodeChanged(int)));
  QSignalSpy connSpy(toolkit, SIGNAL(connectionChanged(bool)));
  QSignalSpy stateSpy(toolkit,
                      SIGNAL(connectionStateChanged(int, KxQRobotToolkit::ConnectionState)));

  toolkit->setErrorMessage("rejected");
  toolkit->setErrorMessage("rejected");
  toolkit->setExitErrorCode(3);
  toolkit->setExitErrorCode(3);
  toolkit->setInit(true);
  toolkit->setConnected(false); // already false: nothing
  toolkit->setConnected(true);
  toolkit->setConnectionState(KxQRobotToolkit::STATE_READY);
  toolkit->setConnected(false);
  flushEvents();
  EXPECT_EQ(2, errorSpy.count());
  EXPECT_EQ(1, codeSpy.count());
  // The error text suppresses the "Initialization complete." status.
  EXPECT_EQ(0, statusSpy.count());
  ASSERT_EQ(2, connSpy.count());
  EXPECT_FALSE(connSpy.at(1).at(0).toBool());
  EXPECT_EQ(KxQRobotToolkit::STATE_DISCONNECTED, toolkit->connectionState());
  // Disconnection clears the initialised flag.
  EXPECT_FALSE(toolkit->isInit());
  EXPECT_GE(stateSpy.count(), 3);

  // A status posted before the shutdown started is dropped afterwards.
  toolkit->setStatusMessage("late");
  QSignalSpy aboutSpy(toolkit, SIGNAL(aboutToShutdown(int)));
  toolkit->startNonBlockingShutdown();
  toolkit->startNonBlockingShutdown();
  flushEvents();
  EXPECT_EQ(1, aboutSpy.count());
  EXPECT_EQ(0, statusSpy.count());
  EXPECT_FALSE(toolkit->isConnected());
}

TEST_F(KxQEnvTest, ToolkitDisplayNames)
{
  FakeToolkit *robot = addToolkit("r2");
  FakeToolkit *central = addToolkit("hub", true);
  EXPECT_EQ(QString("Robot r2"), robot->robotDisplayName(true));
  EXPECT_EQ(QString("robot r2"), robot->robotDisplayName(false));
  EXPECT_EQ(QString("Dominor Manager hub"), central->robotDisplayName(true));
  EXPECT_EQ(central->robotId(), central->centralServerId());
}

#include "test_env.moc"

TEST_F(KxQEnvTest, MapDataIsSharedByNameAndGoesWithItsLastRobot)
{
  KxQEnv *env = KxQEnv::getIt();
  env->setAutoDeleteMapData(true);
  QSignalSpy aboutToDelete(env, SIGNAL(aboutToDeleteMapData(QString)));
  FakeToolkit *first = addToolkit(QStringLiteral("r1"));
  FakeToolkit *second = addToolkit(QStringLiteral("r2"));

  QPointer<KxQMapData> map = env->createMapData(QStringLiteral("office.map"), nullptr);
  ASSERT_FALSE(map.isNull());
  {
    kxqtest::MessageCapture messages;
    EXPECT_EQ(map, env->createMapData(QStringLiteral("office.map"), nullptr));
    EXPECT_EQ(1, messages.count(QStringLiteral("mapData == NULL")));
  }
  env->setRobotMap(first->robotId(), QStringLiteral("office.map"));
  env->setRobotMap(second->robotId(), QStringLiteral("office.map"));
  EXPECT_EQ(QList<int>({first->robotId(), second->robotId()}), map->robotIds());
  EXPECT_EQ(map, env->mapDataOfRobot(second->robotId()));

  env->clearRobotMap(first->robotId());
  flushEvents();
  EXPECT_EQ(0, aboutToDelete.count());
  EXPECT_EQ(map, env->findMapData(QStringLiteral("office.map")));
  EXPECT_TRUE(env->robotMapName(first->robotId()).isNull());

  // The last robot leaves: announced first, then deleted on the GUI thread.
  QObject::connect(env, &KxQEnv::aboutToDeleteMapData,
                   [&](const QString &) { EXPECT_FALSE(map.isNull()); });
  env->clearRobotMap(second->robotId());
  EXPECT_EQ(nullptr, env->findMapData(QStringLiteral("office.map")));
  ASSERT_TRUE(waitFor([&] { return map.isNull(); }, 5000));
  ASSERT_EQ(1, aboutToDelete.count());
  EXPECT_EQ(QStringLiteral("office.map"), aboutToDelete.at(0).at(0).toString());
  EXPECT_FALSE(env->deleteMapData(QStringLiteral("office.map")));
}

TEST_F(KxQEnvTest, NullAndEmptyMapNamesAreTwoKeys)
{
  KxQEnv *env = KxQEnv::getIt();
  env->setAutoDeleteMapData(true);
  KxQMapData *unnamed = env->createMapData(QString(), nullptr);
  KxQMapData *empty = env->createMapData(QStringLiteral(""), nullptr);
  ASSERT_NE(unnamed, empty);
  EXPECT_EQ(unnamed, env->findMapData(QString()));
  EXPECT_EQ(empty, env->findMapData(QStringLiteral("")));
  EXPECT_EQ(unnamed, env->createMapData(QString(), nullptr));

  // Each goes when its own robot leaves, the other stays.
  FakeToolkit *robot = addToolkit(QStringLiteral("r1"));
  env->setRobotMap(robot->robotId(), QString());
  EXPECT_EQ(unnamed, env->mapDataOfRobot(robot->robotId()));
  QPointer<KxQMapData> unnamedPtr = unnamed;
  env->clearRobotMap(robot->robotId());
  ASSERT_TRUE(waitFor([&] { return unnamedPtr.isNull(); }, 5000));
  EXPECT_EQ(empty, env->findMapData(QStringLiteral("")));
}

TEST_F(KxQEnvTest, CentralServerTakesItsRobotsOnTheSameMapAlong)
{
  KxQEnv *env = KxQEnv::getIt();
  FakeToolkit *server = addToolkit(QStringLiteral("cs"), true);
  FakeToolkit *onMap = addToolkit(QStringLiteral("a"), false, server->robotId());
  FakeToolkit *elsewhere = addToolkit(QStringLiteral("b"), false, server->robotId());
  KxQMapData *shared = env->createMapData(QStringLiteral("plant"), nullptr);
  KxQMapData *other = env->createMapData(QStringLiteral("yard"), nullptr);
  env->setRobotMap(server->robotId(), QStringLiteral("plant"));
  env->setRobotMap(onMap->robotId(), QStringLiteral("plant"));
  env->setRobotMap(elsewhere->robotId(), QStringLiteral("yard"));

  env->clearRobotMap(server->robotId());
  EXPECT_EQ(0, shared->robotIdCount());
  EXPECT_EQ(nullptr, env->mapDataOfRobot(onMap->robotId()));
  EXPECT_EQ(other, env->mapDataOfRobot(elsewhere->robotId()));
  // Auto-deletion is off: the unused map stays.
  EXPECT_EQ(shared, env->findMapData(QStringLiteral("plant")));
}

TEST_F(KxQEnvTest, RenamedMapKeepsItsRobots)
{
  KxQEnv *env = KxQEnv::getIt();
  FakeToolkit *robot = addToolkit(QStringLiteral("r1"));
  KxQMapData *map = env->createMapData(QStringLiteral("old"), nullptr);
  KxQMapData *taken = env->createMapData(QStringLiteral("taken"), nullptr);
  env->setRobotMap(robot->robotId(), QStringLiteral("old"));

  map->setMapId(QStringLiteral("new"));
  ASSERT_TRUE(waitFor([&] { return env->findMapData(QStringLiteral("new")) == map; }, 5000));
  EXPECT_EQ(nullptr, env->findMapData(QStringLiteral("old")));
  EXPECT_EQ(QStringLiteral("new"), env->robotMapName(robot->robotId()));

  // A name in use already: nothing changes.
  kxqtest::MessageCapture messages;
  env->renameMap(QStringLiteral("taken"), QStringLiteral("new"));
  EXPECT_EQ(1, messages.count(QStringLiteral("map data for taken already exists")));
  EXPECT_EQ(map, env->findMapData(QStringLiteral("new")));
  EXPECT_EQ(taken, env->findMapData(QStringLiteral("taken")));
}

namespace
{
/// Holds the release thread in a job of its own until opened (or gone).
class ReleaseThreadHeld
{
public:
  ReleaseThreadHeld() : myGate(std::make_shared<Gate>())
  {
    std::shared_ptr<Gate> gate = myGate;
    KxQWorkerRelease::run(
        [gate]
        {
          std::unique_lock<std::mutex> lock(gate->mutex);
          gate->isHeld = true;
          gate->changed.notify_all();
          gate->changed.wait(lock, [&gate] { return gate->isOpen; });
        });
  }
  ~ReleaseThreadHeld() { open(); }
  ReleaseThreadHeld(const ReleaseThreadHeld &) = delete;
  ReleaseThreadHeld &operator=(const ReleaseThreadHeld &) = delete;

  bool waitHeld()
  {
    std::unique_lock<std::mutex> lock(myGate->mutex);
    return myGate->changed.wait_for(lock, std::chrono::minutes(1),
                                    [this] { return myGate->isHeld; });
  }
  void open()
  {
    std::lock_guard<std::mutex> lock(myGate->mutex);
    myGate->isOpen = true;
    myGate->changed.notify_all();
  }
  /// Whether what was asked of the release thread before now has run,
  /// within a minute.
  static bool waitForEarlierReleases()
  {
    auto isReleased = std::make_shared<std::atomic<bool>>(false);
    KxQWorkerRelease::run([isReleased] { *isReleased = true; });
    return waitFor([&] { return isReleased->load(); }, 60000);
  }

private:
  struct Gate
  {
    std::mutex mutex;
    std::condition_variable changed;
    bool isHeld = false;
    bool isOpen = false;
  };
  std::shared_ptr<Gate> myGate;
};
} // namespace

TEST_F(KxQEnvTest, FreeMemoryFollowsTheMainWindowsOption)
{
  KxQEnv *env = KxQEnv::getIt();
  KxQMainWindowUserPrefs prefs(false);
  struct Case
  {
    const char *what;
    bool isRegistered;
    bool isMinimize;
    bool isFreed;
  };
  const Case cases[] = {{"no main window preferences", false, true, false},
                        {"option off", true, false, false},
                        {"option on", true, true, true}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    prefs.setMinimizeMemory(c.isMinimize);
    env->setMainWindowUserPrefs(c.isRegistered ? &prefs : nullptr);
    fwtest::LogCapture log;
    // The heap is trimmed on the release thread, held meanwhile: after a
    // fleet has gone that takes tens of milliseconds.
    ReleaseThreadHeld held;
    ASSERT_TRUE(held.waitHeld());
    const unsigned long trims = KxHeapTrim::trimCount();
    env->freeMemory();
    EXPECT_EQ(c.isFreed ? 1u : 0u, log.count("KxQEnv freeing unused memory"));
    EXPECT_EQ(trims, KxHeapTrim::trimCount());
    held.open();
    ASSERT_TRUE(ReleaseThreadHeld::waitForEarlierReleases());
    EXPECT_EQ(trims + (c.isFreed ? 1 : 0), KxHeapTrim::trimCount());
  }
  env->setMainWindowUserPrefs(nullptr);
}

// A big release's free pages go back while the heap stays free to allocate
// from. The heap's memory freed by a release asked for earlier (on the
// release thread) is waited for; then the GUI thread takes the free memory
// as blocks a slice a loop turn, and the release thread gives their pages
// back, frees them and trims the rest, once.
TEST(KxQWorkerReleaseTest, AClosedMapsFreePagesGoBackAfterItsReleasesThenTheHeapIsTrimmed)
{
  const size_t freed = 48u << 20;
  // Earlier tests in the process leave free memory in holes between blocks
  // in use: filled first, so that the map's blocks below lie together, as
  // those of a map loaded into a heap of its own do.
  if (KxHeapTrim::isActive() && !fwtest::allocatesFromTheHeap())
    GTEST_SKIP() << "earlier tests had this thread moved to another arena than the heap";
  fwtest::HeapHoles holes;
  auto range = std::make_shared<fwtest::SmallBlocks>(freed);
  if (KxHeapTrim::isActive() && range->high > uintptr_t(KxHeapTrim::heapEnd()))
  {
    range->freeBlocks();
    free(range->pin);
    GTEST_SKIP() << "the heap could not grow in place (a mapping earlier tests made lies past "
                    "its end): its blocks went to mappings of their own";
  }
  const size_t span = range->high - range->low;
  const size_t freeInUse = KxHeapTrim::freeBytes();
  const unsigned long trims = KxHeapTrim::trimCount();
  {
    ReleaseThreadHeld heldBeforeTheFree;
    ASSERT_TRUE(heldBeforeTheFree.waitHeld());
    KxQWorkerRelease::run([range] { range->freeBlocks(); });
    KxQWorkerRelease::trimHeap();
    flushEvents();
    EXPECT_EQ(trims, KxHeapTrim::trimCount());
  }
  if (KxHeapTrim::isActive())
  {
    // The pages' release held, their memory is seen taken.
    ReleaseThreadHeld heldBeforeThePages;
    ASSERT_TRUE(heldBeforeThePages.waitHeld());
    ASSERT_TRUE(waitFor([&] { return KxHeapTrim::freeBytes() < freeInUse + freed / 10; }))
        << KxHeapTrim::freeBytes() << " bytes free, " << freeInUse << " before the free";
    EXPECT_GT(fwtest::residentBytes(range->low, range->high), span * 9 / 10);
    void *more = malloc(1 << 16);
    ASSERT_NE(nullptr, more);
    free(more);
    flushEvents();
    EXPECT_EQ(trims, KxHeapTrim::trimCount());
  }
  ASSERT_TRUE(waitFor([&] { return KxHeapTrim::trimCount() == trims + 1; }));
  ASSERT_TRUE(ReleaseThreadHeld::waitForEarlierReleases());
  EXPECT_EQ(trims + 1, KxHeapTrim::trimCount());
  if (KxHeapTrim::isActive())
  {
    EXPECT_LT(fwtest::residentBytes(range->low, range->high), span / 20);
  }
  free(range->pin);
}

// The calls the environment, task data and argument models make into the
// folders above them are all filled in once the library is loaded.
TEST(KxQHooks, EveryCallIsFilledInWhenTheLibraryIsLoaded)
{
  const KxQHooks &hooks = KxQHooks::get();
  const std::pair<const char *, bool> calls[] = {
      {"makeNullRobotToolkit", hooks.makeNullRobotToolkit != nullptr},
      {"robotMapData", hooks.robotMapData != nullptr},
      {"setMapEdited", hooks.setMapEdited != nullptr},
      {"sendRobotCommand", hooks.sendRobotCommand != nullptr},
      {"stopNetworkThread", hooks.stopNetworkThread != nullptr},
      {"reloadRobotMap", hooks.reloadRobotMap != nullptr},
      {"makeRobotServerUserPrefs", hooks.makeRobotServerUserPrefs != nullptr},
      {"isMinimizeMemory", hooks.isMinimizeMemory != nullptr}};
  for (const auto &call : calls)
    EXPECT_TRUE(call.second) << call.first;
}
