#ifndef FWTESTING_SIMULATEDROBOT_H
#define FWTESTING_SIMULATEDROBOT_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fwtesting/RobotServer.h"
#include "fwtesting/WireCodec.h"

namespace fwtest
{
/// A robot behind a RobotServer: its live state (a pose moving on a path,
/// battery, texts, status kinds, safety, docking, mapping, distances, link
/// health), encoded with the fixture's own codec in the layouts of the
/// robot protocol. Periodic requests are served at their interval; a name
/// asked for with -1 is pushed whenever the test changes its value;
/// heartbeats go out every heartbeat interval.
class SimulatedRobot
{
public:
  struct Point
  {
    int x = 0;
    int y = 0;
    int th = 0;
  };

  struct SafetySystem
  {
    uint16_t system = 0;
    uint16_t state = 0;
    std::string model;
    uint8_t eStopButton = 0;
    uint8_t driveMode = 0;
    uint8_t eStopLaser = 0;
    uint8_t steady = 0;
    int32_t speedZone = 0;
    int32_t currentSpeed = 0;
    int32_t maximumSpeed = 0;
    int32_t zoneDivider = -1;
    uint8_t motors = 1;
    std::string serialNumber;
    bool hasMacAddress = false;
    std::string macAddress;
    bool hasExtraInfo = false;
    std::string extraInfo;
  };

  struct DistanceRecord
  {
    std::string robotName;
    std::string goal;
    int32_t distance = 0;
  };

  /// A custom drawing of "listDrawings" and "getDrawingList".
  struct Drawing
  {
    std::string name;
    std::string shape = "polyLine";
    int32_t primaryColor = 0xff0000;
    int32_t size = 10;
    int32_t layer = 0;
    int32_t refresh = 500;
    int32_t secondaryColor = 0x00ff00;
    std::string visibility = "DefaultOn"; ///< "getDrawingList" only
  };

  /// A command name and its description, or a mode and a request name.
  using NamePair = std::pair<std::string, std::string>;

  /// A command request that reached the robot.
  struct Command
  {
    int connection = 0;
    std::string name;
    Bytes body;
    /// When the request arrived (steady clock).
    std::chrono::steady_clock::time_point at;
  };

  struct State
  {
    // "update", "updateNumbers", "updateStrings"
    std::string status = "Idle";
    std::string mode = "Ready";
    bool hasExtendedStatus = false;
    std::string extendedStatus;
    int16_t battery = 245; ///< tenths of volts or percent
    Point pose;
    int16_t velocity = 0;
    int16_t rotationalVelocity = 0;
    int16_t lateralVelocity = 0;
    int8_t temperature = 30;
    // Optional robot information
    std::string identifier = "sim-robot";
    uint8_t usingDM = 0;
    uint8_t connectedToDM = 0;
    std::string dmAddress;
    uint8_t lastDMForConnection = 0;
    std::string lastDMMessage;
    std::string robotType = "sim";
    std::string robotSubType = "sim-a";
    int16_t width = 500;
    int16_t lengthFront = 400;
    int16_t lengthRear = 300;
    int8_t hasLateral = 0;
    double lowVoltage = 11.5;
    double shutdownVoltage = 11.0;
    int stateOfChargeFlag = -1; ///< -1: the flag is not sent
    int8_t highTemperature = 50;
    int8_t disabledMotorsTemperature = 60;
    std::string wirelessAddress = "10.0.0.2";
    int32_t wirelessLink = 1;
    int32_t wirelessQuality = 80;
    int8_t debugLogState = 0;
    double debugLogSeconds = -1;
    std::string debugLogFinalName;
    // Status kinds
    uint8_t safeDrive = 1;
    int32_t waitState = -5;
    int32_t pauseState = -5;
    std::string pathPlannerStatus;
    std::string goalName;
    uint8_t motors = 0;
    uint8_t locState = 0;
    uint16_t locScore = 1000;
    uint8_t autoDock = 1;
    uint8_t deliveryComplete = 1;
    uint8_t deliveryState = 0;
    std::string deliveryFirst;
    std::string deliverySecond;
    uint8_t deliveryFlag = 0;
    int8_t busy = 0;
    int8_t idleProcessingPending = 0;
    int8_t mapChangesInProgress = 0;
    uint8_t startupState = 4;
    std::string startupInfo;
    uint16_t startupSecs = 0;
    int8_t configCausingRestart = 1;
    uint8_t qmState[3] = {1, 1, 1};
    // Safety
    SafetySystem eStop;
    SafetySystem safetyLaser;
    // Docking, mapping, distance
    uint8_t dockState = 0;
    uint8_t lowBatteryDock = 0;
    bool hasSecsToShutdown = true;
    uint16_t secsToShutdown = 0;
    std::string mapFileName;
    int8_t mappingStartResult = 0;
    int8_t mappingEndResult = 0;
    std::string goal = "Goal1";
    int32_t distance = 0;
    std::vector<DistanceRecord> centralDistances;
    // Link health
    uint32_t heartbeatInterval = 500;
    // Connection identity and the server's lists
    uint32_t connectionId = 4242;
    std::vector<NamePair> commands;       ///< "listCommands"
    std::vector<NamePair> stringCommands; ///< "listStringCommands"
    std::vector<Drawing> drawings;
    std::vector<std::string> mapCategories;
    std::vector<NamePair> modeList; ///< mode, request name
    std::string activeMode;
    uint8_t modeLocked = 0;
    uint8_t modeWillUnlock = 1;
    // Replies to commands
    uint8_t motdResult = 0;            ///< "setMOTD": 0 taken
    uint8_t restartDelayResult = 1;    ///< "startupSetRestartDelay": 1 success
    uint8_t deliveryRequestStatus = 0; ///< "simpleCall", "...Change", "...Cancel"
  };

  explicit SimulatedRobot(RobotServer &server);
  /// Stops the server too: its handlers answer with this robot's state.
  ~SimulatedRobot();
  SimulatedRobot(const SimulatedRobot &) = delete;
  SimulatedRobot &operator=(const SimulatedRobot &) = delete;

  /// Every name the robot can serve.
  static const std::vector<std::string> &allNames();
  /// The command requests the robot records (and the identity requests
  /// that carry a value to it); only some are answered.
  static const std::vector<std::string> &commandNames();
  /// Lists these names in the server's data list and answers them; before
  /// the server starts.
  void offer(const std::vector<std::string> &names);
  bool isOffered(const std::string &name);

  /// Changes the state and pushes each name whose bytes changed to every
  /// connection that asked for it with -1.
  void change(const std::function<void(State &)> &edit);
  State state();
  /// The body of a name for the current state.
  Bytes encode(const std::string &name);

  /// The path the pose moves on; step() goes to its next point.
  void setPath(const std::vector<Point> &path);
  void step();

  /// When on, each periodic serve and each moving push first changes the
  /// values of its name, so no two deliveries carry the same value.
  void setVarying(bool isVarying);
  /// Pushes these (-1) names every periodMs with varied values until stopped.
  void startMoving(const std::vector<std::string> &names, int periodMs);
  void stopMoving();

  /// Bodies sent per name (served, pushed or answered).
  std::map<std::string, long> sentCounts();

  /// Every command request received, in order.
  std::vector<Command> commands();
  /// The bodies of one command name, in order.
  std::vector<Bytes> commandBodies(const std::string &name);
  void clearCommands();
  /// Sends a name's current body to one connection now.
  bool pushNow(int connection, const std::string &name);
  /// Called with each command request once it is recorded, on the server's
  /// thread and outside the robot's lock (null: none). Setting another
  /// waits until a call under way has returned.
  void setCommandObserver(std::function<void(const Command &)> observer);

private:
  Bytes encodeLocked(const std::string &name);
  /// Answers a command request; false: no reply.
  bool answerCommand(const RobotServer::Request &request, Bytes &reply);
  /// Sends the drawings one per packet, then the empty end of the list.
  void pushDrawingList(int connection);
  void advanceLocked(const std::string &name);
  void pushChanged(const std::map<std::string, Bytes> &before);
  void pushToSubscribers(const std::string &name, const Bytes &body, bool onChangeOnly);
  void countSent(const std::string &name);
  void runHeartbeats();
  void runMoving(std::vector<std::string> names, int periodMs);

  RobotServer &myServer;
  std::mutex myMutex;
  State myState;
  std::set<std::string> myOffered;
  std::vector<Point> myPath;
  size_t myPathIndex = 0;
  bool myIsVarying = false;
  long myTick = 0;
  std::map<std::string, long> mySent;
  std::vector<Command> myCommands;
  std::mutex myObserverMutex;
  std::function<void(const Command &)> myCommandObserver;

  std::mutex myThreadMutex;
  std::condition_variable myWake;
  bool myIsStopping = false;
  bool myIsMoving = false;
  std::thread myHeartbeatThread;
  std::thread myMovingThread;
};
} // namespace fwtest

#endif
