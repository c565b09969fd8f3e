// JPEG frame source and memory codec.
#include "KxVideoEx/KxJpegCodec.h"
#include "KxVideoEx/KxVideoJpegSource.h"

#include "fwtesting/CeilingLightScene.h"
#include "fwtesting/TestUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using fwtest::LogCapture;
using fwtest::TempDir;
using fwtesting::CeilingLightScene;

namespace
{
struct Frames
{
  int calls = 0;
  int width = 0, height = 0;
  KxTime time;
  std::vector<unsigned char> last;
  void take(unsigned char *frame, int w, int h, KxTime t)
  {
    ++calls;
    width = w;
    height = h;
    time = t;
    last.assign(frame, frame + static_cast<size_t>(w) * h * 3);
  }
};

/// A picture whose left half is dark and right half bright (gray or RGB).
std::string halves(int w, int h, int components)
{
  std::vector<unsigned char> px(static_cast<size_t>(w) * h * components);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < components; ++k)
        px[(static_cast<size_t>(y) * w + x) * components + k] = x < w / 2 ? 30 : 220;
  return CeilingLightScene::encodeJpeg(px.data(), w, h, components, 90);
}
} // namespace

TEST(JpegSource, DecodesWhatTheFrameHolds)
{
  const std::string full = halves(320, 240, 3);
  struct Case
  {
    const char *what;
    std::string bytes;
    bool ok;
    int brightFrom; // first bright column of the frame, -1 for none
  } cases[] = {
      {"320 x 240 RGB", full, true, 160},
      {"grayscale", halves(320, 240, 1), true, 160},
      {"200 x 100", halves(200, 100, 3), true, 100},
      {"640 x 480", halves(640, 480, 3), true, -1}, // its top-left quarter is all dark
      {"cut short", full.substr(0, full.size() / 2), false, 0},
      {"not a JPEG", std::string(5000, 'x'), false, 0},
  };
  TempDir dir;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    KxVideoJpegSource source("Snapshots", 320, 240, true);
    Frames frames;
    KxFunctor4C<Frames, unsigned char *, int, int, KxTime> cb(&frames, &Frames::take);
    source.addDataCallback(&cb);
    dir.write("frame_1.000.jpg", c.bytes);
    source.setDirectory(dir.dir().c_str());
    source.setFileName("frame_1.000.jpg");
    EXPECT_EQ(source.updateVideoNow(), c.ok);
    EXPECT_EQ(frames.calls, c.ok ? 1 : 0);
    if (!c.ok)
      continue;
    ASSERT_EQ(frames.width, 320);
    ASSERT_EQ(frames.height, 240);
    for (int y : {0, 50, 99, 239})
      for (int x : {0, 99, 100, 159, 160, 199, 200, 319})
      {
        const unsigned char v = frames.last[(static_cast<size_t>(y) * 320 + x) * 3 + 1];
        const bool covered = !(std::string(c.what) == "200 x 100" && (x >= 200 || y >= 100));
        if (!covered)
          EXPECT_EQ(v, 0) << x << "," << y; // outside the picture: black
        else if (c.brightFrom >= 0 && x >= c.brightFrom)
          EXPECT_GT(v, 200) << x << "," << y;
        else
          EXPECT_LT(v, 50) << x << "," << y;
      }
  }
}

TEST(JpegSource, FailuresLeaveTheFrameAndCallNobody)
{
  LogCapture log;
  TempDir dir;
  KxVideoJpegSource source("Snapshots", 320, 240, true);
  Frames frames;
  KxFunctor4C<Frames, unsigned char *, int, int, KxTime> cb(&frames, &Frames::take);
  source.addDataCallback(&cb);
  EXPECT_FALSE(source.isAvailable());
  EXPECT_FALSE(source.updateVideoNow());
  EXPECT_TRUE(log.contains("KxVideoJpegSource::updateVideoNow() empty file name"));
  source.setDirectory(dir.dir().c_str());
  EXPECT_TRUE(source.isAvailable());
  source.setFileName("missing.jpg");
  EXPECT_FALSE(source.updateVideoNow());
  EXPECT_TRUE(log.contains("file not found"));
  dir.write("empty.jpg", "");
  source.setFileName("empty.jpg");
  EXPECT_FALSE(source.updateVideoNow());
  EXPECT_TRUE(log.contains("file size error"));
  EXPECT_EQ(frames.calls, 0);
  source.addDataCallback(nullptr);
  EXPECT_TRUE(log.contains("KxVideoJpegSource::addDataCallback() cannot add null functor"));
}

TEST(JpegSource, PathsAndFrameTimes)
{
  KxVideoJpegSource source("Snapshots", 32, 24, true);
  source.setDirectory("C:/snaps");
  source.setFileName("a_1.2.jpg");
  EXPECT_EQ(source.getFullPath(), "C:/snaps/a_1.2.jpg");
  source.setFileName(nullptr);
  EXPECT_EQ(source.getFullPath(), "");

  LogCapture log;
  KxTime t;
  t.setSec(7);
  t.setMSec(8);
  ASSERT_TRUE(KxVideoJpegSource::parseFrameTime("/x/snapshot_1234.005.jpg", &t));
  EXPECT_EQ(t.getSec(), 1234);
  EXPECT_EQ(t.getMSec(), 5);
  EXPECT_TRUE(log.contains("/x/snapshot_1234.005.jpg : \"1234.005\" (\"1234\", \"005\")"));
  EXPECT_FALSE(KxVideoJpegSource::parseFrameTime("x_abc.def.jpg", &t));
  EXPECT_EQ(t.getSec(), 1234);
  log.clear();
  EXPECT_FALSE(KxVideoJpegSource::parseFrameTime("plain.jpg", &t));
  EXPECT_TRUE(log.lines().empty());

  // Through the source: the frame carries the name's time.
  TempDir dir;
  const std::vector<unsigned char> black(32 * 24 * 3, 0);
  dir.write("snapshot_1234.005.jpg", CeilingLightScene::encodeJpeg(black.data(), 32, 24, 3, 90));
  Frames frames;
  KxFunctor4C<Frames, unsigned char *, int, int, KxTime> cb(&frames, &Frames::take);
  source.addDataCallback(&cb);
  source.setDirectory(dir.dir().c_str());
  source.setFileName("snapshot_1234.005.jpg");
  ASSERT_TRUE(source.updateVideoNow());
  EXPECT_EQ(frames.time.getSec(), 1234);
  EXPECT_EQ(frames.time.getMSec(), 5);
  source.remDataCallback(&cb);
  ASSERT_TRUE(source.updateVideoNow());
  EXPECT_EQ(frames.calls, 1);
}

TEST(JpegCodec, CompressesOrFailsCleanly)
{
  const int w = 160, h = 120;
  std::vector<unsigned char> img(static_cast<size_t>(w) * h * 4);
  std::mt19937 random(7);
  for (unsigned char &b : img)
    b = static_cast<unsigned char>(random());
  std::vector<unsigned char> out(static_cast<size_t>(w) * h * 3);
  // Noise does not fit a small output: the codec stops there.
  std::vector<unsigned char> small(4000);
  EXPECT_EQ(compressJpegInto(small.data(), small.size(), img.data(), w, h, 97, 3), 0);
  for (int quality : {50, 97})
  {
    const int n = compressJpeg(out.data(), img.data(), w, h, quality, 3);
    if (n == 0)
      continue;
    unsigned char *decoded = nullptr;
    int dw = 0, dh = 0;
    ASSERT_TRUE(decompressJpeg(&decoded, out.data(), static_cast<size_t>(n), &dw, &dh, true, 0, 0));
    EXPECT_EQ(dw, w);
    EXPECT_EQ(dh, h);
    delete[] decoded;
  }
  // A smooth picture compresses, from three or four bytes a pixel.
  std::fill(img.begin(), img.end(), 90);
  EXPECT_GT(compressJpeg(out.data(), img.data(), w, h, 97, 3), 0);
  EXPECT_GT(compressJpeg(out.data(), img.data(), w, h, 97, 4), 0);
  EXPECT_EQ(compressJpeg(out.data(), img.data(), w, h, 97, 2), 0);
  EXPECT_EQ(compressJpeg(out.data(), img.data(), 0, h, 97, 3), 0);
  unsigned char *none = nullptr;
  EXPECT_FALSE(decompressJpeg(&none, out.data(), out.size(), nullptr, nullptr, false, 0, 0));
}
