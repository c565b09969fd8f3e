// Reading and writing a configuration file of 5,000 parameters in 50 sections.
#include "base/KxLog.h"
#include "config/KxConfig.h"

#include <benchmark/benchmark.h>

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
        c.addParam(KxConfigArg(name.c_str(), ("text " + name).c_str(), "a text"),
                   section.c_str());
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

void quietLog() { KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false); }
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
  state.counters["params/s"] = benchmark::Counter(SECTIONS * PER_SECTION,
                                                  benchmark::Counter::kIsIterationInvariantRate);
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
  state.counters["params/s"] = benchmark::Counter(SECTIONS * PER_SECTION,
                                                  benchmark::Counter::kIsIterationInvariantRate);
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
  state.counters["params/s"] = benchmark::Counter(SECTIONS * PER_SECTION,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ConfigDeclare)->Unit(benchmark::kMillisecond);
