#include "fwtesting/WireCodec.h"

#include <cstdio>
#include <cstring>

namespace fwtest
{
namespace
{
const uint8_t SYNC1 = 0x0F;
const uint8_t SYNC2 = 0x0C;
const size_t MIN_FRAME = 8;
const size_t MAX_FRAME = 32000;
} // namespace

uint16_t wireChecksum(const uint8_t *frame, size_t length)
{
  // Pairs from byte 3 on, high byte first; a last single byte is XORed in,
  // and for odd lengths the byte before the checksum does not count.
  uint16_t sum = 0;
  long n = static_cast<long>(length) - 2;
  size_t i = 3;
  while (n > 3)
  {
    sum = static_cast<uint16_t>(sum + ((frame[i] << 8) | frame[i + 1]));
    i += 2;
    n -= 2;
  }
  if (n > 0)
    sum = static_cast<uint16_t>(sum ^ frame[i]);
  return sum;
}

Bytes encodeFrame(uint16_t command, const Bytes &body)
{
  size_t total = body.size() + 8;
  Bytes out;
  out.reserve(total);
  out.push_back(SYNC1);
  out.push_back(SYNC2);
  out.push_back(static_cast<uint8_t>(total & 0xff));
  out.push_back(static_cast<uint8_t>((total >> 8) & 0xff));
  out.push_back(static_cast<uint8_t>(command & 0xff));
  out.push_back(static_cast<uint8_t>(command >> 8));
  out.insert(out.end(), body.begin(), body.end());
  uint16_t sum = wireChecksum(out.data(), out.size());
  out.push_back(static_cast<uint8_t>(sum >> 8));
  out.push_back(static_cast<uint8_t>(sum & 0xff));
  return out;
}

bool decodeFrame(const uint8_t *data, size_t size, Frame &frame)
{
  if (size < MIN_FRAME || data[0] != SYNC1 || data[1] != SYNC2)
    return false;
  size_t length = data[2] | (data[3] << 8);
  if (length != size)
    return false;
  uint16_t given = static_cast<uint16_t>((data[size - 2] << 8) | data[size - 1]);
  if (given != wireChecksum(data, size - 2))
    return false;
  frame.command = static_cast<uint16_t>(data[4] | (data[5] << 8));
  frame.body.assign(data + 6, data + size - 2);
  return true;
}

void FrameStream::feed(const uint8_t *data, size_t size)
{
  myBuffer.insert(myBuffer.end(), data, data + size);
}

bool FrameStream::next(Frame &frame)
{
  for (;;)
  {
    size_t start = 0;
    while (start < myBuffer.size() && !(myBuffer[start] == SYNC1 && (start + 1 == myBuffer.size() ||
                                                                     myBuffer[start + 1] == SYNC2)))
      start++;
    myDropped += start;
    myBuffer.erase(myBuffer.begin(), myBuffer.begin() + static_cast<long>(start));
    if (myBuffer.size() < 4)
      return false;
    size_t length = myBuffer[2] | (myBuffer[3] << 8);
    if (length < MIN_FRAME || length > MAX_FRAME)
    {
      myDropped++;
      myBuffer.erase(myBuffer.begin());
      continue;
    }
    if (myBuffer.size() < length)
      return false;
    if (decodeFrame(myBuffer.data(), length, frame))
    {
      myBuffer.erase(myBuffer.begin(), myBuffer.begin() + static_cast<long>(length));
      return true;
    }
    myDropped++;
    myBuffer.erase(myBuffer.begin());
  }
}

BodyWriter &BodyWriter::u8(uint8_t v)
{
  myData.push_back(v);
  return *this;
}

BodyWriter &BodyWriter::u16(uint16_t v)
{
  myData.push_back(static_cast<uint8_t>(v & 0xff));
  myData.push_back(static_cast<uint8_t>(v >> 8));
  return *this;
}

BodyWriter &BodyWriter::u32(uint32_t v)
{
  for (int i = 0; i < 4; i++)
    myData.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xff));
  return *this;
}

BodyWriter &BodyWriter::i64(int64_t v)
{
  const uint64_t bits = static_cast<uint64_t>(v);
  u32(static_cast<uint32_t>(bits & 0xffffffffu));
  return u32(static_cast<uint32_t>(bits >> 32));
}

BodyWriter &BodyWriter::str(const std::string &text)
{
  myData.insert(myData.end(), text.begin(), text.end());
  myData.push_back(0);
  return *this;
}

BodyWriter &BodyWriter::dbl(double v)
{
  char text[64];
  std::snprintf(text, sizeof(text), "%g", v);
  return str(text);
}

BodyWriter &BodyWriter::bytes(const void *data, size_t size)
{
  const uint8_t *p = static_cast<const uint8_t *>(data);
  myData.insert(myData.end(), p, p + size);
  return *this;
}

uint8_t BodyReader::u8()
{
  if (remaining() < 1)
  {
    myOk = false;
    return 0;
  }
  return myData[myPos++];
}

uint16_t BodyReader::u16()
{
  if (remaining() < 2)
  {
    myOk = false;
    return 0;
  }
  uint16_t v = static_cast<uint16_t>(myData[myPos] | (myData[myPos + 1] << 8));
  myPos += 2;
  return v;
}

int64_t BodyReader::i64()
{
  const uint64_t lo = u32();
  const uint64_t hi = u32();
  return static_cast<int64_t>(lo | (hi << 32));
}

uint32_t BodyReader::u32()
{
  if (remaining() < 4)
  {
    myOk = false;
    return 0;
  }
  uint32_t v = 0;
  for (int i = 0; i < 4; i++)
    v |= static_cast<uint32_t>(myData[myPos + i]) << (8 * i);
  myPos += 4;
  return v;
}

std::string BodyReader::str()
{
  size_t end = myPos;
  while (end < myData.size() && myData[end] != 0)
    end++;
  if (end >= myData.size())
  {
    myOk = false;
    myPos = myData.size();
    return std::string();
  }
  std::string text(myData.begin() + static_cast<long>(myPos),
                   myData.begin() + static_cast<long>(end));
  myPos = end + 1;
  return text;
}

Bytes BodyReader::bytes(size_t size)
{
  if (remaining() < size)
  {
    myOk = false;
    return Bytes();
  }
  Bytes out(myData.begin() + static_cast<long>(myPos),
            myData.begin() + static_cast<long>(myPos + size));
  myPos += size;
  return out;
}

Bytes BodyReader::rest()
{
  return bytes(remaining());
}
} // namespace fwtest
