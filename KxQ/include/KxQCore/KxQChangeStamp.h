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

  /// While one is alive on a thread, that thread's changes leave the count
  /// alone: for objects made to stand for what readers were already told
  /// (a task's rows made when first asked for), so that nothing read
  /// before has to be read again.
  class Quiet
  {
  public:
    Quiet();
    ~Quiet();
    Quiet(const Quiet &) = delete;
    Quiet &operator=(const Quiet &) = delete;
  };
};

#endif // KXQCHANGESTAMP_H
