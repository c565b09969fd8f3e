// The job queue model under a fleet server's load: 20,000 segments in
// 10,000 jobs posted as updates from a worker thread, then 200 updates/s
// for 60 s (FW_QUEUE_SECONDS overrides). The second benchmark serves the
// same queue from the fixture's queue manager over loopback to the central
// queue producer, with the goals status attached. Recorded: the time to apply the
// first batch, the longest GUI-thread stall, dataChanged signals per 500 ms
// (the first window, which also flushes the batch, then the most and the
// mean of the others), the longest stall after the stream's first second, the GUI thread's CPU
// share while streaming and the resident memory after warm-up and at the end.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include "KxQClient/KxQClientBaseManager.h"
#include "KxQClient/KxQClientCentralQueueProducer.h"
#include "KxQRobot/KxQQueueData.h"
#include "KxQRobot/KxQQueueGoalsStatus.h"

#include "fwtesting/RobotQueueService.h"
#include "fwtesting/RobotServer.h"
#include "fwtesting/qt/KxQStallMonitor.h"
#include "fwtesting/qt/KxQStallSteps.h"
#include "net/KxClientBase.h"

#include "base/KxLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
const int JOBS = 10000;
const int UPDATES_PER_SECOND = 200;

long statusKiB(const char *field)
{
  FILE *f = fopen("/proc/self/status", "r");
  if (f == nullptr)
    return -1;
  char line[256];
  long value = -1;
  const size_t n = strlen(field);
  while (fgets(line, sizeof(line), f) != nullptr)
    if (strncmp(line, field, n) == 0)
      value = strtol(line + n, nullptr, 10);
  fclose(f);
  return value;
}

/// CPU time of the calling thread.
double threadCpuSeconds()
{
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

QCoreApplication *application()
{
  static QCoreApplication *app = nullptr;
  if (app == nullptr)
  {
    static int argc = 1;
    static char name[] = "bench_queue";
    static char *argv[] = {name, nullptr};
    app = new QCoreApplication(argc, argv);
  }
  return app;
}

/// Calls step UPDATES_PER_SECOND times a second, with a new pseudo-random
/// seed each time, until isRunning clears.
template <class Step>
void paced(const std::atomic<bool> &isRunning, const Step &step)
{
  auto next = std::chrono::steady_clock::now();
  unsigned seed = 12345;
  while (isRunning.load())
  {
    next += std::chrono::microseconds(1000000 / UPDATES_PER_SECOND);
    std::this_thread::sleep_until(next);
    seed = seed * 1103515245u + 12345u;
    step(seed);
  }
}

/// Segment k of job j: a pickup, then a dropoff linked to it.
KxQQueueJobSegmentRecord record(int job, int segment, int state, int priority)
{
  KxQQueueJobSegmentRecord r;
  r.jobId = QString("job%1").arg(job);
  r.segmentId = QString("%1%2").arg(segment == 0 ? "PICKUP" : "DROPOFF").arg(job);
  r.linkedSegmentId = segment == 0 ? QString("None") : QString("PICKUP%1").arg(job);
  r.segmentState = state;
  r.jobState = state == 2 ? 2 : 1;
  r.priority = priority;
  r.subStateText = state == 2 ? "Driving" : "UnAllocated";
  r.subState = state == 2 ? 7 : 1;
  r.goalName = QString("Goal%1").arg(job % 200);
  r.robotName = QString("Robot%1").arg(job % 50);
  r.timeQueued = QDateTime::fromSecsSinceEpoch(1700000000 + job);
  r.timeCompleted = QDateTime::fromSecsSinceEpoch(0);
  r.jobType = 3;
  r.segmentType = segment == 0 ? 1 : 2;
  return r;
}

void BM_QueueUpdates(benchmark::State &state)
{
  application();
  KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false, nullptr);
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
  const char *secondsText = getenv("FW_QUEUE_SECONDS");
  const int seconds = secondsText != nullptr ? std::max(1, atoi(secondsText)) : 60;

  for (auto _ : state)
  {
    KxQQueueData queue(0, nullptr);
    queue.setTreeMode(true);
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> changes;
    QObject::connect(&queue, &QAbstractItemModel::dataChanged,
                     [&] { changes.push_back(clock.elapsed()); });
    std::atomic<int> segmentRows{0};
    QObject::connect(&queue, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex &parent, int first, int last)
                     {
                       if (parent.isValid())
                         segmentRows += last - first + 1;
                     });

    // The first batch: the whole queue, as a queue manager's answer.
    QElapsedTimer batch;
    batch.start();
    std::thread loader(
        [&]
        {
          for (int job = 0; job < JOBS; ++job)
            for (int segment = 0; segment < 2; ++segment)
              queue.postJobUpdate(record(job, segment, 1, 10));
        });
    while (segmentRows.load() < 2 * JOBS && batch.elapsed() < 600000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    loader.join();
    const double firstBatchMs = double(batch.elapsed());

    // Then a steady stream of updates from a worker thread.
    long stallMs = 0;
    long laterStallMs = 0;
    QElapsedTimer sinceTick;
    QElapsedTimer streaming;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&]
                     {
                       const long stall = long(sinceTick.restart()) - 10;
                       stallMs = std::max(stallMs, stall);
                       // After the first second, once the batch's cell changes are out.
                       if (streaming.elapsed() > 1000)
                         laterStallMs = std::max(laterStallMs, stall);
                     });
    std::atomic<bool> isRunning{true};
    std::atomic<long> posted{0};
    std::thread updater(
        [&]
        {
          paced(isRunning,
                [&](unsigned seed)
                {
                  const int job = int((seed >> 8) % JOBS);
                  const int segment = int((seed >> 4) & 1);
                  const int stateOf = (seed >> 20) % 4 == 0 ? 2 : 1;
                  queue.postJobUpdate(record(job, segment, stateOf, int(seed % 100)));
                  ++posted;
                });
        });
    const qint64 streamStart = clock.elapsed();
    sinceTick.start();
    streaming.start();
    ticker.start(10);
    QElapsedTimer stream;
    stream.start();
    const double cpuStart = threadCpuSeconds();
    long warmKiB = -1;
    while (stream.elapsed() < qint64(seconds) * 1000)
    {
      // The ticker wakes the loop every 10 ms at the latest.
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
      if (warmKiB < 0 && stream.elapsed() > std::min(5000, seconds * 500))
        warmKiB = statusKiB("VmRSS:");
    }
    const double cpuShare = (threadCpuSeconds() - cpuStart) / (stream.elapsed() / 1000.0);
    isRunning = false;
    updater.join();
    ticker.stop();
    QCoreApplication::processEvents();
    const long endKiB = statusKiB("VmRSS:");

    // dataChanged per 500 ms window of the stream.
    std::map<qint64, int> perWindow;
    for (qint64 at : changes)
      if (at >= streamStart)
        ++perWindow[(at - streamStart) / 500];
    int most = 0;
    long total = 0;
    for (const auto &window : perWindow)
    {
      if (window.first == 0)
        continue;
      most = std::max(most, window.second);
      total += window.second;
    }
    const double windows = double(seconds) * 2.0 - 1.0;
    state.counters["first_batch_ms"] = firstBatchMs;
    state.counters["first_batch_segments_per_s"] = 2.0 * JOBS / (firstBatchMs / 1000.0);
    state.counters["gui_stall_max_ms"] = double(stallMs);
    state.counters["gui_stall_max_after_1s_ms"] = double(laterStallMs);
    state.counters["updates_posted"] = double(posted.load());
    state.counters["dataChanged_first_500ms"] = double(perWindow[0]);
    state.counters["dataChanged_per_500ms_max"] = double(most);
    state.counters["dataChanged_per_500ms_mean"] = double(total) / windows;
    state.counters["gui_cpu_share_pct"] = 100.0 * cpuShare;
    state.counters["rss_after_warmup_MB"] = double(warmKiB) / 1024.0;
    state.counters["rss_end_MB"] = double(endKiB) / 1024.0;
  }
}

/// Runs the event loop until pred holds or limitMs pass; the longest gap
/// between two turns is kept in stallMs. The loop sleeps while it has
/// nothing to do, as the application's does: a loop that polls takes the
/// processor from the network thread it waits on (on a loaded machine
/// that held the rows up by seconds). A 10 ms tick bounds each wait.
template <class Pred>
bool pump(Pred pred, qint64 limitMs, long *stallMs)
{
  QElapsedTimer limit;
  limit.start();
  QElapsedTimer turn;
  turn.start();
  QTimer tick;
  tick.start(10);
  while (!pred())
  {
    if (limit.elapsed() > limitMs)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    *stallMs = std::max(*stallMs, long(turn.restart()));
  }
  return true;
}

void BM_QueueFromServer(benchmark::State &state)
{
  application();
  KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false, nullptr);
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
  const char *secondsText = getenv("FW_QUEUE_SECONDS");
  const int seconds = secondsText != nullptr ? std::max(1, atoi(secondsText)) : 60;
  typedef fwtest::RobotQueueService::Segment Segment;

  for (auto _ : state)
  {
    fwtest::RobotServer server;
    fwtest::RobotQueueService service(server, fwtest::RobotQueueService::Mode::Central);
    std::vector<Segment> segments;
    for (int job = 0; job < JOBS; ++job)
      for (int k = 0; k < 2; ++k)
      {
        Segment s;
        s.id = (k == 0 ? "PICKUP" : "DROPOFF") + std::to_string(job);
        s.jobId = "job" + std::to_string(job);
        s.linkedId = k == 0 ? "None" : "PICKUP" + std::to_string(job);
        s.goal = "Goal" + std::to_string(job % 200);
        s.robot = "Robot" + std::to_string(job % 50);
        s.timeQueued = 1700000000 + uint64_t(job);
        s.jobType = 3;
        s.segmentType = uint8_t(k + 1);
        segments.push_back(s);
      }
    service.setSegments(segments);
    if (!server.start())
    {
      state.SkipWithError("fixture did not start");
      break;
    }
    KxClientBase client;
    if (!client.blockingConnect("127.0.0.1", server.port(), true, "operator", "secret"))
    {
      state.SkipWithError("no connection");
      break;
    }
    std::unique_ptr<KxQClientBaseManager> manager(new KxQClientBaseManager());
    manager->addClientBase(1, &client);
    manager->runAsync();

    KxQClientCentralQueueProducer producer(&client);
    KxQQueueData queue(1, &producer, true);
    queue.setTreeMode(true);
    KxQQueueGoalsStatus goals(&queue, nullptr);
    std::atomic<int> segmentRows{0};
    QObject::connect(&queue, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex &parent, int first, int last)
                     {
                       if (parent.isValid())
                         segmentRows += last - first + 1;
                     });
    long stallMs = 0;
    kxqtest::StallMonitor monitor;
    // FW_STALL_STACKS=<ms>: what the GUI thread did in each loading stall
    // from that length on.
    kxqtest::EnvStallSampler sampler("loading");
    sampler.start();
    monitor.start();
    QElapsedTimer download;
    download.start();
    producer.startProduction(&queue);
    pump([&] { return queue.isInitialized(); }, 600000, &stallMs);
    const double initializedMs = double(download.elapsed());
    pump([&] { return segmentRows.load() >= 2 * JOBS; }, 600000, &stallMs);
    const double allRowsMs = double(download.elapsed());
    const long downloadStallMs = stallMs;
    monitor.stop();
    std::fprintf(stderr, "\n%d rows from the server: all shown after %.0f ms\n", 2 * JOBS,
                 allRowsMs);
    monitor.print("  while loading");
    monitor.printStalls();
    sampler.stopAndPrint();
    const double loadMonitorMs = monitor.longestGapMs();
    const int loadMonitorStalls = monitor.stallCount();

    // The goals status over the whole queue, made anew: per 1,000 segments.
    QElapsedTimer goalsClock;
    goalsClock.start();
    {
      KxQQueueGoalsStatus fresh(&queue, nullptr);
      benchmark::DoNotOptimize(fresh.rowCount());
    }
    const double goalsMsPer1000 = double(goalsClock.nsecsElapsed()) / 1e6 / (2.0 * JOBS / 1000.0);

    // 200 updates/s from the queue manager.
    std::atomic<bool> isRunning{true};
    std::atomic<long> pushed{0};
    std::thread updater(
        [&]
        {
          paced(isRunning,
                [&](unsigned seed)
                {
                  const int job = int((seed >> 8) % JOBS);
                  const std::string id =
                      ((seed >> 4) & 1 ? "PICKUP" : "DROPOFF") + std::to_string(job);
                  const uint8_t newState = uint8_t(1 + (seed >> 20) % 3);
                  service.changeSegment(id,
                                        [&](Segment &s)
                                        {
                                          s.state = newState;
                                          s.priority = int32_t(seed % 100);
                                        });
                  ++pushed;
                });
        });
    long streamStallMs = 0;
    long warmKiB = -1;
    QElapsedTimer stream;
    stream.start();
    monitor.start();
    pump(
        [&]
        {
          if (warmKiB < 0 && stream.elapsed() > std::min(5000, seconds * 500))
            warmKiB = statusKiB("VmRSS:");
          return stream.elapsed() >= qint64(seconds) * 1000;
        },
        qint64(seconds) * 1000 + 60000, &streamStallMs);
    monitor.stop();
    isRunning = false;
    updater.join();
    producer.stopProduction();
    manager.reset();
    monitor.print("  while streaming updates");

    state.counters["start_to_initialized_ms"] = initializedMs;
    state.counters["start_to_all_rows_ms"] = allRowsMs;
    state.counters["download_gui_stall_max_ms"] = double(downloadStallMs);
    state.counters["stream_gui_stall_max_ms"] = double(streamStallMs);
    state.counters["load_monitor_stall_max_ms"] = loadMonitorMs;
    state.counters["load_monitor_stalls_over_50ms"] = loadMonitorStalls;
    state.counters["stream_monitor_stall_max_ms"] = monitor.longestGapMs();
    state.counters["stream_monitor_stalls_over_50ms"] = monitor.stallCount();
    state.counters["goals_status_ms_per_1000_segments"] = goalsMsPer1000;
    state.counters["updates_pushed"] = double(pushed.load());
    state.counters["goals"] = double(goals.rowCount());
    state.counters["rss_after_warmup_MB"] = double(warmKiB) / 1024.0;
  }
}
} // namespace

BENCHMARK(BM_QueueFromServer)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_QueueUpdates)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char **argv)
{
  return fwbench::runBenchmarks(argc, argv);
}
