// A robot that cannot reach its dock announces its shutdown: the main
// window's "Pending Robot Shutdown" box counts down over the robot's map,
// and goes when the user disconnects from the robot. Before that, with the
// robot's usual reports, no box comes.
#include "journey_app_support.h"
#include "journey_robot_support.h"

#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQRobotDockingStatusDialog.h"
#include "KxQRobot/KxQDockingStatusData.h"
#include "KxQRobot/KxQRobotToolkit.h"

using kxqtest::flushEvents;
using kxqtest::waitFor;

TEST(JourneyShutdownBox, PendingShutdownBoxGoesWithTheConnection)
{
  FWEMainWindow *main = journey::showMainWindow();
  journeyapp::WarningTrap trap;
  fwtest::TempDir root("fwe_journey_shutdown");
  root.write("plant.map", journey::plantMap());
  journey::Fixture fixture;
  const int port = fixture.start({"robot", root.dir(), "operator", "secret"});
  ASSERT_NE(0, port);
  const QString server = fixture.server();
  journey::chooseWindows(false, false, true);
  const int robotId =
      journey::connectAs(server, QStringLiteral("operator"), QStringLiteral("secret"));
  ASSERT_NE(0, robotId);
  FWEEditMapWindow *map = nullptr;
  ASSERT_TRUE(waitFor(
      [&]
      {
        map = qobject_cast<FWEEditMapWindow *>(
            main->findRemoteEditWindow(robotId, FWEFileFormats::MAP_TARGET));
        return journeyapp::isMapShown(map);
      },
      60000));
  main->activateEditWindow(map);

  // A robot that is not docking reports no pending shutdown: no box while
  // its docking reports come in.
  trap.stage(QStringLiteral("not docking"));
  KxQDockingStatusData *docking = KxQRobotToolkit::getIt(robotId)->getDockingStatusData();
  ASSERT_NE(nullptr, docking);
  int reports = 0;
  QMetaObject::Connection counting =
      QObject::connect(docking, &KxQDataSubject::subjectChanged, [&] { ++reports; });
  ASSERT_TRUE(waitFor([&] { return reports >= 3; }, 30000));
  QObject::disconnect(counting);
  flushEvents();
  auto *early = main->findChild<KxQRobotDockingStatusDialog *>();
  EXPECT_TRUE(early == nullptr || !early->isVisible())
      << early->messageLabel()->text().toStdString();

  // Two minutes and five seconds to go.
  trap.stage(QStringLiteral("pending"));
  fixture.ask("SHUTDOWN 125");
  KxQRobotDockingStatusDialog *box = nullptr;
  ASSERT_TRUE(waitFor(
      [&]
      {
        box = main->findChild<KxQRobotDockingStatusDialog *>();
        return box != nullptr && box->isVisible() &&
               box->countdownLabel()->text().contains(QStringLiteral("2 minutes"));
      },
      30000));
  EXPECT_TRUE(box->messageLabel()->text().contains(QStringLiteral("Pending Robot Shutdown")));
  EXPECT_FALSE(box->okButton()->isEnabled());
  // The box is a notice: the user works on, docks the robot or disconnects.
  EXPECT_FALSE(box->isModal());
  EXPECT_EQ(nullptr, QApplication::activeModalWidget());
  journey::keepShot(QStringLiteral("journey_shutdown_box"));

  // Disconnect: the box has nothing left to count and goes.
  trap.stage(QStringLiteral("disconnect"));
  ASSERT_TRUE(journey::disconnectRobot(server, robotId));
  EXPECT_TRUE(waitFor([&] { return !box->isVisible(); }));
  fixture.stop();
  flushEvents();
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}
