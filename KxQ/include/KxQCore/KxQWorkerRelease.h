#ifndef KXQWORKERRELEASE_H
#define KXQWORKERRELEASE_H

#include <functional>

/// Frees big data (tables of a closed map, a file's objects) on a worker of
/// the global thread pool, which the application waits for as it ends: tens
/// of milliseconds of freeing would stop the GUI thread. The data must be
/// the work's alone. Runs the work at once when no pool is left (at the very
/// end).
class KxQWorkerRelease
{
public:
  static void run(std::function<void()> release);
};

#endif // KXQWORKERRELEASE_H
