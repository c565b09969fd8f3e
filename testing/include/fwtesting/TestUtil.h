#ifndef FWTESTING_TESTUTIL_H
#define FWTESTING_TESTUTIL_H

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/KxFunctor.h"

namespace fwtest
{
/// Polls pred until it holds or the deadline passes.
inline bool waitUntil(const std::function<bool()> &pred, int timeoutMs = 5000)
{
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!pred())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return pred();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

/// Sends the core log to memory (at Verbose) for as long as it lives.
class LogCapture
{
public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture &) = delete;
  LogCapture &operator=(const LogCapture &) = delete;

  std::vector<std::string> lines();
  /// Lines that contain text.
  size_t count(const std::string &text);
  bool contains(const std::string &text) { return count(text) > 0; }
  /// True when any line contains text.
  bool waitFor(const std::string &text, int timeoutMs = 5000);
  void clear();

private:
  void append(const char *line);

  std::mutex myMutex;
  std::vector<std::string> myLines;
  KxFunctor1C<LogCapture, const char *> myFunctor;
  int myOldType;
  int myOldLevel;
};
} // namespace fwtest

#endif
