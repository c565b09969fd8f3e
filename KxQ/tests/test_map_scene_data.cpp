// The scene bound to a map data model: one item per object, rebinding, the
// scan tiles and their build, and the finds.

#include "KxQMapTestView.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQGeometry.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQLineData.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapItemVisitor.h"
#include "KxQMap/KxQMapPose.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapTile.h"
#include "KxQMap/KxQMapTileComposite.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <cmath>
#include <memory>
#include <thread>

using kxqtest::flushEvents;
using kxqtest::ImageMapView;
using kxqtest::MessageCapture;
using kxqtest::waitFor;

namespace
{
/// A goal as read without a file id: such objects share the id 0.
KxQGoalData *newGoal(const QString &tag, int x, int y)
{
  auto *goal = new KxQGoalData(1);
  goal->setObjectId(0);
  goal->setTag(tag);
  goal->setPoint(x, y);
  return goal;
}

std::unique_ptr<KxQMapData> newMap(const QString &id = QStringLiteral("m1"))
{
  return std::make_unique<KxQMapData>(id, nullptr);
}

/// A map of generated points filling [0, maxX] x [0, maxY], the far corner
/// and edges included.
std::unique_ptr<KxQMapData> pointMap(int count, int maxX, int maxY)
{
  auto data = newMap();
  QPolygon points;
  for (int i = 0; i < count; ++i)
    points << QPoint(int((i * 7919LL) % (maxX + 1)), int((i * 104729LL) % (maxY + 1)));
  points << QPoint(maxX, maxY) << QPoint(maxX, 0) << QPoint(0, maxY) << QPoint(0, 0);
  data->setNumPoints(points.size(), "");
  for (const QPoint &p : qAsConst(points))
    data->addNextPoint(p, "");
  data->setMinPos(QPoint(0, 0), "");
  data->setMaxPos(QPoint(maxX, maxY), "");
  data->setResolution(100, "");
  return data;
}

QList<KxQMapCoordItem *> goalItems(KxQMap &scene)
{
  return scene.itemsOfType(QStringLiteral("Goal"));
}

/// Tile builds yield every few hundred points for the test's life: a fast
/// build would make these maps' tiles without one.
struct BuildYields
{
  BuildYields() { KxQMap::setBuildYieldSteps(500); }
  ~BuildYields() { KxQMap::setBuildYieldSteps(0); }
  BuildYields(const BuildYields &) = delete;
  BuildYields &operator=(const BuildYields &) = delete;
};

std::vector<std::pair<int, int>> sorted(const QPolygon &points)
{
  std::vector<std::pair<int, int>> out;
  for (const QPoint &p : points)
    out.emplace_back(p.x(), p.y());
  std::sort(out.begin(), out.end());
  return out;
}
} // namespace

TEST(KxQMapScene, ObjectsAddedFromAWorkerGetOneItemEach)
{
  auto data = newMap();
  data->setInitialized(true);
  KxQMap scene(data.get());
  ASSERT_TRUE(waitFor([&] { return scene.areMapItemsCreated(); }));

  std::thread worker(
      [&]
      {
        for (int i = 0; i < 40; ++i)
          data->addObject(QStringLiteral("Goal"), newGoal(QStringLiteral("W%1").arg(i), i * 10, 0),
                          false, KxQMapData::ACTIVE_OBJECTS);
      });
  worker.join();
  ASSERT_TRUE(waitFor([&] { return goalItems(scene).size() == 40; }));
  flushEvents();
  QSet<KxQCoordDataSubject *> subjects;
  for (KxQMapCoordItem *item : goalItems(scene))
    subjects.insert(item->subject());
  EXPECT_EQ(40, subjects.size());
  EXPECT_EQ(40, goalItems(scene).size());
  EXPECT_EQ(40, scene.selectedCount()); // added objects are selected
}

TEST(KxQMapScene, RemovingAnObjectWithoutFileIdRemovesItsOwnItem)
{
  auto data = newMap();
  KxQGoalData *first = newGoal(QStringLiteral("A"), 0, 0);
  KxQGoalData *second = newGoal(QStringLiteral("B"), 1000, 0);
  data->addObject(QStringLiteral("Goal"), first, false, KxQMapData::ACTIVE_OBJECTS);
  data->addObject(QStringLiteral("Goal"), second, false, KxQMapData::ACTIVE_OBJECTS);
  ASSERT_EQ(0, second->objectId());
  data->setInitialized(true);
  KxQMap scene(data.get());
  ASSERT_TRUE(waitFor([&] { return scene.areMapItemsCreated(); }));
  ASSERT_EQ(2, goalItems(scene).size());

  ASSERT_TRUE(data->takeObject(second, false, KxQMapData::ACTIVE_OBJECTS));
  ASSERT_TRUE(waitFor([&] { return goalItems(scene).size() == 1; }));
  EXPECT_EQ(first, goalItems(scene).first()->subject());
  delete second;
  flushEvents();
  EXPECT_EQ(1, goalItems(scene).size());
}

TEST(KxQMapScene, ALargeMapsItemsAreMadeOverLoopTurnsAndFollowChangesMeanwhile)
{
  auto data = pointMap(100, 100000, 100000);
  QList<KxQGoalData *> goals;
  for (int i = 0; i < 6000; ++i)
  {
    goals.append(newGoal(QStringLiteral("G%1").arg(i), (i % 100) * 1000, (i / 100) * 1000));
    data->addObject(QStringLiteral("Goal"), goals.last(), false, KxQMapData::ACTIVE_OBJECTS);
  }
  data->addObject(QStringLiteral("DataLine"), new KxQLineData(QPoint(0, 0), QPoint(90000, 50000)),
                  false, KxQMapData::ACTIVE_OBJECTS);
  data->setInitialized(true);
  KxQMap scene(data.get());
  ImageMapView coarse(&scene, 400, 400, 0.004);
  coarse.setZoomAndCenter(QPointF(50000, 50000), 0.004);
  // The map shows before its items are made: the line from its tiles.
  EXPECT_FALSE(scene.areMapItemsCreated());
  EXPECT_TRUE(goalItems(scene).isEmpty());
  EXPECT_FALSE(scene.layerItems(-70).isEmpty());
  EXPECT_TRUE(scene.drawsDataLinesFromTiles(&coarse, 2));
  coarse.render();
  const QPoint middle = coarse.mapPointToScreen(QPointF(45000, 25000)).toPoint();
  int black = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      black += coarse.myImage.pixelColor(middle + QPoint(dx, dy)) == QColor(Qt::black) ? 1 : 0;
  EXPECT_GT(black, 0);

  // An object taken and one added before their items are made.
  KxQGoalData *taken = goals.at(10);
  ASSERT_TRUE(data->takeObject(taken, false, KxQMapData::ACTIVE_OBJECTS));
  KxQGoalData *added = newGoal(QStringLiteral("New"), 500, 500);
  data->addObject(QStringLiteral("Goal"), added, false, KxQMapData::ACTIVE_OBJECTS);
  QSignalSpy made(&scene, SIGNAL(mapItemsCreated()));
  ASSERT_TRUE(waitFor([&] { return scene.areMapItemsCreated(); }, 60000));
  EXPECT_EQ(1, made.count());
  flushEvents();
  const QList<KxQMapCoordItem *> items = goalItems(scene);
  EXPECT_EQ(6000, items.size());
  QSet<KxQCoordDataSubject *> subjects;
  for (KxQMapCoordItem *item : items)
    subjects.insert(item->subject());
  EXPECT_EQ(6000, subjects.size());
  EXPECT_FALSE(subjects.contains(taken));
  EXPECT_TRUE(subjects.contains(added));
  EXPECT_EQ(1, scene.layerItems(-40).size());
  delete taken;
}

TEST(KxQMapScene, ALargeMapsGoalItemsMatchOnesMadeDirectlyAndFollowTheirPrefs)
{
  auto data = pointMap(100, 100000, 100000);
  QList<KxQGoalData *> goals;
  for (int i = 0; i < 6000; ++i)
  {
    // Labels of every length, so that a measure taken ahead must be right.
    goals.append(newGoal(QStringLiteral("Goal %1").arg(QString(i % 37, QLatin1Char('W'))) +
                             QString::number(i),
                         (i % 100) * 1000, (i / 100) * 1000));
    data->addObject(QStringLiteral("Goal"), goals.last(), false, KxQMapData::ACTIVE_OBJECTS);
  }
  data->setInitialized(true);
  KxQMap scene(data.get());
  ASSERT_TRUE(waitFor([&] { return scene.areMapItemsCreated(); }, 60000));
  flushEvents();
  QHash<KxQCoordDataSubject *, KxQMapCoordItem *> itemOf;
  for (KxQMapCoordItem *item : goalItems(scene))
    itemOf.insert(item->subject(), item);
  ASSERT_EQ(6000, itemOf.size());

  auto *prototype =
      qobject_cast<KxQMapCoordItem *>(data->prototypeMgr()->itemPrototype(QStringLiteral("Goal")));
  ASSERT_NE(nullptr, prototype);
  for (int i : {0, 1, 36, 37, 1234, 5999})
  {
    SCOPED_TRACE(i);
    std::unique_ptr<KxQMapCoordItem> direct(prototype->clone(goals.at(i)));
    direct->setPrefs(itemOf.value(goals.at(i))->prefs());
    direct->calcBoundingRect();
    EXPECT_EQ(direct->boundingRect(), itemOf.value(goals.at(i))->boundingRect());
  }

  KxQMapCoordItem *item = itemOf.value(goals.at(42));
  // The prefs' change reaches every item.
  item->prefs()->setColor(KxQMapItemUserPrefs::COLOR, QColor(12, 34, 56));
  flushEvents();
  for (KxQMapCoordItem *each : {item, itemOf.value(goals.at(5999))})
    EXPECT_EQ(QColor(12, 34, 56), each->realMapItem()->color());
}

TEST(KxQMapScene, ALargeMapsGoalItemsMadeOverLoopTurnsAreFoundAsAScanFindsThem)
{
  // Enough goals that the scene's tables grow for them while they are made.
  auto data = pointMap(100, 100000, 100000);
  for (int i = 0; i < 6000; ++i)
  {
    KxQGoalData *goal = newGoal(QStringLiteral("G%1").arg(i), (i % 100) * 1000, (i / 100) * 1000);
    goal->setInitialized(true);
    data->addObject(QStringLiteral("Goal"), goal, false, KxQMapData::ACTIVE_OBJECTS);
  }
  data->setInitialized(true);
  KxQMap scene(data.get());
  ASSERT_TRUE(waitFor([&] { return scene.areMapItemsCreated(); }, 60000));
  flushEvents();
  ASSERT_EQ(6000, goalItems(scene).size());
  ImageMapView view(&scene, 400, 400, 0.004);
  // A corner, a row's edge, the far corner past the goals, all of them.
  const KxQDoubleRect queries[] = {
      KxQDoubleRect(-1000, -1000, 1000, 1000), KxQDoubleRect(20500, 29900, 41500, 30100),
      KxQDoubleRect(98000, 58000, 120000, 70000), KxQDoubleRect(-10, -10, 200000, 200000)};
  for (const KxQDoubleRect &query : queries)
  {
    SCOPED_TRACE(query.minX);
    QSet<KxQMapCoordItem *> scanned;
    for (KxQMapCoordItem *each : goalItems(scene))
      if (each->intersects(query, &view, true))
        scanned.insert(each);
    const QList<KxQMapCoordItem *> found =
        scene.findAllIntersectingItems(&view, query, false, nullptr, false, false, -1);
    QSet<KxQMapCoordItem *> foundGoals;
    for (KxQMapCoordItem *each : found)
      if (each->type() == QStringLiteral("Goal"))
        foundGoals.insert(each);
    EXPECT_FALSE(scanned.isEmpty());
    EXPECT_EQ(scanned, foundGoals);
  }
}

TEST(KxQMapScene, RebindingAndADestroyedMapData)
{
  auto data = newMap();
  data->addObject(QStringLiteral("Goal"), newGoal(QStringLiteral("A"), 0, 0), false,
                  KxQMapData::ACTIVE_OBJECTS);
  data->setInitialized(true);
  KxQMap scene(data.get());
  ASSERT_TRUE(waitFor([&] { return scene.areMapItemsCreated(); }));
  ASSERT_EQ(1, goalItems(scene).size());
  scene.selectItem(goalItems(scene).first(), false);

  QSignalSpy selection(&scene, SIGNAL(selectionChanged()));
  QSignalSpy dataSet(&scene, SIGNAL(mapDataSet()));
  scene.setMapData(data.get(), KxQMap::CREATE_ALL);
  EXPECT_EQ(0, dataSet.count());
  scene.setMapData(nullptr, KxQMap::CREATE_ALL);
  EXPECT_EQ(1, dataSet.count());
  EXPECT_EQ(1, selection.count());
  EXPECT_EQ(0, scene.selectedCount());
  EXPECT_TRUE(scene.layerItems(10).isEmpty());

  scene.setMapData(data.get(), KxQMap::CREATE_ALL);
  ASSERT_TRUE(waitFor([&] { return scene.areMapItemsCreated(); }));
  EXPECT_EQ(1, scene.layerItems(10).size());

  data.reset();
  flushEvents();
  EXPECT_EQ(nullptr, scene.mapData());
  EXPECT_EQ(1, scene.layerItems(10).size()); // the items stay
  MessageCapture log(true);
  EXPECT_TRUE(scene.itemsOfType(QStringLiteral("Goal")).isEmpty());
  EXPECT_TRUE(log.contains("myMapDataPtr"));
}

TEST(KxQMapScene, EveryPointLiesInExactlyOneTile)
{
  struct Case
  {
    int maxX, maxY, rows, cols, threshold;
  };
  // Sizes whose cell width leaves a strip at the far edge; thresholds low
  // enough to make composites.
  const Case cases[] = {{1000, 777, 7, 5, 40}, {99, 2, 100, 100, 100}, {12345, 6789, 3, 3, 30}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.maxX);
    auto data = pointMap(3000, c.maxX, c.maxY);
    const QPolygon input = data->points("");
    KxQMap scene;
    ASSERT_TRUE(scene.setTileParameters(c.rows, c.cols, c.threshold, 3, 3, c.threshold));
    data->setInitialized(true);
    scene.setMapData(data.get(), KxQMap::CREATE_ALL);
    ASSERT_TRUE(waitFor([&] { return scene.areMapItemsCreated(); }));
    QPolygon tiled;
    int composites = 0;
    for (KxQMapItem *item : scene.layerItems(-70))
    {
      auto *tile = qobject_cast<KxQMapTile *>(item);
      ASSERT_NE(nullptr, tile);
      tiled += tile->points();
      if (qobject_cast<KxQMapTileComposite *>(tile))
        ++composites;
    }
    EXPECT_EQ(sorted(input), sorted(tiled));
    if (c.threshold < 100)
    {
      EXPECT_GT(composites, 0);
    }
  }
}

TEST(KxQMapScene, ReversedBoundsBuildNoGrid)
{
  auto data = pointMap(100, 500, 500);
  data->setMinPos(QPoint(600, 600), "");
  data->setMaxPos(QPoint(10, 10), "");
  data->setInitialized(true);
  MessageCapture log;
  KxQMap scene(data.get());
  ASSERT_TRUE(waitFor([&] { return scene.areMapItemsCreated(); }));
  EXPECT_TRUE(scene.layerItems(-70).isEmpty());
  EXPECT_TRUE(log.contains("reversed"));
}

TEST(KxQMapScene, DestroyDuringAYieldingBuildStopsItAndDeletesTheSceneLater)
{
  const BuildYields yields;
  auto data = pointMap(45000, 20000, 20000);
  data->setInitialized(true);
  QPointer<KxQMap> scene(new KxQMap());
  QTimer poll;
  int refused = 0;
  QObject::connect(&poll, &QTimer::timeout,
                   [&]
                   {
                     if (scene && !scene->isAwake() && refused == 0)
                     {
                       ++refused;
                       scene->destroy();
                     }
                   });
  poll.start(0);
  MessageCapture log;
  scene->setMapData(data.get(), KxQMap::CREATE_ALL);
  poll.stop();
  ASSERT_EQ(1, refused);
  ASSERT_FALSE(scene.isNull());
  EXPECT_TRUE(log.contains("cannot destroy sleeping map"));
  EXPECT_TRUE(log.contains("Delete requested while sleeping"));
  EXPECT_FALSE(scene->areMapItemsCreated());
  scene->destroy();
  ASSERT_TRUE(waitFor([&] { return scene.isNull(); }));
}

TEST(KxQMapScene, AClosedLargeMapsItemsGoOverLoopTurnsAndAllGo)
{
  auto data = pointMap(100, 100000, 100000);
  for (int i = 0; i < 6000; ++i)
    data->addObject(QStringLiteral("Goal"),
                    newGoal(QStringLiteral("G%1").arg(i), (i % 100) * 1000, (i / 100) * 1000),
                    false, KxQMapData::ACTIVE_OBJECTS);
  data->setInitialized(true);
  // Closed as a window closes its map, then deleted outright meanwhile as
  // a quit deletes what is left.
  for (const bool isDeletedMeanwhile : {false, true})
  {
    SCOPED_TRACE(isDeletedMeanwhile);
    const int itemsBefore = KxQMapItem::itemCount();
    QPointer<KxQMap> scene(new KxQMap(data.get()));
    ASSERT_TRUE(waitFor([&] { return scene->areMapItemsCreated(); }, 60000));
    flushEvents();
    QList<QPointer<KxQMapCoordItem>> items;
    for (KxQMapCoordItem *item : goalItems(*scene))
      items.append(item);
    ASSERT_EQ(6000, items.size());
    const int itemsMade = KxQMapItem::itemCount();
    {
      ImageMapView view(scene.data(), 400, 400, 0.004);
      view.render();
    }
    scene->destroy();
    // Some go at each loop turn, not all at once; the slices come from a
    // timer, so a turn may find nothing due yet (the bound catches a hang).
    int partTurns = 0;
    QElapsedTimer bound;
    bound.start();
    while (scene && !bound.hasExpired(60000))
    {
      QCoreApplication::processEvents();
      const int left = KxQMapItem::itemCount();
      if (scene && left < itemsMade)
        ++partTurns;
      if (isDeletedMeanwhile && partTurns == 1)
        delete scene.data();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_TRUE(scene.isNull());
    EXPECT_GE(partTurns, isDeletedMeanwhile ? 1 : 2);
    EXPECT_TRUE(
        std::all_of(items.begin(), items.end(), [](const auto &item) { return item.isNull(); }));
    EXPECT_LE(KxQMapItem::itemCount(), itemsBefore);
  }
}

TEST(KxQMapScene, ABigMapsDataGoesOverLoopTurnsListingNothingMeanwhile)
{
  // Destroyed as the last window of a map lets it go, then deleted outright
  // meanwhile as a quit deletes what is left.
  for (const bool isDeletedMeanwhile : {false, true})
  {
    SCOPED_TRACE(isDeletedMeanwhile);
    QPointer<KxQMapData> data(pointMap(100, 100000, 100000).release());
    QList<QPointer<KxQGoalData>> goals;
    for (int i = 0; i < 6000; ++i)
    {
      goals.append(newGoal(QStringLiteral("G%1").arg(i), (i % 100) * 1000, (i / 100) * 1000));
      data->addObject(QStringLiteral("Goal"), goals.last(), false, KxQMapData::ACTIVE_OBJECTS);
    }
    data->setInitialized(true);
    data->destroyLater();
    const auto goneCount = [&]
    {
      return int(
          std::count_if(goals.begin(), goals.end(), [](const auto &g) { return g.isNull(); }));
    };
    // The slices come from a timer: a turn may find nothing due yet.
    int partTurns = 0;
    QElapsedTimer bound;
    bound.start();
    while (data && !bound.hasExpired(60000))
    {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      if (!data)
        break;
      // The goals go before the map, over turns of their own.
      if (goneCount() > 0)
        ++partTurns;
      // What is left is listed no more: no reader meets a deleted goal.
      EXPECT_TRUE(data->objects(QStringLiteral("Goal"), KxQMapData::ACTIVE_OBJECTS).isEmpty());
      EXPECT_EQ(nullptr, data->findObject(QStringLiteral("G5999")));
      if (isDeletedMeanwhile && partTurns == 1)
        delete data.data();
    }
    ASSERT_TRUE(data.isNull());
    EXPECT_GE(partTurns, 1);
    EXPECT_EQ(goals.size(), goneCount());
  }
}

TEST(KxQMapScene, StoppingTheTileBuildWhileItYieldsKeepsTheBuilderUntilItReturns)
{
  const BuildYields yields;
  auto data = pointMap(45000, 20000, 20000);
  data->setInitialized(true);
  KxQMap scene;
  QTimer poll;
  int stops = 0;
  // While the build yields: stop it, and deliver deferred deletions there
  // (as a test's wait or a nested dialog does).
  QObject::connect(&poll, &QTimer::timeout,
                   [&]
                   {
                     if (!scene.isAwake() && stops == 0)
                     {
                       ++stops;
                       scene.stopTileCreator();
                       QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                     }
                   });
  poll.start(0);
  scene.setMapData(data.get(), KxQMap::CREATE_ALL);
  poll.stop();
  ASSERT_EQ(1, stops);
  EXPECT_FALSE(scene.areMapItemsCreated());
  kxqtest::flushEvents();
}

TEST(KxQMapScene, RebuildingTheTilesKeepsTheirNumber)
{
  auto data = pointMap(5000, 3000, 3000);
  data->setInitialized(true);
  KxQMap scene(data.get());
  ASSERT_TRUE(waitFor([&] { return scene.areMapItemsCreated(); }));
  flushEvents();
  const int tiles = KxQMapTile::tileCount();
  const int layerTiles = scene.layerItems(-70).size();
  ASSERT_GT(layerTiles, 0);
  for (int i = 0; i < 10; ++i)
  {
    scene.handleDataPointsChanged(KxQMapData::POINTS_CHANGED);
    flushEvents();
    EXPECT_EQ(tiles, KxQMapTile::tileCount());
    EXPECT_EQ(layerTiles, scene.layerItems(-70).size());
  }
}

namespace
{
/// Pose items stacked on one point, on the given layers.
struct Stack
{
  explicit Stack(const QList<int> &layers) : view(&scene, 200, 200, 0.1)
  {
    for (int layer : layers)
    {
      auto *pose = new KxQPoseData(0, KxQPoseData::HEADING_REQUIRED, false);
      pose->setPoint(0, 0);
      pose->setParent(&scene);
      pose->setInitialized(true);
      auto *item = new KxQMapPose(pose, nullptr, nullptr, layer);
      scene.addItem(item, layer);
      item->setVisible(true);
      items.append(item);
    }
    flushEvents();
  }

  KxQMap scene;
  ImageMapView view;
  QList<KxQMapPose *> items;
};
} // namespace

TEST(KxQMapScene, FindItemStepsDownTheStackAndKeepsTheUiLayerOnTop)
{
  Stack stack({5, 10, 15});
  const KxQDoubleRect at(-1, -1, 1, 1);
  QList<KxQMapItem *> found;
  KxQMapItem *next = stack.scene.findItem(&stack.view, at, false, false, nullptr, false);
  while (next != nullptr)
  {
    found.append(next);
    next = stack.scene.findItem(&stack.view, at, false, false, next, false);
  }
  ASSERT_EQ(3, found.size());
  EXPECT_EQ(stack.items.at(2), found.at(0));
  EXPECT_EQ(stack.items.at(1), found.at(1));
  EXPECT_EQ(stack.items.at(0), found.at(2));

  Stack withUi({5, 10, KxQ::UI_LAYER});
  KxQMapItem *top = withUi.items.at(2);
  EXPECT_EQ(top, withUi.scene.findItem(&withUi.view, at, false, false, nullptr, false));
  EXPECT_EQ(top, withUi.scene.findItem(&withUi.view, at, false, false, withUi.items.at(0), false));
  withUi.view.setLayerPickable(KxQ::UI_LAYER, false);
  EXPECT_EQ(withUi.items.at(1),
            withUi.scene.findItem(&withUi.view, at, false, false, nullptr, false));
}

TEST(KxQMapScene, RubberBandSelection)
{
  Stack stack({5, 10, 15, 20});
  // Item 3 is moved out of the band.
  auto *outside = qobject_cast<KxQPoseData *>(stack.items.at(3)->subject());
  outside->setPoint(5000, 5000);
  flushEvents();
  stack.scene.selectItem(stack.items.at(3), false);
  stack.scene.selectItem(stack.items.at(1), false);
  QSignalSpy changed(&stack.scene, SIGNAL(selectionChanged()));

  const KxQDoubleRect band(-1000, -1000, 1000, 1000);
  EXPECT_EQ(2, stack.scene.selectItemsInRect(&stack.view, band, false, false));
  EXPECT_EQ(1, changed.count());
  // New items follow the nearest selected item before them in drawing order.
  const QList<KxQMapCoordItem *> expected{stack.items.at(0), stack.items.at(1), stack.items.at(2)};
  EXPECT_EQ(expected, stack.scene.selectedItems());
  EXPECT_FALSE(stack.items.at(3)->isSelected());

  EXPECT_EQ(0, stack.scene.selectItemsInRect(&stack.view, band, false, false));
  EXPECT_EQ(2, changed.count()); // once, even when nothing changed
}

namespace
{
struct SceneDataCounter : KxQMapItemVisitor
{
  void visit(KxQMapItem *) override { ++items; }
  void visitTile(KxQMapTile *) override { ++tiles; }
  int items = 0;
  int tiles = 0;
};
} // namespace

TEST(KxQMapScene, DataLinesBecomeTilesAndEditableItems)
{
  for (bool readOnly : {false, true})
  {
    SCOPED_TRACE(readOnly);
    auto data = pointMap(10, 5000, 5000);
    for (int i = 0; i < 3; ++i)
      data->addObject(QStringLiteral("DataLine"),
                      new KxQLineData(QPoint(i * 1000, 0), QPoint(i * 1000 + 500, 800)), false,
                      KxQMapData::ACTIVE_OBJECTS);
    data->setDataLinesReadOnly(readOnly);
    data->setInitialized(true);
    KxQMap scene(data.get());
    ASSERT_TRUE(waitFor([&] { return scene.areMapItemsCreated(); }));
    int tilePoints = 0;
    for (KxQMapItem *tile : scene.layerItems(-30))
      tilePoints += qobject_cast<KxQMapTile *>(tile)->pointCount();
    EXPECT_EQ(6, tilePoints);
    EXPECT_EQ(readOnly ? 0 : 3, scene.layerItems(-40).size());
    SceneDataCounter counter;
    scene.visitItems(&counter, KxQ::NULL_LAYER_ID);
    EXPECT_EQ(readOnly ? 0 : 3, counter.items);
    EXPECT_EQ(scene.layerItems(-30).size() + scene.layerItems(-70).size(), counter.tiles);
    EXPECT_EQ(QString(""), scene.scanTypeOfLayer(-40));
    EXPECT_TRUE(scene.scanTypeOfLayer(0).isNull());
  }
}

TEST(KxQMapScene, EditableDataLinesDrawFromTilesAtCoarseZoomAndFollowEdits)
{
  auto data = pointMap(10, 100000, 100000);
  // A line across the map, and two short ones.
  const QList<QLine> lines{QLine(5000, 5000, 95000, 62000), QLine(20000, 80000, 23000, 80000),
                           QLine(70000, 20000, 70000, 30000)};
  QList<KxQLineData *> objects;
  for (const QLine &l : lines)
  {
    objects.append(new KxQLineData(l.p1(), l.p2()));
    data->addObject(QStringLiteral("DataLine"), objects.last(), false, KxQMapData::ACTIVE_OBJECTS);
  }
  data->setInitialized(true);
  KxQMap scene(data.get());
  ASSERT_TRUE(waitFor([&] { return scene.areMapItemsCreated(); }));
  ImageMapView coarse(&scene, 500, 500, 0.005);
  coarse.setZoomAndCenter(QPointF(50000, 50000), 0.005);
  ImageMapView fine(&scene, 300, 300, 0.5);
  fine.setZoomAndCenter(QPointF(21500, 80000), 0.5);
  EXPECT_TRUE(scene.drawsDataLinesFromTiles(&coarse, 2));
  EXPECT_FALSE(scene.drawsDataLinesFromTiles(&fine, 2));
  EXPECT_FALSE(scene.drawsDataLinesFromTiles(&coarse, 1)) << "printing draws the items";

  // A dark pixel at the map point or next to it.
  auto isDark = [&coarse](double x, double y)
  {
    const QPoint p = coarse.mapPointToScreen(QPointF(x, y)).toPoint();
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
      {
        const QColor c = coarse.myImage.pixelColor(p.x() + dx, p.y() + dy);
        if (c.red() < 100 && c.green() < 100 && c.blue() < 100)
          return true;
      }
    return false;
  };
  // Every line shows from the tiles, the one across the map all along.
  coarse.render();
  for (const QLine &l : lines)
    for (double t : {0.1, 0.35, 0.5, 0.65, 0.9})
      EXPECT_TRUE(isDark(l.x1() + t * l.dx(), l.y1() + t * l.dy()))
          << l.x1() << "," << l.y1() << " at " << t;
  fine.render();
  EXPECT_EQ(QColor(Qt::black), fine.pixelAt(21500, 80000));

  // A line moved at fine zoom shows where it went at coarse zoom, before
  // and after its tiles follow; the tiles of the other lines stay.
  const QList<KxQMapTile *> before = scene.dataLineTiles();
  objects.at(1)->setPoints(QPoint(20000, 90000), QPoint(23000, 90000));
  ASSERT_TRUE(waitFor(
      [&]
      { return scene.dataLineTiles() != before && scene.drawsDataLinesFromTiles(&coarse, 2); }));
  coarse.render();
  EXPECT_TRUE(isDark(21500, 90000));
  EXPECT_FALSE(isDark(21500, 80000));
  int kept = 0;
  for (KxQMapTile *tile : scene.dataLineTiles())
    kept += before.contains(tile) ? 1 : 0;
  EXPECT_GE(kept, scene.dataLineTiles().size() - 2);
  EXPECT_LT(kept, scene.dataLineTiles().size());

  // A line taken out and one added.
  ASSERT_TRUE(data->takeObject(objects.at(2), false, KxQMapData::ACTIVE_OBJECTS));
  data->addObject(QStringLiteral("DataLine"),
                  new KxQLineData(QPoint(40000, 40000), QPoint(40000, 50000)), false,
                  KxQMapData::ACTIVE_OBJECTS);
  auto isShown = [&scene](KxQCoordDataSubject *subject)
  {
    for (KxQMapItem *item : scene.layerItems(-40))
      if (qobject_cast<KxQMapCoordItem *>(item)->subject() == subject)
        return true;
    return false;
  };
  ASSERT_TRUE(waitFor(
      [&]
      {
        return scene.layerItems(-40).size() == 3 && !isShown(objects.at(2)) &&
               scene.drawsDataLinesFromTiles(&coarse, 2);
      }));
  // (A new line is selected, and drawn as such: here as the others.)
  scene.clearSelection(false);
  coarse.render();
  EXPECT_FALSE(isDark(70000, 25000));
  EXPECT_TRUE(isDark(40000, 45000));
  delete objects.at(2);

  // The items still answer for the lines: a band over the map selects all.
  scene.clearSelection(false);
  EXPECT_EQ(3, scene.selectItemsInRect(&coarse, KxQDoubleRect(0, 0, 100000, 100000), false, true));
  EXPECT_EQ(3, scene.selectedCount());
}

TEST(KxQMapScene, TileParametersBelowTheirMinimumAreRefused)
{
  const int cases[][6] = {{2, 100, 100, 3, 3, 100},   {100, 2, 100, 3, 3, 100},
                          {100, 100, 0, 3, 3, 100},   {100, 100, 100, 2, 3, 100},
                          {100, 100, 100, 3, 2, 100}, {100, 100, 100, 3, 3, 0}};
  KxQMap scene;
  for (const auto &c : cases)
  {
    MessageCapture log(true);
    EXPECT_FALSE(scene.setTileParameters(c[0], c[1], c[2], c[3], c[4], c[5]));
    EXPECT_TRUE(log.contains("MIN_TILE_ROW_COUNT"));
  }
  EXPECT_TRUE(scene.setTileParameters(3, 3, 1, 3, 3, 1));
}

TEST(KxQMapScene, ManyLinesAreCutOffTheGuiThreadAndReadOnlyTilesMadeOnlyWhereDrawn)
{
  const int lineCount = 20000;
  auto tilePoints = [](const QList<KxQMapItem *> &tiles)
  {
    int points = 0;
    for (KxQMapItem *tile : tiles)
      points += qobject_cast<KxQMapTile *>(tile)->pointCount();
    return points;
  };
  auto lineTilePoints = [](const KxQMap &scene)
  {
    int points = 0;
    for (KxQMapTile *tile : scene.dataLineTiles())
      points += tile->pointCount();
    return points;
  };
  for (const bool readOnly : {false, true})
  {
    SCOPED_TRACE(readOnly);
    auto data = pointMap(10, 100000, 100000);
    QList<KxQLineData *> lines;
    for (int i = 0; i < lineCount; ++i)
    {
      const QPoint from((i % 200) * 500, (i / 200) * 1000);
      lines.append(new KxQLineData(from, from + QPoint(400, 700)));
      data->addObject(QStringLiteral("DataLine"), lines.last(), false, KxQMapData::ACTIVE_OBJECTS);
    }
    data->setDataLinesReadOnly(readOnly);
    data->setInitialized(true);
    KxQMap scene(data.get());
    ImageMapView coarse(&scene, 400, 400, 0.004);
    coarse.setZoomAndCenter(QPointF(50000, 50000), 0.004);
    if (readOnly)
    {
      EXPECT_EQ(2 * lineCount, tilePoints(scene.layerItems(-30)));
      EXPECT_TRUE(scene.dataLineTiles().isEmpty());
      continue;
    }
    // Editable: no read-only tiles for a view that does not draw them; the
    // cut comes back from its worker, every line in at least one piece.
    EXPECT_TRUE(scene.layerItems(-30).isEmpty());
    ASSERT_TRUE(waitFor([&] { return scene.drawsDataLinesFromTiles(&coarse, 2); }, 60000));
    const int cutPoints = lineTilePoints(scene);
    EXPECT_GE(cutPoints, 2 * lineCount);
    EXPECT_LT(cutPoints, 4 * lineCount);

    // A line taken away: the tiles follow once the new cut is back.
    ASSERT_TRUE(waitFor([&] { return scene.areMapItemsCreated(); }, 60000));
    ASSERT_TRUE(data->takeObject(lines.first(), false, KxQMapData::ACTIVE_OBJECTS));
    ASSERT_TRUE(waitFor(
        [&]
        { return scene.drawsDataLinesFromTiles(&coarse, 2) && lineTilePoints(scene) < cutPoints; },
        60000));
    EXPECT_GE(lineTilePoints(scene), 2 * (lineCount - 1));
    delete lines.first();

    // A view that draws the lines from the read-only tiles has them made.
    ImageMapView fleetLike(&scene, 400, 400, 0.004, 1);
    ASSERT_TRUE(waitFor([&] { return !scene.layerItems(-30).isEmpty(); }));
    EXPECT_EQ(2 * (lineCount - 1), tilePoints(scene.layerItems(-30)));
  }
}

TEST(KxQMapScene, ALargeMapsDataLinesGetItemsOnlyWhereTheUserReachesThem)
{
  // Short lines on a grid: line i starts at ((i % 200) * 500, (i / 200) * 1000).
  const int lineCount = 20000;
  auto data = pointMap(10, 100000, 100000);
  QList<KxQLineData *> lines;
  for (int i = 0; i < lineCount; ++i)
  {
    const QPoint from((i % 200) * 500, (i / 200) * 1000);
    lines.append(new KxQLineData(from, from + QPoint(400, 700)));
    data->addObject(QStringLiteral("DataLine"), lines.last(), false, KxQMapData::ACTIVE_OBJECTS);
  }
  data->setInitialized(true);
  KxQMap scene(data.get());
  ImageMapView coarse(&scene, 400, 400, 0.004);
  coarse.setZoomAndCenter(QPointF(50000, 50000), 0.004);
  ImageMapView fine(&scene, 300, 300, 0.5);
  fine.setZoomAndCenter(QPointF(10200, 30350), 0.5);
  ASSERT_TRUE(waitFor(
      [&] { return scene.areMapItemsCreated() && !scene.dataLineTiles().isEmpty(); }, 60000));
  auto middle = [&lines](int i)
  {
    const QLine l(lines.at(i)->startPoint(), lines.at(i)->endPoint());
    return QPointF(l.center());
  };
  auto around = [](const QPointF &p, double r)
  { return KxQDoubleRect(p.x() - r, p.y() - r, p.x() + r, p.y() + r); };
  auto subjectOf = [](KxQMapItem *item)
  {
    auto *coordItem = qobject_cast<KxQMapCoordItem *>(item);
    return coordItem ? coordItem->subject() : nullptr;
  };
  auto isDark = [](ImageMapView &view, const QPointF &at)
  {
    const QPoint p = view.mapPointToScreen(at).toPoint();
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (view.myImage.pixelColor(p.x() + dx, p.y() + dy).value() < 100)
          return true;
    return false;
  };

  // No item per line, yet every line shows, at fine zoom as at coarse.
  EXPECT_TRUE(scene.layerItems(-40).isEmpty());
  fine.render();
  EXPECT_TRUE(isDark(fine, middle(6020)));
  EXPECT_FALSE(isDark(fine, QPointF(10300, 30100)));
  coarse.render();
  EXPECT_TRUE(isDark(coarse, middle(19999)));

  // A pick on a line gets that line's item, one beside it none; a band
  // selects the lines wholly inside it; an id finds its line.
  KxQMapItem *picked =
      scene.findItem(&fine, around(middle(6020), 10), false, false, nullptr, false);
  EXPECT_EQ(lines.at(6020), subjectOf(picked));
  EXPECT_EQ(nullptr,
            scene.findItem(&fine, around(QPointF(10300, 30100), 10), false, false, nullptr, false));
  EXPECT_LE(scene.layerItems(-40).size(), 4);
  EXPECT_EQ(4,
            scene.selectItemsInRect(&fine, KxQDoubleRect(9900, 29900, 11000, 31800), false, true));
  QSet<KxQCoordDataSubject *> selected;
  for (KxQCoordDataSubject *subject : scene.selectedSubjects())
    selected.insert(subject);
  EXPECT_EQ(
      (QSet<KxQCoordDataSubject *>{lines.at(6020), lines.at(6021), lines.at(6220), lines.at(6221)}),
      selected);
  EXPECT_EQ(lines.at(77), subjectOf(scene.findItemById(lines.at(77)->objectId())));

  // A selected line is moved, deselected, and outlives the items that many
  // later picks leave behind: its move undone shows where it went back.
  ImageMapView there(&scene, 300, 300, 0.5);
  there.setZoomAndCenter(QPointF(50200, 20200), 0.5);
  auto shows = [&](ImageMapView &view, const QPointF &at)
  {
    flushEvents();
    view.render();
    return isDark(view, at);
  };
  const QPoint start = lines.at(6020)->startPoint();
  const QPoint end = lines.at(6020)->endPoint();
  const QPointF oldMiddle = middle(6020);
  lines.at(6020)->setPoints(QPoint(50100, 20100), QPoint(50300, 20300));
  scene.clearSelection(false);
  ASSERT_TRUE(waitFor(
      [&] { return shows(there, QPointF(50200, 20200)) && !shows(fine, oldMiddle); }, 20000));
  for (int i = 0; i < 1500; ++i)
    EXPECT_EQ(lines.at(i), subjectOf(scene.findItem(&fine, around(middle(i), 10), false, false,
                                                    nullptr, false)));
  flushEvents();
  EXPECT_LT(scene.layerItems(-40).size(), 1200);
  lines.at(6020)->setPoints(start, end);
  EXPECT_TRUE(waitFor(
      [&] { return shows(fine, oldMiddle) && !shows(there, QPointF(50200, 20200)); }, 20000));
  // A line whose item went is found again.
  EXPECT_EQ(lines.at(0),
            subjectOf(scene.findItem(&fine, around(middle(0), 10), false, false, nullptr, false)));
}

// Loaded lines, most of them short, 30 long ones through one point on a
// cell edge of the line tiles: a pick finds a line exactly where one meets
// its rect, and makes the item of that line only.
TEST(KxQMapScene, ALargeMapsPickFindsTheLinesUnderItAndMakesOneItem)
{
  const int lineCount = 20000;
  const QString type = QStringLiteral("DataLine");
  auto data = pointMap(10, 100000, 100000);
  // The tiles cut 0..100000 into 16 cells of 6251 each way.
  const QPoint hub(5 * 6251, 10 * 6251);
  QVector<QLine> segments;
  for (int i = 0; i < 30; ++i)
  {
    const double angle = M_PI * i / 30;
    const QPoint reach(int(30000 * std::cos(angle)), int(30000 * std::sin(angle)));
    segments.append(QLine(hub - reach, hub + reach));
  }
  std::mt19937 random(11);
  std::uniform_int_distribution<int> coord(0, 100000);
  std::uniform_int_distribution<int> offset(-3000, 3000);
  while (segments.size() < lineCount)
  {
    const QPoint from(coord(random), coord(random));
    segments.append(QLine(from, from + QPoint(offset(random), offset(random))));
  }
  data->addDataLines(type, segments);
  data->setInitialized(true);
  KxQMap scene(data.get());
  ImageMapView fine(&scene, 300, 300, 0.5);
  fine.setZoomAndCenter(QPointF(hub), 0.5);
  ASSERT_TRUE(
      waitFor([&] { return scene.areMapItemsCreated() && scene.drawsDataLinesFromTiles(&fine, 2); },
              60000));
  auto around = [](const QPointF &p, double r)
  { return KxQDoubleRect(p.x() - r, p.y() - r, p.x() + r, p.y() + r); };
  auto meets = [](const QLine &line, const KxQDoubleRect &rect)
  {
    QPointF a(line.p1());
    QPointF b(line.p2());
    return KxQ::clipLineToRect(a, b, rect) != KxQ::CLIP_OUTSIDE;
  };
  auto lineOf = [](KxQMapItem *item)
  {
    auto *coordItem = qobject_cast<KxQMapCoordItem *>(item);
    auto *line = qobject_cast<KxQLineData *>(coordItem ? coordItem->subject() : nullptr);
    return line != nullptr ? QLine(line->startPoint(), line->endPoint()) : QLine();
  };

  // Thirty lines cross under the pick: one item, found again by the next.
  KxQMapItem *first = scene.findItem(&fine, around(QPointF(hub), 10), false, false, nullptr, false);
  ASSERT_NE(nullptr, first);
  EXPECT_TRUE(segments.mid(0, 30).contains(lineOf(first)));
  EXPECT_EQ(1, scene.layerItems(-40).size());
  EXPECT_EQ(first, scene.findItem(&fine, around(QPointF(hub), 10), false, false, nullptr, false));
  EXPECT_EQ(1, scene.layerItems(-40).size());

  // Picks over the map, some on the cells' edges: a line is found where
  // one meets the rect, and the one found does.
  std::vector<QPointF> places;
  for (int i = 0; i < 200; ++i)
    places.emplace_back(coord(random), coord(random));
  for (int k = 1; k < 16; ++k)
    places.emplace_back(k * 6251, coord(random));
  for (int k = 1; k < 16; ++k)
    places.emplace_back(coord(random), k * 6251);
  int found = 0;
  for (const QPointF &place : places)
  {
    const KxQDoubleRect rect = around(place, 40);
    const bool isUnder = std::any_of(segments.cbegin(), segments.cend(),
                                     [&](const QLine &line) { return meets(line, rect); });
    KxQMapItem *item = scene.findItem(&fine, rect, false, false, nullptr, false);
    EXPECT_EQ(isUnder, item != nullptr) << place.x() << "," << place.y();
    if (item != nullptr)
    {
      ++found;
      EXPECT_TRUE(meets(lineOf(item), rect));
    }
  }
  // Both kinds of place were asked.
  EXPECT_GT(found, 10);
  EXPECT_LT(found, int(places.size()) - 10);
}

// The lines of a load, kept by the map as segments: picks, a band, a move
// and its undo make objects of the lines they reach, and of no other.
TEST(KxQMapScene, ALargeMapsLoadedLinesBecomeObjectsOnlyWhereTheUserReachesThem)
{
  const int lineCount = 20000;
  const QString type = QStringLiteral("DataLine");
  auto data = pointMap(10, 100000, 100000);
  QVector<QLine> segments;
  for (int i = 0; i < lineCount; ++i)
  {
    const QPoint from((i % 200) * 500, (i / 200) * 1000);
    segments.append(QLine(from, from + QPoint(400, 700)));
  }
  data->addDataLines(type, segments);
  data->setInitialized(true);
  KxQMap scene(data.get());
  ImageMapView fine(&scene, 300, 300, 0.5);
  fine.setZoomAndCenter(QPointF(10200, 30350), 0.5);
  ASSERT_TRUE(waitFor(
      [&] { return scene.areMapItemsCreated() && !scene.dataLineTiles().isEmpty(); }, 60000));
  auto around = [](const QPointF &p, double r)
  { return KxQDoubleRect(p.x() - r, p.y() - r, p.x() + r, p.y() + r); };
  auto subjectOf = [](KxQMapItem *item)
  {
    auto *coordItem = qobject_cast<KxQMapCoordItem *>(item);
    return qobject_cast<KxQLineData *>(coordItem ? coordItem->subject() : nullptr);
  };
  // Lines made into objects are the map's children.
  const int before =
      data->findChildren<KxQLineData *>(QString(), Qt::FindDirectChildrenOnly).size();
  auto made = [&]
  {
    return data->findChildren<KxQLineData *>(QString(), Qt::FindDirectChildrenOnly).size() - before;
  };

  KxQLineData *picked = subjectOf(scene.findItem(
      &fine, around(QPointF(segments.at(6020).center()), 10), false, false, nullptr, false));
  ASSERT_NE(nullptr, picked);
  EXPECT_EQ(segments.at(6020), QLine(picked->startPoint(), picked->endPoint()));
  EXPECT_EQ(picked, data->dataLineObject(type, 6020));
  EXPECT_EQ(4,
            scene.selectItemsInRect(&fine, KxQDoubleRect(9900, 29900, 11000, 31800), false, true));
  EXPECT_EQ(picked, subjectOf(scene.findItemById(picked->objectId())));
  EXPECT_LE(made(), 8);

  // Moved and moved back, the line's tiles follow; the others stay bare.
  const QPoint start = picked->startPoint();
  const QPoint end = picked->endPoint();
  picked->setPoints(QPoint(50100, 20100), QPoint(50300, 20300));
  EXPECT_EQ(QLine(50100, 20100, 50300, 20300), data->dataLineSegments(type).at(6020));
  picked->setPoints(start, end);
  EXPECT_EQ(segments, data->dataLineSegments(type));
  EXPECT_FALSE(data->isDataLineListMade(type));
  EXPECT_LE(made(), 8);
}
