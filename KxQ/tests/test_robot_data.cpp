// The robot's live-state model: one notification per burst, change
// detection, held notifications until initialised, derived values, the
// wireless notice, cloning; and the packet copy of a largest packet.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQRobot/KxQPacketEvent.h"
#include "KxQRobot/KxQRobotData.h"

#include "net/KxNetPacket.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

using kxqtest::flushEvents;

namespace
{
class RobotDataTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    data.setInitialized(true);
    flushEvents();
  }

  void update(int x, double th = 0, int temperature = 20, const char *status = "Idle")
  {
    data.setUpdate(status, "Auto", x, 200, th, 24.5, 0, 300, 10, 0, temperature);
  }

  KxQRobotData data{1, nullptr};
};
} // namespace

TEST_F(RobotDataTest, BurstOfUpdatesGivesOneSubjectChanged)
{
  QSignalSpy changed(&data, SIGNAL(subjectChanged()));
  std::thread producer(
      [this]
      {
        for (int i = 1; i <= 1000; ++i)
          update(i);
      });
  producer.join();
  flushEvents();
  EXPECT_EQ(1, changed.count());
  EXPECT_EQ(1000, data.x());

  // The same values again post nothing; only the temperature posts one.
  update(1000);
  flushEvents();
  EXPECT_EQ(1, changed.count());
  update(1000, 0, 21);
  flushEvents();
  EXPECT_EQ(2, changed.count());
}

TEST_F(RobotDataTest, ChangeDetectionTable)
{
  struct Row
  {
    const char *name;
    std::function<void()> before;
    std::function<void()> action;
    int posts;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Row rows[] = {
      {"null status clears a stored one", [&] { update(1, 0, 20, "Busy"); },
       [&] { update(1, 0, 20, nullptr); }, 1},
      {"null status with an empty one posts nothing", [&] { update(1, 0, 20, ""); },
       [&] { update(1, 0, 20, nullptr); }, 0},
      {"a NaN heading is a change every time", [&] { update(1, nan); }, [&] { update(1, nan); }, 1},
      {"identical numbers post nothing", [&] { data.setUpdateNumbers(5, 6, 7, 24, 0, 1, 2, 3, 4); },
       [&] { data.setUpdateNumbers(5, 6, 7, 24, 0, 1, 2, 3, 4); }, 0},
  };
  for (const Row &row : rows)
  {
    SCOPED_TRACE(row.name);
    row.before();
    flushEvents();
    QSignalSpy changed(&data, SIGNAL(subjectChanged()));
    row.action();
    flushEvents();
    EXPECT_EQ(row.posts, changed.count());
  }
}

TEST(RobotData, NotificationsWaitForInitialization)
{
  KxQRobotData data(1, nullptr);
  QSignalSpy changed(&data, SIGNAL(subjectChanged()));
  QSignalSpy initialized(&data, SIGNAL(initialized()));
  data.setUpdate("Idle", "Auto", 1, 2, 3, 24, 0, 0, 0, 0, 20);
  data.setIdentifierDisplayText("R");
  flushEvents();
  EXPECT_EQ(0, changed.count());
  data.setInitialized(true);
  flushEvents();
  EXPECT_EQ(1, initialized.count());
  EXPECT_EQ(1, changed.count());
}

TEST_F(RobotDataTest, DerivedValuesAndRefusedThresholds)
{
  data.setPhysicalInfo("sim", "a", 500, 300, -1, false);
  EXPECT_EQ(-1, data.robotLength());
  data.setPhysicalInfo("sim", "a", 500, 300, 200, false);
  EXPECT_EQ(500, data.robotLength());

  update(1, 0, 35);
  data.setTemperatureThresholds(50, 60);
  EXPECT_EQ(-128, data.temperature());
  EXPECT_EQ(-128, data.highTemperature());
  data.setHasTemperature(true);
  EXPECT_EQ(35, data.temperature());
  EXPECT_EQ(50, data.highTemperature());

  data.setVoltageThresholds(-1, 11);
  EXPECT_DOUBLE_EQ(11.5, data.lowVoltage());
  EXPECT_DOUBLE_EQ(11.0, data.shutdownVoltage());
  data.setStateOfChargeThresholds(30, -2);
  EXPECT_DOUBLE_EQ(32.0, data.lowStateOfCharge());
}

TEST_F(RobotDataTest, WirelessNoticeComesBeforeTheChange)
{
  data.setWirelessInfo("10.0.0.2", true, 70);
  flushEvents();
  std::vector<QString> order;
  QObject::connect(&data, &KxQRobotData::wirelessInfoChanged, [&] { order.push_back("wireless"); });
  QObject::connect(&data, &KxQDataSubject::subjectChanged, [&] { order.push_back("changed"); });
  data.setWirelessInfo("10.0.0.2", true, 70);
  flushEvents();
  EXPECT_TRUE(order.empty());
  data.setWirelessInfo("10.0.0.2", true, 71);
  flushEvents();
  EXPECT_EQ(std::vector<QString>({"wireless", "changed"}), order);
}

TEST_F(RobotDataTest, CloneKeepsStateButNotIdentity)
{
  data.setUpdate("Driving \xe9", "Auto", 1500, -20, 45, 24.5, 0, 300, 10, 0, 20);
  data.setExtendedStatus(true, "ext");
  data.setPhysicalInfo("sim", "a", 500, 300, 200, true);
  data.setIdentifierDisplayText("Rover");
  data.setWirelessInfo("10.0.0.2", true, 70);
  data.setDMConnectionInfo(true, true, "dm", false, "hi");
  data.setDebugLogInfo(2, 1.5, "log.zip");
  std::unique_ptr<KxQRobotData> copy(data.clone());
  EXPECT_TRUE(copy->isInitialized());
  EXPECT_EQ(1500, copy->x());
  EXPECT_DOUBLE_EQ(45, copy->heading());
  // Texts are copied as their bytes.
  EXPECT_EQ(data.status(), copy->status());
  EXPECT_EQ(QString("ext"), copy->extendedStatus());
  EXPECT_DOUBLE_EQ(24.5, copy->voltage());
  EXPECT_EQ(500, copy->robotLength());
  EXPECT_TRUE(copy->hasLateralTrans());
  EXPECT_TRUE(copy->identifierDisplayText().isEmpty());
  EXPECT_TRUE(copy->wirelessIpAddressText().isEmpty());
  EXPECT_FALSE(copy->isUsingDM());
  EXPECT_DOUBLE_EQ(-1.0, copy->debugLogSeconds());
  // A status set as text reads back the same.
  copy->setStatus(QString::fromLatin1("Arr\xeat\xe9"));
  EXPECT_EQ(QString::fromLatin1("Arr\xeat\xe9"), copy->status());
}

TEST(RobotPacketEvents, CopyOfTheLargestPacketFits)
{
  KxNetPacket packet;
  packet.setCommand(300);
  const std::vector<char> body(KxNetPacket::MAX_RECEIVE_LENGTH - KxNetPacket::HEADER_LENGTH -
                                   KxNetPacket::FOOTER_LENGTH,
                               'x');
  packet.dataToBuf(body.data(), int(body.size()));
  packet.finalizePacket();
  ASSERT_TRUE(packet.isValid());
  ASSERT_EQ(KxNetPacket::MAX_RECEIVE_LENGTH, int(packet.getLength()));
  KxQPacketEvent event(1, &packet);
  ASSERT_NE(nullptr, event.packet());
  EXPECT_EQ(int(packet.getLength()) + 10, int(event.packet()->getMaxLength()));
  EXPECT_EQ(packet.getLength(), event.packet()->getLength());
  EXPECT_TRUE(event.packet()->verifyCheckSum());
}
