#ifndef KXQUPDATENAMELISTEVENT_H
#define KXQUPDATENAMELISTEVENT_H

#include "KxQCore/KxQCustomEvent.h"

#include <QStringList>

/// A new list of digital input or output names for the GUI thread.
class KxQUpdateNameListEvent : public KxQCustomEvent
{
public:
  enum
  {
    EVENT_TYPE = 17740
  };

  explicit KxQUpdateNameListEvent(const QStringList &names);
  ~KxQUpdateNameListEvent() override;

  QStringList myNames;
};

#endif // KXQUPDATENAMELISTEVENT_H
