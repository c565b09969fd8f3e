// The application's map line: exact end points beside the integer ones,
// copies and clipping to a box.

#include "fwtesting/qt/KxQTestUtil.h"

#include "FWEClient/FWELineData.h"

#include <gtest/gtest.h>

#include <memory>

TEST(FWELineData, ExactPointsKeepTheirValueAndTruncateTheIntegerOnes)
{
  FWELineData line(0, false);
  line.setExactStartPoint(QPointF(2.7, -2.7));
  EXPECT_EQ(QPoint(2, -2), line.startPoint());
  EXPECT_EQ(QPointF(2.7, -2.7), line.exactStartPoint());
  line.setExactPoints(QPointF(-0.5, 9.99), QPointF(100.25, -3.5));
  EXPECT_EQ(QPoint(0, 9), line.startPoint());
  EXPECT_EQ(QPoint(100, -3), line.endPoint());
  EXPECT_EQ(QPointF(100.25, -3.5), line.exactEndPoint());
  // An integer setter makes the exact point that integer point.
  line.setEndPoint(QPoint(7, 8));
  EXPECT_EQ(QPointF(7, 8), line.exactEndPoint());
  line.setPoints(QPoint(1, 2), QPoint(3, 4));
  EXPECT_EQ(QPointF(1, 2), line.exactStartPoint());
  EXPECT_EQ(QPointF(3, 4), line.exactEndPoint());

  // A copy has the exact points, not their truncated values.
  line.setExactPoints(QPointF(1.5, 2.5), QPointF(-3.25, 4.75));
  std::unique_ptr<KxQCoordDataSubject> copy(line.clone(nullptr));
  auto *copied = qobject_cast<FWELineData *>(copy.get());
  ASSERT_NE(nullptr, copied);
  EXPECT_EQ(QPointF(1.5, 2.5), copied->exactStartPoint());
  EXPECT_EQ(QPointF(-3.25, 4.75), copied->exactEndPoint());
  EXPECT_TRUE(copied->isInitialized());

  // Made from a plain line: its points, robot and type.
  KxQLineData plain(QPoint(5, 6), QPoint(-7, 8), 3);
  FWELineData fromPlain(&plain);
  EXPECT_EQ(QPointF(5, 6), fromPlain.exactStartPoint());
  EXPECT_EQ(QPointF(-7, 8), fromPlain.exactEndPoint());
  EXPECT_EQ(3, fromPlain.robotId());
  EXPECT_EQ(plain.type(), fromPlain.type());
}

TEST(FWELineData, ClipToRect)
{
  const KxQDoubleRect box(0, 0, 10, 10);
  struct Case
  {
    QPointF start;
    QPointF end;
    int result;
    QPointF clippedStart;
    QPointF clippedEnd;
  } cases[] = {
      {{1.5, 1.5}, {8.5, 2.5}, 2, {1.5, 1.5}, {8.5, 2.5}},
      {{-5.5, 20}, {-1, 30}, 0, {-5.5, 20}, {-1, 30}},
      {{-5, 5.5}, {5, 5.5}, 1, {0, 5.5}, {5, 5.5}},
      {{5.5, -10}, {5.5, 20}, 1, {5.5, 0}, {5.5, 10}},
  };
  for (const Case &c : cases)
  {
    FWELineData line(0, false);
    line.setExactPoints(c.start, c.end);
    EXPECT_EQ(c.result, FWELineData::clipToRect(&line, box));
    EXPECT_EQ(c.clippedStart, line.exactStartPoint()) << c.result;
    EXPECT_EQ(c.clippedEnd, line.exactEndPoint()) << c.result;
  }
  kxqtest::MessageCapture capture(true);
  EXPECT_EQ(0, FWELineData::clipToRect(nullptr, box));
  EXPECT_EQ(1, capture.count("lineData != NULL"));
}
