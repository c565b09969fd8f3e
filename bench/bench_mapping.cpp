// One mapping run from a scan log, as the scan-processing task runs it:
// the engine set up with the scan settings' defaults, every scan of the log
// added (laser mask 255), the scans registered, the log corrected, map
// lines made, and the map file (with its checksum file beside it, MAP.md5)
// and the corrected log saved. Prints the wall time of each phase, the time
// per added scan at the start and at the end of the log, and the peak
// memory.
//
//   bench_mapping LOG CORRECTED MAP
//   bench_mapping --generate N LOG    a 361-beam log of N scans driven
//                                     through a large building (LOG.truth
//                                     holds the true poses)
// Anything else, a count out of range, a missing log or an output in a
// missing folder ends the program with a message and exit code 2.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/KxAtomicFile.h"
#include "scanengine/MapFile.h"
#include "scanengine/Mapper.h"
#include "scanengine/ScanEngine.h"

#include "../scanengine/tests/MappingRun.h"
#include "../scanengine/tests/ScanLogGen.h"

namespace
{

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
  return std::chrono::duration<double>(b - a).count();
}

long peakMegabytes()
{
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss / 1024;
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
  fprintf(stderr, "usage: %s LOG CORRECTED MAP\n       %s --generate N LOG   (N from 1 to %ld)\n",
          program, program, MAX_GENERATED_SCANS);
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

int generate(int n, const char *path)
{
  scantest::GenLog g = scantest::building(n);
  std::string truth;
  char line[128];
  for (size_t i = 0; i < g.truth.size(); ++i)
  {
    snprintf(line, sizeof(line), "%zu %f %f %f %f\n", i, i * 0.5, g.truth[i].x / 1000,
             g.truth[i].y / 1000, g.truth[i].th);
    truth += line;
  }
  if (!saveText(path, g.text) || !saveText(std::string(path) + ".truth", truth))
    return 1;
  printf("%s: %zu scans, %zu bytes\n", path, g.truth.size(), g.text.size());
  return 0;
}

int run(const char *logPath, const char *correctedPath, const char *mapPath)
{
  Clock::time_point t0 = Clock::now();
  scantest::MappingRun mapping;
  SgMutexCreate(&SgAllocMutex);
  if (!mapping.ready())
    return 2;
  Clock::time_point t1 = Clock::now();
  printf("# Initialization took %ldms\n",
         static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(t1 - t0).count()));

  std::vector<double> addTimes;
  if (!mapping.addLog(logPath, &addTimes))
    return 1;
  Clock::time_point t2 = Clock::now();
  printf("# Added all scans, took %.3f seconds\n", seconds(t1, t2));
  long peakAdded = peakMegabytes();
  bool registered = mapping.registerScans();
  Clock::time_point t3 = Clock::now();
  long peakRegistered = peakMegabytes();
  Scan **scans = mapping.scans.data();
  int count = static_cast<int>(mapping.scans.size());

  Scan *composite = nullptr;
  LineScan *lines = LineScanComposite(scans, count, 4, &composite);
  LineScanAlignMainDir(lines, composite, M_PI / 2);
  LineScanConnectCorners(lines);
  ScanFree(composite);
  printf("Total length ls: %f\n", LineScanTotalLength(lines));
  Clock::time_point t4 = Clock::now();

  printf("# Saving map '%s'\n", mapPath);
  bool mapSaved = DataLogSaveMap(mapping.log, scans, count, mapPath, lines, nullptr,
                                 MapperGetGuidance(mapping.mapper), mapping.mapper) &&
                  MapFileSaveChecksum(mapPath, (std::string(mapPath) + ".md5").c_str());
  printf("# Saving c2d\n");
  bool logSaved = DataLogSave(mapping.log, scans, count, correctedPath);
  Clock::time_point t5 = Clock::now();

  size_t tenth = std::max<size_t>(1, addTimes.size() / 10);
  std::vector<double> first(addTimes.begin(), addTimes.begin() + std::min(tenth, addTimes.size()));
  std::vector<double> last(addTimes.end() - std::min(tenth, addTimes.size()), addTimes.end());
  printf("\nscans: %d read, %d registered%s\n", mapping.read, count,
         registered ? "" : " (registration failed)");
  printf("wall time: %.2f s (add %.2f, register %.2f, correct %.2f, lines %.2f, save %.2f)\n",
         seconds(t0, t5), seconds(t1, t2), mapping.registerSeconds,
         seconds(t2, t3) - mapping.registerSeconds, seconds(t3, t4), seconds(t4, t5));
  printf("per added scan: first tenth %.2f ms mean, %.2f ms median; last tenth %.2f ms mean, "
         "%.2f ms median\n",
         mean(first), median(first), mean(last), median(last));
  printf("peak memory: %ld MB (%ld MB after adding the scans, %ld MB after registering)\n",
         peakMegabytes(), peakAdded, peakRegistered);
  printf("saved: map %s, corrected log %s\n", mapSaved ? "yes" : "NO", logSaved ? "yes" : "NO");

  Sgfree(lines);
  SgMutexDestroy(&SgAllocMutex);
  return mapSaved && logSaved ? 0 : 1;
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
