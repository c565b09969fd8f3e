// The map view actions on a real map view: fitting, rotation, robot item
// toggles and their partners, numbering and icons, the unsafe-drive
// background and scan recording against a simulated robot, and the robot
// item types dialog that mirrors the toggles.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionsMap.h"
#include "KxQGui/KxQRobotItemTypesDialog.h"
#include "KxQMap/KxQHasMapView.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPose.h"
#include "KxQMap/KxQMapRobotPrototypeMgr.h"
#include "KxQMap/KxQMapViewUserPrefs.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQMappingStatusData.h"
#include "KxQRobot/KxQRobotAuxPolyData.h"
#include "KxQRobot/KxQRobotStatusData.h"

#include "fwtesting/TestUtil.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using kxqtest::flushEvents;
using kxqtest::waitFor;
typedef fwtest::SimulatedRobot::State RobotState;

namespace
{
class Owner : public KxQHasMapView
{
public:
  KxQMapView *mapView() override { return view; }
  KxQMapView *view = nullptr;
};

/// A robot without a connection whose auxiliary data kinds the test names.
class AuxToolkit : public kxqtest::FakeToolkit
{
public:
  AuxToolkit(int id, const QString &name) : kxqtest::FakeToolkit(id, name) {}
  ~AuxToolkit() override { qDeleteAll(myAux); }
  KxQRobotAuxPolyData *getAuxData(const QString &name) override
  {
    return myAux.value(name, nullptr);
  }
  /// Registers the kind with the robot's prototypes and gives it data.
  void addKind(const QString &type, int visibility = KxQMapPrototypeMgr::DEFAULT_ON,
               bool hasData = true, const QString &display = QString())
  {
    getPrototypeMgr()->registerType(type, nullptr, new KxQPoseData(robotId(), 0, false),
                                    display.isEmpty() ? type : display, QString(), QString(),
                                    visibility);
    if (hasData && !myAux.contains(type))
      myAux.insert(type, new KxQRobotAuxPolyData(robotId(), nullptr));
  }

  QMap<QString, KxQRobotAuxPolyData *> myAux;
};

/// Counts the events of one type that reach an object.
class EventCounter : public QObject
{
public:
  EventCounter(QObject *target, QEvent::Type type) : myType(type)
  {
    target->installEventFilter(this);
  }
  bool eventFilter(QObject *, QEvent *event) override
  {
    if (event->type() == myType)
      ++count;
    return false;
  }
  int count = 0;

private:
  QEvent::Type myType;
};

class MapActionsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv(QString("MapActionsTest%1").arg(ourRun++));
    mapData = new KxQMapData("map", nullptr);
    scene = new KxQMap(mapData);
    view.reset(new KxQMapViewWidget(scene));
    view->resize(400, 300);
    view->show();
    owner.view = view.get();
  }
  void TearDown() override
  {
    actions.reset();
    view.reset();
    delete scene;
    delete mapData;
    link.reset();
    flushEvents();
    kxqtest::clearToolkits();
    kxqtest::resetEnv();
  }

  KxQActionsMap *makeActions(int robotId)
  {
    actions.reset(new KxQActionsMap(robotId, &owner, nullptr, true, false));
    return actions.get();
  }

  /// A robot item of the kind in the scene, shown per view as robot items are.
  KxQMapPose *placeRobotItem(int robotId, const QString &type, int layer = 30)
  {
    auto *pose = new KxQPoseData(robotId, 0, false, scene);
    pose->setTag(type);
    pose->setInitialized(true);
    auto *item = new KxQMapPose(pose, nullptr, nullptr, layer);
    item->setPerViewVisible(true);
    scene->addItem(item, layer);
    item->setVisibleInView(view.get(), true);
    return item;
  }

  KxQMapViewUserPrefs *prefs() { return view->userPrefs(); }

  static int ourRun;
  KxQMapData *mapData = nullptr;
  KxQMap *scene = nullptr;
  std::unique_ptr<KxQMapViewWidget> view;
  Owner owner;
  std::unique_ptr<KxQActionsMap> actions;
  std::unique_ptr<kxqtest::ToolkitLink> link;
};

int MapActionsTest::ourRun = 0;
} // namespace

TEST_F(MapActionsTest, FitOnAnEmptyMapShowsTheOriginAtZoomOhFiveAlsoWhenPosted)
{
  makeActions(0);
  for (bool isPosted : {false, true})
  {
    SCOPED_TRACE(isPosted);
    ASSERT_TRUE(view->setZoomAndCenter(QPointF(5000, -3000), 0.2));
    if (isPosted)
    {
      QCoreApplication::postEvent(actions.get(),
                                  new KxQEmitSignalEvent(KxQActionsMap::FIT_IN_WINDOW_EVENT_CODE));
      flushEvents();
    }
    else
      actions->fitInWindowAction()->trigger();
    EXPECT_NEAR(0.05, view->zoom(), 1e-9);
    EXPECT_NEAR(0.0, view->center().x(), 1e-6);
    EXPECT_NEAR(0.0, view->center().y(), 1e-6);
  }
}

TEST_F(MapActionsTest, RotationStepsWrapAndResetToNoneUndoesTheMapsOwnRotation)
{
  makeActions(0);
  KxQAction *reset = actions->resetRotationAction();
  for (int expected : {270, 180, 90})
  {
    actions->rotateLeftAction()->trigger();
    EXPECT_EQ(expected, prefs()->userDegreesRotated());
  }
  actions->rotate180Action()->trigger();
  EXPECT_EQ(270, prefs()->userDegreesRotated());
  actions->rotateRightAction()->trigger();
  EXPECT_EQ(0, prefs()->userDegreesRotated());
  EXPECT_FALSE(reset->isEnabled());

  actions->rotateRightAction()->trigger();
  EXPECT_TRUE(reset->isEnabled());

  // Not rotated on screen: the user's rotation undoes the map's own.
  mapData->setDefaultRotation(30);
  actions->noRotationAction()->trigger();
  EXPECT_EQ(330, prefs()->userDegreesRotated());
  EXPECT_NEAR(0.0, std::fmod(view->rotation() + 360.0, 360.0), 1e-9);
  EXPECT_FALSE(reset->isEnabled());
  reset->trigger();
  EXPECT_EQ(0, prefs()->userDegreesRotated());

  // Around the robot shares the key of Reset to Default and writes the
  // directional preference.
  EXPECT_EQ(reset->key(), actions->rotateAroundRobotAction()->key());
  actions->rotateAroundRobotAction()->setChecked(true);
  EXPECT_TRUE(prefs()->isDirectional());
}

TEST_F(MapActionsTest, GridAndCentreFollowTheUserAndThePreferences)
{
  auto *toolkit = new AuxToolkit(1, "R");
  KxQRobotToolkit::setIt(toolkit);
  makeActions(1);
  KxQAction *grid = actions->showGridAction();
  grid->setChecked(true);
  EXPECT_TRUE(prefs()->isShowGrid());
  EXPECT_TRUE(view->isLineTypeShown(3));
  EXPECT_EQ(1000, view->gridSize());
  prefs()->setShowGrid(false);
  EXPECT_FALSE(grid->isChecked());
  EXPECT_FALSE(view->isLineTypeShown(3));

  // Centring with no robot item in the scene tracks nothing but is kept.
  KxQAction *centre = actions->centerRobotAction();
  EXPECT_TRUE(centre->isEnabled());
  centre->setChecked(true);
  EXPECT_EQ(nullptr, view->trackingRobot());
  EXPECT_TRUE(prefs()->isCenterRobot());
  centre->setChecked(false);
  EXPECT_FALSE(prefs()->isCenterRobot());
}

TEST_F(MapActionsTest, ACurrentReadingCarriesItsCumulativePartnerUnlessThatIsFixed)
{
  const struct
  {
    int partnerVisibility;
    bool partnerShownWhenOff;
  } cases[] = {{KxQMapPrototypeMgr::DEFAULT_ON, false},
               {KxQMapPrototypeMgr::ALWAYS_ON, true},
               {KxQMapPrototypeMgr::ALWAYS_OFF, false}};
  auto *toolkit = new AuxToolkit(1, "R");
  KxQRobotToolkit::setIt(toolkit);
  toolkit->addKind("Laser_1Current");
  KxQMapPose *current = placeRobotItem(1, "Laser_1Current");
  KxQMapPose *cumulative = placeRobotItem(1, "Laser_1Cumulative");
  makeActions(1);
  KxQAction *action = actions->robotItemShowAction("Laser_1Current", true);
  ASSERT_NE(nullptr, action);
  EXPECT_EQ(QString("&Laser_1"), action->text());
  EXPECT_EQ(QString("Laser_1CurrentTypeShowAction"), action->objectName());
  EXPECT_TRUE(action->isEnabled());
  EXPECT_TRUE(action->isChecked());
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.partnerVisibility);
    toolkit->addKind("Laser_1Cumulative", c.partnerVisibility);
    action->setChecked(false);
    EXPECT_FALSE(current->isVisible(view.get()));
    EXPECT_EQ(c.partnerShownWhenOff, cumulative->isVisible(view.get()));
    EXPECT_FALSE(prefs()->isShowMapItem("Laser_1Current", toolkit->getPrototypeMgr()));
    action->setChecked(true);
    EXPECT_TRUE(current->isVisible(view.get()));
    EXPECT_EQ(c.partnerVisibility != KxQMapPrototypeMgr::ALWAYS_OFF,
              cumulative->isVisible(view.get()));
  }

  // A kind the robot offers no data of cannot be switched; one that is
  // always off is not offered at all.
  toolkit->addKind("noData", KxQMapPrototypeMgr::DEFAULT_ON, false);
  toolkit->addKind("hidden", KxQMapPrototypeMgr::ALWAYS_OFF);
  EXPECT_FALSE(actions->robotItemShowAction("noData", true)->isEnabled());
  EXPECT_FALSE(actions->robotItemShowAction("hidden", true)->isVisible());
}

TEST_F(MapActionsTest, NumbersStopAfterNineKindsAndPathNamesGetNoIcon)
{
  fwtest::TempDir icons;
  QImage picture(4, 4, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(icons.path()) + "/map/map_show_.."));
  ASSERT_TRUE(picture.save(QString::fromStdString(icons.file("map/map_show_ok.png"))));
  ASSERT_TRUE(picture.save(QString::fromStdString(icons.file("map/map_show_../x.png"))));
  KxQEnv::getIt()->setIconPath(QString::fromStdString(icons.path()) + "/");

  auto *toolkit = new AuxToolkit(1, "R");
  KxQRobotToolkit::setIt(toolkit);
  makeActions(1);
  toolkit->addKind("camera");
  EXPECT_EQ(QString("&Camera"), actions->robotItemShowAction("camera", true)->text());
  for (int i = 1; i <= 10; ++i)
  {
    const QString type = QString("kind%1").arg(i);
    toolkit->addKind(type, KxQMapPrototypeMgr::DEFAULT_ON, true, QString("Kind %1").arg(i));
    const QString expected = i <= 9 ? QString("&%1: Kind %1").arg(i) : QString("Kind 10");
    EXPECT_EQ(expected, actions->robotItemShowAction(type, true)->text());
  }
  EXPECT_EQ(actions->robotItemShowAction("kind3", true),
            actions->robotItemShowAction("kind3", true));

  toolkit->addKind("ok", KxQMapPrototypeMgr::DEFAULT_ON, true, "OK");
  toolkit->addKind("../x");
  const QSize size(4, 4);
  EXPECT_FALSE(actions->robotItemShowAction("ok", true)->icon().pixmap(size).isNull());
  EXPECT_TRUE(actions->robotItemShowAction("../x", true)->icon().pixmap(size).isNull());

  // A display name reads as it is in the rich-text help.
  toolkit->addKind("bold", KxQMapPrototypeMgr::DEFAULT_ON, true, "<b>B</b>");
  const QString help = actions->robotItemShowAction("bold", true)->whatsThis();
  EXPECT_TRUE(help.contains("&lt;b&gt;b&lt;/b&gt;")) << help.toStdString();
}

TEST_F(MapActionsTest, UnsafeDriveTurnsTheBackgroundYellowOnceAndWhiteAgain)
{
  link.reset(new kxqtest::ToolkitLink({"update", "getSafeDrive"}, 1, "R"));
  ASSERT_NE(nullptr, link->connect());
  KxQRobotStatusData *status = link->toolkit->getRobotStatusData();
  ASSERT_NE(nullptr, status);
  ASSERT_TRUE(waitFor([&] { return status->isStatusAvailable(KxQRobotStatusData::SAFE_DRIVE); }));
  makeActions(1);
  const QColor white(Qt::white);
  auto background = [&] { return view->palette().color(view->backgroundRole()); };
  EXPECT_EQ(white, background());

  EventCounter paletteChanges(view.get(), QEvent::PaletteChange);
  link->robot.change([](RobotState &s) { s.safeDrive = 0; });
  ASSERT_TRUE(waitFor([&] { return background() == QColor(0xff, 0xff, 0xa0); }));
  EXPECT_EQ(1, paletteChanges.count);
  // The same state reported again changes nothing.
  QMetaObject::invokeMethod(actions.get(), "handleRobotStatusSubjectChanged");
  EXPECT_EQ(1, paletteChanges.count);
  link->robot.change([](RobotState &s) { s.safeDrive = 1; });
  EXPECT_TRUE(waitFor([&] { return background() == white; }));
}

TEST_F(MapActionsTest, RecordingAScanHidesMapLayersAndDisablesDataActionsUntilItEnds)
{
  mapData->addPoint(QPoint(100, 100));
  mapData->addPoint(QPoint(-100, -100));
  mapData->setInitialized(true);
  link.reset(new kxqtest::ToolkitLink({"update", "mappingStatus"}, 1, "R"));
  ASSERT_NE(nullptr, link->connect());
  KxQMappingStatusData *mapping = link->toolkit->getMappingStatusData();
  ASSERT_NE(nullptr, mapping);
  placeRobotItem(1, "marker", 5);
  makeActions(1);
  KxQAction *points = actions->showDataAction(KxQActionsMap::POINTS);
  ASSERT_GT(mapData->pointCount(nullptr), 0);
  EXPECT_TRUE(points->isEnabled());
  EXPECT_TRUE(view->isLayerVisible(5));
  EXPECT_TRUE(view->isLayerVisible(-70));

  link->robot.change([](RobotState &s) { s.mapFileName = "Lab"; });
  ASSERT_TRUE(waitFor([&] { return !points->isEnabled(); }));
  EXPECT_TRUE(mapping->isMapping());
  EXPECT_FALSE(view->isLayerVisible(5));
  EXPECT_FALSE(view->isLayerVisible(-70));
  // Another look at the preferences keeps them off.
  prefs()->setShowGrid(true);
  EXPECT_FALSE(points->isEnabled());

  link->robot.change([](RobotState &s) { s.mapFileName = ""; });
  ASSERT_TRUE(waitFor([&] { return points->isEnabled(); }));
  EXPECT_FALSE(mapping->isMapping());
  EXPECT_TRUE(view->isLayerVisible(5));
  EXPECT_TRUE(view->isLayerVisible(-70));
}

TEST_F(MapActionsTest, ItemTypesDialogListsFurtherKindsAndMirrorsTheirActions)
{
  auto *toolkit = new AuxToolkit(1, "<b>R</b>");
  KxQRobotToolkit::setIt(toolkit);
  for (const char *kind : {"Laser_1Current", "Laser_1Cumulative", "Laser_2Current",
                           "Laser_2Cumulative", "beta", "alpha", "camera"})
    toolkit->addKind(kind);
  toolkit->addKind("gamma", KxQMapPrototypeMgr::DEFAULT_ON, false);
  makeActions(1);
  // The menu made these; beta has no action, gamma no data.
  for (const char *kind : {"Laser_2Current", "alpha", "gamma", "Laser_1Current"})
    actions->robotItemShowAction(kind, true);

  KxQRobotItemTypesDialog dialog("App", 0, actions.get());
  EXPECT_EQ(QString("Other Robot Items"), dialog.titleLabel()->text());
  auto boxes = [&] { return dialog.scrollArea()->widget()->findChildren<QCheckBox *>(); };
  EXPECT_TRUE(boxes().isEmpty());

  dialog.setRobotId(1);
  EXPECT_EQ(QString("Other Robot <b>R</b> Items"), dialog.titleLabel()->text());
  EXPECT_EQ(Qt::PlainText, dialog.titleLabel()->textFormat());
  QStringList kinds = {"Laser_2Current", "alpha"};
  KxQ::sortLocaleAware(&kinds);
  QList<QCheckBox *> shown = boxes();
  ASSERT_EQ(2, shown.size());
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(actions->showDataAction(kinds[i], false)->text(), shown[i]->text());

  KxQAction *laser2 = actions->showDataAction("Laser_2Current", false);
  QCheckBox *box = shown[kinds.indexOf("Laser_2Current")];
  int toggles = 0;
  QObject::connect(laser2, &QAction::toggled, [&toggles](bool) { ++toggles; });
  box->setChecked(false);
  EXPECT_FALSE(laser2->isChecked());
  laser2->setChecked(true);
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(2, toggles);

  // The list follows the robot of the map actions.
  actions->setRobotId(0);
  flushEvents();
  EXPECT_EQ(QString("Other Robot Items"), dialog.titleLabel()->text());
  EXPECT_TRUE(boxes().isEmpty());
}
