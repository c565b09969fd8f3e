// The light analyser between a video analyser and the light listeners.
#include "VideoTestSupport.h"

#include "KxVideoEx/KxLightAnalyzer.h"
#include "KxVideoEx/KxLightAnalyzerCv.h"
#include "KxVideoEx/KxVideoAnalyzer.h"

#include "fwtesting/TestUtil.h"

#include <gtest/gtest.h>

#include <memory>

using fwtest::LogCapture;
using videotest::PushSource;

namespace
{
struct Lights
{
  int calls = 0;
  size_t last = 0;
  void take(KxImageBlobSphList lights, int, int, KxTime)
  {
    ++calls;
    last = lights.size();
  }
};

class FlatBlob : public KxImageBlob
{
public:
  const char *getName() const override { return "Flat"; }
  int getLabel() const override { return 0; }
  void addPixel(int, int) override {}
  void finish() override {}
  int getPixelCount() const override { return 0; }
  void setLabel(int) override {}
  void reset() override {}
  KxImageBlob *clone() const override { return new FlatBlob(); }
  KxImageBlob *cloneEmpty() const override { return new FlatBlob(); }
  void log() const override {}
};
} // namespace

TEST(LightAnalyzer, RequestedLightsPassExactlyTwoFrames)
{
  PushSource source(64, 48);
  KxVideoAnalyzer analyzer(&source, nullptr, nullptr, true, nullptr, nullptr);
  analyzer.processConfigFile(nullptr, 0);
  KxLightAnalyzer lights(&analyzer, nullptr, nullptr, "Lights");
  EXPECT_EQ(lights.getVideoSource(), &source);
  Lights seen;
  KxVideoLightCallbackTemplate<Lights> cb(&seen, &Lights::take);
  lights.addLightCallback(&cb);
  const std::vector<unsigned char> frame = videotest::spots(64, 48, {{20, 20}, {45, 30}}, 5, 5);
  source.push(frame, 64, 48);
  analyzer.analyze();
  EXPECT_EQ(seen.calls, 0);
  lights.requestLights();
  lights.requestLights();
  for (int i = 0; i < 4; ++i)
  {
    source.push(frame, 64, 48);
    analyzer.analyze();
  }
  EXPECT_EQ(seen.calls, 2);
  EXPECT_EQ(seen.last, 2u);
  lights.setAnalyzeAlways(true);
  source.push(frame, 64, 48);
  analyzer.analyze();
  EXPECT_EQ(seen.calls, 3);
  lights.remLightCallback(&cb);
}

TEST(LightAnalyzer, OnlySphericalBlobsPass)
{
  LogCapture log;
  KxLightAnalyzer lights(nullptr, nullptr, nullptr, "Lights");
  EXPECT_TRUE(
      log.contains("KxLightAnalyzer:  Cannot create light analyzer without a video analyzer"));
  lights.requestLights(); // nothing without an analyser
  lights.setSaveSnapshot(true);
  EXPECT_EQ(lights.getSnapshotDir(), "");
  lights.setAnalyzeAlways(true);
  Lights seen;
  KxVideoLightCallbackTemplate<Lights> cb(&seen, &Lights::take);
  lights.addLightCallback(&cb);
  FlatBlob flat;
  KxImageBlobSph sph(nullptr, nullptr);
  sph.addPixel(1, 1);
  sph.finish();
  lights.setBlobs({&flat, &sph}, 10, 10, KxTime());
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.last, 1u);
  EXPECT_EQ(log.count("KxLightAnalyzer::setBlobs() unexpected blob type"), 1u);
  lights.remLightCallback(&cb);
}

TEST(LightAnalyzer, LogNextBlobsLogsOneFrame)
{
  PushSource source(64, 48);
  KxVideoAnalyzer analyzer(&source, nullptr, nullptr, true, nullptr, nullptr);
  analyzer.processConfigFile(nullptr, 0);
  KxLightAnalyzer lights(&analyzer, nullptr, nullptr, "Lights");
  const std::vector<unsigned char> frame = videotest::spots(64, 48, {{20, 20}}, 5, 5);
  LogCapture log;
  lights.logNextBlobs();
  lights.requestLights();
  for (int i = 0; i < 3; ++i)
  {
    source.push(frame, 64, 48);
    analyzer.analyze();
  }
  EXPECT_EQ(log.count("SphBlob: center"), 1u);
}

// The analyser must not call into a light analyser that is gone, nor the
// source into an analyser that is gone.
TEST(LightAnalyzer, AnalysersDestroyedFirstLeaveNothingDangling)
{
  PushSource source(64, 48);
  auto analyzer =
      std::make_unique<KxVideoAnalyzer>(&source, nullptr, nullptr, true, nullptr, nullptr);
  analyzer->processConfigFile(nullptr, 0);
  auto lights = std::make_unique<KxLightAnalyzerCv>(analyzer.get(), nullptr, nullptr, "Lights");
  lights->setAnalyzeAlways(true);
  lights.reset();
  source.push(videotest::spots(64, 48, {{20, 20}}, 5, 5), 64, 48);
  analyzer->analyze();
  analyzer.reset();
  EXPECT_EQ(source.callbackCount(), 0u);
  source.push(videotest::spots(64, 48, {{20, 20}}, 5, 5), 64, 48);
}
