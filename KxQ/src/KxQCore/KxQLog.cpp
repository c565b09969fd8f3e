#include "KxQCore/KxQLog.h"

#include "KxQCore/KxQGlobal.h"

#include "base/KxLog.h"

#include <QMutex>
#include <QMutexLocker>
#include <QtDebug>

#include <atomic>
#include <cstdio>

namespace
{
std::atomic<KxQLog*> ourLog{nullptr};

QMutex& logInstanceMutex()
{
  static QMutex mutex(QMutex::Recursive);
  return mutex;
}
} // namespace

// Per thread: a message of one thread must not suppress another thread's line.
thread_local bool KxQLog::ourIsWritingQDebugToKxLog = false;

KxQLog* KxQLog::getIt()
{
  if (ourLog.load() == nullptr)
  {
    QMutexLocker locker(&logInstanceMutex());
    if (ourLog.load() == nullptr)
      ourLog.store(new KxQLog());
  }
  return ourLog.load();
}

KxQLog::KxQLog() : myFunctor(nullptr)
{
}

KxQLog::~KxQLog()
{
  delete myFunctor;
}

KxFunctor1<const char*>* KxQLog::getLogFunctor()
{
  QMutexLocker locker(&logInstanceMutex());
  if (myFunctor == nullptr)
  {
    myFunctor = new KxFunctor1C<KxQLog, const char*>(this, &KxQLog::logCallback);
    myFunctor->setName("KxQLog");
  }
  return myFunctor;
}

void KxQLog::handleQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
  const QByteArray text = message.toLocal8Bit();
  if (ourIsWritingQDebugToKxLog)
  {
    // A message raised while a Qt message is being logged (the loop guard's
    // own warning): going through the core log again would recurse forever.
    fprintf(stderr, "%s\n", text.constData());
    return;
  }
  ourIsWritingQDebugToKxLog = true;
  switch (type)
  {
  case QtDebugMsg:
  case QtWarningMsg:
    KxLog::log(KxLog::Normal, "%s", text.constData());
    break;
  case QtFatalMsg:
    KxLog::log(KxLog::Terse, "KxQFatal: %s", text.constData());
    break;
  default:
    break;
  }
  ourIsWritingQDebugToKxLog = false;
}

void KxQLog::logCallback(const char* text)
{
  if (!KXQ_ASSERT(!ourIsWritingQDebugToKxLog, "KxQCore/KxQLog"))
    return;
  if (text != nullptr)
    qDebug("%s", text);
}
