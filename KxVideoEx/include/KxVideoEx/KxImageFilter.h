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

/// Writes a 0xRRGGBB colour into a pixel.
inline void kxPutColor(unsigned char *pixel, int color)
{
  pixel[0] = static_cast<unsigned char>((color >> 16) & 0xFF);
  pixel[1] = static_cast<unsigned char>((color >> 8) & 0xFF);
  pixel[2] = static_cast<unsigned char>(color & 0xFF);
}

#endif // KXIMAGEFILTER_H
