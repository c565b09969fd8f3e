// Object data lines ("CairnInfo:") and map meta lines ("MetaInfo:"): read
// into the map data, written back, refused lines.

#include "KxQMapLineTestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQPoly3dData.h"
#include "KxQCore/KxQPolyData.h"
#include "KxQCore/KxQPolyPlusPoseData.h"
#include "KxQMap/KxQCairnInfoGroupMember.h"
#include "KxQMap/KxQCairnInfoParams.h"
#include "KxQMap/KxQCairnInfoPolyPoints.h"
#include "KxQMap/KxQCairnInfoPolyPoints3d.h"
#include "KxQMap/KxQCairnInfoPolyPointsZ.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapScanFileInfo.h"
#include "KxQMap/KxQMetaInfoFeature.h"
#include "KxQMap/KxQMetaInfoRotation.h"
#include "KxQMap/KxQMetaInfoScan.h"
#include "KxQMap/KxQmPruvCairnInfoCluster.h"
#include "KxQMap/KxQmPruvCairnInfoIntersectionSet.h"
#include "KxQMap/KxQmPruvClusterData.h"
#include "KxQCore/KxQmPruvIntersectionSetData.h"

#include "config/KxArgumentBuilder.h"

#include <gtest/gtest.h>

#include <memory>

using kxqtest::flushEvents;
using kxqtest::lineOf;
using kxqtest::Lines;
using kxqtest::MessageCapture;

namespace
{
struct ObjectFixture
{
  ObjectFixture()
  {
    KxQMapPrototypeMgr *mgr = map->prototypeMgr();
    mgr->registerType(QStringLiteral("Goal"), nullptr, new KxQGoalData(1), QStringLiteral("Goal"));
    mgr->registerType(QStringLiteral("Area"), nullptr, new KxQPolyData(), QStringLiteral("Zone"));
    mgr->registerType(QStringLiteral("Light"), nullptr, new KxQPoly3dData(),
                      QStringLiteral("Light"));
    mgr->registerType(QStringLiteral("Seen"), nullptr, new KxQPolyPlusPoseZData(),
                      QStringLiteral("Seen"));
  }
  ~ObjectFixture()
  {
    map.reset();
    flushEvents();
  }
  template <class T>
  T *add(const char *type, const char *tag, int set = 0)
  {
    T *object = new T(1);
    object->setTag(QString::fromLatin1(tag));
    map->addObject(QString::fromLatin1(type), object, false, set);
    return object;
  }
  std::unique_ptr<KxQMapData> map = std::make_unique<KxQMapData>(QString(), nullptr);
};
} // namespace

TEST(KxQCairnInfo, PointListsReadAndWriteBack)
{
  ObjectFixture f;
  KxQPolyData *area = f.add<KxQPolyData>("Area", "Zone1");
  KxQPoly3dData *light = f.add<KxQPoly3dData>("Light", "Lamp", 2);
  KxQPolyPlusPoseZData *seen = f.add<KxQPolyPlusPoseZData>("Seen", "Seen1", 1);
  KxQCairnInfoPolyPoints poly(f.map.get(), "PolyPoints", "CairnInfo");
  KxQCairnInfoPolyPointsZ polyZ(f.map.get(), "PolyPointsZ", "CairnInfo");
  KxQCairnInfoPolyPoints3d poly3d(f.map.get(), "PolyPoints3d", "CairnInfo");

  // A smaller count ignores the extra arguments; the object sets 1 and 2
  // are searched as well.
  EXPECT_EQ(1, poly.process(lineOf("PolyPoints \"Zone1\" 2 10 20 -30 40 99 99").get()));
  EXPECT_EQ(QPolygon(QVector<QPoint>{QPoint(10, 20), QPoint(-30, 40)}), area->points());
  EXPECT_EQ(1, poly3d.process(lineOf("PolyPoints3d \"Lamp\" 1 1500000 -2 2600").get()));
  ASSERT_EQ(1u, light->points3d().size());
  EXPECT_EQ(QVector3D(1500000, -2, 2600), light->points3d()[0]);
  EXPECT_EQ(1, polyZ.process(lineOf("PolyPointsZ \"Seen1\" 2750 1 5 6").get()));
  EXPECT_EQ(2750.0, seen->z());

  // Whole millimetres in full, also from a million on.
  Lines lines;
  EXPECT_EQ(1, poly.addArgBuilder(&lines.lines, area));
  EXPECT_EQ(1, poly3d.addArgBuilder(&lines.lines, light));
  EXPECT_EQ(1, polyZ.addArgBuilder(&lines.lines, seen));
  EXPECT_EQ(
      QStringList({"PolyPoints \"Zone1\" 2 10 20 -30 40", "PolyPoints3d \"Lamp\" 1 1500000 -2 2600",
                   "PolyPointsZ \"Seen1\" 2750 1 5 6"}),
      lines.texts());

  // A 300-point polygon goes out and back whole.
  QVector<QPoint> many;
  for (int i = 0; i < 300; ++i)
    many.append(QPoint(i * 1000, -i));
  area->setPoints(many);
  lines.clear();
  ASSERT_EQ(1, poly.addArgBuilder(&lines.lines, area));
  area->setPoints({});
  EXPECT_EQ(1, poly.process(lineOf(lines.texts()[0]).get()));
  EXPECT_EQ(QPolygon(many), area->points());

  // Count 0 gives no points.
  EXPECT_EQ(1, poly.process(lineOf("PolyPoints \"Zone1\" 0").get()));
  EXPECT_TRUE(area->points().isEmpty());
}

TEST(KxQCairnInfo, RefusedLinesChangeNothing)
{
  ObjectFixture f;
  KxQPolyData *area = f.add<KxQPolyData>("Area", "Zone1");
  area->setPoints({QPoint(1, 2)});
  f.add<KxQGoalData>("Goal", "Goal1");
  KxQCairnInfoPolyPoints poly(f.map.get(), "PolyPoints", "CairnInfo");
  KxQCairnInfoPolyPointsZ polyZ(f.map.get(), "PolyPointsZ", "CairnInfo");
  MessageCapture messages;
  const char *refused[] = {
      "PolyPoints \"Zone1\" 3 10 20 30 40", // fewer pairs than the count
      "PolyPoints \"Zone1\" 1 10 2.5",      // not an integer
      "PolyPoints \"Zone1\" x 10 20",       // count not an integer
      "PolyPoints \"Zone1\" -1",            // negative count
      "PolyPoints \"\" 1 10 20",            // no tag
      "PolyPoints \"Nowhere\" 1 10 20",     // no such object
      "PolyPoints \"Goal1\" 1 10 20",       // not a polygon
  };
  for (const char *text : refused)
  {
    EXPECT_EQ(2, poly.process(lineOf(text).get())) << text;
    EXPECT_EQ(QPolygon(QVector<QPoint>{QPoint(1, 2)}), area->points()) << text;
  }
  EXPECT_EQ(1, messages.count(QStringLiteral("coordSubject != NULL")));
  EXPECT_EQ(1, messages.count(QStringLiteral("pointCount >= 0")));
  EXPECT_EQ(1, messages.count(QStringLiteral("polyData != NULL")));
  EXPECT_EQ(2, polyZ.process(lineOf("PolyPointsZ \"Zone1\" 5 1 1 1").get()));
  EXPECT_EQ(1, messages.count(QStringLiteral("pzData != NULL")));
}

TEST(KxQCairnInfo, CopyMapsCoordinatesAndKeepsTheShape)
{
  ObjectFixture f;
  KxQCairnInfoPolyPointsZ polyZ(f.map.get(), "PolyPointsZ", "CairnInfo");
  KxQCairnInfoPolyPoints3d poly3d(f.map.get(), "PolyPoints3d", "CairnInfo");
  const QTransform shift = QTransform::fromTranslate(100, -50);
  KxArgumentBuilder out;
  EXPECT_EQ(1, polyZ.copyArgs(shift, lineOf("PolyPointsZ \"S\" 900 2 1 2 3 4").get(), &out));
  EXPECT_STREQ("PolyPointsZ \"S\" 900 2 101 -48 103 -46", out.getFullString());
  KxArgumentBuilder out3d;
  EXPECT_EQ(1, poly3d.copyArgs(shift, lineOf("PolyPoints3d \"L\" 1 0 0 2500").get(), &out3d));
  EXPECT_STREQ("PolyPoints3d \"L\" 1 100 -50 2500", out3d.getFullString());
  KxArgumentBuilder same;
  EXPECT_EQ(1, poly3d.copyArgs(QTransform(), lineOf("PolyPoints3d \"L\" 1 0 0 x").get(), &same));
  KxArgumentBuilder untouched;
  EXPECT_EQ(2, poly3d.copyArgs(shift, lineOf("PolyPoints3d \"L\" 1 0 0 x").get(), &untouched));
  EXPECT_EQ(0u, untouched.getArgc());
}

TEST(KxQCairnInfo, GroupMemberAndParams)
{
  ObjectFixture f;
  KxQGoalData *child = f.add<KxQGoalData>("Goal", "Child");
  KxQCairnInfoGroupMember member(f.map.get(), "GroupMember", "CairnInfo");
  MessageCapture messages;
  // An unknown parent still records the tags on the child.
  EXPECT_EQ(1, member.process(lineOf("GroupMember \"Child\" \"Goal\" \"Nobody\" \"Slot\"").get()));
  EXPECT_EQ(QStringLiteral("Nobody"), child->parentObjectTag());
  EXPECT_EQ(QStringLiteral("Slot"), child->parentParamName());
  // A child type that does not match is refused.
  EXPECT_EQ(2, member.process(lineOf("GroupMember \"Child\" \"Area\" \"P\" \"Slot\"").get()));
  EXPECT_EQ(1, messages.count(QStringLiteral("childSubject->type() == childObjectType")));
  EXPECT_EQ(2, member.process(lineOf("GroupMember \"Child\" \"Goal\" \"\" \"Slot\"").get()));
  // Without a parent object nothing is written.
  Lines lines;
  EXPECT_EQ(0, member.addArgBuilder(&lines.lines, child));
  // An object without parameter model is written with its tag alone.
  KxQCairnInfoParams params(f.map.get(), "Params", "CairnInfo");
  KxQPolyData *area = f.add<KxQPolyData>("Area", "Zone1");
  if (area->params() == nullptr)
  {
    EXPECT_EQ(1, params.addArgBuilder(&lines.lines, area));
    EXPECT_EQ(QStringList({"Params \"Zone1\""}), lines.texts());
  }
  EXPECT_EQ(2, params.process(lineOf("Params \"Nowhere\" 1").get()));
}

TEST(KxQMetaInfo, LinesReadAndWriteBack)
{
  std::unique_ptr<KxQMapData> map = std::make_unique<KxQMapData>(QString(), nullptr);
  KxQMetaInfoFeature feature(map.get(), "Feature", "MetaInfo");
  KxQMetaInfoRotation rotation(map.get(), "Rotation", "MetaInfo");
  KxQMetaInfoScan scan(map.get(), "Scan", "MetaInfo");
  MessageCapture messages;

  EXPECT_EQ(1, feature.process(lineOf("Feature \"Name=ChangeProcessing\"").get()));
  EXPECT_TRUE(map->isFeatureSupported(QStringLiteral("ChangeProcessing")));
  EXPECT_EQ(2, feature.process(lineOf("Feature \"Other=x\"").get()));
  EXPECT_EQ(1, messages.count(QStringLiteral("cannot add feature with no name")));

  EXPECT_EQ(1, rotation.process(lineOf("Rotation \"Value=-90\"").get()));
  EXPECT_EQ(-90.0, map->defaultRotation());
  EXPECT_EQ(2, rotation.process(lineOf("Rotation \"Value=1,5\"").get()));
  EXPECT_EQ(2, rotation.process(lineOf("Rotation \"Other=1\"").get()));
  EXPECT_EQ(-90.0, map->defaultRotation());

  // Only "File": the line holds, the numbered and dated fields are named.
  EXPECT_EQ(1, scan.process(lineOf("Scan \"File=run 1.2d\"").get()));
  KxQMapScanFileInfo read;
  ASSERT_TRUE(map->scanFileInfo(&read));
  EXPECT_EQ("run 1.2d", read.myFileName);
  for (const char *text :
       {"last modified not found", "size not found", "timestamp not found", "duration not found"})
    EXPECT_EQ(1, messages.count(QLatin1String(text))) << text;

  KxQMapScanFileInfo record;
  record.myFileName = "scans/run 7.2d";
  record.myLastModified = QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9), Qt::UTC);
  record.mySize = 4000000000u;
  record.myProcessed = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
  record.myDuration = -12;
  record.myMode = "Fast";
  Lines lines;
  EXPECT_EQ(1, scan.addArgBuilder(&lines.lines, record));
  EXPECT_EQ(1, rotation.addArgBuilder(&lines.lines, QStringLiteral("1.5")));
  EXPECT_EQ(0, feature.addArgBuilder(&lines.lines, QString()));
  ASSERT_EQ(2, int(lines.lines.size()));
  EXPECT_EQ(QStringLiteral("Scan \"File=scans/run 7.2d\" \"LastModified=2023-05-06T07:08:09Z\" "
                           "\"Size=4000000000\" \"Processed=2024-01-02T03:04:05Z\" "
                           "\"Duration=-12\" \"Mode=Fast\""),
            lines.texts()[0]);
  EXPECT_EQ(1, scan.process(lines.lines.front()));
  KxQMapScanFileInfo back;
  ASSERT_TRUE(map->scanFileInfo(&back));
  EXPECT_EQ(record.myFileName, back.myFileName);
  EXPECT_EQ(record.myLastModified, back.myLastModified);
  EXPECT_EQ(record.mySize, back.mySize);
  EXPECT_EQ(record.myProcessed, back.myProcessed);
  EXPECT_EQ(record.myDuration, back.myDuration);
  EXPECT_EQ(record.myMode, back.myMode);
  map.reset();
  flushEvents();
}

TEST(KxQmPruvCairnInfo, ClustersAndIntersectionSets)
{
  ObjectFixture f;
  KxQMapPrototypeMgr *mgr = f.map->prototypeMgr();
  mgr->registerType(QStringLiteral("mPruvCluster"), nullptr, new KxQmPruvClusterData(),
                    QStringLiteral("Cluster"));
  mgr->registerType(QStringLiteral("mPruvIntSet"), nullptr, new KxQmPruvIntersectionSetData(),
                    QStringLiteral("Set"));
  auto *cluster = new KxQmPruvClusterData();
  cluster->setTag(QStringLiteral("C1"));
  cluster->setPoint(1200, -300);
  f.map->addObject(QStringLiteral("mPruvCluster"), cluster, false, 0);
  auto *set = new KxQmPruvIntersectionSetData();
  set->setTag(QStringLiteral("S1"));
  f.map->addObject(QStringLiteral("mPruvIntSet"), set, false, 0);
  f.add<KxQGoalData>("Goal", "G1");
  KxQmPruvCairnInfoCluster clusterInfo(f.map.get(), "mPruvCluster", "CairnInfo");
  KxQmPruvCairnInfoIntersectionSet setInfo(f.map.get(), "mPruvIntSet", "CairnInfo");
  MessageCapture messages;

  // A cluster keeps its x and y; the line gives the rest.
  ASSERT_EQ(1, clusterInfo.process(lineOf("mPruvCluster \"C1\" 7 2600 0.25 2 1 4 5 9").get()));
  EXPECT_EQ(1200, cluster->x());
  EXPECT_EQ(2600, cluster->z());
  EXPECT_EQ(7, cluster->clusterId());
  EXPECT_EQ(std::vector<int>({4, 5}), cluster->sourceReadings());
  EXPECT_EQ(std::vector<int>({9}), cluster->intersectionSets());
  EXPECT_EQ(2, clusterInfo.process(lineOf("mPruvCluster \"Nobody\" 7 2600 0.25 0 0").get()));
  EXPECT_TRUE(messages.contains(QStringLiteral("error finding object Nobody ")));
  EXPECT_EQ(2, clusterInfo.process(lineOf("mPruvCluster \"C1\" 7 2600 0.25 3 0 1 2").get()));
  EXPECT_EQ(std::vector<int>({4, 5}), cluster->sourceReadings());

  // A set with a second source list, and one without.
  ASSERT_EQ(1,
            setInfo.process(
                lineOf("mPruvIntSet \"S1\" 3 2 2 2 10 20 2500 -30 40 2600 1 0 1 1 2 0 2 1").get()));
  EXPECT_EQ(3, set->number());
  EXPECT_EQ(2, int(set->sourceReadings2().size()));
  ASSERT_EQ(1, setInfo.process(lineOf("mPruvIntSet \"S1\" 3 1 1 0 1500000 -2 2600 4 0").get()));
  EXPECT_TRUE(set->sourceReadings2().empty());
  struct Case
  {
    const char *line;
    const char *why;
  };
  const Case refused[] = {
      {"mPruvIntSet \"S1\" 3 2 1 0 10 20 30 40 50 60 1 0", "fewer first sources than points"},
      {"mPruvIntSet \"S1\" 3 1 1 2 10 20 30 1 0 2 0 3 0", "more second sources than points"},
      {"mPruvIntSet \"S1\" 3 1 1 0 10 20 30 1 x", "a source that is no number"},
      {"mPruvIntSet \"G1\" 3 0 0 0", "a tag of another type"},
      {"mPruvIntSet \"S1\" 3 -1 0 0", "a negative count"},
  };
  for (const Case &c : refused)
    EXPECT_EQ(2, setInfo.process(lineOf(c.line).get())) << c.why;
  EXPECT_EQ(1, int(set->points3d().size()));

  // Written back in whole millimetres.
  Lines lines;
  ASSERT_EQ(1, clusterInfo.addArgBuilder(&lines.lines, cluster));
  ASSERT_EQ(1, setInfo.addArgBuilder(&lines.lines, set));
  EXPECT_EQ(QStringList({"mPruvCluster \"C1\" 7 2600 0.25 2 1 4 5 9",
                         "mPruvIntSet \"S1\" 3 1 1 0 1500000 -2 2600 4 0"}),
            lines.texts());
  // Moved through a transform: the points move, the lists stay.
  KxArgumentBuilder out;
  ASSERT_EQ(1, setInfo.copyArgs(QTransform::fromTranslate(100, 0),
                                lineOf("mPruvIntSet \"S1\" 3 1 1 0 10 20 30 4 0").get(), &out));
  EXPECT_STREQ("mPruvIntSet \"S1\" 3 1 1 0 110 20 30 4 0", out.getFullString());
}
