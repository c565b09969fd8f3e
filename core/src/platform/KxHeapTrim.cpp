#include "platform/KxHeapTrim.h"

#include <malloc.h>

#include <atomic>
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

unsigned long KxHeapTrim::trimCount()
{
  return ourTrimCount.load();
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
