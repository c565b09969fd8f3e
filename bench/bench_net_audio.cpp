// Network audio's receive path over 5 minutes of sound on a simulated
// clock: the robot serves 50 frames/s, the device plays 49.5/s (its clock
// runs 1 % slow). Each served frame is really decoded into the engine's
// main queue and each played one is really mixed by the playback step.
// Recorded: queue depth and latency (arrival to play) at each minute and
// at their worst, frames dropped. Then the codec's time per 20 ms frame,
// encoding and decoding, narrowband and wideband.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include "audio/KxNetAudioIO.h"
#include "audio/Speex.h"
#include "base/KxLog.h"

#include <cmath>
#include <deque>
#include <memory>
#include <vector>

namespace
{
/// A device without a stream: the benchmark runs its steps.
class ClockedAudio : public KxNetAudioIO::Audio
{
public:
  bool init() override { return true; }
  bool shutdown() override { return true; }
  bool startInput() override { return true; }
  bool startOutput() override { return true; }
  bool stopInput() override { return true; }
  bool stopOutput(bool) override { return true; }
  bool openMixer() override { return false; }
  bool closeMixer() override { return true; }
  float getOutputVolume() override { return -1; }
  void setOutputVolume(float) override {}
  float getInputLevel() override { return -1; }
  void setInputLevel(float) override {}
  int getNumOutputChannels() override { return 1; }
  int getNumInputChannels() override { return 1; }
  bool isInputActive() override { return false; }
  bool isOutputActive() override { return true; }
};

std::vector<int16_t> toneFrame(int frameSize, int rate, long *position)
{
  std::vector<int16_t> frame(static_cast<size_t>(frameSize));
  for (int i = 0; i < frameSize; ++i, ++*position)
  {
    const bool isOn = (*position * 1000 / rate) % 320 < 160;
    frame[size_t(i)] =
        isOn ? int16_t(8000.0 * std::sin(2.0 * M_PI * 1000.0 * double(*position) / rate)) : 0;
  }
  return frame;
}

/// Frames of the robot's tone, encoded once.
std::vector<std::vector<unsigned char>> encodedTone(int format, int frames)
{
  Speex encoder(format);
  encoder.init();
  long position = 0;
  std::vector<std::vector<unsigned char>> out;
  for (int i = 0; i < frames; ++i)
  {
    const std::vector<int16_t> frame =
        toneFrame(encoder.getEncoderFrameSize(), encoder.getSampleRate(), &position);
    unsigned char bytes[128];
    const int length = encoder.encode(frame.data(), bytes, sizeof(bytes));
    out.emplace_back(bytes, bytes + (length > 0 ? length : 0));
  }
  return out;
}

void BM_ReceiveFiveMinutes(benchmark::State &state)
{
  const int format = int(state.range(0));
  const std::vector<std::vector<unsigned char>> tone = encodedTone(format, 250);
  const double seconds = 300.0;
  const double servePeriod = 1.0 / 50.0;
  const double playPeriod = 1.0 / 49.5;
  int depthAt[6] = {0, 0, 0, 0, 0, 0};
  double latencyAt[6] = {0, 0, 0, 0, 0, 0};
  int maxDepth = 0;
  double maxLatency = 0;
  long drops = 0;
  for (auto _ : state)
  {
    KxNetAudioIO io(format, 300, new ClockedAudio());
    io.initialize();
    std::vector<float> out(size_t(io.getCodec()->getDecoderFrameSize()));
    std::deque<double> arrivals;
    double nextServe = 0;
    double nextPlay = 0.1; // the device starts a little after the first frame
    long served = 0;
    int minute = 1;
    while (nextServe < seconds || nextPlay < seconds)
    {
      if (nextServe <= nextPlay && nextServe < seconds)
      {
        const std::vector<unsigned char> &frame = tone[size_t(served % long(tone.size()))];
        io.decodeMainFrame(frame.data(), int(frame.size()));
        arrivals.push_back(nextServe);
        if (int(arrivals.size()) > io.getOutputQueueCount())
        {
          arrivals.pop_front();
          ++drops;
        }
        ++served;
        nextServe = double(served) * servePeriod;
      }
      else
      {
        if (!arrivals.empty())
        {
          maxLatency = std::max(maxLatency, nextPlay - arrivals.front());
          arrivals.pop_front();
        }
        io.playbackStep(out.data(), out.size(), 1, false);
        maxDepth = std::max(maxDepth, io.getOutputQueueCount());
        if (minute <= 5 && nextPlay >= minute * 60.0)
        {
          depthAt[minute] = io.getOutputQueueCount();
          latencyAt[minute] = arrivals.empty() ? 0 : nextPlay - arrivals.front();
          ++minute;
        }
        nextPlay += playPeriod;
      }
    }
    if (minute == 5)
    {
      depthAt[5] = io.getOutputQueueCount();
      latencyAt[5] = arrivals.empty() ? 0 : seconds - arrivals.front();
    }
  }
  for (int m = 1; m <= 5; ++m)
  {
    state.counters["depth_" + std::to_string(m) + "min"] = depthAt[m];
    state.counters["latency_s_" + std::to_string(m) + "min"] = latencyAt[m];
  }
  state.counters["depth_max"] = maxDepth;
  state.counters["latency_s_max"] = maxLatency;
  state.counters["dropped"] = double(drops) / double(state.iterations());
  state.SetLabel(format == KxNetAudioIO::CODEC_SPEEX_WB ? "WB" : "NB");
}
BENCHMARK(BM_ReceiveFiveMinutes)
    ->Arg(KxNetAudioIO::CODEC_SPEEX_NB)
    ->Arg(KxNetAudioIO::CODEC_SPEEX_WB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_EncodeFrame(benchmark::State &state)
{
  const int format = int(state.range(0));
  Speex codec(format);
  codec.init();
  long position = 0;
  std::vector<std::vector<int16_t>> frames;
  for (int i = 0; i < 50; ++i)
    frames.push_back(toneFrame(codec.getEncoderFrameSize(), codec.getSampleRate(), &position));
  unsigned char bytes[128];
  size_t i = 0;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(codec.encode(frames[i++ % frames.size()].data(), bytes, 128));
  }
  state.SetLabel(format == KxNetAudioIO::CODEC_SPEEX_WB ? "WB" : "NB");
}
BENCHMARK(BM_EncodeFrame)
    ->Arg(KxNetAudioIO::CODEC_SPEEX_NB)
    ->Arg(KxNetAudioIO::CODEC_SPEEX_WB)
    ->Unit(benchmark::kMicrosecond);

void BM_DecodeFrame(benchmark::State &state)
{
  const int format = int(state.range(0));
  const std::vector<std::vector<unsigned char>> tone = encodedTone(format, 50);
  Speex codec(format);
  codec.init();
  std::vector<int16_t> frame(size_t(codec.getDecoderFrameSize()));
  size_t i = 0;
  for (auto _ : state)
  {
    const std::vector<unsigned char> &bytes = tone[i++ % tone.size()];
    benchmark::DoNotOptimize(codec.decode(bytes.data(), int(bytes.size()), frame.data()));
  }
  state.SetLabel(format == KxNetAudioIO::CODEC_SPEEX_WB ? "WB" : "NB");
}
BENCHMARK(BM_DecodeFrame)
    ->Arg(KxNetAudioIO::CODEC_SPEEX_NB)
    ->Arg(KxNetAudioIO::CODEC_SPEEX_WB)
    ->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char **argv)
{
  KxLog::init(KxLog::None, KxLog::Terse);
  return fwbench::runBenchmarks(argc, argv);
}
