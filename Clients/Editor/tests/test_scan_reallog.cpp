// The application's classes on a real X server (ctest runs this under
// xvfb-run with the xcb platform; elsewhere it is skipped): the office
// scan log opens in its window and starts by itself, registration
// completes, Save As "Map" writes a map the core reader takes whose
// checksum is the file's MD5; the time taken and the GUI thread's longest
// gap meanwhile are printed.
#include "FWECore/FWEFileFormats.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEScan/FWEEditScanWindow.h"
#include "FWEMap/FWEMap.h"
#include "FWEScan/FWEMapScanner.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "map/KxMapSimple.h"

#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQStallMonitor.h"
#include "fwtesting/qt/KxQStallSteps.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "fwtesting/scan/ScanLogPath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <functional>

namespace
{
double scanRealLogThreadCpuMs()
{
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

/// Waits as the application does, in an event loop that sleeps until
/// something happens (a loop that asks for events over and over would take
/// a processor from the scan's own threads); the condition is looked at
/// every 20 ms.
bool scanRealLogWait(const std::function<bool()> &cond, int timeoutMs)
{
  if (cond())
    return true;
  QElapsedTimer clock;
  clock.start();
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, &loop,
                   [&]
                   {
                     if (cond() || clock.elapsed() > timeoutMs)
                       loop.quit();
                   });
  poll.start();
  loop.exec();
  return cond();
}

TEST(ScanRealLogXvfb, OfficeLogOpensRegistersAndSavesAMapWhileTheGuiKeepsTicking)
{
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "runs on an X server (ctest: FloorwrightXvfbScanLog)";
  std::string source = fwtest::findScanLog();
  if (source.empty())
    source = std::string(FW_EDITOR_SOURCE_DIR) + "/../../scanengine/tests/data/intel.log";
  ASSERT_TRUE(QFile::exists(QString::fromStdString(source))) << source;
  kxqtest::resetEnv(QStringLiteral("ScanRealLog"));
  fwtest::TempDir dir;
  const QString log = QString::fromStdString(dir.file("intel.2d"));
  ASSERT_TRUE(QFile::copy(QString::fromStdString(source), log));
  const QString shots = QString::fromUtf8(qgetenv("FW_SCAN_SHOTS"));

  // The application's own icons, as the program finds them beside itself.
  const QString icons = kxqtest::projectIconFolder();
  if (!icons.isEmpty())
    KxQEnv::getIt()->setIconPath(icons);
  FWEWindowKinds::registerAll();
  FWEMainWindow *main = FWEMainWindow::getIt();
  main->resize(1200, 900);
  main->show();
  // The log is opened in a program that is up: the main window's first
  // showing is not part of the measure.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
  kxqtest::flushEvents();
  for (const char *key : {"/scanStartOther", "/scanBusy"})
    KxQOptionalMessageBox::setShowMessage(QString::fromLatin1(key), false);
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  scanner->userPrefs()->setAutoStart(true);
  scanner->userPrefs()->setShowFileRename(false);
  scanner->userPrefs()->setAutoSave(false);
  scanner->userPrefs()->setShowRegistrationComplete(false);
  QSignalSpy registered(scanner, &FWEMapScanner::registerScansComplete);

  kxqtest::StallMonitor stall;
  // FW_STALL_STACKS=<ms>: what the GUI thread was doing in the long gaps.
  kxqtest::EnvStallSampler stacks("office log");
  stall.start();
  stacks.start();
  QElapsedTimer clock;
  clock.start();
  const double cpuAtStart = scanRealLogThreadCpuMs();
  auto *w =
      qobject_cast<FWEEditScanWindow *>(main->addEditWindow(log, FWEEditWindow::ADD_ACTION_NONE));
  ASSERT_NE(w, nullptr);
  const qint64 openedMs = clock.elapsed();
  const double openCpuMs = scanRealLogThreadCpuMs() - cpuAtStart;
  qint64 firstScanMs = -1, addedMs = -1;
  QSignalSpy processed(w, &FWEEditScanWindow::postProcessingComplete);
  bool halfShot = false;
  QObject context;
  QObject::connect(scanner, &FWEMapScanner::addScansComplete, &context,
                   [&] { addedMs = clock.elapsed(); });
  QObject::connect(scanner, &FWEMapScanner::currentScanChanged, &context,
                   [&](int id)
                   {
                     if (firstScanMs < 0)
                       firstScanMs = clock.elapsed();
                     if (id >= 450 && !halfShot && !shots.isEmpty())
                     {
                       halfShot = true;
                       // The picture is the test's own work, not a gap of the window's.
                       stall.pause();
                       main->grab().save(shots + QStringLiteral("/scan_growing.png"));
                       stall.resume();
                     }
                   });
  ASSERT_TRUE(scanRealLogWait([&] { return registered.count() > 0; }, 900000));
  const qint64 registerMs = clock.elapsed();
  ASSERT_TRUE(scanRealLogWait([&] { return processed.count() > 0; }, 300000));
  stall.stop();
  stacks.stopAndPrint();
  const double guiCpuMs = scanRealLogThreadCpuMs() - cpuAtStart;
  const qint64 previewMs = clock.elapsed();
  EXPECT_EQ(processed.last().at(0).toInt(), int(FWEEditScanWindow::POST_PROCESSING_SUCCEEDED));
  EXPECT_EQ(w->displayMode(), int(FWEEditScanWindow::PREVIEWING_MAP));
  scanRealLogWait([] { return false; }, 500);
  if (!shots.isEmpty())
    main->grab().save(shots + QStringLiteral("/scan_preview.png"));

  const QString mapFile = QString::fromStdString(dir.file("intel.map"));
  ASSERT_EQ(w->saveAs(mapFile, QString(), QString(),
                      FWEFileFormats::getIt()->appendFilter(FWEFileFormats::MAP_FORMAT, QString()),
                      false),
            int(FWEEditMapWindow::SAVE_DONE));
  KxMapSimple simple;
  ASSERT_TRUE(simple.readFile(mapFile.toUtf8().constData()));
  EXPECT_GT(simple.getNumPoints(""), 10000);
  unsigned char digest[16] = {};
  ASSERT_TRUE(simple.calculateChecksum(digest, sizeof(digest)));
  QFile file(mapFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(digest), 16),
            QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5));

  std::printf("office log: registered after %lld ms, previewed after %lld ms; longest GUI gap "
              "%.1f ms, %d gaps over %d ms; longest redraw %d ms of %d; %d map points\n",
              static_cast<long long>(registerMs), static_cast<long long>(clock.elapsed()),
              stall.longestGapMs(), stall.stallCount(), int(kxqtest::StallMonitor::STALL_MSEC),
              scanner->maxRedrawMs(), scanner->redrawEventCount(), simple.getNumPoints(""));
  std::printf("office log: window open after %lld ms (GUI thread busy %.0f ms), first scan drawn "
              "after %lld ms, scans added after %lld ms; GUI thread busy %.0f ms of %lld; longest "
              "stalls (ms, the GUI thread's busy ms, ending at ms since the window's open):",
              static_cast<long long>(openedMs), openCpuMs, static_cast<long long>(firstScanMs),
              static_cast<long long>(addedMs), guiCpuMs, static_cast<long long>(previewMs));
  for (const kxqtest::StallMonitor::Stall &s : stall.longestStalls(8))
    std::printf(" %.0f ms (cpu %.0f) at %.0f;", s.gapMs, s.cpuMs, s.endMs);
  std::printf("\n");
  std::fflush(stdout);
  // The gap is a figure to read, not a pass mark (timings belong to the
  // benchmarks): bench_scan_redraw measures it in a release build.
  scanner->closeScan();
  w->close();
  kxqtest::flushEvents();
}
} // namespace
