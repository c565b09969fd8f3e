// A robot on the map: its item drawn to scale, its cameras, the proxies
// that grey items and colour them by fleet status, the robot's own item
// kinds, the manager that puts it into a scene, and the legend.

#include "KxQMapTestView.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCamera.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapDefaultPrototypesRobot.h"
#include "KxQMap/KxQMapGoalQueueStatusProxy.h"
#include "KxQMap/KxQMapItemGrayscaleProxy.h"
#include "KxQMap/KxQMapItemTypeProxy.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapLegendBox.h"
#include "KxQMap/KxQMapPose.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapRobot.h"
#include "KxQMap/KxQMapRobotMainStatusProxy.h"
#include "KxQMap/KxQMapRobotPrototypeMgr.h"
#include "KxQMap/KxQRobotMapMgr.h"
#include "KxQRobot/KxQCameraData.h"
#include "KxQRobot/KxQMainStatus.h"
#include "KxQRobot/KxQQueueData.h"
#include "KxQRobot/KxQQueueGoalsStatus.h"
#include "KxQRobot/KxQQueueJobSegmentRecord.h"
#include "KxQRobot/KxQRobotData.h"

#include <QPainter>
#include <QPainterPath>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using kxqtest::flushEvents;
using kxqtest::ImageMapView;
using kxqtest::inkAdded;

namespace
{
/// The rectangle of pixels that differ from white.
QRect inkBounds(const QImage &image, const QColor &only = QColor())
{
  QRect r;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
    {
      const QColor c = image.pixelColor(x, y);
      const bool ink = only.isValid() ? c == only : c != QColor(Qt::white);
      if (ink)
        r = r.united(QRect(x, y, 1, 1));
    }
  return r;
}

int countColor(const QImage &image, const QColor &color)
{
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == color)
        ++n;
  return n;
}

/// Paints one item alone on white.
QImage paintItem(KxQMapItem *item, ImageMapView &view)
{
  view.myImage.fill(Qt::white);
  QPainter painter(&view.myImage);
  painter.setWorldTransform(view.mapToPixel());
  item->paintWithState(&view, view.visibleMapRect(), &painter, 2);
  painter.end();
  return view.myImage;
}

/// A robot 600 mm wide and 900 mm long (450 in front), initialised at the
/// origin with heading 0.
KxQRobotData *makeRobotData(int robotId, QObject *parent)
{
  auto *data = new KxQRobotData(robotId, nullptr);
  data->setParent(parent);
  data->setPhysicalInfo("sim", "", 600, 450, 450, false);
  data->setPose(0, 0, 0);
  data->setInitialized(true);
  return data;
}

/// A main status whose status the test sets.
class FixedMainStatus : public KxQMainStatus
{
public:
  explicit FixedMainStatus(int robotId) : KxQMainStatus(robotId) {}
  int status() const override { return myStatus; }
  void set(int status)
  {
    myStatus = status;
    emit statusChanged();
  }
  int myStatus = AVAILABLE;
};

class OnMapStatusToolkit : public kxqtest::FakeToolkit
{
public:
  OnMapStatusToolkit(int id, const QString &name) : FakeToolkit(id, name), status(id)
  {
    robotData.setPhysicalInfo("sim", "", 600, 450, 450, false);
    robotData.setPose(0, 0, 0);
    robotData.setInitialized(true);
  }
  KxQMainStatus *getMainStatus() override { return &status; }
  KxQRobotData *getRobotData() override { return &robotData; }
  FixedMainStatus status;
  KxQRobotData robotData{myRobotId, nullptr};
};

class RobotOnMap : public ::testing::Test
{
protected:
  void SetUp() override { kxqtest::resetEnv("robot-on-map"); }
  void TearDown() override
  {
    kxqtest::clearToolkits();
    flushEvents();
  }
  QObject owner;
  KxQMapItemUserPrefs prefs{QString(), QColor(Qt::red), QColor(Qt::black), 500, false};
};
} // namespace

TEST_F(RobotOnMap, RobotBodyIsDrawnToScaleAndTurnedToItsHeading)
{
  KxQRobotData *data = makeRobotData(1, &owner);
  KxQMapRobot robot(data, &prefs, nullptr, 50);
  struct Case
  {
    double zoom;
    QSize body;      // on screen: length across, width down (heading 0)
    int headingRows; // rows the heading line covers; 0 without one
    bool isRounded;
  };
  for (const Case &c : {Case{0.02, QSize(18, 12), 1, true}, Case{0.01, QSize(9, 6), 0, false}})
  {
    SCOPED_TRACE(c.zoom);
    ImageMapView view(nullptr, 200, 200, c.zoom);
    view.setRenderHint(0x40); // no anti-aliasing: exact pixels
    const QImage image = paintItem(&robot, view);
    const QRect body = inkBounds(image, Qt::red);
    EXPECT_EQ(c.body, body.size());
    const QRect heading = inkBounds(image, Qt::black);
    EXPECT_EQ(c.headingRows, heading.isNull() ? 0 : heading.height());
    if (!heading.isNull())
    {
      EXPECT_GT(heading.center().x(), 100); // the front is to the right
    }
    const int filled = countColor(image, Qt::red) + countColor(image, Qt::black);
    if (c.isRounded)
      EXPECT_LT(filled, c.body.width() * c.body.height());
    else
      EXPECT_EQ(c.body.width() * c.body.height(), filled);
  }
}

TEST_F(RobotOnMap, PoseUpdatesAtOneZoomRenderTheLabelOnce)
{
  auto *toolkit = new kxqtest::FakeToolkit(1, "Robot1");
  KxQRobotToolkit::setIt(toolkit);
  KxQRobotData *data = makeRobotData(1, &owner);
  KxQMapRobot robot(data, &prefs, nullptr, 50);
  ASSERT_EQ(QStringLiteral("Robot1"), robot.label());
  ImageMapView view(nullptr, 300, 300, 0.05);
  for (int i = 0; i < 100; ++i)
  {
    data->setPose(i * 10, i * 5, i);
    flushEvents();
    paintItem(&robot, view);
  }
  EXPECT_EQ(1, robot.labelRenderCount());
  EXPECT_EQ(990, robot.x());
  view.setZoomAndCenter(QPointF(0, 0), 0.1);
  paintItem(&robot, view);
  EXPECT_EQ(2, robot.labelRenderCount());
}

// The label's pixmap holds the whole text: its ink runs from the label box's
// left edge to its right one, the last glyph not cut, whatever the font's
// kerning ("Tower" kerns tighter than its glyphs' advances).
TEST_F(RobotOnMap, TheLabelIsDrawnWhole)
{
  for (const char *name : {"127.0.0.1:36389", "Tower", "rrrrrrrrrr"})
  {
    auto *toolkit = new kxqtest::FakeToolkit(1, name);
    KxQRobotToolkit::setIt(toolkit);
    {
      KxQMapRobot robot(makeRobotData(1, &owner), &prefs, nullptr, 50);
      ASSERT_EQ(QString(name), robot.label());
      QPainterPath text;
      text.addText(0, 0, robot.labelFont(), name);
      const QRectF outline = text.boundingRect();
      for (double zoom : {0.1, 0.17, 0.3})
      {
        SCOPED_TRACE(testing::Message() << name << " zoom " << zoom);
        // The label, up left of the robot, whole in the image.
        ImageMapView view(nullptr, 1400, 800, zoom);
        view.setZoomAndCenter(QPointF(-1700, 500), zoom);
        robot.setNameShown(true);
        const QImage with = paintItem(&robot, view);
        const KxQDoubleRect box = robot.labelScreenRect();
        robot.setNameShown(false);
        const QImage without = paintItem(&robot, view);
        const QRect ink = inkAdded(with, without);
        ASSERT_FALSE(ink.isNull());
        ASSERT_GT(ink.top(), 0);
        EXPECT_NEAR(box.minX, ink.left(), 2);
        EXPECT_NEAR(box.maxX, ink.right() + 1, 2);
        // As wide as the text's outlines in the font drawn: no glyph cut.
        EXPECT_NEAR(outline.width() * zoom, ink.width(), 2);
      }
    }
    kxqtest::clearToolkits();
  }
}

TEST_F(RobotOnMap, RobotKeepsDefaultsForUnusableDimensionsAndShowsItsToolTip)
{
  auto *data = new KxQRobotData(1, nullptr);
  data->setParent(&owner);
  data->setPhysicalInfo("sim", "", 0, 300, 300, false);
  KxQMapRobot robot(data, &prefs, nullptr, 50);
  EXPECT_EQ(500, robot.robotWidth());
  EXPECT_EQ(500, robot.robotLength());
  EXPECT_EQ(250, robot.robotLengthFront());
  robot.setRobotWidth(-3);
  EXPECT_EQ(500, robot.robotWidth());
  EXPECT_TRUE(robot.isPerViewVisible());
}

TEST_F(RobotOnMap, GrayscaleProxyGreysOnlyInTheFleetView)
{
  EXPECT_EQ(126, KxQMapItemGrayscaleProxy::grayLevel(QColor(200, 100, 50)));
  KxQMapItemUserPrefs brown(QString(), QColor(200, 100, 50), QColor(200, 100, 50), 400, false);
  auto *pose = new KxQPoseData(0, 0, false, &owner);
  pose->setPoint(0, 0);
  pose->setInitialized(true);
  KxQMapPose prototype(pose, &brown, nullptr, 10);
  KxQMapItemGrayscaleProxy proxy(pose, &prototype, nullptr, 10);
  EXPECT_EQ(QColor(126, 126, 126), proxy.color());
  for (int kind : {0, 1})
  {
    SCOPED_TRACE(kind);
    ImageMapView view(nullptr, 100, 100, 0.05, kind);
    view.setRenderHint(0x40);
    const QImage image = paintItem(&proxy, view);
    const QColor expected = kind == 1 ? QColor(126, 126, 126) : QColor(200, 100, 50);
    EXPECT_GT(countColor(image, expected), 0);
    EXPECT_EQ(QColor(200, 100, 50), proxy.wrappedItem()->color()); // given back after drawing
  }
}

TEST_F(RobotOnMap, MainStatusProxyColoursTheRobotInTheFleetView)
{
  auto *toolkit = new OnMapStatusToolkit(1, "Robot1");
  KxQRobotToolkit::setIt(toolkit);
  KxQRobotData *data = makeRobotData(1, &owner);
  KxQMapRobot robot(data, &prefs, nullptr, 50);
  KxQMapRobotMainStatusProxy proxy(data, &robot, nullptr, 50);
  toolkit->status.set(KxQMainStatus::UNAVAILABLE);
  EXPECT_EQ(QColor(Qt::white), proxy.secondaryColor());
  toolkit->status.set(KxQMainStatus::ESTOP);
  EXPECT_EQ(QColor("#ed1c24"), proxy.color());
  EXPECT_EQ(QColor(Qt::black), proxy.secondaryColor());
  ImageMapView fleet(nullptr, 200, 200, 0.02, 1);
  fleet.setRenderHint(0x40);
  EXPECT_GT(countColor(paintItem(&proxy, fleet), QColor("#ed1c24")), 0);
  ImageMapView edit(nullptr, 200, 200, 0.02, 0);
  edit.setRenderHint(0x40);
  const QImage plain = paintItem(&proxy, edit);
  EXPECT_EQ(0, countColor(plain, QColor("#ed1c24")));
  EXPECT_GT(countColor(plain, Qt::red), 0);
  // The grey-scale proxy never greys a robot.
  KxQMapItemGrayscaleProxy gray(data, &proxy, nullptr, 50);
  EXPECT_FALSE(gray.isDecoratedInView(&fleet, KxQDoubleRect(), nullptr));
}

TEST_F(RobotOnMap, TypeProxySwapsTheShapeWithTheType)
{
  KxQMapData mapData(QString("types"), nullptr);
  KxQMap scene(&mapData);
  KxQMapPrototypeMgr *mgr = mapData.prototypeMgr();
  auto *pose = new KxQPoseData(0, 0, false, &owner);
  pose->setType("Dock");
  pose->setPoint(0, 0);
  pose->setInitialized(true);
  auto *dockPrototype = qobject_cast<KxQMapCoordItem *>(mgr->itemPrototype("Dock"));
  ASSERT_NE(nullptr, dockPrototype);
  KxQMapItemTypeProxy proxy(pose, dockPrototype->realMapItem(), &scene, 10, true);
  KxQMapCoordItem *before = proxy.realMapItem();
  pose->setType("HomePoint");
  pose->notifySubjectChanged();
  flushEvents();
  EXPECT_EQ(QStringLiteral("HomePoint"), proxy.typeName());
  EXPECT_NE(before, proxy.realMapItem());
  EXPECT_EQ(QStringLiteral("HomePoint"), proxy.type());
  // A type without a prototype keeps the shape.
  kxqtest::MessageCapture messages(true);
  KxQMapCoordItem *kept = proxy.realMapItem();
  pose->setType("NoSuchType");
  pose->notifySubjectChanged();
  flushEvents();
  EXPECT_EQ(kept, proxy.realMapItem());
  EXPECT_TRUE(messages.contains("newItem != NULL"));
}

TEST_F(RobotOnMap, CameraMarkFollowsTheRobotsSizeOnScreen)
{
  KxQMapData mapData(QString("cams"), nullptr);
  KxQMap scene(&mapData);
  auto *data = new KxQRobotData(1, nullptr);
  data->setParent(&owner);
  data->setPhysicalInfo("sim", "", 500, 250, 250, false);
  data->setPose(0, 0, 0);
  data->setInitialized(true);
  auto *robot = new KxQMapRobot(data, &prefs, nullptr, 50);
  scene.addItem(robot, 50);
  auto *cameraData = new KxQCameraData(1, QString("front"), nullptr);
  cameraData->setParent(&owner);
  cameraData->setPan(90);
  cameraData->setInitialized(true);
  KxQMapItemUserPrefs green(QString(), QColor(Qt::green), QColor(Qt::green), 1, false);
  KxQMapCamera camera(cameraData, &green, &scene, 51);
  camera.calcBoundingRect();
  ASSERT_EQ(robot, camera.robotItem());
  struct Case
  {
    double zoom;
    int width; // 0: no mark
  };
  for (const Case &c : {Case{0.01, 0}, Case{0.02, 1}, Case{0.08, 2}})
  {
    SCOPED_TRACE(c.zoom);
    ImageMapView view(nullptr, 200, 200, c.zoom);
    view.setRenderHint(0x40);
    const QImage image = paintItem(&camera, view);
    if (c.width == 0)
    {
      EXPECT_EQ(QRect(), inkBounds(image));
      continue;
    }
    // Panned by 90 degrees the stem runs down the screen: its width is
    // the run of green pixels across one row below the centre.
    int run = 0;
    for (int x = 90; x < 110; ++x)
      if (image.pixelColor(x, 102) == QColor(Qt::green))
        ++run;
    EXPECT_EQ(c.width, run);
  }

  // The robot item goes first: the camera never uses it again.
  scene.takeItem(robot);
  delete robot;
  ImageMapView view(nullptr, 200, 200, 0.08);
  EXPECT_EQ(QRect(), inkBounds(paintItem(&camera, view)));
  camera.calcBoundingRect();
  EXPECT_TRUE(KxQ::isZeroBounds(camera.boundingRect()));
}

TEST_F(RobotOnMap, RobotPrototypesKnowCurrentAndCumulativeKinds)
{
  KxQMapRobotPrototypeMgr mgr(1);
  struct Case
  {
    const char *type;
    bool isCurrent;
    const char *cumulative;
  };
  for (const Case &c : {Case{"Laser_1Current", true, "Laser_1Cumulative"},
                        Case{"Current", true, "Cumulative"}, Case{"Laser_1current", false, ""},
                        Case{"Laser_1CURRENT", false, ""}, Case{"sonar", false, ""}})
  {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(c.isCurrent, mgr.isCurrentType(c.type));
    EXPECT_EQ(QString(c.cumulative), mgr.cumulativeType(c.type));
  }
  auto *item = new KxQMapPose(nullptr, &prefs, nullptr, 60);
  auto *subject = new KxQPoseData(0, 0, false);
  ASSERT_TRUE(mgr.registerType("sonarCurrent", item, subject, "Sonar", QString(), QString(),
                               KxQMapPrototypeMgr::DEFAULT_ON, false, true, false, false, "Parent",
                               "Menu"));
  EXPECT_EQ(QString(), mgr.menuCategory("sonarCurrent"));
  EXPECT_EQ(QString(), mgr.overrideParentType("sonarCurrent"));
  EXPECT_TRUE(
      qobject_cast<KxQMapCoordItem *>(mgr.itemPrototype("sonarCurrent"))->isPerViewVisible());
}

TEST_F(RobotOnMap, DefaultRobotKindsAreRegisteredWithTheirProxies)
{
  KxQMapRobotPrototypeMgr mgr(1);
  KxQMapDefaultPrototypesRobot defaults;
  defaults.registerDefaults(&mgr);
  EXPECT_EQ(QStringList({"robot", "camera", "path", "localization"}), mgr.registeredTypes());
  auto *robot = qobject_cast<KxQMapItemGrayscaleProxy *>(mgr.itemPrototype("robot"));
  ASSERT_NE(nullptr, robot);
  EXPECT_NE(nullptr, qobject_cast<KxQMapRobotMainStatusProxy *>(robot->wrappedItem()));
  EXPECT_NE(nullptr, qobject_cast<KxQMapRobot *>(robot->realMapItem()));
  EXPECT_EQ(50, robot->layerId());
  EXPECT_TRUE(robot->isEditable());
  for (const char *type : {"robot", "camera", "path", "localization"})
  {
    auto *item = qobject_cast<KxQMapCoordItem *>(mgr.itemPrototype(type));
    ASSERT_NE(nullptr, item) << type;
    EXPECT_TRUE(item->isPerViewVisible()) << type;
  }
  // A fleet server's toolkit has none of them.
  auto *central = new kxqtest::FakeToolkit(2, "Fleet", true);
  KxQRobotToolkit::setIt(central);
  EXPECT_TRUE(central->getPrototypeMgr()->registeredTypes().isEmpty());
}

TEST_F(RobotOnMap, ManagerShowsTheRobotOnlyOnItsMap)
{
  auto *toolkit = new OnMapStatusToolkit(1, "Robot1");
  KxQRobotToolkit::setIt(toolkit);
  toolkit->setInit(true);
  ASSERT_NE(nullptr, toolkit->getRobotData());
  KxQMapData robotMap(QString("robot.map"), nullptr);
  KxQMapData otherMap(QString("other.map"), nullptr);
  KxQMap scene(&otherMap);
  ImageMapView view(&scene, 100, 100, 0.05);
  KxQRobotMapMgr mgr(1, &scene, &robotMap, nullptr);
  ASSERT_TRUE(mgr.isRobotItemCreated());
  ASSERT_NE(nullptr, mgr.robotItem());
  mgr.setRobotVisibleInView(&view, true);
  EXPECT_FALSE(mgr.robotItem()->isVisible(&view));

  // The robot's map arrives in the scene later: the robot appears.
  scene.setMapData(&robotMap, KxQMap::CREATE_ALL);
  flushEvents();
  EXPECT_TRUE(mgr.isMapDataMatch());
  EXPECT_TRUE(mgr.robotItem()->isVisible(&view));
  scene.setMapData(&otherMap, KxQMap::CREATE_ALL);
  flushEvents();
  EXPECT_FALSE(mgr.robotItem()->isVisible(&view));
  EXPECT_EQ(QList<int>({50}), mgr.layerIds());
}

TEST_F(RobotOnMap, ManagerWaitsForItsToolkit)
{
  KxQMapData robotMap(QString("robot.map"), nullptr);
  KxQMap scene(&robotMap);
  kxqtest::MessageCapture messages;
  KxQRobotMapMgr mgr(1, &scene, &robotMap, nullptr);
  EXPECT_FALSE(mgr.isRobotItemCreated());
  auto *other = new OnMapStatusToolkit(2, "Robot2");
  KxQRobotToolkit::setIt(other);
  emit KxQEnv::getIt()->robotToolkitInitialized(2, "Robot2");
  EXPECT_FALSE(mgr.isRobotItemCreated());
  auto *toolkit = new OnMapStatusToolkit(1, "Robot1");
  KxQRobotToolkit::setIt(toolkit);
  toolkit->setInit(true);
  emit KxQEnv::getIt()->robotToolkitInitialized(1, "Robot1");
  EXPECT_TRUE(mgr.isRobotItemCreated());
}

TEST_F(RobotOnMap, LegendListsTypesUngroupedOrUnderOthers)
{
  KxQMapData mapData(QString("site/legend.map"), nullptr);
  mapData.setInitialized(true);
  KxQMapPrototypeMgr *mgr = mapData.prototypeMgr();
  for (const QString &type : mgr->registeredTypes())
    mgr->unregisterType(type, true, false);
  auto reg = [&](const char *type, const char *parent, int visibility)
  {
    KxQPoseData *subject = QString(parent) == QLatin1String("Goal") ? new KxQGoalData(0)
                                                                    : new KxQPoseData(0, 0, false);
    mgr->registerType(type, new KxQMapPose(subject, &prefs, nullptr, 10), subject, type, parent,
                      QString("about ") + type, visibility);
  };
  reg("Goal", "", KxQMapPrototypeMgr::DEFAULT_ON);
  reg("Dock", "", KxQMapPrototypeMgr::DEFAULT_ON);
  reg("ForbiddenLine", "", KxQMapPrototypeMgr::DEFAULT_ON);
  reg("Hidden", "", KxQMapPrototypeMgr::ALWAYS_OFF);
  KxQMap scene(&mapData);
  ImageMapView view(&scene, 100, 100, 0.05);
  flushEvents();

  auto rowsOf = [](QTreeWidgetItem *item)
  {
    QStringList rows;
    for (int i = 0; i < item->childCount(); ++i)
      rows << item->child(i)->text(0);
    return rows;
  };
  {
    KxQMapLegendBox box(&view, nullptr, nullptr, Qt::WindowFlags(), false);
    QTreeWidget *tree = box.treeView();
    ASSERT_EQ(1, tree->topLevelItemCount());
    QTreeWidgetItem *section = tree->topLevelItem(0);
    EXPECT_EQ(QStringLiteral("Map legend.map"), section->text(0));
    EXPECT_EQ(QStringList({"Dock", "ForbiddenLine", "Goal"}), rowsOf(section));
  }

  // A parent type with active sub-types becomes a group; the rest go
  // under "Others"; AlwaysOff types are nowhere.
  mgr->registerParentType("Goal", "Goal", "Goals");
  reg("GoalA", "Goal", KxQMapPrototypeMgr::DEFAULT_ON);
  reg("GoalOff", "Goal", KxQMapPrototypeMgr::ALWAYS_OFF);
  flushEvents();
  KxQMapLegendBox box(&view, nullptr, nullptr, Qt::WindowFlags(), false);
  QTreeWidgetItem *section = box.treeView()->topLevelItem(0);
  ASSERT_NE(nullptr, section);
  EXPECT_EQ(QStringList({"Goals", "Others"}), rowsOf(section));
  QTreeWidgetItem *goals = section->child(0);
  EXPECT_EQ(QStringList({"GoalA"}), rowsOf(goals));
  EXPECT_EQ(QStringList({"Dock", "ForbiddenLine"}), rowsOf(section->child(1)));
}

namespace
{
KxQQueueJobSegmentRecord segmentRecord(const QString &id, const QString &jobId, int state)
{
  KxQQueueJobSegmentRecord r;
  r.segmentId = id;
  r.jobId = jobId;
  r.goalName = "G1";
  r.segmentState = state;
  r.linkedSegmentId = "None";
  r.robotName = "R1";
  r.jobType = 1;
  r.jobState = 1;
  r.segmentType = 1;
  r.timeQueued = QDateTime::fromSecsSinceEpoch(1700000000);
  return r;
}

/// The fleet window's view of a robot.
class FleetView : public ImageMapView
{
public:
  FleetView() : ImageMapView(nullptr, 100, 100, 0.05, 1) { setRobotId(1); }
};

class QueueToolkit : public kxqtest::FakeToolkit
{
public:
  QueueToolkit() : FakeToolkit(1, "Fleet"), queue(1, nullptr), goals(&queue, nullptr) {}
  KxQQueueGoalsStatus *getQueueGoalsStatus() override { return &goals; }
  KxQQueueData queue;
  KxQQueueGoalsStatus goals;
};
} // namespace

TEST_F(RobotOnMap, GoalToolTipListsItsSegmentsByState)
{
  auto *toolkit = new QueueToolkit();
  KxQRobotToolkit::setIt(toolkit);
  toolkit->queue.setTreeMode(true);
  toolkit->queue.postJobUpdate(segmentRecord("S1", "J1", 1));
  toolkit->queue.postJobUpdate(segmentRecord("S2", "J2", 7));
  toolkit->queue.postJobUpdate(segmentRecord("S3", "J3", 1));
  flushEvents();
  auto *goal = new KxQGoalData(0);
  goal->setParent(&owner);
  goal->setTag("G1");
  goal->setPoint(0, 0);
  goal->setInitialized(true);
  KxQMapPose pose(goal, &prefs, nullptr, 10);
  KxQMapGoalQueueStatusProxy proxy(goal, &pose, nullptr, 10);
  ImageMapView edit(nullptr, 100, 100, 0.05, 0);
  EXPECT_EQ(proxy.wrappedItem()->toolTipText(), proxy.toolTipText(QPointF(), &edit));
  FleetView fleet;
  EXPECT_EQ(QStringLiteral("G1:\n   x J2 > S2\n     J1 > S1\n     J3 > S3"),
            proxy.toolTipText(QPointF(), &fleet));
  EXPECT_TRUE(proxy.isStatusColors());
}
