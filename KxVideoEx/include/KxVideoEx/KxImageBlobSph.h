#ifndef KXIMAGEBLOBSPH_H
#define KXIMAGEBLOBSPH_H

#include "KxVideoEx/KxImageBlob.h"
#include "KxVideoEx/KxInertiaMatrix2d.h"
#include "KxVideoEx/KxLineSegment3d.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

class KxCameraCalibration;
class KxCameraPosition;
class KxLineSegment;

/// A blob in spherical camera coordinates: its pixels (centred on the
/// image centre, y negated by default so that it grows downwards) turn into
/// the directions of its centre and of its four extreme points, and on
/// request into a rotated rectangle on a horizontal plane of the world.
class KxImageBlobSph : public KxImageBlob
{
public:
  KxImageBlobSph(KxCameraCalibration *calibration, const char *name);
  /// Copies everything but the name (empty); the pixel list deeply.
  KxImageBlobSph(const KxImageBlobSph &other);
  KxImageBlobSph &operator=(const KxImageBlobSph &) = delete;
  ~KxImageBlobSph() override;

  const char *getName() const override { return "SphBlob"; }
  int getLabel() const override { return myLabel; }
  void addPixel(int x, int y) override;
  void finish() override;
  int getPixelCount() const override { return myPixelCount; }
  KxPose getCentroid() const override { return myCentroid; }
  KxPose getBoxCenter() const override { return myBoxCenter; }
  void setLabel(int label) override { myLabel = label; }
  void reset() override;
  KxImageBlob *clone() const override;
  KxImageBlob *cloneEmpty() const override;
  void log() const override;

  /// Adds a point in centred image coordinates.
  virtual void addPoint(double x, double y);
  /// Direction in the image plane, degrees in [0, 360), after undoing the affine.
  virtual double calcTheta(double x, double y) const;
  /// Angle from the camera axis, degrees.
  virtual double calcPhi(double x, double y) const;
  virtual void calcMinMax(const KxPoint3d points[4], KxPoint3d *min, KxPoint3d *max) const;
  virtual void subtractCenter(const KxPoint3d &center, const KxPoint3d points[4],
                              KxPoint3d results[4]) const;
  virtual void subtractCenter(const KxPoint3d &center, const std::vector<KxPoint3d> &points,
                              std::vector<KxPoint3d> *results) const;
  virtual void rotatePoints(double degrees, KxPoint3d points[4]) const;
  virtual void logPoints(const char *label, const KxPoint3d points[4]) const;
  virtual void pixelsTo3d(std::vector<KxPoint3d> *results) const;

  double getBoundTh(int i) const;
  double getBoundPhi(int i) const;
  KxPose getExtremePoint(int i) const;
  bool toWorldDirection(double th, double phi, const KxPose &robotPose,
                        const KxCameraPosition &position, double *outTh, double *outPhi) const;
  bool getCenterWorldDirection(const KxPose &robotPose, const KxCameraPosition &position,
                               double *outTh, double *outPhi) const;
  bool computeCorners(double height, const KxPose &robotPose, const KxCameraPosition &position);
  bool convertToRotatedRect(double height, const KxPose &robotPose,
                            const KxCameraPosition &position, std::list<KxLineSegment> *out,
                            bool useCachedCorners);

  double getCenterTh() const { return myCenterTh; }
  double getCenterPhi() const { return myCenterPhi; }
  double getRectMinTh() const { return myRectMinTh; }
  double getRectMinPhi() const { return myRectMinPhi; }
  double getRectMaxTh() const { return myRectMaxTh; }
  double getRectMaxPhi() const { return myRectMaxPhi; }
  double getAngle() const { return myAngle; }
  bool isValid() const { return myValid; }
  bool getCornersValid() const { return myCornersValid; }
  KxPoint3d getCorner(int i) const { return (i >= 0 && i < 4) ? myCorners[i] : KxPoint3d(0, 0, 0); }
  KxPoint3d getCenterPoint() const { return myCenterPoint; }
  KxPoint3d getCameraPoint() const { return myCameraPoint; }
  double getWorldTh() const { return myWorldTh; }
  double getWorldPhi() const { return myWorldPhi; }
  KxCameraCalibration *getCalibration() const { return myCalibration; }
  const std::string &getBlobName() const { return myName; }
  bool getFlipX() const { return myFlipX; }
  bool getFlipY() const { return myFlipY; }

protected:
  /// Undoes the calibration's affine correction.
  void undoAffine(double x, double y, double *outX, double *outY) const;
  void updateExtremes(double x, double y);
  void updateBoxCenter();
  void initValues();

  KxCameraCalibration *myCalibration;
  std::string myName;
  bool myFlipX = false;
  bool myFlipY = true;
  bool myKeepPixels = false;
  bool myValid = true;
  double myCenterTh, myCenterPhi;
  double myRectMinTh, myRectMinPhi, myRectMaxTh, myRectMaxPhi;
  double myAngle = 0;
  // min-x, min-y, max-x, max-y
  KxPose myExtreme[4];
  double myBoundTh[4];
  double myBoundPhi[4];
  KxInertiaMatrix2d myInertia;
  std::unique_ptr<std::vector<KxPoint3d>> myPixels;
  int myPixelCount = 0;
  KxPose myCentroid;
  KxPose myBoxCenter;
  int myLabel = 0;
  bool myCornersValid = false;
  double myWorldTh = 0;
  double myWorldPhi = 0;
  KxPoint3d myCenterPoint;
  KxPoint3d myCameraPoint;
  KxPoint3d myCorners[4];
};

#endif // KXIMAGEBLOBSPH_H
