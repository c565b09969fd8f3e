// Cameras: the camera, video and collection data, and the collection,
// camera and video producers against simulated cameras on the fixture
// server.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQClient/KxQAudioData.h"
#include "KxQClient/KxQClientCameraCollectionProducer.h"
#include "KxQClient/KxQClientCameraProducer.h"
#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQClient/KxQClientRobotUserPrefs.h"
#include "KxQClient/KxQClientVideoProducer.h"
#include "KxQCore/KxQLog.h"
#include "KxQRobot/KxQCameraCollectionData.h"
#include "KxQRobot/KxQCameraData.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQVideoData.h"

#include "fwtesting/SimulatedCameras.h"
#include "fwtesting/TestUtil.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

using fwtest::SimulatedCameras;
using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
typedef SimulatedCameras::Camera Camera;

class CameraTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv(QString("CameraTest%1").arg(ourRun++));
    qInstallMessageHandler(&KxQLog::handleQtMessage);
    prefs = KxQClientRobotUserPrefs::getIt();
    prefs->setConnectTimeout(1);
    prefs->setRequestInterval("robotData", 100);
  }
  void TearDown() override
  {
    flushEvents();
    qInstallMessageHandler(nullptr);
    kxqtest::clearToolkits();
    // The preferences outlive the test: the next starts from the built-in
    // intervals and the robot's own, not from the ones set here.
    for (const QString &type : prefs->getRequestIntervalTypes())
      prefs->setRequestInterval(type, -1);
    kxqtest::resetEnv();
  }

  fwtest::LogCapture log;
  KxQClientRobotUserPrefs *prefs = nullptr;
  static int ourRun;
};

int CameraTest::ourRun = 0;

SimulatedCameras::Param intParam(const char *name, int value)
{
  SimulatedCameras::Param p;
  p.name = name;
  p.type = 'I';
  p.intValue = value;
  return p;
}

SimulatedCameras::Param textParam(const char *name, const char *value)
{
  SimulatedCameras::Param p;
  p.name = name;
  p.type = 'S';
  p.text = value;
  return p;
}

/// A camera in hundredths with pictures, limits and modes, and one with
/// whole numbers whose pictures are asked for as soon as one arrives.
std::vector<Camera> twoCameras()
{
  Camera front;
  front.name = "front";
  front.type = "PTZ";
  front.commands = {{"getPicture", "frontPicture", 300},    {"getCameraData", "frontData", 500},
                    {"getCameraInfo", "frontInfo", -1},     {"getCameraModeList", "frontModes", -1},
                    {"cameraModeUpdated", "frontMode", -1}, {"setCameraAbs", "frontAbs", -1}};
  front.params = {intParam("brightness", 50), textParam("label", "door")};
  front.pan = 1234;
  front.tilt = -500;
  front.zoom = 100;
  front.modes = {"Position", "LookAtPoint"};
  front.mode = "LookAtPoint";
  front.pointX = 1000;
  front.pointY = -2000;
  front.width = 64;
  front.height = 48;
  Camera rear;
  rear.name = "rear";
  rear.displayName = "Rear camera";
  rear.commands = {{"getPictureOptim", "rearOptim", 300},
                   {"getVideo", "rearVideo", 200},
                   {"getCameraDataInt", "rearData", 400},
                   {"getCameraInfoInt", "rearInfo", -1}};
  rear.pan = 1234;
  rear.tilt = -500;
  rear.zoom = 100;
  rear.width = 64;
  rear.height = 48;
  return {front, rear};
}

/// A client toolkit whose robot has the simulated cameras.
struct CameraRobot
{
  explicit CameraRobot(const std::vector<Camera> &list,
                       const std::vector<std::string> &moreNames = {})
      : link({"update"}), cameras(link.server)
  {
    cameras.offer(list);
    cameras.offerNames(moreNames);
  }
  KxQClientRobotToolkit *connect() { return link.connect(); }
  KxQCameraCollectionData *collection() { return link.toolkit->getCameraCollectionData(); }

  kxqtest::ToolkitLink link;
  SimulatedCameras cameras;
};

fwtest::Bytes paramUpdate(const char *camera, const std::vector<SimulatedCameras::Param> &params)
{
  fwtest::BodyWriter w;
  w.str(camera);
  for (const SimulatedCameras::Param &p : params)
  {
    w.str(p.name);
    if (p.type == 'I')
      w.i32(p.intValue);
    else
      w.str(p.text);
  }
  w.str("");
  return w.data();
}
} // namespace

// ---------------------------------------------------------------------------
// Data models
// ---------------------------------------------------------------------------

TEST_F(CameraTest, CameraDataHoldsPointingLimitsAndModes)
{
  KxQCameraData camera(1, "front", nullptr);
  camera.setInitialized(true);
  flushEvents();
  QSignalSpy changed(&camera, SIGNAL(subjectChanged()));
  EXPECT_TRUE(camera.isZoomAvailable());
  EXPECT_FALSE(camera.isLimitsKnown());

  camera.setPanTiltZoom(10, 20, 1);
  flushEvents();
  camera.setPanTiltZoom(10, 20, 1);
  flushEvents();
  EXPECT_EQ(1, changed.count()) << "an unchanged pan, tilt and zoom posts nothing";
  camera.setPan(10);
  flushEvents();
  EXPECT_EQ(2, changed.count()) << "setPan posts also for the same value";

  kxqtest::MessageCapture messages;
  camera.setCameraMode("Position");
  EXPECT_TRUE(messages.contains("mode Position is not available"));
  EXPECT_EQ(QString(), camera.getCameraMode());

  camera.setCameraModeList({"Position", "LookAtPoint"});
  QVariant x(1000);
  QVariant y(-2000);
  camera.setCameraMode("LookAtPoint", {&x, &y});
  QList<QVariant *> info = camera.getCameraModeInfo();
  ASSERT_EQ(2, info.size());
  EXPECT_EQ(1000, info[0]->toInt());
  qDeleteAll(info);
  EXPECT_EQ(2, camera.getCameraModeInfo().size()) << "the caller's copies are its own";
  flushEvents();
  const int before = changed.count();
  camera.setCameraMode("Position");
  EXPECT_TRUE(camera.getCameraModeInfo().isEmpty());
  flushEvents();
  camera.setCameraMode("Position");
  flushEvents();
  EXPECT_EQ(before + 1, changed.count());

  camera.setCameraModeList({});
  EXPECT_FALSE(camera.hasCameraModes());
  EXPECT_FALSE(camera.hasCameraMode("Position"));
}

TEST_F(CameraTest, VideoFrameBuffer)
{
  KxQVideoData video(1, "front", nullptr);
  EXPECT_STREQ("JPEG", video.getFormat());
  EXPECT_EQ(0, video.getWidth());
  EXPECT_FALSE(video.isFrameReady());
  EXPECT_FALSE(video.hasImage());

  EXPECT_TRUE(video.setBufferLength(KxQVideoData::MAX_FRAME_LENGTH));
  EXPECT_EQ(KxQVideoData::MAX_FRAME_LENGTH, video.getLength());
  // Too long or negative: the frame is emptied, not left with the length
  // (and bytes) of another picture.
  EXPECT_FALSE(video.setBufferLength(KxQVideoData::MAX_FRAME_LENGTH + 1));
  EXPECT_EQ(0, video.getLength());
  video.setBufferLength(10);
  EXPECT_FALSE(video.setBufferLength(-1));
  EXPECT_EQ(0, video.getLength());

  video.lockForWrite();
  video.unlockForWrite(0);
  EXPECT_TRUE(video.isFrameReady());
  EXPECT_FALSE(video.hasImage());
  video.lockForWrite();
  video.unlockForWrite(5);
  EXPECT_TRUE(video.hasImage());

  kxqtest::MessageCapture messages;
  video.pause();
  video.resume();
  EXPECT_EQ(2, messages.count("getSource() != NULL"));
  EXPECT_TRUE(video.hasImage()) << "a resume without producer changes nothing";
}

TEST_F(CameraTest, CollectionDirectory)
{
  KxQCameraCollectionData cameras(1, nullptr);
  QSignalSpy changed(&cameras, SIGNAL(camerasChanged()));
  QSignalSpy initialized(&cameras, SIGNAL(initialized()));
  cameras.setInitialized(true);
  ASSERT_TRUE(waitFor([&] { return initialized.count() == 1; }))
      << "an empty collection is initialized at once";

  cameras.suspendNotify();
  EXPECT_TRUE(cameras.addCamera("cam1", "PTZ4", "", ""));
  EXPECT_TRUE(cameras.addCamera("cam0", "PTZ4", "Zero", "Dome"));
  kxqtest::MessageCapture messages;
  EXPECT_FALSE(cameras.addCamera("cam1", "other", "", ""));
  EXPECT_TRUE(messages.contains("camera cam1 already exists"));
  EXPECT_EQ(QString("PTZ4"), cameras.getCameraType("cam1"));
  EXPECT_EQ(QString("cam1"), cameras.getCameraDisplayName("cam1"));
  EXPECT_EQ(QString("PTZ4"), cameras.getCameraDisplayType("cam1"));
  EXPECT_EQ(QStringList({"cam0", "cam1"}), cameras.getCameraNames());
  flushEvents();
  EXPECT_EQ(0, changed.count());
  cameras.resumeNotify();
  flushEvents();
  EXPECT_EQ(1, changed.count()) << "one camerasChanged for the suspended additions";

  EXPECT_FALSE(cameras.addCommand("nope", "getVideo", "v", 100));
  EXPECT_TRUE(cameras.addCommand("cam1", "getVideo", "video1", 100));
  EXPECT_FALSE(cameras.addCommand("cam1", "getVideo", "other", 5));
  EXPECT_EQ(QString("video1"), cameras.getPacketName("cam1", "getVideo"));
  EXPECT_EQ(100, cameras.getCommandInterval("cam1", "getVideo"));
  EXPECT_EQ(QString(), cameras.getPacketName("cam1", "getPicture"));
  EXPECT_EQ(-1, cameras.getCommandInterval("cam1", "getPicture"));
  EXPECT_EQ(QString("cam1_SlowVideoData"), cameras.getDataKindName("cam1", "getVideo", true));
  EXPECT_EQ(QString("cam1_CameraData"), cameras.getDataKindName("cam1", "getCameraDataInt", true));
  EXPECT_EQ(QString(), cameras.getDataKindName("cam1", "setCameraAbs", false));
  EXPECT_EQ(nullptr, cameras.getCameraData("cam1")) << "no producer, no camera data";

  EXPECT_TRUE(cameras.addParam("cam1", KxConfigArg("gain", 3)));
  EXPECT_FALSE(cameras.addParam("cam1", KxConfigArg("gain", 4)));
  QSignalSpy paramChanged(&cameras, SIGNAL(paramChanged(QString, QString)));
  EXPECT_TRUE(cameras.setParam("cam1", KxConfigArg("gain", 3)));
  EXPECT_TRUE(cameras.setParam("cam1", KxConfigArg("gain", 7)));
  flushEvents();
  EXPECT_EQ(1, paramChanged.count()) << "only a new value is a change";
}

TEST_F(CameraTest, CamerasAreMadeWhileTheProducerIsBusy)
{
  KxClientBase client;
  KxQClientCameraCollectionProducer producer(&client);
  KxQCameraCollectionData cameras(1, &producer);
  producer.setCameraCollectionData(&cameras);
  cameras.addCamera("cam", "PTZ4", "", "");
  cameras.addCommand("cam", "getPicture", "camPicture", 300);
  cameras.addCommand("cam", "getCameraData", "camData", 300);

  // A parameter reply holds the producer lock while it asks the
  // collection; making a camera's producers must not wait for it.
  std::promise<void> release;
  std::promise<void> held;
  std::thread reply(
      [&]
      {
        std::lock_guard<QMutex> locker(producer.producerMutex());
        held.set_value();
        release.get_future().wait();
      });
  held.get_future().wait();
  std::future<bool> made = std::async(std::launch::async,
                                      [&]
                                      {
                                        return cameras.getVideoProducer("cam") != nullptr &&
                                               cameras.getCameraProducer("cam") != nullptr;
                                      });
  const bool isReady = made.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  release.set_value();
  reply.join();
  EXPECT_TRUE(isReady);
  EXPECT_TRUE(made.get());
  cameras.clear();
  flushEvents();
}

// ---------------------------------------------------------------------------
// Against the fixture
// ---------------------------------------------------------------------------

TEST_F(CameraTest, CamerasFollowTheRobot)
{
  CameraRobot robot(twoCameras());
  ASSERT_NE(nullptr, robot.connect());
  KxQCameraCollectionData *cameras = robot.collection();
  ASSERT_NE(nullptr, cameras);
  EXPECT_TRUE(cameras->isInitialized());
  EXPECT_EQ(QStringList({"front", "rear"}), cameras->getCameraNames());
  EXPECT_EQ(QString("Rear camera"), cameras->getCameraDisplayName("rear"));
  EXPECT_EQ(QString("frontPicture"), cameras->getPacketName("front", "getPicture"));
  EXPECT_EQ(QString("rearOptim"), cameras->getPacketName("rear", "getPictureOptim"));

  // Intervals: the server's where the preferences hold none, "cameraData"
  // for whole-number data, and the slow one ten times the normal, at most
  // 2000.
  EXPECT_EQ(300, prefs->getRequestInterval("front_VideoData"));
  EXPECT_EQ(2000, prefs->getRequestInterval("front_SlowVideoData"));
  EXPECT_EQ(500, prefs->getRequestInterval("front_CameraData"));
  EXPECT_EQ(600, prefs->getRequestInterval("rear_CameraData"));
  EXPECT_EQ(2000, prefs->getRequestInterval("rear_SlowVideoData"));
  EXPECT_EQ(300, cameras->getCommandInterval("rear", "getVideo")) << "the interval already held";

  KxQCameraData *front = cameras->getCameraData("front");
  KxQCameraData *rear = cameras->getCameraData("rear");
  ASSERT_NE(nullptr, front);
  ASSERT_NE(nullptr, rear);
  EXPECT_TRUE(front->isInitialized());
  EXPECT_DOUBLE_EQ(12.34, front->getPan());
  EXPECT_DOUBLE_EQ(-5, front->getTilt());
  EXPECT_DOUBLE_EQ(1, front->getZoom());
  EXPECT_DOUBLE_EQ(1234, rear->getPan()) << "whole numbers stay as they are";
  EXPECT_DOUBLE_EQ(-500, rear->getTilt());
  EXPECT_TRUE(front->isLimitsKnown());
  EXPECT_DOUBLE_EQ(-170, front->getMinPan());
  EXPECT_DOUBLE_EQ(-17000, rear->getMinPan());
  EXPECT_EQ(QString("LookAtPoint"), front->getCameraMode());
  QList<QVariant *> info = front->getCameraModeInfo();
  ASSERT_EQ(2, info.size());
  EXPECT_EQ(1000, info[0]->toInt());
  EXPECT_EQ(-2000, info[1]->toInt());
  qDeleteAll(info);

  // A mode change reaches the camera data through the broadcast.
  robot.cameras.change("front", [](Camera &c) { c.mode = "Position"; });
  EXPECT_TRUE(waitFor([&] { return front->getCameraMode() == "Position"; }));

  // The commander finds the cameras' requests.
  KxQRobotCommander *commander = robot.link.toolkit->getRobotCommander();
  EXPECT_TRUE(commander->isCameraCommandAvailable(KxQRobotCommands::SET_CAMERA_ABSOLUTE, "front"));
  EXPECT_FALSE(commander->isCameraCommandAvailable(KxQRobotCommands::SET_CAMERA_ABSOLUTE, "rear"));
}

TEST_F(CameraTest, ListUpdatesAndRepeatedNames)
{
  std::vector<Camera> list = twoCameras();
  list[1].name = "front";
  CameraRobot robot(list);
  ASSERT_NE(nullptr, robot.connect());
  KxQCameraCollectionData *cameras = robot.collection();
  EXPECT_EQ(QStringList({"front"}), cameras->getCameraNames());
  EXPECT_GE(log.count("error occurred for camera front, discontinuing processing"), 1u);

  // A changed list is announced; it is asked for once and replaces the old.
  const size_t asked = robot.cameras.listRequests();
  QSignalSpy changed(cameras, SIGNAL(camerasChanged()));
  robot.cameras.setCameras({twoCameras()[1]});
  robot.cameras.pushListUpdated();
  ASSERT_TRUE(waitFor([&] { return cameras->getCameraNames() == QStringList({"rear"}); }));
  EXPECT_EQ(asked + 1, robot.cameras.listRequests());
  EXPECT_TRUE(waitFor([&] { return changed.count() >= 1; }));
}

TEST_F(CameraTest, ParametersGoBothWays)
{
  CameraRobot robot(twoCameras());
  ASSERT_NE(nullptr, robot.connect());
  KxQCameraCollectionData *cameras = robot.collection();
  KxConfigArg brightness;
  ASSERT_TRUE(cameras->getParam("front", "brightness", &brightness));
  EXPECT_EQ(50, brightness.getInt());

  // The user's new value goes to the robot once; the same value not at all.
  QSignalSpy saved(cameras, SIGNAL(paramSaved(QString, QString)));
  brightness.setInt(70);
  EXPECT_TRUE(cameras->setParam("front", brightness));
  EXPECT_TRUE(cameras->setParam("front", brightness));
  ASSERT_TRUE(waitFor([&] { return saved.count() == 1; }));
  std::vector<fwtest::Bytes> sent = robot.cameras.received("setCameraParams");
  ASSERT_EQ(1u, sent.size());
  fwtest::BodyReader r(sent[0]);
  EXPECT_EQ("front", r.str());
  EXPECT_EQ("brightness", r.str());
  EXPECT_EQ(70, r.i32());
  EXPECT_EQ("", r.str());
  EXPECT_EQ(70, robot.cameras.camera("front").params[0].intValue);

  // The robot's own changes come back as updates, equal values silently.
  QSignalSpy updated(cameras, SIGNAL(paramUpdated(QString, QString)));
  robot.cameras.change("front", [](Camera &c) { c.params[1].text = "hall"; });
  robot.cameras.pushParams("front", {"brightness", "label"});
  ASSERT_TRUE(waitFor([&] { return updated.count() == 1; }));
  EXPECT_EQ(QString("label"), updated[0][1].toString());

  // An unknown parameter ends its packet: its value is no name.
  const int connection = robot.link.connection();
  fwtest::BodyWriter bogus;
  bogus.str("front").str("bogus").str("brightness").i32(99).str("");
  robot.cameras.pushRaw(connection, "cameraParamUpdated", bogus.data());
  robot.cameras.pushRaw(connection, "cameraParamUpdated",
                        paramUpdate("front", {textParam("label", "yard")}));
  ASSERT_TRUE(waitFor([&] { return updated.count() == 2; }));
  ASSERT_TRUE(cameras->getParam("front", "brightness", &brightness));
  EXPECT_EQ(70, brightness.getInt());
  EXPECT_EQ(1u, log.count("camera front param bogus not found"));
}

TEST_F(CameraTest, OlderServerHasOneFixedCamera)
{
  struct Row
  {
    std::vector<std::string> names;
    QStringList cameras;
    QStringList commands;
  };
  const Row rows[] = {
      {{"cameraUpdate", "cameraInfo", "sendVideo", "cameraAbs"},
       {"Camera"},
       {"getCameraDataInt", "getCameraInfoInt", "getVideo", "setCameraAbsInt"}},
      {{}, {}, {}},
  };
  for (const Row &row : rows)
  {
    SCOPED_TRACE(row.cameras.join(",").toStdString());
    kxqtest::ToolkitLink link({"update"});
    SimulatedCameras legacy(link.server);
    legacy.offerLegacy(row.names);
    ASSERT_NE(nullptr, link.connect());
    KxQCameraCollectionData *cameras = link.toolkit->getCameraCollectionData();
    ASSERT_NE(nullptr, cameras);
    EXPECT_TRUE(waitFor([&] { return cameras->isInitialized(); }));
    EXPECT_EQ(row.cameras, cameras->getCameraNames());
    if (row.cameras.isEmpty())
      continue;
    EXPECT_EQ(QString("PTZ4"), cameras->getCameraType("Camera"));
    EXPECT_EQ(row.commands, cameras->getCommandNames("Camera"));
    EXPECT_EQ(QString("sendVideo"), cameras->getPacketName("Camera", "getVideo"));
    KxQCameraData *camera = cameras->getCameraData("Camera");
    ASSERT_NE(nullptr, camera);
    EXPECT_TRUE(waitFor([&] { return camera->isInitialized(); }));
    KxQVideoData *video = cameras->getVideoData("Camera");
    ASSERT_NE(nullptr, video);
    EXPECT_TRUE(video->isPaused()) << "pictures wait for a viewer";
    video->resume();
    EXPECT_TRUE(waitFor([&] { return video->hasImage(); }));
    video->pause();
  }
}

TEST_F(CameraTest, DroppedCamerasStopProducing)
{
  std::vector<Camera> list = twoCameras();
  CameraRobot robot(list);
  ASSERT_NE(nullptr, robot.connect());
  KxQCameraCollectionData *cameras = robot.collection();
  prefs->setRequestInterval("front_VideoData", 100);
  KxQVideoData *video = cameras->getVideoData("front");
  ASSERT_NE(nullptr, video);
  video->resume();
  ASSERT_TRUE(waitFor([&] { return video->hasImage(); }));

  // The robot drops the front camera: its producers go, and are stopped
  // before they go, so the connection calls none of them afterwards.
  QPointer<KxQVideoData> gone(video);
  kxqtest::PacketSeen listed(*robot.link.toolkit->clientBase(), "getCameraList");
  robot.cameras.setCameras({list[1]});
  robot.cameras.pushListUpdated();
  // The list is read in on the network thread, the old cameras retired
  // before the new ones come: only once it has been read in whole is the
  // rear camera there again.
  ASSERT_TRUE(waitFor([&] { return listed.count() == 1 && gone.isNull(); }));
  KxQVideoData *rear = cameras->getVideoData("rear");
  ASSERT_NE(nullptr, rear);
  rear->resume();
  // Requests reach the robot in the order sent: once the rear camera's
  // first have come, so has every one the front camera sent before its
  // producer stopped.
  ASSERT_TRUE(waitFor([&] { return robot.cameras.pictureRequestCount("rearOptim") > 1; }));
  const size_t asked = robot.cameras.pictureRequestCount("frontPicture");
  const size_t rearAsked = robot.cameras.pictureRequestCount("rearOptim");
  // The rear camera's pictures show that the connection kept cycling.
  ASSERT_TRUE(
      waitFor([&] { return robot.cameras.pictureRequestCount("rearOptim") > rearAsked + 5; }));
  EXPECT_EQ(asked, robot.cameras.pictureRequestCount("frontPicture"));
  rear->pause();
}

// ---------------------------------------------------------------------------
// Video producer
// ---------------------------------------------------------------------------

namespace
{
/// One camera's video producer on a connection the test drives itself.
struct VideoLink
{
  VideoLink(const Camera &camera, bool isTcpOnly)
      : link({"update"}), cameras(link.server), collection(1, nullptr)
  {
    cameras.offer({camera});
    if (isTcpOnly)
      link.server.setUdpMode(fwtest::RobotServer::UdpMode::None);
    collection.addCamera(QString::fromStdString(camera.name), "PTZ4", "", "");
    for (const SimulatedCameras::Command &c : camera.commands)
      collection.addCommand(QString::fromStdString(camera.name), QString::fromStdString(c.command),
                            QString::fromStdString(c.request), c.interval);
  }
  ~VideoLink()
  {
    link.halt();
    if (producer)
      producer->stopProduction();
  }
  bool start(const QString &camera)
  {
    if (!link.connect())
      return false;
    producer.reset(new KxQClientVideoProducer(camera, &collection, &link.client));
    video.reset(new KxQVideoData(1, camera, producer.get()));
    producer->startProduction(video.get());
    return true;
  }
  /// Runs cycles until the condition holds.
  bool drive(const std::function<bool()> &cond, int timeoutMs = 20000)
  {
    return fwtest::waitFor(
        [&]
        {
          link.client.loopOnce();
          return cond();
        },
        timeoutMs);
  }
  /// Reads a ready frame; false when none is ready.
  bool take()
  {
    if (!video->isFrameReady())
      return false;
    video->lockForRead();
    video->unlockForRead();
    return true;
  }
  /// Waits until the server has handled every request sent before.
  bool sync()
  {
    const size_t before = cameras.listRequests();
    link.client.requestOnce("getCameraList");
    return drive([&] { return cameras.listRequests() > before; });
  }

  kxqtest::RobotLink link;
  SimulatedCameras cameras;
  KxQCameraCollectionData collection;
  std::unique_ptr<KxQClientVideoProducer> producer;
  std::unique_ptr<KxQVideoData> video;
};

Camera pictureCamera(const char *command, int width = 64, int height = 48)
{
  Camera camera;
  camera.name = "cam";
  camera.commands = {{command, "camPicture", 300}};
  camera.width = width;
  camera.height = height;
  return camera;
}
} // namespace

TEST_F(CameraTest, PicturesArePacedByTheInterval)
{
  prefs->setRequestInterval("cam_VideoData", 300);
  VideoLink v(pictureCamera("getPicture"), false);
  ASSERT_TRUE(v.start("cam"));
  EXPECT_EQ(300, v.producer->interval());
  // Each request after a picture goes out only once half the interval has
  // passed since that picture arrived (past the first pictures, which the
  // start asks for at once).
  int checked = 0;
  int taken = 0;
  int outstanding = v.producer->outstandingRequests();
  ASSERT_TRUE(v.drive(
      [&]
      {
        const int now = v.producer->outstandingRequests();
        if (now > outstanding && taken >= 3)
        {
          const KxTime image = v.producer->lastImageTime();
          const int gap = image.elapsedMsec(v.producer->lastRequestTime());
          EXPECT_GE(gap, 150);
          ++checked;
        }
        outstanding = now;
        if (v.take())
          ++taken;
        return checked >= 3;
      },
      30000));

  // A picture of 640 by 480 of about 30 KB arrives whole and decodes.
  v.cameras.change("cam",
                   [](Camera &c)
                   {
                     c.width = 640;
                     c.height = 480;
                   });
  ASSERT_TRUE(v.drive([&] { return v.take() && v.video->getWidth() == 640; }));
  v.producer->pauseProduction();
  v.drive([&] { return !v.take(); });
  v.video->lockForRead();
  EXPECT_EQ(480, v.video->getHeight());
  EXPECT_GT(v.video->getLength(), 20000);
  QByteArray bytes(reinterpret_cast<const char *>(v.video->getData()), v.video->getLength());
  v.video->unlockForRead();
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer, v.video->getFormat());
  const QImage image = reader.read();
  EXPECT_EQ(QSize(640, 480), image.size()) << reader.errorString().toStdString();
}

TEST_F(CameraTest, ProducersStoppedBeforeTheyStartStayOffTheConnection)
{
  // As when the network thread retires a camera while the GUI thread is
  // still starting its producers.
  prefs->setRequestInterval("cam_CameraData", 500);
  Camera camera = pictureCamera("getPicture");
  camera.commands.push_back({"getCameraData", "camData", 500});
  VideoLink v(camera, false);
  ASSERT_TRUE(v.link.connect());
  KxQClientVideoProducer videoProducer("cam", &v.collection, &v.link.client);
  KxQVideoData video(1, "cam", &videoProducer);
  videoProducer.stopProduction();
  videoProducer.startProduction(&video);
  videoProducer.resumeProduction();
  KxQClientCameraProducer cameraProducer("cam", &v.collection, &v.link.client);
  KxQCameraData cameraData(1, "cam", &cameraProducer);
  cameraProducer.stopProduction();
  cameraProducer.startProduction(&cameraData);
  ASSERT_TRUE(v.sync());
  EXPECT_EQ(0u, v.cameras.pictureRequestCount("camPicture"));
  EXPECT_EQ(0, v.link.requestedInterval("camData"));
  EXPECT_EQ(0u, v.link.onceRequests("camData"));
}

TEST_F(CameraTest, UnansweredRequestsAreRetriedAfterFiveSeconds)
{
  prefs->setRequestInterval("cam_VideoData", 100);
  Camera camera = pictureCamera("getPicture");
  VideoLink v(camera, false);
  ASSERT_TRUE(v.start("cam"));
  ASSERT_TRUE(v.drive([&] { return v.take(); }));
  v.cameras.change("cam", [](Camera &c) { c.isAnswering = false; });
  // Two requests go unanswered; the next waits 5 s after the last one.
  ASSERT_TRUE(v.drive([&] { return v.producer->outstandingRequests() == 2; }));
  const KxTime second = v.producer->lastRequestTime();
  ASSERT_TRUE(v.drive([&] { return log.contains("response not received; retrying..."); }, 20000));
  EXPECT_GE(second.elapsedMsec(v.producer->lastRequestTime()), 5000);
  EXPECT_EQ(1, v.producer->outstandingRequests());
  EXPECT_EQ(1, v.producer->missedCount()) << "a picture had come before";
}

TEST_F(CameraTest, OptimisedPicturesAskAtTheNextCycle)
{
  struct Row
  {
    const char *command;
    bool isAskingOn;
  };
  for (const Row &row : {Row{"getPictureOptim", true}, Row{"getPicture", false}})
  {
    SCOPED_TRACE(row.command);
    prefs->setRequestInterval("cam_VideoData", 0);
    VideoLink v(pictureCamera(row.command), true);
    ASSERT_TRUE(v.start("cam"));
    int pictures = 0;
    const bool isFlowing = v.drive(
        [&]
        {
          if (v.take())
            ++pictures;
          return pictures >= 6;
        },
        row.isAskingOn ? 20000 : 1000);
    EXPECT_EQ(row.isAskingOn, isFlowing);
  }
}

TEST_F(CameraTest, PicturesNobodyAskedForLeaveTheCountAtZero)
{
  prefs->setRequestInterval("cam_VideoData", 0);
  Camera camera = pictureCamera("getPicture");
  camera.isAnswering = false;
  VideoLink v(camera, true);
  ASSERT_TRUE(v.start("cam"));
  ASSERT_TRUE(v.drive([&] { return v.producer->outstandingRequests() == 1; }));

  // Two pictures the server sends of its own accord.
  const fwtest::Bytes picture = v.cameras.encodePicture("cam");
  for (int i = 0; i < 2; ++i)
  {
    v.cameras.pushRaw(v.link.connection(), "camPicture", picture);
    ASSERT_TRUE(v.drive([&] { return v.take(); }));
  }
  EXPECT_EQ(0, v.producer->outstandingRequests());
  ASSERT_TRUE(v.sync());
  const size_t before = v.cameras.pictureRequestCount("camPicture");
  for (int i = 0; i < 20; ++i)
  {
    v.producer->requestImage();
    v.link.client.loopOnce();
  }
  ASSERT_TRUE(v.sync());
  EXPECT_EQ(before + 2, v.cameras.pictureRequestCount("camPicture"))
      << "never more than two requests in flight";
}

TEST_F(CameraTest, PicturesComeSlowlyWhileTheRobotsAudioIsOn)
{
  CameraRobot robot(twoCameras(), {"serveAudioNB", "clientAudioNB"});
  ASSERT_NE(nullptr, robot.connect());
  KxQClientRobotToolkit *toolkit = robot.link.toolkit;
  ASSERT_NE(nullptr, robot.collection()->getVideoData("front"));
  KxQClientVideoProducer *video =
      qobject_cast<KxQClientVideoProducer *>(toolkit->getVideoProducer("front"));
  ASSERT_NE(nullptr, video);
  EXPECT_EQ(300, video->interval());
  KxQAudioData *audio = toolkit->getAudioData();
  ASSERT_NE(nullptr, audio);
  EXPECT_TRUE(audio->isListenServed());
  audio->setListening(true);
  toolkit->handleListening();
  EXPECT_EQ(2000, video->interval());
  audio->setListening(false);
  toolkit->handleListening();
  EXPECT_EQ(300, video->interval());
}
