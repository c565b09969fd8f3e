// Payload counts, the robot's point lists (path, localisation points,
// named lists) and the toolkit's getters of these kinds, against a
// simulated robot.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQClient/KxQClientPayloadProducer.h"
#include "KxQClient/KxQClientRobotAuxPolyProducer.h"
#include "KxQClient/KxQClientRobotUserPrefs.h"
#include "KxQCore/KxQLog.h"
#include "KxQRobot/KxQBlockDrivingData.h"
#include "KxQRobot/KxQCameraCollectionData.h"
#include "KxQRobot/KxQClientActionData.h"
#include "KxQRobot/KxQFaultData.h"
#include "KxQRobot/KxQPayloadData.h"
#include "KxQRobot/KxQRobotAuxPolyData.h"

#include "fwtesting/SimulatedRobotExtras.h"
#include "fwtesting/TestUtil.h"
#include "net/KxNetPacket.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

using fwtest::SimulatedRobotExtras;
using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
typedef SimulatedRobotExtras::State State;

class PointsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv(QString("PointsTest%1").arg(ourRun++));
    qInstallMessageHandler(&KxQLog::handleQtMessage);
    prefs = KxQClientRobotUserPrefs::getIt();
    prefs->setConnectTimeout(1);
  }
  void TearDown() override
  {
    flushEvents();
    qInstallMessageHandler(nullptr);
    kxqtest::clearToolkits();
    kxqtest::resetEnv();
  }

  fwtest::LogCapture log;
  KxQClientRobotUserPrefs *prefs = nullptr;
  static int ourRun;
};

int PointsTest::ourRun = 0;

/// Records every point list it is given.
class RecordingPolyData : public KxQRobotAuxPolyData
{
public:
  using KxQRobotAuxPolyData::KxQRobotAuxPolyData;
  void setPoints(const QVector<QPoint> &points) override
  {
    sizes.append(points.size());
    KxQRobotAuxPolyData::setPoints(points);
  }
  QList<int> sizes;
};

/// A point packet: count (16 bits) and that many points, or fewer.
std::unique_ptr<KxNetPacket> pointPacket(int count, int sent = -1)
{
  std::unique_ptr<KxNetPacket> packet(new KxNetPacket());
  packet->byte2ToBuf(int16_t(count));
  for (int i = 0; i < (sent < 0 ? count : sent); ++i)
  {
    packet->byte4ToBuf(i * 10);
    packet->byte4ToBuf(-i);
  }
  packet->finalizePacket();
  return packet;
}

std::vector<SimulatedRobotExtras::Point> points(int count)
{
  std::vector<SimulatedRobotExtras::Point> list;
  for (int i = 0; i < count; ++i)
    list.push_back({i * 100, i * 200});
  return list;
}
} // namespace

TEST_F(PointsTest, PayloadCountsSignalWhatChanged)
{
  QObject producer;
  KxQPayloadData payload(1, &producer);
  payload.setInitialized(true);
  flushEvents();
  QStringList order;
  QObject::connect(&payload, &KxQPayloadData::detectedPayloadCountChanged,
                   [&] { order.append("detected"); });
  QObject::connect(&payload, &KxQPayloadData::configuredPayloadCountChanged,
                   [&] { order.append("configured"); });
  QObject::connect(&payload, &KxQPayloadData::maximumPayloadCountChanged,
                   [&] { order.append("maximum"); });
  QObject::connect(&payload, &KxQPayloadData::subjectChanged, [&] { order.append("subject"); });

  payload.postCounts(2, 3, 4);
  flushEvents();
  EXPECT_EQ(QStringList({"detected", "configured", "maximum", "subject"}), order);
  order.clear();
  payload.postCounts(2, 3, 4);
  flushEvents();
  EXPECT_TRUE(order.isEmpty());
  payload.postCounts(2, 5, 4);
  flushEvents();
  EXPECT_EQ(QStringList({"configured", "subject"}), order);
  order.clear();
  payload.clearProducer();
  flushEvents();
  EXPECT_TRUE(order.isEmpty());
  EXPECT_EQ(0, payload.configuredPayloadCount());
}

TEST_F(PointsTest, PayloadProducer)
{
  kxqtest::RobotLink link({"update"});
  SimulatedRobotExtras extras(link.server);
  extras.offer({"payloadPresentCount"});
  ASSERT_TRUE(link.connect());
  KxQClientPayloadProducer producer(&link.client);
  KxQPayloadData payload(1, &producer);
  link.serve();
  producer.startProduction(&payload);
  ASSERT_TRUE(waitFor([&] { return payload.isInitialized(); })) << "counts of 0 still initialise";
  EXPECT_EQ(-1, link.requestedInterval("payloadPresentCount"));

  extras.change([](State &s) { s.payload[0] = 2, s.payload[1] = 3, s.payload[2] = 4; });
  ASSERT_TRUE(waitFor([&] { return payload.maximumPayloadCount() == 4; }));
  // A packet short of its three counts is dropped; the counts stay.
  extras.push(link.connection(), "payloadPresentCount", fwtest::BodyWriter().i32(9).data());
  ASSERT_TRUE(waitFor([&] { return log.contains("short packet dropped; the counts stay"); }));
  flushEvents();
  EXPECT_EQ(2, payload.detectedPayloadCount());

  producer.pauseProduction();
  EXPECT_TRUE(waitFor([&] { return link.requestedInterval("payloadPresentCount") == 0; }));
  producer.resumeProduction();
  EXPECT_TRUE(waitFor([&] { return link.requestedInterval("payloadPresentCount") == -1; }));
  link.halt();
  producer.stopProduction();
  EXPECT_EQ(0, payload.detectedPayloadCount());
}

TEST_F(PointsTest, OnlyTheNewestOfABacklogIsDecoded)
{
  prefs->setRequestInterval("pathData", 0);
  kxqtest::RobotLink link({"update", "getPath"});
  ASSERT_TRUE(link.connect());
  KxQClientRobotAuxPolyProducer producer(&link.client, "getPath", -1, true);
  RecordingPolyData path(1, &producer);
  path.setType("pathData");
  producer.startProduction(&path);
  EXPECT_TRUE(path.isInitialized()) << "interval 0: nothing asked, initialised at once";

  // Five packets before the GUI thread runs: three go to it, the fourth
  // waits and is replaced by the fifth.
  std::thread network(
      [&]
      {
        for (int count = 1; count <= 5; ++count)
          producer.handleUpdatePacket(pointPacket(count).get());
      });
  network.join();
  flushEvents();
  EXPECT_EQ(QList<int>({1, 2, 3, 5}), path.sizes);
  EXPECT_EQ(5, path.points().size());

  // A count of 0 empties; a count out of range or a packet short of its
  // points leaves the points, still answers, and frees its place.
  struct Row
  {
    int count;
    int sent;
    int pointsAfter;
    const char *logged;
  };
  const Row rows[] = {{0, 0, 0, nullptr},
                      {4000, 0, 0, "invalid point count 4000"},
                      {3, 3, 3, nullptr},
                      {-2, 0, 3, "invalid point count -2"},
                      {5, 2, 3, "5 points announced in 16 bytes"}};
  for (const Row &row : rows)
  {
    SCOPED_TRACE(row.count);
    producer.handleUpdatePacket(pointPacket(row.count, row.sent).get());
    flushEvents();
    EXPECT_EQ(row.pointsAfter, path.points().size());
    if (row.logged != nullptr)
    {
      EXPECT_TRUE(log.contains(row.logged));
    }
  }
  for (int count = 1; count <= 3; ++count)
    producer.handleUpdatePacket(pointPacket(count).get());
  flushEvents();
  EXPECT_EQ(3, path.points().size()) << "rejected packets left no place taken";
  producer.stopProduction();
}

TEST_F(PointsTest, PointListsFromTheRobot)
{
  prefs->setRequestInterval("locData", 100);
  kxqtest::RobotLink link({"update"});
  SimulatedRobotExtras extras(link.server);
  extras.offer({"getLocPoints", "requestOnceReturnIsAlwaysTcp"});
  extras.change([](State &s) { s.locPoints = points(4); });
  ASSERT_TRUE(link.connect());
  KxQClientRobotAuxPolyProducer producer(&link.client, "getLocPoints", -1, true);
  KxQRobotAuxPolyData loc(1, &producer);
  loc.setType("locData");
  link.serve();
  producer.startProduction(&loc);
  // Asked once; the periodic request waits for a resume.
  EXPECT_TRUE(producer.isPaused());
  ASSERT_TRUE(waitFor([&] { return loc.points().size() == 4; }));
  EXPECT_EQ(QPoint(300, 600), loc.points().point(3));
  EXPECT_EQ(1u, link.onceRequests("getLocPoints"));
  producer.resumeProduction();
  EXPECT_TRUE(waitFor([&] { return link.requestedInterval("getLocPoints") == 100; }));
  producer.pauseProduction();
  producer.pauseProduction();
  EXPECT_TRUE(waitFor([&] { return link.requestedInterval("getLocPoints") == 0; }));
  link.halt();
  producer.stopProduction();
  EXPECT_EQ(nullptr, loc.producer());
}

TEST_F(PointsTest, ToolkitServesTheseKinds)
{
  prefs->setRequestInterval("pathData", 100);
  kxqtest::ToolkitLink link({"update", "listDrawings", "beep"});
  link.robot.change(
      [](fwtest::SimulatedRobot::State &s)
      {
        fwtest::SimulatedRobot::Drawing drawing;
        drawing.name = "laserLine";
        drawing.refresh = 200;
        s.drawings = {drawing};
      });
  SimulatedRobotExtras extras(link.server);
  extras.offer({"getFaultsWithFlags", "getBlockDriving", "payloadPresentCount", "getPath",
                "getLocPoints", "laserLine"});
  extras.change(
      [](State &s)
      {
        s.path = points(3);
        s.locPoints = points(2);
        s.pointLists["laserLine"] = points(6);
        s.faults = {{"fault", "motor", "Motor", "Stalled", {1}}};
      });
  KxQClientRobotToolkit *toolkit = link.connect();
  ASSERT_NE(nullptr, toolkit);
  for (const char *awaited : {"Fault Data", "Payload Data", "Path Data", "Localization Data"})
    EXPECT_TRUE(log.contains(std::string("handleDataInitialized for ") + awaited)) << awaited;

  ASSERT_NE(nullptr, toolkit->getFaultData());
  EXPECT_TRUE(waitFor([&] { return toolkit->getFaultData()->rowCount() == 1; }));
  ASSERT_NE(nullptr, toolkit->getPayloadData());
  EXPECT_TRUE(toolkit->getPayloadData()->isInitialized());
  KxQRobotAuxPolyData *path = toolkit->getPathData();
  ASSERT_NE(nullptr, path);
  EXPECT_EQ(QString("pathData"), path->type());
  EXPECT_EQ(QString("path"), path->tag());
  EXPECT_TRUE(waitFor([&] { return path->points().size() == 3; }));
  EXPECT_EQ(QString("Localization Data"), toolkit->getLocalizationData()->objectName());
  EXPECT_EQ(QStringList({"laserLine"}), toolkit->auxDataNames());
  KxQRobotAuxPolyData *line = toolkit->getAuxData("laserLine");
  ASSERT_NE(nullptr, line);
  EXPECT_EQ(QString("laserLine"), line->type());
  EXPECT_TRUE(waitFor([&] { return line->points().size() == 6; }));
  EXPECT_EQ(200, prefs->getRequestInterval("laserLine")) << "the drawing's own interval";
  EXPECT_EQ(nullptr, toolkit->getAuxData("unknown"));
  ASSERT_NE(nullptr, toolkit->getClientActionData());
  EXPECT_FALSE(toolkit->getClientActionData()->isScreenshotSupported());

  // Block driving is made when asked for, not awaited.
  EXPECT_FALSE(log.contains("requestDataObject for Block Driving Data"));
  ASSERT_NE(nullptr, toolkit->getBlockDrivingData());
  EXPECT_EQ(QString("Block Driving Data"), toolkit->getBlockDrivingData()->objectName());
  EXPECT_NE(nullptr, toolkit->getVolumeData());
  EXPECT_EQ(nullptr, toolkit->getCameraCollectionData()->getCameraData("none"));
}
