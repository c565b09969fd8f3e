#ifndef FWTESTING_HEAPPAGES_H
#define FWTESTING_HEAPPAGES_H

// The heap's free memory as a test sees it: small blocks written on the
// calling thread and freed on any, and how much of a range is resident.

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fwtest
{
/// Small blocks written on the calling thread, to be freed (on any
/// thread); the highest stays as a pin that holds the heap's top, so that
/// only a trim gives their pages back. Free the pin when done.
struct SmallBlocks
{
  std::vector<void *> blocks;
  uintptr_t low = UINTPTR_MAX;
  uintptr_t high = 0;
  void *pin = nullptr;

  explicit SmallBlocks(size_t bytes, size_t size = 200)
  {
    blocks.reserve(bytes / size + 1);
    for (size_t total = 0; total < bytes; total += size)
    {
      void *block = malloc(size);
      std::memset(block, 1, size);
      blocks.push_back(block);
    }
    auto highest = std::max_element(blocks.begin(), blocks.end());
    pin = *highest;
    blocks.erase(highest);
    for (void *block : blocks)
    {
      low = std::min(low, uintptr_t(block));
      high = std::max(high, uintptr_t(block) + size);
    }
  }
  void freeBlocks()
  {
    for (void *block : blocks)
      free(block);
    blocks.clear();
  }
};

/// Whether the calling thread's small blocks come from the heap below its
/// end: a thread the C library moved to another arena (the heap was busy
/// when it asked) gets them from mappings of that arena's own.
inline bool allocatesFromTheHeap()
{
  void *block = malloc(200);
  const bool isBelow = block != nullptr && uintptr_t(block) < uintptr_t(sbrk(0));
  free(block);
  return isBelow;
}

/// Fills the free memory that earlier work in the process left in holes
/// below the heap's end with small blocks, so that the blocks asked for
/// next lie together at its top, as in a fresh heap; frees them as it goes.
struct HeapHoles
{
  std::vector<void *> fillers;

  explicit HeapHoles(size_t size = 200)
  {
    // Room for most first; the holes a growing vector leaves are filled
    // too, up to the first block past the heap's end.
    const struct mallinfo2 info = mallinfo2();
    fillers.reserve((info.fordblks + info.fsmblks) / size + 1);
    const uintptr_t end = uintptr_t(sbrk(0));
    for (;;)
    {
      void *block = malloc(size);
      if (block == nullptr || uintptr_t(block) >= end)
      {
        free(block);
        break;
      }
      fillers.push_back(block);
    }
  }
  ~HeapHoles()
  {
    for (void *block : fillers)
      free(block);
  }
  HeapHoles(const HeapHoles &) = delete;
  HeapHoles &operator=(const HeapHoles &) = delete;
};

/// The bytes of the whole pages in [low, high) that are resident.
inline size_t residentBytes(uintptr_t low, uintptr_t high)
{
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (low + page - 1) & ~(page - 1);
  const uintptr_t end = high & ~(page - 1);
  if (end <= begin)
    return 0;
  std::vector<unsigned char> pages((end - begin) / page);
  if (mincore(reinterpret_cast<void *>(begin), end - begin, pages.data()) != 0)
    return 0;
  return size_t(std::count_if(pages.begin(), pages.end(),
                              [](unsigned char p) { return (p & 1) != 0; })) *
         page;
}
} // namespace fwtest

#endif // FWTESTING_HEAPPAGES_H
