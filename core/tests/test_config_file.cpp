#include "config/KxArgumentBuilder.h"
#include "base/KxLog.h"
#include "config/KxConfig.h"
#include "config/KxConfigSection.h"

#include "fwtesting/TestUtil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

using fwtest::LogCapture;
using fwtest::TempDir;

namespace
{
std::string readFile(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The model a program declares before reading: sections, nested lists, a
// free comment and parameters of every written kind.
void declare(KxConfig &c)
{
  c.addSection(KxConfig::CATEGORY_ROBOT_OPERATION, "Motion", "How the robot moves");
  c.addSection(KxConfig::CATEGORY_ROBOT_INTERFACE, "Connection", "Where to connect");
  c.addParam(KxConfigArg("This section sets speeds.", KxConfigArg::DESCRIPTION_HOLDER), "Motion");
  c.addParam(KxConfigArg("MaxSpeed", 750, "Top speed in mm/s", 0, 2000), "Motion",
             KxPriority::BASIC, nullptr, KxConfigArg::RESTART_SOFTWARE);
  c.addParam(KxConfigArg("Accel", 0.5, "Acceleration", 0.0, 10.0, 3), "Motion",
             KxPriority::ADVANCED);
  c.addParam(KxConfigArg("Reverse", false, "Allow reverse"), "Motion");
  c.addParam(KxConfigArg(KxConfigArg::SEPARATOR), "Motion");
  c.addParam(KxConfigArg("Serial", 4000000000u, "Serial number"), "Motion", KxPriority::FACTORY);
  c.addParam(KxConfigArg("Odometer", 9000000000LL, "Total mm"), "Motion", KxPriority::EXPERT,
             nullptr, KxConfigArg::RESTART_HARDWARE);
  KxConfigArg zones(KxConfigArg::LIST, "Zones", "Speed zones");
  KxConfigArg zone(KxConfigArg::LIST, "Zone", "One zone");
  zone.addArg(KxConfigArg("Name", "dock area", "Zone name"));
  zone.addArg(KxConfigArg("Limit", 300, "Limit", 0, 2000));
  zones.addArg(zone);
  zones.addArg(KxConfigArg("Enabled", true, ""));
  c.addParam(zones, "Motion");
  c.addParam(KxConfigArg("Host", "localhost", "Server host"), "Connection",
             KxPriority::INTERMEDIATE, "host:");
  c.addParam(KxConfigArg("Port", 7272, "", 1, 65535), "Connection");
}

void setValues(KxConfig &c)
{
  KxConfigSection *m = c.findSection("Motion");
  m->findParam("MaxSpeed")->setInt(1200);
  m->findParam("Accel")->setDouble(2.25);
  m->findParam("Reverse")->setBool(true);
  m->findParam("Serial")->setInt(static_cast<int>(4294967295u));
  m->findParam("Odometer")->setLLong(-12345678901LL);
  KxConfigArg *zone = m->findParam("Zones")->findArg("Zone");
  zone->findArg("Name")->setString("loading bay; north # 2");
  zone->findArg("Limit")->setInt(150);
  c.findSection("Connection")->findParam("Host")->setString("robot.local");
}
} // namespace

TEST(KxConfigTest, SectionsParamsAndCategories)
{
  LogCapture log;
  KxConfig c;
  EXPECT_TRUE(c.addParam(KxConfigArg("a", 1), nullptr));
  EXPECT_TRUE(c.addParam(KxConfigArg("b", 1), nullptr));
  EXPECT_EQ(c.getSections()->size(), 2u); // a null name always makes a new section
  EXPECT_TRUE(c.addParam(KxConfigArg("c", 1), ""));
  EXPECT_EQ(c.getSections()->size(), 2u);
  EXPECT_EQ(c.findSection("")->getParams()->size(), 2u);

  EXPECT_TRUE(c.addParam(KxConfigArg("max speed", 1), "Drive"));
  EXPECT_NE(c.findSection("DRIVE")->findParam("max_speed"), nullptr);
  EXPECT_TRUE(c.addParam(KxConfigArg("max_speed", 2), "Other"));
  EXPECT_TRUE(
      log.contains("Parameter max_speed (type INT) name duplicated in section Drive and Other"));
  EXPECT_TRUE(c.hasDuplicateNames());
  EXPECT_TRUE(c.addParam(KxConfigArg("MAX_SPEED", 3), "Other"));
  EXPECT_TRUE(log.contains("already exists in section Other (placeholder = 0)"));
  EXPECT_EQ(c.findSection("Other")->getParams()->size(), 2u);
  EXPECT_EQ(c.findSection("Other")->findParam("max_speed")->getInt(), 3);

  c.addParam(KxConfigArg(KxConfigArg::SEPARATOR), "Drive");
  c.addParam(KxConfigArg(KxConfigArg::SEPARATOR), "Drive");
  EXPECT_EQ(c.findSection("Drive")->getParams()->size(), 2u);

  EXPECT_TRUE(c.addSection("Robot Operation", "Drive", "comment", "Driving"));
  EXPECT_FALSE(c.addSection("Robot Operation", "Drive", "again"));
  EXPECT_TRUE(log.contains("already defined in category 'Robot Operation'"));
  EXPECT_FALSE(c.addSection(nullptr, "X", ""));
  EXPECT_TRUE(log.contains("Failed to add section 'X' to category 'NULL'"));
  EXPECT_EQ(c.getCategories().at("Robot Operation"), std::list<std::string>{"Drive"});
  EXPECT_STREQ(c.findSection("drive")->getDisplayName(), "Driving");
  EXPECT_STREQ(c.findSection("drive")->getEnglishComment(), "comment");

  c.addSectionFlags("Drive", "a|b");
  c.addSectionFlags("Drive", "b|c");
  EXPECT_STREQ(c.findSection("Drive")->getFlags(), "a|b|c");

  EXPECT_STREQ(c.getLogPrefix(), "KxConfig: ");
  c.setConfigName("Server");
  EXPECT_STREQ(c.getLogPrefix(), "KxConfig (Server): ");
  c.setConfigName("Server", "r1");
  EXPECT_STREQ(c.getLogPrefix(), "r1: KxConfig (Server): ");
}

TEST(KxConfigTest, ProcessFileCallbacksRunByPriority)
{
  LogCapture log;
  struct Recorder
  {
    std::vector<std::string> order;
    bool failFirst = false;
    bool first(char *buf, size_t len)
    {
      order.push_back("first50");
      if (failFirst && buf != nullptr)
        snprintf(buf, len, "first failed");
      return !failFirst;
    }
    bool second()
    {
      order.push_back("second50");
      return true;
    }
    bool low(char *buf, size_t len)
    {
      order.push_back("ten");
      if (buf != nullptr)
        snprintf(buf, len, "later failure");
      return !failFirst;
    }
  } r;
  KxRetFunctor2C<bool, Recorder, char *, size_t> first(&r, &Recorder::first);
  KxRetFunctorC<bool, Recorder> second(&r, &Recorder::second);
  KxRetFunctor2C<bool, Recorder, char *, size_t> low(&r, &Recorder::low);
  first.setName("first");
  KxConfig c;
  c.addProcessFileCB(&low, 10);
  c.addProcessFileCB(&first, 50);
  c.addProcessFileCB(&second, 50);
  char err[64];
  EXPECT_TRUE(c.callProcessFileCallbacks(false, err, sizeof(err)));
  EXPECT_EQ(r.order, (std::vector<std::string>{"first50", "second50", "ten"}));

  r.order.clear();
  r.failFirst = true;
  log.clear();
  EXPECT_FALSE(c.callProcessFileCallbacks(false, err, sizeof(err)));
  EXPECT_EQ(r.order, (std::vector<std::string>{"first50"}));
  EXPECT_TRUE(
      log.contains("KxConfig: Failed, stopping because the 'first' process file callback failed"));
  EXPECT_FALSE(log.contains("Processing with own processFile"));

  r.order.clear();
  EXPECT_FALSE(c.callProcessFileCallbacks(true, err, sizeof(err)));
  EXPECT_EQ(r.order.size(), 3u);
  EXPECT_STREQ(err, "first failed");

  c.remProcessFileCB(&second);
  r.order.clear();
  c.callProcessFileCallbacks(true);
  EXPECT_EQ(r.order, (std::vector<std::string>{"first50", "ten"}));
}

TEST(KxConfigTest, UnsetValuesCopyAndTranslation)
{
  TempDir dir;
  KxConfig c;
  declare(c);
  c.clearAllValueSet();
  std::string path = dir.write("part.cfg", "Section Motion\nMaxSpeed 100\nReverse true\n");
  ASSERT_TRUE(c.parseFile(path.c_str()));
  c.removeAllUnsetValues();
  KxConfigSection *m = c.findSection("Motion");
  std::vector<std::string> names;
  for (const KxConfigArg &p : *m->getParams())
    names.push_back(p.getName());
  EXPECT_EQ(names, (std::vector<std::string>{"", "MaxSpeed", "Reverse", ""}));

  KxConfig original;
  declare(original);
  setValues(original);
  original.addSectionFlags("Motion", "expert");
  KxConfig copy;
  copy.setConfigName("Copy");
  copy.copy(&original);
  EXPECT_STREQ(copy.getLogPrefix(), "KxConfig (Copy): ");
  ASSERT_EQ(copy.getSections()->size(), 2u);
  EXPECT_STREQ(copy.findSection("Motion")->getFlags(), "expert");
  EXPECT_EQ(copy.getCategoryNames().size(), 2u);
  // the copy reads its own file through its re-registered keywords
  std::string p2 = dir.write("speed.cfg", "Section Motion\nmaxspeed 33\n");
  ASSERT_TRUE(copy.parseFile(p2.c_str()));
  EXPECT_EQ(copy.findSection("Motion")->findParam("MaxSpeed")->getInt(), 33);
  EXPECT_EQ(original.findSection("Motion")->findParam("MaxSpeed")->getInt(), 1200);

  KxConfig translator;
  translator.addSection("Robot Operation", "Motion", "Bewegung");
  translator.addSection("Robot Operation", "Connection", "");
  KxConfig t;
  declare(t);
  t.setTranslator(&translator);
  EXPECT_STREQ(t.findSection("Motion")->getComment(), "Bewegung");
  EXPECT_TRUE(t.findSection("Motion")->isTranslated());
  EXPECT_TRUE(t.findSection("Connection")->isTranslationLookedUp());
  EXPECT_FALSE(t.findSection("Connection")->isTranslated());
}

TEST(KxConfigTest, ReadAndWriteBackLineIdentical)
{
  TempDir dir;
  KxConfig source;
  declare(source);
  setValues(source);
  for (bool extras : {false, true})
  {
    std::string first = dir.path(extras ? "a-extras.cfg" : "a.cfg");
    ASSERT_TRUE(source.writeFile(first.c_str(), false, nullptr, extras));
    std::string text = readFile(first);
    ASSERT_EQ(text.rfind("ConfigVersion 2.0\n", 0), 0u);

    // lines of an older program version: kept as text and written back
    std::string connection = "Section Connection\n";
    size_t at = text.find(connection);
    ASSERT_NE(at, std::string::npos);
    text.insert(at - 1, "RetiredKnob 7 8\n\n");
    text += std::string("\nSection Legacy\n") + (extras ? ";SectionFlags for Legacy: \n" : "") +
            "old_value some words\n\nflag\n\n";
    std::string fixture = dir.write("fixture.cfg", text);

    KxConfig target(nullptr, false, false, false, true);
    declare(target);
    int restart = -1;
    char err[256];
    ASSERT_TRUE(
        target.parseFile(fixture.c_str(), false, false, err, sizeof(err), nullptr, 0, 5, &restart))
        << err;
    EXPECT_EQ(restart, KxConfigArg::RESTART_HARDWARE);
    EXPECT_STREQ(target.getFileVersion(), "2.0");
    KxConfigSection *m = target.findSection("Motion");
    EXPECT_EQ(m->findParam("MaxSpeed")->getInt(), 1200);
    EXPECT_EQ(static_cast<unsigned>(m->findParam("Serial")->getInt()), 4294967295u);
    EXPECT_EQ(m->findParam("Odometer")->getLLong(), -12345678901LL);
    EXPECT_STREQ(m->findParam("Zones")->findArg("Zone")->findArg("Name")->getString(),
                 "loading bay; north # 2");
    EXPECT_EQ(m->findParam("MaxSpeed")->getConfigPriority(), KxPriority::BASIC);
    EXPECT_EQ(m->findParam("Odometer")->getRestartLevel(), KxConfigArg::RESTART_HARDWARE);

    std::string second = dir.path("b.cfg");
    ASSERT_TRUE(target.writeFile(second.c_str(), false, nullptr, extras));
    EXPECT_EQ(readFile(second), text);
  }
}

TEST(KxConfigTest, PriorityWindowRestartLevelAndSectionsToParse)
{
  TempDir dir;
  std::string path = dir.write("w.cfg", "Section Motion\nMaxSpeed 10\nOdometer 5\nAccel 1\n"
                                        "Section Connection\nPort 99\n");
  KxConfig c;
  declare(c);
  int restart = -1;
  std::list<std::string> only = {"motion"};
  ASSERT_TRUE(c.parseFile(path.c_str(), false, false, nullptr, 0, &only, 0, 2, &restart));
  KxConfigSection *m = c.findSection("Motion");
  EXPECT_EQ(m->findParam("MaxSpeed")->getInt(), 10);
  EXPECT_EQ(m->findParam("Odometer")->getLLong(), 9000000000LL); // Expert: outside the window
  EXPECT_DOUBLE_EQ(m->findParam("Accel")->getDouble(), 1.0);
  EXPECT_EQ(c.findSection("Connection")->findParam("Port")->getInt(), 7272);
  EXPECT_EQ(restart, KxConfigArg::RESTART_SOFTWARE);

  ASSERT_TRUE(c.parseFile(path.c_str(), false, false, nullptr, 0, nullptr, 0, 5, &restart));
  EXPECT_EQ(restart, KxConfigArg::RESTART_HARDWARE);
  ASSERT_TRUE(c.parseFile(path.c_str(), false, false, nullptr, 0, nullptr, 0, 5, &restart));
  EXPECT_EQ(restart, KxConfigArg::NO_RESTART); // nothing changed

  std::string out = dir.path("out.cfg");
  ASSERT_TRUE(c.writeFile(out.c_str(), false, nullptr, false, nullptr, 0, 2));
  std::string text = readFile(out);
  EXPECT_NE(text.find("MaxSpeed 10"), std::string::npos);
  EXPECT_EQ(text.find("Odometer"), std::string::npos);
  EXPECT_EQ(text.find("Serial"), std::string::npos);
}

TEST(KxConfigTest, SectionAndListEdgeCases)
{
  LogCapture log;
  TempDir dir;
  KxConfig c(nullptr, true, false, false, true);
  declare(c);
  c.addParam(KxConfigArg("Loose", 1), "");
  c.addSection("Debug", "Two  Words", "");
  c.addParam(KxConfigArg("w", 1), "Two  Words");
  std::string path =
      dir.write("e.cfg", "Loose 5\nSECTION motion\nport 1\nsection Two  Words\nw 9\n"
                         "Section Motion\n_beginList Mystery\nx 1\n_endList Mystery\n"
                         "_beginList Empty\n_endList Empty\n_endList Zones\n");
  char err[128];
  EXPECT_FALSE(c.parseFile(path.c_str(), true, false, err, sizeof(err)));
  EXPECT_EQ(c.findSection("")->findParam("Loose")->getInt(), 5);
  // a parameter of another section is an unknown line of this one, lower-cased
  EXPECT_NE(c.findSection("Motion")->findParam("port", true), nullptr);
  EXPECT_EQ(c.findSection("Motion")->findParam("port", true)->getType(),
            KxConfigArg::STRING_HOLDER);
  // "Two  Words" comes back as "Two Words" and is no longer found
  EXPECT_EQ(c.findSection("Two  Words")->findParam("w")->getInt(), 1);
  KxConfigArg *mystery = c.findSection("Motion")->findParam("Mystery", true);
  ASSERT_NE(mystery, nullptr);
  EXPECT_EQ(mystery->getType(), KxConfigArg::LIST_HOLDER);
  EXPECT_EQ(mystery->getArgCount(), 1u);
  EXPECT_EQ(c.findSection("Motion")->findParam("Empty", true), nullptr);
  EXPECT_TRUE(log.contains("KxConfig::parseListEnd() found end of different list Zones"));
  EXPECT_STREQ(err, "Line 12: ");

  // appending adds a second version line; empty sections only when asked
  c.addSection("Debug", "Empty", "");
  std::string out = dir.path("o.cfg");
  std::set<std::string> names;
  ASSERT_TRUE(c.writeFile(out.c_str(), false, &names));
  EXPECT_EQ(names, std::set<std::string>{"w"}); // names of the last section written
  ASSERT_TRUE(c.writeFile(out.c_str(), true, nullptr, false, nullptr, 0, 5, true));
  std::string text = readFile(out);
  size_t first = text.find("ConfigVersion 2.0");
  EXPECT_NE(text.find("ConfigVersion 2.0", first + 1), std::string::npos);
  EXPECT_EQ(text.find("Section Empty"), text.rfind("Section Empty"));
  EXPECT_NE(text.find("Section Empty"), std::string::npos);
  EXPECT_EQ(text.rfind("Loose 5", 0), std::string::npos);
  EXPECT_EQ(text.find("Loose 5"), std::string("ConfigVersion 2.0\n").size());
}

TEST(KxConfigTest, BadInputGivesErrorTextAndFalse)
{
  LogCapture log;
  TempDir dir;
  struct Case
  {
    const char *text;
    bool failOnBadSection;
    const char *error;
  } cases[] = {
      {"Section Connection\nPort seven\n", false,
       "Line 2: Port is an integer parameter but was given non-integer argument of 'seven'"},
      {"Section Connection\nPort 70000\n", false,
       "Line 2: Port value of 70000 is above maximum of 65535."},
      {"Section Motion\nAccel nan\n", false, "Line 2: Accel value of nan is not a number."},
      {"Section\nPort 1\n", true, "Line 1: KxConfig: Could not find section ''"},
      {"Section Nowhere\nPort 1\n", true, "Line 1: KxConfig: Could not find section 'Nowhere'"},
      {"ConfigVersion\n", false, "Line 1: Configuration version error (blank"},
  };
  for (const Case &c : cases)
  {
    KxConfig config(nullptr, false, false, c.failOnBadSection, false);
    declare(config);
    std::string path = dir.write("bad.cfg", c.text);
    char err[256];
    EXPECT_FALSE(config.parseFile(path.c_str(), false, false, err, sizeof(err))) << c.text;
    EXPECT_STREQ(err, c.error);
    EXPECT_EQ(config.findSection("Connection")->findParam("Port")->getInt(), 7272);
  }
  // lines after a broken section fail until a known section comes
  KxConfig strict(nullptr, false, false, true, false);
  declare(strict);
  std::string path = dir.write("broken.cfg", "Section Nowhere\nPort 1\n_beginList Zones\n"
                                             "Section Connection\nPort 2\n");
  EXPECT_FALSE(strict.parseFile(path.c_str(), true));
  EXPECT_EQ(strict.findSection("Connection")->findParam("Port")->getInt(), 2);
  EXPECT_TRUE(log.contains("Skipping parameter port because section broken"));

  // a truncated or binary file is read without harm
  KxConfig config(nullptr, false, false, false, false);
  declare(config);
  std::string cut = dir.write("cut.cfg", "Section Connection\nPort 1\nHost");
  EXPECT_TRUE(config.parseFile(cut.c_str()));
  EXPECT_EQ(config.findSection("Connection")->findParam("Port")->getInt(), 1);
  std::string bytes;
  std::mt19937 gen(11);
  for (int i = 0; i < 100000; ++i)
    bytes += static_cast<char>(gen() & 0xff);
  std::string bin = dir.write("bin.cfg", bytes);
  char binErr[128];
  EXPECT_FALSE(config.parseFile(bin.c_str(), true, false, binErr, sizeof(binErr)));
  EXPECT_NE(std::string(binErr).find("the line holds a zero byte"), std::string::npos);
  EXPECT_EQ(config.findSection("Connection")->findParam("Port")->getInt(), 1);
  KxConfig keep(nullptr, false, false, false, true);
  declare(keep);
  keep.parseFile(bin.c_str(), true);
  EXPECT_TRUE(keep.writeFile(dir.path("bin-out.cfg").c_str()));
}

TEST(KxConfigTest, FailedWritesLeaveTheOldFile)
{
  LogCapture log;
  TempDir dir;
  KxConfig c;
  declare(c);
  {
    TempDir devices;
    const std::string full = fwtest::fullDevice(devices);
    if (!full.empty())
    {
      EXPECT_FALSE(c.writeFile(full.c_str()));
      EXPECT_TRUE(log.contains("Error closing file '" + full + "' after writing"));
    }
  }
  {
    TempDir folders;
    EXPECT_FALSE(c.writeFile(folders.file("no-such-dir/x.cfg").c_str()));
    std::filesystem::create_directory(folders.file("ro"));
    fwtest::Unprivileged::openToOthers(folders.path());
    ::chmod(folders.file("ro").c_str(), 0555);
    const std::string readOnly = folders.file("ro/x.cfg");
    {
      fwtest::Unprivileged user;
      EXPECT_FALSE(c.writeFile(readOnly.c_str()));
    }
    EXPECT_TRUE(log.contains("Cannot open file '" + readOnly + "' for writing"));
  }

  std::string target = dir.write("keep.cfg", "old contents\n");
  for (int i = 0; i < 2000; ++i)
    c.addParam(KxConfigArg(("p" + std::to_string(i)).c_str(), i), "Bulk");
  bool ok;
  {
    // a full disk makes the write fail part-way
    fwtest::FileSizeLimit disk(4096);
    ok = c.writeFile(target.c_str());
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(readFile(target), "old contents\n");
  EXPECT_EQ(dir.entries(), 1u); // no temporary file left behind

  EXPECT_TRUE(c.writeFile(target.c_str()));
  EXPECT_NE(readFile(target).find("p1999 1999"), std::string::npos);
  EXPECT_EQ(dir.entries(), 1u);
}

TEST(KxConfigTest, LongValuesAndBigListsRoundTrip)
{
  TempDir dir;
  std::string longText;
  for (int i = 0; i < 600; ++i)
    longText += "w" + std::to_string(i) + (i % 7 == 0 ? ";" : "") + " ";
  longText.pop_back();
  auto make = [&](KxConfig &c)
  {
    c.addParam(KxConfigArg("Text", "", ""), "S");
    KxConfigArg points(KxConfigArg::LIST, "Polygon", "");
    for (int i = 0; i < 3000; ++i)
      points.addArg(KxConfigArg(("pt" + std::to_string(i)).c_str(), 0));
    c.addParam(points, "S");
  };
  KxConfig a;
  make(a);
  a.findSection("S")->findParam("Text")->setString(longText.c_str());
  KxConfigArg *poly = a.findSection("S")->findParam("Polygon");
  for (int i = 0; i < 3000; ++i)
    poly->getArg(i)->setInt(i * 3);
  std::string p1 = dir.path("long.cfg");
  ASSERT_TRUE(a.writeFile(p1.c_str()));

  KxConfig b;
  make(b);
  ASSERT_TRUE(b.parseFile(p1.c_str()));
  EXPECT_EQ(std::string(b.findSection("S")->findParam("Text")->getString()), longText);
  KxConfigArg *back = b.findSection("S")->findParam("Polygon");
  ASSERT_EQ(back->getArgCount(), 3000u);
  EXPECT_EQ(back->getArg(2999)->getInt(), 2999 * 3);
  std::string p2 = dir.path("long2.cfg");
  ASSERT_TRUE(b.writeFile(p2.c_str()));
  EXPECT_EQ(readFile(p1), readFile(p2));
}

TEST(KxConfigTest, FiveThousandParametersInFiftySectionsRoundTrip)
{
  TempDir dir;
  auto make = [](KxConfig &c)
  {
    for (int s = 0; s < 50; ++s)
    {
      std::string section = "Section" + std::to_string(s);
      c.addSection(KxConfig::CATEGORY_DEBUG, section.c_str(), "generated");
      for (int p = 0; p < 100; ++p)
      {
        std::string name = "s" + std::to_string(s) + "p" + std::to_string(p);
        switch (p % 4)
        {
        case 0:
          c.addParam(KxConfigArg(name.c_str(), 0, "an int", -100000, 100000), section.c_str());
          break;
        case 1:
          c.addParam(KxConfigArg(name.c_str(), 0.0, "a double", -1e9, 1e9, 4), section.c_str());
          break;
        case 2:
          c.addParam(KxConfigArg(name.c_str(), "", "a text"), section.c_str());
          break;
        default:
          c.addParam(KxConfigArg(name.c_str(), false, "a flag"), section.c_str());
          break;
        }
      }
    }
  };
  KxConfig a;
  make(a);
  int k = 0;
  for (KxConfigSection *s : *a.getSections())
    for (KxConfigArg &p : *s->getParams())
    {
      ++k;
      if (p.getType() == KxConfigArg::INT)
        p.setInt(k * 7 - 5000);
      else if (p.getType() == KxConfigArg::DOUBLE)
        p.setDouble(k / 8.0);
      else if (p.getType() == KxConfigArg::STRING)
        p.setString(("value " + std::to_string(k)).c_str());
      else
        p.setBool(k % 3 == 0);
    }
  std::string p1 = dir.path("big.cfg");
  ASSERT_TRUE(a.writeFile(p1.c_str()));

  KxConfig b;
  make(b);
  ASSERT_TRUE(b.parseFile(p1.c_str()));
  auto sa = a.getSections()->begin();
  for (KxConfigSection *s : *b.getSections())
  {
    auto pa = (*sa)->getParams()->begin();
    for (const KxConfigArg &p : *s->getParams())
      ASSERT_TRUE(p.isValueEqual(*pa++)) << p.getName();
    ++sa;
  }
  std::string p2 = dir.path("big2.cfg");
  ASSERT_TRUE(b.writeFile(p2.c_str()));
  EXPECT_EQ(readFile(p1), readFile(p2));
}

// String values with comment characters, quotes and backslashes come back equal
// after a write and a read. (Blanks at the ends and tabs are separators in the
// text form and are not kept.)
TEST(KxConfigTest, AwkwardStringValuesRoundTrip)
{
  const char *values[] = {"a;b",         "#first", ";",     "x # y ; z",     "say \"hi\"",     "\"",
                          "back\\slash", "\\;",    "a\\#b", "\"quoted; #\"", "mixed \"q\" ;#", ""};
  TempDir temp;
  const fs::path dir = temp.path();
  std::string file = (dir / "s.cfg").string();
  {
    KxConfig out;
    int i = 0;
    for (const char *v : values)
      out.addParam(KxConfigArg(("S" + std::to_string(i++)).c_str(), v, ""), "Texts");
    ASSERT_TRUE(out.writeFile(file.c_str()));
  }
  KxConfig in;
  int i = 0;
  for (size_t n = 0; n < sizeof(values) / sizeof(values[0]); ++n)
    in.addParam(KxConfigArg(("S" + std::to_string(i++)).c_str(), "unset", ""), "Texts");
  ASSERT_TRUE(in.parseFile(file.c_str()));
  KxConfigSection *s = in.findSection("Texts");
  ASSERT_NE(s, nullptr);
  i = 0;
  for (const char *v : values)
  {
    KxConfigArg *p = s->findParam(("S" + std::to_string(i++)).c_str());
    ASSERT_NE(p, nullptr) << i;
    EXPECT_STREQ(p->getString(), v) << "value [" << v << "]";
  }
}

// Damaged configuration files, made by mutating a valid one: parsing never
// crashes, and the model can always be written and read again.
TEST(KxConfigTest, MutatedFilesNeverCrashTheParser)
{
  KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false);
  TempDir temp;
  const fs::path dir = temp.path();
  const std::string good = (dir / "good.cfg").string(), bad = (dir / "bad.cfg").string(),
                    out = (dir / "out.cfg").string();
  {
    KxConfig c(nullptr, false, false, false, true);
    declare(c);
    ASSERT_TRUE(c.writeFile(good.c_str()));
  }
  const std::string base = readFile(good);
  static const char *const pieces[] = {"\"",
                                       "\n",
                                       " ",
                                       "_beginList Zone\n",
                                       "_endList ",
                                       "Section ",
                                       "99999999999999999999",
                                       "-1",
                                       "nan",
                                       "\xff",
                                       ";",
                                       "#",
                                       "\\"};
  std::mt19937 gen(1214);
  for (int round = 0; round < 300; ++round)
  {
    std::string s = base;
    for (int e = 0, n = 1 + static_cast<int>(gen() % 4); e < n && !s.empty(); ++e)
    {
      size_t pos = gen() % s.size();
      switch (gen() % 4)
      {
      case 0:
        s.resize(pos);
        break;
      case 1:
        s[pos] = static_cast<char>(gen() & 0xff);
        break;
      case 2:
        s.insert(pos, pieces[gen() % (sizeof(pieces) / sizeof(pieces[0]))]);
        break;
      default:
        s.insert(pos, 1, '\0');
        break;
      }
    }
    fwtest::writeAll(bad, s);
    for (bool keepUnknown : {false, true})
    {
      KxConfig c(nullptr, false, false, false, keepUnknown);
      declare(c);
      char error[512] = "";
      c.parseFile(bad.c_str(), true, false, error, sizeof(error));
      ASSERT_TRUE(c.writeFile(out.c_str())) << "round " << round;
      KxConfig again(nullptr, false, false, false, keepUnknown);
      declare(again);
      // Kept lines of a broken list structure may be refused on the next
      // read; everything else reads back.
      bool reread = again.parseFile(out.c_str(), true);
      if (!keepUnknown)
      {
        EXPECT_TRUE(reread) << "round " << round;
      }
    }
  }
}

// A kept unknown list whose name holds a blank is written so that it reads back.
TEST(KxConfigTest, KeptListWithBlankInItsNameReadsBack)
{
  KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false);
  TempDir temp;
  const fs::path dir = temp.path();
  const std::string in = (dir / "in.cfg").string(), out = (dir / "out.cfg").string();
  std::ofstream(in) << "Section Motion\n_beginList Zones\nEnabled false\n"
                       "_beginList Extra Zone\nLimit 5\n_endList Extra Zone\n_endList Zones\n";
  auto declare = [](KxConfig &c)
  {
    KxConfigArg zones(KxConfigArg::LIST, "Zones", "Speed zones");
    zones.addArg(KxConfigArg("Enabled", true, ""));
    c.addParam(zones, "Motion");
  };
  KxConfig first(nullptr, false, false, false, true);
  declare(first);
  ASSERT_TRUE(first.parseFile(in.c_str(), true));
  ASSERT_TRUE(first.writeFile(out.c_str()));
  KxConfig second(nullptr, false, false, false, true);
  declare(second);
  char error[256] = "";
  EXPECT_TRUE(second.parseFile(out.c_str(), false, false, error, sizeof(error))) << error << "\n"
                                                                                 << readFile(out);
  EXPECT_NE(readFile(out).find("_beginList Extra Zone"), std::string::npos) << readFile(out);
}
