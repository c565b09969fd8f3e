// The scan edit window in the main window, offscreen: when its open timer
// starts a scan, the map growing in its view, the preview, Save As in each
// format and the failures that keep the old file.
#include "FWECore/FWEFileFormats.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEActionsMapScan.h"
#include "FWEMap/FWEEditScanWindow.h"
#include "FWEGui/FWESnapshotDialog.h"
#include "FWEMap/FWEMap.h"
#include "FWEMap/FWEMapRobotWithTrail.h"
#include "FWEMap/FWEMapScanMousePopupHandler.h"
#include "FWEMap/FWERobotWithTrailData.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQmPruvRobotReadingsData.h"
#include "KxQGui/KxQPopupMenu.h"
#include "FWEMap/FWEMapScanner.h"
#include "FWEMap/FWEMapScannerUserPrefs.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "map/KxMapSimple.h"
#include "zip/KxZ2dFile.h"

#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "../../../scanengine/tests/ScanLogGen.h"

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

#include <memory>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
using fwtest::TempDir;

QString filterOf(const QString& format)
{
  return FWEFileFormats::getIt()->appendFilter(format, QString());
}

QByteArray fileBytes(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ScanWindowTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv(QStringLiteral("ScanWindow%1").arg(++ourRun));
    FWEEditScanWindow::registerKind();
    main = FWEMainWindow::getIt();
    main->resize(1000, 750);
    scanner = FWEMapScanner::getIt();
    scanner->closeScan();
    for (const char* key : {"/scanStartOther", "/scanBusy"})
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
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
      if (auto* w = qobject_cast<FWEEditWindow*>(sub->widget()))
        w->close();
    flushEvents();
    while (scanner->isBatchInProgress())
      scanner->removeBatchFile(QString());
  }
  FWEMapScannerUserPrefs* prefs() { return scanner->userPrefs(); }
  QString writeLog(const QString& name, int scans)
  {
    return QString::fromStdString(
      dir.write(name.toStdString(), scantest::corridorLoop(scans).text));
  }
  FWEEditScanWindow* open(const QString& path, int kind)
  {
    auto* w = qobject_cast<FWEEditScanWindow*>(
      main->addEditWindow(path, FWEEditWindow::EditWindowAddAction(kind)));
    if (w != nullptr)
      waitFor([w] { return w->mapView() != nullptr; }, 5000);
    return w;
  }
  static int ourRun;
  TempDir dir;
  FWEMainWindow* main = nullptr;
  FWEMapScanner* scanner = nullptr;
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
  for (const auto& c : cases)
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
    auto* w = qobject_cast<FWEEditScanWindow*>(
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
  QObject::connect(scanner, &FWEMapScanner::addScansComplete, &context, [&] {
    if (w && w->scanMap() != nullptr)
    {
      tilesWhileScanning = w->scanMap()->tileCount();
      w->grab().save(QDir::temp().filePath(QStringLiteral("fw_scan_window_scanning.png")));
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
  ASSERT_TRUE(waitFor([&] { return w->mapData() != nullptr && w->mapData()->isInitialized(); },
                      30000));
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
  auto saveCompletion = [&](int before) -> QList<QVariant> {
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
  for (const auto& f : formats)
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
    kxqtest::whenModal<QMessageBox>([&](QMessageBox* box) {
      boxText = box->text();
      box->accept();
    });
    const int before = done.count();
    ASSERT_EQ(w->saveAs(target, QString(), QString(), filterOf(FWEFileFormats::WORLD_FORMAT),
                        false),
              int(FWEEditMapWindow::SAVE_DONE));
    ASSERT_TRUE(waitFor([&] { return !saveCompletion(before).isEmpty() && !boxText.isEmpty(); },
                        60000));
    EXPECT_FALSE(saveCompletion(before).at(1).toBool());
    EXPECT_EQ(boxText, QStringLiteral("An error occurred while saving %1").arg(target));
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
  EXPECT_TRUE(QDir(QString::fromStdString(dir.dir()))
                .entryList(QStringList() << QStringLiteral(".out.z2d.*"), QDir::Hidden | QDir::Files)
                .isEmpty())
    << "no scratch file is left beside it";

  // A copy that fails keeps the old map and says so.
  const QString kept = QString::fromStdString(dir.write("kept.map", "old contents\n"));
  // The source cannot be read (a folder now stands under its name).
  ASSERT_TRUE(QFile::remove(w->inMapFileName()));
  ASSERT_TRUE(QDir().mkdir(w->inMapFileName()));
  QString boxText;
  kxqtest::whenModal<QMessageBox>([&](QMessageBox* box) {
    boxText = box->text();
    box->accept();
  });
  EXPECT_EQ(w->saveAs(kept, QString(), QString(), filterOf(FWEFileFormats::MAP_FORMAT), false),
            int(FWEEditMapWindow::SAVE_FAILED));
  EXPECT_EQ(fileBytes(kept), QByteArray("old contents\n"));
  EXPECT_EQ(boxText, QStringLiteral("An error occurred while saving %1").arg(kept));
  QDir().rmdir(w->inMapFileName());
}

TEST_F(ScanWindowTest, TrailPopupOffersRewindOrFastForwardNearTheTrailOnly)
{
  FWEEditScanWindow* w = open(writeLog(QStringLiteral("popup.2d"), 20), 0);
  ASSERT_NE(w, nullptr);
  w->openTimer()->stop();
  main->show();
  main->activateEditWindow(w);
  ASSERT_TRUE(waitFor([&] { return w->mapViewWidget()->isVisible(); }, 5000));
  FWEMap* map = w->scanMap();
  ASSERT_NE(map, nullptr);
  auto* trail = qobject_cast<FWEMapRobotWithTrail*>(map->robotItem());
  ASSERT_NE(trail, nullptr);
  for (int id = 1; id <= 5; ++id)
    trail->trailData()->addTrailPose(id, id * 1000, 0, 0, false);
  flushEvents();
  KxQMapViewWidget* view = w->mapViewWidget();
  view->setZoomAndCenter(QPointF(3000, 0), 0.05); // 20 mm per pixel
  flushEvents();
  FWEMapScanMousePopupHandler* handler = w->popupHandler();
  ASSERT_NE(handler, nullptr);
  auto click = [&](const QPointF& mapPoint, const QPoint& drag = QPoint()) {
    handler->hidePopup();
    handler->popupMenu()->clear();
    const QPoint pixel = view->mapPointToScreen(mapPoint).toPoint();
    handler->handleMousePressed(pixel, 0, Qt::RightButton);
    if (!drag.isNull())
      handler->handleMouseMoved(pixel + drag, 0, Qt::RightButton);
    handler->handleMouseReleased(pixel + drag, 0, Qt::RightButton);
    QStringList texts;
    for (QAction* a : handler->popupMenu()->actions())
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
    {QPointF(2000, 100), QPoint(), {QStringLiteral("Rewind to scan #2")}},   // 5 px off
    {QPointF(3000, 300), QPoint(), {}},                                        // 15 px off
    {QPointF(3000, 0), QPoint(3, 0), {}},                                      // a drag
  };
  for (const auto& c : cases)
  {
    const QStringList entries = click(c.at, c.drag);
    EXPECT_EQ(entries, c.entries) << c.at.x() << "," << c.at.y();
  }
  handler->hidePopup();
}

TEST_F(ScanWindowTest, SnapshotDialogShowsBothImagesFromTheSnapshotFolder)
{
  const QString log = writeLog(QStringLiteral("lights.2d"), 20);
  FWEEditScanWindow* w = open(log, 0);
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
  QObject::connect(scanner, &FWEMapScanner::currentScanChanged, &context, [&](int id) {
    if (id >= 40 && !paused)
    {
      paused = true;
      scanner->setPaused(true);
    }
  });
  QSignalSpy done(scanner, &FWEMapScanner::requestComplete);
  FWEEditScanWindow* w = open(log, 0);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(waitFor([&] { return scanner->isPaused(); }, 120000));
  FWEMap* map = w->scanMap();
  ASSERT_NE(map, nullptr);
  auto* trail = qobject_cast<FWEMapRobotWithTrail*>(map->robotItem());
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
  scanner->setPaused(false);
  EXPECT_FALSE(scanner->isPaused());
  ASSERT_TRUE(waitFor([&] { return scanner->replayPosition() >= 12; }, 20000));
  ASSERT_TRUE(waitFor([&] { return done.count() > 0; }, 180000));
  EXPECT_EQ(done.first().at(0).toInt(), 1);
  EXPECT_TRUE(done.first().at(1).toBool()) << "live again to the end";
  EXPECT_EQ(scanner->highestDrawnIndex(), 149);
}
} // namespace
