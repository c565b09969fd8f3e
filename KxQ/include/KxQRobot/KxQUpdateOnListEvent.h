#ifndef KXQUPDATEONLISTEVENT_H
#define KXQUPDATEONLISTEVENT_H

#include "KxQCore/KxQCustomEvent.h"

#include <QList>

/// A new list of digital input or output states for the GUI thread.
class KxQUpdateOnListEvent : public KxQCustomEvent
{
public:
  enum
  {
    EVENT_TYPE = 17741
  };

  explicit KxQUpdateOnListEvent(const QList<bool> &states);
  ~KxQUpdateOnListEvent() override;

  QList<bool> myStates;
};

#endif // KXQUPDATEONLISTEVENT_H
