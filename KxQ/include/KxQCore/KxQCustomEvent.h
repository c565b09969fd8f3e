#ifndef KXQCUSTOMEVENT_H
#define KXQCUSTOMEVENT_H

#include <QEvent>

/// Base of the events that worker threads post to objects on the GUI thread.
class KxQCustomEvent : public QEvent
{
public:
  /// A type outside 1000..65535 is logged at debug level.
  explicit KxQCustomEvent(int type);
  ~KxQCustomEvent() override;
};

#endif // KXQCUSTOMEVENT_H
