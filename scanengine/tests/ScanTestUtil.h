#ifndef SCANENGINE_TESTS_SCANTESTUTIL_H
#define SCANENGINE_TESTS_SCANTESTUTIL_H

// Support for the engine's tests: the real scan logs, output capture,
// synthetic rooms and hand-made scans.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "fwtesting/scan/ScanAccuracy.h"
#include "fwtesting/scan/ScanLogGen.h"
#include "scanengine/ScanEngine.h"

namespace scantest
{

// Radians per degree, and the time of one scanner sweep in seconds.
constexpr double DEG = M_PI / 180;
constexpr double SWEEP = 1.0 / 75.0;

/// A file of the data checked in with the tests (tests/data).
inline std::string testData(const std::string &name)
{
  return std::string(FW_SCANENGINE_TEST_DATA) + "/" + name;
}

/// A file of the real scan logs, which are checked in with the tests.
inline std::string dataFile(const std::string &name)
{
  return testData(name);
}

/// What a piece of code printed on the standard output and error.
struct Printed
{
  std::string out;
  std::string err;
};

template <class F>
Printed capture(F f)
{
  fflush(stdout);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  f();
  fflush(stdout);
  Printed p;
  p.out = testing::internal::GetCapturedStdout();
  p.err = testing::internal::GetCapturedStderr();
  return p;
}

inline size_t countOf(const std::string &text, const std::string &what)
{
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

/// The lines of a text, without their line ends.
inline std::vector<std::string> linesOfText(const std::string &text)
{
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    out.push_back(line);
  return out;
}

/// What a program printed on its standard output, and how it ended.
struct Ran
{
  int status = -1; // exit status, -1 when it could not run or was killed
  std::string out;
};

/// Runs a program with an argument list (no shell), its standard error
/// going to the test's.
inline Ran runProgram(const std::vector<std::string> &args)
{
  Ran ran;
  if (args.empty())
    return ran;
  int fds[2];
  if (pipe(fds) != 0)
    return ran;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char *> argv;
  for (const std::string &a : args)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc == 0)
  {
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof(buffer))) > 0)
      ran.out.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status;
  if (rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    ran.status = WEXITSTATUS(status);
  return ran;
}

/// A scan at `pose` (scanner at the robot) holding the given world points in
/// the given order, with bearing and range from the scanner.
inline Scan *scanOf(const std::vector<std::pair<double, double>> &points,
                    const Pose &pose = Pose{0, 0, 0})
{
  Scan *scan = ScanNew(static_cast<int>(points.size()));
  scan->pose.pose = pose;
  ScanPoint *p = ScanPoints(scan);
  for (size_t i = 0; i < points.size(); ++i)
  {
    ScanPoint &q = p[i];
    q.x = points[i].first;
    q.y = points[i].second;
    q.bearing = static_cast<float>(NormAngle(atan2(q.y - pose.y, q.x - pose.x) - pose.th));
    q.range = static_cast<float>(hypot(q.x - pose.x, q.y - pose.y));
    q.beam = static_cast<int32_t>(i);
    q.weight = 1;
    q.line = -1;
  }
  scan->count = static_cast<int32_t>(points.size());
  return scan;
}

/// Points every `step` mm along a segment, both ends included.
inline void addSegment(std::vector<std::pair<double, double>> &out, double x1, double y1, double x2,
                       double y2, double step)
{
  int n = std::max(1, static_cast<int>(lround(hypot(x2 - x1, y2 - y1) / step)));
  for (int i = 0; i <= n; ++i)
    out.emplace_back(x1 + (x2 - x1) * i / n, y1 + (y2 - y1) * i / n);
}

/// A line from its end points, its normal (a, b) such that (-b, a) runs
/// from the start to the end.
inline ScanLine lineOf(double x1, double y1, double x2, double y2, int link = -1)
{
  ScanLine l = {};
  double len = hypot(x2 - x1, y2 - y1);
  l.x1 = x1;
  l.y1 = y1;
  l.x2 = x2;
  l.y2 = y2;
  l.length = len;
  l.a = (y2 - y1) / len;
  l.b = -(x2 - x1) / len;
  l.c = -(l.a * x1 + l.b * y1);
  l.link = link;
  return l;
}

struct ScanDeleter
{
  void operator()(Scan *s) const { ScanFree(s); }
};
struct SgDeleter
{
  void operator()(void *p) const { Sgfree(p); }
};
struct LogDeleter
{
  void operator()(DataLog *log) const { DataLogFree(log); }
};
using ScanPtr = std::unique_ptr<Scan, ScanDeleter>;
using LinesPtr = std::unique_ptr<LineScan, SgDeleter>;
using LogPtr = std::unique_ptr<DataLog, LogDeleter>;

/// A log read to its end.
struct ReadLog
{
  LogPtr log;
  std::vector<ScanPtr> scans;
  Printed printed;
  bool opened = false;
};

inline ReadLog readLog(const std::string &path, uint32_t mask = 0)
{
  ReadLog r;
  r.printed = capture(
      [&]
      {
        r.log.reset(DataLogNew(path.c_str()));
        if (!r.log)
          return;
        r.opened = true;
        if (mask != 0)
          DataLogSetLaserMask(r.log.get(), mask);
        while (Scan *scan = DataLogReadScan(r.log.get()))
          r.scans.emplace_back(scan);
      });
  return r;
}

/// The entries of a log, in order.
inline std::vector<DataLogEntry *> entries(DataLog *log)
{
  std::vector<DataLogEntry *> out;
  for (SgNode *n = SgListFirst(&log->entries); n->succ != nullptr; n = n->succ)
    out.push_back(reinterpret_cast<DataLogEntry *>(n));
  return out;
}

/// A line scan holding the given lines.
inline LinesPtr linesOf(const std::vector<ScanLine> &lines)
{
  LinesPtr ls(LineScanNew(nullptr, static_cast<int>(lines.size())));
  for (const ScanLine &l : lines)
    LineScanLines(ls.get())[ls->count++] = l;
  return ls;
}

} // namespace scantest

#endif
