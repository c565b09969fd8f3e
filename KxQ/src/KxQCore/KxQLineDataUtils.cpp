#include "KxQCore/KxQLineDataUtils.h"

#include "KxQCore/KxQLineData.h"

#include "base/KxUtil.h"

#include <cmath>
#include <cstdlib>

namespace
{
const char *UNIT = "KxQCore/KxQLineDataUtils";

// Pieces shorter than this are not split further.
const double MIN_SPLIT_LENGTH = 500;
} // namespace

KxQLineDataUtils::KxQLineDataCellFinder::KxQLineDataCellFinder(int cellSize, const KxPose &minPose,
                                                               const KxPose &maxPose)
    : KxQMatrixCellFinder<KxQLineData>(cellSize, minPose, maxPose)
{
}

int KxQLineDataUtils::KxQLineDataCellFinder::cellOf(double value, double minimum) const
{
  if (myCellSize < 1)
    return -1;
  return int(std::trunc((value - minimum) / myCellSize));
}

int KxQLineDataUtils::KxQLineDataCellFinder::firstPointCell(const KxQLineData *data, bool isRow)
{
  KxQLineData *line = const_cast<KxQLineData *>(data);
  if (!KXQ_ASSERT_TEXT((line != nullptr) && (line->pointCount() > 0),
                       "(data != NULL) && (data->pointCount() > 0)", UNIT))
    return -1;
  const QPointF p(line->point(0));
  return isRow ? cellOf(p.y(), myMinPose.getY()) : cellOf(p.x(), myMinPose.getX());
}

int KxQLineDataUtils::KxQLineDataCellFinder::row(const KxQLineData *data)
{
  return firstPointCell(data, true);
}

int KxQLineDataUtils::KxQLineDataCellFinder::col(const KxQLineData *data)
{
  return firstPointCell(data, false);
}

KxQLineDataUtils::KxQLineDataCellFinder::CellList
KxQLineDataUtils::KxQLineDataCellFinder::cells(const KxQLineData *data)
{
  CellList result;
  if (!KXQ_ASSERT(data != NULL, UNIT))
    return result;
  KxQLineData *line = const_cast<KxQLineData *>(data);
  if (line->pointCount() < 2)
    return result;
  const Cell home(row(data), col(data));
  walk(QPointF(line->point(0)), QPointF(line->point(1)), home, &result);
  return result;
}

void KxQLineDataUtils::KxQLineDataCellFinder::walk(const QPointF &a, const QPointF &b,
                                                   const Cell &home, CellList *cells)
{
  const int startRow = cellOf(a.y(), myMinPose.getY());
  const int startCol = cellOf(a.x(), myMinPose.getX());
  const int endRow = cellOf(b.y(), myMinPose.getY());
  const int endCol = cellOf(b.x(), myMinPose.getX());
  if (startRow == endRow && startCol == endCol)
    return;
  if (!KXQ_ASSERT(startRow >= 0, UNIT) || !KXQ_ASSERT(startCol >= 0, UNIT) ||
      !KXQ_ASSERT(endRow >= 0, UNIT) || !KXQ_ASSERT(endCol >= 0, UNIT))
    return;
  const Cell end(endRow, endCol);
  if (end != home && !KxQ::containsCell(end, cells))
    cells->push_back(end);
  const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
  if (length >= MIN_SPLIT_LENGTH && std::abs(startRow - endRow) + std::abs(startCol - endCol) > 1)
  {
    const QPointF mid((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
    walk(a, mid, home, cells);
    walk(mid, b, home, cells);
  }
}

KxQLineDataUtils::KxQLineDataUtils(const KxQLineData *lineData)
    : myLineData(lineData), myLength(0), mySlope(0), myIsVertical(false), myIsHorizontal(false)
{
  if (!KXQ_ASSERT(lineData != NULL, UNIT))
    return;
  KxQLineData *line = const_cast<KxQLineData *>(lineData);
  if (line->pointCount() < 2)
    return;
  const QPointF p0(line->point(0));
  const QPointF p1(line->point(1));
  const double dx = p1.x() - p0.x();
  const double dy = p1.y() - p0.y();
  myLength = std::hypot(dx, dy);
  if (std::fabs(dx) < KxUtil::epsilon())
    myIsVertical = true;
  else if (std::fabs(dy) < KxUtil::epsilon())
    myIsHorizontal = true;
  else
    mySlope = dy / dx;
}

bool KxQLineDataUtils::isNearHorizontal() const
{
  if (myIsHorizontal)
    return true;
  if (myIsVertical)
    return false;
  return std::fabs(mySlope) < 0.5;
}

bool KxQLineDataUtils::isNearVertical() const
{
  if (myIsVertical)
    return true;
  if (myIsHorizontal)
    return false;
  return std::fabs(mySlope) > 8;
}
