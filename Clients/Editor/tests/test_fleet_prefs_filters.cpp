// The fleet panes' preferences (filters by settings index, row levels,
// splitter sizes) and the column filter editors, through their controls.

#include "fwtesting/qt/KxQTestUtil.h"

#include "FWEWidgets/FWEFilterEditors.h"
#include "FWEFleet/FWEPaneFleetUserPrefs.h"
#include "FWEFleet/FWEPaneJobsUserPrefs.h"
#include "KxQArgModel/KxQSortFilterProxyModel.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPushButton.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QSettings>
#include <QSplitter>
#include <QStandardItemModel>
#include <gtest/gtest.h>

#include <memory>

using kxqtest::flushEvents;

namespace fwe_fleet_prefs_test
{
/// A settings object on the application's own store.
std::unique_ptr<QSettings> fleetSettings()
{
  return std::unique_ptr<QSettings>(KxQEnv::getIt()->createSettings());
}

/// Clears the fleet's settings when made and when gone, so that no other
/// test meets the filters stored here.
struct FleetSettingsScope
{
  FleetSettingsScope() { clear(); }
  ~FleetSettingsScope() { clear(); }
  static void clear()
  {
    auto settings = fleetSettings();
    settings->remove("Fleet");
    settings->sync();
  }
};

/// A two-level model of texts: rows "A", "B", "C" under a parent row each.
struct TreeModel
{
  TreeModel()
  {
    for (const char *text : {"Pending", "Completed", "Failed"})
    {
      auto *parent = new QStandardItem(QString::fromLatin1(text));
      parent->appendRow(new QStandardItem(QString::fromLatin1(text)));
      model.appendRow(parent);
    }
    model.setHorizontalHeaderLabels({"State"});
  }
  QStandardItemModel model;
};
} // namespace fwe_fleet_prefs_test

using namespace fwe_fleet_prefs_test;

TEST(FWEFleetPrefs, JobFiltersKeepTheirColumnsThroughTheSettingsIndex)
{
  FleetSettingsScope scope;
  {
    FWEPaneJobsUserPrefs prefs(false);
    QHash<int, int> types;
    for (int column = 0; column < 13; ++column)
      types.insert(column, column % 6);
    prefs.setFilterTypePerColumn(types);
    QHash<int, QHash<int, bool>> levels;
    levels.insert(4, {{0, false}, {1, true}});
    prefs.setIgnoreFilterForRowLevelPerColumn(levels);
    prefs.setSortIndicatorOrder(1);
    prefs.saveState();
  }
  auto settings = fleetSettings();
  settings->beginGroup("/Fleet/PaneJobs/JobsTable/Filtering");
  EXPECT_EQ(13, settings->value("/filterTypeCount").toInt());
  // Index 0 holds queue column 2, index 3 queue column 0.
  EXPECT_EQ("RegExp", settings->value("/filterType0").toString());
  EXPECT_EQ("AcceptAll", settings->value("/filterType3").toString());
  EXPECT_EQ(2, settings->value("/ignoreFilterForRowLevelCount5").toInt());
  settings->endGroup();

  FWEPaneJobsUserPrefs read(true);
  QHash<int, int> back;
  for (int column = 0; column < 13; ++column)
    back.insert(column, -1);
  read.getFilterTypePerColumn(back);
  for (int column = 0; column < 13; ++column)
    EXPECT_EQ(column % 6, back.value(column)) << column;
  QHash<int, QHash<int, bool>> levels;
  levels.insert(4, {});
  read.getIgnoreFilterForRowLevelPerColumn(levels);
  EXPECT_EQ((QHash<int, bool>{{0, false}, {1, true}}), levels.value(4));
  // A get fills only the keys asked for.
  QHash<int, int> empty;
  read.getFilterTypePerColumn(empty);
  EXPECT_TRUE(empty.isEmpty());
  // Setting the stored order again says nothing; another value does.
  int changes = 0;
  QObject::connect(&read, &KxQUserPrefs::prefsChanged, [&] { ++changes; });
  read.setSortIndicatorOrder(1);
  read.setSortIndicatorOrder(0);
  EXPECT_EQ(1, changes);
}

TEST(FWEFleetPrefs, BothPreferenceKindsAnswerTheFilterInterfaceThroughQtsCast)
{
  FleetSettingsScope scope;
  FWEPaneJobsUserPrefs jobs(false);
  FWEPaneFleetUserPrefs fleet(false);
  for (KxQUserPrefs *prefs :
       {static_cast<KxQUserPrefs *>(&jobs), static_cast<KxQUserPrefs *>(&fleet)})
  {
    QObject *object = prefs;
    EXPECT_TRUE(object->inherits("KxQHasSortFilterUserPrefs")) << prefs->metaObject()->className();
    KxQHasSortFilterUserPrefs *part = qobject_cast<KxQHasSortFilterUserPrefs *>(object);
    EXPECT_EQ(dynamic_cast<KxQHasSortFilterUserPrefs *>(prefs), part);
  }
  QObject plain;
  EXPECT_EQ(nullptr, qobject_cast<KxQHasSortFilterUserPrefs *>(&plain));
}

TEST(FWEFleetPrefs, SplitterSizesRestoreOnlyWhenEveryPaneHasOne)
{
  FleetSettingsScope scope;
  QSplitter three(Qt::Vertical);
  for (int i = 0; i < 3; ++i)
    three.addWidget(new QWidget);
  three.resize(100, 640);
  three.show();
  flushEvents();
  {
    FWEPaneFleetUserPrefs prefs(false);
    QSplitter source(Qt::Vertical);
    for (int i = 0; i < 3; ++i)
      source.addWidget(new QWidget);
    source.resize(100, 640);
    source.setSizes({100, 200, 300});
    prefs.saveSplitterSizes(&source);
    prefs.setDetailFields({"Icons", "Status"});
    prefs.saveState();
  }
  FWEPaneFleetUserPrefs read(true);
  EXPECT_EQ(QStringList({"Icons", "Status"}), read.detailFields());
  read.restoreSplitterSizes(&three);
  const QList<int> restored = three.sizes();
  EXPECT_EQ(3, restored.size());
  EXPECT_LT(restored[0], restored[1]);
  EXPECT_LT(restored[1], restored[2]);
  QSplitter two(Qt::Vertical);
  two.addWidget(new QWidget);
  two.addWidget(new QWidget);
  two.resize(100, 300);
  two.show();
  flushEvents();
  read.restoreSplitterSizes(&two);
  const QList<int> onTwo = two.sizes();
  ASSERT_EQ(2, onTwo.size());
  EXPECT_NEAR(2.0, double(onTwo[1]) / onTwo[0], 0.1) << "100 and 200";

  // Two stored sizes leave a three-pane splitter as it is.
  FWEPaneFleetUserPrefs few(false);
  QSplitter pair;
  pair.addWidget(new QWidget);
  pair.addWidget(new QWidget);
  pair.setSizes({50, 60});
  few.saveSplitterSizes(&pair);
  const QList<int> before = three.sizes();
  few.restoreSplitterSizes(&three);
  EXPECT_EQ(before, three.sizes());
  // The grid's rows have no levels: the table is neither kept nor given.
  QHash<int, QHash<int, bool>> levels;
  levels.insert(1, {{0, true}});
  few.setIgnoreFilterForRowLevelPerColumn(levels);
  QHash<int, QHash<int, bool>> asked;
  asked.insert(1, {{0, false}});
  few.getIgnoreFilterForRowLevelPerColumn(asked);
  EXPECT_EQ((QHash<int, bool>{{0, false}}), asked.value(1));
}

TEST(FWEFleetFilterEditors, ListTextAndLevelsStoreTheFilterTheControlsShow)
{
  TreeModel tree;
  KxQSortFilterProxyModel proxy(nullptr, {"Jobs", "Segments"});
  proxy.setSourceModel(&tree.model);
  const QStringList values = {"Pending", "Completed", "Failed"};

  struct ListCase
  {
    QStringList unchecked;
    bool includeEmpty;
    int type;
    QString pattern;
  };
  const ListCase cases[] = {
      {{"Completed"}, false, KxQSortFilterProxyModel::RegExp, "Pending|Failed"},
      {{"Completed"}, true, KxQSortFilterProxyModel::RegExp, "Pending|Failed|^$"},
      {values, false, KxQSortFilterProxyModel::AcceptNone, QString()},
      {{}, true, KxQSortFilterProxyModel::AcceptAll, QString()}};
  for (const ListCase &row : cases)
  {
    SCOPED_TRACE(row.unchecked.join(",").toStdString());
    proxy.setAcceptAllFilter(0);
    FWEListFilterEditor editor(&proxy, 0, "States To Display", values);
    std::unique_ptr<QMenu> menu(editor.createMenu(nullptr));
    EXPECT_EQ(Qt::Checked, editor.allCheckBox()->checkState());
    EXPECT_FALSE(editor.resetButton()->isEnabled());
    for (QCheckBox *box : editor.valueCheckBoxes())
      if (row.unchecked.contains(box->text()))
        box->click();
    if (!row.includeEmpty)
      editor.includeEmptyCheckBox()->click();
    editor.onAccepted();
    EXPECT_EQ(row.type, proxy.filterType(0));
    if (!row.pattern.isEmpty())
    {
      EXPECT_EQ(row.pattern, proxy.regExp(0).pattern());
    }
  }
  // The stored pattern loads back into the boxes.
  FWEListFilterEditor again(&proxy, 0, "States To Display", values);
  proxy.setRegExpFilter(0, QRegExp("Failed|^$"));
  std::unique_ptr<QMenu> menu(again.createMenu(nullptr));
  EXPECT_EQ(Qt::PartiallyChecked, again.allCheckBox()->checkState());
  EXPECT_FALSE(again.valueCheckBoxes()[0]->isChecked());
  EXPECT_TRUE(again.valueCheckBoxes()[2]->isChecked());
  EXPECT_TRUE(again.includeEmptyCheckBox()->isChecked());

  // Text: separators become commas; "*" and "(none)" mean all and nothing.
  FWETextFilterEditor text(&proxy, 0, "Robot Names To Display", QRegExp::Wildcard);
  std::unique_ptr<QMenu> textMenu(text.createMenu(nullptr));
  text.comboBox()->setEditText("a;b|c");
  text.onAccepted();
  EXPECT_EQ(KxQSortFilterProxyModel::MultiRegExp, proxy.filterType(0));
  EXPECT_EQ("a,b,c", proxy.regExp(0).pattern());
  EXPECT_EQ("a;b|c", text.history().value(0));
  text.comboBox()->setEditText("*");
  text.onAccepted();
  EXPECT_EQ(KxQSortFilterProxyModel::AcceptAll, proxy.filterType(0));
  text.comboBox()->setEditText("(none)");
  text.onAccepted();
  EXPECT_EQ(KxQSortFilterProxyModel::AcceptNone, proxy.filterType(0));

  // No row level checked: the filter is stored and the user is told it
  // filters nothing.
  proxy.setAcceptAllFilter(0);
  FWEListFilterEditor levels(&proxy, 0, "States To Display", values);
  std::unique_ptr<QMenu> levelMenu(levels.createMenu(nullptr));
  ASSERT_EQ(2, levels.levelCheckBoxes().size());
  for (QCheckBox *box : levels.levelCheckBoxes())
    box->click();
  levels.valueCheckBoxes()[0]->click();
  QStringList told;
  kxqtest::whenModal<KxQOptionalMessageBox>(
      [&](KxQOptionalMessageBox *box)
      {
        told << box->text();
        box->button(0)->click();
      });
  levels.onAccepted();
  ASSERT_EQ(1, told.size());
  EXPECT_TRUE(told[0].contains("contains no selected values"));
  EXPECT_TRUE(proxy.isIgnoreFilterForRowLevel(0, 0));
  EXPECT_TRUE(proxy.isIgnoreFilterForRowLevel(0, 1));
}

TEST(FWEFleetFilterEditors, ValueAndTimeRangesKeepTheirEndsInOrder)
{
  TreeModel tree;
  KxQSortFilterProxyModel proxy(nullptr);
  proxy.setSourceModel(&tree.model);
  FWEValueFilterEditor value(&proxy, 0, "Priorities To Display", -2147483647, 2147483647, 10,
                             -2147483647, 2147483647, 10);
  std::unique_ptr<QMenu> menu(value.createMenu(nullptr));
  value.maxSpinBox()->setValue(0);
  value.minSpinBox()->setValue(5);
  EXPECT_EQ(5, value.maxSpinBox()->value());
  value.maxSpinBox()->setValue(3);
  EXPECT_EQ(3, value.minSpinBox()->value());
  value.onAccepted();
  EXPECT_EQ(KxQSortFilterProxyModel::Value, proxy.filterType(0));
  EXPECT_EQ(3, proxy.maxValue(0));

  FWETimeFilterEditor time(&proxy, 0, "Queued Times To Display");
  std::unique_ptr<QMenu> timeMenu(time.createMenu(nullptr));
  time.startEdit()->setTime(QTime(10, 0));
  time.stopEdit()->setTime(QTime(9, 0));
  EXPECT_EQ(QTime(9, 0), time.startEdit()->time());
  // "Now" before any server time leaves the start alone.
  for (QPushButton *button : time.findChildren<QPushButton *>())
    if (button->toolTip().contains("start time"))
      button->click();
  EXPECT_EQ(QTime(9, 0), time.startEdit()->time());
}
