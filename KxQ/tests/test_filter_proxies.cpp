// Column filters, the flattened robot tree with its chosen-robot filter,
// and the jobs table's natural sort and funnel header.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQArgModel/KxQHasSortFilterUserPrefs.h"
#include "KxQArgModel/KxQSortFilterProxyModel.h"
#include "KxQRobot/KxQQueueData.h"
#include "KxQRobot/KxQQueueJobSegmentRecord.h"
#include "KxQTree/KxQFilterUserPrefsProxyModel.h"
#include "KxQTree/KxQFlatDataProxyModel.h"
#include "KxQTree/KxQJobTreeHeaderView.h"
#include "KxQTree/KxQJobTreeProxyModel.h"

#include "fwtesting/TestUtil.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QImage>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <memory>

using kxqtest::MessageCapture;

namespace
{
const int ROBOT_ID_ROLE = 266;

/// Filter settings kept in an INI file, one group per table.
class FilePrefs : public KxQHasSortFilterUserPrefs
{
public:
  explicit FilePrefs(const QString &file) : mySettings(file, QSettings::IniFormat) {}

  template <class T>
  void store(const char *group, const QHash<int, T> &table)
  {
    mySettings.beginGroup(group);
    for (auto it = table.begin(); it != table.end(); ++it)
      mySettings.setValue(QString::number(it.key()), QVariant::fromValue(it.value()));
    mySettings.endGroup();
  }
  template <class T>
  void load(const char *group, QHash<int, T> &table)
  {
    mySettings.beginGroup(group);
    for (auto it = table.begin(); it != table.end(); ++it)
      if (mySettings.contains(QString::number(it.key())))
        it.value() = mySettings.value(QString::number(it.key())).template value<T>();
    mySettings.endGroup();
  }

  void setFilterTypePerColumn(const QHash<int, int> &t) override { store("type", t); }
  void setRegExpPerColumn(const QHash<int, QRegExp> &t) override { store("regexp", t); }
  void setMinValuePerColumn(const QHash<int, int> &t) override { store("min", t); }
  void setMaxValuePerColumn(const QHash<int, int> &t) override { store("max", t); }
  void setMinTimePerColumn(const QHash<int, QDateTime> &t) override { store("minTime", t); }
  void setMaxTimePerColumn(const QHash<int, QDateTime> &t) override { store("maxTime", t); }
  void setIncludeEmptyTimePerColumn(const QHash<int, bool> &t) override { store("empty", t); }
  void setIgnoreFilterForRowLevelPerColumn(const QHash<int, QHash<int, bool>> &t) override
  {
    mySettings.beginGroup("levels");
    for (auto it = t.begin(); it != t.end(); ++it)
      for (auto level = it.value().begin(); level != it.value().end(); ++level)
        mySettings.setValue(QString("%1/%2").arg(it.key()).arg(level.key()), level.value());
    mySettings.endGroup();
  }
  void getFilterTypePerColumn(QHash<int, int> &t) override { load("type", t); }
  void getRegExpPerColumn(QHash<int, QRegExp> &t) override { load("regexp", t); }
  void getMinValuePerColumn(QHash<int, int> &t) override { load("min", t); }
  void getMaxValuePerColumn(QHash<int, int> &t) override { load("max", t); }
  void getMinTimePerColumn(QHash<int, QDateTime> &t) override { load("minTime", t); }
  void getMaxTimePerColumn(QHash<int, QDateTime> &t) override { load("maxTime", t); }
  void getIncludeEmptyTimePerColumn(QHash<int, bool> &t) override { load("empty", t); }
  void getIgnoreFilterForRowLevelPerColumn(QHash<int, QHash<int, bool>> &t) override
  {
    mySettings.beginGroup("levels");
    for (auto it = t.begin(); it != t.end(); ++it)
    {
      mySettings.beginGroup(QString::number(it.key()));
      for (const QString &key : mySettings.childKeys())
        it.value()[key.toInt()] = mySettings.value(key).toBool();
      mySettings.endGroup();
    }
    mySettings.endGroup();
  }

  QSettings mySettings;
};

/// A table of one column "Cell" (or more) with the given texts.
std::unique_ptr<QStandardItemModel> table(const QStringList &cells, int columns = 1)
{
  auto model = std::make_unique<QStandardItemModel>(0, columns);
  for (int c = 0; c < columns; ++c)
    model->setHorizontalHeaderItem(c, new QStandardItem(QString("Col%1").arg(c)));
  model->setHorizontalHeaderItem(0, new QStandardItem("Cell"));
  for (const QString &cell : cells)
  {
    QList<QStandardItem *> row;
    for (int c = 0; c < columns; ++c)
      row.append(new QStandardItem(c == 0 ? cell : QString()));
    model->appendRow(row);
  }
  return model;
}

QStringList proxyShown(const QAbstractItemModel &proxy)
{
  QStringList result;
  for (int r = 0; r < proxy.rowCount(); ++r)
    result.append(proxy.index(r, 0).data().toString());
  return result;
}
} // namespace

// ---------------------------------------------------------------------------
// Column filters

TEST(SortFilterProxy, FreshSourcePassesEverything)
{
  auto model = table({"a", "b"});
  KxQSortFilterProxyModel proxy(nullptr);
  proxy.setSourceModel(model.get());
  QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(proxyShown(proxy), QStringList({"a", "b"}));
  EXPECT_FALSE(proxy.isFilterActive());
  EXPECT_EQ(proxy.filterDescription(), "No Active Filter");
  proxy.setAcceptNoneFilter(0);
  EXPECT_EQ(proxy.rowCount(), 0);
  EXPECT_TRUE(proxy.isColumnFiltered(0));
  EXPECT_EQ(proxy.filterDescription(), "Active Filter: No 'Cell'");
  proxy.clearAllFilters();
  EXPECT_EQ(proxy.rowCount(), 2);
}

TEST(SortFilterProxy, ValueAndPatternFilters)
{
  auto model = table({"5", "7", "x", "0", "a", "b", "ab", "", "b "});
  KxQSortFilterProxyModel proxy(nullptr);
  proxy.setSourceModel(model.get());
  struct Case
  {
    std::function<void()> set;
    QStringList expected;
  };
  const Case cases[] = {
      {[&] { proxy.setValueFilter(0, 10, 5); }, {}},
      {[&] { proxy.setValueFilter(0, 5, 5); }, {"5"}},
      // Text that is no number reads 0.
      {[&] { proxy.setValueFilter(0, 0, 0); }, {"x", "0", "a", "b", "ab", "", "b "}},
      {[&] { proxy.setMultiRegExpFilter(0, QRegExp("a,b", Qt::CaseSensitive, QRegExp::Wildcard)); },
       {"a", "b"}},
      {[&]
       { proxy.setMultiRegExpFilter(0, QRegExp("a,,b", Qt::CaseSensitive, QRegExp::Wildcard)); },
       {"a", "b", ""}},
      {[&] { proxy.setMultiRegExpFilter(0, QRegExp(",,", Qt::CaseSensitive, QRegExp::Wildcard)); },
       {""}},
      {[&] { proxy.setRegExpFilter(0, QRegExp("a.*")); }, {"a", "ab"}},
  };
  for (const Case &c : cases)
  {
    c.set();
    EXPECT_EQ(proxyShown(proxy), c.expected);
  }
  EXPECT_EQ(proxy.columnFilterDescription(0), "'Cell' matches 'a.*'");
  proxy.setValueFilter(0, 1, 9);
  EXPECT_EQ(proxy.columnFilterDescription(0), "'Cell' between '1' and '9'");
}

TEST(SortFilterProxy, TimeBoundsAreInclusive)
{
  auto model = table({"08:00:00", "17:00:00", "17:00:01", "07:59:59", "12:30:00", ""});
  KxQSortFilterProxyModel proxy(nullptr);
  proxy.setSourceModel(model.get());
  const QDateTime from(QDate(2020, 1, 1), QTime(8, 0));
  const QDateTime to(QDate(2020, 1, 1), QTime(17, 0));
  proxy.setTimeFilter(0, from, to, false);
  EXPECT_EQ(proxyShown(proxy), QStringList({"08:00:00", "17:00:00", "12:30:00"}));
  proxy.setTimeFilter(0, from, to, true);
  EXPECT_EQ(proxyShown(proxy), QStringList({"08:00:00", "17:00:00", "12:30:00", ""}));
  EXPECT_EQ(proxy.columnFilterDescription(0), "'Cell' between '08:00:00' and '17:00:00'");
}

TEST(SortFilterProxy, DescriptionsJoinColumnsAndLevels)
{
  QStandardItemModel model(0, 2);
  model.setHorizontalHeaderLabels({"Id", "Goal"});
  auto *job = new QStandardItem("J1");
  job->appendRow({new QStandardItem("S1"), new QStandardItem("G1")});
  model.appendRow({job, new QStandardItem("G1")});
  KxQSortFilterProxyModel proxy(nullptr, {"Jobs", "Segments"});
  proxy.setSourceModel(&model);
  MessageCapture capture(true); // no preferences to store into: nothing to say
  proxy.setAcceptNoneFilter(0);
  proxy.setRegExpFilter(1, QRegExp("G.*"));
  EXPECT_EQ(proxy.filterDescription(), "Active Filter: No 'Id' AND 'Goal' matches 'G.*'");
  EXPECT_TRUE(capture.messages.isEmpty()) << capture.messages.join('\n').toStdString();

  // Column 0's filter left out for segments: its text names the jobs only.
  proxy.setIgnoreFilterForRowLevel(0, 0, false);
  proxy.setIgnoreFilterForRowLevel(0, 1, true);
  proxy.setAcceptNoneFilter(0);
  EXPECT_EQ(proxy.columnFilterDescription(0), "No 'Id' for Jobs");
  EXPECT_EQ(proxy.rowCount(), 0);
  proxy.setIgnoreFilterForRowLevel(0, 1, false);
  EXPECT_EQ(proxy.columnFilterDescription(0), "No 'Id'");
}

TEST(SortFilterProxy, IgnoredLevelKeepsRows)
{
  QStandardItemModel model(0, 1);
  auto *job = new QStandardItem("J1");
  job->appendRow(new QStandardItem("S1"));
  model.appendRow(job);
  KxQSortFilterProxyModel proxy(nullptr);
  proxy.setSourceModel(&model);
  QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
  proxy.setIgnoreFilterForRowLevel(0, 0, true);
  proxy.setRegExpFilter(0, QRegExp("S1"));
  ASSERT_EQ(proxy.rowCount(), 1);
  EXPECT_EQ(proxy.rowCount(proxy.index(0, 0)), 1);
}

TEST(SortFilterProxy, PreferencesRoundTripOnlyKnownColumns)
{
  fwtest::TempDir dir;
  const QString file = QString::fromStdString(dir.file("prefs.ini"));
  auto wide = table({"5", "6"}, 8);
  {
    FilePrefs prefs(file);
    KxQSortFilterProxyModel proxy(&prefs, {"Rows"});
    proxy.setSourceModel(wide.get());
    proxy.setValueFilter(0, 5, 5); // stored at once
    proxy.setRegExpFilter(7, QRegExp("x*", Qt::CaseInsensitive, QRegExp::Wildcard));
    proxy.setTimeFilter(3, QDateTime(QDate(2020, 1, 1), QTime(8, 0)),
                        QDateTime(QDate(2020, 1, 1), QTime(9, 0)), false);
  }
  auto narrow = table({"5", "6"}, 5);
  FilePrefs prefs(file);
  KxQSortFilterProxyModel proxy(&prefs);
  proxy.setSourceModel(narrow.get());
  EXPECT_EQ(proxy.filterType(0), KxQSortFilterProxyModel::Value);
  EXPECT_EQ(proxy.minValue(0), 5);
  EXPECT_EQ(proxy.filterType(3), KxQSortFilterProxyModel::Time);
  EXPECT_EQ(proxy.maxTime(3).time(), QTime(9, 0));
  EXPECT_FALSE(proxy.isIncludeEmptyTime(3));
  // Column 7 of the saved settings is not taken into a 5-column source.
  MessageCapture capture(true);
  EXPECT_FALSE(proxy.isColumnFiltered(7));
  EXPECT_EQ(proxy.filterType(7), 0);
  EXPECT_TRUE(capture.contains("myFilterTypePerColumn.contains(column) == true"));
  // A null source keeps the tables.
  proxy.setSourceModel(nullptr);
  EXPECT_EQ(proxy.filterType(0), KxQSortFilterProxyModel::Value);
}

// ---------------------------------------------------------------------------
// Flat list of a robot tree and the chosen-robot filter

namespace
{
/// "Robots" > R1 (id 1), R2 (id 2); "Servers" > R1 (id 3, a central server); a
/// row without text with a child that is left out with it.
struct RobotTree
{
  RobotTree()
  {
    kxqtest::resetEnv();
    // The environment's toolkits; clearToolkits deletes them.
    KxQEnv::getIt()->setRobotToolkit(new kxqtest::FakeToolkit(1, "R1"));
    KxQEnv::getIt()->setRobotToolkit(new kxqtest::FakeToolkit(2, "R2"));
    KxQEnv::getIt()->setRobotToolkit(new kxqtest::FakeToolkit(3, "R1", true));
    model.setColumnCount(2);
    auto *robots = new QStandardItem("Robots");
    robots->appendRow({robot("R1", 1), robot("R1", 1)});
    robots->appendRow({robot("R2", 2), robot("R2", 2)});
    auto *servers = new QStandardItem("Servers");
    servers->appendRow({robot("R1", 3), robot("R1", 3)});
    auto *blank = new QStandardItem("");
    blank->appendRow(new QStandardItem("hidden"));
    model.appendRow({robots, new QStandardItem("")});
    model.appendRow({servers, new QStandardItem("")});
    model.appendRow({blank, new QStandardItem("")});
  }
  ~RobotTree() { kxqtest::clearToolkits(); }
  static QStandardItem *robot(const QString &name, int id)
  {
    auto *item = new QStandardItem(name);
    item->setData(id, ROBOT_ID_ROLE);
    return item;
  }
  QStandardItemModel model;
};
} // namespace

TEST(FlatDataProxy, DepthFirstRowsWithCentralMarks)
{
  RobotTree tree;
  KxQFlatDataProxyModel flat;
  flat.setSourceModel(&tree.model);
  QAbstractItemModelTester tester(&flat, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(proxyShown(flat), QStringList({"Robots", "R1", "R2", "Servers", "R1"}));
  EXPECT_EQ(flat.rowOfItem({"R1", true}), 1);
  EXPECT_EQ(flat.rowOfItem({"R1", false}), 4);
  EXPECT_EQ(flat.rowOfItem({"R3", true}), -1);
  // Top-level rows have no source in other columns; second-level ones do.
  EXPECT_FALSE(flat.index(0, 1).data().isValid());
  EXPECT_EQ(flat.index(2, 1).data().toString(), "R2");
  // A flat list: no row has children.
  EXPECT_EQ(flat.rowCount(flat.index(0, 0)), 0);
  EXPECT_FALSE(flat.index(0, 0, flat.index(0, 0)).isValid());

  QSignalSpy changed(&flat, &QAbstractItemModel::dataChanged);
  tree.model.item(0)->child(1)->setText("R2b");
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toModelIndex(), flat.index(2, 0));
  tree.model.item(0)->appendRow(new QStandardItem("R4"));
  EXPECT_EQ(flat.rowCount(), 5);

  QSignalSpy removed(&flat, &QAbstractItemModel::rowsRemoved);
  flat.clear();
  flat.clear();
  EXPECT_EQ(removed.count(), 1);
}

TEST(FilterUserPrefsProxy, ChosenRobotsOnly)
{
  RobotTree tree;
  KxQFilterUserPrefsProxyModel proxy;
  proxy.setSourceModel(&tree.model);
  QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(proxy.rowCount(), 0);
  proxy.setAcceptedItems({{"R1", true}});
  EXPECT_EQ(proxyShown(proxy), QStringList({"R1"}));
  EXPECT_EQ(proxy.mapToSource(proxy.index(0, 0)).row(), 1);
  // The central server's R1 is another item than the robot's.
  proxy.setAcceptedItems({{"R1", false}, {"R2", true}});
  EXPECT_EQ(proxyShown(proxy), QStringList({"R2", "R1"}));
  EXPECT_EQ(proxy.mapToSource(proxy.index(1, 0)).row(), 4);
  proxy.setAcceptedItems({{"R1", false}, {"gone", true}, {"R2", true}});
  const QList<KxQFlatDataItem> ordered = proxy.acceptedItems();
  ASSERT_EQ(ordered.size(), 3);
  EXPECT_EQ(ordered.at(0).text, "gone");
  EXPECT_EQ(ordered.at(1).text, "R2");
  EXPECT_EQ(ordered.at(2).text, "R1");
  proxy.setAcceptedItems({});
  EXPECT_EQ(proxy.rowCount(), 0);
  EXPECT_TRUE(proxy.acceptedItems().isEmpty());
}

// ---------------------------------------------------------------------------
// Jobs table

namespace
{
KxQQueueJobSegmentRecord proxySegment(const QString &id, const QString &jobId,
                                      const QString &linked = "None")
{
  KxQQueueJobSegmentRecord record;
  record.segmentId = id;
  record.jobId = jobId;
  record.linkedSegmentId = linked;
  record.segmentState = 1;
  record.jobState = 1;
  record.robotName = "R1";
  record.goalName = "G1";
  record.priority = 10;
  record.timeQueued = QDateTime::fromSecsSinceEpoch(1000);
  record.timeCompleted = QDateTime::fromSecsSinceEpoch(0);
  record.jobType = 3;
  record.segmentType = 1;
  return record;
}
} // namespace

TEST(JobTreeProxy, NaturalOrderOfJobsAndSegmentOrderWithinJobs)
{
  KxQQueueData queue(0, nullptr);
  queue.setTreeMode(true);
  for (const char *job : {"J10", "j9", "J9x", "J2"})
    queue.postJobUpdate(proxySegment(QString(job) + "_PICKUP", job));
  queue.postJobUpdate(proxySegment("J2_DROPOFF", "J2", "J2_PICKUP"));
  kxqtest::flushEvents();
  KxQJobTreeProxyModel proxy(nullptr, {"Jobs", "Segments"});
  proxy.setSourceModel(&queue);
  EXPECT_TRUE(proxy.isNaturalLess("J9", "J10"));
  EXPECT_FALSE(proxy.isNaturalLess("J10", "J9"));
  EXPECT_FALSE(proxy.isNaturalLess("j9", "J9"));
  EXPECT_FALSE(proxy.isNaturalLess("J9", "j9"));

  for (int column : {0, 1})
  {
    proxy.sort(column, Qt::AscendingOrder);
    EXPECT_EQ(proxyShown(proxy), QStringList({"J2", "j9", "J9x", "J10"})) << column;
  }
  const QModelIndex j2 = proxy.index(0, 0);
  ASSERT_EQ(proxy.rowCount(j2), 2);
  EXPECT_EQ(proxy.index(0, 0, j2).data().toString(), "J2_PICKUP");
  proxy.sort(0, Qt::DescendingOrder);
  EXPECT_EQ(proxyShown(proxy), QStringList({"J10", "J9x", "j9", "J2"}));

  // Segments of different jobs compare false both ways.
  const QModelIndex a = queue.index(0, 0, queue.index(0, 0));
  const QModelIndex b = queue.index(0, 0, queue.index(1, 0));
  auto *sa = queue.jobSegmentForIndex(a);
  auto *sb = queue.jobSegmentForIndex(b);
  MessageCapture capture(true);
  EXPECT_FALSE(queue.isJobSegmentBefore(sa, sb, false));
  EXPECT_FALSE(queue.isJobSegmentBefore(sb, sa, false));
}

namespace
{
struct PaintCounter : QObject
{
  bool eventFilter(QObject *, QEvent *event) override
  {
    count += event->type() == QEvent::Paint ? 1 : 0;
    return false;
  }
  int count = 0;
};
} // namespace

TEST(JobTreeHeader, FunnelOnFilteredColumnsOnly)
{
  kxqtest::resetEnv();
  QTemporaryDir icons;
  QDir(icons.path()).mkpath("base");
  QImage funnel(14, 14, QImage::Format_RGB32);
  funnel.fill(QColor(255, 0, 0));
  ASSERT_TRUE(funnel.save(icons.path() + "/base/funnel.png"));
  KxQEnv::getIt()->setIconPath(icons.path() + "/");

  auto model = table({"a", "b"}, 3);
  KxQSortFilterProxyModel proxy(nullptr);
  proxy.setSourceModel(model.get());
  QTreeView view;
  auto *header = new KxQJobTreeHeaderView(&proxy, Qt::Horizontal, &view);
  view.setHeader(header);
  view.setModel(&proxy);
  view.resize(400, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  auto redPixels = [&](int column)
  {
    const QImage image = header->grab().toImage();
    const int left = header->sectionViewportPosition(column);
    int count = 0;
    for (int x = left; x < left + header->sectionSize(column); ++x)
      for (int y = 0; y < image.height(); ++y)
        count += image.pixelColor(x, y) == QColor(255, 0, 0) ? 1 : 0;
    return count;
  };
  EXPECT_EQ(redPixels(1), 0);
  // The header repaints at once when a filter changes.
  PaintCounter paints;
  header->viewport()->installEventFilter(&paints);
  proxy.setValueFilter(1, 0, 1);
  EXPECT_GE(paints.count, 1);
  EXPECT_GT(redPixels(1), 100);
  EXPECT_EQ(redPixels(0), 0);
  EXPECT_EQ(redPixels(2), 0);
  proxy.setAcceptAllFilter(1);
  EXPECT_EQ(redPixels(1), 0);
}
