#include "KxQCore/KxQWorkerRelease.h"

#include "KxQCore/KxQSerialWorker.h"

#include <atomic>

namespace
{
/// Set as the worker goes at exit: later releases run at once.
std::atomic<bool> ourIsWorkerGone{false};

struct ReleaseWorker
{
  ~ReleaseWorker() { ourIsWorkerGone = true; }
  KxQSerialWorker worker;
};
} // namespace

void KxQWorkerRelease::run(std::function<void()> release)
{
  static ReleaseWorker ourWorker;
  if (ourIsWorkerGone)
  {
    release();
    return;
  }
  ourWorker.worker.start(std::move(release));
}
