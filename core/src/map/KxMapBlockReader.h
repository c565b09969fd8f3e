#ifndef KXMAPBLOCKREADER_H
#define KXMAPBLOCKREADER_H

// Block reading of map files (not installed).

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class KxMD5Calculator;

/// Reads a file in large blocks and hands out its lines whole, line end
/// included, however long they are; the last line may have no line end.
/// A zero byte becomes a blank as it is read, so text handling never stops
/// inside a line.
///
/// Every byte handed out is hashed exactly once and in file order: whole
/// runs of lines go to a second thread while the caller parses the next
/// block, and finish() hashes the rest and joins that thread. Lines that
/// were never handed out are not hashed.
class KxMapBlockReader
{
public:
  /// Reads from fd (not owned) and hashes into calculator (may be null).
  KxMapBlockReader(int fd, KxMD5Calculator *calculator);
  /// Finishes (see finish).
  ~KxMapBlockReader();
  KxMapBlockReader(const KxMapBlockReader &) = delete;
  KxMapBlockReader &operator=(const KxMapBlockReader &) = delete;

  /// The next line, [*begin, *end), valid until the next call; false at the
  /// end of the file, after a read error (see getReadError) or after finish.
  bool next(const char **begin, const char **end);
  /// Hashes what was handed out and is not hashed yet and joins the hashing
  /// thread; the calculator is the caller's again. No lines after this.
  void finish();
  /// The errno of a failed read, or 0.
  int getReadError() const { return myReadError; }

private:
  struct Buffer
  {
    std::vector<char> bytes;
    size_t size = 0;
    bool busy = false; // queued for hashing or being hashed
  };
  struct Run
  {
    int buffer;
    size_t from;
    size_t to;
  };
  static const int BUFFER_COUNT = 4;

  bool refill();
  int takeFreeBuffer();
  void hashRun(const Run &run, bool isLast);
  void hashLoop();
  void hash(const Run &run);

  int myFd;
  KxMD5Calculator *myCalculator;
  Buffer myBuffers[BUFFER_COUNT];
  int myCurrent = -1;
  size_t myPos = 0;         // where the next line starts in the current buffer
  size_t myHashedUpTo = 0;  // what of the current buffer went to hashing
  bool myIsEndOfFile = false;
  bool myIsFinished = false;
  int myReadError = 0;

  std::mutex myMutex;
  std::condition_variable myChanged;
  std::deque<Run> myRuns;
  bool myIsStopping = false;
  bool myHasThread = false;
  std::thread myHasher;
};

#endif
