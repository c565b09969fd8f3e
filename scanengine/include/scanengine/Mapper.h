#ifndef SCANENGINE_MAPPER_H
#define SCANENGINE_MAPPER_H

// The mapper: a sequence of laser scans, added one by one in log order,
// becomes a consistent set of registered scans. Each scan is placed by
// odometry and matched with its neighbours (chain building); loops are
// searched for and closed; the network of relative-pose links between scans
// is optimised globally (a sparse Cholesky solve) or relaxed one scan at a
// time (Kalman fusion).
//
// Memory grows with the number of scans and links, never with their square:
// the scan network is held as sorted adjacency lists per scan, the link
// table of the optimisation as sparse rows per node, and candidate pairs of
// a large window are found through a grid of scanner positions.

#include <cstdint>

#include "scanengine/Guidance.h"
#include "scanengine/MatchCache.h"
#include "scanengine/Pose.h"
#include "scanengine/PoseProb.h"
#include "scanengine/Reflector.h"
#include "scanengine/Scan.h"
#include "scanengine/ScanMatch.h"

/// Link states of the scan network.
enum NetState
{
  NetNone = 0,
  NetWeak = 1,
  NetStrong = 2, // a match with x, y variances below 10000 mm^2 and heading below (5 deg)^2
};

/// Node types of the chain.
enum NodeType
{
  NodePlain = 0,
  NodeLinkedOld = 1,  // linked to a scan far back in the chain
  NodeInLoop = 2,     // inside a closed loop
  NodeLinkedLoop = 3, // linked to a scan inside a closed loop
};

/// One link of a scan to another (both ends hold it).
struct NetLink
{
  int32_t other;
  uint8_t state;
};

/// The links of one scan, sorted by the other scan's position.
struct NetRow
{
  NetLink *links;
  int32_t count;
  int32_t room;
};

/// Positions with a map index of 0 or more, sorted once numbered.
struct ActiveSet
{
  int32_t *items;
  int32_t count;
  int32_t room;
};

/// The best reflector-post re-observation found by the link network.
struct ReflectorCandidate
{
  int32_t earliest; // scan the pose is relative to
  int32_t index;    // scan that re-observed the post
  int16_t post;
  PoseGauss pose; // scan `index` in the frame of scan `earliest`
};

/// Where a scan is: a compact copy of what the mapper's walks over all scans
/// read, kept as the mapper moves its scans.
struct ScanPlace
{
  Pose pose;
  Pose scanner; // the scanner's world pose
  double time;
  uint8_t guidance;
};

/// Receives the registered scans, their number and the current pose after
/// every step; flag 1, except after adding a scan, where it says whether the
/// whole map was turned onto the main direction.
typedef void (*MapperScansCallback)(Scan **scans, int n, const PoseGauss *current, int flag);
/// Asked, on the thread that runs the mapper, whether its caller wants the
/// step under way given up.
typedef bool (*MapperStopCheck)(void *user);

struct PendingOrder;

struct MapperHandle
{
  PoseProb *poseGrid; // not owned
  double localWindow; // scans that always belong to the neighbourhood
  double mainDirLengthSum;
  int16_t relaxIterations;
  double MinLoopProb;
  int32_t CPEMethod; // 0, 2 pose-graph optimisation; 1 Kalman relaxation
  MapperScansCallback scansCallback;
  PoseGauss prevRawPose; // the last added scan as logged
  Pose lastSearchPose;
  PoseGauss currentPose;
  PoseGauss patchPose;
  int32_t patchSize;
  int32_t mapEnd;
  int32_t scanCount;
  int32_t capacity;
  uint16_t *nodeTypes;
  double *freeLengths;       // shortest-path lengths (+infinity: not reached)
  int32_t *from;             // shortest-path predecessors
  double travelledSinceLoop; // mm
  double *mainDirLengths;
  uint8_t UseReflectorPostLoopClosing;
  Scan **scans; // the mapper's own copies, in log order
  int32_t firstActive;
  int32_t activeEnd;
  int32_t optEnd;           // optimisation end, always the active end
  int32_t *mapIndex;        // -1 outside the active set
  PoseGauss *deadReckoning; // odometry step from the previous scan
  double *mainDirs;         // relative to the heading; +infinity none
  double mainDir;           // the building's, +infinity none yet
  double MainDirMod;        // radians; 0 off
  double mainDirTolerance;
  MatchCache *matchCache;      // owned
  GuidanceHandle *guidance;    // owned, may be null
  ReflectorHandle *reflectors; // owned, may be null
  NetRow *network;             // one row per scan
  ActiveSet active;            // the positions whose map index is not -1
  ActiveSet reached;           // reached by the last shortest-path search
  uint8_t *marks;              // scratch marks per scan, all 0 between steps
  ScanPlace *places;           // per scan, mirrors the scans' poses
  int32_t placeChangedFrom;    // lowest scan whose heading changed since the last clustering
  double *clusterMean;         // running mean and weight of the first main-direction
  double *clusterWeight;       // cluster after each scan (valid below clusterValid)
  int32_t clusterValid;
  ReflectorCandidate reflectorCandidate;
  int32_t matchHits;         // bounds of the pairs a scan tries in a loop or
  int32_t matchMisses;       // registration window (MapperSetMatchBounds)
  MapperStopCheck stopCheck; // null: never asked
  void *stopUser;
  PendingOrder *pendingOrder; // owned: the order thread of a solve given up
};

/// Bounds for MapperSetMatchBounds that keep the intel log as accurate as
/// every pair does, with links few enough that a building passed many
/// times is solved in time near linear in its scans. A new mapper matches
/// every pair (both bounds 0); a mapping run takes these.
const int MAPPER_MATCH_HITS = 24;
const int MAPPER_MATCH_MISSES = 12;

/// Default covariance of a reset current pose: 100 mm, 100 mm, 1 degree.
extern const Matrix3 MapperDefaultCov;

/// The process-wide odometry error model used by chain building.
void MapperSetErrorModel(const OdoErrorModel *model);
void MapperGetErrorModel(OdoErrorModel *model);

MapperHandle *MapperNew();
/// Frees the handle; the scans too only when freeScans is set.
void MapperFree(MapperHandle *handle, bool freeScans);
void MapperSetCPEMethod(MapperHandle *handle, int method);
void MapperSetScanMatchFunc(MapperHandle *handle, ScanMatchFunc function, bool clearCache);
void MapperSetMatchLasers(MapperHandle *handle, int mode);
void MapperSetMinScanCoverage(MapperHandle *handle, double angle);
/// Factor applied to the covariance of every scan match the mapper keeps
/// (values of 0 or less are ignored).
void MapperSetMatchCovarianceScale(MapperHandle *handle, double scale);
/// Bounds the scan matching of a loop or registration window and of a scan
/// relaxed on its own, where a place passed many times makes a scan the
/// candidate of many others: the scan tries its partners nearest first (its
/// chain neighbours always) until it has `hits` successful matches or
/// `misses` failed ones in a row. 0 lifts a bound; with both 0 every pair
/// is matched. A window where no scan reaches a bound gets the same result
/// either way.
void MapperSetMatchBounds(MapperHandle *handle, int hits, int misses);
/// Threads the pair matches of a window are computed on, the caller
/// included; 0 (the default) takes the machine's cores less one. The results do not
/// depend on it.
void MapperSetMatchThreads(MapperHandle *handle, int threads);
void MapperSetLocalWindow(MapperHandle *handle, int16_t count);
void MapperSetMainDirMod(MapperHandle *handle, double mod);
bool MapperUseGuidanceLines(MapperHandle *handle, bool on);
bool MapperUseReflectorPosts(MapperHandle *handle, bool on);
void MapperSetReflectorPostLoopClosing(MapperHandle *handle, bool on);
void MapperSetPoseProb(MapperHandle *handle, PoseProb *grid);
void MapperSetMinLoopProb(MapperHandle *handle, double p);
void MapperSetScansCallback(MapperHandle *handle, MapperScansCallback callback);
GuidanceHandle *MapperGetGuidance(MapperHandle *handle);
ReflectorHandle *MapperGetReflectors(MapperHandle *handle);
/// Adds the next scan of the log (the mapper keeps a copy).
bool MapperAddScan(MapperHandle *handle, const Scan *scan);
/// Final registration of all scans.
bool MapperRegister(MapperHandle *handle);
/// The check a registration asks between its pieces of work (a block of
/// pair matches, a solve of the pose graph): once it says stop, the
/// registration ends at once, false, the scans where the last finished
/// solve left them. Null takes it away.
void MapperSetStopCheck(MapperHandle *handle, MapperStopCheck check, void *user);
/// Whether the mapper's stop check says stop (false without one).
bool MapperStopWanted(const MapperHandle *handle);
void MapperPrintCacheStats(MapperHandle *handle);

// ---- the scan network ----

/// State of the link between scans i and j (either order); 0 none.
uint8_t NetLinkState(const MapperHandle *mapper, int i, int j);
/// Sets it (0 removes); false when out of memory.
bool NetSetLink(MapperHandle *mapper, int i, int j, uint8_t state);

// ---- link table of the optimisation ----

struct LinkRef
{
  int32_t other;
  PoseGauss *cell; // owned by the table, held by both nodes
};

struct LinkNode
{
  LinkRef *refs; // sorted by `other`
  int32_t count;
  int32_t room;
};

/// Measured links between nodes: cell (row, col), col <= row, is the pose of
/// node `row` in the frame of node `col`.
struct LinkTable
{
  int32_t n;
  LinkNode *nodes;
};

LinkTable *LinkTableNew(int n);
void LinkTableFree(LinkTable *table, int n);
/// Cell (max(a, b), min(a, b)); null when empty.
PoseGauss *LinkTableGet(const LinkTable *table, int a, int b);
/// Takes the cell out (the caller owns it); null when empty.
PoseGauss *LinkTableTake(LinkTable *table, int a, int b);
/// Stores an owned cell into an empty place; false when out of memory (the
/// cell is then freed).
bool LinkTablePut(LinkTable *table, int a, int b, PoseGauss *cell);
/// Adds a measurement of node `row` in the frame of node `col`: a new cell,
/// or fused into the cell when it agrees (else dropped). False when out of
/// memory.
bool LinkAdd(LinkTable *table, int col, int row, const PoseGauss *meas);

// ---- link construction, pruning and merging ----

void NetInitNodes(Scan *const *scans, int first, int end, const int32_t *mapIndex, Pose *poses,
                  int32_t *markers);
void NetRenumber(MapperHandle *mapper);
bool NetAddOdoAndMatchLinks(MapperHandle *mapper, LinkTable *table, int32_t *mapIndex,
                            bool cachedOnly);
bool NetAddReflectorLinks(MapperHandle *mapper, LinkTable *table, int32_t *mapIndex, bool refresh);
bool NetAddGuidanceLinks(MapperHandle *mapper, LinkTable *table, int32_t *mapIndex, bool refresh);
bool NetAddMainDirLinks(MapperHandle *mapper, LinkTable *table, int32_t *mapIndex);
bool NetPruneLinks(MapperHandle *mapper, LinkTable *table, int nodeCount, int32_t *mapIndex);
void NetFixStrongLinks(LinkTable *table, int start, int end, int32_t *mapIndex, Pose *nodePoses,
                       int32_t *markers);
void NetMergeNodes(LinkTable *table, int start, int end, int32_t *mapIndex, Pose *nodePoses,
                   int32_t *markers, int i, int j);

// ---- global optimisation ----

bool NetOptimize(MapperHandle *mapper, int rounds, int iterations, bool cachedOnly, bool refresh);
void LinkLinearize(const Pose *A, const Pose *B, const PoseGauss *link, PoseGauss *out);
bool NetLinearize(const Pose *nodePoses, const LinkTable *table, int first, int end,
                  const int32_t *mapIndex, LinkTable *linTable);
bool NetSparseSolve(Pose *nodePoses, int first, int end, const int32_t *mapIndex,
                    const LinkTable *linTable, bool *changed);
void NetApplyNodes(Scan **scans, int first, int end, const Pose *nodePoses, const int32_t *markers);
/// The same for the scans of [from, end) only, of a window starting at `first`.
void NetApplyNodes(Scan **scans, int from, int end, int first, const Pose *nodePoses,
                   const int32_t *markers);

// ---- Kalman relaxation ----

bool KalmanRelaxScan(MapperHandle *mapper, int i);
bool KalmanRelax(MapperHandle *mapper, int maxRounds, double maxDist, double maxHead);
bool KalmanRelaxLoop(MapperHandle *mapper, const int32_t *matches, int count, uint16_t *nodeTypes);

// ---- chain, loop search and loop closing ----

/// Room for one more scan in every per-scan array.
bool MapperGrow(MapperHandle *mapper);
/// Main-direction estimate of the new scan (position scanCount) and the
/// turn of the whole map onto the building's main direction; whether it
/// turned.
bool MapperMainDirCorrect(MapperHandle *mapper, Scan *scan);
/// Appends a copy of the scan, places it and optimises; loopLink receives
/// whether it was linked to an old part of the chain.
bool MapperAddChain(MapperHandle *mapper, const Scan *scan, bool *loopLink);
bool MapperSearchLoop(MapperHandle *mapper);
int MapperMatchPatch(MapperHandle *mapper, double length);
/// Clamps the variances to the maxima; how many were clamped.
int CovarianceClamp(Matrix3 *cov, const Matrix3 *max);
bool MapperCheckLoop(MapperHandle *mapper, bool searched);
bool MapperCloseLoopAtPose(MapperHandle *mapper, const PoseGauss *pose);
bool MapperAddLoopLinks(MapperHandle *mapper, int start, int count, const int32_t *map,
                        const PoseGauss *poses);
bool MapperCloseLoop(MapperHandle *mapper, int start, int count, const int32_t *map, int post);
bool MapperExtendLinks(MapperHandle *mapper, int index, int below, int *nearest);
/// Shortest paths over the network from `from` (Dijkstra, edge length the
/// distance between scanners), up to `limit`; unreached scans keep
/// +infinity. With `reached` only the entries it lists (those of the last
/// search) are reset first, and it then lists the scans reached; without
/// it all `count` entries are reset.
void MapperShortestPaths(Scan *const *scans, const NetRow *network, int count, int from,
                         double *distances, int32_t *predecessors, double limit,
                         ActiveSet *reached);

#endif
