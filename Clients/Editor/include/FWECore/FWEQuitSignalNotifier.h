#ifndef FWEQUITSIGNALNOTIFIER_H
#define FWEQUITSIGNALNOTIFIER_H

#include <QObject>

#include <signal.h>

class QSocketNotifier;

/// Turns SIGTERM and SIGINT (a logout, a system shutdown, Ctrl+C in the
/// terminal) into a request to quit, emitted on the thread that made this
/// object, so that the application can end in order as from its close
/// button. The signal handler only writes the signal number into a pipe;
/// a socket notifier reads it once listen() was called. One object at a
/// time; the handlers it replaced come back when it goes.
class FWEQuitSignalNotifier : public QObject
{
  Q_OBJECT

public:
  explicit FWEQuitSignalNotifier(QObject *parent = nullptr);
  ~FWEQuitSignalNotifier() override;

  /// False (and logged) when the pipe or a handler could not be set up.
  bool isActive() const;
  /// From now on signals, also those that came before, are told with
  /// quitRequested.
  void listen();

signals:
  void quitRequested(int signalNumber);

private slots:
  void readSignals();

private:
  void restoreHandlers();

  int myReadFd;
  int myWriteFd;
  QSocketNotifier *myNotifier;
  int myInstalledCount;
  struct sigaction myPrevious[2];
};

#endif // FWEQUITSIGNALNOTIFIER_H
