#ifndef KXQPACKETEVENT_H
#define KXQPACKETEVENT_H

#include "KxQCore/KxQCustomEvent.h"

class KxNetPacket;

/// Carries an id and its own copy of a received packet from the connection's
/// thread to an object on the GUI thread.
class KxQPacketEvent : public KxQCustomEvent
{
public:
  enum
  {
    EVENT_TYPE = 2634
  };

  KxQPacketEvent(int eventId, const KxNetPacket *packet);
  ~KxQPacketEvent() override;

  KxQPacketEvent(const KxQPacketEvent &) = delete;
  KxQPacketEvent &operator=(const KxQPacketEvent &) = delete;

  int eventId() const;
  /// The copy, owned by the event; null when made without a packet.
  KxNetPacket *packet() const;

protected:
  KxQPacketEvent(int type, int eventId, const KxNetPacket *packet);

private:
  int myEventId;
  KxNetPacket *myPacket;
};

/// The same contents under its own event type, for item packets.
class KxQItemPacketEvent : public KxQPacketEvent
{
public:
  enum
  {
    EVENT_TYPE = 2901
  };

  KxQItemPacketEvent(int eventId, const KxNetPacket *packet);
  ~KxQItemPacketEvent() override;
};

#endif // KXQPACKETEVENT_H
