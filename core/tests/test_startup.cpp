#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "startup/Kestrix.h"
#include "base/KxASyncTask.h"
#include "base/KxFunctor.h"
#include "base/KxThread.h"
#include "base/KxThreadedCallbackList.h"
#include "base/KxUtil.h"
#include "base/OxnLogHelper.h"
#include "config/KxArgumentParser.h"
#include "config/KxConfig.h"
#include "devices/KxDeviceConnection.h"
#include "devices/KxTcpConnection.h"
#include "fwtesting/TestUtil.h"

// Library start-up acts once per process, so every case runs in a child
// process of its own. A failed check there ends the child with code 1 and
// a line on standard error.
#define CHILD_CHECK(cond)                                                                          \
  do                                                                                               \
  {                                                                                                \
    if (!(cond))                                                                                   \
    {                                                                                              \
      fprintf(stderr, "check failed: %s (line %d)\n", #cond, __LINE__);                            \
      fflush(stderr);                                                                              \
      _exit(1);                                                                                    \
    }                                                                                              \
  } while (0)

// Runs body in a child process; the child must end with code 0.
template <class Body>
void inChild(Body body)
{
  EXPECT_EXIT(
      {
        body();
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

namespace
{

struct StartupCounter
{
  int count = 0;
  void bump() { ++count; }
};

// Writes its tag to standard error when called.
struct Tagger
{
  std::string tag;
  void say()
  {
    fprintf(stderr, "%s\n", tag.c_str());
    fflush(stderr);
  }
};

// A worker that loops until it is asked to stop.
class StartupWorker : public KxASyncTask
{
public:
  ~StartupWorker() override { stopAndJoin("Worker"); }
  void *runThread(void *) override
  {
    threadStarted();
    while (getRunning())
      KxUtil::sleepMilliseconds(1);
    threadFinished();
    return nullptr;
  }
};

KxDeviceConnection *makeMarker(const char *, const char *, const char *)
{
  KxTcpConnection *conn = new KxTcpConnection();
  conn->setPort("marker", 1);
  return conn;
}

class KestrixTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

} // namespace

TEST_F(KestrixTest, SecondInitChangesNothing)
{
  inChild(
      [&]
      {
        setenv("KESTRIX", "/opt/kx", 1);
        unsetenv("KESTRIX_SIGHANDLE_METHOD");
        StartupCounter inits;
        KxFunctorC<StartupCounter> initCB(&inits, &StartupCounter::bump);
        Kestrix::addInitCallback(&initCB);
        CHILD_CHECK(!Kestrix::isInitialised());
        Kestrix::init(Kestrix::SIGHANDLE_NONE, false, true);
        CHILD_CHECK(Kestrix::isInitialised());
        CHILD_CHECK(Kestrix::getRunning());
        CHILD_CHECK(inits.count == 1);
        CHILD_CHECK(std::string(Kestrix::getInstallDirectory()) == "/opt/kx/");
        CHILD_CHECK(std::string(Kestrix::identifier()) == "generic");
        CHILD_CHECK(KxThread::self() != nullptr);

        setenv("KESTRIX", "/elsewhere", 1);
        Kestrix::init(Kestrix::SIGHANDLE_THREAD, true, false);
        CHILD_CHECK(inits.count == 1);
        CHILD_CHECK(Kestrix::getSignalHandlingMethod() == Kestrix::SIGHANDLE_NONE);
        CHILD_CHECK(Kestrix::getExitOnSignal());
        CHILD_CHECK(std::string(Kestrix::getInstallDirectory()) == "/opt/kx/");

        int files = 0;
        int variables = 0;
        for (const auto &source : KxArgumentParser::getDefaultArgumentSources())
        {
          files += source.first == "/etc/Kestrix.args" && source.second;
          variables += source.first == "KESTRIXARGS" && !source.second;
        }
        CHILD_CHECK(files == 1 && variables == 1);
      });
}

TEST_F(KestrixTest, DeviceConnectionCreators)
{
  inChild(
      [&]
      {
        Kestrix::init(Kestrix::SIGHANDLE_NONE, false, true);
        std::unique_ptr<KxDeviceConnection> tcp(
            Kestrix::deviceConnectionCreate("TCP", "robot", "8101", ""));
        CHILD_CHECK(tcp && std::string(tcp->getPortName()) == "robot:8101");
        std::unique_ptr<KxDeviceConnection> serial(
            Kestrix::deviceConnectionCreate("Serial", "com2", nullptr, ""));
        CHILD_CHECK(serial && std::string(serial->getPortName()) == "COM2");
        std::unique_ptr<KxDeviceConnection> rs422(
            Kestrix::deviceConnectionCreate("serial422", "/dev/ttyS1", nullptr, ""));
        CHILD_CHECK(rs422 && std::string(rs422->getPortType()) == "serial422");
        CHILD_CHECK(Kestrix::deviceConnectionCreate("usb", "x", "y", "") == nullptr);

        // "TCP" after "tcp" replaces the creator.
        KxGlobalRetFunctor3<KxDeviceConnection *, const char *, const char *, const char *> marker(
            &makeMarker);
        CHILD_CHECK(Kestrix::deviceConnectionAddCreator("TCP", &marker));
        std::unique_ptr<KxDeviceConnection> replaced(
            Kestrix::deviceConnectionCreate("tcp", "robot", "8101", ""));
        CHILD_CHECK(replaced && std::string(replaced->getPortName()) == "marker:1");
      });
}

TEST_F(KestrixTest, InstallDirectoryEndsWithSeparator)
{
  inChild(
      [&]
      {
        Kestrix::setInstallDirectory("/opt/kx");
        CHILD_CHECK(std::string(Kestrix::getInstallDirectory()) == "/opt/kx/");
        Kestrix::setInstallDirectory("/opt/kx/");
        CHILD_CHECK(std::string(Kestrix::getInstallDirectory()) == "/opt/kx/");
        Kestrix::setInstallDirectory("C:\\Kx\\");
        CHILD_CHECK(std::string(Kestrix::getInstallDirectory()) == "C:\\Kx\\");
        Kestrix::setInstallDirectory(nullptr);
        CHILD_CHECK(std::string(Kestrix::getInstallDirectory()) == "C:\\Kx\\");
        // An install directory set before init is kept.
        setenv("KESTRIX", "/other", 1);
        Kestrix::init(Kestrix::SIGHANDLE_NONE, false, true);
        CHILD_CHECK(std::string(Kestrix::getInstallDirectory()) == "C:\\Kx\\");
      });
}

TEST_F(KestrixTest, SignalMethodFromEnvironment)
{
  struct Case
  {
    const char *value;
    Kestrix::SignalHandlingMethod expected;
  };
  for (const Case &c :
       {Case{"THREAD", Kestrix::SIGHANDLE_THREAD}, Case{"thread", Kestrix::SIGHANDLE_NONE},
        Case{"SINGLE", Kestrix::SIGHANDLE_SINGLE}})
  {
    SCOPED_TRACE(c.value);
    inChild(
        [&]
        {
          setenv("KESTRIX_SIGHANDLE_METHOD", c.value, 1);
          Kestrix::init(Kestrix::SIGHANDLE_NONE, false, true);
          CHILD_CHECK(Kestrix::getSignalHandlingMethod() == c.expected);
          Kestrix::shutdown();
        });
  }
}

TEST_F(KestrixTest, ShutdownStopsJoinsAndRunsUninitOnce)
{
  inChild(
      [&]
      {
        unsetenv("KESTRIX_SIGHANDLE_METHOD");
        Kestrix::init(Kestrix::SIGHANDLE_THREAD, true, false);
        StartupCounter uninits;
        KxFunctorC<StartupCounter> uninitCB(&uninits, &StartupCounter::bump);
        Kestrix::addUninitCallback(&uninitCB);

        StartupWorker a;
        StartupWorker b;
        CHILD_CHECK(a.create(true, false) == 0);
        CHILD_CHECK(b.create(true, true) == 0);
        StartupCounter rounds;
        KxFunctorC<StartupCounter> roundCB(&rounds, &StartupCounter::bump);
        KxThreadedCallbackList ticker(10, "ticker");
        ticker.add(&roundCB, 50);

        Kestrix::shutdown();
        CHILD_CHECK(uninits.count == 1);
        CHILD_CHECK(a.isThreadFinished() && b.isThreadFinished());
        CHILD_CHECK(!a.getRunning() && !b.getRunning() && !ticker.getRunning());
        CHILD_CHECK(!Kestrix::getRunning());
        CHILD_CHECK(Kestrix::isShuttingDown());
        int afterShutdown = rounds.count;

        Kestrix::shutdown();
        CHILD_CHECK(uninits.count == 1);
        CHILD_CHECK(rounds.count == afterShutdown);
        ticker.remove(&roundCB);
      });
}

TEST_F(KestrixTest, ExitRunsCallbacksHighestFirstAndReturns)
{
  inChild(
      [&]
      {
        std::vector<int> order;
        struct Rec
        {
          std::vector<int> *order;
          int id;
          void call() { order->push_back(id); }
        };
        Rec r10{&order, 10}, r90{&order, 90}, r50{&order, 50};
        KxFunctorC<Rec> f10(&r10, &Rec::call), f90(&r90, &Rec::call), f50(&r50, &Rec::call);
        Kestrix::addExitCallback(&f10, 10);
        Kestrix::addExitCallback(&f90, 90);
        Kestrix::addExitCallback(&f50, 50);
        Kestrix::exit();
        CHILD_CHECK((order == std::vector<int>{90, 50, 10}));
        CHILD_CHECK(Kestrix::isExiting());
        CHILD_CHECK(!Kestrix::getRunning());
      });
}

// A callback may take itself off its list while the list runs: the rest of
// the round still runs, in order (the latest of one position first).
TEST_F(KestrixTest, CallbacksThatRemoveThemselvesLeaveTheRoundWhole)
{
  inChild(
      [&]
      {
        std::vector<int> order;
        struct Rec
        {
          std::vector<int> *order;
          int id;
          bool isExit;
          KxFunctor *self;
          bool removeSelf;
          void call()
          {
            order->push_back(id);
            if (removeSelf && isExit)
              Kestrix::remExitCallback(self);
            else if (removeSelf)
              Kestrix::remUninitCallback(self);
          }
        };
        Rec e90{&order, 90, true, nullptr, true}, e50{&order, 50, true, nullptr, false},
            e51{&order, 51, true, nullptr, false}, e10{&order, 10, true, nullptr, false};
        KxFunctorC<Rec> f90(&e90, &Rec::call), f50(&e50, &Rec::call), f51(&e51, &Rec::call),
            f10(&e10, &Rec::call);
        e90.self = &f90;
        Kestrix::addExitCallback(&f10, 10);
        Kestrix::addExitCallback(&f50, 50);
        Kestrix::addExitCallback(&f51, 50);
        Kestrix::addExitCallback(&f90, 90);
        Kestrix::exit();
        CHILD_CHECK((order == std::vector<int>{90, 51, 50, 10}));
        order.clear();
        Kestrix::exit();
        CHILD_CHECK((order == std::vector<int>{51, 50, 10}));

        order.clear();
        Rec u1{&order, 1, false, nullptr, true}, u2{&order, 2, false, nullptr, false};
        KxFunctorC<Rec> g1(&u1, &Rec::call), g2(&u2, &Rec::call);
        u1.self = &g1;
        Kestrix::addUninitCallback(&g1);
        Kestrix::addUninitCallback(&g2);
        Kestrix::init(Kestrix::SIGHANDLE_NONE, false, false);
        Kestrix::shutdown();
        CHILD_CHECK((order == std::vector<int>{1, 2}));
      });
}

TEST_F(KestrixTest, SignalRunsExitCallbacksAndEndsProcess)
{
  struct Case
  {
    Kestrix::SignalHandlingMethod method;
    bool processDirected;
  };
  for (const Case &c :
       {Case{Kestrix::SIGHANDLE_SINGLE, false}, Case{Kestrix::SIGHANDLE_THREAD, true}})
  {
    SCOPED_TRACE(c.method);
    auto body = [&]
    {
      unsetenv("KESTRIX_SIGHANDLE_METHOD");
      Kestrix::init(c.method, false, true);
      static Tagger first{"exit-callback-90"};
      static Tagger second{"exit-callback-50"};
      static KxFunctorC<Tagger> f1(&first, &Tagger::say);
      static KxFunctorC<Tagger> f2(&second, &Tagger::say);
      Kestrix::addExitCallback(&f2, 50);
      Kestrix::addExitCallback(&f1, 90);
      if (c.processDirected)
        kill(getpid(), SIGTERM);
      else
        raise(SIGTERM);
      // The handler thread ends the process; wait for it.
      for (int i = 0; i < 5000; ++i)
        KxUtil::sleepMilliseconds(1);
      _exit(3);
    };
    EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "exit-callback-90.*exit-callback-50");
  }
}

TEST_F(KestrixTest, SignalWithoutExitShutsDown)
{
  inChild(
      [&]
      {
        unsetenv("KESTRIX_SIGHANDLE_METHOD");
        Kestrix::init(Kestrix::SIGHANDLE_THREAD, false, false);
        std::atomic<int> uninits{0};
        struct Bump
        {
          std::atomic<int> *n;
          void bump() { ++*n; }
        } bumper{&uninits};
        KxFunctorC<Bump> uninitCB(&bumper, &Bump::bump);
        Kestrix::addUninitCallback(&uninitCB);
        kill(getpid(), SIGTERM); // handled on the signal-handling thread
        for (int i = 0; i < 5000 && uninits.load() == 0; ++i)
          KxUtil::sleepMilliseconds(1);
        CHILD_CHECK(uninits.load() == 1);
        CHILD_CHECK(Kestrix::isShuttingDown());
        // Not running any more: a second signal does nothing.
        Kestrix::onSignal(SIGTERM);
        CHILD_CHECK(uninits.load() == 1);
      });
}

TEST_F(KestrixTest, LogHelperOutlivesShutdown)
{
  inChild(
      [&]
      {
        fwtest::TempDir temp("kxstart");
        const std::filesystem::path dir = temp.path();
        Kestrix::init(Kestrix::SIGHANDLE_NONE, false, true);
        std::string name;
        {
          OxnLogHelper helper((dir.string() + "/").c_str(), false, 10, 0, 0);
          name = helper.getLogFileName();
          Kestrix::shutdown(); // stops and joins the writer thread
          helper.queueLine("written at the end");
        }
        std::ifstream in(dir / name);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        CHILD_CHECK(text.find("written at the end") != std::string::npos);
      });
}

TEST_F(KestrixTest, SaveBeyondTheFileSizeLimitFailsAndIsReported)
{
  // Left at its default, SIGXFSZ ends the process at the first write past
  // the limit; after start-up the save fails as on a full disk instead.
  inChild(
      [&]
      {
        unsetenv("KESTRIX_SIGHANDLE_METHOD");
        std::signal(SIGXFSZ, SIG_DFL);
        Kestrix::init(Kestrix::SIGHANDLE_NONE, false, true);
        fwtest::TempDir dir;
        const std::string target = dir.write("keep.cfg", "old contents\n");
        KxConfig config;
        for (int i = 0; i < 2000; ++i)
          config.addParam(KxConfigArg(("p" + std::to_string(i)).c_str(), i), "Bulk");
        fwtest::LogCapture log;
        struct rlimit limit;
        CHILD_CHECK(::getrlimit(RLIMIT_FSIZE, &limit) == 0);
        const rlim_t old = limit.rlim_cur;
        limit.rlim_cur = 4096;
        CHILD_CHECK(::setrlimit(RLIMIT_FSIZE, &limit) == 0);
        const bool saved = config.writeFile(target.c_str());
        limit.rlim_cur = old;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        CHILD_CHECK(!saved);
        CHILD_CHECK(log.contains("Error closing file '" + target + "' after writing"));
        CHILD_CHECK(fwtest::readAll(target) == "old contents\n");
        CHILD_CHECK(dir.entries() == 1u); // no temporary file left behind
      });
}

#undef CHILD_CHECK
