#ifndef SCANENGINE_SCANMATCH_H
#define SCANENGINE_SCANMATCH_H

// Scan matching: the pose of a data scan in the frame of a model scan, from
// the scans as they are placed. The point matcher pairs points (closest point
// and matching range); the line matcher pairs the data scan's line points
// with the model scan's lines. ScanMatchAuto, the mapper's scan-match
// function, picks one of them by how much of both scans lies on lines.

#include "scanengine/LineScan.h"
#include "scanengine/Pose.h"
#include "scanengine/Scan.h"
#include "scanengine/ScanFilter.h"

/// Result codes of the matchers.
enum ScanMatchCode
{
  ScanMatchOk = 0,
  ScanMatchNoMemory = 1, // out of memory, or no line scan
  ScanMatchMissingScan = 2,
  ScanMatchTooFewPoints = 4, // too few points, or too few found a partner
  ScanMatchFitFailed = 5,    // a least-squares fit failed
  ScanMatchNoInverse = 6,    // the information matrix could not be inverted
  ScanMatchNegativeVariance = 7,
  ScanMatchSingular = 8,    // singular normal equations
  ScanMatchUncertain = 13,  // heading variance above (10 degrees)^2
  ScanMatchDegenerate = 14, // the pairs do not constrain both directions
};

/// A scan-match function: the pose of `data` in the frame of `model` with
/// its covariance into `result` (may be null) and a score (smaller is
/// better, may be null); 0 or a ScanMatchCode.
typedef int (*ScanMatchFunc)(Scan *model, Scan *data, PoseGauss *result, double *score);

// ---- point matcher ----

/// The point matcher; works on copies (the scans are not changed). The score
/// is the squared residual of the median pair.
int ScanMatchPoints(Scan *model, Scan *data, PoseGauss *result, double *score);
/// The iterations on prepared copies: `data` and `model` are reduced copies
/// (their bearings and ranges are rewritten), `work` has room for data's
/// points, the pair lists for max(model, data) points each.
int PointMatchIterate(Scan *model, Scan *data, Scan *work, PointPair *closePairs,
                      PointPair *rangePairs, PoseGauss *result, double *score);
/// One iteration: correspondences by both rules within the bearing window,
/// then the least-squares step (rotation dth about work's position, then the
/// shift). The model's points are sorted by bearing here.
int PointMatchStep(Scan *model, Scan *work, PointPair *closePairs, PointPair *rangePairs,
                   double window, double maxDist, int *closeCount, int *rangeCount, double *dx,
                   double *dy, double *dth);
/// Whether the data points of the pairs spread in both directions.
bool PairsWellConditioned(const PointPair *pairs, int n);
/// Covariance (about the world origin) and median score of the final pairs
/// (sorted by distance).
int PointMatchCovariance(const PointPair *pairs, int n, Matrix3 *cov, double *score);

// ---- line matcher ----

/// One data point paired with its nearest model line.
struct CoxPair
{
  int point;   // index in the work scan
  int line;    // model line
  double dist; // distance to the line's segment, mm
  double qx;   // nearest point of the segment
  double qy;
};

/// What one line match works with.
struct CoxContext
{
  Scan *model;
  LineScan *modelLines;
  Scan *data;
  LineScan *dataLines;
  Scan *reduced;      // the data's line points, thinned
  Scan *work;         // the reduced points, moved
  CoxPair *pairs;     // room for reduced count + 1
  bool ownModelLines; // the line scans the context extracted itself
  bool ownDataLines;
  double turned;  // heading already applied to the work points (radians)
  Matrix3 normal; // normal equations of the last iteration
  double sigma2;  // residual variance of the last iteration
  double score;
};

/// The matcher for the lines of a scan pair; picks ScanMatchCox when both
/// scans lie mostly (more than half their outline) on lines, else
/// ScanMatchPoints.
int ScanMatchAuto(Scan *model, Scan *data, PoseGauss *result, double *score);
int ScanMatchWithLines(Scan *model, Scan *data, LineScan *modelLines, LineScan *dataLines,
                       PoseGauss *result, double *score);
/// The line matcher; a missing line scan is extracted (kind 1).
int ScanMatchCox(Scan *model, LineScan *modelLines, Scan *data, LineScan *dataLines,
                 PoseGauss *result, double *score);
int CoxSetup(CoxContext *context, Scan *model, LineScan *modelLines, Scan *data,
             LineScan *dataLines);
/// Frees what the context made.
void CoxFree(CoxContext *context);
int CoxIterate(CoxContext *context, PoseGauss *result, double *score);
/// Pairs every work point with its nearest model line; the count.
int CoxCorrespondences(CoxContext *context, const Scan *work);
/// One least-squares iteration: the step (rotation dth about the data
/// scan's position, then the shift).
int CoxStep(CoxContext *context, int iteration, double *dx, double *dy, double *dth);
/// The translation of the 2x2 normal equations [[a, b], [b, c]] t = r; a
/// weakly constrained direction is left unchanged. False when nothing is
/// constrained.
bool CoxSolveTranslation(double a, double b, double c, double r0, double r1, double *tx,
                         double *ty);
int CoxCovariance(CoxContext *context, Matrix3 *cov);

#endif
