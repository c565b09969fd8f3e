// The grafted task tree: map objects' task lists shown under their
// coordinate tasks, kept consistent through edits, resets and walks, also
// under the task filters and sort proxies that views put over it.

#include "KxQTaskTreeFixture.h"
#include "KxQTestUtil.h"

#include "KxQTaskModel/KxQTaskGraftedTreeProxyModel.h"
#include "KxQTaskModel/KxQTaskModelAbstractVisitor.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <gtest/gtest.h>

#include <memory>

using kxqtest::MessageCapture;
using kxqtest::TaskTreeMap;
using kxqtest::waitTask;

namespace
{
typedef KxQTaskModelInterface I;

int failures(const MessageCapture& capture)
{
  return capture.count(QStringLiteral("FAIL!"));
}

QModelIndex childNamed(const QAbstractItemModel* model, const QModelIndex& parent, const QString& text)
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
  bool visitTask(const QModelIndex&) override
  {
    ++count;
    return true;
  }
  int count = 0;
};

/// The rows below parent, depth first, as "depth:text" lines.
QStringList walk(const QAbstractItemModel* model, const QModelIndex& parent, int maxDepth, int depth = 0)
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
  const QModelIndex dock = childNamed(&proxy, special, "Dock0");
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
  EXPECT_EQ(proxy.flags(wait.sibling(0, 2)), f.docks.at(0)->taskModel()->flags(taskIndex.sibling(0, 2)));
  EXPECT_FALSE(proxy.data(wait, I::IS_ROW_EDITABLE_ROLE).isValid());
  EXPECT_EQ(failures(capture), 0) << capture.messages.join('\n').toStdString();
}

TEST(TaskGraftedTreeProxy, FollowsEditsInSourceAndGraftedModels)
{
  TaskTreeMap f;
  MessageCapture capture(true);
  KxQTaskGraftedTreeProxyModel proxy;
  proxy.setSourceModel(f.model);
  QSortFilterProxyModel sorter;
  sorter.setSourceModel(&proxy);
  sorter.setDynamicSortFilter(true);
  QAbstractItemModelTester graftTester(&proxy, QAbstractItemModelTester::FailureReportingMode::Warning);
  QAbstractItemModelTester sortTester(&sorter, QAbstractItemModelTester::FailureReportingMode::Warning);

  const QModelIndex special = proxy.indexForListType(KxQMapData::SPECIAL_TASK_LIST);
  const QModelIndex dock = childNamed(&proxy, special, "Dock0");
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
  auto* dock2 = new KxQPoseData(0, 1, true);
  dock2->setTag("DockX");
  dock2->setInitialized(true);
  f.map->addObject("Dock", dock2, false, KxQMapData::ACTIVE_OBJECTS);
  const QModelIndex dockX = childNamed(&proxy, special, "DockX");
  ASSERT_TRUE(dockX.isValid());
  EXPECT_EQ(proxy.rowCount(dockX), 2);
  ASSERT_TRUE(f.map->takeObject(dock2, false, KxQMapData::ACTIVE_OBJECTS));
  delete dock2;
  EXPECT_FALSE(childNamed(&proxy, special, "DockX").isValid());
  EXPECT_EQ(failures(capture), 0) << capture.messages.join('\n').toStdString();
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
  QList<KxQTaskData*> tasks = {waitTask("A", 1), waitTask("B", 2)};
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
  EXPECT_EQ(failures(capture), 0) << capture.messages.join('\n').toStdString();
}

TEST(TaskGraftedTreeProxy, WalksStopAtASelfReferencingMacro)
{
  TaskTreeMap f;
  KxQTaskGraftedTreeProxyModel proxy;
  proxy.setSourceModel(f.model);
  const QModelIndex macros = proxy.indexForListType(KxQMapData::MACRO_TASK_LIST);
  const QModelIndex self = childNamed(&proxy, macros, "Self");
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
