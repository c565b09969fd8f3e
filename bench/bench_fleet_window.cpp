// The fleet window over a large queue: a fleet server with 50 robots and
// 10,000 jobs of 2 segments each in a fixture process of its own. Recorded:
// the time from opening the window until its jobs table shows every job
// (and until every job is expanded), the time to sort by Goal and by Queued
// through a click on the header, to apply a state and a robot-name filter,
// and the longest GUI-thread stall (lateness of a 10 ms timer) over each of
// these and over 60 s of 200 queue updates a second (FW_FLEET_SECONDS
// overrides the length) with the table sorted and filtered.
//
// And a fleet server with 1,000 robots (in a fixture process, a server
// each) whose fleet window shows a tile per robot: the GUI thread's longest
// stall from the login until the window's first layout of its tiles
// (setup_longest_stall_ms; listed_ms until every robot is set up,
// first_layout_ms from the window's opening), while the window stays open
// on the live robots for 10 s (FW_FLEET_LIVE_SECONDS overrides), and from
// the connect tool bar's Disconnect until the window, the toolkits and
// their connections are gone (longest_stall_ms); then, connected again,
// from File > Exit until the main window has closed (quit_ms), until the
// environment's shutdown begins (quit_windows_ms), and until the
// application's process has ended (quit_process_ms: the application runs
// in a process of its own, this one serving its fleet). With FW_STALL_STACKS
// set, the GUI thread's stacks in each stall are printed (see
// KxQStallSteps.h).

#include "BenchSupport.h"

#include "FWEClient/FWEToolkitInitializer.h"
#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWECore/FWEditorMain.h"
#include "FWEFleet/FWEEditFleetWindow.h"
#include "FWEFleet/FWEPaneFleet.h"
#include "FWEFleet/FWEPaneFleetRobotGrid.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEFleet/FWEPaneJobs.h"
#include "FWEGui/FWEToolBarRobotServer.h"
#include "FWEPortalis/FWEWebEngineContext.h"
#include "KxQClient/KxQClientBaseManager.h"
#include "KxQCore/KxQDataProducer.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQToolButton.h"
#include "KxQGui/KxQPseudoTabWidget.h"
#include "KxQRobot/KxQQueueData.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQSubRobotListData.h"
#include "KxQRobot/KxQUserInfo.h"
#include "KxQTree/KxQJobTreeProxyModel.h"
#include "platform/KxDescriptorLimit.h"

#include "fwtesting/SimulatedFleet.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQStallMonitor.h"
#include "fwtesting/qt/KxQStallSteps.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace
{
const int ROBOTS = 50;
const int JOBS = 10000;
const int SEGMENTS = 2;
const int UPDATES_PER_SECOND = 200;

fwtest::TempDir *ourBenchDir = nullptr;

/// Pumps events until done() or the time limit; whether done() came.
bool pumpUntil(const std::function<bool()> &done, int limitMs)
{
  QElapsedTimer clock;
  clock.start();
  while (!done())
  {
    if (clock.elapsed() > limitMs)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

/// Pumps what is pending now and paints the window (as the screen would).
void settle(QWidget *window)
{
  for (int i = 0; i < 3; ++i)
    QCoreApplication::processEvents();
  window->repaint();
}

/// A click of the header on a column, through the header's own events.
void clickHeader(QTreeView *tree, int column)
{
  QHeaderView *header = tree->header();
  const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                  header->height() / 2);
  const QPoint global = header->viewport()->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(header->viewport(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(header->viewport(), &release);
}

/// The stall figures of one phase.
struct Phase
{
  const char *name;
  double ms;
  double stallMs;
};

class Recorder
{
public:
  /// Times work (and the paint after it) with the stall monitor running.
  double run(const char *name, QWidget *window, const std::function<void()> &work)
  {
    kxqtest::StallMonitor monitor;
    monitor.start();
    QElapsedTimer clock;
    clock.start();
    work();
    settle(window);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    monitor.stop();
    add(name, ms, monitor.longestGapMs());
    return ms;
  }

  void add(const char *name, double ms, double gapMs)
  {
    // Lateness of the 10 ms tick: the gap beyond its period.
    const double late = std::max(0.0, gapMs - kxqtest::StallMonitor::TICK_MSEC);
    myPhases.push_back({name, ms, late});
    myLongest = std::max(myLongest, late);
    std::printf("  %-28s %9.1f ms   longest stall %7.1f ms\n", name, ms, late);
    std::fflush(stdout);
  }

  double longest() const { return myLongest; }
  const std::vector<Phase> &phases() const { return myPhases; }

private:
  std::vector<Phase> myPhases;
  double myLongest = 0;
};

int queueJobs(int centralId)
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(centralId);
  KxQQueueData *queue = toolkit != nullptr ? toolkit->getQueueData() : nullptr;
  return queue != nullptr ? queue->rowCount() : 0;
}

int initialisedRobots(int centralId)
{
  KxQEnv *env = KxQEnv::getIt();
  int count = 0;
  for (int i = 1; i <= ROBOTS; ++i)
  {
    const int id = env->subRobotId(QString("R%1").arg(i), centralId);
    KxQRobotToolkit *toolkit = id != 0 ? env->getRobotToolkit(id) : nullptr;
    count += toolkit != nullptr && toolkit->isInit() ? 1 : 0;
  }
  return count;
}

void BM_FleetWindow(benchmark::State &state)
{
  const char *secondsText = std::getenv("FW_FLEET_SECONDS");
  const int seconds = secondsText != nullptr ? std::max(1, std::atoi(secondsText)) : 60;
  for (auto _ : state)
  {
    fwbench::FixtureProcess fixture;
    if (!fixture.start("fw_fleet_queue_fixture",
                       {std::to_string(ROBOTS), std::to_string(JOBS), std::to_string(SEGMENTS)}))
    {
      state.SkipWithError("the fleet fixture did not start");
      return;
    }
    const std::vector<int> ports = fwbench::readPorts(fixture);
    if (ports.size() != 1)
    {
      state.SkipWithError("the fleet fixture gave no port");
      return;
    }
    FWEMainWindow *mainWindow = FWEMainWindow::getIt();
    mainWindow->resize(1400, 1000);
    mainWindow->show();
    std::printf("\n%d robots, %d jobs of %d segments\n", ROBOTS, JOBS, SEGMENTS);
    Recorder recorder;

    // Connecting: the queue and every robot arrive.
    kxqtest::StallMonitor connectMonitor;
    connectMonitor.start();
    QElapsedTimer clock;
    clock.start();
    const int centralId = FWEToolkitInitializer::getIt()->connectToServer(
        KxQUserInfo("operator", "secret"), KxQRobotServerInfo("127.0.0.1", ports[0], "Central"));
    // The queue comes twice: once while the toolkit starts, then again when
    // its start-up completes (production paused, then resumed). It is in
    // when it holds every job and no row has come or gone for two seconds.
    QElapsedTimer sinceChange;
    sinceChange.start();
    QObject queueWatch;
    bool isWatching = false;
    auto watchQueue = [&]
    {
      KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(centralId);
      KxQQueueData *data = toolkit != nullptr ? toolkit->getQueueData() : nullptr;
      if (isWatching || data == nullptr)
        return;
      isWatching = true;
      for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        QObject::connect(data, signal, &queueWatch, [&] { sinceChange.restart(); });
    };
    QElapsedTimer sinceReport;
    sinceReport.start();
    const bool isConnected =
        centralId != 0 &&
        pumpUntil(
            [&]
            {
              watchQueue();
              const int jobsHere = queueJobs(centralId);
              const int robotsHere = initialisedRobots(centralId);
              if (sinceReport.elapsed() > 10000)
              {
                std::printf("  connecting: %d jobs, %d robots\n", jobsHere, robotsHere);
                std::fflush(stdout);
                sinceReport.restart();
              }
              return jobsHere == JOBS && robotsHere == ROBOTS &&
                     KxQRobotToolkit::getIt(centralId)->getQueueData()->isInitialized() &&
                     sinceChange.elapsed() > 2000;
            },
            300000);
    connectMonitor.stop();
    recorder.add("connect, queue and robots", double(clock.elapsed() - 2000),
                 connectMonitor.longestGapMs());
    if (!isConnected)
    {
      state.SkipWithError("the queue or the robots did not arrive");
      return;
    }

    // The window opens on its jobs table. A queue nobody watched has paused
    // (production on demand): the window's table asks for it again, and
    // the table is whole once that download is in.
    KxQQueueData *queue = KxQRobotToolkit::getIt(centralId)->getQueueData();
    auto *producer = qobject_cast<KxQDataProducer *>(queue->producer());
    const bool isRefetched = producer != nullptr && producer->isPaused();
    bool isCleared = false;
    const QMetaObject::Connection clearWatch =
        QObject::connect(queue, &QAbstractItemModel::rowsRemoved, mainWindow,
                         [&](const QModelIndex &parent, int, int)
                         {
                           if (!parent.isValid() && queue->rowCount() == 0)
                             isCleared = true;
                         });
    FWEEditFleetWindow *window = nullptr;
    FWEPaneJobsWidget *jobs = nullptr;
    const double showMs = recorder.run(
        "show jobs table", mainWindow,
        [&]
        {
          window = qobject_cast<FWEEditFleetWindow *>(mainWindow->addRemoteEditSpecialWindow(
              QStringLiteral("Central"), FWEFileFormats::FLEET_FORMAT));
          if (window == nullptr)
            return;
          window->show();
          if (window->tabWidget() != nullptr)
            window->tabWidget()->setCurrentIndex(0);
          pumpUntil(
              [&]
              {
                jobs = window->jobsPane() != nullptr ? window->jobsPane()->jobsWidget() : nullptr;
                return jobs != nullptr && jobs->proxyModel() != nullptr &&
                       (isCleared || !isRefetched) && queue->isInitialized() &&
                       jobs->proxyModel()->rowCount() == JOBS;
              },
              120000);
        });
    QObject::disconnect(clearWatch);
    if (jobs == nullptr || jobs->proxyModel()->rowCount() != JOBS)
    {
      std::printf("  no jobs table: window %s, %d rows shown, %d in the queue\n",
                  window != nullptr ? "open" : "not open",
                  jobs != nullptr ? jobs->proxyModel()->rowCount() : -1, queueJobs(centralId));
      state.SkipWithError("the jobs table did not show every job");
      return;
    }
    QTreeView *tree = jobs->treeView();
    KxQJobTreeProxyModel *proxy = jobs->proxyModel();
    const double expandMs =
        recorder.run("expand every job", mainWindow,
                     [&] { QMetaObject::invokeMethod(jobs, "onExpandClicked"); });
    const double goalMs = recorder.run("sort by Goal", mainWindow,
                                       [&] { clickHeader(tree, KxQQueueData::GOAL_NAME_COLUMN); });
    const double queuedMs = recorder.run(
        "sort by Queued", mainWindow, [&] { clickHeader(tree, KxQQueueData::TIME_QUEUED_COLUMN); });
    int shownByState = 0;
    const double stateMs =
        recorder.run("state filter", mainWindow,
                     [&]
                     {
                       proxy->setRegExpFilter(KxQQueueData::JOB_SEGMENT_STATE_COLUMN,
                                              QRegExp(QStringLiteral("Pending|In Progress"),
                                                      Qt::CaseInsensitive, QRegExp::RegExp));
                       shownByState = proxy->rowCount();
                     });
    int shownByRobot = 0;
    const double robotMs =
        recorder.run("robot-name filter", mainWindow,
                     [&]
                     {
                       proxy->setRegExpFilter(
                           KxQQueueData::ROBOT_NAME_COLUMN,
                           QRegExp(QStringLiteral("R7"), Qt::CaseInsensitive, QRegExp::Wildcard));
                       shownByRobot = proxy->rowCount();
                     });
    const double clearMs =
        recorder.run("clear filters", mainWindow, [&] { proxy->clearAllFilters(); });

    // Queue updates with the table sorted by Queued and filtered by state.
    proxy->setRegExpFilter(
        KxQQueueData::JOB_SEGMENT_STATE_COLUMN,
        QRegExp(QStringLiteral("Pending|In Progress"), Qt::CaseInsensitive, QRegExp::RegExp));
    settle(mainWindow);
    std::atomic<bool> isDone{false};
    std::atomic<long> changed{0};
    fixture.writeLine("UPDATES " + std::to_string(UPDATES_PER_SECOND) + " " +
                      std::to_string(seconds));
    std::thread reader(
        [&]
        {
          const std::string line = fixture.readLine();
          if (line.compare(0, 5, "DONE ") == 0)
            changed = std::atol(line.c_str() + 5);
          isDone = true;
        });
    kxqtest::StallMonitor updateMonitor;
    updateMonitor.start();
    clock.restart();
    pumpUntil([&] { return isDone.load(); }, (seconds + 60) * 1000);
    // What is still on its way arrives.
    pumpUntil([&] { return false; }, 500);
    updateMonitor.stop();
    reader.join();
    char updatesName[64];
    std::snprintf(updatesName, sizeof(updatesName), "%d s of %d updates/s", seconds,
                  UPDATES_PER_SECOND);
    recorder.add(updatesName, double(clock.elapsed()), updateMonitor.longestGapMs());

    std::printf("  the window %s the queue again\n", isRefetched ? "downloaded" : "kept");
    std::printf("  shown: %d jobs, %d by state, %d by robot; %ld segment changes sent; %d "
                "stalls over 50 ms in the updates\n",
                JOBS, shownByState, shownByRobot, long(changed), updateMonitor.stallCount());
    state.counters["show_jobs_table_ms"] = showMs;
    state.counters["expand_all_ms"] = expandMs;
    state.counters["sort_goal_ms"] = goalMs;
    state.counters["sort_queued_ms"] = queuedMs;
    state.counters["state_filter_ms"] = stateMs;
    state.counters["robot_filter_ms"] = robotMs;
    state.counters["clear_filters_ms"] = clearMs;
    state.counters["updates_stall_ms"] = recorder.phases().back().stallMs;
    state.counters["stalls_over_50ms_in_updates"] = updateMonitor.stallCount();
    state.counters["longest_stall_ms"] = recorder.longest();
    state.counters["segment_changes"] = double(long(changed));

    window->close();
    QCoreApplication::processEvents();
    kxqtest::clearToolkits();
    QCoreApplication::processEvents();
    fixture.stop();
  }
}
BENCHMARK(BM_FleetWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

/// The robots of a fleet, each in a fixture process's server of its own,
/// and the fleet server that lists them.
struct Fleet
{
  fwbench::FixtureProcess robots;
  std::unique_ptr<fwtest::SimulatedFleet> server;
};

bool startFleet(Fleet *fleet, int count)
{
  if (!fleet->robots.start("fw_fleet_fixture",
                           {std::to_string(count), "1000", "",
                            "update,identSetConnectionID,listCommands,getMapCategoryList", "",
                            "4VYQ"}))
    return false;
  const std::vector<int> ports = fwbench::readPorts(fleet->robots);
  if (int(ports.size()) != count)
    return false;
  fleet->server.reset(new fwtest::SimulatedFleet({"identGetConnectionID", "update"}));
  for (int i = 0; i < count; ++i)
  {
    fwtest::SimulatedFleet::Entry entry;
    entry.port = uint16_t(ports[size_t(i)]);
    entry.robotName = "F" + std::to_string(i + 1);
    fleet->server->list(entry);
  }
  // A packet holds some 900 robots: the list comes in several.
  fleet->server->setListPacketSize(250);
  return fleet->server->startCentral();
}

FWEToolBarRobotServer *connectToolBar()
{
  return qobject_cast<FWEToolBarRobotServer *>(FWEMainWindow::getIt()->toolBar(0));
}

FWEPaneFleetRobotGrid *robotGrid(FWEEditFleetWindow *window)
{
  FWEPaneFleet *pane = window != nullptr ? window->fleetPane() : nullptr;
  return pane != nullptr ? pane->robotGrid() : nullptr;
}

/// Waits for events until done() or the time limit, as the application's
/// own loop does (the stall monitor's timer wakes it): a loop of the timed
/// processEvents keeps the GUI thread busy, which under load made it wait
/// for a processor when its events came.
bool waitUntil(const std::function<bool()> &done, int limitMs)
{
  QElapsedTimer clock;
  clock.start();
  while (!done())
  {
    if (clock.elapsed() > limitMs)
      return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

/// What a fleet's set-up measured: from the login until every robot is
/// listed and set up, then from opening the fleet window until its first
/// layout of a tile per robot (and its paints after it); the GUI thread's
/// longest stall over the whole.
struct SetUp
{
  double listedMs = -1;
  double firstLayoutMs = -1;
  double longestStallMs = 0;
  double stallCpuMs = 0;
  int stallsOver50 = 0;
};

/// The most GUI-thread processor time in any stall over 50 ms: under load a
/// stall's wall time is mostly the thread waiting for a processor.
double busiestStallMs(const kxqtest::StallMonitor &monitor)
{
  double cpu = 0;
  for (const kxqtest::StallMonitor::Stall &stall : monitor.stalls())
    cpu = std::max(cpu, stall.cpuMs);
  return cpu;
}

/// How long the application is watched once a fleet has gone: it frees
/// unused memory 5 s after the toolkits' deletion.
const int AFTER_DISCONNECT_MSEC = 6000;

/// Whether the grid shows a tile per robot, laid out.
bool isLaidOut(FWEPaneFleetRobotGrid *grid, int count)
{
  return grid != nullptr && grid->tileCount() == count && !grid->isLayoutPending();
}

/// Connects the fleet server, waits for every robot, makes the fleet the
/// connect tool bar's current robot and opens its fleet window on a tile per
/// robot, the GUI thread watched throughout. The window, or null.
FWEEditFleetWindow *connectAndShowFleet(uint16_t port, int count, int *centralId, SetUp *setUp)
{
  FWEMainWindow *mainWindow = FWEMainWindow::getIt();
  KxQEnv *env = KxQEnv::getIt();
  kxqtest::StallMonitor monitor;
  kxqtest::EnvStallSampler sampler("fleet set-up");
  QElapsedTimer clock;
  monitor.start();
  sampler.start();
  clock.start();
  const auto stop = [&]
  {
    monitor.stop();
    sampler.stopAndPrint();
    setUp->longestStallMs = monitor.longestGapMs();
    setUp->stallCpuMs = busiestStallMs(monitor);
    setUp->stallsOver50 = monitor.stallCount();
    monitor.print("  GUI thread while setting up");
    monitor.printStalls();
  };
  // The fixture's robots take a user and password, which the tool bar's
  // own connect does not send: the fleet is connected as a script would,
  // and the tool bar follows it through its server box.
  *centralId = FWEToolkitInitializer::getIt()->connectToServer(
      KxQUserInfo("operator", "secret"), KxQRobotServerInfo("127.0.0.1", port, "Fleet"));
  if (*centralId == 0 || !waitUntil([&] { return env->robotCount(true) >= count + 1; }, 180000))
  {
    stop();
    return nullptr;
  }
  setUp->listedMs = double(clock.nsecsElapsed()) / 1e6;
  // The user's picks come in turns of their own: the fleet in the tool
  // bar, then its window.
  const auto pause = [](int ms)
  {
    QElapsedTimer paused;
    paused.start();
    waitUntil([&] { return paused.elapsed() >= ms; }, ms + 1000);
  };
  pause(100);
  const QString name = env->robotName(*centralId);
  FWEToolBarRobotServer *bar = connectToolBar();
  bar->serverComboBox()->setEditText(name);
  if (bar->currentRobotId() != *centralId)
  {
    stop();
    return nullptr;
  }
  pause(100);
  clock.restart();
  auto *window = qobject_cast<FWEEditFleetWindow *>(
      mainWindow->addRemoteEditSpecialWindow(name, FWEFileFormats::FLEET_FORMAT));
  QPointer<FWEEditFleetWindow> guard(window);
  const bool isShown =
      window != nullptr &&
      waitUntil([&] { return guard.isNull() || isLaidOut(robotGrid(guard.data()), count); },
                120000);
  setUp->firstLayoutMs = double(clock.nsecsElapsed()) / 1e6;
  // The paints the layout asked for land.
  QElapsedTimer painting;
  painting.start();
  waitUntil([&] { return painting.elapsed() >= 500; }, 1000);
  stop();
  return isShown && isLaidOut(robotGrid(guard.data()), count) ? guard.data() : nullptr;
}

/// File > Exit of the main window's menu bar, or null.
QAction *exitAction()
{
  for (QAction *menuAction : FWEMainWindow::getIt()->menuBar()->actions())
  {
    QMenu *menu = menuAction->menu();
    if (menu == nullptr || menu->objectName() != QLatin1String("fileMenu"))
      continue;
    emit menu->aboutToShow();
    for (QAction *action : menu->actions())
      if (action->text() == QLatin1String("E&xit"))
        return action;
  }
  return nullptr;
}

/// Set in the process BM_FleetDisconnect runs its application in: the
/// port of the fleet server, which the starting process serves.
const char *const FLEET_PORT = "FW_BENCH_FLEET_PORT";
/// ... and the file it writes the steady clock's nanoseconds at its
/// File > Exit into.
const char *const QUIT_MARK = "FW_BENCH_QUIT_MARK";

/// Runs BM_FleetDisconnect's application in a process of its own against
/// the fleet this process serves, and times its quit from File > Exit to
/// the process's end, as the user meets it (quit_process_ms); the other
/// counters are that process's. Null, or what went wrong.
const char *runApplicationAlone(benchmark::State &state, int count)
{
  Fleet fleet;
  if (!startFleet(&fleet, count))
    return "the fleet did not start";
  const QString mark = QString::fromStdString(ourBenchDir->file("quit-mark"));
  QFile::remove(mark);
  QProcessEnvironment application;
  application.insert(QString::fromLatin1(FLEET_PORT),
                     QString::number(fleet.server->central().port()));
  application.insert(QString::fromLatin1(QUIT_MARK), mark);
  std::chrono::steady_clock::time_point ended;
  const char *error = fwbench::runRowAlone(
      state, QStringLiteral("^BM_FleetDisconnect/%1/").arg(count), application, &ended);
  fleet.server.reset();
  fleet.robots.stop();
  if (error != nullptr)
    return error;
  QFile marked(mark);
  bool isRead = false;
  const qint64 quitNs =
      marked.open(QIODevice::ReadOnly) ? marked.readAll().trimmed().toLongLong(&isRead) : 0;
  if (!isRead)
    return "the application's process wrote no quit";
  const double processMs =
      double(
          std::chrono::duration_cast<std::chrono::nanoseconds>(ended.time_since_epoch()).count() -
          quitNs) /
      1e6;
  state.counters["quit_process_ms"] = processMs;
  std::fprintf(stderr, "  exit: the application's process ended %.0f ms after File > Exit\n",
               processMs);
  return nullptr;
}

void BM_FleetDisconnect(benchmark::State &state)
{
  const int count = int(state.range(0));
  if (!qEnvironmentVariableIsSet(FLEET_PORT))
  {
    for (auto _ : state)
      if (const char *error = runApplicationAlone(state, count))
      {
        state.SkipWithError(error);
        return;
      }
    return;
  }
  const uint16_t port = uint16_t(qEnvironmentVariableIntValue(FLEET_PORT));
  // The log as the application sets it up from its preferences.
  KxQEnv::getIt()->initLog(false);
  const char *liveText = std::getenv("FW_FLEET_LIVE_SECONDS");
  const int liveSeconds = liveText != nullptr ? std::max(1, std::atoi(liveText)) : 10;
  FWEWindowKinds::registerAll();
  FWEMainWindow *mainWindow = FWEMainWindow::getIt();
  mainWindow->resize(1400, 1000);
  mainWindow->show();
  for (auto _ : state)
  {
    int centralId = 0;
    std::fprintf(stderr, "\n%d robots\n", count);
    SetUp setUp;
    QPointer<FWEEditFleetWindow> window = connectAndShowFleet(port, count, &centralId, &setUp);
    if (window.isNull())
    {
      state.SkipWithError("the fleet window did not show every robot");
      return;
    }
    state.counters["setup_longest_stall_ms"] = setUp.longestStallMs;
    state.counters["setup_stall_cpu_max_ms"] = setUp.stallCpuMs;
    state.counters["setup_stalls_over_50ms"] = setUp.stallsOver50;
    state.counters["listed_ms"] = setUp.listedMs;
    state.counters["first_layout_ms"] = setUp.firstLayoutMs;
    std::fprintf(stderr,
                 "  set-up: every robot listed and set up after %.0f ms, the fleet window laid "
                 "out with %d tiles %.0f ms after it opened\n",
                 setUp.listedMs, robotGrid(window.data())->tileCount(), setUp.firstLayoutMs);

    // Live: the window open on the robots as they go round.
    kxqtest::StallMonitor monitor;
    {
      kxqtest::EnvStallSampler sampler("live");
      QElapsedTimer live;
      monitor.start();
      sampler.start();
      live.start();
      waitUntil([&] { return live.elapsed() >= liveSeconds * 1000; }, liveSeconds * 1000 + 1000);
      monitor.stop();
      sampler.stopAndPrint();
    }
    state.counters["live_longest_stall_ms"] = monitor.longestGapMs();
    state.counters["live_stall_cpu_max_ms"] = busiestStallMs(monitor);
    state.counters["live_stalls_over_50ms"] = monitor.stallCount();
    std::fprintf(stderr, "  live for %d s\n", liveSeconds);
    monitor.print("  GUI thread while live");
    monitor.printStalls();

    // Disconnect: the windows, the toolkits and their connections go.
    FWEToolBarRobotServer *bar = connectToolBar();
    KxQEnv *env = KxQEnv::getIt();
    // The toolkits are deleted after their connections have gone.
    QList<QPointer<KxQRobotToolkit>> toolkits;
    for (int id : env->robotIds(false))
      toolkits.append(KxQRobotToolkit::getIt(id));
    const auto isEveryToolkitGone = [&toolkits]
    {
      for (const QPointer<KxQRobotToolkit> &toolkit : toolkits)
        if (!toolkit.isNull())
          return false;
      return true;
    };
    QElapsedTimer clock;
    std::unique_ptr<kxqtest::EnvStallSampler> sampler(new kxqtest::EnvStallSampler("disconnect"));
    monitor.start();
    sampler->start();
    clock.start();
    bar->connectButton()->click();
    double windowGoneMs = -1;
    double currentNoneMs = -1;
    const bool isGone = waitUntil(
        [&]
        {
          if (windowGoneMs < 0 && window.isNull())
            windowGoneMs = double(clock.nsecsElapsed()) / 1e6;
          if (currentNoneMs < 0 && bar->currentRobotId() == 0)
            currentNoneMs = double(clock.nsecsElapsed()) / 1e6;
          return window.isNull() && bar->currentRobotId() == 0 && env->robotCount(false) == 0 &&
                 isEveryToolkitGone() && KxQClientBaseManager::getIt()->clientBaseCount() == 0;
        },
        120000);
    const double disconnectMs = double(clock.nsecsElapsed()) / 1e6;
    monitor.stop();
    sampler->stopAndPrint();
    if (!isGone)
    {
      state.SkipWithError("the fleet did not go within 120 s");
      return;
    }
    state.counters["longest_stall_ms"] = monitor.longestGapMs();
    state.counters["stall_cpu_max_ms"] = busiestStallMs(monitor);
    state.counters["stalls_over_50ms"] = monitor.stallCount();
    state.counters["disconnect_ms"] = disconnectMs;
    state.counters["window_closed_ms"] = windowGoneMs;
    std::fprintf(stderr,
                 "  disconnect: window closed after %.0f ms, no current robot after %.0f ms, "
                 "every toolkit (%d) and connection gone after %.0f ms\n",
                 windowGoneMs, currentNoneMs, int(toolkits.size()), disconnectMs);
    monitor.print("  GUI thread while disconnecting");
    monitor.printStalls();

    // Disconnected: the application gives the fleet's memory back a few
    // seconds after its toolkits have gone.
    {
      kxqtest::EnvStallSampler afterSampler("after the disconnect");
      QElapsedTimer after;
      monitor.start();
      afterSampler.start();
      after.start();
      waitUntil([&] { return after.elapsed() >= AFTER_DISCONNECT_MSEC; },
                AFTER_DISCONNECT_MSEC + 1000);
      monitor.stop();
      afterSampler.stopAndPrint();
    }
    state.counters["after_disconnect_longest_stall_ms"] = monitor.longestGapMs();
    monitor.print("  GUI thread after the disconnect");
    monitor.printStalls();

    // Connected again, File > Exit: the windows close, then the
    // environment shuts the toolkits down.
    SetUp again;
    window = connectAndShowFleet(port, count, &centralId, &again);
    state.counters["setup_again_longest_stall_ms"] = again.longestStallMs;
    state.counters["setup_again_stall_cpu_max_ms"] = again.stallCpuMs;
    QAction *exit = exitAction();
    if (window.isNull() || exit == nullptr)
    {
      state.SkipWithError(exit == nullptr ? "no File > Exit" : "the fleet did not come back");
      return;
    }
    double shutdownMs = -1;
    sampler.reset(new kxqtest::EnvStallSampler("exit"));
    monitor.start();
    sampler->start();
    clock.restart();
    {
      QFile marked(qEnvironmentVariable(QUIT_MARK));
      if (marked.open(QIODevice::WriteOnly))
        marked.write(
            QByteArray::number(qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count())));
    }
    exit->trigger();
    const bool isClosed = waitUntil(
        [&]
        {
          if (shutdownMs < 0 && mainWindow->findChild<QTimer *>(QStringLiteral("shutdownTimer")))
            shutdownMs = double(clock.nsecsElapsed()) / 1e6;
          return !mainWindow->isVisible();
        },
        60000);
    const double quitMs = double(clock.nsecsElapsed()) / 1e6;
    monitor.stop();
    sampler->stopAndPrint();
    double windowsStallMs = 0;
    for (const kxqtest::StallMonitor::Stall &stall : monitor.stalls())
      if (shutdownMs < 0 || stall.endMs <= shutdownMs)
        windowsStallMs = std::max(windowsStallMs, stall.gapMs);
    state.counters["quit_ms"] = quitMs;
    state.counters["quit_windows_ms"] = shutdownMs;
    state.counters["quit_longest_stall_ms"] = monitor.longestGapMs();
    state.counters["quit_stall_cpu_max_ms"] = busiestStallMs(monitor);
    state.counters["quit_windows_longest_stall_ms"] = windowsStallMs;
    state.counters["quit_closed"] = isClosed ? 1 : 0;
    std::fprintf(stderr,
                 "  exit: shutdown of the environment began after %.0f ms, the main window "
                 "%s after %.0f ms\n",
                 shutdownMs, isClosed ? "closed" : "NOT closed", quitMs);
    monitor.print("  GUI thread while quitting");
    monitor.printStalls();
    // Then what the application does once its loop has ended; this
    // process ends soon after, as the application's does.
    QElapsedTimer down;
    down.start();
    sampler.reset();
    FWEditorMain::shutDown();
    state.counters["quit_shutdown_ms"] = double(down.nsecsElapsed()) / 1e6;
  }
}
BENCHMARK(BM_FleetDisconnect)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
} // namespace

int main(int argc, char **argv)
{
  // The allocator as the application sets it up, and its windows' plain
  // raster surfaces: a GL-capable one loads the whole GL stack.
  FWEditorMain::setUpAllocator();
  FWEWebEngineContext::defer();
  return fwbench::runWidgetBenchmarks(argc, argv,
                                      []
                                      {
                                        // A thousand robots hold sockets of their own.
                                        KxDescriptorLimit::raiseToHard();
                                        KxDescriptorLimit::reserveTable(4096);
                                        ourBenchDir = new fwtest::TempDir("bench_fleet_window");
                                        const std::string home = ourBenchDir->path().string();
                                        setenv("HOME", home.c_str(), 1);
                                        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
                                      });
}
