#include "config/KxArgumentBuilder.h"
#include "config/KxCloneable.h"
#include "config/KxConfigArg.h"

#include "fwtesting/TestUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using fwtest::LogCapture;

namespace
{
// Runs the writer into memory and returns what it wrote.
std::string written(const KxConfigArg &arg, bool extras = false, int depth = 0)
{
  char *data = nullptr;
  size_t size = 0;
  FILE *f = open_memstream(&data, &size);
  char line[1024];
  arg.writeArguments(f, line, sizeof(line), 25, extras, "", depth);
  fclose(f);
  std::string s(data, size);
  free(data);
  return s;
}

bool parse(KxConfigArg &arg, const char *text, bool *changed = nullptr, char *err = nullptr,
           size_t errLen = 0)
{
  KxArgumentBuilder b;
  b.addPlain(text);
  return arg.parseArgument(&b, err, errLen, "", false, changed);
}

struct Tag : KxCloneable
{
  explicit Tag(int v) : value(v) {}
  KxCloneable *clone() const override { return new Tag(value); }
  int value;
};
} // namespace

TEST(KxConfigArgTest, EveryTypeIsMadeAndCopied)
{
  const char *names[] = {"INVALID",
                         "INT",
                         "DOUBLE",
                         "STRING",
                         "BOOL",
                         "FUNCTOR",
                         "DESCRIPTION_HOLDER",
                         "STRING_HOLDER",
                         "SEPARATOR",
                         "CPPSTRING",
                         "LIST",
                         "LIST_HOLDER",
                         "LLONG"};
  for (int t = 0; t <= KxConfigArg::LAST_TYPE; ++t)
  {
    auto type = static_cast<KxConfigArg::Type>(t);
    EXPECT_STREQ(KxConfigArg::toString(type), names[t]);
    KxConfigArg a = KxConfigArg::initForType(type, "p", "d");
    EXPECT_EQ(a.getType(), type);
    KxConfigArg copy(a);
    EXPECT_EQ(copy.getType(), type);
    EXPECT_TRUE(copy.isValueEqual(a)) << names[t];
  }
  EXPECT_STREQ(KxConfigArg::toString(static_cast<KxConfigArg::Type>(99)), "Unknown");
  EXPECT_STREQ(KxConfigArg::restartLevelToString(4), "RESTART_HARDWARE");
  EXPECT_STREQ(KxConfigArg::restartLevelToString(5), "Unknown");

  KxConfigArg invalid;
  bool ok = true;
  EXPECT_EQ(invalid.getInt(&ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(invalid.getBool(&ok));
  EXPECT_FALSE(ok);
  EXPECT_STREQ(invalid.getString(&ok), "");
  EXPECT_FALSE(ok);
  EXPECT_EQ(invalid.toString(), "None");
  EXPECT_TRUE(KxConfigArg::isNone("NONE"));
  EXPECT_TRUE(KxConfigArg::isNone(nullptr));
  EXPECT_FALSE(KxConfigArg::isNone("0"));

  KxConfigArg desc("A free comment", KxConfigArg::DESCRIPTION_HOLDER);
  EXPECT_STREQ(desc.getDescription(), "A free comment");
  EXPECT_STREQ(desc.getName(), "");
  LogCapture log;
  KxConfigArg bad("text", KxConfigArg::INT);
  EXPECT_TRUE(log.contains("KxConfigArg: Bad type 1 for 'text'"));

  KxConfigArg trimmed("n", 1, "words  \t");
  EXPECT_STREQ(trimmed.getDescription(), "words");
  KxConfigArg blanks("n", 1, "  ");
  EXPECT_STREQ(blanks.getDescription(), "  ");
}

TEST(KxConfigArgTest, BoundedSettersRefuseWithTheirMessages)
{
  LogCapture log;
  char err[128];

  KxConfigArg i("speed", 5, "", 0, 10);
  i.setValueSet(false);
  EXPECT_FALSE(i.setInt(-5, err, sizeof(err)));
  EXPECT_EQ(i.getInt(), 5);
  EXPECT_TRUE(i.isValueSet());
  EXPECT_TRUE(log.contains("KxConfigArg of speed: setInt value -5 below range [0, 10]"));
  EXPECT_STREQ(err, "speed value of -5 is below minimum of 0.");
  EXPECT_FALSE(i.setInt(11, err, sizeof(err)));
  EXPECT_STREQ(err, "speed value of 11 is above maximum of 10.");
  EXPECT_TRUE(i.setInt(7, nullptr, 0, true));
  EXPECT_EQ(i.getInt(), 5); // checkOnly stores nothing
  i.setIgnoreBounds(true);
  EXPECT_TRUE(i.setInt(-5));
  EXPECT_EQ(i.getInt(), -5);

  KxConfigArg u("mask", 50u, "", 10u, 100u);
  EXPECT_FALSE(u.setInt(5, err, sizeof(err)));
  EXPECT_TRUE(log.contains("KxConfigArg of mask: setInt value 5 below range [10, 100]"));
  EXPECT_FALSE(u.setInt(-1, err, sizeof(err)));
  EXPECT_STREQ(err, "mask value of 4294967295 is above maximum of 100.");
  EXPECT_TRUE(u.setInt(50));

  KxConfigArg d("gain", 0.5, "", 0.0, 1.0);
  EXPECT_TRUE(d.setDouble(1.0));
  EXPECT_FALSE(d.setDouble(1.5, err, sizeof(err)));
  EXPECT_STREQ(err, "gain value of 1.5 is above maximum of 1.");
  EXPECT_FALSE(d.setDouble(NAN, err, sizeof(err)));
  EXPECT_STREQ(err, "gain value of nan is not a number.");
  EXPECT_DOUBLE_EQ(d.getDouble(), 1.0);
  KxConfigArg free("any", 0.5);
  EXPECT_TRUE(free.setDouble(NAN));
  EXPECT_FALSE(free.hasMaxBound());
  KxConfigArg big("big", 0.5, "", -HUGE_VAL, 1e300);
  EXPECT_TRUE(big.hasMaxBound());
  EXPECT_FALSE(big.hasMinBound());

  KxConfigArg ll("count", 5LL, "", 0LL, 9LL);
  EXPECT_FALSE(ll.setLLong(10, err, sizeof(err)));
  EXPECT_STREQ(err, "count value of 10 is above maximum of 9.");
  EXPECT_TRUE(log.contains("KxConfigArg of count: setLLong value 10 above range [0, 9]"));
  KxConfigArg ull("big", 1ULL, "", 0ULL, 18446744073709551615ULL);
  EXPECT_TRUE(ull.setLLong(-1));
  EXPECT_EQ(ull.toString(), "18446744073709551615");

  EXPECT_FALSE(i.setBool(true));
  EXPECT_TRUE(log.contains("KxConfigArg::setBool() cannot set speed to 1, wrong type (INT)"));
  EXPECT_FALSE(i.setString("x"));
  EXPECT_TRUE(log.contains("KxConfigArg::setString() cannot set speed to x, wrong type (INT)"));
  EXPECT_FALSE(d.setInt(1));
  EXPECT_TRUE(log.contains("KxConfigArg::setInt() cannot set gain to 1, wrong type (DOUBLE)"));

  KxConfigArg cpp(KxConfigArg::CPPSTRING, "s", "");
  EXPECT_FALSE(cpp.setCppString("x", err, sizeof(err)));
  EXPECT_STREQ(err, "s pointer is NULL.");
}

TEST(KxConfigArgTest, StringsOverBuffersAndOwnedTexts)
{
  LogCapture log;
  char buf[4] = "ab";
  char err[128];
  KxConfigArg s("name", buf, "", sizeof(buf));
  EXPECT_FALSE(s.setString("abcd", err, sizeof(err)));
  EXPECT_TRUE(log.contains(
      "KxConfigArg of name: setString called with argument 4 long, when max length is 4."));
  EXPECT_STREQ(err, "name string is 4 long when max length is 4.");
  EXPECT_TRUE(s.setString("xyz"));
  EXPECT_STREQ(buf, "xyz");

  char source[16] = "text";
  KxConfigArg own("name", source, "", 0);
  EXPECT_TRUE(own.setString("a much longer text than the buffer"));
  EXPECT_STREQ(source, "text");
  EXPECT_STREQ(own.getString(), "a much longer text than the buffer");
}

TEST(KxConfigArgTest, CopiesShareOrOwnTheValue)
{
  int var = 3;
  KxConfigArg over("v", &var, "", 0, 100);
  KxConfigArg shared(over);
  EXPECT_TRUE(shared.setInt(9));
  EXPECT_EQ(var, 9);
  KxConfigArg detached;
  detached.copyAndDetach(over);
  EXPECT_TRUE(detached.setInt(20));
  EXPECT_EQ(var, 9);
  EXPECT_EQ(detached.getInt(), 20);

  KxConfigArg list(KxConfigArg::LIST, "L", "");
  list.addArg(KxConfigArg("a", 1));
  list.addArg(KxConfigArg("b", 2));
  list.addArg(KxConfigArg("c", 3));
  list.setUserData(new Tag(7));
  KxConfigArg copy(list);
  ASSERT_EQ(copy.getArgCount(), 3u);
  EXPECT_STREQ(copy.getArg(2)->getName(), "c");
  for (size_t k = 0; k < 3; ++k)
    EXPECT_EQ(copy.getArg(k)->getParent(), &copy);
  ASSERT_NE(copy.getUserData(), nullptr);
  EXPECT_NE(copy.getUserData(), list.getUserData());
  EXPECT_EQ(static_cast<Tag *>(copy.getUserData())->value, 7);

  // assigning a child of itself
  copy = *copy.getArg(1);
  EXPECT_EQ(copy.getType(), KxConfigArg::INT);
  EXPECT_EQ(copy.getInt(), 2);
}

TEST(KxConfigArgTest, ListChildrenAndPlaceholders)
{
  LogCapture log;
  KxConfigArg list(KxConfigArg::LIST, "Robots", "");
  EXPECT_EQ(list.findIndex("x"), -1);
  EXPECT_TRUE(list.addArg(KxConfigArg("Speed", 1)));
  EXPECT_FALSE(list.addArg(KxConfigArg("speed", 2)));
  EXPECT_TRUE(
      log.contains("KxConfigArg::addArg() child speed not added to Robots, duplicate exists"));

  list.findArg("SPEED")->setSerializable(false);
  EXPECT_TRUE(list.addArg(KxConfigArg("speed", 5)));
  EXPECT_EQ(list.getArgCount(), 1u);
  EXPECT_EQ(list.findArg("speed")->getInt(), 5);

  int var = 0;
  EXPECT_FALSE(list.addArg(KxConfigArg("ptr", &var)));
  EXPECT_TRUE(log.contains("child must own data"));

  // a declared child takes over a string placeholder
  EXPECT_TRUE(list.addArg(KxConfigArg("Count", "42")));
  EXPECT_TRUE(list.addArg(KxConfigArg("Other", 0)));
  EXPECT_TRUE(list.addArg(KxConfigArg("count", 0)));
  ASSERT_EQ(list.getArgCount(), 3u);
  EXPECT_EQ(list.getArg(2)->getType(), KxConfigArg::INT);
  EXPECT_EQ(list.getArg(2)->getInt(), 42);
  EXPECT_EQ(list.findIndex("missing"), 3);
  EXPECT_TRUE(list.addArg(KxConfigArg("Word", "abc")));
  EXPECT_FALSE(list.addArg(KxConfigArg("word", 0)));
  EXPECT_TRUE(log.contains("error parsing 'abc'"));

  // a declared empty list takes over a list placeholder and its children
  KxConfigArg top(KxConfigArg::LIST, "Top", "");
  KxConfigArg holder(KxConfigArg::LIST_HOLDER, "Inner", "");
  holder.addArg(KxConfigArg("x", "1"));
  holder.addArg(KxConfigArg("y", "2"));
  top.addArg(holder);
  top.addArg(KxConfigArg("z", 1));
  KxConfigArg declared(KxConfigArg::LIST, "inner", "declared list");
  EXPECT_TRUE(top.addArg(declared));
  ASSERT_EQ(top.getArgCount(), 2u);
  const KxConfigArg *inner = top.getArg(1);
  EXPECT_EQ(inner->getType(), KxConfigArg::LIST);
  EXPECT_STREQ(inner->getName(), "inner");
  EXPECT_STREQ(inner->getDescription(), "declared list");
  EXPECT_EQ(inner->getArgCount(), 2u);
  EXPECT_EQ(inner->getArg(0)->getParent(), inner);
  EXPECT_EQ(top.getArg(1)->getArg(1)->getParentPathName(':'), "Top:inner");

  KxConfigArg one(KxConfigArg::LIST, "One", "");
  one.addArg(KxConfigArg("only", 1));
  EXPECT_TRUE(one.removeArg(KxConfigArg("ONLY", 0)));
  EXPECT_EQ(one.getArgCount(), 0u);
  EXPECT_EQ(one.getArgList(), nullptr);
  EXPECT_EQ(one.findIndex("only"), -1);

  KxConfigArg notList("n", 1);
  EXPECT_FALSE(notList.addArg(KxConfigArg("c", 1)));
  EXPECT_TRUE(log.contains("type must be LIST or LIST_HOLDER"));
  EXPECT_EQ(notList.findArg("c"), nullptr);
  EXPECT_TRUE(list.replaceArg(KxConfigArg("OTHER", 9)));
  EXPECT_EQ(list.findArg("other")->getInt(), 9);
}

TEST(KxConfigArgTest, ValueTransferAndComparison)
{
  KxConfigArg i("n", 0, "", 0, 100);
  KxConfigArg hex("n", "0x10");
  EXPECT_TRUE(i.setValue(hex));
  EXPECT_EQ(i.getInt(), 16);
  // a text the parameter refuses is reported, not taken
  EXPECT_FALSE(i.setValue(KxConfigArg("n", "abc")));
  EXPECT_FALSE(i.setValue(KxConfigArg("n", "500")));
  EXPECT_EQ(i.getInt(), 16);
  KxConfigArg holder("n", "old");
  EXPECT_TRUE(holder.setValue(i));
  EXPECT_STREQ(holder.getString(), "16");
  EXPECT_FALSE(i.setValue(KxConfigArg("other", 3)));
  EXPECT_TRUE(i.setValue(KxConfigArg("other", 3), false));

  KxConfigArg a("d", 1.0), b("d", 1.0 + 1e-9);
  EXPECT_TRUE(a.isValueEqual(b));
  EXPECT_FALSE(a.isValueEqual(KxConfigArg("D", 1.0)));

  KxConfigArg l1(KxConfigArg::LIST, "L", ""), l2(KxConfigArg::LIST, "L", "");
  l1.addArg(KxConfigArg("Child", 1));
  l2.addArg(KxConfigArg("child", 7));
  EXPECT_TRUE(l1.setValue(l2));
  EXPECT_EQ(l1.getArg(0)->getInt(), 1); // names match only in the same case
  KxConfigArg l3(KxConfigArg::LIST, "L", "");
  l3.addArg(KxConfigArg("Child", 7));
  EXPECT_TRUE(l1.setValue(l3));
  EXPECT_EQ(l1.getArg(0)->getInt(), 7);
  EXPECT_TRUE(l1.isValueEqual(l3));

  KxConfigArg tr("Speed", 1, "English");
  KxConfigArg source("speed", 1, "Translated");
  source.setDisplayName("Vitesse");
  EXPECT_TRUE(tr.copyTranslation(&source));
  EXPECT_STREQ(tr.getDescription(), "Translated");
  EXPECT_STREQ(tr.getEnglishDescription(), "Translated");
  EXPECT_STREQ(tr.getDisplayName(), "Vitesse");
}

TEST(KxConfigArgTest, WrittenLines)
{
  LogCapture log;
  KxConfigArg speed("MaxSpeed", 750, "word", 0, 2000);
  EXPECT_EQ(written(speed), "MaxSpeed 750             ; range [0, 2000],  word\n");
  speed.setDisplayHint("spin");
  speed.setRestartLevel(KxConfigArg::RESTART_SOFTWARE);
  std::string pad(25, ' ');
  EXPECT_EQ(written(speed, true), "MaxSpeed 750             ; range [0, 2000],  word\n" + pad +
                                      "; Priority: Intermediate\n" + pad + "; DisplayHint: spin\n" +
                                      pad + "; RestartLevel: 3\n");

  KxConfigArg wide("AVeryLongParameterName", 123456789, "");
  EXPECT_EQ(written(wide), "AVeryLongParameterName 123456789 ;\n");

  std::string longText;
  for (int k = 0; k < 40; ++k)
    longText += "word" + std::to_string(k) + " ";
  KxConfigArg wrapped("s", "v", longText.c_str());
  std::string out = written(wrapped);
  size_t start = 0, lines = 0;
  while (start < out.size())
  {
    size_t end = out.find('\n', start);
    std::string line = out.substr(start, end - start);
    EXPECT_LE(line.size(), 79u) << line;
    if (lines > 0)
    {
      EXPECT_EQ(line.substr(0, 26), pad + ";");
    }
    start = end + 1;
    ++lines;
  }
  EXPECT_GT(lines, 3u);

  EXPECT_EQ(written(KxConfigArg("p", 1.005, "", -HUGE_VAL, HUGE_VAL, 2)).substr(0, 6), "p 1.00");
  EXPECT_EQ(written(KxConfigArg("p", 0.25, "", -HUGE_VAL, HUGE_VAL, -1)).substr(0, 6), "p 0.25");
  EXPECT_EQ(written(KxConfigArg("b", true)).substr(0, 6), "b true");
  EXPECT_EQ(written(KxConfigArg("my name", 1)).substr(0, 11), "\"my name\" 1");
  EXPECT_EQ(written(KxConfigArg("k", "v1 ; v2 # v3")), "k v1 \\; v2 \\# v3\n");

  KxConfigArg outer(KxConfigArg::LIST, "Outer", "");
  KxConfigArg inner(KxConfigArg::LIST, "Inner", "");
  inner.addArg(KxConfigArg("c", 3));
  outer.addArg(KxConfigArg("a", 1));
  outer.addArg(inner);
  EXPECT_EQ(written(outer), "_beginList Outer         ;\n"
                            "   a 1                   ;\n"
                            "   _beginList Inner      ;\n"
                            "      c 3                ;\n"
                            "   _endList Inner\n"
                            "_endList Outer\n");

  KxConfigArg hidden(KxConfigArg::LIST, "Hidden", "");
  hidden.addArg(KxConfigArg("c", 3));
  hidden.setSerializable(false);
  EXPECT_EQ(written(hidden), "");
  EXPECT_TRUE(
      log.contains("KxConfigArg::writeArguments() skipping non-serializable parameter Hidden"));
  EXPECT_EQ(written(KxConfigArg(KxConfigArg::SEPARATOR)), pad + ";\n");
  EXPECT_TRUE(log.contains("unhandled argument type SEPARATOR"));
}

TEST(KxConfigArgTest, ParsedValues)
{
  LogCapture log;
  char err[160];

  KxConfigArg i("n", 5, "", 0, 10);
  EXPECT_TRUE(parse(i, ""));
  EXPECT_EQ(i.getInt(), 5);
  EXPECT_FALSE(parse(i, "five", nullptr, err, sizeof(err)));
  EXPECT_STREQ(err, "n is an integer parameter but was given non-integer argument of 'five'");
  EXPECT_FALSE(parse(i, "11", nullptr, err, sizeof(err)));
  EXPECT_STREQ(err, "n value of 11 is above maximum of 10.");

  KxConfigArg d("g", 1.0);
  EXPECT_FALSE(parse(d, "1,5", nullptr, err, sizeof(err)));
  EXPECT_STREQ(err, "g is a double parameter but was given non-double argument of '1,5'");

  KxConfigArg s("s", "before", "");
  EXPECT_TRUE(parse(s, ""));
  EXPECT_STREQ(s.getString(), "");
  EXPECT_TRUE(parse(s, "a   b"));
  EXPECT_STREQ(s.getString(), "a b");

  KxConfigArg flag("f", false);
  bool changed = false;
  EXPECT_TRUE(parse(flag, "false", &changed));
  EXPECT_FALSE(changed);
  EXPECT_TRUE(parse(flag, "TRUE", &changed));
  EXPECT_TRUE(changed);
  EXPECT_FALSE(parse(flag, "yes", nullptr, err, sizeof(err)));
  EXPECT_STREQ(err, "f is a bool parameter but was given non-bool argument of 'yes'");

  KxConfigArg cpp(KxConfigArg::CPPSTRING, "c", "");
  KxArgumentBuilder b;
  b.addPlain("x y");
  b.setExtraString("c");
  EXPECT_TRUE(cpp.parseArgument(&b, nullptr, 0, "P: "));
  EXPECT_TRUE(log.contains("P: Have no argument type for config 'c' in section, got string 'x y'"));

  KxConfigArg list(KxConfigArg::LIST, "L", "");
  EXPECT_FALSE(parse(list, "many", nullptr, err, sizeof(err)));
  EXPECT_TRUE(parse(list, "2"));
}

TEST(KxConfigArgTest, EveryWrittenIntegerReadsBackEqual)
{
  std::vector<KxConfigArg> params = {KxConfigArg("u", 4294967295u),
                                     KxConfigArg("u", 2147483648u),
                                     KxConfigArg("u", 0u),
                                     KxConfigArg("i", INT_MIN),
                                     KxConfigArg("i", INT_MAX),
                                     KxConfigArg("ll", LLONG_MIN),
                                     KxConfigArg("ll", LLONG_MAX),
                                     KxConfigArg("ull", 18446744073709551615ULL),
                                     KxConfigArg("ull", 9223372036854775808ULL)};
  for (const KxConfigArg &p : params)
  {
    std::string line = written(p);
    KxArgumentBuilder b;
    b.addPlain(line.substr(0, line.find(';')).c_str());
    b.removeArg(0, true);
    KxConfigArg back(p);
    // start from another value so that the read must set it
    if (back.getType() == KxConfigArg::INT)
      back.setInt(1);
    else
      back.setLLong(1);
    ASSERT_TRUE(back.parseArgument(&b, nullptr, 0, "")) << line;
    EXPECT_TRUE(back.isValueEqual(p)) << line << " read as " << back.toString();
  }
}

TEST(KxConfigArgTest, LogDumpOfAList)
{
  LogCapture log;
  KxConfigArg list(KxConfigArg::LIST, "L", "");
  list.addArg(KxConfigArg("child", 4));
  list.log(true, 0, "X ");
  EXPECT_TRUE(log.contains("Children: 1 type:       list"));
  EXPECT_TRUE(log.contains("Child Arg #1:"));
  EXPECT_TRUE(log.contains("X \tchild"));
  EXPECT_TRUE(log.contains("\t\tValue: 4 \tType: int intType: Int"));
}
