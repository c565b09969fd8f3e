// File formats, file history and the start-up steps of the application.
#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEFileHistoryUserPrefs.h"
#include "FWECore/FWEQuitSignalNotifier.h"
#include "FWECore/FWEditorMain.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQUserPrefs.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(FWEFileFormatsTest, LookupsFollowTheTableExactly)
{
  FWEFileFormats *f = FWEFileFormats::getIt();
  EXPECT_EQ(f, FWEFileFormats::getIt());
  EXPECT_EQ(".map", f->extension("Map"));
  EXPECT_EQ(".zmp", f->extension("Map Package"));
  EXPECT_EQ(".z2d", f->extension("Scan Package"));
  EXPECT_TRUE(f->extension("Fleet").isNull());
  EXPECT_EQ("Map (*.map)", f->filter("Map"));
  EXPECT_EQ("Scan", f->formatForExtension(".2d"));
  EXPECT_TRUE(f->formatForExtension(".MAP").isNull()) << "case-sensitive";
  EXPECT_EQ("JPEG", f->formatForImageFormat("JPEG"));
  EXPECT_EQ(QByteArray("PNG"), f->imageFormat("PNG"));
  EXPECT_TRUE(f->imageFormat("Map").isNull());
  EXPECT_EQ("*.c2d", f->filterPattern("Corrected Scan (*.c2d)"));
  EXPECT_TRUE(f->filterPattern("AutoCAD Interchange (*.dxf)").isEmpty());
  const QString appName = KxQEnv::getIt()->appName();
  EXPECT_EQ(QStringLiteral("All %1 Files (*.map  *.2d *.zmp *.z2d)").arg(appName),
            f->filter("All Gridsmith Packages"));
  EXPECT_EQ("*.map *.2d *.zmp *.z2d",
            f->filterPattern(f->filter(FWEFileFormats::ALL_PACKAGES_FORMAT)));
  EXPECT_FALSE(f->isImageFormatWritable("Map"));
  EXPECT_TRUE(f->isImageFormatWritable("PNG"));
  EXPECT_EQ("Unknown", FWEFileFormats::toString(0));
  EXPECT_EQ("Unknown", FWEFileFormats::toString(6));
  EXPECT_EQ("MAP_TARGET", FWEFileFormats::toString(FWEFileFormats::MAP_TARGET));
}

TEST(FWEFileFormatsTest, FiltersAndExtensionsCombine)
{
  FWEFileFormats *f = FWEFileFormats::getIt();
  EXPECT_EQ("Map (*.map)", f->joinFilters("Map (*.map)", QString()));
  EXPECT_EQ("Scan (*.2d);;Map (*.map)", f->joinFilters("Map (*.map)", "Scan (*.2d)"));
  EXPECT_EQ("Scan (*.2d)", f->joinFilters(QString(), "Scan (*.2d)"));
  EXPECT_EQ("Scan (*.2d)", f->appendFilter("Nothing", "Scan (*.2d)"));
  EXPECT_EQ("Scan (*.2d);;Map (*.map)", f->appendFilter("Map", "Scan (*.2d)"));

  struct Case
  {
    const char *file;
    const char *format; // null: cut the last extension
    const char *expected;
  } cases[] = {{"a.b.map", "Map", "a.b"},
               {"a.b.map", nullptr, "a.b"},
               {"a.MAP", "Map", "a.MAP"},
               {"noext", nullptr, "noext"},
               {"a.map", "", "a.map"}};
  for (const Case &c : cases)
    EXPECT_EQ(c.expected,
              f->removeExtension(c.file, c.format ? QString::fromLatin1(c.format) : QString()))
        << c.file;
  EXPECT_EQ("scan1.map", f->replaceExtension("scan1.2d", "Map (*.map)", "Scan"));
  EXPECT_EQ("x.map", f->replaceExtension("x.map", "Map (*.map)", "Scan"));
}

TEST(FWEFileFormatsTest, PackagesNeedTheMainWindowPreferences)
{
  FWEFileFormats *f = FWEFileFormats::getIt();
  EXPECT_TRUE(f->isFileFormatSupported("Map"));
  EXPECT_TRUE(f->isFileFormatSupported("Scan"));
  EXPECT_FALSE(f->isFileFormatSupported("Map Package")) << "no main window in this program";
  EXPECT_FALSE(f->isFileFormatSupported("Fleet"));
}

class FWEFileHistoryTest : public ::testing::Test
{
protected:
  void SetUp() override { kxqtest::resetEnv(QStringLiteral("FileHistoryTest")); }
  void TearDown() override
  {
    std::unique_ptr<QSettings> s(KxQEnv::getIt()->createSettings());
    s->clear();
  }
  static std::unique_ptr<QSettings> settings()
  {
    return std::unique_ptr<QSettings>(KxQEnv::getIt()->createSettings());
  }
};

TEST_F(FWEFileHistoryTest, CurrentAndHistoryMostRecentFirstWithGroupsPerFile)
{
  FWEFileHistoryUserPrefs history(false);
  QSignalSpy spy(&history, &KxQUserPrefs::prefsChanged);
  history.setCurrent("/d/A.map");
  history.setCurrent("/d/B.map");
  history.setCurrent("/d/C.map");
  EXPECT_EQ("/d/C.map", history.getCurrent());
  EXPECT_EQ(QStringList({"/d/B.map", "/d/A.map"}), history.getHistory());
  const int emitted = spy.count();
  history.setCurrent("/d/C.map");
  EXPECT_EQ(emitted, spy.count()) << "the current file again changes nothing";

  QObject owner;
  KxQUserPrefs *viewPrefs = new FWEFileHistoryUserPrefs(false, &owner);
  history.setFilePrefs("/d/B.map", viewPrefs);
  EXPECT_EQ(viewPrefs, history.filePrefs("/d/B.map"));
  history.saveState();
  auto s = settings();
  EXPECT_EQ("/d/C.map", s->value("/FileHistory/current").toString());
  EXPECT_TRUE(s->childGroups().contains("FileHistory"));
  s->beginGroup("/FileHistory");
  EXPECT_TRUE(s->childGroups().contains("File_1")) << "B has preferences of its own";
  s->endGroup();

  history.remove("/d/C.map");
  EXPECT_EQ("/d/C.map", history.getCurrent()) << "remove leaves the current file";
  history.remove("/d/A.map");
  EXPECT_EQ(QStringList({"/d/B.map"}), history.getHistory());
}

TEST_F(FWEFileHistoryTest, KeepsTheFiveMostRecent)
{
  FWEFileHistoryUserPrefs history(false);
  for (int i = 0; i < 7; ++i)
    history.setCurrent(QStringLiteral("/f%1.map").arg(i));
  EXPECT_EQ("/f6.map", history.getCurrent());
  EXPECT_EQ(QStringList({"/f5.map", "/f4.map", "/f3.map", "/f2.map", "/f1.map"}),
            history.getHistory());
}

TEST_F(FWEFileHistoryTest, ShrinkingListRemovesOldFileGroups)
{
  {
    FWEFileHistoryUserPrefs history(false);
    for (const char *f : {"/a", "/b", "/c", "/d"})
    {
      history.setCurrent(f);
      history.setFilePrefs(f, new FWEFileHistoryUserPrefs(false, &history));
    }
    history.saveState();
  }
  auto s = settings();
  s->setValue("/FileHistory/File_3/probe", 1);
  s->setValue("/FileHistory/File_5/probe", 1);
  s->sync();
  {
    FWEFileHistoryUserPrefs history(false);
    history.setCurrent("/x");
    history.clearHistory();
    history.saveState();
  }
  s = settings();
  s->beginGroup("/FileHistory");
  const QStringList groups = s->childGroups();
  EXPECT_FALSE(groups.contains("File_1"));
  EXPECT_FALSE(groups.contains("File_3"));
  EXPECT_FALSE(groups.contains("File_5")) << "removed up to and including the maximum count";
}

TEST_F(FWEFileHistoryTest, ReadsTheEarlierLayoutOnce)
{
  {
    auto s = settings();
    s->setValue("/FileHistory/count", 3);
    s->setValue("/FileHistory/File_0/name", "/old/F0.map");
    s->setValue("/FileHistory/File_1/name", "/old/F1.map");
    s->setValue("/FileHistory/File_2/name", "/old/F2.map");
    s->sync();
  }
  FWEFileHistoryUserPrefs history(true);
  EXPECT_EQ("/old/F2.map", history.getCurrent());
  EXPECT_EQ(QStringList({"/old/F1.map", "/old/F0.map"}), history.getHistory());
  EXPECT_NE(nullptr, history.filePrefs("/old/F1.map"));
  history.saveState();
  auto s = settings();
  EXPECT_FALSE(s->contains("/FileHistory/File_2/name")) << "the earlier keys go on saving";
  EXPECT_EQ("/old/F2.map", s->value("/FileHistory/current").toString());
}

TEST(FWEditorMainTest, ApplicationNameFromTheProgramPath)
{
  struct Case
  {
    const char *argv0;
    const char *expected;
  } cases[] = {{"/opt/x/X.exe", "X"},
               {"XDebug.exe", "X"},
               {"Debug.exe", "Gridsmith3"},
               {"/usr/bin/Floorwright", "Floorwright"},
               {"", "Gridsmith3"}};
  for (const Case &c : cases)
    EXPECT_EQ(c.expected, FWEditorMain::applicationName(c.argv0)) << c.argv0;
}

TEST(FWEditorMainTest, CommandLine)
{
  struct Case
  {
    QStringList arguments;
    const char *file;     // null: no file argument
    const char *language; // null: none given
    bool isHelp;
    bool isVersion;
    QStringList unrecognized;
    QStringList unknownOptions;
  } cases[] = {
      {{"app", "plant.map", "-language", "de"}, "plant.map", "de", false, false, {}, {}},
      {{"app", "-language"}, nullptr, nullptr, false, false, {}, {}},
      // Only the first argument can be the file.
      {{"app", "-debugDumpData", "plant.map", "extra"},
       nullptr,
       nullptr,
       false,
       false,
       {"plant.map", "extra"},
       {}},
      {{"app", "-language", "-language", "ja", "-automatedMode"},
       nullptr,
       "ja",
       false,
       false,
       {},
       {}},
      {{"app", "--help"}, nullptr, nullptr, true, false, {}, {}},
      {{"app", "-h"}, nullptr, nullptr, true, false, {}, {}},
      {{"app", "-help"}, nullptr, nullptr, true, false, {}, {}},
      {{"app", "--version"}, nullptr, nullptr, false, true, {}, {}},
      {{"app", "-v"}, nullptr, nullptr, false, true, {}, {}},
      {{"app", "-version"}, nullptr, nullptr, false, true, {}, {}},
      // Comparisons are case-sensitive.
      {{"app", "-H", "--Version"}, nullptr, nullptr, false, false, {}, {"-H", "--Version"}},
      // An unknown option is never the file, wherever it stands.
      {{"app", "--bogus"}, nullptr, nullptr, false, false, {}, {"--bogus"}},
      {{"app", "-"}, nullptr, nullptr, false, false, {}, {"-"}},
      {{"app", "plant.map", "-x", "--help"}, "plant.map", nullptr, true, false, {}, {"-x"}},
      {{"app", "./-plant.map"}, "./-plant.map", nullptr, false, false, {}, {}},
      // What follows "-language" is the language, whatever it is.
      {{"app", "-language", "--help"}, nullptr, "--help", false, false, {}, {}},
      // The toolkit's own options are passed over, with their values.
      {{"app", "-style", "fusion", "-platform", "xcb", "--reverse", "-stylesheet=a.qss"},
       nullptr,
       nullptr,
       false,
       false,
       {},
       {}},
      {{"app", "-display", ":1", "plant.map"}, nullptr, nullptr, false, false, {"plant.map"}, {}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    kxqtest::MessageCapture capture;
    const FWEditorMain::CommandLine line = FWEditorMain::parseCommandLine(c.arguments);
    EXPECT_TRUE(capture.messages.isEmpty()) << "nothing before the log is open";
    if (c.file == nullptr)
      EXPECT_TRUE(line.fileArgument.isNull());
    else
      EXPECT_EQ(c.file, line.fileArgument);
    if (c.language == nullptr)
      EXPECT_TRUE(line.language.isNull());
    else
      EXPECT_EQ(c.language, line.language);
    EXPECT_EQ(c.isHelp, line.isHelp);
    EXPECT_EQ(c.isVersion, line.isVersion);
    EXPECT_EQ(c.unrecognized, line.unrecognized);
    EXPECT_EQ(c.unknownOptions, line.unknownOptions);
  }
  auto line = FWEditorMain::parseCommandLine({"app", "-debugDumpData", "-automatedMode"});
  EXPECT_TRUE(line.isDebugDumpData);
  EXPECT_TRUE(line.isAutomatedMode);
  const QString usage = FWEditorMain::usageText("Floorwright");
  EXPECT_TRUE(usage.startsWith("Usage: Floorwright [FILE]"));
  // The usage names every spelling that only prints.
  for (const char *option : {"-help", "-h", "--help", "-version", "-v", "--version"})
    EXPECT_TRUE(usage.contains(QRegularExpression(QString("[ ,]%1[ ,]").arg(option)))) << option;
  line = FWEditorMain::parseCommandLine({"app", "--bogus", "-q"});
  EXPECT_EQ("Floorwright: unrecognized command line option --bogus\n"
            "Floorwright: unrecognized command line option -q\n" +
                usage,
            FWEditorMain::unknownOptionsText(line, "Floorwright"));
}

TEST(FWEditorMainTest, EachCommandLineErrorIsOneLineOnTheTerminalAndInTheLog)
{
  QTemporaryDir dir;
  const QString existing = dir.filePath("plant.map");
  QFile(existing).open(QIODevice::WriteOnly);
  const QString missing = dir.filePath("gone.map");
  struct Case
  {
    QStringList arguments;
    QStringList lines; // on the terminal, and each once in the log
    QString opened;
  } cases[] = {
      {{"app", existing, "extra"}, {"app: unrecognized command line option extra"}, existing},
      // Opened all the same: the main window shows File > Open's box about it.
      {{"app", missing}, {QString("app: the file %1 does not exist").arg(missing)}, missing},
      {{"app", "-language", "de", "x", "y"},
       {"app: unrecognized command line option x", "app: unrecognized command line option y"},
       QString()},
      {{"app", "-language", "de"}, {}, QString()},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    char *buffer = nullptr;
    size_t size = 0;
    FILE *terminal = open_memstream(&buffer, &size);
    ASSERT_NE(nullptr, terminal);
    kxqtest::MessageCapture capture;
    const FWEditorMain::CommandLine line = FWEditorMain::parseCommandLine(c.arguments);
    FWEditorMain::reportCommandLine(line, "app", terminal);
    EXPECT_EQ(c.opened, FWEditorMain::fileToOpen(line, "app", terminal));
    std::fclose(terminal);
    const QString printed = QString::fromLocal8Bit(buffer, int(size));
    std::free(buffer);
    EXPECT_EQ(c.lines.isEmpty() ? QString() : c.lines.join('\n') + '\n', printed);
    for (const QString &text : c.lines)
      EXPECT_EQ(1, capture.count(text)) << text.toStdString();
    if (line.language == "de")
    {
      EXPECT_EQ(1, capture.count("FWEditorMain detected command line language: \"de\""));
    }
  }
}

TEST(FWEQuitSignalNotifierTest, TermAndIntAskToQuitOnTheGuiThread)
{
  struct sigaction before;
  ASSERT_EQ(0, ::sigaction(SIGTERM, nullptr, &before));
  {
    FWEQuitSignalNotifier notifier;
    ASSERT_TRUE(notifier.isActive());
    QList<int> requests;
    QObject::connect(&notifier, &FWEQuitSignalNotifier::quitRequested,
                     [&](int sig)
                     {
                       EXPECT_EQ(QCoreApplication::instance()->thread(), QThread::currentThread());
                       requests << sig;
                     });
    // A signal during the start-up waits until the notifier listens.
    ASSERT_EQ(0, ::raise(SIGTERM));
    kxqtest::flushEvents();
    EXPECT_TRUE(requests.isEmpty());
    notifier.listen();
    ASSERT_TRUE(kxqtest::waitFor([&] { return requests.size() == 1; }));
    ASSERT_EQ(0, ::raise(SIGINT));
    ASSERT_TRUE(kxqtest::waitFor([&] { return requests.size() == 2; }));
    EXPECT_EQ(QList<int>({SIGTERM, SIGINT}), requests);

    FWEQuitSignalNotifier second;
    EXPECT_FALSE(second.isActive()) << "one notifier has the signals";
  }
  struct sigaction after;
  ASSERT_EQ(0, ::sigaction(SIGTERM, nullptr, &after));
  EXPECT_EQ(before.sa_handler, after.sa_handler) << "the earlier handling is back";
}

TEST(FWEditorMainTest, LanguageFallsBackToLocalThenEnglish)
{
  kxqtest::MessageCapture capture;
  EXPECT_EQ("de", FWEditorMain::localLanguage("de_DE"));
  EXPECT_TRUE(FWEditorMain::localLanguage("d").isNull());
  EXPECT_EQ("fr", FWEditorMain::chooseLanguage("fr", "de"));
  EXPECT_EQ("de", FWEditorMain::chooseLanguage("xx", "de"));
  EXPECT_TRUE(capture.contains("xx: invalid language code"));
  capture.messages.clear();
  EXPECT_EQ("en", FWEditorMain::chooseLanguage(QString(), QString()));
  EXPECT_TRUE(capture.messages.filter("invalid language code").isEmpty())
      << "empty codes are refused quietly";
  EXPECT_TRUE(FWEditorMain::isSupportedLanguage("zh_TW"));
  EXPECT_FALSE(FWEditorMain::isSupportedLanguage("zh_tw"));
}

TEST(FWEditorMainTest, TempFolderIsPrivateToTheUser)
{
  const QString folder = FWEditorMain::makeTempFolder("FWEditorMainTest");
  ASSERT_FALSE(folder.isEmpty());
  struct stat st;
  ASSERT_EQ(0, ::lstat(QFile::encodeName(folder).constData(), &st));
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(::geteuid(), st.st_uid);
  EXPECT_EQ(0700u, st.st_mode & 0777u);
  EXPECT_FALSE(folder.startsWith(QDir::tempPath() + "/FWEditorMainTest"))
      << "not the shared, predictable folder";
  EXPECT_EQ(folder, FWEditorMain::makeTempFolder("FWEditorMainTest")) << "made once, reused";

  // A folder of that name that others can enter is refused.
  ASSERT_EQ(0, ::chmod(QFile::encodeName(folder).constData(), 0755));
  EXPECT_TRUE(FWEditorMain::makeTempFolder("FWEditorMainTest").isEmpty());
  QDir(folder).removeRecursively();
}

TEST(FWEditorMainTest, CrashFileNames)
{
  EXPECT_EQ("/t/FloorwrightErrorReport.txt",
            FWEditorMain::crashReportFileName("/t", "Floorwright", false));
  EXPECT_EQ("/t/FloorwrightErrorDump_4_7_7.dmp",
            FWEditorMain::crashDumpFileName("/t", "Floorwright", "4.7.7", false));
  EXPECT_TRUE(QRegExp("/t/FloorwrightErrorDump_4_7_7_\\d{8}_\\d{6}\\.dmp")
                  .exactMatch(FWEditorMain::crashDumpFileName("/t", "Floorwright", "4.7.7", true)));
}

TEST(FWEditorMainTest, WindowTitleAndIconFolder)
{
  EXPECT_EQ("Floorwright", FWEditorMain::windowTitle("Floorwright", false));
  EXPECT_EQ("Floorwright (internal)", FWEditorMain::windowTitle("Floorwright", true));
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("bin/icons/default"));
  ASSERT_TRUE(QDir(dir.path()).mkpath("icons/default"));
  EXPECT_EQ(QDir::cleanPath(dir.path() + "/icons/default") + "/",
            FWEditorMain::findIconFolder(dir.path() + "/bin"))
      << "../icons/default comes first";
  QTemporaryDir empty;
  EXPECT_TRUE(FWEditorMain::findIconFolder(empty.path()).isEmpty());
}

class FWEditorMainMigrationTest : public ::testing::Test
{
protected:
  void SetUp() override { kxqtest::resetEnv(QStringLiteral("MigrationTest")); }
  void TearDown() override
  {
    for (const QString &org : {QStringLiteral("Quorvane"), QStringLiteral("Brennic Technology"),
                               QStringLiteral("Zephyrtron"), QStringLiteral("Halvetic")})
      QSettings(org, "MigrationTest").clear();
    KxQUserPrefs::setImportOrganization(QString());
  }
  static void seed(const QString &org)
  {
    QSettings s(org, "MigrationTest");
    s.setValue("/MainWindow/Dimensions/Width", 800);
    s.sync();
  }
};

TEST_F(FWEditorMainMigrationTest, ImportsOnlyTheFirstEarlierOrganisation)
{
  seed("Zephyrtron");
  seed("Halvetic");
  EXPECT_EQ("Zephyrtron", FWEditorMain::migrateSettings("MigrationTest"));
  EXPECT_TRUE(KxQUserPrefs::isImportingSettings());
  EXPECT_EQ("Zephyrtron", KxQUserPrefs::importOrganization());
}

TEST_F(FWEditorMainMigrationTest, NothingProbedOnceTheCurrentSettingsHaveAWindow)
{
  seed("Brennic Technology");
  {
    QSettings s("Quorvane", "MigrationTest");
    s.setValue("/MainWindow/Dimensions/x", 10);
    s.sync();
  }
  EXPECT_TRUE(FWEditorMain::migrateSettings("MigrationTest").isEmpty());
  EXPECT_FALSE(KxQUserPrefs::isImportingSettings());
}
