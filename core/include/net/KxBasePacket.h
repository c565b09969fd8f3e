#ifndef KXBASEPACKET_H
#define KXBASEPACKET_H

#include <cstdint>

/// Byte buffer made of a header, a body and a footer, with typed writers that
/// append to the body and bounded readers that walk through it. Any write or
/// read that does not fit clears the valid flag and touches nothing.
class KxBasePacket
{
public:
  KxBasePacket(uint16_t bufferSize = 0, uint16_t headerLength = 0, char *buffer = nullptr,
               uint16_t footerLength = 0);
  virtual ~KxBasePacket();

  KxBasePacket(const KxBasePacket &) = delete;
  KxBasePacket &operator=(const KxBasePacket &) = delete;

  virtual void empty();
  virtual void finalizePacket() {}
  virtual void log();
  virtual void printHex();
  virtual bool isValid() { return myIsValid; }
  virtual void resetValid() { myIsValid = true; }

  virtual void byteToBuf(int8_t val);
  virtual void byte2ToBuf(int16_t val);
  virtual void byte4ToBuf(int32_t val);
  virtual void byte8ToBuf(int64_t val);
  virtual void uByteToBuf(uint8_t val);
  virtual void uByte2ToBuf(uint16_t val);
  virtual void uByte4ToBuf(uint32_t val);
  virtual void uByte8ToBuf(uint64_t val);
  virtual void strToBuf(const char *str);
  /// Copies without the text checks of strToBuf; the caller guarantees the
  /// room, and a copy that would not fit writes nothing.
  virtual void strNToBufUnchecked(const char *str, int length);
  virtual void strToBufPadded(const char *str, int length);
  virtual void dataToBuf(const char *data, int length);
  virtual void dataToBuf(const unsigned char *data, int length);

  virtual int8_t bufToByte();
  virtual int16_t bufToByte2();
  virtual int32_t bufToByte4();
  virtual int64_t bufToByte8();
  virtual uint8_t bufToUByte();
  virtual uint16_t bufToUByte2();
  virtual uint32_t bufToUByte4();
  virtual uint64_t bufToUByte8();
  virtual void bufToStr(char *buffer, int size);
  virtual void bufToData(char *buffer, int length);
  virtual void bufToData(unsigned char *buffer, int length);

  virtual void resetRead();
  virtual uint16_t getLength() const { return myLength; }
  virtual uint16_t getDataLength() const;
  virtual uint16_t getReadLength() const { return myReadLength; }
  virtual uint16_t getDataReadLength() const
  {
    return myReadLength >= myHeaderLength ? static_cast<uint16_t>(myReadLength - myHeaderLength)
                                          : 0;
  }
  virtual uint16_t getHeaderLength() const { return myHeaderLength; }
  virtual uint16_t getFooterLength() const { return myFooterLength; }
  virtual uint16_t getMaxLength() const { return myMaxLength; }
  virtual const char *getBuf() const { return myBuf; }
  virtual char *getBuf() { return myBuf; }
  virtual void setBuf(char *buffer, uint16_t size);
  virtual void setMaxLength(uint16_t size);
  virtual bool setLength(uint16_t length);
  virtual void setReadIndex(uint16_t readIndex) { myReadLength = readIndex; }
  virtual bool setHeaderLength(uint16_t length);
  virtual void duplicatePacket(const KxBasePacket *other);

protected:
  /// True when length more bytes fit; otherwise marks the packet invalid.
  bool hasWriteCapacity(int length);
  /// True when length more bytes can be read before the readable end.
  bool isNextGood(int length) const;
  uint16_t readableEnd() const;
  void putLE(uint64_t val, int bytes);
  uint64_t getLE(int bytes);

  uint16_t myHeaderLength;
  uint16_t myFooterLength;
  uint16_t myMaxLength;
  uint16_t myReadLength;
  bool myOwnMyBuf;
  char *myBuf;
  uint16_t myLength;
  bool myIsValid;
};

#endif
