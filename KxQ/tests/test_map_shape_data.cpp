// Pose lists and the other shape data subjects, their map file lines,
// the composite tiles, the editor preferences and the item updaters.

#include "KxQMapLineTestUtil.h"
#include "KxQMapTestView.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQPolyData.h"
#include "KxQCore/KxQPolyPlusPoseData.h"
#include "KxQCore/KxQPolyPoseData.h"
#include "KxQCore/KxQPose3dData.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQCore/KxQReadingsTypeRegistry.h"
#include "KxQCore/KxQRectData.h"
#include "KxQCore/KxQmPruvIntersectionSetData.h"
#include "KxQMap/KxQCairnInfoPolyPoses.h"
#include "KxQMap/KxQGroupData.h"
#include "KxQMap/KxQKestrixMapFromFileProducer.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapGroup.h"
#include "KxQMap/KxQMapGroupUpdater.h"
#include "KxQMap/KxQMapItemEditorUserPrefs.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapPolyItemUpdater.h"
#include "KxQMap/KxQMapPolyLine.h"
#include "KxQMap/KxQMapPose.h"
#include "KxQMap/KxQMapPoseUpdater.h"
#include "KxQMap/KxQMapRect.h"
#include "KxQMap/KxQMapRectUpdater.h"
#include "KxQMap/KxQMapTileComposite.h"
#include "KxQMap/KxQMapUserPrefs.h"
#include "KxQMap/KxQmPruvClusterData.h"
#include "KxQTaskModel/KxQMacroTemplateTaskData.h"
#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>

using kxqtest::flushEvents;
using kxqtest::MessageCapture;

// ---------------------------------------------------------------- subjects

TEST(KxQPolyPoseData, PointsMirrorThePosesCutToWholeMillimetres)
{
  KxQPolyPoseData poses;
  poses.setPoses({KxPose(10.7, -3.9, 45), KxPose(-2.5, 7.25, -90)});
  EXPECT_EQ(QPolygon(QVector<QPoint>{QPoint(10, -3), QPoint(-2, 7)}), poses.points());
  poses.moveBy(0.5, 0.5);
  const std::vector<KxPose> moved = poses.poses();
  EXPECT_DOUBLE_EQ(11.2, moved[0].getX());
  EXPECT_DOUBLE_EQ(-3.4, moved[0].getY());
  EXPECT_DOUBLE_EQ(45, moved[0].getTh());
  EXPECT_EQ(QPolygon(QVector<QPoint>{QPoint(11, -3), QPoint(-2, 7)}), poses.points());

  QTransform turn;
  turn.rotate(90);
  poses.transform(turn, false);
  EXPECT_NEAR(135, poses.poses()[0].getTh(), 1e-6);

  poses.setPoints({QPoint(1, 2), QPoint(3, 4), QPoint(5, 6)});
  ASSERT_EQ(3u, poses.poses().size());
  EXPECT_EQ(0.0, poses.poses()[2].getTh());
  EXPECT_EQ(5.0, poses.poses()[2].getX());

  std::unique_ptr<KxQCoordDataSubject> copy(poses.clone(nullptr));
  ASSERT_NE(nullptr, qobject_cast<KxQPolyPoseData *>(copy.get()));
  EXPECT_EQ(3u, qobject_cast<KxQPolyPoseData *>(copy.get())->poses().size());
  MessageCapture log;
  KxQPolyPlusPoseData other;
  poses.copyDataTo(&other, nullptr);
  EXPECT_EQ(1, log.count("polyTarget != NULL"));
  EXPECT_EQ(0, other.pointCount());
}

TEST(KxQPolyPlusPoseZData, ChangeZMovesReadingsAlongTheirRays)
{
  struct Case
  {
    double from, to;
    QPoint expected;
  };
  const Case cases[] = {{2000, 3000, QPoint(1500, 0)},
                        {2000, 2000.000000001, QPoint(1000, 0)},
                        {0, 3000, QPoint(1000, 0)},
                        {2000, -1000, QPoint(1000, 0)},
                        {2000, 0, QPoint(1000, 0)}};
  for (const Case &c : cases)
  {
    KxQPolyPlusPoseZData readings;
    readings.setPose(KxPose(0, 0, 0));
    readings.setPoints({QPoint(1000, 0)});
    readings.setZ(c.from);
    readings.changeZ(c.to);
    EXPECT_EQ(c.expected, readings.points().value(0)) << c.from << " -> " << c.to;
    EXPECT_EQ(c.to, readings.z());
  }
  KxQPose3dData pose(0, KxQPoseData::HEADING_NEVER, false);
  pose.setPoint3d(0, 0, 0);
  pose.setPose3d(0, 0, 2999, 0);
  EXPECT_EQ(2999, pose.z());
}

TEST(KxQmPruvClusterData, ToolTipCountsTheRegisteredIntersectionSets)
{
  KxQReadingsTypeRegistry::registerIntSetTypeName(QStringLiteral("TestCluster"),
                                                  QStringLiteral("TestSet"));
  EXPECT_EQ(QStringLiteral("TestSet0000012"),
            KxQReadingsTypeRegistry::makeObjectName(QStringLiteral("TestSet"), 12));
  auto map = std::make_unique<KxQMapData>(QStringLiteral("clusters"), nullptr);
  auto *cluster = new KxQmPruvClusterData();
  cluster->setType(QStringLiteral("TestCluster"));
  cluster->setTag(QStringLiteral("K1"));
  map->addObject(QStringLiteral("TestCluster"), cluster, false, 0);
  cluster->setIntersectionSets({3, 12});
  EXPECT_EQ(QStringLiteral("K1:\n    z = 0 density = 0"), cluster->clusterToolTipText());
  for (int n : {3, 12})
  {
    auto *set = new KxQmPruvIntersectionSetData();
    set->setType(QStringLiteral("TestSet"));
    set->setTag(KxQReadingsTypeRegistry::makeObjectName(QStringLiteral("TestSet"), n));
    set->setPoints3d({QVector3D(1, 1, 1), QVector3D(2, 2, 2)});
    map->addObject(QStringLiteral("TestSet"), set, false, 0);
  }
  cluster->setDensity(0.5);
  EXPECT_EQ(QStringLiteral("K1:\n    z = 0 density = 0.5 pointCount = 4"),
            cluster->clusterToolTipText());
  KxQReadingsTypeRegistry::unregisterIntSetTypeName(QStringLiteral("TestCluster"));
  map.reset();
  flushEvents();
}

TEST(KxQCairnInfoPolyPoses, PoseListsSurviveAMapFile)
{
  fwtest::TempDir dir;
  fwtest::MapRecipe recipe;
  recipe.points = 50;
  recipe.objects = 4;
  recipe.clientForm = true;
  recipe.macroParamListName = KxQMacroTemplateTaskData::paramListName().toStdString();
  std::string text = fwtest::generateMap(recipe);
  const std::string extra = "MapInfo: PolyPosesType \"Name=Route\"\n"
                            "Cairn: Route 0 0 0.000000 \"\" ICON \"R1\" -300 200 100 400\n"
                            "CairnInfo: PolyPoses \"R1\" 2 100 200 45.5 -300 400 190\n";
  text.insert(text.find("Laser_1_LINES"), extra);
  const std::string path = dir.write("poses.map", text);
  auto *producer = new KxQKestrixMapFromFileProducer(1, QString::fromStdString(path), QString(),
                                                     QString(), true);
  std::unique_ptr<KxQKestrixMapFromFileProducer> owner(producer);
  producer->startProduction();
  QPointer<KxQMapData> map = producer->mapData();
  ASSERT_NE(nullptr, map);
  QSignalSpy read(map.data(), SIGNAL(readComplete(bool, QString)));
  QSignalSpy saved(map.data(), SIGNAL(saveComplete(bool, QString)));
  ASSERT_TRUE(kxqtest::waitFor([&]() { return read.count() > 0; }));
  ASSERT_TRUE(read.at(0).at(0).toBool()) << read.at(0).at(1).toString().toStdString();
  auto *route = qobject_cast<KxQPolyPoseData *>(map->findObject(QStringLiteral("R1")));
  ASSERT_NE(nullptr, route);
  const std::vector<KxPose> poses = route->poses();
  ASSERT_EQ(2u, poses.size());
  EXPECT_EQ(45.5, poses[0].getTh());
  EXPECT_EQ(-170.0, poses[1].getTh());
  EXPECT_EQ(QPoint(-300, 400), route->points().value(1));

  map->setEdited(true);
  map->saveAs(QString::fromStdString(dir.file("back.map")), QString(), QString(), true);
  ASSERT_TRUE(kxqtest::waitFor([&]() { return saved.count() > 0; }));
  ASSERT_TRUE(saved.at(0).at(0).toBool()) << saved.at(0).at(1).toString().toStdString();
  const std::string back = fwtest::readAll(dir.file("back.map"));
  EXPECT_NE(std::string::npos,
            back.find("CairnInfo: PolyPoses \"R1\" 2 100 200 45.5 -300 400 -170.0\n"))
      << back;
  owner.reset();
  KxQEnv::getIt()->deleteMapData(map->mapId());
  flushEvents();
}

TEST(KxQCairnInfoPolyPoses, BadLinesChangeNothing)
{
  auto map = std::make_unique<KxQMapData>(QStringLiteral("bad"), nullptr);
  auto *route = new KxQPolyPoseData();
  route->setTag(QStringLiteral("R1"));
  route->setType(QStringLiteral("PolyPoses"));
  map->addObject(QStringLiteral("PolyPoses"), route, false, 0);
  route->setPoses({KxPose(1, 1, 0)});
  KxQCairnInfoPolyPoses info(map.get(), "PolyPoses", "CairnInfo");
  for (const char *line : {"PolyPoses \"R1\" 2 1 2 3", "PolyPoses \"R1\" 1 1 x 3",
                           "PolyPoses \"R1\" -1", "PolyPoses \"R1\" 999999999 1 2 3"})
  {
    MessageCapture log;
    EXPECT_EQ(2, info.process(kxqtest::lineOf(QString::fromLatin1(line)).get())) << line;
    ASSERT_EQ(1u, route->poses().size()) << line;
  }
  map.reset();
  flushEvents();
}

// ---------------------------------------------------------------- tiles

TEST(KxQMapTileComposite, EveryPointInExactlyOneSubTile)
{
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(-50000, 50000);
  const int count = 1000000;
  auto *tile = new KxQMapTile(KxQDoubleRect(-50000, -50000, 50000, 50000), 1, -60, QString());
  QPolygon all;
  all.reserve(count);
  for (int i = 0; i < count; ++i)
  {
    const QPoint p(coordinate(random), coordinate(random));
    all.append(p);
    tile->addPoint(p, false);
  }
  tile->finishPoints();
  KxQMapTileComposite composite(tile, 3, 3, 100);
  delete tile;
  composite.finishPoints();
  EXPECT_EQ(count, composite.pointCount());

  // Counted over the leaves, every point is held exactly once.
  std::function<int(KxQMapTile *)> leafPoints = [&](KxQMapTile *t)
  {
    auto *c = dynamic_cast<KxQMapTileComposite *>(t);
    if (c == nullptr)
      return t->pointCount();
    int sum = 0;
    for (KxQMapTile *sub : c->subTiles())
      sum += leafPoints(sub);
    return sum;
  };
  EXPECT_EQ(count, leafPoints(&composite));
  const QPolygon inside =
      composite.pointsInRect(KxQDoubleRect(-60000, -60000, 60000, 60000), false);
  EXPECT_EQ(count, inside.size());

  // Hide a part and restore it.
  const QPolygon some = all.mid(0, 1000);
  EXPECT_EQ(1000, composite.hidePoints(some));
  EXPECT_EQ(1000, composite.erasedPoints().size());
  EXPECT_EQ(1000, composite.restorePoints(some));
  EXPECT_EQ(0, composite.erasedPoints().size());
  EXPECT_EQ(count,
            composite.pointsInRect(KxQDoubleRect(-60000, -60000, 60000, 60000), false).size());

  composite.setVisible(false);
  composite.setVisible(true);
  for (KxQMapTile *sub : composite.subTiles())
    EXPECT_TRUE(sub->isVisible());
}

TEST(KxQMapTileComposite, PlainSubTilesAnswerAlikeBeforeAndAfterTheyAreMadeTiles)
{
  // A dense corner nests composites; the rest gives plain sub-tiles.
  std::mt19937 random(11);
  std::uniform_int_distribution<int> wide(-5000, 5000);
  std::uniform_int_distribution<int> dense(-5000, -4000);
  QPolygon all;
  for (int i = 0; i < 20000; ++i)
    all.append(i % 2 == 0 ? QPoint(wide(random), wide(random))
                          : QPoint(dense(random), dense(random)));
  auto build = [&all]
  {
    KxQMapTile source(KxQDoubleRect(-5000, -5000, 5000, 5000), 20, -60, QString());
    for (const QPoint &p : all)
      source.addPoint(p, false);
    source.finishPoints();
    auto composite = std::make_unique<KxQMapTileComposite>(&source, 3, 3, 100);
    composite->finishPoints();
    return composite;
  };
  auto lean = build();
  auto tiled = build();
  // Plain sub-tiles are made tiles only when asked for (here at every
  // level, so that every level is compared).
  const int tilesBefore = KxQMapTile::tileCount();
  int plain = 0;
  std::function<void(KxQMapTile *)> makeTiles = [&](KxQMapTile *tile)
  {
    auto *c = dynamic_cast<KxQMapTileComposite *>(tile);
    if (c == nullptr)
      ++plain;
    else
      for (KxQMapTile *sub : c->subTiles())
        makeTiles(sub);
  };
  makeTiles(tiled.get());
  EXPECT_GT(plain, 0);
  EXPECT_EQ(tilesBefore + plain, KxQMapTile::tileCount());

  KxQMap map;
  kxqtest::ImageMapView view(&map, 100, 100, 0.01);
  const auto less = [](const QPoint &a, const QPoint &b)
  { return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y(); };
  auto sorted = [&less](QPolygon points)
  {
    std::sort(points.begin(), points.end(), less);
    return points;
  };
  auto frame = [&](KxQMapTileComposite *c, int level, bool fromSketch)
  {
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setWorldTransform(view.mapToPixel());
    if (fromSketch)
      KxQMapTile::drawSketch(c->sketch(), &painter, level, view.zoom());
    else
      c->drawUncached(&view, view.visibleMapRect(), &painter, level);
    return image;
  };
  auto compare = [&](const char *step)
  {
    SCOPED_TRACE(step);
    KxQMapTileComposite *both[] = {lean.get(), tiled.get()};
    EXPECT_EQ(sorted(both[0]->points()), sorted(both[1]->points()));
    EXPECT_EQ(sorted(both[0]->erasedPoints()), sorted(both[1]->erasedPoints()));
    EXPECT_EQ(both[0]->boundingRect(), both[1]->boundingRect());
    for (bool visibleOnly : {true, false})
    {
      const KxQDoubleRect rect(-4500, -4800, 1200, 300);
      EXPECT_EQ(sorted(both[0]->pointsInRect(rect, visibleOnly)),
                sorted(both[1]->pointsInRect(rect, visibleOnly)));
    }
    for (const QPointF &at : {QPointF(-4321, -4100), QPointF(2500, 2500), QPointF(9000, -9000)})
      for (bool includeErased : {false, true})
      {
        QPoint p[2];
        double d[2] = {-1, -1};
        const bool found0 = both[0]->nearestPoint(&p[0], &d[0], at, includeErased, false);
        const bool found1 = both[1]->nearestPoint(&p[1], &d[1], at, includeErased, false);
        EXPECT_EQ(found0, found1);
        EXPECT_EQ(d[0], d[1]);
      }
    for (int level = 0; level <= 5; ++level)
    {
      SCOPED_TRACE(level);
      int painted[2];
      QImage drawn[2];
      for (int i = 0; i < 2; ++i)
      {
        const int before = KxQMapTile::paintCount();
        drawn[i] = frame(both[i], level, false);
        painted[i] = KxQMapTile::paintCount() - before;
      }
      EXPECT_EQ(painted[0], painted[1]);
      EXPECT_TRUE(drawn[0] == drawn[1]);
      EXPECT_TRUE(frame(both[0], level, true) == frame(both[1], level, true));
    }
  };
  compare("as built");
  const QPolygon some = all.mid(0, 3000);
  EXPECT_EQ(lean->hidePoints(some), tiled->hidePoints(some));
  compare("some hidden");
  // A composite's points are its sub-tiles' shown points: none hidden.
  const QPolygon hidden = sorted(some);
  const QPolygon shown = lean->points();
  EXPECT_FALSE(shown.isEmpty());
  EXPECT_TRUE(std::none_of(shown.begin(), shown.end(),
                           [&](const QPoint &p)
                           { return std::binary_search(hidden.begin(), hidden.end(), p, less); }));
  lean->clearHiddenPoints();
  tiled->clearHiddenPoints();
  lean->calcBoundingRect();
  tiled->calcBoundingRect();
  compare("hidden points dropped");
  EXPECT_EQ(lean->restorePoints(some), tiled->restorePoints(some));
  lean->hideAllPoints();
  tiled->hideAllPoints();
  compare("all hidden");
  EXPECT_EQ(lean->restorePoints(all.mid(5000, 2000)), tiled->restorePoints(all.mid(5000, 2000)));
  compare("a part restored");
  lean->restoreAllPoints();
  tiled->restoreAllPoints();
  lean->setVisible(false);
  tiled->setVisible(false);
  lean->setVisible(true);
  tiled->setVisible(true);
  compare("all restored, hidden and shown");
  lean->clear();
  tiled->clear();
  compare("cleared");
}

// ---------------------------------------------------------------- prefs

TEST(KxQMapItemEditorUserPrefs, EachStateHasItsOwnLook)
{
  KxQMapItemUserPrefs normal(QString(), Qt::black, 100, false);
  KxQMapItemEditorUserPrefs editor(&normal, false);
  QSignalSpy changed(&editor, SIGNAL(prefsChanged()));
  editor.setCurrentState(1);
  EXPECT_EQ(1, changed.count());
  editor.setColor(0, Qt::red);
  EXPECT_EQ(QColor(Qt::red), editor.color(0));
  editor.setCurrentState(0);
  EXPECT_EQ(QColor(Qt::black), editor.color(0));
  EXPECT_EQ(QColor(Qt::red), editor.itemPrefs(1)->color(0));

  std::unique_ptr<KxQUserPrefs> copy(editor.clone());
  auto *copied = qobject_cast<KxQMapItemEditorUserPrefs *>(copy.get());
  ASSERT_NE(nullptr, copied);
  EXPECT_EQ(QColor(Qt::red), copied->itemPrefs(1)->color(0));

  KxQMapUserPrefs mapPrefs(QString(), false);
  EXPECT_EQ(QStringLiteral("/MapPrefs"), mapPrefs.settingsGroup());
  EXPECT_EQ(QColor(Qt::white), mapPrefs.backgroundColor());
  QSignalSpy background(&mapPrefs, SIGNAL(backgroundColorChanged(QColor)));
  mapPrefs.setBackgroundColor(Qt::white);
  EXPECT_EQ(0, background.count());
  EXPECT_FALSE(mapPrefs.setPrefs(&normal));
  EXPECT_FALSE(editor.setPrefs(&mapPrefs));
}

// ---------------------------------------------------------------- updaters

TEST(KxQMapUpdaters, PoseHeadingsRectOrientationGroupAndPolygon)
{
  KxQMap map;
  auto *pose = new KxQPoseData(0, KxQPoseData::HEADING_OPTIONAL, false, &map);
  auto *poseItem = new KxQMapPose(pose, nullptr, nullptr, 5);
  map.addItem(poseItem, 5);
  KxQMapPoseUpdater poseUpdater(&map);
  poseUpdater.setItem(poseItem);
  struct HeadingCase
  {
    QPointF to;
    double scale;
    bool hasHeading;
    double heading;
  };
  const HeadingCase headings[] = {{{100, 10}, 0.1, false, 0}, // 10 mm: under 3 pixels
                                  {{100, 100}, 0.1, true, 90},
                                  {{0, 0}, 0.1, true, 180},
                                  {{100, -100}, 0.1, true, 270},
                                  {{200, 0}, 0.1, true, 0}};
  for (const HeadingCase &c : headings)
  {
    poseUpdater.beginUpdate(QPointF(100.7, 0.2), c.scale);
    EXPECT_EQ(QPoint(100, 0), pose->point(0));
    poseUpdater.continueUpdate(c.to, c.scale);
    EXPECT_EQ(c.hasHeading, pose->hasHeading()) << c.to.x() << "," << c.to.y();
    EXPECT_NEAR(c.heading, pose->heading(), 1e-6) << c.to.x() << "," << c.to.y();
  }
  pose->setHeadingMode(KxQPoseData::HEADING_REQUIRED);
  poseUpdater.beginUpdate(QPointF(0, 0), 1);
  poseUpdater.continueUpdate(QPointF(1, 0), 1);
  EXPECT_TRUE(pose->hasHeading());

  auto *rect = new KxQRectData();
  rect->setParent(&map);
  auto *rectItem = new KxQMapRect(rect, nullptr, nullptr, -90);
  map.addItem(rectItem, -90);
  KxQMapRectUpdater rectUpdater(&map);
  rectUpdater.setItem(rectItem);
  rectUpdater.beginUpdate(QPointF(0, 0), 1);
  rectUpdater.continueUpdate(QPointF(-30, 10), 1); // 40 px: orientation still free
  EXPECT_EQ(180.0, rect->rotation());
  rectUpdater.continueUpdate(QPointF(10, 60), 1); // 70 px: fixed at 90
  EXPECT_EQ(90.0, rect->rotation());
  rectUpdater.continueUpdate(QPointF(80, 5), 1);
  EXPECT_EQ(90.0, rect->rotation());
  rectUpdater.continueUpdate(QPointF(1, 1), 1); // within the threshold: a point
  EXPECT_EQ(QPoint(0, 0), rect->firstCorner());

  auto *group = new KxQGroupData(0, &map);
  auto *groupItem = new KxQMapGroup(group, nullptr, nullptr, 5);
  map.addItem(groupItem, 5);
  KxQMapGroupUpdater groupUpdater(&map);
  groupUpdater.setItem(groupItem);
  groupUpdater.beginUpdate(QPointF(100, 0), 1);
  groupUpdater.beginUpdate(QPointF(300, 0), 1);
  EXPECT_EQ(300.0, group->x());

  auto *poly = new KxQPolyData(0, &map);
  auto *polyItem = new KxQMapPolyLine(poly, nullptr, nullptr, 5);
  map.addItem(polyItem, 5);
  KxQMapPolyItemUpdater polyUpdater(&map);
  polyUpdater.setItem(polyItem);
  polyUpdater.beginUpdate(QPointF(1.9, 2.9), 1);
  polyUpdater.continueUpdate(QPointF(5, 5), 1);
  polyUpdater.continueUpdate(QPointF(5, 5), 1);
  EXPECT_EQ(QPolygon(QVector<QPoint>{QPoint(1, 2), QPoint(5, 5), QPoint(5, 5)}), poly->points());

  MessageCapture log;
  KxQMapRectUpdater empty(&map);
  empty.beginUpdate(QPointF(0, 0), 1);
  EXPECT_EQ(1, log.count("rect != NULL"));
}
