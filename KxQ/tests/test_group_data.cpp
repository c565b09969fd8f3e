// Group objects: pose, rotation, members and the references to them.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQMap/KxQGroupData.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"

#include "config/KxConfigArg.h"

#include <QTransform>
#include <gtest/gtest.h>

#include <memory>

using kxqtest::flushEvents;

namespace
{
KxConfigArg memberArg(const char *name, const char *value, const char *hint)
{
  KxConfigArg arg(name, value, "");
  arg.setDisplayHint(hint);
  return arg;
}

QString groupParamValue(KxQCoordDataSubject *obj, const char *name)
{
  return obj->params()->findIndex(QString::fromLatin1(name)).data(Qt::DisplayRole).toString();
}

KxQGoalData *goalAt(const QString &tag, double x, double y)
{
  auto *goal = new KxQGoalData(0);
  goal->setType(QStringLiteral("Goal"));
  goal->setTag(tag);
  goal->moveBy(x, y);
  return goal;
}
} // namespace

TEST(KxQGroupData, RotationSteps)
{
  struct Case
  {
    double start;
    double call;
    bool isSet;
    double expected;
  } cases[] = {{10, 0, false, 10},   {10, 360, false, 10}, {10, -30, false, 340},
               {350, 20, false, 10}, {270, 90, true, 90},  {90, 270, true, 270},
               {45, 45, true, 45}};
  for (const Case &c : cases)
  {
    KxQGroupData group(0);
    group.setPose(100, 200, c.start);
    if (c.isSet)
      group.setRotation(c.call);
    else
      group.rotate(c.call);
    EXPECT_DOUBLE_EQ(c.expected, group.rotation()) << c.start << " " << c.call;
    // The origin stays where it was.
    EXPECT_NEAR(100, group.x(), 1e-9);
    EXPECT_NEAR(200, group.y(), 1e-9);
  }
  flushEvents();
}

TEST(KxQGroupData, MembersMoveAndTurnWithTheGroup)
{
  KxQGroupData group(0);
  group.setTag(QStringLiteral("G1"));
  group.setPose(1000, 0, 0);
  // Without members: empty bounds, only the origin moves.
  group.moveBy(10, 20);
  EXPECT_EQ(KxQDoubleRect(), group.boundingRect());
  EXPECT_DOUBLE_EQ(1010, group.x());
  EXPECT_DOUBLE_EQ(20, group.y());

  KxQGoalData *member = goalAt(QStringLiteral("A1"), 2010, 20);
  KxConfigArg arg = memberArg("first", "A1", "ChildObject:Goal");
  ASSERT_TRUE(group.addChildObjectParam(&arg, member));
  EXPECT_EQ(&group, member->parentObject());
  EXPECT_EQ(QStringLiteral("first"), member->parentParamName());

  group.rotate(90);
  // A quarter turn about the origin (1010, 20).
  EXPECT_EQ(QPoint(1010, 1020), member->point(0));
  EXPECT_EQ(KxQDoubleRect(1010, 1020, 1010, 1020), group.boundingRect());

  // A transform about another point moves the origin with it.
  QTransform about;
  about.translate(0, 0);
  about.rotate(180);
  group.transform(about, false);
  EXPECT_NEAR(-1010, group.x(), 1e-9);
  EXPECT_NEAR(-20, group.y(), 1e-9);
  EXPECT_DOUBLE_EQ(270, group.rotation());
  EXPECT_EQ(QPoint(-1010, -1020), member->point(0));
  delete member;
  flushEvents();
}

TEST(KxQGroupData, MemberRenameRewritesReferences)
{
  auto map = std::make_unique<KxQMapData>(QStringLiteral("m"), nullptr);
  map->prototypeMgr()->registerType(QStringLiteral("Goal"), nullptr, new KxQGoalData(0));
  auto *group = new KxQGroupData(0);
  group->setTag(QStringLiteral("G1"));
  KxQGoalData *first = goalAt(QStringLiteral("A1"), 0, 0);
  KxQGoalData *second = goalAt(QStringLiteral("A2"), 100, 0);
  KxConfigArg ref = memberArg("Next", "A1", "MapItem:Goal");
  second->addParam(&ref);
  KxConfigArg firstArg = memberArg("first", "A1", "ChildObject:Goal");
  KxConfigArg secondArg = memberArg("second", "A2", "ChildObject:Goal");
  group->addChildObjectParam(&firstArg, first);
  group->addChildObjectParam(&secondArg, second);
  ASSERT_TRUE(map->addObject(QStringLiteral("Group"), group, false, KxQMapData::ACTIVE_OBJECTS));
  EXPECT_EQ(QStringList({"A1", "A2"}), group->childObjectTags());
  EXPECT_EQ(second, group->findChildObjectWithTag(QStringLiteral("A2")));
  EXPECT_EQ(first, map->findObject(QStringLiteral("A1")));

  first->setTag(QStringLiteral("B1"));
  flushEvents();
  EXPECT_EQ(QStringLiteral("B1"), groupParamValue(group, "first"));
  EXPECT_EQ(QStringLiteral("B1"), groupParamValue(second, "Next"));

  // Taking a member out blanks its entry and the references to it.
  EXPECT_TRUE(group->removeChildObject(first, QString()));
  EXPECT_EQ(QString(), groupParamValue(group, "first"));
  EXPECT_EQ(QString(), groupParamValue(second, "Next"));
  EXPECT_EQ(QStringList({"A2"}), group->childObjectTags());
  delete first;
  map.reset();
  flushEvents();
}

TEST(KxQGroupData, CopyGetsMembersOfItsOwn)
{
  auto map = std::make_unique<KxQMapData>(QStringLiteral("m"), nullptr);
  map->prototypeMgr()->registerType(QStringLiteral("Goal"), nullptr, new KxQGoalData(0));
  auto *group = new KxQGroupData(0);
  group->setTag(QStringLiteral("G1"));
  group->setPose(500, 0, 30);
  KxQGoalData *first = goalAt(QStringLiteral("Goal1"), 0, 0);
  KxQGoalData *second = goalAt(QStringLiteral("Goal2"), 100, 0);
  KxConfigArg ref = memberArg("Next", "Goal1", "MapItem:Goal");
  second->addParam(&ref);
  flushEvents();
  KxConfigArg firstArg = memberArg("first", "Goal1", "ChildObject:Goal");
  KxConfigArg secondArg = memberArg("second", "Goal2", "ChildObject:Goal");
  group->addChildObjectParam(&firstArg, first);
  group->addChildObjectParam(&secondArg, second);
  ASSERT_TRUE(map->addObject(QStringLiteral("Group"), group, false, KxQMapData::ACTIVE_OBJECTS));

  std::unique_ptr<KxQCoordDataSubject> copy(group->clone("G2"));
  auto *copyGroup = qobject_cast<KxQGroupData *>(copy.get());
  ASSERT_NE(nullptr, copyGroup);
  EXPECT_EQ(QStringLiteral("G2"), copyGroup->tag());
  EXPECT_DOUBLE_EQ(30, copyGroup->rotation());
  EXPECT_DOUBLE_EQ(500, copyGroup->x());
  const QStringList tags = copyGroup->childObjectTags();
  ASSERT_EQ(2, tags.size());
  EXPECT_FALSE(tags.contains(QStringLiteral("Goal1")));
  EXPECT_FALSE(tags.contains(QStringLiteral("Goal2")));
  EXPECT_EQ(tags.at(0), groupParamValue(copyGroup, "first"));
  EXPECT_EQ(tags.at(1), groupParamValue(copyGroup, "second"));
  // The copied reference names the copy of its member, not the original.
  EXPECT_EQ(tags.at(0), groupParamValue(copyGroup->childObjects().at(1), "Next"));
  EXPECT_EQ(QStringLiteral("Goal1"), groupParamValue(second, "Next"));
  for (KxQCoordDataSubject *member : copyGroup->childObjects())
    EXPECT_EQ(copyGroup, member->parentObject());
  copy.reset();
  map.reset();
  flushEvents();
}
