// The draw and map actions of a map window, and the light evaluation of
// the debug actions: one draw mode at a time, the default rotation saved
// as an undoable edit, thinning to 20 mm, and markers matched to lights.
#include "FWECommand/FWEUndoStack.h"
#include "FWEGui/FWEActionsDebug.h"
#include "FWEMap/FWEActionsDraw.h"
#include "FWEMap/FWEActionsMap.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapViewEditableModeManager.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQGui/KxQAction.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapView.h"
#include "KxQMap/KxQMapViewUserPrefs.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "fwtesting/MapData.h"
#include "fwtesting/qt/KxQTestUtil.h"
#include "fwe_open_windows.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
using DrawModes = FWEMapViewModeManager;

QByteArray mapActionsText(int resolution, bool hasPoints)
{
  std::string out = "2D-Map\nMinPos: 0 0\nMaxPos: 5000 4000\n";
  out += hasPoints ? "NumPoints: 2\n" : "NumPoints: 0\n";
  out += "PointsAreSorted: false\nResolution: " + std::to_string(resolution) + "\n";
  out += "Cairn: Goal 1000 1000 0.000000 \"\" ICON \"G1\"\n";
  if (hasPoints)
    fwtest::appendMapPoints(&out, "", {{0, 0}, {5000, 4000}});
  else
    out += "DATA\n";
  return QByteArray::fromStdString(out);
}

} // namespace

class FWEActionsMapTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    FWEMainWindow::getIt()->resize(1000, 800);
    FWEMainWindow::getIt()->show();
    flushEvents();
  }

  void SetUp() override
  {
    FWEWindowKinds::registerAll();
    ASSERT_TRUE(dir.isValid());
  }

  void TearDown() override
  {
    for (FWEEditWindow *open : fwetest::openEditWindows())
    {
      open->undoStack()->setClean();
      open->close();
    }
    ASSERT_TRUE(waitFor([] { return fwetest::openEditWindows().isEmpty(); }));
    flushEvents();
  }

  FWEEditMapWindow *openMap(const QString &name, int resolution = 100, bool hasPoints = true)
  {
    const QString file = dir.filePath(name);
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(mapActionsText(resolution, hasPoints));
    out.close();
    QPointer<FWEEditMapWindow> opened = qobject_cast<FWEEditMapWindow *>(
        FWEMainWindow::getIt()->addEditWindow(file, FWEEditWindow::ADD_ACTION_NONE));
    if (opened.isNull())
      return nullptr;
    EXPECT_TRUE(waitFor(
        [&]
        {
          return opened.isNull() || (opened->mapData() != nullptr &&
                                     opened->mapData()->readState() != KxQMapData::READ_PENDING &&
                                     opened->mapViewWidget()->map()->areMapItemsCreated());
        }));
    FWEMainWindow::getIt()->activateEditWindow(opened.data());
    flushEvents();
    return opened.data();
  }

  QTemporaryDir dir;
};

TEST_F(FWEActionsMapTest, SecondDrawButtonTakesOverWithoutLeavingAddMode)
{
  FWEEditMapWindow *window = openMap(QStringLiteral("draw.map"));
  ASSERT_NE(nullptr, window);
  FWEActionsDraw *draw = window->drawActions();
  ASSERT_NE(nullptr, draw);
  auto *modes = qobject_cast<FWEMapViewEditableModeManager *>(window->editableModeManager());
  ASSERT_NE(nullptr, modes);
  KxQAction *goal = draw->drawAction(QStringLiteral("Goal"));
  KxQAction *dock = draw->drawAction(QStringLiteral("Dock"));
  ASSERT_TRUE(goal->isEnabled());
  QSignalSpy active(modes, &DrawModes::activeChanged);

  goal->setChecked(true);
  ASSERT_TRUE(modes->isActive(DrawModes::ADD_ITEM_MODE));
  EXPECT_EQ(QStringLiteral("Goal"), modes->activeType());

  active.clear();
  dock->setChecked(true);
  EXPECT_TRUE(dock->isChecked());
  EXPECT_FALSE(goal->isChecked());
  EXPECT_TRUE(modes->isActive(DrawModes::ADD_ITEM_MODE));
  EXPECT_EQ(QStringLiteral("Dock"), modes->activeType());
  for (const QList<QVariant> &args : active)
    EXPECT_FALSE(args.at(0).toInt() == DrawModes::ADD_ITEM_MODE && !args.at(1).toBool())
        << "add mode passed through a deactivation";

  dock->setChecked(false);
  EXPECT_FALSE(modes->isActive(DrawModes::ADD_ITEM_MODE));
  EXPECT_FALSE(goal->isChecked());
}

TEST_F(FWEActionsMapTest, DrawActionOfAnUnknownTypeIsNamedAfterIt)
{
  FWEEditMapWindow *window = openMap(QStringLiteral("xyz.map"));
  ASSERT_NE(nullptr, window);
  // An icon folder of the test holds draw/xyz.png only.
  QTemporaryDir icons;
  ASSERT_TRUE(QDir(icons.path()).mkpath(QStringLiteral("draw")));
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(icons.path() + QStringLiteral("/draw/xyz.png")));
  KxQEnv *env = KxQEnv::getIt();
  const QString previous = env->iconPath();
  env->setDefaultIconPath(icons.path());
  KxQAction *xyz = window->drawActions()->drawAction(QStringLiteral("Xyz"));
  env->setDefaultIconPath(previous);
  EXPECT_EQ(QStringLiteral("Xyz"), xyz->text());
  EXPECT_EQ(QStringLiteral("XyzDrawAction"), xyz->objectName());
  EXPECT_FALSE(xyz->icon().isNull());
  EXPECT_EQ(QStringLiteral("Draw Xyz items in the map"), xyz->toolTip());
  EXPECT_EQ(xyz, window->drawActions()->drawAction(QStringLiteral("Xyz")));
  EXPECT_EQ(nullptr, window->drawActions()->eraserSizeAction(0));
}

TEST_F(FWEActionsMapTest, SaveAsDefaultPushesOneUndoableRotationAndResetsTheView)
{
  FWEEditMapWindow *window = openMap(QStringLiteral("rotate.map"));
  ASSERT_NE(nullptr, window);
  auto *actions = qobject_cast<FWEActionsMap *>(window->mapActions());
  ASSERT_NE(nullptr, actions);
  KxQMapView *view = window->mapView();
  view->userPrefs()->setUserDegreesRotated(90.0);
  flushEvents();
  ASSERT_NEAR(90.0, std::fabs(view->rotation()), 1e-6);
  const int before = window->undoStack()->count();
  actions->saveRotationAction()->trigger();
  ASSERT_EQ(before + 1, window->undoStack()->count());
  EXPECT_TRUE(window->undoStack()->undoText().contains(QStringLiteral("Set rotation of map")));
  EXPECT_NEAR(0.0, view->userPrefs()->userDegreesRotated(), 1e-6);
  EXPECT_NEAR(90.0, std::fabs(window->mapData()->defaultRotation()), 1e-6);
  window->undoStack()->undo();
  EXPECT_NEAR(0.0, window->mapData()->defaultRotation(), 1e-6);
}

TEST_F(FWEActionsMapTest, ThinningIsOfferedOnlyForMapsNeverThinned)
{
  const struct
  {
    const char *name;
    int resolution;
    bool hasPoints;
    bool isOffered;
  } rows[] = {
      {"fine.map", 1, true, true}, {"empty.map", 1, false, true}, {"coarse.map", 20, true, false}};
  for (const auto &row : rows)
  {
    FWEEditMapWindow *window =
        openMap(QString::fromLatin1(row.name), row.resolution, row.hasPoints);
    ASSERT_NE(nullptr, window) << row.name;
    auto *actions = qobject_cast<FWEActionsMap *>(window->mapActions());
    KxQAction *thin = actions->setResolutionAction();
    EXPECT_EQ(row.isOffered, thin->isEnabled())
        << row.name << " resolution " << window->mapData()->resolution();
    if (row.isOffered && row.hasPoints)
    {
      thin->trigger();
      EXPECT_EQ(20, window->mapData()->resolution());
      QMetaObject::invokeMethod(actions, "handleMapDataSet");
      EXPECT_FALSE(thin->isEnabled()) << "not offered again after thinning";
    }
  }
}

// ------------------------------------------------------------------ Debug

TEST(FWEActionsDebugTest, MarkersMatchLightsUpToOneMetre)
{
  auto map = std::make_unique<KxQMapData>(QStringLiteral("lights"), nullptr);
  for (const char *type : {"LightMarker", "Light"})
    map->prototypeMgr()->registerType(QString::fromLatin1(type), nullptr,
                                      new KxQPoseData(0, 1, true), QString(), QString(), QString(),
                                      KxQMapPrototypeMgr::DEFAULT_ON, false, true, true);
  auto add = [&](const char *type, int x, int y)
  {
    auto *object = new KxQPoseData(0, 1, true);
    object->setPoint(x, y);
    map->addObject(QString::fromLatin1(type), object, false, KxQMapData::ACTIVE_OBJECTS);
    return object;
  };
  FWEActionsDebug debug(nullptr);
  FWEActionsDebug::NeighborMap neighbors;
  int matched = -1, unmatched = -1, duplicates = -1;
  double low = 0, high = 0, meanSq = 0;

  // No markers at all.
  debug.findNeighbors(map.get(), "LightMarker", "Light", &neighbors, 1000.0);
  debug.evaluateNeighbors(map.get(), neighbors, &matched, &unmatched, &duplicates, &low, &high,
                          &meanSq);
  EXPECT_EQ(0, matched);
  EXPECT_EQ(0, unmatched);
  EXPECT_TRUE(std::isinf(low) && low > 0);
  EXPECT_TRUE(std::isinf(high) && high < 0);
  EXPECT_TRUE(std::isinf(meanSq));

  KxQPoseData *near = add("LightMarker", 0, 0);
  KxQPoseData *far = add("LightMarker", 10000, 0);
  KxQPoseData *light = add("Light", 1000, 0);
  add("Light", 11001, 0);
  debug.findNeighbors(map.get(), "LightMarker", "Light", &neighbors, 1000.0);
  EXPECT_EQ(light, neighbors.value(near));
  EXPECT_EQ(nullptr, neighbors.value(far)) << "1001 mm is too far";
  debug.evaluateNeighbors(map.get(), neighbors, &matched, &unmatched, &duplicates, &low, &high,
                          &meanSq);
  EXPECT_EQ(1, matched);
  EXPECT_EQ(1, unmatched);
  EXPECT_EQ(0, duplicates);
  EXPECT_DOUBLE_EQ(1000.0, low);
  EXPECT_DOUBLE_EQ(1000.0, high);
  EXPECT_DOUBLE_EQ(1000000.0, meanSq);

  // One light nearest to three markers: three matches, two duplicates.
  add("LightMarker", 1500, 0);
  add("LightMarker", 1000, 10);
  debug.findNeighbors(map.get(), "LightMarker", "Light", &neighbors, -1.0);
  debug.evaluateNeighbors(map.get(), neighbors, &matched, &unmatched, &duplicates, nullptr, nullptr,
                          nullptr);
  EXPECT_EQ(4, matched);
  EXPECT_EQ(0, unmatched);
  EXPECT_EQ(2, duplicates);
  map.reset();
  flushEvents();
}
