#ifndef KXIMAGEBLOBSPHCV_H
#define KXIMAGEBLOBSPHCV_H

#include "KxVideoEx/KxImageBlobSph.h"

struct KxLabelledBlob;

/// A spherical blob made in one step from a labelled region (its outline
/// polygon gives the extreme points) instead of pixel by pixel.
class KxImageBlobSphCv : public KxImageBlobSph
{
public:
  /// centroidX, centroidY in image pixels; angle in radians.
  KxImageBlobSphCv(const KxLabelledBlob *blob, bool valid, double area, double centroidX,
                   double centroidY, double angle, bool elongated,
                   KxCameraCalibration *calibration);
  KxImageBlobSphCv(const KxImageBlobSphCv &other) = default;
  ~KxImageBlobSphCv() override;

  const char *getName() const override { return "SphBlobCv"; }
  KxImageBlob *clone() const override;
  void log() const override;

  double getArea() const { return myArea; }
  double getAxisAngle() const { return myAxisAngle; }
  bool isElongated() const { return myElongated; }

protected:
  double myArea;
  double myAxisAngle;
  bool myElongated;
};

#endif // KXIMAGEBLOBSPHCV_H
