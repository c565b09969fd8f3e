// A user's journey with a robot's jobs and tasks, in the real main window,
// the robot a program of its own: two jobs queued through the add-job
// dialog of the queue window, watched as the robot works on them, one
// cancelled; a route of the robot's map edited in the task pane and saved
// to the robot.
#include "journey_robot_support.h"

#include "FWEFleet/FWEEditFleetWindow.h"
#include "FWEFleet/FWEJobColumnDelegates.h"
#include "FWEFleet/FWEPaneJobs.h"
#include "FWEFleet/FWEPaneJobsAddDialog.h"
#include "FWEGui/FWEActionsFile.h"
#include "FWETasks/FWEPaneTasks.h"
#include "FWEWidgets/FWETabWidget.h"
#include "FWETasks/FWETaskTreeView.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQPseudoTabWidget.h"
#include "KxQMap/KxQMapData.h"
#include "map/KxMapSimple.h"
#include "KxQArgModel/KxQSortFilterProxyModel.h"
#include "KxQArgView/KxQArgTreeView.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQRobot/KxQQueueData.h"
#include "KxQRobot/KxQQueueDataJob.h"
#include "KxQRobot/KxQQueueDataJobSegment.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQTree/KxQJobTreeProxyModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QFile>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

#include <sstream>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace journey_jobs
{
struct HeldSegment
{
  std::string id;
  std::string job;
  int state = 0;
  std::string goal;
};

/// The queue as the robot holds it.
std::vector<HeldSegment> heldQueue(journey::Fixture &fixture)
{
  std::vector<HeldSegment> segments;
  for (const std::string &line : fixture.ask("QUEUE"))
  {
    std::istringstream words(line);
    std::string tag;
    HeldSegment s;
    if (words >> tag >> s.id >> s.job >> s.state >> s.goal && tag == "SEGMENT")
      segments.push_back(s);
  }
  return segments;
}

std::string segmentOf(journey::Fixture &fixture, const std::string &job)
{
  for (const HeldSegment &s : heldQueue(fixture))
    if (s.job == job)
      return s.id;
  return std::string();
}

int heldState(journey::Fixture &fixture, const std::string &job)
{
  for (const HeldSegment &s : heldQueue(fixture))
    if (s.job == job)
      return s.state;
  return -100;
}

/// The state the queue window holds for a segment (-100: none).
int shownState(FWEPaneJobsWidget *jobs, const std::string &segment)
{
  KxQQueueDataJobSegment *s = jobs->queueData()->findJobSegment(QString::fromStdString(segment));
  return s != nullptr ? s->jobSegmentState() : -100;
}

/// The state column's text of a segment in the window's table.
QString shownStateText(FWEPaneJobsWidget *jobs, const std::string &segment)
{
  const QModelIndex source = jobs->queueData()->jobSegmentIndex(QString::fromStdString(segment));
  const QModelIndex shown = jobs->proxyModel()->mapFromSource(
      source.sibling(source.row(), KxQQueueData::JOB_SEGMENT_STATE_COLUMN));
  return shown.data().toString();
}
/// The plant with a route "Round" to the shelf, and the goal task it uses.
std::string routeMap()
{
  std::string out = "2D-Map-Ex4\nMinPos: 0 0\nMaxPos: 8000 6000\nNumPoints: 4\n"
                    "PointsAreSorted: false\nResolution: 100\n"
                    "Cairn: Goal 6000 4500 0.000000 \"\" ICON \"Shelf\"\n"
                    "Cairn: Goal 2000 4500 0.000000 \"\" ICON \"Packing\"\n"
                    "MapInfo: GoalType \"Name=Goal\" \"Label=Goal\" \"NameRequired=1\"\n"
                    "RouteInfo: Route \"Round\"\n"
                    "RouteInfo: GoalTask \"goto\" \"Shelf\"\n"
                    "TaskInfo: GoalTaskDesc \"Name=goto\" \"Desc=Drives to a goal\" "
                    "\"Class=Movement\"\n"
                    "TaskInfo: ArgDesc \"Name=goal\" \"Parent=goto\" \"Type=string\" "
                    "\"Priority=Important\" \"Desc=Goal\" \"Value=\" \"Label=goal\"\n";
  fwtest::appendMapPoints(&out, "", {{0, 0}, {8000, 0}, {8000, 6000}, {0, 6000}});
  return out;
}

/// A row of a task view by its text, under a parent.
QModelIndex taskRow(QAbstractItemView *view, const QModelIndex &parent, const QString &text)
{
  for (int r = 0; r < view->model()->rowCount(parent); ++r)
  {
    const QModelIndex index = view->model()->index(r, 0, parent);
    if (index.data().toString() == text)
      return index;
  }
  return QModelIndex();
}

QStringList taskTexts(QAbstractItemView *view, const QModelIndex &parent)
{
  QStringList texts;
  for (int r = 0; r < view->model()->rowCount(parent); ++r)
    texts << view->model()->index(r, 0, parent).data().toString();
  return texts;
}

void clickRow(QAbstractItemView *view, const QModelIndex &row)
{
  view->setFocus();
  view->selectionModel()->select(row,
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  view->selectionModel()->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
}

/// The goal steps of a route in a map file.
QStringList routeLines(const QString &path, const QString &route)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QStringList();
  QStringList lines;
  bool isIn = false;
  for (const QByteArray &raw : file.readAll().split('\n'))
  {
    const QString line = QString::fromUtf8(raw);
    if (line.startsWith(QStringLiteral("RouteInfo: Route ")))
      isIn = line == QStringLiteral("RouteInfo: Route \"%1\"").arg(route);
    else if (!line.startsWith(QStringLiteral("RouteInfo: ")))
      isIn = false;
    else if (isIn && line.startsWith(QStringLiteral("RouteInfo: GoalTask ")))
      lines << line;
  }
  return lines;
}
} // namespace journey_jobs

using namespace journey_jobs;

TEST(JourneyJobs, QueueTwoJobsWatchThemAndCancelOne)
{
  journey::showMainWindow();
  journey::QuietGuard quiet;
  fwtest::TempDir root("fwe_journey_jobs");
  root.write("plant.map", journey::plantMap());
  journey::Fixture fixture;
  const int port = fixture.start({"robot", root.dir(), "operator", "secret", "queue"});
  ASSERT_NE(0, port);
  const QString serverText = fixture.server();

  // Connect with the queue window (the Fleet button) chosen; the notice
  // about what the window offers for one robot was turned off before.
  journey::chooseWindows(true, false, false);
  KxQOptionalMessageBox::setShowMessage(QStringLiteral("/fleetWindowNoQM"), false);
  const int robotId =
      journey::connectAs(serverText, QStringLiteral("operator"), QStringLiteral("secret"));
  ASSERT_NE(0, robotId);
  FWEEditFleetWindow *window = nullptr;
  ASSERT_TRUE(waitFor(
      [&]
      {
        for (FWEEditWindow *open : journey::openEditWindows())
          if (auto *fleet = qobject_cast<FWEEditFleetWindow *>(open))
            if (fleet->isForRobot(robotId))
              window = fleet;
        return window != nullptr && window->jobsPane() != nullptr &&
               window->jobsPane()->jobsWidget() != nullptr &&
               window->jobsPane()->jobsWidget()->queueData() != nullptr;
      },
      60000));
  FWEPaneJobsWidget *jobs = window->jobsPane()->jobsWidget();

  // Two jobs through the add-job dialog: a goal each, an id each.
  ASSERT_TRUE(waitFor([&] { return jobs->addButton()->isEnabled(); }));
  // The dialog is modal: the user works in it while it is up.
  bool isQueued = false;
  kxqtest::whenModal<FWEPaneJobsAddDialog>(
      [&](FWEPaneJobsAddDialog *add)
      {
        add->doNotCloseCheckBox()->setChecked(true);
        auto queueJob = [&](const QString &goal, const QString &id, bool isEnter)
        {
          QComboBox combo;
          combo.addItem(goal);
          // As the goal cell's editor commits the goal chosen.
          add->goalDelegate()->setModelData(
              &combo, add->jobModel(), add->jobModel()->index(0, KxQQueueData::GOAL_NAME_COLUMN));
          add->jobIdEdit()->setText(id);
          if (isEnter)
          {
            // Enter in the job's id submits, as the Submit button does.
            add->jobIdEdit()->setFocus();
            QTest::keyClick(add->jobIdEdit(), Qt::Key_Return);
          }
          else if (add->submitButton()->isEnabled())
            add->submitButton()->click();
        };
        // Enter with the job not complete yet adds no segment.
        const int segments = add->jobModel()->rowCount();
        add->jobIdEdit()->setFocus();
        QTest::keyClick(add->jobIdEdit(), Qt::Key_Return);
        EXPECT_EQ(segments, add->jobModel()->rowCount());
        queueJob(QStringLiteral("Shelf"), QStringLiteral("J1"), true);
        EXPECT_EQ(segments, add->jobModel()->rowCount());
        EXPECT_TRUE(waitFor([&] { return heldQueue(fixture).size() == 1; }, 30000));
        queueJob(QStringLiteral("Packing"), QStringLiteral("J2"), false);
        isQueued = waitFor([&] { return heldQueue(fixture).size() == 2; }, 30000);
        add->reject();
      });
  jobs->addButton()->click();
  ASSERT_TRUE(isQueued);
  ASSERT_EQ(2u, heldQueue(fixture).size());
  const std::string s1 = segmentOf(fixture, "J1");
  const std::string s2 = segmentOf(fixture, "J2");
  ASSERT_FALSE(s1.empty());
  ASSERT_FALSE(s2.empty());
  EXPECT_EQ("Shelf", heldQueue(fixture)[0].goal);
  ASSERT_TRUE(waitFor([&] { return jobs->proxyModel()->rowCount() == 2; }, 30000));
  ASSERT_TRUE(waitFor([&] { return shownState(jobs, s1) == 1 && shownState(jobs, s2) == 1; }));
  EXPECT_EQ(QStringLiteral("Pending"), shownStateText(jobs, s1));

  // The robot takes up J1 and finishes it: the window follows.
  fixture.ask("STATE " + s1 + " 2");
  ASSERT_TRUE(waitFor([&] { return shownState(jobs, s1) == 2; }));
  EXPECT_EQ(QStringLiteral("In Progress"), shownStateText(jobs, s1));
  fixture.ask("STATE " + s1 + " 4");
  ASSERT_TRUE(waitFor([&] { return shownState(jobs, s1) == 4; }));
  EXPECT_EQ(QStringLiteral("Completed"), shownStateText(jobs, s1));

  // Cancel J2: select it, Cancel, Yes.
  jobs->treeView()->expandAll();
  const QModelIndex source = jobs->queueData()->jobSegmentIndex(QString::fromStdString(s2));
  const QModelIndex row = jobs->proxyModel()->mapFromSource(source);
  ASSERT_TRUE(row.isValid());
  jobs->treeView()->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
  ASSERT_TRUE(waitFor([&] { return jobs->cancelButton()->isEnabled(); }));
  {
    kxqtest::BoxAnswerer yes(QStringLiteral("Yes"));
    jobs->cancelButton()->click();
    ASSERT_TRUE(waitFor([&] { return !yes.texts.isEmpty(); }));
    EXPECT_TRUE(yes.texts[0].contains(QStringLiteral("J2"))) << yes.texts[0].toStdString();
  }
  ASSERT_TRUE(waitFor([&] { return heldState(fixture, "J2") == 5; }, 30000));
  ASSERT_TRUE(waitFor([&] { return shownState(jobs, s2) == 5; }));
  EXPECT_EQ(QStringLiteral("Cancelled"), shownStateText(jobs, s2));
  EXPECT_EQ(4, heldState(fixture, "J1")) << "the other job stays as it was";
  journey::keepShot(QStringLiteral("journey_jobs"));

  ASSERT_TRUE(journey::disconnectRobot(serverText, robotId));
  fixture.stop();
  flushEvents();
  quiet.check();
}

TEST(JourneyJobs, EditARouteInTheTaskPaneAndSaveItToTheRobot)
{
  FWEMainWindow *main = journey::showMainWindow();
  journey::QuietGuard quiet;
  fwtest::TempDir root("fwe_journey_route");
  const std::string robotMap = root.write("plant.map", routeMap());
  journey::Fixture fixture;
  const int port = fixture.start({"robot", root.dir(), "operator", "secret"});
  ASSERT_NE(0, port);
  const QString serverText = fixture.server();

  // The robot's map opens on connecting; its task pane shows the routes.
  journey::chooseWindows(false, false, true);
  const int robotId =
      journey::connectAs(serverText, QStringLiteral("operator"), QStringLiteral("secret"));
  ASSERT_NE(0, robotId);
  FWEEditMapWindow *window = journey::robotMapWindow(robotId);
  ASSERT_NE(nullptr, window);
  ASSERT_TRUE(waitFor([&] { return window->isEditable(); }));
  auto *pane = qobject_cast<FWEPaneTasks *>(window->pane(FWEEditMapWindow::ROUTE_PANE));
  ASSERT_NE(nullptr, pane);
  window->tabBox()->setCurrentIndex(window->tabBox()->indexOf(pane));
  flushEvents();
  FWETaskTreeView *goals = pane->findView(true, KxQMapData::GOAL_LIST);
  FWETaskTreeView *routes = pane->findView(false, KxQMapData::ROUTE_LIST);
  ASSERT_NE(nullptr, goals);
  ASSERT_NE(nullptr, routes);
  pane->targetTab()->setCurrentWidget(routes);
  ASSERT_TRUE(waitFor([&] { return taskRow(routes, routes->rootIndex(), "Round").isValid(); }));
  const QModelIndex round = taskRow(routes, routes->rootIndex(), "Round");
  EXPECT_EQ(QStringList({"Shelf"}), taskTexts(routes, round));

  // Packing joins the route: the goal, the route, the arrow.
  clickRow(goals, taskRow(goals, goals->rootIndex(), "Packing"));
  clickRow(routes, round);
  flushEvents();
  ASSERT_TRUE(pane->arrowButton()->isEnabled());
  QTest::mouseClick(pane->arrowButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor(
      [&]
      {
        return taskTexts(routes, taskRow(routes, routes->rootIndex(), "Round")) ==
               QStringList({"Shelf", "Packing"});
      }));
  ASSERT_TRUE(window->isModified());

  // File > Save puts the map on the robot.
  main->activateEditWindow(window);
  flushEvents();
  auto *fileActions = qobject_cast<FWEActionsFile *>(main->actionSet(0));
  ASSERT_NE(nullptr, fileActions);
  ASSERT_TRUE(fileActions->saveAction()->isEnabled());
  QStringList asked;
  journey::Poll answer(
      [&]
      {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
          return;
        asked << box->text();
        for (const char *wanted : {"Yes", "Save", "OK"})
          for (QAbstractButton *button : box->buttons())
            if (button->text().remove(QLatin1Char('&')) == QLatin1String(wanted))
            {
              button->click();
              return;
            }
      });
  fileActions->saveAction()->trigger();
  ASSERT_TRUE(waitFor([&] { return !window->isSaveInProgress() && !window->isModified(); }, 60000))
      << asked.join(QLatin1Char('|')).toStdString();
  std::printf("journey 3: saving the route asked: %s\n",
              qPrintable(asked.join(QStringLiteral(" | "))));
  bool put = false;
  for (const std::string &line : fixture.ask("PUTS"))
    put = put ||
          (line.find("plant.map") != std::string::npos && line.find(" 1 0") != std::string::npos);
  EXPECT_TRUE(put);
  // The robot's file reads back with the core reader and holds the route.
  KxMapSimple saved;
  EXPECT_TRUE(saved.readFile(robotMap.c_str(), nullptr, 0, nullptr, 0));
  EXPECT_EQ(QStringList({"RouteInfo: GoalTask \"goto\" \"Shelf\"",
                         "RouteInfo: GoalTask \"goto\" \"Packing\""}),
            routeLines(QString::fromStdString(robotMap), QStringLiteral("Round")));
  journey::keepShot(QStringLiteral("journey_route"));

  ASSERT_TRUE(journey::disconnectRobot(serverText, robotId));
  fixture.stop();
  flushEvents();
  quiet.check();
}
