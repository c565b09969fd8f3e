#include "KxQClient/KxQAudioData.h"

#include <mutex>

KxQAudioData::KxQAudioData(int robotId, QObject *parent)
    : KxQDataSubject(parent, "Audio Data"), myRobotId(robotId), myAudioMutex(QMutex::Recursive),
      myIsListening(false), myIsTalking(false), myWasListening(false), myWasTalking(false)
{
}

KxQAudioData::~KxQAudioData() = default;

int KxQAudioData::robotId() const
{
  return myRobotId;
}

QMutex *KxQAudioData::mutex()
{
  return &myAudioMutex;
}

bool KxQAudioData::isListening()
{
  std::lock_guard<KxQDataSubject> locker(*this);
  return myIsListening;
}

bool KxQAudioData::canListen()
{
  return false;
}

bool KxQAudioData::isTalking()
{
  std::lock_guard<KxQDataSubject> locker(*this);
  return myIsTalking;
}

bool KxQAudioData::canTalk()
{
  return false;
}

bool KxQAudioData::canSetRobotVolume()
{
  return false;
}

bool KxQAudioData::canSetRobotRecordLevel()
{
  return false;
}

bool KxQAudioData::hasLocalMixer()
{
  return false;
}

bool KxQAudioData::canListAuxAudioLayers()
{
  return false;
}

bool KxQAudioData::canBoostListenLevel()
{
  return false;
}

bool KxQAudioData::canBoostTalkLevel()
{
  return false;
}

bool KxQAudioData::hasLocalInput()
{
  return false;
}

bool KxQAudioData::hasLocalOutput()
{
  return false;
}

bool KxQAudioData::isListenServed()
{
  return false;
}

bool KxQAudioData::isTalkServed()
{
  return false;
}

bool KxQAudioData::isLocalAudioInitialized()
{
  return false;
}

bool KxQAudioData::hasVolumeControl()
{
  return canSetRobotVolume() || canSetRobotRecordLevel() || hasLocalMixer();
}

bool KxQAudioData::isMicrophoneButtonUsed()
{
  return false;
}

void KxQAudioData::setListening(bool isListening)
{
  {
    std::lock_guard<KxQDataSubject> locker(*this);
    myWasListening = myIsListening;
    myIsListening = isListening;
  }
  postSubjectChanged();
}

void KxQAudioData::setTalking(bool isTalking)
{
  {
    std::lock_guard<KxQDataSubject> locker(*this);
    myWasTalking = myIsTalking;
    myIsTalking = isTalking;
  }
  postSubjectChanged();
}

float KxQAudioData::localVolume()
{
  return -1;
}

float KxQAudioData::localRecordLevel()
{
  return -1;
}

float KxQAudioData::robotVolume()
{
  return -1;
}

float KxQAudioData::robotRecordLevel()
{
  return -1;
}

void KxQAudioData::setLocalVolume(float) {}

void KxQAudioData::setLocalRecordLevel(float) {}

void KxQAudioData::setRobotVolume(float) {}

void KxQAudioData::setRobotRecordLevel(float) {}

void KxQAudioData::setInputMultiplier(unsigned int) {}

void KxQAudioData::setOutputMultiplier(unsigned int) {}
