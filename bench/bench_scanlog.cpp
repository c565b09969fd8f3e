// Reading the real office scan log (910 scans, 0.85 MB) and a 20-fold copy
// of it, with and without line extraction of every scan. The floor is
// counting the file's lines the way `wc -l` does.
// The log is looked for in FW_SCANLOG, else in shared/data/scanlogs/intel.log
// beside any folder above the program. FW_SCANLOG naming no readable file
// ends the program with a message.
#include "fwtesting/scan/ScanLogPath.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "scanengine/ScanEngine.h"

namespace fs = std::filesystem;

namespace
{

// FW_SCANLOG, when set, names a file the program can read.
bool checkScanLogVariable(const char *program)
{
  const char *env = fwtest::scanLogVariable();
  if (env == nullptr)
    return true;
  std::error_code ec;
  const fs::file_status status = fs::status(env, ec);
  std::string problem;
  if (ec)
    problem = ec.message();
  else if (fs::is_directory(status))
    problem = "a folder, not a scan log";
  else if (!fs::is_regular_file(status))
    problem = "not a regular file";
  else if (access(env, R_OK) != 0)
    problem = strerror(errno);
  if (problem.empty())
    return true;
  fprintf(stderr, "%s: FW_SCANLOG '%s': %s\n", program, env, problem.c_str());
  return false;
}

// The file's size, 0 when it cannot be read.
int64_t sizeOf(const std::string &path)
{
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  return ec ? 0 : static_cast<int64_t>(size);
}

// The log and its 20-fold copy (times running on), made once in a private
// folder that goes at exit.
struct Logs
{
  std::string intel;
  std::string intel20;
  fs::path dir;

  Logs() : intel(fwtest::findScanLog())
  {
    if (intel.empty())
      return;
    char tmpl[] = "/tmp/bench_scanlog.XXXXXX";
    if (mkdtemp(tmpl) == nullptr)
      return;
    dir = tmpl;
    std::ifstream in(intel);
    std::stringstream whole;
    whole << in.rdbuf();
    std::string text = whole.str();
    std::ofstream out(dir / "intel20.2d");
    double lastTime = 0;
    for (int copy = 0; copy < 20; ++copy)
    {
      std::istringstream lines(text);
      std::string line;
      double offset = copy * (lastTime + 1);
      bool first = true;
      while (std::getline(lines, line))
      {
        if (first && copy > 0)
        {
          first = false;
          continue; // one "LaserOdometryLog" line
        }
        first = false;
        if (line.rfind("time:", 0) == 0)
        {
          double t = atof(line.c_str() + 5);
          if (copy == 0)
            lastTime = std::max(lastTime, t);
          char buf[64];
          snprintf(buf, sizeof(buf), "time: %.6f", t + offset);
          line = buf;
        }
        out << line << '\n';
      }
    }
    intel20 = (dir / "intel20.2d").string();
  }
  ~Logs()
  {
    std::error_code ec;
    if (!dir.empty())
      fs::remove_all(dir, ec);
  }
};

const Logs &logs()
{
  static Logs theLogs;
  return theLogs;
}

const std::string &pick(int which)
{
  return which == 0 ? logs().intel : logs().intel20;
}

// The engine reports the log's few backward time steps on the error
// stream; they stay out of the benchmark's output.
struct QuietStderr
{
  QuietStderr() : saved(dup(2))
  {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    close(null);
  }
  ~QuietStderr()
  {
    dup2(saved, 2);
    close(saved);
  }
  int saved;
};

void BM_ReadScanLog(benchmark::State &state)
{
  const std::string &path = pick(static_cast<int>(state.range(0)));
  const int kind = static_cast<int>(state.range(1)); // -1: no line extraction
  if (path.empty())
  {
    state.SkipWithError("intel.log not found (set FW_SCANLOG)");
    return;
  }
  QuietStderr quiet;
  int64_t scans = 0, lines = 0;
  for (auto _ : state)
  {
    DataLog *log = DataLogNew(path.c_str());
    if (log == nullptr)
    {
      state.SkipWithError("the scan log could not be opened");
      break;
    }
    DataLogSetLaserMask(log, 255);
    while (Scan *scan = DataLogReadScan(log))
    {
      if (kind >= 0)
      {
        LineScan *ls = LineScanExtract(scan, kind);
        lines += ls->count;
        Sgfree(ls);
      }
      ++scans;
      ScanFree(scan);
    }
    DataLogFree(log);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * sizeOf(path));
  state.counters["scans/s"] =
      benchmark::Counter(static_cast<double>(scans), benchmark::Counter::kIsRate);
  state.counters["lines/scan"] = scans > 0 ? static_cast<double>(lines) / scans : 0;
}
// Args: log (0 intel, 1 twenty copies), line kind (-1 none, 1 matching, 4 map).
BENCHMARK(BM_ReadScanLog)
    ->Args({0, -1})
    ->Args({1, -1})
    ->Args({0, 1})
    ->Args({0, 4})
    ->Args({1, 4})
    ->Unit(benchmark::kMillisecond);

// The floor: the file's lines counted in 64 KB reads, as `wc -l` does.
void BM_CountLines(benchmark::State &state)
{
  const std::string &path = pick(static_cast<int>(state.range(0)));
  if (path.empty())
  {
    state.SkipWithError("intel.log not found (set FW_SCANLOG)");
    return;
  }
  static char buffer[65536];
  for (auto _ : state)
  {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
      state.SkipWithError("the scan log could not be opened");
      break;
    }
    int64_t n = 0;
    ssize_t got;
    while ((got = read(fd, buffer, sizeof(buffer))) > 0)
      for (const char *p = buffer;
           (p = static_cast<const char *>(memchr(p, '\n', buffer + got - p))) != nullptr; ++p)
        ++n;
    close(fd);
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * sizeOf(path));
}
BENCHMARK(BM_CountLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
  const char *more = "(FW_SCANLOG=LOG names the scan log)";
  if (!fwbench::acceptArguments(&argc, argv, more))
    return 2;
  if (!checkScanLogVariable(argv[0]))
  {
    fwbench::printUsage(argv[0], more);
    return 2;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
