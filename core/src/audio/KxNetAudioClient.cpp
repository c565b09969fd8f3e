#include "audio/KxNetAudioClient.h"

#include <cstdarg>
#include <cstdio>

#include "audio/KxNetAudioIO.h"
#include "base/KxLog.h"
#include "devices/KxSerialConnection.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

namespace
{
/// Client audio, serve audio and layer list request names by codec.
const char *const CODEC_NAMES[3][3] = {{"clientAudioWB", "serveAudioWB", "listAuxAudioLayersWB"},
                                       {"clientAudioNB", "serveAudioNB", "listAuxAudioLayersNB"},
                                       {"clientAudio", "serveAudio", "listAuxAudioLayers"}};
} // namespace

KxNetAudioClient::KxNetAudioClient(KxClientBase *client, KxSerialConnection *micSwitch)
    : myTalkModeCallback(nullptr), myClient(client), myMicSwitch(micSwitch), myCurrentMode(0),
      myRequestedMode(0), myCodecFormat(CODEC_UNSPECIFIED), myIsInitialized(false),
      myHaveLocalAudio(false), myHaveMixer(false), myIsSwitchHeld(false), myIsReleasePending(false),
      myIsSwitchUnreadable(false), myIsTalkMode(false), myIsRecordLevelRequested(false),
      myIsVolumeRequested(false), myRecordLevel(-1.0f), myVolume(-1.0f), myLastServeSequence(-1),
      myLastLayerSequence(-1), myCycleCB(this, &KxNetAudioClient::cycle),
      myShutdownCB(this, &KxNetAudioClient::handleShutdown),
      myServeAudioCB(this, &KxNetAudioClient::handleServeAudio),
      myRecordLevelCB(this, &KxNetAudioClient::handleRecordLevel),
      myVolumeCB(this, &KxNetAudioClient::handleVolume),
      myLayerListCB(this, &KxNetAudioClient::handleLayerList),
      myAuxAudioCB(this, &KxNetAudioClient::handleAuxAudio), myIsCycleAdded(false)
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
  if (offers(layerListName()))
    myClient->remHandler(layerListName(), &myLayerListCB);
  for (uint16_t layer : myRequestedLayers)
    myClient->remHandler(myAudioIO->makeServeAuxRequestName(layer).c_str(), &myAuxAudioCB);
  if (myIsCycleAdded)
    myClient->remCycleCallback(&myCycleCB);
  myAudioIO.reset();
}

KxNetAudioIO *KxNetAudioClient::createAudioIO(int codecFormat, int capacity)
{
  return new KxNetAudioIO(codecFormat, capacity);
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
  myAudioIO.reset(createAudioIO(format, 300));
  myIsInitialized = true;
  if (offers(serveAudioName()))
    myClient->addHandler(serveAudioName(), &myServeAudioCB);
  if (offers("AudioRecLev"))
    myClient->addHandler("AudioRecLev", &myRecordLevelCB);
  if (offers("AudioVol"))
    myClient->addHandler("AudioVol", &myVolumeCB);
  if (offers(layerListName()))
  {
    log(KxLog::Normal, "getting list of auxilliary layers (%s)", layerListName());
    myClient->addHandler(layerListName(), &myLayerListCB);
    myClient->request(layerListName(), -1);
  }
  myClient->addCycleCallback(&myCycleCB);
  myIsCycleAdded = true;
}

bool KxNetAudioClient::initLocalAudio()
{
  myHaveLocalAudio = myAudioIO != nullptr && myAudioIO->initialize();
  myHaveMixer = myHaveLocalAudio && myAudioIO->openMixer();
  return myHaveLocalAudio;
}

bool KxNetAudioClient::canSendAudio()
{
  return myAudioIO != nullptr && offers(clientAudioName());
}

bool KxNetAudioClient::canReceiveAudio()
{
  return myAudioIO != nullptr && offers(serveAudioName());
}

bool KxNetAudioClient::canListAuxAudioLayers()
{
  return myAudioIO != nullptr && offers(layerListName());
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
  if (myAudioIO == nullptr)
    return;
  myAudioIO->setInputMultiplier(multiplier);
  log(KxLog::Verbose, "Setting input signal multiplier to %f.", double(multiplier));
}

void KxNetAudioClient::setOutputMultiplier(float multiplier)
{
  if (myAudioIO == nullptr)
    return;
  myAudioIO->setOutputMultiplier(multiplier);
  log(KxLog::Verbose, "Setting output signal multiplier to %f.", double(multiplier));
}

float KxNetAudioClient::getLocalVolume()
{
  return myHaveMixer ? myAudioIO->getOutputVolume() : -1.0f;
}

float KxNetAudioClient::getLocalRecordLevel()
{
  return myHaveMixer ? myAudioIO->getInputLevel() : -1.0f;
}

void KxNetAudioClient::setLocalVolume(float volume)
{
  if (myHaveMixer)
    myAudioIO->setOutputVolume(volume);
}

void KxNetAudioClient::setLocalRecordLevel(float level)
{
  if (myHaveMixer)
    myAudioIO->setInputLevel(level);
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
  {
    setRequestedMode((myRequestedMode & MODE_SENDING) | MODE_RECEIVING);
    myAudioIO->startOutput();
  }
  myClient->request(serveAudioName(), RECEIVE_INTERVAL);
}

void KxNetAudioClient::stopReceivingAudio()
{
  if (offers(serveAudioName()))
    myClient->requestStop(serveAudioName());
  else
    KxLog::log(KxLog::Terse, "Warning, cannot stop receiving audio, since the server cannot "
                             "serve audio anyway.");
  if (myAudioIO != nullptr)
  {
    if ((myCurrentMode & MODE_RECEIVING) != 0 && !myAudioIO->stopPlayback())
      KxLog::log(KxLog::Terse, "Warning: error stopping and closing audio playback.");
    myAudioIO->clearOutputQueue();
  }
  setRequestedMode(myRequestedMode & ~MODE_RECEIVING);
}

void KxNetAudioClient::startSendingAudio()
{
  if (myAudioIO == nullptr || (myCurrentMode & MODE_SENDING) != 0)
    return;
  setRequestedMode((myRequestedMode & MODE_RECEIVING) | MODE_SENDING);
  myAudioIO->startInput();
}

void KxNetAudioClient::stopSendingAudio()
{
  if (myAudioIO == nullptr || (myCurrentMode & MODE_SENDING) == 0)
    return;
  setRequestedMode(myRequestedMode & ~MODE_SENDING);
  myAudioIO->stopInput();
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

bool KxNetAudioClient::checkFrames(KxNetPacket *packet, int count, const char *what)
{
  const uint16_t start = packet->getReadLength();
  char skipped[MAX_FRAME_LENGTH];
  bool isGood = true;
  for (int i = 0; i < count && isGood; ++i)
  {
    const int32_t length = packet->bufToByte4();
    if (!packet->isValid())
      break;
    if (length < 0 || length > MAX_FRAME_LENGTH)
    {
      // Reading on would take the rest of this frame as the next one.
      log(KxLog::Normal,
          "frame length from %s packet out of range (%d, maximum %d); packet "
          "dropped",
          what, int(length), int(MAX_FRAME_LENGTH));
      isGood = false;
    }
    else if (length > 0)
      packet->bufToData(skipped, length);
  }
  if (isGood && !packet->isValid())
  {
    log(KxLog::Normal, "%s packet shorter than its %d frames; dropped", what, count);
    isGood = false;
  }
  packet->resetValid();
  packet->setReadIndex(start);
  return isGood;
}

void KxNetAudioClient::decodeFrames(KxNetPacket *packet, int count, int layer)
{
  unsigned char frame[MAX_FRAME_LENGTH];
  for (int i = 0; i < count; ++i)
  {
    const int32_t length = packet->bufToByte4();
    if (length > 0)
      packet->bufToData(reinterpret_cast<char *>(frame), length);
    if (layer < 0)
      myAudioIO->decodeMainFrame(length > 0 ? frame : nullptr, length);
    else
      myAudioIO->decodeAuxFrame(frame, length, uint16_t(layer));
  }
}

void KxNetAudioClient::checkSequence(KxNetPacket *packet, int *lastSequence, bool isLayer)
{
  if (packet->getDataReadLength() >= packet->getDataLength())
    return;
  const int sequence = packet->bufToUByte();
  if (*lastSequence >= 0 && sequence != (*lastSequence + 1) % 256)
  {
    if (isLayer)
      log(KxLog::Terse,
          "Warning: recieved out of order aux. sound packet from server (last packet was #%d, "
          "but recieved packet #%d)",
          *lastSequence, sequence);
    else
      log(KxLog::Terse,
          "Warning: recieved out-of order audio packet from server (last packet was #%d, but "
          "recieved packet #%d)",
          *lastSequence, sequence);
  }
  *lastSequence = sequence;
}

void KxNetAudioClient::handleServeAudio(KxNetPacket *packet)
{
  if ((myCurrentMode & MODE_RECEIVING) == 0)
  {
    KxLog::log(KxLog::Normal,
               "Internal Warning: not in receive mode, ignoring a server audio packet.");
    return;
  }
  if (myAudioIO == nullptr)
    return;
  const int count = packet->bufToUByte();
  if (!packet->isValid() || !checkFrames(packet, count, "serveAudio"))
    return;
  decodeFrames(packet, count, -1);
  checkSequence(packet, &myLastServeSequence, false);
}

void KxNetAudioClient::handleLayerList(KxNetPacket *packet)
{
  if (myAudioIO == nullptr)
    return;
  const int count = packet->bufToUByte2();
  if (!packet->isValid())
    return;
  log(KxLog::Normal, "Server has %d auxilliary sound layers.", count);
  char name[64];
  for (int i = 0; i < count; ++i)
  {
    const uint16_t layer = packet->bufToUByte2();
    packet->bufToStr(name, sizeof(name));
    if (!packet->isValid())
    {
      log(KxLog::Normal, "layer list shorter than its %d layers; the rest is ignored", count);
      return;
    }
    log(KxLog::Normal, "\tLayer %d: \"%s\".", int(layer), name);
    if (myRequestedLayers.count(layer) != 0)
      continue;
    log(KxLog::Normal, "\t\t->Requesting layer %d.", int(layer));
    myRequestedLayers.insert(layer);
    const std::string layerName = myAudioIO->makeServeAuxRequestName(layer);
    myClient->addHandler(layerName.c_str(), &myAuxAudioCB);
    myClient->request(layerName.c_str(), -1);
  }
}

void KxNetAudioClient::handleAuxAudio(KxNetPacket *packet)
{
  if (myAudioIO == nullptr)
    return;
  char name[64];
  const uint16_t layer = packet->bufToUByte2();
  packet->bufToStr(name, sizeof(name));
  const int count = packet->bufToUByte();
  if (!packet->isValid())
    return;
  if (myRequestedLayers.count(layer) == 0)
  {
    log(KxLog::Normal, "frames of auxiliary layer %d, which was never requested; dropped",
        int(layer));
    return;
  }
  if (count == 0 && (myCurrentMode & MODE_RECEIVING) == 0)
  {
    myActiveLayers.erase(layer);
    if (myActiveLayers.empty())
    {
      KxLog::log(KxLog::Normal,
                 "not listening, and all aux channels are now idle. Stopping playback.");
      myAudioIO->stopPlaybackAfterPending();
    }
    checkSequence(packet, &myLastLayerSequence, true);
    return;
  }
  if (!checkFrames(packet, count, "serveAudioAux"))
    return;
  myActiveLayers.insert(layer);
  myAudioIO->startOutput();
  decodeFrames(packet, count, layer);
  checkSequence(packet, &myLastLayerSequence, true);
}

bool KxNetAudioClient::readMicrophoneSwitch(bool *isPressed)
{
  bool ok = false;
  *isPressed = myMicSwitch->readCarrierDetect(&ok);
  return ok;
}

void KxNetAudioClient::cycle()
{
  if (myMicSwitch != nullptr && !myIsSwitchUnreadable)
  {
    bool isPressed = false;
    if (!readMicrophoneSwitch(&isPressed))
    {
      // Said once: a port that cannot report its lines never will.
      log(KxLog::Normal, "the microphone switch cannot be read on port %s; it is not used",
          myMicSwitch->getPortName());
      myIsSwitchUnreadable = true;
    }
    else if (!myIsSwitchHeld && isPressed)
    {
      KxLog::log(KxLog::Normal, "Mic switch pressed, entering talk mode...");
      myIsSwitchHeld = true;
      if (myIsReleasePending)
        myIsReleasePending = false; // pressed again before talk mode ended
      else
        enterTalkMode();
      return;
    }
    else if (myIsSwitchHeld && !isPressed)
    {
      // Talk mode ends a little later; this thread serves every robot, so
      // the wait is counted over the cycles, not slept.
      KxLog::log(KxLog::Normal, "Mic switch released, leaving talk mode...");
      myIsSwitchHeld = false;
      myIsReleasePending = true;
      myReleaseTime.setToNow();
      return;
    }
    else if (myIsReleasePending && myReleaseTime.elapsedMsec() >= SWITCH_RELEASE_MSEC)
    {
      myIsReleasePending = false;
      leaveTalkMode();
      return;
    }
  }
  if (myAudioIO == nullptr || (myCurrentMode & MODE_SENDING) == 0)
    return;
  unsigned char frames[MAX_PACKET_FRAMES][MAX_FRAME_LENGTH];
  int lengths[MAX_PACKET_FRAMES];
  int count = 0;
  while (count < MAX_PACKET_FRAMES && myAudioIO->getInputQueueCount() > 0)
  {
    const int length = myAudioIO->popEncodedInputFrame(frames[count], MAX_FRAME_LENGTH);
    if (length < 0)
      break;
    lengths[count++] = length;
  }
  if (count == 0)
    return;
  KxNetPacket packet;
  packet.uByteToBuf(uint8_t(count));
  for (int i = 0; i < count; ++i)
  {
    packet.byte4ToBuf(lengths[i]);
    packet.dataToBuf(frames[i], lengths[i]);
  }
  myClient->requestOnce(clientAudioName(), &packet, true);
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
  if (myAudioIO != nullptr)
  {
    myAudioIO->stopPlaybackAfterPending();
    myAudioIO->stopInput();
  }
  myCurrentMode = 0;
  KxLog::log(KxLog::Normal, "Done stopping audio I/O.");
}
