// Image filters: the pixel filters and the connected-component blob filter.
#include "KxVideoEx/KxImageBlob.h"
#include "KxVideoEx/KxImageFilter.h"
#include "KxVideoEx/KxImageFilterShowAxis.h"
#include "KxVideoEx/KxImageFilterShowRejects.h"
#include "KxVideoEx/KxImageFilterToBWFromRGBByGray.h"
#include "KxVideoEx/KxImageFilterToBlobsCCFromBW.h"

#include "fwtesting/TestUtil.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <random>
#include <string>
#include <vector>

using fwtest::LogCapture;

namespace
{
/// A black image of w x h RGB pixels; "#" in the rows sets white pixels.
std::vector<unsigned char> picture(const std::vector<std::string> &rows)
{
  const size_t w = rows.empty() ? 0 : rows[0].size();
  std::vector<unsigned char> img(w * rows.size() * 3, 0);
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < w; ++c)
      if (rows[r][c] == '#')
        img[(r * w + c) * 3] = img[(r * w + c) * 3 + 1] = img[(r * w + c) * 3 + 2] = 255;
  return img;
}

int colorAt(const unsigned char *img, int w, int x, int y)
{
  const unsigned char *p = img + (y * w + x) * 3;
  return (p[0] << 16) | (p[1] << 8) | p[2];
}

size_t blobCount(KxImageFilterToBlobsCCFromBW &f)
{
  std::list<KxImageBlob *> blobs = f.getBlobs();
  const size_t n = blobs.size();
  for (KxImageBlob *b : blobs)
    delete b;
  return n;
}

KxImageFilterToBlobsCCFromBW *blobFilter(int depth, int minPixels)
{
  auto *f = new KxImageFilterToBlobsCCFromBW(nullptr, nullptr, nullptr);
  f->setPriorNeighborDepth(depth);
  f->setParam(new int(minPixels));
  return f;
}
} // namespace

TEST(GrayFilter, ThresholdTable)
{
  KxImageFilterToBWFromRGBByGray gray(nullptr, nullptr);
  struct Case
  {
    unsigned char in[3];
    bool convert;
    unsigned char out;
  } cases[] = {{{255, 255, 255}, true, 255},  {{140, 140, 140}, true, 0},
               {{141, 141, 141}, true, 0},    {{142, 142, 142}, true, 255},
               {{255, 255, 255}, false, 254}, {{3, 0, 0}, false, 0}};
  for (const Case &c : cases)
  {
    gray.setConvertToBW(c.convert);
    unsigned char px[3] = {c.in[0], c.in[1], c.in[2]};
    ASSERT_EQ(gray.filter(1, 1, px), px);
    EXPECT_EQ(px[0], c.out) << int(c.in[0]) << (c.convert ? " bw" : " gray");
    EXPECT_EQ(px[2], c.out);
  }
  gray.setParam(new int(-5));
  EXPECT_EQ(gray.getGrayThreshold(), 0);
  gray.setParam(new int(300));
  EXPECT_EQ(gray.getGrayThreshold(), 255);
  EXPECT_FALSE(gray.setParam(nullptr));
}

TEST(PixelFilters, NullImagesAndEmptySizesFail)
{
  unsigned char px[3] = {1, 1, 1};
  KxImageFilterShowAxis axis(nullptr, nullptr);
  KxImageFilterShowRejects rejects(nullptr, nullptr);
  KxImageFilterToBWFromRGBByGray gray(nullptr, nullptr);
  std::unique_ptr<KxImageFilterToBlobsCCFromBW> cc(blobFilter(3, 1));
  for (KxImageFilter *f : std::vector<KxImageFilter *>{&axis, &rejects, &gray, cc.get()})
  {
    EXPECT_EQ(f->filter(1, 1, nullptr), nullptr) << f->getName();
    EXPECT_EQ(f->filter(0, 1, px), nullptr) << f->getName();
    EXPECT_EQ(f->filter(1, -1, px), nullptr) << f->getName();
  }
  EXPECT_EQ(rejects.filter(1, 1, px), px);
  EXPECT_EQ(colorAt(px, 1, 0, 0), 0xFF0000);
  EXPECT_STREQ(KxImageFilter::getFilterName(KxImageFilter::BLOBS_CC), "BlobsCC");
  EXPECT_EQ(KxImageFilter::getFilterName(4), nullptr);
}

TEST(PixelFilters, AxisMax)
{
  KxImageFilterShowAxis axis(nullptr, nullptr);
  std::vector<unsigned char> img(4 * 4 * 3, 0);
  EXPECT_EQ(axis.filter(4, 4, img.data()), img.data()); // no mode: untouched
  EXPECT_EQ(colorAt(img.data(), 4, 3, 3), 0);
  axis.setMode("Max");
  axis.filter(4, 4, img.data());
  const char *expected[4] = {"GGGW", "GGGW", "GGGW", "WWWW"};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(colorAt(img.data(), 4, x, y), expected[y][x] == 'G' ? 0x00FF00 : 0xFFFFFF)
          << x << "," << y;
}

TEST(BlobFilter, NeighbourDepthBridgesGaps)
{
  struct Case
  {
    std::vector<std::string> rows;
    int depth;
    size_t blobs;
  } cases[] = {
      {{"#..#"}, 3, 1},                         // two black pixels between: joined
      {{"#...#"}, 3, 2},                        // three: apart
      {{"#..#"}, 1, 2},                         // depth 1 joins only touching pixels
      {{"#...", ".#..", "..#.", "...#"}, 1, 1}, // a diagonal chain
      {{"....", "....", "...."}, 3, 0},
  };
  for (const Case &c : cases)
  {
    std::unique_ptr<KxImageFilterToBlobsCCFromBW> f(blobFilter(c.depth, 1));
    std::vector<unsigned char> img = picture(c.rows);
    const int w = static_cast<int>(c.rows[0].size()), h = static_cast<int>(c.rows.size());
    unsigned char *out = f->filter(w, h, img.data());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(blobCount(*f), c.blobs) << c.rows[0] << " depth " << c.depth;
    if (c.blobs == 0)
    {
      for (int i = 0; i < w * h * 3; ++i)
        ASSERT_EQ(out[i], 0);
    }
  }
}

TEST(BlobFilter, MinimumSizeAndColours)
{
  // Regions of 3 and 2 pixels, minimum 3: the smaller is painted (0, 0, 1) and dropped.
  std::unique_ptr<KxImageFilterToBlobsCCFromBW> f(blobFilter(1, 3));
  std::vector<unsigned char> img = picture({"###....##"});
  unsigned char *out = f->filter(9, 1, img.data());
  EXPECT_EQ(blobCount(*f), 1u);
  EXPECT_EQ(colorAt(out, 9, 0, 0), 0xFA0000);
  EXPECT_EQ(colorAt(out, 9, 7, 0), 0x000001);
  EXPECT_EQ(colorAt(out, 9, 8, 0), 0x000001);

  // Seventeen regions: the fourth gets the fourth colour, the seventeenth the first again.
  std::string row;
  for (int i = 0; i < 17; ++i)
    row += "#..";
  std::unique_ptr<KxImageFilterToBlobsCCFromBW> g(blobFilter(1, 1));
  img = picture({row});
  const int w = static_cast<int>(row.size());
  out = g->filter(w, 1, img.data());
  EXPECT_EQ(blobCount(*g), 17u);
  EXPECT_EQ(colorAt(out, w, 9, 0), 0xFAFA00);
  EXPECT_EQ(colorAt(out, w, 48, 0), 0xFA0000);
  // Each image starts again with the first colour.
  img = picture({"..#"});
  out = g->filter(3, 1, img.data());
  EXPECT_EQ(colorAt(out, 3, 2, 0), 0xFA0000);
}

TEST(BlobFilter, ReplaceLabelsOffSplitsAU)
{
  const std::vector<std::string> u = {"#...#", "#...#", "#####"};
  for (bool replace : {true, false})
  {
    std::unique_ptr<KxImageFilterToBlobsCCFromBW> f(blobFilter(1, 1));
    f->setReplaceLabels(replace);
    std::vector<unsigned char> img = picture(u);
    f->filter(5, 3, img.data());
    EXPECT_EQ(blobCount(*f), replace ? 1u : 2u);
  }
}

TEST(BlobFilter, GetBlobsGivesIndependentClones)
{
  std::unique_ptr<KxImageFilterToBlobsCCFromBW> f(blobFilter(1, 1));
  std::vector<unsigned char> img = picture({"##..#"});
  f->filter(5, 1, img.data());
  std::list<KxImageBlob *> a = f->getBlobs(), b = f->getBlobs();
  ASSERT_EQ(a.size(), 2u);
  EXPECT_NE(a.front(), b.front());
  EXPECT_EQ(a.front()->getPixelCount(), 2);
  for (KxImageBlob *x : a)
    delete x;
  EXPECT_EQ(b.front()->getPixelCount(), 2);
  for (KxImageBlob *x : b)
    delete x;
}

TEST(BlobFilter, RegionCountMatchesEightConnectedLabelling)
{
  std::mt19937 random(42);
  for (int round = 0; round < 20; ++round)
  {
    const int w = 37 + round, h = 23 + round / 2;
    cv::Mat binary(h, w, CV_8UC1);
    std::vector<unsigned char> img(static_cast<size_t>(w) * h * 3);
    std::bernoulli_distribution white(0.1 + 0.02 * round);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
      {
        const unsigned char v = white(random) ? 255 : 0;
        binary.at<unsigned char>(y, x) = v;
        img[(y * w + x) * 3] = img[(y * w + x) * 3 + 1] = img[(y * w + x) * 3 + 2] = v;
      }
    cv::Mat labels;
    const int expected = cv::connectedComponents(binary, labels, 8) - 1;
    std::unique_ptr<KxImageFilterToBlobsCCFromBW> f(blobFilter(1, 1));
    ASSERT_NE(f->filter(w, h, img.data()), nullptr);
    EXPECT_EQ(blobCount(*f), static_cast<size_t>(expected)) << "round " << round;
  }
}
