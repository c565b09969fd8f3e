#include "KxQGui/KxQCloseMessageEvent.h"

KxQCloseMessageEvent::KxQCloseMessageEvent(int id, const QString &reason)
    : KxQCustomEvent(EVENT_TYPE), myId(id), myReason(reason.isNull() ? QString("") : reason)
{
}

KxQCloseMessageEvent::~KxQCloseMessageEvent() = default;
