#ifndef KXQDATAINMAPMATRIX_H
#define KXQDATAINMAPMATRIX_H

// Buckets map objects into square cells of a fixed grid so that objects near
// a place are found without scanning the map.

#include "KxQCore/KxQGlobal.h"

#include "base/KxPose.h"

#include <cmath>
#include <list>
#include <memory>
#include <utility>

/// Decides which cells an object occupies: its home cell and any further
/// cells it reaches.
template <class Data>
class KxQMatrixCellFinder
{
public:
  typedef std::pair<int, int> Cell; ///< (row, col)
  typedef std::list<Cell> CellList;

  KxQMatrixCellFinder(int cellSize, const KxPose &minPose, const KxPose &maxPose)
      : myCellSize(cellSize), myMinPose(minPose), myMaxPose(maxPose)
  {
  }
  virtual ~KxQMatrixCellFinder() = default;

  virtual int row(const Data *data) = 0;
  virtual int col(const Data *data) = 0;
  virtual Cell cell(const Data *data) { return Cell(row(data), col(data)); }
  /// Further cells besides the home cell.
  virtual CellList cells(const Data *) { return CellList(); }

  int cellSize() const { return myCellSize; }
  const KxPose &minPose() const { return myMinPose; }
  const KxPose &maxPose() const { return myMaxPose; }

protected:
  int myCellSize;
  KxPose myMinPose;
  KxPose myMaxPose;
};

namespace KxQ
{
/// Whether the list holds the cell.
bool containsCell(const std::pair<int, int> &cell, const std::list<std::pair<int, int>> *list);
} // namespace KxQ

/// The index: each object has one owner entry in its home cell and a shared
/// entry in every further cell the finder reports. Rows, cells and lists are
/// allocated on first use.
template <class Data, class Finder>
class KxQDataInMapMatrix
{
public:
  typedef std::pair<int, int> Cell;

  /// Takes ownership of the finder.
  explicit KxQDataInMapMatrix(Finder *finder)
      : myCellFinder(finder), myCellSize(finder != nullptr ? finder->cellSize() : 0),
        myDataMatrixRowCount(0), myDataMatrixColCount(0)
  {
    if (finder != nullptr)
    {
      myMinPose = finder->minPose();
      myMaxPose = finder->maxPose();
    }
    if (!KXQ_ASSERT((myCellFinder != NULL) && (myCellSize > 0), "KxQMap/KxQDataInMapMatrix"))
      return;
    myDataMatrixRowCount = int(std::fabs(myMaxPose.getY() - myMinPose.getY()) / myCellSize + 1);
    myDataMatrixColCount = int(std::fabs(myMaxPose.getX() - myMinPose.getX()) / myCellSize + 1);
  }

  virtual ~KxQDataInMapMatrix()
  {
    clear(true);
    delete myCellFinder;
  }

  KxQDataInMapMatrix(const KxQDataInMapMatrix &) = delete;
  KxQDataInMapMatrix &operator=(const KxQDataInMapMatrix &) = delete;

  /// Files the object; false without a finder, for a null object, or when
  /// its home cell lies outside the grid (then it is not filed at all).
  bool addData(Data *data)
  {
    if (!KXQ_ASSERT(myCellFinder != NULL, "KxQMap/KxQDataInMapMatrix") || data == nullptr)
      return false;
    if (!addEntry(myCellFinder->row(data), myCellFinder->col(data), data, true))
      return false;
    for (const Cell &c : myCellFinder->cells(data))
      addEntry(c.first, c.second, data, false);
    return true;
  }

  /// Files the object in one cell only, as a shared entry (an index that
  /// fills its cells as they are first asked for); false outside the grid.
  bool addDataInCell(int row, int col, Data *data)
  {
    if (data == nullptr || !isInGrid(row, col))
      return false;
    return addEntry(row, col, data, false);
  }
  /// The objects filed in a cell, in filing order.
  std::list<Data *> dataInCell(int row, int col) const
  {
    std::list<Data *> result;
    const std::list<Entry> *list = cellList(row, col);
    if (list != nullptr)
      for (const Entry &e : *list)
        result.push_back(e.myData);
    return result;
  }
  std::list<Data *> dataInCell(const Cell &cell) const
  {
    return dataInCell(cell.first, cell.second);
  }

  /// Empties the index; with deleteData each object is deleted once.
  void clear(bool deleteData)
  {
    if (deleteData && myCells)
    {
      for (int r = 0; r < myDataMatrixRowCount; ++r)
      {
        if (!myCells[r])
          continue;
        for (int c = 0; c < myDataMatrixColCount; ++c)
          if (myCells[r][c])
            for (Entry &e : *myCells[r][c])
              if (e.myIsOwner)
                delete e.myData;
      }
    }
    myCells.reset();
  }

  int rowCount() const { return myDataMatrixRowCount; }
  int colCount() const { return myDataMatrixColCount; }
  Finder *cellFinder() const { return myCellFinder; }

private:
  struct Entry
  {
    Data *myData;
    bool myIsOwner;
  };
  typedef std::unique_ptr<std::list<Entry>> CellPtr;
  typedef std::unique_ptr<CellPtr[]> RowPtr;

  bool isInGrid(int row, int col) const
  {
    return row >= 0 && row < myDataMatrixRowCount && col >= 0 && col < myDataMatrixColCount;
  }

  const std::list<Entry> *cellList(int row, int col) const
  {
    if (!isInGrid(row, col) || !myCells || !myCells[row])
      return nullptr;
    return myCells[row][col].get();
  }

  bool addEntry(int row, int col, Data *data, bool isOwner)
  {
    if (!KXQ_ASSERT((row >= 0) && (row < myDataMatrixRowCount) && (col >= 0) &&
                        (col < myDataMatrixColCount),
                    "KxQMap/KxQDataInMapMatrix"))
      return false;
    if (!myCells)
      myCells.reset(new RowPtr[myDataMatrixRowCount]());
    if (!myCells[row])
      myCells[row].reset(new CellPtr[myDataMatrixColCount]());
    if (!myCells[row][col])
      myCells[row][col].reset(new std::list<Entry>());
    myCells[row][col]->push_back(Entry{data, isOwner});
    return true;
  }

  Finder *myCellFinder;
  int myCellSize;
  KxPose myMinPose;
  KxPose myMaxPose;
  int myDataMatrixRowCount;
  int myDataMatrixColCount;
  std::unique_ptr<RowPtr[]> myCells;
};

#endif // KXQDATAINMAPMATRIX_H
