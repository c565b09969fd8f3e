// The ThreadSanitizer set-up itself (built in that build only): the shim
// that shows the tool Qt's hand-overs, and the suppressions, must not hide
// a race in the project's own code. Each planted race runs in a child
// process of this program, which must report it; each control, the same
// hand-over done right, must report nothing.

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRunnable>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QThreadStorage>
#include <QWaitCondition>

#include "KxQCore/KxQRankedMutex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>

namespace
{
// Each planted access is a function of its own, named in the report.
__attribute__((noinline)) void plantedGuiWrite(int *value)
{
  *value += 1;
}
__attribute__((noinline)) void plantedPoolWrite(int *value)
{
  *value += 2;
}
__attribute__((noinline)) void plantedSettingsWriterWrite(int *value)
{
  *value += 3;
}
__attribute__((noinline)) void plantedDirectCallWrite(int *value)
{
  *value += 4;
}
__attribute__((noinline)) void plantedOtherThreadWrite(int *value)
{
  *value += 5;
}
__attribute__((noinline)) void plantedStorageDestructorWrite(int *value)
{
  *value += 6;
}
__attribute__((noinline)) int plantedFinishedHandlerRead(const int *value)
{
  return *value;
}
__attribute__((noinline)) void plantedFinishedHandlerWrite(int *value)
{
  *value += 7;
}
/// The tool's stacks lose the frame that calls into Qt (not instrumented):
/// Qt is called one level down, so that the planted function shows.
__attribute__((noinline)) void destroyWaitCondition(QWaitCondition *condition)
{
  delete condition;
}
__attribute__((noinline)) void plantedWaitConditionDestroy(QWaitCondition *condition)
{
  destroyWaitCondition(condition);
}
/// Takes the lock and returns with it held: the report must name this
/// function, which is on no stack when the loop is entered.
__attribute__((noinline)) void plantedLockTaker(KxQRankedMutex *mutex)
{
  mutex->lock();
}

/// Waits on another thread's flag without a hand-over the tool would see.
/// The flag lies apart from the planted value (UnseenFlag): the tool keeps
/// a few accesses for every 8 bytes, and the waiting thread's many reads of
/// a flag beside the value pushed the other thread's write out (5 of 12
/// runs on a starved core).
struct UnseenFlag
{
  alignas(64) std::atomic<bool> flag{false};
};

void waitUnseen(const std::atomic<bool> &flag)
{
  while (!flag.load(std::memory_order_relaxed))
    std::this_thread::yield();
}

int readSettings(const QString &path)
{
  QSettings settings(path, QSettings::IniFormat);
  return settings.value(QStringLiteral("planted/value")).toInt();
}

/// A function handed to the thread pool and the GUI thread write one value.
void poolRace(bool isTold)
{
  int value = 0;
  QThreadPool::globalInstance()->start([&value] { plantedPoolWrite(&value); });
  if (isTold)
    QThreadPool::globalInstance()->waitForDone();
  plantedGuiWrite(&value);
  QThreadPool::globalInstance()->waitForDone();
}

/// A runnable of the program's own handed to the thread pool (a raw one
/// with start, one made by QRunnable::create with tryStart) and the GUI
/// thread write one value; told, the GUI thread waits for the pool first.
/// A function handed over before leaves a thread of the pool waiting, which
/// runs the runnable, as in the application.
class PlantedRunnable : public QRunnable
{
public:
  explicit PlantedRunnable(int *value) : myValue(value) {}
  void run() override { plantedPoolWrite(myValue); }

private:
  int *myValue;
};

void runnableRace(bool isTryStart, bool isTold)
{
  int value = 0;
  QThreadPool *pool = QThreadPool::globalInstance();
  pool->start([] {});
  // Its thread then waits for the next job (waitForDone would end it).
  while (pool->activeThreadCount() > 0)
    std::this_thread::yield();
  if (isTryStart)
  {
    QRunnable *job = QRunnable::create([&value] { plantedPoolWrite(&value); });
    // The pool's thread waits for a job: it takes this one.
    ASSERT_TRUE(pool->tryStart(job));
  }
  else
    pool->start(new PlantedRunnable(&value));
  if (isTold)
    pool->waitForDone();
  plantedGuiWrite(&value);
  pool->waitForDone();
}

/// A runnable of the program's own that ends once its gate opens.
class GatedRunnable : public QRunnable
{
public:
  explicit GatedRunnable(const std::atomic<bool> &gate) : myGate(gate) {}
  void run() override { waitUnseen(myGate); }

private:
  const std::atomic<bool> &myGate;
};

/// A runnable on one pool and the GUI thread write one value, while the GUI
/// thread starts a runnable on another pool, or (isWaitForOther) waits for
/// the other pool only, whose runnable ends after the first: neither orders
/// the writes. Told, the GUI thread waits for the first pool.
void otherPoolRace(bool isWaitForOther, bool isTold)
{
  int value = 0;
  QThreadPool pool;
  QThreadPool other;
  UnseenFlag opened;
  std::atomic<bool> &gate = opened.flag;
  if (isWaitForOther)
    other.start(new GatedRunnable(gate));
  pool.start(new PlantedRunnable(&value));
  // The runnable has run and its thread waits for the next, unseen.
  while (pool.activeThreadCount() > 0)
    std::this_thread::yield();
  if (isTold)
    pool.waitForDone();
  gate.store(true, std::memory_order_relaxed);
  if (isWaitForOther)
    other.waitForDone();
  else
    other.start(new GatedRunnable(gate));
  plantedGuiWrite(&value);
  pool.waitForDone();
  other.waitForDone();
}

/// A wait condition of the program's own, woken on another thread and
/// destroyed on the GUI thread; told, after the join.
void waitConditionRace(bool isTold)
{
  auto *condition = new QWaitCondition;
  UnseenFlag woken;
  std::atomic<bool> &isWoken = woken.flag;
  std::thread waker(
      [&]
      {
        condition->wakeAll();
        isWoken.store(true, std::memory_order_relaxed);
      });
  if (isTold)
    waker.join();
  else
    waitUnseen(isWoken);
  plantedWaitConditionDestroy(condition);
  if (!isTold)
    waker.join();
}

/// Raises its flag as its thread goes, after Qt's code of the thread's end.
struct ExitFlag
{
  std::atomic<bool> *flag = nullptr;
  ~ExitFlag()
  {
    if (flag != nullptr)
      flag->store(true, std::memory_order_relaxed);
  }
};
thread_local ExitFlag tlsExitFlag;

/// Told: a QThread of Qt's own class, seen ended and deleted once its OS
/// thread has gone: Qt woke the QThread's private wait condition after the
/// end the program sees, and its deletion does not wait for a wake.
void qtThreadEnd()
{
  auto *thread = new QThread;
  // Raised after the end told to the tool: kept for the child's life, so
  // that nothing but the flag's loads meets it here.
  static UnseenFlag exited;
  std::atomic<bool> &isExited = exited.flag;
  QObject::connect(
      thread, &QThread::started, thread, [&isExited] { tlsExitFlag.flag = &isExited; },
      Qt::DirectConnection);
  thread->start();
  thread->quit();
  waitUnseen(isExited);
  ASSERT_TRUE(thread->wait(60000));
  delete thread;
}

/// A thread that runs a function (a plain QThread runs its own event loop).
class FunctionThread : public QThread
{
public:
  explicit FunctionThread(std::function<void()> function) : myFunction(std::move(function)) {}

protected:
  void run() override { myFunction(); }

private:
  std::function<void()> myFunction;
};

/// Writes the planted value as its thread's storage deletes it, then raises
/// its flag.
struct StoredValue
{
  int *value;
  std::atomic<bool> *isDeleted;
  ~StoredValue()
  {
    plantedStorageDestructorWrite(value);
    isDeleted->store(true, std::memory_order_relaxed);
  }
};

/// Made before main, so before the first thread starts and before any
/// storage the shim makes then; Qt deletes a thread's values last made
/// first, so this one's after the shim's.
QThreadStorage<StoredValue *> ourEarlyStorage;

/// Made once a thread has run, after the shim's: deleted before it.
QThreadStorage<StoredValue *> &lateStorage()
{
  static const bool isThreadRun = []
  {
    FunctionThread thread([] {});
    thread.start();
    return thread.wait(60000);
  }();
  EXPECT_TRUE(isThreadRun);
  static QThreadStorage<StoredValue *> storage;
  return storage;
}

/// A value of the thread's storage, deleted as the thread ends, writes what
/// the GUI thread writes once it sees the value gone; told, once it sees
/// the thread ended. The told GUI thread asks after the thread has gone
/// (tlsExitFlag), so that its wait does not block: a wait woken by Qt
/// shows the tool a hand-over of Qt's own.
void storageDestructorRace(QThreadStorage<StoredValue *> &storage, bool isTold)
{
  int value = 0;
  UnseenFlag deleted;
  std::atomic<bool> &isDeleted = deleted.flag;
  // Raised after the end told to the tool (as in qtThreadEnd).
  static UnseenFlag exited;
  std::atomic<bool> &isExited = exited.flag;
  FunctionThread thread(
      [&]
      {
        tlsExitFlag.flag = &isExited;
        storage.setLocalData(new StoredValue{&value, &isDeleted});
      });
  thread.start();
  waitUnseen(isTold ? isExited : isDeleted);
  if (isTold)
    ASSERT_TRUE(thread.wait(60000));
  plantedGuiWrite(&value);
  ASSERT_TRUE(thread.wait(60000));
}

/// The same on a thread of a pool, which ends once its job has run; told,
/// the GUI thread waits for the pool (which ends its threads).
void poolStorageDestructorRace(bool isTold)
{
  int value = 0;
  UnseenFlag deleted;
  std::atomic<bool> &isDeleted = deleted.flag;
  static UnseenFlag exited;
  std::atomic<bool> &isExited = exited.flag;
  QThreadStorage<StoredValue *> &storage = lateStorage();
  QThreadPool pool;
  pool.setExpiryTimeout(0);
  pool.start(
      [&]
      {
        tlsExitFlag.flag = &isExited;
        storage.setLocalData(new StoredValue{&value, &isDeleted});
      });
  waitUnseen(isTold ? isExited : isDeleted);
  if (isTold)
    pool.waitForDone();
  plantedGuiWrite(&value);
  pool.waitForDone();
}

/// A handler of the thread's finished signal, which runs on the thread,
/// reads what the GUI thread writes once it sees the handler done; told,
/// once it sees the thread ended. Connected after the thread's first run,
/// so after the shim's own handlers: directly, or to a receiver living on
/// the thread (direct as the thread emits it).
void finishedHandlerRace(bool isOnReceiver, bool isTold)
{
  int value = 0;
  UnseenFlag handled;
  std::atomic<bool> &isHandled = handled.flag;
  FunctionThread thread([] {});
  thread.start();
  ASSERT_TRUE(thread.wait(60000));
  QObject receiver;
  receiver.moveToThread(&thread);
  const auto handler = [&]
  {
    plantedFinishedHandlerRead(&value);
    isHandled.store(true, std::memory_order_relaxed);
  };
  if (isOnReceiver)
    QObject::connect(&thread, &QThread::finished, &receiver, handler);
  else
    QObject::connect(&thread, &QThread::finished, &thread, handler, Qt::DirectConnection);
  thread.start();
  if (isTold)
    ASSERT_TRUE(thread.wait(60000));
  else
    waitUnseen(isHandled);
  plantedGuiWrite(&value);
  ASSERT_TRUE(thread.wait(60000));
}

/// Told: a handler of the thread's finished signal, queued to the GUI
/// thread, runs as the GUI thread delivers its posted events, maybe before
/// the thread has ended: Qt made the call's event on the thread, inside the
/// signal. The GUI thread reads what the thread wrote once it sees the
/// thread ended. Connected before the thread's first start, or once it has
/// run (after the shim's own handlers).
void queuedFinishedHandler(bool isConnectedFirst)
{
  int value = 0;
  FunctionThread thread([&value] { plantedOtherThreadWrite(&value); });
  QObject receiver;
  bool isRun = false;
  const auto connectHandler = [&]
  { QObject::connect(&thread, &QThread::finished, &receiver, [&isRun] { isRun = true; }); };
  if (isConnectedFirst)
    connectHandler();
  else
  {
    thread.start();
    ASSERT_TRUE(thread.wait(60000));
    connectHandler();
  }
  thread.start();
  while (!isRun)
    QCoreApplication::sendPostedEvents();
  ASSERT_TRUE(thread.wait(60000));
  EXPECT_EQ(isConnectedFirst ? 5 : 10, value);
}

/// A thread running its own event loop is quit from the GUI thread, once
/// the loop runs (Qt then wakes the thread's event dispatcher), rounds
/// times; a handler of its finished signal writes a value. In the race the
/// GUI thread writes it right after quit; told, once it sees the thread
/// ended.
void quitRunningLoop(bool isTold, int rounds)
{
  int value = 0;
  QThread thread;
  QObject onThread;
  onThread.moveToThread(&thread);
  QObject::connect(
      &thread, &QThread::finished, &thread, [&value] { plantedFinishedHandlerWrite(&value); },
      Qt::DirectConnection);
  for (int round = 0; round < rounds; ++round)
  {
    // Seen without a hand-over from the thread to the GUI thread.
    UnseenFlag running;
    std::atomic<bool> &isRunning = running.flag;
    QMetaObject::invokeMethod(
        &onThread, [&isRunning] { isRunning.store(true, std::memory_order_relaxed); },
        Qt::QueuedConnection);
    thread.start();
    waitUnseen(isRunning);
    thread.quit();
    if (isTold)
      ASSERT_TRUE(thread.wait(60000));
    plantedGuiWrite(&value);
    ASSERT_TRUE(thread.wait(60000));
  }
  EXPECT_EQ(8 * rounds, value);
}

/// Jobs on the thread pool at once: each writes a value of its own
/// (isShared: all write one value), and the GUI thread reads them once the
/// pool is done. Every job waits for the others to have begun, so that
/// they run together; the wait shows the tool no hand-over.
void poolJobs(bool isShared)
{
  constexpr int JOBS = 4;
  int own[JOBS] = {};
  int shared = 0;
  std::atomic<int> begun{0};
  QThreadPool *pool = QThreadPool::globalInstance();
  const int threads = pool->maxThreadCount();
  pool->setMaxThreadCount(std::max(threads, JOBS));
  for (int i = 0; i < JOBS; ++i)
    pool->start(
        [&, i]
        {
          begun.fetch_add(1, std::memory_order_relaxed);
          while (begun.load(std::memory_order_relaxed) < JOBS)
            std::this_thread::yield();
          plantedPoolWrite(isShared ? &shared : &own[i]);
        });
  pool->waitForDone();
  pool->setMaxThreadCount(threads);
  int sum = shared;
  for (int value : own)
    sum += value;
  EXPECT_EQ(2 * JOBS, sum);
}

/// A lock taken and held (isReleased: let go first) as the loop turns, or
/// as the posted events are delivered (isPostedEvents), which runs their
/// handlers as a loop does.
void lockAcrossLoop(bool isReleased, bool isPostedEvents = false)
{
  KxQRankedMutex mutex("TsanChild");
  plantedLockTaker(&mutex);
  if (isReleased)
    mutex.unlock();
  if (isPostedEvents)
    QCoreApplication::sendPostedEvents();
  else
    QCoreApplication::processEvents();
  if (!isReleased)
    mutex.unlock();
}

/// A settings writer thread and the GUI thread, each with a settings
/// object of one file: Qt's hand-overs between them order only what comes
/// before the writer's last call and after the reader's first. In the race
/// the writer writes a value while its object lives, and the GUI thread
/// writes it before it reads the file; told, only after the join.
void settingsRace(bool isTold)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("planted.ini"));
  int value = 0;
  UnseenFlag set;
  std::atomic<bool> &isSet = set.flag;
  std::thread writer(
      [&]
      {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("planted/value"), 7);
        if (!isTold)
          plantedSettingsWriterWrite(&value);
        isSet.store(true, std::memory_order_relaxed);
        settings.sync();
      });
  waitUnseen(isSet);
  if (!isTold)
    plantedGuiWrite(&value);
  // Meanwhile the writer syncs and drops its object.
  readSettings(path);
  writer.join();
  plantedGuiWrite(&value);
  EXPECT_EQ(7, readSettings(path));
}

/// A functor that QMetaObject::invokeMethod runs at once, on the GUI
/// thread, writes what another thread wrote.
void directCallRace(Qt::ConnectionType type)
{
  QObject receiver;
  int value = 0;
  UnseenFlag written;
  std::atomic<bool> &isWritten = written.flag;
  std::thread other(
      [&]
      {
        plantedOtherThreadWrite(&value);
        isWritten.store(true, std::memory_order_relaxed);
      });
  waitUnseen(isWritten);
  QMetaObject::invokeMethod(
      &receiver, [&value] { plantedDirectCallWrite(&value); }, type);
  other.join();
}

/// Told: a call queued to a worker thread's object reads what the GUI
/// thread wrote before it queued the call.
void queuedCall()
{
  // Kept to the child's end: Qt's thread still reads its own object as it
  // leaves after wait() has returned, which a destructor here would race
  // (Qt's own hand-over, not the one told).
  QThread &worker = *new QThread;
  QObject receiver;
  receiver.moveToThread(&worker);
  worker.start();
  int value = 0;
  plantedGuiWrite(&value);
  int seen = 0;
  QMetaObject::invokeMethod(
      &receiver,
      [&]
      {
        seen = value;
        QThread::currentThread()->quit();
      },
      Qt::QueuedConnection);
  ASSERT_TRUE(worker.wait(60000));
  EXPECT_EQ(1, seen);
}

/// What a child run of one case printed, and how it ended.
struct ChildRun
{
  int exitCode = -1;
  std::string output;
};

ChildRun runChild(const std::string &name)
{
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The run's own options first; the set-up under test last.
  environment.insert(QStringLiteral("TSAN_OPTIONS"),
                     environment.value(QStringLiteral("TSAN_OPTIONS")) +
                         QStringLiteral(" halt_on_error=1 exitcode=66 suppressions=") +
                         QStringLiteral(FW_TSAN_SUPPRESSIONS));
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(
      QCoreApplication::applicationFilePath(),
      {QStringLiteral("--gtest_also_run_disabled_tests"),
       QStringLiteral("--gtest_filter=DISABLED_TsanChild.") + QString::fromStdString(name)});
  ChildRun run;
  if (!child.waitForFinished(300000))
  {
    child.kill();
    child.waitForFinished();
    run.output = "the child did not end";
    return run;
  }
  run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
  run.output = child.readAll().toStdString();
  return run;
}
} // namespace

// The cases the children run; DISABLED_ keeps them out of a plain run.
TEST(DISABLED_TsanChild, PoolRace)
{
  poolRace(false);
}
TEST(DISABLED_TsanChild, PoolTold)
{
  poolRace(true);
}
TEST(DISABLED_TsanChild, RunnableRace)
{
  runnableRace(false, false);
}
TEST(DISABLED_TsanChild, RunnableTold)
{
  runnableRace(false, true);
}
TEST(DISABLED_TsanChild, TryStartRunnableRace)
{
  runnableRace(true, false);
}
TEST(DISABLED_TsanChild, TryStartRunnableTold)
{
  runnableRace(true, true);
}
TEST(DISABLED_TsanChild, OtherPoolStartRace)
{
  otherPoolRace(false, false);
}
TEST(DISABLED_TsanChild, OtherPoolStartTold)
{
  otherPoolRace(false, true);
}
TEST(DISABLED_TsanChild, OtherPoolWaitRace)
{
  otherPoolRace(true, false);
}
TEST(DISABLED_TsanChild, OtherPoolWaitTold)
{
  otherPoolRace(true, true);
}
TEST(DISABLED_TsanChild, WaitConditionRace)
{
  waitConditionRace(false);
}
TEST(DISABLED_TsanChild, WaitConditionTold)
{
  waitConditionRace(true);
}
TEST(DISABLED_TsanChild, QtThreadEndTold)
{
  qtThreadEnd();
}
TEST(DISABLED_TsanChild, StorageDestructorRace)
{
  storageDestructorRace(ourEarlyStorage, false);
}
TEST(DISABLED_TsanChild, StorageDestructorTold)
{
  storageDestructorRace(ourEarlyStorage, true);
}
TEST(DISABLED_TsanChild, LateStorageDestructorRace)
{
  storageDestructorRace(lateStorage(), false);
}
TEST(DISABLED_TsanChild, LateStorageDestructorTold)
{
  storageDestructorRace(lateStorage(), true);
}
TEST(DISABLED_TsanChild, PoolStorageDestructorRace)
{
  poolStorageDestructorRace(false);
}
TEST(DISABLED_TsanChild, PoolStorageDestructorTold)
{
  poolStorageDestructorRace(true);
}
TEST(DISABLED_TsanChild, FinishedHandlerRace)
{
  finishedHandlerRace(false, false);
}
TEST(DISABLED_TsanChild, FinishedHandlerTold)
{
  finishedHandlerRace(false, true);
}
TEST(DISABLED_TsanChild, ReceiverFinishedHandlerRace)
{
  finishedHandlerRace(true, false);
}
TEST(DISABLED_TsanChild, ReceiverFinishedHandlerTold)
{
  finishedHandlerRace(true, true);
}
TEST(DISABLED_TsanChild, QueuedFinishedHandlerTold)
{
  queuedFinishedHandler(false);
}
TEST(DISABLED_TsanChild, FirstQueuedFinishedHandlerTold)
{
  queuedFinishedHandler(true);
}
TEST(DISABLED_TsanChild, QuitRace)
{
  quitRunningLoop(false, 1);
}
TEST(DISABLED_TsanChild, QuitTold)
{
  quitRunningLoop(true, 200);
}
TEST(DISABLED_TsanChild, PoolJobsRace)
{
  poolJobs(true);
}
TEST(DISABLED_TsanChild, PoolJobsApart)
{
  poolJobs(false);
}
TEST(DISABLED_TsanChild, LockHeldAcrossLoop)
{
  lockAcrossLoop(false);
}
TEST(DISABLED_TsanChild, LockReleasedBeforeLoop)
{
  lockAcrossLoop(true);
}
TEST(DISABLED_TsanChild, LockHeldAcrossPostedEvents)
{
  lockAcrossLoop(false, true);
}
TEST(DISABLED_TsanChild, LockReleasedBeforePostedEvents)
{
  lockAcrossLoop(true, true);
}
TEST(DISABLED_TsanChild, SettingsRace)
{
  settingsRace(false);
}
TEST(DISABLED_TsanChild, SettingsTold)
{
  settingsRace(true);
}
TEST(DISABLED_TsanChild, DirectCallRace)
{
  directCallRace(Qt::DirectConnection);
}
TEST(DISABLED_TsanChild, SameThreadAutoCallRace)
{
  directCallRace(Qt::AutoConnection);
}
TEST(DISABLED_TsanChild, QueuedCallTold)
{
  queuedCall();
}

TEST(TsanSetUp, EachPlantedRaceIsReportedAndEachToldHandOverIsNot)
{
  const char *const RACE = "WARNING: ThreadSanitizer: data race";
  const char *const HELD = "WARNING: fw_tsan_qt: lock held across a nested event loop";
  const char *const TAKEN = "taken at:";
  const struct
  {
    const char *name;
    const char *report;  ///< the report's first line
    const char *planted; ///< a function the report must name; null: no report
    const char *namedIn; ///< the part of the report that names it
  } cases[] = {
      {"PoolRace", RACE, "plantedPoolWrite", RACE},
      {"PoolTold", RACE, nullptr, nullptr},
      {"RunnableRace", RACE, "plantedPoolWrite", RACE},
      {"RunnableTold", RACE, nullptr, nullptr},
      {"TryStartRunnableRace", RACE, "plantedPoolWrite", RACE},
      {"TryStartRunnableTold", RACE, nullptr, nullptr},
      {"OtherPoolStartRace", RACE, "plantedPoolWrite", RACE},
      {"OtherPoolStartTold", RACE, nullptr, nullptr},
      {"OtherPoolWaitRace", RACE, "plantedPoolWrite", RACE},
      {"OtherPoolWaitTold", RACE, nullptr, nullptr},
      {"WaitConditionRace", RACE, "plantedWaitConditionDestroy", RACE},
      {"WaitConditionTold", RACE, nullptr, nullptr},
      {"QtThreadEndTold", RACE, nullptr, nullptr},
      {"StorageDestructorRace", RACE, "plantedStorageDestructorWrite", RACE},
      {"StorageDestructorTold", RACE, nullptr, nullptr},
      {"LateStorageDestructorRace", RACE, "plantedStorageDestructorWrite", RACE},
      {"LateStorageDestructorTold", RACE, nullptr, nullptr},
      {"PoolStorageDestructorRace", RACE, "plantedStorageDestructorWrite", RACE},
      {"PoolStorageDestructorTold", RACE, nullptr, nullptr},
      {"FinishedHandlerRace", RACE, "plantedFinishedHandlerRead", RACE},
      {"FinishedHandlerTold", RACE, nullptr, nullptr},
      {"ReceiverFinishedHandlerRace", RACE, "plantedFinishedHandlerRead", RACE},
      {"ReceiverFinishedHandlerTold", RACE, nullptr, nullptr},
      {"QueuedFinishedHandlerTold", RACE, nullptr, nullptr},
      {"FirstQueuedFinishedHandlerTold", RACE, nullptr, nullptr},
      {"QuitRace", RACE, "plantedFinishedHandlerWrite", RACE},
      // Quit many times: Qt's wake of the thread's dispatcher drew a report
      // now and then.
      {"QuitTold", RACE, nullptr, nullptr},
      {"PoolJobsRace", RACE, "plantedPoolWrite", RACE},
      {"PoolJobsApart", RACE, nullptr, nullptr},
      {"SettingsRace", RACE, "plantedSettingsWriterWrite", RACE},
      {"SettingsTold", RACE, nullptr, nullptr},
      {"DirectCallRace", RACE, "plantedDirectCallWrite", RACE},
      {"SameThreadAutoCallRace", RACE, "plantedDirectCallWrite", RACE},
      {"QueuedCallTold", RACE, nullptr, nullptr},
      // Named where it was taken, past the lock's own member.
      {"LockHeldAcrossLoop", HELD, "plantedLockTaker", TAKEN},
      {"LockReleasedBeforeLoop", HELD, nullptr, nullptr},
      {"LockHeldAcrossPostedEvents", HELD, "plantedLockTaker", TAKEN},
      {"LockReleasedBeforePostedEvents", HELD, nullptr, nullptr},
  };
  for (const auto &c : cases)
  {
    const auto isReportedIn = [&](const ChildRun &run)
    { return run.output.find(c.report) != std::string::npos; };
    ChildRun run = runChild(c.name);
    // Once in a loaded run the tool missed a planted race (seen once in the
    // lock order mode); a shim or suppression that hides one hides it on
    // every run, so a second run is asked before the race counts as hidden.
    if (c.planted != nullptr && !isReportedIn(run))
      run = runChild(c.name);
    const bool isReported = isReportedIn(run);
    if (c.planted != nullptr)
    {
      EXPECT_TRUE(isReported) << c.name << ":\n" << run.output;
      const size_t part = run.output.find(c.namedIn);
      EXPECT_NE(std::string::npos, part) << c.name;
      if (part != std::string::npos)
        EXPECT_NE(std::string::npos, run.output.find(c.planted, part)) << c.name << ":\n"
                                                                       << run.output;
      EXPECT_EQ(66, run.exitCode) << c.name;
    }
    else
    {
      EXPECT_FALSE(isReported) << c.name << ":\n" << run.output;
      EXPECT_EQ(0, run.exitCode) << c.name << ":\n" << run.output;
      EXPECT_NE(std::string::npos, run.output.find("[  PASSED  ] 1 test")) << c.name;
    }
  }
}
