#ifndef SCANENGINE_WORLDFILE_H
#define SCANENGINE_WORLDFILE_H

// The map lines exported as a "world" text file of segments and as an ASCII
// DXF drawing. Both are written in place of the target ("-": standard
// output); a failed save leaves an existing file as it was.

#include "scanengine/LineScan.h"
#include "scanengine/Scan.h"

/// The world file: origin and size of the lines' bounds (all 0 without
/// lines), then one row per line (mm).
bool WorldFileSave(const LineScan *lineScan, const char *path);
/// The DXF drawing: coordinates divided by `scale` (1000: metres) and
/// shifted so that the lowest, leftmost point of the n scans lies at the
/// origin. A scale that is not positive is refused.
bool DxfFileSave(Scan *const *scans, int n, const LineScan *lineScan, const char *path,
                 double scale);

#endif
