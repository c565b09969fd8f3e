#include "fwtesting/SimulatedSafetySystem.h"

#include <algorithm>

namespace fwtest
{
using Clock = std::chrono::steady_clock;

SimulatedSafetySystem::SimulatedSafetySystem(SimulatedRobot &robot, int eStopState, int laserState,
                                             const std::string &model, int zoneDivider)
    : myRobot(robot), myModel(model), myZoneDivider(zoneDivider)
{
  myState[ESTOP] = eStopState;
  myState[SAFETY_LASER] = laserState;
  publish();
  myRobot.setCommandObserver([this](const SimulatedRobot::Command &command)
                             { handleCommand(command); });
  myThread = std::thread(&SimulatedSafetySystem::run, this);
}

SimulatedSafetySystem::~SimulatedSafetySystem()
{
  // Waits for a command being handled before the object goes.
  myRobot.setCommandObserver(nullptr);
  {
    std::lock_guard<std::mutex> lock(myMutex);
    myIsStopping = true;
  }
  myWake.notify_all();
  if (myThread.joinable())
    myThread.join();
}

void SimulatedSafetySystem::setSettings(const Settings &settings)
{
  std::lock_guard<std::mutex> lock(myMutex);
  mySettings = settings;
}

SimulatedSafetySystem::Settings SimulatedSafetySystem::settings()
{
  std::lock_guard<std::mutex> lock(myMutex);
  return mySettings;
}

void SimulatedSafetySystem::pressEStopButton(bool isPressed)
{
  {
    std::lock_guard<std::mutex> lock(myMutex);
    myIsButtonPressed = isPressed;
    if (isPressed)
      stopWheelsLocked();
  }
  publish();
}

void SimulatedSafetySystem::reportHardwareFailure(int system, bool isWarning)
{
  setState(system, isWarning ? WARNING : FAILED);
}

void SimulatedSafetySystem::setState(int system, int state)
{
  if (system != ESTOP && system != SAFETY_LASER)
    return;
  {
    std::lock_guard<std::mutex> lock(myMutex);
    myState[system] = state;
    myIsStartPending[system] = false;
    if (system == SAFETY_LASER && state != TEST)
    {
      myIsDriveMode = false;
      stopWheelsLocked();
    }
  }
  publish();
}

void SimulatedSafetySystem::placeObstacle(bool isPlaced)
{
  {
    std::lock_guard<std::mutex> lock(myMutex);
    myIsObstacle = isPlaced;
    if (!isPlaced)
      myIsLaserEStop = false;
  }
  publish();
}

void SimulatedSafetySystem::placeObjectsNear(bool isPlaced)
{
  {
    std::lock_guard<std::mutex> lock(myMutex);
    myIsObjectsNear = isPlaced;
    if (isPlaced)
      stopWheelsLocked();
  }
  publish();
}

int SimulatedSafetySystem::state(int system)
{
  std::lock_guard<std::mutex> lock(myMutex);
  return system == ESTOP || system == SAFETY_LASER ? myState[system] : UNKNOWN;
}

bool SimulatedSafetySystem::isWheelsTurning()
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myIsTurning;
}

bool SimulatedSafetySystem::isLaserEStop()
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myIsLaserEStop || myIsObjectsNear;
}

int SimulatedSafetySystem::driveOnCount()
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myDriveOn;
}

int SimulatedSafetySystem::driveOffCount()
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myDriveOff;
}

std::chrono::milliseconds SimulatedSafetySystem::longestCoast()
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myLongestCoast;
}

void SimulatedSafetySystem::handleCommand(const SimulatedRobot::Command &command)
{
  BodyReader reader(command.body);
  const Clock::time_point now = Clock::now();
  {
    std::lock_guard<std::mutex> lock(myMutex);
    if (command.name == "safetyTestStart")
    {
      const int system = reader.u16();
      if (!reader.ok() || (system != ESTOP && system != SAFETY_LASER))
        return;
      if (mySettings.startDelayMs < 0)
        return;
      myIsStartPending[system] = true;
      myStartDue[system] = now + std::chrono::milliseconds(mySettings.startDelayMs);
    }
    else if (command.name == "safetyTestFinish")
    {
      const int system = reader.u16();
      const int passed = reader.u8();
      if (!reader.ok() || (system != ESTOP && system != SAFETY_LASER))
        return;
      myIsStartPending[system] = false;
      if (mySettings.finishRule == FinishRule::StayInTest)
        return;
      const bool isPassed = passed == 1 && mySettings.finishRule == FinishRule::FollowVerdict;
      myState[system] = isPassed ? COMMISSIONED : FAILED;
      if (system == SAFETY_LASER)
      {
        myIsDriveMode = false;
        stopWheelsLocked();
      }
    }
    else if (command.name == "safetyLaserTestDrive")
    {
      const int on = reader.u8();
      if (!reader.ok())
        return;
      if (on == 0)
      {
        ++myDriveOff;
        stopWheelsLocked();
      }
      else
      {
        ++myDriveOn;
        myLastDriveOn = now;
        const bool canTurn = myState[SAFETY_LASER] == TEST && myIsDriveMode && !myIsButtonPressed &&
                             !myIsLaserEStop && !myIsObjectsNear;
        if (canTurn && !myIsTurning)
        {
          myIsTurning = true;
          myIsSteady = false;
          myZoneIndex = -1;
          myTurnTicks = 0;
          mySpeed = 0;
          myMaximumSpeed = 0;
        }
      }
    }
    else
      return;
  }
  myWake.notify_all();
  publish();
}

void SimulatedSafetySystem::stopWheelsLocked()
{
  myIsTurning = false;
  myIsSteady = false;
  myZoneIndex = -1;
  mySpeed = 0;
}

void SimulatedSafetySystem::tickLocked(Clock::time_point now, bool isStep)
{
  for (int system : {ESTOP, SAFETY_LASER})
  {
    if (!myIsStartPending[system] || now < myStartDue[system])
      continue;
    myIsStartPending[system] = false;
    myState[system] = TEST;
    if (system == SAFETY_LASER)
      myIsDriveMode = true;
  }
  if (!myIsTurning)
    return;
  const auto coast = std::chrono::duration_cast<std::chrono::milliseconds>(now - myLastDriveOn);
  if (coast.count() >= mySettings.deadManMs)
  {
    myLongestCoast = std::max(myLongestCoast, coast);
    stopWheelsLocked();
    return;
  }
  if (!isStep)
    return;
  ++myTurnTicks;
  if (myIsObstacle && myTurnTicks >= mySettings.obstacleTicks)
  {
    myIsLaserEStop = true;
    stopWheelsLocked();
    return;
  }
  if (myZoneIndex + 1 < static_cast<int>(mySettings.zonePath.size()))
  {
    ++myZoneIndex;
    mySpeed += mySettings.speedStep;
  }
  else
    myIsSteady = true;
  myMaximumSpeed = std::max(myMaximumSpeed, mySpeed);
}

void SimulatedSafetySystem::run()
{
  Clock::time_point nextStep = Clock::now();
  std::unique_lock<std::mutex> lock(myMutex);
  while (!myIsStopping)
  {
    // The next thing due: a test start, a step of the wheels or the
    // dead-man's stop.
    Clock::time_point due = Clock::time_point::max();
    for (int system : {ESTOP, SAFETY_LASER})
      if (myIsStartPending[system])
        due = std::min(due, myStartDue[system]);
    if (myIsTurning)
      due = std::min(
          {due, nextStep, myLastDriveOn + std::chrono::milliseconds(mySettings.deadManMs)});
    if (due == Clock::time_point::max())
    {
      myWake.wait(lock);
      nextStep = Clock::now() + std::chrono::milliseconds(mySettings.tickMs);
      continue;
    }
    if (myWake.wait_until(lock, due) == std::cv_status::no_timeout)
      continue;
    const Clock::time_point now = Clock::now();
    const bool isStep = now >= nextStep;
    if (isStep)
      nextStep = now + std::chrono::milliseconds(mySettings.tickMs);
    tickLocked(now, isStep);
    lock.unlock();
    publish();
    lock.lock();
  }
}

void SimulatedSafetySystem::publish()
{
  SimulatedRobot::SafetySystem eStop;
  SimulatedRobot::SafetySystem laser;
  uint8_t motors = 0;
  {
    std::lock_guard<std::mutex> lock(myMutex);
    for (SimulatedRobot::SafetySystem *s : {&eStop, &laser})
    {
      s->model = myModel;
      s->serialNumber = "SN-1";
      s->hasMacAddress = true;
      s->macAddress = "00:11:22:33:44:55";
      s->eStopButton = myIsButtonPressed ? 1 : 0;
      s->motors = myIsButtonPressed || myIsLaserEStop ? 0 : 1;
    }
    eStop.system = ESTOP;
    eStop.state = static_cast<uint16_t>(myState[ESTOP]);
    laser.system = SAFETY_LASER;
    laser.state = static_cast<uint16_t>(myState[SAFETY_LASER]);
    laser.driveMode = myIsDriveMode ? 1 : 0;
    laser.eStopLaser = myIsLaserEStop || myIsObjectsNear ? 1 : 0;
    laser.steady = myIsSteady ? 1 : 0;
    laser.speedZone =
        myIsTurning && myZoneIndex >= 0 ? mySettings.zonePath[myZoneIndex] : mySettings.idleZone;
    laser.currentSpeed = mySpeed;
    laser.maximumSpeed = myMaximumSpeed;
    laser.zoneDivider = myZoneDivider;
    // The motors state: E_STOP while the button is pressed, else enabled.
    motors = myIsButtonPressed ? 1 : 0;
  }
  myRobot.change(
      [&](SimulatedRobot::State &s)
      {
        s.eStop = eStop;
        s.safetyLaser = laser;
        s.motors = motors;
      });
}
} // namespace fwtest
