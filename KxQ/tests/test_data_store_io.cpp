// A robot's data store and digital I/O against the fixture's services, and
// the toolkit that serves them with the configuration.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQRobotProducerFixture.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQClient/KxQClientConfigData.h"
#include "KxQClient/KxQClientDataStoreProducer.h"
#include "KxQClient/KxQClientDigitalInputProducer.h"
#include "KxQClient/KxQClientDigitalOutputProducer.h"
#include "KxQCore/KxQLog.h"
#include "KxQRobot/KxQDataStoreData.h"
#include "KxQRobot/KxQDigitalInputData.h"
#include "KxQRobot/KxQDigitalOutputData.h"
#include "KxQRobot/KxQDownloadStatusData.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"

#include "fwtesting/RobotConfigService.h"
#include "fwtesting/RobotDataStoreService.h"
#include "fwtesting/RobotDigitalIOService.h"
#include "fwtesting/TestUtil.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using fwtest::ConfigParam;
using fwtest::DataStoreGroup;
using fwtest::DataStoreItem;
using fwtest::RobotDataStoreService;
using fwtest::RobotDigitalIOService;
using kxqtest::RobotLink;
using kxqtest::waitFor;

namespace
{
std::vector<DataStoreGroup> storeGroups()
{
  return {{"Versions", "Software versions", "Server"}, {"Odometer", "Distance driven", "Counters"}};
}

std::vector<DataStoreItem> storeItems()
{
  ConfigParam odometer = ConfigParam::Int("Odometer", 10, 0, 100);
  return {{ConfigParam::Text("ZORM", "6.1"), "Versions"},
          {ConfigParam::Text("SuiteName", "Floor Suite"), "Versions"},
          {odometer, "Odometer"}};
}

/// A listener object for parameter rows.
class Listener : public QObject
{
};

class DataStoreTest : public kxqtest::RobotProducerFixture
{
protected:
  DataStoreTest() : RobotProducerFixture(false) {}
  void stopProduction() override
  {
    if (producer)
      producer->stopProduction();
  }
  void dropObjects() override
  {
    tester.reset();
    data.reset();
    producer.reset();
  }
  void dropServices() override { service.reset(); }

  void start(const std::vector<std::string> *offered = nullptr)
  {
    link.reset(new RobotLink({}));
    if (offered != nullptr)
      service.reset(new RobotDataStoreService(link->server, storeGroups(), storeItems(), *offered));
    else
      service.reset(new RobotDataStoreService(link->server, storeGroups(), storeItems()));
    ASSERT_TRUE(link->connect());
    link->serve();
    producer.reset(new KxQClientDataStoreProducer(&link->client));
    data.reset(new KxQDataStoreData(1, producer.get(), "Data Store"));
    tester.reset(new QAbstractItemModelTester(
        data.get(), QAbstractItemModelTester::FailureReportingMode::Fatal));
    producer->startProduction(data.get());
    ASSERT_TRUE(waitFor([&] { return data->isInitialized(); }));
  }

  QModelIndex item(const QString &name) { return data->findArgIndex(name, QString()); }

  fwtest::LogCapture log;
  std::unique_ptr<RobotDataStoreService> service;
  std::unique_ptr<KxQClientDataStoreProducer> producer;
  std::unique_ptr<KxQDataStoreData> data;
  std::unique_ptr<QAbstractItemModelTester> tester;
};
} // namespace

TEST_F(DataStoreTest, GroupsAndItemsFillTheTreeAndSingleItemGroupsCollapse)
{
  start();
  EXPECT_EQ(producer->itemsRequestName(), "getDataLogItemsV7");
  ASSERT_EQ(data->rowCount(), 2);
  // "Versions" keeps its two items; "Odometer" is its one item.
  const QModelIndex server = data->findChildIndex("Server", QModelIndex());
  ASSERT_TRUE(server.isValid());
  const QModelIndex versions = data->index(0, 0, server.sibling(server.row(), 0));
  EXPECT_EQ(data->rowCount(versions), 2);
  const QModelIndex counters = data->findChildIndex("Counters", QModelIndex());
  const QModelIndex odometer = data->index(0, 0, counters.sibling(counters.row(), 0));
  EXPECT_EQ(odometer.sibling(odometer.row(), KxQArgModel::NAME_COLUMN).data().toString(),
            "Odometer");
  EXPECT_EQ(data->rowCount(odometer), 0);
  EXPECT_EQ(item("Odometer").data(Qt::EditRole).toInt(), 10);
  // Texts of the server.
  EXPECT_EQ(data->itemText("ZORM"), "6.1");
  EXPECT_EQ(data->itemText("TOVA"), "None");
  EXPECT_EQ(data->itemText("DateAndTime"), "");
  EXPECT_TRUE(data->data(QModelIndex(), KxQArgModel::LISTENER_TRACKING_ROLE).toBool());
  // An item of the right name but another type changes nothing.
  EXPECT_FALSE(data->updateExistingArg(KxConfigArg("ZORM", 7, "")));
  EXPECT_EQ(data->itemText("ZORM"), "6.1");
  // Records that end early are dropped with a line.
  link->server.push(link->connection(), "getDataStoreGroups", fwtest::BodyWriter().str("Half"));
  link->server.push(link->connection(), "getDataLogItemsV7",
                    fwtest::BodyWriter().u8('P').str("Broken").str("no more"));
  ASSERT_TRUE(log.waitFor("group record ends early, dropped"));
  ASSERT_TRUE(log.waitFor("item record not read, dropped"));
  kxqtest::flushEvents();
  EXPECT_EQ(data->rowCount(), 2);
  EXPECT_FALSE(item("Broken").isValid());
}

TEST_F(DataStoreTest, WithoutAnItemsRequestOnlyTheGroupsAreAsked)
{
  const std::vector<std::string> groupsOnly = {"getDataStoreGroups"};
  start(&groupsOnly);
  EXPECT_TRUE(producer->itemsRequestName().isEmpty());
  ASSERT_TRUE(waitFor([&] { return link->onceRequests("getDataStoreGroups") == 1; }));
  ASSERT_TRUE(waitFor([&] { return data->rowCount() == 2; }));
  EXPECT_EQ(link->onceRequests("getDataLogItemsV7"), 0u);
  EXPECT_EQ(link->onceRequests("getDataLogItems"), 0u);
}

TEST_F(DataStoreTest, OnlyListenedItemsArePolled)
{
  start();
  EXPECT_EQ(link->requestedInterval("DataStore_ZORM"), 0);
  Listener first;
  Listener second;
  data->addListener(&first, item("ZORM"));
  data->addListener(&second, item("ZORM"));
  data->addListener(&first, item("Odometer"));
  ASSERT_TRUE(waitFor([&] { return link->requestedInterval("DataStore_ZORM") == 1000; }));
  ASSERT_TRUE(waitFor([&] { return link->requestedInterval("DataStore_Odometer") == 500; }));
  EXPECT_EQ(link->requestedInterval("DataStore_SuiteName"), 0);
  // The values change as they are served.
  ASSERT_TRUE(waitFor([&] { return item("Odometer").data(Qt::EditRole).toInt() > 11; }));
  ASSERT_TRUE(waitFor([&] { return data->itemText("ZORM").startsWith("value"); }));
  // The request stops only when the last listener goes.
  data->removeListener(&first, item("ZORM"));
  kxqtest::flushEvents();
  EXPECT_EQ(link->requestedInterval("DataStore_ZORM"), 1000);
  data->removeListener(&second, item("ZORM"));
  ASSERT_TRUE(waitFor([&] { return link->requestedInterval("DataStore_ZORM") == 0; }));
  EXPECT_EQ(link->requestedInterval("DataStore_Odometer"), 500);
  // Pausing stops every request; resuming asks for groups and items again.
  const size_t groupRequests = link->onceRequests("getDataStoreGroups");
  producer->pauseProduction();
  ASSERT_TRUE(waitFor([&] { return link->requestedInterval("DataStore_Odometer") == 0; }));
  producer->resumeProduction();
  ASSERT_TRUE(
      waitFor([&] { return link->onceRequests("getDataStoreGroups") == groupRequests + 1; }));
}

// ---------------------------------------------------------------------------
// Digital I/O

namespace
{
class DigitalIOTest : public kxqtest::RobotProducerFixture
{
protected:
  DigitalIOTest() : RobotProducerFixture(false) {}
  void stopProduction() override
  {
    for (KxQClientDigitalIOProducer *p :
         {static_cast<KxQClientDigitalIOProducer *>(inputProducer.get()),
          static_cast<KxQClientDigitalIOProducer *>(outputProducer.get())})
      if (p != nullptr)
        p->stopProduction();
  }
  void dropObjects() override
  {
    inputTester.reset();
    inputs.reset();
    outputs.reset();
    inputProducer.reset();
    outputProducer.reset();
  }
  void dropServices() override { service.reset(); }

  /// isNamesAnswered false: the robot does not answer the names request.
  void start(bool isNamesAnswered = true)
  {
    link.reset(new RobotLink({}));
    service.reset(new RobotDigitalIOService(link->server, {{"Bumper", false}, {"Door", true}},
                                            {{"Light", false}, {"Horn", false}}));
    if (!isNamesAnswered)
      link->server.onRequest("digitalInputsInfo", [](const fwtest::RobotServer::Request &,
                                                     fwtest::Bytes &) { return false; });
    ASSERT_TRUE(link->connect());
    link->serve();
    inputProducer.reset(new KxQClientDigitalInputProducer(&link->client));
    outputProducer.reset(new KxQClientDigitalOutputProducer(&link->client));
    inputs.reset(new KxQDigitalInputData(1, inputProducer.get()));
    outputs.reset(new KxQDigitalOutputData(1, outputProducer.get()));
    inputTester.reset(new QAbstractItemModelTester(
        inputs.get(), QAbstractItemModelTester::FailureReportingMode::Fatal));
    inputProducer->startProduction(inputs.get());
    outputProducer->startProduction(outputs.get());
    ASSERT_TRUE(waitFor([&] { return inputs->isInitialized() && outputs->isInitialized(); }));
  }

  fwtest::LogCapture log;
  std::unique_ptr<RobotDigitalIOService> service;
  std::unique_ptr<KxQClientDigitalInputProducer> inputProducer;
  std::unique_ptr<KxQClientDigitalOutputProducer> outputProducer;
  std::unique_ptr<KxQDigitalInputData> inputs;
  std::unique_ptr<KxQDigitalOutputData> outputs;
  std::unique_ptr<QAbstractItemModelTester> inputTester;
};
} // namespace

TEST_F(DigitalIOTest, NamesAndStatesAreLive)
{
  start();
  ASSERT_TRUE(waitFor([&] { return inputs->rowCount() == 2 && inputs->isOn("Door"); }));
  EXPECT_EQ(inputs->objectName(), "Digital Input Data");
  EXPECT_EQ(inputs->index(0, 0).data(KxQDigitalIOData::NameRole).toString(), "Bumper");
  EXPECT_FALSE(inputs->isOn("Bumper"));
  EXPECT_EQ(link->requestedInterval("digitalInputs"), -1);
  EXPECT_EQ(link->requestedInterval("IORestart"), -1);
  QSignalSpy changed(inputs.get(), SIGNAL(dataChanged(QModelIndex, QModelIndex, QVector<int>)));
  service->setInputs({true, true});
  ASSERT_TRUE(waitFor([&] { return inputs->isOn("Bumper"); }));
  EXPECT_EQ(changed.count(), 1);
  inputs->setNamesHidden(true);
  EXPECT_EQ(inputs->index(1, 0).data().toString(), "");
  EXPECT_EQ(inputs->index(1, 0).data(KxQDigitalIOData::NameRole).toString(), "Door");
}

TEST_F(DigitalIOTest, StatesBeforeNamesAreRefusedButInitialise)
{
  kxqtest::MessageCapture messages;
  start(false);
  EXPECT_EQ(inputs->rowCount(), 0);
  ASSERT_TRUE(waitFor([&] { return messages.contains("onListSize = 2"); }));
  EXPECT_TRUE(messages.contains("nameListSize = 0"));
  // Names that come later fill the rows (states off until the next list).
  link->server.push(link->connection(), "digitalInputsInfo",
                    RobotDigitalIOService::encodeNames({{"Bumper", false}, {"Door", false}}));
  ASSERT_TRUE(waitFor([&] { return inputs->rowCount() == 2; }));
  EXPECT_FALSE(inputs->isOn("Door"));
}

TEST_F(DigitalIOTest, RestartKindTwoAsksBothProducersAgain)
{
  start();
  ASSERT_TRUE(waitFor(
      [&]
      {
        return link->onceRequests("digitalInputsInfo") == 1 &&
               link->onceRequests("digitalOutputsInfo") == 1;
      }));
  service->announceRestart(1);
  service->announceRestart(2);
  ASSERT_TRUE(waitFor(
      [&]
      {
        return link->onceRequests("digitalInputsInfo") >= 2 &&
               link->onceRequests("digitalOutputsInfo") >= 2;
      }));
  // Kind 1 came first and asked nothing.
  EXPECT_EQ(link->onceRequests("digitalInputsInfo"), 2u);
  EXPECT_EQ(link->onceRequests("digitalOutputsInfo"), 2u);
  // Counts that do not fit the packet are dropped with a line.
  link->server.push(link->connection(), "digitalInputs", fwtest::BodyWriter().i16(3000).u8(1));
  link->server.push(link->connection(), "digitalInputsInfo", fwtest::BodyWriter().i16(5).str("A"));
  ASSERT_TRUE(log.waitFor("names do not fit the packet"));
  ASSERT_TRUE(log.waitFor("states do not fit the packet"));
  EXPECT_EQ(inputs->rowCount(), 2);
}

// ---------------------------------------------------------------------------
// The toolkit

TEST(ConfigToolkitTest, TheToolkitServesConfigurationDataStoreAndDigitalIO)
{
  kxqtest::resetEnv();
  kxqtest::ToolkitLink link({"update"});
  fwtest::RobotConfigService config(link.server, {}, {},
                                    {"getConfig", "getConfigByParamsV7", "setConfigByParamsV2"});
  RobotDataStoreService store(link.server, storeGroups(), storeItems());
  RobotDigitalIOService io(link.server, {{"Bumper", false}}, {{"Light", false}, {"Horn", false}});
  KxQClientRobotToolkit *toolkit = link.connect();
  ASSERT_NE(toolkit, nullptr);

  KxQClientConfigData *configData = toolkit->getConfigData();
  ASSERT_NE(configData, nullptr);
  EXPECT_EQ(configData->objectName(), "Config Data");
  EXPECT_TRUE(configData->isInitialized());
  EXPECT_EQ(toolkit->getServerConfigData(), nullptr);
  ASSERT_NE(toolkit->getDataStoreData(), nullptr);
  EXPECT_EQ(toolkit->getDataStoreData()->objectName(), "Data Store");
  EXPECT_TRUE(toolkit->getDataStoreData()->isInitialized());
  ASSERT_NE(toolkit->getDownloadStatusData(), nullptr);
  EXPECT_TRUE(toolkit->getDownloadStatusData()->isInitialized());

  // An output switched through the commander shows the robot's new state.
  KxQDigitalOutputData *outputs = toolkit->getDigitalOutputData();
  ASSERT_NE(outputs, nullptr);
  EXPECT_EQ(outputs->objectName(), "Digital Output Data");
  ASSERT_TRUE(waitFor([&] { return outputs->rowCount() == 2; }));
  KxQRobotCommander *commander = KxQRobotCommander::getIt(1);
  ASSERT_NE(commander, nullptr);
  ASSERT_TRUE(commander->sendCommand(KxQRobotCommands::SET_DIGITAL_OUTPUT, QString("Horn"), 1));
  ASSERT_TRUE(waitFor([&] { return outputs->isOn("Horn"); }));
  EXPECT_FALSE(outputs->isOn("Light"));
  EXPECT_TRUE(io.outputs()[1].isOn);
  ASSERT_TRUE(commander->sendCommand(KxQRobotCommands::SET_DIGITAL_OUTPUT, QString("Horn"), 0));
  ASSERT_TRUE(waitFor([&] { return !outputs->isOn("Horn"); }));
  link.drop();
  kxqtest::resetEnv();
}
