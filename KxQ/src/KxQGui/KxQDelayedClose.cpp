#include "KxQGui/KxQDelayedClose.h"

#include <QObject>
#include <QTimer>

KxQDelayedClose::KxQDelayedClose(QObject *dialog, const QString &timerName, const char *timeoutSlot,
                                 int msecs)
    : myDialog(dialog), myTimerName(timerName), myTimeoutSlot(timeoutSlot), myMsecs(msecs),
      myTimer(nullptr), myIsRequested(false)
{
}

void KxQDelayedClose::start()
{
  if (myTimer == nullptr)
  {
    myTimer = new QTimer(myDialog);
    myTimer->setObjectName(myTimerName);
    myTimer->setSingleShot(true);
    QObject::connect(myTimer, SIGNAL(timeout()), myDialog, myTimeoutSlot);
  }
  myIsRequested = true;
  myTimer->start(myMsecs);
}

void KxQDelayedClose::stop()
{
  myIsRequested = false;
  if (myTimer != nullptr)
    myTimer->stop();
}
