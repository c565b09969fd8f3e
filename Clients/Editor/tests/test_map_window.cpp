// The map edit window with real files in a main window: opening, reading
// and its errors, reloads, staged saves of map files and zipped map
// packages, image and SVG export, the pane layout kept per file, and the
// local toolkit's way back to the robot a map came from.
#include "FWEClient/FWEToolkitInitializer.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEFileHistoryUserPrefs.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWECore/FWEditorMain.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWECore/FWEBaseMapWindowUserPrefs.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWECore/FWEEditMapWindowUserPrefs.h"
#include "FWEMap/FWEImageUserPrefs.h"
#include "FWEMap/FWEKestrixMapFromFileProducer.h"
#include "FWEMap/FWELocalRobotToolkit.h"
#include "FWEMap/FWEMapErrorDialog.h"
#include "FWEMap/FWEMapView.h"
#include "FWEMap/FWEPaneMap.h"
#include "FWETasks/FWEPaneTasks.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQClient/KxQClientConfigData.h"
#include "fwtesting/RobotConfigService.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQMap/KxQKestrixMapProducer.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItem.h"
#include "KxQMap/KxQMapPose.h"
#include "KxQMap/KxQMapTile.h"
#include "KxQMap/KxQMapLineBlocks.h"
#include "KxQMap/KxQMapTileCache.h"
#include "KxQMap/KxQMapViewUserPrefs.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQUserInfo.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQTaskModel/KxQMacroTemplateTaskData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "map/KxMapId.h"
#include "map/KxMapSimple.h"
#include "zip/KxZipFile.h"

#include "fwtesting/MapData.h"
#include "fwtesting/RobotFileService.h"
#include "fwtesting/RobotMapService.h"
#include "fwtesting/RobotServer.h"
#include "fwtesting/SimulatedRobot.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"
#include "fwe_open_windows.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QBackingStore>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QProgressDialog>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using kxqtest::flushEvents;
using kxqtest::waitForWork;

namespace fwe_map_window_test
{
FWEMainWindow *mapMainWindow()
{
  return FWEMainWindow::getIt();
}

std::string siteMapText()
{
  fwtest::MapRecipe recipe;
  recipe.points = 400;
  recipe.lines = 40;
  recipe.objects = 16;
  recipe.clientForm = true;
  recipe.macroParamListName = KxQMacroTemplateTaskData::paramListName().toStdString();
  return fwtest::generateMap(recipe);
}

/// Points, lines across them, goals and 20 forbidden areas.
QByteArray busyMapText(int points, int lines, int goals)
{
  fwtest::MapRecipe recipe;
  recipe.twoScanTypes = false;
  recipe.points = points;
  recipe.lines = lines;
  recipe.objects = 0;
  recipe.goals = goals;
  recipe.forbiddenAreas = 20;
  return QByteArray::fromStdString(fwtest::generateMap(recipe));
}

QByteArray readFile(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

/// A plain map of a known extent: points at two corners, a goal, a
/// forbidden line and a dock.
QByteArray boxMapText(int width, int height, bool withObjects = true)
{
  std::string out = "2D-Map-Ex4\n";
  out += "MinPos: 0 0\nMaxPos: " + std::to_string(width) + " " + std::to_string(height) + "\n";
  out += "NumPoints: 2\nPointsAreSorted: false\nResolution: 100\n";
  if (withObjects)
  {
    out += "Cairn: Goal 1000 1000 0.000000 \"\" ICON \"G1\"\n";
    out += "Cairn: Dock 2000 1000 0.000000 \"\" ICON \"D1\"\n";
    out += "Cairn: ForbiddenLine 0 0 0.000000 \"\" ICON \"\" 500 500 2500 500\n";
  }
  fwtest::appendMapPoints(&out, "", {{0, 0}, {width, height}});
  return QByteArray::fromStdString(out);
}

/// The names of an archive's members, by the system's own zip tool.
QStringList zipMembers(const QString &path)
{
  QProcess unzip;
  unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), path});
  unzip.waitForFinished(30000);
  QStringList names =
      QString::fromUtf8(unzip.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  names.sort();
  return names;
}

bool zipTestPasses(const QString &path)
{
  QProcess unzip;
  unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), path});
  unzip.waitForFinished(30000);
  return unzip.exitStatus() == QProcess::NormalExit && unzip.exitCode() == 0;
}

quint32 crc32Of(const QByteArray &data)
{
  quint32 crc = 0xFFFFFFFFu;
  for (char c : data)
  {
    crc ^= quint8(c);
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

/// A zip archive of stored members written byte by byte, so that member
/// names the archive class itself refuses can be tried.
QByteArray storedZip(const QList<QPair<QByteArray, QByteArray>> &members)
{
  QByteArray out;
  QByteArray central;
  auto u16 = [](QByteArray &b, int v)
  {
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
  };
  auto u32 = [](QByteArray &b, quint32 v)
  {
    for (int i = 0; i < 4; ++i)
      b.append(char((v >> (8 * i)) & 0xff));
  };
  for (const auto &member : members)
  {
    const quint32 offset = quint32(out.size());
    const quint32 crc = crc32Of(member.second);
    u32(out, 0x04034b50);
    u16(out, 20);
    u16(out, 0);
    u16(out, 0);
    u16(out, 0);
    u16(out, 0x21);
    u32(out, crc);
    u32(out, quint32(member.second.size()));
    u32(out, quint32(member.second.size()));
    u16(out, member.first.size());
    u16(out, 0);
    out += member.first;
    out += member.second;
    u32(central, 0x02014b50);
    u16(central, 20);
    u16(central, 20);
    u16(central, 0);
    u16(central, 0);
    u16(central, 0);
    u16(central, 0x21);
    u32(central, crc);
    u32(central, quint32(member.second.size()));
    u32(central, quint32(member.second.size()));
    u16(central, member.first.size());
    u16(central, 0);
    u16(central, 0);
    u16(central, 0);
    u16(central, 0);
    u32(central, 0);
    u32(central, offset);
    central += member.first;
  }
  const quint32 centralOffset = quint32(out.size());
  out += central;
  u32(out, 0x06054b50);
  u16(out, 0);
  u16(out, 0);
  u16(out, members.size());
  u16(out, members.size());
  u32(out, quint32(central.size()));
  u32(out, centralOffset);
  u16(out, 0);
  return out;
}

/// Object names of a map data model, sorted.
QStringList objectNames(KxQMapData *data)
{
  QStringList names;
  QList<KxQCoordDataSubject *> all;
  for (const QString &type : {QStringLiteral("Goal"), QStringLiteral("GoalWithHeading"),
                              QStringLiteral("Dock"), QStringLiteral("ForbiddenArea")})
    for (KxQCoordDataSubject *subject : data->objects(type, 0))
      names << subject->tag();
  names.sort();
  return names;
}

void setSettings(const QList<QPair<QString, QVariant>> &values)
{
  std::unique_ptr<QSettings> settings(KxQEnv::getIt()->createSettings());
  for (const auto &value : values)
    settings->setValue(value.first, value.second);
  settings->sync();
}

/// What the process holds of maps: items, tiles, map objects, poses.
struct MapCounts
{
  int items = KxQMapItem::itemCount();
  int tiles = KxQMapTile::tileCount();
  int subjects = KxQCoordDataSubject::objectCount();
  int poses = KxQMapPose::poseCount();

  /// None above the other's (what earlier tests left may go meanwhile).
  bool isAtMost(const MapCounts &o) const
  {
    return items <= o.items && tiles <= o.tiles && subjects <= o.subjects && poses <= o.poses;
  }
  std::string text() const
  {
    return "items " + std::to_string(items) + ", tiles " + std::to_string(tiles) + ", subjects " +
           std::to_string(subjects) + ", poses " + std::to_string(poses);
  }
};
} // namespace fwe_map_window_test

using namespace fwe_map_window_test;

class FWEMapWindowTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    mapMainWindow()->show();
    flushEvents();
  }

  void SetUp() override
  {
    // Other suites put their own window kinds under these formats.
    FWEWindowKinds::registerAll();
    ASSERT_TRUE(myDir.isValid());
  }

  void TearDown() override
  {
    kxqtest::BoxAnswerer answer(QStringLiteral("OK"));
    for (FWEEditWindow *window : fwetest::openEditWindows())
    {
      window->undoStack()->setClean();
      window->close();
    }
    ASSERT_TRUE(waitForWork([] { return fwetest::openEditWindows().isEmpty(); }));
    flushEvents();
  }

  QString path(const QString &name) { return myDir.filePath(name); }

  QString writeMap(const QString &name, const QByteArray &text)
  {
    const QString file = path(name);
    EXPECT_TRUE(writeFile(file, text));
    return file;
  }

  /// Opens a file through the main window and waits for the end of its read.
  FWEEditMapWindow *open(const QString &file)
  {
    QPointer<FWEEditMapWindow> window = qobject_cast<FWEEditMapWindow *>(
        mapMainWindow()->addEditWindow(file, FWEEditWindow::ADD_ACTION_NONE));
    if (window.isNull())
      return nullptr;
    waitForWork(
        [&]
        {
          return window.isNull() || (window->mapData() != nullptr &&
                                     window->mapData()->readState() != KxQMapData::READ_PENDING &&
                                     window->mapViewWidget()->map()->areMapItemsCreated());
        });
    // A large map's Route Builder comes a turn after its items: the view
    // takes its size then.
    waitFor(
        [&]
        {
          return window.isNull() || window->mapData()->readState() != KxQMapData::READ_SUCCEEDED ||
                 window->pane(FWEEditMapWindow::ROUTE_PANE) != nullptr;
        });
    flushEvents();
    return window.data();
  }

  /// Closes a window and waits until it is gone.
  static bool closeAndWait(FWEEditMapWindow *window)
  {
    QPointer<FWEEditMapWindow> guard(window);
    window->undoStack()->setClean();
    window->close();
    const bool gone = waitForWork([&] { return guard.isNull(); });
    flushEvents();
    return gone;
  }

  /// Zips the folder's files into a package at the path; whether it did.
  static bool zipFolder(const QString &folder, const QString &package)
  {
    KxZipFile zip(package.toUtf8().constData());
    if (!zip.open(0))
      return false;
    const bool added = zip.addAllFiles(folder.toUtf8().constData(), true, false, nullptr, "", 0);
    zip.close();
    return added;
  }

  bool waitSaved(FWEEditMapWindow *window)
  {
    const bool done = waitForWork([window] { return !window->isSaveInProgress(); });
    flushEvents();
    return done;
  }

  static void setZmpPrefs(int svgFiles, int extractFiles)
  {
    setSettings({{"/MainWindow/Advanced/supportedFileFormats", "Map|Map Package"},
                 {"/MainWindow/Advanced/Zmp/numSvgFiles", svgFiles},
                 {"/MainWindow/Advanced/Zmp/svgFile1", "Goal"},
                 {"/MainWindow/Advanced/Zmp/svgFile2", "ForbiddenArea|Dock"},
                 {"/MainWindow/Advanced/Zmp/numExtractFiles", extractFiles},
                 {"/MainWindow/Advanced/Zmp/extractFile1", "Goal"},
                 {"/MainWindow/Advanced/Zmp/extractFile2", "Dock"},
                 {"/MainWindow/Advanced/Zmp/isExtractFilesZipped", true},
                 {"/MainWindow/Advanced/Zmp/isIncludesZ2d", true}});
    mapMainWindow()->userPrefs()->readState();
  }

  QTemporaryDir myDir;
};

TEST_F(FWEMapWindowTest, OpensShowsAndSavesUnchangedByteForByte)
{
  const QByteArray text = QByteArray::fromStdString(siteMapText());
  const QString file = writeMap(QStringLiteral("site.map"), text);
  FWEEditMapWindow *window = open(file);
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(QStringLiteral("site.map"), window->windowTitle());
  EXPECT_EQ(FWEFileFormats::MAP_FORMAT, window->fileFormat());
  ASSERT_NE(nullptr, window->mapData());
  EXPECT_EQ(KxQMapData::READ_SUCCEEDED, window->mapData()->readState());
  auto *paneMap = qobject_cast<FWEPaneMap *>(window->pane(FWEEditMapWindow::MAP_PANE));
  ASSERT_NE(nullptr, paneMap);
  EXPECT_TRUE(window->isPaneVisible(FWEEditMapWindow::MAP_PANE));
  EXPECT_EQ(paneMap->mapViewWidget(), window->mapViewWidget());
  EXPECT_NE(0, window->localRobotId());
  EXPECT_TRUE(window->canSave());
  // As the user sees it: the map drawn in its pane.
  const QImage shot = mapMainWindow()->grab().toImage();
  shot.save(myDir.filePath(QStringLiteral("map_window.png")));
  const QImage view = window->mapViewWidget()->grab().toImage();
  QSet<QRgb> colours;
  for (int y = 0; y < view.height(); y += 3)
    for (int x = 0; x < view.width(); x += 3)
      colours.insert(view.pixel(x, y));
  EXPECT_GT(colours.size(), 2);

  window->save();
  ASSERT_TRUE(waitSaved(window));
  EXPECT_EQ(text, readFile(file));
  const QByteArray digest = QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
  EXPECT_EQ(digest + QByteArray(1, '\0'), readFile(file + QStringLiteral(".md5")));
  EXPECT_FALSE(window->windowTitle().endsWith(QLatin1Char('*')));

  // A moved goal: only its line changes.
  KxQGoalData *goal = window->mapData()->findGoal(QStringLiteral("Goal0"));
  ASSERT_NE(nullptr, goal);
  goal->setPoint(goal->x() + 1234, goal->y());
  window->mapData()->setEdited(KxQMapData::MAP_OBJECT_DATA, true);
  window->undoStack()->changeClean(false, true);
  EXPECT_TRUE(window->windowTitle().endsWith(QLatin1Char('*')));
  window->save();
  ASSERT_TRUE(waitSaved(window));
  EXPECT_FALSE(window->windowTitle().endsWith(QLatin1Char('*')));
  const QList<QByteArray> before = text.split('\n');
  const QList<QByteArray> after = readFile(file).split('\n');
  ASSERT_EQ(before.size(), after.size());
  QList<QByteArray> changed;
  for (int i = 0; i < before.size(); ++i)
    if (before[i] != after[i])
      changed << after[i];
  ASSERT_EQ(1, changed.size());
  EXPECT_TRUE(changed[0].endsWith("\"Goal0\"")) << changed[0].constData();
}

// The load applied a loop turn at a time: the window closed mid-load goes
// with its map, and the map opened again loads whole.
TEST_F(FWEMapWindowTest, ClosedWhileItsMapLoadsInSlices)
{
  const QString file =
      writeMap(QStringLiteral("sliced.map"), QByteArray::fromStdString(siteMapText()));
  struct OneObjectSlices
  {
    OneObjectSlices() { KxQKestrixMapFromFileProducer::setLoadSliceMsec(0); }
    ~OneObjectSlices() { KxQKestrixMapFromFileProducer::setLoadSliceMsec(15); }
  } slices;
  QPointer<FWEEditMapWindow> window = qobject_cast<FWEEditMapWindow *>(
      mapMainWindow()->addEditWindow(file, FWEEditWindow::ADD_ACTION_NONE));
  ASSERT_FALSE(window.isNull());
  auto loadingProducer = [&]() -> KxQKestrixMapProducer *
  {
    KxQMapData *data = window.isNull() ? nullptr : window->mapData();
    auto *producer =
        data != nullptr ? qobject_cast<KxQKestrixMapProducer *>(data->mapProducer()) : nullptr;
    return producer != nullptr && producer->isLoading() ? producer : nullptr;
  };
  ASSERT_TRUE(kxqtest::waitTurnByTurn([&] { return loadingProducer() != nullptr; }));
  QPointer<KxQMapData> data(window->mapData());
  EXPECT_EQ(KxQMapData::READ_PENDING, data->readState());
  ASSERT_TRUE(closeAndWait(window));

  // The half-made map data, left under the file by no robot, is not taken
  // again.
  FWEEditMapWindow *again = open(file);
  ASSERT_NE(nullptr, again);
  EXPECT_TRUE(waitForWork([&] { return data.isNull(); }));
  EXPECT_EQ(KxQMapData::READ_SUCCEEDED, again->mapData()->readState());
  EXPECT_NE(nullptr, again->mapData()->findGoal(QStringLiteral("Goal0")));
}

// A large map's Route Builder is made in a loop turn before the rest of
// the read's end, which then shows it as its tab: one pane, made for that
// map. A window closed between the two turns goes with it.
TEST_F(FWEMapWindowTest, ALargeMapsRouteBuilderIsMadeATurnAheadOfItsTab)
{
  const QString file = writeMap(QStringLiteral("route.map"), busyMapText(2000, 0, 6000));
  const auto panes = [](FWEEditMapWindow *window)
  { return window->findChildren<FWEPaneTasks *>().size(); };
  // Made, not yet the window's pane.
  const auto isAhead = [&](FWEEditMapWindow *window)
  { return panes(window) == 1 && window->pane(FWEEditMapWindow::ROUTE_PANE) == nullptr; };
  for (const bool isClosedBetween : {false, true})
  {
    SCOPED_TRACE(isClosedBetween);
    QPointer<FWEEditMapWindow> window = qobject_cast<FWEEditMapWindow *>(
        mapMainWindow()->addEditWindow(file, FWEEditWindow::ADD_ACTION_NONE));
    ASSERT_FALSE(window.isNull());
    ASSERT_TRUE(kxqtest::waitTurnByTurn([&] { return window.isNull() || isAhead(window); }));
    ASSERT_FALSE(window.isNull());
    QPointer<FWEPaneTasks> ahead(window->findChildren<FWEPaneTasks *>().first());
    EXPECT_FALSE(ahead->isVisible());
    if (isClosedBetween)
    {
      ASSERT_TRUE(closeAndWait(window));
      EXPECT_TRUE(ahead.isNull());
      continue;
    }
    ASSERT_TRUE(waitFor([&] { return window->pane(FWEEditMapWindow::ROUTE_PANE) != nullptr; }));
    EXPECT_EQ(ahead.data(), window->pane(FWEEditMapWindow::ROUTE_PANE));
    EXPECT_TRUE(window->isPaneVisible(FWEEditMapWindow::ROUTE_PANE));
    EXPECT_EQ(1, panes(window));
    ASSERT_TRUE(closeAndWait(window));
  }
}

// A closed window leaves nothing of its map: no items, tiles or objects,
// no picture jobs (those asked for by zoom steps and made stale by the
// next), no measured labels. Twice: the second map meets what the first
// left, if anything.
TEST_F(FWEMapWindowTest, AClosedWindowLeavesNoItemsPictureJobsOrLabels)
{
  const QString file = writeMap(QStringLiteral("busy.map"), busyMapText(40000, 4000, 300));
  // As the application has it: a map's data goes with its last robot.
  struct AutoDelete
  {
    bool was = KxQEnv::getIt()->isAutoDeleteMapData();
    AutoDelete() { KxQEnv::getIt()->setAutoDeleteMapData(true); }
    ~AutoDelete() { KxQEnv::getIt()->setAutoDeleteMapData(was); }
  } autoDelete;
  ASSERT_TRUE(waitForWork([] { return KxQMapTileCache::heldJobCount() == 0; }));
  // A window closed by an earlier test may still drop its labels when its
  // map goes: none are left before this window's own are measured.
  ASSERT_TRUE(waitForWork([] { return KxQMapPose::labelMeasureCount() == 0; }))
      << KxQMapPose::labelMeasureCount() << " labels left by an earlier test";
  const MapCounts before;
  for (int round = 0; round < 2; ++round)
  {
    SCOPED_TRACE(round);
    FWEEditMapWindow *window = open(file);
    ASSERT_NE(nullptr, window);
    window->showMaximized();
    KxQMapViewWidget *view = window->mapViewWidget();
    view->repaint();
    for (int step = 0; step < 6; ++step)
    {
      view->zoomAtPoint(view->center(), 1.5);
      view->repaint();
    }
    EXPECT_GT(MapCounts().tiles, before.tiles + 100);
    // The goals' labels are measured (by the paints or ahead of them) before
    // the close, so that their going below is seen.
    ASSERT_TRUE(waitForWork(
        [&]
        {
          view->repaint();
          return KxQMapPose::labelMeasureCount() > 0;
        }))
        << "the goals' labels are measured";

    ASSERT_TRUE(closeAndWait(window));
    EXPECT_TRUE(waitForWork([&] { return MapCounts().isAtMost(before); }))
        << MapCounts().text() << " after, " << before.text() << " before";
    EXPECT_TRUE(waitForWork([] { return KxQMapTileCache::heldJobCount() == 0; }))
        << KxQMapTileCache::heldJobCount() << " picture jobs held";
    EXPECT_TRUE(waitForWork([] { return KxQMapPose::labelMeasureCount() == 0; }))
        << KxQMapPose::labelMeasureCount() << " labels kept";
    EXPECT_EQ(0, KxQMapTileCache::jobsInFlight());
  }
}

/// What the screen shows of the widget (its part of the window's backing
/// store) against the widget painted afresh in place: the pixels that
/// differ, or -1 if the screen could not be read.
static int pixelsUnlikeFresh(QWidget *view)
{
  auto screen = [view]
  {
    QBackingStore *store = view->window()->backingStore();
    const QImage *image = store != nullptr ? dynamic_cast<QImage *>(store->paintDevice()) : nullptr;
    if (image == nullptr)
      return QImage();
    const QPoint corner = view->mapTo(view->window(), QPoint());
    const qreal ratio = image->devicePixelRatio();
    return image->copy(QRect(corner * ratio, view->size() * ratio))
        .convertToFormat(QImage::Format_RGB32);
  };
  const QImage shown = screen();
  view->repaint();
  const QImage fresh = screen();
  if (shown.isNull() || fresh.size() != shown.size())
    return -1;
  int differing = 0;
  for (int y = 0; y < fresh.height(); ++y)
    for (int x = 0; x < fresh.width(); ++x)
      differing += fresh.pixel(x, y) != shown.pixel(x, y);
  return differing;
}

/// The areas of the paints a widget gets.
struct PaintAreas : QObject
{
  QVector<int> areas;
  bool eventFilter(QObject *, QEvent *event) override
  {
    if (event->type() == QEvent::Paint)
    {
      int area = 0;
      for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
        area += r.width() * r.height();
      areas.append(area);
    }
    return false;
  }
};

/// A drag with the pan button from the view's middle, sent as the window
/// system sends the mouse.
struct PanDrag
{
  explicit PanDrag(QWidget *view) : view(view), at(view->width() / 2, view->height() / 2) {}

  void send(QEvent::Type type, Qt::MouseButton button)
  {
    held = type == QEvent::MouseButtonPress     ? held | button
           : type == QEvent::MouseButtonRelease ? held & ~Qt::MouseButtons(button)
                                                : held;
    QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(view, &event);
  }
  void press() { send(QEvent::MouseButtonPress, Qt::MiddleButton); }
  void moveBy(const QPoint &step)
  {
    at += step;
    send(QEvent::MouseMove, Qt::NoButton);
  }
  void release() { send(QEvent::MouseButtonRelease, Qt::MiddleButton); }

  QWidget *view;
  QPoint at;
  Qt::MouseButtons held = Qt::NoButton;
};

/// Waits till the view has nothing left to draw: no picture is being made,
/// and the events that came meanwhile (pictures, the paints they ask for)
/// are delivered without a further paint.
bool settleView(QWidget *view)
{
  struct Paints : QObject
  {
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
      count += event->type() == QEvent::Paint ? 1 : 0;
      return false;
    }
  } paints;
  view->installEventFilter(&paints);
  bool isSettled = false;
  for (int round = 0; round < 100 && !isSettled; ++round)
  {
    if (!waitForWork([] { return KxQMapTileCache::jobsInFlight() == 0; }))
      break;
    const int before = paints.count;
    flushEvents();
    isSettled = paints.count == before && KxQMapTileCache::jobsInFlight() == 0;
  }
  view->removeEventFilter(&paints);
  return isSettled;
}

// Dragging the map moves what the view shows and paints only the strips
// that come into sight; what is on the screen then is what a fresh paint of
// the view gives, goals, their labels, lines crossing the strips' edges and
// the focus frame, which stays at the edges, included.
TEST_F(FWEMapWindowTest, ADragMovesWhatIsShownAndPaintsOnlyWhatCameIntoSight)
{
  const QString file = writeMap(QStringLiteral("drag.map"), busyMapText(20000, 2000, 400));
  FWEEditMapWindow *window = open(file);
  ASSERT_NE(nullptr, window);
  window->showMaximized();
  KxQMapViewWidget *view = window->mapViewWidget();
  flushEvents();
  // The view has the focus, as after a click, so its frame shows.
  QApplication::setActiveWindow(view->window());
  view->setFocus();
  ASSERT_TRUE(waitForWork([&] { return view->hasFocus(); }));
  // Near enough that goals and their labels show, with lines across.
  view->zoomAtPoint(view->center(), 3);
  view->repaint();
  // Each move's frame is its own: the zoom's pictures, and the paints they
  // bring, are in before the drag, which starts from a fresh paint.
  ASSERT_TRUE(settleView(view));
  view->repaint();
  ASSERT_TRUE(settleView(view));

  PaintAreas paints;
  view->installEventFilter(&paints);
  PanDrag drag(view);
  drag.press();
  const QPointF before = view->center();
  const QPoint steps[] = {{16, 0}, {0, 12}, {-9, -5}, {23, 17}, {-30, 2}, {3, -40}};
  const int full = view->width() * view->height();
  for (const QPoint &step : steps)
  {
    paints.areas.clear();
    drag.moveBy(step);
    QCoreApplication::processEvents();
    ASSERT_FALSE(paints.areas.isEmpty()) << "no frame for the move " << step.x() << "," << step.y();
    // The move's own frame (the strip, the frame's edges, and on a slow
    // machine tiles whose pictures came meanwhile); a slow machine may add
    // the settled view's.
    EXPECT_LT(*std::min_element(paints.areas.begin(), paints.areas.end()), full / 2)
        << step.x() << "," << step.y();
    // Pictures of the tiles that came into sight repaint where they are,
    // before the next move.
    ASSERT_TRUE(settleView(view));
  }
  EXPECT_NE(before, view->center());

  // What the screen holds, against the view painted afresh in place; once
  // the drag settles, the whole view is painted afresh all the same.
  EXPECT_EQ(0, pixelsUnlikeFresh(view));

  drag.moveBy(QPoint(7, 7));
  paints.areas.clear();
  drag.release();
  EXPECT_TRUE(waitForWork([&] { return paints.areas.contains(full); }));
  view->removeEventFilter(&paints);
}

// Zoomed far in (a metre across the view, on a goal among long lines), a
// drag's settled picture is the one a fresh paint gives: the moves' strips
// give way to the settled view's paint.
TEST_F(FWEMapWindowTest, ADragFarInSettlesOnWhatAFreshPaintShows)
{
  const QString file = writeMap(QStringLiteral("far.map"), busyMapText(20000, 2000, 400));
  FWEEditMapWindow *window = open(file);
  ASSERT_NE(nullptr, window);
  window->showMaximized();
  KxQMapViewWidget *view = window->mapViewWidget();
  flushEvents();
  const QList<KxQCoordDataSubject *> goals = window->mapData()->goals();
  ASSERT_FALSE(goals.isEmpty());
  const KxQDoubleRect goal = goals.first()->boundingRect();
  ASSERT_TRUE(view->setZoomAndCenter(
      QPointF((goal.minX + goal.maxX) / 2, (goal.minY + goal.maxY) / 2), view->width() / 1000.0));
  view->repaint();
  ASSERT_TRUE(waitForWork([] { return KxQMapTileCache::jobsInFlight() == 0; }));
  flushEvents();

  struct FullPaints : QObject
  {
    QSize size;
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
      if (event->type() == QEvent::Paint &&
          static_cast<QPaintEvent *>(event)->region().boundingRect().size() == size)
        ++count;
      return false;
    }
  } full;
  full.size = view->size();
  view->installEventFilter(&full);
  PanDrag drag(view);
  drag.press();
  const QPointF before = view->center();
  for (const QPoint &step : {QPoint(16, 0), QPoint(16, 0), QPoint(0, 16), QPoint(-23, 9)})
  {
    drag.moveBy(step);
    QCoreApplication::processEvents();
  }
  drag.release();
  EXPECT_NE(before, view->center());
  full.count = 0;
  ASSERT_TRUE(waitForWork([&] { return full.count > 0; })) << "the settled view was not painted";
  ASSERT_TRUE(waitForWork([] { return KxQMapTileCache::jobsInFlight() == 0; }));
  flushEvents();
  view->removeEventFilter(&full);
  EXPECT_EQ(0, pixelsUnlikeFresh(view));
}

// A run of wheel steps at the whole map's extent draws the tiles from one
// picture of the settled view, scaled; once the view stays put, what the
// screen holds is what a fresh paint gives, though the pictures come in
// batches that repaint where their tiles are.
TEST_F(FWEMapWindowTest, AWheelRunSettlesOnWhatAFreshPaintShows)
{
  const QString file = writeMap(QStringLiteral("wheel.map"), busyMapText(20000, 2000, 400));
  FWEEditMapWindow *window = open(file);
  ASSERT_NE(nullptr, window);
  window->showMaximized();
  KxQMapViewWidget *view = window->mapViewWidget();
  flushEvents();
  // The wheel zooms a view that has the focus.
  QApplication::setActiveWindow(view->window());
  view->setFocus();
  ASSERT_TRUE(waitForWork([&] { return view->hasFocus(); }));
  view->repaint();
  ASSERT_TRUE(waitForWork([] { return KxQMapTileCache::jobsInFlight() == 0; }));
  flushEvents();
  const QPoint at(view->width() / 3, view->height() / 2);
  const int painted = KxQMapTile::paintCount();
  for (const int delta : {120, 120, 120, -120, -120, -120, -120, -120})
  {
    QWheelEvent event(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    const double zoom = view->zoom();
    QApplication::sendEvent(view, &event);
    ASSERT_NE(zoom, view->zoom());
    view->repaint();
  }
  // No tile was drawn directly meanwhile.
  EXPECT_EQ(painted, KxQMapTile::paintCount());
  ASSERT_TRUE(waitForWork(
      [&]
      {
        QCoreApplication::processEvents();
        return KxQMapTileCache::jobsInFlight() == 0 && view->tileCache()->pendingCount() == 0;
      }));
  flushEvents();
  EXPECT_EQ(0, pixelsUnlikeFresh(view));
}

// Far in among many long lines, drawn from the tiles of their cells (too
// large for pictures at that zoom): each move's strip joins what the view
// kept as a fresh paint of the whole view would, so the screen right after
// a move's frame, long before the drag settles, is that fresh paint.
TEST_F(FWEMapWindowTest, ADragFarInAmongLongLinesShowsAFreshPaintAtEveryMove)
{
  const QString file = writeMap(QStringLiteral("lines.map"), busyMapText(20000, 20000, 40));
  FWEEditMapWindow *window = open(file);
  ASSERT_NE(nullptr, window);
  window->showMaximized();
  KxQMapViewWidget *view = window->mapViewWidget();
  flushEvents();
  ASSERT_TRUE(view->setZoomAndCenter(view->center(), view->width() / 1000.0));
  view->repaint();
  // The view's worker makes the blocks of the new zoom; the view paints
  // again once they are in.
  ASSERT_TRUE(waitForWork(
      [&]
      {
        return KxQMapTileCache::jobsInFlight() == 0 && KxQMapLineBlocks::jobsInFlight() == 0 &&
               view->map()->drawsDataLinesFromTiles(view, view->resolutionLevel());
      }));
  view->repaint();
  ASSERT_TRUE(waitForWork([] { return KxQMapLineBlocks::jobsInFlight() == 0; }));
  flushEvents();

  PaintAreas paints;
  view->installEventFilter(&paints);
  PanDrag drag(view);
  drag.press();
  const int full = view->width() * view->height();
  const QPoint steps[] = {{16, 0}, {16, 0}, {0, 16}, {-23, 9}, {5, -30}, {-40, -3}};
  for (const QPoint &step : steps)
  {
    paints.areas.clear();
    drag.moveBy(step);
    QCoreApplication::processEvents();
    ASSERT_FALSE(paints.areas.isEmpty()) << "no frame for the move " << step.x() << "," << step.y();
    EXPECT_LT(*std::min_element(paints.areas.begin(), paints.areas.end()), full / 2)
        << step.x() << "," << step.y();
    EXPECT_EQ(0, pixelsUnlikeFresh(view)) << step.x() << "," << step.y();
  }
  drag.release();
  view->removeEventFilter(&paints);
}

TEST_F(FWEMapWindowTest, CutDeletesTheSelectionInOneUndoableStep)
{
  std::string text = "2D-Map-Ex4\nMinPos: 0 0\nMaxPos: 5000 3000\nNumPoints: 2\n"
                     "PointsAreSorted: false\nResolution: 100\n"
                     "Cairn: Dock 2000 1000 0.000000 \"\" ICON \"D1\"\n";
  fwtest::appendMapPoints(&text, "", {{0, 0}, {5000, 3000}});
  const QString file = writeMap(QStringLiteral("dock.map"), QByteArray::fromStdString(text));
  FWEEditMapWindow *window = open(file);
  ASSERT_NE(nullptr, window);
  ASSERT_NE(nullptr, window->taskUndoProxyModel());
  ASSERT_NE(nullptr, window->undoProxyModel());
  KxQMapData *data = window->mapData();
  KxQMap *scene = window->mapViewWidget()->map();
  KxQCoordDataSubject *dock = data->findObject(QStringLiteral("D1"));
  ASSERT_NE(nullptr, dock);
  KxQMapCoordItem *item = scene->findItemById(dock->objectId());
  ASSERT_NE(nullptr, item);
  scene->selectOnly(item, true);
  mapMainWindow()->activateEditWindow(window);
  flushEvents();

  ASSERT_EQ(1, scene->selectedSubjects().size());
  window->handleCut();
  flushEvents();
  EXPECT_EQ(nullptr, data->findObject(QStringLiteral("D1")));
  EXPECT_TRUE(window->undoStack()->canUndo());
  EXPECT_TRUE(window->isModified());
  window->undoStack()->undo();
  flushEvents();
  EXPECT_NE(nullptr, data->findObject(QStringLiteral("D1")));
  EXPECT_TRUE(closeAndWait(window));
}

TEST_F(FWEMapWindowTest, ReloadsTakeNewRobotIdsAndFreeTheOldData)
{
  FWEEditMapWindow *window =
      open(writeMap(QStringLiteral("reload.map"), QByteArray::fromStdString(siteMapText())));
  ASSERT_NE(nullptr, window);
  QList<int> ids{window->localRobotId()};
  for (int i = 0; i < 3; ++i)
  {
    QPointer<KxQMapData> old = window->mapData();
    window->reload(false);
    ASSERT_TRUE(waitForWork(
        [&]
        {
          return window->mapData() != nullptr && window->mapData() != old &&
                 window->mapData()->readState() == KxQMapData::READ_SUCCEEDED;
        }));
    ASSERT_TRUE(waitForWork([&] { return old.isNull(); })) << "reload " << i;
    EXPECT_FALSE(ids.contains(window->localRobotId()));
    ids << window->localRobotId();
  }
  // Kept changes survive a reload as unsaved changes.
  window->reload(true);
  ASSERT_TRUE(waitForWork([&] { return window->windowTitle().endsWith(QLatin1Char('*')); }));
}

TEST_F(FWEMapWindowTest, AFailedReadTellsClosesAndLeavesTheHistory)
{
  // A folder by a map's name exists but cannot be read as a file.
  const QString file = path(QStringLiteral("broken.map"));
  ASSERT_TRUE(QDir().mkpath(file));
  kxqtest::BoxAnswerer answer(QStringLiteral("OK"));
  QPointer<FWEEditWindow> window =
      mapMainWindow()->addEditWindow(file, FWEEditWindow::ADD_ACTION_NONE);
  ASSERT_FALSE(window.isNull());
  ASSERT_TRUE(waitForWork([&] { return window.isNull(); }));
  ASSERT_FALSE(answer.texts.isEmpty());
  EXPECT_TRUE(answer.texts.last().startsWith(
      QStringLiteral("An error occurred while opening \"broken.map\".")))
      << answer.texts.last().toStdString();
  EXPECT_FALSE(
      FWEFileHistoryUserPrefs::getIt()->getHistory().contains(QDir::toNativeSeparators(file)));
}

TEST_F(FWEMapWindowTest, UnrecognisedDataOpensTheErrorDialogWithTheNameEscaped)
{
  QByteArray text = boxMapText(1000, 1000);
  text.insert(text.indexOf("DATA"), "UnknownKeyword: kept as it was\n");
  FWEEditMapWindow *window = open(writeMap(QStringLiteral("<b>bold.map"), text));
  ASSERT_NE(nullptr, window);
  FWEMapErrorDialog *dialog = window->findChild<FWEMapErrorDialog *>();
  ASSERT_NE(nullptr, dialog);
  QString message;
  for (QLabel *label : dialog->findChildren<QLabel *>())
    message += label->text();
  EXPECT_TRUE(message.contains(QStringLiteral("&lt;b&gt;bold.map"))) << message.toStdString();
  EXPECT_FALSE(message.contains(QStringLiteral("<b>bold.map")));
  ASSERT_NE(nullptr, dialog->detailsView());
  EXPECT_TRUE(dialog->detailsView()->toPlainText().contains(QStringLiteral("UnknownKeyword")));
  // The window stays open and editable.
  EXPECT_TRUE(window->isEditable());
  dialog->close();
}

namespace fwe_map_window_test
{
/// A producer whose last load left unparsed lines.
class UnparsedProducer : public KxQKestrixMapProducer
{
public:
  explicit UnparsedProducer(const QStringList &lines)
      : KxQKestrixMapProducer(QString(), QString(), true), myLines(lines)
  {
  }
  void startProduction() override {}
  void saveData() override {}
  QStringList unparsedLines() override { return myLines; }

private:
  QStringList myLines;
};
} // namespace fwe_map_window_test

TEST_F(FWEMapWindowTest, ErrorDialogListsAThousandLinesAsPlainText)
{
  QStringList unparsed;
  for (int i = 0; i < 10; ++i)
    unparsed << QStringLiteral("Cairn: broken %1").arg(i);
  UnparsedProducer producer(unparsed);
  KxQMapData *data = KxQEnv::getIt()->createMapData(QStringLiteral("errors.map"), &producer);
  ASSERT_NE(nullptr, data);
  data->setMapProducer(&producer);
  data->addRemainderLine("<b>x</b>");
  for (int i = 1; i < 1500; ++i)
    data->addRemainderLine(QStringLiteral("Strange: line %1").arg(i).toUtf8().constData());
  {
    FWEMapErrorDialog dialog(QStringLiteral("<p>message</p>"), data, QStringLiteral("Floorwright"));
    ASSERT_NE(nullptr, dialog.detailsView());
    ASSERT_NE(nullptr, dialog.detailsButton());
    EXPECT_EQ(QStringLiteral("&Details >>>"), dialog.detailsButton()->text());
    const QStringList lines = dialog.detailsView()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(1 + 1 + 1000 + 1 + 1 + 1, lines.size());
    EXPECT_EQ(QStringLiteral("UNRECOGNIZED LINES:"), lines[0]);
    EXPECT_EQ(QStringLiteral("<b>x</b>"), lines[2]);
    EXPECT_EQ(QStringLiteral("Strange: line 999"), lines[1001]);
    EXPECT_EQ(QStringLiteral("UNPARSED LINES:"), lines[1003]);
    EXPECT_EQ(QStringLiteral(" "), lines[1004]);
    dialog.showExtension(true);
    EXPECT_EQ(QStringLiteral("&Details <<<"), dialog.detailsButton()->text());
    EXPECT_FALSE(dialog.detailsView()->isHidden());
  }
  {
    FWEMapErrorDialog plain(QStringLiteral("text"), nullptr, QStringLiteral("Floorwright"));
    EXPECT_EQ(nullptr, plain.detailsView());
    EXPECT_EQ(nullptr, plain.detailsButton());
  }
  data->setMapProducer(nullptr);
  KxQEnv::getIt()->deleteMapData(QStringLiteral("errors.map"));
  flushEvents();
}

TEST_F(FWEMapWindowTest, PaneSizesComeBackAndBadSizesStopTheList)
{
  const QString file =
      writeMap(QStringLiteral("layout.map"), QByteArray::fromStdString(siteMapText()));
  FWEEditMapWindow *window = open(file);
  ASSERT_NE(nullptr, window);
  const int total = window->splitter()->sizes().value(0) + window->splitter()->sizes().value(1);
  ASSERT_GT(total, 100);
  window->splitter()->setSizes({total - 60, 60});
  const QList<int> chosen = window->splitter()->sizes();
  ASSERT_TRUE(closeAndWait(window));
  auto *prefs =
      qobject_cast<FWEEditMapWindowUserPrefs *>(FWEFileHistoryUserPrefs::getIt()->filePrefs(file));
  ASSERT_NE(nullptr, prefs);
  EXPECT_EQ(chosen, prefs->paneSizes());
  window = open(file);
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(chosen, window->splitter()->sizes());

  setSettings({{"/LayoutTest/paneSizes", QStringList{"300", "x", "200"}},
               {"/LayoutTest/currentTab", "&Build"}});
  kxqtest::MessageCapture log;
  FWEBaseMapWindowUserPrefs read(QStringLiteral("/LayoutTest"), true);
  EXPECT_EQ(QList<int>{300}, read.paneSizes());
  EXPECT_EQ(QStringLiteral("&Build"), read.currentTab());
  EXPECT_TRUE(log.contains("error processing pane size: x"));
  QSignalSpy changed(&read, SIGNAL(prefsChanged()));
  read.setCurrentTab(QStringLiteral("&Build"));
  read.setPaneSizes({300});
  EXPECT_EQ(1, changed.count());
  KxQMapViewUserPrefs plain(QStringLiteral("/Other"), false);
  FWEEditMapWindowUserPrefs windowPrefs(QStringLiteral("/LayoutTest"), false);
  EXPECT_FALSE(windowPrefs.setPrefs(&plain));
}

TEST_F(FWEMapWindowTest, PackagesSaveInStagesAndKeepWhatTheyHeld)
{
  setZmpPrefs(2, 2);
  const QByteArray mapText = QByteArray::fromStdString(siteMapText());
  // Random bytes: the archive cannot be smaller than they are.
  QByteArray scanPackage(30000, '\0');
  quint32 seed = 12345;
  for (int i = 0; i < scanPackage.size(); ++i)
  {
    seed = seed * 1103515245u + 12345u;
    scanPackage[i] = char(seed >> 16);
  }
  {
    const QString source = path(QStringLiteral("source"));
    ASSERT_TRUE(QDir().mkpath(source));
    ASSERT_TRUE(writeFile(source + QStringLiteral("/Map.map"), mapText));
    ASSERT_TRUE(writeFile(source + QStringLiteral("/ScanPackage.z2d"), scanPackage));
    ASSERT_TRUE(zipFolder(source, path(QStringLiteral("plant.zmp"))));
  }
  FWEEditMapWindow *window = open(path(QStringLiteral("plant.zmp")));
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(FWEFileFormats::ZIPPED_MAP_FORMAT, window->fileFormat());
  ASSERT_NE(nullptr, window->mapData());
  const QStringList names = objectNames(window->mapData());
  ASSERT_FALSE(names.isEmpty());

  // The scan package the package came with: copied whole through a file
  // beside the target, a copy that cannot be written fails, and a path
  // that differs from the kept one only in case is another file here.
  EXPECT_TRUE(window->saveZ2dFile(path(QStringLiteral("ScanPackage.z2d")).toUtf8().constData()));
  EXPECT_EQ(scanPackage, readFile(path(QStringLiteral("ScanPackage.z2d"))));
  EXPECT_FALSE(
      window->saveZ2dFile(path(QStringLiteral("missing/ScanPackage.z2d")).toUtf8().constData()));
  EXPECT_FALSE(
      window->saveZ2dFile((window->tempPathName().toUpper() + QStringLiteral("/ScanPackage.z2d"))
                              .toUtf8()
                              .constData()));

  const QString saved = path(QStringLiteral("saved.zmp"));
  QSignalSpy stages(window->mapData(), SIGNAL(saveComplete(bool, QString)));
  window->mapData()->setEdited(true);
  window->undoStack()->changeClean(false, true);
  ASSERT_EQ(FWEEditMapWindow::SAVE_DONE,
            window->saveAs(saved, QString(), QString(),
                           FWEFileFormats::getIt()->filter(FWEFileFormats::ZIPPED_MAP_FORMAT),
                           false));
  EXPECT_TRUE(window->isModified());
  ASSERT_TRUE(waitSaved(window));
  EXPECT_EQ(3, stages.count());
  EXPECT_FALSE(window->isModified());
  EXPECT_EQ(QDir::toNativeSeparators(saved), window->filePathName());
  EXPECT_TRUE(zipTestPasses(saved));
  EXPECT_EQ((QStringList{"Map.map", "Map.map.md5", "MapAsSvg1.svg", "MapAsSvg2.svg",
                         "MapExtract1.zip", "MapExtract2.zip", "ScanPackage.z2d"}),
            zipMembers(saved));

  // Reopened: the same objects; a save with one SVG keeps the other.
  ASSERT_TRUE(closeAndWait(window));
  window = open(saved);
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(names, objectNames(window->mapData()));
  setZmpPrefs(1, 0);
  window->save();
  ASSERT_TRUE(waitSaved(window));
  EXPECT_TRUE(zipMembers(saved).contains(QStringLiteral("MapAsSvg2.svg")));
  EXPECT_TRUE(zipTestPasses(saved));

  // A package that cannot be written whole stays as it was; the window
  // keeps its changes.
  const QByteArray old = readFile(saved);
  window->mapData()->setEdited(true);
  window->undoStack()->changeClean(false, true);
  {
    kxqtest::BoxAnswerer answer(QStringLiteral("OK"));
    fwtest::FileSizeLimit limit(20000);
    window->save();
    ASSERT_TRUE(waitSaved(window));
    EXPECT_FALSE(answer.texts.isEmpty());
  }
  EXPECT_EQ(old, readFile(saved));
  EXPECT_TRUE(window->isModified());
  {
    // A folder the user may not write to.
    const QString locked = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    const QString target = locked + QStringLiteral("/saved.zmp");
    ASSERT_TRUE(QFile::copy(saved, target));
    fwtest::Unprivileged::openToOthers(myDir.path().toStdString());
    fwtest::Unprivileged::openToOthers(locked.toStdString());
    QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadOther | QFile::ReadGroup);
    kxqtest::BoxAnswerer answer(QStringLiteral("OK"));
    setZmpPrefs(0, 0);
    ASSERT_TRUE(closeAndWait(window));
    window = open(target);
    ASSERT_NE(nullptr, window);
    window->mapData()->setEdited(true);
    window->undoStack()->changeClean(false, true);
    {
      fwtest::Unprivileged nobody;
      window->save();
      ASSERT_TRUE(waitSaved(window));
    }
    EXPECT_EQ(old, readFile(target));
    EXPECT_TRUE(window->isModified());
  }
}

TEST_F(FWEMapWindowTest, APackageSavedAsAMapWritesItsMapAlone)
{
  setZmpPrefs(0, 0);
  const QString source = path(QStringLiteral("packed"));
  ASSERT_TRUE(QDir().mkpath(source));
  ASSERT_TRUE(writeFile(source + QStringLiteral("/Map.map"), boxMapText(1000, 1000)));
  const QString file = path(QStringLiteral("packed.zmp"));
  ASSERT_TRUE(zipFolder(source, file));
  FWEEditMapWindow *window = open(file);
  ASSERT_NE(nullptr, window);
  ASSERT_NE(nullptr, window->mapData());
  const QString plain = path(QStringLiteral("plain.map"));
  ASSERT_EQ(FWEEditMapWindow::SAVE_DONE,
            window->saveAs(plain, QString(), QString(),
                           FWEFileFormats::getIt()->filter(FWEFileFormats::MAP_FORMAT), false));
  ASSERT_TRUE(waitSaved(window));
  ASSERT_TRUE(QFileInfo::exists(plain));
  KxMapSimple saved("", nullptr, nullptr);
  EXPECT_TRUE(saved.readFile(plain.toUtf8().constData()));
  EXPECT_FALSE(readFile(plain).isEmpty());
}

TEST_F(FWEMapWindowTest, ThePackageIsZippedWhileTheGuiThreadTurns)
{
  setZmpPrefs(0, 0);
  // A scan package big enough that zipping it takes many loop turns.
  QByteArray scanPackage(16 << 20, '\0');
  quint32 seed = 777;
  for (int i = 0; i < scanPackage.size(); ++i)
  {
    seed = seed * 1103515245u + 12345u;
    scanPackage[i] = char(seed >> 16);
  }
  const QString source = path(QStringLiteral("source"));
  ASSERT_TRUE(QDir().mkpath(source));
  ASSERT_TRUE(writeFile(source + QStringLiteral("/Map.map"), boxMapText(1000, 1000)));
  ASSERT_TRUE(writeFile(source + QStringLiteral("/ScanPackage.z2d"), scanPackage));
  const QString file = path(QStringLiteral("big.zmp"));
  ASSERT_TRUE(zipFolder(source, file));
  FWEEditMapWindow *window = open(file);
  ASSERT_NE(nullptr, window);
  window->mapData()->setEdited(true);
  window->undoStack()->changeClean(false, true);

  // Connected after the window: runs once the window has handled the map
  // file's report, when only the archive is left to do.
  bool isInProgressAfterMap = false;
  bool isTickWhileZipping = false;
  QObject context;
  QObject::connect(window->mapData(), &KxQMapData::saveComplete, &context,
                   [&](bool isSuccess, const QString &)
                   {
                     isInProgressAfterMap = isSuccess && window->isSaveInProgress();
                     QTimer::singleShot(0, &context,
                                        [&] { isTickWhileZipping = window->isSaveInProgress(); });
                   });
  window->save();
  ASSERT_TRUE(waitSaved(window));
  EXPECT_TRUE(isInProgressAfterMap);
  EXPECT_TRUE(isTickWhileZipping);
  EXPECT_FALSE(window->isModified());
  EXPECT_TRUE(zipTestPasses(file));
  EXPECT_EQ((QStringList{"Map.map", "Map.map.md5", "ScanPackage.z2d"}), zipMembers(file));
}

TEST_F(FWEMapWindowTest, HostilePackagesAreRefused)
{
  setZmpPrefs(0, 0);
  const QByteArray mapText = boxMapText(1000, 1000);
  // The folder the packages are unpacked in: a refused one leaves nothing
  // there, not even the members in folders of their own unpacked first.
  const QDir privateFolder(FWEditorMain::makeTempFolder(KxQEnv::getIt()->appName()));
  ASSERT_TRUE(privateFolder.exists());
  // Test programs running beside this one use the folder too: only this
  // process's folders (named with its id) count.
  const QString own = QStringLiteral("_%1_").arg(QCoreApplication::applicationPid());
  auto ownEntries = [&]
  { return privateFolder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).filter(own); };
  const QStringList before = ownEntries();
  for (const QByteArray &member : {QByteArray("../x"), QByteArray("/tmp/fwe_abs_x")})
  {
    const QString file = path(QStringLiteral("hostile.zmp"));
    ASSERT_TRUE(writeFile(
        file,
        storedZip({{"Map.map", mapText}, {"Snapshots/deep/a.txt", "a"}, {member, "planted"}})));
    QFile::remove(path(QStringLiteral("x")));
    QFile::remove(QStringLiteral("/tmp/fwe_abs_x"));
    kxqtest::BoxAnswerer answer(QStringLiteral("OK"));
    FWEEditWindow *window = mapMainWindow()->addEditWindow(file, FWEEditWindow::ADD_ACTION_NONE);
    EXPECT_EQ(nullptr, window) << member.constData();
    flushEvents();
    EXPECT_FALSE(answer.texts.isEmpty()) << member.constData();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("x"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/fwe_abs_x")));
    EXPECT_EQ(before, ownEntries());
  }
}

TEST_F(FWEMapWindowTest, ImagesAndDrawingsReadBack)
{
  // Scan points only: the map is exactly 10 m by 5 m.
  FWEEditMapWindow *window =
      open(writeMap(QStringLiteral("box.map"), boxMapText(10000, 5000, false)));
  ASSERT_NE(nullptr, window);
  FWEImageUserPrefs *prefs = FWEEditMapWindow::imageUserPrefs();
  prefs->setJpegResolution(50);
  prefs->setRotated(false);
  const QString pngFilter = FWEFileFormats::getIt()->filter(FWEFileFormats::PNG_FORMAT);
  struct Case
  {
    bool scaleInName;
    int width;
    int height;
    const char *suffix;
  } cases[] = {{false, 221, 121, ""}, {true, 201, 101, "_10050_000000"}};
  for (const Case &c : cases)
  {
    prefs->setIncludeScaleInName(c.scaleInName);
    const QString name = window->saveAsFilePathName(path(QStringLiteral("box.png")), pngFilter);
    EXPECT_EQ(path(QStringLiteral("box%1.png").arg(c.suffix)), name);
    ASSERT_EQ(FWEEditMapWindow::SAVE_DONE,
              window->saveAs(name, QString(), QString(), pngFilter, false));
    QImageReader reader(name);
    const QSize size = reader.size();
    EXPECT_EQ(QSize(c.width, c.height), size) << c.suffix;
    EXPECT_FALSE(reader.read().isNull());
  }
  prefs->setIncludeScaleInName(false);

  // Drawn in strips: the point at the top right and the one at the bottom
  // left both reach the image.
  {
    const QImage image(path(QStringLiteral("box.png")));
    ASSERT_FALSE(image.isNull());
    const QRgb background = image.pixel(image.width() / 2, image.height() / 2);
    auto marked = [&](int y0, int y1)
    {
      for (int y = y0; y < y1; ++y)
        for (int x = 0; x < image.width(); ++x)
          if (image.pixel(x, y) != background)
            return true;
      return false;
    };
    EXPECT_TRUE(marked(0, 30));
    EXPECT_TRUE(marked(image.height() - 30, image.height()));
  }

  // Cancelled while drawing: no file is written and the one it would
  // replace stays as it was.
  {
    const QString target = path(QStringLiteral("kept.png"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QTimer::singleShot(0,
                       []
                       {
                         for (QWidget *w : QApplication::topLevelWidgets())
                           if (auto *progress = qobject_cast<QProgressDialog *>(w))
                             progress->cancel();
                       });
    EXPECT_EQ(FWEEditMapWindow::SAVE_FAILED, window->saveImage(target, "png"));
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("old"), kept.readAll());
    const QDir folder(QFileInfo(target).path());
    EXPECT_EQ(QStringList({QStringLiteral("kept.png")}),
              folder.entryList({QStringLiteral("*kept*")}, QDir::Files | QDir::Hidden));
  }

  // Turned by 90 degrees: the sides swap.
  window->mapViewWidget()->userPrefs()->setUserDegreesRotated(90);
  flushEvents();
  ASSERT_TRUE(window->doPreSave(path(QStringLiteral("turned.png")), pngFilter));
  EXPECT_TRUE(prefs->isRotated());
  ASSERT_EQ(FWEEditMapWindow::SAVE_DONE,
            window->saveImage(path(QStringLiteral("turned.png")), "png"));
  EXPECT_EQ(QSize(121, 221), QImageReader(path(QStringLiteral("turned.png"))).size());
  window->mapViewWidget()->userPrefs()->setUserDegreesRotated(0);
  flushEvents();
  window->doPreSave(path(QStringLiteral("flat.png")), pngFilter);
  EXPECT_FALSE(prefs->isRotated());

  // A stored resolution below 1 counts as 1.
  prefs->setJpegResolution(0);
  EXPECT_EQ(1, prefs->resolution());
  prefs->setJpegResolution(50);

  // Drawings of chosen types hold only those.
  ASSERT_TRUE(closeAndWait(window));
  window = open(writeMap(QStringLiteral("drawn.map"), boxMapText(10000, 5000)));
  ASSERT_NE(nullptr, window);
  auto elementCount = [](const QString &file)
  {
    QFile svg(file);
    if (!svg.open(QIODevice::ReadOnly))
      return -1;
    QXmlStreamReader xml(&svg);
    int count = 0;
    while (!xml.atEnd())
      if (xml.readNext() == QXmlStreamReader::StartElement)
        ++count;
    return xml.hasError() ? -1 : count;
  };
  QStringList some{QStringLiteral("Goal"), QStringLiteral("ForbiddenLine")};
  QStringList goals{QStringLiteral("Goal")};
  QStringList none;
  ASSERT_EQ(0, window->saveSvg(path(QStringLiteral("some.svg")), &some));
  ASSERT_EQ(0, window->saveSvg(path(QStringLiteral("goals.svg")), &goals));
  ASSERT_EQ(0, window->saveSvg(path(QStringLiteral("none.svg")), &none));
  ASSERT_EQ(0, window->saveSvg(path(QStringLiteral("all.svg")), nullptr));
  const int withSome = elementCount(path(QStringLiteral("some.svg")));
  const int withGoals = elementCount(path(QStringLiteral("goals.svg")));
  const int withNone = elementCount(path(QStringLiteral("none.svg")));
  const int withAll = elementCount(path(QStringLiteral("all.svg")));
  ASSERT_GT(withNone, 0);
  EXPECT_LT(withNone, withGoals);
  EXPECT_LT(withGoals, withSome);
  EXPECT_LT(withSome, withAll);

  // Targets that cannot be written: 2 and a box.
  kxqtest::BoxAnswerer answer(QStringLiteral("OK"));
  const QString nowhere = path(QStringLiteral("missing/folder/x"));
  EXPECT_EQ(FWEEditMapWindow::SAVE_FAILED, window->saveImage(nowhere + ".png", "png"));
  EXPECT_EQ(FWEEditMapWindow::SAVE_FAILED, window->saveSvg(nowhere + ".svg", nullptr));
  EXPECT_EQ(2, answer.texts.size());
  EXPECT_EQ(FWEEditMapWindow::SAVE_FAILED,
            window->saveAs(path(QStringLiteral("x.txt")), QString(), QString(),
                           QStringLiteral("Text (*.txt)"), false));
}

TEST_F(FWEMapWindowTest, FileNamesAndFilters)
{
  bool changed = false;
  EXPECT_EQ(QStringLiteral("/a/b/site1.map"),
            FWEEditMapWindow::cleanFileName(QStringLiteral("/a/b/;site#1.map"), &changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(QStringLiteral("/a/plain.map"),
            FWEEditMapWindow::cleanFileName(QStringLiteral("/a/ plain.map "), &changed));
  EXPECT_FALSE(changed);
  // What is left once a character is removed is trimmed again.
  EXPECT_EQ(QStringLiteral("/a/site"),
            FWEEditMapWindow::cleanFileName(QStringLiteral("/a/site ;"), &changed));
  EXPECT_TRUE(changed);
  EXPECT_TRUE(FWEEditMapWindow::isImageFormat("png"));
  EXPECT_TRUE(FWEEditMapWindow::isImageFormat("Jpeg"));
  EXPECT_FALSE(FWEEditMapWindow::isImageFormat("SVG"));
  const QString dir = myDir.path();
  const QString temp = FWEEditMapWindow::createTempDir(QStringLiteral("/x/site.plan.zmp"));
  ASSERT_FALSE(temp.isEmpty());
  EXPECT_TRUE(KxQ::pathFileName(temp).startsWith(QStringLiteral("site.plan_zmp_")));
  EXPECT_EQ(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                QFile::WriteUser | QFile::ExeUser,
            QFileInfo(temp).permissions());
  ASSERT_TRUE(writeFile(temp + QStringLiteral("/a"), "a"));
  FWEEditMapWindow::destroyTempDir(temp);
  EXPECT_FALSE(QFileInfo::exists(temp));
  Q_UNUSED(dir);
}

TEST_F(FWEMapWindowTest, ConfirmSaveValidatesInvalidTasksAgainAndAsksAboutTheRobot)
{
  FWEEditMapWindow *window =
      open(writeMap(QStringLiteral("site.map"), QByteArray::fromStdString(siteMapText())));
  ASSERT_NE(nullptr, window);
  KxQMapData *data = window->mapData();
  ASSERT_NE(nullptr, data);
  EXPECT_TRUE(window->confirmSave(0));

  // A task marked invalid is validated again, with notice, before the
  // question; one still invalid leads to it.
  KxQTaskData *task = nullptr;
  for (int list = KxQMapData::SPECIAL_TASK_LIST;
       task == nullptr && list < KxQMapData::TASK_LIST_COUNT; ++list)
    if (KxQTaskListData *tasks = data->taskList(list))
      if (tasks->taskCount() > 0)
        task = tasks->taskAt(0);
  ASSERT_NE(nullptr, task);
  task->setValid(false);
  ASSERT_EQ(task, data->findInvalidTask());
  QSignalSpy validated(task, SIGNAL(taskParamsChanged()));
  {
    kxqtest::BoxAnswerer answer(QStringLiteral("Cancel"));
    EXPECT_FALSE(window->confirmSave(0));
    ASSERT_EQ(1, answer.texts.size());
    EXPECT_TRUE(
        answer.texts[0].startsWith(QStringLiteral("The map still contains invalid tasks.")));
  }
  EXPECT_EQ(1, validated.count());
  task->setValid(true);

  // A map that uses templates can be saved on a robot that reads them
  // (map category or macro template command), not on one that does not.
  data->addSupportedFeature(QStringLiteral("Templates"));
  struct Robot
  {
    std::vector<std::string> requests;
    bool isSaveable;
  };
  for (const Robot &row :
       {Robot{{"update", "stop"}, false}, Robot{{"update", "stop", "executeMacroTemplate"}, true}})
  {
    fwtest::RobotServer server;
    server.login().protocolVersion = "4VYQ";
    fwtest::SimulatedRobot robot(server);
    robot.offer(row.requests);
    ASSERT_TRUE(server.start());
    const int robotId = FWEToolkitInitializer::getIt()->connectToServer(
        KxQUserInfo("operator", "secret"), KxQRobotServerInfo("127.0.0.1", server.port(), "R"));
    ASSERT_NE(0, robotId);
    ASSERT_TRUE(waitForWork(
        [&]
        {
          KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
          return toolkit != nullptr && toolkit->isInit();
        }));
    kxqtest::BoxAnswerer answer(QStringLiteral("OK"));
    EXPECT_EQ(row.isSaveable, window->confirmSave(robotId)) << row.requests.size();
    EXPECT_EQ(row.isSaveable ? 0 : 1, answer.texts.size());
    if (!answer.texts.isEmpty())
    {
      EXPECT_TRUE(answer.texts[0].contains(QStringLiteral("cannot be saved on")));
    }
    kxqtest::clearToolkits();
    flushEvents();
  }
}

TEST(FWEMapWindowRobot, SavedChangesReachTheRobotOrTheFileIsMarked)
{
  FWEWindowKinds::registerAll();
  fwtest::TempDir dir("fwe_map_robot");
  // In the client's own order (sorted points and objects), as it writes it.
  std::string text = "2D-Map-Ex4\nMinPos: -3000 -2000\nMaxPos: 3000 2000\nNumPoints: 3\n"
                     "PointsAreSorted: true\nResolution: 100\n"
                     "MetaInfo: Feature \"Name=changeprocessing\"\n"
                     "Cairn: Goal -1000 -500 0.000000 \"\" ICON \"Goal1\"\n"
                     "Cairn: Goal 1000 2000 90.000000 \"\" ICON \"Goal0\"\n";
  fwtest::appendMapPoints(&text, "", {{-3000, -2000}, {0, 0}, {3000, 2000}});
  // The robot's file in the writer's own form, and the local copy of it.
  const std::string robotFile = dir.write("robot.map", text);
  KxMapSimple robotMap;
  ASSERT_TRUE(robotMap.readFile(robotFile.c_str(), nullptr, 0, nullptr, 0));
  ASSERT_TRUE(robotMap.writeFile(robotFile.c_str()));
  // The robot keeps the file under its own name for it.
  robotMap.setSourceFileName("", robotFile.c_str());
  const std::string localFile = dir.file("local.map");
  ASSERT_TRUE(QFile::copy(QString::fromStdString(robotFile), QString::fromStdString(localFile)));
  fwtest::RobotServer server;
  fwtest::SimulatedRobot robot(server);
  server.login().protocolVersion = "4VYQ";
  robot.offer({"update", "stop", "gotoGoal", "gotoPose"});
  fwtest::RobotMapService service(server, &robotMap, robotMap.getInfoNames());
  // Downloads only: the robot takes no uploads.
  fwtest::RobotFileService files(server, dir.dir(), {"getDirListing", "getFile"});
  fwtest::ConfigSection general;
  general.name = "General";
  fwtest::RobotConfigService configService(server, {general}, {general},
                                           fwtest::RobotConfigService::allNames());
  ASSERT_TRUE(server.start());
  const QString serverName = QStringLiteral("R");
  FWEToolkitInitializer *init = FWEToolkitInitializer::getIt();
  const int robotId = init->connectToServer(KxQUserInfo("operator", "secret"),
                                            KxQRobotServerInfo("127.0.0.1", server.port(), "R"));
  ASSERT_NE(0, robotId);
  ASSERT_TRUE(waitForWork(
      [&]
      {
        KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
        return toolkit != nullptr && toolkit->isInit();
      }));

  auto *window = qobject_cast<FWEEditMapWindow *>(mapMainWindow()->addRemoteEditWindow(
      serverName, QString::fromStdString(robotFile), QString::fromStdString(localFile)));
  ASSERT_NE(nullptr, window);
  ASSERT_TRUE(waitForWork(
      [&]
      {
        return window->mapData() != nullptr &&
               window->mapData()->readState() == KxQMapData::READ_SUCCEEDED;
      }));
  flushEvents();
  ASSERT_TRUE(window->mapData()->isFeatureSupported(QStringLiteral("ChangeProcessing")));
  // The robot's configuration knows which local robot id holds its map.
  KxQClientConfigData *config = KxQRobotToolkit::getIt(robotId)->getConfigData();
  ASSERT_NE(nullptr, config);
  EXPECT_EQ(window->localRobotId(),
            config->data(QModelIndex(), KxQArgModel::ROBOT_ID_ROLE).toInt());
  // The robot takes no uploads, so Save is not offered for its copy.
  EXPECT_FALSE(window->canSave());
  auto *producer = qobject_cast<FWEKestrixMapFromFileProducer *>(
      KxQRobotToolkit::getIt(window->localRobotId())->getMapProducer());
  ASSERT_NE(nullptr, producer);

  // A local-only goal goes to the robot as a pose.
  mapMainWindow()->activateEditWindow(window);
  flushEvents();
  window->addGoalAtRobotLocation(QStringLiteral("Goal0"));
  KxQRobotCommander *commander = KxQRobotToolkit::getIt(robotId)->getRobotCommander();
  ASSERT_NE(nullptr, commander);
  EXPECT_TRUE(commander->sendCommand(KxQRobotCommands::GO_TO_GOAL, QStringLiteral("Goal0")));
  ASSERT_TRUE(waitForWork([&] { return !robot.commands().empty(); }));
  EXPECT_EQ("gotoPose", robot.commands().back().name);

  // Back to the same robot and path: sent as changes.
  KxQGoalData *goal = window->mapData()->findGoal(QStringLiteral("Goal0"));
  ASSERT_NE(nullptr, goal);
  goal->setPoint(goal->x() + 500, goal->y() - 500);
  window->mapData()->setEdited(KxQMapData::MAP_OBJECT_DATA, true);
  window->undoStack()->changeClean(false, true);
  window->save();
  ASSERT_TRUE(waitForWork([&] { return !window->isSaveInProgress(); }));
  EXPECT_FALSE(producer->isTransferFile());
  EXPECT_TRUE(service.lastApplyResult());
  KxMapId robotId1;
  ASSERT_TRUE(robotMap.getMapId(&robotId1));
  const std::string saved =
      fwtest::md5OfBytes(readFile(QString::fromStdString(localFile)).toStdString());
  EXPECT_EQ(saved, robotId1.getDisplayChecksum());
  // The saved goal is no local-only goal any more.
  EXPECT_FALSE(window->isLocalOnlyGoal(QStringLiteral("Goal0")));

  // A robot that refuses: the file is marked for transfer, the save stands.
  service.setReply(0);
  goal->setPoint(goal->x() + 500, goal->y());
  window->mapData()->setEdited(KxQMapData::MAP_OBJECT_DATA, true);
  window->save();
  ASSERT_TRUE(waitForWork([&] { return !window->isSaveInProgress(); }));
  EXPECT_TRUE(producer->isTransferFile());
  EXPECT_FALSE(window->isModified());

  window->undoStack()->setClean();
  window->close();
  ASSERT_TRUE(waitForWork([] { return fwetest::openEditWindows().isEmpty(); }));
  flushEvents();
  kxqtest::clearToolkits();
  flushEvents();
}
