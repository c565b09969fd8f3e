#include "KxQMap/KxQMapLineCut.h"

#include "KxQCore/KxQGeometry.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace
{
/// Pieces handed to the painter at once.
const int PIECE_BATCH = 512;

/// The map area in which the painter can still leave ink, widened by the
/// pen; empty when it cannot be told.
QRectF reachableArea(QPainter *painter)
{
  const QPaintDevice *device = painter->device();
  if (device == nullptr)
    return QRectF();
  bool isInvertible = false;
  const QTransform back = painter->combinedTransform().inverted(&isInvertible);
  if (!isInvertible)
    return QRectF();
  const QPen &pen = painter->pen();
  // Cosmetic pens are as wide in pixels, others in map units; a couple of
  // pixels more for caps and smoothing.
  const qreal pixels = (pen.isCosmetic() ? std::max<qreal>(pen.widthF(), 1) : 0) + 2;
  QRectF area = back.mapRect(
      QRectF(0, 0, device->width(), device->height()).adjusted(-pixels, -pixels, pixels, pixels));
  if (!pen.isCosmetic())
  {
    const qreal width = pen.widthF();
    area.adjust(-width, -width, width, width);
  }
  return area;
}

bool isOutside(const QLine &line, const QRectF &area)
{
  return std::max(line.x1(), line.x2()) < area.left() ||
         std::min(line.x1(), line.x2()) > area.right() ||
         std::max(line.y1(), line.y2()) < area.top() ||
         std::min(line.y1(), line.y2()) > area.bottom();
}
} // namespace

KxQMapLineCut::KxQMapLineCut(QVector<QLine> lines, qint64 minX, qint64 minY, qint64 cellW,
                             qint64 cellH, int gridSize)
    : myLines(std::move(lines)), myMinX(minX), myMinY(minY), myCellW(std::max<qint64>(1, cellW)),
      myCellH(std::max<qint64>(1, cellH)), myGridSize(std::max(1, gridSize))
{
}

int KxQMapLineCut::column(double x) const
{
  return std::clamp(int((x - myMinX) / myCellW), 0, myGridSize - 1);
}

int KxQMapLineCut::row(double y) const
{
  return std::clamp(int((y - myMinY) / myCellH), 0, myGridSize - 1);
}

KxQDoubleRect KxQMapLineCut::cellRect(int c, int r) const
{
  return KxQDoubleRect(double(myMinX + c * myCellW), double(myMinY + r * myCellH),
                       double(myMinX + (c + 1) * myCellW), double(myMinY + (r + 1) * myCellH));
}

void KxQMapLineCut::span(const QLine &line, int *c0, int *c1, int *r0, int *r1) const
{
  *c0 = column(std::min(line.x1(), line.x2()));
  *c1 = column(std::max(line.x1(), line.x2()));
  *r0 = row(std::min(line.y1(), line.y2()));
  *r1 = row(std::max(line.y1(), line.y2()));
}

bool KxQMapLineCut::strip(const QLine &line, int c, bool isCut, QPointF *a, QPointF *b, int *r0,
                          int *r1) const
{
  *a = QPointF(line.p1());
  *b = QPointF(line.p2());
  const KxQDoubleRect strip(double(myMinX + c * myCellW), -1e12, double(myMinX + (c + 1) * myCellW),
                            1e12);
  if (isCut && KxQ::clipLineToRect(*a, *b, strip) == KxQ::CLIP_OUTSIDE)
    return false;
  *r0 = row(std::min(a->y(), b->y()));
  *r1 = row(std::max(a->y(), b->y()));
  return true;
}

bool KxQMapLineCut::inCell(const QPointF &a, const QPointF &b, int c, int r, bool isCut,
                           QLine *out) const
{
  QPointF p = a;
  QPointF q = b;
  if (isCut && KxQ::clipLineToRect(p, q, cellRect(c, r)) == KxQ::CLIP_OUTSIDE)
    return false;
  *out = QLine(p.toPoint(), q.toPoint());
  return true;
}

bool KxQMapLineCut::piece(const QLine &line, int c, int r, QLine *out) const
{
  int c0, c1, r0, r1;
  span(line, &c0, &c1, &r0, &r1);
  if (c < c0 || c > c1 || r < r0 || r > r1)
    return false;
  // In one cell the line is its own piece (what the clipping below gives).
  if (c0 == c1 && r0 == r1)
  {
    *out = line;
    return true;
  }
  QPointF a;
  QPointF b;
  int pr0, pr1;
  if (!strip(line, c, c0 != c1, &a, &b, &pr0, &pr1) || r < pr0 || r > pr1)
    return false;
  return inCell(a, b, c, r, pr0 != pr1, out);
}

void KxQMapLineCut::drawPieces(const QVector<int> &numbers, int c, int r, const QRect &bounds,
                               QPainter *painter) const
{
  const QRectF area = reachableArea(painter);
  // A picture of the whole cell culls nothing.
  const bool isCulled = !area.isEmpty() && !area.contains(QRectF(bounds));
  QLine batch[PIECE_BATCH];
  int count = 0;
  for (int number : numbers)
  {
    if (number < 0 || number >= myLines.size())
      continue;
    const QLine &line = myLines.at(number);
    QLine out;
    if ((isCulled && isOutside(line, area)) || !piece(line, c, r, &out) ||
        (isCulled && isOutside(out, area)))
      continue;
    batch[count++] = out;
    if (count == PIECE_BATCH)
    {
      painter->drawLines(batch, count);
      count = 0;
    }
  }
  if (count > 0)
    painter->drawLines(batch, count);
}

QPolygon KxQMapLineCut::pieces(const QVector<int> &numbers, int c, int r) const
{
  QPolygon ends;
  ends.reserve(2 * numbers.size());
  for (int number : numbers)
  {
    QLine out;
    if (number >= 0 && number < myLines.size() && piece(myLines.at(number), c, r, &out))
      ends << out.p1() << out.p2();
  }
  return ends;
}
