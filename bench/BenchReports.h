#ifndef FW_BENCHREPORTS_H
#define FW_BENCHREPORTS_H

// Standard output kept for the benchmark's reports (console or JSON): what
// the code under test prints through the C library goes to standard error.

#include <ext/stdio_filebuf.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace fwbench
{
inline void keepReportsOnStdout()
{
  static bool isDone = false;
  if (isDone)
    return;
  isDone = true;
  std::fflush(stdout);
  std::cout.flush();
  const int reports = ::dup(STDOUT_FILENO);
  if (reports < 0)
    return;
  if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
  {
    ::close(reports);
    return;
  }
  // Never freed: std::cout is flushed into it at exit.
  std::cout.rdbuf(new __gnu_cxx::stdio_filebuf<char>(reports, std::ios::out));
}
} // namespace fwbench

#endif // FW_BENCHREPORTS_H
