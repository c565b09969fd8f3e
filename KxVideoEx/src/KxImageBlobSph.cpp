#include "KxVideoEx/KxImageBlobSph.h"

#include "KxVideoEx/KxCameraCalibration.h"
#include "KxVideoEx/KxCameraPosition.h"
#include "KxVideoEx/KxGeometry3d.h"
#include "base/KxLineSegment.h"
#include "base/KxLog.h"
#include "base/KxMath.h"

#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

using namespace KxGeometry3d;

namespace
{
const double INF = std::numeric_limits<double>::infinity();
} // namespace

KxImageBlobSph::KxImageBlobSph(KxCameraCalibration *calibration, const char *name)
    : myCalibration(calibration), myName(name != nullptr ? name : ""), myCenterPoint(0, 0, 0),
      myCameraPoint(0, 0, 0)
{
  initValues();
  for (KxPoint3d &c : myCorners)
    c = KxPoint3d(0, 0, 0);
}

KxImageBlobSph::KxImageBlobSph(const KxImageBlobSph &other)
    : KxImageBlob(other), myCalibration(other.myCalibration), myFlipX(other.myFlipX),
      myFlipY(other.myFlipY), myKeepPixels(other.myKeepPixels), myValid(other.myValid),
      myCenterTh(other.myCenterTh), myCenterPhi(other.myCenterPhi), myRectMinTh(other.myRectMinTh),
      myRectMinPhi(other.myRectMinPhi), myRectMaxTh(other.myRectMaxTh),
      myRectMaxPhi(other.myRectMaxPhi), myAngle(other.myAngle), myInertia(other.myInertia),
      myPixelCount(other.myPixelCount), myCentroid(other.myCentroid),
      myBoxCenter(other.myBoxCenter), myLabel(other.myLabel), myCornersValid(other.myCornersValid),
      myWorldTh(other.myWorldTh), myWorldPhi(other.myWorldPhi), myCenterPoint(other.myCenterPoint),
      myCameraPoint(other.myCameraPoint)
{
  for (int i = 0; i < 4; ++i)
  {
    myExtreme[i] = other.myExtreme[i];
    myBoundTh[i] = other.myBoundTh[i];
    myBoundPhi[i] = other.myBoundPhi[i];
    myCorners[i] = other.myCorners[i];
  }
  if (other.myPixels)
    myPixels.reset(new std::vector<KxPoint3d>(*other.myPixels));
}

KxImageBlobSph::~KxImageBlobSph() {}

void KxImageBlobSph::initValues()
{
  myValid = true;
  myCenterTh = myCenterPhi = INF;
  myRectMinTh = myRectMinPhi = myRectMaxTh = myRectMaxPhi = INF;
  myAngle = 0;
  myExtreme[0] = KxPose(INF, INF, 0);
  myExtreme[1] = KxPose(INF, INF, 0);
  myExtreme[2] = KxPose(-INF, -INF, 0);
  myExtreme[3] = KxPose(-INF, -INF, 0);
  for (int i = 0; i < 4; ++i)
    myBoundTh[i] = myBoundPhi[i] = INF;
  myInertia = KxInertiaMatrix2d();
  if (myPixels)
    myPixels->clear();
  myPixelCount = 0;
  myCentroid = KxPose(0, 0, 0);
  myBoxCenter = KxPose(0, 0, 0);
  myLabel = 0;
}

void KxImageBlobSph::reset()
{
  initValues();
}

KxImageBlob *KxImageBlobSph::clone() const
{
  return new KxImageBlobSph(*this);
}

KxImageBlob *KxImageBlobSph::cloneEmpty() const
{
  KxImageBlob *copy = clone();
  copy->reset();
  return copy;
}

void KxImageBlobSph::addPixel(int x, int y)
{
  double cx = x, cy = -y;
  if (myCalibration != nullptr)
  {
    cx = x - myCalibration->getCenterX();
    cy = myCalibration->getCenterY() - y;
  }
  if (myFlipX)
    cx = -cx;
  if (myFlipY)
    cy = -cy;
  addPoint(cx, cy);
  ++myPixelCount;
}

void KxImageBlobSph::updateExtremes(double x, double y)
{
  if (x < myExtreme[0].getX())
    myExtreme[0] = KxPose(x, y, 0);
  if (y < myExtreme[1].getY())
    myExtreme[1] = KxPose(x, y, 0);
  if (x > myExtreme[2].getX())
    myExtreme[2] = KxPose(x, y, 0);
  if (y > myExtreme[3].getY())
    myExtreme[3] = KxPose(x, y, 0);
}

void KxImageBlobSph::updateBoxCenter()
{
  myBoxCenter = KxPose((myExtreme[0].getX() + myExtreme[2].getX()) / 2,
                       (myExtreme[1].getY() + myExtreme[3].getY()) / 2, 0);
}

void KxImageBlobSph::addPoint(double x, double y)
{
  updateExtremes(x, y);
  if (myKeepPixels)
  {
    if (!myPixels)
      myPixels.reset(new std::vector<KxPoint3d>());
    myPixels->push_back(KxPoint3d(x, y, 0));
  }
  const double n = myPixelCount;
  myCentroid =
      KxPose((myCentroid.getX() * n + x) / (n + 1), (myCentroid.getY() * n + y) / (n + 1), 0);
  updateBoxCenter();
}

void KxImageBlobSph::undoAffine(double x, double y, double *outX, double *outY) const
{
  double c = 1, d = 0, e = 0;
  if (myCalibration != nullptr)
  {
    c = myCalibration->getAffineC();
    d = myCalibration->getAffineD();
    e = myCalibration->getAffineE();
  }
  const double det = c - d * e;
  if (det == 0)
  {
    KxLog::log(KxLog::Normal, "Bad affine in calibration [%f %f; %f %f]", c, d, e, 1.0);
    *outX = 0;
    *outY = 0;
    return;
  }
  *outX = (x - d * y) / det;
  *outY = (-e * x + c * y) / det;
}

double KxImageBlobSph::calcTheta(double x, double y) const
{
  double xp, yp;
  undoAffine(x, y, &xp, &yp);
  if (xp == 0)
  {
    if (yp > 0)
      return 90;
    if (yp < 0)
      return 270;
    return 0;
  }
  double th = radToDeg(std::atan(yp / xp));
  if (xp < 0)
    th += 180;
  if (th < 0)
    th += 360;
  return th;
}

double KxImageBlobSph::calcPhi(double x, double y) const
{
  double xp, yp;
  undoAffine(x, y, &xp, &yp);
  const double rho = std::sqrt(xp * xp + yp * yp);
  const double tempZ = (myCalibration != nullptr) ? myCalibration->calcPolynomial(rho) : 1;
  const double dist3d = std::sqrt(tempZ * tempZ + rho * rho);
  const double div = tempZ / dist3d;
  if (!(div >= -1 && div <= 1))
  {
    KxLog::log(KxLog::Normal,
               "!!KxImageBlobSph::calcPhi() error x = %3.2f  y = %3.2f  tempZ = %3.9f  dist3d = "
               "%3.9f  div = %3.9f",
               xp, yp, tempZ, dist3d, div);
    return std::numeric_limits<double>::quiet_NaN();
  }
  return 180 - radToDeg(std::acos(div));
}

void KxImageBlobSph::calcMinMax(const KxPoint3d points[4], KxPoint3d *min, KxPoint3d *max) const
{
  if (points == nullptr || min == nullptr || max == nullptr)
  {
    KxLog::log(KxLog::Terse, "KxImageBlobSph::calcMinMax() invalid params");
    return;
  }
  *min = points[0];
  *max = points[0];
  for (int i = 1; i < 4; ++i)
    for (int k = 0; k < 3; ++k)
    {
      (*min)[k] = std::min((*min)[k], points[i][k]);
      (*max)[k] = std::max((*max)[k], points[i][k]);
    }
}

void KxImageBlobSph::subtractCenter(const KxPoint3d &center, const KxPoint3d points[4],
                                    KxPoint3d results[4]) const
{
  for (int i = 0; i < 4; ++i)
    results[i] = points[i] - KxPoint3d(center[0], center[1], 0);
}

void KxImageBlobSph::subtractCenter(const KxPoint3d &center, const std::vector<KxPoint3d> &points,
                                    std::vector<KxPoint3d> *results) const
{
  if (results == nullptr)
    return;
  results->clear();
  for (const KxPoint3d &p : points)
    results->push_back(p - KxPoint3d(center[0], center[1], 0));
}

void KxImageBlobSph::rotatePoints(double degrees, KxPoint3d points[4]) const
{
  for (int i = 0; i < 4; ++i)
    points[i] = rotateAboutZ(points[i], degrees);
}

void KxImageBlobSph::logPoints(const char *label, const KxPoint3d points[4]) const
{
  char buffer[256];
  buffer[0] = '\0';
  size_t used = 0;
  for (int i = 0; i < 4 && used < sizeof(buffer); ++i)
  {
    const int n = snprintf(buffer + used, sizeof(buffer) - used, "[%5i, %5i, %5i] ",
                           static_cast<int>(points[i][0]), static_cast<int>(points[i][1]),
                           static_cast<int>(points[i][2]));
    if (n < 0)
      break;
    used += static_cast<size_t>(n);
  }
  KxLog::log(KxLog::Normal, "KxImageBlobSph: %s\n    %s", label != nullptr ? label : "", buffer);
}

void KxImageBlobSph::pixelsTo3d(std::vector<KxPoint3d> *results) const
{
  if (results == nullptr || !myPixels)
    return;
  results->clear();
  double minZ = INF;
  for (const KxPoint3d &pixel : *myPixels)
  {
    const double th = calcTheta(pixel[0], pixel[1]);
    const double phi = calcPhi(pixel[0], pixel[1]);
    if (std::isnan(th) || std::isnan(phi))
      continue;
    const KxPoint3d p = toCartesian(KxPoint3d(30000, phi, th));
    minZ = std::min(minZ, p[2]);
    results->push_back(p);
  }
  for (KxPoint3d &p : *results)
  {
    KxPoint3d q;
    if (intersectAtHeight(KxLineSegment3d(KxPoint3d(0, 0, 0), p), minZ, &q))
      p = q;
  }
}

void KxImageBlobSph::finish()
{
  KxPoint3d p[4];
  double height = INF;
  for (int i = 0; i < 4; ++i)
  {
    myBoundTh[i] = calcTheta(myExtreme[i].getX(), myExtreme[i].getY());
    myBoundPhi[i] = calcPhi(myExtreme[i].getX(), myExtreme[i].getY());
    if (std::isnan(myBoundTh[i]) || std::isnan(myBoundPhi[i]))
    {
      myValid = false;
      KxLog::log(KxLog::Normal, "KxImageBlobSph boundary error at index %i", i);
    }
    p[i] = toCartesian(KxPoint3d(30000, myBoundPhi[i], myBoundTh[i]));
    height = std::min(height, p[i][2]);
  }
  for (int i = 0; i < 4; ++i)
  {
    KxPoint3d q;
    if (intersectAtHeight(KxLineSegment3d(KxPoint3d(0, 0, 0), p[i]), height, &q))
      p[i] = q;
    else
      KxLog::log(KxLog::Normal, "KxImageBlobSph::finish() error finding point %i at height %f", i,
                 height);
  }
  KxPoint3d min, max;
  calcMinMax(p, &min, &max);
  const KxPoint3d center = (min + max) * 0.5;
  const KxPoint3d sph = toSpherical(center);
  myCenterPhi = sph[1];
  myCenterTh = sph[2];
  KxPoint3d q[4];
  subtractCenter(center, p, q);
  myInertia.reset();
  if (myKeepPixels && myPixels)
  {
    std::vector<KxPoint3d> points, centred;
    pixelsTo3d(&points);
    subtractCenter(center, points, &centred);
    for (const KxPoint3d &c : centred)
      myInertia.addPoint(c);
  }
  else
    for (const KxPoint3d &c : q)
      myInertia.addPoint(c);
  myAngle = myInertia.getAngle();
  rotatePoints(-myAngle, q);
  calcMinMax(q, &min, &max);
  const KxPoint3d sphMin = toSpherical(min);
  const KxPoint3d sphMax = toSpherical(max);
  myRectMinTh = sphMin[2];
  myRectMinPhi = sphMin[1];
  myRectMaxTh = sphMax[2];
  myRectMaxPhi = sphMax[1];
}

double KxImageBlobSph::getBoundTh(int i) const
{
  return (i >= 0 && i < 4) ? myBoundTh[i] : INF;
}

double KxImageBlobSph::getBoundPhi(int i) const
{
  return (i >= 0 && i < 4) ? myBoundPhi[i] : INF;
}

KxPose KxImageBlobSph::getExtremePoint(int i) const
{
  return (i >= 0 && i < 4) ? myExtreme[i] : KxPose(0, 0, 0);
}

bool KxImageBlobSph::toWorldDirection(double th, double phi, const KxPose &robotPose,
                                      const KxCameraPosition &position, double *outTh,
                                      double *outPhi) const
{
  if (outTh == nullptr || outPhi == nullptr)
    return false;
  KxPoint3d v = toCartesian(KxPoint3d(5000, phi, th));
  v = position.applyTilt(v);
  v = rotateAboutZ(v, KxMath::wrapDegrees(robotPose.getTh() + position.getHeadingOffset()));
  const KxPoint3d sph = toSpherical(v);
  *outTh = sph[2];
  *outPhi = sph[1];
  return true;
}

bool KxImageBlobSph::getCenterWorldDirection(const KxPose &robotPose,
                                             const KxCameraPosition &position, double *outTh,
                                             double *outPhi) const
{
  return toWorldDirection(myCenterTh, myCenterPhi, robotPose, position, outTh, outPhi);
}

bool KxImageBlobSph::computeCorners(double height, const KxPose &robotPose,
                                    const KxCameraPosition &position)
{
  if (!getCenterWorldDirection(robotPose, position, &myWorldTh, &myWorldPhi))
    return false;
  myCameraPoint = position.findCameraPoint(robotPose);
  const KxPoint3d d = toCartesian(KxPoint3d(5000, myWorldPhi, myWorldTh));
  if (d[2] < 0)
    return false;
  const KxLineSegment3d centerRay(myCameraPoint, myCameraPoint + d);
  if (!intersectAtHeight(centerRay, height, &myCenterPoint))
  {
    KxLog::log(KxLog::Normal, "KxImageBlobSph::computeCorners() error finding point at height %f",
               height);
    logSegment(centerRay, "    in segment");
    return false;
  }
  KxPoint3d r[4];
  for (int i = 0; i < 4; ++i)
  {
    double th = 0, phi = 0;
    KxPoint3d w(0, 0, 0);
    if (toWorldDirection(myBoundTh[i], myBoundPhi[i], robotPose, position, &th, &phi))
    {
      const KxPoint3d dir = toCartesian(KxPoint3d(5000, phi, th));
      if (!intersectAtHeight(KxLineSegment3d(myCameraPoint, myCameraPoint + dir), height, &w))
        w = KxPoint3d(0, 0, 0);
    }
    r[i] = w - KxPoint3d(myCenterPoint[0], myCenterPoint[1], 0);
  }
  KxInertiaMatrix2d inertia;
  for (const KxPoint3d &p : r)
    inertia.addPoint(p);
  const double a = inertia.getAngle();
  rotatePoints(-a, r);
  KxPoint3d min, max;
  calcMinMax(r, &min, &max);
  myCorners[0] = min;
  myCorners[1] = KxPoint3d(max[0], min[1], height);
  myCorners[2] = max;
  myCorners[3] = KxPoint3d(min[0], max[1], height);
  for (KxPoint3d &c : myCorners)
  {
    c = rotateAboutZ(c, a);
    c += KxPoint3d(myCenterPoint[0], myCenterPoint[1], 0);
  }
  myCornersValid = true;
  return true;
}

bool KxImageBlobSph::convertToRotatedRect(double height, const KxPose &robotPose,
                                          const KxCameraPosition &position,
                                          std::list<KxLineSegment> *out, bool useCachedCorners)
{
  if (out == nullptr)
    return false;
  if (!(useCachedCorners && myCornersValid) && !computeCorners(height, robotPose, position))
  {
    KxLog::log(KxLog::Verbose, "KxImageBlobSph::convertToRotatedRect() error computing corners");
    return false;
  }
  KxPoint3d at[4];
  for (int i = 0; i < 4; ++i)
    if (!intersectAtHeight(KxLineSegment3d(myCameraPoint, myCorners[i]), height, &at[i]))
      return false;
  out->clear();
  for (int i = 0; i < 4; ++i)
  {
    const int j = (i + 1) % 4;
    out->push_back(KxLineSegment(at[i][0], at[i][1], at[j][0], at[j][1]));
  }
  return true;
}

void KxImageBlobSph::log() const
{
  KxLog::log(KxLog::Normal, "%s: center [th = % 3.2f  phi = % 2.2f] angle = %2.0f %s", getName(),
             myCenterTh, myCenterPhi, myAngle, myValid ? "" : "INVALID");
  for (int i = 0; i < 4; ++i)
  {
    KxLog::log(KxLog::Normal, "         bound%i [th = % 3.2f  phi = % 2.2f]", i, myBoundTh[i],
               myBoundPhi[i]);
    KxLog::log(KxLog::Normal, "         data%i [x = % 5.3f  y = % 5.3f]", i, myExtreme[i].getX(),
               myExtreme[i].getY());
  }
  KxLog::log(KxLog::Normal, "    centroid: %6.3f %.3f bbox %6.3f %6.3f", myCentroid.getX(),
             myCentroid.getY(), myBoxCenter.getX(), myBoxCenter.getY());
  KxLog::log(KxLog::Normal, "    rectMin: th %.3f phi %.3f", myRectMinTh, myRectMinPhi);
  KxLog::log(KxLog::Normal, "    rectMax: th %.3f phi %.3f", myRectMaxTh, myRectMaxPhi);
}
