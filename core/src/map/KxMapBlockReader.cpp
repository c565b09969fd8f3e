#include "KxMapBlockReader.h"

#include "base/KxMD5Calculator.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace
{
// Large enough to make reading and hand-over cheap, small enough to stay
// in the cache between parsing and hashing.
const size_t BLOCK_SIZE = 256 * 1024;
} // namespace

KxMapBlockReader::KxMapBlockReader(int fd, KxMD5Calculator *calculator)
    : myFd(fd), myCalculator(calculator),
      myPipe({[calculator](const char *data, size_t length)
              { calculator->appendBytes(data, length); }})
{
}

KxMapBlockReader::~KxMapBlockReader()
{
  finish();
}

bool KxMapBlockReader::next(const char **begin, const char **end)
{
  while (!myIsFinished)
  {
    if (myCurrent >= 0 && myPos < mySize)
    {
      const char *data = myPipe.buffer(myCurrent).data();
      const char *start = data + myPos;
      const char *newline = static_cast<const char *>(memchr(start, '\n', mySize - myPos));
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
  int fresh = myPipe.take();
  std::vector<char> &buffer = myPipe.buffer(fresh);
  // The start of a line that goes on in the next block moves along with it;
  // a long line makes the block grow, so that it is copied only a few times.
  size_t tailLength = myCurrent >= 0 ? mySize - myPos : 0;
  size_t want = std::max(BLOCK_SIZE, tailLength);
  if (buffer.size() < tailLength + want)
    buffer.resize(tailLength + want);
  if (tailLength > 0)
    memcpy(buffer.data(), myPipe.buffer(myCurrent).data() + myPos, tailLength);
  handCurrent(false);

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
