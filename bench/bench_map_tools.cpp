// Map edit tools on a large map: an eraser stroke of 2 s at 60 mouse
// events a second over 1,000,000 points and 100,000 data lines (wall
// pieces of 0.5 to 3 m), the whole map in view (time per event), and
// snapping one wall among 100,000 data lines (time per snap). The GUI thread's longest stall is
// printed beside the stroke.

#include "BenchSupport.h"

#include "FWECommand/FWECmdMapItem.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEEditWindow.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapViewEditableModeManager.h"
#include "FWEMap/FWEMapWallSnapper.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQLineData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapViewWidget.h"

#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQStallMonitor.h"

#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

namespace
{
fwtest::TempDir *ourToolsDir = nullptr;
QString ourToolsMap;

bool waitUntilTools(const std::function<bool()> &done)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  while (!done())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  }
  return true;
}

/// The generated data lines span the whole map (75 m on average), so that
/// each step of a stroke would cut a thousand of them: scanned lines are
/// wall pieces of 0.5 to 3 m. Each keeps its start and direction; its end
/// stays within the header's bounds.
std::string shortenToolsLines(const std::string &text)
{
  const size_t begin = text.find("\nLINES\n");
  if (begin == std::string::npos)
    return text;
  const size_t first = begin + 7;
  const size_t end = text.find("\nDATA\n", first);
  std::istringstream in(
      text.substr(first, end == std::string::npos ? std::string::npos : end + 1 - first));
  std::string out = text.substr(0, first);
  long long x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int i = 0;
  while (in >> x1 >> y1 >> x2 >> y2)
  {
    const double dx = double(x2 - x1);
    const double dy = double(y2 - y1);
    const double length = std::sqrt(dx * dx + dy * dy);
    const double wanted = 500.0 + (i++ * 37) % 2500;
    const double f = length > wanted ? wanted / length : 1.0;
    out += std::to_string(x1) + " " + std::to_string(y1) + " " +
           std::to_string(x1 + (long long)std::lround(dx * f)) + " " +
           std::to_string(y1 + (long long)std::lround(dy * f)) + "\n";
  }
  if (end != std::string::npos)
    out += text.substr(end + 1);
  return out;
}

/// The large map: 1,000,000 points and 100,000 data lines, with walls.
QString toolsMap()
{
  if (!ourToolsMap.isEmpty())
    return ourToolsMap;
  fwtest::MapRecipe recipe;
  recipe.twoScanTypes = false;
  recipe.points = 1000000;
  recipe.lines = 100000;
  recipe.objects = 10;
  std::string text = shortenToolsLines(fwtest::generateMap(recipe));
  // The wall type, beside the generated info lines.
  const std::string wallType = "MapInfo: BoundaryType \"Name=Wall\" \"Label=Wall\"\n";
  const size_t data = text.find("\nDATA\n");
  const size_t lines = text.find("\nLINES\n");
  const size_t at = std::min(data, lines);
  if (at == std::string::npos)
    return QString();
  text.insert(at + 1, wallType);
  ourToolsMap = QString::fromStdString(ourToolsDir->write("tools.map", text));
  return ourToolsMap;
}

/// One window serves both measures: the map opens once, and each measure
/// takes its edits back (a second window of the same file would read and
/// draw the large map again).
QPointer<FWEEditMapWindow> ourToolsWindow;

FWEEditMapWindow *openToolsWindow()
{
  if (!ourToolsWindow.isNull())
    return ourToolsWindow.data();
  FWEWindowKinds::registerAll();
  FWEMainWindow *main = FWEMainWindow::getIt();
  main->resize(1200, 900);
  main->show();
  auto *window = qobject_cast<FWEEditMapWindow *>(
      main->addEditWindow(toolsMap(), FWEEditWindow::ADD_ACTION_NONE));
  if (window == nullptr)
    return nullptr;
  waitUntilTools(
      [window]
      {
        return window->mapData() != nullptr &&
               window->mapData()->readState() != KxQMapData::READ_PENDING &&
               window->mapViewWidget()->map()->areMapItemsCreated();
      });
  if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
    sub->showMaximized();
  main->activateEditWindow(window);
  QCoreApplication::processEvents();
  ourToolsWindow = window;
  return window;
}

/// Takes the measure's edits back; the window stays for the next one.
void restoreToolsWindow(FWEEditMapWindow *window)
{
  while (window->undoStack()->canUndo())
  {
    window->undoStack()->undo();
    QCoreApplication::processEvents();
  }
  window->undoStack()->setClean();
}

void sendToolsMouse(QWidget *view, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                    Qt::MouseButtons buttons)
{
  QMouseEvent event(type, QPointF(pos), view->mapToGlobal(pos), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(view, &event);
}

void BM_EraseStrokeOverLargeMap(benchmark::State &state)
{
  FWEEditMapWindow *window = openToolsWindow();
  if (window == nullptr || window->mapViewWidget() == nullptr)
  {
    state.SkipWithError("the map did not open");
    return;
  }
  KxQMapViewWidget *view = window->mapViewWidget();
  KxQMapData *data = window->mapData();
  state.counters["data_lines"] = data->objects(data->getDataLineType(""), 0).size();
  const KxQDoubleRect bounds = data->boundingRect("");
  const double width = bounds.maxX - bounds.minX;
  const double height = bounds.maxY - bounds.minY;
  view->setZoomAndCenter(QPointF((bounds.minX + bounds.maxX) / 2, (bounds.minY + bounds.maxY) / 2),
                         std::min(view->width() / width, view->height() / height) * 0.95);
  QCoreApplication::processEvents();
  auto *modes = qobject_cast<FWEMapViewEditableModeManager *>(window->editableModeManager());
  modes->activate(FWEMapViewModeManager::ERASE_POINTS_MODE);
  // A diagonal across the map in 120 events: 2 s at 60 a second.
  const QPoint from =
      view->mapPointToScreen(QPointF(bounds.minX + width * 0.1, bounds.minY + height * 0.1))
          .toPoint();
  const QPoint to =
      view->mapPointToScreen(QPointF(bounds.minX + width * 0.9, bounds.minY + height * 0.9))
          .toPoint();
  sendToolsMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  QCoreApplication::processEvents();
  kxqtest::StallMonitor stalls;
  stalls.start();
  const double cpuBefore = fwbench::cpuSeconds();
  int step = 0;
  for (auto _ : state)
  {
    ++step;
    const QPoint at = from + (to - from) * step / 120;
    sendToolsMouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  state.counters["cpu_ms_per_event"] =
      benchmark::Counter((fwbench::cpuSeconds() - cpuBefore) * 1e3 / double(state.iterations()));
  state.counters["stall_ms"] = stalls.longestGapMs();
  sendToolsMouse(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  QCoreApplication::processEvents();
  state.counters["undo_steps"] = window->undoStack()->count();
  restoreToolsWindow(window);
}
BENCHMARK(BM_EraseStrokeOverLargeMap)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(120)
    ->UseRealTime();

void BM_SnapOneWallAmongHundredThousandLines(benchmark::State &state)
{
  FWEEditMapWindow *window = openToolsWindow();
  if (window == nullptr || window->wallSnapper() == nullptr)
  {
    state.SkipWithError("the map did not open");
    return;
  }
  KxQMapViewWidget *view = window->mapViewWidget();
  KxQMapData *data = window->mapData();
  FWEMapWallSnapper *snapper = window->wallSnapper();
  const QList<KxQCoordDataSubject *> lines = data->objects(data->getDataLineType(""), 0);
  state.counters["data_lines"] = lines.size();
  state.counters["indexed_lines"] = snapper->indexedLineCount();
  // A wall beside the middle data line, at a zoom where 20 pixels are 200 mm.
  auto *near = qobject_cast<KxQLineData *>(lines.value(lines.size() / 2));
  KxQCoordDataSubject *prototype = data->prototypeMgr()->subjectPrototype(QStringLiteral("Wall"));
  if (near == nullptr || prototype == nullptr)
  {
    state.SkipWithError("no data line or no wall type");
    return;
  }
  view->setZoomAndCenter(QPointF(near->startPoint()), 0.1);
  QCoreApplication::processEvents();
  auto *wall = qobject_cast<KxQLineData *>(prototype->clone("BenchWall"));
  wall->setPoints(near->startPoint() + QPoint(0, 20), near->endPoint() + QPoint(0, 20));
  window->undoStack()->push(new FWECmdMapItemAdd(view->map(), wall));
  QCoreApplication::processEvents();
  for (auto _ : state)
    snapper->snapWall(wall);
  state.counters["undo_steps"] = window->undoStack()->count();
  restoreToolsWindow(window);
}
BENCHMARK(BM_SnapOneWallAmongHundredThousandLines)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1000)
    ->UseRealTime();
} // namespace

int main(int argc, char **argv)
{
  return fwbench::runWidgetBenchmarks(argc, argv,
                                      []
                                      {
                                        ourToolsDir = new fwtest::TempDir("bench_map_tools");
                                        const std::string home = ourToolsDir->path().string();
                                        setenv("HOME", home.c_str(), 1);
                                        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
                                      });
}
