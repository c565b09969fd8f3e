#ifndef SCANENGINE_REFLECTOR_H
#define SCANENGINE_REFLECTOR_H

// Reflector posts: round posts wrapped in reflective material, seen as arcs
// of highly reflective points. One observation is kept per post (the one
// made from closest by), and it follows the pose of the scan it came from.
// Scans that saw a post carry its position in the list in `post`.

#include <cstdint>

#include "scanengine/LeastSquares.h"
#include "scanengine/Scan.h"
#include "scanengine/SgRuntime.h"

struct ReflectorPost
{
  SgNode node;
  int32_t first;        // first scan that saw the post (index in the scan array)
  int32_t end;          // one past the last one
  int32_t best;         // the scan whose observation is kept
  ArcScan *observation; // one arc: the post seen from scan `best`
};

struct ReflectorHandle
{
  SgList posts;
};

ReflectorHandle *ReflectorNew();
void ReflectorFree(ReflectorHandle *handle);
/// Number of posts (the guidance handle's count, for the posts).
int16_t GuidanceCount(const ReflectorHandle *handle);
/// Centre and radius of post i (mm); false when there is none.
bool ReflectorGet(const ReflectorHandle *handle, int i, double *x, double *y, double *r);
/// Every post candidate of a scan (arcs of 270-360 mm radius over 120-200
/// degrees fitted to reflective points); null when the scan is null, has no
/// reflective point, or memory runs out. Freed with Sgfree.
ArcScan *ReflectorDetect(const Scan *scan);
/// The candidate nearest to the robot, alone; null when there is none.
ArcScan *ReflectorFindPost(const Scan *scan);
/// The known post nearest to the arc's centre, within 3000 mm.
ReflectorPost *ReflectorFindNode(ReflectorHandle *handle, const Arc *arc);
/// Records the post seen in scan i of the array; false when out of memory.
bool ReflectorAddScan(ReflectorHandle *handle, Scan **scans, int i);
/// Moves the post's observation with the current pose of its scan.
void ReflectorPostUpdate(ReflectorPost *post, Scan *const *scans);
void ReflectorUpdate(ReflectorHandle *handle, Scan *const *scans);
/// The pose of scan `index` from the known posts it sees, relative to the
/// scan whose observation of the earliest-seen of those posts is kept:
/// that scan into `earliest`, the post's number into `post`. False (outputs
/// untouched) when the scan sees fewer than 2 post candidates, none of them
/// known from another scan, or the fit fails with more than one pair.
bool ReflectorMatch(ReflectorHandle *handle, Scan *const *scans, int index, int *earliest,
                    int16_t *post, PoseGauss *pose);

#endif
