// Map window selection: dragging 5,000 selected objects (time per mouse
// move, each move one merged command in the open "Move items" step), and
// the pointer hovering over a map of 100,000 line objects (time per move).
// The GUI thread's longest stall is printed beside each.

#include "BenchSupport.h"

#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEEditWindow.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"

#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQStallMonitor.h"

#include <QMdiSubWindow>
#include <QMouseEvent>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace
{
fwtest::TempDir *ourDir = nullptr;

bool waitUntil(const std::function<bool()> &done)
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

/// A 100 x 100 m map with the given object lines.
QString writeMap(const char *name, const std::string &objects)
{
  std::string text = "2D-Map-Ex4\nMinPos: 0 0\nMaxPos: 100000 100000\nNumPoints: 2\n"
                     "PointsAreSorted: false\nResolution: 100\n" +
                     objects;
  fwtest::appendMapPoints(&text, "", {{0, 0}, {100000, 100000}});
  return QString::fromStdString(ourDir->write(name, text));
}

FWEEditMapWindow *openWindow(const QString &path)
{
  FWEWindowKinds::registerAll();
  FWEMainWindow *main = FWEMainWindow::getIt();
  main->resize(1200, 900);
  main->show();
  auto *window =
      qobject_cast<FWEEditMapWindow *>(main->addEditWindow(path, FWEEditWindow::ADD_ACTION_NONE));
  if (window == nullptr)
    return nullptr;
  waitUntil(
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
  return window;
}

void closeWindow(FWEEditMapWindow *window)
{
  window->undoStack()->setClean();
  window->close();
  waitUntil([] { return FWEMainWindow::getIt()->activeEditWindow() == nullptr; });
}

void sendMouse(QWidget *view, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
  QMouseEvent event(type, QPointF(pos), view->mapToGlobal(pos), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(view, &event);
}

void BM_DragFiveThousandSelected(benchmark::State &state)
{
  std::string goals;
  for (int i = 0; i < 5000; ++i)
    goals += "Cairn: Goal " + std::to_string(1000 + (i % 100) * 900) + " " +
             std::to_string(1000 + (i / 100) * 1800) + " 0.000000 \"\" ICON \"G" +
             std::to_string(i) + "\"\n";
  FWEEditMapWindow *window = openWindow(writeMap("goals.map", goals));
  if (window == nullptr || window->mapViewWidget() == nullptr)
  {
    state.SkipWithError("the map did not open");
    return;
  }
  KxQMapViewWidget *view = window->mapViewWidget();
  KxQMap *scene = view->map();
  const QList<KxQCoordDataSubject *> all = window->mapData()->objects(QStringLiteral("Goal"), 0);
  KxQMapCoordItem *first = nullptr;
  for (KxQCoordDataSubject *subject : all)
    if (KxQMapCoordItem *item = scene->findItemByTag(subject->tag(), subject->type(), 0, -100))
    {
      first = first == nullptr ? item : first;
      scene->selectItem(item, false, nullptr, true);
    }
  if (first == nullptr || scene->selectedCount() != 5000)
  {
    state.SkipWithError("the goals are not all selectable");
    return;
  }
  view->setZoomAndCenter(QPointF(first->subject()->point(0)), 0.05);
  QCoreApplication::processEvents();
  const QPoint start = view->mapPointToScreen(QPointF(first->subject()->point(0))).toPoint();
  sendMouse(view, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  // Past the drag threshold, so that every timed move pushes.
  sendMouse(view, QEvent::MouseMove, start + QPoint(4, 0), Qt::NoButton, Qt::LeftButton);
  kxqtest::StallMonitor stalls;
  stalls.start();
  const double cpuBefore = fwbench::cpuSeconds();
  int step = 0;
  for (auto _ : state)
  {
    ++step;
    // Back and forth, a pixel at a time (20 mm at this zoom).
    const int x = 4 + ((step / 20) % 2 == 0 ? step % 20 : 20 - step % 20);
    sendMouse(view, QEvent::MouseMove, start + QPoint(x, 0), Qt::NoButton, Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  state.counters["cpu_ms_per_move"] =
      benchmark::Counter((fwbench::cpuSeconds() - cpuBefore) * 1e3 / double(state.iterations()));
  state.counters["stall_ms"] = stalls.longestGapMs();
  sendMouse(view, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
  state.counters["undo_steps"] = window->undoStack()->count();
  closeWindow(window);
}
BENCHMARK(BM_DragFiveThousandSelected)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200)
    ->UseRealTime();

void BM_HoverOverHundredThousandLines(benchmark::State &state)
{
  std::string lines;
  lines.reserve(100000 * 80);
  for (int i = 0; i < 100000; ++i)
  {
    const int x = (i % 400) * 250;
    const int y = (i / 400) * 400;
    lines += "Cairn: ForbiddenLine 0 0 0.000000 \"\" ICON \"L" + std::to_string(i) + "\" " +
             std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + 200) + " " +
             std::to_string(y + 300) + "\n";
  }
  FWEEditMapWindow *window = openWindow(writeMap("lines.map", lines));
  if (window == nullptr || window->mapViewWidget() == nullptr)
  {
    state.SkipWithError("the map did not open");
    return;
  }
  KxQMapViewWidget *view = window->mapViewWidget();
  state.counters["line_objects"] =
      window->mapData()->objects(QStringLiteral("ForbiddenLine"), 0).size();
  // The whole map in view: every line is a candidate under the pointer.
  view->setZoomAndCenter(QPointF(50000, 50000), double(view->height()) / 100000.0);
  QCoreApplication::processEvents();
  kxqtest::StallMonitor stalls;
  stalls.start();
  const double cpuBefore = fwbench::cpuSeconds();
  int step = 0;
  for (auto _ : state)
  {
    ++step;
    const QPoint at(10 + (step * 7) % (view->width() - 20),
                    10 + (step * 13) % (view->height() - 20));
    sendMouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    QCoreApplication::processEvents();
  }
  state.counters["cpu_ms_per_move"] =
      benchmark::Counter((fwbench::cpuSeconds() - cpuBefore) * 1e3 / double(state.iterations()));
  state.counters["stall_ms"] = stalls.longestGapMs();
  closeWindow(window);
}
BENCHMARK(BM_HoverOverHundredThousandLines)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(500)
    ->UseRealTime();
} // namespace

int main(int argc, char **argv)
{
  return fwbench::runWidgetBenchmarks(argc, argv,
                                      []
                                      {
                                        ourDir = new fwtest::TempDir("bench_map_select");
                                        const std::string home = ourDir->path().string();
                                        setenv("HOME", home.c_str(), 1);
                                        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
                                      });
}
