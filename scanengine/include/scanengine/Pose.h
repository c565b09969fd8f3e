#ifndef SCANENGINE_POSE_H
#define SCANENGINE_POSE_H

// Poses with covariances: relative pose, compounding, inversion, change of
// frame, odometry propagation, Mahalanobis distances, Kalman fusion, error
// ellipses and 3x3 matrices. Millimetres and radians; caller-owned records;
// every covariance written is made exactly symmetric (upper -> lower).

/// x, y in mm, heading th in radians.
struct Pose
{
  double x;
  double y;
  double th;
};

/// Row-major 3x3 matrix.
struct Matrix3
{
  double m[9];
};

/// A pose followed by its covariance (twelve doubles). Passing
/// &pg.pose wherever a Pose is wanted reads the same three values.
struct PoseGauss
{
  Pose pose;
  Matrix3 cov;
};

/// Odometry error model (variances per mm travelled, per radian turned, per
/// second).
struct OdoErrorModel
{
  double DistError;
  double ShiftError;
  double TurnError;
  double DriftError;
  double GyroError;
  int UseGyroErrorModel;
};

/// One odometry motion: direction of travel relative to the heading (rad),
/// distance (mm), change of heading (rad), elapsed time (s).
struct OdoStep
{
  double turn;
  double distance;
  double rotation;
  double time;
};

extern const Pose PoseZero;
extern const PoseGauss PoseGaussZero;
extern const Matrix3 Matrix3Zero;

void PoseDiff(const Pose *origin, const Pose *target, Pose *out);
void PoseAdd(const Pose *base, const Pose *rel, Pose *out);
void PoseRotateAbout(Pose *pose, double angle, double cx, double cy);
/// d' M d with d the difference a - b (heading normalised); +infinity when
/// M or b is null.
double PoseMahalanobis(const Pose *a, const Matrix3 *M, const Pose *b);
/// Under the inverse of a's covariance; +infinity when it cannot be
/// inverted or b is null.
double PoseGaussMahalanobis(const PoseGauss *a, const PoseGauss *b);
/// Under the inverse of the sum of both covariances (two estimates agree
/// when this is below 9).
double PoseGaussMahalanobisSum(const PoseGauss *a, const PoseGauss *b);
void PoseGaussDiff(const PoseGauss *origin, const PoseGauss *target, PoseGauss *out);
void PoseGaussAdd(const PoseGauss *base, const PoseGauss *rel, PoseGauss *out);
void PoseGaussChangeFrame(PoseGauss *pg, const Pose *oldFrame, const Pose *newFrame);
void PoseGaussInverse(PoseGauss *pg);
void PoseGaussRotateAbout(PoseGauss *pg, double angle, double cx, double cy);
void PoseGaussMove(PoseGauss *pg, const OdoStep *step, const OdoErrorModel *model);
void PoseGaussMoveTo(PoseGauss *pg, const Pose *from, const Pose *to, double time,
                     const OdoErrorModel *model);
/// Fuses two estimates given with information matrices; false when an
/// argument is null or M1 + M2 cannot be inverted (out untouched).
bool PoseInverseKalmanFuse(const Pose *p1, const Matrix3 *M1, const Pose *p2, const Matrix3 *M2,
                           PoseGauss *out);
/// Fuses two estimates; an almost certain one (near-singular covariance)
/// wins outright, one that cannot be inverted is dropped.
bool PoseGaussKalmanFuse(const PoseGauss *a, const PoseGauss *b, PoseGauss *out);
void GetEllipseParams(double sxx, double sxy, double syx, double syy, double *major, double *minor,
                      double *angle);
double Matrix3Det(const Matrix3 *m);
/// Inverts in place. A matrix with |det| < 1e-16 is taken as diagonal
/// (reciprocals of the diagonal). False, with a message and m zeroed, when
/// the result would not be finite (a NaN, an overflow, or a zero diagonal
/// element of a near-singular matrix).
bool Matrix3Inverse(Matrix3 *m);
void Matrix3Add(const Matrix3 *a, const Matrix3 *b, Matrix3 *out);
/// out must not be a or b.
void Matrix3Mul(const Matrix3 *a, const Matrix3 *b, Matrix3 *out);
/// Lower triangle := upper triangle.
void Matrix3Symmetrize(Matrix3 *m);

#endif
