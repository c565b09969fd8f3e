// A fleet server with a job queue in a process of its own, for benchmarks.
//
//   fw_fleet_queue_fixture <robots> <jobs> <segments per job>
//
// Starts the robots R1..R<robots> and the central server listing them,
// whose queue holds <jobs> jobs J1.. of <segments per job> segments each
// (goals Goal0..Goal99, robots and states spread over the jobs). Prints
// "PORTS <central port>" once everything listens. Then reads lines:
//   UPDATES <per second> <seconds>  changes segments (robot, priority, and the
//                                   state of open jobs' segments)
//                                   at that rate, each change pushed as a
//                                   queue update; prints "DONE <count>"
//   STOP (or the end of its input)  stops the servers, prints
//                                   "SENT queueUpdate <count>" and "END".

#include "fwtesting/RobotQueueService.h"
#include "fwtesting/SimulatedFleet.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
typedef fwtest::RobotQueueService::Segment QueueSegment;

/// States of open jobs on the wire (1 pending, 2 in progress, 3
/// interrupted): a fleet server's queue lists no finished segments.
const uint8_t STATES[] = {1, 2, 3};

QueueSegment makeSegment(int job, int part, int segments, int robots)
{
  QueueSegment s;
  s.id = "S" + std::to_string(job * segments + part + 1);
  s.jobId = "J" + std::to_string(job + 1);
  s.goal = "Goal" + std::to_string((job * 7 + part * 13) % 100);
  s.robot = "R" + std::to_string(job % robots + 1);
  // The segments of a job share its state.
  s.state = STATES[job % 3];
  s.jobState = s.state;
  s.segmentType = uint8_t(part == 0 ? 1 : 2);
  s.jobType = 3;
  s.priority = 10 + (job % 5) * 5;
  s.timeQueued = 1700000000ULL + uint64_t((job * 7919) % 86400);
  // A job's later segments link to the one before.
  s.linkedId = part == 0 ? "None" : "S" + std::to_string(job * segments + part);
  return s;
}

int positive(const char *text)
{
  char *end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value > 0 && value <= 10000000 ? int(value) : 0;
}
} // namespace

int main(int argc, char **argv)
{
  if (argc != 4 || positive(argv[1]) == 0 || positive(argv[2]) == 0 || positive(argv[3]) == 0)
  {
    std::fprintf(stderr, "usage: %s <robots> <jobs> <segments per job>\n", argv[0]);
    return 2;
  }
  const int robots = positive(argv[1]);
  const int jobs = positive(argv[2]);
  const int segments = positive(argv[3]);

  fwtest::SimulatedFleet fleet({"identGetConnectionID"});
  fwtest::RobotQueueService queue(fleet.central(), fwtest::RobotQueueService::Mode::Central);
  std::vector<QueueSegment> all;
  all.reserve(size_t(jobs) * size_t(segments));
  for (int job = 0; job < jobs; ++job)
    for (int part = 0; part < segments; ++part)
      all.push_back(makeSegment(job, part, segments, robots));
  const size_t segmentCount = all.size();
  queue.setSegments(std::move(all));
  for (int i = 1; i <= robots; ++i)
  {
    const fwtest::SimulatedFleet::Entry entry =
        fleet.startRobot("R" + std::to_string(i), {"identSetConnectionID", "stop"});
    if (entry.port == 0)
    {
      std::fprintf(stderr, "robot %d did not start\n", i);
      return 1;
    }
    fleet.list(entry);
  }
  if (!fleet.startCentral())
  {
    std::fprintf(stderr, "the central server did not start\n");
    return 1;
  }
  std::printf("PORTS %d\n", int(fleet.central().port()));
  std::fflush(stdout);

  long sent = 0;
  unsigned step = 0;
  std::string line;
  while (std::getline(std::cin, line) && line != "STOP")
  {
    std::istringstream words(line);
    std::string word;
    int rate = 0;
    int seconds = 0;
    if (!(words >> word >> rate >> seconds) || word != "UPDATES" || rate <= 0 || seconds <= 0)
    {
      std::printf("ERROR %s\n", line.c_str());
      std::fflush(stdout);
      continue;
    }
    const auto period = std::chrono::nanoseconds(1000000000LL / rate);
    const long count = long(rate) * seconds;
    auto next = std::chrono::steady_clock::now();
    long done = 0;
    for (long i = 0; i < count; ++i)
    {
      // A spread of segments: consecutive changes land far apart.
      step = step * 1103515245u + 12345u;
      const size_t index = size_t(step >> 8) % segmentCount;
      const std::string id = "S" + std::to_string(index + 1);
      const unsigned turn = step >> 20;
      if (queue.changeSegment(id,
                              [&](QueueSegment &s)
                              {
                                // An open job's segment moves between pending and in progress;
                                // a finished job keeps its state.
                                if (s.jobState == STATES[0] || s.jobState == STATES[1])
                                  s.state = STATES[turn % 2];
                                s.robot = "R" + std::to_string(int(turn % unsigned(robots)) + 1);
                                s.priority = 10 + int(turn % 5) * 5;
                              }))
        ++done;
      next += period;
      std::this_thread::sleep_until(next);
    }
    sent += done;
    std::printf("DONE %ld\n", done);
    std::fflush(stdout);
  }
  fleet.central().stop();
  std::printf("SENT queueUpdate %ld\nEND\n", sent);
  std::fflush(stdout);
  return 0;
}
