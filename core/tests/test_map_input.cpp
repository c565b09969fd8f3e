// What the map reader takes as input: files that hold less than their
// header announces, files that are no regular files, and files without line
// breaks, whose cost in memory is counted here by the program's own
// operator new.

#include "MapTestSupport.h"

#include "map/KxMapScan.h"
#include "map/KxMapSimple.h"

#include <malloc.h>
#include <sys/stat.h>
#include <fcntl.h>

#include <future>
#include <new>

// The thread sanitizer's runtime brings its own operator new, linked into
// the program; there nothing is counted.
#if defined(__SANITIZE_THREAD__)
#define MAP_INPUT_COUNTS_NEW 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MAP_INPUT_COUNTS_NEW 0
#endif
#endif
#ifndef MAP_INPUT_COUNTS_NEW
#define MAP_INPUT_COUNTS_NEW 1
#endif

namespace
{
std::atomic<size_t> ourLive{0};
std::atomic<size_t> ourPeak{0};

void *countedAlloc(size_t size)
{
  void *p = malloc(size == 0 ? 1 : size);
  if (p == nullptr)
    throw std::bad_alloc();
  const size_t now = ourLive += malloc_usable_size(p);
  size_t peak = ourPeak.load();
  while (now > peak && !ourPeak.compare_exchange_weak(peak, now))
  {
  }
  return p;
}

void countedFree(void *p) noexcept
{
  if (p == nullptr)
    return;
  ourLive -= malloc_usable_size(p);
  free(p);
}

/// The most memory held at once while f runs, beyond what was held before.
template <class F> size_t peakDuring(F f)
{
  const size_t before = ourLive.load();
  ourPeak = before;
  f();
  return ourPeak.load() - before;
}
} // namespace

#if MAP_INPUT_COUNTS_NEW
void *operator new(size_t size) { return countedAlloc(size); }
void *operator new[](size_t size) { return countedAlloc(size); }
void *operator new(size_t size, const std::nothrow_t &) noexcept
{
  try
  {
    return countedAlloc(size);
  }
  catch (...)
  {
    return nullptr;
  }
}
void *operator new[](size_t size, const std::nothrow_t &t) noexcept
{
  return operator new(size, t);
}
void operator delete(void *p) noexcept { countedFree(p); }
void operator delete[](void *p) noexcept { countedFree(p); }
void operator delete(void *p, size_t) noexcept { countedFree(p); }
void operator delete[](void *p, size_t) noexcept { countedFree(p); }
#endif

using maptest::LogCapture;
using maptest::TempDir;

namespace
{
std::string pointLines(int count)
{
  std::string out;
  for (int i = 0; i < count; ++i)
    out += std::to_string(i) + " " + std::to_string(2 * i) + "\n";
  return out;
}

std::string segmentLines(int count)
{
  std::string out;
  for (int i = 0; i < count; ++i)
    out += std::to_string(i) + " 0 " + std::to_string(i) + " 100\n";
  return out;
}
} // namespace

TEST(KxMapSimpleInputTest, WhatTheHeaderAnnouncesAndTheFileLacksIsReported)
{
  struct Case
  {
    const char *name;
    std::string text;
    size_t points, lines;
    const char *error; // "" when the file holds what it announces
  };
  const std::vector<Case> cases = {
      {"whole", "2D-Map\nNumPoints: 3\nDATA\n" + pointLines(3), 3, 0, ""},
      {"points cut short", "2D-Map\nNumPoints: 2000\nDATA\n" + pointLines(549), 549, 0,
       "holds 549 of 2000 points"},
      {"lines cut short",
       "2D-Map\nNumLines: 60\nNumPoints: 2\nLINES\n" + segmentLines(10) + "DATA\n1 2\n3 4\n", 2,
       10, "holds 10 of 60 lines"},
      {"cut inside the line block",
       "2D-Map\nNumLines: 60\nNumPoints: 2\nLINES\n" + segmentLines(10), 0, 10,
       "holds 10 of 60 lines, 0 of 2 points"},
      {"second scan type",
       "2D-Map-Ex\nSources: A B\nANumPoints: 2\nBNumPoints: 5\nA_DATA\n1 2\n3 4\nB_DATA\n" +
           pointLines(4),
       6, 0, "holds 4 of 5 B points"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.write("site.map", c.text);
    LogCapture log(KxLog::Terse);
    KxMapSimple map;
    char error[500] = "";
    // The map still loads, with what the file holds.
    ASSERT_TRUE(map.readFile(path.c_str(), error, sizeof(error)));
    size_t points = 0, lines = 0;
    for (const std::string &type : map.getScanTypes())
    {
      points += map.getPoints(type.c_str())->size();
      lines += map.getLines(type.c_str())->size();
    }
    EXPECT_EQ(c.points, points);
    EXPECT_EQ(c.lines, lines);
    if (c.error[0] == '\0')
    {
      EXPECT_STREQ("", error);
      EXPECT_FALSE(log.contains("its header announces"));
    }
    else
    {
      EXPECT_EQ("Map incomplete: '" + path + "' " + c.error, std::string(error));
      EXPECT_TRUE(log.contains("its header announces"));
    }
  }
}

TEST(KxMapSimpleInputTest, OnlyRegularFilesAreRead)
{
  TempDir dir;
  const std::string fifo = dir.file("pipe.map");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  const std::string folder = dir.file("folder.map");
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  for (const std::string &path : {fifo, folder})
  {
    SCOPED_TRACE(path);
    LogCapture log(KxLog::Terse);
    KxMapSimple map;
    char error[500] = "";
    auto read = std::async(std::launch::async,
                           [&] { return map.readFile(path.c_str(), error, sizeof(error)); });
    const bool finished = fwtest::waitFor(
        [&] { return read.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        5000);
    if (!finished && path == fifo)
    {
      // A reader stuck in its open: a writer that comes and goes lets it
      // end, so that the failure is reported and the test goes on.
      const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0)
        close(writer);
    }
    EXPECT_TRUE(finished) << "the read waited for a writer";
    EXPECT_FALSE(read.get());
    EXPECT_EQ("Map invalid: '" + path + "' is not a regular file", std::string(error));
    EXPECT_TRUE(log.contains("not a regular file"));
  }
}

TEST(KxMapSimpleInputTest, AFileWithoutLineBreaksIsHeldAboutOnce)
{
  // A few megabytes in one line: the reader's block grows in place and the
  // parser works on it there; at most one more copy is made at a time (the
  // first line read again for the message about a file that is no map, and
  // the log line that shows it), never the several copies and spare blocks
  // of old.
  if (!MAP_INPUT_COUNTS_NEW)
    GTEST_SKIP() << "operator new belongs to the thread sanitizer here";
  const size_t size = 4u << 20;
  struct Case
  {
    const char *name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"one word", std::string(size, 'x')},
      {"words", [size] {
         std::string text;
         while (text.size() < size)
           text += "word ";
         return text;
       }()},
      {"after the header", "2D-Map\nDATA\n" + std::string(size, '7')},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.write("one-line.map", c.text);
    KxMapSimple map;
    char error[500] = "";
    const size_t peak = peakDuring([&] { map.readFile(path.c_str(), error, sizeof(error)); });
    EXPECT_LT(peak, 5 * c.text.size() / 2) << peak / double(c.text.size()) << " times the file";
  }
}
