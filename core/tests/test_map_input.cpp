// What the map reader takes as input: files that hold less than their
// header announces, files that are no regular files, and files without line
// breaks, whose cost in memory is counted here by the program's own
// operator new.

#include "MapTestSupport.h"

#include "map/KxMapObject.h"
#include "map/KxMapScan.h"
#include "map/KxMapSimple.h"

#include <malloc.h>
#include <sys/stat.h>
#include <fcntl.h>

#include <algorithm>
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
template <class F>
size_t peakDuring(F f)
{
  const size_t before = ourLive.load();
  ourPeak = before;
  f();
  return ourPeak.load() - before;
}
} // namespace

#if MAP_INPUT_COUNTS_NEW
void *operator new(size_t size)
{
  return countedAlloc(size);
}
void *operator new[](size_t size)
{
  return countedAlloc(size);
}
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
void operator delete(void *p) noexcept
{
  countedFree(p);
}
void operator delete[](void *p) noexcept
{
  countedFree(p);
}
void operator delete(void *p, size_t) noexcept
{
  countedFree(p);
}
void operator delete[](void *p, size_t) noexcept
{
  countedFree(p);
}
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
       "2D-Map\nNumLines: 60\nNumPoints: 2\nLINES\n" + segmentLines(10) + "DATA\n1 2\n3 4\n", 2, 10,
       "holds 10 of 60 lines"},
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
        [&] { return read.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 5000);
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
  // A few megabytes in one line. In the header no more of it is read than
  // the first block: a header line holds at most MAX_LINE_LENGTH
  // characters, before the category line as after it. In the data section
  // the reader's block grows in place, and at most one more copy is made at
  // a time.
  if (!MAP_INPUT_COUNTS_NEW)
    GTEST_SKIP() << "operator new belongs to the thread sanitizer here";
  const size_t size = 4u << 20;
  struct Case
  {
    const char *name;
    std::string text;
    size_t peakBelow;
    std::string error; // with the file name between its two parts; "" when read
  };
  const std::string notAMap = "Map invalid, '|' was not a map file.";
  const std::vector<Case> cases = {
      {"zero bytes", std::string(size, '\0'), 1u << 20, notAMap},
      {"one word", std::string(size, 'x'), 1u << 20, notAMap},
      {"words",
       [size]
       {
         std::string text;
         while (text.size() < size)
           text += "word ";
         return text;
       }(),
       1u << 20, notAMap},
      {"a category line", "2D-Map " + std::string(size, 'x'), 1u << 20,
       "Map invalid, '|' is a '2D-Map " + std::string(KxMapSimple::MAX_LINE_LENGTH - 5, 'x')},
      {"after the category line", "2D-Map\nCairn: Goal 0 0 0 \"\" ICON \"" + std::string(size, 'g'),
       1u << 20,
       "Map invalid: '|' not a valid map (Line 2: longer than the 9999 characters a map line "
       "holds)"},
      {"in the data section", "2D-Map\nDATA\n" + std::string(size, '7'), 5 * size / 2, ""},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.write("one-line.map", c.text);
    KxMapSimple map;
    char error[500] = "";
    bool read = true;
    const size_t peak =
        peakDuring([&] { read = map.readFile(path.c_str(), error, sizeof(error)); });
    EXPECT_LT(peak, c.peakBelow) << peak / double(c.text.size()) << " times the file";
    if (c.error.empty())
      continue;
    EXPECT_FALSE(read);
    std::string expected = c.error;
    expected.replace(expected.find('|'), 1, path);
    EXPECT_EQ(expected.substr(0, sizeof(error) - 1), std::string(error));
  }
}

// A name or text on a header line lives on one line of at most
// MAX_LINE_LENGTH characters: a longer line fails the read and names the
// line; one of exactly that length loads whole.
TEST(KxMapSimpleInputTest, HeaderLinesLongerThanTheFormatHoldsAreRefused)
{
  const int most = KxMapSimple::MAX_LINE_LENGTH;
  const std::string goalStart = "Cairn: Goal 100 200 0.000000 \"\" ICON \"";
  auto goal = [&](int lineLength)
  { return goalStart + std::string(lineLength - goalStart.size() - 1, 'n') + "\""; };
  auto info = [&](int lineLength) { return "MapInfo: " + std::string(lineLength - 9, 'i'); };
  struct Case
  {
    const char *name;
    std::string line;
    int refusedLine; // 0: the map loads
  };
  const std::vector<Case> cases = {
      {"goal name at the bound", goal(most), 0},
      {"goal name past it", goal(most + 1), 3},
      {"goal name of 8 MB", goal(8 << 20), 3},
      {"info text at the bound, with a CR", info(most) + "\r", 0},
      {"info text past it", info(most + 1), 3},
      {"unknown line past it", std::string(most + 1, 'u'), 3},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path =
        dir.write("long.map", "2D-Map\nMinPos: 0 0\n" + c.line + "\nDATA\n1 2\n");
    LogCapture log(KxLog::Terse);
    KxMapSimple map;
    char error[500] = "";
    const bool read = map.readFile(path.c_str(), error, sizeof(error));
    if (c.refusedLine == 0)
    {
      ASSERT_TRUE(read) << error;
      EXPECT_STREQ("", error);
      continue;
    }
    EXPECT_FALSE(read);
    EXPECT_EQ("Map invalid: '" + path + "' not a valid map (Line " + std::to_string(c.refusedLine) +
                  ": longer than the 9999 characters a map line holds)",
              std::string(error));
    EXPECT_TRUE(map.getMapObjects()->empty());
  }

  // A goal at the bound keeps its name whole.
  {
    TempDir dir;
    const std::string path = dir.write("long.map", "2D-Map\n" + goal(most) + "\nDATA\n");
    KxMapSimple map;
    ASSERT_TRUE(map.readFile(path.c_str()));
    ASSERT_EQ(map.getMapObjects()->size(), 1u);
    EXPECT_EQ(map.getMapObjects()->front()->getName(),
              std::string(most - goalStart.size() - 1, 'n'));
  }

  // A map with a longer line is not saved: it could not be read back, and
  // the file it was to replace stays. The reason names the line and the
  // object on it.
  {
    TempDir dir;
    int goalLine = 0;
    for (int lineLength : {most, most + 1})
    {
      SCOPED_TRACE(lineLength);
      const std::string path = dir.write("kept.map", "2D-Map\nDATA\n");
      std::list<KxMapObject *> objects;
      const std::string name(lineLength - goalStart.size() - 1, 'n');
      objects.push_back(new KxMapObject("Goal", KxPose(100, 200, 0), name.c_str(), "ICON", "",
                                        false, KxPose(), KxPose()));
      KxMapSimple map;
      map.setMapObjects(&objects);
      for (KxMapObject *object : objects)
        delete object;
      LogCapture log(KxLog::Terse);
      const bool saved = map.writeFile(path.c_str());
      EXPECT_EQ(lineLength == most, saved);
      if (saved)
      {
        const std::string text = fwtest::readAll(path);
        goalLine = 1 + static_cast<int>(
                           std::count(text.begin(), text.begin() + text.find("Cairn:"), '\n'));
        EXPECT_EQ("", map.getWriteLineError());
        continue;
      }
      const std::string error = "Line " + std::to_string(goalLine) +
                                ", the Goal, is 10000 characters long, longer than the 9999 "
                                "characters a map line holds.";
      EXPECT_EQ(error, map.getWriteLineError());
      EXPECT_TRUE(log.contains(error));
      EXPECT_TRUE(fwtest::readAll(path) == "2D-Map\nDATA\n");
    }
  }

  // Map text that arrives line by line is bounded alike; data lines are not
  // header lines.
  KxMapSimple map;
  LogCapture log(KxLog::Terse);
  for (std::string line : {std::string("2D-Map"), goal(most + 1), goal(most), std::string("DATA"),
                           std::string(most + 1, '1')})
  {
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    map.parseLine(text.data());
  }
  map.mapChangedLocked();
  EXPECT_EQ(map.getMapObjects()->size(), 1u);
  EXPECT_TRUE(log.contains("KxMapSimple::parseLine() line 2 refused: longer than the 9999 "
                           "characters a map line holds"));
}

// A line read within the bound that grows when written (a heading "0" is
// saved as "0.000000", a name gains its quotes) could never be saved: the
// read refuses it, naming the line, the object, its written length and the
// bound. One that shrinks when written loads.
TEST(KxMapSimpleInputTest, ObjectLinesTooLongToBeWrittenBackAreRefusedOnReading)
{
  const size_t most = KxMapSimple::MAX_LINE_LENGTH;
  auto padded = [&](const std::string &start, const std::string &end)
  { return start + std::string(most - start.size() - end.size(), 'n') + end; };
  const std::string named = "Dock 1 and then a name longer than forty bytes";
  struct Case
  {
    const char *name;
    std::string line;
    std::string refusal; // "" when the map loads
  };
  const std::vector<Case> cases = {
      {"heading 0", padded("Cairn: GoalWithHeading 100 200 0 \"", "\" ICON \"" + named + "\""),
       "Line 3: the GoalWithHeading \"Dock 1 and then a name longer than forty...\" would be saved "
       "as a line of 10006 characters"},
      {"name without quotes", padded("Cairn: Goal 100 200 0.000000 \"", "\" ICON Dock"),
       "Line 3: the Goal \"Dock\" would be saved as a line of 10001 characters"},
      {"inactive object", padded("_Cairn: Dock 1 2 0 \"", "\" ICON \"\""),
       "Line 3: the Dock would be saved as a line of 10006 characters"},
      {"child object", padded("ChildCairn: Dock 1 2 0 \"", "\" ICON \"\""),
       "Line 3: the Dock would be saved as a line of 10006 characters"},
      {"heading of many decimals", padded("Cairn: Goal 100 200 0.0000000000 \"", "\" ICON \"\""),
       ""},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(most, c.line.size());
    TempDir dir;
    const std::string path =
        dir.write("grows.map", "2D-Map\nMinPos: 0 0\n" + c.line + "\nDATA\n1 2\n");
    KxMapSimple map;
    char error[500] = "";
    const bool read = map.readFile(path.c_str(), error, sizeof(error));
    if (c.refusal.empty())
    {
      EXPECT_TRUE(read) << error;
      EXPECT_STREQ("", error);
      TempDir out;
      EXPECT_TRUE(map.writeFile(out.file("back.map").c_str()));
      continue;
    }
    EXPECT_FALSE(read);
    EXPECT_EQ("Map invalid: '" + path + "' not a valid map (" + c.refusal +
                  ", longer than the 9999 characters a map line holds)",
              std::string(error));
  }
}
