#include "ScanTestUtil.h"

#include <cmath>
#include <random>

using namespace scantest;

namespace
{

void expectPose(const Pose &got, const Pose &want, double tol = 1e-6)
{
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(NormAngle(got.th - want.th), 0, 1e-9);
}

void expectMatrix(const Matrix3 &got, const Matrix3 &want, double tol)
{
  for (int i = 0; i < 9; ++i)
    EXPECT_NEAR(got.m[i], want.m[i], tol) << "element " << i;
}

Matrix3 diag(double a, double b, double c)
{
  return Matrix3{{a, 0, 0, 0, b, 0, 0, 0, c}};
}

// Random poses and covariances (symmetric, positive definite).
struct Random
{
  std::mt19937 rng{20240611};
  double uniform(double lo, double hi)
  {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  }
  Pose pose() { return Pose{uniform(-50000, 50000), uniform(-50000, 50000), uniform(-M_PI, M_PI)}; }
  Matrix3 cov()
  {
    Matrix3 a;
    for (double &v : a.m)
      v = uniform(-1, 1);
    double scale[3] = {uniform(10, 300), uniform(10, 300), uniform(0.001, 0.1)};
    Matrix3 c;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
      {
        double s = 0;
        for (int k = 0; k < 3; ++k)
          s += a.m[i * 3 + k] * a.m[j * 3 + k];
        c.m[i * 3 + j] = s * scale[i] * scale[j] + (i == j ? scale[i] * scale[i] : 0);
      }
    return c;
  }
  PoseGauss poseGauss() { return PoseGauss{pose(), cov()}; }
};

TEST(PoseAlgebra, IdentitiesOnRandomPoses)
{
  Random r;
  for (int i = 0; i < 1000; ++i)
  {
    Pose p = r.pose(), q = r.pose();
    Pose d, back, zero;
    PoseDiff(&p, &p, &zero);
    expectPose(zero, PoseZero, 1e-9);
    PoseDiff(&p, &q, &d);
    PoseAdd(&p, &d, &back);
    expectPose(back, q);
    // In place.
    Pose inPlace = q;
    PoseDiff(&p, &inPlace, &inPlace);
    expectPose(inPlace, d, 1e-9);

    PoseGauss o = r.poseGauss(), rel = r.poseGauss(), t, undone;
    PoseGaussAdd(&o, &rel, &t);
    PoseGaussDiff(&o, &t, &undone);
    expectPose(undone.pose, rel.pose);
    expectMatrix(undone.cov, rel.cov, 1e-6 * (1 + fabs(rel.cov.m[0]) + fabs(rel.cov.m[4])));
    EXPECT_EQ(t.cov.m[3], t.cov.m[1]);
    EXPECT_EQ(t.cov.m[6], t.cov.m[2]);
    EXPECT_EQ(t.cov.m[7], t.cov.m[5]);

    PoseGauss twice = o;
    PoseGaussInverse(&twice);
    PoseGaussInverse(&twice);
    expectPose(twice.pose, o.pose);
    expectMatrix(twice.cov, o.cov, 1e-6 * (1 + fabs(o.cov.m[0])));

    // To another frame and back.
    Pose f1 = r.pose(), f2 = r.pose();
    PoseGauss moved = o;
    PoseGaussChangeFrame(&moved, &f1, &f2);
    PoseGaussChangeFrame(&moved, &f2, &f1);
    expectPose(moved.pose, o.pose, 1e-5);
    expectMatrix(moved.cov, o.cov, 1e-6 * (1 + fabs(o.cov.m[0])));
  }
}

TEST(PoseAlgebra, KnownValues)
{
  Pose base = {1000, 2000, M_PI / 2}, rel = {100, 0, M_PI / 2}, out;
  PoseAdd(&base, &rel, &out);
  expectPose(out, Pose{1000, 2100, M_PI});
  EXPECT_NEAR(out.th, -M_PI, 1e-12); // normalised: pi becomes -pi

  PoseGauss pg = {{300, 0, 0.5}, diag(100, 400, 0.01)};
  PoseGaussInverse(&pg);
  expectPose(pg.pose, Pose{-300 * cos(0.5), 300 * sin(0.5), -0.5}, 1e-9);

  Pose p = {10, 0, 3};
  PoseRotateAbout(&p, 1, 0, 0);
  EXPECT_NEAR(p.th, 4, 1e-12); // not wrapped
  EXPECT_NEAR(p.x, 10 * cos(1), 1e-9);

  PoseGauss rot = {{0, 0, 0}, diag(400, 100, 0.01)};
  PoseGaussRotateAbout(&rot, M_PI / 2, 0, 0);
  expectMatrix(rot.cov, diag(100, 400, 0.01), 1e-9);

  // Null outputs and frames.
  PoseAdd(&base, nullptr, &out);
  PoseDiff(&base, &rel, nullptr);
  PoseGauss frameless = {{5, 6, 0.1}, diag(1, 1, 1)};
  PoseGaussChangeFrame(&frameless, nullptr, nullptr);
  expectPose(frameless.pose, Pose{5, 6, 0.1}, 1e-12);
}

TEST(PoseAlgebra, OdometryPropagation)
{
  // No model and no distance: only the heading turns.
  PoseGauss pg = {{100, 200, 0.3}, {{4, 1, 0.5, 9, 9, 0.25, 9, 9, 0.01}}};
  OdoStep turn = {0.2, 0, 0.4, 1};
  PoseGaussMove(&pg, &turn, nullptr);
  expectPose(pg.pose, Pose{100, 200, 0.7}, 1e-12);
  expectMatrix(pg.cov, Matrix3{{4, 1, 0.5, 1, 9, 0.25, 0.5, 0.25, 0.01}}, 1e-12);

  OdoErrorModel model = {0.4, 0.1, 0.0002, 3e-7, 3e-5, 0};
  PoseGauss straight = {{0, 0, 0}, Matrix3Zero};
  OdoStep ahead = {0, 1000, 0.5, 2};
  PoseGaussMove(&straight, &ahead, &model);
  expectPose(straight.pose, Pose{1000, 0, 0.5}, 1e-9);
  expectMatrix(straight.cov, diag(400, 100, 0.5 * 0.0002 + 1000 * 3e-7), 1e-9);

  // The gyro model caps the heading noise at time x GyroError: 0 at time 0.
  model.UseGyroErrorModel = 1;
  PoseGauss gyro = {{0, 0, 0}, Matrix3Zero};
  OdoStep quick = {0, 500, 1.0, 0};
  PoseGaussMove(&gyro, &quick, &model);
  EXPECT_EQ(gyro.cov.m[8], 0);

  // Sideways travel: the along/across noise turns with the direction.
  PoseGauss side = {{0, 0, 0}, Matrix3Zero};
  OdoStep left = {M_PI / 2, 1000, 0, 1};
  model.UseGyroErrorModel = 0;
  PoseGaussMove(&side, &left, &model);
  EXPECT_NEAR(side.pose.y, 1000, 1e-9);
  EXPECT_NEAR(side.cov.m[0], 100, 1e-9);
  EXPECT_NEAR(side.cov.m[4], 400, 1e-9);

  // MoveTo builds the step from two poses.
  Pose from = {0, 0, 0}, to = {0, 1000, M_PI / 2};
  PoseGauss moved = {{0, 0, 0}, Matrix3Zero};
  PoseGaussMoveTo(&moved, &from, &to, 1, nullptr);
  expectPose(moved.pose, to, 1e-9);
}

TEST(PoseAlgebra, Mahalanobis)
{
  PoseGauss a = {{10, 20, 0.1}, diag(100, 400, 0.01)};
  PoseGauss b = {{0, 0, 0}, diag(100, 400, 0.01)};
  Matrix3 info = diag(0.01, 0.0025, 100);
  EXPECT_NEAR(PoseMahalanobis(&a.pose, &info, &b.pose), 3, 1e-9);
  EXPECT_NEAR(PoseGaussMahalanobis(&a, &b), 3, 1e-9);
  EXPECT_NEAR(PoseGaussMahalanobisSum(&a, &b), 1.5, 1e-9);
  // The heading difference is normalised.
  Pose wrapA = {0, 0, M_PI - 0.05}, wrapB = {0, 0, -M_PI + 0.05};
  EXPECT_NEAR(PoseMahalanobis(&wrapA, &info, &wrapB), 100 * 0.01, 1e-9);
  EXPECT_TRUE(std::isinf(PoseMahalanobis(&a.pose, nullptr, &b.pose)));
  EXPECT_TRUE(std::isinf(PoseGaussMahalanobis(&a, nullptr)));
  // A covariance without a heading variance has no inverse: +infinity,
  // never NaN.
  PoseGauss certainHeading = {{10, 0, 0}, diag(100, 100, 0)};
  double d = 0;
  capture([&] { d = PoseGaussMahalanobis(&certainHeading, &b); });
  EXPECT_TRUE(std::isinf(d));
}

TEST(PoseAlgebra, KalmanFusion)
{
  // Equal covariances: the mean, with half the covariance.
  PoseGauss a = {{0, 0, 0.1}, diag(100, 100, 0.01)};
  PoseGauss b = {{100, 50, 0.3}, diag(100, 100, 0.01)};
  PoseGauss out;
  ASSERT_TRUE(PoseGaussKalmanFuse(&a, &b, &out));
  expectPose(out.pose, Pose{50, 25, 0.2}, 1e-9);
  expectMatrix(out.cov, diag(50, 50, 0.005), 1e-9);
  // Into one of its inputs.
  PoseGauss c = a;
  ASSERT_TRUE(PoseGaussKalmanFuse(&c, &b, &c));
  expectPose(c.pose, Pose{50, 25, 0.2}, 1e-9);

  // An almost certain estimate wins outright.
  PoseGauss sure = {{7, 8, 0.5}, Matrix3Zero};
  Printed printed = capture([&] { ASSERT_TRUE(PoseGaussKalmanFuse(&sure, &b, &out)); });
  EXPECT_EQ(printed.err, "PoseGaussKalmanFuse: m1 near zero!\n");
  expectPose(out.pose, sure.pose, 0);
  printed = capture([&] { ASSERT_TRUE(PoseGaussKalmanFuse(&a, &sure, &out)); });
  EXPECT_EQ(printed.err, "PoseGaussKalmanFuse: m2 near zero!\n");
  expectPose(out.pose, sure.pose, 0);
  // One that cannot be inverted is dropped.
  PoseGauss broken = {{1, 2, 0}, diag(NAN, 1, 1)};
  printed = capture([&] { ASSERT_TRUE(PoseGaussKalmanFuse(&broken, &b, &out)); });
  EXPECT_NE(printed.err.find("PoseGaussKalmanFuse: problem inverting m1!\n"), std::string::npos);
  expectPose(out.pose, b.pose, 0);

  // 31 degrees apart: warned, still fused.
  PoseGauss far = {{0, 0, 31 * M_PI / 180}, diag(100, 100, 0.01)};
  PoseGauss near = {{0, 0, 0}, diag(100, 100, 0.01)};
  printed = capture([&] { ASSERT_TRUE(PoseGaussKalmanFuse(&near, &far, &out)); });
  EXPECT_EQ(printed.err, "PoseInverseKalmanFuse: incompatible observations!\n"
                         "(0.0, 0.0, 0.0 deg) and (0.0, 0.0, 31.0 deg)\n");
  EXPECT_NEAR(out.pose.th, 15.5 * M_PI / 180, 1e-9);

  // Information matrices that sum to a singular matrix: refused, out kept.
  Matrix3 zero = Matrix3Zero;
  PoseGauss kept = {{1, 2, 3}, diag(1, 1, 1)};
  printed =
      capture([&] { EXPECT_FALSE(PoseInverseKalmanFuse(&a.pose, &zero, &b.pose, &zero, &kept)); });
  EXPECT_NE(printed.err.find("PoseInverseKalmanFuse: problem inverting m3!\n"), std::string::npos);
  expectPose(kept.pose, Pose{1, 2, 3}, 0);
  EXPECT_FALSE(PoseGaussKalmanFuse(&a, nullptr, &out));
}

TEST(Matrix3, Inverse)
{
  Matrix3 m = diag(4, 2, 0.5);
  EXPECT_TRUE(Matrix3Inverse(&m));
  expectMatrix(m, diag(0.25, 0.5, 2), 1e-15);

  Matrix3 general = {{2, 1, 0, 1, 3, 1, 0, 1, 4}};
  Matrix3 inv = general, product;
  ASSERT_TRUE(Matrix3Inverse(&inv));
  Matrix3Mul(&general, &inv, &product);
  expectMatrix(product, diag(1, 1, 1), 1e-12);

  // det 1e-20: taken as diagonal.
  Matrix3 tiny = {{1e-7, 5e-8, 0, 5e-8, 1e-7, 0, 0, 0, 1e-6}};
  ASSERT_LT(fabs(Matrix3Det(&tiny)), 1e-16);
  EXPECT_TRUE(Matrix3Inverse(&tiny));
  expectMatrix(tiny, diag(1e7, 1e7, 1e6), 1e-3);

  Matrix3 nan = {{NAN, 0, 0, 0, 1, 0, 0, 0, 1}};
  Printed printed = capture([&] { EXPECT_FALSE(Matrix3Inverse(&nan)); });
  EXPECT_EQ(printed.out, "Matrix3Inverse: det = nan\n");
  expectMatrix(nan, Matrix3Zero, 0);

  // Singular with a zero on the diagonal: reported, no infinities.
  Matrix3 singular = diag(100, 100, 0);
  printed = capture([&] { EXPECT_FALSE(Matrix3Inverse(&singular)); });
  EXPECT_NE(printed.out.find("Matrix3Inverse: singular matrix"), std::string::npos);
  expectMatrix(singular, Matrix3Zero, 0);

  EXPECT_FALSE(Matrix3Inverse(nullptr));
  EXPECT_EQ(Matrix3Det(nullptr), 0);
  EXPECT_DOUBLE_EQ(Matrix3Det(&general), 18);
}

TEST(Matrix3, EllipseParams)
{
  double major, minor, angle;
  GetEllipseParams(4, 0, 0, 1, &major, &minor, &angle);
  EXPECT_DOUBLE_EQ(major, 2);
  EXPECT_DOUBLE_EQ(minor, 1);
  EXPECT_DOUBLE_EQ(angle, 0);

  // An ellipse of axes 3 and 1 turned by 30 degrees.
  double t = M_PI / 6, c = cos(t), s = sin(t);
  double sxx = 9 * c * c + s * s, syy = 9 * s * s + c * c, sxy = (9 - 1) * c * s;
  GetEllipseParams(sxx, sxy, sxy, syy, &major, &minor, &angle);
  EXPECT_NEAR(major, 3, 1e-12);
  EXPECT_NEAR(minor, 1, 1e-12);
  // The major axis direction (up to its sign).
  EXPECT_NEAR(fabs(cos(angle) * s - sin(angle) * c), 0, 1e-9);

  Printed printed = capture([&] { GetEllipseParams(-1, 0, 0, -4, &major, nullptr, nullptr); });
  EXPECT_NE(printed.err.find("lambda1 (-1) < 0!"), std::string::npos);
  EXPECT_NE(printed.err.find("lambda2 (-4) < 0!"), std::string::npos);
  EXPECT_EQ(major, 0);
}

} // namespace
