#include "KxQCore/KxQDataProducer.h"

#include "net/KxClientBase.h"

KxQDataProducer::KxQDataProducer(QObject *parent) : QObject(parent), myMutex(QMutex::Recursive) {}

KxQDataProducer::~KxQDataProducer() = default;

bool KxQDataProducer::classFlag()
{
  return false;
}

void KxQDataProducer::restartProduction() {}

void KxQDataProducer::pauseProduction() {}

void KxQDataProducer::resumeProduction() {}

bool KxQDataProducer::isPaused()
{
  return false;
}

void KxQDataProducer::lock()
{
  myMutex.lock();
}

void KxQDataProducer::unlock()
{
  myMutex.unlock();
}

bool KxQDataProducer::isRequestInterval(int interval)
{
  return interval > 0 || interval == -1;
}

QString KxQDataProducer::makeLogPrefix(KxClientBase *client, int robotId, const char *className)
{
  const char *name = client != nullptr ? client->getRobotName() : nullptr;
  return QStringLiteral("%1[%2]: %3::")
      .arg(QString::fromUtf8(name != nullptr ? name : ""))
      .arg(robotId)
      .arg(QString::fromLatin1(className));
}
