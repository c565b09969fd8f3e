// 3-D points, rays and segments.
#include "KxVideoEx/KxGeometry3d.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace KxGeometry3d;

namespace
{
void expectNear(const KxPoint3d &a, const KxPoint3d &b, double tol = 1e-6)
{
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(a[i], b[i], tol) << "component " << i;
}
} // namespace

TEST(Geometry3d, SphericalAndCartesian)
{
  for (double th : {0.0, 45.0, -170.0})
    expectNear(toCartesian(KxPoint3d(5000, 0, th)), KxPoint3d(0, 0, 5000));
  expectNear(toCartesian(KxPoint3d(1, 90, 90)), KxPoint3d(0, 1, 0), 1e-6);
  // x exactly 0 gives th 0, not 90; the origin is all zeros.
  expectNear(toSpherical(KxPoint3d(0, 5, 0)), KxPoint3d(5, 90, 0), 1e-5);
  expectNear(toSpherical(KxPoint3d(0, 0, 0)), KxPoint3d(0, 0, 0));
  const KxPoint3d back = toSpherical(toCartesian(KxPoint3d(100, 30, 60)));
  expectNear(back, KxPoint3d(100, 30, 60), 1e-4);
}

TEST(Geometry3d, IntersectAtHeight)
{
  const KxLineSegment3d up(KxPoint3d(0, 0, 1000), KxPoint3d(0, 0, 2000));
  KxPoint3d out;
  ASSERT_TRUE(intersectAtHeight(up, 3000, &out));
  expectNear(out, KxPoint3d(0, 0, 3000));
  EXPECT_FALSE(intersectAtHeight(up, 500, &out));  // behind the start
  EXPECT_FALSE(intersectAtHeight(up, 1000, &out)); // at the start
  const KxLineSegment3d level(KxPoint3d(0, 0, 1000), KxPoint3d(10, 0, 1000));
  EXPECT_FALSE(intersectAtHeight(level, 3000, &out));
}

TEST(Geometry3d, ClosestPoints)
{
  const KxLineSegment3d a(KxPoint3d(0, 0, 0), KxPoint3d(10, 0, 0));
  const KxLineSegment3d b(KxPoint3d(5, -5, 0), KxPoint3d(5, 5, 0));
  KxLineSegment3d out;
  ASSERT_TRUE(closestPoints(a, b, &out));
  EXPECT_NEAR(segmentLength(out), 0, 1e-9);
  expectNear(out.getStart(), KxPoint3d(5, 0, 0));
  // Skew lines: the segment between them is their common normal.
  const KxLineSegment3d c(KxPoint3d(5, -5, 7), KxPoint3d(5, 5, 7));
  ASSERT_TRUE(closestPoints(a, c, &out));
  EXPECT_NEAR(segmentLength(out), 7, 1e-9);
  const KxLineSegment3d parallel(KxPoint3d(0, 1, 0), KxPoint3d(10, 1, 0));
  EXPECT_FALSE(closestPoints(a, parallel, &out));
  EXPECT_FALSE(closestPoints(a, KxLineSegment3d(), &out)); // degenerate
}

TEST(Geometry3d, IsAngleBetween)
{
  struct Case
  {
    double a, start, end;
    bool expected;
  } cases[] = {
      {179, 170, -170, true}, {0, 170, -170, false},   {10, 10, 20, false}, {15, 10, 20, true},
      {20, 10, 20, false},    {-175, 170, -170, true}, {375, 10, 20, true}, {5, 10, 10, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(isAngleBetween(c.a, c.start, c.end), c.expected)
        << c.a << " " << c.start << " " << c.end;
}

TEST(Geometry3d, LinesBoxesAndAngles)
{
  const KxLineSegment3d s(KxPoint3d(0, 0, 0), KxPoint3d(10, 0, 0));
  KxPoint3d p;
  ASSERT_TRUE(projectOnLine(s, KxPoint3d(20, 3, 4), &p)); // the line is unbounded
  expectNear(p, KxPoint3d(20, 0, 0));
  EXPECT_NEAR(distanceToLine(s, KxPoint3d(20, 3, 4)), 5, 1e-12);
  EXPECT_EQ(distanceToLine(KxLineSegment3d(), KxPoint3d(1, 1, 1)), -1);
  expectNear(segmentMidpoint(s), KxPoint3d(5, 0, 0));

  KxPoint3d min, max;
  EXPECT_FALSE(boundingBox({}, &min, &max));
  EXPECT_TRUE(std::isinf(min[0]) && min[0] > 0 && std::isinf(max[2]) && max[2] < 0);
  ASSERT_TRUE(boundingBox({KxPoint3d(1, 5, -2), KxPoint3d(-3, 2, 4)}, &min, &max));
  expectNear(min, KxPoint3d(-3, 2, -2));
  expectNear(max, KxPoint3d(1, 5, 4));

  const KxLineSegment3d perpendicular(KxPoint3d(0, 0, 0), KxPoint3d(0, 10, 3));
  const KxLineSegment3d antiparallel(KxPoint3d(0, 0, 0), KxPoint3d(-4, 0, 9));
  EXPECT_EQ(angleBetweenXY(s, perpendicular), 0); // an exactly zero dot product
  EXPECT_NEAR(angleBetweenXY(s, antiparallel), 180, 1e-4);
  expectNear(rotateAboutZ(KxPoint3d(1, 0, 2), 90), KxPoint3d(0, 1, 2), 1e-6);
  double m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  expectNear(multiplyRow(KxPoint3d(1, 2, 3), m), KxPoint3d(-2, 1, 3));
}
