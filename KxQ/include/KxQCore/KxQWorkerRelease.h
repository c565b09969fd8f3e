#ifndef KXQWORKERRELEASE_H
#define KXQWORKERRELEASE_H

#include <functional>

/// Frees big data (tables of a closed map, a file's objects) on a background
/// thread of its own, in the order asked: tens of milliseconds of freeing
/// would stop the GUI thread. The data must be the release's alone. At exit,
/// once that thread has been joined, a release runs at once.
class KxQWorkerRelease
{
public:
  static void run(std::function<void()> release);
  /// Gives the heap's free pages back to the system (after a big map has
  /// gone) while the heap stays free to allocate from: once the releases
  /// asked for before have run, the GUI thread's free memory is taken as
  /// blocks a slice a loop turn, and the release thread gives their pages
  /// back, frees them and trims the rest. Call on the GUI thread; from
  /// another, or with no application, it trims on the release thread.
  static void trimHeap();
};

#endif // KXQWORKERRELEASE_H
