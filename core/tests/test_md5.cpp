#include "base/KxFunctor.h"
#include "base/KxMD5.h"
#include "base/KxMD5Calculator.h"

#include "Md5sumTool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using md5tool::md5sumOf;

namespace
{

std::string display(const unsigned char *digest)
{
  char text[KxMD5Calculator::DISPLAY_LENGTH];
  KxMD5Calculator::toDisplay(digest, 16, text, sizeof(text));
  return text;
}

std::string digestOf(const std::string &text)
{
  KxMD5Calculator calc;
  calc.append(text.c_str());
  return display(calc.getDigest());
}

// Collects the texts passed on by a calculator.
struct Md5Collector
{
  std::vector<std::string> lines;
  void take(const char *text) { lines.push_back(text); }
};

// Generated text lines, a few megabytes, reproducible.
std::vector<std::string> generateLines(size_t totalBytes)
{
  std::vector<std::string> lines;
  std::mt19937 rng(12345);
  size_t total = 0;
  int n = 0;
  while (total < totalBytes)
  {
    std::string line = "Line " + std::to_string(n++) + " x=" + std::to_string(rng() % 100000) +
                       " y=" + std::to_string(rng() % 100000) + " ";
    line.append(rng() % 90, static_cast<char>('a' + rng() % 26));
    line += '\n';
    total += line.size();
    lines.push_back(line);
  }
  return lines;
}

} // namespace

TEST(KxMD5Test, Rfc1321Suite)
{
  struct Case
  {
    const char *text;
    const char *digest;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(digestOf(c.text), c.digest);

    KxMD5::State state;
    unsigned char digest[16];
    KxMD5::init(&state);
    KxMD5::append(&state, reinterpret_cast<const unsigned char *>(c.text),
                  static_cast<int>(strlen(c.text)));
    KxMD5::append(&state, reinterpret_cast<const unsigned char *>("x"), 0);
    KxMD5::append(&state, reinterpret_cast<const unsigned char *>("x"), -5);
    KxMD5::finish(&state, digest);
    EXPECT_EQ(display(digest), c.digest);
  }
}

TEST(KxMD5Test, BlockBoundariesAndSplits)
{
  // Lengths around the 56- and 64-byte padding points, fed whole and in
  // uneven pieces, must agree.
  std::string data;
  for (int i = 0; i < 300; ++i)
    data += static_cast<char>(i * 7 + 1);
  for (size_t len : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 300u})
  {
    SCOPED_TRACE(len);
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(data.data());
    KxMD5::State whole;
    unsigned char d1[16];
    KxMD5::init(&whole);
    KxMD5::append(&whole, bytes, static_cast<int>(len));
    KxMD5::finish(&whole, d1);

    KxMD5::State pieces;
    unsigned char d2[16];
    KxMD5::init(&pieces);
    size_t pos = 0;
    size_t step = 1;
    while (pos < len)
    {
      size_t n = std::min(step, len - pos);
      KxMD5::append(&pieces, bytes + pos, static_cast<int>(n));
      pos += n;
      step = step * 3 + 1;
    }
    KxMD5::finish(&pieces, d2);
    EXPECT_EQ(display(d1), display(d2));
  }
  // 64 bytes of 'a' is a known value.
  EXPECT_EQ(digestOf(std::string(64, 'a')), "014842d480b571495a4a0363793f7367");
}

TEST(KxMD5Test, StatesCopyAndStartThemselves)
{
  const unsigned char *abc = reinterpret_cast<const unsigned char *>("abc");
  unsigned char digest[16];

  // A copy taken mid-run goes on from there; the original is not touched.
  KxMD5::State state;
  KxMD5::init(&state);
  KxMD5::append(&state, abc, 1);
  KxMD5::State copy(state);
  KxMD5::append(&copy, abc + 1, 2);
  KxMD5::finish(&copy, digest);
  EXPECT_EQ(display(digest), "900150983cd24fb0d6963f7d28e17f72");
  KxMD5::finish(&state, digest);
  EXPECT_EQ(display(digest), "0cc175b9c0f1b6a831c399e269772661");

  // A used-up or never started state starts a new run; one dropped
  // mid-run leaves nothing behind.
  KxMD5::append(&state, abc, 3);
  KxMD5::finish(&state, digest);
  EXPECT_EQ(display(digest), "900150983cd24fb0d6963f7d28e17f72");
  KxMD5::State fresh;
  KxMD5::finish(&fresh, digest);
  EXPECT_EQ(display(digest), "d41d8cd98f00b204e9800998ecf8427e");
  KxMD5::State dropped;
  KxMD5::init(&dropped);
  KxMD5::append(&dropped, abc, 3);
}

TEST(KxMD5CalculatorTest, RunsAndLineEnds)
{
  KxMD5Calculator calc;
  EXPECT_EQ(display(calc.getDigest()), "d41d8cd98f00b204e9800998ecf8427e");

  calc.reset();
  calc.getFunctor()->invoke("a");
  calc.getFunctor()->invoke("b");
  calc.append("c");
  std::string abc = display(calc.getDigest());
  EXPECT_EQ(abc, "900150983cd24fb0d6963f7d28e17f72");

  // A closed run keeps its digest.
  calc.append("more");
  EXPECT_EQ(display(calc.getDigest()), abc);

  calc.reset();
  calc.append("abc");
  EXPECT_EQ(display(calc.getDigest()), abc);

  EXPECT_NE(digestOf("abc\n"), abc);
  EXPECT_EQ(digestOf("abc\n"), "0bee89b07a248e27c83fc3d5951213c1");

  // A null text is refused and changes nothing.
  calc.reset();
  calc.append(nullptr);
  calc.append("abc");
  EXPECT_EQ(display(calc.getDigest()), abc);
}

TEST(KxMD5CalculatorTest, SecondFunctorSeesEveryTextInOrder)
{
  Md5Collector collector;
  KxFunctor1C<Md5Collector, const char *> sink(&collector, &Md5Collector::take);
  KxMD5Calculator calc(&sink);
  calc.append("one\n");
  calc.append("");
  calc.append(nullptr);
  calc.getFunctor()->invoke("two\n");
  ASSERT_EQ(collector.lines.size(), 3u);
  EXPECT_EQ(collector.lines[0], "one\n");
  EXPECT_EQ(collector.lines[1], "");
  EXPECT_EQ(collector.lines[2], "two\n");
  EXPECT_EQ(display(calc.getDigest()), digestOf("one\ntwo\n"));

  calc.reset();
  calc.setSecondFunctor(nullptr);
  calc.append("three");
  EXPECT_EQ(collector.lines.size(), 3u);

  // The second functor survives a reset.
  KxMD5Calculator kept(&sink);
  kept.reset();
  kept.append("x");
  EXPECT_EQ(collector.lines.size(), 4u);
}

TEST(KxMD5CalculatorTest, DisplayForm)
{
  unsigned char digest[16];
  for (int i = 0; i < 16; ++i)
    digest[i] = static_cast<unsigned char>(i * 17);
  char full[KxMD5Calculator::DISPLAY_LENGTH];
  memset(full, 'X', sizeof(full));
  KxMD5Calculator::toDisplay(digest, 16, full, sizeof(full));
  EXPECT_STREQ(full, "00112233445566778899aabbccddeeff");

  char eight[8];
  memset(eight, 'X', sizeof(eight));
  KxMD5Calculator::toDisplay(digest, 16, eight, sizeof(eight));
  // As many whole bytes as fit before the last byte: three here.
  EXPECT_STREQ(eight, "001122");
  for (size_t i = 6; i < sizeof(eight); ++i)
    EXPECT_EQ(eight[i], '\0');

  char six[6];
  KxMD5Calculator::toDisplay(digest, 16, six, sizeof(six));
  EXPECT_STREQ(six, "0011");

  char untouched[4] = {'a', 'b', 'c', 'd'};
  KxMD5Calculator::toDisplay(nullptr, 16, untouched, sizeof(untouched));
  EXPECT_EQ(untouched[0], 'a');
  KxMD5Calculator::toDisplay(digest, 16, nullptr, 33);
}

TEST(KxMD5CalculatorTest, LargeTextMatchesMd5sum)
{
  // A missing tool is a set-up fault: scripts/deps installs what tests need.
  ASSERT_EQ(0, access("/usr/bin/md5sum", X_OK)) << "/usr/bin/md5sum is missing";

  std::random_device rd;
  fs::path path = fs::temp_directory_path() /
                  ("kxmd5_" + std::to_string(getpid()) + "_" + std::to_string(rd()) + ".txt");
  std::vector<std::string> lines = generateLines(4 * 1024 * 1024);

  // One pass writes the file through the second functor and digests it.
  FILE *file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  struct FileSink
  {
    FILE *f;
    bool ok = true;
    void put(const char *text)
    {
      size_t n = strlen(text);
      ok = ok && fwrite(text, 1, n, f) == n;
    }
  } fileSink{file};
  KxFunctor1C<FileSink, const char *> sink(&fileSink, &FileSink::put);
  KxMD5Calculator calc(&sink);
  for (const std::string &line : lines)
    calc.getFunctor()->invoke(line.c_str());
  calc.setSecondFunctor(nullptr);
  bool closed = fclose(file) == 0;
  std::string ours = display(calc.getDigest());
  std::string theirs = md5sumOf(path);
  std::error_code ec;
  fs::remove(path, ec);

  ASSERT_TRUE(fileSink.ok && closed);
  ASSERT_EQ(theirs.size(), 32u);
  EXPECT_EQ(ours, theirs);
}
