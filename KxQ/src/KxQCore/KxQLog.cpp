#include "KxQCore/KxQLog.h"

#include "KxQCore/KxQGlobal.h"

#include "base/KxLog.h"

#include <QMutex>
#include <QMutexLocker>
#include <QtDebug>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace
{
std::atomic<KxQLog *> ourLog{nullptr};

QMutex &logInstanceMutex()
{
  static QMutex mutex(QMutex::Recursive);
  return mutex;
}
} // namespace

namespace
{
/// The lines written before the log is set up.
class EarlyLines : public KxFunctor1<const char *>
{
public:
  struct Line
  {
    bool isQt;
    QtMsgType type;
    std::string text;
  };

  static EarlyLines &instance()
  {
    static EarlyLines lines;
    return lines;
  }

  void invoke() override {}
  // The core log's lines (called with the log's mutex held).
  void invoke(const char *text) override { keep({false, QtDebugMsg, text != nullptr ? text : ""}); }

  static void holdQtMessage(QtMsgType type, const QMessageLogContext &context,
                            const QString &message)
  {
    EarlyLines &lines = instance();
    if (type == QtFatalMsg)
    {
      // Still said where it always is, and it still ends the process.
      QtMessageHandler previous = lines.previous;
      if (previous != nullptr)
        previous(type, context, message);
      else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
      return;
    }
    lines.keep({true, type, message.toLocal8Bit().toStdString()});
  }

  void keep(Line line)
  {
    std::lock_guard<std::mutex> lock(mutex);
    // A start that never sets up its log must not grow without end.
    if (kept.size() < MAX_LINES)
      kept.push_back(std::move(line));
    else
      ++dropped;
  }

  static constexpr size_t MAX_LINES = 20000;
  std::mutex mutex;
  bool isHolding = false;
  QtMessageHandler previous = nullptr;
  std::vector<Line> kept;
  size_t dropped = 0;
};
} // namespace

void KxQLog::holdEarlyLines()
{
  EarlyLines &lines = EarlyLines::instance();
  {
    std::lock_guard<std::mutex> lock(lines.mutex);
    if (lines.isHolding)
      return;
    lines.isHolding = true;
  }
  lines.previous = qInstallMessageHandler(&EarlyLines::holdQtMessage);
  KxLog::init(KxLog::Functor, KxLog::Normal, "", false, false, false, &lines);
}

void KxQLog::releaseEarlyLines(bool isLogUp, bool includeQt)
{
  EarlyLines &lines = EarlyLines::instance();
  std::vector<EarlyLines::Line> kept;
  size_t dropped = 0;
  {
    std::lock_guard<std::mutex> lock(lines.mutex);
    if (!lines.isHolding)
      return;
    lines.isHolding = false;
    kept.swap(lines.kept);
    std::swap(dropped, lines.dropped);
  }
  qInstallMessageHandler(lines.previous);
  lines.previous = nullptr;
  if (!isLogUp)
    KxLog::init(KxLog::StdOut, KxLog::Normal, "", false, false, false, nullptr);
  for (const EarlyLines::Line &line : kept)
  {
    if (!line.isQt || includeQt)
    {
      KxLog::log(KxLog::Normal, "%s", line.text.c_str());
      continue;
    }
    QMessageLogger logger;
    if (line.type == QtDebugMsg)
      logger.debug("%s", line.text.c_str());
    else if (line.type == QtInfoMsg)
      logger.info("%s", line.text.c_str());
    else if (line.type == QtWarningMsg)
      logger.warning("%s", line.text.c_str());
    else
      logger.critical("%s", line.text.c_str());
  }
  if (dropped > 0)
    KxLog::log(KxLog::Normal, "KxQLog: %zu lines written before the log was set up were dropped",
               dropped);
}

// Per thread: a message of one thread must not suppress another thread's line.
thread_local bool KxQLog::ourIsWritingQDebugToKxLog = false;

KxQLog *KxQLog::getIt()
{
  if (ourLog.load() == nullptr)
  {
    QMutexLocker locker(&logInstanceMutex());
    if (ourLog.load() == nullptr)
      ourLog.store(new KxQLog());
  }
  return ourLog.load();
}

KxQLog::KxQLog() : myFunctor(nullptr) {}

KxQLog::~KxQLog()
{
  delete myFunctor;
}

KxFunctor1<const char *> *KxQLog::getLogFunctor()
{
  QMutexLocker locker(&logInstanceMutex());
  if (myFunctor == nullptr)
  {
    myFunctor = new KxFunctor1C<KxQLog, const char *>(this, &KxQLog::logCallback);
    myFunctor->setName("KxQLog");
  }
  return myFunctor;
}

void KxQLog::handleQtMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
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

void KxQLog::logCallback(const char *text)
{
  if (!KXQ_ASSERT(!ourIsWritingQDebugToKxLog, "KxQCore/KxQLog"))
    return;
  if (text != nullptr)
    qDebug("%s", text);
}
