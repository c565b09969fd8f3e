#ifndef KXIMAGEBLOB_H
#define KXIMAGEBLOB_H

#include "base/KxPose.h"

/// One bright spot of a camera image; abstract base of every blob.
class KxImageBlob
{
public:
  KxImageBlob() {}
  virtual ~KxImageBlob() {}

  virtual const char *getName() const = 0;
  virtual int getLabel() const = 0;
  /// Adds a pixel (column, row).
  virtual void addPixel(int x, int y) = 0;
  /// Called once every pixel is in.
  virtual void finish() = 0;
  virtual int getPixelCount() const = 0;
  virtual KxPose getCentroid() const { return KxPose(0, 0, 0); }
  virtual KxPose getBoxCenter() const { return KxPose(0, 0, 0); }
  virtual void setLabel(int label) = 0;
  virtual void reset() = 0;
  /// A new copy; the caller owns it.
  virtual KxImageBlob *clone() const = 0;
  /// A new copy, reset; the caller owns it.
  virtual KxImageBlob *cloneEmpty() const = 0;
  virtual void log() const = 0;

protected:
  KxImageBlob(const KxImageBlob &) = default;
  KxImageBlob &operator=(const KxImageBlob &) = default;
};

#endif // KXIMAGEBLOB_H
