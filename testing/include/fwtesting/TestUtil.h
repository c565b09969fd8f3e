#ifndef FWTESTING_TESTUTIL_H
#define FWTESTING_TESTUTIL_H

// Test support shared by every library's tests: private temp directories,
// log capture, waiting on a condition with a deadline, whole-file reads and
// writes, and a recorder for update codes.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/KxFunctor.h"
#include "base/KxLog.h"

namespace fwtest
{
/// Waits until pred() holds; false when msec pass first. Polls every
/// millisecond, so use it for conditions other threads make true.
template <class Pred>
bool waitFor(Pred pred, int msec = 30000)
{
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(msec);
  while (!pred())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return pred();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

/// A whole file's bytes (empty when it cannot be read).
std::string readAll(const std::filesystem::path &p);

/// Writes a whole file, making its directory first.
void writeAll(const std::filesystem::path &p, const std::string &data);

/// The descriptors the process holds open now.
int openDescriptorCount();

/// The bytes the process has read so far (the system's count), -1 when the
/// system does not count them.
long long bytesReadByProcess();

/// size bytes that the seed always makes the same.
std::string randomBytes(size_t size, unsigned seed);

/// Sets a process-wide value (a test hook, a budget, a mode) for the
/// guard's life, and sets the one given for afterwards when it goes,
/// however the test leaves (an ASSERT_ returns at once):
/// ScopedValue<int> slices(&Cache::setSliceMs, 0, Cache::sliceMs());
template <class T>
class ScopedValue
{
public:
  ScopedValue(std::function<void(T)> set, T value, T after)
      : mySet(std::move(set)), myAfter(std::move(after))
  {
    mySet(std::move(value));
  }
  ~ScopedValue() { putBack(); }
  ScopedValue(const ScopedValue &) = delete;
  ScopedValue &operator=(const ScopedValue &) = delete;

  /// Sets the value for afterwards now (once).
  void putBack()
  {
    if (myIsPutBack)
      return;
    myIsPutBack = true;
    mySet(myAfter);
  }

private:
  std::function<void(T)> mySet;
  T myAfter;
  bool myIsPutBack = false;
};

/// A private directory (mode 0700, unpredictable name) under the system temp
/// directory, removed with everything in it when the object goes.
class TempDir
{
public:
  explicit TempDir(const std::string &prefix = "fw_test");
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::filesystem::path &path() const { return myPath; }
  std::string dir() const { return myPath.string(); }
  /// Path of an entry in the directory.
  std::string file(const std::string &name) const { return (myPath / name).string(); }
  std::string path(const std::string &name) const { return file(name); }
  /// Writes a file in the directory (making its folders); gives its path.
  std::string write(const std::string &name, const std::string &text) const;
  /// How many entries the directory holds.
  size_t entries() const;

private:
  std::filesystem::path myPath;
};

/// A character device that fails every write as a full disk does: one made
/// in dir where the system lets the test make it, else the system's own
/// when what sits at its path is that device; empty when neither (no test
/// then writes to a system path that holds something else).
std::string fullDevice(const TempDir &dir);

/// The system's null device opened for writing (close it after use), or -1
/// when what sits at its path is not that character device.
int openNullDevice();

/// While alive, the process runs as user "nobody" when it runs as root, so
/// that permission checks (a read-only folder) apply to it as to any user;
/// a process that is not root is left as it is. Folders the test reads
/// meanwhile must be open to others (see openToOthers).
class Unprivileged
{
public:
  Unprivileged();
  ~Unprivileged();
  Unprivileged(const Unprivileged &) = delete;
  Unprivileged &operator=(const Unprivileged &) = delete;
  /// Lets others enter the folder and read what is in it (not write).
  static void openToOthers(const std::filesystem::path &folder);

private:
  bool myDropped = false;
};

/// While alive, writing a file past this many bytes fails with EFBIG, as
/// writing on a full disk fails (the signal that would end the process is
/// ignored meanwhile).
class FileSizeLimit
{
public:
  explicit FileSizeLimit(unsigned long bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit &) = delete;
  FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
  unsigned long myOldSoft;
  void (*myOldHandler)(int);
};

/// Ends the process with a message when it is still alive after msec: a
/// test that can deadlock its own thread cannot report a hang itself.
class HangWatchdog
{
public:
  HangWatchdog(int msec, std::string what);
  ~HangWatchdog();
  HangWatchdog(const HangWatchdog &) = delete;
  HangWatchdog &operator=(const HangWatchdog &) = delete;

private:
  std::mutex myMutex;
  std::condition_variable myDone;
  bool myIsDone = false;
  std::thread myThread;
};

/// Collects core log lines while alive; afterwards the log goes back to the
/// console destination and level it had (or nowhere, if it had none).
class LogCapture : public KxFunctor1<const char *>
{
public:
  explicit LogCapture(KxLog::LogLevel level = KxLog::Verbose);
  ~LogCapture() override;
  LogCapture(const LogCapture &) = delete;
  LogCapture &operator=(const LogCapture &) = delete;

  void invoke() override {}
  void invoke(const char *line) override;

  /// The lines so far.
  std::vector<std::string> lines();
  /// The lines so far, which are forgotten.
  std::vector<std::string> take();
  /// How many lines hold this text.
  size_t count(const std::string &text);
  /// Whether a line holds this text anywhere.
  bool contains(const std::string &text) { return count(text) > 0; }
  /// Whether a line starts with this text.
  bool startsWith(const std::string &prefix);
  /// Waits until a line holds this text.
  bool waitFor(const std::string &text, int timeoutMs = 30000);
  void clear();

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
    lines.push_back(line ? line : "");
  }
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
  bool waitCount(size_t n, int ms = 30000)
  {
    return waitFor([&] { return get().size() >= n; }, ms);
  }
  KxFunctor1C<Codes, int> functor;

private:
  std::mutex myMutex;
  std::vector<int> myCodes;
};

} // namespace fwtest

#endif
