#include "KxQRobot/KxQPacketEvent.h"

#include "net/KxNetPacket.h"

#include <algorithm>

namespace
{
KxNetPacket *copyPacket(const KxNetPacket *source)
{
  if (source == nullptr)
    return nullptr;
  // Room for the whole packet; the buffer size field cannot exceed 16 bits.
  const unsigned int wanted = static_cast<unsigned int>(source->getLength()) + 10u;
  KxNetPacket *copy = new KxNetPacket(static_cast<uint16_t>(std::min(wanted, 65535u)));
  copy->duplicatePacket(source);
  return copy;
}
} // namespace

KxQPacketEvent::KxQPacketEvent(int eventId, const KxNetPacket *packet)
    : KxQPacketEvent(EVENT_TYPE, eventId, packet)
{
}

KxQPacketEvent::KxQPacketEvent(int type, int eventId, const KxNetPacket *packet)
    : KxQCustomEvent(type), myEventId(eventId), myPacket(copyPacket(packet))
{
}

KxQPacketEvent::~KxQPacketEvent()
{
  delete myPacket;
  myPacket = nullptr;
}

int KxQPacketEvent::eventId() const
{
  return myEventId;
}

KxNetPacket *KxQPacketEvent::packet() const
{
  return myPacket;
}

KxQItemPacketEvent::KxQItemPacketEvent(int eventId, const KxNetPacket *packet)
    : KxQPacketEvent(EVENT_TYPE, eventId, packet)
{
}

KxQItemPacketEvent::~KxQItemPacketEvent() = default;
