#ifndef KXNETAUDIOCLIENT_H
#define KXNETAUDIOCLIENT_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "base/KxFunctor.h"
#include "base/KxFunctorList.h"
#include "base/KxTime.h"

class KxNetAudioIO;
class KxClientBase;
class KxNetPacket;
class KxSerialConnection;

/// The client side of two-way speech with a robot server, over the robot's
/// packet connection: which audio requests the server offers (and so the
/// codec), the robot's loudspeaker volume and microphone level, starting
/// and stopping the robot's audio stream and the client's, and an optional
/// push-to-talk switch on a serial port's carrier-detect line. The local
/// side (device, codec, queues, mixer) is the audio engine it owns.
class KxNetAudioClient
{
public:
  enum Mode
  {
    MODE_SENDING = 1,
    MODE_RECEIVING = 2
  };
  enum CodecFormat
  {
    CODEC_SPEEX_WB = 0,
    CODEC_SPEEX_NB = 1,
    CODEC_UNSPECIFIED = 2
  };
  enum
  {
    /// The largest encoded frame.
    MAX_FRAME_LENGTH = 128,
    /// Captured frames sent in one packet at most.
    MAX_PACKET_FRAMES = 10,
    /// The robot's stream is asked for this often while receiving.
    RECEIVE_INTERVAL = 50,
    /// The switch is read again this long after it was released.
    SWITCH_RELEASE_MSEC = 800
  };

  /// micSwitch may be null (no push-to-talk switch); neither is owned.
  KxNetAudioClient(KxClientBase *client, KxSerialConnection *micSwitch);
  virtual ~KxNetAudioClient();
  KxNetAudioClient(const KxNetAudioClient &) = delete;
  KxNetAudioClient &operator=(const KxNetAudioClient &) = delete;

  /// Chooses the codec from what the server offers and registers the
  /// handlers; only once connected.
  void init();
  /// Opens the local audio device and codec, and the mixer; whether the
  /// audio could be opened.
  bool initLocalAudio();
  bool isLocalAudioInitialized() const { return myHaveLocalAudio; }
  bool isMixerOpened() const { return myHaveMixer; }

  bool canSendAudio();
  bool canReceiveAudio();
  bool canListAuxAudioLayers();
  bool canSetRecordLevel();
  bool canSetVolume();

  /// The last reported level (0..1), -1 before any; the first call that
  /// finds the request asks for it every intervalMs.
  float getVolume(int intervalMs);
  float getRecordLevel(int intervalMs);
  /// 0..1, sent as percent cut toward zero.
  void setVolume(float volume);
  void setRecordLevel(float level);
  void setInputMultiplier(float multiplier);
  void setOutputMultiplier(float multiplier);
  /// The local mixer's output volume and input level: -1 without a mixer.
  float getLocalVolume();
  float getLocalRecordLevel();
  void setLocalVolume(float volume);
  void setLocalRecordLevel(float level);

  void startReceivingAudio();
  void stopReceivingAudio();
  void startSendingAudio();
  /// Also tells the server ("endClientAudio").
  void stopSendingAudio();

  /// Listeners of the reported levels, called on the connection's thread.
  void addVolumeCallback(KxFunctor1<float> *functor);
  void addRecordLevelCallback(KxFunctor1<float> *functor);
  void remVolumeCallback(KxFunctor1<float> *functor);
  void remRecordLevelCallback(KxFunctor1<float> *functor);

  int codecFormat() const { return myCodecFormat; }
  int currentMode() const { return myCurrentMode; }
  int requestedMode() const { return myRequestedMode; }
  bool isTalkMode() const { return myIsTalkMode; }
  bool isMicrophoneSwitchUsed() const { return myMicSwitch != nullptr; }
  const char *serveAudioName() const;
  const char *clientAudioName() const;
  const char *layerListName() const;
  /// The audio engine; null before init.
  KxNetAudioIO *getAudioIO() { return myAudioIO.get(); }

  /// Told (on the connection's thread) when talk mode starts and ends.
  KxFunctor1<bool> *myTalkModeCallback;

protected:
  /// Reads the push-to-talk switch; false when it cannot be read.
  virtual bool readMicrophoneSwitch(bool *isPressed);
  /// Makes the audio engine (init); the default opens the system's device.
  virtual KxNetAudioIO *createAudioIO(int codecFormat, int capacity);
  void cycle();
  void handleServeAudio(KxNetPacket *packet);
  void handleVolume(KxNetPacket *packet);
  void handleRecordLevel(KxNetPacket *packet);
  void handleLayerList(KxNetPacket *packet);
  void handleAuxAudio(KxNetPacket *packet);
  void handleShutdown();
  void enterTalkMode();
  void leaveTalkMode();

private:
  void log(int level, const char *format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 3, 4)))
#endif
      ;
  bool offers(const char *name);
  /// Checks count frames from the read position: each length 0..128 and
  /// within the packet. The read position is left where it was.
  bool checkFrames(KxNetPacket *packet, int count, const char *what);
  /// Reads count checked frames; layer -1 is the main stream.
  void decodeFrames(KxNetPacket *packet, int count, int layer);
  /// An optional sequence byte after the frames.
  void checkSequence(KxNetPacket *packet, int *lastSequence, bool isLayer);
  void handleLevel(KxNetPacket *packet, std::atomic<float> *level,
                   KxFunctorList<KxFunctor1<float>> *callbacks);
  float requestLevel(const char *name, int intervalMs, std::atomic<bool> *isRequested,
                     std::atomic<float> *level);
  void sendLevel(const char *setName, const char *getName, float level);
  /// Mode changes: the requested mode, and the current one outside talk
  /// mode.
  void setRequestedMode(int mode);

  KxClientBase *myClient;
  KxSerialConnection *myMicSwitch;
  std::atomic<int> myCurrentMode;
  std::atomic<int> myRequestedMode;
  std::atomic<int> myCodecFormat;
  std::atomic<bool> myIsInitialized;
  bool myHaveLocalAudio;
  bool myHaveMixer;
  bool myIsSwitchHeld;
  /// The switch was released: talk mode ends SWITCH_RELEASE_MSEC later.
  bool myIsReleasePending;
  KxTime myReleaseTime;
  bool myIsSwitchUnreadable;
  std::atomic<bool> myIsTalkMode;
  std::atomic<bool> myIsRecordLevelRequested;
  std::atomic<bool> myIsVolumeRequested;
  std::atomic<float> myRecordLevel;
  std::atomic<float> myVolume;
  int myLastServeSequence;
  int myLastLayerSequence;
  std::unique_ptr<KxNetAudioIO> myAudioIO;
  std::set<uint16_t> myActiveLayers;
  std::set<uint16_t> myRequestedLayers;
  KxFunctorList<KxFunctor1<float>> myVolumeCallbacks;
  KxFunctorList<KxFunctor1<float>> myRecordLevelCallbacks;
  KxFunctorC<KxNetAudioClient> myCycleCB;
  KxFunctorC<KxNetAudioClient> myShutdownCB;
  KxFunctor1C<KxNetAudioClient, KxNetPacket *> myServeAudioCB;
  KxFunctor1C<KxNetAudioClient, KxNetPacket *> myRecordLevelCB;
  KxFunctor1C<KxNetAudioClient, KxNetPacket *> myVolumeCB;
  KxFunctor1C<KxNetAudioClient, KxNetPacket *> myLayerListCB;
  KxFunctor1C<KxNetAudioClient, KxNetPacket *> myAuxAudioCB;
  bool myIsCycleAdded;
};

#endif // KXNETAUDIOCLIENT_H
