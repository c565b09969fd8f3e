// The map view as a user meets it in the real main window: the wheel zooms a
// map as soon as it opens and after its tab is chosen, with no click into it
// first; Select works again once Show Robot is turned off; a robot's map
// first shows whole, also in a maximised main window. Runs offscreen and on
// a real X server (xvfb-run, xcb: real focus and activation; with no window
// manager the test gives the maximised window the screen itself). Pictures
// stay in the build folder (journeys/view_*.png).
#include "journey_app_support.h"
#include "journey_robot_support.h"

#include "FWEMap/FWEActionsDraw.h"
#include "FWEMap/FWEButtonShowRobot.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEPaneMap.h"
#include "FWEGui/FWEMainWindow.h"
#include "KxQCore/KxQDoubleRect.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionsMap.h"
#include "KxQGui/KxQPseudoTabWidget.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPose.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "FWECommand/FWEUndoStack.h"

#include <QApplication>
#include <QBackingStore>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace journey_view
{
/// One notch of the wheel over a point of the view, delivered as the window
/// system delivers it: to the widget under the pointer, whatever has the
/// focus. The zoom afterwards.
double wheelOver(KxQMapViewWidget *view, const QPoint &at, int notches)
{
  // A box that closed left no window active: the window system gives the
  // activation back to the main window, whose own focus returns with it.
  if (QApplication::activeWindow() == nullptr)
    QApplication::setActiveWindow(view->window());
  const QPoint global = view->mapToGlobal(at);
  QWidget *target = QApplication::widgetAt(global);
  if (target == nullptr)
    target = view->window()->childAt(view->window()->mapFromGlobal(global));
  if (target == nullptr)
    return view->zoom();
  const QPoint local = target->mapFromGlobal(global);
  QWheelEvent event(QPointF(local), QPointF(global), QPoint(), QPoint(0, 120 * notches),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &event);
  flushEvents();
  return view->zoom();
}

/// Where the keyboard focus is, for a failure's message.
std::string focusName()
{
  QWidget *w = QApplication::focusWidget();
  QString out;
  for (; w != nullptr; w = w->parentWidget())
    out += QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('/');
  return out.toStdString() + " active " +
         (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className()
                                       : "none");
}

/// Whether a notch of the wheel over the view's middle zooms it in.
bool isWheelZooming(KxQMapViewWidget *view)
{
  const double before = view->zoom();
  const double after = wheelOver(view, view->rect().center(), 1);
  return after > before * 1.1;
}

/// The map's extent on the screen, in the view's pixels.
QRect pixelsOf(KxQMapViewWidget *view, const KxQDoubleRect &bounds)
{
  const QPoint a = journeyapp::pixelOf(view, bounds.minX, bounds.minY);
  const QPoint b = journeyapp::pixelOf(view, bounds.maxX, bounds.maxY);
  return QRect(a, b).normalized();
}

/// What is wrong with the view's first look at the map, or empty: the
/// map lies inside the view and fills most of it one way.
QString fitFault(KxQMapViewWidget *view)
{
  KxQMapData *data = view->mapData();
  if (data == nullptr)
    return QStringLiteral("no map data");
  const QRect map = pixelsOf(view, data->boundingRect());
  const QRect room = view->rect();
  const double fill =
      qMax(double(map.width()) / room.width(), double(map.height()) / room.height());
  if (room.contains(map) && fill > 0.8)
    return QString();
  return QStringLiteral("map at %1,%2 %3x%4 in a view of %5x%6")
      .arg(map.x())
      .arg(map.y())
      .arg(map.width())
      .arg(map.height())
      .arg(room.width())
      .arg(room.height());
}

/// The button of an action in a pane of the map window (its Draw palette
/// unless another is named).
QToolButton *paneButton(FWEEditMapWindow *map, QAction *action,
                        int paneId = FWEEditMapWindow::DRAW_PANE)
{
  QWidget *palette = map->pane(paneId);
  if (palette == nullptr)
    return nullptr;
  for (QToolButton *button : palette->findChildren<QToolButton *>())
    if (button->defaultAction() == action)
      return button;
  return nullptr;
}

/// Clicks the map tool bar's Show Robot button, in the tool bar's menu of
/// the buttons it has no room for when need be.
bool clickShowRobot(FWEEditMapWindow *map)
{
  auto *pane = qobject_cast<FWEPaneMap *>(map->pane(FWEEditMapWindow::MAP_PANE));
  if (pane == nullptr || pane->mapToolBar() == nullptr)
    return false;
  QToolBar *bar = pane->mapToolBar();
  auto shownButton = [bar]() -> FWEButtonShowRobot *
  {
    for (FWEButtonShowRobot *button : bar->findChildren<FWEButtonShowRobot *>())
      if (button->isVisible() && button->isEnabled())
        return button;
    return nullptr;
  };
  flushEvents();
  if (FWEButtonShowRobot *button = shownButton())
  {
    QTest::mouseClick(button, Qt::LeftButton);
    flushEvents();
    return true;
  }
  // The tool bar's menu runs its own loop: the click comes from inside it,
  // then Esc closes the menu.
  bool isClicked = false;
  journey::Poll clicker(
      [&]
      {
        FWEButtonShowRobot *button = isClicked ? nullptr : shownButton();
        if (button == nullptr)
          return;
        isClicked = true;
        QTest::mouseClick(button, Qt::LeftButton);
        if (QWidget *menu = QApplication::activePopupWidget())
          QTest::keyClick(menu, Qt::Key_Escape);
      });
  // The button may go into the tool bar's "more" menu only once the bar
  // has laid out again (a shown robot widens it): that menu is opened as
  // soon as it is there.
  journey::Poll opener(
      [&]
      {
        if (isClicked || shownButton() != nullptr || QApplication::activePopupWidget() != nullptr)
          return;
        for (QToolButton *more : bar->findChildren<QToolButton *>())
          if (more->inherits("QToolBarExtension") && more->isVisible())
          {
            QTest::mouseClick(more, Qt::LeftButton);
            return;
          }
      });
  const bool isDone = waitFor([&] { return isClicked; });
  flushEvents();
  return isDone;
}

/// Starts the fixture robot on the plant map in root and connects to it
/// with the Map window chosen, until the window shows the map.
void connectRobotMap(fwtest::TempDir &root, journey::Fixture &fixture, int *robotId,
                     FWEEditMapWindow **map)
{
  root.write("plant.map", journey::plantMap());
  ASSERT_NE(0, fixture.start({"robot", root.dir(), "operator", "secret"}));
  journey::chooseWindows(false, false, true);
  *robotId =
      journey::connectAs(fixture.server(), QStringLiteral("operator"), QStringLiteral("secret"));
  ASSERT_NE(0, *robotId);
  *map = journey::robotMapWindow(*robotId);
  ASSERT_NE(nullptr, *map);
  FWEEditMapWindow *shown = *map;
  ASSERT_TRUE(waitFor(
      [&] { return journeyapp::isMapShown(shown) && shown->mapViewWidget()->isVisible(); }));
  flushEvents();
}

/// Closes the robot's status dialogs that came up on connecting, as a user
/// closes them.
void closeStatusDialogs()
{
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (auto *dialog = qobject_cast<QDialog *>(widget))
      if (dialog->isVisible() && !dialog->isModal())
        dialog->close();
  flushEvents();
}

void allowXServerFocusNote(journeyapp::WarningTrap &trap)
{
  trap.allow(QStringLiteral("(BadMatch), sequence:"),
             QStringLiteral("a dialog answered at once asks the X server for the focus after "
                            "it has gone"));
}

/// The main window's tab of a document window.
int tabOf(QTabBar *tabs, QWidget *window)
{
  QMdiArea *area = FWEMainWindow::getIt()->findChild<QMdiArea *>();
  const QList<QMdiSubWindow *> subs = area->subWindowList(QMdiArea::CreationOrder);
  for (int i = 0; i < tabs->count() && i < subs.size(); ++i)
    if (subs.at(i)->widget() == window)
      return i;
  return -1;
}

/// The whole screen on an X server, else the main window; kept in the build
/// folder.
/// Whether every goal of the view shows a tip (none has its name drawn).
bool goalTipsShown(KxQMapViewWidget *view)
{
  const QList<KxQMapCoordItem *> goals = view->map()->itemsOfType(QStringLiteral("Goal"));
  return !goals.isEmpty() &&
         std::all_of(goals.cbegin(), goals.cend(),
                     [](KxQMapCoordItem *goal) { return goal->isToolTipShown(); });
}

void keepView(const QString &name)
{
  flushEvents();
  if (QGuiApplication::platformName() == QLatin1String("xcb"))
  {
    const QString path = journeyapp::artefactFolder() + QLatin1Char('/') + name + ".png";
    QGuiApplication::primaryScreen()->grabWindow(0).save(path);
    return;
  }
  journeyapp::keepShot(name);
}

/// The main window shown at 1600 x 1000 (room for the whole map tool bar
/// beside the Draw and Build tabs) and active, with a robot's map window
/// open in it, its status boxes closed.
void showRobotMap(journeyapp::WarningTrap &trap, fwtest::TempDir &root, journey::Fixture &fixture,
                  int *robotId, FWEEditMapWindow **map)
{
  FWEMainWindow *main = journey::showMainWindow();
  main->resize(1600, 1000);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
  QApplication::setActiveWindow(main);
  allowXServerFocusNote(trap);
  ASSERT_NO_FATAL_FAILURE(connectRobotMap(root, fixture, robotId, map));
  closeStatusDialogs();
}

} // namespace journey_view

using namespace journey_view;

// A map opened from File > Open zooms with the wheel before any click into
// it; so does the first again when its tab is chosen after a second map.
TEST(JourneyView, WheelZoomsAMapAsSoonAsItOpensOrItsTabIsChosen)
{
  FWEMainWindow *main = journey::showMainWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
  QApplication::setActiveWindow(main);
  journeyapp::WarningTrap trap;
  allowXServerFocusNote(trap);
  fwtest::TempDir root("fwe_journey_view_wheel");
  root.write("plant.map", journey::plantMap());
  root.write("store.map", journey::plantMap());
  const QString plantPath = QString::fromStdString(root.file("plant.map"));
  const QString storePath = QString::fromStdString(root.file("store.map"));

  trap.stage(QStringLiteral("first map"));
  FWEEditMapWindow *plant = journeyapp::openMap(plantPath);
  ASSERT_NE(nullptr, plant);
  KxQMapViewWidget *plantView = plant->mapViewWidget();
  ASSERT_TRUE(waitFor([&] { return plantView->isVisible(); }));
  flushEvents();
  EXPECT_TRUE(isWheelZooming(plantView)) << "focus on " << focusName();

  trap.stage(QStringLiteral("second map"));
  FWEEditMapWindow *store = journeyapp::openMap(storePath);
  ASSERT_NE(nullptr, store);
  KxQMapViewWidget *storeView = store->mapViewWidget();
  ASSERT_TRUE(waitFor([&] { return storeView->isVisible() && main->activeEditWindow() == store; }));
  flushEvents();
  EXPECT_TRUE(isWheelZooming(storeView));

  // The first map's tab, clicked as a user does.
  trap.stage(QStringLiteral("tab chosen"));
  QTabBar *tabs = main->findChild<QMdiArea *>()->findChild<QTabBar *>();
  ASSERT_NE(nullptr, tabs);
  const int plantTab = tabOf(tabs, plant);
  ASSERT_LE(0, plantTab);
  QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(plantTab).center());
  ASSERT_TRUE(waitFor([&] { return plantView->isVisible() && main->activeEditWindow() == plant; }));
  flushEvents();
  EXPECT_TRUE(isWheelZooming(plantView));
  keepView(QStringLiteral("view_wheel"));

  store->close();
  plant->close();
  ASSERT_TRUE(waitFor([] { return journey::openEditWindows().isEmpty(); }));
  flushEvents();
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}

// A robot's map window: the wheel zooms it as it opens; turning Show Robot
// on and off brings Select back, checked, and a click picks a goal again.
TEST(JourneyView, SelectWorksAgainAfterShowRobotIsTurnedOff)
{
  journeyapp::WarningTrap trap;
  fwtest::TempDir root("fwe_journey_view_select");
  journey::Fixture fixture;
  int robotId = 0;
  FWEEditMapWindow *map = nullptr;
  ASSERT_NO_FATAL_FAILURE(showRobotMap(trap, root, fixture, &robotId, &map));
  const QString server = fixture.server();
  KxQMapViewWidget *view = map->mapViewWidget();
  EXPECT_TRUE(isWheelZooming(view)) << "focus on " << focusName();

  // Show Robot on, then off, with its button.
  ASSERT_TRUE(clickShowRobot(map));
  ASSERT_TRUE(waitFor([&] { return map->robotIdOfMiniVigilux() == robotId; }));
  ASSERT_FALSE(map->canDraw());
  ASSERT_TRUE(clickShowRobot(map));
  ASSERT_TRUE(waitFor([&] { return map->robotIdOfMiniVigilux() == 0 && map->canDraw(); }));
  flushEvents();

  // The Draw tab's Select button is on and a click selects a goal.
  QWidget *draw = map->pane(FWEEditMapWindow::DRAW_PANE);
  ASSERT_NE(nullptr, draw);
  map->tabBox()->setCurrentIndex(map->tabBox()->indexOf(draw));
  flushEvents();
  KxQAction *select = map->drawActions()->selectAction();
  QToolButton *selectButton = paneButton(map, select);
  ASSERT_NE(nullptr, selectButton);
  EXPECT_TRUE(selectButton->isEnabled());
  EXPECT_TRUE(select->isChecked());
  // The shown robot took the view to itself: Fit in Window of the map's
  // tool bar brings the goals back.
  QToolButton *fit =
      paneButton(map, map->mapActions()->fitInWindowAction(), FWEEditMapWindow::MAP_PANE);
  ASSERT_NE(nullptr, fit);
  QTest::mouseClick(fit, Qt::LeftButton);
  flushEvents();
  KxQGoalData *packing = map->mapData()->findGoal(QStringLiteral("Packing"));
  ASSERT_NE(nullptr, packing);
  // Clear of the label, where the goal's mark is drawn.
  const QPoint at = journeyapp::pixelOf(view, packing->x(), packing->y());
  ASSERT_TRUE(view->rect().contains(at));
  QTest::mouseMove(view, at);
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
  flushEvents();
  EXPECT_EQ(1, view->map()->selectedCount());
  keepView(QStringLiteral("view_robot_map_after_show_robot"));

  ASSERT_TRUE(journey::disconnectRobot(server, robotId));
  fixture.stop();
  flushEvents();
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}

// The pointer, moved through the X server, onto a goal shows its tip; off
// the view the tip goes, and back on the goal the same tip window shows
// again (none made anew at each goal met).
TEST(JourneyView, AGoalsTipShowsAgainWhenThePointerComesBack)
{
  journeyapp::WarningTrap trap;
  fwtest::TempDir root("fwe_journey_view_tip");
  journey::Fixture fixture;
  int robotId = 0;
  FWEEditMapWindow *map = nullptr;
  ASSERT_NO_FATAL_FAILURE(showRobotMap(trap, root, fixture, &robotId, &map));
  const QString server = fixture.server();
  KxQMapViewWidget *view = map->mapViewWidget();
  KxQGoalData *packing = map->mapData()->findGoal(QStringLiteral("Packing"));
  ASSERT_NE(nullptr, packing);
  // Zoomed out till the goals' names are not drawn: their tips name them.
  // How far that is depends on the font the labels get: the wheel turns
  // until it is so or the view zooms out no further.
  const QPoint middle = view->rect().center();
  for (int i = 0; i < 40 && !journey_view::goalTipsShown(view); ++i)
  {
    const double before = view->zoom();
    if (wheelOver(view, middle, -1) == before)
      break;
  }
  ASSERT_TRUE(journey_view::goalTipsShown(view)) << view->zoom();
  const QPoint at = journeyapp::pixelOf(view, packing->x(), packing->y());
  ASSERT_TRUE(view->rect().contains(at));
  auto shownTip = [view]() -> QLabel *
  {
    auto *tip = view->findChild<QLabel *>(QStringLiteral("DerivedToolTip_label"));
    return tip != nullptr && tip->isVisible() ? tip : nullptr;
  };
  const QPoint off = view->mapToGlobal(QPoint(view->width() / 2, -40));

  QCursor::setPos(off);
  flushEvents();
  QCursor::setPos(view->mapToGlobal(at));
  ASSERT_TRUE(waitFor([&] { return shownTip() != nullptr; })) << "no tip over the goal";
  QPointer<QLabel> first = shownTip();
  EXPECT_TRUE(first->text().contains(QStringLiteral("Packing"))) << first->text().toStdString();
  keepView(QStringLiteral("view_goal_tip"));
  QCursor::setPos(off);
  ASSERT_TRUE(waitFor([&] { return shownTip() == nullptr; })) << "the tip stayed off the view";
  QCursor::setPos(view->mapToGlobal(at));
  ASSERT_TRUE(waitFor([&] { return shownTip() != nullptr; })) << "no tip over the goal again";
  EXPECT_EQ(first.data(), shownTip());
  EXPECT_TRUE(shownTip()->text().contains(QStringLiteral("Packing")));
  keepView(QStringLiteral("view_goal_tip_again"));

  ASSERT_TRUE(journey::disconnectRobot(server, robotId));
  fixture.stop();
  flushEvents();
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}

// In a maximised main window the robot's map, downloaded after its window
// shows, is first shown whole and fitted to the view.
TEST(JourneyView, RobotMapFirstShowsWholeInAMaximisedMainWindow)
{
  journeyapp::startApplication();
  FWEMainWindow *main = FWEMainWindow::getIt();
  main->resize(900, 700);
  main->showMaximized();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
  const QRect screen = main->screen()->availableGeometry();
  // With no window manager on the X server, its part is done here: the
  // window takes the screen.
  auto isScreenWide = [&] { return main->frameGeometry().width() >= screen.width() - 40; };
  if (!waitFor(isScreenWide, 3000))
    main->setGeometry(screen);
  ASSERT_TRUE(waitFor(isScreenWide)) << main->width() << "x" << main->height();
  QApplication::setActiveWindow(main);
  journeyapp::WarningTrap trap;
  allowXServerFocusNote(trap);
  fwtest::TempDir root("fwe_journey_view_fit");
  journey::Fixture fixture;
  int robotId = 0;
  FWEEditMapWindow *map = nullptr;
  ASSERT_NO_FATAL_FAILURE(connectRobotMap(root, fixture, &robotId, &map));
  const QString server = fixture.server();
  KxQMapViewWidget *view = map->mapViewWidget();
  keepView(QStringLiteral("view_robot_map_maximised_first_show"));
  const QString fault = fitFault(view);
  EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
  std::printf("journey view: view %dx%d in a main window of %dx%d\n", view->width(), view->height(),
              main->width(), main->height());

  // A zoom of the user's own stays when the window is resized.
  closeStatusDialogs();
  const double fitted = view->zoom();
  const double zoomed = wheelOver(view, view->rect().center(), 2);
  EXPECT_LT(fitted * 1.3, zoomed);
  main->showNormal();
  ASSERT_TRUE(waitFor([&] { return !main->isMaximized(); }));
  flushEvents();
  EXPECT_DOUBLE_EQ(zoomed, view->zoom());

  ASSERT_TRUE(journey::disconnectRobot(server, robotId));
  fixture.stop();
  flushEvents();
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}

namespace journey_view
{
/// What the screen shows of the view inside its frame: its part of its
/// window's backing store.
QImage shownInsideFrame(KxQMapViewWidget *view)
{
  QBackingStore *store = view->window()->backingStore();
  const QImage *image = store != nullptr ? dynamic_cast<QImage *>(store->paintDevice()) : nullptr;
  if (image == nullptr)
    return QImage();
  const QPoint corner = view->mapTo(view->window(), QPoint()) * image->devicePixelRatio();
  const int frame = 6;
  return image->copy(QRect(corner, view->size()).adjusted(frame, frame, -frame, -frame))
      .convertToFormat(QImage::Format_RGB32);
}

/// The pixels in which the screen shows the view unlike the view painted
/// afresh in place.
int unlikeAFreshPaint(KxQMapViewWidget *view)
{
  flushEvents();
  const QImage shown = shownInsideFrame(view);
  view->repaint();
  const QImage fresh = shownInsideFrame(view);
  if (shown.isNull() || shown.size() != fresh.size())
    return -1;
  int unlike = 0;
  for (int y = 0; y < fresh.height(); ++y)
    for (int x = 0; x < fresh.width(); ++x)
      unlike += shown.pixel(x, y) != fresh.pixel(x, y);
  return unlike;
}

/// Puts the scene's threshold for drawing a layer from its picture back.
struct PictureMinItems
{
  explicit PictureMinItems(int count) { KxQMap::setLayerPictureMinItems(count); }
  ~PictureMinItems() { KxQMap::setLayerPictureMinItems(kept); }
  int kept = KxQMap::layerPictureMinItems();
};

/// Whether the screen shows the view much as its items drawn afresh show
/// (not a picture standing in for a while): a few pixels of their text
/// round a level or two apart from the pictures'.
bool isLikeItsItems(KxQMapViewWidget *view)
{
  flushEvents();
  const QImage shown = shownInsideFrame(view);
  QImage items;
  {
    const PictureMinItems none(1 << 30);
    view->repaint();
    items = shownInsideFrame(view);
  }
  view->repaint();
  if (shown.isNull() || shown.size() != items.size())
    return false;
  int unlike = 0;
  for (int y = 0; y < items.height(); ++y)
    for (int x = 0; x < items.width(); ++x)
    {
      const QRgb a = shown.pixel(x, y);
      const QRgb b = items.pixel(x, y);
      unlike += std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2 ||
                std::abs(qBlue(a) - qBlue(b)) > 2;
    }
  return unlike <= items.width() * items.height() / 1000;
}

/// The map rectangle of the label of the goal whose label's middle lies
/// nearest to a point; empty where no goal has a label.
KxQDoubleRect labelNearest(KxQMapViewWidget *view, const QPointF &to)
{
  KxQDoubleRect nearest;
  double best = std::numeric_limits<double>::infinity();
  for (KxQMapCoordItem *item : view->map()->itemsOfType(QStringLiteral("Goal")))
  {
    auto *pose = dynamic_cast<KxQMapPose *>(item->realMapItem());
    if (pose == nullptr || pose->label().isEmpty())
      continue;
    const KxQDoubleRect r = pose->labelRect();
    const double d = std::hypot((r.minX + r.maxX) / 2 - to.x(), (r.minY + r.maxY) / 2 - to.y());
    if (d < best)
    {
      best = d;
      nearest = r;
    }
  }
  return nearest;
}

} // namespace journey_view

// Goals whose long names reach far past their neighbours, drawn from the
// view's picture of them, dragged with the middle button round a square:
// the strips each move uncovers show what the view painted afresh shows,
// far in, in a room and over a hall.
TEST(JourneyView, ADragOverLongLabelsShowsWhatAFreshPaintShows)
{
  FWEMainWindow *main = journey::showMainWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
  QApplication::setActiveWindow(main);
  journeyapp::WarningTrap trap;
  allowXServerFocusNote(trap);
  // Few goals for a quick test: their layer is drawn from its picture all
  // the same.
  const PictureMinItems pictures(500);
  // A hall of 60 by 40 m with 1,200 goals a metre or two apart.
  std::string text = "2D-Map\nMinPos: 0 0\nMaxPos: 60000 40000\nNumPoints: 4\n"
                     "PointsAreSorted: false\nResolution: 100\n";
  unsigned int random = 7;
  for (int i = 0; i < 1200; ++i)
  {
    random = random * 1103515245u + 12345u;
    const int x = (i % 40) * 1500 + int(random >> 16) % 1000;
    const int y = (i / 40) * 1300 + int(random >> 8) % 800;
    text += "Cairn: Goal " + std::to_string(x) + " " + std::to_string(y) +
            " 0.000000 \"\" ICON \"A goal of a long name " + std::to_string(i) + "\"\n";
  }
  fwtest::appendMapPoints(&text, "", {{0, 0}, {60000, 0}, {60000, 40000}, {0, 40000}});
  fwtest::TempDir root("fwe_journey_view_labels");
  root.write("goals.map", text);
  FWEEditMapWindow *window = journeyapp::openMap(QString::fromStdString(root.file("goals.map")));
  ASSERT_NE(nullptr, window);
  ASSERT_EQ(1200, window->mapData()->objects(QStringLiteral("Goal"), nullptr));
  KxQMapViewWidget *view = window->mapViewWidget();
  ASSERT_TRUE(waitFor([&] { return view->isVisible(); }));
  // What the view shows follows from the labels' own size (their font's),
  // not from where a view of a fixed width falls: far in, one label's text
  // a third of the view's height; in a room, two labels' widths across it;
  // the hall, where no label is drawn, 40 m across.
  const QPointF middle = view->center();
  const KxQDoubleRect label = labelNearest(view, middle);
  const double labelWidth = label.maxX - label.minX;
  const double labelHeight = label.maxY - label.minY;
  ASSERT_GT(labelWidth, 0);
  ASSERT_GT(labelHeight, 0);
  const QPointF onLabel((label.minX + label.maxX) / 2, (label.minY + label.maxY) / 2);
  struct Sight
  {
    const char *what;
    QPointF center;
    /// Millimetres across the view's width, or its height.
    double mm;
    bool isHeight;
  };
  const Sight sights[] = {{"far in", onLabel, 3 * labelHeight, true},
                          {"a room", onLabel, 2 * labelWidth, false},
                          {"a hall", middle, 40000, false}};
  for (const Sight &sight : sights)
  {
    SCOPED_TRACE(sight.what);
    ASSERT_TRUE(view->setZoomAndCenter(
        sight.center, (sight.isHeight ? view->height() : view->width()) / sight.mm));
    // The exact picture, made once the view stays put, shows the goals.
    ASSERT_TRUE(waitFor([&] { return isLikeItsItems(view); }));
    const QImage shown = shownInsideFrame(view);
    int inked = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        inked += shown.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(inked, shown.width() * shown.height() / 50);
    QPoint at = view->rect().center();
    journeyapp::mouse(view, QEvent::MouseButtonPress, at, Qt::MiddleButton, Qt::MiddleButton);
    const QPointF before = view->center();
    bool isPanned = false;
    int worst = 0;
    for (int i = 0; i < 24; ++i)
    {
      const int leg = i / 6;
      at += QPoint(leg == 0 ? 16 : leg == 2 ? -16 : 0, leg == 1 ? 16 : leg == 3 ? -16 : 0);
      journeyapp::mouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::MiddleButton);
      isPanned = isPanned || view->center() != before;
      if (i % 6 == 5)
        worst = std::max(worst, unlikeAFreshPaint(view));
      else
        flushEvents();
    }
    EXPECT_TRUE(isPanned) << "the drag did not pan the map";
    EXPECT_EQ(0, worst);
    journeyapp::mouse(view, QEvent::MouseButtonRelease, at, Qt::MiddleButton, Qt::NoButton);
    flushEvents();
  }
  keepView(QStringLiteral("view_long_labels_dragged"));
  window->undoStack()->setClean();
  window->close();
  ASSERT_TRUE(waitFor([] { return journey::openEditWindows().isEmpty(); }));
  flushEvents();
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}
