#ifndef KXIMAGEFILTERTOBLOBSCCFROMBW_H
#define KXIMAGEFILTERTOBLOBSCCFROMBW_H

#include "KxVideoEx/KxImageFilter.h"

#include <map>
#include <memory>
#include <vector>

class KxCameraCalibration;
class KxImageBlobSph;

/// Labels the connected white regions of a black-and-white image (a pixel
/// joins the labelled pixels up to the neighbour depth away, so regions
/// bridge gaps of depth - 1 pixels), makes one spherical blob per region,
/// drops regions below the minimum pixel count and returns the label image
/// with the regions painted.
class KxImageFilterToBlobsCCFromBW : public KxImageFilter
{
public:
  static constexpr int MAX_NEIGHBORS = 100;

  KxImageFilterToBlobsCCFromBW(KxCameraCalibration *calibration, const char *configSectionName,
                               KxConfig *config);
  ~KxImageFilterToBlobsCCFromBW() override;

  const char *getName() const override { return getFilterName(BLOBS_CC); }
  void log(KxLog::LogLevel level) const override;
  unsigned char *filter(int width, int height, unsigned char *image) override;
  bool hasBlobs() const override { return true; }
  std::list<KxImageBlob *> getBlobs() const override;
  /// Minimum pixel count = *param.
  bool setParam(int *param) override;
  virtual void resize(int width, int height);
  virtual void clear();
  virtual void labelPass(const unsigned char *image);
  virtual void collectPass(const unsigned char *image);

  int getMinPixelCount() const { return myMinPixelCount; }
  void setPriorNeighborDepth(int depth)
  {
    myPriorNeighborDepth = depth < 1 ? 1 : (depth > 5 ? 5 : depth);
  }
  int getPriorNeighborDepth() const { return myPriorNeighborDepth; }
  void setReplaceLabels(bool replace) { myReplaceLabels = replace; }
  void setColorBlobs(bool color) { myColorBlobs = color; }
  void setLogBlobs(bool log) { myLogBlobs = log; }
  /// Colour table entry i (0-15).
  static int getTableColor(int i);

protected:
  unsigned int getLabel(size_t pos) const;
  void putLabel(size_t pos, unsigned int label);
  unsigned int findRoot(unsigned int label) const;
  void findPriorNeighbors(int row, int column);
  void deleteBlobs();

  KxCameraCalibration *myCalibration;
  int myMinPixelCount = 10;
  int myWidth = 0;
  int myHeight = 0;
  int myColorIndex = 0;
  std::vector<unsigned char> myLabelImage;
  std::vector<unsigned int> myEquivalence;
  size_t myNeighbors[MAX_NEIGHBORS];
  int myNeighborCount = 0;
  std::unique_ptr<KxImageBlobSph> myTemplate;
  std::map<unsigned int, KxImageBlob *> myBlobs;
  int myCurrentColor;
  std::map<unsigned int, int> myColorMap;
  bool myReplaceLabels = true;
  int myPriorNeighborDepth = 3;
  bool myColorBlobs = true;
  bool myLogBlobs = false;
};

#endif // KXIMAGEFILTERTOBLOBSCCFROMBW_H
