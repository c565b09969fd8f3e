#ifndef OXNQMSTATES_H
#define OXNQMSTATES_H

#include <map>
#include <string>

/// Names of the queueing manager's robot, job and job-segment states,
/// substates, types and error codes, with lookups from value to name.
class OxnQMStates
{
public:
  enum RobotState
  {
    RS_Available = 1,
    RS_InProgress = 2,
    RS_UnAvailable = 3,
    RS_UnAvailableBusy = 4,
    RS_UnAvailableNeedsAssistance = 5,
    RS_AvailableForJobs = 6
  };
  enum RobotSubstate
  {
    RSS_UnAllocated = 1,
    RSS_Allocated = 2,
    RSS_Available = 3,
    RSS_Fault = 4,
    RSS_BeforePickup = 5,
    RSS_BeforeDropoff = 6,
    RSS_BeforeEvery = 7,
    RSS_Before = 8,
    RSS_Driving = 9,
    RSS_After = 10,
    RSS_AfterEvery = 11,
    RSS_AfterPickup = 12,
    RSS_AfterDropoff = 13,
    RSS_ModeIsLocked = 14,
    RSS_Parking = 15,
    RSS_Parked = 16,
    RSS_Docking = 17,
    RSS_Docked = 18,
    RSS_DockParking = 19,
    RSS_DockParked = 20,
    RSS_ForceDocking = 21,
    RSS_ForcedDocked = 22,
    RSS_Interrupted = 23,
    RSS_InterruptedButNotYetIdle = 24,
    RSS_OutgoingTESKConnLost = 25,
    RSS_EStopPressed = 26,
    RSS_EStopRelieved = 27,
    RSS_MotorsDisabled = 28,
    RSS_Lost = 29,
    RSS_AvailableForJobs = 30,
    RSS_Buffering = 31,
    RSS_Buffered = 32
  };
  enum QueueJobStatus
  {
    QJS_Planned = -3,
    QJS_Requested = -2,
    QJS_Invalid = -1,
    QJS_Pending = 1,
    QJS_InProgress = 2,
    QJS_Completed = 3,
    QJS_Cancelled = 4,
    QJS_Cancelling = 5,
    QJS_Modifying = 6
  };
  enum SegmentProgress
  {
    SP_UnAllocated = 1,
    SP_Allocated = 2,
    SP_InProgress = 3,
    SP_Interrupted = 4,
    SP_Cancelled = 5,
    SP_CompletedAcceptingNewJobs = 6,
    SP_CompletedNotAcceptingNewJobs = 7,
    SP_Failed = 8
  };
  enum JobSegmentSubState
  {
    JSSS_InvalidJobSegmentSubState = -1,
    JSSS_UnAllocated = 1,
    JSSS_Allocated = 2,
    JSSS_BeforePickup = 3,
    JSSS_BeforeDropoff = 4,
    JSSS_BeforeEvery = 5,
    JSSS_Before = 6,
    JSSS_Driving = 7,
    JSSS_After = 8,
    JSSS_AfterEvery = 9,
    JSSS_AfterPickup = 10,
    JSSS_AfterDropoff = 11,
    JSSS_Buffering = 12,
    JSSS_Buffered = 13,
    JSSS_None = 14,
    JSSS_SubStateContainsCancelReason = 15,
    JSSS_SubStateContainsLinkedId = 16,
    JSSS_AssignedRobotOffLine = 17,
    JSSS_NoMatchingRobotForLinkedJob = 18,
    JSSS_NoMatchingRobotForOtherSegment = 19,
    JSSS_NoMatchingRobot = 20
  };
  enum ClientJobSegmentState
  {
    QMC_JSS_Requested = -3,
    QMC_JSS_Planned = -2,
    QMC_JSS_InvalidJobState = -1,
    QMC_JSS_Pending = 1,
    QMC_JSS_InProgress = 2,
    QMC_JSS_Interrupted = 3,
    QMC_JSS_Completed = 4,
    QMC_JSS_Cancelled = 5,
    QMC_JSS_Cancelling = 6,
    QMC_JSS_Failed = 7,
    QMC_JSS_BeforeModify = 8,
    QMC_JSS_AfterModify = 9,
    QMC_JSS_InterruptedByModify = 10
  };
  enum QueryType
  {
    QT_Failure = -1,
    QT_Id = 1,
    QT_Jobid = 2,
    QT_Robotname = 3,
    QT_Status = 4,
    QT_Goal = 5,
    QT_Priority = 6,
    QT_Jobhistorytime = 7,
    QT_Jobhistoryid = 8
  };
  enum QueryScope
  {
    QS_All = 1,
    QS_One = 2,
    QS_OnePlus = 3
  };
  enum JobSegmentType
  {
    JST_Invalid = -1,
    JST_Pickup = 1,
    JST_Dropoff = 2,
    JST_LinkedPickup = 3,
    JST_LinkedDropoff = 4
  };
  enum CancelType
  {
    CT_Robot = 1,
    CT_JobSegment = 2
  };
  enum QueueError
  {
    QMC_ERR_InvalidError = -1,
    QMC_ERR_GoalLengthError = 1,
    QMC_ERR_JobidLengthError = 2,
    QMC_ERR_JobidContainsQuotes = 3,
    QMC_ERR_JobidHasSpaces = 4,
    QMC_ERR_JobidInUse = 5,
    QMC_ERR_NoSuchGoal = 6,
    QMC_ERR_InternalError = 7,
    QMC_ERR_MaxNumberOfGoalsExceeded = 8,
    QMC_ERR_RobotHasNoMatchingTasksToPerformDropoff = 9,
    QMC_ERR_QueueingManagerIsNotUpYetRetryLater = 10,
    QMC_ERR_EchoLengthError = 11,
    QMC_ERR_EchoHasSpaces = 12,
    QMC_ERR_QueryTypeError = 13,
    QMC_ERR_QueryValueError = 14,
    QMC_ERR_QueryValueEmpty = 15,
    QMC_ERR_QueryValueRobotNameInvalid = 16,
    QMC_ERR_RobotNameEmpty = 17,
    QMC_ERR_RobotNameInvalid = 18,
    QMC_ERR_GoalCountIsZero = 19,
    QMC_ERR_CancelTypeError = 20,
    QMC_ERR_CancelValueError = 21,
    QMC_ERR_CancelValueEmpty = 22,
    QMC_ERR_CancelValueRobotNameInvalid = 23,
    QMC_ERR_NoMatchingJobSegment = 24,
    QMC_ERR_ReasonLengthError = 25,
    QMC_ERR_ReasonHasSpaces = 26,
    QMC_ERR_JobSegmentAlreadyCancelled = 27,
    QMC_ERR_JobSegmentAlreadyCompleted = 28,
    QMC_ERR_JobAlreadyCancelled = 29,
    QMC_ERR_JobAlreadyCompleted = 30,
    QMC_ERR_NoMatchingJob = 31,
    QMC_ERR_NoMatchingStatusFound = 32,
    QMC_ERR_RobotHasNoActiveJobs = 33,
    QMC_ERR_IdLengthError = 34,
    QMC_ERR_IdNotFound = 35,
    QMC_ERR_FailedBecauseModificationInProgress = 36,
    QMC_ERR_ModifyTypeError = 37,
    QMC_ERR_RequestCannotBeServicedByThisRobot = 38,
    QMC_ERR_CancelMultiSegmentIsFirstJobSegment = 39,
    QMC_ERR_ModifyPodswapNotAllowed = 40,
    QMC_ERR_PayloadDataNotFound = 41,
    QMC_ERR_PayloadSlotdataLengthError = 42,
    QMC_ERR_FaultDataNotFound = 43,
    QMC_ERR_SavingJobHistoryNotConfigured = 44
  };
  /// A job's state takes the values and names of the queue's job status.
  typedef QueueJobStatus JobState;

  /// Fills every table; runs once (further calls do nothing).
  static void initTables();

  static std::string getClientJobSegmentStateName(int value);
  static std::string getJobSegmentSubStateName(int value);
  static std::string getErrorName(int code);

  // value -> name tables
  static const std::map<int, std::string> &robotStateNames();
  static const std::map<int, std::string> &robotSubstateNames();
  static const std::map<int, std::string> &queueJobStatusNames();
  static const std::map<int, std::string> &segmentProgressNames();
  static const std::map<int, std::string> &jobSegmentSubStateNames();
  static const std::map<int, std::string> &clientJobSegmentStateNames();
  static const std::map<int, std::string> &queryTypeNames();
  static const std::map<int, std::string> &queryScopeNames();
  static const std::map<int, std::string> &jobSegmentTypeNames();
  static const std::map<int, std::string> &cancelTypeNames();
  static const std::map<int, std::string> &queueErrorNames();
  // tables that relate names
  static const std::map<std::string, std::string> &robotStateBase();
  static const std::map<std::string, std::string> &robotSubstateAlias();
  static const std::map<int, int> &substateToSegmentSubState();

private:
  struct Tables;
  static Tables &tables();
};

#endif
