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
};

#endif // KXHEAPTRIM_H
