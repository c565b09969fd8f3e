#ifndef FWTESTING_SIMULATEDSAFETYSYSTEM_H
#define FWTESTING_SIMULATEDSAFETYSYSTEM_H

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "fwtesting/SimulatedRobot.h"

namespace fwtest
{
/// The safety systems of a simulated robot: its ESTOP circuit and its
/// safety laser, with the commissioning test the robot runs on request.
/// It writes its state into the robot's "safetyStatusEStop",
/// "safetyStatusSafetyLaser" and "queryMotors", so every change goes to the
/// connections that asked for them with -1, and it answers the robot's
/// test commands:
/// - "safetyTestStart" (system): after the start delay the system enters
///   SAFETY_TEST (the laser also its drive mode); with a negative delay it
///   never does.
/// - "safetyTestFinish" (system, passed): the test ends as commissioned or
///   failed, or as the finish rule says.
/// - "safetyLaserTestDrive" (on): 1 turns the wheels while the laser is in
///   drive mode, the ESTOP button is released and the laser sees nothing;
///   each tick the wheels speed up through the zone path, then hold a steady
///   speed. An obstacle in front stops them with a laser ESTOP after a few
///   ticks. 0 stops them at once, and so does the dead-man time passing
///   without a 1, whatever the client does.
class SimulatedSafetySystem
{
public:
  enum System
  {
    ESTOP = 0,
    SAFETY_LASER = 1
  };

  enum State
  {
    UNKNOWN = 0,
    FAILED = 16,
    WARNING = 32,
    TEST = 48,
    COMMISSIONED = 64,
    DISABLED = 80
  };

  /// What "safetyTestFinish" leaves a system in.
  enum class FinishRule
  {
    FollowVerdict, ///< passed: COMMISSIONED, else FAILED
    AlwaysFailed,  ///< FAILED whatever the verdict
    StayInTest     ///< the robot never leaves SAFETY_TEST
  };

  struct Settings
  {
    int startDelayMs = 50;                       ///< < 0: the test never starts
    int deadManMs = 500;                         ///< wheels stop without a drive 1 for this long
    int tickMs = 25;                             ///< one step of the wheels
    std::vector<int> zonePath = {0, 1, 2, 3, 4}; ///< zones the wheels pass
    int idleZone = 0;                            ///< the zone reported at standstill
    int speedStep = 150;                         ///< mm/s gained per tick
    int obstacleTicks = 3;                       ///< ticks of turning before the laser sees the box
    FinishRule finishRule = FinishRule::FollowVerdict;
  };

  /// Takes over the robot's safety state, with both systems in state, the
  /// robot model and the zone divider given.
  SimulatedSafetySystem(SimulatedRobot &robot, int eStopState = UNKNOWN, int laserState = UNKNOWN,
                        const std::string &model = "HX", int zoneDivider = -1);
  /// Stops the wheels' clock; the robot keeps the last state written.
  ~SimulatedSafetySystem();
  SimulatedSafetySystem(const SimulatedSafetySystem &) = delete;
  SimulatedSafetySystem &operator=(const SimulatedSafetySystem &) = delete;

  void setSettings(const Settings &settings);
  Settings settings();

  // What the test does to the robot
  void pressEStopButton(bool isPressed);
  /// The robot reports a failure (FAILED) or a warning of a system.
  void reportHardwareFailure(int system, bool isWarning = false);
  void setState(int system, int state);
  /// A box in front of the robot: the laser sees it once the wheels turn.
  void placeObstacle(bool isPlaced);
  /// Objects near the robot: the laser reports an ESTOP standing still.
  void placeObjectsNear(bool isPlaced);

  // What the robot is doing
  int state(int system);
  bool isWheelsTurning();
  bool isLaserEStop();
  /// Drive requests received with 1 and with 0.
  int driveOnCount();
  int driveOffCount();
  /// The longest time the wheels turned after the last drive 1 before they
  /// stopped by themselves (0 when they never did).
  std::chrono::milliseconds longestCoast();

private:
  void handleCommand(const SimulatedRobot::Command &command);
  void run();
  /// Starts what is due, stops coasting wheels; isStep: the wheels' step.
  void tickLocked(std::chrono::steady_clock::time_point now, bool isStep);
  void stopWheelsLocked();
  void publish();

  SimulatedRobot &myRobot;
  std::mutex myMutex;
  std::condition_variable myWake;
  Settings mySettings;
  std::string myModel;
  int myZoneDivider;
  int myState[2];
  bool myIsButtonPressed = false;
  bool myIsDriveMode = false;
  bool myIsObstacle = false;
  bool myIsObjectsNear = false;
  bool myIsLaserEStop = false;
  bool myIsTurning = false;
  bool myIsSteady = false;
  int myZoneIndex = -1;
  int myTurnTicks = 0;
  int mySpeed = 0;
  int myMaximumSpeed = 0;
  int myDriveOn = 0;
  int myDriveOff = 0;
  std::chrono::milliseconds myLongestCoast{0};
  bool myIsStartPending[2] = {false, false};
  std::chrono::steady_clock::time_point myStartDue[2];
  std::chrono::steady_clock::time_point myLastDriveOn;
  bool myIsStopping = false;
  std::thread myThread;
};
} // namespace fwtest

#endif
