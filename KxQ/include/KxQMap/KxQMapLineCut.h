#ifndef KXQMAPLINECUT_H
#define KXQMAPLINECUT_H

#include "KxQCore/KxQDoubleRect.h"

#include <QLine>
#include <QPolygon>
#include <QRect>
#include <QRectF>
#include <QVector>

#include <memory>

class QPainter;

/// One scan type's data lines and the grid of cells they are cut along:
/// a line crossing cells has a piece in each, clipped to the cell. The
/// lines are held once; a cell holds the numbers of its lines, and each
/// piece is clipped again where it is drawn (the same arithmetic every
/// time, so a picture and a direct drawing give the same pixels).
class KxQMapLineCut
{
public:
  KxQMapLineCut(QVector<QLine> lines, qint64 minX, qint64 minY, qint64 cellW, qint64 cellH,
                int gridSize);

  const QVector<QLine> &lines() const { return myLines; }
  int gridSize() const { return myGridSize; }
  int column(double x) const;
  int row(double y) const;
  KxQDoubleRect cellRect(int column, int row) const;
  /// The piece of the line in the cell; false when it has none there.
  bool piece(const QLine &line, int column, int row, QLine *out) const;

  /// Calls visit(column, row, piece) for every cell the line has a piece in.
  template <typename Visit>
  void forEachPiece(const QLine &line, Visit visit) const
  {
    int c0, c1, r0, r1;
    span(line, &c0, &c1, &r0, &r1);
    for (int c = c0; c <= c1; ++c)
    {
      QPointF a;
      QPointF b;
      int pr0, pr1;
      if (!strip(line, c, c0 != c1, &a, &b, &pr0, &pr1))
        continue;
      for (int r = pr0; r <= pr1; ++r)
      {
        QLine out;
        if (inCell(a, b, c, r, pr0 != pr1, &out))
          visit(c, r, out);
      }
    }
  }

  /// Draws the pieces of the numbered lines in the cell (within bounds)
  /// that can reach the painter's device, with the painter's pen.
  void drawPieces(const QVector<int> &numbers, int column, int row, const QRect &bounds,
                  QPainter *painter) const;
  /// The pieces of the numbered lines in the cell, end points in pairs.
  QPolygon pieces(const QVector<int> &numbers, int column, int row) const;

private:
  void span(const QLine &line, int *c0, int *c1, int *r0, int *r1) const;
  /// The line's part in the column's strip and the rows it spans there.
  bool strip(const QLine &line, int column, bool isCut, QPointF *a, QPointF *b, int *r0,
             int *r1) const;
  bool inCell(const QPointF &a, const QPointF &b, int column, int row, bool isCut,
              QLine *out) const;

  QVector<QLine> myLines;
  qint64 myMinX;
  qint64 myMinY;
  qint64 myCellW;
  qint64 myCellH;
  int myGridSize;
};

#endif // KXQMAPLINECUT_H
