// Map type lines: arguments of an info line, the type descriptors (read,
// registered, written back), parameter and feedback lines, task builders.

#include "KxQMapLineTestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQMap/KxQArgTaskBuilderSequence.h"
#include "KxQMap/KxQArgTaskBuilderSwitch.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapInfoArgDesc.h"
#include "KxQMap/KxQMapInfoBoundary.h"
#include "KxQMap/KxQMapInfoDock.h"
#include "KxQMap/KxQMapInfoFeedbackType.h"
#include "KxQMap/KxQMapInfoGoal.h"
#include "KxQMap/KxQMapInfoGroup.h"
#include "KxQMap/KxQMapInfoLocation.h"
#include "KxQMap/KxQMapInfoLocation3d.h"
#include "KxQMap/KxQMapInfoPoly.h"
#include "KxQMap/KxQMapInfoPoly3d.h"
#include "KxQMap/KxQMapInfoPolyPlusPose.h"
#include "KxQMap/KxQMapInfoPolyPlusPoseZ.h"
#include "KxQMap/KxQMapInfoPolyPoses.h"
#include "KxQMap/KxQMapInfoSector.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapPrototypeMgr.h"

#include "config/KxArgumentBuilder.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

using kxqtest::flushEvents;
using kxqtest::lineOf;
using kxqtest::Lines;
using kxqtest::MessageCapture;

namespace
{
struct MapInfoFixture
{
  ~MapInfoFixture()
  {
    map.reset();
    flushEvents();
  }
  KxQMapPrototypeMgr *mgr() { return map->prototypeMgr(); }
  KxQMapItemUserPrefs *prefsOf(const QString &type)
  {
    auto *item = qobject_cast<KxQMapCoordItem *>(mgr()->itemPrototype(type));
    return item != nullptr ? item->prefs() : nullptr;
  }
  std::unique_ptr<KxQMapData> map = std::make_unique<KxQMapData>(QString(), nullptr);
};

/// Counts its calls and answers a fixed result.
class FixedBuilder : public KxQArgTaskBuilder
{
public:
  explicit FixedBuilder(int result) : myResult(result) {}
  int addArgBuilder(Lines *, KxQTaskListData *, KxQTaskData *, KxConfigArg *) override
  {
    ++myCalls;
    return myResult;
  }
  KxQMapData *mapData() override { return myMapData; }
  void setMapData(KxQMapData *mapData) override { myMapData = mapData; }
  int myResult;
  int myCalls = 0;
  KxQMapData *myMapData = nullptr;
};
} // namespace

TEST(KxQArgInfo, ArgumentsOfALine)
{
  struct Split
  {
    const char *text;
    const char *name; // null: a null name
    const char *value;
  } splits[] = {{"Name=Goal", "Name", "Goal"},
                {"\"Label=My Goal\"", "Label", "My Goal"},
                {"Desc=a=b", "Desc", "a=b"},
                {"=x", nullptr, "x"},
                {"NoEquals", nullptr, nullptr}};
  for (const Split &s : splits)
  {
    const QString text = QString::fromLatin1(s.text);
    const QString name = KxQArgInfo::getArgParamName(text);
    const QString value = KxQArgInfo::getArgParamValue(text);
    EXPECT_EQ(s.name == nullptr, name.isNull()) << s.text;
    if (s.name != nullptr)
    {
      EXPECT_EQ(QString::fromLatin1(s.name), name) << s.text;
    }
    EXPECT_EQ(s.value == nullptr, value.isNull()) << s.text;
    if (s.value != nullptr)
    {
      EXPECT_EQ(QString::fromLatin1(s.value), value) << s.text;
    }
  }
  EXPECT_EQ(QStringLiteral("ab"), KxQArgInfo::unquote(QStringLiteral("\"ab\""), '"'));
  EXPECT_EQ(QStringLiteral("\""), KxQArgInfo::unquote(QStringLiteral("\""), '"'));

  MapInfoFixture f;
  KxQMapInfoSector info(f.map.get(), "SectorType", "MapInfo");
  {
    MessageCapture messages;
    EXPECT_EQ(0, info.process(lineOf("SectorType").get()));
    EXPECT_EQ(1, messages.count(QStringLiteral("(arg != NULL) && (arg->getArgc() > 1)")));
  }
  // Malformed arguments are skipped; typed reads of the values.
  {
    MessageCapture messages;
    ASSERT_EQ(1, info.process(lineOf("SectorType \"Name=S1\" NoName Flag=TRUE Odd=maybe "
                                     "Count=12x Hex=0x10")
                                  .get()));
    EXPECT_EQ(1, messages.count(QStringLiteral("null param name")));
  }
  bool ok = false;
  EXPECT_TRUE(info.getParamBool(QStringLiteral("Flag"), &ok));
  EXPECT_FALSE(info.getParamBool(QStringLiteral("Odd"), &ok));
  EXPECT_TRUE(ok);
  EXPECT_FALSE(info.getParamBool(QStringLiteral("Missing"), &ok));
  EXPECT_FALSE(ok);
  EXPECT_EQ(0, info.getParamInt(QStringLiteral("Count"), &ok));
  EXPECT_FALSE(ok);
  EXPECT_EQ(0, info.getParamInt(QStringLiteral("Hex"), &ok));
  EXPECT_FALSE(ok);
  // A later line forgets the values of the earlier one; defaults apply.
  ASSERT_EQ(1, info.process(lineOf("SectorType Name=S2").get()));
  EXPECT_FALSE(info.isParamGiven(QStringLiteral("Flag")));
  EXPECT_EQ(QStringLiteral("Plain"), info.getParam(QStringLiteral("Shape")));
}

TEST(KxQMapInfo, ShapesOfAnInfoGoneLastUntilTheNextTurn)
{
  // Several infos go together (a whole map): their shapes stay usable until
  // the event loop's next turn and are all gone after it.
  MapInfoFixture f;
  std::vector<QPointer<KxQMapCoordItem>> shapes;
  for (int i = 0; i < 3; ++i)
  {
    auto *info = new KxQMapInfoSector(f.map.get(), "SectorType", "MapInfo");
    for (const char *id : {"Plain", "Dash", "Arrow", "Door"})
    {
      shapes.emplace_back(info->shapePrototype(QLatin1String(id)));
      ASSERT_FALSE(shapes.back().isNull()) << id;
    }
    delete info;
  }
  for (const auto &shape : shapes)
    EXPECT_FALSE(shape.isNull());
  flushEvents();
  for (const auto &shape : shapes)
    EXPECT_TRUE(shape.isNull());
}

TEST(KxQMapInfo, TypeLinesRegisterAndWriteBack)
{
  struct Case
  {
    std::function<KxQMapInfo *(KxQMapData *)> make;
    const char *line;
    const char *type;
    std::function<void(MapInfoFixture &)> check;
    const char *written;
  } cases[] = {
      {[](KxQMapData *m) { return new KxQMapInfoGoal(m, "GoalType", "MapInfo"); },
       "GoalType Name=Charger", "Charger",
       [](MapInfoFixture &f)
       {
         EXPECT_EQ(QStringLiteral("Goal"), f.mgr()->parentType(QStringLiteral("Charger")));
         KxQMapItemUserPrefs *prefs = f.prefsOf(QStringLiteral("Charger"));
         ASSERT_NE(nullptr, prefs);
         EXPECT_EQ(QColor(0, 0x80, 0x80), prefs->color(0));
         EXPECT_EQ(QColor(0, 0xff, 0xff), prefs->color(1));
         EXPECT_EQ(QColor(0, 0x80, 0x80), prefs->color(2)); // plain goals: tertiary = primary
         auto *goal =
             qobject_cast<KxQPoseData *>(f.mgr()->subjectPrototype(QStringLiteral("Charger")));
         ASSERT_NE(nullptr, goal);
         EXPECT_EQ(int(KxQPoseData::HEADING_OPTIONAL), goal->headingMode());
       },
       "GoalType \"Name=Charger\" \"Label=Charger\" \"NameRequired=1\" \"Color2=0x008080\""},
      {[](KxQMapData *m) { return new KxQMapInfoDock(m, "DockType", "MapInfo"); },
       "DockType Name=Bay \"Label=Loading bay\" Color0=0x00ff00 Color1=255 Heading=None", "Bay",
       [](MapInfoFixture &f)
       {
         KxQMapItemUserPrefs *prefs = f.prefsOf(QStringLiteral("Bay"));
         ASSERT_NE(nullptr, prefs);
         EXPECT_EQ(QColor(Qt::green), prefs->color(0));
         EXPECT_EQ(QColor(Qt::blue), prefs->color(1));
         EXPECT_EQ(500, prefs->dimension());
       },
       "DockType \"Name=Bay\" \"Label=Loading bay\" \"NameRequired=1\" \"Color0=0x00ff00\" "
       "\"Color1=0x0000ff\" \"Heading=Required\""},
      {[](KxQMapData *m) { return new KxQMapInfoLocation(m, "LocationType", "MapInfo"); },
       "LocationType Name=Spot NameRequired=0 IsAutoNum=1 Vis=defaultoff Extra=kept", "Spot",
       [](MapInfoFixture &f)
       {
         EXPECT_TRUE(f.mgr()->isAutoNum(QStringLiteral("Spot")));
         EXPECT_EQ(2, f.mgr()->visibility(QStringLiteral("Spot")));
         KxQCoordDataSubject *subject = f.mgr()->subjectPrototype(QStringLiteral("Spot"));
         ASSERT_NE(nullptr, subject);
         EXPECT_FALSE(subject->isTagRequired());
         EXPECT_TRUE(subject->tag().isEmpty());
       },
       "LocationType \"Name=Spot\" \"Label=Spot\" \"Vis=DefaultOff\" \"NameRequired=0\" "
       "\"IsAutoNum=1\" \"Extra=kept\""},
      {[](KxQMapData *m) { return new KxQMapInfoBoundary(m, "BoundaryType", "MapInfo"); },
       "BoundaryType Name=Wall Shape=Dash Layer=-20 NameRequired=1 IsUseProxy=0", "Wall",
       [](MapInfoFixture &f)
       {
         KxQMapItemUserPrefs *prefs = f.prefsOf(QStringLiteral("Wall"));
         ASSERT_NE(nullptr, prefs);
         EXPECT_EQ(int(Qt::DotLine), prefs->penStyle());
         EXPECT_EQ(QColor(173, 52, 208), prefs->color(0));
         EXPECT_EQ(-20, f.mgr()->itemPrototype(QStringLiteral("Wall"))->layerId());
         EXPECT_EQ(QStringLiteral("Wall"),
                   f.mgr()->subjectPrototype(QStringLiteral("Wall"))->tag());
         EXPECT_FALSE(f.mgr()->isUseProxy(QStringLiteral("Wall")));
       },
       "BoundaryType \"Name=Wall\" \"Label=Wall\" \"Layer=-20\" \"NameRequired=1\" "
       "\"IsUseProxy=0\" \"Shape=Dash\""},
      {[](KxQMapData *m) { return new KxQMapInfoSector(m, "SectorType", "MapInfo"); },
       "SectorType Name=Slow Size=5 Shape=Arrow MenuCategory=Speed "
       "OverrideParentType=BoundaryType",
       "Slow",
       [](MapInfoFixture &f)
       {
         KxQMapItemUserPrefs *prefs = f.prefsOf(QStringLiteral("Slow"));
         ASSERT_NE(nullptr, prefs);
         EXPECT_EQ(1, prefs->dimension());
         EXPECT_EQ(int(Qt::SolidPattern), prefs->brushStyle());
         EXPECT_EQ(QStringLiteral("Boundary"), f.mgr()->overrideParentType(QStringLiteral("Slow")));
         EXPECT_EQ(QStringLiteral("Speed"), f.mgr()->menuCategory(QStringLiteral("Slow")));
       },
       // "Arrow" is a shape the rectangles draw: written with the shape keys.
       "SectorType \"Name=Slow\" \"Label=Slow\" \"Shape=Arrow\" "
       "\"OverrideParentType=BoundaryType\" \"MenuCategory=Speed\" \"Size=5\""},
      {[](KxQMapData *m)
       { return new KxQMapInfoPoly("PolyPoints", m, "PolyPointsType", "MapInfo"); },
       "PolyPointsType Name=Zone NameRequired=0", "Zone",
       [](MapInfoFixture &f)
       {
         KxQCoordDataSubject *subject = f.mgr()->subjectPrototype(QStringLiteral("Zone"));
         ASSERT_NE(nullptr, subject);
         EXPECT_TRUE(subject->isTagRequired());
         EXPECT_EQ(int(Qt::Dense4Pattern), f.prefsOf(QStringLiteral("Zone"))->brushStyle());
       },
       "PolyPointsType \"Name=Zone\" \"Label=Zone\""},
      {[](KxQMapData *m)
       { return new KxQMapInfoPoly3d("PolyPoints3d", m, "PolyPoints3dType", "MapInfo"); },
       "PolyPoints3dType Name=Cloud Color1=010", "Cloud",
       [](MapInfoFixture &f)
       { EXPECT_EQ(QColor::fromRgb(8), f.prefsOf(QStringLiteral("Cloud"))->color(1)); },
       "PolyPoints3dType \"Name=Cloud\" \"Label=Cloud\" \"Color1=0x000008\""},
      {[](KxQMapData *m) { return new KxQMapInfoLocation3d(m, "Location3dType", "MapInfo"); },
       "Location3dType Name=Lamp", "Lamp",
       [](MapInfoFixture &f) {
         EXPECT_EQ(QStringLiteral("Lamp"),
                   f.mgr()->subjectPrototype(QStringLiteral("Lamp"))->tag());
       },
       "Location3dType \"Name=Lamp\" \"Label=Lamp\""},
      {[](KxQMapData *m)
       { return new KxQMapInfoPolyPlusPose("PolyPlusPose", m, "PolyPlusPoseType", "MapInfo"); },
       "PolyPlusPoseType Name=Seen Size=3", "Seen",
       [](MapInfoFixture &f) { EXPECT_EQ(3, f.prefsOf(QStringLiteral("Seen"))->dimension()); },
       "PolyPlusPoseType \"Name=Seen\" \"Label=Seen\" \"Size=3\""},
      {[](KxQMapData *m)
       { return new KxQMapInfoPolyPlusPoseZ("PolyPlusPoseZ", m, "PolyPlusPoseZType", "MapInfo"); },
       "PolyPlusPoseZType Name=Lights Shape=polyDots", "Lights",
       [](MapInfoFixture &f) {
         EXPECT_EQ(QStringLiteral("PolyPlusPoseZ"), f.mgr()->parentType(QStringLiteral("Lights")));
       },
       "PolyPlusPoseZType \"Name=Lights\" \"Label=Lights\" \"Shape=polyDots\""},
      {[](KxQMapData *m)
       { return new KxQMapInfoPolyPoses("PolyPoses", m, "PolyPosesType", "MapInfo"); },
       "PolyPosesType Name=Track Color0=0x123456", "Track",
       [](MapInfoFixture &f)
       { EXPECT_EQ(QColor(0x12, 0x34, 0x56), f.prefsOf(QStringLiteral("Track"))->color(2)); },
       "PolyPosesType \"Name=Track\" \"Label=Track\" \"Color0=0x123456\""},
      {[](KxQMapData *m)
       { return new KxQMapInfoGroup("CairnGroup", m, "CairnGroupType", "MapInfo"); },
       "CairnGroupType Name=Cell Vis=AlwaysOff IsAutoNum=1 Layer=5 MenuCategory=Areas "
       "OverrideParentType=SectorType",
       "Cell",
       [](MapInfoFixture &f)
       {
         EXPECT_EQ(1, f.mgr()->visibility(QStringLiteral("Cell")));
         EXPECT_FALSE(f.mgr()->isAutoNum(QStringLiteral("Cell")));
         EXPECT_EQ(QStringList({"Cell"}), f.mgr()->groupTypes());
         EXPECT_EQ(QStringLiteral("CairnGroup"), f.mgr()->parentType(QStringLiteral("Cell")));
       },
       "CairnGroupType \"Name=Cell\" \"Label=Cell\" \"Layer=5\" \"OverrideParentType=SectorType\" "
       "\"MenuCategory=Areas\" \"IsAutoNum=1\" \"Vis=AlwaysOff\""},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.line);
    MapInfoFixture f;
    // The keyword table knows every family's keyword.
    KxQMapInfoBoundary boundary(f.map.get(), "BoundaryType", "MapInfo");
    KxQMapInfoSector sector(f.map.get(), "SectorType", "MapInfo");
    std::unique_ptr<KxQMapInfo> info(c.make(f.map.get()));
    ASSERT_EQ(1, info->process(lineOf(c.line).get()));
    const QString type = QString::fromLatin1(c.type);
    ASSERT_TRUE(f.mgr()->registeredTypes().contains(type));
    c.check(f);
    Lines lines;
    ASSERT_EQ(1, info->addArgBuilder(&lines.lines, type));
    ASSERT_EQ(1, lines.texts().size());
    EXPECT_EQ(std::string(c.written), lines.texts().at(0).toStdString());
    // What was written reads back to the same line.
    MapInfoFixture again;
    KxQMapInfoBoundary boundary2(again.map.get(), "BoundaryType", "MapInfo");
    KxQMapInfoSector sector2(again.map.get(), "SectorType", "MapInfo");
    std::unique_ptr<KxQMapInfo> reader(c.make(again.map.get()));
    ASSERT_EQ(1, reader->process(lines.lines.front()));
    Lines relines;
    ASSERT_EQ(1, reader->addArgBuilder(&relines.lines, type));
    EXPECT_EQ(lines.texts().join('\n').toStdString(), relines.texts().join('\n').toStdString());
  }
}

TEST(KxQMapInfo, RefusedLinesAndTaskLists)
{
  MapInfoFixture f;
  KxQMapInfoSector sector(f.map.get(), "SectorType", "MapInfo");
  {
    MessageCapture messages;
    EXPECT_EQ(2, sector.process(lineOf("SectorType Label=NoName").get()));
    EXPECT_EQ(1, messages.count(QStringLiteral("cannot create rect type with no name")));
  }
  // Task lists: counts that do not match set nothing, not even the classes.
  {
    MessageCapture messages;
    ASSERT_EQ(1, sector.process(lineOf("SectorType Name=T1 TaskListCount=2 TaskListIds=a|b "
                                       "TaskListLabels=A TaskClasses=x")
                                    .get()));
    EXPECT_EQ(1, messages.count(QStringLiteral("does not match number of ids / names")));
    KxQCoordDataSubject *subject = f.mgr()->subjectPrototype(QStringLiteral("T1"));
    EXPECT_EQ(0, subject->taskListCount());
    EXPECT_TRUE(subject->allowedTaskClasses().isEmpty());
  }
  {
    MessageCapture messages;
    ASSERT_EQ(1, sector.process(lineOf("SectorType Name=T2 TaskListCount=-1").get()));
    EXPECT_EQ(1, messages.count(QStringLiteral("has invalid task list count -1")));
  }
  ASSERT_EQ(1, sector.process(lineOf("SectorType Name=T3 TaskListCount=2 TaskListIds=a|b "
                                     "TaskListLabels=A|B TaskClasses=x|y")
                                  .get()));
  KxQCoordDataSubject *subject = f.mgr()->subjectPrototype(QStringLiteral("T3"));
  EXPECT_EQ(2, subject->taskListCount());
  EXPECT_EQ(QStringList({"a", "b"}), subject->taskListIds());
  Lines lines;
  ASSERT_EQ(1, sector.addArgBuilder(&lines.lines, QStringLiteral("T3")));
  EXPECT_EQ(QStringLiteral("SectorType \"Name=T3\" \"Label=T3\" \"TaskListCount=2\" "
                           "\"TaskListIds=a|b\" \"TaskListLabels=A|B\" \"TaskClasses=x|y\""),
            lines.texts().at(0));

  // A type without prototypes writes nothing.
  MessageCapture messages;
  Lines none;
  EXPECT_EQ(2, sector.addArgBuilder(&none.lines, QStringLiteral("Unknown")));
  EXPECT_EQ(0, sector.addArgBuilder(&none.lines, QString()));
  EXPECT_TRUE(none.lines.empty());
}

TEST(KxQMapInfo, ParameterLinesFollowTheirType)
{
  MapInfoFixture f;
  KxQMapInfoBoundary boundary(f.map.get(), "BoundaryType", "MapInfo");
  KxQMapInfoArgDesc argDesc(f.map.get(), "ArgDesc", "MapInfo");
  {
    MessageCapture messages;
    EXPECT_EQ(2, argDesc.process(lineOf("ArgDesc Name=Speed Parent=Gate Type=int "
                                        "Priority=Normal")
                                     .get()));
    EXPECT_EQ(1, messages.count(QStringLiteral("prototype != NULL")));
    EXPECT_EQ(2, argDesc.process(lineOf("ArgDesc Name=Speed Type=int Priority=Normal").get()));
    EXPECT_EQ(2, argDesc.process(lineOf("ArgDesc Name=Speed Parent=Gate Type=int "
                                        "Priority=Urgent")
                                     .get()));
  }
  ASSERT_EQ(1, boundary.process(lineOf("BoundaryType Name=Gate \"Label=Gate line\"").get()));
  {
    MessageCapture messages;
    ASSERT_EQ(1, argDesc.process(lineOf("ArgDesc Name=Speed Parent=Gate Type=int "
                                        "Priority=Normal \"Desc=Top speed\" Value=300 Max=900")
                                     .get()));
    EXPECT_EQ(1, messages.count(QStringLiteral("has args but name is not required, overriding")));
  }
  ASSERT_EQ(1, argDesc.process(lineOf("ArgDesc Name=Slow Parent=Gate Type=bool "
                                      "Priority=Detailed Value=true Display=Checkbox")
                                   .get()));
  EXPECT_EQ(2, argDesc.process(lineOf("ArgDesc Name=Off Parent=Gate Type=bool "
                                      "Priority=Detailed")
                                   .get()));
  KxQCoordDataSubject *gate = f.mgr()->subjectPrototype(QStringLiteral("Gate"));
  EXPECT_TRUE(gate->isTagRequired());
  EXPECT_EQ(QStringLiteral("Gate line"), gate->tag());
  EXPECT_EQ(2, gate->params()->rowCount());

  Lines lines;
  ASSERT_EQ(1, boundary.addArgBuilder(&lines.lines, QStringLiteral("Gate")));
  EXPECT_EQ(QStringList({"BoundaryType \"Name=Gate\" \"Label=Gate line\" \"NameRequired=1\"",
                         "ArgDesc \"Name=Speed\" \"Parent=Gate\" \"Type=int\" "
                         "\"Priority=Normal\" \"Desc=Top speed\" \"Value=300\" \"Max=900\" "
                         "\"Label=Speed\"",
                         "ArgDesc \"Name=Slow\" \"Parent=Gate\" \"Type=bool\" "
                         "\"Priority=Detailed\" \"Desc=\" \"Value=true\" \"Display=Checkbox\" "
                         "\"Label=Slow\""}),
            lines.texts());
}

TEST(KxQMapInfo, FeedbackLinesAreKeptAsRead)
{
  MapInfoFixture f;
  KxQMapInfoFeedbackType feedback(f.map.get(), "FeedbackType", "MapInfo");
  const char *text = "FeedbackType \"Name=Bump\" \"Desc=front bumper\"";
  ASSERT_EQ(1, feedback.process(lineOf(text).get()));
  ASSERT_EQ(1, feedback.process(lineOf(text).get()));
  Lines lines;
  ASSERT_EQ(1, feedback.addArgBuilder(&lines.lines));
  EXPECT_EQ(QStringList({text, text}), lines.texts());
}

TEST(KxQArgTaskBuilder, SequenceAndSwitch)
{
  struct Case
  {
    bool isSwitch;
    bool hasDefault;
    QList<int> results;
    int expected;
    QList<int> calls; // per member, then the default
  } cases[] = {{false, false, {}, 0, {}},
               {false, false, {1, 0}, 0, {1, 1}},
               {false, false, {1, 2, 1}, 2, {1, 1, 0}},
               {true, false, {}, 0, {}},
               {true, true, {0, 1}, 1, {1, 1, 0}},
               {true, true, {0, 0}, 1, {1, 1, 1}},
               {true, true, {2, 1}, 2, {1, 0, 0}}};
  for (const Case &c : cases)
  {
    std::vector<std::unique_ptr<FixedBuilder>> members;
    FixedBuilder fallback(1);
    std::unique_ptr<KxQArgTaskBuilderComposite> composite;
    if (c.isSwitch)
      composite.reset(new KxQArgTaskBuilderSwitch(c.hasDefault ? &fallback : nullptr));
    else
      composite.reset(new KxQArgTaskBuilderSequence());
    for (int result : c.results)
    {
      members.emplace_back(new FixedBuilder(result));
      composite->addTaskBuilder(members.back().get());
    }
    EXPECT_EQ(c.expected, composite->addArgBuilder(nullptr, nullptr, nullptr, nullptr));
    QList<int> calls;
    for (const auto &member : members)
      calls.append(member->myCalls);
    if (c.hasDefault)
      calls.append(fallback.myCalls);
    EXPECT_EQ(c.calls, calls);
  }

  // Map data: a member brings it to an empty composite, later members get it.
  MapInfoFixture f;
  KxQArgTaskBuilderSequence sequence;
  FixedBuilder first(1);
  FixedBuilder second(1);
  first.setMapData(f.map.get());
  sequence.addTaskBuilder(&first);
  EXPECT_EQ(f.map.get(), sequence.mapData());
  sequence.addTaskBuilder(&second);
  EXPECT_EQ(f.map.get(), second.mapData());
  MessageCapture messages;
  sequence.addTaskBuilder(nullptr);
  EXPECT_EQ(1, messages.count(QStringLiteral("builder != NULL")));
  EXPECT_EQ(1, sequence.addArgBuilder(nullptr, nullptr, nullptr, nullptr));
}
