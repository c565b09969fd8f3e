// The tabbed configuration editor shown offscreen while a configuration of
// 6 categories x 60 sections x 30 parameters (10,800) is posted into it from
// a worker thread: the time until the editor is ready, a priority switch,
// a search for "a" with every flag, and the longest stall of the GUI thread.
// And the CPU time of sizing the columns of a box that shows a whole
// category.

#include "BenchSupport.h"

#include "KxQArgModel/KxQArgConfigProxyModel.h"
#include "KxQArgModel/KxQArgConfigSearchResultProxyModel.h"
#include "KxQArgView/KxQArgTreeView.h"
#include "KxQArgView/KxQConfigBox2.h"
#include "KxQArgView/KxQConfigTabBox.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQTabWidget.h"
#include "KxQRobot/KxQConfigData.h"
#include "fwtesting/qt/KxQStallMonitor.h"
#include "config/KxConfigArg.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <thread>

namespace
{
const char* const CATEGORIES[] = {"Robot Interface", "Robot Operation", "Robot Physical",
                                  "Dominor",         "Security",        "Debug"};
const int SECTIONS = 60;
const int PARAMS = 30;

class BenchConfigData : public KxQConfigData
{
public:
  BenchConfigData() : KxQConfigData(0) {}
};

/// Posts the whole configuration as a producer would, from its own thread.
void postConfiguration(KxQConfigData* data)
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

bool isReady(KxQConfigTabBox* tabBox)
{
  if (tabBox->tabWidget()->count() != 6 || tabBox->currentBox() == nullptr)
    return false;
  KxQConfigBox2* box = tabBox->currentBox();
  return !box->isRowsInserting() && box->treeView()->model() != nullptr &&
         box->treeView()->model()->rowCount(box->treeView()->rootIndex()) > 0;
}

template <class Pred> bool runUntil(Pred pred, int timeoutMs)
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

void BM_ConfigEditor(benchmark::State& state)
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
    const bool readyAgain = runUntil([&] { return data.isInitialized() && isReady(&tabBox); }, 600000);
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
void BM_ColumnSizingOfACategory(benchmark::State& state)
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
} // namespace

int main(int argc, char** argv)
{
  return fwbench::runWidgetBenchmarks(argc, argv);
}
