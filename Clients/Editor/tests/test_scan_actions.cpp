// The scan tools of the main window on the real scan controller and scan
// windows over generated logs: the chain of automatic steps after a map is
// made, the batch save, Start of a second scan, Reset after a failed reset,
// the pause text, keeping the map in view, and the scan help.
#include "FWECore/FWEFileFormats.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEScan/FWEToolBarMapScan.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEScan/FWEActionsMapScan.h"
#include "FWEScan/FWEEditScanWindow.h"
#include "FWEMap/FWEMap.h"
#include "FWEScan/FWEMapScanner.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "KxQCore/KxQCustomEvent.h"
#include "KxQCore/KxQDoubleRect.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQReadingsTypeRegistry.h"
#include "KxVideoEx/KxCorrected2dProcessor.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapView.h"

#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "fwtesting/scan/ScanLogGen.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTextEdit>
#include <QToolBar>
#include <gtest/gtest.h>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace fwe_scan_actions_test
{
/// Keeps the events the scan tools post to themselves instead of running
/// them, so that a chain can be read step by step.
class ScanEventCatcher : public QObject
{
public:
  explicit ScanEventCatcher(QObject *target) : myTarget(target)
  {
    target->installEventFilter(this);
  }
  ~ScanEventCatcher() override
  {
    if (myTarget)
      myTarget->removeEventFilter(this);
  }
  QList<int> types;
  bool eventFilter(QObject *, QEvent *event) override
  {
    const int type = int(event->type());
    if (type == FWEActionsMapScan::SAVE_AS_EVENT_CODE ||
        type == FWEActionsMapScan::CLEAN_EVENT_CODE)
    {
      types.append(type);
      return true;
    }
    return false;
  }

private:
  QPointer<QObject> myTarget;
};

/// The scan tools with the start of the extra processing noted instead
/// of run (the controller's own part is covered by the scan window tests).
class NotingScanActions : public FWEActionsMapScan
{
public:
  NotingScanActions() : FWEActionsMapScan(nullptr) {}
  bool checkPostProcessing() override
  {
    FWEMapScanner *scanner = FWEMapScanner::getIt();
    if (scanner->scanWindow() == nullptr || scanner->scanMode() == FWEMapScanner::SCAN_MODE_RAW)
      return false;
    ++postProcessingStarts;
    return true;
  }
  int postProcessingStarts = 0;
};

int countSteps(const QString &text)
{
  int steps = 0;
  for (int n = 1; n < 10; ++n)
    if (text.contains(QStringLiteral("Step %1:").arg(n)))
      steps = n;
    else
      break;
  return steps;
}

double rectWidth(const KxQDoubleRect &r)
{
  return r.maxX - r.minX + 1;
}

double rectHeight(const KxQDoubleRect &r)
{
  return r.maxY - r.minY + 1;
}
} // namespace fwe_scan_actions_test

using namespace fwe_scan_actions_test;

class ScanActionsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv(QStringLiteral("ScanActions%1").arg(++ourRun));
    FWEWindowKinds::registerAll();
    main = FWEMainWindow::getIt();
    main->resize(1000, 750);
    main->show();
    scanner = FWEMapScanner::getIt();
    scanner->closeScan();
    for (const char *key : {"/scanStartOther", "/scanBusy", "/extraProcessingInProgressMsg",
                            "/showPostProcessingComplete"})
      KxQOptionalMessageBox::setShowMessage(QString::fromLatin1(key), false);
    prefs()->setAutoStart(false);
    prefs()->setBatchMode(false);
    prefs()->setAutoSave(false);
    prefs()->setShowFileRename(false);
    prefs()->setShowRegistrationComplete(false);
    prefs()->setShowRegisteringStatus(false);
    prefs()->setScanMode(0);
    actions = qobject_cast<FWEActionsMapScan *>(main->actionSet(4));
    ASSERT_NE(actions, nullptr);
    flushEvents();
  }
  void TearDown() override
  {
    scanner->closeScan();
    kxqtest::BoxAnswerer answer(QStringLiteral("Yes"));
    for (QMdiSubWindow *sub : main->mdiArea()->subWindowList())
      if (auto *w = qobject_cast<FWEEditWindow *>(sub->widget()))
        w->close();
    flushEvents();
    while (scanner->isBatchInProgress())
      scanner->removeBatchFile(QString());
    prefs()->setBatchMode(false);
    prefs()->setScanMode(0);
  }
  FWEMapScannerUserPrefs *prefs() { return scanner->userPrefs(); }
  QString writeLog(const QString &name, int scans)
  {
    return QString::fromStdString(
        dir.write(name.toStdString(), scantest::corridorLoop(scans).text));
  }
  FWEEditScanWindow *open(const QString &path)
  {
    auto *w = qobject_cast<FWEEditScanWindow *>(
        main->addEditWindow(path, FWEEditWindow::ADD_ACTION_NONE));
    if (w != nullptr)
      waitFor([w] { return w->mapView() != nullptr; }, 5000);
    if (w != nullptr)
    {
      main->activateEditWindow(w);
      flushEvents();
    }
    return w;
  }
  /// Runs a scan from the Start button to its made map, automatic steps
  /// held back.
  bool makeMap(FWEEditScanWindow *w)
  {
    actions->handleEditWindowActivated(w);
    QSignalSpy done(scanner, &FWEMapScanner::requestComplete);
    actions->startAction()->trigger();
    return waitFor(
        [&]
        {
          for (const QList<QVariant> &args : done)
            if (args.at(0).toInt() == FWEMapScanner::MAKE_MAP_REQUEST)
              return true;
          return false;
        },
        180000);
  }
  static int ourRun;
  fwtest::TempDir dir;
  FWEMainWindow *main = nullptr;
  FWEMapScanner *scanner = nullptr;
  FWEActionsMapScan *actions = nullptr;
};

int ScanActionsTest::ourRun = 0;

TEST_F(ScanActionsTest, AMadeMapChainsCleanExtraProcessingAndSaveByTheSettings)
{
  FWEEditScanWindow *w = open(writeLog(QStringLiteral("chain.2d"), 12));
  ASSERT_NE(w, nullptr);
  NotingScanActions set;
  set.handleEditWindowActivated(w);
  ASSERT_TRUE(scanner->initScan(w->scanFilePathName(), w));
  ASSERT_TRUE(scanner->isScanning());

  struct Case
  {
    bool autoClean, raw, light, batch;
    bool clean, extra, save;
  } cases[] = {
      // Normal processing: clean first when asked, else the extra step.
      {true, false, false, false, true, false, false},
      {true, false, true, true, true, false, false},
      {false, false, false, false, false, true, false},
      {false, false, true, true, false, true, false},
      // Raw: neither clean nor extra step; saved at once in batch mode only
      // (the automatic save is off here).
      {true, true, false, false, false, false, false},
      {true, true, true, true, false, false, true},
      {false, true, false, true, false, false, true},
      {false, true, true, false, false, false, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << "autoClean " << c.autoClean << " raw " << c.raw << " light "
                                    << c.light << " batch " << c.batch);
    prefs()->setAutoClean(c.autoClean);
    prefs()->setScanMode(c.raw ? 1 : 0);
    prefs()->setBatchMode(c.batch);
    w->setPostProcessingType(c.light ? 1 : 0);
    set.postProcessingStarts = 0;
    ScanEventCatcher caught(&set);
    set.handleRequestComplete(FWEMapScanner::MAKE_MAP_REQUEST, true, QString());
    QCoreApplication::sendPostedEvents(&set);
    EXPECT_EQ(c.clean, caught.types.contains(FWEActionsMapScan::CLEAN_EVENT_CODE));
    EXPECT_EQ(c.clean, set.isAutoCleanPending());
    EXPECT_EQ(c.extra ? 1 : 0, set.postProcessingStarts);
    EXPECT_EQ(c.save, caught.types.contains(FWEActionsMapScan::SAVE_AS_EVENT_CODE));
    EXPECT_EQ(!c.raw, set.cleanAction()->isEnabled()) << "clean offered after a made map";

    // The automatic clean's completion goes on to the extra step or the save.
    if (c.clean)
    {
      set.handleRequestComplete(FWEMapScanner::CLEAN_REQUEST, true, QString());
      QCoreApplication::sendPostedEvents(&set);
      EXPECT_FALSE(set.isAutoCleanPending());
      EXPECT_EQ(1, set.postProcessingStarts);
      EXPECT_TRUE(set.uncleanAction()->isEnabled());
    }
    // The extra step's end reports and saves in batch mode.
    caught.types.clear();
    set.handleRequestComplete(FWEMapScanner::POST_PROCESSING_REQUEST, true, QString());
    QCoreApplication::sendPostedEvents(&set);
    EXPECT_EQ(c.batch, caught.types.contains(FWEActionsMapScan::SAVE_AS_EVENT_CODE));
  }

  // With the automatic save on, a made map in raw mode is saved outside
  // batch mode too; the real extra step is never started in raw mode.
  prefs()->setBatchMode(false);
  prefs()->setAutoSave(true);
  prefs()->setScanMode(1);
  {
    ScanEventCatcher caught(&set);
    set.handleRequestComplete(FWEMapScanner::MAKE_MAP_REQUEST, true, QString());
    QCoreApplication::sendPostedEvents(&set);
    EXPECT_EQ(QList<int>{FWEActionsMapScan::SAVE_AS_EVENT_CODE}, caught.types);
    EXPECT_TRUE(set.isAutoSavePending());
  }
  EXPECT_FALSE(set.FWEActionsMapScan::checkPostProcessing());
  prefs()->setAutoSave(false);

  // A failed reset keeps Reset, a good one takes it away; failures are shown.
  prefs()->setScanMode(0);
  {
    kxqtest::BoxAnswerer answer(QStringLiteral("OK"));
    set.handleRequestComplete(FWEMapScanner::UNCLEAN_REQUEST, false, QStringLiteral("disk"));
    ASSERT_EQ(1, answer.texts.size());
    EXPECT_EQ(QStringLiteral("An error occurred while resetting the scan.\n\ndisk\n\nPlease try "
                             "again."),
              answer.texts.at(0));
  }
  EXPECT_TRUE(set.uncleanAction()->isEnabled());
  EXPECT_TRUE(set.cleanAction()->isEnabled());
  set.handleRequestComplete(FWEMapScanner::UNCLEAN_REQUEST, true, QString());
  EXPECT_FALSE(set.uncleanAction()->isEnabled());
  scanner->closeScan();
}

TEST_F(ScanActionsTest, BatchModeSavesTheMadeMapUnderItsDatedNameWithoutADialog)
{
  const QString log = writeLog(QStringLiteral("hall.2d"), 40);
  prefs()->setBatchMode(true);
  prefs()->setScanMode(1); // straight to the save
  FWEEditScanWindow *w = open(log);
  ASSERT_NE(w, nullptr);
  const QDateTime before = QDateTime::currentDateTime();
  QSignalSpy saved(scanner, &FWEMapScanner::requestComplete);
  QPointer<FWEEditScanWindow> guard(w);
  kxqtest::BoxAnswerer noDialog(QStringLiteral("OK"));
  ASSERT_TRUE(makeMap(w));
  const QString folder = QFileInfo(log).absolutePath();
  auto expected = [&](const QDateTime &at)
  {
    return folder + QStringLiteral("/hall") + at.toString(QStringLiteral("_yyyyMMdd_hhmm")) +
           QStringLiteral(".map");
  };
  ASSERT_TRUE(waitFor(
      [&]
      {
        return QFileInfo::exists(expected(before)) ||
               QFileInfo::exists(expected(QDateTime::currentDateTime()));
      },
      60000));
  EXPECT_TRUE(noDialog.texts.isEmpty());
  EXPECT_EQ(nullptr, QApplication::activeModalWidget());
  const QString file = QFileInfo::exists(expected(before)) ? expected(before)
                                                           : expected(QDateTime::currentDateTime());
  // The save has ended: its request is answered and no temporary file is
  // left beside the map.
  ASSERT_TRUE(waitFor(
      [&]
      {
        bool isSaved = false;
        for (const QList<QVariant> &args : saved)
          isSaved = isSaved || args.at(0).toInt() == FWEMapScanner::SAVE_REQUEST;
        return isSaved && !scanner->isRequestInProgress() &&
               QDir(folder)
                   .entryList({QStringLiteral(".hall*")}, QDir::Files | QDir::Hidden)
                   .isEmpty() &&
               QFileInfo(file).size() > 0;
      },
      60000));
  flushEvents();
  EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.map")}).size(), 1);
}

TEST_F(ScanActionsTest, ASecondScanWaitsAndThePauseTextFollowsTheController)
{
  FWEEditScanWindow *first = open(writeLog(QStringLiteral("first.2d"), 150));
  FWEEditScanWindow *second = open(writeLog(QStringLiteral("second.2d"), 10));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  main->activateEditWindow(first);
  flushEvents();
  ASSERT_EQ(actions->scanWindow(), first);
  EXPECT_TRUE(actions->startAction()->isEnabled());
  EXPECT_EQ(QStringLiteral("&Start"), actions->startAction()->text());
  EXPECT_TRUE(main->scanToolBar()->isVisible());

  QObject context;
  bool isPausedByTest = false;
  QObject::connect(scanner, &FWEMapScanner::currentScanChanged, &context,
                   [&](int id)
                   {
                     if (id >= 20 && !isPausedByTest)
                     {
                       isPausedByTest = true;
                       scanner->setPaused(true);
                     }
                   });
  QSignalSpy paused(scanner, &FWEMapScanner::pausedChanged);
  QSignalSpy processed(first, &FWEEditScanWindow::postProcessingComplete);
  actions->startAction()->trigger();
  ASSERT_TRUE(waitFor([&] { return scanner->isPaused(); }, 120000));
  EXPECT_EQ(QStringLiteral("Re&start All"), actions->startAction()->text());
  EXPECT_TRUE(actions->pauseAction()->isChecked());
  EXPECT_EQ(QStringLiteral("Resume"), actions->pauseAction()->text());
  EXPECT_EQ(1, paused.count()) << "the action's echo is not sent back";

  // The second window's Start waits for the first scan.
  main->activateEditWindow(second);
  flushEvents();
  EXPECT_EQ(actions->scanWindow(), second);
  EXPECT_FALSE(actions->startAction()->isEnabled());
  EXPECT_FALSE(actions->pauseAction()->isEnabled());
  EXPECT_FALSE(actions->closeAction()->isEnabled());
  main->activateEditWindow(first);
  flushEvents();
  EXPECT_TRUE(actions->startAction()->isEnabled());
  EXPECT_TRUE(actions->pauseAction()->isEnabled());

  // Resuming from the action reaches the controller once.
  actions->pauseAction()->trigger();
  EXPECT_FALSE(scanner->isPaused());
  EXPECT_EQ(QStringLiteral("Pause"), actions->pauseAction()->text());
  EXPECT_EQ(2, paused.count());

  ASSERT_TRUE(waitFor([&] { return processed.count() > 0; }, 180000));
  EXPECT_FALSE(actions->pauseAction()->isEnabled());
  ASSERT_TRUE(waitFor([&] { return !scanner->isRequestInProgress(); }, 120000));
  // Finish ends the first scan; then the second can start.
  {
    kxqtest::BoxAnswerer answer(QStringLiteral("Yes"));
    actions->closeAction()->trigger();
  }
  ASSERT_TRUE(waitFor([&] { return scanner->scanWindow() == nullptr; }));
  main->activateEditWindow(second);
  flushEvents();
  EXPECT_TRUE(actions->startAction()->isEnabled());
}

TEST_F(ScanActionsTest, TheViewKeepsTheMapInsideCentresASmallOneAndFitsALargeOne)
{
  prefs()->setAutoFit(false);
  prefs()->setAutoTrack(false);
  prefs()->setScanMode(1); // nothing runs after the made map
  FWEEditScanWindow *w = open(writeLog(QStringLiteral("view.2d"), 30));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(makeMap(w));
  flushEvents();
  KxQMapView *view = w->mapView();
  ASSERT_NE(view, nullptr);
  auto *map = qobject_cast<FWEMap *>(view->map());
  ASSERT_NE(map, nullptr);
  KxQDoubleRect m = map->tileBounds();
  const KxQDoubleRect items = map->itemsBoundingRect(-100, nullptr);
  if (!KxQ::isZeroBounds(items))
    m = m.united(items);
  ASSERT_FALSE(KxQ::isEmptyBounds(m));
  const QPointF centre((m.minX + m.maxX) / 2, (m.minY + m.maxY) / 2);
  auto contains = [](const KxQDoubleRect &v, const KxQDoubleRect &r)
  { return r.minX >= v.minX && r.maxX <= v.maxX && r.minY >= v.minY && r.maxY <= v.maxY; };

  // Inside: nothing moves.
  view->moveAround(m, 0.5);
  ASSERT_TRUE(contains(view->visibleMapRect(), m));
  view->setCenter(centre + QPointF(rectWidth(m) / 10, 0));
  ASSERT_TRUE(contains(view->visibleMapRect(), m));
  const QPointF keptCentre = view->center();
  const double keptZoom = view->zoom();
  actions->handleMapBoundsChanged();
  EXPECT_EQ(keptCentre, view->center());
  EXPECT_DOUBLE_EQ(keptZoom, view->zoom());

  // Small and partly outside: centred, same zoom.
  const KxQDoubleRect v = view->visibleMapRect();
  ASSERT_LT(rectWidth(m), 0.9 * rectWidth(v));
  ASSERT_LT(rectHeight(m), 0.9 * rectHeight(v));
  view->setCenter(QPointF(m.maxX + rectWidth(v) / 2 - rectWidth(m) / 4, centre.y()));
  ASSERT_FALSE(contains(view->visibleMapRect(), m));
  const double zoom = view->zoom();
  actions->handleMapBoundsChanged();
  EXPECT_NEAR(centre.x(), view->center().x(), 1.0);
  EXPECT_NEAR(centre.y(), view->center().y(), 1.0);
  EXPECT_DOUBLE_EQ(zoom, view->zoom());

  // Larger than the view: fitted.
  view->zoomAtPoint(centre, 8.0);
  ASSERT_FALSE(contains(view->visibleMapRect(), m));
  actions->handleMapBoundsChanged();
  EXPECT_TRUE(contains(view->visibleMapRect(), m));
  EXPECT_LT(view->zoom(), zoom * 8.0);

  // Another window's view is left alone.
  scanner->closeScan();
  view->zoomAtPoint(centre, 8.0);
  const double alone = view->zoom();
  actions->handleMapBoundsChanged();
  EXPECT_DOUBLE_EQ(alone, view->zoom());
}

TEST_F(ScanActionsTest, TrackAndAutoFitExcludeEachOtherAndAreKept)
{
  KxQAction *fit = actions->autoFitAction();
  KxQAction *track = actions->autoTrackAction();
  if (fit->isChecked())
    fit->trigger();
  fit->trigger();
  EXPECT_TRUE(fit->isChecked());
  EXPECT_TRUE(prefs()->isAutoFit());
  track->trigger();
  EXPECT_TRUE(track->isChecked());
  EXPECT_FALSE(fit->isChecked());
  EXPECT_TRUE(prefs()->isAutoTrack());
  EXPECT_FALSE(prefs()->isAutoFit());
  EXPECT_EQ(nullptr, actions->trackedRobot()) << "no scan: no robot to follow";
  fit->trigger();
  EXPECT_FALSE(track->isChecked());
  EXPECT_TRUE(prefs()->isAutoFit());
  EXPECT_FALSE(prefs()->isAutoTrack());
  prefs()->saveState();
  FWEMapScannerUserPrefs reread(true);
  EXPECT_TRUE(reread.isAutoFit());
  EXPECT_FALSE(reread.isAutoTrack());
}

TEST_F(ScanActionsTest, HelpHasSevenSixOrFiveSteps)
{
  FWEEditScanWindow *w = open(writeLog(QStringLiteral("help.2d"), 5));
  ASSERT_NE(w, nullptr);
  actions->handleEditWindowActivated(w);
  struct Case
  {
    int type;
    bool remote;
    int steps;
  } cases[] = {{1, false, 7}, {1, true, 6}, {0, false, 5}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " remote " << c.remote);
    w->setPostProcessingType(c.type);
    if (c.remote)
      main->addRemoteFile(QStringLiteral("R"), QStringLiteral("/scans/help.2d"), w->filePathName());
    actions->helpAction()->trigger();
    ASSERT_NE(actions->helpDialog(), nullptr);
    EXPECT_TRUE(actions->helpDialog()->isVisible());
    const QString text = actions->helpTextEdit()->toPlainText();
    EXPECT_EQ(c.steps, countSteps(text));
    EXPECT_EQ(c.type == 1 && !c.remote,
              text.contains(QStringLiteral("Choose a Robot Configuration")));
    EXPECT_EQ(c.type == 1, text.contains(QStringLiteral("Extra Processing")));
    EXPECT_TRUE(text.contains(QStringLiteral("Scan Settings")));
    const QString shots = QString::fromUtf8(qgetenv("FW_SCAN_SHOTS"));
    if (!shots.isEmpty() && c.steps == 7)
      actions->helpDialog()->grab().save(shots + "/scan_help.png");
    actions->helpDialog()->close();
  }
  EXPECT_EQ(KxQEnv::getIt()->appName() + " - Scan Help", actions->helpDialog()->windowTitle());
}

TEST_F(ScanActionsTest, ThePaletteShowsEveryScanActionAndThePackageOnesForAPackage)
{
  auto *palette = qobject_cast<FWEToolBarMapScan *>(main->scanToolBar());
  ASSERT_NE(palette, nullptr);
  const QStringList texts = {"&Start",    "&Pause", "&Rewind",   "St&ep",  "&Finish",
                             "Save &As",  "&OK",    "Ca&ncel",   "&Clean", "&Reset",
                             "Settin&gs", "Config", "A&uto Fit", "&Track", "&Help"};
  QStringList shown;
  for (QAction *a : palette->innerToolBar()->actions())
    if (!a->isSeparator() && palette->innerToolBar()->widgetForAction(a) != nullptr)
      shown << a->text().remove('&');
  for (QString t : texts)
    EXPECT_TRUE(shown.contains(t.remove('&'))) << t.toStdString();
  for (QAction *a : {actions->autoFitAction(), actions->autoTrackAction(), actions->helpAction()})
    EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
  palette->handleEditWindowActivated(nullptr);
  for (QAction *a : palette->packageActions())
    EXPECT_FALSE(a->isVisible());
  EXPECT_TRUE(actions->saveAsAction()->isVisible());

  FWEEditScanWindow *w = open(writeLog(QStringLiteral("shot.2d"), 5));
  ASSERT_NE(w, nullptr);
  actions->handleEditWindowActivated(w);
  palette->handleEditWindowActivated(w);
  flushEvents();
  EXPECT_TRUE(palette->isVisible());
  const QString shots = QString::fromUtf8(qgetenv("FW_SCAN_SHOTS"));
  EXPECT_GE(palette->width(), palette->innerToolBar()->sizeHint().width())
      << "every button in one row";
  if (!shots.isEmpty())
    palette->grab().save(shots + QStringLiteral("/scan_palette.png"));
}

TEST_F(ScanActionsTest, AChangedRobotConfigurationAsksToRestartTheExtraStepOnceItRan)
{
  FWEEditScanWindow *w = open(writeLog(QStringLiteral("config.2d"), 5));
  ASSERT_NE(w, nullptr);
  kxqtest::BoxAnswerer answer(QStringLiteral("No"));
  // Before the extra step ran nothing is asked; without data the dialog's
  // Apply changes nothing.
  w->handleConfigChanged();
  w->applyConfigDataChanges();
  w->revertConfigDataChanges();
  flushEvents();
  EXPECT_TRUE(answer.texts.isEmpty());

  // After it ran (here: it failed) the change asks; No keeps the result
  // and marks the map out of date.
  QCoreApplication::postEvent(
      w, new KxQEmitSignalEvent(FWEEditScanWindow::STATUS_EVENT_CODE,
                                new QVariant(int(FWEEditScanWindow::POST_PROCESSING_FAILED))));
  flushEvents();
  ASSERT_EQ(int(FWEEditScanWindow::POST_PROCESSING_FAILED), w->postProcessingStatus());
  w->handleConfigChanged();
  ASSERT_EQ(1, answer.texts.size());
  EXPECT_TRUE(
      answer.texts.at(0).startsWith(QStringLiteral("<p>The robot configuration has changed.</p>")));
  EXPECT_TRUE(
      answer.texts.at(0).endsWith(QStringLiteral("<p>Restart the extra processing phase?</p>")));
  EXPECT_FALSE(w->isMapUpToDate());
  EXPECT_EQ(int(FWEEditScanWindow::POST_PROCESSING_FAILED), w->postProcessingStatus());
}

TEST(ScanTypeLinks, ALightRunsLinksReachTheReadingsRegistry)
{
  KxCorrected2dProcessor::setReadingsTypeName("tlReadings", "tlReadings", false);
  KxCorrected2dProcessor::setReadingsTypeName("tlReadings", "tlExcludedReadings", true);
  KxCorrected2dProcessor::setIntSetTypeName("tlStage1Cluster", "tlIntSet");
  EXPECT_TRUE(KxQReadingsTypeRegistry::findReadingsTypeName("tlReadings", false).isNull());
  FWEEditScanWindow::copyReadingsTypeLinks({"tlReadings", "tlStage1Cluster", "tlOther"});
  EXPECT_EQ(QStringLiteral("tlReadings"),
            KxQReadingsTypeRegistry::findReadingsTypeName("tlReadings", false));
  EXPECT_EQ(QStringLiteral("tlExcludedReadings"),
            KxQReadingsTypeRegistry::findReadingsTypeName("tlReadings", true));
  EXPECT_EQ(QStringLiteral("tlIntSet"),
            KxQReadingsTypeRegistry::findIntSetTypeName("tlStage1Cluster"));
  EXPECT_TRUE(KxQReadingsTypeRegistry::findIntSetTypeName("tlOther").isNull());
  KxQReadingsTypeRegistry::unregisterReadingsTypeName("tlReadings", false);
  KxQReadingsTypeRegistry::unregisterReadingsTypeName("tlReadings", true);
  KxQReadingsTypeRegistry::unregisterIntSetTypeName("tlStage1Cluster");
}
