// One mapping run from a scan log, as the scan-processing task runs it:
// the engine set up with the scan settings' defaults, every scan of the log
// added (laser mask 255), the scans registered, the log corrected, map
// lines made, and the map file (with its checksum file beside it, MAP.md5)
// and the corrected log saved. Prints the wall time of each phase, the time
// per added scan at the start and at the end of the log, the longest
// addition of one scan and the longest stretch of the registration between
// two stop checks (what a pause or a cancel waits for; and the most
// processor time the thread spent between two of them), the peak memory
// and, when the true poses lie beside the log (LOG.truth, or the log's name
// with .truth for its extension), how far the corrected poses are from them:
// relative error 1 and 10 scans apart and the error after the best rigid
// alignment, as the shared accuracy tool computes them.
//
//   bench_mapping LOG CORRECTED MAP
//   bench_mapping --generate N LOG    a 361-beam log of N scans, the one
//                                     BM_MappingRun measures: laps round a
//                                     building (LOG.truth holds the true
//                                     poses)
//   bench_mapping [--benchmark_FLAG=VALUE ...]
//                                     the benchmarks: the run on the office
//                                     log, and on 1,000, 5,000 and (its own
//                                     case, BM_MappingScaleLarge) 20,000
//                                     scans of it repeated, copies lying
//                                     100 m apart as the wings of one
//                                     larger building (the step between
//                                     copies taken from intel.truth, which
//                                     also gives their accuracy); BM_MapLines makes
//                                     the map lines alone of those scans at
//                                     their logged poses; BM_MappingRun
//                                     runs generated logs of 1,000, 5,000
//                                     and 20,000 scans of a robot driving
//                                     laps round a building, every
//                                     corridor passed several times
// The office log is looked for in FW_SCANLOG, else in
// shared/data/scanlogs/intel.log beside any folder above the program.
// FW_BENCH_KEEP=1 keeps the benchmarks' work folders (their paths printed);
// FW_MATCH_THREADS=N matches pairs on N threads (default: the machine's cores less one).
// FW_GAP_TRACE=1 prints the call stacks that begin and end the registration's
// stretch of the most processor time between two stop checks.
// Anything else, a count out of range, a missing log or an output in a
// missing folder ends the program with a message and exit code 2.
#include <execinfo.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchReports.h"

#include "fwtesting/scan/ScanLogPath.h"
#include "platform/KxAtomicFile.h"
#include "scanengine/MapFile.h"
#include "scanengine/Mapper.h"
#include "scanengine/MappingRun.h"
#include "scanengine/ScanEngine.h"

#include "fwtesting/scan/ScanAccuracy.h"
#include "fwtesting/scan/ScanLogGen.h"

namespace fs = std::filesystem;

namespace
{

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
  return std::chrono::duration<double>(b - a).count();
}

// The peak resident memory since the last resetPeak (the process's when
// it cannot be reset).
long peakMegabytes()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, 6, "VmHWM:") == 0)
      return atol(line.c_str() + 6) / 1024;
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss / 1024;
}

// Starts peakMegabytes afresh, so that each run of one program reports its own.
void resetPeak()
{
  std::ofstream("/proc/self/clear_refs") << "5";
}

double mean(std::vector<double> v)
{
  double s = 0;
  for (double x : v)
    s += x;
  return v.empty() ? 0 : s / v.size();
}

double median(std::vector<double> v)
{
  if (v.empty())
    return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

bool saveText(const std::string &path, const std::string &text)
{
  KxAtomicFile f(path);
  if (f.open() && f.write(text) && f.commit())
    return true;
  fprintf(stderr, "%s\n", f.getErrorText().c_str());
  return false;
}

// Scans --generate makes at most: at two a second, more than a day's drive
// (a log of about 400 MB).
const long MAX_GENERATED_SCANS = 200000;

int usage(const char *program, const std::string &problem)
{
  fprintf(stderr, "%s: %s\n", program, problem.c_str());
  fprintf(stderr,
          "usage: %s LOG CORRECTED MAP\n       %s --generate N LOG   (N from 1 to %ld)\n"
          "       %s [--benchmark_filter=REGEX] [--benchmark_FLAG=VALUE ...]   "
          "(FW_SCANLOG=LOG names the office log)\n",
          program, program, MAX_GENERATED_SCANS, program);
  return 2;
}

// Why the log cannot be read; empty when it can.
std::string inputProblem(const char *path)
{
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (ec)
    return std::string("'") + path + "': " + ec.message();
  if (std::filesystem::is_directory(status))
    return std::string("'") + path + "' is a folder, not a scan log";
  if (!std::filesystem::is_regular_file(status))
    return std::string("'") + path + "' is not a regular file";
  if (access(path, R_OK) != 0)
    return std::string("'") + path + "': " + strerror(errno);
  return std::string();
}

// Why a file cannot be saved at path; empty when it can.
std::string outputProblem(const char *path)
{
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    return std::string("'") + path + "' is a folder";
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty())
    folder = ".";
  if (!std::filesystem::is_directory(folder, ec))
    return std::string("'") + path + "': there is no folder '" + folder.string() + "'";
  return std::string();
}

// Writes a generated log and its true poses beside it (LOG.truth).
bool saveGenLog(const scantest::GenLog &g, const std::string &path)
{
  std::string truth;
  char line[128];
  for (size_t i = 0; i < g.truth.size(); ++i)
  {
    snprintf(line, sizeof(line), "%zu %f %f %f %f\n", i, i * 0.5, g.truth[i].x / 1000,
             g.truth[i].y / 1000, g.truth[i].th);
    truth += line;
  }
  return saveText(path, g.text) && saveText(path + ".truth", truth);
}

int generate(int n, const char *path)
{
  const scantest::GenLog g = scantest::revisitedBuilding(n);
  if (!saveGenLog(g, path))
    return 1;
  printf("%s: %zu scans, %zu bytes\n", path, g.truth.size(), g.text.size());
  return 0;
}

double cpuSeconds()
{
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// The true poses of a log: LOG.truth, else the log's name with .truth for
// its extension; empty when there are none.
std::vector<Pose> truthOf(const std::string &logPath)
{
  std::error_code ec;
  for (fs::path candidate :
       {fs::path(logPath + ".truth"), fs::path(logPath).replace_extension(".truth")})
    if (fs::is_regular_file(candidate, ec))
      return scantest::readTruthFile(candidate.string());
  return {};
}

std::string readFile(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream whole;
  whole << in.rdbuf();
  return whole.str();
}

// How far a log's robot poses are from the truth.
struct Accuracy
{
  size_t scans = 0;
  scantest::RelativeError k1, k10;
  double ate = 0; // mm
};

Accuracy accuracyOf(const std::string &logText, const std::vector<Pose> &truth)
{
  std::vector<Pose> poses = scantest::loggedPoses(logText);
  Accuracy a;
  a.scans = std::min(poses.size(), truth.size());
  a.k1 = scantest::relativeError(poses, truth, 1);
  a.k10 = scantest::relativeError(poses, truth, 10);
  a.ate = scantest::alignedError(poses, truth);
  return a;
}

void printAccuracy(const char *label, const Accuracy &a, size_t truthCount)
{
  printf("%s scans %zu/%zu; RPE k=1: %.4f m %.3f deg; RPE k=10: %.4f m %.3f deg; ATE %.3f m\n",
         label, a.scans, truthCount, a.k1.mm / 1000, a.k1.deg, a.k10.mm / 1000, a.k10.deg,
         a.ate / 1000);
}

// What one run measured.
struct RunResult
{
  int status = 0; // the program's exit code
  double wall = 0, cpu = 0, add = 0, reg = 0, lines = 0;
  double addCpu = 0, regCpu = 0;
  double firstTenth = 0, lastTenth = 0; // mean ms per added scan
  double longestAdd = 0;                // ms, one scan's addition
  double longestPiece = 0;              // ms between two stop checks of the registration
  double longestPieceCpu = 0;           // ms of the thread's processor time between two of them
  int scans = 0;
  long peak = 0; // MB
  bool accuracy = false;
  Accuracy corrected, odometry;
};

// The longest time between two stop checks (ms), how long a pause or a
// cancel waits for the registration at most.
// The registering thread's own processor time between two checks is what
// the registration itself did there: on a loaded machine the rest of a
// stretch is the thread waiting for a processor.
// FW_GAP_TRACE=1 prints where the stretch of the most processor time began
// and ended (the call stacks of its two asks).
struct StopGaps
{
  Clock::time_point last = Clock::now();
  double lastCpu = threadCpuMs();
  double longest = 0;
  double longestCpu = 0; // ms, the thread's processor time between two asks
  bool trace = getenv("FW_GAP_TRACE") != nullptr && strcmp(getenv("FW_GAP_TRACE"), "1") == 0;
  static const int FRAMES = 12;
  void *lastStack[FRAMES] = {}, *fromStack[FRAMES] = {}, *toStack[FRAMES] = {};
  int lastDepth = 0, fromDepth = 0, toDepth = 0;
  static double threadCpuMs()
  {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
  }
  static bool check(void *user)
  {
    StopGaps *g = static_cast<StopGaps *>(user);
    const Clock::time_point now = Clock::now();
    const double cpu = threadCpuMs();
    g->longest = std::max(g->longest, 1000 * seconds(g->last, now));
    void *stack[FRAMES];
    const int depth = g->trace ? backtrace(stack, FRAMES) : 0;
    if (cpu - g->lastCpu > g->longestCpu && g->trace)
    {
      std::copy(g->lastStack, g->lastStack + FRAMES, g->fromStack);
      std::copy(stack, stack + FRAMES, g->toStack);
      g->fromDepth = g->lastDepth;
      g->toDepth = depth;
    }
    g->longestCpu = std::max(g->longestCpu, cpu - g->lastCpu);
    if (g->trace)
    {
      std::copy(stack, stack + FRAMES, g->lastStack);
      g->lastDepth = depth;
    }
    g->last = now;
    g->lastCpu = cpu;
    return false;
  }
  void print() const
  {
    if (!trace)
      return;
    fprintf(stderr, "longest stretch (%.1f ms of processor time) from:\n", longestCpu);
    backtrace_symbols_fd(fromStack, fromDepth, 2);
    fprintf(stderr, "to:\n");
    backtrace_symbols_fd(toStack, toDepth, 2);
  }
};

RunResult runLog(const char *logPath, const char *correctedPath, const char *mapPath,
                 bool bounded = true)
{
  RunResult result;
  resetPeak();
  const double cpu0 = cpuSeconds();
  Clock::time_point t0 = Clock::now();
  MappingRun mapping;
  SgMutexCreate(&SgAllocMutex);
  if (!mapping.ready())
  {
    result.status = 2;
    return result;
  }
  if (!bounded)
    MapperSetMatchBounds(mapping.mapper, 0, 0);
  if (const char *threads = getenv("FW_MATCH_THREADS"))
    MapperSetMatchThreads(mapping.mapper, atoi(threads));
  Clock::time_point t1 = Clock::now();
  const double cpu1 = cpuSeconds();
  printf("# Initialization took %ldms\n",
         static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(t1 - t0).count()));

  std::vector<double> addTimes;
  if (!mapping.addLog(logPath, &addTimes))
  {
    result.status = 1;
    return result;
  }
  Clock::time_point t2 = Clock::now();
  const double cpu2 = cpuSeconds();
  printf("# Added all scans, took %.3f seconds\n", seconds(t1, t2));
  long peakAdded = peakMegabytes();
  StopGaps gaps;
  MapperSetStopCheck(mapping.mapper, &StopGaps::check, &gaps);
  bool registered = mapping.registerScans();
  Clock::time_point t3 = Clock::now();
  MapperSetStopCheck(mapping.mapper, nullptr, nullptr);
  StopGaps::check(&gaps);
  gaps.print();
  const double cpu3 = cpuSeconds();
  long peakRegistered = peakMegabytes();
  Scan **scans = mapping.scans.data();
  int count = static_cast<int>(mapping.scans.size());

  LineScan *lines = LineScanCompositeAligned(scans, count, 4, M_PI / 2, nullptr);
  LineScanConnectCorners(lines);
  printf("Total length ls: %f\n", LineScanTotalLength(lines));
  Clock::time_point t4 = Clock::now();
  const double cpu4 = cpuSeconds();

  printf("# Saving map '%s'\n", mapPath);
  bool mapSaved = DataLogSaveMap(mapping.log, scans, count, mapPath, lines, nullptr,
                                 MapperGetGuidance(mapping.mapper), mapping.mapper) &&
                  MapFileSaveChecksum(mapPath, (std::string(mapPath) + ".md5").c_str());
  printf("# Saving c2d\n");
  bool logSaved = DataLogSave(mapping.log, scans, count, correctedPath);
  Clock::time_point t5 = Clock::now();
  result.cpu = cpuSeconds() - cpu0;

  size_t tenth = std::max<size_t>(1, addTimes.size() / 10);
  std::vector<double> first(addTimes.begin(), addTimes.begin() + std::min(tenth, addTimes.size()));
  std::vector<double> last(addTimes.end() - std::min(tenth, addTimes.size()), addTimes.end());
  printf("\nscans: %d read, %d registered%s\n", mapping.read, count,
         registered ? "" : " (registration failed)");
  printf("wall time: %.2f s (add %.2f, register %.2f, correct %.2f, lines %.2f, save %.2f)\n",
         seconds(t0, t5), seconds(t1, t2), mapping.registerSeconds,
         seconds(t2, t3) - mapping.registerSeconds, seconds(t3, t4), seconds(t4, t5));
  printf(
      "cpu time: %.2f s (add %.2f, register and correct %.2f, lines %.2f, save %.2f); line making: "
      "%.1f %% of the wall time\n",
      result.cpu, cpu2 - cpu1, cpu3 - cpu2, cpu4 - cpu3, cpu0 + result.cpu - cpu4,
      100 * seconds(t3, t4) / std::max(1e-9, seconds(t0, t5)));
  printf("per added scan: first tenth %.2f ms mean, %.2f ms median; last tenth %.2f ms mean, "
         "%.2f ms median; last / first (mean) %.2f\n",
         mean(first), median(first), mean(last), median(last),
         mean(last) / std::max(1e-9, mean(first)));
  printf("registration: %.1f ms at most between two stop checks (%.1f ms of processor time); "
         "longest scan "
         "addition %.1f ms\n",
         gaps.longest, gaps.longestCpu,
         addTimes.empty() ? 0.0 : *std::max_element(addTimes.begin(), addTimes.end()));
  printf("peak memory: %ld MB (%ld MB after adding the scans, %ld MB after registering)\n",
         peakMegabytes(), peakAdded, peakRegistered);
  printf("saved: map %s, corrected log %s\n", mapSaved ? "yes" : "NO", logSaved ? "yes" : "NO");

  std::vector<Pose> truth = truthOf(logPath);
  if (!truth.empty() && logSaved)
  {
    result.accuracy = true;
    result.corrected = accuracyOf(readFile(correctedPath), truth);
    result.odometry = accuracyOf(readFile(logPath), truth);
    printAccuracy("accuracy, corrected:", result.corrected, truth.size());
    printAccuracy("accuracy, odometry: ", result.odometry, truth.size());
  }

  Sgfree(lines);
  SgMutexDestroy(&SgAllocMutex);
  result.wall = seconds(t0, t5);
  result.add = seconds(t1, t2);
  result.reg = seconds(t2, t3);
  result.addCpu = cpu2 - cpu1;
  result.regCpu = cpu3 - cpu2;
  result.lines = seconds(t3, t4);
  result.firstTenth = mean(first);
  result.lastTenth = mean(last);
  result.longestAdd = addTimes.empty() ? 0 : *std::max_element(addTimes.begin(), addTimes.end());
  result.longestPiece = gaps.longest;
  result.longestPieceCpu = gaps.longestCpu;
  result.scans = count;
  result.peak = peakMegabytes();
  result.status = mapSaved && logSaved ? 0 : 1;
  return result;
}

int run(const char *logPath, const char *correctedPath, const char *mapPath)
{
  return runLog(logPath, correctedPath, mapPath).status;
}

// ---- the benchmarks ----

// A private folder (mode 0700) that goes with its files.
struct WorkDir
{
  fs::path path;
  WorkDir()
  {
    const char *tmp = getenv("TMPDIR");
    std::string tmpl =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/bench_mapping.XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) != nullptr)
      path = name.data();
  }
  // FW_BENCH_KEEP=1 keeps the folder (its path printed) so that runs can be compared.
  ~WorkDir()
  {
    std::error_code ec;
    const char *keep = getenv("FW_BENCH_KEEP");
    if (!path.empty() && keep != nullptr && strcmp(keep, "1") == 0)
      fprintf(stderr, "kept %s\n", path.c_str());
    else if (!path.empty())
      fs::remove_all(path, ec);
  }
  std::string file(const char *name) const { return (path / name).string(); }
};

// The copy pitch of a repeated log: copies lie this far apart along x.
const double COPY_PITCH = 100000; // mm
// Copies per row: a row of ten spans about 1 km, within what a map may span.
const int COPIES_PER_ROW = 10;

// Where copy c lies: rows of COPIES_PER_ROW copies along x, rows along y.
double copyX(int copy)
{
  return (copy % COPIES_PER_ROW) * COPY_PITCH;
}

double copyY(int copy)
{
  return (copy / COPIES_PER_ROW) * COPY_PITCH;
}

// p then q (q in p's frame); th in radians.
Pose composed(const Pose &p, const Pose &q)
{
  const double c = cos(p.th), s = sin(p.th);
  return Pose{p.x + c * q.x - s * q.y, p.y + s * q.x + c * q.y, p.th + q.th};
}

// q in p's frame.
Pose relative(const Pose &p, const Pose &q)
{
  const double c = cos(p.th), s = sin(p.th), dx = q.x - p.x, dy = q.y - p.y;
  return Pose{c * dx + s * dy, -s * dx + c * dy, q.th - p.th};
}

// The robot poses of a log's scans (th in radians), one per scan.
std::vector<Pose> scanOdometry(const std::string &text)
{
  std::vector<Pose> out;
  std::istringstream lines(text);
  std::string line;
  Pose robot = {0, 0, 0};
  double x, y, th;
  while (std::getline(lines, line))
    if (line.compare(0, 6, "robot:") == 0 &&
        sscanf(line.c_str() + 6, "%lf %lf %lf", &x, &y, &th) == 3)
      robot = Pose{x, y, th * M_PI / 180};
    else if (line.compare(0, 7, "lidar1:") == 0)
      out.push_back(robot);
  return out;
}

// The first n scans of the log repeated, one header, as one drive through a building made of copies
// of the logged one lying side by side: copy c stands at (copyX(c), copyY(c)) and its times are
// 10,000 s * c later. The robot drives from the last scan of a copy to the first of the next in one
// step, and its odometry reports that step as it truly is (from the true poses); within a copy the
// odometry is the log's own, its steps unchanged. (Shifting the logged poses instead puts a jump
// into the odometry that the run turns by the heading the odometry has drifted by, and the copies
// then land over one another at a wrong angle.) The true poses of the repeated log go to
// `repeatedTruth` when given. Without true poses (or fewer than the log has scans) the copies'
// logged poses are shifted as they are.
std::string repeatedLog(const std::string &text, int n, const std::vector<Pose> &truth,
                        std::vector<Pose> *repeatedTruth = nullptr)
{
  size_t body = text.find("\ntime:");
  body = body == std::string::npos ? 0 : body + 1;
  std::string out = text.substr(0, body);
  const std::vector<Pose> odometry = scanOdometry(text.substr(body));
  const bool placed = !odometry.empty() && truth.size() >= odometry.size();
  // Copy c's odometry is the log's carried by `frame` (identity for copy 0).
  Pose frame = {0, 0, 0};
  if (repeatedTruth != nullptr)
    repeatedTruth->clear();
  int scans = 0;
  for (int copy = 0; scans < n; ++copy)
  {
    if (copy > 0 && placed)
    {
      // The true step from the last scan of the copy before to this copy's
      // first, added to the odometry of that last scan.
      const size_t last = odometry.size() - 1;
      const Pose lastTrue = {truth[last].x + copyX(copy - 1), truth[last].y + copyY(copy - 1),
                             truth[last].th};
      const Pose firstTrue = {truth[0].x + copyX(copy), truth[0].y + copyY(copy), truth[0].th};
      const Pose firstOdometry =
          composed(composed(frame, odometry[last]), relative(lastTrue, firstTrue));
      frame = composed(firstOdometry, relative(odometry[0], Pose{0, 0, 0}));
    }
    std::istringstream lines(text.substr(body));
    std::string line;
    int before = scans;
    while (scans < n && std::getline(lines, line))
    {
      char buffer[128];
      double x, y, th, t;
      if (line.compare(0, 6, "robot:") == 0 &&
          sscanf(line.c_str() + 6, "%lf %lf %lf", &x, &y, &th) == 3)
      {
        Pose p = {x + copyX(copy), y + copyY(copy), th * M_PI / 180};
        if (placed)
          p = composed(frame, Pose{x, y, th * M_PI / 180});
        snprintf(buffer, sizeof(buffer), "robot: %.1f %.1f %.4f", p.x, p.y,
                 placed ? NormAngle(p.th) * 180 / M_PI : th);
        line = buffer;
      }
      else if (line.compare(0, 5, "time:") == 0 && sscanf(line.c_str() + 5, "%lf", &t) == 1)
      {
        snprintf(buffer, sizeof(buffer), "time: %.6f", t + copy * 10000.0);
        line = buffer;
      }
      else if (line.compare(0, 7, "lidar1:") == 0)
      {
        if (repeatedTruth != nullptr && static_cast<size_t>(scans - before) < truth.size())
        {
          const Pose &p = truth[static_cast<size_t>(scans - before)];
          repeatedTruth->push_back(Pose{p.x + copyX(copy), p.y + copyY(copy), p.th});
        }
        ++scans;
      }
      out += line;
      out += '\n';
    }
    if (scans == before)
      break; // a log without scans
  }
  return out;
}

void report(benchmark::State &state, const RunResult &r)
{
  state.counters["scans"] = r.scans;
  state.counters["peak_MB"] = r.peak;
  state.counters["wall_s"] = r.wall;
  state.counters["register_s"] = r.reg;
  state.counters["add_cpu_s"] = r.addCpu;
  state.counters["register_cpu_s"] = r.regCpu;
  state.counters["cpu_s"] = r.cpu;
  state.counters["add_s"] = r.add;
  state.counters["lines_s"] = r.lines;
  state.counters["lines_share"] = r.lines / std::max(1e-9, r.wall);
  state.counters["first_tenth_ms"] = r.firstTenth;
  state.counters["last_tenth_ms"] = r.lastTenth;
  state.counters["last_over_first"] = r.lastTenth / std::max(1e-9, r.firstTenth);
  state.counters["longest_add_ms"] = r.longestAdd;
  state.counters["register_piece_ms"] = r.longestPiece;
  state.counters["register_piece_cpu_ms"] = r.longestPieceCpu;
  if (r.accuracy)
  {
    state.counters["rpe1_m"] = r.corrected.k1.mm / 1000;
    state.counters["rpe10_m"] = r.corrected.k10.mm / 1000;
    state.counters["ate_m"] = r.corrected.ate / 1000;
  }
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) > 0)
    state.counters["load1"] = load[0];
}

void BM_MappingIntel(benchmark::State &state)
{
  std::string log = fwtest::findScanLog();
  WorkDir dir;
  if (log.empty() || dir.path.empty())
  {
    state.SkipWithError("intel.log not found (set FW_SCANLOG)");
    return;
  }
  RunResult r;
  for (auto _ : state)
    r = runLog(log.c_str(), dir.file("corrected.log").c_str(), dir.file("intel.map").c_str(),
               state.range(0) != 0);
  if (r.status != 0)
    state.SkipWithError("the run failed");
  report(state, r);
}
// Arg 1: the pairs a scan tries are bounded (MapperSetMatchBounds).
BENCHMARK(BM_MappingIntel)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The intel log repeated state.range(0) scans long, written in dir with
// its true poses beside it (repeated.log.truth, from intel.truth); empty
// (and the benchmark skipped) when it cannot be.
std::string writeRepeatedLog(benchmark::State &state, WorkDir &dir)
{
  const std::string log = fwtest::findScanLog();
  if (log.empty() || dir.path.empty())
  {
    state.SkipWithError("intel.log not found (set FW_SCANLOG)");
    return std::string();
  }
  const std::vector<Pose> truth = truthOf(log);
  if (truth.empty())
  {
    state.SkipWithError("no true poses beside the log (intel.truth): the copies cannot be placed");
    return std::string();
  }
  std::string path = dir.file("repeated.log");
  std::vector<Pose> repeatedTruth;
  std::string truthText;
  char line[128];
  const std::string text =
      repeatedLog(readFile(log), static_cast<int>(state.range(0)), truth, &repeatedTruth);
  for (size_t i = 0; i < repeatedTruth.size(); ++i)
  {
    snprintf(line, sizeof(line), "%zu %f %f %f %f\n", i, i * 0.5, repeatedTruth[i].x / 1000,
             repeatedTruth[i].y / 1000, repeatedTruth[i].th);
    truthText += line;
  }
  if (!saveText(path, text) || !saveText(path + ".truth", truthText))
  {
    state.SkipWithError("cannot write the repeated log");
    return std::string();
  }
  return path;
}

void BM_MappingScale(benchmark::State &state)
{
  WorkDir dir;
  const std::string path = writeRepeatedLog(state, dir);
  if (path.empty())
    return;
  RunResult r;
  for (auto _ : state)
    r = runLog(path.c_str(), dir.file("corrected.log").c_str(), dir.file("repeated.map").c_str(),
               state.range(1) != 0);
  if (r.status != 0)
    state.SkipWithError("the run failed");
  report(state, r);
}
// Second arg 1: the pairs a scan tries are bounded (MapperSetMatchBounds).
BENCHMARK(BM_MappingScale)
    ->Args({1000, 0})
    ->Args({5000, 0})
    ->Args({1000, 1})
    ->Args({5000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
// About a minute each: filter them out with --benchmark_filter=-Large.
BENCHMARK(BM_MappingScale)
    ->Name("BM_MappingScaleLarge")
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// A generated log of state.range(0) scans of a robot driving several laps
// round the corridors of a building sized to it (every corridor passed at
// least three times, so that loop closing meets every place again), with
// its true poses beside it.
void BM_MappingRun(benchmark::State &state)
{
  WorkDir dir;
  if (dir.path.empty())
  {
    state.SkipWithError("no work folder");
    return;
  }
  const std::string path = dir.file("revisited.log");
  if (!saveGenLog(scantest::revisitedBuilding(static_cast<int>(state.range(0))), path))
  {
    state.SkipWithError("cannot write the generated log");
    return;
  }
  RunResult r;
  for (auto _ : state)
    r = runLog(path.c_str(), dir.file("corrected.log").c_str(), dir.file("revisited.map").c_str());
  if (r.status != 0)
    state.SkipWithError("the run failed");
  report(state, r);
}
BENCHMARK(BM_MappingRun)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Line making alone on the repeated log, the scans at their logged poses
// (no registration): the merge, the main direction and the corners of as
// many lines as the long runs make, in seconds rather than hours.
void BM_MapLines(benchmark::State &state)
{
  WorkDir dir;
  const std::string path = writeRepeatedLog(state, dir);
  if (path.empty())
    return;
  SgMutexCreate(&SgAllocMutex);
  std::vector<Scan *> scans;
  if (DataLog *data = DataLogNew(path.c_str()))
  {
    DataLogSetLaserMask(data, 255);
    while (Scan *scan = DataLogReadScan(data))
      scans.push_back(scan);
    DataLogFree(data);
  }
  int lineCount = 0;
  double cpu = 0;
  for (auto _ : state)
  {
    const double cpu0 = cpuSeconds();
    LineScan *lines = LineScanCompositeAligned(scans.data(), static_cast<int>(scans.size()), 4,
                                               M_PI / 2, nullptr);
    LineScanConnectCorners(lines);
    lineCount = lines != nullptr ? lines->count : 0;
    Sgfree(lines);
    cpu = cpuSeconds() - cpu0;
  }
  for (Scan *scan : scans)
    ScanFree(scan);
  SgMutexDestroy(&SgAllocMutex);
  state.counters["scans"] = static_cast<double>(scans.size());
  state.counters["lines"] = lineCount;
  state.counters["cpu_s"] = cpu;
  state.counters["cpu_ms_per_scan"] = 1000 * cpu / std::max<size_t>(1, scans.size());
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) > 0)
    state.counters["load1"] = load[0];
}
BENCHMARK(BM_MapLines)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

int runBenchmarks(int argc, char **argv)
{
  const char *program = argv[0];
  benchmark::Initialize(&argc, argv);
  if (argc > 1)
    return usage(program, std::string("unknown argument '") + argv[1] + "'");
  const char *env = fwtest::scanLogVariable();
  if (env != nullptr)
  {
    std::string problem = inputProblem(env);
    if (!problem.empty())
      return usage(program, "FW_SCANLOG " + problem);
  }
  fwbench::keepReportsOnStdout();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

} // namespace

int main(int argc, char **argv)
{
  const char *program = argc > 0 ? argv[0] : "bench_mapping";
  if (argc >= 2 && strcmp(argv[1], "--generate") == 0)
  {
    if (argc != 4)
      return usage(program, "--generate takes a scan count and a log file");
    char *end = nullptr;
    errno = 0;
    const long n = strtol(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || errno != 0 || n < 1 || n > MAX_GENERATED_SCANS)
      return usage(program, std::string("scan count '") + argv[2] + "' is not a number from 1 to " +
                                std::to_string(MAX_GENERATED_SCANS));
    if (argv[3][0] == '-')
      return usage(program, std::string("unknown argument '") + argv[3] + "'");
    const std::string problem = outputProblem(argv[3]);
    if (!problem.empty())
      return usage(program, problem);
    return generate(static_cast<int>(n), argv[3]);
  }
  bool benchmarks = true; // no arguments but Google Benchmark's flags
  for (int i = 1; i < argc; ++i)
    benchmarks = benchmarks && strncmp(argv[i], "--benchmark", 11) == 0;
  if (benchmarks)
    return runBenchmarks(argc, argv);
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] == '-')
      return usage(program, std::string("unknown argument '") + argv[i] + "'");
  if (argc != 4)
    return usage(program, argc < 4 ? "missing arguments" : "too many arguments");
  std::string problem = inputProblem(argv[1]);
  if (problem.empty())
    problem = outputProblem(argv[2]);
  if (problem.empty())
    problem = outputProblem(argv[3]);
  if (!problem.empty())
    return usage(program, problem);
  return run(argv[1], argv[2], argv[3]);
}
