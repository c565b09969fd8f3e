// A robot's task classes, routes, task trace and debug replay against the
// fixture: the download of the task classes into a task model or list, the
// routes with their downloads again after "routesUpdated" and the route
// progress, the trace followed live, and the replay's meta data, state and
// position with the replay obeying its commands.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQRobotProducerFixture.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQClient/KxQClientDebugReplayProducer.h"
#include "KxQClient/KxQClientRobotTaskListProducer.h"
#include "KxQClient/KxQClientRobotTraceTasksProducer.h"
#include "KxQClient/KxQClientRouteListProducer.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQLog.h"
#include "KxQRobot/KxQDebugReplayData.h"
#include "KxQRobot/KxQDownloadStatusData.h"
#include "KxQRobot/KxQRobotTaskData.h"
#include "KxQRobot/KxQRobotTraceTasksData.h"
#include "KxQRobot/KxQRouteListData.h"
#include "KxQTaskModel/KxQGoalTaskData.h"
#include "KxQTaskModel/KxQRouteData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"

#include "fwtesting/RobotTaskService.h"
#include "fwtesting/TestUtil.h"

#include "net/KxNetPacket.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using fwtest::ConfigParam;
using fwtest::RobotTaskService;
using kxqtest::flushEvents;
using kxqtest::RobotLink;
using kxqtest::waitFor;
typedef RobotTaskService::Task Task;
typedef KxQDebugReplayData::ReplayState ReplayState;

namespace
{
std::vector<Task> someTasks()
{
  Task gotoTask{"goto", "Drive to a goal", "", {}, false, "", 0};
  Task plain{"Goto", "Not the goal task", "Movement|Other", {}, false, "", 0};
  Task withParams{
      "say",   "Speak",
      "Sound", {ConfigParam::Text("Text", "hello"), ConfigParam::Int("Volume", 5, 0, 10)},
      true,    "SayTask",
      0};
  return {gotoTask, plain, withParams};
}

class RobotTasksTest : public kxqtest::RobotProducerFixture
{
protected:
  void stopProduction() override
  {
    if (taskProducer)
      taskProducer->stopProduction();
    if (routeProducer)
      routeProducer->stopProduction();
    if (traceProducer)
      traceProducer->stopProduction();
    if (replayProducer)
      replayProducer->stopProduction();
  }
  void dropObjects() override
  {
    tasks.reset();
    list.reset();
    routes.reset();
    trace.reset();
    replay.reset();
    taskProducer.reset();
    routeProducer.reset();
    traceProducer.reset();
    replayProducer.reset();
  }
  void dropServices() override { service.reset(); }

  void connect(const std::vector<std::string> &offered)
  {
    link.reset(new RobotLink({}));
    service.reset(new RobotTaskService(link->server, offered));
    service->setTasks(someTasks());
    RobotTaskService::Replay r;
    r.duration = 100;
    r.startTime = 1700000000;
    r.value = 3;
    r.texts[0] = "server 6.1";
    r.texts[3] = "10.0.0.9";
    r.texts[5] = "run.log";
    service->setReplay(r);
    ASSERT_TRUE(link->connect());
    link->serve();
  }

  fwtest::LogCapture log;
  std::unique_ptr<RobotTaskService> service;
  std::unique_ptr<KxQClientRobotTaskListProducer> taskProducer;
  std::unique_ptr<KxQClientRouteListProducer> routeProducer;
  std::unique_ptr<KxQClientRobotTraceTasksProducer> traceProducer;
  std::unique_ptr<KxQClientDebugReplayProducer> replayProducer;
  std::unique_ptr<KxQRobotTaskData> tasks;
  std::unique_ptr<KxQTaskListData> list;
  std::unique_ptr<KxQRouteListData> routes;
  std::unique_ptr<KxQRobotTraceTasksData> trace;
  std::unique_ptr<KxQDebugReplayData> replay;
};
} // namespace

TEST_F(RobotTasksTest, TheBestOfferedRequestIsUsed)
{
  const struct
  {
    std::vector<std::string> offered;
    const char *chosen;
    bool hasCategories;
  } cases[] = {
      {{"getRobotTaskListV7", "getRobotTaskList", "getTaskList"}, "getRobotTaskListV7", true},
      {{"getRobotTaskList", "getTaskList"}, "getRobotTaskList", true},
      {{"getTaskList"}, "getTaskList", false},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.chosen);
    connect(c.offered);
    taskProducer.reset(new KxQClientRobotTaskListProducer(1, &link->client));
    EXPECT_EQ(QByteArray(c.chosen), taskProducer->requestName());
    EXPECT_EQ(c.hasCategories, taskProducer->hasCategories());
    list.reset(new KxQTaskListData(1));
    taskProducer->startProduction(list.get());
    ASSERT_TRUE(waitFor([&] { return list->isInitialized(); }));
    EXPECT_EQ(1, service->taskListRequests(c.chosen));
    ASSERT_EQ(3, list->taskCount());
    EXPECT_EQ(QStringList({"goto", "Goto", "say"}), list->taskNames());
    // Only the exact "goto" is the goal task; its own goal parameter gives
    // way to the packet's (none here).
    KxQGoalTaskData *goalTask = qobject_cast<KxQGoalTaskData *>(list->taskAt(0));
    ASSERT_NE(nullptr, goalTask);
    EXPECT_EQ(0, goalTask->params()->rowCount());
    EXPECT_EQ(nullptr, qobject_cast<KxQGoalTaskData *>(list->taskAt(1)));
    KxQTaskData *say = list->taskAt(2);
    EXPECT_EQ(2, say->params()->rowCount());
    EXPECT_EQ(QString("SayTask"), say->className());
    // Without a class name in the packet, the class is the name.
    EXPECT_EQ(QString("Goto"), list->taskAt(1)->className());
    TearDown();
    SetUp();
  }
}

TEST_F(RobotTasksTest, ModelModeAndBrokenRecords)
{
  connect({"getRobotTaskListV7"});
  Task broken{"broken", "Promises more", "X", {ConfigParam::Int("A", 1, 0, 9)}, false, "", 30000};
  std::vector<Task> all = someTasks();
  all.push_back(broken);
  service->setTasks(all);
  taskProducer.reset(new KxQClientRobotTaskListProducer(1, &link->client));
  tasks.reset(new KxQRobotTaskData(1, taskProducer.get()));
  taskProducer->startProduction(tasks.get());
  ASSERT_TRUE(waitFor([&] { return tasks->isInitialized(); }));
  EXPECT_EQ(4, tasks->rowCount());
  // The record ends after one parameter: one warning, not thirty thousand.
  EXPECT_EQ(1u, log.count("error creating param"));
  KxQTaskData *task = tasks->taskForIndex(tasks->index(3, 0));
  ASSERT_NE(nullptr, task);
  EXPECT_EQ(1, task->params()->rowCount());
}

TEST_F(RobotTasksTest, PacketsQueuedBeforeTheGuiThreadRunsAreDecodedInOrder)
{
  connect({"getRobotTaskList"});
  taskProducer.reset(new KxQClientRobotTaskListProducer(1, &link->client));
  list.reset(new KxQTaskListData(1));
  // Not started: a queued packet is dropped with a line.
  auto packetOf = [](const fwtest::Bytes &body)
  {
    std::unique_ptr<KxNetPacket> packet(new KxNetPacket());
    packet->dataToBuf(reinterpret_cast<const char *>(body.data()), int(body.size()));
    packet->finalizePacket();
    packet->resetRead();
    return packet;
  };
  taskProducer->handleTaskListPacket(
      packetOf(RobotTaskService::encodeTask(someTasks()[1], "getRobotTaskList")).get());
  flushEvents();
  EXPECT_TRUE(log.contains("handlePacket called before initialized"));

  taskProducer->startProduction(list.get());
  ASSERT_TRUE(waitFor([&] { return list->isInitialized(); }));
  list->clear(false, true);
  QSignalSpy added(list.get(), SIGNAL(taskAdded(QString, QString, int)));
  for (const char *name : {"t1", "t2", "t3"})
  {
    Task task{name, "", "", {}, false, "", 0};
    taskProducer->handleTaskListPacket(
        packetOf(RobotTaskService::encodeTask(task, "getRobotTaskList")).get());
  }
  QCoreApplication::sendPostedEvents(taskProducer.get(),
                                     KxQClientRobotTaskListProducer::PLAIN_EVENT);
  EXPECT_EQ(QStringList({"t1", "t2", "t3"}), list->taskNames());
  EXPECT_EQ(3, added.count());
}

// ---------------------------------------------------------------------------
// Routes
// ---------------------------------------------------------------------------

namespace
{
const std::vector<std::string> ROUTE_NAMES = {"getRoutes", "routesUpdated", "patrolInProgress",
                                              "gotoGoalInProgress", "patrolResumable"};
}

TEST(RouteListData, ProgressAndRoutes)
{
  kxqtest::resetEnv();
  QObject producer;
  KxQRouteListData data(7, &producer);
  EXPECT_EQ(QString("Robot Route List Data"), data.objectName());
  EXPECT_EQ(-1, data.taskIndexInProgress());
  EXPECT_FALSE(data.isRouteInProgress(""));
  EXPECT_FALSE(data.isRouteResumable(""));
  QSignalSpy progress(&data, SIGNAL(routeInProgressChanged(QString, int)));
  QSignalSpy goal(&data, SIGNAL(goalInProgressChanged(QString)));
  QSignalSpy resumable(&data, SIGNAL(routeResumableChanged(QString, bool)));
  data.setRouteInProgress("", 0, true);
  EXPECT_FALSE(data.isRouteInProgress(""));
  data.setRouteInProgress("R1", 3, false);
  EXPECT_FALSE(data.isRouteInProgress("R1"));
  EXPECT_EQ(3, data.taskIndexInProgress());
  data.setRouteInProgress("R1", 3, true);
  EXPECT_TRUE(data.isRouteInProgress("R1"));
  data.setGoalInProgress("G1");
  data.setRouteResumable("R1", true);
  data.setRouteResumable("R1", true);
  flushEvents();
  ASSERT_EQ(3, progress.count());
  EXPECT_EQ(QString("R1"), progress.at(1).at(0).toString());
  EXPECT_EQ(3, progress.at(1).at(1).toInt());
  EXPECT_EQ(1, goal.count());
  EXPECT_EQ(2, resumable.count());
  EXPECT_TRUE(data.isRouteResumable("R1"));
  EXPECT_EQ(QString("G1"), data.goalInProgress());

  // A plain task in the list is named but is no route.
  kxqtest::MessageCapture warnings;
  data.append(new KxQRouteData("Patrol", nullptr), false);
  data.append(new KxQTaskData("macro", "", "", nullptr), false);
  EXPECT_EQ(QStringList({"Patrol", "macro"}), data.routeNames());
  EXPECT_EQ(1, data.routes().size());
  EXPECT_TRUE(warnings.contains("route != NULL"));
  EXPECT_NE(nullptr, data.findRoute("Patrol"));
  EXPECT_EQ(nullptr, data.findRoute("macro"));
}

TEST_F(RobotTasksTest, RoutesDownloadAgainOnceAfterAnnouncements)
{
  connect(ROUTE_NAMES);
  service->setRoutes({{"Patrol", {"G1", "G2"}}, {"Empty", {}}});
  service->setPatrol("Patrol", -1, false);
  routeProducer.reset(new KxQClientRouteListProducer(1, &link->client));
  routes.reset(new KxQRouteListData(1, routeProducer.get()));
  QSignalSpy progress(routes.get(), SIGNAL(routeInProgressChanged(QString, int)));
  service->holdRoutes(true);
  routeProducer->startProduction(routes.get());
  // Waits for the routes as well as one answer of each progress kind.
  ASSERT_TRUE(waitFor([&] { return service->routesRequests() == 1 && progress.count() == 1; }));
  flushEvents();
  EXPECT_FALSE(routes->isInitialized());
  EXPECT_EQ(-1, routes->taskIndexInProgress());
  EXPECT_EQ(QString("Patrol"), routes->routeInProgress());
  EXPECT_FALSE(routes->isRouteInProgress("Patrol"));
  // The initialized signal comes after the routes are built.
  QSignalSpy initialized(routes.get(), SIGNAL(initialized()));
  service->releaseRoutes();
  ASSERT_TRUE(waitFor([&] { return initialized.count() == 1; }));
  ASSERT_EQ(2, routes->taskCount());
  KxQRouteData *patrol = routes->findRoute("Patrol");
  ASSERT_NE(nullptr, patrol);
  ASSERT_EQ(2, patrol->taskList(0)->taskCount());
  KxQGoalTaskData *first = qobject_cast<KxQGoalTaskData *>(patrol->taskList(0)->taskAt(0));
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, first->goal());
  EXPECT_EQ(QString("G1"), first->goal()->goalName());
  EXPECT_EQ(0, routes->findRoute("Empty")->taskList(0)->taskCount());

  // Three announcements during one download: one more download.
  ASSERT_TRUE(waitFor([&] { return link->requestedInterval("routesUpdated") == -1; }));
  // Progress is asked once until production resumes; then it is followed.
  EXPECT_EQ(0, link->requestedInterval("gotoGoalInProgress"));
  routeProducer->resumeProduction();
  ASSERT_TRUE(waitFor([&] { return link->requestedInterval("gotoGoalInProgress") == -1; }));
  service->setRoutes({{"Patrol", {"G3"}}});
  service->holdRoutes(true);
  service->announceRoutesUpdated();
  ASSERT_TRUE(waitFor([&] { return service->routesRequests() == 2; }));
  service->announceRoutesUpdated();
  service->announceRoutesUpdated();
  service->announceRoutesUpdated();
  // The announcements reached the producer before the routes are let go.
  service->setGoalInProgress("marker");
  ASSERT_TRUE(waitFor([&] { return routes->goalInProgress() == "marker"; }));
  service->releaseRoutes();
  ASSERT_TRUE(waitFor([&] { return service->routesRequests() == 3; }));
  service->releaseRoutes();
  KxQDownloadStatusData *status = link->toolkit->getDownloadStatusData();
  ASSERT_TRUE(waitFor(
      [&]
      {
        return routes->taskCount() == 1 && routes->findRoute("Patrol") != nullptr &&
               routes->findRoute("Patrol")->taskList(0)->taskCount() == 1 &&
               status->history().size() >= 4;
      }));
  flushEvents();
  EXPECT_EQ(3, service->routesRequests());
  // The first download raises no notice; each later one two.
  const QStringList notices = status->history();
  EXPECT_EQ(2, notices.filter("Routes updated").size());
  EXPECT_EQ(2, notices.filter("Routes download complete").size());
}

TEST_F(RobotTasksTest, WithoutProgressTheEmptyRoutesPacketInitialises)
{
  connect({"getRoutes", "routesUpdated"});
  service->setRoutes({{"A", {"G1"}}, {"B", {}}});
  routeProducer.reset(new KxQClientRouteListProducer(1, &link->client));
  routes.reset(new KxQRouteListData(1, routeProducer.get()));
  service->holdRoutes(true);
  routeProducer->startProduction(routes.get());
  kxqtest::PacketSeen seen(link->client, "getRoutes");
  service->releaseRoutes();
  // The routes and the empty packet have been handled; the routes are built
  // in a turn of the event loop that has not come yet, and the list is not
  // initialised before them.
  ASSERT_TRUE(fwtest::waitFor([&] { return seen.count() == 3; }));
  EXPECT_FALSE(routes->isInitialized());
  ASSERT_TRUE(waitFor([&] { return routes->isInitialized(); }));
  EXPECT_EQ(QStringList({"A", "B"}), routes->routeNames());
  EXPECT_TRUE(routeProducer->classFlag());
  // Pause and resume touch only progress requests, of which there are none.
  routeProducer->pauseProduction();
  routeProducer->resumeProduction();
  EXPECT_EQ(1, service->routesRequests());
}

// ---------------------------------------------------------------------------
// Task trace and debug replay
// ---------------------------------------------------------------------------

namespace
{
const std::vector<std::string> REPLAY_NAMES = {"debugReplayMetaData", "debugReplayCurrentState",
                                               "debugReplayCurrentTimeSecs"};
}

TEST_F(RobotTasksTest, TraceRecordsAreFollowedLive)
{
  connect({"traceTasks"});
  traceProducer.reset(new KxQClientRobotTraceTasksProducer(&link->client));
  trace.reset(new KxQRobotTraceTasksData(1, traceProducer.get()));
  // Not started: pausing only warns.
  traceProducer->pauseProduction();
  EXPECT_TRUE(log.contains("(myClient != NULL) && (myRobotTraceTasksData != NULL)"));
  traceProducer->startProduction(trace.get());
  EXPECT_TRUE(trace->isInitialized());
  EXPECT_TRUE(trace->isTraceAvailable());
  // The trace is sent while someone listens to it.
  QSignalSpy traced(trace.get(),
                    SIGNAL(taskTrace(QDateTime, bool, int, QString, QString, bool,
                                     KxQRobotTraceTasksData::ZormTaskReturnType, QString)));
  ASSERT_TRUE(waitFor([&] { return link->requestedInterval("traceTasks") == -1; }));
  const std::string longName(300, 'n');
  service->pushTrace(fwtest::Bytes());
  service->pushTrace(
      RobotTaskService::traceRecord(1700000000, true, 2, longName, "G1", true, -1, "blocked"));
  service->pushTrace(RobotTaskService::traceRecord(1700000001, false, 3, "say", "", false, 2, ""));
  ASSERT_TRUE(waitFor([&] { return traced.count() == 2; }));
  flushEvents();
  EXPECT_EQ(2, traced.count());
  EXPECT_EQ(QDateTime::fromSecsSinceEpoch(1700000000), traced.at(0).at(0).toDateTime());
  EXPECT_TRUE(traced.at(0).at(1).toBool());
  EXPECT_EQ(2, traced.at(0).at(2).toInt());
  EXPECT_EQ(QString::fromStdString(longName), traced.at(0).at(3).toString());
  EXPECT_EQ(QString("blocked"), traced.at(0).at(7).toString());
  // Status byte 0xFF is failed; 2 is unknown.
  EXPECT_EQ(KxQRobotTraceTasksData::FAILED,
            traced.at(0).at(6).value<KxQRobotTraceTasksData::ZormTaskReturnType>());
  EXPECT_EQ(2, trace->lastTaskStatus());
  EXPECT_EQ(QString("UNKNOWN"), KxQRobotTraceTasksData::resultText(trace->lastTaskStatus()));

  traceProducer->pauseProduction();
  ASSERT_TRUE(waitFor([&] { return link->requestedInterval("traceTasks") == 0; }));
  traceProducer->resumeProduction();
  ASSERT_TRUE(waitFor([&] { return link->requestedInterval("traceTasks") == -1; }));
}

TEST_F(RobotTasksTest, ReplayStateAndPositionArrive)
{
  connect(REPLAY_NAMES);
  replayProducer.reset(new KxQClientDebugReplayProducer(&link->client));
  replay.reset(new KxQDebugReplayData(1, replayProducer.get()));
  QSignalSpy meta(replay.get(), SIGNAL(replayMetaDataChanged()));
  replayProducer->startProduction(replay.get());
  EXPECT_TRUE(replay->isInitialized());
  ASSERT_TRUE(waitFor([&] { return meta.count() == 1; }));
  EXPECT_EQ(100, replay->replayDuration());
  EXPECT_EQ(QString("server 6.1"), replay->sourceVersion());
  EXPECT_EQ(QString("10.0.0.9"), replay->sourceAddress());
  EXPECT_EQ(QString("run.log"), replay->replayFileName());
  EXPECT_EQ(QDateTime::fromSecsSinceEpoch(1700000000), replay->startTime());
  // The position and state requests may reach the server after the meta data's reply.
  EXPECT_TRUE(
      waitFor([&] { return link->requestedInterval("debugReplayCurrentTimeSecs") == 200; }));
  EXPECT_TRUE(waitFor([&] { return link->requestedInterval("debugReplayCurrentState") == -1; }));

  RobotTaskService::Replay r = service->replay();
  r.seconds = 12;
  r.milliseconds = 500;
  service->setReplay(r);
  // 12.5 s, shown rounded.
  ASSERT_TRUE(waitFor([&] { return replay->currentTimeSecs() == 13; }));
  r.milliseconds = 400;
  service->setReplay(r);
  ASSERT_TRUE(waitFor([&] { return replay->currentTimeSecs() == 12; }));

  service->setReplayState(5);
  ASSERT_TRUE(log.waitFor("state <= (int)KxQDebugReplayData::ReplayState::MAX_VALUE"));
  service->setReplayState(4);
  ASSERT_TRUE(waitFor([&] { return replay->replayState() == ReplayState::STOPPING; }));
  service->setReplayState(2);
  ASSERT_TRUE(waitFor([&] { return replay->replayState() == ReplayState::RUNNING; }));

  // Resumed while running: state and position again, no meta data.
  const size_t metaRequests = link->onceRequests("debugReplayMetaData");
  replayProducer->pauseProduction();
  ASSERT_TRUE(waitFor([&] { return link->requestedInterval("debugReplayCurrentTimeSecs") == 0; }));
  replayProducer->resumeProduction();
  ASSERT_TRUE(
      waitFor([&] { return link->requestedInterval("debugReplayCurrentTimeSecs") == 200; }));
  EXPECT_EQ(-1, link->requestedInterval("debugReplayCurrentState"));
  flushEvents();
  EXPECT_EQ(metaRequests, link->onceRequests("debugReplayMetaData"));
}

TEST(TraceReplayToolkit, ReplayObeysItsCommands)
{
  kxqtest::resetEnv("TraceReplayToolkit");
  qInstallMessageHandler(&KxQLog::handleQtMessage);
  {
    kxqtest::ToolkitLink link({"update", "stop"});
    std::vector<std::string> names = REPLAY_NAMES;
    for (const char *command : {"debugReplayRun", "debugReplayPause", "debugReplaySetTimeSecs",
                                "debugReplayAdjustTimeSecs", "traceTasks"})
      names.push_back(command);
    RobotTaskService service(link.server, names);
    RobotTaskService::Replay r;
    r.duration = 60;
    r.state = 3;
    service.setReplay(r);
    KxQClientRobotToolkit *toolkit = link.connect();
    ASSERT_NE(nullptr, toolkit);
    KxQDebugReplayData *replay = toolkit->getDebugReplayData();
    ASSERT_NE(nullptr, replay);
    EXPECT_NE(nullptr, qobject_cast<KxQClientDebugReplayProducer *>(replay->producer()));
    KxQRobotTraceTasksData *trace = toolkit->getRobotTraceTasksData();
    ASSERT_NE(nullptr, trace);
    EXPECT_TRUE(trace->isTraceAvailable());
    ASSERT_TRUE(waitFor([&] { return replay->replayState() == ReplayState::PAUSED; }));
    ASSERT_TRUE(waitFor([&] { return replay->replayDuration() == 60; }));
    replay->play();
    ASSERT_TRUE(waitFor([&] { return replay->replayState() == ReplayState::RUNNING; }));
    replay->setReplayTime(30);
    ASSERT_TRUE(waitFor([&] { return replay->currentTimeSecs() == 30; }));
    replay->adjustReplayTime(-10);
    ASSERT_TRUE(waitFor([&] { return replay->currentTimeSecs() == 20; }));
    replay->pause();
    ASSERT_TRUE(waitFor([&] { return replay->replayState() == ReplayState::PAUSED; }));
    link.drop();
  }
  qInstallMessageHandler(nullptr);
  kxqtest::clearToolkits();
  kxqtest::resetEnv();
}
