// The robots behind a fleet server: joining and leaving from another
// thread, held events, emptying, and each row following its robot's main
// status.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQLog.h"
#include "KxQRobot/KxQMainStatus.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQSubRobotListData.h"

#include "fwtesting/TestUtil.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

using kxqtest::flushEvents;
using kxqtest::MessageCapture;

namespace
{
KxQRobotServerInfo server(const QString &host, int port, const QString &name)
{
  return KxQRobotServerInfo(host, port, name);
}

/// Runs the calls on a thread of their own, then applies what they posted.
void fromWorker(const std::function<void()> &calls)
{
  std::thread worker(calls);
  worker.join();
  flushEvents();
}

QStringList listNames(KxQSubRobotListData &list)
{
  QStringList result;
  for (int row = 0; row < list.rowCount(); ++row)
    result.append(list.index(row, 1).data().toString());
  return result;
}

struct SubRobotList : public ::testing::Test
{
  void SetUp() override { kxqtest::resetEnv(); }
  void TearDown() override
  {
    tester.reset();
    list.reset();
    kxqtest::clearToolkits();
    kxqtest::resetEnv();
  }
  void make()
  {
    list.reset(new KxQSubRobotListData(10, &producer));
    tester.reset(new QAbstractItemModelTester(
        list.get(), QAbstractItemModelTester::FailureReportingMode::Warning));
  }

  MessageCapture capture{true};
  QObject producer;
  std::unique_ptr<KxQSubRobotListData> list;
  std::unique_ptr<QAbstractItemModelTester> tester;
};
} // namespace

TEST_F(SubRobotList, JoiningAndLeaving)
{
  make();
  // Before the list is initialised robots are added at once, a repeated
  // name overwrites its row.
  QSignalSpy cells(list.get(), SIGNAL(dataChanged(QModelIndex, QModelIndex, QVector<int>)));
  fromWorker(
      [&]
      {
        list->append(server("10.0.0.1", 7272, "A"));
        list->append(server("10.0.0.2", 7272, "B"));
        list->append(server("10.0.0.9", 7300, "B"));
      });
  EXPECT_EQ(QStringList({"A", "B"}), listNames(*list));
  EXPECT_EQ(QString("10.0.0.9:7300"), list->robotServerInfo(1).fullServerHostName());
  EXPECT_EQ(1, cells.count());
  list->setInitialized(true);
  flushEvents();

  // Afterwards every change passes through the GUI thread.
  QSignalSpy added(list.get(), SIGNAL(subRobotAdded(QString, QString)));
  QSignalSpy leaving(list.get(), SIGNAL(aboutToRemoveSubRobot(QString, QString)));
  std::thread worker([&] { list->append(server("10.0.0.3", 7272, "C")); });
  worker.join();
  EXPECT_EQ(2, list->rowCount());
  flushEvents();
  EXPECT_EQ(QStringList({"A", "B", "C"}), listNames(*list));
  ASSERT_EQ(1, added.count());
  EXPECT_EQ(QString("10.0.0.3"), added.at(0).at(0).toString());
  EXPECT_EQ(QString("C"), added.at(0).at(1).toString());
  // A leaving robot is found by host and port, whatever its name.
  fromWorker([&] { list->remove(server("10.0.0.9", 7300, "Renamed")); });
  EXPECT_EQ(QStringList({"A", "C"}), listNames(*list));
  ASSERT_EQ(1, leaving.count());
  EXPECT_EQ(QString("Renamed"), leaving.at(0).at(1).toString());
  // Held events go out in order when released.
  list->holdEvents();
  fromWorker(
      [&]
      {
        list->append(server("10.0.0.4", 7272, "D"));
        list->append(server("10.0.0.5", 7272, "E"));
        list->remove(server("10.0.0.1", 7272, "A"));
      });
  EXPECT_EQ(QStringList({"A", "C"}), listNames(*list));
  list->releaseHeldEvents();
  flushEvents();
  EXPECT_EQ(QStringList({"C", "D", "E"}), listNames(*list));
  EXPECT_EQ(2, list->findIndex("E"));
  EXPECT_EQ(1, list->findIndex("10.0.0.4", 7272));
  EXPECT_EQ(-1, list->findIndex("A"));
  EXPECT_EQ(0, capture.count("FAIL!"));
}

TEST_F(SubRobotList, ANameIsFoundAtItsFirstRowTillThatRowLeaves)
{
  make();
  list->setInitialized(true);
  fromWorker(
      [&]
      {
        list->append(server("10.0.0.1", 7272, "A"));
        list->append(server("10.0.0.2", 7272, "B"));
        list->append(server("10.0.0.3", 7272, "A"));
        list->append(server("10.0.0.4", 7272, "C"));
      });
  ASSERT_EQ(QStringList({"A", "B", "A", "C"}), listNames(*list));
  EXPECT_EQ(0, list->findIndex("A"));
  EXPECT_EQ(1, list->findIndex(server("10.0.0.9", 1, "B")));
  fromWorker([&] { list->remove(server("10.0.0.1", 7272, "A")); });
  EXPECT_EQ(1, list->findIndex("A"));
  EXPECT_EQ(2, list->findIndex("C"));
  fromWorker([&] { list->remove(server("10.0.0.3", 7272, "A")); });
  EXPECT_EQ(-1, list->findIndex("A"));
  EXPECT_EQ(1, list->findIndex("C"));
  // Emptied, then filled again.
  list->setProducer(&producer);
  EXPECT_EQ(-1, list->findIndex("B"));
  fromWorker([&] { list->append(server("10.0.0.2", 7272, "B")); });
  EXPECT_EQ(0, list->findIndex("B"));
}

TEST_F(SubRobotList, TableShapeAndEmptying)
{
  make();
  list->append(server("h1", 7272, "A"));
  list->append(server("h2", 7272, ""));
  const QModelIndex first = list->index(0, 0);
  EXPECT_EQ(0, list->rowCount(first));
  EXPECT_FALSE(list->index(0, 0, first).isValid());
  EXPECT_EQ(4, list->columnCount());
  // A robot without a name shows its host.
  EXPECT_EQ(QString("h2"), list->index(1, 1).data().toString());
  EXPECT_EQ(QString("A"), list->index(0, 3).data(Qt::UserRole + 1).toString());
  EXPECT_FALSE(list->index(0, 2).data().isValid());
  list->setFirstColumnEmpty(true);
  EXPECT_EQ(QString(""), first.data().toString());
  EXPECT_EQ(QString("State"), list->headerData(2, Qt::Horizontal).toString());
  EXPECT_FALSE(list->headerData(4, Qt::Horizontal).isValid());
  EXPECT_TRUE(capture.contains("ASSERT"));
  EXPECT_EQ(3, KxQSubRobotListData::toSettingsColumn(3));
  EXPECT_EQ(-1, KxQSubRobotListData::fromSettingsColumn(4));
  // A new producer empties the list with one removal; an empty list
  // announces nothing.
  QSignalSpy removed(list.get(), SIGNAL(rowsRemoved(QModelIndex, int, int)));
  QObject other;
  list->setProducer(&other);
  EXPECT_EQ(0, list->rowCount());
  ASSERT_EQ(1, removed.count());
  EXPECT_EQ(1, removed.at(0).at(2).toInt());
  list->setProducer(&producer);
  EXPECT_EQ(1, removed.count());
  EXPECT_EQ(0, capture.count("FAIL!"));
}

namespace
{
/// A robot behind fleet server 10, with the data its main status reads.
class SubRobotToolkit : public kxqtest::FakeToolkit
{
public:
  SubRobotToolkit()
      : kxqtest::FakeToolkit(11, "SubA", false, 10), statusData(11, &producer),
        robotData(11, &producer)
  {
    statusData.setStatusAvailable(KxQRobotStatusData::QM_STATE, true);
  }
  ~SubRobotToolkit() override { delete mainStatus; }
  KxQRobotData *getRobotData() override { return &robotData; }
  KxQRobotStatusData *getRobotStatusData() override { return &statusData; }
  KxQMainStatus *getMainStatus() override
  {
    if (mainStatus == nullptr)
      mainStatus = new KxQMainStatus(11);
    return mainStatus;
  }

  QObject producer;
  KxQRobotStatusData statusData;
  KxQRobotData robotData;
  KxQMainStatus *mainStatus = nullptr;
};
} // namespace

TEST_F(SubRobotList, RowsFollowTheirRobotsMainStatus)
{
  make();
  list->append(server("h1", 7272, "SubA"));
  list->append(server("h2", 7272, "SubB"));
  list->setInitialized(true);
  SubRobotToolkit *toolkit = new SubRobotToolkit();
  KxQRobotToolkit::setIt(toolkit);
  toolkit->setConnected(true);
  EXPECT_FALSE(list->index(0, 2).data().isValid());
  toolkit->setInit(true);
  emit KxQEnv::getIt()->robotToolkitInitialized(11, "SubA");
  flushEvents();
  EXPECT_EQ(QString("Available"), list->index(0, 2).data().toString());
  EXPECT_EQ(1, list->statusCount(KxQMainStatus::AVAILABLE));
  QSignalSpy cells(list.get(), SIGNAL(dataChanged(QModelIndex, QModelIndex, QVector<int>)));
  toolkit->statusData.setRobotState(3, 1, 1);
  flushEvents();
  EXPECT_EQ(QString("Unavailable"), list->index(0, 2).data().toString());
  ASSERT_FALSE(cells.isEmpty());
  EXPECT_EQ(0, cells.last().at(0).value<QModelIndex>().row());
  // The robot leaves: its row and its main status go.
  fromWorker([&] { list->remove(server("h1", 7272, "SubA")); });
  EXPECT_EQ(QStringList({"SubB"}), listNames(*list));
  EXPECT_EQ(0, list->statusCount(KxQMainStatus::UNAVAILABLE));
  EXPECT_EQ(0, capture.count("FAIL!"));
}
