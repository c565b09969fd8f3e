#include "fwtesting/SimulatedRobot.h"

#include <algorithm>
#include <chrono>

namespace fwtest
{
namespace
{
const char *const NAMES[] = {"update",
                             "updateNumbers",
                             "updateStrings",
                             "getIdentifier",
                             "getDominorManagerConnectionInfo",
                             "physicalInfo",
                             "batteryInfo",
                             "temperatureInfo",
                             "vyqWirelessInfo",
                             "getDebugLogInfo",
                             "getSafeDrive",
                             "waitTaskState",
                             "pauseTaskState",
                             "pathPlannerStatus",
                             "goalName",
                             "queryMotors",
                             "getLocState",
                             "getAutoDock",
                             "simpleCallCompleted",
                             "simpleCallState",
                             "modeBusyChanged",
                             "idleProcessingPending",
                             "mapChangesInProgress",
                             "startupGetState",
                             "configCausingRestart",
                             "robotQMUpdateLite",
                             "safetyStatusEStop",
                             "safetyStatusSafetyLaser",
                             "dockInfo",
                             "mappingStatus",
                             "mappingStart",
                             "mappingEnd",
                             "goalDistanceRemaining",
                             "centralGoalDistanceRemaining",
                             "getHeartbeatInterval",
                             "heartbeatTcp",
                             "heartbeatUdp",
                             "ackCommTcp",
                             "ackCommUdp",
                             "identGetConnectionID",
                             "listCommands",
                             "listStringCommands",
                             "listDrawings",
                             "getDrawingList",
                             "getMapCategoryList",
                             "getModeDataList",
                             "getModeInfo"};

const char *const ROBOT_COMMANDS[] = {"stop",
                                      "home",
                                      "follow",
                                      "wander",
                                      "tourGoals",
                                      "dock",
                                      "undock",
                                      "driveJoystick",
                                      "ratioDrive",
                                      "gotoPose",
                                      "gotoGoal",
                                      "executeMacro",
                                      "executeMacroTemplate",
                                      "switchToRoute",
                                      "patrol",
                                      "patrolRouteCount",
                                      "patrolRouteFromIndex",
                                      "resumePatrolRoute",
                                      "gotoRouteGoal",
                                      "gotoIndexedRouteGoal",
                                      "stay",
                                      "go",
                                      "simpleCall",
                                      "simpleCallChange",
                                      "simpleCallCancel",
                                      "pauseScheduler",
                                      "resumeScheduler",
                                      "startupSetRestartDelay",
                                      "setSafeDrive",
                                      "resetToHome",
                                      "reloadConfig",
                                      "localizeToPose",
                                      "waitTaskCancel",
                                      "pauseTaskCancel",
                                      "enableMotors",
                                      "setAutoDock",
                                      "shutdownRobot",
                                      "queuePickup",
                                      "queueDropoff",
                                      "queuePickupDropoff",
                                      "queueMultiGoalTwoArgPer",
                                      "queueCancel",
                                      "queueCancelLocal",
                                      "queueModify",
                                      "safetyTestStart",
                                      "safetyTestFinish",
                                      "safetyLaserTestDrive",
                                      "setMOTD",
                                      "log",
                                      "acknowledgeFault",
                                      "identSetSelfIdentifier",
                                      "identSetHereGoal",
                                      "identSetConnectionID",
                                      "teskCommand",
                                      "DebugLogStart",
                                      "DebugLogRestart",
                                      "DebugLogStop",
                                      "digitalOutputOn",
                                      "digitalOutputOff",
                                      "netSay",
                                      "debugReplayRun",
                                      "debugReplayPause",
                                      "debugReplaySetTimeSecs",
                                      "debugReplayAdjustTimeSecs",
                                      "resetCamera",
                                      "setCameraAbs",
                                      "setCameraAbsInt",
                                      "setCameraRel",
                                      "setCameraRelInt",
                                      "setCameraPct",
                                      "setCameraMode",
                                      "mappingStart",
                                      "mappingEnd"};

bool isCommand(const std::string &name)
{
  return std::find(std::begin(ROBOT_COMMANDS), std::end(ROBOT_COMMANDS), name) !=
         std::end(ROBOT_COMMANDS);
}

void writePairs(BodyWriter &w, const std::vector<SimulatedRobot::NamePair> &pairs)
{
  for (const SimulatedRobot::NamePair &pair : pairs)
    w.str(pair.first).str(pair.second);
}

void writeDrawing(BodyWriter &w, const SimulatedRobot::Drawing &d)
{
  w.str(d.name)
      .str(d.shape)
      .i32(d.primaryColor)
      .i32(d.size)
      .i32(d.layer)
      .i32(d.refresh)
      .i32(d.secondaryColor);
}

bool isHeartbeat(const std::string &name)
{
  return name == "heartbeatTcp" || name == "heartbeatUdp";
}

void writeNumbers(BodyWriter &w, const SimulatedRobot::State &s, bool withTemperature)
{
  w.i16(s.battery).i32(s.pose.x).i32(s.pose.y).i16(static_cast<int16_t>(s.pose.th));
  w.i16(s.velocity).i16(s.rotationalVelocity).i16(s.lateralVelocity);
  if (withTemperature)
    w.i8(s.temperature);
}

void writeSafety(BodyWriter &w, const SimulatedRobot::SafetySystem &s, bool isLaser)
{
  w.u16(s.system).u16(s.state).str(s.model).u8(s.eStopButton);
  if (isLaser)
    w.u8(s.driveMode)
        .u8(s.eStopLaser)
        .u8(s.steady)
        .i32(s.speedZone)
        .i32(s.currentSpeed)
        .i32(s.maximumSpeed)
        .i32(s.zoneDivider);
  w.u8(s.motors).str(s.serialNumber);
  if (s.hasMacAddress)
  {
    w.str(s.macAddress);
    if (s.hasExtraInfo)
      w.str(s.extraInfo);
  }
}
} // namespace

SimulatedRobot::SimulatedRobot(RobotServer &server) : myServer(server)
{
  myState.eStop.system = 0;
  myState.eStop.model = "HX";
  myState.eStop.serialNumber = "SN-1";
  myState.safetyLaser.system = 1;
  myState.safetyLaser.model = "HX";
  myState.safetyLaser.serialNumber = "SN-1";
  myHeartbeatThread = std::thread(&SimulatedRobot::runHeartbeats, this);
}

SimulatedRobot::~SimulatedRobot()
{
  // The server's handlers use this robot: they must not run once it is gone.
  myServer.stop();
  stopMoving();
  {
    std::lock_guard<std::mutex> lock(myThreadMutex);
    myIsStopping = true;
  }
  myWake.notify_all();
  if (myHeartbeatThread.joinable())
    myHeartbeatThread.join();
}

const std::vector<std::string> &SimulatedRobot::allNames()
{
  static const std::vector<std::string> names(std::begin(NAMES), std::end(NAMES));
  return names;
}

const std::vector<std::string> &SimulatedRobot::commandNames()
{
  static const std::vector<std::string> names(std::begin(ROBOT_COMMANDS), std::end(ROBOT_COMMANDS));
  return names;
}

void SimulatedRobot::offer(const std::vector<std::string> &names)
{
  for (const std::string &name : names)
  {
    {
      std::lock_guard<std::mutex> lock(myMutex);
      if (!myOffered.insert(name).second)
        continue;
    }
    myServer.addData(name, "simulated " + name);
    myServer.onRequest(name,
                       [this, name](const RobotServer::Request &request, Bytes &reply)
                       {
                         // Heartbeats go out on their own clock, not as replies.
                         if (isHeartbeat(name))
                           return false;
                         if (isCommand(name))
                         {
                           const bool isAnswered = answerCommand(request, reply);
                           std::lock_guard<std::mutex> lock(myObserverMutex);
                           if (myCommandObserver)
                             myCommandObserver(Command{request.connection, request.name,
                                                       request.body,
                                                       std::chrono::steady_clock::now()});
                           return isAnswered;
                         }
                         if (name == "getDrawingList")
                         {
                           pushDrawingList(request.connection);
                           return false;
                         }
                         {
                           std::lock_guard<std::mutex> lock(myMutex);
                           if (myIsVarying && request.interval > 0)
                             advanceLocked(name);
                           reply = encodeLocked(name);
                         }
                         countSent(name);
                         return true;
                       });
  }
}

bool SimulatedRobot::isOffered(const std::string &name)
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myOffered.count(name) != 0;
}

SimulatedRobot::State SimulatedRobot::state()
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myState;
}

Bytes SimulatedRobot::encode(const std::string &name)
{
  std::lock_guard<std::mutex> lock(myMutex);
  return encodeLocked(name);
}

Bytes SimulatedRobot::encodeLocked(const std::string &name)
{
  const State &s = myState;
  BodyWriter w;
  // The temperature byte travels once the robot offers its thresholds.
  const bool withTemperature = myOffered.count("temperatureInfo") != 0;
  if (name == "update")
  {
    w.str(s.status).str(s.mode);
    writeNumbers(w, s, withTemperature);
  }
  else if (name == "updateNumbers")
    writeNumbers(w, s, withTemperature);
  else if (name == "updateStrings")
  {
    w.str(s.status).str(s.mode);
    if (s.hasExtendedStatus)
      w.str(s.extendedStatus);
  }
  else if (name == "getIdentifier")
    w.str(s.identifier);
  else if (name == "getDominorManagerConnectionInfo")
    w.u8(s.usingDM)
        .u8(s.connectedToDM)
        .str(s.dmAddress)
        .u8(s.lastDMForConnection)
        .str(s.lastDMMessage);
  else if (name == "physicalInfo")
    w.str(s.robotType)
        .str(s.robotSubType)
        .i16(s.width)
        .i16(s.lengthFront)
        .i16(s.lengthRear)
        .i8(s.hasLateral);
  else if (name == "batteryInfo")
  {
    w.dbl(s.lowVoltage).dbl(s.shutdownVoltage);
    if (s.stateOfChargeFlag >= 0)
      w.u8(static_cast<uint8_t>(s.stateOfChargeFlag));
  }
  else if (name == "temperatureInfo")
    w.i8(s.highTemperature).i8(s.disabledMotorsTemperature);
  else if (name == "vyqWirelessInfo")
    w.str(s.wirelessAddress).i32(s.wirelessLink).i32(s.wirelessQuality);
  else if (name == "getDebugLogInfo")
    w.i8(s.debugLogState).dbl(s.debugLogSeconds).str(s.debugLogFinalName);
  else if (name == "getSafeDrive")
    w.u8(s.safeDrive);
  else if (name == "waitTaskState")
    w.i32(s.waitState);
  else if (name == "pauseTaskState")
    w.i32(s.pauseState);
  else if (name == "pathPlannerStatus")
    w.str(s.pathPlannerStatus);
  else if (name == "goalName")
    w.str(s.goalName);
  else if (name == "queryMotors")
    w.u8(s.motors);
  else if (name == "getLocState")
    w.u8(s.locState).u16(s.locScore);
  else if (name == "getAutoDock")
    w.u8(s.autoDock);
  else if (name == "simpleCallCompleted")
    w.u8(s.deliveryComplete);
  else if (name == "simpleCallState")
    w.u8(s.deliveryState).str(s.deliveryFirst).str(s.deliverySecond).u8(s.deliveryFlag);
  else if (name == "modeBusyChanged")
    w.i8(s.busy);
  else if (name == "idleProcessingPending")
    w.i8(s.idleProcessingPending);
  else if (name == "mapChangesInProgress")
    w.i8(s.mapChangesInProgress);
  else if (name == "startupGetState")
    w.u8(s.startupState).str(s.startupInfo).u16(s.startupSecs);
  else if (name == "configCausingRestart")
    w.i8(s.configCausingRestart);
  else if (name == "robotQMUpdateLite")
    w.u8(s.qmState[0]).u8(s.qmState[1]).u8(s.qmState[2]);
  else if (name == "safetyStatusEStop")
    writeSafety(w, s.eStop, false);
  else if (name == "safetyStatusSafetyLaser")
    writeSafety(w, s.safetyLaser, true);
  else if (name == "dockInfo")
  {
    w.u8(s.dockState).u8(s.lowBatteryDock);
    if (s.hasSecsToShutdown)
      w.u16(s.secsToShutdown);
  }
  else if (name == "mappingStatus")
    w.str(s.mapFileName);
  else if (name == "mappingStart")
    w.i8(s.mappingStartResult);
  else if (name == "mappingEnd")
    w.i8(s.mappingEndResult);
  else if (name == "goalDistanceRemaining")
    w.str(s.goal).i32(s.distance);
  else if (name == "centralGoalDistanceRemaining")
  {
    w.u16(static_cast<uint16_t>(s.centralDistances.size()));
    for (const DistanceRecord &record : s.centralDistances)
      w.str(record.robotName).str(record.goal).i32(record.distance);
  }
  else if (name == "getHeartbeatInterval")
    w.u32(s.heartbeatInterval);
  else if (name == "identGetConnectionID")
    w.u32(s.connectionId);
  else if (name == "listCommands" || name == "listStringCommands")
  {
    const std::vector<NamePair> &list = name == "listCommands" ? s.commands : s.stringCommands;
    w.i16(static_cast<int16_t>(list.size()));
    writePairs(w, list);
  }
  else if (name == "listDrawings")
  {
    w.i32(static_cast<int32_t>(s.drawings.size()));
    for (const Drawing &d : s.drawings)
      writeDrawing(w, d);
  }
  else if (name == "getMapCategoryList")
  {
    w.i16(static_cast<int16_t>(s.mapCategories.size()));
    for (const std::string &category : s.mapCategories)
      w.str(category);
  }
  else if (name == "getModeDataList")
  {
    w.i32(static_cast<int32_t>(s.modeList.size()));
    writePairs(w, s.modeList);
  }
  else if (name == "getModeInfo")
    w.str(s.activeMode).u8(s.modeLocked).u8(s.modeWillUnlock);
  return w.data();
}

bool SimulatedRobot::answerCommand(const RobotServer::Request &request, Bytes &reply)
{
  std::lock_guard<std::mutex> lock(myMutex);
  myCommands.push_back(
      {request.connection, request.name, request.body, std::chrono::steady_clock::now()});
  BodyWriter w;
  if (request.name == "setMOTD")
    w.u8(myState.motdResult);
  else if (request.name == "startupSetRestartDelay")
    w.u8(myState.restartDelayResult);
  else if (request.name == "simpleCall" || request.name == "simpleCallChange" ||
           request.name == "simpleCallCancel")
    w.u8(myState.deliveryRequestStatus);
  // A scan's start and end are commands; the robot answers with its result.
  else if (request.name == "mappingStart")
    w.i8(myState.mappingStartResult);
  else if (request.name == "mappingEnd")
    w.i8(myState.mappingEndResult);
  else
    return false;
  reply = w.data();
  ++mySent[request.name];
  return true;
}

void SimulatedRobot::pushDrawingList(int connection)
{
  std::vector<Bytes> bodies;
  {
    std::lock_guard<std::mutex> lock(myMutex);
    for (const Drawing &d : myState.drawings)
    {
      BodyWriter w;
      writeDrawing(w, d);
      w.str(d.visibility);
      bodies.push_back(w.data());
    }
  }
  bodies.push_back(Bytes());
  for (const Bytes &body : bodies)
    if (myServer.push(connection, "getDrawingList", body))
      countSent("getDrawingList");
}

std::vector<SimulatedRobot::Command> SimulatedRobot::commands()
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myCommands;
}

std::vector<Bytes> SimulatedRobot::commandBodies(const std::string &name)
{
  std::lock_guard<std::mutex> lock(myMutex);
  std::vector<Bytes> bodies;
  for (const Command &command : myCommands)
    if (command.name == name)
      bodies.push_back(command.body);
  return bodies;
}

void SimulatedRobot::clearCommands()
{
  std::lock_guard<std::mutex> lock(myMutex);
  myCommands.clear();
}

bool SimulatedRobot::pushNow(int connection, const std::string &name)
{
  const Bytes body = encode(name);
  if (!myServer.push(connection, name, body))
    return false;
  countSent(name);
  return true;
}

void SimulatedRobot::setCommandObserver(std::function<void(const Command &)> observer)
{
  std::lock_guard<std::mutex> lock(myObserverMutex);
  myCommandObserver = std::move(observer);
}

void SimulatedRobot::change(const std::function<void(State &)> &edit)
{
  std::map<std::string, Bytes> before;
  {
    std::lock_guard<std::mutex> lock(myMutex);
    for (const std::string &name : myOffered)
      before[name] = encodeLocked(name);
    edit(myState);
  }
  pushChanged(before);
}

void SimulatedRobot::pushChanged(const std::map<std::string, Bytes> &before)
{
  // Pushed outside the robot's lock: the server's handlers take it under
  // the server's lock.
  for (const auto &entry : before)
  {
    if (isHeartbeat(entry.first))
      continue;
    Bytes after = encode(entry.first);
    if (after != entry.second)
      pushToSubscribers(entry.first, after, true);
  }
}

void SimulatedRobot::pushToSubscribers(const std::string &name, const Bytes &body,
                                       bool onChangeOnly)
{
  for (const auto &sub : myServer.subscribers(name))
  {
    if (onChangeOnly && sub.second != -1)
      continue;
    if (myServer.push(sub.first, name, body, name == "heartbeatUdp"))
      countSent(name);
  }
}

void SimulatedRobot::countSent(const std::string &name)
{
  std::lock_guard<std::mutex> lock(myMutex);
  ++mySent[name];
}

std::map<std::string, long> SimulatedRobot::sentCounts()
{
  std::lock_guard<std::mutex> lock(myMutex);
  return mySent;
}

void SimulatedRobot::setPath(const std::vector<Point> &path)
{
  std::lock_guard<std::mutex> lock(myMutex);
  myPath = path;
  myPathIndex = 0;
}

void SimulatedRobot::step()
{
  change(
      [this](State &s)
      {
        if (myPath.empty())
          return;
        myPathIndex = (myPathIndex + 1) % myPath.size();
        s.pose = myPath[myPathIndex];
      });
}

void SimulatedRobot::setVarying(bool isVarying)
{
  std::lock_guard<std::mutex> lock(myMutex);
  myIsVarying = isVarying;
}

void SimulatedRobot::advanceLocked(const std::string &name)
{
  State &s = myState;
  const long tick = ++myTick;
  const int small = static_cast<int>(tick % 1000);
  if (name == "update" || name == "updateNumbers")
  {
    if (!myPath.empty())
    {
      myPathIndex = (myPathIndex + 1) % myPath.size();
      s.pose = myPath[myPathIndex];
    }
    s.pose.x += 10;
    s.battery = static_cast<int16_t>(200 + small % 50);
    s.velocity = static_cast<int16_t>(small);
  }
  else if (name == "updateStrings")
    s.status = "Driving " + std::to_string(tick);
  else if (name == "getLocState")
    s.locScore = static_cast<uint16_t>(small);
  else if (name == "modeBusyChanged")
    s.busy = static_cast<int8_t>(s.busy == 0 ? 1 : 0);
  else if (name == "safetyStatusEStop")
    s.eStop.eStopButton = static_cast<uint8_t>(s.eStop.eStopButton == 0 ? 1 : 0);
  else if (name == "safetyStatusSafetyLaser")
    s.safetyLaser.currentSpeed = small;
  else if (name == "dockInfo")
    // A robot counts down to a shutdown only while it cannot reach its dock:
    // one that is not docking varies its forced-docking flag, no countdown.
    s.lowBatteryDock = static_cast<uint8_t>(s.lowBatteryDock == 0 ? 1 : 0);
  else if (name == "mappingStatus")
    s.mapFileName = "map" + std::to_string(tick);
  else if (name == "goalDistanceRemaining")
    s.distance = small;
  else if (name == "pathPlannerStatus")
    s.pathPlannerStatus = "Planning " + std::to_string(tick);
  else if (name == "goalName")
    s.goalName = "Goal" + std::to_string(tick);
}

void SimulatedRobot::startMoving(const std::vector<std::string> &names, int periodMs)
{
  stopMoving();
  {
    std::lock_guard<std::mutex> lock(myThreadMutex);
    myIsMoving = true;
  }
  myMovingThread = std::thread(&SimulatedRobot::runMoving, this, names, periodMs);
}

void SimulatedRobot::stopMoving()
{
  {
    std::lock_guard<std::mutex> lock(myThreadMutex);
    myIsMoving = false;
  }
  myWake.notify_all();
  if (myMovingThread.joinable())
    myMovingThread.join();
}

void SimulatedRobot::runMoving(std::vector<std::string> names, int periodMs)
{
  auto next = std::chrono::steady_clock::now();
  for (;;)
  {
    next += std::chrono::milliseconds(periodMs);
    {
      std::unique_lock<std::mutex> lock(myThreadMutex);
      if (myWake.wait_until(lock, next, [this] { return !myIsMoving || myIsStopping; }))
        return;
    }
    for (const std::string &name : names)
    {
      Bytes body;
      {
        std::lock_guard<std::mutex> lock(myMutex);
        advanceLocked(name);
        body = encodeLocked(name);
      }
      pushToSubscribers(name, body, true);
    }
  }
}

void SimulatedRobot::runHeartbeats()
{
  auto next = std::chrono::steady_clock::now();
  for (;;)
  {
    int interval = 0;
    bool isTcp = false;
    bool isUdp = false;
    {
      std::lock_guard<std::mutex> lock(myMutex);
      interval = static_cast<int>(std::max<uint32_t>(myState.heartbeatInterval, 10));
      isTcp = myOffered.count("heartbeatTcp") != 0;
      isUdp = myOffered.count("heartbeatUdp") != 0;
    }
    next += std::chrono::milliseconds(interval);
    {
      std::unique_lock<std::mutex> lock(myThreadMutex);
      if (myWake.wait_until(lock, next, [this] { return myIsStopping; }))
        return;
    }
    if (isTcp)
      pushToSubscribers("heartbeatTcp", Bytes(), false);
    if (isUdp)
      pushToSubscribers("heartbeatUdp", Bytes(), false);
  }
}
} // namespace fwtest
