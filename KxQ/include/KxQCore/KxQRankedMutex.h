#ifndef KXQRANKEDMUTEX_H
#define KXQRANKEDMUTEX_H

#include <QMutex>
#include <qnamespace.h>

#include <atomic>

/// A recursive mutex that ranks above the lock the data subjects share: a
/// map's lock and its type registry's are taken before any subject's.
/// Taking it first while holding only the subjects' lock could deadlock
/// against a thread that holds it and waits for a subject; that is reported
/// as an assertion and the lock is taken all the same.
class KxQRankedMutex : public QMutex
{
public:
  /// unit names the owner in the assertion text.
  explicit KxQRankedMutex(const char *unit);

  void lock();
  void unlock();
  /// Whether the calling thread holds it.
  bool isHeldByThisThread() const;

private:
  const char *myUnit;
  std::atomic<Qt::HANDLE> myOwner;
  int myDepth;
};

#endif // KXQRANKEDMUTEX_H
