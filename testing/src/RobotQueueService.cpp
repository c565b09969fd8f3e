#include "fwtesting/RobotQueueService.h"

namespace fwtest
{
namespace
{
const char *const LOCAL_NAMES[] = {"queueQueryLocal", "queueUpdateLocal", "queueIsActiveLocal",
                                   "queueShowDefaultPrioritiesLocal"};
const char *const CENTRAL_NAMES[] = {"queueShowJobs", "queueUpdate", "queueIsActive",
                                     "queueShowDefaultPriorities"};
const char *const COMMANDS[] = {"queueModify",  "queueCleanse",       "queuePickup",
                                "queueDropoff", "queuePickupDropoff", "queueMultiGoalTwoArgPer",
                                "queueCancel"};
} // namespace

std::vector<std::string> RobotQueueService::names(Mode mode, bool hasActive)
{
  const char *const *own = mode == Mode::Local ? LOCAL_NAMES : CENTRAL_NAMES;
  std::vector<std::string> all;
  for (int i = 0; i < 4; i++)
    if (i != 2 || hasActive)
      all.push_back(own[i]);
  for (const char *name : COMMANDS)
    all.push_back(name);
  return all;
}

RobotQueueService::RobotQueueService(RobotServer &server, Mode mode, bool hasActive)
    : myServer(server), myMode(mode), myHasActive(hasActive)
{
  using Req = RobotServer::Request;
  for (const std::string &name : names(mode, hasActive))
    server.addData(name, "queue manager");

  server.onRequest(jobListName(),
                   [this](const Req &r, Bytes &reply)
                   {
                     std::lock_guard<std::mutex> l(myMutex);
                     ++myJobListRequests;
                     std::vector<Bytes> packets = jobListLocked();
                     if (myIsHeld)
                     {
                       for (Bytes &packet : packets)
                         myHeld.emplace_back(r.connection, std::move(packet));
                       return false;
                     }
                     reply = packets.back();
                     packets.pop_back();
                     for (const Bytes &packet : packets)
                       myServer.push(r.connection, jobListName(), packet);
                     return true;
                   });
  // Changes are pushed; a subscription itself gets nothing.
  server.onRequest(updateName(), [](const Req &, Bytes &) { return false; });
  server.onRequest("queueCleanse", [](const Req &, Bytes &) { return false; });
  if (hasActive)
    server.onRequest(activeName(), [](const Req &, Bytes &) { return true; });
  server.onRequest(defaultPrioritiesName(),
                   [this](const Req &, Bytes &reply)
                   {
                     std::lock_guard<std::mutex> l(myMutex);
                     reply = BodyWriter().u32(myPickupPriority).u32(myDropoffPriority);
                     return true;
                   });

  server.onRequest("queueModify",
                   [this](const Req &r, Bytes &reply)
                   {
                     if (r.body.empty())
                       return false;
                     BodyReader in(r.body);
                     const std::string id = in.str();
                     const uint8_t type = in.u8();
                     Bytes update;
                     {
                       std::lock_guard<std::mutex> l(myMutex);
                       Segment *segment = findLocked(id);
                       if (segment == nullptr || !in.ok())
                       {
                         reply = modifyError(1, "unknown segment", id);
                         return true;
                       }
                       if (myModifyRefusal != 0)
                       {
                         reply = modifyError(myModifyRefusal, "refused", id);
                         return true;
                       }
                       if (type == 5)
                       {
                         segment->goal = in.str();
                         reply = modifyGoal(0, id, segment->goal);
                       }
                       else if (type == 6)
                       {
                         segment->priority = in.i32();
                         reply = modifyPriority(0, id, segment->priority);
                       }
                       else
                         reply = modifyOther(0, id, type);
                       update = encodeRecordLocked(*segment, false);
                     }
                     pushToSubscribers(updateName(), update);
                     return true;
                   });

  auto addJob = [this](const std::string &jobId,
                       const std::vector<std::pair<std::string, int>> &stops,
                       const std::vector<int32_t> &priorities, uint8_t jobType)
  {
    std::vector<Bytes> updates;
    {
      std::lock_guard<std::mutex> l(myMutex);
      updates = addJobLocked(jobId, stops, priorities, jobType);
    }
    for (const Bytes &u : updates)
      pushToSubscribers(updateName(), u);
  };
  for (bool isPickup : {true, false})
    server.onRequest(isPickup ? "queuePickup" : "queueDropoff",
                     [addJob, isPickup](const Req &r, Bytes &)
                     {
                       BodyReader in(r.body);
                       const std::string goal = in.str();
                       in.u8();
                       const int32_t priority = in.i32();
                       const std::string jobId = in.str();
                       if (in.ok())
                         addJob(jobId, {{goal, isPickup ? 1 : 2}}, {priority}, isPickup ? 1 : 2);
                       return false;
                     });
  server.onRequest("queuePickupDropoff",
                   [addJob](const Req &r, Bytes &)
                   {
                     BodyReader in(r.body);
                     const std::string pickup = in.str();
                     const std::string dropoff = in.str();
                     in.u8();
                     in.u8();
                     const int32_t p1 = in.i32();
                     const int32_t p2 = in.i32();
                     const std::string jobId = in.str();
                     if (in.ok())
                       addJob(jobId, {{pickup, 1}, {dropoff, 2}}, {p1, p2}, 3);
                     return false;
                   });
  server.onRequest("queueMultiGoalTwoArgPer",
                   [addJob](const Req &r, Bytes &)
                   {
                     BodyReader in(r.body);
                     const int32_t count = in.i32();
                     in.u8();
                     const std::string jobId = in.str();
                     std::vector<std::pair<std::string, int>> stops;
                     std::vector<int32_t> priorities;
                     for (int32_t i = 0; i < count && in.ok(); i++)
                     {
                       const std::string goal = in.str();
                       const int type = in.u8();
                       priorities.push_back(in.i32());
                       stops.emplace_back(goal, type);
                     }
                     if (in.ok())
                       addJob(jobId, stops, priorities, 4);
                     return false;
                   });
  server.onRequest("queueCancel",
                   [this](const Req &r, Bytes &)
                   {
                     BodyReader in(r.body);
                     const uint8_t type = in.u8();
                     const std::string value = in.str();
                     std::vector<Bytes> updates;
                     {
                       std::lock_guard<std::mutex> l(myMutex);
                       for (Segment &s : mySegments)
                         if ((type == 1 && s.id == value) || (type == 2 && s.jobId == value))
                         {
                           s.state = 5;
                           updates.push_back(encodeRecordLocked(s, false));
                         }
                     }
                     for (const Bytes &u : updates)
                       pushToSubscribers(updateName(), u);
                     return false;
                   });
}

const char *RobotQueueService::jobListName() const
{
  return (myMode == Mode::Local ? LOCAL_NAMES : CENTRAL_NAMES)[0];
}

const char *RobotQueueService::updateName() const
{
  return (myMode == Mode::Local ? LOCAL_NAMES : CENTRAL_NAMES)[1];
}

const char *RobotQueueService::activeName() const
{
  return (myMode == Mode::Local ? LOCAL_NAMES : CENTRAL_NAMES)[2];
}

const char *RobotQueueService::defaultPrioritiesName() const
{
  return (myMode == Mode::Local ? LOCAL_NAMES : CENTRAL_NAMES)[3];
}

std::vector<Bytes>
RobotQueueService::addJobLocked(std::string jobId,
                                const std::vector<std::pair<std::string, int>> &stops,
                                const std::vector<int32_t> &priorities, uint8_t jobType)
{
  if (jobId.empty())
    jobId = "JOB" + std::to_string(myNextJob++);
  std::vector<Bytes> updates;
  for (size_t i = 0; i < stops.size(); i++)
  {
    Segment s;
    const bool isPickup = stops[i].second == 1 || stops[i].second == 3;
    s.id = (isPickup ? "PICKUP" : "DROPOFF") + std::to_string(myNextSegment++);
    s.jobId = jobId;
    s.priority = priorities[i];
    s.goal = stops[i].first;
    s.timeQueued = 1700000000;
    s.jobType = jobType;
    s.segmentType = uint8_t(stops[i].second);
    if (i > 0)
      s.linkedId = mySegments.back().id;
    mySegments.push_back(s);
    updates.push_back(encodeRecordLocked(s, false));
  }
  return updates;
}

RobotQueueService::Segment *RobotQueueService::findLocked(const std::string &id)
{
  for (Segment &s : mySegments)
    if (s.id == id)
      return &s;
  return nullptr;
}

Bytes RobotQueueService::encodeRecord(const Segment &segment, bool isJobList)
{
  std::lock_guard<std::mutex> l(myMutex);
  return encodeRecordLocked(segment, isJobList);
}

Bytes RobotQueueService::encodeRecordLocked(const Segment &s, bool isJobList)
{
  BodyWriter w;
  w.str(s.id).str(s.jobId).i32(s.priority).u8(s.state).str(s.subStateText).str(s.goal);
  w.str(s.robot).i64(int64_t(s.timeQueued)).i64(int64_t(s.timeCompleted));
  if (isJobList && myMode == Mode::Local)
    w.str("unused");
  w.u32(s.failCount);
  if (!myHasActive)
    return w;
  w.u8(s.subState).str(s.linkedId);
  if (myTrailingFields >= 1)
    w.u8(s.jobType);
  if (myTrailingFields >= 2)
    w.str(s.swappedJobId);
  if (myTrailingFields >= 3)
    w.u8(s.jobState);
  if (myTrailingFields >= 4)
    w.u8(s.segmentType);
  return w;
}

std::vector<Bytes> RobotQueueService::jobListLocked()
{
  auto head = [this](uint32_t count)
  {
    BodyWriter w;
    w.i8(myJobListStatus);
    if (myMode == Mode::Central)
      w.str("");
    if (myJobListStatus >= 0)
      w.u32(count);
    return w;
  };
  if (myJobListStatus < 0)
    return {head(0)};
  // A long queue goes out in several replies, each within a packet.
  std::vector<Bytes> packets;
  Bytes records;
  uint32_t count = 0;
  for (const Segment &s : mySegments)
  {
    const Bytes record = encodeRecordLocked(s, true);
    if (count > 0 && records.size() + record.size() > MAX_BODY - 16)
    {
      packets.push_back(head(count).bytes(records));
      records.clear();
      count = 0;
    }
    records.insert(records.end(), record.begin(), record.end());
    ++count;
  }
  packets.push_back(head(count).bytes(records));
  return packets;
}

void RobotQueueService::pushToSubscribers(const std::string &name, const Bytes &body)
{
  for (const auto &sub : myServer.subscribers(name))
    if (sub.second == -1)
      myServer.push(sub.first, name, body);
}

void RobotQueueService::setSegments(std::vector<Segment> segments)
{
  std::lock_guard<std::mutex> l(myMutex);
  mySegments = std::move(segments);
}

void RobotQueueService::addSegment(const Segment &segment)
{
  Bytes update;
  {
    std::lock_guard<std::mutex> l(myMutex);
    mySegments.push_back(segment);
    update = encodeRecordLocked(segment, false);
  }
  pushToSubscribers(updateName(), update);
}

bool RobotQueueService::changeSegment(const std::string &id,
                                      const std::function<void(Segment &)> &edit)
{
  Bytes update;
  {
    std::lock_guard<std::mutex> l(myMutex);
    Segment *segment = findLocked(id);
    if (segment == nullptr)
      return false;
    edit(*segment);
    update = encodeRecordLocked(*segment, false);
  }
  pushToSubscribers(updateName(), update);
  return true;
}

bool RobotQueueService::cleanse(const std::string &id)
{
  BodyWriter w;
  {
    std::lock_guard<std::mutex> l(myMutex);
    Segment *s = findLocked(id);
    if (s == nullptr)
      return false;
    w.str(s->id).str(s->jobId).i32(s->priority).u8(s->state).str(s->subStateText).str(s->goal);
    w.str(s->robot).i64(int64_t(s->timeQueued)).i64(int64_t(s->timeCompleted));
    w.u32(s->failCount).u8(s->subState);
    mySegments.erase(mySegments.begin() + (s - mySegments.data()));
  }
  pushToSubscribers("queueCleanse", w);
  return true;
}

void RobotQueueService::setJobListStatus(int8_t status)
{
  std::lock_guard<std::mutex> l(myMutex);
  myJobListStatus = status;
}

void RobotQueueService::setTrailingFields(int count)
{
  std::lock_guard<std::mutex> l(myMutex);
  myTrailingFields = count;
}

void RobotQueueService::setDefaultPriorities(uint32_t pickup, uint32_t dropoff)
{
  std::lock_guard<std::mutex> l(myMutex);
  myPickupPriority = pickup;
  myDropoffPriority = dropoff;
}

void RobotQueueService::setModifyRefusal(uint8_t code)
{
  std::lock_guard<std::mutex> l(myMutex);
  myModifyRefusal = code;
}

void RobotQueueService::holdJobLists(bool isHeld)
{
  std::lock_guard<std::mutex> l(myMutex);
  myIsHeld = isHeld;
}

void RobotQueueService::releaseJobLists()
{
  std::vector<std::pair<int, Bytes>> held;
  {
    std::lock_guard<std::mutex> l(myMutex);
    held.swap(myHeld);
    myIsHeld = false;
  }
  for (const auto &reply : held)
    myServer.push(reply.first, jobListName(), reply.second);
}

void RobotQueueService::pushModify(const Bytes &body)
{
  pushToSubscribers("queueModify", body);
}

void RobotQueueService::pushUpdate(const Bytes &body)
{
  pushToSubscribers(updateName(), body);
}

void RobotQueueService::pushActive()
{
  pushToSubscribers(activeName(), Bytes());
}

std::vector<RobotQueueService::Segment> RobotQueueService::segments()
{
  std::lock_guard<std::mutex> l(myMutex);
  return mySegments;
}

int RobotQueueService::jobListRequests()
{
  std::lock_guard<std::mutex> l(myMutex);
  return myJobListRequests;
}

Bytes RobotQueueService::modifyGoal(int8_t status, const std::string &id, const std::string &goal)
{
  return BodyWriter().i8(status).str(id).u8(5).str(goal);
}

Bytes RobotQueueService::modifyPriority(int8_t status, const std::string &id, int32_t priority)
{
  return BodyWriter().i8(status).str(id).u8(6).i32(priority);
}

Bytes RobotQueueService::modifyOther(int8_t status, const std::string &id, uint8_t type)
{
  return BodyWriter().i8(status).str(id).u8(type);
}

Bytes RobotQueueService::modifyError(uint8_t code, const std::string &text, const std::string &id)
{
  return BodyWriter().i8(-1).u8(code).str(text).str(id);
}
} // namespace fwtest
