#include "ScanTestUtil.h"

#include "fwtesting/TestUtil.h"

#include <cstring>
#include <sys/stat.h>

using namespace scantest;

namespace
{

struct Sensor
{
  int n;
  double start, end;
};

// The scanner's world pose for a robot pose and a mounting.
Pose scannerAt(const Pose &robot, const Pose &mount)
{
  Pose s;
  PoseAdd(&robot, &mount, &s);
  s.th = robot.th + mount.th;
  return s;
}

TEST(ScanFromRanges, PointsLieOnTheWalls)
{
  std::vector<Wall> walls = room();
  PoseGauss robot = {{3000, 2000, 0.3}, Matrix3Zero};
  Pose mount = {200, 50, 0.1};
  Sensor sensor = {181, -M_PI / 2, M_PI / 2};
  std::vector<uint16_t> ranges =
      castRanges(scannerAt(robot.pose, mount), sensor.n, sensor.start, sensor.end, walls);

  ScanPtr scan(ScanFromRanges(sensor.n, 1, 0, ranges.data(), nullptr, 12.5, &robot, 0, 0, &mount,
                              sensor.start, sensor.end, 65535, SWEEP));
  ASSERT_TRUE(scan);
  EXPECT_EQ(scan->count, sensor.n); // every beam hits a wall within 8 m
  EXPECT_EQ(scan->time, 12.5);
  EXPECT_EQ(scan->rail, -1);
  EXPECT_EQ(scan->post, -1);
  EXPECT_STREQ(scan->name, "Current robot pose: 3000.0 2000.0 0.3");
  EXPECT_EQ(scan->startAngle, sensor.start);
  const ScanPoint *p = ScanPoints(scan.get());
  double sum = 0, largest = 0;
  for (int i = 0; i < scan->count; ++i)
  {
    EXPECT_LT(wallDistance(p[i].x, p[i].y, walls), 1.0) << "beam " << p[i].beam;
    EXPECT_NEAR(p[i].range, ranges[static_cast<size_t>(p[i].beam)], 1e-3);
    EXPECT_EQ(p[i].weight, 1);
    EXPECT_EQ(p[i].line, -1);
    if (i > 0)
    {
      EXPECT_LE(p[i - 1].bearing, p[i].bearing);
    }
    sum += p[i].range;
    largest = std::max(largest, static_cast<double>(p[i].range));
  }
  EXPECT_NEAR(scan->meanRange, sum / scan->count, 1e-9);
  EXPECT_EQ(scan->maxRange, largest);

  // A speed too small to move anything takes the general path: the same scan.
  ScanPtr general(ScanFromRanges(sensor.n, 1, 0, ranges.data(), nullptr, 12.5, &robot, 1e-300, 0,
                                 &mount, sensor.start, sensor.end, 65535, SWEEP));
  ASSERT_EQ(general->count, scan->count);
  for (int i = 0; i < scan->count; ++i)
  {
    const ScanPoint &a = ScanPoints(general.get())[i];
    EXPECT_NEAR(a.x, p[i].x, 1e-6);
    EXPECT_NEAR(a.y, p[i].y, 1e-6);
    EXPECT_NEAR(a.bearing, p[i].bearing, 1e-6);
    EXPECT_NEAR(a.range, p[i].range, 1e-3);
  }
}

TEST(ScanFromRanges, MotionCompensationPutsMovingReadingsOnTheWalls)
{
  // A robot driving and turning: each reading is taken from the pose the
  // robot had at its own time, before the scan's time stamp.
  std::vector<Wall> walls = room();
  PoseGauss robot = {{5000, 3000, 1.0}, Matrix3Zero};
  Pose mount = {150, 0, 0};
  const double v = 1500, w = 1.2;
  for (int interlace : {1, 2})
  {
    const int n = interlace == 2 ? 361 : 181;
    const double start = -M_PI / 2, end = M_PI / 2;
    const double dphi = (end - start) / (n - 1);
    std::vector<uint16_t> ranges(static_cast<size_t>(n));
    double earliest = 0;
    for (int i = 0; i < n; ++i)
    {
      double tau = (i % interlace - interlace) * SWEEP +
                   (i / interlace) * (dphi * SWEEP * interlace / (2 * M_PI));
      earliest = std::min(earliest, tau);
      Pose motion = {tau * v, 0, tau * w}, at;
      PoseAdd(&robot.pose, &motion, &at);
      Pose s = scannerAt(at, mount);
      ranges[static_cast<size_t>(i)] =
          static_cast<uint16_t>(lround(castRay(s.x, s.y, s.th + start + i * dphi, walls)));
    }
    ScanPtr moving(ScanFromRanges(n, interlace, 0, ranges.data(), nullptr, 0, &robot, v, w, &mount,
                                  start, end, 65535, SWEEP));
    ScanPtr still(ScanFromRanges(n, interlace, 0, ranges.data(), nullptr, 0, &robot, 0, 0, &mount,
                                 start, end, 65535, SWEEP));
    ASSERT_EQ(moving->count, n);
    double worstStill = 0;
    for (int i = 0; i < n; ++i)
    {
      const ScanPoint &p = ScanPoints(moving.get())[i];
      EXPECT_LT(wallDistance(p.x, p.y, walls), 1.0)
          << "interlace " << interlace << " beam " << p.beam;
      const ScanPoint &q = ScanPoints(still.get())[i];
      worstStill = std::max(worstStill, hypot(p.x - q.x, p.y - q.y));
    }
    // Without compensation the early readings are off by the travel since.
    EXPECT_GT(worstStill, 0.5 * fabs(earliest) * v);
    // The scan keeps the pose of its time stamp.
    EXPECT_EQ(moving->pose.pose.x, robot.pose.x);
  }
}

TEST(ScanFromRanges, WhichReadingsAreUsed)
{
  struct Case
  {
    const char *what;
    std::vector<uint16_t> ranges;
    uint16_t limit;
    double globalMax;
    int interlace, deinterlace;
    std::vector<int> beams;
  } cases[] = {
      {"sensor limit: limit dropped, limit-1 kept", {999, 1000, 1001}, 1000, 8000, 1, 0, {0}},
      {"global maximum, its whole millimetres", {999, 1000, 1001}, 65535, 1000.7, 1, 0, {0}},
      {"at the global maximum", {7999, 8000, 8001}, 65535, 8000, 1, 0, {0}},
      {"no echo (0) is no point", {0, 500, 0, 65535}, 65535, 70000, 1, 0, {1}},
      {"deinterlace 2: even readings", {500, 510, 520, 530, 540}, 65535, 8000, 2, 1, {0, 2, 4}},
      {"deinterlace with interlace 1: all", {500, 510, 520}, 65535, 8000, 1, 1, {0, 1, 2}},
      {"unsigned ranges above 32767", {40000, 50000}, 65535, 60000, 1, 0, {0, 1}},
  };
  for (const Case &c : cases)
  {
    ScanSetMaxRange(c.globalMax);
    ScanPtr scan(ScanFromRanges(static_cast<int>(c.ranges.size()), c.interlace, c.deinterlace,
                                c.ranges.data(), nullptr, 0, nullptr, 0, 0, nullptr, -0.1, 0.1,
                                c.limit, SWEEP));
    ScanSetMaxRange(8000);
    ASSERT_TRUE(scan) << c.what;
    std::vector<int> beams;
    for (int i = 0; i < scan->count; ++i)
      beams.push_back(ScanPoints(scan.get())[i].beam);
    std::sort(beams.begin(), beams.end());
    EXPECT_EQ(beams, c.beams) << c.what;
  }
  // One reading has no spacing to divide by.
  uint16_t one = 1000;
  ScanPtr single(ScanFromRanges(1, 1, 0, &one, nullptr, 0, nullptr, 500, 0.5, nullptr, 0.2, 0.2,
                                65535, SWEEP));
  ASSERT_EQ(single->count, 1);
  EXPECT_TRUE(std::isfinite(ScanPoints(single.get())[0].x));
  // No readings: an empty scan.
  ScanPtr none(
      ScanFromRanges(0, 1, 0, nullptr, nullptr, 0, nullptr, 0, 0, nullptr, 0, 0, 65535, SWEEP));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->count, 0);
}

TEST(ScanFromPoints, PairsInTheScannerFrame)
{
  int16_t pairs[] = {0, 0, 1000, 0, 0, -1000, 3000, 4000, 9000, 0};
  uint16_t refl[] = {0, 40, 7, 0, 0};
  PoseGauss robot = {{100, 200, M_PI / 2}, Matrix3Zero};
  ScanPtr scan(ScanFromPoints(5, pairs, refl, 3, &robot, nullptr, -M_PI, M_PI, 65535));
  ASSERT_EQ(scan->count, 3); // (0, 0) and 9 m (beyond 8 m) dropped
  const ScanPoint *p = ScanPoints(scan.get());
  // Sorted by bearing: (0,-1000) at -90 deg, (1000,0) at 0, (3000,4000).
  EXPECT_EQ(p[0].beam, 2);
  EXPECT_NEAR(p[0].x, 100 + 1000, 1e-9);
  EXPECT_NEAR(p[0].y, 200, 1e-9);
  EXPECT_EQ(p[0].reflectance, 7);
  EXPECT_EQ(p[1].beam, 1);
  EXPECT_NEAR(p[1].x, 100, 1e-9);
  EXPECT_NEAR(p[1].y, 1200, 1e-9);
  EXPECT_EQ(p[1].reflectance, 40);
  EXPECT_EQ(p[2].beam, 3);
  EXPECT_NEAR(p[2].range, 5000, 1e-3);
}

TEST(ScanFile, WriteAndReadBack)
{
  std::vector<Wall> walls = room();
  PoseGauss robot = {{3000.5, 2000.25, 0.3}, {{10, 1, 0.5, 1, 20, 0.25, 0.5, 0.25, 0.01}}};
  Pose mount = {200, 50, 0.1};
  std::vector<uint16_t> ranges =
      castRanges(scannerAt(robot.pose, mount), 361, -M_PI / 2, M_PI / 2, walls);
  ScanPtr scan(ScanFromRanges(361, 1, 0, ranges.data(), nullptr, 0, &robot, 0, 0, &mount, -M_PI / 2,
                              M_PI / 2, 65535, SWEEP));
  fwtest::TempDir dir;
  std::string path = dir.file("room.scan");
  Scan *both[] = {scan.get(), scan.get()};
  ASSERT_TRUE(ScanArraySave(both, 2, path.c_str()));

  FILE *f = fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  for (int copy = 0; copy < 2; ++copy)
  {
    ScanPtr back(ScanRead(f));
    ASSERT_TRUE(back) << copy;
    EXPECT_STREQ(back->name, "2D-Scan\n");
    EXPECT_EQ(back->pose.pose.x, 3000.5);
    EXPECT_EQ(back->pose.pose.y, 2000.25);
    EXPECT_NEAR(back->pose.pose.th, 0.3, 1e-6);
    for (int i = 0; i < 9; ++i)
      EXPECT_EQ(back->pose.cov.m[i], robot.cov.m[i]);
    EXPECT_NEAR(back->sensorPose.th, 0.1, 1e-6);
    ASSERT_EQ(back->count, scan->count);
    for (int i = 0; i < scan->count; ++i)
    {
      const ScanPoint &a = ScanPoints(scan.get())[i], &b = ScanPoints(back.get())[i];
      EXPECT_NEAR(a.x, b.x, 0.05);
      EXPECT_NEAR(a.y, b.y, 0.05);
      EXPECT_NEAR(a.bearing, b.bearing, 1e-6);
    }
    EXPECT_EQ(back->startAngle, ScanPoints(back.get())[0].bearing);
  }
  EXPECT_EQ(ScanRead(f), nullptr);
  fclose(f);

  // Saving again replaces the file, keeping its mode.
  chmod(path.c_str(), 0640);
  ASSERT_TRUE(ScanArraySave(both, 1, path.c_str()));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(countOf(fwtest::readAll(path), "2D-Scan\n"), 1u);
  EXPECT_EQ(dir.entries(), 1u); // no temporary file left

  Printed printed = capture([&] { EXPECT_TRUE(ScanArraySave(both, 1, "-")); });
  EXPECT_EQ(printed.out, fwtest::readAll(path));
  printed = capture([&] { EXPECT_FALSE(ScanArraySave(both, 1, dir.file("no/such/dir").c_str())); });
  EXPECT_NE(printed.err.find("Unable to open '" + dir.file("no/such/dir") +
                             "': No such file or directory"),
            std::string::npos);
  printed = capture([&] { EXPECT_FALSE(ScanArraySave(both, 1, nullptr)); });
  EXPECT_NE(printed.err.find("Unable to open"), std::string::npos);
}

// A scan file from text, read once.
struct ReadResult
{
  ScanPtr scan;
  Printed printed;
};

ReadResult readScanText(const std::string &text)
{
  ReadResult r;
  FILE *f = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
  r.printed = capture([&] { r.scan.reset(ScanRead(f)); });
  fclose(f);
  return r;
}

TEST(ScanFile, ReaderCases)
{
  const std::string head = "# comment\n\n2D-Scan\nRobotPos: 1000 0 0\nScannerRelPos: 0 0 0\n";
  const std::string three = "0 1000\n0.01 1000\n  # inside\n0.02 1000\n";

  ReadResult r = readScanText(head + "NumPoints: 5\nDATA\n" + three);
  ASSERT_TRUE(r.scan);
  EXPECT_EQ(r.scan->count, 3);
  EXPECT_EQ(r.printed.err, "Missing 2 points in scan file (ignored).\n");
  EXPECT_NEAR(ScanPoints(r.scan.get())[0].x, 2000, 1e-6);

  // The announced count is only a hint: a huge one reads what is there.
  r = readScanText(head + "NumPoints: 2000000000\nDATA\n" + three);
  ASSERT_TRUE(r.scan);
  EXPECT_EQ(r.scan->count, 3);
  EXPECT_LE(r.scan->room, 3);
  EXPECT_EQ(r.printed.err, "Missing 1999999997 points in scan file (ignored).\n");

  r = readScanText(head + "Colour: blue\nNumPoints: 3\nDATA\n" + three);
  ASSERT_TRUE(r.scan);
  EXPECT_EQ(r.printed.err, "Unknown (line 6): 'Colour: blue' (ignored)\n");

  r = readScanText(head + "NumPoints: 3\nDATA\n0 1000\nbroken\n0.02 1000\n");
  EXPECT_FALSE(r.scan);
  EXPECT_EQ(r.printed.err, "Invalid point (line 9): 'broken'\n");
  r = readScanText(head + "NumPoints: 3\nDATA\n0 1000\nnan 5\n0.02 1000\n");
  EXPECT_FALSE(r.scan);

  // No points announced (found by fuzzing: an empty copy from no buffer).
  r = readScanText("2D-Scan\nRobotPos: 1 2 3\nDATA\n0 5\n");
  ASSERT_TRUE(r.scan);
  EXPECT_EQ(r.scan->count, 0);
  EXPECT_EQ(r.scan->pose.pose.x, 1);

  EXPECT_FALSE(readScanText("LaserOdometryLog\n").scan);
  EXPECT_FALSE(readScanText("").scan);
  EXPECT_FALSE(readScanText("\n# only comments\n").scan);
  EXPECT_EQ(ScanRead(nullptr), nullptr);

  // Readings at or beyond the maximum range, and isolated pairs, go.
  r = readScanText(
      head + "NumPoints: 6\nDATA\n0 8000\n0 1000\n0.01 1000\n0.02 1000\n1.5 1000\n1.51 1000\n");
  ASSERT_TRUE(r.scan);
  EXPECT_EQ(r.scan->count, 3);
}

// What the writer is given that the reader could not take back: a point
// that is not a number is left out, a scan whose pose is not a number is
// not saved at all. Whatever is written reads back whole.
TEST(ScanFile, ValuesTheReaderRefusesAreNotWritten)
{
  struct Case
  {
    const char *name;
    void (*spoil)(Scan *);
    bool saved;
    int lost; // points left out
  };
  const Case cases[] = {
      {"as made", [](Scan *) {}, true, 0},
      {"bearing not a number", [](Scan *s) { ScanPoints(s)[4].bearing = NAN; }, true, 1},
      {"infinite range", [](Scan *s) { ScanPoints(s)[5].range = INFINITY; }, true, 1},
      {"infinite bearing and range",
       [](Scan *s)
       {
         ScanPoints(s)[2].bearing = -INFINITY;
         ScanPoints(s)[7].range = NAN;
       },
       true, 2},
      {"robot x not a number", [](Scan *s) { s->pose.pose.x = NAN; }, false, 0},
      {"heading infinite", [](Scan *s) { s->pose.pose.th = INFINITY; }, false, 0},
      {"covariance not a number", [](Scan *s) { s->pose.cov.m[4] = NAN; }, false, 0},
      {"scanner pose infinite", [](Scan *s) { s->sensorPose.y = -INFINITY; }, false, 0},
  };
  fwtest::TempDir dir;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // Twelve points a degree apart on a circle of 1 m: one cluster.
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 12; ++i)
      points.emplace_back(1000 * cos(i * M_PI / 180), 1000 * sin(i * M_PI / 180));
    ScanPtr scan(scanOf(points));
    c.spoil(scan.get());
    std::string path = dir.write("spoilt.2d", "the old scans\n");
    Scan *one[] = {scan.get()};
    bool saved = false;
    Printed printed = capture([&] { saved = ScanArraySave(one, 1, path.c_str()); });
    ASSERT_EQ(saved, c.saved) << printed.err;
    if (!saved)
    {
      EXPECT_NE(printed.err.find("not a number"), std::string::npos) << printed.err;
      EXPECT_EQ(fwtest::readAll(path), "the old scans\n");
      continue;
    }
    EXPECT_EQ(printed.err.find("left out") != std::string::npos, c.lost > 0) << printed.err;
    FILE *f = fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    ScanPtr back;
    printed = capture([&] { back.reset(ScanRead(f)); });
    fclose(f);
    ASSERT_TRUE(back) << printed.err;
    EXPECT_EQ(printed.err, "");
    EXPECT_EQ(back->count, 12 - c.lost);
  }
}

TEST(ScanGeometry, Clusters)
{
  std::vector<std::pair<double, double>> pts;
  // Runs of 3, 2, 1, 3, 2 points, far apart.
  int runs[] = {3, 2, 1, 3, 2};
  double x = 0;
  for (int run : runs)
  {
    for (int i = 0; i < run; ++i)
      pts.emplace_back(x + 100 * i, 1000);
    x += 5000;
  }
  ScanPtr scan(scanOf(pts));
  ScanDropSmallClusters(scan.get());
  ASSERT_EQ(scan->count, 6);
  EXPECT_EQ(ScanPoints(scan.get())[0].beam, 0);
  EXPECT_EQ(ScanPoints(scan.get())[3].beam, 6);
}

TEST(ScanGeometry, Measures)
{
  ScanPtr empty(ScanNew(0));
  double mx = 0, my = 0;
  ScanCentroid(empty.get(), &mx, &my);
  EXPECT_TRUE(std::isinf(mx) && std::isinf(my));
  EXPECT_TRUE(std::isinf(ScanScannerDistance(empty.get(), nullptr)));
  EXPECT_EQ(ScanMeanDistance(nullptr, 0, 0), 0);
  EXPECT_EQ(ScanAngularCoverage(empty.get()), 0);
  EXPECT_EQ(ScanContourLength(empty.get()), 0);

  // A full circle at 0.5 degree spacing covers 2 pi.
  std::vector<std::pair<double, double>> circle;
  for (int i = 0; i < 720; ++i)
    circle.emplace_back(2000 * cos(i * M_PI / 360), 2000 * sin(i * M_PI / 360));
  ScanPtr round(scanOf(circle));
  ScanSortPoints(round.get());
  EXPECT_NEAR(ScanAngularCoverage(round.get()), 2 * M_PI, 1e-5);
  EXPECT_LE(ScanAngularCoverage(round.get()), 2 * M_PI);
  EXPECT_NEAR(ScanMeanDistance(round.get(), 0, 0), 2000, 1e-9);
  ScanCentroid(round.get(), &mx, &my);
  EXPECT_NEAR(mx, 0, 1e-6);
  // The outline of the circle, closed.
  EXPECT_NEAR(ScanContourLength(round.get()), 2 * M_PI * 2000, 10);

  // A straight wall of 1 m and a second one 2 m away: the gap is not bridged.
  std::vector<std::pair<double, double>> walls;
  addSegment(walls, 0, 1000, 1000, 1000, 10);
  addSegment(walls, 3000, 1000, 4000, 1000, 10);
  ScanPtr two(scanOf(walls));
  EXPECT_NEAR(ScanContourLength(two.get()), 2000, 20);

  Pose at = {0, 0, 0};
  ScanPtr a(scanOf(circle, at)), b(scanOf(circle, Pose{3000, 4000, 1}));
  b->sensorPose = Pose{100, 0, 0};
  Pose s;
  ScanScannerPose(b.get(), &s);
  EXPECT_NEAR(s.x, 3000 + 100 * cos(1), 1e-9);
  EXPECT_NEAR(s.th, 1, 1e-12);
  EXPECT_NEAR(ScanScannerDistance(a.get(), b.get()), hypot(s.x, s.y), 1e-9);
}

TEST(ScanPlacement, ShiftRotateSetPose)
{
  std::vector<Wall> walls = room();
  PoseGauss robot = {{3000, 2000, 3.0}, Matrix3Zero};
  Pose mount = {200, 50, 0.1};
  std::vector<uint16_t> ranges =
      castRanges(scannerAt(robot.pose, mount), 181, -M_PI / 2, M_PI / 2, walls);
  ScanPtr scan(ScanFromRanges(181, 1, 0, ranges.data(), nullptr, 0, &robot, 0, 0, &mount, -M_PI / 2,
                              M_PI / 2, 65535, SWEEP));
  ScanPtr copy(ScanDup(scan.get()));
  size_t bytes = sizeof(Scan) + scan->count * sizeof(ScanPoint);
  ScanShift(scan.get(), 0, 0);
  ScanRotateAbout(scan.get(), 0, 50, 50);
  EXPECT_EQ(memcmp(scan.get(), copy.get(), bytes), 0);

  // Placing at its own pose reproduces the points.
  PoseGauss same = scan->pose;
  ScanSetPose(scan.get(), &same);
  for (int i = 0; i < scan->count; ++i)
  {
    EXPECT_NEAR(ScanPoints(scan.get())[i].x, ScanPoints(copy.get())[i].x, 0.01);
    EXPECT_NEAR(ScanPoints(scan.get())[i].y, ScanPoints(copy.get())[i].y, 0.01);
  }

  // A quarter turn about its own position.
  ScanRotateAbout(scan.get(), M_PI / 2, 3000, 2000);
  EXPECT_NEAR(scan->pose.pose.x, 3000, 1e-9);
  EXPECT_NEAR(scan->pose.pose.th, 3 + M_PI / 2, 1e-12); // not wrapped
  const ScanPoint &p = ScanPoints(scan.get())[10], &q = ScanPoints(copy.get())[10];
  // (the points were recomputed from float bearings and ranges above)
  EXPECT_NEAR(p.x - 3000, -(q.y - 2000), 0.01);
  EXPECT_NEAR(p.y - 2000, q.x - 3000, 0.01);

  ScanShift(scan.get(), 10, -20);
  EXPECT_NEAR(scan->pose.pose.y, 1980, 1e-9);
  EXPECT_NEAR(ScanPoints(scan.get())[10].x, p.x, 1e-9); // p refers into the scan

  // Set at a new pose: the points follow it through bearing and range.
  PoseGauss moved = {{1000, 1000, 0}, Matrix3Zero};
  ScanSetPose(scan.get(), &moved);
  Pose s;
  ScanScannerPose(scan.get(), &s);
  const ScanPoint &r = ScanPoints(scan.get())[0];
  EXPECT_NEAR(hypot(r.x - s.x, r.y - s.y), r.range, 1e-3);
  ScanSetPose(scan.get(), nullptr);
}

TEST(ScanCopies, RoomAndFilters)
{
  std::vector<std::pair<double, double>> pts;
  addSegment(pts, 0, 1000, 1000, 1000, 100);
  ScanPtr big(scanOf(pts));
  ScanPoints(big.get())[3].reflectance = 40;
  ScanPoints(big.get())[5].reflectance = 32;
  ScanPtr small(ScanNew(2));
  Printed printed = capture([&] { ScanCopy(big.get(), small.get()); });
  EXPECT_EQ(small->count, 0);
  EXPECT_NE(printed.err.find("ScanCopy: no room for 11 points"), std::string::npos);

  ScanPtr dup(ScanDup(big.get()));
  EXPECT_EQ(dup->count, big->count);
  EXPECT_EQ(memcmp(ScanPoints(dup.get()), ScanPoints(big.get()), big->count * sizeof(ScanPoint)),
            0);
  // A filtered scan can be restored from its copy.
  ScanKeepReflectors(big.get());
  EXPECT_EQ(big->count, 2);
  ScanCopy(dup.get(), big.get());
  EXPECT_EQ(big->count, 11);

  Scan *scans[] = {big.get(), nullptr, dup.get()};
  Scan **reflectors = ScanArrayDup(scans, 3, ScanKeepReflectors, nullptr);
  ASSERT_NE(reflectors, nullptr);
  EXPECT_EQ(reflectors[0]->count, 2);
  EXPECT_EQ(reflectors[1]->count, 2);
  EXPECT_EQ(reflectors[2], nullptr);
  EXPECT_EQ(reflectors[3], nullptr);
  ScanArrayFree(reflectors, 3);
  ScanArrayFree(nullptr, 3);
}

} // namespace
