#include "fwtesting/scan/ScanAccuracy.h"
#include "ScanTestUtil.h"

#include "fwtesting/TestUtil.h"
#include "map/KxMapSimple.h"

#include "MapperInternal.h"
#include "scanengine/MappingRun.h"

using namespace scantest;

namespace
{

int callbacks = 0;
void countCallback(Scan **, int, const PoseGauss *, int)
{
  ++callbacks;
}

// How far the pose of the last scan seen from the first is from the truth:
// what a loop back to the start leaves open.
double endToStart(const std::vector<Pose> &poses, const std::vector<Pose> &truth)
{
  Pose est, want;
  PoseDiff(&poses.front(), &poses.back(), &est);
  PoseDiff(&truth.front(), &truth.back(), &want);
  return hypot(est.x - want.x, est.y - want.y);
}

// The lines of a log other than its robot poses.
std::vector<std::string> withoutPoses(const std::string &text)
{
  std::vector<std::string> out;
  for (const std::string &line : linesOfText(text))
    if (line.compare(0, 6, "robot:") != 0)
      out.push_back(line);
  return out;
}

} // namespace

TEST(Mapper, NewHandleAndSettings)
{
  MapperHandle *m = MapperNew();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->localWindow, 10);
  EXPECT_EQ(m->relaxIterations, 5);
  EXPECT_EQ(m->MinLoopProb, 0.8);
  EXPECT_EQ(m->CPEMethod, 2);
  EXPECT_TRUE(std::isinf(m->mainDir));
  EXPECT_EQ(m->matchCache->match, nullptr);
  EXPECT_EQ(m->matchCache->MatchLasers, 0);
  EXPECT_DOUBLE_EQ(m->matchCache->minCoverage, M_PI / 3);
  EXPECT_EQ(m->matchCache->covarianceScale, MATCH_COVARIANCE_SCALE);
  MapperSetMatchCovarianceScale(m, 2.5);
  EXPECT_EQ(m->matchCache->covarianceScale, 2.5);
  MapperSetMatchCovarianceScale(m, 0);
  EXPECT_EQ(m->matchCache->covarianceScale, 2.5);
  EXPECT_NE(MapperGetGuidance(m), nullptr);
  EXPECT_NE(MapperGetReflectors(m), nullptr);

  MapperSetMainDirMod(m, 0);
  EXPECT_EQ(m->mainDirs, nullptr);
  MapperSetMainDirMod(m, M_PI / 2);
  EXPECT_DOUBLE_EQ(m->mainDirTolerance, 0.07853981633974483);
  EXPECT_TRUE(MapperUseGuidanceLines(m, false));
  EXPECT_EQ(MapperGetGuidance(m), nullptr);
  EXPECT_TRUE(MapperUseGuidanceLines(m, true));
  EXPECT_NE(MapperGetGuidance(m), nullptr);

  // Every setter and getter takes a null handle.
  MapperSetCPEMethod(nullptr, 1);
  MapperSetLocalWindow(nullptr, 3);
  MapperSetMatchCovarianceScale(nullptr, 3);
  EXPECT_FALSE(MapperAddScan(nullptr, nullptr));
  EXPECT_EQ(MapperGetGuidance(nullptr), nullptr);
  MapperFree(nullptr, true);
  MapperFree(m, true);
}

TEST(Mapper, RegisteringFewerThanTwoScansDoesNothing)
{
  MapperHandle *m = MapperNew();
  MapperSetScansCallback(m, countCallback);
  callbacks = 0;
  EXPECT_TRUE(MapperRegister(m));
  EXPECT_EQ(callbacks, 0);

  std::vector<uint16_t> r = castRanges({5000, 3000, 0}, 181, -M_PI / 2, M_PI / 2, room());
  PoseGauss robot = {{5000, 3000, 0}, Matrix3Zero};
  ScanPtr scan(ScanFromRanges(181, 1, 0, r.data(), nullptr, 0, &robot, 0, 0, nullptr, -M_PI / 2,
                              M_PI / 2, 65535, 0));
  ASSERT_TRUE(MapperAddScan(m, scan.get()));
  EXPECT_EQ(callbacks, 1);
  // The first scan stays where it was logged, without uncertainty; the
  // current pose takes the default covariance.
  EXPECT_EQ(m->scans[0]->pose.pose.x, 5000);
  EXPECT_EQ(m->scans[0]->pose.cov.m[0], 0);
  EXPECT_EQ(m->currentPose.cov.m[0], 10000);
  EXPECT_EQ(m->currentPose.cov.m[8], 0.00030461741978670857);
  EXPECT_TRUE(MapperRegister(m));
  EXPECT_EQ(callbacks, 1);
  MapperFree(m, true);
}

TEST(Mapper, LoopMarkWithoutTimeDoesNotShrinkTheUncertainty)
{
  // A loop mark carries no time of its own: the step to it must not count
  // as going back in time, which the gyro model would turn into a negative
  // heading variance.
  OdoErrorModel model = {};
  model.DistError = model.ShiftError = 0.4;
  model.TurnError = 1e-4;
  model.DriftError = 3e-7;
  model.GyroError = 3e-5;
  model.UseGyroErrorModel = 1;
  MapperSetErrorModel(&model);
  MapperHandle *m = MapperNew();
  MapperSetMinLoopProb(m, 2);
  for (int i = 0; i < 2; ++i)
  {
    Pose at = {5000.0 + 300 * i, 3000, 0.05 * i};
    std::vector<uint16_t> r = castRanges(at, 181, -M_PI / 2, M_PI / 2, room());
    PoseGauss robot = {at, Matrix3Zero};
    ScanPtr scan(ScanFromRanges(181, 1, 0, r.data(), nullptr, 10.0 + i, &robot, 0, 0, nullptr,
                                -M_PI / 2, M_PI / 2, 65535, 0));
    capture([&] { ASSERT_TRUE(MapperAddScan(m, scan.get())); });
  }
  ScanPtr mark(ScanNew(0));
  mark->loopStart = 1;
  mark->pose.pose = {5300, 3000, 0.05};
  capture([&] { ASSERT_TRUE(MapperAddScan(m, mark.get())); });
  ASSERT_EQ(m->scanCount, 3);
  EXPECT_GT(m->scans[1]->pose.cov.m[8], 0);
  EXPECT_GE(m->scans[2]->pose.cov.m[8], m->scans[1]->pose.cov.m[8]);
  MapperFree(m, true);
}

TEST(MappingRun, SyntheticLoopClosesAndTheLogIsCorrected)
{
  // A steady turn bias: the odometry comes back well over a metre from
  // where it started.
  GenOptions o;
  o.turnBias = 0.002;
  GenLog g = corridorLoop(300, o);
  fwtest::TempDir dir;
  std::string in = dir.write("loop.log", g.text);
  MappingRun run;
  ASSERT_TRUE(run.ready());
  Printed printed = capture(
      [&]
      {
        ASSERT_TRUE(run.addLog(in));
        ASSERT_TRUE(run.registerScans());
      });
  ASSERT_EQ(run.scans.size(), 300u) << printed.err;
  EXPECT_EQ(printed.err.find("AddScan failed"), std::string::npos) << printed.err;

  double before = endToStart(g.odometry, g.truth), after = endToStart(run.poses(), g.truth);
  RecordProperty("end_to_start_mm_before", std::to_string(before));
  RecordProperty("end_to_start_mm_after", std::to_string(after));
  EXPECT_GT(before, 1000);
  EXPECT_LT(after, 100);
  // The whole path, not only its ends.
  EXPECT_LT(alignedError(run.poses(), g.truth), 150);

  // After registering, the current pose is the last scan's with the
  // default covariance.
  const Pose &last = run.scans.back()->pose.pose;
  EXPECT_EQ(run.robot.pose.x, last.x);
  EXPECT_EQ(run.robot.pose.y, last.y);
  EXPECT_EQ(0, memcmp(&run.robot.cov, &MapperDefaultCov, sizeof(Matrix3)));

  // The corrected log: every pose logged with a scan is the scan's
  // registered pose (to the printed precision), every other line is as it
  // was read.
  std::string out = dir.file("loop.c2d");
  ASSERT_TRUE(
      DataLogSave(run.log, run.scans.data(), static_cast<int>(run.scans.size()), out.c_str()));
  std::string text = fwtest::readAll(out);
  std::vector<Pose> logged = loggedPoses(text), registered = run.poses();
  ASSERT_EQ(logged.size(), registered.size());
  for (size_t i = 0; i < logged.size(); ++i)
  {
    ASSERT_NEAR(logged[i].x, registered[i].x, 0.5) << i;
    ASSERT_NEAR(logged[i].y, registered[i].y, 0.5) << i;
    ASSERT_NEAR(NormAngle(logged[i].th - registered[i].th), 0, 0.006 * M_PI / 180) << i;
  }
  std::vector<std::string> before_lines = withoutPoses(g.text), after_lines = withoutPoses(text);
  ASSERT_EQ(after_lines.size(), before_lines.size() + 1);
  EXPECT_EQ(after_lines[1], "# Created by Scanforge. Robot poses corrected, Scans unchanged.");
  after_lines.erase(after_lines.begin() + 1);
  EXPECT_TRUE(after_lines == before_lines);
}

namespace
{

using RoomPath = std::vector<std::pair<double, double>>;

// A drive once around a furnished room (by default), with odometry that
// turns, and the log's loop marks around it: "loop: start <start>" after
// scan `after` (the first by default) and "loop: stop <stop>" at the end.
GenLog roomLoopLog(const std::string &start, const std::string &stop, int after = 1,
                   const RoomPath &path = {
                       {2000, 1500}, {8000, 1500}, {8000, 4500}, {2000, 4500}, {2000, 1500}})
{
  std::vector<Wall> walls = room();
  addBox(walls, 4500, 2700, 5500, 3300);
  walls.push_back({600, 5000, 1500, 5600});
  GenOptions o;
  o.turnBias = 0.01;
  GenLog g = makeLog(walls, pathThrough(path, 400), o);
  size_t at = 0;
  for (int i = 0; i < after; ++i)
    at = g.text.find('\n', g.text.find("lidar1:", at)) + 1;
  g.text.insert(at, "loop: start " + start + "\n");
  g.text += "loop: stop " + stop + "\n";
  return g;
}

} // namespace

// The synthetic loop run with its pair matches on one thread and on
// several: the corrected log, the map and the cache's counters are the same
// to the byte, whatever the threads and their timing.
TEST(MappingRun, MatchThreadsChangeNoByteOfTheResult)
{
  GenOptions o;
  o.turnBias = 0.002;
  // The corridor loop matches many pairs per window. The room's loop marks
  // close its loop, and the drive starts on the loop's last side: the
  // closing matches the last scans with the many before the start mark.
  const RoomPath path = {{2000, 4500}, {2000, 1500}, {8000, 1500},
                         {8000, 4500}, {2000, 4500}, {2000, 1500}};
  const struct
  {
    const char *name;
    GenLog log;
    bool closes;
  } cases[] = {{"corridor", corridorLoop(300, o), false},
               {"room", roomLoopLog("hall", "hall", 8, path), true}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    fwtest::TempDir dir;
    std::string in = dir.write("loop.log", c.log.text);
    struct Result
    {
      std::string corrected, map, err, out;
      long counts[3];
    };
    auto runOn = [&](int threads)
    {
      Result r;
      MappingRun run;
      EXPECT_TRUE(run.ready());
      MapperSetMatchThreads(run.mapper, threads);
      const std::string name = "t" + std::to_string(threads);
      std::string c2d = dir.file(name + ".c2d"), map = dir.file(name + ".map");
      Printed printed = capture(
          [&]
          {
            EXPECT_TRUE(run.addLog(in));
            EXPECT_TRUE(run.registerScans());
            const int n = static_cast<int>(run.scans.size());
            Scan *composite = nullptr;
            LinesPtr lines(LineScanComposite(run.scans.data(), n, 4, &composite));
            ScanPtr ownedComposite(composite);
            EXPECT_TRUE(DataLogSave(run.log, run.scans.data(), n, c2d.c_str()));
            EXPECT_TRUE(DataLogSaveMap(run.log, run.scans.data(), n, map.c_str(), lines.get(),
                                       nullptr, MapperGetGuidance(run.mapper), run.mapper));
          });
      r.err = printed.err;
      r.out = printed.out;
      r.corrected = fwtest::readAll(c2d);
      r.map = fwtest::readAll(map);
      const MatchCache *cache = run.mapper->matchCache;
      r.counts[0] = cache->New;
      r.counts[1] = cache->Redone;
      r.counts[2] = cache->Cached;
      return r;
    };
    Result one = runOn(1);
    ASSERT_GT(one.corrected.size(), 1000u);
    ASSERT_GT(one.map.size(), 1000u);
    EXPECT_GT(one.counts[0], 1000);
    EXPECT_EQ(countOf(one.out, "Closed loop\n") > 0, c.closes);
    Result many = runOn(4);
    EXPECT_TRUE(many.corrected == one.corrected);
    EXPECT_TRUE(many.map == one.map);
    EXPECT_EQ(many.err, one.err);
    EXPECT_EQ(countOf(many.out, "Closed loop\n"), countOf(one.out, "Closed loop\n"));
    EXPECT_EQ(memcmp(many.counts, one.counts, sizeof(one.counts)), 0)
        << many.counts[0] << " " << many.counts[1] << " " << many.counts[2];
  }
}

// The first 300 scans of the Intel lab log (checked in with the tests),
// with their true poses: the corrected log must lie far closer to the truth
// than the odometry, so that a broken matcher or optimiser fails here. The
// true poses agree with the scans to about 2 cm between neighbours, and a
// graph that trusts its matches as much as the matchers claim bends the
// path well beyond that (about 27 cm here).
TEST(MappingRun, IntelExcerptIsFarCloserToTheTruthThanOdometry)
{
  std::vector<Pose> truth = readTruthFile(testData("intel300.truth"));
  ASSERT_EQ(truth.size(), 300u);
  std::string in = testData("intel300.log");
  double odometry = alignedError(loggedPoses(fwtest::readAll(in)), truth);
  EXPECT_GT(odometry, 2000);

  MappingRun run;
  Printed printed = capture(
      [&]
      {
        ASSERT_TRUE(run.addLog(in));
        ASSERT_TRUE(run.registerScans());
      });
  ASSERT_EQ(run.scans.size(), 300u) << printed.err;
  fwtest::TempDir dir;
  std::string out = dir.file("intel300.c2d");
  ASSERT_TRUE(
      DataLogSave(run.log, run.scans.data(), static_cast<int>(run.scans.size()), out.c_str()));
  std::vector<Pose> corrected = loggedPoses(fwtest::readAll(out));
  ASSERT_EQ(corrected.size(), 300u);
  double ate = alignedError(corrected, truth);
  RecordProperty("ate_mm", std::to_string(ate));
  EXPECT_LT(ate, 120) << "odometry " << odometry;

  // The map of the run, its lines made as the scan window makes them: it
  // reads back whole, and its checksum file holds the digest md5sum gives.
  const int n = static_cast<int>(run.scans.size());
  Scan *composite = nullptr;
  LinesPtr lines(LineScanComposite(run.scans.data(), n, 4, &composite));
  ScanPtr ownedComposite(composite);
  ASSERT_TRUE(lines);
  LineScanAlignMainDir(lines.get(), composite, M_PI / 2);
  LineScanConnectCorners(lines.get());
  std::string map = dir.file("intel300.map"), sum = dir.file("intel300.map.md5");
  capture(
      [&]
      {
        ASSERT_TRUE(DataLogSaveMap(run.log, run.scans.data(), n, map.c_str(), lines.get(), nullptr,
                                   MapperGetGuidance(run.mapper), run.mapper));
      });
  ASSERT_TRUE(MapFileSaveChecksum(map.c_str(), sum.c_str()));
  KxMapSimple back;
  char error[512] = "";
  ASSERT_TRUE(back.readFile(map.c_str(), error, sizeof(error))) << error;
  int points = 0;
  for (const Scan *s : run.scans)
    points += s->count;
  EXPECT_EQ(back.getNumPoints(""), points);
  EXPECT_EQ(back.getNumLines(""), lines->count);
  Ran md5 = runProgram({"/usr/bin/md5sum", map});
  ASSERT_EQ(md5.status, 0);
  std::string written = fwtest::readAll(sum);
  ASSERT_EQ(written.size(), 33u);
  EXPECT_EQ(written.substr(0, 32), md5.out.substr(0, 32));
}

// The whole office log as the scan window runs it: two runs on the same
// threads give the same corrected log to the byte, and it stays as close
// to the true poses as it was (scans 10 apart at most 66 mm off, the whole
// path at most 70 mm after the best alignment).
TEST(MappingRun, OfficeLogIsRepeatableAndAccurate)
{
  std::vector<Pose> truth = readTruthFile(testData("intel.truth"));
  ASSERT_EQ(truth.size(), 910u);
  fwtest::TempDir dir;
  std::string corrected[2];
  for (int k = 0; k < 2; ++k)
  {
    MappingRun run;
    MapperSetMatchThreads(run.mapper, 3);
    const std::string out = dir.file("intel" + std::to_string(k) + ".c2d");
    capture(
        [&]
        {
          ASSERT_TRUE(run.addLog(testData("intel.log")));
          ASSERT_TRUE(run.registerScans());
          ASSERT_TRUE(DataLogSave(run.log, run.scans.data(), static_cast<int>(run.scans.size()),
                                  out.c_str()));
        });
    corrected[k] = fwtest::readAll(out);
  }
  ASSERT_GT(corrected[0].size(), 100000u);
  EXPECT_TRUE(corrected[0] == corrected[1]);
  std::vector<Pose> poses = loggedPoses(corrected[0]);
  ASSERT_EQ(poses.size(), truth.size());
  const RelativeError k10 = relativeError(poses, truth, 10);
  const double ate = alignedError(poses, truth);
  RecordProperty("rpe10_mm", std::to_string(k10.mm));
  RecordProperty("ate_mm", std::to_string(ate));
  EXPECT_LE(k10.mm, 66);
  EXPECT_LE(ate, 70);
}

// A registration asks its stop check between pieces of work: a check that
// never says stop changes nothing; once it says stop, the registration
// ends, false, matching no further pair and moving no scan; a check that
// says stop at once leaves the scans where adding them left them.
TEST(MappingRun, StopCheckEndsTheRegistration)
{
  fwtest::TempDir dir;
  const std::string in = dir.write("building.log", revisitedBuilding(300).text);
  struct Check
  {
    int asks = 0;
    int stopAt = -1; // the ask that says stop; -1 never
    long matchedAtStop = -1;
    MatchCache *cache = nullptr;
  };
  auto stopCheck = [](void *user)
  {
    Check *c = static_cast<Check *>(user);
    const int ask = c->asks++;
    if (c->stopAt < 0 || ask < c->stopAt)
      return false;
    if (c->matchedAtStop < 0)
      c->matchedAtStop = c->cache->New + c->cache->Redone;
    return true;
  };
  struct Result
  {
    bool registered;
    std::vector<Pose> added, registeredPoses;
    long matchedAfterAdding, matched;
    Check check;
  };
  auto runWith = [&](int stopAt, bool withCheck)
  {
    Result r;
    MappingRun run;
    r.check.stopAt = stopAt;
    r.check.cache = run.mapper->matchCache;
    capture([&] { EXPECT_TRUE(run.addLog(in)); });
    r.added = run.poses();
    r.matchedAfterAdding = run.mapper->matchCache->New + run.mapper->matchCache->Redone;
    if (withCheck)
      MapperSetStopCheck(run.mapper, stopCheck, &r.check);
    capture([&] { r.registered = MapperRegister(run.mapper); });
    r.registeredPoses = run.poses();
    r.matched = run.mapper->matchCache->New + run.mapper->matchCache->Redone;
    return r;
  };
  const Result plain = runWith(-1, false);
  ASSERT_TRUE(plain.registered);
  ASSERT_EQ(plain.added.size(), 300u);
  ASSERT_GT(plain.matched, plain.matchedAfterAdding);
  const struct
  {
    const char *name;
    int stopAt;
  } cases[] = {{"never", -1}, {"at once", 0}, {"midway", 2}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    const Result r = runWith(c.stopAt, true);
    EXPECT_GT(r.check.asks, 0);
    if (c.stopAt < 0)
    {
      EXPECT_TRUE(r.registered);
      EXPECT_EQ(r.matched, plain.matched);
      ASSERT_EQ(r.registeredPoses.size(), plain.registeredPoses.size());
      for (size_t i = 0; i < r.registeredPoses.size(); ++i)
        ASSERT_TRUE(r.registeredPoses[i].x == plain.registeredPoses[i].x &&
                    r.registeredPoses[i].y == plain.registeredPoses[i].y &&
                    r.registeredPoses[i].th == plain.registeredPoses[i].th)
            << i;
      continue;
    }
    EXPECT_FALSE(r.registered);
    EXPECT_EQ(r.matched, r.check.matchedAtStop);
    EXPECT_LT(r.matched, plain.matched);
    if (c.stopAt == 0)
    {
      EXPECT_EQ(r.matched, r.matchedAfterAdding);
      ASSERT_EQ(r.registeredPoses.size(), r.added.size());
      for (size_t i = 0; i < r.added.size(); ++i)
        ASSERT_TRUE(r.registeredPoses[i].x == r.added[i].x &&
                    r.registeredPoses[i].y == r.added[i].y &&
                    r.registeredPoses[i].th == r.added[i].th)
            << i;
    }
  }
  // Given up a few asks before the end: inside the last solve of the graph,
  // whose factorisation asks too.
  const Result never = runWith(-1, true);
  ASSERT_GT(never.check.asks, 3);
  const Result late = runWith(never.check.asks - 3, true);
  EXPECT_FALSE(late.registered);
  EXPECT_EQ(late.matched, late.check.matchedAtStop);
}

namespace
{

// The poses of the scans a run holds, without the two loop marks.
std::vector<Pose> withoutMarks(const MappingRun &run)
{
  std::vector<Pose> out;
  for (const Scan *s : run.scans)
    if (!s->loopStart && !s->loopStop)
      out.push_back(s->pose.pose);
  return out;
}

} // namespace

TEST(MappingRun, LoopMarksOfTheLogCloseTheLoop)
{
  // No loop search: the marks close the loop (in a room this small the
  // chain's own matches would do it as well).
  MappingRunSettings settings;
  settings.loopMinProb = 2;
  for (int method : {2, 1})
  {
    SCOPED_TRACE(method);
    fwtest::TempDir dir;
    GenLog g = roomLoopLog("hall", "hall");
    MappingRun run(settings);
    MapperSetCPEMethod(run.mapper, method);
    Printed printed = capture([&] { ASSERT_TRUE(run.addLog(dir.write("room.log", g.text))); });
    EXPECT_EQ(countOf(printed.out, "Closing loop 'hall'"), 1u);
    // The marks lie more than twice the local window apart: the loop counts
    // as closed, and its scans are inside it.
    EXPECT_EQ(countOf(printed.out, "Closed loop\n"), 1u);
    EXPECT_EQ(run.mapper->travelledSinceLoop, 0);
    EXPECT_EQ(run.mapper->nodeTypes[run.mapper->scanCount - 1], NodeInLoop);
    std::vector<Pose> poses = withoutMarks(run);
    ASSERT_EQ(poses.size(), g.truth.size());
    EXPECT_GT(endToStart(g.odometry, g.truth), 300);
    EXPECT_LT(endToStart(poses, g.truth), 100);
  }

  {
    // Marks only a few scans apart, within twice the local window: the
    // closing does not count as a closed loop.
    fwtest::TempDir dir;
    int scans = static_cast<int>(roomLoopLog("hall", "hall").truth.size());
    GenLog g = roomLoopLog("hall", "hall", scans - 8);
    MappingRun run(settings);
    Printed printed = capture([&] { ASSERT_TRUE(run.addLog(dir.write("room.log", g.text))); });
    EXPECT_EQ(countOf(printed.out, "Closing loop 'hall'"), 1u);
    EXPECT_EQ(countOf(printed.out, "Closed loop"), 0u);
    EXPECT_GT(run.mapper->travelledSinceLoop, 0);
  }

  fwtest::TempDir dir;
  GenLog g = roomLoopLog("hall", "other");
  MappingRun run(settings);
  Printed printed = capture([&] { ASSERT_TRUE(run.addLog(dir.write("room.log", g.text))); });
  EXPECT_NE(printed.err.find("Loop end other without start!\n"), std::string::npos);
  EXPECT_EQ(countOf(printed.out, "Closing loop"), 0u);

  // An unknown method is reported where it is used.
  MapperSetCPEMethod(run.mapper, 7);
  printed = capture([&] { EXPECT_FALSE(MapperRegister(run.mapper)); });
  EXPECT_NE(printed.err.find("Unknown CPEMethod\n"), std::string::npos);
}
