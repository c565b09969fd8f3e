#include "audio/KxNetAudioIO.h"

#include <cmath>
#include <cstdio>
#include <mutex>

#include "audio/PortAudio.h"
#include "audio/Speex.h"
#include "base/KxLog.h"

namespace
{
/// Client audio, serve audio and layer list request names by codec; the
/// unspecified names serve format 3 too.
const char *const REQUEST_NAMES[3][3] = {{"clientAudioWB", "serveAudioWB", "listAuxAudioLayersWB"},
                                         {"clientAudioNB", "serveAudioNB", "listAuxAudioLayersNB"},
                                         {"clientAudio", "serveAudio", "listAuxAudioLayers"}};
const char *const AUX_NAME_FORMATS[3] = {"serveAudioWBAux%d", "serveAudioNBAux%d",
                                         "serveAudioAux%d"};

int namesRow(int codecFormat)
{
  return codecFormat >= 0 && codecFormat <= 2 ? codecFormat : 2;
}

/// A float sample scaled to 16 bits, saturated.
inline int16_t toSample(float value)
{
  const float scaled = value * 32768.0f;
  if (scaled >= 32767.0f)
    return 32767;
  if (scaled <= -32768.0f)
    return -32768;
  return static_cast<int16_t>(scaled);
}

inline float clampUnit(float value)
{
  return value > 1.0f ? 1.0f : (value < -1.0f ? -1.0f : value);
}
} // namespace

// ---------------------------------------------------------------- Audio

KxNetAudioIO::Audio::Audio() : mySampleRate(8000), myFramesPerBuffer(160)
{
  myMutex.setLogName("KxNetAudioIO::Audio");
}

KxNetAudioIO::Audio::~Audio()
{
  std::printf("audio object destroyed.\n");
}

void KxNetAudioIO::Audio::setSampleRate(int rate)
{
  std::lock_guard<KxMutex> locker(myMutex);
  mySampleRate = rate;
}

int KxNetAudioIO::Audio::getSampleRate()
{
  std::lock_guard<KxMutex> locker(myMutex);
  return mySampleRate;
}

void KxNetAudioIO::Audio::setFrameSize(int framesPerBuffer)
{
  std::lock_guard<KxMutex> locker(myMutex);
  myFramesPerBuffer = framesPerBuffer;
}

int KxNetAudioIO::Audio::getFrameSize()
{
  std::lock_guard<KxMutex> locker(myMutex);
  return myFramesPerBuffer;
}

// ---------------------------------------------------------------- Codec

KxNetAudioIO::Codec::Codec(int codecFormat) : myCodecFormat(codecFormat)
{
  myMutex.setLogName("Audio Codec Mutex");
}

KxNetAudioIO::Codec::~Codec() = default;

int KxNetAudioIO::Codec::encodeFloat(const float *samples, unsigned char *out, int outSize)
{
  std::lock_guard<KxMutex> locker(myMutex);
  return encodeFloatUnlocked(samples, out, outSize);
}

int KxNetAudioIO::Codec::encode(const int16_t *samples, unsigned char *out, int outSize)
{
  std::lock_guard<KxMutex> locker(myMutex);
  return encodeUnlocked(samples, out, outSize);
}

int KxNetAudioIO::Codec::decodeFloat(const unsigned char *bytes, int length, float *out)
{
  std::lock_guard<KxMutex> locker(myMutex);
  return decodeFloatUnlocked(bytes, length, out);
}

int KxNetAudioIO::Codec::decode(const unsigned char *bytes, int length, int16_t *out)
{
  std::lock_guard<KxMutex> locker(myMutex);
  return decodeUnlocked(bytes, length, out);
}

// ---------------------------------------------------------------- engine

KxNetAudioIO::KxNetAudioIO(int codecFormat, int capacity, Audio *audio, Codec *codec)
    : myInputFrames(capacity), myOutputFrames(capacity), myCodecFormat(codecFormat),
      myInputMultiplier(1.0f), myOutputMultiplier(1.0f)
{
  myCodec.reset(codec != nullptr ? codec : new Speex(codecFormat));
  myAudio.reset(audio != nullptr ? audio : new PortAudio(this));
}

KxNetAudioIO::~KxNetAudioIO()
{
  if (myAudio != nullptr)
    myAudio->shutdown();
  if (myCodec != nullptr)
    myCodec->shutdown();
  // The device goes first: its callbacks use the queues.
  myAudio.reset();
  myCodec.reset();
}

bool KxNetAudioIO::initialize()
{
  myInputFramesMutex.setLogName("KxNetAudioIO::myInputFramesMutex");
  myOutputFramesMutex.setLogName("KxNetAudioIO::myOutputFramesMutex");
  myAuxLayersMutex.setLogName("KxNetAudioIO::myAuxLayersMutex");
  if (myAudio == nullptr || !myAudio->init())
    return false;
  if (!myCodec->isInitialized())
  {
    if (!myCodec->init())
      return false;
    KxLog::log(KxLog::Verbose, "KxNetAudio: decoder (output) frame size is %d.",
               myCodec->getDecoderFrameSize());
    KxLog::log(KxLog::Verbose, "KxNetAudio: encoder (input) frame size is %d.",
               myCodec->getEncoderFrameSize());
    KxLog::log(KxLog::Verbose, "KxNetAudio: codec sampling rate is %d.", myCodec->getSampleRate());
  }
  myAudio->setFrameSize(myCodec->getEncoderFrameSize());
  myAudio->setSampleRate(myCodec->getSampleRate());
  return true;
}

bool KxNetAudioIO::startOutput()
{
  if (myAudio == nullptr)
    return false;
  if (myAudio->isOutputActive())
    return true;
  KxLog::log(KxLog::Normal, "KxNetAudio: starting audio output.");
  if (!myAudio->startOutput())
  {
    KxLog::log(KxLog::Terse, "KxNetAudio: error starting output!");
    return false;
  }
  return true;
}

bool KxNetAudioIO::startInput()
{
  if (myAudio == nullptr)
    return false;
  if (myAudio->isInputActive())
    return true;
  KxLog::log(KxLog::Normal, "KxNetAudio: starting audio input.");
  if (!myAudio->startInput())
  {
    KxLog::log(KxLog::Terse, "KxNetAudio: error starting input!");
    return false;
  }
  return true;
}

bool KxNetAudioIO::stopPlayback()
{
  KxLog::log(KxLog::Normal, "KxNetAudio: stopping audio playback.");
  return myAudio == nullptr || myAudio->stopOutput(false);
}

bool KxNetAudioIO::stopPlaybackAfterPending()
{
  KxLog::log(KxLog::Normal,
             "KxNetAudio: stopping audio playback after pending output is finished.");
  return myAudio == nullptr || myAudio->stopOutput(true);
}

bool KxNetAudioIO::stopInput()
{
  KxLog::log(KxLog::Normal, "KxNetAudio: stopping audio input.");
  return myAudio == nullptr || myAudio->stopInput();
}

bool KxNetAudioIO::openMixer()
{
  return myAudio != nullptr && myAudio->openMixer();
}

float KxNetAudioIO::getOutputVolume()
{
  return myAudio != nullptr ? myAudio->getOutputVolume() : -1.0f;
}

void KxNetAudioIO::setOutputVolume(float volume)
{
  if (myAudio != nullptr)
    myAudio->setOutputVolume(volume);
}

float KxNetAudioIO::getInputLevel()
{
  return myAudio != nullptr ? myAudio->getInputLevel() : -1.0f;
}

void KxNetAudioIO::setInputLevel(float level)
{
  if (myAudio != nullptr)
    myAudio->setInputLevel(level);
}

const char *KxNetAudioIO::getClientAudioRequestName() const
{
  return REQUEST_NAMES[namesRow(myCodecFormat)][0];
}

const char *KxNetAudioIO::getServeAudioRequestName() const
{
  return REQUEST_NAMES[namesRow(myCodecFormat)][1];
}

const char *KxNetAudioIO::getListAuxRequestName() const
{
  return REQUEST_NAMES[namesRow(myCodecFormat)][2];
}

std::string KxNetAudioIO::makeServeAuxRequestName(int layer) const
{
  char name[24];
  std::snprintf(name, sizeof(name), AUX_NAME_FORMATS[namesRow(myCodecFormat)], layer);
  return name;
}

KxNetAudioIO::Slot &KxNetAudioIO::prepareBackSlot(FrameQueue &queue, int frameSize,
                                                  const char *fullText)
{
  if (queue.isFull())
  {
    KxLog::log(KxLog::Verbose, "%s", fullText);
    queue.popFront();
  }
  Slot &slot = queue.back();
  if (int(slot.samples.size()) < frameSize)
  {
    if (!slot.samples.empty())
      KxLog::log(KxLog::Verbose,
                 "KxNetAudio: back frame on output queue was too small, reallocating...");
    slot.samples.resize(size_t(frameSize));
  }
  slot.size = frameSize;
  return slot;
}

void KxNetAudioIO::captureStep(const float *input, unsigned long frames, int channels)
{
  if (input == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxNetAudio: internal warning: PA input callback with NULL input "
                              "buffer! Ignoring, but something might be broken.");
    return;
  }
  if (channels < 1)
    channels = 1;
  const float multiplier = myInputMultiplier;
  std::lock_guard<KxMutex> locker(myInputFramesMutex);
  Slot &slot = prepareBackSlot(myInputFrames, int(frames),
                               "KxNetAudio: input queue is full, removing oldest frame...");
  int16_t *samples = slot.samples.data();
  for (unsigned long i = 0; i < frames; ++i)
    samples[i] = toSample(input[i * unsigned(channels)] * multiplier);
  myInputFrames.pushBack();
}

int KxNetAudioIO::popEncodedInputFrame(unsigned char *out, int outSize)
{
  std::lock_guard<KxMutex> locker(myInputFramesMutex);
  if (myInputFrames.isEmpty())
    return -1;
  Slot &slot = myInputFrames.oldest();
  int result = -1;
  if (slot.size >= myCodec->getEncoderFrameSize())
    result = myCodec->encode(slot.samples.data(), out, outSize);
  myInputFrames.popFront();
  return result;
}

void KxNetAudioIO::decodeMainFrame(const unsigned char *bytes, int length)
{
  if (!myCodec->isInitialized())
    return;
  std::lock_guard<KxMutex> locker(myOutputFramesMutex);
  Slot &slot =
      prepareBackSlot(myOutputFrames, myCodec->getDecoderFrameSize(),
                      "KxNetAudio: Warning: output queue is full, discarding the oldest item "
                      "to prevent it from growing.\n");
  if (bytes != nullptr && length > 0)
  {
    if (myCodec->decode(bytes, length, slot.samples.data()) < 0)
      KxLog::log(KxLog::Normal, "KxNetAudio: Warning: error decoding audio frame.");
  }
  else
    myCodec->decode(nullptr, 0, slot.samples.data());
  myOutputFrames.pushBack();
}

void KxNetAudioIO::decodeAuxFrame(const unsigned char *bytes, int length, uint16_t layer)
{
  if (bytes == nullptr || length <= 0 || !myCodec->isInitialized())
    return;
  {
    std::lock_guard<KxMutex> locker(myAuxLayersMutex);
    if (myAuxLayers.size() <= layer)
      myAuxLayers.resize(size_t(layer) + 1);
    if (myAuxLayers[layer] == nullptr)
      myAuxLayers[layer].reset(new FrameQueue(AUX_QUEUE_CAPACITY));
    FrameQueue &queue = *myAuxLayers[layer];
    Slot &slot =
        prepareBackSlot(queue, myCodec->getDecoderFrameSize(),
                        "KxNetAudio: Warning: output queue is full, discarding the oldest item "
                        "to prevent it from growing.\n");
    if (myCodec->decode(bytes, length, slot.samples.data()) < 0)
      KxLog::log(KxLog::Normal,
                 "KxNetAudio: Warning: error decoding auxilliray sound frame or layer %d.",
                 int(layer));
    queue.pushBack();
  }
  startOutput();
}

void KxNetAudioIO::clearOutputQueue()
{
  std::lock_guard<KxMutex> locker(myOutputFramesMutex);
  myOutputFrames.clear();
}

bool KxNetAudioIO::playbackStep(float *output, unsigned long frames, int channels, bool isDraining)
{
  if (output == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxNetAudio: internal warning: PA output callback with NULL "
                              "output destination buffer! Ignoring.");
    return false;
  }
  if (channels < 1)
    channels = 1;
  std::lock_guard<KxMutex> outputLocker(myOutputFramesMutex);
  std::lock_guard<KxMutex> auxLocker(myAuxLayersMutex);
  // The lowest-numbered layer that holds a frame is heard.
  FrameQueue *layer = nullptr;
  for (const std::unique_ptr<FrameQueue> &queue : myAuxLayers)
    if (queue != nullptr && !queue->isEmpty())
    {
      layer = queue.get();
      break;
    }
  FrameQueue *main = myOutputFrames.isEmpty() ? nullptr : &myOutputFrames;
  const size_t total = size_t(frames) * size_t(channels);
  if (main == nullptr && layer == nullptr)
  {
    for (size_t i = 0; i < total; ++i)
      output[i] = 0.0f;
    return isDraining;
  }
  const float scale = myOutputMultiplier / 32768.0f;
  const Slot *mainSlot = main != nullptr ? &main->oldest() : nullptr;
  const Slot *layerSlot = layer != nullptr ? &layer->oldest() : nullptr;
  for (unsigned long i = 0; i < frames; ++i)
  {
    const bool hasMain = mainSlot != nullptr && int(i) < mainSlot->size;
    const bool hasLayer = layerSlot != nullptr && int(i) < layerSlot->size;
    const float a = hasLayer ? clampUnit(layerSlot->samples[i] * scale) : 0.0f;
    float m = hasMain ? clampUnit(mainSlot->samples[i] * scale) : 0.0f;
    if (!hasMain && hasLayer)
      m = a;
    float *frame = output + i * unsigned(channels);
    frame[0] = hasLayer ? a : m;
    for (int c = 1; c < channels; ++c)
      frame[c] = m;
  }
  if (main != nullptr)
    main->popFront();
  if (layer != nullptr)
    layer->popFront();
  return false;
}

int KxNetAudioIO::getInputQueueCount()
{
  std::lock_guard<KxMutex> locker(myInputFramesMutex);
  return myInputFrames.count;
}

int KxNetAudioIO::getOutputQueueCount()
{
  std::lock_guard<KxMutex> locker(myOutputFramesMutex);
  return myOutputFrames.count;
}

int KxNetAudioIO::getAuxQueueCount(uint16_t layer)
{
  std::lock_guard<KxMutex> locker(myAuxLayersMutex);
  if (layer >= myAuxLayers.size() || myAuxLayers[layer] == nullptr)
    return -1;
  return myAuxLayers[layer]->count;
}
