#ifndef KXQLOG_H
#define KXQLOG_H

#include <QString>
#include <QtGlobal>

#include "base/KxFunctor.h"

/// Bridge between Qt's messages and the core log, in both directions.
class KxQLog
{
public:
  static KxQLog* getIt();
  virtual ~KxQLog();

  /// Functor that hands core-log lines to Qt's debug output; owned here.
  KxFunctor1<const char*>* getLogFunctor();

  /// Qt message handler writing Qt messages into the core log.
  static void handleQtMessage(QtMsgType type, const QMessageLogContext& context,
                              const QString& message);

  void logCallback(const char* text);

private:
  KxQLog();

  KxFunctor1C<KxQLog, const char*>* myFunctor;
  static thread_local bool ourIsWritingQDebugToKxLog;
};

#endif // KXQLOG_H
