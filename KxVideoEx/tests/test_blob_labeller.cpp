// The labelling layer over OpenCV: regions, moments, outlines, rendering.
#include "KxVideoEx/KxBlobLabeller.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

TEST(BlobLabeller, RegionsWithAreaBoxCentroidAndMoments)
{
  cv::Mat binary = cv::Mat::zeros(40, 60, CV_8UC1);
  binary(cv::Rect(5, 10, 10, 4)).setTo(255); // a bar 10 x 4
  for (int i = 0; i < 12; ++i)               // a diagonal line, 8-connected
    binary.at<unsigned char>(20 + i, 30 + i) = 255;
  cv::Mat labels;
  KxLabelledBlobs blobs;
  ASSERT_EQ(KxBlobLabeller::label(binary, labels, blobs), 2);
  ASSERT_EQ(labels.type(), CV_32SC1);
  const KxLabelledBlob &bar = blobs.at(labels.at<int>(10, 5));
  EXPECT_EQ(bar.area, 40u);
  EXPECT_EQ(bar.minX, 5);
  EXPECT_EQ(bar.maxX, 14);
  EXPECT_EQ(bar.minY, 10);
  EXPECT_EQ(bar.maxY, 13);
  EXPECT_DOUBLE_EQ(bar.centroidX, 9.5);
  EXPECT_DOUBLE_EQ(bar.centroidY, 11.5);
  EXPECT_NEAR(bar.u11, 0, 1e-9);
  EXPECT_NEAR(KxBlobLabeller::angle(bar), 0, 1e-9);
  const KxLabelledBlob &line = blobs.at(labels.at<int>(20, 30));
  EXPECT_EQ(line.area, 12u);
  EXPECT_NEAR(KxBlobLabeller::angle(line), M_PI / 4, 1e-9); // rows grow downwards

  std::vector<cv::Point> polygon;
  ASSERT_TRUE(KxBlobLabeller::outlinePolygon(bar, &polygon));
  ASSERT_EQ(polygon.size(), 4u);
  auto has = [&](int x, int y)
  { return std::count(polygon.begin(), polygon.end(), cv::Point(x, y)) == 1; };
  EXPECT_TRUE(has(5, 10) && has(14, 10) && has(14, 13) && has(5, 13));

  // Colour only: exactly the region's pixels.
  cv::Mat picture = cv::Mat::zeros(40, 60, CV_8UC3);
  KxBlobLabeller::render(line, picture, cv::Scalar(255, 255, 0), KxBlobLabeller::RENDER_COLOR);
  cv::Mat painted;
  cv::inRange(picture, cv::Scalar(255, 255, 0), cv::Scalar(255, 255, 0), painted);
  EXPECT_EQ(cv::countNonZero(painted), 12);
  EXPECT_EQ(picture.at<cv::Vec3b>(25, 35), cv::Vec3b(255, 255, 0));
  // With the box: its corners are drawn too.
  KxBlobLabeller::render(bar, picture, cv::Scalar(0, 255, 255),
                         KxBlobLabeller::RENDER_COLOR | KxBlobLabeller::RENDER_BOUNDING_BOX |
                             KxBlobLabeller::RENDER_CENTROID | KxBlobLabeller::RENDER_ANGLE);
  EXPECT_NE(picture.at<cv::Vec3b>(10, 5), cv::Vec3b(0, 0, 0));
}

TEST(BlobLabeller, EmptyAndUnsuitableImages)
{
  cv::Mat labels;
  KxLabelledBlobs blobs;
  EXPECT_EQ(KxBlobLabeller::label(cv::Mat::zeros(10, 10, CV_8UC1), labels, blobs), 0);
  EXPECT_TRUE(blobs.empty());
  EXPECT_EQ(KxBlobLabeller::label(cv::Mat(), labels, blobs), 0);
  EXPECT_EQ(KxBlobLabeller::label(cv::Mat::zeros(10, 10, CV_8UC3), labels, blobs), 0);
  std::vector<cv::Point> polygon;
  EXPECT_FALSE(KxBlobLabeller::outlinePolygon(KxLabelledBlob(), &polygon));
}
