#include "config/KxArgumentBuilder.h"
#include "config/KxFileParser.h"

#include "fwtesting/TestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

using fwtest::LogCapture;
using fwtest::TempDir;

namespace
{
struct Call
{
  std::vector<std::string> args;
  std::string extra;
};

class ParserRecorder
{
public:
  ParserRecorder()
      : myPlain(this, &ParserRecorder::plain), myErr(this, &ParserRecorder::withError),
        myRemainder(this, &ParserRecorder::remainder)
  {
  }
  bool plain(KxArgumentBuilder *b)
  {
    record(b, calls);
    return true;
  }
  bool withError(KxArgumentBuilder *b, char *buf, size_t len)
  {
    record(b, calls);
    if (b->getArgc() > 0 && strcmp(b->getArg(0), "bad") == 0)
    {
      if (buf != nullptr)
        snprintf(buf, len, "bad value %zu", calls.size());
      return false;
    }
    if (cancelOnLine > 0 && static_cast<int>(calls.size()) == cancelOnLine)
    {
      // cancel from another thread, as a user interface would
      std::thread t([this] { parser->cancelParsing(); });
      t.join();
    }
    return true;
  }
  bool remainder(KxArgumentBuilder *b)
  {
    record(b, remainderCalls);
    return true;
  }
  static void record(KxArgumentBuilder *b, std::vector<Call> &into)
  {
    Call c;
    for (size_t i = 0; i < b->getArgc(); ++i)
      c.args.push_back(b->getArg(i));
    c.extra = b->getExtraString();
    into.push_back(c);
  }

  std::vector<Call> calls;
  std::vector<Call> remainderCalls;
  int cancelOnLine = 0;
  KxFileParser *parser = nullptr;
  KxRetFunctor1C<bool, ParserRecorder, KxArgumentBuilder *> myPlain;
  KxRetFunctor3C<bool, ParserRecorder, KxArgumentBuilder *, char *, size_t> myErr;
  KxRetFunctor1C<bool, ParserRecorder, KxArgumentBuilder *> myRemainder;
};

bool parseText(KxFileParser &p, const char *text)
{
  std::vector<char> line(text, text + strlen(text) + 1);
  return p.parseLine(line.data());
}
} // namespace

TEST(KxFileParserTest, LinesReachTheirHandlers)
{
  struct Case
  {
    const char *line;
    const char *keyword; // handler registered
    std::vector<std::string> args;
    const char *extra;
  } cases[] = {
      {"Value 5 ; comment", "value", {"5"}, "value"},
      {"value 5 # comment", "value", {"5"}, "value"},
      {"\"My Key \" 1 2", "my key ", {"1", "2"}, "my key "},
      {"KEYWORD", "keyword", {}, "keyword"},
      {"  kw   a\tb  \r\n", "kw", {"a", "b"}, "kw"},
      {"kw a\\;b \\#c ; real comment", "kw", {"a;b", "#c"}, "kw"},
  };
  for (const auto &c : cases)
  {
    ParserRecorder r;
    KxFileParser p;
    ASSERT_TRUE(p.addHandler(c.keyword, &r.myPlain));
    EXPECT_TRUE(parseText(p, c.line));
    ASSERT_EQ(r.calls.size(), 1u) << c.line;
    EXPECT_EQ(r.calls[0].args, c.args) << c.line;
    EXPECT_EQ(r.calls[0].extra, c.extra) << c.line;
  }
}

TEST(KxFileParserTest, UnknownKeywordsCommentsAndBlankLines)
{
  LogCapture log;
  ParserRecorder r;
  KxFileParser p;
  EXPECT_TRUE(parseText(p, "unknown 1 2"));
  EXPECT_TRUE(log.contains("line 1: unknown keyword 'unknown' line 'unknown 1 2', continuing"));
  EXPECT_TRUE(parseText(p, "   \t "));
  EXPECT_TRUE(log.contains("line 2: just white space at start of line"));
  EXPECT_TRUE(parseText(p, "; only a comment"));

  ASSERT_TRUE(p.addHandler(nullptr, &r.myRemainder));
  EXPECT_TRUE(parseText(p, "Unknown 1 2"));
  ASSERT_EQ(r.remainderCalls.size(), 1u);
  EXPECT_EQ(r.remainderCalls[0].args, (std::vector<std::string>{"Unknown", "1", "2"}));
  EXPECT_EQ(r.remainderCalls[0].extra, "");

  KxFileParser noComments;
  noComments.addHandler("a", &r.myPlain);
  noComments.clearCommentDelimiters();
  EXPECT_TRUE(parseText(noComments, "a 1 #2"));
  EXPECT_EQ(r.calls.back().args, (std::vector<std::string>{"1", "#2"}));

  KxFileParser slashes;
  slashes.addHandler("a", &r.myPlain);
  slashes.setCommentDelimiters({"//", ""});
  EXPECT_TRUE(
      log.contains("KxFileParser::setCommentDelimiters cannot set empty delimiter at position 1"));
  EXPECT_TRUE(parseText(slashes, "a 1 ;2 // 3"));
  EXPECT_EQ(r.calls.back().args, (std::vector<std::string>{"1", ";2"}));
}

TEST(KxFileParserTest, RegistrationAndRemoval)
{
  LogCapture log;
  ParserRecorder r;
  KxFileParser p;
  EXPECT_TRUE(p.addHandler("Key", &r.myPlain));
  EXPECT_TRUE(log.contains("keyword 'Key' handler added"));
  EXPECT_FALSE(p.addHandler("KEY", &r.myPlain));
  EXPECT_TRUE(log.contains("There is already a functor to handle keyword 'KEY'"));
  EXPECT_TRUE(p.addHandler(nullptr, &r.myRemainder));
  EXPECT_TRUE(log.contains("KxFileParser::addHandler, adding remainder handler"));
  EXPECT_FALSE(p.addHandler(nullptr, &r.myRemainder));
  EXPECT_FALSE(p.addErrorReportingHandler(nullptr, &r.myErr));
  EXPECT_TRUE(log.contains("There is already a functor to handle unhandled lines"));

  EXPECT_TRUE(p.addErrorReportingHandler("e1", &r.myErr));
  EXPECT_TRUE(p.addErrorReportingHandler("e2", &r.myErr));
  EXPECT_TRUE(p.remHandler(&r.myErr));
  EXPECT_TRUE(log.contains("Functor for keyword 'e1' removed."));
  EXPECT_FALSE(p.remHandler("e2", true));
  EXPECT_TRUE(log.contains("There is no keyword 'e2' to remove."));
  EXPECT_TRUE(p.remHandler("key"));
  EXPECT_TRUE(p.remHandler(static_cast<const char *>(nullptr)));
  EXPECT_TRUE(log.contains("Functor for remainder handler removed"));
  EXPECT_FALSE(p.remHandler(static_cast<const char *>(nullptr)));
  EXPECT_TRUE(log.contains("No remainder handler to remove for null keyword"));
}

TEST(KxFileParserTest, FailingLinesAndErrorText)
{
  LogCapture log;
  TempDir dir;
  std::string path = dir.write("f.txt", "kw 1\nkw 2\nkw bad\nkw 4\nkw bad\nkw 6\n");
  for (bool cont : {false, true})
  {
    log.clear();
    ParserRecorder r;
    KxFileParser p;
    p.addErrorReportingHandler("kw", &r.myErr);
    char err[64];
    EXPECT_FALSE(p.parseFile(path.c_str(), cont, false, err, sizeof(err)));
    EXPECT_TRUE(log.contains("## Last error on line 3 of file '" + path + "'"));
    // the first error text stays
    EXPECT_STREQ(err, "Line 3: bad value 3");
    EXPECT_EQ(r.calls.size(), cont ? 6u : 3u);
  }
}

TEST(KxFileParserTest, FileNamesAndMissingFiles)
{
  LogCapture log;
  TempDir dir;
  dir.write("a.txt", "kw from-a\n");
  dir.write("dira.txt", "kw from-dira\n");
  fs::create_directories(dir.dir() + "/dir");
  dir.write("dir/a.txt", "kw from-dir-a\n");

  ParserRecorder r;
  KxFileParser p((dir.dir() + "/dir/").c_str());
  p.addHandler("kw", &r.myPlain);
  EXPECT_TRUE(p.parseFile("a.txt"));
  p.setBaseDirectory((dir.dir() + "/dir").c_str());
  EXPECT_TRUE(p.parseFile("a.txt"));
  EXPECT_TRUE(p.parseFile((dir.dir() + "/a.txt").c_str()));
  ASSERT_EQ(r.calls.size(), 3u);
  EXPECT_EQ(r.calls[0].args[0], "from-dir-a");
  EXPECT_EQ(r.calls[1].args[0], "from-dira");
  EXPECT_EQ(r.calls[2].args[0], "from-a");

  char err[64];
  EXPECT_FALSE(p.parseFile("missing.txt", true, false, err, sizeof(err)));
  EXPECT_STREQ(err, "cannot open file missing.txt");
  EXPECT_TRUE(log.contains("KxFileParser::parseFile: Could not open file"));
  log.clear();
  EXPECT_FALSE(p.parseFile("missing.txt", true, true, err, sizeof(err)));
  EXPECT_FALSE(log.contains("Could not open file"));
}

TEST(KxFileParserTest, PreParseFunctorSeesRawLines)
{
  static std::vector<std::string> seen;
  seen.clear();
  KxGlobalFunctor1<const char *> pre([](const char *l) { seen.push_back(l); });
  TempDir dir;
  std::string path = dir.write("p.txt", "kw 1 ; c\r\n\nother\n");
  ParserRecorder r;
  KxFileParser p;
  p.addHandler("kw", &r.myPlain);
  p.setPreParseFunctor(&pre);
  EXPECT_TRUE(p.parseFile(path.c_str()));
  EXPECT_EQ(seen, (std::vector<std::string>{"kw 1 ; c\r\n", "\n", "other\n"}));
}

TEST(KxFileParserTest, CancelFromAnotherThreadStopsBeforeTheNextLine)
{
  LogCapture log;
  TempDir dir;
  std::string path = dir.write("c.txt", "kw 1\nkw 2\nkw 3\nkw 4\n");
  ParserRecorder r;
  KxFileParser p;
  r.parser = &p;
  r.cancelOnLine = 2;
  p.addErrorReportingHandler("kw", &r.myErr);
  EXPECT_TRUE(p.parseFile(path.c_str()));
  EXPECT_EQ(r.calls.size(), 2u);
  EXPECT_TRUE(log.contains("KxFileParser::isInterrupted returns true"));
  // a new parse starts uninterrupted
  r.cancelOnLine = 0;
  EXPECT_TRUE(p.parseFile(path.c_str()));
  EXPECT_EQ(r.calls.size(), 6u);
}

TEST(KxFileParserTest, LongLinesAreParsedWhole)
{
  std::string line = "kw";
  for (int i = 0; i < 2000; ++i)
    line += " " + std::to_string(i);
  line += " " + std::string(15000, 'z');
  TempDir dir;
  std::string path = dir.write("long.txt", line + "\nkw short\n");

  ParserRecorder r;
  KxFileParser p;
  p.addHandler("kw", &r.myPlain);
  EXPECT_TRUE(p.parseFile(path.c_str()));
  ASSERT_EQ(r.calls.size(), 2u);
  ASSERT_EQ(r.calls[0].args.size(), 2001u);
  EXPECT_EQ(r.calls[0].args[1999], "1999");
  EXPECT_EQ(r.calls[0].args[2000], std::string(15000, 'z'));

  // an open file read through a small caller buffer gives the same lines
  FILE *f = fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char buf[64];
  EXPECT_TRUE(p.parseFile(f, buf, sizeof(buf)));
  fclose(f);
  ASSERT_EQ(r.calls.size(), 4u);
  EXPECT_EQ(r.calls[2].args, r.calls[0].args);
  EXPECT_EQ(r.calls[3].args, (std::vector<std::string>{"short"}));

  char err[32];
  EXPECT_FALSE(p.parseFile(static_cast<FILE *>(nullptr), buf, sizeof(buf), true, err, sizeof(err)));
  EXPECT_STREQ(err, "parseFile: bad setup");
}

TEST(KxFileParserTest, BinaryAndTruncatedFilesDoNotCrash)
{
  TempDir dir;
  std::string bytes;
  std::mt19937 gen(7);
  for (int i = 0; i < 200000; ++i)
    bytes += static_cast<char>(gen() & 0xff);
  std::string bin = dir.write("bin.dat", bytes);
  std::string cut = dir.write("cut.txt", "kw 1\nkw \"unterminated 2");

  ParserRecorder r;
  KxFileParser p(nullptr, true);
  p.setQuiet(true);
  p.addHandler("kw", &r.myPlain);
  p.addHandler(nullptr, &r.myRemainder);
  char err[64];
  EXPECT_FALSE(p.parseFile(bin.c_str(), false, false, err, sizeof(err)));
  EXPECT_NE(std::string(err).find("the line holds a zero byte"), std::string::npos) << err;
  FILE *f = fopen(bin.c_str(), "r");
  char buf[256];
  EXPECT_FALSE(p.parseFile(f, buf, sizeof(buf)));
  fclose(f);
  r.calls.clear();
  EXPECT_TRUE(p.parseFile(cut.c_str()));
  ASSERT_EQ(r.calls.size(), 2u);
  EXPECT_EQ(r.calls[1].args, (std::vector<std::string>{"\"unterminated 2"}));
}
