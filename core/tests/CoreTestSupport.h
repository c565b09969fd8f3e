#ifndef CORETESTSUPPORT_H
#define CORETESTSUPPORT_H

// Helpers shared by the core tests: log capture, private temp directories,
// waiting on a condition with a deadline, whole-file reads and writes.

#include "base/KxFunctor.h"
#include "base/KxLog.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace coretest
{
/// Collects log lines while alive; afterwards the log goes back to the
/// console destination and level it had (or nowhere, if it had none).
class LogCapture : public KxFunctor1<const char *>
{
public:
  explicit LogCapture(KxLog::LogLevel level = KxLog::Verbose)
      : myOldType(KxLog::getType()), myOldLevel(KxLog::getLevel())
  {
    KxLog::init(KxLog::Functor, level, "", false, false, false, this);
  }
  ~LogCapture() override
  {
    bool console = myOldType == KxLog::StdOut || myOldType == KxLog::StdErr;
    KxLog::init(console ? myOldType : KxLog::None, myOldLevel, "", false, false, false);
  }
  LogCapture(const LogCapture &) = delete;
  LogCapture &operator=(const LogCapture &) = delete;

  void invoke() override {}
  void invoke(const char *line) override
  {
    std::lock_guard<std::mutex> guard(myMutex);
    myLines.push_back(line ? line : "");
  }
  /// The lines so far, which are forgotten.
  std::vector<std::string> take()
  {
    std::lock_guard<std::mutex> guard(myMutex);
    std::vector<std::string> out;
    out.swap(myLines);
    return out;
  }
  /// Whether a line holds this text anywhere.
  bool contains(const std::string &text)
  {
    std::lock_guard<std::mutex> guard(myMutex);
    for (const std::string &line : myLines)
      if (line.find(text) != std::string::npos)
        return true;
    return false;
  }
  /// Whether a line starts with this text.
  bool startsWith(const std::string &prefix)
  {
    std::lock_guard<std::mutex> guard(myMutex);
    for (const std::string &line : myLines)
      if (line.rfind(prefix, 0) == 0)
        return true;
    return false;
  }
  /// How many lines hold this text.
  int count(const std::string &text)
  {
    std::lock_guard<std::mutex> guard(myMutex);
    int n = 0;
    for (const std::string &line : myLines)
      if (line.find(text) != std::string::npos)
        ++n;
    return n;
  }
  void clear()
  {
    std::lock_guard<std::mutex> guard(myMutex);
    myLines.clear();
  }

private:
  KxLog::LogType myOldType;
  KxLog::LogLevel myOldLevel;
  std::mutex myMutex;
  std::vector<std::string> myLines;
};

/// Lines a test's own log functor gathers (for set-ups LogCapture does not
/// cover), e.g. KxFunctor1C<LineCollector, const char *> f(&c, &LineCollector::add).
struct LineCollector
{
  std::mutex mutex;
  std::vector<std::string> lines;
  void add(const char *line)
  {
    std::lock_guard<std::mutex> lock(mutex);
    lines.push_back(line);
  }
};

/// A private directory under the system temp directory, removed with
/// everything in it.
class TempDir
{
public:
  explicit TempDir(const std::string &prefix = "fw_test")
  {
    static std::atomic<int> counter(0);
    std::random_device rd;
    myPath = std::filesystem::temp_directory_path() /
             (prefix + "_" + std::to_string(getpid()) + "_" + std::to_string(++counter) + "_" +
              std::to_string(rd()));
    std::filesystem::remove_all(myPath);
    std::filesystem::create_directories(myPath);
  }
  ~TempDir()
  {
    std::error_code ec;
    std::filesystem::permissions(myPath, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(myPath, ec);
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::filesystem::path &path() const { return myPath; }
  std::string dir() const { return myPath.string(); }
  /// Path of a file in the directory.
  std::string file(const std::string &name) const { return (myPath / name).string(); }
  std::string path(const std::string &name) const { return file(name); }
  /// Writes a file in the directory; gives its path.
  std::string write(const std::string &name, const std::string &text) const
  {
    std::ofstream(file(name), std::ios::binary) << text;
    return file(name);
  }
  /// How many entries the directory holds.
  size_t entries() const
  {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(myPath), {}));
  }

private:
  std::filesystem::path myPath;
};

/// Waits until pred() holds; false when msec pass first.
template <class Pred> bool waitFor(Pred pred, int msec = 30000)
{
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(msec);
  while (!pred())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

/// A whole file's bytes (empty when it cannot be read).
inline std::string readAll(const std::filesystem::path &p)
{
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Writes a whole file, making its directory first.
inline void writeAll(const std::filesystem::path &p, const std::string &data)
{
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << data;
}
} // namespace coretest

#endif
