// The scan-processing controller over a real worker and a generated log.

#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWECore/FWEScanProcessing.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEScan/FWEMapScanner.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "FWEScan/ScanforgeWrapper.h"
#include "KxQCore/KxQEnv.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"

#include "fwtesting/scan/ScanLogGen.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using fwtest::TempDir;

// A scan window stand-in: a widget holding a map view over its own map.
struct Window
{
  Window()
  {
    mapData.reset(new KxQMapData(QStringLiteral("scan.map"), nullptr));
    mapData->setInitialized(true);
    map.reset(new KxQMap(mapData.get()));
    widget.reset(new QWidget());
    auto *layout = new QVBoxLayout(widget.get());
    layout->addWidget(new KxQMapViewWidget(map.get(), widget.get(), "scan view"));
  }
  std::unique_ptr<KxQMapData> mapData;
  std::unique_ptr<KxQMap> map;
  std::unique_ptr<QWidget> widget;
};

class ScanControllerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv(QStringLiteral("ScanController%1").arg(++ourRun));
    scanner = FWEMapScanner::getIt();
    scanner->closeScan();
    kxqtest::flushEvents();
    log = QString::fromStdString(dir.write("run.2d", scantest::corridorLoop(60).text));
  }
  void TearDown() override
  {
    scanner->closeScan();
    kxqtest::flushEvents();
  }
  // Waits for the next requestComplete; its arguments.
  QList<QVariant> waitComplete(QSignalSpy &spy, int count = 1)
  {
    EXPECT_TRUE(kxqtest::waitFor([&] { return spy.count() >= count; }, 120000));
    return spy.isEmpty() ? QList<QVariant>() : spy.last();
  }
  static int ourRun;
  TempDir dir;
  QString log;
  FWEMapScanner *scanner = nullptr;
};
int ScanControllerTest::ourRun = 0;

// The configuration manager asks the process's controller through the base
// folder's interface: it reaches the one getIt made.
TEST_F(ScanControllerTest, TheBaseReachesTheControllerAsTheScanProcessing)
{
  EXPECT_EQ(FWEScanProcessing::existingIt(), static_cast<FWEScanProcessing *>(scanner));
  // The flag is the process's for good: an earlier test may have set it.
  EXPECT_EQ(scanner->isFastForwardDone(), FWEScanProcessing::existingIt()->isFastForwardDone());
}

TEST_F(ScanControllerTest, RefusedRequestsNameTheirReason)
{
  QSignalSpy done(scanner, &FWEMapScanner::requestComplete);
  // No worker and no map yet.
  scanner->makeMap();
  ASSERT_EQ(done.count(), 1);
  EXPECT_EQ(done.last().at(2).toString(), QStringLiteral("The file has been closed."));

  // A window without a map view: its map is gone.
  QWidget bare;
  ASSERT_TRUE(scanner->initScan(log, &bare));
  scanner->saveAs(dir.file("x.map").c_str(), 2);
  EXPECT_EQ(done.last().at(0).toInt(), 5);
  EXPECT_EQ(done.last().at(2).toString(), QStringLiteral("The file has been closed."));
  scanner->closeScan();

  Window w;
  ASSERT_TRUE(scanner->initScan(log, w.widget.get()));
  EXPECT_FALSE(scanner->initScan(log, w.widget.get())) << "already scanning";
  const struct
  {
    QString name;
    int format;
    QString text;
  } saves[] = {{QString(), 2, "No file name was specified"},
               {"x", -1, "Invalid file format was specified"},
               {"x", 6, "Invalid file format was specified"}};
  for (const auto &s : saves)
  {
    int before = done.count();
    scanner->saveAs(s.name, s.format);
    ASSERT_EQ(done.count(), before + 1) << s.format;
    EXPECT_EQ(done.last().at(0).toInt(), 5);
    EXPECT_FALSE(done.last().at(1).toBool());
    EXPECT_EQ(done.last().at(2).toString(), s.text);
  }
  // Formats 0 and 4 never reach the worker: a save failure naming the file.
  for (int format : {0, 4})
  {
    int before = done.count();
    QString target = QString::fromStdString(dir.file("never.out"));
    scanner->saveAs(target, format);
    auto args = waitComplete(done, before + 1);
    EXPECT_EQ(args.at(2).toString(),
              QStringLiteral("An error occurred while saving %1").arg(target));
    EXPECT_FALSE(QFileInfo::exists(target));
  }

  // A second request while the first runs.
  scanner->makeMap();
  int before = done.count();
  scanner->makeMap();
  ASSERT_EQ(done.count(), before + 1);
  EXPECT_EQ(done.last().at(2).toString(),
            QStringLiteral("The map scanner is busy processing another request."));
  auto args = waitComplete(done, before + 2);
  EXPECT_EQ(args.at(0).toInt(), 1);
  EXPECT_TRUE(args.at(1).toBool()) << "the first make-map is undisturbed";
}

TEST_F(ScanControllerTest, MakeMapSignalsInOrderThenCleansAndSaves)
{
  // Names outside Latin-1 reach the worker as UTF-8.
  log = QString::fromStdString(dir.write("Lauf-\xd0\xb4.2d", scantest::corridorLoop(60).text));
  Window w;
  QList<QString> order;
  QObject context; // ends the connections with the test
  QObject::connect(scanner, &FWEMapScanner::addScansComplete, &context, [&] { order << "added"; });
  QObject::connect(scanner, &FWEMapScanner::registerScansComplete, &context,
                   [&] { order << "registered"; });
  QObject::connect(scanner, &FWEMapScanner::requestComplete, &context,
                   [&](int r, bool ok, const QString &)
                   { order << QStringLiteral("complete%1%2").arg(r).arg(ok ? "ok" : "failed"); });
  QSignalSpy progress(scanner, &FWEMapScanner::requestInProgressChanged);
  QSignalSpy done(scanner, &FWEMapScanner::requestComplete);
  ASSERT_TRUE(scanner->initScan(log, w.widget.get()));
  scanner->makeMap();
  waitComplete(done);
  EXPECT_EQ(order, (QList<QString>{"added", "registered", "complete1ok"}));
  EXPECT_FALSE(scanner->isRequestInProgress());

  // A clean with grid size 0 is an unclean from start to end.
  scanner->userPrefs()->setCleanGridSize(0);
  progress.clear();
  scanner->clean();
  auto args = waitComplete(done, 2);
  EXPECT_EQ(args.at(0).toInt(), 3);
  EXPECT_TRUE(args.at(1).toBool());
  for (const auto &p : progress)
    EXPECT_EQ(p.at(0).toInt(), 3);

  QString target = QString::fromStdString(dir.file("Karte-\xe2\x82\xac.map"));
  scanner->saveAs(target, 2);
  args = waitComplete(done, 3);
  EXPECT_EQ(args.at(0).toInt(), 5);
  EXPECT_TRUE(args.at(1).toBool());
  EXPECT_GT(QFileInfo(target).size(), 0);

  // The saved map names its scan: the display name (a bare window has the
  // file's), its size, the processing time in whole seconds and the mode.
  QFile saved(target);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QRegularExpressionMatch record =
      QRegularExpression(QStringLiteral("Scan \"File=([^\"]*)\" \"LastModified=[^\"]*\" "
                                        "\"Size=(\\d+)\" \"Processed=[^\"]*\" "
                                        "\"Duration=([^\"]*)\" \"Mode=([^\"]*)\""))
          .match(QString::fromUtf8(saved.readAll()));
  ASSERT_TRUE(record.hasMatch());
  EXPECT_EQ(record.captured(1), QDir::toNativeSeparators(log));
  EXPECT_EQ(record.captured(2).toLongLong(), QFileInfo(log).size());
  bool isWhole = false;
  const int seconds = record.captured(3).toInt(&isWhole);
  EXPECT_TRUE(isWhole) << record.captured(3).toStdString();
  EXPECT_GE(seconds, 0);
  EXPECT_EQ(record.captured(4), QStringLiteral("Normal"));
}

TEST_F(ScanControllerTest, UnreadableLogEndsMakeMapWithItsName)
{
  Window w;
  QSignalSpy done(scanner, &FWEMapScanner::requestComplete);
  QString missing = QString::fromStdString(dir.file("gone.2d"));
  ASSERT_TRUE(scanner->initScan(missing, w.widget.get()));
  scanner->makeMap();
  auto args = waitComplete(done);
  EXPECT_EQ(args.at(0).toInt(), 1);
  EXPECT_FALSE(args.at(1).toBool());
  EXPECT_EQ(args.at(2).toString(), QStringLiteral("The file %1 could not be opened").arg(missing));
}
} // namespace

namespace
{
TEST_F(ScanControllerTest, PauseHoldsTheWorkerStepLetsOneScanThroughPlayGoesOnLive)
{
  log = QString::fromStdString(dir.write("long.2d", scantest::corridorLoop(150).text));
  Window w;
  QObject context;
  bool pausedOnce = false;
  QObject::connect(scanner, &FWEMapScanner::currentScanChanged, &context,
                   [&](int id)
                   {
                     if (id >= 3 && !pausedOnce)
                     {
                       pausedOnce = true;
                       scanner->setPaused(true);
                     }
                   });
  QSignalSpy done(scanner, &FWEMapScanner::requestComplete);
  ASSERT_TRUE(scanner->initScan(log, w.widget.get()));
  scanner->makeMap();
  ASSERT_TRUE(kxqtest::waitFor([&] { return scanner->isPaused(); }, 60000));
  // Held: nothing more is drawn while paused.
  kxqtest::waitFor([] { return false; }, 300);
  int held = scanner->highestDrawnIndex();
  kxqtest::waitFor([] { return false; }, 300);
  EXPECT_EQ(scanner->highestDrawnIndex(), held);
  EXPECT_TRUE(done.isEmpty());

  for (int i = 1; i <= 3; ++i)
  {
    scanner->step();
    ASSERT_TRUE(kxqtest::waitFor([&] { return scanner->highestDrawnIndex() >= held + i; }, 30000));
    kxqtest::waitFor([] { return false; }, 200);
    EXPECT_EQ(scanner->highestDrawnIndex(), held + i) << "one scan per step";
  }
  EXPECT_FALSE(scanner->rewindTo(100000)) << "never drawn";
  EXPECT_TRUE(scanner->isPaused());
  EXPECT_EQ(scanner->replayPosition(), -1);

  scanner->setPaused(false);
  auto args = waitComplete(done);
  EXPECT_EQ(args.at(0).toInt(), 1);
  EXPECT_TRUE(args.at(1).toBool()) << "play goes on live to the end";
  EXPECT_EQ(scanner->highestDrawnIndex(), 149);
}

TEST_F(ScanControllerTest, RedrawsArrivingTogetherAreDrawnInTheTurnsThatFollow)
{
  // Each redraw event drew a slice as it came: the events the worker sent
  // while the GUI thread was busy came together in one loop turn, and held
  // it for a slice each.
  Window w;
  QSignalSpy done(scanner, &FWEMapScanner::requestComplete);
  ASSERT_TRUE(scanner->initScan(log, w.widget.get()));
  scanner->makeMap();
  // The GUI thread takes no event while the worker sends its first scans
  // (the third callback begins once the second has posted its event).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (scanner->redrawCallbackCount() < 3 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  ASSERT_GE(scanner->redrawCallbackCount(), 3);
  const int before = scanner->highestDrawnIndex();
  QCoreApplication::sendPostedEvents(scanner, FWEMapScanRedrawEvent::EVENT_TYPE);
  EXPECT_EQ(scanner->highestDrawnIndex(), before) << "nothing drawn in the turn they arrive in";
  ASSERT_TRUE(kxqtest::waitFor([&] { return scanner->highestDrawnIndex() > before; }, 60000));
  auto args = waitComplete(done);
  EXPECT_TRUE(args.value(1).toBool());
  EXPECT_EQ(scanner->highestDrawnIndex(), 59);
}

TEST_F(ScanControllerTest, PauseHoldsTheWorkerSoonAndAPausedRunEndsAsAnUninterruptedOne)
{
  // Corridors passed three times: loops close, and a step of the engine
  // registers many scans at once.
  log = QString::fromStdString(dir.write("revisited.2d", scantest::revisitedBuilding(240, 3).text));
  qint64 longestAnswerMs = 0;
  int pauses = 0;
  auto run = [&](const std::vector<int> &pauseAt, const QString &name)
  {
    Window w;
    QSignalSpy done(scanner, &FWEMapScanner::requestComplete);
    EXPECT_TRUE(scanner->initScan(log, w.widget.get()));
    scanner->makeMap();
    for (int at : pauseAt)
    {
      EXPECT_TRUE(kxqtest::waitFor([&] { return scanner->highestDrawnIndex() >= at; }, 120000));
      if (!scanner->isAddingScans())
        break;
      scanner->setPaused(true);
      QElapsedTimer answer;
      answer.start();
      EXPECT_TRUE(kxqtest::waitFor([&] { return scanner->isWorkerHeld(); }, 10000)) << at;
      longestAnswerMs = qMax(longestAnswerMs, answer.elapsed());
      ++pauses;
      EXPECT_TRUE(scanner->isPaused());
      EXPECT_TRUE(done.isEmpty());
      scanner->setPaused(false);
    }
    QList<QVariant> args = waitComplete(done);
    EXPECT_EQ(args.value(0).toInt(), int(FWEMapScanner::MAKE_MAP_REQUEST));
    EXPECT_TRUE(args.value(1).toBool());
    const QString target = QString::fromStdString(dir.file(name.toStdString()));
    scanner->saveAs(target, 1);
    args = waitComplete(done, 2);
    EXPECT_EQ(args.value(0).toInt(), int(FWEMapScanner::SAVE_REQUEST));
    QFile saved(target);
    EXPECT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    scanner->closeScan();
    kxqtest::flushEvents();
    return bytes;
  };
  const QByteArray plain = run({}, QStringLiteral("plain.c2d"));
  ASSERT_FALSE(plain.isEmpty());
  const QByteArray paused = run({40, 80, 120, 160}, QStringLiteral("paused.c2d"));
  EXPECT_GE(pauses, 3);
  EXPECT_TRUE(paused == plain) << "a paused and resumed run ends as an uninterrupted one";
  std::printf("pause answered in at most %lld ms over %d pauses\n",
              static_cast<long long>(longestAnswerMs), pauses);
}

/// A controller that counts the pause points of the registration (the
/// scans all added) and, at the one asked for, waits for the test to have
/// paused before it holds there.
class RegistrationPausePoints : public FWEMapScanner
{
public:
  void processPausePoint() override
  {
    if (isRegisteringScans())
    {
      std::unique_lock<std::mutex> g(mutex);
      if (++points == waitAt)
        changed.wait_for(g, std::chrono::minutes(3), [this] { return isLetGo; });
    }
    FWEMapScanner::processPausePoint();
  }
  int pointsSoFar()
  {
    std::lock_guard<std::mutex> g(mutex);
    return points;
  }
  void letGo()
  {
    std::lock_guard<std::mutex> g(mutex);
    isLetGo = true;
    changed.notify_all();
  }
  int waitAt = -1;

private:
  std::mutex mutex;
  std::condition_variable changed;
  int points = 0;
  bool isLetGo = false;
};

TEST_F(ScanControllerTest, PauseAndStepHoldTheRegistrationAndTheRunEndsAsAnUninterruptedOne)
{
  log = QString::fromStdString(dir.write("revisited.2d", scantest::revisitedBuilding(240, 3).text));
  // The corrected log of one make-map run, paused at the registration's
  // pause point waitAt (none: -1).
  auto run = [&](int waitAt, const QString &name)
  {
    RegistrationPausePoints controller;
    controller.waitAt = waitAt;
    Window w;
    QSignalSpy done(&controller, &FWEMapScanner::requestComplete);
    EXPECT_TRUE(controller.initScan(log, w.widget.get()));
    controller.makeMap();
    if (waitAt > 0)
    {
      EXPECT_TRUE(kxqtest::waitFor([&] { return controller.pointsSoFar() >= waitAt; }, 180000));
      EXPECT_FALSE(controller.isAddingScans());
      controller.setPaused(true);
      EXPECT_TRUE(controller.isPaused()) << "a pause is taken while the scans are registered";
      controller.letGo();
      EXPECT_TRUE(kxqtest::waitFor([&] { return controller.isWorkerHeld(); }, 10000));
      EXPECT_EQ(controller.pointsSoFar(), waitAt);
      // Each step lets one piece of the work through.
      for (int i = 1; i <= 2; ++i)
      {
        controller.step();
        EXPECT_TRUE(
            kxqtest::waitFor([&] { return controller.pointsSoFar() >= waitAt + i; }, 30000));
        EXPECT_TRUE(kxqtest::waitFor([&] { return controller.isWorkerHeld(); }, 10000));
        kxqtest::flushEvents();
        EXPECT_EQ(controller.pointsSoFar(), waitAt + i) << "one piece per step";
      }
      EXPECT_TRUE(done.isEmpty());
      EXPECT_TRUE(controller.isRegisteringScans());
      controller.setPaused(false);
    }
    QList<QVariant> args;
    EXPECT_TRUE(kxqtest::waitFor([&] { return done.count() >= 1; }, 180000));
    args = done.value(0);
    EXPECT_EQ(args.value(0).toInt(), int(FWEMapScanner::MAKE_MAP_REQUEST));
    EXPECT_TRUE(args.value(1).toBool());
    EXPECT_FALSE(controller.isPaused());
    EXPECT_GT(controller.pointsSoFar(), waitAt) << "pause points while the scans are registered";
    const QString target = QString::fromStdString(dir.file(name.toStdString()));
    controller.saveAs(target, 1);
    EXPECT_TRUE(kxqtest::waitFor([&] { return done.count() >= 2; }, 60000));
    QFile saved(target);
    EXPECT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    controller.closeScan();
    kxqtest::flushEvents();
    return bytes;
  };
  const QByteArray plain = run(-1, QStringLiteral("plain.c2d"));
  ASSERT_FALSE(plain.isEmpty());
  const QByteArray paused = run(5, QStringLiteral("paused.c2d"));
  EXPECT_TRUE(paused == plain) << "a run held in its registration ends as an uninterrupted one";
}

/// A controller whose worker, at the end of the adding or of the
/// registration, waits for the test to have paused before it goes on.
class EndOfPhaseWait : public FWEMapScanner
{
public:
  enum Phase
  {
    ADDING,
    REGISTRATION
  };
  explicit EndOfPhaseWait(Phase phase) : myPhase(phase) {}
  void processScansProcessed() override
  {
    if (myPhase == ADDING)
      reachAndWait();
    FWEMapScanner::processScansProcessed();
  }
  void processRegistered() override
  {
    if (myPhase == REGISTRATION)
      reachAndWait();
    FWEMapScanner::processRegistered();
  }
  bool isReached()
  {
    std::lock_guard<std::mutex> g(myWait);
    return myIsReached;
  }
  void letGo()
  {
    std::lock_guard<std::mutex> g(myWait);
    myIsLetGo = true;
    myChanged.notify_all();
  }

private:
  void reachAndWait()
  {
    std::unique_lock<std::mutex> g(myWait);
    myIsReached = true;
    myChanged.wait_for(g, std::chrono::minutes(3), [this] { return myIsLetGo; });
  }
  Phase myPhase;
  std::mutex myWait;
  std::condition_variable myChanged;
  bool myIsReached = false;
  bool myIsLetGo = false;
};

TEST_F(ScanControllerTest, APauseTakenAsAPhaseEndsHoldsTheWorkerThere)
{
  // The worker ending the registration waited for the pause's lock unseen,
  // so the pause was never reached.
  const struct
  {
    EndOfPhaseWait::Phase phase;
    const char *name;
  } cases[] = {{EndOfPhaseWait::ADDING, "adding"}, {EndOfPhaseWait::REGISTRATION, "registration"}};
  for (const auto &c : cases)
  {
    EndOfPhaseWait controller(c.phase);
    Window w;
    QSignalSpy done(&controller, &FWEMapScanner::requestComplete);
    ASSERT_TRUE(controller.initScan(log, w.widget.get())) << c.name;
    controller.makeMap();
    ASSERT_TRUE(kxqtest::waitFor([&] { return controller.isReached(); }, 120000)) << c.name;
    controller.setPaused(true);
    EXPECT_TRUE(controller.isPaused()) << c.name;
    controller.letGo();
    EXPECT_TRUE(kxqtest::waitFor([&] { return controller.isWorkerHeld(); }, 10000)) << c.name;
    kxqtest::flushEvents();
    EXPECT_TRUE(done.isEmpty()) << c.name << ": held, not ended";
    controller.setPaused(false);
    EXPECT_TRUE(kxqtest::waitFor([&] { return done.count() >= 1; }, 120000)) << c.name;
    EXPECT_EQ(done.value(0).value(0).toInt(), int(FWEMapScanner::MAKE_MAP_REQUEST)) << c.name;
    EXPECT_TRUE(done.value(0).value(1).toBool()) << c.name;
    EXPECT_FALSE(controller.isPaused()) << c.name;
    EXPECT_FALSE(controller.isWorkerHeld()) << c.name;
    controller.closeScan();
    kxqtest::flushEvents();
  }
}
} // namespace

namespace
{
/// A controller that attaches its window and map but never gets a worker.
class WorkerlessScanner : public FWEMapScanner
{
public:
  WorkerlessScanner() = default;

protected:
  void createScanWrapper() override {}
};

TEST_F(ScanControllerTest, AMapWithoutAWorkerIsAnInternalErrorForEveryRequest)
{
  // Post-processing skips the map check: without a worker it is refused as
  // an internal error before anything else is looked at.
  QSignalSpy done(scanner, &FWEMapScanner::requestComplete);
  QWidget bare;
  scanner->doPostProcessing(&bare);
  ASSERT_EQ(done.count(), 1);
  EXPECT_EQ(done.last().at(0).toInt(), 4);
  EXPECT_EQ(done.last().at(2).toString(), QStringLiteral("The map scanner has an internal error."));

  WorkerlessScanner lone;
  Window w;
  ASSERT_TRUE(lone.initScan(log, w.widget.get()));
  ASSERT_FALSE(lone.hasScanWrapper());
  QSignalSpy refused(&lone, &FWEMapScanner::requestComplete);
  lone.userPrefs()->setCleanGridSize(0);
  const struct
  {
    int request;
    std::function<void()> ask;
  } rows[] = {{1, [&] { lone.makeMap(); }},
              {2, [&] { lone.clean(); }},
              {3, [&] { lone.unClean(); }},
              {4, [&] { lone.doPostProcessing(); }},
              {5, [&] { lone.saveAs(QStringLiteral("x.map"), 2); }},
              {5, [&] { lone.saveAs(QString(), 7); }}};
  for (const auto &row : rows)
  {
    const int before = refused.count();
    row.ask();
    ASSERT_EQ(refused.count(), before + 1) << row.request;
    EXPECT_EQ(refused.last().at(0).toInt(), row.request);
    EXPECT_FALSE(refused.last().at(1).toBool());
    EXPECT_EQ(refused.last().at(2).toString(),
              QStringLiteral("The map scanner has an internal error."))
        << "the worker is checked before busy, the name and the format";
  }
  EXPECT_FALSE(lone.isRequestInProgress());
  lone.closeScan();
  kxqtest::flushEvents();
}

/// The main window's settings with the scan features given, for as long as
/// it lives.
struct ScanFeatures
{
  explicit ScanFeatures(const QString &features)
  {
    main = FWEMainWindow::getIt();
    saved.setPrefs(main->userPrefs());
    std::unique_ptr<QSettings> settings(KxQEnv::getIt()->createSettings());
    settings->setValue(QStringLiteral("/MainWindow/Advanced/supportedScanFeatures"), features);
    settings->sync();
    FWEMainWindowUserPrefs read(true);
    main->userPrefs()->setPrefs(&read);
  }
  ~ScanFeatures() { main->userPrefs()->setPrefs(&saved); }
  FWEMainWindow *main = nullptr;
  FWEMainWindowUserPrefs saved{false};
};

TEST_F(ScanControllerTest, GuidanceLinesReachTheWorkerOnlyWhenTheFeatureIsListed)
{
  const struct
  {
    const char *features;
    bool isUse;
    bool expected;
  } rows[] = {{"MultipleLasers|GuidanceLines", true, true},
              {"GuidanceLines", false, false},
              {"MultipleLasers|Reflectors", true, false},
              {"guidancelines", true, false},
              {"", true, false}};
  for (const auto &row : rows)
  {
    SCOPED_TRACE(row.features);
    ScanFeatures features(QString::fromLatin1(row.features));
    ASSERT_EQ(features.main->userPrefs()->isScanFeatureSupported(QStringLiteral("GuidanceLines")),
              QString::fromLatin1(row.features).split('|').contains("GuidanceLines"));
    scanner->userPrefs()->setUseGuidanceLines(row.isUse);
    Window w;
    fwtest::LogCapture capture(KxLog::Normal);
    ASSERT_TRUE(scanner->initScan(log, w.widget.get()));
    EXPECT_TRUE(capture.contains(row.expected ? "useGuidanceLines = 1" : "useGuidanceLines = 0"));
    scanner->closeScan();
    kxqtest::flushEvents();
  }
  scanner->userPrefs()->setUseGuidanceLines(true);
}

/// A redraw callback that holds the worker inside it until the controller
/// has warned that the worker did not stop in time.
class ScanHeldRedraw : public KxFunctor1<ScanforgeRedrawObject *>
{
public:
  void invoke() override {}
  void invoke(ScanforgeRedrawObject *) override
  {
    std::unique_lock<std::mutex> lock(mutex);
    isEntered = true;
    cv.notify_all();
    cv.wait(lock, [this] { return isReleased; });
    isReturned = true;
  }
  void release()
  {
    std::lock_guard<std::mutex> lock(mutex);
    isReleased = true;
    cv.notify_all();
  }
  bool entered()
  {
    std::lock_guard<std::mutex> lock(mutex);
    return isEntered;
  }
  bool returned()
  {
    std::lock_guard<std::mutex> lock(mutex);
    return isReturned;
  }

  static ScanHeldRedraw *ourHeld;
  static QtMessageHandler ourPrevious;
  static int ourWarnings;
  /// Lets the worker go once the warning is given.
  static void handleMessage(QtMsgType type, const QMessageLogContext &context,
                            const QString &message)
  {
    if (message.contains(QLatin1String("wrapper has not finished")) && ourHeld != nullptr)
    {
      ++ourWarnings;
      ourHeld->release();
    }
    if (ourPrevious != nullptr)
      ourPrevious(type, context, message);
  }

private:
  std::mutex mutex;
  std::condition_variable cv;
  bool isEntered = false;
  bool isReleased = false;
  bool isReturned = false;
};
ScanHeldRedraw *ScanHeldRedraw::ourHeld = nullptr;
QtMessageHandler ScanHeldRedraw::ourPrevious = nullptr;
int ScanHeldRedraw::ourWarnings = 0;

TEST_F(ScanControllerTest, AWorkerRunningPastTwoSecondsIsDeletedOnlyAfterItsThreadHasEnded)
{
  log = QString::fromStdString(dir.write("held.2d", scantest::corridorLoop(150).text));
  Window w;
  ASSERT_TRUE(scanner->initScan(log, w.widget.get()));
  ScanHeldRedraw held;
  ScanHeldRedraw::ourHeld = &held;
  ScanHeldRedraw::ourWarnings = 0;
  // The worker's first redraw stops inside the held callback.
  ScanforgeWrapper::setRedrawCallback(&held);
  scanner->makeMap();
  ASSERT_TRUE(kxqtest::waitFor([&] { return held.entered(); }, 60000));
  ScanHeldRedraw::ourPrevious = qInstallMessageHandler(&ScanHeldRedraw::handleMessage);
  // Two seconds of asking the worker to stop, the warning, then a wait
  // for the worker's thread before the worker goes.
  EXPECT_TRUE(scanner->closeScan());
  qInstallMessageHandler(ScanHeldRedraw::ourPrevious);
  ScanHeldRedraw::ourPrevious = nullptr;
  ScanHeldRedraw::ourHeld = nullptr;
  ScanforgeWrapper::setRedrawCallback(nullptr);
  EXPECT_EQ(ScanHeldRedraw::ourWarnings, 1);
  EXPECT_TRUE(held.returned()) << "the worker was deleted while its thread still ran";
  EXPECT_FALSE(scanner->isScanning());
  kxqtest::flushEvents();

  // The engine is free again: the next scan runs to its end.
  QSignalSpy done(scanner, &FWEMapScanner::requestComplete);
  ASSERT_TRUE(scanner->initScan(log, w.widget.get()));
  scanner->makeMap();
  auto args = waitComplete(done);
  EXPECT_EQ(args.at(0).toInt(), 1);
  EXPECT_TRUE(args.at(1).toBool());
}
} // namespace
