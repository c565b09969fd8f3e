#ifndef FWTESTING_SCAN_SCANACCURACY_H
#define FWTESTING_SCAN_SCANACCURACY_H

// How far the robot poses of a log are from the true ones, for the engine's
// tests and the mapping benchmark: the robot pose logged with each scan,
// the relative error k scans apart and the error after the best rigid
// alignment, computed as the shared accuracy tool computes them.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "scanengine/Pose.h"

namespace scantest
{

/// The robot pose logged with each range line of a saved log (the one that
/// precedes it), as the accuracy tool reads a log: mm and radians.
inline std::vector<Pose> loggedPoses(const std::string &text)
{
  std::vector<Pose> out;
  Pose last = {0, 0, 0};
  bool have = false;
  size_t at = 0;
  while (at < text.size())
  {
    size_t end = text.find('\n', at);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(at, end - at);
    double x, y, th;
    if (line.compare(0, 6, "robot:") == 0 &&
        sscanf(line.c_str() + 6, "%lf %lf %lf", &x, &y, &th) == 3)
    {
      last = {x, y, th * M_PI / 180};
      have = true;
    }
    else if (line.compare(0, 7, "lidar1:") == 0 && have)
      out.push_back(last);
    at = end + 1;
  }
  return out;
}

/// True poses (index, time s, x, y m, th rad per line) in mm and radians.
inline std::vector<Pose> readTruthFile(const std::string &path)
{
  std::ifstream in(path);
  std::vector<Pose> out;
  int index;
  double time, x, y, th;
  while (in >> index >> time >> x >> y >> th)
    out.push_back({x * 1000, y * 1000, th});
  return out;
}

/// Root mean square distance (mm) between two trajectories after the best
/// rigid alignment of the first onto the second (2-D Kabsch); only the
/// first min(n, m) poses count.
inline double alignedError(const std::vector<Pose> &est, const std::vector<Pose> &truth)
{
  size_t n = std::min(est.size(), truth.size());
  if (n == 0)
    return 0;
  double mx = 0, my = 0, tx = 0, ty = 0;
  for (size_t i = 0; i < n; ++i)
  {
    mx += est[i].x;
    my += est[i].y;
    tx += truth[i].x;
    ty += truth[i].y;
  }
  mx /= n;
  my /= n;
  tx /= n;
  ty /= n;
  double sxx = 0, sxy = 0;
  for (size_t i = 0; i < n; ++i)
  {
    double ex = est[i].x - mx, ey = est[i].y - my, gx = truth[i].x - tx, gy = truth[i].y - ty;
    sxx += ex * gx + ey * gy;
    sxy += ex * gy - ey * gx;
  }
  double a = atan2(sxy, sxx), c = cos(a), s = sin(a);
  double sum = 0;
  for (size_t i = 0; i < n; ++i)
  {
    double ex = est[i].x - mx, ey = est[i].y - my;
    double dx = c * ex - s * ey + tx - truth[i].x, dy = s * ex + c * ey + ty - truth[i].y;
    sum += dx * dx + dy * dy;
  }
  return sqrt(sum / n);
}

/// Mean relative pose error of pose pairs k scans apart: translation (mm)
/// and rotation (degrees); only the first min(n, m) poses count.
struct RelativeError
{
  double mm = 0, deg = 0;
};

inline RelativeError relativeError(const std::vector<Pose> &est, const std::vector<Pose> &truth,
                                   size_t k)
{
  RelativeError out;
  size_t n = std::min(est.size(), truth.size());
  if (k == 0 || n <= k)
    return out;
  auto rel = [](const Pose &a, const Pose &b)
  {
    double dx = b.x - a.x, dy = b.y - a.y, c = cos(a.th), s = sin(a.th);
    return Pose{c * dx + s * dy, -s * dx + c * dy, atan2(sin(b.th - a.th), cos(b.th - a.th))};
  };
  for (size_t i = 0; i + k < n; ++i)
  {
    Pose g = rel(truth[i], truth[i + k]), e = rel(est[i], est[i + k]);
    out.mm += hypot(g.x - e.x, g.y - e.y);
    out.deg += fabs(atan2(sin(g.th - e.th), cos(g.th - e.th)) * 180 / M_PI);
  }
  out.mm /= n - k;
  out.deg /= n - k;
  return out;
}

} // namespace scantest

#endif
