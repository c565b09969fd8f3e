// Camera video window and controls: the video window and its centring
// widget, the status label, the mouse, wheel and key handlers, the slider
// and value boxes, the camera tool bar and actions, and the assembled
// controls, against simulated cameras on the fixture server.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQClient/KxQClientRobotUserPrefs.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQLog.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionsCamera.h"
#include "KxQGui/KxQCameraBox.h"
#include "KxQGui/KxQCameraMousePointHandler.h"
#include "KxQGui/KxQCameraSliderBox.h"
#include "KxQGui/KxQCustomizeToolBarDialog.h"
#include "KxQGui/KxQCenterWidget.h"
#include "KxQGui/KxQFeedbackSlider.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQGui/KxQMainWindowUserPrefs.h"
#include "KxQGui/KxQMiniToolBarVideo.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPopupMenu.h"
#include "KxQGui/KxQToolBarUserPrefs.h"
#include "KxQGui/KxQToolButton.h"
#include "KxQGui/KxQVideoControls.h"
#include "KxQGui/KxQVideoStatusLabel.h"
#include "KxQGui/KxQVideoWindow.h"
#include "KxQRobot/KxQCameraCollectionData.h"
#include "KxQRobot/KxQCameraData.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQVideoData.h"
#include "KxQRobot/KxQVideoProducer.h"

#include "fwtesting/SimulatedCameras.h"
#include "fwtesting/TestUtil.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>

using fwtest::SimulatedCameras;
using kxqtest::flushEvents;
using kxqtest::waitFor;
typedef KxQRobotCommands Cmd;

namespace
{
typedef SimulatedCameras::Camera Camera;
typedef std::array<int, 3> Values;

class VideoControlsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv(QString("VideoControlsTest%1").arg(ourRun++));
    qInstallMessageHandler(&KxQLog::handleQtMessage);
    const QDir tests = QFileInfo(QStringLiteral(__FILE__)).absoluteDir();
    KxQEnv::getIt()->setIconPath(tests.absoluteFilePath("../../resources/icons") + "/");
    KxQClientRobotUserPrefs::getIt()->setConnectTimeout(1);
  }
  void TearDown() override
  {
    flushEvents();
    qInstallMessageHandler(nullptr);
    kxqtest::clearToolkits();
    KxQClientRobotUserPrefs *prefs = KxQClientRobotUserPrefs::getIt();
    for (const QString &type : prefs->getRequestIntervalTypes())
      prefs->setRequestInterval(type, -1);
    kxqtest::resetEnv();
  }

  fwtest::LogCapture log;
  static int ourRun;
};

int VideoControlsTest::ourRun = 0;

/// A camera that answers every camera command by a request of its own:
/// pan -170 to 170, tilt -30 to 90, zoom 0 to 20, 320 x 240 pictures.
Camera fullCamera()
{
  Camera cam;
  cam.name = "cam";
  cam.displayName = "Front";
  cam.commands = {{"getPicture", "camPicture", 100},    {"getCameraData", "camData", 100},
                  {"getCameraInfo", "camInfo", -1},     {"getCameraModeList", "camModes", -1},
                  {"cameraModeUpdated", "camMode", -1}, {"setCameraAbs", "camAbs", -1},
                  {"setCameraRel", "camRel", -1},       {"setCameraPct", "camPct", -1},
                  {"setCameraMode", "camSetMode", -1},  {"resetCamera", "camReset", -1}};
  cam.limits[0] = -17000;
  cam.limits[1] = 17000;
  cam.limits[2] = -3000;
  cam.limits[3] = 9000;
  cam.limits[4] = 0;
  cam.limits[5] = 2000;
  cam.modes = {"Position", "LookAtPoint", "LookAtGoal"};
  cam.mode = "Position";
  return cam;
}

Camera without(Camera cam, const std::vector<std::string> &commands)
{
  std::vector<SimulatedCameras::Command> kept;
  for (const SimulatedCameras::Command &c : cam.commands)
    if (std::find(commands.begin(), commands.end(), c.command) == commands.end())
      kept.push_back(c);
  cam.commands = kept;
  return cam;
}

/// A connected robot with one simulated camera.
struct CameraRobot
{
  explicit CameraRobot(const Camera &camera = fullCamera())
      : link({"update", "stop"}), cameras(link.server)
  {
    cameras.offer({camera});
  }
  bool connect()
  {
    if (link.connect() == nullptr)
      return false;
    KxQCameraData *data = link.toolkit->getCameraData("cam");
    return data != nullptr && waitFor(
                                  [data] {
                                    return data->isInitialized() && data->isLimitsKnown() &&
                                           data->hasCameraModes();
                                  });
  }
  KxQRobotCommander *commander() { return link.toolkit->getRobotCommander(); }
  KxQCameraData *camera() { return link.toolkit->getCameraData("cam"); }
  KxQVideoData *video() { return link.toolkit->getVideoData("cam"); }

  /// Every camera command body sent so far has reached the robot: a "stop"
  /// sent after them has come (the requests share one connection).
  bool sync()
  {
    link.commandsUntilStop();
    return !link.toolkit.isNull();
  }
  std::vector<Values> sent(const std::string &request)
  {
    std::vector<Values> values;
    for (const fwtest::Bytes &body : cameras.received(request))
    {
      fwtest::BodyReader r(body);
      Values v{{r.i16(), r.i16(), r.i16()}};
      values.push_back(r.ok() ? v : Values{{-9999, -9999, -9999}});
    }
    return values;
  }
  size_t count(const std::string &request) { return cameras.received(request).size(); }

  kxqtest::ToolkitLink link;
  SimulatedCameras cameras;
};

QByteArray jpeg(const QColor &colour, int width = 320, int height = 240)
{
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 90);
  return bytes;
}

/// Stores a frame as the producer does.
void store(KxQVideoData &video, const QByteArray &bytes, int width = 320, int height = 240)
{
  video.lockForWrite();
  video.setSize(width, height);
  video.setBufferLength(bytes.size());
  memcpy(video.getWriteBuffer(), bytes.constData(), size_t(bytes.size()));
  video.unlockForWrite(bytes.size());
}

/// A press and release at pt; QTest takes (0, 0) for the centre.
void click(QWidget *w, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pt)
{
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
  {
    QMouseEvent event(type, pt, w->mapToGlobal(pt), button,
                      type == QEvent::MouseButtonPress ? button : Qt::NoButton, modifiers);
    QApplication::sendEvent(w, &event);
  }
}

void refresh(KxQVideoWindow *window)
{
  QMetaObject::invokeMethod(window, "refreshVideoData");
}

/// Kept where FW_PICTURES says, else in the test's home folder.
void keepPicture(QWidget *widget, const QString &name)
{
  const QString folder = qEnvironmentVariableIsSet("FW_PICTURES")
                             ? qEnvironmentVariable("FW_PICTURES")
                             : QDir::homePath();
  widget->grab().save(QDir(folder).filePath(name));
}

int countPixels(const QImage &image, const std::function<bool(QRgb)> &test)
{
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (test(image.pixel(x, y)))
        ++n;
  return n;
}

bool isBlack(QRgb p)
{
  return qRed(p) < 20 && qGreen(p) < 20 && qBlue(p) < 20;
}

bool isRed(QRgb p)
{
  return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
}
} // namespace

// ---------------------------------------------------------------------------
// Video window
// ---------------------------------------------------------------------------

TEST_F(VideoControlsTest, WindowKeepsTheLastGoodPicture)
{
  KxQVideoData video(99, "cam", nullptr);
  KxQVideoWindow window(&video, nullptr, "video", Qt::WindowFlags(), KxQVideoWindow::SIZE_320_240);
  EXPECT_EQ(QSize(320, 240), window.size());
  EXPECT_EQ(7, window.heightForWidth(10)) << "no frame yet: 4:3";

  // Before the first frame: black, and no axes even when asked for.
  window.setAxesShown(true);
  QImage picture = window.grab().toImage();
  EXPECT_EQ(320 * 240, countPixels(picture, isBlack));

  store(video, jpeg(Qt::green));
  refresh(&window);
  picture = window.grab().toImage();
  EXPECT_GT(countPixels(picture, [](QRgb p) { return qGreen(p) > 200 && qRed(p) < 60; }),
            300 * 200);
  EXPECT_EQ(240 + 320 - 1, countPixels(picture, isRed)) << "the cross-hairs";
  EXPECT_EQ(7, window.heightForWidth(10));
  window.setAxesShown(false);
  const QImage good = window.grab().toImage();

  // A corrupt frame, and one whose header declares 65535 x 65535 pixels:
  // neither is decoded, the last picture stays.
  struct Row
  {
    const char *what;
    QByteArray bytes;
  };
  QByteArray huge = jpeg(Qt::blue, 16, 16);
  const int sof = huge.indexOf(QByteArray("\xFF\xC0", 2));
  ASSERT_GT(sof, 0);
  for (int i = 5; i < 9; ++i)
    huge[sof + i] = char(0xFF);
  QByteArray corrupt = jpeg(Qt::blue);
  corrupt.truncate(40);
  corrupt.append(QByteArray(2000, 'x'));
  for (const Row &row : {Row{"corrupt", corrupt}, Row{"huge header", huge}})
  {
    SCOPED_TRACE(row.what);
    const size_t errors = log.count("KxQVideoWindow:: Error loading data length");
    store(video, row.bytes);
    refresh(&window);
    EXPECT_EQ(errors + 1, log.count("KxQVideoWindow:: Error loading data length"));
    EXPECT_FALSE(video.isFrameReady()) << "the frame was taken";
    EXPECT_EQ(good, window.grab().toImage());
  }
}

TEST_F(VideoControlsTest, CentreWidgetKeepsTheAspect)
{
  KxQVideoData video(99, "cam", nullptr);
  store(video, jpeg(Qt::green));
  KxQCenterWidget centre;
  centre.resize(400, 200);
  centre.show();
  KxQVideoWindow *window = new KxQVideoWindow(&video, &centre, nullptr, Qt::WindowFlags(),
                                              KxQVideoWindow::SIZE_FREE, 400, true);
  window->setMinimumSize(0, 0);
  centre.setCenterSize(400, 201);
  centre.setCenterSize(400, 200);
  EXPECT_EQ(QRect(67, 0, 266, 200), window->geometry());
  centre.setCenterSize(300, 600);
  EXPECT_EQ(QRect(0, 0, 300, 225), window->geometry());
}

TEST_F(VideoControlsTest, HiddenWindowsPauseTheirCamera)
{
  CameraRobot robot;
  ASSERT_TRUE(robot.connect());
  KxQVideoData *video = robot.video();
  ASSERT_NE(nullptr, video);
  EXPECT_TRUE(video->isPaused()) << "no viewer yet";
  QWidget top;
  top.resize(320, 240);
  KxQVideoWindow *window = new KxQVideoWindow(video, &top);
  EXPECT_TRUE(video->isPaused()) << "made hidden";
  top.show();
  EXPECT_FALSE(video->isPaused());
  const size_t asked = robot.cameras.pictureRequestCount("camPicture");
  ASSERT_TRUE(waitFor([&] { return !window->framePixmap().isNull() && video->hasImage(); }));
  EXPECT_GT(robot.cameras.pictureRequestCount("camPicture"), asked);
  EXPECT_EQ(QSize(320, 240), window->framePixmap().size());
  top.hide();
  EXPECT_TRUE(video->isPaused());
  top.show();
  EXPECT_FALSE(video->isPaused());
  EXPECT_FALSE(video->hasImage()) << "black until the next frame";
}

// ---------------------------------------------------------------------------
// Status label
// ---------------------------------------------------------------------------

namespace
{
/// Video data whose age and pause the test sets.
class StalledVideo : public KxQVideoData
{
public:
  StalledVideo() : KxQVideoData(99, "cam", nullptr) {}
  int getMSecsSinceFrame() override { return msecs; }
  bool isPaused() override { return paused; }
  int msecs = 0;
  bool paused = false;
};

void tick(KxQVideoStatusLabel *label)
{
  QMetaObject::invokeMethod(label, "handleTimeout");
}
} // namespace

TEST_F(VideoControlsTest, StatusLabelRaisesAndEndsTheAlarm)
{
  StalledVideo video;
  QWidget panel;
  KxQVideoWindow *window = new KxQVideoWindow(&video, &panel);
  KxQVideoStatusLabel *label = new KxQVideoStatusLabel(&video, 200, &panel);
  label->setVideoWindow(window);
  panel.show();

  video.msecs = 250;
  tick(label);
  EXPECT_EQ(KxQVideoStatusLabel::STATE_ALARM, label->videoState());
  EXPECT_TRUE(label->isVisible());
  EXPECT_TRUE(window->isBorderShown());
  EXPECT_FALSE(window->isFocusFrameShown());
  KxQOptionalMessageBox *box = label->alertBox();
  ASSERT_NE(nullptr, box);
  EXPECT_TRUE(box->isVisible());
  EXPECT_TRUE(box->text().contains("It has been 0 seconds since a video image"));

  // Closed by the user: not shown again during this alarm, still counting.
  box->hide();
  video.msecs = 125000;
  tick(label);
  EXPECT_FALSE(box->isVisible());
  EXPECT_TRUE(box->text().contains("It has been 2 minutes since"));

  // Pictures again: the alarm ends; a later stall shows the box again.
  video.msecs = 10;
  tick(label);
  EXPECT_EQ(KxQVideoStatusLabel::STATE_NORMAL, label->videoState());
  EXPECT_FALSE(label->isVisible());
  EXPECT_FALSE(window->isBorderShown());
  EXPECT_TRUE(window->isFocusFrameShown());
  video.msecs = 300;
  tick(label);
  EXPECT_TRUE(box->isVisible());
  video.msecs = 0;
  tick(label);
  EXPECT_TRUE(box->text().contains("is now being received"));
  EXPECT_FALSE(box->isVisible());

  // A paused producer is no stall.
  video.paused = true;
  video.msecs = 100000;
  tick(label);
  EXPECT_EQ(KxQVideoStatusLabel::STATE_PAUSED, label->videoState());
  EXPECT_FALSE(label->isVisible());
}

TEST_F(VideoControlsTest, StatusLabelTexts)
{
  struct Row
  {
    int msecs;
    const char *text;
  };
  for (const Row &row : {Row{59999, "59 seconds"}, Row{60000, "1 minute"}, Row{125000, "2 minutes"},
                         Row{1500, "1 seconds"}})
    EXPECT_EQ(QString(row.text), KxQVideoStatusLabel::durationText(row.msecs)) << row.msecs;

  // An alert delay of 0 never alarms.
  StalledVideo video;
  KxQVideoStatusLabel label(&video, 0);
  video.msecs = 1000000;
  tick(&label);
  EXPECT_EQ(KxQVideoStatusLabel::STATE_NORMAL, label.videoState());
  EXPECT_EQ(nullptr, label.alertBox());
}

TEST_F(VideoControlsTest, StatusLabelNamesTheCameraAsTextAndSeesTheRobotGo)
{
  Camera cam = fullCamera();
  cam.displayName = "<b>C</b>";
  cam.isAnswering = false;
  CameraRobot robot(cam);
  ASSERT_TRUE(robot.connect());
  KxQVideoData *video = robot.video();
  video->resume();
  QWidget panel;
  KxQVideoStatusLabel *label = new KxQVideoStatusLabel(video, 1, &panel);
  panel.show();
  ASSERT_TRUE(waitFor(
      [&]
      {
        tick(label);
        return label->alertBox() != nullptr;
      }));
  KxQOptionalMessageBox *box = label->alertBox();
  EXPECT_TRUE(box->text().contains("the video from &lt;b&gt;C&lt;/b&gt;."))
      << box->text().toStdString();
  QMetaObject::invokeMethod(robot.link.toolkit, "connectionChanged", Q_ARG(bool, false));
  EXPECT_TRUE(box->text().contains("has been discontinued because the robot has disconnected"));
  video->pause();
}

// ---------------------------------------------------------------------------
// Mouse, wheel and keys
// ---------------------------------------------------------------------------

namespace
{
/// The controls of the fixture camera in a shown, active window whose video
/// window is 320 x 240 and has the focus.
struct Panel
{
  explicit Panel(CameraRobot &, KxQMainWindowUserPrefs *prefs = nullptr)
  {
    top.resize(700, 500);
    controls.reset(new KxQVideoControls(1, "cam", prefs, &top));
    QGridLayout *grid = new QGridLayout(&top);
    if (controls->getVideoWidget() != nullptr)
      grid->addWidget(controls->getVideoWidget(), 0, 0);
    if (controls->getControlsWidget() != nullptr)
      grid->addWidget(controls->getControlsWidget(), 1, 0);
    top.show();
    QApplication::setActiveWindow(&top);
    flushEvents();
    window = controls->getVideoWindow();
    if (window != nullptr)
    {
      window->setFocus();
      window->resize(320, 240);
    }
  }
  ~Panel() { controls.reset(); }

  QWidget top;
  std::unique_ptr<KxQVideoControls> controls;
  KxQVideoWindow *window = nullptr;
};
} // namespace

TEST_F(VideoControlsTest, MouseAndWheelPointAndZoomTheCamera)
{
  CameraRobot robot;
  ASSERT_TRUE(robot.connect());
  Panel panel(robot);
  KxQVideoWindow *w = panel.window;
  ASSERT_NE(nullptr, w);
  ASSERT_EQ(QSize(320, 240), w->size());

  // A plain click points only with the Point button on; Ctrl+click always.
  click(w, Qt::LeftButton, Qt::NoModifier, QPoint(160, 120));
  click(w, Qt::LeftButton, Qt::ControlModifier, QPoint(0, 0));
  KxQToolButton *point = panel.controls->getToolBar()->button(KxQMiniToolBarVideo::POINT_BUTTON);
  ASSERT_NE(nullptr, point);
  point->click();
  EXPECT_TRUE(panel.controls->mousePointHandler()->isEnabled());
  click(w, Qt::LeftButton, Qt::NoModifier, QPoint(160, 120));
  click(w, Qt::LeftButton, Qt::NoModifier, QPoint(320, 240));
  ASSERT_TRUE(robot.sync());
  EXPECT_EQ((std::vector<Values>{{{-10000, -10000, 0}}, {{0, 0, 0}}, {{10000, 10000, 0}}}),
            robot.sent("camPct"));
  EXPECT_EQ(1u, robot.count("camSetMode")) << "the Point button asks for Position";

  // A right drag of 5 pixels sends nothing until its release, then once:
  // the centre less the drag.
  w->resize(320, 240);
  QTest::mousePress(w, Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
  QMouseEvent move(QEvent::MouseMove, QPointF(105, 100), Qt::NoButton, Qt::RightButton,
                   Qt::NoModifier);
  QApplication::sendEvent(w, &move);
  ASSERT_TRUE(robot.sync());
  EXPECT_EQ(3u, robot.count("camPct"));
  QTest::mouseRelease(w, Qt::RightButton, Qt::NoModifier, QPoint(105, 100));
  ASSERT_TRUE(robot.sync());
  ASSERT_EQ(4u, robot.count("camPct"));
  // x = ((159 - 5) - 160) / 160 * 100 = -3.75; y = (119 - 120) / 120 * 100.
  EXPECT_EQ((Values{{-375, -83, 0}}), robot.sent("camPct").back());

  // One notch: sent after 30 ms of quiet; three in one event: at once.
  auto wheel = [&](int delta)
  {
    QWheelEvent event(QPointF(160, 120), QPointF(w->mapToGlobal(QPoint(160, 120))), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
  };
  wheel(120);
  ASSERT_TRUE(waitFor([&] { return robot.count("camRel") == 1; }));
  EXPECT_EQ((Values{{0, 0, 120}}), robot.sent("camRel").back());
  wheel(360);
  ASSERT_TRUE(robot.sync());
  ASSERT_EQ(2u, robot.count("camRel")) << "sent without waiting";
  EXPECT_EQ((Values{{0, 0, 1080}}), robot.sent("camRel").back());
}

TEST_F(VideoControlsTest, KeysStepZoomAndResetTheCamera)
{
  struct Row
  {
    const char *what;
    bool hasReset;
  };
  for (const Row &row : {Row{"with reset", true}, Row{"without reset", false}})
  {
    SCOPED_TRACE(row.what);
    CameraRobot robot(row.hasReset ? fullCamera() : without(fullCamera(), {"resetCamera"}));
    ASSERT_TRUE(robot.connect());
    Panel panel(robot);
    KxQVideoWindow *w = panel.window;
    ASSERT_NE(nullptr, w);
    QTest::keyClick(w, Qt::Key_Up);
    QTest::keyClick(w, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(w, Qt::Key_Left, Qt::KeypadModifier);
    QTest::keyClick(w, Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(robot.sync());
    EXPECT_EQ((std::vector<Values>{{{0, 100, 0}}, {{0, 0, 200}}}), robot.sent("camRel"))
        << "Shift+Up zooms only; keypad arrows do nothing";
    if (row.hasReset)
    {
      EXPECT_EQ(1u, robot.count("camReset"));
      EXPECT_EQ(0u, robot.count("camAbs"));
    }
    else
    {
      EXPECT_EQ((std::vector<Values>{{{0, 0, 0}}}), robot.sent("camAbs"));
    }
    // Ctrl+A toggles the cross-hairs.
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(w->isAxesShown());
  }
}

// ---------------------------------------------------------------------------
// Slider box and value box
// ---------------------------------------------------------------------------

TEST_F(VideoControlsTest, SliderBoxShowsAndSteersTheCamera)
{
  Camera cam = fullCamera();
  cam.pan = 1230;
  CameraRobot robot(cam);
  ASSERT_TRUE(robot.connect());
  KxQCameraData *camera = robot.camera();
  ASSERT_TRUE(waitFor([&] { return camera->getPan() > 12; }));
  KxQCameraSliderBox box(camera);
  box.show();
  KxQFeedbackSlider *pan = box.getSlider(KxQCameraSliderBox::PAN_SLIDER);
  KxQFeedbackSlider *tilt = box.getSlider(KxQCameraSliderBox::TILT_SLIDER);
  KxQFeedbackSlider *zoom = box.getSlider(KxQCameraSliderBox::ZOOM_SLIDER);
  ASSERT_NE(nullptr, zoom);
  EXPECT_TRUE(box.isEnabled());
  EXPECT_EQ(-680, pan->minimum());
  EXPECT_EQ(680, pan->maximum());
  EXPECT_EQ(-360, tilt->minimum());
  EXPECT_EQ(120, tilt->maximum());
  EXPECT_EQ(49, pan->feedbackValue());
  EXPECT_EQ(49, pan->value()) << "the handles start where the camera is";
  EXPECT_EQ(QString("12.3"), box.panEdit()->text());
  // Steps at zoom 0: page 136, single 3.
  EXPECT_EQ(136, pan->pageStep());
  EXPECT_EQ(3, pan->singleStep());

  pan->setValue(100);
  ASSERT_TRUE(robot.sync());
  EXPECT_EQ((std::vector<Values>{{{2500, 0, 0}}}), robot.sent("camAbs"));
  EXPECT_FALSE(box.isFollowingCamera());
  ASSERT_TRUE(waitFor([&] { return robot.cameras.received("camAbs").size() == 1; }));
  flushEvents();
  EXPECT_FALSE(box.isFollowingCamera()) << "its own command's echo";

  // Zoom 0 -> 10: a relative zoom of 50 per cent of the range.
  zoom->setValue(40);
  ASSERT_TRUE(robot.sync());
  EXPECT_EQ((std::vector<Values>{{{0, 0, 5000}}}), robot.sent("camRel"));

  // Another control's command lets the handles follow again.
  robot.commander()->sendCameraCommand(Cmd::DRIVE_CAMERA, "cam", 1, 0, 0);
  ASSERT_TRUE(waitFor([&] { return box.isFollowingCamera(); }));

  // The camera goes: every row is cleared and disabled, the box stays.
  {
    KxQCameraData *own = new KxQCameraData(1, "cam", nullptr);
    own->setLimits(-170, 170, -30, 90, 0, 20, true);
    own->setInitialized(true);
    flushEvents();
    KxQCameraSliderBox ownBox(own);
    EXPECT_TRUE(ownBox.isSliderEnabled(KxQCameraSliderBox::PAN_SLIDER));
    delete own;
    EXPECT_EQ(nullptr, ownBox.cameraData());
    EXPECT_TRUE(ownBox.isEnabled());
    for (int row : {0, 1, 2})
      EXPECT_FALSE(ownBox.isSliderEnabled(row)) << row;
    EXPECT_TRUE(ownBox.panEdit()->text().isEmpty());
  }
}

TEST_F(VideoControlsTest, ZoomWithoutRelativeMovesIsAbsolute)
{
  CameraRobot robot(without(fullCamera(), {"setCameraRel"}));
  ASSERT_TRUE(robot.connect());
  KxQCameraSliderBox box(robot.camera());
  box.getSlider(KxQCameraSliderBox::ZOOM_SLIDER)->setValue(40);
  ASSERT_TRUE(robot.sync());
  EXPECT_EQ((std::vector<Values>{{{0, 0, 1000}}}), robot.sent("camAbs"));
  EXPECT_EQ(0u, robot.count("camRel"));
}

TEST_F(VideoControlsTest, CameraBoxShowsTheValues)
{
  KxQCameraData *camera = new KxQCameraData(1, "cam", nullptr);
  camera->setPanTiltZoom(12.5, 3, -1.5);
  KxQCameraBox box(camera, nullptr, "box", Qt::WindowFlags(), Qt::Horizontal);
  EXPECT_FALSE(box.isEnabled()) << "until the camera is initialised";
  camera->setInitialized(true);
  ASSERT_TRUE(waitFor([&] { return box.isEnabled(); }));
  EXPECT_EQ(QString("12.5"), box.panEdit()->text());
  EXPECT_EQ(QString("3.0"), box.tiltEdit()->text());
  EXPECT_EQ(QString("-1.5"), box.zoomEdit()->text());
  delete camera;
  EXPECT_FALSE(box.isEnabled());
  EXPECT_TRUE(box.panEdit()->text().isEmpty());
}

// ---------------------------------------------------------------------------
// Tool bar, actions and the assembled controls
// ---------------------------------------------------------------------------

TEST_F(VideoControlsTest, ToolBarFollowsAndSetsTheCameraMode)
{
  CameraRobot robot;
  ASSERT_TRUE(robot.connect());
  KxQMiniToolBarVideo bar(1, "cam", Qt::Horizontal, nullptr, nullptr, false);
  KxQToolButton *goal = bar.button(KxQMiniToolBarVideo::GOAL_BUTTON);
  ASSERT_NE(nullptr, goal);
  for (int i = 0; i < KxQMiniToolBarVideo::BUTTON_COUNT; ++i)
    EXPECT_EQ(i != KxQMiniToolBarVideo::SETTINGS_BUTTON, bar.button(i) != nullptr) << i;
  EXPECT_TRUE(bar.isShowControlsChecked());

  // The robot's mode moves the button and sends nothing.
  robot.cameras.change("cam", [](Camera &c) { c.mode = "LookAtGoal"; });
  ASSERT_TRUE(waitFor([&] { return goal->isChecked(); }));
  ASSERT_TRUE(robot.sync());
  EXPECT_EQ(0u, robot.count("camSetMode"));

  auto modeSent = [&]
  {
    const fwtest::Bytes body = robot.cameras.received("camSetMode").back();
    fwtest::BodyReader r(body);
    return r.str();
  };
  goal->click();
  ASSERT_TRUE(robot.sync());
  ASSERT_EQ(1u, robot.count("camSetMode"));
  EXPECT_EQ("Position", modeSent());
  goal->click();
  ASSERT_TRUE(robot.sync());
  ASSERT_EQ(2u, robot.count("camSetMode"));
  EXPECT_EQ("LookAtGoal", modeSent());

  // Hidden buttons are kept under the camera's own group.
  bar.setButtonHiddenByUser(bar.indexOfButton(goal), true);
  bar.saveState();
  std::unique_ptr<QSettings> settings = kxqtest::settingsStore();
  EXPECT_EQ(QString("Goal"), settings->value("ToolBar/Cameracam/HiddenButtons").toString());
}

TEST_F(VideoControlsTest, ResetActionPerCamera)
{
  CameraRobot robot;
  ASSERT_TRUE(robot.connect());
  QObject owner;
  KxQActionsCamera actions(1, &owner, false);
  KxQAction *reset = actions.getResetCameraAction("cam");
  ASSERT_NE(nullptr, reset);
  EXPECT_EQ(reset, actions.getResetCameraAction("cam"));
  EXPECT_EQ(QString("&Reset Front"), reset->text());
  EXPECT_EQ(QString("&Reset other"), actions.getResetCameraAction("other")->text());
  reset->trigger();
  ASSERT_TRUE(waitFor([&] { return robot.count("camReset") == 1; }));

  KxQActionsCamera lonely(7, &owner, false);
  lonely.getResetCameraAction("cam")->trigger();
  EXPECT_EQ(1u, log.count("KxQActionsRobot::sendSimpleCommand(62) no commander for robot ID = 7"));
}

TEST_F(VideoControlsTest, PanelOpensWithVideoToolBarAndSliders)
{
  CameraRobot robot;
  ASSERT_TRUE(robot.connect());
  KxQMainWindowUserPrefs prefs(false);
  Panel panel(robot, &prefs);
  KxQVideoControls *controls = panel.controls.get();
  ASSERT_NE(nullptr, controls->getVideoWidget());
  ASSERT_NE(nullptr, controls->getControlsWidget());
  ASSERT_NE(nullptr, controls->sliderBox());
  EXPECT_EQ(nullptr, controls->cameraBox());
  EXPECT_TRUE(controls->sliderBox()->isEnabled());
  EXPECT_EQ(QString("Front: "), controls->titleLabel()->text());
  EXPECT_TRUE(controls->isControlsVisible());
  KxQVideoWindow *w = panel.window;
  EXPECT_TRUE(w->whatsThis().contains("Zoom in by pressing Shift-Up arrow"));
  EXPECT_TRUE(w->whatsThis().contains("Special Video Modes"));

  // A picture arrives once the panel is shown.
  ASSERT_TRUE(waitFor([&] { return robot.video()->hasImage() && !w->framePixmap().isNull(); }));
  flushEvents();
  keepPicture(&panel.top, "video_controls_on_top.png");

  // The show-controls button hides the sliders and says so.
  QSignalSpy visible(controls, SIGNAL(controlsVisibleChanged(QString, bool)));
  controls->getToolBar()->button(KxQMiniToolBarVideo::SHOW_CONTROLS_BUTTON)->click();
  EXPECT_FALSE(controls->isControlsVisible());
  ASSERT_EQ(1, visible.count());
  EXPECT_EQ(false, visible[0][1].toBool());

  // "Customize..." opens the tool bar's dialog, the same one each time.
  QAction *customize = controls->videoPopup()->actions().value(0);
  ASSERT_NE(nullptr, customize);
  EXPECT_EQ(QString("Customize..."), customize->text());
  controls->handleVideoPopupTriggered(customize);
  QDialog *dialog = controls->customizeDialog();
  ASSERT_NE(nullptr, dialog);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->windowTitle().endsWith(" - Customize Front Buttons"));
  flushEvents();
  keepPicture(dialog, "video_controls_customize.png");
  dialog->reject();
  controls->handleVideoPopupTriggered(customize);
  EXPECT_EQ(dialog, controls->customizeDialog());
  dialog->reject();

  // The context menu offers the layouts; "On Side" puts the tool bar at
  // the left, upright, and hides the title.
  controls->handleVideoPopupAboutToShow();
  QStringList entries;
  for (QAction *a : controls->buttonsPopup()->actions())
    entries << a->text();
  EXPECT_EQ(QStringList({"On Top", "On Side"}), entries);
  controls->handleVideoPopupAboutToShow();
  EXPECT_EQ(2, controls->buttonsPopup()->actions().size()) << "made anew each time";
  controls->handleButtonsPopupTriggered(controls->buttonsPopup()->actions().at(1));
  EXPECT_FALSE(prefs.isHorizontalCameraButtons());
  ASSERT_TRUE(
      waitFor([&] { return controls->buttonLayout() == KxQVideoControls::LAYOUT_ON_SIDE; }));
  EXPECT_EQ(Qt::Vertical, controls->getToolBar()->orientation());
  EXPECT_FALSE(controls->titleLabel()->isVisible());
  QGridLayout *grid = qobject_cast<QGridLayout *>(controls->getVideoWidget()->layout());
  ASSERT_NE(nullptr, grid);
  int row = -1, column = -1, rows = 0, columns = 0;
  grid->getItemPosition(grid->indexOf(controls->getToolBar()), &row, &column, &rows, &columns);
  EXPECT_EQ(0, row);
  EXPECT_EQ(0, column);
  flushEvents();
  keepPicture(&panel.top, "video_controls_on_side.png");
}

TEST_F(VideoControlsTest, CameraWithoutLimitsGetsTheValueBox)
{
  Camera cam = without(fullCamera(), {"getCameraInfo", "setCameraRel", "setCameraPct"});
  CameraRobot robot(cam);
  ASSERT_NE(nullptr, robot.link.connect());
  KxQCameraData *camera = robot.camera();
  ASSERT_NE(nullptr, camera);
  ASSERT_TRUE(waitFor([&] { return camera->isInitialized(); }));
  Panel panel(robot);
  EXPECT_EQ(nullptr, panel.controls->sliderBox());
  ASSERT_NE(nullptr, panel.controls->cameraBox());
  EXPECT_EQ(nullptr, panel.controls->mousePointHandler());
  // Ctrl+A still toggles the axes.
  QTest::keyClick(panel.window, Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(panel.window->isAxesShown());
}
