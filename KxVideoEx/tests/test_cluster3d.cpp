// 3-D light clusters and intersection sets.
#include "KxVideoEx/KxCluster3d.h"
#include "KxVideoEx/KxGeometry3d.h"

#include "config/KxArgumentBuilder.h"
#include "fwtesting/TestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using fwtest::LogCapture;

namespace
{
const KxLineSegment3d NO_RAY;

void addPoints(KxCluster3d &c, int n, const KxPoint3d &at = KxPoint3d(0, 0, 3000))
{
  for (int i = 0; i < n; ++i)
    c.addPoint(at, i, 0, NO_RAY, i, 1, NO_RAY, false);
}
} // namespace

TEST(IntersectionSet3d, ReadingsDecideTheSet)
{
  KxIntersectionSet3d firstOnly;
  EXPECT_TRUE(firstOnly.addPoint(KxPoint3d(1, 2, 3), 10, 0, -1, -1));
  EXPECT_FALSE(firstOnly.hasSecondReadings());
  EXPECT_TRUE(firstOnly.addPoint(KxPoint3d(1, 2, 3), 11, 1, 12, 2)); // second reading not kept
  EXPECT_TRUE(firstOnly.getSecondLines().empty());
  EXPECT_FALSE(firstOnly.addPoint(KxPoint3d(), -1, 0, -1, -1));

  KxIntersectionSet3d both;
  EXPECT_TRUE(both.addPoint(KxPoint3d(1, 2, 3), 10, 0, 20, 1));
  EXPECT_FALSE(both.addPoint(KxPoint3d(1, 2, 3), 11, 0, -1, 1));
  for (int i = 1; i < KxIntersectionSet3d::MAX_POINTS; ++i)
    EXPECT_TRUE(both.addPoint(KxPoint3d(i, 0, 0), i, 0, i, 1));
  EXPECT_TRUE(both.isFull());
  EXPECT_FALSE(both.addPoint(KxPoint3d(), 1, 0, 1, 1));

  KxArgumentBuilder args(4096);
  ASSERT_TRUE(firstOnly.createCairnInfo("lamp", &args));
  // type, name, id, count, first readings, second readings, 2 points x 3, 2 readings x 2
  ASSERT_EQ(args.getArgc(), 6u + 6u + 4u);
  EXPECT_STREQ(args.getArg(0), "mPruvIntSet");
  EXPECT_EQ(args.getArgInt(3), 2);
  EXPECT_EQ(args.getArgInt(5), 0);
  EXPECT_STREQ(args.getArg(8), "3");
  EXPECT_FALSE(firstOnly.createCairnInfo("", &args));

  KxIntersectionSet3d copy(both);
  EXPECT_NE(copy.getId(), both.getId());
  EXPECT_EQ(copy.getCount(), both.getCount());
}

TEST(Cluster3d, SetsOfFiftyAndAtMostFourHundred)
{
  LogCapture log;
  KxCluster3d c;
  addPoints(c, 51);
  EXPECT_EQ(c.getIntersectionSets().size(), 2u);
  addPoints(c, 50 * 400 - 51 + 120);
  EXPECT_EQ(c.getIntersectionSets().size(), 400u);
  EXPECT_EQ(c.getPointCount(), 50 * 400 + 120);
  EXPECT_TRUE(c.isFull());
  EXPECT_EQ(log.count("no longer adding intersection sets"), 1u);
  KxArgumentBuilder args(100000);
  ASSERT_TRUE(c.createCairnInfo("lamp", &args));
  EXPECT_STREQ(args.getArg(0), "mPruvCluster");
  EXPECT_EQ(args.getArgInt(6), 400);
  EXPECT_EQ(args.getArgc(), 7u + 400u);
  EXPECT_TRUE(log.contains("full, final point count = 20120"));
}

TEST(Cluster3d, DensityCentroidAndIds)
{
  KxCluster3d empty;
  EXPECT_EQ(empty.getDensity(), 0);
  EXPECT_FALSE(empty.hasId(0));

  KxCluster3d spot;
  addPoints(spot, 5, KxPoint3d(100, 200, 3000));
  EXPECT_EQ(spot.getDensity(), 10000);

  KxCluster3d a, b;
  a.addPoint(KxPoint3d(0, 0, 3000), 1, 0, NO_RAY, 2, 0, NO_RAY, true);
  a.addPoint(KxPoint3d(10, 0, 3000), 1, 0, NO_RAY, 2, 0, NO_RAY, true);
  b.addPoint(KxPoint3d(100, 0, 3000), 3, 0, NO_RAY, 4, 0, NO_RAY, true);
  b.addPoint(KxPoint3d(110, 0, 3000), 3, 0, NO_RAY, 4, 0, NO_RAY, true);
  EXPECT_EQ(a.getCentroid(), KxPoint3d(5, 0, 3000));
  EXPECT_EQ(a.getDensity(), 2 / 10.0);
  const int bId = b.getId();
  a.merge(&b, true); // equal counts: the other's centroid
  EXPECT_EQ(a.getCentroid(), KxPoint3d(105, 0, 3000));
  EXPECT_EQ(a.getPointCount(), 4);
  EXPECT_TRUE(a.hasId(bId));
  EXPECT_EQ(b.getPointCount(), 0);
  EXPECT_EQ(b.getPointCount(true), 2);
  EXPECT_NE(b.getId(), bId);
  EXPECT_TRUE(b.hasId(bId)); // a former id stays findable

  KxCluster3d copy(a);
  EXPECT_TRUE(copy.hasId(a.getId()));
  EXPECT_EQ(copy.getPointCount(), 4);
  EXPECT_EQ(a.distanceToPoint(KxPoint3d(105, 4, 3003), KxCluster3d::TO_CENTROID_XY), 4);
  EXPECT_EQ(a.distanceToPoint(KxPoint3d(105, 4, 3003), KxCluster3d::TO_CENTROID_Z), 3);
  EXPECT_EQ(a.distanceToPoint(KxPoint3d(), 7), -1);
  const KxLineSegment3d ray(KxPoint3d(0, 10, 0), KxPoint3d(0, 10, 1));
  EXPECT_NEAR(a.distanceToRay(ray, KxCluster3d::TO_CENTROID_XY), std::hypot(105, 10), 1e-9);
}

TEST(Cluster3d, RotationOfARectangleOfPoints)
{
  auto rectangle = [](KxCluster3d &c, double turn)
  {
    for (int i = -20; i <= 20; ++i)
      for (int j = -5; j <= 5; ++j)
      {
        KxPoint3d p = KxGeometry3d::rotateAboutZ(KxPoint3d(i * 30.0, j * 30.0, 3000), turn);
        c.addPoint(p + KxPoint3d(5000, -2000, 0), 1, 0, NO_RAY, 2, 0, NO_RAY, false);
      }
    c.updateCentroid();
  };
  KxCluster3d aligned;
  rectangle(aligned, 0);
  aligned.computeRotation(0.05, 2, 0.1, false);
  EXPECT_EQ(aligned.getRotation(), 0);

  for (double turn : {30.0, -30.0, 75.0})
  {
    KxCluster3d turned;
    rectangle(turned, turn);
    turned.computeRotation(0.05, 2, 0.1, false);
    // The long side lies along the rotation (modulo a half turn).
    double diff = std::fmod(turned.getRotation() - turn + 720, 180);
    if (diff > 90)
      diff -= 180;
    EXPECT_LT(std::fabs(diff), 3) << turn << " gave " << turned.getRotation();
  }
}

TEST(Cluster3d, MaxRayAngle)
{
  KxCluster3d c;
  EXPECT_TRUE(std::isinf(c.maxRayAngle(0)));
  c.addRay(KxLineSegment3d(KxPoint3d(0, 0, 0), KxPoint3d(1, 0.01, 1)));
  c.addRay(KxLineSegment3d(KxPoint3d(0, 0, 0), KxPoint3d(1, 1, 1)));
  c.addRay(KxLineSegment3d(KxPoint3d(0, 0, 0), KxPoint3d(-1, 0.02, 1)));
  EXPECT_GT(c.maxRayAngle(0), 178);
  EXPECT_NEAR(c.maxRayAngle(0), 180 - 0.573 - 1.146, 0.01);
}
