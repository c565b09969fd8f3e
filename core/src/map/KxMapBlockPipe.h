#ifndef KXMAPBLOCKPIPE_H
#define KXMAPBLOCKPIPE_H

// Blocks of map text handed to a second thread (not installed).

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

/// A few buffers that go round between the caller, who fills or parses
/// one, and a second thread that runs the work (hashing, writing) over the
/// bytes handed to it, in the order they were handed. The thread starts
/// with the first block that is not the last one, so a small file never
/// makes one; without a thread the work runs on the caller's.
///
/// One caller thread at a time; finish() (or the destructor) waits for the
/// work and joins the thread.
class KxMapBlockPipe
{
public:
  using Work = std::function<void(const char *data, size_t length)>;

  explicit KxMapBlockPipe(Work work);
  ~KxMapBlockPipe();
  KxMapBlockPipe(const KxMapBlockPipe &) = delete;
  KxMapBlockPipe &operator=(const KxMapBlockPipe &) = delete;

  /// A buffer the caller may use until it hands it over; waits while all
  /// the others are with the work.
  int take();
  std::vector<char> &buffer(int index) { return myBuffers[index].bytes; }
  /// Gives the buffer back, with length bytes at data (inside it) for the
  /// work; isLast when no more will follow.
  void hand(int index, const char *data, size_t length, bool isLast = false);
  /// Runs the work on bytes outside the buffers, after what was handed.
  void runHere(const char *data, size_t length);
  /// Waits until the work is done and joins the thread.
  void finish();

private:
  struct Buffer
  {
    std::vector<char> bytes;
    bool isFree = true;
  };
  struct Job
  {
    int buffer;
    const char *data;
    size_t length;
  };
  static const int BUFFER_COUNT = 4;

  void loop();
  void waitUntilIdle();

  Work myWork;
  Buffer myBuffers[BUFFER_COUNT];
  std::mutex myMutex;
  std::condition_variable myChanged;
  std::deque<Job> myJobs;
  bool myIsWorking = false;
  bool myIsStopping = false;
  bool myHasThread = false;
  std::thread myThread;
};

#endif
