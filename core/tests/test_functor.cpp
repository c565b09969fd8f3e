#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/KxCallbackList.h"
#include "base/KxFunctor.h"
#include "base/KxFunctorList.h"
#include "base/KxLog.h"
#include "base/KxThreadedCallbackList.h"

#include "fwtesting/TestUtil.h"

using fwtest::LogCapture;
using fwtest::waitFor;

namespace
{
struct Target
{
  std::vector<std::string> calls;
  void zero() { calls.push_back("zero"); }
  void two(int a, const std::string &b) { calls.push_back(std::to_string(a) + b); }
  int four(int a, int b, int c) { return a * 100 + b * 10 + c; }
};

std::vector<std::string> ourGlobalCalls;
std::string join3(int a, int b, int c)
{
  std::string s = std::to_string(a) + std::to_string(b) + std::to_string(c);
  ourGlobalCalls.push_back(s);
  return s;
}

// Records its name into a shared order list when called.
struct OrderRecorder
{
  std::vector<std::string> *order;
  std::string tag;
  void call() { order->push_back(tag); }
};

} // namespace

// Every kind compiles with value, pointer and reference arguments.
template class KxFunctorC<Target>;
template class KxFunctor1C<Target, const char *>;
template class KxFunctor3C<Target, int, double *, const std::string &>;
template class KxFunctor4C<Target, int, int, int, const std::string &>;
template class KxRetFunctorC<bool, Target>;
template class KxRetFunctor1C<void *, Target, void *>;
template class KxRetFunctor2C<int, Target, int, const std::string &>;
template class KxGlobalFunctor1<const char *>;
template class KxGlobalFunctor2<const char *, FILE *>;
template class KxGlobalRetFunctor<bool>;
template class KxGlobalRetFunctor3<Target *, const char *, const char *, const char *>;

TEST(KxFunctorTest, StoredArgumentsFillTheRest)
{
  KxGlobalRetFunctor3<std::string, int, int, int> g(&join3, 1, 2, 3);
  g.invoke();
  EXPECT_EQ(ourGlobalCalls.back(), "123");
  EXPECT_EQ(g.invokeWithResult(7), "723");
  EXPECT_EQ(g.invokeWithResult(7, 8), "783");
  EXPECT_EQ(g.invokeWithResult(7, 8, 9), "789");
  g.setArg2(5);
  EXPECT_EQ(g.invokeWithResult(), "153");

  Target target;
  KxFunctor2C<Target, int, const std::string &> f(&target, &Target::two, 4, "x");
  f.invoke();
  f.invoke(5);
  f.invoke(6, "y");
  KxFunctor *base = &f;
  base->invoke();
  EXPECT_EQ(target.calls, (std::vector<std::string>{"4x", "5x", "6y", "4x"}));

  KxRetFunctor3C<int, Target, int, int, int> r(target, &Target::four, 1, 2, 3);
  EXPECT_EQ(r.invokeWithResult(), 123);
  EXPECT_EQ(r.invokeWithResult(9), 923);
  Target other;
  KxFunctorC<Target> z(&target, &Target::zero);
  z.setObject(other);
  z.invoke();
  EXPECT_EQ(other.calls, std::vector<std::string>{"zero"});
}

TEST(KxFunctorTest, NamesAndMissingTarget)
{
  KxFunctorC<Target> f;
  EXPECT_STREQ(f.getName(), "");
  std::string longName(3000, 'n');
  f.setNameFormatted("%s-%d", longName.c_str(), 5);
  EXPECT_EQ(std::string(f.getName()), longName + "-5");

  LogCapture capture(KxLog::Terse);
  f.invoke(); // no object: logs and does nothing
  KxRetFunctor1C<int, Target, int> r;
  EXPECT_EQ(r.invokeWithResult(3), 0);
  std::vector<std::string> lines = capture.take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("ASSERT: \"target != NULL\" in base/KxFunctor (", 0), 0u);
}

TEST(KxCallbackListTest, PriorityOrderAndLogLines)
{
  std::vector<std::string> order;
  OrderRecorder a{&order, "10a"}, b{&order, "50"}, c{&order, "10b"}, d{&order, "90"};
  KxFunctorC<OrderRecorder> fa(&a, &OrderRecorder::call), fb(&b, &OrderRecorder::call),
      fc(&c, &OrderRecorder::call), fd(&d, &OrderRecorder::call);
  fb.setName("writer");
  KxCallbackList list("L", KxLog::Normal, false);
  list.add(&fa, 10);
  list.add(&fb, 50);
  list.add(&fc, 10);
  list.add(&fd, 90);
  list.add(nullptr, 70);

  LogCapture capture(KxLog::Normal);
  list.invoke();
  EXPECT_EQ(order, (std::vector<std::string>{"90", "50", "10a", "10b"}));
  std::vector<std::string> expected = {"L: Starting calls",
                                       "L: Calling unnamed functor at 90",
                                       "L: Calling functor 'writer' at 50",
                                       "L: Calling unnamed functor at 10",
                                       "L: Calling unnamed functor at 10",
                                       "L: Ended calls"};
  EXPECT_EQ(capture.take(), expected);
}

TEST(KxCallbackListTest, RemoveAndSingleShot)
{
  std::vector<std::string> order;
  OrderRecorder a{&order, "a"}, b{&order, "b"};
  KxFunctorC<OrderRecorder> fa(&a, &OrderRecorder::call), fb(&b, &OrderRecorder::call);

  KxCallbackList list;
  list.add(&fa, 1);
  list.add(&fb, 2);
  list.add(&fa, 3);
  list.remove(&fa); // both entries
  list.remove(&fa); // not there: nothing
  list.invoke();
  EXPECT_EQ(order, std::vector<std::string>{"b"});

  KxCallbackList once("S", KxLog::Normal, true);
  once.add(&fa, 1);
  LogCapture capture(KxLog::Normal);
  once.invoke();
  EXPECT_EQ(once.size(), 0u);
  once.invoke();
  std::vector<std::string> expected = {"S: Starting calls",    "S: Calling unnamed functor at 1",
                                       "S: Ended calls",       "S: Clearing callbacks",
                                       "S: Starting calls",    "S: Ended calls",
                                       "S: Clearing callbacks"};
  EXPECT_EQ(capture.take(), expected);
}

namespace
{
// A callback that changes its own list while it is being walked.
struct Mutator
{
  KxCallbackList *list = nullptr;
  KxFunctorC<OrderRecorder> *victim = nullptr;
  KxFunctorC<OrderRecorder> *added = nullptr;
  void call()
  {
    list->remove(victim);
    delete victim; // gone for good: the walk must not call it
    victim = nullptr;
    list->add(added, 1);
  }
};
} // namespace

TEST(KxCallbackListTest, CallbackMayChangeTheListDuringTheWalk)
{
  std::vector<std::string> order;
  OrderRecorder late{&order, "late"}, add{&order, "added"};
  Mutator m;
  KxCallbackList list;
  KxFunctorC<Mutator> fm(&m, &Mutator::call);
  KxFunctorC<OrderRecorder> fadd(&add, &OrderRecorder::call);
  m.list = &list;
  m.victim = new KxFunctorC<OrderRecorder>(&late, &OrderRecorder::call);
  m.added = &fadd;
  list.add(&fm, 10);
  list.add(m.victim, 5);

  list.invoke();
  EXPECT_TRUE(order.empty());
  list.remove(&fm);
  list.invoke();
  EXPECT_EQ(order, std::vector<std::string>{"added"});
}

TEST(KxThreadedCallbackListTest, RunsRoundsAndStopsOnDestruction)
{
  std::atomic<int> calls{0};
  struct Counter
  {
    std::atomic<int> *calls;
    void call() { ++*calls; }
  } counter{&calls};
  KxFunctorC<Counter> f(&counter, &Counter::call);
  {
    KxThreadedCallbackList threaded(1, "Tester");
    EXPECT_EQ(threaded.getThreadName(), "KxThreadedCallbackList::Tester");
    threaded.add(&f, 50);
    // Other threads may change the list while rounds run.
    std::thread changer(
        [&]
        {
          for (int i = 0; i < 200; ++i)
          {
            threaded.add(&f, i);
            threaded.remove(&f);
            threaded.add(&f, 50);
          }
        });
    changer.join();
    ASSERT_TRUE(waitFor([&] { return calls.load() >= 3; }));
    EXPECT_TRUE(threaded.getRunning());
  }
  // The destructor has joined the thread: no further calls.
  int after = calls.load();
  std::this_thread::yield();
  EXPECT_EQ(calls.load(), after);
}

namespace
{
// Appends its tag to a shared order; may run an action once while called.
struct Tagged : public KxFunctor1<int>
{
  Tagged(std::vector<std::string> *order, const std::string &tag) : myOrder(order), myTag(tag) {}
  void invoke() override { invoke(0); }
  void invoke(int code) override
  {
    myOrder->push_back(myTag + std::to_string(code));
    if (myAction)
    {
      auto action = myAction;
      myAction = nullptr;
      action();
    }
  }
  std::vector<std::string> *myOrder;
  std::string myTag;
  std::function<void()> myAction;
};
} // namespace

TEST(KxFunctorListTest, PositionsAndRefusals)
{
  LogCapture log;
  std::vector<std::string> order;
  Tagged a(&order, "a"), b(&order, "b"), c(&order, "c");
  KxFunctorList<KxFunctor1<int>> list("Owner::add invalid position (%i)", "Owner::add null",
                                      "Owner::rem null");
  list.setLogPrefix("robot1: ");
  struct Case
  {
    Tagged *functor;
    int position;
    bool added;
    const char *message;
  };
  const Case cases[] = {
      {&a, KxFunctorList<KxFunctor1<int>>::LAST, true, nullptr},
      {&b, KxFunctorList<KxFunctor1<int>>::FIRST, true, nullptr},
      {&c, 3, false, "robot1: Owner::add invalid position (3)"},
      {&c, 0, false, "robot1: Owner::add invalid position (0)"},
      {nullptr, 2, false, "robot1: Owner::add null"},
  };
  for (const Case &k : cases)
  {
    log.clear();
    EXPECT_EQ(k.added, list.add(k.functor, k.position)) << k.position;
    if (k.message != nullptr)
      EXPECT_EQ(log.lines(), std::vector<std::string>{k.message});
    else
      EXPECT_TRUE(log.lines().empty());
  }
  list.invoke(7);
  EXPECT_EQ(order, (std::vector<std::string>{"b7", "a7"}));
  log.clear();
  list.remove(nullptr);
  EXPECT_TRUE(log.contains("robot1: Owner::rem null"));

  // Without texts nothing is said, and null is still refused.
  LogCapture quiet;
  KxFunctorList<KxFunctor> silent;
  EXPECT_FALSE(silent.add(nullptr));
  EXPECT_FALSE(silent.add(&a, 9));
  EXPECT_TRUE(quiet.lines().empty());
  EXPECT_TRUE(silent.empty());
}

TEST(KxFunctorListTest, RemoveEveryEntryOrOne)
{
  std::vector<std::string> order;
  Tagged a(&order, "a"), b(&order, "b");
  KxFunctorList<KxFunctor1<int>> list;
  for (Tagged *f : {&a, &b, &a, &a})
    list.add(f);
  EXPECT_TRUE(list.removeOne(&a));
  EXPECT_EQ(list.getList(), (std::list<KxFunctor1<int> *>{&b, &a, &a}));
  list.remove(&a);
  EXPECT_EQ(list.getList(), (std::list<KxFunctor1<int> *>{&b}));
  EXPECT_FALSE(list.removeOne(&a));
  list.clear();
  EXPECT_EQ(0u, list.size());
}

TEST(KxFunctorListTest, CallbacksMayChangeTheListDuringARound)
{
  std::vector<std::string> order;
  Tagged a(&order, "a"), b(&order, "b"), c(&order, "c");
  KxFunctorList<KxFunctor1<int>> list;
  list.add(&a);
  list.add(&b);
  // a removes itself and adds c: this round still calls b, not c.
  a.myAction = [&]
  {
    list.remove(&a);
    list.add(&c);
  };
  list.invoke(1);
  EXPECT_EQ(order, (std::vector<std::string>{"a1", "b1"}));
  order.clear();
  list.invoke(2);
  EXPECT_EQ(order, (std::vector<std::string>{"b2", "c2"}));
}

TEST(KxFunctorListTest, LongListRoundAlsoWalksACopy)
{
  // More functors than a round copies on the stack: the first one removes
  // all the others, who are still called in this round and gone in the next.
  std::vector<std::string> order;
  std::vector<std::unique_ptr<Tagged>> tagged;
  KxFunctorList<KxFunctor1<int>> list;
  for (int i = 0; i < 12; ++i)
  {
    tagged.emplace_back(new Tagged(&order, std::string(1, char('a' + i))));
    list.add(tagged.back().get());
  }
  tagged.front()->myAction = [&]
  {
    for (size_t i = 1; i < tagged.size(); ++i)
      list.remove(tagged[i].get());
  };
  list.invoke(1);
  EXPECT_EQ(order.size(), 12u);
  EXPECT_EQ(order.back(), "l1");
  order.clear();
  list.invoke(2);
  EXPECT_EQ(order, (std::vector<std::string>{"a2"}));
}

TEST(KxFunctorListTest, RemovedOnAnotherThreadIsNotCalledOnceRemoveReturns)
{
  std::vector<std::string> order;
  Tagged slow(&order, "slow"), victim(&order, "victim");
  KxFunctorList<KxFunctor1<int>> list;
  list.add(&slow);
  list.add(&victim);
  std::atomic<bool> inRound{false};
  std::atomic<bool> removed{false};
  std::thread remover;
  // While the round is in slow, another thread removes victim: remove waits
  // for the round, which still calls victim, and no later round does.
  slow.myAction = [&]
  {
    inRound = true;
    remover = std::thread(
        [&]
        {
          list.remove(&victim);
          removed = true;
        });
    // The remover cannot finish while this round runs.
    EXPECT_FALSE(fwtest::waitFor([&] { return removed.load(); }, 50));
  };
  list.invoke(1);
  remover.join();
  EXPECT_TRUE(removed);
  list.invoke(2);
  EXPECT_EQ(order, (std::vector<std::string>{"slow1", "victim1", "slow2"}));
}

TEST(KxFunctorListTest, AddOnAnotherThreadDoesNotWaitForTheRound)
{
  // A thread holding a lock that a callback takes may still add: its add
  // must not wait for the round, or the two would wait on each other.
  std::vector<std::string> order;
  Tagged slow(&order, "slow"), late(&order, "late");
  KxFunctorList<KxFunctor1<int>> list;
  list.add(&slow);
  std::atomic<bool> added{false};
  std::thread adder;
  slow.myAction = [&]
  {
    adder = std::thread(
        [&]
        {
          list.add(&late);
          added = true;
        });
    EXPECT_TRUE(fwtest::waitFor([&] { return added.load(); }, 5000));
  };
  list.invoke(1);
  adder.join();
  list.invoke(2);
  EXPECT_EQ(order, (std::vector<std::string>{"slow1", "slow2", "late2"}));
}
