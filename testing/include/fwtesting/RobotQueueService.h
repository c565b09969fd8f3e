#ifndef FWTESTING_ROBOTQUEUESERVICE_H
#define FWTESTING_ROBOTQUEUESERVICE_H

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "fwtesting/RobotServer.h"

namespace fwtest
{
/// A queue manager holding job segments: the robot's own ("queueQueryLocal",
/// "queueUpdateLocal", ...) or a fleet server's ("queueShowJobs",
/// "queueUpdate", ...). It answers the job list, pushes segment updates,
/// cleanses and modify answers to the connections that asked with -1, and
/// obeys the queue commands ("queuePickup", "queueDropoff",
/// "queuePickupDropoff", "queueMultiGoalTwoArgPer", "queueCancel",
/// "queueModify"), pushing the changes they make.
class RobotQueueService
{
public:
  enum class Mode
  {
    Local,
    Central
  };

  /// Largest body of one reply.
  static const size_t MAX_BODY = 30000;

  struct Segment
  {
    std::string id;
    std::string jobId;
    int32_t priority = 10;
    uint8_t state = 1;
    std::string subStateText;
    std::string goal;
    std::string robot;
    uint64_t timeQueued = 0;
    uint64_t timeCompleted = 0;
    uint32_t failCount = 0;
    uint8_t subState = 1;
    std::string linkedId;
    uint8_t jobType = 1;
    std::string swappedJobId;
    uint8_t jobState = 1;
    uint8_t segmentType = 1;
  };

  /// The names the service lists; without the active name records carry
  /// fields 1 to 11 only. Both kinds list the queue commands.
  static std::vector<std::string> names(Mode mode, bool hasActive);

  RobotQueueService(RobotServer &server, Mode mode, bool hasActive = true);

  const char *jobListName() const;
  const char *updateName() const;
  const char *activeName() const;
  const char *defaultPrioritiesName() const;

  // Set-up and changes (each change pushes its update)
  void setSegments(std::vector<Segment> segments);
  void addSegment(const Segment &segment);
  /// Changes a held segment and pushes its update; false when unknown.
  bool changeSegment(const std::string &id, const std::function<void(Segment &)> &edit);
  /// Removes a held segment and pushes the cleanse.
  bool cleanse(const std::string &id);
  void setJobListStatus(int8_t status);
  /// How many of the trailing fields 14 to 17 a record carries (0 to 4).
  void setTrailingFields(int count);
  void setDefaultPriorities(uint32_t pickup, uint32_t dropoff);
  /// While held, job-list replies are kept (as the queue stood then) until
  /// released.
  void holdJobLists(bool isHeld);
  /// Refuses every "queueModify" with this failure code (0: obeys again).
  void setModifyRefusal(uint8_t code);
  void releaseJobLists();

  // Raw pushes
  void pushModify(const Bytes &body);
  void pushUpdate(const Bytes &body);
  void pushActive();

  // Inspection
  std::vector<Segment> segments();
  int jobListRequests();
  Bytes encodeRecord(const Segment &segment, bool isJobList);
  static Bytes modifyGoal(int8_t status, const std::string &id, const std::string &goal);
  static Bytes modifyPriority(int8_t status, const std::string &id, int32_t priority);
  static Bytes modifyOther(int8_t status, const std::string &id, uint8_t type);
  static Bytes modifyError(uint8_t code, const std::string &text, const std::string &id);

private:
  /// The job list's replies (several for a long queue).
  std::vector<Bytes> jobListLocked();
  Bytes encodeRecordLocked(const Segment &segment, bool isJobList);
  void pushToSubscribers(const std::string &name, const Bytes &body);
  /// Adds one job from a queue command; the bodies of its updates.
  std::vector<Bytes> addJobLocked(std::string jobId,
                                  const std::vector<std::pair<std::string, int>> &stops,
                                  const std::vector<int32_t> &priorities, uint8_t jobType);
  Segment *findLocked(const std::string &id);

  RobotServer &myServer;
  Mode myMode;
  bool myHasActive;
  std::mutex myMutex;
  std::vector<Segment> mySegments;
  int8_t myJobListStatus = 0;
  int myTrailingFields = 4;
  uint32_t myPickupPriority = 10;
  uint32_t myDropoffPriority = 20;
  bool myIsHeld = false;
  std::vector<std::pair<int, Bytes>> myHeld;
  int myJobListRequests = 0;
  uint8_t myModifyRefusal = 0;
  int myNextSegment = 1;
  int myNextJob = 1;
};
} // namespace fwtest

#endif
