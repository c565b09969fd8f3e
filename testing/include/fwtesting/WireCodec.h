#ifndef FWTESTING_WIRECODEC_H
#define FWTESTING_WIRECODEC_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// The robot server's packet format, written independently of the client's
/// packet classes so that one mistake cannot hide on both sides.
namespace fwtest
{
using Bytes = std::vector<uint8_t>;

/// Checksum over the first length bytes of a frame (without its checksum).
uint16_t wireChecksum(const uint8_t *frame, size_t length);
/// A whole frame: sync bytes, length, command, body, checksum.
Bytes encodeFrame(uint16_t command, const Bytes &body);

struct Frame
{
  uint16_t command = 0;
  Bytes body;
};

/// Decodes exactly one frame; false when sync, length or checksum is wrong.
bool decodeFrame(const uint8_t *data, size_t size, Frame &frame);

/// Cuts a byte stream into frames; skips noise and bad frames.
class FrameStream
{
public:
  void feed(const uint8_t *data, size_t size);
  bool next(Frame &frame);
  size_t droppedBytes() const { return myDropped; }
  /// Bytes fed that no frame returned so far has taken.
  size_t buffered() const { return myBuffer.size(); }

private:
  Bytes myBuffer;
  size_t myDropped = 0;
};

class BodyWriter
{
public:
  BodyWriter &u8(uint8_t v);
  BodyWriter &i8(int8_t v) { return u8(static_cast<uint8_t>(v)); }
  BodyWriter &u16(uint16_t v);
  BodyWriter &i16(int16_t v) { return u16(static_cast<uint16_t>(v)); }
  BodyWriter &u32(uint32_t v);
  BodyWriter &i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
  BodyWriter &i64(int64_t v);
  /// Text and its terminating zero byte.
  BodyWriter &str(const std::string &text);
  /// A double the way the protocol sends it: as text ("%g").
  BodyWriter &dbl(double v);
  BodyWriter &bytes(const void *data, size_t size);
  BodyWriter &bytes(const Bytes &data) { return bytes(data.data(), data.size()); }
  const Bytes &data() const { return myData; }
  operator const Bytes &() const { return myData; }

private:
  Bytes myData;
};

/// Reads a body; every read past the end fails and clears ok().
class BodyReader
{
public:
  explicit BodyReader(const Bytes &body) : myData(body) {}
  uint8_t u8();
  uint16_t u16();
  int16_t i16() { return static_cast<int16_t>(u16()); }
  uint32_t u32();
  int32_t i32() { return static_cast<int32_t>(u32()); }
  int64_t i64();
  std::string str();
  Bytes bytes(size_t size);
  Bytes rest();
  size_t remaining() const { return myData.size() - myPos; }
  bool ok() const { return myOk; }

private:
  const Bytes &myData;
  size_t myPos = 0;
  bool myOk = true;
};
} // namespace fwtest

#endif
