// A scene of many objects (goals and areas behind their proxies, lines):
// what a mouse move asks of it (the item it hovers and the items of its
// tips, found through the index of the items' bounds) against a plain walk
// of the layers; parts of the view drawn through that index against the
// whole view drawn at once; and what a change of the focus repaints.

#include "KxQMapTestView.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQLineData.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQCore/KxQRectData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItemProxy.h"
#include "KxQMap/KxQMapViewWidget.h"

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QLineEdit>
#include <QList>
#include <QPaintEvent>
#include <QRegion>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using kxqtest::flushEvents;
using kxqtest::ImageMapView;
using kxqtest::waitFor;

namespace
{
const int MAX_TIPS = 10;

/// What findPointerItems gives with no selection and no UI items, found by
/// walking every list from the top of the drawing order down.
KxQMap::PointerItems plainWalk(KxQMap &scene, KxQMapView *view, const KxQDoubleRect &hoverRect,
                               const KxQDoubleRect &tipRect)
{
  KxQMap::PointerItems found;
  QList<int> layers = scene.layerIds();
  std::reverse(layers.begin(), layers.end());
  for (int layer : layers)
  {
    if (layer == KxQ::UI_LAYER || KxQMap::isTileLayer(layer) || !view->isLayerVisible(layer) ||
        !view->isLayerPickable(layer))
      continue;
    const QList<KxQMapItem *> list = scene.layerItems(layer);
    for (int i = list.size() - 1; i >= 0; --i)
    {
      KxQMapItem *item = list.at(i);
      if (item == nullptr || !item->intersects(tipRect, view, true))
        continue;
      if (found.hover == nullptr && item->intersects(hoverRect, view, true) &&
          scene.isItemPickable(item, view, true, false))
        found.hover = item;
      if (found.tips.size() < MAX_TIPS && scene.isItemPickable(item, view, false, false))
        found.tips << item;
    }
  }
  return found;
}

/// The map rectangle of the pixels within pixels of at, as the view widget
/// asks it for a move.
KxQDoubleRect around(KxQMapView *view, const QPoint &at, int pixels)
{
  return view->screenRectToMap(KxQDoubleRect::fromCorners(at.x() - pixels, at.y() - pixels,
                                                          at.x() + pixels, at.y() + pixels));
}

/// A map of goals (some on one spot, some with a heading), docks over some
/// goals, forbidden areas and forbidden lines over 40 m by 30 m; the goals,
/// docks and areas are drawn by proxies of their items.
struct ObjectMap
{
  ObjectMap()
  {
    // Braces: the draws in the order written, whatever the compiler (the
    // arguments of a call have none), so that every build has this map.
    std::mt19937 random(3);
    auto coord = [&random](int range) { return int(random() % unsigned(range)); };
    for (int i = 0; i < 2000; ++i)
    {
      auto *goal = new KxQGoalData(1);
      goal->setTag(QStringLiteral("G%1").arg(i));
      // Every tenth goal shares the spot of the one before.
      const QPoint at = i % 10 == 9 ? goals.back()->point(0) : QPoint{coord(40000), coord(30000)};
      goal->setPoint(at.x(), at.y());
      if (i % 3 == 0)
        goal->setHeading(coord(360) - 179);
      goal->setInitialized(true);
      goals.push_back(goal);
      data->addObject(QStringLiteral("Goal"), goal, false, KxQMapData::ACTIVE_OBJECTS);
    }
    // Docks in the goals' layer, each over a goal, in colours of their own.
    for (int i = 0; i < 300; ++i)
    {
      auto *dock = new KxQPoseData(0, KxQPoseData::HEADING_REQUIRED, true);
      dock->setTag(QStringLiteral("D%1").arg(i));
      const QPoint at = goals[size_t(i * 5)]->point(0) + QPoint(150, 100);
      dock->setPoint(at.x(), at.y());
      dock->setHeading(90);
      dock->setInitialized(true);
      data->addObject(QStringLiteral("Dock"), dock, false, KxQMapData::ACTIVE_OBJECTS);
    }
    for (int i = 0; i < 200; ++i)
    {
      auto *area = new KxQRectData();
      const QPoint corner{coord(40000), coord(30000)};
      area->setCornerPoints(corner, corner + QPoint{300 + coord(3000), 300 + coord(2000)});
      area->setInitialized(true);
      areas.push_back(area);
      data->addObject(QStringLiteral("ForbiddenArea"), area, false, KxQMapData::ACTIVE_OBJECTS);
    }
    for (int i = 0; i < 200; ++i)
    {
      const QPoint from{coord(40000), coord(30000)};
      auto *line = new KxQLineData(from, from + QPoint{coord(6000) - 3000, coord(6000) - 3000});
      line->setInitialized(true);
      data->addObject(QStringLiteral("ForbiddenLine"), line, false, KxQMapData::ACTIVE_OBJECTS);
    }
    data->setInitialized(true);
    scene = std::make_unique<KxQMap>(data.get());
  }

  std::unique_ptr<KxQMapData> data = std::make_unique<KxQMapData>(QStringLiteral("m1"), nullptr);
  std::unique_ptr<KxQMap> scene;
  std::vector<KxQGoalData *> goals;
  std::vector<KxQRectData *> areas;
};

/// The view's pixels of the objects' middles and random pixels between.
std::vector<QPoint> pointerSpots(KxQMapView *view, const ObjectMap &map, std::mt19937 *random)
{
  std::vector<QPoint> spots;
  for (size_t i = 0; i < map.goals.size(); i += 7)
    spots.push_back(view->mapPointToScreen(QPointF(map.goals[i]->point(0))).toPoint());
  for (KxQRectData *area : map.areas)
  {
    const KxQDoubleRect box = area->boundingRect();
    spots.push_back(view->mapPointToScreen(QPointF(box.minX, (box.minY + box.maxY) / 2)).toPoint());
  }
  const KxQDoubleRect screen = view->screenRect();
  for (int i = 0; i < 300; ++i)
    spots.push_back(QPoint{int((*random)() % unsigned(screen.maxX + 1)),
                           int((*random)() % unsigned(screen.maxY + 1))});
  return spots;
}

/// Every spot's hover and tips as a plain walk finds them; the number of
/// spots with a hover.
int expectLikeAPlainWalk(ObjectMap &map, KxQMapView *view, const std::vector<QPoint> &spots)
{
  int hovered = 0;
  for (const QPoint &at : spots)
  {
    const KxQDoubleRect hoverRect = around(view, at, 2);
    const KxQDoubleRect tipRect = around(view, at, 3);
    const KxQMap::PointerItems expected = plainWalk(*map.scene, view, hoverRect, tipRect);
    const KxQMap::PointerItems found =
        map.scene->findPointerItems(view, hoverRect, tipRect, MAX_TIPS);
    EXPECT_EQ(expected.hover, found.hover) << at.x() << "," << at.y();
    EXPECT_EQ(expected.tips, found.tips) << at.x() << "," << at.y();
    hovered += found.hover != nullptr;
  }
  return hovered;
}
} // namespace

TEST(KxQMapManyObjects, FindsWhatAPlainWalkFindsAtEveryZoomAndAfterObjectsMove)
{
  ObjectMap map;
  ASSERT_TRUE(waitFor([&] { return map.scene->areMapItemsCreated(); }, 60000));
  flushEvents();
  map.scene->clearSelection(false);
  const QList<KxQMapCoordItem *> goalItems = map.scene->itemsOfType(QStringLiteral("Goal"));
  ASSERT_EQ(2000, goalItems.size());
  // The goals are found through their proxies.
  ASSERT_NE(nullptr, qobject_cast<KxQMapItemProxy *>(goalItems.first()));
  std::mt19937 random(5);
  // The whole map, a room and far in: labels drawn or not, glyphs of a
  // pixel or of hundreds.
  for (const double zoom : {0.008, 0.05, 0.4})
  {
    SCOPED_TRACE(zoom);
    ImageMapView view(map.scene.get(), 400, 300, zoom);
    view.setZoomAndCenter(QPointF(20000, 15000), zoom);
    // The hit tests read what the last drawing computed.
    view.render();
    EXPECT_GT(expectLikeAPlainWalk(map, &view, pointerSpots(&view, map, &random)), 0);

    // Objects that move tell the index through their items' proxies.
    std::vector<std::pair<KxQCoordDataSubject *, QPointF>> moved;
    for (size_t i = 0; i < map.goals.size(); i += 11)
    {
      KxQGoalData *goal = map.goals[i];
      const QPoint to{int(random() % 40000u), int(random() % 30000u)};
      goal->setPoint(to.x(), to.y());
      moved.emplace_back(goal, QPointF(to));
    }
    for (size_t i = 0; i < map.areas.size(); i += 5)
    {
      const QPoint corner{int(random() % 40000u), int(random() % 30000u)};
      map.areas[i]->setCornerPoints(corner, corner + QPoint(900, 700));
      moved.emplace_back(map.areas[i], QPointF(corner));
    }
    ASSERT_TRUE(waitFor(
        [&]
        {
          flushEvents();
          for (KxQMapCoordItem *item : goalItems)
            for (const auto &each : moved)
              if (item->subject() == each.first && !item->boundingRect().contains(each.second))
                return false;
          return true;
        }));
    view.render();
    std::vector<QPoint> spots = pointerSpots(&view, map, &random);
    for (const auto &each : moved)
      spots.push_back(view.mapPointToScreen(each.second).toPoint());
    EXPECT_GT(expectLikeAPlainWalk(map, &view, spots), 0);
  }
}

TEST(KxQMapManyObjects, AMoveTestsOnlyTheItemsNearThePointer)
{
  ObjectMap map;
  ASSERT_TRUE(waitFor([&] { return map.scene->areMapItemsCreated(); }, 60000));
  flushEvents();
  map.scene->clearSelection(false);
  ImageMapView view(map.scene.get(), 400, 300, 0.008);
  view.setZoomAndCenter(QPointF(20000, 15000), 0.008);
  view.render();
  // Over a goal and over an area, at the whole map's zoom.
  const QPoint spots[] = {view.mapPointToScreen(QPointF(map.goals[0]->point(0))).toPoint(),
                          view.mapPointToScreen(QPointF(map.areas[0]->boundingRect().minX,
                                                        map.areas[0]->boundingRect().minY))
                              .toPoint()};
  for (const QPoint &at : spots)
  {
    const quint64 before = KxQMap::pointerItemsTested();
    const KxQMap::PointerItems found =
        map.scene->findPointerItems(&view, around(&view, at, 2), around(&view, at, 3), MAX_TIPS);
    EXPECT_FALSE(found.tips.isEmpty());
    // Of 2,700 objects, those whose bounds (a label's room around each
    // glyph, some metres here) meet the pointer's few pixels.
    EXPECT_LE(KxQMap::pointerItemsTested() - before, 120u);
  }
}

TEST(KxQMapManyObjects, PartsDrawnAloneShowWhatTheWholeViewShowsThere)
{
  ObjectMap map;
  ASSERT_TRUE(waitFor([&] { return map.scene->areMapItemsCreated(); }, 60000));
  flushEvents();
  map.scene->clearSelection(false);
  // Active items are drawn again on top of the rest, those of a part too.
  const QList<KxQMapCoordItem *> goalItems = map.scene->itemsOfType(QStringLiteral("Goal"));
  for (int i = 0; i < goalItems.size(); i += 97)
    map.scene->selectItem(goalItems.at(i), false);
  goalItems.at(5)->setHighlighted(true, false);
  for (const double zoom : {0.008, 0.05})
  {
    SCOPED_TRACE(zoom);
    ImageMapView view(map.scene.get(), 400, 300, zoom);
    view.setZoomAndCenter(QPointF(20000, 15000), zoom);
    // A line cut by a part's edge may land a pixel apart from the whole
    // line: the lines stay out.
    view.setLayerVisible(-10, false);
    const QSize size = view.render().size();
    // Strips as a scroll uncovers them, each drawn for its own map area with
    // what reaches into it from beside it within the view, as the view
    // widget paints its parts; or for the whole view's, clipped to the strip
    // alike (text and outlines cut by a clip land a pixel apart here and
    // there from those drawn whole, as the compiler has it).
    auto strips = [&](bool isPartAlone)
    {
      QImage image(size, QImage::Format_RGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      for (int top = 0; top < image.height(); top += 16)
      {
        const QRect strip(0, top, image.width(), 16);
        const QRect area = strip.adjusted(-8, -8, 8, 8) & image.rect();
        painter.setClipRect(strip);
        painter.setWorldTransform(view.mapToPixel());
        map.scene->draw(&view,
                        isPartAlone ? view.screenRectToMap(KxQDoubleRect::fromCorners(
                                          area.left(), area.top(), area.right(), area.bottom()))
                                    : view.visibleMapRect(),
                        &painter, 2, &view, false);
        painter.setWorldTransform(QTransform());
      }
      return image;
    };
    const QImage parts = strips(true);
    const QImage whole = strips(false);
    int unlike = 0;
    int inked = 0;
    for (int y = 0; y < whole.height(); ++y)
      for (int x = 0; x < whole.width(); ++x)
      {
        unlike += whole.pixel(x, y) != parts.pixel(x, y);
        inked += whole.pixel(x, y) != qRgb(255, 255, 255);
      }
    EXPECT_GT(inked, 1000);
    EXPECT_EQ(0, unlike);
  }
}

TEST(KxQMapManyObjects, AFocusOrActivationChangeRepaintsTheFrameAlone)
{
  ObjectMap map;
  ASSERT_TRUE(waitFor([&] { return map.scene->areMapItemsCreated(); }, 60000));
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  auto *view = new KxQMapViewWidget(map.scene.get(), &window, "focus");
  auto *other = new QLineEdit(&window);
  layout->addWidget(view);
  layout->addWidget(other);
  view->setShowFocusFrame(true);
  // Active and inactive windows highlight in colours of their own, as the
  // desktop's style has it.
  QPalette colors = view->palette();
  colors.setColor(QPalette::Active, QPalette::Highlight, QColor(48, 140, 198));
  colors.setColor(QPalette::Inactive, QPalette::Highlight, QColor(145, 141, 126));
  view->setPalette(colors);
  QWidget elsewhere;
  elsewhere.resize(100, 100);
  elsewhere.show();
  window.resize(400, 340);
  window.show();
  flushEvents();
  QApplication::setActiveWindow(&window);
  view->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(waitFor(
      [&]
      {
        flushEvents();
        return window.isActiveWindow() && view->hasFocus();
      }));
  view->grab();
  flushEvents();

  struct PaintRecord : QObject
  {
    QRegion painted;
    bool eventFilter(QObject *, QEvent *event) override
    {
      if (event->type() == QEvent::Paint)
        painted += static_cast<QPaintEvent *>(event)->region();
      return false;
    }
  } record;
  view->installEventFilter(&record);
  const QRect inside = view->rect().adjusted(6, 6, -6, -6);
  auto expectFrameAlone = [&](const char *what)
  {
    SCOPED_TRACE(what);
    flushEvents();
    EXPECT_FALSE(record.painted.isEmpty());
    EXPECT_TRUE((record.painted & inside).isEmpty()) << record.painted.boundingRect().width();
    record.painted = QRegion();
  };
  other->setFocus(Qt::TabFocusReason);
  expectFrameAlone("the focus goes");
  view->setFocus(Qt::MouseFocusReason);
  expectFrameAlone("the focus comes back");
  QApplication::setActiveWindow(&elsewhere);
  expectFrameAlone("another window is activated");
  QApplication::setActiveWindow(&window);
  expectFrameAlone("the window is activated again");
  EXPECT_TRUE(view->hasFocus());
  view->removeEventFilter(&record);
}

namespace
{
/// The pixels of a grab of the widget drawn from its layer pictures, or by
/// the items themselves.
QImage grabbed(KxQMapViewWidget *view, bool isFromPictures)
{
  KxQMap::setLayerPictureMinItems(isFromPictures ? 150 : std::numeric_limits<int>::max());
  return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

/// The pixels of a and b whose colours differ by more than tolerance in a
/// channel, but for those of a patch of one or two: the raster engine clips
/// a line or an outline that crosses the edge of the image it draws into,
/// and where the picture's edge and the view's lie elsewhere (before a pan)
/// a step of the aliased edge may land a pixel apart, which changes the
/// pixel it leaves and the one it reaches (and text laid over them). What a
/// stale picture leaves is more: a goal's glyph is 3 pixels across at the
/// least, a line's staircase and a label's text hang together. -1 where
/// the sizes differ; where gets the first few pixels counted.
int pixelsUnlike(const QImage &a, const QImage &b, int tolerance = 0, std::string *where = nullptr)
{
  if (a.size() != b.size())
    return -1;
  const int w = a.width();
  const int h = a.height();
  std::vector<char> isUnlike(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
    {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      isUnlike[size_t(y) * size_t(w) + size_t(x)] = std::abs(qRed(p) - qRed(q)) > tolerance ||
                                                    std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                                                    std::abs(qBlue(p) - qBlue(q)) > tolerance;
    }
  // Each patch of unlike pixels (touching at a side or a corner) whole.
  std::vector<char> isSeen(isUnlike.size());
  std::vector<QPoint> patch;
  int unlike = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
    {
      const size_t at = size_t(y) * size_t(w) + size_t(x);
      if (!isUnlike[at] || isSeen[at])
        continue;
      patch.assign(1, QPoint(x, y));
      isSeen[at] = 1;
      for (size_t i = 0; i < patch.size(); ++i)
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
          {
            const QPoint n = patch[i] + QPoint(dx, dy);
            const size_t next = size_t(n.y()) * size_t(w) + size_t(n.x());
            if (n.x() >= 0 && n.x() < w && n.y() >= 0 && n.y() < h && isUnlike[next] &&
                !isSeen[next])
            {
              isSeen[next] = 1;
              patch.push_back(n);
            }
          }
      if (patch.size() <= 2)
        continue;
      for (const QPoint &p : patch)
      {
        if (where != nullptr && unlike < 5)
          *where += QString::asprintf(" %d,%d %08x/%08x", p.x(), p.y(), a.pixel(p), b.pixel(p))
                        .toStdString();
        ++unlike;
      }
    }
  return unlike;
}

/// Puts the pictures' threshold back.
struct PictureThreshold
{
  ~PictureThreshold() { KxQMap::setLayerPictureMinItems(kept); }
  int kept = KxQMap::layerPictureMinItems();
};
} // namespace

TEST(KxQMapManyObjects, ALayerDrawnFromItsPictureShowsWhatItsItemsShowThroughEveryChange)
{
  PictureThreshold threshold;
  ObjectMap map;
  ASSERT_TRUE(waitFor([&] { return map.scene->areMapItemsCreated(); }, 60000));
  flushEvents();
  map.scene->clearSelection(false);
  // 2,300 goals and docks in one layer, 200 areas (their fills and
  // outlines) and 200 lines: each drawn from its picture.
  KxQMapViewWidget view(map.scene.get(), nullptr, "pictures");
  view.resize(400, 300);
  view.show();
  const QList<KxQMapCoordItem *> goalItems = map.scene->itemsOfType(QStringLiteral("Goal"));
  std::mt19937 random(9);
  // Scales of a power of two: a pan by whole pixels moves the transform by
  // exactly that (a hair more or less may round a label a pixel apart). The
  // middle is a multiple of 128 mm: the view's offset is whole pixels at
  // every scale, so that a picture of another scale is shifted by whole
  // pixels too.
  for (const double zoom : {1.0 / 128, 1.0 / 16})
  {
    SCOPED_TRACE(zoom);
    view.setZoomAndCenter(QPointF(20480, 15360), zoom);
    // Where labels are drawn, antialiased text laid on the picture's clear
    // pixels rounds a level or two apart from text drawn on the view; an
    // edge a pixel apart is left out by pixelsUnlike.
    int tolerance = 0;
    auto expectLikeItems = [&](const char *what)
    {
      SCOPED_TRACE(what);
      flushEvents();
      const QImage fromPictures = grabbed(&view, true);
      // The hit tests read what the view drew: the same with both.
      std::vector<QPoint> spots = pointerSpots(&view, map, &random);
      std::vector<KxQMap::PointerItems> found;
      for (const QPoint &at : spots)
        found.push_back(map.scene->findPointerItems(&view, around(&view, at, 2),
                                                    around(&view, at, 3), MAX_TIPS));
      const QImage fromItems = grabbed(&view, false);
      std::string where;
      EXPECT_EQ(0, pixelsUnlike(fromPictures, fromItems, tolerance, &where)) << where;
      for (size_t i = 0; i < spots.size(); ++i)
      {
        const KxQMap::PointerItems again = map.scene->findPointerItems(
            &view, around(&view, spots[i], 2), around(&view, spots[i], 3), MAX_TIPS);
        EXPECT_EQ(again.hover, found[i].hover) << spots[i].x() << "," << spots[i].y();
        EXPECT_EQ(again.tips, found[i].tips) << spots[i].x() << "," << spots[i].y();
      }
    };
    // A zoom: the last picture stands in until the exact one is made, a
    // slice a loop turn, once the view stays put.
    auto expectZoomedLikeItems = [&](const char *what)
    {
      SCOPED_TRACE(what);
      tolerance = view.zoom() > 0.01 ? 2 : 0;
      grabbed(&view, true);
      EXPECT_TRUE(waitFor(
          [&]
          {
            flushEvents();
            const int unlike = pixelsUnlike(grabbed(&view, true), grabbed(&view, false), tolerance);
            return unlike == 0;
          }));
      expectLikeItems("its exact picture");
    };
    expectZoomedLikeItems("the zoom");
    // Whole pixels: the picture moves along and draws what came into sight.
    view.setCenter(view.center() + QPointF(view.scaleByInverseZoom(37), 0));
    expectLikeItems("a pan");
    view.setCenter(view.center() + QPointF(0, view.scaleByInverseZoom(-23)));
    expectLikeItems("another pan");
    // Twice as near with a corner of the map in sight: the last picture
    // would be off by a shift of whole pixels that keeps some of it.
    const QPointF corner(2560, 2560);
    view.setZoomAndCenter(corner, zoom);
    expectZoomedLikeItems("a corner");
    view.setZoomAndCenter(corner, zoom * 2);
    expectZoomedLikeItems("twice as near");
    view.setZoomAndCenter(QPointF(20480, 15360), zoom);
    expectZoomedLikeItems("back");
    // Far in, where a label's text is large: its exact picture too a slice
    // a loop turn.
    view.setZoomAndCenter(QPointF(map.goals[3]->point(0)), 0.25);
    expectZoomedLikeItems("far in");
    // Items that move, are selected, highlighted or go.
    for (int i = 0; i < 30; ++i)
    {
      const QPoint to{int(random() % 40000u), int(random() % 30000u)};
      map.goals[size_t(i * 37)]->setPoint(to.x(), to.y());
    }
    // An edit that changes what a goal draws where it stays.
    map.goals[20]->setTag(QStringLiteral("A much longer name"));
    for (int i = 0; i < goalItems.size(); i += 301)
      map.scene->selectItem(goalItems.at(i), true);
    goalItems.at(7)->setHighlighted(true, true);
    if (map.data->takeObject(map.goals[11], false, KxQMapData::ACTIVE_OBJECTS))
    {
      map.goals[11]->deleteLater();
      map.goals[11] = map.goals[12];
    }
    expectLikeItems("objects moved, selected, highlighted and removed");
    goalItems.at(7)->setHighlighted(false, true);
    map.scene->clearSelection(true);
    expectLikeItems("the selection gone");
    // What the view shows of the items: the last picture stands in while
    // the new one is made.
    view.setShowItemType(QStringLiteral("Dock"), false);
    expectZoomedLikeItems("docks hidden");
    view.setShowItemType(QStringLiteral("Dock"), true);
    expectZoomedLikeItems("docks shown");
    // A picture of another size stands in while the new one is made.
    view.resize(480, 340);
    expectZoomedLikeItems("a larger view");
    view.resize(400, 300);
    expectZoomedLikeItems("the first size again");
  }
}

namespace
{
/// What the screen shows of a top-level widget: its window's backing store.
QImage shownOnScreen(QWidget *widget)
{
  QBackingStore *store = widget->backingStore();
  const QImage *image = store != nullptr ? dynamic_cast<QImage *>(store->paintDevice()) : nullptr;
  if (image == nullptr)
    return QImage();
  return image->copy(QRect(QPoint(), widget->size() * image->devicePixelRatio()))
      .convertToFormat(QImage::Format_RGB32);
}
} // namespace

// A pan of a view drawn from its layer pictures moves what the view showed
// and paints into it what came into sight and what changed meanwhile: the
// screen shows what a fresh paint shows.
TEST(KxQMapManyObjects, APanOfAViewDrawnFromLayerPicturesShowsWhatAFreshPaintShows)
{
  PictureThreshold threshold;
  KxQMap::setLayerPictureMinItems(150);
  ObjectMap map;
  ASSERT_TRUE(waitFor([&] { return map.scene->areMapItemsCreated(); }, 60000));
  flushEvents();
  map.scene->clearSelection(false);
  KxQMapViewWidget view(map.scene.get(), nullptr, "pan");
  view.resize(400, 300);
  view.show();
  // A scale of a power of two and a middle of a multiple of 128 mm: whole
  // pixels of pan move the transform by exactly that.
  view.setZoomAndCenter(QPointF(20480, 15360), 1.0 / 16);
  ASSERT_TRUE(waitFor(
      [&]
      {
        flushEvents();
        return view.hasLayerPictures();
      }));
  const QList<KxQMapCoordItem *> goalItems = map.scene->itemsOfType(QStringLiteral("Goal"));
  const QPoint shifts[] = {{37, 0}, {0, -23}, {-16, 16}, {5, 9}};
  for (const QPoint &shift : shifts)
  {
    SCOPED_TRACE(std::to_string(shift.x()) + "," + std::to_string(shift.y()));
    const QImage before = shownOnScreen(&view);
    view.setCenter(view.center() +
                   QPointF(view.scaleByInverseZoom(shift.x()), view.scaleByInverseZoom(shift.y())));
    // Goals about the view's middle change before the pan's paint.
    const KxQDoubleRect sight = view.visibleMapRect();
    const double inset = (sight.maxX - sight.minX) / 4;
    int changed = 0;
    for (KxQMapCoordItem *goal : goalItems)
    {
      KxQMapItem *drawn = goal->realMapItem() != nullptr ? goal->realMapItem() : goal;
      const KxQDoubleRect at = drawn->boundingRect();
      const double x = (at.minX + at.maxX) / 2;
      const double y = (at.minY + at.maxY) / 2;
      if (x < sight.minX + inset || x > sight.maxX - inset || y < sight.minY + inset ||
          y > sight.maxY - inset)
        continue;
      goal->setHighlighted(!goal->isHighlighted(), false);
      drawn->update();
      if (++changed == 3)
        break;
    }
    ASSERT_GT(changed, 0);
    // The pan's paint, then a fresh one.
    view.QWidget::repaint();
    const QImage shown = shownOnScreen(&view);
    view.repaint();
    const QImage fresh = shownOnScreen(&view);
    ASSERT_FALSE(fresh.isNull());
    EXPECT_NE(before, fresh);
    std::string where;
    EXPECT_EQ(0, pixelsUnlike(shown, fresh, 0, &where)) << where;
    flushEvents();
  }
}
