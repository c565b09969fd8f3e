// Preference groups written to and read back from the settings store (which
// the test main puts under a temporary XDG_CONFIG_HOME).

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/DerivedSettings.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQLogUserPrefs.h"
#include "KxQCore/KxQStringHistoryUserPrefs.h"
#include "KxQCore/KxQUserNameUserPrefs.h"
#include "KxQGui/KxQMainWindowUserPrefs.h"
#include "KxQGui/KxQWidgetUserPrefs.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopWidget>
#include <QDir>
#include <QSet>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <QThread>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using kxqtest::flushEvents;

namespace
{
class KxQUserPrefsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv();
    KxQEnv::getIt()->setOrganization("Quorvane");
    KxQEnv::getIt()->setAppName(QString("SettingsTest%1").arg(ourRun++));
  }
  void TearDown() override
  {
    KxQUserPrefs::setImportOrganization(QString());
    flushEvents();
    kxqtest::resetEnv();
  }

  // Every value saved so far, as the store holds it.
  std::unique_ptr<QSettings> store(const QString &organization = "Quorvane")
  {
    flushEvents();
    return std::unique_ptr<QSettings>(new QSettings(QSettings::NativeFormat, QSettings::UserScope,
                                                    organization, KxQEnv::getIt()->appName()));
  }

  static int ourRun;
};

int KxQUserPrefsTest::ourRun = 0;

// Reads an older layout from a legacy group when its own group is empty.
class LegacyPrefs : public KxQStringHistoryUserPrefs
{
public:
  explicit LegacyPrefs(const QString &legacy)
      : KxQStringHistoryUserPrefs("/New", false), myLegacy(legacy)
  {
  }
  bool containsState(QSettings *settings) override { return settings->contains("current"); }
  QString legacyGroupName() override { return myLegacy; }
  void doReadLegacyState(QSettings *settings) override
  {
    setCurrent(settings->value("/oldName").toString());
  }
  QString myLegacy;
};
} // namespace

TEST_F(KxQUserPrefsTest, StoreLivesUnderTemporaryConfigHomeAndOrganisation)
{
  const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
  ASSERT_FALSE(configHome.isEmpty());
  std::unique_ptr<QSettings> settings(KxQEnv::getIt()->createSettings());
  EXPECT_TRUE(settings->fileName().startsWith(configHome + "/Quorvane/"))
      << settings->fileName().toStdString();

  KxQEnv::getIt()->setAppName(QString());
  std::unique_ptr<QSettings> unnamed(KxQEnv::getIt()->createSettings());
  EXPECT_EQ(QString("KestrixQt"), unnamed->applicationName());
}

TEST_F(KxQUserPrefsTest, StringHistoryGroupRoundTrip)
{
  {
    KxQStringHistoryUserPrefs prefs("/Servers", false);
    prefs.setCurrent("c");
    prefs.setCurrent("b");
    prefs.setCurrent("a");
    EXPECT_EQ(QStringList({"b", "c"}), prefs.getHistory());
    prefs.saveState();
  }
  auto settings = store();
  EXPECT_EQ(QString("a"), settings->value("Servers/current").toString());
  EXPECT_EQ(2, settings->value("Servers/History/count").toInt());
  EXPECT_EQ(5, settings->value("Servers/History/maxCount").toInt());
  EXPECT_EQ(QString("b"), settings->value("Servers/History/history_0").toString());
  EXPECT_EQ(QString("c"), settings->value("Servers/History/history_1").toString());

  KxQStringHistoryUserPrefs read("/Servers", true);
  EXPECT_EQ(QString("a"), read.getCurrent());
  EXPECT_EQ(QStringList({"b", "c"}), read.getHistory());
}

namespace
{
/// The threads that wrote a store of the recording format.
std::mutex ourWritersMutex;
std::vector<QThread *> ourWriters;

bool readRecorded(QIODevice &device, QSettings::SettingsMap &map)
{
  for (const QByteArray &line : device.readAll().split('\n'))
  {
    const int equals = line.indexOf('=');
    if (equals > 0)
      map.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
  }
  return true;
}

bool writeRecorded(QIODevice &device, const QSettings::SettingsMap &map)
{
  {
    std::lock_guard<std::mutex> lock(ourWritersMutex);
    ourWriters.push_back(QThread::currentThread());
  }
  for (auto it = map.begin(); it != map.end(); ++it)
    device.write((it.key() + '=' + it.value().toString() + '\n').toUtf8());
  return true;
}
} // namespace

TEST_F(KxQUserPrefsTest, SavesOnTheGuiThreadReachTheDiskFromTheBackgroundWriter)
{
  static const QSettings::Format recorded =
      QSettings::registerFormat("recorded", &readRecorded, &writeRecorded);
  ASSERT_NE(QSettings::InvalidFormat, recorded);
  KxQEnv::getIt()->setSettingsFormat(int(recorded));
  {
    std::lock_guard<std::mutex> lock(ourWritersMutex);
    ourWriters.clear();
  }
  QString fileName;
  {
    std::unique_ptr<QSettings> settings(KxQEnv::getIt()->createSettings());
    fileName = settings->fileName();
  }
  {
    // Two groups saved in one turn: one write.
    KxQStringHistoryUserPrefs servers("/Servers", false);
    servers.setCurrent("server-a");
    servers.saveState();
    KxQStringHistoryUserPrefs maps("/Maps", false);
    maps.setCurrent("plant.map");
    maps.saveState();
  }
  flushEvents();
  KxQUserPrefs::waitForBackgroundSaves();
  {
    std::lock_guard<std::mutex> lock(ourWritersMutex);
    ASSERT_EQ(1u, ourWriters.size());
    EXPECT_NE(QCoreApplication::instance()->thread(), ourWriters.front());
  }
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
  const QByteArray written = file.readAll();
  EXPECT_TRUE(written.contains("Servers/current=server-a")) << written.constData();
  EXPECT_TRUE(written.contains("Maps/current=plant.map")) << written.constData();

  // Read back in this process, as a new store.
  KxQStringHistoryUserPrefs read("/Servers", true);
  EXPECT_EQ(QString("server-a"), read.getCurrent());
  // What was given back to be deleted goes with nothing more to write.
  flushEvents();
  std::lock_guard<std::mutex> lock(ourWritersMutex);
  EXPECT_EQ(1u, ourWriters.size());
}

// A worker's saves beside the GUI thread's: each reaches the store, and the
// worker's touch nothing that only the GUI thread's saves share. Run under
// the thread checker too (scripts/tsan), which sees a shared flag the
// worker would write.
TEST_F(KxQUserPrefsTest, SavesOnAWorkerBesideTheGuiThreadsEachReachTheStore)
{
  const int rounds = 50;
  KxQStringHistoryUserPrefs onGui("/OnGui", false);
  KxQStringHistoryUserPrefs onWorker("/OnWorker", false);
  std::thread worker(
      [&]
      {
        for (int i = 0; i < rounds; ++i)
        {
          onWorker.setCurrent(QString("worker-%1").arg(i));
          onWorker.saveState();
        }
      });
  for (int i = 0; i < rounds; ++i)
  {
    onGui.setCurrent(QString("gui-%1").arg(i));
    onGui.saveState();
  }
  worker.join();
  flushEvents();
  KxQUserPrefs::waitForBackgroundSaves();
  auto settings = store();
  EXPECT_EQ(QString("gui-%1").arg(rounds - 1), settings->value("OnGui/current").toString());
  EXPECT_EQ(QString("worker-%1").arg(rounds - 1), settings->value("OnWorker/current").toString());
}

TEST_F(KxQUserPrefsTest, StringHistoryIsBoundedAndUnique)
{
  KxQStringHistoryUserPrefs prefs("/H", false);
  QSignalSpy spy(&prefs, SIGNAL(prefsChanged()));
  prefs.setCurrent("B");
  prefs.setCurrent("C");
  prefs.setCurrent("A");
  // current A, history (C, B)
  prefs.setCurrent("B");
  EXPECT_EQ(QString("B"), prefs.getCurrent());
  EXPECT_EQ(QStringList({"A", "C"}), prefs.getHistory());
  const int emitted = spy.count();
  prefs.setCurrent("B");
  EXPECT_EQ(emitted, spy.count());
  // Letter case counts.
  prefs.setCurrent("b");
  EXPECT_EQ(QStringList({"B", "A", "C"}), prefs.getHistory());
  prefs.setCurrent("");
  EXPECT_EQ(QStringList({"b", "B", "A", "C"}), prefs.getHistory());

  for (int i = 0; i < 20; ++i)
    prefs.setCurrent(QString("s%1").arg(i));
  EXPECT_EQ(5, prefs.getHistory().size());
  EXPECT_EQ(QString("s18"), prefs.getHistory().first());
  const QStringList history = prefs.getHistory();
  EXPECT_EQ(QSet<QString>(history.begin(), history.end()).size(), history.size());

  prefs.setMaxHistoryCount(2);
  EXPECT_EQ(QStringList({"s18", "s17"}), prefs.getHistory());
  prefs.setMaxHistoryCount(101);
  prefs.setMaxHistoryCount(-1);
  EXPECT_EQ(2, prefs.getMaxHistoryCount());
}

TEST_F(KxQUserPrefsTest, StringHistoryDropsStaleAndEmptyEntries)
{
  {
    KxQStringHistoryUserPrefs prefs("/Files", false);
    for (const char *s : {"1", "2", "3", "4", "5", "6"})
      prefs.setCurrent(s);
    prefs.saveState();
  }
  {
    KxQStringHistoryUserPrefs prefs("/Files", false);
    prefs.setCurrent("x");
    prefs.setCurrent("y");
    prefs.saveState();
  }
  auto settings = store();
  EXPECT_TRUE(settings->contains("Files/History/history_0"));
  EXPECT_FALSE(settings->contains("Files/History/history_1"));
  EXPECT_FALSE(settings->contains("Files/History/history_4"));

  settings->setValue("Files/History/count", 4);
  settings->setValue("Files/History/history_0", "x");
  settings->setValue("Files/History/history_1", "");
  settings->setValue("Files/History/history_2", "x");
  settings->setValue("Files/History/history_3", "y");
  settings->sync();
  KxQStringHistoryUserPrefs read("/Files", true);
  EXPECT_EQ(QStringList({"x", "y"}), read.getHistory());
}

TEST_F(KxQUserPrefsTest, UserNamesLogAndGeometryGroupsRoundTrip)
{
  KxQEnv *env = KxQEnv::getIt();
  env->userNameUserPrefs()->setCurrent("operator");
  env->userNameUserPrefs()->saveState();

  {
    KxQLogUserPrefs log(false);
    log.setType(KxLog::File);
    log.setLevel(KxLog::Normal);
    log.setFileName("/tmp/x/log.txt");
    log.setAppendDateTime(true);
    log.setDaysToSaveAppended(3);
    log.setSaveBackup(false);
    log.setTraceCommands(true);
    log.saveState();
  }
  {
    KxQWidgetUserPrefs widget("MapWindow", false);
    widget.setX(10);
    widget.setY(20);
    widget.setWidth(300);
    widget.setHeight(200);
    widget.saveState();
    KxQDialogUserPrefs dialog("FindDialog", false);
    dialog.setX(30);
    dialog.setWidth(250);
    dialog.setHeight(150);
    dialog.saveState();
  }

  auto settings = store();
  EXPECT_EQ(QString("operator"), settings->value("Users/current").toString());
  EXPECT_EQ(QString("File"), settings->value("Logging/type").toString());
  EXPECT_EQ(QString("Normal"), settings->value("Logging/level").toString());
  EXPECT_TRUE(settings->value("Logging/isTraceCmd").toBool());
  EXPECT_EQ(10, settings->value("Widget/MapWindow/Dimensions/x").toInt());
  EXPECT_EQ(300, settings->value("Widget/MapWindow/Dimensions/width").toInt());
  EXPECT_EQ(30, settings->value("Dialog/FindDialog/Dimensions/x").toInt());
  EXPECT_EQ(150, settings->value("Dialog/FindDialog/Dimensions/height").toInt());

  KxQUserNameUserPrefs names(true);
  EXPECT_EQ(QString("operator"), names.getCurrent());
  KxQLogUserPrefs log(true);
  EXPECT_EQ(KxLog::File, log.getType());
  EXPECT_EQ(KxLog::Normal, log.getLevel());
  EXPECT_EQ(QString("/tmp/x/log.txt"), log.getFileName());
  EXPECT_TRUE(log.isAppendDateTime());
  EXPECT_EQ(3, log.getDaysToSaveAppended());
  EXPECT_FALSE(log.isSaveBackup());
  EXPECT_TRUE(log.isTraceCommands());
  KxQWidgetUserPrefs widget("MapWindow", true);
  EXPECT_EQ(10, widget.getX());
  EXPECT_EQ(20, widget.getY());
  EXPECT_EQ(300, widget.getWidth());
  EXPECT_EQ(200, widget.getHeight());
  KxQDialogUserPrefs dialog("FindDialog", true);
  EXPECT_EQ(30, dialog.getX());
  EXPECT_EQ(250, dialog.getWidth());
}

TEST_F(KxQUserPrefsTest, LogPreferencesAcceptOnlyFileOrNone)
{
  KxQLogUserPrefs log(false);
  const std::pair<int, int> cases[] = {
      {KxLog::File, KxLog::File},   {KxLog::StdOut, KxLog::None}, {KxLog::StdErr, KxLog::None},
      {KxLog::Temlan, KxLog::None}, {KxLog::None, KxLog::None},
  };
  for (const auto &c : cases)
  {
    log.setType(KxLog::File);
    log.setType(c.first);
    EXPECT_EQ(c.second, int(log.getType())) << c.first;
  }
  auto settings = store();
  settings->setValue("Logging/type", "Bogus");
  settings->setValue("Logging/level", "Loud");
  settings->sync();
  KxQLogUserPrefs read(true);
  EXPECT_EQ(KxLog::None, read.getType());
  EXPECT_EQ(KxLog::Verbose, read.getLevel());
}

TEST_F(KxQUserPrefsTest, DialogFallsBackToWidgetGroupAndFitsDesktop)
{
  QWidget *desktop = QApplication::desktop();
  ASSERT_NE(nullptr, desktop);
  const int dw = desktop->width();
  {
    auto settings = store();
    settings->setValue("Widget/Shared/Dimensions/width", 123);
    settings->setValue("Dialog/Shared/Dimensions/height", 77);
    settings->setValue("Widget/Wide/Dimensions/width", dw + 1000);
    settings->setValue("Widget/Wide/Dimensions/height", 100);
    settings->setValue("Widget/Wide/Dimensions/x", 40);
    settings->sync();
  }
  KxQDialogUserPrefs dialog("Shared", true);
  EXPECT_EQ(123, dialog.getWidth());
  EXPECT_EQ(77, dialog.getHeight());

  KxQWidgetUserPrefs wide("Wide", true);
  EXPECT_EQ(dw - 20, wide.getWidth());
  EXPECT_EQ(5, wide.getX());

  KxQWidgetUserPrefs prefs("P", false);
  QSignalSpy spy(&prefs, SIGNAL(prefsChanged()));
  prefs.setX(-60);
  EXPECT_EQ(0, prefs.getX());
  EXPECT_EQ(0, spy.count());
  prefs.setX(-50);
  EXPECT_EQ(-50, prefs.getX());
  prefs.setWidth(-3);
  EXPECT_EQ(-1, prefs.getWidth());
  prefs.fitToDesktop();
  EXPECT_EQ(5, prefs.getX());

  KxQStringHistoryUserPrefs other("/x", false);
  EXPECT_FALSE(prefs.setPrefs(&other));
  EXPECT_FALSE(dialog.setPrefs(&prefs));
}

TEST_F(KxQUserPrefsTest, UnusableStoredSizeFallsBackToTheDefault)
{
  // A stored side of zero, a negative or a sliver of a few pixels opens
  // no usable window: the default size is used instead (the main window's
  // first-run 1000 x 600, kept on the desktop); a usable size stays.
  QWidget *desktop = QApplication::desktop();
  ASSERT_NE(nullptr, desktop);
  const int dw = desktop->width();
  const int dh = desktop->height();
  auto fitted = [](int size, int desktopSize)
  { return desktopSize < size ? desktopSize - 20 : size; };
  struct Case
  {
    int width;
    int height;
    bool isKept;
  } cases[] = {{700, 0, false}, {700, -40, false}, {-5, 500, false}, {0, 0, false},
               {700, 3, false}, {2, 500, false},   {700, 500, true}, {300, 200, true}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    {
      auto settings = store();
      settings->setValue("MainWindow/Dimensions/width", c.width);
      settings->setValue("MainWindow/Dimensions/height", c.height);
      settings->setValue("MainWindow/Dimensions/x", 10);
      settings->setValue("MainWindow/Dimensions/y", 10);
      settings->sync();
    }
    KxQMainWindowUserPrefs prefs(true);
    const int width = c.isKept ? fitted(c.width, dw) : fitted(1000, dw);
    const int height = c.isKept ? fitted(c.height, dh) : fitted(600, dh);
    EXPECT_EQ(width, prefs.getWidth());
    EXPECT_EQ(height, prefs.getHeight());
    QWidget window;
    prefs.setSize(&window);
    EXPECT_EQ(QSize(width, height), window.size());

    // Saved again, the usable size is what the store keeps.
    prefs.saveState();
    EXPECT_EQ(height, store()->value("MainWindow/Dimensions/height").toInt());
  }

  // A widget without a default size keeps its own size.
  {
    auto settings = store();
    settings->setValue("Widget/Thin/Dimensions/width", 400);
    settings->setValue("Widget/Thin/Dimensions/height", 0);
    settings->sync();
  }
  KxQWidgetUserPrefs thin("Thin", true);
  EXPECT_EQ(-1, thin.getWidth());
  EXPECT_EQ(-1, thin.getHeight());
  QWidget widget;
  widget.resize(321, 123);
  thin.setSize(&widget);
  EXPECT_EQ(QSize(321, 123), widget.size());
}

TEST_F(KxQUserPrefsTest, ImportReadsEarlierOrganisationAndSavesToCurrent)
{
  {
    QSettings old(QSettings::NativeFormat, QSettings::UserScope, "Zephyrtron",
                  KxQEnv::getIt()->appName());
    old.setValue("Old/current", "legacy");
    old.sync();
  }
  KxQUserPrefs::setImportOrganization("Zephyrtron");
  EXPECT_TRUE(KxQUserPrefs::isImportingSettings());
  KxQStringHistoryUserPrefs prefs("/Old", true);
  EXPECT_EQ(QString("legacy"), prefs.getCurrent());
  prefs.setCurrent("new");
  prefs.saveState();
  EXPECT_EQ(QString("new"), store()->value("Old/current").toString());
  EXPECT_EQ(QString("legacy"), store("Zephyrtron")->value("Old/current").toString());

  // Still importing: the next read sees the earlier organisation.
  prefs.readState();
  EXPECT_EQ(QString("legacy"), prefs.getCurrent());
}

TEST_F(KxQUserPrefsTest, ValueFormatsAndWidgetHelpers)
{
  KxQStringHistoryUserPrefs prefs("/Formats", false);
  auto settings = store();
  prefs.writeColor(settings.get(), "white", Qt::white);
  EXPECT_EQ(-1, settings->value("white").toInt());
  const QColor missing = prefs.readColor(settings.get(), "missing");
  EXPECT_EQ(QColor(Qt::black), missing);
  EXPECT_EQ(255, missing.alpha());
  QFont font("Sans", 13);
  prefs.writeFont(settings.get(), "font", font);
  EXPECT_EQ(13, prefs.readFont(settings.get(), "font", QFont()).pointSize());

  QComboBox box;
  box.addItem("old");
  EXPECT_EQ(2, prefs.setComboBoxItems(QStringList({"a", "b"}), &box));
  QStringList items;
  EXPECT_EQ(3, prefs.getComboBoxItems(&box, &items));
  EXPECT_EQ(QStringList({"old", "a", "b"}), items);

  QSplitter splitter;
  splitter.addWidget(new QWidget());
  splitter.addWidget(new QWidget());
  splitter.addWidget(new QWidget());
  splitter.resize(300, 100);
  const QList<int> before = splitter.sizes();
  KxQUserPrefs::restoreSplitterSizes(QHash<int, int>{{0, 10}, {1, 20}}, &splitter);
  EXPECT_EQ(before, splitter.sizes());

  DerivedSettings derived(QSettings::NativeFormat, QSettings::UserScope, "Quorvane",
                          KxQEnv::getIt()->appName());
  EXPECT_TRUE(derived.writeStringList("list", QStringList({"a", "", "c"}), ';'));
  bool found = false;
  EXPECT_EQ(QStringList({"a", "", "c"}), derived.readStringList("list", ';', &found));
  EXPECT_TRUE(found);
  EXPECT_TRUE(derived.readStringList("none", ';', &found).isEmpty());
  EXPECT_FALSE(found);
  bool ok = true;
  derived.setValue("speed", 1.5);
  EXPECT_DOUBLE_EQ(1.5, derived.readDouble("speed", 9, &ok));
  EXPECT_DOUBLE_EQ(9, derived.readDouble("speed2", 9, &ok));
  EXPECT_FALSE(ok);
}

TEST_F(KxQUserPrefsTest, IconPathFallsBackWhenStoredFolderIsGone)
{
  KxQEnv *env = KxQEnv::getIt();
  QTemporaryDir icons;
  ASSERT_TRUE(icons.isValid());
  {
    auto settings = store();
    settings->setValue("Paths/icons", icons.path() + "/gone/");
    settings->sync();
  }
  env->setDefaultIconPath(icons.path());
  EXPECT_EQ(icons.path() + "/", env->iconPath());
  EXPECT_FALSE(store()->contains("Paths/icons"));

  QSignalSpy spy(env, SIGNAL(iconPathChanged()));
  env->setIconPath("/elsewhere/");
  EXPECT_EQ(QString("/elsewhere/"), env->iconPath());
  EXPECT_EQ(1, spy.count());

  const std::pair<const char *, const char *> defaults[] = {
      {"/a/b", "/a/b/"}, {"/a/b/", "/a/b/"}, {"c:\\x\\", "c:\\x\\"}};
  for (const auto &d : defaults)
  {
    kxqtest::resetEnv();
    KxQEnv::getIt()->setAppName("IconDefaults");
    KxQEnv::getIt()->setDefaultIconPath(d.first);
    EXPECT_EQ(QString(d.second), KxQEnv::getIt()->iconPath());
  }
}

TEST_F(KxQUserPrefsTest, IconsShowTheirFilesPicturesAndFollowAReplacedFile)
{
  QTemporaryDir icons;
  ASSERT_TRUE(icons.isValid());
  const QString dir = icons.path() + "/";
  auto write = [&](const QString &name, QColor color, const char *format)
  {
    QImage image(5, 3, QImage::Format_ARGB32);
    image.fill(color);
    image.setPixelColor(4, 2, QColor(10, 20, 30, 128));
    return image.save(dir + name, format);
  };
  // A picture under another type's suffix is still read by its contents.
  ASSERT_TRUE(write("plain.png", Qt::red, "PNG"));
  ASSERT_TRUE(write("named.bmp", Qt::green, "PNG"));
  ASSERT_TRUE(QDir(dir).mkpath("active"));
  ASSERT_TRUE(write("active/active_plain.png", Qt::blue, "PNG"));
  KxQEnv *env = KxQEnv::getIt();
  env->setIconPath(dir);
  for (const char *name : {"plain.png", "named.bmp"})
  {
    const QIcon icon = env->icon(name, QString());
    ASSERT_EQ(QList<QSize>({QSize(5, 3)}), icon.availableSizes()) << name;
    EXPECT_EQ(QPixmap(dir + name).toImage(), icon.pixmap(QSize(5, 3)).toImage()) << name;
  }
  EXPECT_EQ(QColor(Qt::blue), env->icon("plain.png", QString())
                                  .pixmap(QSize(5, 3), QIcon::Active)
                                  .toImage()
                                  .pixelColor(0, 0));
  const QIcon missing = env->icon("none.png", QString());
  EXPECT_FALSE(missing.isNull());
  EXPECT_TRUE(missing.availableSizes().isEmpty());

  ASSERT_TRUE(write("plain.png", Qt::yellow, "PNG"));
  QFile replaced(dir + "plain.png");
  ASSERT_TRUE(replaced.open(QIODevice::ReadWrite));
  ASSERT_TRUE(replaced.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                   QFileDevice::FileModificationTime));
  replaced.close();
  EXPECT_EQ(QColor(Qt::yellow),
            env->icon("plain.png", QString()).pixmap(QSize(5, 3)).toImage().pixelColor(0, 0));
}

TEST_F(KxQUserPrefsTest, LegacyGroupIsReadOnlyWhenOwnGroupIsEmpty)
{
  {
    auto settings = store();
    settings->setValue("Old/oldName", "from legacy");
    settings->sync();
  }
  LegacyPrefs legacy("/Old");
  legacy.readState();
  EXPECT_EQ(QString("from legacy"), legacy.getCurrent());

  LegacyPrefs noLegacy("");
  noLegacy.readState();
  EXPECT_EQ(QString(""), noLegacy.getCurrent());

  legacy.setCurrent("own");
  legacy.saveState();
  flushEvents();
  LegacyPrefs again("/Old");
  again.readState();
  EXPECT_EQ(QString("own"), again.getCurrent());
}
