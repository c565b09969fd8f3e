#ifndef KXNETAUDIOIO_H
#define KXNETAUDIOIO_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/KxMutex.h"

/// The local half of network audio: one audio device, one codec and the
/// frame queues that join them to the network side. Captured frames wait
/// in the input queue until the client's thread encodes them; received
/// frames are decoded at once into the main output queue or a queue per
/// auxiliary sound layer, and the device's playback step plays from those.
/// Every queue has its own lock: the device's callback thread, the
/// connection's thread and the GUI thread all meet here.
class KxNetAudioIO
{
public:
  enum CodecFormat
  {
    CODEC_SPEEX_WB = 0,
    CODEC_SPEEX_NB = 1,
    CODEC_UNSPECIFIED = 2,
    CODEC_NONE = 3
  };
  enum
  {
    /// Capacity of a layer's queue.
    AUX_QUEUE_CAPACITY = 500,
    /// The largest encoded frame.
    MAX_ENCODED_FRAME = 128
  };

  /// The audio device: streams, their start and stop, and the mixer.
  class Audio
  {
  public:
    Audio();
    virtual ~Audio();
    Audio(const Audio &) = delete;
    Audio &operator=(const Audio &) = delete;

    virtual int lock() { return myMutex.lock(); }
    virtual int unlock() { return myMutex.unlock(); }
    virtual bool init() = 0;
    virtual void setSampleRate(int rate);
    virtual int getSampleRate();
    virtual void setFrameSize(int framesPerBuffer);
    virtual int getFrameSize();
    virtual bool shutdown() = 0;
    virtual bool startInput() = 0;
    virtual bool startOutput() = 0;
    virtual bool stopInput() = 0;
    /// afterPending: let the queued frames play first.
    virtual bool stopOutput(bool afterPending) = 0;
    virtual bool openMixer() = 0;
    virtual bool closeMixer() = 0;
    /// 0..1; -1 without a mixer.
    virtual float getOutputVolume() = 0;
    virtual void setOutputVolume(float volume) = 0;
    virtual float getInputLevel() = 0;
    virtual void setInputLevel(float level) = 0;
    virtual int getNumOutputChannels() = 0;
    virtual int getNumInputChannels() = 0;
    virtual bool isInputActive() = 0;
    virtual bool isOutputActive() = 0;

  protected:
    KxMutex myMutex;
    int mySampleRate;
    int myFramesPerBuffer;
  };

  /// A speech codec of frames of 16-bit samples. The public forms take the
  /// codec's lock and call the unlocked ones.
  class Codec
  {
  public:
    explicit Codec(int codecFormat);
    virtual ~Codec();
    Codec(const Codec &) = delete;
    Codec &operator=(const Codec &) = delete;

    virtual bool init() = 0;
    virtual bool isInitialized() { return false; }
    virtual void shutdown() {}
    /// The encoded byte count, or -1.
    virtual int encodeFloat(const float *samples, unsigned char *out, int outSize);
    virtual int encode(const int16_t *samples, unsigned char *out, int outSize);
    /// bytes may be null (a lost frame); 0 or -1.
    virtual int decodeFloat(const unsigned char *bytes, int length, float *out);
    virtual int decode(const unsigned char *bytes, int length, int16_t *out);
    virtual int getEncoderFrameSize() = 0;
    virtual int getDecoderFrameSize() = 0;
    virtual int getSampleRate() = 0;
    virtual const char *getName() = 0;
    int getCodecFormat() const { return myCodecFormat; }

  protected:
    virtual int encodeFloatUnlocked(const float *samples, unsigned char *out, int outSize) = 0;
    virtual int encodeUnlocked(const int16_t *samples, unsigned char *out, int outSize) = 0;
    virtual int decodeFloatUnlocked(const unsigned char *bytes, int length, float *out) = 0;
    virtual int decodeUnlocked(const unsigned char *bytes, int length, int16_t *out) = 0;

    KxMutex myMutex;
    int myCodecFormat;
  };

  /// audio and codec are owned; null makes the default device (PortAudio)
  /// and codec (Speex).
  KxNetAudioIO(int codecFormat, int capacity, Audio *audio = nullptr, Codec *codec = nullptr);
  virtual ~KxNetAudioIO();
  KxNetAudioIO(const KxNetAudioIO &) = delete;
  KxNetAudioIO &operator=(const KxNetAudioIO &) = delete;

  /// Opens the device and the codec and sizes the device's frames to the
  /// codec's; opens no stream.
  bool initialize();
  bool startOutput();
  bool startInput();
  bool stopPlayback();
  bool stopPlaybackAfterPending();
  bool stopInput();
  bool openMixer();
  float getOutputVolume();
  void setOutputVolume(float volume);
  float getInputLevel();
  void setInputLevel(float level);

  /// The oldest captured frame, encoded into out; -1 when none is queued.
  int popEncodedInputFrame(unsigned char *out, int outSize);
  /// bytes null or length 0: a lost frame, concealed by the codec.
  void decodeMainFrame(const unsigned char *bytes, int length);
  void decodeAuxFrame(const unsigned char *bytes, int length, uint16_t layer);
  void clearOutputQueue();

  /// The device's capture step: input holds frames interleaved float
  /// samples of channels channels; the first channel is kept.
  void captureStep(const float *input, unsigned long frames, int channels);
  /// The device's playback step. While draining, true once nothing is
  /// left to play: the device then stops its stream.
  bool playbackStep(float *output, unsigned long frames, int channels, bool isDraining);

  void setInputMultiplier(float multiplier) { myInputMultiplier = multiplier; }
  void setOutputMultiplier(float multiplier) { myOutputMultiplier = multiplier; }
  float getInputMultiplier() const { return myInputMultiplier; }
  float getOutputMultiplier() const { return myOutputMultiplier; }

  int getCodecFormat() const { return myCodecFormat; }
  const char *getClientAudioRequestName() const;
  const char *getServeAudioRequestName() const;
  const char *getListAuxRequestName() const;
  /// The audio request of a layer ("serveAudioWBAux2").
  std::string makeServeAuxRequestName(int layer) const;

  Audio *getAudio() { return myAudio.get(); }
  Codec *getCodec() { return myCodec.get(); }
  int getInputQueueCount();
  int getOutputQueueCount();
  /// Frames queued for a layer; -1 when the layer has no queue.
  int getAuxQueueCount(uint16_t layer);

private:
  struct Slot
  {
    std::vector<int16_t> samples;
    int size = 0;
  };
  /// A ring of frame slots; full drops the oldest.
  struct FrameQueue
  {
    explicit FrameQueue(int capacity) : ring(size_t(capacity > 0 ? capacity : 1)) {}
    bool isEmpty() const { return count == 0; }
    bool isFull() const { return count == int(ring.size()); }
    Slot &back() { return ring[size_t((front + count) % int(ring.size()))]; }
    Slot &oldest() { return ring[size_t(front)]; }
    void pushBack() { ++count; }
    void popFront()
    {
      if (count == 0)
        return;
      front = (front + 1) % int(ring.size());
      --count;
    }
    void clear() { count = 0; }
    std::vector<Slot> ring;
    int front = 0;
    int count = 0;
  };
  /// The back slot, sized for frameSize samples; drops the oldest of a full
  /// queue.
  Slot &prepareBackSlot(FrameQueue &queue, int frameSize, const char *fullText);

  FrameQueue myInputFrames;
  KxMutex myInputFramesMutex;
  FrameQueue myOutputFrames;
  KxMutex myOutputFramesMutex;
  std::vector<std::unique_ptr<FrameQueue>> myAuxLayers;
  KxMutex myAuxLayersMutex;
  std::unique_ptr<Audio> myAudio;
  std::unique_ptr<Codec> myCodec;
  int myCodecFormat;
  std::atomic<float> myInputMultiplier;
  std::atomic<float> myOutputMultiplier;
};

#endif // KXNETAUDIOIO_H
