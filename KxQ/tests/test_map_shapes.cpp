// The shape items: pose glyphs, rectangle symbols and arrow areas, polygon
// and line items; their registration in the type lines.

#include "KxQMapLineTestUtil.h"
#include "KxQMapTestView.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQPolyData.h"
#include "KxQCore/KxQPolyPlusPoseData.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQCore/KxQRectData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapInfoBoundary.h"
#include "KxQMap/KxQMapInfoGoal.h"
#include "KxQMap/KxQMapInfoPoly.h"
#include "KxQMap/KxQMapInfoSector.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapLine.h"
#include "KxQMap/KxQMapPolyArrows.h"
#include "KxQMap/KxQMapPolyLine.h"
#include "KxQMap/KxQMapPolySpokes.h"
#include "KxQMap/KxQMapPolySpokesPlusPose.h"
#include "KxQMap/KxQMapPoseCart.h"
#include "KxQMap/KxQMapPoseCircle.h"
#include "KxQMap/KxQMapPoseCross.h"
#include "KxQMap/KxQMapPoseDockTarget.h"
#include "KxQMap/KxQMapPoseHBars.h"
#include "KxQMap/KxQMapPoseLite.h"
#include "KxQMap/KxQMapPoseT.h"
#include "KxQMap/KxQMapPoseTriangle.h"
#include "KxQMap/KxQMapPoseU.h"
#include "KxQMap/KxQMapPoseVBars.h"
#include "KxQMap/KxQMapPoseX.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapRectArrow.h"
#include "KxQMap/KxQMapRectDiamond.h"
#include "KxQMap/KxQMapRectDoor.h"
#include "KxQMap/KxQMapRectStar.h"
#include "KxQMap/KxQMapRectTwoWay.h"
#include "KxQRobot/KxQRobotData.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using kxqtest::ImageMapView;
using kxqtest::lineOf;
using kxqtest::Lines;
using kxqtest::MessageCapture;

namespace
{
const QColor MAIN(255, 0, 0);
const QColor SECOND(0, 255, 0);
const QColor THIRD(0, 0, 255);

KxQMapItemUserPrefs *threeColours(QObject *parent, int dimension = 400)
{
  const QColor colours[3] = {MAIN, SECOND, THIRD};
  return new KxQMapItemUserPrefs(QString(), colours, dimension, false, parent);
}

/// The sample of a shape drawn about the centre of a 60 x 60 image whose y
/// axis points up.
struct Sample
{
  explicit Sample(std::function<void(QPainter *)> draw) : image(60, 60, QImage::Format_ARGB32)
  {
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setWorldTransform(QTransform(1, 0, 0, -1, 30, 30));
    draw(&painter);
  }
  /// The pixel of a point (x, y up) relative to the centre.
  QColor at(int x, int y) const { return image.pixelColor(30 + x, 30 - y); }
  QImage image;
};
} // namespace

// ---------------------------------------------------------------- pose glyphs

TEST(KxQMapPoseShapes, GlyphsSimplifyAtTheirDetailSize)
{
  QObject owner;
  KxQMapItemUserPrefs *prefs = threeColours(&owner);
  struct Case
  {
    const char *name;
    std::function<KxQMapPose *()> make;
    int pixels;
    QPoint point;
    QColor expected;
  };
  auto make = [prefs](auto *tag)
  {
    using Item = std::remove_pointer_t<decltype(tag)>;
    return std::function<KxQMapPose *()>([prefs]()
                                         { return new Item(nullptr, prefs, nullptr, 10); });
  };
  const Case cases[] = {
      // At the detail size: a square in the small-size colour.
      {"Cross 9", make((KxQMapPoseCross *)nullptr), 9, {-3, -3}, MAIN},
      {"Cross 10", make((KxQMapPoseCross *)nullptr), 10, {-4, -4}, THIRD},
      {"Cross 40 bar", make((KxQMapPoseCross *)nullptr), 40, {0, 15}, MAIN},
      {"HBars 40 lower", make((KxQMapPoseHBars *)nullptr), 40, {0, -17}, MAIN},
      {"HBars 40 middle", make((KxQMapPoseHBars *)nullptr), 40, {0, 0}, THIRD},
      {"T 40 top", make((KxQMapPoseT *)nullptr), 40, {-15, 17}, MAIN},
      {"T 40 stem", make((KxQMapPoseT *)nullptr), 40, {0, -15}, MAIN},
      {"T 40 side", make((KxQMapPoseT *)nullptr), 40, {-15, -15}, THIRD},
      {"Triangle 40 base", make((KxQMapPoseTriangle *)nullptr), 40, {0, -15}, MAIN},
      {"Triangle 40 corner", make((KxQMapPoseTriangle *)nullptr), 40, {-16, 15}, THIRD},
      {"U 40 left", make((KxQMapPoseU *)nullptr), 40, {-17, 5}, MAIN},
      {"U 40 bottom", make((KxQMapPoseU *)nullptr), 40, {0, -17}, MAIN},
      {"U 40 inside", make((KxQMapPoseU *)nullptr), 40, {0, 10}, THIRD},
      {"VBars 40 right", make((KxQMapPoseVBars *)nullptr), 40, {17, 0}, MAIN},
      {"VBars 40 middle", make((KxQMapPoseVBars *)nullptr), 40, {0, -17}, THIRD},
      {"X 5", make((KxQMapPoseX *)nullptr), 5, {0, 0}, THIRD},
      {"X 6 fill", make((KxQMapPoseX *)nullptr), 6, {0, 2}, MAIN},
      {"X 40 diagonal", make((KxQMapPoseX *)nullptr), 40, {10, 10}, THIRD},
      {"X 40 fill", make((KxQMapPoseX *)nullptr), 40, {0, 12}, MAIN},
      {"Circle 5", make((KxQMapPoseCircle *)nullptr), 5, {0, 0}, THIRD},
      {"Circle 40 centre", make((KxQMapPoseCircle *)nullptr), 40, {0, 0}, THIRD},
      {"Circle 40 corner", make((KxQMapPoseCircle *)nullptr), 40, {-18, -18}, MAIN},
  };
  for (const Case &c : cases)
  {
    std::unique_ptr<KxQMapPose> item(c.make());
    const Sample sample([&](QPainter *p)
                        { item->drawShape(QPointF(0, 0), c.pixels, c.pixels, p, 2, 0x40); });
    EXPECT_EQ(c.expected, sample.at(c.point.x(), c.point.y())) << c.name;
  }
}

TEST(KxQMapPoseShapes, CartAndDockTargetTurnWithTheHeading)
{
  QObject owner;
  KxQMapItemUserPrefs *prefs = threeColours(&owner);
  auto *pose = new KxQPoseData(0, KxQPoseData::HEADING_OPTIONAL, false, &owner);
  pose->setPose(0, 0, 0);
  pose->setInitialized(true);
  KxQMapPoseDockTarget dock(pose, prefs, nullptr, 10);
  // The notch is cut from the front (+x) to the centre: white in detail,
  // filled when small.
  const Sample notched(
      [&](QPainter *p) {
        dock.drawOrientedGlyph(nullptr, {0, 0}, 48, 48, p, 2, 0);
      });
  EXPECT_EQ(QColor(Qt::white), notched.at(6, 0));
  EXPECT_EQ(MAIN, notched.at(-6, 0));
  const Sample plain([&](QPainter *p) { dock.drawOrientedGlyph(nullptr, {0, 0}, 9, 9, p, 2, 0); });
  EXPECT_EQ(MAIN, plain.at(1, 0));
  // Turned by 90 degrees the notch faces +y.
  pose->setPose(0, 0, 90);
  dock.updateFromSubject();
  const Sample turned(
      [&](QPainter *p) {
        dock.drawOrientedGlyph(nullptr, {0, 0}, 48, 48, p, 2, 0);
      });
  EXPECT_EQ(QColor(Qt::white), turned.at(0, 6));
  EXPECT_EQ(MAIN, turned.at(0, -6));

  KxQMapPoseCart cart(pose, prefs, nullptr, 10);
  EXPECT_FALSE(KxQMapPoseCart(nullptr, nullptr, nullptr, 10).isNameShown());
  const Sample small([&](QPainter *p) { cart.drawOrientedGlyph(nullptr, {0, 0}, 6, 6, p, 2, 0); });
  EXPECT_EQ(MAIN, small.at(0, 0));
  const Sample large(
      [&](QPainter *p) {
        cart.drawOrientedGlyph(nullptr, {0, 0}, 30, 30, p, 2, 0);
      });
  // The body is washed with the translucent accent colour (the third).
  const QColor body = large.at(0, 0);
  EXPECT_EQ(191, body.red());
  EXPECT_EQ(64, body.blue());
}

TEST(KxQMapPoseShapes, LiteAndCloneRules)
{
  QObject owner;
  KxQMapItemUserPrefs *prefs = threeColours(&owner);
  KxQMapPoseLite lite(nullptr, prefs, nullptr, 10);
  MessageCapture log;
  lite.setNameShown(false);
  EXPECT_EQ(0, log.count("not supported"));
  lite.setNameShown(true);
  EXPECT_EQ(1, log.count("KxQMapPoseLite::setNameVisible() isVisible not supported"));
  EXPECT_FALSE(lite.isNameShown());
  EXPECT_TRUE(lite.isToolTipShown());
  EXPECT_FALSE(lite.isRaisedWhenActive());

  auto *rect = new KxQRectData();
  rect->setParent(&owner);
  EXPECT_EQ(nullptr, lite.clone(rect));
  EXPECT_EQ(1, log.count("KxQMapPose::clone() given subject was not pose data"));
  KxQMapPoseCross cross(nullptr, prefs, nullptr, 10);
  std::unique_ptr<KxQMapCoordItem> copy(cross.clone(rect));
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(nullptr, copy->subject());
  EXPECT_EQ(QStringLiteral("Cross"), copy->shapeId());
}

// ---------------------------------------------------------------- rect symbols

namespace
{
/// A rectangle subject of local size w x h at the origin, turned by
/// rotation degrees.
KxQRectData *rectOf(QObject *owner, int w, int h, double rotation = 0)
{
  auto *rect = new KxQRectData();
  rect->setParent(owner);
  rect->setRect(QPoint(0, 0), QPoint(w - 1, h - 1), rotation);
  rect->setInitialized(true);
  return rect;
}
} // namespace

TEST(KxQMapRectSymbols, ArrowGeometryAndSizes)
{
  QObject owner;
  KxQMapItemUserPrefs *prefs = threeColours(&owner);
  KxQMapRectArrow arrow(rectOf(&owner, 1000, 200), prefs, nullptr, -90, 1, true);
  // A long band: the arrow is 1.5 times as long as the band is high.
  const QPolygonF head = arrow.arrowPolygon(KxQDoubleRect(0, 0, 99, 19), false, true);
  EXPECT_EQ(QPolygonF(QVector<QPointF>{QPointF(20, 0), QPointF(30, 10), QPointF(20, 20)}), head);
  const QPolygonF full = arrow.arrowPolygon(KxQDoubleRect(0, 0, 99, 19), true, true);
  EXPECT_EQ(8, full.size());
  EXPECT_EQ(QPointF(0, 13), full.at(4));
  const QPolygonF back = arrow.arrowPolygon(KxQDoubleRect(0, 0, 99, 19), false, false);
  EXPECT_EQ(QPointF(-30, -10), back.at(1));

  struct Case
  {
    int pixels;
    bool full;
    bool heads;
  };
  // Wider than tall: full arrows from 22 pixels, heads from 7 to 21.
  for (const Case &c :
       {Case{22, true, false}, Case{21, false, true}, Case{7, false, true}, Case{6, false, false}})
  {
    EXPECT_EQ(c.full, arrow.isPathVisible(0, c.pixels, 1)) << c.pixels;
    EXPECT_EQ(c.heads, arrow.isPathVisible(1, c.pixels, 1)) << c.pixels;
  }
  KxQMapRectArrow tall(rectOf(&owner, 200, 1000), prefs, nullptr, -90, 1, true);
  EXPECT_TRUE(tall.isPathVisible(0, 11, 1));
  EXPECT_TRUE(tall.isPathVisible(1, 4, 1));
  EXPECT_FALSE(tall.isPathVisible(1, 3, 1));

  // A new main colour makes new gradients with it at alpha 140.
  arrow.setColor(Qt::yellow);
  EXPECT_EQ(QColor(255, 255, 0, 140), arrow.gradientColor());
  std::unique_ptr<KxQMapCoordItem> backCopy(
      KxQMapRectArrow(nullptr, prefs, nullptr, -90, 0, false).clone(rectOf(&owner, 10, 10)));
  EXPECT_EQ(QStringLiteral("BackArrow"), backCopy->shapeId());
}

TEST(KxQMapRectSymbols, TwoWayCentreLineAndPatternCopies)
{
  QObject owner;
  KxQMapItemUserPrefs *prefs = threeColours(&owner);
  KxQMapRectTwoWay twoWay(rectOf(&owner, 1000, 300), prefs, nullptr, -90, 1, true);
  const QList<QPainterPath> paths = twoWay.localPaths();
  ASSERT_EQ(5, paths.size());
  EXPECT_EQ(4, twoWay.separatorIndex());
  EXPECT_TRUE(twoWay.isPathVisible(4, 1, 1));
  const QRectF line = paths.at(4).boundingRect();
  EXPECT_EQ(6.0, line.left());
  EXPECT_EQ(999.0 - 6, line.right());
  // Driving on the right the forward arrows keep to the low-y lane.
  EXPECT_LT(paths.at(0).boundingRect().center().y(), paths.at(2).boundingRect().center().y());

  // A band three times as long as high holds two diamonds, centred.
  KxQMapRectDiamond diamonds(rectOf(&owner, 300, 100), prefs, nullptr, -90, true);
  const QPainterPath row = diamonds.localPaths().value(0);
  EXPECT_EQ(2, row.toSubpathPolygons().size());
  const QRectF b = row.boundingRect();
  EXPECT_NEAR(b.left(), 299 - b.right(), 1.5);
  KxQMapRectDiamond one(rectOf(&owner, 100, 100), prefs, nullptr, -90, true);
  EXPECT_EQ(1, one.localPaths().value(0).toSubpathPolygons().size());
  // A filled star fills its centre too.
  KxQMapRectStar star(rectOf(&owner, 100, 100), prefs, nullptr, -90, true);
  EXPECT_TRUE(star.localPaths().value(0).contains(QPointF(50, 50)));
}

TEST(KxQMapRectSymbols, DoorLeafOpensAsFarAsFits)
{
  QObject owner;
  KxQMapItemUserPrefs *prefs = threeColours(&owner);
  struct Case
  {
    int w, h;
    double angle; // 0: no leaf
  };
  for (const Case &c : {Case{1000, 2000, 30}, Case{400, 2000, 12.65625}, Case{50, 2000, 0}})
  {
    KxQMapRectDoor door(rectOf(&owner, c.w, c.h), prefs, nullptr, -90);
    const QList<QPainterPath> paths = door.localPaths();
    ASSERT_EQ(2, paths.size());
    if (c.angle == 0)
    {
      EXPECT_TRUE(paths.at(1).isEmpty()) << c.w;
      EXPECT_EQ(2, paths.at(0).toSubpathPolygons().size()) << c.w;
      continue;
    }
    const double g = c.h < 2 * c.w ? c.h * 0.125 : c.w * 0.25;
    Q_UNUSED(g);
    const QPointF hinge(c.w * 0.125, (c.h - 1) - c.h * 0.25);
    const QPointF end = paths.at(1).currentPosition();
    const double opened =
        90 - std::atan2(hinge.y() - end.y(), end.x() - hinge.x()) / 0.017453292519444445;
    EXPECT_NEAR(c.angle, opened, 0.05) << c.w; // the arc is a curve approximation
  }
  // The arc shows from 10 pixels, the jambs from 4.
  KxQMapRectDoor door(rectOf(&owner, 1000, 2000), prefs, nullptr, -90);
  EXPECT_FALSE(door.isPathVisible(0, 3, 1));
  EXPECT_TRUE(door.isPathVisible(0, 4, 1));
  EXPECT_FALSE(door.isPathVisible(1, 9, 1));
  EXPECT_TRUE(door.isPathVisible(1, 10, 1));
}

TEST(KxQMapRectSymbols, PatternsDrawFromSixPixels)
{
  auto data = std::make_unique<KxQMapData>(QStringLiteral("rects"), nullptr);
  {
    KxQMap map(data.get());
    KxQMapItemUserPrefs *prefs = threeColours(&map, 0);
    auto *item = new KxQMapRectDiamond(rectOf(&map, 1000, 1000), prefs, nullptr, -90, true);
    map.addItem(item, -90);
    item->show();
    struct Case
    {
      double zoom;
      QColor centre;
    };
    // 5 pixels: the fill alone (solid main colour); 60 pixels: the diamond.
    for (const Case &c : {Case{0.005, MAIN}, Case{0.06, SECOND}})
    {
      ImageMapView view(&map, 100, 100, c.zoom);
      view.setZoomAndCenter(QPointF(500, 500), c.zoom);
      view.render();
      EXPECT_EQ(c.centre, view.pixelAt(500, 500)) << c.zoom;
    }
  }
  data.reset();
  kxqtest::flushEvents();
}

// ---------------------------------------------------------------- polygons

TEST(KxQMapPolyShapes, ArrowsPointAtTheirTarget)
{
  const QPolygon arrow = KxQMapPolyArrows::arrowAt(QPoint(100, 0), QPointF(0, 0), 10);
  EXPECT_EQ(QPoint(100, 0), arrow.at(0));
  EXPECT_EQ(QPoint(110, 2), arrow.at(1));
  EXPECT_EQ(QPoint(110, -2), arrow.at(2));
  // A point on the target gives a degenerate arrow, not a division by 0.
  const QPolygon still = KxQMapPolyArrows::arrowAt(QPoint(5, 5), QPointF(5, 5), 10);
  EXPECT_EQ(QPoint(5, 5), still.at(1));
}

TEST(KxQMapPolyShapes, SpokesShowOnlyTheVisibleOnesAndLinesMatchSpokes)
{
  auto data = std::make_unique<KxQMapData>(QStringLiteral("spokes"), nullptr);
  {
    KxQMap map(data.get());
    KxQMapItemUserPrefs *prefs = threeColours(&map, 200);
    auto *subject = new KxQPolyPlusPoseData(0, &map);
    subject->setPose(KxPose(0, 0, 0));
    subject->setPoints({QPoint(3000, 0), QPoint(0, 3000), QPoint(-3000, 0)});
    subject->setInitialized(true);
    auto *item = new KxQMapPolySpokesPlusPose(subject, prefs, nullptr, 5);
    map.addItem(item, 5);
    item->show();
    ImageMapView view(&map, 100, 100, 0.01);
    view.render();
    EXPECT_EQ(MAIN, view.pixelAt(2000, 0));
    EXPECT_EQ(MAIN, view.pixelAt(-2000, 0));
    item->setAllIndexesVisible(false);
    item->setIndexVisible(2, true);
    view.render();
    EXPECT_EQ(QColor(Qt::white), view.pixelAt(2000, 0));
    EXPECT_EQ(MAIN, view.pixelAt(-2000, 0));
    MessageCapture log;
    item->setIndexVisible(3, true);
    EXPECT_EQ(1, log.count("KxQMapPolySpokesPlusPose::setIndexVisible()"));

    auto *poly = new KxQPolyData(0, &map);
    poly->setPoints({QPoint(-3000, -3000), QPoint(3000, 3000), QPoint(3000, -3000)});
    poly->setInitialized(true);
    map.removeItem(item, true);
    auto *line = new KxQMapPolyLine(poly, prefs, nullptr, 5);
    map.addItem(line, 5);
    line->show();
    const QImage lineImage = view.render();
    map.removeItem(line, true);
    auto *spokes = new KxQMapPolySpokes(poly, prefs, nullptr, 5);
    map.addItem(spokes, 5);
    spokes->show();
    EXPECT_EQ(lineImage, view.render());
  }
  data.reset();
  kxqtest::flushEvents();
}

TEST(KxQMapPolyShapes, PathStartsAtItsRobotUntilTheRobotItemIsGone)
{
  auto data = std::make_unique<KxQMapData>(QStringLiteral("path"), nullptr);
  {
    KxQMap map(data.get());
    KxQMapItemUserPrefs *prefs = threeColours(&map, 1);
    auto *robot = new KxQRobotData(7, nullptr);
    robot->setParent(&map);
    robot->setPoint(-3000, 0);
    robot->setInitialized(true);
    auto *robotItem = new KxQMapPose(robot, nullptr, nullptr, 5);
    robotItem->setPerViewVisible(true);
    map.addItem(robotItem, 5);
    auto *path = new KxQPolyData(7, &map);
    path->setPoints({QPoint(3000, 0), QPoint(3000, 3000)});
    path->setInitialized(true);
    auto *line = new KxQMapPolyLine(path, prefs, nullptr, 35);
    line->setStartAtRobot(true);
    map.addItem(line, 35);
    line->show();
    ImageMapView view(&map, 100, 100, 0.01);
    view.render();
    EXPECT_EQ(MAIN, view.pixelAt(0, 0));
    // The scene deletes the robot item: the path no longer starts at it.
    map.removeItem(robotItem, true);
    kxqtest::flushEvents();
    view.render();
    EXPECT_EQ(QColor(Qt::white), view.pixelAt(0, 0));
    EXPECT_EQ(MAIN, view.pixelAt(3000, 1500));
  }
  data.reset();
  kxqtest::flushEvents();
}

// ---------------------------------------------------------------- registration

TEST(KxQMapShapes, EveryShapeIdRegistersAndWritesBack)
{
  struct Family
  {
    std::function<KxQMapInfo *(KxQMapData *)> make;
    const char *keyword;
    QStringList shapes;
    const char *plain;
  };
  const Family families[] = {
      {[](KxQMapData *m) { return new KxQMapInfoGoal(m, "GoalType", "MapInfo"); },
       "GoalType",
       {"VantorCart", "Cross", "VantorDockTarget", "HBars", "Lite", "RepeatableLabel", "T",
        "Triangle", "U", "VBars", "X", "Label"},
       "Plain"},
      {[](KxQMapData *m) { return new KxQMapInfoBoundary(m, "BoundaryType", "MapInfo"); },
       "BoundaryType",
       {"Measure", "Dash"},
       "Plain"},
      {[](KxQMapData *m) { return new KxQMapInfoSector(m, "SectorType", "MapInfo"); },
       "SectorType",
       {"Dash",
        "FillArrow",
        "Arrow",
        "GradArrow",
        "Door",
        "Elevator",
        "Stairs",
        "FillCircle",
        "Circle",
        "FillCross",
        "Cross",
        "FillDiamond",
        "Diamond",
        "FillOctagon",
        "Octagon",
        "FillPrefWayDriveOnRight",
        "FillPrefWayDriveOnLeft",
        "PrefWayDriveOnRight",
        "PrefWayDriveOnLeft",
        "GradPrefWayDriveOnRight",
        "GradPrefWayDriveOnLeft",
        "FillStar",
        "Star",
        "FillTriangle",
        "Triangle",
        "FillTwoWayDriveOnRight",
        "FillTwoWayDriveOnLeft",
        "TwoWayDriveOnRight",
        "TwoWayDriveOnLeft",
        "GradTwoWayDriveOnRight",
        "GradTwoWayDriveOnLeft"},
       "Plain"},
      {[](KxQMapData *m)
       { return new KxQMapInfoPoly("PolyPoints", m, "PolyPointsType", "MapInfo"); },
       "PolyPointsType",
       {"polyDots", "polyPoints", "polySegments", "polySpokes"},
       "polyLine"},
  };
  for (const Family &family : families)
    for (const QString &shape : family.shapes)
    {
      SCOPED_TRACE(shape.toStdString());
      auto map = std::make_unique<KxQMapData>(QString(), nullptr);
      std::unique_ptr<KxQMapInfo> info(family.make(map.get()));
      const std::string line = std::string(family.keyword) + " Name=T Shape=" + shape.toStdString();
      MessageCapture log;
      ASSERT_EQ(1, info->process(lineOf(QString::fromStdString(line)).get()));
      EXPECT_EQ(0, log.count("unrecognized shape"));
      auto *item = qobject_cast<KxQMapCoordItem *>(map->prototypeMgr()->itemPrototype("T"));
      ASSERT_NE(nullptr, item);
      EXPECT_EQ(shape, item->realMapItem()->shapeId());
      Lines lines;
      ASSERT_EQ(1, info->addArgBuilder(&lines.lines, QStringLiteral("T")));
      EXPECT_TRUE(lines.texts().value(0).contains("\"Shape=" + shape + "\""))
          << lines.texts().value(0).toStdString();
      Q_UNUSED(family.plain);
      info.reset();
      map.reset();
      kxqtest::flushEvents();
    }
}
