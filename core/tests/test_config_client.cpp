#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/KxFunctor.h"
#include "config/KxConfig.h"
#include "config/KxConfigSection.h"
#include "fwtesting/RobotConfigService.h"
#include "fwtesting/ClientSession.h"
#include "fwtesting/RobotServer.h"
#include "fwtesting/TestUtil.h"
#include "net/KxClientArg.h"
#include "net/KxClientBase.h"
#include "net/KxClientHandlerConfig.h"
#include "net/KxNetPacket.h"

using fwtest::BodyWriter;
using fwtest::Bytes;
using fwtest::ConfigParam;
using fwtest::ConfigSection;
using fwtest::RobotConfigService;
using fwtest::RobotServer;

namespace
{
Bytes bodyOf(KxNetPacket &packet)
{
  // Packets written here are not finalised: no footer yet.
  const uint8_t *b = reinterpret_cast<const uint8_t *>(packet.getBuf());
  return Bytes(b + packet.getHeaderLength(), b + packet.getLength());
}

/// A received-looking packet holding body, read position at its start.
void loadBody(KxNetPacket &packet, const Bytes &body)
{
  packet.empty();
  packet.dataToBuf(reinterpret_cast<const char *>(body.data()), static_cast<int>(body.size()));
  packet.finalizePacket();
  packet.resetRead();
}

KxConfigArg::Type typeOf(char c)
{
  switch (c)
  {
  case 'I':
    return KxConfigArg::INT;
  case 'D':
    return KxConfigArg::DOUBLE;
  case 'S':
    return KxConfigArg::STRING;
  case 'B':
    return KxConfigArg::BOOL;
  case 'L':
    return KxConfigArg::LIST;
  case '8':
    return KxConfigArg::LLONG;
  default:
    return KxConfigArg::SEPARATOR;
  }
}

void expectSame(const ConfigParam &p, const KxConfigArg &a)
{
  SCOPED_TRACE(p.name);
  ASSERT_EQ(a.getType(), typeOf(p.type));
  if (p.type == '.')
    return;
  EXPECT_STREQ(a.getName(), p.name.c_str());
  EXPECT_STREQ(a.getDescription(), p.description.c_str());
  EXPECT_EQ(a.getConfigPriority(), std::min(p.priority, 5));
  auto text = [](const char *t) { return std::string(t != nullptr ? t : ""); };
  EXPECT_EQ(text(a.getDisplayHint()), p.hint);
  EXPECT_EQ(text(a.getExtraExplanation()), p.extra);
  EXPECT_EQ(a.getRestartLevel(), p.restart);
  switch (p.type)
  {
  case 'I':
    EXPECT_EQ(a.getInt(), p.i);
    EXPECT_EQ(a.getMinInt(), p.imin);
    EXPECT_EQ(a.getMaxInt(), p.imax);
    break;
  case '8':
    EXPECT_EQ(a.getLLong(), p.l);
    break;
  case 'D':
    EXPECT_DOUBLE_EQ(a.getDouble(), std::strtod(p.d.c_str(), nullptr));
    break;
  case 'S':
    EXPECT_STREQ(a.getString(), p.s.c_str());
    break;
  case 'B':
    EXPECT_EQ(a.getBool(), p.b);
    break;
  case 'L':
  {
    std::list<KxConfigArg> children = a.getArgs();
    ASSERT_EQ(children.size(), p.children.size());
    auto it = children.begin();
    for (const ConfigParam &c : p.children)
      expectSame(c, *it++);
    break;
  }
  default:
    break;
  }
}

void expectSameConfig(const std::vector<ConfigSection> &sections, KxConfig &config)
{
  for (const ConfigSection &s : sections)
  {
    SCOPED_TRACE(s.name);
    KxConfigSection *section = config.findSection(s.name.c_str());
    ASSERT_NE(section, nullptr);
    EXPECT_STREQ(section->getCategoryName(), s.category.c_str());
    std::vector<const KxConfigArg *> got;
    for (const KxConfigArg &a : *section->getParams())
      if (a.getType() != KxConfigArg::DESCRIPTION_HOLDER)
        got.push_back(&a);
    ASSERT_EQ(got.size(), s.params.size());
    for (size_t i = 0; i < got.size(); i++)
      expectSame(s.params[i], *got[i]);
  }
}

std::vector<ConfigSection> robotConfig()
{
  ConfigSection motion;
  motion.name = "Motion";
  motion.comment = "How the robot moves";
  motion.category = "Robot Operation";
  motion.flags = "Expert";
  ConfigParam speed = ConfigParam::Int("MaxSpeed", 750, 0, 2000, 0);
  speed.hint = "SpinBox";
  speed.extra = "Top speed in mm/s";
  speed.restart = 2;
  ConfigParam inner =
      ConfigParam::List("Inner", {ConfigParam::Text("X", "a b"), ConfigParam::Bool("Y", true)});
  motion.params = {speed,
                   ConfigParam::Double("Accel", "300.5"),
                   ConfigParam::Separator(),
                   ConfigParam::Text("Label", "Lobby robot"),
                   ConfigParam::Bool("Enabled", true, 4),
                   ConfigParam::LLong("Serial", 1234567890123LL),
                   ConfigParam::List("Goals", {ConfigParam::Int("A", 1, 0, 10), inner,
                                               ConfigParam::Double("C", "2.25")})};
  ConfigSection sensors;
  sensors.name = "Sensors";
  sensors.comment = "Attached sensors";
  sensors.category = "Robot Physical";
  sensors.flags = "";
  ConfigParam count = ConfigParam::Int("Count", 40000, 0, 65535, 7);
  count.width = 3; // unsigned 16-bit
  ConfigParam port = ConfigParam::Text("Port", "/dev/ttyS0");
  port.hint = "Choices:/dev/ttyS0;;/dev/ttyS1";
  sensors.params = {count, port};
  return {motion, sensors};
}

std::vector<ConfigSection> robotDefaults()
{
  std::vector<ConfigSection> d = robotConfig();
  d[0].params[0].i = 500;
  d[0].params[3].s = "Robot";
  return d;
}

class ConfigClientCounter
{
public:
  ConfigClientCounter()
      : functor(this, &ConfigClientCounter::hit), textFunctor(this, &ConfigClientCounter::text)
  {
  }
  void hit() { count++; }
  void text(const char *t)
  {
    std::lock_guard<std::mutex> l(myMutex);
    texts.push_back(t);
  }
  std::vector<std::string> getTexts()
  {
    std::lock_guard<std::mutex> l(myMutex);
    return texts;
  }
  std::atomic<int> count{0};
  KxFunctorC<ConfigClientCounter> functor;
  KxFunctor1C<ConfigClientCounter, const char *> textFunctor;

private:
  std::mutex myMutex;
  std::vector<std::string> texts;
};

class KxClientHandlerConfigTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    service.reset(new RobotConfigService(server, robotConfig(), robotDefaults()));
  }
  void connect()
  {
    ASSERT_TRUE(fwtest::startSession(server, client));
    handler.reset(new KxClientHandlerConfig(&client, &config, &defaults, false, "robot1"));
    handler->addGotConfigCB(&got.functor, 2);
  }
  /// Registers the reply handler of name and asks with the last priority.
  void download(const char *name)
  {
    client.addHandler(name, handler->getHandler(name));
    KxNetPacket packet;
    packet.uByteToBuf(5);
    handler->setGotConfig(false);
    ASSERT_TRUE(client.requestOnce(name, &packet));
    ASSERT_TRUE(fwtest::waitFor([&] { return handler->haveGottenConfig(); }));
  }
  void TearDown() override
  {
    handler.reset();
    fwtest::endSession(server, client);
  }

  fwtest::LogCapture log;
  RobotServer server;
  std::unique_ptr<RobotConfigService> service;
  KxClientBase client;
  KxConfig config;
  KxConfig defaults;
  std::unique_ptr<KxClientHandlerConfig> handler;
  ConfigClientCounter got;
};
} // namespace

TEST(KxClientArgTest, FullFormBytesAndPriorityCeiling)
{
  KxConfigArg speed("Speed", 300, "desc", 0, 1000);
  speed.setConfigPriority(2);
  KxNetPacket packet;
  ASSERT_TRUE(KxClientArg(false, 5, 1).createPacket(speed, &packet));
  Bytes expected = BodyWriter().str("Speed").str("desc").u8(2).u8('I').bytes(
      Bytes{0x2C, 0x01, 0, 0, 0, 0, 0, 0, 0xE8, 0x03, 0, 0});
  EXPECT_EQ(bodyOf(packet), expected);

  packet.empty();
  ASSERT_TRUE(KxClientArg(false, 1, 1).createPacket(speed, &packet));
  EXPECT_EQ(bodyOf(packet)[11], 1);

  struct Case
  {
    int8_t sent;
    int lastPriority;
    int expected;
  } cases[] = {{3, 1, 1}, {-1, 4, 4}, {2, 5, 2}};
  for (const Case &c : cases)
  {
    KxNetPacket in;
    loadBody(in, BodyWriter().str("P").str("").u8(static_cast<uint8_t>(c.sent)).u8('B').u8(1));
    KxConfigArg arg;
    ASSERT_TRUE(KxClientArg(false, c.lastPriority, 1).createArg(&in, &arg));
    EXPECT_EQ(arg.getConfigPriority(), c.expected);
    EXPECT_TRUE(arg.getBool());
  }
}

TEST(KxClientArgTest, LettersHintsListsAndWidths)
{
  // Lower-case letters only with display hints.
  Bytes lowerD =
      BodyWriter().str("D").str("").u8(1).u8('d').str("1.5").str("0").str("2").str("hint");
  KxNetPacket in;
  loadBody(in, lowerD);
  KxConfigArg arg;
  EXPECT_FALSE(KxClientArg(false, 5, 1).createArg(&in, &arg));
  loadBody(in, lowerD);
  ASSERT_TRUE(KxClientArg(true, 5, 1).createArg(&in, &arg));
  EXPECT_DOUBLE_EQ(arg.getDouble(), 1.5);
  EXPECT_STREQ(arg.getDisplayHint(), "hint");

  // A list counts its separator; the separator has no value fields.
  KxConfigArg list(KxConfigArg::LIST, "L", "");
  list.addArg(KxConfigArg("i", 4, ""));
  list.addArg(KxConfigArg(KxConfigArg::SEPARATOR));
  list.addArg(KxConfigArg("s", "txt", ""));
  KxNetPacket out;
  ASSERT_TRUE(KxClientArg(false, 5, 1).createPacket(list, &out));
  Bytes body = bodyOf(out);
  EXPECT_EQ(body[5], 3); // count after "L", "", priority, letter
  loadBody(in, body);
  KxConfigArg back;
  ASSERT_TRUE(KxClientArg(false, 5, 1).createArg(&in, &back));
  EXPECT_EQ(back.getArgCount(), 3u);

  // Version 7: an unsigned 64-bit width reads back as unsigned.
  KxConfigArg big("Big", 18000000000000000000ULL, "", 0ULL, 18446744073709551615ULL);
  KxNetPacket v7;
  ASSERT_TRUE(KxClientArg(false, 5, 7).createPacket(big, &v7));
  loadBody(in, bodyOf(v7));
  ASSERT_TRUE(KxClientArg(false, 5, 7).createArg(&in, &back));
  EXPECT_EQ(back.getLLongType(), KxConfigArg::LLONG_UNSIGNED_LLONG);
  EXPECT_EQ(static_cast<unsigned long long>(back.getLLong()), 18000000000000000000ULL);

  KxNetPacket x;
  loadBody(x, Bytes{'X'});
  EXPECT_EQ(KxClientArg().bufToArgType(&x), 0);
}

TEST(KxClientArgTest, CountsAreCheckedAgainstThePacket)
{
  fwtest::LogCapture log;
  // A list that announces more children than the packet can hold.
  KxNetPacket in;
  loadBody(in, BodyWriter().str("L").str("").u8(1).u8('L').i32(1000000).str("c"));
  KxConfigArg arg;
  EXPECT_FALSE(KxClientArg(false, 5, 1).createArg(&in, &arg));
  EXPECT_TRUE(log.contains("announces 1000000 children"));

  // Lists nested beyond the cap are refused, not followed.
  BodyWriter deep;
  for (int i = 0; i < 70; i++)
    deep.str("n").str("").u8(1).u8('L').i32(1);
  deep.str("leaf").str("").u8(1).u8('B').u8(1);
  loadBody(in, deep);
  EXPECT_FALSE(KxClientArg(false, 5, 1).createArg(&in, &arg));
  EXPECT_TRUE(log.contains("nested deeper than 64"));

  // Essential list values: more announced than the list holds.
  KxConfigArg list(KxConfigArg::LIST, "L", "");
  list.addArg(KxConfigArg("a", 1, ""));
  list.addArg(KxConfigArg("b", 2, ""));
  loadBody(in, BodyWriter().i32(3).i32(7).i32(8));
  EXPECT_TRUE(KxClientArg().bufToArgValue(&in, &list));
  EXPECT_EQ(list.getArg(1)->getInt(), 8);
  EXPECT_TRUE(log.contains("Error reading list values, received 3 children, copied 2"));
}

TEST(KxClientArgTest, LongTextsAreKeptWhole)
{
  const std::string text(3000, 't');
  KxConfigArg arg("Long", text.c_str(), "desc");
  arg.setDisplayHint(std::string(1500, 'h').c_str());
  KxNetPacket out;
  ASSERT_TRUE(KxClientArg(true, 5, 2).createPacket(arg, &out));
  KxNetPacket in;
  loadBody(in, bodyOf(out));
  KxConfigArg back;
  ASSERT_TRUE(KxClientArg(true, 5, 2).createArg(&in, &back));
  EXPECT_EQ(std::string(back.getString()), text);
  EXPECT_EQ(std::string(back.getDisplayHint()).size(), 1500u);
  KxNetPacket value;
  ASSERT_TRUE(KxClientArg().argTextToBuf(arg, &value));
  EXPECT_EQ(bodyOf(value).size(), text.size() + 1);
}

TEST(KxClientArgTest, TextFormOfAListPath)
{
  KxConfigArg a(KxConfigArg::LIST, "A", "");
  KxConfigArg b(KxConfigArg::LIST, "B", "");
  KxConfigArg x("x", 7, "");
  KxNetPacket out;
  ASSERT_TRUE(KxClientArg().addArgListToPacket({&a, &b, &x}, &out));
  EXPECT_EQ(bodyOf(out), (Bytes)BodyWriter()
                             .str("_beginList")
                             .str("A")
                             .str("_beginList")
                             .str("B")
                             .str("x")
                             .str("7")
                             .str("_endList")
                             .str("B")
                             .str("_endList")
                             .str("A"));
  KxNetPacket sep;
  KxClientArg text;
  ASSERT_TRUE(text.argTextToBuf(x, &sep));
  ASSERT_TRUE(text.argTextToBuf(KxConfigArg(KxConfigArg::SEPARATOR), &sep));
  EXPECT_EQ(bodyOf(sep), (Bytes)BodyWriter().str("7").str(""));
}

TEST_F(KxClientHandlerConfigTest, BySectionsV6DownloadWithFlagsEqualsRobotConfig)
{
  service->setParamsPerPacket(3); // "Motion" continues in a second packet
  connect();
  client.addHandler("getConfigSectionFlags", handler->getHandler("getConfigSectionFlags"));
  ASSERT_TRUE(client.requestOnce("getConfigSectionFlags"));
  download("getConfigBySectionsV6");
  handler->lock();
  expectSameConfig(service->config(), config);
  EXPECT_STREQ(config.findSection("Motion")->getFlags(), "Expert");
  handler->unlock();
  EXPECT_TRUE(fwtest::waitFor([&] { return got.count >= 1; }));
  EXPECT_TRUE(log.contains("Appending to config section Robot Operation, Motion (packet 2)"));
}

TEST_F(KxClientHandlerConfigTest, ByParamsV7DownloadReassemblesNestedLists)
{
  connect();
  download("getConfigByParamsV7");
  // The callbacks run just after the flag is set.
  EXPECT_TRUE(fwtest::waitFor([&] { return got.count == 1; }));
  handler->lock();
  expectSameConfig(service->config(), config);
  handler->unlock();
  EXPECT_TRUE(log.contains("handleGetConfigDataByParams map count 0"));
}

TEST_F(KxClientHandlerConfigTest, DefaultsAndLastEditablePriority)
{
  connect();
  ConfigClientCounter gotDefaults;
  handler->addGotConfigDefaultsCB(&gotDefaults.functor, 1);
  client.addHandler("getConfigDefaultsByParamsV7",
                    handler->getHandler("getConfigDefaultsByParamsV7"));
  ASSERT_TRUE(handler->canRequestDefaults());
  ASSERT_TRUE(handler->requestDefaultConfigFromServer());
  EXPECT_FALSE(handler->requestConfigDefaults()); // one request at a time
  ASSERT_TRUE(fwtest::waitFor([&] { return gotDefaults.count == 1; }));
  EXPECT_TRUE(handler->haveGottenDefaults());
  handler->lock();
  expectSameConfig(robotDefaults(), defaults);
  handler->unlock();
  EXPECT_FALSE(handler->requestSectionDefaults("NoSuchSection"));

  EXPECT_FALSE(handler->haveLastEditablePriority());
  ASSERT_TRUE(handler->requestLastEditablePriority());
  ASSERT_TRUE(fwtest::waitFor([&] { return handler->haveLastEditablePriority(); }));
  EXPECT_EQ(handler->getLastEditablePriority(), 3);
  service->setLastEditablePriority(9);
  ASSERT_TRUE(handler->requestLastEditablePriority());
  ASSERT_TRUE(log.waitFor("Received invalid last editable priority 9"));
  ASSERT_TRUE(fwtest::waitFor([&] { return handler->getLastEditablePriority() == 5; }));
}

TEST_F(KxClientHandlerConfigTest, SaveSendsChangedValuesAndReportsRefusal)
{
  connect();
  download("getConfigByParamsV7");
  ConfigClientCounter saved, failed;
  handler->addSaveConfigSucceededCB(&saved.functor, 2);
  handler->addSaveConfigFailedCB(&failed.textFunctor, 2);
  client.addHandler("setConfigByParamsV2", handler->getHandler("setConfigByParamsV2"));
  ASSERT_TRUE(handler->canSaveConfig());

  // Change two values of the downloaded configuration and send just those.
  handler->lock();
  KxConfigSection *motion = config.findSection("Motion");
  KxConfigArg speed, x;
  for (KxConfigArg &a : *motion->getParams())
  {
    if (std::strcmp(a.getName(), "MaxSpeed") == 0)
    {
      ASSERT_TRUE(a.setInt(900));
      speed = a;
    }
    if (std::strcmp(a.getName(), "Goals") == 0)
    {
      KxConfigArg *inner = a.findArg("Inner");
      ASSERT_NE(inner, nullptr);
      ASSERT_TRUE(inner->findArg("X")->setString("changed"));
      x = *inner->findArg("X");
    }
  }
  handler->unlock();
  auto sendSave = [&]
  {
    KxNetPacket section;
    section.byteToBuf('S');
    section.strToBuf("Motion");
    section.strToBuf("How the robot moves");
    section.strToBuf("Robot Operation");
    section.uByte2ToBuf(1);
    ASSERT_TRUE(client.requestOnce("setConfigByParamsV2", &section));
    KxClientArg writer(true, 5, 6, false);
    struct Change
    {
      const KxConfigArg *arg;
      const char *list;
      unsigned depth;
    } changes[] = {{&speed, "", 1}, {&x, "Inner", 3}};
    for (const Change &c : changes)
    {
      KxNetPacket p;
      p.byteToBuf('P');
      unsigned children = 0;
      ASSERT_TRUE(
          writer.createPacketByParam(*c.arg, &p, nullptr, &children, "Motion", c.list, c.depth));
      ASSERT_TRUE(client.requestOnce("setConfigByParamsV2", &p));
    }
    KxNetPacket end;
    ASSERT_TRUE(client.requestOnce("setConfigByParamsV2", &end));
  };
  sendSave();
  ASSERT_TRUE(fwtest::waitFor([&] { return saved.count == 1; }));
  EXPECT_EQ(service->savedNames(),
            (std::vector<std::string>{"Motion//MaxSpeed", "Motion/Inner/X"}));
  std::vector<ConfigSection> robot = service->config();
  EXPECT_EQ(robot[0].params[0].i, 900);
  EXPECT_EQ(robot[0].params[6].children[1].children[0].s, "changed");
  EXPECT_TRUE(log.contains("Saved config section Motion to server successfully"));

  service->setSaveError("MaxSpeed is above the motor limit");
  sendSave();
  ASSERT_TRUE(fwtest::waitFor([&] { return !failed.getTexts().empty(); }));
  EXPECT_EQ(failed.getTexts()[0], "MaxSpeed is above the motor limit");
  EXPECT_EQ(saved.count, 1);
}

TEST_F(KxClientHandlerConfigTest, InconsistentRepliesFailWithALogLine)
{
  server.onRequest("getConfigSectionFlags",
                   [](const RobotServer::Request &, Bytes &reply)
                   {
                     reply = BodyWriter().i32(1000000).str("Motion").str("Bogus");
                     return true;
                   });
  server.onRequest("getConfigBySectionsV6",
                   [this](const RobotServer::Request &r, Bytes &reply)
                   {
                     BodyWriter w;
                     w.u8('S').str("Motion").str("").str("Robot Operation").u16(1);
                     w.u8('P').str("Broken").str("").u8(1).u8('l').i32(5000);
                     server.sendFrame(r.connection, r.command, w);
                     reply.clear(); // end of the download
                     return true;
                   });
  connect();
  download("getConfigBySectionsV6");
  client.addHandler("getConfigSectionFlags", handler->getHandler("getConfigSectionFlags"));
  ASSERT_TRUE(client.requestOnce("getConfigSectionFlags"));
  ASSERT_TRUE(log.waitFor("count 1000000 does not fit"));
  EXPECT_TRUE(log.contains("announces 5000 children"));
  handler->lock();
  KxConfigSection *motion = config.findSection("Motion");
  ASSERT_NE(motion, nullptr);
  EXPECT_STREQ(motion->getFlags(), "");
  EXPECT_TRUE(motion->getParams()->empty());
  handler->unlock();
}
