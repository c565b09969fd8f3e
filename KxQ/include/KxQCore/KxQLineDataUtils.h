#ifndef KXQLINEDATAUTILS_H
#define KXQLINEDATAUTILS_H

#include "KxQCore/KxQDataInMapMatrix.h"
#include "KxQCore/KxQLineData.h"

/// The shape of one line object (length, slope, vertical or horizontal);
/// also scopes the cell finder and index of line objects, with which the
/// wall snapper finds lines near a place.
class KxQLineDataUtils
{
public:
  /// Files a line under the cell of its first point; cells() lists the
  /// further cells the segment reaches.
  class KxQLineDataCellFinder : public KxQMatrixCellFinder<KxQLineData>
  {
  public:
    KxQLineDataCellFinder(int cellSize, const KxPose &minPose, const KxPose &maxPose);
    KxQLineDataCellFinder(const KxQLineDataCellFinder &other) = default;

    int row(const KxQLineData *data) override;
    int col(const KxQLineData *data) override;
    CellList cells(const KxQLineData *data) override;

  private:
    void walk(const QPointF &a, const QPointF &b, const Cell &home, CellList *cells);
    int cellOf(double value, double minimum) const;
    int firstPointCell(const KxQLineData *data, bool isRow);
  };

  /// The index of line objects.
  class KxQLineDataMatrix : public KxQDataInMapMatrix<KxQLineData, KxQLineDataCellFinder>
  {
  public:
    explicit KxQLineDataMatrix(KxQLineDataCellFinder *finder)
        : KxQDataInMapMatrix<KxQLineData, KxQLineDataCellFinder>(finder)
    {
    }
  };

  explicit KxQLineDataUtils(const KxQLineData *lineData);
  KxQLineDataUtils(const KxQLineDataUtils &other) = default;
  KxQLineDataUtils &operator=(const KxQLineDataUtils &other) = default;

  const KxQLineData *lineData() const { return myLineData; }
  double length() const { return myLength; }
  double slope() const { return mySlope; }
  bool isVertical() const { return myIsVertical; }
  bool isHorizontal() const { return myIsHorizontal; }
  bool isNearHorizontal() const;
  bool isNearVertical() const;

private:
  const KxQLineData *myLineData;
  double myLength;
  double mySlope;
  bool myIsVertical;
  bool myIsHorizontal;
};

#endif // KXQLINEDATAUTILS_H
