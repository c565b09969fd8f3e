#include "KxQClient/KxQClientAudioData.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"

#include "audio/KxNetAudioClient.h"
#include "base/KxLog.h"
#include "devices/KxSerialConnection.h"
#include "net/KxClientBase.h"

#include <QCoreApplication>
#include <QtDebug>

#include <mutex>

namespace
{
const char *UNIT = "KxQClient/KxQClientAudioData";
}

KxQClientAudioData::KxQClientAudioData(int robotId, KxClientBase *client,
                                       const QString &serialPortName)
    : KxQAudioData(robotId), myIsMicrophoneButtonUsed(false),
      myTalkCallback(this, &KxQClientAudioData::handleMicrophoneButton),
      myLevelCallback(this, &KxQClientAudioData::handleLevel)
{
  if (!KXQ_ASSERT_TEXT(client != nullptr, "clientBase", UNIT))
    return;
  if (!serialPortName.isEmpty())
  {
    const QByteArray port = serialPortName.toUtf8();
    mySerial.reset(new KxSerialConnection());
    if (mySerial->open(port.constData()) != 0)
    {
      KxLog::log(KxLog::Normal,
                 "KxQ Audio: Note: could not open serial connection on port \"%s\" for "
                 "microphone, ignoring.",
                 port.constData());
      mySerial.reset();
    }
    else
    {
      KxLog::log(KxLog::Normal, "KxQ Audio: Using microphone button on first serial port.");
      myIsMicrophoneButtonUsed = true;
    }
  }
  myAudioClient.reset(new KxNetAudioClient(client, mySerial.get()));
  myAudioClient->init();
  myAudioClient->myTalkModeCallback = &myTalkCallback;
  myAudioClient->addVolumeCallback(&myLevelCallback);
  myAudioClient->addRecordLevelCallback(&myLevelCallback);
}

KxQClientAudioData::~KxQClientAudioData()
{
  if (myAudioClient == nullptr)
    return;
  myAudioClient->remVolumeCallback(&myLevelCallback);
  myAudioClient->remRecordLevelCallback(&myLevelCallback);
  myAudioClient->stopReceivingAudio();
  myAudioClient->stopSendingAudio();
  // The audio client goes first: it still reads the switch's port.
  myAudioClient.reset();
  mySerial.reset();
}

KxNetAudioClient *KxQClientAudioData::audioClient()
{
  return myAudioClient.get();
}

bool KxQClientAudioData::hasServerAudio()
{
  return myAudioClient != nullptr &&
         (myAudioClient->canSendAudio() || myAudioClient->canReceiveAudio() ||
          myAudioClient->canListAuxAudioLayers());
}

bool KxQClientAudioData::initializeLocalAudio()
{
  if (myAudioClient == nullptr)
    return false;
  if (myAudioClient->isLocalAudioInitialized())
    return true;
  try
  {
    myAudioClient->initLocalAudio();
  }
  catch (...)
  {
    qDebug("KxQClientAudioData::initializeLocalAudio: Exception caught! See QX-2045.");
  }
  if (myAudioClient->isLocalAudioInitialized())
    emit initializedLocalAudioIO();
  if (myAudioClient->isMixerOpened())
    emit openedLocalMixer();
  return myAudioClient->isLocalAudioInitialized();
}

bool KxQClientAudioData::canListen()
{
  return isLocalAudioInitialized() && myAudioClient->canReceiveAudio();
}

bool KxQClientAudioData::canTalk()
{
  return isLocalAudioInitialized() && myAudioClient->canSendAudio();
}

bool KxQClientAudioData::canSetRobotVolume()
{
  return myAudioClient != nullptr && myAudioClient->canSetVolume();
}

bool KxQClientAudioData::canSetRobotRecordLevel()
{
  return myAudioClient != nullptr && myAudioClient->canSetRecordLevel();
}

bool KxQClientAudioData::hasLocalMixer()
{
  return myAudioClient != nullptr && myAudioClient->isMixerOpened();
}

bool KxQClientAudioData::canListAuxAudioLayers()
{
  return myAudioClient != nullptr && myAudioClient->canListAuxAudioLayers();
}

bool KxQClientAudioData::canBoostListenLevel()
{
  return isLocalAudioInitialized();
}

bool KxQClientAudioData::canBoostTalkLevel()
{
  return isLocalAudioInitialized();
}

bool KxQClientAudioData::hasLocalInput()
{
  return isLocalAudioInitialized();
}

bool KxQClientAudioData::hasLocalOutput()
{
  return isLocalAudioInitialized();
}

bool KxQClientAudioData::isListenServed()
{
  return myAudioClient != nullptr && myAudioClient->canReceiveAudio();
}

bool KxQClientAudioData::isTalkServed()
{
  return myAudioClient != nullptr && myAudioClient->canSendAudio();
}

bool KxQClientAudioData::isLocalAudioInitialized()
{
  return myAudioClient != nullptr && myAudioClient->isLocalAudioInitialized();
}

bool KxQClientAudioData::isMicrophoneButtonUsed()
{
  return myIsMicrophoneButtonUsed;
}

void KxQClientAudioData::setListening(bool isListening)
{
  qDebug("KxQClientAudioData::setListening(%d) called.", isListening ? 1 : 0);
  if (myAudioClient == nullptr)
    return;
  {
    std::lock_guard<KxQDataSubject> locker(*this);
    myWasListening = myIsListening;
    if (isListening == myIsListening)
    {
      qDebug("KxQClientAudioData::setListening: already listening or not listening.");
      return;
    }
    myIsListening = isListening;
    if (isListening)
    {
      myAudioClient->startReceivingAudio();
      KxLog::log(KxLog::Terse, "Started receiving audio");
    }
    else
    {
      myAudioClient->stopReceivingAudio();
      KxLog::log(KxLog::Terse, "Stopped receiving audio");
    }
  }
  postSubjectChanged();
}

void KxQClientAudioData::setTalking(bool isTalking)
{
  if (!KXQ_ASSERT_TEXT(myAudioClient != nullptr, "myAudioClient", UNIT))
    return;
  {
    std::lock_guard<KxQDataSubject> locker(*this);
    myWasTalking = myIsTalking;
    if (isTalking == myIsTalking)
    {
      qDebug("KxQClientAudioData::setTalking: nothing to do");
      return;
    }
    myIsTalking = isTalking;
    if (isTalking)
    {
      qDebug("KxQ: Audio: Starting to send audio");
      myAudioClient->startSendingAudio();
      KxLog::log(KxLog::Terse, "Started sending audio");
    }
    else
    {
      qDebug("KxQ: Audio: stopping sending audio");
      myAudioClient->stopSendingAudio();
      KxLog::log(KxLog::Terse, "Stopped sending audio");
    }
  }
  postSubjectChanged();
}

float KxQClientAudioData::localVolume()
{
  return myAudioClient != nullptr && isLocalAudioInitialized() ? myAudioClient->getLocalVolume()
                                                               : -1;
}

float KxQClientAudioData::localRecordLevel()
{
  return myAudioClient != nullptr && isLocalAudioInitialized()
             ? myAudioClient->getLocalRecordLevel()
             : -1;
}

float KxQClientAudioData::robotVolume()
{
  return myAudioClient != nullptr ? myAudioClient->getVolume(4000) : -1;
}

float KxQClientAudioData::robotRecordLevel()
{
  return myAudioClient != nullptr ? myAudioClient->getRecordLevel(4000) : -1;
}

void KxQClientAudioData::setLocalVolume(float volume)
{
  if (myAudioClient != nullptr)
    myAudioClient->setLocalVolume(volume);
}

void KxQClientAudioData::setLocalRecordLevel(float level)
{
  if (myAudioClient != nullptr)
    myAudioClient->setLocalRecordLevel(level);
}

void KxQClientAudioData::setRobotVolume(float volume)
{
  if (myAudioClient != nullptr)
    myAudioClient->setVolume(volume);
}

void KxQClientAudioData::setRobotRecordLevel(float level)
{
  if (myAudioClient != nullptr)
    myAudioClient->setRecordLevel(level);
}

void KxQClientAudioData::setInputMultiplier(unsigned int multiplier)
{
  if (myAudioClient != nullptr)
    myAudioClient->setInputMultiplier(float(multiplier));
}

void KxQClientAudioData::setOutputMultiplier(unsigned int multiplier)
{
  if (myAudioClient != nullptr)
    myAudioClient->setOutputMultiplier(float(multiplier));
}

void KxQClientAudioData::handleMicrophoneButton(bool isPressed)
{
  setTalking(isPressed);
  QCoreApplication::postEvent(
      this, new KxQEmitSignalEvent(SIGNAL_TALK_MODE_CHANGED, new QVariant(isPressed)));
}

void KxQClientAudioData::handleLevel(float)
{
  // Level displays redraw whenever the robot reports a level.
  postSubjectChanged();
}

void KxQClientAudioData::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "event != NULL", UNIT))
    return;
  if (event->type() == QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
  {
    KxQEmitSignalEvent *signalEvent = static_cast<KxQEmitSignalEvent *>(event);
    if (signalEvent->mySignalCode == SIGNAL_TALK_MODE_CHANGED)
    {
      if (KXQ_ASSERT_TEXT(signalEvent->myArg1 != nullptr, "signalEvent->getSignalParam() != NULL",
                          UNIT))
        emit talkModeChanged(signalEvent->myArg1->toBool());
      return;
    }
  }
  KxQAudioData::customEvent(event);
}
