#include "KxVideoEx/KxBlobLabeller.h"

#include "KxCvSerial.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace KxBlobLabeller
{

int label(const cv::Mat &binary, cv::Mat &labels, KxLabelledBlobs &blobs)
{
  kxCvSerialUnderTsan();
  blobs.clear();
  if (binary.empty() || binary.type() != CV_8UC1)
  {
    labels.release();
    return 0;
  }
  cv::Mat stats, centroids;
  const int n = cv::connectedComponentsWithStats(binary, labels, stats, centroids, 8, CV_32S) - 1;
  if (n <= 0)
    return 0;
  // Second moments in one pass over the image.
  std::vector<double> sxx(n + 1, 0), syy(n + 1, 0), sxy(n + 1, 0);
  for (int y = 0; y < labels.rows; ++y)
  {
    const int *row = labels.ptr<int>(y);
    for (int x = 0; x < labels.cols; ++x)
    {
      const int l = row[x];
      if (l == 0)
        continue;
      const double dx = x - centroids.at<double>(l, 0);
      const double dy = y - centroids.at<double>(l, 1);
      sxx[l] += dx * dx;
      syy[l] += dy * dy;
      sxy[l] += dx * dy;
    }
  }
  for (int l = 1; l <= n; ++l)
  {
    KxLabelledBlob &blob = blobs[l];
    blob.label = l;
    blob.area = static_cast<unsigned int>(stats.at<int>(l, cv::CC_STAT_AREA));
    blob.minX = stats.at<int>(l, cv::CC_STAT_LEFT);
    blob.minY = stats.at<int>(l, cv::CC_STAT_TOP);
    blob.maxX = blob.minX + stats.at<int>(l, cv::CC_STAT_WIDTH) - 1;
    blob.maxY = blob.minY + stats.at<int>(l, cv::CC_STAT_HEIGHT) - 1;
    blob.centroidX = centroids.at<double>(l, 0);
    blob.centroidY = centroids.at<double>(l, 1);
    blob.u20 = sxx[l];
    blob.u02 = syy[l];
    blob.u11 = sxy[l];
    blob.labels = labels(
        cv::Rect(blob.minX, blob.minY, blob.maxX - blob.minX + 1, blob.maxY - blob.minY + 1));
  }
  return n;
}

bool outlinePolygon(const KxLabelledBlob &blob, std::vector<cv::Point> *polygon)
{
  kxCvSerialUnderTsan();
  if (polygon == nullptr || blob.labels.empty())
    return false;
  polygon->clear();
  // A one-pixel border lets the outline run along the box's edges.
  cv::Mat mask = cv::Mat::zeros(blob.labels.rows + 2, blob.labels.cols + 2, CV_8UC1);
  cv::Mat inner = mask(cv::Rect(1, 1, blob.labels.cols, blob.labels.rows));
  inner.setTo(255, blob.labels == blob.label);
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE,
                   cv::Point(blob.minX - 1, blob.minY - 1));
  size_t best = contours.size();
  for (size_t i = 0; i < contours.size(); ++i)
    if (best == contours.size() || contours[i].size() > contours[best].size())
      best = i;
  if (best == contours.size() || contours[best].empty())
    return false;
  polygon->swap(contours[best]);
  return true;
}

double angle(const KxLabelledBlob &blob)
{
  return 0.5 * std::atan2(2 * blob.u11, blob.u20 - blob.u02);
}

void render(const KxLabelledBlob &blob, cv::Mat &target, const cv::Scalar &colour, int mode)
{
  kxCvSerialUnderTsan();
  if (target.empty() || target.type() != CV_8UC3 || blob.labels.empty() ||
      blob.maxX >= target.cols || blob.maxY >= target.rows)
    return;
  if (mode & RENDER_COLOR)
  {
    const cv::Vec3b c(static_cast<uchar>(colour[0]), static_cast<uchar>(colour[1]),
                      static_cast<uchar>(colour[2]));
    for (int y = 0; y < blob.labels.rows; ++y)
    {
      const int *row = blob.labels.ptr<int>(y);
      cv::Vec3b *out = target.ptr<cv::Vec3b>(blob.minY + y) + blob.minX;
      for (int x = 0; x < blob.labels.cols; ++x)
        if (row[x] == blob.label)
          out[x] = c;
    }
  }
  const cv::Point centre(static_cast<int>(blob.centroidX), static_cast<int>(blob.centroidY));
  if (mode & RENDER_BOUNDING_BOX)
    cv::rectangle(target, cv::Point(blob.minX, blob.minY), cv::Point(blob.maxX, blob.maxY),
                  cv::Scalar(255, 0, 255), 1);
  if (mode & RENDER_ANGLE)
  {
    const double a = angle(blob);
    const double len = 0.5 * std::max(blob.maxX - blob.minX, blob.maxY - blob.minY) + 1;
    const cv::Point d(static_cast<int>(std::cos(a) * len), static_cast<int>(std::sin(a) * len));
    cv::line(target, centre - d, centre + d, cv::Scalar(0, 255, 0), 1);
  }
  if (mode & RENDER_CENTROID)
  {
    cv::line(target, centre - cv::Point(3, 0), centre + cv::Point(3, 0), cv::Scalar(0, 0, 255), 1);
    cv::line(target, centre - cv::Point(0, 3), centre + cv::Point(0, 3), cv::Scalar(0, 0, 255), 1);
  }
}

} // namespace KxBlobLabeller
