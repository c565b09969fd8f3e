#ifndef FWTESTING_SCAN_SCANLOGGEN_H
#define FWTESTING_SCAN_SCANLOGGEN_H

// Synthetic scans and scan logs for the engine's tests and benchmarks:
// walls, ray casting, and "LaserOdometryLog" texts of a robot driving a
// known path with drifting odometry (a corridor loop, a large building).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "scanengine/Pose.h"
#include "scanengine/SgRuntime.h"

namespace scantest
{

struct Wall
{
  double x1, y1, x2, y2;
};

/// A 10 m x 6 m room with its corner at the origin.
inline std::vector<Wall> room()
{
  return {{0, 0, 10000, 0}, {10000, 0, 10000, 6000}, {10000, 6000, 0, 6000}, {0, 6000, 0, 0}};
}

/// Distance along a ray to the nearest wall (infinity when none).
inline double castRay(double x, double y, double angle, const std::vector<Wall> &walls)
{
  double dx = cos(angle), dy = sin(angle);
  double best = INFINITY;
  for (const Wall &w : walls)
  {
    double ex = w.x2 - w.x1, ey = w.y2 - w.y1;
    double den = dx * ey - dy * ex;
    if (fabs(den) < 1e-12)
      continue;
    double t = ((w.x1 - x) * ey - (w.y1 - y) * ex) / den;
    double u = ((w.x1 - x) * dy - (w.y1 - y) * dx) / den;
    if (t > 0 && u >= 0 && u <= 1)
      best = std::min(best, t);
  }
  return best;
}

/// Ranges (mm, rounded) of n beams from start to end (radians, relative to
/// the scanner) seen by a scanner at the world pose s; 0 where no wall is hit.
inline std::vector<uint16_t> castRanges(const Pose &s, int n, double start, double end,
                                        const std::vector<Wall> &walls)
{
  std::vector<uint16_t> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
  {
    double phi = start + (n > 1 ? i * (end - start) / (n - 1) : 0);
    double r = castRay(s.x, s.y, s.th + phi, walls);
    out[static_cast<size_t>(i)] =
        std::isfinite(r) && r < 65535 ? static_cast<uint16_t>(lround(r)) : 0;
  }
  return out;
}

/// Distance of a point from the nearest wall.
inline double wallDistance(double x, double y, const std::vector<Wall> &walls)
{
  double best = INFINITY;
  for (const Wall &w : walls)
  {
    double ex = w.x2 - w.x1, ey = w.y2 - w.y1;
    double t = ((x - w.x1) * ex + (y - w.y1) * ey) / (ex * ex + ey * ey);
    t = std::min(1.0, std::max(0.0, t));
    best = std::min(best, hypot(x - (w.x1 + t * ex), y - (w.y1 + t * ey)));
  }
  return best;
}

/// The four walls of an axis-aligned box.
inline void addBox(std::vector<Wall> &walls, double x0, double y0, double x1, double y1)
{
  walls.push_back({x0, y0, x1, y0});
  walls.push_back({x1, y0, x1, y1});
  walls.push_back({x1, y1, x0, y1});
  walls.push_back({x0, y1, x0, y0});
}

/// A path of poses every `step` mm along straight legs through the points,
/// heading along each leg; at every corner the robot turns on the spot in
/// steps of at most 30 degrees.
inline std::vector<Pose> pathThrough(const std::vector<std::pair<double, double>> &points,
                                     double step)
{
  std::vector<Pose> out;
  double carry = 0;
  for (size_t k = 0; k + 1 < points.size(); ++k)
  {
    double x0 = points[k].first, y0 = points[k].second;
    double dx = points[k + 1].first - x0, dy = points[k + 1].second - y0;
    double len = hypot(dx, dy), th = atan2(dy, dx);
    if (len < 1e-9)
      continue;
    if (!out.empty())
    {
      double turn = NormAngle(th - out.back().th);
      int parts = static_cast<int>(ceil(fabs(turn) / (M_PI / 6)));
      Pose at = out.back();
      for (int p = 1; p < parts; ++p)
        out.push_back({at.x, at.y, NormAngle(at.th + turn * p / parts)});
    }
    for (double s = carry; s < len; s += step)
      out.push_back({x0 + dx * s / len, y0 + dy * s / len, th});
    carry = step - fmod(len - carry, step);
    if (carry >= step)
      carry = 0;
  }
  return out;
}

/// A path of exactly n poses (fewer only when the legs are too short)
/// through the points, spread evenly.
inline std::vector<Pose> pathOfCount(const std::vector<std::pair<double, double>> &points, int n)
{
  double length = 0;
  for (size_t p = 0; p + 1 < points.size(); ++p)
    length += hypot(points[p + 1].first - points[p].first, points[p + 1].second - points[p].second);
  double step = length / std::max(n, 1);
  std::vector<Pose> path = pathThrough(points, step);
  for (int tries = 0; tries < 20 && static_cast<int>(path.size()) > n; ++tries)
  {
    step *= static_cast<double>(path.size()) / n * 1.0001;
    path = pathThrough(points, step);
  }
  if (static_cast<int>(path.size()) > n)
    path.resize(static_cast<size_t>(n));
  return path;
}

/// Walls bucketed on a grid, so that only those near a scanner are cast.
class WallGrid
{
public:
  WallGrid(const std::vector<Wall> &walls, double cell) : myWalls(walls), myCell(cell)
  {
    for (size_t w = 0; w < walls.size(); ++w)
    {
      const Wall &a = walls[w];
      int cx0 = cellOf(std::min(a.x1, a.x2)), cx1 = cellOf(std::max(a.x1, a.x2));
      int cy0 = cellOf(std::min(a.y1, a.y2)), cy1 = cellOf(std::max(a.y1, a.y2));
      for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = cx0; cx <= cx1; ++cx)
          bucket(cx, cy).push_back(static_cast<int>(w));
    }
  }
  /// The walls within `reach` of a point (a superset).
  std::vector<Wall> near(double x, double y, double reach) const
  {
    std::vector<int> ids;
    for (int cy = cellOf(y - reach); cy <= cellOf(y + reach); ++cy)
      for (int cx = cellOf(x - reach); cx <= cellOf(x + reach); ++cx)
      {
        auto it = std::lower_bound(myKeys.begin(), myKeys.end(), key(cx, cy));
        if (it != myKeys.end() && *it == key(cx, cy))
        {
          const std::vector<int> &b = myBuckets[static_cast<size_t>(it - myKeys.begin())];
          ids.insert(ids.end(), b.begin(), b.end());
        }
      }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<Wall> out;
    for (int id : ids)
      out.push_back(myWalls[static_cast<size_t>(id)]);
    return out;
  }

private:
  int cellOf(double v) const { return static_cast<int>(floor(v / myCell)); }
  static int64_t key(int cx, int cy)
  {
    return int64_t(cy) * (int64_t(1) << 32) + (cx + (int64_t(1) << 31));
  }
  std::vector<int> &bucket(int cx, int cy)
  {
    auto it = std::lower_bound(myKeys.begin(), myKeys.end(), key(cx, cy));
    size_t at = static_cast<size_t>(it - myKeys.begin());
    if (it == myKeys.end() || *it != key(cx, cy))
    {
      myKeys.insert(it, key(cx, cy));
      myBuckets.insert(myBuckets.begin() + static_cast<std::ptrdiff_t>(at), std::vector<int>());
    }
    return myBuckets[at];
  }
  std::vector<Wall> myWalls;
  double myCell;
  std::vector<int64_t> myKeys;
  std::vector<std::vector<int>> myBuckets;
};

/// A generated log and the poses behind it.
struct GenLog
{
  std::string text;
  std::vector<Pose> truth;    // per scan
  std::vector<Pose> odometry; // per scan, as logged
};

struct GenOptions
{
  int beams = 181;          // over -90 .. 90 degrees
  int rangeLimit = 20000;   // mm
  double scale = 0.02;      // odometry distance error (fraction)
  double turnBias = 0.0005; // rad of heading drift per m travelled
  double noiseXY = 5;       // mm per step
  double noiseTh = 0.002;   // rad per step
  double noiseRange = 10;   // mm per reading
  double period = 0.5;      // s between scans
  unsigned seed = 7;
};

/// The "LaserOdometryLog" of a robot at the truth poses in the walls, with
/// odometry that drifts.
inline GenLog makeLog(const std::vector<Wall> &walls, const std::vector<Pose> &truth,
                      const GenOptions &o = GenOptions())
{
  GenLog g;
  g.truth = truth;
  std::mt19937 rng(o.seed);
  std::normal_distribution<double> unit(0.0, 1.0);
  WallGrid grid(walls, 10000);
  char buf[64];
  g.text = "LaserOdometryLog\n# generated\nlidar1pose: 0 0 0\n";
  snprintf(buf, sizeof(buf), "lidar1conf: -90.000 90.000 %d %d\n", o.beams, o.rangeLimit);
  g.text += buf;
  Pose odo = truth.empty() ? Pose{0, 0, 0} : truth[0];
  for (size_t i = 0; i < truth.size(); ++i)
  {
    if (i > 0)
    {
      Pose rel;
      PoseDiff(&truth[i - 1], &truth[i], &rel);
      double d = hypot(rel.x, rel.y);
      Pose noisy = {rel.x * (1 + o.scale) + o.noiseXY * unit(rng), rel.y + o.noiseXY * unit(rng),
                    rel.th + o.noiseTh * unit(rng) + o.turnBias * d / 1000};
      Pose next;
      PoseAdd(&odo, &noisy, &next);
      odo = next;
    }
    g.odometry.push_back(odo);
    snprintf(buf, sizeof(buf), "time: %.3f\n", i * o.period);
    g.text += buf;
    snprintf(buf, sizeof(buf), "robot: %.1f %.1f %.4f\n", odo.x, odo.y, odo.th * 180 / M_PI);
    g.text += buf;
    std::vector<Wall> near = grid.near(truth[i].x, truth[i].y, o.rangeLimit);
    std::vector<uint16_t> r = castRanges(truth[i], o.beams, -M_PI / 2, M_PI / 2, near);
    g.text += "lidar1:";
    for (uint16_t v : r)
    {
      double noisy = v > 0 && v < o.rangeLimit ? std::max(1.0, v + o.noiseRange * unit(rng)) : 0;
      snprintf(buf, sizeof(buf), " %ld", lround(noisy));
      g.text += buf;
    }
    g.text += "\n";
  }
  return g;
}

/// A corridor 3 m wide around a 20 m x 8 m block, with pillars and niches,
/// and a path of n scans once around it back to the start.
inline GenLog corridorLoop(int n, const GenOptions &o = GenOptions())
{
  std::vector<Wall> walls;
  addBox(walls, 0, 0, 26000, 14000);
  addBox(walls, 3000, 3000, 23000, 11000);
  // Features along the way, so that no stretch of corridor is a plain tube.
  const double pillars[][2] = {{5200, 300},   {9800, 300},   {16100, 300},   {21000, 300},
                               {25700, 4600}, {25700, 9100}, {19300, 13700}, {12600, 13700},
                               {6800, 13700}, {300, 8900},   {300, 4100}};
  for (const auto &p : pillars)
    addBox(walls, p[0] - 250, p[1] - 250, p[0] + 250, p[1] + 250);
  addBox(walls, 7000, 2600, 8200, 3000);
  addBox(walls, 14500, 2600, 15100, 3000);
  addBox(walls, 22600, 6000, 23000, 7400);
  addBox(walls, 11000, 11000, 12400, 11400);
  addBox(walls, 3000, 5200, 3400, 6600);
  std::vector<std::pair<double, double>> corners = {
      {1500, 1500}, {24500, 1500}, {24500, 12500}, {1500, 12500}, {1500, 1500}};
  return makeLog(walls, pathOfCount(corners, n), o);
}

/// A building of k x k blocks (10 m, 3 m corridors between them) driven row
/// by row and back along its west corridor: n scans with 361 beams.
inline GenLog building(int n, GenOptions o = GenOptions())
{
  o.beams = 361;
  o.turnBias = 0.0001;
  const double cell = 13000, corridor = 3000;
  int k = std::max(2, static_cast<int>(lround(sqrt(n * 1000.0 / cell))));
  std::vector<Wall> walls;
  double size = k * cell + corridor;
  addBox(walls, 0, 0, size, size);
  // Doors, pillars and cupboards at random places along every block, so
  // that no two stretches of corridor look alike.
  std::mt19937 place(o.seed + 1);
  std::uniform_real_distribution<double> along(800, cell - corridor - 2300);
  std::uniform_real_distribution<double> width(500, 1500), depth(250, 700);
  const double side = cell - corridor;
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j)
    {
      double x0 = i * cell + corridor, y0 = j * cell + corridor;
      addBox(walls, x0, y0, x0 + side, y0 + side);
      for (int f = 0; f < 2; ++f)
      {
        double a = along(place), w = width(place), d = depth(place);
        addBox(walls, x0 + a, y0 - d, x0 + a + w, y0); // south
        a = along(place), w = width(place), d = depth(place);
        addBox(walls, x0 + a, y0 + side, x0 + a + w, y0 + side + d); // north
        a = along(place), w = width(place), d = depth(place);
        addBox(walls, x0 - d, y0 + a, x0, y0 + a + w); // west
        a = along(place), w = width(place), d = depth(place);
        addBox(walls, x0 + side, y0 + a, x0 + side + d, y0 + a + w); // east
      }
    }
  std::vector<std::pair<double, double>> points;
  double c = corridor / 2;
  for (int row = 0; row <= k; ++row)
  {
    double y = row * cell + c;
    double xa = row % 2 == 0 ? c : k * cell + c, xb = row % 2 == 0 ? k * cell + c : c;
    points.push_back({xa, y});
    points.push_back({xb, y});
  }
  points.push_back({c, points.back().second});
  points.push_back({c, c});
  return makeLog(walls, pathOfCount(points, n), o);
}

/// A building of k x k blocks (13 m, 3 m corridors between them), sized
/// to the scan count, that a robot maps as one does a real building: every
/// corridor passed `passes` times or more, each lap driving the rows of
/// corridors and then the columns from the corner the last one ended at, so
/// that the corridors are met again from either end and the loops cross.
/// n scans of 361 beams about 0.6 m apart.
inline GenLog revisitedBuilding(int n, int passes = 3, GenOptions o = GenOptions())
{
  o.beams = 361;
  o.turnBias = 0.0001;
  o.noiseTh = 0.001;
  const double cell = 13000, corridor = 3000, step = 600;
  // A lap drives k + 1 rows and k + 1 columns of k cells each.
  int k = 1;
  while (passes * 2.0 * (k + 2) * (k + 1) * cell < n * step)
    ++k;
  std::vector<Wall> walls;
  const double size = k * cell + corridor;
  addBox(walls, 0, 0, size, size);
  std::mt19937 place(o.seed + 1);
  std::uniform_real_distribution<double> along(800, cell - corridor - 2300);
  std::uniform_real_distribution<double> width(500, 1500), depth(250, 700);
  const double side = cell - corridor;
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j)
    {
      const double x0 = i * cell + corridor, y0 = j * cell + corridor;
      addBox(walls, x0, y0, x0 + side, y0 + side);
      for (int f = 0; f < 2; ++f)
      {
        double a = along(place), w = width(place), d = depth(place);
        addBox(walls, x0 + a, y0 - d, x0 + a + w, y0);
        a = along(place), w = width(place), d = depth(place);
        addBox(walls, x0 + a, y0 + side, x0 + a + w, y0 + side + d);
        a = along(place), w = width(place), d = depth(place);
        addBox(walls, x0 - d, y0 + a, x0, y0 + a + w);
        a = along(place), w = width(place), d = depth(place);
        addBox(walls, x0 + side, y0 + a, x0 + side + d, y0 + a + w);
      }
    }
  // Corridor centre lines 0 .. k along x and y; the robot stands at a
  // crossing (cx, cy) of two of them.
  const double c = corridor / 2;
  auto at = [&](int ix, int iy) { return std::make_pair(ix * cell + c, iy * cell + c); };
  int cx = 0, cy = 0;
  std::vector<std::pair<double, double>> points = {at(0, 0)};
  const double lap = 2.0 * (k + 1) * k * cell;
  const int laps = std::max(1, static_cast<int>(ceil(n * step / lap)));
  for (int l = 0; l < laps; ++l)
  {
    // The rows, from the robot's row to the far side, each driven across.
    const int dy = cy == 0 ? 1 : -1;
    for (int r = 0; r <= k; ++r, cy += r <= k ? dy : 0)
    {
      points.push_back(at(cx, cy));
      cx = cx == 0 ? k : 0;
      points.push_back(at(cx, cy));
    }
    // The columns, from the robot's column to the far side.
    const int dx = cx == 0 ? 1 : -1;
    for (int r = 0; r <= k; ++r, cx += r <= k ? dx : 0)
    {
      points.push_back(at(cx, cy));
      cy = cy == 0 ? k : 0;
      points.push_back(at(cx, cy));
    }
  }
  return makeLog(walls, pathOfCount(points, n), o);
}

} // namespace scantest

#endif
