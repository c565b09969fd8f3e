// The 3-D light processor: its parameters, light filters and rays, its
// stages, and whole runs on generated scans.
#include "KxVideoEx/KxC2dLightProcessor3d.h"
#include "KxVideoEx/KxCluster3d.h"
#include "KxVideoEx/KxGeometry3d.h"

#include "LightProcessorTestSupport.h"
#include "config/KxArgumentBuilder.h"
#include "config/KxConfig.h"
#include "fwtesting/CeilingLightScene.h"
#include "fwtesting/TestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using fwtest::LogCapture;
using fwtest::TempDir;
using fwtesting::CeilingLightScene;
using fwtesting::ProjectedLight;
using fwtesting::SceneLight;
using fwtesting::ScenePose;
using lighttest::Camera;
using lighttest::mapText;
using lighttest::ReadMap;

namespace
{
/// A 3-D processor in its configuration section, with its parameters set
/// from configuration text.
struct L3Setup
{
  Camera cam;
  KxConfig config;
  std::unique_ptr<KxC2dLightProcessor3d> p;
  explicit L3Setup(const std::string &params = "", bool snapshots = false,
                   const fwtesting::SceneCamera &camera = fwtesting::SceneCamera())
      : cam(camera)
  {
    p.reset(new KxC2dLightProcessor3d(cam.cal.get(), cam.pos.get(), "Light Analysis", &config,
                                      snapshots, true));
    set(params);
  }
  void set(const std::string &params)
  {
    if (params.empty())
      return;
    TempDir dir;
    ASSERT_TRUE(config.parseFile(dir.write("c.txt", "Section Light Analysis\n" + params).c_str()));
  }
};

using Light = KxC2dLightProcessor::KxLightInfo;

/// The saved reading of a light from a pose, as the robot writes it.
std::vector<Light> l3Readings(const CeilingLightScene &scene, KxCameraCalibration *cal,
                              const ScenePose &pose)
{
  std::vector<Light> out;
  for (const SceneLight &l : scene.lights)
  {
    ProjectedLight p;
    if (!scene.project(pose, l, &p))
      continue;
    Light light(cal, p.th, p.phi);
    for (int k = 0; k < 4; ++k)
      light.setBound(k, p.boundTh[k], p.boundPhi[k]);
    out.push_back(light);
  }
  return out;
}

/// Light positions (x, y) and heights of a written map.
struct L3Found
{
  double x, y, z;
};

std::vector<L3Found> l3Lights(const std::string &path)
{
  ReadMap back(path);
  std::vector<L3Found> found;
  if (!back.ok)
    return found;
  for (const KxMapObject *o : back.ofType("Light"))
  {
    // The extent lies in the frame turned by the light's heading.
    const double cx = (o->getFromPose().getX() + o->getToPose().getX()) / 2;
    const double cy = (o->getFromPose().getY() + o->getToPose().getY()) / 2;
    const double r = KxGeometry3d::degToRad(o->getPose().getTh());
    L3Found f{cx * std::cos(r) - cy * std::sin(r), cx * std::sin(r) + cy * std::cos(r), -1};
    for (const std::string &line : back.info("CairnInfo:"))
    {
      KxArgumentBuilder args;
      args.addPlain(line.c_str());
      if (args.getArgc() == 3 &&
          std::string(args.getArg(1)) == std::string("\"") + o->getName() + "\"")
        f.z = args.getArgDouble(2);
    }
    found.push_back(f);
  }
  return found;
}

/// Six lights along a rectangular loop that the robot drives round.
struct L3LoopScan
{
  TempDir dir;
  CeilingLightScene scene;
  std::vector<ScenePose> path;
  std::string c2d, map, out;
  L3LoopScan()
  {
    scene.lights = {{1000, 600, 2900},  {3000, 500, 3100},  {5000, 600, 3000},
                    {5000, 2400, 2800}, {3000, 2500, 3200}, {1000, 2400, 3000}};
    const double corners[5][2] = {{300, 0}, {6000, 0}, {6000, 3000}, {0, 3000}, {0, 300}};
    for (int side = 0; side < 4; ++side)
    {
      std::vector<ScenePose> part = CeilingLightScene::straightPath(
          corners[side][0], corners[side][1], corners[side + 1][0], corners[side + 1][1], 20);
      path.insert(path.end(), part.begin(), part.end() - 1);
    }
    c2d = scene.writeCorrectedScan((dir.path() / "base").string(), path, "snaps");
    map = dir.write("base/in.map", mapText("", -1000, -1000, 7000, 4000));
    out = dir.file("out.map");
  }
  /// Every light found once, near a light of the scene; the largest errors.
  void check(const std::vector<L3Found> &found, double *maxXY, double *maxZ)
  {
    *maxXY = 0;
    *maxZ = 0;
    ASSERT_EQ(found.size(), scene.lights.size());
    std::vector<int> hits(scene.lights.size(), 0);
    for (const L3Found &f : found)
    {
      size_t best = 0;
      for (size_t i = 1; i < scene.lights.size(); ++i)
        if (std::hypot(scene.lights[i].x - f.x, scene.lights[i].y - f.y) <
            std::hypot(scene.lights[best].x - f.x, scene.lights[best].y - f.y))
          best = i;
      ++hits[best];
      const SceneLight &l = scene.lights[best];
      EXPECT_LT(std::fabs(l.x - f.x), 100) << "light " << best;
      EXPECT_LT(std::fabs(l.y - f.y), 100) << "light " << best;
      EXPECT_LT(std::fabs(l.z - f.z), 150) << "light " << best;
      *maxXY = std::max({*maxXY, std::fabs(l.x - f.x), std::fabs(l.y - f.y)});
      *maxZ = std::max(*maxZ, std::fabs(l.z - f.z));
    }
    EXPECT_EQ(hits, std::vector<int>(scene.lights.size(), 1));
  }
};
} // namespace

// ---------------------------------------------------------------------------
// Parameters, light filters and rays
// ---------------------------------------------------------------------------

TEST(KxC2dLightProcessor3d, WhichLightsCount)
{
  struct Case
  {
    const char *params;
    double th, phi;
    bool valid;
    bool guidance;
  };
  const Case cases[] = {
      {"", 0, 31, false, false},
      {"", 0, 2, true, false},
      {"3d:MinPhi 10\n", 0, 3, true, false}, // overhead
      {"3d:MinPhi 10\n", 0, 5, false, false},
      {"3d:View1MinTh 20\n3d:View1MaxTh 20\n", 0, 10, true, false},   // no viewport
      {"3d:View1MinTh -45\n3d:View1MaxTh 45\n", 0, 10, false, false}, // heading offset 90
      {"3d:View1MinTh -45\n3d:View1MaxTh 45\n", -90, 10, true, false},
      {"3d:View1MinTh -45\n3d:View1MaxTh 45\n3d:View2MinTh 80\n3d:View2MaxTh 100\n", 0, 10, true,
       false},
      {"3d:View1MinTh -45\n3d:View1MaxTh 45\n3d:ViewThStateTags guidance\n", 0, 10, true, false},
      {"3d:View1MinTh -45\n3d:View1MaxTh 45\n3d:ViewThStateTags guidance\n", 0, 10, false, true}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(std::string(c.params) + " phi " + std::to_string(c.phi) + " th " +
                 std::to_string(c.th));
    L3Setup s(c.params);
    if (c.guidance)
      s.p->setStateFlag("guidance: ", 1);
    Light light(s.cam.cal.get(), c.th, c.phi);
    EXPECT_EQ(s.p->isLightValid(&light, KxPose(0, 0, 0), -1), c.valid);
    EXPECT_TRUE(light.isValidityKnown());
  }
  for (const char *tag : {"guidance", "guidance:"})
  {
    L3Setup s(std::string("3d:ViewThStateTags ") + tag + "\n");
    EXPECT_EQ(s.p->getStateTags(), std::list<std::string>{"guidance: "}) << tag;
  }
}

TEST(KxC2dLightProcessor3d, IntersectionsAndRays)
{
  L3Setup s;
  struct Segment
  {
    KxPoint3d a, b;
    bool valid;
  };
  const Segment segments[] = {{{0, 0, 3000}, {400, 0, 3000}, false},
                              {{0, 0, 3000}, {300, 0, 3000}, true},
                              {{0, 0, 2600}, {0, 0, 2400}, false},
                              {{0, 0, 3400}, {0, 0, 3600}, false}};
  for (const Segment &seg : segments)
    EXPECT_EQ(s.p->isIntersectionValid(KxLineSegment3d(seg.a, seg.b), -1), seg.valid)
        << seg.b[0] << " " << seg.b[2];

  Light up(s.cam.cal.get(), 0, 0);
  const KxLineSegment3d ray =
      s.p->getLightRay(KxPose(100, 200, 0), &up, false, false, "Stage%iLightLine", -1);
  EXPECT_NEAR(ray.getStart()[0], 100, 1e-6);
  EXPECT_NEAR(ray.getStart()[2], 500, 1e-6);
  EXPECT_NEAR(ray.getEnd()[2], 3000, 1e-6); // cut at the drawing height
  const KxLineSegment3d again =
      s.p->getLightRay(KxPose(5000, 0, 0), &up, false, false, "Stage%iLightLine", -1);
  EXPECT_EQ(again.getStart(), ray.getStart()); // cached
  Light down(s.cam.cal.get(), 0, 120);
  const KxLineSegment3d low =
      s.p->getLightRay(KxPose(), &down, false, false, "Stage%iLightLine", -1);
  EXPECT_NEAR(KxGeometry3d::segmentLength(low), 5000, 1e-6);
}

// ---------------------------------------------------------------------------
// Comparing poses and the stages
// ---------------------------------------------------------------------------

TEST(KxC2dLightProcessor3d, WhichPosesAreCompared)
{
  CeilingLightScene scene;
  scene.lights = {{0, 0, 3000}};
  struct Case
  {
    double apart;
    const char *params;
    size_t clusters;
  };
  const Case cases[] = {{1000, "", 1},
                        {400, "", 0},
                        {6000, "3d:MaxPhi 80\n3d:MaxDistanceFromRobotToLightPoint 10000\n", 0},
                        {6000,
                         "3d:MaxPhi 80\n3d:MaxDistanceFromRobotToLightPoint 10000\n"
                         "3d:InitialMaxRobotDistance 7000\n",
                         1}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(std::to_string(c.apart) + " " + c.params);
    L3Setup s(c.params);
    s.p->setRunning(true);
    for (double x : {-c.apart / 2, c.apart / 2})
    {
      const ScenePose pose{x, 0, 0};
      const std::vector<Light> seen = l3Readings(scene, s.cam.cal.get(), pose);
      ASSERT_EQ(seen.size(), 1u);
      KxC2dLightProcessor::KxLightInfoList lights(seen.begin(), seen.end());
      s.p->processLightRow(&lights, KxPose(pose.x, pose.y, pose.th), 1, "");
    }
    s.p->setRunning(false);
    EXPECT_EQ(s.p->getPoseRecords().size(), 2u);
    EXPECT_EQ(s.p->getClusters().size(), c.clusters);
  }
}

namespace
{
/// A processor whose stage the test sets.
class L3AtStage : public KxC2dLightProcessor3d
{
public:
  explicit L3AtStage(Camera &cam)
      : KxC2dLightProcessor3d(cam.cal.get(), cam.pos.get(), "", nullptr, false, false)
  {
  }
  void setStage(int stage) { myStage = stage; }
};
} // namespace

TEST(KxC2dLightProcessor3d, ReadingsMatchOnlyASingleCloseCluster)
{
  CeilingLightScene scene;
  scene.lights = {{0, 0, 3000}};
  for (bool twoNear : {false, true})
  {
    SCOPED_TRACE(twoNear ? "two clusters near the ray" : "one cluster near the ray");
    Camera cam;
    L3AtStage p(cam);
    p.setRunning(true);
    const ScenePose pose{-300, 0, 0};
    const std::vector<Light> seen = l3Readings(scene, cam.cal.get(), pose);
    KxC2dLightProcessor::KxLightInfoList lights(seen.begin(), seen.end());
    p.processLightRow(&lights, KxPose(pose.x, pose.y, pose.th), 7, "");
    p.addNewCluster(KxPoint3d(0, 150, 3000), 1, 0, nullptr, 2, 0, nullptr);
    if (twoNear)
      p.addNewCluster(KxPoint3d(0, -150, 3000), 1, 0, nullptr, 2, 0, nullptr);
    p.addNewCluster(KxPoint3d(20000, 0, 3000), 1, 0, nullptr, 2, 0, nullptr);
    p.setStage(3);
    p.matchReadings();
    const Light &reading = p.getPoseRecords().front()->myLights.front();
    const KxCluster3d *near = p.getClusters().front();
    EXPECT_EQ(reading.getMatchedClusterId(), twoNear ? 0 : near->getId());
    EXPECT_EQ(near->getPointCount(), twoNear ? 1 : 2);
    p.setRunning(false);
  }
}

namespace
{
/// Stops itself at the n-th light it checks.
class L3Stopping : public KxC2dLightProcessor3d
{
public:
  L3Stopping(Camera &cam, int n)
      : KxC2dLightProcessor3d(cam.cal.get(), cam.pos.get(), "", nullptr, false, false), myN(n)
  {
  }
  ~L3Stopping() override { stopAndJoin("~L3Stopping"); }
  bool isLightValid(KxLightInfo *light, const KxPose &pose, int line) override
  {
    if (--myN == 0)
      stopRunning();
    return KxC2dLightProcessor3d::isLightValid(light, pose, line);
  }
  bool processLightRow(KxLightInfoList *lights, const KxPose &pose, int line,
                       const char *snapshot) override
  {
    ++rows;
    return KxC2dLightProcessor3d::processLightRow(lights, pose, line, snapshot);
  }
  int rows = 0;

private:
  int myN;
};
} // namespace

TEST(KxC2dLightProcessor3d, StopInTheComparisonsKeepsThePose)
{
  L3LoopScan scan;
  Camera cam(scan.scene.camera);
  L3Stopping p(cam, 40);
  LogCapture log;
  EXPECT_EQ(p.processFile(scan.c2d.c_str(), scan.map.c_str(), scan.out.c_str()), -2);
  EXPECT_GT(p.rows, 0);
  EXPECT_EQ(p.getPoseRecords().size(), static_cast<size_t>(p.rows));
  EXPECT_LT(p.rows, static_cast<int>(scan.path.size()));
  EXPECT_TRUE(log.contains("terminated prematurely"));
  EXPECT_FALSE(std::filesystem::exists(scan.out));
}

// ---------------------------------------------------------------------------
// Whole runs
// ---------------------------------------------------------------------------

TEST(KxC2dLightProcessor3d, FindsTheLightsOfALoopFromReadings)
{
  L3LoopScan scan;
  L3Setup s("", false, scan.scene.camera);
  ASSERT_EQ(s.p->processFile(scan.c2d.c_str(), scan.map.c_str(), scan.out.c_str()), 0);
  double maxXY = 0, maxZ = 0;
  scan.check(l3Lights(scan.out), &maxXY, &maxZ);
  RecordProperty("max_xy_error_mm", std::to_string(maxXY));
  RecordProperty("max_z_error_mm", std::to_string(maxZ));
  printf("lights from readings: largest error %.1f mm in x or y, %.1f mm in height\n", maxXY, maxZ);
  EXPECT_TRUE(s.p->hasGrid());
  EXPECT_STREQ(s.p->getProcessorName(), "Lights3d");
}

TEST(KxC2dLightProcessor3d, FindsTheLightsOfALoopFromSnapshots)
{
  L3LoopScan scan;
  // The readings lie: only the snapshots tell where the lights are.
  std::string text = fwtest::readAll(scan.c2d);
  for (size_t at = text.find("lights1: "); at != std::string::npos;
       at = text.find("lights1: ", at + 1))
    text.replace(at, text.find('\n', at) - at, "lights1: 0");
  fwtest::writeAll(scan.c2d, text);
  Camera cam(scan.scene.camera);
  KxConfig config;
  KxC2dLightProcessor3d p(cam.cal.get(), cam.pos.get(), "Light Analysis", &config, true, true);
  TempDir dir;
  ASSERT_TRUE(config.parseFile(
      dir.write("c.txt", "Section Light Analysis\nAnalyzeDebugSnapshots true\n").c_str()));
  p.setBaseDirectory((scan.dir.path() / "base").string().c_str());
  ASSERT_EQ(p.processFile(scan.c2d.c_str(), scan.map.c_str(), scan.out.c_str()), 0);
  double maxXY = 0, maxZ = 0;
  scan.check(l3Lights(scan.out), &maxXY, &maxZ);
  printf("lights from snapshots: largest error %.1f mm in x or y, %.1f mm in height\n", maxXY,
         maxZ);
}

TEST(KxC2dLightProcessor3d, ClustersWithoutShapeGiveNoLight)
{
  L3LoopScan scan;
  L3Setup s("3d:MinBoundaryPhiToShape 85\n", false, scan.scene.camera);
  ASSERT_EQ(s.p->processFile(scan.c2d.c_str(), scan.map.c_str(), scan.out.c_str()), 0);
  EXPECT_TRUE(l3Lights(scan.out).empty());
}
