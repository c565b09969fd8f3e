// A fleet through the one network thread: 50, then 200 simulated robots in a
// fixture process of their own, ten data kinds each at 10 Hz with values
// changing on every push, for 60 s (FW_FLEET_SECONDS overrides). Recorded:
// the client's CPU share, updates delivered against sent per kind, the most
// subjectChanged of one subject in one event-loop turn and their total, the
// network thread's pass time (p50, p95), the longest GUI-thread stall, and
// the delay from a robot's send until its handler runs and until the GUI
// thread hears of it (a probe robot on the same thread, 10 Hz), and the
// delay of every packet of every robot from its send (stamped by the
// fixture) until the producer has put it in the model (mean, p50, p99, max).
//
// And a fleet server with 50, then 1,000 simulated robots behind it: the
// time from asking the toolkit manager for the fleet server until its
// toolkit reports every robot's toolkit settled (allSubRobotsInitialized),
// the longest GUI-thread stall meanwhile, and the threads the client added;
// then the time until the fleet is closed again (close_ms).
//
// And the application's quit with a fleet server and 50, then 1,000 robots
// connected: the time from the environment's shutdown until it reports
// every toolkit gone (quit_ms), every robot connection closed by then, and
// the longest GUI-thread stall meanwhile.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "fwtesting/qt/KxQStallMonitor.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQClient/KxQClientBaseManager.h"
#include "KxQClient/KxQClientCommMonitorProducer.h"
#include "KxQClient/KxQClientConnectThread.h"
#include "KxQClient/KxQClientDistanceRemainingProducer.h"
#include "KxQClient/KxQClientDockingStatusProducer.h"
#include "KxQClient/KxQClientMappingStatusProducer.h"
#include "KxQClient/KxQClientRobotProducer.h"
#include "KxQClient/KxQClientRobotStatusProducer.h"
#include "KxQClient/KxQClientRobotUserPrefs.h"
#include "KxQClient/KxQClientSafetyStatusProducer.h"
#include "KxQClient/KxQClientToolkitManager.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQSubRobotListData.h"
#include "KxQRobot/KxQUserInfo.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQRobot/KxQClientDistanceRemainingData.h"
#include "KxQRobot/KxQCommMonitorData.h"
#include "KxQRobot/KxQDockingStatusData.h"
#include "KxQRobot/KxQMappingStatusData.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQSafetyStatusData.h"

#include "base/KxFunctor.h"
#include "base/KxLog.h"
#include "fwtesting/RobotServer.h"
#include "fwtesting/SimulatedFleet.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"
#include "platform/KxDescriptorLimit.h"
#include "platform/KxPrivateTempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
const int PERIOD_MS = 100;
const char *const KINDS[] = {"updateNumbers",
                             "updateStrings",
                             "getLocState",
                             "goalName",
                             "modeBusyChanged",
                             "safetyStatusEStop",
                             "safetyStatusSafetyLaser",
                             "dockInfo",
                             "mappingStatus",
                             "goalDistanceRemaining"};
const int KIND_COUNT = int(sizeof(KINDS) / sizeof(KINDS[0]));
// Broadcasts, pushed by the robots on their own clock.
const char *PUSHED = "updateStrings,modeBusyChanged,safetyStatusEStop,safetyStatusSafetyLaser";
const char *LINK_NAMES = "getHeartbeatInterval,heartbeatTcp,heartbeatUdp,ackCommTcp,ackCommUdp";

/// The fleet fixture: its ports, then what it sent per name.
class FleetFixture
{
public:
  /// sendsFile: where the fixture notes every frame it sent.
  bool start(int robots, const std::string &sendsFile)
  {
    std::string offered;
    for (const char *kind : KINDS)
      offered += std::string(kind) + ",";
    offered += LINK_NAMES;
    return myProcess.start("fw_fleet_fixture", {std::to_string(robots), std::to_string(PERIOD_MS),
                                                PUSHED, offered, sendsFile});
  }

  std::vector<int> ports() { return fwbench::readPorts(myProcess); }

  /// Stops the robots; what they sent per name.
  std::map<std::string, long> stop()
  {
    std::map<std::string, long> sent;
    for (const std::string &line : myProcess.stop())
    {
      std::istringstream words(line);
      std::string tag;
      std::string name;
      long count = 0;
      if (words >> tag >> name >> count && tag == "SENT")
        sent[name] = count;
    }
    return sent;
  }

private:
  fwbench::FixtureProcess myProcess;
};

/// Counts what reaches the connection of one name (a handler ahead of the
/// producer's), and notes when the producer has handled each packet (a
/// handler after it): the packet's number among those of its name, and the
/// steady clock in nanoseconds.
struct Arrivals
{
  Arrivals() : functor(this, &Arrivals::hit), landedFunctor(this, &Arrivals::landed) {}
  void hit(KxNetPacket *) { ++count; }
  void landed(KxNetPacket *packet)
  {
    if (isRecording == nullptr || !*isRecording)
      return;
    command = packet->getCommand();
    stamps.push_back({count - 1, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count()});
  }
  std::atomic<long> count{0};
  const std::atomic<bool> *isRecording = nullptr;
  uint16_t command = 0;
  std::vector<std::pair<long, int64_t>> stamps;
  KxFunctor1C<Arrivals, KxNetPacket *> functor;
  KxFunctor1C<Arrivals, KxNetPacket *> landedFunctor;
};

/// The fixture's sends file: per robot index and command, the send times in
/// nanoseconds, in the order sent.
std::map<uint32_t, std::map<uint16_t, std::vector<int64_t>>> readSends(const std::string &path)
{
  std::map<uint32_t, std::map<uint16_t, std::vector<int64_t>>> sends;
  FILE *file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return sends;
  unsigned char record[14];
  while (std::fread(record, 1, sizeof(record), file) == sizeof(record))
  {
    auto value = [&](int at, int bytes)
    {
      uint64_t v = 0;
      for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | record[at + i];
      return v;
    };
    sends[uint32_t(value(0, 4))][uint16_t(value(4, 2))].push_back(int64_t(value(6, 8)));
  }
  std::fclose(file);
  return sends;
}

/// Times between two turns of one connection: one pass of the thread.
struct PassClock
{
  PassClock() : functor(this, &PassClock::hit) {}
  void hit()
  {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(mutex);
    if (isRecording && last.time_since_epoch().count() != 0)
      passes.push_back(std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
  }
  std::mutex mutex;
  bool isRecording = false;
  std::chrono::steady_clock::time_point last;
  std::vector<double> passes;
  KxFunctorC<PassClock> functor;
};

/// One more robot, in this process, on the same network thread: it sends
/// a packet every period and notes when; the time until its handler runs
/// (network thread) and until the GUI thread is told (as a producer's
/// notification would reach a model) is a robot's send-to-model delay.
class DelayProbe
{
public:
  DelayProbe() : myFunctor(this, &DelayProbe::hit) {}

  bool start(KxQClientBaseManager *manager, int robotId)
  {
    myServer.addData("probe");
    if (!myServer.start() ||
        !myClient.blockingConnect("127.0.0.1", myServer.port(), false, "operator", "secret") ||
        !myServer.waitForLogins(1))
      return false;
    myClient.setRobotName("probe");
    myClient.addHandler("probe", &myFunctor);
    myManager = manager;
    manager->addClientBase(robotId, &myClient);
    return true;
  }

  /// Sends every period until stop; what arrived before is forgotten.
  void startSending()
  {
    {
      std::lock_guard<std::mutex> lock(myMutex);
      mySent.clear();
      myHandled.clear();
      myShown.clear();
      myArrived = 0;
      myIsSenderDone = false;
    }
    myIsSending = true;
    mySender = std::thread(
        [this]
        {
          const int connection = myServer.loggedInConnections().front();
          auto next = std::chrono::steady_clock::now();
          while (myIsSending)
          {
            {
              std::lock_guard<std::mutex> lock(myMutex);
              mySent.push_back(std::chrono::steady_clock::now());
            }
            myServer.push(connection, "probe", fwtest::Bytes());
            next += std::chrono::milliseconds(PERIOD_MS);
            std::this_thread::sleep_until(next);
          }
          std::lock_guard<std::mutex> lock(myMutex);
          myIsSenderDone = true;
        });
  }

  /// Sends nothing more; stopSending waits for the sender.
  void askToStop() { myIsSending = false; }

  void stopSending()
  {
    myIsSending = false;
    if (mySender.joinable())
      mySender.join();
  }

  void stop()
  {
    stopSending();
    if (myManager != nullptr)
      myManager->remClientBase(&myClient);
    myClient.remHandler("probe", &myFunctor);
  }

  /// Whether the sender has ended and everything it sent has reached the
  /// GUI thread.
  bool isSettled()
  {
    std::lock_guard<std::mutex> lock(myMutex);
    return myIsSenderDone && myShown.size() >= mySent.size();
  }

  std::vector<double> handled()
  {
    std::lock_guard<std::mutex> lock(myMutex);
    return myHandled;
  }
  std::vector<double> shown()
  {
    std::lock_guard<std::mutex> lock(myMutex);
    return myShown;
  }

private:
  void hit(KxNetPacket *)
  {
    const auto now = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point sent;
    {
      std::lock_guard<std::mutex> lock(myMutex);
      // One connection: packets arrive in the order sent.
      if (myArrived >= mySent.size())
        return;
      sent = mySent[myArrived++];
      myHandled.push_back(std::chrono::duration<double, std::milli>(now - sent).count());
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, sent]
        {
          const auto shownAt = std::chrono::steady_clock::now();
          std::lock_guard<std::mutex> lock(myMutex);
          myShown.push_back(std::chrono::duration<double, std::milli>(shownAt - sent).count());
        },
        Qt::QueuedConnection);
  }

  fwtest::RobotServer myServer;
  KxClientBase myClient;
  KxQClientBaseManager *myManager = nullptr;
  KxFunctor1C<DelayProbe, KxNetPacket *> myFunctor;
  std::mutex myMutex;
  std::vector<std::chrono::steady_clock::time_point> mySent;
  size_t myArrived = 0;
  std::vector<double> myHandled;
  std::vector<double> myShown;
  std::atomic<bool> myIsSending{false};
  bool myIsSenderDone = false;
  std::thread mySender;
};

double meanOf(const std::vector<double> &values)
{
  double total = 0;
  for (double value : values)
    total += value;
  return values.empty() ? 0 : total / double(values.size());
}

struct Robot
{
  explicit Robot(int id) : robotId(id) {}

  int robotId;
  KxClientBase client;
  std::unique_ptr<KxQClientRobotProducer> robotProducer;
  std::unique_ptr<KxQClientRobotStatusProducer> statusProducer;
  std::unique_ptr<KxQClientSafetyStatusProducer> safetyProducer;
  std::unique_ptr<KxQClientDockingStatusProducer> dockProducer;
  std::unique_ptr<KxQClientMappingStatusProducer> mappingProducer;
  std::unique_ptr<KxQClientDistanceRemainingProducer> distanceProducer;
  std::unique_ptr<KxQClientCommMonitorProducer> monitorProducer;
  std::vector<std::unique_ptr<KxQDataSubject>> subjects;
  Arrivals arrivals[KIND_COUNT];

  template <class Producer, class Data>
  void make(std::unique_ptr<Producer> &producer)
  {
    producer.reset(new Producer(&client));
    Data *data = new Data(robotId, producer.get());
    subjects.emplace_back(data);
    producer->startProduction(data);
  }

  void stop()
  {
    for (int k = 0; k < KIND_COUNT; ++k)
      client.remHandler(KINDS[k], &arrivals[k].landedFunctor);
    for (KxQDataProducer *producer : std::initializer_list<KxQDataProducer *>{
             robotProducer.get(), statusProducer.get(), safetyProducer.get(), dockProducer.get(),
             mappingProducer.get(), distanceProducer.get(), monitorProducer.get()})
      producer->stopProduction();
    for (int k = 0; k < KIND_COUNT; ++k)
      client.remHandler(KINDS[k], &arrivals[k].functor);
  }
};

/// Ends a turn of the event loop: one pass over the events posted before
/// it. Seeing the first notification of a pass, it posts itself an event,
/// which the loop delivers at the start of the next pass.
class TurnMarker : public QObject
{
public:
  explicit TurnMarker(std::function<void()> onTurnEnd) : myOnTurnEnd(std::move(onTurnEnd)) {}

  bool eventFilter(QObject *watched, QEvent *event) override
  {
    if (!myIsPending && watched != this &&
        event->type() == QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
    {
      myIsPending = true;
      // Ahead of what other threads post meanwhile, so that it opens the
      // next pass.
      QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
    }
    return false;
  }

protected:
  void customEvent(QEvent *) override
  {
    myIsPending = false;
    myOnTurnEnd();
  }

private:
  bool myIsPending = false;
  std::function<void()> myOnTurnEnd;
};

void runFleet(benchmark::State &state, int robots, int seconds)
{
  fwbench::application("fw_bench_fleet");
  KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false, nullptr);
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
  kxqtest::resetEnv();
  KxQClientRobotUserPrefs *prefs = KxQClientRobotUserPrefs::getIt();
  // A large fleet doubles the preferred intervals: 50 ms asks every 100 ms.
  // The split update's number half is asked for unscaled.
  prefs->setRequestInterval("robotData", PERIOD_MS);
  for (const char *type : {"locState", "goalName", "dockData", "mappingData", "distRemaining"})
    prefs->setRequestInterval(type, PERIOD_MS / 2);
  prefs->setRequestInterval("commMonitorData", 500);

  const std::string sendsFile =
      KxPrivateTempDir::path() + "fw_bench_fleet_sends_" + std::to_string(getpid());
  FleetFixture fixture;
  if (!fixture.start(robots, sendsFile))
  {
    state.SkipWithError("the fleet fixture did not start");
    return;
  }
  const std::vector<int> ports = fixture.ports();
  if (int(ports.size()) != robots)
  {
    state.SkipWithError("the fleet fixture gave no ports");
    return;
  }
  for (int id = 1; id <= robots; ++id)
  {
    auto *toolkit = new kxqtest::FakeClientToolkit(id, QString("R%1").arg(id));
    KxQRobotToolkit::setIt(toolkit);
    toolkit->setInit(true);
  }
  KxQEnv::getIt()->setCurrentRobotId(1);

  KxQClientBaseManager *manager = KxQClientBaseManager::getIt();
  std::atomic<bool> isRecordingDelays{false};
  std::vector<std::unique_ptr<Robot>> fleet;
  std::vector<int> changedInTurn;
  long changedTotal = 0;
  for (int id = 1; id <= robots; ++id)
  {
    fleet.emplace_back(new Robot(id));
    Robot &robot = *fleet.back();
    robot.client.setRobotName(("R" + std::to_string(id)).c_str());
    if (!robot.client.blockingConnect("127.0.0.1", ports[size_t(id - 1)], false, "operator",
                                      "secret"))
    {
      state.SkipWithError("a robot did not accept the login");
      return;
    }
    for (int k = 0; k < KIND_COUNT; ++k)
      robot.client.addHandler(KINDS[k], &robot.arrivals[k].functor);
    manager->addClientBase(id, &robot.client);
    robot.make<KxQClientRobotProducer, KxQRobotData>(robot.robotProducer);
    robot.make<KxQClientRobotStatusProducer, KxQRobotStatusData>(robot.statusProducer);
    robot.make<KxQClientSafetyStatusProducer, KxQSafetyStatusData>(robot.safetyProducer);
    robot.make<KxQClientDockingStatusProducer, KxQDockingStatusData>(robot.dockProducer);
    robot.make<KxQClientMappingStatusProducer, KxQMappingStatusData>(robot.mappingProducer);
    robot.make<KxQClientDistanceRemainingProducer, KxQClientDistanceRemainingData>(
        robot.distanceProducer);
    robot.make<KxQClientCommMonitorProducer, KxQCommMonitorData>(robot.monitorProducer);
    // After the producers' handlers: the packet is in the model.
    for (int k = 0; k < KIND_COUNT; ++k)
    {
      robot.arrivals[k].isRecording = &isRecordingDelays;
      robot.client.addHandler(KINDS[k], &robot.arrivals[k].landedFunctor);
    }
    for (auto &subject : robot.subjects)
    {
      const size_t index = changedInTurn.size();
      changedInTurn.push_back(0);
      QObject::connect(subject.get(), &KxQDataSubject::subjectChanged,
                       [&, index]
                       {
                         ++changedInTurn[index];
                         ++changedTotal;
                       });
    }
  }
  PassClock passClock;
  fleet.back()->client.addCycleCallback(&passClock.functor);
  DelayProbe probe;
  if (!probe.start(manager, robots + 1))
  {
    state.SkipWithError("the delay probe did not connect");
    return;
  }

  // Warm up until every robot's live state has arrived.
  QElapsedTimer warmUp;
  warmUp.start();
  auto allInitialized = [&]
  {
    for (auto &robot : fleet)
      for (auto &subject : robot->subjects)
        if (!subject->isInitialized())
          return false;
    return true;
  };
  while (!allInitialized() && warmUp.elapsed() < 30000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

  kxqtest::StallMonitor monitor;
  int mostInTurn = 0;
  long turns = 0;
  TurnMarker marker(
      [&]
      {
        // The first pass also holds what was posted before measuring began.
        const bool isWholeTurn = turns++ > 0;
        for (int &count : changedInTurn)
        {
          if (isWholeTurn)
            mostInTurn = std::max(mostInTurn, count);
          count = 0;
        }
      });
  for (auto _ : state)
  {
    std::fill(changedInTurn.begin(), changedInTurn.end(), 0);
    changedTotal = 0;
    {
      std::lock_guard<std::mutex> lock(passClock.mutex);
      passClock.isRecording = true;
    }
    const double cpuStart = fwbench::cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    monitor.start();
    probe.startSending();
    isRecordingDelays = true;
    QCoreApplication::instance()->installEventFilter(&marker);
    while (wall.elapsed() < seconds * 1000LL)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::instance()->removeEventFilter(&marker);
    isRecordingDelays = false;
    monitor.stop();
    state.counters["cpu_share_pct"] =
        100.0 * (fwbench::cpuSeconds() - cpuStart) / (wall.elapsed() / 1000.0);
    state.counters["cpu_pct"] = state.counters["cpu_share_pct"];
    // The probe's last packets reach the GUI thread while its loop still
    // turns, not after the robots have been stopped (nor while it waits
    // for the probe's sender to end).
    probe.askToStop();
    QElapsedTimer settle;
    settle.start();
    while (!probe.isSettled() && settle.elapsed() < 2000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    probe.stopSending();
  }
  {
    std::lock_guard<std::mutex> lock(passClock.mutex);
    passClock.isRecording = false;
  }

  // The robots stop; what is still on its way arrives before the counts
  // stand still for a second.
  std::map<std::string, long> sent = fixture.stop();
  auto deliveredTotal = [&]
  {
    long total = 0;
    for (auto &robot : fleet)
      for (const Arrivals &arrivals : robot->arrivals)
        total += arrivals.count;
    return total;
  };
  QElapsedTimer drain;
  drain.start();
  QElapsedTimer still;
  still.start();
  for (long last = -1; still.elapsed() < 1000 && drain.elapsed() < 20000;)
  {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const long now = deliveredTotal();
    if (now != last)
      still.restart();
    last = now;
  }

  // Every packet of every robot: its send, noted by the fixture, against
  // the moment its producer was done with it.
  std::vector<double> delays;
  std::vector<std::vector<double>> kindDelays(KIND_COUNT);
  {
    const auto sends = readSends(sendsFile);
    std::remove(sendsFile.c_str());
    for (size_t i = 0; i < fleet.size(); ++i)
    {
      const auto robotSends = sends.find(uint32_t(i));
      if (robotSends == sends.end())
        continue;
      for (int k = 0; k < KIND_COUNT; ++k)
      {
        const Arrivals &arrivals = fleet[i]->arrivals[k];
        const auto kindSends = robotSends->second.find(arrivals.command);
        if (kindSends == robotSends->second.end())
          continue;
        for (const auto &stamp : arrivals.stamps)
          if (stamp.first >= 0 && size_t(stamp.first) < kindSends->second.size())
          {
            delays.push_back(double(stamp.second - kindSends->second[size_t(stamp.first)]) / 1e6);
            kindDelays[size_t(k)].push_back(delays.back());
          }
      }
    }
  }
  state.counters["delay_packets"] = double(delays.size());
  state.counters["delay_mean_ms"] = meanOf(delays);
  state.counters["delay_p50_ms"] = fwbench::percentile(delays, 0.5);
  state.counters["delay_p99_ms"] = fwbench::percentile(delays, 0.99);
  state.counters["delay_max_ms"] = fwbench::percentile(delays, 1.0);
  state.counters["delay_over_100ms_pct"] =
      delays.empty() ? 0
                     : 100.0 *
                           double(std::count_if(delays.begin(), delays.end(),
                                                [](double d) { return d >= 100; })) /
                           double(delays.size());

  std::fprintf(stderr, "\n%d robots, %d s: delivered / sent per kind; delay mean, p99 (ms)\n",
               robots, seconds);
  for (int k = 0; k < KIND_COUNT; ++k)
  {
    long delivered = 0;
    for (auto &robot : fleet)
      delivered += robot->arrivals[k].count;
    const long sentCount = sent[KINDS[k]];
    std::fprintf(stderr, "  %-24s %9ld / %9ld  %6.1f %6.1f\n", KINDS[k], delivered, sentCount,
                 meanOf(kindDelays[size_t(k)]), fwbench::percentile(kindDelays[size_t(k)], 0.99));
    state.counters[std::string("delivered_pct_") + KINDS[k]] =
        sentCount > 0 ? 100.0 * double(delivered) / double(sentCount) : 0;
  }
  state.counters["changed_max_per_turn"] = mostInTurn;
  state.counters["changed_total"] = double(changedTotal);
  state.counters["turns"] = double(turns);
  state.counters["pass_p50_ms"] = fwbench::percentile(passClock.passes, 0.5);
  state.counters["pass_p95_ms"] = fwbench::percentile(passClock.passes, 0.95);
  state.counters["gui_stall_max_ms"] = monitor.longestGapMs();
  state.counters["longest_stall_ms"] = monitor.longestGapMs();
  state.counters["gui_stalls_over_50ms"] = monitor.stallCount();
  const std::vector<double> handled = probe.handled();
  const std::vector<double> shown = probe.shown();
  state.counters["delay_to_handler_mean_ms"] = meanOf(handled);
  state.counters["delay_to_handler_max_ms"] = fwbench::percentile(handled, 1.0);
  state.counters["delay_to_gui_mean_ms"] = meanOf(shown);
  state.counters["delay_to_gui_max_ms"] = fwbench::percentile(shown, 1.0);
  std::fprintf(stderr,
               "  CPU %.1f %% of a core; send to handler mean %.1f / max %.1f ms, to GUI "
               "thread mean %.1f / max %.1f ms (%zu probes); pass p50 %.1f ms\n",
               state.counters["cpu_share_pct"].value, meanOf(handled),
               fwbench::percentile(handled, 1.0), meanOf(shown), fwbench::percentile(shown, 1.0),
               shown.size(), fwbench::percentile(passClock.passes, 0.5));
  std::fprintf(stderr,
               "  every packet of every robot, send to model: mean %.1f, p50 %.1f, p99 %.1f, "
               "max %.1f ms (%zu packets)\n",
               meanOf(delays), fwbench::percentile(delays, 0.5), fwbench::percentile(delays, 0.99),
               fwbench::percentile(delays, 1.0), delays.size());
  monitor.print("  GUI thread");
  monitor.printStalls();
  probe.stop();

  fleet.back()->client.remCycleCallback(&passClock.functor);
  for (auto &robot : fleet)
  {
    manager->remClientBase(&robot->client);
    robot->stop();
  }
  fleet.clear();
  kxqtest::resetEnv();
}

void BM_Fleet(benchmark::State &state)
{
  const char *seconds = std::getenv("FW_FLEET_SECONDS");
  runFleet(state, int(state.range(0)), seconds != nullptr ? std::max(1, std::atoi(seconds)) : 60);
}
/// Entries of this process's /proc folder: its threads or descriptors.
int procCount(const char *folder)
{
  int count = 0;
  if (DIR *dir = opendir((std::string("/proc/self/") + folder).c_str()))
  {
    while (const dirent *entry = readdir(dir))
      if (entry->d_name[0] != '.')
        ++count;
    closedir(dir);
  }
  return count;
}

/// This process's thread count, from one line of /proc/self/status: a
/// walk of /proc/self/task costs milliseconds of the GUI thread at each
/// turn of the loop and showed as stalls of its own.
int threadCount()
{
  int threads = 0;
  if (FILE *status = std::fopen("/proc/self/status", "r"))
  {
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr)
      if (std::sscanf(line, "Threads: %d", &threads) == 1)
        break;
    std::fclose(status);
  }
  return threads;
}

/// The most GUI-thread processor time (and user time) in any one stall:
/// under load a stall's wall time is mostly the thread waiting for a
/// processor.
void countStallCpu(benchmark::State &state, const kxqtest::StallMonitor &monitor,
                   const std::string &prefix)
{
  double cpu = 0;
  double user = 0;
  for (const kxqtest::StallMonitor::Stall &stall : monitor.stalls())
  {
    cpu = std::max(cpu, stall.cpuMs);
    user = std::max(user, stall.userMs);
  }
  state.counters[prefix + "stall_cpu_max_ms"] = cpu;
  state.counters[prefix + "stall_user_max_ms"] = user;
}

/// One turn of the event loop, waiting for its events as the
/// application's loop does (the stall monitor's timer wakes it). The timed
/// processEvents does not wait: a loop of it kept the GUI thread busy, which
/// under load made the thread wait for a processor when its events came.
void waitForEvents()
{
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

/// A fleet server listing robots F1..Fn at the given ports, its list sent
/// in packets of packetSize robots.
std::unique_ptr<fwtest::SimulatedFleet>
listingFleet(int robots, const std::function<uint16_t(int)> &portOf, int packetSize)
{
  std::unique_ptr<fwtest::SimulatedFleet> fleet(
      new fwtest::SimulatedFleet({"identGetConnectionID", "update"}));
  for (int i = 0; i < robots; ++i)
  {
    fwtest::SimulatedFleet::Entry entry;
    entry.port = portOf(i);
    entry.robotName = "F" + std::to_string(i + 1);
    fleet->list(entry);
  }
  fleet->setListPacketSize(packetSize);
  return fleet;
}

/// A fleet server whose robots run in a fixture process of their own (their
/// threads and sockets are not the client's). Each is asked for its state,
/// commands and map categories after the login, as a robot of a fleet
/// would be. Null, with the benchmark skipped, when it does not start.
std::unique_ptr<fwtest::SimulatedFleet> startFixtureFleet(benchmark::State &state, int robots,
                                                          fwbench::FixtureProcess &robotsProcess)
{
  if (!robotsProcess.start("fw_fleet_fixture",
                           {std::to_string(robots), "1000", "",
                            "update,identSetConnectionID,listCommands,getMapCategoryList", "",
                            "4VYQ"}))
  {
    state.SkipWithError("the fleet fixture did not start");
    return nullptr;
  }
  const std::vector<int> ports = fwbench::readPorts(robotsProcess);
  if (int(ports.size()) != robots)
  {
    state.SkipWithError("the fleet fixture gave no ports");
    return nullptr;
  }
  // A packet holds at most 32,000 bytes, some 900 robots: a fleet server
  // sends a longer list in several packets.
  std::unique_ptr<fwtest::SimulatedFleet> fleet = listingFleet(
      robots, [&](int i) { return uint16_t(ports[size_t(i)]); }, 250);
  if (!fleet->startCentral())
  {
    state.SkipWithError("the fleet server did not start");
    return nullptr;
  }
  return fleet;
}

/// The client's toolkit of the fleet server, connected; settled turns true
/// once every robot's toolkit has settled. Null, with the benchmark
/// skipped, when there is none.
KxQRobotToolkit *connectCentral(benchmark::State &state, fwtest::SimulatedFleet &fleet,
                                bool *settled)
{
  KxQRobotToolkit *central = KxQClientToolkitManager::getIt()->connectToRobot(
      KxQUserInfo("operator", "secret"),
      KxQRobotServerInfo("127.0.0.1", fleet.central().port(), "Fleet"));
  if (central == nullptr)
  {
    state.SkipWithError("no toolkit for the fleet server");
    return nullptr;
  }
  QObject::connect(central, &KxQRobotToolkit::allSubRobotsInitialized,
                   [settled](int) { *settled = true; });
  return central;
}

void BM_FleetServer(benchmark::State &state)
{
  fwbench::application("fw_bench_fleet");
  KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false, nullptr);
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
  kxqtest::resetEnv();
  const int robots = int(state.range(0));
  fwbench::FixtureProcess robotsProcess;
  std::unique_ptr<fwtest::SimulatedFleet> fleet = startFixtureFleet(state, robots, robotsProcess);
  if (!fleet)
    return;

  kxqtest::StallMonitor monitor;
  for (auto _ : state)
  {
    bool isAllInitialized = false;
    // The network thread outlives the fleet: it is counted before.
    KxQClientBaseManager::getIt();
    const int threadsBefore = threadCount();
    const int unpooledBefore = threadsBefore - KxQClientConnectThread::poolThreadCount();
    const int descriptorsBefore = procCount("fd");
    QElapsedTimer clock;
    monitor.start();
    clock.start();
    KxQRobotToolkit *central = connectCentral(state, *fleet, &isAllInitialized);
    if (central == nullptr)
      return;
    int mostThreads = 0;
    while (!isAllInitialized && clock.elapsed() < 120000)
    {
      waitForEvents();
      mostThreads = std::max(mostThreads, threadCount());
    }
    const double elapsed = double(clock.elapsed());
    monitor.stop();
    if (!isAllInitialized)
    {
      state.SkipWithError("the robots did not all settle within 120 s");
      return;
    }
    int ready = 0;
    for (int id : KxQEnv::getIt()->robotIds(true))
      if (KxQEnv::getIt()->getRobotToolkit(id)->isSubRobot())
        ++ready;
    state.counters["robots_initialized"] = ready;
    state.counters["connect_to_all_initialized_ms"] = elapsed;
    state.counters["initialised_ms"] = elapsed;
    state.counters["gui_stall_max_ms"] = monitor.longestGapMs();
    state.counters["longest_stall_ms"] = monitor.longestGapMs();
    state.counters["gui_stalls_over_50ms"] = monitor.stallCount();
    countStallCpu(state, monitor, "");
    // What the client added: the central server's fixture is in this
    // process too, from before.
    state.counters["threads"] = std::max(mostThreads, threadCount()) - threadsBefore;
    state.counters["descriptors"] = procCount("fd") - descriptorsBefore;
    std::fprintf(stderr,
                 "\nfleet server with %d robots: %d initialised after %.0f ms; client threads "
                 "+%d at most, descriptors +%d\n",
                 robots, ready, elapsed, std::max(mostThreads, threadCount()) - threadsBefore,
                 procCount("fd") - descriptorsBefore);
    monitor.print("  GUI thread");
    monitor.printStalls();

    // Closing the fleet: every toolkit deleted, until the client's threads
    // and sockets are back to what they were before it (every connection
    // closed, every thread joined).
    QElapsedTimer closing;
    monitor.start();
    closing.start();
    kxqtest::clearToolkits();
    bool isClosed = false;
    while (!isClosed && closing.elapsed() < 400000)
    {
      waitForEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      // The connect threads' pool keeps its threads for the next attempts.
      isClosed = KxQClientBaseManager::getIt()->clientBaseCount() == 0 &&
                 threadCount() - KxQClientConnectThread::poolThreadCount() <= unpooledBefore &&
                 procCount("fd") <= descriptorsBefore;
    }
    const double closeElapsed = double(closing.elapsed());
    monitor.stop();
    state.counters["close_ms"] = closeElapsed;
    state.counters["close_longest_stall_ms"] = monitor.longestGapMs();
    countStallCpu(state, monitor, "close_");
    state.counters["closed"] = isClosed ? 1 : 0;
    std::fprintf(stderr,
                 "  closed %s after %.0f ms (threads +%d, of which the connect pool's %d; "
                 "descriptors +%d)\n",
                 isClosed ? "whole" : "NOT whole", closeElapsed, threadCount() - threadsBefore,
                 KxQClientConnectThread::poolThreadCount(), procCount("fd") - descriptorsBefore);
    monitor.print("  GUI thread while closing");
    monitor.printStalls();
  }
  kxqtest::clearToolkits();
  kxqtest::flushEvents();
  fleet.reset();
  robotsProcess.stop();
  kxqtest::resetEnv();
}
/// A fleet server listing more robots than are served, in packets of 900
/// (robots at a closed port): the time until the client has refused the
/// list and shows no robot of it, and the longest GUI-thread stall.
void BM_FleetServerRefused(benchmark::State &state)
{
  fwbench::application("fw_bench_fleet");
  KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false, nullptr);
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
  kxqtest::resetEnv();
  const int robots = int(state.range(0));
  std::unique_ptr<fwtest::SimulatedFleet> fleet = listingFleet(
      robots, [](int) { return uint16_t(1); }, 900);
  if (!fleet->startCentral())
  {
    state.SkipWithError("the fleet server did not start");
    return;
  }
  kxqtest::StallMonitor monitor;
  for (auto _ : state)
  {
    QElapsedTimer clock;
    monitor.start();
    clock.start();
    KxQRobotToolkit *central = KxQClientToolkitManager::getIt()->connectToRobot(
        KxQUserInfo("operator", "secret"),
        KxQRobotServerInfo("127.0.0.1", fleet->central().port(), "Fleet"));
    auto isRefused = [&]
    {
      KxQSubRobotListData *list = central != nullptr ? central->getSubRobotListData() : nullptr;
      return list != nullptr && !list->refusal().isEmpty() && list->rowCount() == 0;
    };
    while (!isRefused() && clock.elapsed() < 60000)
      waitForEvents();
    const double elapsed = double(clock.elapsed());
    // What the refusal set going settles too.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 2000)
      waitForEvents();
    monitor.stop();
    if (!isRefused())
    {
      state.SkipWithError("the list was not refused within 60 s");
      return;
    }
    state.counters["refused_ms"] = elapsed;
    state.counters["longest_stall_ms"] = monitor.longestGapMs();
    countStallCpu(state, monitor, "");
    std::fprintf(stderr, "\nfleet server listing %d robots: refused after %.0f ms\n", robots,
                 elapsed);
    monitor.print("  GUI thread");
    monitor.printStalls();
  }
  kxqtest::clearToolkits();
  kxqtest::flushEvents();
  fleet.reset();
  kxqtest::resetEnv();
}

/// A fleet server with its robots connected and settled, then the
/// environment's shutdown as the application's quit asks for it.
void BM_FleetServerQuit(benchmark::State &state)
{
  fwbench::application("fw_bench_fleet");
  KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false, nullptr);
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
  const int robots = int(state.range(0));
  fwbench::FixtureProcess robotsProcess;
  std::unique_ptr<fwtest::SimulatedFleet> fleet = startFixtureFleet(state, robots, robotsProcess);
  if (!fleet)
    return;
  kxqtest::StallMonitor monitor;
  for (auto _ : state)
  {
    kxqtest::resetEnv();
    bool isAllInitialized = false;
    QElapsedTimer clock;
    clock.start();
    KxQRobotToolkit *central = connectCentral(state, *fleet, &isAllInitialized);
    if (central == nullptr)
      return;
    while (!isAllInitialized && clock.elapsed() < 120000)
      waitForEvents();
    if (!isAllInitialized)
    {
      state.SkipWithError("the robots did not all settle within 120 s");
      return;
    }
    const int toolkits = KxQEnv::getIt()->robotCount(false);

    bool isComplete = false;
    QObject::connect(KxQEnv::getIt(), &KxQEnv::shutdownComplete, [&] { isComplete = true; });
    monitor.start();
    clock.restart();
    KxQEnv::getIt()->shutdown();
    while (!isComplete && clock.elapsed() < 120000)
      waitForEvents();
    const double quitMs = double(clock.elapsed());
    monitor.stop();
    const int stillOpen = int(fleet->central().loggedInConnections().size());
    state.counters["toolkits"] = toolkits;
    state.counters["quit_ms"] = quitMs;
    state.counters["completed"] = isComplete ? 1 : 0;
    state.counters["open_after"] = stillOpen;
    state.counters["longest_stall_ms"] = monitor.longestGapMs();
    state.counters["stalls_over_50ms"] = monitor.stallCount();
    countStallCpu(state, monitor, "");
    std::fprintf(stderr,
                 "\nquit with a fleet server and %d robots (%d toolkits): %s after %.0f ms, "
                 "%d connections to the fleet server left open\n",
                 robots, toolkits, isComplete ? "complete" : "NOT complete", quitMs, stillOpen);
    monitor.print("  GUI thread while quitting");
    monitor.printStalls();
  }
  kxqtest::flushEvents();
  fleet.reset();
  robotsProcess.stop();
  kxqtest::resetEnv();
}
} // namespace

BENCHMARK(BM_FleetServer)
    ->Arg(50)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FleetServerQuit)
    ->Arg(50)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FleetServerRefused)
    ->Arg(5000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Fleet)->Arg(50)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char **argv)
{
  // A thousand robots hold sockets of their own, as in the application.
  KxDescriptorLimit::raiseToHard();
  KxDescriptorLimit::reserveTable(4096);
  return fwbench::runBenchmarks(argc, argv);
}
