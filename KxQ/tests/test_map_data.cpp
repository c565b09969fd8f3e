// The map's object store, its prototype registry and the parameter model of
// map objects.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQLineData.h"
#include "KxQCore/KxQPolyData.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapDefaultPrototypesMap.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQTaskModel/KxQGoalTaskData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskModel/KxQTaskModel.h"

#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
struct MapDataFixture
{
  MapDataFixture()
  {
    KxQMapPrototypeMgr *mgr = map->prototypeMgr();
    mgr->registerType(QStringLiteral("Goal"), nullptr, new KxQGoalData(1), QStringLiteral("Goal"));
    mgr->registerType(QStringLiteral("Area"), nullptr, new KxQPolyData(), QStringLiteral("Zone"));
  }
  ~MapDataFixture()
  {
    map.reset();
    flushEvents();
  }

  KxQGoalData *addGoal(const QString &tag, int set = KxQMapData::ACTIVE_OBJECTS)
  {
    KxQGoalData *goal = new KxQGoalData(1);
    goal->setTag(tag);
    map->addObject(QStringLiteral("Goal"), goal, false, set);
    return goal;
  }

  /// An initialised map whose robot tasks hold a goto: its goals get route
  /// tasks bound to them.
  void startWithGotoTask()
  {
    KxQTaskListData *robotTasks = map->taskList(KxQMapData::ROBOT_TASK_LIST);
    map->setInitialized(true);
    robotTasks->append(new KxQGoalTaskData(QStringLiteral("goto"), QString(), QString(), map.get()),
                       true);
    map->updateMasterGoalTask();
  }

  std::unique_ptr<KxQMapData> map = std::make_unique<KxQMapData>(QStringLiteral("m1"), nullptr);
};
} // namespace

TEST(KxQMapData, FilesObjectsByTypeAndTag)
{
  MapDataFixture f;
  QSignalSpy added(f.map.get(), SIGNAL(objectAdded(QString, int)));
  QSignalSpy removed(f.map.get(), SIGNAL(objectRemoved(QString, int)));
  EXPECT_EQ(QStringLiteral("m1"), f.map->mapId());
  EXPECT_EQ(0, f.map->mapToolkitId());

  // Filed under the given type, which the object takes on.
  KxQPolyData *area = new KxQPolyData();
  area->setType(QStringLiteral("Old"));
  area->setTag(QStringLiteral("Zone4"));
  ASSERT_TRUE(f.map->addObject(QStringLiteral("Area"), area, false, 0));
  EXPECT_EQ(QStringLiteral("Area"), area->type());
  EXPECT_EQ(f.map.get(), area->mapData());
  EXPECT_EQ(f.map.get(), area->QObject::parent());
  KxQGoalData *goal = f.addGoal(QStringLiteral("Goal1"));
  KxQGoalData *hidden = f.addGoal(QStringLiteral("Hidden"), KxQMapData::INACTIVE_OBJECTS);
  flushEvents();
  EXPECT_EQ(0, added.count()); // not initialised yet

  // By tag, in any set and case; the walk by list also ignores case.
  EXPECT_EQ(goal, f.map->findObject(QStringLiteral("Goal1")));
  EXPECT_EQ(hidden, f.map->findObject(QStringLiteral("Hidden")));
  EXPECT_EQ(nullptr, f.map->findObject(QStringLiteral("goal1")));
  EXPECT_EQ(nullptr, f.map->findObject(QString()));
  EXPECT_EQ(QList<KxQCoordDataSubject *>({goal}), f.map->objects(QStringLiteral("Goal"), 0));

  // Renamed: the index follows; an old tag filed for another object is left alone.
  goal->setTag(QStringLiteral("Goal7"));
  EXPECT_EQ(goal, f.map->findObject(QStringLiteral("Goal7")));
  EXPECT_EQ(nullptr, f.map->findObject(QStringLiteral("Goal1"), 1, true, QString()));
  f.map->renameObject(QStringLiteral("Goal7"), QStringLiteral("Stolen"), area);
  EXPECT_EQ(goal, f.map->findObject(QStringLiteral("Goal7")));

  // Taken out even before initialisation is announced.
  EXPECT_FALSE(f.map->takeObject(goal, false, KxQMapData::CHILD_OBJECTS));
  ASSERT_TRUE(f.map->takeObject(goal, false, KxQMapData::ACTIVE_OBJECTS));
  std::unique_ptr<KxQGoalData> owned(goal);
  EXPECT_EQ(nullptr, goal->mapData());
  EXPECT_EQ(nullptr, goal->QObject::parent());
  EXPECT_EQ(nullptr, f.map->findObject(QStringLiteral("Goal7")));
  ASSERT_TRUE(waitFor([&] { return removed.count() == 1; }));
  EXPECT_EQ(QStringLiteral("Goal"), removed.at(0).at(0).toString());

  f.map->setInitialized(true);
  f.addGoal(QStringLiteral("Goal2"));
  ASSERT_TRUE(waitFor([&] { return added.count() == 1; }));
  EXPECT_TRUE(f.map->isEdited(KxQMapData::MAP_OBJECT_DATA));
  EXPECT_TRUE(f.map->isTypeEdited(QStringLiteral("Goal")));

  kxqtest::MessageCapture warnings(true);
  EXPECT_FALSE(f.map->addObject(QString(), new KxQGoalData(1), false, 0));
  EXPECT_TRUE(warnings.contains("(object != NULL) && (!KxQ::isStringEmpty(type))"));
}

TEST(KxQMapData, NamesAndConflicts)
{
  MapDataFixture f;
  KxQGoalData *goal1 = f.addGoal(QStringLiteral("Goal1"));
  f.addGoal(QStringLiteral("Goal2"));
  EXPECT_EQ(QStringLiteral("Goal3"),
            f.map->autoGenerateObjectName(QStringLiteral("Goal"), QString()));
  EXPECT_EQ(QStringLiteral("Goal8"),
            f.map->autoGenerateObjectName(QStringLiteral("Goal"), QStringLiteral("Goal7")));
  // The number anywhere in a name, letter case ignored, raises the counter.
  f.addGoal(QStringLiteral("xgoal12y"));
  EXPECT_EQ(QStringLiteral("Goal13"),
            f.map->autoGenerateObjectName(QStringLiteral("Goal"), QString()));
  // A display text with pattern characters counts literally.
  f.map->prototypeMgr()->registerType(QStringLiteral("Star"), nullptr, new KxQPolyData(),
                                      QStringLiteral("S*"));
  f.map->addObject(QStringLiteral("Star"), new KxQPolyData(), false, 0);
  KxQPolyData *star = new KxQPolyData();
  star->setTag(QStringLiteral("SSS5"));
  f.map->addObject(QStringLiteral("Star"), star, false, 0);
  EXPECT_EQ(QStringLiteral("S*1"),
            f.map->autoGenerateObjectName(QStringLiteral("Star"), QString()));

  QString conflict;
  EXPECT_FALSE(f.map->isNameExists(QStringLiteral("Goal1"), &conflict, goal1, nullptr));
  EXPECT_TRUE(f.map->isNameExists(QStringLiteral("goal1"), &conflict, nullptr, nullptr));
  EXPECT_EQ(QStringLiteral("Goal"), conflict);
  EXPECT_TRUE(f.map->isNameExists(QStringLiteral("Area"), &conflict, nullptr, nullptr));
  EXPECT_EQ(QStringLiteral("Area"), conflict);
  EXPECT_TRUE(f.map->isNameExists(QStringLiteral("Zone"), &conflict, nullptr, nullptr));
  EXPECT_EQ(QStringLiteral("Zone"), conflict);
  EXPECT_FALSE(f.map->isNameExists(QStringLiteral("Free"), &conflict, nullptr, nullptr));
  EXPECT_EQ(QString(), conflict);

  // A tag generated by the map through the object itself.
  KxQPolyData *area = new KxQPolyData();
  f.map->addObject(QStringLiteral("Area"), area, false, 0);
  EXPECT_TRUE(area->generateTag(QString()));
  EXPECT_EQ(QStringLiteral("Zone1"), area->tag());
  EXPECT_EQ(area, f.map->findObject(QStringLiteral("Zone1")));
  KxQPolyData loose;
  kxqtest::MessageCapture warnings(true);
  EXPECT_FALSE(loose.generateTag(QString()));
  EXPECT_TRUE(warnings.contains("!KxQ::isStringEmpty(newTag)"));
}

TEST(KxQMapData, GeneratedNamesSkipEveryNameInUse)
{
  MapDataFixture f;
  QList<KxQGoalData *> goals;
  for (int i = 1; i <= 6; ++i)
    goals.append(f.addGoal(QStringLiteral("Goal%1").arg(i)));
  KxQGoalData *twin = f.addGoal(QStringLiteral("Goal13"));
  f.addGoal(QStringLiteral("Goal13"));
  f.addGoal(QStringLiteral("goal8"));
  f.addGoal(QStringLiteral("Goal010"));
  f.addGoal(QStringLiteral("Goal 9"));
  ASSERT_TRUE(f.map->takeObject(goals.at(2), false, KxQMapData::ACTIVE_OBJECTS));
  delete goals.at(2);
  goals.at(4)->setTag(QStringLiteral("Other"));
  // One of two holders of a name goes: the name is still taken.
  ASSERT_TRUE(f.map->takeObject(twin, false, KxQMapData::ACTIVE_OBJECTS));
  delete twin;
  // A task's name is taken too.
  f.map->taskList(KxQMapData::ROBOT_TASK_LIST)
      ->append(new KxQTaskData(QStringLiteral("Goal11"), QString(), QString(), f.map.get()), true);
  // A display text that ends in a digit.
  f.map->prototypeMgr()->registerType(QStringLiteral("Bot"), nullptr, new KxQPolyData(),
                                      QStringLiteral("R2"));
  for (const char *tag : {"R21", "R22"})
  {
    auto *bot = new KxQPolyData();
    bot->setTag(QString::fromLatin1(tag));
    f.map->addObject(QStringLiteral("Bot"), bot, false, KxQMapData::ACTIVE_OBJECTS);
  }

  const struct
  {
    const char *type;
    const char *hint;
    const char *expected;
  } cases[] = {{"Goal", "Goal1", "Goal3"},   {"Goal", "Goal3", "Goal5"},
               {"Goal", "Goal5", "Goal7"},   {"Goal", "Goal7", "Goal9"},
               {"Goal", "Goal9", "Goal10"},  {"Goal", "Goal10", "Goal12"},
               {"Goal", "Goal12", "Goal14"}, {"Goal", "", "Goal14"},
               {"Goal", "Goal4", "Goal5"},   {"Bot", "R21", "R23"}};
  for (const auto &c : cases)
    EXPECT_EQ(
        QString::fromLatin1(c.expected),
        f.map->autoGenerateObjectName(QString::fromLatin1(c.type), QString::fromLatin1(c.hint)))
        << c.hint;
  // Names given back are free again.
  goals.at(1)->setTag(QStringLiteral("Two"));
  EXPECT_EQ(QStringLiteral("Goal2"),
            f.map->autoGenerateObjectName(QStringLiteral("Goal"), QStringLiteral("Goal1")));
  goals.at(4)->setTag(QStringLiteral("Goal3"));
  EXPECT_EQ(QStringLiteral("Goal5"),
            f.map->autoGenerateObjectName(QStringLiteral("Goal"), QStringLiteral("Goal2")));
}

// A tag that the tag index lost (two objects shared it, the indexed one
// went) is still found by the walk of the lists, in every set; a name no
// object holds is found nowhere, in any case.
TEST(KxQMapData, FindsATagTheIndexLostAndNoneForANameNobodyHolds)
{
  MapDataFixture f;
  KxQGoalData *kept = f.addGoal(QStringLiteral("Dock"), KxQMapData::INACTIVE_OBJECTS);
  KxQGoalData *indexed = f.addGoal(QStringLiteral("Dock"));
  f.addGoal(QStringLiteral("Other"));
  ASSERT_EQ(indexed, f.map->findObject(QStringLiteral("Dock")));
  ASSERT_TRUE(f.map->takeObject(indexed, false, KxQMapData::ACTIVE_OBJECTS));
  std::unique_ptr<KxQGoalData> owned(indexed);
  for (int set = 0; set < KxQMapData::OBJECT_SET_COUNT; ++set)
  {
    SCOPED_TRACE(set);
    EXPECT_EQ(set == KxQMapData::INACTIVE_OBJECTS ? kept : nullptr,
              f.map->findObject(QStringLiteral("Dock"), set, true, QString()));
    EXPECT_EQ(set == KxQMapData::INACTIVE_OBJECTS ? kept : nullptr,
              f.map->findObject(QStringLiteral("dOCK"), set, false, QString()));
    for (const bool caseSensitive : {true, false})
      EXPECT_EQ(nullptr, f.map->findObject(QStringLiteral("Goal"), set, caseSensitive, QString()));
  }
  // Renamed from the lost tag: found by its new one, not the old.
  kept->setTag(QStringLiteral("Berth"));
  EXPECT_EQ(kept, f.map->findObject(QStringLiteral("Berth"), KxQMapData::INACTIVE_OBJECTS, true,
                                    QString()));
  EXPECT_EQ(nullptr, f.map->findObject(QStringLiteral("Dock"), KxQMapData::INACTIVE_OBJECTS, true,
                                       QString()));
}

TEST(KxQMapData, NamesInUseMatchAsTheirLowerCase)
{
  MapDataFixture f;
  for (const char *tag : {"Dock7", "\xC3\x84rea2",
                          "\xE2\x84\xAA"
                          "3",
                          "plain"})
    f.addGoal(QString::fromUtf8(tag));
  const struct
  {
    const char *name;
    bool isUsed;
  } cases[] = {{"dock7", true},        {"DOCK7", true},  {"Dock70", false},
               {"\xC3\xA4REA2", true}, {"Area2", false}, {"k3", true},
               {"K3", true},           {"PLAIN", true},  {"plai", false}};
  for (const auto &c : cases)
    EXPECT_EQ(c.isUsed, f.map->isNameExists(QString::fromUtf8(c.name), nullptr, nullptr, nullptr))
        << c.name;
  // A name of the same lower case numbers the same stem.
  f.map->prototypeMgr()->registerType(QStringLiteral("Dock"), nullptr, new KxQGoalData(1),
                                      QStringLiteral("DOCK"));
  EXPECT_EQ(QStringLiteral("DOCK8"),
            f.map->autoGenerateObjectName(QStringLiteral("Dock"), QStringLiteral("DOCK6")));
}

TEST(KxQMapData, NameNumberIsFreeOnlyOnceEveryHolderGoes)
{
  MapDataFixture f;
  f.addGoal(QStringLiteral("Goal1"));
  KxQGoalData *first = f.addGoal(QStringLiteral("Goal2"));
  KxQGoalData *second = f.addGoal(QStringLiteral("goal2"));
  KxQGoalData *third = f.addGoal(QStringLiteral("Goal2"));
  const QString hint = QStringLiteral("Goal1");
  for (KxQGoalData *goal : {second, first})
  {
    ASSERT_TRUE(f.map->takeObject(goal, false, KxQMapData::ACTIVE_OBJECTS));
    delete goal;
    EXPECT_EQ(QStringLiteral("Goal3"), f.map->autoGenerateObjectName(QStringLiteral("Goal"), hint));
  }
  ASSERT_TRUE(f.map->takeObject(third, false, KxQMapData::ACTIVE_OBJECTS));
  delete third;
  EXPECT_EQ(QStringLiteral("Goal2"), f.map->autoGenerateObjectName(QStringLiteral("Goal"), hint));
}

TEST(KxQMapData, NameNumbersJoinWhateverOrderTheyComeIn)
{
  MapDataFixture f;
  // As a map file lists them: in text order, runs joined from either side.
  QList<KxQGoalData *> goals;
  for (const char *tag : {"Goal3", "Goal1", "Goal2", "Goal6", "Goal5", "Goal10", "Goal8"})
    goals.append(f.addGoal(QString::fromLatin1(tag)));
  const struct
  {
    const char *hint;
    const char *expected;
  } cases[] = {{"Goal1", "Goal4"},
               {"Goal4", "Goal7"},
               {"Goal6", "Goal7"},
               {"Goal7", "Goal9"},
               {"Goal9", "Goal11"}};
  for (const auto &c : cases)
    EXPECT_EQ(QString::fromLatin1(c.expected),
              f.map->autoGenerateObjectName(QStringLiteral("Goal"), QString::fromLatin1(c.hint)))
        << c.hint;
  // Names filed after a name was generated join the runs as they come.
  f.addGoal(QStringLiteral("Goal7"));
  f.addGoal(QStringLiteral("goal4"));
  EXPECT_EQ(QStringLiteral("Goal9"),
            f.map->autoGenerateObjectName(QStringLiteral("Goal"), QStringLiteral("Goal1")));
  // Goal2 leaves the middle of the run 1-8.
  ASSERT_TRUE(f.map->takeObject(goals.at(2), false, KxQMapData::ACTIVE_OBJECTS));
  delete goals.at(2);
  EXPECT_EQ(QStringLiteral("Goal2"),
            f.map->autoGenerateObjectName(QStringLiteral("Goal"), QStringLiteral("Goal1")));
  EXPECT_EQ(QStringLiteral("Goal9"),
            f.map->autoGenerateObjectName(QStringLiteral("Goal"), QStringLiteral("Goal2")));
}

TEST(KxQMapData, NamesNumberTheirTypeFromTheFirstPrefixWithDigits)
{
  // The number a name gives its type: the digits after the first place of
  // the type's prefix (any case) that has digits after it.
  const struct
  {
    const char *tag;
    const char *next;
  } cases[] = {{"Goal7", "Goal8"},        {"xGOAL7", "Goal8"},         {"Goal7b", "Goal8"},
               {"GoalAGoal12", "Goal13"}, {"Goal3Goal9", "Goal4"},     {"Goal", "Goal1"},
               {"Goalx", "Goal1"},        {"Goal99999999999", "Goal1"}};
  for (const auto &c : cases)
  {
    MapDataFixture f;
    f.addGoal(QString::fromLatin1(c.tag));
    EXPECT_EQ(QString::fromLatin1(c.next),
              f.map->autoGenerateObjectName(QStringLiteral("Goal"), QString()))
        << c.tag;
  }
}

TEST(KxQCoordDataSubject, TaskGettersFirstUsedFromTwoThreadsGiveOneObject)
{
  // Each getter is called first by a worker and the GUI thread at once: both
  // get the same object, made whole before either sees it.
  typedef std::function<QObject *(KxQGoalData *, KxQGoalTaskData *)> Get;
  const struct
  {
    const char *name;
    bool viaGoalTask;
    Get get;
    /// A part the goal task makes on its own thread only: another thread
    /// that asks before it is made gets none (never another one).
    bool isMadeOnItsThread = false;
  } getters[] = {
      {"taskModel", false,
       [](KxQGoalData *g, KxQGoalTaskData *) -> QObject * { return g->taskModel(); }},
      {"taskList(0)", false,
       [](KxQGoalData *g, KxQGoalTaskData *) -> QObject * { return g->taskList(0); }},
      {"taskList(1)", false,
       [](KxQGoalData *g, KxQGoalTaskData *) -> QObject * { return g->taskList(1); }},
      {"model row 1", false,
       [](KxQGoalData *g, KxQGoalTaskData *) -> QObject *
       { return g->taskModel()->rootList()->taskAt(1); }},
      {"childTask(1)", true,
       [](KxQGoalData *, KxQGoalTaskData *t) -> QObject * { return t->childTask(1); }},
      {"childTask(3)", true,
       [](KxQGoalData *, KxQGoalTaskData *t) -> QObject * { return t->childTask(3); }},
      {"displayTask", true,
       [](KxQGoalData *, KxQGoalTaskData *t) -> QObject * { return t->displayTask(); }, true},
  };
  // A goal made, or cloned from the type's prototype as a map file's goals
  // are (the clone takes copies of the prototype's lists).
  for (const bool isClone : {false, true})
    for (const auto &getter : getters)
    {
      SCOPED_TRACE(getter.name);
      SCOPED_TRACE(isClone ? "clone" : "made");
      MapDataFixture f;
      f.map->setInitialized(true);
      KxQGoalData *goal = nullptr;
      if (isClone)
      {
        KxQCoordDataSubject *prototype =
            f.map->prototypeMgr()->subjectPrototype(QStringLiteral("Goal"));
        ASSERT_NE(nullptr, prototype);
        prototype->taskList(1)->setDisplayNames(QStringLiteral("Later"), QStringLiteral("Step"));
        goal = qobject_cast<KxQGoalData *>(prototype->clone("G1"));
        ASSERT_NE(nullptr, goal);
        ASSERT_TRUE(
            f.map->addObject(QStringLiteral("Goal"), goal, false, KxQMapData::ACTIVE_OBJECTS));
      }
      else
        goal = f.addGoal(QStringLiteral("G1"));
      // Nobody asked yet: nothing is made for the goal's tasks.
      EXPECT_EQ(nullptr, goal->findChild<KxQTaskModel *>());
      EXPECT_EQ(nullptr, goal->findChild<KxQTaskListData *>());
      std::unique_ptr<KxQGoalTaskData> task;
      if (getter.viaGoalTask)
        task.reset(new KxQGoalTaskData(goal));

      std::atomic<bool> go{false};
      QObject *fromWorker = nullptr;
      int workerRows = -1;
      KxQTaskListData *workerList = nullptr;
      std::thread worker(
          [&]
          {
            while (!go.load())
              std::this_thread::yield();
            fromWorker = getter.get(goal, task.get());
            KxQTaskModel *model = goal->taskModel();
            workerRows = model->rootList()->taskCount();
            workerList = model->rootList()->taskAt(1)->taskList(0);
          });
      go = true;
      QObject *fromGui = getter.get(goal, task.get());
      worker.join();
      ASSERT_NE(nullptr, fromGui);
      if (!getter.isMadeOnItsThread || fromWorker != nullptr)
      {
        EXPECT_EQ(fromGui, fromWorker);
      }
      // Whole: both lists, each in its container, on the goal's thread.
      EXPECT_EQ(2, workerRows);
      EXPECT_EQ(goal->taskList(1), workerList);
      KxQTaskModel *model = goal->taskModel();
      EXPECT_EQ(goal->thread(), model->thread());
      EXPECT_TRUE(waitFor([&] { return model->QObject::parent() == goal; }));
      EXPECT_EQ(model, goal->findChild<KxQTaskModel *>());
      // The clone's list is the prototype's copy, in its container.
      KxQTaskListData *later = goal->taskList(1);
      if (isClone)
      {
        EXPECT_EQ(QStringLiteral("Later"), later->displayName());
        EXPECT_EQ(QStringLiteral("Step"), later->typeName());
      }
      EXPECT_EQ(model->rootList()->taskAt(1), later->getOwner());
      EXPECT_EQ(goal->thread(), later->thread());
      EXPECT_EQ(isClone, later->isInitialized()); // a clone is initialised, a new goal not
      EXPECT_EQ(f.map.get(), later->mapData());
    }
}

namespace
{
/// Each task list of an object as its container, the list and their links
/// show it, the object's tag written as <tag>.
QStringList describeClonedTaskLists(KxQCoordDataSubject *object)
{
  QStringList result;
  KxQTaskModel *model = object->taskModel();
  for (int i = 0; i < object->taskListCount(); ++i)
  {
    KxQTaskData *container = model->rootList()->taskAt(i);
    KxQTaskListData *list = object->taskList(i);
    if (container == nullptr || list == nullptr)
    {
      result << QStringLiteral("missing %1").arg(i);
      continue;
    }
    result << QStringList({container->className(), container->taskName(), container->description(),
                           list->taskListName(), list->displayName(), list->typeName(),
                           list->taskNames().join(QLatin1Char(','))})
                  .join(QLatin1Char('|'))
                  .replace(object->tag(), QStringLiteral("<tag>"))
           << QStringLiteral("init %1 robot %2 type %3 flags %4%5%6")
                  .arg(list->isInitialized())
                  .arg(list->robotId())
                  .arg(list->taskListType())
                  .arg(list->isFlag0Set())
                  .arg(list->hasUniqueNames())
                  .arg(list->isFlag2Set())
           << QStringLiteral("map %1 owner %2 parent %3 thread %4")
                  .arg(list->mapData() == object->mapData())
                  .arg(list->getOwner() == container)
                  .arg(list->QObject::parent() == container)
                  .arg(list->thread() == object->thread());
  }
  return result;
}
} // namespace

TEST(KxQCoordDataSubject, ClonedTaskListsAreTheSameWheneverFirstAskedFor)
{
  // A clone of the prototype is first asked about its lists at once, after
  // it is filed, after a rename or at the end; each shows the same lists.
  // A prototype list that holds a task is copied with it.
  for (const bool withTask : {false, true})
  {
    QStringList reference;
    for (int asked = 0; asked < 4; ++asked)
    {
      SCOPED_TRACE(testing::Message()
                   << "asked after step " << asked << (withTask ? ", a task" : ""));
      MapDataFixture f;
      f.map->setInitialized(true);
      KxQCoordDataSubject *prototype =
          f.map->prototypeMgr()->subjectPrototype(QStringLiteral("Goal"));
      ASSERT_NE(nullptr, prototype);
      prototype->taskList(0)->setDisplayNames(QStringLiteral("First"), QStringLiteral("Kind"));
      prototype->taskList(0)->setRobotId(7);
      if (withTask)
      {
        ASSERT_TRUE(prototype->taskList(1)->append(
            new KxQTaskData(QStringLiteral("wait"), QString(), QString(), f.map.get()), false));
      }
      QPointer<KxQCoordDataSubject> goal(prototype->clone("C1"));
      ASSERT_NE(nullptr, goal);
      QStringList seen;
      if (asked == 0)
        seen = describeClonedTaskLists(goal);
      ASSERT_TRUE(
          f.map->addObject(QStringLiteral("Goal"), goal, false, KxQMapData::ACTIVE_OBJECTS));
      if (asked == 1)
        seen = describeClonedTaskLists(goal);
      goal->setTag(QStringLiteral("C2"));
      if (asked == 2)
        seen = describeClonedTaskLists(goal);
      if (asked == 3)
      {
        EXPECT_EQ(withTask, goal->findChild<KxQTaskModel *>() != nullptr);
      }
      const QStringList last = describeClonedTaskLists(goal);
      EXPECT_EQ(6, last.size());
      EXPECT_TRUE(last.at(0).contains(QStringLiteral("|First|Kind|"))) << last.at(0).toStdString();
      EXPECT_TRUE(last.at(1).contains(QStringLiteral("robot 7"))) << last.at(1).toStdString();
      EXPECT_EQ(withTask, last.at(3).endsWith(QStringLiteral("|wait"))) << last.at(3).toStdString();
      if (asked == 0)
        reference = last;
      EXPECT_EQ(reference, last);
    }
  }
}

TEST(KxQMapData, GoalTaskCopiesFirstAskedFromTwoThreadsGiveOneTask)
{
  // The map starts with the robot's goto task known: each goal's copy is
  // made when first asked for, by whichever thread asks, once, in the goal
  // list's order and on the map's thread.
  typedef std::function<QObject *(KxQMapData *, KxQGoalData *)> Get;
  const struct
  {
    const char *name;
    Get get;
    /// A part the copy makes on its own thread only: another thread that
    /// asks before it is made gets none (never another one).
    bool isMadeOnItsThread = false;
  } getters[] = {
      {"objectTask", [](KxQMapData *, KxQGoalData *g) -> QObject * { return g->objectTask(); }},
      {"taskModel",
       [](KxQMapData *, KxQGoalData *g) -> QObject *
       {
         g->taskModel();
         return g->objectTask();
       }},
      {"taskList(1)",
       [](KxQMapData *, KxQGoalData *g) -> QObject *
       {
         g->taskList(1);
         return g->objectTask();
       }},
      {"goal list row 1",
       [](KxQMapData *m, KxQGoalData *) -> QObject *
       { return m->taskList(KxQMapData::GOAL_LIST)->taskAt(1); }},
      {"childTask(2)",
       [](KxQMapData *, KxQGoalData *g) -> QObject *
       {
         auto *task = qobject_cast<KxQGoalTaskData *>(g->objectTask());
         return task != nullptr ? task->childTask(2) : nullptr;
       },
       true},
  };
  for (const auto &getter : getters)
  {
    SCOPED_TRACE(getter.name);
    MapDataFixture f;
    f.map->taskList(KxQMapData::ROBOT_TASK_LIST)
        ->append(new KxQGoalTaskData(QStringLiteral("goto"), QString(), QString(), f.map.get()),
                 true);
    KxQGoalData *first = f.addGoal(QStringLiteral("G1"));
    KxQGoalData *goal = f.addGoal(QStringLiteral("G2"));
    f.map->setInitialized(true);
    // Nobody asked yet: no copy is made (a copy refers to its goal).
    EXPECT_TRUE(first->referencingTasks().isEmpty());
    EXPECT_TRUE(goal->referencingTasks().isEmpty());

    std::atomic<bool> go{false};
    QObject *fromWorker = nullptr;
    std::thread worker(
        [&]
        {
          while (!go.load())
            std::this_thread::yield();
          fromWorker = getter.get(f.map.get(), goal);
        });
    go = true;
    QObject *fromGui = getter.get(f.map.get(), goal);
    worker.join();
    ASSERT_NE(nullptr, fromGui);
    if (!getter.isMadeOnItsThread || fromWorker != nullptr)
    {
      EXPECT_EQ(fromGui, fromWorker);
    }

    // The second goal's copy is the list's second row, after the first's.
    auto *task = qobject_cast<KxQGoalTaskData *>(goal->objectTask());
    ASSERT_NE(nullptr, task);
    EXPECT_EQ(goal, task->goal());
    EXPECT_EQ(f.map->thread(), task->thread());
    EXPECT_NE(nullptr, task->displayTask());
    KxQTaskListData *goalList = f.map->taskList(KxQMapData::GOAL_LIST);
    ASSERT_EQ(2, goalList->taskCount());
    EXPECT_EQ(first->objectTask(), goalList->taskAt(0));
    EXPECT_EQ(task, goalList->taskAt(1));
    EXPECT_EQ(goalList, task->QObject::parent());
  }
}

TEST(KxQMapData, GoalTaskCopiesKeepTheirPlaceThroughAddsAndTakes)
{
  MapDataFixture f;
  f.map->taskList(KxQMapData::ROBOT_TASK_LIST)
      ->append(new KxQGoalTaskData(QStringLiteral("goto"), QString(), QString(), f.map.get()),
               true);
  QList<KxQGoalData *> goals;
  for (int i = 1; i <= 4; ++i)
    goals.append(f.addGoal(QStringLiteral("G%1").arg(i)));
  f.map->setInitialized(true);
  // Asked out of order, one taken unasked, one filed behind them.
  ASSERT_NE(nullptr, goals.at(2)->objectTask());
  f.map->resetEdited();
  ASSERT_TRUE(f.map->takeObject(goals.at(1), false, KxQMapData::ACTIVE_OBJECTS));
  EXPECT_TRUE(f.map->isEdited(KxQMapData::ROUTE_INFO_DATA));
  std::unique_ptr<KxQGoalData> taken(goals.at(1));
  EXPECT_EQ(nullptr, taken->objectTask());
  f.map->resetEdited();
  KxQGoalData *added = f.addGoal(QStringLiteral("G5"));
  EXPECT_TRUE(f.map->isEdited(KxQMapData::ROUTE_INFO_DATA));
  ASSERT_NE(nullptr, added->objectTask());
  EXPECT_EQ(QModelIndex(), f.map->findObjectTaskIndex(taken.get()));
  const QModelIndex third = f.map->findObjectTaskIndex(goals.at(3));
  ASSERT_TRUE(third.isValid());
  EXPECT_EQ(2, third.row());

  KxQTaskListData *goalList = f.map->taskList(KxQMapData::GOAL_LIST);
  ASSERT_EQ(4, goalList->taskCount());
  const QList<KxQCoordDataSubject *> order = {goals.at(0), goals.at(2), goals.at(3), added};
  for (int row = 0; row < order.size(); ++row)
  {
    auto *task = qobject_cast<KxQGoalTaskData *>(goalList->taskAt(row));
    ASSERT_NE(nullptr, task);
    EXPECT_EQ(order.at(row), task->goal()) << row;
    EXPECT_EQ(task, order.at(row)->objectTask()) << row;
  }
  // Once the list was handed out, a new goal's copy is made with it.
  KxQGoalData *later = f.addGoal(QStringLiteral("G6"));
  EXPECT_EQ(5, goalList->taskCount());
  EXPECT_EQ(later->objectTask(), goalList->taskAt(4));
}

TEST(KxQMapData, CopiesOfPrototypesStayOutOfTheIndex)
{
  MapDataFixture f;
  KxQCoordDataSubject *prototype = f.map->prototypeMgr()->subjectPrototype(QStringLiteral("Goal"));
  ASSERT_NE(nullptr, prototype);
  EXPECT_EQ(f.map.get(), prototype->mapData());
  // A copy bound to the map but never filed, then dropped: the map must not
  // keep pointing at it (ASan).
  {
    std::unique_ptr<KxQCoordDataSubject> copy(prototype->clone("Goal5"));
    EXPECT_EQ(f.map.get(), copy->mapData());
    EXPECT_EQ(nullptr, f.map->findObject(QStringLiteral("Goal5")));
  }
  EXPECT_EQ(nullptr, f.map->findObject(QStringLiteral("Goal5")));

  KxQCoordDataSubject *filed = prototype->clone("Goal6");
  f.map->addObject(QStringLiteral("Goal"), filed, false, 0);
  EXPECT_EQ(filed, f.map->findObject(QStringLiteral("Goal6")));
}

TEST(KxQMapData, EditedCategories)
{
  MapDataFixture f;
  // Nothing is marked while the map is being filled.
  f.map->setEdited(KxQMapData::POINT_DATA, true);
  EXPECT_FALSE(f.map->isEdited(KxQMapData::POINT_DATA));
  f.map->setInitialized(true);

  f.map->setEdited(QStringLiteral("DataPoint"), true);
  EXPECT_TRUE(f.map->isEdited(KxQMapData::POINT_DATA));
  KxQLineData *line = new KxQLineData(QPoint(0, 0), QPoint(5, 5));
  f.map->addObject(QStringLiteral("DataLine"), line, false, 0);
  EXPECT_TRUE(f.map->isEdited(KxQMapData::LINE_DATA));
  EXPECT_FALSE(f.map->isEdited(KxQMapData::MAP_OBJECT_DATA));
  EXPECT_EQ(1, f.map->lineCount());
  // Data lines are not found by name in the walk.
  line->setTag(QStringLiteral("L1"));
  EXPECT_EQ(nullptr, f.map->findObject(QStringLiteral("l1"), false));

  KxQPolyData *area = new KxQPolyData();
  f.map->addObject(QStringLiteral("Area"), area, false, 0);
  EXPECT_TRUE(f.map->isEdited(KxQMapData::CAIRN_INFO_DATA)); // per-object points
  f.map->resetEdited();
  for (int c = 0; c < KxQMapData::DATA_CATEGORY_COUNT; ++c)
    EXPECT_FALSE(f.map->isEdited(c));
  EXPECT_FALSE(f.map->isTypeEdited(QStringLiteral("Area")));
}

TEST(KxQMapPrototypeMgr, Registration)
{
  KxQMapPrototypeMgr mgr(nullptr);
  QSignalSpy changes(&mgr, SIGNAL(registeredTypeChange(QString, bool)));
  QPointer<KxQPolyData> first(new KxQPolyData());
  {
    // A subject prototype alone is a whole registration.
    kxqtest::MessageCapture capture(true);
    ASSERT_TRUE(mgr.registerType(QStringLiteral("Dock"), nullptr, first));
    EXPECT_TRUE(capture.messages.isEmpty()) << capture.messages.join('\n').toStdString();
    EXPECT_FALSE(mgr.registerType(QStringLiteral("None"), nullptr, nullptr));
    EXPECT_TRUE(capture.contains("(item != NULL) || (subject != NULL)"));
  }
  EXPECT_EQ(QStringLiteral("Dock"), first->type());
  EXPECT_EQ(QStringLiteral("Dock"), mgr.toDisplay(QStringLiteral("Dock")));
  // Again: the first prototype goes; without a parent only the removal is
  // announced, later, although signals were blocked during the call.
  ASSERT_TRUE(mgr.registerType(QStringLiteral("Dock"), nullptr, new KxQPolyData()));
  EXPECT_EQ(0, changes.count());
  flushEvents();
  EXPECT_TRUE(first.isNull());
  ASSERT_EQ(1, changes.count());
  EXPECT_EQ(QStringLiteral("Dock"), changes.at(0).at(0).toString());
  EXPECT_FALSE(changes.at(0).at(1).toBool());

  mgr.registerType(QStringLiteral("GoalA"), nullptr, new KxQGoalData(0), QString(),
                   QStringLiteral("Goal"));
  mgr.registerType(QStringLiteral("GoalB"), nullptr, new KxQGoalData(0), QString(),
                   QStringLiteral("Goal"), QString(), KxQMapPrototypeMgr::DEFAULT_OFF, false,
                   false);
  mgr.registerType(QStringLiteral("Gate"), nullptr, new KxQPolyData(), QString(), QString(),
                   QString(), KxQMapPrototypeMgr::ALWAYS_ON, true);
  EXPECT_EQ(QStringList({"Dock", "GoalA", "GoalB", "Gate"}), mgr.registeredTypes());
  EXPECT_EQ(3, mgr.visibility(QStringLiteral("GoalB"))); // inactive
  EXPECT_EQ(1, mgr.visibility(QStringLiteral("Nothing")));
  EXPECT_EQ(0, mgr.visibility(QStringLiteral("Gate")));
  EXPECT_TRUE(mgr.isMapDataItem(QStringLiteral("Gate")));
  EXPECT_EQ(QStringLiteral("Goal"), mgr.parentType(QStringLiteral("GoalA")));

  struct Case
  {
    const char *type;
    int mode;
    QStringList result;
  } cases[] = {{"Goal", KxQMapPrototypeMgr::TYPE_LIST_PARENT, {"GoalA"}},
               {"GoalA", KxQMapPrototypeMgr::TYPE_LIST_SUB_TYPE_AND_PARENT, {"GoalA", "Goal"}},
               {"Dock", KxQMapPrototypeMgr::TYPE_LIST_SUB_TYPE_AND_PARENT, {"Dock"}},
               {"g*", KxQMapPrototypeMgr::TYPE_LIST_SUB_TYPE_GLOB, {"GoalA", "GoalB", "Gate"}},
               {"GoalB", KxQMapPrototypeMgr::TYPE_LIST_SUB_TYPE, {"GoalB"}}};
  for (const Case &c : cases)
    EXPECT_EQ(c.result, mgr.findTypeList(QString::fromLatin1(c.type), c.mode)) << c.type;

  EXPECT_TRUE(mgr.unregisterType(QStringLiteral("GoalB"), true, true));
  EXPECT_EQ(QStringList({"GoalB"}), mgr.inactiveTypes());
  EXPECT_EQ(nullptr, mgr.subjectPrototype(QStringLiteral("GoalB")));
  EXPECT_FALSE(mgr.unregisterType(QStringLiteral("GoalB"), true, true));
  flushEvents();
}

TEST(KxQMapPrototypeMgr, TypeSpecifications)
{
  struct Case
  {
    const char *spec;
    bool ok;
    const char *type;
    int mode;
    bool isOptional;
    int heading;
  } cases[] = {
      {"MapItem:Goal|SubTypeGlob|required|headingnever", true, "Goal", 3, false, 2},
      {"MapItem:", true, "", 0, true, 1},
      {"ChildObject:Sector", true, "Sector", 0, true, 1},
      {"MapItem:Dock|SubType||HeadingRequired", true, "Dock", 1, true, 0},
      {"MapItem:Dock|Bogus|x|Sideways", true, "Dock", -1, true, 9},
      {"MapItem", false, "", 9, true, 9},
      {"Macro:Run", false, "", 9, true, 9},
  };
  for (const Case &c : cases)
  {
    QString type;
    int mode = 9;
    bool isOptional = true;
    int heading = 9;
    EXPECT_EQ(c.ok, KxQMapPrototypeMgr::parseTypeSpec(QString::fromLatin1(c.spec), &type, &mode,
                                                      &isOptional, &heading))
        << c.spec;
    EXPECT_EQ(QString::fromLatin1(c.type), type) << c.spec;
    EXPECT_EQ(c.mode, mode) << c.spec;
    EXPECT_EQ(c.isOptional, isOptional) << c.spec;
    EXPECT_EQ(c.heading, heading) << c.spec;
  }
  EXPECT_EQ(3, KxQMapPrototypeMgr::toVisibility(QStringLiteral("alwaysoff")));
  EXPECT_EQ(1, KxQMapPrototypeMgr::toVisibility(QStringLiteral("On")));
  EXPECT_EQ(QString(), KxQMapPrototypeMgr::visibilityToText(7));
}

TEST(KxQArgModel, RowsColumnsAndRoles)
{
  KxQArgModel model(0, 0, KxQMapData::CAIRN_INFO_DATA);
  EXPECT_EQ(10, model.columnCount());
  struct Param
  {
    KxConfigArg arg;
    const char *hint;
    int specialType;
    const char *value;
  };
  Param params[] = {
      {KxConfigArg("Child", "Sector1", ""), "ChildObject:Sector", KxQArgModel::CHILD_OBJECT,
       "Sector1"},
      {KxConfigArg("Near", "Goal1", ""), "MapItem:Goal", KxQArgModel::MAP_ITEM, "Goal1"},
      {KxConfigArg("Run", "M", ""), "Macro:", KxQArgModel::MACRO, "M"},
      {KxConfigArg("Path", "R", ""), "Route:", KxQArgModel::ROUTE, "R"},
      {KxConfigArg("Pick", "a", ""), "Choices:a;;b", KxQArgModel::NONE, "a"},
      {KxConfigArg("Flag", true, ""), "", KxQArgModel::NONE, "True"},
      {KxConfigArg("Tick", true, ""), "Checkbox", KxQArgModel::NONE, ""},
      {KxConfigArg("Count", 5, ""), "Visible:Flag=true&&SpinBox", KxQArgModel::NONE, "5"},
  };
  for (Param &p : params)
  {
    p.arg.setDisplayHint(p.hint);
    model.addRow(&p.arg, QModelIndex());
  }
  ASSERT_EQ(8, model.rowCount());
  for (int row = 0; row < 8; ++row)
  {
    const QModelIndex value = model.index(row, KxQArgModel::VALUE_COLUMN);
    SCOPED_TRACE(params[row].arg.getName());
    EXPECT_EQ(QString::fromUtf8(params[row].arg.getName()),
              model.index(row, KxQArgModel::NAME_COLUMN).data().toString());
    EXPECT_EQ(QString::fromLatin1(params[row].value), value.data().toString());
    EXPECT_EQ(params[row].specialType, value.data(KxQArgModel::SPECIAL_ARG_TYPE_ROLE).toInt());
    EXPECT_EQ(int(params[row].arg.getType()),
              model.index(row, KxQArgModel::TYPE_COLUMN).data().toInt());
    EXPECT_EQ(QStringLiteral("%1 = %2").arg(params[row].arg.getName(), params[row].value),
              value.data(KxQArgModel::NAME_VALUE_ROLE).toString());
  }
  // The value hint skips display conditions.
  EXPECT_EQ(QStringLiteral("SpinBox"),
            model.index(7, 4).data(KxQArgModel::VALUE_DISPLAY_HINT_ROLE).toString());
  EXPECT_FALSE(model.index(5, 4).data(KxQArgModel::VALUE_DISPLAY_HINT_ROLE).isValid());
  EXPECT_EQ(model.index(2, 4), model.findIndex(QStringLiteral("Run")));
  EXPECT_FALSE(model.findIndex(QStringLiteral("run")).isValid());
  EXPECT_TRUE(model.hasSpecialArgType(KxQArgModel::ROUTE));
  EXPECT_EQ(QStringLiteral("(Sector1, Goal1, M, R, a, True, True, 5)"),
            model.data(QModelIndex(), KxQArgModel::SUMMARY_ROLE).toString());

  // Renaming references: lists of equal length, a reference kind, equal values.
  EXPECT_EQ(0, model.setSpecialArgValues(KxQArgModel::MACRO, {"M", "N"}, {"X"}));
  EXPECT_EQ(1, model.setSpecialArgValues(KxQArgModel::MACRO, {"Q", "M"}, {"Y", "Z"}));
  EXPECT_EQ(QStringLiteral("Z"), model.index(2, 4).data().toString());
  kxqtest::MessageCapture warnings(true);
  EXPECT_EQ(0, model.setSpecialArgValues(KxQArgModel::NONE, {"a"}, {"b"}));
  EXPECT_TRUE(warnings.contains("specialArgType != NONE"));

  // Edits: unchanged values are refused; a value the type cannot take too.
  const QModelIndex count = model.index(7, 4);
  EXPECT_FALSE(model.setData(count, 5));
  EXPECT_FALSE(model.setData(count, QStringLiteral("many")));
  EXPECT_TRUE(model.setData(count, QStringLiteral("12")));
  EXPECT_EQ(12, model.args().back().getInt());
  EXPECT_TRUE(model.setData(model.index(5, 4), QStringLiteral("false")));
  EXPECT_EQ(QStringLiteral("False"), model.index(5, 4).data().toString());

  KxQArgModel copy(0, 0, -1);
  copy.copyFrom(model);
  ASSERT_EQ(8, copy.rowCount());
  EXPECT_EQ(QStringLiteral("Z"), copy.index(2, 4).data().toString());
  model.clear();
  EXPECT_EQ(0, model.rowCount());
  EXPECT_EQ(QString(), model.data(QModelIndex(), KxQArgModel::SUMMARY_ROLE).toString());
  EXPECT_EQ(8, copy.rowCount());
}

TEST(KxQArgModel, ListRowsAndSummaryRuns)
{
  KxQArgModel model(0, 0, -1);
  KxConfigArg list(KxConfigArg::LIST, "Motion", "");
  model.addRow(&list, QModelIndex());
  const QModelIndex motion = model.index(0, 0);
  KxConfigArg speed("Speed", 300, "");
  model.addRow(&speed, motion);
  KxConfigArg faster("Speed", 900, "");
  model.addRow(&faster, motion); // same name: the value is taken over
  ASSERT_EQ(1, model.rowCount(motion));
  const QModelIndex child = model.index(0, 4, motion);
  EXPECT_EQ(QStringLiteral("900"), child.data().toString());
  EXPECT_EQ(motion, model.parent(child));
  EXPECT_EQ(child, model.findIndex(QStringLiteral("Speed"), motion));

  kxqtest::MessageCapture warnings(true);
  model.addRow(&speed, child); // not under a LIST
  EXPECT_EQ(0, model.rowCount(child));
  EXPECT_TRUE(warnings.contains("parentArg->getType() == KxConfigArg::LIST"));

  // Empty "possibility N" texts collapse to one "....".
  KxQArgModel summary(0, 0, -1);
  KxConfigArg goal("goal", "goal2", "");
  KxConfigArg p1("possibility 1", "", "");
  KxConfigArg p2("possibility 2", "", "");
  KxConfigArg three("n", 3, "");
  KxConfigArg longText("long", "abcdefghijklmnopqrstuvwxyz", "");
  for (KxConfigArg *arg : {&goal, &p1, &p2, &three, &longText})
    summary.addRow(arg, QModelIndex());
  EXPECT_EQ(QStringLiteral("(goal2, ...., 3, abcdefghijklmnopqrstuvwxyz)"),
            summary.data(QModelIndex(), KxQArgModel::SUMMARY_ROLE).toString());
}

TEST(KxQConfigArg, NamesAndHints)
{
  EXPECT_EQ(QStringLiteral("Text"), KxQConfigArg::typeToString(KxConfigArg::STRING, true, false));
  EXPECT_EQ(QStringLiteral("an Integer"),
            KxQConfigArg::typeToString(KxConfigArg::INT, true, false));
  EXPECT_EQ(QStringLiteral("Unknown"), KxQConfigArg::typeToString(-1, false, false));
  EXPECT_EQ(QStringLiteral("Unknown"), KxQConfigArg::typeToString(13, true, false));
  EXPECT_EQ(int(KxConfigArg::INT), KxQConfigArg::typeFromString(QStringLiteral("inTEGer"), false));
  EXPECT_EQ(0, KxQConfigArg::typeFromString(QStringLiteral("an Integer"), false));
  EXPECT_EQ(QStringLiteral("$3"), KxQConfigArg::paramPlaceholder(3));
  struct Case
  {
    const char *text;
    bool placeholder;
    int kind;
  } cases[] = {{"$1", true, 2}, {"$12", false, 0}, {"$a", false, 0},
               {"$", false, 1}, {"7", false, 1},   {"", false, 0}};
  for (const Case &c : cases)
  {
    EXPECT_EQ(c.placeholder, KxQConfigArg::isParamPlaceholder(QString::fromLatin1(c.text)));
    EXPECT_EQ(c.kind, KxQConfigArg::placeholderKind(QString::fromLatin1(c.text)));
  }
  EXPECT_EQ(1, KxQConfigArg::paramPlaceholderNumber(QStringLiteral("$1")));
  EXPECT_EQ(QStringLiteral("Sector"),
            KxQConfigArg::childObjectTypeFromHint(QStringLiteral("ChildObject:Sector")));
  EXPECT_TRUE(KxQConfigArg::childObjectTypeFromHint(QStringLiteral("ChildObject:")).isNull());
  EXPECT_TRUE(KxQConfigArg::childObjectTypeFromHint(QStringLiteral("MapItem:Goal")).isNull());
}

TEST(KxQMapData, ObjectsFiledOnceAndNamesHeldAnywhere)
{
  MapDataFixture f;
  KxQGoalData *goal = f.addGoal(QStringLiteral("Goal1"));
  {
    kxqtest::MessageCapture warnings(true);
    EXPECT_FALSE(
        f.map->addObject(QStringLiteral("Goal"), goal, false, KxQMapData::INACTIVE_OBJECTS));
    EXPECT_TRUE(warnings.contains("!isFiled(object)"));
  }
  // Taken once, it is gone from every list.
  ASSERT_TRUE(f.map->takeObject(goal, false, KxQMapData::ACTIVE_OBJECTS));
  EXPECT_TRUE(f.map->objects(QStringLiteral("Goal"), KxQMapData::INACTIVE_OBJECTS).isEmpty());
  delete goal;

  // A name held by another object in another set is taken, also for an
  // object that holds it itself.
  KxQGoalData *active = f.addGoal(QStringLiteral("Twin"));
  KxQGoalData *inactive = f.addGoal(QStringLiteral("twin"), KxQMapData::INACTIVE_OBJECTS);
  QString conflict;
  EXPECT_TRUE(f.map->isNameExists(QStringLiteral("Twin"), &conflict, active, nullptr));
  EXPECT_EQ(QStringLiteral("Goal"), conflict);
  EXPECT_TRUE(f.map->isNameExists(QStringLiteral("TWIN"), &conflict, inactive, nullptr));
  f.map->takeObject(inactive, false, KxQMapData::INACTIVE_OBJECTS);
  delete inactive;
  EXPECT_FALSE(f.map->isNameExists(QStringLiteral("Twin"), &conflict, active, nullptr));
}

TEST(KxQMapData, ObjectsDeletedByAnyPathLeaveEveryIndex)
{
  // Deleted without being taken first: the map forgets the object in every
  // set, type and name index (ASan catches a stale pointer).
  enum Path
  {
    DELETE_NOW,
    DESTROY_LATER
  };
  struct Case
  {
    const char *what;
    int set;
    Path path;
  };
  const Case cases[] = {{"active, deleted", KxQMapData::ACTIVE_OBJECTS, DELETE_NOW},
                        {"inactive, destroyed later", KxQMapData::INACTIVE_OBJECTS, DESTROY_LATER},
                        {"child, deleted", KxQMapData::CHILD_OBJECTS, DELETE_NOW}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    MapDataFixture f;
    f.map->setInitialized(true);
    KxQGoalData *gone = f.addGoal(QStringLiteral("Gone"), c.set);
    KxQGoalData *kept = f.addGoal(QStringLiteral("Kept"), c.set);
    const int goneId = gone->objectId();
    flushEvents();
    f.map->resetEdited();
    QSignalSpy removed(f.map.get(), SIGNAL(objectRemoved(QString, int)));
    if (c.path == DELETE_NOW)
      delete gone;
    else
    {
      gone->destroyLater();
      flushEvents();
    }
    EXPECT_EQ(nullptr, f.map->findObject(QStringLiteral("Gone"), c.set, true, QString()));
    EXPECT_EQ(QList<KxQCoordDataSubject *>({kept}), f.map->objects(QStringLiteral("Goal"), c.set));
    QString conflict;
    EXPECT_FALSE(f.map->isNameExists(QStringLiteral("gone"), &conflict, nullptr, nullptr));
    EXPECT_TRUE(f.map->isTypeEdited(QStringLiteral("Goal")));
    ASSERT_TRUE(waitFor([&] { return removed.count() == 1; }));
    EXPECT_EQ(QStringLiteral("Goal"), removed.at(0).at(0).toString());
    EXPECT_EQ(goneId, removed.at(0).at(1).toInt());
    // The name is free for a new object, which is filed as usual.
    KxQGoalData *again = f.addGoal(QStringLiteral("Gone"), c.set);
    EXPECT_EQ(again, f.map->findObject(QStringLiteral("Gone"), c.set, true, QString()));
    EXPECT_EQ(2, f.map->objects(QStringLiteral("Goal"), c.set).size());
  }

  // A data line made from a load, deleted: the line count follows.
  MapDataFixture f;
  f.map->addDataLines(QStringLiteral("DataLine"), {QLine(0, 0, 10, 0), QLine(0, 5, 10, 5)});
  f.map->setInitialized(true);
  const QList<KxQCoordDataSubject *> lines = f.map->objects(QStringLiteral("DataLine"), 0);
  ASSERT_EQ(2, lines.size());
  delete lines.at(0);
  EXPECT_EQ(1, f.map->lineCount());
  EXPECT_EQ(QList<KxQCoordDataSubject *>({lines.at(1)}),
            f.map->objects(QStringLiteral("DataLine"), 0));
  EXPECT_EQ(QVector<QLine>({QLine(0, 5, 10, 5)}),
            f.map->dataLineSegments(QStringLiteral("DataLine")));
}

TEST(KxQMapData, LinesOfALoadMadeAPartAtATimeKeepTheirOrder)
{
  const QString type = QStringLiteral("DataLine");
  QVector<QLine> segments;
  for (int i = 0; i < 7; ++i)
    segments.append(QLine(i, 0, i, 100));
  MapDataFixture f;
  f.map->addDataLines(type, segments);
  ASSERT_TRUE(f.map->hasUnmadeDataLines(type));
  struct Step
  {
    int count;
    int waiting;
  };
  const Step steps[] = {{3, 4}, {0, 4}, {3, 1}, {5, 0}, {2, 0}};
  for (const Step &step : steps)
  {
    SCOPED_TRACE(step.count);
    EXPECT_EQ(step.waiting, f.map->makeDataLines(type, step.count));
    // Made and waiting, the lines read as one list in the order they came.
    EXPECT_EQ(segments, f.map->dataLineSegments(type));
    // Partly made, they answer as objects (the saver asks for those).
    EXPECT_FALSE(f.map->hasUnmadeDataLines(type));
    EXPECT_EQ(7, f.map->lineCount());
  }
  // Lines added behind a partly made list come after it.
  f.map->addDataLines(type, segments.mid(0, 2));
  EXPECT_EQ(segments + segments.mid(0, 2), f.map->dataLineSegments(type));
  const QList<KxQCoordDataSubject *> objects = f.map->objects(type, 0);
  ASSERT_EQ(9, objects.size());
  for (int i = 0; i < objects.size(); ++i)
    EXPECT_EQ(i < 7 ? segments.at(i).p1() : segments.at(i - 7).p1(), objects.at(i)->point(0));
}

TEST(KxQMapData, ALineOfALoadMadeAloneLeavesTheOthersBare)
{
  const QString type = QStringLiteral("DataLine");
  QVector<QLine> segments;
  for (int i = 0; i < 6; ++i)
    segments.append(QLine(i, 0, i, 100));
  MapDataFixture f;
  f.map->addDataLines(type, segments);
  auto *line = qobject_cast<KxQLineData *>(f.map->dataLineObject(type, 2));
  ASSERT_NE(nullptr, line);
  EXPECT_EQ(line, f.map->dataLineObject(type, 2));
  EXPECT_EQ(nullptr, f.map->dataLineObject(type, 6));
  EXPECT_EQ(QLine(2, 0, 2, 100), QLine(line->startPoint(), line->endPoint()));
  EXPECT_EQ(type, line->type());
  EXPECT_EQ(f.map.get(), line->mapData());
  EXPECT_EQ(f.map.get(), line->QObject::parent());
  EXPECT_FALSE(f.map->isDataLineListMade(type));
  EXPECT_TRUE(f.map->hasBareDataLines(type));
  EXPECT_EQ(line, f.map->findObject(line->objectId(), type));
  EXPECT_EQ(6, f.map->lineCount());

  // Moved, it reads where it is now, in its place.
  line->setPoints(QPoint(-5, -5), QPoint(5, 5));
  QVector<QLine> expected = segments;
  expected[2] = QLine(-5, -5, 5, 5);
  EXPECT_EQ(expected, f.map->dataLineSegments(type));

  // Taken and filed again (an undone delete), and a new line: both at the
  // end, the others still bare.
  ASSERT_TRUE(f.map->takeObject(line, false, KxQMapData::ACTIVE_OBJECTS));
  EXPECT_EQ(nullptr, f.map->findObject(line->objectId(), type));
  EXPECT_EQ(5, f.map->lineCount());
  ASSERT_TRUE(f.map->addObject(type, line, false, KxQMapData::ACTIVE_OBJECTS));
  auto *added = new KxQLineData(QPoint(7, 7), QPoint(8, 8));
  ASSERT_TRUE(f.map->addObject(type, added, false, KxQMapData::ACTIVE_OBJECTS));
  expected.remove(2);
  expected << QLine(-5, -5, 5, 5) << QLine(7, 7, 8, 8);
  EXPECT_EQ(expected, f.map->dataLineSegments(type));
  EXPECT_FALSE(f.map->isDataLineListMade(type));
  EXPECT_EQ(7, f.map->lineCount());

  // Deleted without being taken, it leaves them too.
  delete added;
  expected.removeLast();
  EXPECT_EQ(expected, f.map->dataLineSegments(type));
  EXPECT_EQ(6, f.map->lineCount());

  // Given a tag, the line is more than its segment.
  line->setTag(QStringLiteral("Named"));
  EXPECT_FALSE(f.map->hasBareDataLines(type));
  line->setTag(QString());

  // The list asked for: every line an object, in the order they read, the
  // one made first among them.
  const QList<KxQCoordDataSubject *> objects = f.map->objects(type, KxQMapData::ACTIVE_OBJECTS);
  ASSERT_EQ(expected.size(), objects.size());
  EXPECT_EQ(line, objects.last());
  for (int i = 0; i < objects.size(); ++i)
    EXPECT_EQ(expected.at(i).p1(), objects.at(i)->point(0)) << i;
  EXPECT_TRUE(f.map->isDataLineListMade(type));
  EXPECT_EQ(objects.at(1), f.map->dataLineObject(type, 1));
  EXPECT_EQ(expected, f.map->dataLineSegments(type));
}

TEST(KxQMapData, LinesMadeIntoObjectsHearTheirNoticesOnTheGuiThreadInOrder)
{
  // The lines of a load become objects when first read, on the map's thread
  // or on a worker: each line's notice (made initialised, which tells of its
  // type given since) reaches it on the GUI thread, line after line in the
  // order of the list.
  for (const bool onWorker : {false, true})
  {
    SCOPED_TRACE(onWorker ? "read on a worker" : "read on the GUI thread");
    MapDataFixture f;
    QVector<QLine> segments;
    for (int i = 0; i < 50; ++i)
      segments.append(QLine(i, 0, i, 10));
    f.map->addDataLines(QStringLiteral("DataLine"), segments);
    QList<KxQCoordDataSubject *> lines;
    if (onWorker)
    {
      std::thread worker([&] { lines = f.map->objects(QStringLiteral("DataLine"), 0); });
      worker.join();
    }
    else
      lines = f.map->objects(QStringLiteral("DataLine"), 0);
    ASSERT_EQ(50, lines.size());
    QList<int> heard;
    int wrongThread = 0;
    for (int i = 0; i < lines.size(); ++i)
    {
      EXPECT_EQ(qApp->thread(), lines.at(i)->thread());
      EXPECT_EQ(QStringLiteral("DataLine"), lines.at(i)->type());
      KxQCoordDataSubject *line = lines.at(i);
      QObject::connect(line, &KxQDataSubject::subjectChanged,
                       [&heard, &wrongThread, i, line]
                       {
                         heard.append(i);
                         if (QThread::currentThread() != qApp->thread() ||
                             line->type() != QStringLiteral("DataLine"))
                           ++wrongThread;
                       });
    }
    ASSERT_TRUE(waitFor([&] { return heard.size() >= 50; }));
    flushEvents();
    QList<int> expected;
    for (int i = 0; i < 50; ++i)
      expected << i;
    EXPECT_EQ(expected, heard);
    EXPECT_EQ(0, wrongThread);
  }
}

TEST(KxQMapData, TakenObjectsLeaveTheirListsWhateverFollows)
{
  // Each script runs against a map and a plain list of the active goals;
  // every read must give the list, in order. Steps: "+a" files goal a (or
  // files it again once taken), "-a" takes it, "!a" a take that must fail,
  // "^a" a take from the wrong set (fails), "~a" deletes a without taking
  // it, ">a" moves it to the type "Area" and back, "?" reads.
  struct Case
  {
    const char *what;
    const char *script;
  };
  const Case cases[] = {{"takes read once", "+a +b +c +d -b -d ? -a ?"},
                        {"taken, filed again before a read", "+a +b +c -a +a ? -b +b -b ?"},
                        {"taken, filed again, taken again", "+a +b -a +a -a ? +a ?"},
                        {"a second take fails", "+a +b -a !a ^b ? !a ?"},
                        {"taken, filed again, deleted", "+a +b -a +a ~a ? ~b ?"},
                        {"taken then moved", "+a +b +c -b >c ? -c >a ?"},
                        {"taken then deleted neighbours", "+a +b +c +d -b ~c -d ~a ?"}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    MapDataFixture f;
    f.map->setInitialized(true);
    std::map<QString, KxQGoalData *> goals;
    std::map<QString, std::unique_ptr<KxQGoalData>> taken;
    QStringList expected;
    auto listed = [&]
    {
      QStringList names;
      for (KxQCoordDataSubject *object : f.map->objects(QStringLiteral("Goal"), 0))
        names.append(object->tag());
      return names;
    };
    for (const QString &step : QString::fromLatin1(c.script).split(QLatin1Char(' ')))
    {
      SCOPED_TRACE(step.toStdString());
      const QString name = step.mid(1);
      switch (step.at(0).toLatin1())
      {
      case '+':
        if (taken.count(name) > 0)
        {
          ASSERT_TRUE(f.map->addObject(QStringLiteral("Goal"), taken[name].release(), false,
                                       KxQMapData::ACTIVE_OBJECTS));
          taken.erase(name);
        }
        else
          goals[name] = f.addGoal(name);
        expected.append(name);
        break;
      case '-':
        ASSERT_TRUE(f.map->takeObject(goals[name], false, KxQMapData::ACTIVE_OBJECTS));
        EXPECT_EQ(nullptr, goals[name]->QObject::parent());
        taken[name].reset(goals[name]);
        expected.removeOne(name);
        break;
      case '!':
        EXPECT_FALSE(f.map->takeObject(goals[name], false, KxQMapData::ACTIVE_OBJECTS));
        break;
      case '^':
        EXPECT_FALSE(f.map->takeObject(goals[name], false, KxQMapData::INACTIVE_OBJECTS));
        break;
      case '~':
        delete goals[name];
        goals.erase(name);
        expected.removeOne(name);
        break;
      case '>':
        goals[name]->setType(QStringLiteral("Area"));
        ASSERT_TRUE(f.map->changeObject(QStringLiteral("Area"), QStringLiteral("Goal"), goals[name],
                                        false));
        EXPECT_EQ(QList<KxQCoordDataSubject *>({goals[name]}),
                  f.map->objects(QStringLiteral("Area"), 0));
        goals[name]->setType(QStringLiteral("Goal"));
        ASSERT_TRUE(f.map->changeObject(QStringLiteral("Goal"), QStringLiteral("Area"), goals[name],
                                        false));
        expected.removeOne(name);
        expected.append(name);
        break;
      case '?':
        EXPECT_EQ(expected, listed());
        for (const QString &n : expected)
          EXPECT_EQ(goals[n], f.map->findObject(goals[n]->objectId(), QStringLiteral("Goal")));
        break;
      }
    }
    EXPECT_EQ(expected, listed());
  }
}

TEST(KxQMapData, ObjectsAddedFromAWorkerAreSignalledOnTheGuiThread)
{
  MapDataFixture f;
  f.map->setInitialized(true);
  std::atomic<int> wrongThread{0};
  QObject::connect(f.map.get(), &KxQMapData::objectAdded,
                   [&](const QString &, int)
                   {
                     if (QThread::currentThread() != qApp->thread())
                       ++wrongThread;
                   });
  QSignalSpy added(f.map.get(), SIGNAL(objectAdded(QString, int)));
  std::thread worker(
      [&]
      {
        for (int i = 0; i < 200; ++i)
        {
          auto *goal = new KxQGoalData(1);
          goal->setTag(QStringLiteral("W%1").arg(i));
          f.map->addObject(QStringLiteral("Goal"), goal, false, KxQMapData::ACTIVE_OBJECTS);
        }
      });
  worker.join();
  ASSERT_TRUE(waitFor([&] { return added.count() == 200; }, 10000));
  EXPECT_EQ(0, wrongThread.load());
  EXPECT_EQ(200, f.map->objects(QStringLiteral("Goal"), KxQMapData::ACTIVE_OBJECTS).size());
}

namespace
{
// Notes each event that reaches it: name, kind and, when not on the GUI
// thread, "@worker".
class LoggedGoal : public KxQGoalData
{
public:
  LoggedGoal(const QString &name, QStringList *log, std::mutex *mutex)
      : KxQGoalData(1), myName(name), myLog(log), myMutex(mutex)
  {
  }

protected:
  void customEvent(QEvent *event) override
  {
    QString kind = QString::number(int(event->type()));
    if (event->type() == QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
    {
      const int code = static_cast<KxQEmitSignalEvent *>(event)->mySignalCode;
      kind = code == KxQDataSubject::SIGNAL_SUBJECT_CHANGED    ? QStringLiteral("changed")
             : code == KxQCoordDataSubject::SIGNAL_TAG_CHANGED ? QStringLiteral("tag")
             : code == KxQDataSubject::SIGNAL_INITIALIZED      ? QStringLiteral("initialized")
             : code == KxQDataSubject::SIGNAL_SET_INITIALIZED  ? QStringLiteral("setInitialized")
                                                               : QString::number(code);
    }
    {
      std::lock_guard<std::mutex> locker(*myMutex);
      myLog->append(myName + ":" + kind +
                    (QThread::currentThread() != qApp->thread() ? "@worker" : ""));
    }
    KxQGoalData::customEvent(event);
  }

private:
  QString myName;
  QStringList *myLog;
  std::mutex *myMutex;
};
} // namespace

// Goals made on a thread without an event loop and handed to the map's
// thread: their events reach them there, in the order they were posted, as
// when Qt carried them over; none waits in the worker's queue, none is lost
// to a goal still there, and none reaches a goal deleted meanwhile.
TEST(KxQMapData, GoalsAddedFromAWorkerKeepTheirEventsInOrder)
{
  struct Worker
  {
    MapDataFixture *f;
    QStringList *log;
    std::mutex *mutex;
    std::map<QString, LoggedGoal *> goals;
    std::map<int, QString> names;

    void make(const QString &name)
    {
      goals[name] = new LoggedGoal(name, log, mutex);
      names[goals[name]->objectId()] = name;
      goals[name]->setTag(name);
    }
    void add(const QString &name)
    {
      f->map->addObject(QStringLiteral("Goal"), goals[name], false, KxQMapData::ACTIVE_OBJECTS);
    }
    // What a worker's own queue would hand it now.
    void drain() { QCoreApplication::sendPostedEvents(); }
  };
  struct Case
  {
    const char *name;
    std::function<void(Worker &)> onWorker;
    std::function<void(Worker &)> onGui;
    QStringList expected;
  };
  const std::vector<Case> cases = {
      {"tagged, then handed over",
       [](Worker &w)
       {
         w.make("A");
         w.drain();
         w.add("A");
         w.drain();
       },
       nullptr,
       {"A:tag", "A:changed", "map:added:A"}},
      {"two handed over in the other order",
       [](Worker &w)
       {
         w.make("A");
         w.make("B");
         w.add("B");
         w.add("A");
       },
       nullptr,
       {"B:tag", "B:changed", "map:added:B", "A:tag", "A:changed", "map:added:A"}},
      {"renamed and initialised after the handover",
       [](Worker &w)
       {
         w.make("A");
         w.goals["A"]->postSetInitialized(true);
         w.add("A");
         w.goals["A"]->setTag("A2");
         w.goals["A"]->postSetInitialized(false);
       },
       nullptr,
       {"A:tag", "A:changed", "A:setInitialized", "map:added:A", "A:tag", "map:renamed:A",
        "A:setInitialized", "A:initialized"}},
      {"deleted before its handover",
       [](Worker &w)
       {
         w.make("A");
         w.make("B");
         delete w.goals["A"];
         w.add("B");
       },
       nullptr,
       {"B:tag", "B:changed", "map:added:B"}},
      {"deleted after its handover, before delivery",
       [](Worker &w)
       {
         w.make("A");
         w.make("B");
         w.add("A");
         w.add("B");
       },
       [](Worker &w)
       {
         ASSERT_TRUE(w.f->map->takeObject(w.goals["A"], false, KxQMapData::ACTIVE_OBJECTS));
         delete w.goals["A"];
       },
       {"map:added:A", "B:tag", "B:changed", "map:added:B", "map:removed:A"}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    MapDataFixture f;
    f.map->setInitialized(true);
    flushEvents();
    QStringList log;
    std::mutex mutex;
    Worker w{&f, &log, &mutex, {}, {}};
    auto mapEvent = [&](const char *what, int objectId)
    {
      std::lock_guard<std::mutex> locker(mutex);
      log.append(QString("map:%1:%2").arg(what, w.names[objectId]));
    };
    QObject::connect(f.map.get(), &KxQMapData::objectAdded,
                     [&](const QString &, int id) { mapEvent("added", id); });
    QObject::connect(f.map.get(), &KxQMapData::objectRenamed,
                     [&](const QString &, int id) { mapEvent("renamed", id); });
    QObject::connect(f.map.get(), &KxQMapData::objectRemoved,
                     [&](const QString &, int id) { mapEvent("removed", id); });
    std::thread worker([&] { c.onWorker(w); });
    worker.join();
    if (c.onGui)
      c.onGui(w);
    flushEvents();
    EXPECT_EQ(c.expected.join(" "), log.join(" "));
  }
}

TEST(KxQMapData, ScanTypesAndTheirDataLineTypes)
{
  MapDataFixture f;
  EXPECT_EQ(QStringList({""}), f.map->scanTypeList());
  EXPECT_EQ(QStringLiteral("DataLine"), f.map->getDataLineType(""));
  // Points of the default type go with it to the first named type.
  f.map->setNumPoints(2, "");
  f.map->addNextPoint(QPoint(1, 2), "");
  f.map->addNextPoint(QPoint(3, 4), "");
  ASSERT_TRUE(f.map->addScanType(QStringLiteral("MainLaser")));
  EXPECT_EQ(QStringList({"MainLaser"}), f.map->scanTypeList());
  EXPECT_EQ(QStringLiteral("DataLine"), f.map->getDataLineType("MainLaser"));
  EXPECT_EQ(2, f.map->pointCount("mainlaser"));
  KxQMapPrototypeMgr *mgr = f.map->prototypeMgr();
  ASSERT_NE(nullptr, mgr->itemPrototype(QStringLiteral("DataLine")));
  EXPECT_EQ(-40, mgr->itemPrototype(QStringLiteral("DataLine"))->layerId());
  EXPECT_EQ(QStringLiteral("MainLaser Line"), mgr->toDisplay(QStringLiteral("DataLine")));

  f.map->setScanTypeDisplay("B", "Rear");
  ASSERT_TRUE(f.map->addScanType(QStringLiteral("B")));
  EXPECT_FALSE(f.map->addScanType(QStringLiteral("b")));
  EXPECT_EQ(QStringLiteral("B_DataLine"), f.map->getDataLineType("B"));
  EXPECT_EQ(QStringLiteral("B"), f.map->scanTypeOfDataLineType(QStringLiteral("B_DataLine")));
  ASSERT_NE(nullptr, mgr->itemPrototype(QStringLiteral("B_DataLine")));
  EXPECT_EQ(-39, mgr->itemPrototype(QStringLiteral("B_DataLine"))->layerId());
  EXPECT_EQ(QStringLiteral("DataLine"), mgr->parentType(QStringLiteral("B_DataLine")));
  EXPECT_EQ(QStringLiteral("Rear Line"), mgr->toDisplay(QStringLiteral("B_DataLine")));

  // The last type removed brings the default back.
  EXPECT_TRUE(f.map->removeScanType(QStringLiteral("mainlaser")));
  EXPECT_TRUE(f.map->removeScanType(QStringLiteral("B")));
  EXPECT_EQ(QStringList({""}), f.map->scanTypeList());

  kxqtest::MessageCapture warnings(true);
  EXPECT_TRUE(f.map->setScanTypes({"", "A"}));
  EXPECT_TRUE(warnings.contains("unexpected empty scan type"));
  EXPECT_TRUE(f.map->scanTypeList().isEmpty());
  EXPECT_FALSE(f.map->setScanTypes({}));
}

TEST(KxQMapData, PointsHandedOverWholeStoreAsOneByOne)
{
  const std::vector<QPoint> given{QPoint(1, 2), QPoint(3, 4), QPoint(5, 6)};
  struct Case
  {
    const char *name;
    int declared;
    /// Points stored one by one first.
    int before;
    bool ok;
  };
  const Case cases[] = {
      {"fresh", 3, 0, true},
      {"after stored points", 5, 2, true},
      {"beyond the declared count", 4, 2, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    MapDataFixture whole;
    MapDataFixture single;
    for (MapDataFixture *f : {&whole, &single})
    {
      f->map->setNumPoints(c.declared, "");
      for (int i = 0; i < c.before; ++i)
        ASSERT_TRUE(f->map->addNextPoint(QPoint(-i, -i), ""));
    }
    kxqtest::MessageCapture warnings(true);
    EXPECT_EQ(c.ok, whole.map->addNextPoints(std::vector<QPoint>(given), ""));
    EXPECT_EQ(!c.ok, warnings.contains("scan->myPointIndex < scan->myNumPoints"));
    if (c.ok)
    {
      for (const QPoint &p : given)
        ASSERT_TRUE(single.map->addNextPoint(p, ""));
    }
    EXPECT_EQ(single.map->points(""), whole.map->points(""));
    EXPECT_EQ(single.map->pointCount(""), whole.map->pointCount(""));
  }
  MapDataFixture f;
  f.map->setNumPoints(0, "");
  EXPECT_TRUE(f.map->addNextPoints(std::vector<QPoint>(), ""));
}

TEST(KxQMapData, PointsKeepOneCountThroughReduceAndRemove)
{
  MapDataFixture f;
  const QPolygon loaded(QVector<QPoint>{QPoint(49, 50), QPoint(149, -149), QPoint(0, 0),
                                        QPoint(-149, 10), QPoint(50, 49)});
  f.map->setNumPoints(loaded.size(), "");
  for (const QPoint &p : loaded)
    ASSERT_TRUE(f.map->addNextPoint(p, ""));
  {
    kxqtest::MessageCapture warnings(true);
    EXPECT_FALSE(f.map->addNextPoint(QPoint(9, 9), ""));
    EXPECT_TRUE(warnings.contains("scan->myPointIndex < scan->myNumPoints"));
  }
  EXPECT_EQ(5, f.map->pointCount(""));

  // Snapped to 100: each point once, by x then y.
  ASSERT_TRUE(f.map->reducePoints(100, ""));
  const QPolygon reduced(QVector<QPoint>{QPoint(-100, 0), QPoint(0, 0), QPoint(100, -100)});
  EXPECT_EQ(reduced, f.map->points(""));
  EXPECT_EQ(3, f.map->pointCount(""));
  EXPECT_EQ(QPoint(100, -100), f.map->pointAt(2, ""));
  EXPECT_EQ(QPoint(0, 0), f.map->pointAt(3, ""));
  EXPECT_FALSE(f.map->reducePoints(100, ""));
  EXPECT_FALSE(f.map->reducePoints(0, ""));
  EXPECT_FALSE(f.map->reducePoints(1, ""));
  f.map->addPoint(QPoint(7, 7), "");
  EXPECT_EQ(4, f.map->pointCount(""));
  EXPECT_EQ(QPoint(7, 7), f.map->pointAt(3, ""));

  // Every stored copy of a removed point goes.
  f.map->addPoint(QPoint(0, 0), "");
  ASSERT_TRUE(f.map->removePoints({QPoint(0, 0)}, ""));
  EXPECT_EQ(QPolygon(QVector<QPoint>{QPoint(-100, 0), QPoint(100, -100), QPoint(7, 7)}),
            f.map->points(""));
  EXPECT_EQ(3, f.map->pointCount(""));
  f.map->addPoint(QPoint(8, 8), "");
  EXPECT_EQ(QPoint(8, 8), f.map->pointAt(3, ""));

  // The polygon form; a change of a missing type posts nothing.
  QVector<QPoint> out;
  EXPECT_TRUE(KxQMapData::reducePoints(QPolygon(QVector<QPoint>{QPoint(149, 49), QPoint(120, 10)}),
                                       100, &out));
  EXPECT_EQ(QVector<QPoint>({QPoint(100, 0)}), out);
  EXPECT_FALSE(KxQMapData::reducePoints(QPolygon(QVector<QPoint>{QPoint(1, 1)}), 1, &out));
  QSignalSpy changed(f.map.get(), SIGNAL(pointsChanged(int)));
  EXPECT_FALSE(f.map->changePoints(QPolygon(), {QPoint(1, 1)}, "nope", true));
  flushEvents();
  EXPECT_EQ(0, changed.count());
}

TEST(KxQMapData, TaskListsGoalTasksAndObjectTasks)
{
  MapDataFixture f;
  {
    kxqtest::MessageCapture warnings(true);
    EXPECT_EQ(nullptr, f.map->taskList(5));
    EXPECT_EQ(nullptr, f.map->taskList(-1));
    EXPECT_TRUE(warnings.contains("(list >= 0) && (list < TASK_LIST_COUNT)"));
  }
  KxQTaskListData *special = f.map->taskList(KxQMapData::SPECIAL_TASK_LIST);
  ASSERT_NE(nullptr, special);
  EXPECT_EQ(special, f.map->taskList(KxQMapData::SPECIAL_TASK_LIST));
  ASSERT_EQ(2, special->taskCount());
  EXPECT_EQ(QStringLiteral("_everyBefore"), special->taskAt(0)->taskName());
  EXPECT_EQ(QStringLiteral("_everyAfter"), special->taskAt(1)->taskName());

  // Goals before the robot's goto task is known get none.
  KxQTaskListData *robotTasks = f.map->taskList(KxQMapData::ROBOT_TASK_LIST);
  KxQGoalData *goal1 = f.addGoal(QStringLiteral("Goal1"));
  f.addGoal(QStringLiteral("Goal2"));
  f.map->setInitialized(true);
  KxQTaskListData *goalList = f.map->taskList(KxQMapData::GOAL_LIST);
  EXPECT_EQ(0, goalList->taskCount());
  EXPECT_EQ(nullptr, goal1->objectTask());
  // Known: every goal gets a copy of it, new goals too.
  robotTasks->append(new KxQGoalTaskData(QStringLiteral("goto"), QString(), QString(), f.map.get()),
                     true);
  f.map->updateMasterGoalTask();
  EXPECT_EQ(2, goalList->taskCount());
  ASSERT_NE(nullptr, goal1->objectTask());
  EXPECT_EQ(goal1, qobject_cast<KxQGoalTaskData *>(goal1->objectTask())->goal());
  f.addGoal(QStringLiteral("Goal3"));
  EXPECT_EQ(3, goalList->taskCount());
  EXPECT_EQ(goal1, f.map->findGoal(QStringLiteral("goal1")));
  EXPECT_EQ(3, f.map->goalCount());

  // A named object with task lists: one coordinate task, routes edited.
  auto *proto = new KxQPoseData(0, 1, true);
  proto->setTaskListInfo(1, {QStringLiteral("Tasks")}, {QStringLiteral("Dock tasks")}, {});
  f.map->prototypeMgr()->registerType(QStringLiteral("Dock"), nullptr, proto);
  f.map->resetEdited();
  auto *dock = new KxQPoseData(0, 1, true);
  dock->setTag(QStringLiteral("Dock1"));
  ASSERT_TRUE(f.map->addObject(QStringLiteral("Dock"), dock, false, KxQMapData::ACTIVE_OBJECTS));
  EXPECT_EQ(1, dock->taskListCount());
  EXPECT_EQ(3, special->taskCount());
  EXPECT_TRUE(f.map->isEdited(KxQMapData::ROUTE_INFO_DATA));
  EXPECT_TRUE(f.map->findObjectTaskIndex(dock).isValid());
  // One without a tag gets none.
  auto *unnamed = new KxQPoseData(0, 1, false);
  f.map->addObject(QStringLiteral("Dock"), unnamed, false, KxQMapData::ACTIVE_OBJECTS);
  EXPECT_EQ(3, special->taskCount());
  ASSERT_TRUE(f.map->takeObject(dock, false, KxQMapData::ACTIVE_OBJECTS));
  EXPECT_EQ(2, special->taskCount());
  EXPECT_EQ(nullptr, dock->objectTask());
  delete dock;
  EXPECT_EQ(nullptr, f.map->findInvalidTask());
}

// A goal's lists made after its route task was made still report to it.
TEST(KxQMapData, AGoalTaskFollowsGoalListsMadeAfterIt)
{
  MapDataFixture f;
  f.startWithGotoTask();
  auto *goal = new KxQGoalData(1);
  goal->setTag(QStringLiteral("Goal1"));
  goal->setTaskListInfo(2, {QStringLiteral("Before"), QStringLiteral("After")},
                        {QStringLiteral("Before tasks"), QStringLiteral("After tasks")}, {});
  ASSERT_TRUE(f.map->addObject(QStringLiteral("Goal"), goal, false, KxQMapData::ACTIVE_OBJECTS));
  auto *task = qobject_cast<KxQGoalTaskData *>(goal->objectTask());
  ASSERT_NE(nullptr, task);
  ASSERT_EQ(4, task->taskListCount());
  QSignalSpy added(task, SIGNAL(taskAdded(QString, int, QString, int)));
  KxQTaskListData *after = goal->taskList(1);
  ASSERT_NE(nullptr, after);
  EXPECT_FALSE(goal->isTaskModelDue());
  EXPECT_EQ(after, task->taskList(2));
  ASSERT_TRUE(after->append(new KxQTaskData(QStringLiteral("wait"), QString(), QString(),
                                            f.map.get(), nullptr, nullptr, true),
                            true));
  ASSERT_EQ(1, added.count());
  EXPECT_EQ(2, added.at(0).at(1).toInt());
}

// The route task is bound while the goal's lists are still unmade; whichever
// thread first asks for a list makes them, and the tasks then added to them
// reach the route task in the order they were added, once each.
TEST(KxQMapData, AGoalTaskBoundBeforeItsListsAreMadeReportsTheirTasks)
{
  for (const bool onWorker : {false, true})
  {
    SCOPED_TRACE(onWorker ? "lists made by a worker" : "lists made by the GUI thread");
    MapDataFixture f;
    f.startWithGotoTask();
    // A goal's own two lists, as a map's reader makes them: noted, not made.
    auto *goal = new KxQGoalData(1);
    goal->setTag(QStringLiteral("Goal1"));
    ASSERT_EQ(2, goal->taskListCount());
    ASSERT_TRUE(f.map->addObject(QStringLiteral("Goal"), goal, false, KxQMapData::ACTIVE_OBJECTS));
    auto *task = qobject_cast<KxQGoalTaskData *>(goal->objectTask());
    ASSERT_NE(nullptr, task);
    ASSERT_EQ(goal, task->goal());
    // Bound, and the lists still wait: nothing read them.
    ASSERT_TRUE(goal->isTaskModelDue());
    EXPECT_TRUE(task->isTaskListDue(1));
    EXPECT_TRUE(task->isTaskListEmpty(1));
    ASSERT_TRUE(goal->isTaskModelDue());

    QSignalSpy added(task, SIGNAL(taskAdded(QString, int, QString, int)));
    KxQTaskListData *before = nullptr;
    KxQTaskListData *after = nullptr;
    if (onWorker)
    {
      std::thread worker(
          [&]
          {
            before = goal->taskList(0);
            after = goal->taskList(1);
          });
      worker.join();
      // The lists live with the goal, whichever thread made them.
      flushEvents();
    }
    else
    {
      before = goal->taskList(0);
      after = goal->taskList(1);
    }
    ASSERT_NE(nullptr, before);
    ASSERT_NE(nullptr, after);
    EXPECT_EQ(goal->thread(), after->thread());
    EXPECT_FALSE(goal->isTaskModelDue());
    EXPECT_FALSE(task->isTaskListDue(1));
    EXPECT_EQ(before, task->taskList(1));
    EXPECT_EQ(after, task->taskList(2));

    const auto addTask = [&](KxQTaskListData *list, const char *name)
    {
      return list->append(new KxQTaskData(QString::fromLatin1(name), QString(), QString(),
                                          f.map.get(), nullptr, nullptr, true),
                          true);
    };
    ASSERT_TRUE(addTask(after, "wait"));
    ASSERT_TRUE(addTask(before, "say"));
    ASSERT_TRUE(addTask(after, "dock"));
    flushEvents();
    ASSERT_EQ(3, added.count());
    const QList<std::pair<int, int>> expected = {{2, 0}, {1, 0}, {2, 1}};
    for (int i = 0; i < added.count(); ++i)
    {
      EXPECT_EQ(expected.at(i).first, added.at(i).at(1).toInt()) << i;
      EXPECT_EQ(expected.at(i).second, added.at(i).at(3).toInt()) << i;
    }
    EXPECT_FALSE(task->isTaskListEmpty(2));
  }
}

TEST(KxQMapDefaultPrototypes, DefaultTypes)
{
  KxQMapPrototypeMgr mgr(nullptr);
  KxQMapDefaultPrototypesMap::getIt()->registerDefaults(&mgr);
  KxQMapDefaultPrototypesMap::getIt()->registerDefaults(&mgr);
  EXPECT_EQ(QStringList({"DataLine", "Dock", "ForbiddenArea", "ForbiddenLine", "Goal", "HomeArea",
                         "HomePoint"}),
            mgr.registeredTypes());
  EXPECT_TRUE(mgr.subTypes(QStringLiteral("Goal"), false, false).isEmpty());
  EXPECT_EQ(QStringLiteral("Custom Groups"), mgr.parentPluralDisplay(QStringLiteral("CairnGroup")));
  EXPECT_EQ(QStringLiteral("Goal"), mgr.toDisplay(QStringLiteral("Goal")));
  EXPECT_TRUE(mgr.isMapDataItem(QStringLiteral("DataLine")));
  EXPECT_FALSE(mgr.isMapDataItem(QStringLiteral("Dock")));
  flushEvents();
}
