// The robot with its trail of scan positions: taking poses into segments,
// the scan under a point, tool tips and drawing.
#include "fwtesting/qt/KxQTestUtil.h"

#include "FWEScan/FWEMapRobotWithTrail.h"
#include "FWEScan/FWEMapScanner.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "FWEScan/FWERobotWithTrailData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapViewWidget.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

using kxqtest::flushEvents;

namespace
{
/// A trail item over its data, and an offscreen view at 10 mm per pixel
/// centred on (1000, 1000).
class ScanTrailTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv(QStringLiteral("ScanTrail%1").arg(++ourRun));
    FWEMapScanner::getIt()->userPrefs()->setShowRobotTrailDetails(true);
    mapData.reset(new KxQMapData(QStringLiteral("trail.map"), nullptr));
    mapData->setInitialized(true);
    scene.reset(new KxQMap(mapData.get()));
    view.reset(new KxQMapViewWidget(scene.get(), nullptr, "trail view"));
    view->resize(300, 300);
    view->show();
    view->setZoomAndCenter(QPointF(1000, 1000), 0.1);
    prefs = new KxQMapItemUserPrefs(QString(), Qt::red, Qt::green, 400, false);
    data = new FWERobotWithTrailData();
    item.reset(new FWEMapRobotWithTrail(data, prefs));
  }
  void TearDown() override
  {
    item.reset();
    delete data;
    delete prefs;
    view.reset();
    scene.reset();
    mapData.reset();
    flushEvents();
  }
  /// Poses given to the data, then taken by the item.
  void add(const std::vector<std::array<int, 3>> &poses)
  {
    for (const auto &p : poses)
      data->addTrailPose(p[0], p[1], p[2], 0, false);
    flushEvents();
  }
  /// The item drawn on a white image of the view's size.
  QImage render()
  {
    QImage image(view->width(), view->height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setTransform(view->mapToPixel());
    item->draw(view.get(), view->visibleMapRect(), &painter, 0);
    painter.end();
    return image;
  }
  static int pixelsOf(const QImage &image, QRgb rgb)
  {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF))
          ++count;
    return count;
  }

  std::unique_ptr<KxQMapData> mapData;
  std::unique_ptr<KxQMap> scene;
  std::unique_ptr<KxQMapViewWidget> view;
  KxQMapItemUserPrefs *prefs = nullptr;
  FWERobotWithTrailData *data = nullptr;
  std::unique_ptr<FWEMapRobotWithTrail> item;
  static int ourRun;
};
int ScanTrailTest::ourRun = 0;
} // namespace

TEST_F(ScanTrailTest, OriginIsSkippedAndSegmentsJoin)
{
  add({{0, 0, 0}, {1, 0, 5}});
  ASSERT_EQ(1, item->segmentCount());
  EXPECT_EQ(QPolygon({QPoint(0, 5)}), item->segmentPoints(0));

  std::vector<std::array<int, 3>> poses;
  for (int i = 2; i <= 400; ++i)
    poses.push_back({i, i * 10, 100});
  add(poses);
  // 1 + 399 positions: the 200th ends the first segment and starts the
  // second, the 399th ends the second.
  ASSERT_EQ(3, item->segmentCount());
  EXPECT_EQ(200, item->segmentPoints(0).size());
  EXPECT_EQ(item->segmentPoints(0).last(), item->segmentPoints(1).first());
  EXPECT_EQ(200, item->segmentPoints(1).size());
  EXPECT_EQ(item->segmentPoints(1).last(), item->segmentPoints(2).first());
  EXPECT_EQ(400, item->newestScanId());

  data->clearTrailPoses(false);
  flushEvents();
  EXPECT_EQ(0, item->segmentCount());
  EXPECT_EQ(-1, item->newestScanId());
}

TEST_F(ScanTrailTest, ScanUnderAPointWithinTheRadius)
{
  add({{7, 1000, 1000}, {8, 1000, 1500}, {9, 1500, 1000}});
  EXPECT_EQ(7, item->scanIdAt(1000 + 119, 1000, view.get(), 12)) << "11.9 pixels";
  EXPECT_EQ(-1, item->scanIdAt(1000 - 120, 1000, view.get(), 12)) << "12 pixels";
  // (1300, 1300) is as near to 8 as to 9 by the Manhattan length; the
  // earlier wins.
  EXPECT_EQ(8, item->scanIdAt(1300, 1300, view.get(), 50));
  EXPECT_EQ(QString("Scan #7"), item->toolTipText(QPointF(1010, 1000), view.get()));
  EXPECT_TRUE(item->isToolTipShown());
  {
    kxqtest::MessageCapture log;
    EXPECT_EQ(-1, item->scanIdAt(0, 0, nullptr, 12));
    EXPECT_EQ(1, log.count("view != NULL"));
  }
}

TEST_F(ScanTrailTest, DetailsOffDrawsNoDotsAndGivesNoTip)
{
  view->setZoomAndCenter(QPointF(1000, 1000), 0.2);
  add({{1, 1000, 1000}, {2, 1300, 1000}, {3, 1300, 1300}});
  const QRgb trail = item->trailColor().rgb();
  const int withDots = pixelsOf(render(), trail);
  FWEMapScanner::getIt()->userPrefs()->setShowRobotTrailDetails(false);
  EXPECT_FALSE(item->isShowDetails());
  EXPECT_FALSE(item->isToolTipShown());
  const int withoutDots = pixelsOf(render(), trail);
  EXPECT_GT(withoutDots, 0) << "the polyline stays";
  EXPECT_GT(withDots, withoutDots + 20);
  FWEMapScanner::getIt()->userPrefs()->setShowRobotTrailDetails(true);
}

TEST_F(ScanTrailTest, ALongTrailRendersInMoreThanOneColour)
{
  std::vector<std::array<int, 3>> poses;
  for (int i = 0; i < 1000; ++i)
    poses.push_back(
        {i, 1000 + int(800 * std::cos(i * 0.01)), 1000 + int(800 * std::sin(i * 0.013))});
  add(poses);
  const QImage image = render();
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 1);
  EXPECT_GT(pixelsOf(image, item->trailColor().rgb()), 100);
  EXPECT_TRUE(image.save(QDir::tempPath() + "/fw_scan_trail.png"));

  const QColor active = item->trailColor();
  item->setTrailActive(false);
  const QColor faded = item->trailColor();
  EXPECT_NE(active, faded);
  EXPECT_EQ(50, faded.hsvSaturation());
  item->setTrailActive(false);
  EXPECT_EQ(faded, item->trailColor());
  item->setTrailActive(true);
  EXPECT_EQ(QColor::fromRgb(0x0099FF), item->trailColor());
}

namespace
{
TEST(ScanTrailData, TrailRulesAndCopy)
{
  FWERobotWithTrailData data;
  data.addTrailPose(-1, 10, 20, 30, false);
  QList<KxPose *> poses;
  QList<int> ids;
  data.takeTrail(&poses, &ids, false);
  EXPECT_TRUE(poses.isEmpty()) << "a negative id moves the robot only";
  EXPECT_EQ(data.scanId(), -1);

  data.addTrailPose(4, 100, 200, 270, false);
  data.takeTrail(&poses, &ids, false);
  ASSERT_EQ(poses.size(), 1);
  EXPECT_DOUBLE_EQ(poses[0]->getTh(), -90);
  EXPECT_EQ(ids, QList<int>{4});

  std::unique_ptr<KxQRobotData> copy(data.clone());
  auto *trailCopy = qobject_cast<FWERobotWithTrailData *>(copy.get());
  ASSERT_NE(trailCopy, nullptr);
  EXPECT_EQ(trailCopy->scanId(), 4);
  trailCopy->takeTrail(&poses, &ids, false);
  EXPECT_TRUE(poses.isEmpty()) << "the trail is not copied";

  data.clearTrailPoses(false);
  EXPECT_EQ(data.scanId(), 4);
  EXPECT_EQ(data.x(), 100) << "the robot keeps its pose";
  data.clearTrailPoses(true);
  EXPECT_EQ(data.scanId(), -1);
  EXPECT_EQ(data.x(), 0);
  data.takeTrail(&poses, &ids, false);
  EXPECT_TRUE(poses.isEmpty());
  flushEvents();
}
} // namespace
