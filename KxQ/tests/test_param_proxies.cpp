// The parameter views' proxies: priority filter with its separators, the
// category filter, the search proxies and the tree proxy.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQArgModel/KxQArgConfigProxyModel.h"
#include "KxQArgModel/KxQArgConfigSearchResultProxyModel.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgModel/KxQArgSearchProxyModel.h"
#include "KxQArgModel/KxQArgTreeProxyModel.h"
#include "KxQArgModel/KxQFilterPriorityProxyModel.h"
#include "KxQRobot/KxQConfigData.h"

#include "config/KxConfig.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <gtest/gtest.h>

#include <memory>

using kxqtest::MessageCapture;

namespace
{
// --- a plain tree of parameter-like rows -----------------------------------------

/// Rows of one section: 'p' + priority digit is a parameter, 's' a
/// separator, 'h' a parameter made invisible.
QStandardItem *makeRow(const QString &kind, int n)
{
  QStandardItem *item = new QStandardItem(kind + QString::number(n));
  item->setData(true, KxQArgModel::VISIBLE_ROLE);
  item->setData(0, KxQArgModel::PRIORITY_ROLE);
  if (kind == "s")
  {
    item->setFlags(Qt::NoItemFlags);
    item->setData(KxQArgModel::EDITOR_SEPARATOR, KxQArgModel::EDITOR_KIND_ROLE);
  }
  else if (kind == "h")
  {
    item->setData(false, KxQArgModel::VISIBLE_ROLE);
  }
  else
  {
    item->setData(kind.mid(1).toInt(), KxQArgModel::PRIORITY_ROLE);
  }
  return item;
}

/// One category with one section holding the rows of specs.
std::unique_ptr<QStandardItemModel> makeSection(const QStringList &specs)
{
  std::unique_ptr<QStandardItemModel> model(new QStandardItemModel());
  QStandardItem *category = new QStandardItem("Cat");
  QStandardItem *section = new QStandardItem("Sec");
  model->appendRow(category);
  category->appendRow(section);
  for (int i = 0; i < specs.size(); ++i)
    section->appendRow(makeRow(specs.at(i), i));
  return model;
}

QModelIndex sectionIndex(QAbstractItemModel *model)
{
  return model->index(0, 0, model->index(0, 0));
}

/// The texts of the section's rows the proxy shows.
QStringList paramProxyShown(QAbstractItemModel *proxy)
{
  QStringList texts;
  const QModelIndex section = sectionIndex(proxy);
  for (int row = 0; row < proxy->rowCount(section); ++row)
    texts << proxy->index(row, 0, section).data().toString();
  return texts;
}

QStringList freshPass(QAbstractItemModel *source, int level)
{
  KxQFilterPriorityProxyModel fresh;
  fresh.setPriorityLevel(level);
  fresh.setSourceModel(source);
  return paramProxyShown(&fresh);
}
} // namespace

TEST(PriorityProxy, HidesRowsAboveTheLevelAndSeparatorsWithoutNeighbours)
{
  struct Case
  {
    QStringList rows;
    int level;
    QStringList expected;
  };
  const Case cases[] = {
      {{"p0", "p2", "p3", "p5"}, 2, {"p00", "p21"}},
      {{"p0", "s", "p3", "s", "p1"}, 2, {"p00", "s1", "p14"}},
      {{"p0", "s", "p3", "s", "p1"}, 5, {"p00", "s1", "p32", "s3", "p14"}},
      {{"s", "p0", "s", "s", "p1"}, 2, {"p01", "s2", "p14"}},
      {{"p4", "s", "p0"}, 2, {"p02"}},
      {{"p0", "h", "s", "p1"}, 2, {"p00", "s2", "p13"}},
      {{"p0", "s", "h", "s", "p1", "s"}, 2, {"p00", "s1", "p14", "s5"}},
  };
  for (const Case &c : cases)
  {
    std::unique_ptr<QStandardItemModel> model = makeSection(c.rows);
    KxQFilterPriorityProxyModel proxy;
    proxy.setPriorityLevel(c.level);
    proxy.setSourceModel(model.get());
    EXPECT_EQ(paramProxyShown(&proxy), c.expected)
        << c.rows.join(",").toStdString() << " @" << c.level;
  }
}

TEST(PriorityProxy, SingleRowChangesGiveWhatAFullPassGives)
{
  std::unique_ptr<QStandardItemModel> model = makeSection({"p0", "s", "p3", "s", "p1", "s", "p0"});
  KxQFilterPriorityProxyModel proxy;
  QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Warning);
  proxy.setSourceModel(model.get());
  QStandardItem *section = model->item(0)->child(0);

  // A parameter drops below the level: the separator after it must go.
  section->child(0)->setData(4, KxQArgModel::PRIORITY_ROLE);
  EXPECT_EQ(paramProxyShown(&proxy), freshPass(model.get(), 2));
  // The hidden parameter between two separators comes back.
  section->child(2)->setData(1, KxQArgModel::PRIORITY_ROLE);
  EXPECT_EQ(paramProxyShown(&proxy), freshPass(model.get(), 2));
  // A parameter inserted before a lone separator brings it back.
  section->insertRow(0, makeRow("p0", 9));
  EXPECT_EQ(paramProxyShown(&proxy), freshPass(model.get(), 2));
  // Removing the only row before a separator hides it again.
  section->removeRow(0);
  EXPECT_EQ(paramProxyShown(&proxy), freshPass(model.get(), 2));
  // A separator inserted right after another stays hidden.
  section->insertRow(2, makeRow("s", 8));
  EXPECT_EQ(paramProxyShown(&proxy), freshPass(model.get(), 2));
  EXPECT_EQ(paramProxyShown(&proxy).count("s8"), 0);
}

TEST(PriorityProxy, TopLevelSeparatorsShowAndRole291SwitchesSeparators)
{
  QStandardItemModel model;
  model.appendRow(makeRow("s", 0));
  model.appendRow(makeRow("p0", 1));
  std::unique_ptr<QStandardItemModel> section = makeSection({"p0", "s", "p1"});
  KxQFilterPriorityProxyModel proxy;
  proxy.setSourceModel(&model);
  EXPECT_EQ(proxy.rowCount(), 2);

  proxy.setSourceModel(section.get());
  QSignalSpy resets(&proxy, SIGNAL(layoutChanged()));
  EXPECT_TRUE(
      proxy.setData(QModelIndex(), true, KxQFilterPriorityProxyModel::ROLE_SHOW_SEPARATORS));
  EXPECT_EQ(resets.count(), 0);
  EXPECT_TRUE(
      proxy.setData(QModelIndex(), false, KxQFilterPriorityProxyModel::ROLE_SHOW_SEPARATORS));
  EXPECT_EQ(paramProxyShown(&proxy), QStringList({"p00", "p12"}));
}

// --- over a configuration -----------------------------------------------------------

namespace
{
class ProxyPlainConfigData : public KxQConfigData
{
public:
  ProxyPlainConfigData() : KxQConfigData(0) {}
};

std::unique_ptr<KxConfig> makeProxyConfig()
{
  std::unique_ptr<KxConfig> config(new KxConfig());
  config->addSection("Robot Operation", "Motion", "How the robot moves");
  config->addSection("Robot Operation", "Empty", "Nothing here");
  config->addSection("Security", "Locks", "Who may enter");
  config->addParam(KxConfigArg("MaxSpeed", 750, "Top speed of the base", 0, 2000), "Motion",
                   KxPriority::BASIC);
  config->addParam(KxConfigArg(KxConfigArg::SEPARATOR), "Motion", KxPriority::BASIC);
  config->addParam(KxConfigArg("SpeedLimit", 300, "Speed in zones"), "Motion", KxPriority::EXPERT);
  config->addParam(KxConfigArg("Password", "abc", "Speed of change"), "Locks", KxPriority::BASIC);
  return config;
}

QStringList topTexts(QAbstractItemModel *model, const QModelIndex &parent = QModelIndex())
{
  QStringList texts;
  for (int row = 0; row < model->rowCount(parent); ++row)
    texts << model->index(row, 0, parent).data().toString();
  return texts;
}

class ConfigProxies : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv();
    config = makeProxyConfig();
    ASSERT_TRUE(data.copyFromConfig(config.get(), true));
    kxqtest::flushEvents();
  }

  std::unique_ptr<KxConfig> config;
  ProxyPlainConfigData data;
};
} // namespace

TEST_F(ConfigProxies, FiveProxiesStayConsistentWhileParametersAndFiltersChange)
{
  KxQArgConfigProxyModel category;
  KxQFilterPriorityProxyModel priority;
  KxQArgConfigSearchResultProxyModel results;
  KxQArgSearchProxyModel search;
  KxQArgTreeProxyModel tree(nullptr);
  const auto mode = QAbstractItemModelTester::FailureReportingMode::Fatal;
  QAbstractItemModelTester t1(&category, mode), t2(&priority, mode), t3(&results, mode),
      t4(&search, mode), t5(&tree, mode);
  category.setSourceModel(&data);
  priority.setSourceModel(&category);
  results.setSourceModel(&data);
  search.setSourceModel(&data);
  tree.setSourceModel(&data);

  category.setHideEmptySections(true);
  category.setCategoryFilter({"Robot Operation"}, false);
  EXPECT_EQ(topTexts(&category), QStringList({"Robot Operation"}));
  EXPECT_EQ(category.rowCount(category.index(0, 0)), 1);
  results.findText("speed", 0x47, false);
  search.findText("speed", 0x47);

  data.postAdd(KxConfigArg("MinSpeed", 10, "Lowest speed"), "Motion");
  data.postAdd(KxConfigArg("Door", 1, "Door number"), "Empty");
  kxqtest::flushEvents();
  category.setCategoryFilter({"Robot Operation"}, false);
  EXPECT_EQ(category.rowCount(category.index(0, 0)), 2);

  const QModelIndex speed = data.findArgIndex("MaxSpeed", QString());
  data.setData(speed, 800);
  priority.setPriorityLevel(5);
  tree.setFilterLevel(0);
  category.setCategoryFilter({}, true);
  EXPECT_EQ(category.rowCount(), 0);
  category.setCategoryFilter({}, false);
  EXPECT_EQ(category.rowCount(), data.rowCount());
  data.removeRows(0, 1, data.findSectionIndex("Motion", 0));
  results.findText("speed", 0x47, true);
  search.setSearchText(QString());
  data.postClear();
  kxqtest::flushEvents();
  EXPECT_EQ(results.rowCount(), 0);
}

TEST_F(ConfigProxies, SearchResultProxyCountsParametersOnly)
{
  KxQArgConfigSearchResultProxyModel results;
  results.setSourceModel(&data);

  // Expert parameters are found in expert mode only. MaxSpeed matches in
  // two cells and counts once; the separator and sections are not counted.
  results.findText("speed", 0x47, true);
  EXPECT_EQ(results.matchedParamCount(), 3);
  results.findText("speed", 0x47, false);
  EXPECT_EQ(results.matchedParamCount(), 2);
  EXPECT_EQ(topTexts(&results), QStringList({"Robot Operation", "Security"}));
  EXPECT_EQ(results.searchOptions(), 0x47);

  // Options 0 keep the results; an empty text without 0x100 empties them.
  results.findText("nothing matches this", 0, false);
  EXPECT_EQ(results.matchedParamCount(), 2);
  EXPECT_EQ(results.rowCount(), 2);
  results.findText(QString(), 0x47, false);
  EXPECT_EQ(results.rowCount(), 0);
  EXPECT_EQ(results.matchedParamCount(), 0);

  // Other roles go to the listening window.
  results.findText("MaxSpeed", 0x47, false);
  QSignalSpy forwarded(&results, SIGNAL(setDataFromDialog(QModelIndex, QVariant, int)));
  const QModelIndex cat = results.index(0, 0);
  const QModelIndex param = results.index(0, 4, results.index(0, 0, cat));
  EXPECT_TRUE(results.setData(param, 900, Qt::EditRole));
  ASSERT_EQ(forwarded.count(), 1);
  EXPECT_EQ(data.findArgIndex("MaxSpeed", QString()).data().toString(), "750");
}

TEST_F(ConfigProxies, SearchProxyAndHighlightPattern)
{
  KxQArgSearchProxyModel search;
  search.setSourceModel(&data);
  search.setCategoryFilter({"Security"}, false);
  search.findText("speed", 0x47);
  EXPECT_EQ(topTexts(&search), QStringList({"Security"}));
  EXPECT_EQ(search.searchText(), "speed");

  // A text of spaces searches for them; the stored text is empty.
  search.setSearchText("   ");
  EXPECT_EQ(search.searchText(), "");

  // The highlight pattern follows the flags by column and depth.
  search.findText("speed", KxQArgSearchBase::SEARCH_PARAM_NAME);
  search.setCategoryFilter({}, false);
  const QModelIndex cat = search.index(0, 0);
  const QModelIndex section = search.index(0, 0, cat);
  const QModelIndex param = search.index(0, 0, section);
  EXPECT_EQ(search.searchStringForIndex(param), "speed");
  EXPECT_EQ(search.searchStringForIndex(param.sibling(param.row(), 4)), "");
  EXPECT_EQ(search.searchStringForIndex(section), "");
  EXPECT_EQ(search.searchStringForIndex(cat), "");
}

TEST_F(ConfigProxies, TreeProxySortsTopLevelOnlyAndHidesSeparatorsWhileSorted)
{
  KxQArgTreeProxyModel tree(nullptr);
  tree.setSourceModel(&data);
  QSignalSpy changed(&tree, SIGNAL(filterChanged()));
  const QModelIndex motion = tree.index(0, 0, tree.index(0, 0));
  ASSERT_EQ(tree.index(0, 0, tree.index(0, 0)).data().toString(), "Motion");
  const int unsortedRows = tree.rowCount(motion);
  tree.setFilterLevel(1);
  tree.setFilterLevel(1);
  EXPECT_EQ(changed.count(), 1);
  tree.sort(0, Qt::DescendingOrder);
  EXPECT_EQ(topTexts(&tree), QStringList({"Security", "Robot Operation"}));
  const QModelIndex motionSorted = tree.index(0, 0, tree.index(1, 0));
  EXPECT_EQ(tree.rowCount(motionSorted), unsortedRows - 1);
  EXPECT_EQ(topTexts(&tree, motionSorted), QStringList({"MaxSpeed", "SpeedLimit"}));
}
