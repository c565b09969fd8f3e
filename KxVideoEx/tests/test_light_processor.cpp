// The corrected-scan processor base, the light processor's pipeline, its
// reading of the corrected scan, its clusters, its map output and its
// parameters, through a processor whose stages a test supplies.
#include "KxVideoEx/KxC2dLightProcessor.h"
#include "KxVideoEx/KxCluster3d.h"
#include "KxVideoEx/KxGeometry3d.h"

#include "LightProcessorTestSupport.h"
#include "config/KxArgumentBuilder.h"
#include "config/KxConfig.h"
#include "config/KxConfigSection.h"
#include "fwtesting/CeilingLightScene.h"
#include "fwtesting/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using fwtest::LogCapture;
using fwtest::TempDir;
using lighttest::Camera;
using lighttest::mapText;
using lighttest::Outcome;
using lighttest::ReadMap;

namespace
{
/// One call of processLightRow.
struct LpRow
{
  double x, y, th;
  int line;
  std::string snapshot;
  std::vector<std::pair<double, double>> lights; // centre th, phi
  std::vector<double> bounds;                    // first light's four bound pairs
};

/// A light processor whose stages the test supplies: it records the rows
/// and the stages, and its last stage turns every cluster into a light.
class LpProcessor : public KxC2dLightProcessor
{
public:
  LpProcessor(Camera &cam, KxConfig *config = nullptr, bool snapshots = false,
              bool imageLibrary = false)
      : KxC2dLightProcessor(cam.cal.get(), cam.pos.get(), "Light Analysis", config, snapshots,
                            imageLibrary)
  {
  }
  ~LpProcessor() override { stopAndJoin("~LpProcessor"); }

  const char *getProcessorName() override { return "Test"; }
  bool isRayCutAtDrawingHeight() override { return true; }
  double getDrawingLightHeight() override { return 3000; }
  bool processLightRow(KxLightInfoList *lights, const KxPose &pose, int line,
                       const char *snapshot) override
  {
    LpRow row{pose.getX(), pose.getY(), pose.getTh(), line, snapshot != nullptr ? snapshot : "",
              {},          {}};
    for (const KxLightInfo &l : *lights)
      row.lights.emplace_back(l.getCenterTh(), l.getCenterPhi());
    if (!lights->empty())
      for (int i = 0; i < 4; ++i)
      {
        row.bounds.push_back(lights->front().getBoundTh(i));
        row.bounds.push_back(lights->front().getBoundPhi(i));
      }
    rows.push_back(row);
    return true;
  }
  int getNumStages() override { return stages; }
  void doStage(int stage) override
  {
    stagesRun.push_back(stage);
    if (stage == stopAtStage)
      stopRunning();
    if (onStage)
      onStage(stage);
    if (stage == stages)
      for (KxCluster3d *cluster : myClusters)
        addLightObject(cluster);
  }
  void addLightLines(const KxPose &, KxLightInfo *, bool, bool) override {}
  double getMaxClusterDistance() override { return maxClusterDistance; }

  /// Reads a map into the processor as a run does.
  bool loadMap(const std::string &path)
  {
    myMap.reset(new KxMapSimple("./"));
    return myMap->readFile(path.c_str());
  }
  void setDebug(bool on) { myIsAddDebugMapObjects = on; }
  void setLogBounds(int minLine, int maxLine, int minCluster, int maxCluster)
  {
    myMinLineNumToLog = minLine;
    myMaxLineNumToLog = maxLine;
    myMinClusterIdToLog = minCluster;
    myMaxClusterIdToLog = maxCluster;
  }
  int debugMinRobotDistance() const { return myDebugMinRobotDistance; }
  void setLineNumber(int line) { myLineNumber = line; }
  void setStage(int stage) { myStage = stage; }

  std::vector<LpRow> rows;
  std::vector<int> stagesRun;
  int stages = 2;
  int stopAtStage = -1;
  double maxClusterDistance = 1000;
  std::function<void(int)> onStage;
};

const KxLineSegment3d LP_NO_RAY;

/// A cluster of n points around (x, y, z) spread over spread mm in x.
KxCluster3d *lpCluster(double x, double y, double z, int n, double spread)
{
  KxCluster3d *c = new KxCluster3d();
  for (int i = 0; i < n; ++i)
    c->addPoint(KxPoint3d(x + (n > 1 ? spread * i / (n - 1) - spread / 2 : 0), y, z), 1, i,
                LP_NO_RAY, -1, -1, LP_NO_RAY, true);
  return c;
}

/// A processor whose cluster list the test fills.
class LpClusterProcessor : public LpProcessor
{
public:
  using LpProcessor::LpProcessor;
  void add(KxCluster3d *c) { myClusters.push_back(c); }
};

/// Runs the processor on its own thread and waits for one of its lists.
int lpRunAsync(LpProcessor &p, Outcome &outcome)
{
  p.addCompletedCallback(&outcome.completedCB, 50);
  p.addFailedCallback(&outcome.failedCB, 50);
  p.addTerminatedCallback(&outcome.terminatedCB, 50);
  p.runAsync();
  const bool called = fwtest::waitFor([&] { return outcome.total() >= 1; }, 30000);
  p.join();
  return called ? outcome.total() : 0;
}

const char *const LP_LIGHT_RECORD = "10 2 11 3 12 4 13 5 14 6"; // th phi, then four bound pairs
} // namespace

// ---------------------------------------------------------------------------
// Object names and the base's operations
// ---------------------------------------------------------------------------

TEST(KxCorrected2dProcessor, ObjectNamesAndNumbers)
{
  char buf[64];
  ASSERT_TRUE(KxCorrected2dProcessor::makeObjectName("light", 12, buf, sizeof(buf)));
  EXPECT_STREQ(buf, "light0000012");
  ASSERT_TRUE(KxCorrected2dProcessor::makeObjectName("light", 123456789, buf, sizeof(buf)));
  EXPECT_STREQ(buf, "light123456789");
  char small[8];
  ASSERT_TRUE(KxCorrected2dProcessor::makeObjectName("light", 12, small, sizeof(small)));
  EXPECT_STREQ(small, "light00");
  EXPECT_FALSE(KxCorrected2dProcessor::makeObjectName("", 1, buf, sizeof(buf)));
  EXPECT_FALSE(KxCorrected2dProcessor::makeObjectName(nullptr, 1, buf, sizeof(buf)));
  EXPECT_FALSE(KxCorrected2dProcessor::makeObjectName("light", 1, nullptr, 8));

  struct Case
  {
    const char *prefix, *name;
    int number;
  };
  const Case cases[] = {{"light", "light0000012", 12}, {"mPruvCluster", "mPruvCluster0000007", 7},
                        {"light", "light", -1},        {"light", "lamp0000001", -1},
                        {"light", "lightx", 0},        {nullptr, "light1", -1}};
  for (const Case &c : cases)
    EXPECT_EQ(KxCorrected2dProcessor::parseObjectNumber(c.prefix, c.name), c.number) << c.name;
}

TEST(KxCorrected2dProcessor, UniqueNamesSkipTakenOnes)
{
  TempDir dir;
  Camera cam;
  LpProcessor p(cam);
  char name[64];
  EXPECT_TRUE(p.createUniqueObjectName("light", name, sizeof(name))); // no map: any name is free
  EXPECT_STREQ(name, "light0000001");

  const std::string path =
      dir.write("m.map", mapText("Cairn: Light 0 0 0.0 \"\" ICON \"light0000002\" 0 0 10 10\n"
                                 "Cairn: Light 0 0 0.0 \"\" ICON \"light0000003\" 0 0 10 10\n"
                                 "Cairn: Goal 0 0 0.0 \"\" ICON \"mPruvCluster0000008\"\n"));
  ASSERT_TRUE(p.loadMap(path));
  ASSERT_TRUE(p.createUniqueObjectName("light", name, sizeof(name)));
  EXPECT_STREQ(name, "light0000004");
  ASSERT_TRUE(p.createUniqueObjectName("light", name, sizeof(name)));
  EXPECT_STREQ(name, "light0000005");
  ASSERT_TRUE(p.createUniqueObjectName("mPruvCluster", name, sizeof(name), 7));
  EXPECT_STREQ(name, "mPruvCluster0000007");
  ASSERT_TRUE(
      p.createUniqueObjectName("mPruvCluster", name, sizeof(name), 8)); // taken: next counter value
  EXPECT_STREQ(name, "mPruvCluster0000001");
  EXPECT_EQ(p.getFirstName("light"), "light0000001");
  EXPECT_FALSE(p.createUniqueObjectName("", name, sizeof(name)));
}

TEST(KxCorrected2dProcessor, OwnTypesAreDroppedWithTheirLines)
{
  Camera cam;
  LpProcessor p(cam);
  std::list<KxMapObject *> objects = {
      new KxMapObject("light", KxPose(), "", "ICON", "L1", false, KxPose(), KxPose()),
      new KxMapObject("Goal", KxPose(1, 2, 0), "", "ICON", "G1", false, KxPose(), KxPose())};
  std::list<KxArgumentBuilder *> lines;
  for (const char *text : {"Params \"L1\" 2800", "Params \"G1\" 5", "Params"})
  {
    lines.push_back(new KxArgumentBuilder());
    lines.back()->addPlain(text);
  }
  std::list<KxMapObject *> outObjects;
  std::list<KxArgumentBuilder *> outLines;
  p.addOtherObjectsToMap({"Light"}, &objects, &outObjects, &lines, &outLines);
  ASSERT_EQ(outObjects.size(), 1u);
  EXPECT_STREQ(outObjects.front()->getName(), "G1");
  ASSERT_EQ(outLines.size(), 1u);
  EXPECT_STREQ(outLines.front()->getFullString(), "Params \"G1\" 5");
  for (auto *l : {&objects, &outObjects})
    for (KxMapObject *o : *l)
      delete o;
  for (auto *l : {&lines, &outLines})
    for (KxArgumentBuilder *b : *l)
      delete b;
}

// ---------------------------------------------------------------------------
// The task and its pipeline
// ---------------------------------------------------------------------------

namespace
{
struct LpFiles
{
  TempDir dir;
  std::string c2d, map, out;
  LpFiles()
  {
    c2d = dir.write("scan.c2d", std::string("robot: 1000 0 0\nlights1: 1 ") + LP_LIGHT_RECORD +
                                    "\nrobot: 2000 0 0\nlights1: 0\n");
    map = dir.write(
        "in.map",
        mapText("Cairn: Goal 100 200 0.0 \"\" ICON \"G1\"\nCairnInfo: Params \"G1\" 7\n"));
    out = dir.file("out.map");
  }
};
} // namespace

TEST(KxC2dLightProcessor, RunResultsAndTheirLists)
{
  struct Case
  {
    const char *what;
    bool c2d, map, names;
    int stopAt;
    int completed, failed, terminated;
  };
  const Case cases[] = {{"success", true, true, true, -1, 1, 0, 0},
                        {"missing c2d", false, true, true, -1, 0, 1, 0},
                        {"unreadable map", true, false, true, -1, 0, 1, 0},
                        {"stopped in the stages", true, true, true, 1, 0, 0, 1},
                        {"no file names", true, true, false, -1, 0, 1, 0}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    LpFiles files;
    if (!c.map)
      std::filesystem::remove(files.map);
    Camera cam;
    LpProcessor p(cam);
    p.stopAtStage = c.stopAt;
    if (c.names)
      p.setFileNames(c.c2d ? files.c2d.c_str() : files.dir.file("none.c2d").c_str(),
                     files.map.c_str(), files.out.c_str());
    LogCapture log;
    Outcome outcome;
    ASSERT_EQ(lpRunAsync(p, outcome), 1);
    EXPECT_EQ(outcome.completed, c.completed);
    EXPECT_EQ(outcome.failed, c.failed);
    EXPECT_EQ(outcome.terminated, c.terminated);
    EXPECT_EQ(std::filesystem::exists(files.out), c.completed == 1);
    if (c.stopAt > 0)
    {
      EXPECT_TRUE(log.contains("terminated prematurely"));
      EXPECT_EQ(p.stagesRun, std::vector<int>{1});
    }
    if (c.completed == 1)
    {
      EXPECT_EQ(p.getOutputFileName(), files.out);
      EXPECT_EQ(p.stagesRun, (std::vector<int>{1, 2}));
    }
  }
}

TEST(KxC2dLightProcessor, EmptyOutputNameOverwritesTheInputMap)
{
  LpFiles files;
  Camera cam;
  LpProcessor p(cam);
  p.onStage = [&](int stage)
  {
    if (stage == 1)
      p.addNewCluster(KxPoint3d(500, 600, 2800), 1, 0, nullptr, 2, 0, nullptr);
  };
  ASSERT_EQ(p.processFile(files.c2d.c_str(), files.map.c_str(), ""), 0);
  EXPECT_EQ(p.getOutputFileName(), files.map);
  ReadMap back(files.map);
  ASSERT_TRUE(back.ok);
  ASSERT_EQ(back.ofType("Light").size(), 1u);
  EXPECT_EQ(back.ofType("Goal").size(), 1u);
  const std::vector<std::string> params = back.info("CairnInfo:");
  EXPECT_NE(std::find(params.begin(), params.end(), "Params \"light0000001\" 2800"), params.end());
  EXPECT_NE(std::find(params.begin(), params.end(), "Params \"G1\" 7"), params.end());
}

TEST(KxC2dLightProcessor, ConstructionWithoutCameraIsHarmless)
{
  LogCapture log;
  Camera cam;
  {
    KxC2dLightProcessor *p = new LpProcessor(cam);
    delete p;
  }
  Camera noPos;
  noPos.pos.reset();
  {
    LpProcessor p(noPos);
  }
  EXPECT_TRUE(log.contains("KxC2dLightProcessor creation error: camera position not specified"));
}

// ---------------------------------------------------------------------------
// Reading the corrected scan
// ---------------------------------------------------------------------------

TEST(KxC2dLightProcessor, ReadingTheCorrectedScan)
{
  std::string longLine = "lights1: 400";
  for (int i = 0; i < 400; ++i)
    longLine +=
        " 10.12345 2.12345 11.12345 3.12345 12.12345 4.12345 13.12345 5.12345 14.12345 6.12345";
  ASSERT_GT(longLine.size(), 30000u);
  struct Case
  {
    const char *what;
    std::string text;
    std::vector<double> xs;     // x of every handled pose
    std::vector<size_t> counts; // readings of each
    bool parseError;
  };
  const std::string rec = LP_LIGHT_RECORD;
  const Case cases[] = {
      {"poses 200 mm apart",
       "robot: 1000 0 0\nlights1: 0\nrobot: 1200 0 0\nlights1: 0\nrobot: 1300 0 0\nlights1: 0\n",
       {1000, 1300},
       {0, 0},
       false},
      {"first pose near the origin",
       "robot: 100 100 0\nlights1: 0\nrobot: 1000 0 0\nlights1: 0\n",
       {1000},
       {0},
       false},
      {"upper-case key, second line ignored",
       "robot: 1000 0 0\nLIGHTS1: 1 " + rec + "\nlights1: 0\n",
       {1000},
       {1},
       false},
      {"count 0", "robot: 1000 0 0\nlights1: 0\n", {1000}, {0}, false},
      {"count 2 with 15 numbers",
       "robot: 1000 0 0\nlights1: 2 " + rec + " 1 2 3 4 5\n",
       {},
       {},
       true},
      {"line of 30,000 characters",
       "robot: 1000 0 0\n" + longLine + "\nrobot: 2000 0 0\nlights1: 0\n",
       {1000, 2000},
       {400, 0},
       false},
      {"bad pose stops the lines up to the next",
       "robot: 1000 0 0\nlights1: 0\nrobot: x y\nlights1: 0\n"
       "robot: 3000 0 0\nlights1: 0\n",
       {1000, 3000},
       {0, 0},
       false}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Camera cam;
    LpProcessor p(cam);
    LogCapture log;
    const std::string map = dir.write("m.map", mapText(""));
    ASSERT_EQ(
        p.processFile(dir.write("s.c2d", c.text).c_str(), map.c_str(), dir.file("o.map").c_str()),
        0);
    ASSERT_EQ(p.rows.size(), c.xs.size());
    for (size_t i = 0; i < c.xs.size(); ++i)
    {
      EXPECT_EQ(p.rows[i].x, c.xs[i]);
      EXPECT_EQ(p.rows[i].lights.size(), c.counts[i]);
    }
    EXPECT_EQ(log.contains("error parsing lights"), c.parseError);
  }
}

TEST(KxC2dLightProcessor, RecordLayoutFlagsAndSnapshotNames)
{
  TempDir dir;
  Camera cam;
  LpProcessor p(cam);
  const std::string text =
      std::string("robot: 1000 0 370\nguidance: true\nsnapshot: a_1.000.jpg\nlights1: 1 ") +
      LP_LIGHT_RECORD + " nan 1 2 3 4 5 6 7 8 9\n";
  ASSERT_EQ(p.processFile(dir.write("s.c2d", text).c_str(), dir.write("m.map", mapText("")).c_str(),
                          dir.file("o.map").c_str()),
            0);
  ASSERT_EQ(p.rows.size(), 1u);
  EXPECT_DOUBLE_EQ(p.rows[0].th, 10);
  EXPECT_EQ(p.rows[0].line, 4);
  EXPECT_EQ(p.rows[0].snapshot, "a_1.000.jpg");
  ASSERT_EQ(p.rows[0].lights.size(), 1u); // the record with a NaN direction is skipped
  EXPECT_EQ(p.rows[0].lights[0], std::make_pair(10.0, 2.0));
  EXPECT_EQ(p.rows[0].bounds, (std::vector<double>{11, 3, 12, 4, 13, 5, 14, 6}));
  EXPECT_EQ(p.getStateFlag("guidance: "), 1);
  EXPECT_EQ(p.getStateFlag("guidance:"), 0);
}

namespace
{
/// Writes the scene's corrected scan with its snapshots under dir/base.
struct LpSnapshotScan
{
  TempDir dir;
  fwtesting::CeilingLightScene scene;
  std::vector<fwtesting::ScenePose> path;
  std::string c2d, map;
  explicit LpSnapshotScan(const std::string &snapshotDir = "snaps")
  {
    scene.lights = fwtesting::CeilingLightScene::grid(1, 2, 1500, 2000, 0, 3000);
    path = fwtesting::CeilingLightScene::straightPath(600, 0, 3400, 0, 8);
    c2d = scene.writeCorrectedScan((dir.path() / "base").string(), path, snapshotDir);
    map = dir.write("base/in.map", mapText(""));
  }
};

std::unique_ptr<KxConfig> lpSnapshotConfig(LpProcessor &p)
{
  std::unique_ptr<KxConfig> config(new KxConfig());
  p.addToConfig("Light Analysis", config.get());
  TempDir dir;
  const std::string text =
      dir.write("c.txt", "Section Light Analysis\nAnalyzeDebugSnapshots true\n");
  EXPECT_TRUE(config->parseFile(text.c_str()));
  return config;
}
} // namespace

TEST(KxC2dLightProcessor, SnapshotsAreAnalysedInsteadOfReadings)
{
  LpSnapshotScan scan;
  // A missing snapshot loses only its pose.
  std::filesystem::remove(scan.dir.path() / "base" / "snaps" / "snapshot_1003.000.jpg");
  Camera cam(scan.scene.camera);
  LpProcessor p(cam, nullptr, true, true);
  auto config = lpSnapshotConfig(p);
  ASSERT_TRUE(p.isAnalyzeDebugSnapshots());
  p.setBaseDirectory((scan.dir.path() / "base").string().c_str());
  LogCapture log;
  ASSERT_EQ(p.processFile(scan.c2d.c_str(), scan.map.c_str(), scan.dir.file("out.map").c_str()), 0);
  EXPECT_EQ(p.getSnapshotDirValue(), "snaps");
  EXPECT_EQ(log.count("error parsing lights"), 1u);
  ASSERT_EQ(p.rows.size(), scan.path.size() - 1);
  for (const LpRow &row : p.rows)
  {
    EXPECT_NE(row.x, scan.path[3].x);
    // The analysed lights point where the saved readings do.
    const fwtesting::ScenePose pose{row.x, row.y, row.th};
    const std::vector<fwtesting::ProjectedLight> seen = scan.scene.visibleLights(pose);
    ASSERT_EQ(row.lights.size(), seen.size());
    for (const fwtesting::ProjectedLight &s : seen)
    {
      const KxPoint3d want = KxGeometry3d::toCartesian(KxPoint3d(1, s.phi, s.th));
      double nearest = 180;
      for (const auto &l : row.lights)
      {
        const KxPoint3d got = KxGeometry3d::toCartesian(KxPoint3d(1, l.second, l.first));
        nearest =
            std::min(nearest, KxGeometry3d::radToDeg(std::acos(std::min(1.0, got.dot(want)))));
      }
      EXPECT_LT(nearest, 1.5) << "th " << s.th << " phi " << s.phi;
    }
  }
}

TEST(KxC2dLightProcessor, SnapshotDirectoryStaysUnderTheBase)
{
  for (const char *value : {"../x", "/abs"})
  {
    SCOPED_TRACE(value);
    // "../x" from base is dir/x: the snapshots are really there.
    LpSnapshotScan scan(std::string(value) == "../x" ? "../x" : "snaps");
    if (std::string(value) == "/abs")
    {
      std::string text = fwtest::readAll(scan.c2d);
      text.replace(0, text.find('\n'),
                   "snapshotDir: " + (scan.dir.path() / "base" / "snaps").string());
      fwtest::writeAll(scan.c2d, text);
    }
    Camera cam(scan.scene.camera);
    LpProcessor p(cam, nullptr, true, true);
    auto config = lpSnapshotConfig(p);
    p.setBaseDirectory((scan.dir.path() / "base").string().c_str());
    LogCapture log;
    ASSERT_EQ(p.processFile(scan.c2d.c_str(), scan.map.c_str(), scan.dir.file("out.map").c_str()),
              0);
    EXPECT_TRUE(p.rows.empty());
    EXPECT_TRUE(log.contains("refusing snapshot directory"));
  }
}

// ---------------------------------------------------------------------------
// Clusters
// ---------------------------------------------------------------------------

TEST(KxC2dLightProcessor, MergeGobbleAndFilterBounds)
{
  Camera cam;
  {
    SCOPED_TRACE(
        "merge: densities within a factor of 2, the later takes over; the bound is strict");
    LpClusterProcessor p(cam);
    KxCluster3d *a = lpCluster(0, 0, 3000, 2, 10);
    KxCluster3d *b = lpCluster(50, 50, 3010, 3, 10);
    KxCluster3d *far = lpCluster(50, 5050, 3010, 2, 10);
    const int aId = a->getId();
    p.add(a);
    p.add(b);
    p.add(far);
    p.mergeClusters(100, 100, 1);
    ASSERT_EQ(p.getClusters().size(), 2u);
    EXPECT_EQ(p.getClusters().front(), b);
    EXPECT_EQ(b->getPointCount(), 5);
    EXPECT_EQ(p.findCluster(aId), b);
  }
  {
    LpClusterProcessor p(cam);
    p.add(lpCluster(0, 0, 3000, 2, 10));
    p.add(lpCluster(100, 0, 3000, 2, 10));
    p.mergeClusters(100, 100, 1); // exactly 100 mm apart
    EXPECT_EQ(p.getClusters().size(), 2u);
    p.mergeClusters(100.5, 100, 1);
    EXPECT_EQ(p.getClusters().size(), 1u);
  }
  {
    SCOPED_TRACE("merge: the one more than twice as dense stays");
    LpClusterProcessor p(cam);
    KxCluster3d *sparse = lpCluster(0, 0, 3000, 2, 100);
    KxCluster3d *dense = lpCluster(30, 0, 3000, 2, 1);
    p.add(sparse);
    p.add(dense);
    p.mergeClusters(100, 100, 1);
    ASSERT_EQ(p.getClusters().size(), 1u);
    EXPECT_EQ(p.getClusters().front(), dense);
    EXPECT_EQ(dense->getPointCount(), 2);
  }
  {
    SCOPED_TRACE("gobble: the bound is inclusive");
    LpClusterProcessor p(cam);
    KxCluster3d *dense = lpCluster(0, 0, 3000, 5, 0);
    KxCluster3d *atBound = lpCluster(1500, 0, 3000, 2, 100);
    KxCluster3d *beyond = lpCluster(-1501, 0, 3000, 2, 100);
    p.add(dense);
    p.add(atBound);
    p.add(beyond);
    p.gobbleClusters();
    EXPECT_EQ(p.getClusters(), (std::list<KxCluster3d *>{dense, beyond}));
  }
  {
    SCOPED_TRACE("filter: 2 points kept among the filtered, 1 deleted");
    LpClusterProcessor p(cam);
    KxCluster3d *two = lpCluster(0, 0, 3000, 2, 10);
    KxCluster3d *one = lpCluster(0, 5000, 3000, 1, 0);
    KxCluster3d *three = lpCluster(5000, 0, 3000, 3, 10);
    p.add(two);
    p.add(one);
    p.add(three);
    p.filterClusters(3, -1, -1, -1, -1);
    EXPECT_EQ(p.getClusters(), std::list<KxCluster3d *>{three});
    EXPECT_EQ(p.getFilteredClusters(), std::list<KxCluster3d *>{two});
    p.filterClusters(-1, -1, -1, 3500, 4000); // below the lowest height
    EXPECT_TRUE(p.getClusters().empty());
    EXPECT_EQ(p.getFilteredClusters().size(), 2u);
  }
}

TEST(KxC2dLightProcessor, NewClustersAndLoggingBounds)
{
  Camera cam;
  {
    LpProcessor p(cam);
    p.maxClusterDistance = -1; // every point starts a cluster
    const int first = p.updateClusters(KxPoint3d(0, 0, 3000), 1, 0, nullptr, 2, 0, nullptr, true);
    const int second = p.updateClusters(KxPoint3d(0, 0, 3000), 1, 0, nullptr, 2, 0, nullptr, true);
    EXPECT_NE(first, second);
    EXPECT_EQ(p.updateClusters(KxPoint3d(0, 0, 3000), 1, 0, nullptr, 2, 0, nullptr, false), -1);
    EXPECT_EQ(p.getClusters().size(), 2u);
  }
  {
    LpProcessor p(cam);
    const int id = p.updateClusters(KxPoint3d(0, 0, 3000), 1, 0, nullptr, 2, 0, nullptr, true);
    EXPECT_EQ(p.updateClusters(KxPoint3d(1001, 0, 3000), 1, 0, nullptr, 2, 0, nullptr, false), -1);
    EXPECT_EQ(p.updateClusters(KxPoint3d(1000, 0, 3000), 1, 0, nullptr, 2, 0, nullptr, false),
              id); // inclusive
  }
  LpProcessor p(cam);
  const int id = p.addNewCluster(KxPoint3d(0, 0, 3000), 1, 0, nullptr, 2, 0, nullptr);
  struct Case
  {
    int minLine, maxLine, minId, maxId;
    int line, cluster;
    bool logged;
  };
  const Case cases[] = {
      {-1, -1, -1, -1, 100, -1, false},        {-1, -1, -1, -1, -2, id, false},
      {100, -1, -1, -1, 99, -1, false},        {100, -1, -1, -1, 100, -1, true},
      {100, -1, -1, -1, 5000, -1, true},       {10, 20, -1, -1, 20, -1, true},
      {10, 20, -1, -1, 21, -1, false},         {-1, 50, -1, -1, 50, -1, true},
      {-1, 50, -1, -1, 51, -1, false},         {-1, -1, id, id, -2, id, true},
      {-1, -1, id + 1, id + 5, -2, id, false}, {-1, -1, id, id, -2, id + 1000, false}};
  for (const Case &c : cases)
  {
    p.setLogBounds(c.minLine, c.maxLine, c.minId, c.maxId);
    EXPECT_EQ(p.isLogged(c.line, c.cluster), c.logged)
        << c.minLine << " " << c.maxLine << " " << c.minId << " " << c.maxId << " at " << c.line
        << " " << c.cluster;
  }
}

// ---------------------------------------------------------------------------
// Map output and the upgrade of old maps
// ---------------------------------------------------------------------------

TEST(KxC2dLightProcessor, RunLeavesOnlyLightsAndTheirDefinition)
{
  LpFiles files;
  fwtest::writeAll(files.map,
                   mapText(std::string("MapInfo: ") + KxC2dLightProcessor::READINGS_TYPE_LINE +
                           "\n" + "MapInfo: " + KxC2dLightProcessor::INT_SET_TYPE_LINE + "\n" +
                           "MapInfo: GoalType Name=Goal\n"
                           "Cairn: Goal 100 200 0.0 \"\" ICON \"G1\"\n"
                           "Cairn: mPruvReadings 0 0 0.0 \"\" ICON \"mPruvReadings0000004\"\n"
                           "Cairn: Light 0 0 0.0 \"\" ICON \"light0000009\" 0 0 10 10\n"
                           "CairnInfo: Params \"G1\" 7\n"
                           "CairnInfo: PolyPointsZ \"mPruvReadings0000004\" 3000 1 5 5\n"
                           "CairnInfo: Params \"light0000009\" 2700\n"));
  Camera cam;
  LpProcessor p(cam);
  p.onStage = [&](int stage)
  {
    if (stage == 1)
    {
      p.addNewCluster(KxPoint3d(500, 600, 2800), 1, 0, nullptr, 2, 0, nullptr);
      p.addNewCluster(KxPoint3d(4500, 600, 3100), 1, 0, nullptr, 2, 0, nullptr);
    }
  };
  ASSERT_EQ(p.processFile(files.c2d.c_str(), files.map.c_str(), files.out.c_str()), 0);
  ReadMap back(files.out);
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(back.ofType("Light").size(), 2u);
  EXPECT_EQ(back.ofType("mPruvReadings").size(), 0u);
  EXPECT_EQ(back.ofType("Goal").size(), 1u);
  EXPECT_EQ(back.info("MapInfo:"),
            (std::vector<std::string>{"GoalType Name=Goal", KxC2dLightProcessor::LIGHT_TYPE_LINE,
                                      KxC2dLightProcessor::LIGHT_HEIGHT_LINE}));
  EXPECT_EQ(back.info("CairnInfo:"),
            (std::vector<std::string>{"Params \"G1\" 7", "Params \"light0000001\" 2800",
                                      "Params \"light0000002\" 3100"}));
  const KxMapObject *light = back.ofType("Light").front();
  EXPECT_TRUE(light->hasFromTo());
  EXPECT_EQ(light->getFromPose().getX(), 500); // a cluster of one point: its own spot
  // The type links the scan window reads.
  EXPECT_STREQ(KxCorrected2dProcessor::findIntSetTypeName("Stage2Cluster"), "mPruvIntSet");
  EXPECT_STREQ(KxCorrected2dProcessor::findClusterReadingsTypeName("Stage1FilteredCluster", true),
               "mPruvExcludedReadings");
  EXPECT_STREQ(KxCorrected2dProcessor::findReadingsTypeName("mPruvReadings", false),
               "mPruvReadings");
  EXPECT_EQ(KxCorrected2dProcessor::findIntSetTypeName("Nothing"), nullptr);

  // Another run of the same object gives the same lights (its own clusters only).
  const std::string again = files.dir.file("again.map");
  ASSERT_EQ(p.processFile(files.c2d.c_str(), files.map.c_str(), again.c_str()), 0);
  ReadMap second(again);
  ASSERT_EQ(second.ofType("Light").size(), 2u);
  const std::list<KxMapObject *> firstLights = back.ofType("Light");
  auto a = firstLights.begin();
  for (const KxMapObject *o : second.ofType("Light"))
  {
    EXPECT_EQ(o->getFromPose().getX(), (*a)->getFromPose().getX());
    EXPECT_EQ(o->getToPose().getY(), (*a)->getToPose().getY());
    ++a;
  }
}

TEST(KxC2dLightProcessor, DebugReadingsObjectsListFiftyPoints)
{
  LpFiles files;
  Camera cam;
  LpProcessor p(cam);
  p.setDebug(true);
  p.onStage = [&](int stage)
  {
    if (stage != 1)
      return;
    std::list<KxPoint3d> points;
    for (int i = 0; i < 60; ++i)
      points.push_back(KxPoint3d(i, 2 * i, 3000));
    p.addReadingsObject(12, KxPose(1000, 0, 0), 3000, points, false, "snap.jpg");
  };
  ASSERT_EQ(p.processFile(files.c2d.c_str(), files.map.c_str(), files.out.c_str()), 0);
  ReadMap back(files.out);
  ASSERT_EQ(back.ofType("mPruvReadings").size(), 1u);
  EXPECT_STREQ(back.ofType("mPruvReadings").front()->getName(), "mPruvReadings0000012");
  bool found = false;
  for (const std::string &line : back.info("CairnInfo:"))
    if (line.rfind("PolyPointsZ \"mPruvReadings0000012\" 3000 50 0 0 1 2", 0) == 0)
    {
      found = true;
      EXPECT_NE(line.find(" 49 98"), std::string::npos);
      EXPECT_EQ(line.find(" 50 100"), std::string::npos);
    }
  EXPECT_TRUE(found);
  const std::vector<std::string> info = back.info("MapInfo:");
  EXPECT_NE(std::find(info.begin(), info.end(), KxC2dLightProcessor::READINGS_TYPE_LINE),
            info.end());
}

TEST(KxC2dLightProcessor, ProcessMapUpgradesOldLights)
{
  TempDir dir;
  const std::string oldDefinition = "MapInfo: SectorType Name=Light \"Label=Light\" "
                                    "\"Desc=Overhead light\" Color0=0x50CCCC IsData=1\n";
  const std::string path = dir.write(
      "old.map",
      mapText(oldDefinition + "Cairn: Goal 100 200 0.0 \"\" ICON \"G1\"\n"
                              "Cairn: Light 0 0 15.0 \"Z = 2800\" ICON \"Old1\" 10 20 300 400\n"
                              "Cairn: Light 0 0 0.0 \"no height\" ICON \"Old2\" 0 0 50 50\n"
                              "CairnInfo: Params \"G1\" 7\n"));
  Camera cam;
  LpProcessor p(cam);
  LogCapture log;
  ASSERT_EQ(p.processMap(path.c_str()), 0);
  EXPECT_TRUE(log.contains("Bad light with no description (Z)"));
  ReadMap back(path);
  ASSERT_TRUE(back.ok);
  std::list<KxMapObject *> lights = back.ofType("Light");
  ASSERT_EQ(lights.size(), 2u);
  const KxMapObject *upgraded = nullptr, *kept = nullptr;
  for (const KxMapObject *o : lights)
    (std::string(o->getName()) == "light0000001" ? upgraded : kept) = o;
  ASSERT_NE(upgraded, nullptr);
  EXPECT_STREQ(upgraded->getDescription(), "");
  EXPECT_DOUBLE_EQ(upgraded->getPose().getTh(), 15);
  EXPECT_EQ(upgraded->getToPose().getY(), 400);
  ASSERT_NE(kept, nullptr); // a light without a height is kept as it was
  EXPECT_STREQ(kept->getName(), "Old2");
  EXPECT_STREQ(kept->getDescription(), "no height");
  EXPECT_EQ(back.info("CairnInfo:"),
            (std::vector<std::string>{"Params \"G1\" 7", "Params \"light0000001\" 2800"}));
  const std::vector<std::string> info = back.info("MapInfo:");
  ASSERT_EQ(info.size(), 2u);
  EXPECT_STREQ(info[1].c_str(), KxC2dLightProcessor::LIGHT_HEIGHT_LINE);

  // Upgraded once: the file stays as it is.
  const std::string before = fwtest::readAll(path);
  EXPECT_EQ(p.processMap(path.c_str()), -1);
  EXPECT_EQ(fwtest::readAll(path), before);
  EXPECT_EQ(p.processMap(dir.file("none.map").c_str()), -1);
  EXPECT_EQ(p.processMap(""), -1);
}

// ---------------------------------------------------------------------------
// Parameters
// ---------------------------------------------------------------------------

TEST(KxC2dLightProcessor, ParametersAreDeclaredOnceAndBounded)
{
  Camera cam;
  LpProcessor p(cam);
  KxConfig config;
  p.addToConfig("Light Analysis", &config);
  p.addToConfig("Elsewhere", &config);
  p.addLoggableParams("3d", &config);
  p.addLoggableParams("", &config);
  KxConfigSection *section = config.findSection("Light Analysis");
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(config.findSection("Elsewhere"), nullptr);
  std::vector<std::string> names;
  for (const KxConfigArg &arg : *section->getParams())
    names.push_back(arg.getName());
  EXPECT_EQ(names, (std::vector<std::string>{"IsAddDebugMapObjects", "IsAddDebugSecondaryObjects",
                                             "DebugMinRobotDistance", "DrawingDataTimeout",
                                             "AnalyzeDebugSnapshots", "SaveAnalyzedSnapshots",
                                             "3d:MinLineNumToLog", "3d:MaxLineNumToLog",
                                             "3d:MinClusterIdToLog", "3d:MaxClusterIdToLog"}));
  TempDir dir;
  config.parseFile(
      dir.write("a.txt", "Section Light Analysis\nDebugMinRobotDistance 500\n").c_str());
  EXPECT_EQ(p.debugMinRobotDistance(), 500);
  config.parseFile(
      dir.write("b.txt", "Section Light Analysis\nDebugMinRobotDistance 10001\n").c_str(), true);
  EXPECT_EQ(p.debugMinRobotDistance(), 500);
}
