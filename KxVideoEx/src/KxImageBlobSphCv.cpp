#include "KxVideoEx/KxImageBlobSphCv.h"

#include "KxVideoEx/KxBlobLabeller.h"
#include "KxVideoEx/KxCameraCalibration.h"
#include "base/KxLog.h"

KxImageBlobSphCv::KxImageBlobSphCv(const KxLabelledBlob *blob, bool valid, double area,
                                   double centroidX, double centroidY, double angle, bool elongated,
                                   KxCameraCalibration *calibration)
    : KxImageBlobSph(calibration, nullptr), myArea(area), myAxisAngle(angle), myElongated(elongated)
{
  myValid = valid;
  auto cx = [this](double x)
  {
    if (myCalibration == nullptr)
      return 0.0;
    const double v = x - myCalibration->getCenterX();
    return myFlipX ? -v : v;
  };
  auto cy = [this](double y)
  {
    if (myCalibration == nullptr)
      return 0.0;
    const double v = myCalibration->getCenterY() - y;
    return myFlipY ? -v : v;
  };
  myCentroid = KxPose(cx(centroidX), cy(centroidY), 0);
  if (blob != nullptr)
  {
    myPixelCount = static_cast<int>(blob->area);
    std::vector<cv::Point> polygon;
    if (KxBlobLabeller::outlinePolygon(*blob, &polygon))
    {
      for (const cv::Point &v : polygon)
        updateExtremes(cx(v.x), cy(v.y));
    }
    else
    {
      KxLog::log(KxLog::Normal, "KxImageBlobSphCv::ctor() error creating polygon");
      myExtreme[0] = myExtreme[1] = KxPose(cx(blob->minX), cy(blob->minY), 0);
      myExtreme[2] = myExtreme[3] = KxPose(cx(blob->maxX), cy(blob->maxY), 0);
    }
    updateBoxCenter();
  }
  finish();
}

KxImageBlobSphCv::~KxImageBlobSphCv() {}

KxImageBlob *KxImageBlobSphCv::clone() const
{
  return new KxImageBlobSphCv(*this);
}

void KxImageBlobSphCv::log() const
{
  KxLog::log(KxLog::Normal, "%s: center [th = % 3.2f  phi = % 2.2f] angle = %2.0f %s", getName(),
             myCenterTh, myCenterPhi, myAngle, myValid ? "" : "INVALID");
}
