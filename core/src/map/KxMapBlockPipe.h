#ifndef KXMAPBLOCKPIPE_H
#define KXMAPBLOCKPIPE_H

// Blocks of map text handed to other threads (not installed).

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

/// A few buffers that go round between the caller, who fills or parses
/// one, and the works (hashing, writing): each work runs on a thread of its
/// own over the bytes handed to it, in the order they were handed, and a
/// buffer comes back once every work is done with it. The threads start
/// with the first block that is not the last one, so a small file never
/// makes one; without threads the works run on the caller's.
///
/// One caller thread at a time; finish() (or the destructor) waits for the
/// works and joins the threads.
class KxMapBlockPipe
{
public:
  using Work = std::function<void(const char *data, size_t length)>;

  explicit KxMapBlockPipe(std::vector<Work> works);
  ~KxMapBlockPipe();
  KxMapBlockPipe(const KxMapBlockPipe &) = delete;
  KxMapBlockPipe &operator=(const KxMapBlockPipe &) = delete;

  /// A buffer the caller may use until it hands it over; waits while all
  /// the others are with the works.
  int take();
  std::vector<char> &buffer(int index) { return myBuffers[index].bytes; }
  /// Gives the buffer back, with length bytes at data (inside it) for the
  /// works; isLast when no more will follow.
  void hand(int index, const char *data, size_t length, bool isLast = false);
  /// Runs the works on bytes outside the buffers, after what was handed.
  void runHere(const char *data, size_t length);
  /// Waits until the works are done and joins the threads.
  void finish();

private:
  struct Buffer
  {
    std::vector<char> bytes;
    int pending = 0; // works still to run over it
    bool isFree = true;
  };
  struct Job
  {
    int buffer;
    const char *data;
    size_t length;
  };
  struct Worker
  {
    Work work;
    std::deque<Job> jobs;
    bool isWorking = false;
    std::thread thread;
  };
  static const int BUFFER_COUNT = 4;

  bool startThreads();
  void stopThreads();
  void loop(Worker *worker);
  void waitUntilIdle();

  std::vector<std::unique_ptr<Worker>> myWorkers;
  Buffer myBuffers[BUFFER_COUNT];
  std::mutex myMutex;
  std::condition_variable myChanged;
  bool myIsStopping = false;
  bool myHasThreads = false;
};

#endif
