// The toolkit's getters of the queue, replay, trace, sub-robot list and
// main status, and the table of client data kinds.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQLog.h"
#include "KxQRobot/KxQClientDataTypes.h"
#include "KxQRobot/KxQDebugReplayData.h"
#include "KxQRobot/KxQDebugReplayProducer.h"
#include "KxQRobot/KxQMainStatus.h"
#include "KxQRobot/KxQQueueData.h"
#include "KxQRobot/KxQQueueProducer.h"
#include "KxQRobot/KxQRobotTraceTasksData.h"
#include "KxQRobot/KxQRobotTraceTasksProducer.h"
#include "KxQRobot/KxQSubRobotListData.h"
#include "KxQRobot/KxQSubRobotListProducer.h"

#include <gtest/gtest.h>

#include <memory>

using kxqtest::flushEvents;

namespace
{
/// A producer that only remembers what it was started with.
template <class Base, class Data>
class StartedProducer : public Base
{
public:
  void startProduction(Data *data) override { started = data; }
  void stopProduction() override {}
  Data *started = nullptr;
};

class TraceProducer : public StartedProducer<KxQRobotTraceTasksProducer, KxQRobotTraceTasksData>
{
public:
  bool hasTraceTasks() override { return true; }
};

/// A toolkit with producers for the four kinds.
class ProducingToolkit : public kxqtest::FakeToolkit
{
public:
  ProducingToolkit() : kxqtest::FakeToolkit(3, "R3") {}
  KxQQueueProducer *getQueueProducer() override { return &queue; }
  KxQDebugReplayProducer *getDebugReplayProducer() override { return &replay; }
  KxQRobotTraceTasksProducer *getRobotTraceTasksProducer() override { return &trace; }
  KxQSubRobotListProducer *getSubRobotListProducer() override { return &subRobots; }

  StartedProducer<KxQQueueProducer, KxQQueueData> queue;
  StartedProducer<KxQDebugReplayProducer, KxQDebugReplayData> replay;
  TraceProducer trace;
  StartedProducer<KxQSubRobotListProducer, KxQSubRobotListData> subRobots;
};
} // namespace

TEST(RobotGetters, SubjectsMadeOnceWithTheirProducers)
{
  kxqtest::resetEnv();
  {
    std::unique_ptr<ProducingToolkit> toolkit(new ProducingToolkit());
    KxQQueueData *queue = toolkit->getQueueData();
    ASSERT_NE(nullptr, queue);
    EXPECT_TRUE(queue->isTreeMode());
    EXPECT_EQ(QString("Queue Data"), queue->objectName());
    EXPECT_EQ(queue, toolkit->queue.started);
    EXPECT_EQ(&toolkit->queue, queue->queueProducer());
    EXPECT_EQ(queue, toolkit->getQueueData());
    KxQDebugReplayData *replay = toolkit->getDebugReplayData();
    ASSERT_NE(nullptr, replay);
    EXPECT_EQ(QString("DebugReplayData"), replay->objectName());
    EXPECT_EQ(replay, toolkit->replay.started);
    KxQRobotTraceTasksData *trace = toolkit->getRobotTraceTasksData();
    ASSERT_NE(nullptr, trace);
    EXPECT_EQ(QString("Robot Trace Tasks Data"), trace->objectName());
    EXPECT_TRUE(trace->isTraceAvailable());
    KxQSubRobotListData *subRobots = toolkit->getSubRobotListData();
    ASSERT_NE(nullptr, subRobots);
    EXPECT_EQ(QString("Sub Robot List"), subRobots->objectName());
    EXPECT_EQ(3, subRobots->robotId());
  }
  flushEvents();
  // Without producers there is nothing to serve.
  kxqtest::FakeToolkit plain(4, "R4");
  EXPECT_EQ(nullptr, plain.getQueueData());
  EXPECT_EQ(nullptr, plain.getDebugReplayData());
  EXPECT_EQ(nullptr, plain.getRobotTraceTasksData());
  EXPECT_EQ(nullptr, plain.getSubRobotListData());
  kxqtest::resetEnv();
}

TEST(RobotGetters, ClientToolkitKeepsOneMainStatus)
{
  kxqtest::resetEnv("RobotGettersMainStatus");
  qInstallMessageHandler(&KxQLog::handleQtMessage);
  QPointer<KxQMainStatus> mainStatus;
  {
    kxqtest::ToolkitLink link({"update"});
    ASSERT_NE(nullptr, link.connect());
    mainStatus = link.toolkit->getMainStatus();
    ASSERT_FALSE(mainStatus.isNull());
    EXPECT_EQ(1, mainStatus->robotId());
    EXPECT_EQ(mainStatus.data(), link.toolkit->getMainStatus());
  }
  flushEvents();
  EXPECT_TRUE(mainStatus.isNull());
  qInstallMessageHandler(nullptr);
  kxqtest::clearToolkits();
  kxqtest::resetEnv();
}

TEST(ClientDataKinds, Table)
{
  struct Row
  {
    const char *name;
    const char *text;
    bool flag;
  };
  // In list order; the two audio kinds are not listed.
  const Row rows[] = {{"robotData", "Robot", false},
                      {"auxPolyData", "Custom Drawings", true},
                      {"blockDrivingData", "Block Driving", false},
                      {"ClientActionData", "Beep", true},
                      {"cameraCollectionData", "Camera List", true},
                      {"cameraData", "Camera", false},
                      {"commMonitorData", "Comm Monitoring", false},
                      {"configData", "Configuration", true},
                      {"dataStoreData", "Data Store", true},
                      {"debugReplayData", "Debug Replay", true},
                      {"digitalInputData", "Digital Inputs", true},
                      {"digitalOutputData", "Digital Outputs", true},
                      {"dirData", "Directories and Files", true},
                      {"dockData", "Docking Status", false},
                      {"faultData", "Faults", false},
                      {"locData", "Localization", false},
                      {"mapCategoryList", "Map Categories", true},
                      {"mapData", "Map", true},
                      {"mappingData", "Mapping Status", false},
                      {"pathData", "Path", false},
                      {"payloadData", "Payload", true},
                      {"queueDataLocal", "Local Queue", true},
                      {"queueDataCentral", "Central Queue", true},
                      {"routeListData", "Routes", true},
                      {"safetyStatusEStop", "ESTOP Status", false},
                      {"safetyStatusSafetyLaser", "Safety Laser Status", false},
                      {"scheduleData", "Schedule Status", false},
                      {"schedTaskListData", "Schedule Tasks", true},
                      {"subRobotListData", "Task List", true},
                      {"taskListData", "Task List", true},
                      {"videoData", "Video", false},
                      {"slowVideoData", "Slow Video", false},
                      {"statusSafeDriveData", "Safe Drive Mode", false},
                      {"waitState", "Wait State", true},
                      {"pauseState", "Pause State", true},
                      {"pathPlannerStatus", "Path Planner Status", false},
                      {"goalName", "Current Goal Name", false},
                      {"queryMotors", "Motors Status", true},
                      {"locState", "Localization Status", false},
                      {"autoDockInfo", "Auto-Dock Status", false},
                      {"deliveryState", "Delivery Status", false},
                      {"modeBusyChanged", "Busy State", true},
                      {"idleProcessingPending", "Idle Processing State", true},
                      {"mapChangeInProgress", "Map Change State", true},
                      {"startupGetState", "Startup State", true},
                      {"configCausingRestart", "Config Restart State", true},
                      {"distRemaining", "Distance Remaining", true}};
  KxQClientDataTypes *kinds = KxQClientDataTypes::getIt();
  const QStringList names = kinds->dataTypeNames();
  ASSERT_EQ(int(sizeof(rows) / sizeof(rows[0])), names.size());
  for (int i = 0; i < names.size(); ++i)
  {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(QString(rows[i].name), names.at(i));
    EXPECT_EQ(QString(rows[i].text), kinds->displayName(rows[i].name));
    EXPECT_EQ(rows[i].flag, kinds->dataTypeFlag(rows[i].name));
    EXPECT_FALSE(kinds->isUnlistedName(rows[i].name));
  }
  EXPECT_EQ(QString("Audio Volume Level (current robot level)"), kinds->displayName("audioVolume"));
  EXPECT_TRUE(kinds->dataTypeFlag("audioRecLev"));
  EXPECT_TRUE(kinds->isUnlistedName("audioRecLev"));
  EXPECT_TRUE(kinds->isUnlistedName("traceTasks"));
}

// A robot whose status data is not there yet (a robot of a fleet just
// made) has no state to show; its main status waits for it quietly.
TEST(RobotGetters, AMainStatusWithoutStatusDataWritesNoAssertion)
{
  kxqtest::resetEnv("RobotGettersQuietMainStatus");
  kxqtest::FakeToolkit *toolkit = new kxqtest::FakeToolkit(KxQEnv::getIt()->nextRobotId(), "R1");
  KxQRobotToolkit::setIt(toolkit);
  toolkit->setInit(true);
  flushEvents();
  ASSERT_EQ(nullptr, toolkit->getRobotStatusData());
  {
    kxqtest::MessageCapture warnings(true);
    KxQMainStatus status(toolkit->robotId());
    EXPECT_FALSE(warnings.contains("ASSERT")) << warnings.messages.join("\n").toStdString();
  }
  kxqtest::clearToolkits();
  kxqtest::resetEnv();
}
