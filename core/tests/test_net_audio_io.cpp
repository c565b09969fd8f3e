// The network audio engine on a test device and codec, the speech codec
// on a gated tone, and the PortAudio device on ALSA's file plugin.

#include "audio/KxNetAudioIO.h"
#include "audio/PortAudio.h"
#include "audio/Speex.h"

#include "NetAudioTestDevice.h"

#include "fwtesting/FileAudioDevice.h"
#include "fwtesting/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <vector>

using netaudiotest::TestAudio;
using netaudiotest::TestCodec;

namespace
{
/// An engine on a test device and codec, initialised.
struct TestEngine
{
  explicit TestEngine(int outputChannels = 1, int capacity = 300)
      : device(new TestAudio(outputChannels)), codec(new TestCodec()),
        io(KxNetAudioIO::CODEC_SPEEX_NB, capacity, device, codec)
  {
    device->engine = &io;
    io.initialize();
  }
  void decodeMain(int value)
  {
    const std::vector<unsigned char> bytes = TestCodec::frameOf(value);
    io.decodeMainFrame(bytes.data(), int(bytes.size()));
  }
  void decodeLayer(int value, uint16_t layer)
  {
    const std::vector<unsigned char> bytes = TestCodec::frameOf(value);
    io.decodeAuxFrame(bytes.data(), int(bytes.size()), layer);
  }
  /// The first sample of the oldest captured frame.
  int popFirst()
  {
    unsigned char out[128];
    return io.popEncodedInputFrame(out, sizeof(out)) == 2 ? TestCodec::first(out) : -99999;
  }

  TestAudio *device;
  TestCodec *codec;
  KxNetAudioIO io;
};

float toUnit16(int sample)
{
  return float(sample) / 32768.0f;
}
} // namespace

TEST(KxNetAudioIO, InputQueueDropsTheOldestAndSaturates)
{
  fwtest::LogCapture log;
  TestEngine engine;
  for (int i = 0; i < 301; ++i)
    engine.device->capture(toUnit16(i));
  EXPECT_EQ(1u, log.count("input queue is full, removing oldest frame"));
  EXPECT_EQ(300, engine.io.getInputQueueCount());
  EXPECT_EQ(1, engine.popFirst()) << "frame 0 was dropped";
  while (engine.io.getInputQueueCount() > 0)
    engine.popFirst();
  EXPECT_EQ(-1, engine.io.popEncodedInputFrame(nullptr, 0)) << "empty";

  // Doubled captures saturate at the 16-bit limits instead of wrapping.
  engine.io.setInputMultiplier(2.0f);
  const struct
  {
    float in;
    int stored;
  } rows[] = {{0.25f, 16384}, {0.75f, 32767}, {-0.75f, -32768}, {-1.0f, -32768}};
  for (const auto &row : rows)
  {
    engine.device->capture(row.in);
    EXPECT_EQ(row.stored, engine.popFirst()) << row.in;
  }
}

TEST(KxNetAudioIO, SlotsGrowForLargerFrames)
{
  // Small frames fill every slot first; larger ones must not overrun them.
  TestEngine engine(1, 2);
  engine.device->capture(toUnit16(1), 80);
  engine.device->capture(toUnit16(2), 80);
  engine.device->capture(toUnit16(3), 160);
  engine.device->capture(toUnit16(4), 160);
  EXPECT_EQ(3, engine.popFirst());
  EXPECT_EQ(160u, engine.codec->encoded.size());
  EXPECT_EQ(3, engine.codec->encoded.back());
  EXPECT_EQ(4, engine.popFirst());
}

TEST(KxNetAudioIO, PlaybackMixesTheMainStreamAndALayer)
{
  {
    // Stereo: the layer on channel 0, the main stream on channel 1.
    TestEngine engine(2);
    engine.decodeMain(1000);
    engine.decodeLayer(2000, 3);
    const std::vector<float> out = engine.device->play();
    EXPECT_FLOAT_EQ(toUnit16(2000), out[0]);
    EXPECT_FLOAT_EQ(toUnit16(1000), out[1]);
    EXPECT_FLOAT_EQ(toUnit16(1000), out[319]);
    EXPECT_EQ(0, engine.io.getOutputQueueCount());
    EXPECT_EQ(0, engine.io.getAuxQueueCount(3));
    EXPECT_EQ(-1, engine.io.getAuxQueueCount(2)) << "no queue for a silent layer";
    EXPECT_FLOAT_EQ(0.0f, engine.device->play()[1]) << "nothing queued: silence";
  }
  {
    // Mono: the main stream alone, then a layer sample replaces it.
    TestEngine engine(1);
    engine.decodeMain(1000);
    engine.decodeMain(1000);
    engine.decodeLayer(2000, 3);
    EXPECT_FLOAT_EQ(toUnit16(2000), engine.device->play()[0]);
    EXPECT_FLOAT_EQ(toUnit16(1000), engine.device->play()[0]);
  }
  {
    // Doubled playback, saturated at full scale.
    TestEngine engine(1);
    engine.io.setOutputMultiplier(2.0f);
    engine.decodeMain(1000);
    engine.decodeMain(30000);
    engine.decodeMain(-30000);
    EXPECT_FLOAT_EQ(toUnit16(2000), engine.device->play()[0]);
    EXPECT_FLOAT_EQ(1.0f, engine.device->play()[0]);
    EXPECT_FLOAT_EQ(-1.0f, engine.device->play()[0]);
  }
}

TEST(KxNetAudioIO, TheLowestLayerHoldingAFrameIsHeard)
{
  TestEngine engine(1);
  engine.decodeLayer(300, 3);
  engine.decodeLayer(301, 3);
  engine.decodeLayer(100, 1);
  EXPECT_TRUE(engine.device->isOutput) << "a layer frame starts output";
  EXPECT_FLOAT_EQ(toUnit16(100), engine.device->play()[0]) << "layers 3 then 1: 1 plays";
  // Layer 1 has gone idle: layer 3 is heard instead of silence.
  EXPECT_FLOAT_EQ(toUnit16(300), engine.device->play()[0]);
  EXPECT_FLOAT_EQ(toUnit16(301), engine.device->play()[0]);
}

TEST(KxNetAudioIO, DrainStopsAfterTheQueuedFrames)
{
  TestEngine engine(1);
  engine.io.startOutput();
  for (int i = 1; i <= 5; ++i)
    engine.decodeMain(i);
  EXPECT_TRUE(engine.io.stopPlaybackAfterPending());
  for (int i = 1; i <= 5; ++i)
  {
    EXPECT_FLOAT_EQ(toUnit16(i), engine.device->play()[0]);
    EXPECT_EQ(0, engine.device->drains);
  }
  engine.device->play();
  EXPECT_EQ(1, engine.device->drains);
  EXPECT_FALSE(engine.device->isOutput);

  // A lost frame plays the codec's concealment; clearing empties the queue.
  engine.io.decodeMainFrame(nullptr, 0);
  engine.decodeMain(7);
  EXPECT_EQ(2, engine.io.getOutputQueueCount());
  engine.io.clearOutputQueue();
  EXPECT_EQ(0, engine.io.getOutputQueueCount());
}

TEST(KxNetAudioIO, RequestNamesByFormat)
{
  const struct
  {
    int format;
    const char *client;
    const char *serve;
    const char *list;
    const char *aux;
  } rows[] = {
      {0, "clientAudioWB", "serveAudioWB", "listAuxAudioLayersWB", "serveAudioWBAux12"},
      {1, "clientAudioNB", "serveAudioNB", "listAuxAudioLayersNB", "serveAudioNBAux12"},
      {2, "clientAudio", "serveAudio", "listAuxAudioLayers", "serveAudioAux12"},
  };
  for (const auto &row : rows)
  {
    KxNetAudioIO io(row.format, 4, new TestAudio(), new TestCodec());
    EXPECT_STREQ(row.client, io.getClientAudioRequestName());
    EXPECT_STREQ(row.serve, io.getServeAudioRequestName());
    EXPECT_STREQ(row.list, io.getListAuxRequestName());
    EXPECT_EQ(row.aux, io.makeServeAuxRequestName(12));
  }
}

// ---------------------------------------------------------------- codec

namespace
{
/// Power of the 1 kHz part and of the rest of a signal, fitted per 20 ms.
struct TonePower
{
  double tone = 0;
  double rest = 0;
};

TonePower fitToneAt(const std::vector<int16_t> &signal, int rate, int delay)
{
  const int chunk = rate / 50;
  // The first 640 ms are the codec's and the noise filter's warm-up.
  const size_t first = size_t(rate) * 64 / 100 + size_t(delay);
  const double pi = 3.14159265358979323846;
  TonePower power;
  for (size_t start = first; start + size_t(chunk) <= signal.size(); start += size_t(chunk))
  {
    double c = 0;
    double s = 0;
    double total = 0;
    for (int i = 0; i < chunk; ++i)
    {
      const double x = signal[start + size_t(i)];
      const double phase = 2.0 * pi * 1000.0 * i / rate;
      c += x * std::cos(phase);
      s += x * std::sin(phase);
      total += x * x;
    }
    // 20 whole periods: the fit is the projection.
    const double tone = 2.0 * (c * c + s * s) / chunk;
    power.tone += tone;
    power.rest += total - tone;
  }
  return power;
}

std::vector<int16_t> gatedTone(int rate, int samples, bool isSwapped)
{
  const double pi = 3.14159265358979323846;
  std::vector<int16_t> tone(size_t(samples), 0);
  for (int i = 0; i < samples; ++i)
  {
    const bool isOn = (i * 1000L / rate) % 320 < 160;
    int16_t v = isOn ? int16_t(8000.0 * std::sin(2.0 * pi * 1000.0 * i / rate)) : 0;
    if (isSwapped)
      v = int16_t(uint16_t((uint16_t(v) >> 8) | (uint16_t(v) << 8)));
    tone[size_t(i)] = v;
  }
  return tone;
}

/// Encodes the signal with one codec and decodes it with another.
std::vector<int16_t> throughCodec(Speex &encoder, Speex &decoder,
                                  const std::vector<int16_t> &signal)
{
  std::vector<int16_t> decoded;
  const int in = encoder.getEncoderFrameSize();
  std::vector<int16_t> frame(size_t(decoder.getDecoderFrameSize()));
  unsigned char bytes[128];
  for (size_t start = 0; start + size_t(in) <= signal.size(); start += size_t(in))
  {
    const int length = encoder.encode(&signal[start], bytes, sizeof(bytes));
    EXPECT_GE(length, 0);
    decoder.decode(length > 0 ? bytes : nullptr, length, frame.data());
    decoded.insert(decoded.end(), frame.begin(), frame.end());
  }
  return decoded;
}

/// The fit with the 20 ms chunks aligned to the bursts: the codec delays
/// the signal by part of a chunk.
TonePower fitTone(const std::vector<int16_t> &signal, int rate)
{
  TonePower best = fitToneAt(signal, rate, 0);
  for (int delay = 2; delay < rate / 50; delay += 2)
  {
    const TonePower p = fitToneAt(signal, rate, delay);
    if (p.tone / p.rest > best.tone / best.rest)
      best = p;
  }
  return best;
}

double decibels(double ratio)
{
  return 10.0 * std::log10(ratio);
}
} // namespace

TEST(Speex, GatedToneSurvivesBothModes)
{
  for (int format : {KxNetAudioIO::CODEC_SPEEX_NB, KxNetAudioIO::CODEC_SPEEX_WB})
  {
    SCOPED_TRACE(format);
    const bool isWide = format == KxNetAudioIO::CODEC_SPEEX_WB;
    const int rate = isWide ? 16000 : 8000;
    Speex codec(format);
    ASSERT_TRUE(codec.init());
    EXPECT_EQ(rate, codec.getSampleRate());
    EXPECT_EQ(rate / 50, codec.getEncoderFrameSize());
    EXPECT_EQ(rate / 50, codec.getDecoderFrameSize());
    EXPECT_STREQ(isWide ? "WB" : "NB", codec.getName());

    const std::vector<int16_t> input = gatedTone(rate, rate * 4, false);
    const TonePower in = fitTone(input, rate);
    const TonePower out = fitTone(throughCodec(codec, codec, input), rate);
    EXPECT_GE(decibels(out.tone / out.rest), 12.0);
    EXPECT_LE(std::fabs(decibels(out.tone / in.tone)), 6.0);

    // Byte-swapped samples, or the other mode's decoder, lose the tone.
    Speex swappedCodec(format);
    swappedCodec.init();
    const TonePower swapped =
        fitTone(throughCodec(swappedCodec, swappedCodec, gatedTone(rate, rate * 4, true)), rate);
    const bool isSwappedHeard = decibels(swapped.tone / swapped.rest) >= 12.0 &&
                                std::fabs(decibels(swapped.tone / in.tone)) <= 6.0;
    EXPECT_FALSE(isSwappedHeard);
    Speex encoder(format);
    Speex other(isWide ? KxNetAudioIO::CODEC_SPEEX_NB : KxNetAudioIO::CODEC_SPEEX_WB);
    encoder.init();
    other.init();
    const TonePower mismatched = fitTone(throughCodec(encoder, other, input), rate);
    EXPECT_LE(decibels(mismatched.tone / in.tone), -20.0);
  }
}

TEST(Speex, LostAndBrokenFrames)
{
  fwtest::LogCapture log;
  Speex codec(KxNetAudioIO::CODEC_SPEEX_NB);
  EXPECT_EQ(-1, codec.decode(nullptr, 0, nullptr)) << "not initialised";
  ASSERT_TRUE(codec.init());
  std::vector<int16_t> frame(160, 1234);
  EXPECT_EQ(0, codec.decode(nullptr, 0, frame.data())) << "concealment";
  EXPECT_FALSE(log.contains("Error decoding"));

  // The encoded bytes are followed by zeros up to the buffer's end.
  const std::vector<int16_t> tone = gatedTone(8000, 160, false);
  unsigned char bytes[128];
  std::memset(bytes, 0xee, sizeof(bytes));
  const int length = codec.encode(tone.data(), bytes, sizeof(bytes));
  ASSERT_GT(length, 2);
  for (size_t i = size_t(length); i < sizeof(bytes); ++i)
    ASSERT_EQ(0, bytes[i]) << i;

  // A terminator code ends the stream; an invalid mode is dumped.
  const unsigned char terminator[] = {0x78};
  EXPECT_EQ(-1, codec.decode(terminator, 1, frame.data()));
  EXPECT_TRUE(log.contains("Error decoding frame (1 bytes)! (unexpected end of stream)"));
  const unsigned char invalid[] = {0x58, 0, 0, 0};
  EXPECT_EQ(-1, codec.decode(invalid, 4, frame.data()));
  EXPECT_TRUE(log.contains("Error decoding frame (-2). 4 bytes:"));
}

// ---------------------------------------------------------------- device

TEST(FileAudioDevice, CapturesPlaysAndDrains)
{
  fwtest::TempDir dir;
  fwtest::FileAudioDevice files(dir.dir());
  fwtest::LogCapture log;
  TestCodec *codec = new TestCodec();
  KxNetAudioIO io(KxNetAudioIO::CODEC_SPEEX_NB, 300, nullptr, codec);
  PortAudio *device = dynamic_cast<PortAudio *>(io.getAudio());
  ASSERT_NE(nullptr, device);
  ASSERT_TRUE(io.initialize());
  EXPECT_TRUE(log.contains("Host supports full duplex audio I/O."));

  // The tone reaches the input queue.
  ASSERT_TRUE(io.startInput());
  EXPECT_TRUE(log.contains("opening stream for mono input, no output at 8000 hz"));
  ASSERT_TRUE(fwtest::waitFor([&] { return io.getInputQueueCount() >= 20; }, 10000));
  unsigned char bytes[128];
  for (int i = 0; i < 10; ++i)
    ASSERT_EQ(2, io.popEncodedInputFrame(bytes, sizeof(bytes)));
  ASSERT_EQ(160u, codec->encoded.size());
  int peak = 0;
  for (int16_t v : codec->encoded)
    peak = std::max(peak, std::abs(int(v)));
  EXPECT_NEAR(7999, peak, 40);

  // Output joins the running input: one full-duplex stream.
  ASSERT_TRUE(io.startOutput());
  EXPECT_TRUE(log.contains("opening stream for mono input, mono output at 8000 hz"));
  ASSERT_TRUE(io.stopPlayback());
  ASSERT_TRUE(io.stopInput());
  EXPECT_FALSE(device->isInputActive());
  EXPECT_FALSE(device->isStreamOpen());

  // Queued frames reach the output file, then the drain stops the stream.
  // (The null device takes samples as fast as they come: the frames are
  // queued before the stream starts.)
  const std::vector<unsigned char> frame = TestCodec::frameOf(1234);
  for (int i = 0; i < 5; ++i)
    io.decodeMainFrame(frame.data(), int(frame.size()));
  ASSERT_TRUE(io.startOutput());
  ASSERT_TRUE(io.stopPlaybackAfterPending());
  EXPECT_FALSE(device->isOutputActive());
  ASSERT_TRUE(fwtest::waitFor([&] { return !device->isDrainPending(); }, 5000));
  EXPECT_FALSE(log.contains("Forcing it to stop"));
  EXPECT_FALSE(device->isStreamOpen());
  EXPECT_EQ(0, io.getOutputQueueCount());
  size_t heard = 0;
  for (int16_t v : files.played())
    if (std::abs(v - 1234) <= 1)
      ++heard;
  EXPECT_EQ(5u * 160u, heard);

  // No mixer on this machine: levels read -1.
  EXPECT_FLOAT_EQ(-1.0f, io.getOutputVolume());
  EXPECT_FALSE(io.openMixer());
}
