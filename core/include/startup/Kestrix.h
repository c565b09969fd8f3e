#ifndef KESTRIX_H
#define KESTRIX_H

#include <string>

#include "base/KxFunctor.h"

class KxDeviceConnection;

/// Start-up, exit and shutdown of the core library as a whole (static
/// operations and state only).
///
/// init runs its body once per process: it ignores the signals of a failed
/// write (KxSignalHandler::ignoreWriteSignals, whatever the method), registers
/// the main thread, chooses how system signals are handled, optionally starts the socket
/// layer, finds the install directory (environment variable "KESTRIX") and
/// registers the device-connection creators. shutdown stops and joins every
/// library thread and shuts the socket and thread layers down. exit runs
/// the exit callbacks.
class Kestrix
{
public:
  enum SignalHandlingMethod
  {
    SIGHANDLE_SINGLE = 0, ///< no signal-handling thread
    SIGHANDLE_THREAD = 1, ///< a signal-handling thread
    SIGHANDLE_NONE = 2    ///< signals are left alone (but those of a failed write)
  };

  /// Creates a device connection from (port, second value, log prefix).
  typedef KxRetFunctor3<KxDeviceConnection *, const char *, const char *, const char *>
      DeviceConnectionCreator;

  static void init(SignalHandlingMethod method = SIGHANDLE_THREAD, bool initSockets = true,
                   bool exitOnSignal = true);
  /// Only the first call acts; blocks until every library thread ended.
  static void shutdown();
  /// Runs the exit callbacks, highest position first. Does not end the
  /// process.
  static void exit();
  /// The signal callback: exits the process (exit on signal) or shuts the
  /// library down.
  static void onSignal(int sig);

  /// Registers a creator under a name (case-insensitive), replacing an
  /// earlier one; always true.
  static bool deviceConnectionAddCreator(const char *name, DeviceConnectionCreator *creator);
  /// A new (unopened) connection made by the creator registered under
  /// type, or null when there is none. The caller owns the result.
  static KxDeviceConnection *deviceConnectionCreate(const char *type, const char *port,
                                                    const char *second, const char *logPrefix);

  /// Stores the directory, ending it with '/' unless it ends in a separator.
  static void setInstallDirectory(const char *directory);
  static const char *getInstallDirectory();
  /// The library identifier used in log file names: "generic".
  static const char *identifier();

  /// Exit callbacks run by exit, highest position first.
  static void addExitCallback(KxFunctor *functor, int position = 50);
  static void remExitCallback(KxFunctor *functor);
  /// Init callbacks run at the end of the first init, in list order.
  static void addInitCallback(KxFunctor *functor);
  /// Uninit callbacks run by shutdown, in list order.
  static void addUninitCallback(KxFunctor *functor);
  static void remUninitCallback(KxFunctor *functor);

  static bool isInitialised();
  static bool getRunning();
  static bool isShuttingDown();
  static bool isExiting();
  static bool getExitOnSignal();
  static SignalHandlingMethod getSignalHandlingMethod();

private:
  Kestrix() = delete;
};

#endif // KESTRIX_H
