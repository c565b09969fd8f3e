#include "fwtesting/scan/ScanAccuracy.h"
#include "ScanTestUtil.h"

#include "MapperInternal.h"
#include "scanengine/MappingRun.h"

#include <cstring>
#include <set>
#include <utility>
#include <vector>

using namespace scantest;

namespace pairbounds
{

struct Tried
{
  int code;
};

// Scans 100 mm apart along a line, every one within reach of every other,
// in a mapper that holds only them.
struct Row
{
  explicit Row(int n)
  {
    memset(&mapper, 0, sizeof(mapper));
    for (int i = 0; i < n; ++i)
    {
      Scan *s = ScanNew(1);
      s->pose = PoseGaussZero;
      s->pose.pose.x = 100.0 * i;
      s->maxRange = 10000;
      s->meanRange = 5000;
      scans.push_back(s);
      active.push(i);
    }
    mapper.scans = scans.data();
    mapper.scanCount = mapper.capacity = n;
    index.build(scans.data(), active.data(), active.size());
  }
  ~Row()
  {
    for (Scan *s : scans)
      ScanFree(s);
  }

  // The pairs tried and the links added (in their order), with a matcher
  // that succeeds for scans at most two apart and leaves out (code -1) the
  // pairs `skipFrom` to `skipTo` apart.
  void walk(int hits, int misses)
  {
    tried.clear();
    added.clear();
    ASSERT_TRUE(sg::matchNearestFirst<Tried>(
        &mapper, index, active, hits, misses,
        [&](int j, int k, Tried &t)
        {
          tried.insert({j, k});
          t.code = k - j <= 2 ? 0 : (k - j >= skipFrom && k - j <= skipTo ? -1 : 11);
        },
        [&](int j, int k, const Tried &t)
        {
          if (t.code == 0)
            added.push_back({j, k});
          return true;
        }));
  }

  int skipFrom = 0, skipTo = -1;
  MapperHandle mapper;
  std::vector<Scan *> scans;
  sg::Buffer<int32_t> active;
  sg::PairIndex index;
  std::set<std::pair<int, int>> tried;
  std::vector<std::pair<int, int>> added;
};

std::vector<Pose> posesOf(const MappingRun &run)
{
  std::vector<Pose> out;
  for (const Scan *s : run.scans)
    out.push_back(s->pose.pose);
  return out;
}

} // namespace pairbounds

TEST(MatchBounds, UnboundedOrUnreachedBoundsMatchEveryPairInWalkOrder)
{
  const int n = 30;
  pairbounds::Row row(n);
  std::set<std::pair<int, int>> every;
  std::vector<std::pair<int, int>> links;
  for (int j = 0; j < n; ++j)
    for (int k = j + 1; k < n; ++k)
    {
      every.insert({j, k});
      if (k - j <= 2)
        links.push_back({j, k});
    }
  for (auto bounds : {std::make_pair(0, 0), std::make_pair(1000, 1000), std::make_pair(5, 0),
                      std::make_pair(0, 40)})
  {
    SCOPED_TRACE(testing::Message() << bounds.first << " " << bounds.second);
    row.walk(bounds.first, bounds.second);
    EXPECT_TRUE(row.tried == every);
    EXPECT_TRUE(row.added == links);
  }
}

TEST(MatchBounds, ScansStopAfterTheirMissesOrHits)
{
  const int n = 30;
  pairbounds::Row row(n);
  // Three failures in a row end a scan's walk: it tries the two that match
  // and the three after them, nearest first.
  row.walk(0, 3);
  std::set<std::pair<int, int>> near;
  for (int j = 0; j < n; ++j)
    for (int k = j + 1; k < n && k <= j + 5; ++k)
      near.insert({j, k});
  EXPECT_TRUE(row.tried == near);
  ASSERT_EQ(row.added.size(), static_cast<size_t>(2 * n - 3)); // every match still found

  // Pairs left out are no failures: the walk goes on past them.
  row.skipFrom = 3;
  row.skipTo = 4;
  row.walk(0, 3);
  std::set<std::pair<int, int>> past;
  for (int j = 0; j < n; ++j)
    for (int k = j + 1; k < n && k <= j + 7; ++k)
      past.insert({j, k});
  EXPECT_TRUE(row.tried == past);
  row.skipTo = -1;

  // A scan with two matches tries only its successor; its successor is
  // always tried.
  row.walk(2, 0);
  for (int j = 0; j + 1 < n; ++j)
    EXPECT_EQ(row.tried.count({j, j + 1}), 1u) << j;
  EXPECT_LT(row.tried.size(), static_cast<size_t>(2 * n));
  for (auto p : row.tried)
    EXPECT_TRUE(p.second == p.first + 1 || p.first < 2 || p.second - p.first <= 2)
        << p.first << " " << p.second;
}

// On real scans: bounds that no scan reaches give exactly the poses of the
// unbounded run (bounds 0, a new mapper's), and MAPPER_MATCH_HITS /
// MAPPER_MATCH_MISSES (a run's) match fewer pairs.
TEST(MatchBounds, IntelExcerptUnreachedBoundsChangeNoPose)
{
  std::string in = testData("intel300.log");
  std::vector<std::vector<Pose>> poses;
  std::vector<long> matched;
  for (auto bounds : {std::make_pair(0, 0), std::make_pair(100000, 100000),
                      std::make_pair(MAPPER_MATCH_HITS, MAPPER_MATCH_MISSES)})
  {
    MappingRun run;
    MapperSetMatchBounds(run.mapper, bounds.first, bounds.second);
    capture(
        [&]
        {
          ASSERT_TRUE(run.addLog(in));
          ASSERT_TRUE(run.registerScans());
        });
    ASSERT_EQ(run.scans.size(), 300u);
    poses.push_back(pairbounds::posesOf(run));
    matched.push_back(run.mapper->matchCache->New + run.mapper->matchCache->Redone);
  }
  for (size_t i = 0; i < poses[0].size(); ++i)
  {
    ASSERT_EQ(poses[0][i].x, poses[1][i].x) << i;
    ASSERT_EQ(poses[0][i].y, poses[1][i].y) << i;
    ASSERT_EQ(poses[0][i].th, poses[1][i].th) << i;
  }
  EXPECT_EQ(matched[0], matched[1]);
  EXPECT_LT(matched[2], matched[0]);
  std::vector<Pose> truth = readTruthFile(testData("intel300.truth"));
  EXPECT_LT(alignedError(poses[2], truth), 120);
}
