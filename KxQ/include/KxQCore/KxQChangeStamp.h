#ifndef KXQCHANGESTAMP_H
#define KXQCHANGESTAMP_H

#include <QtGlobal>

/// A count that goes up at every change a data subject posts, as a subject
/// goes, and as a task list's rows or a task's children change: what was
/// read from the subjects at one count still holds while the count stays.
class KxQChangeStamp
{
public:
  static quint64 current();
  static void bump();
};

#endif // KXQCHANGESTAMP_H
