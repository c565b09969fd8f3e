// A robot restarts after a configuration change while one of its maps is
// open: the reconnected robot's map is checked against the one it had, and
// robotMapChanged tells when only its checksum changed; nothing when it
// did not change.

#include "fwtesting/qt/KxQTestUtil.h"

#include "FWEClient/FWERobotRestartManager.h"
#include "FWEClient/FWEToolkitInitializer.h"
#include "FWECore/FWEEditWindow.h"
#include "FWECore/FWEFileFormats.h"
#include "FWEGui/FWEMainWindow.h"
#include "KxQGui/KxQCheckToolButton.h"
#include "FWEGui/FWEToolBarRobotServer.h"

#include "KxQCore/KxQEnv.h"
#include "KxQMap/KxQMapData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include "fwtesting/RobotServer.h"
#include "fwtesting/SimulatedRobot.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <map>
#include <memory>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
/// An open map of a robot.
class RobotMapWindow : public FWEEditWindow
{
public:
  RobotMapWindow(const QString &path, bool isNew)
      : FWEEditWindow(path, nullptr, "RobotMapWindow", isNew)
  {
  }
  int remoteTargetType() override { return FWEFileFormats::MAP_TARGET; }
  bool isSearchable() override { return false; }
  QWidget *searchOptions() override { return nullptr; }
  QWidget *searchResults() override { return nullptr; }
};

FWEEditWindow *makeMapWindow(const QString &path, bool isNew, const QString &,
                             FWEEditWindow::EditWindowAddAction)
{
  return new RobotMapWindow(path, isNew);
}

/// The restart manager of these tests. A toolkit's map is the map the
/// robot served when the toolkit connected: "robot.map" with the robot's
/// checksum of that moment.
class MapCheckManager : public FWERobotRestartManager
{
public:
  QByteArray robotChecksum = "0123456789abcdef0123456789abcdef";
  int mapRequests = 0;

  KxQMapData *robotMapData(KxQRobotToolkit *toolkit, QObject *receiver, const char *slot) override
  {
    if (toolkit == nullptr)
      return nullptr;
    if (receiver != nullptr && slot != nullptr)
      ++mapRequests;
    std::unique_ptr<KxQMapData> &map = myMaps[toolkit->robotId()];
    if (map == nullptr)
    {
      map.reset(new KxQMapData(QStringLiteral("robot.map"), nullptr));
      map->setChecksum(robotChecksum.constData(), robotChecksum.size());
      map->setInitialized(true);
    }
    return map.get();
  }
  size_t pendingMapChecks() { return myPendingMapCheckIdToDataMap.size(); }

private:
  std::map<int, std::unique_ptr<KxQMapData>> myMaps;
};
} // namespace

TEST(RestartMapCheck, ChangedChecksumIsReportedOnce)
{
  // Made first, so it is the application's manager.
  auto *manager = new MapCheckManager();
  ASSERT_EQ(manager, FWERobotRestartManager::getIt());
  FWEMainWindow *window = FWEMainWindow::getIt();
  // Plain robots here: no fleet view opens on connecting.
  if (auto *connectBar = qobject_cast<FWEToolBarRobotServer *>(window->toolBar(0)))
    if (KxQCheckToolButton *fleetButton = connectBar->targetButton(FWEFileFormats::UNKNOWN_TARGET))
      fleetButton->setOn(false);
  FWEToolkitInitializer *init = FWEToolkitInitializer::getIt();
  init->setPollInterval(10, 10);
  FWEMainWindow::registerEditWindowKind(FWEFileFormats::MAP_FORMAT, QStringLiteral(".map"),
                                        makeMapWindow);

  fwtest::RobotServer server;
  fwtest::SimulatedRobot robot(server);
  server.login().protocolVersion = "4VYQ";
  robot.offer({"update", "stop", "configCausingRestart"});
  robot.change([](fwtest::SimulatedRobot::State &s) { s.configCausingRestart = 0; });
  ASSERT_TRUE(server.start());
  const QString serverName = QString("127.0.0.1:%1").arg(server.port());

  const int firstId =
      init->connectToServer(KxQUserInfo("operator", "secret"), KxQRobotServerInfo(serverName));
  ASSERT_NE(0, firstId);
  // The robot's map is open.
  ASSERT_NE(nullptr, window->addNewRemoteEditWindow(serverName));
  ASSERT_NE(nullptr, window->findRemoteEditWindow(firstId, FWEFileFormats::MAP_TARGET));
  EXPECT_FALSE(manager->isRobotRestarting(firstId));

  QSignalSpy replaced(window, SIGNAL(replacingRobotId(int, int)));
  QSignalSpy mapChanged(manager, SIGNAL(robotMapChanged(int, QString, bool)));
  // The robot announces a restart for its new configuration, and comes
  // back with another checksum of the same map.
  auto restart = [&](const QByteArray &checksum)
  {
    robot.change([](fwtest::SimulatedRobot::State &s) { s.configCausingRestart = 1; });
    const int id = replaced.isEmpty() ? firstId : replaced.last()[1].toInt();
    if (!waitFor([&] { return manager->isRobotRestarting(id); }))
      return false;
    manager->robotChecksum = checksum;
    robot.change([](fwtest::SimulatedRobot::State &s) { s.configCausingRestart = 0; });
    const int requests = manager->mapRequests;
    const int replacements = replaced.count();
    return server.restart() &&
           waitFor(
               [&]
               { return replaced.count() == replacements + 1 && manager->mapRequests > requests; });
  };

  ASSERT_TRUE(restart("fedcba9876543210fedcba9876543210"));
  ASSERT_TRUE(waitFor([&] { return mapChanged.count() == 1; }));
  const int secondId = replaced[0][1].toInt();
  EXPECT_EQ(firstId, replaced[0][0].toInt());
  EXPECT_EQ(secondId, mapChanged[0][0].toInt());
  EXPECT_EQ(QString("robot.map"), mapChanged[0][1].toString());
  EXPECT_TRUE(mapChanged[0][2].toBool());
  EXPECT_EQ(0u, manager->pendingMapChecks());
  // The open map follows the robot to its new id.
  EXPECT_NE(nullptr, window->findRemoteEditWindow(secondId, FWEFileFormats::MAP_TARGET));

  // Again, with the checksum unchanged: checked, and nothing to report.
  ASSERT_TRUE(restart("fedcba9876543210fedcba9876543210"));
  ASSERT_TRUE(waitFor([&] { return manager->pendingMapChecks() == 0; }));
  flushEvents();
  EXPECT_EQ(1, mapChanged.count());
  EXPECT_EQ(2, replaced.count());

  manager->removeRestartingRobot(serverName);
  kxqtest::clearToolkits();
  flushEvents();
}
