// The fleet window against a central server of the fleet fixture: its
// panes, the jobs table and its actions (through the real queue requests),
// the add-job dialog, the dashboards and the robot grid.

#include "fwtesting/qt/KxQTestUtil.h"

#include "FWEClient/FWERobotRestartManager.h"
#include "FWEClient/FWEToolkitInitializer.h"
#include "FWECore/FWEFileFormats.h"
#include "FWEFleet/FWEEditFleetWindow.h"
#include "FWEFleet/FWEEditFleetWindowUserPrefs.h"
#include "FWEFleet/FWEPaneFleet.h"
#include "FWECore/FWEActionsRobotTools.h"
#include "FWEFleet/FWEDashboards.h"
#include "FWEFleet/FWEJobColumnDelegates.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEGui/FWEToolBarRobotServer.h"
#include "FWEFleet/FWEPaneFleetRobotGrid.h"
#include "FWEFleet/FWEPaneJobs.h"
#include "FWEFleet/FWEPaneJobsAddDialog.h"
#include "FWEFleet/FWEPaneStatistics.h"
#include "FWEFleet/FWEToolBarFleet.h"
#include "KxQArgModel/KxQArgSearchProxyModel.h"
#include "KxQClient/KxQClientSubRobotListProducer.h"
#include "KxQArgModel/KxQSortFilterProxyModel.h"
#include "KxQArgView/KxQArgTreeView.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQEscStopRobotFilter.h"
#include "KxQGui/KxQPseudoTabWidget.h"
#include "KxQGui/KxQRobotBox.h"
#include "KxQGui/KxQToolBarMapPan.h"
#include "KxQGui/KxQToolBarRobotDrive.h"
#include "KxQGui/KxQToolButton.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapView.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQMap/KxQRobotMapMgr.h"
#include "KxQRobot/KxQQueueData.h"
#include "KxQRobot/KxQQueueDataJob.h"
#include "KxQRobot/KxQQueueDataJobSegment.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQSubRobotListData.h"
#include "KxQRobot/KxQUserInfo.h"
#include "KxQTree/KxQJobTreeProxyModel.h"

#include "fwtesting/RobotDataStoreService.h"
#include "fwtesting/RobotQueueService.h"
#include "fwtesting/SimulatedFleet.h"
#include "fwtesting/SimulatedRobot.h"
#include "fwe_open_windows.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegExp>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QTcpServer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <memory>

using fwtest::RobotQueueService;
using fwtest::SimulatedFleet;
using kxqtest::flushEvents;
using kxqtest::waitForWork;

namespace fwe_fleet_window_test
{
typedef RobotQueueService::Segment Segment;

Segment fleetSegment(const std::string &id, const std::string &jobId, const std::string &goal,
                     const std::string &robot, uint8_t state = 1, uint8_t type = 1,
                     const std::string &linked = "None")
{
  Segment s;
  s.id = id;
  s.jobId = jobId;
  s.goal = goal;
  s.robot = robot;
  s.state = state;
  s.jobState = state;
  s.segmentType = type;
  s.priority = 10;
  s.timeQueued = 1700000000;
  s.linkedId = linked;
  return s;
}

/// The number of requests of a name the server received, and their bodies.
std::vector<fwtest::Bytes> fleetBodies(fwtest::RobotServer &server, const std::string &name)
{
  std::vector<fwtest::Bytes> bodies;
  const uint16_t command = server.commandOf(name);
  for (const fwtest::RobotServer::Received &r : server.received())
    if (r.command == command)
      bodies.push_back(r.body);
  return bodies;
}

bool fleetBodyHas(const fwtest::Bytes &body, const std::string &text)
{
  return std::string(body.begin(), body.end()).find(text) != std::string::npos;
}

class FWEFleetWindowTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    FWEMainWindow::getIt()->resize(1200, 900);
    FWEMainWindow::getIt()->show();
    flushEvents();
  }

  void SetUp() override
  {
    // The robots of an earlier test, lost as it ended, may still be on
    // record as restarting: this test's own of the same names would be
    // taken for them come back, and their maps cleared under the test.
    for (const char *name : {"Central", "R1", "R2", "R3", "R4"})
      FWERobotRestartManager::getIt()->removeRestartingRobot(QString::fromLatin1(name));
    fleet.reset(new SimulatedFleet({"identGetConnectionID"}));
    queue.reset(new RobotQueueService(fleet->central(), RobotQueueService::Mode::Central));
    fwtest::ConfigParam completed = fwtest::ConfigParam::Int("Jobs Completed", 7, 0, 1000);
    fwtest::ConfigParam clock =
        fwtest::ConfigParam::Text("DateAndTime", "Wed Dec 16 04:00:00 2026");
    store.reset(new fwtest::RobotDataStoreService(
        fleet->central(),
        {{"Counts", "Queue counts", "Queuing Statistics"}, {"Clock", "Clock", "Server"}},
        {{completed, "Counts"}, {clock, "Clock"}}));
    for (const char *name : {"R1", "R2", "R3"})
    {
      SimulatedFleet::Entry entry =
          fleet->startRobot(name, {"identSetConnectionID", "stop", "ratioDrive"});
      fleet->list(entry);
    }
  }

  void TearDown() override
  {
    for (QWidget *widget : QApplication::topLevelWidgets())
      if (auto *box = qobject_cast<QMessageBox *>(widget))
        box->hide();
    for (FWEEditWindow *window : fwetest::openEditWindows())
      window->close();
    EXPECT_TRUE(waitForWork([] { return fwetest::openEditWindows().isEmpty(); }));
    flushEvents();
    kxqtest::clearToolkits();
    flushEvents();
    fleet->central().stop();
    queue.reset();
    store.reset();
    fleet.reset();
  }

  /// Starts the central server with the segments and connects the client to
  /// it and its three robots.
  bool connectFleet(std::vector<Segment> segments)
  {
    queue->setSegments(std::move(segments));
    if (!fleet->startCentral())
      return false;
    centralId = FWEToolkitInitializer::getIt()->connectToServer(
        KxQUserInfo("operator", "secret"),
        KxQRobotServerInfo("127.0.0.1", fleet->central().port(), "Central"));
    if (centralId == 0)
      return false;
    return waitForWork(
        [&]
        {
          KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(centralId);
          if (toolkit == nullptr || !toolkit->isInit() || toolkit->getQueueData() == nullptr)
            return false;
          KxQSubRobotListData *list = toolkit->getSubRobotListData();
          if (list == nullptr || list->rowCount() != int(robotNames.size()))
            return false;
          for (const char *name : robotNames)
          {
            KxQRobotToolkit *robot =
                KxQRobotToolkit::getIt(KxQEnv::getIt()->subRobotId(name, centralId));
            if (robot == nullptr || !robot->isInit())
              return false;
          }
          return true;
        });
  }

  FWEEditFleetWindow *openWindow()
  {
    auto *window =
        qobject_cast<FWEEditFleetWindow *>(FWEMainWindow::getIt()->addRemoteEditSpecialWindow(
            QStringLiteral("Central"), FWEFileFormats::FLEET_FORMAT));
    if (window != nullptr)
    {
      window->show();
      flushEvents();
    }
    return window;
  }

  /// Puts robots on maps (made when missing). A robot that manages its own
  /// map may take itself off while its toolkit still starts: calling this
  /// again puts it back.
  static void placeRobots(const std::vector<std::pair<int, QString>> &places)
  {
    KxQEnv *env = KxQEnv::getIt();
    for (const auto &place : places)
    {
      if (env->findMapData(place.second) == nullptr)
        env->createMapData(place.second, nullptr);
      if (env->robotMapName(place.first) != place.second)
        env->setRobotMap(place.first, place.second);
    }
  }

  FWEPaneJobsWidget *jobsOf(FWEEditFleetWindow *window)
  {
    return window->jobsPane() != nullptr ? window->jobsPane()->jobsWidget() : nullptr;
  }

  /// The table index of a segment (column 0) or invalid.
  QModelIndex tableIndexOf(FWEPaneJobsWidget *jobs, const QString &segmentId, int column = 0)
  {
    KxQQueueData *data = jobs->queueData();
    const QModelIndex source = data->jobSegmentIndex(segmentId);
    const QModelIndex proxied = jobs->proxyModel()->mapFromSource(source);
    return proxied.sibling(proxied.row(), column);
  }

  /// Lists robots at a closed port after the three until the list is one
  /// past the bound, sent in packets of packetSize (0: one packet), then
  /// connects and opens the window: the list is refused whole and the
  /// window says so.
  void checkRefusedList(int packetSize)
  {
    const int bound = KxQClientSubRobotListProducer::maxSubRobots();
    // Bound and closed at once: the port refuses connections.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const uint16_t closedPort = closed.serverPort();
    closed.close();
    for (int i = 3; i <= bound; ++i)
    {
      SimulatedFleet::Entry entry;
      entry.port = closedPort;
      entry.robotName = "X" + std::to_string(i);
      fleet->list(entry);
    }
    fleet->setListPacketSize(packetSize);
    queue->setSegments({});
    ASSERT_TRUE(fleet->startCentral());
    centralId = FWEToolkitInitializer::getIt()->connectToServer(
        KxQUserInfo("operator", "secret"),
        KxQRobotServerInfo("127.0.0.1", fleet->central().port(), "Central"));
    ASSERT_NE(0, centralId);
    KxQSubRobotListData *list = nullptr;
    ASSERT_TRUE(waitForWork(
        [&]
        {
          KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(centralId);
          list = toolkit != nullptr && toolkit->isInit() ? toolkit->getSubRobotListData() : nullptr;
          return list != nullptr && !list->refusal().isEmpty() && list->rowCount() == 0;
        }));
    FWEEditFleetWindow *window = openWindow();
    ASSERT_NE(nullptr, window);
    FWEPaneFleet *fleetPane = window->fleetPane();
    QLabel *message = fleetPane->listRefusedLabel();
    ASSERT_NE(nullptr, message);
    EXPECT_TRUE(message->isVisibleTo(window));
    EXPECT_TRUE(message->text().contains(QString("lists more than the %1 robots").arg(bound)))
        << message->text().toStdString();
    EXPECT_EQ("0", fleetPane->robotsDashboard()->countLabel("totalRobots")->text());
    EXPECT_EQ(0, fleetPane->robotGrid()->tileCount());
  }

  std::unique_ptr<SimulatedFleet> fleet;
  std::unique_ptr<RobotQueueService> queue;
  std::unique_ptr<fwtest::RobotDataStoreService> store;
  int centralId = 0;
  /// The robots connectFleet waits for: SetUp's, and those a test adds.
  std::vector<const char *> robotNames = {"R1", "R2", "R3"};
};
} // namespace fwe_fleet_window_test

using namespace fwe_fleet_window_test;

TEST_F(FWEFleetWindowTest, OneWindowPerServerShowsJobsStatisticsAndTheFleet)
{
  ASSERT_TRUE(connectFleet({fleetSegment("S1", "J1", "Dock7", "R1", 1, 1),
                            fleetSegment("S2", "J1", "Line3", "R1", 1, 2, "S1"),
                            fleetSegment("S3", "J2", "Dock7", "R2", 7, 1),
                            fleetSegment("S4", "J3", "Line3", "R3", 6, 1),
                            fleetSegment("S5", "J4", "Dock7", "R3", 3, 1)}));
  FWEEditFleetWindow *window = openWindow();
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(window, openWindow()) << "one window per server";
  ASSERT_NE(nullptr, window->jobsPane());
  ASSERT_NE(nullptr, window->statisticsPane());
  ASSERT_NE(nullptr, window->fleetPane());
  ASSERT_NE(nullptr, window->tabWidget());
  EXPECT_EQ(QStringLiteral("&Jobs"), window->tabWidget()->tabText(0));
  EXPECT_EQ(window->jobsPane(), window->tabWidget()->widget(window->tabWidget()->currentIndex()));

  FWEPaneJobsWidget *jobs = jobsOf(window);
  ASSERT_TRUE(waitForWork([&] { return jobs->proxyModel()->rowCount() == 4; }))
      << jobs->queueData()->rowCount();
  kxqtest::MessageCapture capture(true);
  QAbstractItemModelTester tester(jobs->proxyModel(),
                                  QAbstractItemModelTester::FailureReportingMode::Warning);
  // Live: a new job shows; the default sort puts job ids in descending order.
  queue->addSegment(fleetSegment("S6", "J5", "Dock7", "R2"));
  ASSERT_TRUE(waitForWork([&] { return jobs->proxyModel()->rowCount() == 5; }));
  EXPECT_EQ("J5", jobs->proxyModel()->index(0, 0).data().toString());
  EXPECT_EQ(0, capture.count("FAIL!"));

  // Failed and Cancelling count only in the total.
  FWEJobsDashboardWidget *dashboard = window->jobsPane()->jobsDashboard();
  ASSERT_TRUE(waitForWork([&] { return dashboard->countLabel("totalJobs")->text() == "5"; }));
  EXPECT_EQ("2", dashboard->countLabel("pending")->text());
  EXPECT_EQ("1", dashboard->countLabel("interrupted")->text());
  EXPECT_EQ("-", dashboard->countLabel("cancelled")->text());
  EXPECT_EQ("-", dashboard->countLabel("inProgress")->text());
  // Many model signals in one turn give one recount.
  const int passes = dashboard->countPasses();
  for (int i = 0; i < 10; ++i)
    dashboard->onQueueDataChanged();
  EXPECT_EQ(passes, dashboard->countPasses());
  flushEvents();
  EXPECT_EQ(passes + 1, dashboard->countPasses());

  // The statistics page shows the queue's section of the data store only.
  FWEPaneStatisticsWidget *statistics = window->statisticsPane()->statisticsWidget();
  ASSERT_TRUE(waitForWork(
      [&]
      {
        QAbstractItemModel *model = statistics->treeView()->model();
        return model != nullptr && model->rowCount() == 1 &&
               model->index(0, 0).data().toString() == "Queuing Statistics";
      }));
  // A new binding replaces the proxy: the old one is not left behind.
  window->statisticsPane()->setRobotId(centralId);
  flushEvents();
  EXPECT_EQ(1, statistics->findChildren<KxQArgSearchProxyModel *>().size());

  // The fleet pane: the robots dashboard and one tile per robot.
  FWEPaneFleet *fleetPane = window->fleetPane();
  ASSERT_TRUE(waitForWork([&] { return fleetPane->robotGrid()->tileCount() == 3; }));
  EXPECT_EQ("3", fleetPane->robotsDashboard()->countLabel("totalRobots")->text());
  EXPECT_TRUE(fleetPane->toolBar()->isVisibleTo(window));

  // The dashboard dialog of a robot of the fleet shows the fleet's two
  // dashboards.
  FWEActionsRobotTools::DialogCreator creator =
      FWEActionsRobotTools::dialogCreator(FWEActionsRobotTools::DASHBOARD_DIALOG);
  ASSERT_NE(nullptr, creator);
  std::unique_ptr<QWidget> made(creator(FWEActionsRobotTools::DASHBOARD_DIALOG, nullptr));
  auto *dialog = qobject_cast<FWEDashboardDialog *>(made.get());
  ASSERT_NE(nullptr, dialog);
  dialog->setRobotId(KxQEnv::getIt()->subRobotId("R1", centralId));
  ASSERT_NE(nullptr, dialog->jobsDashboard());
  ASSERT_NE(nullptr, dialog->robotsDashboard());
  EXPECT_EQ("5", dialog->jobsDashboard()->countLabel("totalJobs")->text());
  EXPECT_EQ("3", dialog->robotsDashboard()->countLabel("totalRobots")->text());
  EXPECT_TRUE(dialog->windowTitle().endsWith(" - Central"));

  // A picture of the window for a look, when asked for.
  const QString shot = qEnvironmentVariable("FW_FLEET_SHOT");
  if (!shot.isEmpty())
  {
    KxQEnv::getIt()->setIconPath(QStringLiteral(FW_EDITOR_SOURCE_DIR "/../../resources/icons/"));
    window->jobsPane()->jobsDashboard()->setupIcons();
    fleetPane->robotsDashboard()->setupIcons();
    window->parentWidget()->resize(1100, 800);
    flushEvents();
    window->grab().save(shot);
  }
}

TEST_F(FWEFleetWindowTest, AListPastTheBoundInOnePacketIsRefusedAndSaidSo)
{
  checkRefusedList(0);
}

TEST_F(FWEFleetWindowTest, AListPastTheBoundInFivePacketsIsRefusedWholeAndSaidSo)
{
  checkRefusedList((KxQClientSubRobotListProducer::maxSubRobots() + 1 + 4) / 5);
}

TEST_F(FWEFleetWindowTest, CancelAsksOnceForTheJobAndSendsItsReason)
{
  std::vector<Segment> segments = {fleetSegment("S1", "J1", "Dock7", "R1", 1, 1),
                                   fleetSegment("S2", "J1", "Line3", "R1", 1, 2, "S1")};
  for (int i = 2; i <= 12; ++i)
    segments.push_back(
        fleetSegment("T" + std::to_string(i), "J" + std::to_string(i), "Dock7", "R2", 1, 1));
  ASSERT_TRUE(connectFleet(segments));
  FWEEditFleetWindow *window = openWindow();
  ASSERT_NE(nullptr, window);
  FWEPaneJobsWidget *jobs = jobsOf(window);
  ASSERT_TRUE(waitForWork([&] { return jobs->proxyModel()->rowCount() == 12; }));
  jobs->treeView()->expandAll();
  const QModelIndex s1 = tableIndexOf(jobs, "S1");
  ASSERT_TRUE(s1.isValid());
  jobs->treeView()->selectionModel()->select(s1, QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
  ASSERT_TRUE(waitForWork([&] { return jobs->cancelButton()->isEnabled(); }));
  EXPECT_EQ("Cancel Job J1", jobs->cancelJobsAction()->text());
  const int boxesBefore = FWEMainWindow::getIt()->findChildren<QMessageBox *>().size();
  {
    kxqtest::BoxAnswerer answer(QStringLiteral("No"));
    jobs->cancelSelectedJobs();
    ASSERT_EQ(1, answer.texts.size());
    EXPECT_EQ("Cancel job J1 (S1, S2)?", answer.texts[0]);
  }
  flushEvents();
  // The question box goes once answered.
  EXPECT_EQ(boxesBefore, FWEMainWindow::getIt()->findChildren<QMessageBox *>().size());
  EXPECT_TRUE(fleetBodies(fleet->central(), "queueCancel").empty());
  {
    kxqtest::BoxAnswerer answer(QStringLiteral("Yes"));
    jobs->cancelSelectedJobs();
  }
  ASSERT_TRUE(waitForWork([&] { return !fleetBodies(fleet->central(), "queueCancel").empty(); }));
  flushEvents();
  const auto cancels = fleetBodies(fleet->central(), "queueCancel");
  ASSERT_EQ(1u, cancels.size());
  EXPECT_TRUE(fleetBodyHas(cancels[0], "Cancelled_by_Floorwright"));
  EXPECT_TRUE(fleetBodyHas(cancels[0], "J1"));

  // Twelve jobs: ten are listed, then "...".
  jobs->treeView()->selectAll();
  kxqtest::BoxAnswerer answer(QStringLiteral("No"));
  jobs->cancelSelectedJobs();
  ASSERT_EQ(1, answer.texts.size());
  EXPECT_TRUE(answer.texts[0].startsWith("Cancel the following jobs?\n\n"));
  EXPECT_TRUE(answer.texts[0].endsWith("\n..."));
  EXPECT_EQ(10, answer.texts[0].count('\n') - 2);
}

TEST_F(FWEFleetWindowTest, PriorityChangesAreAskedSentAndRefusalsExplained)
{
  ASSERT_TRUE(connectFleet({fleetSegment("S1", "J1", "Dock7", "R1", 1, 1),
                            fleetSegment("S2", "J1", "Line3", "R1", 1, 2, "S1")}));
  FWEEditFleetWindow *window = openWindow();
  ASSERT_NE(nullptr, window);
  FWEPaneJobsWidget *jobs = jobsOf(window);
  ASSERT_TRUE(waitForWork([&] { return jobs->proxyModel()->rowCount() == 1; }));
  jobs->treeView()->expandAll();
  const QModelIndex priority = tableIndexOf(jobs, "S1", KxQQueueData::PRIORITY_COLUMN);
  ASSERT_TRUE(priority.isValid());
  FWEJobPriorityColumnDelegate *delegate = jobs->priorityDelegate();
  QStyleOptionViewItem option;
  auto edit = [&](int value)
  {
    std::unique_ptr<QWidget> editor(
        delegate->createEditor(jobs->treeView()->viewport(), option, priority));
    delegate->setEditorData(editor.get(), priority);
    auto *spin = qobject_cast<QSpinBox *>(editor.get());
    EXPECT_EQ(10, spin->value());
    spin->setValue(value);
    delegate->setModelData(editor.get(), jobs->proxyModel(), priority);
  };
  // The same value asks nothing.
  edit(10);
  EXPECT_FALSE(delegate->messageBox()->isVisible());
  {
    kxqtest::BoxAnswerer answer(QStringLiteral("Yes"));
    edit(15);
    ASSERT_TRUE(waitForWork([&] { return !answer.texts.isEmpty(); }));
    EXPECT_EQ("Change J1 > S1 priority from '10' to '15'?", answer.texts[0]);
  }
  ASSERT_TRUE(
      waitForWork([&] { return jobs->queueData()->findJobSegment("S1")->priority() == 15; }));
  // The server keeps the change on its own thread: waited for, not raced.
  EXPECT_TRUE(waitForWork([&] { return queue->segments()[0].priority == 15; }));

  // A goal that differs only in letter case asks nothing.
  const QModelIndex goal = tableIndexOf(jobs, "S1", KxQQueueData::GOAL_NAME_COLUMN);
  QComboBox combo;
  combo.addItem("dock7");
  jobs->goalDelegate()->setModelData(&combo, jobs->proxyModel(), goal);
  EXPECT_FALSE(jobs->goalDelegate()->messageBox()->isVisible());

  // A refusal shows the failure picture; Ok acknowledges it.
  queue->setModifyRefusal(3);
  {
    kxqtest::BoxAnswerer answer(QStringLiteral("Yes"));
    std::unique_ptr<QWidget> editor(
        delegate->createEditor(jobs->treeView()->viewport(), option, priority));
    delegate->setEditorData(editor.get(), priority);
    qobject_cast<QSpinBox *>(editor.get())->setValue(25);
    delegate->setModelData(editor.get(), jobs->proxyModel(), priority);
    ASSERT_TRUE(waitForWork([&] { return !answer.texts.isEmpty(); }));
  }
  const QModelIndex icon = tableIndexOf(jobs, "S1", KxQQueueData::ICON_COLUMN);
  FWEJobIconColumnDelegate *icons = jobs->iconDelegate();
  ASSERT_TRUE(waitForWork([&] { return icons->pictureFile(icon) == "box_failure.png"; }));
  {
    kxqtest::BoxAnswerer answer(QStringLiteral("OK"));
    icons->showFailureReason(icon);
    ASSERT_TRUE(waitForWork([&] { return !answer.texts.isEmpty(); }));
    EXPECT_TRUE(answer.texts[0].startsWith("The job segment 'S1' could not be modified"));
  }
  ASSERT_TRUE(waitForWork([&] { return icons->pictureFile(icon) == "pending_pickup.png"; }));

  // Each new queue binding replaces the delegate's box: none is left over.
  QPointer<QMessageBox> first = delegate->messageBox();
  delegate->setQueueData(jobs->queueData());
  EXPECT_TRUE(first.isNull());
  EXPECT_NE(nullptr, delegate->messageBox());
}

TEST_F(FWEFleetWindowTest, AddJobComposesSendsAndKeepsAHistory)
{
  ASSERT_TRUE(connectFleet({}));
  FWEEditFleetWindow *window = openWindow();
  ASSERT_NE(nullptr, window);
  FWEPaneJobsWidget *jobs = jobsOf(window);
  ASSERT_NE(nullptr, jobs);
  // An empty queue: five "-" and a total of 0.
  FWEJobsDashboardWidget *dashboard = window->jobsPane()->jobsDashboard();
  for (const char *stem : {"interrupted", "cancelled", "inProgress", "pending", "completed"})
    EXPECT_EQ("-", dashboard->countLabel(stem)->text()) << stem;
  EXPECT_EQ("0", dashboard->countLabel("totalJobs")->text());

  FWEPaneJobsAddDialog *dialog = jobs->addDialog();
  ASSERT_NE(nullptr, dialog);
  KxQMapData goals(QStringLiteral("goals.map"), nullptr);
  dialog->setMapData(&goals);
  dialog->doNotCloseCheckBox()->setChecked(true);
  ASSERT_EQ(1, dialog->jobModel()->rowCount());
  auto setGoal = [&](int row, const QString &name)
  {
    QComboBox combo;
    combo.addItem(name);
    dialog->goalDelegate()->setModelData(
        &combo, dialog->jobModel(), dialog->jobModel()->index(row, KxQQueueData::GOAL_NAME_COLUMN));
  };
  setGoal(0, "Dock7");
  dialog->addDropoff();
  setGoal(1, "Line3");
  dialog->jobIdEdit()->setText("J7");
  EXPECT_EQ("queueMulti 2 2 Dock7 pickup 10 Line3 dropoff 20 J7", dialog->commandLabel()->text());
  ASSERT_TRUE(dialog->submitButton()->isEnabled());
  dialog->submitButton()->click();
  ASSERT_TRUE(waitForWork(
      [&] { return !fleetBodies(fleet->central(), "queueMultiGoalTwoArgPer").empty(); }));
  const auto bodies = fleetBodies(fleet->central(), "queueMultiGoalTwoArgPer");
  EXPECT_TRUE(fleetBodyHas(bodies[0], "Dock7") && fleetBodyHas(bodies[0], "Line3") &&
              fleetBodyHas(bodies[0], "J7"));
  ASSERT_TRUE(waitForWork([&] { return jobs->queueData()->findJob("J7") != nullptr; }));

  // Ten different submissions keep nine behind "<New>"; a repeat moves up.
  for (int i = 1; i <= 10; ++i)
  {
    dialog->jobIdEdit()->setText(QString("K%1").arg(i));
    dialog->submitButton()->click();
  }
  EXPECT_EQ(10, dialog->historyBox()->count());
  EXPECT_EQ("<New>", dialog->historyBox()->itemText(0));
  EXPECT_TRUE(dialog->historyBox()->itemText(1).endsWith("K10"));
  dialog->jobIdEdit()->setText("K5");
  dialog->submitButton()->click();
  EXPECT_EQ(10, dialog->historyBox()->count());
  EXPECT_TRUE(dialog->historyBox()->itemText(1).endsWith("K5"));
  EXPECT_EQ(1, dialog->historyBox()->findText(dialog->commandLabel()->text()));

  // Ids stay unique after a removal in the middle; row 0 is never removed.
  dialog->historyBox()->setCurrentIndex(0);
  ASSERT_EQ(1, dialog->jobModel()->rowCount());
  dialog->addDropoff();
  dialog->addPickup();
  dialog->segmentsTable()->selectRow(1);
  dialog->removeSelectedSegment();
  dialog->addPickup();
  QStringList ids;
  for (int row = 0; row < dialog->jobModel()->rowCount(); ++row)
    ids << dialog->jobModel()->index(row, 0).data().toString();
  EXPECT_EQ(3, ids.size());
  EXPECT_EQ(3, QSet<QString>(ids.begin(), ids.end()).size()) << ids.join(",").toStdString();
  dialog->segmentsTable()->selectRow(0);
  EXPECT_FALSE(dialog->removeButton()->isEnabled());
  // Adding stops at 50 rows.
  while (dialog->addPickupButton()->isEnabled() && dialog->jobModel()->rowCount() < 60)
    dialog->addPickup();
  EXPECT_EQ(50, dialog->jobModel()->rowCount());
  EXPECT_FALSE(dialog->addDropoffButton()->isEnabled());
}

TEST_F(FWEFleetWindowTest, GridSelectionReachesMapJobsAndTheCurrentRobot)
{
  ASSERT_TRUE(connectFleet({fleetSegment("S1", "J1", "Dock7", "R1", 1, 1),
                            fleetSegment("S2", "J2", "Line3", "R2", 2, 1)}));
  FWEEditFleetWindow *window = openWindow();
  ASSERT_NE(nullptr, window);
  FWEPaneFleet *fleetPane = window->fleetPane();
  FWEPaneFleetRobotGrid *grid = fleetPane->robotGrid();
  FWEPaneJobsWidget *jobs = jobsOf(window);
  ASSERT_TRUE(
      waitForWork([&] { return grid->tileCount() == 3 && jobs->proxyModel()->rowCount() == 2; }));
  // Sorted by name.
  EXPECT_EQ("R1", grid->tileAt(0)->robotName());
  EXPECT_EQ("R3", grid->tileAt(2)->robotName());

  // A click on R2's tile selects R2 in the map and in the jobs, and makes
  // it the current robot.
  grid->listView()->setCurrentIndex(grid->proxyModel()->index(1, 0));
  flushEvents();
  const int r2 = KxQEnv::getIt()->subRobotId("R2", centralId);
  EXPECT_EQ("R2", fleetPane->selectedRobotName());
  EXPECT_EQ(r2, fleetPane->selectedRobotId());
  EXPECT_EQ(r2, KxQEnv::getIt()->currentRobotId());
  const QModelIndexList selected = jobs->treeView()->selectionModel()->selectedRows(0);
  ASSERT_FALSE(selected.isEmpty());
  EXPECT_EQ("R2", selected[0].sibling(selected[0].row(), KxQQueueData::ROBOT_NAME_COLUMN).data());
  // The active fleet window with a selected robot stops it on Esc.
  FWEMainWindow::getIt()->activateEditWindow(window);
  flushEvents();
  EXPECT_TRUE(KxQEscStopRobotFilter::getIt()->isInstalled());

  // A state filter that hides every tile; clearing it brings R2 back
  // selected. Rebuilds come once per turn, not per signal.
  const int rebuilds = grid->rebuildCount();
  grid->proxyModel()->setAcceptNoneFilter(2);
  grid->proxyModel()->setAcceptNoneFilter(3);
  flushEvents();
  EXPECT_EQ(rebuilds + 1, grid->rebuildCount());
  EXPECT_EQ(0, grid->tileCount());
  EXPECT_TRUE(grid->filterContainer()->isVisibleTo(grid));
  grid->resetFiltering();
  flushEvents();
  EXPECT_EQ(3, grid->tileCount());
  EXPECT_EQ("R2", grid->selectedRobotName());
  EXPECT_EQ(1, grid->listView()->currentIndex().row());

  // A robot that goes and comes back: the tiles of the others stay (R3's
  // moves up a row and back), each row shows its own robot.
  FWEPaneFleetRobotWidget *r1Tile = grid->tileAt(0);
  FWEPaneFleetRobotWidget *r3Tile = grid->tileAt(2);
  grid->proxyModel()->setRegExpFilter(1, QRegExp("R[13]"));
  flushEvents();
  ASSERT_EQ(2, grid->tileCount());
  EXPECT_EQ(r1Tile, grid->tileAt(0));
  EXPECT_EQ(r3Tile, grid->tileAt(1));
  EXPECT_EQ("R3", grid->tileAt(1)->robotName());
  grid->resetFiltering();
  flushEvents();
  ASSERT_EQ(3, grid->tileCount());
  EXPECT_EQ(r1Tile, grid->tileAt(0));
  ASSERT_NE(nullptr, grid->tileAt(1));
  EXPECT_EQ("R2", grid->tileAt(1)->robotName());
  EXPECT_EQ(r3Tile, grid->tileAt(2));
  EXPECT_EQ("R2", grid->selectedRobotName());
}

TEST_F(FWEFleetWindowTest, RobotsLiveOnTheirMapsAndAMapThatGoesTakesItsSceneAlong)
{
  ASSERT_TRUE(connectFleet({fleetSegment("S1", "J1", "Dock7", "R1", 1, 1),
                            fleetSegment("S2", "J2", "Line3", "R3", 1, 1)}));
  KxQEnv *env = KxQEnv::getIt();
  const int r1 = env->subRobotId("R1", centralId);
  const int r2 = env->subRobotId("R2", centralId);
  const int r3 = env->subRobotId("R3", centralId);
  // The robots behind the server are up before the window opens.
  ASSERT_TRUE(waitForWork(
      [&]
      {
        for (int id : {r1, r2, r3})
        {
          KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(id);
          if (toolkit == nullptr || !toolkit->isInit())
            return false;
        }
        return true;
      }));
  // Two maps: R1 and R2 on the hall, R3 on the yard.
  const std::vector<std::pair<int, QString>> places = {
      {r1, "hall.map"}, {r2, "hall.map"}, {r3, "yard.map"}};
  placeRobots(places);
  FWEEditFleetWindow *window = openWindow();
  ASSERT_NE(nullptr, window);
  FWEPaneFleet *fleetPane = window->fleetPane();
  // The pane follows the robots' maps as the environment reports them; a
  // map's scene and robot items are made when the map is first shown.
  ASSERT_TRUE(waitForWork(
      [&]
      {
        placeRobots(places);
        return fleetPane->mapNames().size() == 2 && fleetPane->currentMapName() == "hall.map" &&
               fleetPane->robotMapMgr("hall.map", r1) && fleetPane->robotMapMgr("hall.map", r2);
      }))
      << fleetPane->mapNames().join(',').toStdString();
  EXPECT_EQ(nullptr, fleetPane->robotMapMgr("hall.map", r3));

  // Selecting a robot on the other map brings that map into the view; a
  // job of R1 brings the hall back.
  fleetPane->setSelectedRobot("R3");
  EXPECT_EQ("yard.map", fleetPane->currentMapName());
  EXPECT_EQ("yard.map", fleetPane->mapView()->mapData()->mapId());
  EXPECT_NE(nullptr, fleetPane->robotMapMgr("yard.map", r3));
  EXPECT_EQ(nullptr, fleetPane->robotMapMgr("yard.map", r1));
  FWEPaneJobsWidget *jobs = jobsOf(window);
  ASSERT_TRUE(waitForWork([&] { return jobs->proxyModel()->rowCount() == 2; }));
  const QModelIndex j1 = tableIndexOf(jobs, "S1");
  jobs->treeView()->expandAll();
  jobs->treeView()->selectionModel()->select(j1, QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
  EXPECT_EQ("R1", fleetPane->selectedRobotName());
  EXPECT_EQ("hall.map", fleetPane->currentMapName());

  // Ctrl+Shift+D and Ctrl+Shift+L toggle the robots' items and labels; D
  // alone does nothing.
  FWEMapViewKeyRobotDetailsHandler keys(window, int(Qt::ControlModifier | Qt::ShiftModifier));
  const bool items = window->userPrefs()->isShowRobotItems();
  keys.handleKeyPressed(QString(), int(Qt::ControlModifier), Qt::Key_D);
  EXPECT_EQ(items, window->userPrefs()->isShowRobotItems());
  keys.handleKeyPressed(QString(), int(Qt::ControlModifier | Qt::ShiftModifier), Qt::Key_D);
  EXPECT_EQ(!items, window->userPrefs()->isShowRobotItems());
  const bool labels = window->userPrefs()->isShowRobotLabels();
  keys.handleKeyPressed(QString(), int(Qt::ControlModifier | Qt::ShiftModifier), Qt::Key_L);
  EXPECT_EQ(!labels, window->userPrefs()->isShowRobotLabels());

  // The hall's data goes while it is shown: its managers and scene go
  // first, the yard takes the view, and nothing refers to the old scene.
  QPointer<KxQRobotMapMgr> manager = fleetPane->robotMapMgr("hall.map", r1);
  ASSERT_TRUE(env->deleteMapData("hall.map"));
  flushEvents();
  EXPECT_TRUE(manager.isNull());
  EXPECT_EQ(QStringList({"yard.map"}), fleetPane->mapNames());
  EXPECT_EQ("yard.map", fleetPane->currentMapName());
  fleetPane->mapViewWidget()->repaint();
  flushEvents();

  // R3 leaves the yard and comes back in one turn, as the application runs
  // (a map without robots goes): the yard loads again before its old data
  // has gone, and the pane shows R3 on the new data.
  const bool wasAutoDelete = env->isAutoDeleteMapData();
  env->setAutoDeleteMapData(true);
  KxQMapData *oldYard = env->findMapData("yard.map");
  env->clearRobotMap(r3);
  placeRobots({{r3, "yard.map"}});
  KxQMapData *newYard = env->findMapData("yard.map");
  env->setAutoDeleteMapData(wasAutoDelete);
  ASSERT_NE(oldYard, newYard);
  emit KxQRobotToolkit::getIt(r3)->mapDataLoaded("yard.map", false);
  flushEvents();
  EXPECT_EQ(QStringList({"yard.map"}), fleetPane->mapNames());
  EXPECT_EQ("yard.map", fleetPane->currentMapName());
  EXPECT_EQ(newYard, fleetPane->mapView()->mapData());
  EXPECT_NE(nullptr, fleetPane->robotMapMgr("yard.map", r3));
  fleetPane->mapViewWidget()->repaint();
  flushEvents();
}

TEST_F(FWEFleetWindowTest, TheSelectedRobotsDetailsAndPalettesFollowTheirButtons)
{
  // Robots that report their state: the status boxes take input once it is in.
  for (const char *name : {"R1", "R2"})
    fleet->robot(name).offer({"update"});
  ASSERT_TRUE(connectFleet({fleetSegment("S1", "J1", "Dock7", "R1", 1, 1)}));
  KxQEnv *env = KxQEnv::getIt();
  const int r1 = env->subRobotId("R1", centralId);
  const int r2 = env->subRobotId("R2", centralId);
  ASSERT_TRUE(waitForWork(
      [&]
      {
        for (int id : {r1, r2})
          if (KxQRobotToolkit::getIt(id) == nullptr || !KxQRobotToolkit::getIt(id)->isInit())
            return false;
        return true;
      }));
  const std::vector<std::pair<int, QString>> places = {{r1, "dock.map"}, {r2, "dock.map"}};
  placeRobots(places);
  FWEEditFleetWindow *window = openWindow();
  ASSERT_NE(nullptr, window);
  FWEMainWindow::getIt()->activateEditWindow(window);
  FWEPaneFleet *pane = window->fleetPane();
  ASSERT_TRUE(waitForWork(
      [&]
      {
        placeRobots(places);
        return pane->robotMapMgr("dock.map", r1) != nullptr &&
               pane->robotMapMgr("dock.map", r2) != nullptr;
      }));
  // The palettes float, hidden.
  ASSERT_NE(nullptr, pane->driveToolBar());
  ASSERT_NE(nullptr, pane->panPalette());
  EXPECT_TRUE(pane->driveToolBar()->isFloating());
  EXPECT_FALSE(pane->driveToolBar()->isVisible());
  EXPECT_FALSE(pane->panPalette()->isVisible());
  EXPECT_EQ(pane->mapView(), pane->panPalette()->mapView());
  EXPECT_NE(nullptr, pane->showInitialHandler()) << "the first fit is redone when shown";

  // Selecting R1 shows its status boxes and data store table under the map,
  // the robot actions, and gives the drive tool bar the robot.
  pane->setSelectedRobot("R1");
  KxQRobotToolkit *robot1 = KxQRobotToolkit::getIt(r1);
  ASSERT_TRUE(waitForWork(
      [&]
      {
        placeRobots(places);
        return pane->robotBox(0) != nullptr &&
               pane->robotBox(0)->robotData() == robot1->getRobotData();
      }));
  ASSERT_NE(nullptr, pane->statusContainer());
  EXPECT_TRUE(pane->statusContainer()->isVisibleTo(pane));
  EXPECT_EQ(robot1->getRobotData(), pane->robotBox(1)->robotData());
  ASSERT_NE(nullptr, pane->dataStoreTable());
  EXPECT_EQ(3, pane->bottomSplitter()->count());
  EXPECT_EQ(pane->mapViewWidget(), pane->bottomSplitter()->widget(0));
  EXPECT_TRUE(pane->toolBar()->isRobotActionsVisible());
  EXPECT_EQ(r1, pane->driveToolBar()->robotId());

  // The tool bar's pan button shows and hides the palette; closing the
  // palette releases the button.
  QAction *pan = pane->toolBar()->panPaletteAction();
  ASSERT_NE(nullptr, pan);
  auto *panButton = qobject_cast<QAbstractButton *>(pane->toolBar()->widgetForAction(pan));
  ASSERT_NE(nullptr, panButton);
  panButton->click();
  flushEvents();
  EXPECT_TRUE(pane->panPalette()->isVisible());
  pane->panPalette()->close();
  flushEvents();
  EXPECT_FALSE(pan->isChecked());

  // The Drive button opens the drive tool bar while the window is active;
  // closing the tool bar releases the button.
  QToolButton *drive = pane->toolBar()->driveButton();
  ASSERT_NE(nullptr, drive);
  drive->click();
  flushEvents();
  EXPECT_TRUE(pane->driveToolBar()->isVisible());
  // A picture of the main window with the pane's details, when asked for.
  const QString shot = qEnvironmentVariable("FW_FLEET_PANE_SHOT");
  if (!shot.isEmpty())
  {
    KxQEnv::getIt()->setIconPath(QStringLiteral(FW_EDITOR_SOURCE_DIR "/../../resources/icons/"));
    window->parentWidget()->resize(1100, 800);
    flushEvents();
    window->grab().save(shot);
    pane->driveToolBar()->grab().save(shot + ".drive.png");
  }
  pane->driveToolBar()->close();
  flushEvents();
  EXPECT_FALSE(drive->isChecked());

  // The extended status button: on, off (the default sizes, fixed height),
  // on again restores the sizes the extended status had; the setting
  // follows.
  KxQToolButton *extended = pane->robotBox(0)->extendedStatusButton();
  ASSERT_NE(nullptr, extended);
  ASSERT_TRUE(waitForWork([&] { return extended->isEnabled(); }));
  const bool wasExtended = extended->isChecked();
  if (wasExtended)
  {
    extended->click();
    flushEvents();
  }
  extended->click();
  flushEvents();
  EXPECT_TRUE(window->userPrefs()->isShowExtendedStatus());
  const QList<int> extendedSizes = pane->bottomSplitter()->sizes();
  extended->click();
  flushEvents();
  EXPECT_FALSE(window->userPrefs()->isShowExtendedStatus());
  EXPECT_EQ(QSizePolicy::Fixed, pane->robotBox(0)->sizePolicy().verticalPolicy());
  extended->click();
  flushEvents();
  EXPECT_TRUE(window->userPrefs()->isShowExtendedStatus());
  EXPECT_EQ(QSizePolicy::MinimumExpanding, pane->robotBox(0)->sizePolicy().verticalPolicy());
  EXPECT_EQ(extendedSizes, pane->bottomSplitter()->sizes());
  if (!wasExtended)
    extended->click();

  // Hiding the robot's details takes the boxes' data, the palettes and the
  // robot actions away.
  pane->setRobotItemsVisible(r1, false);
  flushEvents();
  EXPECT_FALSE(pane->statusContainer()->isVisibleTo(pane));
  EXPECT_EQ(nullptr, pane->robotBox(0)->robotData());
  EXPECT_FALSE(pane->driveToolBar()->isVisible());
  EXPECT_FALSE(pane->toolBar()->isRobotActionsVisible());
  // Selecting R2 shows its details in the same widgets.
  pane->setSelectedRobot("R2");
  EXPECT_TRUE(waitForWork(
      [&]
      {
        placeRobots(places);
        return pane->robotBox(0)->robotData() == KxQRobotToolkit::getIt(r2)->getRobotData();
      }));
  EXPECT_TRUE(pane->statusContainer()->isVisibleTo(pane));
  env->deleteMapData("dock.map");
  flushEvents();
}

TEST_F(FWEFleetWindowTest, AFilterKeepsTheExpandedJobsThatStayShown)
{
  ASSERT_TRUE(connectFleet({fleetSegment("S1", "J1", "Dock7", "R1", 1, 1),
                            fleetSegment("S2", "J1", "Line3", "R1", 1, 2, "S1"),
                            fleetSegment("S3", "J2", "Dock7", "R2", 2, 1),
                            fleetSegment("S4", "J2", "Line3", "R2", 2, 2, "S3"),
                            fleetSegment("S5", "J3", "Dock7", "R3", 1, 1),
                            fleetSegment("S6", "J3", "Line3", "R3", 1, 2, "S5")}));
  FWEEditFleetWindow *window = openWindow();
  ASSERT_NE(nullptr, window);
  FWEPaneJobsWidget *jobs = jobsOf(window);
  ASSERT_TRUE(waitForWork([&] { return jobs->proxyModel()->rowCount() == 3; }));
  QTreeView *tree = jobs->treeView();
  auto jobRow = [&](const QString &segmentId)
  {
    const QModelIndex segment = tableIndexOf(jobs, segmentId);
    return segment.parent().isValid() ? segment.parent() : segment;
  };
  tree->expand(jobRow("S1"));
  tree->expand(jobRow("S3"));
  // Only pending jobs: J2 goes, J1 stays expanded, J3 stays collapsed.
  jobs->proxyModel()->setRegExpFilter(
      KxQQueueData::JOB_SEGMENT_STATE_COLUMN,
      QRegExp(QStringLiteral("Pending"), Qt::CaseInsensitive, QRegExp::RegExp));
  flushEvents();
  EXPECT_EQ(2, jobs->proxyModel()->rowCount());
  EXPECT_TRUE(tree->isExpanded(jobRow("S1")));
  EXPECT_FALSE(tree->isExpanded(jobRow("S5")));
  // Back without the filter: J2 returns collapsed, J1 is still expanded.
  jobs->resetFiltering();
  flushEvents();
  EXPECT_EQ(3, jobs->proxyModel()->rowCount());
  EXPECT_TRUE(tree->isExpanded(jobRow("S1")));
  EXPECT_FALSE(tree->isExpanded(jobRow("S3")));
  EXPECT_FALSE(tree->isExpanded(jobRow("S5")));
}

namespace fwe_fleet_window_test
{
/// A central server whose list of robots the test fills.
class ListingToolkit : public kxqtest::FakeToolkit
{
public:
  ListingToolkit(int id, int robots) : kxqtest::FakeToolkit(id, "Hub", true, 0), list(id, nullptr)
  {
    for (int i = 1; i <= robots; ++i)
      list.append(KxQRobotServerInfo("127.0.0.1", 20000 + i, QString("R%1").arg(i)));
  }
  KxQSubRobotListData *getSubRobotListData() override { return &list; }
  KxQQueueData *getQueueData() override { return nullptr; }
  KxQSubRobotListData list;
};
} // namespace fwe_fleet_window_test

TEST_F(FWEFleetWindowTest, TheConnectToolBarsDisconnectClosesTheFleetsWindowsOnly)
{
  FWEMainWindow *main = FWEMainWindow::getIt();
  auto *bar = qobject_cast<FWEToolBarRobotServer *>(main->toolBar(0));
  ASSERT_NE(nullptr, bar);
  // A robot outside the fleet, and R3 once more on its own: a window of
  // another robot of a fleet robot's name is closed with the fleet's. R3
  // connects on its own first: connected after the fleet, it would take
  // the place of the fleet's R3, whose robot id then lasts only until its
  // shutdown ends, and the close would depend on how soon Disconnect comes.
  fwtest::RobotServer otherServer;
  fwtest::SimulatedRobot otherRobot(otherServer);
  otherServer.login().protocolVersion = "4VYQ";
  otherRobot.offer({"update"});
  ASSERT_TRUE(otherServer.start());
  struct Toolkits
  {
    // Before the other robot's server goes: a lost server is reconnected.
    ~Toolkits() { kxqtest::clearToolkits(); }
  } toolkits;
  FWEToolkitInitializer *initializer = FWEToolkitInitializer::getIt();
  const int otherId =
      initializer->connectToServer(KxQUserInfo("operator", "secret"),
                                   KxQRobotServerInfo("127.0.0.1", otherServer.port(), "Other"));
  const int aloneId = initializer->connectToServer(
      KxQUserInfo("operator", "secret"),
      KxQRobotServerInfo("127.0.0.1", fleet->server("R3").port(), "R3"));
  ASSERT_NE(0, otherId);
  ASSERT_NE(0, aloneId);
  ASSERT_TRUE(connectFleet({}));
  ASSERT_NE(aloneId, KxQEnv::getIt()->subRobotId(QStringLiteral("R3"), centralId));
  ASSERT_NE(nullptr, KxQRobotToolkit::getIt(aloneId)) << "the fleet's R3 took the place of R3's";

  QPointer<FWEEditWindow> fleetWindow = openWindow();
  QPointer<FWEEditWindow> r2Map = main->addNewRemoteEditWindow(QStringLiteral("R2"));
  QPointer<FWEEditWindow> aloneMap = main->addNewRemoteEditWindow(QStringLiteral("R3"));
  QPointer<FWEEditWindow> otherMap = main->addNewRemoteEditWindow(QStringLiteral("Other"));
  ASSERT_FALSE(fleetWindow.isNull() || r2Map.isNull() || aloneMap.isNull() || otherMap.isNull());
  const int r2 = KxQEnv::getIt()->subRobotId("R2", centralId);
  ASSERT_TRUE(waitForWork(
      [&]
      {
        return bar->hasTargetWindow(centralId, FWEFileFormats::UNKNOWN_TARGET) &&
               bar->hasTargetWindow(r2, FWEFileFormats::MAP_TARGET) &&
               bar->hasTargetWindow(aloneId, FWEFileFormats::MAP_TARGET) &&
               bar->hasTargetWindow(otherId, FWEFileFormats::MAP_TARGET);
      }));
  // The user works in the fleet window: the fleet is the current robot.
  main->activateEditWindow(fleetWindow);
  ASSERT_TRUE(waitForWork([&] { return bar->currentRobotId() == centralId; }));
  EXPECT_EQ(QStringLiteral("Central"), bar->serverComboBox()->currentText());

  bar->connectButton()->click();
  ASSERT_TRUE(
      waitForWork([&] { return fleetWindow.isNull() && r2Map.isNull() && aloneMap.isNull(); }));
  ASSERT_TRUE(waitForWork(
      [&]
      {
        KxQRobotToolkit *central = KxQRobotToolkit::getIt(centralId);
        return central == nullptr || central->isShuttingDown();
      }));
  EXPECT_FALSE(otherMap.isNull() || otherMap->isClosing());
  EXPECT_TRUE(KxQRobotToolkit::getIt(otherId) != nullptr &&
              KxQRobotToolkit::getIt(otherId)->isConnected());
  // The window left is the active one, and its robot the current one.
  ASSERT_TRUE(waitForWork([&] { return bar->currentRobotId() == otherId; }));
  EXPECT_EQ(QStringLiteral("Other"), bar->serverComboBox()->currentText());
  EXPECT_EQ(QStringLiteral("Dis&connect"), bar->connectButton()->text());
  EXPECT_EQ(KxQ::plainToolTip(QStringLiteral("Close Other's windows and disconnect")),
            bar->connectButton()->toolTip());
  // The fleet's name names no robot any more.
  bar->serverComboBox()->setEditText(QStringLiteral("Central"));
  EXPECT_EQ(0, bar->currentRobotId());
  EXPECT_EQ(QStringLiteral("&Connect"), bar->connectButton()->text());
  bar->serverComboBox()->setEditText(QString());
}

TEST_F(FWEFleetWindowTest, AFleetWindowsTilesGoBeforeTheWindowAndAreNotRemadeMeanwhile)
{
  // A central server listing many robots it does not connect.
  const int hubId = KxQEnv::getIt()->nextRobotId();
  KxQRobotToolkit::setIt(new ListingToolkit(hubId, 400));
  FWEMainWindow *main = FWEMainWindow::getIt();
  QPointer<FWEEditWindow> window =
      main->addRemoteEditSpecialWindow(QStringLiteral("Hub"), FWEFileFormats::FLEET_FORMAT);
  auto *fleetWindow = qobject_cast<FWEEditFleetWindow *>(window.data());
  ASSERT_NE(nullptr, fleetWindow);
  QPointer<FWEPaneFleetRobotGrid> grid = fleetWindow->fleetPane()->robotGrid();
  ASSERT_TRUE(waitForWork([&] { return grid->tileCount() == 400; }));

  // Released tiles are not made again by a change, until they are kept.
  const int rebuilds = grid->rebuildCount();
  while (!grid->releaseTiles())
    flushEvents();
  grid->proxyModel()->setRegExpFilter(1, QRegExp("R1"));
  flushEvents();
  EXPECT_EQ(rebuilds, grid->rebuildCount());
  EXPECT_EQ(nullptr, grid->tileAt(0));
  EXPECT_FALSE(grid->gridContainer()->isVisibleTo(grid));
  grid->resetFiltering();
  grid->keepTiles();
  ASSERT_TRUE(waitForWork([&] { return grid->tileCount() == 400; }));
  EXPECT_TRUE(grid->gridContainer()->isVisibleTo(grid));
  EXPECT_EQ(QStringLiteral("R1"), grid->tileAt(0)->robotName());

  // Closed as a user closes it: the tiles go (a slice at a time) while the
  // window stays, then the window.
  int tilesAtClose = -1;
  QObject::connect(window.data(), &FWEEditWindow::aboutToClose, grid.data(),
                   [&]
                   {
                     tilesAtClose = 0;
                     for (int row = 0; row < grid->proxyModel()->rowCount(); ++row)
                       tilesAtClose += grid->tileAt(row) != nullptr ? 1 : 0;
                   });
  main->subWindowOf(window)->close();
  ASSERT_TRUE(waitForWork([&] { return window.isNull(); }));
  EXPECT_EQ(0, tilesAtClose);
  EXPECT_TRUE(fwetest::openEditWindows().isEmpty());
}

TEST_F(FWEFleetWindowTest, AGridBuiltInSlicesEndsWithEveryRobotsTileInOrderAndLaidOut)
{
  // Forty robots, five tiles a slice: while it is built R12 (a tile made
  // in the first slice), R9 (one still to make) go and R0, R55 arrive.
  const int hubId = KxQEnv::getIt()->nextRobotId();
  auto *hub = new ListingToolkit(hubId, 40);
  hub->list.setInitialized(true);
  KxQRobotToolkit::setIt(hub);
  FWEMainWindow *main = FWEMainWindow::getIt();
  QPointer<FWEEditWindow> window =
      main->addRemoteEditSpecialWindow(QStringLiteral("Hub"), FWEFileFormats::FLEET_FORMAT);
  auto *fleetWindow = qobject_cast<FWEEditFleetWindow *>(window.data());
  ASSERT_NE(nullptr, fleetWindow);
  QPointer<FWEPaneFleetRobotGrid> grid = fleetWindow->fleetPane()->robotGrid();
  int slices = 0;
  grid->setSliceHook(5,
                     [&]
                     {
                       if (++slices != 1)
                         return;
                       const auto robot = [](const char *name, int port)
                       { return KxQRobotServerInfo("127.0.0.1", port, QString::fromLatin1(name)); };
                       ASSERT_NE(nullptr, grid->tileAt(3));
                       EXPECT_EQ(QStringLiteral("R12"), grid->tileAt(3)->robotName());
                       hub->list.remove(robot("R12", 20012));
                       hub->list.remove(robot("R9", 20009));
                       hub->list.append(robot("R0", 20100));
                       hub->list.append(robot("R55", 20101));
                     });
  QStringList expected;
  for (int i = 0; i <= 40; ++i)
    if (i != 12 && i != 9)
      expected << QString("R%1").arg(i);
  expected << QStringLiteral("R55");
  expected.sort();
  ASSERT_TRUE(waitForWork(
      [&]
      {
        // The fleet is bound in a turn after the window's.
        return grid->proxyModel() != nullptr && grid->proxyModel()->rowCount() == expected.size() &&
               grid->tileCount() == expected.size() && !grid->isLayoutPending();
      }));
  flushEvents();
  EXPECT_GE(slices, 7);
  QListView *view = grid->listView();
  QStringList shown;
  for (int row = 0; row < grid->proxyModel()->rowCount(); ++row)
  {
    FWEPaneFleetRobotWidget *tile = grid->tileAt(row);
    ASSERT_NE(nullptr, tile) << row;
    shown << tile->robotName();
    // Every item holds its tile.
    const QRect item = view->visualRect(grid->proxyModel()->index(row, 0));
    EXPECT_GE(item.width(), tile->sizeHint().width()) << row;
    EXPECT_GE(item.height(), tile->sizeHint().height()) << row;
  }
  EXPECT_EQ(expected, shown);
  grid->setSliceHook(0, nullptr);
  main->subWindowOf(window)->close();
  EXPECT_TRUE(waitForWork([&] { return window.isNull(); }));
}

TEST_F(FWEFleetWindowTest, ATilesStatusFollowsItsRobotAndIsElidedAgainAtANewWidth)
{
  // A robot that sends its status.
  fleet->list(fleet->startRobot("R4", {"identSetConnectionID", "update"}));
  robotNames.push_back("R4");
  ASSERT_TRUE(connectFleet({}));
  FWEEditFleetWindow *window = openWindow();
  ASSERT_NE(nullptr, window);
  FWEPaneFleetRobotGrid *grid = window->fleetPane()->robotGrid();
  ASSERT_TRUE(waitForWork([&] { return grid->tileCount() == 4 && !grid->isLayoutPending(); }));
  FWEPaneFleetRobotWidget *tile = grid->tileAt(3);
  ASSERT_NE(nullptr, tile);
  ASSERT_EQ(QStringLiteral("R4"), tile->robotName());
  auto *status = tile->findChild<QLabel *>(QStringLiteral("statusLabel"));
  ASSERT_NE(nullptr, status);
  // The status shown, as the grid's Show Details menu shows it.
  if ((grid->showDetailsBits() & 1) == 0)
    grid->showDetailsActions().value(1)->trigger();
  flushEvents();
  ASSERT_TRUE(status->isVisibleTo(tile));
  const QString text = QStringLiteral("Driving to the far end of the long north aisle");
  const auto elided = [&]
  { return status->fontMetrics().elidedText(text, Qt::ElideRight, status->width()); };
  fleet->robot("R4").change([&](fwtest::SimulatedRobot::State &state)
                            { state.status = text.toStdString(); });
  ASSERT_TRUE(waitForWork([&] { return status->text() == elided(); }))
      << status->text().toStdString();
  EXPECT_NE(text, status->text());
  EXPECT_EQ(KxQ::plainToolTip(text), status->toolTip());
  // The same text at another width, as the view lays the tile out again.
  const QString narrow = status->text();
  tile->resize(tile->width() + 200, tile->height());
  EXPECT_EQ(elided(), status->text());
  EXPECT_NE(narrow, status->text());
}

TEST(FWEDashboardsTest, ARobotsDashboardSqueezedToItsLeastWidthShowsEveryCountWhole)
{
  const QString iconPath = KxQEnv::getIt()->iconPath();
  KxQEnv::getIt()->setIconPath(QStringLiteral(FW_EDITOR_SOURCE_DIR "/../../resources/icons/"));
  for (int robots : {7, 1000})
  {
    KxQRobotToolkit::setIt(new fwe_fleet_window_test::ListingToolkit(61, robots));
    {
      QWidget window;
      auto *layout = new QHBoxLayout(&window);
      auto *dashboard = new FWERobotsDashboardWidget(nullptr, &window);
      layout->addWidget(dashboard);
      dashboard->setRobotId(61);
      window.show();
      window.resize(window.minimumSizeHint().width(), 60);
      flushEvents();
      QLabel *total = dashboard->countLabel("totalRobots");
      EXPECT_EQ(QString::number(robots), total->text());
      EXPECT_GE(total->width(), total->sizeHint().width()) << robots;
      EXPECT_GE(total->width(), total->fontMetrics().horizontalAdvance(total->text())) << robots;
      // Icons set again keep a count whole.
      dashboard->setupIcons();
      flushEvents();
      EXPECT_GE(total->width(), total->fontMetrics().horizontalAdvance(total->text())) << robots;
    }
    kxqtest::clearToolkits();
  }
  KxQEnv::getIt()->setIconPath(iconPath);
}
