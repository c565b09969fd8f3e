// Camera calibration and camera position.
#include "KxVideoEx/KxCameraCalibration.h"
#include "KxVideoEx/KxCameraPosition.h"
#include "KxVideoEx/KxGeometry3d.h"

#include "base/KxPose.h"
#include "config/KxConfig.h"
#include "fwtesting/TestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

using fwtest::LogCapture;
using fwtest::TempDir;

namespace
{
struct Counter
{
  int calls = 0;
  void changed() { ++calls; }
};

bool isIdentity(const double *m)
{
  for (int i = 0; i < 16; ++i)
    if (m[i] != ((i % 5 == 0) ? 1 : 0))
      return false;
  return true;
}
} // namespace

TEST(CameraPosition, TiltFromTheLevelReadouts)
{
  KxCameraPosition pos("Tilted", nullptr, nullptr, nullptr);
  Counter counter;
  KxFunctorC<Counter> cb(&counter, &Counter::changed);
  pos.addChangedCB(&cb, 50);
  pos.setTilt(3, 4);
  ASSERT_TRUE(pos.processFile());
  EXPECT_NEAR(pos.getTiltMagnitude(), 5, 1e-12);
  EXPECT_NEAR(pos.getTiltDirection(), 143.13, 0.01);
  EXPECT_EQ(counter.calls, 1);
  // The inverse is the transpose, and the tilt is a rotation: lengths stay.
  const double *t = pos.getTiltMatrix();
  const double *inv = pos.getInverseTiltMatrix();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(inv[r * 4 + c], t[c * 4 + r]);
  const KxPoint3d v = pos.applyTilt(KxPoint3d(0, 0, 1000));
  EXPECT_NEAR(std::sqrt(v.dot(v)), 1000, 1e-6);
  // The camera axis leans by the tilt's magnitude.
  EXPECT_NEAR(std::acos(v[2] / 1000) * 180 / M_PI, 5, 1e-4);

  // Back to zero: identities, and no listener is called.
  pos.setTilt(0, 0);
  pos.processFile();
  EXPECT_TRUE(isIdentity(pos.getTiltMatrix()));
  EXPECT_TRUE(isIdentity(pos.getInverseTiltMatrix()));
  EXPECT_EQ(counter.calls, 1);
  pos.remChangedCB(&cb);
}

TEST(CameraPosition, CameraPointFollowsThePose)
{
  KxCameraPosition pos("Mounted", nullptr, nullptr, nullptr);
  pos.setPosition(100, 0, 500, 90, 0, 0);
  const KxPoint3d p = pos.findCameraPoint(KxPose(1000, 2000, 90));
  EXPECT_NEAR(p[0], 1000, 1e-4);
  EXPECT_NEAR(p[1], 2100, 1e-4);
  EXPECT_EQ(p[2], 500);
}

TEST(CameraPosition, CreateItKeepsOnePerCamera)
{
  LogCapture log;
  KxCameraPosition *a = KxCameraPosition::createIt("RegistryCam", nullptr, nullptr, nullptr);
  KxCameraPosition *b = KxCameraPosition::createIt("RegistryCam", "Ignored", nullptr, nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(log.count("position already created for camera RegistryCam"), 1u);
  EXPECT_EQ(KxCameraPosition::createIt(nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_TRUE(log.contains("cannot create position for null camera name"));
}

TEST(CameraCalibration, CenterOffsetAndPolynomial)
{
  LogCapture log;
  KxCameraCalibration cal("Cam", "", nullptr, nullptr);
  EXPECT_TRUE(log.lines().empty()); // an empty section adds and logs nothing
  cal.setCenter(160, 120);
  cal.setCenterOffset(-1, 5);
  EXPECT_TRUE(log.contains("KxCameraCalibration::setCenterOffset(-1, 5) invalid values, ignoring"));
  EXPECT_EQ(cal.getCenterX(), 160);
  EXPECT_EQ(cal.getCenterY(), 120);
  cal.setCenterOffset(40, 0);
  EXPECT_EQ(cal.getCenterX(), 120);
  cal.setCenterOffset(0, 0);
  EXPECT_EQ(cal.getCenterX(), 160);

  const double coefficients[5] = {1, 2, 3, 100, 1000};
  cal.setPolynomial(2, coefficients);
  EXPECT_EQ(cal.calcPolynomial(2), 1 + 4 + 12); // coefficients 3 and 4 left out
  cal.setPolynomial(4, coefficients);
  EXPECT_EQ(cal.calcPolynomial(2), 1 + 4 + 12 + 800 + 16000);
}

TEST(CameraConfig, ConfigurationFileFillsTheMembersAndTheTilt)
{
  TempDir dir;
  KxConfig config;
  KxCameraCalibration cal("Skylume", "Skylume Camera Calibration", "", &config);
  KxCameraPosition pos("Skylume", "Skylume Camera Position", "", &config);
  Counter counter;
  KxFunctorC<Counter> cb(&counter, &Counter::changed);
  pos.addChangedCB(&cb, 50);
  EXPECT_EQ(cal.getOwnParamNames().size(), 11u);
  EXPECT_EQ(pos.getOwnParamNames().size(), 6u);
  const std::string path = dir.write(
      "KestrixConfig.txt", "Section Skylume Camera Calibration\n"
                           "CameraSerialNumber SN-42\n"
                           "CameraCenterX 161.5\nCameraCenterY 119.25\nPolynomialOrder 3\n"
                           "PolyCoefficient_0 -150\nPolyCoefficient_2 0.002\n"
                           "C 1.01\nD 0.02\nE -0.03\n"
                           "Section Skylume Camera Position\n"
                           "CameraOffsetX 120\nCameraOffsetY -40\nCameraOffsetZ 480\n"
                           "CameraOffsetTh 88.5\nCameraTiltX 3\nCameraTiltY 4\n");
  ASSERT_TRUE(config.parseFile(path.c_str()));
  EXPECT_STREQ(cal.getSerialNumber(), "SN-42");
  EXPECT_EQ(cal.getCenterX(), 161.5);
  EXPECT_EQ(cal.getCenterY(), 119.25);
  EXPECT_EQ(cal.getPolynomialOrder(), 3);
  EXPECT_EQ(cal.getPolyCoefficient(0), -150);
  EXPECT_EQ(cal.getPolyCoefficient(2), 0.002);
  EXPECT_EQ(cal.getAffineC(), 1.01);
  EXPECT_EQ(cal.getAffineD(), 0.02);
  EXPECT_EQ(cal.getAffineE(), -0.03);
  EXPECT_EQ(pos.getOffsetX(), 120);
  EXPECT_EQ(pos.getOffsetY(), -40);
  EXPECT_EQ(pos.getOffsetZ(), 480);
  EXPECT_EQ(pos.getHeadingOffset(), 88.5);
  EXPECT_NEAR(pos.getTiltMagnitude(), 5, 1e-12);
  EXPECT_NEAR(pos.getTiltDirection(), 143.13, 0.01);
  EXPECT_EQ(counter.calls, 1);
  pos.remChangedCB(&cb);
}

TEST(CameraConfig, RefusedConfigurationsAreLogged)
{
  LogCapture log;
  KxCameraCalibration cal("Cam", "Section", nullptr, nullptr);
  KxCameraPosition pos("Cam", "Section", nullptr, nullptr);
  EXPECT_TRUE(
      log.contains("KxCameraCalibration::addToConfig() cannot add camera Cam to null config"));
  EXPECT_TRUE(log.contains("KxCameraPosition::addToConfig() cannot add camera Cam to null config"));
  pos.addToConfig("", nullptr);
  EXPECT_TRUE(log.contains(
      "KxCameraPosition::addToConfig() cannot add camera Cam to empty config section name"));
  char name[64];
  KxCameraCalibration prefixed("Cam", nullptr, "Front", nullptr);
  prefixed.makeConfigParamName(name, sizeof(name), "CameraCenterX");
  EXPECT_STREQ(name, "FrontCameraCenterX");
  prefixed.makeConfigParamName(nullptr, 0, "x");
  EXPECT_TRUE(log.contains("KxCameraCalibration::makeConfigParamName() error null buffer"));
}
