// Undoable edits on large maps: a bulk delete and its undo, merged moves
// of many objects, and a point-erase stroke committed and undone.
#include "BenchSupport.h"

#include "FWECommand/FWECmdMapItem.h"
#include "FWECommand/FWECmdMapPoints.h"
#include "FWECommand/FWEUndoStack.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapTile.h"

#include <memory>
#include <random>
#include <unordered_set>

namespace
{
/// A map with the given goals spread over it, and its scene.
struct GoalMap
{
  explicit GoalMap(int goals, int points = 0)
  {
    map.reset(new KxQMapData(QStringLiteral("bench"), nullptr));
    std::mt19937 random(11);
    std::uniform_int_distribution<int> x(-100000, 100000);
    std::uniform_int_distribution<int> y(-60000, 60000);
    if (points > 0)
    {
      // Distinct points: an erased point leaves the data with every copy.
      std::unordered_set<long long> used;
      map->setNumPoints(points, "");
      while (int(used.size()) < points)
      {
        const QPoint p(x(random), y(random));
        if (used.insert((static_cast<long long>(p.x()) << 32) ^ (p.y() & 0xffffffffLL)).second)
          map->addNextPoint(p, "");
      }
      map->setMinPos(QPoint(-100000, -60000), "");
      map->setMaxPos(QPoint(100000, 60000), "");
      map->setResolution(20, "");
    }
    for (int i = 0; i < goals; ++i)
    {
      auto *goal = new KxQGoalData(0);
      goal->setType(QStringLiteral("Goal"));
      goal->setTag(QStringLiteral("Goal%1").arg(i));
      goal->setPoint(x(random), y(random));
      map->addObject(QStringLiteral("Goal"), goal, true, KxQMapData::ACTIVE_OBJECTS);
      subjects << goal;
    }
    map->setInitialized(true);
    scene.reset(new KxQMap(map.get()));
    while (!scene->areMapItemsCreated())
      QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  ~GoalMap()
  {
    scene.reset();
    map.reset();
    QCoreApplication::processEvents();
  }
  QList<KxQMapCoordItem *> items()
  {
    QList<KxQMapCoordItem *> list;
    for (KxQCoordDataSubject *subject : subjects)
      if (KxQMapCoordItem *item = scene->findItemById(subject->objectId()))
        list << item;
    return list;
  }

  std::unique_ptr<KxQMapData> map;
  std::unique_ptr<KxQMap> scene;
  QList<KxQCoordDataSubject *> subjects;
};

void BM_BulkDeleteAndUndo(benchmark::State &state)
{
  const int count = int(state.range(0));
  std::vector<double> deletes;
  std::vector<double> undos;
  bool restored = true;
  for (auto _ : state)
  {
    state.PauseTiming();
    GoalMap doc(count);
    FWEUndoStack stack(nullptr, nullptr);
    auto *command = new FWECmdMapItemDelete(doc.scene.get(), doc.subjects, doc.items());
    state.ResumeTiming();
    deletes.push_back(fwbench::secondsOf(
        [&]
        {
          stack.push(command);
          QCoreApplication::processEvents();
        }));
    undos.push_back(fwbench::secondsOf(
        [&]
        {
          stack.undo();
          QCoreApplication::processEvents();
        }));
    state.PauseTiming();
    restored = restored &&
               doc.map->objects(QStringLiteral("Goal"), KxQMapData::ACTIVE_OBJECTS).size() == count;
    stack.clear();
    state.ResumeTiming();
  }
  if (!restored)
    state.SkipWithError("undo did not bring every goal back");
  state.counters["delete_ms"] = fwbench::median(deletes) * 1e3;
  state.counters["undo_ms"] = fwbench::median(undos) * 1e3;
}
BENCHMARK(BM_BulkDeleteAndUndo)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MergedMoves(benchmark::State &state)
{
  const int count = int(state.range(0));
  const int moves = 1000;
  GoalMap doc(count);
  FWEUndoStack stack(nullptr, nullptr);
  bool merged = true;
  for (auto _ : state)
  {
    stack.beginMacro(QStringLiteral("Move items"));
    for (int i = 0; i < moves; ++i)
      stack.push(new FWECmdMapItemMove(doc.scene.get(), doc.subjects, 1, -1));
    stack.endMacro();
    QCoreApplication::processEvents();
    state.PauseTiming();
    merged = merged && stack.count() == 1 && stack.command(0)->childCount() == 1;
    stack.undo();
    stack.clear();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  if (!merged)
    state.SkipWithError("the moves did not merge");
  state.counters["per_move"] =
      benchmark::Counter(double(moves) * state.iterations(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MergedMoves)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PointEraseCommitAndUndo(benchmark::State &state)
{
  const int points = int(state.range(0));
  std::vector<double> commits;
  std::vector<double> undos;
  bool restored = true;
  for (auto _ : state)
  {
    state.PauseTiming();
    GoalMap doc(0, points);
    FWEUndoStack stack(nullptr, nullptr);
    const KxQDoubleRect rect(-50000, -30000, 50000, 30000);
    auto *command = new FWECmdMapPointsErase(doc.scene.get(), rect);
    for (KxQMapTile *tile : doc.scene->tilesInRect(rect, nullptr))
    {
      const QPolygon found = tile->pointsInRect(rect, true);
      if (!found.isEmpty())
        command->addTilePoints(tile, found);
    }
    command->setNotifyOnUndo(true);
    stack.push(command);
    state.ResumeTiming();
    commits.push_back(fwbench::secondsOf(
        [&]
        {
          doc.scene->processChanges();
          QCoreApplication::processEvents();
        }));
    undos.push_back(fwbench::secondsOf(
        [&]
        {
          stack.undo();
          QCoreApplication::processEvents();
        }));
    state.PauseTiming();
    restored = restored && doc.map->numPoints("") == points;
    stack.clear();
    state.ResumeTiming();
  }
  if (!restored)
    state.SkipWithError("undo did not bring every point back");
  state.counters["commit_ms"] = fwbench::median(commits) * 1e3;
  state.counters["undo_ms"] = fwbench::median(undos) * 1e3;
}
BENCHMARK(BM_PointEraseCommitAndUndo)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char **argv)
{
  return fwbench::runWidgetBenchmarks(argc, argv);
}
