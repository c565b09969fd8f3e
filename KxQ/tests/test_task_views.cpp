// Task tree views and their delegates, offscreen: the proxy chain, renames
// in place with their checks, rich text that shows names as text, the
// goal list check boxes, the keys of the editors and the in-progress mark.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTaskTreeFixture.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQGui/KxQLineEdit.h"
#include "KxQRobot/KxQRouteListData.h"
#include "KxQGui/KxQSpinBox.h"
#include "KxQTaskModel/KxQTaskGraftedTreeProxyModel.h"
#include "KxQTaskView/KxQTaskCheckboxDelegate.h"
#include "KxQTaskView/KxQTaskDisplayProxyDelegate.h"
#include "KxQTaskView/KxQTaskInProgressProxyFilter.h"
#include "KxQTaskView/KxQTaskTreeView.h"
#include "KxQTaskView/KxQTaskTreeViewEditorEventFilter.h"
#include "KxQTaskView/KxQTaskVisibilityProxyFilter.h"

#include "fwtesting/RobotTaskService.h"

#include <QAbstractItemModelTester>
#include <QIdentityProxyModel>
#include <QComboBox>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using kxqtest::MessageCapture;
using kxqtest::TaskTreeMap;
using kxqtest::waitTask;

namespace
{
typedef KxQTaskModelInterface I;

/// A task tree over the map: grafted proxy, visibility filter, sort proxy.
struct TreeUnderTest
{
  explicit TreeUnderTest(bool isSourceTree = false) : view(isSourceTree)
  {
    f.enableMapToolkit();
    f.model->setData(QModelIndex(), true, I::IS_MODEL_EDITABLE_ROLE);
    grafted.setSourceModel(f.model);
    grafted.setData(QModelIndex(), true, I::IS_DISPLAY_VIEW_ITEM_EDITABLE);
    filter.setSourceModel(&grafted);
    sorter.setSourceModel(&filter);
    view.setModel(&sorter);
    view.resize(400, 600);
    view.show();
  }
  QModelIndex viewIndexOf(KxQTaskData *task)
  {
    return view.mapFromTaskModel(f.model->indexForTask(task));
  }

  TaskTreeMap f;
  KxQTaskGraftedTreeProxyModel grafted;
  KxQTaskVisibilityProxyFilter filter{nullptr, 0xA0};
  QSortFilterProxyModel sorter;
  KxQTaskTreeView view;
};

/// Opens the editor of a row, types a text and commits it with Return.
void renameInPlace(KxQTaskTreeView &view, const QModelIndex &index, const QString &text)
{
  view.setCurrentIndex(index);
  view.edit(index);
  auto *editor = view.findChild<KxQLineEdit *>();
  ASSERT_NE(editor, nullptr);
  editor->setText(text);
  QTest::keyClick(editor, Qt::Key_Return);
  kxqtest::flushEvents();
}
} // namespace

TEST(TaskTreeView, FindsTheTaskModelAndMapsThroughTheChain)
{
  TreeUnderTest t;
  EXPECT_EQ(t.view.taskModel(), static_cast<KxQTaskModelInterface *>(t.f.model));
  const QModelIndex taskIndex = t.f.model->indexForTask(t.f.macros.at(1));
  ASSERT_TRUE(taskIndex.isValid());
  const QModelIndex expected =
      t.sorter.mapFromSource(t.filter.mapFromSource(t.grafted.mapFromSource(taskIndex)));
  const QModelIndex viewIndex = t.view.mapFromTaskModel(taskIndex);
  EXPECT_TRUE(viewIndex.isValid());
  EXPECT_EQ(viewIndex, expected);
  EXPECT_EQ(t.view.mapToTaskModel(viewIndex), taskIndex);
  EXPECT_EQ(KxQTaskModel::toTaskModelIndex(viewIndex), taskIndex);
  // The grafted proxy heard that this is no source tree.
  EXPECT_FALSE(t.grafted.data(QModelIndex(), I::IS_SOURCE_TREE_ROLE).toBool());

  // A view straight on a task model maps nothing.
  KxQTaskTreeView plain(true);
  plain.setModel(t.f.model);
  EXPECT_EQ(plain.mapFromTaskModel(taskIndex), taskIndex);
  EXPECT_EQ(plain.mapToTaskModel(taskIndex), taskIndex);
  // Its style comes from the library's resources.
  EXPECT_TRUE(plain.styleSheet().contains("QTreeView::branch:open:has-children"));
}

TEST(TaskTreeView, RenamesInPlaceWithNameChecks)
{
  TreeUnderTest t;
  QSignalSpy errors(&t.view, &KxQTaskTreeView::taskNameError);
  const QModelIndex m0 = t.viewIndexOf(t.f.macros.at(0));
  ASSERT_TRUE(m0.isValid());
  ASSERT_TRUE(m0.flags().testFlag(Qt::ItemIsEditable));

  // Blanks around the name are trimmed.
  renameInPlace(t.view, m0, "  Mixed  ");
  EXPECT_EQ(t.f.macros.at(0)->taskName(), "Mixed");
  // A change of letter case alone is ignored.
  renameInPlace(t.view, t.viewIndexOf(t.f.macros.at(0)), "MIXED");
  EXPECT_EQ(t.f.macros.at(0)->taskName(), "Mixed");
  EXPECT_EQ(errors.count(), 0);
  // Another task's name is refused with the ready text; nothing changes.
  renameInPlace(t.view, t.viewIndexOf(t.f.macros.at(0)), "M1");
  EXPECT_EQ(t.f.macros.at(0)->taskName(), "Mixed");
  ASSERT_EQ(errors.count(), 1);
  EXPECT_EQ(errors.at(0).at(0).toString(),
            "M1 Macro already exists.\n\nPlease select another name.");
  // So is a map object's name.
  renameInPlace(t.view, t.viewIndexOf(t.f.macros.at(0)), "Dock1");
  EXPECT_EQ(t.f.macros.at(0)->taskName(), "Mixed");
  ASSERT_EQ(errors.count(), 2);
  EXPECT_TRUE(errors.at(1).at(0).toString().startsWith("Dock1 "));

  // Status 0 or an empty name gives no error text.
  t.view.onTaskNamed(KxQTaskData::TASK_NAME_OK, "X", "Macro");
  t.view.onTaskNamed(KxQTaskData::TASK_NAME_IN_LIST, QString(), "Macro");
  EXPECT_EQ(errors.count(), 2);
}

TEST(TaskTreeView, NamesAreShownAsText)
{
  TreeUnderTest t;
  ASSERT_TRUE(t.f.macros.at(1)->rename("<img src=x>", true));
  kxqtest::flushEvents();
  const QModelIndex row = t.viewIndexOf(t.f.macros.at(1));
  ASSERT_TRUE(row.isValid());
  KxQTaskBaseDelegate *delegate = t.view.displayDelegate()->delegateForIndex(row);
  ASSERT_NE(delegate, nullptr);
  QStyleOptionViewItem option;
  option.initFrom(&t.view);
  option.rect = t.view.visualRect(row);
  const QString html = delegate->taskHtml(option, row);
  EXPECT_TRUE(html.contains("&lt;img src=x&gt;")) << html.toStdString();
  EXPECT_FALSE(html.contains("<img"));
  QTextDocument document;
  document.setHtml(html);
  EXPECT_EQ(document.toPlainText(), "<img src=x>");
  // Painting the tree goes through the delegates (not all of it: a macro
  // runs itself).
  t.view.expandToDepth(3);
  EXPECT_FALSE(t.view.grab().isNull());
}

TEST(TaskTreeView, CheckBoxTogglesAListOnOneClickOnly)
{
  TreeUnderTest t;
  // A goto task in a route whose goal has tasks before it.
  t.f.goals.at(0)->taskList(0)->append(waitTask("Before0", 1), true);
  kxqtest::flushEvents();
  const QModelIndex route = t.viewIndexOf(t.f.routes.at(0));
  t.view.expand(route.parent());
  t.view.expand(route);
  const QModelIndex gotoRow = t.sorter.index(0, 0, route);
  ASSERT_TRUE(gotoRow.data(I::IS_TASK_GOAL_ROLE).toBool());
  t.view.expand(gotoRow);
  ASSERT_GE(t.sorter.rowCount(gotoRow), 1);
  const QModelIndex listRow = t.sorter.index(0, 0, gotoRow);
  ASSERT_EQ(KxQTaskCheckboxDelegate::listOfRow(listRow), 1)
      << listRow.data().toString().toStdString();
  auto *checkbox =
      qobject_cast<KxQTaskCheckboxDelegate *>(t.view.displayDelegate()->delegateForIndex(listRow));
  ASSERT_NE(checkbox, nullptr);
  auto enabled = [&] { return gotoRow.data(I::TASK_ENABLED_LISTS_ROLE).toInt() & 0x02; };
  const int before = enabled();
  const QRect rect = t.view.visualRect(listRow);
  const QPoint check(rect.left() + 4, rect.center().y());

  // A double click on the square (press, release, double click, release)
  // stops the toggle its first press started.
  QTest::mousePress(t.view.viewport(), Qt::LeftButton, Qt::NoModifier, check);
  QTest::mouseRelease(t.view.viewport(), Qt::LeftButton, Qt::NoModifier, check);
  ASSERT_NE(checkbox->clickTimer(), nullptr);
  EXPECT_TRUE(checkbox->clickTimer()->isActive());
  QTest::mouseDClick(t.view.viewport(), Qt::LeftButton, Qt::NoModifier, check);
  QTest::mouseRelease(t.view.viewport(), Qt::LeftButton, Qt::NoModifier, check);
  EXPECT_FALSE(checkbox->clickTimer()->isActive());
  EXPECT_EQ(enabled(), before);
  if (QWidget *editor = t.view.findChild<KxQLineEdit *>())
    QTest::keyClick(editor, Qt::Key_Escape);

  // One click toggles the list once the double-click time has passed.
  QTest::mouseClick(t.view.viewport(), Qt::LeftButton, Qt::NoModifier, check);
  EXPECT_TRUE(checkbox->clickTimer()->isActive());
  EXPECT_EQ(checkbox->clickTimer()->interval(), 199);
  ASSERT_TRUE(kxqtest::waitFor([&] { return enabled() != before; }, 5000));
}

TEST(TaskTreeView, KeysForHelpAndEditors)
{
  TreeUnderTest t;
  // F1 without what's-this text shows nothing and does not reach the tree.
  const QModelIndex macros = t.sorter.index(3, 0);
  // Made current while not editable (a new current row opens an editor).
  t.grafted.setData(QModelIndex(), false, I::IS_DISPLAY_VIEW_ITEM_EDITABLE);
  t.view.setCurrentIndex(macros);
  t.grafted.setData(QModelIndex(), true, I::IS_DISPLAY_VIEW_ITEM_EDITABLE);
  ASSERT_EQ(t.view.findChild<KxQLineEdit *>(), nullptr);
  ASSERT_FALSE(t.view.isExpanded(macros));
  QTest::keyClick(&t.view, Qt::Key_F1);
  QTest::keyClick(&t.view, '?');
  EXPECT_FALSE(t.view.isExpanded(macros));
  EXPECT_EQ(t.view.findChild<KxQLineEdit *>(), nullptr);

  KxQTaskTreeViewEditorEventFilter *filter = t.view.editorEventFilter();
  KxQSpinBox spin(0, 10, 1, false);
  QLineEdit line;
  QComboBox combo;
  auto press = [&](QObject *editor, int key)
  {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    return filter->eventFilter(editor, &event);
  };
  // Paging keys stay away from an editor until editing starts.
  for (int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown})
    EXPECT_TRUE(press(&line, key));
  EXPECT_FALSE(press(&line, Qt::Key_Left));
  EXPECT_FALSE(press(&combo, Qt::Key_Space));
  EXPECT_FALSE(filter->isEditingActive());
  // The first Space starts editing; a spin box does not get it.
  EXPECT_TRUE(press(&spin, Qt::Key_Space));
  EXPECT_TRUE(filter->isEditingActive());
  EXPECT_FALSE(press(&spin, Qt::Key_Up));
  EXPECT_FALSE(press(&spin, Qt::Key_Return));
  EXPECT_TRUE(filter->isEditingActive());
  EXPECT_FALSE(press(&spin, Qt::Key_Enter));
  EXPECT_FALSE(filter->isEditingActive());
  EXPECT_FALSE(press(&line, Qt::Key_Space));
  EXPECT_TRUE(filter->isEditingActive());
  t.view.setCurrentIndex(t.sorter.index(1, 0));
  EXPECT_FALSE(filter->isEditingActive());
  // A shown line editor has its cursor at the end and nothing selected.
  line.setText("abc");
  line.selectAll();
  QShowEvent show;
  EXPECT_FALSE(filter->eventFilter(&line, &show));
  EXPECT_FALSE(line.hasSelectedText());
  EXPECT_EQ(line.cursorPosition(), 3);
}

namespace
{
/// Passes a model through, but after a budget of row counts answers no rows:
/// an expansion without end stops here and the test fails instead of hanging.
class RowCountTripwire : public QIdentityProxyModel
{
public:
  int rowCount(const QModelIndex &parent = QModelIndex()) const override
  {
    if (++calls > BUDGET)
      return 0;
    return QIdentityProxyModel::rowCount(parent);
  }
  bool hasChildren(const QModelIndex &parent = QModelIndex()) const override
  {
    return calls <= BUDGET && QIdentityProxyModel::hasChildren(parent);
  }
  bool isTripped() const { return calls > BUDGET; }

  static const int BUDGET = 2000;
  mutable int calls = 0;
};

/// The rows of the self-referencing macro: the macro, the step that runs
/// it again, and the same step one level further down.
struct SelfRows
{
  explicit SelfRows(TreeUnderTest &t)
  {
    macro = t.viewIndexOf(t.f.selfMacro);
    QAbstractItemModel *m = t.view.model();
    for (int r = 0; r < m->rowCount(macro); ++r)
      if (m->hasChildren(m->index(r, 0, macro)))
        again = m->index(r, 0, macro);
    for (int r = 0; again.isValid() && r < m->rowCount(again); ++r)
      if (m->hasChildren(m->index(r, 0, again)))
        deeper = m->index(r, 0, again);
  }
  QModelIndex macro, again, deeper;
};
} // namespace

TEST(TaskTreeView, ExpandingEverythingEndsAtASelfReferencingMacro)
{
  TreeUnderTest t;
  t.grafted.setData(QModelIndex(), false, I::IS_DISPLAY_VIEW_ITEM_EDITABLE);
  RowCountTripwire wire;
  wire.setSourceModel(&t.sorter);
  t.view.setModel(&wire);
  SelfRows self(t);
  ASSERT_TRUE(self.macro.isValid());
  ASSERT_TRUE(self.again.isValid());
  ASSERT_TRUE(self.deeper.isValid());

  struct Case
  {
    const char *how;
    std::function<void()> expand;
  };
  const Case cases[] = {
      {"expandAll", [&] { t.view.expandAll(); }},
      {"resetExpansion, then expandAll",
       [&]
       {
         t.view.resetExpansion();
         t.view.expandAll();
       }},
      {"expandRecursively", [&] { t.view.expandRecursively(self.macro); }},
      {"* key",
       [&]
       {
         t.view.setCurrentIndex(self.macro);
         QTest::keyClick(&t.view, Qt::Key_Asterisk);
       }},
      {"* key on the keypad",
       [&]
       {
         t.view.setCurrentIndex(self.macro);
         QTest::keyClick(&t.view, Qt::Key_Asterisk, Qt::KeypadModifier);
       }},
  };
  for (const Case &c : cases)
  {
    t.view.collapseAll();
    wire.calls = 0;
    c.expand();
    kxqtest::flushEvents();
    ASSERT_FALSE(wire.isTripped()) << c.how;
    // The macro and its step open; the step's own copy of it stays closed.
    EXPECT_TRUE(t.view.isExpanded(self.macro)) << c.how;
    EXPECT_TRUE(t.view.isExpanded(self.again)) << c.how;
    EXPECT_FALSE(t.view.isExpanded(self.deeper)) << c.how;
    EXPECT_EQ(t.view.findChild<KxQLineEdit *>(), nullptr) << c.how;
  }
  // Everything else opened by expandAll: routes and their macros.
  t.view.collapseAll();
  t.view.expandAll();
  const QModelIndex route = t.viewIndexOf(t.f.routes.at(0));
  EXPECT_TRUE(t.view.isExpanded(route.parent()));
  EXPECT_TRUE(t.view.isExpanded(route));
  t.view.resetExpansion();
  EXPECT_FALSE(t.view.isExpanded(self.macro));
  EXPECT_FALSE(t.view.isExpanded(route));
}

// ---------------------------------------------------------------------------
// In-progress mark

namespace
{
/// A filter whose robot reports the given route progress.
class ProgressFilter : public KxQTaskInProgressProxyFilter
{
public:
  using KxQTaskInProgressProxyFilter::KxQTaskInProgressProxyFilter;
  QString route;
  int step = -1;

protected:
  bool routeProgress(QString *routeName, int *taskIndex) const override
  {
    *routeName = route;
    *taskIndex = step;
    return true;
  }
};
} // namespace

TEST(TaskInProgressProxyFilter, MarksTheStepOfTheRouteInProgress)
{
  TaskTreeMap f;
  MessageCapture capture(true);
  ProgressFilter filter(0);
  filter.setSourceModel(f.model);
  QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const QModelIndex routes = filter.index(KxQTaskInProgressProxyFilter::ROUTE_LIST_ROW, 0);
  const QModelIndex r1 = filter.index(1, 0, routes);
  const QModelIndex step = filter.index(2, 0, r1);
  filter.route = "R1";
  filter.step = 2;
  // Robot id 0: nothing is in progress.
  EXPECT_FALSE(step.data(KxQTaskInProgressProxyFilter::IS_TASK_IN_PROGRESS_ROLE).toBool());
  filter.setRobotId(5);
  EXPECT_TRUE(step.data(KxQTaskInProgressProxyFilter::IS_TASK_IN_PROGRESS_ROLE).toBool());
  EXPECT_EQ(step.data(Qt::FontRole).value<QFont>().weight(), 75);
  EXPECT_FALSE(
      filter.index(1, 0, r1).data(KxQTaskInProgressProxyFilter::IS_TASK_IN_PROGRESS_ROLE).toBool());
  EXPECT_FALSE(filter.index(2, 0, filter.index(0, 0, routes))
                   .data(KxQTaskInProgressProxyFilter::IS_TASK_IN_PROGRESS_ROLE)
                   .toBool());
  QSignalSpy changed(&filter, &QAbstractItemModel::dataChanged);
  filter.onRouteInProgressChanged("R1", 2);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toModelIndex(), filter.index(0, 0));
  // An empty route name marks nothing; an unknown one says so.
  filter.route.clear();
  EXPECT_FALSE(step.data(KxQTaskInProgressProxyFilter::IS_TASK_IN_PROGRESS_ROLE).toBool());
  filter.route = "Nowhere";
  EXPECT_FALSE(step.data(KxQTaskInProgressProxyFilter::IS_TASK_IN_PROGRESS_ROLE).toBool());
  EXPECT_TRUE(capture.contains("routeIndex.isValid()"));
}

TEST(TaskInProgressProxyFilter, FollowsTheRouteProgressOfTheRobot)
{
  kxqtest::resetEnv("TaskInProgress");
  {
    TaskTreeMap f;
    kxqtest::ToolkitLink link({"update"});
    fwtest::RobotTaskService service(link.server, {"getRoutes", "routesUpdated", "patrolInProgress",
                                                   "gotoGoalInProgress", "patrolResumable"});
    service.setRoutes({{"R1", {"G1", "G2"}}});
    service.setPatrol("R1", 2, true);
    KxQClientRobotToolkit *toolkit = link.connect();
    ASSERT_NE(nullptr, toolkit);
    KxQRouteListData *routes = toolkit->getRouteListData();
    ASSERT_NE(nullptr, routes);
    ASSERT_TRUE(kxqtest::waitFor([&] { return routes->taskIndexInProgress() == 2; }));

    KxQTaskInProgressProxyFilter filter(0);
    filter.setSourceModel(f.model);
    const QModelIndex r1 =
        filter.index(1, 0, filter.index(KxQTaskInProgressProxyFilter::ROUTE_LIST_ROW, 0));
    auto inProgress = [&](int row)
    {
      return filter.index(row, 0, r1)
          .data(KxQTaskInProgressProxyFilter::IS_TASK_IN_PROGRESS_ROLE)
          .toBool();
    };
    QSignalSpy changed(&filter, &QAbstractItemModel::dataChanged);
    filter.setRobotId(toolkit->robotId());
    // Told at once, then on every change the robot pushes.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(inProgress(2));
    EXPECT_FALSE(inProgress(1));
    service.setPatrol("R1", 1, true);
    // The value is read at once; the signal follows on the GUI thread.
    ASSERT_TRUE(kxqtest::waitFor([&] { return inProgress(1) && changed.count() >= 2; }));
    EXPECT_FALSE(inProgress(2));
    // Another robot, without a toolkit: nothing is in progress.
    filter.setRobotId(0);
    EXPECT_FALSE(inProgress(1));
    link.drop();
  }
  kxqtest::clearToolkits();
  kxqtest::resetEnv();
}
