#include "KxMapBlockWriter.h"

#include <algorithm>
#include <cstring>

KxMapBlockWriter::KxMapBlockWriter(std::vector<Output> outputs) : myPipe(std::move(outputs))
{
  handBlock(true);
}

void KxMapBlockWriter::invoke(const char *text)
{
  if (text == nullptr)
    return;
  const size_t length = strlen(text);
  // Header lines come this way; data lines are formatted in place.
  const char *at = text, *end = text + length;
  for (;;)
  {
    const char *newline = static_cast<const char *>(memchr(at, '\n', end - at));
    myLineLength += static_cast<size_t>((newline != nullptr ? newline : end) - at);
    myLongestLine = std::max(myLongestLine, myLineLength);
    if (newline == nullptr)
      break;
    myLineLength = 0;
    at = newline + 1;
  }
  append(text, length);
}

void KxMapBlockWriter::append(const char *data, size_t length)
{
  if (length > BLOCK_SIZE - myUsed)
  {
    handBlock(false);
    if (length > BLOCK_SIZE)
    {
      myPipe.runHere(data, length);
      return;
    }
  }
  memcpy(myBlock + myUsed, data, length);
  myUsed += length;
}

void KxMapBlockWriter::handBlock(bool isLast)
{
  if (myCurrent >= 0)
    myPipe.hand(myCurrent, myBlock, myUsed, isLast);
  myCurrent = myPipe.take();
  std::vector<char> &buffer = myPipe.buffer(myCurrent);
  buffer.resize(BLOCK_SIZE);
  myBlock = buffer.data();
  myUsed = 0;
}

void KxMapBlockWriter::flush()
{
  handBlock(true);
  myPipe.finish();
}
