// What a user first sees of the windows, in the main window at its first
// size (1000x600): the fleet window's map fitted whole once its layout has
// settled, and a status bar that says nothing of drawing while map windows
// open. Pictures stay in the build folder (journeys/first_looks_*.png).
#include "journey_app_support.h"
#include "journey_robot_support.h"

#include "FWEFleet/FWEEditFleetWindow.h"
#include "FWEGui/FWEMainWindow.h"
#include "KxQCore/KxQDoubleRect.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QStatusBar>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace journey_first_looks
{
/// The main window shown at the size it first has.
FWEMainWindow *showAtFirstSize()
{
  journeyapp::startApplication();
  FWEMainWindow *main = FWEMainWindow::getIt();
  main->showNormal();
  main->resize(1000, 600);
  main->show();
  flushEvents();
  return main;
}

/// True once the view kept its size while the robot reported three times:
/// the window has laid out what the robot's data brought.
bool waitForSettledView(QWidget *view, int robotId)
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  KxQRobotData *data = toolkit != nullptr ? toolkit->getRobotData() : nullptr;
  if (data == nullptr)
    return false;
  int reportsAtSize = 0;
  QSize size = view->size();
  QMetaObject::Connection counting = QObject::connect(data, &KxQDataSubject::subjectChanged,
                                                      [&]
                                                      {
                                                        if (view->size() != size)
                                                        {
                                                          size = view->size();
                                                          reportsAtSize = 0;
                                                        }
                                                        ++reportsAtSize;
                                                      });
  const bool isSettled = waitFor([&] { return reportsAtSize >= 3; }, 30000);
  QObject::disconnect(counting);
  flushEvents();
  return isSettled && view->size() == size;
}

/// What is wrong with the view's look at its map, or empty: the map (its
/// walls and goals) lies inside the view and fills it one way as a fit
/// (0.95) to the view's size does, not one to a size the view had before.
QString fitFault(KxQMapViewWidget *view)
{
  KxQMapData *data = view->mapData();
  if (data == nullptr)
    return QStringLiteral("no map data");
  const KxQDoubleRect bounds = data->boundingRect();
  const QRect map = QRect(journeyapp::pixelOf(view, bounds.minX, bounds.minY),
                          journeyapp::pixelOf(view, bounds.maxX, bounds.maxY))
                        .normalized();
  const QRect room = view->rect();
  const double fill =
      qMax(double(map.width()) / room.width(), double(map.height()) / room.height());
  const QPoint rightWall = journeyapp::pixelOf(view, 8000, 3000);
  const QPoint shelf = journeyapp::pixelOf(view, 6000, 4500);
  if (room.contains(map) && room.contains(rightWall) && room.contains(shelf) && fill > 0.92)
    return QString();
  return QStringLiteral("map at %1,%2 %3x%4 in a view of %5x%6, filled %7")
      .arg(map.x())
      .arg(map.y())
      .arg(map.width())
      .arg(map.height())
      .arg(room.width())
      .arg(room.height())
      .arg(fill);
}
} // namespace journey_first_looks

using namespace journey_first_looks;

// The fleet window's map at the first size: fitted to the view as its
// layout leaves it (the robot grid and status boxes come after the first
// fit), right wall and the goal "Shelf" inside.
TEST(JourneyFirstLooks, FleetMapIsFittedAtTheFirstSize)
{
  FWEMainWindow *main = showAtFirstSize();
  journeyapp::WarningTrap trap;
  fwtest::TempDir root("fwe_journey_first_fleet");
  root.write("plant.map", journey::plantMap());
  journey::Fixture fixture;
  ASSERT_NE(0, fixture.start({"robot", root.dir(), "operator", "secret"}));
  journey::RobotWindows windows = journey::connectWithMapAndFleet(
      fixture.server(), QStringLiteral("operator"), QStringLiteral("secret"));
  ASSERT_NE(0, windows.robotId);
  ASSERT_NE(nullptr, windows.fleet);
  main->activateEditWindow(windows.fleet);
  KxQMapViewWidget *view = windows.fleet->mapViewWidget();
  ASSERT_NE(nullptr, view);
  ASSERT_TRUE(waitFor([&] { return view->mapData() != nullptr && view->isVisible(); }));
  ASSERT_TRUE(waitForSettledView(view, windows.robotId));
  journeyapp::keepShot(QStringLiteral("first_looks_fleet"));
  const QString fault = fitFault(view);
  EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();

  windows.answer.reset();
  ASSERT_TRUE(journey::disconnectRobot(fixture.server(), windows.robotId));
  fixture.stop();
  flushEvents();
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}

// Opening a map window, of a file or of a robot, draws nothing: the status
// bar never asks the user to finish drawing.
TEST(JourneyFirstLooks, OpeningMapWindowsSaysNothingOfDrawing)
{
  FWEMainWindow *main = showAtFirstSize();
  journeyapp::WarningTrap trap;
  QStringList said;
  QMetaObject::Connection watch = QObject::connect(main->statusBar(), &QStatusBar::messageChanged,
                                                   [&](const QString &text)
                                                   {
                                                     if (!text.isEmpty())
                                                       said << text;
                                                   });
  fwtest::TempDir root("fwe_journey_first_status");
  const QString path = QString::fromStdString(root.write("plant.map", journey::plantMap()));
  ASSERT_NE(nullptr, journeyapp::openMap(path));
  flushEvents();
  journeyapp::closeAll();
  journey::Fixture fixture;
  ASSERT_NE(0, fixture.start({"robot", root.dir(), "operator", "secret"}));
  journey::chooseWindows(false, false, true);
  const int robotId =
      journey::connectAs(fixture.server(), QStringLiteral("operator"), QStringLiteral("secret"));
  ASSERT_NE(0, robotId);
  ASSERT_NE(nullptr, journey::robotMapWindow(robotId));
  flushEvents();
  QObject::disconnect(watch);
  for (const QString &text : said)
    EXPECT_FALSE(text.startsWith(QStringLiteral("Finish drawing"))) << text.toStdString();
  EXPECT_FALSE(main->statusBar()->currentMessage().startsWith(QStringLiteral("Finish drawing")));

  ASSERT_TRUE(journey::disconnectRobot(fixture.server(), robotId));
  fixture.stop();
  flushEvents();
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}
