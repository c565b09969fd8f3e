#include "config/OxnQMStates.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
typedef std::map<int, std::string> Names;

struct TableCase
{
  const char *what;
  const Names &(*table)();
  Names expected;
};

Names numbered(const std::vector<std::string> &texts, int first = 1)
{
  Names m;
  for (size_t i = 0; i < texts.size(); ++i)
    m[first + static_cast<int>(i)] = texts[i];
  return m;
}
} // namespace

TEST(QueueVocabulary, EveryTableHoldsItsNames)
{
  Names errors = numbered(
      {"goal length error", "jobid length error", "jobid contains quotes", "jobid has spaces",
       "jobid in use", "no such goal", "internal error", "max number of goals exceeded",
       "robot has no matching tasks to perform dropoff",
       "queueing manager is not up yet - retry later", "echo length error", "echo has spaces",
       "query type error", "query value error", "query value empty",
       "query value robot name invalid", "robot name empty", "robot name invalid",
       "goal count is zero", "cancel type error", "cancel value error", "cancel value empty",
       "cancel value robot name invalid", "no matching job segment", "reason length error",
       "reason has spaces", "job segment already cancelled", "job segment already completed",
       "job already cancelled", "job already completed", "no matching job",
       "no matching status found", "robot has no active jobs", "id length error",
       "id not found", "failed because modification in progress", "modify type error",
       "request cannot be serviced by this robot",
       "cancel multi segment is first job segment", "modify podswap not allowed",
       "payload data not found", "payload slotdata length error", "fault data not found",
       "saving job history not configured"});
  errors[-1] = "invalid error";
  Names subStates = numbered({"UnAllocated", "Allocated", "BeforePickup", "BeforeDropoff",
                              "BeforeEvery", "Before", "Driving", "After", "AfterEvery",
                              "AfterPickup", "AfterDropoff", "Buffering", "Buffered", "None",
                              "SubStateContainsCancelReason", "SubStateContainsLinkedId",
                              "AssignedRobotOffLine", "NoMatchingRobotForLinkedJob",
                              "NoMatchingRobotForOtherSegment", "NoMatchingRobot"});
  subStates[-1] = "InvalidJobSegmentSubState";

  const TableCase cases[] = {
      {"RobotState", &OxnQMStates::robotStateNames,
       numbered({"Available", "InProgress", "UnAvailable", "UnAvailableBusy",
                 "UnAvailableNeedsAssistance", "AvailableForJobs"})},
      {"RobotSubstate", &OxnQMStates::robotSubstateNames,
       numbered({"UnAllocated", "Allocated", "Available", "Fault", "BeforePickup",
                 "BeforeDropoff", "BeforeEvery", "Before", "Driving", "After", "AfterEvery",
                 "AfterPickup", "AfterDropoff", "ModeIsLocked", "Parking", "Parked", "Docking",
                 "Docked", "DockParking", "DockParked", "ForceDocking", "ForcedDocked",
                 "Interrupted", "InterruptedButNotYetIdle", "OutgoingTESKConnLost",
                 "EStopPressed", "EStopRelieved", "MotorsDisabled", "Lost", "AvailableForJobs",
                 "Buffering", "Buffered"})},
      {"QueueJobStatus", &OxnQMStates::queueJobStatusNames,
       {{-3, "Planned"}, {-2, "Requested"}, {-1, "Invalid"}, {1, "Pending"},
        {2, "In Progress"}, {3, "Completed"}, {4, "Cancelled"}, {5, "Cancelling"},
        {6, "Modifying"}}},
      {"SegmentProgress", &OxnQMStates::segmentProgressNames,
       numbered({"UnAllocated", "Allocated", "InProgress", "Interrupted", "Cancelled",
                 "CompletedAcceptingNewJobs", "CompletedNotAcceptingNewJobs", "Failed"})},
      {"JobSegmentSubState", &OxnQMStates::jobSegmentSubStateNames, subStates},
      {"ClientJobSegmentState", &OxnQMStates::clientJobSegmentStateNames,
       {{-3, "Requested"}, {-2, "Planned"}, {-1, "InvalidJobState"}, {1, "Pending"},
        {2, "InProgress"}, {3, "Interrupted"}, {4, "Completed"}, {5, "Cancelled"},
        {6, "Cancelling"}, {7, "Failed"}, {8, "BeforeModify"}, {9, "AfterModify"},
        {10, "InterruptedByModify"}}},
      {"QueryType", &OxnQMStates::queryTypeNames,
       {{-1, "failure"}, {1, "id"}, {2, "jobid"}, {3, "robotname"}, {4, "status"},
        {5, "goal"}, {6, "priority"}, {7, "jobhistorytime"}, {8, "jobhistoryid"}}},
      {"QueryScope", &OxnQMStates::queryScopeNames, numbered({"all", "one", "onePlus"})},
      {"JobSegmentType", &OxnQMStates::jobSegmentTypeNames,
       {{-1, "Invalid"}, {1, "Pickup"}, {2, "Dropoff"}, {3, "LinkedPickup"},
        {4, "LinkedDropoff"}}},
      {"CancelType", &OxnQMStates::cancelTypeNames, numbered({"robot", "job segment"})},
      {"QueueError", &OxnQMStates::queueErrorNames, errors},
  };
  for (const TableCase &c : cases)
    EXPECT_EQ(c.table(), c.expected) << c.what;
  EXPECT_EQ(OxnQMStates::queueErrorNames().size(), 45u);

  EXPECT_EQ(OxnQMStates::robotStateBase(),
            (std::map<std::string, std::string>{{"UnAvailableBusy", "UnAvailable"},
                                                {"UnAvailableNeedsAssistance", "UnAvailable"}}));
  EXPECT_EQ(OxnQMStates::robotSubstateAlias(),
            (std::map<std::string, std::string>{{"ForceDocking", "ForcedDocked"},
                                                {"Docking", "Interrupted"},
                                                {"Docked", "Available"},
                                                {"EStopRelieved", "Interrupted"},
                                                {"MotorsDisabled", "Interrupted"}}));
  EXPECT_EQ(OxnQMStates::substateToSegmentSubState(),
            (std::map<int, int>{{1, 1}, {2, 2}, {5, 3}, {6, 4}, {7, 5}, {8, 6}, {9, 7},
                                {10, 8}, {11, 9}, {12, 10}, {13, 11}, {31, 12}, {32, 13}}));
  // a substate maps to the segment substate of the same name
  for (const auto &kv : OxnQMStates::substateToSegmentSubState())
    EXPECT_EQ(OxnQMStates::robotSubstateNames().at(kv.first),
              OxnQMStates::jobSegmentSubStateNames().at(kv.second));
}

TEST(QueueVocabulary, LookupsGiveFixedTextsForUnknownValues)
{
  struct Case
  {
    std::string (*lookup)(int);
    int value;
    const char *text;
  } cases[] = {
      {&OxnQMStates::getClientJobSegmentStateName, 0, "QMC_JSS_InvalidState"},
      {&OxnQMStates::getClientJobSegmentStateName, -1, "InvalidJobState"},
      {&OxnQMStates::getClientJobSegmentStateName, -3, "Requested"},
      {&OxnQMStates::getClientJobSegmentStateName, 11, "QMC_JSS_InvalidState"},
      {&OxnQMStates::getJobSegmentSubStateName, 14, "None"},
      {&OxnQMStates::getJobSegmentSubStateName, 21, "JSSS_InvalidState"},
      {&OxnQMStates::getJobSegmentSubStateName, 0, "JSSS_InvalidState"},
      {&OxnQMStates::getErrorName, 10, "queueing manager is not up yet - retry later"},
      {&OxnQMStates::getErrorName, 44, "saving job history not configured"},
      {&OxnQMStates::getErrorName, 45, "QMC_ERR_InvalidState"},
      {&OxnQMStates::getErrorName, 0, "QMC_ERR_InvalidState"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.lookup(c.value), c.text) << c.value;
  EXPECT_EQ(OxnQMStates::RSS_Docking, 17);
  EXPECT_EQ(OxnQMStates::QJS_InProgress, 2);
  EXPECT_EQ(OxnQMStates::QMC_JSS_Requested, -3);
}
