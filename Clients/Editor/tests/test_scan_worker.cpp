// The scan engine worker on its own: no Qt, a generated log.

#include "FWEScan/ScanforgeWrapper.h"

#include "base/KxUtil.h"
#include "fwtesting/TestUtil.h"

#include "fwtesting/scan/ScanLogGen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
using fwtest::TempDir;

// Records the callbacks in the order they come.
struct Recorder
{
  std::mutex mutex;
  std::vector<std::string> events;
  std::atomic<int> redraws{0};
  std::atomic<int> lastScanCount{0};
  std::atomic<bool> slow{false};

  void add(const std::string &e)
  {
    std::lock_guard<std::mutex> g(mutex);
    events.push_back(e);
  }
  std::vector<std::string> get()
  {
    std::lock_guard<std::mutex> g(mutex);
    return events;
  }
  bool has(const std::string &e)
  {
    std::lock_guard<std::mutex> g(mutex);
    for (const auto &x : events)
      if (x == e)
        return true;
    return false;
  }
  void openOk() { add("open"); }
  void openFail() { add("openFailed"); }
  void processed() { add("processed"); }
  void registered() { add("registered"); }
  void cleaned() { add("cleaned"); }
  void saveOk(const char *, int format) { add("saved" + std::to_string(format)); }
  void saveFail(int format) { add("saveFailed" + std::to_string(format)); }
  void redraw(ScanforgeRedrawObject *r)
  {
    ++redraws;
    lastScanCount = r->myNumScans;
    if (slow)
      KxUtil::sleepMilliseconds(20);
  }
};

// Installs the recorder's functors for one test and removes them after.
struct Hooks
{
  explicit Hooks(Recorder &r)
      : open(r, &Recorder::openOk), openFail(r, &Recorder::openFail),
        processed(r, &Recorder::processed), registered(r, &Recorder::registered),
        cleaned(r, &Recorder::cleaned), redraw(r, &Recorder::redraw)
  {
    for (int f = 0; f < 4; ++f)
    {
      // Formats as the controller numbers them: map 2, DXF 5, world 3, c2d 1.
      static const int formats[4] = {2, 5, 3, 1};
      ok[f] = KxFunctor2C<Recorder, const char *, int>(r, &Recorder::saveOk, "", formats[f]);
      fail[f] = KxFunctor1C<Recorder, int>(r, &Recorder::saveFail, formats[f]);
    }
    ScanforgeWrapper::setOpenSuccessCallback(&open);
    ScanforgeWrapper::setOpenFailureCallback(&openFail);
    ScanforgeWrapper::setScansProcessedCallback(&processed);
    ScanforgeWrapper::setRegisteredCallback(&registered);
    ScanforgeWrapper::setCleanedCallback(&cleaned);
    ScanforgeWrapper::setSaveMapSuccessCallback(&ok[0]);
    ScanforgeWrapper::setSaveMapFailureCallback(&fail[0]);
    ScanforgeWrapper::setSaveDxfSuccessCallback(&ok[1]);
    ScanforgeWrapper::setSaveDxfFailureCallback(&fail[1]);
    ScanforgeWrapper::setSaveWorldSuccessCallback(&ok[2]);
    ScanforgeWrapper::setSaveWorldFailureCallback(&fail[2]);
    ScanforgeWrapper::setSaveC2dSuccessCallback(&ok[3]);
    ScanforgeWrapper::setSaveC2dFailureCallback(&fail[3]);
    ScanforgeWrapper::setRedrawCallback(&redraw);
  }
  ~Hooks()
  {
    ScanforgeWrapper::setOpenSuccessCallback(nullptr);
    ScanforgeWrapper::setOpenFailureCallback(nullptr);
    ScanforgeWrapper::setScansProcessedCallback(nullptr);
    ScanforgeWrapper::setRegisteredCallback(nullptr);
    ScanforgeWrapper::setCleanedCallback(nullptr);
    ScanforgeWrapper::setSaveMapSuccessCallback(nullptr);
    ScanforgeWrapper::setSaveMapFailureCallback(nullptr);
    ScanforgeWrapper::setSaveDxfSuccessCallback(nullptr);
    ScanforgeWrapper::setSaveDxfFailureCallback(nullptr);
    ScanforgeWrapper::setSaveWorldSuccessCallback(nullptr);
    ScanforgeWrapper::setSaveWorldFailureCallback(nullptr);
    ScanforgeWrapper::setSaveC2dSuccessCallback(nullptr);
    ScanforgeWrapper::setSaveC2dFailureCallback(nullptr);
    ScanforgeWrapper::setRedrawCallback(nullptr);
  }
  KxFunctorC<Recorder> open, openFail, processed, registered, cleaned;
  KxFunctor1C<Recorder, ScanforgeRedrawObject *> redraw;
  KxFunctor2C<Recorder, const char *, int> ok[4];
  KxFunctor1C<Recorder, int> fail[4];
};

std::unique_ptr<ScanforgeWrapper> makeWorker(bool raw, int gridSize = 100)
{
  return std::make_unique<ScanforgeWrapper>(true, 0.8, 16000, 20, 20, 2, 1, false, 0.3, 0, gridSize,
                                            raw, 0, false, true, true, 1000, true, 90, true, true,
                                            false, false);
}

std::string writeLog(const TempDir &dir, int scans)
{
  return dir.write("run.2d", scantest::corridorLoop(scans).text);
}

TEST(ScanWorker, MakesMapCleansAndSavesEveryFormatInOrder)
{
  TempDir dir;
  std::string log = writeLog(dir, 200);
  Recorder rec;
  Hooks hooks(rec);
  auto worker = makeWorker(false);

  ASSERT_TRUE(worker->makeMap(log.c_str()));
  EXPECT_FALSE(worker->makeMap(log.c_str())) << "a second request while busy";
  ASSERT_TRUE(fwtest::waitFor([&] { return rec.has("registered"); }, 120000));
  EXPECT_EQ(rec.get(), (std::vector<std::string>{"open", "processed", "registered"}));
  EXPECT_GT(rec.redraws.load(), 200) << "one redraw per engine step at least";
  EXPECT_EQ(ScanforgeWrapper::getNumScans(), 200);

  ASSERT_TRUE(worker->clean(-1, -1));
  ASSERT_TRUE(fwtest::waitFor([&] { return rec.has("cleaned"); }, 60000));

  const struct
  {
    const char *name;
    int format;
  } saves[] = {{"out.map", 2}, {"out.dxf", 5}, {"out.world", 3}, {"out.c2d", 1}};
  for (const auto &s : saves)
  {
    std::string path = dir.file(s.name);
    bool accepted = false;
    switch (s.format)
    {
    case 2:
      accepted = worker->saveMap(path.c_str());
      break;
    case 5:
      accepted = worker->saveDxf(path.c_str(), 1000);
      break;
    case 3:
      accepted = worker->saveWorld(path.c_str());
      break;
    case 1:
      accepted = worker->saveC2d(path.c_str());
      break;
    }
    ASSERT_TRUE(accepted) << s.name;
    std::string done = "saved" + std::to_string(s.format);
    ASSERT_TRUE(fwtest::waitFor(
        [&] { return rec.has(done) || rec.has("saveFailed" + std::to_string(s.format)); }, 60000));
    EXPECT_TRUE(rec.has(done)) << s.name;
    EXPECT_GT(std::filesystem::file_size(path), 0u) << s.name;
  }
}

TEST(ScanWorker, SaveIntoMissingFolderFailsThroughItsCallback)
{
  TempDir dir;
  std::string log = writeLog(dir, 30);
  Recorder rec;
  Hooks hooks(rec);
  auto worker = makeWorker(false);
  ASSERT_TRUE(worker->makeMap(log.c_str()));
  ASSERT_TRUE(fwtest::waitFor([&] { return rec.has("registered"); }, 60000));
  std::string bad = dir.file("no/such/dir/out.map");
  ASSERT_TRUE(worker->saveMap(bad.c_str()));
  ASSERT_TRUE(fwtest::waitFor([&] { return rec.has("saveFailed2"); }, 30000));
  EXPECT_FALSE(rec.has("saved2"));
  EXPECT_FALSE(ScanforgeWrapper::isBusy());
}

TEST(ScanWorker, MissingLogReportsOpenFailure)
{
  TempDir dir;
  Recorder rec;
  Hooks hooks(rec);
  auto worker = makeWorker(false);
  std::string missing = dir.file("missing.2d");
  ASSERT_TRUE(worker->makeMap(missing.c_str()));
  ASSERT_TRUE(fwtest::waitFor([&] { return rec.has("openFailed"); }, 30000));
  EXPECT_FALSE(rec.has("registered"));
  EXPECT_FALSE(ScanforgeWrapper::isBusy());
}

TEST(ScanWorker, RawScansAreReadButRefuseCorrectedDxfAndWorld)
{
  TempDir dir;
  std::string log = writeLog(dir, 40);
  Recorder rec;
  Hooks hooks(rec);
  auto worker = makeWorker(true);
  ASSERT_TRUE(worker->makeMap(log.c_str()));
  ASSERT_TRUE(fwtest::waitFor([&] { return rec.has("registered"); }, 60000));
  EXPECT_EQ(ScanforgeWrapper::getNumScans(), 40);
  std::string out = dir.file("raw.out");
  EXPECT_FALSE(worker->saveC2d(out.c_str()));
  EXPECT_FALSE(worker->saveDxf(out.c_str(), 1000));
  EXPECT_FALSE(worker->saveWorld(out.c_str()));
  ASSERT_TRUE(worker->clean(-1, 200));
  ASSERT_TRUE(fwtest::waitFor([&] { return rec.has("cleaned"); }, 60000));
}

TEST(ScanWorker, StopWhileAddingEndsCleanlyAndNextWorkerStartsFresh)
{
  TempDir dir;
  std::string log = writeLog(dir, 400);
  Recorder rec;
  Hooks hooks(rec);
  rec.slow = true; // keeps the worker adding scans while it is stopped
  {
    auto worker = makeWorker(false);
    ASSERT_TRUE(worker->makeMap(log.c_str()));
    ASSERT_TRUE(fwtest::waitFor([&] { return rec.lastScanCount.load() >= 5; }, 60000));
    // Deleting stops and joins the thread mid-log.
  }
  EXPECT_FALSE(rec.has("registered"));
  EXPECT_FALSE(rec.has("processed"));
  rec.slow = false;
  ScanforgeWrapper::resetEngine();
  EXPECT_EQ(ScanforgeWrapper::getNumScans(), 0);
  EXPECT_FALSE(ScanforgeWrapper::isBusy());

  auto next = makeWorker(false);
  std::string small = writeLog(dir, 30);
  ASSERT_TRUE(next->makeMap(small.c_str()));
  ASSERT_TRUE(fwtest::waitFor([&] { return rec.has("registered"); }, 60000));
  EXPECT_EQ(ScanforgeWrapper::getNumScans(), 30);
}
// The worker's pause points: counted, and one of them held until the test
// lets the work go on.
struct PauseGate
{
  std::mutex mutex;
  std::condition_variable changed;
  int calls = 0;
  int callsWhenAdded = -1;
  int holdAt = -1;
  bool isHeld = false;
  bool isReleased = false;

  void point()
  {
    std::unique_lock<std::mutex> g(mutex);
    if (++calls != holdAt)
      return;
    isHeld = true;
    changed.notify_all();
    changed.wait(g, [this] { return isReleased; });
    isHeld = false;
  }
  int count()
  {
    std::lock_guard<std::mutex> g(mutex);
    return calls;
  }
};

std::string readBytes(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// One make-map run through the worker with the gate at its pause points;
// the corrected log it saves.
std::string correctedLogOf(const TempDir &dir, const std::string &log, PauseGate &gate,
                           const std::string &name)
{
  Recorder rec;
  Hooks hooks(rec);
  KxFunctorC<PauseGate> pausePoint(gate, &PauseGate::point);
  ScanforgeWrapper::setPausePointCallback(&pausePoint);
  // The pause points asked until the scans are added.
  struct Added
  {
    Recorder *rec;
    PauseGate *gate;
    void call()
    {
      {
        std::lock_guard<std::mutex> g(gate->mutex);
        gate->callsWhenAdded = gate->calls;
      }
      rec->processed();
    }
  } added{&rec, &gate};
  KxFunctorC<Added> addedCall(added, &Added::call);
  ScanforgeWrapper::setScansProcessedCallback(&addedCall);
  std::string bytes;
  {
    ScanforgeWrapper::resetEngine();
    auto worker = makeWorker(false);
    EXPECT_TRUE(worker->makeMap(log.c_str()));
    if (gate.holdAt > 0)
    {
      std::unique_lock<std::mutex> g(gate.mutex);
      EXPECT_TRUE(gate.changed.wait_for(g, std::chrono::minutes(3), [&] { return gate.isHeld; }));
      // Held inside the work: its step has not ended.
      EXPECT_FALSE(rec.has("registered"));
      gate.isReleased = true;
      gate.changed.notify_all();
    }
    EXPECT_TRUE(fwtest::waitFor([&] { return rec.has("registered"); }, 180000));
    const std::string path = dir.file(name);
    EXPECT_TRUE(worker->saveC2d(path.c_str()));
    EXPECT_TRUE(
        fwtest::waitFor([&] { return rec.has("saved1") || rec.has("saveFailed1"); }, 60000));
    bytes = readBytes(path);
  }
  ScanforgeWrapper::setPausePointCallback(nullptr);
  return bytes;
}

TEST(ScanWorker, APauseHeldBetweenPiecesOfTheWorkLeavesTheCorrectedLogAsAnUnheldRun)
{
  TempDir dir;
  const std::string log = dir.write("revisited.2d", scantest::revisitedBuilding(240, 3).text);
  PauseGate free;
  const std::string plain = correctedLogOf(dir, log, free, "plain.c2d");
  ASSERT_FALSE(plain.empty());
  ASSERT_GT(free.callsWhenAdded, 0) << "pause points while the scans are added";
  ASSERT_GT(free.calls, free.callsWhenAdded) << "and while they are registered";

  // Held once while adding and once in the final registration.
  for (int holdAt : {free.callsWhenAdded / 2, (free.callsWhenAdded + free.calls) / 2 + 1})
  {
    SCOPED_TRACE(holdAt);
    PauseGate gate;
    gate.holdAt = holdAt;
    const std::string held = correctedLogOf(dir, log, gate, "held.c2d");
    EXPECT_GE(gate.count(), holdAt) << "the hold was reached";
    EXPECT_EQ(gate.count(), free.calls);
    EXPECT_TRUE(held == plain) << "a held run ends as an unheld one";
  }
}
} // namespace
