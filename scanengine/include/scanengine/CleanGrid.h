#ifndef SCANENGINE_CLEANGRID_H
#define SCANENGINE_CLEANGRID_H

// Grid cleaning: every ray of every scan is traced through a grid of square
// cells; points in cells that rays mostly passed through (seen rarely
// compared with how often they were looked through) belong to things that
// moved and are dropped.

#include <cstdint>

#include "scanengine/Scan.h"

struct CleanCell
{
  uint32_t hits;   // rays that ended in the cell
  uint32_t passes; // rays that entered it, the ending ray included
};

struct CleanGrid
{
  double originX; // mm
  double originY;
  double rotation; // radians
  double cellSize; // mm
  int32_t columns;
  int32_t rows;
  int32_t cellBytes;
  CleanCell **cells; // per column, `rows` cells
};

/// Most cells a cleaning grid may have; a finer grid is coarsened.
const int64_t CLEAN_GRID_MAX_CELLS = int64_t(1) << 24;

/// Removes transient points from the n scans in place; the fraction of
/// points removed (0 when n <= 1 or the grid cannot be made).
double ScansCleanGrid(Scan **scans, int n, double cellSize);
/// Zero-filled grid; null (with a message) when out of memory or when the
/// size is not positive or beyond CLEAN_GRID_MAX_CELLS.
CleanGrid *GridNew(double originX, double originY, double rotation, double cellSize, int columns,
                   int rows);
void GridFree(CleanGrid *grid);
/// The cell of a world point; null outside the grid.
CleanCell *GridCell(CleanGrid *grid, double x, double y);
/// Counts the ray between two world points.
void GridTraceLine(CleanGrid *grid, double x0, double y0, double x1, double y1);
/// Counts the cells of the line from (ca, ra) to (cb, rb): a pass in each,
/// a hit in the last.
void GridTraceCells(CleanGrid *grid, int ca, int ra, int cb, int rb);

#endif
