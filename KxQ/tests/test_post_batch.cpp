// Notifications a worker thread gathers in a batch reach the GUI thread
// together, in order, and only for receivers that still exist.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQPostBatch.h"
#include "KxQRobot/KxQRobotData.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using kxqtest::flushEvents;

TEST(PostBatch, FlushDeliversOnceInOneTurn)
{
  KxQRobotData data(1, nullptr);
  data.setInitialized(true);
  auto gone = std::make_unique<KxQRobotData>(2, nullptr);
  gone->setInitialized(true);
  flushEvents();
  std::vector<QString> order;
  QObject::connect(&data, &KxQRobotData::wirelessInfoChanged, [&] { order.push_back("wireless"); });
  QObject::connect(&data, &KxQDataSubject::subjectChanged, [&] { order.push_back("changed"); });
  QSignalSpy goneChanged(gone.get(), SIGNAL(subjectChanged()));

  bool isBatched = false;
  bool isDeleted = false;
  std::mutex mutex;
  std::condition_variable cond;
  std::thread worker(
      [&]
      {
        KxQPostBatch::begin();
        for (int quality = 1; quality <= 50; ++quality)
          data.setWirelessInfo("10.0.0.2", true, quality);
        gone->setWirelessInfo("10.0.0.3", true, 5);
        {
          std::unique_lock<std::mutex> lock(mutex);
          isBatched = true;
          cond.notify_all();
          cond.wait(lock, [&] { return isDeleted; });
        }
        KxQPostBatch::end();
      });
  {
    std::unique_lock<std::mutex> lock(mutex);
    cond.wait(lock, [&] { return isBatched; });
  }
  flushEvents();
  EXPECT_TRUE(order.empty());
  gone.reset();
  {
    std::lock_guard<std::mutex> lock(mutex);
    isDeleted = true;
    cond.notify_all();
  }
  worker.join();
  flushEvents();
  // Each wireless change posts its notice; the subject change is posted once
  // while it is pending.
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(QString("wireless"), order.front());
  EXPECT_EQ(1, int(std::count(order.begin(), order.end(), QString("changed"))));
  EXPECT_EQ(50, int(std::count(order.begin(), order.end(), QString("wireless"))));
  EXPECT_EQ(50, data.wirelessLinkQuality());
}

namespace
{
/// Records the numbers of the batch test events it receives.
class PostBatchNumberSink : public QObject
{
public:
  enum
  {
    EVENT_TYPE = QEvent::User + 817
  };
  class NumberEvent : public QEvent
  {
  public:
    explicit NumberEvent(int number) : QEvent(QEvent::Type(EVENT_TYPE)), myNumber(number) {}
    const int myNumber;
  };
  std::vector<int> numbers;

protected:
  void customEvent(QEvent *event) override
  {
    if (event->type() == QEvent::Type(EVENT_TYPE))
      numbers.push_back(static_cast<NumberEvent *>(event)->myNumber);
  }
};
} // namespace

// A thread that opens and closes batches again and again (of one post, of
// many, flushed on the way) has every post delivered once, in order.
TEST(PostBatch, BatchesOpenedOneAfterAnotherKeepEveryPostInOrder)
{
  PostBatchNumberSink sink;
  int posted = 0;
  std::thread worker(
      [&]
      {
        for (int size : {1, 3, 300, 2, 1000, 1, 17})
        {
          KxQPostBatch::begin(true);
          for (int i = 0; i < size; ++i)
          {
            KxQPostBatch::post(&sink, new PostBatchNumberSink::NumberEvent(posted++));
            if (i == size / 2)
              KxQPostBatch::flush();
          }
          KxQPostBatch::end();
        }
      });
  worker.join();
  EXPECT_FALSE(KxQPostBatch::isOpen());
  ASSERT_TRUE(kxqtest::waitFor([&] { return int(sink.numbers.size()) >= posted; }));
  ASSERT_EQ(size_t(posted), sink.numbers.size());
  for (int i = 0; i < posted; ++i)
    ASSERT_EQ(i, sink.numbers[size_t(i)]);
}

// Threads whose batches are delivered between one flush and the next go on
// in delivered batches' lists: each post still arrives once, in its
// thread's order, none from another thread's batch.
TEST(PostBatch, BatchesDeliveredBetweenFlushesLoseAndRepeatNothing)
{
  const int threads = 3;
  const int rounds = 6;
  const int perRound = 150;
  PostBatchNumberSink sinks[threads];
  std::mutex mutex;
  std::condition_variable cond;
  int allowed = 0;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back(
        [&, t]
        {
          KxQPostBatch::begin();
          for (int round = 0; round < rounds; ++round)
          {
            {
              // Each round waits until the previous rounds were delivered.
              std::unique_lock<std::mutex> lock(mutex);
              cond.wait(lock, [&] { return allowed > round; });
            }
            for (int i = 0; i < perRound; ++i)
              KxQPostBatch::post(&sinks[t],
                                 new PostBatchNumberSink::NumberEvent(round * perRound + i));
            KxQPostBatch::flush();
          }
          KxQPostBatch::end();
        });
  for (int round = 0; round < rounds; ++round)
  {
    {
      std::lock_guard<std::mutex> lock(mutex);
      allowed = round + 1;
      cond.notify_all();
    }
    const size_t expected = size_t((round + 1) * perRound);
    ASSERT_TRUE(kxqtest::waitFor(
        [&]
        {
          for (const PostBatchNumberSink &sink : sinks)
            if (sink.numbers.size() < expected)
              return false;
          return true;
        }))
        << "round " << round;
  }
  for (std::thread &worker : workers)
    worker.join();
  flushEvents();
  for (int t = 0; t < threads; ++t)
  {
    ASSERT_EQ(size_t(rounds * perRound), sinks[t].numbers.size()) << "thread " << t;
    for (int i = 0; i < rounds * perRound; ++i)
      ASSERT_EQ(i, sinks[t].numbers[size_t(i)]) << "thread " << t;
  }
}
