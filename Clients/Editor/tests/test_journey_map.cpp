// A user's day with a map file, end to end in the application's main
// window: a generated map opened through File > Open shows fitted; the
// wheel zooms, the middle button pans, the Map menu turns it; a goal is
// selected and dragged, a forbidden line drawn with the Draw tool, Edit >
// Undo and Redo; File > Save writes the map and its checksum file, which the
// core reader and an MD5 of the bytes confirm. Then a scan package opens
// showing its map, and the map is exported as a PNG picture and an SVG
// drawing through File > Save As. The GUI thread's longest stall is
// printed; a Qt warning or an assertion fails the journey. A second,
// small journey opens maps with goals and looks at the Build pane's goal
// lists, then deletes a goal from the map.
//
// The map has 1,000,000 points; FW_JOURNEY_MAP_POINTS sets another count.
#include "journey_app_support.h"

#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWEMap/FWEActionsDraw.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWETasks/FWEPaneTasks.h"
#include "FWETasks/FWETaskTreeView.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEScan/FWEEditScanWindow.h"
#include "FWEScan/FWEEditZ2dWindow.h"
#include "FWEScan/FWEMapScanner.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "KxQCore/KxQDoubleRect.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPseudoTabWidget.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQTaskModel/KxQMacroTemplateTaskData.h"
#include "map/KxMapObject.h"
#include "map/KxMapSimple.h"
#include "zip/KxZipFile.h"

#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQStallSteps.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "fwtesting/scan/ScanLogGen.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QSettings>
#include <QTest>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace journeymap
{
/// The first "<key> x y" of a map's header.
QPointF headerPoint(const std::string &text, const std::string &key)
{
  const size_t at = text.find("\n" + key + " ");
  if (at == std::string::npos)
    return QPointF();
  std::istringstream in(text.substr(at + key.size() + 2, 64));
  double x = 0;
  double y = 0;
  in >> x >> y;
  return QPointF(x, y);
}

QString filterOf(const QString &format)
{
  return FWEFileFormats::getIt()->appendFilter(format, QString());
}

/// The stored goal of the core reader's map, or null.
KxMapObject *storedObject(KxMapSimple *map, const char *name, const char *type)
{
  return map->findMapObject(name, type);
}

int storedCount(KxMapSimple *map, const char *type)
{
  return int(map->findMapObjectsOfType(type).size());
}

/// The file's checksum file holds the MD5 of its bytes, as a checksum tool
/// prints it.
bool checksumFileMatches(const QString &path)
{
  QByteArray stored = journeyapp::fileBytes(path + QStringLiteral(".md5"));
  while (!stored.isEmpty() && (stored.endsWith('\0') || stored.endsWith('\n')))
    stored.chop(1);
  const QByteArray digest =
      QCryptographicHash::hash(journeyapp::fileBytes(path), QCryptographicHash::Md5).toHex();
  return !stored.isEmpty() && stored == digest;
}

int svgElements(const QString &path)
{
  QFile svg(path);
  if (!svg.open(QIODevice::ReadOnly))
    return -1;
  QXmlStreamReader xml(&svg);
  int count = 0;
  while (!xml.atEnd())
    if (xml.readNext() == QXmlStreamReader::StartElement)
      ++count;
  return xml.hasError() ? -1 : count;
}
} // namespace journeymap

using namespace journeymap;

TEST(JourneyMap, AGeneratedMapIsViewedEditedSavedAndReadBackThenAScanPackageIsExported)
{
  journeyapp::WarningTrap trap;
  trap.allowGeneratedScanRecord();
  kxqtest::resetEnv(QStringLiteral("JourneyMap"));
  kxqtest::settingsStore()->setValue(QStringLiteral("/MainWindow/Advanced/supportedFileFormats"),
                                     QStringLiteral("Map Package|Scan Package"));
  journeyapp::startApplication();
  FWEMainWindow *main = FWEMainWindow::getIt();
  main->userPrefs()->readState();
  journeyapp::quietScanner();
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  main->resize(1280, 900);
  main->show();
  flushEvents();

  fwtest::TempDir dir("journey_map");
  const int points = journeyapp::envNumber("FW_JOURNEY_MAP_POINTS", 1000000);
  fwtest::MapRecipe recipe;
  recipe.points = points;
  recipe.twoScanTypes = false;
  recipe.lines = 300;
  recipe.objects = 60;
  recipe.clientForm = true;
  recipe.macroParamListName = KxQMacroTemplateTaskData::paramListName().toStdString();
  const std::string text = fwtest::generateMap(recipe);
  const QString plant = QString::fromStdString(dir.write("plant.map", text));
  const QPointF minPos = headerPoint(text, "MinPos:");
  const QPointF maxPos = headerPoint(text, "MaxPos:");
  ASSERT_LT(minPos.x(), maxPos.x());

  // Each step names the stalls that fall in it.
  kxqtest::StallSteps stall;
  auto step = [&](const QString &name)
  {
    trap.stage(name);
    stall.step(name);
  };
  // The test's pictures are its own work, not the user's.
  auto keepShot = [&](const QString &name)
  {
    flushEvents();
    stall.outside([&] { journeyapp::keepShot(name); });
  };
  stall.start(QStringLiteral("open"));
  QElapsedTimer clock;
  clock.start();

  step(QStringLiteral("open"));
  // File > Open, the file typed into the dialog.
  FWEEditMapWindow *window = journeyapp::openMap(plant, 600000);
  ASSERT_NE(nullptr, window);
  const qint64 openMs = clock.elapsed();
  ASSERT_EQ(KxQMapData::READ_SUCCEEDED, window->mapData()->readState());
  if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
    sub->showMaximized();
  main->activateEditWindow(window);
  flushEvents();
  KxQMapViewWidget *view = window->mapViewWidget();
  ASSERT_NE(nullptr, view);
  ASSERT_GT(view->width(), 300);
  EXPECT_EQ(points, window->mapData()->pointCount(""));

  // Fitted: the whole map in view.
  auto isFitted = [&]
  {
    const KxQDoubleRect shown = view->visibleMapRect();
    return shown.minX <= minPos.x() && shown.minY <= minPos.y() && shown.maxX >= maxPos.x() &&
           shown.maxY >= maxPos.y();
  };
  step(QStringLiteral("fit"));
  ASSERT_TRUE(waitFor(isFitted, 30000));
  keepShot(QStringLiteral("journey_map_opened"));

  // The wheel zooms in where it points, the middle button drags the map,
  // the Map menu turns it and turns it back.
  step(QStringLiteral("zoom"));
  const QPoint middle(view->width() / 2, view->height() / 2);
  const double fittedZoom = view->zoom();
  journeyapp::wheel(view, middle, 2);
  EXPECT_GT(view->zoom(), fittedZoom * 1.1);
  // The map point under the middle follows the pointer.
  step(QStringLiteral("pan"));
  const QPointF grabbed = view->screenPointToMap(QPointF(middle));
  journeyapp::drag(view, middle, middle + QPoint(120, 0), Qt::MiddleButton);
  const QPointF nowAt = view->mapPointToScreen(grabbed);
  EXPECT_NEAR(middle.x() + 120, nowAt.x(), 3) << "panned";
  EXPECT_NEAR(middle.y(), nowAt.y(), 3);
  step(QStringLiteral("rotate"));
  const double turned = view->userRotation();
  ASSERT_TRUE(journeyapp::pick(QStringLiteral("Map"), QStringLiteral("Rotate Right")));
  flushEvents();
  EXPECT_NEAR(90, std::fabs(std::remainder(view->userRotation() - turned, 360)), 0.01);
  ASSERT_TRUE(journeyapp::pick(QStringLiteral("Map"), QStringLiteral("Rotate Left")));
  flushEvents();
  EXPECT_NEAR(0, std::remainder(view->userRotation() - turned, 360), 0.01);
  step(QStringLiteral("fit again"));
  ASSERT_TRUE(journeyapp::pick(QStringLiteral("Map"), QStringLiteral("Fit in Window")));
  ASSERT_TRUE(waitFor(isFitted, 10000));

  // A goal, zoomed to with the wheel, dragged.
  KxQGoalData *goal = window->mapData()->findGoal(QStringLiteral("Goal0"));
  ASSERT_NE(nullptr, goal);
  const QPointF goalAt(goal->x(), goal->y());
  step(QStringLiteral("zoom to the goal"));
  for (int i = 0; i < 60 && view->zoom() < 0.08; ++i)
    journeyapp::wheel(view, journeyapp::pixelOf(view, goalAt.x(), goalAt.y()), 1);
  ASSERT_GE(view->zoom(), 0.04) << "the wheel zooms in far enough to pick a goal";
  QPoint goalPixel = journeyapp::pixelOf(view, goalAt.x(), goalAt.y());
  ASSERT_TRUE(view->rect().contains(goalPixel));
  step(QStringLiteral("drag the goal"));
  // Pressed and dragged at once: a selected goal's middle is its heading
  // handle, a drag from there turns it.
  KxQMap *scene = view->map();
  FWEUndoStack *stack = window->undoStack();
  const int stepsBeforeMove = stack->count();
  const QPointF offset = view->screenPointToMap(QPointF(goalPixel + QPoint(80, 0))) -
                         view->screenPointToMap(QPointF(goalPixel));
  journeyapp::drag(view, goalPixel, goalPixel + QPoint(80, 0));
  EXPECT_EQ(stepsBeforeMove + 1, stack->count()) << "the drag is one step";
  ASSERT_EQ(1, scene->selectedSubjects().size());
  EXPECT_EQ(QStringLiteral("Goal0"), scene->selectedSubjects().first()->tag());
  const QPointF movedTo(goal->x(), goal->y());
  EXPECT_NEAR(goalAt.x() + offset.x(), movedTo.x(), 2 / view->zoom())
      << "from " << goalAt.x() << "," << goalAt.y() << " by " << offset.x() << "," << offset.y()
      << " to " << movedTo.x() << "," << movedTo.y() << "; turned " << view->rotation();
  EXPECT_NEAR(goalAt.y() + offset.y(), movedTo.y(), 2 / view->zoom());
  EXPECT_TRUE(window->windowTitle().endsWith(QLatin1Char('*')));

  step(QStringLiteral("draw a line"));
  // A forbidden line drawn with the Draw tab's tool, beside the goal.
  const QString lineType = QStringLiteral("ForbiddenLine");
  const int lines = window->mapData()->objects(lineType, 0).size();
  KxQAction *drawLine = window->drawActions()->drawAction(lineType);
  ASSERT_NE(nullptr, drawLine);
  // Space lets the goal go, as a user does before drawing beside it.
  {
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(view, &space);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(view, &up);
    flushEvents();
  }
  EXPECT_EQ(0, scene->selectedSubjects().size());
  ASSERT_TRUE(drawLine->isEnabled());
  drawLine->trigger();
  ASSERT_TRUE(drawLine->isChecked());
  // Snapping off (the Draw tab's snap button): the racks' scan lines lie
  // near every point of the aisle.
  KxQAction *snap = window->drawActions()->snapAction();
  if (snap != nullptr && snap->isChecked() && !qEnvironmentVariableIsSet("FW_JOURNEY_SNAP"))
    snap->trigger();
  const QPoint lineFrom = journeyapp::pixelOf(view, movedTo.x(), movedTo.y()) + QPoint(40, 100);
  journeyapp::drag(view, lineFrom, lineFrom + QPoint(150, 20));
  window->drawActions()->selectAction()->trigger();
  flushEvents();
  ASSERT_EQ(lines + 1, window->mapData()->objects(lineType, 0).size())
      << "steps " << stack->count() << " after " << stepsBeforeMove + 1 << "; "
      << trap.warnings().toStdString();
  keepShot(QStringLiteral("journey_map_edited"));

  step(QStringLiteral("undo"));
  // Edit > Undo takes the line away, Redo brings it back; the goal stays.
  ASSERT_TRUE(journeyapp::pick(QStringLiteral("Edit"), QStringLiteral("Undo")));
  flushEvents();
  EXPECT_EQ(lines, window->mapData()->objects(lineType, 0).size());
  step(QStringLiteral("redo"));
  ASSERT_TRUE(journeyapp::pick(QStringLiteral("Edit"), QStringLiteral("Redo")));
  flushEvents();
  ASSERT_EQ(lines + 1, window->mapData()->objects(lineType, 0).size());
  goal = window->mapData()->findGoal(QStringLiteral("Goal0"));
  ASSERT_NE(nullptr, goal);
  EXPECT_NEAR(movedTo.x(), goal->x(), 1);

  step(QStringLiteral("save"));
  // File > Save: the map and its checksum file.
  ASSERT_TRUE(journeyapp::pick(QStringLiteral("File"), QStringLiteral("Save")));
  ASSERT_TRUE(waitFor([&] { return !window->isSaveInProgress(); }, 600000));
  flushEvents();
  EXPECT_FALSE(window->windowTitle().endsWith(QLatin1Char('*')));
  const qint64 editMs = clock.elapsed();
  // The test's own reading back is no step of the user's.
  stall.pause();
  {
    KxMapSimple stored;
    ASSERT_TRUE(stored.readFile(plant.toUtf8().constData()));
    EXPECT_EQ(points, stored.getNumPoints(""));
    KxMapObject *storedGoal = storedObject(&stored, "Goal0", "Goal");
    std::string names;
    for (KxMapObject *object : *stored.getMapObjects())
      names += std::string(object->getType()) + ":" + object->getName() + " ";
    ASSERT_NE(nullptr, storedGoal) << names;
    EXPECT_NEAR(movedTo.x(), storedGoal->getPose().getX(), 1.0);
    EXPECT_NEAR(movedTo.y(), storedGoal->getPose().getY(), 1.0);
    EXPECT_EQ(lines + 1, storedCount(&stored, "ForbiddenLine"));
    unsigned char digest[16] = {};
    ASSERT_TRUE(stored.calculateChecksum(digest, sizeof(digest)));
    EXPECT_EQ(fwtest::md5OfBytes(journeyapp::fileBytes(plant).toStdString()),
              fwtest::hexDigest(digest));
  }
  EXPECT_TRUE(checksumFileMatches(plant));
  std::printf("journey 1 (%d points): opened in %lld ms, edited and saved after %lld ms\n", points,
              static_cast<long long>(openMs), static_cast<long long>(editMs));
  std::fflush(stdout);

  // A scan package opens in a window of its own, showing its map.
  fwtest::MapRecipe small;
  small.twoScanTypes = false;
  small.infoAndObjects = false;
  small.points = 3000;
  small.lines = 40;
  small.objects = 8;
  const std::string scanText = scantest::corridorLoop(20).text;
  dir.write("CorrectedScan.c2d", scanText);
  dir.write("OriginalMap.map", fwtest::generateMap(small));
  const QString package = QString::fromStdString(dir.file("survey.z2d"));
  {
    KxZipFile zip(package.toUtf8().constData());
    ASSERT_TRUE(zip.open(0));
    for (const char *member : {"CorrectedScan.c2d", "OriginalMap.map"})
      ASSERT_TRUE(zip.addFile(member, false, dir.file(member).c_str(), nullptr, 0));
    zip.close();
  }
  stall.resume(QStringLiteral("open the scan package"));
  step(QStringLiteral("open the scan package"));
  journeyapp::answerFileDialog(package);
  ASSERT_TRUE(journeyapp::pick(QStringLiteral("File"), QStringLiteral("Open...")));
  FWEEditZ2dWindow *survey = nullptr;
  ASSERT_TRUE(waitFor(
      [&]
      {
        survey = journeyapp::windowOf<FWEEditZ2dWindow>(package);
        return survey != nullptr && survey->mapView() != nullptr &&
               survey->mapView()->map() != nullptr &&
               survey->mapView()->map()->mapData() != nullptr &&
               survey->mapView()->map()->mapData()->numPoints() > 0;
      },
      60000));
  main->activateEditWindow(survey);
  flushEvents();
  keepShot(QStringLiteral("journey_map_scan_package"));
  // The journey's own map, exported as a picture and a drawing.
  main->activateEditWindow(window);
  flushEvents();
  step(QStringLiteral("export PNG"));
  const QString picture = QString::fromStdString(dir.file("plant.png"));
  journeyapp::answerFileDialog(picture, filterOf(FWEFileFormats::PNG_FORMAT));
  ASSERT_TRUE(journeyapp::pick(QStringLiteral("File"), QStringLiteral("Save As...")));
  ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(picture); }, 60000));
  // The test's own reading of the files is left out of the stalls.
  stall.pause();
  const QImage image = QImageReader(picture).read();
  EXPECT_FALSE(image.isNull());
  EXPECT_GT(image.width(), 10);
  stall.resume(QStringLiteral("export PNG"));
  step(QStringLiteral("export SVG"));
  const QString drawing = QString::fromStdString(dir.file("plant.svg"));
  journeyapp::answerFileDialog(drawing, filterOf(FWEFileFormats::SVG_FORMAT));
  ASSERT_TRUE(journeyapp::pick(QStringLiteral("File"), QStringLiteral("Save As...")));
  ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(drawing); }, 60000));
  stall.pause();
  EXPECT_GT(svgElements(drawing), 10);
  stall.resume(QStringLiteral("export SVG"));
  EXPECT_EQ(plant, window->filePathName()) << "an export leaves the window's file";
  keepShot(QStringLiteral("journey_map"));
  stall.stop();
  stall.print("journey 1");

  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
  if (!trap.known().isEmpty())
    std::printf("journey 1, known warnings:\n%s\n", qPrintable(trap.known()));
  scanner->closeScan();
  for (FWEEditWindow *open : journeyapp::openEditWindows())
  {
    if (auto *z = qobject_cast<FWEEditZ2dWindow *>(open))
      z->setPackageModified(false);
    open->undoStack()->setClean();
    open->close();
  }
  waitFor([] { return journeyapp::openEditWindows().isEmpty(); });
  flushEvents();
}

// The Build pane's goal lists hold each goal's copy of its robot's "goto"
// task: a map whose robot tasks include "goto" lists its goals there; a map
// whose robot tasks have none lists no goals. Either way a goal selected on
// the map goes with Delete, and Edit > Undo brings it back.
TEST(JourneyMap, TheBuildPaneListsGoalsWithTheRobotsGoToTaskAndDeleteTakesAGoal)
{
  journeyapp::WarningTrap trap;
  kxqtest::resetEnv(QStringLiteral("JourneyGoals"));
  journeyapp::startApplication();
  FWEMainWindow *main = FWEMainWindow::getIt();
  main->resize(1200, 900);
  main->show();
  flushEvents();
  fwtest::TempDir dir("journey_goals");
  const std::string head = "2D-Map\nMinPos: 0 0\nMaxPos: 8000 6000\nNumPoints: 4\n"
                           "PointsAreSorted: false\nResolution: 100\n"
                           "Cairn: Goal 6000 4500 0.000000 \"\" ICON \"Shelf\"\n"
                           "Cairn: Goal 2000 4500 0.000000 \"\" ICON \"Packing\"\n";
  const std::string say = "TaskInfo: TaskDesc \"Name=say\" \"Desc=Says a text\" \"Class=Audio\"\n";
  const std::string goTo =
      "TaskInfo: GoalTaskDesc \"Name=goto\" \"Desc=Drives to a goal\" \"Class=Movement\"\n"
      "TaskInfo: ArgDesc \"Name=goal\" \"Parent=goto\" \"Type=string\" \"Priority=Important\" "
      "\"Desc=Goal\" \"Value=\" \"Label=goal\"\n";
  struct Case
  {
    const char *name;
    std::string taskInfo;
    const char *listed;
    const char *listedAfterDelete;
  };
  const Case cases[] = {
      {"goto.map", say + goTo, "Packing,Shelf", "Packing"},
      {"say.map", say, "", ""},
      {"bare.map", "", "", ""},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    trap.stage(QString::fromLatin1(c.name));
    std::string text = head + c.taskInfo;
    fwtest::appendMapPoints(&text, "", {{0, 0}, {8000, 0}, {8000, 6000}, {0, 6000}});
    const QString path = QString::fromStdString(dir.write(c.name, text));
    FWEEditMapWindow *window = journeyapp::openMap(path);
    ASSERT_NE(nullptr, window);
    main->activateEditWindow(window);
    // The Build tab, as a user picks it.
    auto *pane = qobject_cast<FWEPaneTasks *>(window->pane(FWEEditMapWindow::ROUTE_PANE));
    ASSERT_NE(nullptr, pane);
    window->tabBox()->setCurrentIndex(window->tabBox()->indexOf(pane));
    flushEvents();
    auto listed = [&](bool isSource)
    {
      QStringList names;
      if (FWETaskTreeView *goals = pane->findView(isSource, KxQMapData::GOAL_LIST))
        for (int row = 0; row < goals->model()->rowCount(goals->rootIndex()); ++row)
          names << goals->model()->index(row, 0, goals->rootIndex()).data().toString();
      names.sort();
      return names.join(QLatin1Char(',')).toStdString();
    };
    EXPECT_EQ(c.listed, listed(true));
    EXPECT_EQ(c.listed, listed(false));
    journeyapp::keepShot(QStringLiteral("journey_goals_%1").arg(QFileInfo(path).baseName()));

    // Shelf selected on the map and deleted; Edit > Undo.
    KxQMapViewWidget *view = window->mapViewWidget();
    KxQGoalData *shelf = window->mapData()->findGoal(QStringLiteral("Shelf"));
    ASSERT_NE(nullptr, shelf);
    const QPoint at = journeyapp::pixelOf(view, shelf->x(), shelf->y());
    journeyapp::click(view, at);
    ASSERT_EQ(1, view->map()->selectedCount());
    QTest::keyClick(view, Qt::Key_Delete);
    flushEvents();
    EXPECT_EQ(nullptr, window->mapData()->findGoal(QStringLiteral("Shelf")));
    EXPECT_EQ(c.listedAfterDelete, listed(true));
    ASSERT_TRUE(journeyapp::pick(QStringLiteral("Edit"), QStringLiteral("Undo")));
    flushEvents();
    EXPECT_NE(nullptr, window->mapData()->findGoal(QStringLiteral("Shelf")));
    EXPECT_EQ(c.listed, listed(true));
    EXPECT_FALSE(window->isModified());
    window->close();
    ASSERT_TRUE(waitFor([] { return journeyapp::openEditWindows().isEmpty(); }));
  }
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}
