#ifndef KXQLOG_H
#define KXQLOG_H

#include <QString>
#include <QtGlobal>

#include "base/KxFunctor.h"

/// Bridge between Qt's messages and the core log, in both directions.
class KxQLog
{
public:
  static KxQLog *getIt();
  virtual ~KxQLog();

  /// Functor that hands core-log lines to Qt's debug output; owned here.
  KxFunctor1<const char *> *getLogFunctor();

  /// Qt message handler writing Qt messages into the core log.
  static void handleQtMessage(QtMsgType type, const QMessageLogContext &context,
                              const QString &message);

  void logCallback(const char *text);

  /// Until the log is set up: the core log's lines and Qt's messages (but
  /// fatal ones) are kept in memory instead of reaching the terminal. For a
  /// program whose start writes before its log preferences are read.
  static void holdEarlyLines();
  /// Ends the holding, once the log is set up (or failed to be: isLogUp
  /// false, the core log then writes to standard output as before any
  /// set-up). The kept core-log lines go to the log; the kept Qt messages
  /// too when includeQt, else to the Qt message handler that was in place
  /// before the holding, which is reinstalled. Nothing when not holding.
  static void releaseEarlyLines(bool isLogUp, bool includeQt);

private:
  KxQLog();

  KxFunctor1C<KxQLog, const char *> *myFunctor;
  static thread_local bool ourIsWritingQDebugToKxLog;
};

#endif // KXQLOG_H
