#ifndef KXHEAPTRIM_H
#define KXHEAPTRIM_H

/// Gives the C library heap's free pages back to the system (after a big
/// map has gone). One trim at a time: under a sanitizer, whose allocator is
/// not the C library's, a first trim sets that heap up, and two threads
/// doing it at once raced; there a trim does nothing.
class KxHeapTrim
{
public:
  static void trim();
  /// The trims asked for so far, sanitized or not (for tests).
  static unsigned long trimCount();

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
