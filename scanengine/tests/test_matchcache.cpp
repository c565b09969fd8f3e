#include "ScanTestUtil.h"

#include "WorkerPool.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace scantest;

namespace
{

// A matcher that answers what the test sets: the pose of `data` in the
// frame of `model` as placed plus a fixed error, a score and a code.
struct FakeMatcher
{
  int calls = 0;
  int code = 0;
  double score = 1;
  double errorX = 0; // mm added to every answer
};
FakeMatcher fake;

int fakeMatch(Scan *model, Scan *data, PoseGauss *result, double *score)
{
  ++fake.calls;
  *score = fake.score;
  if (fake.code != 0)
    return fake.code;
  *result = PoseGaussZero;
  PoseDiff(&model->pose.pose, &data->pose.pose, &result->pose);
  result->pose.x += fake.errorX;
  result->cov.m[0] = result->cov.m[4] = 100;
  result->cov.m[8] = 1e-4;
  return 0;
}

// Scans of the room taken where they are placed, each with its own id.
class MatchCacheTest : public testing::Test
{
protected:
  void SetUp() override
  {
    fake = FakeMatcher();
    cache = MatchCacheNew();
    cache->match = fakeMatch;
  }
  void TearDown() override
  {
    MatchCacheFree(cache);
    for (Scan *s : scans)
      ScanFree(s);
  }
  int add(const Pose &at, uint32_t id, uint16_t sensor = 1)
  {
    std::vector<uint16_t> r = castRanges(at, 181, -M_PI / 2, M_PI / 2, room());
    PoseGauss robot = {at, Matrix3Zero};
    Scan *s = ScanFromRanges(181, 1, 0, r.data(), nullptr, 0, &robot, 0, 0, nullptr, -M_PI / 2,
                             M_PI / 2, 65535, 0);
    s->id = id;
    s->sensor = sensor;
    scans.push_back(s);
    return static_cast<int>(scans.size()) - 1;
  }
  void moveBy(int i, double dx) { ScanShift(scans[static_cast<size_t>(i)], dx, 0); }
  int match(int a, int b, int mode = MatchOrdinary, PoseGauss *out = nullptr)
  {
    return MatchCached(cache, scans.data(), a, b, mode, out, nullptr);
  }
  void expectCounts(long New, long Redone, long Cached)
  {
    EXPECT_EQ(cache->New, New);
    EXPECT_EQ(cache->Redone, Redone);
    EXPECT_EQ(cache->Cached, Cached);
  }

  MatchCache *cache = nullptr;
  std::vector<Scan *> scans;
};

} // namespace

TEST(MatchCacheBucket, UnsignedArithmeticForLargeIds)
{
  // 5431 * 400000 is beyond a signed 32-bit product.
  const int32_t pairs[][2] = {
      {0, 0}, {1, 2}, {7, 395000}, {123456, 400000}, {2147483646, 2147483647}};
  for (const auto &p : pairs)
  {
    uint64_t want = (static_cast<uint64_t>(p[0]) + 5431ull * static_cast<uint64_t>(p[1])) % 20000;
    EXPECT_EQ(MatchCacheBucket(p[0], p[1]), static_cast<int>(want)) << p[0] << " " << p[1];
  }
}

TEST_F(MatchCacheTest, ReversedPairIsTheCachedInverse)
{
  int a = add({5000, 3000, 0}, 1), b = add({5400, 3100, 0.1}, 2);
  PoseGauss ab, ba;
  ASSERT_EQ(match(a, b, MatchOrdinary, &ab), 0);
  ASSERT_EQ(match(b, a, MatchOrdinary, &ba), 0);
  EXPECT_EQ(fake.calls, 1);
  expectCounts(1, 0, 1);
  PoseGaussInverse(&ba);
  EXPECT_NEAR(ba.pose.x, ab.pose.x, 1e-9);
  EXPECT_NEAR(ba.pose.y, ab.pose.y, 1e-9);
  EXPECT_NEAR(ba.pose.th, ab.pose.th, 1e-12);
  EXPECT_NEAR(ab.pose.x, 400, 1e-6);
  EXPECT_NEAR(ab.pose.y, 100, 1e-6);
}

TEST_F(MatchCacheTest, KeptCovarianceIsTheMatchersTimesTheScale)
{
  // The matcher says 100 mm^2 and 1e-4 rad^2; the cache keeps four times
  // that by default, and what the scale says once it is changed.
  int a = add({5000, 3000, 0}, 1), b = add({5400, 3100, 0.1}, 2), c = add({5000, 3600, 0.2}, 3);
  PoseGauss ab, ba, ac;
  ASSERT_EQ(match(a, b, MatchOrdinary, &ab), 0);
  EXPECT_DOUBLE_EQ(ab.cov.m[0], 400);
  EXPECT_DOUBLE_EQ(ab.cov.m[4], 400);
  EXPECT_DOUBLE_EQ(ab.cov.m[8], 4e-4);
  // The inverse served from the cache is not scaled a second time.
  ASSERT_EQ(match(b, a, MatchOrdinary, &ba), 0);
  PoseGaussInverse(&ba);
  for (int i = 0; i < 9; ++i)
    EXPECT_NEAR(ba.cov.m[i], ab.cov.m[i], 1e-6) << i;
  cache->covarianceScale = 1;
  ASSERT_EQ(match(a, c, MatchOrdinary, &ac), 0);
  EXPECT_DOUBLE_EQ(ac.cov.m[0], 100);
  EXPECT_DOUBLE_EQ(ac.cov.m[8], 1e-4);
}

TEST_F(MatchCacheTest, PairsAreTheMappersPositionsNotTheLogIds)
{
  // Ids repeat and run backwards (a log read twice, or merged logs): the
  // pairs (0, 1) and (1, 2) both have the ids (4, 9) but are other pairs.
  int a = add({5000, 3000, 0}, 9), b = add({5300, 3000, 0}, 4), c = add({5000, 3600, 0.2}, 9);
  PoseGauss ab, bc;
  ASSERT_EQ(match(a, b, MatchOrdinary, &ab), 0);
  ASSERT_EQ(match(b, c, MatchOrdinary, &bc), 0);
  expectCounts(2, 0, 0);
  Pose want;
  PoseDiff(&scans[1]->pose.pose, &scans[2]->pose.pose, &want);
  EXPECT_NEAR(bc.pose.x, want.x, 1e-6);
  EXPECT_NEAR(bc.pose.y, want.y, 1e-6);
  EXPECT_NEAR(bc.pose.th, want.th, 1e-12);
}

TEST_F(MatchCacheTest, SensorRuleAndCachedOnlyQueriesChangeNothing)
{
  int a = add({5000, 3000, 0}, 1, 1), b = add({5300, 3000, 0}, 2, 2);
  EXPECT_EQ(match(a, b), MatchIncompatible);
  cache->MatchLasers = MatchLasersIfSameHeight;
  scans[1]->sensorHeight = 300;
  EXPECT_EQ(match(a, b), MatchIncompatible);
  expectCounts(0, 0, 0);

  cache->MatchLasers = MatchLasersAlways;
  EXPECT_EQ(match(a, b, MatchCachedOnly), MatchNotCached);
  expectCounts(0, 0, 0);
  EXPECT_EQ(fake.calls, 0);
  EXPECT_EQ(MatchCacheFind(cache, a, b), nullptr);
  EXPECT_EQ(match(a, b), 0);
  EXPECT_EQ(match(a, b, MatchCachedOnly), 0);
  expectCounts(1, 0, 1);
}

// What the cache knows of the pair is said at each step, as MatchCached
// then answers it.
TEST_F(MatchCacheTest, FailedPairIsTriedAgainOnlyWhenItMoved)
{
  int a = add({5000, 3000, 0}, 1), b = add({5300, 3000, 0}, 2);
  auto known = [&] { return MatchCacheKnown(cache, scans.data(), a, b, MatchOrdinary); };
  EXPECT_EQ(known(), -1);
  fake.code = 5;
  EXPECT_EQ(match(a, b), 5);
  EXPECT_EQ(known(), 0);
  moveBy(b, 124);
  EXPECT_EQ(known(), 0);
  EXPECT_EQ(match(a, b), 5);
  EXPECT_EQ(fake.calls, 1);
  expectCounts(1, 0, 1);
  moveBy(b, 1); // 125 mm from where it failed
  EXPECT_EQ(known(), -2);
  fake.code = 0;
  EXPECT_EQ(match(a, b), 0);
  EXPECT_EQ(fake.calls, 2);
  expectCounts(1, 1, 1);
  // A success stays, however far the pair moves.
  moveBy(b, 1000);
  EXPECT_EQ(known(), 1);
  EXPECT_EQ(match(a, b), 0);
  EXPECT_EQ(fake.calls, 2);
}

TEST_F(MatchCacheTest, PairsAskedForWithoutAMatcherAreMatchedOnceOneIsInstalled)
{
  // Matching only at registration: the pairs met while scans were added
  // are matched when the matcher comes, not left as failures.
  int a = add({5000, 3000, 0}, 1), b = add({5300, 3000, 0}, 2);
  cache->match = nullptr;
  EXPECT_EQ(match(a, b), 3);
  cache->match = fakeMatch;
  EXPECT_EQ(match(a, b), 0);
  EXPECT_EQ(fake.calls, 1);
  expectCounts(1, 1, 0);
}

TEST_F(MatchCacheTest, ScoreLimitAndIterations)
{
  int a = add({5000, 3000, 0}, 1), b = add({5300, 3000, 0}, 2);
  fake.score = 5625;
  EXPECT_EQ(match(a, b), 0);
  int c = add({5300, 3200, 0}, 3);
  fake.score = 5625.1;
  EXPECT_EQ(match(a, c), MatchTooFar);

  // Every answer moves 30 mm from the guess (one way or the other, by which
  // scan is the reference): the fifth is taken as it is.
  fake = FakeMatcher();
  fake.errorX = 30;
  int d = add({5100, 2900, 0}, 4);
  PoseGauss out;
  EXPECT_EQ(match(a, d, MatchOrdinary, &out), 0);
  EXPECT_EQ(fake.calls, 5);
  EXPECT_NEAR(fabs(out.pose.x - 100), 5 * 30, 1e-6);
}

TEST(MatchCacheIndex, EveryPairIsFoundAmongManyAndNoneAfterAClear)
{
  // Far more pairs than buckets, with positions whose keys collide in the
  // bucket arithmetic; each entry must come back for its pair in either
  // order, and nothing for pairs never inserted.
  MatchCache *cache = MatchCacheNew();
  ASSERT_NE(cache, nullptr);
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (int32_t lo = 0; lo < 300; ++lo)
    for (int32_t hi : {lo + 1, lo + 2, lo + 5431, lo + 20000, lo + 1000000, INT32_MAX - lo})
      pairs.emplace_back(lo, hi);
  for (int32_t k = 0; k < 30000; ++k)
    pairs.emplace_back(100000 + k, 200000 + 7 * k);
  std::vector<MatchCacheEntry *> made;
  for (const auto &p : pairs)
  {
    MatchCacheEntry *e = MatchCacheInsert(cache, p.second, p.first);
    ASSERT_NE(e, nullptr);
    e->score = static_cast<double>(made.size());
    made.push_back(e);
    // A grown table's entries are moved over a few at a time: meanwhile
    // every pair is found all the same, the first and the middle ones.
    ASSERT_EQ(MatchCacheFind(cache, pairs[0].first, pairs[0].second), made[0]) << made.size();
    ASSERT_EQ(MatchCacheFind(cache, pairs[made.size() / 2].first, pairs[made.size() / 2].second),
              made[made.size() / 2])
        << made.size();
  }
  EXPECT_EQ(cache->byPairCount, static_cast<int64_t>(pairs.size()));
  // A pair inserted again right after a growth, before its old entry was
  // moved over, keeps the newer entry once the move passes it, and counts once.
  {
    MatchCache *c = MatchCacheNew();
    ASSERT_NE(c, nullptr);
    std::vector<MatchCacheEntry *> first;
    int32_t k = 0;
    for (; c->byPairSize == 0 || c->oldByPair == nullptr; ++k)
      first.push_back(MatchCacheInsert(c, k, k + 1));
    ASSERT_GT(c->oldByPairSize, 0);
    MatchCacheEntry *again = MatchCacheInsert(c, 0, 1);
    while (c->oldByPair != nullptr)
      MatchCacheInsert(c, k, k + 1), ++k;
    EXPECT_EQ(MatchCacheFind(c, 1, 0), again);
    EXPECT_EQ(MatchCacheFind(c, 3, 2), first[2]);
    EXPECT_EQ(c->byPairCount, static_cast<int64_t>(k));
    MatchCacheFree(c);
  }
  for (size_t k = 0; k < pairs.size(); ++k)
  {
    ASSERT_EQ(MatchCacheFind(cache, pairs[k].first, pairs[k].second), made[k]) << k;
    ASSERT_EQ(MatchCacheFind(cache, pairs[k].second, pairs[k].first), made[k]) << k;
    EXPECT_EQ(made[k]->lo, pairs[k].first);
    EXPECT_EQ(made[k]->hi, pairs[k].second);
  }
  for (const auto &p : {std::make_pair(0, 3), std::make_pair(299, 300 + 20000),
                        std::make_pair(5, 5), std::make_pair(100000, 200001)})
    EXPECT_EQ(MatchCacheFind(cache, p.first, p.second), nullptr) << p.first << " " << p.second;

  // A pair inserted again is found as its newer entry.
  MatchCacheEntry *newer = MatchCacheInsert(cache, 7, 5);
  EXPECT_EQ(MatchCacheFind(cache, 5, 7), newer);
  ASSERT_EQ(pairs[31], std::make_pair(5, 7));
  EXPECT_NE(newer, made[31]);

  MatchCacheClear(cache);
  EXPECT_EQ(MatchCacheFind(cache, 0, 1), nullptr);
  EXPECT_EQ(MatchCacheFind(cache, 100000, 200000), nullptr);
  MatchCacheEntry *again = MatchCacheInsert(cache, 1, 0);
  EXPECT_EQ(MatchCacheFind(cache, 0, 1), again);
  MatchCacheFree(cache);
}

namespace
{

// The iterated pair match as ScanPairMatchOnce makes it on fresh copies of
// the pair, step after step: what every kept placement must give again.
int plainPairMatch(ScanMatchFunc fn, const Scan *a, const Scan *b, double minCoverage,
                   PoseGauss *out, double *score)
{
  Pose guess;
  PoseDiff(&a->pose.pose, &b->pose.pose, &guess);
  ScanPtr ca(ScanDup(a)), cb(ScanDup(b));
  PoseGauss result;
  int r = ScanPairMatchOnce(fn, ca.get(), cb.get(), minCoverage, &guess, &result, score);
  for (int done = 1; r == 0; ++done)
  {
    *out = result;
    double moved = hypot(result.pose.x - guess.x, result.pose.y - guess.y);
    double turned = fabs(NormAngle(result.pose.th - guess.th));
    guess = result.pose;
    if (done == 5 || (moved < 25 && turned < 0.017453292519943295))
      break;
    ScanCopy(a, ca.get());
    ScanCopy(b, cb.get());
    r = ScanPairMatchOnce(fn, ca.get(), cb.get(), minCoverage, &guess, &result, score);
  }
  return r;
}

::testing::AssertionResult sameBits(const PoseGauss &want, const PoseGauss &got)
{
  if (memcmp(&want, &got, sizeof(PoseGauss)) != 0)
    return ::testing::AssertionFailure()
           << "pose " << got.pose.x << " " << got.pose.y << " " << got.pose.th << ", want "
           << want.pose.x << " " << want.pose.y << " " << want.pose.th;
  return ::testing::AssertionSuccess();
}

} // namespace

TEST(MatchCachePlacement, PairsSharingAScanGiveThePlainMatchToTheBit)
{
  // Office scans 1, 3 and 8 apart, each first scan paired with several
  // partners in turn (its placement kept between them), through the cache
  // and without it, against the plain iteration. The partners include
  // pairs the filter refuses and pairs that match.
  ReadLog log = readLog(dataFile("intel.log"));
  ASSERT_GE(log.scans.size(), 200u);
  MatchCache *cache = MatchCacheNew();
  ASSERT_NE(cache, nullptr);
  cache->match = ScanMatchAuto;
  cache->covarianceScale = 1;
  std::vector<Scan *> scans;
  for (const ScanPtr &s : log.scans)
    scans.push_back(s.get());
  const double coverage = M_PI / 3;
  int matched = 0, refused = 0;
  auto check = [&](int a, int b)
  {
    PoseGauss want = PoseGaussZero, got = PoseGaussZero, bare = PoseGaussZero;
    double wantScore = 0, bareScore = 0, gotScore = 0;
    int wr = 0, br = 0, gr = 0;
    capture(
        [&]
        {
          wr = plainPairMatch(ScanMatchAuto, scans[a], scans[b], coverage, &want, &wantScore);
          br = ScanPairMatch(ScanMatchAuto, scans[a], scans[b], coverage, &bare, &bareScore);
          gr = MatchCached(cache, scans.data(), a, b, MatchOrdinary, &got, &gotScore);
        });
    std::string what = std::to_string(a) + "-" + std::to_string(b);
    EXPECT_EQ(br, wr) << what;
    EXPECT_EQ(memcmp(&bareScore, &wantScore, sizeof(double)), 0) << what;
    if (!ScanSensorsOverlap(scans[a], scans[b]))
    {
      EXPECT_EQ(gr, MatchTooFar) << what;
      return;
    }
    EXPECT_EQ(gr, wr) << what;
    EXPECT_EQ(memcmp(&gotScore, &wantScore, sizeof(double)), 0) << what;
    if (wr == 0)
    {
      EXPECT_TRUE(sameBits(want, bare)) << what;
      EXPECT_TRUE(sameBits(want, got)) << what;
      ++matched;
    }
    else
      ++refused;
  };
  for (int a = 0; a < 150 && !HasFailure(); a += 7)
    for (int step : {1, 3, 8, 40})
      check(a, a + step);
  // A scan changed in place (same block, other ranges) is placed anew.
  MatchCacheClear(cache);
  check(14, 15);
  MatchCacheClear(cache);
  Scan *changed = scans[14];
  for (int i = 0; i < changed->count; i += 2)
    ScanPoints(changed)[i].range += 30;
  for (int step : {1, 3})
    check(14, 14 + step);
  MatchCacheFree(cache);
  EXPECT_GT(matched, 20);
  EXPECT_GT(refused, 5);
}

TEST(MatchAhead, AnswersAreThoseOfMatchCachedOneAfterAnother)
{
  // Office pairs asked of one cache one after another, and of another whose
  // matches were prepared first on four threads, with pairs that are never
  // asked for among them: the same codes, matches to the bit, counters,
  // warnings and entries, and nothing of the pairs not asked for. A scan
  // moved after preparing is matched anew.
  ReadLog log = readLog(dataFile("intel.log"));
  ASSERT_GE(log.scans.size(), 140u);
  std::vector<Scan *> scans;
  for (const ScanPtr &s : log.scans)
    scans.push_back(s.get());
  MatchCache *plain = MatchCacheNew(), *ready = MatchCacheNew();
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(ready, nullptr);
  plain->match = ready->match = ScanMatchAuto;
  MatchCacheSetThreads(ready, 4);
  EXPECT_EQ(MatchCacheThreads(ready), 4);

  std::vector<MatchQuery> asked;
  for (int a = 0; a < 100; a += 4)
    for (int step : {1, 2, 6, 30})
      asked.push_back(MatchQuery{a + step, a, step == 1 ? MatchConsecutive : MatchOrdinary});
  asked.push_back(asked[3]);                                          // the same pair again
  asked.push_back(MatchQuery{asked[5].b, asked[5].a, asked[5].mode}); // reversed
  asked.push_back(MatchQuery{3, 90, MatchCachedOnly});
  const size_t half = asked.size() / 2;
  const int moved = asked[half].b; // asked for again in the second half
  asked.push_back(MatchQuery{moved, moved + 3, MatchOrdinary});
  std::vector<MatchQuery> prepared = asked;
  for (int a = 110; a < 130; ++a)
    prepared.push_back(MatchQuery{a, a + 1, MatchConsecutive});

  MatchAhead ahead(ready, scans.data());
  Printed preparing = capture([&] { ahead.prepare(prepared.data(), prepared.size()); });
  EXPECT_EQ(ready->New + ready->Redone + ready->Cached, 0);
  EXPECT_EQ(ready->byPairCount, 0);
  EXPECT_EQ(preparing.err, "");

  int matched = 0;
  auto answerBoth = [&](size_t from, size_t to)
  {
    std::vector<int> plainCodes, readyCodes;
    std::vector<PoseGauss> plainPoses, readyPoses;
    Printed p = capture(
        [&]
        {
          for (size_t q = from; q < to; ++q)
          {
            PoseGauss m = PoseGaussZero;
            plainCodes.push_back(MatchCached(plain, scans.data(), asked[q].a, asked[q].b,
                                             asked[q].mode, &m, nullptr));
            plainPoses.push_back(m);
          }
        });
    Printed r = capture(
        [&]
        {
          for (size_t q = from; q < to; ++q)
          {
            PoseGauss m = PoseGaussZero;
            readyCodes.push_back(ahead.answer(asked[q].a, asked[q].b, asked[q].mode, &m));
            readyPoses.push_back(m);
          }
        });
    EXPECT_EQ(r.err, p.err);
    for (size_t q = 0; q < plainCodes.size(); ++q)
    {
      EXPECT_EQ(readyCodes[q], plainCodes[q]) << q + from;
      EXPECT_EQ(memcmp(&readyPoses[q], &plainPoses[q], sizeof(PoseGauss)), 0) << q + from;
      matched += plainCodes[q] == 0;
    }
    EXPECT_EQ(ready->New, plain->New);
    EXPECT_EQ(ready->Redone, plain->Redone);
    EXPECT_EQ(ready->Cached, plain->Cached);
    EXPECT_EQ(ready->byPairCount, plain->byPairCount);
  };
  answerBoth(0, half);
  ScanShift(scans[static_cast<size_t>(moved)], 300, 0);
  answerBoth(half, asked.size());
  EXPECT_GT(matched, 30);
  EXPECT_GT(plain->Cached, 0);
  for (size_t q = asked.size(); q < prepared.size(); ++q)
    EXPECT_EQ(MatchCacheFind(ready, prepared[q].a, prepared[q].b), nullptr) << prepared[q].a;
  MatchCacheFree(plain);
  MatchCacheFree(ready);
}

// The stop of a pool's job is asked on the calling thread after each task,
// in the tasks' order, however the threads share them; once it says stop,
// the job answers false, every task run at most once.
TEST(WorkerPoolStop, AskedOnceAfterEachTaskInOrderOnTheCaller)
{
  sg::WorkerPool pool(4);
  const size_t COUNT = 64;
  const struct
  {
    const char *name;
    size_t stopAt; // the ask that says stop; COUNT never
  } cases[] = {{"never", COUNT}, {"at the first", 0}, {"midway", 20}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<std::atomic<int>> ran(COUNT);
    std::vector<size_t> asks;
    const std::thread::id caller = std::this_thread::get_id();
    bool onCaller = true;
    const bool done = pool.run(
        COUNT,
        [&](size_t t, int)
        {
          ++ran[t];
          // Each task takes a while, so that the threads share them.
          volatile double x = 0;
          for (int i = 0; i < 20000; ++i)
            x = x + i;
        },
        1,
        [&]
        {
          onCaller = onCaller && std::this_thread::get_id() == caller;
          asks.push_back(asks.size());
          // Every task up to this ask has ended.
          for (size_t t = 0; t < asks.size(); ++t)
            EXPECT_EQ(ran[t].load(), 1) << t;
          return asks.size() - 1 == c.stopAt;
        });
    EXPECT_TRUE(onCaller);
    EXPECT_EQ(done, c.stopAt == COUNT);
    EXPECT_EQ(asks.size(), std::min(COUNT, c.stopAt + 1));
    for (size_t t = 0; t < COUNT; ++t)
      if (c.stopAt == COUNT)
        EXPECT_EQ(ran[t].load(), 1) << t;
      else
        EXPECT_LE(ran[t].load(), 1) << t;
  }
}
