#include "scanengine/CleanGrid.h"

#include "SgInternal.h"
#include "scanengine/SgRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{

// Column and row of a world point, truncated towards zero (clamped to the
// int range: far outside is outside).
void cellOf(const CleanGrid *g, double x, double y, int &c, int &r)
{
  double dx = x - g->originX, dy = y - g->originY;
  double cr = cos(g->rotation), sr = sin(g->rotation);
  c = sg::clampToInt(trunc((dx * cr + dy * sr) / g->cellSize));
  r = sg::clampToInt(trunc((dy * cr - dx * sr) / g->cellSize));
}

// Columns or rows for an extent (0 when it does not fit an int).
int64_t cellsFor(double extent, double cellSize)
{
  double n = floor(extent / cellSize) + 1;
  return n >= 1 && n < 2147483647.0 ? static_cast<int64_t>(n) : 0;
}

} // namespace

CleanGrid *GridNew(double originX, double originY, double rotation, double cellSize, int columns,
                   int rows)
{
  if (columns <= 0 || rows <= 0 || !(cellSize > 0) ||
      int64_t(columns) * rows > CLEAN_GRID_MAX_CELLS)
  {
    fprintf(stderr, "GridNew: a grid of %d x %d cells of %g mm is refused\n", columns, rows,
            cellSize);
    return nullptr;
  }
  CleanGrid *g = static_cast<CleanGrid *>(Sgcalloc(1, sizeof(CleanGrid)));
  if (g == nullptr)
  {
    perror("Sgcalloc");
    return nullptr;
  }
  g->originX = originX;
  g->originY = originY;
  g->rotation = rotation;
  g->cellSize = cellSize;
  g->columns = columns;
  g->rows = rows;
  g->cellBytes = sizeof(CleanCell);
  g->cells = static_cast<CleanCell **>(Sgcalloc(static_cast<size_t>(columns), sizeof(CleanCell *)));
  if (g->cells == nullptr)
  {
    perror("Sgcalloc");
    GridFree(g);
    return nullptr;
  }
  for (int c = 0; c < columns; ++c)
  {
    g->cells[c] = static_cast<CleanCell *>(Sgcalloc(static_cast<size_t>(rows), sizeof(CleanCell)));
    if (g->cells[c] == nullptr)
    {
      perror("Sgcalloc");
      GridFree(g);
      return nullptr;
    }
  }
  return g;
}

void GridFree(CleanGrid *grid)
{
  if (grid == nullptr)
    return;
  if (grid->cells != nullptr)
    for (int c = 0; c < grid->columns; ++c)
      Sgfree(grid->cells[c]);
  Sgfree(grid->cells);
  Sgfree(grid);
}

CleanCell *GridCell(CleanGrid *grid, double x, double y)
{
  if (grid == nullptr)
    return nullptr;
  int c, r;
  cellOf(grid, x, y, c, r);
  if (c < 0 || c >= grid->columns || r < 0 || r >= grid->rows)
    return nullptr;
  return &grid->cells[c][r];
}

void GridTraceCells(CleanGrid *grid, int ca, int ra, int cb, int rb)
{
  if (grid == nullptr)
    return;
  int64_t dc = std::llabs(int64_t(cb) - ca), dr = std::llabs(int64_t(rb) - ra);
  int sc = cb >= ca ? 1 : -1, sr = rb >= ra ? 1 : -1;
  int64_t c = ca, r = ra, error = 0;
  auto visit = [grid](int64_t col, int64_t row, bool last)
  {
    if (col < 0 || col >= grid->columns || row < 0 || row >= grid->rows)
      return;
    CleanCell &cell = grid->cells[col][row];
    cell.passes += 1;
    if (last)
      cell.hits += 1;
  };
  if (dc < dr)
  {
    for (int64_t i = 0; i <= dr; ++i)
    {
      visit(c, r, i == dr);
      error += dc;
      if (error >= dr)
      {
        error -= dr;
        c += sc;
      }
      r += sr;
    }
  }
  else
  {
    for (int64_t i = 0; i <= dc; ++i)
    {
      visit(c, r, i == dc);
      error += dr;
      if (error >= dc)
      {
        error -= dc;
        r += sr;
      }
      c += sc;
    }
  }
}

void GridTraceLine(CleanGrid *grid, double x0, double y0, double x1, double y1)
{
  if (grid == nullptr)
    return;
  int ca, ra, cb, rb;
  cellOf(grid, x0, y0, ca, ra);
  cellOf(grid, x1, y1, cb, rb);
  GridTraceCells(grid, ca, ra, cb, rb);
}

double ScansCleanGrid(Scan **scans, int n, double cellSize)
{
  if (scans == nullptr || n <= 1)
    return 0;
  if (!(cellSize > 0) || !std::isfinite(cellSize))
  {
    fprintf(stderr, "ScansCleanGrid: cell size %g is not positive, nothing cleaned\n", cellSize);
    return 0;
  }
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  int64_t before = 0;
  for (int i = 0; i < n; ++i)
  {
    if (scans[i] == nullptr)
      continue;
    const ScanPoint *p = ScanPoints(scans[i]);
    for (int j = 0; j < scans[i]->count; ++j)
    {
      minX = std::min(minX, p[j].x);
      minY = std::min(minY, p[j].y);
      maxX = std::max(maxX, p[j].x);
      maxY = std::max(maxY, p[j].y);
    }
    before += scans[i]->count;
  }
  if (before == 0 || !std::isfinite(maxX - minX) || !std::isfinite(maxY - minY))
    return 0;

  // The cell count is checked before anything is allocated: a large site at
  // a fine size is cleaned on coarser cells instead.
  double size = cellSize;
  int64_t columns = cellsFor(maxX - minX, size), rows = cellsFor(maxY - minY, size);
  if (columns == 0 || rows == 0 || columns * rows > CLEAN_GRID_MAX_CELLS)
  {
    double cells = (maxX - minX) / cellSize * ((maxY - minY) / cellSize);
    size = cellSize * std::max(sqrt(cells / CLEAN_GRID_MAX_CELLS), 1.0);
    do
    {
      size *= 1.01;
      columns = cellsFor(maxX - minX, size);
      rows = cellsFor(maxY - minY, size);
    } while (columns == 0 || rows == 0 || columns * rows > CLEAN_GRID_MAX_CELLS);
    fprintf(stderr,
            "ScansCleanGrid: %.0f x %.0f mm at %g mm would need %.0f cells, cleaning with cells "
            "of %.0f mm\n",
            maxX - minX, maxY - minY, cellSize,
            (floor((maxX - minX) / cellSize) + 1) * (floor((maxY - minY) / cellSize) + 1), size);
  }
  CleanGrid *grid = GridNew(minX, minY, 0, size, static_cast<int>(columns), static_cast<int>(rows));
  if (grid == nullptr)
    return 0;

  for (int i = 0; i < n; ++i)
  {
    if (scans[i] == nullptr)
      continue;
    Pose S;
    ScanScannerPose(scans[i], &S);
    const ScanPoint *p = ScanPoints(scans[i]);
    for (int j = 0; j < scans[i]->count; ++j)
      GridTraceLine(grid, S.x, S.y, p[j].x, p[j].y);
  }

  int64_t kept = 0;
  for (int i = 0; i < n; ++i)
  {
    if (scans[i] == nullptr)
      continue;
    ScanPoint *p = ScanPoints(scans[i]);
    int out = 0;
    for (int j = 0; j < scans[i]->count; ++j)
    {
      const CleanCell *cell = GridCell(grid, p[j].x, p[j].y);
      if (cell != nullptr && cell->passes > 0 &&
          static_cast<double>(cell->hits) / cell->passes > 0.2)
        p[out++] = p[j];
    }
    scans[i]->count = out;
    kept += out;
  }
  GridFree(grid);
  return 1 - static_cast<double>(kept) / static_cast<double>(before);
}
