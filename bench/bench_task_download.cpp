// The download of a robot's task list into a large map: 500 robot tasks
// (a few renamed, some with a changed bound or description) against a map
// whose 1,000 macros and 1,000 routes use them. The comparison alone, add
// all and its undo, replace all and its undo, each as the user meets it.

#include "BenchSupport.h"

#include "FWECommand/FWEUndoStack.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWETasks/FWETaskListDownloadDialog.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQRobotTaskData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "config/KxConfigArg.h"

#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQStallMonitor.h"

#include <QCoreApplication>
#include <QUndoStack>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>

namespace
{
const int DOWNLOAD_TASKS = 500;
const int DOWNLOAD_MACROS = 1000;
const int DOWNLOAD_ROUTES = 1000;
const int DOWNLOAD_GOALS = 200;
const int DOWNLOAD_ROBOT_ID = 7701;

fwtest::TempDir *ourDownloadDir = nullptr;

bool downloadWaitUntil(const std::function<bool()> &done)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!done())
  {
    if (std::chrono::steady_clock::now() > end)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

std::string downloadMapText()
{
  std::ostringstream out;
  out << "2D-Map-Ex4\nMinPos: 0 0\nMaxPos: 100000 100000\nNumPoints: 2\n"
         "PointsAreSorted: false\nResolution: 100\n";
  for (int g = 0; g < DOWNLOAD_GOALS; ++g)
    out << "Cairn: Goal " << 500 * g << " 1000 0.000000 \"\" ICON \"G" << g << "\"\n";
  out << "MapInfo: GoalType \"Name=Goal\" \"Label=Goal\" \"NameRequired=1\"\n";
  for (int m = 0; m < DOWNLOAD_MACROS; ++m)
    out << "MacroInfo: MacroDesc \"Name=M" << m << "\" \"Desc=Macro\" \"Class=Work\"\n";
  for (int m = 0; m < DOWNLOAD_MACROS; ++m)
  {
    out << "RouteInfo: Macro \"M" << m << "\"\n";
    for (int k = 0; k < 3; ++k)
      out << "RouteInfo: Task \"task" << (m * 3 + k) % (DOWNLOAD_TASKS - 11) + 1 << "\" \"1\"\n";
  }
  for (int r = 0; r < DOWNLOAD_ROUTES; ++r)
  {
    out << "RouteInfo: Route \"R" << r << "\"\n";
    for (int k = 0; k < 3; ++k)
      out << "RouteInfo: GoalTask \"goto\" \"G" << (r + k) % DOWNLOAD_GOALS << "\"\n";
  }
  out << "TaskInfo: GoalTaskDesc \"Name=goto\" \"Desc=Drives to a goal\" \"Class=Movement\"\n"
         "TaskInfo: ArgDesc \"Name=goal\" \"Parent=goto\" \"Type=string\" \"Priority=Important\" "
         "\"Desc=Goal\" \"Value=\" \"Label=goal\"\n";
  for (int t = 1; t < DOWNLOAD_TASKS; ++t)
    out << "TaskInfo: TaskDesc \"Name=task" << t << "\" \"Desc=Task " << t
        << "\" \"Class=Work\"\nTaskInfo: ArgDesc \"Name=n\" \"Parent=task" << t
        << "\" \"Type=int\" \"Priority=Important\" \"Desc=Count\" \"Value=1\" \"Min=0\" "
           "\"Max=10\" \"Label=n\"\n";
  out << "DATA\n0 0\n100000 100000\n";
  return out.str();
}

/// The robot's list: the map's, with the last ten tasks renamed (unused by
/// the macros), every 25th bound and every 10th description changed.
std::unique_ptr<KxQRobotTaskData> downloadRobotTasks()
{
  std::unique_ptr<KxQRobotTaskData> robot(new KxQRobotTaskData(DOWNLOAD_ROBOT_ID, nullptr));
  auto *gotoTask = new KxQTaskData(QStringLiteral("goto"), QStringLiteral("Drives to a goal"),
                                   QString(), nullptr);
  gotoTask->setTaskClassList({QStringLiteral("Movement")});
  robot->appendTask(gotoTask);
  for (int t = 1; t < DOWNLOAD_TASKS; ++t)
  {
    const bool isRenamed = t >= DOWNLOAD_TASKS - 10;
    const QString name = QStringLiteral("task%1%2").arg(t).arg(isRenamed ? "_v2" : "");
    const QString description =
        t % 10 == 0 ? QStringLiteral("Task %1, revised").arg(t) : QStringLiteral("Task %1").arg(t);
    auto *task = new KxQTaskData(name, description, QString(), nullptr);
    task->setTaskClassList({QStringLiteral("Work")});
    task->addParam(new KxConfigArg("n", 1, "Count", 0, t % 25 == 0 ? 20 : 10));
    robot->appendTask(task);
  }
  return robot;
}

struct DownloadSetup
{
  DownloadSetup()
  {
    KxQOptionalMessageBox::setShowMessage(QStringLiteral("/notifyTaskListUpdate"), false);
    FWEMainWindow::getIt()->show();
    FWEWindowKinds::registerAll();
    const std::string name = "download" + std::to_string(++ourRun) + ".map";
    const QString path = QString::fromStdString(ourDownloadDir->write(name, downloadMapText()));
    window = qobject_cast<FWEEditMapWindow *>(
        FWEMainWindow::getIt()->addEditWindow(path, FWEEditWindow::ADD_ACTION_NONE));
    if (window == nullptr || !downloadWaitUntil(
                                 [this]
                                 {
                                   return window->mapData() != nullptr &&
                                          window->mapData()->readState() !=
                                              KxQMapData::READ_PENDING &&
                                          window->mapViewWidget()->map()->areMapItemsCreated();
                                 }))
      return;
    robot = downloadRobotTasks();
    window->undoStack()->qUndoStack()->setUndoLimit(0);
  }
  ~DownloadSetup()
  {
    if (window.isNull())
      return;
    window->undoStack()->clear();
    window->undoStack()->setClean();
    window->close();
    downloadWaitUntil([this] { return window.isNull(); });
  }
  FWETaskListDownloadDialog *dialog()
  {
    return new FWETaskListDownloadDialog(QStringLiteral("Robot Tasks"), DOWNLOAD_ROBOT_ID,
                                         robot.get(), window.data(), nullptr);
  }
  bool isReady() { return window && window->mapData() != nullptr && robot; }
  KxQTaskListData *master() { return window->mapData()->taskList(KxQMapData::ROBOT_TASK_LIST); }

  static int ourRun;
  QPointer<FWEEditMapWindow> window;
  std::unique_ptr<KxQRobotTaskData> robot;
};
int DownloadSetup::ourRun = 0;

void BM_TaskDownloadCompare(benchmark::State &state)
{
  DownloadSetup setup;
  if (!setup.isReady())
  {
    state.SkipWithError("the map did not open");
    return;
  }
  int changes = 0;
  for (auto _ : state)
  {
    FWETaskListDownloadDialog::Changes found;
    FWETaskListDownloadDialog::findTaskChanges(setup.robot.get(), setup.master(), &found);
    changes = found.notOnRobot.size() + found.newTasks.size() + found.mapParams.size() +
              found.mapDescriptions.size();
  }
  state.counters["changes"] = changes;
}
BENCHMARK(BM_TaskDownloadCompare)->Unit(benchmark::kMillisecond)->Iterations(5);

void runDownload(benchmark::State &state, bool isReplaceAll)
{
  DownloadSetup setup;
  if (!setup.isReady())
  {
    state.SkipWithError("the map did not open");
    return;
  }
  const int before = setup.master()->taskCount();
  double applySeconds = 0;
  double undoSeconds = 0;
  kxqtest::StallMonitor monitor;
  monitor.start();
  for (auto _ : state)
  {
    std::unique_ptr<FWETaskListDownloadDialog> dialog(setup.dialog());
    const auto start = std::chrono::steady_clock::now();
    if (!dialog->applyDownload(isReplaceAll, false))
    {
      state.SkipWithError("the download did not run");
      break;
    }
    QCoreApplication::processEvents();
    const auto applied = std::chrono::steady_clock::now();
    setup.window->undoStack()->undo();
    QCoreApplication::processEvents();
    const auto undone = std::chrono::steady_clock::now();
    applySeconds += std::chrono::duration<double>(applied - start).count();
    undoSeconds += std::chrono::duration<double>(undone - applied).count();
    if (setup.master()->taskCount() != before)
      state.SkipWithError("the undo did not restore the robot tasks");
    setup.window->undoStack()->clear();
  }
  monitor.stop();
  state.counters["apply_ms"] = 1000 * applySeconds / state.iterations();
  state.counters["undo_ms"] = 1000 * undoSeconds / state.iterations();
  state.counters["gui_stall_max_ms"] = monitor.longestGapMs();
}

void BM_TaskDownloadAddAllThenUndo(benchmark::State &state)
{
  runDownload(state, false);
}
BENCHMARK(BM_TaskDownloadAddAllThenUndo)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

void BM_TaskDownloadReplaceAllThenUndo(benchmark::State &state)
{
  runDownload(state, true);
}
BENCHMARK(BM_TaskDownloadReplaceAllThenUndo)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
} // namespace

int main(int argc, char **argv)
{
  return fwbench::runWidgetBenchmarks(argc, argv,
                                      []
                                      {
                                        ourDownloadDir = new fwtest::TempDir("bench_task_download");
                                        const std::string home = ourDownloadDir->path().string();
                                        setenv("HOME", home.c_str(), 1);
                                        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
                                      });
}
