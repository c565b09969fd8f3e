#ifndef SCANENGINE_GUIDANCE_H
#define SCANENGINE_GUIDANCE_H

// Guidance rails: scans taken while the robot drove on a guide are collected
// into rails, a straight guidance line is fitted through each rail's robot
// positions, rails on one line are merged, and a scan on a known rail is
// constrained to the rail's first scan across the rail and in heading.
// Scans are given as the mapper's scan array; a scan's `rail` is its rail's
// position in the list (shown as a letter, A for 0).

#include <cstdint>

#include "scanengine/Pose.h"
#include "scanengine/Scan.h"
#include "scanengine/SgRuntime.h"

struct Rail
{
  SgNode node;
  int32_t first; // first scan (index in the scan array)
  int32_t end;   // one past its last scan
  double x1;     // the guidance line, mm
  double y1;
  double x2;
  double y2;
};

struct GuidanceHandle
{
  SgList rails;
  double GuidanceLineMinDist;           // mm: farthest from a rail to be on it
  double GuidanceLineAlignDirIncrement; // radians; 0: directions are not snapped
  uint8_t MergeGuidanceLines;
  double mainDir;   // dominant rail direction, +infinity while there is none
  Rail *current;    // the rail being grown, or null
  int32_t runCount; // consecutive guidance scans not on a known rail
};

GuidanceHandle *GuidanceNew();
void GuidanceFree(GuidanceHandle *handle);
void GuidanceSetMinDist(GuidanceHandle *handle, double mm);
void GuidanceSetAlignDirIncrement(GuidanceHandle *handle, double radians);
void GuidanceSetMerge(GuidanceHandle *handle, int on);
/// Number of rails.
int16_t GuidanceCount(const GuidanceHandle *handle);
/// End points of rail i; false when there is none.
bool GuidanceGetLine(const GuidanceHandle *handle, int i, double *x1, double *y1, double *x2,
                     double *y2);
/// Puts scan i of the array on a rail (or on none).
bool GuidanceAddScan(GuidanceHandle *handle, Scan **scans, int i);
/// Refits every rail, finds the main direction and merges rails on one line
/// (n: scans in the array).
void GuidanceUpdate(GuidanceHandle *handle, Scan **scans, int n);
/// The pose of a guidance scan in the frame of its rail's first scan (exact
/// across the rail and in heading, open along it) and that scan's index.
/// False when the scan is on no known rail yet.
bool GuidanceMatch(GuidanceHandle *handle, Scan *const *scans, int *indexOut, PoseGauss *poseOut,
                   const Scan *scan);
/// The rail nearest to a robot pose (within the minimum distance and 30
/// degrees of heading); null when none.
Rail *GuidanceFindRail(GuidanceHandle *handle, const Pose *pose);
/// Fits the rail's line through its scans' robot positions.
void RailFit(Rail *rail, Scan *const *scans, double mainDir, double increment);
/// Foot of (x, y) on the infinite line through the rail's ends.
void RailProject(const Rail *rail, double x, double y, double *outX, double *outY);
void GuidanceMainDir(GuidanceHandle *handle);

#endif
