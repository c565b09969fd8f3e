#include "KxQCore/KxQWorkerRelease.h"

#include "KxQCore/KxQLaterTurn.h"
#include "KxQCore/KxQSerialWorker.h"
#include "platform/KxHeapTrim.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <vector>

namespace
{
/// Set as the worker goes at exit: later releases run at once.
std::atomic<bool> ourIsWorkerGone{false};
/// The releases asked for and those that have run.
std::atomic<quint64> ourAskedCount{0};
std::atomic<quint64> ourRunCount{0};
/// How often the GUI thread looks whether the releases before a trim have
/// run (ms).
const int RELEASES_POLL_MSEC = 5;

/// The blocks' sizes, largest first: a large block holds more whole pages
/// for its first one the heap keeps, a small one fits the gaps between the
/// blocks still in use.
const size_t BLOCK_BYTES[] = {120 * 1024, 16 * 1024, 8 * 1024 - 16};
/// The bytes taken in a slice: a few milliseconds of the GUI thread.
const size_t SLICE_BYTES = 32 << 20;

/// The free memory taken so far, and how much more to take at most.
struct FreePages
{
  std::vector<KxHeapTrim::Block> blocks;
  const void *heapEnd = nullptr;
  size_t bytesLeft = 0;
  size_t sizeIndex = 0;
};

void takeFreePages(const std::shared_ptr<FreePages> &pages, quint64 releasesBefore)
{
  // What they free is given back too, and a block in use among free ones
  // would keep their pages.
  if (ourRunCount.load() < releasesBefore)
  {
    QTimer::singleShot(RELEASES_POLL_MSEC, QCoreApplication::instance(),
                       [pages, releasesBefore] { takeFreePages(pages, releasesBefore); });
    return;
  }
  if (pages->heapEnd == nullptr)
  {
    pages->heapEnd = KxHeapTrim::heapEnd();
    pages->bytesLeft = KxHeapTrim::freeBytes();
  }
  std::vector<KxHeapTrim::Block> slice;
  const size_t blockBytes = BLOCK_BYTES[pages->sizeIndex];
  const size_t maxBlocks = SLICE_BYTES / blockBytes;
  const size_t taken =
      KxHeapTrim::takeFreeBlocks(&slice, blockBytes, maxBlocks, pages->bytesLeft, pages->heapEnd);
  pages->bytesLeft -= taken;
  pages->blocks.insert(pages->blocks.end(), slice.begin(), slice.end());
  const bool isSizeDone = taken < maxBlocks * blockBytes;
  if (isSizeDone)
    ++pages->sizeIndex;
  if (pages->sizeIndex < sizeof(BLOCK_BYTES) / sizeof(BLOCK_BYTES[0]))
  {
    // Kept until all are taken: a block freed would be taken again.
    KxQWorkerRelease::run([slice] { KxHeapTrim::dropPages(slice); });
    KxQLaterTurn::run(QCoreApplication::instance(), [pages] { takeFreePages(pages, 0); });
    return;
  }
  KxQWorkerRelease::run(
      [slice, pages]
      {
        KxHeapTrim::dropPages(slice);
        KxHeapTrim::freeBlocks(&pages->blocks);
        KxHeapTrim::trim();
      });
}

struct ReleaseWorker
{
  ~ReleaseWorker() { ourIsWorkerGone = true; }
  KxQSerialWorker worker;
};
} // namespace

void KxQWorkerRelease::run(std::function<void()> release)
{
  static ReleaseWorker ourWorker;
  ++ourAskedCount;
  if (ourIsWorkerGone)
  {
    release();
    ++ourRunCount;
    return;
  }
  ourWorker.worker.start(
      [release = std::move(release)]
      {
        release();
        ++ourRunCount;
      });
}

void KxQWorkerRelease::trimHeap()
{
  QCoreApplication *app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() != app->thread())
  {
    run([] { KxHeapTrim::trim(); });
    return;
  }
  takeFreePages(std::make_shared<FreePages>(), ourAskedCount.load());
}
