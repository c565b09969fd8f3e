#include "ScanTestUtil.h"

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
  void moveBy(int i, double dx)
  {
    ScanShift(scans[static_cast<size_t>(i)], dx, 0);
  }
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
  const int32_t pairs[][2] = {{0, 0}, {1, 2}, {7, 395000}, {123456, 400000}, {2147483646, 2147483647}};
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

TEST_F(MatchCacheTest, FailedPairIsTriedAgainOnlyWhenItMoved)
{
  int a = add({5000, 3000, 0}, 1), b = add({5300, 3000, 0}, 2);
  fake.code = 5;
  EXPECT_EQ(match(a, b), 5);
  moveBy(b, 124);
  EXPECT_EQ(match(a, b), 5);
  EXPECT_EQ(fake.calls, 1);
  expectCounts(1, 0, 1);
  moveBy(b, 1); // 125 mm from where it failed
  fake.code = 0;
  EXPECT_EQ(match(a, b), 0);
  EXPECT_EQ(fake.calls, 2);
  expectCounts(1, 1, 1);
  // A success stays, however far the pair moves.
  moveBy(b, 1000);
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
