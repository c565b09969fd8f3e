// The application's classes on a real X server (ctest runs this under
// xvfb-run with the xcb platform; elsewhere it is skipped): the office
// scan log opens in its window and starts by itself, registration
// completes, Save As "Map" writes a map the core reader takes whose
// checksum is the file's MD5; the time taken and the GUI thread's longest
// gap meanwhile are printed.
#include "FWECore/FWEFileFormats.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEEditScanWindow.h"
#include "FWEMap/FWEMap.h"
#include "FWEMap/FWEMapScanner.h"
#include "FWEMap/FWEMapScannerUserPrefs.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "map/KxMapSimple.h"

#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQStallMonitor.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "../../../bench/ScanLogPath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cstdio>

namespace
{
TEST(ScanRealLogXvfb, OfficeLogOpensRegistersAndSavesAMapWhileTheGuiKeepsTicking)
{
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "runs on an X server (ctest: FloorwrightXvfbScanLog)";
  std::string source = fwbench::findScanLog();
  if (source.empty())
    source = std::string(FW_EDITOR_SOURCE_DIR) + "/../../scanengine/tests/data/intel.log";
  ASSERT_TRUE(QFile::exists(QString::fromStdString(source))) << source;
  kxqtest::resetEnv(QStringLiteral("ScanRealLog"));
  fwtest::TempDir dir;
  const QString log = QString::fromStdString(dir.file("intel.2d"));
  ASSERT_TRUE(QFile::copy(QString::fromStdString(source), log));
  const QString shots = QString::fromUtf8(qgetenv("FW_SCAN_SHOTS"));

  FWEEditScanWindow::registerKind();
  FWEMainWindow* main = FWEMainWindow::getIt();
  main->resize(1200, 900);
  main->show();
  for (const char* key : {"/scanStartOther", "/scanBusy"})
    KxQOptionalMessageBox::setShowMessage(QString::fromLatin1(key), false);
  FWEMapScanner* scanner = FWEMapScanner::getIt();
  scanner->userPrefs()->setAutoStart(true);
  scanner->userPrefs()->setShowFileRename(false);
  scanner->userPrefs()->setAutoSave(false);
  scanner->userPrefs()->setShowRegistrationComplete(false);
  QSignalSpy registered(scanner, &FWEMapScanner::registerScansComplete);

  kxqtest::StallMonitor stall;
  stall.start();
  QElapsedTimer clock;
  clock.start();
  auto* w = qobject_cast<FWEEditScanWindow*>(
    main->addEditWindow(log, FWEEditWindow::ADD_ACTION_NONE));
  ASSERT_NE(w, nullptr);
  QSignalSpy processed(w, &FWEEditScanWindow::postProcessingComplete);
  bool halfShot = false;
  QObject context;
  QObject::connect(scanner, &FWEMapScanner::currentScanChanged, &context, [&](int id) {
    if (id >= 450 && !halfShot && !shots.isEmpty())
    {
      halfShot = true;
      main->grab().save(shots + QStringLiteral("/scan_growing.png"));
    }
  });
  ASSERT_TRUE(kxqtest::waitFor([&] { return registered.count() > 0; }, 900000));
  const qint64 registerMs = clock.elapsed();
  ASSERT_TRUE(kxqtest::waitFor([&] { return processed.count() > 0; }, 300000));
  stall.stop();
  EXPECT_EQ(processed.last().at(0).toInt(), int(FWEEditScanWindow::POST_PROCESSING_SUCCEEDED));
  EXPECT_EQ(w->displayMode(), int(FWEEditScanWindow::PREVIEWING_MAP));
  kxqtest::waitFor([] { return false; }, 500);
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
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(digest), 16),
            QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5));

  std::printf("office log: registered after %lld ms, previewed after %lld ms; longest GUI gap "
              "%.1f ms, %d gaps over %d ms; longest redraw %d ms of %d; %d map points\n",
              static_cast<long long>(registerMs), static_cast<long long>(clock.elapsed()),
              stall.longestGapMs(), stall.stallCount(), int(kxqtest::StallMonitor::STALL_MSEC),
              scanner->maxRedrawMs(), scanner->redrawEventCount(), simple.getNumPoints(""));
  // The gap is a figure to read, not a pass mark (timings belong to the
  // benchmarks): bench_scan_redraw measures it in a release build.
  scanner->closeScan();
  w->close();
  kxqtest::flushEvents();
}
} // namespace
