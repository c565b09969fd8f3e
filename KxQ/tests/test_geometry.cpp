// Double rectangle, geometry functions, world matrix and the map-cell index.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQDoubleRect.h"
#include "KxQCore/KxQGeometry.h"
#include "KxQCore/KxQLineData.h"
#include "KxQCore/KxQLineDataUtils.h"
#include "KxQCore/KxQWMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace
{
void expectRect(const KxQDoubleRect &r, double minX, double minY, double maxX, double maxY)
{
  EXPECT_DOUBLE_EQ(minX, r.minX);
  EXPECT_DOUBLE_EQ(minY, r.minY);
  EXPECT_DOUBLE_EQ(maxX, r.maxX);
  EXPECT_DOUBLE_EQ(maxY, r.maxY);
}
} // namespace

TEST(KxQDoubleRect, BoundsRules)
{
  const KxQDoubleRect box(0, 0, 10, 10);
  for (const QPointF &p : {QPointF(0, 5), QPointF(10, 5), QPointF(5, 0), QPointF(5, 10)})
    EXPECT_TRUE(box.contains(p)) << p.x() << "," << p.y();
  EXPECT_FALSE(box.contains(10.0001, 5));

  // Touching edges intersect and give a rectangle of zero width.
  const KxQDoubleRect right(10, 2, 20, 8);
  EXPECT_TRUE(box.intersects(right));
  expectRect(box.intersected(right), 10, 2, 10, 8);
  expectRect(box.intersected(KxQDoubleRect(11, 0, 12, 1)), 0, 0, 0, 0);

  // The all-zero box is no bounds: refused as the second operand only.
  const KxQDoubleRect zero;
  const KxQDoubleRect aroundOrigin(-5, -5, 5, 5);
  EXPECT_FALSE(aroundOrigin.intersects(zero));
  EXPECT_TRUE(zero.intersects(aroundOrigin));
  expectRect(KxQDoubleRect(10, 10, 20, 20).united(zero), 0, 0, 20, 20);
  EXPECT_TRUE(KxQ::isZeroBounds(KxQDoubleRect(1e-9, -1e-9, 0, 0)));
  EXPECT_TRUE(KxQ::isEmptyBounds(KxQDoubleRect(3, 0, 3, 10)));

  EXPECT_FALSE(KxQDoubleRect(0, 0, 2147483547.0, 1).isInIntRange());
  EXPECT_TRUE(KxQDoubleRect(0, 0, 2147483546.0, 1).isInIntRange());
  EXPECT_FALSE(KxQDoubleRect(0, 0, std::nan(""), 1).isFinite());
  EXPECT_FALSE(KxQDoubleRect(-INFINITY, 0, 1, 1).isFinite());

  expectRect(KxQ::boundsFromRect(QRect(QPoint(5, 7), QPoint(1, 2))), 1, 2, 5, 7);
}

TEST(KxQDoubleRect, IntegerRectangles)
{
  // Origins go to the floor (for negative bounds too), sizes are rounded.
  struct Case
  {
    KxQDoubleRect rect;
    QRect plain;
    QRect grown;
  } cases[] = {
      {KxQDoubleRect(10.7, 20.2, 30.2, 40.9), QRect(10, 20, 21, 22), QRect(9, 19, 23, 24)},
      {KxQDoubleRect(-10.7, -20.2, -5.2, 4.9), QRect(-11, -21, 6, 26), QRect(-12, -22, 9, 28)},
      {KxQDoubleRect(-3, -3, 3, 3), QRect(-3, -3, 7, 7), QRect(-4, -4, 9, 9)},
  };
  for (const Case &c : cases)
  {
    EXPECT_EQ(c.plain, c.rect.toRect());
    EXPECT_EQ(c.grown, c.rect.toRectGrown());
  }
  EXPECT_EQ(QRect(11, 21, 19, 20), KxQDoubleRect(10.2, 20.4, 30.4, 41.4).toRectShrunk());
}

TEST(KxQGeometry, ClipLineToRect)
{
  const KxQDoubleRect box(0, 0, 20, 20);
  struct Case
  {
    QPointF p1, p2;
    int result;
    QPointF out1, out2;
  } cases[] = {
      {{-10, 5}, {10, 5}, KxQ::CLIP_CUT, {0, 5}, {10, 5}},
      {{1, 1}, {2, 2}, KxQ::CLIP_INSIDE, {1, 1}, {2, 2}},
      {{-10, -10}, {-5, 30}, KxQ::CLIP_OUTSIDE, {}, {}},
      {{10, -10}, {10, 30}, KxQ::CLIP_CUT, {10, 0}, {10, 20}},
      {{-10, -10}, {30, 30}, KxQ::CLIP_CUT, {0, 0}, {20, 20}},
      {{0, 20}, {20, 20}, KxQ::CLIP_INSIDE, {0, 20}, {20, 20}},
  };
  for (const Case &c : cases)
  {
    QPointF p1 = c.p1, p2 = c.p2;
    ASSERT_EQ(c.result, KxQ::clipLineToRect(p1, p2, box)) << c.p1.x() << "," << c.p1.y();
    if (c.result != KxQ::CLIP_OUTSIDE)
    {
      EXPECT_EQ(c.out1, p1);
      EXPECT_EQ(c.out2, p2);
    }
  }
}

TEST(KxQGeometry, ClipLineToPolygonKeepsDirection)
{
  const QPolygon square({QPoint(0, 0), QPoint(100, 0), QPoint(100, 100), QPoint(0, 100)});
  struct Case
  {
    QPointF p1, p2;
    int result;
    QPointF out1, out2;
  } cases[] = {
      // Crossing twice: the inner part, p1 still nearer the old p1.
      {{-50, 50}, {150, 50}, KxQ::CLIP_CUT, {0, 50}, {100, 50}},
      {{150, 50}, {-50, 50}, KxQ::CLIP_CUT, {100, 50}, {0, 50}},
      {{50, -50}, {50, 150}, KxQ::CLIP_CUT, {50, 0}, {50, 100}},
      {{50, 150}, {50, -50}, KxQ::CLIP_CUT, {50, 100}, {50, 0}},
      // One end inside: cut at the single crossing.
      {{50, 50}, {150, 50}, KxQ::CLIP_CUT, {50, 50}, {100, 50}},
      {{150, 50}, {50, 50}, KxQ::CLIP_CUT, {100, 50}, {50, 50}},
      {{20, 20}, {80, 70}, KxQ::CLIP_INSIDE, {20, 20}, {80, 70}},
      {{200, 0}, {300, 50}, KxQ::CLIP_OUTSIDE, {200, 0}, {300, 50}},
  };
  for (const Case &c : cases)
  {
    QPointF p1 = c.p1, p2 = c.p2;
    EXPECT_EQ(c.result, KxQ::clipLineToPolygon(p1, p2, square)) << c.p1.x() << "," << c.p1.y();
    EXPECT_EQ(c.out1, p1);
    EXPECT_EQ(c.out2, p2);
  }
}

TEST(KxQGeometry, SegmentIntersection)
{
  QPointF out(-1, -1);
  // Collinear, overlapping: an end of the second segment that lies on the first.
  EXPECT_TRUE(KxQ::segmentIntersection({0, 0}, {10, 0}, {5, 0}, {20, 0}, &out));
  EXPECT_EQ(QPointF(5, 0), out);
  EXPECT_TRUE(KxQ::segmentIntersection({0, 0}, {10, 0}, {20, 0}, {8, 0}, &out));
  EXPECT_EQ(QPointF(8, 0), out);
  // Parallel apart, and crossing lines that miss each other's extent.
  out = QPointF(-1, -1);
  EXPECT_FALSE(KxQ::segmentIntersection({0, 0}, {10, 0}, {0, 1}, {10, 1}, &out));
  EXPECT_FALSE(KxQ::segmentIntersection({0, 0}, {10, 10}, {20, 0}, {11, 9}, &out));
  EXPECT_EQ(QPointF(-1, -1), out);
  // General and vertical crossings.
  EXPECT_TRUE(KxQ::segmentIntersection({0, 0}, {10, 10}, {0, 10}, {10, 0}, &out));
  EXPECT_EQ(QPointF(5, 5), out);
  EXPECT_TRUE(KxQ::segmentIntersection({0, 4}, {10, 4}, {3, -5}, {3, 5}, &out));
  EXPECT_EQ(QPointF(3, 4), out);
  EXPECT_TRUE(KxQ::segmentIntersection({3, -5}, {3, 5}, {0, 0}, {10, 10}, &out));
  EXPECT_EQ(QPointF(3, 3), out);
  // Both vertical on one line: the first end of the first segment within the second.
  EXPECT_TRUE(KxQ::segmentIntersection({3, 0}, {3, 5}, {3, 4}, {3, 9}, &out));
  EXPECT_EQ(QPointF(3, 5), out);
}

TEST(KxQGeometry, PolygonClipping)
{
  const QPolygon square({QPoint(0, 0), QPoint(100, 0), QPoint(100, 100), QPoint(0, 100)});
  EXPECT_TRUE(KxQ::clipPolygonToRect(square, KxQDoubleRect(200, 200, 300, 300)).isEmpty());
  const QPolygon clipped = KxQ::clipPolygonToRect(square, KxQDoubleRect(50, -10, 150, 60.9));
  EXPECT_EQ(QRect(QPoint(50, 0), QPoint(100, 60)), clipped.boundingRect());
  EXPECT_EQ(4, clipped.size());

  kxqtest::MessageCapture warnings(true);
  EXPECT_TRUE(KxQ::clipPolygonToEdge(QPolygon(), QPoint(0, 0), QPoint(1, 0)).isEmpty());
  EXPECT_TRUE(warnings.contains("!inPoints.isEmpty()"));
}

TEST(KxQGeometry, PointInPolygonOnSquareEdges)
{
  const QPolygon square({QPoint(0, 0), QPoint(10, 0), QPoint(10, 10), QPoint(0, 10)});
  struct Case
  {
    QPoint p;
    bool inside;
  } cases[] = {{{0, 0}, true},   {{5, 0}, true},   {{0, 5}, true},    {{5, 5}, true},
               {{10, 5}, false}, {{5, 10}, false}, {{0, 10}, false},  {{10, 0}, false},
               {{-1, 5}, false}, {{5, -1}, false}, {{11, 11}, false}, {{9, 9}, true}};
  for (const Case &c : cases)
    EXPECT_EQ(c.inside, KxQ::isPointInPolygon(c.p, square)) << c.p.x() << "," << c.p.y();

  kxqtest::MessageCapture warnings(true);
  EXPECT_FALSE(KxQ::isPointInPolygon(QPoint(0, 0), QPolygon()));
  EXPECT_TRUE(warnings.contains("polyPoints.count() > 0"));
}

TEST(KxQGeometry, PointInPolygonExactOnLargeMaps)
{
  // Polygons spanning 200 m (in millimetres): the crossing products are far
  // beyond 32 bits. Compare with an exact test for points that are clear of
  // every crossing, where truncation cannot matter.
  std::mt19937 random(20240613);
  std::uniform_int_distribution<int> coord(-100000, 100000);
  int tested = 0;
  for (int poly = 0; poly < 20; ++poly)
  {
    QPolygon polygon;
    for (int i = 0; i < 7; ++i)
      polygon.append(QPoint(coord(random), coord(random)));
    for (int k = 0; k < 300; ++k)
    {
      const QPoint p(coord(random), coord(random));
      bool inside = false;
      bool clear = true;
      for (int i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
      {
        const int64_t xi = polygon[i].x(), yi = polygon[i].y();
        const int64_t xj = polygon[j].x(), yj = polygon[j].y();
        if ((yi <= p.y()) != (yj <= p.y()))
        {
          // Crossing x as an exact fraction: xi + num / den.
          const int64_t num = (p.y() - yi) * (xj - xi);
          const int64_t den = yj - yi;
          const long double cross = (long double)xi + (long double)num / (long double)den;
          if (std::fabs((long double)p.x() - cross) < 2)
            clear = false;
          if ((long double)p.x() < cross)
            inside = !inside;
        }
      }
      if (!clear)
        continue;
      ++tested;
      ASSERT_EQ(inside, KxQ::isPointInPolygon(p, polygon)) << p.x() << "," << p.y();
    }
  }
  EXPECT_GT(tested, 5000);
}

TEST(KxQGeometry, LengthAndAngle)
{
  struct Case
  {
    QPoint to;
    double angle;
    double length;
  } cases[] = {{{-1, -1}, 225, 1},           {{0, -5}, 270, 5}, {{0, 0}, 0, 0},  {{5, 5}, 45, 7},
               {{3, 4}, 53.130102354156, 5}, {{-5, 0}, 180, 5}, {{0, 5}, 90, 5}, {{2, -2}, -45, 3}};
  for (const Case &c : cases)
  {
    EXPECT_NEAR(c.angle, KxQ::lineAngle(QPoint(0, 0), c.to), 1e-6) << c.to.x() << "," << c.to.y();
    EXPECT_EQ(c.length, KxQ::lineLength(QPoint(0, 0), c.to));
  }
}

TEST(KxQWMatrix, HeadingsPosesAndBoxes)
{
  const KxQWMatrix identity;
  const KxQWMatrix shift(QTransform::fromTranslate(500, -300));
  const KxQWMatrix turn(QTransform().rotate(90));
  EXPECT_DOUBLE_EQ(30, identity.mapHeading(30));
  EXPECT_DOUBLE_EQ(30, shift.mapHeading(30));
  EXPECT_NEAR(120, turn.mapHeading(30), 1e-6);
  // Not wrapped: 200 turned 90 stays in (-90, 270).
  EXPECT_NEAR(-70, turn.mapHeading(200), 1e-6);

  const KxPose pose = turn.mapPose(KxPose(100, 0, 170));
  EXPECT_NEAR(0, pose.getX(), 1e-9);
  EXPECT_NEAR(100, pose.getY(), 1e-9);
  EXPECT_NEAR(-100, pose.getTh(), 1e-6);

  // Rotated by 45 degrees: the box of the four rotated corners.
  const KxQWMatrix tilt(QTransform().rotate(45));
  const KxQDoubleRect box = tilt.mapRect(KxQDoubleRect(0, 0, 100, 100));
  const double d = 100 / std::sqrt(2.0);
  EXPECT_NEAR(-d, box.minX, 1e-9);
  EXPECT_NEAR(0, box.minY, 1e-9);
  EXPECT_NEAR(d, box.maxX, 1e-9);
  EXPECT_NEAR(2 * d, box.maxY, 1e-9);
  // Without rotation only two corners are mapped; a mirror is normalised.
  expectRect(KxQWMatrix(-1, 0, 0, 1, 0, 0).mapRect(KxQDoubleRect(1, 2, 3, 4)), -3, 2, -1, 4);

  EXPECT_EQ(QPoint(-1, 2), turn.mapPoint(QPoint(2, 1)));
  std::vector<QPointF> mapped;
  shift.mapPoints(&mapped, {QPointF(1, 1), QPointF(2, 2)});
  ASSERT_EQ(2u, mapped.size());
  EXPECT_EQ(QPointF(502, -298), mapped[1]);
}

namespace
{
typedef KxQLineDataUtils::KxQLineDataCellFinder Finder;
typedef KxQLineDataUtils::KxQLineDataMatrix Matrix;
typedef std::pair<int, int> Cell;
} // namespace

TEST(KxQDataInMapMatrix, FilesLinesInCells)
{
  // 10 m square in cells of 5 m: 3 rows and 3 columns.
  Matrix matrix(new Finder(5000, KxPose(0, 0), KxPose(10000, 10000)));
  EXPECT_EQ(3, matrix.rowCount());
  EXPECT_EQ(3, matrix.colCount());

  kxqtest::MessageCapture warnings(true);
  struct Case
  {
    QPoint start, end;
    bool filed;
    std::list<Cell> cells; // home cell first, then the shared ones in order
  } cases[] = {
      {{100, 100}, {100, 200}, true, {{0, 0}}},
      {{100, 100}, {12000, 100}, true, {{0, 0}, {0, 2}, {0, 1}}},
      {{100, 100}, {100, 12000}, true, {{0, 0}, {2, 0}, {1, 0}}},
      {{6000, 6000}, {14000, 6000}, true, {{1, 1}, {1, 2}}},
      // Less than a cell below the grid: truncation files it in row 0.
      {{200, -4000}, {300, 100}, true, {{0, 0}}},
      // A cell or more below, or right of the grid: not filed at all.
      {{200, -5000}, {300, 100}, false, {}},
      {{16000, 100}, {100, 100}, false, {}},
  };
  std::vector<std::unique_ptr<KxQLineData>> lines;
  for (const Case &c : cases)
  {
    lines.emplace_back(new KxQLineData(c.start, c.end));
    EXPECT_EQ(c.filed, matrix.addData(lines.back().get())) << c.start.x() << "," << c.start.y();
  }
  EXPECT_EQ(2, warnings.count("(row >= 0) && (row < myDataMatrixRowCount)"));

  // Which lines each cell holds, in filing order.
  std::map<Cell, std::list<KxQLineData *>> expected;
  for (size_t i = 0; i < lines.size(); ++i)
    for (const Cell &cell : cases[i].cells)
      expected[cell].push_back(lines[i].get());
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      EXPECT_EQ(expected[Cell(row, col)], matrix.dataInCell(row, col)) << row << "," << col;
  EXPECT_TRUE(matrix.dataInCell(-1, 0).empty());
  EXPECT_TRUE(matrix.dataInCell(0, 3).empty());

  matrix.clear(false);
  EXPECT_TRUE(matrix.dataInCell(0, 0).empty());
  EXPECT_EQ(3, matrix.rowCount());
  EXPECT_TRUE(matrix.addData(lines[0].get()));
  matrix.clear(false);
}

TEST(KxQDataInMapMatrix, UnusedRowsAndOwnership)
{
  // Deleting through the owner entries deletes each object once (ASan).
  Matrix matrix(new Finder(1000, KxPose(-5000, -5000), KxPose(5000, 5000)));
  EXPECT_EQ(11, matrix.rowCount());
  EXPECT_TRUE(matrix.addData(new KxQLineData(QPoint(-4500, 0), QPoint(4500, 0))));
  EXPECT_TRUE(matrix.dataInCell(10, 10).empty());
  EXPECT_EQ(1u, matrix.dataInCell(5, 9).size());

  kxqtest::MessageCapture warnings(true);
  Matrix noFinder(nullptr);
  EXPECT_EQ(0, noFinder.rowCount());
  EXPECT_FALSE(noFinder.addData(nullptr));
  std::list<Cell> list{{1, 2}};
  EXPECT_TRUE(KxQ::containsCell(Cell(1, 2), &list));
  EXPECT_FALSE(KxQ::containsCell(Cell(2, 1), &list));
  EXPECT_FALSE(KxQ::containsCell(Cell(1, 2), nullptr));
  EXPECT_TRUE(warnings.contains("list != NULL"));
}

TEST(KxQLineDataUtils, Shape)
{
  struct Case
  {
    QPoint end;
    bool nearHorizontal, nearVertical;
  } cases[] = {{{10, 90}, false, true},
               {{10, 80}, false, false},
               {{10, 4}, true, false},
               {{0, 5}, false, true},
               {{5, 0}, true, false}};
  for (const Case &c : cases)
  {
    KxQLineData line(QPoint(0, 0), c.end);
    const KxQLineDataUtils shape(&line);
    EXPECT_EQ(c.nearHorizontal, shape.isNearHorizontal()) << c.end.x() << "," << c.end.y();
    EXPECT_EQ(c.nearVertical, shape.isNearVertical()) << c.end.x() << "," << c.end.y();
  }
  KxQLineData line(QPoint(0, 0), QPoint(3, 4));
  EXPECT_DOUBLE_EQ(5, KxQLineDataUtils(&line).length());
}
