#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/KxFunctor.h"
#include "base/KxLog.h"
#include "net/KxNetPacket.h"

#include "fwtesting/TestUtil.h"

using fwtest::LogCapture;

namespace
{
using Bytes = std::vector<unsigned char>;

Bytes bytesOf(const KxBasePacket &packet)
{
  const unsigned char *b = reinterpret_cast<const unsigned char *>(packet.getBuf());
  return Bytes(b, b + packet.getLength());
}

struct WireCase
{
  const char *name;
  std::function<void(KxNetPacket &)> build;
  Bytes wire;
};

void PrintTo(const WireCase &c, std::ostream *os)
{
  *os << c.name;
}

class KxNetPacketWireTest : public ::testing::TestWithParam<WireCase>
{
};

TEST_P(KxNetPacketWireTest, FinalisedBytesMatch)
{
  KxNetPacket packet;
  GetParam().build(packet);
  packet.finalizePacket();
  EXPECT_EQ(bytesOf(packet), GetParam().wire);
  EXPECT_TRUE(packet.verifyCheckSum());
  // Finalising twice gives the same bytes.
  packet.finalizePacket();
  EXPECT_EQ(bytesOf(packet), GetParam().wire);
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, KxNetPacketWireTest,
    ::testing::Values(
        WireCase{"Empty", [](KxNetPacket &) {}, {0x0F, 0x0C, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00}},
        WireCase{"CommandTwo",
                 [](KxNetPacket &p) { p.setCommand(2); },
                 {0x0F, 0x0C, 0x08, 0x00, 0x02, 0x00, 0x00, 0x02}},
        WireCase{
            "IntegersLowByteFirst",
            [](KxNetPacket &p)
            {
              p.setCommand(129);
              p.uByte2ToBuf(5);
              p.byte4ToBuf(1000);
            },
            {0x0F, 0x0C, 0x0E, 0x00, 0x81, 0x00, 0x05, 0x00, 0xE8, 0x03, 0x00, 0x00, 0x04, 0x6E}},
        WireCase{"Text",
                 [](KxNetPacket &p)
                 {
                   p.setCommand(0x1234);
                   p.strToBuf("abc");
                 },
                 {0x0F, 0x0C, 0x0C, 0x00, 0x34, 0x12, 0x61, 0x62, 0x63, 0x00, 0x74, 0xF8}},
        WireCase{"OddLength",
                 [](KxNetPacket &p)
                 {
                   p.setCommand(7);
                   p.uByteToBuf(1);
                 },
                 {0x0F, 0x0C, 0x09, 0x00, 0x07, 0x00, 0x01, 0x00, 0x07}}),
    [](const ::testing::TestParamInfo<WireCase> &info) { return info.param.name; });

TEST(KxNetPacketTest, NewPacketHasSixByteHeader)
{
  KxNetPacket packet;
  EXPECT_EQ(bytesOf(packet), (Bytes{0x0F, 0x0C, 0x08, 0x00, 0x00, 0x00}));
  EXPECT_EQ(packet.getMaxLength(), 32005);
}

TEST(KxNetPacketTest, OddLengthChecksumIgnoresLastBodyByte)
{
  KxNetPacket a;
  a.setCommand(7);
  a.uByteToBuf(1);
  a.finalizePacket();
  KxNetPacket b;
  b.setCommand(7);
  b.uByteToBuf(0xEE);
  b.finalizePacket();
  EXPECT_EQ(a.getBuf()[7], b.getBuf()[7]);
  EXPECT_EQ(a.getBuf()[8], b.getBuf()[8]);
}

TEST(KxNetPacketTest, VerifyChecksum)
{
  KxNetPacket shortPacket(8);
  shortPacket.setLength(7);
  EXPECT_FALSE(shortPacket.verifyCheckSum());

  KxNetPacket good;
  good.setCommand(0x1234);
  good.strToBuf("abc");
  good.finalizePacket();
  EXPECT_TRUE(good.verifyCheckSum());
  good.getBuf()[7] = 'x';
  EXPECT_FALSE(good.verifyCheckSum());
}

TEST(KxNetPacketTest, WriterBeyondCapacityWritesNothingAndInvalidates)
{
  KxBasePacket packet(4, 0, nullptr, 0);
  packet.uByte2ToBuf(0x0102);
  packet.uByte2ToBuf(0x0304);
  ASSERT_TRUE(packet.isValid());
  const Bytes full = bytesOf(packet);
  packet.uByteToBuf(9);
  EXPECT_FALSE(packet.isValid());
  EXPECT_EQ(bytesOf(packet), full);
  packet.resetValid();
  packet.strToBuf("");
  packet.dataToBuf("x", 1);
  packet.byte4ToBuf(1);
  EXPECT_FALSE(packet.isValid());
  EXPECT_EQ(bytesOf(packet), full);
}

TEST(KxNetPacketTest, ReadersAreBoundedByReadableEnd)
{
  KxNetPacket packet;
  packet.setCommand(9);
  packet.uByte2ToBuf(7);
  packet.uByteToBuf(3);
  packet.finalizePacket();
  packet.resetRead();
  EXPECT_EQ(packet.getCommand(), 9);
  EXPECT_EQ(packet.bufToUByte2(), 7);
  // Three readable bytes would be needed past here; only one remains and
  // the checksum is never handed to a reader.
  uint16_t before = packet.getReadLength();
  EXPECT_EQ(packet.bufToUByte4(), 0u);
  EXPECT_EQ(packet.getReadLength(), before);
  EXPECT_FALSE(packet.isValid());
  packet.resetValid();
  EXPECT_TRUE(packet.isValid());
  EXPECT_EQ(packet.bufToUByte(), 3);
  EXPECT_EQ(packet.bufToUByte(), 0);
  EXPECT_FALSE(packet.isValid());

  char data[4] = {1, 2, 3, 4};
  packet.resetRead();
  packet.bufToData(data, 4);
  EXPECT_FALSE(packet.isValid());
  EXPECT_EQ(data[0], 1);
}

TEST(KxNetPacketTest, SignedAndUnsignedReadersRoundTrip)
{
  KxNetPacket packet;
  packet.byteToBuf(-2);
  packet.byte2ToBuf(-300);
  packet.byte4ToBuf(-70000);
  packet.byte8ToBuf(-5000000000LL);
  packet.uByte8ToBuf(0x0102030405060708ULL);
  packet.finalizePacket();
  packet.resetRead();
  EXPECT_EQ(packet.bufToByte(), -2);
  EXPECT_EQ(packet.bufToByte2(), -300);
  EXPECT_EQ(packet.bufToByte4(), -70000);
  EXPECT_EQ(packet.bufToByte8(), -5000000000LL);
  EXPECT_EQ(packet.bufToUByte8(), 0x0102030405060708ULL);
  EXPECT_TRUE(packet.isValid());
}

TEST(KxNetPacketTest, BufToStrCutsLongTextAndSkipsItsRest)
{
  LogCapture log;
  KxNetPacket packet;
  packet.strToBuf("abcdef");
  packet.uByte2ToBuf(7);
  packet.finalizePacket();
  packet.resetRead();
  char buf[4];
  packet.bufToStr(buf, sizeof(buf));
  EXPECT_STREQ(buf, "abc");
  EXPECT_TRUE(log.contains("output buf is not large enough for packet string"));
  EXPECT_EQ(packet.bufToUByte2(), 7);
  EXPECT_TRUE(packet.isValid());
  EXPECT_EQ(std::string(packet.getBuf() + 6, 6), "abcdef");
}

TEST(KxNetPacketTest, BufToStrWithoutTerminatorIsInvalid)
{
  KxNetPacket packet;
  packet.dataToBuf("xyz", 3);
  packet.finalizePacket();
  packet.resetRead();
  char buf[16];
  packet.bufToStr(buf, sizeof(buf));
  EXPECT_STREQ(buf, "xyz");
  EXPECT_FALSE(packet.isValid());
  packet.resetValid();
  packet.bufToStr(buf, sizeof(buf));
  EXPECT_STREQ(buf, "");
  EXPECT_FALSE(packet.isValid());
}

TEST(KxNetPacketTest, NullAndNegativeArgumentsAreRefused)
{
  LogCapture log;
  KxNetPacket packet;
  packet.dataToBuf(static_cast<const char *>(nullptr), 3);
  EXPECT_TRUE(log.contains("KxBasePacket::dataToBuf(NULL, 3) cannot add from null address"));
  packet.dataToBuf("abc", -1);
  packet.strToBufPadded("abc", -2);
  EXPECT_TRUE(log.contains("KxBasePacket::hasWriteCapacity(-2) cannot write negative amount"));
  packet.bufToStr(nullptr, 5);
  EXPECT_TRUE(log.contains("KxBasePacket::bufToStr(NULL, 5) cannot write to null address"));
  EXPECT_EQ(packet.getLength(), 6);
}

TEST(KxNetPacketTest, PaddedText)
{
  struct Case
  {
    const char *text;
    Bytes body;
  } cases[] = {{"abcdef", {0x61, 0x62, 0x63, 0x64}},
               {"ab", {0x61, 0x62, 0x00, 0x00}},
               {nullptr, {0x00, 0x00, 0x00, 0x00}}};
  for (const Case &c : cases)
  {
    KxNetPacket packet;
    packet.strToBufPadded(c.text, 4);
    Bytes body = bytesOf(packet);
    body.erase(body.begin(), body.begin() + 6);
    EXPECT_EQ(body, c.body) << (c.text ? c.text : "(null)");
  }
}

TEST(KxNetPacketTest, DoubleAsText)
{
  KxNetPacket packet;
  packet.doubleToBuf(1.5);
  packet.doubleToBuf(-INFINITY);
  packet.doubleToBuf(INFINITY);
  packet.strToBuf("abc");
  packet.finalizePacket();
  EXPECT_EQ(std::string(packet.getBuf() + 6, 4), std::string("1.5\0", 4));
  packet.resetRead();
  EXPECT_DOUBLE_EQ(packet.bufToDouble(), 1.5);
  double negative = packet.bufToDouble();
  EXPECT_TRUE(std::isinf(negative) && negative < 0);
  double inf = packet.bufToDouble();
  EXPECT_TRUE(std::isinf(inf) && inf > 0);
  EXPECT_EQ(packet.bufToDouble(), 0.0);
}

TEST(KxNetPacketTest, EmptyAndDuplicate)
{
  KxNetPacket source;
  source.setCommand(42);
  source.strToBuf("hello");
  source.finalizePacket();
  KxNetPacket copy(10);
  copy.duplicatePacket(&source);
  EXPECT_EQ(bytesOf(copy), bytesOf(source));
  EXPECT_EQ(copy.getCommand(), 42);
  EXPECT_TRUE(copy.verifyCheckSum());

  copy.empty();
  EXPECT_EQ(copy.getLength(), 6);
  EXPECT_EQ(copy.getCommand(), 0);
  EXPECT_TRUE(copy.isValid());
}

TEST(KxNetPacketTest, LengthCannotExceedBuffer)
{
  char storage[16];
  KxNetPacket packet(0);
  packet.setBuf(storage, sizeof(storage));
  EXPECT_TRUE(packet.setLength(16));
  EXPECT_FALSE(packet.setLength(17));
  EXPECT_EQ(packet.getLength(), 16);
}
} // namespace
