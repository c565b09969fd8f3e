#ifndef KXMAPBLOCKREADER_H
#define KXMAPBLOCKREADER_H

// Block reading of map files (not installed).

#include "KxMapBlockPipe.h"

#include <cstddef>

class KxMD5Calculator;

/// Reads a file in large blocks and hands out its lines whole, line end
/// included, however long they are; the last line may have no line end.
/// A line longer than a block grows its block in place, to no more than the
/// file's size, so that it is held about once.
/// A zero byte becomes a blank as it is read, so text handling never stops
/// inside a line.
///
/// Every byte handed out is hashed exactly once and in file order: the
/// lines of a block go to a second thread while the caller parses the next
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
  /// With a limit, a line longer than limit bytes (line end included) is
  /// not read on once that shows: the result is false and isLineTooLong().
  bool next(const char **begin, const char **end, size_t limit = 0);
  /// The last next() stopped at a line longer than its limit; no more lines.
  bool isLineTooLong() const { return myIsLineTooLong; }
  /// The unread bytes of the current block, [*begin, *end), for a caller
  /// that takes whole lines straight from there (see skipTo); false when
  /// there are none, and next() reads on.
  bool peek(const char **begin, const char **end);
  /// Counts the bytes up to p, the start of a line returned by peek(), as
  /// handed out.
  void skipTo(const char *p);
  /// Hashes what was handed out and is not hashed yet and joins the hashing
  /// thread; the calculator is the caller's again. No lines after this.
  void finish();
  /// The errno of a failed read, or 0.
  int getReadError() const { return myReadError; }

private:
  bool refill();
  /// Hands the lines given out from the current block to the hashing.
  void handCurrent(bool isLast);

  int myFd;
  KxMD5Calculator *myCalculator;
  KxMapBlockPipe myPipe;
  int myCurrent = -1;
  size_t mySize = 0;     // bytes in the current block
  size_t myPos = 0;      // where the next line starts in it
  size_t myFileLeft = 0; // bytes of the file not read yet, by its size
  bool myIsSizeKnown = false;
  bool myIsEndOfFile = false;
  bool myIsFinished = false;
  bool myIsLineTooLong = false;
  int myReadError = 0;
};

#endif
