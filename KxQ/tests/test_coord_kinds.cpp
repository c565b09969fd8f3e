// The kinds of map objects: poses and goals, lines and rectangles,
// polygons, readings and intersection sets.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQLineData.h"
#include "KxQCore/KxQPoly3dData.h"
#include "KxQCore/KxQPolyPlusPoseData.h"
#include "KxQCore/KxQReadingsTypeRegistry.h"
#include "KxQCore/KxQRectData.h"
#include "KxQCore/KxQmPruvIntersectionSetData.h"
#include "KxQCore/KxQmPruvRobotReadingsData.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
/// Counts the subjectChanged signals of one object, one loop turn at a time.
class ChangeCounter
{
public:
  explicit ChangeCounter(KxQDataSubject *subject) : mySpy(subject, SIGNAL(subjectChanged()))
  {
    flushEvents();
    mySpy.clear();
  }
  int take()
  {
    flushEvents();
    const int n = mySpy.count();
    mySpy.clear();
    return n;
  }

private:
  QSignalSpy mySpy;
};

std::vector<QVector3D> points3d(std::initializer_list<QVector3D> list)
{
  return std::vector<QVector3D>(list);
}
} // namespace

TEST(KxQPoseData, HeadingModes)
{
  struct Case
  {
    int mode;
    bool startsWithHeading;
    bool canSetHas;   // setHasHeading(true) allowed
    int setHasNotes;  // notifications from it (only when the flag changes)
    bool canClearHas; // setHasHeading(false) allowed
    bool canSetHeading;
  } cases[] = {{KxQPoseData::HEADING_REQUIRED, true, true, 0, false, true},
               {KxQPoseData::HEADING_OPTIONAL, false, true, 1, true, true},
               {KxQPoseData::HEADING_NEVER, false, false, 0, true, false},
               {7, false, false, 0, false, true}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.mode);
    KxQPoseData pose(0, c.mode, true);
    ChangeCounter changes(&pose);
    EXPECT_EQ(c.startsWithHeading, pose.hasHeading());

    EXPECT_EQ(c.canSetHas, pose.setHasHeading(true));
    EXPECT_EQ(c.setHasNotes, changes.take());
    EXPECT_EQ(c.canSetHas, pose.setHasHeading(true));
    EXPECT_EQ(0, changes.take());

    EXPECT_EQ(c.canClearHas, pose.setHasHeading(false));
    changes.take();
    EXPECT_EQ(c.canSetHeading, pose.setHeading(45));
    EXPECT_EQ(c.canSetHeading ? 1 : 0, changes.take());
    EXPECT_DOUBLE_EQ(c.canSetHeading ? 45 : 0, pose.heading());

    pose.setHeadingMode(c.mode);
    EXPECT_EQ(0, changes.take());
  }
}

TEST(KxQPoseData, PositionAndTransform)
{
  KxQPoseData pose(0, KxQPoseData::HEADING_REQUIRED, true);
  pose.setPose(100, 200, 90);
  ChangeCounter changes(&pose);
  pose.setPose(100, 200, 90);
  EXPECT_EQ(0, changes.take());
  pose.setPose(100, 200, 90.5);
  EXPECT_EQ(1, changes.take());
  pose.setPoint(100, 200);
  EXPECT_EQ(0, changes.take());

  // Truncated toward zero, and the property reads whole degrees.
  pose.setPose(0, 0, 359.9);
  pose.moveBy(-10.7, 3.2);
  EXPECT_EQ(-10, pose.x());
  EXPECT_EQ(3, pose.y());
  EXPECT_EQ(359, pose.property("heading").toInt());
  EXPECT_EQ(1, pose.pointCount());
  EXPECT_EQ(QString(), pose.name());
  pose.setTag(QStringLiteral("Home"));
  EXPECT_EQ(QStringLiteral("Home"), pose.name());

  pose.setPose(1000, 0, 30);
  pose.transform(QTransform().rotate(90), true);
  EXPECT_NEAR(120, pose.heading(), 1e-6);
  EXPECT_EQ(0, pose.x());
  EXPECT_EQ(1000, pose.y());

  KxQPoseData bare(0, KxQPoseData::HEADING_OPTIONAL, true);
  bare.setHeading(30);
  bare.transform(QTransform().rotate(90), true);
  EXPECT_DOUBLE_EQ(30, bare.heading());
}

TEST(KxQGoalData, NamesAndTaskListTexts)
{
  KxQGoalData goal(KxQPoseData::HEADING_OPTIONAL);
  EXPECT_EQ(QStringLiteral("Goal Data"), goal.objectName());
  EXPECT_TRUE(goal.isTagRequired());
  goal.setGoalName(QStringLiteral("Goal3"));
  EXPECT_EQ(QStringLiteral("Goal3"), goal.tag());
  EXPECT_EQ(QStringLiteral("Goal3"), goal.goalName());
  EXPECT_EQ(QStringLiteral("GoalBefore"), KxQGoalData::taskListId(0));
  EXPECT_EQ(QStringLiteral("GoalAfter"), KxQGoalData::taskListId(1));
  EXPECT_EQ(QStringLiteral("before this goal"), KxQGoalData::taskListUntranslatedName(0));
  EXPECT_EQ(QStringLiteral("after this goal"), KxQGoalData::taskListDisplayName(1));
  kxqtest::MessageCapture warnings(true);
  EXPECT_EQ(QString(), KxQGoalData::taskListDisplayName(2));
  EXPECT_TRUE(warnings.contains("ASSERT: \"false\""));
}

TEST(KxQLineData, PointsAndClipping)
{
  KxQLineData made(QPoint(-50, 10), QPoint(50, 10));
  EXPECT_TRUE(made.isInitialized());
  EXPECT_FALSE(KxQLineData().isInitialized());

  const KxQDoubleRect box(0, 0, 100, 100);
  EXPECT_EQ(1, clipLineData(&made, box));
  EXPECT_EQ(QPoint(0, 10), made.startPoint());
  EXPECT_EQ(QPoint(50, 10), made.endPoint());
  EXPECT_EQ(2, clipLineData(&made, box));
  EXPECT_EQ(QPoint(0, 10), made.startPoint());
  KxQLineData outside(QPoint(-50, -10), QPoint(-5, -1));
  EXPECT_EQ(0, clipLineData(&outside, box));
  kxqtest::MessageCapture warnings(true);
  EXPECT_EQ(0, clipLineData(nullptr, box));
  EXPECT_TRUE(warnings.contains("lineData != NULL"));
}

TEST(KxQRectData, PlacementAndRotation)
{
  KxQRectData rect;
  rect.setRect(QPoint(0, 0), QPoint(100, 50), 0);
  EXPECT_EQ(QPolygon(QVector<QPoint>{QPoint(0, 0), QPoint(100, 0), QPoint(100, 50), QPoint(0, 50)}),
            rect.points());
  KxQRectData turned;
  turned.setRect(QPoint(0, 0), QPoint(100, 50), 90);
  EXPECT_EQ(
      QPolygon(QVector<QPoint>{QPoint(0, 0), QPoint(0, 100), QPoint(-50, 100), QPoint(-50, 0)}),
      turned.points());

  // Turning keeps the centre of the map bounding box.
  rect.setInitialized(true);
  flushEvents();
  QSignalSpy rotations(&rect, SIGNAL(rotationChanged(double)));
  rect.rotateBy(90);
  EXPECT_EQ(
      QPolygon(QVector<QPoint>{QPoint(75, -25), QPoint(75, 75), QPoint(25, 75), QPoint(25, -25)}),
      rect.points());
  EXPECT_EQ(0, rotations.count());
  ASSERT_TRUE(waitFor([&] { return rotations.count() == 1; }));
  EXPECT_DOUBLE_EQ(90, rotations.at(0).at(0).toDouble());
  EXPECT_EQ(QPoint(50, 25), rect.center());

  // A transform composes with the placement; the rotation is mapped, not wrapped.
  rect.transform(QTransform::fromTranslate(10, 0), true);
  EXPECT_EQ(QPoint(85, -25), rect.corner(0));
  EXPECT_DOUBLE_EQ(90, rect.rotation());
  rect.transform(QTransform().rotate(180), true);
  EXPECT_NEAR(270, rect.rotation(), 1e-6);
  EXPECT_EQ(QPoint(-85, 25), rect.corner(0));

  // The rotation stays in [0, 360) and every step is positive.
  struct Case
  {
    double start;
    double set;
    double end;
  } cases[] = {{0, -450, 270}, {350, 10, 10}, {10, 350, 350}, {0, 720, 0}, {90, 90, 90}};
  for (const Case &c : cases)
  {
    KxQRectData r;
    r.setRect(QPoint(0, 0), QPoint(10, 10), c.start);
    if (c.set == -450 || c.set == 720)
      r.rotateBy(c.set);
    else
      r.setRotation(c.set);
    EXPECT_DOUBLE_EQ(c.end, r.rotation()) << c.start << " " << c.set;
  }
}

TEST(KxQRectData, CornerDrags)
{
  KxQRectData rect;
  rect.setRect(QPoint(0, 0), QPoint(100, 50), 0);
  // Dragging corner 2 left of corner 0 leaves a width of 0, never negative.
  rect.setCorner(2, QPoint(-30, 80));
  EXPECT_EQ(KxQDoubleRect(0, 0, 0, 80), rect.localRect());
  rect.setCorner(0, QPoint(-20, -10));
  EXPECT_EQ(KxQDoubleRect(-20, -10, 0, 80), rect.localRect());
  rect.setCorner(3, QPoint(40, 20));
  EXPECT_EQ(KxQDoubleRect(0, -10, 0, 20), rect.localRect());

  rect.setCornerPoints(QPoint(10, 10), QPoint(60, 30));
  EXPECT_EQ(
      QPolygon(QVector<QPoint>{QPoint(10, 10), QPoint(60, 10), QPoint(60, 30), QPoint(10, 30)}),
      rect.points());

  // Whole quarter turns only: 45 degrees asserts, -90 (as setRect may
  // store it) is silently left alone.
  KxQRectData tilted;
  tilted.setRect(QPoint(0, 0), QPoint(10, 10), 45);
  const QPolygon before = tilted.points();
  {
    kxqtest::MessageCapture warnings(true);
    tilted.setCornerPoints(QPoint(0, 0), QPoint(5, 5));
    EXPECT_TRUE(warnings.contains("((int) myRotation % 90) == 0"));
  }
  EXPECT_EQ(before, tilted.points());

  KxQRectData quarter;
  quarter.setRect(QPoint(0, 0), QPoint(10, 10), -90);
  const QPolygon quarterBefore = quarter.points();
  {
    kxqtest::MessageCapture warnings(true);
    quarter.setCornerPoints(QPoint(0, 0), QPoint(5, 5));
    EXPECT_TRUE(warnings.messages.isEmpty());
  }
  EXPECT_EQ(quarterBefore, quarter.points());
}

TEST(KxQPolyData, PointLists)
{
  KxQPolyData poly;
  EXPECT_TRUE(poly.isPoly());
  poly.setPoints({QPoint(1, 1), QPoint(2, 2)});
  poly.appendPoints({QPoint(3, 3), QPoint(4, 4), QPoint(5, 5)});
  EXPECT_EQ(QPolygon(QVector<QPoint>{QPoint(1, 1), QPoint(2, 2), QPoint(3, 3), QPoint(4, 4),
                                     QPoint(5, 5)}),
            poly.points());
  poly.setPoints({});
  EXPECT_EQ(0, poly.pointCount());
}

TEST(KxQPoly3dData, TwoDimensionalEditsKeepHeights)
{
  KxQPoly3dData poly;
  poly.setPoints3d(points3d({{1.9f, 2.1f, 5}, {-1.9f, 0, 7}}));
  EXPECT_EQ(QPolygon(QVector<QPoint>{QPoint(1, 2), QPoint(-1, 0)}), poly.points());

  // Appended points get height 0; the others keep theirs.
  poly.setPoints3d(points3d({{1.5f, 2.5f, 9}}));
  poly.appendPoints({QPoint(3, 4)});
  EXPECT_EQ(points3d({{1.5f, 2.5f, 9}, {3, 4, 0}}), poly.points3d());
  EXPECT_EQ(QPolygon(QVector<QPoint>{QPoint(1, 2), QPoint(3, 4)}), poly.points());

  // The same number of points: every height stays; another number: all 0.
  poly.setPoints({QPoint(1, 2), QPoint(8, 8)});
  EXPECT_EQ(points3d({{1.5f, 2.5f, 9}, {8, 8, 0}}), poly.points3d());
  poly.setPoints({QPoint(6, 6)});
  EXPECT_EQ(points3d({{6, 6, 0}}), poly.points3d());

  poly.setPoints3d(points3d({{1.7f, 0, 3}}));
  poly.moveBy(0.5, 0);
  EXPECT_NEAR(2.2, poly.points3d()[0].x(), 1e-5);
  EXPECT_EQ(3.0f, poly.points3d()[0].z());
  EXPECT_EQ(QPoint(2, 0), poly.point(0));
  poly.transform(QTransform::fromTranslate(100, 0), true);
  EXPECT_NEAR(102.2, poly.points3d()[0].x(), 1e-4);
  EXPECT_EQ(3.0f, poly.points3d()[0].z());
}

TEST(KxQPolyPlusPoseData, PoseFollowsMovesAndHeights)
{
  KxQPolyPlusPoseData seen;
  EXPECT_EQ(0, seen.pose().getX());
  seen.setPoints({QPoint(100, 0)});
  seen.moveBy(10, -5);
  EXPECT_EQ(QPoint(110, -5), seen.point(0));
  EXPECT_EQ(10, seen.pose().getX());
  EXPECT_EQ(-5, seen.pose().getY());
  seen.setPose(KxPose(0, 0, 10));
  seen.transform(QTransform().rotate(90), true);
  EXPECT_NEAR(100, seen.pose().getTh(), 1e-6);
  EXPECT_EQ(QPoint(5, 110), seen.point(0));

  struct Case
  {
    double from, to;
    QPoint point;
  } cases[] = {{2000, 3000, QPoint(1500, 0)}, {2000, 2000.000000001, QPoint(1000, 0)},
               {0, 3000, QPoint(1000, 0)},    {2000, -1000, QPoint(1000, 0)},
               {2000, 0, QPoint(1000, 0)},    {3000, 1500, QPoint(500, 0)}};
  for (const Case &c : cases)
  {
    KxQPolyPlusPoseZData readings;
    readings.setPoints({QPoint(1000, 0)});
    readings.setZ(c.from);
    readings.changeZ(c.to);
    EXPECT_EQ(c.point, readings.point(0)) << c.from << " to " << c.to;
    EXPECT_DOUBLE_EQ(c.to, readings.z());
  }
}

TEST(KxQmPruvRobotReadingsData, ReadingNumberFromTag)
{
  KxQReadingsTypeRegistry::registerReadingsTypeName(QStringLiteral("mTestReadings"),
                                                    QStringLiteral("R"), false);
  KxQReadingsTypeRegistry::registerReadingsTypeName(QStringLiteral("mTestReadings"),
                                                    QStringLiteral("E"), true);
  struct Case
  {
    bool excluded;
    const char *tag;
    int number;
  } cases[] = {{false, "R0000012", 12}, {false, "X0000012", -1}, {false, "R", -1},
               {false, "R7x", 7},       {true, "E0000003", 3},   {true, "R0000003", -1}};
  for (const Case &c : cases)
  {
    KxQmPruvRobotReadingsData readings(99, c.excluded);
    readings.setType(QStringLiteral("mTestReadings"));
    readings.setTag(QString::fromLatin1(c.tag));
    EXPECT_EQ(c.number, readings.readingNumber()) << c.tag;
  }
  KxQmPruvRobotReadingsData unregistered;
  unregistered.setType(QStringLiteral("Other"));
  unregistered.setTag(QStringLiteral("R0000012"));
  EXPECT_EQ(-1, unregistered.readingNumber());
  KxQReadingsTypeRegistry::unregisterReadingsTypeName(QStringLiteral("mTestReadings"), false);
  KxQReadingsTypeRegistry::unregisterReadingsTypeName(QStringLiteral("mTestReadings"), true);
  EXPECT_TRUE(KxQReadingsTypeRegistry::findReadingsTypeName(QStringLiteral("mTestReadings"), false)
                  .isNull());
}

TEST(KxQmPruvIntersectionSetData, SourcesStayWithTheirPoints)
{
  typedef KxQmPruvIntersectionSetData::SourceReading Source;
  KxQmPruvIntersectionSetData set;
  const auto three = points3d({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
  {
    kxqtest::MessageCapture warnings(true);
    EXPECT_FALSE(set.setPoints3d(three, {{1, 0}, {1, 1}, {2, 0}}, {{5, 0}, {5, 1}}));
    EXPECT_FALSE(set.setPoints3d(three, {{1, 0}}));
    EXPECT_EQ(2, warnings.count("(sourceReadings1.size() == points3d.size())"));
  }
  EXPECT_EQ(0, set.count());

  ASSERT_TRUE(set.setPoints3d(three, {{1, 0}, {1, 1}, {2, 0}}));
  EXPECT_EQ(3, set.count());
  EXPECT_TRUE(set.sourceReading1(2) == Source(2, 0));
  {
    kxqtest::MessageCapture warnings(true);
    EXPECT_FALSE(set.sourceReading2(0).isSet());
    EXPECT_TRUE(warnings.contains("(index >= 0) && (index < mySourceReadings2.size())"));
  }
  // Refused: the old points stay.
  EXPECT_FALSE(set.setPoints3d(points3d({{9, 9, 9}}), {}));
  EXPECT_EQ(QPoint(3, 3), set.point(2));

  // Moving points keeps the sources; a new count forgets them.
  set.setPoints({QPoint(7, 7), QPoint(8, 8), QPoint(9, 9)});
  EXPECT_TRUE(set.sourceReading1(0) == Source(1, 0));
  EXPECT_EQ(1.0f, set.points3d()[0].z());
  set.appendPoints({QPoint(10, 10)});
  ASSERT_EQ(4u, set.sourceReadings1().size());
  for (const Source &s : set.sourceReadings1())
    EXPECT_FALSE(s.isSet());
  EXPECT_TRUE(set.sourceReadings2().empty());
}
