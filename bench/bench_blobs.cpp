// Ceiling-light blob finding: 10,000 generated 320 x 240 camera frames
// (lights of an office ceiling seen along a robot path, drawn by the
// testing scene generator and passed once through JPEG, as the robot's
// snapshots are) through each blob finder: the filter chain (Grayscale,
// BlobsCC) and the image-library finder. Recorded: frames per second and
// blobs per frame; the CPU time is Google Benchmark's own.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "KxVideoEx/KxCameraCalibration.h"
#include "KxVideoEx/KxImageBlob.h"
#include "KxVideoEx/KxJpegCodec.h"
#include "KxVideoEx/KxVideoAnalyzer.h"
#include "KxVideoEx/KxVideoAnalyzerCv.h"
#include "KxVideoEx/KxVideoInterface.h"

#include "fwtesting/CeilingLightScene.h"

#include <memory>
#include <vector>

namespace
{
const int WIDTH = 320, HEIGHT = 240;
const int FRAMES = 10000;
const int DISTINCT = 100;

/// Hands the frames it is given to the analyser's intake.
class FrameSource : public KxVideoInterface
{
public:
  void push(unsigned char *frame, const KxTime &t)
  {
    for (DataCallback *cb : myCallbacks)
      cb->invoke(frame, WIDTH, HEIGHT, t);
  }
  int getSourceValue() override { return 0; }
  int getBytesPerPixel() override { return 3; }
  bool requestUpdate() override { return true; }
  bool updateVideoNow() override { return false; }
  void addDataCallback(DataCallback *f) override { myCallbacks.push_back(f); }
  void remDataCallback(DataCallback *f) override { myCallbacks.remove(f); }
  bool isAvailable() override { return true; }
  int getWidth() override { return WIDTH; }
  int getHeight() override { return HEIGHT; }
  unsigned char *getData() override { return nullptr; }
  const char *getName() override { return nullptr; }
  const char *getSourceText() override { return ""; }
  int getSourceValue2() override { return 0; }
  std::list<std::string> getSourceTexts() override { return {}; }
  int getSourceValue3() override { return 0; }
  int getConfigPriority() override { return 3; }
  bool isSourceFlag() override { return false; }

private:
  std::list<DataCallback *> myCallbacks;
};

struct Counter
{
  long long blobs = 0;
  void take(KxImageBlobList list, int, int, KxTime)
  {
    blobs += static_cast<long long>(list.size());
  }
};

fwtesting::CeilingLightScene &scene()
{
  static fwtesting::CeilingLightScene s = []
  {
    fwtesting::CeilingLightScene sc;
    sc.lights = fwtesting::CeilingLightScene::grid(6, 12, 1500, 8000, 0, 3000);
    return sc;
  }();
  return s;
}

/// DISTINCT frames along a path, each through JPEG and back.
const std::vector<std::vector<unsigned char>> &frames()
{
  static const std::vector<std::vector<unsigned char>> all = []
  {
    std::vector<std::vector<unsigned char>> out;
    for (const fwtesting::ScenePose &pose :
         fwtesting::CeilingLightScene::straightPath(0, -800, 16000, 800, DISTINCT))
    {
      const std::string jpeg = scene().renderJpeg(pose);
      std::vector<unsigned char> rgb(static_cast<size_t>(WIDTH) * HEIGHT * 3);
      unsigned char *p = rgb.data();
      decompressJpeg(&p, reinterpret_cast<const unsigned char *>(jpeg.data()), jpeg.size(), nullptr,
                     nullptr, false, WIDTH, HEIGHT);
      out.push_back(rgb);
    }
    return out;
  }();
  return all;
}

void run(benchmark::State &state, bool imageLibrary)
{
  KxLog::init(KxLog::StdOut, KxLog::Terse);
  const auto &input = frames();
  KxCameraCalibration cal("Skylume", nullptr, nullptr, nullptr);
  cal.setCenter(scene().camera.centerX, scene().camera.centerY);
  cal.setPolynomial(scene().camera.order, scene().camera.poly);
  FrameSource source;
  std::unique_ptr<KxVideoAnalyzer> analyzer;
  if (imageLibrary)
    analyzer.reset(new KxVideoAnalyzerCv(&source, &cal, nullptr, nullptr, nullptr));
  else
  {
    analyzer.reset(new KxVideoAnalyzer(&source, &cal, nullptr, true, nullptr, nullptr));
    analyzer->processConfigFile(nullptr, 0);
  }
  Counter counter;
  KxVideoBlobCallbackTemplate<Counter> cb(&counter, &Counter::take);
  analyzer->addBlobCallback(&cb);
  std::vector<std::vector<unsigned char>> work = input; // the intake copies; keep the input intact
  long long done = 0;
  for (auto _ : state)
  {
    for (int i = 0; i < FRAMES; ++i)
    {
      KxTime t;
      t.setSec(i);
      source.push(work[static_cast<size_t>(i % DISTINCT)].data(), t);
      analyzer->analyze();
    }
    done += FRAMES;
  }
  analyzer->remBlobCallback(&cb);
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
  state.counters["blobs_per_frame"] =
      static_cast<double>(counter.blobs) / static_cast<double>(done);
}

void BM_FilterChain(benchmark::State &state)
{
  run(state, false);
}
void BM_ImageLibrary(benchmark::State &state)
{
  run(state, true);
}
BENCHMARK(BM_FilterChain)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageLibrary)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
  return fwbench::runBenchmarks(argc, argv);
}
