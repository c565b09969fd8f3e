// A user's journey with a fleet, in the real main window, the fleet server
// and its 20 robots a program of their own: connect to the fleet server,
// the fleet window lists the robots live, pick one and follow it on the
// map, disconnect and connect again. And a fleet server whose list is too
// long for the client, sent in several packets: the fleet window says so.
#include "journey_robot_support.h"

#include "FWEFleet/FWEEditFleetWindow.h"
#include "FWEFleet/FWEPaneFleet.h"
#include "FWEFleet/FWEPaneFleetRobotGrid.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQArgModel/KxQSortFilterProxyModel.h"
#include "KxQClient/KxQClientSubRobotListProducer.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionsMap.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapRobot.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQSubRobotListData.h"
#include "fwtesting/RobotQueueService.h"
#include "fwtesting/SimulatedFleet.h"
#include "fwtesting/qt/KxQStallSteps.h"

#include <QLabel>
#include <QListView>
#include <QTest>

#include <cstdio>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace journey_fleet
{
const int ROBOTS = 20;

FWEEditFleetWindow *fleetWindowOf(int centralId)
{
  for (FWEEditWindow *window : journey::openEditWindows())
    if (auto *fleet = qobject_cast<FWEEditFleetWindow *>(window))
      if (fleet->isForRobot(centralId))
        return fleet;
  return nullptr;
}

/// Every robot behind the server has its toolkit up.
bool fleetReady(int centralId, int count)
{
  KxQRobotToolkit *central = KxQRobotToolkit::getIt(centralId);
  if (central == nullptr || !central->isInit() || central->getSubRobotListData() == nullptr ||
      central->getSubRobotListData()->rowCount() != count)
    return false;
  for (int i = 1; i <= count; ++i)
  {
    const int id = KxQEnv::getIt()->subRobotId(
        QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0')), centralId);
    KxQRobotToolkit *robot = KxQRobotToolkit::getIt(id);
    if (robot == nullptr || !robot->isInit())
      return false;
  }
  return true;
}

QPoint robotPosition(int robotId)
{
  int x = 0;
  int y = 0;
  double th = 0;
  KxQRobotToolkit::getIt(robotId)->getRobotData()->getPosition(&x, &y, &th);
  return QPoint(x, y);
}

/// A loopback port that nothing listens on: connections to it are refused.
uint16_t closedPort()
{
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sin{};
  sin.sin_family = AF_INET;
  sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(sin);
  ::bind(fd, reinterpret_cast<sockaddr *>(&sin), sizeof(sin));
  ::getsockname(fd, reinterpret_cast<sockaddr *>(&sin), &length);
  ::close(fd);
  return ntohs(sin.sin_port);
}

/// The map point at the middle of a view.
QPointF viewCentre(KxQMapViewWidget *view)
{
  return view->screenPointToMap(QPointF(view->width() / 2.0, view->height() / 2.0));
}
} // namespace journey_fleet

using namespace journey_fleet;

TEST(JourneyFleet, ListFollowAndReconnectAFleetOfTwenty)
{
  journey::showMainWindow();
  journey::QuietGuard quiet;
  fwtest::TempDir root("fwe_journey_fleet");
  const std::string mapFile = root.write("plant.map", journey::plantMap());
  journey::Fixture fixture;
  const int port = fixture.start({"fleet", std::to_string(ROBOTS), mapFile});
  ASSERT_NE(0, port);
  const QString serverText = fixture.server();
  kxqtest::StallSteps stalls;
  // The test's pictures are its own work, not the user's.
  auto keepShot = [&](const QString &name)
  {
    flushEvents();
    stalls.outside([&] { journey::keepShot(name); });
  };
  stalls.start(QStringLiteral("connect"));

  // Connect with the Fleet window chosen.
  journey::chooseWindows(true, false, false);
  const int centralId =
      journey::connectAs(serverText, QStringLiteral("operator"), QStringLiteral("secret"));
  ASSERT_NE(0, centralId);
  ASSERT_TRUE(waitFor([&] { return fleetReady(centralId, ROBOTS); }, 120000));
  stalls.step(QStringLiteral("fleet window lists"));
  FWEEditFleetWindow *window = nullptr;
  ASSERT_TRUE(waitFor([&] { return (window = fleetWindowOf(centralId)) != nullptr; }, 30000));
  FWEPaneFleet *pane = window->fleetPane();
  ASSERT_NE(nullptr, pane);
  FWEPaneFleetRobotGrid *grid = pane->robotGrid();
  ASSERT_TRUE(waitFor([&] { return grid->tileCount() == ROBOTS; }, 30000)) << grid->tileCount();
  EXPECT_EQ(QStringLiteral("R01"), grid->tileAt(0)->robotName());
  EXPECT_EQ(QStringLiteral("R20"), grid->tileAt(ROBOTS - 1)->robotName());

  // Live: a robot that leaves the fleet leaves the grid.
  stalls.step(QStringLiteral("a robot leaves"));
  fixture.ask("REMOVE R20");
  ASSERT_TRUE(waitFor([&] { return grid->tileCount() == ROBOTS - 1; }, 30000));

  // Pick R07: a click on its tile, then a double click follows it on the map.
  stalls.step(QStringLiteral("pick R07"));
  const QModelIndex tile = grid->proxyModel()->index(6, 0);
  ASSERT_TRUE(tile.isValid());
  const QRect rect = grid->listView()->visualRect(tile);
  QTest::mouseClick(grid->listView()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  ASSERT_TRUE(waitFor([&] { return pane->selectedRobotName() == QStringLiteral("R07"); }));
  const int r07 = KxQEnv::getIt()->subRobotId(QStringLiteral("R07"), centralId);
  ASSERT_NE(0, r07);
  EXPECT_EQ(r07, pane->selectedRobotId());
  KxQMapViewWidget *view = pane->mapViewWidget();
  ASSERT_TRUE(waitFor(
      [&] { return view->map() != nullptr && view->map()->findRobotItem(r07) != nullptr; }, 60000));
  stalls.step(QStringLiteral("follow R07"));
  QTest::mouseDClick(grid->listView()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  ASSERT_TRUE(waitFor(
      [&]
      {
        return view->trackingRobot() != nullptr &&
               view->trackingRobot()->realMapItem() == view->map()->findRobotItem(r07);
      }));
  EXPECT_TRUE(pane->mapActions()->centerRobotAction()->isChecked());
  // The view keeps the robot in its middle as it moves.
  const QPoint from = robotPosition(r07);
  ASSERT_TRUE(waitFor([&] { return robotPosition(r07) != from; }));
  ASSERT_TRUE(waitFor(
      [&]
      {
        const QPoint at = robotPosition(r07);
        const QPointF middle = viewCentre(view);
        return qAbs(middle.x() - at.x()) < 400 && qAbs(middle.y() - at.y()) < 400;
      }));
  keepShot(QStringLiteral("journey_fleet"));

  // Disconnect: the fleet window closes and the server sees the client go.
  stalls.step(QStringLiteral("disconnect"));
  ASSERT_TRUE(journey::disconnectRobot(serverText, centralId));
  ASSERT_TRUE(waitFor(
      [&]
      {
        const std::vector<std::string> logins = fixture.ask("LOGINS");
        return !logins.empty() && logins[0] == "LOGINS 0";
      },
      30000));

  // And again: the window lists the fleet as the server has it now.
  stalls.step(QStringLiteral("reconnect"));
  const int againId =
      journey::connectAs(serverText, QStringLiteral("operator"), QStringLiteral("secret"));
  ASSERT_NE(0, againId);
  ASSERT_TRUE(waitFor([&] { return fleetReady(againId, ROBOTS - 1); }, 120000));
  FWEEditFleetWindow *again = nullptr;
  ASSERT_TRUE(waitFor([&] { return (again = fleetWindowOf(againId)) != nullptr; }, 30000));
  ASSERT_TRUE(
      waitFor([&] { return again->fleetPane()->robotGrid()->tileCount() == ROBOTS - 1; }, 30000));
  EXPECT_EQ(std::vector<std::string>({"LOGINS 1"}), fixture.ask("LOGINS"));
  keepShot(QStringLiteral("journey_fleet_again"));

  // Done: disconnect.
  stalls.step(QStringLiteral("disconnect again"));
  ASSERT_TRUE(journey::disconnectRobot(serverText, againId));
  stalls.stop();
  stalls.print("journey 5 (fleet)");
  fixture.stop();
  flushEvents();
  quiet.check();
}

TEST(JourneyFleet, AListTooLongInSeveralPacketsIsRefusedWithATrueCount)
{
  journey::showMainWindow();
  journey::QuietGuard quiet;
  const int bound = KxQClientSubRobotListProducer::maxSubRobots();
  // 5,000 robots in packets of 900, each packet with its own count: the
  // refusal comes with a packet whose count and the robots taken before it
  // are not the list's length.
  const int listed = 5000;
  ASSERT_GT(listed, bound + 900);
  fwtest::SimulatedFleet fleet({"identGetConnectionID"});
  fwtest::RobotQueueService queue(fleet.central(), fwtest::RobotQueueService::Mode::Central);
  // Robots the list takes before the refusal are not reached.
  const uint16_t port = closedPort();
  for (int i = 1; i <= listed; ++i)
  {
    fwtest::SimulatedFleet::Entry entry;
    entry.port = port;
    entry.robotName = QStringLiteral("F%1").arg(i, 4, 10, QLatin1Char('0')).toStdString();
    fleet.list(entry);
  }
  fleet.setListPacketSize(900);
  ASSERT_TRUE(fleet.startCentral());

  journey::chooseWindows(true, false, false);
  const QString server = QStringLiteral("127.0.0.1:%1").arg(fleet.central().port());
  const int centralId =
      journey::connectAs(server, QStringLiteral("operator"), QStringLiteral("secret"));
  ASSERT_NE(0, centralId);
  FWEEditFleetWindow *window = nullptr;
  ASSERT_TRUE(waitFor([&] { return (window = fleetWindowOf(centralId)) != nullptr; }, 30000));
  QLabel *refused = window->fleetPane()->listRefusedLabel();
  ASSERT_NE(nullptr, refused);
  ASSERT_TRUE(waitFor([&] { return refused->isVisible() && !refused->text().isEmpty(); }, 60000));
  EXPECT_EQ(QStringLiteral("The fleet server lists more than the %1 robots this client serves: "
                           "its list was refused and no robot of it is shown.")
                .arg(bound)
                .toStdString(),
            refused->text().toStdString());
  FWEPaneFleetRobotGrid *grid = window->fleetPane()->robotGrid();
  ASSERT_TRUE(waitFor([&] { return grid->tileCount() == 0; }, 30000)) << grid->tileCount();
  flushEvents();
  journey::keepShot(QStringLiteral("journey_fleet_refused"));

  ASSERT_TRUE(journey::disconnectRobot(server, centralId));
  fleet.central().stop();
  flushEvents();
  quiet.check();
}
