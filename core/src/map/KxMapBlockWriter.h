#ifndef KXMAPBLOCKWRITER_H
#define KXMAPBLOCKWRITER_H

// Block writing of map text (not installed).

#include "base/KxFunctor.h"
#include "KxMapBlockPipe.h"

#include <cstddef>
#include <string>

/// A line sink that gathers map text into 64 KiB blocks and hands every
/// full block at once to its outputs (writing, hashing), each of which runs
/// on a thread of its own while the next block fills. A text longer than a
/// block goes out whole. flush() hands over the rest and waits for the
/// outputs.
///
/// Writers that know it can format straight into the block: room() gives
/// space for a number of bytes, advance() keeps what was written there.
class KxMapBlockWriter : public KxFunctor1<const char *>
{
public:
  static const size_t BLOCK_SIZE = 64 * 1024;
  using Output = KxMapBlockPipe::Work;

  /// The outputs run on other threads until flush() returns.
  explicit KxMapBlockWriter(std::vector<Output> outputs);
  KxMapBlockWriter(const KxMapBlockWriter &) = delete;
  KxMapBlockWriter &operator=(const KxMapBlockWriter &) = delete;

  void invoke() override {}
  /// Appends the text without its terminating zero.
  void invoke(const char *text) override;
  void append(const char *data, size_t length);
  /// Space for at least length bytes (at most BLOCK_SIZE).
  char *room(size_t length)
  {
    if (BLOCK_SIZE - myUsed < length)
      handBlock(false);
    return myBlock + myUsed;
  }
  /// Keeps the bytes written from room() up to end.
  void advance(char *end)
  {
    myUsed = static_cast<size_t>(end - myBlock);
    myLineNumber = 0;
  }
  /// Hands what is gathered to the output and waits until all is out.
  void flush();
  /// The longest line given through invoke(), line end not counted.
  size_t getLongestLine() const { return myLongestLine; }
  /// Lines given through invoke() longer than limit are noted: the first
  /// one's length (0 when none), its beginning and its number (from 1; 0
  /// once lines were formatted in place, which are not counted).
  void setLineLimit(size_t limit) { myLineLimit = limit; }
  int getLongLineNumber() const { return myLongLineNumber; }
  size_t getLongLineLength() const { return myLongLineLength; }
  const std::string &getLongLineStart() const { return myLongLineStart; }

private:
  void handBlock(bool isLast);

  KxMapBlockPipe myPipe;
  int myCurrent = -1;
  char *myBlock = nullptr;
  size_t myUsed = 0;
  size_t myLineLength = 0; // of the line invoke() is in
  size_t myLongestLine = 0;
  size_t myLineLimit = 0;
  int myLineNumber = 1; // of the line invoke() is in; 0 when not known
  int myLongLineNumber = 0;
  size_t myLongLineLength = 0;
  std::string myLongLineStart;
  bool myIsInLongLine = false;
  static const size_t START_KEPT = 200;
  std::string myLineStart; // of the line invoke() is in, up to START_KEPT bytes
};

#endif
