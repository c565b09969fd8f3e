#include "audio/KxNetAudioClient.h"

#include <cstdarg>
#include <cstdio>

#include "base/KxLog.h"
#include "base/KxUtil.h"
#include "devices/KxSerialConnection.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

namespace
{
/// Client audio, serve audio and layer list request names by codec.
const char *const CODEC_NAMES[3][3] = {
    {"clientAudioWB", "serveAudioWB", "listAuxAudioLayersWB"},
    {"clientAudioNB", "serveAudioNB", "listAuxAudioLayersNB"},
    {"clientAudio", "serveAudio", "listAuxAudioLayers"}};
} // namespace

KxNetAudioClient::KxNetAudioClient(KxClientBase *client, KxSerialConnection *micSwitch)
    : myTalkModeCallback(nullptr), myClient(client), myMicSwitch(micSwitch), myCurrentMode(0),
      myRequestedMode(0), myCodecFormat(CODEC_UNSPECIFIED), myIsInitialized(false),
      myHaveLocalAudio(false), myHaveMixer(false), myIsSwitchHeld(false),
      myIsSwitchUnreadable(false), myIsTalkMode(false), myIsRecordLevelRequested(false),
      myIsVolumeRequested(false), myRecordLevel(-1.0f), myVolume(-1.0f), myInputMultiplier(1),
      myOutputMultiplier(1), myLastServeSequence(-1), myCycleCB(this, &KxNetAudioClient::cycle),
      myShutdownCB(this, &KxNetAudioClient::handleShutdown),
      myServeAudioCB(this, &KxNetAudioClient::handleServeAudio),
      myRecordLevelCB(this, &KxNetAudioClient::handleRecordLevel),
      myVolumeCB(this, &KxNetAudioClient::handleVolume), myIsCycleAdded(false)
{
}

KxNetAudioClient::~KxNetAudioClient()
{
  if (myClient == nullptr || !myIsInitialized)
    return;
  myClient->remServerShutdownCB(&myShutdownCB);
  myClient->remDisconnectOnErrorCB(&myShutdownCB);
  if (offers(serveAudioName()))
    myClient->remHandler(serveAudioName(), &myServeAudioCB);
  if (offers("AudioRecLev"))
    myClient->remHandler("AudioRecLev", &myRecordLevelCB);
  if (offers("AudioVol"))
    myClient->remHandler("AudioVol", &myVolumeCB);
  if (myIsCycleAdded)
    myClient->remCycleCallback(&myCycleCB);
}

void KxNetAudioClient::log(int level, const char *format, ...)
{
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  KxLog::log(static_cast<KxLog::LogLevel>(level), "%sKxNetAudioClient: %s",
             myClient != nullptr ? myClient->getLogPrefix() : "", text);
}

bool KxNetAudioClient::offers(const char *name)
{
  return myClient != nullptr && myClient->dataExists(name);
}

const char *KxNetAudioClient::clientAudioName() const
{
  return CODEC_NAMES[myCodecFormat][0];
}

const char *KxNetAudioClient::serveAudioName() const
{
  return CODEC_NAMES[myCodecFormat][1];
}

const char *KxNetAudioClient::layerListName() const
{
  return CODEC_NAMES[myCodecFormat][2];
}

void KxNetAudioClient::init()
{
  if (myClient == nullptr || !myClient->isConnected())
  {
    log(KxLog::Terse, "Error: Cannot initialize until connected to server.");
    return;
  }
  if (myIsInitialized)
    return;
  myClient->addServerShutdownCB(&myShutdownCB, KxClientBase::CB_POSITION_LAST);
  myClient->addDisconnectOnErrorCB(&myShutdownCB, KxClientBase::CB_POSITION_LAST);
  int format = -1;
  for (int codec = CODEC_SPEEX_WB; codec <= CODEC_UNSPECIFIED && format < 0; ++codec)
    for (const char *name : CODEC_NAMES[codec])
      if (offers(name))
        format = codec;
  static const char *const NOTES[] = {
      "Using Speex Wideband (WB) Codec since server supports it.",
      "Using Speex Narrowband (NB) Codec.",
      "Using Speex codec with unspecified format. This is deprecated, please consider upgrading "
      "the server."};
  if (format < 0)
  {
    format = CODEC_UNSPECIFIED;
    KxLog::log(KxLog::Normal, "Warning: Server does not seem to support a usable set of "
                              "KxNetAudio 2-way audio requests.");
  }
  else
    KxLog::log(KxLog::Normal, "%s", NOTES[format]);
  myCodecFormat = format;
  myIsInitialized = true;
  if (offers(serveAudioName()))
    myClient->addHandler(serveAudioName(), &myServeAudioCB);
  if (offers("AudioRecLev"))
    myClient->addHandler("AudioRecLev", &myRecordLevelCB);
  if (offers("AudioVol"))
    myClient->addHandler("AudioVol", &myVolumeCB);
  myClient->addCycleCallback(&myCycleCB);
  myIsCycleAdded = true;
}

bool KxNetAudioClient::initLocalAudio()
{
  // No local devices in this library: nothing can be opened.
  myHaveLocalAudio = false;
  myHaveMixer = false;
  return false;
}

bool KxNetAudioClient::canSendAudio()
{
  return myIsInitialized && offers(clientAudioName());
}

bool KxNetAudioClient::canReceiveAudio()
{
  return myIsInitialized && offers(serveAudioName());
}

bool KxNetAudioClient::canListAuxAudioLayers()
{
  return myIsInitialized && offers(layerListName());
}

bool KxNetAudioClient::canSetRecordLevel()
{
  return offers("setAudioRecLev");
}

bool KxNetAudioClient::canSetVolume()
{
  return offers("setAudioVol");
}

float KxNetAudioClient::requestLevel(const char *name, int intervalMs,
                                     std::atomic<bool> *isRequested, std::atomic<float> *level)
{
  if (!*isRequested && offers(name))
  {
    *isRequested = true;
    if (std::string(name) == "AudioVol")
      log(KxLog::Verbose, "requesting AudioVol every %d seconds.", intervalMs / 1000);
    myClient->request(name, intervalMs);
  }
  return *level;
}

float KxNetAudioClient::getVolume(int intervalMs)
{
  return requestLevel("AudioVol", intervalMs, &myIsVolumeRequested, &myVolume);
}

float KxNetAudioClient::getRecordLevel(int intervalMs)
{
  return requestLevel("AudioRecLev", intervalMs, &myIsRecordLevelRequested, &myRecordLevel);
}

void KxNetAudioClient::sendLevel(const char *setName, const char *getName, float level)
{
  KxNetPacket packet;
  packet.byte4ToBuf(static_cast<int32_t>(level * 100));
  myClient->requestOnce(setName, &packet);
  myClient->requestOnce(getName);
}

void KxNetAudioClient::setVolume(float volume)
{
  if (!canSetVolume())
  {
    log(KxLog::Terse, "Warning: cannot set volume , since the server does not support it.");
    return;
  }
  sendLevel("setAudioVol", "AudioVol", volume);
}

void KxNetAudioClient::setRecordLevel(float level)
{
  if (!canSetRecordLevel())
  {
    KxLog::log(KxLog::Terse, "KxnetAudioClient: Warning: cannot set record level, since the "
                             "server does not support it.");
    return;
  }
  sendLevel("setAudioRecLev", "AudioRecLev", level);
}

void KxNetAudioClient::setInputMultiplier(float multiplier)
{
  if (!myIsInitialized)
    return;
  myInputMultiplier = multiplier;
  log(KxLog::Verbose, "Setting input signal multiplier to %f.", double(multiplier));
}

void KxNetAudioClient::setOutputMultiplier(float multiplier)
{
  if (!myIsInitialized)
    return;
  myOutputMultiplier = multiplier;
  log(KxLog::Verbose, "Setting output signal multiplier to %f.", double(multiplier));
}

float KxNetAudioClient::getLocalVolume()
{
  return -1.0f;
}

float KxNetAudioClient::getLocalRecordLevel()
{
  return -1.0f;
}

void KxNetAudioClient::setLocalVolume(float)
{
}

void KxNetAudioClient::setLocalRecordLevel(float)
{
}

void KxNetAudioClient::setRequestedMode(int mode)
{
  myRequestedMode = mode;
  if (!myIsTalkMode)
    myCurrentMode = mode;
}

void KxNetAudioClient::startReceivingAudio()
{
  if (!canReceiveAudio())
  {
    KxLog::log(KxLog::Terse,
               "Warning, cannot start receiving audio, since the server cannot serve audio.");
    return;
  }
  if ((myCurrentMode & MODE_RECEIVING) == 0)
    setRequestedMode((myRequestedMode & MODE_SENDING) | MODE_RECEIVING);
  myClient->request(serveAudioName(), RECEIVE_INTERVAL);
}

void KxNetAudioClient::stopReceivingAudio()
{
  if (offers(serveAudioName()))
    myClient->requestStop(serveAudioName());
  else
    KxLog::log(KxLog::Terse, "Warning, cannot stop receiving audio, since the server cannot "
                             "serve audio anyway.");
  setRequestedMode(myRequestedMode & ~MODE_RECEIVING);
}

void KxNetAudioClient::startSendingAudio()
{
  if (!myIsInitialized || (myCurrentMode & MODE_SENDING) != 0)
    return;
  setRequestedMode((myRequestedMode & MODE_RECEIVING) | MODE_SENDING);
}

void KxNetAudioClient::stopSendingAudio()
{
  if (!myIsInitialized || (myCurrentMode & MODE_SENDING) == 0)
    return;
  setRequestedMode(myRequestedMode & ~MODE_SENDING);
  if (canSendAudio())
    myClient->requestOnce("endClientAudio");
  else
    KxLog::log(KxLog::Terse,
               "Warning, cannot stop sending audio, since the server cannot play audio anyway.");
}

void KxNetAudioClient::addVolumeCallback(KxFunctor1<float> *functor)
{
  myVolumeCallbacks.add(functor);
}

void KxNetAudioClient::addRecordLevelCallback(KxFunctor1<float> *functor)
{
  myRecordLevelCallbacks.add(functor);
}

void KxNetAudioClient::remVolumeCallback(KxFunctor1<float> *functor)
{
  myVolumeCallbacks.remove(functor);
}

void KxNetAudioClient::remRecordLevelCallback(KxFunctor1<float> *functor)
{
  myRecordLevelCallbacks.remove(functor);
}

void KxNetAudioClient::handleLevel(KxNetPacket *packet, std::atomic<float> *level,
                                   KxFunctorList<KxFunctor1<float>> *callbacks)
{
  const int32_t percent = packet->bufToByte4();
  if (!packet->isValid())
    return;
  const float value = static_cast<float>(percent / 100.0);
  if (value == level->load())
    return;
  callbacks->invoke(value);
  *level = value;
}

void KxNetAudioClient::handleVolume(KxNetPacket *packet)
{
  handleLevel(packet, &myVolume, &myVolumeCallbacks);
}

void KxNetAudioClient::handleRecordLevel(KxNetPacket *packet)
{
  handleLevel(packet, &myRecordLevel, &myRecordLevelCallbacks);
}

void KxNetAudioClient::handleServeAudio(KxNetPacket *packet)
{
  if ((myCurrentMode & MODE_RECEIVING) == 0)
  {
    KxLog::log(KxLog::Normal,
               "Internal Warning: not in receive mode, ignoring a server audio packet.");
    return;
  }
  // Each frame is checked against what the packet holds; with no playback
  // device here the frames are dropped.
  char frame[MAX_FRAME_LENGTH];
  const int count = packet->bufToUByte();
  for (int i = 0; i < count && packet->isValid(); ++i)
  {
    int length = packet->bufToByte4();
    if (length > MAX_FRAME_LENGTH)
    {
      log(KxLog::Normal,
          "Internal Warning: frame length from serveAudio packet too large! (%d), limiting to "
          "maximum (%d)-- audio output may be corrupted.",
          length, int(MAX_FRAME_LENGTH));
      length = MAX_FRAME_LENGTH;
    }
    if (length > 0)
      packet->bufToData(frame, length);
  }
  if (!packet->isValid())
  {
    log(KxLog::Normal, "serve audio packet shorter than its %d frames; dropped", count);
    return;
  }
  if (packet->getDataReadLength() < packet->getDataLength())
  {
    const int sequence = packet->bufToUByte();
    if (myLastServeSequence >= 0 && sequence != (myLastServeSequence + 1) % 256)
      log(KxLog::Terse,
          "Warning: recieved out-of order audio packet from server (last packet was #%d, but "
          "recieved packet #%d)",
          myLastServeSequence, sequence);
    myLastServeSequence = sequence;
  }
}

bool KxNetAudioClient::readMicrophoneSwitch(bool *isPressed)
{
  bool ok = false;
  *isPressed = myMicSwitch->readCarrierDetect(&ok);
  return ok;
}

void KxNetAudioClient::cycle()
{
  if (myMicSwitch == nullptr || myIsSwitchUnreadable)
    return;
  bool isPressed = false;
  if (!readMicrophoneSwitch(&isPressed))
  {
    // Said once: a port that cannot report its lines never will.
    log(KxLog::Normal, "the microphone switch cannot be read on port %s; it is not used",
        myMicSwitch->getPortName());
    myIsSwitchUnreadable = true;
    return;
  }
  if (!myIsSwitchHeld && isPressed)
  {
    KxLog::log(KxLog::Normal, "Mic switch pressed, entering talk mode...");
    myIsSwitchHeld = true;
    enterTalkMode();
  }
  else if (myIsSwitchHeld && !isPressed)
  {
    KxLog::log(KxLog::Normal, "Mic switch released, leaving talk mode...");
    myIsSwitchHeld = false;
    KxUtil::sleepMilliseconds(SWITCH_RELEASE_MSEC);
    leaveTalkMode();
  }
}

void KxNetAudioClient::enterTalkMode()
{
  if (myIsTalkMode)
    return;
  const int mode = myCurrentMode;
  if ((mode & MODE_RECEIVING) != 0)
    stopReceivingAudio();
  if ((mode & MODE_SENDING) == 0 && (myCurrentMode & MODE_SENDING) == 0)
    startSendingAudio();
  myRequestedMode = mode;
  myIsTalkMode = true;
  if (myTalkModeCallback != nullptr)
    myTalkModeCallback->invoke(true);
}

void KxNetAudioClient::leaveTalkMode()
{
  if (!myIsTalkMode)
    return;
  const int mode = myRequestedMode;
  if ((mode & MODE_SENDING) == 0)
    stopSendingAudio();
  if ((mode & MODE_RECEIVING) != 0)
    startReceivingAudio();
  myRequestedMode = mode;
  myCurrentMode = mode;
  myIsTalkMode = false;
  if (myTalkModeCallback != nullptr)
    myTalkModeCallback->invoke(false);
}

void KxNetAudioClient::handleShutdown()
{
  KxLog::log(KxLog::Normal, "Server disconnected!  Stopping audio I/O...");
  myCurrentMode = 0;
  KxLog::log(KxLog::Normal, "Done stopping audio I/O.");
}
