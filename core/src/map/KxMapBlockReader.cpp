#include "KxMapBlockReader.h"

#include "base/KxMD5Calculator.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Large enough to make reading and hand-over cheap, small enough to stay
// in the cache between parsing and hashing.
const size_t BLOCK_SIZE = 256 * 1024;
// The least a read asks for, should the file have grown since it was
// measured.
const size_t MIN_READ = 4096;

// At least size bytes, with no more room than asked for.
void grow(std::vector<char> &buffer, size_t size)
{
  if (buffer.size() >= size)
    return;
  buffer.reserve(size);
  buffer.resize(size);
}
} // namespace

KxMapBlockReader::KxMapBlockReader(int fd, KxMD5Calculator *calculator)
    : myFd(fd), myCalculator(calculator), myPipe({[calculator](const char *data, size_t length)
                                                  { calculator->appendBytes(data, length); }})
{
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
  {
    const off_t at = lseek(fd, 0, SEEK_CUR);
    myIsSizeKnown = at >= 0 && st.st_size >= at;
    if (myIsSizeKnown)
      myFileLeft = static_cast<size_t>(st.st_size - at);
  }
}

KxMapBlockReader::~KxMapBlockReader()
{
  finish();
}

bool KxMapBlockReader::next(const char **begin, const char **end, size_t limit)
{
  while (!myIsFinished && !myIsLineTooLong)
  {
    if (myCurrent >= 0 && myPos < mySize)
    {
      const char *data = myPipe.buffer(myCurrent).data();
      const char *start = data + myPos;
      const size_t left = mySize - myPos;
      const size_t searched = limit > 0 ? std::min(left, limit) : left;
      const char *newline = static_cast<const char *>(memchr(start, '\n', searched));
      if (newline == nullptr && limit > 0 && left > limit)
      {
        // Neither held nor read on: a file without line ends stops here.
        myIsLineTooLong = true;
        return false;
      }
      if (newline != nullptr || myIsEndOfFile)
      {
        *begin = start;
        *end = newline != nullptr ? newline + 1 : data + mySize;
        myPos = static_cast<size_t>(*end - data);
        return true;
      }
    }
    // After a read error no more lines: the one cut by it must not pass
    // for a whole one.
    if (myIsEndOfFile || !refill() || myReadError != 0)
      return false;
  }
  return false;
}

bool KxMapBlockReader::peek(const char **begin, const char **end)
{
  if (myIsFinished || myCurrent < 0 || myPos >= mySize)
    return false;
  const char *data = myPipe.buffer(myCurrent).data();
  *begin = data + myPos;
  *end = data + mySize;
  return true;
}

void KxMapBlockReader::skipTo(const char *p)
{
  myPos = static_cast<size_t>(p - myPipe.buffer(myCurrent).data());
}

bool KxMapBlockReader::refill()
{
  size_t tailLength = myCurrent >= 0 ? mySize - myPos : 0;
  // The start of a line that goes on in the next block moves along with it;
  // a long line makes the block grow, so that it is copied only a few times.
  size_t want = std::max(BLOCK_SIZE, tailLength);
  // No more room than the rest of the file needs, and all of it when that
  // is not much more (one byte over it shows its end at once): a file of
  // one long line is then held about once, not copied on a last growth.
  if (myIsSizeKnown && myFileLeft + 1 <= 2 * want)
    want = std::max(myFileLeft + 1, MIN_READ);
  int fresh;
  if (myCurrent >= 0 && myPos == 0)
  {
    // The whole block is the start of one line: nothing of it was handed
    // out, so it grows where it is rather than into a second block.
    fresh = myCurrent;
    myCurrent = -1;
    grow(myPipe.buffer(fresh), tailLength + want + 1);
  }
  else
  {
    fresh = myPipe.take();
    grow(myPipe.buffer(fresh), tailLength + want + 1);
    if (tailLength > 0)
      memcpy(myPipe.buffer(fresh).data(), myPipe.buffer(myCurrent).data() + myPos, tailLength);
    handCurrent(false);
  }
  std::vector<char> &buffer = myPipe.buffer(fresh);

  size_t got = 0;
  while (got < want)
  {
    ssize_t n = ::read(myFd, buffer.data() + tailLength + got, want - got);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
    {
      if (n < 0)
        myReadError = errno;
      myIsEndOfFile = true;
      break;
    }
    got += static_cast<size_t>(n);
  }
  myFileLeft -= std::min(myFileLeft, got);
  char *zero = buffer.data() + tailLength;
  char *stop = zero + got;
  while ((zero = static_cast<char *>(memchr(zero, '\0', static_cast<size_t>(stop - zero)))) !=
         nullptr)
    *zero++ = ' ';

  myCurrent = fresh;
  mySize = tailLength + got;
  myPos = 0;
  return mySize > 0;
}

void KxMapBlockReader::handCurrent(bool isLast)
{
  if (myCurrent < 0)
    return;
  // The block's lines handed out start at its beginning: the part of a
  // line carried over from the block before was not hashed there.
  myPipe.hand(myCurrent, myPipe.buffer(myCurrent).data(), myCalculator != nullptr ? myPos : 0,
              isLast);
  myCurrent = -1;
}

void KxMapBlockReader::finish()
{
  if (myIsFinished)
    return;
  myIsFinished = true;
  handCurrent(true);
  myPipe.finish();
}
