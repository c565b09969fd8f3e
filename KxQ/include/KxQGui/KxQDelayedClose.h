#ifndef KXQDELAYEDCLOSE_H
#define KXQDELAYEDCLOSE_H

#include <QString>

class QObject;
class QTimer;

/// The delayed close of a status dialog: a single-shot timer, made on first
/// use as a child of the dialog, and the mark that a close was requested.
class KxQDelayedClose
{
public:
  /// The timer's timeout goes to the dialog's slot.
  KxQDelayedClose(QObject *dialog, const QString &timerName, const char *timeoutSlot, int msecs);

  /// Marks the close requested and (re)starts the timer.
  void start();
  /// Clears the mark and stops the timer, so a cancelled close never fires.
  void stop();
  bool isRequested() const { return myIsRequested; }
  QTimer *timer() const { return myTimer; }

private:
  QObject *myDialog;
  QString myTimerName;
  const char *myTimeoutSlot;
  int myMsecs;
  QTimer *myTimer;
  bool myIsRequested;
};

#endif // KXQDELAYEDCLOSE_H
