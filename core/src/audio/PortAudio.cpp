#include "audio/PortAudio.h"

#include <portaudio.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "base/KxLog.h"
#include "base/KxTime.h"
#include "platform/KxAudioMixer.h"

struct PortAudioCallbacks
{
  static int fullDuplex(const void *input, void *output, unsigned long frames,
                        const PaStreamCallbackTimeInfo *, PaStreamCallbackFlags, void *user)
  {
    return static_cast<PortAudio *>(user)->runCallback(PortAudio::FULL_DUPLEX, input, output,
                                                       frames);
  }
  static int capture(const void *input, void *output, unsigned long frames,
                     const PaStreamCallbackTimeInfo *, PaStreamCallbackFlags, void *user)
  {
    return static_cast<PortAudio *>(user)->runCallback(PortAudio::CAPTURE, input, output, frames);
  }
  static int playback(const void *input, void *output, unsigned long frames,
                      const PaStreamCallbackTimeInfo *, PaStreamCallbackFlags, void *user)
  {
    return static_cast<PortAudio *>(user)->runCallback(PortAudio::PLAYBACK, input, output, frames);
  }
};

namespace
{
PaStream *streamOf(void *stream)
{
  return static_cast<PaStream *>(stream);
}

const char *channelText(int channels, bool isInput)
{
  static const char *const INPUT[] = {"no input, ", "mono input, ", "stereo input, ",
                                      "multichannels input, "};
  static const char *const OUTPUT[] = {"no output", "mono output", "stereo output",
                                       "multichannels output"};
  const int index = channels < 0 ? 0 : (channels > 3 ? 3 : channels);
  return isInput ? INPUT[index] : OUTPUT[index];
}

void silence(void *output, unsigned long frames, int channels)
{
  float *out = static_cast<float *>(output);
  if (out == nullptr)
    return;
  for (unsigned long i = 0; i < frames * unsigned(channels > 0 ? channels : 1); ++i)
    out[i] = 0.0f;
}
} // namespace

PortAudio::PortAudio(KxNetAudioIO *engine)
    : myStream(nullptr), myIsMixerFailed(false), myInputChannels(0), myOutputChannels(0),
      myEngine(engine), myStopRequest(0), myIsInputActive(false), myIsOutputActive(false),
      myIsFullDuplex(false), myIsPaInitialized(false), myIsDrainPending(false),
      myDrainGeneration(0), myDrainJobs(0), myDrainJobsTaken(0), myIsQuitting(false)
{
}

PortAudio::~PortAudio()
{
  shutdown();
}

bool PortAudio::init()
{
  std::lock_guard<KxMutex> locker(myMutex);
  if (myIsPaInitialized)
    return true;
  const PaError error = Pa_Initialize();
  if (error != paNoError)
  {
    KxLog::log(KxLog::Terse,
               "KxNetAudio: PortAudio: error initializing: \"%s\". (Is audio device "
               "accessible?)\n",
               Pa_GetErrorText(error));
    return false;
  }
  const int count = Pa_GetDeviceCount();
  KxLog::log(KxLog::Verbose, "KxNetAudio: PortAudio: detected %d audio devices. Initializing...",
             count);
  if (count <= 0)
  {
    KxLog::log(KxLog::Terse,
               "KxNetAudio: PortAudio: error initializing: no audio devices could be found!");
    Pa_Terminate();
    return false;
  }
  const PaDeviceIndex defaultInput = Pa_GetDefaultInputDevice();
  const PaDeviceIndex defaultOutput = Pa_GetDefaultOutputDevice();
  for (PaDeviceIndex id = 0; id < count; ++id)
  {
    const PaDeviceInfo *info = Pa_GetDeviceInfo(id);
    if (info == nullptr)
      break;
    KxLog::log(KxLog::Verbose,
               "KxNetAudio: PortAudio device id %d%s%s: name=\"%s\", maxInputChannels=%d, "
               "maxOutputChannels=%d",
               int(id), id == defaultInput ? " (default input)" : "",
               id == defaultOutput ? " (default output)" : "", info->name, info->maxInputChannels,
               info->maxOutputChannels);
  }
  myIsPaInitialized = true;
  myIsFullDuplex = true;
  KxLog::log(KxLog::Normal, "KxNetAudio: Host supports full duplex audio I/O.");
  return true;
}

int PortAudio::runCallback(CallbackKind kind, const void *input, void *output, unsigned long frames)
{
  const int request = myStopRequest.load();
  const float *in = static_cast<const float *>(input);
  float *out = static_cast<float *>(output);
  switch (kind)
  {
  case FULL_DUPLEX:
    if (request == 1)
    {
      silence(output, frames, myOutputChannels);
      clearStopRequest(1);
      return paComplete;
    }
    if (request == 2)
    {
      if (myEngine->playbackStep(out, frames, myOutputChannels, true) && clearStopRequest(2))
        return paComplete;
      return paContinue;
    }
    myEngine->captureStep(in, frames, myInputChannels);
    myEngine->playbackStep(out, frames, myOutputChannels, false);
    return paContinue;
  case CAPTURE:
    if (request != 0)
    {
      clearStopRequest(request);
      return paComplete;
    }
    myEngine->captureStep(in, frames, myInputChannels);
    return paContinue;
  case PLAYBACK:
    if (request == 1)
    {
      silence(output, frames, myOutputChannels);
      clearStopRequest(1);
      return paComplete;
    }
    if (myEngine->playbackStep(out, frames, myOutputChannels, request == 2) && clearStopRequest(2))
      return paComplete;
    return paContinue;
  }
  return paContinue;
}

bool PortAudio::clearStopRequest(int request)
{
  bool isCleared = false;
  {
    std::lock_guard<std::mutex> locker(mySignalMutex);
    // A drain that was called off in the meantime stays called off.
    int expected = request;
    isCleared = myStopRequest.compare_exchange_strong(expected, 0);
  }
  mySignal.notify_all();
  return isCleared;
}

void PortAudio::requestStopLocked(int request)
{
  const bool isActive = myStream != nullptr && Pa_IsStreamActive(streamOf(myStream)) == 1;
  {
    std::lock_guard<std::mutex> locker(mySignalMutex);
    myStopRequest = isActive ? request : 0;
  }
  mySignal.notify_all();
}

void PortAudio::waitForStopLocked()
{
  KxLog::log(KxLog::Verbose, "KxNetAudio: waiting for audio stream to finish...");
  std::unique_lock<std::mutex> signalLocker(mySignalMutex);
  if (mySignal.wait_for(signalLocker, std::chrono::milliseconds(STOP_WAIT_MSEC),
                        [this] { return myStopRequest.load() == 0; }))
  {
    KxLog::log(KxLog::Verbose, "KxNetAudio: audio stream finished.");
    return;
  }
  KxLog::log(KxLog::Terse, "KxNetAudio: Warning: Requested audio stream to stop more than 5 "
                           "seconds ago with no result. Forcing it to stop.");
  myStopRequest = 0;
  signalLocker.unlock();
  if (myStream != nullptr)
    Pa_AbortStream(streamOf(myStream));
}

bool PortAudio::openStream(bool input, bool output, int sampleRate, int framesPerBuffer)
{
  std::lock_guard<KxMutex> locker(myMutex);
  PaStreamCallback *callback = input && output ? &PortAudioCallbacks::fullDuplex
                               : input         ? &PortAudioCallbacks::capture
                                               : &PortAudioCallbacks::playback;
  const char *prefix = "";
  if (myStream != nullptr)
  {
    requestStopLocked(1);
    waitForStopLocked();
    closeStream();
    prefix = "re";
  }
  KxTime started;
  started.setToNow();
  PaError error = paNoError;
  std::string description;
  for (int attempt = 0; attempt < 3; ++attempt)
  {
    const int inChannels = input ? (attempt == 2 ? 2 : 1) : 0;
    const int outChannels = output ? (attempt >= 1 ? 2 : 1) : 0;
    description = std::string(channelText(inChannels, true)) + channelText(outChannels, false);
    KxLog::log(KxLog::Normal, "KxNetAudio: %sopening stream for %s at %d hz...", prefix,
               description.c_str(), sampleRate);
    PaStream *stream = nullptr;
    error = Pa_OpenDefaultStream(&stream, inChannels, outChannels, paFloat32, sampleRate,
                                 static_cast<unsigned long>(framesPerBuffer), callback, this);
    if (error == paNoError && stream != nullptr)
    {
      myStream = stream;
      myInputChannels = inChannels;
      myOutputChannels = outChannels;
      KxLog::log(KxLog::Normal, "KxNetAudio: opened stream.");
      KxLog::log(KxLog::Verbose, "KxNetAudio: it took %d msec to open audio.",
                 started.elapsedMsec());
      return true;
    }
    if (attempt < 2)
      KxLog::log(KxLog::Normal,
                 "KxNetAudio: Failed to open stream, trying with different number of channels...");
  }
  KxLog::log(KxLog::Terse, "KxNetAudio: error opening stream for %s: (%d) %s", description.c_str(),
             int(error),
             error == paInvalidDevice ? "audio device not available (\"invalid device id\")"
                                      : Pa_GetErrorText(error));
  return false;
}

bool PortAudio::closeStream()
{
  std::lock_guard<KxMutex> locker(myMutex);
  if (myStream == nullptr)
    return true;
  if (std::getenv("KXNETAUDIO_DONT_CLOSE") != nullptr)
  {
    KxLog::log(KxLog::Terse, "KxNetAudio: Note: NOT closing audio I/O stream because environment "
                             "variable KXNETAUDIO_DONT_CLOSE is defined...");
    // Left running: its callbacks must not reach the engine any more.
    Pa_AbortStream(streamOf(myStream));
    myStream = nullptr;
    return true;
  }
  const PaError error = Pa_CloseStream(streamOf(myStream));
  if (error != paNoError)
  {
    KxLog::log(KxLog::Terse, "KxNetAudio: warning: could not close audio stream (%d): %s",
               int(error), Pa_GetErrorText(error));
    return false;
  }
  myStream = nullptr;
  return true;
}

bool PortAudio::isStreamOpen()
{
  std::lock_guard<KxMutex> locker(myMutex);
  return myStream != nullptr;
}

bool PortAudio::isDrainPending()
{
  std::lock_guard<KxMutex> locker(myMutex);
  return myIsDrainPending;
}

bool PortAudio::restartAloneLocked(bool isInput)
{
  if (!openStream(isInput, !isInput, mySampleRate, myFramesPerBuffer))
  {
    if (isInput)
      myIsInputActive = false;
    else
      myIsOutputActive = false;
    return false;
  }
  if (Pa_StartStream(streamOf(myStream)) != paNoError)
  {
    if (isInput)
      myIsInputActive = false;
    else
      myIsOutputActive = false;
    return false;
  }
  return true;
}

void PortAudio::finishDrainLocked(bool cut, bool restartInput)
{
  if (!myIsDrainPending)
    return;
  myIsDrainPending = false;
  ++myDrainGeneration;
  if (cut)
  {
    std::lock_guard<std::mutex> signalLocker(mySignalMutex);
    int expected = 2;
    myStopRequest.compare_exchange_strong(expected, 1);
  }
  waitForStopLocked();
  closeStream();
  if (restartInput && myIsInputActive)
    restartAloneLocked(true);
}

bool PortAudio::startDirectionLocked(bool isInput)
{
  if (!myIsPaInitialized)
    return false;
  if (isInput ? myIsInputActive : myIsOutputActive)
    return true;
  if (myStream != nullptr)
  {
    requestStopLocked(1);
    waitForStopLocked();
  }
  closeStream();
  const bool input = isInput || myIsInputActive;
  const bool output = !isInput || myIsOutputActive;
  if (!openStream(input, output, mySampleRate, myFramesPerBuffer) ||
      Pa_StartStream(streamOf(myStream)) != paNoError)
  {
    closeStream();
    // The other direction keeps going on its own.
    if (isInput ? myIsOutputActive : myIsInputActive)
      restartAloneLocked(!isInput);
    return false;
  }
  if (isInput)
    myIsInputActive = true;
  else
    myIsOutputActive = true;
  return true;
}

bool PortAudio::startInput()
{
  std::lock_guard<KxMutex> locker(myMutex);
  finishDrainLocked(true, false);
  return startDirectionLocked(true);
}

bool PortAudio::startOutput()
{
  std::lock_guard<KxMutex> locker(myMutex);
  if (myIsDrainPending)
  {
    // Called off while the stream still drains: it simply plays on.
    bool isCalledOff = false;
    {
      std::lock_guard<std::mutex> signalLocker(mySignalMutex);
      int expected = 2;
      isCalledOff = myStopRequest.compare_exchange_strong(expected, 0);
    }
    if (isCalledOff)
    {
      myIsDrainPending = false;
      ++myDrainGeneration;
      myIsOutputActive = true;
      mySignal.notify_all();
      return true;
    }
    finishDrainLocked(false, false);
  }
  return startDirectionLocked(false);
}

bool PortAudio::stopInput()
{
  std::lock_guard<KxMutex> locker(myMutex);
  finishDrainLocked(true, false);
  if (!myIsInputActive)
    return true;
  requestStopLocked(1);
  waitForStopLocked();
  const bool isClosed = closeStream();
  myIsInputActive = false;
  if (myIsOutputActive)
    return restartAloneLocked(false);
  return isClosed;
}

bool PortAudio::stopOutput(bool afterPending)
{
  std::lock_guard<KxMutex> locker(myMutex);
  if (!afterPending)
    finishDrainLocked(true, true);
  if (!myIsOutputActive)
    return true;
  const bool isActive = myStream != nullptr && Pa_IsStreamActive(streamOf(myStream)) == 1;
  if (afterPending && isActive)
  {
    // The worker waits and closes; this thread goes on at once.
    requestStopLocked(2);
    myIsOutputActive = false;
    myIsDrainPending = true;
    ++myDrainGeneration;
    {
      std::lock_guard<std::mutex> signalLocker(mySignalMutex);
      ++myDrainJobs;
      if (!myDrainThread.joinable())
        myDrainThread = std::thread(&PortAudio::drainWorker, this);
    }
    mySignal.notify_all();
    return true;
  }
  requestStopLocked(1);
  waitForStopLocked();
  const bool isClosed = closeStream();
  myIsOutputActive = false;
  if (myIsInputActive)
    return restartAloneLocked(true);
  return isClosed;
}

void PortAudio::drainWorker()
{
  std::unique_lock<std::mutex> signalLocker(mySignalMutex);
  for (;;)
  {
    mySignal.wait(signalLocker, [this] { return myIsQuitting || myDrainJobs != myDrainJobsTaken; });
    if (myIsQuitting)
      return;
    myDrainJobsTaken = myDrainJobs;
    const bool isDone =
        mySignal.wait_for(signalLocker, std::chrono::milliseconds(STOP_WAIT_MSEC),
                          [this] { return myIsQuitting || myStopRequest.load() != 2; });
    if (myIsQuitting)
      return;
    signalLocker.unlock();
    {
      std::lock_guard<KxMutex> locker(myMutex);
      if (myIsDrainPending)
      {
        if (!isDone)
        {
          KxLog::log(KxLog::Terse,
                     "KxNetAudio: Warning: Requested audio stream to stop more than 5 seconds "
                     "ago with no result. Forcing it to stop.");
          {
            std::lock_guard<std::mutex> stopLocker(mySignalMutex);
            myStopRequest = 0;
          }
          if (myStream != nullptr)
            Pa_AbortStream(streamOf(myStream));
        }
        finishDrainLocked(false, true);
      }
    }
    signalLocker.lock();
  }
}

void PortAudio::stopDrainWorker()
{
  {
    std::lock_guard<std::mutex> signalLocker(mySignalMutex);
    myIsQuitting = true;
  }
  mySignal.notify_all();
  if (myDrainThread.joinable())
    myDrainThread.join();
}

bool PortAudio::shutdown()
{
  {
    std::lock_guard<KxMutex> locker(myMutex);
    finishDrainLocked(true, false);
    requestStopLocked(1);
    if (myStream != nullptr)
      waitForStopLocked();
    closeStream();
    myIsInputActive = false;
    myIsOutputActive = false;
  }
  stopDrainWorker();
  closeMixer();
  std::lock_guard<KxMutex> locker(myMutex);
  if (myIsPaInitialized)
  {
    Pa_Terminate();
    myIsPaInitialized = false;
  }
  return true;
}

bool PortAudio::openMixer()
{
  std::lock_guard<std::mutex> locker(myMixerMutex);
  if (myMixer != nullptr)
    return true;
  if (myIsMixerFailed)
    return false;
  std::unique_ptr<KxAudioMixer> mixer(new KxAudioMixer());
  if (!mixer->open("default"))
  {
    // Said once: the machine has no mixer to find later.
    KxLog::log(KxLog::Terse, "KxNetAudio: Warning: Error opening audio mixer.");
    myIsMixerFailed = true;
    return false;
  }
  const std::vector<std::string> outputs = mixer->outputVolumeNames();
  if (outputs.empty())
    KxLog::log(KxLog::Normal, "KxNetAudio: Warning: Mixer has no output volume controls.");
  for (const std::string &name : outputs)
    KxLog::log(KxLog::Normal, "KxNetAudio: Mixer has an output volume control named \"%s\".",
               name.c_str());
  const std::vector<std::string> inputs = mixer->inputSourceNames();
  if (inputs.empty())
    KxLog::log(KxLog::Normal, "KxNetAudio: Warning: Mixer has no input level controls.");
  for (const std::string &name : inputs)
    KxLog::log(KxLog::Normal, "KxNetAudio: Mixer has an input level control named \"%s\".",
               name.c_str());
  KxLog::log(KxLog::Normal,
             mixer->hasPcmOutputVolume()
                 ? "KxNetAudio: openMixer: OS has PCM volume control, will change PCM volume "
                   "control as output volume."
                 : "KxNetAudio: openMixer: OS does not have PCM volume control, will change "
                   "master volume control as output volume.");
  KxLog::log(KxLog::Normal, "KxNetAudio: openMixer: successfully opened.");
  myMixer = std::move(mixer);
  return true;
}

bool PortAudio::closeMixer()
{
  std::lock_guard<std::mutex> locker(myMixerMutex);
  if (myMixer != nullptr)
  {
    KxLog::log(KxLog::Normal, "KxNetAudio: closing mixer...");
    myMixer.reset();
  }
  return true;
}

float PortAudio::getOutputVolume()
{
  if (!openMixer())
    return -1.0f;
  std::lock_guard<std::mutex> locker(myMixerMutex);
  if (myMixer == nullptr)
    return -1.0f;
  return myMixer->hasPcmOutputVolume() ? myMixer->getPcmOutputVolume() : myMixer->getMasterVolume();
}

void PortAudio::setOutputVolume(float volume)
{
  if (!openMixer())
    return;
  std::lock_guard<std::mutex> locker(myMixerMutex);
  if (myMixer == nullptr)
    return;
  if (myMixer->hasPcmOutputVolume())
    myMixer->setPcmOutputVolume(volume);
  else
    myMixer->setMasterVolume(volume);
}

float PortAudio::getInputLevel()
{
  if (!openMixer())
    return -1.0f;
  std::lock_guard<std::mutex> locker(myMixerMutex);
  return myMixer != nullptr ? myMixer->getInputVolume() : -1.0f;
}

void PortAudio::setInputLevel(float level)
{
  if (!openMixer())
    return;
  std::lock_guard<std::mutex> locker(myMixerMutex);
  if (myMixer != nullptr)
    myMixer->setInputVolume(level);
}

int PortAudio::getNumOutputChannels()
{
  std::lock_guard<KxMutex> locker(myMutex);
  return myOutputChannels;
}

int PortAudio::getNumInputChannels()
{
  std::lock_guard<KxMutex> locker(myMutex);
  return myInputChannels;
}

bool PortAudio::isInputActive()
{
  std::lock_guard<KxMutex> locker(myMutex);
  return myIsInputActive;
}

bool PortAudio::isOutputActive()
{
  std::lock_guard<KxMutex> locker(myMutex);
  return myIsOutputActive;
}
