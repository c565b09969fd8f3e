#include "net/KxNetPacket.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "base/KxUtil.h"

KxNetPacket::KxNetPacket(uint16_t bufferSize)
    : KxBasePacket(bufferSize, HEADER_LENGTH, nullptr, FOOTER_LENGTH), myArrival(TCP),
      myAddedFooter(false), myCommand(0)
{
  writeHeader();
}

KxNetPacket::~KxNetPacket() = default;

void KxNetPacket::empty()
{
  myCommand = 0;
  myAddedFooter = false;
  KxBasePacket::empty();
}

void KxNetPacket::writeHeader()
{
  if (myBuf == nullptr || myMaxLength < HEADER_LENGTH)
    return;
  uint16_t length = myLength;
  if (myAddedFooter && length >= HEADER_LENGTH + FOOTER_LENGTH)
  {
    // The checksum is recomputed and appended again after a header write.
    myLength = static_cast<uint16_t>(length - FOOTER_LENGTH);
    myAddedFooter = false;
  }
  else
  {
    length = static_cast<uint16_t>(length + FOOTER_LENGTH);
  }
  unsigned char *buf = reinterpret_cast<unsigned char *>(myBuf);
  buf[0] = SYNC1;
  buf[1] = SYNC2;
  buf[2] = static_cast<unsigned char>(length & 0xff);
  buf[3] = static_cast<unsigned char>(length >> 8);
  buf[4] = static_cast<unsigned char>(myCommand & 0xff);
  buf[5] = static_cast<unsigned char>(myCommand >> 8);
  if (myLength < HEADER_LENGTH)
    myLength = HEADER_LENGTH;
}

void KxNetPacket::finalizePacket()
{
  writeHeader();
  uint16_t sum = calcCheckSum();
  uByteToBuf(static_cast<uint8_t>(sum >> 8));
  uByteToBuf(static_cast<uint8_t>(sum & 0xff));
  myAddedFooter = true;
}

uint16_t KxNetPacket::calcCheckSum() const
{
  if (myBuf == nullptr)
    return 0;
  const unsigned char *buf = reinterpret_cast<const unsigned char *>(myBuf);
  const int length = myLength;
  int n = length - 2;
  int i = 3;
  uint16_t sum = 0;
  while (n > 3 && i + 1 < length)
  {
    sum = static_cast<uint16_t>(sum + ((buf[i] << 8) | buf[i + 1]));
    i += 2;
    n -= 2;
  }
  if (n > 0 && i < length)
    sum = static_cast<uint16_t>(sum ^ buf[i]);
  return sum;
}

bool KxNetPacket::verifyCheckSum() const
{
  if (myBuf == nullptr || myLength < FOOTER_LENGTH || myLength - FOOTER_LENGTH < myHeaderLength)
    return false;
  const unsigned char *buf = reinterpret_cast<const unsigned char *>(myBuf);
  uint16_t given = static_cast<uint16_t>((buf[myLength - 2] << 8) | buf[myLength - 1]);
  // The checksum covers the packet without its own two bytes.
  KxNetPacket *self = const_cast<KxNetPacket *>(this);
  uint16_t saved = self->myLength;
  self->myLength = static_cast<uint16_t>(saved - FOOTER_LENGTH);
  uint16_t calc = calcCheckSum();
  self->myLength = saved;
  return given == calc;
}

void KxNetPacket::resetRead()
{
  if (myBuf != nullptr && myMaxLength >= HEADER_LENGTH)
    myCommand = static_cast<uint16_t>(static_cast<unsigned char>(myBuf[4]) |
                                      (static_cast<unsigned char>(myBuf[5]) << 8));
  myReadLength = HEADER_LENGTH;
  resetValid();
}

void KxNetPacket::doubleToBuf(double val)
{
  char buf[256];
  if (std::isinf(val) && val < 0)
    std::strcpy(buf, "-INF");
  else if (std::isinf(val))
    std::strcpy(buf, "INF");
  else
    KxUtil::printValue(buf, sizeof(buf), "%g", val);
  strToBuf(buf);
}

double KxNetPacket::bufToDouble()
{
  char buf[256];
  bufToStr(buf, sizeof(buf));
  if (std::strcmp(buf, "-INF") == 0)
    return -std::numeric_limits<double>::infinity();
  if (std::strcmp(buf, "INF") == 0)
    return std::numeric_limits<double>::infinity();
  bool ok = false;
  double val = KxUtil::parseDouble(buf, &ok);
  return ok ? val : 0;
}

void KxNetPacket::duplicatePacket(const KxNetPacket *other)
{
  if (other == nullptr || other == this)
    return;
  uint16_t len = other->getLength();
  // Copy the checksum bytes too when they lie inside the other's buffer.
  int copy = len + FOOTER_LENGTH;
  if (copy > other->getMaxLength())
    copy = other->getMaxLength();
  int need = len + FOOTER_LENGTH;
  if (need > 0xffff)
    need = 0xffff;
  if (myMaxLength < need || myBuf == nullptr)
    setMaxLength(static_cast<uint16_t>(need));
  if (copy > myMaxLength)
    copy = myMaxLength;
  if (copy > 0)
    std::memcpy(myBuf, other->getBuf(), copy);
  myLength = len;
  myReadLength = other->getReadLength();
  myHeaderLength = other->getHeaderLength();
  myFooterLength = other->getFooterLength();
  myCommand = other->getCommand();
  myAddedFooter = other->isFooterAdded();
  myLogLabel = other->getLogLabel();
  myArrival = other->getArrival();
}
