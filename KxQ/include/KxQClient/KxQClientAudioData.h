#ifndef KXQCLIENTAUDIODATA_H
#define KXQCLIENTAUDIODATA_H

#include "KxQClient/KxQAudioData.h"

#include "base/KxFunctor.h"

#include <memory>

class KxClientBase;
class KxNetAudioClient;
class KxSerialConnection;

/// The two-way audio of a robot connection: owns the network audio client
/// and forwards to it; an optional push-to-talk button on a serial port
/// switches talking.
class KxQClientAudioData : public KxQAudioData
{
  Q_OBJECT

public:
  enum SignalCode
  {
    SIGNAL_TALK_MODE_CHANGED = 79782
  };

  /// serialPortName: the microphone button's port, or empty for none.
  KxQClientAudioData(int robotId, KxClientBase *client, const QString &serialPortName);
  ~KxQClientAudioData() override;

  bool canListen() override;
  bool canTalk() override;
  bool canSetRobotVolume() override;
  bool canSetRobotRecordLevel() override;
  bool hasLocalMixer() override;
  bool canListAuxAudioLayers() override;
  bool canBoostListenLevel() override;
  bool canBoostTalkLevel() override;
  bool hasLocalInput() override;
  bool hasLocalOutput() override;
  bool isListenServed() override;
  bool isTalkServed() override;
  bool isLocalAudioInitialized() override;
  bool isMicrophoneButtonUsed() override;
  void setListening(bool isListening) override;
  void setTalking(bool isTalking) override;
  float localVolume() override;
  float localRecordLevel() override;
  float robotVolume() override;
  float robotRecordLevel() override;
  void setLocalVolume(float volume) override;
  void setLocalRecordLevel(float level) override;
  void setRobotVolume(float volume) override;
  void setRobotRecordLevel(float level) override;
  void setInputMultiplier(unsigned int multiplier) override;
  void setOutputMultiplier(unsigned int multiplier) override;

  /// Opens the local devices once; whether local audio is initialized.
  virtual bool initializeLocalAudio();
  /// The button was pressed (talk) or released; called on the connection's
  /// thread.
  virtual void handleMicrophoneButton(bool isPressed);
  KxNetAudioClient *audioClient();
  /// The server takes audio, serves audio or lists auxiliary layers.
  bool hasServerAudio();

signals:
  void initializedLocalAudioIO();
  void openedLocalMixer();

protected:
  void customEvent(QEvent *event) override;

private:
  void handleLevel(float level);

  std::unique_ptr<KxSerialConnection> mySerial;
  bool myIsMicrophoneButtonUsed;
  std::unique_ptr<KxNetAudioClient> myAudioClient;
  KxFunctor1C<KxQClientAudioData, bool> myTalkCallback;
  KxFunctor1C<KxQClientAudioData, float> myLevelCallback;
};

#endif // KXQCLIENTAUDIODATA_H
