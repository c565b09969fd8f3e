#ifndef KXVIDEOANALYZERCV_H
#define KXVIDEOANALYZERCV_H

#include "KxVideoEx/KxBlobLabeller.h"
#include "KxVideoEx/KxVideoAnalyzer.h"

#include <opencv2/core/mat.hpp>

#include <vector>

class KxConfigArg;

/// The video analyser with its filter chain replaced by a blob finder over
/// OpenCV: gray, Otsu threshold, a compensation added to the dark image
/// edges, a second threshold, labelling, and merging of nearby spots that
/// belong to one light.
class KxVideoAnalyzerCv : public KxVideoAnalyzer
{
public:
  /// What the finder knows of one labelled spot.
  struct BlobRecord
  {
    bool valid = false;
    double area = 0;
    double x = 0;
    double y = 0;
    double angle = 0; // radians
    bool elongated = false;
  };

  KxVideoAnalyzerCv(KxVideoInterface *videoSource, KxCameraCalibration *calibration,
                    KxCameraPosition *position, const char *sectionName, KxConfig *config);
  ~KxVideoAnalyzerCv() override;

  virtual bool addToConfig(KxConfig *config, const char *sectionName);
  bool runFilters(KxImageBlobList *blobs, bool *imageGiven, unsigned char **imageOut) override;
  bool processConfigFile(char *errorBuffer, size_t errorBufferLen) override;
  void makeArray() override;
  /// Called with the spots before they are rendered; does nothing here.
  virtual void blobsFound(const KxLabelledBlobs &blobs, std::vector<BlobRecord> &records);
  virtual void renderBlobs(const KxLabelledBlobs &blobs, const std::vector<BlobRecord> &records);

  int getThresholdFilterMinimum() const { return myThresholdFilterMinimum; }
  void setThresholdFilterMinimum(int minimum) { myThresholdFilterMinimum = minimum; }
  void setExtraLogging(bool extra) { myExtraLogging = extra; }
  const cv::Mat &getNormalizationMap() const { return myNormalizationMap; }
  const cv::Mat &getDistanceMap() const { return myDistanceMap; }

  static void fillNormalizationMap(cv::Mat &map, int maxValue, int border);
  static void fillDistanceMap(cv::Mat &map, int maxValue, int minValue, int border);

protected:
  bool addOwnParam(const KxConfigArg &arg, const char *sectionName);

  cv::Mat myColorImage;
  cv::Mat myBWImage;
  cv::Mat myGrayImage;
  cv::Mat myResultImage;
  cv::Mat myNormalizationMap;
  cv::Mat myDistanceMap;
  cv::Mat myLabels;
  int myDistanceFilterMaxValue = 30;
  int myDistanceFilterMinValue = 3;
  int myDistanceFilterBorderWidth = 25;
  int myNormalizationFilterMaxValue = 255;
  int myNormalizationFilterBorderWidth = 0;
  int myThresholdFilterMinimum = 11;
  bool myExtraLogging = false;
};

#endif // KXVIDEOANALYZERCV_H
