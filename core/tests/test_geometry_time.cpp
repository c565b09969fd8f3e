#include "base/KxLine.h"
#include "base/KxLineSegment.h"
#include "base/KxMath.h"
#include "base/KxPose.h"
#include "base/KxTime.h"
#include "base/KxTransform.h"
#include "base/KxUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

TEST(KxMathTest, WrapDegrees)
{
  struct Case
  {
    double in;
    double out;
  };
  const Case cases[] = {
      {0, 0},           {180, 180},     {-180, 180},  {360, 0},    {-360, 0},  {720.25, 0.25},
      {-190, 170},      {540, 180},     {725.5, 5.5}, {270, -90},  {-270, 90}, {179.5, 179.5},
      {-179.5, -179.5}, {-720.5, -0.5}, {1e12, -80},  {-1e12, 80}, {3e9, 120},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.in);
    EXPECT_DOUBLE_EQ(KxMath::wrapDegrees(c.in), c.out);
  }
  EXPECT_TRUE(std::isnan(KxMath::wrapDegrees(std::nan(""))));
}

TEST(KxPoseTest, HeadingArithmeticAndComparison)
{
  KxPose p(0, 0, 270);
  EXPECT_DOUBLE_EQ(p.getTh(), -90);
  p.set(1, 2, 540);
  EXPECT_DOUBLE_EQ(p.getTh(), 180);
  KxPose q;
  q.set(p);
  EXPECT_TRUE(q == p);

  KxPose sum = KxPose(0, 0, 10) + KxPose(0, 0, 175);
  EXPECT_DOUBLE_EQ(sum.getTh(), -175);
  KxPose diff = KxPose(5, 7, -170) - KxPose(2, 3, 20);
  EXPECT_DOUBLE_EQ(diff.getX(), 3);
  EXPECT_DOUBLE_EQ(diff.getY(), 4);
  EXPECT_DOUBLE_EQ(diff.getTh(), 170);

  // A difference of exactly epsilon is neither equal nor unequal.
  KxPose a(0, 0, 0);
  KxPose b(1e-8, 0, 0);
  EXPECT_FALSE(a == b);
  EXPECT_FALSE(a != b);
  EXPECT_FALSE(a < b);
  EXPECT_TRUE(KxPose(0, 0, 0) != KxPose(0, 2e-8, 0));

  struct Order
  {
    KxPose lhs;
    KxPose rhs;
    bool less;
  };
  const Order orders[] = {
      {KxPose(1, 9, 9), KxPose(2, 0, 0), true},  {KxPose(1, 1, 9), KxPose(1, 2, 0), true},
      {KxPose(1, 1, 1), KxPose(1, 1, 2), true},  {KxPose(1, 1, 2), KxPose(1, 1, 1), false},
      {KxPose(1, 1, 1), KxPose(1, 1, 1), false}, {KxPose(1 + 5e-9, 0, 0), KxPose(1, 1, 0), true},
  };
  for (const Order &o : orders)
    EXPECT_EQ(o.lhs < o.rhs, o.less);
}

TEST(KxPoseTest, DistanceAndAngle)
{
  struct Case
  {
    KxPose from;
    KxPose to;
    double distance;
    double angle;
  };
  const double k = 180.0 / 3.1415927;
  const Case cases[] = {
      {KxPose(0, 0), KxPose(3000, 4000), 5000, std::atan2(4000, 3000) * k},
      {KxPose(0, 0), KxPose(0, 1000), 1000, M_PI / 2 * k},
      {KxPose(10, 10), KxPose(-990, 10), 1000, M_PI * k},
      {KxPose(0, 0), KxPose(0, -5), 5, -M_PI / 2 * k},
      {KxPose(7, 7, 45), KxPose(7, 7, -45), 0, 0},
  };
  for (const Case &c : cases)
  {
    EXPECT_DOUBLE_EQ(c.from.distanceTo(c.to), c.distance);
    EXPECT_DOUBLE_EQ(c.from.squaredDistanceTo(c.to), c.distance * c.distance);
    EXPECT_DOUBLE_EQ(c.from.angleTo(c.to), c.angle);
  }
  // The constant 3.1415927 makes a right angle come out just short of 90.
  double right = KxPose(0, 0).angleTo(KxPose(0, 1000));
  EXPECT_GT(right, 89.99999);
  EXPECT_LT(right, 90.0);
}

TEST(KxLineTest, PerpendicularAndEquality)
{
  KxLine horizontal(0, 1, 0); // y = 0
  EXPECT_DOUBLE_EQ(horizontal.perpendicularDistance(KxPose(5, 3)), 3);
  EXPECT_DOUBLE_EQ(horizontal.perpendicularSquaredDistance(KxPose(5, -3)), 9);
  KxPose foot;
  ASSERT_TRUE(KxLine(1, 1, 2).perpendicularPoint(KxPose(2, 2, 30), &foot));
  EXPECT_DOUBLE_EQ(foot.getX(), 1);
  EXPECT_DOUBLE_EQ(foot.getY(), 1);
  EXPECT_DOUBLE_EQ(foot.getTh(), 0);

  KxLine degenerate(0, 0, 5);
  EXPECT_EQ(degenerate.perpendicularDistance(KxPose(1, 1)), -1);
  EXPECT_EQ(degenerate.perpendicularSquaredDistance(KxPose(1, 1)), -1);
  EXPECT_FALSE(degenerate.perpendicularPoint(KxPose(1, 1), &foot));

  // Lines are equal within or exactly at epsilon.
  EXPECT_TRUE(KxLine(0, 0, 1e-8) == KxLine(0, 0, 0));
  EXPECT_FALSE(KxLine(0, 0, 1e-8) != KxLine(0, 0, 0));
  EXPECT_TRUE(KxLine(0, 0, 3e-8) != KxLine(0, 0, 0));
}

TEST(KxLineSegmentTest, DistancesAndSpan)
{
  struct Case
  {
    KxLineSegment seg;
    KxPose p;
    double perpendicular;
    double distance;
  };
  const Case cases[] = {
      {KxLineSegment(0, 0, 1000, 0), KxPose(500, 300), 300, 300},
      {KxLineSegment(0, 0, 1000, 0), KxPose(1500, 300), -1, 583},
      {KxLineSegment(0, 0, 1000, 0), KxPose(-300, -400), -1, 500},
      {KxLineSegment(0, 0, 0, 1000), KxPose(100, 500), 100, 100},
      {KxLineSegment(0, 0, 0, 1000), KxPose(100, 1100), -1, 141},
      {KxLineSegment(0, 0, 1000, 1000), KxPose(0, 1000), std::sqrt(2.0) * 500,
       std::sqrt(2.0) * 500},
      {KxLineSegment(5, 5, 5, 5), KxPose(8, 9), -1, 5},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.p.getX());
    double perp = c.seg.perpendicularDistance(c.p);
    if (c.perpendicular < 0)
    {
      EXPECT_EQ(perp, -1);
      EXPECT_EQ(c.seg.perpendicularSquaredDistance(c.p), -1);
    }
    else
    {
      EXPECT_NEAR(perp, c.perpendicular, 1e-9);
      EXPECT_NEAR(c.seg.perpendicularSquaredDistance(c.p), c.perpendicular * c.perpendicular, 1e-6);
    }
    EXPECT_NEAR(c.seg.distanceTo(c.p), c.distance, 1e-9);
  }

  KxLineSegment point(5, 5, 5, 5);
  EXPECT_TRUE(point.spansPoint(KxPose(5, 5)));
  EXPECT_TRUE(point.spansPoint(KxPose(5 + 1e-9, 5)));
  EXPECT_FALSE(point.spansPoint(KxPose(5, 6)));
  KxLineSegment vertical(0, 10, 0, 0);
  EXPECT_TRUE(vertical.spansPoint(KxPose(0, 10)));
  EXPECT_FALSE(vertical.spansPoint(KxPose(0, 10.5)));
  KxLineSegment diagonal(10, 0, 0, 10);
  EXPECT_TRUE(diagonal.spansPoint(KxPose(5, 5)));
  EXPECT_FALSE(diagonal.spansPoint(KxPose(11, 5)));

  KxLineSegment s(2, 4, 6, 8);
  EXPECT_TRUE(s.midPoint() == KxPose(4, 6, 0));
  EXPECT_TRUE(s.endPoint1() == KxPose(2, 4, 0));
  EXPECT_TRUE(s.endPoint2() == KxPose(6, 8, 0));
  EXPECT_DOUBLE_EQ(s.getLine()->getA(), -4);
  EXPECT_DOUBLE_EQ(s.getLine()->getB(), 4);
  EXPECT_DOUBLE_EQ(s.getLine()->getC(), 6 * 4 - 2 * 8);
}

TEST(KxLineSegmentTest, Intersections)
{
  struct Case
  {
    KxLineSegment a;
    KxLineSegment b;
    bool crosses;
    double x;
    double y;
  };
  const Case cases[] = {
      {KxLineSegment(0, 0, 1000, 1000), KxLineSegment(0, 1000, 1000, 0), true, 500, 500},
      {KxLineSegment(0, 0, 1000, 0), KxLineSegment(500, 0, 500, 1000), true, 500, 0},
      {KxLineSegment(0, 0, 1000, 1000), KxLineSegment(600, 0, 1000, 0), false, 0, 0},
      {KxLineSegment(0, 0, 10, 0), KxLineSegment(5, 0, 15, 0), false, 0, 0},
      {KxLineSegment(0, 0, 10, 0), KxLineSegment(0, 5, 10, 5), false, 0, 0},
      {KxLineSegment(0, 0, 100, 0), KxLineSegment(50, 10, 50, 200), false, 0, 0},
  };
  for (const Case &c : cases)
  {
    KxPose point(-1, -1, 0);
    EXPECT_EQ(c.a.intersects(&c.b, &point), c.crosses);
    EXPECT_EQ(c.b.intersects(&c.a, nullptr), c.crosses);
    if (c.crosses)
    {
      EXPECT_NEAR(point.getX(), c.x, 1e-9);
      EXPECT_NEAR(point.getY(), c.y, 1e-9);
    }
    else
    {
      EXPECT_EQ(point.getX(), -1); // untouched
    }
  }

  KxLineSegment seg(0, 0, 1000, 0);
  KxLine atX500(1, 0, 500);
  KxPose where;
  ASSERT_TRUE(seg.intersects(&atX500, &where));
  EXPECT_NEAR(where.getX(), 500, 1e-9);
  KxLine atX2000(1, 0, 2000);
  EXPECT_FALSE(seg.intersects(&atX2000, &where));
  KxLine parallel(0, 1, 5);
  EXPECT_FALSE(seg.intersects(&parallel, &where));
  EXPECT_FALSE(seg.intersects(static_cast<const KxLine *>(nullptr), &where));
}

TEST(KxLineSegmentTest, EqualityAndOrder)
{
  KxLineSegment a(0, 0, 10, 10);
  EXPECT_TRUE(a == KxLineSegment(0, 0, 10, 10));
  EXPECT_FALSE(a != KxLineSegment(0, 0, 10, 10));
  EXPECT_TRUE(a != KxLineSegment(0, 0, 10, 11));
  EXPECT_TRUE(a < KxLineSegment(0, 0, 10, 11));
  EXPECT_TRUE(a < KxLineSegment(1, -5, 0, 0));
  EXPECT_FALSE(KxLineSegment(1, -5, 0, 0) < a);
  EXPECT_FALSE(a < a);
}

TEST(KxTransformTest, Apply)
{
  struct Case
  {
    KxTransform t;
    KxPose in;
    KxPose out;
  };
  const Case cases[] = {
      {KxTransform(), KxPose(12, -34, 170), KxPose(12, -34, 170)},
      {KxTransform(), KxPose(0, 0, -180), KxPose(0, 0, 180)},
      {KxTransform(100, 50, 0), KxPose(1, 2, 3), KxPose(101, 52, 3)},
      {KxTransform(100, 50, 90), KxPose(10, 0, 0), KxPose(100, 40, 90)},
      {KxTransform(0, 0, 180), KxPose(10, 20, 90), KxPose(-10, -20, -90)},
      {KxTransform(0, 0, -90), KxPose(0, 10, 100), KxPose(-10, 0, 10)},
  };
  for (const Case &c : cases)
  {
    KxPose r = c.t.apply(c.in);
    EXPECT_NEAR(r.getX(), c.out.getX(), 1e-9);
    EXPECT_NEAR(r.getY(), c.out.getY(), 1e-9);
    EXPECT_NEAR(r.getTh(), c.out.getTh(), 1e-9);
  }
}

TEST(KxTimeTest, StampLayoutAndDifferences)
{
  KxTime t;
  t.setToClock(1234567);
  EXPECT_EQ(t.getSec(), 1001234);
  EXPECT_EQ(t.getMSec(), 567);

  struct Case
  {
    int64_t earlier;
    int64_t later;
    int elapsed;
  };
  const int64_t wrap32 = INT64_C(1) << 32;
  const int64_t wrap31 = INT64_C(1) << 31;
  const Case cases[] = {
      {1232067, 1234567, 2500},
      {1234567, 1232067, -2500},
      {wrap32 - 500, wrap32 + 2000, 2500},  // where a 32-bit clock wraps
      {wrap31 - 999, wrap31 + 1, 1000},     // where it turns negative
      {0, INT64_C(5000000000), 2147483647}, // clamped
      {INT64_C(5000000000), 0, -2147483647},
      {-1500, 0, 1500},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.earlier);
    KxTime a;
    KxTime b;
    a.setToClock(c.earlier);
    b.setToClock(c.later);
    EXPECT_EQ(a.elapsedMsec(b), c.elapsed);
  }

  KxTime deadline;
  deadline.setToClock(1000);
  deadline.addMSec(2500);
  EXPECT_EQ(deadline.getSec(), 1000003);
  EXPECT_EQ(deadline.getMSec(), 500);
  deadline.addMSec(-3000);
  EXPECT_EQ(deadline.getSec(), 1000000);
  EXPECT_EQ(deadline.getMSec(), 500);

  KxTime copy = t;
  EXPECT_EQ(copy.elapsedMsec(t), 0);
}

TEST(KxTimeTest, FollowsTheClock)
{
  KxTime start;
  KxTime later;
  EXPECT_GE(start.elapsedMsec(later), 0);
  KxUtil::sleepMilliseconds(15);
  EXPECT_GE(start.elapsedMsec(), 15);
  later.setToNow();
  EXPECT_GE(start.elapsedMsec(later), 15);
  // The utility clock is the same clock, cut to 32 bits.
  int64_t now = KxTime::clockNow();
  unsigned int util = KxUtil::clockMilliseconds();
  EXPECT_LE(static_cast<uint32_t>(util - static_cast<uint32_t>(now)), 1000u);
}
