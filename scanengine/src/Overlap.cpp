#include "scanengine/PoseProb.h"

#include "SgInternal.h"
#include "scanengine/ScanFilter.h"
#include "scanengine/SgRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace
{

const int PENALTY_ENTRIES = 8192;
const uint8_t OCCUPIED = 3;
// Most bytes an occupancy grid may have.
const int64_t OCCUPANCY_MAX = int64_t(1) << 28;

// The patch points relative to the reference pose (the last patch scan).
struct Cloud
{
  sg::Buffer<double> x;
  sg::Buffer<double> y;
  size_t size() const { return x.size(); }
};

struct Occupancy
{
  int64_t nx = 0;
  int64_t ny = 0;
  double cellX = 0;
  double cellY = 0;
  double originX = 0;
  double originY = 0;
  uint8_t *cells = nullptr;
  ~Occupancy() { Sgfree(cells); }
  uint8_t at(int64_t gx, int64_t gy) const
  {
    return gx >= 0 && gx < nx && gy >= 0 && gy < ny ? cells[gx + nx * gy] : 0;
  }
};

bool makeCloud(Scan *const *patch, int nPatch, double radius, Cloud &cloud)
{
  const Pose &ref = patch[nPatch - 1]->pose.pose;
  double rx = trunc(ref.x), ry = trunc(ref.y);
  double c = cos(-ref.th), s = sin(-ref.th);
  for (int k = 0; k < nPatch; ++k)
  {
    if (patch[k] == nullptr)
      continue;
    Scan *copy = ScanDup(patch[k]);
    if (copy == nullptr)
      return false;
    ScanDropSmallClusters(copy);
    ScanReducePoints(copy, radius);
    const ScanPoint *p = ScanPoints(copy);
    bool ok = cloud.x.reserve(cloud.x.size() + copy->count) &&
              cloud.y.reserve(cloud.y.size() + copy->count);
    for (int i = 0; ok && i < copy->count; ++i)
    {
      double x = trunc(p[i].x - rx), y = trunc(p[i].y - ry);
      cloud.x.push(x * c - y * s);
      cloud.y.push(x * s + y * c);
    }
    ScanFree(copy);
    if (!ok)
      return false;
  }
  return true;
}

bool makeOccupancy(Scan *const *map, int nMap, const Cloud &cloud, double cellX, double cellY,
                   double originX, double originY, double extX, double extY, Occupancy &occ)
{
  double R = 0;
  for (size_t i = 0; i < cloud.size(); ++i)
    R = std::max(R, hypot(cloud.x.data()[i], cloud.y.data()[i]));
  R += cellX + cellY;
  occ.cellX = cellX;
  occ.cellY = cellY;
  occ.originX = originX - R;
  occ.originY = originY - R;
  double nx = floor(extX / cellX + 0.5) + 1 + 2 * (floor(R / cellX + 0.5) + 1);
  double ny = floor(extY / cellY + 0.5) + 1 + 2 * (floor(R / cellY + 0.5) + 1);
  if (!(nx >= 1 && ny >= 1 && nx * ny <= OCCUPANCY_MAX))
  {
    fprintf(stderr, "OverlapWeigh: an occupancy grid for %g x %g mm is too large\n", extX, extY);
    return false;
  }
  occ.nx = static_cast<int64_t>(nx);
  occ.ny = static_cast<int64_t>(ny);
  occ.cells = static_cast<uint8_t *>(Sgcalloc(static_cast<size_t>(occ.nx * occ.ny), 1));
  if (occ.cells == nullptr)
    return false;
  for (int k = 0; k < nMap; ++k)
  {
    if (map[k] == nullptr)
      continue;
    const ScanPoint *p = ScanPoints(map[k]);
    for (int i = 0; i < map[k]->count; ++i)
    {
      double fx = floor((p[i].x - occ.originX) / cellX + 0.5);
      double fy = floor((p[i].y - occ.originY) / cellY + 0.5);
      if (!(fx > 1 && fx < nx - 2 && fy > 1 && fy < ny - 2))
        continue;
      int64_t gx = static_cast<int64_t>(fx), gy = static_cast<int64_t>(fy);
      for (int64_t y = gy - 2; y <= gy + 1; ++y)
        memset(occ.cells + (gx - 2) + occ.nx * y, OCCUPIED, 4);
    }
  }
  return true;
}

struct Offset
{
  int64_t col;
  int64_t row;
  int32_t count;
};

bool byCell(const Offset &a, const Offset &b)
{
  return a.row != b.row ? a.row < b.row : a.col < b.col;
}

// False once `stopWanted`, asked every row of a plane, said yes.
bool weighGrid(PoseGrid *grid, const Cloud &cloud, const Occupancy &occ,
               sg::Buffer<Offset> &offsets, const std::function<bool()> &stopWanted)
{
  int64_t bx = static_cast<int64_t>(floor((grid->minX - occ.originX) / occ.cellX + 0.5));
  int64_t by = static_cast<int64_t>(floor((grid->minY - occ.originY) / occ.cellY + 0.5));
  size_t plane = static_cast<size_t>(grid->nx) * grid->ny;
  for (int ith = 0; ith < grid->nth; ++ith)
  {
    double th = grid->minTh + ith * grid->cellTh;
    double c = cos(th), s = sin(th);
    offsets.clear();
    for (size_t i = 0; i < cloud.size(); ++i)
    {
      double x = cloud.x.data()[i], y = cloud.y.data()[i];
      offsets.push(Offset{static_cast<int64_t>(floor((x * c - y * s) / occ.cellX + 0.5)),
                          static_cast<int64_t>(floor((x * s + y * c) / occ.cellY + 0.5)), 1});
    }
    // Distinct offsets with their multiplicities; single hits are dropped.
    std::sort(offsets.data(), offsets.data() + offsets.size(), byCell);
    size_t kept = 0;
    int64_t g = 0;
    for (size_t i = 0; i < offsets.size();)
    {
      size_t j = i + 1;
      while (j < offsets.size() && offsets[j].col == offsets[i].col &&
             offsets[j].row == offsets[i].row)
        ++j;
      int32_t count = static_cast<int32_t>(j - i);
      if (count >= 2)
      {
        offsets[kept] = offsets[i];
        offsets[kept].count = count;
        ++kept;
        g += count;
      }
      i = j;
    }
    // Every base of the plane plus every offset must lie in the occupancy
    // grid; it does by construction, checked once per plane.
    bool inside = true;
    for (size_t k = 0; k < kept && inside; ++k)
      inside = bx + offsets[k].col >= 0 && bx + grid->nx - 1 + offsets[k].col < occ.nx &&
               by + offsets[k].row >= 0 && by + grid->ny - 1 + offsets[k].row < occ.ny;
    float *cells = grid->cells + plane * ith;
    for (int iy = 0; iy < grid->ny; ++iy)
    {
      if (stopWanted && stopWanted())
        return false;
      for (int ix = 0; ix < grid->nx; ++ix)
      {
        float &v = cells[ix + static_cast<size_t>(grid->nx) * iy];
        if (v == 0)
          continue;
        if (3 * g < 1)
        {
          v = 0;
          continue;
        }
        int64_t hits = 0;
        int64_t gx = bx + ix, gy = by + iy;
        if (inside)
        {
          const uint8_t *base = occ.cells + gx + occ.nx * gy;
          for (size_t k = 0; k < kept; ++k)
            hits += base[offsets[k].col + occ.nx * offsets[k].row] * offsets[k].count;
        }
        else
          for (size_t k = 0; k < kept; ++k)
            hits += occ.at(gx + offsets[k].col, gy + offsets[k].row) * offsets[k].count;
        double f = static_cast<double>(3 * g - hits) / (3 * g);
        v = static_cast<float>(v * MissPenalty(f));
      }
    }
  }
  return true;
}

bool weighSamples(PoseSample *samples, int n, const Cloud &cloud, const Occupancy &occ)
{
  if (cloud.size() == 0)
    return false;
  double cx = trunc(occ.cellX), cy = trunc(occ.cellY);
  if (!(cx > 0 && cy > 0))
    return false;
  const double total = 3.0 * cloud.size();
  for (int k = 0; k < n; ++k)
  {
    PoseSample &s = samples[k];
    int64_t gx = static_cast<int64_t>(floor((s.x - occ.originX) / cx + 0.5));
    int64_t gy = static_cast<int64_t>(floor((s.y - occ.originY) / cy + 0.5));
    double c = cos(s.th), sn = sin(s.th);
    int64_t hits = 0;
    for (size_t i = 0; i < cloud.size(); ++i)
    {
      double x = cloud.x.data()[i], y = cloud.y.data()[i];
      hits += occ.at(gx + static_cast<int64_t>(floor((x * c - y * sn) / cx + 0.5)),
                     gy + static_cast<int64_t>(floor((x * sn + y * c) / cy + 0.5)));
    }
    s.weight *= MissPenalty((total - hits) / total);
  }
  return true;
}

} // namespace

double MissPenalty(double f)
{
  static double table[PENALTY_ENTRIES];
  static std::once_flag once;
  std::call_once(once, [] { std::fill(table, table + PENALTY_ENTRIES, -1.0); });
  if (!(f > 0))
    f = 0;
  if (f > 1)
    f = 1;
  int k = static_cast<int>(f * (PENALTY_ENTRIES - 1));
  if (table[k] < 0)
    table[k] = pow(1e-8, f);
  return table[k];
}

int OverlapWeigh(Scan *const *mapScans, int nMap, Scan *const *patchScans, int nPatch, double cellX,
                 double cellY, PoseProb *hypotheses, const std::function<bool()> &stopWanted)
{
  if (mapScans == nullptr || nMap <= 0 || patchScans == nullptr || nPatch <= 0 ||
      patchScans[nPatch - 1] == nullptr)
    return 2;
  if (hypotheses == nullptr || !(cellX > 0) || !(cellY > 0))
    return 1;
  PoseGrid *grid = PoseProbGetGrid(hypotheses);
  PoseSample *samples = PoseProbGetSamples(hypotheses);
  if ((grid == nullptr || grid->cells == nullptr) && samples == nullptr)
    return 1;

  Cloud cloud;
  if (!makeCloud(patchScans, nPatch, std::min(cellX, cellY) * 0.7 * 0.5, cloud))
    return 1;
  double originX, originY, extX, extY;
  if (grid != nullptr)
  {
    originX = grid->minX;
    originY = grid->minY;
    extX = grid->nx * grid->cellX;
    extY = grid->ny * grid->cellY;
  }
  else
    PoseSamplesBounds(samples, hypotheses->samples, &originX, &originY, &extX, &extY);
  Occupancy occ;
  if (!makeOccupancy(mapScans, nMap, cloud, cellX, cellY, originX, originY, extX, extY, occ))
    return 1;
  if (grid != nullptr)
  {
    sg::Buffer<Offset> offsets;
    if (!offsets.reserve(cloud.size() + 1))
      return 1;
    return weighGrid(grid, cloud, occ, offsets, stopWanted) ? 0 : 1;
  }
  return weighSamples(samples, hypotheses->samples, cloud, occ) ? 0 : 1;
}
