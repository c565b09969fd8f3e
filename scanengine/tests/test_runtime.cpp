#include "ScanTestUtil.h"
#include "SgInternal.h"

#include "fwtesting/TestUtil.h"

#include <atomic>
#include <cmath>
#include <thread>

using namespace scantest;

namespace
{

TEST(SgAlloc, SerialisedBetweenCreateAndDestroy)
{
  ASSERT_EQ(SgMutexCreate(&SgAllocMutex), 1);
  // Two threads allocating and freeing at once.
  auto churn = []
  {
    for (int i = 0; i < 2000; ++i)
    {
      void *p = Sgmalloc(64);
      void *q = Sgrealloc(Sgcalloc(4, 16), 256);
      ASSERT_NE(p, nullptr);
      ASSERT_NE(q, nullptr);
      Sgfree(p);
      Sgfree(q);
    }
  };
  std::thread other(churn);
  churn();
  other.join();

  // The thread that holds the allocation mutex may still allocate.
  ASSERT_EQ(SgMutexLock(&SgAllocMutex), 1);
  void *p = Sgmalloc(16);
  EXPECT_NE(p, nullptr);
  Sgfree(p);
  EXPECT_EQ(SgMutexUnlock(&SgAllocMutex), 1);
  EXPECT_EQ(SgMutexDestroy(&SgAllocMutex), 1);
  EXPECT_EQ(SgAllocMutex, nullptr);
}

// The caller's order when it goes: take the allocation mutex, stop its
// worker, release the mutex. The worker, like an engine step, allocates
// once more before it gets back to its stop test: it can end only once the
// mutex is free.
TEST(SgAlloc, StoppingAWorkerUnderTheAllocationMutexEnds)
{
  ASSERT_EQ(SgMutexCreate(&SgAllocMutex), 1);
  std::atomic<bool> running{true}, ended{false};
  std::thread worker(
      [&]
      {
        for (bool last = false; !last;)
        {
          last = !running;
          Sgfree(Sgmalloc(32));
        }
        ended = true;
      });

  ASSERT_EQ(SgMutexLock(&SgAllocMutex), 1);
  int stopped = SgStopWorker([&] { running = false; },
                             [&] { return fwtest::waitFor([&] { return ended.load(); }, 10000); });
  // The caller's lock is still held: releasing it works.
  EXPECT_EQ(SgMutexUnlock(&SgAllocMutex), 1);
  EXPECT_EQ(stopped, 1);
  worker.join();

  // A thread that holds nothing: stop and wait as they are.
  std::atomic<bool> asked{false};
  EXPECT_EQ(SgStopWorker([&] { asked = true; }, [&] { return asked.load(); }), 1);
  EXPECT_EQ(SgMutexDestroy(&SgAllocMutex), 1);

  Printed printed = capture(
      [&]
      {
        EXPECT_EQ(SgStopWorker([] {}, [] { return false; }), 0);
        EXPECT_EQ(SgStopWorker(nullptr, [] { return true; }), 0);
      });
  EXPECT_EQ(printed.err,
            "SgStopWorker: the thread did not end\nSgStopWorker: no stop or no join given\n");
}

TEST(SgAlloc, FailedLockRefusesTheAllocation)
{
  // The flag is on but the allocation mutex does not exist: no allocation
  // may run unlocked.
  SgMutex other = nullptr;
  ASSERT_EQ(SgMutexCreate(&other), 1);
  void *p = reinterpret_cast<void *>(1);
  Printed printed = capture([&] { p = Sgmalloc(16); });
  EXPECT_EQ(p, nullptr);
  EXPECT_NE(printed.err.find("SgMutexLock: Failed to lock due to unknown error"),
            std::string::npos);
  EXPECT_EQ(SgMutexDestroy(&other), 1);
  // Switched off again: bare allocation.
  p = Sgmalloc(16);
  EXPECT_NE(p, nullptr);
  Sgfree(p);
}

TEST(SgAlloc, MutexMisuseIsReported)
{
  SgMutex none = nullptr;
  Printed printed = capture(
      [&]
      {
        EXPECT_EQ(SgMutexLock(&none), 0);
        EXPECT_EQ(SgMutexUnlock(&none), 0);
        EXPECT_EQ(SgMutexDestroy(&none), 0);
      });
  EXPECT_NE(printed.err.find("SgMutexLock: Failed to lock due to unknown error"),
            std::string::npos);
  EXPECT_NE(printed.err.find("SgMutexUnlock: Failed to unlock for an unknown reason"),
            std::string::npos);
  EXPECT_NE(printed.err.find("SgMutexDestroy: Failed to destroy mutex"), std::string::npos);

  // Unlocking a mutex this thread does not hold fails.
  SgMutex m = nullptr;
  ASSERT_EQ(SgMutexCreate(&m), 1);
  printed = capture([&] { EXPECT_EQ(SgMutexUnlock(&m), 0); });
  EXPECT_NE(printed.err.find("SgMutexUnlock"), std::string::npos);
  EXPECT_EQ(SgMutexDestroy(&m), 1);
}

TEST(NormAngle, Table)
{
  struct Case
  {
    double in, want;
  } cases[] = {
      {M_PI, -M_PI},
      {-M_PI, M_PI},
      {3 * M_PI, M_PI},
      {-3 * M_PI, -M_PI},
      {7 * M_PI / 2, -M_PI / 2},
      {-7 * M_PI / 2, M_PI / 2},
      {0.5, 0.5},
      {0, 0},
      {2 * M_PI, 0},
      {100 * M_PI + 0.25, 0.25},
      {-2 * M_PI + 0.1, 0.1},
  };
  for (const Case &c : cases)
    EXPECT_NEAR(NormAngle(c.in), c.want, 1e-9) << c.in;
  EXPECT_NEAR(NormAngleMod(0.8, M_PI / 2), 0.8 - M_PI / 2, 1e-12);
  EXPECT_DOUBLE_EQ(NormAngleMod(0.7, M_PI / 2), 0.7);
  EXPECT_NEAR(NormAngleMod(5 * M_PI / 2 + 0.1, M_PI / 2), 0.1, 1e-9);
  EXPECT_TRUE(std::isnan(NormAngle(NAN)));
}

TEST(NormAngle, StrangeAnglesAreReported)
{
  double r = 0;
  Printed printed = capture([&] { r = NormAngle(1e21); });
  EXPECT_NE(printed.err.find("NormAngle: strange angle: 1e+21"), std::string::npos);
  EXPECT_TRUE(std::isfinite(r));
  printed = capture([&] { NormAngleMod(-1e21, 1.0); });
  EXPECT_NE(printed.err.find("NormAngleMod: strange angle: -1e+21"), std::string::npos);
  printed = capture([&] { r = NormAngle(INFINITY); });
  EXPECT_NE(printed.err.find("strange angle: inf"), std::string::npos);
  EXPECT_TRUE(std::isnan(r));
}

TEST(SgOpenStream, DashIsTheStandardStream)
{
  Printed printed = capture(
      []
      {
        FILE *out = SgOpenStream("-", "w");
        ASSERT_NE(out, nullptr);
        fputs("through the dash\n", out);
        fclose(out);
        // The standard output is still open.
        EXPECT_GE(printf("after\n"), 0);
      });
  EXPECT_EQ(printed.out, "through the dash\nafter\n");

  fwtest::TempDir dir;
  std::string path = dir.file("-minus");
  FILE *f = SgOpenStream(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("x", f);
  fclose(f);
  EXPECT_EQ(fwtest::readAll(path), "x");
  EXPECT_EQ(SgOpenStream(nullptr, "r"), nullptr);
  EXPECT_EQ(SgOpenStream("-", nullptr), nullptr);
  EXPECT_EQ(SgOpenStream(dir.file("missing").c_str(), "r"), nullptr);
  // UTF-8 names open as they are.
  std::string utf8 = dir.write("Käse-Übersicht.2d", "y");
  f = Sgfopen(utf8.c_str(), "r");
  ASSERT_NE(f, nullptr);
  fclose(f);
}

TEST(SgTimedPrintf, SameMillisecondIsIndented)
{
  std::string a = sg::timedPrefix(1234567);
  std::string b = sg::timedPrefix(1234567);
  std::string c = sg::timedPrefix(1234568);
  EXPECT_EQ(a, "1234.567: ");
  EXPECT_EQ(b, std::string(10, ' '));
  EXPECT_EQ(c, "1234.568: ");
  EXPECT_EQ(sg::timedPrefix(5), "   0.005: ");

  Printed printed = capture([] { SgTimedPrintf("# step %d\n", 3); });
  ASSERT_EQ(printed.out.size(), 10 + strlen("# step 3\n"));
  EXPECT_EQ(printed.out.substr(10), "# step 3\n");
}

struct Item
{
  SgNode node;
  int value;
};

TEST(SgList, AppendWalkRemove)
{
  SgList list;
  SgListInit(&list);
  EXPECT_TRUE(SgListIsEmpty(&list));
  EXPECT_EQ(SgListCount(&list), 0);
  EXPECT_EQ(SgListFirst(&list)->succ, nullptr);
  EXPECT_EQ(SgListRemoveHead(&list), nullptr);

  Item items[4];
  for (int i = 0; i < 4; ++i)
  {
    items[i].value = i;
    SgListAppend(&list, &items[i].node);
  }
  EXPECT_EQ(SgListCount(&list), 4);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(SgNodePosition(&items[i].node), i);
    EXPECT_EQ(SgListGet(&list, i), &items[i].node);
  }
  EXPECT_EQ(SgListGet(&list, 4), nullptr);
  EXPECT_EQ(SgListGet(&list, -1), nullptr);

  SgListRemove(&items[1].node);
  std::vector<int> seen;
  for (SgNode *n = SgListFirst(&list); n->succ != nullptr; n = n->succ)
    seen.push_back(reinterpret_cast<Item *>(n)->value);
  EXPECT_EQ(seen, (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(SgNodePosition(&items[3].node), 2);
  EXPECT_EQ(SgListRemoveHead(&list), &items[0].node);
  SgListRemove(&items[3].node);
  EXPECT_EQ(SgListCount(&list), 1);
  SgListRemove(&items[2].node);
  EXPECT_TRUE(SgListIsEmpty(&list));
}

} // namespace
