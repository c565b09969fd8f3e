#include "scanengine/Pose.h"

#include "SgInternal.h"
#include "scanengine/SgRuntime.h"

#include <cmath>
#include <cstdio>
#include <limits>

const Pose PoseZero = {0, 0, 0};
const PoseGauss PoseGaussZero = {{0, 0, 0}, {{0, 0, 0, 0, 0, 0, 0, 0, 0}}};
const Matrix3 Matrix3Zero = {{0, 0, 0, 0, 0, 0, 0, 0, 0}};

namespace
{

using sg::INF;

// a * b * c' for 3x3 matrices (c transposed), into a fresh result.
Matrix3 mulABCt(const Matrix3 &a, const Matrix3 &b, const Matrix3 &c)
{
  Matrix3 ab;
  Matrix3Mul(&a, &b, &ab);
  Matrix3 ct;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      ct.m[i * 3 + j] = c.m[j * 3 + i];
  Matrix3 out;
  Matrix3Mul(&ab, &ct, &out);
  return out;
}

Matrix3 rotation(double th)
{
  double c = cos(th), s = sin(th);
  return Matrix3{{c, -s, 0, s, c, 0, 0, 0, 1}};
}

Matrix3 transposed(const Matrix3 &a)
{
  Matrix3 t;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      t.m[i * 3 + j] = a.m[j * 3 + i];
  return t;
}

Matrix3 sub(const Matrix3 &a, const Matrix3 &b)
{
  Matrix3 out;
  for (int i = 0; i < 9; ++i)
    out.m[i] = a.m[i] - b.m[i];
  return out;
}

const Pose &orZero(const Pose *p)
{
  return p != nullptr ? *p : PoseZero;
}

} // namespace

void Matrix3Symmetrize(Matrix3 *m)
{
  if (m == nullptr)
    return;
  m->m[3] = m->m[1];
  m->m[6] = m->m[2];
  m->m[7] = m->m[5];
}

void PoseDiff(const Pose *origin, const Pose *target, Pose *out)
{
  if (target == nullptr || out == nullptr)
    return;
  const Pose &o = orZero(origin);
  double dx = target->x - o.x, dy = target->y - o.y;
  double c = cos(o.th), s = sin(o.th);
  double th = NormAngle(target->th - o.th);
  out->x = dx * c + dy * s;
  out->y = -dx * s + dy * c;
  out->th = th;
}

void PoseAdd(const Pose *base, const Pose *rel, Pose *out)
{
  if (rel == nullptr || out == nullptr)
    return;
  const Pose &b = orZero(base);
  double c = cos(b.th), s = sin(b.th);
  double x = b.x + rel->x * c - rel->y * s;
  double y = b.y + rel->x * s + rel->y * c;
  double th = NormAngle(b.th + rel->th);
  out->x = x;
  out->y = y;
  out->th = th;
}

void PoseRotateAbout(Pose *pose, double angle, double cx, double cy)
{
  if (pose == nullptr)
    return;
  double c = cos(angle), s = sin(angle);
  double x = pose->x - cx, y = pose->y - cy;
  pose->x = x * c - y * s + cx;
  pose->y = x * s + y * c + cy;
  pose->th += angle;
}

double PoseMahalanobis(const Pose *a, const Matrix3 *M, const Pose *b)
{
  if (M == nullptr || b == nullptr)
    return INF;
  const Pose &p = orZero(a);
  double d[3] = {p.x - b->x, p.y - b->y, NormAngle(p.th - b->th)};
  double sum = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      sum += d[i] * M->m[i * 3 + j] * d[j];
  return sum;
}

double PoseGaussMahalanobis(const PoseGauss *a, const PoseGauss *b)
{
  if (a == nullptr || b == nullptr)
    return INF;
  Matrix3 M = a->cov;
  if (!Matrix3Inverse(&M))
    return INF;
  Matrix3Symmetrize(&M);
  return PoseMahalanobis(&a->pose, &M, &b->pose);
}

double PoseGaussMahalanobisSum(const PoseGauss *a, const PoseGauss *b)
{
  if (a == nullptr || b == nullptr)
    return INF;
  Matrix3 M;
  Matrix3Add(&a->cov, &b->cov, &M);
  if (!Matrix3Inverse(&M))
    return INF;
  Matrix3Symmetrize(&M);
  return PoseMahalanobis(&a->pose, &M, &b->pose);
}

void PoseGaussDiff(const PoseGauss *origin, const PoseGauss *target, PoseGauss *out)
{
  if (target == nullptr || out == nullptr)
    return;
  const PoseGauss &o = origin != nullptr ? *origin : PoseGaussZero;
  Matrix3 J{{1, 0, -(target->pose.y - o.pose.y), 0, 1, target->pose.x - o.pose.x, 0, 0, 1}};
  Matrix3 R = rotation(o.pose.th);
  Matrix3 inner = sub(target->cov, mulABCt(J, o.cov, J));
  Matrix3 Rt = transposed(R);
  Matrix3 tmp, cov;
  Matrix3Mul(&Rt, &inner, &tmp);
  Matrix3Mul(&tmp, &R, &cov);
  Pose p;
  PoseDiff(&o.pose, &target->pose, &p);
  out->pose = p;
  out->cov = cov;
  Matrix3Symmetrize(&out->cov);
}

void PoseGaussAdd(const PoseGauss *base, const PoseGauss *rel, PoseGauss *out)
{
  if (rel == nullptr || out == nullptr)
    return;
  const PoseGauss &b = base != nullptr ? *base : PoseGaussZero;
  Pose p;
  PoseAdd(&b.pose, &rel->pose, &p);
  Matrix3 J{{1, 0, -(p.y - b.pose.y), 0, 1, p.x - b.pose.x, 0, 0, 1}};
  Matrix3 R = rotation(b.pose.th);
  Matrix3 a = mulABCt(J, b.cov, J);
  Matrix3 c = mulABCt(R, rel->cov, R);
  out->pose = p;
  Matrix3Add(&a, &c, &out->cov);
  Matrix3Symmetrize(&out->cov);
}

void PoseGaussChangeFrame(PoseGauss *pg, const Pose *oldFrame, const Pose *newFrame)
{
  if (pg == nullptr)
    return;
  PoseGauss f = PoseGaussZero;
  PoseDiff(&orZero(newFrame), &orZero(oldFrame), &f.pose);
  PoseGaussAdd(&f, pg, pg);
}

void PoseGaussInverse(PoseGauss *pg)
{
  if (pg == nullptr)
    return;
  PoseGauss origin = PoseGaussZero;
  origin.pose = pg->pose;
  PoseGauss target = PoseGaussZero;
  target.cov = pg->cov;
  PoseGaussDiff(&origin, &target, pg);
}

void PoseGaussRotateAbout(PoseGauss *pg, double angle, double cx, double cy)
{
  if (pg == nullptr)
    return;
  PoseRotateAbout(&pg->pose, angle, cx, cy);
  Matrix3 R = rotation(angle);
  pg->cov = mulABCt(R, pg->cov, R);
  Matrix3Symmetrize(&pg->cov);
}

void PoseGaussMove(PoseGauss *pg, const OdoStep *step, const OdoErrorModel *model)
{
  if (pg == nullptr || step == nullptr)
    return;
  double phi = pg->pose.th + step->turn;
  double c = cos(phi), s = sin(phi);
  pg->pose.x += step->distance * c;
  pg->pose.y += step->distance * s;
  pg->pose.th = NormAngle(pg->pose.th + step->rotation);

  Matrix3 J{{1, 0, -step->distance * s, 0, 1, step->distance * c, 0, 0, 1}};
  pg->cov = mulABCt(J, pg->cov, J);
  if (model != nullptr)
  {
    double d = fabs(step->distance), r = fabs(step->rotation);
    double headingNoise = r * model->TurnError + d * model->DriftError;
    if (model->UseGyroErrorModel != 0)
      headingNoise = fmin(headingNoise, step->time * model->GyroError);
    Matrix3 Q{{d * model->DistError, 0, 0, 0, d * model->ShiftError, 0, 0, 0, headingNoise}};
    Matrix3 R = rotation(phi);
    Matrix3 noise = mulABCt(R, Q, R);
    Matrix3Add(&pg->cov, &noise, &pg->cov);
  }
  Matrix3Symmetrize(&pg->cov);
}

void PoseGaussMoveTo(PoseGauss *pg, const Pose *from, const Pose *to, double time,
                     const OdoErrorModel *model)
{
  if (pg == nullptr || from == nullptr || to == nullptr)
    return;
  OdoStep step;
  step.turn = NormAngle(atan2(to->y - from->y, to->x - from->x) - from->th);
  step.distance = hypot(to->x - from->x, to->y - from->y);
  step.rotation = NormAngle(to->th - from->th);
  step.time = time;
  PoseGaussMove(pg, &step, model);
}

bool PoseInverseKalmanFuse(const Pose *p1, const Matrix3 *M1, const Pose *p2, const Matrix3 *M2,
                           PoseGauss *out)
{
  if (M1 == nullptr || p2 == nullptr || M2 == nullptr || out == nullptr)
    return false;
  const Pose &a = orZero(p1);
  double th1 = NormAngle(a.th);
  double delta = NormAngle(p2->th - th1);
  if (fabs(delta) > M_PI / 6)
  {
    fprintf(stderr, "PoseInverseKalmanFuse: incompatible observations!\n");
    fprintf(stderr, "(%.1f, %.1f, %.1f deg) and (%.1f, %.1f, %.1f deg)\n", a.x, a.y,
            th1 * 180 / M_PI, p2->x, p2->y, (th1 + delta) * 180 / M_PI);
  }
  Matrix3 Q;
  Matrix3Add(M1, M2, &Q);
  if (!Matrix3Inverse(&Q))
  {
    fprintf(stderr, "PoseInverseKalmanFuse: problem inverting m3!\n");
    return false;
  }
  double u1[3] = {a.x, a.y, 0};
  double u2[3] = {p2->x, p2->y, delta};
  double v[3];
  for (int i = 0; i < 3; ++i)
  {
    v[i] = 0;
    for (int j = 0; j < 3; ++j)
      v[i] += M1->m[i * 3 + j] * u1[j] + M2->m[i * 3 + j] * u2[j];
  }
  const double *q = Q.m;
  Pose p;
  p.x = q[0] * v[0] + q[1] * v[1] + q[2] * v[2];
  p.y = q[1] * v[0] + q[4] * v[1] + q[5] * v[2];
  p.th = NormAngle(q[2] * v[0] + q[5] * v[1] + q[8] * v[2] + th1);
  out->pose = p;
  out->cov = Q;
  Matrix3Symmetrize(&out->cov);
  return true;
}

bool PoseGaussKalmanFuse(const PoseGauss *a, const PoseGauss *b, PoseGauss *out)
{
  if (a == nullptr || b == nullptr || out == nullptr)
    return false;
  if (fabs(Matrix3Det(&a->cov)) < 1e-16)
  {
    fprintf(stderr, "PoseGaussKalmanFuse: m1 near zero!\n");
    *out = *a;
    return true;
  }
  if (fabs(Matrix3Det(&b->cov)) < 1e-16)
  {
    fprintf(stderr, "PoseGaussKalmanFuse: m2 near zero!\n");
    *out = *b;
    return true;
  }
  Matrix3 ia = a->cov;
  if (!Matrix3Inverse(&ia))
  {
    fprintf(stderr, "PoseGaussKalmanFuse: problem inverting m1!\n");
    *out = *b;
    return true;
  }
  Matrix3 ib = b->cov;
  if (!Matrix3Inverse(&ib))
  {
    fprintf(stderr, "PoseGaussKalmanFuse: problem inverting m2!\n");
    *out = *a;
    return true;
  }
  Matrix3Symmetrize(&ia);
  Matrix3Symmetrize(&ib);
  Pose pa = a->pose, pb = b->pose; // out may be a or b
  return PoseInverseKalmanFuse(&pa, &ia, &pb, &ib, out);
}

void GetEllipseParams(double sxx, double sxy, double syx, double syy, double *major, double *minor,
                      double *angle)
{
  double disc = 0.25 * (sxx - syy) * (sxx - syy) + sxy * syx;
  double e = 0;
  if (disc > 0)
    e = sqrt(disc);
  else if (disc < -1e-8)
    fprintf(stderr, "GetEllipseParams(%g %g %g %g): det (%g) < 0!\n", sxx, sxy, syx, syy, disc);
  double l1 = 0.5 * (sxx + syy) + e;
  if (l1 < 0)
  {
    fprintf(stderr, "GetEllipseParams(%g %g %g %g): lambda1 (%g) < 0!\n", sxx, sxy, syx, syy, l1);
    l1 = 0;
  }
  double l2 = 0.5 * (sxx + syy) - e;
  if (l2 < 0)
  {
    fprintf(stderr, "GetEllipseParams(%g %g %g %g): lambda2 (%g) < 0!\n", sxx, sxy, syx, syy, l2);
    l2 = 0;
  }
  if (major != nullptr)
    *major = sqrt(l1);
  if (minor != nullptr)
    *minor = sqrt(l2);
  if (angle != nullptr)
    *angle = atan2(l1 - sxx, sxy);
}

double Matrix3Det(const Matrix3 *m)
{
  if (m == nullptr)
    return 0;
  const double *a = m->m;
  return a[0] * a[4] * a[8] + a[1] * a[5] * a[6] + a[2] * a[3] * a[7] - a[2] * a[4] * a[6] -
         a[1] * a[3] * a[8] - a[0] * a[5] * a[7];
}

namespace
{

bool allFinite(const Matrix3 &m)
{
  for (double v : m.m)
    if (!std::isfinite(v))
      return false;
  return true;
}

bool failInverse(Matrix3 *m, const char *format, double det)
{
  printf(format, det);
  *m = Matrix3Zero;
  return false;
}

} // namespace

bool Matrix3Inverse(Matrix3 *m)
{
  if (m == nullptr)
    return false;
  double det = Matrix3Det(m);
  double *a = m->m;
  if (fabs(det) < 1e-16)
  {
    // Near-singular: taken as diagonal. A zero diagonal element has no
    // reciprocal; that is reported rather than handed on as an infinity.
    Matrix3 d = Matrix3Zero;
    d.m[0] = 1 / a[0];
    d.m[4] = 1 / a[4];
    d.m[8] = 1 / a[8];
    if (!allFinite(d))
      return failInverse(m, "Matrix3Inverse: singular matrix, det = %g\n", det);
    *m = d;
    return true;
  }
  if (!std::isfinite(det))
    return failInverse(m, "Matrix3Inverse: det = %g\n", det);
  Matrix3 inv{{(a[4] * a[8] - a[5] * a[7]) / det, (a[2] * a[7] - a[1] * a[8]) / det,
               (a[1] * a[5] - a[2] * a[4]) / det, (a[5] * a[6] - a[3] * a[8]) / det,
               (a[0] * a[8] - a[2] * a[6]) / det, (a[2] * a[3] - a[0] * a[5]) / det,
               (a[3] * a[7] - a[4] * a[6]) / det, (a[1] * a[6] - a[0] * a[7]) / det,
               (a[0] * a[4] - a[1] * a[3]) / det}};
  if (!allFinite(inv))
    return failInverse(m, "Matrix3Inverse: det = %g\n", det);
  *m = inv;
  return true;
}

void Matrix3Add(const Matrix3 *a, const Matrix3 *b, Matrix3 *out)
{
  if (b == nullptr || out == nullptr)
    return;
  const Matrix3 &x = a != nullptr ? *a : Matrix3Zero;
  for (int i = 0; i < 9; ++i)
    out->m[i] = x.m[i] + b->m[i];
}

void Matrix3Mul(const Matrix3 *a, const Matrix3 *b, Matrix3 *out)
{
  if (b == nullptr || out == nullptr)
    return;
  const Matrix3 &x = a != nullptr ? *a : Matrix3Zero;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
    {
      double s = 0;
      for (int k = 0; k < 3; ++k)
        s += x.m[i * 3 + k] * b->m[k * 3 + j];
      out->m[i * 3 + j] = s;
    }
}
