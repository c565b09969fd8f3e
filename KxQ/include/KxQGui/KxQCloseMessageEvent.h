#ifndef KXQCLOSEMESSAGEEVENT_H
#define KXQCLOSEMESSAGEEVENT_H

#include "KxQCore/KxQCustomEvent.h"

#include <QString>

/// Asks a message manager, in its own thread, to close a message.
class KxQCloseMessageEvent : public KxQCustomEvent
{
public:
  enum
  {
    EVENT_TYPE = 1313
  };

  KxQCloseMessageEvent(int id, const QString &reason);
  ~KxQCloseMessageEvent() override;

  int myId;
  QString myReason;
};

#endif // KXQCLOSEMESSAGEEVENT_H
