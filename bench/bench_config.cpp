// Reading and writing a configuration file of 5,000 parameters in 50 sections;
// and a robot's configuration of 5,000 parameters in 250 sections served by
// the fixture as "getConfigByParamsV7": the time until the configuration
// data is initialised, the longest GUI-thread stall meanwhile, the
// by-parameter save round trip (about 5,250 packets) and the peak RSS.
#include "BenchSupport.h"

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQStallMonitor.h"

#include "KxQClient/KxQClientConfigData.h"
#include "KxQClient/KxQClientHandlerConfig.h"

#include "base/KxLog.h"
#include "config/KxConfig.h"
#include "fwtesting/RobotConfigService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <memory>

#include <filesystem>
#include <random>
#include <string>

namespace
{
const int SECTIONS = 50;
const int PER_SECTION = 100;

void declare(KxConfig &c)
{
  c.setQuiet(true);
  for (int s = 0; s < SECTIONS; ++s)
  {
    std::string section = "Section" + std::to_string(s);
    c.addSection(KxConfig::CATEGORY_DEBUG, section.c_str(), "generated");
    for (int p = 0; p < PER_SECTION; ++p)
    {
      std::string name = "s" + std::to_string(s) + "p" + std::to_string(p);
      switch (p % 4)
      {
      case 0:
        c.addParam(KxConfigArg(name.c_str(), p * 3, "an int", -100000, 100000), section.c_str());
        break;
      case 1:
        c.addParam(KxConfigArg(name.c_str(), p / 8.0, "a double", -1e9, 1e9, 4), section.c_str());
        break;
      case 2:
        c.addParam(KxConfigArg(name.c_str(), ("text " + name).c_str(), "a text"), section.c_str());
        break;
      default:
        c.addParam(KxConfigArg(name.c_str(), p % 3 == 0, "a flag"), section.c_str());
        break;
      }
    }
  }
}

std::string tempName(const char *what)
{
  std::random_device rd;
  return (std::filesystem::temp_directory_path() /
          ("fw_bench_config_" + std::to_string(rd()) + "_" + what + ".cfg"))
      .string();
}

void quietLog()
{
  KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false);
}
} // namespace

static void BM_ConfigWrite(benchmark::State &state)
{
  quietLog();
  KxConfig c;
  declare(c);
  std::string path = tempName("write");
  for (auto _ : state)
    benchmark::DoNotOptimize(c.writeFile(path.c_str()));
  std::filesystem::remove(path);
  state.counters["params/s"] =
      benchmark::Counter(SECTIONS * PER_SECTION, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ConfigWrite)->Unit(benchmark::kMillisecond);

static void BM_ConfigParse(benchmark::State &state)
{
  quietLog();
  KxConfig source;
  declare(source);
  std::string path = tempName("parse");
  source.writeFile(path.c_str());
  KxConfig c;
  declare(c);
  for (auto _ : state)
    benchmark::DoNotOptimize(c.parseFile(path.c_str()));
  std::filesystem::remove(path);
  state.counters["params/s"] =
      benchmark::Counter(SECTIONS * PER_SECTION, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ConfigParse)->Unit(benchmark::kMillisecond);

static void BM_ConfigDeclare(benchmark::State &state)
{
  quietLog();
  for (auto _ : state)
  {
    KxConfig c;
    declare(c);
    benchmark::DoNotOptimize(c.getSections());
  }
  state.counters["params/s"] =
      benchmark::Counter(SECTIONS * PER_SECTION, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ConfigDeclare)->Unit(benchmark::kMillisecond);

namespace
{
const int ROBOT_SECTIONS = 250;
const int ROBOT_PER_SECTION = 20;

/// 5,000 parameters of every value type in 250 sections of five categories.
std::vector<fwtest::ConfigSection> robotConfig()
{
  std::vector<fwtest::ConfigSection> sections;
  for (int s = 0; s < ROBOT_SECTIONS; ++s)
  {
    fwtest::ConfigSection section;
    section.name = "Section" + std::to_string(s);
    section.comment = "generated section " + std::to_string(s);
    section.category = "Category" + std::to_string(s % 5);
    for (int p = 0; p < ROBOT_PER_SECTION; ++p)
    {
      const std::string name = "s" + std::to_string(s) + "p" + std::to_string(p);
      switch (p % 5)
      {
      case 0:
        section.params.push_back(fwtest::ConfigParam::Int(name, p, -100000, 100000));
        break;
      case 1:
        section.params.push_back(fwtest::ConfigParam::Double(name, "0.125"));
        break;
      case 2:
        section.params.push_back(fwtest::ConfigParam::Text(name, "text " + name));
        break;
      case 3:
        section.params.push_back(fwtest::ConfigParam::Bool(name, p % 2 == 0));
        break;
      default:
        section.params.push_back(fwtest::ConfigParam::LLong(name, 1LL << 40));
        break;
      }
    }
    sections.push_back(section);
  }
  return sections;
}

QApplication *application()
{
  static QApplication *app = nullptr;
  if (app == nullptr)
  {
    char home[] = "/tmp/fw_bench_configXXXXXX";
    if (mkdtemp(home) != nullptr)
    {
      setenv("HOME", home, 1);
      setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "bench_config";
    static char *argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
  }
  return app;
}

/// The longest time the GUI thread went without running a 10 ms timer.
class StallMeter
{
public:
  StallMeter()
  {
    QObject::connect(&myTicker, &QTimer::timeout,
                     [this] { myMaxMs = std::max<long>(myMaxMs, long(mySince.restart()) - 10); });
  }
  void start()
  {
    mySince.start();
    myTicker.start(10);
  }
  long stop()
  {
    myTicker.stop();
    return myMaxMs;
  }

private:
  QTimer myTicker;
  QElapsedTimer mySince;
  long myMaxMs = 0;
};

bool pumpUntil(const std::function<bool()> &cond, int timeoutMs = 120000)
{
  QElapsedTimer timer;
  timer.start();
  while (!cond())
  {
    if (timer.elapsed() > timeoutMs)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

double peakRssMb()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

/// A robot serving the generated configuration, connected and served by a
/// network thread of the client's own.
struct ConfigRobot
{
  ConfigRobot() : link({})
  {
    service.reset(
        new fwtest::RobotConfigService(link.server, robotConfig(), robotConfig(),
                                       {"getConfig", "getConfigByParamsV7",
                                        "getConfigDefaultsByParamsV7", "setConfigByParamsV2"}));
    isConnected = link.connect();
    if (isConnected)
    {
      link.serve();
      link.toolkit->setConnected(true);
    }
  }
  ~ConfigRobot() { link.halt(); }

  kxqtest::RobotLink link;
  std::unique_ptr<fwtest::RobotConfigService> service;
  bool isConnected = false;
};

void quietAll()
{
  quietLog();
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}
} // namespace

static void BM_RobotConfigDownload(benchmark::State &state)
{
  application();
  quietAll();
  kxqtest::resetEnv();
  long stallMax = 0;
  {
    ConfigRobot robot;
    if (!robot.isConnected)
    {
      state.SkipWithError("the robot did not accept the login");
      return;
    }
    for (auto _ : state)
    {
      StallMeter stall;
      QElapsedTimer wall;
      wall.start();
      std::unique_ptr<KxQClientConfigData> data(new KxQClientConfigData(1, &robot.link.client));
      stall.start();
      data->startInit();
      if (!pumpUntil([&] { return data->isInitialized(); }))
      {
        state.SkipWithError("the configuration was not initialised");
        break;
      }
      state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
      stallMax = std::max(stallMax, stall.stop());
      if (data->rowCount() != 5)
        state.SkipWithError("the configuration is incomplete");
      robot.link.halt();
      data.reset();
      QCoreApplication::processEvents();
      robot.link.serve();
    }
  }
  kxqtest::resetEnv();
  state.counters["gui_stall_max_ms"] = double(stallMax);
  state.counters["params"] = ROBOT_SECTIONS * ROBOT_PER_SECTION;
  state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_RobotConfigDownload)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_RobotConfigSave(benchmark::State &state)
{
  application();
  quietAll();
  kxqtest::resetEnv();
  long stallMax = 0;
  double guiCallMax = 0;
  size_t packets = 0;
  {
    ConfigRobot robot;
    if (!robot.isConnected)
    {
      state.SkipWithError("the robot did not accept the login");
      return;
    }
    std::unique_ptr<KxQClientConfigData> data(new KxQClientConfigData(1, &robot.link.client));
    data->startInit();
    if (!pumpUntil([&] { return data->isInitialized(); }))
    {
      state.SkipWithError("the configuration was not initialised");
      return;
    }
    int done = 0;
    QObject::connect(data.get(), &KxQConfigData::saveSuccess, [&] { ++done; });
    const uint16_t command = robot.link.server.commandOf("setConfigByParamsV2");
    for (auto _ : state)
    {
      StallMeter stall;
      kxqtest::StallMonitor monitor;
      const size_t before = robot.link.server.received(robot.link.connection(), command).size();
      const int target = done + 1;
      QElapsedTimer wall;
      wall.start();
      stall.start();
      monitor.start();
      // What the save costs the GUI thread: the call itself.
      QElapsedTimer call;
      call.start();
      const bool isStarted = data->save();
      guiCallMax = std::max(guiCallMax, double(call.nsecsElapsed()) / 1e6);
      if (!isStarted || !pumpUntil([&] { return done >= target; }))
      {
        state.SkipWithError("the save did not complete");
        break;
      }
      state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
      stallMax = std::max(stallMax, stall.stop());
      monitor.stop();
      monitor.print("  while saving");
      packets = robot.link.server.received(robot.link.connection(), command).size() - before;
    }
    robot.link.halt();
    data.reset();
  }
  kxqtest::resetEnv();
  state.counters["packets"] = double(packets);
  state.counters["gui_save_call_ms"] = guiCallMax;
  state.counters["gui_stall_max_ms"] = double(stallMax);
  state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_RobotConfigSave)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

/// For comparison: the same save built and sent on the calling (GUI)
/// thread, as the configuration client's synchronous form does it.
static void BM_RobotConfigSaveOnCallingThread(benchmark::State &state)
{
  application();
  quietAll();
  kxqtest::resetEnv();
  double callMax = 0;
  {
    ConfigRobot robot;
    if (!robot.isConnected)
    {
      state.SkipWithError("the robot did not accept the login");
      return;
    }
    std::unique_ptr<KxQClientConfigData> data(new KxQClientConfigData(1, &robot.link.client));
    data->startInit();
    if (!pumpUntil([&] { return data->isInitialized(); }))
    {
      state.SkipWithError("the configuration was not initialised");
      return;
    }
    int done = 0;
    QObject::connect(data.get(), &KxQConfigData::saveSuccess, [&] { ++done; });
    for (auto _ : state)
    {
      const int target = done + 1;
      QElapsedTimer wall;
      wall.start();
      QElapsedTimer call;
      call.start();
      const bool isSent = data->clientHandler()->saveConfigToServer();
      callMax = std::max(callMax, double(call.nsecsElapsed()) / 1e6);
      if (!isSent || !pumpUntil([&] { return done >= target; }))
      {
        state.SkipWithError("the save did not complete");
        break;
      }
      state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
    }
    robot.link.halt();
    data.reset();
  }
  kxqtest::resetEnv();
  state.counters["gui_save_call_ms"] = callMax;
}
BENCHMARK(BM_RobotConfigSaveOnCallingThread)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
  return fwbench::runBenchmarks(argc, argv);
}
