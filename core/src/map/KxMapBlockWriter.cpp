#include "KxMapBlockWriter.h"

#include <cstring>

KxMapBlockWriter::KxMapBlockWriter(std::vector<Output> outputs) : myPipe(std::move(outputs))
{
  handBlock(true);
}

void KxMapBlockWriter::invoke(const char *text)
{
  if (text != nullptr)
    append(text, strlen(text));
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
