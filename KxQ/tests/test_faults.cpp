// Faults and the causes that block driving: the item lists, their merge,
// the fault ranking and the producers against a simulated robot.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQClient/KxQClientBlockDrivingProducer.h"
#include "KxQClient/KxQClientFaultProducer.h"
#include "KxQCore/KxQLog.h"
#include "KxQRobot/KxQBlockDrivingData.h"
#include "KxQRobot/KxQBlockDrivingItem.h"
#include "KxQRobot/KxQFault.h"
#include "KxQRobot/KxQFaultData.h"
#include "KxQRobot/KxQFaultItem.h"

#include "fwtesting/SimulatedRobotExtras.h"
#include "fwtesting/TestUtil.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using fwtest::SimulatedRobotExtras;
using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
typedef SimulatedRobotExtras::State State;

class FaultTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv();
    qInstallMessageHandler(&KxQLog::handleQtMessage);
  }
  void TearDown() override
  {
    flushEvents();
    qInstallMessageHandler(nullptr);
    kxqtest::resetEnv();
  }

  fwtest::LogCapture log;
  QObject producer;
};

/// A list of faults by name and flags.
QList<KxQDescriptiveItem *> faults(const std::vector<std::pair<const char *, quint32>> &list)
{
  QList<KxQDescriptiveItem *> items;
  for (const auto &entry : list)
    items.append(new KxQFaultItem(entry.first, QString("%1 short").arg(entry.first),
                                  QString("%1 long").arg(entry.first), entry.second));
  return items;
}

/// Posts a list and lets the model merge it.
void post(KxQDescriptiveData *data, const QList<KxQDescriptiveItem *> &items)
{
  data->postItems(items);
  qDeleteAll(items);
  flushEvents();
}

QStringList faultNames(KxQDescriptiveData *data)
{
  QStringList result;
  for (int row = 0; row < data->rowCount(); ++row)
    result.append(data->itemAt(row)->itemName());
  return result;
}

/// The row signals of a model, as "-1" for removing row 1, "+0" for
/// inserting row 0 and "~0" for a changed row 0.
class RowLog : public QObject
{
public:
  explicit RowLog(QAbstractItemModel *model)
  {
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved,
            [this](const QModelIndex &, int first, int last)
            { events.append(QString("-%1").arg(first) + (first == last ? "" : "...")); });
    connect(model, &QAbstractItemModel::rowsInserted,
            [this](const QModelIndex &, int first, int)
            { events.append(QString("+%1").arg(first)); });
    connect(model, &QAbstractItemModel::dataChanged,
            [this](const QModelIndex &at, const QModelIndex &)
            { events.append(QString("~%1").arg(at.row())); });
  }
  QStringList events;
};
} // namespace

TEST_F(FaultTest, FlagTexts)
{
  EXPECT_EQ(QString(), KxQFault::flagsToText(0));
  EXPECT_EQ(QString("Driving Fault - Cleared On Go"),
            KxQFault::flagsToText(KxQFault::DRIVING_FAULT | KxQFault::CLEARED_ON_GO_FAULT));
  EXPECT_EQ(QString(), KxQFault::flagsToText(32));
  EXPECT_EQ(QString("Unknown Fault"), KxQFault::flagToText(32));
  EXPECT_TRUE(KxQFault::isImportant(4 | 64));
  EXPECT_FALSE(KxQFault::isImportant(8 | 16));
}

TEST_F(FaultTest, MergeKeepsRowsByName)
{
  struct Row
  {
    const char *name;
    std::vector<std::pair<const char *, quint32>> before;
    std::vector<std::pair<const char *, quint32>> after;
    QStringList events;
    QStringList names;
  };
  const Row rows[] = {
      {"same names, other order: nothing moves",
       {{"B", 1}, {"A", 1}},
       {{"A", 1}, {"B", 1}},
       {},
       {"B", "A"}},
      {"all new", {{"A", 1}, {"B", 1}}, {{"C", 1}}, {"-1", "-0", "+0"}, {"C"}},
      {"emptied row by row from the end",
       {{"A", 1}, {"B", 1}, {"C", 1}},
       {},
       {"-2", "-1", "-0"},
       {}},
      {"letter case does not count; the texts are taken over",
       {{"a", 1}},
       {{"A", 1}},
       {"~0"},
       {"a"}},
      {"kept item with new flags is updated",
       {{"A", 8}, {"B", 1}},
       {{"A", 2}, {"B", 1}},
       {"~0"},
       {"A", "B"}},
      {"new one in its place",
       {{"A", 1}, {"C", 1}},
       {{"A", 1}, {"B", 1}, {"C", 1}},
       {"+1"},
       {"A", "B", "C"}},
  };
  for (const Row &row : rows)
  {
    SCOPED_TRACE(row.name);
    KxQFaultData data(1, &producer);
    QAbstractItemModelTester tester(&data, QAbstractItemModelTester::FailureReportingMode::Warning);
    post(&data, faults(row.before));
    QList<QPointer<KxQDescriptiveItem>> held;
    for (int i = 0; i < data.rowCount(); ++i)
      held.append(data.itemAt(i));
    RowLog rowLog(&data);
    QSignalSpy counted(&data, SIGNAL(importantFaultCountChanged()));
    post(&data, faults(row.after));
    EXPECT_EQ(row.events, rowLog.events);
    EXPECT_EQ(row.names, faultNames(&data));
    for (const QPointer<KxQDescriptiveItem> &item : held)
      EXPECT_EQ(item.isNull(),
                !faultNames(&data).contains(item.isNull() ? QString() : item->itemName()))
          << "removed items are deleted once the event loop runs";
  }

  // The important count follows flags that changed on a kept fault.
  KxQFaultData data(1, &producer);
  post(&data, faults({{"A", 8}}));
  EXPECT_EQ(0, data.importantFaultCount());
  QSignalSpy counted(&data, SIGNAL(importantFaultCountChanged()));
  post(&data, faults({{"A", 1}}));
  EXPECT_EQ(1, data.importantFaultCount());
  EXPECT_EQ(1, counted.count());
  EXPECT_EQ(1, data.data(data.index(0, 0), KxQFaultData::FaultFlagsRole).toInt());
  post(&data, faults({{"B", 2}}));
  EXPECT_EQ(1, counted.count()) << "rows changed, the count did not";
  EXPECT_FALSE(log.contains("FAIL!")) << "the model tester found nothing";
}

TEST_F(FaultTest, RankingAndRoles)
{
  KxQFaultData data(1, &producer);
  post(&data, faults({{"app", 4}, {"critical", 2}, {"driving", 1 | 16}}));
  EXPECT_EQ(2, data.importantFaultRow());
  EXPECT_EQ(3, data.importantFaultCount());
  EXPECT_EQ(QString("driving"), data.findImportantFault()->itemName());
  EXPECT_EQ(QString("driving"), data.importantFaultData().toString());
  EXPECT_EQ(QString("critical short"), data.findFault("CRITICAL")->shortDescription());
  const QModelIndex last = data.index(2, 0);
  EXPECT_EQ(QString("Driving Fault - Cleared On Acknowledge"),
            data.data(last, KxQFaultData::FaultFlagsStringRole).toString());
  EXPECT_FALSE(data.data(last, KxQFaultData::RecoverableRole).toBool());
  EXPECT_TRUE(data.data(last, KxQFaultData::AcknowledgeableRole).toBool());
  EXPECT_FALSE(data.data(data.index(0, 0), KxQFaultData::AcknowledgeableRole).toBool());

  KxQFaultItem driving("d", "", "", 1);
  KxQFaultItem critical("c", "", "", 2);
  KxQFaultItem both1("x", "", "", 3);
  KxQFaultItem both2("y", "", "", 3);
  KxQFaultItem minorFault("m", "", "", 8);
  EXPECT_EQ(1, driving.compare(&critical));
  EXPECT_EQ(0, both1.compare(&both2));
  EXPECT_EQ(1, critical.compare(&minorFault));
  EXPECT_EQ(-1, minorFault.compare(&critical));

  kxqtest::MessageCapture messages;
  post(&data, faults({{"go", 8}, {"ack", 16}}));
  EXPECT_EQ(0, data.importantFaultCount());
  EXPECT_EQ(-1, data.importantFaultRow());
  EXPECT_EQ(nullptr, data.findImportantFault());
  EXPECT_FALSE(data.importantFaultData().isValid());
  EXPECT_EQ(nullptr, data.findItem(""));
  EXPECT_FALSE(data.indexOfItem(nullptr).isValid());

  KxQBlockDrivingData causes(1, &producer);
  QList<KxQDescriptiveItem *> items{new KxQBlockDrivingItem("estop", "E-stop", "pressed", 5)};
  post(&causes, items);
  EXPECT_EQ(QString("E-stop"),
            causes.data(causes.index(0, 0), KxQBlockDrivingData::ShortDescRole).toString());
  EXPECT_FALSE(
      causes.data(causes.index(0, 0), KxQBlockDrivingData::BlockDrivingFlagsRole).isValid());
  QAbstractItemModelTester tester(&causes, QAbstractItemModelTester::FailureReportingMode::Warning);
  post(&causes, {});
  EXPECT_EQ(0, causes.rowCount());
  EXPECT_FALSE(log.contains("FAIL!"));
}

TEST_F(FaultTest, ProducersReadTheRobotsLists)
{
  kxqtest::RobotLink link({"update"});
  SimulatedRobotExtras extras(link.server);
  extras.offer({"getFaultsWithFlags", "getBlockDriving"});
  extras.change(
      [](State &s)
      {
        s.faults = {{"laser", "scanner", "Scanner", "No scans", {0, 1, 0, 0, 1}},
                    {"kind", "battery", "Battery", "Low", {}}};
        s.blockDriving = {{"estop", "E-stop", "Pressed", 3}};
      });
  ASSERT_TRUE(link.connect());
  KxQClientFaultProducer faultProducer(&link.client);
  KxQFaultData faultData(1, &faultProducer);
  KxQClientBlockDrivingProducer causeProducer(&link.client);
  KxQBlockDrivingData causeData(1, &causeProducer);
  link.serve();
  faultProducer.startProduction(&faultData);
  causeProducer.startProduction(&causeData);
  QAbstractItemModelTester tester(&faultData,
                                  QAbstractItemModelTester::FailureReportingMode::Warning);

  // Initialised once the rows are in, not before.
  ASSERT_TRUE(waitFor([&] { return faultData.isInitialized() && causeData.isInitialized(); }));
  EXPECT_EQ(2, faultData.rowCount());
  EXPECT_EQ(1, causeData.rowCount());
  KxQFaultItem *scanner = faultData.findFault("scanner");
  ASSERT_NE(nullptr, scanner) << "the first text of a record is its kind";
  EXPECT_EQ(18u, scanner->flags()) << "flag bytes 0, 1, 0, 0, 1";
  EXPECT_EQ(QString("No scans"), scanner->longDescription());
  EXPECT_EQ(0u, faultData.findFault("battery")->flags());
  EXPECT_EQ(1, faultData.importantFaultCount());
  EXPECT_TRUE(log.contains("handleBlockDrivingPacket() creating item name: estop"));

  // A list shorter than it says is dropped whole; the list stays.
  extras.push(link.connection(), "getFaultsWithFlags",
              fwtest::BodyWriter().u16(3).u16(1).str("k").str("n").str("s").str("l").u8(1).data());
  ASSERT_TRUE(waitFor([&] { return log.contains("packet shorter than its records"); }));
  flushEvents();
  EXPECT_EQ(2, faultData.rowCount());

  // Paused, the lists no longer change; resumed, they are read anew.
  faultProducer.pauseProduction();
  extras.change([](State &s) { s.faults.pop_back(); });
  ASSERT_TRUE(waitFor([&] { return extras.sentCount("getFaultsWithFlags") >= 3; }));
  flushEvents();
  EXPECT_EQ(2, faultData.rowCount());
  faultProducer.resumeProduction();
  EXPECT_EQ(0, faultData.rowCount()) << "emptied until the robot answers";
  ASSERT_TRUE(waitFor([&] { return faultData.rowCount() == 1; }));

  extras.change(
      [](State &s)
      {
        s.faults.clear();
        s.blockDriving.clear();
      });
  ASSERT_TRUE(waitFor([&] { return faultData.rowCount() == 0 && causeData.rowCount() == 0; }));
  link.halt();
  faultProducer.stopProduction();
  causeProducer.stopProduction();
  EXPECT_FALSE(log.contains("FAIL!"));
}
