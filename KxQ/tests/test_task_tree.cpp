// The grafted task tree: map objects' task lists shown under their
// coordinate tasks, kept consistent through edits, resets and walks, also
// under the task filters and sort proxies that views put over it.

#include "fwtesting/qt/KxQTaskTreeFixture.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQTaskModel/KxQCoordTaskData.h"
#include "KxQTaskModel/KxQTaskFindIndexVisitor.h"
#include "KxQTaskModel/KxQTaskGraftedTreeProxyModel.h"
#include "KxQTaskModel/KxQTaskModelAbstractVisitor.h"
#include "KxQTaskView/KxQIneditableProxyFilter.h"
#include "KxQTaskView/KxQTaskTreeView.h"
#include "KxQTaskView/KxQTaskTreeViewRowVisibilityProxyFilter.h"
#include "KxQTaskView/KxQTaskVisibilityProxyFilter.h"

#include <QAbstractItemModelTester>
#include <QIdentityProxyModel>
#include <QSet>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using kxqtest::MessageCapture;
using kxqtest::TaskTreeMap;
using kxqtest::waitTask;

namespace
{
typedef KxQTaskModelInterface I;

int treeFailures(const MessageCapture &capture)
{
  return capture.count(QStringLiteral("FAIL!"));
}

QModelIndex treeChildNamed(const QAbstractItemModel *model, const QModelIndex &parent,
                           const QString &text)
{
  for (int r = 0; r < model->rowCount(parent); ++r)
  {
    const QModelIndex child = model->index(r, 0, parent);
    if (child.data().toString() == text || child.sibling(r, 1).data().toString() == text)
      return child;
  }
  return QModelIndex();
}

/// Counts the rows a visitor sees.
class CountingVisitor : public KxQTaskModelAbstractVisitor
{
public:
  bool isModelChanged() override { return false; }
  bool visitTask(const QModelIndex &) override
  {
    ++count;
    return true;
  }
  int count = 0;
};

/// The rows below parent, depth first, as "depth:text" lines.
QStringList walk(const QAbstractItemModel *model, const QModelIndex &parent, int maxDepth,
                 int depth = 0)
{
  QStringList lines;
  for (int r = 0; r < model->rowCount(parent); ++r)
  {
    const QModelIndex child = model->index(r, 0, parent);
    lines.append(QStringLiteral("%1:%2").arg(depth).arg(child.data().toString()));
    if (depth < maxDepth)
      lines += walk(model, child, maxDepth, depth + 1);
  }
  return lines;
}
} // namespace

TEST(TaskGraftedTreeProxy, GraftsObjectTaskListsUnderTheirTasks)
{
  TaskTreeMap f;
  MessageCapture capture(true);
  KxQTaskGraftedTreeProxyModel proxy;
  proxy.setSourceModel(f.model);
  QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Warning);

  ASSERT_EQ(proxy.rowCount(), 5);
  const QModelIndex special = proxy.indexForListType(KxQMapData::SPECIAL_TASK_LIST);
  ASSERT_TRUE(special.isValid());
  const QModelIndex dock = treeChildNamed(&proxy, special, "Dock0");
  ASSERT_TRUE(dock.isValid());
  // The dock's own model: one row per task list, its tasks below.
  ASSERT_EQ(proxy.rowCount(dock), 2);
  const QModelIndex before = proxy.index(0, 0, dock);
  EXPECT_EQ(proxy.parent(before), dock);
  ASSERT_EQ(proxy.rowCount(before), 2);
  const QModelIndex wait = proxy.index(0, 0, before);
  EXPECT_EQ(wait.sibling(0, 1).data().toString(), "DockWait0a");
  EXPECT_EQ(special.data(I::TASK_DEPTH_ROLE).toInt(), 0);
  EXPECT_EQ(dock.data(I::TASK_DEPTH_ROLE).toInt(), 1);
  EXPECT_EQ(before.data(I::TASK_DEPTH_ROLE).toInt(), 2);
  EXPECT_EQ(wait.data(I::TASK_DEPTH_ROLE).toInt(), 3);
  EXPECT_EQ(proxy.taskForIndex(wait)->taskName(), "DockWait0a");
  EXPECT_EQ(proxy.rowSourceModel(wait), f.docks.at(0)->taskModel());

  // A goal row shows its children from the model that holds it.
  const QModelIndex goals = proxy.indexForListType(KxQMapData::GOAL_LIST);
  const QModelIndex g0 = proxy.index(0, 0, goals);
  EXPECT_EQ(proxy.rowCount(g0), f.model->rowCount(proxy.mapToSource(g0)));
  EXPECT_EQ(proxy.rowSourceModel(g0), f.model);

  // Through to the task model and back.
  const QModelIndex taskIndex = KxQTaskModel::toTaskModelIndex(wait);
  EXPECT_EQ(taskIndex.model(), f.docks.at(0)->taskModel());
  EXPECT_EQ(proxy.mapFromSource(taskIndex), wait);

  // Editability of column 0 follows the proxy's own flag.
  EXPECT_FALSE(proxy.flags(wait).testFlag(Qt::ItemIsEditable));
  EXPECT_TRUE(proxy.setData(QModelIndex(), true, I::IS_DISPLAY_VIEW_ITEM_EDITABLE));
  EXPECT_TRUE(proxy.flags(wait).testFlag(Qt::ItemIsEditable));
  EXPECT_EQ(proxy.flags(wait.sibling(0, 2)),
            f.docks.at(0)->taskModel()->flags(taskIndex.sibling(0, 2)));
  EXPECT_FALSE(proxy.data(wait, I::IS_ROW_EDITABLE_ROLE).isValid());
  EXPECT_EQ(treeFailures(capture), 0) << capture.messages.join('\n').toStdString();
}

TEST(TaskGraftedTreeProxy, ARowUnderTwoGraftPointsHasItsOwnParentInEach)
{
  // A dock in a route too: its task lists show under the special list's
  // dock row and under the route's. Each place is a row of its own, whichever
  // is asked for first.
  struct Order
  {
    const char *how;
    int first;
  };
  for (const Order &order : {Order{"special list first", 0}, Order{"route first", 1}})
  {
    TaskTreeMap f;
    f.routes.at(0)->taskList(0)->append(new KxQCoordTaskData(f.docks.at(0), f.map.get()), true);
    kxqtest::flushEvents();
    MessageCapture capture(true);
    KxQTaskGraftedTreeProxyModel proxy;
    proxy.setSourceModel(f.model);
    QAbstractItemModelTester tester(&proxy,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    const std::function<QModelIndex()> dockAt[2] = {
        [&] {
          return treeChildNamed(&proxy, proxy.indexForListType(KxQMapData::SPECIAL_TASK_LIST),
                                "Dock0");
        },
        [&]
        {
          const QModelIndex routes = proxy.indexForListType(KxQMapData::ROUTE_LIST);
          return treeChildNamed(&proxy, treeChildNamed(&proxy, routes, "R0"), "Dock0");
        }};
    QModelIndex dock[2];
    QModelIndex before[2];
    QModelIndex wait[2];
    for (int i : {order.first, 1 - order.first})
    {
      dock[i] = dockAt[i]();
      ASSERT_TRUE(dock[i].isValid()) << order.how << i;
      before[i] = proxy.index(0, 0, dock[i]);
      wait[i] = proxy.index(0, 0, before[i]);
      ASSERT_TRUE(wait[i].isValid()) << order.how << i;
    }
    EXPECT_NE(before[0], before[1]) << order.how;
    EXPECT_NE(wait[0], wait[1]) << order.how;
    // The parent of a row is a matter of the row alone, asked in either order.
    for (int i : {order.first, 1 - order.first, order.first})
    {
      EXPECT_EQ(proxy.parent(wait[i]), before[i]) << order.how << i;
      EXPECT_EQ(proxy.parent(before[i]), dock[i]) << order.how << i;
      EXPECT_EQ(wait[i].sibling(0, 1).data().toString(), "DockWait0a") << order.how << i;
      EXPECT_EQ(proxy.taskForIndex(wait[i])->taskName(), "DockWait0a") << order.how << i;
      EXPECT_EQ(proxy.rowSourceModel(wait[i]), f.docks.at(0)->taskModel()) << order.how << i;
    }
    EXPECT_EQ(proxy.mapToSource(wait[0]), proxy.mapToSource(wait[1])) << order.how;
    EXPECT_EQ(wait[0].data(I::TASK_DEPTH_ROLE).toInt(), 3) << order.how;
    EXPECT_EQ(wait[1].data(I::TASK_DEPTH_ROLE).toInt(), 4) << order.how;
    // A source row maps to one of its places, the same each time.
    const QModelIndex mapped = proxy.mapFromSource(proxy.mapToSource(wait[1]));
    EXPECT_TRUE(mapped == wait[0] || mapped == wait[1]) << order.how;
    EXPECT_EQ(proxy.mapFromSource(proxy.mapToSource(wait[0])), mapped) << order.how;

    // An insertion into the dock's list shows in both places.
    QSignalSpy inserted(&proxy, &QAbstractItemModel::rowsInserted);
    ASSERT_TRUE(proxy.insertTask(waitTask("DockNew", 5), 1, before[1 - order.first])) << order.how;
    QSet<QModelIndex> insertedUnder;
    for (const QList<QVariant> &signal : inserted)
      insertedUnder.insert(signal.at(0).toModelIndex());
    EXPECT_EQ(insertedUnder, (QSet<QModelIndex>{before[0], before[1]})) << order.how;
    for (int i : {0, 1})
    {
      ASSERT_EQ(proxy.rowCount(before[i]), 3) << order.how << i;
      EXPECT_EQ(proxy.index(1, 1, before[i]).data().toString(), "DockNew") << order.how << i;
      EXPECT_EQ(proxy.parent(proxy.index(2, 0, before[i])), before[i]) << order.how << i;
    }

    // A change of the dock model's rows shows in both places.
    QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);
    f.docks.at(0)->taskModel()->notifyAllChanged();
    kxqtest::flushEvents();
    QSet<QModelIndex> changedRows;
    for (const QList<QVariant> &signal : changed)
      changedRows.insert(signal.at(0).toModelIndex());
    EXPECT_TRUE(changedRows.contains(before[0])) << order.how;
    EXPECT_TRUE(changedRows.contains(before[1])) << order.how;
    EXPECT_EQ(treeFailures(capture), 0) << order.how << capture.messages.join('\n').toStdString();
  }
}

TEST(TaskGraftedTreeProxy, FollowsEditsInSourceAndGraftedModels)
{
  TaskTreeMap f;
  MessageCapture capture(true);
  KxQTaskGraftedTreeProxyModel proxy;
  proxy.setSourceModel(f.model);
  KxQTaskVisibilityProxyFilter visibility(nullptr, 0xA0);
  visibility.setSourceModel(&proxy);
  QSortFilterProxyModel sorter;
  sorter.setSourceModel(&visibility);
  sorter.setDynamicSortFilter(true);
  const auto mode = QAbstractItemModelTester::FailureReportingMode::Warning;
  QAbstractItemModelTester modelTester(f.model, mode);
  QAbstractItemModelTester graftTester(&proxy, mode);
  QAbstractItemModelTester visibilityTester(&visibility, mode);
  QAbstractItemModelTester sortTester(&sorter, mode);

  const QModelIndex special = proxy.indexForListType(KxQMapData::SPECIAL_TASK_LIST);
  const QModelIndex dock = treeChildNamed(&proxy, special, "Dock0");
  const QModelIndex before = proxy.index(0, 0, dock);
  ASSERT_EQ(proxy.rowCount(before), 2);
  QPersistentModelIndex second(proxy.index(1, 0, before));
  ASSERT_EQ(second.sibling(1, 1).data().toString(), "DockWait0b");

  // An insertion into the dock's list shows under the graft.
  QSignalSpy inserted(&proxy, &QAbstractItemModel::rowsInserted);
  ASSERT_TRUE(proxy.insertTask(waitTask("DockNew", 5), 1, before));
  ASSERT_GE(inserted.count(), 1);
  EXPECT_EQ(inserted.last().at(0).toModelIndex(), before);
  EXPECT_EQ(inserted.last().at(1).toInt(), 1);
  EXPECT_EQ(proxy.rowCount(before), 3);
  EXPECT_EQ(proxy.index(1, 1, before).data().toString(), "DockNew");
  // Rows after it are found again, persistent ones moved with them.
  EXPECT_EQ(second.row(), 2);
  EXPECT_EQ(second.sibling(2, 1).data().toString(), "DockWait0b");
  EXPECT_EQ(proxy.index(2, 1, before).data().toString(), "DockWait0b");
  EXPECT_EQ(proxy.parent(second), before);

  // Removal, renames and appends in the map's own lists.
  EXPECT_TRUE(proxy.removeTask(0, before));
  EXPECT_EQ(proxy.rowCount(before), 2);
  EXPECT_EQ(second.row(), 1);
  const QModelIndex macros = proxy.indexForListType(KxQMapData::MACRO_TASK_LIST);
  const QModelIndex m0 = proxy.index(0, 0, macros);
  const int steps = proxy.rowCount(m0);
  EXPECT_TRUE(proxy.appendTask(waitTask("Extra", 1), m0));
  EXPECT_EQ(proxy.rowCount(m0), steps + 1);
  QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);
  EXPECT_TRUE(proxy.setData(m0.sibling(m0.row(), 1), "Renamed", Qt::EditRole));
  kxqtest::flushEvents();
  EXPECT_GE(changed.count(), 1);
  EXPECT_EQ(m0.sibling(m0.row(), 1).data().toString(), "Renamed");

  // The sort proxy over it sorts and keeps up.
  sorter.sort(1, Qt::DescendingOrder);
  sorter.sort(0, Qt::AscendingOrder);
  EXPECT_EQ(sorter.rowCount(), 5);

  // A second object and its removal.
  auto *dock2 = new KxQPoseData(0, 1, true);
  dock2->setTag("DockX");
  dock2->setInitialized(true);
  f.map->addObject("Dock", dock2, false, KxQMapData::ACTIVE_OBJECTS);
  const QModelIndex dockX = treeChildNamed(&proxy, special, "DockX");
  ASSERT_TRUE(dockX.isValid());
  EXPECT_EQ(proxy.rowCount(dockX), 2);
  ASSERT_TRUE(f.map->takeObject(dock2, false, KxQMapData::ACTIVE_OBJECTS));
  delete dock2;
  EXPECT_FALSE(treeChildNamed(&proxy, special, "DockX").isValid());
  kxqtest::flushEvents();

  // Resets of the task model reach every model above it.
  f.model->setTasks({waitTask("A", 1), waitTask("B", 2)});
  kxqtest::flushEvents();
  EXPECT_EQ(sorter.rowCount(), 2);
  f.model->clearTasks();
  kxqtest::flushEvents();
  EXPECT_EQ(sorter.rowCount(), 0);
  EXPECT_EQ(treeFailures(capture), 0) << capture.messages.join('\n').toStdString();
}

TEST(TaskGraftedTreeProxy, ResetsAreAnnouncedAndFollowed)
{
  TaskTreeMap f;
  MessageCapture capture(true);
  KxQTaskGraftedTreeProxyModel proxy;
  QSignalSpy resets(&proxy, &QAbstractItemModel::modelReset);
  proxy.setSourceModel(f.model);
  EXPECT_EQ(resets.count(), 1);
  proxy.setSourceModel(f.model); // the same source: nothing to announce
  EXPECT_EQ(resets.count(), 1);
  QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Warning);
  walk(&proxy, QModelIndex(), 4);

  // A second task model over the same tasks clears them (the map's root
  // list goes): the proxy starts again.
  proxy.clearTasks();
  EXPECT_EQ(resets.count(), 2);
  EXPECT_EQ(proxy.rowCount(), 0);
  // It keeps following its source afterwards.
  QList<KxQTaskData *> tasks = {waitTask("A", 1), waitTask("B", 2)};
  f.model->setTasks(tasks);
  EXPECT_EQ(proxy.rowCount(), 2);
  EXPECT_EQ(proxy.index(1, 1).data().toString(), "B");
  f.model->clearTasks();
  EXPECT_EQ(proxy.rowCount(), 0);
  EXPECT_GE(resets.count(), 3);

  // Without a source: empty, with the assertion.
  KxQTaskGraftedTreeProxyModel empty;
  EXPECT_EQ(empty.rowCount(), 0);
  EXPECT_FALSE(empty.index(0, 0).isValid());
  EXPECT_TRUE(capture.contains("sourceModel() != NULL"));
  EXPECT_EQ(treeFailures(capture), 0) << capture.messages.join('\n').toStdString();
}

TEST(TaskGraftedTreeProxy, WalksStopAtASelfReferencingMacro)
{
  TaskTreeMap f;
  KxQTaskGraftedTreeProxyModel proxy;
  proxy.setSourceModel(f.model);
  const QModelIndex macros = proxy.indexForListType(KxQMapData::MACRO_TASK_LIST);
  const QModelIndex self = treeChildNamed(&proxy, macros, "Self");
  ASSERT_TRUE(self.isValid());
  CountingVisitor visitor;
  // Self: its wait step and the reference to itself, which is not entered twice.
  EXPECT_TRUE(proxy.visitModel(&proxy, &visitor, self));
  EXPECT_GE(visitor.count, 2);
  EXPECT_LT(visitor.count, 10);
  CountingVisitor all;
  EXPECT_TRUE(proxy.visit(&all, QModelIndex(), false));
  EXPECT_GT(all.count, 50);
}

// ---------------------------------------------------------------------------
// Task filters

namespace
{
/// A visibility filter that counts its row tests.
class CountingVisibilityFilter : public KxQTaskVisibilityProxyFilter
{
public:
  using KxQTaskVisibilityProxyFilter::KxQTaskVisibilityProxyFilter;
  mutable int tests = 0;

protected:
  bool filterAcceptsRow(int row, const QModelIndex &parent) const override
  {
    ++tests;
    return KxQTaskVisibilityProxyFilter::filterAcceptsRow(row, parent);
  }
};

/// The shown child positions of a goto row (0-4), as the source rows.
QList<int> shownPositions(const QSortFilterProxyModel &filter, const QModelIndex &gotoRow)
{
  QList<int> rows;
  for (int r = 0; r < filter.rowCount(gotoRow); ++r)
    rows.append(filter.mapToSource(filter.index(r, 0, gotoRow)).row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

typedef KxQTaskVisibilityProxyFilter V;
} // namespace

TEST(TaskVisibilityProxyFilter, FlagsChooseTheGotoChildren)
{
  TaskTreeMap f;
  MessageCapture capture(true);
  CountingVisibilityFilter filter(nullptr, 0xA0);
  filter.setSourceModel(f.model);
  QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::Warning);
  const QModelIndex goals = filter.mapFromSource(f.model->indexForListType(KxQMapData::GOAL_LIST));
  const QModelIndex g0 = filter.index(0, 0, goals);
  const QModelIndex g1 = filter.index(1, 0, goals);
  ASSERT_EQ(f.model->rowCount(filter.mapToSource(g0)), 5);
  // No task anywhere: the goto rows show nothing.
  EXPECT_EQ(shownPositions(filter, g0), QList<int>());

  // A task in G0's after list shows both own lists there, none at G1.
  ASSERT_NE(f.goals.at(0)->taskList(1), nullptr);
  f.goals.at(0)->taskList(1)->append(waitTask("After0", 1), true);
  kxqtest::flushEvents();
  EXPECT_EQ(shownPositions(filter, g0), QList<int>({1, 3}));
  EXPECT_EQ(shownPositions(filter, g1), QList<int>());

  struct Case
  {
    unsigned int flags;
    QList<int> g0;
    QList<int> g1;
  };
  const QModelIndex special =
      filter.mapFromSource(f.model->indexForListType(KxQMapData::SPECIAL_TASK_LIST));
  // A task before every goal too.
  KxQTaskData *everyBefore =
      f.model->taskForIndex(f.model->index(0, 0, filter.mapToSource(special)));
  ASSERT_NE(everyBefore, nullptr);
  ASSERT_GT(everyBefore->taskListCount(), 0);
  everyBefore->taskList(0)->append(waitTask("Before all", 1), true);
  kxqtest::flushEvents();
  const Case cases[] = {
      {0x15, {0, 2, 3}, {0, 2}}, // lists with tasks, the drive when some list has tasks
      {0x02, {0, 4}, {0, 4}},    // every-goal rows always
      {0x08, {1, 3}, {1, 3}},    // own lists always
      {0x10, {3}, {}},           // own lists with tasks
      {0x21, {1, 2, 3}, {2}},    // both own lists when one has tasks, the drive
      {0x40, {}, {}},            // no known bit
  };
  for (const Case &c : cases)
  {
    EXPECT_TRUE(filter.setData(QModelIndex(), c.flags, V::TASK_VISIBILITY_FLAGS_ROLE));
    EXPECT_EQ(filter.data(QModelIndex(), V::TASK_VISIBILITY_FLAGS_ROLE).toUInt(), c.flags);
    EXPECT_EQ(shownPositions(filter, g0), c.g0) << c.flags;
    EXPECT_EQ(shownPositions(filter, g1), c.g1) << c.flags;
  }

  // An override per goto task; the default value removes it again.
  filter.setData(QModelIndex(), 0xA0u, V::TASK_VISIBILITY_FLAGS_ROLE);
  EXPECT_TRUE(filter.setData(g1, 0x02u, V::TASK_VISIBILITY_FLAGS_ROLE));
  EXPECT_EQ(filter.data(g1, V::TASK_VISIBILITY_FLAGS_ROLE).toUInt(), 0x02u);
  EXPECT_EQ(shownPositions(filter, g1), QList<int>({0, 4}));
  EXPECT_EQ(shownPositions(filter, g0), QList<int>({1, 3}));
  filter.setData(g1, 0xA0u, V::TASK_VISIBILITY_FLAGS_ROLE);
  EXPECT_EQ(shownPositions(filter, g1), QList<int>());

  // A batch re-filters once, at its end; resuming without a batch does nothing.
  filter.tests = 0;
  EXPECT_FALSE(filter.setData(QModelIndex(), false, V::SUSPEND_FILTER_ROLE));
  EXPECT_EQ(filter.tests, 0);
  filter.setData(QModelIndex(), true, V::SUSPEND_FILTER_ROLE);
  filter.setData(g0, 0x02u, V::TASK_VISIBILITY_FLAGS_ROLE);
  filter.setData(g1, 0x08u, V::TASK_VISIBILITY_FLAGS_ROLE);
  EXPECT_EQ(filter.tests, 0);
  filter.setData(QModelIndex(), false, V::SUSPEND_FILTER_ROLE);
  EXPECT_GT(filter.tests, 0);
  EXPECT_EQ(shownPositions(filter, g0), QList<int>({0, 4}));
  EXPECT_EQ(shownPositions(filter, g1), QList<int>({1, 3}));
  EXPECT_EQ(treeFailures(capture), 0) << capture.messages.join('\n').toStdString();
}

TEST(TaskVisibilityProxyFilter, GotoInsideARouteUsesMacroFlags)
{
  TaskTreeMap f;
  KxQTaskVisibilityProxyFilter filter(nullptr, 0xA0);
  filter.setSourceModel(f.model);
  const QModelIndex routes =
      filter.mapFromSource(f.model->indexForListType(KxQMapData::ROUTE_LIST));
  const QModelIndex r0 = filter.index(0, 0, routes);
  const QModelIndex gotoRow = filter.index(0, 0, r0);
  ASSERT_TRUE(gotoRow.data(KxQTaskModelInterface::IS_TASK_GOAL_ROLE).toBool());
  EXPECT_EQ(shownPositions(filter, gotoRow), QList<int>());
  f.goals.at(0)->taskList(0)->append(waitTask("Before0", 1), true);
  kxqtest::flushEvents();
  // 0x15: the own list with tasks and the drive; the empty after list not.
  EXPECT_EQ(shownPositions(filter, gotoRow), QList<int>({1, 2}));
}

TEST(TaskVisibilityProxyFilter, SpecialListSortsEveryGoalRowsFirstAndHiddenTypesLast)
{
  TaskTreeMap f;
  f.enableMapToolkit();
  auto *hiddenProto = new KxQPoseData(0, 1, true);
  hiddenProto->setTaskListInfo(1, {"Tasks"}, {"hidden tasks"}, {});
  f.map->prototypeMgr()->registerType("Hidden", nullptr, hiddenProto, "Hidden", QString(),
                                      QString(), KxQMapPrototypeMgr::ALWAYS_OFF);
  auto *hidden = new KxQPoseData(0, 1, true);
  hidden->setTag("Aaa");
  hidden->setInitialized(true);
  f.map->addObject("Hidden", hidden, true, KxQMapData::ACTIVE_OBJECTS);
  KxQTaskVisibilityProxyFilter filter(nullptr, 0xA0);
  filter.setSourceModel(f.model);
  filter.sort(0, Qt::AscendingOrder);
  const QModelIndex special =
      filter.mapFromSource(f.model->indexForListType(KxQMapData::SPECIAL_TASK_LIST));
  QStringList texts;
  for (int r = 0; r < filter.rowCount(special); ++r)
    texts.append(filter.index(r, 0, special).data().toString().toLower());
  ASSERT_EQ(texts.size(), 5);
  EXPECT_EQ(texts.at(0), KxQMapData::everyTaskListShortText(0).toLower());
  EXPECT_EQ(texts.at(1), KxQMapData::everyTaskListShortText(1).toLower());
  EXPECT_EQ(texts.last(), "aaa");
}

TEST(TaskRowFilters, IneditableAndRowVisibility)
{
  TaskTreeMap f;
  KxQIneditableProxyFilter ineditable;
  ineditable.setSourceModel(f.model);
  f.model->setData(QModelIndex(), true, KxQTaskModelInterface::IS_MODEL_EDITABLE_ROLE);
  const QModelIndex macros =
      ineditable.mapFromSource(f.model->indexForListType(KxQMapData::MACRO_TASK_LIST));
  const QModelIndex m0 = ineditable.index(0, 0, macros);
  EXPECT_TRUE(f.model->flags(ineditable.mapToSource(m0)).testFlag(Qt::ItemIsEditable));
  EXPECT_FALSE(ineditable.flags(m0).testFlag(Qt::ItemIsEditable));

  KxQTaskGraftedTreeProxyModel grafted;
  grafted.setSourceModel(f.model);
  KxQTaskTreeViewRowVisibilityProxyFilter rows(nullptr, QString(), 0);
  rows.setSourceModel(&grafted);
  QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const QModelIndex routes = rows.mapFromSource(grafted.indexForListType(KxQMapData::ROUTE_LIST));
  EXPECT_EQ(rows.rowCount(routes), 2); // an empty text shows everything
  rows.setRowFilter("R1", 0);
  const QModelIndex routes2 = rows.mapFromSource(grafted.indexForListType(KxQMapData::ROUTE_LIST));
  ASSERT_EQ(rows.rowCount(routes2), 1);
  EXPECT_EQ(rows.index(0, 0, routes2).data().toString(), "R1");
  rows.setRowFilter(QString(), 0);
  // Descending: second-level rows ascending by text, the rest in source order.
  rows.sort(0, Qt::DescendingOrder);
  const QModelIndex routes3 = rows.mapFromSource(grafted.indexForListType(KxQMapData::ROUTE_LIST));
  EXPECT_EQ(rows.index(0, 0, routes3).data().toString(), "R0");
  EXPECT_EQ(rows.index(0, 0).data().toString(), grafted.index(0, 0).data().toString());
}

// ---------------------------------------------------------------------------
// Edits at scale: task look-ups and data changes gathered a turn at a time

namespace
{
/// A task model that counts its walks from the root.
class WalkCountingTaskModel : public KxQTaskModel
{
public:
  WalkCountingTaskModel() : KxQTaskModel(0, 0, 0, nullptr) {}
  bool visitRows(QAbstractItemModel *model, KxQTaskModelAbstractVisitor *visitor,
                 const QModelIndex &parent) override
  {
    if (!parent.isValid())
      ++walks;
    return KxQTaskModel::visitRows(model, visitor, parent);
  }
  int walks = 0;
};

/// What a search through the model finds for a task.
QModelIndex searched(KxQTaskModel *model, QObject *task)
{
  KxQTaskFindIndexVisitor finder(task);
  model->visit(&finder, QModelIndex(), false);
  return finder.foundIndex();
}

/// Every task the model shows, depth first.
QList<KxQTaskData *> shownTasks(KxQTaskModel *model, const QModelIndex &parent = QModelIndex())
{
  QList<KxQTaskData *> tasks;
  for (int r = 0; r < model->rowCount(parent); ++r)
  {
    const QModelIndex child = model->index(r, 0, parent);
    tasks.append(model->taskForIndex(child));
    tasks += shownTasks(model, child);
  }
  return tasks;
}

/// The visibility filter and a sort proxy over a grafted proxy, as the
/// tasks pane stacks them, each checked by the model tester.
struct TaskChain
{
  explicit TaskChain(KxQTaskModel *model)
  {
    grafted.setSourceModel(model);
    filter.setSourceModel(&grafted);
    filter.setDynamicSortFilter(true);
    sorter.setSourceModel(&filter);
    sorter.setDynamicSortFilter(true);
    sorter.sort(0);
  }
  KxQTaskGraftedTreeProxyModel grafted;
  KxQTaskVisibilityProxyFilter filter{nullptr, 0xA0};
  QSortFilterProxyModel sorter;
  QAbstractItemModelTester graftedTester{&grafted,
                                         QAbstractItemModelTester::FailureReportingMode::Warning};
  QAbstractItemModelTester filterTester{&filter,
                                        QAbstractItemModelTester::FailureReportingMode::Warning};
  QAbstractItemModelTester sorterTester{&sorter,
                                        QAbstractItemModelTester::FailureReportingMode::Warning};
};

/// The rows of a model with all their columns, depth first.
QStringList contents(const QAbstractItemModel *model, const QModelIndex &parent = QModelIndex(),
                     int depth = 0)
{
  QStringList lines;
  for (int r = 0; r < model->rowCount(parent); ++r)
  {
    QStringList cells;
    for (int c = 0; c < model->columnCount(parent); ++c)
      cells.append(model->index(r, c, parent).data().toString());
    lines.append(QStringLiteral("%1:%2").arg(depth).arg(cells.join('|')));
    if (depth < 5)
      lines += contents(model, model->index(r, 0, parent), depth + 1);
  }
  return lines;
}

/// Renames, an insertion, a removal and filter changes on one map; each
/// followed by a turn of the loop when stepwise.
void editMap(TaskTreeMap &f, TaskChain &chain, bool stepwise)
{
  auto step = [&]
  {
    if (stepwise)
      kxqtest::flushEvents();
  };
  KxQTaskGraftedTreeProxyModel &proxy = chain.grafted;
  const QModelIndex macros = proxy.indexForListType(KxQMapData::MACRO_TASK_LIST);
  for (int round = 0; round < 3; ++round)
    for (int r = 0; r < proxy.rowCount(macros); ++r)
    {
      const QModelIndex macro = proxy.index(r, 1, macros);
      if (proxy.taskForIndex(macro)->isMacroTemplate())
        continue;
      // Names that change the macros' order under the sort proxy.
      EXPECT_TRUE(proxy.setData(
          macro, QStringLiteral("N%1_%2").arg(round).arg((r * 7 + round) % 11), Qt::EditRole));
      step();
    }
  const QModelIndex m0 = proxy.index(0, 0, macros);
  EXPECT_TRUE(proxy.appendTask(waitTask("Extra", 1), m0));
  step();
  EXPECT_TRUE(proxy.setData(proxy.index(0, 2, m0), "changed", Qt::EditRole));
  EXPECT_TRUE(proxy.removeTask(1, m0));
  step();
  EXPECT_TRUE(proxy.setData(proxy.index(0, 2, m0), "Described again", Qt::EditRole));
  step();
  chain.filter.setData(QModelIndex(), 0x0A, V::TASK_VISIBILITY_FLAGS_ROLE);
  step();
  const QModelIndex goals =
      chain.filter.mapFromSource(proxy.indexForListType(KxQMapData::GOAL_LIST));
  chain.filter.setData(chain.filter.index(0, 0, goals), 0x02, V::TASK_VISIBILITY_FLAGS_ROLE);
  step();
  for (KxQGoalData *goal : f.goals.mid(0, 5))
    goal->setTag(goal->tag() + "x");
  step();
  kxqtest::flushEvents();
}
} // namespace

TEST(TaskModelLookups, TaskIndexesComeFromOneWalkUntilRowsChange)
{
  WalkCountingTaskModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
  MessageCapture capture(true);
  QList<KxQMacroTaskData *> macros;
  for (int m = 0; m < 4; ++m)
  {
    auto *macro =
        new KxQMacroTaskData(QStringLiteral("M%1").arg(m), QStringLiteral("a macro"), nullptr);
    for (int s = 0; s < 5; ++s)
      macro->taskList(0)->append(waitTask(QStringLiteral("M%1s%2").arg(m).arg(s), 1), true);
    ASSERT_TRUE(model.appendTask(macro, QModelIndex()));
    macros.append(macro);
  }
  // A reference to the last macro ahead of it: its steps are first met there.
  ASSERT_TRUE(model.appendTask(new KxQMacroRefTaskData(macros.at(3)), model.index(0, 0)));
  const QList<KxQTaskData *> tasks = shownTasks(&model);
  ASSERT_GT(tasks.size(), 25);

  model.walks = 0;
  for (KxQTaskData *task : tasks)
    ASSERT_EQ(model.indexForTask(task), searched(&model, task)) << task->taskName().toStdString();
  // One walk for all the look-ups, and one for each search beside them.
  EXPECT_EQ(model.walks, 1 + tasks.size());
  const QModelIndex step = model.indexForTask(macros.at(3)->taskList(0)->taskAt(2));
  EXPECT_EQ(step.parent().parent(), model.index(0, 0));

  // Rows that come, go and change place are followed.
  ASSERT_TRUE(model.removeTask(0, model.index(0, 0)));
  ASSERT_TRUE(model.appendTask(waitTask("Late", 1), model.index(2, 0)));
  ASSERT_TRUE(model.setData(model.index(1, 1), "Renamed", Qt::EditRole));
  KxQTaskData *gone = macros.at(1)->taskList(0)->taskAt(4);
  ASSERT_TRUE(model.removeTask(4, model.index(1, 0)));
  for (KxQTaskData *task : shownTasks(&model))
    ASSERT_EQ(model.indexForTask(task), searched(&model, task)) << task->taskName().toStdString();
  EXPECT_FALSE(model.indexForTask(gone).isValid());
  delete gone;
  EXPECT_EQ(capture.count(QStringLiteral("FAIL!")), 0) << capture.messages.join('\n').toStdString();
}

TEST(TaskGraftedTreeProxy, EditsInOneTurnEndAsEditsOneTurnEach)
{
  MessageCapture capture(true);
  TaskTreeMap::Size size;
  size.macros = 8;
  size.macroSteps = 3;
  TaskTreeMap bulk(size);
  TaskTreeMap stepwise(size);
  TaskChain bulkChain(bulk.model);
  TaskChain stepChain(stepwise.model);
  QAbstractItemModelTester bulkModel(bulk.model,
                                     QAbstractItemModelTester::FailureReportingMode::Warning);
  QAbstractItemModelTester stepModel(stepwise.model,
                                     QAbstractItemModelTester::FailureReportingMode::Warning);
  // The views' rows are known before the edits.
  ASSERT_EQ(contents(&bulkChain.sorter), contents(&stepChain.sorter));

  editMap(bulk, bulkChain, false);
  editMap(stepwise, stepChain, true);
  const QStringList after = contents(&bulkChain.sorter);
  EXPECT_EQ(after, contents(&stepChain.sorter));
  EXPECT_FALSE(after.filter("|Extra|").isEmpty()) << after.join('\n').toStdString();
  EXPECT_FALSE(after.filter("|Described again").isEmpty());
  EXPECT_EQ(treeFailures(capture), 0) << capture.messages.join('\n').toStdString();
}

namespace
{
/// The rows of a sorted view over a grafted tree after renaming macros, all
/// in one turn or each in a turn of its own, with the grafted proxy's
/// dataChanged signals counted.
struct RenamedTree
{
  explicit RenamedTree(bool isOneTurn)
  {
    TaskTreeMap::Size size;
    size.macros = 12;
    size.goals = 10;
    TaskTreeMap f(size);
    MessageCapture capture(true);
    KxQTaskGraftedTreeProxyModel proxy;
    proxy.setSourceModel(f.model);
    QAbstractItemModelTester tester(&proxy,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    QSortFilterProxyModel sorter;
    sorter.setSourceModel(&proxy);
    sorter.setDynamicSortFilter(true);
    sorter.sort(1, Qt::AscendingOrder);
    QAbstractItemModelTester sortTester(&sorter,
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
    const QModelIndex macros = proxy.indexForListType(KxQMapData::MACRO_TASK_LIST);
    QList<QPersistentModelIndex> rows;
    for (int r = 0; r < proxy.rowCount(macros); ++r)
      rows.append(proxy.index(r, 1, macros));
    QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);
    // Renamed twice, backwards, so that the order changes each time.
    for (int round = 0; round < 2; ++round)
      for (int i = 0; i < rows.size(); ++i)
      {
        EXPECT_TRUE(proxy.setData(rows.at(i), QStringLiteral("M%1_%2").arg(round).arg(99 - i),
                                  Qt::EditRole));
        if (!isOneTurn)
          kxqtest::flushEvents();
      }
    // A removal in the same turn as renames: the renames are told first.
    EXPECT_TRUE(proxy.removeTask(0, macros));
    kxqtest::flushEvents();
    signalCount = changed.count();
    const QModelIndex sortedMacros =
        sorter.mapFromSource(proxy.indexForListType(KxQMapData::MACRO_TASK_LIST));
    for (int r = 0; r < sorter.rowCount(sortedMacros); ++r)
      names.append(sorter.index(r, 1, sortedMacros).data().toString());
    for (int r = 0; r < sorter.rowCount(); ++r)
      lines += walk(&sorter, sorter.index(r, 0), 2);
    failures = treeFailures(capture);
  }
  QStringList names;
  QStringList lines;
  int signalCount = 0;
  int failures = 0;
};
} // namespace

TEST(TaskGraftedTreeProxy, RenamesOfOneTurnEndAsRenamesOneTurnEach)
{
  const RenamedTree oneAtATime(false);
  const RenamedTree batched(true);
  EXPECT_EQ(0, oneAtATime.failures);
  EXPECT_EQ(0, batched.failures);
  // Sorted by the last names, the first row gone.
  ASSERT_GE(batched.names.size(), 10);
  EXPECT_FALSE(batched.names.contains(QStringLiteral("M1_99")))
      << batched.names.join(' ').toStdString();
  EXPECT_TRUE(batched.names.contains(QStringLiteral("M1_98")));
  QStringList sorted = batched.names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, batched.names);
  EXPECT_EQ(oneAtATime.names, batched.names);
  EXPECT_EQ(oneAtATime.lines, batched.lines);
  // Each rename is told on its own, or the turn's renames as one range.
  EXPECT_GE(oneAtATime.signalCount, 24);
  EXPECT_LT(batched.signalCount, oneAtATime.signalCount);
  EXPECT_GE(batched.signalCount, 1);
}

TEST(TaskGraftedTreeProxy, RowsAskedForBeforeEachChangeMatchANewProxyAfterIt)
{
  TaskTreeMap::Size size;
  size.goals = 6;
  size.macros = 4;
  size.macroSteps = 3;
  TaskTreeMap f(size);
  MessageCapture capture(true);
  TaskChain chain(f.model);
  KxQTaskGraftedTreeProxyModel &proxy = chain.grafted;
  chain.filter.setData(QModelIndex(), 0x0A, V::TASK_VISIBILITY_FLAGS_ROLE);
  auto matchesNewProxy = [&](const char *step)
  {
    kxqtest::flushEvents();
    KxQTaskGraftedTreeProxyModel fresh;
    fresh.setSourceModel(f.model);
    const QStringList expected = contents(&fresh);
    EXPECT_EQ(contents(&proxy).join('\n').toStdString(), expected.join('\n').toStdString()) << step;
    // Asked again at once: the answers kept from the first asking.
    EXPECT_EQ(contents(&proxy).join('\n').toStdString(), expected.join('\n').toStdString()) << step;
  };
  matchesNewProxy("start");
  const QModelIndex special = proxy.indexForListType(KxQMapData::SPECIAL_TASK_LIST);
  const QModelIndex macros = proxy.indexForListType(KxQMapData::MACRO_TASK_LIST);
  const QModelIndex dockList = proxy.index(0, 0, treeChildNamed(&proxy, special, "Dock0"));
  ASSERT_EQ(proxy.rowCount(dockList), 2);

  // Rows come and go ahead of rows already given out, in the map's own
  // lists and in a grafted object's list.
  ASSERT_TRUE(proxy.insertTask(waitTask("First", 1), 0, macros));
  matchesNewProxy("macro inserted first");
  ASSERT_TRUE(proxy.insertTask(waitTask("DockFirst", 1), 0, dockList));
  matchesNewProxy("graft row inserted first");
  ASSERT_TRUE(proxy.removeTask(0, dockList));
  matchesNewProxy("graft row removed");
  const QModelIndex m1 = proxy.index(1, 0, macros);
  ASSERT_TRUE(proxy.insertTask(waitTask("StepFirst", 1), 0, m1));
  ASSERT_TRUE(proxy.removeTask(2, m1));
  matchesNewProxy("macro steps changed");
  ASSERT_TRUE(proxy.removeTask(0, macros));
  ASSERT_TRUE(proxy.removeTask(0, macros));
  matchesNewProxy("macros removed");

  // A task taken out and put back: the same rows under it.
  KxQTaskListData *macroList = f.map->taskList(KxQMapData::MACRO_TASK_LIST);
  KxQTaskData *last = macroList->taskAt(macroList->taskCount() - 1);
  ASSERT_TRUE(macroList->remove(last, true));
  matchesNewProxy("macro taken");
  macroList->insert(0, last, true);
  matchesNewProxy("macro put back first");

  // Map objects, with their grafted lists, come and go.
  auto *dock = new KxQPoseData(0, 1, true);
  dock->setTag("DockX");
  dock->setInitialized(true);
  f.map->addObject("Dock", dock, false, KxQMapData::ACTIVE_OBJECTS);
  dock->taskList(0)->append(waitTask("DockXWait", 1), true);
  matchesNewProxy("object added");
  KxQPoseData *dock0 = f.docks.takeFirst();
  ASSERT_TRUE(f.map->takeObject(dock0, false, KxQMapData::ACTIVE_OBJECTS));
  delete dock0;
  matchesNewProxy("object taken");
  f.goals.at(2)->setTag("G2renamed");
  matchesNewProxy("goal renamed");
  EXPECT_EQ(treeFailures(capture), 0) << capture.messages.join('\n').toStdString();
  ASSERT_TRUE(f.map->takeObject(dock, false, KxQMapData::ACTIVE_OBJECTS));
  delete dock;
}

TEST(TaskGraftedTreeProxy, RowsKeptFromAnAskingAreLookedForAgainAfterChangesNoModelWasToldOf)
{
  TaskTreeMap::Size size;
  size.goals = 2;
  size.macros = 2;
  size.macroSteps = 2;
  size.routes = 1;
  TaskTreeMap f(size);
  MessageCapture capture(true);
  f.macros.at(1)->taskList(0)->append(waitTask("M1s2", 1), true);
  KxQTaskListData *routeSteps = f.routes.at(0)->taskList(0);
  auto *ref = qobject_cast<KxQMacroRefTaskData *>(routeSteps->taskAt(routeSteps->taskCount() - 1));
  ASSERT_NE(ref, nullptr);
  kxqtest::flushEvents();
  KxQTaskGraftedTreeProxyModel proxy;
  proxy.setSourceModel(f.model);
  const std::string before = contents(&proxy).join('\n').toStdString();
  ASSERT_NE(before.find("M0s1"), std::string::npos);
  // Each change is asked after at once, before any model hears of it.
  const struct
  {
    const char *what;
    std::function<void()> change;
  } changes[] = {
      {"reference pointed at another macro", [&] { ref->setMacroTask(f.macros.at(1)); }},
      {"step put first",
       [&] { f.macros.at(1)->taskList(0)->insert(0, waitTask("M1first", 1), true); }},
      {"step taken",
       [&]
       {
         KxQTaskListData *steps = f.macros.at(1)->taskList(0);
         KxQTaskData *step = steps->taskAt(1);
         ASSERT_TRUE(steps->remove(step, true));
         delete step;
       }},
  };
  for (const auto &step : changes)
  {
    EXPECT_EQ(contents(&proxy).join('\n').toStdString(), contents(&proxy).join('\n').toStdString());
    step.change();
    KxQTaskGraftedTreeProxyModel fresh;
    fresh.setSourceModel(f.model);
    EXPECT_EQ(contents(&proxy).join('\n').toStdString(), contents(&fresh).join('\n').toStdString())
        << step.what;
    kxqtest::flushEvents();
  }
  EXPECT_EQ(treeFailures(capture), 0) << capture.messages.join('\n').toStdString();
}

namespace
{
/// A row's text with those of the rows above it, top first.
QString rowPath(const QModelIndex &index)
{
  QStringList texts;
  for (QModelIndex i = index; i.isValid(); i = i.parent())
    texts.prepend(i.data().toString());
  return texts.join('/');
}

/// The rows of a model below parent, depth first, five levels down.
void allRows(const QAbstractItemModel *model, const QModelIndex &parent, QList<QModelIndex> *rows,
             int depth = 0)
{
  for (int r = 0; r < model->rowCount(parent); ++r)
  {
    const QModelIndex child = model->index(r, 0, parent);
    rows->append(child);
    if (depth < 5)
      allRows(model, child, rows, depth + 1);
  }
}
} // namespace

TEST(TaskVisibilityProxyFilter, FlagChangesShowWhatANewFilterShowsAndKeepSavedRows)
{
  TaskTreeMap::Size size;
  size.goals = 8;
  size.macros = 3;
  size.macroSteps = 2;
  TaskTreeMap f(size);
  MessageCapture capture(true);
  // Tasks in some goals' own lists and before every goal, so that the
  // rules differ per goto row.
  f.goals.at(0)->taskList(1)->append(waitTask("After0", 1), true);
  f.goals.at(3)->taskList(0)->append(waitTask("Before3", 1), true);
  kxqtest::flushEvents();
  TaskChain chain(f.model);
  const QModelIndex special = chain.grafted.indexForListType(KxQMapData::SPECIAL_TASK_LIST);
  KxQTaskData *everyBefore = chain.grafted.taskForIndex(chain.grafted.index(0, 0, special));
  ASSERT_NE(everyBefore, nullptr);
  everyBefore->taskList(0)->append(waitTask("Before all", 1), true);
  kxqtest::flushEvents();

  // A view's saved rows: every row shown at the start, with its path.
  chain.filter.setData(QModelIndex(), 0x0Au, V::TASK_VISIBILITY_FLAGS_ROLE);
  QList<QModelIndex> shown;
  allRows(&chain.sorter, QModelIndex(), &shown);
  QList<QPersistentModelIndex> saved;
  QStringList savedPaths;
  for (const QModelIndex &row : shown)
  {
    saved.append(row);
    savedPaths.append(rowPath(row));
  }
  ASSERT_GT(saved.size(), 40);

  const QModelIndex goals = chain.sorter.mapFromSource(
      chain.filter.mapFromSource(chain.grafted.indexForListType(KxQMapData::GOAL_LIST)));
  ASSERT_EQ(chain.sorter.rowCount(goals), 8);
  const unsigned int steps[] = {0xA0, 0x15, 0x0A, 0x02, 0x21, 0x10, 0x0A, 0xA0, 0x08};
  for (unsigned int flags : steps)
  {
    // A turn with a goto row of its own flags, then back to the default.
    const QModelIndex g1 =
        chain.filter.mapToSource(chain.sorter.mapToSource(chain.sorter.index(1, 0, goals)));
    ASSERT_TRUE(g1.isValid());
    chain.filter.setData(chain.filter.mapFromSource(g1), 0x02u, V::TASK_VISIBILITY_FLAGS_ROLE);
    chain.filter.setData(QModelIndex(), flags, V::TASK_VISIBILITY_FLAGS_ROLE);
    kxqtest::flushEvents();
    chain.filter.setData(chain.filter.mapFromSource(g1), flags, V::TASK_VISIBILITY_FLAGS_ROLE);
    kxqtest::flushEvents();

    TaskChain fresh(f.model);
    fresh.filter.setData(QModelIndex(), flags, V::TASK_VISIBILITY_FLAGS_ROLE);
    EXPECT_EQ(contents(&chain.sorter).join('\n').toStdString(),
              contents(&fresh.sorter).join('\n').toStdString())
        << flags;
    // A saved row is gone with its row, or still stands where its path says.
    for (int i = 0; i < saved.size(); ++i)
    {
      if (saved.at(i).isValid())
      {
        EXPECT_EQ(rowPath(saved.at(i)), savedPaths.at(i)) << flags;
      }
    }
  }
  // Rows outside the goto rows never go.
  int kept = 0;
  for (int i = 0; i < saved.size(); ++i)
    kept += saved.at(i).isValid() ? 1 : 0;
  EXPECT_GT(kept, 8);
  EXPECT_EQ(treeFailures(capture), 0) << capture.messages.join('\n').toStdString();
}

namespace
{
/// Passes a model through and counts the parents asked of it.
class ParentCounter : public QIdentityProxyModel
{
public:
  using QIdentityProxyModel::parent;
  QModelIndex parent(const QModelIndex &child) const override
  {
    ++calls;
    return QIdentityProxyModel::parent(child);
  }
  mutable int calls = 0;
};

/// A task tree over the map for a given view: grafted proxy, visibility
/// filter, sort proxy and a counting proxy on top.
struct ChainWithView
{
  ChainWithView(KxQTaskModel *model, QTreeView *treeView) : view(treeView)
  {
    grafted.setSourceModel(model);
    filter.setSourceModel(&grafted);
    filter.setDynamicSortFilter(true);
    sorter.setSourceModel(&filter);
    sorter.setDynamicSortFilter(true);
    counter.setSourceModel(&sorter);
    view->setModel(&counter);
    view->setSortingEnabled(true);
    view->sortByColumn(0, Qt::AscendingOrder);
    view->resize(400, 600);
    view->show();
  }
  /// Paths of the open rows, under closed rows too, six levels down.
  QStringList openRows(const QModelIndex &parent = QModelIndex(), int depth = 0) const
  {
    QStringList paths;
    for (int r = 0; r < counter.rowCount(parent); ++r)
    {
      const QModelIndex row = counter.index(r, 0, parent);
      if (view->isExpanded(row))
        paths.append(rowPath(row));
      if (depth < 6)
        paths += openRows(row, depth + 1);
    }
    paths.sort();
    return paths;
  }
  QStringList selectedRows() const
  {
    QStringList paths;
    for (const QModelIndex &cell : view->selectionModel()->selectedIndexes())
      paths.append(
          QStringLiteral("%1:%2").arg(rowPath(cell.sibling(cell.row(), 0))).arg(cell.column()));
    paths.sort();
    return paths;
  }
  /// The row at a path, or an invalid index.
  QModelIndex rowAt(const QString &path) const
  {
    QModelIndex row;
    for (const QString &text : path.split('/'))
    {
      QModelIndex next;
      for (int r = 0; r < counter.rowCount(row) && !next.isValid(); ++r)
        if (counter.index(r, 0, row).data().toString() == text)
          next = counter.index(r, 0, row);
      if (!next.isValid())
        return QModelIndex();
      row = next;
    }
    return row;
  }

  QTreeView *view;
  KxQTaskGraftedTreeProxyModel grafted;
  KxQTaskVisibilityProxyFilter filter{nullptr, 0xA0};
  QSortFilterProxyModel sorter;
  ParentCounter counter;
  QAbstractItemModelTester filterTester{&filter,
                                        QAbstractItemModelTester::FailureReportingMode::Warning};
};
} // namespace

TEST(TaskTreeView, FilterChangesLeaveOpenRowsAndSelectionAsInAPlainTreeView)
{
  TaskTreeMap::Size size;
  size.goals = 12;
  size.macros = 3;
  size.macroSteps = 2;
  TaskTreeMap f(size);
  f.enableMapToolkit();
  MessageCapture capture(true);
  f.goals.at(0)->taskList(1)->append(waitTask("After0", 1), true);
  // An open row whose list a change hides.
  f.goals.at(0)->taskList(1)->append(new KxQMacroRefTaskData(f.macros.at(0)), true);
  f.goals.at(3)->taskList(0)->append(waitTask("Before3", 1), true);
  // A dock in a route: its lists show under two rows, one open, one closed.
  f.routes.at(0)->taskList(0)->append(new KxQCoordTaskData(f.docks.at(0), f.map.get()), true);
  kxqtest::flushEvents();
  KxQTaskTreeView taskView(false);
  QTreeView plainView;
  ChainWithView task(f.model, &taskView);
  ChainWithView plain(f.model, &plainView);
  task.filter.setData(QModelIndex(), 0x0Au,
                      KxQTaskVisibilityProxyFilter::TASK_VISIBILITY_FLAGS_ROLE);
  plain.filter.setData(QModelIndex(), 0x0Au,
                       KxQTaskVisibilityProxyFilter::TASK_VISIBILITY_FLAGS_ROLE);
  kxqtest::flushEvents();

  // Everything open (bounded at the macro that runs itself), the same rows
  // in the plain view; then a goal's own list that a change hides, and a
  // macro open under its closed list.
  taskView.expandAll();
  kxqtest::flushEvents();
  const QStringList open = task.openRows();
  for (const QString &path : open)
    plainView.expand(plain.rowAt(path));
  auto pathOfList = [&](int type)
  {
    return rowPath(task.counter.mapFromSource(
        task.sorter.mapFromSource(task.filter.mapFromSource(task.grafted.indexForListType(type)))));
  };
  const QModelIndex g0 = task.rowAt(pathOfList(KxQMapData::GOAL_LIST) + "/G0");
  ASSERT_TRUE(g0.isValid());
  QString ownList;
  for (int r = 0; r < task.counter.rowCount(g0); ++r)
    if (task.counter.hasChildren(task.counter.index(r, 0, g0)))
      ownList = rowPath(task.counter.index(r, 0, g0));
  ASSERT_FALSE(ownList.isEmpty());
  const QString macroList = pathOfList(KxQMapData::MACRO_TASK_LIST);
  // The top-level row with the row number of the open macro in G0's list:
  // the macro's row must not be taken for it once the list is hidden.
  const QString decoy =
      rowPath(task.counter.mapFromSource(task.sorter.mapFromSource(task.filter.index(1, 0))));
  ASSERT_FALSE(pathOfList(KxQMapData::GOAL_LIST).startsWith(decoy));
  ASSERT_NE(decoy, macroList);
  for (ChainWithView *c : {&task, &plain})
  {
    c->view->expand(c->rowAt(ownList));
    c->view->collapse(c->rowAt(macroList));
    c->view->collapse(c->rowAt(decoy));
    c->view->collapse(c->rowAt(pathOfList(KxQMapData::ROUTE_LIST) + "/R0/Dock0/before docking"));
    c->view->setCurrentIndex(c->rowAt(rowPath(g0)));
    c->view->selectionModel()->select(c->rowAt(ownList),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  kxqtest::flushEvents();
  ASSERT_GT(open.size(), 10);
  ASSERT_EQ(task.openRows(), plain.openRows());
  ASSERT_TRUE(task.openRows().contains(ownList));
  ASSERT_TRUE(task.selectedRows().contains(ownList + ":0"));
  ASSERT_TRUE(task.openRows().contains(pathOfList(KxQMapData::SPECIAL_TASK_LIST) +
                                       "/Dock0/before docking"));

  QSignalSpy expanded(&taskView, &QTreeView::expanded);
  QSignalSpy collapsed(&taskView, &QTreeView::collapsed);
  struct Step
  {
    const char *what;
    std::function<void(ChainWithView &)> change;
    /// Rows go under many parents.
    bool isHiding;
  };
  auto flags = [](unsigned int value)
  {
    return [value](ChainWithView &c)
    {
      c.filter.setData(QModelIndex(), value,
                       KxQTaskVisibilityProxyFilter::TASK_VISIBILITY_FLAGS_ROLE);
    };
  };
  const Step steps[] = {
      {"every and own lists hidden", flags(0xA0), true},
      {"shown again", flags(0x0A), false},
      {"own lists hidden", flags(0x02), true},
      {"one goal's own flags",
       [](ChainWithView &c)
       {
         const QModelIndex goal = c.filter.mapFromSource(
             c.grafted.index(3, 0, c.grafted.indexForListType(KxQMapData::GOAL_LIST)));
         c.filter.setData(goal, 0x08u, KxQTaskVisibilityProxyFilter::TASK_VISIBILITY_FLAGS_ROLE);
       },
       false},
      {"changed while suspended",
       [](ChainWithView &c)
       {
         c.filter.setData(QModelIndex(), true, KxQTaskVisibilityProxyFilter::SUSPEND_FILTER_ROLE);
         c.filter.setData(QModelIndex(), 0x15u,
                          KxQTaskVisibilityProxyFilter::TASK_VISIBILITY_FLAGS_ROLE);
         c.filter.setData(QModelIndex(), false, KxQTaskVisibilityProxyFilter::SUSPEND_FILTER_ROLE);
       },
       false},
      {"macro flags", flags(0x0A), false},
      {"nothing shown", flags(0x00), true},
  };
  for (const Step &step : steps)
  {
    plain.counter.calls = 0;
    task.counter.calls = 0;
    step.change(plain);
    step.change(task);
    // The open rows are not checked at each goal's rows that go.
    if (step.isHiding)
    {
      EXPECT_LT(task.counter.calls * 2, plain.counter.calls) << step.what;
    }
    // Before and after the view lays its rows out again.
    for (int turn = 0; turn < 2; ++turn)
    {
      EXPECT_EQ(task.openRows().join('\n').toStdString(), plain.openRows().join('\n').toStdString())
          << step.what << turn;
      EXPECT_EQ(task.selectedRows().join('\n').toStdString(),
                plain.selectedRows().join('\n').toStdString())
          << step.what << turn;
      EXPECT_EQ(rowPath(taskView.currentIndex()), rowPath(plainView.currentIndex()))
          << step.what << turn;
      kxqtest::flushEvents();
    }
    EXPECT_EQ(contents(&task.counter).join('\n').toStdString(),
              contents(&plain.counter).join('\n').toStdString())
        << step.what;
  }
  EXPECT_FALSE(task.openRows().contains(ownList));
  EXPECT_EQ(expanded.count(), 0);
  EXPECT_EQ(collapsed.count(), 0);
  EXPECT_EQ(capture.count(QStringLiteral("FAIL!")), 0) << capture.messages.join('\n').toStdString();
}

TEST(TaskVisibilityProxyFilter, AFlagChangeUnderAnOpenViewFiltersOnceInItsTurn)
{
  TaskTreeMap::Size size;
  size.goals = 40;
  size.macros = 4;
  size.macroSteps = 3;
  size.routes = 3;
  size.objects = 3;
  size.selfReference = false;
  TaskTreeMap f(size);
  f.enableMapToolkit();
  MessageCapture capture(true);
  KxQTaskGraftedTreeProxyModel grafted;
  CountingVisibilityFilter filter(nullptr, 0xA0);
  QSortFilterProxyModel sorter;
  KxQTaskTreeView view(false);
  grafted.setSourceModel(f.model);
  filter.setSourceModel(&grafted);
  filter.setDynamicSortFilter(true);
  sorter.setSourceModel(&filter);
  sorter.setDynamicSortFilter(true);
  view.setModel(&sorter);
  view.setSortingEnabled(true);
  view.resize(400, 600);
  view.show();
  view.expandAll();
  kxqtest::flushEvents();
  // Rows shown for the first time, hidden, shown again. The lists' change of
  // all their top-level rows, still gathered by the grafted proxy when the
  // first change comes, leaves no second re-filter for a later turn.
  for (unsigned int flags : {0x0Au, 0xA0u, 0x0Au})
  {
    filter.tests = 0;
    filter.setData(QModelIndex(), flags, V::TASK_VISIBILITY_FLAGS_ROLE);
    EXPECT_GT(filter.tests, 0) << flags;
    const int refiltered = filter.tests;
    filter.tests = 0;
    kxqtest::flushEvents();
    // The sort proxy's own test of changed rows only, no whole re-filter.
    EXPECT_LT(filter.tests * 10, refiltered) << flags;
  }
  EXPECT_EQ(treeFailures(capture), 0) << capture.messages.join('\n').toStdString();
}
