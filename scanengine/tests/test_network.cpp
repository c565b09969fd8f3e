#include "ScanTestUtil.h"

#include "MapperInternal.h"

#include <random>

using namespace scantest;

namespace
{

PoseGauss gauss(double x, double y, double th, double vxy, double vth)
{
  PoseGauss pg = PoseGaussZero;
  pg.pose = {x, y, th};
  pg.cov.m[0] = pg.cov.m[4] = vxy;
  pg.cov.m[8] = vth;
  return pg;
}

struct TableDeleter
{
  int n;
  void operator()(LinkTable *t) const { LinkTableFree(t, n); }
};

// The pose of node `to` in the frame of node `from`, or nothing.
bool linkOf(const LinkTable *t, int from, int to, Pose &out)
{
  const PoseGauss *cell = LinkTableGet(t, from, to);
  if (cell == nullptr)
    return false;
  PoseGauss g = *cell;
  if (to < from)
    PoseGaussInverse(&g);
  out = g.pose;
  return true;
}

// A mapper holding n empty scans 1000 mm apart along x, all active with
// node number = position, odometry steps of 1000 mm with 10 mm and 0.6
// degrees of uncertainty.
struct Chain
{
  explicit Chain(int n)
  {
    m = MapperNew();
    while (m->capacity < n + 1)
    {
      m->scanCount = m->capacity;
      MapperGrow(m);
    }
    m->scanCount = n;
    for (int i = 0; i < n; ++i)
    {
      m->scans[i] = ScanNew(0);
      m->scans[i]->pose.pose = {1000.0 * i, 0, 0};
      m->deadReckoning[i] = gauss(1000, 0, 0, 100, 1e-4);
      sg::activeAdd(m, i);
    }
    sg::activeNumber(m);
    m->firstActive = 0;
    m->activeEnd = m->optEnd = n;
  }
  ~Chain() { MapperFree(m, true); }
  MapperHandle *m;
};

} // namespace

TEST(LinkTable, RepeatedMeasurementsFuseAndOutliersAreDropped)
{
  std::unique_ptr<LinkTable, TableDeleter> t(LinkTableNew(3), TableDeleter{3});
  PoseGauss m = gauss(1000, 200, 0.1, 100, 0.01);
  ASSERT_TRUE(LinkAdd(t.get(), 0, 2, &m));
  ASSERT_TRUE(LinkAdd(t.get(), 0, 2, &m));
  const PoseGauss *cell = LinkTableGet(t.get(), 2, 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell, LinkTableGet(t.get(), 0, 2));
  EXPECT_NEAR(cell->pose.x, 1000, 1e-9);
  EXPECT_NEAR(cell->cov.m[0], 50 + 1e-4, 1e-4);
  EXPECT_NEAR(cell->cov.m[8], 0.005 + 1e-8, 1e-8);

  // Ten standard deviations away (of the summed covariance): dropped.
  PoseGauss before = *cell;
  PoseGauss far = m;
  far.pose.x += 10 * sqrt(cell->cov.m[0] + m.cov.m[0]);
  ASSERT_TRUE(LinkAdd(t.get(), 0, 2, &far));
  EXPECT_EQ(0, memcmp(cell, &before, sizeof(PoseGauss)));
  EXPECT_EQ(LinkTableGet(t.get(), 1, 0), nullptr);
}

TEST(StrongLinks, MergedNodesGiveTheirLinksToTheEarlierScan)
{
  // Scans 0..4 in a row; 1-2 and 2-3 are measured without uncertainty, so
  // that their nodes merge into the node of scan 1.
  const int n = 5;
  std::unique_ptr<LinkTable, TableDeleter> t(LinkTableNew(n), TableDeleter{n});
  std::vector<Pose> poses(n);
  for (int i = 0; i < n; ++i)
    poses[static_cast<size_t>(i)] = {1000.0 * i, 0, 0};
  PoseGauss step = gauss(1000, 0, 0, 100, 1e-4), exact = gauss(1000, 10, 0.01, 0, 0);
  LinkAdd(t.get(), 0, 1, &step);
  LinkAdd(t.get(), 1, 2, &exact);
  LinkAdd(t.get(), 2, 3, &exact);
  LinkAdd(t.get(), 3, 4, &step);
  int32_t mapIndex[n] = {0, 1, 2, 3, 4}, markers[n] = {-1, -1, -1, -1, -1};
  Printed printed =
      capture([&] { NetFixStrongLinks(t.get(), 0, n, mapIndex, poses.data(), markers); });
  EXPECT_EQ(countOf(printed.out, "Fixing strong link"), 2u);
  EXPECT_NE(printed.out.find("Fixing strong link (1 2), det= "), std::string::npos);
  EXPECT_NE(printed.out.find("Fixing strong link (1 3), det= "), std::string::npos);
  EXPECT_EQ(t->n, 3);
  const int32_t wantIndex[n] = {0, 1, -1, -1, 2}, wantMarkers[n] = {-1, -1, 1, 1, -1};
  for (int i = 0; i < n; ++i)
  {
    EXPECT_EQ(mapIndex[i], wantIndex[i]) << i;
    EXPECT_EQ(markers[i], wantMarkers[i]) << i;
  }
  // Scan 3 in scan 1's frame: the two exact steps; scan 4 hangs on node 1
  // through them.
  Pose twice;
  PoseAdd(&exact.pose, &exact.pose, &twice);
  EXPECT_NEAR(poses[3].x, twice.x, 1e-9);
  EXPECT_NEAR(poses[3].y, twice.y, 1e-9);
  Pose p14, want;
  ASSERT_TRUE(linkOf(t.get(), 1, 2, p14));
  PoseAdd(&twice, &step.pose, &want);
  EXPECT_NEAR(p14.x, want.x, 1e-6);
  EXPECT_NEAR(p14.y, want.y, 1e-6);
  EXPECT_NEAR(p14.th, want.th, 1e-9);
}

TEST(StrongLinks, OnePassFindsWhatRestartingAfterEveryMergeFinds)
{
  // Random networks with some exact links: the merges made in one pass
  // equal those of the plain procedure that starts again from the first
  // scan after every merge.
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> coord(-3000, 3000), unit(0, 1);
  for (int round = 0; round < 20; ++round)
  {
    const int n = 25;
    std::vector<Pose> poses(n);
    for (Pose &p : poses)
      p = {coord(rng), coord(rng), unit(rng) * 6 - 3};
    struct Link
    {
      int a, b;
      PoseGauss m;
    };
    std::vector<Link> links;
    for (int a = 0; a < n; ++a)
      for (int b = a + 1; b < n; ++b)
        if (b == a + 1 || unit(rng) < 0.12)
        {
          PoseGauss m = PoseGaussZero;
          PoseDiff(&poses[static_cast<size_t>(a)], &poses[static_cast<size_t>(b)], &m.pose);
          double v = unit(rng) < 0.15 ? 0 : 100;
          m.cov.m[0] = m.cov.m[4] = v;
          m.cov.m[8] = v * 1e-6;
          links.push_back({a, b, m});
        }
    auto build = [&](std::vector<Pose> &p, std::vector<int32_t> &idx, std::vector<int32_t> &mk)
    {
      LinkTable *t = LinkTableNew(n);
      for (const Link &l : links)
        LinkAdd(t, l.a, l.b, &l.m);
      p = poses;
      idx.resize(n);
      mk.assign(n, -1);
      for (int i = 0; i < n; ++i)
        idx[static_cast<size_t>(i)] = i;
      return t;
    };
    std::vector<Pose> p1, p2;
    std::vector<int32_t> i1, i2, m1, m2;
    std::unique_ptr<LinkTable, TableDeleter> t1(build(p1, i1, m1), TableDeleter{n});
    std::unique_ptr<LinkTable, TableDeleter> t2(build(p2, i2, m2), TableDeleter{n});
    capture([&] { NetFixStrongLinks(t1.get(), 0, n, i1.data(), p1.data(), m1.data()); });
    for (bool merged = true; merged;)
    {
      merged = false;
      for (int i = 0; i < n && !merged; ++i)
        for (int j = i + 1; j < n && !merged; ++j)
        {
          int r = i2[static_cast<size_t>(i)], v = i2[static_cast<size_t>(j)];
          const PoseGauss *cell = r >= 0 && v >= 0 ? LinkTableGet(t2.get(), v, r) : nullptr;
          if (cell == nullptr)
            continue;
          PoseGauss lin;
          LinkLinearize(&p2[static_cast<size_t>(i)], &p2[static_cast<size_t>(j)], cell, &lin);
          if (Matrix3Det(&lin.cov) > 1e-9)
            continue;
          NetMergeNodes(t2.get(), 0, n, i2.data(), p2.data(), m2.data(), i, j);
          merged = true;
        }
    }
    SCOPED_TRACE(round);
    ASSERT_EQ(t1->n, t2->n);
    EXPECT_EQ(i1, i2);
    EXPECT_EQ(m1, m2);
    for (int a = 0; a < t1->n; ++a)
      for (int b = 0; b <= a; ++b)
      {
        const PoseGauss *c1 = LinkTableGet(t1.get(), a, b), *c2 = LinkTableGet(t2.get(), a, b);
        ASSERT_EQ(c1 == nullptr, c2 == nullptr) << a << " " << b;
        if (c1 != nullptr)
        {
          EXPECT_EQ(0, memcmp(c1, c2, sizeof(PoseGauss))) << a << " " << b;
        }
      }
  }
}

TEST(Pruning, OdometryCheckAndVote)
{
  Chain chain(32);
  MapperHandle *m = chain.m;
  const int N = 32;
  // Links that take part in votes but are not examined themselves (their
  // covariance is singular).
  auto addUnexamined = [&](LinkTable *t, int a, int b, double x)
  {
    PoseGauss g = gauss(x, 0, 0, 100, 0);
    LinkAdd(t, a, b, &g);
    LinkTableGet(t, a, b)->cov.m[8] = 0;
  };
  struct Case
  {
    const char *name;
    int a, i;                // the link examined
    double x;                // its measured length
    int support, contradict; // triangles through nodes above 20
    bool stays;
    const char *message;
  };
  const Case cases[] = {
      {"odometry 19 apart", 1, 20, 20000, 0, 0, false, "Removed link (1 20), odo disagrees: "},
      {"loop 30 apart", 1, 31, 31000, 0, 0, true, nullptr},
      {"two of five agree", 10, 14, 4000, 2, 3, false, "Removed link (10 14), all: 5, agree: 2"},
      {"three of six agree", 10, 14, 4000, 3, 3, true, nullptr},
      {"consecutive", 10, 11, 1300, 0, 3, true, "Weakend link (10 11), all: 3, agree: 0"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    std::unique_ptr<LinkTable, TableDeleter> t(LinkTableNew(N), TableDeleter{N});
    PoseGauss L = gauss(c.x, 0, 0, 100, 1e-4);
    LinkAdd(t.get(), c.a, c.i, &L);
    for (int k = 0; k < c.support + c.contradict; ++k)
    {
      int j = 21 + k;
      addUnexamined(t.get(), c.a, j, 1000.0 * (j - c.a));
      addUnexamined(t.get(), c.i, j, 1000.0 * (j - c.i) + (k < c.support ? 0 : 1000));
    }
    Printed printed = capture([&] { NetPruneLinks(m, t.get(), N, m->mapIndex); });
    PoseGauss *after = LinkTableGet(t.get(), c.i, c.a);
    EXPECT_EQ(after != nullptr, c.stays) << printed.out;
    if (c.message != nullptr)
    {
      EXPECT_NE(printed.out.find(c.message), std::string::npos) << printed.out;
    }
    else
    {
      EXPECT_EQ(printed.out, "");
    }
    if (c.i == c.a + 1)
    {
      // Weakened to the odometry step, never removed.
      ASSERT_NE(after, nullptr);
      EXPECT_EQ(after->pose.x, 1000);
      EXPECT_EQ(after->cov.m[0], 10000);
      EXPECT_EQ(after->cov.m[8], 0.030461741978670857);
    }
  }
}

TEST(SparseSolve, OneLinkPutsTheNodeOnItsMeasurement)
{
  std::unique_ptr<LinkTable, TableDeleter> t(LinkTableNew(2), TableDeleter{2});
  std::unique_ptr<LinkTable, TableDeleter> lin(LinkTableNew(2), TableDeleter{2});
  PoseGauss L = gauss(1000, 0, 0.05, 100, 1e-3);
  LinkAdd(t.get(), 0, 1, &L);
  Pose poses[2] = {{0, 0, 0}, {900, 50, 0.1}};
  int32_t mapIndex[2] = {0, 1};
  ASSERT_TRUE(NetLinearize(poses, t.get(), 0, 2, mapIndex, lin.get()));
  bool changed = false;
  ASSERT_TRUE(NetSparseSolve(poses, 0, 2, mapIndex, lin.get(), &changed));
  EXPECT_NEAR(poses[1].x, 1000, 1e-6);
  EXPECT_NEAR(poses[1].y, 0, 1e-6);
  EXPECT_NEAR(poses[1].th, 0.05, 1e-9);
  EXPECT_TRUE(changed); // 2.9 degrees

  // Solved already: nothing moves any more.
  ASSERT_TRUE(NetLinearize(poses, t.get(), 0, 2, mapIndex, lin.get()));
  ASSERT_TRUE(NetSparseSolve(poses, 0, 2, mapIndex, lin.get(), &changed));
  EXPECT_FALSE(changed);
  EXPECT_NEAR(poses[1].x, 1000, 1e-6);
}

// A round of the registration from the third on runs only while the last
// one moved more than a hundredth of its links' pairs against each other
// as far as makes a failed match stale (125 mm or 5 degrees); a rigid move
// of the whole window counts for nothing.
TEST(Rounds, AnotherRoundOnlyWhileLinksMovedTheirPairs)
{
  const int n = 2001; // a chain of 2,000 links
  std::unique_ptr<LinkTable, TableDeleter> t(LinkTableNew(n), TableDeleter{n});
  std::vector<int32_t> mapIndex(n);
  std::vector<Pose> before(n);
  for (int i = 0; i < n; ++i)
  {
    mapIndex[i] = i;
    before[i] = {1000.0 * i, 0, 0};
    if (i > 0)
    {
      PoseGauss step = gauss(1000, 0, 0, 100, 1e-4);
      ASSERT_TRUE(LinkAdd(t.get(), i - 1, i, &step));
    }
  }
  struct Case
  {
    const char *name;
    int from, count, stride; // the scans moved
    double dx, dth;          // by so much, in mm and radians
    bool another;
  };
  const Case cases[] = {
      {"still", 0, 0, 1, 0, 0, false},
      {"whole window shifted and turned", 0, n, 1, 5000, 0.5, false},
      {"ten scans 200 mm off: twenty links of 2,000", 500, 10, 2, 200, 0, false},
      {"eleven scans 200 mm off: twenty-two links", 500, 11, 2, 200, 0, true},
      {"eleven scans 100 mm off", 500, 11, 2, 100, 0, false},
      {"eleven scans turned 6 degrees", 500, 11, 2, 0, 0.105, true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<Pose> after = before;
    for (int k = 0; k < c.count; ++k)
    {
      Pose &p = after[static_cast<size_t>(c.from + k * c.stride)];
      if (c.count == n)
        PoseRotateAbout(&p, c.dth, 0, 0);
      else
        p.th += c.dth;
      p.x += c.dx;
    }
    EXPECT_EQ(sg::linksMoved(t.get(), 0, n, mapIndex.data(), before.data(), after.data()),
              c.another);
  }
}

TEST(SparseSolve, LargeSystemsAreAnnounced)
{
  for (int n : {50, 51})
  {
    std::unique_ptr<LinkTable, TableDeleter> t(LinkTableNew(n), TableDeleter{n});
    std::unique_ptr<LinkTable, TableDeleter> lin(LinkTableNew(n), TableDeleter{n});
    std::vector<Pose> poses(static_cast<size_t>(n));
    std::vector<int32_t> mapIndex(static_cast<size_t>(n));
    PoseGauss step = gauss(1000, 0, 0.01, 100, 1e-4);
    for (int k = 0; k < n; ++k)
    {
      poses[static_cast<size_t>(k)] = {1000.0 * k, 0, 0};
      mapIndex[static_cast<size_t>(k)] = k;
      if (k > 0)
        LinkAdd(t.get(), k - 1, k, &step);
    }
    bool changed;
    Printed printed = capture(
        [&]
        {
          ASSERT_TRUE(NetLinearize(poses.data(), t.get(), 0, n, mapIndex.data(), lin.get()));
          ASSERT_TRUE(NetSparseSolve(poses.data(), 0, n, mapIndex.data(), lin.get(), &changed));
        });
    EXPECT_EQ(countOf(printed.out, "Solving large sparse system for 51 poses.\n"),
              n == 51 ? 1u : 0u);
    EXPECT_EQ(countOf(printed.out, "Solving large sparse system"), n == 51 ? 1u : 0u);
    capture(
        [&]
        {
          for (int k = 0; k < 10; ++k)
            if (NetLinearize(poses.data(), t.get(), 0, n, mapIndex.data(), lin.get()))
              NetSparseSolve(poses.data(), 0, n, mapIndex.data(), lin.get(), &changed);
        });
    // The chain bends by 0.01 rad per step.
    Pose end = {0, 0, 0};
    for (int k = 1; k < n; ++k)
    {
      Pose next;
      PoseAdd(&end, &step.pose, &next);
      end = next;
    }
    EXPECT_NEAR(poses.back().x, end.x, 1e-3);
    EXPECT_NEAR(poses.back().y, end.y, 1e-3);
  }
}

// Laps of 100 nodes: each node tied to the next (covariance `next`) and to
// the node a lap before (`lap`), the links exact between the poses `at`
// gives.
template <class At>
void tieLaps(LinkTable *t, int n, At at, const Matrix3 &next, const Matrix3 &lap)
{
  for (int k = 0; k < n; ++k)
    for (int other : {k + 1, k + 100})
      if (other < n)
      {
        PoseGauss link = PoseGaussZero;
        const Pose p = at(k), q = at(other);
        PoseDiff(&p, &q, &link.pose);
        link.cov = other == k + 1 ? next : lap;
        LinkAdd(t, k, other, &link);
      }
}

// Laps round a square, each node tied to the next and to the node a lap
// before, the links exact: from noisy poses the solves find the true ones,
// whatever order the factorisation takes the nodes in.
TEST(SparseSolve, LoopsOfExactLinksSettleOnTheTruePoses)
{
  const int n = 300;
  std::unique_ptr<LinkTable, TableDeleter> t(LinkTableNew(n), TableDeleter{n});
  std::unique_ptr<LinkTable, TableDeleter> lin(LinkTableNew(n), TableDeleter{n});
  auto truePose = [](int k)
  {
    const double a = 2 * M_PI * (k % 100) / 100 + 0.001 * (k / 100);
    return Pose{10000 * cos(a) + 5.0 * (k / 100), 10000 * sin(a), NormAngle(a + M_PI / 2)};
  };
  std::vector<Pose> poses(static_cast<size_t>(n));
  std::vector<int32_t> mapIndex(static_cast<size_t>(n));
  std::mt19937 rng(7);
  std::normal_distribution<double> noise(0, 50);
  for (int k = 0; k < n; ++k)
  {
    const Pose p = truePose(k);
    poses[static_cast<size_t>(k)] =
        k == 0 ? p : Pose{p.x + noise(rng), p.y + noise(rng), p.th + noise(rng) / 5000};
    mapIndex[static_cast<size_t>(k)] = k;
  }
  tieLaps(t.get(), n, truePose, Matrix3{{100, 20, 0.01, 20, 100, 0, 0.01, 0, 1e-4}},
          Matrix3{{400, -30, 0.01, -30, 400, 0, 0.01, 0, 1e-4}});
  capture(
      [&]
      {
        for (int it = 0; it < 8; ++it)
        {
          bool changed = false;
          ASSERT_TRUE(NetLinearize(poses.data(), t.get(), 0, n, mapIndex.data(), lin.get()));
          ASSERT_TRUE(NetSparseSolve(poses.data(), 0, n, mapIndex.data(), lin.get(), &changed));
        }
      });
  double worst = 0, worstTurn = 0;
  for (int k = 0; k < n; ++k)
  {
    const Pose p = truePose(k), &q = poses[static_cast<size_t>(k)];
    worst = std::max(worst, hypot(q.x - p.x, q.y - p.y));
    worstTurn = std::max(worstTurn, fabs(NormAngle(q.th - p.th)));
  }
  EXPECT_LT(worst, 1e-3);
  EXPECT_LT(worstTurn, 1e-9);
}

// A solve of a graph of a few thousand unknowns, as a registration's final
// one: asked between its pieces of work (the matrix, the fill-reducing
// order made on a thread of its own, the permutation and the rows of the
// factorisation), a pause held at any ask changes no bit of the result,
// and a stop wanted at any ask ends the solve with no node moved.
TEST(SparseSolve, AsksBetweenItsPiecesOfWork)
{
  const int n = 800; // 2,397 unknowns: the order is made on its own thread
  std::unique_ptr<LinkTable, TableDeleter> t(LinkTableNew(n), TableDeleter{n});
  std::vector<Pose> start(static_cast<size_t>(n));
  std::vector<int32_t> mapIndex(static_cast<size_t>(n));
  std::mt19937 rng(3);
  std::normal_distribution<double> noise(0, 30);
  // Laps of 100 nodes round a square, each node tied to the node a lap
  // before as well as to the next.
  auto lapPose = [](int k)
  {
    const double a = 2 * M_PI * (k % 100) / 100;
    return Pose{10000 * cos(a), 10000 * sin(a), NormAngle(a + M_PI / 2)};
  };
  for (int k = 0; k < n; ++k)
  {
    const Pose p = lapPose(k);
    start[static_cast<size_t>(k)] = {p.x + noise(rng), p.y + noise(rng), p.th + noise(rng) / 3000};
    mapIndex[static_cast<size_t>(k)] = k;
  }
  tieLaps(t.get(), n, lapPose, Matrix3{{100, 0, 0, 0, 100, 0, 0, 0, 1e-4}},
          Matrix3{{400, 0, 0, 0, 400, 0, 0, 0, 1e-4}});
  struct Solved
  {
    std::vector<Pose> poses;
    bool ok = false, changed = false, stopped = false;
    int asks = 0;
  };
  // The owner of an order thread a stop leaves running.
  auto pending = std::make_unique<PendingOrder>();
  auto solve = [&](int stopAt, bool withCheck)
  {
    Solved r;
    r.poses = start;
    std::unique_ptr<LinkTable, TableDeleter> lin(LinkTableNew(n), TableDeleter{n});
    EXPECT_TRUE(NetLinearize(r.poses.data(), t.get(), 0, n, mapIndex.data(), lin.get()));
    std::function<bool()> check = [&] { return r.asks++ == stopAt; };
    capture(
        [&]
        {
          if (withCheck)
            r.ok = sg::sparseSolveAsking(r.poses.data(), 0, n, mapIndex.data(), lin.get(),
                                         &r.changed, check, &r.stopped, pending.get());
          else
            r.ok = NetSparseSolve(r.poses.data(), 0, n, mapIndex.data(), lin.get(), &r.changed);
        });
    return r;
  };
  auto same = [](const std::vector<Pose> &a, const std::vector<Pose> &b)
  {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](const Pose &p, const Pose &q)
                                              { return p.x == q.x && p.y == q.y && p.th == q.th; });
  };
  const Solved plain = solve(-1, false);
  ASSERT_TRUE(plain.ok);
  ASSERT_FALSE(same(plain.poses, start));

  // A check that lets go at every ask, as a pause does: the same bits.
  const Solved held = solve(-1, true);
  EXPECT_TRUE(held.ok);
  EXPECT_FALSE(held.stopped);
  EXPECT_TRUE(same(held.poses, plain.poses));
  // Each piece between two asks handles a bounded slice of the graph (64
  // nodes, columns or rows): the matrix and its right-hand side, the
  // permutation and the factorisation ask about 2,400 / 64 times each.
  EXPECT_GE(held.asks, 2 * (n - 1) / 64 + 2 * 3 * (n - 1) / 64);

  const int asks = held.asks;
  // The order's thread is asked about while it works, as often as time
  // allows: the stops lie within the asks any run makes. The first ask of
  // the order follows the 12 + 12 of the matrix and its right-hand side.
  const int orderAsk = 2 * ((n - 2) / 64);
  for (int stopAt : {0, 1, orderAsk, asks / 2})
  {
    SCOPED_TRACE(stopAt);
    const Solved r = solve(stopAt, true);
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(r.asks, stopAt + 1); // not asked again once it said stop
    EXPECT_TRUE(same(r.poses, start));
  }

  // Stopped in the order: the next solve joins the thread left and comes
  // out the same; stopped again, the owner's end joins it.
  EXPECT_TRUE(solve(orderAsk, true).stopped);
  const Solved next = solve(-1, true);
  EXPECT_FALSE(pending->thread.joinable());
  EXPECT_TRUE(same(next.poses, plain.poses));
  EXPECT_TRUE(solve(orderAsk, true).stopped);
  pending.reset();
}

TEST(LoopSearch, CovarianceClamp)
{
  Matrix3 cov = {{4e8, 1e7, 0, 1e7, 1, 0, 0, 0, 0.01}};
  const Matrix3 max = {{1e8, 0, 0, 0, 1e8, 0, 0, 0, 0.03}};
  EXPECT_EQ(CovarianceClamp(&cov, &max), 1);
  EXPECT_EQ(cov.m[0], 1e8);
  EXPECT_EQ(cov.m[1], 5e6);
  EXPECT_EQ(cov.m[3], 5e6);
  EXPECT_EQ(cov.m[4], 1);
  EXPECT_EQ(cov.m[8], 0.01);
  Matrix3 all = {{4e8, 0, 0, 0, 4e8, 0, 0, 0, 0.12}};
  EXPECT_EQ(CovarianceClamp(&all, &max), 3);
  EXPECT_EQ(all.m[8], 0.03);
}

TEST(LoopClosing, ShortestPathsOverTheNetwork)
{
  // 0 - 1 - 2 - 3 in a row 1 m apart, and a shortcut 0 - 3 that is 3 m
  // long as well; 4 stands alone.
  Chain chain(5);
  MapperHandle *m = chain.m;
  for (int i = 0; i < 3; ++i)
    NetSetLink(m, i + 1, i, NetWeak);
  NetSetLink(m, 3, 0, NetStrong);
  std::vector<double> d(5);
  std::vector<int32_t> from(5, -7);
  MapperShortestPaths(m->scans, m->network, 5, 0, d.data(), from.data(), 10000, nullptr);
  EXPECT_EQ(d[0], 0);
  EXPECT_EQ(d[1], 1000);
  EXPECT_EQ(d[2], 2000);
  EXPECT_EQ(d[3], 3000);
  EXPECT_TRUE(std::isinf(d[4]));
  EXPECT_EQ(from[1], 0);
  EXPECT_EQ(from[2], 1);
  // Two ways of equal length: the lower scan is settled first and wins.
  EXPECT_EQ(from[3], 0);

  // A limit ends the search beyond it.
  MapperShortestPaths(m->scans, m->network, 5, 0, d.data(), from.data(), 1500, nullptr);
  EXPECT_EQ(d[1], 1000);
  EXPECT_LE(2000, d[2]);
  EXPECT_EQ(NetLinkState(m, 0, 3), NetStrong);
  EXPECT_EQ(NetLinkState(m, 1, 3), NetNone);
}

TEST(KalmanRelaxation, OdometryAloneKeepsTheStep)
{
  // Scan 2 lies off its odometry step from scan 1 and has no other
  // measurement (no next scan, no matcher): it goes back onto the step.
  Chain chain(3);
  MapperHandle *m = chain.m;
  ScanShift(m->scans[2], 500, 300);
  ScanRotateAbout(m->scans[2], 0.2, m->scans[2]->pose.pose.x, m->scans[2]->pose.pose.y);
  ASSERT_TRUE(KalmanRelaxScan(m, 2));
  EXPECT_NEAR(m->scans[2]->pose.pose.x, 2000, 1e-6);
  EXPECT_NEAR(m->scans[2]->pose.pose.y, 0, 1e-6);
  EXPECT_NEAR(m->scans[2]->pose.pose.th, 0, 1e-9);
  // The first scan of the chain never moves.
  ScanShift(m->scans[0], 10, 0);
  ASSERT_TRUE(KalmanRelaxScan(m, 0));
  EXPECT_EQ(m->scans[0]->pose.pose.x, 10);
}

TEST(KalmanRelaxation, RoundsStopWhenNothingMovesAndSpareScansTiedToFrozenOnes)
{
  Chain chain(4);
  MapperHandle *m = chain.m;
  Printed printed = capture([&] { EXPECT_TRUE(KalmanRelax(m, 5, 120, 0.005235987755982988)); });
  EXPECT_EQ(printed.out, "Kalman Relax: (maxDist, maxHead) = (0.0, 0.0 deg)\n");

  // Scan 0 frozen, scan 3 linked to it: scan 3 stays where it is, scan 2
  // is pulled back towards its odometry.
  sg::activeClear(m);
  for (int i = 1; i < 4; ++i)
    sg::activeAdd(m, i);
  m->firstActive = sg::activeNumber(m);
  NetSetLink(m, 3, 0, NetWeak);
  ScanShift(m->scans[3], 0, 400);
  ScanShift(m->scans[2], 0, 400);
  printed = capture([&] { EXPECT_TRUE(KalmanRelax(m, 1, 120, 0.005235987755982988)); });
  EXPECT_EQ(m->scans[3]->pose.pose.y, 400);
  EXPECT_LT(m->scans[2]->pose.pose.y, 400);
  EXPECT_EQ(countOf(printed.out, "Kalman Relax: "), 1u);
}
