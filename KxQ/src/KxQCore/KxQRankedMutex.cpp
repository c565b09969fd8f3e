#include "KxQCore/KxQRankedMutex.h"

#include "KxQCore/KxQDataSubject.h"
#include "KxQCore/KxQGlobal.h"

#include <QThread>

KxQRankedMutex::KxQRankedMutex(const char *unit)
    : QMutex(QMutex::Recursive), myUnit(unit), myOwner(nullptr), myDepth(0)
{
}

void KxQRankedMutex::lock()
{
  const Qt::HANDLE self = QThread::currentThreadId();
  if (myOwner.load() != self)
    KXQ_ASSERT_TEXT(!KxQDataSubject::isSharedLockHeld(), "!KxQDataSubject::isSharedLockHeld()",
                    myUnit);
  QMutex::lock();
  myOwner.store(self);
  ++myDepth;
}

void KxQRankedMutex::unlock()
{
  if (--myDepth == 0)
    myOwner.store(nullptr);
  QMutex::unlock();
}

bool KxQRankedMutex::isHeldByThisThread() const
{
  return myOwner.load() == QThread::currentThreadId();
}
