// The scan edit window in the main window, offscreen: when its open timer
// starts a scan, the map growing in its view, the preview, Save As in each
// format and the failures that keep the old file.
#include "FWECore/FWEFileFormats.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEScan/FWEActionsMapScan.h"
#include "FWEScan/FWEEditScanWindow.h"
#include "FWEScan/FWESnapshotDialog.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEMap.h"
#include "FWEScan/FWEMapRobotWithTrail.h"
#include "FWEScan/FWEMapScanMousePopupHandler.h"
#include "FWEScan/FWERobotWithTrailData.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQmPruvRobotReadingsData.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQPopupMenu.h"
#include "FWEScan/FWEMapScanner.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQConfigData.h"
#include "KxVideoEx/KxC2dLightProcessor3d.h"
#include "KxVideoEx/KxCameraCalibration.h"
#include "KxVideoEx/KxCameraPosition.h"
#include "base/KxFunctor.h"
#include "config/KxConfig.h"
#include "map/KxMapSimple.h"
#include "zip/KxZ2dFile.h"

#include "fwtesting/CeilingLightScene.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQStallMonitor.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "fwtesting/scan/ScanLogGen.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <thread>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
using fwtest::TempDir;

QString filterOf(const QString &format)
{
  return FWEFileFormats::getIt()->appendFilter(format, QString());
}

QByteArray fileBytes(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The ticks of a timer and the deliveries to the scan controller and its
/// timers, in order, each with the highest scan drawn before it.
class DeliveryLog : public QObject
{
public:
  struct Entry
  {
    bool isTick;
    int drawn;
  };
  DeliveryLog(FWEMapScanner *scanner, QTimer *tick) : myScanner(scanner), myTick(tick)
  {
    qApp->installEventFilter(this);
  }
  ~DeliveryLog() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject *receiver, QEvent *event) override
  {
    const bool isTick = receiver == myTick && event->type() == QEvent::Timer;
    if (isTick || receiver == myScanner ||
        (receiver->parent() == myScanner && qobject_cast<QTimer *>(receiver) != nullptr))
      entries.push_back(Entry{isTick, myScanner->highestDrawnIndex()});
    return false;
  }
  /// Counts the deliveries that drew scans (slices), and those of them
  /// with no tick between them and the slice before.
  void countSlices(int *slices, int *withoutATickBetween) const
  {
    *slices = *withoutATickBetween = 0;
    bool isTicked = true;
    for (size_t i = 0; i + 1 < entries.size(); ++i)
    {
      if (entries[i].isTick)
        isTicked = true;
      else if (entries[i + 1].drawn > entries[i].drawn)
      {
        ++*slices;
        *withoutATickBetween += isTicked ? 0 : 1;
        isTicked = false;
      }
    }
  }
  std::vector<Entry> entries;

private:
  FWEMapScanner *myScanner;
  QTimer *myTick;
};

class ScanWindowTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv(QStringLiteral("ScanWindow%1").arg(++ourRun));
    FWEWindowKinds::registerAll();
    main = FWEMainWindow::getIt();
    main->resize(1000, 750);
    scanner = FWEMapScanner::getIt();
    scanner->closeScan();
    for (const char *key : {"/scanStartOther", "/scanBusy"})
      KxQOptionalMessageBox::setShowMessage(QString::fromLatin1(key), false);
    prefs()->setAutoStart(false);
    prefs()->setBatchMode(false);
    prefs()->setShowFileRename(false);
    // The scan tools save and report by themselves once a map is made.
    prefs()->setAutoSave(false);
    prefs()->setShowRegistrationComplete(false);
    flushEvents();
  }
  void TearDown() override
  {
    scanner->closeScan();
    for (QMdiSubWindow *sub : main->mdiArea()->subWindowList())
      if (auto *w = qobject_cast<FWEEditWindow *>(sub->widget()))
        w->close();
    flushEvents();
    while (scanner->isBatchInProgress())
      scanner->removeBatchFile(QString());
  }
  FWEMapScannerUserPrefs *prefs() { return scanner->userPrefs(); }
  QString writeLog(const QString &name, int scans)
  {
    return QString::fromStdString(
        dir.write(name.toStdString(), scantest::corridorLoop(scans).text));
  }
  FWEEditScanWindow *open(const QString &path, int kind)
  {
    auto *w = qobject_cast<FWEEditScanWindow *>(
        main->addEditWindow(path, FWEEditWindow::EditWindowAddAction(kind)));
    if (w != nullptr)
      waitFor([w] { return w->mapView() != nullptr; }, 5000);
    return w;
  }
  static int ourRun;
  TempDir dir;
  FWEMainWindow *main = nullptr;
  FWEMapScanner *scanner = nullptr;
};

/// The cases that judge how long the GUI thread stalls: their suite runs
/// alone (see the "Timing" suites in cmake/FwSuiteTests.cmake), so the
/// stall is the window's own, not the processor another test took.
class ScanWindowTiming : public ScanWindowTest
{
};
int ScanWindowTest::ourRun = 0;

TEST_F(ScanWindowTest, OpenTimerStartsOrWaitsByKindBusyBatchAndAutoStart)
{
  // Another window's scan makes the controller busy.
  const QString otherLog = writeLog(QStringLiteral("other.2d"), 20);
  QWidget other;
  new QVBoxLayout(&other);
  const struct
  {
    int kind;
    bool busy, batch, autoStart;
    bool started, busyShown, startOtherShown, polling;
  } cases[] = {
      // kind busy   batch  auto    started busyMsg otherMsg polling
      {0, false, false, false, false, false, false, false},
      {0, false, false, true, true, false, false, false},
      {0, true, false, true, false, true, false, true},
      {0, true, true, true, false, true, false, true},
      {1, false, false, false, false, false, true, false},
      {1, false, false, true, true, false, true, false},
      {1, false, true, true, true, false, false, false},
      {1, true, false, true, false, true, false, true},
      {1, true, true, false, false, true, false, true},
      {2, false, false, true, false, false, false, false},
      {2, true, false, true, false, false, false, false},
      {2, false, true, false, false, false, false, false},
      {2, false, true, true, true, false, false, false},
      {2, true, true, true, false, false, false, true},
  };
  int n = 0;
  for (const auto &c : cases)
  {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " busy " << c.busy << " batch "
                                    << c.batch << " auto " << c.autoStart);
    prefs()->setAutoStart(c.autoStart);
    prefs()->setBatchMode(c.batch);
    if (c.batch)
    {
      scanner->addBatchFile(QStringLiteral("a.2d"));
      scanner->addBatchFile(QStringLiteral("b.2d"));
      ASSERT_TRUE(scanner->isBatchInProgress());
    }
    if (c.busy)
    {
      ASSERT_TRUE(scanner->initScan(otherLog, &other));
    }
    const QString log = writeLog(QStringLiteral("case%1.2d").arg(++n), 20);
    auto *w = qobject_cast<FWEEditScanWindow *>(
        main->addEditWindow(log, FWEEditWindow::EditWindowAddAction(c.kind)));
    ASSERT_NE(w, nullptr);
    // The timer's own firing is muted: the case runs it once, here.
    w->openTimer()->blockSignals(true);
    ASSERT_TRUE(waitFor([w] { return w->mapView() != nullptr; }, 10000));
    EXPECT_EQ(w->openTimer()->interval(), c.kind == 2 ? 600 : 100);
    w->openTimer()->stop();
    w->handleOpenTimeout();
    EXPECT_EQ(scanner->scanWindow() == w, c.started);
    EXPECT_EQ(w->isBusyMessageShown(), c.busyShown);
    EXPECT_EQ(w->isStartOtherMessageShown(), c.startOtherShown);
    EXPECT_EQ(w->openTimer()->isActive(), c.polling);
    if (c.polling)
    {
      EXPECT_EQ(w->openTimer()->interval(), 1000);
    }
    scanner->closeScan();
    if (c.batch)
    {
      scanner->removeBatchFile(QStringLiteral("a.2d"));
      scanner->removeBatchFile(QStringLiteral("b.2d"));
    }
    w->close();
    flushEvents();
  }
}

TEST_F(ScanWindowTest, ScanGrowsInTheViewThenPreviewsAndSavesEveryFormat)
{
  prefs()->setAutoStart(true);
  const QString log = writeLog(QStringLiteral("corridor.2d"), 120);
  int tilesWhileScanning = 0;
  int boundsSignals = 0;
  QObject context;
  QObject::connect(scanner, &FWEMapScanner::mapBoundsChanged, &context, [&] { ++boundsSignals; });
  QPointer<FWEEditScanWindow> w;
  QObject::connect(scanner, &FWEMapScanner::addScansComplete, &context,
                   [&]
                   {
                     if (w && w->scanMap() != nullptr)
                     {
                       tilesWhileScanning = w->scanMap()->tileCount();
                       w->grab().save(
                           QDir::temp().filePath(QStringLiteral("fw_scan_window_scanning.png")));
                     }
                   });
  w = open(log, 0);
  ASSERT_NE(w, nullptr);
  QSignalSpy processed(w.data(), &FWEEditScanWindow::postProcessingComplete);
  ASSERT_TRUE(waitFor([&] { return processed.count() > 0; }, 180000));
  EXPECT_EQ(processed.last().at(0).toInt(), int(FWEEditScanWindow::POST_PROCESSING_SUCCEEDED));
  EXPECT_GT(tilesWhileScanning, 20) << "the points went into the tile grid";
  EXPECT_GT(boundsSignals, 0);
  EXPECT_EQ(w->displayMode(), int(FWEEditScanWindow::PREVIEWING_MAP));
  EXPECT_TRUE(w->canSelect());
  EXPECT_FALSE(w->canSave()) << "a scan is saved with Save As";
  ASSERT_TRUE(
      waitFor([&] { return w->mapData() != nullptr && w->mapData()->isInitialized(); }, 30000));
  EXPECT_GT(w->mapData()->pointCount(""), 1000);
  w->grab().save(QDir::temp().filePath(QStringLiteral("fw_scan_window_preview.png")));

  // Save As "Map": a copy of the registered map, no controller request.
  const QString mapFile = QString::fromStdString(dir.file("out.map"));
  ASSERT_EQ(w->saveAs(mapFile, QString(), QString(), filterOf(FWEFileFormats::MAP_FORMAT), false),
            int(FWEEditMapWindow::SAVE_DONE));
  EXPECT_TRUE(w->isSavedAsMap());
  EXPECT_TRUE(w->isMapUpToDate());
  KxMapSimple simple;
  ASSERT_TRUE(simple.readFile(mapFile.toUtf8().constData()));
  EXPECT_GT(simple.getNumPoints(""), 1000);
  EXPECT_NE(fileBytes(mapFile).indexOf("corridor.2d"), -1) << "the scan-file record";

  // The controller's formats, one request each (after the extra step's
  // own completion has been reported).
  ASSERT_TRUE(waitFor([&] { return !scanner->isRequestInProgress(); }, 30000));
  flushEvents();
  QSignalSpy done(scanner, &FWEMapScanner::requestComplete);
  auto saveCompletion = [&](int before) -> QList<QVariant>
  {
    for (int i = before; i < done.count(); ++i)
      if (done.at(i).at(0).toInt() == FWEMapScanner::SAVE_REQUEST)
        return done.at(i);
    return QList<QVariant>();
  };
  const struct
  {
    QString format, name;
  } formats[] = {{FWEFileFormats::CORRECTED_SCAN_FORMAT, "out.c2d"},
                 {FWEFileFormats::DXF_FORMAT, "out.dxf"},
                 {FWEFileFormats::WORLD_FORMAT, "out.wld"}};
  for (const auto &f : formats)
  {
    const QString target = QString::fromStdString(dir.file(f.name.toStdString()));
    const int before = done.count();
    ASSERT_EQ(w->saveAs(target, QString(), QString(), filterOf(f.format), false),
              int(FWEEditMapWindow::SAVE_DONE));
    ASSERT_TRUE(waitFor([&] { return !saveCompletion(before).isEmpty(); }, 60000))
        << f.name.toStdString();
    EXPECT_TRUE(saveCompletion(before).at(1).toBool()) << f.name.toStdString();
    EXPECT_GT(QFileInfo(target).size(), 0) << f.name.toStdString();
  }
  // A save the engine cannot write (its folder is missing): the failure is
  // shown, and nothing is written.
  {
    const QString target = QString::fromStdString(dir.file("missing/out.wld"));
    QString boxText;
    kxqtest::whenModal<QMessageBox>(
        [&](QMessageBox *box)
        {
          boxText = box->text();
          box->accept();
        });
    const int before = done.count();
    ASSERT_EQ(
        w->saveAs(target, QString(), QString(), filterOf(FWEFileFormats::WORLD_FORMAT), false),
        int(FWEEditMapWindow::SAVE_DONE));
    ASSERT_TRUE(
        waitFor([&] { return !saveCompletion(before).isEmpty() && !boxText.isEmpty(); }, 60000));
    EXPECT_FALSE(saveCompletion(before).at(1).toBool());
    EXPECT_EQ(boxText, QStringLiteral("An error occurred while saving %1.\n\n%2")
                           .arg(target, QString::fromLocal8Bit(std::strerror(ENOENT))));
    EXPECT_FALSE(QFileInfo::exists(target));
  }

  // A scan package: the original scan, the corrected scan, the map and
  // the settings.
  const QString z2d = QString::fromStdString(dir.file("out.z2d"));
  ASSERT_TRUE(QFile(z2d).open(QIODevice::WriteOnly)) << "an older file is replaced whole";
  ASSERT_EQ(
      w->saveAs(z2d, QString(), QString(), filterOf(FWEFileFormats::ZIPPED_SCAN_FORMAT), false),
      int(FWEEditMapWindow::SAVE_DONE));
  {
    KxZ2dFile package(z2d.toUtf8().constData(), QDir::tempPath().toUtf8().constData());
    ASSERT_TRUE(package.open(1));
    EXPECT_TRUE(package.contains(package.getOriginalScanFileName(-1).c_str()));
    EXPECT_TRUE(package.contains(package.getCorrectedScanFileName(-1).c_str()));
    EXPECT_TRUE(package.contains(package.getOriginalMapFileName(-1).c_str()));
    EXPECT_TRUE(package.contains(package.getScannerSettingsFileName().c_str()));
    package.close();
  }
  EXPECT_TRUE(
      QDir(QString::fromStdString(dir.dir()))
          .entryList(QStringList() << QStringLiteral(".out.z2d.*"), QDir::Hidden | QDir::Files)
          .isEmpty())
      << "no scratch file is left beside it";

  // A copy that fails keeps the old map and says so.
  const QString kept = QString::fromStdString(dir.write("kept.map", "old contents\n"));
  // The source cannot be read (a folder now stands under its name).
  ASSERT_TRUE(QFile::remove(w->inMapFileName()));
  ASSERT_TRUE(QDir().mkdir(w->inMapFileName()));
  QString boxText;
  kxqtest::whenModal<QMessageBox>(
      [&](QMessageBox *box)
      {
        boxText = box->text();
        box->accept();
      });
  EXPECT_EQ(w->saveAs(kept, QString(), QString(), filterOf(FWEFileFormats::MAP_FORMAT), false),
            int(FWEEditMapWindow::SAVE_FAILED));
  EXPECT_EQ(fileBytes(kept), QByteArray("old contents\n"));
  EXPECT_EQ(boxText, QStringLiteral("An error occurred while saving %1.\n\n%2")
                         .arg(kept, QString::fromLocal8Bit(std::strerror(EISDIR))));
  QDir().rmdir(w->inMapFileName());
}

// Save As "Map" on a full disk, both ways a scan window writes a map: a
// copy of the extra step's map, and in the raw mode (no extra step) the
// controller's own save. The box gives the system's reason; the file
// chosen keeps its old contents and no scratch file is left beside it.
TEST_F(ScanWindowTest, AMapSavedOnAFullDiskNamesTheCauseAndKeepsTheOldFile)
{
  struct ModeBack
  {
    FWEMapScannerUserPrefs *prefs;
    int mode;
    ~ModeBack() { prefs->setScanMode(mode); }
  } modeBack{prefs(), prefs()->getScanMode()};
  prefs()->setAutoStart(true);
  const struct
  {
    const char *name;
    int mode;
  } cases[] = {
      {"the extra step's map copied", FWEMapScanner::SCAN_MODE_NORMAL},
      {"the controller's save in the raw mode", FWEMapScanner::SCAN_MODE_RAW},
  };
  const QString full = QString::fromLocal8Bit(std::strerror(EFBIG));
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    prefs()->setScanMode(c.mode);
    const bool isRaw = c.mode == FWEMapScanner::SCAN_MODE_RAW;
    QSignalSpy done(scanner, &FWEMapScanner::requestComplete);
    const QString log = writeLog(QStringLiteral("full%1.2d").arg(c.mode), 40);
    QPointer<FWEEditScanWindow> w = open(log, 0);
    ASSERT_NE(w, nullptr);
    QSignalSpy processed(w.data(), &FWEEditScanWindow::postProcessingComplete);
    auto isMapMade = [&]
    {
      for (const QList<QVariant> &args : done)
        if (args.at(0).toInt() == FWEMapScanner::MAKE_MAP_REQUEST)
          return true;
      return false;
    };
    ASSERT_TRUE(waitFor(
        [&] {
          return (isRaw ? isMapMade() : processed.count() > 0) && !scanner->isRequestInProgress();
        },
        180000));
    EXPECT_EQ(w->postProcessingStatus() == int(FWEEditScanWindow::POST_PROCESSING_SUCCEEDED),
              !isRaw);
    flushEvents();

    const QString target = QString::fromStdString(
        dir.write(std::string("kept") + (isRaw ? "_raw" : "") + ".map", "old contents\n"));
    kxqtest::BoxAnswerer told(QStringLiteral("OK"));
    {
      fwtest::FileSizeLimit limit(1024);
      w->saveAs(target, QString(), QString(), filterOf(FWEFileFormats::MAP_FORMAT), false);
      ASSERT_TRUE(waitFor([&] { return !told.texts.isEmpty(); }, 60000));
    }
    EXPECT_EQ(
        QStringLiteral("An error occurred while saving %1.\n\n%2").arg(target, full).toStdString(),
        told.texts.join(QStringLiteral(" | ")).toStdString());
    EXPECT_EQ(fileBytes(target), QByteArray("old contents\n"));
    EXPECT_TRUE(
        QDir(QString::fromStdString(dir.dir()))
            .entryList(QStringList() << QStringLiteral(".kept*"), QDir::Hidden | QDir::Files)
            .isEmpty())
        << "no scratch file is left beside it";
    scanner->closeScan();
    w->close();
    flushEvents();
  }
}

TEST_F(ScanWindowTiming, ThousandsOfScansRedrawnInFullKeepTheGuiTicking)
{
  // Raw scans are read at once and drawn as full redraws of the whole log:
  // thousands of scans reach the GUI thread in one event.
  const int scans = 3000;
  // The controller and its settings outlive the test: the mode goes back.
  struct ModeBack
  {
    FWEMapScannerUserPrefs *prefs;
    int mode;
    ~ModeBack() { prefs->setScanMode(mode); }
  } modeBack{prefs(), prefs()->getScanMode()};
  prefs()->setScanMode(FWEMapScanner::SCAN_MODE_RAW);
  prefs()->setAutoStart(true);
  const QString log =
      QString::fromStdString(dir.write("building.2d", scantest::building(scans).text));
  QSignalSpy done(scanner, &FWEMapScanner::requestComplete);
  // The loop's timers run between two slices: slices started by posted
  // events ran back to back, and a timer due meanwhile waited for two.
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(1);
  tick.start();
  DeliveryLog deliveries(scanner, &tick);
  QPointer<FWEEditScanWindow> w = open(log, 0);
  ASSERT_NE(w, nullptr);
  // From the window's first show on: its scans are read and drawn.
  kxqtest::StallMonitor stall;
  stall.start();
  ASSERT_TRUE(waitFor([&] { return !done.isEmpty(); }, 120000));
  ASSERT_TRUE(waitFor([&] { return scanner->highestDrawnIndex() == scans - 1; }, 60000));
  flushEvents();
  stall.stop();
  tick.stop();
  int slices = 0, withoutATick = 0;
  deliveries.countSlices(&slices, &withoutATick);
  EXPECT_GT(slices, 2) << "the scans are drawn in slices";
  EXPECT_EQ(withoutATick, 0) << "of " << slices << " slices";
  EXPECT_EQ(done.first().at(0).toInt(), int(FWEMapScanner::MAKE_MAP_REQUEST));
  EXPECT_TRUE(done.first().at(1).toBool());
  ASSERT_NE(w->scanMap(), nullptr);
  EXPECT_GT(w->scanMap()->tileCount(), 20) << "every scan went into the tile grid";
  EXPECT_FALSE(scanner->drawnScanPoints(scans - 1).isEmpty());
  std::printf(
      "%d raw scans: longest GUI stall %.1f ms, %d over %d ms, longest redraw slice %d ms\n", scans,
      stall.longestGapMs(), stall.stallCount(), int(kxqtest::StallMonitor::STALL_MSEC),
      scanner->maxRedrawMs());
  stall.printStalls();
  // Each stall as the user meets it, the wall time between two ticks: with
  // the machine to itself the suite's only other work is the window's own
  // threads, and a GUI thread waiting on their lock (asleep or spinning)
  // stalls as surely as one that draws. Drawn in one go, a full redraw of
  // this log holds the sanitizer build's GUI thread for most of a second;
  // in slices a turn draws for 15 ms and the scan that ends it, and the
  // window's other work (its boxes, its painting) stays well under the
  // bound.
  const double bound = 5.0 * kxqtest::StallMonitor::STALL_MSEC;
  EXPECT_LT(scanner->maxRedrawMs(), bound);
  for (const kxqtest::StallMonitor::Stall &s : stall.stalls())
    EXPECT_LT(s.gapMs, bound) << "a stall ending at " << s.endMs << " ms (GUI busy " << s.cpuMs
                              << " ms, " << s.userMs << " ms of it in user mode)";
}

TEST_F(ScanWindowTest, ScanBoxesNameTheFileLiterally)
{
  // The boxes are rich text: a file name holding markup is shown as typed.
  const struct
  {
    const char *content;
    const char *words;
  } cases[] = {{"not a scan log\n", "is not a valid scan file."},
               {"LaserOdometryLog\nlocationTypes: robotGPS\nrobot: 0 0 0\n", "The scan file "}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.content);
    const QString path = QString::fromStdString(dir.write("<b>odd.2d", c.content));
    FWEEditScanWindow *w = open(path, 0);
    ASSERT_NE(w, nullptr);
    w->openTimer()->stop();
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    kxqtest::whenModal<QMessageBox>(
        [&](QMessageBox *box)
        {
          text = box->text();
          format = box->textFormat();
          box->reject();
        });
    EXPECT_FALSE(scanner->initScan(path, w));
    EXPECT_TRUE(text.contains(QString::fromLatin1(c.words))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("&lt;b&gt;odd.2d"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("<b>odd")));
    EXPECT_EQ(format, Qt::RichText);
    EXPECT_FALSE(scanner->isScanning());
    w->close();
    flushEvents();
  }
}

TEST_F(ScanWindowTest, TrailPopupOffersRewindOrFastForwardNearTheTrailOnly)
{
  FWEEditScanWindow *w = open(writeLog(QStringLiteral("popup.2d"), 20), 0);
  ASSERT_NE(w, nullptr);
  w->openTimer()->stop();
  main->show();
  main->activateEditWindow(w);
  ASSERT_TRUE(waitFor([&] { return w->mapViewWidget()->isVisible(); }, 5000));
  FWEMap *map = w->scanMap();
  ASSERT_NE(map, nullptr);
  auto *trail = qobject_cast<FWEMapRobotWithTrail *>(map->robotItem());
  ASSERT_NE(trail, nullptr);
  for (int id = 1; id <= 5; ++id)
    trail->trailData()->addTrailPose(id, id * 1000, 0, 0, false);
  flushEvents();
  KxQMapViewWidget *view = w->mapViewWidget();
  view->setZoomAndCenter(QPointF(3000, 0), 0.05); // 20 mm per pixel
  flushEvents();
  FWEMapScanMousePopupHandler *handler = w->popupHandler();
  ASSERT_NE(handler, nullptr);
  auto click = [&](const QPointF &mapPoint, const QPoint &drag = QPoint())
  {
    handler->hidePopup();
    handler->popupMenu()->clear();
    const QPoint pixel = view->mapPointToScreen(mapPoint).toPoint();
    handler->handleMousePressed(pixel, 0, Qt::RightButton);
    if (!drag.isNull())
      handler->handleMouseMoved(pixel + drag, 0, Qt::RightButton);
    handler->handleMouseReleased(pixel + drag, 0, Qt::RightButton);
    QStringList texts;
    for (QAction *a : handler->popupMenu()->actions())
      texts << a->text();
    return texts;
  };
  const struct
  {
    QPointF at;
    QPoint drag;
    QStringList entries;
  } cases[] = {
      {QPointF(3000, 0), QPoint(), {QStringLiteral("Rewind to scan #3")}},
      {QPointF(5000, 0), QPoint(), {QStringLiteral("Fast-forward to scan #5")}},
      {QPointF(2000, 100), QPoint(), {QStringLiteral("Rewind to scan #2")}}, // 5 px off
      {QPointF(3000, 300), QPoint(), {}},                                    // 15 px off
      {QPointF(3000, 0), QPoint(3, 0), {}},                                  // a drag
  };
  for (const auto &c : cases)
  {
    const QStringList entries = click(c.at, c.drag);
    EXPECT_EQ(entries, c.entries) << c.at.x() << "," << c.at.y();
  }
  handler->hidePopup();
}

TEST_F(ScanWindowTest, SnapshotDialogShowsBothImagesFromTheSnapshotFolder)
{
  const QString log = writeLog(QStringLiteral("lights.2d"), 20);
  FWEEditScanWindow *w = open(log, 0);
  ASSERT_NE(w, nullptr);
  w->openTimer()->stop();
  QImage raw(64, 48, QImage::Format_RGB32);
  raw.fill(Qt::darkGray);
  QImage analyzed(64, 48, QImage::Format_RGB32);
  analyzed.fill(Qt::white);
  const QString folder = QFileInfo(log).absolutePath();
  ASSERT_TRUE(raw.save(folder + QStringLiteral("/snapshot_12_1.000.jpg")));
  ASSERT_TRUE(analyzed.save(folder + QStringLiteral("/analyzed_12_1.000.jpg")));

  KxQmPruvRobotReadingsData readings(12, false);
  readings.setTag(QStringLiteral("mPruvReadings0000012"));
  readings.setDescription(QStringLiteral("snapshot_12_1.000.jpg"));
  FWESnapshotDialog dialog(QStringLiteral("Floorwright"), w);
  dialog.setRobotReadings(&readings);
  dialog.show();
  flushEvents();
  EXPECT_EQ(dialog.captionLabel()->text(),
            QStringLiteral("mPruvReadings0000012 : snapshot_12_1.000.jpg"));
  EXPECT_EQ(dialog.imagePath(1), KxQ::joinPath(folder, QStringLiteral("analyzed_12_1.000.jpg")))
      << "the analysed image comes from the snapshot folder, not the working folder";
  for (int kind = 0; kind < 2; ++kind)
  {
    const QPixmap pixmap = dialog.pixmapLabel(kind)->pixmap(Qt::ReturnByValue);
    ASSERT_FALSE(pixmap.isNull()) << kind;
    EXPECT_EQ(pixmap.size(), QSize(64, 48)) << kind;
    const QColor centre = pixmap.toImage().pixelColor(32, 24);
    EXPECT_NEAR(centre.lightness(), kind == 0 ? QColor(Qt::darkGray).lightness() : 255, 12);
  }
  EXPECT_TRUE(dialog.nextButton()->isEnabled());
  dialog.grab().save(QDir::temp().filePath(QStringLiteral("fw_scan_snapshot_dialog.png")));

  KxQmPruvRobotReadingsData bare(13, false);
  bare.setTag(QStringLiteral("mPruvReadings0000013"));
  dialog.setRobotReadings(&bare);
  EXPECT_EQ(dialog.captionLabel()->text(), QStringLiteral("mPruvReadings0000013 : No Snapshot"));
  dialog.setRobotReadings(nullptr);
  EXPECT_EQ(dialog.captionLabel()->text(), QStringLiteral("mPRUV Readings item not found"));
  EXPECT_FALSE(dialog.nextButton()->isEnabled());
}

TEST_F(ScanWindowTest, ReplayRewindsToADrawnScanWithTheRobotThereThenPlaysBackToLive)
{
  prefs()->setAutoStart(true);
  const QString log = writeLog(QStringLiteral("replay.2d"), 150);
  QObject context;
  bool paused = false;
  QObject::connect(scanner, &FWEMapScanner::currentScanChanged, &context,
                   [&](int id)
                   {
                     if (id >= 40 && !paused)
                     {
                       paused = true;
                       scanner->setPaused(true);
                     }
                   });
  QSignalSpy done(scanner, &FWEMapScanner::requestComplete);
  FWEEditScanWindow *w = open(log, 0);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(waitFor([&] { return scanner->isPaused(); }, 120000));
  FWEMap *map = w->scanMap();
  ASSERT_NE(map, nullptr);
  auto *trail = qobject_cast<FWEMapRobotWithTrail *>(map->robotItem());
  ASSERT_NE(trail, nullptr);
  const int highest = scanner->highestDrawnIndex();
  ASSERT_GE(highest, 39);

  QSignalSpy current(scanner, &FWEMapScanner::currentScanChanged);
  ASSERT_TRUE(scanner->rewindTo(10));
  EXPECT_EQ(scanner->replayPosition(), 9);
  ASSERT_FALSE(current.isEmpty());
  EXPECT_EQ(current.last().at(0).toInt(), 10);
  double x = 0, y = 0, th = 0;
  ASSERT_TRUE(scanner->drawnScanPose(10, &x, &y, &th));
  EXPECT_EQ(trail->trailData()->scanId(), 10);
  int rx = 0, ry = 0;
  double rth = 0;
  trail->trailData()->getPosition(&rx, &ry, &rth);
  EXPECT_EQ(rx, int(x)) << "the robot stands at scan 10";
  EXPECT_EQ(ry, int(y));
  scanner->rewind();
  EXPECT_EQ(scanner->replayPosition(), 8);
  EXPECT_EQ(scanner->highestDrawnIndex(), highest) << "nothing new while replaying";

  // Play replays the drawn scans at 10 a second, then follows the worker.
  EXPECT_FALSE(scanner->isFastForwardDone());
  scanner->setPaused(false);
  EXPECT_FALSE(scanner->isPaused());
  ASSERT_TRUE(waitFor([&] { return scanner->replayPosition() >= 12; }, 20000));
  ASSERT_TRUE(waitFor([&] { return scanner->isFastForwardDone(); }, 20000))
      << "the fast-forward runs past the last drawn scan";
  ASSERT_TRUE(waitFor([&] { return done.count() > 0; }, 180000));
  EXPECT_EQ(done.first().at(0).toInt(), 1);
  EXPECT_TRUE(done.first().at(1).toBool()) << "live again to the end";
  EXPECT_EQ(scanner->highestDrawnIndex(), 149);
}
} // namespace

namespace fwe_scan_light_test
{
/// Six ceiling lights over a 6 m x 3 m loop.
fwtesting::CeilingLightScene loopLights()
{
  fwtesting::CeilingLightScene scene;
  scene.lights = {{1000, 600, 2900},  {3000, 500, 3100},  {5000, 600, 3000},
                  {5000, 2400, 2800}, {3000, 2500, 3200}, {1000, 2400, 3000}};
  return scene;
}

/// The log of a robot driving once round that loop (in a room with a
/// block in its middle and pillars along the walls), with a header naming
/// ceiling lights and, after every robot line, the readings of the lights
/// in view from the robot's true pose.
std::string lightLogText(const fwtesting::CeilingLightScene &scene)
{
  std::vector<scantest::Wall> walls;
  scantest::addBox(walls, -1500, -1500, 7500, 4500);
  scantest::addBox(walls, 1200, 1200, 4800, 1800);
  const double pillars[][2] = {{2000, -1300}, {5200, -1300}, {7300, 1500},
                               {4000, 4300},  {800, 4300},   {-1300, 2200}};
  for (const auto &p : pillars)
    scantest::addBox(walls, p[0] - 200, p[1] - 200, p[0] + 200, p[1] + 200);
  const scantest::GenLog gen = scantest::makeLog(
      walls,
      scantest::pathThrough({{300, 0}, {6000, 0}, {6000, 3000}, {0, 3000}, {0, 0}, {300, 0}}, 300));
  std::istringstream in(gen.text);
  std::string out;
  std::string line;
  size_t pose = 0;
  char number[64];
  while (std::getline(in, line))
  {
    out += line + "\n";
    if (line == "LaserOdometryLog")
      out += "locationTypes: robotLight\n";
    if (line.rfind("robot:", 0) != 0 || pose >= gen.truth.size())
      continue;
    const Pose &truth = gen.truth[pose++];
    const fwtesting::ScenePose at{truth.x, truth.y, truth.th * 180 / M_PI};
    const std::vector<fwtesting::ProjectedLight> seen = scene.visibleLights(at);
    out += "lights1: " + std::to_string(seen.size());
    for (const fwtesting::ProjectedLight &light : seen)
    {
      std::snprintf(number, sizeof(number), " %.3f %.3f", light.th, light.phi);
      out += number;
      for (int k = 0; k < 4; ++k)
      {
        std::snprintf(number, sizeof(number), " %.3f %.3f", light.boundTh[k], light.boundPhi[k]);
        out += number;
      }
    }
    out += "\n";
  }
  return out;
}

/// A robot configuration holding the scene camera's calibration and
/// mounting, as the scan configuration dialog would give it.
struct LightCameraConfig
{
  explicit LightCameraConfig(const fwtesting::SceneCamera &camera)
  {
    calibration.reset(
        new KxCameraCalibration("Skylume", "Skylume Camera Calibration", "", &source));
    position.reset(new KxCameraPosition("Skylume", "Skylume Camera Position", "", &source));
    calibration->setCenter(camera.centerX, camera.centerY);
    calibration->setPolynomial(camera.order, camera.poly);
    calibration->setAffine(camera.affineC, camera.affineD, camera.affineE);
    position->setPosition(camera.offsetX, camera.offsetY, camera.offsetZ, camera.headingOffset,
                          camera.tiltMagnitude, camera.tiltDirection);
    data.reset(new KxQConfigData(0));
    isReady = data->copyFromConfig(&source, true);
  }
  ~LightCameraConfig()
  {
    data.reset();
    position.reset();
    calibration.reset();
  }
  KxConfig source;
  std::unique_ptr<KxCameraCalibration> calibration;
  std::unique_ptr<KxCameraPosition> position;
  std::unique_ptr<KxQConfigData> data;
  bool isReady = false;
};

/// Occupies a task's thread until released.
struct ThreadBlocker
{
  std::atomic<bool> isReleased{false};
  void hold()
  {
    while (!isReleased)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  KxFunctorC<ThreadBlocker> functor{this, &ThreadBlocker::hold};
};
} // namespace fwe_scan_light_test

class ScanLightWindowTest : public ScanWindowTest
{
protected:
  void SetUp() override
  {
    ScanWindowTest::SetUp();
    for (const char *key : {"/extraProcessingInProgressMsg", "/showPostProcessingComplete"})
      KxQOptionalMessageBox::setShowMessage(QString::fromLatin1(key), false);
    scene = fwe_scan_light_test::loopLights();
    config.reset(new fwe_scan_light_test::LightCameraConfig(scene.camera));
    ASSERT_TRUE(config->isReady);
  }
  void TearDown() override
  {
    blocker.isReleased = true;
    ScanWindowTest::TearDown();
    config.reset();
  }
  /// A scan window over a generated light scan, with its robot
  /// configuration chosen, not started yet.
  FWEEditScanWindow *openLightScan(const QString &name)
  {
    const QString log = QString::fromStdString(
        dir.write(name.toStdString(), fwe_scan_light_test::lightLogText(scene)));
    EXPECT_EQ(scanner->determineScanProcessingType(log), int(FWEMapScanner::LIGHT_PROCESSING));
    FWEEditScanWindow *w = open(log, 0);
    if (w == nullptr)
      return nullptr;
    w->openTimer()->stop();
    w->setPostProcessingType(FWEMapScanner::LIGHT_PROCESSING);
    w->setConfigData(config->data.get());
    return w;
  }
  /// The Start button of the scan tools.
  void start(FWEEditScanWindow *w)
  {
    auto *actions = qobject_cast<FWEActionsMapScan *>(main->actionSet(4));
    ASSERT_NE(actions, nullptr);
    main->activateEditWindow(w);
    actions->handleEditWindowActivated(w);
    actions->startAction()->trigger();
  }
  fwtesting::CeilingLightScene scene;
  std::unique_ptr<fwe_scan_light_test::LightCameraConfig> config;
  /// Outlives the windows, whose light processor may run on it.
  fwe_scan_light_test::ThreadBlocker blocker;
};

TEST_F(ScanLightWindowTest, ALightScanIsPostProcessedIntoAPreviewWithItsLights)
{
  FWEEditScanWindow *w = openLightScan(QStringLiteral("lights.2d"));
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->extraProcessor(), nullptr) << "the configuration makes the light processor";
  QSignalSpy processed(w, &FWEEditScanWindow::postProcessingComplete);
  QSignalSpy done(scanner, &FWEMapScanner::requestComplete);
  start(w);
  ASSERT_TRUE(waitFor([&] { return processed.count() > 0; }, 240000));
  EXPECT_EQ(processed.last().at(0).toInt(), int(FWEEditScanWindow::POST_PROCESSING_SUCCEEDED));
  EXPECT_EQ(w->displayMode(), int(FWEEditScanWindow::PREVIEWING_MAP));
  ASSERT_TRUE(
      waitFor([&] { return w->mapData() != nullptr && w->mapData()->isInitialized(); }, 30000));
  QList<KxQCoordDataSubject *> lights;
  w->mapData()->objects(QStringLiteral("Light"), &lights);
  EXPECT_EQ(lights.size(), int(scene.lights.size())) << "one light object per ceiling light";
  EXPECT_GT(w->mapData()->pointCount(""), 1000) << "with the registered map";
  ASSERT_TRUE(waitFor([&] { return !scanner->isRequestInProgress(); }, 30000));
  bool extraOk = false;
  for (const QList<QVariant> &args : done)
    if (args.at(0).toInt() == FWEMapScanner::POST_PROCESSING_REQUEST)
      extraOk = args.at(1).toBool();
  EXPECT_TRUE(extraOk);
  w->grab().save(QDir::temp().filePath(QStringLiteral("fw_scan_window_lights.png")));
}

TEST_F(ScanLightWindowTest, ALightProcessorThatCannotStartEndsTheExtraStepAsFailed)
{
  FWEEditScanWindow *w = openLightScan(QStringLiteral("stuck.2d"));
  ASSERT_NE(w, nullptr);
  KxC2dLightProcessor3d *processor = w->extraProcessor();
  ASSERT_NE(processor, nullptr);
  // An earlier thread still holds the task: its own start cannot happen.
  ASSERT_EQ(processor->KxThread::create(&blocker.functor, true, false), 0);
  kxqtest::BoxAnswerer answer(QStringLiteral("OK"));
  QSignalSpy processed(w, &FWEEditScanWindow::postProcessingComplete);
  QSignalSpy done(scanner, &FWEMapScanner::requestComplete);
  start(w);
  const bool ended = waitFor([&] { return processed.count() > 0; }, 240000);
  blocker.isReleased = true;
  ASSERT_TRUE(ended);
  EXPECT_EQ(processed.last().at(0).toInt(), int(FWEEditScanWindow::POST_PROCESSING_FAILED));
  EXPECT_EQ(w->postProcessingStatus(), int(FWEEditScanWindow::POST_PROCESSING_FAILED));
  ASSERT_TRUE(waitFor(
      [&]
      {
        for (const QList<QVariant> &args : done)
          if (args.at(0).toInt() == FWEMapScanner::POST_PROCESSING_REQUEST)
            return true;
        return false;
      },
      30000));
  for (const QList<QVariant> &args : done)
  {
    if (args.at(0).toInt() == FWEMapScanner::POST_PROCESSING_REQUEST)
    {
      EXPECT_FALSE(args.at(1).toBool());
    }
  }
  EXPECT_FALSE(scanner->isRequestInProgress()) << "not left running for good";
  ASSERT_TRUE(waitFor([&] { return !answer.texts.isEmpty(); }, 10000));
  EXPECT_TRUE(answer.texts.join('\n').contains(QStringLiteral("unexpected error")));
}
