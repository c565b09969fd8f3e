// Log throughput: lines per second written to a file, from one thread and
// from several at once, and the cost of a line below the current level.

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "base/KxLog.h"

namespace fs = std::filesystem;

namespace
{
fs::path benchFile()
{
  return fs::temp_directory_path() /
         ("kxlog_bench_" + std::to_string(::getpid()) + "_" +
          std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".txt");
}

const std::string &payload()
{
  static const std::string text(80, 'x');
  return text;
}

void openLog(const fs::path &file, bool logTime)
{
  KxLog::init(KxLog::File, KxLog::Normal, file.c_str(), logTime, false, false, nullptr);
}

void closeLog(const fs::path &file)
{
  KxLog::close();
  KxLog::init(KxLog::StdOut, KxLog::Normal, "", false, false, false, nullptr);
  std::error_code ec;
  fs::remove(file, ec);
}
} // namespace

static void BM_LogLinesToFile(benchmark::State &state)
{
  fs::path file = benchFile();
  openLog(file, state.range(0) != 0);
  int i = 0;
  for (auto _ : state)
    KxLog::log(KxLog::Normal, "KxBench::run: line %d of %s", ++i, payload().c_str());
  state.SetItemsProcessed(state.iterations());
  closeLog(file);
}
BENCHMARK(BM_LogLinesToFile)->Arg(0)->Arg(1)->ArgName("time");

static void BM_LogLinesToFileThreaded(benchmark::State &state)
{
  static fs::path file;
  if (state.thread_index() == 0)
  {
    file = benchFile();
    openLog(file, true);
  }
  int i = 0;
  for (auto _ : state)
    KxLog::log(KxLog::Normal, "KxBench::run: thread %d line %d of %s", state.thread_index(), ++i,
               payload().c_str());
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0)
    closeLog(file);
}
BENCHMARK(BM_LogLinesToFileThreaded)->Threads(8)->UseRealTime();

static void BM_LogLineBelowLevel(benchmark::State &state)
{
  KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false, nullptr);
  for (auto _ : state)
    KxLog::log(KxLog::Verbose, "KxBench::run: filtered %s", payload().c_str());
  state.SetItemsProcessed(state.iterations());
  KxLog::init(KxLog::StdOut, KxLog::Normal, "", false, false, false, nullptr);
}
BENCHMARK(BM_LogLineBelowLevel);

int main(int argc, char **argv)
{
  return fwbench::runBenchmarks(argc, argv);
}
