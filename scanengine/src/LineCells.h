#ifndef SCANENGINE_LINECELLS_H
#define SCANENGINE_LINECELLS_H

// Lines (or any boxes) listed by the square grid cells their bounding box
// touches, so that a search visits the neighbourhood of a place instead of
// every line. An id may be listed in a cell more than once and stay listed
// after its line moved or went: the caller filters what it gets back. A box
// that is not finite or spans too many cells is listed once, as one that
// every query returns. Not part of the engine's interface.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace sg
{

class LineCells
{
public:
  explicit LineCells(double cell) : myCell(cell) {}

  /// Lists `id` in every cell the box of the two points touches.
  void add(int id, double x1, double y1, double x2, double y2)
  {
    int64_t ax, ay, bx, by;
    if (!cellRange(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), ax, ay,
                   bx, by) ||
        (bx - ax + 1) * (by - ay + 1) > MAX_CELLS_PER_BOX)
    {
      myEverywhere.push_back(id);
      return;
    }
    for (int64_t cx = ax; cx <= bx; ++cx)
      for (int64_t cy = ay; cy <= by; ++cy)
        myCells[key(cx, cy)].push_back(id);
  }

  /// Calls f(id) for every id listed in a cell the box touches and for every
  /// id listed everywhere; ids may come more than once, in no order. With a
  /// box that is not finite every listed id comes.
  template <class F>
  void visit(double minX, double minY, double maxX, double maxY, F f) const
  {
    for (int id : myEverywhere)
      f(id);
    int64_t ax, ay, bx, by;
    if (!cellRange(minX, minY, maxX, maxY, ax, ay, bx, by) ||
        (bx - ax + 1) * (by - ay + 1) > static_cast<int64_t>(myCells.size()))
    {
      // Fewer listed cells than cells in the box: walk the list.
      const bool all = !cellRange(minX, minY, maxX, maxY, ax, ay, bx, by);
      for (const auto &cell : myCells)
      {
        int64_t cx = static_cast<int32_t>(cell.first >> 32), cy = static_cast<int32_t>(cell.first);
        if (all || (cx >= ax && cx <= bx && cy >= ay && cy <= by))
          for (int id : cell.second)
            f(id);
      }
      return;
    }
    for (int64_t cx = ax; cx <= bx; ++cx)
      for (int64_t cy = ay; cy <= by; ++cy)
      {
        auto it = myCells.find(key(cx, cy));
        if (it != myCells.end())
          for (int id : it->second)
            f(id);
      }
  }

  /// Calls f(id) for the ids listed in cell (cx, cy) only.
  template <class F>
  void visitCell(int64_t cx, int64_t cy, F f) const
  {
    auto it = myCells.find(key(cx, cy));
    if (it != myCells.end())
      for (int id : it->second)
        f(id);
  }

  /// Drops from every cell the ids for which gone(id) holds.
  template <class G>
  void prune(G gone)
  {
    for (auto &cell : myCells)
      cell.second.erase(std::remove_if(cell.second.begin(), cell.second.end(), gone),
                        cell.second.end());
    myEverywhere.erase(std::remove_if(myEverywhere.begin(), myEverywhere.end(), gone),
                       myEverywhere.end());
  }

  const std::vector<int> &everywhere() const { return myEverywhere; }
  double cell() const { return myCell; }

  /// The cell of a coordinate; false when it is not finite or too far out.
  bool cellOf(double v, int64_t &c) const
  {
    if (!(std::fabs(v) <= MAX_COORD))
      return false;
    c = static_cast<int64_t>(std::floor(v / myCell));
    return true;
  }

private:
  static constexpr double MAX_COORD = 1e12; // mm; keeps cell numbers within 32 bits
  static constexpr int64_t MAX_CELLS_PER_BOX = 1 << 16;

  static uint64_t key(int64_t cx, int64_t cy)
  {
    return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
  }

  bool cellRange(double minX, double minY, double maxX, double maxY, int64_t &ax, int64_t &ay,
                 int64_t &bx, int64_t &by) const
  {
    return cellOf(minX, ax) && cellOf(minY, ay) && cellOf(maxX, bx) && cellOf(maxY, by);
  }

  double myCell;
  std::unordered_map<uint64_t, std::vector<int>> myCells;
  std::vector<int> myEverywhere;
};

} // namespace sg

#endif
