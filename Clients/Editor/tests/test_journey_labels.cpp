// A goal's name on the map, end to end in the application's main window: a
// map with goals whose names kern ("Tower") or overhang ("Shelf") opens
// through File > Open, the wheel zooms in on each goal, and a click selects
// it. The name sits above the goal, right-aligned with it: its ink ends at
// the right edge of the selection box, neither short of it nor past it, and
// it lies inside the box.
#include "journey_app_support.h"

#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"

#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

#include <string>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
/// The columns of the image's pure magenta pixels (the selection box).
QRect selectionBox(const QImage &image)
{
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == qRgb(255, 0, 255))
        box = box.united(QRect(x, y, 1, 1));
  return box;
}

/// The dark pixels of the image inside the rows and columns given, the
/// selection box's aside: the name's text, with its anti-aliased edges.
QRect darkInk(const QImage &image, const QRect &within)
{
  QRect ink;
  // Inside the view's frame.
  const QRect area = within.intersected(image.rect().adjusted(4, 4, -4, -4));
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qGray(image.pixel(x, y)) < 160 && image.pixel(x, y) != qRgb(255, 0, 255))
        ink = ink.united(QRect(x, y, 1, 1));
  return ink;
}
} // namespace

TEST(JourneyLabels, AGoalsNameEndsAtItsSelectionBoxWhateverTheFontsKerning)
{
  journeyapp::WarningTrap trap;
  kxqtest::resetEnv(QStringLiteral("JourneyLabels"));
  journeyapp::startApplication();
  FWEMainWindow *main = FWEMainWindow::getIt();
  main->resize(1600, 1000);
  main->show();
  flushEvents();
  fwtest::TempDir dir("journey_labels");
  std::string text = "2D-Map\nMinPos: 0 0\nMaxPos: 16000 6000\nNumPoints: 4\n"
                     "PointsAreSorted: false\nResolution: 100\n"
                     "Cairn: Goal 3000 3000 0.000000 \"\" ICON \"Tower\"\n"
                     "Cairn: Goal 13000 3000 0.000000 \"\" ICON \"Shelf\"\n";
  fwtest::appendMapPoints(&text, "", {{0, 0}, {16000, 0}, {16000, 6000}, {0, 6000}});
  const QString path = QString::fromStdString(dir.write("labels.map", text));
  FWEEditMapWindow *window = journeyapp::openMap(path);
  ASSERT_NE(nullptr, window);
  main->activateEditWindow(window);
  flushEvents();
  KxQMapViewWidget *view = window->mapViewWidget();
  ASSERT_NE(nullptr, view);
  for (const char *name : {"Tower", "Shelf"})
  {
    SCOPED_TRACE(name);
    KxQGoalData *goal = window->mapData()->findGoal(QString::fromLatin1(name));
    ASSERT_NE(nullptr, goal);
    // The goal dragged to the middle with the middle button and zoomed in
    // on until its name is large, as a user reads it.
    const QPoint middle = view->rect().center();
    for (int i = 0; i < 40 && view->zoom() < 0.2; ++i)
    {
      journeyapp::drag(view, journeyapp::pixelOf(view, goal->x(), goal->y()), middle,
                       Qt::MiddleButton);
      journeyapp::wheel(view, middle, 1);
    }
    journeyapp::drag(view, journeyapp::pixelOf(view, goal->x(), goal->y()), middle,
                     Qt::MiddleButton);
    ASSERT_GE(view->zoom(), 0.2);
    journeyapp::click(view, journeyapp::pixelOf(view, goal->x(), goal->y()));
    ASSERT_EQ(1, view->map()->selectedCount());
    flushEvents();
    journeyapp::keepShot(QStringLiteral("journey_labels_%1").arg(QString::fromLatin1(name)));
    const QImage image = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect box = selectionBox(image);
    ASSERT_FALSE(box.isNull());
    // The name: the dark pixels above the goal's mark, across the box and
    // beyond it on either side.
    const QPoint mark = journeyapp::pixelOf(view, goal->x(), goal->y());
    const int above = mark.y() - int(view->zoom() * 250);
    const QRect ink = darkInk(image, QRect(QPoint(box.left() - 100, 2 * box.top() - mark.y()),
                                           QPoint(box.right() + 100, above)));
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.left(), box.left());
    EXPECT_NEAR(box.right(), ink.right(), 3);
    // Nor above the box: the box is where the name is drawn.
    EXPECT_GE(ink.top(), box.top());
    // Zoomed back out for the next goal.
    for (int i = 0; i < 40 && view->zoom() > 0.03; ++i)
      journeyapp::wheel(view, middle, -1);
    journeyapp::click(view, QPoint(5, 5));
  }
  window->close();
  ASSERT_TRUE(waitFor([] { return journeyapp::openEditWindows().isEmpty(); }));
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}
