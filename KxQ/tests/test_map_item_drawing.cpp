// How the coordinate items draw and answer hit tests: pose glyph, heading
// and label, rectangle fills, polygon segments, groups, the default
// prototypes' item classes and the snapping updater.

#include "KxQMapTestView.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQLineData.h"
#include "KxQCore/KxQPolyData.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQCore/KxQRectData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItemUpdater.h"
#include "KxQMap/KxQMapDataLine.h"
#include "KxQMap/KxQMapDefaultPrototypesMap.h"
#include "KxQMap/KxQMapGoal.h"
#include "KxQMap/KxQMapGroup.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapLine.h"
#include "KxQMap/KxQMapLineUpdater.h"
#include "KxQMap/KxQMapPolySegments.h"
#include "KxQMap/KxQMapPoseUpdater.h"
#include "KxQMap/KxQMapPose.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapRect.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainterPath>

#include <cmath>
#include <memory>
#include <set>

using kxqtest::flushEvents;
using kxqtest::ImageMapView;
using kxqtest::inkAdded;
using kxqtest::MessageCapture;

namespace
{
KxQPoseData *newPose(QObject *owner, int x, int y, const QString &tag = QString())
{
  auto *pose = new KxQPoseData(0, KxQPoseData::HEADING_REQUIRED, false);
  pose->setParent(owner);
  pose->setPoint(x, y);
  pose->setHeading(0);
  if (!tag.isEmpty())
    pose->setTag(tag);
  pose->setInitialized(true);
  return pose;
}

template <class Item>
Item *place(KxQMap &scene, Item *item, int layer = 10)
{
  scene.addItem(item, layer);
  item->setVisible(true);
  return item;
}

/// The distinct colours of a block of pixels round a map point.
std::set<QRgb> colorsAround(ImageMapView &view, double x, double y, int half = 6)
{
  std::set<QRgb> colors;
  const QPoint c = view.mapPointToScreen(QPointF(x, y)).toPoint();
  for (int dy = -half; dy <= half; ++dy)
    for (int dx = -half; dx <= half; ++dx)
      colors.insert(view.myImage.pixel(c.x() + dx, c.y() + dy));
  return colors;
}

bool nearColour(QRgb pixel, const QColor &expected, int tolerance = 3)
{
  const QColor c(pixel);
  return std::abs(c.red() - expected.red()) <= tolerance &&
         std::abs(c.green() - expected.green()) <= tolerance &&
         std::abs(c.blue() - expected.blue()) <= tolerance;
}
} // namespace

TEST(KxQMapPose, HeadingMarkNeedsTenPixelsExceptAtLevelOne)
{
  struct Case
  {
    double glyphPixels;
    int level;
    bool drawn;
  };
  const Case cases[] = {{10, 2, true}, {9, 2, false}, {9, 1, true}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.glyphPixels << " px at level " << c.level);
    KxQMap scene;
    KxQMapItemUserPrefs prefs(QString(), Qt::blue, Qt::red, 400, false);
    ImageMapView view(&scene, 60, 60, c.glyphPixels / 400);
    place(scene, new KxQMapPose(newPose(&scene, 0, 0), &prefs, nullptr, 10));
    flushEvents();
    view.render(c.level);
    EXPECT_EQ(c.drawn, view.countNear(Qt::red) > 0);
    EXPECT_GT(view.countNear(Qt::blue), 0);
  }
}

TEST(KxQMapPose, LabelHitTestsUseTheScreenRectangleInARotatedView)
{
  KxQMap scene;
  KxQMapItemUserPrefs prefs(QString(), Qt::blue, Qt::red, 400, false);
  ImageMapView view(&scene, 400, 400, 0.1);
  view.setUserRotation(30);
  auto *pose = place(scene, new KxQMapPose(newPose(&scene, 0, 0, "Hello"), &prefs, nullptr, 10));
  flushEvents();
  view.render();
  pose->boundingRect(&view);
  ASSERT_TRUE(pose->isLabelDrawn());
  EXPECT_TRUE(pose->isLabelScreenRectUsed());

  const KxQDoubleRect label = pose->labelScreenRect();
  const QPointF inLabel =
      view.screenPointToMap(QPointF((label.minX + label.maxX) / 2, (label.minY + label.maxY) / 2));
  const KxQDoubleRect probe(inLabel.x() - 1, inLabel.y() - 1, inLabel.x() + 1, inLabel.y() + 1);
  ASSERT_FALSE(pose->glyphRect().intersects(probe));
  EXPECT_TRUE(pose->intersects(probe, &view, false));
  // The same spot mirrored through the pose is empty.
  const KxQDoubleRect mirrored(-inLabel.x() - 1, -inLabel.y() - 1, -inLabel.x() + 1,
                               -inLabel.y() + 1);
  EXPECT_FALSE(pose->intersects(mirrored, &view, false));
}

// A scalable label drawn through the map's transform is hit where its text
// is, far in and at a room's zoom: a part of the view drawn alone (a strip a
// pan uncovers) draws every pose whose text reaches into it, and the pointer
// finds the pose over its text. Light and plain text both.
TEST(KxQMapPose, AScalableLabelIsHitWhereItsTextIsDrawn)
{
  KxQMap scene;
  KxQMapItemUserPrefs prefs(QString(), Qt::blue, Qt::red, 400, false);
  ASSERT_TRUE(prefs.isScalable());
  auto *pose =
      place(scene, new KxQMapPose(newPose(&scene, 0, 0, "Hello yonder"), &prefs, nullptr, 10));
  flushEvents();
  for (const double zoom : {1.28, 0.17})
    for (const int hint : {0, 1})
    {
      SCOPED_TRACE(testing::Message() << zoom << " hint " << hint);
      ImageMapView view(&scene, 1600, 1200, zoom);
      view.setRenderHint(hint);
      view.setZoomAndCenter(QPointF(-200, 350), zoom);
      const QImage image = view.render();
      ASSERT_TRUE(pose->isLabelDrawn());
      const QRect glyph =
          view.mapRectToScreen(pose->glyphRect()).toRect().normalized().adjusted(-2, -2, 2, 2);
      int ink = 0;
      int missed = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
          if (image.pixel(x, y) == qRgb(255, 255, 255) || glyph.contains(x, y))
            continue;
          ++ink;
          const KxQDoubleRect probe = view.screenRectToMap(KxQDoubleRect(x, y, x + 1, y + 1));
          missed += !pose->intersects(probe, &view, false);
        }
      EXPECT_GT(ink, 100);
      EXPECT_EQ(0, missed);
    }
}

// Labels are measured once per font and text; every pose gets the
// rectangle of the text's outlines as the font lays them out, whichever pose
// measured it first.
TEST(KxQMapPose, LabelRectanglesFollowTheFontsMetrics)
{
  KxQMap scene;
  KxQMapItemUserPrefs prefs(QString(), Qt::blue, Qt::red, 400, false);
  QFont big = prefs.font();
  big.setPointSize(big.pointSize() * 3);
  const auto expectRect = [](KxQMapPose *pose, const QFont &font)
  {
    QPainterPath outline;
    outline.addText(0, 0, font, pose->label());
    // A fixed-size label is a tenth wider, its text's box rounded outward to
    // whole pixels.
    const double width = outline.boundingRect().width() * 1.1;
    const KxQDoubleRect label = pose->labelRect();
    EXPECT_NEAR(width, label.maxX - label.minX, 3);
    const QFontMetrics metrics(font);
    EXPECT_EQ(metrics.boundingRect(pose->label()).height() + 2 * metrics.leading(),
              label.maxY - label.minY);
  };
  struct Case
  {
    const char *text;
    bool isBig;
  };
  const Case cases[] = {{"Goal7", false}, {"Goal7", false}, {"Wide label", false},
                        {"Tower", false}, {"Goal7", true},  {"Wide label", true}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.text << (c.isBig ? " big" : ""));
    prefs.setFont(c.isBig ? big : QFont(), false);
    auto *pose = place(scene, new KxQMapPose(newPose(&scene, 0, 0, c.text), &prefs, nullptr, 10));
    flushEvents();
    expectRect(pose, prefs.font());
    // A clone measures the same text alike.
    std::unique_ptr<KxQMapCoordItem> copy(pose->clone(nullptr));
    auto *copyPose = dynamic_cast<KxQMapPose *>(copy.get());
    ASSERT_NE(nullptr, copyPose);
    flushEvents();
    expectRect(copyPose, prefs.font());
  }
}

// A label is measured with its text shaped once: its box is the one the
// metrics' box and the shaped advance give (the box's top and height, the
// first glyph's bearing, the advance less the last one's bearing), for
// plain ASCII texts (glyphs reaching past the line, kerned pairs, spaces)
// and for the others alike, in several faces and sizes.
namespace
{
/// A pose whose label's bearing the test reads.
class BearingPose : public KxQMapPose
{
public:
  using KxQMapPose::KxQMapPose;
  using KxQMapPose::labelBearing;
};
} // namespace

TEST(KxQMapPose, ALabelIsMeasuredAsItsShapedText)
{
  const QString texts[] = {QStringLiteral("G49999"),
                           QStringLiteral("AVAVA Tower"),
                           QStringLiteral("a_b|c"),
                           QStringLiteral("gjpqy ~"),
                           QStringLiteral("office fl"),
                           QStringLiteral("  x "),
                           QStringLiteral("   "),
                           QStringLiteral("."),
                           QString::fromUtf8("\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1 7"),
                           QString::fromUtf8("e\xcc\x81t\xc3\xa9"),
                           QString::fromUtf8("\xe5\x80\x89\xe5\xba\xab 3"),
                           QString::fromUtf8("\xf0\x9f\x94\x8b dock")};
  QFont bigBold;
  bigBold.setPointSize(31);
  bigBold.setBold(true);
  QFont serif(QStringLiteral("DejaVu Serif"), 9);
  QFont mono(QStringLiteral("DejaVu Sans Mono"), 20);
  KxQMap scene;
  for (const QFont &font : {QFont(), bigBold, serif, mono})
  {
    KxQMapItemUserPrefs prefs(QString(), Qt::blue, Qt::red, 400, false);
    prefs.setFont(font, false);
    const QFontMetrics metrics(prefs.font());
    const QFontMetricsF exact(prefs.font());
    for (const QString &text : texts)
    {
      SCOPED_TRACE(testing::Message()
                   << text.toStdString() << " in " << prefs.font().toString().toStdString());
      QRect expected = metrics.boundingRect(text);
      const double left = exact.leftBearing(text.front());
      const double right = exact.horizontalAdvance(text) - exact.rightBearing(text.back());
      if (left < right)
      {
        expected.moveLeft(int(std::floor(left)));
        expected.setWidth(int(std::ceil(right)) - expected.left());
      }
      auto *pose = place(scene, new BearingPose(newPose(&scene, 0, 0, text), &prefs, nullptr, 10));
      flushEvents();
      const KxQDoubleRect label = pose->labelRect();
      EXPECT_EQ(expected.left(), pose->labelBearing());
      // A fixed-size label is a tenth wider and a leading taller each side.
      EXPECT_EQ(int(expected.width() * 1.1), label.maxX - label.minX);
      EXPECT_EQ(expected.height() + 2 * metrics.leading(), label.maxY - label.minY);
    }
  }
}

// The label's ink fills its rectangle, whatever the first glyph's bearing,
// the font's kerning or its rounding of advances: none reaches past the right
// edge, where a cache or clip would cut it, nor stops short of it.
TEST(KxQMapPose, LabelInkFillsTheLabelRectangle)
{
  // "Tower" and "AVA" kern tighter than their glyphs' advances, "rrrrrrrrrr"
  // wider in some serif faces.
  for (const char *text : {"127.0.0.1:36389", "Shelf", "Tower", "AVA", "rrrrrrrrrr"})
    for (int hint : {0x01, 0})
      for (double zoom : {0.15, 0.3})
      {
        SCOPED_TRACE(testing::Message() << text << " hint " << hint << " zoom " << zoom);
        KxQMap scene;
        KxQMapItemUserPrefs prefs(QString(), Qt::blue, Qt::red, 400, false);
        // Tall enough for the anti-aliased text, drawn above its rectangle.
        ImageMapView view(&scene, 1200, 800, zoom);
        view.setRenderHint(hint);
        auto *pose = place(scene, new KxQMapPose(newPose(&scene, 0, 0, text), &prefs, nullptr, 10));
        flushEvents();
        const KxQDoubleRect label = pose->labelRect();
        view.setZoomAndCenter(QPointF((label.minX + label.maxX) / 2, (label.minY + label.maxY) / 2),
                              zoom);
        const QImage with = view.render();
        ASSERT_TRUE(pose->isLabelDrawn());
        pose->setNameShown(false);
        const QImage without = view.render();
        const QRect ink = inkAdded(with, without);
        ASSERT_FALSE(ink.isNull());
        ASSERT_GT(ink.top(), 0); // the whole text in the image
        const KxQDoubleRect screen = view.mapRectToScreen(label);
        EXPECT_NEAR(screen.minX, ink.left(), 2);
        EXPECT_NEAR(screen.maxX, ink.right() + 1, 2);
        // As wide as the text's outlines in the font drawn: no glyph cut.
        QPainterPath outline;
        outline.addText(0, 0, pose->labelFont(), text);
        EXPECT_NEAR(outline.boundingRect().width() * zoom, ink.width(), 2);
      }
}

TEST(KxQMapPose, CloneRefusesALineSubject)
{
  KxQMap scene;
  KxQMapItemUserPrefs prefs(QString(), Qt::blue, 400, false);
  KxQMapPose prototype(newPose(&scene, 0, 0), &prefs, nullptr, 10);
  KxQLineData line;
  MessageCapture log;
  EXPECT_EQ(nullptr, prototype.clone(&line));
  EXPECT_TRUE(log.contains("KxQMapPose::clone() given subject was not pose data"));
  std::unique_ptr<KxQMapCoordItem> copy(prototype.clone(newPose(&scene, 5, 5)));
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(10, copy->layerId());
}

TEST(KxQMapRect, PatternedFillFollowsTheRenderHint)
{
  const QColor area(200, 0, 0);
  struct Case
  {
    int hint;
    QColor background;
    QColor expected; // invalid: the pattern shows
  };
  const Case cases[] = {
      {0x10, Qt::black, QColor(110, 0, 0)},     // translucent
      {0x08, Qt::black, QColor(225, 115, 115)}, // translucent over white
      {0x20, Qt::white, area.lighter(150)},
      {0, Qt::white, QColor()},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.hint);
    KxQMap scene;
    KxQMapItemUserPrefs prefs(QString(), area, 0, false);
    prefs.setBrushStyle(Qt::DiagCrossPattern);
    ImageMapView view(&scene, 100, 100, 0.05);
    view.setRenderHint(c.hint);
    auto *rect = new KxQRectData();
    rect->setParent(&scene);
    rect->setCornerPoints(QPoint(-500, -500), QPoint(500, 500));
    rect->setInitialized(true);
    place(scene, new KxQMapRect(rect, &prefs, nullptr, -80), -80);
    flushEvents();
    view.render(2, c.background);
    const std::set<QRgb> colors = colorsAround(view, 0, 0);
    if (c.expected.isValid())
    {
      ASSERT_EQ(1u, colors.size());
      EXPECT_TRUE(nearColour(*colors.begin(), c.expected))
          << QColor(*colors.begin()).name().toStdString();
    }
    else
      EXPECT_GT(colors.size(), 1u);
  }
}

TEST(KxQMapPolySegments, FivePointsGiveTwoSegments)
{
  KxQMap scene;
  KxQMapItemUserPrefs prefs(QString(), Qt::blue, 2, false);
  ImageMapView view(&scene, 200, 200, 0.1);
  auto *poly = new KxQPolyData();
  poly->setParent(&scene);
  poly->setPoints(
      {QPoint(-800, 0), QPoint(-400, 0), QPoint(0, 400), QPoint(400, 400), QPoint(800, -400)});
  poly->setInitialized(true);
  place(scene, new KxQMapPolySegments(poly, &prefs, nullptr, 5), 5);
  flushEvents();
  view.render();
  EXPECT_EQ(QColor(Qt::blue), view.pixelAt(-600, 0));
  EXPECT_EQ(QColor(Qt::blue), view.pixelAt(200, 400));
  EXPECT_EQ(QColor(Qt::white), view.pixelAt(-200, 200)); // points 2-3 unpaired
  EXPECT_EQ(QColor(Qt::white), view.pixelAt(600, 0));    // point 5 alone
}

namespace
{
class TestGroup : public KxQMapGroup
{
public:
  TestGroup() : KxQMapGroup(nullptr, nullptr, nullptr, 10) { myIsMembersBuilt = true; }
  void adopt(KxQMapItem *item)
  {
    myMembers.append(item);
    item->setGroupItem(this);
  }
};
} // namespace

TEST(KxQMapGroup, SelectingAGroupDeselectsItsMembers)
{
  KxQMap scene;
  ImageMapView view(&scene, 100, 100, 0.1);
  auto *member = place(scene, new KxQMapPose(newPose(&scene, 0, 0), nullptr, nullptr, 10));
  auto *group = place(scene, new TestGroup(), 10);
  group->adopt(member);
  scene.selectItem(member, false);
  ASSERT_TRUE(member->isSelected());
  scene.selectItem(group, false);
  EXPECT_FALSE(member->isSelected());
  EXPECT_EQ(QList<KxQMapCoordItem *>{group}, scene.selectedItems());
  // The group's view bounds are its members' grown by 100.
  const KxQDoubleRect m = member->boundingRect(&view);
  const KxQDoubleRect g = group->boundingRect(&view);
  EXPECT_DOUBLE_EQ(m.minX - 100, g.minX);
  EXPECT_DOUBLE_EQ(m.maxY + 100, g.maxY);
  scene.deleteItem(member);
  flushEvents(); // a deleted member leaves the group
  EXPECT_TRUE(group->members().isEmpty());
}

TEST(KxQMapDefaultPrototypes, GoalsAndDataLinesHaveTheirOwnItems)
{
  KxQMapPrototypeMgr mgr(nullptr);
  KxQMapDefaultPrototypesMap::getIt()->registerDefaults(&mgr);
  // The goal's item stands behind its grey-scale and queue-status proxies.
  auto *prototype = qobject_cast<KxQMapCoordItem *>(mgr.itemPrototype(QStringLiteral("Goal")));
  ASSERT_NE(nullptr, prototype);
  auto *goal = qobject_cast<KxQMapGoal *>(prototype->realMapItem());
  ASSERT_NE(nullptr, goal);
  ASSERT_NE(nullptr, goal->drawItem());
  EXPECT_EQ(10, goal->layerId());
  EXPECT_NE(nullptr, qobject_cast<KxQMapDataLine *>(mgr.itemPrototype(QStringLiteral("DataLine"))));
  flushEvents();
}

TEST(KxQMapLineUpdater, DragsSnapToAxesAndDiagonals)
{
  struct Case
  {
    QPointF to;
    bool snapOn;
    QPoint end;
  };
  const Case cases[] = {
      {QPointF(100, 40), true, QPoint(100, 0)},     // slope 0.4: horizontal
      {QPointF(100, 300), true, QPoint(0, 300)},    // slope 3: vertical
      {QPointF(100, 100), true, QPoint(100, 100)},  // slope 1: diagonal, same distance
      {QPointF(-80, -100), true, QPoint(-90, -90)}, // diagonal backwards
      {QPointF(0, 250), true, QPoint(0, 250)},      // along an axis: unchanged
      {QPointF(100, 40), false, QPoint(100, 40)},
      {QPointF(20, 10), true, QPoint(0, 0)}, // within 3 pixels at 0.1 px/mm
  };
  KxQMap scene;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.to.x() << "," << c.to.y());
    KxQLineData line;
    KxQMapLine item(&line, nullptr, nullptr, -10);
    KxQMapLineUpdater updater(&scene);
    updater.setItem(&item);
    const fwtest::ScopedValue<bool> snap(&KxQMapCoordItemSnapUpdater::setSnapOn, c.snapOn, false);
    updater.beginUpdate(QPointF(0, 0), 0.1);
    EXPECT_EQ(QPoint(0, 0), line.point(1));
    updater.continueUpdate(c.to, 0.1);
    EXPECT_EQ(QPoint(0, 0), line.point(0));
    EXPECT_EQ(c.end, line.point(1));
  }
}

namespace
{
class CountingPose : public KxQMapPose
{
public:
  using KxQMapPose::KxQMapPose;
  void handleDataInitialized() override
  {
    ++initializations;
    KxQMapPose::handleDataInitialized();
  }
  int initializations = 0;
};
} // namespace

TEST(KxQMapCoordItem, ASubjectInitialisedLaterIsTakenOverOnce)
{
  KxQPoseData pose(0, KxQPoseData::HEADING_REQUIRED, false);
  pose.setPoint(300, 400);
  CountingPose item(&pose, nullptr, nullptr, 10);
  EXPECT_EQ(0, item.initializations);
  EXPECT_EQ(0, item.x());

  pose.setInitialized(true);
  flushEvents();
  EXPECT_EQ(1, item.initializations);
  EXPECT_EQ(300, item.x());
  EXPECT_EQ(400, item.y());

  pose.setPoint(500, 600);
  pose.setInitialized(true);
  flushEvents();
  EXPECT_EQ(1, item.initializations);
  EXPECT_EQ(500, item.x()); // followed as a change
}

TEST(KxQMapCoordItem, PensAndBrushesAreAsAskedAndSharedWhenAskedAgain)
{
  const struct
  {
    int level;
    QColor color;
    double width;
    bool isIntWidth;
    Qt::PenStyle style;
  } pens[] = {
      {2, Qt::red, 1, true, Qt::SolidLine},    {1, Qt::red, 1, true, Qt::SolidLine},
      {1, Qt::red, 1.5, false, Qt::SolidLine}, {0, Qt::blue, 2, true, Qt::DashLine},
      {2, Qt::blue, 2.5, false, Qt::DotLine},  {2, Qt::red, 1, true, Qt::SolidLine},
      {1, Qt::green, 3, true, Qt::SolidLine},  {5, Qt::green, 3, true, Qt::SolidLine},
      {1, Qt::red, 1.5, false, Qt::SolidLine},
  };
  // More kinds than are kept, back and forth: each is as asked every time.
  for (int round = 0; round < 2; ++round)
    for (const auto &p : pens)
    {
      const QPen pen = p.isIntWidth
                           ? KxQMapCoordItem::createPen(p.level, p.color, int(p.width), p.style)
                           : KxQMapCoordItem::createPen(p.level, p.color, p.width, p.style);
      QPen expected(QBrush(p.color, Qt::SolidPattern), p.level == 1 ? p.width * 80 : p.width,
                    p.style, Qt::SquareCap, Qt::BevelJoin);
      expected.setCosmetic(p.level != 1);
      EXPECT_EQ(expected, pen) << p.level << " " << p.width;
    }
  const QPen first = KxQMapCoordItem::createPen(2, Qt::gray, 1.0, Qt::SolidLine);
  QPen again = KxQMapCoordItem::createPen(2, Qt::gray, 1.0, Qt::SolidLine);
  EXPECT_FALSE(again.isDetached());
  // A caller's change stays its own.
  again.setWidth(7);
  EXPECT_EQ(first, KxQMapCoordItem::createPen(2, Qt::gray, 1.0, Qt::SolidLine));

  const std::pair<QColor, Qt::BrushStyle> brushes[] = {
      {Qt::red, Qt::SolidPattern},  {Qt::red, Qt::Dense4Pattern}, {Qt::blue, Qt::SolidPattern},
      {Qt::green, Qt::HorPattern},  {Qt::cyan, Qt::NoBrush},      {Qt::red, Qt::SolidPattern},
      {Qt::red, Qt::Dense4Pattern},
  };
  for (const auto &b : brushes)
    EXPECT_EQ(QBrush(b.first, b.second), KxQMapCoordItem::createBrush(b.first, b.second));
  EXPECT_FALSE(KxQMapCoordItem::createBrush(Qt::red, Qt::Dense4Pattern).isDetached());
}

TEST(KxQMapPoseUpdater, PlacesThePoseAndTurnsItTowardTheDrag)
{
  KxQMap scene;
  KxQPoseData pose(0, KxQPoseData::HEADING_OPTIONAL, false);
  KxQMapPose item(&pose, nullptr, nullptr, 10);
  KxQMapPoseUpdater updater(&scene);
  updater.setItem(&item);
  updater.beginUpdate(QPointF(1234.7, 55.2), 0.1);
  EXPECT_EQ(QPoint(1234, 55), pose.point(0));
  EXPECT_FALSE(pose.hasHeading());
  EXPECT_TRUE(pose.isInitialized());

  struct Case
  {
    QPointF to;
    bool hasHeading;
    double heading;
  };
  const Case cases[] = {{QPointF(1234, 1055), true, 90},
                        {QPointF(1234, -945), true, 270},
                        {QPointF(234, 55), true, 180},
                        {QPointF(2234, 1055), true, 45},
                        {QPointF(1250, 60), false, 0}}; // within 3 pixels
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.heading);
    updater.continueUpdate(c.to, 0.1);
    EXPECT_EQ(c.hasHeading, pose.hasHeading());
    if (c.hasHeading)
    {
      EXPECT_NEAR(c.heading, pose.heading(), 1e-6);
    }
  }
}
