// The scan package window in the main window, offscreen, on packages made
// in the test: which members decide how it opens, what it shows, what a
// save stores and keeps, the package's own settings, promotion onto the
// map of a map package window, and the open timer's answers.
#include "FWECommand/FWECommand.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEScan/FWEActionsMapScan.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEScan/FWEEditScanWindow.h"
#include "FWEScan/FWEEditZ2dWindow.h"
#include "FWEScan/FWEMapScanner.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQGui/KxQAction.h"
#include "KxQMap/KxQMapView.h"
#include "KxQLocal/KxQLocalConfigData.h"
#include "KxQRobot/KxQConfigData.h"
#include "zip/KxZipFile.h"

#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "fwtesting/scan/ScanLogGen.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace z2dwindowtest
{
using Members = std::vector<std::pair<std::string, std::string>>;

uint32_t crcOf(const std::string &bytes)
{
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes)
  {
    crc ^= c;
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void put16(std::string *out, uint32_t v)
{
  out->push_back(char(v & 0xFF));
  out->push_back(char((v >> 8) & 0xFF));
}

void put32(std::string *out, uint32_t v)
{
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

/// A zip archive of stored members written byte by byte, so that it may
/// hold names no archive class of ours would add.
void writeStoredZip(const std::string &path, const Members &members)
{
  std::string out;
  std::string central;
  for (const auto &m : members)
  {
    const uint32_t offset = uint32_t(out.size());
    const uint32_t crc = crcOf(m.second);
    auto header = [&](std::string *s, bool isCentral)
    {
      put32(s, isCentral ? 0x02014b50u : 0x04034b50u);
      if (isCentral)
        put16(s, 20);
      put16(s, 20);
      put16(s, 0);
      put16(s, 0);
      put16(s, 0);
      put16(s, 0x21);
      put32(s, crc);
      put32(s, uint32_t(m.second.size()));
      put32(s, uint32_t(m.second.size()));
      put16(s, uint32_t(m.first.size()));
      put16(s, 0);
      if (isCentral)
      {
        put16(s, 0);
        put16(s, 0);
        put16(s, 0);
        put32(s, 0);
        put32(s, offset);
      }
      *s += m.first;
    };
    header(&out, false);
    out += m.second;
    header(&central, true);
  }
  const uint32_t centralOffset = uint32_t(out.size());
  out += central;
  put32(&out, 0x06054b50u);
  put16(&out, 0);
  put16(&out, 0);
  put16(&out, uint32_t(members.size()));
  put16(&out, uint32_t(members.size()));
  put32(&out, uint32_t(central.size()));
  put32(&out, centralOffset);
  put16(&out, 0);
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(out.data(), qint64(out.size())), qint64(out.size()));
}

QByteArray z2dFileBytes(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Member name -> bytes of an archive.
std::map<std::string, std::string> z2dMembersOf(const QString &archive)
{
  std::map<std::string, std::string> result;
  fwtest::TempDir out("z2d_members");
  KxZipFile zip(archive.toUtf8().constData());
  if (!zip.open(1))
    return result;
  std::list<KxZipMemberInfo> list;
  zip.getMemberList(&list);
  zip.extractAll(out.dir().c_str(), true, nullptr);
  zip.close();
  for (const KxZipMemberInfo &info : list)
  {
    const std::string name = info.name;
    result[name] = z2dFileBytes(QString::fromStdString(out.file(name))).toStdString();
  }
  return result;
}

std::string scanLogText(int scans)
{
  return scantest::corridorLoop(scans).text;
}

std::string smallMapText(int points)
{
  fwtest::MapRecipe recipe;
  recipe.points = points;
  recipe.lines = 10;
  recipe.objects = 3;
  return fwtest::generateMap(recipe);
}

class Z2dWindowTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv(QStringLiteral("Z2dWindow%1").arg(++ourRun));
    kxqtest::settingsStore()->setValue(QStringLiteral("/MainWindow/Advanced/supportedFileFormats"),
                                       QStringLiteral("Map Package|Scan Package"));
    FWEWindowKinds::registerAll();
    main = FWEMainWindow::getIt();
    main->userPrefs()->readState();
    main->resize(1000, 750);
    scanner = FWEMapScanner::getIt();
    scanner->closeScan();
    for (const char *key : {"/scanStartOther", "/scanBusy"})
      KxQOptionalMessageBox::setShowMessage(QString::fromLatin1(key), false);
    scanner->userPrefs()->setAutoStart(false);
    scanner->userPrefs()->setBatchMode(false);
    scanner->userPrefs()->setAutoSave(false);
    scanner->userPrefs()->setShowRegistrationComplete(false);
    scanner->userPrefs()->setShowFileRename(false);
    flushEvents();
  }
  void TearDown() override
  {
    scanner->closeScan();
    for (QMdiSubWindow *sub : main->mdiArea()->subWindowList())
      if (auto *w = qobject_cast<FWEEditWindow *>(sub->widget()))
      {
        if (auto *z = qobject_cast<FWEEditZ2dWindow *>(w))
          z->setPackageModified(false);
        w->close();
      }
    flushEvents();
    // Later suites of this program meet the main window as they expect it.
    FWEMainWindow::unregisterEditWindowKind(FWEFileFormats::ZIPPED_SCAN_FORMAT);
    kxqtest::settingsStore()->remove(QStringLiteral("/MainWindow/Advanced/supportedFileFormats"));
    main->userPrefs()->readState();
  }
  QString package(const std::string &name, const Members &members)
  {
    const std::string path = dir.file(name);
    writeStoredZip(path, members);
    return QString::fromStdString(path);
  }
  /// The members of a package that skips registration.
  Members completedMembers(bool withOutMap)
  {
    Members m = {{"CorrectedScan.c2d", scanLogText(20)}, {"OriginalMap.map", smallMapText(300)}};
    if (withOutMap)
      m.push_back({"Map.map", smallMapText(500)});
    return m;
  }
  FWEEditZ2dWindow *open(const QString &path, int kind = 0)
  {
    auto *w = qobject_cast<FWEEditZ2dWindow *>(
        main->addEditWindow(path, FWEEditWindow::EditWindowAddAction(kind)));
    if (w != nullptr)
      waitFor([w] { return w->mapView() != nullptr; }, 5000);
    return w;
  }
  int pointsShown(FWEEditZ2dWindow *w)
  {
    KxQMapData *data = w->mapView() != nullptr && w->mapView()->map() != nullptr
                           ? w->mapView()->map()->mapData()
                           : nullptr;
    return data != nullptr ? data->numPoints() : -1;
  }
  static int ourRun;
  fwtest::TempDir dir{"z2d_window"};
  FWEMainWindow *main = nullptr;
  FWEMapScanner *scanner = nullptr;
};
int Z2dWindowTest::ourRun = 0;

TEST_F(Z2dWindowTest, MembersDecideHowItOpensAndUnsafeOrIncompletePackagesAreRefused)
{
  const struct
  {
    const char *name;
    Members members;
    bool valid;
    int mode;
    bool needsScanProcessing;
  } cases[] = {
      {"scan.z2d",
       {{"OriginalScan.2d", scanLogText(10)}},
       true,
       FWEEditScanWindow::SHOWING_SCAN,
       true},
      {"done.z2d", completedMembers(false), true, FWEEditScanWindow::SHOWING_COMPLETED_SCAN, false},
      {"preview.z2d", completedMembers(true), true, FWEEditScanWindow::PREVIEWING_MAP, false},
      {"emptyout.z2d",
       {{"CorrectedScan.c2d", "x"}, {"OriginalMap.map", smallMapText(10)}, {"Map.map", ""}},
       true,
       FWEEditScanWindow::SHOWING_COMPLETED_SCAN,
       false},
      {"c2donly.z2d", {{"CorrectedScan.c2d", scanLogText(5)}}, false, -1, false},
      {"evil.z2d",
       {{"OriginalScan.2d", scanLogText(5)}, {"../evil", "escaped\n"}},
       false,
       -1,
       false},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    const QString path = package(c.name, c.members);
    FWEEditZ2dWindow w(path, main, 0);
    ASSERT_EQ(w.isValid(), c.valid);
    if (c.valid)
    {
      EXPECT_EQ(w.displayMode(), c.mode);
      EXPECT_EQ(w.needsScanProcessing(), c.needsScanProcessing);
      EXPECT_TRUE(QFileInfo::exists(w.settingsPath())) << "settings written at opening";
    }
    // Nothing lands beside the scratch folder.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(w.tempPathName()).absolutePath() + "/evil"));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir.file("evil"))));
  }
}

TEST_F(Z2dWindowTest, OpensInTheMainWindowShowingItsMapUnderItsNameOrTheMapWindowsScan)
{
  const QString path = package("site.z2d", completedMembers(false));
  FWEEditZ2dWindow *w = open(path);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->fileFormat(), FWEFileFormats::ZIPPED_SCAN_FORMAT);
  ASSERT_TRUE(waitFor(
      [&] { return pointsShown(w) > 0 && w->filePathNameOpened() == w->inMapFileName(); }, 10000))
      << pointsShown(w);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("site.z2d"));
  EXPECT_EQ(w->filePathNameToOpen(), w->inMapFileName());
  EXPECT_FALSE(w->canSave()) << "nothing to Save before promotion";
  EXPECT_FALSE(w->isModified());

  // The scan tools follow the active package: one that still needs its
  // scan registered can be started, one that skips registration starts by
  // itself only.
  auto *actions = qobject_cast<FWEActionsMapScan *>(main->actionSet(4));
  ASSERT_NE(actions, nullptr);
  main->activateEditWindow(w);
  flushEvents();
  EXPECT_EQ(actions->scanWindow(), w);
  EXPECT_FALSE(actions->startAction()->isEnabled());
  EXPECT_TRUE(actions->closeAction()->isEnabled());
  FWEEditZ2dWindow *raw = open(package("raw.z2d", {{"OriginalScan.2d", scanLogText(10)}}));
  ASSERT_NE(raw, nullptr);
  main->activateEditWindow(raw);
  flushEvents();
  EXPECT_EQ(actions->scanWindow(), raw);
  EXPECT_TRUE(actions->startAction()->isEnabled());
  EXPECT_EQ(raw->scanFilePathName(), raw->scanPath());
  // The window as a user meets it, kept where the screenshots go.
  const QString shots = QString::fromUtf8(qgetenv("FW_SCAN_SHOTS"));
  if (!shots.isEmpty())
  {
    main->show();
    main->activateEditWindow(w);
    flushEvents();
    main->grab().save(shots + QStringLiteral("/z2d_window.png"));
  }

  // Adopted by a map window: that window's map is the input, and the name
  // says whose scan it is.
  const QString mapPath = QString::fromStdString(dir.write("hall.map", smallMapText(200)));
  auto *top = qobject_cast<FWEEditMapWindow *>(
      main->addEditWindow(mapPath, FWEEditWindow::EditWindowAddAction(0)));
  ASSERT_NE(top, nullptr);
  ASSERT_TRUE(waitFor([&] { return !top->filePathNameOpened().isEmpty(); }, 10000));
  w->setTopLevelEditWindow(top);
  EXPECT_EQ(w->editWindowName(), top->editWindowName() + QStringLiteral(" - Scan"));
  EXPECT_EQ(w->windowTitle(), top->editWindowName() + QStringLiteral(" - Scan"));
  EXPECT_TRUE(w->hasInputMap());
  EXPECT_EQ(w->inMapFileName(), top->filePathNameOpened());
  EXPECT_FALSE(w->canAutoSave());
  w->setTopLevelEditWindow(nullptr);
}

TEST_F(Z2dWindowTest, PreviewsWithoutRegisteringWhenItHasAConfigurationElseShowsTheCompletedScan)
{
  for (bool withConfig : {true, false})
  {
    SCOPED_TRACE(withConfig);
    Members members = completedMembers(true);
    if (withConfig)
      members.push_back({"KestrixConfig.txt", "Section Motion\nMaxSpeed 750\n"});
    const QString path = package(withConfig ? "cfg.z2d" : "nocfg.z2d", members);
    QSignalSpy requests(scanner, &FWEMapScanner::requestInProgressChanged);
    FWEEditZ2dWindow *w = open(path);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->displayMode(), int(FWEEditScanWindow::PREVIEWING_MAP));
    EXPECT_EQ(w->filePathNameToOpen(), w->outMapPath()) << "Map.map is shown";
    if (withConfig)
    {
      ASSERT_TRUE(waitFor([&] { return scanner->scanWindow() == w; }, 10000));
      flushEvents();
      EXPECT_EQ(w->displayMode(), int(FWEEditScanWindow::PREVIEWING_MAP));
      EXPECT_FALSE(w->isNeedsRegistering());
      EXPECT_TRUE(waitFor(
          [&] { return pointsShown(w) > 0 && w->filePathNameOpened() == w->outMapPath(); }, 10000));
    }
    else
    {
      ASSERT_TRUE(waitFor(
          [&] { return w->displayMode() == int(FWEEditScanWindow::SHOWING_COMPLETED_SCAN); },
          10000));
      EXPECT_NE(scanner->scanWindow(), w);
    }
    for (const QList<QVariant> &r : requests)
      EXPECT_NE(r.at(0).toInt(), int(FWEMapScanner::MAKE_MAP_REQUEST)) << "nothing registered";
    scanner->closeScan();
    w->close();
    flushEvents();
  }
}

TEST_F(Z2dWindowTest, SavingKeepsEveryMemberAndSuffixAndAFailedSaveKeepsTheOldPackage)
{
  // Snapshots as the camera stored them, in their own small archive.
  const std::string snapshotsZip = dir.file("snapshots_src.zip");
  writeStoredZip(snapshotsZip,
                 {{"snapshot_1.000.jpg", "jpegbytes1"}, {"snapshot_2.000.jpg", "jpeg2"}});
  const QByteArray snapshots = z2dFileBytes(QString::fromStdString(snapshotsZip));
  const Members members = {{"z2dManifest.txt", "Suffixes: 2 _a _b\n"},
                           {"OriginalScan.2d", scanLogText(10)},
                           {"OriginalKestrixConfig.txt", "Section Motion\nMaxSpeed 700\n"},
                           {"notes.txt", "kept as it is\n"},
                           {"snapshots.zip", snapshots.toStdString()}};
  const QString path = package("keep.z2d", members);
  FWEEditZ2dWindow *w = open(path);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->suffixes(), (std::vector<std::string>{"_a", "_b"}));
  EXPECT_TRUE(w->hasConfiguration());
  EXPECT_EQ(w->configFileName(), KxQ::joinPath(w->tempPathName(), "KestrixConfig.txt"));
  EXPECT_EQ(z2dFileBytes(w->configFileName()), QByteArray("Section Motion\nMaxSpeed 700\n"));
  EXPECT_EQ(w->snapshotDir(0), KxQ::joinPath(w->tempPathName(), "snapshots") + "/");

  // Onto its own file: no question; the package comes back whole.
  EXPECT_FALSE(w->isOverwriteCheckNeeded(path, QString()));
  EXPECT_TRUE(w->isOverwriteCheckNeeded(QString::fromStdString(dir.file("other.z2d")), QString()));
  w->setPackageModified(true);
  w->save();
  EXPECT_FALSE(w->isPackageModified());
  auto saved = z2dMembersOf(path);
  for (const auto &m : members)
  {
    if (m.first != "z2dManifest.txt")
    {
      EXPECT_EQ(saved[m.first], m.second) << m.first;
    }
  }
  EXPECT_EQ(saved["KestrixConfig.txt"], "Section Motion\nMaxSpeed 700\n");
  EXPECT_NE(saved["ScannerSettings.ini"].find("isAutoStart"), std::string::npos);
  EXPECT_EQ(saved.count("snapshots/snapshot_1.000.jpg"), 0u);
  EXPECT_EQ(saved["z2dManifest.txt"].find("Suffixes: 2"), 0u);
  EXPECT_TRUE(
      QDir(QString::fromStdString(dir.dir()))
          .entryList(QStringList() << QStringLiteral(".keep.z2d.*"), QDir::Hidden | QDir::Files)
          .isEmpty());

  // An analysed snapshot makes a new snapshot archive with it.
  w->unpackSnapshots();
  ASSERT_TRUE(QFileInfo::exists(w->snapshotDir(0) + "snapshot_2.000.jpg"));
  const QString copy = QString::fromStdString(dir.file("copy.z2d"));
  QFile(w->snapshotDir(0) + "analyzed_2.000.jpg").open(QIODevice::WriteOnly);
  ASSERT_TRUE(w->saveZ2dFile(copy.toUtf8().constData()));
  const QString inner = QString::fromStdString(dir.file("inner.zip"));
  {
    QFile f(inner);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(z2dMembersOf(copy)["snapshots.zip"]));
  }
  auto innerMembers = z2dMembersOf(inner);
  EXPECT_EQ(innerMembers.size(), 3u);
  EXPECT_EQ(innerMembers.count("analyzed_2.000.jpg"), 1u);

  // Opened again: every member and the suffixes still there.
  FWEEditZ2dWindow again(copy, main, 0);
  ASSERT_TRUE(again.isValid());
  EXPECT_EQ(again.suffixes(), (std::vector<std::string>{"_a", "_b"}));
  EXPECT_EQ(z2dFileBytes(KxQ::joinPath(again.tempPathName(), "notes.txt")),
            QByteArray("kept as it is\n"));

  // A folder that cannot be written: the save fails, says so, and the old
  // package and the modified mark stay.
  const QString lockedDir = QString::fromStdString(dir.file("locked"));
  ASSERT_TRUE(QDir().mkpath(lockedDir));
  const QString locked = lockedDir + "/locked.z2d";
  ASSERT_TRUE(QFile::copy(path, locked));
  FWEEditZ2dWindow *lw = open(locked);
  ASSERT_NE(lw, nullptr);
  const QByteArray before = z2dFileBytes(locked);
  ASSERT_EQ(::chmod(lockedDir.toUtf8().constData(), 0555), 0);
  QString boxText;
  kxqtest::whenModal<QMessageBox>(
      [&](QMessageBox *box)
      {
        boxText = box->text();
        box->accept();
      });
  lw->setPackageModified(true);
  {
    fwtest::Unprivileged user;
    lw->save();
  }
  ::chmod(lockedDir.toUtf8().constData(), 0755);
  EXPECT_EQ(boxText, QStringLiteral("An error occurred while saving %1").arg(locked));
  EXPECT_EQ(z2dFileBytes(locked), before);
  EXPECT_TRUE(lw->isPackageModified());
  EXPECT_TRUE(lw->isModified());
}

TEST_F(Z2dWindowTest, ScanSettingsChangedWhileItIsProcessedGoIntoThePackageOnly)
{
  FWEEditZ2dWindow *w = open(package("prefs.z2d", {{"OriginalScan.2d", scanLogText(10)}}));
  ASSERT_NE(w, nullptr);
  // The first open timeout ends the window's own settings push.
  w->openTimer()->stop();
  w->handleOpenTimeout();
  flushEvents();
  auto storedMaxRange = [&]
  {
    QSettings s(w->settingsPath(), QSettings::IniFormat);
    return s.value(QStringLiteral("maxRange2")).toDouble();
  };
  FWEMapScannerUserPrefs *prefs = scanner->userPrefs();
  const double start = prefs->getMaxRange();

  // Another window is processed: nothing changes in the package.
  QWidget other;
  new QVBoxLayout(&other);
  const QString otherLog = QString::fromStdString(dir.write("other.2d", scanLogText(10)));
  ASSERT_TRUE(scanner->initScan(otherLog, &other));
  prefs->setMaxRange(start + 1000);
  flushEvents();
  EXPECT_FALSE(w->isPackageModified());
  EXPECT_DOUBLE_EQ(storedMaxRange(), start);
  // Saved meanwhile, the package keeps its own settings.
  const QString copy = QString::fromStdString(dir.file("prefs_copy.z2d"));
  ASSERT_TRUE(w->saveZ2dFile(copy.toUtf8().constData()));
  EXPECT_DOUBLE_EQ(storedMaxRange(), start);
  scanner->closeScan();

  // The package is processed: the change goes into its settings file.
  ASSERT_TRUE(scanner->initScan(w->scanFilePathName(), w));
  EXPECT_DOUBLE_EQ(prefs->getMaxRange(), start) << "processed with the package's settings";
  prefs->setMaxRange(start + 2000);
  flushEvents();
  EXPECT_TRUE(w->isPackageModified());
  EXPECT_DOUBLE_EQ(storedMaxRange(), start + 2000);
  EXPECT_DOUBLE_EQ(w->packageSettings()->getMaxRange(), start + 2000);
  scanner->closeScan();
}

// The map window's file is replaced in one step: a copy that fails leaves
// it whole and tells the user why; a ".bak" beside it is the user's own and
// stays as it is.
TEST_F(Z2dWindowTest, NestedPromotionReplacesTheMapWindowsFileKeepingItOnFailure)
{
  const QString mapPath = QString::fromStdString(dir.write("outer.map", smallMapText(200)));
  auto *top = qobject_cast<FWEEditMapWindow *>(
      main->addEditWindow(mapPath, FWEEditWindow::EditWindowAddAction(0)));
  ASSERT_NE(top, nullptr);
  ASSERT_TRUE(waitFor([&] { return !top->filePathNameOpened().isEmpty(); }, 10000));
  const QString target = top->filePathNameOpened();
  const QString backup = target + QStringLiteral(".bak");
  const QByteArray original = z2dFileBytes(target);
  FWEEditZ2dWindow *w =
      FWEEditZ2dWindow::createNested(package("nested.z2d", completedMembers(true)), top);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->inMapFileName(), target);
  const QString result = QString::fromStdString(dir.write("result.map", smallMapText(400)));
  const QByteArray promoted = z2dFileBytes(result);
  auto failed = [&](int error)
  {
    return QStringLiteral("An error occurred while attempting to save %1.\n\n%2")
        .arg(QFileInfo(target).fileName(), QString::fromLocal8Bit(std::strerror(error)));
  };

  const struct
  {
    const char *name;
    bool targetExists, sourceExists, fillDisk;
    QByteArray expected;
    QString message;
  } cases[] = {
      {"the source is missing", true, false, false, original, failed(ENOENT)},
      {"the disk fills up", true, true, true, original, failed(EFBIG)},
      {"promoted", true, true, false, promoted, QString()},
      {"no target yet", false, true, false, promoted, QString()},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    QFile::remove(target);
    if (c.targetExists)
    {
      QFile f(target);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(original);
    }
    {
      QFile mine(backup);
      ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
      mine.write("the user's own\n");
    }
    kxqtest::BoxAnswerer told(QStringLiteral("OK"));
    {
      std::unique_ptr<fwtest::FileSizeLimit> limit;
      if (c.fillDisk)
        limit.reset(new fwtest::FileSizeLimit(unsigned(promoted.size() / 2)));
      w->promoteToMap(c.sourceExists ? result : QString::fromStdString(dir.file("missing.map")));
    }
    if (!c.message.isEmpty())
    {
      EXPECT_TRUE(waitFor([&] { return !told.texts.isEmpty(); }, 10000));
    }
    flushEvents();
    EXPECT_EQ(c.message.isEmpty() ? QStringList() : QStringList{c.message}, told.texts);
    EXPECT_EQ(z2dFileBytes(target), c.expected);
    EXPECT_EQ(QByteArray("the user's own\n"), z2dFileBytes(backup));
    EXPECT_TRUE(QDir(QFileInfo(target).path())
                    .entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
  }
  delete w;
}

TEST_F(Z2dWindowTest, OpenTimerWithoutBatchStopsAndTheBusyMessageShowsOnce)
{
  // Kind 2 with no batch in progress: nothing, not even a new timer.
  FWEEditZ2dWindow later(package("later.z2d", completedMembers(false)), main, 2);
  ASSERT_TRUE(later.isValid());
  later.handleOpenTimeout();
  EXPECT_FALSE(later.openTimer()->isActive());
  EXPECT_NE(scanner->scanWindow(), &later);

  // Another scan is busy: one message, then only the 1000 ms re-arm.
  QWidget other;
  new QVBoxLayout(&other);
  const QString otherLog = QString::fromStdString(dir.write("busy.2d", scanLogText(10)));
  ASSERT_TRUE(scanner->initScan(otherLog, &other));
  KxQOptionalMessageBox::setShowMessage(QStringLiteral("/scanBusy"), true);
  FWEEditZ2dWindow waiting(package("wait.z2d", completedMembers(false)), main, 0);
  ASSERT_TRUE(waiting.isValid());
  int boxes = 0;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout,
                   [&]
                   {
                     if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                     {
                       ++boxes;
                       box->accept();
                     }
                   });
  closer.start(10);
  for (int i = 0; i < 3; ++i)
  {
    waiting.handleOpenTimeout();
    flushEvents();
    EXPECT_TRUE(waiting.openTimer()->isActive());
    EXPECT_EQ(waiting.openTimer()->interval(), 1000);
  }
  EXPECT_EQ(boxes, 1);
  EXPECT_TRUE(waiting.isBusyMessageShown());
  KxQOptionalMessageBox::setShowMessage(QStringLiteral("/scanBusy"), false);
  scanner->closeScan();
}
/// While it lives, the end of every local configuration's load is held
/// back (the file is read on its thread, but the configuration does not
/// hear it) until release(), which delivers each as it came.
class ConfigLoadEndHold : public QObject
{
public:
  ConfigLoadEndHold() { QCoreApplication::instance()->installEventFilter(this); }
  ~ConfigLoadEndHold() override
  {
    QCoreApplication::instance()->removeEventFilter(this);
    release();
  }
  bool isHolding() const { return !myHeld.isEmpty(); }
  /// The configurations whose end was held.
  QList<QPointer<QObject>> held() const
  {
    QList<QPointer<QObject>> configs;
    for (const Held &h : myHeld)
      configs << h.config;
    return configs;
  }
  void release()
  {
    myIsReleased = true;
    for (const Held &h : myHeld)
      if (!h.config.isNull())
        QCoreApplication::postEvent(
            h.config.data(),
            new KxQEmitSignalEvent(KxQConfigData::LOAD_FROM_FILE_COMPLETE_CODE,
                                   new QVariant(h.isSuccess), new QVariant(h.info)));
    myHeld.clear();
  }
  bool eventFilter(QObject *watched, QEvent *event) override
  {
    if (myIsReleased || event->type() != QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE) ||
        qobject_cast<KxQLocalConfigData *>(watched) == nullptr)
      return false;
    auto *signal = dynamic_cast<KxQEmitSignalEvent *>(event);
    if (signal == nullptr || signal->mySignalCode != KxQConfigData::LOAD_FROM_FILE_COMPLETE_CODE)
      return false;
    myHeld.append({watched, signal->myArg1 != nullptr && signal->myArg1->toBool(),
                   signal->myArg2 != nullptr ? signal->myArg2->toString() : QString()});
    return true;
  }

private:
  struct Held
  {
    QPointer<QObject> config;
    bool isSuccess;
    QString info;
  };
  QList<Held> myHeld;
  bool myIsReleased = false;
};

// A quit while the package's configuration loads ends the window's wait
// for it, and the quit goes on at once (the user gives it up at a modified
// map's question), not after the wait's own limit: the quit's bound never
// runs out. The load's end, held until then, comes later: to the window,
// which makes the package's processor from it, or after the window went,
// which it no longer reaches.
TEST_F(Z2dWindowTest, AQuitEndsTheWaitForTheConfigurationWhoseLaterEndIsSafe)
{
  for (bool isWindowKept : {true, false})
  {
    SCOPED_TRACE(isWindowKept);
    QPointer<FWEEditMapWindow> doc = qobject_cast<FWEEditMapWindow *>(main->addNewEditWindow());
    ASSERT_FALSE(doc.isNull());
    doc->undoStack()->push(new FWECommand(QStringLiteral("Edit"), FWECommand::MAP_DATA));
    // Whatever comes, the map closes unasked at the end.
    const struct Unmodified
    {
      QPointer<FWEEditMapWindow> map;
      ~Unmodified()
      {
        if (!map.isNull())
          map->undoStack()->setClean();
      }
    } unmodified{doc};
    // A scan with ceiling lights: the preview waits for the package's
    // configuration, which its light processing needs.
    Members members = completedMembers(true);
    std::string lightScan = scanLogText(20);
    const std::string marker = "LaserOdometryLog\n";
    ASSERT_EQ(0u, lightScan.find(marker));
    lightScan.insert(marker.size(), "locationTypes: robotLight\n");
    members[0].second = lightScan;
    members.push_back({"KestrixConfig.txt", "Section Motion\nMaxSpeed 750\n"});
    const QString path = package(isWindowKept ? "kept.z2d" : "gone.z2d", members);
    ConfigLoadEndHold hold;
    QPointer<FWEEditZ2dWindow> w;
    bool isQuitAsked = false;
    int boundsRunOut = 0;
    QString asked;
    QTimer poll;
    QObject::connect(
        &poll, &QTimer::timeout,
        [&]
        {
          if (!isQuitAsked)
          {
            // Inside the wait: the file is read, its end held.
            w = qobject_cast<FWEEditZ2dWindow *>(scanner->scanWindow());
            if (w.isNull() || !w->isLoadingPackageConfig() || !hold.isHolding())
              return;
            isQuitAsked = true;
            main->activateEditWindow(doc);
            FWEMainWindow::quitRequested();
            if (auto *bound = main->findChild<QTimer *>(QStringLiteral("shutdownTimer")))
              QObject::connect(bound, &QTimer::timeout, &poll, [&] { ++boundsRunOut; });
            return;
          }
          auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
          if (box != nullptr && box->isVisible() && asked.isEmpty())
          {
            asked = box->text();
            box->button(QMessageBox::Cancel)->click();
          }
        });
    poll.start(10);
    ASSERT_NE(open(path), nullptr);
    ASSERT_TRUE(waitFor([&] { return !asked.isEmpty() && !main->isQuitRequested(); }, 40000))
        << "the quit never came to the map's question";
    poll.stop();
    EXPECT_EQ(0, boundsRunOut) << "the quit waited for the configuration";
    EXPECT_EQ(QStringLiteral("Save changes to %1?").arg(doc->editWindowName()), asked);
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->isLoadingPackageConfig());
    EXPECT_EQ(nullptr, w->extraProcessor());
    const QList<QPointer<QObject>> configs = hold.held();
    ASSERT_EQ(1, configs.size());
    if (isWindowKept)
    {
      hold.release();
      EXPECT_TRUE(
          waitFor([&] { return !w->isLoadingPackageConfig() && w->extraProcessor() != nullptr; }))
          << "the load's late end did not reach the window";
      scanner->closeScan();
      w->close();
    }
    else
    {
      scanner->closeScan();
      w->close();
      ASSERT_TRUE(waitFor([&] { return w.isNull(); }));
      hold.release();
      // The configuration went with its last listener, its end unheard.
      EXPECT_TRUE(waitFor([&] { return configs.first().isNull(); }));
    }
    flushEvents();
    doc->undoStack()->setClean();
    doc->close();
    flushEvents();
  }
}

} // namespace z2dwindowtest
