// Image blobs: pixels to spherical directions and rectangles on the ceiling.
#include "KxVideoEx/KxCameraCalibration.h"
#include "KxVideoEx/KxCameraPosition.h"
#include "KxVideoEx/KxImageBlobSph.h"

#include "base/KxLineSegment.h"
#include "fwtesting/CeilingLightScene.h"
#include "fwtesting/TestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using fwtest::LogCapture;
using fwtesting::CeilingLightScene;
using fwtesting::ProjectedLight;
using fwtesting::SceneLight;
using fwtesting::ScenePose;

namespace
{
/// The library's calibration and position set like the scene's camera.
struct SceneCamera
{
  KxCameraCalibration cal{"Cam", nullptr, nullptr, nullptr};
  KxCameraPosition pos{"Cam", nullptr, nullptr, nullptr};
  explicit SceneCamera(const fwtesting::SceneCamera &c)
  {
    cal.setCenter(c.centerX, c.centerY);
    cal.setPolynomial(c.order, c.poly);
    cal.setAffine(c.affineC, c.affineD, c.affineE);
    pos.setPosition(c.offsetX, c.offsetY, c.offsetZ, c.headingOffset, c.tiltMagnitude,
                    c.tiltDirection);
  }
};
} // namespace

TEST(ImageBlobSph, OnePixelBlob)
{
  KxImageBlobSph blob(nullptr, "one");
  blob.addPixel(10, 20);
  blob.finish();
  EXPECT_TRUE(blob.isValid());
  EXPECT_EQ(blob.getPixelCount(), 1);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(blob.getExtremePoint(i).getX(), 10);
    EXPECT_EQ(blob.getExtremePoint(i).getY(), 20); // y grows downwards by default
  }
  EXPECT_EQ(blob.getBoxCenter().getX(), blob.getCentroid().getX());
  EXPECT_EQ(blob.getBoxCenter().getY(), blob.getCentroid().getY());
  EXPECT_NEAR(blob.getRectMinTh(), blob.getRectMaxTh(), 1e-9);
  EXPECT_NEAR(blob.getRectMinPhi(), blob.getRectMaxPhi(), 1e-9);
  EXPECT_TRUE(std::isinf(blob.getBoundTh(4)));
  EXPECT_EQ(blob.getExtremePoint(-1).getX(), 0);
}

TEST(ImageBlobSph, ThetaQuadrantsAndNoCalibration)
{
  KxImageBlobSph blob(nullptr, nullptr);
  struct Case
  {
    double x, y, th;
  } cases[] = {{0, 5, 90}, {0, -5, 270},  {-5, 0, 180}, {0, 0, 0},
               {1, 1, 45}, {-1, -1, 225}, {1, -1, 315}};
  for (const Case &c : cases)
    EXPECT_NEAR(blob.calcTheta(c.x, c.y), c.th, 1e-5) << c.x << " " << c.y;
  // No calibration: tempZ 1 and no affine correction.
  EXPECT_NEAR(blob.calcPhi(1, 0), 135, 1e-5);
  EXPECT_NEAR(blob.calcPhi(0, 0), 180, 1e-5);

  KxCameraCalibration cal("Cam", nullptr, nullptr, nullptr);
  cal.setAffine(2, 0, 0);
  KxImageBlobSph affine(&cal, nullptr);
  EXPECT_NEAR(affine.calcTheta(2, 1), 45, 1e-5); // x halved before the angle
  cal.setAffine(0, 1, 0);                        // det 0
  LogCapture log;
  EXPECT_EQ(affine.calcTheta(3, 4), 0);
  EXPECT_TRUE(log.contains("Bad affine in calibration"));
}

TEST(ImageBlobSph, ResetThenFinishIsInvalid)
{
  KxImageBlobSph blob(nullptr, nullptr);
  blob.addPixel(3, 4);
  blob.reset();
  LogCapture log;
  blob.finish();
  EXPECT_FALSE(blob.isValid());
  EXPECT_EQ(log.count("KxImageBlobSph boundary error at index"), 4u);
  blob.log();
  EXPECT_TRUE(log.contains("INVALID"));
}

// The blob of a drawn light points back at the light: the library's
// pixel-to-ray code against the scene's own forward model, with affine,
// mounting offset, heading and tilt.
TEST(ImageBlobSph, CornersFindTheLightOnTheCeiling)
{
  CeilingLightScene scene;
  scene.camera.affineC = 1.02;
  scene.camera.affineD = 0.01;
  scene.camera.affineE = -0.02;
  scene.camera.offsetX = 150;
  scene.camera.offsetY = -60;
  scene.camera.tiltMagnitude = 2;
  scene.camera.tiltDirection = 30;
  SceneCamera cam(scene.camera);
  const SceneLight light{1800, 900, 3200};
  const ScenePose pose{1000, 500, 25};
  ProjectedLight p;
  ASSERT_TRUE(scene.project(pose, light, &p));
  // A small square of pixels around the exact image position.
  KxImageBlobSph blob(&cam.cal, nullptr);
  const int c = static_cast<int>(std::lround(p.col)), r = static_cast<int>(std::lround(p.row));
  for (int y = r - 1; y <= r + 1; ++y)
    for (int x = c - 1; x <= c + 1; ++x)
      blob.addPixel(x, y);
  blob.finish();
  ASSERT_TRUE(blob.isValid());
  ASSERT_TRUE(blob.computeCorners(light.z, KxPose(pose.x, pose.y, pose.th), cam.pos));
  const KxPoint3d at = blob.getCenterPoint();
  // A pixel is some 20 mm on the ceiling here; rounding costs at most half.
  EXPECT_NEAR(at[0], light.x, 25);
  EXPECT_NEAR(at[1], light.y, 25);
  EXPECT_EQ(at[2], light.z);

  std::list<KxLineSegment> outline;
  ASSERT_TRUE(blob.convertToRotatedRect(light.z, KxPose(pose.x, pose.y, pose.th), cam.pos, &outline,
                                        false));
  ASSERT_EQ(outline.size(), 4u);
  EXPECT_EQ(outline.front().getX1(), outline.back().getX2()); // closed
  EXPECT_NEAR(outline.front().getX1(), blob.getCorner(0)[0], 1e-6);

  // Cached corners are not recomputed for another height: they are
  // projected along the camera rays instead.
  const KxPoint3d corner = blob.getCorner(0);
  ASSERT_TRUE(blob.convertToRotatedRect(light.z - 1000, KxPose(0, 0, 0), cam.pos, &outline, true));
  EXPECT_EQ(blob.getCorner(0), corner);
  const KxPoint3d camPoint = blob.getCameraPoint();
  const double f = (light.z - 1000 - camPoint[2]) / (corner[2] - camPoint[2]);
  EXPECT_NEAR(outline.front().getX1(), camPoint[0] + f * (corner[0] - camPoint[0]), 1e-6);
}

TEST(ImageBlobSph, ClonesCarryTheBlob)
{
  KxImageBlobSph blob(nullptr, "named");
  for (int x = 0; x < 5; ++x)
    blob.addPixel(x, 2);
  blob.setLabel(7);
  blob.finish();
  std::unique_ptr<KxImageBlob> copy(blob.clone());
  std::unique_ptr<KxImageBlob> empty(blob.cloneEmpty());
  EXPECT_EQ(copy->getPixelCount(), 5);
  EXPECT_EQ(copy->getLabel(), 7);
  EXPECT_EQ(static_cast<KxImageBlobSph *>(copy.get())->getBlobName(), "");
  EXPECT_EQ(empty->getPixelCount(), 0);
  EXPECT_EQ(empty->getLabel(), 0);
  EXPECT_NEAR(static_cast<KxImageBlobSph *>(copy.get())->getAngle(), blob.getAngle(), 1e-12);
}
