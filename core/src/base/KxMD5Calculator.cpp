#include "base/KxMD5Calculator.h"

#include "base/KxLog.h"

#include <cstdio>
#include <cstring>

KxMD5Calculator::KxMD5Calculator(KxFunctor1<const char *> *secondFunctor)
    : myFunctor(this, &KxMD5Calculator::append), mySecondFunctor(secondFunctor), myIsFinished(false)
{
  KxMD5::init(&myState);
  memset(myDigest, 0, sizeof(myDigest));
}

KxMD5Calculator::~KxMD5Calculator() {}

void KxMD5Calculator::append(const char *text)
{
  if (text == nullptr)
  {
    KxLog::log(KxLog::Terse, "KxMD5Calculator::append cannot append null string");
    return;
  }
  // A finished run keeps its digest until reset; the text still goes on.
  if (!myIsFinished)
    appendBytes(text, strlen(text));
  if (mySecondFunctor != nullptr)
    mySecondFunctor->invoke(text);
}

void KxMD5Calculator::appendBytes(const void *data, size_t length)
{
  if (myIsFinished || data == nullptr)
    return;
  // In chunks, so that lengths beyond the int range are hashed whole.
  const unsigned char *p = static_cast<const unsigned char *>(data);
  while (length > 0)
  {
    int chunk = length > (1u << 30) ? (1 << 30) : static_cast<int>(length);
    KxMD5::append(&myState, p, chunk);
    p += chunk;
    length -= static_cast<size_t>(chunk);
  }
}

void KxMD5Calculator::setSecondFunctor(KxFunctor1<const char *> *secondFunctor)
{
  mySecondFunctor = secondFunctor;
}

unsigned char *KxMD5Calculator::getDigest()
{
  if (!myIsFinished)
  {
    KxMD5::finish(&myState, myDigest);
    myIsFinished = true;
  }
  return myDigest;
}

void KxMD5Calculator::reset()
{
  myIsFinished = false;
  myDigest[0] = 0;
  KxMD5::init(&myState);
}

void KxMD5Calculator::toDisplay(const unsigned char *digest, size_t digestLength, char *buffer,
                                size_t bufferLength)
{
  if (digest == nullptr || buffer == nullptr || bufferLength == 0)
    return;
  memset(buffer, 0, bufferLength);
  static const char hex[] = "0123456789abcdef";
  for (size_t i = 0; i < digestLength && 2 * i + 3 <= bufferLength; ++i)
  {
    buffer[2 * i] = hex[digest[i] >> 4];
    buffer[2 * i + 1] = hex[digest[i] & 0x0F];
  }
  buffer[bufferLength - 1] = '\0';
}
