#include "KxVideoEx/KxVideoAnalyzerCv.h"

#include "KxCvSerial.h"
#include "KxVideoEx/KxGeometry3d.h"
#include "KxVideoEx/KxImageBlobSphCv.h"
#include "base/KxLog.h"
#include "base/KxPriority.h"
#include "config/KxConfig.h"
#include "config/KxConfigArg.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

KxVideoAnalyzerCv::KxVideoAnalyzerCv(KxVideoInterface *videoSource,
                                     KxCameraCalibration *calibration, KxCameraPosition *position,
                                     const char *sectionName, KxConfig *config)
    : KxVideoAnalyzer(videoSource, calibration, position, false, nullptr, nullptr)
{
  setThreadName("KxVideoAnalyzerCv");
  makeArray();
  if (sectionName != nullptr && sectionName[0] != '\0')
    addToConfig(config, sectionName);
}

KxVideoAnalyzerCv::~KxVideoAnalyzerCv()
{
  stopAndJoin("KxVideoAnalyzerCv::~KxVideoAnalyzerCv");
}

bool KxVideoAnalyzerCv::addOwnParam(const KxConfigArg &arg, const char *sectionName)
{
  if (!myConfig->addParam(arg, sectionName, static_cast<KxPriority::Priority>(getConfigPriority())))
    return false;
  myOwnParamNames.push_back(arg.getName());
  return true;
}

bool KxVideoAnalyzerCv::addToConfig(KxConfig *config, const char *sectionName)
{
  if (myAddedToConfig || config == nullptr)
    return false;
  myAddedToConfig = true;
  myConfig = config;
  addOwnParam(
      KxConfigArg(
          "DistanceFilterMaxValue", &myDistanceFilterMaxValue,
          "Largest pixel value at the center of the image for filtering based on blob distance", 0,
          INT_MAX),
      sectionName);
  addOwnParam(
      KxConfigArg(
          "DistanceFilterMinValue", &myDistanceFilterMinValue,
          "Minimal pixel value at the outer edge of the image for filtering based on blob distance",
          0, INT_MAX),
      sectionName);
  addOwnParam(
      KxConfigArg(
          "DistanceFilterBorderWidth", &myDistanceFilterBorderWidth,
          "Amount of border around the edge of the image for filtering based on blob distance", 0,
          INT_MAX),
      sectionName);
  addOwnParam(KxConfigArg("NormalizationFilterMaxValue", &myNormalizationFilterMaxValue,
                          "Maximum requested compensation when normalizing the greyscale values", 0,
                          255),
              sectionName);
  addOwnParam(
      KxConfigArg(
          "NormalizationFilterBorderWidth", &myNormalizationFilterBorderWidth,
          "Amount of border around the edge of the image when normalizing the greyscale values", 0,
          INT_MAX),
      sectionName);
  config->addParam(KxConfigArg("ThresholdFilterMinimum", &myThresholdFilterMinimum,
                               "The lowest accepted greyscale value of the original threshold", 0,
                               255),
                   sectionName, KxPriority::EXPERT);
  config->addParam(KxConfigArg("ExtraLogging", &myExtraLogging, "True for extra logging"),
                   sectionName, KxPriority::EXPERT);
  config->addProcessFileCB(&myProcessFileCB, 0);
  processConfigFile(nullptr, 0);
  return true;
}

bool KxVideoAnalyzerCv::processConfigFile(char *, size_t)
{
  std::lock_guard<KxMutex> lock(myThreadMutex);
  makeArray();
  return true;
}

namespace
{
/// The radius beyond which a map keeps its edge value.
int mapRadius(const cv::Mat &map, int border)
{
  return std::max(1, std::min(map.rows, map.cols) / 2 - border);
}

double relativeSquare(int i, int j, const cv::Mat &map, int radius)
{
  const double dx = i - map.cols * 0.5, dy = j - map.rows * 0.5;
  return std::min((dx * dx + dy * dy) / (static_cast<double>(radius) * radius), 1.0);
}
} // namespace

void KxVideoAnalyzerCv::fillNormalizationMap(cv::Mat &map, int maxValue, int border)
{
  const int radius = mapRadius(map, border);
  const int top = std::min(maxValue, 255);
  for (int j = 0; j < map.rows; ++j)
  {
    uchar *row = map.ptr<uchar>(j);
    for (int i = 0; i < map.cols; ++i)
      row[i] = static_cast<uchar>(relativeSquare(i, j, map, radius) * top);
  }
}

void KxVideoAnalyzerCv::fillDistanceMap(cv::Mat &map, int maxValue, int minValue, int border)
{
  const int radius = mapRadius(map, border);
  for (int j = 0; j < map.rows; ++j)
  {
    float *row = map.ptr<float>(j);
    for (int i = 0; i < map.cols; ++i)
      row[i] =
          static_cast<float>(maxValue - relativeSquare(i, j, map, radius) * (maxValue - minValue));
  }
}

void KxVideoAnalyzerCv::makeArray()
{
  kxCvSerialUnderTsan();
  std::lock_guard<KxMutex> lock(myThreadMutex);
  KxLog::log(KxLog::Normal, "KxVideoAnalyzerCv::makeArray() called");
  myColorImage.release();
  myBWImage.release();
  myGrayImage.release();
  myResultImage.release();
  myNormalizationMap.release();
  myDistanceMap.release();
  KxVideoAnalyzer::makeArray();
  const int width = getWidth(), height = getHeight();
  if (width > 0 && height > 0 && myBytesPerPixel == 3 && !myRawImage.empty() &&
      !myAnalyzedImage.empty())
  {
    myColorImage = cv::Mat(height, width, CV_8UC3, myRawImage.data());
    myResultImage = cv::Mat(height, width, CV_8UC3, myAnalyzedImage.data());
    myBWImage.create(height, width, CV_8UC1);
    myGrayImage.create(height, width, CV_8UC1);
    myNormalizationMap.create(height, width, CV_8UC1);
    myDistanceMap.create(height, width, CV_32FC1);
    fillNormalizationMap(myNormalizationMap, myNormalizationFilterMaxValue,
                         myNormalizationFilterBorderWidth);
    fillDistanceMap(myDistanceMap, myDistanceFilterMaxValue, myDistanceFilterMinValue,
                    myDistanceFilterBorderWidth);
  }
  KxLog::log(KxLog::Normal, "KxVideoAnalyzerCv::makeArray() complete");
}

void KxVideoAnalyzerCv::blobsFound(const KxLabelledBlobs &, std::vector<BlobRecord> &) {}

void KxVideoAnalyzerCv::renderBlobs(const KxLabelledBlobs &blobs,
                                    const std::vector<BlobRecord> &records)
{
  myResultImage.setTo(cv::Scalar::all(0));
  for (const auto &entry : blobs)
  {
    const size_t l = static_cast<size_t>(entry.first);
    if (l < records.size() && records[l].valid)
      KxBlobLabeller::render(entry.second, myResultImage, cv::Scalar(255, 255, 0),
                             KxBlobLabeller::RENDER_COLOR | KxBlobLabeller::RENDER_CENTROID |
                                 KxBlobLabeller::RENDER_BOUNDING_BOX |
                                 KxBlobLabeller::RENDER_ANGLE);
    else
      KxBlobLabeller::render(entry.second, myResultImage, cv::Scalar(0, 255, 255),
                             KxBlobLabeller::RENDER_COLOR);
  }
}

bool KxVideoAnalyzerCv::runFilters(KxImageBlobList *blobs, bool *imageGiven,
                                   unsigned char **imageOut)
{
  kxCvSerialUnderTsan();
  if (myColorImage.empty() || myBWImage.empty() || myGrayImage.empty() || myResultImage.empty() ||
      myNormalizationMap.empty() || myDistanceMap.empty())
  {
    KxLog::log(KxLog::Normal, "KxVideoAnalyzerCv::findBlobs() makeArray error");
    return false;
  }
  cv::cvtColor(myColorImage, myGrayImage, cv::COLOR_RGB2GRAY);
  const double t =
      cv::threshold(myGrayImage, myBWImage, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
  if (myThresholdFilterMinimum >= t)
  {
    if (myExtraLogging)
      KxLog::log(KxLog::Normal, "KxVideoAnalyzerCv::findBlobs() no lights found (%g threshold)", t);
    myResultImage.setTo(cv::Scalar::all(0));
    if (imageOut != nullptr)
      *imageOut = myAnalyzedImage.data();
    if (imageGiven != nullptr)
      *imageGiven = (imageOut != nullptr);
    return true;
  }
  cv::add(myGrayImage, myNormalizationMap, myGrayImage, myBWImage);
  cv::threshold(myGrayImage, myGrayImage, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);

  KxLabelledBlobs found;
  const int n = KxBlobLabeller::label(myGrayImage, myLabels, found);
  std::vector<BlobRecord> records(static_cast<size_t>(n) + 1);
  for (const auto &entry : found)
  {
    const KxLabelledBlob &b = entry.second;
    BlobRecord &r = records[static_cast<size_t>(entry.first)];
    r.valid = true;
    r.area = b.area;
    r.x = b.centroidX;
    r.y = b.centroidY;
    r.angle = KxBlobLabeller::angle(b);
    const double root = std::sqrt(4 * b.u11 * b.u11 + (b.u20 - b.u02) * (b.u20 - b.u02));
    const double major = std::sqrt(std::max(0.0, 2 * (b.u20 + b.u02 + root)));
    const double minor = std::sqrt(std::max(0.0, 2 * (b.u20 + b.u02 - root)));
    r.elongated = (minor > 0 ? major / minor : major) > 2;
  }
  auto mapValue = [this](double x, double y)
  {
    const int col = std::min(std::max(static_cast<int>(x), 0), myDistanceMap.cols - 1);
    const int row = std::min(std::max(static_cast<int>(y), 0), myDistanceMap.rows - 1);
    return static_cast<double>(myDistanceMap.at<float>(row, col));
  };
  for (int i = 1; i <= n; ++i)
  {
    if (!records[i].valid)
      continue;
    for (int j = i + 1; j <= n; ++j)
    {
      BlobRecord &a = records[i];
      BlobRecord &b = records[j];
      if (!b.valid)
        continue;
      const double w = std::min(mapValue(a.x, a.y), mapValue(b.x, b.y));
      const double f = (w / 5 > 3) ? w / 5 : 3;
      const double dist = std::hypot(b.x - a.x, b.y - a.y);
      bool separate = true;
      if (a.elongated)
      {
        const double off = std::fabs(std::sin(std::atan2(b.y - a.y, b.x - a.x) - a.angle)) * dist;
        if (off < f)
          separate = false;
        else if (b.elongated)
        {
          const double diff = std::fabs(KxGeometry3d::radToDeg(a.angle - b.angle));
          separate = diff < 75 || diff > 105;
        }
      }
      else if (b.elongated)
      {
        const double off = std::fabs(std::sin(std::atan2(a.y - b.y, a.x - b.x) - b.angle)) * dist;
        if (off < f)
          separate = false;
      }
      if (separate && dist < w)
      {
        if (a.area <= b.area)
          a.valid = false;
        else
          b.valid = false;
      }
    }
  }
  blobsFound(found, records);
  renderBlobs(found, records);
  int valid = 0;
  if (blobs != nullptr)
  {
    for (const auto &entry : found)
    {
      const BlobRecord &r = records[static_cast<size_t>(entry.first)];
      if (!r.valid)
        continue;
      blobs->push_back(new KxImageBlobSphCv(&entry.second, r.valid, r.area, r.x, r.y, r.angle,
                                            r.elongated, myCalibration));
      ++valid;
    }
    if (myExtraLogging)
      KxLog::log(KxLog::Normal, "KxVideoAnalyzer::findBlobs() found %i valid blobs (%g threshold)",
                 valid, t);
  }
  if (imageOut != nullptr)
    *imageOut = myAnalyzedImage.data();
  if (imageGiven != nullptr)
    *imageGiven = (imageOut != nullptr);
  return true;
}
