// Both blob finders on generated ceiling-camera snapshots, and the
// image-library finder's thresholds, merging and maps.
#include "VideoTestSupport.h"

#include "KxVideoEx/KxCameraCalibration.h"
#include "KxVideoEx/KxVideoAnalyzer.h"
#include "KxVideoEx/KxVideoAnalyzerCv.h"
#include "KxVideoEx/KxVideoJpegSource.h"

#include "config/KxConfig.h"
#include "fwtesting/CeilingLightScene.h"
#include "fwtesting/TestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

using fwtest::TempDir;
using fwtesting::CeilingLightScene;
using fwtesting::ProjectedLight;
using fwtesting::ScenePose;
using videotest::BlobRecorder;
using videotest::PushSource;

namespace
{
CeilingLightScene officeScene()
{
  CeilingLightScene scene;
  scene.lights = CeilingLightScene::grid(4, 5, 1500, 3000, 0, 3000);
  scene.camera.offsetX = 120;
  scene.camera.tiltMagnitude = 1;
  scene.camera.tiltDirection = 40;
  return scene;
}

void calibrate(KxCameraCalibration &cal, const CeilingLightScene &scene)
{
  cal.setCenter(scene.camera.centerX, scene.camera.centerY);
  cal.setPolynomial(scene.camera.order, scene.camera.poly);
  cal.setAffine(scene.camera.affineC, scene.camera.affineD, scene.camera.affineE);
}

int countLines(const std::string &path, const std::string &key)
{
  std::ifstream in(path);
  std::string line;
  int n = 0;
  while (std::getline(in, line))
    n += line.compare(0, key.size(), key) == 0;
  return n;
}
} // namespace

TEST(BlobFinders, EachDrawnLightOnceAtItsCentre)
{
  TempDir dir;
  const CeilingLightScene scene = officeScene();
  const std::vector<ScenePose> path = CeilingLightScene::straightPath(0, -600, 6000, 600, 8);
  const std::string c2d = scene.writeCorrectedScan(dir.dir(), path);
  ASSERT_FALSE(c2d.empty());
  EXPECT_EQ(countLines(c2d, "robot: "), 8);
  EXPECT_EQ(countLines(c2d, "lights1: "), 8);
  EXPECT_EQ(countLines(c2d, "snapshot: "), 8);

  KxCameraCalibration cal("Skylume", nullptr, nullptr, nullptr);
  calibrate(cal, scene);
  KxVideoJpegSource source("Snapshots", 320, 240, true);
  source.setDirectory((dir.dir() + "/snaps").c_str());
  KxVideoAnalyzer filters(&source, &cal, nullptr, true, nullptr, nullptr);
  filters.processConfigFile(nullptr, 0);
  KxVideoAnalyzerCv library(&source, &cal, nullptr, nullptr, nullptr);
  BlobRecorder fromFilters, fromLibrary;
  KxVideoBlobCallbackTemplate<BlobRecorder> cb1(&fromFilters, &BlobRecorder::take);
  KxVideoBlobCallbackTemplate<BlobRecorder> cb2(&fromLibrary, &BlobRecorder::take);
  filters.addBlobCallback(&cb1);
  library.addBlobCallback(&cb2);

  int lightsSeen = 0;
  for (size_t i = 0; i < path.size(); ++i)
  {
    std::vector<ProjectedLight> drawn;
    scene.renderRgb(path[i], &drawn);
    lightsSeen += static_cast<int>(drawn.size());
    char name[64];
    snprintf(name, sizeof(name), "snapshot_%zu.000.jpg", 1000 + i);
    source.setFileName(name);
    ASSERT_TRUE(source.updateVideoNow());
    filters.analyze();
    library.analyze();
    for (BlobRecorder *rec : {&fromFilters, &fromLibrary})
    {
      SCOPED_TRACE(std::string(rec == &fromFilters ? "filter chain" : "image library") + " frame " +
                   name);
      ASSERT_EQ(rec->last.size(), drawn.size());
      for (const ProjectedLight &p : drawn)
      {
        const double x = p.drawCol - scene.camera.centerX, y = p.drawRow - scene.camera.centerY;
        int matches = 0;
        for (const auto &blob : rec->last)
        {
          if (std::hypot(blob->getCentroid().getX() - x, blob->getCentroid().getY() - y) > 2)
            continue;
          ++matches;
          // Its direction is the one the scan's light reading carries
          // (some 0.4 degrees a pixel here; the rectangle is drawn rounded).
          EXPECT_NEAR(blob->getCenterPhi(), p.phi, 1);
          if (p.phi > 5)
          {
            EXPECT_NEAR(std::remainder(blob->getCenterTh() - p.th, 360.0), 0, 2);
          }
        }
        EXPECT_EQ(matches, 1) << "light " << p.index << " at " << p.drawCol << "," << p.drawRow;
      }
    }
  }
  EXPECT_GT(lightsSeen, 20);
  filters.remBlobCallback(&cb1);
  library.remBlobCallback(&cb2);
}

TEST(BlobFinders, ThresholdMinimumAtOrAboveOtsuGivesNoBlobs)
{
  PushSource source(320, 240);
  KxVideoAnalyzerCv analyzer(&source, nullptr, nullptr, nullptr, nullptr);
  BlobRecorder blobs;
  KxVideoBlobCallbackTemplate<BlobRecorder> cb(&blobs, &BlobRecorder::take);
  analyzer.addBlobCallback(&cb);
  const std::vector<unsigned char> frame = videotest::spots(320, 240, {{100, 100}}, 9, 9);
  source.push(frame, 320, 240);
  analyzer.analyze();
  ASSERT_EQ(blobs.last.size(), 1u);
  // Otsu's threshold between 40 and 255 is 40 (pixels above it are bright).
  analyzer.setThresholdFilterMinimum(39);
  source.push(frame, 320, 240);
  analyzer.analyze();
  EXPECT_EQ(blobs.last.size(), 1u);
  for (int minimum : {40, 255})
  {
    analyzer.setThresholdFilterMinimum(minimum);
    source.push(frame, 320, 240);
    analyzer.analyze();
    EXPECT_TRUE(blobs.last.empty()) << minimum;
  }
  EXPECT_EQ(blobs.calls, 4);
  const unsigned char *result = analyzer.getData();
  ASSERT_NE(result, nullptr);
  for (size_t i = 0; i < 320u * 240u * 3u; ++i)
    ASSERT_EQ(result[i], 0);
  // A flat frame has no bright population at all.
  analyzer.setThresholdFilterMinimum(11);
  source.push(std::vector<unsigned char>(320 * 240 * 3, 40), 320, 240);
  analyzer.analyze();
  EXPECT_TRUE(blobs.last.empty());
  analyzer.remBlobCallback(&cb);
}

TEST(BlobFinders, NearbySpotsMerge)
{
  struct Case
  {
    int gap;
    size_t blobs;
  } cases[] = {{10, 1}, {40, 2}};
  for (const Case &c : cases)
  {
    PushSource source(320, 240);
    KxVideoAnalyzerCv analyzer(&source, nullptr, nullptr, nullptr, nullptr);
    BlobRecorder blobs;
    KxVideoBlobCallbackTemplate<BlobRecorder> cb(&blobs, &BlobRecorder::take);
    analyzer.addBlobCallback(&cb);
    // A larger and a smaller compact spot near the centre.
    std::vector<unsigned char> frame = videotest::spots(320, 240, {{160, 120}}, 5, 5);
    const std::vector<unsigned char> small = videotest::spots(320, 240, {{160 + c.gap, 120}}, 3, 3);
    for (size_t i = 0; i < frame.size(); ++i)
      frame[i] = std::max(frame[i], small[i]);
    source.push(frame, 320, 240);
    analyzer.analyze();
    ASSERT_EQ(blobs.last.size(), c.blobs) << "gap " << c.gap;
    analyzer.remBlobCallback(&cb);
  }
}

TEST(BlobFinders, ElongatedSpotsInLineOrCrossedStay)
{
  // Bars 21 x 3 pixels: in line along their axis, and at right angles.
  for (int layout = 0; layout < 2; ++layout)
  {
    PushSource source(320, 240);
    KxVideoAnalyzerCv analyzer(&source, nullptr, nullptr, nullptr, nullptr);
    BlobRecorder blobs;
    KxVideoBlobCallbackTemplate<BlobRecorder> cb(&blobs, &BlobRecorder::take);
    analyzer.addBlobCallback(&cb);
    std::vector<unsigned char> frame = videotest::spots(320, 240, {{150, 120}}, 21, 3);
    const std::vector<unsigned char> other = layout == 0
                                                 ? videotest::spots(320, 240, {{175, 120}}, 21, 3)
                                                 : videotest::spots(320, 240, {{175, 120}}, 3, 21);
    for (size_t i = 0; i < frame.size(); ++i)
      frame[i] = std::max(frame[i], other[i]);
    source.push(frame, 320, 240);
    analyzer.analyze();
    EXPECT_EQ(blobs.last.size(), 2u) << (layout == 0 ? "in line" : "crossed");
    analyzer.remBlobCallback(&cb);
  }
}

TEST(BlobFinders, NormalisationAndDistanceMaps)
{
  cv::Mat norm(240, 320, CV_8UC1), dist(240, 320, CV_32FC1);
  KxVideoAnalyzerCv::fillNormalizationMap(norm, 255, 0);
  EXPECT_EQ(norm.at<unsigned char>(120, 160), 0);
  EXPECT_EQ(norm.at<unsigned char>(0, 0), 255);
  EXPECT_EQ(norm.at<unsigned char>(120, 160 + 60), 63); // (60 / 120)^2 of 255
  KxVideoAnalyzerCv::fillDistanceMap(dist, 30, 3, 25);
  EXPECT_EQ(dist.at<float>(120, 160), 30);
  EXPECT_EQ(dist.at<float>(0, 0), 3);
}

TEST(BlobFinders, ConfigurationRebuildsTheMaps)
{
  TempDir dir;
  KxConfig config;
  PushSource source(320, 240);
  KxVideoAnalyzerCv analyzer(&source, nullptr, nullptr, "Light Video Analysis", &config);
  EXPECT_EQ(analyzer.getNormalizationMap().at<unsigned char>(0, 0), 255);
  const std::string path =
      dir.write("config.txt", "Section Light Video Analysis\n"
                              "NormalizationFilterMaxValue 100\n"
                              "DistanceFilterMaxValue 50\nThresholdFilterMinimum 60\n");
  ASSERT_TRUE(config.parseFile(path.c_str()));
  EXPECT_EQ(analyzer.getThresholdFilterMinimum(), 60);
  EXPECT_EQ(analyzer.getNormalizationMap().at<unsigned char>(0, 0), 100);
  EXPECT_EQ(analyzer.getDistanceMap().at<float>(120, 160), 50);
}
