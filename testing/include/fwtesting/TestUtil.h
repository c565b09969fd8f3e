#ifndef FWTESTING_TESTUTIL_H
#define FWTESTING_TESTUTIL_H

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/KxFunctor.h"

namespace fwtest
{
/// Polls pred until it holds or the deadline passes.
inline bool waitUntil(const std::function<bool()> &pred, int timeoutMs = 20000)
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

/// Whole contents of a file (empty when it cannot be read).
inline std::string readAll(const std::filesystem::path &p)
{
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// Writes a file, creating its folders.
inline void writeAll(const std::filesystem::path &p, const std::string &data)
{
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << data;
}

/// A fresh folder under the system temp folder, removed with everything
/// in it when the object goes.
class TempDir
{
public:
  explicit TempDir(const std::string &prefix)
  {
    static std::atomic<int> counter{0};
    path = std::filesystem::temp_directory_path() /
           (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path);
  }
  ~TempDir()
  {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  std::filesystem::path path;
};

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
  bool waitFor(const std::string &text, int timeoutMs = 20000);
  void clear();

private:
  void append(const char *line);

  std::mutex myMutex;
  std::vector<std::string> myLines;
  KxFunctor1C<LogCapture, const char *> myFunctor;
  int myOldType;
  int myOldLevel;
};
/// Records the codes given to an update callback.
class Codes
{
public:
  Codes() : functor(this, &Codes::hit) {}
  void hit(int code)
  {
    std::lock_guard<std::mutex> l(myMutex);
    myCodes.push_back(code);
  }
  std::vector<int> get()
  {
    std::lock_guard<std::mutex> l(myMutex);
    return myCodes;
  }
  bool waitCount(size_t n, int ms = 20000)
  {
    return waitUntil([&] { return get().size() >= n; }, ms);
  }
  KxFunctor1C<Codes, int> functor;

private:
  std::mutex myMutex;
  std::vector<int> myCodes;
};

} // namespace fwtest

#endif
