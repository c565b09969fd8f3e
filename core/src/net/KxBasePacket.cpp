#include "net/KxBasePacket.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/KxLog.h"

namespace
{
// Fresh memory from calloc is zero already: a packet made and never filled
// touches none of its pages.
char *allocateZeroed(uint16_t size)
{
  char *buffer = static_cast<char *>(std::calloc(size > 0 ? size : 1, 1));
  if (buffer == nullptr)
    throw std::bad_alloc();
  return buffer;
}
} // namespace

KxBasePacket::KxBasePacket(uint16_t bufferSize, uint16_t headerLength, char *buffer,
                           uint16_t footerLength)
    : myHeaderLength(headerLength), myFooterLength(footerLength), myMaxLength(bufferSize),
      myReadLength(headerLength), myOwnMyBuf(false), myBuf(buffer), myLength(headerLength),
      myIsValid(true)
{
  if (buffer == nullptr && bufferSize > 0)
  {
    myBuf = allocateZeroed(bufferSize);
    myOwnMyBuf = true;
  }
}

KxBasePacket::~KxBasePacket()
{
  if (myOwnMyBuf)
    std::free(myBuf);
}

void KxBasePacket::empty()
{
  myLength = myHeaderLength;
  resetValid();
}

void KxBasePacket::log()
{
  KxLog::log(KxLog::Terse, "Packet: (length = %i)", myLength);
  for (int i = 0; i < myLength; i++)
  {
    unsigned char c = static_cast<unsigned char>(myBuf[i]);
    KxLog::log(KxLog::Terse, "  [%03i] % 5d\t0x%x", i, c, c);
  }
  KxLog::log(KxLog::Terse, "\n");
}

void KxBasePacket::printHex()
{
  KxLog::log(KxLog::Terse, "Packet: (length = %i)", myLength);
  for (int i = 0; i < myLength; i++)
    KxLog::log(KxLog::Terse, "  [%i] 0x%x ", i, static_cast<unsigned char>(myBuf[i]));
  KxLog::log(KxLog::Terse, "\n");
}

bool KxBasePacket::hasWriteCapacity(int length)
{
  if (length < 0)
  {
    KxLog::log(KxLog::Normal, "KxBasePacket::hasWriteCapacity(%d) cannot write negative amount",
               length);
    return false;
  }
  if (myBuf == nullptr || static_cast<long>(myLength) + length > static_cast<long>(myMaxLength))
  {
    myIsValid = false;
    return false;
  }
  return true;
}

uint16_t KxBasePacket::readableEnd() const
{
  return myLength >= myFooterLength ? static_cast<uint16_t>(myLength - myFooterLength) : 0;
}

bool KxBasePacket::isNextGood(int length) const
{
  if (length < 0 || myBuf == nullptr)
    return false;
  return static_cast<long>(myReadLength) + length <= static_cast<long>(readableEnd());
}

void KxBasePacket::putLE(uint64_t val, int bytes)
{
  if (!hasWriteCapacity(bytes))
    return;
  for (int i = 0; i < bytes; i++)
    myBuf[myLength + i] = static_cast<char>((val >> (8 * i)) & 0xff);
  myLength = static_cast<uint16_t>(myLength + bytes);
}

uint64_t KxBasePacket::getLE(int bytes)
{
  if (!isNextGood(bytes))
  {
    myIsValid = false;
    return 0;
  }
  uint64_t val = 0;
  for (int i = 0; i < bytes; i++)
    val |= static_cast<uint64_t>(static_cast<unsigned char>(myBuf[myReadLength + i])) << (8 * i);
  myReadLength = static_cast<uint16_t>(myReadLength + bytes);
  return val;
}

void KxBasePacket::byteToBuf(int8_t val)
{
  putLE(static_cast<uint8_t>(val), 1);
}
void KxBasePacket::byte2ToBuf(int16_t val)
{
  putLE(static_cast<uint16_t>(val), 2);
}
void KxBasePacket::byte4ToBuf(int32_t val)
{
  putLE(static_cast<uint32_t>(val), 4);
}
void KxBasePacket::byte8ToBuf(int64_t val)
{
  putLE(static_cast<uint64_t>(val), 8);
}
void KxBasePacket::uByteToBuf(uint8_t val)
{
  putLE(val, 1);
}
void KxBasePacket::uByte2ToBuf(uint16_t val)
{
  putLE(val, 2);
}
void KxBasePacket::uByte4ToBuf(uint32_t val)
{
  putLE(val, 4);
}
void KxBasePacket::uByte8ToBuf(uint64_t val)
{
  putLE(val, 8);
}

void KxBasePacket::strToBuf(const char *str)
{
  if (str == nullptr)
    str = "";
  size_t len = std::strlen(str) + 1;
  if (len > 0xffff || !hasWriteCapacity(static_cast<int>(len)))
  {
    myIsValid = false;
    return;
  }
  std::memcpy(myBuf + myLength, str, len);
  myLength = static_cast<uint16_t>(myLength + len);
}

void KxBasePacket::strNToBufUnchecked(const char *str, int length)
{
  if (str == nullptr || length <= 0)
    return;
  // Still never writes past the buffer: a caller's mistake invalidates.
  if (!hasWriteCapacity(length))
    return;
  std::memcpy(myBuf + myLength, str, length);
  myLength = static_cast<uint16_t>(myLength + length);
}

void KxBasePacket::strToBufPadded(const char *str, int length)
{
  if (!hasWriteCapacity(length))
    return;
  size_t textLen = str ? std::strlen(str) : 0;
  size_t copy = textLen < static_cast<size_t>(length) ? textLen : static_cast<size_t>(length);
  if (copy > 0)
    std::memcpy(myBuf + myLength, str, copy);
  std::memset(myBuf + myLength + copy, 0, length - copy);
  myLength = static_cast<uint16_t>(myLength + length);
}

void KxBasePacket::dataToBuf(const char *data, int length)
{
  if (data == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxBasePacket::dataToBuf(NULL, %d) cannot add from null address",
               length);
    return;
  }
  if (!hasWriteCapacity(length))
    return;
  if (length > 0)
    std::memcpy(myBuf + myLength, data, length);
  myLength = static_cast<uint16_t>(myLength + length);
}

void KxBasePacket::dataToBuf(const unsigned char *data, int length)
{
  dataToBuf(reinterpret_cast<const char *>(data), length);
}

int8_t KxBasePacket::bufToByte()
{
  return static_cast<int8_t>(getLE(1));
}
int16_t KxBasePacket::bufToByte2()
{
  return static_cast<int16_t>(getLE(2));
}
int32_t KxBasePacket::bufToByte4()
{
  return static_cast<int32_t>(getLE(4));
}
int64_t KxBasePacket::bufToByte8()
{
  return static_cast<int64_t>(getLE(8));
}
uint8_t KxBasePacket::bufToUByte()
{
  return static_cast<uint8_t>(getLE(1));
}
uint16_t KxBasePacket::bufToUByte2()
{
  return static_cast<uint16_t>(getLE(2));
}
uint32_t KxBasePacket::bufToUByte4()
{
  return static_cast<uint32_t>(getLE(4));
}
uint64_t KxBasePacket::bufToUByte8()
{
  return getLE(8);
}

void KxBasePacket::bufToStr(char *buffer, int size)
{
  if (buffer == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxBasePacket::bufToStr(NULL, %d) cannot write to null address",
               size);
    return;
  }
  if (size <= 0)
    return;
  buffer[0] = '\0';
  const uint16_t end = readableEnd();
  int copied = 0;
  bool terminated = false;
  bool truncated = false;
  while (myReadLength < end)
  {
    char c = myBuf[myReadLength++];
    if (c == '\0')
    {
      terminated = true;
      break;
    }
    if (copied < size - 1)
      buffer[copied++] = c;
    else
      truncated = true;
  }
  buffer[copied] = '\0';
  if (truncated)
    KxLog::log(KxLog::Normal,
               "KxBasePacket::bufToStr(buf, %d) output buf is not large enough "
               "for packet string",
               size);
  if (!terminated)
    myIsValid = false;
}

void KxBasePacket::bufToData(char *buffer, int length)
{
  if (buffer == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxBasePacket::bufToData(NULL, %d) cannot write to null address",
               length);
    return;
  }
  if (length <= 0)
    return;
  if (!isNextGood(length))
  {
    myIsValid = false;
    return;
  }
  std::memcpy(buffer, myBuf + myReadLength, length);
  myReadLength = static_cast<uint16_t>(myReadLength + length);
}

void KxBasePacket::bufToData(unsigned char *buffer, int length)
{
  bufToData(reinterpret_cast<char *>(buffer), length);
}

void KxBasePacket::resetRead()
{
  myReadLength = myHeaderLength;
  resetValid();
}

uint16_t KxBasePacket::getDataLength() const
{
  int len = static_cast<int>(myLength) - myFooterLength - myHeaderLength;
  return len > 0 ? static_cast<uint16_t>(len) : 0;
}

void KxBasePacket::setBuf(char *buffer, uint16_t size)
{
  if (myOwnMyBuf)
    std::free(myBuf);
  myOwnMyBuf = false;
  myBuf = buffer;
  myMaxLength = size;
}

void KxBasePacket::setMaxLength(uint16_t size)
{
  if (myMaxLength >= size && myBuf != nullptr)
    return;
  if (myOwnMyBuf)
    std::free(myBuf);
  myBuf = allocateZeroed(size);
  myOwnMyBuf = true;
  myMaxLength = size;
}

bool KxBasePacket::setLength(uint16_t length)
{
  // Also refused for a caller's buffer: its size is known since setBuf.
  if (length > myMaxLength)
    return false;
  myLength = length;
  return true;
}

bool KxBasePacket::setHeaderLength(uint16_t length)
{
  if (length > myMaxLength)
    return false;
  myHeaderLength = length;
  return true;
}

void KxBasePacket::duplicatePacket(const KxBasePacket *other)
{
  if (other == nullptr || other == this)
    return;
  uint16_t len = other->getLength();
  if (len > other->getMaxLength())
    len = other->getMaxLength();
  if (myMaxLength < len || myBuf == nullptr)
    setMaxLength(len);
  if (len > 0)
    std::memcpy(myBuf, other->getBuf(), len);
  myLength = len;
  myReadLength = other->getReadLength();
}
