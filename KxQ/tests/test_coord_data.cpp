// Coordinate data subjects: identity, notification across threads, copying
// and bounds, over every kind.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQLineData.h"
#include "KxQCore/KxQPoly3dData.h"
#include "KxQCore/KxQPolyPlusPoseData.h"
#include "KxQCore/KxQReadingsTypeRegistry.h"
#include "KxQCore/KxQRectData.h"
#include "KxQCore/KxQmPruvIntersectionSetData.h"
#include "KxQCore/KxQmPruvRobotReadingsData.h"

#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
/// Everything a copy must carry, as text; the tag optionally left out.
QString describe(KxQCoordDataSubject *obj, bool withTag = true)
{
  QStringList parts;
  parts << obj->metaObject()->className() << obj->type() << obj->description()
        << QString::number(obj->robotId()) << QString::number(obj->isTagRequired());
  if (withTag)
    parts << obj->tag();
  for (const QPoint &p : obj->points())
    parts << QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
  parts << obj->params()->data(QModelIndex(), KxQArgModel::SUMMARY_ROLE).toString();
  if (KxQPoseData *pose = dynamic_cast<KxQPoseData *>(obj))
    parts << QString::number(pose->heading()) << QString::number(pose->headingMode())
          << QString::number(pose->hasHeading());
  if (KxQRectData *rect = dynamic_cast<KxQRectData *>(obj))
  {
    const KxQDoubleRect local = rect->localRect();
    parts << QString::number(rect->rotation()) << QString::number(local.minX)
          << QString::number(local.maxY) << QString::number(rect->matrix().dx());
  }
  if (KxQPoly3dData *poly = dynamic_cast<KxQPoly3dData *>(obj))
    for (const QVector3D &p : poly->points3d())
      parts << QStringLiteral("(%1,%2,%3)").arg(p.x()).arg(p.y()).arg(p.z());
  if (KxQPolyPlusPoseData *poly = dynamic_cast<KxQPolyPlusPoseData *>(obj))
    parts << QString::number(poly->pose().getX()) << QString::number(poly->pose().getTh());
  if (KxQPolyPlusPoseZData *poly = dynamic_cast<KxQPolyPlusPoseZData *>(obj))
    parts << QString::number(poly->z());
  if (KxQmPruvRobotReadingsData *readings = dynamic_cast<KxQmPruvRobotReadingsData *>(obj))
  {
    // The reading number follows the tag.
    parts << QString::number(readings->isExcluded());
    if (withTag)
      parts << QString::number(readings->readingNumber());
  }
  if (KxQmPruvIntersectionSetData *set = dynamic_cast<KxQmPruvIntersectionSetData *>(obj))
  {
    parts << QString::number(set->number());
    for (const auto &s : set->sourceReadings1())
      parts << QStringLiteral("%1/%2").arg(s.myReadingNumber).arg(s.myIndex);
    parts << QString::number(set->sourceReadings2().size());
  }
  return parts.join(QLatin1Char('|'));
}

void addTextParam(KxQCoordDataSubject *obj, const char *name, const char *value)
{
  KxConfigArg arg(name, value, "");
  obj->addParam(&arg);
}

/// One filled object of every kind.
struct Kind
{
  const char *name;
  std::function<KxQCoordDataSubject *()> make;
};

std::vector<Kind> filledKinds()
{
  return {
      {"pose",
       []
       {
         KxQPoseData *p = new KxQPoseData(4, KxQPoseData::HEADING_OPTIONAL, false);
         p->setPose(120, -40, 33.5);
         p->setHasHeading(true);
         return p;
       }},
      {"goal",
       []
       {
         KxQGoalData *g = new KxQGoalData(KxQPoseData::HEADING_REQUIRED);
         g->setPose(5, 6, 270);
         return g;
       }},
      {"line", [] { return new KxQLineData(QPoint(1, 2), QPoint(300, 400), 2, true); }},
      {"rect",
       []
       {
         KxQRectData *r = new KxQRectData(0, true);
         r->setRect(QPoint(0, 0), QPoint(100, 50), 0);
         r->rotateBy(30);
         r->moveBy(7, 9);
         return r;
       }},
      {"poly",
       []
       {
         KxQPolyData *p = new KxQPolyData(1);
         p->setPoints({QPoint(1, 1), QPoint(5, -5), QPoint(9, 0)});
         return p;
       }},
      {"poly3d",
       []
       {
         KxQPoly3dData *p = new KxQPoly3dData();
         p->setPoints3d({QVector3D(1.5f, 2.5f, 9), QVector3D(-3, 4, 7)});
         return p;
       }},
      {"polyPlusPose",
       []
       {
         KxQPolyPlusPoseData *p = new KxQPolyPlusPoseData();
         p->setPoints({QPoint(10, 10), QPoint(20, 0)});
         p->setPose(KxPose(-5, 5, 45));
         return p;
       }},
      {"polyPlusPoseZ",
       []
       {
         KxQPolyPlusPoseZData *p = new KxQPolyPlusPoseZData();
         p->setPoints({QPoint(10, 10)});
         p->setPose(KxPose(1, 2, -90));
         p->setZ(2500);
         return p;
       }},
      {"readings",
       []
       {
         KxQmPruvRobotReadingsData *r = new KxQmPruvRobotReadingsData(-1, true);
         r->setType(QStringLiteral("TestReadings"));
         r->setTag(QStringLiteral("X0000012"));
         r->setPoints({QPoint(3, 3)});
         r->setZ(3000);
         return r;
       }},
      {"intersections",
       []
       {
         KxQmPruvIntersectionSetData *s = new KxQmPruvIntersectionSetData();
         s->setPoints3d({QVector3D(1, 2, 3), QVector3D(4, 5, 6)}, {{7, 0}, {8, 1}});
         s->setNumber(42);
         return s;
       }},
  };
}

/// Describes an object; fills type, tag, description and a parameter first.
KxQCoordDataSubject *makeFilled(const Kind &kind)
{
  KxQCoordDataSubject *obj = kind.make();
  if (obj->type().isEmpty())
    obj->setType(QString::fromLatin1(kind.name));
  if (obj->tag().isEmpty())
    obj->setTag(QStringLiteral("orig"));
  obj->setDescription(QStringLiteral("über %1").arg(kind.name));
  obj->setObjectNumber(7);
  addTextParam(obj, "Speed", "fast");
  return obj;
}
} // namespace

TEST(KxQCoordDataSubject, IdentityAndCounts)
{
  const int before = KxQCoordDataSubject::objectCount();
  auto a = std::make_unique<KxQPolyData>();
  auto b = std::make_unique<KxQPolyData>();
  EXPECT_EQ(a->objectId() + 1, b->objectId());
  EXPECT_EQ(before + 2, KxQCoordDataSubject::objectCount());
  b.reset();
  EXPECT_EQ(before + 1, KxQCoordDataSubject::objectCount());

  // The mix-ins are reached by name; an object has no task lists yet.
  EXPECT_EQ(static_cast<KxQHasParams *>(a.get()), qobject_cast<KxQHasParams *>(a.get()));
  EXPECT_NE(nullptr, qobject_cast<KxQHasTaskList *>(a.get()));
  EXPECT_EQ(0, a->taskListCount());
  EXPECT_TRUE(a->isTaskListEmpty(0));
  EXPECT_EQ(nullptr, a->taskModel());
  EXPECT_TRUE(a->referencingTasks().isEmpty());

  kxqtest::MessageCapture warnings(true);
  EXPECT_EQ(QPoint(0, 0), a->point(0));
  EXPECT_TRUE(warnings.contains("(index >=0) && (index < (int) myPoints.size())"));
}

TEST(KxQCoordDataSubject, TagComparisonIgnoresCaseOnBothSides)
{
  KxQPolyData obj;
  obj.setTag(QStringLiteral("Goal1"));
  struct Case
  {
    const char *name;
    bool caseSensitive;
    bool result;
  } cases[] = {{"goal1", false, true},   {"Goal1", false, true}, {"GOAL1", false, true},
               {"goal1 ", false, false}, {"goal1", true, false}, {"Goal1", true, true}};
  for (const Case &c : cases)
    EXPECT_EQ(c.result, obj.isTag(QString::fromLatin1(c.name), c.caseSensitive)) << c.name;
}

TEST(KxQCoordDataSubject, SettersFromAWorkerGiveOneSignal)
{
  KxQPoseData pose(0, KxQPoseData::HEADING_OPTIONAL, true);
  pose.setInitialized(true);
  flushEvents();
  QSignalSpy changed(&pose, SIGNAL(subjectChanged()));
  QSignalSpy tags(&pose, SIGNAL(tagChanged(QString, QString)));

  std::thread worker(
      [&pose]
      {
        pose.setPoint(10, 20);
        pose.setHeading(45);
        pose.setHasHeading(true);
        pose.setDescription(QStringLiteral("dock"));
        pose.setTag(QStringLiteral("D1"));
        pose.moveBy(1.5, -1.5);
        pose.setPose(30, 40, 90);
        pose.setHeadingMode(KxQPoseData::HEADING_REQUIRED);
        pose.setType(QStringLiteral("Dock"));
        pose.setParentObjectTags(QStringLiteral("P"), QStringLiteral("Area"));
      });
  worker.join();
  ASSERT_TRUE(waitFor([&] { return changed.count() > 0; }));
  flushEvents();
  EXPECT_EQ(1, changed.count());
  ASSERT_EQ(1, tags.count());
  EXPECT_EQ(QStringLiteral("D1"), tags.at(0).at(1).toString());
  EXPECT_EQ(30, pose.x());
  EXPECT_EQ(QStringLiteral("dock"), pose.description());

  // The next turn of the loop carries the next change.
  pose.moveBy(1, 1);
  flushEvents();
  EXPECT_EQ(2, changed.count());
}

TEST(KxQCoordDataSubject, TagChangedOnceAndNotWhileDeletionIsPending)
{
  QPointer<KxQPolyData> obj(new KxQPolyData());
  obj->setInitialized(true);
  flushEvents();
  QSignalSpy tags(obj.data(), SIGNAL(tagChanged(QString, QString)));

  obj->setTag(QStringLiteral("a"));
  obj->setTag(QStringLiteral("a"));
  flushEvents();
  ASSERT_EQ(1, tags.count());
  EXPECT_EQ(QString(), tags.at(0).at(0).toString());
  EXPECT_EQ(QStringLiteral("a"), tags.at(0).at(1).toString());

  // A different case is a change.
  obj->setTag(QStringLiteral("A"));
  flushEvents();
  EXPECT_EQ(2, tags.count());

  // Posted before deletion was asked for, handled after: dropped; asked
  // for after: never posted.
  obj->setTag(QStringLiteral("b"));
  obj->destroyLater();
  obj->setTag(QStringLiteral("c"));
  ASSERT_TRUE(waitFor([&] { return obj.isNull(); }));
  EXPECT_EQ(2, tags.count());
}

TEST(KxQCoordDataSubject, UnlockedMoveEmitsAtOnce)
{
  KxQPolyData poly;
  poly.setPoints({QPoint(0, 0)});
  flushEvents();
  QSignalSpy changed(&poly, SIGNAL(subjectChanged()));
  poly.moveByUnlocked(3, 4);
  EXPECT_EQ(1, changed.count());
  EXPECT_EQ(QPoint(3, 4), poly.point(0));
}

TEST(KxQCoordDataSubject, CloneOfEveryKind)
{
  KxQReadingsTypeRegistry::registerReadingsTypeName(QStringLiteral("TestReadings"),
                                                    QStringLiteral("X"), true);
  for (const Kind &kind : filledKinds())
  {
    SCOPED_TRACE(kind.name);
    std::unique_ptr<KxQCoordDataSubject> original(makeFilled(kind));
    flushEvents();
    std::unique_ptr<KxQCoordDataSubject> copy(original->clone("X0000031"));
    QSignalSpy tags(copy.get(), SIGNAL(tagChanged(QString, QString)));
    QSignalSpy initialized(copy.get(), SIGNAL(initialized()));
    flushEvents();
    // Complete and initialised; what the copying posted was dropped.
    EXPECT_EQ(0, tags.count());
    EXPECT_EQ(1, initialized.count());
    EXPECT_EQ(describe(original.get(), false).toStdString(),
              describe(copy.get(), false).toStdString());
    EXPECT_EQ(QStringLiteral("X0000031"), copy->tag());
    EXPECT_NE(original->objectId(), copy->objectId());
    EXPECT_EQ(0, copy->objectNumber());

    std::unique_ptr<KxQCoordDataSubject> untagged(original->clone(nullptr));
    EXPECT_EQ(QString(), untagged->tag());
    EXPECT_EQ(describe(original.get(), false).toStdString(),
              describe(untagged.get(), false).toStdString());

    // Readings: the number is read from the new tag, or kept without one.
    if (auto *readings = dynamic_cast<KxQmPruvRobotReadingsData *>(copy.get()))
    {
      EXPECT_EQ(31, readings->readingNumber());
      EXPECT_EQ(12, static_cast<KxQmPruvRobotReadingsData *>(untagged.get())->readingNumber());
    }
  }
  KxQReadingsTypeRegistry::unregisterReadingsTypeName(QStringLiteral("TestReadings"), true);
}

TEST(KxQCoordDataSubject, CopyIntoAnotherKindCopiesNothing)
{
  struct Case
  {
    std::function<KxQCoordDataSubject *()> source;
    std::function<KxQCoordDataSubject *()> target;
    const char *assertion;
  } cases[] = {
      {[] { return new KxQGoalData(0); }, [] { return new KxQPoseData(0, 0, false); },
       "targetGoal != NULL"},
      {[] { return new KxQPoseData(0, 0, false); }, [] { return new KxQLineData(); },
       "targetPose != NULL"},
      {[] { return new KxQRectData(); }, [] { return new KxQLineData(); }, "targetRect != NULL"},
      {[] { return new KxQPoly3dData(); }, [] { return new KxQPolyData(); }, "polyTarget != NULL"},
      {[] { return new KxQPolyPlusPoseData(); }, [] { return new KxQPolyData(); },
       "polyTarget != NULL"},
      {[] { return new KxQPolyPlusPoseZData(); }, [] { return new KxQPolyPlusPoseData(); },
       "polyTarget != NULL"},
      {[] { return new KxQmPruvRobotReadingsData(); }, [] { return new KxQPolyPlusPoseZData(); },
       "targetReadings != NULL"},
      {[] { return new KxQmPruvIntersectionSetData(); }, [] { return new KxQPoly3dData(); },
       "targetSet != NULL"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.assertion);
    std::unique_ptr<KxQCoordDataSubject> source(c.source());
    std::unique_ptr<KxQCoordDataSubject> target(c.target());
    source->setTag(QStringLiteral("source"));
    source->setDescription(QStringLiteral("copied?"));
    const QString before = describe(target.get());
    kxqtest::MessageCapture warnings(true);
    source->copyDataTo(target.get(), "new");
    EXPECT_TRUE(warnings.contains(QString::fromLatin1(c.assertion)));
    EXPECT_EQ(before.toStdString(), describe(target.get()).toStdString());
  }
}

TEST(KxQCoordDataSubject, BoundingRectOfRoundedPoints)
{
  KxQPolyData poly;
  EXPECT_EQ(KxQDoubleRect(-1, -1, 0, 0), poly.boundingRect());
  poly.setPoints({QPoint(10, -4), QPoint(2, 7)});
  poly.moveBy(0.4, 0.5);
  // (10.4, -3.5) and (2.4, 7.5) round to (10, -3) and (2, 8) first.
  EXPECT_EQ(KxQDoubleRect(2, -3, 10, 8), poly.boundingRect());
  poly.setPoints({QPoint(5, 6)});
  EXPECT_EQ(KxQDoubleRect(5, 6, 5, 6), poly.boundingRect());

  // The pose is always inside, even without points.
  KxQPolyPlusPoseData seen;
  seen.setPose(KxPose(300, -200, 0));
  EXPECT_TRUE(seen.boundingRect().contains(300, -200));
  seen.setPoints({QPoint(0, 0)});
  EXPECT_EQ(KxQDoubleRect(0, -200, 300, 0), seen.boundingRect());
}

TEST(KxQCoordDataSubject, ToolTip)
{
  KxQPolyData obj;
  obj.setTag(QStringLiteral("Area1"));
  obj.setDescription(QStringLiteral("by the door"));
  addTextParam(&obj, "Mode", "slow");
  KxConfigArg count("Count", 3, "");
  obj.addParam(&count);
  EXPECT_EQ(QStringLiteral("Area1:\nby the door\n         Mode = slow\n         Count = 3"),
            obj.toolTipText());
  // Cached until the tag or the description changes.
  addTextParam(&obj, "Late", "x");
  EXPECT_FALSE(obj.toolTipText().contains("Late"));
  obj.setDescription(QString());
  EXPECT_EQ(QStringLiteral("Area1\n         Mode = slow\n         Count = 3\n         Late = x"),
            obj.toolTipText());

  KxQPolyData many;
  for (int i = 0; i < 25; ++i)
    addTextParam(&many, QByteArray("P").append(QByteArray::number(i)).constData(), "v");
  EXPECT_EQ(20, many.toolTipText().count(QStringLiteral("\n         ")));
}
