// Data subjects, cross-thread events, production on demand and worker threads.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQDataProducer.h"
#include "KxQCore/KxQDataSubject.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQPostBatch.h"
#include "KxQCore/KxQThread.h"
#include "KxQRobot/KxQPacketEvent.h"

#include "net/KxNetPacket.h"

#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
class TestSubject : public KxQDataSubject
{
public:
  TestSubject(QObject *producer = nullptr, bool onDemand = false)
      : KxQDataSubject(nullptr, "testSubject", producer, onDemand)
  {
  }
  int robotId() const override { return 3; }
  using KxQDataSubject::addWatchedSignal;
  using KxQDataSubject::setSignalsOnDemand;
  using KxQDataSubject::testFlags;
};

class FakeProducer : public KxQDataProducer
{
public:
  void pauseProduction() override
  {
    ++myPauseCount;
    myIsPaused = true;
  }
  void resumeProduction() override
  {
    ++myResumeCount;
    myIsPaused = false;
  }
  void stopProduction() override {}
  bool isPaused() override { return myIsPaused; }

  int myPauseCount = 0;
  int myResumeCount = 0;
  bool myIsPaused = false;
};

// Records what arrives through customEvent, and on which thread.
class EventSink : public QObject
{
public:
  void customEvent(QEvent *event) override
  {
    myThread = QThread::currentThread();
    myType = int(event->type());
    if (KxQEmitSignalEvent *e = dynamic_cast<KxQEmitSignalEvent *>(event))
    {
      myCode = e->mySignalCode;
      myArg1 = e->myArg1 != nullptr ? *e->myArg1 : QVariant();
      myArg2 = e->myArg2 != nullptr ? *e->myArg2 : QVariant();
      myHasArg3 = e->myArg3 != nullptr;
      if (e->myArgs != nullptr)
        myExtra = *e->myArgs;
    }
    if (KxQPacketEvent *p = dynamic_cast<KxQPacketEvent *>(event))
    {
      myCode = p->eventId();
      if (p->packet() != nullptr)
      {
        p->packet()->resetRead();
        myNumber = p->packet()->bufToUByte2();
        char text[64];
        p->packet()->bufToStr(text, sizeof(text));
        myText = text;
        myCommand = p->packet()->getCommand();
      }
    }
    ++myCount;
  }

  QThread *myThread = nullptr;
  int myType = 0;
  int myCode = 0;
  QVariant myArg1;
  QVariant myArg2;
  bool myHasArg3 = true;
  QList<QVariant> myExtra;
  int myNumber = 0;
  int myCommand = 0;
  QString myText;
  int myCount = 0;
};
} // namespace

TEST(KxQDataSubjectTest, TenWorkerUpdatesYieldOneSignal)
{
  TestSubject subject;
  QSignalSpy spy(&subject, SIGNAL(subjectChanged()));

  std::thread worker(
      [&subject]
      {
        for (int i = 0; i < 10; ++i)
        {
          subject.lock();
          subject.postSubjectChanged();
          subject.unlock();
        }
      });
  worker.join();
  flushEvents();
  EXPECT_EQ(1, spy.count());

  // The next change after the GUI took the event posts again.
  std::thread second([&subject] { subject.notifySubjectChanged(); });
  second.join();
  ASSERT_TRUE(waitFor([&] { return spy.count() == 2; }));
  flushEvents();
  EXPECT_EQ(2, spy.count());
}

TEST(KxQDataSubjectTest, BlockedSignalsPostNothingUntilUnblocked)
{
  TestSubject subject;
  QSignalSpy spy(&subject, SIGNAL(subjectChanged()));
  subject.recursiveBlockSignals(true);
  subject.recursiveBlockSignals(true);
  subject.postSubjectChanged();
  subject.recursiveBlockSignals(false);
  subject.postSubjectChanged();
  flushEvents();
  EXPECT_EQ(0, spy.count());
  EXPECT_EQ(1, subject.blockCount());

  subject.recursiveBlockSignals(false);
  subject.postSubjectChanged();
  flushEvents();
  EXPECT_EQ(1, spy.count());

  // More unblocks than blocks leave the count at 0 and the signals open.
  subject.blockSignals(true);
  subject.recursiveBlockSignals(false);
  EXPECT_EQ(0, subject.blockCount());
  EXPECT_FALSE(subject.signalsBlocked());
}

TEST(KxQDataSubjectTest, InitializedIsSignalledOnce)
{
  TestSubject subject;
  QSignalSpy initSpy(&subject, SIGNAL(initialized()));
  QSignalSpy changeSpy(&subject, SIGNAL(subjectChanged()));
  std::thread worker(
      [&subject]
      {
        subject.setInitialized(true);
        subject.setInitialized(true);
      });
  worker.join();
  flushEvents();
  EXPECT_EQ(1, initSpy.count());
  EXPECT_EQ(1, changeSpy.count());
  EXPECT_TRUE(subject.isInitialized());
  EXPECT_TRUE(subject.isDataCurrent());

  subject.setInitialized(false);
  flushEvents();
  EXPECT_EQ(1, initSpy.count());
  EXPECT_FALSE(subject.isInitialized());

  // A late subscriber learns that the data is already there.
  QTimer receiver;
  EXPECT_FALSE(subject.connectInitialized(&receiver, SLOT(stop()), nullptr));
  subject.setInitialized(true);
  EXPECT_TRUE(subject.connectInitialized(&receiver, SLOT(stop()), nullptr));
}

TEST(KxQDataSubjectTest, PostedInitializedComesAfterWhatWasPostedBefore)
{
  // Notes whether it was initialized when each plain event reached it.
  class Subject : public TestSubject
  {
  public:
    void customEvent(QEvent *event) override
    {
      if (event->type() == QEvent::User)
        seen.append(isInitialized());
      else
        TestSubject::customEvent(event);
    }
    QList<bool> seen;
  } subject;
  QSignalSpy initSpy(&subject, SIGNAL(initialized()));
  // Blocked signals hold notifications back, not the state.
  subject.recursiveBlockSignals(true);
  bool isEarly = true;
  std::thread worker(
      [&]
      {
        KxQPostBatch::begin();
        KxQPostBatch::post(&subject, new QEvent(QEvent::User));
        subject.postSetInitialized(true);
        isEarly = subject.isInitialized();
        KxQPostBatch::end();
        QCoreApplication::postEvent(&subject, new QEvent(QEvent::User));
      });
  worker.join();
  EXPECT_FALSE(isEarly);
  subject.recursiveBlockSignals(false);
  flushEvents();
  EXPECT_EQ(QList<bool>({false, true}), subject.seen);
  EXPECT_TRUE(subject.isInitialized());
  EXPECT_EQ(1, initSpy.count());
}

// A batch's subjects share one initialized notice, which tells of the
// changes made before it came; a later change is a notice of its own.
TEST(KxQDataSubjectTest, SubjectsInitializedInABatchHearOneNoticeEachInOrder)
{
  TestSubject first;
  TestSubject second;
  auto gone = std::make_unique<TestSubject>();
  // Moved to a thread with a loop before the batch is delivered.
  auto moved = std::make_unique<TestSubject>();
  QThread other;
  other.start();
  QSignalSpy firstInit(&first, SIGNAL(initialized()));
  QSignalSpy firstChanged(&first, SIGNAL(subjectChanged()));
  QSignalSpy secondInit(&second, SIGNAL(initialized()));
  QSignalSpy secondChanged(&second, SIGNAL(subjectChanged()));
  std::atomic<int> movedInits{0};
  QObject::connect(moved.get(), &KxQDataSubject::initialized, moved.get(),
                   [&] { movedInits += QThread::currentThread() == &other; });
  std::thread worker(
      [&]
      {
        KxQPostBatch::begin();
        for (TestSubject *subject : {&first, gone.get(), &second, moved.get()})
        {
          subject->setInitialized(true);
          subject->notifySubjectChanged();
          subject->notifySubjectChanged();
        }
        KxQPostBatch::end();
      });
  worker.join();
  gone.reset();
  moved->moveToThread(&other);
  flushEvents();
  EXPECT_EQ(1, firstInit.count());
  EXPECT_EQ(1, firstChanged.count());
  EXPECT_EQ(1, secondInit.count());
  EXPECT_EQ(1, secondChanged.count());
  EXPECT_TRUE(waitFor([&] { return movedInits.load() == 1; }, 10000));

  first.notifySubjectChanged();
  flushEvents();
  EXPECT_EQ(2, firstChanged.count());
  EXPECT_EQ(1, firstInit.count());
  // Deleted on its thread as that ends.
  moved.release()->deleteLater();
  other.quit();
  other.wait();
}

TEST(KxQDataSubjectTest, ProductionOnDemandPausesAndResumesProducer)
{
  FakeProducer producer;
  TestSubject subject(&producer, true);
  EXPECT_FALSE(subject.canPauseProduction());

  subject.setInitialized(true);
  flushEvents();
  // Nobody listens: the producer is paused once.
  EXPECT_EQ(1, producer.myPauseCount);
  EXPECT_TRUE(subject.testFlags(KxQDataSubject::FLAG_PRODUCTION_PAUSED));
  EXPECT_FALSE(subject.isDataCurrent());

  // A receiver of destroyed() is no listener.
  QTimer watcher;
  QObject::connect(&subject, SIGNAL(destroyed()), &watcher, SLOT(stop()));
  QObject::disconnect(&subject, SIGNAL(destroyed()), &watcher, SLOT(stop()));
  flushEvents();
  EXPECT_EQ(0, producer.myResumeCount);
  EXPECT_EQ(1, producer.myPauseCount);

  QTimer listener;
  subject.connectSubjectChanged(&listener, SLOT(stop()));
  flushEvents();
  EXPECT_EQ(1, producer.myResumeCount);
  EXPECT_FALSE(subject.testFlags(KxQDataSubject::FLAG_PRODUCTION_PAUSED));

  // Changes reach the listener while it listens.
  QSignalSpy spy(&subject, SIGNAL(subjectChanged()));
  subject.postSubjectChanged();
  flushEvents();
  EXPECT_EQ(1, spy.count());

  QObject::disconnect(&subject, SIGNAL(subjectChanged()), &listener, SLOT(stop()));
  flushEvents();
  // The spy still listens.
  EXPECT_EQ(1, producer.myPauseCount);
  QObject::disconnect(&subject, SIGNAL(subjectChanged()), &spy, nullptr);
  flushEvents();
  EXPECT_EQ(2, producer.myPauseCount);
  EXPECT_TRUE(producer.isPaused());
}

TEST(KxQDataSubjectTest, WatchedSignalsCountAsListeners)
{
  FakeProducer producer;
  TestSubject subject(&producer, true);
  subject.addWatchedSignal("2initialized()");
  subject.setInitialized(true);
  flushEvents();
  EXPECT_EQ(1, producer.myPauseCount);

  QTimer listener;
  QObject::connect(&subject, SIGNAL(initialized()), &listener, SLOT(stop()));
  flushEvents();
  EXPECT_EQ(1, producer.myResumeCount);
}

TEST(KxQDataSubjectTest, DeletingSubjectsWithQueuedEventsDeliversToTheOthersOnly)
{
  // Each subject records what reaches it; a deleted one must get nothing
  // (AddressSanitizer reports a delivery to freed memory).
  class Recorder : public TestSubject
  {
  public:
    explicit Recorder(QList<QPair<int, int>> *log, int id) : myLog(log), myId(id) {}
    void customEvent(QEvent *event) override
    {
      myLog->append(qMakePair(myId, int(event->type())));
      TestSubject::customEvent(event);
    }
    QList<QPair<int, int>> *myLog;
    int myId;
  };
  QList<QPair<int, int>> log;
  std::vector<Recorder *> subjects;
  for (int i = 0; i < 6; ++i)
    subjects.push_back(new Recorder(&log, i));
  QList<QPair<int, int>> expected;
  const int plain = QEvent::User + 7;
  for (int i = 0; i < 6; ++i)
  {
    subjects[size_t(i)]->postSubjectChanged();
    // A direct post between two subject events keeps its place.
    QCoreApplication::postEvent(subjects[size_t(i)], new QEvent(QEvent::Type(plain)));
    if (i % 2 == 1)
    {
      expected.append(qMakePair(i, int(KxQEmitSignalEvent::EVENT_TYPE)));
      expected.append(qMakePair(i, plain));
    }
  }
  // The subject's own queue holds no event of the subject's: deleting it
  // searches no queue.
  QCoreApplication::sendPostedEvents(subjects[0], int(KxQEmitSignalEvent::EVENT_TYPE));
  EXPECT_TRUE(log.isEmpty());
  for (int i = 0; i < 6; i += 2)
    delete subjects[size_t(i)];
  flushEvents();
  EXPECT_EQ(expected, log);
  for (int i = 1; i < 6; i += 2)
    delete subjects[size_t(i)];
}

TEST(KxQDataSubjectTest, DestroyLaterDropsPendingChangeAndDeletesOnGuiThread)
{
  TestSubject *subject = new TestSubject();
  QPointer<KxQDataSubject> guard(subject);
  QSignalSpy changeSpy(subject, SIGNAL(subjectChanged()));
  int destroyedCount = 0;
  QObject::connect(subject, &QObject::destroyed, [&destroyedCount] { ++destroyedCount; });

  subject->postSubjectChanged();
  std::thread worker([subject] { subject->destroyLater(); });
  worker.join();
  EXPECT_TRUE(subject->isInitialized());
  // Posted after the deletion mark: dropped at once.
  subject->postSubjectChanged();

  ASSERT_TRUE(waitFor([&] { return guard.isNull(); }));
  EXPECT_EQ(0, changeSpy.count());
  EXPECT_EQ(2, destroyedCount);
}

TEST(KxQEmitSignalEventTest, CarriesPayloadToGuiThread)
{
  EventSink sink;
  std::thread worker(
      [&sink]
      {
        KxQEmitSignalEvent *event =
            new KxQEmitSignalEvent(4711, new QVariant(QString("payload")), new QVariant(42));
        event->myArgs = new QList<QVariant>{QVariant(1.5), QVariant(true)};
        QCoreApplication::postEvent(&sink, event);
      });
  worker.join();
  ASSERT_TRUE(waitFor([&] { return sink.myCount == 1; }));
  EXPECT_EQ(QThread::currentThread(), sink.myThread);
  EXPECT_EQ(int(KxQEmitSignalEvent::EVENT_TYPE), sink.myType);
  EXPECT_EQ(4711, sink.myCode);
  EXPECT_EQ(QString("payload"), sink.myArg1.toString());
  EXPECT_EQ(42, sink.myArg2.toInt());
  EXPECT_FALSE(sink.myHasArg3);
  ASSERT_EQ(2, sink.myExtra.size());
  EXPECT_DOUBLE_EQ(1.5, sink.myExtra.at(0).toDouble());
}

TEST(KxQPacketEventTest, CarriesOwnCopyToGuiThread)
{
  EventSink sink;
  std::thread worker(
      [&sink]
      {
        KxNetPacket packet;
        packet.setCommand(77);
        packet.uByte2ToBuf(1234);
        packet.strToBuf("hello robot");
        packet.finalizePacket();
        // Read part of it first: the copy starts reading from the beginning.
        packet.resetRead();
        packet.bufToUByte2();
        QCoreApplication::postEvent(&sink, new KxQPacketEvent(5, &packet));
      });
  worker.join();
  ASSERT_TRUE(waitFor([&] { return sink.myCount == 1; }));
  EXPECT_EQ(QThread::currentThread(), sink.myThread);
  EXPECT_EQ(int(KxQPacketEvent::EVENT_TYPE), sink.myType);
  EXPECT_EQ(5, sink.myCode);
  EXPECT_EQ(1234, sink.myNumber);
  EXPECT_EQ(QString("hello robot"), sink.myText);
  EXPECT_EQ(77, sink.myCommand);

  KxQItemPacketEvent item(0, nullptr);
  EXPECT_EQ(int(KxQItemPacketEvent::EVENT_TYPE), int(item.type()));
  EXPECT_EQ(nullptr, item.packet());
}

namespace
{
class PollingThread : public KxQThread
{
public:
  void run() override
  {
    while (!isQuitting())
      QThread::msleep(1);
  }
};

std::atomic<bool> ourLoopRunning{false};
std::atomic<bool> ourLoopEnded{false};

// Its loop uses nothing of its own, so the base destructor may end it.
class BareLoopThread : public KxQThread
{
public:
  void run() override
  {
    ourLoopRunning = true;
    while (!KxQThread::isQuitting())
      QThread::msleep(1);
    ourLoopEnded = true;
  }
};
} // namespace

TEST(KxQThreadTest, DestroyedWhileRunningWaitsForTheLoop)
{
  {
    BareLoopThread thread;
    thread.start();
    ASSERT_TRUE(waitFor([] { return ourLoopRunning.load(); }));
    // Destroyed while running: told to quit and joined, no abort.
  }
  EXPECT_TRUE(ourLoopEnded);
}

TEST(KxQThreadTest, LoopEndsWhenQuitting)
{
  PollingThread thread;
  thread.setObjectName("poller");
  EXPECT_FALSE(thread.isQuitting());
  thread.start();
  thread.handleQuit();
  EXPECT_TRUE(thread.wait(5000));
  EXPECT_TRUE(thread.isQuitting());
}
