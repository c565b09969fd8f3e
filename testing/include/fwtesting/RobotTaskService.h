#ifndef FWTESTING_ROBOTTASKSERVICE_H
#define FWTESTING_ROBOTTASKSERVICE_H

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "fwtesting/RobotConfigService.h"
#include "fwtesting/RobotServer.h"

namespace fwtest
{
/// What a robot offers of tasks and their running: its task classes
/// ("getRobotTaskListV7", "getRobotTaskList", "getTaskList": one task per
/// packet, then an empty name), its routes ("getRoutes": one route per
/// packet, then an empty packet; "routesUpdated" announcements), the route
/// progress ("patrolInProgress", "gotoGoalInProgress", "patrolResumable"),
/// the task trace ("traceTasks") and a debug replay that obeys the replay
/// commands ("debugReplayRun", "debugReplayPause",
/// "debugReplaySetTimeSecs", "debugReplayAdjustTimeSecs").
class RobotTaskService
{
public:
  struct Task
  {
    std::string name;
    std::string description;
    std::string categories; ///< "|" between them
    std::vector<ConfigParam> params;
    bool hasClassName = false;
    std::string className;
    /// A count above the parameters sent, for broken records.
    int extraCount = 0;
  };

  struct Route
  {
    std::string name;
    std::vector<std::string> goals;
  };

  struct Replay
  {
    uint16_t duration = 0;
    uint64_t startTime = 0;
    int32_t value = 0;
    std::string texts[6];
    uint8_t state = 0;
    uint32_t seconds = 0;
    uint32_t milliseconds = 0;
  };

  /// Every name the service can offer.
  static const std::vector<std::string> &allNames();

  /// Lists and serves the given names (from allNames()).
  RobotTaskService(RobotServer &server, const std::vector<std::string> &offered);

  void setTasks(std::vector<Task> tasks);
  void setRoutes(std::vector<Route> routes);
  /// While held, "getRoutes" requests are counted but not answered until
  /// released.
  void holdRoutes(bool isHeld);
  void releaseRoutes();
  int routesRequests();
  int taskListRequests(const std::string &name);
  void announceRoutesUpdated();

  void setPatrol(const std::string &route, int32_t taskIndex, bool isInProgress);
  void setGoalInProgress(const std::string &goal);
  void setResumable(const std::string &route, bool isResumable);

  void pushTrace(const Bytes &body);
  static Bytes traceRecord(uint64_t time, bool isExecution, int16_t depth, const std::string &name,
                           const std::string &details, bool isStarted, int8_t status,
                           const std::string &info);

  void setReplay(const Replay &replay);
  Replay replay();
  /// Pushes the state to the connections that asked with -1.
  void setReplayState(uint8_t state);

  /// One task record of a request's layout.
  static Bytes encodeTask(const Task &task, const std::string &requestName);

private:
  void push(const std::string &name, const Bytes &body);
  Bytes patrolLocked();
  Bytes goalLocked();
  Bytes resumableLocked();
  void answerRoutes(int connection);

  RobotServer &myServer;
  std::mutex myMutex;
  std::vector<Task> myTasks;
  std::vector<Route> myRoutes;
  bool myIsRoutesHeld = false;
  std::vector<int> myHeldRoutes;
  int myRoutesRequests = 0;
  std::vector<std::pair<std::string, int>> myTaskListRequests;
  std::string myPatrolRoute;
  int32_t myPatrolIndex = -1;
  bool myIsPatrolling = false;
  std::string myGoal;
  std::string myResumableRoute;
  bool myIsResumable = false;
  Replay myReplay;
};
} // namespace fwtest

#endif
