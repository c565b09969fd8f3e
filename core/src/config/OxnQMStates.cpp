#include "config/OxnQMStates.h"

#include <mutex>

struct OxnQMStates::Tables
{
  std::map<int, std::string> robotState;
  std::map<int, std::string> robotSubstate;
  std::map<int, std::string> queueJobStatus;
  std::map<int, std::string> segmentProgress;
  std::map<int, std::string> jobSegmentSubState;
  std::map<int, std::string> clientJobSegmentState;
  std::map<int, std::string> queryType;
  std::map<int, std::string> queryScope;
  std::map<int, std::string> jobSegmentType;
  std::map<int, std::string> cancelType;
  std::map<int, std::string> queueError;
  std::map<std::string, std::string> robotStateBase;
  std::map<std::string, std::string> robotSubstateAlias;
  std::map<int, int> substateToSegmentSubState;
};

OxnQMStates::Tables &OxnQMStates::tables()
{
  static Tables t;
  static std::once_flag once;
  std::call_once(once,
                 []
                 {
                   {
                     std::map<int, std::string> &m = t.robotState;
                     m.insert(std::make_pair(1, "Available"));
                     m.insert(std::make_pair(2, "InProgress"));
                     m.insert(std::make_pair(3, "UnAvailable"));
                     m.insert(std::make_pair(4, "UnAvailableBusy"));
                     m.insert(std::make_pair(5, "UnAvailableNeedsAssistance"));
                     m.insert(std::make_pair(6, "AvailableForJobs"));
                   }
                   t.robotStateBase.insert(std::make_pair("UnAvailableBusy", "UnAvailable"));
                   t.robotStateBase.insert(
                       std::make_pair("UnAvailableNeedsAssistance", "UnAvailable"));
                   {
                     std::map<int, std::string> &m = t.robotSubstate;
                     m.insert(std::make_pair(1, "UnAllocated"));
                     m.insert(std::make_pair(2, "Allocated"));
                     m.insert(std::make_pair(3, "Available"));
                     m.insert(std::make_pair(4, "Fault"));
                     m.insert(std::make_pair(5, "BeforePickup"));
                     m.insert(std::make_pair(6, "BeforeDropoff"));
                     m.insert(std::make_pair(7, "BeforeEvery"));
                     m.insert(std::make_pair(8, "Before"));
                     m.insert(std::make_pair(9, "Driving"));
                     m.insert(std::make_pair(10, "After"));
                     m.insert(std::make_pair(11, "AfterEvery"));
                     m.insert(std::make_pair(12, "AfterPickup"));
                     m.insert(std::make_pair(13, "AfterDropoff"));
                     m.insert(std::make_pair(14, "ModeIsLocked"));
                     m.insert(std::make_pair(15, "Parking"));
                     m.insert(std::make_pair(16, "Parked"));
                     m.insert(std::make_pair(17, "Docking"));
                     m.insert(std::make_pair(18, "Docked"));
                     m.insert(std::make_pair(19, "DockParking"));
                     m.insert(std::make_pair(20, "DockParked"));
                     m.insert(std::make_pair(21, "ForceDocking"));
                     m.insert(std::make_pair(22, "ForcedDocked"));
                     m.insert(std::make_pair(23, "Interrupted"));
                     m.insert(std::make_pair(24, "InterruptedButNotYetIdle"));
                     m.insert(std::make_pair(25, "OutgoingTESKConnLost"));
                     m.insert(std::make_pair(26, "EStopPressed"));
                     m.insert(std::make_pair(27, "EStopRelieved"));
                     m.insert(std::make_pair(28, "MotorsDisabled"));
                     m.insert(std::make_pair(29, "Lost"));
                     m.insert(std::make_pair(30, "AvailableForJobs"));
                     m.insert(std::make_pair(31, "Buffering"));
                     m.insert(std::make_pair(32, "Buffered"));
                   }
                   t.robotSubstate.insert(std::make_pair(17, "Docking"));
                   t.robotSubstateAlias.insert(std::make_pair("ForceDocking", "ForcedDocked"));
                   t.robotSubstateAlias.insert(std::make_pair("Docking", "Interrupted"));
                   t.robotSubstateAlias.insert(std::make_pair("Docked", "Available"));
                   t.robotSubstateAlias.insert(std::make_pair("EStopRelieved", "Interrupted"));
                   t.robotSubstateAlias.insert(std::make_pair("MotorsDisabled", "Interrupted"));
                   t.substateToSegmentSubState.insert(std::make_pair(1, 1));
                   t.substateToSegmentSubState.insert(std::make_pair(2, 2));
                   t.substateToSegmentSubState.insert(std::make_pair(5, 3));
                   t.substateToSegmentSubState.insert(std::make_pair(6, 4));
                   t.substateToSegmentSubState.insert(std::make_pair(7, 5));
                   t.substateToSegmentSubState.insert(std::make_pair(8, 6));
                   t.substateToSegmentSubState.insert(std::make_pair(9, 7));
                   t.substateToSegmentSubState.insert(std::make_pair(10, 8));
                   t.substateToSegmentSubState.insert(std::make_pair(11, 9));
                   t.substateToSegmentSubState.insert(std::make_pair(12, 10));
                   t.substateToSegmentSubState.insert(std::make_pair(13, 11));
                   t.substateToSegmentSubState.insert(std::make_pair(31, 12));
                   t.substateToSegmentSubState.insert(std::make_pair(32, 13));
                   {
                     std::map<int, std::string> &m = t.queueJobStatus;
                     m.insert(std::make_pair(-3, "Planned"));
                     m.insert(std::make_pair(-2, "Requested"));
                     m.insert(std::make_pair(-1, "Invalid"));
                     m.insert(std::make_pair(1, "Pending"));
                     m.insert(std::make_pair(2, "In Progress"));
                     m.insert(std::make_pair(3, "Completed"));
                     m.insert(std::make_pair(4, "Cancelled"));
                     m.insert(std::make_pair(5, "Cancelling"));
                     m.insert(std::make_pair(6, "Modifying"));
                   }
                   {
                     std::map<int, std::string> &m = t.segmentProgress;
                     m.insert(std::make_pair(1, "UnAllocated"));
                     m.insert(std::make_pair(2, "Allocated"));
                     m.insert(std::make_pair(3, "InProgress"));
                     m.insert(std::make_pair(4, "Interrupted"));
                     m.insert(std::make_pair(5, "Cancelled"));
                     m.insert(std::make_pair(6, "CompletedAcceptingNewJobs"));
                     m.insert(std::make_pair(7, "CompletedNotAcceptingNewJobs"));
                     m.insert(std::make_pair(8, "Failed"));
                   }
                   {
                     std::map<int, std::string> &m = t.jobSegmentSubState;
                     m.insert(std::make_pair(-1, "InvalidJobSegmentSubState"));
                     m.insert(std::make_pair(1, "UnAllocated"));
                     m.insert(std::make_pair(2, "Allocated"));
                     m.insert(std::make_pair(3, "BeforePickup"));
                     m.insert(std::make_pair(4, "BeforeDropoff"));
                     m.insert(std::make_pair(5, "BeforeEvery"));
                     m.insert(std::make_pair(6, "Before"));
                     m.insert(std::make_pair(7, "Driving"));
                     m.insert(std::make_pair(8, "After"));
                     m.insert(std::make_pair(9, "AfterEvery"));
                     m.insert(std::make_pair(10, "AfterPickup"));
                     m.insert(std::make_pair(11, "AfterDropoff"));
                     m.insert(std::make_pair(12, "Buffering"));
                     m.insert(std::make_pair(13, "Buffered"));
                     m.insert(std::make_pair(14, "None"));
                     m.insert(std::make_pair(15, "SubStateContainsCancelReason"));
                     m.insert(std::make_pair(16, "SubStateContainsLinkedId"));
                     m.insert(std::make_pair(17, "AssignedRobotOffLine"));
                     m.insert(std::make_pair(18, "NoMatchingRobotForLinkedJob"));
                     m.insert(std::make_pair(19, "NoMatchingRobotForOtherSegment"));
                     m.insert(std::make_pair(20, "NoMatchingRobot"));
                   }
                   {
                     std::map<int, std::string> &m = t.clientJobSegmentState;
                     m.insert(std::make_pair(-3, "Requested"));
                     m.insert(std::make_pair(-2, "Planned"));
                     m.insert(std::make_pair(-1, "InvalidJobState"));
                     m.insert(std::make_pair(1, "Pending"));
                     m.insert(std::make_pair(2, "InProgress"));
                     m.insert(std::make_pair(3, "Interrupted"));
                     m.insert(std::make_pair(4, "Completed"));
                     m.insert(std::make_pair(5, "Cancelled"));
                     m.insert(std::make_pair(6, "Cancelling"));
                     m.insert(std::make_pair(7, "Failed"));
                     m.insert(std::make_pair(8, "BeforeModify"));
                     m.insert(std::make_pair(9, "AfterModify"));
                     m.insert(std::make_pair(10, "InterruptedByModify"));
                   }
                   {
                     std::map<int, std::string> &m = t.queryType;
                     m.insert(std::make_pair(-1, "failure"));
                     m.insert(std::make_pair(1, "id"));
                     m.insert(std::make_pair(2, "jobid"));
                     m.insert(std::make_pair(3, "robotname"));
                     m.insert(std::make_pair(4, "status"));
                     m.insert(std::make_pair(5, "goal"));
                     m.insert(std::make_pair(6, "priority"));
                     m.insert(std::make_pair(7, "jobhistorytime"));
                     m.insert(std::make_pair(8, "jobhistoryid"));
                   }
                   {
                     std::map<int, std::string> &m = t.queryScope;
                     m.insert(std::make_pair(1, "all"));
                     m.insert(std::make_pair(2, "one"));
                     m.insert(std::make_pair(3, "onePlus"));
                   }
                   {
                     std::map<int, std::string> &m = t.jobSegmentType;
                     m.insert(std::make_pair(-1, "Invalid"));
                     m.insert(std::make_pair(1, "Pickup"));
                     m.insert(std::make_pair(2, "Dropoff"));
                     m.insert(std::make_pair(3, "LinkedPickup"));
                     m.insert(std::make_pair(4, "LinkedDropoff"));
                   }
                   {
                     std::map<int, std::string> &m = t.cancelType;
                     m.insert(std::make_pair(1, "robot"));
                     m.insert(std::make_pair(2, "job segment"));
                   }
                   {
                     std::map<int, std::string> &m = t.queueError;
                     m.insert(std::make_pair(-1, "invalid error"));
                     m.insert(std::make_pair(1, "goal length error"));
                     m.insert(std::make_pair(2, "jobid length error"));
                     m.insert(std::make_pair(3, "jobid contains quotes"));
                     m.insert(std::make_pair(4, "jobid has spaces"));
                     m.insert(std::make_pair(5, "jobid in use"));
                     m.insert(std::make_pair(6, "no such goal"));
                     m.insert(std::make_pair(7, "internal error"));
                     m.insert(std::make_pair(8, "max number of goals exceeded"));
                     m.insert(std::make_pair(9, "robot has no matching tasks to perform dropoff"));
                     m.insert(std::make_pair(10, "queueing manager is not up yet - retry later"));
                     m.insert(std::make_pair(11, "echo length error"));
                     m.insert(std::make_pair(12, "echo has spaces"));
                     m.insert(std::make_pair(13, "query type error"));
                     m.insert(std::make_pair(14, "query value error"));
                     m.insert(std::make_pair(15, "query value empty"));
                     m.insert(std::make_pair(16, "query value robot name invalid"));
                     m.insert(std::make_pair(17, "robot name empty"));
                     m.insert(std::make_pair(18, "robot name invalid"));
                     m.insert(std::make_pair(19, "goal count is zero"));
                     m.insert(std::make_pair(20, "cancel type error"));
                     m.insert(std::make_pair(21, "cancel value error"));
                     m.insert(std::make_pair(22, "cancel value empty"));
                     m.insert(std::make_pair(23, "cancel value robot name invalid"));
                     m.insert(std::make_pair(24, "no matching job segment"));
                     m.insert(std::make_pair(25, "reason length error"));
                     m.insert(std::make_pair(26, "reason has spaces"));
                     m.insert(std::make_pair(27, "job segment already cancelled"));
                     m.insert(std::make_pair(28, "job segment already completed"));
                     m.insert(std::make_pair(29, "job already cancelled"));
                     m.insert(std::make_pair(30, "job already completed"));
                     m.insert(std::make_pair(31, "no matching job"));
                     m.insert(std::make_pair(32, "no matching status found"));
                     m.insert(std::make_pair(33, "robot has no active jobs"));
                     m.insert(std::make_pair(34, "id length error"));
                     m.insert(std::make_pair(35, "id not found"));
                     m.insert(std::make_pair(36, "failed because modification in progress"));
                     m.insert(std::make_pair(37, "modify type error"));
                     m.insert(std::make_pair(38, "request cannot be serviced by this robot"));
                     m.insert(std::make_pair(39, "cancel multi segment is first job segment"));
                     m.insert(std::make_pair(40, "modify podswap not allowed"));
                     m.insert(std::make_pair(41, "payload data not found"));
                     m.insert(std::make_pair(42, "payload slotdata length error"));
                     m.insert(std::make_pair(43, "fault data not found"));
                     m.insert(std::make_pair(44, "saving job history not configured"));
                   }
                 });
  return t;
}

namespace
{
// Filled before main so that later readers on any thread only read.
struct InitAtStart
{
  InitAtStart() { OxnQMStates::initTables(); }
} initAtStart;

std::string lookup(const std::map<int, std::string> &m, int value, const char *unknown)
{
  auto it = m.find(value);
  return it != m.end() ? it->second : std::string(unknown);
}
} // namespace

void OxnQMStates::initTables()
{
  tables();
}

std::string OxnQMStates::getClientJobSegmentStateName(int value)
{
  return lookup(tables().clientJobSegmentState, value, "QMC_JSS_InvalidState");
}

std::string OxnQMStates::getJobSegmentSubStateName(int value)
{
  return lookup(tables().jobSegmentSubState, value, "JSSS_InvalidState");
}

std::string OxnQMStates::getErrorName(int code)
{
  return lookup(tables().queueError, code, "QMC_ERR_InvalidState");
}

const std::map<int, std::string> &OxnQMStates::robotStateNames()
{
  return tables().robotState;
}
const std::map<int, std::string> &OxnQMStates::robotSubstateNames()
{
  return tables().robotSubstate;
}
const std::map<int, std::string> &OxnQMStates::queueJobStatusNames()
{
  return tables().queueJobStatus;
}
const std::map<int, std::string> &OxnQMStates::segmentProgressNames()
{
  return tables().segmentProgress;
}
const std::map<int, std::string> &OxnQMStates::jobSegmentSubStateNames()
{
  return tables().jobSegmentSubState;
}
const std::map<int, std::string> &OxnQMStates::clientJobSegmentStateNames()
{
  return tables().clientJobSegmentState;
}
const std::map<int, std::string> &OxnQMStates::queryTypeNames()
{
  return tables().queryType;
}
const std::map<int, std::string> &OxnQMStates::queryScopeNames()
{
  return tables().queryScope;
}
const std::map<int, std::string> &OxnQMStates::jobSegmentTypeNames()
{
  return tables().jobSegmentType;
}
const std::map<int, std::string> &OxnQMStates::cancelTypeNames()
{
  return tables().cancelType;
}
const std::map<int, std::string> &OxnQMStates::queueErrorNames()
{
  return tables().queueError;
}
const std::map<std::string, std::string> &OxnQMStates::robotStateBase()
{
  return tables().robotStateBase;
}
const std::map<std::string, std::string> &OxnQMStates::robotSubstateAlias()
{
  return tables().robotSubstateAlias;
}
const std::map<int, int> &OxnQMStates::substateToSegmentSubState()
{
  return tables().substateToSegmentSubState;
}
