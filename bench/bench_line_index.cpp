// The wall snapper's map-cell index: filing 100,000 wall lines of a
// 400 m x 400 m map in cells of 5 m, and finding the lines near each of
// 10,000 newly drawn lines (the lines filed in every cell the new line
// reaches).

#include "BenchSupport.h"

#include "KxQCore/KxQLineData.h"
#include "KxQCore/KxQLineDataUtils.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
const int MAP_SIZE = 400000; // millimetres
const int CELL_SIZE = 5000;
const int INDEXED_LINES = 100000;
const int NEW_LINES = 10000;

typedef KxQLineDataUtils::KxQLineDataCellFinder Finder;
typedef KxQLineDataUtils::KxQLineDataMatrix Matrix;

/// Lines of up to 6 m in any direction, their first point on the map.
std::vector<std::unique_ptr<KxQLineData>> makeLines(int count, unsigned seed)
{
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> coord(0, MAP_SIZE);
  std::uniform_int_distribution<int> offset(-6000, 6000);
  std::vector<std::unique_ptr<KxQLineData>> lines;
  lines.reserve(size_t(count));
  for (int i = 0; i < count; ++i)
  {
    const QPoint start(coord(random), coord(random));
    QPoint end = start + QPoint(offset(random), offset(random));
    end.setX(std::max(0, std::min(MAP_SIZE, end.x())));
    end.setY(std::max(0, std::min(MAP_SIZE, end.y())));
    lines.emplace_back(new KxQLineData());
    lines.back()->setPointsUnlocked(start, end);
  }
  return lines;
}

const std::vector<std::unique_ptr<KxQLineData>> &indexedLines()
{
  static const std::vector<std::unique_ptr<KxQLineData>> lines = makeLines(INDEXED_LINES, 1);
  return lines;
}

Finder *newFinder()
{
  return new Finder(CELL_SIZE, KxPose(0, 0), KxPose(MAP_SIZE, MAP_SIZE));
}

void BM_IndexLines(benchmark::State &state)
{
  const auto &lines = indexedLines();
  for (auto _ : state)
  {
    Matrix matrix(newFinder());
    for (const auto &line : lines)
      matrix.addData(line.get());
    matrix.clear(false);
  }
  state.SetItemsProcessed(state.iterations() * INDEXED_LINES);
}
BENCHMARK(BM_IndexLines)->Unit(benchmark::kMillisecond);

void BM_FindLinesNearNewLines(benchmark::State &state)
{
  Matrix matrix(newFinder());
  for (const auto &line : indexedLines())
    matrix.addData(line.get());
  const auto newLines = makeLines(NEW_LINES, 2);
  Finder *finder = matrix.cellFinder();
  size_t found = 0;
  for (auto _ : state)
  {
    found = 0;
    for (const auto &line : newLines)
    {
      found += matrix.dataInCell(finder->cell(line.get())).size();
      for (const auto &cell : finder->cells(line.get()))
        found += matrix.dataInCell(cell).size();
    }
    benchmark::DoNotOptimize(found);
  }
  matrix.clear(false);
  state.SetItemsProcessed(state.iterations() * NEW_LINES);
  state.counters["linesFound"] = double(found);
}
BENCHMARK(BM_FindLinesNearNewLines)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
  return fwbench::runBenchmarks(argc, argv);
}
