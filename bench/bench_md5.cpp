#include "BenchSupport.h"

#include "base/KxMD5Calculator.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace
{

// Map-file-like text lines, generated once.
const std::vector<std::string> &textLines()
{
  static const std::vector<std::string> lines = []
  {
    std::vector<std::string> out;
    std::mt19937 rng(42);
    for (int i = 0; i < 50000; ++i)
    {
      std::string line = std::to_string(rng() % 200000) + " " + std::to_string(rng() % 200000);
      if (i % 10 == 0)
        line = "Cairn: GoalWithHeading " + line + " 90.000000 \"\" ICON \"Goal" +
               std::to_string(i) + "\"";
      line += '\n';
      out.push_back(line);
    }
    return out;
  }();
  return lines;
}

void BM_MD5Lines(benchmark::State &state)
{
  const std::vector<std::string> &lines = textLines();
  size_t bytes = 0;
  for (const std::string &l : lines)
    bytes += l.size();
  KxMD5Calculator calc;
  for (auto _ : state)
  {
    calc.reset();
    KxFunctor1<const char *> *sink = calc.getFunctor();
    for (const std::string &l : lines)
      sink->invoke(l.c_str());
    benchmark::DoNotOptimize(calc.getDigest());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_MD5Lines);

void BM_MD5Block(benchmark::State &state)
{
  std::string block(static_cast<size_t>(state.range(0)), 'x');
  KxMD5Calculator calc;
  for (auto _ : state)
  {
    calc.reset();
    calc.append(block.c_str());
    benchmark::DoNotOptimize(calc.getDigest());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_MD5Block)->Arg(64)->Arg(4096)->Arg(1 << 20);

} // namespace

int main(int argc, char **argv)
{
  return fwbench::runBenchmarks(argc, argv);
}
