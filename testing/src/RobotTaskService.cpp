#include "fwtesting/RobotTaskService.h"

#include <algorithm>

namespace fwtest
{
namespace
{
const char *const TASK_LISTS[] = {"getRobotTaskListV7", "getRobotTaskList", "getTaskList"};
} // namespace

const std::vector<std::string> &RobotTaskService::allNames()
{
  static const std::vector<std::string> names = {"getRobotTaskListV7",
                                                 "getRobotTaskList",
                                                 "getTaskList",
                                                 "getRoutes",
                                                 "routesUpdated",
                                                 "patrolInProgress",
                                                 "gotoGoalInProgress",
                                                 "patrolResumable",
                                                 "traceTasks",
                                                 "debugReplayMetaData",
                                                 "debugReplayCurrentState",
                                                 "debugReplayCurrentTimeSecs",
                                                 "debugReplayRun",
                                                 "debugReplayPause",
                                                 "debugReplaySetTimeSecs",
                                                 "debugReplayAdjustTimeSecs"};
  return names;
}

Bytes RobotTaskService::encodeTask(const Task &task, const std::string &requestName)
{
  const bool hasCategories = requestName != "getTaskList";
  const int version = requestName == "getRobotTaskListV7" ? 7 : 1;
  BodyWriter w;
  w.str(task.name).str(task.description);
  if (hasCategories)
    w.str(task.categories);
  w.i16(int16_t(task.params.size() + size_t(task.extraCount)));
  for (const ConfigParam &p : task.params)
    RobotConfigService::writeVersioned(w, p, version, hasCategories);
  if (task.hasClassName)
    w.str(task.className);
  return w;
}

RobotTaskService::RobotTaskService(RobotServer &server, const std::vector<std::string> &offered)
    : myServer(server)
{
  using Req = RobotServer::Request;
  for (const std::string &name : offered)
    server.addData(name, "tasks");
  auto isOffered = [&offered](const std::string &name)
  { return std::find(offered.begin(), offered.end(), name) != offered.end(); };

  for (const char *list : TASK_LISTS)
  {
    const std::string name = list;
    if (!isOffered(name))
      continue;
    server.onRequest(name,
                     [this, name](const Req &r, Bytes &reply)
                     {
                       std::vector<Task> tasks;
                       {
                         std::lock_guard<std::mutex> l(myMutex);
                         myTaskListRequests.emplace_back(name, r.connection);
                         tasks = myTasks;
                       }
                       for (const Task &t : tasks)
                         myServer.push(r.connection, name, encodeTask(t, name));
                       reply = BodyWriter().str("");
                       return true;
                     });
  }
  if (isOffered("getRoutes"))
    server.onRequest("getRoutes",
                     [this](const Req &r, Bytes &)
                     {
                       {
                         std::lock_guard<std::mutex> l(myMutex);
                         ++myRoutesRequests;
                         if (myIsRoutesHeld)
                         {
                           myHeldRoutes.push_back(r.connection);
                           return false;
                         }
                       }
                       answerRoutes(r.connection);
                       return false;
                     });
  server.onRequest("routesUpdated", [](const Req &, Bytes &) { return false; });
  server.onRequest("patrolInProgress",
                   [this](const Req &, Bytes &reply)
                   {
                     std::lock_guard<std::mutex> l(myMutex);
                     reply = patrolLocked();
                     return true;
                   });
  server.onRequest("gotoGoalInProgress",
                   [this](const Req &, Bytes &reply)
                   {
                     std::lock_guard<std::mutex> l(myMutex);
                     reply = goalLocked();
                     return true;
                   });
  server.onRequest("patrolResumable",
                   [this](const Req &, Bytes &reply)
                   {
                     std::lock_guard<std::mutex> l(myMutex);
                     reply = resumableLocked();
                     return true;
                   });
  server.onRequest("traceTasks", [](const Req &, Bytes &) { return false; });

  server.onRequest(
      "debugReplayMetaData",
      [this](const Req &, Bytes &reply)
      {
        std::lock_guard<std::mutex> l(myMutex);
        BodyWriter w;
        w.u16(myReplay.duration).i64(int64_t(myReplay.startTime)).i64(0).i32(myReplay.value);
        for (const std::string &t : myReplay.texts)
          w.str(t);
        reply = w;
        return true;
      });
  server.onRequest("debugReplayCurrentState",
                   [this](const Req &, Bytes &reply)
                   {
                     std::lock_guard<std::mutex> l(myMutex);
                     reply = BodyWriter().u8(myReplay.state);
                     return true;
                   });
  server.onRequest("debugReplayCurrentTimeSecs",
                   [this](const Req &, Bytes &reply)
                   {
                     std::lock_guard<std::mutex> l(myMutex);
                     reply = BodyWriter().u32(myReplay.seconds).u32(myReplay.milliseconds);
                     return true;
                   });
  for (uint8_t state : {uint8_t(2), uint8_t(3)})
    server.onRequest(state == 2 ? "debugReplayRun" : "debugReplayPause",
                     [this, state](const Req &, Bytes &)
                     {
                       setReplayState(state);
                       return false;
                     });
  for (bool isAbsolute : {true, false})
    server.onRequest(isAbsolute ? "debugReplaySetTimeSecs" : "debugReplayAdjustTimeSecs",
                     [this, isAbsolute](const Req &r, Bytes &)
                     {
                       BodyReader in(r.body);
                       const int16_t value = in.i16();
                       if (!in.ok())
                         return false;
                       std::lock_guard<std::mutex> l(myMutex);
                       const int64_t target =
                           isAbsolute ? value : int64_t(myReplay.seconds) + value;
                       myReplay.seconds = uint32_t(
                           std::max<int64_t>(0, std::min<int64_t>(target, myReplay.duration)));
                       myReplay.milliseconds = 0;
                       return false;
                     });
}

void RobotTaskService::push(const std::string &name, const Bytes &body)
{
  for (const auto &sub : myServer.subscribers(name))
    if (sub.second == -1)
      myServer.push(sub.first, name, body);
}

void RobotTaskService::answerRoutes(int connection)
{
  std::vector<Route> routes;
  {
    std::lock_guard<std::mutex> l(myMutex);
    routes = myRoutes;
  }
  for (const Route &route : routes)
  {
    BodyWriter w;
    w.str(route.name);
    for (const std::string &goal : route.goals)
      w.str(goal);
    myServer.push(connection, "getRoutes", w);
  }
  myServer.push(connection, "getRoutes", Bytes());
}

void RobotTaskService::setTasks(std::vector<Task> tasks)
{
  std::lock_guard<std::mutex> l(myMutex);
  myTasks = std::move(tasks);
}

void RobotTaskService::setRoutes(std::vector<Route> routes)
{
  std::lock_guard<std::mutex> l(myMutex);
  myRoutes = std::move(routes);
}

void RobotTaskService::holdRoutes(bool isHeld)
{
  std::lock_guard<std::mutex> l(myMutex);
  myIsRoutesHeld = isHeld;
}

void RobotTaskService::releaseRoutes()
{
  std::vector<int> held;
  {
    std::lock_guard<std::mutex> l(myMutex);
    held.swap(myHeldRoutes);
    myIsRoutesHeld = false;
  }
  for (int connection : held)
    answerRoutes(connection);
}

int RobotTaskService::routesRequests()
{
  std::lock_guard<std::mutex> l(myMutex);
  return myRoutesRequests;
}

int RobotTaskService::taskListRequests(const std::string &name)
{
  std::lock_guard<std::mutex> l(myMutex);
  return int(std::count_if(myTaskListRequests.begin(), myTaskListRequests.end(),
                           [&name](const std::pair<std::string, int> &r)
                           { return r.first == name; }));
}

void RobotTaskService::announceRoutesUpdated()
{
  push("routesUpdated", Bytes());
}

Bytes RobotTaskService::patrolLocked()
{
  return BodyWriter().str(myPatrolRoute).i32(myPatrolIndex).u8(0).u8(myIsPatrolling ? 1 : 0);
}

Bytes RobotTaskService::goalLocked()
{
  return BodyWriter().str(myGoal);
}

Bytes RobotTaskService::resumableLocked()
{
  return BodyWriter().str(myResumableRoute).u8(myIsResumable ? 1 : 0);
}

void RobotTaskService::setPatrol(const std::string &route, int32_t taskIndex, bool isInProgress)
{
  Bytes body;
  {
    std::lock_guard<std::mutex> l(myMutex);
    myPatrolRoute = route;
    myPatrolIndex = taskIndex;
    myIsPatrolling = isInProgress;
    body = patrolLocked();
  }
  push("patrolInProgress", body);
}

void RobotTaskService::setGoalInProgress(const std::string &goal)
{
  Bytes body;
  {
    std::lock_guard<std::mutex> l(myMutex);
    myGoal = goal;
    body = goalLocked();
  }
  push("gotoGoalInProgress", body);
}

void RobotTaskService::setResumable(const std::string &route, bool isResumable)
{
  Bytes body;
  {
    std::lock_guard<std::mutex> l(myMutex);
    myResumableRoute = route;
    myIsResumable = isResumable;
    body = resumableLocked();
  }
  push("patrolResumable", body);
}

void RobotTaskService::pushTrace(const Bytes &body)
{
  push("traceTasks", body);
}

Bytes RobotTaskService::traceRecord(uint64_t time, bool isExecution, int16_t depth,
                                    const std::string &name, const std::string &details,
                                    bool isStarted, int8_t status, const std::string &info)
{
  return BodyWriter()
      .i64(int64_t(time))
      .u8(isExecution ? 1 : 0)
      .i16(depth)
      .str(name)
      .str(details)
      .i8(isStarted ? 1 : 0)
      .i8(status)
      .str(info);
}

void RobotTaskService::setReplay(const Replay &replay)
{
  std::lock_guard<std::mutex> l(myMutex);
  myReplay = replay;
}

RobotTaskService::Replay RobotTaskService::replay()
{
  std::lock_guard<std::mutex> l(myMutex);
  return myReplay;
}

void RobotTaskService::setReplayState(uint8_t state)
{
  {
    std::lock_guard<std::mutex> l(myMutex);
    myReplay.state = state;
  }
  push("debugReplayCurrentState", BodyWriter().u8(state));
}
} // namespace fwtest
