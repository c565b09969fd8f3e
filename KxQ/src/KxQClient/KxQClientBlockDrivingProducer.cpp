#include "KxQClient/KxQClientBlockDrivingProducer.h"

#include "KxQDescriptiveListRequest.h"

#include "KxQClient/KxQPacketText.h"
#include "KxQRobot/KxQBlockDrivingData.h"
#include "KxQRobot/KxQBlockDrivingItem.h"

#include <QtDebug>

namespace
{
const char *UNIT = "KxQClient/KxQClientBlockDrivingProducer";
const char *REQUEST = "getBlockDriving";

/// Count, then per cause a name, two descriptions and a 16-bit flags word.
bool decodeCauses(KxNetPacket *packet, const QString &prefix, QList<KxQDescriptiveItem *> *items)
{
  const QByteArray start = prefix.toUtf8();
  const int count = packet->bufToUByte2();
  qDebug("%s handleBlockDrivingPacket count = %d", start.constData(), count);
  KxQPacketText text;
  for (int i = 0; i < count && packet->isValid(); ++i)
  {
    const QString name = QString::fromUtf8(text.read(packet));
    const QString shortDescription = QString::fromUtf8(text.read(packet));
    const QString longDescription = QString::fromUtf8(text.read(packet));
    const quint32 flags = packet->bufToUByte2();
    if (!packet->isValid())
      break;
    qDebug("%s handleBlockDrivingPacket() creating item name: %s shortDescription: %s",
           start.constData(), name.toUtf8().constData(), shortDescription.toUtf8().constData());
    items->append(new KxQBlockDrivingItem(name, shortDescription, longDescription, flags));
  }
  return packet->isValid();
}
} // namespace

KxQClientBlockDrivingProducer::KxQClientBlockDrivingProducer(KxClientBase *client)
    : myHandler(this, &KxQClientBlockDrivingProducer::handleBlockDrivingPacket),
      myRequest(new KxQDescriptiveListRequest<KxQBlockDrivingData>(
          this, client, REQUEST, "KxQClientBlockDrivingProducer", &myHandler, "blockDrivingData",
          "myBlockDrivingData"))
{
}

KxQClientBlockDrivingProducer::~KxQClientBlockDrivingProducer() = default;

const char *KxQClientBlockDrivingProducer::requestName()
{
  return REQUEST;
}

void KxQClientBlockDrivingProducer::startProduction(KxQBlockDrivingData *blockDrivingData)
{
  myRequest->start(blockDrivingData, UNIT);
}

void KxQClientBlockDrivingProducer::restartProduction()
{
  myRequest->restart(UNIT);
}

void KxQClientBlockDrivingProducer::pauseProduction()
{
  myRequest->pause(UNIT);
}

void KxQClientBlockDrivingProducer::resumeProduction()
{
  myRequest->resume(UNIT);
}

void KxQClientBlockDrivingProducer::stopProduction()
{
  myRequest->stop(UNIT);
}

void KxQClientBlockDrivingProducer::handleBlockDrivingPacket(KxNetPacket *packet)
{
  myRequest->handle(packet, &decodeCauses);
}
