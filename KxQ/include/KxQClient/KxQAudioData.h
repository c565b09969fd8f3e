#ifndef KXQAUDIODATA_H
#define KXQAUDIODATA_H

#include "KxQCore/KxQDataSubject.h"

#include <QMutex>

/// Two-way audio with a robot as the views see it: listening and talking,
/// and what the robot and the local machine support. This base answers
/// "no" and -1 to everything; KxQClientAudioData is a robot connection's.
class KxQAudioData : public KxQDataSubject
{
  Q_OBJECT

public:
  explicit KxQAudioData(int robotId, QObject *parent = nullptr);
  ~KxQAudioData() override;

  int robotId() const override;
  QMutex *mutex() override;

  virtual bool isListening();
  virtual bool canListen();
  virtual bool isTalking();
  virtual bool canTalk();
  virtual bool canSetRobotVolume();
  virtual bool canSetRobotRecordLevel();
  virtual bool hasLocalMixer();
  virtual bool canListAuxAudioLayers();
  /// Whether the played and the captured sound can be doubled.
  virtual bool canBoostListenLevel();
  virtual bool canBoostTalkLevel();
  virtual bool hasLocalInput();
  virtual bool hasLocalOutput();
  virtual bool isListenServed();
  virtual bool isTalkServed();
  virtual bool isLocalAudioInitialized();
  virtual bool hasVolumeControl();
  virtual bool isMicrophoneButtonUsed();
  virtual void setListening(bool isListening);
  virtual void setTalking(bool isTalking);
  /// Fractions 0..1; -1 when unknown.
  virtual float localVolume();
  virtual float localRecordLevel();
  virtual float robotVolume();
  virtual float robotRecordLevel();
  virtual void setLocalVolume(float volume);
  virtual void setLocalRecordLevel(float level);
  virtual void setRobotVolume(float volume);
  virtual void setRobotRecordLevel(float level);
  virtual void setInputMultiplier(unsigned int multiplier);
  virtual void setOutputMultiplier(unsigned int multiplier);

signals:
  void talkModeChanged(bool talkMode);

protected:
  int myRobotId;
  QMutex myAudioMutex;
  bool myIsListening;
  bool myIsTalking;
  bool myWasListening;
  bool myWasTalking;
};

#endif // KXQAUDIODATA_H
