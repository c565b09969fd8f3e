// The scan windows' map scene: the tile grid that grows as scan points
// spread, its tile bounds, display modes and the scene's special items.
#include "FWEMap/FWEMap.h"
#include "FWEScan/FWEMapRobotWithTrail.h"
#include "FWEScan/FWERobotWithTrailData.h"
#include "KxQCore/KxQPolyData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapPolyDots.h"
#include "KxQMap/KxQMapTile.h"

#include "fwtesting/qt/KxQTestUtil.h"

#include <QPointer>
#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace
{
class ScanMapTest : public ::testing::Test
{
protected:
  void SetUp() override { kxqtest::resetEnv(QStringLiteral("ScanMap%1").arg(++ourRun)); }
  void TearDown() override
  {
    map.reset();
    kxqtest::flushEvents();
  }
  /// Every tile of the grid sits in its cell and holds only points of it.
  void expectTilesInCells()
  {
    const KxQDoubleRect grid = map->gridBounds();
    for (int r = 0; r < map->tileRowCount(); ++r)
      for (int c = 0; c < map->tileColCount(); ++c)
      {
        KxQMapTile *tile = map->tileAt(r, c);
        if (tile == nullptr)
          continue;
        const KxQDoubleRect cell = tile->cellRect();
        ASSERT_EQ(cell.minX, grid.minX + 300.0 * r) << r << "," << c;
        ASSERT_EQ(cell.minY, grid.minY + 500.0 * c) << r << "," << c;
        for (const QPoint &p : tile->points())
        {
          ASSERT_GE(p.x(), cell.minX);
          ASSERT_LT(p.x(), cell.maxX);
          ASSERT_GE(p.y(), cell.minY);
          ASSERT_LT(p.y(), cell.maxY);
        }
      }
  }
  static int ourRun;
  std::unique_ptr<FWEMap> map{new FWEMap()};
};
int ScanMapTest::ourRun = 0;

TEST_F(ScanMapTest, GridOverTheFirstBoundsAndOnlyOnce)
{
  ASSERT_TRUE(map->setTileGridBounds(0, 0, 999, 999));
  EXPECT_EQ(map->tileRowCount(), 4);
  EXPECT_EQ(map->tileColCount(), 3);
  EXPECT_FALSE(map->setTileGridBounds(-5000, -5000, 5000, 5000)) << "a second grid is refused";
  EXPECT_EQ(map->tileRowCount(), 4);

  EXPECT_TRUE(map->addPoint(QPoint(10, 20))) << "inside the bounds";
  EXPECT_TRUE(map->addPoint(QPoint(950, 980)));
  EXPECT_EQ(map->tileCount(), 2);
  EXPECT_EQ(map->tileAt(0, 0)->points().size(), 1);
  EXPECT_EQ(map->tileAt(3, 1)->points().size(), 1) << "950 / 300 = 3, 980 / 500 = 1";
  EXPECT_TRUE(map->addPoint(QPoint(11, 21)));
  EXPECT_EQ(map->tileCount(), 2) << "the same cell reuses its tile";
}

TEST_F(ScanMapTest, RandomPointsGrowTheGridOnAllSidesEachInItsTile)
{
  ASSERT_TRUE(map->setTileGridBounds(0, 0, 999, 999));
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> step(-1500, 1500);
  int x = 500, y = 500;
  QList<QPoint> all;
  int outside = 0;
  for (int i = 0; i < 4000; ++i)
  {
    // A walk that wanders off in every direction, with jumps.
    x += step(rng) / (i % 50 == 0 ? 1 : 10);
    y += step(rng) / (i % 70 == 0 ? 1 : 10);
    const KxQDoubleRect before = map->dataBounds();
    const bool inside = map->addPoint(QPoint(x, y));
    EXPECT_EQ(inside, before.minX <= x && x <= before.maxX && before.minY <= y && y <= before.maxY);
    outside += inside ? 0 : 1;
    all << QPoint(x, y);
  }
  const KxQDoubleRect grid = map->gridBounds();
  const KxQDoubleRect data = map->dataBounds();
  EXPECT_GT(outside, 10);
  EXPECT_LT(data.minX, 0);
  EXPECT_LT(data.minY, 0);
  EXPECT_GT(data.maxX, 999);
  EXPECT_GT(data.maxY, 999);
  EXPECT_LE(grid.minX, data.minX);
  EXPECT_LE(grid.minY, data.minY);
  EXPECT_GE(grid.maxX, data.maxX);
  EXPECT_GE(grid.maxY, data.maxY);
  // The old tiles moved by whole tiles: the first tile's cell is still on
  // the original lattice.
  EXPECT_EQ(int(grid.minX) % 300, 0);
  EXPECT_EQ(int(grid.minY) % 500, 0);
  expectTilesInCells();
  int stored = 0;
  for (int r = 0; r < map->tileRowCount(); ++r)
    for (int c = 0; c < map->tileColCount(); ++c)
      if (KxQMapTile *tile = map->tileAt(r, c))
        stored += tile->points().size();
  EXPECT_EQ(stored, all.size()) << "no point is lost in a growth";
  EXPECT_EQ(map->tileCount(), int(map->layerItems(FWEMap::SCAN_TILE_LAYER).size()));
}

TEST_F(ScanMapTest, ScansAddedWholeLandAsTheirPointsOneByOne)
{
  // Two scenes fed the same scans, one point at a time and one scan at a
  // time, with growth on every side and a clearing (a full redraw) half-way.
  std::unique_ptr<FWEMap> single(new FWEMap());
  std::mt19937 rng(777);
  std::uniform_int_distribution<int> step(-2000, 2000);
  std::uniform_int_distribution<int> spread(-900, 900);
  QList<QPolygon> scans;
  int x = 0, y = 0;
  for (int i = 0; i < 60; ++i)
  {
    x += step(rng);
    y += step(rng);
    QPolygon scan;
    for (int k = 0; k < 180; ++k)
      scan << QPoint(x + spread(rng), y + spread(rng));
    scans << scan;
  }
  const auto feed = [&](int from, int to)
  {
    for (int i = from; i < to; ++i)
    {
      bool inside = true;
      for (const QPoint &p : scans.at(i))
        inside = single->addPoint(p) && inside;
      ASSERT_EQ(map->addPoints(scans.at(i)), inside) << "scan " << i;
    }
  };
  const QRect first = scans.first().boundingRect();
  for (FWEMap *m : {map.get(), single.get()})
    ASSERT_TRUE(m->setTileGridBounds(first.left(), first.top(), first.right(), first.bottom()));
  feed(0, 40);
  // A copy of a tile's points taken before the clearing keeps them, while
  // the tile takes new ones.
  const QPoint again = scans.at(20).first();
  KxQMapTile *held = nullptr;
  for (KxQMapItem *item : map->layerItems(FWEMap::SCAN_TILE_LAYER))
    if (static_cast<KxQMapTile *>(item)->cellRect().contains(QPointF(again)))
      held = static_cast<KxQMapTile *>(item);
  ASSERT_NE(held, nullptr);
  const QPolygon before = held->points();
  QPolygon beforeCopy = before;
  beforeCopy.detach();
  single->clearTilePoints();
  // The other scene clears its tiles a few at a time, as a full redraw of
  // the scan window does: the same in the end.
  int next = 0, parts = 1;
  while (!map->clearTilePoints(&next, 3))
    ++parts;
  EXPECT_EQ(next, map->tileCount());
  EXPECT_GT(parts, 2);
  EXPECT_EQ(map->tileBounds(), single->tileBounds());
  feed(20, 60);
  EXPECT_EQ(before, beforeCopy);
  EXPECT_TRUE(held->points().contains(again));

  EXPECT_EQ(map->dataBounds(), single->dataBounds());
  EXPECT_EQ(map->gridBounds(), single->gridBounds());
  ASSERT_EQ(map->tileRowCount(), single->tileRowCount());
  ASSERT_EQ(map->tileColCount(), single->tileColCount());
  EXPECT_EQ(map->tileCount(), single->tileCount());
  int stored = 0;
  for (int r = 0; r < map->tileRowCount(); ++r)
    for (int c = 0; c < map->tileColCount(); ++c)
    {
      KxQMapTile *a = map->tileAt(r, c);
      KxQMapTile *b = single->tileAt(r, c);
      ASSERT_EQ(a == nullptr, b == nullptr) << r << "," << c;
      if (a == nullptr)
        continue;
      EXPECT_EQ(a->points(), b->points()) << r << "," << c;
      EXPECT_EQ(a->boundingRect(), b->boundingRect()) << r << "," << c;
      EXPECT_EQ(a->sketch().isCleared, b->sketch().isCleared) << r << "," << c;
      if (!a->sketch().isCleared)
        stored += a->points().size();
    }
  EXPECT_EQ(stored, 40 * 180) << "the scans after the clearing, every point once";
  expectTilesInCells();
}

TEST_F(ScanMapTest, GrowthByLessThanOneTileStillKeepsTheLattice)
{
  ASSERT_TRUE(map->setTileGridBounds(1000, 2000, 1299, 2499)); // one tile
  EXPECT_EQ(map->tileRowCount(), 2);
  EXPECT_FALSE(map->addPoint(QPoint(999, 1999)));
  expectTilesInCells();
  const KxQDoubleRect grid = map->gridBounds();
  EXPECT_EQ(int(grid.minX - 1000) % 300, 0);
  EXPECT_EQ(int(grid.minY - 2000) % 500, 0);
  EXPECT_NE(map->tileAt(int((999 - grid.minX) / 300), int((1999 - grid.minY) / 500)), nullptr);
}

TEST_F(ScanMapTest, TileBoundsClearingAndDisplayModes)
{
  ASSERT_TRUE(map->setTileGridBounds(0, 0, 999, 999));
  map->addPoint(QPoint(100, 100));
  map->addPoint(QPoint(2500, -700));
  const KxQDoubleRect data = map->dataBounds();
  EXPECT_EQ(map->tileBounds(), data) << "mode 0: the extent of the points";
  map->clearTilePoints();
  for (KxQMapItem *item : map->layerItems(FWEMap::SCAN_TILE_LAYER))
    EXPECT_TRUE(static_cast<KxQMapTile *>(item)->sketch().isCleared) << "nothing is drawn";
  map->addPoint(QPoint(100, 100));
  EXPECT_EQ(
      static_cast<KxQMapTile *>(map->layerItems(FWEMap::SCAN_TILE_LAYER).first())->pointCount(), 1)
      << "a cleared tile takes new points";

  auto *prefs = new KxQMapItemUserPrefs(QString(), Qt::red, Qt::black, 500, false, map.get());
  auto *trailData = new FWERobotWithTrailData();
  trailData->setParent(map.get());
  QPointer<FWEMapRobotWithTrail> robot = new FWEMapRobotWithTrail(trailData, prefs);
  auto *dotsData = new KxQPolyData(0, map.get());
  QPointer<KxQMapPolyDots> dots = new KxQMapPolyDots(dotsData, prefs, nullptr, -10);
  map->addItem(robot, 50);
  map->addItem(dots, -10);
  EXPECT_EQ(map->robotItem(), robot.data());
  EXPECT_EQ(map->dotsItem(), dots.data());
  map->setTileDisplayMode(1);
  EXPECT_FALSE(robot->isVisible());
  EXPECT_FALSE(dots->isVisible());
  map->setTileDisplayMode(0);
  EXPECT_TRUE(robot->isVisible());
  EXPECT_TRUE(dots->isVisible());
  map->setTileDisplayMode(3);
  EXPECT_EQ(map->robotItem(), nullptr) << "promoted: the scan items leave the scene";
  EXPECT_EQ(map->dotsItem(), nullptr);
  kxqtest::flushEvents();
}
} // namespace
