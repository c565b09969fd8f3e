// Map view: frames per second of a 1280 x 800 view of a 1,000,000-point map
// rendered into an image (full repaints and pans, at full extent and at
// 1 pixel per 10 mm, from the tile cache and drawn directly), the tile build, hover handling over
// 100,000 line items, and hiding and restoring 100,000 of 2,000,000 points.

#include "BenchSupport.h"

#include "KxQCore/KxQLineData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapLine.h"
#include "KxQMap/KxQMapTile.h"
#include "KxQMap/KxQMapTileCache.h"
#include "KxQMap/KxQMapTileComposite.h"
#include "KxQMap/KxQMapViewWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace
{
/// The application the widgets need, made once on the offscreen platform.
void ensureApplication()
{
  static int argc = 1;
  static char name[] = "bench_view";
  static char *argv[] = {name, nullptr};
  if (QApplication::instance() == nullptr)
  {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
  }
}

std::unique_ptr<KxQMapData> pointMap(int points)
{
  auto map = std::make_unique<KxQMapData>(QStringLiteral("bench_view"), nullptr);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> x(-100000, 100000);
  std::uniform_int_distribution<int> y(-60000, 60000);
  map->setNumPoints(points, "");
  for (int i = 0; i < points; ++i)
    map->addNextPoint(QPoint(x(random), y(random)), "");
  map->setMinPos(QPoint(-100000, -60000), "");
  map->setMaxPos(QPoint(100000, 60000), "");
  map->setResolution(20, "");
  map->setInitialized(true);
  return map;
}

/// A 1280 x 800 view of a point map.
struct ViewFixture
{
  ViewFixture()
  {
    ensureApplication();
    data = pointMap(1000000);
    scene = std::make_unique<KxQMap>();
    scene->setMapData(data.get(), KxQMap::CREATE_POINT_TILES);
    widget = std::make_unique<KxQMapViewWidget>(scene.get(), nullptr, "bench", true, 0);
    widget->resize(1280, 800);
    widget->show();
    QCoreApplication::processEvents();
  }
  ~ViewFixture()
  {
    widget.reset();
    scene.reset();
    data.reset();
    QCoreApplication::processEvents();
  }
  void render() { widget->render(&image); }

  std::unique_ptr<KxQMapData> data;
  std::unique_ptr<KxQMap> scene;
  std::unique_ptr<KxQMapViewWidget> widget;
  QImage image{1280, 800, QImage::Format_ARGB32_Premultiplied};
};

ViewFixture &fixture()
{
  static ViewFixture f;
  return f;
}

/// range(0): 0 full extent, 1 zoomed in to 0.1 pixels per mm; range(1): 0
/// full repaints, 1 pans of 7 pixels; range(2): 1 from the tile cache
/// (made before timing), 0 drawn directly.
void BM_ViewFrames(benchmark::State &state)
{
  ViewFixture &f = fixture();
  KxQMapTileCache *cache = f.widget->tileCache();
  cache->setEnabled(state.range(2) == 1);
  if (state.range(0) == 0)
    f.widget->moveAround(KxQDoubleRect(-100000, -60000, 100000, 60000), 1.0);
  else
    f.widget->setZoomAndCenter(QPointF(0, 0), 0.1);
  f.widget->setDirty(true);
  f.render();
  // The pictures are made on workers; the frames are timed once they are in.
  QElapsedTimer made;
  made.start();
  while (cache->pendingCount() > 0 && made.elapsed() < 30000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  f.widget->setDirty(true);
  f.render();
  const int blits = cache->blitCount();
  const bool isPan = state.range(1) == 1;
  int step = 0;
  QElapsedTimer wall;
  wall.start();
  for (auto _ : state)
  {
    if (isPan)
    {
      const double mm = f.widget->scaleByInverseZoom(7);
      f.widget->setCenter(f.widget->center() + QPointF(++step % 2 ? mm : -mm, 0));
    }
    else
      f.widget->setDirty(true);
    f.render();
  }
  // Frames per wall second, as a user sees them: a rate counter would
  // divide by the process's processor time, which a loaded machine lowers.
  const double seconds = double(wall.nsecsElapsed()) / 1e9;
  state.counters["fps"] = seconds > 0 ? double(state.iterations()) / seconds : 0.0;
  state.counters["blits/frame"] = double(cache->blitCount() - blits) / double(state.iterations());
}
BENCHMARK(BM_ViewFrames)
    ->Args({0, 0, 1})
    ->Args({0, 0, 0})
    ->Args({0, 1, 1})
    ->Args({0, 1, 0})
    ->Args({1, 0, 1})
    ->Args({1, 0, 0})
    ->Args({1, 1, 1})
    ->Args({1, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

void BM_BuildTiles(benchmark::State &state)
{
  ensureApplication();
  auto data = pointMap(1000000);
  for (auto _ : state)
  {
    KxQMap scene;
    scene.setMapData(data.get(), KxQMap::CREATE_POINT_TILES);
    benchmark::DoNotOptimize(scene.layerIds().size());
  }
}
BENCHMARK(BM_BuildTiles)->Unit(benchmark::kMillisecond)->Iterations(3);

/// 1,000 mouse moves over a view of 100,000 line items: the hit test and
/// the tool tip search of each.
void BM_HoverLineItems(benchmark::State &state)
{
  ensureApplication();
  KxQMap scene;
  std::mt19937 random(11);
  std::uniform_int_distribution<int> pos(-100000, 100000);
  for (int i = 0; i < 100000; ++i)
  {
    const QPoint start(pos(random), pos(random));
    auto *line = new KxQLineData(start, start + QPoint(500, 300));
    line->setParent(&scene);
    line->setInitialized(true);
    auto *item = new KxQMapLine(line, nullptr, nullptr, -10);
    scene.addItem(item, -10);
    item->setVisible(true);
  }
  KxQMapViewWidget widget(&scene, nullptr, "hover", true, 0);
  widget.resize(1280, 800);
  widget.show();
  widget.moveAround(KxQDoubleRect(-100000, -100000, 100000, 100000), 1.0);
  QCoreApplication::processEvents();
  std::uniform_int_distribution<int> px(0, 1279);
  std::uniform_int_distribution<int> py(0, 799);
  for (auto _ : state)
    for (int i = 0; i < 1000; ++i)
    {
      const QPointF at(px(random), py(random));
      QMouseEvent move(QEvent::MouseMove, at, widget.mapToGlobal(at.toPoint()), Qt::NoButton,
                       Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(&widget, &move);
    }
  state.counters["moves/s"] =
      benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HoverLineItems)->Unit(benchmark::kMillisecond)->Iterations(3);

/// Hiding 100,000 of 2,000,000 points in a composite tile, then restoring them.
void BM_HideRestorePoints(benchmark::State &state)
{
  ensureApplication();
  std::mt19937 random(5);
  std::uniform_int_distribution<int> coordinate(-100000, 100000);
  auto *tile = new KxQMapTile(KxQDoubleRect(-100000, -100000, 100000, 100000), 20, -60, QString());
  QPolygon hidden;
  for (int i = 0; i < 2000000; ++i)
  {
    const QPoint p(coordinate(random), coordinate(random));
    tile->addPoint(p, false);
    if (i % 20 == 0)
      hidden.append(p);
  }
  tile->finishPoints();
  KxQMapTileComposite composite(tile, 3, 3, 100);
  delete tile;
  composite.finishPoints();
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(composite.hidePoints(hidden));
    benchmark::DoNotOptimize(composite.restorePoints(hidden));
  }
  state.counters["hidden"] = hidden.size();
}
BENCHMARK(BM_HideRestorePoints)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char **argv)
{
  return fwbench::runBenchmarks(argc, argv);
}
