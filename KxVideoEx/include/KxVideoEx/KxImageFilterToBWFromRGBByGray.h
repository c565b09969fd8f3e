#ifndef KXIMAGEFILTERTOBWFROMRGBBYGRAY_H
#define KXIMAGEFILTERTOBWFROMRGBBYGRAY_H

#include "KxVideoEx/KxImageFilter.h"

/// Weighted gray of each pixel, or black and white against a threshold.
class KxImageFilterToBWFromRGBByGray : public KxImageFilter
{
public:
  KxImageFilterToBWFromRGBByGray(const char *configSectionName, KxConfig *config);
  const char *getName() const override { return getFilterName(GRAYSCALE); }
  void log(KxLog::LogLevel level) const override;
  unsigned char *filter(int width, int height, unsigned char *image) override;
  /// Gray threshold = *param clamped to 0-255.
  bool setParam(int *param) override;
  int getGrayThreshold() const { return myGrayThreshold; }
  void setConvertToBW(bool convert) { myConvertToBW = convert; }

protected:
  double myWeights[3] = {0.3, 0.59, 0.11};
  bool myConvertToBW = true;
  int myGrayThreshold = 140;
};

#endif // KXIMAGEFILTERTOBWFROMRGBBYGRAY_H
