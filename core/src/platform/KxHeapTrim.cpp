#include "platform/KxHeapTrim.h"

#include <malloc.h>

#include <mutex>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KX_HEAP_IS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KX_HEAP_IS_SANITIZED 1
#endif
#endif

void KxHeapTrim::trim()
{
#if !defined(KX_HEAP_IS_SANITIZED)
  static std::mutex ourMutex;
  const std::lock_guard<std::mutex> lock(ourMutex);
  malloc_trim(0);
#endif
}
