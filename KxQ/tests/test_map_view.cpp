// The map view and its widget, the view preferences and the view handlers.

#include "KxQMapTestView.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQKeyboardUserPrefs.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItemEditorUserPrefs.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapPose.h"
#include "KxQMap/KxQMapPoseUpdater.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapViewKeyPanHandler.h"
#include "KxQMap/KxQMapViewKeyZoomHandler.h"
#include "KxQMap/KxQMapViewMouseItemFocusHandler.h"
#include "KxQMap/KxQMapViewMousePanHandler.h"
#include "KxQMap/KxQMapViewMouseSetItemHandler.h"
#include "KxQMap/KxQMapViewMouseZoomHandler.h"
#include "KxQMap/KxQMapViewShowInitialHandler.h"
#include "KxQMap/KxQMapViewUserPrefs.h"
#include "KxQMap/KxQMapViewWheelZoomHandler.h"
#include "KxQMap/KxQMapViewWidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using kxqtest::ImageMapView;

namespace
{
/// A view without widget whose keyboard focus the test decides.
class FocusView : public ImageMapView
{
public:
  FocusView(KxQMap *map, int w, int h, double zoom) : ImageMapView(map, w, h, zoom) {}
  bool hasFocus() override { return focus; }
  bool focus = true;
};

/// Records the names of the widget's mouse signals in order.
QStringList *recordMouse(KxQMapViewWidget *w, QObject *context)
{
  auto *log = new QStringList;
  QObject::connect(context, &QObject::destroyed, [log]() { delete log; });
  QObject::connect(w, &KxQMapViewWidget::mousePressed, context,
                   [log](const QPoint &, int, int) { log->append("pressed"); });
  QObject::connect(w, &KxQMapViewWidget::mouseReleased, context,
                   [log](const QPoint &, int, int) { log->append("released"); });
  QObject::connect(w, &KxQMapViewWidget::mouseClicked, context,
                   [log](const QPoint &, int, int) { log->append("clicked"); });
  QObject::connect(w, &KxQMapViewWidget::mouseDoubleClicked, context,
                   [log](const QPoint &, int, int) { log->append("double"); });
  return log;
}

/// Waits until a single shot of the double-click interval, started now,
/// has fired: every timer of that interval started earlier has fired too.
void waitDoubleClickInterval()
{
  bool fired = false;
  QTimer::singleShot(QApplication::doubleClickInterval(), [&fired]() { fired = true; });
  ASSERT_TRUE(kxqtest::waitFor([&fired]() { return fired; }));
}

/// A pose item at the origin in layer 5 of the scene, its subject
/// initialised; shown when asked.
KxQMapPose *placePose(KxQMap *map, bool isShown = false, const QString &tag = QString())
{
  auto *pose = new KxQPoseData(0, KxQPoseData::HEADING_OPTIONAL, false, map);
  if (!tag.isNull())
    pose->setTag(tag);
  pose->setPoint(0, 0);
  pose->setInitialized(true);
  auto *item = new KxQMapPose(pose, nullptr, nullptr, 5);
  map->addItem(item, 5);
  if (isShown)
    item->show();
  return item;
}

bool nearValue(double a, double b, double tolerance = 1e-6)
{
  return std::fabs(a - b) <= tolerance;
}
} // namespace

// ---------------------------------------------------------------- view prefs

TEST(KxQMapViewUserPrefs, DefaultsAndRefusedValues)
{
  KxQMapViewUserPrefs prefs(QString(), false);
  EXPECT_EQ(QString("/MapViewPrefs"), prefs.settingsGroup());
  EXPECT_TRUE(prefs.isShowPoints());
  EXPECT_TRUE(prefs.isShowLines());
  EXPECT_FALSE(prefs.isShowGrid() || prefs.isShowOrigin() || prefs.isCenterRobot() ||
               prefs.isDirectional());
  EXPECT_EQ(0.0001, prefs.minZoom());
  EXPECT_EQ(10.0, prefs.maxZoom());
  EXPECT_EQ(1000, prefs.gridSize());
  EXPECT_EQ(9, prefs.renderHint());

  QSignalSpy changed(&prefs, SIGNAL(prefsChanged()));
  kxqtest::MessageCapture log;
  EXPECT_FALSE(prefs.setMinZoom(0.5));
  EXPECT_EQ(1, log.count("KxQMapViewUserPrefs::setMinZoom(0.500000) not valid"));
  EXPECT_TRUE(prefs.setMaxZoom(0.1));
  EXPECT_TRUE(prefs.setMaxZoom(1000.0));
  EXPECT_FALSE(prefs.setMaxZoom(1000.5));
  EXPECT_EQ(1000.0, prefs.maxZoom());
  prefs.setGridSize(0);
  EXPECT_EQ(1, log.count("mm > 0"));
  EXPECT_EQ(1000, prefs.gridSize());
  prefs.setUserDegreesRotated(-1);
  EXPECT_EQ(1, log.count("degrees >= 0"));
  EXPECT_EQ(0.0, prefs.userDegreesRotated());
  EXPECT_EQ(0, changed.count());
  prefs.setUserDegreesRotated(30);
  prefs.setUserDegreesRotated(30);
  EXPECT_EQ(1, changed.count());

  // Layers signal every time; scan and item flags only on a change.
  prefs.setShowMapLayer(5, true);
  prefs.setShowMapLayer(5, true);
  EXPECT_EQ(3, changed.count());
  prefs.setShowScanType(QString(""), true);
  prefs.setShowMapItem(QStringLiteral("Goal"), true);
  EXPECT_EQ(3, changed.count());
  prefs.setShowMapItem(QStringLiteral("Goal"), false);
  EXPECT_EQ(4, changed.count());
}

TEST(KxQMapViewUserPrefs, VisibilityClassesOverrideStoredFlags)
{
  auto data = std::make_unique<KxQMapData>(QStringLiteral("vis"), nullptr);
  KxQMapPrototypeMgr *mgr = data->prototypeMgr();
  struct Case
  {
    const char *type;
    int visibility;
    bool stored;
    bool expected;
  };
  const Case cases[] = {
      {"On", KxQMapPrototypeMgr::ALWAYS_ON, false, true},
      {"Off", KxQMapPrototypeMgr::ALWAYS_OFF, true, false},
      {"DefOn", KxQMapPrototypeMgr::DEFAULT_ON, false, false},
      {"DefOff", KxQMapPrototypeMgr::DEFAULT_OFF, true, true},
  };
  KxQMapViewUserPrefs prefs(QString(), false);
  for (const Case &c : cases)
  {
    mgr->registerType(QString(c.type), nullptr, new KxQPoseData(0, 0, false), QString(), QString(),
                      QString(), c.visibility);
    prefs.setShowMapItem(QString(c.type), c.stored);
    EXPECT_EQ(c.expected, prefs.isShowMapItem(QString(c.type), mgr)) << c.type;
  }
  KxQMapViewUserPrefs fresh(QString(), false);
  EXPECT_TRUE(fresh.isShowMapItem(QStringLiteral("DefOn"), mgr));
  EXPECT_FALSE(fresh.isShowMapItem(QStringLiteral("DefOff"), mgr));
  data.reset();
  kxqtest::flushEvents();
}

TEST(KxQMapViewUserPrefs, EveryKeyRoundTripsThroughTheSettings)
{
  {
    KxQMapViewUserPrefs prefs(QStringLiteral("/RoundTrip"), false);
    prefs.setCenterRobot(true);
    prefs.setShowGrid(true);
    prefs.setShowOrigin(true);
    prefs.setShowPoints(false);
    prefs.setShowLines(false);
    prefs.setDirectional(true);
    prefs.setUserDegreesRotated(12.5);
    prefs.setDirectionalDegreesRotated(7.25);
    prefs.setMinZoom(0.001);
    prefs.setMaxZoom(50);
    prefs.setGridSize(250);
    prefs.setShowMapLayer(-60, false);
    prefs.setShowMapLayer(12, true);
    prefs.setShowMapItem(QStringLiteral("Goal"), false);
    prefs.setShowMapItem(QStringLiteral("Dock"), true);
    prefs.setShowScanType(QStringLiteral("Laser"), false);
    prefs.setShowScanType(QStringLiteral(""), false);
    prefs.saveState();
  }
  KxQMapViewUserPrefs read(QStringLiteral("/RoundTrip"), true);
  EXPECT_TRUE(read.isCenterRobot());
  EXPECT_TRUE(read.isShowGrid());
  EXPECT_TRUE(read.isShowOrigin());
  EXPECT_FALSE(read.isShowPoints());
  EXPECT_FALSE(read.isShowLines());
  EXPECT_TRUE(read.isDirectional());
  EXPECT_EQ(12.5, read.userDegreesRotated());
  EXPECT_EQ(7.25, read.directionalDegreesRotated());
  EXPECT_EQ(0.001, read.minZoom());
  EXPECT_EQ(50.0, read.maxZoom());
  EXPECT_EQ(250, read.gridSize());
  EXPECT_FALSE(read.isShowMapLayer(-60));
  EXPECT_TRUE(read.isShowMapLayer(12));
  EXPECT_FALSE(read.isShowMapItem(QStringLiteral("Goal")));
  EXPECT_EQ(QStringList({"Dock", "Goal"}), read.showMapItemTypes());
  EXPECT_FALSE(read.isShowScanType(QStringLiteral("Laser")));
  // The empty scan type is listed but its flag is not saved.
  bool flag = false;
  EXPECT_TRUE(read.hasShowScanType(QStringLiteral(""), &flag));
  EXPECT_TRUE(flag);

  // Item flags without the "/types" list are not taken over.
  {
    QSettings *settings = KxQEnv::getIt()->createSettings();
    settings->beginGroup(QStringLiteral("/NoTypes"));
    settings->setValue(QStringLiteral("/isShowItem/Goal"), false);
    settings->endGroup();
    settings->sync();
    delete settings;
  }
  KxQMapViewUserPrefs noTypes(QStringLiteral("/NoTypes"), true);
  EXPECT_FALSE(noTypes.hasShowMapItem(QStringLiteral("Goal"), nullptr));
}

// ---------------------------------------------------------------- view

TEST(KxQMapView, ZoomBoundsZoomAtPointAndPan)
{
  KxQMap map;
  ImageMapView view(&map, 200, 100, 1);
  struct Case
  {
    double zoom;
    bool accepted;
  };
  const Case cases[] = {{0.0001, true}, {0.0000999, false}, {10.0, true}, {10.0001, false}};
  for (const Case &c : cases)
  {
    ASSERT_TRUE(view.setZoomAndCenter(QPointF(5, 5), 1));
    EXPECT_EQ(c.accepted, view.setZoomAndCenter(QPointF(100, 200), c.zoom)) << c.zoom;
    EXPECT_EQ(c.accepted ? QPointF(100, 200) : QPointF(5, 5), view.center()) << c.zoom;
  }

  view.setZoomAndCenter(QPointF(0, 0), 0.5);
  const QPointF p(130, -40);
  const QPointF before = view.mapPointToScreen(p);
  view.zoomAtPoint(p, 1.7);
  EXPECT_TRUE(nearValue(0.85, view.zoom()));
  const QPointF after = view.mapPointToScreen(p);
  EXPECT_NEAR(before.x(), after.x(), 1e-6);
  EXPECT_NEAR(before.y(), after.y(), 1e-6);
  // Past the maximum: neither zoom nor centre change.
  const QPointF centre = view.center();
  view.zoomAtPoint(p, 100);
  EXPECT_EQ(0.85, view.zoom());
  EXPECT_EQ(centre, view.center());

  // At rotation 90 screen right is map +y.
  view.setZoomAndCenter(QPointF(0, 0), 1);
  view.setUserRotation(90);
  EXPECT_EQ(90.0, view.rotation());
  const KxQDoubleRect v = view.visibleMapRect();
  view.pan(0, 0.05);
  EXPECT_NEAR(0, view.center().x(), 1e-6);
  EXPECT_NEAR((v.maxY - v.minY + 1) * 0.05, view.center().y(), 1e-6);
}

TEST(KxQMapView, RotationAddsMapDefaultAndFollowsTheRobotHeading)
{
  auto data = std::make_unique<KxQMapData>(QStringLiteral("rot"), nullptr);
  data->setDefaultRotation(30);
  {
    KxQMap map(data.get());
    ImageMapView view(&map, 100, 100, 1);
    view.updateView(view.zoom());
    EXPECT_EQ(30.0, view.rotation());

    KxQMapPose *item = placePose(&map);
    item->poseData()->setPose(0, 0, -90);
    view.setDirectionalRotation(10);
    view.setTrackingRobot(item, 0);
    view.setDirectional(true);
    EXPECT_EQ(220.0, view.rotation());
  }
  data.reset();
  kxqtest::flushEvents();
}

TEST(KxQMapView, PrefsMadeOnDemandKeepWhatTheViewWasToldBefore)
{
  // Stored settings: a rotation the view is told otherwise, and one it is not.
  {
    KxQMapViewUserPrefs stored(QString(), false);
    stored.setUserDegreesRotated(12.5);
    stored.setDirectionalDegreesRotated(7.25);
    stored.saveState();
  }
  KxQMap map;
  {
    KxQMapViewWidget view(&map, nullptr, "on demand");
    view.resize(200, 100);
    view.setUserRotation(45);
    EXPECT_TRUE(view.setMaxZoom(20));
    // The first layer asked about makes the prefs.
    EXPECT_TRUE(view.isLayerVisible(5));
    KxQMapViewUserPrefs *prefs = view.userPrefs();
    ASSERT_NE(nullptr, prefs);
    EXPECT_EQ(45.0, view.userRotation());
    EXPECT_EQ(45.0, view.rotation());
    EXPECT_EQ(20.0, view.maxZoom());
    EXPECT_EQ(45.0, prefs->userDegreesRotated());
    EXPECT_EQ(20.0, prefs->maxZoom());
    // What the view was not told comes from the settings.
    EXPECT_EQ(7.25, view.directionalRotation());
    // A later change of the prefs is applied as before.
    prefs->setUserDegreesRotated(90);
    view.applyUserPrefs();
    EXPECT_EQ(90.0, view.rotation());
  }
  QSettings *settings = KxQEnv::getIt()->createSettings();
  settings->remove(QStringLiteral("/MapViewPrefs"));
  settings->sync();
  delete settings;
}

TEST(KxQMapView, GridStartsAtTheFirstMultipleInsideTheView)
{
  KxQMap map;
  ImageMapView view(&map, 500, 500, 0.1);
  view.setLineTypeShown(3, true);
  view.setLineTypeColor(3, Qt::red);
  EXPECT_EQ(-2500.0, view.visibleMapRect().minX);
  QImage image(500, 500, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setWorldTransform(view.mapToPixel());
  view.drawBackgroundLines(&painter);
  painter.end();
  // Lines at -2000, -1000, ...: pixel column 50; none at the edge -2500.
  EXPECT_EQ(QColor(Qt::red), image.pixelColor(50, 250));
  EXPECT_EQ(QColor(Qt::white), image.pixelColor(0, 251));
  EXPECT_EQ(QColor(Qt::white), image.pixelColor(25, 251));

  kxqtest::MessageCapture log;
  view.setLineTypeShown(5, true);
  EXPECT_EQ(1, log.count("(type >=0) && (type < LINE_TYPE_COUNT)"));
  EXPECT_FALSE(view.setGridSize(0));
  EXPECT_EQ(1, log.count("s > 0"));
  view.setShowItemType(QString(), false);
  EXPECT_EQ(1, log.count("!KxQ::isStringEmpty(type)"));
  EXPECT_TRUE(view.isShowItemType(QString()));
}

// ---------------------------------------------------------------- widget

TEST(KxQMapViewWidget, HalfPixelScrollsCarryTheirRemainder)
{
  KxQMap map;
  KxQMapViewWidget widget(&map, nullptr, "scroll", true, 0);
  widget.resize(200, 100);
  widget.show();
  widget.setZoomAndCenter(QPointF(0, 0), 0.1);
  widget.grab();
  EXPECT_FALSE(widget.isDirty());

  // Half a pixel is 5 mm at this zoom.
  widget.setCenter(QPointF(5, 0));
  EXPECT_TRUE(widget.isScrollPending());
  widget.grab();
  EXPECT_NEAR(5.0, std::fabs(widget.scrollRemainder().x()), 1e-6);
  widget.setCenter(QPointF(10, 0));
  widget.grab();
  EXPECT_NEAR(0.0, widget.scrollRemainder().x(), 1e-6);
  // Whole pixels leave no remainder.
  widget.setCenter(QPointF(30, 0));
  widget.grab();
  EXPECT_NEAR(0.0, widget.scrollRemainder().x(), 1e-6);
}

/// An item that counts the hit tests it is asked.
class CountedItem : public KxQMapItem
{
public:
  explicit CountedItem(const KxQDoubleRect &bounds) : KxQMapItem(nullptr, 0)
  {
    myBoundingRect = bounds;
    myIsVisible = true;
  }
  void calcBoundingRect() override {}
  QColor color() override { return Qt::red; }
  void setColor(QColor) override {}
  void draw(KxQMapView *, const KxQDoubleRect &, QPainter *, int) override {}
  using KxQMapItem::intersects;
  bool intersects(const KxQDoubleRect &rect) override
  {
    ++asked;
    return myBoundingRect.intersects(rect);
  }
  int asked = 0;
};

TEST(KxQMapViewWidget, ADragAsksNothingUnderThePointerAndAPlainMoveAsksLittle)
{
  KxQMap map;
  auto *item = new CountedItem(KxQDoubleRect(-100, -100, 100, 100));
  map.addItem(item, 10);
  KxQMapViewWidget widget(&map, nullptr, "drag");
  widget.resize(200, 200);
  widget.show();
  widget.setZoomAndCenter(QPointF(0, 0), 0.5);
  widget.grab();
  const QPoint over = widget.mapPointToScreen(QPointF(0, 0)).toPoint();
  auto move = [&](const QPoint &at, Qt::MouseButtons buttons)
  {
    QMouseEvent event(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
  };
  for (const Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton})
  {
    SCOPED_TRACE(int(button));
    item->asked = 0;
    QTest::mousePress(&widget, button, Qt::NoModifier, over + QPoint(60, 60));
    for (int i = 0; i < 5; ++i)
      move(over + QPoint(60 - 30 * i, 60 - 30 * i), button);
    QTest::mouseRelease(&widget, button, Qt::NoModifier, over - QPoint(60, 60));
    EXPECT_EQ(0, item->asked);
  }
  // A plain move over the item: the tip's look-up and the hover's, not one
  // per item below the pointer and per handler.
  move(over, Qt::NoButton);
  EXPECT_GE(item->asked, 1);
  EXPECT_LE(item->asked, 2);
  EXPECT_EQ(over, widget.lastHoverPoint());
}

TEST(KxQMapViewWidget, AViewOutlivesItsScene)
{
  // A scene destroyed first leaves its views without a scene: they paint
  // empty, take a new scene and go without touching the old one.
  auto map = std::make_unique<KxQMap>();
  KxQMapViewWidget widget(map.get(), nullptr, "outlives");
  widget.resize(120, 80);
  widget.show();
  widget.grab();
  map.reset();
  EXPECT_EQ(nullptr, widget.map());
  widget.grab();
  KxQMap second;
  widget.setMap(&second);
  EXPECT_EQ(1, second.mapViews().size());
  widget.grab();
}

TEST(KxQMapViewWidget, ANewSceneShowsLayersTheOldOneHid)
{
  KxQMap first;
  KxQMap second;
  KxQMapViewWidget widget(&first, nullptr, "layers");
  QSignalSpy visible(&widget, SIGNAL(layerVisibleChanged(int, bool)));
  widget.setLayerVisible(5, false);
  EXPECT_EQ(1, visible.count());
  EXPECT_FALSE(widget.isLayerVisible(5));
  widget.setMap(&second);
  EXPECT_TRUE(widget.isLayerVisible(5));

  widget.userPrefs()->setShowMapLayer(7, false);
  widget.setMap(&first);
  EXPECT_FALSE(widget.isLayerVisible(7));
}

TEST(KxQMapViewWidget, ClickAndDoubleClickSignalOrders)
{
  KxQMap map;
  KxQMapViewWidget widget(&map, nullptr, "clicks");
  widget.resize(100, 100);
  widget.show();
  QObject context;
  QStringList *log = recordMouse(&widget, &context);

  QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(QStringList({"pressed", "released"}), *log);
  ASSERT_TRUE(kxqtest::waitFor([log]() { return log->size() == 3; }));
  EXPECT_EQ(QStringList({"pressed", "released", "clicked"}), *log);

  log->clear();
  QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
  QApplication::sendEvent(&widget, &dbl);
  waitDoubleClickInterval();
  // Qt turns the double click into a press first; the pending click is dropped.
  EXPECT_EQ(QStringList({"pressed", "released", "pressed", "double"}), *log);
}

TEST(KxQMapViewWidget, ResolutionLevelsFollowTheZoom)
{
  KxQMapViewWidget widget(nullptr, nullptr, "levels");
  struct Case
  {
    double zoom;
    int level;
  };
  for (const Case &c : {Case{0.007, 5}, Case{0.05, 4}, Case{0.06, 2}})
  {
    widget.setZoomAndCenter(QPointF(0, 0), c.zoom);
    EXPECT_EQ(c.level, widget.resolutionLevel()) << c.zoom;
  }
  kxqtest::MessageCapture log;
  EXPECT_FALSE(widget.setResolutionStartZooms(0.01, 0.01));
  EXPECT_EQ(1, log.count("highResStartZoom > mediumResStartZoom"));
  EXPECT_FALSE(widget.setResolutionStartZooms(0.5, 0));
  EXPECT_TRUE(widget.setResolutionStartZooms(0.5, 0.01));
  widget.setZoomAndCenter(QPointF(0, 0), 0.2);
  EXPECT_EQ(3, widget.resolutionLevel());
}

TEST(KxQMapViewWidget, ShownOnceAfterAResizeThatKeepsCentreAndZoom)
{
  KxQMapViewWidget widget(nullptr, nullptr, "shown");
  widget.resize(40, 40);
  QSignalSpy shown(&widget, SIGNAL(shown()));
  widget.show();
  EXPECT_EQ(0, shown.count());
  widget.setZoomAndCenter(QPointF(123, -45), 0.25);
  widget.resize(300, 200);
  EXPECT_EQ(1, shown.count());
  EXPECT_EQ(QPointF(123, -45), widget.center());
  EXPECT_EQ(0.25, widget.zoom());
  widget.resize(400, 300);
  widget.hide();
  widget.show();
  EXPECT_EQ(1, shown.count());
}

TEST(KxQMapViewWidget, FollowsARobotPastTenMillimetres)
{
  KxQMap map;
  KxQMapViewWidget widget(&map, nullptr, "follow");
  widget.resize(200, 200);
  widget.show();
  widget.setZoomAndCenter(QPointF(0, 0), 0.1);
  KxQMapPose *item = placePose(&map);
  KxQPoseData *pose = item->poseData();
  QSignalSpy tracking(&widget, SIGNAL(trackingRobotChanged()));
  widget.setTrackingRobot(item, 0);
  EXPECT_EQ(1, tracking.count());
  EXPECT_EQ(item, widget.trackingRobot());

  pose->setPoint(5, 0);
  widget.trackRobot();
  EXPECT_EQ(QPointF(0, 0), widget.center());
  pose->setPoint(15, 0);
  ASSERT_TRUE(kxqtest::waitFor([&]() { return widget.center() == QPointF(15, 0); }));

  map.removeItem(item, true);
  kxqtest::flushEvents();
  EXPECT_EQ(nullptr, widget.trackingRobot());
  EXPECT_EQ(2, tracking.count());
}

TEST(KxQMapViewWidget, ToolTipShowsMarkupLiterally)
{
  KxQMap map;
  KxQMapViewWidget widget(&map, nullptr, "tips");
  widget.resize(200, 200);
  widget.show();
  widget.setZoomAndCenter(QPointF(0, 0), 0.1);
  KxQMapPose *item = placePose(&map, false, QStringLiteral("<b>dock</b>"));
  // A drawn name makes the tip redundant: hide it.
  item->setNameShown(false);
  item->show();

  QMouseEvent move(QEvent::MouseMove, QPointF(100, 100), widget.mapToGlobal(QPoint(100, 100)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &move);
  EXPECT_EQ(item, widget.hoverItem());
  auto *tip = widget.findChild<QLabel *>(QStringLiteral("DerivedToolTip_label"));
  ASSERT_NE(nullptr, tip);
  EXPECT_TRUE(tip->text().contains(QStringLiteral("<b>dock</b>")));
  EXPECT_EQ(Qt::PlainText, tip->textFormat());
}

// ---------------------------------------------------------------- handlers

namespace
{
class CountingMouseHandler : public KxQMapViewMouseHandler
{
public:
  using KxQMapViewMouseHandler::KxQMapViewMouseHandler;
  void handleMousePressed(const QPoint &, int, int) override { order->append(objectName()); }
  QStringList *order = nullptr;
};

class CountingKeyHandler : public KxQMapViewKeyHandler
{
public:
  void handleKeyPressed(const QString &, int, int) override { ++presses; }
  int presses = 0;
};
} // namespace

TEST(KxQMapViewHandler, ConnectionsMouseOnceKeysTwiceInConnectionOrder)
{
  KxQMapViewWidget one(nullptr, nullptr, "one");
  KxQMapViewWidget two(nullptr, nullptr, "two");
  QStringList order;
  CountingMouseHandler a(nullptr, "a");
  CountingMouseHandler b(nullptr, "b");
  a.order = b.order = &order;
  a.connectToView(&one);
  a.connectToView(&one);
  b.connectToView(&one);
  a.connectToView(&two);
  emit one.mousePressed(QPoint(1, 1), 0, Qt::LeftButton);
  EXPECT_EQ(QStringList({"a", "b"}), order);
  a.setConnectedToView(&one, false);
  order.clear();
  emit one.mousePressed(QPoint(1, 1), 0, Qt::LeftButton);
  emit two.mousePressed(QPoint(1, 1), 0, Qt::LeftButton);
  EXPECT_EQ(QStringList({"b", "a"}), order);

  CountingKeyHandler keys;
  keys.connectToView(&one);
  keys.connectToView(&one);
  emit one.keyPressed(QString(), 0, Qt::Key_A);
  EXPECT_EQ(2, keys.presses);

  kxqtest::MessageCapture log;
  keys.connectToView(nullptr);
  a.connectToView(nullptr);
  EXPECT_EQ(1, log.count("mapView != NULL && mapView->toQObject() != NULL"));
}

TEST(KxQMapViewNavigation, KeysPanFivePercentAndZoomWithTheModifier)
{
  KxQMap map;
  KxQMapViewWidget widget(&map, nullptr, "keys");
  widget.resize(200, 100);
  widget.show();
  widget.setZoomAndCenter(QPointF(0, 0), 1);
  const int zoomModifier = KxQEnv::getIt()->keyboardPrefs()->zoomState();
  KxQMapViewKeyPanHandler pan(&widget, Qt::Key_Up, 0, Qt::Key_Down, 0, Qt::Key_Right, 0,
                              Qt::Key_Left, 0, Qt::KeyboardModifierMask);
  KxQMapViewKeyZoomHandler zoom(&widget, Qt::Key_Up, zoomModifier, Qt::Key_Down, zoomModifier,
                                Qt::KeyboardModifierMask);
  pan.connectToView(&widget);
  zoom.connectToView(&widget);
  QSignalSpy pressed(&pan, SIGNAL(panDirectionKeyPressed(int)));
  QSignalSpy released(&pan, SIGNAL(panDirectionKeyReleased(int)));

  const double height = widget.visibleMapRect().maxY - widget.visibleMapRect().minY + 1;
  auto key = [&](QEvent::Type type, bool repeat)
  {
    QKeyEvent event(type, Qt::Key_Up, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(&widget, &event);
  };
  key(QEvent::KeyPress, false);
  key(QEvent::KeyPress, true);
  key(QEvent::KeyPress, true);
  key(QEvent::KeyRelease, true);
  key(QEvent::KeyRelease, false);
  EXPECT_NEAR(3 * 0.05 * height, widget.center().y(), 1e-6);
  ASSERT_EQ(1, pressed.count());
  EXPECT_EQ(1, pressed.at(0).at(0).toInt());
  ASSERT_EQ(1, released.count());
  EXPECT_EQ(1, released.at(0).at(0).toInt());

  const QPointF centre = widget.center();
  QTest::keyClick(&widget, Qt::Key_Up, Qt::KeyboardModifiers(zoomModifier));
  EXPECT_NEAR(1.1, widget.zoom(), 1e-9);
  EXPECT_EQ(centre, widget.center());
}

TEST(KxQMapViewNavigation, WheelStepsAddUpAndNeedTheFocus)
{
  KxQMap map;
  FocusView view(&map, 200, 200, 1);
  KxQMapViewWheelZoomHandler wheel(&view, true, 0);
  struct Case
  {
    QList<int> deltas;
    double factor;
  };
  const Case cases[] = {
      {{240}, 1.44}, {{-360}, 0.8 * 0.8 * 0.8}, {{60}, 1.0}, {{60, 60}, 1.2}, {{60, -60, 60}, 1.0}};
  for (const Case &c : cases)
  {
    KxQMapViewWheelZoomHandler fresh(&view, true, 0);
    view.setZoomAndCenter(QPointF(0, 0), 1);
    for (int delta : c.deltas)
      fresh.handleWheeled(QPoint(100, 100), 0, delta);
    EXPECT_NEAR(c.factor, view.zoom(), 1e-9) << c.deltas.size();
  }
  // Zooming at the cursor keeps the point under it.
  view.setZoomAndCenter(QPointF(0, 0), 1);
  const QPointF under = view.screenPointToMap(QPointF(150, 50));
  wheel.handleWheeled(QPoint(150, 50), 0, 120);
  EXPECT_NEAR(under.x(), view.screenPointToMap(QPointF(150, 50)).x(), 1e-6);
  // Without focus or with other modifiers nothing happens.
  view.focus = false;
  wheel.handleWheeled(QPoint(100, 100), 0, 120);
  view.focus = true;
  wheel.handleWheeled(QPoint(100, 100), Qt::ShiftModifier, 120);
  EXPECT_NEAR(1.2, view.zoom(), 1e-9);

  // A followed robot keeps the centre fixed.
  view.setTrackingRobot(placePose(&map), 0);
  const QPointF centre = view.center();
  wheel.handleWheeled(QPoint(10, 10), 0, 120);
  EXPECT_NEAR(centre.x(), view.center().x(), 1e-6);
  EXPECT_NEAR(centre.y(), view.center().y(), 1e-6);
}

TEST(KxQMapViewNavigation, DragPansAndClickZoomsInsideTheView)
{
  KxQMap map;
  KxQMapViewWidget widget(&map, nullptr, "drag");
  widget.resize(200, 200);
  widget.show();
  widget.setZoomAndCenter(QPointF(0, 0), 0.5);
  KxQMapViewMousePanHandler pan(&widget, Qt::RightButton, 0);
  pan.connectToView(&widget);
  emit widget.mousePressed(QPoint(50, 50), 0, Qt::RightButton);
  emit widget.mouseMoved(QPoint(60, 50), 0, Qt::RightButton);
  emit widget.mouseReleased(QPoint(60, 50), 0, Qt::RightButton);
  emit widget.mouseMoved(QPoint(90, 50), 0, 0);
  EXPECT_NEAR(-20.0, widget.center().x(), 1e-6);
  EXPECT_NEAR(0.0, widget.center().y(), 1e-6);

  kxqtest::MessageCapture log;
  pan.handleMousePressed(&map, QPoint(1, 1), 0, Qt::RightButton);
  EXPECT_EQ(1, log.count("src == myView->toQObject()"));

  const int modifier = KxQEnv::getIt()->keyboardPrefs()->zoomState();
  KxQMapViewMouseZoomHandler zoom(&widget, true, Qt::LeftButton, Qt::RightButton);
  zoom.connectToView(&widget);
  widget.setZoomAndCenter(QPointF(0, 0), 0.5);
  emit widget.mousePressed(QPoint(100, 100), modifier, Qt::LeftButton);
  emit widget.mouseReleased(QPoint(500, 100), modifier, Qt::LeftButton);
  EXPECT_EQ(0.5, widget.zoom());
  emit widget.mousePressed(QPoint(100, 100), modifier, Qt::LeftButton);
  emit widget.mouseReleased(QPoint(100, 100), modifier, Qt::LeftButton);
  EXPECT_NEAR(0.5 * std::pow(1.1, 8), widget.zoom(), 1e-9);
}

TEST(KxQMapViewNavigation, ShowInitialWaitsForAViewLargerThanOneHundred)
{
  KxQMap map;
  FocusView small(&map, 99, 99, 1);
  const KxQDoubleRect rect(0, 0, 9999, 4999);
  KxQMapViewShowInitialHandler first(&small, rect, 1.0);
  first.handleShown();
  EXPECT_FALSE(first.isDone());
  EXPECT_EQ(1.0, small.zoom());

  FocusView large(&map, 200, 100, 1);
  KxQMapViewShowInitialHandler second(&large, rect, 1.0);
  second.handleShown();
  EXPECT_TRUE(second.isDone());
  EXPECT_NEAR(201.0 / 10000, large.zoom(), 1e-9);
  EXPECT_EQ(QPointF(5000, 2500), large.center());

  kxqtest::MessageCapture log;
  second.handleShown(&map);
  EXPECT_EQ(1, log.count("KxQMapViewShowInitialHandler installed on non-view widget"));
}

TEST(KxQMapViewNavigation, ItemFocusFollowsTheMouseWithoutModifiers)
{
  KxQMap map;
  KxQMapViewWidget widget(&map, nullptr, "focus");
  widget.resize(200, 200);
  widget.show();
  widget.setZoomAndCenter(QPointF(0, 0), 0.1);
  KxQMapPose *item = placePose(&map, true);
  KxQMapViewMouseItemFocusHandler focus(&widget);
  focus.handleMouseMoved(QPoint(100, 100), Qt::ShiftModifier, 0);
  EXPECT_EQ(nullptr, widget.focusItem());
  focus.handleMouseMoved(QPoint(100, 100), 0, 0);
  EXPECT_EQ(item, widget.focusItem());
  focus.handleMouseMoved(QPoint(5, 5), 0, 0);
  EXPECT_EQ(nullptr, widget.focusItem());
}

// ---------------------------------------------------------------- set item

namespace
{
class MarkHandler : public KxQMapViewMouseSetItemHandler
{
public:
  using KxQMapViewMouseSetItemHandler::KxQMapViewMouseSetItemHandler;
  bool completeMark(KxQMapItem *) override
  {
    ++completed;
    return true;
  }
  int completed = 0;
};
} // namespace

TEST(KxQMapViewMouseSetItemHandler, ReleaseOutsideCancelsBackInsideCompletes)
{
  KxQMap map;
  KxQMapViewWidget widget(&map, nullptr, "marks");
  widget.resize(200, 200);
  widget.show();
  widget.setZoomAndCenter(QPointF(0, 0), 0.1);
  auto *pose = new KxQPoseData(0, KxQPoseData::HEADING_OPTIONAL, false, &map);
  auto *look = new KxQMapItemUserPrefs(QString(), Qt::black, 100, false, &map);
  auto *mark = new KxQMapPose(pose, look, nullptr, 25);
  map.addItem(mark, 25);
  KxQMapItemEditorUserPrefs editor(look, false);
  editor.itemPrefs(1)->setColor(0, Qt::green);
  editor.itemPrefs(2)->setColor(0, Qt::red);
  KxQMapPoseUpdater updater(&map);
  updater.setItem(mark);
  updater.setEditorPrefs(&editor);
  MarkHandler handler(&widget, Qt::LeftButton, 0);
  handler.setUpdater(&updater);
  handler.connectToView(&widget);
  QSignalSpy completed(&handler, SIGNAL(markCompleted(bool)));

  // A different modifier does nothing; a release alone does nothing.
  emit widget.mousePressed(QPoint(100, 100), Qt::ShiftModifier, Qt::LeftButton);
  emit widget.mouseReleased(QPoint(100, 100), 0, Qt::LeftButton);
  EXPECT_FALSE(handler.isPlacing());
  EXPECT_EQ(0, completed.count());

  emit widget.mousePressed(QPoint(100, 100), 0, Qt::LeftButton);
  EXPECT_TRUE(handler.isPlacing());
  EXPECT_TRUE(mark->isVisible());
  EXPECT_EQ(QColor(Qt::green), mark->color());
  emit widget.mouseMoved(QPoint(300, 100), 0, Qt::LeftButton);
  EXPECT_EQ(QColor(Qt::red), mark->color());
  emit widget.mouseReleased(QPoint(300, 100), 0, Qt::LeftButton);
  ASSERT_EQ(1, completed.count());
  EXPECT_FALSE(completed.at(0).at(0).toBool());
  EXPECT_FALSE(mark->isVisible());
  EXPECT_EQ(0, handler.completed);

  emit widget.mousePressed(QPoint(100, 100), 0, Qt::LeftButton);
  emit widget.mouseMoved(QPoint(300, 100), 0, Qt::LeftButton);
  emit widget.mouseMoved(QPoint(150, 100), 0, Qt::LeftButton);
  EXPECT_EQ(QColor(Qt::green), mark->color());
  emit widget.mouseReleased(QPoint(150, 100), 0, Qt::LeftButton);
  emit widget.mouseReleased(QPoint(150, 100), 0, Qt::LeftButton);
  ASSERT_EQ(2, completed.count());
  EXPECT_TRUE(completed.at(1).at(0).toBool());
  EXPECT_EQ(1, handler.completed);
  EXPECT_EQ(QColor(Qt::black), mark->color());
  // Dragged 50 px to the right: the pose heads along +x.
  EXPECT_EQ(0.0, pose->heading());
  EXPECT_TRUE(pose->hasHeading());
}
