#include "KxQClient/KxQClientFaultProducer.h"

#include "KxQDescriptiveListRequest.h"

#include "KxQClient/KxQPacketText.h"
#include "KxQRobot/KxQFaultData.h"
#include "KxQRobot/KxQFaultItem.h"

namespace
{
const char *UNIT = "KxQClient/KxQClientFaultProducer";
const char *FAULT_REQUEST = "getFaultsWithFlags";

/// Count, flag count, then per fault a kind (not used), name, two
/// descriptions and one byte per flag: byte j set sets bit j (mod 32).
bool decodeFaults(KxNetPacket *packet, const QString &, QList<KxQDescriptiveItem *> *items)
{
  const int count = packet->bufToUByte2();
  const int flagCount = packet->bufToUByte2();
  KxQPacketText text;
  for (int i = 0; i < count && packet->isValid(); ++i)
  {
    text.read(packet);
    const QString name = QString::fromUtf8(text.read(packet));
    const QString shortDescription = QString::fromUtf8(text.read(packet));
    const QString longDescription = QString::fromUtf8(text.read(packet));
    quint32 flags = 0;
    for (int j = 0; j < flagCount; ++j)
    {
      if (packet->bufToUByte() != 0)
        flags |= quint32(1) << (j % 32);
    }
    if (packet->isValid())
      items->append(new KxQFaultItem(name, shortDescription, longDescription, flags));
  }
  return packet->isValid();
}
} // namespace

KxQClientFaultProducer::KxQClientFaultProducer(KxClientBase *client)
    : myHandler(this, &KxQClientFaultProducer::handleFaultPacket),
      myRequest(new KxQDescriptiveListRequest<KxQFaultData>(this, client, FAULT_REQUEST,
                                                            "KxQClientFaultProducer", &myHandler,
                                                            "faultData", "myFaultData"))
{
}

KxQClientFaultProducer::~KxQClientFaultProducer() = default;

const char *KxQClientFaultProducer::requestName()
{
  return FAULT_REQUEST;
}

void KxQClientFaultProducer::startProduction(KxQFaultData *faultData)
{
  myRequest->start(faultData, UNIT);
}

void KxQClientFaultProducer::restartProduction()
{
  myRequest->restart(UNIT);
}

void KxQClientFaultProducer::pauseProduction()
{
  myRequest->pause(UNIT);
}

void KxQClientFaultProducer::resumeProduction()
{
  myRequest->resume(UNIT);
}

void KxQClientFaultProducer::stopProduction()
{
  myRequest->stop(UNIT);
}

void KxQClientFaultProducer::handleFaultPacket(KxNetPacket *packet)
{
  myRequest->handle(packet, &decodeFaults);
}
