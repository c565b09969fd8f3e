// Inserting another map into the open map of a map window: the insert's
// preferences and placement, its preview items and rotation handle, the
// inserter's states, the clipping of objects at the region, the questions
// about tasks, goals and macros, merges read back from saved files, and the
// item types chooser of the advanced insert.
#include "FWECommand/FWECmdMapItem.h"
#include "FWECommand/FWEMapInsertData.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEFileFormats.h"
#include "FWEGui/FWEActionsMapInsert.h"
#include "KxQGui/KxQAction.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapInsertBackground.h"
#include "FWEMap/FWEMapInsertItem.h"
#include "FWEMap/FWEMapInsertItemDecorator.h"
#include "FWEMap/FWEMapInsertItemRotator.h"
#include "FWEMap/FWEMapInsertRegion.h"
#include "FWEMap/FWEMapInsertViewPrefs.h"
#include "FWEMap/FWEMapInserter.h"
#include "FWEMap/FWEMapItemTypesBox.h"
#include "FWEMap/FWEMapItemTypesDialog.h"
#include "FWEMap/FWEMapView.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQLineData.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQCore/KxQRectData.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapDataLine.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapTile.h"
#include "KxQTaskModel/KxQMacroTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "map/KxMapObject.h"
#include "map/KxMapSimple.h"

#include "fwtesting/MapData.h"
#include "fwtesting/qt/KxQTestUtil.h"
#include "fwe_open_windows.h"

#include <QAbstractButton>
#include <QDockWidget>
#include <QFileDialog>
#include <QTextEdit>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace fwe_map_insert_test
{
typedef std::set<std::pair<int, int>> PointSet;

/// The map's snapping of a coordinate to its resolution, worked out here.
int snapTo(int v, int resolution)
{
  if (resolution <= 1)
    return v;
  const long long half = resolution / 2 - 1;
  const long long w = v >= 0 ? v + half : v - half;
  return int(w - (w % resolution));
}

PointSet pointsOf(KxMapSimple &map, const char *scanType)
{
  PointSet out;
  if (std::vector<KxPose> *points = map.getPoints(scanType))
    for (const KxPose &p : *points)
      out.insert({int(std::lround(p.getX())), int(std::lround(p.getY()))});
  return out;
}

class FWEMapInsertTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    FWEMainWindow::getIt()->resize(1100, 900);
    FWEMainWindow::getIt()->show();
    flushEvents();
  }

  void SetUp() override
  {
    FWEWindowKinds::registerAll();
    ASSERT_TRUE(myDir.isValid());
    fwtest::MapRecipe open;
    open.points = 1200;
    open.objects = 12;
    openFile = writeMap(QStringLiteral("open.map"), fwtest::generateMap(open));
    window = openWindow(openFile);
    ASSERT_NE(nullptr, window);
    view = qobject_cast<FWEMapView *>(window->mapViewWidget());
    ASSERT_NE(nullptr, view);
    scene = view->map();
    inserter = window->mapInserter();
    ASSERT_NE(nullptr, inserter);
  }

  void TearDown() override
  {
    if (inserter != nullptr && inserter->insertState() != 0)
      inserter->cancelInsert();
    kxqtest::BoxAnswerer answer(QStringLiteral("No"));
    for (FWEEditWindow *open : fwetest::openEditWindows())
    {
      open->undoStack()->setClean();
      open->close();
    }
    ASSERT_TRUE(waitFor([] { return fwetest::openEditWindows().isEmpty(); }));
    flushEvents();
  }

  QString writeMap(const QString &name, const std::string &text)
  {
    const QString file = myDir.filePath(name);
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.data(), qint64(text.size()));
    out.close();
    return file;
  }

  FWEEditMapWindow *openWindow(const QString &file)
  {
    QPointer<FWEEditMapWindow> opened = qobject_cast<FWEEditMapWindow *>(
        FWEMainWindow::getIt()->addEditWindow(file, FWEEditWindow::ADD_ACTION_NONE));
    if (opened.isNull())
      return nullptr;
    const bool isRead = waitFor(
        [&]
        {
          return opened.isNull() || (opened->mapData() != nullptr &&
                                     opened->mapData()->readState() != KxQMapData::READ_PENDING &&
                                     opened->mapViewWidget()->map()->areMapItemsCreated());
        });
    if (!isRead || opened.isNull())
      return nullptr;
    if (QMdiSubWindow *sub = qobject_cast<QMdiSubWindow *>(opened->parentWidget()))
      sub->showMaximized();
    FWEMainWindow::getIt()->activateEditWindow(opened.data());
    flushEvents();
    return opened.data();
  }

  /// An inserted map with task goals; its objects and points as generated.
  QString insertFile(int taskGoals = 4, int points = 800)
  {
    fwtest::MapRecipe recipe;
    recipe.points = points;
    recipe.lines = 60;
    recipe.objects = 8;
    recipe.taskReferences = true;
    recipe.taskGoals = taskGoals;
    return writeMap(QStringLiteral("insert%1.map").arg(++myInsertCount),
                    fwtest::generateMap(recipe));
  }

  bool startAndWait(const QString &file)
  {
    FWEMainWindow::getIt()->activateEditWindow(window);
    inserter->startInsert(file);
    return waitFor([this] { return inserter->insertState() == 1; }, 30000);
  }

  /// A region rectangle drawn into the open map, as the add mode does.
  KxQRectData *drawRegionRect(const QPoint &a, const QPoint &b)
  {
    auto *rect = new KxQRectData(0, false);
    rect->setType(QLatin1String(FWEMapInserter::REGION_TYPE));
    rect->setCornerPoints(a, b);
    rect->setInitialized(true);
    window->undoStack()->push(new FWECmdMapItemAdd(scene, rect));
    flushEvents();
    return rect;
  }

  bool saveCopy(const QString &file)
  {
    window->mapData()->setEdited(true);
    const int result =
        window->saveAs(file, QString(), QString(),
                       FWEFileFormats::getIt()->filter(FWEFileFormats::MAP_FORMAT), true);
    if (result != FWEEditMapWindow::SAVE_DONE)
      return false;
    const bool done = waitFor([this] { return !window->isSaveInProgress(); }, 60000);
    flushEvents();
    return done;
  }

  QTemporaryDir myDir;
  QString openFile;
  FWEEditMapWindow *window = nullptr;
  FWEMapView *view = nullptr;
  KxQMap *scene = nullptr;
  FWEMapInserter *inserter = nullptr;
  int myInsertCount = 0;
};

// ---------------------------------------------------------------- prefs

TEST(FWEMapInsertViewPrefsTest, BasicAnswersAreFixedAdvancedFollowTheStoredFlags)
{
  FWEMapInsertViewPrefs basic(true, QString(), false);
  FWEMapInsertViewPrefs advanced(false, QStringLiteral("/advancedInsertModeTest"), false);
  KxQMapPrototypeMgr mgr(nullptr);
  mgr.registerType(QStringLiteral("Data"), nullptr, new KxQPoseData(0, 0, false), QString(),
                   QString(), QString(), KxQMapPrototypeMgr::DEFAULT_ON, true);
  mgr.registerType(QStringLiteral("User"), nullptr, new KxQPoseData(0, 0, false), QString(),
                   QString(), QString(), KxQMapPrototypeMgr::DEFAULT_ON, false);

  basic.setIncludeUserTypes(true);
  basic.setRemoveOverlapping(false);
  EXPECT_FALSE(basic.isIncludeUserTypes());
  EXPECT_TRUE(basic.isRemoveOverlapping());
  EXPECT_TRUE(basic.isShowScanType(QStringLiteral("Anything")));
  EXPECT_TRUE(basic.isShowMapItem(QStringLiteral("Data"), &mgr));
  EXPECT_FALSE(basic.isShowMapItem(QStringLiteral("User"), &mgr));

  EXPECT_FALSE(advanced.isIncludeUserTypes());
  EXPECT_TRUE(advanced.isRemoveOverlapping());
  // No subject prototype: never shown, whatever is stored.
  advanced.setShowMapItem(QStringLiteral("Ghost"), true);
  EXPECT_FALSE(advanced.isShowMapItem(QStringLiteral("Ghost"), &mgr));
  EXPECT_TRUE(advanced.isShowMapItem(QStringLiteral("Data"), &mgr));
  EXPECT_FALSE(advanced.isShowMapItem(QStringLiteral("User"), &mgr));
  advanced.setShowMapItem(QStringLiteral("User"), true);
  EXPECT_TRUE(advanced.isShowMapItem(QStringLiteral("User"), &mgr));

  // Scan types: the empty name stands for the first one.
  EXPECT_FALSE(advanced.isShowScanType(QString(QLatin1String(""))));
  EXPECT_TRUE(advanced.isShowScanType(QStringLiteral("Laser")));
  advanced.setScanTypes({QStringLiteral("Laser"), QStringLiteral("Sonar")});
  advanced.setShowScanType(QStringLiteral("laser"), false);
  EXPECT_FALSE(advanced.isShowScanType(QStringLiteral("laser")));
  EXPECT_TRUE(advanced.isShowScanType(QString(QLatin1String(""))));
  advanced.setShowScanType(QStringLiteral("Laser"), false);
  EXPECT_FALSE(advanced.isShowScanType(QString(QLatin1String(""))));
  EXPECT_FALSE(advanced.isShowScanType(QStringLiteral("Camera")));

  QSignalSpy changed(&advanced, SIGNAL(prefsChanged()));
  advanced.setIncludeUserTypes(false);
  EXPECT_EQ(0, changed.count());
  advanced.setIncludeUserTypes(true);
  EXPECT_EQ(1, changed.count());
}

// ---------------------------------------------------------------- placement

TEST_F(FWEMapInsertTest, PlacementTurnsMovesAndKeepsTheCentre)
{
  ASSERT_TRUE(startAndWait(insertFile()));
  FWEMapInsertData *data = inserter->insertData();
  ASSERT_NE(nullptr, data->mapData());
  const QPointF centre = FWEMapInsertData::centerOf(data->mapData()->boundingRect(nullptr));
  const QPointF placed = data->insertMatrix().map(centre);
  QPointF previous = placed;
  for (double expected : {90.0, 180.0, 270.0, 0.0})
  {
    data->rotateBy(90);
    EXPECT_DOUBLE_EQ(expected, data->insertRotation());
    // Each turn keeps the centre within a millimetre of where it was.
    const QPointF now = data->insertMatrix().map(centre);
    EXPECT_LE(std::fabs(now.x() - previous.x()), 1.0);
    EXPECT_LE(std::fabs(now.y() - previous.y()), 1.0);
    previous = now;
  }
  data->rotateBy(370);
  EXPECT_DOUBLE_EQ(10, data->insertRotation());
  data->setInsertRotation(350);
  QSignalSpy turned(data, SIGNAL(rotationChanged(double)));
  data->setInsertRotation(30);
  ASSERT_EQ(1, turned.count());
  EXPECT_DOUBLE_EQ(30, data->insertRotation());
  EXPECT_DOUBLE_EQ(30, inserter->mapInsertRotation());

  data->setInsertMatrix(QTransform(), 0);
  data->moveBy(10.7, -3.2);
  EXPECT_EQ(10, data->insertX());
  EXPECT_EQ(-3, data->insertY());
  // The points are the placed corners.
  const KxQDoubleRect bounds = data->mapData()->boundingRect(nullptr);
  EXPECT_EQ(QPoint(int(bounds.minX) + 10, int(bounds.minY) - 3), data->points().at(0));
}

TEST_F(FWEMapInsertTest, PreviewColoursComeBackOnceTheItemsExist)
{
  ASSERT_TRUE(startAndWait(insertFile()));
  FWEMapInsertData *data = inserter->insertData();
  KxQMapPrototypeMgr *mgr = data->mapData()->prototypeMgr();
  QMap<QString, QColor> before;
  for (const QString &type : mgr->registeredTypes())
    if (auto *item = qobject_cast<KxQMapCoordItem *>(mgr->itemPrototype(type)))
      if (item->prefs() != nullptr)
        before.insert(type, item->prefs()->color(0));
  ASSERT_FALSE(before.isEmpty());
  data->handleAboutToCreateImportMapItems();
  for (auto it = before.constBegin(); it != before.constEnd(); ++it)
    EXPECT_EQ(QColor(Qt::blue),
              qobject_cast<KxQMapCoordItem *>(mgr->itemPrototype(it.key()))->prefs()->color(0));
  data->handleImportMapItemsCreated();
  for (auto it = before.constBegin(); it != before.constEnd(); ++it)
    EXPECT_EQ(it.value(),
              qobject_cast<KxQMapCoordItem *>(mgr->itemPrototype(it.key()))->prefs()->color(0))
        << it.key().toStdString();
}

// ---------------------------------------------------------------- items

TEST_F(FWEMapInsertTest, ItemsPaintInsideTheTurnedBoundsAndADragIsOneUndoStep)
{
  ASSERT_TRUE(startAndWait(insertFile()));
  FWEMapInsertData *data = inserter->insertData();
  const KxQDoubleRect bounds = data->mapData()->boundingRect(nullptr);
  data->setInsertMatrix(QTransform(), 0);
  data->rotateBy(30);

  // The static colours of scan data are as they were after a paint.
  const QColor tile = KxQMapTile::defaultColor();
  const QColor line = KxQMapDataLine::dataLineColor();
  view->setZoomAndCenter(data->insertMatrix().map(FWEMapInsertData::centerOf(bounds)),
                         view->width() / ((bounds.maxX - bounds.minX) * 2.5));
  kxqtest::saveShot(view, QStringLiteral("insert_preview"));
  EXPECT_EQ(tile, KxQMapTile::defaultColor());
  EXPECT_EQ(line, KxQMapDataLine::dataLineColor());

  // A region rectangle reaching past the turned bounds paints only inside.
  FWEMapInsertRegion *region = inserter->regionItem();
  ASSERT_NE(nullptr, region);
  const QPolygon placed = data->points();
  const QRect around = placed.boundingRect().adjusted(-20000, -20000, 20000, 20000);
  KxQRectData big(0, false);
  big.setCornerPoints(around.topLeft(), around.bottomRight());
  region->addRect(&big);
  QImage image(400, 400, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    const double scale = 400.0 / around.width();
    painter.scale(scale, scale);
    painter.translate(-around.left(), -around.top());
    region->draw(view, KxQDoubleRect(), &painter, 0);
  }
  region->removeRect(&big);
  const double scale = 400.0 / around.width();
  auto pixelOf = [&](const QPointF &p)
  { return QPoint(int((p.x() - around.left()) * scale), int((p.y() - around.top()) * scale)); };
  // Outside: the corners of the big rectangle; inside: the insert's centre.
  for (const QPoint &corner :
       {around.topLeft() + QPoint(2000, 2000), around.bottomRight() - QPoint(2000, 2000)})
    EXPECT_EQ(qRgb(255, 255, 255), image.pixel(pixelOf(corner)));
  const QPointF middle = data->insertMatrix().map(FWEMapInsertData::centerOf(bounds));
  EXPECT_NE(qRgb(255, 255, 255), image.pixel(pixelOf(middle)));

  // A drag of the rotation handle, then one undo.
  const double before = data->insertRotation();
  FWEMapInsertItemRotator rotator(scene);
  rotator.setItem(inserter->insertItem());
  const QPointF c = middle;
  const double zoom = 0.01;
  rotator.beginUpdate(c + QPointF(5000, 0), zoom);
  for (int i = 1; i <= 10; ++i)
    rotator.continueUpdate(c + QPointF(5000 * std::cos(i * 0.1), 5000 * std::sin(i * 0.1)), zoom);
  rotator.endUpdate();
  EXPECT_GT(std::fabs(data->insertRotation() - before), 1.0);
  window->undoStack()->undo();
  EXPECT_NEAR(before, data->insertRotation(), 1e-9);

  // The decorator takes only insert items and has no resize handles.
  FWEMapInsertItemDecorator decorator(nullptr, nullptr, scene);
  EXPECT_TRUE(decorator.canDecorate(inserter->insertItem()));
  EXPECT_FALSE(decorator.canDecorate(inserter->regionItem()));
  EXPECT_EQ(0, decorator.handleCount());
  EXPECT_EQ(nullptr, decorator.createResizer());
}

// ---------------------------------------------------------------- inserter

TEST_F(FWEMapInsertTest, RegionRectanglesLeaveTheSceneAndTheStateFollows)
{
  ASSERT_TRUE(startAndWait(insertFile()));
  EXPECT_TRUE(window->isInsertInProgress());
  EXPECT_FALSE(window->canDraw());
  inserter->setCreateRegion(true);
  EXPECT_EQ(2, inserter->insertState());
  EXPECT_FALSE(inserter->isWholeInsert());
  EXPECT_TRUE(inserter->isInsertLocked());
  const QPolygon placed = inserter->insertData()->points();
  const QPoint c = placed.boundingRect().center();
  KxQRectData *rect = drawRegionRect(c - QPoint(3000, 2000), c + QPoint(3000, 2000));
  EXPECT_TRUE(waitFor([&] { return inserter->insertState() == 3; }));
  EXPECT_EQ(nullptr, scene->findItemById(rect->objectId()));
  ASSERT_EQ(1, inserter->regionItem()->rects().size());
  EXPECT_EQ(rect, inserter->regionItem()->rects().first());
  // Deleting it (undoing the drawing) empties the region.
  window->undoStack()->undo();
  EXPECT_TRUE(waitFor([&] { return inserter->insertState() == 2; }));
  EXPECT_TRUE(inserter->regionItem()->isEmpty());
  inserter->setCreateRegion(false);
  EXPECT_FALSE(inserter->isWholeInsert());

  QSignalSpy cancelled(inserter, SIGNAL(insertCancelled()));
  inserter->cancelInsert();
  EXPECT_EQ(1, cancelled.count());
  EXPECT_FALSE(window->isInsertInProgress());
}

TEST_F(FWEMapInsertTest, AFileAnotherWindowHoldsIsReusedAndKept)
{
  const QString file = insertFile();
  FWEEditMapWindow *other = openWindow(file);
  ASSERT_NE(nullptr, other);
  KxQMapData *held = other->mapData();
  ASSERT_TRUE(startAndWait(file));
  EXPECT_EQ(held, inserter->insertData()->mapData());
  inserter->cancelInsert();
  flushEvents();
  EXPECT_EQ(held, KxQEnv::getIt()->findMapData(held->mapId()));
  EXPECT_EQ(held, other->mapData());
}

TEST_F(FWEMapInsertTest, AnUnreadableFileShowsTheErrorAndCancels)
{
  kxqtest::BoxAnswerer answer(QStringLiteral("OK"));
  QSignalSpy cancelled(inserter, SIGNAL(insertCancelled()));
  inserter->startInsert(myDir.filePath(QStringLiteral("missing.map")));
  ASSERT_TRUE(waitFor([&] { return cancelled.count() == 1; }, 30000));
  ASSERT_EQ(1, answer.texts.size());
  EXPECT_TRUE(
      answer.texts.first().startsWith(QStringLiteral("An error occurred while loading the map.")));
  EXPECT_EQ(0, inserter->insertState());
}

// ---------------------------------------------------------------- clipping

TEST_F(FWEMapInsertTest, ClippingKeepsOuterPiecesJoinsInsertedPiecesAndTakesWholeShapes)
{
  ASSERT_TRUE(startAndWait(insertFile()));
  inserter->setWholeInsert(false);
  const QVector<QRect> rects = {QRect(0, 0, 1000, 1000), QRect(1000, 0, 1000, 1000)};
  QRegion region;
  for (const QRect &r : rects)
    region += r;
  auto lineOf = [](int x1, int y1, int x2, int y2, int id)
  {
    auto *line = new KxQLineData(QPoint(x1, y1), QPoint(x2, y2));
    line->setType(QStringLiteral("ForbiddenLine"));
    line->setObjectId(id);
    line->setInitialized(true);
    return line;
  };
  auto poseOf = [](int x, int y, int id)
  {
    auto *pose = new KxQPoseData(0, 0, false);
    pose->setType(QStringLiteral("Goal"));
    pose->setPoint(x, y);
    pose->setObjectId(id);
    pose->setInitialized(true);
    return pose;
  };
  // The region merges side-by-side rectangles; a turned region keeps them
  // apart, as the second case has them.
  ASSERT_EQ(1, region.rectCount());
  const QVector<QRect> merged = {region.boundingRect()};
  struct Case
  {
    const char *what;
    bool isSplit;
    FWEMapInserter::ObjectList map;
    FWEMapInserter::ObjectList insert;
    QList<QPolygon> added;
    int removed;
  };
  std::vector<Case> cases;
  cases.push_back({"a map line through the region keeps its outer pieces",
                   false,
                   {lineOf(-500, 500, 2500, 500, 1)},
                   {},
                   {QPolygon(QVector<QPoint>{QPoint(-500, 500), QPoint(0, 500)}),
                    QPolygon(QVector<QPoint>{QPoint(1999, 500), QPoint(2500, 500)})},
                   1});
  cases.push_back({"an inserted line across two rectangles comes out whole",
                   true,
                   {},
                   {lineOf(-500, 300, 2500, 300, 2)},
                   {QPolygon(QVector<QPoint>{QPoint(0, 300), QPoint(1999, 300)})},
                   0});
  cases.push_back({"a map pose on the border goes", false, {poseOf(1999, 999, 3)}, {}, {}, 1});
  for (Case &c : cases)
  {
    FWEMapInserter::ObjectList added;
    FWEMapInserter::ObjectList removed;
    inserter->findObjectChanges(c.map, c.insert, region, c.isSplit ? rects : merged, QTransform(),
                                QTransform(), &added, &removed);
    EXPECT_EQ(c.removed, removed.size()) << c.what;
    ASSERT_EQ(c.added.size(), added.size()) << c.what;
    for (int i = 0; i < added.size(); ++i)
      EXPECT_EQ(c.added.at(i), added.at(i)->points()) << c.what;
  }

  // Polygons: one partly inside stays, one inside the union of two
  // rectangles goes.
  auto *partly = new KxQRectData(0, false);
  partly->setType(QStringLiteral("ForbiddenArea"));
  partly->setCornerPoints(QPoint(500, 200), QPoint(2500, 800));
  auto *inside = new KxQRectData(0, false);
  inside->setType(QStringLiteral("ForbiddenArea"));
  inside->setCornerPoints(QPoint(500, 200), QPoint(1500, 800));
  EXPECT_FALSE(inserter->isPolygonInRegion(partly, rects));
  EXPECT_TRUE(inserter->isPolygonInRegion(inside, rects));

  // Advanced, keeping overlapping objects: nothing removed.
  inserter->insertViewPrefs(1)->setRemoveOverlapping(false);
  inserter->setInsertMode(1);
  FWEMapInserter::ObjectList added;
  FWEMapInserter::ObjectList removed;
  inserter->findObjectChanges({lineOf(-500, 500, 2500, 500, 4), poseOf(500, 500, 5)}, {}, region,
                              rects, QTransform(), QTransform(), &added, &removed);
  EXPECT_TRUE(removed.isEmpty());
  inserter->setInsertMode(0);
  inserter->insertViewPrefs(1)->setRemoveOverlapping(true);
}

TEST_F(FWEMapInsertTest, PointsInRegionAnswerAsTheRegionDoes)
{
  QTransform turn;
  turn.translate(12345, -678);
  turn.rotate(30);
  const QRegion region = QRegion(turn.map(QPolygon(QRect(0, 0, 4000, 3000), true).mid(0, 4))) &
                         (QRegion(1000, -2000, 3000, 5000) + QRegion(9000, 0, 2000, 2000));
  QPolygon points;
  for (int y = -2500; y < 5000; y += 37)
    for (int x = 9000; x < 17000; x += 41)
      points.append(QPoint(x, y));
  const QPolygon got = inserter->pointsInRegion(points, points, region);
  QPolygon expected;
  for (const QPoint &p : points)
    if (region.contains(p))
      expected.append(p);
  EXPECT_EQ(expected, got);
  EXPECT_FALSE(expected.isEmpty());
}

// ---------------------------------------------------------------- tasks

TEST_F(FWEMapInsertTest, TasksAskOnceAddOnceAndClashingMacrosAreRenamed)
{
  // The open map has its own "Loop", and "Loop_1" too.
  KxQMapData *open = window->mapData();
  KxQTaskListData *macros = open->taskList(KxQMapData::MACRO_TASK_LIST);
  ASSERT_NE(nullptr, macros);
  for (const char *name : {"Loop", "Loop_1"})
  {
    auto *macro = new KxQMacroTaskData(QLatin1String(name), QStringLiteral("Other"), open);
    ASSERT_TRUE(macros->append(macro, true));
  }
  ASSERT_TRUE(startAndWait(insertFile(10)));
  // Yes to every question but the one offering the open map's macros.
  QStringList texts;
  QTimer answer;
  answer.setInterval(5);
  QObject::connect(&answer, &QTimer::timeout,
                   [&texts]
                   {
                     for (QWidget *w : QApplication::topLevelWidgets())
                     {
                       auto *box = qobject_cast<QMessageBox *>(w);
                       if (box == nullptr || !box->isVisible())
                         continue;
                       texts.append(box->text());
                       const bool isNo = box->text().contains(
                           QStringLiteral("refer to macros that have changed"));
                       QAbstractButton *button =
                           box->button(isNo ? QMessageBox::No : QMessageBox::Yes);
                       if (button == nullptr)
                         button = box->button(QMessageBox::Ok);
                       if (button != nullptr)
                         button->click();
                       return;
                     }
                   });
  answer.start();
  QSignalSpy complete(inserter, SIGNAL(insertComplete()));
  inserter->mergeInsert();
  ASSERT_TRUE(waitFor([&] { return complete.count() == 1; }, 60000));
  answer.stop();
  int robotTaskQuestions = 0;
  for (const QString &text : texts)
    if (text.contains(QStringLiteral("refer to robot tasks that do not exist")))
      ++robotTaskQuestions;
  EXPECT_EQ(1, robotTaskQuestions);
  KxQTaskListData *robotTasks = open->taskList(KxQMapData::ROBOT_TASK_LIST);
  int beeps = 0;
  for (int i = 0; i < robotTasks->taskCount(); ++i)
    if (robotTasks->taskAt(i)->taskName() == QLatin1String("beep"))
      ++beeps;
  EXPECT_EQ(1, beeps);
  EXPECT_NE(nullptr, macros->findTask(QStringLiteral("Loop_2")));
  EXPECT_NE(nullptr, macros->findTask(QStringLiteral("Greet")));
  EXPECT_NE(nullptr, open->findObject(QStringLiteral("TG9")));
}

// ---------------------------------------------------------------- merges

struct MergeCase
{
  double rotation;
  bool isRegion;
};

TEST_F(FWEMapInsertTest, MergesReadBackAsComputedAndUndoRestoresTheMap)
{
  const QString file = insertFile(2, 900);
  KxMapSimple openMap;
  KxMapSimple insertMap;
  ASSERT_TRUE(openMap.readFile(openFile.toUtf8().constData()));
  ASSERT_TRUE(insertMap.readFile(file.toUtf8().constData()));
  const char *scanTypes[] = {"Laser_1", "Sonar"};
  const int resolutions[] = {100, 20};
  KxQOptionalMessageBox::setShowMessage(QStringLiteral("/mapInsertMangledNames"), false);
  kxqtest::BoxAnswerer answer(QStringLiteral("Yes"));
  int caseNumber = 0;
  for (const MergeCase &c : {MergeCase{0, false}, MergeCase{90, false}, MergeCase{30, false},
                             MergeCase{0, true}, MergeCase{90, true}, MergeCase{30, true}})
  {
    SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << " region " << c.isRegion);
    const int steps = window->undoStack()->qUndoStack()->index();
    ASSERT_TRUE(startAndWait(file));
    FWEMapInsertData *data = inserter->insertData();
    data->setInsertMatrix(QTransform(), 0);
    data->moveBy(3217, -1511);
    data->setInsertRotation(c.rotation);
    const QTransform m = data->insertMatrix();
    const QRect b = data->mapData()->boundingRect(nullptr).toRect();
    QPolygonF area = QPolygonF(m.map(QPolygonF(QRectF(b))));
    QList<QRectF> rects;
    if (c.isRegion)
    {
      inserter->setCreateRegion(true);
      const QPointF centre = m.map(QPointF(b.center()));
      const QList<QRect> drawn = {
          QRect((centre + QPointF(-60011, -30007)).toPoint(), QSize(40003, 50009)),
          QRect((centre + QPointF(-25008, -15003)).toPoint(), QSize(40011, 30007)),
          QRect((centre + QPointF(20003, 5001)).toPoint(), QSize(25013, 30011))};
      for (const QRect &r : drawn)
      {
        drawRegionRect(r.topLeft(), r.bottomRight());
        rects.append(QRectF(r.topLeft(), QSizeF(r.width() - 1, r.height() - 1)));
      }
      ASSERT_TRUE(waitFor([&] { return inserter->regionItem()->rects().size() == 3; }));
      inserter->setCreateRegion(false);
    }
    // Worked out here: in the region, the insert replaces the open map's
    // points; a point within 2 mm of a border is left out of the check.
    auto distanceToBorder = [&](const QPointF &p)
    {
      double best = 1e18;
      auto edges = [&](const QPolygonF &poly)
      {
        for (int i = 0; i < poly.size(); ++i)
        {
          const QLineF edge(poly.at(i), poly.at((i + 1) % poly.size()));
          const QPointF d = edge.p2() - edge.p1();
          const double len2 = d.x() * d.x() + d.y() * d.y();
          double t =
              len2 > 0 ? ((p - edge.p1()).x() * d.x() + (p - edge.p1()).y() * d.y()) / len2 : 0;
          t = std::max(0.0, std::min(1.0, t));
          const QPointF q = edge.p1() + t * d;
          best = std::min(best, std::hypot(p.x() - q.x(), p.y() - q.y()));
        }
      };
      edges(area);
      for (const QRectF &r : rects)
        edges(QPolygonF(r));
      return best;
    };
    auto isInside = [&](const QPointF &p)
    {
      if (!area.containsPoint(p, Qt::OddEvenFill))
        return false;
      if (!c.isRegion)
        return true;
      for (const QRectF &r : rects)
        if (r.contains(p))
          return true;
      return false;
    };
    std::map<std::string, PointSet> expected;
    std::map<std::string, PointSet> unsure;
    for (int s = 0; s < 2; ++s)
    {
      for (const auto &p : pointsOf(openMap, scanTypes[s]))
      {
        const QPointF q(p.first, p.second);
        if (distanceToBorder(q) < 2)
          unsure[scanTypes[s]].insert(p);
        else if (!isInside(q))
          expected[scanTypes[s]].insert(p);
      }
      for (const auto &p : pointsOf(insertMap, scanTypes[s]))
      {
        const QPointF q = m.map(QPointF(p.first, p.second));
        const QPoint r(snapTo(int(std::lround(q.x())), resolutions[s]),
                       snapTo(int(std::lround(q.y())), resolutions[s]));
        const bool isNear = distanceToBorder(q) < 2 || distanceToBorder(QPointF(r)) < 2 ||
                            std::fabs(q.x() - std::lround(q.x())) > 0.49 ||
                            std::fabs(q.y() - std::lround(q.y())) > 0.49;
        const bool isKept = !c.isRegion || isInside(QPointF(r));
        if (isNear)
          unsure[scanTypes[s]].insert({r.x(), r.y()});
        else if (isKept)
          expected[scanTypes[s]].insert({r.x(), r.y()});
      }
    }
    QSignalSpy complete(inserter, SIGNAL(insertComplete()));
    inserter->mergeInsert();
    ASSERT_TRUE(waitFor([&] { return complete.count() == 1; }, 60000));
    EXPECT_EQ(steps + 1, window->undoStack()->qUndoStack()->index());
    const QString saved = myDir.filePath(QStringLiteral("merged%1.map").arg(++caseNumber));
    ASSERT_TRUE(saveCopy(saved));
    KxMapSimple merged;
    ASSERT_TRUE(merged.readFile(saved.toUtf8().constData()));
    QFile::remove(QStringLiteral("/tmp/64/dbg_merged.map"));
    QFile::copy(saved, QStringLiteral("/tmp/64/dbg_merged.map"));
    QFile::remove(QStringLiteral("/tmp/64/dbg_insert.map"));
    QFile::copy(file, QStringLiteral("/tmp/64/dbg_insert.map"));
    QFile::remove(QStringLiteral("/tmp/64/dbg_open.map"));
    QFile::copy(openFile, QStringLiteral("/tmp/64/dbg_open.map"));
    for (int s = 0; s < 2; ++s)
    {
      PointSet got = pointsOf(merged, scanTypes[s]);
      for (const auto &p : unsure[scanTypes[s]])
        got.erase(p);
      EXPECT_EQ(expected[scanTypes[s]].size(), got.size()) << scanTypes[s];
      EXPECT_TRUE(expected[scanTypes[s]] == got) << scanTypes[s];
    }
    // The task goals are a new type, at their placed positions.
    bool isGoalFound = false;
    for (KxMapObject *object : *merged.getMapObjects())
      if (std::string(object->getName()) == "TG0")
      {
        isGoalFound = true;
        const QPointF at = m.map(QPointF(-20000, 10000));
        EXPECT_NEAR(at.x(), object->getPose().getX(), 1.5);
        EXPECT_NEAR(at.y(), object->getPose().getY(), 1.5);
      }
    const bool isGoalInside = isInside(m.map(QPointF(-20000, 10000)));
    EXPECT_EQ(isGoalInside, isGoalFound);
    EXPECT_TRUE(
        window->mapData()->prototypeMgr()->registeredTypes().contains(QStringLiteral("TaskGoal")));

    window->undoStack()->undo();
    flushEvents();
    const QString undone = myDir.filePath(QStringLiteral("undone%1.map").arg(caseNumber));
    ASSERT_TRUE(saveCopy(undone));
    KxMapSimple back;
    ASSERT_TRUE(back.readFile(undone.toUtf8().constData()));
    for (int s = 0; s < 2; ++s)
      EXPECT_TRUE(pointsOf(openMap, scanTypes[s]) == pointsOf(back, scanTypes[s])) << scanTypes[s];
    EXPECT_EQ(openMap.getMapObjects()->size(), back.getMapObjects()->size());
  }
}

TEST_F(FWEMapInsertTest, ARegionMissingTheMapEndsTheInsertAndChangesNothing)
{
  const int steps = window->undoStack()->qUndoStack()->count();
  ASSERT_TRUE(startAndWait(insertFile()));
  inserter->setCreateRegion(true);
  const QRect placed = inserter->insertData()->points().boundingRect();
  drawRegionRect(placed.bottomRight() + QPoint(50000, 50000),
                 placed.bottomRight() + QPoint(60000, 60000));
  ASSERT_TRUE(waitFor([&] { return inserter->insertState() == 3; }));
  const QPolygon points = window->mapData()->points("Laser_1");
  QSignalSpy complete(inserter, SIGNAL(insertComplete()));
  inserter->mergeInsert();
  ASSERT_TRUE(waitFor([&] { return complete.count() == 1; }));
  EXPECT_EQ(steps, window->undoStack()->qUndoStack()->count());
  EXPECT_EQ(points, window->mapData()->points("Laser_1"));
  EXPECT_FALSE(
      window->mapData()->prototypeMgr()->registeredTypes().contains(QStringLiteral("TaskGoal")));
}

// ---------------------------------------------------------------- chooser

TEST_F(FWEMapInsertTest, TheChooserShowsTheInsertedTypesAndGuardsInsert)
{
  ASSERT_TRUE(startAndWait(insertFile()));
  inserter->setInsertMode(1);
  FWEMapItemTypesDialog dialog(QStringLiteral("Advanced Insert"), FWEMainWindow::getIt());
  dialog.show();
  flushEvents();
  FWEMapItemTypesBox *box = dialog.legendBox();
  ASSERT_EQ(inserter, box->mapInserter());
  ASSERT_NE(nullptr, box->rootItem());
  // Two scan types: a parent row with one row each.
  ASSERT_EQ(2, box->scanItems().size());
  QTreeWidgetItem *scanParent = box->scanItems().first()->parent();
  ASSERT_NE(nullptr, scanParent);
  EXPECT_EQ(QStringLiteral("Data Points/Lines"), scanParent->text(0));
  EXPECT_EQ(int(FWEMapItemTypesBox::FWEScanParentItem::ROW_TYPE), scanParent->type());
  // User types are hidden and unchecked until included.
  FWEMapItemTypesBox::FWETypeCheckListItem *user = nullptr;
  for (auto *row : box->typeItems())
    if (!row->isMapDataItem())
      user = row;
  ASSERT_NE(nullptr, user);
  EXPECT_TRUE(user->isHidden());
  EXPECT_EQ(Qt::Unchecked, user->checkState(0));
  box->includeUserCheckBox()->setChecked(true);
  EXPECT_FALSE(user->isHidden());
  EXPECT_EQ(Qt::Checked, user->checkState(0));
  EXPECT_TRUE(inserter->insertViewPrefs(1)->isIncludeUserTypes());
  box->keepOverlappingCheckBox()->setChecked(true);
  EXPECT_FALSE(inserter->insertViewPrefs(1)->isRemoveOverlapping());
  box->keepOverlappingCheckBox()->setChecked(false);
  box->includeUserCheckBox()->setChecked(false);
  for (auto *row : box->scanItems())
    EXPECT_EQ(Qt::Checked, row->checkState(0)) << row->text(0).toStdString();

  EXPECT_TRUE(dialog.insertButton()->isEnabled());
  box->handleClearAll();
  EXPECT_FALSE(dialog.insertButton()->isEnabled());
  box->handleSelectAll();
  EXPECT_TRUE(dialog.insertButton()->isEnabled());
  kxqtest::saveShot(&dialog, QStringLiteral("insert_chooser"));
  dialog.handleCancelClicked();
  EXPECT_EQ(0, inserter->insertMode());

  // A map of one scan type: one row right under the map's row.
  inserter->cancelInsert();
  fwtest::MapRecipe single;
  single.twoScanTypes = false;
  single.points = 300;
  ASSERT_TRUE(startAndWait(writeMap(QStringLiteral("single.map"), fwtest::generateMap(single))));
  FWEMapItemTypesDialog again(QStringLiteral("Advanced Insert"), FWEMainWindow::getIt());
  ASSERT_EQ(1, again.legendBox()->scanItems().size());
  EXPECT_EQ(again.legendBox()->rootItem(), again.legendBox()->scanItems().first()->parent());
  EXPECT_EQ(QStringLiteral("Data Points/Lines"), again.legendBox()->scanItems().first()->text(0));
  EXPECT_EQ(Qt::Checked, again.legendBox()->scanItems().first()->checkState(0));
}
} // namespace fwe_map_insert_test

namespace fwe_map_insert_test
{
TEST_F(FWEMapInsertTest, AnotherWindowInsertsTheSameFileAfterTheFirstClosed)
{
  const QString file = insertFile();
  QSignalSpy complete(inserter, SIGNAL(insertComplete()));
  ASSERT_TRUE(startAndWait(file));
  kxqtest::BoxAnswerer answer(QStringLiteral("Yes"));
  inserter->mergeInsert();
  ASSERT_TRUE(waitFor([&] { return complete.count() == 1; }, 60000));
  window->undoStack()->setClean();
  inserter = nullptr;
  window->close();
  ASSERT_TRUE(waitFor([] { return fwetest::openEditWindows().isEmpty(); }));
  const QString copy = myDir.filePath(QStringLiteral("open2.map"));
  ASSERT_TRUE(QFile::copy(openFile, copy));
  window = openWindow(copy);
  ASSERT_NE(nullptr, window);
  inserter = window->mapInserter();
  EXPECT_TRUE(startAndWait(file));
}
} // namespace fwe_map_insert_test

// ---------------------------------------------------------------- action set

namespace fwe_map_insert_test
{
/// Picks a file in the next application file dialog of a name, then
/// answers message boxes with OK, keeping their texts.
class InsertDialogAnswerer : public QObject
{
public:
  InsertDialogAnswerer(const QString &dialogName, const QString &file)
      : myDialogName(dialogName), myFile(file)
  {
    connect(&myTimer, &QTimer::timeout, this, &InsertDialogAnswerer::poll);
    myTimer.start(5);
  }
  QStringList boxTexts;
  bool isFilePicked = false;

private:
  void poll()
  {
    QWidget *modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == myLast.data())
      return;
    myLast = modal;
    if (auto *dialog = qobject_cast<QFileDialog *>(modal))
    {
      if (dialog->objectName() != myDialogName || isFilePicked)
        return;
      isFilePicked = true;
      kxqtest::chooseInFileDialog(dialog, myFile);
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
      return;
    }
    if (auto *box = qobject_cast<QMessageBox *>(modal))
    {
      boxTexts.append(box->text());
      QMetaObject::invokeMethod(box, "accept", Qt::QueuedConnection);
    }
  }
  QString myDialogName;
  QString myFile;
  QTimer myTimer;
  QPointer<QWidget> myLast;
};

struct InsertActionRow
{
  bool insertMap, commit, cancel, help, lock, region, clear, rotate;
  bool lockChecked, regionChecked;
};

InsertActionRow insertActionRow(FWEActionsMapInsert *a)
{
  return {a->insertMapAction()->isEnabled(),   a->commitAction()->isEnabled(),
          a->cancelAction()->isEnabled(),      a->helpAction()->isEnabled(),
          a->lockAction()->isEnabled(),        a->createRegionAction()->isEnabled(),
          a->clearRegionAction()->isEnabled(), a->rotateLeftAction()->isEnabled(),
          a->lockAction()->isChecked(),        a->createRegionAction()->isChecked()};
}

std::string describeInsertRow(const InsertActionRow &r)
{
  std::string out;
  for (bool b : {r.insertMap, r.commit, r.cancel, r.help, r.lock, r.region, r.clear, r.rotate,
                 r.lockChecked, r.regionChecked})
    out += b ? '1' : '0';
  return out;
}

TEST_F(FWEMapInsertTest, InsertActionsFollowTheInsertersStateLockAndRegion)
{
  FWEMainWindow *main = FWEMainWindow::getIt();
  auto *actions = qobject_cast<FWEActionsMapInsert *>(main->actionSet(3));
  ASSERT_NE(nullptr, actions);
  actions->handleEditWindowActivated(window);
  QDockWidget *bar = main->insertToolBar();
  ASSERT_NE(nullptr, bar);
  EXPECT_FALSE(bar->isVisible()) << "no insertion: no tool bar";

  // Columns: insert map, commit, cancel, help, lock, region, reset, rotate,
  // lock checked, region checked.
  auto row = [&] { return describeInsertRow(insertActionRow(actions)); };
  EXPECT_EQ("1000000000", row()) << "state 0";
  ASSERT_TRUE(startAndWait(insertFile()));
  actions->handleEditWindowActivated(window);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ("0111110100", row()) << "state 1";
  actions->lockAction()->trigger();
  EXPECT_TRUE(inserter->isInsertLocked());
  EXPECT_EQ("0111110010", row()) << "state 1 locked";
  actions->lockAction()->trigger();
  EXPECT_EQ("0111110100", row()) << "state 1 unlocked";

  actions->createRegionAction()->trigger();
  ASSERT_EQ(2, inserter->insertState());
  const std::string regionLock = inserter->isInsertLocked() ? "0" : "1";
  EXPECT_EQ("0011010" + regionLock + (inserter->isInsertLocked() ? "1" : "0") + "1", row())
      << "state 2: no commit, no reset, no lock";
  const QPoint c = inserter->insertData()->points().boundingRect().center();
  drawRegionRect(c - QPoint(2000, 1500), c + QPoint(2000, 1500));
  ASSERT_TRUE(waitFor([&] { return inserter->insertState() == 3; }));
  flushEvents();
  EXPECT_EQ("0111011" + regionLock + (inserter->isInsertLocked() ? "1" : "0") + "1", row())
      << "state 3";
  actions->clearRegionAction()->trigger();
  ASSERT_TRUE(waitFor([&] { return inserter->insertState() == 2; }));

  // Merging (state 4): only insert map, as the window can draw.
  drawRegionRect(c - QPoint(2000, 1500), c + QPoint(2000, 1500));
  ASSERT_TRUE(waitFor([&] { return inserter->insertState() == 3; }));
  std::vector<std::string> merging;
  QObject context;
  QObject::connect(inserter, &FWEMapInserter::interactionChanged, &context,
                   [&]
                   {
                     if (inserter->insertState() == 4)
                       merging.push_back(row().substr(0, 8) + (window->canDraw() ? "1" : "0"));
                   });
  QSignalSpy progress(actions, &FWEActionsMapInsert::inProgressChanged);
  actions->commitAction()->trigger();
  ASSERT_TRUE(waitFor([&] { return inserter->insertState() == 0; }, 60000));
  flushEvents();
  ASSERT_FALSE(merging.empty());
  for (const std::string &r : merging)
    EXPECT_EQ(r.substr(8, 1) + "0000000", r.substr(0, 8)) << "insert map follows canDraw";
  EXPECT_FALSE(bar->isVisible()) << "the finished insert hides the tool bar";
  ASSERT_FALSE(progress.isEmpty());
  EXPECT_FALSE(progress.last().at(0).toBool());
  EXPECT_EQ("1000000000", row());
}

TEST_F(FWEMapInsertTest, InsertActionsTurnAndSetTheDegreesAsTheInserterHasThem)
{
  auto *actions = qobject_cast<FWEActionsMapInsert *>(FWEMainWindow::getIt()->actionSet(3));
  ASSERT_NE(nullptr, actions);
  ASSERT_TRUE(startAndWait(insertFile()));
  actions->handleEditWindowActivated(window);
  QSignalSpy shown(actions, &FWEActionsMapInsert::mapInsertRotationChanged);

  actions->rotateLeftAction()->trigger();
  flushEvents();
  EXPECT_NEAR(90.0, inserter->mapInsertRotation(), 1e-6);
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_NEAR(90.0, shown.last().at(0).toDouble(), 1e-6) << "the Degrees box follows";
  actions->rotateRightAction()->trigger();
  flushEvents();
  EXPECT_NEAR(0.0, std::fmod(inserter->mapInsertRotation() + 360.0, 360.0), 1e-6)
      << "Right asks 270, back to the start";

  // 450 in the Degrees box is 90; the same value again does nothing.
  actions->rotateMapInsertTo(450.0, true);
  flushEvents();
  EXPECT_NEAR(90.0, inserter->mapInsertRotation(), 1e-6);
  const int undoCount = window->undoStack()->qUndoStack()->count();
  const int before = shown.count();
  actions->rotateMapInsertTo(90.0, true);
  actions->rotateMapInsertTo(450.0, true);
  flushEvents();
  EXPECT_EQ(before, shown.count());
  EXPECT_EQ(undoCount, window->undoStack()->qUndoStack()->count());
  EXPECT_NEAR(90.0, inserter->mapInsertRotation(), 1e-6);

  // Locked: no quarter turns.
  actions->lockAction()->trigger();
  EXPECT_FALSE(actions->rotateLeftAction()->isEnabled());
  EXPECT_FALSE(actions->rotateRightAction()->isEnabled());
  EXPECT_TRUE(actions->lockAction()->isChecked());
  actions->lockAction()->trigger();

  // Help: four steps and the advanced insert, one window kept.
  actions->helpAction()->trigger();
  QDialog *help = actions->helpDialog();
  ASSERT_NE(nullptr, help);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(KxQEnv::getIt()->appName() + " - Insert Map Help", help->windowTitle());
  auto *text = help->findChild<QTextEdit *>();
  ASSERT_NE(nullptr, text);
  const QString plain = text->toPlainText();
  for (const char *step : {"Step 1:", "Step 2:", "Step 3:", "Step 4:", "Advanced Features"})
    EXPECT_TRUE(plain.contains(QLatin1String(step))) << step;
  EXPECT_TRUE(plain.contains(QStringLiteral("90\u00B0 Left and 90\u00B0 Right")));
  help->close();
  actions->helpAction()->trigger();
  EXPECT_EQ(help, actions->helpDialog());
  help->close();
}

TEST_F(FWEMapInsertTest, InsertMapRefusesAMapNamedLikeTheOpenOneAndStartsAnother)
{
  auto *actions = qobject_cast<FWEActionsMapInsert *>(FWEMainWindow::getIt()->actionSet(3));
  ASSERT_NE(nullptr, actions);
  actions->handleEditWindowActivated(window);
  ASSERT_TRUE(actions->insertMapAction()->isEnabled());

  // Same last component, another folder: refused, nothing starts.
  QTemporaryDir other;
  ASSERT_TRUE(other.isValid());
  const QString twin = other.filePath(QStringLiteral("open.map"));
  ASSERT_TRUE(QFile::copy(insertFile(), twin));
  {
    InsertDialogAnswerer answer(QStringLiteral("FWEActionsMapInsertOpenDialog"), twin);
    actions->insertMapAction()->trigger();
    EXPECT_TRUE(answer.isFilePicked);
    ASSERT_EQ(1, answer.boxTexts.size());
    EXPECT_EQ(QStringLiteral("The name of the inserted map must be different from the name of "
                             "the current map."),
              answer.boxTexts.at(0));
  }
  EXPECT_EQ(0, inserter->insertState());
  EXPECT_FALSE(actions->isInProgress());

  // Another name: the insertion starts and the tool bar shows.
  const QString file = insertFile();
  {
    InsertDialogAnswerer answer(QStringLiteral("FWEActionsMapInsertOpenDialog"), file);
    actions->insertMapAction()->trigger();
    EXPECT_TRUE(answer.boxTexts.isEmpty());
  }
  ASSERT_TRUE(waitFor([&] { return inserter->insertState() == 1; }, 30000));
  flushEvents();
  EXPECT_TRUE(actions->isInProgress());
  EXPECT_TRUE(FWEMainWindow::getIt()->insertToolBar()->isVisible());
  EXPECT_FALSE(actions->insertMapAction()->isEnabled());
  const QString shots = QString::fromUtf8(qgetenv("FW_SCAN_SHOTS"));
  if (!shots.isEmpty())
  {
    flushEvents();
    FWEMainWindow::getIt()->insertToolBar()->grab().save(shots + "/insert_palette.png");
    actions->helpAction()->trigger();
    flushEvents();
    actions->helpDialog()->grab().save(shots + "/insert_help.png");
    actions->helpDialog()->close();
  }

  // A window without an insertion hides the tool bar, its own shows it.
  actions->handleEditWindowActivated(nullptr);
  EXPECT_FALSE(FWEMainWindow::getIt()->insertToolBar()->isVisible());
  actions->handleEditWindowActivated(window);
  EXPECT_TRUE(FWEMainWindow::getIt()->insertToolBar()->isVisible());
  actions->cancelAction()->trigger();
  ASSERT_TRUE(waitFor([&] { return inserter->insertState() == 0; }));
  flushEvents();
  EXPECT_FALSE(FWEMainWindow::getIt()->insertToolBar()->isVisible());
}
} // namespace fwe_map_insert_test
