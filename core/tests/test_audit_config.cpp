#include "base/KxLog.h"
#include "config/KxArgumentBuilder.h"
#include "config/KxConfig.h"
#include "config/KxConfigArg.h"
#include "config/KxConfigSection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

#ifndef CONFIG_ROUNDS
#define CONFIG_ROUNDS 300
#endif

namespace
{
/// Removes a directory tree when it goes out of scope.
struct RemoveOnExit
{
  fs::path path;
  ~RemoveOnExit()
  {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

fs::path uniqueDir(const char *tag)
{
  static int counter = 0;
  fs::path p = fs::temp_directory_path() /
               ("fw-audit-" + std::string(tag) + "-" + std::to_string(getpid()) + "-" +
                std::to_string(++counter));
  fs::create_directories(p);
  return p;
}
} // namespace

// String values with comment characters, quotes and backslashes come back equal
// after a write and a read. (Blanks at the ends and tabs are separators in the
// text form and are not kept.)
TEST(AuditConfig, AwkwardStringValuesRoundTrip)
{
  const char *values[] = {"a;b",        "#first",        ";",           "x # y ; z",
                          "say \"hi\"", "\"",            "back\\slash", "\\;",
                          "a\\#b",      "\"quoted; #\"", "mixed \"q\" ;#", ""};
  fs::path dir = uniqueDir("cfg");
  RemoveOnExit cleanup{dir};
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

namespace
{
void declareModel(KxConfig &c)
{
  c.addSection(KxConfig::CATEGORY_ROBOT_OPERATION, "Motion", "How the robot moves");
  c.addParam(KxConfigArg("MaxSpeed", 750, "Top speed", 0, 2000), "Motion");
  c.addParam(KxConfigArg("Accel", 0.5, "Acceleration", 0.0, 10.0, 3), "Motion");
  c.addParam(KxConfigArg("Reverse", false, "Allow reverse"), "Motion");
  c.addParam(KxConfigArg("Serial", 4000000000u, "Serial number"), "Motion");
  c.addParam(KxConfigArg("Odometer", 9000000000LL, "Total mm"), "Motion");
  KxConfigArg zones(KxConfigArg::LIST, "Zones", "Speed zones");
  KxConfigArg zone(KxConfigArg::LIST, "Zone", "One zone");
  zone.addArg(KxConfigArg("Name", "dock area", "Zone name"));
  zone.addArg(KxConfigArg("Limit", 300, "Limit", 0, 2000));
  zones.addArg(zone);
  zones.addArg(KxConfigArg("Enabled", true, ""));
  c.addParam(zones, "Motion");
  c.addParam(KxConfigArg("Host", "localhost", "Server host"), "Connection");
  c.addParam(KxConfigArg("Port", 7272, "", 1, 65535), "Connection");
}

std::string readText(const std::string &path)
{
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
} // namespace

// Damaged configuration files, made by mutating a valid one: parsing never
// crashes, and the model can always be written and read again.
TEST(AuditConfig, MutatedFilesNeverCrashTheParser)
{
  KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false);
  fs::path dir = uniqueDir("mut");
  RemoveOnExit cleanup{dir};
  const std::string good = (dir / "good.cfg").string(), bad = (dir / "bad.cfg").string(),
                    out = (dir / "out.cfg").string();
  {
    KxConfig c(nullptr, false, false, false, true);
    declareModel(c);
    ASSERT_TRUE(c.writeFile(good.c_str()));
  }
  const std::string base = readText(good);
  static const char *const pieces[] = {"\"",        "\n",      " ",         "_beginList Zone\n",
                                       "_endList ", "Section ", "99999999999999999999",
                                       "-1",        "nan",     "\xff",      ";", "#", "\\"};
  std::mt19937 gen(1214);
  for (int round = 0; round < CONFIG_ROUNDS; ++round)
  {
    std::string s = base;
    for (int e = 0, n = 1 + static_cast<int>(gen() % 4); e < n && !s.empty(); ++e)
    {
      size_t pos = gen() % s.size();
      switch (gen() % 4)
      {
      case 0: s.resize(pos); break;
      case 1: s[pos] = static_cast<char>(gen() & 0xff); break;
      case 2: s.insert(pos, pieces[gen() % (sizeof(pieces) / sizeof(pieces[0]))]); break;
      default: s.insert(pos, 1, '\0'); break;
      }
    }
    std::ofstream(bad, std::ios::binary | std::ios::trunc) << s;
    for (bool keepUnknown : {false, true})
    {
      KxConfig c(nullptr, false, false, false, keepUnknown);
      declareModel(c);
      char error[512] = "";
      c.parseFile(bad.c_str(), true, false, error, sizeof(error));
      ASSERT_TRUE(c.writeFile(out.c_str())) << "round " << round;
      KxConfig again(nullptr, false, false, false, keepUnknown);
      declareModel(again);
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
TEST(AuditConfig, KeptListWithBlankInItsNameReadsBack)
{
  KxLog::init(KxLog::None, KxLog::Terse, "", false, false, false);
  fs::path dir = uniqueDir("list");
  RemoveOnExit cleanup{dir};
  const std::string in = (dir / "in.cfg").string(), out = (dir / "out.cfg").string();
  std::ofstream(in) << "Section Motion\n_beginList Zones\nEnabled false\n"
                       "_beginList Extra Zone\nLimit 5\n_endList Extra Zone\n_endList Zones\n";
  auto declare = [](KxConfig &c) {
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
  EXPECT_TRUE(second.parseFile(out.c_str(), false, false, error, sizeof(error)))
      << error << "\n" << readText(out);
  EXPECT_NE(readText(out).find("_beginList Extra Zone"), std::string::npos) << readText(out);
}

// Random text over the characters the splitter treats specially: every flag
// combination gives whole arguments without separators, and compressing quoted
// arguments keeps the array well formed.
TEST(AuditConfig, RandomTextSplitsIntoWellFormedArguments)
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
