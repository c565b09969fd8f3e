#include "KxMapBlockReader.h"

#include "base/KxMD5Calculator.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <unistd.h>

namespace
{
// Large enough to make reading and hand-over cheap, small enough to stay
// in the cache between parsing and hashing.
const size_t BLOCK_SIZE = 256 * 1024;
} // namespace

KxMapBlockReader::KxMapBlockReader(int fd, KxMD5Calculator *calculator)
    : myFd(fd), myCalculator(calculator)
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
    if (myCurrent >= 0 && myPos < myBuffers[myCurrent].size)
    {
      const Buffer &buffer = myBuffers[myCurrent];
      const char *data = buffer.bytes.data();
      const char *start = data + myPos;
      const char *newline =
          static_cast<const char *>(memchr(start, '\n', buffer.size - myPos));
      if (newline != nullptr || myIsEndOfFile)
      {
        *begin = start;
        *end = newline != nullptr ? newline + 1 : data + buffer.size;
        myPos = static_cast<size_t>(*end - data);
        return true;
      }
    }
    if (myIsEndOfFile || !refill())
      return false;
  }
  return false;
}

bool KxMapBlockReader::refill()
{
  int fresh = takeFreeBuffer();
  Buffer &buffer = myBuffers[fresh];
  // The start of a line that goes on in the next block moves along with it;
  // a long line makes the block grow, so that it is copied only a few times.
  const char *tail = nullptr;
  size_t tailLength = 0;
  if (myCurrent >= 0)
  {
    tail = myBuffers[myCurrent].bytes.data() + myPos;
    tailLength = myBuffers[myCurrent].size - myPos;
  }
  size_t want = std::max(BLOCK_SIZE, tailLength);
  if (buffer.bytes.size() < tailLength + want)
    buffer.bytes.resize(tailLength + want);
  if (tailLength > 0)
    memcpy(buffer.bytes.data(), tail, tailLength);
  if (myCurrent >= 0)
    hashRun(Run{myCurrent, myHashedUpTo, myPos}, false);

  size_t got = 0;
  while (got < want)
  {
    ssize_t n = ::read(myFd, buffer.bytes.data() + tailLength + got, want - got);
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
  char *zero = buffer.bytes.data() + tailLength;
  char *stop = zero + got;
  while ((zero = static_cast<char *>(memchr(zero, '\0', static_cast<size_t>(stop - zero)))) !=
         nullptr)
    *zero++ = ' ';

  buffer.size = tailLength + got;
  myCurrent = fresh;
  myPos = 0;
  myHashedUpTo = 0;
  return buffer.size > 0;
}

int KxMapBlockReader::takeFreeBuffer()
{
  std::unique_lock<std::mutex> lock(myMutex);
  for (;;)
  {
    for (int i = 0; i < BUFFER_COUNT; ++i)
      if (i != myCurrent && !myBuffers[i].busy)
        return i;
    myChanged.wait(lock);
  }
}

void KxMapBlockReader::hashRun(const Run &run, bool isLast)
{
  if (myCalculator == nullptr || run.to <= run.from)
    return;
  if (!myHasThread && !isLast)
  {
    try
    {
      myHasher = std::thread(&KxMapBlockReader::hashLoop, this);
      myHasThread = true;
    }
    catch (const std::system_error &)
    {
      // No second thread: the runs are hashed here.
    }
  }
  if (!myHasThread)
  {
    hash(run);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(myMutex);
    myBuffers[run.buffer].busy = true;
    myRuns.push_back(run);
  }
  myChanged.notify_all();
}

void KxMapBlockReader::hashLoop()
{
  std::unique_lock<std::mutex> lock(myMutex);
  for (;;)
  {
    myChanged.wait(lock, [this] { return !myRuns.empty() || myIsStopping; });
    if (myRuns.empty())
      return;
    Run run = myRuns.front();
    myRuns.pop_front();
    lock.unlock();
    hash(run);
    lock.lock();
    myBuffers[run.buffer].busy = false;
    myChanged.notify_all();
  }
}

void KxMapBlockReader::hash(const Run &run)
{
  myCalculator->appendBytes(myBuffers[run.buffer].bytes.data() + run.from, run.to - run.from);
}

void KxMapBlockReader::finish()
{
  if (myIsFinished)
    return;
  myIsFinished = true;
  if (myCurrent >= 0)
  {
    hashRun(Run{myCurrent, myHashedUpTo, myPos}, true);
    myHashedUpTo = myPos;
  }
  if (myHasThread)
  {
    {
      std::lock_guard<std::mutex> lock(myMutex);
      myIsStopping = true;
    }
    myChanged.notify_all();
    myHasher.join();
    myHasThread = false;
  }
}
