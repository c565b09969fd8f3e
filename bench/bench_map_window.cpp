// Map edit window: saving a zipped map package that holds a 200 MB scan
// package (once as it was opened, once after one edit), exporting the map
// as a 4000 x 4000 PNG image, opening big maps through the main window
// (until usable, the stalls of the first 10 s, the peak memory and the
// close), the labels of 50,000 goals measured, the frames of a big map at 1280 x 800 (full extent,
// zoom and pan steps), the map under the hand (drag, hover and wheel fed in where the window system
// feeds them), Save As and Save of big maps in their window (the 3M map and 50,000 goals), and the
// memory a closed window gives back. The GUI thread's stalls are printed on
// standard error.

#include "BenchSupport.h"

#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEEditWindow.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWECore/FWEditorMain.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEImageUserPrefs.h"
#include "FWEPortalis/FWEWebEngineContext.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQWorkerRelease.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapPose.h"
#include "KxQMap/KxQMapLineBlocks.h"
#include "KxQMap/KxQMapTileCache.h"
#include "KxQMap/KxQMapView.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQTaskModel/KxQMacroTemplateTaskData.h"
#include "platform/KxHeapTrim.h"
#include "zip/KxZipFile.h"

#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQStallMonitor.h"

#include <time.h>

#include <QApplication>
#include <QBackingStore>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTimer>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

// The window system's input queue. Its header is not installed with the
// public Qt headers; the declarations match the ones Qt exports, so the rows
// feed mouse and wheel input in where the platform feeds it.
class QWindowSystemInterface
{
public:
  struct SynchronousDelivery
  {
  };
  template <typename Delivery>
  static bool handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                               Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                               Qt::KeyboardModifiers mods, Qt::MouseEventSource source);
  template <typename Delivery>
  static bool handleKeyEvent(QWindow *window, QEvent::Type type, int key,
                             Qt::KeyboardModifiers mods, const QString &text, bool isAutoRepeat,
                             ushort count);
  static bool handleWheelEvent(QWindow *window, const QPointF &local, const QPointF &global,
                               QPoint pixelDelta, QPoint angleDelta, Qt::KeyboardModifiers mods,
                               Qt::ScrollPhase phase, Qt::MouseEventSource source);
};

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

/// A package of a generated map and a 200 MB scan package of random bytes.
QString makePackage()
{
  const std::string source = ourDir->file("source");
  QDir().mkpath(QString::fromStdString(source));
  fwtest::MapRecipe recipe;
  recipe.points = 200000;
  recipe.lines = 5000;
  recipe.objects = 400;
  ourDir->write("source/Map.map", fwtest::generateMap(recipe));
  {
    QFile scans(QString::fromStdString(source + "/ScanPackage.z2d"));
    scans.open(QIODevice::WriteOnly);
    std::mt19937 random(7);
    QByteArray block(1 << 20, '\0');
    for (int mb = 0; mb < 200; ++mb)
    {
      for (int i = 0; i < block.size(); i += 4)
        *reinterpret_cast<quint32 *>(block.data() + i) = random();
      scans.write(block);
    }
  }
  const QString package = QString::fromStdString(ourDir->file("plant.zmp"));
  KxZipFile zip(package.toUtf8().constData());
  zip.open(0);
  zip.addAllFiles(source.c_str(), true, false, nullptr, "", 0);
  zip.close();
  return package;
}

FWEEditMapWindow *openWindow(const QString &path)
{
  // As the application has it: a map's data goes with its last window, so
  // that no row draws beside the maps of the rows before it.
  KxQEnv::getIt()->setAutoDeleteMapData(true);
  FWEWindowKinds::registerAll();
  auto *window = qobject_cast<FWEEditMapWindow *>(
      FWEMainWindow::getIt()->addEditWindow(path, FWEEditWindow::ADD_ACTION_NONE));
  if (window == nullptr)
    return nullptr;
  waitUntil(
      [window]
      {
        return window->mapData() != nullptr &&
               window->mapData()->readState() != KxQMapData::READ_PENDING;
      });
  // The view's items are built after the read, a slice a loop turn: their
  // first full drawing belongs to the open, not to what is measured next.
  waitUntil(
      [window]
      {
        return window->mapView() != nullptr && window->mapView()->map() != nullptr &&
               window->mapView()->map()->areMapItemsCreated();
      });
  QCoreApplication::processEvents();
  return window;
}

void BM_SavePackageWithLargeScanPackage(benchmark::State &state)
{
  {
    std::unique_ptr<QSettings> settings(KxQEnv::getIt()->createSettings());
    settings->setValue("/MainWindow/Advanced/supportedFileFormats", "Map|Map Package");
    settings->setValue("/MainWindow/Advanced/Zmp/isIncludesZ2d", true);
    settings->sync();
  }
  FWEMainWindow::getIt()->userPrefs()->readState();
  FWEMainWindow::getIt()->show();
  const QString package = makePackage();
  FWEEditMapWindow *window = openWindow(package);
  if (window == nullptr || window->mapData() == nullptr)
  {
    state.SkipWithError("the package did not open");
    return;
  }
  for (auto _ : state)
  {
    for (int edited = 0; edited < 2; ++edited)
    {
      if (edited == 1)
      {
        KxQGoalData *goal = window->mapData()->findGoal(QStringLiteral("Goal number 0"));
        if (goal != nullptr)
          goal->setPoint(goal->x() + 100, goal->y());
        window->mapData()->setEdited(KxQMapData::MAP_OBJECT_DATA, true);
        window->undoStack()->changeClean(false, true);
      }
      kxqtest::StallMonitor stalls;
      stalls.start();
      const double seconds = fwbench::secondsOf(
          [&]
          {
            window->save();
            waitUntil([window] { return !window->isSaveInProgress(); });
          });
      state.counters[edited == 0 ? "save_s" : "save_after_edit_s"] = seconds;
      state.counters[edited == 0 ? "save_stall_ms" : "save_after_edit_stall_ms"] =
          stalls.longestGapMs();
    }
  }
  state.counters["package_MB"] = QFile(package).size() / 1e6;
  window->undoStack()->setClean();
  window->close();
  waitUntil([] { return FWEMainWindow::getIt()->activeEditWindow() == nullptr; });
}
BENCHMARK(BM_SavePackageWithLargeScanPackage)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_ExportLargePng(benchmark::State &state)
{
  fwtest::MapRecipe recipe;
  recipe.points = 200000;
  recipe.lines = 5000;
  recipe.objects = 400;
  const QString mapPath =
      QString::fromStdString(ourDir->write("big.map", fwtest::generateMap(recipe)));
  FWEEditMapWindow *window = openWindow(mapPath);
  if (window == nullptr || window->mapData() == nullptr)
  {
    state.SkipWithError("the map did not open");
    return;
  }
  FWEImageUserPrefs *prefs = FWEEditMapWindow::imageUserPrefs();
  prefs->setIncludeScaleInName(true);
  // The generated map spans 100 m each way: 25 mm a pixel gives 4000 pixels.
  prefs->setJpegResolution(25);
  const QString png = QString::fromStdString(ourDir->file("big.png"));
  for (auto _ : state)
  {
    kxqtest::StallMonitor stalls;
    stalls.start();
    const double seconds = fwbench::secondsOf([&] { window->saveImage(png, "png"); });
    // The monitor sees the gap at its next tick.
    QCoreApplication::processEvents();
    state.counters["export_s"] = seconds;
    state.counters["export_stall_ms"] = stalls.longestGapMs();
  }
  state.counters["png_MB"] = QFile(png).size() / 1e6;
  window->undoStack()->setClean();
  window->close();
}
BENCHMARK(BM_ExportLargePng)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// ---------------------------------------------------------------- big maps

/// A line of /proc/self/status ("VmRSS:", "VmHWM:") in MB.
double statusMb(const char *key)
{
  FILE *status = std::fopen("/proc/self/status", "r");
  if (status == nullptr)
    return 0;
  const size_t keyLength = std::strlen(key);
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof(line), status) != nullptr)
    if (std::strncmp(line, key, keyLength) == 0)
      kb = std::atof(line + keyLength);
  std::fclose(status);
  return kb / 1024;
}

/// Peak resident memory of the process in MB.
double peakMb()
{
  return statusMb("VmHWM:");
}

/// Starts the peak anew from the present resident size.
void resetPeak()
{
  FILE *refs = std::fopen("/proc/self/clear_refs", "w");
  if (refs == nullptr)
    return;
  std::fputs("5", refs);
  std::fclose(refs);
}

/// The client's own form, as its users' maps are: it opens them without a
/// warning.
fwtest::MapRecipe clientRecipe()
{
  fwtest::MapRecipe recipe;
  recipe.clientForm = true;
  recipe.unknownLine = false;
  recipe.macroParamListName = KxQMacroTemplateTaskData::paramListName().toStdString();
  return recipe;
}

/// The canonical large map: points, a tenth as many data lines (running
/// across the map, or short walls), 4,000 goals and 1,000 forbidden areas.
fwtest::MapRecipe canonicalRecipe(int points, bool shortLines)
{
  fwtest::MapRecipe recipe = clientRecipe();
  recipe.twoScanTypes = false;
  recipe.points = points;
  recipe.lines = points / 10;
  recipe.shortLines = shortLines;
  recipe.objects = 0;
  recipe.goals = 4000;
  recipe.forbiddenAreas = 1000;
  return recipe;
}

std::string mapFile(const std::string &name, const fwtest::MapRecipe &recipe)
{
  const std::string path = ourDir->file(name);
  if (!QFile::exists(QString::fromStdString(path)))
    ourDir->write(name, fwtest::generateMap(recipe));
  return path;
}

std::string canonicalMap(int points)
{
  return mapFile("canonical" + std::to_string(points) + ".map", canonicalRecipe(points, false));
}

/// The canonical map as users have it: 4,000 goals and 1,000 forbidden
/// areas a million points (the 3M map: 12,000 goals and 3,000 areas).
std::string usersCanonicalMap(int points)
{
  fwtest::MapRecipe recipe = canonicalRecipe(points, false);
  recipe.goals = int(4000LL * points / 1000000);
  recipe.forbiddenAreas = recipe.goals / 4;
  if (recipe.goals == 4000)
    return canonicalMap(points);
  return mapFile("canonical" + std::to_string(points) + "_goals" + std::to_string(recipe.goals) +
                     ".map",
                 recipe);
}

/// A small map of many goals and as many forbidden areas as asked: 1,000
/// points and no lines.
std::string goalsMap(int goals, int areas = 0)
{
  fwtest::MapRecipe recipe = clientRecipe();
  recipe.twoScanTypes = false;
  recipe.points = 1000;
  recipe.lines = 0;
  recipe.objects = 0;
  recipe.goals = goals;
  recipe.forbiddenAreas = areas;
  const std::string withAreas = areas > 0 ? "_areas" + std::to_string(areas) : std::string();
  return mapFile("goals" + std::to_string(goals) + withAreas + ".map", recipe);
}

/// The map of many goals with a quarter as many forbidden areas, as a
/// plant's map of them has (50,000 goals and 12,500 areas, 3.6 MB).
std::string goalsAndAreasMap(int goals)
{
  return goalsMap(goals, goals / 4);
}

/// The main window at a size that gives the map view 1280 x 800.
void sizeMainWindow(FWEEditMapWindow *window)
{
  FWEMainWindow *main = FWEMainWindow::getIt();
  QWidget *view = window != nullptr ? window->mapViewWidget() : nullptr;
  if (view == nullptr)
    return;
  for (int i = 0; i < 3; ++i)
  {
    const QSize size = view->size();
    if (size == QSize(1280, 800))
      break;
    main->resize(main->width() + 1280 - size.width(), main->height() + 800 - size.height());
    QCoreApplication::processEvents();
  }
}

/// The GUI thread's processor time in milliseconds: on a loaded machine
/// the wall time of a step counts the waits for a processor too.
double threadCpuMs()
{
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void pumpFor(int msec)
{
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < msec)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

/// Closes the window unchanged and waits for its deletion; the milliseconds
/// that took.
double closeWindow(FWEEditMapWindow *window)
{
  QPointer<FWEEditMapWindow> guard(window);
  window->undoStack()->setClean();
  QElapsedTimer closing;
  closing.start();
  window->close();
  waitUntil(
      [&guard]
      {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return guard.isNull();
      });
  return double(closing.nsecsElapsed()) / 1e6;
}

/// Opens the map as a user does, then keeps the GUI thread turning for 10 s
/// after the open's start; closes the window.
/// usable_ms: the map's items made and the view drawn, and the last stall
/// over 50 ms of those 10 s over.
void openInWindow(benchmark::State &state, const std::string &path, const char *what)
{
  FWEMainWindow *main = FWEMainWindow::getIt();
  main->show();
  for (auto _ : state)
  {
    QCoreApplication::processEvents();
    resetPeak();
    kxqtest::StallMonitor stalls;
    stalls.start();
    QElapsedTimer timer;
    timer.start();
    FWEEditMapWindow *window = openWindow(QString::fromStdString(path));
    if (window == nullptr || window->mapData() == nullptr)
    {
      state.SkipWithError("the map did not open");
      return;
    }
    window->showMaximized();
    window->mapViewWidget()->repaint();
    const double drawnMs = double(timer.nsecsElapsed()) / 1e6;
    pumpFor(int(std::max<qint64>(0, 10000 - timer.elapsed())));
    stalls.stop();
    double usableMs = drawnMs;
    for (const kxqtest::StallMonitor::Stall &stall : stalls.stalls())
      if (stall.endMs <= 10000)
        usableMs = std::max(usableMs, stall.endMs);
    state.counters["drawn_ms"] = drawnMs;
    state.counters["usable_ms"] = usableMs;
    state.counters["longest_stall_ms"] = stalls.longestGapMs();
    state.counters["peak_MB"] = peakMb();
    state.counters["file_MB"] = QFile(QString::fromStdString(path)).size() / 1e6;
    std::fprintf(stderr, "\n%s: drawn after %.0f ms, usable after %.0f ms\n", what, drawnMs,
                 usableMs);
    stalls.print("  open and the first 10 s");
    stalls.printStalls();
    kxqtest::StallMonitor closing;
    closing.start();
    state.counters["close_ms"] = closeWindow(window);
    // What the close leaves to later turns counts as its stall too.
    pumpFor(1000);
    closing.stop();
    state.counters["close_stall_ms"] = closing.longestGapMs();
    closing.print("  the close and 1 s after");
    closing.printStalls();
    QCoreApplication::processEvents();
  }
}

void BM_OpenCanonicalMapInWindow(benchmark::State &state)
{
  const int points = int(state.range(0));
  openInWindow(state, canonicalMap(points),
               ("canonical map of " + std::to_string(points) + " points").c_str());
}
BENCHMARK(BM_OpenCanonicalMapInWindow)
    ->Arg(1000000)
    ->Arg(3000000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

/// The canonical map whose data lines are short walls.
void BM_OpenWallsMapInWindow(benchmark::State &state)
{
  const int points = int(state.range(0));
  const std::string path =
      mapFile("walls" + std::to_string(points) + ".map", canonicalRecipe(points, true));
  openInWindow(state, path, ("map of short walls, " + std::to_string(points) + " points").c_str());
}
BENCHMARK(BM_OpenWallsMapInWindow)
    ->Arg(1000000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_OpenGoalsInWindow(benchmark::State &state)
{
  const int goals = int(state.range(0));
  const int areas = int(state.range(1));
  openInWindow(state, goalsMap(goals, areas),
               (std::to_string(goals) + " goals, " + std::to_string(areas) + " areas").c_str());
}
BENCHMARK(BM_OpenGoalsInWindow)
    ->ArgNames({"goals", "areas"})
    ->Args({50000, 0})
    ->Args({50000, 12500})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

/// The labels of the 50,000 goals measured as a map's items are made ahead
/// of them, on the worker and from none measured: the time until all are.
void BM_MeasureGoalLabels(benchmark::State &state)
{
  const int count = int(state.range(0));
  QStringList labels;
  for (int i = 0; i < count; ++i)
    labels.append(QStringLiteral("G%1").arg(i));
  const QFont font = KxQMapItemUserPrefs::defaultFont();
  for (auto _ : state)
  {
    KxQMapPose::dropLabelMeasures();
    QElapsedTimer timer;
    timer.start();
    KxQMapPose::measureLabelsAhead(font, labels);
    if (!waitUntil([count] { return KxQMapPose::labelMeasureCount() >= count; }))
    {
      state.SkipWithError("the labels were not measured");
      return;
    }
    state.counters["measure_ms"] = double(timer.nsecsElapsed()) / 1e6;
  }
}
BENCHMARK(BM_MeasureGoalLabels)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// ------------------------------------------------------ frames and input

/// Turns the event loop until the tiles' pictures are made (at most 30 s),
/// then 500 ms more: their arrival repaints the view.
void awaitPictures()
{
  QElapsedTimer waited;
  waited.start();
  while (KxQMapTileCache::jobsInFlight() > 0 && waited.elapsed() < 30000)
    pumpFor(100);
  pumpFor(500);
}

/// A map open in a window of its own for one row: the main window shown,
/// the view 1280 x 800, 3 s to settle and its tiles' pictures made. Closed (and deleted) at the
/// latest when the row ends, so that no row draws on what an earlier one left.
class RowWindow
{
public:
  explicit RowWindow(const std::string &path)
  {
    FWEMainWindow::getIt()->show();
    myWindow = openWindow(QString::fromStdString(path));
    if (myWindow.isNull() || myWindow->mapData() == nullptr)
      return;
    myWindow->showMaximized();
    sizeMainWindow(myWindow);
    pumpFor(3000);
    awaitPictures();
  }
  ~RowWindow()
  {
    if (!myWindow.isNull())
      closeWindow(myWindow);
  }
  RowWindow(const RowWindow &) = delete;
  RowWindow &operator=(const RowWindow &) = delete;

  /// Null when the window is ready, else why it is not.
  const char *error() const
  {
    if (myWindow.isNull() || myWindow->mapData() == nullptr || view() == nullptr)
      return "the map did not open";
    if (view()->size() != QSize(1280, 800))
      return "the map view is not 1280 x 800";
    return nullptr;
  }

  FWEEditMapWindow *window() const { return myWindow; }
  KxQMapViewWidget *view() const { return myWindow.isNull() ? nullptr : myWindow->mapViewWidget(); }

private:
  QPointer<FWEEditMapWindow> myWindow;
};

/// How near a row looks at the map: the extent it opens with, a room
/// (7.5 m across the view) or far in (1 m across), about the view's middle.
enum Extent
{
  EXTENT_OPENING,
  EXTENT_ROOM,
  EXTENT_FAR
};

/// Zooms the view to the extent and waits for its pictures; false if the
/// view refused the zoom.
bool showExtent(KxQMapViewWidget *view, int extent)
{
  if (extent != EXTENT_OPENING)
  {
    const double mmAcross = extent == EXTENT_ROOM ? 7500 : 1000;
    if (!view->setZoomAndCenter(view->center(), view->width() / mmAcross))
      return false;
  }
  view->repaint();
  awaitPictures();
  return true;
}

/// The row's extent from its second argument, shown; null, or what went
/// wrong. The view's width in metres goes to the counters.
const char *showRowExtent(benchmark::State &state, KxQMapViewWidget *view)
{
  if (!showExtent(view, int(state.range(1))))
    return "the view refused the zoom";
  state.counters["m_across"] = view->scaleByInverseZoom(view->width()) / 1000;
  return nullptr;
}

/// Rows of the canonical map at each extent.
void atEachExtent(benchmark::internal::Benchmark *row, std::initializer_list<int> points)
{
  row->ArgNames({"points", "extent"});
  for (const int count : points)
    for (const int extent : {EXTENT_OPENING, EXTENT_ROOM, EXTENT_FAR})
      row->Args({count, extent});
}

/// Rows of the map of many goals at each extent.
void goalsAtEachExtent(benchmark::internal::Benchmark *row, std::initializer_list<int> goals)
{
  row->ArgNames({"goals", "extent"});
  for (const int count : goals)
    for (const int extent : {EXTENT_OPENING, EXTENT_ROOM, EXTENT_FAR})
      row->Args({count, extent});
}

/// Rows of the map of many goals, without and with its forbidden areas, at
/// each extent (the third argument: the areas).
void goalsAndAreasAtEachExtent(benchmark::internal::Benchmark *row, int goals,
                               std::initializer_list<int> areas)
{
  row->ArgNames({"goals", "extent", "areas"});
  for (const int count : areas)
    for (const int extent : {EXTENT_OPENING, EXTENT_ROOM, EXTENT_FAR})
      row->Args({goals, extent, count});
}

/// Counts, from outside, the paints of a widget and the mouse moves that
/// reach it.
class ViewProbe : public QObject
{
public:
  explicit ViewProbe(QWidget *view) : myView(view) { view->installEventFilter(this); }
  ~ViewProbe() override
  {
    if (!myView.isNull())
      myView->removeEventFilter(this);
  }

  int paints() const { return myPaints; }
  int moves() const { return myMoves; }

  /// Turns the event loop until the widget has painted more than paints
  /// times, at most 5 s; whether it did.
  bool waitForPaint(int paints) const { return waitForPaintWithin(paints, 5000); }

  /// The same, at most msec.
  bool waitForPaintWithin(int paints, int msec) const
  {
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(msec);
    while (myPaints <= paints && deadline.isActive())
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return myPaints > paints;
  }

protected:
  bool eventFilter(QObject *, QEvent *event) override
  {
    if (event->type() == QEvent::Paint)
      ++myPaints;
    else if (event->type() == QEvent::MouseMove)
      ++myMoves;
    return false;
  }

private:
  QPointer<QWidget> myView;
  int myPaints = 0;
  int myMoves = 0;
};

/// The mouse and the wheel over a widget, fed to its top-level window as
/// the window system feeds them: the application routes each to the widget
/// under the cursor (or the one holding the mouse grab) itself.
class Pointer
{
public:
  explicit Pointer(QWidget *view) : myView(view) {}

  /// Moves to at (the widget's pixels); the milliseconds the application
  /// took to handle the move.
  double move(const QPoint &at) { return send(at, Qt::NoButton, QEvent::MouseMove); }
  void press(const QPoint &at, Qt::MouseButton button)
  {
    myButtons |= button;
    send(at, button, QEvent::MouseButtonPress);
  }
  void release(const QPoint &at, Qt::MouseButton button)
  {
    myButtons &= ~Qt::MouseButtons(button);
    send(at, button, QEvent::MouseButtonRelease);
  }
  /// Queues a wheel turn of delta eighths of a degree at at; it is handled
  /// when events are next processed.
  void wheel(const QPoint &at, int delta)
  {
    if (QWindow *window = myView->window()->windowHandle())
      QWindowSystemInterface::handleWheelEvent(window, QPointF(myView->mapTo(myView->window(), at)),
                                               QPointF(myView->mapToGlobal(at)), QPoint(),
                                               QPoint(0, delta), Qt::NoModifier, Qt::NoScrollPhase,
                                               Qt::MouseEventNotSynthesized);
  }

private:
  double send(const QPoint &at, Qt::MouseButton button, QEvent::Type type)
  {
    QWindow *window = myView->window()->windowHandle();
    if (window == nullptr)
      return 0;
    const QPointF local(myView->mapTo(myView->window(), at));
    const QPointF global(myView->mapToGlobal(at));
    QElapsedTimer timer;
    timer.start();
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
        window, local, global, myButtons, button, type, Qt::NoModifier,
        Qt::MouseEventNotSynthesized);
    return double(timer.nsecsElapsed()) / 1e6;
  }

  QWidget *myView;
  Qt::MouseButtons myButtons = Qt::NoButton;
};

/// Frames drawn in answer to input.
struct Frames
{
  int count = 0;
  /// Wall time from the first input to the last frame, summed over runs.
  double seconds = 0;
  /// The longest time from an input to its frame.
  double slowestMs = 0;
  int moves = 0;
  /// The time the moves' handling took, summed.
  double moveMs = 0;

  double fps() const { return seconds > 0 ? count / seconds : 0; }
  double msPerMove() const { return moves > 0 ? moveMs / moves : 0; }
};

// This window pans with the middle (or right) button held; the left button
// selects.
const Qt::MouseButton PAN_BUTTON = Qt::MiddleButton;
const int DRAG_MOVES = 40;
const int DRAG_STEP_PIXELS = 16;

/// One drag of the map: the pan button pressed in the middle of the view,
/// moved round a square of DRAG_MOVES / 4 steps a side, each move's frame
/// awaited, released. Null, or what went wrong.
const char *dragOnce(KxQMapViewWidget *view, Frames *frames)
{
  ViewProbe probe(view);
  Pointer pointer(view);
  QPoint at(view->width() / 2, view->height() / 2);
  pointer.move(at);
  QCoreApplication::processEvents();
  pointer.press(at, PAN_BUTTON);
  QCoreApplication::processEvents();
  const QPointF centerBefore = view->center();
  const char *error = nullptr;
  QElapsedTimer wall;
  wall.start();
  for (int i = 0; i < DRAG_MOVES && error == nullptr; ++i)
  {
    const int leg = (i / (DRAG_MOVES / 4)) % 4;
    at += QPoint(leg == 0   ? DRAG_STEP_PIXELS
                 : leg == 2 ? -DRAG_STEP_PIXELS
                            : 0,
                 leg == 1   ? DRAG_STEP_PIXELS
                 : leg == 3 ? -DRAG_STEP_PIXELS
                            : 0);
    const int paints = probe.paints();
    QElapsedTimer frame;
    frame.start();
    frames->moveMs += pointer.move(at);
    ++frames->moves;
    if (!probe.waitForPaint(paints))
      error = "the view did not paint within 5 s of a move";
    else if (i == 0 && view->center() == centerBefore)
      error = "the drag did not pan the map";
    else
    {
      ++frames->count;
      frames->slowestMs = std::max(frames->slowestMs, double(frame.nsecsElapsed()) / 1e6);
    }
  }
  frames->seconds += double(wall.nsecsElapsed()) / 1e9;
  pointer.release(at, PAN_BUTTON);
  // The next press is no double click.
  pumpFor(QApplication::doubleClickInterval() + 100);
  return error;
}

/// Drags the map count times, adding to frames; false, with the row
/// skipped, if a drag failed.
bool dragMap(benchmark::State &state, KxQMapViewWidget *view, int count, Frames *frames)
{
  for (int i = 0; i < count; ++i)
    if (const char *error = dragOnce(view, frames))
    {
      state.SkipWithError(error);
      return false;
    }
  return true;
}

enum ViewCase
{
  VIEW_FULL,
  VIEW_ZOOM,
  VIEW_PAN
};

/// Frames of the whole map (points, data lines and objects) at 1280 x 800,
/// each step drawn at once; fps over wall time, and the slowest frame. The
/// steps are the view's own calls, not input.
void BM_ViewCanonicalMap(benchmark::State &state, ViewCase which)
{
  RowWindow row(canonicalMap(1000000));
  if (const char *error = row.error())
  {
    state.SkipWithError(error);
    return;
  }
  FWEEditMapWindow *window = row.window();
  KxQMapViewWidget *view = row.view();
  const KxQDoubleRect bounds = window->mapData()->boundingRect(nullptr);
  // Each start's pictures made first: frames drawn while the workers still
  // make them would measure how busy the machine is.
  view->moveAround(bounds, 1.0);
  view->setDirty(true);
  view->repaint();
  awaitPictures();
  const double fullZoom = view->zoom();
  const QPointF middle = view->center();
  if (which == VIEW_PAN)
  {
    view->setZoomAndCenter(middle, fullZoom * 4);
    view->repaint();
    awaitPictures();
  }
  int frames = 0;
  double slowestMs = 0;
  for (auto _ : state)
  {
    for (int i = 0; i < 40; ++i, ++frames)
    {
      QElapsedTimer frame;
      frame.start();
      if (which == VIEW_FULL)
        view->setDirty(true);
      else if (which == VIEW_ZOOM)
        // In to 1:64 of the full extent and out again.
        view->zoomAtPoint(view->center(), (i / 20) % 2 == 0 ? 1.25 : 0.8);
      else
      {
        const double mm = view->scaleByInverseZoom(128);
        const int leg = (i / 5) % 4;
        view->setCenter(view->center() + QPointF(leg == 0   ? mm
                                                 : leg == 2 ? -mm
                                                            : 0,
                                                 leg == 1   ? mm
                                                 : leg == 3 ? -mm
                                                            : 0));
      }
      view->repaint();
      QCoreApplication::processEvents();
      slowestMs = std::max(slowestMs, double(frame.nsecsElapsed()) / 1e6);
    }
  }
  state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  state.counters["slowest_ms"] = slowestMs;
  state.counters["view_w"] = view->width();
  state.counters["view_h"] = view->height();
}
BENCHMARK_CAPTURE(BM_ViewCanonicalMap, full, VIEW_FULL)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ViewCanonicalMap, zoom, VIEW_ZOOM)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ViewCanonicalMap, pan, VIEW_PAN)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

/// Turns the event loop until the clock reads msec.
void pumpUntil(const QElapsedTimer &clock, double msec)
{
  for (double left = msec; (left = msec - double(clock.nsecsElapsed()) / 1e6) > 0;)
  {
    QEventLoop loop;
    QTimer::singleShot(int(left), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
  }
}

/// What the screen shows of the widget: its part of the window's backing
/// store.
QImage shownPixels(QWidget *view)
{
  QBackingStore *store = view->window()->backingStore();
  const QImage *image = store != nullptr ? dynamic_cast<QImage *>(store->paintDevice()) : nullptr;
  if (image == nullptr)
    return QImage();
  const QPoint corner = view->mapTo(view->window(), QPoint());
  const qreal ratio = image->devicePixelRatio();
  return image->copy(QRect(corner * ratio, view->size() * ratio))
      .convertToFormat(QImage::Format_RGB32);
}

/// The pixels in which the screen differs from the widget painted afresh
/// in place; -1 if the screen could not be read.
int pixelsUnlikeFresh(QWidget *view)
{
  const QImage shown = shownPixels(view);
  view->repaint();
  const QImage fresh = shownPixels(view);
  if (shown.isNull() || shown.size() != fresh.size())
    return -1;
  int differing = 0;
  for (int y = 0; y < fresh.height(); ++y)
  {
    const auto *a = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
    const auto *b = reinterpret_cast<const QRgb *>(fresh.constScanLine(y));
    for (int x = 0; x < fresh.width(); ++x)
      differing += a[x] != b[x];
  }
  return differing;
}

/// Drags with the moves fed at 60 Hz, as a mouse reports them.
struct PacedDrags
{
  int moves = 0;
  int paints = 0;
  /// Moves with no frame painted before the next one came.
  int missed = 0;
  double seconds = 0;
  double moveMs = 0;
  /// The most pixels in which the screen after a drag's last frame
  /// differed from a fresh paint.
  int unlikeFresh = 0;

  double fps() const { return seconds > 0 ? paints / seconds : 0; }
};

/// One drag as dragOnce moves, the moves 1/60 s apart and no frame
/// awaited; then, if isFreshCompared, the screen against a fresh paint.
/// Null, or what went wrong.
const char *dragPaced(KxQMapViewWidget *view, PacedDrags *drags, bool isFreshCompared = true)
{
  ViewProbe probe(view);
  Pointer pointer(view);
  QPoint at(view->width() / 2, view->height() / 2);
  pointer.move(at);
  QCoreApplication::processEvents();
  pointer.press(at, PAN_BUTTON);
  QCoreApplication::processEvents();
  const QPointF centerBefore = view->center();
  bool isPanned = false;
  const int paintsBefore = probe.paints();
  int paintsSeen = paintsBefore;
  QElapsedTimer wall;
  wall.start();
  for (int i = 0; i <= DRAG_MOVES; ++i)
  {
    pumpUntil(wall, i * 1000.0 / 60);
    if (i > 0 && probe.paints() == paintsSeen)
      ++drags->missed;
    paintsSeen = probe.paints();
    if (i == DRAG_MOVES)
      break;
    const int leg = (i / (DRAG_MOVES / 4)) % 4;
    at += QPoint(leg == 0   ? DRAG_STEP_PIXELS
                 : leg == 2 ? -DRAG_STEP_PIXELS
                            : 0,
                 leg == 1   ? DRAG_STEP_PIXELS
                 : leg == 3 ? -DRAG_STEP_PIXELS
                            : 0);
    drags->moveMs += pointer.move(at);
    ++drags->moves;
    isPanned = isPanned || view->center() != centerBefore;
  }
  drags->seconds += double(wall.nsecsElapsed()) / 1e9;
  drags->paints += probe.paints() - paintsBefore;
  // The last move's frame painted; still held, the settled view's repaint
  // is not yet due.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  if (isFreshCompared)
    drags->unlikeFresh = std::max(drags->unlikeFresh, pixelsUnlikeFresh(view));
  pointer.release(at, PAN_BUTTON);
  pumpFor(QApplication::doubleClickInterval() + 100);
  return isPanned ? nullptr : "the drag did not pan the map";
}

/// Dragging the canonical map at an extent: painted frames per wall second
/// with each move's frame awaited (fps), and with the moves fed at 60 Hz
/// (paced_fps, the moves left without a frame, and the pixels in which the
/// screen after the drag differs from a fresh paint); the GUI time of each
/// move's handling, the slowest frame.
void dragRow(benchmark::State &state, const std::string &path)
{
  RowWindow row(path);
  if (const char *error = row.error() ? row.error() : showRowExtent(state, row.view()))
  {
    state.SkipWithError(error);
    return;
  }
  Frames frames;
  PacedDrags paced;
  for (auto _ : state)
  {
    if (!dragMap(state, row.view(), 1, &frames))
      return;
    if (const char *error = dragPaced(row.view(), &paced))
    {
      state.SkipWithError(error);
      return;
    }
  }
  state.counters["fps"] = frames.fps();
  state.counters["gui_ms_per_move"] = frames.msPerMove();
  state.counters["slowest_ms"] = frames.slowestMs;
  state.counters["paced_fps"] = paced.fps();
  state.counters["paced_missed"] = paced.missed;
  state.counters["paced_gui_ms_per_move"] = paced.moves > 0 ? paced.moveMs / paced.moves : 0;
  state.counters["unlike_fresh_px"] = paced.unlikeFresh;
}

/// The canonical map with its goals and areas as users have them.
void BM_DragCanonicalMap(benchmark::State &state)
{
  dragRow(state, usersCanonicalMap(int(state.range(0))));
}
BENCHMARK(BM_DragCanonicalMap)
    ->Apply(
        [](benchmark::internal::Benchmark *row) {
          atEachExtent(row, {1000000, 3000000});
        })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

/// The same with the map of many goals and their areas.
void BM_DragGoalsMap(benchmark::State &state)
{
  dragRow(state, goalsAndAreasMap(int(state.range(0))));
}
BENCHMARK(BM_DragGoalsMap)
    ->Apply([](benchmark::internal::Benchmark *row) { goalsAtEachExtent(row, {50000}); })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

/// The places of a hover: the view's pixels of goals, of forbidden areas
/// and of empty places (nothing within 20 px), in turn; where fewer
/// objects are in sight (zoomed in, or a map without areas), empty places
/// stand for the missing.
std::vector<QPoint> hoverSpots(KxQMapViewWidget *view, int perKind)
{
  KxQMapData *data = view->mapData();
  const QRect inside = view->rect().adjusted(40, 40, -40, -40);
  std::vector<QPoint> objects[2];
  const QList<KxQCoordDataSubject *> kinds[2] = {
      data->goals(), data->objects(QStringLiteral("ForbiddenArea"), KxQMapData::ACTIVE_OBJECTS)};
  std::vector<QPoint> all;
  for (int kind = 0; kind < 2; ++kind)
    for (KxQCoordDataSubject *object : kinds[kind])
    {
      const KxQDoubleRect box = object->boundingRect();
      const QPoint at =
          view->mapPointToScreen(QPointF((box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2))
              .toPoint();
      all.push_back(at);
      if (inside.contains(at) && int(objects[kind].size()) < perKind)
        objects[kind].push_back(at);
    }
  std::vector<QPoint> empty;
  std::mt19937 random(11);
  for (int tries = 0; tries < 10000 && int(empty.size()) < 4 * perKind; ++tries)
  {
    const QPoint at(inside.left() + int(random() % unsigned(inside.width())),
                    inside.top() + int(random() % unsigned(inside.height())));
    if (std::none_of(all.begin(), all.end(),
                     [at](const QPoint &object) { return (object - at).manhattanLength() < 20; }))
      empty.push_back(at);
  }
  // Where objects lie closer than that everywhere (many goals seen whole),
  // any places stand for the empty ones.
  while (int(empty.size()) < 4 * perKind)
    empty.emplace_back(inside.left() + int(random() % unsigned(inside.width())),
                       inside.top() + int(random() % unsigned(inside.height())));
  std::vector<QPoint> spots;
  for (int kind = 0; kind < 2; ++kind)
    while (int(objects[kind].size()) < perKind && int(empty.size()) > 2 * perKind)
    {
      objects[kind].push_back(empty.back());
      empty.pop_back();
    }
  if (int(objects[0].size()) < perKind || int(objects[1].size()) < perKind ||
      int(empty.size()) < 2 * perKind)
    return spots;
  for (int i = 0; i < perKind; ++i)
    spots.insert(spots.end(), {objects[0][size_t(i)], empty[size_t(2 * i)], objects[1][size_t(i)],
                               empty[size_t(2 * i + 1)]});
  return spots;
}

/// The cursor's path through the spots in steps of at most 24 px, as a
/// hand moves it: it crosses what lies between them too.
std::vector<QPoint> hoverPath(const std::vector<QPoint> &spots)
{
  std::vector<QPoint> path;
  for (size_t i = 1; i < spots.size(); ++i)
  {
    const QPoint from = spots[i - 1];
    const QPoint to = spots[i];
    const int steps = std::max(1, ((to - from).manhattanLength() + 23) / 24);
    for (int step = 1; step <= steps; ++step)
      path.push_back(from + (to - from) * step / steps);
  }
  return path;
}

/// The mouse moved over a map at an extent with no button held, across
/// goals, forbidden areas and empty places, the moves fed 60 times a second
/// as a mouse reports them: the GUI thread's processor time per move, from
/// the first move until 300 ms after the last (what the moves leave to later
/// turns, a tip's timer or a highlight's repaint, counts too), less what the
/// loop takes turning as often without moves (gui_cpu_ms_per_move); the time of each
/// move's delivery (delivery_ms_per_move, the slowest as slowest_ms); fps if
/// the moves repaint.
void hoverRow(benchmark::State &state, const std::string &mapPath)
{
  RowWindow row(mapPath);
  if (const char *error = row.error() ? row.error() : showRowExtent(state, row.view()))
  {
    state.SkipWithError(error);
    return;
  }
  KxQMapViewWidget *view = row.view();
  const std::vector<QPoint> spots = hoverSpots(view, 5);
  if (spots.empty())
  {
    state.SkipWithError("too few goals, areas or empty places in view");
    return;
  }
  const std::vector<QPoint> path = hoverPath(spots);
  ViewProbe probe(view);
  Pointer pointer(view);
  // From beside the path: a move to where the cursor is already is no move.
  pointer.move(path.front() - QPoint(12, 0));
  pumpFor(500);
  const double runMs = double(path.size()) * 1000.0 / 60 + 300;
  const int paintsBefore = probe.paints();
  const int movesBefore = probe.moves();
  double seconds = 0;
  double deliveryMs = 0;
  double cpuMs = 0;
  double idleCpuMs = 0;
  double slowestMs = 0;
  int moves = 0;
  for (auto _ : state)
  {
    QElapsedTimer idle;
    idle.start();
    const double idleBefore = threadCpuMs();
    for (size_t i = 0; i < path.size(); ++i)
      pumpUntil(idle, double(i) * 1000.0 / 60);
    pumpUntil(idle, runMs);
    idleCpuMs += threadCpuMs() - idleBefore;
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = threadCpuMs();
    for (size_t i = 0; i < path.size(); ++i)
    {
      pumpUntil(wall, double(i) * 1000.0 / 60);
      const double ms = pointer.move(path[i]);
      deliveryMs += ms;
      slowestMs = std::max(slowestMs, ms);
      ++moves;
    }
    pumpUntil(wall, runMs);
    cpuMs += threadCpuMs() - cpuBefore;
    seconds += double(wall.nsecsElapsed()) / 1e9;
  }
  if (probe.moves() - movesBefore < moves)
  {
    state.SkipWithError("the moves did not reach the view");
    return;
  }
  state.counters["gui_cpu_ms_per_move"] = std::max(0.0, cpuMs - idleCpuMs) / moves;
  state.counters["idle_cpu_ms"] = idleCpuMs / double(state.iterations());
  state.counters["delivery_ms_per_move"] = deliveryMs / moves;
  state.counters["slowest_ms"] = slowestMs;
  state.counters["moves"] = double(path.size());
  const int paints = probe.paints() - paintsBefore;
  if (paints > 0)
    state.counters["fps"] = paints / seconds;
}

/// Over the canonical map.
void BM_HoverCanonicalMap(benchmark::State &state)
{
  hoverRow(state, canonicalMap(int(state.range(0))));
}
BENCHMARK(BM_HoverCanonicalMap)
    ->Apply([](benchmark::internal::Benchmark *row) { atEachExtent(row, {1000000}); })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

/// Over the map of many goals and their areas.
void BM_HoverGoalsMap(benchmark::State &state)
{
  hoverRow(state, goalsAndAreasMap(int(state.range(0))));
}
BENCHMARK(BM_HoverGoalsMap)
    ->Apply([](benchmark::internal::Benchmark *row) { goalsAtEachExtent(row, {50000}); })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

/// Gives the view the keyboard focus, as a click does: the wheel zooms the
/// view that has it. Whether it took it.
bool focusView(KxQMapViewWidget *view)
{
  QApplication::setActiveWindow(view->window());
  view->setFocus(Qt::MouseFocusReason);
  QCoreApplication::processEvents();
  return view->hasFocus();
}

/// Wheel turns over the middle of the canonical map at an extent, 12 steps
/// in and 12 out (far in: out, then in), each step's frame awaited: fps,
/// the slowest frame, the time from the last step until the view's
/// pictures are all made and drawn, and the GUI thread's longest stall
/// over the steps and that settling.
void wheelRow(benchmark::State &state, const std::string &path)
{
  RowWindow row(path);
  if (const char *error = row.error() ? row.error() : showRowExtent(state, row.view()))
  {
    state.SkipWithError(error);
    return;
  }
  KxQMapViewWidget *view = row.view();
  if (!focusView(view))
  {
    state.SkipWithError("the map view did not take the focus");
    return;
  }
  ViewProbe probe(view);
  Pointer pointer(view);
  const QPoint at(view->width() / 2, view->height() / 2);
  pointer.move(at);
  pumpFor(500);
  const double startZoom = view->zoom();
  const QPointF startCenter = view->center();
  const bool isInFirst = state.range(1) != EXTENT_FAR;
  Frames frames;
  double exactMs = 0;
  double longestStallMs = 0;
  for (auto _ : state)
  {
    kxqtest::StallMonitor stalls;
    stalls.start();
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < 24; ++i)
    {
      const int paints = probe.paints();
      const double zoom = view->zoom();
      QElapsedTimer frame;
      frame.start();
      pointer.wheel(at, (i < 12) == isInFirst ? 120 : -120);
      if (!probe.waitForPaint(paints))
      {
        state.SkipWithError("the view did not paint within 5 s of a wheel step");
        return;
      }
      if (view->zoom() == zoom)
      {
        state.SkipWithError("the wheel did not zoom the map");
        return;
      }
      ++frames.count;
      frames.slowestMs = std::max(frames.slowestMs, double(frame.nsecsElapsed()) / 1e6);
    }
    frames.seconds += double(wall.nsecsElapsed()) / 1e9;
    // The last paint before 300 ms without one and no pictures being made.
    QElapsedTimer settling;
    settling.start();
    double lastPaintMs = 0;
    for (int paints = probe.paints(); settling.elapsed() < 10000;)
      if (probe.waitForPaintWithin(paints, 300))
      {
        paints = probe.paints();
        lastPaintMs = double(settling.nsecsElapsed()) / 1e6;
      }
      else if (KxQMapTileCache::jobsInFlight() == 0 && KxQMapLineBlocks::jobsInFlight() == 0)
        break;
    exactMs = std::max(exactMs, lastPaintMs);
    stalls.stop();
    longestStallMs = std::max(longestStallMs, stalls.longestGapMs());
    stalls.printStalls();
    // Steps in and out differ (1.2 and 0.8): back to the start.
    view->setZoomAndCenter(startCenter, startZoom);
    pumpFor(200);
  }
  state.counters["fps"] = frames.fps();
  state.counters["slowest_ms"] = frames.slowestMs;
  state.counters["exact_after_ms"] = exactMs;
  state.counters["longest_stall_ms"] = longestStallMs;
}

/// The canonical map with its goals and areas as users have them.
void BM_WheelCanonicalMap(benchmark::State &state)
{
  wheelRow(state, usersCanonicalMap(int(state.range(0))));
}
BENCHMARK(BM_WheelCanonicalMap)
    ->Apply(
        [](benchmark::internal::Benchmark *row) {
          atEachExtent(row, {1000000, 3000000});
        })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

/// The same with the map of many goals, and with its areas.
void BM_WheelGoalsMap(benchmark::State &state)
{
  wheelRow(state, goalsMap(int(state.range(0)), int(state.range(2))));
}
BENCHMARK(BM_WheelGoalsMap)
    ->Apply(
        [](benchmark::internal::Benchmark *row) {
          goalsAndAreasAtEachExtent(row, 50000, {0, 12500});
        })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

/// A click of the left button at a widget's point, fed to its top-level
/// window as the window system feeds it.
void clickAt(QWidget *widget, const QPoint &at)
{
  Pointer pointer(widget);
  pointer.move(at);
  pointer.press(at, Qt::LeftButton);
  pointer.release(at, Qt::LeftButton);
}

/// A key pressed and let go in the widget's top-level window.
void pressKey(QWidget *widget, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
              const QString &text = QString())
{
  QWindow *window = widget->window()->windowHandle();
  if (window == nullptr)
    return;
  for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
        window, type, key, mods, text, false, 1);
}

/// Text typed into the widget's top-level window, a key a character.
void typeText(QWidget *widget, const QString &text)
{
  for (const QChar c : text)
    pressKey(widget, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

/// Turns the event loop until done, at most 5 s; whether it came.
bool waitShortly(const std::function<bool()> &done)
{
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  return done();
}

/// Gives the view the focus back after a popup or a dialog had it: the
/// window system is asked to activate its window first, as a click on it
/// would. Whether it took it.
bool refocusView(KxQMapViewWidget *view)
{
  view->window()->activateWindow();
  waitShortly([view] { return view->window()->isActiveWindow(); });
  return focusView(view);
}

/// The menu of the main window's menu bar with that title.
QMenu *barMenu(QMenuBar *bar, const QString &title)
{
  for (QAction *action : bar->actions())
    if (action->menu() != nullptr && action->text() == title)
      return action->menu();
  return nullptr;
}

/// The map of many goals and their areas in its window, the view holding the focus: the
/// File menu opened with a click on the menu bar, and the About dialog from
/// the Help menu (made once before: its own making is not measured), each
/// closed with Escape. The GUI thread's longest stall from the click until
/// 500 ms after the menu or the dialog shows, and the view's paints
/// meanwhile.
void BM_MenuGoalsMap(benchmark::State &state)
{
  RowWindow row(goalsAndAreasMap(int(state.range(0))));
  if (const char *error = row.error())
  {
    state.SkipWithError(error);
    return;
  }
  KxQMapViewWidget *view = row.view();
  QMenuBar *bar = FWEMainWindow::getIt()->menuBar();
  QMenu *file = barMenu(bar, FWEMainWindow::tr("&File"));
  QMenu *help = barMenu(bar, FWEMainWindow::tr("&Help"));
  QAction *about = nullptr;
  for (QAction *action : help != nullptr ? help->actions() : QList<QAction *>())
    if (action->text().startsWith(QStringLiteral("&About")))
      about = action;
  if (file == nullptr || about == nullptr)
  {
    state.SkipWithError("no File menu or About entry");
    return;
  }
  auto openAbout = [&]() -> QWidget *
  {
    clickAt(bar, bar->actionGeometry(help->menuAction()).center());
    if (!waitShortly([help] { return help->isVisible(); }))
      return nullptr;
    clickAt(help, help->actionGeometry(about).center());
    QWidget *shown = nullptr;
    waitShortly(
        [&shown]
        {
          shown = QApplication::activeModalWidget();
          for (QWidget *top : QApplication::topLevelWidgets())
            if (shown == nullptr && top->isVisible() && qobject_cast<QDialog *>(top) != nullptr)
              shown = top;
          return shown != nullptr;
        });
    return shown;
  };
  if (QWidget *first = openAbout())
  {
    pressKey(first, Qt::Key_Escape);
    waitShortly([first] { return !first->isVisible(); });
  }
  ViewProbe probe(view);
  double menuStallMs = 0;
  double dialogStallMs = 0;
  int menuPaints = 0;
  int dialogPaints = 0;
  for (auto _ : state)
  {
    if (!refocusView(view))
    {
      state.SkipWithError("the map view did not take the focus");
      return;
    }
    pumpFor(300);
    int paints = probe.paints();
    kxqtest::StallMonitor stalls;
    stalls.start();
    clickAt(bar, bar->actionGeometry(file->menuAction()).center());
    const bool isMenuShown = waitShortly([file] { return file->isVisible(); });
    pumpFor(500);
    stalls.stop();
    menuStallMs = std::max(menuStallMs, stalls.longestGapMs());
    menuPaints += probe.paints() - paints;
    pressKey(file, Qt::Key_Escape);
    if (!isMenuShown || !waitShortly([file] { return !file->isVisible(); }))
    {
      state.SkipWithError("the File menu did not open and close");
      return;
    }
    pumpFor(300);
    if (!refocusView(view))
    {
      state.SkipWithError("the map view did not take the focus back");
      return;
    }
    pumpFor(300);
    paints = probe.paints();
    stalls.start();
    QWidget *dialog = openAbout();
    pumpFor(500);
    stalls.stop();
    dialogStallMs = std::max(dialogStallMs, stalls.longestGapMs());
    dialogPaints += probe.paints() - paints;
    if (dialog == nullptr)
    {
      state.SkipWithError("the About dialog did not open");
      return;
    }
    pressKey(dialog, Qt::Key_Escape);
    if (!waitShortly([dialog] { return !dialog->isVisible(); }))
    {
      state.SkipWithError("the About dialog did not close");
      return;
    }
    pumpFor(300);
  }
  state.counters["menu_stall_ms"] = menuStallMs;
  state.counters["menu_view_paints"] = double(menuPaints) / double(state.iterations());
  state.counters["dialog_stall_ms"] = dialogStallMs;
  state.counters["dialog_view_paints"] = double(dialogPaints) / double(state.iterations());
}
BENCHMARK(BM_MenuGoalsMap)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

/// Turns the event loop under a stall monitor from a save's start (start:
/// whether it started) until it has finished and written path, at most
/// 5 minutes. The longest stall and the time go to stallMs and ms. Null, or
/// what went wrong.
const char *timeSave(FWEEditMapWindow *window, const QString &path, const char *what,
                     const std::function<bool()> &start, double *stallMs, double *ms)
{
  kxqtest::StallMonitor stalls;
  stalls.start();
  QElapsedTimer timer;
  timer.start();
  const bool isStarted = start();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (isStarted && window->isSaveInProgress() && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  *ms = double(timer.nsecsElapsed()) / 1e6;
  // The monitor sees the last gap at its next tick.
  QCoreApplication::processEvents();
  stalls.stop();
  stalls.print(what);
  stalls.printStalls();
  *stallMs = stalls.longestGapMs();
  if (!isStarted)
    return "the save did not start";
  if (window->isSaveInProgress())
    return "the save did not finish within 5 minutes";
  if (QFile(path).size() <= 0)
    return "the save wrote no file";
  return nullptr;
}

/// The entry of the main window's menu with that title and text, the menu
/// opened with a click on the menu bar; null if there is none.
QAction *openBarMenu(const QString &title, const QString &text)
{
  QMenuBar *bar = FWEMainWindow::getIt()->menuBar();
  QMenu *menu = barMenu(bar, title);
  if (menu == nullptr)
    return nullptr;
  clickAt(bar, bar->actionGeometry(menu->menuAction()).center());
  if (!waitShortly([menu] { return menu->isVisible(); }))
    return nullptr;
  for (QAction *action : menu->actions())
    if (action->text() == text && action->isEnabled())
      return action;
  pressKey(menu, Qt::Key_Escape);
  return nullptr;
}

/// A map window's File > Save As... as a user gives it: the entry clicked,
/// the path typed over the name the file dialog proposes and Enter pressed.
/// The GUI thread's longest stall from the click until the dialog has shown
/// for 500 ms (dialogStallMs), and from the Enter until the save has
/// finished and written path (stallMs, the time until then ms). Null, or
/// what went wrong.
const char *saveAsByMenu(FWEEditMapWindow *window, const QString &path, const char *what,
                         double *dialogStallMs, double *stallMs, double *ms)
{
  QAction *entry = openBarMenu(FWEMainWindow::tr("&File"), QStringLiteral("Save &As..."));
  if (entry == nullptr)
    return "no File > Save As...";
  QMenu *file = barMenu(FWEMainWindow::getIt()->menuBar(), FWEMainWindow::tr("&File"));
  kxqtest::StallMonitor opening;
  kxqtest::StallMonitor saving;
  QElapsedTimer timer;
  QElapsedTimer shown;
  bool isTyped = false;
  // The dialog turns a loop of its own inside the click on the entry: the
  // name is typed from a timer there.
  QTimer typing;
  typing.setInterval(10);
  QObject::connect(&typing, &QTimer::timeout,
                   [&]
                   {
                     auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                     if (isTyped || dialog == nullptr || !dialog->isVisible())
                       return;
                     if (!shown.isValid())
                       shown.start();
                     if (shown.elapsed() < 500)
                       return;
                     opening.stop();
                     isTyped = true;
                     pressKey(dialog, Qt::Key_A, Qt::ControlModifier);
                     typeText(dialog, path);
                     saving.start();
                     timer.start();
                     pressKey(dialog, Qt::Key_Return);
                   });
  typing.start();
  opening.start();
  clickAt(file, file->actionGeometry(entry).center());
  typing.stop();
  if (!isTyped)
  {
    opening.stop();
    return "the file dialog did not show";
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (window->isSaveInProgress() && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  *ms = double(timer.nsecsElapsed()) / 1e6;
  // The monitor sees the last gap at its next tick, the view's repaint
  // after the dialog went included.
  pumpFor(100);
  saving.stop();
  opening.print((std::string(what) + ": the file dialog opening").c_str());
  saving.print(what);
  saving.printStalls();
  *dialogStallMs = opening.longestGapMs();
  *stallMs = saving.longestGapMs();
  if (window->isSaveInProgress())
    return "the save did not finish within 5 minutes";
  if (QFile(path).size() <= 0)
    return "the save wrote no file";
  return nullptr;
}

/// Save As of a big map to a new file from its window through the File
/// menu and the file dialog, the main window shown: the GUI thread's
/// longest stall from the Enter in the dialog, the dialog's opening, the
/// time until the save has finished, the resident size before and 1 s
/// after it and its peak meanwhile; then the window's own Save of it
/// (File > Save), marked changed without an edit, and its longest stall.
void saveInWindow(benchmark::State &state, const std::string &mapPath)
{
  RowWindow row(mapPath);
  if (const char *error = row.error())
  {
    state.SkipWithError(error);
    return;
  }
  FWEEditMapWindow *window = row.window();
  for (auto _ : state)
  {
    const QString path = QString::fromStdString(ourDir->file("saved-as.map"));
    QFile::remove(path);
    double stallMs = 0;
    double ms = 0;
    double dialogStallMs = 0;
    state.counters["rss_before_MB"] = statusMb("VmRSS:");
    resetPeak();
    const char *error = saveAsByMenu(window, path, "Save As", &dialogStallMs, &stallMs, &ms);
    if (error != nullptr)
    {
      state.SkipWithError(error);
      return;
    }
    pumpFor(1000);
    state.counters["peak_MB"] = peakMb();
    state.counters["rss_after_MB"] = statusMb("VmRSS:");
    state.counters["longest_stall_ms"] = stallMs;
    state.counters["dialog_stall_ms"] = dialogStallMs;
    state.counters["save_ms"] = ms;
    window->mapData()->setEdited(true);
    window->undoStack()->changeClean(false, true);
    error = timeSave(
        window, path, "Save",
        [window]
        {
          QAction *entry = openBarMenu(FWEMainWindow::tr("&File"), QStringLiteral("&Save"));
          QMenu *file = barMenu(FWEMainWindow::getIt()->menuBar(), FWEMainWindow::tr("&File"));
          if (entry == nullptr)
            return false;
          // The window's Save turns the loop until its file is written.
          clickAt(file, file->actionGeometry(entry).center());
          return true;
        },
        &stallMs, &ms);
    if (error != nullptr)
    {
      state.SkipWithError(error);
      return;
    }
    state.counters["save_longest_stall_ms"] = stallMs;
  }
}

void BM_SaveAsInWindow(benchmark::State &state)
{
  saveInWindow(state, canonicalMap(int(state.range(0))));
}
BENCHMARK(BM_SaveAsInWindow)
    ->Arg(1000000)
    ->Arg(3000000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

/// The same with the map of many goals and their areas.
void BM_SaveAsGoalsInWindow(benchmark::State &state)
{
  saveInWindow(state, goalsAndAreasMap(int(state.range(0))));
}
BENCHMARK(BM_SaveAsGoalsInWindow)
    ->Arg(50000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

/// Turns the event loop until what the windows of earlier rows left is
/// gone: no map item lives and no tile picture job is held, the frees queued
/// on the release thread before now have run, 1.5 s have passed (a closed
/// window's robot toolkit goes about 1 s after the close); then the heap's
/// free pages go back to the system.
void awaitReleases()
{
  QElapsedTimer waited;
  waited.start();
  auto isGone = [] { return KxQMapItem::itemCount() == 0 && KxQMapTileCache::heldJobCount() == 0; };
  while (!isGone() && waited.elapsed() < 30000)
    pumpFor(10);
  auto isReleased = std::make_shared<std::atomic<bool>>(false);
  KxQWorkerRelease::run([isReleased] { *isReleased = true; });
  while (!isReleased->load() && waited.elapsed() < 60000)
    pumpFor(10);
  pumpFor(1500);
  KxHeapTrim::trim();
}

/// Wheel notches at a point of the view, each one's frame awaited; false
/// if one was not painted.
bool turnWheel(KxQMapViewWidget *view, const QPoint &at, int notches)
{
  ViewProbe probe(view);
  Pointer pointer(view);
  for (int i = 0; i < std::abs(notches); ++i)
  {
    const int paints = probe.paints();
    pointer.wheel(at, notches > 0 ? 120 : -120);
    if (!probe.waitForPaint(paints))
      return false;
  }
  return true;
}

/// Set in the process BM_SessionMemory runs its session in: the map file
/// it opens, made by the process that starts it.
const char *const SESSION_CHILD = "FW_BENCH_SESSION_CHILD";

/// The canonical 1M map through a user's session in its window: from the
/// whole map the wheel zooms in on a place (to some 20 m across), the map
/// is dragged there, zoomed further in (some 3 m) and dragged again, and
/// the wheel zooms out, at four places in turn; then a Save As. The
/// application's peak resident memory from its start (peak_MB) and its
/// resident size at the end, and both after the open, the first place and
/// the navigation. The session runs in a process of its own, started for
/// it: what earlier rows left in this one (the heap's pages, caches) counts
/// nothing, whichever rows ran before. The drags are not compared with a
/// fresh paint (the drag rows do that): the two copies of the screen it
/// takes are the benchmark's, 8 MB.
void BM_SessionMemory(benchmark::State &state)
{
  if (!qEnvironmentVariableIsSet(SESSION_CHILD))
  {
    QProcessEnvironment session;
    session.insert(QString::fromLatin1(SESSION_CHILD),
                   QString::fromStdString(canonicalMap(1000000)));
    for (auto _ : state)
      if (const char *error =
              fwbench::runRowAlone(state, QStringLiteral("^BM_SessionMemory"), session))
      {
        state.SkipWithError(error);
        return;
      }
    return;
  }
  for (auto _ : state)
  {
    // The map's file was made by the process that started this one, as the
    // application finds it.
    const std::string mapPath = qEnvironmentVariable(SESSION_CHILD).toStdString();
    awaitReleases();
    resetPeak();
    RowWindow row(mapPath);
    if (const char *error = row.error())
    {
      state.SkipWithError(error);
      return;
    }
    KxQMapViewWidget *view = row.view();
    if (!focusView(view))
    {
      state.SkipWithError("the map view did not take the focus");
      return;
    }
    state.counters["open_rss_MB"] = statusMb("VmRSS:");
    state.counters["open_peak_MB"] = peakMb();
    const QPointF startCenter = view->center();
    const double startZoom = view->zoom();
    std::mt19937 random(5);
    PacedDrags drags;
    for (int place = 0; place < 4; ++place)
    {
      const QRect inside = view->rect().adjusted(200, 150, -200, -150);
      const QPoint at(inside.left() + int(random() % unsigned(inside.width())),
                      inside.top() + int(random() % unsigned(inside.height())));
      // 1.2 a notch: 14 notches bring 250 m down to 20 m, 10 more to 3 m.
      bool isDone = turnWheel(view, at, 14) && dragPaced(view, &drags, false) == nullptr;
      awaitPictures();
      isDone = isDone && turnWheel(view, at, 10) && dragPaced(view, &drags, false) == nullptr;
      awaitPictures();
      isDone = isDone && turnWheel(view, at, -24);
      if (!isDone)
      {
        state.SkipWithError("a wheel step or a drag did not paint");
        return;
      }
      view->setZoomAndCenter(startCenter, startZoom);
      awaitPictures();
      if (place == 0)
        state.counters["first_place_rss_MB"] = statusMb("VmRSS:");
    }
    state.counters["navigated_rss_MB"] = statusMb("VmRSS:");
    state.counters["navigated_peak_MB"] = peakMb();
    FWEEditMapWindow *window = row.window();
    const QString path = QString::fromStdString(ourDir->file("session.map"));
    QFile::remove(path);
    double dialogStallMs = 0;
    double stallMs = 0;
    double ms = 0;
    if (const char *error =
            saveAsByMenu(window, path, "Save As after navigating", &dialogStallMs, &stallMs, &ms))
    {
      state.SkipWithError(error);
      return;
    }
    pumpFor(1000);
    state.counters["rss_MB"] = statusMb("VmRSS:");
    state.counters["peak_MB"] = peakMb();
  }
}
BENCHMARK(BM_SessionMemory)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

/// The memory a closed window gives back, and whether what it leaves slows
/// the next map: the 1M map dragged in a fresh window, the resident size
/// before, with and after a window of 50,000 goals and 12,500 areas (closed, deleted, 2 s
/// later: its robot's toolkit, and with it the heap's trim, goes about 1 s
/// after the close), then the 1M map dragged again.
void BM_CloseAndReopen(benchmark::State &state)
{
  const std::string canonical = canonicalMap(1000000);
  const std::string goals = goalsAndAreasMap(50000);
  for (auto _ : state)
  {
    Frames fresh;
    {
      RowWindow row(canonical);
      if (const char *error = row.error())
      {
        state.SkipWithError(error);
        return;
      }
      if (!dragMap(state, row.view(), 3, &fresh))
        return;
    }
    QCoreApplication::processEvents();
    state.counters["rss_before_MB"] = statusMb("VmRSS:");
    {
      RowWindow row(goals);
      if (row.window() == nullptr || row.window()->mapData() == nullptr)
      {
        state.SkipWithError("the goals map did not open");
        return;
      }
      state.counters["rss_open_MB"] = statusMb("VmRSS:");
    }
    pumpFor(2000);
    state.counters["rss_after_close_MB"] = statusMb("VmRSS:");
    Frames after;
    {
      RowWindow row(canonical);
      if (const char *error = row.error())
      {
        state.SkipWithError(error);
        return;
      }
      if (!dragMap(state, row.view(), 3, &after))
        return;
    }
    state.counters["drag_fps_fresh"] = fresh.fps();
    state.counters["drag_fps_after"] = after.fps();
  }
}
BENCHMARK(BM_CloseAndReopen)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
} // namespace

int main(int argc, char **argv)
{
  // The allocator as the application sets it up, and its windows' plain
  // raster surfaces: a GL-capable one loads the whole GL stack.
  FWEditorMain::setUpAllocator();
  FWEWebEngineContext::defer();
  return fwbench::runWidgetBenchmarks(argc, argv,
                                      []
                                      {
                                        ourDir = new fwtest::TempDir("bench_map_window");
                                        const std::string home = ourDir->path().string();
                                        setenv("HOME", home.c_str(), 1);
                                        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
                                      });
}
