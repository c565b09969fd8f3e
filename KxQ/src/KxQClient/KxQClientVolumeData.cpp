#include "KxQClient/KxQClientVolumeData.h"

#include "KxQCore/KxQCustomEvent.h"
#include "KxQCore/KxQGlobal.h"

#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <QCoreApplication>
#include <QtDebug>

namespace
{
const char *UNIT = "KxQClient/KxQClientVolumeData";
}

KxQClientVolumeData::KxQClientVolumeData(int robotId, KxClientBase *client, QObject *parent)
    : KxQDataSubject(parent), myRobotId(robotId), myClient(client), myVolume(-1.0f),
      myIsRequested(false), myIsHandlerAdded(false),
      myVolumeHandler(this, &KxQClientVolumeData::handleVolumePacket)
{
  if (!KXQ_ASSERT_TEXT(client != nullptr, "clientBase", UNIT))
    return;
  if (!client->isConnected())
  {
    qDebug("KxQClientVolumeData::Constructor error cannot initialize until connected to server.");
    return;
  }
  if (client->dataExists("AudioVol"))
    myIsHandlerAdded = client->addHandler("AudioVol", &myVolumeHandler);
}

KxQClientVolumeData::~KxQClientVolumeData()
{
  if (myIsHandlerAdded)
    myClient->remHandler("AudioVol", &myVolumeHandler);
}

int KxQClientVolumeData::robotId() const
{
  return myRobotId;
}

bool KxQClientVolumeData::canSetServerVolume()
{
  return myClient != nullptr && myClient->dataExists("setAudioVol");
}

float KxQClientVolumeData::serverVolume(int interval)
{
  if (!myIsRequested && myClient != nullptr && myClient->dataExists("AudioVol"))
  {
    myIsRequested = true;
    myClient->request("AudioVol", interval);
  }
  return myVolume;
}

void KxQClientVolumeData::setServerVolume(float volume)
{
  if (!canSetServerVolume())
  {
    qDebug("KxQClientVolumeData::setServerVolume Warning: cannot set volume, since the server "
           "does not support it.");
    return;
  }
  KxNetPacket packet;
  packet.byte4ToBuf(static_cast<int32_t>(volume * 100));
  myClient->requestOnce("setAudioVol", &packet);
  myClient->requestOnce("AudioVol");
}

void KxQClientVolumeData::handleVolumePacket(KxNetPacket *packet)
{
  if (packet == nullptr)
    return;
  const int32_t percent = packet->bufToByte4();
  if (!packet->isValid())
    return;
  const float volume = static_cast<float>(percent / 100.0);
  if (volume == myVolume.load())
    return;
  myVolume = volume;
  QCoreApplication::postEvent(this, new KxQCustomEvent(VOLUME_CHANGED_EVENT));
}

void KxQClientVolumeData::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "event != NULL", UNIT))
    return;
  if (int(event->type()) == VOLUME_CHANGED_EVENT)
  {
    qDebug("KxQClientVolumeData::customEvent fire subjectChanged signal");
    emit subjectChanged();
    return;
  }
  KxQDataSubject::customEvent(event);
}
