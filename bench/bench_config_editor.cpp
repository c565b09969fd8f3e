// The tabbed configuration editor shown offscreen while a configuration of
// 6 categories x 60 sections x 30 parameters (10,800) is posted into it from
// a worker thread: the time until the editor is ready, a priority switch,
// a search for "a" with every flag, and the longest stall of the GUI thread.
// And the CPU time of sizing the columns of a box that shows a whole
// category. And the configuration window over a robot-server fixture that
// serves the same configuration: the time until it is ready, a search for
// "a" with every flag, and a save of 100 edits to the robot.

#include "BenchSupport.h"

#include "FWEClient/FWEToolkitInitializer.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWEConfig/FWEEditConfigSearchResults.h"
#include "FWEConfig/FWEEditConfigWindow.h"
#include "FWECore/FWEFileFormats.h"
#include "FWEGui/FWEMainWindow.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQClient/KxQClientConfigData.h"
#include "KxQCore/KxQEnv.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQUserInfo.h"
#include "fwtesting/RobotConfigService.h"
#include "fwtesting/RobotServer.h"
#include "fwtesting/SimulatedRobot.h"
#include "fwtesting/TestUtil.h"

#include "KxQArgModel/KxQArgConfigProxyModel.h"
#include "KxQArgModel/KxQArgConfigSearchResultProxyModel.h"
#include "KxQArgView/KxQArgTreeView.h"
#include "KxQArgView/KxQConfigBox2.h"
#include "KxQArgView/KxQConfigTabBox.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQTabWidget.h"
#include "KxQRobot/KxQConfigData.h"
#include "fwtesting/qt/KxQStallMonitor.h"
#include "fwtesting/qt/KxQStallSteps.h"
#include "fwtesting/qt/KxQTestUtil.h"
#include "config/KxConfigArg.h"

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <cstdio>
#include <ctime>
#include <thread>

namespace
{
const char *const CATEGORIES[] = {"Robot Interface", "Robot Operation", "Robot Physical",
                                  "Dominor",         "Security",        "Debug"};
const int SECTIONS = 60;
const int PARAMS = 30;

class BenchConfigData : public KxQConfigData
{
public:
  BenchConfigData() : KxQConfigData(0) {}
};

/// Posts the whole configuration as a producer would, from its own thread.
void postConfiguration(KxQConfigData *data)
{
  for (int c = 0; c < 6; ++c)
  {
    for (int s = 0; s < SECTIONS; ++s)
    {
      const QString section = QStringLiteral("Section %1 %2").arg(c).arg(s);
      data->postAddSection(section, QStringLiteral("a section"), CATEGORIES[c], QString());
      for (int p = 0; p < PARAMS; ++p)
      {
        const QByteArray name = QStringLiteral("param_%1_%2_%3").arg(c).arg(s).arg(p).toUtf8();
        KxConfigArg arg(name.constData(), p, "an integer value to tune", 0, 1000);
        arg.setConfigPriority(p % 6);
        data->postAdd(arg, section);
      }
    }
  }
  data->postSetInitialized(true);
}

double threadCpuMs()
{
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

bool isReady(KxQConfigTabBox *tabBox)
{
  if (tabBox->tabWidget()->count() != 6 || tabBox->currentBox() == nullptr)
    return false;
  KxQConfigBox2 *box = tabBox->currentBox();
  return !box->isRowsInserting() && box->treeView()->model() != nullptr &&
         box->treeView()->model()->rowCount(box->treeView()->rootIndex()) > 0;
}

template <class Pred>
bool runUntil(Pred pred, int timeoutMs)
{
  QElapsedTimer clock;
  clock.start();
  while (!pred())
  {
    if (clock.elapsed() > timeoutMs)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

void BM_ConfigEditor(benchmark::State &state)
{
  for (auto _ : state)
  {
    BenchConfigData data;
    KxQConfigTabBox tabBox(3, &data, nullptr, nullptr);
    tabBox.resize(1200, 800);
    tabBox.show();
    QCoreApplication::processEvents();

    kxqtest::StallMonitor stalls;
    stalls.start();
    QElapsedTimer clock;
    clock.start();
    std::thread producer(postConfiguration, &data);
    const bool ready = runUntil([&] { return isReady(&tabBox); }, 600000);
    const double readyMs = clock.elapsed();
    producer.join();
    stalls.stop();
    const double fillStall = stalls.longestGapMs();
    const int fillStalls = stalls.stallCount();
    std::printf("\nconfiguration editor filled in %.0f ms\n", readyMs);
    stalls.print("  while filling");
    if (!ready)
    {
      state.SkipWithError("the editor did not get ready");
      return;
    }

    // A restart of the robot: the same configuration again while shown.
    stalls.start();
    clock.restart();
    data.postSetInitialized(false);
    data.postClear();
    std::thread again(postConfiguration, &data);
    runUntil([&] { return !data.isInitialized(); }, 600000);
    const bool readyAgain =
        runUntil([&] { return data.isInitialized() && isReady(&tabBox); }, 600000);
    const double refillMs = clock.elapsed();
    again.join();
    stalls.stop();
    const double refillStall = stalls.longestGapMs();
    std::printf("refilled in %.0f ms\n", refillMs);
    stalls.print("  while refilling");
    if (!readyAgain)
    {
      state.SkipWithError("the editor did not get ready again");
      return;
    }

    clock.restart();
    tabBox.priorityCheckBox()->setChecked(true);
    QCoreApplication::processEvents();
    const double priorityOnMs = clock.elapsed();
    clock.restart();
    tabBox.priorityCheckBox()->setChecked(false);
    QCoreApplication::processEvents();
    const double priorityOffMs = clock.elapsed();

    KxQArgConfigSearchResultProxyModel results;
    results.setSourceModel(&data);
    clock.restart();
    results.findText(QStringLiteral("a"), 0x1 | 0x2 | 0x4 | 0x40, true);
    const double searchMs = clock.elapsed();

    state.counters["ready_ms"] = readyMs;
    state.counters["fill_stall_ms"] = fillStall;
    state.counters["refill_ms"] = refillMs;
    state.counters["refill_stall_ms"] = refillStall;
    state.counters["fill_stalls_over_50ms"] = fillStalls;
    state.counters["refill_stalls_over_50ms"] = stalls.stallCount();
    state.counters["priority_on_ms"] = priorityOnMs;
    state.counters["priority_off_ms"] = priorityOffMs;
    state.counters["search_ms"] = searchMs;
    state.counters["found"] = results.matchedParamCount();
  }
}
BENCHMARK(BM_ConfigEditor)->Unit(benchmark::kMillisecond)->Iterations(1);

// Sizing the columns of a box that shows one whole category (60 sections of
// 30 parameters, about 1,860 rows expanded), as a box does when it is
// attached to its data: CPU time of this thread per sizing.
void BM_ColumnSizingOfACategory(benchmark::State &state)
{
  BenchConfigData data;
  std::thread producer(postConfiguration, &data);
  runUntil([&] { return data.isInitialized(); }, 600000);
  producer.join();
  KxQArgConfigProxyModel category;
  category.setHideEmptySections(true);
  category.setCategoryFilter(QStringList() << QString::fromLatin1(CATEGORIES[0]), false);
  category.setSourceModel(&data);
  KxQArgTreeView view;
  view.resize(1200, 800);
  view.setModel(&category);
  view.show();
  QCoreApplication::processEvents();
  double cpuMs = 0;
  for (auto _ : state)
  {
    const double started = threadCpuMs();
    view.resizeColumnsToContents();
    cpuMs += threadCpuMs() - started;
  }
  state.counters["cpu_ms_per_sizing"] = cpuMs / double(state.iterations());
}
BENCHMARK(BM_ColumnSizingOfACategory)->Unit(benchmark::kMillisecond)->Iterations(10);

fwtest::TempDir *ourBenchDir = nullptr;

/// The configuration the fixture serves: the same 6 x 60 x 30 parameters.
std::vector<fwtest::ConfigSection> fixtureConfiguration()
{
  std::vector<fwtest::ConfigSection> sections;
  for (int c = 0; c < 6; ++c)
    for (int s = 0; s < SECTIONS; ++s)
    {
      fwtest::ConfigSection section;
      section.name = QStringLiteral("Section %1 %2").arg(c).arg(s).toStdString();
      section.comment = "a section";
      section.category = CATEGORIES[c];
      for (int p = 0; p < PARAMS; ++p)
      {
        fwtest::ConfigParam param = fwtest::ConfigParam::Int(
            QStringLiteral("param_%1_%2_%3").arg(c).arg(s).arg(p).toStdString(), p, 0, 1000, p % 6);
        param.description = "an integer value to tune";
        section.params.push_back(param);
      }
      sections.push_back(section);
    }
  return sections;
}

void BM_ConfigWindow(benchmark::State &state)
{
  for (auto _ : state)
  {
    fwtest::RobotServer server;
    fwtest::SimulatedRobot robot(server);
    const std::vector<fwtest::ConfigSection> sections = fixtureConfiguration();
    fwtest::RobotConfigService config(server, sections, sections,
                                      fwtest::RobotConfigService::allNames());
    // The protocol version a client of this build logs in with.
    server.login().protocolVersion = "4VYQ";
    robot.offer({"update", "stop", "getSafeDrive"});
    if (!server.start())
    {
      state.SkipWithError("the fixture did not start");
      return;
    }
    FWEMainWindow *mainWindow = FWEMainWindow::getIt();
    mainWindow->resize(1400, 1000);
    mainWindow->show();
    kxqtest::StallMonitor stalls;
    stalls.start();
    QElapsedTimer clock;
    clock.start();
    const int robotId = FWEToolkitInitializer::getIt()->connectToServer(
        KxQUserInfo("operator", "secret"), KxQRobotServerInfo("127.0.0.1", server.port(), "R"));
    KxQConfigData *data = nullptr;
    const bool isLoaded = runUntil(
        [&]
        {
          KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
          data = toolkit != nullptr && toolkit->isInit() ? toolkit->getConfigData() : nullptr;
          return data != nullptr && data->isInitialized() && !data->isModelEmpty();
        },
        600000);
    FWEEditConfigWindow *window =
        isLoaded ? qobject_cast<FWEEditConfigWindow *>(mainWindow->addRemoteEditSpecialWindow(
                       KxQEnv::getIt()->robotName(robotId), FWEFileFormats::CONFIG_FORMAT))
                 : nullptr;
    const bool isReadyWindow =
        window != nullptr && runUntil([&] { return isReady(window->tabBox()); }, 600000);
    const double readyMs = clock.elapsed();
    stalls.stop();
    std::printf("\nconfiguration window ready in %.0f ms (download included)\n", readyMs);
    stalls.print("  while opening");
    if (!isReadyWindow)
    {
      state.SkipWithError("the window did not get ready");
      return;
    }

    auto *results = qobject_cast<FWEEditConfigSearchResults *>(window->searchResults());
    clock.restart();
    results->handleFindText(QStringLiteral("a"), 0x1 | 0x2 | 0x4 | 0x8 | 0x40 | 0x80 | 0x400, true);
    const double searchMs = clock.elapsed();

    // 100 edits through the shown box's view, then Save.
    KxQConfigBox2 *box = window->tabBox()->currentBox();
    QAbstractItemModel *model = box->treeView()->model();
    int edits = 0;
    std::function<void(const QModelIndex &)> editRows = [&](const QModelIndex &parent)
    {
      for (int row = 0; row < model->rowCount(parent) && edits < 100; ++row)
      {
        const QModelIndex index = model->index(row, 0, parent);
        if (model->rowCount(index) > 0)
          editRows(index);
        else if (model->setData(index.sibling(row, KxQArgModel::VALUE_COLUMN), 999 - edits,
                                Qt::EditRole))
          ++edits;
      }
    };
    for (int s = 0; s < SECTIONS && edits < 100; ++s)
    {
      box->selectSection(QStringLiteral("Section 0 %1").arg(s));
      QCoreApplication::processEvents();
      editRows(box->treeView()->rootIndex());
    }
    // FW_STALL_STACKS=<ms>: what the GUI thread did in each saving stall
    // from that length on.
    kxqtest::EnvStallSampler sampler("saving");
    sampler.start();
    stalls.start();
    clock.restart();
    const bool isSaved = window->blockingSave();
    const double saveMs = clock.elapsed();
    stalls.stop();
    std::printf("search %.0f ms, save of %d edits %.0f ms (%s)\n", searchMs, edits, saveMs,
                isSaved ? "saved" : "failed");
    stalls.print("  while saving");
    stalls.printStalls();
    sampler.stopAndPrint();
    state.counters["save_stall_max_ms"] = stalls.longestGapMs();

    state.counters["window_ready_ms"] = readyMs;
    state.counters["search_ms"] = searchMs;
    state.counters["save_ms"] = saveMs;
    state.counters["edits"] = edits;
    state.counters["saved"] = isSaved ? 1 : 0;
    window->undoStack()->setClean();
    window->close();
    QCoreApplication::processEvents();
    kxqtest::clearToolkits();
    QCoreApplication::processEvents();
    server.stop();
  }
}
BENCHMARK(BM_ConfigWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
} // namespace

int main(int argc, char **argv)
{
  return fwbench::runWidgetBenchmarks(argc, argv,
                                      []
                                      {
                                        ourBenchDir = new fwtest::TempDir("bench_config_editor");
                                        const std::string home = ourBenchDir->path().string();
                                        setenv("HOME", home.c_str(), 1);
                                        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
                                      });
}
