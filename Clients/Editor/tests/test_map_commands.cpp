// Commands on a map read from a file: each one saved done, undone and
// redone; merging of successive edits; finding tasks again.
#include "test_commands_fixture.h"

#include "FWECommand/FWECmdMap.h"
#include "FWECommand/FWECmdMapGroup.h"
#include "FWECommand/FWECmdMapInsert.h"
#include "FWECommand/FWECmdMapItem.h"
#include "FWECommand/FWECmdMapLine.h"
#include "FWECommand/FWECmdMapPose.h"
#include "FWECommand/FWECmdMapRect.h"
#include "FWECommand/FWECmdTask.h"
#include "FWECommand/FWECmdTaskList.h"
#include "FWECommand/FWEMapInsertData.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQLineData.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQCore/KxQRectData.h"
#include "KxQMap/KxQGroupData.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQTaskModel/KxQMacroRefTaskData.h"
#include "KxQTaskModel/KxQMacroTaskData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskModel.h"

#include <gtest/gtest.h>

#include <functional>

using cmdtest::MapDoc;

namespace
{
KxQCoordDataSubject *obj(MapDoc &doc, const char *tag)
{
  return doc.map->findObject(QString::fromLatin1(tag));
}

template <class T>
T *objAs(MapDoc &doc, const char *tag)
{
  return qobject_cast<T *>(obj(doc, tag));
}

QList<KxQCoordDataSubject *> dataLines(MapDoc &doc, int count)
{
  const QString type = doc.map->getDataLineType("");
  QList<KxQCoordDataSubject *> lines = doc.map->objects(type, KxQMapData::ACTIVE_OBJECTS);
  return lines.mid(0, count);
}

QModelIndex routeIndex(MapDoc &doc)
{
  KxQTaskModel *model = doc.map->taskModel();
  const QModelIndex routes = model->indexForListType(KxQMapData::ROUTE_LIST);
  return model->findTask(QStringLiteral("Round trip"), routes, false);
}

QModelIndex macroIndex(MapDoc &doc)
{
  KxQTaskModel *model = doc.map->taskModel();
  const QModelIndex macros = model->indexForListType(KxQMapData::MACRO_TASK_LIST);
  return model->findTask(QStringLiteral("Greet"), macros, false);
}

FWEParamList paramsWith(KxQCoordDataSubject *subject, const char *name, int value)
{
  FWEParamList list = subject->params()->args();
  for (KxConfigArg &arg : list)
    if (qstrcmp(arg.getName(), name) == 0)
      arg.setInt(value);
  return list;
}

KxQArgModel *paramsOf(const QModelIndex &task)
{
  return static_cast<KxQArgModel *>(
      task.data(KxQTaskModelInterface::TASK_PARAMETERS_ROLE).value<void *>());
}

/// A group type made of a goal and a dock, and one group of it.
void addStation(MapDoc &d)
{
  d.stack->push(new FWECmdMapGroupCreatePrototype(d.scene, QStringLiteral("Station"),
                                                  QStringLiteral("A station"),
                                                  {obj(d, "Goal4"), obj(d, "Dock7")}, 0, 0));
  d.stack->clear();
  KxQCoordDataSubject *prototype =
      d.map->prototypeMgr()->subjectPrototype(QStringLiteral("Station"));
  ASSERT_NE(nullptr, prototype);
  KxQCoordDataSubject *group = prototype->clone("Station1");
  group->setType(QStringLiteral("Station"));
  group->setTag(QStringLiteral("Station1"));
  ASSERT_TRUE(d.map->addObject(QStringLiteral("Station"), group, true, KxQMapData::ACTIVE_OBJECTS));
}

KxQGroupData *station(MapDoc &d)
{
  return objAs<KxQGroupData>(d, "Station1");
}

struct Row
{
  const char *name;
  std::function<void(MapDoc &)> push;
  /// Run before the original is saved.
  std::function<void(MapDoc &)> setUp = {};
};
} // namespace

// Each command: done and saved, undone and saved (the original bytes),
// redone and saved (the first save's bytes); the clean state follows.
TEST(FWEMapCommands, DoUndoRedoSavesRoundTrip)
{
  const Row rows[] = {
      {"add",
       [](MapDoc &d)
       {
         auto *goal = new KxQGoalData(0);
         goal->setType(QStringLiteral("Goal"));
         goal->setTag(QStringLiteral("GoalNew"));
         goal->setPoint(1200, -300);
         d.stack->push(new FWECmdMapItemAdd(d.scene, goal));
       }},
      {"delete",
       [](MapDoc &d) { d.stack->push(new FWECmdMapItemDelete(d.scene, {obj(d, "Dock3")})); }},
      {"delete bulk",
       [](MapDoc &d)
       {
         const QList<KxQCoordDataSubject *> lines =
             dataLines(d, FWECmdMapItemDelete::BULK_THRESHOLD);
         QList<KxQMapCoordItem *> items;
         for (KxQCoordDataSubject *line : lines)
           if (KxQMapCoordItem *item = d.scene->findItemById(line->objectId()))
             items << item;
         d.stack->push(new FWECmdMapItemDelete(d.scene, lines, items));
       }},
      {"move",
       [](MapDoc &d)
       {
         d.stack->push(new FWECmdMapItemMove(
             d.scene, {obj(d, "Goal0"), obj(d, "Goal4"), obj(d, "Goal8")}, 10, -20));
       }},
      {"rename",
       [](MapDoc &d) {
         d.stack->push(new FWECmdMapItemRename(d.scene, obj(d, "Dock7"), QStringLiteral("Dock77")));
       }},
      {"description",
       [](MapDoc &d)
       {
         d.stack->push(
             new FWECmdMapItemSetDescription(d.scene, obj(d, "Goal4"), QStringLiteral("changed")));
       }},
      {"set params",
       [](MapDoc &d)
       {
         KxQCoordDataSubject *goal = obj(d, "Goal0");
         d.stack->push(new FWECmdMapItemSetParams(d.scene, goal, paramsWith(goal, "Speed", 777)));
       }},
      {"change param",
       [](MapDoc &d)
       {
         KxQCoordDataSubject *goal = obj(d, "Goal4");
         KxConfigArg arg = goal->params()->args().front();
         arg.setInt(55);
         d.stack->push(new FWECmdMapItemChangeParam(d.scene, goal, arg));
       }},
      {"set type",
       [](MapDoc &d) {
         d.stack->push(new FWECmdMapItemSetType(d.scene, obj(d, "Dock11"), QStringLiteral("Goal")));
       }},
      {"line start x",
       [](MapDoc &d)
       {
         auto *line = qobject_cast<KxQLineData *>(dataLines(d, 1).first());
         d.stack->push(new FWECmdMapLineSetStartX(d.scene, line, line->startPoint().x() + 7));
       }},
      {"line end y",
       [](MapDoc &d)
       {
         auto *line = qobject_cast<KxQLineData *>(dataLines(d, 2).last());
         d.stack->push(new FWECmdMapLineSetEndY(d.scene, line, line->endPoint().y() - 7));
       }},
      {"line end x and start y",
       [](MapDoc &d)
       {
         auto *line = qobject_cast<KxQLineData *>(dataLines(d, 4).last());
         d.stack->beginMacro(QStringLiteral("Edit line"));
         d.stack->push(new FWECmdMapLineSetEndX(d.scene, line, line->endPoint().x() + 3));
         d.stack->push(new FWECmdMapLineSetStartY(d.scene, line, line->startPoint().y() + 3));
         d.stack->endMacro();
       }},
      {"line point",
       [](MapDoc &d)
       {
         auto *line = qobject_cast<KxQLineData *>(dataLines(d, 3).last());
         d.stack->push(new FWECmdMapLineSetPoint(d.scene, line, true, QPoint(11, 22)));
       }},
      {"pose x", [](MapDoc &d)
       { d.stack->push(new FWECmdMapPoseSetX(d.scene, objAs<KxQPoseData>(d, "Head1"), 4321)); }},
      {"pose y", [](MapDoc &d)
       { d.stack->push(new FWECmdMapPoseSetY(d.scene, objAs<KxQPoseData>(d, "Head5"), -4321)); }},
      {"pose has heading",
       [](MapDoc &d)
       {
         auto *pose = objAs<KxQPoseData>(d, "Goal4");
         d.stack->push(new FWECmdMapPoseSetHasHeading(d.scene, pose, !pose->hasHeading()));
       }},
      {"pose heading",
       [](MapDoc &d) {
         d.stack->push(new FWECmdMapPoseSetHeading(d.scene, objAs<KxQPoseData>(d, "Head9"), 33));
       }},
      {"pose optional heading",
       [](MapDoc &d)
       {
         d.stack->push(new FWECmdMapPoseSetOptionalHeading(d.scene, objAs<KxQPoseData>(d, "Goal8"),
                                                           12, true));
       }},
      {"pose type",
       [](MapDoc &d)
       {
         d.stack->push(new FWECmdMapPoseSetType(d.scene, objAs<KxQPoseData>(d, "Goal0"),
                                                QStringLiteral("GoalWithHeading")));
       }},
      {"rect corner",
       [](MapDoc &d)
       {
         d.stack->push(
             new FWECmdMapRectSetCorner(d.scene, objAs<KxQRectData>(d, "Area2"), 1, QPoint(9, 9)));
       }},
      {"rect points",
       [](MapDoc &d)
       {
         d.stack->push(
             new FWECmdMapRectSetPoints(d.scene, objAs<KxQRectData>(d, "Area6"), 100, 50, 20, 80));
       }},
      {"rect rotation",
       [](MapDoc &d) {
         d.stack->push(new FWECmdMapRectSetRotation(d.scene, objAs<KxQRectData>(d, "Area2"), 33.3));
       }},
      {"add feature",
       [](MapDoc &d) { d.stack->push(new FWECmdMapAddFeature(d.scene, QStringLiteral("Extra"))); }},
      {"default rotation",
       [](MapDoc &d) { d.stack->push(new FWECmdMapSetDefaultRotation(d.scene, 45)); }},
      {"register type",
       [](MapDoc &d)
       {
         KxQMapPrototypeMgr *mgr = d.map->prototypeMgr();
         d.stack->push(new FWECmdMapRegisterType(
             d.scene, QStringLiteral("Station"),
             qobject_cast<KxQMapCoordItem *>(mgr->itemPrototype(QStringLiteral("Dock"))),
             mgr->subjectPrototype(QStringLiteral("Dock")), QStringLiteral("Station"),
             QStringLiteral("Dock"), QStringLiteral("A station"), 1, false));
       }},
      {"lines replace",
       [](MapDoc &d)
       {
         QList<KxQLineData *> removed;
         for (KxQCoordDataSubject *line : dataLines(d, 2))
           removed << qobject_cast<KxQLineData *>(line);
         auto *piece = new KxQLineData(QPoint(1, 2), QPoint(30, 40));
         piece->setType(d.map->getDataLineType(""));
         d.stack->push(new FWECmdMapDataLinesReplace(d.scene, removed, {piece}));
       }},
      {"task rename", [](MapDoc &d)
       { d.stack->push(new FWECmdTaskRename(macroIndex(d), QStringLiteral("Welcome"))); }},
      {"task description",
       [](MapDoc &d)
       {
         d.stack->push(
             new FWECmdTaskSetDescription(macroIndex(d), QStringLiteral("New description"), true));
       }},
      {"task classes",
       [](MapDoc &d) {
         d.stack->push(new FWECmdTaskChangeClasses(macroIndex(d), {QStringLiteral("Movement")}));
       }},
      {"task set params",
       [](MapDoc &d)
       {
         const QModelIndex say = d.map->taskModel()->index(0, 0, macroIndex(d));
         std::unique_ptr<KxQArgModel> params(paramsOf(say)->clone());
         params->setData(params->findIndex(QStringLiteral("text")), QStringLiteral("bye"));
         d.stack->push(new FWECmdTaskSetParams(say, params.get()));
       }},
      {"task list append",
       [](MapDoc &d)
       {
         KxQTaskData *say =
             KxQTaskModel::taskFromIndex(d.map->taskModel()->index(0, 0, macroIndex(d)));
         d.stack->push(new FWECmdTaskListAppend(routeIndex(d), say));
       }},
      {"task list insert",
       [](MapDoc &d)
       {
         KxQTaskData *say =
             KxQTaskModel::taskFromIndex(d.map->taskModel()->index(0, 0, macroIndex(d)));
         d.stack->push(new FWECmdTaskListInsert(routeIndex(d), say, 1));
       }},
      {"task list remove",
       [](MapDoc &d) { d.stack->push(new FWECmdTaskListRemove(routeIndex(d), 1, {})); }},
      {"task list clear branch",
       [](MapDoc &d) { d.stack->push(new FWECmdTaskListClearBranch(routeIndex(d))); }},
      {"group x",
       [](MapDoc &d) { d.stack->push(new FWECmdMapGroupSetX(d.scene, station(d), 321)); },
       addStation},
      {"group y",
       [](MapDoc &d) { d.stack->push(new FWECmdMapGroupSetY(d.scene, station(d), -321)); },
       addStation},
      {"group rotation",
       [](MapDoc &d) { d.stack->push(new FWECmdMapGroupSetRotation(d.scene, station(d), 90)); },
       addStation},
      {"group prototype",
       [](MapDoc &d)
       {
         d.stack->push(new FWECmdMapGroupCreatePrototype(
             d.scene, QStringLiteral("Kiosk"), QStringLiteral("A kiosk"),
             {obj(d, "Goal8"), obj(d, "Dock11")}, 0, 0));
       }},
      {"insert merge",
       [](MapDoc &d)
       {
         static KxQMapData source(QStringLiteral("inserted"), nullptr);
         static FWEMapInsertData insert(&source, QStringLiteral("Inserted"));
         KxQCoordDataSubject *dock =
             d.map->prototypeMgr()->subjectPrototype(QStringLiteral("Dock"))->clone("Dock3");
         dock->setType(QStringLiteral("Dock"));
         dock->setTag(QStringLiteral("Dock3"));
         FWECmdMapInsertMerge::PointsMap add;
         add.insert(d.map->scanTypeList().first(), QPolygon() << QPoint(77777, 77777));
         d.stack->push(
             new FWECmdMapInsertMerge(&insert, d.scene, {}, add, {}, {dock}, {obj(d, "Dock7")}));
       }},
  };
  for (const Row &row : rows)
  {
    SCOPED_TRACE(row.name);
    MapDoc doc;
    ASSERT_TRUE(doc.isRead);
    ASSERT_TRUE(doc.waitItems());
    if (row.setUp)
      row.setUp(doc);
    // SetPoints takes rectangles turned by whole quarters only.
    objAs<KxQRectData>(doc, "Area6")->setRotation(0);
    // The original as the client writes every category of it.
    for (int category = 0; category < KxQMapData::DATA_CATEGORY_COUNT; ++category)
      doc.map->setEdited(category, true);
    const std::string original = doc.save();
    ASSERT_FALSE(original.empty());
    doc.stack->setClean();
    ASSERT_TRUE(doc.stack->isClean());

    row.push(doc);
    ASSERT_EQ(1, doc.stack->count());
    EXPECT_FALSE(doc.stack->isClean());
    const std::string done = doc.save();
    ASSERT_FALSE(done.empty());
    EXPECT_NE(cmdtest::md5(original), cmdtest::md5(done));

    doc.stack->undo();
    EXPECT_TRUE(doc.stack->isClean());
    const std::string undone = doc.save();
    EXPECT_EQ(cmdtest::md5(original), cmdtest::md5(undone)) << cmdtest::lineDiff(original, undone);

    doc.stack->redo();
    EXPECT_FALSE(doc.stack->isClean());
    const std::string redone = doc.save();
    EXPECT_EQ(cmdtest::md5(done), cmdtest::md5(redone)) << cmdtest::lineDiff(done, redone);
  }
}

// Successive edits of one thing become one undo entry; edits of different
// things stay apart.
TEST(FWEMapCommands, Merges)
{
  MapDoc doc;
  ASSERT_TRUE(doc.isRead);
  ASSERT_TRUE(doc.waitItems());
  FWEUndoStack *stack = doc.stack;

  // A drag of three goals by 10 and then 5 mm: one "Move items" of 15.
  const QList<KxQCoordDataSubject *> goals = {obj(doc, "Goal0"), obj(doc, "Goal4"),
                                              obj(doc, "Goal8")};
  const QPoint before = goals.first()->point(0);
  stack->beginMacro(QStringLiteral("Move items"));
  stack->push(new FWECmdMapItemMove(doc.scene, goals, 10, 0));
  stack->push(new FWECmdMapItemMove(doc.scene, goals, 5, 0));
  stack->endMacro();
  ASSERT_EQ(1, stack->count());
  EXPECT_EQ(QStringLiteral("Move items"), stack->command(0)->text());
  ASSERT_EQ(1, stack->command(0)->childCount());
  const auto *move = dynamic_cast<const FWECmdMapItemMove *>(stack->command(0)->child(0));
  ASSERT_NE(nullptr, move);
  EXPECT_EQ(15, move->dx());
  EXPECT_EQ(before + QPoint(15, 0), goals.first()->point(0));
  stack->undo();
  EXPECT_EQ(before, goals.first()->point(0));
  stack->clear();

  // A line end dragged through five positions: one "Resize".
  auto *line = qobject_cast<KxQLineData *>(dataLines(doc, 1).first());
  const QPoint end = line->endPoint();
  for (int i = 1; i <= 5; ++i)
    stack->push(new FWECmdMapLineSetPoint(doc.scene, line, true, end + QPoint(i, i)));
  ASSERT_EQ(1, stack->count());
  EXPECT_EQ(QStringLiteral("Resize %1").arg(line->tag()), stack->undoText());
  EXPECT_EQ(end + QPoint(5, 5), line->endPoint());
  stack->undo();
  EXPECT_EQ(end, line->endPoint());
  stack->clear();

  // Start x, then start y: two entries.
  stack->push(new FWECmdMapLineSetStartX(doc.scene, line, 1));
  stack->push(new FWECmdMapLineSetStartY(doc.scene, line, 2));
  EXPECT_EQ(2, stack->count());
  stack->clear();

  // Two corners of one rectangle stay apart; the corners of SetPoints are
  // normalised.
  auto *area = objAs<KxQRectData>(doc, "Area2");
  stack->push(new FWECmdMapRectSetCorner(doc.scene, area, 1, QPoint(1, 1)));
  stack->push(new FWECmdMapRectSetCorner(doc.scene, area, 3, QPoint(2, 2)));
  EXPECT_EQ(2, stack->count());
  FWECmdMapRectSetPoints points(doc.scene, area, 100, 50, 20, 80);
  EXPECT_EQ(QPoint(20, 50), points.newMin());
  EXPECT_EQ(QPoint(100, 80), points.newMax());
  stack->clear();

  // Inserted map turned by 10 three times: one entry of 30, undone back.
  KxQMapData source(QStringLiteral("source"), nullptr);
  FWEMapInsertData insert(&source, QStringLiteral("Inserted"));
  insert.rotate(5);
  for (int i = 0; i < 3; ++i)
    stack->push(new FWECmdMapInsertRotate(&insert, 10));
  ASSERT_EQ(1, stack->count());
  EXPECT_DOUBLE_EQ(35, insert.rotation());
  EXPECT_DOUBLE_EQ(30, dynamic_cast<const FWECmdMapInsertRotate *>(stack->command(0))->angle());
  stack->undo();
  EXPECT_DOUBLE_EQ(5, insert.rotation());
  EXPECT_DOUBLE_EQ(5, FWECmdMapInsertRotate(&insert, 725).angle());
  stack->clear();

  // An eraser stroke cutting a line, then a piece of it: one entry whose
  // lists hold the line from before and the pieces left after.
  {
    const QString lineType = doc.map->getDataLineType("");
    auto *original = qobject_cast<KxQLineData *>(dataLines(doc, 1).first());
    auto piece = [&](int x)
    {
      auto *line = new KxQLineData(QPoint(x, 0), QPoint(x + 5, 0));
      line->setType(lineType);
      return line;
    };
    KxQLineData *p1 = piece(1);
    KxQLineData *p2 = piece(10);
    KxQLineData *p3 = piece(20);
    const int lines = doc.map->objects(lineType, KxQMapData::ACTIVE_OBJECTS).size();
    stack->beginMacro(QStringLiteral("Erase map lines"));
    stack->push(new FWECmdMapDataLinesReplace(doc.scene, {original}, {p1, p2}));
    stack->push(new FWECmdMapDataLinesReplace(doc.scene, {p1}, {p3}));
    stack->endMacro();
    ASSERT_EQ(1, stack->command(0)->childCount());
    const auto *merged =
        dynamic_cast<const FWECmdMapDataLinesReplace *>(stack->command(0)->child(0));
    ASSERT_NE(nullptr, merged);
    EXPECT_EQ(QList<KxQLineData *>{original}, merged->removedLines());
    EXPECT_EQ((QList<KxQLineData *>{p2, p3}), merged->addedLines());
    EXPECT_EQ(lines + 1, doc.map->objects(lineType, KxQMapData::ACTIVE_OBJECTS).size());
    stack->undo();
    EXPECT_EQ(lines, doc.map->objects(lineType, KxQMapData::ACTIVE_OBJECTS).size());
    EXPECT_EQ(original, doc.map->objects(lineType, KxQMapData::ACTIVE_OBJECTS).contains(original)
                            ? original
                            : nullptr);
    stack->clear();
  }

  // A group's x edited three times: one entry; then y: a second.
  KxQGroupData group(0);
  group.setTag(QStringLiteral("G1"));
  group.setType(QStringLiteral("G1"));
  group.setPose(1000.7, -250.9, 0);
  stack->push(new FWECmdMapGroupSetX(doc.scene, &group, 1200));
  EXPECT_NEAR(1200.7, group.x(), 1e-9);
  stack->push(new FWECmdMapGroupSetX(doc.scene, &group, 1300));
  stack->push(new FWECmdMapGroupSetX(doc.scene, &group, 1400));
  EXPECT_EQ(1, stack->count());
  stack->push(new FWECmdMapGroupSetY(doc.scene, &group, 0));
  EXPECT_EQ(2, stack->count());
  stack->undo();
  stack->undo();
  EXPECT_NEAR(1000.7, group.x(), 1e-9);
  EXPECT_NEAR(-250.9, group.y(), 1e-9);
  stack->push(new FWECmdMapGroupSetRotation(doc.scene, &group, 30));
  stack->push(new FWECmdMapGroupSetRotation(doc.scene, &group, 45));
  EXPECT_EQ(1, stack->count());
  stack->undo();
  EXPECT_DOUBLE_EQ(0, group.rotation());
  stack->clear();
}

// A command finds its task again after the model changed under it.
TEST(FWEMapCommands, TasksFoundAgain)
{
  MapDoc doc;
  ASSERT_TRUE(doc.isRead);
  KxQTaskModel *model = doc.map->taskModel();

  // The task at row 1 is removed after the task before it left: the
  // command removes the right task and undo puts it back at row 1.
  const QModelIndex route = routeIndex(doc);
  ASSERT_TRUE(route.isValid());
  const int children = model->rowCount(route);
  ASSERT_GE(children, 3);
  KxQTaskData *second = model->taskForIndex(model->index(1, 0, route));
  KxQTaskData *third = model->taskForIndex(model->index(2, 0, route));
  auto *remove = new FWECmdTaskListRemove(route, 1, {});
  QPointer<KxQTaskData> first = model->taskForIndex(model->index(0, 0, route));
  ASSERT_TRUE(model->removeRows(0, 1, route));
  delete first.data();
  ASSERT_EQ(second, model->taskForIndex(model->index(0, 0, routeIndex(doc))));
  doc.stack->push(remove);
  EXPECT_EQ(third, model->taskForIndex(model->index(0, 0, routeIndex(doc))));
  doc.stack->undo();
  EXPECT_EQ(third, model->taskForIndex(model->index(0, 0, routeIndex(doc))));
  EXPECT_EQ(second, model->taskForIndex(model->index(1, 0, routeIndex(doc))));
  doc.stack->clear();

  // A macro reference taken out of the route is linked to its macro again
  // on undo.
  int refRow = -1;
  for (int row = 0; row < model->rowCount(routeIndex(doc)); ++row)
    if (qobject_cast<KxQMacroRefTaskData *>(
            model->taskForIndex(model->index(row, 0, routeIndex(doc)))) != nullptr)
      refRow = row;
  ASSERT_GE(refRow, 0);
  auto *ref = qobject_cast<KxQMacroRefTaskData *>(
      model->taskForIndex(model->index(refRow, 0, routeIndex(doc))));
  QPointer<KxQMacroTaskData> macro = ref->macroTask();
  ASSERT_FALSE(macro.isNull());
  doc.stack->push(new FWECmdTaskListRemove(routeIndex(doc), refRow, {}));
  ref->setMacroTask(nullptr);
  doc.stack->undo();
  EXPECT_EQ(macro.data(), ref->macroTask());
  EXPECT_EQ(ref, model->taskForIndex(model->index(refRow, 0, routeIndex(doc))));
}

// Clearing a task model and undoing puts its tasks back in order.
TEST(FWEMapCommands, ClearModelAndBranch)
{
  MapDoc doc;
  ASSERT_TRUE(doc.isRead);
  KxQTaskModel *mapModel = doc.map->taskModel();
  const QModelIndex macro = macroIndex(doc);
  KxQTaskData *say = KxQTaskModel::taskFromIndex(mapModel->index(0, 0, macro));
  ASSERT_NE(nullptr, say);
  KxQTaskModel model(0, 0, 0);
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(model.appendTask(say->clone(), QModelIndex()));
  doc.stack->push(new FWECmdTaskListClearModel(model.index(1, 0)));
  EXPECT_EQ(0, model.rowCount());
  doc.stack->undo();
  EXPECT_EQ(3, model.rowCount());
  doc.stack->redo();
  EXPECT_EQ(0, model.rowCount());
  doc.stack->clear();

  const int children = mapModel->rowCount(macro);
  ASSERT_GT(children, 0);
  doc.stack->push(new FWECmdTaskListClearBranch(macro));
  EXPECT_EQ(0, mapModel->rowCount(macroIndex(doc)));
  doc.stack->undo();
  EXPECT_EQ(children, mapModel->rowCount(macroIndex(doc)));
}

// An edit of a task in a goal's own list, undone after the goal was deleted
// and put back, finds the task again.
TEST(FWEMapCommands, GoalTaskFoundAfterGoalRestored)
{
  MapDoc doc;
  ASSERT_TRUE(doc.isRead);
  ASSERT_TRUE(doc.waitItems());
  KxQCoordDataSubject *goal = obj(doc, "Goal0");
  KxQTaskModel *goalModel = goal->taskModel();
  ASSERT_NE(nullptr, goalModel);
  const QModelIndex before = goalModel->index(0, 0);
  KxQTaskData *say =
      KxQTaskModel::taskFromIndex(doc.map->taskModel()->index(0, 0, macroIndex(doc)));
  ASSERT_NE(nullptr, say);
  ASSERT_TRUE(goalModel->appendTask(say->clone(), before));
  const QModelIndex task =
      goalModel->index(0, KxQTaskModelInterface::TASK_DESCRIPTION_COLUMN, goalModel->index(0, 0));
  ASSERT_TRUE(task.isValid());
  const QString oldText = task.data(Qt::DisplayRole).toString();
  auto *edit = new FWECmdTaskSetDescription(task, QStringLiteral("Renamed"), true);
  doc.stack->push(edit);
  doc.stack->push(new FWECmdMapItemDelete(doc.scene, {goal}));
  doc.stack->undo();
  ASSERT_EQ(goal, obj(doc, "Goal0"));
  const QModelIndex found = edit->taskIndex();
  ASSERT_TRUE(found.isValid());
  EXPECT_EQ(QStringLiteral("Renamed"), found.data(Qt::DisplayRole).toString());
  doc.stack->undo();
  EXPECT_EQ(oldText, edit->taskIndex().data(Qt::DisplayRole).toString());
}

// A task given the robot's parameter definitions comes back whole on undo:
// the values carried back over the old definitions leave it valid, so the
// save keeps it.
TEST(FWEMapCommands, ChangeParamsUndoKeepsTask)
{
  MapDoc doc;
  ASSERT_TRUE(doc.isRead);
  ASSERT_TRUE(doc.waitItems());
  for (int category = 0; category < KxQMapData::DATA_CATEGORY_COUNT; ++category)
    doc.map->setEdited(category, true);
  const std::string original = doc.save();
  ASSERT_FALSE(original.empty());

  const QModelIndex say = doc.map->taskModel()->index(0, 0, macroIndex(doc));
  auto *task = static_cast<KxQTaskData *>(
      say.data(KxQTaskModelInterface::TASK_POINTER_ROLE).value<void *>());
  ASSERT_NE(nullptr, task);
  ASSERT_TRUE(task->isValid());
  std::unique_ptr<KxQArgModel> params(paramsOf(say)->clone());
  params->setData(params->findIndex(QStringLiteral("text")), QStringLiteral("(none)"));
  doc.stack->push(new FWECmdTaskChangeParams(say, params.get()));
  EXPECT_TRUE(task->isValid());

  doc.stack->undo();
  EXPECT_TRUE(task->isValid());
  const std::string undone = doc.save();
  EXPECT_EQ(cmdtest::md5(original), cmdtest::md5(undone)) << cmdtest::lineDiff(original, undone);
}
