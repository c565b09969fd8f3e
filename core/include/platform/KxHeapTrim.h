#ifndef KXHEAPTRIM_H
#define KXHEAPTRIM_H

#include <cstddef>
#include <vector>

/// Gives the C library heap's free pages back to the system (after a big
/// map has gone). One trim at a time: under a sanitizer, whose allocator is
/// not the C library's, a first trim sets that heap up, and two threads
/// doing it at once raced; there a trim does nothing.
class KxHeapTrim
{
public:
  static void trim();
  /// Whether the heap is the C library's (not a sanitizer's): trims and
  /// the blocks below do something.
  static bool isActive();
  /// The trims asked for so far, sanitized or not (for tests).
  static unsigned long trimCount();

  /// A trim holds the heap's lock while it gives the pages back, a hundred
  /// milliseconds after a big map, and a thread that allocates meanwhile
  /// waits. The free pages of the calling thread's heap can instead be
  /// taken as blocks (takeFreeBlocks, on the thread whose heap it is), their
  /// pages given back with no lock of the heap held (dropPages, on any
  /// thread), and the blocks freed (freeBlocks): a trim after that finds
  /// little left to give back.
  struct Block
  {
    void *at;
    size_t bytes;
  };
  /// Where the heap's memory ends now: the free memory lies below it.
  static const void *heapEnd();
  /// Up to maxBlocks blocks of blockBytes (below the heap's mapping
  /// threshold), maxBytes in all, taken from the free memory the heap holds
  /// below heapEnd; none that it grew for. Appended to blocks; returns the
  /// bytes taken (none under a sanitizer).
  static size_t takeFreeBlocks(std::vector<Block> *blocks, size_t blockBytes, size_t maxBlocks,
                               size_t maxBytes, const void *heapEnd);
  /// The whole pages inside the blocks go back to the system; the blocks
  /// stay the caller's.
  static void dropPages(const std::vector<Block> &blocks);
  static void freeBlocks(std::vector<Block> *blocks);
  /// The bytes the heap holds free, all threads' parts.
  static size_t freeBytes();

  /// While one lives, the heap merges small blocks as they are freed (no
  /// fast bins): a big map's release frees hundreds of thousands of them a
  /// slice at a time, and the first large block freed after would merge
  /// them all in one stall. The first one in turns this on, the last one
  /// out gives the heap its default back.
  class MergeScope
  {
  public:
    MergeScope();
    ~MergeScope();
    MergeScope(const MergeScope &) = delete;
    MergeScope &operator=(const MergeScope &) = delete;
  };
};

#endif // KXHEAPTRIM_H
