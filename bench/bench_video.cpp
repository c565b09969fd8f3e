// Camera pictures through the one network thread: 1, 4 and 10 cameras of a
// robot in a fixture process of its own, asked for every 100 ms ("getPicture",
// interval 100) or as soon as each arrives ("getPictureOptim", interval 100),
// pictures of 320x240 (about 8 KB) and 640x480 (about 30 KB, one packet),
// over UDP and TCP only, for 10 s each (FW_VIDEO_SECONDS overrides). A
// viewer on the GUI thread polls every camera every 10 ms and decodes each
// new picture with QImageReader. Recorded per run: pictures received and
// decoded per camera and second (against the 10 asked for by the interval),
// decode time p50/p95, request-to-picture latency p50/p95 and the client's
// CPU share; per camera, the rates on a line of their own.
// BM_VideoWindows: two cameras of 640x480 pictures asked for every 100 ms
// (10 a second), each shown in a video window on the offscreen platform,
// for 60 s (FW_VIDEO_SECONDS overrides); per window the pictures decoded
// and painted per second, the decode time p50/p95 (copy, decode and
// conversion of one frame) and the GUI thread's busy share (its CPU time
// over the wall time), with the longest GUI stall.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "fwtesting/qt/KxQStallMonitor.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQClient/KxQClientBaseManager.h"
#include "KxQClient/KxQClientRobotUserPrefs.h"
#include "KxQClient/KxQClientVideoProducer.h"
#include "KxQGui/KxQVideoWindow.h"
#include "KxQRobot/KxQCameraCollectionData.h"
#include "KxQRobot/KxQVideoData.h"

#include "base/KxFunctor.h"
#include "base/KxLog.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <sstream>
#include <time.h>
#include <string>
#include <vector>

namespace
{
typedef std::chrono::steady_clock Clock;
const int INTERVAL_MS = 100;
const int POLL_MS = 10;

/// One camera: its producer and pictures, and what the network thread saw.
struct Camera
{
  Camera(const QString &cameraName, KxQCameraCollectionData *cameras, KxClientBase *client)
      : name(cameraName), request((cameraName + "Picture").toStdString()),
        producer(new KxQClientVideoProducer(cameraName, cameras, client)),
        video(new KxQVideoData(1, cameraName, producer.get())),
        arrivalFunctor(this, &Camera::arrived), cycleFunctor(this, &Camera::cycled)
  {
  }

  /// After the producer's cycle: a request it just sent.
  void cycled()
  {
    const int now = producer->outstandingRequests();
    std::lock_guard<std::mutex> lock(mutex);
    if (isRecording && now > outstanding)
      sent.push_back(Clock::now());
    outstanding = now;
  }

  /// After the producer's handler: a picture arrived.
  void arrived(KxNetPacket *)
  {
    const Clock::time_point at = Clock::now();
    std::lock_guard<std::mutex> lock(mutex);
    outstanding = producer->outstandingRequests();
    if (!isRecording)
      return;
    ++received;
    if (!sent.empty())
    {
      latencies.push_back(std::chrono::duration<double, std::milli>(at - sent.front()).count());
      sent.pop_front();
    }
  }

  /// GUI thread: decodes a new picture.
  void poll()
  {
    if (!video->isFrameReady() || video->getWidth() < 1 || video->getHeight() < 1)
      return;
    QElapsedTimer timer;
    timer.start();
    video->lockForRead();
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(video->getData()),
                                               video->getLength());
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, video->getFormat());
    const QImage image = reader.read();
    video->unlockForRead();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    std::lock_guard<std::mutex> lock(mutex);
    if (!isRecording)
      return;
    if (image.isNull())
      ++failed;
    else
    {
      ++decoded;
      decodeTimes.push_back(ms);
    }
  }

  QString name;
  std::string request;
  std::unique_ptr<KxQClientVideoProducer> producer;
  std::unique_ptr<KxQVideoData> video;
  KxFunctor1C<Camera, KxNetPacket *> arrivalFunctor;
  KxFunctorC<Camera> cycleFunctor;
  std::mutex mutex;
  bool isRecording = false;
  int outstanding = 0;
  std::deque<Clock::time_point> sent;
  long received = 0;
  long decoded = 0;
  long failed = 0;
  std::vector<double> latencies;
  std::vector<double> decodeTimes;
};

void runVideo(benchmark::State &state)
{
  const int cameraCount = int(state.range(0));
  const bool isOptim = state.range(1) != 0;
  const bool isLarge = state.range(2) != 0;
  const bool isTcpOnly = state.range(3) != 0;
  const char *secondsText = std::getenv("FW_VIDEO_SECONDS");
  const int seconds = secondsText != nullptr ? std::max(1, std::atoi(secondsText)) : 10;
  const char *command = isOptim ? "getPictureOptim" : "getPicture";
  const int width = isLarge ? 640 : 320;
  const int height = isLarge ? 480 : 240;

  KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false, nullptr);
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
  kxqtest::resetEnv();

  fwbench::FixtureProcess fixture;
  if (!fixture.start("fw_camera_fixture",
                     {std::to_string(cameraCount), command, std::to_string(width),
                      std::to_string(height), isTcpOnly ? "tcp" : "udp"}))
  {
    state.SkipWithError("the camera fixture did not start");
    return;
  }
  std::istringstream portLine(fixture.readLine());
  std::string tag;
  int port = 0;
  if (!(portLine >> tag >> port) || tag != "PORT")
  {
    state.SkipWithError("the camera fixture gave no port");
    return;
  }

  KxClientBase client;
  client.setRobotName("R1");
  if (!client.blockingConnect("127.0.0.1", port, false, "operator", "secret"))
  {
    state.SkipWithError("the robot did not accept the login");
    return;
  }
  KxQClientRobotUserPrefs *prefs = KxQClientRobotUserPrefs::getIt();
  KxQCameraCollectionData cameras(1, nullptr);
  std::vector<std::unique_ptr<Camera>> list;
  for (int i = 1; i <= cameraCount; ++i)
  {
    const QString name = QString("cam%1").arg(i);
    prefs->setRequestInterval(name + "_VideoData", INTERVAL_MS);
    cameras.addCamera(name, "PTZ4", "", "");
    cameras.addCommand(name, command, name + "Picture", INTERVAL_MS);
    list.emplace_back(new Camera(name, &cameras, &client));
  }
  KxQClientBaseManager *manager = KxQClientBaseManager::getIt();
  manager->addClientBase(1, &client);
  for (auto &camera : list)
  {
    camera->producer->startProduction(camera->video.get());
    client.addHandler(camera->request.c_str(), &camera->arrivalFunctor);
    client.addCycleCallback(&camera->cycleFunctor);
  }

  QTimer viewer;
  QObject::connect(&viewer, &QTimer::timeout,
                   [&]
                   {
                     for (auto &camera : list)
                       camera->poll();
                   });
  viewer.start(POLL_MS);
  // Warm up: every camera has shown a picture.
  QElapsedTimer warmUp;
  warmUp.start();
  auto isShowing = [&]
  {
    for (auto &camera : list)
      if (!camera->video->hasImage())
        return false;
    return true;
  };
  while (!isShowing() && warmUp.elapsed() < 30000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

  for (auto _ : state)
  {
    for (auto &camera : list)
    {
      std::lock_guard<std::mutex> lock(camera->mutex);
      camera->isRecording = true;
    }
    const double cpuStart = fwbench::cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < seconds * 1000LL)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double elapsed = double(wall.elapsed()) / 1000.0;
    state.counters["cpu_share_pct"] = 100.0 * (fwbench::cpuSeconds() - cpuStart) / elapsed;
    std::vector<double> latencies;
    std::vector<double> decodeTimes;
    double received = 0;
    double decoded = 0;
    long failed = 0;
    std::printf("\n%d x %s %dx%d %s, %d s:\n", cameraCount, command, width, height,
                isTcpOnly ? "TCP only" : "UDP", seconds);
    for (auto &camera : list)
    {
      std::lock_guard<std::mutex> lock(camera->mutex);
      camera->isRecording = false;
      std::printf("  %-6s received %5.2f/s  decoded %5.2f/s of %d asked\n",
                  camera->name.toUtf8().constData(), double(camera->received) / elapsed,
                  double(camera->decoded) / elapsed, 1000 / INTERVAL_MS);
      received += double(camera->received) / elapsed;
      decoded += double(camera->decoded) / elapsed;
      failed += camera->failed;
      latencies.insert(latencies.end(), camera->latencies.begin(), camera->latencies.end());
      decodeTimes.insert(decodeTimes.end(), camera->decodeTimes.begin(), camera->decodeTimes.end());
    }
    state.counters["received_fps_per_camera"] = received / cameraCount;
    state.counters["decoded_fps_per_camera"] = decoded / cameraCount;
    state.counters["decode_failed"] = double(failed);
    state.counters["decode_p50_ms"] = fwbench::percentile(decodeTimes, 0.5);
    state.counters["decode_p95_ms"] = fwbench::percentile(decodeTimes, 0.95);
    state.counters["latency_p50_ms"] = fwbench::percentile(latencies, 0.5);
    state.counters["latency_p95_ms"] = fwbench::percentile(latencies, 0.95);
  }
  viewer.stop();
  manager->remClientBase(&client);
  for (auto &camera : list)
  {
    client.remCycleCallback(&camera->cycleFunctor);
    client.remHandler(camera->request.c_str(), &camera->arrivalFunctor);
    camera->producer->stopProduction();
  }
  for (const std::string &line : fixture.stop())
  {
    std::istringstream words(line);
    std::string request;
    long answered = 0;
    long bytes = 0;
    if (words >> tag >> request >> answered >> bytes && tag == "SENT" && answered > 0)
      state.counters["picture_bytes"] = double(bytes) / double(answered);
  }
  list.clear();
  kxqtest::resetEnv();
}

void BM_Video(benchmark::State &state)
{
  runVideo(state);
}

/// A video window that counts and times what it does.
class CountingWindow : public KxQVideoWindow
{
public:
  CountingWindow(KxQVideoData *video)
      : KxQVideoWindow(video, nullptr, nullptr, Qt::WindowFlags(), KxQVideoWindow::SIZE_640_480)
  {
  }

  bool isRecording = false;
  long decoded = 0;
  long painted = 0;
  std::vector<double> decodeTimes;

protected:
  void refreshVideoData() override
  {
    const bool isNew = videoData() != nullptr && videoData()->isFrameReady();
    const qint64 before = framePixmap().cacheKey();
    QElapsedTimer timer;
    timer.start();
    KxQVideoWindow::refreshVideoData();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (isRecording && isNew && framePixmap().cacheKey() != before)
    {
      ++decoded;
      decodeTimes.push_back(ms);
    }
  }
  void paintEvent(QPaintEvent *event) override
  {
    KxQVideoWindow::paintEvent(event);
    if (isRecording && videoData() != nullptr && videoData()->hasImage())
      ++painted;
  }
};

double threadCpuSeconds()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BM_VideoWindows(benchmark::State &state)
{
  const int cameraCount = 2;
  const char *secondsText = std::getenv("FW_VIDEO_SECONDS");
  const int seconds = secondsText != nullptr ? std::max(1, std::atoi(secondsText)) : 60;
  KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false, nullptr);
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
  kxqtest::resetEnv();

  fwbench::FixtureProcess fixture;
  if (!fixture.start("fw_camera_fixture",
                     {std::to_string(cameraCount), "getPicture", "640", "480", "udp"}))
  {
    state.SkipWithError("the camera fixture did not start");
    return;
  }
  std::istringstream portLine(fixture.readLine());
  std::string tag;
  int port = 0;
  if (!(portLine >> tag >> port) || tag != "PORT")
  {
    state.SkipWithError("the camera fixture gave no port");
    return;
  }
  KxClientBase client;
  client.setRobotName("R1");
  if (!client.blockingConnect("127.0.0.1", port, false, "operator", "secret"))
  {
    state.SkipWithError("the robot did not accept the login");
    return;
  }
  KxQClientRobotUserPrefs *prefs = KxQClientRobotUserPrefs::getIt();
  KxQCameraCollectionData cameras(1, nullptr);
  std::vector<std::unique_ptr<Camera>> list;
  for (int i = 1; i <= cameraCount; ++i)
  {
    const QString name = QString("cam%1").arg(i);
    prefs->setRequestInterval(name + "_VideoData", INTERVAL_MS);
    cameras.addCamera(name, "PTZ4", "", "");
    cameras.addCommand(name, "getPicture", name + "Picture", INTERVAL_MS);
    list.emplace_back(new Camera(name, &cameras, &client));
  }
  KxQClientBaseManager *manager = KxQClientBaseManager::getIt();
  manager->addClientBase(1, &client);
  std::vector<std::unique_ptr<CountingWindow>> windows;
  for (auto &camera : list)
  {
    camera->producer->startProduction(camera->video.get());
    client.addHandler(camera->request.c_str(), &camera->arrivalFunctor);
    windows.emplace_back(new CountingWindow(camera->video.get()));
    windows.back()->show();
  }
  QElapsedTimer warmUp;
  warmUp.start();
  auto isShowing = [&]
  {
    for (auto &window : windows)
      if (window->framePixmap().isNull() || !window->videoData()->hasImage())
        return false;
    return true;
  };
  while (!isShowing() && warmUp.elapsed() < 30000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

  for (auto _ : state)
  {
    for (auto &window : windows)
      window->isRecording = true;
    for (auto &camera : list)
    {
      std::lock_guard<std::mutex> lock(camera->mutex);
      camera->isRecording = true;
    }
    kxqtest::StallMonitor stalls;
    stalls.start();
    const double cpuStart = fwbench::cpuSeconds();
    const double guiStart = threadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < seconds * 1000LL)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double elapsed = double(wall.elapsed()) / 1000.0;
    stalls.stop();
    state.counters["gui_busy_pct"] = 100.0 * (threadCpuSeconds() - guiStart) / elapsed;
    state.counters["cpu_share_pct"] = 100.0 * (fwbench::cpuSeconds() - cpuStart) / elapsed;
    std::printf("\n%d video windows, 640x480 pictures asked every %d ms, %d s:\n", cameraCount,
                INTERVAL_MS, seconds);
    std::vector<double> decodeTimes;
    double decoded = 0;
    double painted = 0;
    for (size_t i = 0; i < windows.size(); ++i)
    {
      CountingWindow &w = *windows[i];
      w.isRecording = false;
      long received = 0;
      {
        std::lock_guard<std::mutex> lock(list[i]->mutex);
        list[i]->isRecording = false;
        received = list[i]->received;
      }
      std::printf("  window %zu  received %5.2f/s\n", i + 1, double(received) / elapsed);
      std::printf(
          "  window %zu  decoded %5.2f/s  painted %5.2f/s  decode p50 %.2f ms p95 %.2f ms\n", i + 1,
          double(w.decoded) / elapsed, double(w.painted) / elapsed,
          fwbench::percentile(w.decodeTimes, 0.5), fwbench::percentile(w.decodeTimes, 0.95));
      decoded += double(w.decoded) / elapsed;
      painted += double(w.painted) / elapsed;
      decodeTimes.insert(decodeTimes.end(), w.decodeTimes.begin(), w.decodeTimes.end());
    }
    stalls.print("  video windows");
    state.counters["decoded_fps_per_window"] = decoded / cameraCount;
    state.counters["painted_fps_per_window"] = painted / cameraCount;
    state.counters["decode_p50_ms"] = fwbench::percentile(decodeTimes, 0.5);
    state.counters["decode_p95_ms"] = fwbench::percentile(decodeTimes, 0.95);
    state.counters["longest_stall_ms"] = stalls.longestGapMs();
  }
  windows.clear();
  manager->remClientBase(&client);
  for (auto &camera : list)
  {
    client.remHandler(camera->request.c_str(), &camera->arrivalFunctor);
    camera->producer->stopProduction();
  }
  fixture.stop();
  list.clear();
  kxqtest::resetEnv();
}
} // namespace

// cameras, getPictureOptim, 640x480, TCP only
BENCHMARK(BM_Video)
    ->ArgsProduct({{1, 4, 10}, {0, 1}, {0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

BENCHMARK(BM_VideoWindows)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char **argv)
{
  // The settings of the run stay in a private directory of their own.
  return fwbench::runWidgetBenchmarks(argc, argv,
                                      []
                                      {
                                        std::string home = "/tmp/fw_bench_videoXXXXXX";
                                        if (mkdtemp(&home[0]) != nullptr)
                                        {
                                          setenv("HOME", home.c_str(), 1);
                                          setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
                                        }
                                      });
}
