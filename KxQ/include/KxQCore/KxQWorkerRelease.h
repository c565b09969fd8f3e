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
};

#endif // KXQWORKERRELEASE_H
