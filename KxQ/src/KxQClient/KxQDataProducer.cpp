#include "KxQClient/KxQDataProducer.h"

KxQDataProducer::KxQDataProducer(QObject* parent)
  : QObject(parent), myMutex(QMutex::Recursive)
{
}

KxQDataProducer::~KxQDataProducer() = default;

bool KxQDataProducer::classFlag()
{
  return false;
}

void KxQDataProducer::restartProduction()
{
}

void KxQDataProducer::pauseProduction()
{
}

void KxQDataProducer::resumeProduction()
{
}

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
