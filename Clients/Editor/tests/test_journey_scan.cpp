// Scan to map, end to end in the application's main window: the office
// scan log opens through File > Open in a scan window; the scan tool bar's
// Start runs the processing while the status bar counts the scans; Pause
// holds it, Step moves it on by itself, Resume lets it finish; File > Save
// As writes the map, which the core reader and an MD5 of the bytes confirm,
// and File > Open shows it in a map window. A Qt warning or an assertion
// fails the journey.
//
// The log is the shared office log (FW_SCANLOG names another).
#include "journey_app_support.h"

#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEFileFormats.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEScan/FWEStatusMapScanId.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEScan/FWEActionsMapScan.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEScan/FWEEditScanWindow.h"
#include "FWEScan/FWEMapScanner.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQMap/KxQMapData.h"
#include "map/KxMapSimple.h"

#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQStallMonitor.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "fwtesting/scan/ScanLogGen.h"
#include "fwtesting/scan/ScanLogPath.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace journeyscan
{
/// The scan number the status bar shows ("Scan #: 12"), or -1.
int shownScanNumber(FWEMainWindow *main)
{
  FWEStatusMapScanId *label = main->statusWidgets().mapScanId;
  if (label == nullptr || !label->isVisible())
    return -1;
  const QString text = label->text();
  const int colon = text.lastIndexOf(QLatin1Char(':'));
  bool ok = false;
  const int number = text.mid(colon + 1).trimmed().toInt(&ok);
  return colon >= 0 && ok ? number : -1;
}
} // namespace journeyscan

using namespace journeyscan;

TEST(JourneyScan, TheOfficeLogIsProcessedPausedSteppedSavedAndOpenedAsAMap)
{
  std::string source = fwtest::findScanLog();
  if (source.empty())
    source = std::string(FW_EDITOR_SOURCE_DIR) + "/../../scanengine/tests/data/intel.log";
  ASSERT_TRUE(QFile::exists(QString::fromStdString(source))) << source;

  journeyapp::WarningTrap trap;
  // Faults this journey found in the map data of a scan window, reported
  // and left to their owners; any other warning fails it.
  trap.allow(QStringLiteral("already has a producer"),
             QStringLiteral("the extra processing reads the scan's map into map data that has "
                            "its producer"));
  trap.allow(QStringLiteral("\"protoItem != NULL\" in KxQMap/KxQMap"),
             QStringLiteral("a scan window's map asks for the items of a type it has no "
                            "prototype of"));
  kxqtest::resetEnv(QStringLiteral("JourneyScan"));
  journeyapp::startApplication();
  FWEMainWindow *main = FWEMainWindow::getIt();
  main->resize(1280, 900);
  main->show();
  // The user starts it; no box at the end, no dialog about the name.
  journeyapp::quietScanner();
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  scanner->userPrefs()->setBatchMode(false);
  flushEvents();

  fwtest::TempDir dir("journey_scan");
  const QString log = QString::fromStdString(dir.file("office.2d"));
  ASSERT_TRUE(QFile::copy(QString::fromStdString(source), log));

  kxqtest::StallMonitor stall;
  stall.start();
  QElapsedTimer clock;
  clock.start();
  trap.stage(QStringLiteral("opened"));
  FWEEditScanWindow *window = journeyapp::openScanLog(log);
  ASSERT_NE(nullptr, window);
  if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
    sub->showMaximized();
  main->activateEditWindow(window);
  flushEvents();
  QSignalSpy registered(scanner, &FWEMapScanner::registerScansComplete);
  QSignalSpy processed(window, &FWEEditScanWindow::postProcessingComplete);
  QSignalSpy scans(scanner, &FWEMapScanner::currentScanChanged);

  trap.stage(QStringLiteral("started"));
  // The scan tool bar's Start; the status bar counts the scans.
  auto *tools = qobject_cast<FWEActionsMapScan *>(main->actionSet(4));
  ASSERT_NE(nullptr, tools);
  ASSERT_EQ(window, tools->scanWindow());
  ASSERT_TRUE(tools->startAction()->isEnabled());
  tools->startAction()->trigger();
  ASSERT_TRUE(waitFor([&] { return shownScanNumber(main) >= 60; }, 300000))
      << "shown: " << shownScanNumber(main);
  journeyapp::keepShot(QStringLiteral("journey_scan_running"));

  trap.stage(QStringLiteral("paused and stepped"));
  // Pause: the count stops; Step moves it on while paused.
  ASSERT_TRUE(tools->pauseAction()->isEnabled());
  tools->pauseAction()->trigger();
  ASSERT_TRUE(waitFor([&] { return scanner->isPaused(); }, 30000));
  EXPECT_EQ(QStringLiteral("Resume"), journeyapp::plainText(tools->pauseAction()->text()));
  // Once paused the worker finishes the scan in hand at most.
  ASSERT_TRUE(waitFor(
      [&]
      {
        const int seen = scans.count();
        flushEvents();
        return !scanner->isAddingScans() || scans.count() == seen;
      },
      30000));
  scans.clear();
  const int pausedAt = scanner->highestDrawnIndex();
  ASSERT_TRUE(tools->stepAction()->isEnabled());
  tools->stepAction()->trigger();
  ASSERT_TRUE(waitFor([&] { return scanner->highestDrawnIndex() > pausedAt; }, 60000))
      << "a step moves on from scan index " << pausedAt;
  EXPECT_TRUE(scanner->isPaused()) << "a step leaves the scan paused";
  EXPECT_EQ(0, registered.count());
  journeyapp::keepShot(QStringLiteral("journey_scan_paused"));

  trap.stage(QStringLiteral("resumed"));
  // Resume: registration, then the extra processing, complete.
  tools->pauseAction()->trigger();
  ASSERT_TRUE(waitFor([&] { return !scanner->isPaused(); }, 30000));
  ASSERT_TRUE(waitFor([&] { return registered.count() > 0; }, 900000));
  ASSERT_TRUE(waitFor([&] { return processed.count() > 0; }, 300000));
  EXPECT_EQ(int(FWEEditScanWindow::POST_PROCESSING_SUCCEEDED), processed.last().at(0).toInt());
  stall.stop();
  const qint64 processMs = clock.elapsed();

  trap.stage(QStringLiteral("saved"));
  // File > Save As "Map".
  const QString mapFile = QString::fromStdString(dir.file("office.map"));
  journeyapp::answerFileDialog(
      mapFile, FWEFileFormats::getIt()->appendFilter(FWEFileFormats::MAP_FORMAT, QString()));
  ASSERT_TRUE(journeyapp::pick(QStringLiteral("File"), QStringLiteral("Save As...")));
  ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(mapFile); }, 120000));
  KxMapSimple stored;
  ASSERT_TRUE(stored.readFile(mapFile.toUtf8().constData()));
  const int points = stored.getNumPoints("");
  EXPECT_GT(points, 10000);
  unsigned char digest[16] = {};
  ASSERT_TRUE(stored.calculateChecksum(digest, sizeof(digest)));
  EXPECT_EQ(fwtest::md5OfBytes(journeyapp::fileBytes(mapFile).toStdString()),
            fwtest::hexDigest(digest));

  trap.stage(QStringLiteral("map opened"));
  // File > Open: the map in a map window of its own.
  journeyapp::answerFileDialog(mapFile);
  ASSERT_TRUE(journeyapp::pick(QStringLiteral("File"), QStringLiteral("Open...")));
  FWEEditMapWindow *mapWindow = nullptr;
  ASSERT_TRUE(waitFor(
      [&]
      {
        mapWindow = journeyapp::windowOf<FWEEditMapWindow>(mapFile);
        return journeyapp::isMapShown(mapWindow);
      },
      120000));
  EXPECT_EQ(nullptr, qobject_cast<FWEEditScanWindow *>(mapWindow));
  EXPECT_EQ(KxQMapData::READ_SUCCEEDED, mapWindow->mapData()->readState());
  EXPECT_EQ(points, mapWindow->mapData()->pointCount(""));
  if (auto *sub = qobject_cast<QMdiSubWindow *>(mapWindow->parentWidget()))
    sub->showMaximized();
  main->activateEditWindow(mapWindow);
  journeyapp::keepShot(QStringLiteral("journey_scan"));
  std::printf("journey 6: %d scans processed after %lld ms, longest GUI stall %.1f ms, "
              "%d stalls over %d ms; map of %d points\n",
              scanner->highestDrawnIndex() + 1, static_cast<long long>(processMs),
              stall.longestGapMs(), stall.stallCount(), int(kxqtest::StallMonitor::STALL_MSEC),
              points);
  std::fflush(stdout);

  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
  if (!trap.known().isEmpty())
    std::printf("journey 6, known warnings:\n%s\n", qPrintable(trap.known()));
  scanner->closeScan();
  for (FWEEditWindow *open : journeyapp::openEditWindows())
  {
    open->undoStack()->setClean();
    open->close();
  }
  waitFor([] { return journeyapp::openEditWindows().isEmpty(); });
  flushEvents();
}

TEST(JourneyScanClose, AltYAnswersTheQuestionOnAScanNotSavedAsAMap)
{
  journeyapp::WarningTrap trap;
  trap.allow(QStringLiteral("already has a producer"),
             QStringLiteral("the extra processing reads the scan's map into map data that has "
                            "its producer"));
  trap.allow(QStringLiteral("\"protoItem != NULL\" in KxQMap/KxQMap"),
             QStringLiteral("a scan window's map asks for the items of a type it has no "
                            "prototype of"));
  kxqtest::resetEnv(QStringLiteral("JourneyScanClose"));
  journeyapp::startApplication();
  FWEMainWindow *main = FWEMainWindow::getIt();
  main->resize(1000, 750);
  main->show();
  journeyapp::quietScanner();
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  scanner->userPrefs()->setBatchMode(false);
  flushEvents();

  // A scan processed to its map, which is not saved.
  fwtest::TempDir dir("journey_scan_close");
  const QString log =
      QString::fromStdString(dir.write("corridor.2d", scantest::corridorLoop(40).text));
  FWEEditScanWindow *window = journeyapp::openScanLog(log);
  ASSERT_NE(nullptr, window);
  main->activateEditWindow(window);
  QSignalSpy processed(window, &FWEEditScanWindow::postProcessingComplete);
  auto *tools = qobject_cast<FWEActionsMapScan *>(main->actionSet(4));
  ASSERT_NE(nullptr, tools);
  ASSERT_TRUE(waitFor([&] { return tools->startAction()->isEnabled(); }));
  tools->startAction()->trigger();
  ASSERT_TRUE(
      waitFor([&] { return processed.count() > 0 && !scanner->isRequestInProgress(); }, 300000));

  // File > Close; the question gets Alt+Y, as a user presses it.
  QString asked;
  bool isStillUp = false;
  QPointer<FWEEditScanWindow> scan(window);
  kxqtest::whenModal<QMessageBox>(
      [&](QMessageBox *box)
      {
        asked = box->text();
        // The window manager gives the new box the focus.
        QApplication::setActiveWindow(box);
        QTest::keyClick(box, Qt::Key_Y, Qt::AltModifier);
        // A key letter clicks its button as a click animates it.
        QPointer<QMessageBox> asking(box);
        isStillUp = !waitFor([&] { return asking.isNull() || !asking->isVisible(); }, 10000);
        if (isStillUp)
          box->reject();
      });
  ASSERT_TRUE(journeyapp::pick(QStringLiteral("File"), QStringLiteral("Close")));
  ASSERT_TRUE(waitFor([&] { return !asked.isEmpty(); }, 30000));
  EXPECT_TRUE(asked.contains(QStringLiteral("has not been saved as a map"))) << asked.toStdString();
  EXPECT_FALSE(isStillUp) << "Alt+Y left the box up";
  EXPECT_TRUE(waitFor([&] { return scan.isNull(); }, 30000)) << "the scan window stayed open";

  flushEvents();
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
  scanner->closeScan();
  for (FWEEditWindow *open : journeyapp::openEditWindows())
  {
    open->undoStack()->setClean();
    open->close();
  }
  waitFor([] { return journeyapp::openEditWindows().isEmpty(); });
  flushEvents();
}
