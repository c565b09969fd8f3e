// The video analyser: frame intake, requested frames, filter chain,
// snapshots and its own loop.
#include "VideoTestSupport.h"

#include "KxVideoEx/KxCameraCalibration.h"
#include "KxVideoEx/KxVideoAnalyzer.h"
#include "KxVideoEx/KxVideoJpegSource.h"

#include "config/KxConfig.h"
#include "fwtesting/CeilingLightScene.h"
#include "fwtesting/TestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

using fwtest::LogCapture;
using fwtest::TempDir;
using videotest::BlobRecorder;
using videotest::PushSource;

namespace
{
struct Names
{
  std::vector<std::string> files, dirs;
  void take(const char *file, const char *dir, KxTime)
  {
    files.push_back(file);
    dirs.push_back(dir);
  }
};

struct Calls
{
  int started = 0, stopped = 0;
  void start() { ++started; }
  void stop() { ++stopped; }
};
} // namespace

TEST(VideoAnalyzer, RequestedFramesOnly)
{
  PushSource source(64, 48);
  KxVideoAnalyzer analyzer(&source, nullptr, nullptr, true, nullptr, nullptr);
  analyzer.processConfigFile(nullptr, 0); // the default chain: Grayscale, BlobsCC
  BlobRecorder blobs;
  KxVideoBlobCallbackTemplate<BlobRecorder> cb(&blobs, &BlobRecorder::take);
  analyzer.addBlobCallback(&cb);
  const std::vector<unsigned char> frame = videotest::spots(64, 48, {{32, 24}}, 5, 5);

  analyzer.setAnalyzeAlways(false);
  source.push(frame, 64, 48);
  analyzer.analyze();
  EXPECT_EQ(blobs.calls, 0); // not requested: dropped
  analyzer.requestUpdate();
  analyzer.requestUpdate();
  EXPECT_EQ(source.requests, 2);
  for (int i = 0; i < 4; ++i)
  {
    source.push(frame, 64, 48);
    analyzer.analyze();
  }
  EXPECT_EQ(blobs.calls, 2);
  ASSERT_EQ(blobs.last.size(), 1u);
  EXPECT_EQ(blobs.last[0]->getPixelCount(), 25);

  analyzer.setAnalyzeAlways(true);
  source.push(frame, 64, 48);
  analyzer.analyze();
  analyzer.analyze(); // no new frame: nothing
  EXPECT_EQ(blobs.calls, 3);
  analyzer.remBlobCallback(&cb);
}

TEST(VideoAnalyzer, NestedSaveSnapshot)
{
  KxVideoAnalyzer analyzer(nullptr, nullptr, nullptr, false, nullptr, nullptr);
  Calls calls;
  KxFunctorC<Calls> started(&calls, &Calls::start), stopped(&calls, &Calls::stop);
  analyzer.getSavingStartedList()->add(&started, 0);
  analyzer.getSavingStoppedList()->add(&stopped, 0);
  const int kind = KxVideoAnalyzer::ANALYZED_SNAPSHOT;
  analyzer.setSaveSnapshot(true, kind);
  analyzer.setSaveSnapshot(true, kind);
  analyzer.setSaveSnapshot(false, kind);
  EXPECT_TRUE(analyzer.isSavingSnapshots(kind));
  analyzer.setSaveSnapshot(false, kind);
  EXPECT_FALSE(analyzer.isSavingSnapshots(kind));
  EXPECT_EQ(calls.started, 1);
  EXPECT_EQ(calls.stopped, 1);
  EXPECT_FALSE(analyzer.isSavingSnapshots(KxVideoAnalyzer::RAW_DATA_SNAPSHOT));
}

TEST(VideoAnalyzer, UnknownFilterNameLeavesGrayscale)
{
  KxVideoAnalyzer analyzer(nullptr, nullptr, nullptr, true, nullptr, nullptr);
  ASSERT_TRUE(analyzer.processConfigFile(nullptr, 0));
  EXPECT_EQ(analyzer.getChainLength(), 2u);
  LogCapture log;
  analyzer.setFilterName(1, "NoSuchFilter");
  char error[128] = "";
  EXPECT_FALSE(analyzer.processConfigFile(error, sizeof(error)));
  EXPECT_STREQ(error, "invalid filter name: NoSuchFilter");
  EXPECT_EQ(analyzer.getChainLength(), 1u);
  EXPECT_TRUE(log.contains("could not find filter for NoSuchFilter (at 1)"));
}

TEST(VideoAnalyzer, ChainEndingWithoutBlobsReportsNone)
{
  PushSource source(32, 24);
  KxVideoAnalyzer analyzer(&source, nullptr, nullptr, true, nullptr, nullptr);
  analyzer.setFilterName(2, "ShowRejects");
  ASSERT_TRUE(analyzer.processConfigFile(nullptr, 0));
  BlobRecorder blobs;
  KxVideoBlobCallbackTemplate<BlobRecorder> cb(&blobs, &BlobRecorder::take);
  analyzer.addBlobCallback(&cb);
  source.push(videotest::spots(32, 24, {{10, 10}}, 5, 5), 32, 24);
  analyzer.analyze();
  EXPECT_EQ(blobs.calls, 1);
  EXPECT_TRUE(blobs.last.empty());
  analyzer.remBlobCallback(&cb);
}

TEST(VideoAnalyzer, SnapshotsAreSavedUnderTheFrameTime)
{
  TempDir dir;
  PushSource source(64, 48);
  KxVideoAnalyzer analyzer(&source, nullptr, nullptr, true, nullptr, nullptr);
  analyzer.processConfigFile(nullptr, 0);
  Names raw, analyzed;
  KxFunctor3C<Names, const char *, const char *, KxTime> rawCB(&raw, &Names::take),
      analyzedCB(&analyzed, &Names::take);
  analyzer.addSnapshotCallback(&rawCB, KxVideoAnalyzer::RAW_DATA_SNAPSHOT);
  analyzer.addSnapshotCallback(&analyzedCB, KxVideoAnalyzer::ANALYZED_SNAPSHOT);
  analyzer.setSnapshotDir(dir.dir().c_str(), KxVideoAnalyzer::RAW_DATA_SNAPSHOT);
  analyzer.setSnapshotDir(dir.dir().c_str(), KxVideoAnalyzer::ANALYZED_SNAPSHOT);
  analyzer.setSaveSnapshot(true, KxVideoAnalyzer::RAW_DATA_SNAPSHOT);
  analyzer.setSaveSnapshot(true, KxVideoAnalyzer::ANALYZED_SNAPSHOT);
  source.push(videotest::spots(64, 48, {{20, 20}}, 5, 5), 64, 48, 1234, 5);
  analyzer.analyze();
  ASSERT_EQ(raw.files, std::vector<std::string>{"snapshot_1234.005.jpg"});
  EXPECT_EQ(raw.dirs[0], dir.dir() + "/");
  ASSERT_EQ(analyzed.files, std::vector<std::string>{"analyzed_1234.005.jpg"});
  // The saved snapshot reads back as a frame of the same time.
  KxVideoJpegSource jpeg("Snapshots", 64, 48, true);
  BlobRecorder blobs;
  KxVideoAnalyzer again(&jpeg, nullptr, nullptr, true, nullptr, nullptr);
  again.processConfigFile(nullptr, 0);
  KxVideoBlobCallbackTemplate<BlobRecorder> cb(&blobs, &BlobRecorder::take);
  again.addBlobCallback(&cb);
  jpeg.setDirectory(dir.dir().c_str());
  jpeg.setFileName("snapshot_1234.005.jpg");
  ASSERT_TRUE(jpeg.updateVideoNow());
  again.analyze();
  EXPECT_EQ(again.getLastFrameTime().getSec(), 1234);
  EXPECT_EQ(again.getLastFrameTime().getMSec(), 5);
  ASSERT_EQ(blobs.calls, 1);
  EXPECT_EQ(blobs.last.size(), 1u);

  // An unwritable directory: logged, and no callback for that kind.
  LogCapture log;
  analyzer.setSnapshotDir((dir.dir() + "/missing").c_str(), KxVideoAnalyzer::RAW_DATA_SNAPSHOT);
  source.push(videotest::spots(64, 48, {{20, 20}}, 5, 5), 64, 48, 1235, 0);
  analyzer.analyze();
  EXPECT_EQ(raw.files.size(), 1u);
  EXPECT_EQ(analyzed.files.size(), 2u);
  EXPECT_TRUE(log.contains("Error saving snapshot;"));
  again.remBlobCallback(&cb);
}

TEST(VideoAnalyzer, SizeChangesRebuildTheBuffers)
{
  PushSource source(64, 48);
  KxCameraCalibration cal("Cam", nullptr, nullptr, nullptr);
  cal.setCenter(100, 50);
  KxVideoAnalyzer analyzer(&source, &cal, nullptr, true, nullptr, nullptr);
  analyzer.processConfigFile(nullptr, 0);
  BlobRecorder blobs;
  KxVideoBlobCallbackTemplate<BlobRecorder> cb(&blobs, &BlobRecorder::take);
  analyzer.addBlobCallback(&cb);
  source.push(videotest::spots(200, 100, {{150, 80}}, 5, 5), 200, 100);
  EXPECT_EQ(analyzer.getWidth(), 200);
  EXPECT_EQ(analyzer.getHeight(), 100);
  analyzer.analyze();
  ASSERT_EQ(blobs.last.size(), 1u);
  EXPECT_EQ(blobs.last[0]->getCentroid().getX(), 50);

  // A centred square of 40: the calibration's centre moves with it.
  analyzer.setDesiredAnalysisDim(40);
  analyzer.processConfigFile(nullptr, 0);
  EXPECT_EQ(analyzer.getWidth(), 40);
  EXPECT_EQ(cal.getCenterOffsetX(), 80);
  EXPECT_EQ(cal.getCenterOffsetY(), 30);
  source.push(videotest::spots(200, 100, {{100, 50}}, 5, 5), 200, 100);
  analyzer.analyze();
  ASSERT_EQ(blobs.last.size(), 1u);
  // Centred on the camera's centre, whatever part of the frame is analysed.
  EXPECT_EQ(blobs.last[0]->getCentroid().getX(), 0);
  // A frame smaller than the square shrinks it.
  source.push(videotest::spots(30, 20, {{15, 10}}, 3, 3), 30, 20);
  EXPECT_EQ(analyzer.getCurrentAnalysisDim(), 20);
  analyzer.analyze();
  EXPECT_EQ(blobs.calls, 3);
  analyzer.remBlobCallback(&cb);
}

TEST(VideoAnalyzer, OwnLoopAnalysesWhatTheSourceDelivers)
{
  PushSource source(64, 48);
  KxVideoAnalyzer analyzer(&source, nullptr, nullptr, true, nullptr, nullptr);
  analyzer.processConfigFile(nullptr, 0);
  BlobRecorder blobs;
  KxVideoBlobCallbackTemplate<BlobRecorder> cb(&blobs, &BlobRecorder::take);
  analyzer.addBlobCallback(&cb);
  ASSERT_EQ(analyzer.create(true, false), 0);
  source.push(videotest::spots(64, 48, {{20, 20}}, 5, 5), 64, 48);
  EXPECT_TRUE(fwtest::waitFor([&] { return blobs.calls >= 1; }, 10000));
  source.push(videotest::spots(64, 48, {{20, 20}, {50, 30}}, 5, 5), 64, 48);
  EXPECT_TRUE(fwtest::waitFor(
      [&]
      {
        std::lock_guard<std::mutex> lock(blobs.mutex);
        return blobs.last.size() == 2u;
      },
      10000));
  analyzer.stopRunning();
  analyzer.join();
  analyzer.remBlobCallback(&cb);
}

// The source must not deliver frames to an analyser that is gone.
TEST(VideoAnalyzer, DestroyedAnalyzerLeavesTheSource)
{
  TempDir dir;
  fwtesting::CeilingLightScene scene;
  dir.write("snapshot_1.000.jpg", scene.renderJpeg(fwtesting::ScenePose{}));
  KxVideoJpegSource source("Snapshots", 320, 240, true);
  source.setDirectory(dir.dir().c_str());
  source.setFileName("snapshot_1.000.jpg");
  {
    KxVideoAnalyzer analyzer(&source, nullptr, nullptr, true, nullptr, nullptr);
    ASSERT_TRUE(source.updateVideoNow());
  }
  EXPECT_TRUE(source.updateVideoNow()); // no call into the freed analyser
}

TEST(VideoAnalyzer, ConfigurationSetsTheFilters)
{
  TempDir dir;
  KxConfig config;
  PushSource source(64, 48);
  KxVideoAnalyzer analyzer(&source, nullptr, nullptr, true, "Light Video Analysis", &config);
  EXPECT_EQ(analyzer.getChainLength(), 2u); // addToConfig ran processConfigFile
  EXPECT_FALSE(analyzer.addToConfig(&config));
  BlobRecorder blobs;
  KxVideoBlobCallbackTemplate<BlobRecorder> cb(&blobs, &BlobRecorder::take);
  analyzer.addBlobCallback(&cb);
  const std::vector<unsigned char> frame = videotest::spots(64, 48, {{20, 20}, {45, 30}}, 5, 5);
  source.push(frame, 64, 48);
  analyzer.analyze();
  EXPECT_EQ(blobs.last.size(), 2u);
  // Bright spots of 200: under a threshold of 210 they are background.
  std::vector<unsigned char> dimmer = frame;
  for (unsigned char &b : dimmer)
    if (b == 255)
      b = 200;
  const std::string path =
      dir.write("config.txt", "Section Light Video Analysis\n"
                              "Grayscale:GrayThreshold 210\nMinPixelCount 26\n");
  ASSERT_TRUE(config.parseFile(path.c_str()));
  source.push(dimmer, 64, 48);
  analyzer.analyze();
  EXPECT_TRUE(blobs.last.empty());
  source.push(frame, 64, 48); // 25 pixels a spot, 26 wanted
  analyzer.analyze();
  EXPECT_TRUE(blobs.last.empty());
  analyzer.remBlobCallback(&cb);
}
