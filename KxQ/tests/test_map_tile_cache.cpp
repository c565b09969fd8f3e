// The view's tile pictures: made on workers, drawn in place of the tiles
// with the same pixels, remade when the tiles change, and dropped cleanly
// when the view goes while they are being made.

#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"
#include "KxQCore/KxQPoseData.h"

#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapDataLine.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapLineBlocks.h"
#include "KxQMap/KxQMapPose.h"
#include "KxQMap/KxQMapTile.h"
#include "KxQMap/KxQMapTileCache.h"
#include "KxQMap/KxQMapTileComposite.h"
#include "KxQMap/KxQMapTileDataLines.h"
#include "KxQMap/KxQMapViewWidget.h"

#include <QBackingStore>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using kxqtest::waitFor;

namespace
{
const int MAX_X = 40000;
const int MAX_Y = 25000;

/// Generated points over [0, MAX_X] x [0, MAX_Y], drawn doubled at the fine
/// levels (resolution 20).
std::unique_ptr<KxQMapData> pointMap(int count)
{
  auto data = std::make_unique<KxQMapData>(QStringLiteral("cache"), nullptr);
  data->setNumPoints(count, "");
  for (int i = 0; i < count; ++i)
    data->addNextPoint(QPoint(int((i * 7919LL) % (MAX_X + 1)), int((i * 104729LL) % (MAX_Y + 1))),
                       "");
  data->setMinPos(QPoint(0, 0), "");
  data->setMaxPos(QPoint(MAX_X, MAX_Y), "");
  data->setResolution(20, "");
  data->setInitialized(true);
  return data;
}

/// Lines between generated points over the map, most of them across it.
QVector<QLine> crossingLines(int count)
{
  QVector<QLine> lines;
  quint64 seed = 12345;
  auto next = [&seed](int range)
  {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return int((seed >> 33) % quint64(range + 1));
  };
  for (int i = 0; i < count; ++i)
  {
    const QPoint from(next(MAX_X), next(MAX_Y));
    lines.append(i % 4 == 0 ? QLine(from, from + QPoint(next(900) - 450, next(900) - 450))
                            : QLine(from, QPoint(next(MAX_X), next(MAX_Y))));
  }
  return lines;
}

/// A double-buffered view of a point map with composite tiles, and lines
/// enough that their tiles draw them at every zoom.
struct CacheFixture
{
  /// Not on screen, the view paints only the test's frames.
  explicit CacheFixture(int points = 30000, QSize size = QSize(300, 200), bool isOnScreen = true,
                        bool isDoubleBuffered = true, int lines = 0, int grid = 20)
      : data(pointMap(points)), image(size, QImage::Format_ARGB32_Premultiplied)
  {
    if (lines > 0)
      data->addDataLines(QStringLiteral("DataLine"), crossingLines(lines));
    scene = std::make_unique<KxQMap>();
    EXPECT_TRUE(scene->setTileParameters(grid, grid, 40, 3, 3, 20));
    scene->setMapData(data.get(), lines > 0 ? KxQMap::CREATE_ALL : KxQMap::CREATE_POINT_TILES);
    EXPECT_TRUE(waitFor(
        [&] {
          return scene->areMapItemsCreated() && (lines == 0 || !scene->dataLineTiles().isEmpty());
        },
        60000));
    widget = std::make_unique<KxQMapViewWidget>(scene.get(), nullptr, "cache", isDoubleBuffered, 0);
    widget->resize(size);
    widget->setAttribute(Qt::WA_DontShowOnScreen, !isOnScreen);
    widget->show();
    kxqtest::flushEvents();
  }

  KxQMapTileCache *cache() { return widget->tileCache(); }

  /// A full repaint into the image.
  QImage frame()
  {
    widget->setDirty(true);
    image.fill(Qt::transparent);
    widget->render(&image);
    return image;
  }
  /// The frame drawn directly, the cache off.
  QImage directFrame()
  {
    cache()->setEnabled(false);
    const QImage direct = frame();
    cache()->setEnabled(true);
    return direct;
  }
  /// A frame after the pictures it asked for are in; false when the frame
  /// did not come from them.
  bool cachedFrame(QImage *out)
  {
    frame();
    if (!waitFor([&] { return cache()->pendingCount() == 0; }))
      return false;
    const int blits = cache()->blitCount();
    *out = frame();
    return cache()->blitCount() > blits;
  }

  std::unique_ptr<KxQMapData> data;
  std::unique_ptr<KxQMap> scene;
  std::unique_ptr<KxQMapViewWidget> widget;
  QImage image;
};

int differingPixels(const QImage &a, const QImage &b)
{
  if (a.size() != b.size())
    return -1;
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      count += a.pixel(x, y) != b.pixel(x, y);
  return count;
}

/// Pixels in the tiles' colour.
int inkedPixels(const QImage &image)
{
  const QRgb ink = KxQMapTile::defaultColor().rgb();
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      count += image.pixel(x, y) == ink;
  return count;
}

/// The bounds of the pixels in the tiles' colour.
QRect inkedBounds(const QImage &image)
{
  const QRgb ink = KxQMapTile::defaultColor().rgb();
  QRect bounds;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == ink)
        bounds |= QRect(x, y, 1, 1);
  return bounds;
}

bool isInked(const QImage &image, const QPoint &pixel)
{
  return image.pixel(pixel) == KxQMapTile::defaultColor().rgb();
}

/// Pixels in the data lines' colour in one image and not the other,
/// inside the view's border; -1 for images of different sizes.
int differingLinePixels(const QImage &a, const QImage &b)
{
  if (a.size() != b.size())
    return -1;
  const QRgb ink = KxQMapDataLine::dataLineColor().rgb();
  const int border = 5;
  int count = 0;
  for (int y = border; y < a.height() - border; ++y)
    for (int x = border; x < a.width() - border; ++x)
      count += (a.pixel(x, y) == ink) != (b.pixel(x, y) == ink);
  return count;
}

/// Pixels in the data lines' colour in a with none within a pixel of them
/// in b, inside the view's border.
int linePixelsAwayFrom(const QImage &a, const QImage &b)
{
  const QRgb ink = KxQMapDataLine::dataLineColor().rgb();
  const int border = 5;
  int count = 0;
  for (int y = border; y < a.height() - border; ++y)
    for (int x = border; x < a.width() - border; ++x)
    {
      if (a.pixel(x, y) != ink)
        continue;
      bool isNear = false;
      for (int v = y - 1; v <= y + 1 && !isNear; ++v)
        for (int u = x - 1; u <= x + 1 && !isNear; ++u)
          isNear = b.pixel(u, v) == ink;
      count += !isNear;
    }
  return count;
}

/// What the screen shows of a top-level widget: its backing store.
QImage shownPixels(QWidget *widget)
{
  QBackingStore *store = widget->backingStore();
  const QImage *image = store != nullptr ? dynamic_cast<QImage *>(store->paintDevice()) : nullptr;
  return image != nullptr ? image->copy(widget->rect()).convertToFormat(QImage::Format_RGB32)
                          : QImage();
}

/// Every piece the view's line tiles hold, drawn as the view draws them.
QImage allLinePieces(CacheFixture &f)
{
  QImage image(f.image.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setWorldTransform(f.widget->mapToPixel());
  QPen pen(KxQMapDataLine::dataLineColor());
  pen.setCosmetic(true);
  painter.setPen(pen);
  for (KxQMapTile *tile : f.scene->dataLineTiles())
  {
    const QPolygon ends = tile->points();
    painter.drawLines(ends.constData(), ends.size() / 2);
  }
  return image;
}

/// The picture workers take no job while alive.
struct WorkersHeld
{
  WorkersHeld() { KxQMapTileCache::setWorkersHeld(true); }
  ~WorkersHeld() { KxQMapTileCache::setWorkersHeld(false); }
  WorkersHeld(const WorkersHeld &) = delete;
  WorkersHeld &operator=(const WorkersHeld &) = delete;
};
} // namespace

TEST(KxQMapTileCache, CachedFramesEqualDirectFramesPixelForPixel)
{
  struct Case
  {
    const char *what;
    double zoom; // 0: the whole map
    QPointF center;
    double rotation;
    int level;
  };
  const Case cases[] = {
      {"whole map", 0, QPointF(), 0, 5},
      {"coarse rectangles", 0.02, QPointF(20000, 12500), 0, 4},
      {"fine, off-grid centre", 0.1, QPointF(12345.6, 7890.1), 0, 2},
      {"close, doubled points", 0.5, QPointF(20000, 12500), 0, 2},
      {"fine, rotated 30 degrees", 0.1, QPointF(21000.3, 9000.7), 30, 2},
      {"coarse, rotated 90 degrees", 0.0123, QPointF(20001.3, 12499.7), 90, 4},
  };
  CacheFixture f;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    f.widget->setUserRotation(c.rotation);
    if (c.zoom == 0)
      f.widget->moveAround(KxQDoubleRect(0, 0, MAX_X, MAX_Y), 1.0);
    else
      ASSERT_TRUE(f.widget->setZoomAndCenter(c.center, c.zoom));
    ASSERT_EQ(c.level, f.widget->resolutionLevel());
    const QImage direct = f.directFrame();
    ASSERT_GT(inkedPixels(direct), 10);
    QImage cached;
    ASSERT_TRUE(f.cachedFrame(&cached));
    EXPECT_EQ(0, differingPixels(direct, cached));
    // Whole-pixel pans keep the pictures.
    const QPointF screen = f.widget->mapPointToScreen(f.widget->center());
    f.widget->setCenter(f.widget->screenPointToMap(screen + QPointF(7, -14)));
    const int blits = f.cache()->blitCount();
    const QImage panned = f.frame();
    EXPECT_GT(f.cache()->blitCount(), blits);
    EXPECT_EQ(0, differingPixels(f.directFrame(), panned));
  }
}

// A view without buffers keeps the pictures of what it showed: panned
// over many views' worth of tiles, the pictures of those out of sight make
// room for the ones in sight, which keep coming from pictures.
TEST(KxQMapTileCache, PanningFarKeepsTheTilesInSightOnPictures)
{
  CacheFixture f(30000, QSize(1000, 800), true, false);
  const double zoom = 0.5;
  ASSERT_EQ(2, (f.widget->setZoomAndCenter(QPointF(1000, 800), zoom), f.widget->resolutionLevel()));
  // Fifty views of 40 m by 25 m at 0.5 px/mm, row by row: more pictures
  // than the cache holds.
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 10; ++column)
    {
      SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column);
      ASSERT_TRUE(
          f.widget->setZoomAndCenter(QPointF(1000 + 4000 * column, 800 + 5000 * row), zoom));
      QImage cached;
      ASSERT_TRUE(f.cachedFrame(&cached));
      EXPECT_GT(f.cache()->readyCount(), 0);
    }
}

TEST(KxQMapTileCache, ChangedPointsAndLayersShowInTheNextFrame)
{
  CacheFixture f;
  f.widget->setZoomAndCenter(QPointF(20000, 12500), 0.1);
  QImage cached;
  ASSERT_TRUE(f.cachedFrame(&cached));

  // A point where there were none: the tiles are made anew and the very
  // next frame shows it.
  const QPointF empty(20003, 12507);
  const QPoint pixel = f.widget->mapPointToScreen(empty).toPoint();
  ASSERT_FALSE(isInked(cached, pixel));
  auto remade = [&](const QList<KxQMapItem *> &before)
  {
    return waitFor([&]
                   { return f.scene->areMapItemsCreated() && f.scene->layerItems(-70) != before; });
  };
  QList<KxQMapItem *> tiles = f.scene->layerItems(-70);
  ASSERT_TRUE(f.data->changePoints(QPolygon() << empty.toPoint(), QVector<QPoint>(), ""));
  ASSERT_TRUE(remade(tiles));
  EXPECT_TRUE(isInked(f.frame(), pixel));
  ASSERT_TRUE(f.cachedFrame(&cached));
  EXPECT_TRUE(isInked(cached, pixel));
  EXPECT_EQ(0, differingPixels(f.directFrame(), cached));

  // Removed again.
  tiles = f.scene->layerItems(-70);
  ASSERT_TRUE(f.data->changePoints(QPolygon(), QVector<QPoint>() << empty.toPoint(), ""));
  ASSERT_TRUE(remade(tiles));
  EXPECT_FALSE(isInked(f.frame(), pixel));
  ASSERT_TRUE(f.cachedFrame(&cached));
  EXPECT_FALSE(isInked(cached, pixel));

  // Points hidden in a tile (as the eraser does) vanish at once.
  KxQMapTile *tile = nullptr;
  for (KxQMapItem *item : f.scene->layerItems(-70))
  {
    auto *t = qobject_cast<KxQMapTile *>(item);
    if (t != nullptr && t->intersects(f.widget->visibleMapRect()) &&
        qobject_cast<KxQMapTileComposite *>(t) != nullptr)
    {
      tile = t;
      break;
    }
  }
  ASSERT_NE(nullptr, tile);
  const QPolygon hidden = tile->pointsInRect(tile->boundingRect(), true);
  ASSERT_FALSE(hidden.isEmpty());
  ASSERT_GT(tile->hidePoints(hidden), 0);
  const QImage afterHide = f.frame();
  EXPECT_EQ(0, differingPixels(f.directFrame(), afterHide));
  EXPECT_NE(0, differingPixels(cached, afterHide));
  ASSERT_TRUE(f.cachedFrame(&cached));
  EXPECT_EQ(0, differingPixels(afterHide, cached));

  // The points' layer hidden, then shown: the frames follow at once.
  f.widget->setLayerVisible(-70, false);
  EXPECT_EQ(0, inkedPixels(f.frame()));
  f.widget->setLayerVisible(-70, true);
  EXPECT_EQ(0, differingPixels(afterHide, f.frame()));
  ASSERT_TRUE(f.cachedFrame(&cached));
  EXPECT_EQ(0, differingPixels(afterHide, cached));
}

TEST(KxQMapTileCache, DeletingTheViewAndSceneWhilePicturesAreMadeIsClean)
{
  for (int order = 0; order < 2; ++order)
  {
    SCOPED_TRACE(order == 0 ? "view first" : "scene and data first");
    auto f = std::make_unique<CacheFixture>(60000, QSize(640, 400));
    f->widget->moveAround(KxQDoubleRect(0, 0, MAX_X, MAX_Y), 1.0);
    f->frame();
    EXPECT_GT(KxQMapTileCache::jobsInFlight(), 0);
    if (order == 0)
      f->widget.reset();
    else
    {
      f->widget->setMap(nullptr);
      f->scene.reset();
      f->data.reset();
      // The view paints without them, the pictures still coming.
      f->frame();
    }
    f.reset();
    EXPECT_TRUE(waitFor([] { return KxQMapTileCache::jobsInFlight() == 0; }));
  }
}

TEST(KxQMapTileCache, PicturesAskedForLateInAPassAreMadeAfterItInSlices)
{
  // Every picture asked for late, as in a large scene's long first pass.
  const fwtest::ScopedValue<int> late(&KxQMapTileCache::setPassRequestMs, 0,
                                      KxQMapTileCache::passRequestMs());
  {
    CacheFixture f(30000, QSize(300, 200), false);
    f.widget->moveAround(KxQDoubleRect(0, 0, MAX_X, MAX_Y), 1.0);
    const QImage direct = f.directFrame();
    f.frame();
    // Counted as being made before their jobs are: a wait for the
    // pictures waits for them too.
    EXPECT_GT(f.cache()->pendingCount(), 10);
    EXPECT_GE(KxQMapTileCache::jobsInFlight(), f.cache()->pendingCount());
    QImage cached;
    ASSERT_TRUE(f.cachedFrame(&cached));
    EXPECT_EQ(0, differingPixels(direct, cached));
  }
  {
    // The scene goes before the jobs are made: its tiles are not touched.
    auto f = std::make_unique<CacheFixture>(60000, QSize(640, 400), false);
    f->widget->moveAround(KxQDoubleRect(0, 0, MAX_X, MAX_Y), 1.0);
    f->frame();
    ASSERT_GT(f->cache()->pendingCount(), 0);
    f->widget->setMap(nullptr);
    f->scene.reset();
    f->data.reset();
    kxqtest::flushEvents();
    f.reset();
    EXPECT_TRUE(waitFor([] { return KxQMapTileCache::jobsInFlight() == 0; }));
  }
}

// Ten thousand pictures asked for at once, more than a cache queues for the
// workers at a time: with the workers held, the cache queues as many jobs as
// its cap and makes no more; let go, the rest are made as the workers take
// those, and all come.
TEST(KxQMapTileCache, TenThousandPicturesAskedAtOnceAreQueuedUpToTheCapAndAllCome)
{
  const fwtest::ScopedValue<int> late(&KxQMapTileCache::setPassRequestMs, 0,
                                      KxQMapTileCache::passRequestMs());
  {
    CacheFixture f(200000, QSize(640, 400), false, true, 0, 120);
    f.widget->moveAround(KxQDoubleRect(0, 0, MAX_X, MAX_Y), 1.0);
    const QImage direct = f.directFrame();
    {
      const WorkersHeld held;
      f.frame();
      const int cap = KxQMapTileCache::maxQueuedJobs();
      ASSERT_GT(f.cache()->pendingCount(), 10000);
      ASSERT_GT(f.cache()->pendingCount(), 2 * cap);
      // Made a slice a loop turn, up to the cap.
      ASSERT_TRUE(waitFor([&] { return f.cache()->queuedJobCount() >= cap; }));
      EXPECT_EQ(cap, f.cache()->queuedJobCount());
      // A few of the cache's looks at a full queue later (some ms apart):
      // still the cap.
      QTimer looks;
      looks.setSingleShot(true);
      looks.start(100);
      waitFor([&] { return !looks.isActive(); });
      EXPECT_EQ(cap, f.cache()->queuedJobCount());
      EXPECT_GT(f.cache()->pendingCount(), cap);
    }
    ASSERT_TRUE(waitFor([&] { return f.cache()->pendingCount() == 0; }));
    // A worker counts its job done after it has handed the picture on.
    EXPECT_TRUE(waitFor([] { return KxQMapTileCache::jobsInFlight() == 0; }))
        << KxQMapTileCache::jobsInFlight();
    EXPECT_EQ(0, f.cache()->queuedJobCount());
    QImage cached;
    ASSERT_TRUE(f.cachedFrame(&cached));
    EXPECT_EQ(0, differingPixels(direct, cached));
  }
}

TEST(KxQMapTileCache, TranslucentInkIsDrawnDirectly)
{
  CacheFixture f;
  const fwtest::ScopedValue<QColor> ink(&KxQMapTile::setDefaultColor, QColor(0, 0, 255, 128),
                                        KxQMapTile::defaultColor());
  f.widget->moveAround(KxQDoubleRect(0, 0, MAX_X, MAX_Y), 1.0);
  const int blits = f.cache()->blitCount();
  f.frame();
  f.frame();
  EXPECT_EQ(blits, f.cache()->blitCount());
  EXPECT_EQ(0, f.cache()->pendingCount() + f.cache()->readyCount());
}

TEST(KxQMapTileCache, ALargeSceneFirstShowsWhatItCanAndIsCompleteWhenItsPicturesCome)
{
  // Half again as many points as the first showing draws directly.
  const int points = KxQMapTileCache::firstShowingDirectPoints() * 3 / 2;
  CacheFixture f(points, QSize(640, 400), false);
  QSignalSpy arrived(f.cache(), &KxQMapTileCache::picturesArrived);
  f.widget->moveAround(KxQDoubleRect(0, 0, MAX_X, MAX_Y), 1.0);
  int painted = KxQMapTile::paintCount();
  const QImage direct = f.directFrame();
  const int allPainted = KxQMapTile::paintCount() - painted;
  ASSERT_GT(allPainted, 10);

  // The first frame draws some tiles directly and leaves the others to
  // their pictures; the view is told when they come.
  painted = KxQMapTile::paintCount();
  const QImage first = f.frame();
  EXPECT_GT(KxQMapTile::paintCount(), painted);
  EXPECT_LT(KxQMapTile::paintCount() - painted, allPainted);
  EXPECT_GT(inkedPixels(first), 0);
  EXPECT_LT(inkedPixels(first), inkedPixels(direct));
  ASSERT_TRUE(waitFor([&] { return !arrived.isEmpty() && f.cache()->pendingCount() == 0; }));

  // Then the frames are whole: from the pictures as drawn directly.
  const int blits = f.cache()->blitCount();
  const QImage whole = f.frame();
  EXPECT_GT(f.cache()->blitCount(), blits);
  EXPECT_EQ(0, differingPixels(direct, whole));

  // A zoom step draws the pictures of the last scale scaled, no tile
  // directly, in their places; the exact frame follows when the new
  // pictures come.
  ASSERT_TRUE(f.widget->setZoomAndCenter(QPointF(20000, 12500), 0.02));
  const int before = arrived.size();
  painted = KxQMapTile::paintCount();
  const QImage zoomed = f.frame();
  EXPECT_EQ(painted, KxQMapTile::paintCount());
  ASSERT_TRUE(waitFor([&] { return arrived.size() > before && f.cache()->pendingCount() == 0; }));
  const QImage exact = f.frame();
  EXPECT_EQ(0, differingPixels(f.directFrame(), exact));
  EXPECT_GT(inkedPixels(zoomed), inkedPixels(exact) / 2);
  const QRect zoomedInk = inkedBounds(zoomed);
  const QRect exactInk = inkedBounds(exact);
  for (int edge = 0; edge < 4; ++edge)
  {
    const int a[] = {zoomedInk.left(), zoomedInk.top(), zoomedInk.right(), zoomedInk.bottom()};
    const int b[] = {exactInk.left(), exactInk.top(), exactInk.right(), exactInk.bottom()};
    EXPECT_NEAR(a[edge], b[edge], 3) << edge;
  }
  // Turned, the pictures are not drawn scaled: the tiles are drawn.
  QImage cached;
  ASSERT_TRUE(f.cachedFrame(&cached));
  f.widget->setUserRotation(30);
  painted = KxQMapTile::paintCount();
  f.frame();
  EXPECT_GT(KxQMapTile::paintCount(), painted);
}

TEST(KxQMapTileCache, AZoomAcrossLevelsDrawsStandInsTillTheExactPicturesCome)
{
  CacheFixture f;
  QSignalSpy arrived(f.cache(), &KxQMapTileCache::picturesArrived);
  // Pictures of every tile in sight, then a small zoom step, which asks
  // for their stand-ins.
  auto settle = [&]
  {
    QImage cached;
    if (!f.cachedFrame(&cached) ||
        !f.widget->setZoomAndCenter(f.widget->center(), f.widget->zoom() * 1.01))
      return false;
    return f.cachedFrame(&cached) && waitFor([] { return KxQMapTileCache::jobsInFlight() == 0; }) &&
           (kxqtest::flushEvents(), true);
  };
  f.widget->moveAround(KxQDoubleRect(0, 0, MAX_X, MAX_Y), 1.0);
  ASSERT_TRUE(settle());
  // Each step in a new level, where no picture of the last scale may stand
  // in: no tile is drawn directly, and the exact frame follows.
  for (double zoom : {0.02, 0.1})
  {
    SCOPED_TRACE(zoom);
    const int level = f.widget->resolutionLevel();
    ASSERT_TRUE(f.widget->setZoomAndCenter(QPointF(20001.3, 12499.7), zoom));
    ASSERT_NE(level, f.widget->resolutionLevel());
    const int before = arrived.size();
    const int painted = KxQMapTile::paintCount();
    const QImage standIn = f.frame();
    EXPECT_EQ(painted, KxQMapTile::paintCount());
    EXPECT_GT(inkedPixels(standIn), 10);
    ASSERT_TRUE(waitFor([&] { return arrived.size() > before && f.cache()->pendingCount() == 0; }));
    const QImage exact = f.frame();
    EXPECT_EQ(0, differingPixels(f.directFrame(), exact));
    ASSERT_TRUE(settle());
  }
}

TEST(KxQMapTileCache, ARunOfZoomStepsDrawsEveryTileFromPicturesAndTheExactOnesWhenItStops)
{
  CacheFixture f(30000, QSize(300, 200), false);
  QSignalSpy arrived(f.cache(), &KxQMapTileCache::picturesArrived);
  f.widget->moveAround(KxQDoubleRect(0, 0, MAX_X, MAX_Y), 1.0);
  // The whole map's pictures alone, no stand-in from an earlier step.
  f.cache()->clear();
  QImage cached;
  ASSERT_TRUE(f.cachedFrame(&cached));
  const QImage whole = f.frame();
  // The steps go on till the test stops them.
  fwtest::ScopedValue<int> settle(&KxQMapTileCache::setSettleMs, 600000,
                                  KxQMapTileCache::settleMs());
  // Near a corner: most tiles leave the view at the first step.
  const QPointF center(3000, 3000);
  auto zoom = [&](double factor)
  {
    if (factor == 0)
      f.widget->moveAround(KxQDoubleRect(0, 0, MAX_X, MAX_Y), 1.0);
    else
      f.widget->zoomAtPoint(center, factor);
  };
  auto isDrawnFromPictures = [&](QImage *frame)
  {
    const int direct = f.cache()->directCount();
    *frame = f.frame();
    return f.cache()->directCount() == direct;
  };
  // In across levels: once a step's stand-ins are in, and before any
  // exact picture is made, its frame draws every tile from them.
  const int level = f.widget->resolutionLevel();
  QImage frame;
  for (double factor : {4.0, 1.25, 1.25, 1.25, 1.25, 1.25})
  {
    SCOPED_TRACE(factor);
    zoom(factor);
    f.frame();
    ASSERT_TRUE(
        waitFor([&] { return KxQMapTileCache::jobsInFlight() == f.cache()->pendingCount(); }));
    EXPECT_TRUE(isDrawnFromPictures(&frame));
    EXPECT_GT(inkedPixels(frame), 10);
    EXPECT_EQ(0, f.cache()->readyCount());
  }
  EXPECT_NE(level, f.widget->resolutionLevel());
  // Out to the whole map at once: the tiles out of sight meanwhile show the
  // pictures they had, in their places.
  zoom(0);
  EXPECT_TRUE(isDrawnFromPictures(&frame));
  EXPECT_GT(inkedPixels(frame), inkedPixels(whole) / 2);
  const QRect outInk = inkedBounds(frame);
  const QRect wholeInk = inkedBounds(whole);
  const int a[] = {outInk.left(), outInk.top(), outInk.right(), outInk.bottom()};
  const int b[] = {wholeInk.left(), wholeInk.top(), wholeInk.right(), wholeInk.bottom()};
  for (int edge = 0; edge < 4; ++edge)
    EXPECT_NEAR(a[edge], b[edge], 3) << edge;
  // A last step after which the view stays put: its exact pictures come.
  settle.putBack();
  const int before = arrived.size();
  zoom(1.25);
  f.frame();
  ASSERT_TRUE(waitFor([&] { return arrived.size() > before && f.cache()->pendingCount() == 0; }));
  const QImage exact = f.frame();
  EXPECT_GT(f.cache()->readyCount(), 0);
  EXPECT_EQ(0, differingPixels(f.directFrame(), exact));
}

TEST(KxQMapTileCache, AViewWithoutBuffersDrawsItsTilesFromPicturesToo)
{
  CacheFixture f(30000, QSize(300, 200), true, false);
  // Drawn after the pictures, through the map's transform again.
  KxQMapItemUserPrefs prefs(QString(), Qt::blue, Qt::red, 400, false);
  auto *pose =
      new KxQMapPose(new KxQPoseData(12345, 7890, false, f.scene.get()), &prefs, nullptr, 10);
  ASSERT_TRUE(f.scene->addItem(pose, 10));
  pose->show();
  for (double rotation : {0.0, 30.0})
  {
    SCOPED_TRACE(rotation);
    f.widget->setUserRotation(rotation);
    ASSERT_TRUE(f.widget->setZoomAndCenter(QPointF(12345.6, 7890.1), 0.1));
    const QImage direct = f.directFrame();
    ASSERT_GT(inkedPixels(direct), 10);
    QImage cached;
    ASSERT_TRUE(f.cachedFrame(&cached));
    EXPECT_EQ(0, differingPixels(direct, cached));
  }
  f.scene->deleteItem(pose);
}

TEST(KxQMapTileCache, LineTilesDrawEveryPieceInSightAtEveryZoom)
{
  CacheFixture f(10, QSize(300, 200), true, true, 20000);
  // The lines alone: the points' layer hidden.
  f.widget->setLayerVisible(-70, false);
  struct Case
  {
    const char *what;
    double zoom; // 0: the whole map
    QPointF center;
    /// Whether the frame from pictures is compared too: only where the
    /// lines lie wholly in the view. A line that leaves it is clipped to
    /// the view when drawn directly and to the picture when drawn into
    /// one, and the painter steps it from where it enters: the two may
    /// round a pixel apart along it.
    bool isCached;
  };
  // A cell spans 2,500 x 1,563 map units: at 0.4 it reaches well past the
  // view; at 3 it is too large for a picture.
  const Case cases[] = {
      {"whole map", 0, QPointF(), true},
      {"cells reaching past the view", 0.4, QPointF(12345.6, 7890.1), false},
      {"deep zoom", 3, QPointF(20000.3, 12500.7), false},
      {"deep zoom at a cell corner", 5, QPointF(20000, 12504), false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    if (c.zoom == 0)
      f.widget->moveAround(KxQDoubleRect(0, 0, MAX_X, MAX_Y), 1.0);
    else
      ASSERT_TRUE(f.widget->setZoomAndCenter(c.center, c.zoom));
    ASSERT_TRUE(f.scene->drawsDataLinesFromTiles(f.widget.get(), f.widget->resolutionLevel()));
    const QImage direct = f.directFrame();
    const QImage pieces = allLinePieces(f);
    QImage blank(direct.size(), direct.format());
    blank.fill(Qt::transparent);
    ASSERT_GT(differingLinePixels(direct, blank), 100);
    EXPECT_EQ(0, differingLinePixels(direct, pieces));
    if (!c.isCached)
      continue;
    QImage cached;
    ASSERT_TRUE(f.cachedFrame(&cached));
    EXPECT_EQ(0, differingPixels(direct, cached));
  }
}

// Far in, a cell's lines need more pixels than a picture holds: they are
// drawn from blocks fixed to the map in the view's pixels. Drawn straight
// onto the view, a line leaving it is stepped from where the view's edge
// cuts it, which moves with every scroll; from the blocks, a view without
// buffers scrolled by whole pixels shows what a fresh paint shows. The
// blocks hold every piece a direct drawing draws (to a pixel's rounding),
// a fresh paint makes none again, and a tile whose lines change has its
// blocks made anew.
TEST(KxQMapTileCache, LineTilesTooLargeForPicturesScrollToWhatAFreshPaintShows)
{
  CacheFixture f(10, QSize(300, 200), true, false, 20000);
  f.widget->setLayerVisible(-70, false);
  // A cell spans 2,500 x 1,563 map units, 10,000 pixels across at 4.
  const double zoom = 4;
  ASSERT_TRUE(f.widget->setZoomAndCenter(QPointF(20000.25, 12500.75), zoom));
  ASSERT_TRUE(f.scene->drawsDataLinesFromTiles(f.widget.get(), f.widget->resolutionLevel()));
  f.widget->repaint();
  // Settled first: on a slow build the tiles' answers (pictures, or too
  // large for one) are still coming.
  ASSERT_TRUE(waitFor(
      [&] { return KxQMapTileCache::jobsInFlight() == 0 && f.cache()->pendingCount() == 0; }));
  f.widget->repaint();
  // The view's worker makes the blocks of a new zoom.
  ASSERT_TRUE(waitFor([&] { return KxQMapLineBlocks::jobsInFlight() == 0; }));
  KxQMapLineBlocks *blocks = f.widget->lineBlocks();
  int drawn = blocks->drawnCount();
  f.widget->repaint();
  ASSERT_GT(blocks->blockCount(), 0);
  ASSERT_GT(blocks->drawnCount(), drawn);

  struct PaintArea : QObject
  {
    int area = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
      if (event->type() == QEvent::Paint)
        for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
          area += r.width() * r.height();
      return false;
    }
  } painted;
  f.widget->installEventFilter(&painted);
  const int full = f.widget->width() * f.widget->height();
  for (const QPoint &step : {QPoint(16, 0), QPoint(0, 12), QPoint(-9, -5), QPoint(23, 17)})
  {
    SCOPED_TRACE(testing::Message() << step.x() << "," << step.y());
    painted.area = 0;
    // The map moves under the view by whole pixels (y grows upwards).
    ASSERT_TRUE(f.widget->setZoomAndCenter(
        f.widget->center() + QPointF(-step.x() / zoom, step.y() / zoom), zoom));
    QCoreApplication::processEvents();
    ASSERT_GT(painted.area, 0);
    EXPECT_LT(painted.area, full / 2) << "a strip, not the whole view";
    const QImage shown = shownPixels(f.widget.get());
    const int made = blocks->madeCount();
    drawn = blocks->drawnCount();
    f.widget->repaint();
    EXPECT_EQ(made, blocks->madeCount());
    EXPECT_GT(blocks->drawnCount(), drawn) << "drawn from the blocks";
    const QImage fresh = shownPixels(f.widget.get());
    ASSERT_FALSE(fresh.isNull());
    EXPECT_EQ(0, differingPixels(shown, fresh));
  }
  f.widget->removeEventFilter(&painted);

  auto expectPiecesOfDirectDrawing = [&]
  {
    f.frame();
    ASSERT_TRUE(waitFor([&] { return KxQMapLineBlocks::jobsInFlight() == 0; }));
    const int drawnBefore = blocks->drawnCount();
    const QImage fromBlocks = f.frame();
    ASSERT_GT(blocks->drawnCount(), drawnBefore);
    const QImage direct = f.directFrame();
    QImage blank(direct.size(), direct.format());
    blank.fill(Qt::transparent);
    ASSERT_GT(differingLinePixels(direct, blank), 100);
    EXPECT_EQ(0, linePixelsAwayFrom(fromBlocks, direct));
    EXPECT_EQ(0, linePixelsAwayFrom(direct, fromBlocks));
  };
  expectPiecesOfDirectDrawing();
  // Half the lines of the cell in the middle go.
  KxQMapTileDataLines *middle = nullptr;
  for (KxQMapTile *tile : f.scene->dataLineTiles())
    if (tile->cellRect().contains(f.widget->center().x(), f.widget->center().y()))
      middle = qobject_cast<KxQMapTileDataLines *>(tile);
  ASSERT_NE(nullptr, middle);
  const KxQMapTileSketch cell = middle->sketch();
  ASSERT_NE(nullptr, cell.lineCut);
  middle->setCutLines(cell.lineCut, cell.lineNumbers.mid(0, cell.lineNumbers.size() / 2),
                      cell.column, cell.row, cell.box);
  expectPiecesOfDirectDrawing();
}

// A zoom step far in needs every block in sight anew, and a tile met anew
// its index first: the paint leaves them to the view's worker and draws
// the lines directly, and the view paints again from the blocks once they
// are in. A pan's strip is made in the paint, as before.
TEST(KxQMapTileCache, FarInAZoomLeavesTheLineBlocksToTheWorkerAndDrawsTheLinesMeanwhile)
{
  CacheFixture f(10, QSize(300, 200), true, false, 20000);
  f.widget->setLayerVisible(-70, false);
  KxQMapLineBlocks *blocks = f.widget->lineBlocks();
  struct Paints : QObject
  {
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
      count += event->type() == QEvent::Paint;
      return false;
    }
  } paints;
  f.widget->installEventFilter(&paints);
  auto settle = [&]
  {
    return waitFor(
        [&]
        {
          return KxQMapTileCache::jobsInFlight() == 0 && f.cache()->pendingCount() == 0 &&
                 KxQMapLineBlocks::jobsInFlight() == 0;
        });
  };
  for (const double zoom : {4.0, 4.8})
  {
    SCOPED_TRACE(zoom);
    ASSERT_TRUE(f.widget->setZoomAndCenter(QPointF(20000.25, 12500.75), zoom));
    ASSERT_TRUE(settle());
    f.widget->repaint();
    ASSERT_TRUE(settle());
    const int madeInPaint = blocks->madeInPaintCount();
    const int drawn = blocks->drawnCount();
    // Held, the worker makes nothing: the zoom's paint shows the lines as
    // a direct drawing does, and makes no block itself.
    blocks->setWorkerHeld(true);
    ASSERT_TRUE(f.widget->setZoomAndCenter(QPointF(20000.25, 12500.75), zoom * 1.25));
    // Past the tiles' stand-ins of the step.
    f.frame();
    ASSERT_TRUE(waitFor(
        [&] { return KxQMapTileCache::jobsInFlight() == 0 && f.cache()->pendingCount() == 0; }));
    const QImage meanwhile = f.frame();
    EXPECT_EQ(madeInPaint, blocks->madeInPaintCount());
    EXPECT_EQ(drawn, blocks->drawnCount());
    EXPECT_GT(KxQMapLineBlocks::jobsInFlight(), 0);
    const QImage direct = f.directFrame();
    QImage blank(direct.size(), direct.format());
    blank.fill(Qt::transparent);
    ASSERT_GT(differingLinePixels(direct, blank), 100);
    EXPECT_EQ(0, differingLinePixels(meanwhile, direct));
    // Let go, the blocks come in and the view paints from them.
    const int paintsBefore = paints.count;
    blocks->setWorkerHeld(false);
    ASSERT_TRUE(waitFor([&] { return KxQMapLineBlocks::jobsInFlight() == 0; }));
    EXPECT_TRUE(waitFor([&] { return paints.count > paintsBefore; }));
    const QImage fromBlocks = f.frame();
    EXPECT_GT(blocks->drawnCount(), drawn);
    EXPECT_EQ(madeInPaint, blocks->madeInPaintCount());
    EXPECT_EQ(0, linePixelsAwayFrom(fromBlocks, direct));
    EXPECT_EQ(0, linePixelsAwayFrom(direct, fromBlocks));
  }
  // A pan's strip: made in the paint.
  const int madeInPaint = blocks->madeInPaintCount();
  const double zoom = f.widget->zoom();
  ASSERT_TRUE(f.widget->setZoomAndCenter(f.widget->center() + QPointF(-40 / zoom, 0), zoom));
  f.widget->repaint();
  EXPECT_GT(blocks->madeInPaintCount(), madeInPaint);
  f.widget->removeEventFilter(&paints);
}
