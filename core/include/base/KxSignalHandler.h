#ifndef KXSIGNALHANDLER_H
#define KXSIGNALHANDLER_H

#include "base/KxASyncTask.h"
#include "base/KxFunctor.h"

/// The core library's point of contact for system signals: a list of
/// callbacks told about each signal (in list order, with the signal number),
/// a table of signal names, and a task that waits for signals in a thread of
/// its own.
///
/// Two ways of delivery, both set up with handle(sig) for each signal:
/// - single: the list is called inside the signal handler of the thread the
///   signal interrupts (so the functors must be async-signal-safe);
/// - threaded (startThread): the signal handler only passes the number on,
///   and the handler thread calls the list.
/// No signal mask is changed unless block() or blockCommonThreaded() is
/// called (masks are inherited by child processes).
/// SIGPIPE is always ignored: a lost peer is an error return, never a dead
/// process. So is SIGXFSZ from the library's start-up on: a write past the
/// file-size limit fails as on a full disk, and the save reports it.
class KxSignalHandler : public KxASyncTask
{
public:
  ~KxSignalHandler() override;

  /// Position 1 puts the functor at the front of the list, 2 at the back.
  static void addHandler(KxFunctor1<int> *functor, int position);
  /// Removes every entry of the functor.
  static void remHandler(KxFunctor1<int> *functor);
  /// The handler task, made on first use.
  static KxSignalHandler *instance();
  /// Starts the handler thread (not joinable, lower priority).
  static void startThread();
  /// Name of a signal; "" (and a new empty entry) for unknown numbers.
  static const char *signalName(int sig);

  /// Ignores the signals that a failed write raises, SIGPIPE (a lost peer)
  /// and SIGXFSZ (past the file-size limit): the write then returns an
  /// error instead of ending the process. Start-up calls this first.
  static void ignoreWriteSignals();
  /// Asks for delivery of the signal to the list (SIGPIPE: ignored).
  static void handle(int sig);
  /// Gives the signal its default action again.
  static void unhandle(int sig);
  /// Blocks or unblocks the signal in the calling thread.
  static void block(int sig);
  static void unblock(int sig);
  /// Blocks every handled signal in the calling thread.
  static void blockCommonThreaded();
  /// Set-up of the single method: nothing beyond handle().
  static void createHandlerNonThreaded();
  /// Set-up of the threaded method: startThread().
  static void createHandlerThreaded();

  void *runThread(void *arg) override;
  /// Also wakes the handler thread.
  void stopRunning() override;

  /// Calls every functor of the list with the signal number.
  static void deliver(int sig);

private:
  KxSignalHandler();
};

#endif // KXSIGNALHANDLER_H
