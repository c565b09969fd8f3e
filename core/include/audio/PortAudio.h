#ifndef KXNETAUDIO_PORTAUDIO_H
#define KXNETAUDIO_PORTAUDIO_H

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "audio/KxNetAudioIO.h"

class KxAudioMixer;

/// The audio device of network audio on the default PortAudio stream: at
/// most one stream, carrying capture, playback or both, reopened as the
/// engine turns directions on and off; its callbacks run the engine's
/// capture and playback steps. The system mixer gives the local volumes.
///
/// The callbacks take no lock: the stop request is atomic, and the stream
/// is changed only while no callback can run on it. A drain (stop after
/// pending output) only asks the stream to stop; a worker of this object
/// waits for it and closes the stream, so the asking thread never waits.
class PortAudio : public virtual KxNetAudioIO::Audio
{
public:
  enum
  {
    /// A stream that does not stop within this is aborted.
    STOP_WAIT_MSEC = 6000
  };
  explicit PortAudio(KxNetAudioIO *engine);
  ~PortAudio() override;

  bool init() override;
  bool shutdown() override;
  bool startInput() override;
  bool startOutput() override;
  bool stopInput() override;
  bool stopOutput(bool afterPending) override;
  bool openMixer() override;
  bool closeMixer() override;
  float getOutputVolume() override;
  void setOutputVolume(float volume) override;
  float getInputLevel() override;
  void setInputLevel(float level) override;
  int getNumOutputChannels() override;
  int getNumInputChannels() override;
  bool isInputActive() override;
  bool isOutputActive() override;

  bool openStream(bool input, bool output, int sampleRate, int framesPerBuffer);
  virtual bool closeStream();
  virtual bool isStreamOpen();
  /// Whether a drain is still waiting for its stream to run dry.
  bool isDrainPending();

private:
  friend struct PortAudioCallbacks;
  enum CallbackKind
  {
    FULL_DUPLEX,
    CAPTURE,
    PLAYBACK
  };
  /// The body of the stream callbacks; a PortAudio callback result.
  int runCallback(CallbackKind kind, const void *input, void *output, unsigned long frames);
  /// From a callback: the stop request is done; false when it was called
  /// off meanwhile.
  bool clearStopRequest(int request);
  /// Asks a running stream to stop at its next callback (or run dry).
  void requestStopLocked(int request);
  /// Waits for the callback to take the stop request; aborts the stream
  /// after STOP_WAIT_MSEC.
  void waitForStopLocked();
  bool startDirectionLocked(bool isInput);
  /// Finishes a pending drain now (cut: stop at the next callback); the
  /// input is restarted alone when asked and active.
  void finishDrainLocked(bool cut, bool restartInput);
  bool restartAloneLocked(bool isInput);
  void drainWorker();
  void stopDrainWorker();

  void *myStream;
  std::unique_ptr<KxAudioMixer> myMixer;
  bool myIsMixerFailed;
  std::mutex myMixerMutex;
  int myInputChannels;
  int myOutputChannels;
  KxNetAudioIO *myEngine;
  std::atomic<int> myStopRequest;
  bool myIsInputActive;
  bool myIsOutputActive;
  bool myIsFullDuplex;
  bool myIsPaInitialized;

  bool myIsDrainPending;
  unsigned myDrainGeneration;
  std::mutex mySignalMutex;
  std::condition_variable mySignal;
  unsigned myDrainJobs;
  unsigned myDrainJobsTaken;
  bool myIsQuitting;
  std::thread myDrainThread;
};

#endif // KXNETAUDIO_PORTAUDIO_H
