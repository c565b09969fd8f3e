#include "base/KxLog.h"
#include "config/KxArgumentBuilder.h"
#include "config/KxArgumentParser.h"

#include "fwtesting/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using fwtest::LogCapture;

namespace
{
std::vector<std::string> argsOf(const KxArgumentBuilder &b)
{
  std::vector<std::string> v;
  for (size_t i = 0; i < b.getArgc(); ++i)
    v.push_back(b.getArg(i));
  return v;
}

struct AddCase
{
  const char *text;
  char separator;
  bool ignoreSpaces;
  bool quoted;
  std::vector<std::string> args;
  const char *full;
};
} // namespace

TEST(KxArgumentBuilderTest, SplitsTextAsTheTableSays)
{
  const AddCase cases[] = {
      {"  alpha beta\tgamma ", 0, false, false, {"alpha", "beta", "gamma"}, "alpha beta gamma"},
      {"say \"hello world\"",
       0,
       false,
       false,
       {"say", "\"hello", "world\""},
       "say \"hello world\""},
      {"say \"hello world\"", 0, false, true, {"say", "\"hello world\""}, "say \"hello world\""},
      {"host:7272", ':', false, false, {"host", "7272"}, "host:7272"},
      {"a\\ b", 0, false, false, {"a b"}, "a b"},
      {"\\ a", 0, false, false, {"a"}, "a"},
      {"a\\ b", 0, false, true, {"a\\", "b"}, "a\\ b"},
      {"\"a b\"c d", 0, false, true, {"\"a b\"c d"}, "\"a b\"c d"},
      {"\"open to the end", 0, false, true, {"\"open to the end"}, "\"open to the end"},
      {"a b|c d", '|', true, false, {"a b", "c d"}, "a b|c d"},
      {"a b c", 0, true, false, {"a b c"}, "a b c"},
      {"x\\\\ y", 0, false, false, {"x\\\\", "y"}, "x\\\\ y"},
  };
  for (const AddCase &c : cases)
  {
    KxArgumentBuilder b(512, c.separator, c.ignoreSpaces, c.quoted);
    b.addPlain(c.text);
    EXPECT_EQ(argsOf(b), c.args) << c.text;
    EXPECT_STREQ(b.getFullString(), c.full) << c.text;
    EXPECT_EQ(b.getArgv()[b.getArgc()], nullptr);
  }
}

TEST(KxArgumentBuilderTest, InsertAppendAndSeparatorInFullString)
{
  KxArgumentBuilder b;
  b.addPlain("a b");
  b.addPlain("x y", 0);
  EXPECT_EQ(argsOf(b), (std::vector<std::string>{"x", "y", "a", "b"}));
  EXPECT_STREQ(b.getFullString(), "x y a b");
  b.addPlain("z", 5);
  EXPECT_EQ(argsOf(b).back(), "z");
  EXPECT_STREQ(b.getFullString(), "x y a b z");

  KxArgumentBuilder comma(512, ',');
  comma.addPlain("a");
  comma.addPlain("b");
  EXPECT_STREQ(comma.getFullString(), "a,b");

  KxArgumentBuilder f;
  f.addFormatted("%s %d", "n", 42);
  EXPECT_EQ(argsOf(f), (std::vector<std::string>{"n", "42"}));
}

TEST(KxArgumentBuilderTest, BlankTextAddsNothingAndLogsUnlessQuiet)
{
  LogCapture log;
  KxArgumentBuilder b;
  b.addPlain("");
  b.addPlain(" \t ");
  EXPECT_EQ(b.getArgc(), 0u);
  EXPECT_EQ(log.count("All white space add for argument builder."), 2);
  log.clear();
  b.setQuiet(true);
  b.addPlain("   ");
  EXPECT_FALSE(log.contains("All white space"));
}

TEST(KxArgumentBuilderTest, LongInputIsKeptWhole)
{
  LogCapture log;
  // beyond the maximum given at construction nothing is dropped
  KxArgumentBuilder small(3);
  small.addPlain("a b c");
  EXPECT_EQ(argsOf(small), (std::vector<std::string>{"a", "b", "c"}));

  std::string many;
  for (int i = 0; i < 3000; ++i)
    many += std::to_string(i) + " ";
  std::string huge(20000, 'v');
  KxArgumentBuilder b;
  b.addPlain((many + huge).c_str());
  ASSERT_EQ(b.getArgc(), 3001u);
  EXPECT_STREQ(b.getArg(2999), "2999");
  EXPECT_EQ(std::string(b.getArg(3000)), huge);
  EXPECT_FALSE(log.contains("could not add argument"));

  KxArgumentBuilder f;
  f.addFormatted("%s", huge.c_str());
  EXPECT_EQ(std::string(f.getArg(0)), huge);
}

TEST(KxArgumentBuilderTest, RemoveArgKeepsStringsAliveAndLogsBadIndex)
{
  LogCapture log;
  KxArgumentBuilder empty;
  empty.removeArg(0);
  EXPECT_TRUE(log.contains(
      "KxArgumentBuilder::removeArg: 0 is greater than the number of arguments which is 0"));

  KxArgumentBuilder b;
  b.addPlain("one two three");
  const char *two = b.getArg(1);
  b.removeArg(1);
  EXPECT_STREQ(two, "two"); // still allocated
  EXPECT_EQ(argsOf(b), (std::vector<std::string>{"one", "three"}));
  EXPECT_STREQ(b.getFullString(), "one two three");
  b.removeArg(0, true);
  EXPECT_STREQ(b.getFullString(), "three");
}

TEST(KxArgumentBuilderTest, CompressQuoted)
{
  struct Case
  {
    const char *text;
    bool strip;
    std::vector<std::string> args;
  } cases[] = {
      {"\"a b c\"", true, {"a b c"}},
      {"\"a b c\"", false, {"\"a b c\""}},
      {"\"x\"", true, {"x"}},
      {"k \"a b\" \"c\" d", true, {"k", "a b", "c", "d"}},
      {"\"open a b", false, {"\"open a b"}},
      {"\"a \" z", true, {"a ", "z"}},
      {"\" x", true, {"\"", "x"}},
  };
  for (const Case &c : cases)
  {
    KxArgumentBuilder b;
    b.addPlain(c.text);
    b.compressQuoted(c.strip);
    EXPECT_EQ(argsOf(b), c.args) << c.text << " strip=" << c.strip;
  }
}

TEST(KxArgumentBuilderTest, TypedAccess)
{
  KxArgumentBuilder b;
  b.addPlain("0x1F 0x 12abc -5 2147483648 -2147483649 4294967295 4294967296 ff "
             "9000000000 INF -INF 1.5e3 1,5 TRUE yes 0 inf");
  bool ok = false;
  EXPECT_EQ(b.getArgInt(0, &ok), 31);
  EXPECT_TRUE(ok);
  EXPECT_EQ(b.getArgInt(1, &ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(b.getArgInt(2, &ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(b.getArgInt(3, &ok), -5);
  EXPECT_TRUE(ok);
  // ranges of a 32-bit long: clamped, still ok
  EXPECT_EQ(b.getArgInt(4, &ok), INT_MAX);
  EXPECT_TRUE(ok);
  EXPECT_EQ(b.getArgInt(5, &ok), INT_MIN);
  EXPECT_TRUE(ok);
  EXPECT_EQ(static_cast<unsigned>(b.getArgInt(6, &ok, false, false)), 4294967295u);
  EXPECT_TRUE(ok);
  EXPECT_EQ(static_cast<unsigned>(b.getArgInt(7, &ok, false, false)), 4294967295u);
  EXPECT_EQ(b.getArgInt(8, &ok, true), 255);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(b.isArgInt(8));
  EXPECT_TRUE(b.isArgInt(8, true));
  EXPECT_EQ(b.getArgLongLong(9, &ok), 9000000000LL);
  EXPECT_TRUE(ok);
  EXPECT_EQ(b.getArgLongLong(0, &ok), 31);
  EXPECT_EQ(b.getArgLongLong(2, &ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(std::isinf(b.getArgDouble(10, &ok)) && b.getArgDouble(10) > 0);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(std::isinf(b.getArgDouble(11)) && b.getArgDouble(11) < 0);
  EXPECT_DOUBLE_EQ(b.getArgDouble(12, &ok), 1500.0);
  EXPECT_TRUE(ok);
  EXPECT_EQ(b.getArgDouble(13, &ok), 0.0);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(b.isArgDouble(13));
  EXPECT_TRUE(b.getArgBool(14, &ok));
  EXPECT_TRUE(ok);
  EXPECT_FALSE(b.getArgBool(15, &ok));
  EXPECT_FALSE(ok);
  EXPECT_FALSE(b.getArgBool(16, &ok));
  EXPECT_TRUE(ok);
  EXPECT_TRUE(b.isArgBool(16));
  // an index beyond the count is never ok
  EXPECT_EQ(b.getArgInt(100, &ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(b.getArgBool(100, &ok));
  EXPECT_FALSE(ok);
  EXPECT_EQ(b.getArgDouble(100, &ok), 0.0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(b.getArgLongLong(100, &ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(b.getArg(100), nullptr);
}

TEST(KxArgumentBuilderTest, CopyIsDeepAndSortByFullString)
{
  KxArgumentBuilder a(512, ':', false, true);
  a.addPlain("h:1");
  a.setExtraString("kw");
  KxArgumentBuilder c(a);
  a.removeArg(0, true);
  EXPECT_EQ(argsOf(c), (std::vector<std::string>{"h", "1"}));
  EXPECT_STREQ(c.getExtraString(), "kw");
  c.addPlain("x");
  EXPECT_STREQ(c.getFullString(), "h:1:x");
  KxArgumentBuilder &same = c;
  c = same; // assigning to itself keeps it
  EXPECT_EQ(c.getArgc(), 3u);

  KxArgumentBuilder bx, aa, ax;
  bx.addPlain("b x");
  aa.addPlain("a");
  ax.addPlain("a x");
  std::vector<KxArgumentBuilder *> v = {&bx, &aa, nullptr, &ax};
  std::sort(v.begin(), v.end(), KxArgumentBuilder::compareByFullString);
  EXPECT_EQ(v[0], nullptr);
  EXPECT_EQ(v[1], &aa);
  EXPECT_EQ(v[2], &ax);
  EXPECT_EQ(v[3], &bx);
}

TEST(KxArgumentParserTest, ViewsArgvOrBuilder)
{
  LogCapture log;
  char a0[] = "prog", a1[] = "-x", a2[] = "file";
  char *argv[] = {a0, a1, a2, nullptr};
  int argc = 3;
  KxArgumentParser p(&argc, argv);
  EXPECT_EQ(p.getArgc(), 3u);
  p.removeArg(1);
  EXPECT_EQ(argc, 2);
  EXPECT_STREQ(p.getArg(1), "file");
  EXPECT_EQ(p.getArg(2), nullptr);
  p.removeArg(7);
  EXPECT_TRUE(log.contains(
      "KxArgumentParser::removeArg: 7 is greater than the number of arguments which is 2"));
  EXPECT_EQ(argc, 2);

  KxArgumentBuilder b;
  b.addPlain("a b c");
  KxArgumentParser q(&b);
  q.removeArg(0);
  EXPECT_EQ(q.getArgc(), 2u);
  EXPECT_STREQ(q.getArg(0), "b");
  EXPECT_STREQ(b.getFullString(), "a b c"); // not rebuilt

  KxArgumentParser::registerArgumentFile("/etc/Kestrix.args");
  KxArgumentParser::registerArgumentVariable("KESTRIXARGS");
  auto sources = KxArgumentParser::getDefaultArgumentSources();
  ASSERT_GE(sources.size(), 2u);
  EXPECT_EQ(sources[sources.size() - 2], std::make_pair(std::string("/etc/Kestrix.args"), true));
  EXPECT_EQ(sources.back(), std::make_pair(std::string("KESTRIXARGS"), false));
}

// Random text over the characters the splitter treats specially: every flag
// combination gives whole arguments without separators, and compressing quoted
// arguments keeps the array well formed.
TEST(KxArgumentBuilderTest, RandomTextSplitsIntoWellFormedArguments)
{
  KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false);
  const char alphabet[] = {' ', '\t', '\\', '"', ':', 'a', 'b', '\n', '\0'};
  std::mt19937 gen(3);
  for (int round = 0; round < 2000; ++round)
  {
    std::string text;
    for (int n = static_cast<int>(gen() % 40); n > 0; --n)
      text += alphabet[gen() % (sizeof(alphabet) - 1)];
    for (int flags = 0; flags < 8; ++flags)
    {
      KxArgumentBuilder b(512, (flags & 1) ? ':' : '\0', (flags & 2) != 0, (flags & 4) != 0);
      b.setQuiet(true);
      b.addPlain(text.c_str());
      ASSERT_EQ(b.getArgv()[b.getArgc()], nullptr);
      for (size_t i = 0; i < b.getArgc(); ++i)
      {
        std::string arg = b.getArg(i);
        EXPECT_FALSE(arg.empty()) << "[" << text << "] flags " << flags;
        // (an escaped blank may end an argument)
        bool quoted = (flags & 4) && arg[0] == '"';
        if (!quoted && !arg.empty() && text.find('\\') == std::string::npos)
        {
          EXPECT_FALSE(b.isSpace(arg.front())) << "[" << text << "] flags " << flags;
          EXPECT_FALSE(b.isSpace(arg.back())) << "[" << text << "] flags " << flags;
        }
      }
      KxArgumentBuilder copy(b);
      copy.compressQuoted(true);
      ASSERT_EQ(copy.getArgv()[copy.getArgc()], nullptr);
      EXPECT_LE(copy.getArgc(), b.getArgc());
    }
  }
}
