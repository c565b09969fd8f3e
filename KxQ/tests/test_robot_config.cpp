// A robot's configuration against the fixture's configuration service:
// every download generation, defaults, every save generation, refusals,
// announcements of changes, and the download notices.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQRobotProducerFixture.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQClient/KxQClientConfigData.h"
#include "KxQClient/KxQClientHandlerConfig.h"
#include "KxQCore/KxQEnv.h"
#include "KxQRobot/KxQDownloadStatusData.h"

#include "fwtesting/RobotConfigService.h"
#include "fwtesting/TestUtil.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using fwtest::ConfigParam;
using fwtest::ConfigSection;
using fwtest::RobotConfigService;
using kxqtest::RobotLink;
using kxqtest::waitFor;

namespace
{
std::vector<ConfigSection> robotConfig()
{
  ConfigSection motion;
  motion.name = "Motion";
  motion.comment = "How the robot moves";
  motion.category = "Robot Operation";
  motion.displayName = "Motion Settings";
  motion.params = {
      ConfigParam::Int("MaxSpeed", 750, 0, 2000, 0), ConfigParam::Double("Accel", "0.25", 2),
      ConfigParam::Bool("Reverse", true),
      ConfigParam::List("Goals", {ConfigParam::Text("First", "Dock"),
                                  ConfigParam::List("Inner", {ConfigParam::Text("X", "x")})})};
  ConfigSection identity;
  identity.name = "Identity";
  identity.comment = "Who the robot is";
  identity.category = "Robot Interface";
  identity.params = {ConfigParam::Text("Name", "Robot"),
                     ConfigParam::LLong("Serial", 1234567890123LL)};
  return {motion, identity};
}

std::vector<ConfigSection> robotDefaults()
{
  std::vector<ConfigSection> d = robotConfig();
  d[0].params[0].i = 500;
  d[1].params[0].s = "Default";
  return d;
}

const std::vector<std::string> V7 = {"getConfigByParamsV7",
                                     "getConfigDefaultsByParamsV7",
                                     "getConfigSectionFlags",
                                     "setConfigByParamsV2",
                                     "getConfig",
                                     "configUpdated",
                                     "configDefaultsUpdated"};

/// The row of a parameter named name under parent (column 0).
QModelIndex configChildNamed(QAbstractItemModel *model, const QModelIndex &parent,
                             const std::string &name)
{
  for (int row = 0; row < model->rowCount(parent); ++row)
  {
    const QModelIndex index = model->index(row, 0, parent);
    if (index.sibling(row, KxQArgModel::NAME_COLUMN).data().toString().toStdString() == name)
      return index;
  }
  return QModelIndex();
}

QVariant expectedValue(const ConfigParam &p)
{
  switch (p.type)
  {
  case 'I':
    return p.i;
  case '8':
    return qlonglong(p.l);
  case 'D':
    return QString::fromStdString(p.d).toDouble();
  case 'S':
    return QString::fromStdString(p.s);
  case 'B':
    return p.b;
  default:
    return QVariant();
  }
}

/// Every section and parameter of the served configuration is in the model
/// with its value (and, when asked, no more parameters than served).
void expectModelHolds(KxQConfigData *data, const std::vector<ConfigSection> &sections,
                      int column = KxQArgModel::VALUE_COLUMN)
{
  std::function<void(const QModelIndex &, const std::vector<ConfigParam> &)> check =
      [&](const QModelIndex &parent, const std::vector<ConfigParam> &params)
  {
    EXPECT_EQ(data->rowCount(parent), int(params.size()));
    for (const ConfigParam &p : params)
    {
      SCOPED_TRACE(p.name);
      const QModelIndex row = configChildNamed(data, parent, p.name);
      ASSERT_TRUE(row.isValid());
      if (p.type == 'L')
        check(row, p.children);
      else
        EXPECT_EQ(row.sibling(row.row(), column).data(Qt::EditRole), expectedValue(p));
    }
  };
  for (const ConfigSection &s : sections)
  {
    SCOPED_TRACE(s.name);
    const QModelIndex section = data->findSectionIndex(QString::fromStdString(s.name), 1);
    ASSERT_TRUE(section.isValid());
    check(section.sibling(section.row(), 0), s.params);
  }
}

class RobotConfigTest : public kxqtest::RobotProducerFixture
{
protected:
  RobotConfigTest() : RobotProducerFixture(false) {}
  void dropObjects() override
  {
    tester.reset();
    data.reset();
  }
  void dropServices() override { service.reset(); }

  /// A robot offering these configuration names, its connection served by a
  /// network thread, and its configuration data downloading.
  void start(const std::vector<std::string> &offered, bool isWaiting = true)
  {
    link.reset(new RobotLink({}));
    service.reset(new RobotConfigService(link->server, robotConfig(), robotDefaults(), offered));
    ASSERT_TRUE(link->connect());
    link->serve();
    link->toolkit->setConnected(true);
    data.reset(new KxQClientConfigData(1, &link->client));
    tester.reset(new QAbstractItemModelTester(
        data.get(), QAbstractItemModelTester::FailureReportingMode::Fatal));
    data->startInit();
    if (isWaiting)
    {
      ASSERT_TRUE(waitFor([&] { return data->isInitialized(); }));
    }
  }

  /// The bodies of the requests the client sent under a name.
  std::vector<fwtest::Bytes> bodiesOf(const std::string &name)
  {
    std::vector<fwtest::Bytes> bodies;
    for (const auto &frame :
         link->server.received(link->connection(), link->server.commandOf(name)))
      bodies.push_back(frame.body);
    return bodies;
  }

  bool saveAndWait(QSignalSpy *done)
  {
    if (!data->save())
      return false;
    return waitFor([&] { return done->count() > 0; });
  }

  fwtest::LogCapture log;
  std::unique_ptr<RobotConfigService> service;
  std::unique_ptr<KxQClientConfigData> data;
  std::unique_ptr<QAbstractItemModelTester> tester;
};
} // namespace

TEST_F(RobotConfigTest, EveryDownloadGenerationGivesTheServedConfiguration)
{
  struct Generation
  {
    const char *name;
    std::vector<std::string> offered;
    const char *request;
    fwtest::Bytes body;
  };
  const Generation generations[] = {
      {"by parameter V7", V7, "getConfigByParamsV7", {5}},
      {"by section V4 before V1",
       {"getConfigBySectionsV4", "getConfigBySections", "getConfig"},
       "getConfigBySectionsV4",
       {5}},
      {"the whole configuration at once", {"getConfig", "setConfig"}, "getConfig", {}},
  };
  for (const Generation &g : generations)
  {
    SCOPED_TRACE(g.name);
    start(g.offered);
    expectModelHolds(data.get(), robotConfig());
    const std::vector<fwtest::Bytes> bodies = bodiesOf(g.request);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0], g.body);
    EXPECT_STREQ(data->clientHandler()->downloadRequestName(), g.request);
    TearDown();
    SetUp();
  }
}

TEST_F(RobotConfigTest, DefaultsAreShownBesideTheValues)
{
  start(V7);
  EXPECT_TRUE(data->canRequestDefaults());
  EXPECT_TRUE(data->isActionAvailable(KxQConfigData::ACTION_RESET_TO_DEFAULT));
  expectModelHolds(data.get(), robotDefaults(), KxQArgModel::DEFAULT_COLUMN);
  expectModelHolds(data.get(), robotConfig());
  // Without a defaults request the configuration alone completes it.
  TearDown();
  SetUp();
  start({"getConfigBySectionsV6", "setConfigBySections"});
  EXPECT_FALSE(data->isActionAvailable(KxQConfigData::ACTION_RESET_TO_DEFAULT));
  EXPECT_TRUE(data->isActionAvailable(KxQConfigData::ACTION_SAVE));
}

TEST_F(RobotConfigTest, SaveByParameterSendsEveryParameterOnceThenTheEnd)
{
  start(V7);
  service->setRebuildOnSave(true);
  ASSERT_TRUE(data->setData(data->findArgIndex("MaxSpeed", QString()), 900));
  ASSERT_TRUE(data->setData(data->findArgIndex("X", QString()), "changed"));
  QSignalSpy succeeded(data.get(), SIGNAL(saveSuccess()));
  ASSERT_TRUE(saveAndWait(&succeeded));
  EXPECT_FALSE(data->isSaveInProgress());
  EXPECT_EQ(service->savedRecords(),
            (std::vector<std::string>{"S:Motion", "P:Motion//MaxSpeed@1", "P:Motion//Accel@1",
                                      "P:Motion//Reverse@1", "P:Motion//Goals@1",
                                      "P:Motion/Goals/First@2", "P:Motion/Goals/Inner@2",
                                      "P:Motion/Inner/X@3", "S:Identity", "P:Identity//Name@1",
                                      "P:Identity//Serial@1", "E"}));
  // The robot rebuilt its configuration from the save alone.
  std::vector<ConfigSection> rebuilt = service->config();
  expectModelHolds(data.get(), rebuilt);
  EXPECT_EQ(rebuilt[0].params[0].i, 900);
  EXPECT_EQ(rebuilt[0].params[3].children[1].children[0].s, "changed");
}

TEST_F(RobotConfigTest, SaveBySectionsAndWhole)
{
  struct Case
  {
    const char *name;
    std::vector<std::string> offered;
    size_t packets;
  };
  const Case cases[] = {
      {"by section V2: a packet per section, then an empty one",
       {"getConfigBySectionsV6", "setConfigBySectionsV2"},
       3},
      {"whole: one packet", {"getConfig", "setConfig"}, 1},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    start(c.offered);
    ASSERT_TRUE(data->setData(data->findArgIndex("Name", QString()), "Renamed"));
    QSignalSpy succeeded(data.get(), SIGNAL(saveSuccess()));
    ASSERT_TRUE(saveAndWait(&succeeded));
    const std::string request = c.offered[1];
    EXPECT_EQ(bodiesOf(request).size(), c.packets);
    const std::vector<std::string> records = service->savedRecords();
    EXPECT_EQ(std::count(records.begin(), records.end(), "T:Identity//Name=Renamed"), 1);
    EXPECT_EQ(std::count(records.begin(), records.end(), "T:Motion/Goals|Inner/X=x"), 1);
    EXPECT_EQ(service->config()[1].params[0].s, "Renamed");
    TearDown();
    SetUp();
  }
}

TEST_F(RobotConfigTest, ASaveHandedToTheSaveThreadSendsWhatTheModelsCopySends)
{
  // The save thread walks a copy of the parameters alone (the defaults and
  // other data the views keep are left out); the packets must be those of
  // a walk over a whole copy of the model, made at once on this thread.
  struct Case
  {
    const char *name;
    std::vector<std::string> offered;
    std::string request;
  };
  const Case cases[] = {
      {"by parameter", V7, "setConfigByParamsV2"},
      {"by section", {"getConfigBySectionsV6", "setConfigBySectionsV2"}, "setConfigBySectionsV2"},
      {"whole", {"getConfig", "setConfig"}, "setConfig"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<fwtest::Bytes> sent[2];
    for (int way = 0; way < 2; ++way)
    {
      start(c.offered);
      ASSERT_TRUE(data->setData(data->findArgIndex("MaxSpeed", QString()), 900));
      ASSERT_TRUE(data->setData(data->findArgIndex("X", QString()), "changed"));
      if (way == 0)
        ASSERT_TRUE(data->clientHandler()->saveConfigToServer());
      else
      {
        QSignalSpy succeeded(data.get(), SIGNAL(saveSuccess()));
        ASSERT_TRUE(saveAndWait(&succeeded));
      }
      // Each way ends with an empty packet, or is one packet.
      ASSERT_TRUE(waitFor(
          [&]
          {
            const std::vector<fwtest::Bytes> bodies = bodiesOf(c.request);
            return !bodies.empty() && (c.request == "setConfig" || bodies.back().empty());
          }));
      sent[way] = bodiesOf(c.request);
      TearDown();
      SetUp();
    }
    EXPECT_GT(sent[0].size(), 0u);
    EXPECT_EQ(sent[1], sent[0]);
  }
}

TEST_F(RobotConfigTest, RefusalTextsSplitIntoParameterAndExplanation)
{
  start(V7);
  struct Case
  {
    const char *text;
    const char *paramName;
    const char *extraInfo;
  };
  const Case cases[] = {
      {"MaxSpeed is above the motor limit", "MaxSpeed", "MaxSpeed is above the motor limit"},
      {"MaxSpeed", "MaxSpeed", ""},
      {"MaxSpeed ", "MaxSpeed", ""},
      {"Error Processing", "", ""},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.text);
    service->setSaveError(c.text);
    QSignalSpy failed(data.get(), SIGNAL(saveFailure(QString, QString)));
    ASSERT_TRUE(saveAndWait(&failed));
    EXPECT_EQ(failed.at(0).at(0).toString(), c.paramName);
    EXPECT_EQ(failed.at(0).at(1).toString(), c.extraInfo);
    EXPECT_FALSE(data->isSaveInProgress());
  }
}

TEST_F(RobotConfigTest, APartThatCannotBeSentFailsTheSaveWithoutAnEnd)
{
  start(V7);
  // A text longer than a packet cannot travel.
  ASSERT_TRUE(data->setData(data->findArgIndex("Name", QString()), QString(40000, 'n')));
  QSignalSpy succeeded(data.get(), SIGNAL(saveSuccess()));
  QSignalSpy failed(data.get(), SIGNAL(saveFailure(QString, QString)));
  // The save is built off the GUI thread: its failure comes a turn later.
  EXPECT_TRUE(data->save());
  ASSERT_TRUE(waitFor([&] { return failed.count() == 1; }));
  EXPECT_TRUE(failed.at(0).at(0).toString().isEmpty());
  EXPECT_EQ(failed.at(0).at(1).toString(), "The configuration could not be sent to the robot.");
  EXPECT_FALSE(data->isSaveInProgress());
  // The robot got no end, so it neither saved nor answered.
  ASSERT_TRUE(waitFor(
      [&]
      {
        const auto records = service->savedRecords();
        return !records.empty() && records.back() == "P:Identity//Serial@1";
      }));
  kxqtest::flushEvents();
  EXPECT_EQ(succeeded.count(), 0);
  EXPECT_EQ(service->config()[0].params[0].i, 750);
}

TEST_F(RobotConfigTest, SavesInARowReachTheRobotWholeAndInOrder)
{
  start(V7);
  QSignalSpy succeeded(data.get(), SIGNAL(saveSuccess()));
  ASSERT_TRUE(data->setData(data->findArgIndex("Name", QString()), "First"));
  ASSERT_TRUE(data->save());
  ASSERT_TRUE(data->setData(data->findArgIndex("Name", QString()), "Second"));
  ASSERT_TRUE(data->save());
  EXPECT_TRUE(data->isSaveInProgress());
  ASSERT_TRUE(waitFor([&] { return succeeded.count() == 2; }));
  EXPECT_FALSE(data->isSaveInProgress());
  // The last save's packets came whole, its end last, after the first's.
  EXPECT_EQ(service->savedRecords(),
            (std::vector<std::string>{"S:Motion", "P:Motion//MaxSpeed@1", "P:Motion//Accel@1",
                                      "P:Motion//Reverse@1", "P:Motion//Goals@1",
                                      "P:Motion/Goals/First@2", "P:Motion/Goals/Inner@2",
                                      "P:Motion/Inner/X@3", "S:Identity", "P:Identity//Name@1",
                                      "P:Identity//Serial@1", "E"}));
  EXPECT_EQ(service->config()[1].params[0].s, "Second");
}

TEST_F(RobotConfigTest, AReplyAfterTheRobotDisconnectedStillEndsTheSave)
{
  start(V7);
  service->setSaveError("MaxSpeed too fast");
  QSignalSpy failed(data.get(), SIGNAL(saveFailure(QString, QString)));
  ASSERT_TRUE(data->save());
  EXPECT_TRUE(data->isSaveInProgress());
  link->toolkit->setConnected(false);
  ASSERT_TRUE(waitFor([&] { return failed.count() == 1; }));
  EXPECT_EQ(failed.at(0).at(0).toString(), "MaxSpeed");
  EXPECT_FALSE(data->isSaveInProgress());
}

TEST_F(RobotConfigTest, AnnouncedChangesDuringADownloadGiveOneMoreDownload)
{
  start(V7);
  KxQDownloadStatusData *status = link->toolkit->getDownloadStatusData();
  ASSERT_NE(status, nullptr);
  ASSERT_TRUE(waitFor([&] { return link->requestedInterval("configUpdated") == -1; }));
  ASSERT_EQ(bodiesOf("getConfigByParamsV7").size(), 1u);
  QElapsedTimer sinceAnnounced;
  sinceAnnounced.start();
  for (int i = 0; i < 3; ++i)
    service->announce();
  ASSERT_TRUE(waitFor([&] { return bodiesOf("getConfigByParamsV7").size() == 2; }));
  EXPECT_GE(sinceAnnounced.elapsed(), 450);
  ASSERT_TRUE(waitFor([&] { return bodiesOf("getConfigByParamsV7").size() == 3; }));
  ASSERT_TRUE(waitFor([&] { return status->history().size() == 4; }));
  ASSERT_TRUE(waitFor([&] { return data->isInitialized() && !data->isEmpty(); }));
  kxqtest::flushEvents();
  const QStringList history = status->history();
  ASSERT_EQ(history.size(), 4);
  EXPECT_TRUE(history[0].endsWith(" - Configuration updated"));
  EXPECT_TRUE(history[1].endsWith(" - Configuration download complete"));
  EXPECT_TRUE(history[2].endsWith(" - Configuration updated"));
  EXPECT_TRUE(history[3].endsWith(" - Configuration download complete"));
  EXPECT_EQ(bodiesOf("getConfigByParamsV7").size(), 3u);
  EXPECT_FALSE(status->isInProgress());
  // A changed configuration on the robot arrives by itself.
  std::vector<ConfigSection> changed = robotConfig();
  changed[0].params[0].i = 1999;
  service->setConfig(changed);
  ASSERT_TRUE(waitFor(
      [&]
      { return data->findArgIndex("MaxSpeed", QString()).data(Qt::EditRole).toInt() == 1999; }));
}

// ---------------------------------------------------------------------------
// Download notices

TEST(DownloadStatusTest, HistoryIsCutToItsMaximum)
{
  kxqtest::resetEnv();
  KxQDownloadStatusData status(7);
  status.setKeepHistory(true, 2);
  QSignalSpy added(&status, SIGNAL(downloadInfoAdded(QString, int)));
  for (const char *notice : {"one", "two", "three"})
    status.addDownloadInfo(notice);
  ASSERT_TRUE(waitFor([&] { return added.count() == 3; }));
  const QStringList history = status.history();
  ASSERT_EQ(history.size(), 2);
  EXPECT_TRUE(history[0].endsWith(" - two"));
  EXPECT_TRUE(history[1].endsWith(" - three"));
  EXPECT_EQ(added.at(2).at(1).toInt(), int(KxQDownloadStatusData::ADD_TYPE_INFO));
  // Without history the notices still count.
  status.setKeepHistory(false);
  status.addDownloadInfo("four", KxQDownloadStatusData::ADD_TYPE_NOTICE);
  ASSERT_TRUE(waitFor([&] { return added.count() == 4; }));
  EXPECT_EQ(status.history().size(), 2);
  EXPECT_FALSE(status.hasNoHistory());
  EXPECT_TRUE(status.isInProgress());
}

TEST(DownloadStatusTest, AcknowledgementTable)
{
  kxqtest::resetEnv();
  // A robot behind fleet server 1, which is not the current robot.
  kxqtest::FakeToolkit central(1, "Fleet", true);
  kxqtest::FakeToolkit robot(2, "R2", false, 1);
  KxQRobotToolkit::setIt(&central);
  KxQRobotToolkit::setIt(&robot);
  KxQEnv::getIt()->setCurrentRobotId(1, true);
  using Status = KxQDownloadStatusData;
  struct Step
  {
    int kind;
    bool ackBefore;
    bool isAcked;
    bool isInProgress;
  };
  struct Case
  {
    const char *name;
    int robotId;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a complete download without a notice left is acknowledged",
       2,
       {{Status::ADD_TYPE_RELATED_NOTICE, false, false, true},
        {Status::ADD_TYPE_COMPLETE, false, true, false}}},
      {"a notice of its own waits for the user",
       2,
       {{Status::ADD_TYPE_NOTICE, false, false, true},
        {Status::ADD_TYPE_COMPLETE, false, false, false},
        {Status::ADD_TYPE_RELATED_NOTICE, true, false, true},
        {Status::ADD_TYPE_COMPLETE, false, true, false}}},
      {"the fleet server itself is never acknowledged by itself",
       1,
       {{Status::ADD_TYPE_RELATED_NOTICE, false, false, true},
        {Status::ADD_TYPE_COMPLETE, false, false, false}}},
      {"a completion with nothing in progress stays at zero",
       2,
       {{Status::ADD_TYPE_COMPLETE, false, true, false}}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    Status status(c.robotId);
    QSignalSpy added(&status, SIGNAL(downloadInfoAdded(QString, int)));
    int expected = 0;
    for (const Step &step : c.steps)
    {
      if (step.ackBefore)
        status.setAcked(true);
      status.addDownloadInfo("map", step.kind);
      ++expected;
      ASSERT_TRUE(waitFor([&] { return added.count() == expected; }));
      EXPECT_EQ(status.isAcked(), step.isAcked);
      EXPECT_EQ(status.isInProgress(), step.isInProgress);
    }
  }
  KxQEnv::getIt()->clearRobotToolkit(1);
  KxQEnv::getIt()->clearRobotToolkit(2);
}
