#ifndef FWFUZZ_FUZZSUPPORT_H
#define FWFUZZ_FUZZSUPPORT_H

// Shared by the fuzz targets: a quiet log and fuzz input as a file.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/KxLog.h"

namespace fwfuzz
{
/// Once per process: the log says nothing.
inline void quietLog()
{
  static bool done = false;
  if (!done)
    KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false);
  done = true;
}

/// The input as a file only in memory, under a path readers can open
/// (/proc/self/fd/N); it goes when the object does.
class MemoryFile
{
public:
  MemoryFile(const uint8_t *data, size_t size)
  {
    myFd = ::memfd_create("fuzz-input", MFD_CLOEXEC);
    if (myFd < 0)
      std::abort();
    for (size_t done = 0; done < size;)
    {
      ssize_t n = ::write(myFd, data + done, size - done);
      if (n <= 0)
        std::abort();
      done += static_cast<size_t>(n);
    }
    myPath = "/proc/self/fd/" + std::to_string(myFd);
  }
  ~MemoryFile() { ::close(myFd); }
  MemoryFile(const MemoryFile &) = delete;
  MemoryFile &operator=(const MemoryFile &) = delete;
  const char *path() const { return myPath.c_str(); }

private:
  int myFd = -1;
  std::string myPath;
};
} // namespace fwfuzz

#endif
