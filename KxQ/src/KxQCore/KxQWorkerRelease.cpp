#include "KxQCore/KxQWorkerRelease.h"

#include <QThreadPool>

void KxQWorkerRelease::run(std::function<void()> release)
{
  QThreadPool *pool = QThreadPool::globalInstance();
  if (pool == nullptr)
  {
    release();
    return;
  }
  pool->start(std::move(release));
}
