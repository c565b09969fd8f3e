#ifndef NETAUDIOTESTDEVICE_H
#define NETAUDIOTESTDEVICE_H

// A device and a codec for the network audio engine's tests: the device
// has no stream, the test feeds its capture step and pulls its playback
// step; the codec carries each frame's first sample in two bytes.

#include "audio/KxNetAudioIO.h"

#include <atomic>
#include <cstring>
#include <vector>

namespace netaudiotest
{
class TestAudio : public KxNetAudioIO::Audio
{
public:
  explicit TestAudio(int outputChannels = 1) : outputChannels(outputChannels) {}
  bool init() override { return isInitOk; }
  bool shutdown() override { return true; }
  bool startInput() override
  {
    isInput = true;
    return true;
  }
  bool startOutput() override
  {
    isOutput = true;
    isDraining = false;
    return true;
  }
  bool stopInput() override
  {
    isInput = false;
    return true;
  }
  bool stopOutput(bool afterPending) override
  {
    if (afterPending)
      isDraining = true;
    else
      isOutput = false;
    return true;
  }
  bool openMixer() override { return hasMixer; }
  bool closeMixer() override { return true; }
  float getOutputVolume() override { return hasMixer ? volume : -1.0f; }
  void setOutputVolume(float v) override { volume = v; }
  float getInputLevel() override { return hasMixer ? level : -1.0f; }
  void setInputLevel(float l) override { level = l; }
  int getNumOutputChannels() override { return outputChannels; }
  int getNumInputChannels() override { return 1; }
  bool isInputActive() override { return isInput; }
  bool isOutputActive() override { return isOutput; }

  /// One captured frame of frames samples, all of value.
  void capture(float value, int frames = 160)
  {
    std::vector<float> samples(size_t(frames), value);
    engine->captureStep(samples.data(), unsigned(frames), 1);
  }
  /// One playback step; the stream stops when a drain has run dry.
  std::vector<float> play(int frames = 160)
  {
    std::vector<float> out(size_t(frames * outputChannels), -9.0f);
    if (engine->playbackStep(out.data(), unsigned(frames), outputChannels, isDraining))
    {
      isDraining = false;
      isOutput = false;
      ++drains;
    }
    return out;
  }

  KxNetAudioIO *engine = nullptr;
  int outputChannels;
  bool isInitOk = true;
  bool hasMixer = false;
  float volume = 0.5f;
  float level = 0.25f;
  std::atomic<bool> isInput{false};
  std::atomic<bool> isOutput{false};
  std::atomic<bool> isDraining{false};
  int drains = 0;
};

/// Encodes a frame as its first sample (two bytes, low first); decodes
/// two bytes into a frame of that value, and a lost frame into zeros.
class TestCodec : public KxNetAudioIO::Codec
{
public:
  explicit TestCodec(int frameSize = 160) : KxNetAudioIO::Codec(1), frameSize(frameSize) {}
  bool init() override
  {
    isInit = true;
    return true;
  }
  bool isInitialized() override { return isInit; }
  int getEncoderFrameSize() override { return frameSize; }
  int getDecoderFrameSize() override { return frameSize; }
  int getSampleRate() override { return 8000; }
  const char *getName() override { return "test"; }
  static int first(const unsigned char *bytes) { return int16_t(bytes[0] | (bytes[1] << 8)); }
  /// The bytes of a frame of this value.
  static std::vector<unsigned char> frameOf(int value)
  {
    return {static_cast<unsigned char>(value & 0xff),
            static_cast<unsigned char>((value >> 8) & 0xff)};
  }

protected:
  int encodeFloatUnlocked(const float *, unsigned char *, int) override { return -1; }
  int decodeFloatUnlocked(const unsigned char *, int, float *) override { return -1; }
  int encodeUnlocked(const int16_t *samples, unsigned char *out, int outSize) override
  {
    if (outSize < 2)
      return -1;
    encoded.assign(samples, samples + frameSize);
    out[0] = static_cast<unsigned char>(samples[0] & 0xff);
    out[1] = static_cast<unsigned char>((samples[0] >> 8) & 0xff);
    return 2;
  }
  int decodeUnlocked(const unsigned char *bytes, int length, int16_t *out) override
  {
    const int16_t value = bytes != nullptr && length >= 2 ? int16_t(first(bytes)) : 0;
    for (int i = 0; i < frameSize; ++i)
      out[i] = value;
    return 0;
  }

public:
  int frameSize;
  bool isInit = false;
  /// The samples of the last frame encoded.
  std::vector<int16_t> encoded;
};
} // namespace netaudiotest

#endif
