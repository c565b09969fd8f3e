#include <gtest/gtest.h>

#include "fwtesting/WireCodec.h"

using fwtest::BodyReader;
using fwtest::BodyWriter;
using fwtest::Bytes;
using fwtest::Frame;

namespace
{
struct Vector
{
  const char *name;
  uint16_t command;
  Bytes body;
  Bytes wire;
};

void PrintTo(const Vector &v, std::ostream *os)
{
  *os << v.name;
}

class WireCodecVectorsTest : public ::testing::TestWithParam<Vector>
{
};

TEST_P(WireCodecVectorsTest, EncodeAndDecode)
{
  const Vector &v = GetParam();
  EXPECT_EQ(fwtest::encodeFrame(v.command, v.body), v.wire);
  Frame frame;
  ASSERT_TRUE(fwtest::decodeFrame(v.wire.data(), v.wire.size(), frame));
  EXPECT_EQ(frame.command, v.command);
  EXPECT_EQ(frame.body, v.body);
}

INSTANTIATE_TEST_SUITE_P(
    Golden, WireCodecVectorsTest,
    ::testing::Values(
        Vector{"Empty", 0, {}, {0x0F, 0x0C, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00}},
        Vector{"CommandTwo", 2, {}, {0x0F, 0x0C, 0x08, 0x00, 0x02, 0x00, 0x00, 0x02}},
        Vector{
            "Integers",
            129,
            BodyWriter().u16(5).i32(1000),
            {0x0F, 0x0C, 0x0E, 0x00, 0x81, 0x00, 0x05, 0x00, 0xE8, 0x03, 0x00, 0x00, 0x04, 0x6E}},
        Vector{"Text",
               0x1234,
               BodyWriter().str("abc"),
               {0x0F, 0x0C, 0x0C, 0x00, 0x34, 0x12, 0x61, 0x62, 0x63, 0x00, 0x74, 0xF8}},
        Vector{"OddLength", 7, {0x01}, {0x0F, 0x0C, 0x09, 0x00, 0x07, 0x00, 0x01, 0x00, 0x07}}),
    [](const ::testing::TestParamInfo<Vector> &info) { return info.param.name; });

TEST(WireCodecTest, DecodeRefusesBadFrames)
{
  Bytes good = fwtest::encodeFrame(0x1234, BodyWriter().str("abc"));
  Frame frame;
  ASSERT_GE(good.size(), 8u);
  Bytes badSum(good.begin(), good.end() - 1);
  badSum.push_back(static_cast<uint8_t>(good.back() ^ 1));
  Bytes badLength = good;
  badLength[2] = 0x20;
  Bytes badSync = good;
  badSync[1] = 0x0D;
  for (const Bytes &b : {badSum, badLength, badSync})
    EXPECT_FALSE(fwtest::decodeFrame(b.data(), b.size(), frame));
  EXPECT_FALSE(fwtest::decodeFrame(good.data(), 7, frame));
}

TEST(WireCodecTest, StreamSkipsNoiseAndBadFrames)
{
  Bytes first = fwtest::encodeFrame(300, BodyWriter().u32(1));
  Bytes second = fwtest::encodeFrame(301, BodyWriter().str("x"));
  Bytes broken = fwtest::encodeFrame(302, {});
  broken.back() ^= 0xFF;
  Bytes stream = {0x01, 0x0F, 0x02};
  stream.insert(stream.end(), first.begin(), first.end());
  stream.insert(stream.end(), broken.begin(), broken.end());
  stream.insert(stream.end(), second.begin(), second.end());

  fwtest::FrameStream reader;
  std::vector<uint16_t> commands;
  Frame frame;
  // Fed one byte at a time: frames split anywhere still come out whole.
  for (uint8_t b : stream)
  {
    reader.feed(&b, 1);
    while (reader.next(frame))
      commands.push_back(frame.command);
  }
  EXPECT_EQ(commands, (std::vector<uint16_t>{300, 301}));
  EXPECT_GT(reader.droppedBytes(), 0u);
}

TEST(WireCodecTest, BodyReaderIsBounded)
{
  Bytes body = BodyWriter().u16(7).str("hi").u8(1);
  BodyReader reader(body);
  EXPECT_EQ(reader.u16(), 7);
  EXPECT_EQ(reader.str(), "hi");
  EXPECT_EQ(reader.u32(), 0u);
  EXPECT_FALSE(reader.ok());
  Bytes unterminated = {'a', 'b'};
  BodyReader text(unterminated);
  EXPECT_EQ(text.str(), "");
  EXPECT_FALSE(text.ok());
}
} // namespace
