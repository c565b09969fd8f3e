// Scan settings: their store, the scan log header, the settings pages and
// the two settings dialogs with their restart questions.
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "FWEScan/FWEMapScanCleanPrefsBox.h"
#include "FWEScan/FWEMapScanDxfPrefsBox.h"
#include "FWEScan/FWEMapScanFileHeader.h"
#include "FWEScan/FWEMapScanMapPrefsBox.h"
#include "FWEScan/FWEMapScanProcessingPrefsBox.h"
#include "FWEScan/FWEMapScanScanPrefsBox.h"
#include "FWEScan/FWEMapScanSinglePrefsDialog.h"
#include "FWEScan/FWEMapScanner.h"
#include "FWEScan/FWEMapScannerPrefsDialog.h"
#include "FWEScan/FWEMapScannerProcessUserPrefs.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "KxQCore/DerivedSettings.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQDoubleSpinBox.h"
#include "KxQGui/KxQImageUserPrefs.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQSpinBox.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using kxqtest::BoxAnswerer;
using kxqtest::flushEvents;
using kxqtest::settingsStore;

namespace
{
int ourScanPrefsStoreCount = 0;

/// A settings store of its own for each test.
void freshScanStore()
{
  kxqtest::resetEnv(QStringLiteral("ScanPrefs%1").arg(++ourScanPrefsStoreCount));
}

/// The controller's settings back at their defaults.
FWEMapScannerUserPrefs *resetControllerPrefs()
{
  FWEMapScannerUserPrefs *prefs = FWEMapScanner::getIt()->userPrefs();
  FWEMapScannerUserPrefs defaults(false);
  prefs->setPrefs(&defaults);
  FWEMapScanner::getIt()->closeScan();
  flushEvents();
  return prefs;
}

/// A settings object whose double reader converts a legacy key as a
/// platform store with raw values would.
class LegacyDoubleSettings : public DerivedSettings
{
public:
  explicit LegacyDoubleSettings(const QString &file) : DerivedSettings(file, QSettings::IniFormat)
  {
  }
  double readLegacyDouble(const QString &key, double defaultValue, bool *ok) override
  {
    bool isOk = false;
    const double v = value(key).toDouble(&isOk);
    if (ok != nullptr)
      *ok = isOk;
    return isOk ? v : defaultValue;
  }
};
} // namespace

TEST(ScanUserPrefs, EmptyGroupGivesTheDefaults)
{
  freshScanStore();
  FWEMapScannerUserPrefs p(true);
  EXPECT_TRUE(p.isAutoFit());
  EXPECT_FALSE(p.isAutoTrack());
  EXPECT_TRUE(p.isAutoStart() && p.isAutoClean() && p.isAutoSave());
  EXPECT_FALSE(p.isBatchMode());
  EXPECT_TRUE(p.isAppendDateTimeInBatchMode());
  EXPECT_TRUE(p.isUseLoopClosing());
  EXPECT_DOUBLE_EQ(0.8, p.getMinLoopProbability());
  EXPECT_DOUBLE_EQ(16000, p.getMaxRange());
  EXPECT_DOUBLE_EQ(20, p.getRangeError());
  EXPECT_DOUBLE_EQ(20, p.getShiftError());
  EXPECT_DOUBLE_EQ(2, p.getAngleError());
  EXPECT_DOUBLE_EQ(1, p.getDriftError());
  EXPECT_FALSE(p.isUseGyroErrorModel());
  EXPECT_DOUBLE_EQ(0.3, p.getGyroError());
  EXPECT_FALSE(p.isMatchLasersOnSameHeight());
  EXPECT_TRUE(p.isUseGuidanceLines() && p.isMergeGuidanceLines() && p.isAlignGuidanceToMainDir());
  EXPECT_DOUBLE_EQ(1000, p.getGuidanceLineMaxDist());
  EXPECT_DOUBLE_EQ(90, p.getGuidanceLineAlignDirIncrement());
  EXPECT_TRUE(p.isUseReflectorPosts() && p.isUseReflectorPostLoopClosing());
  EXPECT_EQ(50, p.getCleanGridSize());
  EXPECT_EQ(8000, p.getCleanMaxRange());
  EXPECT_TRUE(p.isShowRegisteringStatus() && p.isShowRegistrationComplete() &&
              p.isShowFileRename() && p.isShowBusyStatus());
  EXPECT_FALSE(p.isShowRobotTrail());
  EXPECT_TRUE(p.isShowRobotTrailDetails());
  EXPECT_EQ(50, p.getImagePrefs()->jpegResolution());
  EXPECT_DOUBLE_EQ(1.0, p.getDxfDivisor());
  EXPECT_EQ(20, p.getMapResolution());
  EXPECT_EQ(0, p.getScanMatchingMode());
  EXPECT_EQ(0, p.getScanMode());
  EXPECT_FALSE(p.isAddScanModeToStartButton());
  EXPECT_EQ(-1, p.getConfigDataType());
  EXPECT_TRUE(p.getConfigRobotName().isEmpty() && p.getConfigFileName().isEmpty() &&
              p.getConfigFilePathName().isEmpty());

  FWEMapScannerProcessUserPrefs process(true);
  EXPECT_FALSE(process.myIsRedrawOnTimer);
  EXPECT_EQ(20000, process.myRedrawAllPeriod);
  EXPECT_TRUE(process.myIsWakeupGuiThread);
}

TEST(ScanUserPrefs, StoredValuesAreReadWithTheirRules)
{
  struct Case
  {
    const char *name;
    std::function<void(QSettings *)> store;
    std::function<void(FWEMapScannerUserPrefs &)> check;
  };
  const std::vector<Case> cases = {
      {"probability above 1 turns loop closing off",
       [](QSettings *s)
       {
         s->setValue("2dScans/minLoopProb2", 1.5);
         s->setValue("2dScans/isUseLoop", true);
       },
       [](FWEMapScannerUserPrefs &p)
       {
         EXPECT_FALSE(p.isUseLoopClosing());
         EXPECT_DOUBLE_EQ(1.5, p.getMinLoopProbability());
       }},
      {"scan mode 2 reads 0", [](QSettings *s) { s->setValue("2dScans/scanMode", 2); },
       [](FWEMapScannerUserPrefs &p) { EXPECT_EQ(0, p.getScanMode()); }},
      {"scan mode 1 reads 1", [](QSettings *s) { s->setValue("2dScans/scanMode", 1); },
       [](FWEMapScannerUserPrefs &p) { EXPECT_EQ(1, p.getScanMode()); }},
      {"config type 3 reads -1", [](QSettings *s) { s->setValue("2dScans/configDataType", 3); },
       [](FWEMapScannerUserPrefs &p) { EXPECT_EQ(-1, p.getConfigDataType()); }},
      {"config type -5 reads -1", [](QSettings *s) { s->setValue("2dScans/configDataType", -5); },
       [](FWEMapScannerUserPrefs &p) { EXPECT_EQ(-1, p.getConfigDataType()); }},
      {"config type 2 kept", [](QSettings *s) { s->setValue("2dScans/configDataType", 2); },
       [](FWEMapScannerUserPrefs &p) { EXPECT_EQ(2, p.getConfigDataType()); }},
      {"image settings from the Jpeg group",
       [](QSettings *s) { s->setValue("2dScans/Jpeg/jpegQuality", 70); },
       [](FWEMapScannerUserPrefs &p) { EXPECT_EQ(70, p.getImagePrefs()->jpegQuality()); }},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    freshScanStore();
    c.store(settingsStore().get());
    FWEMapScannerUserPrefs p(true);
    c.check(p);
  }
}

TEST(ScanUserPrefs, SavingWritesOnlyTheNewKeysAndLoopClosingOff)
{
  freshScanStore();
  {
    auto s = settingsStore();
    s->setValue("2dScans/minLoopProb2", 1.5);
    s->setValue("2dScans/isUseLoop", true);
  }
  FWEMapScannerUserPrefs p(true);
  p.setMaxRange(12000);
  p.saveState();
  auto s = settingsStore();
  EXPECT_FALSE(s->value("2dScans/isUseLoop").toBool());
  EXPECT_DOUBLE_EQ(12000, s->value("2dScans/maxRange2").toDouble());
  for (const char *legacy :
       {"2dScans/maxRange", "2dScans/minLoopProb", "2dScans/rangeError", "2dScans/shiftError",
        "2dScans/angleError", "2dScans/driftError", "2dScans/dxfDivisor"})
    EXPECT_FALSE(s->contains(legacy)) << legacy;
  EXPECT_EQ(50, s->value("2dScans/Jpeg/jpegResolution").toInt());
  EXPECT_TRUE(s->contains("2dScans/isAddScanModeStartMode"));
}

TEST(ScanUserPrefs, LegacyKeyIsMigratedThroughTheDoubleReader)
{
  fwtest::TempDir dir("fw_scanprefs");
  LegacyDoubleSettings settings(QString::fromStdString(dir.file("legacy.ini")));
  settings.setValue("/maxRange", 24000.0);
  FWEMapScannerUserPrefs p(false);
  p.doReadState(&settings);
  EXPECT_DOUBLE_EQ(24000, p.getMaxRange());
  EXPECT_DOUBLE_EQ(24000, settings.value("/maxRange2").toDouble());
}

TEST(ScanUserPrefs, SettersEmitOnlyOnChangeAndSetPrefsOnce)
{
  FWEMapScannerUserPrefs p(false);
  QSignalSpy spy(&p, &KxQUserPrefs::prefsChanged);
  p.setMaxRange(16000 + 5e-9);
  p.setMinLoopProbability(0.8 - 9e-9);
  p.setAutoFit(true);
  p.setCleanGridSize(50);
  p.setConfigRobotName(QString());
  p.setScanMode(0);
  EXPECT_EQ(0, spy.count());
  p.setMaxRange(16000 + 2e-8);
  EXPECT_EQ(1, spy.count());

  FWEMapScannerUserPrefs other(false);
  other.setCleanGridSize(70);
  other.getImagePrefs()->setJpegQuality(60);
  spy.clear();
  EXPECT_TRUE(p.setPrefs(&other));
  EXPECT_EQ(1, spy.count());
  EXPECT_EQ(70, p.getCleanGridSize());
  EXPECT_EQ(60, p.getImagePrefs()->jpegQuality());
  spy.clear();
  EXPECT_TRUE(p.setPrefs(&other));
  EXPECT_EQ(1, spy.count()) << "even when nothing changed";
  KxQImageUserPrefs image(false);
  EXPECT_FALSE(p.setPrefs(&image));
}

// ------------------------------------------------------------ header

TEST(ScanFileHeader, ReadsTheMarkerAndLocationTypes)
{
  fwtest::TempDir dir("fw_scanhead");
  struct Case
  {
    const char *name;
    const char *text;
    bool isLog;
    bool hasLight;
    bool hasGps;
  };
  const Case cases[] = {
      {"marker without types", "LaserOdometryLog\nversion: 1\ntime: 0.1\n", true, false, false},
      {"types named", "LaserOdometryLog\nlocationTypes: robotLight robotGPS\nrobot: 0 0 0\n", true,
       true, true},
      {"types after the first data line",
       "LaserOdometryLog\nrobot: 0 0 0\nlocationTypes: robotLight\n", true, false, false},
      {"empty file", "", false, false, false},
      {"no marker", "version: 1\nlocationTypes: robotLight\n", false, true, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write(std::string(c.name) + ".2d", c.text);
    FWEMapScanFileHeader header(path.c_str());
    const bool first = header.readHeader();
    EXPECT_EQ(c.isLog, first);
    EXPECT_EQ(c.hasLight, header.hasLocationType("ROBOTLIGHT"));
    EXPECT_EQ(c.hasGps, header.hasLocationType("robotgps"));
    EXPECT_FALSE(header.hasLocationType(nullptr));
    EXPECT_EQ(first, header.readHeader()) << "a second read";
    EXPECT_EQ(c.hasLight, header.hasLocationType("robotLight"));
  }
  FWEMapScanFileHeader missing(dir.file("missing.2d").c_str());
  EXPECT_FALSE(missing.readHeader());
  FWEMapScanFileHeader unnamed(nullptr);
  EXPECT_STREQ("", unnamed.fileName());
}

// ------------------------------------------------------------ pages

TEST(ScanPrefsPages, CleanDxfAndMapPagesEditTheirCopy)
{
  freshScanStore();
  FWEMapScannerUserPrefs *active = resetControllerPrefs();
  FWEMapScannerUserPrefs working(false);
  working.setPrefs(active);

  FWEMapScanCleanPrefsBox clean(&working);
  auto *maxRange = clean.findChild<KxQSpinBox *>("cleanMaxRangeSB");
  ASSERT_NE(nullptr, maxRange);
  EXPECT_EQ(8000, maxRange->value());
  for (int expected : {16000, 24000, 32000, 32000})
  {
    maxRange->stepUp();
    EXPECT_EQ(expected, maxRange->value());
  }
  maxRange->findChild<QLineEdit *>()->selectAll();
  QTest::keyClicks(maxRange->findChild<QLineEdit *>(), "12345");
  maxRange->interpretText();
  EXPECT_EQ(12345, working.getCleanMaxRange());
  EXPECT_FALSE(clean.isRestartRequired()) << "the max range does not count";
  clean.findChild<KxQSpinBox *>("gridSizeSB")->setValue(60);
  EXPECT_EQ(60, working.getCleanGridSize());
  EXPECT_TRUE(clean.isRestartRequired());

  FWEMapScanMapPrefsBox map(&working);
  map.findChild<KxQSpinBox *>("mapResolutionSB")->setValue(30);
  EXPECT_EQ(30, working.getMapResolution());
  EXPECT_TRUE(map.isRestartRequired());

  FWEMapScanDxfPrefsBox dxf(&working);
  auto *divisor = dxf.findChild<KxQDoubleSpinBox *>("dxfDivisorSB");
  ASSERT_NE(nullptr, divisor);
  divisor->setDoubleValue(2.5);
  EXPECT_DOUBLE_EQ(2.5, working.getDxfDivisor());
  EXPECT_TRUE(dxf.isRestartRequired());

  clean.savePrefs();
  EXPECT_EQ(60, active->getCleanGridSize());
  EXPECT_EQ(12345, active->getCleanMaxRange());
  EXPECT_EQ(60, settingsStore()->value("2dScans/cleanGridSize").toInt());

  clean.setScanPrefs(nullptr);
  EXPECT_FALSE(clean.isEnabled()) << "a page without settings is disabled";
  EXPECT_FALSE(clean.isRestartRequired());
}

TEST(ScanPrefsPages, ScanPageShowsAndStoresTheLoopProbability)
{
  freshScanStore();
  FWEMapScannerUserPrefs *active = resetControllerPrefs();
  active->setMinLoopProbability(0.804);
  FWEMapScannerUserPrefs working(false);
  working.setPrefs(active);
  FWEMapScanScanPrefsBox page(&working);
  EXPECT_EQ(80, page.minLoopSpinBox()->value());
  EXPECT_DOUBLE_EQ(0.804, working.getMinLoopProbability()) << "showing it changes nothing";
  EXPECT_FALSE(page.isRestartRequired());
  page.minLoopSpinBox()->setValue(85);
  EXPECT_DOUBLE_EQ(0.85, working.getMinLoopProbability());
  EXPECT_TRUE(page.isRestartRequired());

  // The max range steps by its arrows but takes any typed value.
  KxQSpinBox *range = page.maxRangeSpinBox();
  range->setValue(16000);
  range->stepUp();
  EXPECT_EQ(20000, range->value());
  range->findChild<QLineEdit *>()->selectAll();
  QTest::keyClicks(range->findChild<QLineEdit *>(), "12345");
  range->interpretText();
  EXPECT_DOUBLE_EQ(12345, working.getMaxRange());

  // Processing mode: only 0 and 1.
  page.handleScanModeChanged(5);
  EXPECT_EQ(0, working.getScanMode());
  page.handleScanModeChanged(1);
  EXPECT_EQ(1, working.getScanMode());
}

TEST(ScanPrefsPages, WithoutFeaturesTheModesFollowTheGyroBlock)
{
  freshScanStore();
  resetControllerPrefs();
  FWEMapScanScanPrefsBox page(nullptr);
  page.resize(500, 800);
  EXPECT_TRUE(page.isEnabled());
  QStringList boxes;
  for (QCheckBox *box : page.content()->findChildren<QCheckBox *>())
    boxes << box->text();
  EXPECT_FALSE(boxes.contains("Match Lasers On Same Height"));
  EXPECT_FALSE(boxes.contains("Use Guidance Lines"));
  EXPECT_FALSE(boxes.contains("Use Reflector Posts"));
  EXPECT_TRUE(boxes.contains("Use Gyro Error Model"));
  // The row below the gyro block's spacer holds the modes.
  auto *grid = qobject_cast<QGridLayout *>(page.content()->layout());
  ASSERT_NE(nullptr, grid);
  int gyroRow = -1;
  int modesRow = -1;
  for (int i = 0; i < grid->count(); ++i)
  {
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
    QLayoutItem *item = grid->itemAt(i);
    if (auto *box = qobject_cast<QCheckBox *>(item->widget()))
      if (box->text() == "Use Gyro Error Model")
        gyroRow = row;
    if (QLayout *inner = item->layout())
      if (inner->indexOf(page.scanMatchingModeComboBox()) >= 0)
        modesRow = row;
  }
  EXPECT_EQ(gyroRow + 3, modesRow) << "check box, gyro rows, spacer, modes";

  const QString png = QDir::tempPath() + "/fw_scan_page.png";
  page.show();
  flushEvents();
  EXPECT_TRUE(page.grab().save(png));
}

// ------------------------------------------------------------ dialogs

namespace
{
/// Actions that record a restart.
class ScanRestartActions : public QObject
{
  Q_OBJECT
public:
  int restarts = 0;
  bool wasScanningAtRestart = true;
public slots:
  void handleRestartAll()
  {
    ++restarts;
    wasScanningAtRestart = FWEMapScanner::getIt()->isScanning();
  }
};
} // namespace

TEST(ScanPrefsDialog, OpensWithItsPagesAndValues)
{
  freshScanStore();
  FWEMapScannerUserPrefs *active = resetControllerPrefs();
  active->setCleanGridSize(70);
  FWEMapScannerPrefsDialog dialog("Floorwright - Scan Settings", nullptr);
  QStringList tabs;
  for (int i = 0; i < dialog.tabWidget()->count(); ++i)
    tabs << dialog.tabWidget()->tabText(i);
  EXPECT_EQ(QStringList({"&Processing", "&Scan", "&Clean", "&Map"}), tabs);
  EXPECT_EQ(1, dialog.tabWidget()->currentIndex());
  EXPECT_GE(dialog.width(), 600) << "600, or wider where a page needs it";
  EXPECT_EQ(70, dialog.cleanPage()->findChild<KxQSpinBox *>("gridSizeSB")->value());
  dialog.show();
  flushEvents();
  EXPECT_TRUE(dialog.grab().save(QDir::tempPath() + "/fw_scan_dialog.png"));
  dialog.tabWidget()->setCurrentIndex(0);
  flushEvents();
  EXPECT_TRUE(dialog.grab().save(QDir::tempPath() + "/fw_scan_dialog_processing.png"));
  dialog.hide();
}

TEST(ScanPrefsDialog, RestartTableOverTheController)
{
  enum Change
  {
    SCAN,
    GRID,
    RESOLUTION
  };
  struct Case
  {
    Change change;
    const char *answer;
    bool isScanning;
    int restarts;
    bool isAsked;
  };
  const Case cases[] = {
      {SCAN, "Yes", true, 1, true},        {SCAN, "No", true, 0, true},
      {GRID, "Yes", true, 1, true},        {GRID, "No", true, 0, true},
      {RESOLUTION, "Yes", true, 0, false}, {RESOLUTION, "No", true, 0, false},
      {SCAN, "Yes", false, 0, false},
  };
  QWidget scanWindow;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(std::to_string(c.change) + c.answer + (c.isScanning ? " scanning" : ""));
    freshScanStore();
    FWEMapScannerUserPrefs *active = resetControllerPrefs();
    FWEMapScanner *scanner = FWEMapScanner::getIt();
    if (c.isScanning)
    {
      ASSERT_TRUE(scanner->initScan("scan.2d", &scanWindow));
    }
    ScanRestartActions actions;
    FWEMapScannerPrefsDialog dialog("Scan Settings", nullptr);
    dialog.setScanActions(&actions);
    FWEMapScannerUserPrefs *working = dialog.scanPage()->scanPrefs();
    if (c.change == SCAN)
      working->setMaxRange(24000);
    else if (c.change == GRID)
      working->setCleanGridSize(90);
    else
      working->setMapResolution(40);
    BoxAnswerer answer(c.answer);
    dialog.show();
    dialog.accept();
    flushEvents();
    EXPECT_EQ(c.isAsked ? 1 : 0, answer.texts.size());
    EXPECT_EQ(c.restarts, actions.restarts);
    // Saved in every case, before any restart.
    EXPECT_DOUBLE_EQ(working->getMaxRange(), active->getMaxRange());
    EXPECT_EQ(working->getCleanGridSize(), active->getCleanGridSize());
    EXPECT_EQ(working->getMapResolution(), settingsStore()->value("2dScans/mapResolution").toInt());
    if (c.restarts > 0)
      EXPECT_FALSE(actions.wasScanningAtRestart) << "the scan is closed first";
    else
      EXPECT_EQ(c.isScanning, scanner->isScanning()) << "No keeps scanning";
    scanner->closeScan();
  }
}

TEST(ScanPrefsDialog, RestartWithoutActionsWarns)
{
  freshScanStore();
  resetControllerPrefs();
  QWidget scanWindow;
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  ASSERT_TRUE(scanner->initScan("scan.2d", &scanWindow));
  FWEMapScannerPrefsDialog dialog("Scan Settings", nullptr);
  // A set that cannot restart, whether or not a main window offers one.
  QObject noActions;
  dialog.setScanActions(&noActions);
  dialog.scanPage()->scanPrefs()->setRangeError(40);
  kxqtest::MessageCapture log;
  BoxAnswerer yes("Yes");
  BoxAnswerer ok("OK");
  dialog.accept();
  flushEvents();
  EXPECT_EQ(1, log.count("scanActions != NULL"));
  ASSERT_EQ(1, ok.texts.size());
  EXPECT_TRUE(ok.texts[0].startsWith("An error occurred restarting the scan."));
  EXPECT_DOUBLE_EQ(40, scanner->userPrefs()->getRangeError()) << "saved all the same";
  scanner->closeScan();
}

TEST(ScanPrefsDialog, CancelAndResetLeaveTheControllerAlone)
{
  freshScanStore();
  FWEMapScannerUserPrefs *active = resetControllerPrefs();
  active->setCleanGridSize(80);
  FWEMapScannerPrefsDialog dialog("Scan Settings", nullptr);
  FWEMapScannerUserPrefs *working = dialog.scanPage()->scanPrefs();
  working->setCleanGridSize(120);
  working->setMaxRange(8000);
  dialog.reject();
  EXPECT_EQ(80, active->getCleanGridSize());
  EXPECT_EQ(80, working->getCleanGridSize()) << "shown again with the saved values";
  EXPECT_EQ(80, dialog.cleanPage()->findChild<KxQSpinBox *>("gridSizeSB")->value());

  {
    BoxAnswerer yes("Yes");
    QMetaObject::invokeMethod(dialog.resetButton(), "click", Qt::QueuedConnection);
    ASSERT_TRUE(kxqtest::waitFor([&] { return !yes.texts.isEmpty(); }));
    EXPECT_TRUE(yes.texts[0].endsWith("Continue to reset all settings?"));
  }
  EXPECT_EQ(50, working->getCleanGridSize()) << "the working copy took the defaults";
  dialog.reject();
  EXPECT_EQ(80, active->getCleanGridSize());
  EXPECT_EQ(80, working->getCleanGridSize());
}

TEST(ScanSinglePrefsDialog, CleanKindAsksAndRestarts)
{
  struct Case
  {
    const char *answer;
    bool isRestarted;
  };
  QWidget scanWindow;
  for (const Case &c : {Case{"Yes", true}, Case{"No", false}})
  {
    SCOPED_TRACE(c.answer);
    freshScanStore();
    FWEMapScannerUserPrefs *active = resetControllerPrefs();
    FWEMapScanner *scanner = FWEMapScanner::getIt();
    ASSERT_TRUE(scanner->initScan("scan.2d", &scanWindow));
    QSignalSpy requests(scanner, &FWEMapScanner::requestComplete);
    FWEMapScanSinglePrefsDialog dialog(1, "Floorwright - Clean Settings", nullptr);
    ASSERT_NE(nullptr, dialog.page());
    EXPECT_EQ("FWEMapScanSinglePrefsDialog", dialog.objectName());
    dialog.page()->findChild<KxQSpinBox *>("gridSizeSB")->setValue(30);
    BoxAnswerer answer(c.answer);
    dialog.accept();
    EXPECT_EQ(1, answer.texts.size());
    EXPECT_EQ(30, active->getCleanGridSize());
    EXPECT_EQ(c.isRestarted ? 1 : 0, requests.count()) << "the restart asks for a new map";
    EXPECT_TRUE(scanner->isScanning());
    EXPECT_EQ(&scanWindow, scanner->scanWindow());
    scanner->closeScan();
  }
  FWEMapScanSinglePrefsDialog dxf(2, "DXF Settings", nullptr);
  EXPECT_EQ("&DXF", dxf.page()->title());
  FWEMapScanSinglePrefsDialog none(7, "None", nullptr);
  EXPECT_EQ(nullptr, none.page());
}

#include "test_scan_prefs.moc"
