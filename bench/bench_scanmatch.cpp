// Matching consecutive scans of the real office log (intel.log, 910 scans)
// from the log's odometry, with the point matcher, the line matcher and the
// entry that picks one of them. Besides matches/s each run reports how far
// the matched relative poses are from the true ones (intel.truth), as the
// median over the pairs, next to the odometry's own median error.
// The log is looked for in FW_SCANLOG (its truth beside it), else in
// shared/data/scanlogs/ beside any folder above the program.
#include "fwtesting/scan/ScanLogPath.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scanengine/ScanEngine.h"

namespace fs = std::filesystem;

namespace
{

struct Pairs
{
  std::vector<Scan *> scans; // at the log's odometry
  std::vector<Pose> truth;

  Pairs()
  {
    std::string log = fwtest::findScanLog();
    if (log.empty())
      return;
    // The reader reports the log's few backward time steps; not here.
    int saved = dup(2), null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    close(null);
    if (DataLog *d = DataLogNew(log.c_str()))
    {
      while (Scan *s = DataLogReadScan(d))
        scans.push_back(s);
      DataLogFree(d);
    }
    dup2(saved, 2);
    close(saved);
    std::ifstream in(fs::path(log).replace_extension(".truth"));
    int index;
    double time, x, y, th;
    while (in >> index >> time >> x >> y >> th)
      truth.push_back({x * 1000, y * 1000, th});
    if (truth.size() < scans.size())
      scans.clear();
  }
  size_t count() const { return scans.size() > 1 ? scans.size() - 1 : 0; }
};

const Pairs &pairs()
{
  static Pairs thePairs;
  return thePairs;
}

double median(std::vector<double> v)
{
  if (v.empty())
    return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

int coxMatch(Scan *m, Scan *d, PoseGauss *r, double *s)
{
  return ScanMatchCox(m, nullptr, d, nullptr, r, s);
}

const ScanMatchFunc MATCHERS[] = {ScanMatchPoints, coxMatch, ScanMatchAuto};

void BM_MatchPairs(benchmark::State &state)
{
  const Pairs &p = pairs();
  if (p.count() == 0)
  {
    state.SkipWithError("intel.log and intel.truth not found (set FW_SCANLOG)");
    return;
  }
  ScanMatchFunc match = MATCHERS[state.range(0)];
  // The matchers work on copies of the scans, as the mapper hands them over.
  std::vector<Scan *> work;
  for (Scan *s : p.scans)
    work.push_back(ScanDup(s));
  size_t k = 0;
  int64_t matches = 0;
  for (auto _ : state)
  {
    PoseGauss result;
    double score;
    benchmark::DoNotOptimize(match(work[k], work[k + 1], &result, &score));
    ++matches;
    k = (k + 1) % p.count();
  }
  state.counters["matches/s"] =
      benchmark::Counter(static_cast<double>(matches), benchmark::Counter::kIsRate);

  // Accuracy over every pair, outside the timing.
  std::vector<double> odoPos, odoTurn, pos, turn;
  int failed = 0;
  for (size_t i = 0; i < p.count(); ++i)
  {
    Pose truth, odo;
    PoseDiff(&p.truth[i], &p.truth[i + 1], &truth);
    PoseDiff(&p.scans[i]->pose.pose, &p.scans[i + 1]->pose.pose, &odo);
    PoseGauss result;
    Pose est = odo;
    if (match(work[i], work[i + 1], &result, nullptr) == ScanMatchOk)
      est = result.pose;
    else
      ++failed;
    odoPos.push_back(hypot(odo.x - truth.x, odo.y - truth.y));
    odoTurn.push_back(fabs(NormAngle(odo.th - truth.th)));
    pos.push_back(hypot(est.x - truth.x, est.y - truth.y));
    turn.push_back(fabs(NormAngle(est.th - truth.th)));
  }
  state.counters["odo_mm"] = median(odoPos);
  state.counters["odo_deg"] = median(odoTurn) * 180 / M_PI;
  state.counters["match_mm"] = median(pos);
  state.counters["match_deg"] = median(turn) * 180 / M_PI;
  state.counters["failed"] = failed; // these keep the odometry in the medians
  for (Scan *s : work)
    ScanFree(s);
}
// Arg: 0 the point matcher, 1 the line matcher, 2 the entry (ScanMatchAuto).
BENCHMARK(BM_MatchPairs)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
  return fwbench::runBenchmarks(argc, argv);
}
