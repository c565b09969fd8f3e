// Connection, command, location and robot-server preferences in the
// settings store (under the test main's temporary XDG_CONFIG_HOME), the
// fleet-scaled request intervals, the data-kind table and the application
// life-cycle controller.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQClient/KxQClientRobotUserPrefs.h"
#include "KxQCore/KxQAppLifeCycleController.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQLocationUserPrefs.h"
#include "KxQRobot/KxQClientDataTypes.h"
#include "KxQRobot/KxQRobotCommanderUserPrefs.h"
#include "KxQRobot/KxQRobotServerUserPrefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/stat.h>

using kxqtest::flushEvents;

namespace
{
class RobotPrefsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv();
    KxQEnv::getIt()->setOrganization("Quorvane");
    KxQEnv::getIt()->setAppName(QString("RobotPrefsTest%1").arg(ourRun++));
  }
  void TearDown() override
  {
    flushEvents();
    kxqtest::resetEnv();
  }

  std::unique_ptr<QSettings> store()
  {
    flushEvents();
    return std::unique_ptr<QSettings>(new QSettings(QSettings::NativeFormat, QSettings::UserScope,
                                                    "Quorvane", KxQEnv::getIt()->appName()));
  }

  static int ourRun;
};

int RobotPrefsTest::ourRun = 0;
} // namespace

TEST_F(RobotPrefsTest, IntervalsDefaultsAndReset)
{
  KxQClientRobotUserPrefs prefs(true);
  EXPECT_EQ(100, prefs.getRequestInterval("robotData"));
  EXPECT_EQ(0, prefs.getRequestInterval("pathPlannerStatus"));
  EXPECT_EQ(-1, prefs.getRequestInterval("noSuchKind"));
  EXPECT_EQ(-1, prefs.getRequestInterval(""));

  QSignalSpy changed(&prefs, SIGNAL(requestIntervalChanged(const QString &, int)));
  prefs.setRequestInterval("robotData", 100);
  prefs.setRequestInterval("noSuchKind", -1);
  flushEvents();
  EXPECT_EQ(0, changed.count());

  prefs.setRequestInterval("robotData", 250);
  prefs.setRequestInterval("robotData", -1);
  EXPECT_EQ(100, prefs.getRequestInterval("robotData"));
  flushEvents();
  ASSERT_EQ(2, changed.count());
  EXPECT_EQ(QString("robotData"), changed.at(1).at(0).toString());
  EXPECT_EQ(-1, changed.at(1).at(1).toInt());

  KxQLocationUserPrefs other(false);
  EXPECT_FALSE(prefs.setPrefs(&other));
}

// The file is replaced on every write: a write gives it a new inode.
TEST_F(RobotPrefsTest, ASaveThatChangesNothingWritesNothing)
{
  const QString path = store()->fileName();
  auto inode = [&]
  {
    flushEvents();
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : ino_t(0);
  };
  {
    // The first one writes the defaults the store lacks.
    KxQClientRobotUserPrefs first(true);
  }
  const ino_t written = inode();
  ASSERT_NE(ino_t(0), written);
  KxQClientRobotUserPrefs prefs(true);
  EXPECT_EQ(written, inode()) << "made again";
  prefs.saveState();
  EXPECT_EQ(written, inode()) << "saved unchanged";
  prefs.setConnectTimeout(17);
  prefs.saveState();
  EXPECT_NE(written, inode()) << "saved changed";
  EXPECT_EQ(17, store()->value("Client/connectTimeout").toInt());
  EXPECT_EQ(100, store()->value("Client/Intervals/robotData", -1).toInt());
}

// Made at a robot's first connection, the preferences write their defaults
// without waiting for the store: here it stays locked until they are made.
TEST_F(RobotPrefsTest, TheFirstSaveDoesNotWaitForTheStore)
{
  const QString path = store()->fileName();
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  QLockFile lock(path + ".lock");
  ASSERT_TRUE(lock.tryLock(0));
  {
    KxQClientRobotUserPrefs prefs(true);
    EXPECT_EQ(10, prefs.getConnectTimeout());
  }
  // The loop turn ends. A write on this thread would wait here for the
  // lock, which a watchdog then frees after a while so that the test fails
  // instead of hanging.
  std::mutex mutex;
  std::condition_variable wake;
  bool isDone = false;
  std::thread watchdog(
      [&]
      {
        std::unique_lock<std::mutex> locker(mutex);
        if (!wake.wait_for(locker, std::chrono::seconds(10), [&] { return isDone; }))
          lock.unlock();
      });
  for (int i = 0; i < 3; ++i)
  {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  QFile file(path);
  const QByteArray before = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  {
    std::lock_guard<std::mutex> locker(mutex);
    isDone = true;
  }
  wake.notify_all();
  watchdog.join();
  EXPECT_FALSE(before.contains("connectTimeout")) << before.constData();
  lock.unlock();
  EXPECT_EQ(10, store()->value("Client/connectTimeout", -1).toInt());
}

TEST_F(RobotPrefsTest, ConnectionGroupRoundTrip)
{
  {
    KxQClientRobotUserPrefs prefs(false);
    prefs.setRequestInterval("dockData", 450);
    prefs.setRequestInterval("myDrawing", 700);
    prefs.setTcpOnly(true);
    prefs.setConnectTimeout(25);
    QSignalSpy changed(&prefs, SIGNAL(prefsChanged()));
    prefs.setCommMonitoring(false);
    prefs.setCommMonitoring(false);
    prefs.setBackupTimeout(42);
    EXPECT_EQ(1, changed.count());
    prefs.setDegradedHeartbeatThreshold(1600);
    prefs.setFailedAckThreshold(12000);
    prefs.setUdpAckRatio(0.6);
    prefs.saveState();
  }
  auto settings = store();
  EXPECT_EQ(450, settings->value("Client/Intervals/dockData").toInt());
  EXPECT_EQ(700, settings->value("Client/Intervals/myDrawing").toInt());
  EXPECT_FALSE(settings->contains("Client/Intervals/faultData"));
  EXPECT_TRUE(settings->value("Client/customTypes").toString().split('|').contains("myDrawing"));
  EXPECT_EQ(42, settings->value("Client/backupTimeout").toInt());
  EXPECT_EQ(QString("1.5"), settings->value("Client/FleetMods/moderateFleetTimingMod").toString());

  KxQClientRobotUserPrefs read(true);
  EXPECT_EQ(450, read.getRequestInterval("dockData"));
  EXPECT_EQ(700, read.getRequestInterval("myDrawing"));
  EXPECT_TRUE(read.getRequestIntervalTypes().contains("myDrawing"));
  EXPECT_FALSE(read.getRequestIntervalTypes().contains("mapData"));
  EXPECT_TRUE(read.isTcpOnly());
  EXPECT_EQ(25, read.getConnectTimeout());
  EXPECT_FALSE(read.isCommMonitoring());
  EXPECT_EQ(42, read.getBackupTimeout());
  EXPECT_EQ(1600, read.getDegradedHeartbeatThreshold());
  EXPECT_EQ(12000, read.getFailedAckThreshold());
  EXPECT_DOUBLE_EQ(0.6, read.getUdpAckRatio());
  EXPECT_EQ(25, read.getModerateFleetSize());
  EXPECT_FLOAT_EQ(2.0f, read.getLargeFleetTimingMod());
}

TEST_F(RobotPrefsTest, FleetScalesIntervals)
{
  struct Row
  {
    int robots;
    int interval;
    int expected;
  };
  const Row rows[] = {
      {24, 100, 100},   {25, 100, 150},    {30, 8000, 10000}, {50, 100, 200}, {60, 100, 200},
      {60, 4000, 8000}, {60, 6000, 10000}, {0, 1, 100},       {60, 0, 0},     {60, -1, -1},
  };
  KxQClientRobotUserPrefs::getIt()->setRequestInterval("dockData", 300);
  int made = 0;
  for (const Row &row : rows)
  {
    SCOPED_TRACE(row.robots);
    while (made < row.robots)
    {
      ++made;
      auto *toolkit = new kxqtest::FakeClientToolkit(made, QString("R%1").arg(made));
      KxQRobotToolkit::setIt(toolkit);
      toolkit->setInit(true);
    }
    if (row.robots == 0)
      continue;
    EXPECT_EQ(row.expected, KxQClientRobotToolkit::modulateTimingInterval(row.interval));
  }
  // The robot-id form scales for a client toolkit, the plain form does not.
  EXPECT_EQ(600, KxQClientRobotToolkit::getRequestInterval("dockData", 1));
  EXPECT_EQ(300, KxQClientRobotToolkit::getRequestInterval("dockData"));
  KxQRobotToolkit::setIt(new kxqtest::FakeToolkit(1000, "plain"));
  EXPECT_EQ(300, KxQClientRobotToolkit::getRequestInterval("dockData", 1000));
  EXPECT_EQ(QString("Large Fleet"),
            KxQClientRobotToolkit::fleetSizeName(KxQClientRobotToolkit::getFleetSize()));
}

TEST_F(RobotPrefsTest, DataKindTable)
{
  KxQClientDataTypes *types = KxQClientDataTypes::getIt();
  const QStringList names = types->dataTypeNames();
  EXPECT_EQ(47, names.size());
  EXPECT_EQ(QString("robotData"), names.first());
  EXPECT_EQ(QString("distRemaining"), names.last());
  EXPECT_FALSE(types->dataTypeFlag("robotData"));
  EXPECT_TRUE(types->dataTypeFlag("mapData"));
  EXPECT_FALSE(types->dataTypeFlag("unknown"));
  EXPECT_TRUE(types->dataTypeFlag(""));
  EXPECT_TRUE(types->isUnlistedName("audioVolume"));
  EXPECT_FALSE(types->isUnlistedName("robotData"));
  EXPECT_FALSE(types->isUnlistedName(""));
  EXPECT_EQ(QString("Localization"), types->displayName("locData"));
  EXPECT_EQ(QString("other"), types->displayName("other"));
  EXPECT_TRUE(types->displayName("").isNull());
}

TEST_F(RobotPrefsTest, CommandGroupRoundTrip)
{
  {
    KxQRobotCommanderUserPrefs fresh(true);
    EXPECT_EQ(500, fresh.forwardKeyVelocity());
    EXPECT_EQ(200, fresh.reverseKeyVelocity());
    EXPECT_EQ(50, fresh.turnKeyVelocity());
    EXPECT_EQ(50, fresh.keyThrottleRatio());
    EXPECT_EQ(100, fresh.keyDriveSendInterval());
    for (int id = 0; id < KxQRobotCommanderUserPrefs::COMMAND_COUNT; ++id)
    {
      const bool isDefault = id == 22 || id == 23 || (id >= 28 && id <= 31) || id == 33 ||
                             id == 35 || id == 36 || id == 45 || id == 54;
      EXPECT_EQ(isDefault, fresh.isConfirmCommand(id)) << id;
    }
    EXPECT_FALSE(fresh.setConfirmCommand(36, false));
    EXPECT_TRUE(fresh.isConfirmCommand(36));
    EXPECT_FALSE(fresh.setConfirmCommand(0, true));
    EXPECT_TRUE(fresh.setConfirmCommand(28, false));
    fresh.setForwardKeyVelocity(-5);
    fresh.setForwardKeyVelocity(650);
    fresh.setKeyDriveSendInterval(-20);
    EXPECT_EQ(-20, fresh.keyDriveSendInterval());
    fresh.setKeyDriveSendInterval(0);
    EXPECT_EQ(0, fresh.keyDriveSendInterval());
    fresh.saveState();
  }
  auto settings = store();
  settings->beginGroup("RobotCmdPrefs/ConfirmCmds");
  EXPECT_EQ(9, settings->childKeys().size());
  settings->endGroup();
  settings->setValue("RobotCmdPrefs/keyThrottle", 150);
  settings->sync();

  KxQRobotCommanderUserPrefs read(true);
  EXPECT_EQ(650, read.forwardKeyVelocity());
  EXPECT_EQ(50, read.keyThrottleRatio());
  EXPECT_EQ(0, read.keyDriveSendInterval());
  EXPECT_FALSE(read.isConfirmCommand(28));
  EXPECT_TRUE(read.isConfirmCommand(29));
  QSignalSpy changed(&read, SIGNAL(prefsChanged()));
  KxQLocationUserPrefs other(false);
  EXPECT_FALSE(read.setPrefs(&other));
  read.resetAllConfirmCommands();
  read.resetAllConfirmCommands();
  EXPECT_EQ(1, changed.count());
  EXPECT_TRUE(read.isConfirmCommand(28));
  EXPECT_EQ(nullptr, KxQRobotCommanderUserPrefs::settingsKeyOfCommand(12));
  EXPECT_STREQ("/stopAllCmd", KxQRobotCommanderUserPrefs::settingsKeyOfCommand(54));
}

TEST_F(RobotPrefsTest, LocationAndRobotServerGroupsRoundTrip)
{
  {
    KxQLocationUserPrefs location(false);
    location.setUserPrompted(true);
    location.setComputerName("desk-7");
    location.setNearestGoalName("Goal3");
    location.saveState();
    KxQRobotServerUserPrefs servers(false);
    servers.setCurrent("10.0.0.5");
    servers.setCurrent("robot-b:8000");
    servers.setAutoConnect(true);
    servers.setShowAndLogPassword(true);
    servers.setAutoConnectThisSession(true);
    servers.saveState();
  }
  // The environment's own objects read the group once.
  KxQLocationUserPrefs *location = KxQEnv::getIt()->locationUserPrefs();
  EXPECT_EQ(location, KxQEnv::getIt()->locationUserPrefs());
  EXPECT_TRUE(location->isUserPrompted());
  EXPECT_EQ(QString("desk-7"), location->getComputerName());
  EXPECT_EQ(QString("Goal3"), location->getNearestGoalName());
  EXPECT_EQ(QString("robot-b:8000"), KxQEnv::getIt()->robotServerUserPrefs()->getCurrent());

  auto settings = store();
  EXPECT_TRUE(settings->value("Robots/isAutoConnect").toBool());
  EXPECT_EQ(30000, settings->value("Robots/Timeouts/normalConn").toInt());
  EXPECT_FALSE(settings->contains("Robots/autoConnectThisSession"));
  KxQRobotServerUserPrefs servers(true);
  EXPECT_EQ(QString("robot-b:8000"), servers.getCurrent());
  EXPECT_EQ(QStringList({"10.0.0.5"}), servers.getHistory());
  EXPECT_TRUE(servers.isAutoConnect());
  EXPECT_TRUE(servers.isShowAndLogPassword());
  EXPECT_EQ(300000, servers.getLongConnTimeout());

  // This session's auto-connect is not saved.
  KxQRobotServerUserPrefs session(false);
  session.setAutoConnectThisSession(true);
  EXPECT_TRUE(session.isAutoConnect());
}

TEST_F(RobotPrefsTest, EarlierRobotGroupIsImported)
{
  struct Row
  {
    int port;
    QString current;
  };
  const Row rows[] = {{7272, "old-host"}, {8000, "old-host:8000"}};
  for (const Row &row : rows)
  {
    SCOPED_TRACE(row.port);
    SetUp();
    {
      auto settings = store();
      settings->setValue("Robot/serverName", "old-host");
      settings->setValue("Robot/port", row.port);
      settings->setValue("Robot/isAutoConnect", true);
      settings->setValue("Robot/History/count", 2);
      settings->setValue("Robot/History/serverName_0", "first");
      settings->setValue("Robot/History/port_0", 7272);
      settings->setValue("Robot/History/serverName_1", "second");
      settings->setValue("Robot/History/port_1", 9000);
    }
    KxQRobotServerUserPrefs servers(true);
    EXPECT_EQ(row.current, servers.getCurrent());
    EXPECT_EQ(QStringList({"first", "second:9000"}), servers.getHistory());
    EXPECT_TRUE(servers.isAutoConnect());
    TearDown();
  }
}

TEST_F(RobotPrefsTest, LifeCycleTable)
{
  struct Row
  {
    const char *name;
    bool isReady;
    std::vector<int> states;
    int stateChanges;
    int suspends;
    int resumes;
  };
  const Row rows[] = {
      {"not ready: ignored", false, {0}, 0, 0, 0},
      {"suspended then active resumes", true, {0, 4}, 2, 1, 1},
      {"hidden then active does not resume", true, {1, 4}, 2, 1, 0},
      {"hidden, active, suspended, active resumes", true, {1, 4, 0, 4}, 4, 2, 1},
      {"inactive does nothing", true, {2}, 1, 0, 0},
      {"unknown state asserts", true, {3}, 1, 0, 0},
  };
  for (const Row &row : rows)
  {
    SCOPED_TRACE(row.name);
    KxQAppLifeCycleController controller;
    QSignalSpy changes(&controller, SIGNAL(currentAppStateChanged(int)));
    QSignalSpy suspends(&controller, SIGNAL(beginSuspend()));
    QSignalSpy resumes(&controller, SIGNAL(beginResume()));
    QSignalSpy ready(&controller, SIGNAL(appReadyChanged(bool)));
    controller.setAppReady(row.isReady);
    controller.setAppReady(row.isReady);
    EXPECT_EQ(row.isReady ? 1 : 0, ready.count());
    for (int state : row.states)
      controller.setCurrentAppState(state);
    EXPECT_EQ(row.stateChanges, changes.count());
    EXPECT_EQ(row.suspends, suspends.count());
    EXPECT_EQ(row.resumes, resumes.count());
  }
}
