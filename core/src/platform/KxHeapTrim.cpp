#include "platform/KxHeapTrim.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KX_HEAP_IS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KX_HEAP_IS_SANITIZED 1
#endif
#endif

namespace
{
std::atomic<unsigned long> ourTrimCount{0};
#if !defined(KX_HEAP_IS_SANITIZED)
std::mutex ourTrimMutex;
std::mutex ourMergeMutex;
int ourMergeScopes = 0;
/// The C library's own fast-bin limit.
const int DEFAULT_MXFAST = int(64 * sizeof(size_t) / 4);
#endif
} // namespace

void KxHeapTrim::trim()
{
  ++ourTrimCount;
#if !defined(KX_HEAP_IS_SANITIZED)
  const std::lock_guard<std::mutex> lock(ourTrimMutex);
  malloc_trim(0);
#endif
}

bool KxHeapTrim::isActive()
{
#if defined(KX_HEAP_IS_SANITIZED)
  return false;
#else
  return true;
#endif
}

unsigned long KxHeapTrim::trimCount()
{
  return ourTrimCount.load();
}

const void *KxHeapTrim::heapEnd()
{
  return sbrk(0);
}

size_t KxHeapTrim::takeFreeBlocks(std::vector<Block> *blocks, size_t blockBytes, size_t maxBlocks,
                                  size_t maxBytes, const void *heapEnd)
{
#if defined(KX_HEAP_IS_SANITIZED)
  (void)blocks;
  (void)blockBytes;
  (void)maxBlocks;
  (void)maxBytes;
  (void)heapEnd;
  return 0;
#else
  size_t taken = 0;
  for (size_t count = 0; count < maxBlocks && taken + blockBytes <= maxBytes; ++count)
  {
    void *block = malloc(blockBytes);
    if (block == nullptr)
      break;
    // Beyond the end the heap grew for it: no free page of before.
    if (uintptr_t(block) + blockBytes > uintptr_t(heapEnd))
    {
      free(block);
      break;
    }
    blocks->push_back({block, blockBytes});
    taken += blockBytes;
  }
  return taken;
#endif
}

void KxHeapTrim::dropPages(const std::vector<Block> &blocks)
{
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  for (const Block &block : blocks)
  {
    // Only pages wholly inside the block: the heap's own words lie around it.
    const uintptr_t begin = (uintptr_t(block.at) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(block.at) + block.bytes) & ~(page - 1);
    if (end > begin)
      madvise(reinterpret_cast<void *>(begin), end - begin, MADV_DONTNEED);
  }
}

void KxHeapTrim::freeBlocks(std::vector<Block> *blocks)
{
  for (const Block &block : *blocks)
    free(block.at);
  blocks->clear();
}

size_t KxHeapTrim::freeBytes()
{
  return mallinfo2().fordblks;
}

KxHeapTrim::MergeScope::MergeScope()
{
#if !defined(KX_HEAP_IS_SANITIZED)
  const std::lock_guard<std::mutex> lock(ourMergeMutex);
  if (ourMergeScopes++ == 0)
    mallopt(M_MXFAST, 0);
#endif
}

KxHeapTrim::MergeScope::~MergeScope()
{
#if !defined(KX_HEAP_IS_SANITIZED)
  const std::lock_guard<std::mutex> lock(ourMergeMutex);
  if (--ourMergeScopes == 0)
    mallopt(M_MXFAST, DEFAULT_MXFAST);
#endif
}
