#ifndef FW_BENCHSUPPORT_H
#define FW_BENCHSUPPORT_H

// What the benchmark programs share: their arguments checked, an operation
// timed against its floor, a fixture program of testing/ run as a child
// process, a row run alone in a process of its own, the process's CPU
// time, percentiles and the application object.

#include "BenchReports.h"
#include "base/KxLog.h"
#include "fwtesting/ChildProcess.h"

#include <QApplication>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace fwbench
{
/// The usage line of a benchmark program. more: what the program reads
/// besides the flags (may be null).
inline void printUsage(const char *program, const char *more = nullptr)
{
  std::fprintf(stderr, "usage: %s [--benchmark_filter=REGEX] [--benchmark_FLAG=VALUE ...]%s%s\n",
               program, more != nullptr ? " " : "", more != nullptr ? more : "");
}

/// Takes Google Benchmark's own flags (--benchmark_*) out of argv and
/// refuses whatever is left, a misspelt flag or a stray argument: it is
/// named on one line, the usage on the next, and the caller ends with
/// exit code 2.
inline bool acceptArguments(int *argc, char **argv, const char *more = nullptr)
{
  benchmark::Initialize(argc, argv);
  keepReportsOnStdout();
  if (*argc < 2)
    return true;
  std::string unknown;
  for (int i = 1; i < *argc; ++i)
    unknown += std::string(i > 1 ? " '" : "'") + argv[i] + "'";
  std::fprintf(stderr, "%s: unknown argument%s %s\n", argv[0], *argc > 2 ? "s" : "",
               unknown.c_str());
  printUsage(argv[0], more);
  return false;
}

/// The main of a benchmark program with no set-up of its own.
inline int runBenchmarks(int argc, char **argv, const char *more = nullptr)
{
  if (!acceptArguments(&argc, argv, more))
    return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

inline double secondsOf(const std::function<void()> &work)
{
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> values)
{
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

/// Runs op once per iteration (its time is the iteration's) and the floor
/// right after it, so that a loaded machine slows both alike; each returns
/// its seconds. Reports the floor's median as <name>_ms and the median of
/// the per-iteration ratios as x_<name>. For UseManualTime benchmarks.
inline void runAgainstFloor(benchmark::State &state, const std::function<double()> &op,
                            const std::function<double()> &floor, const std::string &name)
{
  std::vector<double> floors;
  std::vector<double> ratios;
  for (auto _ : state)
  {
    const double opTime = op();
    state.SetIterationTime(opTime);
    const double floorTime = floor();
    if (!(floorTime > 0))
    {
      state.SkipWithError(("the floor (" + name + ") could not be measured").c_str());
      break;
    }
    floors.push_back(floorTime);
    ratios.push_back(opTime / floorTime);
  }
  state.counters[name + "_ms"] = median(floors) * 1e3;
  state.counters["x_" + name] = median(ratios);
}

/// A fixture program of testing/ as a child process, spoken to through
/// pipes (no shell): lines out of it, "STOP" into it.
class FixtureProcess
{
public:
  /// program: a file name in FW_TESTING_TOOLS_DIR.
  bool start(const std::string &program, const std::vector<std::string> &arguments)
  {
    int output = -1;
    if (!fwtest::spawnPiped(std::string(FW_TESTING_TOOLS_DIR) + "/" + program, arguments, &myPid,
                            &myInput, &output))
      return false;
    myOutput = fdopen(output, "r");
    if (myOutput == nullptr)
      close(output);
    return myOutput != nullptr;
  }

  std::string readLine()
  {
    char buffer[65536];
    if (myOutput == nullptr || std::fgets(buffer, sizeof(buffer), myOutput) == nullptr)
      return std::string();
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
      line.pop_back();
    return line;
  }

  /// Writes one line (a newline is added) into the program.
  bool writeLine(const std::string &line)
  {
    const std::string text = line + "\n";
    return myInput >= 0 && write(myInput, text.data(), text.size()) == ssize_t(text.size());
  }

  /// Says "STOP"; the lines the program answers with, up to "END".
  std::vector<std::string> stop()
  {
    std::vector<std::string> lines;
    if (write(myInput, "STOP\n", 5) != 5)
      return lines;
    for (std::string line = readLine(); !line.empty() && line != "END"; line = readLine())
      lines.push_back(line);
    return lines;
  }

  ~FixtureProcess()
  {
    if (myInput >= 0)
      close(myInput);
    if (myOutput != nullptr)
      std::fclose(myOutput);
    if (myPid > 0)
    {
      int status = 0;
      waitpid(myPid, &status, 0);
    }
  }

private:
  pid_t myPid = -1;
  int myInput = -1;
  FILE *myOutput = nullptr;
};

/// The ports of a fleet fixture's first line ("PORTS <port>...").
inline std::vector<int> readPorts(FixtureProcess &process)
{
  std::vector<int> ports;
  const std::string line = process.readLine();
  const char *at = line.c_str();
  if (line.compare(0, 5, "PORTS") != 0)
    return ports;
  at += 5;
  char *end = nullptr;
  for (long port = std::strtol(at, &end, 10); end != at; port = std::strtol(at, &end, 10))
  {
    ports.push_back(int(port));
    at = end;
  }
  return ports;
}

inline double percentile(std::vector<double> values, double fraction)
{
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  return values[size_t(fraction * double(values.size() - 1))];
}

/// CPU time of the whole process (every thread), in seconds.
inline double cpuSeconds()
{
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

/// The application object, made once; the settings of the run stay in a
/// private directory of their own.
inline QCoreApplication *application(const char *name)
{
  static QCoreApplication *app = nullptr;
  if (app == nullptr)
  {
    std::string home = std::string("/tmp/") + name + "XXXXXX";
    if (mkdtemp(&home[0]) != nullptr)
    {
      setenv("HOME", home.c_str(), 1);
      setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    }
    static int argc = 1;
    static std::string program = name;
    static char *argv[] = {&program[0], nullptr};
    app = new QCoreApplication(argc, argv);
  }
  return app;
}

/// The main of a benchmark of widgets: the arguments checked, the offscreen
/// platform, a silent log, one widget application, then the benchmarks.
/// The application is made after the check: it gets no arguments of its own.
/// setUp (may be empty) runs once the arguments are accepted.
/// Runs this program's one row that filter names alone in a process of its
/// own, its environment this one's with `added` (a variable a row reads to
/// know it runs there); the row's numeric counters go to state, and the
/// steady clock when the process had ended to *ended (may be null). Null,
/// or what went wrong.
inline const char *runRowAlone(benchmark::State &state, const QString &filter,
                               const QProcessEnvironment &added,
                               std::chrono::steady_clock::time_point *ended = nullptr)
{
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(added);
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(
      QCoreApplication::applicationFilePath(),
      {QStringLiteral("--benchmark_filter=") + filter, QStringLiteral("--benchmark_format=json")});
  const bool isFinished = child.waitForFinished(30 * 60 * 1000);
  if (ended != nullptr)
    *ended = std::chrono::steady_clock::now();
  if (!isFinished || child.exitCode() != 0)
    return "the row's process failed";
  const QJsonArray rows =
      QJsonDocument::fromJson(child.readAllStandardOutput()).object().value("benchmarks").toArray();
  if (rows.size() != 1)
    return "the row's process gave no row";
  const QJsonObject row = rows.first().toObject();
  if (row.value("error_occurred").toBool())
    return "the row's process skipped its row";
  static const QStringList NOT_COUNTERS = {"family_index", "per_family_instance_index",
                                           "repetitions",  "repetition_index",
                                           "threads",      "iterations",
                                           "real_time",    "cpu_time"};
  for (auto it = row.constBegin(); it != row.constEnd(); ++it)
    if (it.value().isDouble() && !NOT_COUNTERS.contains(it.key()))
      state.counters[it.key().toStdString()] = it.value().toDouble();
  return nullptr;
}

inline int runWidgetBenchmarks(int argc, char **argv, const std::function<void()> &setUp = {})
{
  if (!acceptArguments(&argc, argv))
    return 2;
  if (setUp)
    setUp();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false);
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
  QApplication app(argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
} // namespace fwbench

#endif
