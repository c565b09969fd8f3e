// Ceiling-light processing of a large corrected scan: 20,000 robot poses
// with 3 light readings each, driven in lanes 1 m apart over 100 x 60 m
// under a grid of lights 2.5 m apart at 3 m (the readings are the 3 lights
// nearest overhead, as the testing scene generator projects them), through
// the 3-D light processor in the calling thread, with its spatial grid of
// poses on and off. Recorded: the time of one run (CPU time is Google
// Benchmark's own, of the running thread), the lights found and the
// process's peak resident memory during the run. FW_LIGHTS_POSES sets
// another number of poses, FW_LIGHTS_LOG shows the processor's log.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "KxVideoEx/KxC2dLightProcessor3d.h"
#include "KxVideoEx/KxCameraCalibration.h"
#include "KxVideoEx/KxCameraPosition.h"
#include "base/KxLog.h"
#include "map/KxMapSimple.h"

#include "fwtesting/CeilingLightScene.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
const int POSES =
    std::getenv("FW_LIGHTS_POSES") != nullptr ? std::atoi(std::getenv("FW_LIGHTS_POSES")) : 20000;
const int READINGS = 3;
const double WIDTH_MM = 100000, DEPTH_MM = 60000;
const double LIGHT_SPACING = 2500;

/// The 3-D processor with its fixed grid setting chosen.
class GridChoice : public KxC2dLightProcessor3d
{
public:
  GridChoice(KxCameraCalibration *cal, KxCameraPosition *pos, bool grid)
      : KxC2dLightProcessor3d(cal, pos, "", nullptr, false, false)
  {
    myUseGrid = grid;
  }
};

double highWaterMegabytes()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

void resetPeak()
{
  std::ofstream("/proc/self/clear_refs") << "5";
}

struct Input
{
  std::string dir, c2d, map;
  fwtesting::CeilingLightScene scene;
  ~Input()
  {
    if (!dir.empty())
    {
      std::remove(c2d.c_str());
      std::remove(map.c_str());
      rmdir(dir.c_str());
    }
  }
};

/// Writes the corrected scan and its map once, in a private directory.
const Input &input()
{
  static Input in = []
  {
    Input made;
    char tmpl[] = "/tmp/bench_lightsXXXXXX";
    if (mkdtemp(tmpl) == nullptr)
      return made;
    made.dir = tmpl;
    made.c2d = made.dir + "/scan.c2d";
    made.map = made.dir + "/in.map";
    const int cols = static_cast<int>(WIDTH_MM / LIGHT_SPACING),
              rows = static_cast<int>(DEPTH_MM / LIGHT_SPACING);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c)
        made.scene.lights.push_back({(c + 0.5) * LIGHT_SPACING, (r + 0.5) * LIGHT_SPACING, 3000});
    // Lanes 1 m apart, driven back and forth, poses evenly spaced.
    const int lanes = 60;
    const double step = lanes * WIDTH_MM / POSES;
    FILE *out = fopen(made.c2d.c_str(), "w");
    if (out == nullptr)
      return made;
    for (int i = 0; i < POSES; ++i)
    {
      const double along = i * step;
      const int lane = static_cast<int>(along / WIDTH_MM);
      const double x =
          (lane % 2 == 0) ? std::fmod(along, WIDTH_MM) : WIDTH_MM - std::fmod(along, WIDTH_MM);
      const fwtesting::ScenePose pose{x + 500, lane * 1000.0 + 500, lane % 2 == 0 ? 0.0 : 180.0};
      // The lights nearby, as the camera sees them.
      fwtesting::CeilingLightScene near = made.scene;
      near.lights.clear();
      const int c0 = static_cast<int>(pose.x / LIGHT_SPACING),
                r0 = static_cast<int>(pose.y / LIGHT_SPACING);
      for (int r = std::max(0, r0 - 2); r <= std::min(rows - 1, r0 + 2); ++r)
        for (int c = std::max(0, c0 - 2); c <= std::min(cols - 1, c0 + 2); ++c)
          near.lights.push_back(made.scene.lights[static_cast<size_t>(r * cols + c)]);
      std::vector<fwtesting::ProjectedLight> seen = near.visibleLights(pose);
      std::sort(seen.begin(), seen.end(),
                [](const fwtesting::ProjectedLight &a, const fwtesting::ProjectedLight &b)
                { return a.phi < b.phi; });
      seen.resize(std::min<size_t>(seen.size(), READINGS));
      fprintf(out, "robot: %.0f %.0f %.1f\nlights1: %zu", pose.x, pose.y, pose.th, seen.size());
      for (const fwtesting::ProjectedLight &p : seen)
      {
        fprintf(out, " %.3f %.3f", p.th, p.phi);
        for (int k = 0; k < 4; ++k)
          fprintf(out, " %.3f %.3f", p.boundTh[k], p.boundPhi[k]);
      }
      fprintf(out, "\n");
    }
    fclose(out);
    // The scan's extent comes from the map's points, as a real map has them.
    std::ofstream map(made.map);
    map << "2D-Map\nMinPos: 0 0\nMaxPos: 101000 61000\nNumPoints: 2\nDATA\n0 0\n101000 61000\n";
    return made;
  }();
  return in;
}

void BM_Lights(benchmark::State &state)
{
  if (std::getenv("FW_LIGHTS_LOG") != nullptr)
    KxLog::init(KxLog::StdOut,
                std::atoi(std::getenv("FW_LIGHTS_LOG")) > 1 ? KxLog::Verbose : KxLog::Normal, "",
                false, false, false, nullptr);
  else
    KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false, nullptr);
  const Input &in = input();
  if (in.dir.empty())
  {
    state.SkipWithError("cannot write the corrected scan");
    return;
  }
  const bool grid = state.range(0) != 0;
  const fwtesting::SceneCamera &c = in.scene.camera;
  KxCameraCalibration cal("BenchLights", nullptr, nullptr, nullptr);
  cal.setCenter(c.centerX, c.centerY);
  cal.setPolynomial(c.order, c.poly);
  KxCameraPosition pos("BenchLights", nullptr, nullptr, nullptr);
  pos.setPosition(c.offsetX, c.offsetY, c.offsetZ, c.headingOffset, c.tiltMagnitude,
                  c.tiltDirection);
  const std::string out = in.dir + "/out.map";
  double peak = 0;
  size_t lights = 0;
  for (auto _ : state)
  {
    resetPeak();
    GridChoice processor(&cal, &pos, grid);
    if (processor.processFile(in.c2d.c_str(), in.map.c_str(), out.c_str()) != 0)
      state.SkipWithError("the run failed");
    peak = std::max(peak, highWaterMegabytes());
    state.PauseTiming();
    KxMapSimple result("./");
    if (result.readFile(out.c_str()))
      lights = result.findMapObjectsOfType("Light").size();
    state.ResumeTiming();
  }
  std::remove(out.c_str());
  state.counters["lights"] = static_cast<double>(lights);
  state.counters["of_lights"] = static_cast<double>(in.scene.lights.size());
  state.counters["peak_MB"] = peak;
  state.counters["poses/s"] = benchmark::Counter(static_cast<double>(POSES) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Lights)
    ->ArgName("grid")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
  return fwbench::runBenchmarks(argc, argv);
}
