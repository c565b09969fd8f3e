#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "base/KxFunctor.h"
#include "base/KxLog.h"
#include "base/KxSignalHandler.h"

#include "fwtesting/TestUtil.h"

using fwtest::waitFor;
using SignalCollector = fwtest::LineCollector;

namespace
{
struct SignalRecorder
{
  std::mutex mutex;
  std::vector<int> seen;
  void onSignal(int sig)
  {
    std::lock_guard<std::mutex> lock(mutex);
    seen.push_back(sig);
  }
  size_t count()
  {
    std::lock_guard<std::mutex> lock(mutex);
    return seen.size();
  }
};
} // namespace

TEST(KxSignalHandlerTest, Names)
{
  EXPECT_STREQ(KxSignalHandler::signalName(15), "SIGTERM");
  EXPECT_STREQ(KxSignalHandler::signalName(1), "SIGHUP");
  EXPECT_STREQ(KxSignalHandler::signalName(30), "SIGPWR");
  EXPECT_STREQ(KxSignalHandler::signalName(16), "");
  EXPECT_STREQ(KxSignalHandler::signalName(16), "");
}

TEST(KxSignalHandlerTest, InvalidPositionAndOrder)
{
  SignalRecorder first, second;
  KxFunctor1C<SignalRecorder, int> f1(&first, &SignalRecorder::onSignal);
  KxFunctor1C<SignalRecorder, int> f2(&second, &SignalRecorder::onSignal);
  SignalCollector log;
  KxFunctor1C<SignalCollector, const char *> logFunctor(&log, &SignalCollector::add);
  KxLog::init(KxLog::Functor, KxLog::Terse, "", false, false, false, &logFunctor);
  KxSignalHandler::addHandler(&f1, 0);
  KxSignalHandler::addHandler(&f1, 3);
  KxLog::init(KxLog::StdOut, KxLog::Normal, "", false, false, false, nullptr);
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"KxSignalHandler::addHandler: Invalid position.",
                                      "KxSignalHandler::addHandler: Invalid position."}));
  KxSignalHandler::deliver(10);
  EXPECT_EQ(first.count(), 0u);

  // Front and back: the list is called in order.
  std::vector<int> order;
  struct Tag
  {
    std::vector<int> *order;
    int tag;
    void call(int) { order->push_back(tag); }
  } back{&order, 2}, front{&order, 1};
  KxFunctor1C<Tag, int> fb(&back, &Tag::call), ff(&front, &Tag::call);
  KxSignalHandler::addHandler(&fb, 2);
  KxSignalHandler::addHandler(&ff, 1);
  KxSignalHandler::deliver(10);
  KxSignalHandler::remHandler(&fb);
  KxSignalHandler::remHandler(&ff);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(KxSignalHandlerTest, ThreadedDeliveryOfProcessSignals)
{
  SignalRecorder recorder;
  KxFunctor1C<SignalRecorder, int> functor(&recorder, &SignalRecorder::onSignal);
  const int signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
  for (int sig : signals)
    KxSignalHandler::handle(sig);
  KxSignalHandler::handle(SIGPIPE);
  KxSignalHandler::addHandler(&functor, 2);
  KxSignalHandler::createHandlerThreaded();
  KxSignalHandler *handler = KxSignalHandler::instance();
  EXPECT_EQ(handler->getThreadName(), "KxSignalHandler");
  EXPECT_FALSE(handler->getJoinable());
  // Starting again while it runs is refused.
  EXPECT_EQ(handler->create(false, true), 1);

  for (int sig : signals)
  {
    size_t before = recorder.count();
    ASSERT_EQ(kill(getpid(), sig), 0);
    ASSERT_TRUE(waitFor([&] { return recorder.count() > before; })) << sig;
  }
  EXPECT_EQ(recorder.seen, std::vector<int>(std::begin(signals), std::end(signals)));
  KxSignalHandler::remHandler(&functor);

  handler->stopRunning();
  EXPECT_EQ(handler->join(), 0);
}

TEST(KxSignalHandlerTest, SingleMethodDeliversInTheReceivingThread)
{
  // Runs inside the signal handler: only async-signal-safe work.
  struct AtomicRecorder
  {
    std::atomic<int> last{0};
    std::atomic<int> count{0};
    void onSignal(int sig)
    {
      last = sig;
      ++count;
    }
  } recorder;
  KxFunctor1C<AtomicRecorder, int> functor(&recorder, &AtomicRecorder::onSignal);
  KxSignalHandler::handle(SIGHUP);
  KxSignalHandler::createHandlerNonThreaded();
  KxSignalHandler::addHandler(&functor, 2);
  raise(SIGHUP);
  KxSignalHandler::remHandler(&functor);
  EXPECT_EQ(recorder.count.load(), 1);
  EXPECT_EQ(recorder.last.load(), SIGHUP);
}

TEST(KxSignalHandlerTest, SigPipeIsIgnored)
{
  KxSignalHandler::instance();
  struct sigaction current;
  ASSERT_EQ(sigaction(SIGPIPE, nullptr, &current), 0);
  EXPECT_EQ(current.sa_handler, SIG_IGN);

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  errno = 0;
  EXPECT_EQ(write(fds[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(fds[1]);
}
