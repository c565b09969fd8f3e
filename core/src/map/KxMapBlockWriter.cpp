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
    const char *stop = newline != nullptr ? newline : end;
    if (myLineLimit != 0 && myLineLength < START_KEPT && myLongLineLength == 0)
      myLineStart.append(at, std::min(static_cast<size_t>(stop - at), START_KEPT - myLineLength));
    myLineLength += static_cast<size_t>(stop - at);
    myLongestLine = std::max(myLongestLine, myLineLength);
    if (myLineLimit != 0 && myLineLength > myLineLimit)
    {
      // The first long line is kept, also as it goes on over calls.
      if (myLongLineLength == 0)
      {
        myLongLineStart = myLineStart;
        myLongLineNumber = myLineNumber;
        myIsInLongLine = true;
      }
      if (myIsInLongLine)
        myLongLineLength = myLineLength;
    }
    if (newline == nullptr)
      break;
    myLineLength = 0;
    myLineStart.clear();
    myIsInLongLine = false;
    if (myLineNumber != 0)
      ++myLineNumber;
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
