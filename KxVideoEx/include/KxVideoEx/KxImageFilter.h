#ifndef KXIMAGEFILTER_H
#define KXIMAGEFILTER_H

#include "base/KxLog.h"

#include <list>

class KxConfig;
class KxImageBlob;

/// One filter of the video analyser's chain. It takes a packed 8-bit image
/// of three bytes a pixel (rows top to bottom, no padding) and returns an
/// image of the same size: the same buffer changed in place or one of its
/// own; null means failure.
class KxImageFilter
{
public:
  /// Index of each filter class in the name table.
  enum FilterIndex
  {
    SHOW_AXIS = 0,
    SHOW_REJECTS = 1,
    GRAYSCALE = 2,
    BLOBS_CC = 3,
    FILTER_COUNT = 4
  };
  /// "ShowAxis", "ShowRejects", "Grayscale", "BlobsCC"; null outside the table.
  static const char *getFilterName(int index);

  KxImageFilter(const char *configSectionName, KxConfig *config);
  virtual ~KxImageFilter();
  KxImageFilter(const KxImageFilter &) = delete;
  KxImageFilter &operator=(const KxImageFilter &) = delete;

  virtual const char *getName() const = 0;
  virtual void log(KxLog::LogLevel level) const;
  /// Takes ownership of params (the old ones are freed); true.
  virtual bool setParams(int *params);
  virtual int *getParams() const { return myParams; }
  virtual unsigned char *filter(int width, int height, unsigned char *image) = 0;
  virtual bool hasBlobs() const { return false; }
  /// Clones of the last image's blobs; the caller owns them.
  virtual std::list<KxImageBlob *> getBlobs() const { return std::list<KxImageBlob *>(); }
  /// Sets the filter's one parameter from *param and keeps param (owned).
  virtual bool setParam(int *param) = 0;

protected:
  static bool badInput(int width, int height, const unsigned char *image)
  {
    return image == nullptr || width <= 0 || height <= 0;
  }

  int *myParams = nullptr;
  const char *myConfigSectionName;
  KxConfig *myConfig;
};

/// Draws axis lines into the image by mode ("Center", "Min", "Max"); an
/// empty mode or "None" leaves the image alone.
class KxImageFilterShowAxis : public KxImageFilter
{
public:
  KxImageFilterShowAxis(const char *configSectionName, KxConfig *config);
  const char *getName() const override { return getFilterName(SHOW_AXIS); }
  unsigned char *filter(int width, int height, unsigned char *image) override;
  bool setParam(int *param) override;
  void setMode(const char *mode);
  const char *getMode() const { return myMode; }

protected:
  char myMode[128];
  int myVerticalColor = 0xFFFFFF;
  int myHorizontalColor = 0xFFFFFF;
};

/// Recolours the pixels (1, 1, 1) that the blob filter painted for rejected
/// regions; with clear others every other pixel turns black.
class KxImageFilterShowRejects : public KxImageFilter
{
public:
  KxImageFilterShowRejects(const char *configSectionName, KxConfig *config);
  const char *getName() const override { return getFilterName(SHOW_REJECTS); }
  unsigned char *filter(int width, int height, unsigned char *image) override;
  bool setParam(int *param) override;
  int getRejectColor() const { return myRejectColor; }
  void setClearOthers(bool clear) { myClearOthers = clear; }

protected:
  int myRejectColor = 0xFF0000;
  bool myClearOthers = false;
};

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

/// Writes a 0xRRGGBB colour into a pixel.
inline void kxPutColor(unsigned char *pixel, int color)
{
  pixel[0] = static_cast<unsigned char>((color >> 16) & 0xFF);
  pixel[1] = static_cast<unsigned char>((color >> 8) & 0xFF);
  pixel[2] = static_cast<unsigned char>(color & 0xFF);
}

#endif // KXIMAGEFILTER_H
