// The configuration editor box and the tabbed editor over a local
// configuration file of six categories.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQArgModel/KxQArgConfigProxyModel.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgView/KxQArgTreeView.h"
#include "KxQArgView/KxQConfigBox2.h"
#include "KxQArgView/KxQConfigTabBox.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQListBox.h"
#include "KxQGui/KxQScrollLabel.h"
#include "KxQGui/KxQTabWidget.h"
#include "KxQGui/KxQWidgetTurns.h"
#include "KxQLocal/KxQLocalConfigData.h"
#include "KxQRobot/KxQConfigData.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQTree/KxQAbstractIdentityProxyModel.h"

#include "config/KxConfig.h"
#include "fwtesting/TestUtil.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QSplitter>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using kxqtest::FakeToolkit;
using kxqtest::waitFor;

namespace
{
const char *const CATEGORIES[] = {"Security", "Robot Interface", "Debug",
                                  "Dominor",  "Robot Physical",  "Robot Operation"};

/// A robot may name a parameter in what looks like markup.
const char *const MARKED_NAME = "Mark&amp;<b>x</b>";

/// Six categories, a section each plus a second one in "Robot Operation";
/// "Calib" has priority 4.
std::unique_ptr<KxConfig> makeBoxesConfig()
{
  std::unique_ptr<KxConfig> config(new KxConfig());
  int n = 0;
  for (const char *category : CATEGORIES)
  {
    const std::string section = std::string("Sec") + std::to_string(n++);
    config->addSection(category, section.c_str(), "a section");
    const std::string name = std::string("Param") + std::to_string(n);
    config->addParam(KxConfigArg(name.c_str(), n, "a value"), section.c_str(), KxPriority::BASIC);
  }
  config->addSection("Robot Operation", "Motion", "How it moves");
  config->addParam(KxConfigArg("Speed", 5, "speed"), "Motion", KxPriority::BASIC);
  config->addParam(KxConfigArg("Calib", 1.5, "calibrated gain"), "Motion", KxPriority::FACTORY);
  config->addParam(KxConfigArg("Lock", "x", "the lock <img src=x.png>"), "Sec0", KxPriority::BASIC);
  config->addParam(KxConfigArg(MARKED_NAME, 2, "marked"), "Sec0", KxPriority::BASIC);
  return config;
}

/// An undo proxy that passes edits straight through.
class PassingUndoProxy : public KxQAbstractIdentityProxyModel
{
public:
  KxQAbstractIdentityProxyModel *clone() override { return new PassingUndoProxy(); }
};

class BoxesPlainConfigData : public KxQConfigData
{
public:
  explicit BoxesPlainConfigData(int robotId = 0) : KxQConfigData(robotId)
  {
    myIsActionAvailable[ACTION_SAVE] = true;
  }
};

QStringList tabTitles(KxQTabWidget *tabs)
{
  QStringList titles;
  for (int i = 0; i < tabs->count(); ++i)
    titles << tabs->tabText(i);
  return titles;
}

QString currentName(KxQConfigBox2 *box)
{
  return box->currentParamName();
}

class ConfigBoxTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv("test_config_boxes");
    BoxesPlainConfigData writer;
    std::unique_ptr<KxConfig> config = makeBoxesConfig();
    ASSERT_TRUE(writer.copyFromConfig(config.get(), true));
    kxqtest::flushEvents();
    path = QString::fromStdString(dir.file("robot.p"));
    QSignalSpy done(&writer, SIGNAL(saveToFileComplete(bool, QString)));
    ASSERT_TRUE(writer.saveToFile(path));
    ASSERT_TRUE(waitFor([&] { return done.count() == 1; }));

    // The file holds values only; the shape (categories, priorities) is
    // the configuration's own.
    data.reset(new KxQLocalConfigData(path));
    ASSERT_TRUE(data->copyFromConfig(config.get(), true));
    kxqtest::flushEvents();
    tabBox.reset(new KxQConfigTabBox(3, data.get(), nullptr, nullptr));
    tabBox->resize(1000, 700);
    tabBox->show();
    QSignalSpy loaded(data.get(), SIGNAL(loadFromFileComplete(bool, QString)));
    data->startInit();
    ASSERT_TRUE(waitFor([&] { return loaded.count() == 1 && data->isInitialized(); }));
    kxqtest::flushEvents();
  }
  void TearDown() override
  {
    tabBox.reset();
    data.reset();
    kxqtest::flushEvents();
    kxqtest::resetEnv();
  }

  fwtest::TempDir dir;
  QString path;
  std::unique_ptr<KxQLocalConfigData> data;
  std::unique_ptr<KxQConfigTabBox> tabBox;
};
} // namespace

TEST_F(ConfigBoxTest, TabsInNaturalOrderAndRobotInterfaceFirst)
{
  EXPECT_EQ(tabTitles(tabBox->tabWidget()),
            QStringList({"Debug", "Dominor", "Robot Interface", "Robot Operation", "Robot Physical",
                         "Security"}));
  ASSERT_NE(tabBox->currentBox(), nullptr);
  EXPECT_EQ(tabBox->currentBox()->categoryName(), "Robot Interface");
  EXPECT_EQ(tabBox->tabWidget()->currentWidget(), tabBox->currentBox());
  KxQConfigBox2 *operation = tabBox->boxOf("Robot Operation");
  ASSERT_NE(operation, nullptr);
  EXPECT_EQ(operation->sectionListBox()->count(), 2);
  EXPECT_EQ(tabBox->priorityCheckBox()->text(), "Show Expert+ Parameters");
  EXPECT_EQ(tabBox->maxShownPriorityOf(QString()), 2);
  EXPECT_EQ(tabBox->maxShownPriorityOf("Nowhere"), -1);
  // No undo proxy: an edit from a dialog is not applied, and says so.
  EXPECT_FALSE(tabBox->setDataAtIndex(data->findArgIndex("Speed", QString()), 9, Qt::EditRole));
}

TEST_F(ConfigBoxTest, DialogEditsGoThroughTheCategorysUndoProxy)
{
  PassingUndoProxy undo;
  KxQConfigTabBox withUndo(3, data.get(), nullptr, &undo);
  const QModelIndex speed = data->findArgIndex("Speed", QString());
  EXPECT_TRUE(withUndo.setDataAtIndex(speed, 9, Qt::EditRole));
  EXPECT_EQ(data->findArgIndex("Speed", QString()).data().toString(), "9");
  // A parameter its box filters out is not applied.
  const QModelIndex calib = data->findArgIndex("Calib", QString());
  EXPECT_FALSE(withUndo.setDataAtIndex(calib, 2.5, Qt::EditRole));
}

TEST_F(ConfigBoxTest, PrioritySwitchReachesEveryBoxOnce)
{
  QSignalSpy changed(tabBox.get(), SIGNAL(priorityChanged(bool)));
  tabBox->priorityCheckBox()->setChecked(true);
  EXPECT_EQ(changed.count(), 6 + 1);
  for (const char *category : CATEGORIES)
    EXPECT_EQ(tabBox->maxShownPriorityOf(category), 5) << category;
  tabBox->priorityCheckBox()->setChecked(false);
  EXPECT_EQ(changed.count(), 2 * (6 + 1));
  EXPECT_EQ(tabBox->maxShownPriorityOf("Security"), 2);
  // A toggle that keeps the maximum emits nothing from the box.
  KxQConfigBox2 *box = tabBox->boxOf("Security");
  QSignalSpy boxChanged(box, SIGNAL(priorityChanged(bool)));
  box->handlePriorityCheckBoxToggled(false);
  EXPECT_EQ(boxChanged.count(), 0);
}

TEST_F(ConfigBoxTest, AnInsertionBurstRebuildsTheListsOnceASecondAfterTheLastRow)
{
  KxQConfigBox2 *box = tabBox->boxOf("Robot Operation");
  QSignalSpy rebuilt(box->sectionListBox()->model(), SIGNAL(modelReset()));
  QElapsedTimer sinceLast;
  for (int i = 0; i < 3; ++i)
  {
    data->postAdd(KxConfigArg(QString("New%1").arg(i).toUtf8().constData(), i, ""), "Motion");
    kxqtest::flushEvents();
    sinceLast.start();
    EXPECT_TRUE(box->isRowsInserting());
    EXPECT_TRUE(box->categoryFilter()->isHideAll());
  }
  ASSERT_TRUE(waitFor([&] { return !box->isRowsInserting(); }, 10000));
  EXPECT_GE(sinceLast.elapsed(), 900);
  EXPECT_EQ(rebuilt.count(), 1);
  EXPECT_FALSE(box->categoryFilter()->isHideAll());
}

TEST_F(ConfigBoxTest, ASaveFailureShowsTheParameterAboveTheLevel)
{
  KxQConfigBox2 *box = tabBox->boxOf("Robot Operation");
  emit data->saveFailure("Calib", QString());
  kxqtest::flushEvents();
  EXPECT_TRUE(box->priorityCheckBox()->isChecked());
  EXPECT_EQ(box->maxShownPriority(), 5);
  EXPECT_EQ(box->currentSectionName(), "Motion");
  EXPECT_EQ(currentName(box), "Calib");
  EXPECT_EQ(tabBox->tabWidget()->currentWidget(), box);

  // "Error processing" names no parameter: the first section is shown.
  emit data->saveFailure("Calib", "Error processing");
  EXPECT_EQ(box->currentSectionName(), data->sectionNameOf(box->sectionListBox()->item(0)->text()));
  // A failure in another category leaves this box alone.
  KxQConfigBox2 *security = tabBox->boxOf("Security");
  const QString before = security->currentSectionName();
  emit data->saveFailure("Calib", QString());
  EXPECT_EQ(security->currentSectionName(), before);
}

TEST_F(ConfigBoxTest, ASecuritySearchResultShowsItsTabAndRow)
{
  const QModelIndex lock = data->findArgIndex("Lock", QString());
  ASSERT_TRUE(lock.isValid());
  emit data->searchResultsSelectedChanged(lock, "lock");
  kxqtest::flushEvents();
  KxQConfigBox2 *security = tabBox->boxOf("Security");
  EXPECT_EQ(tabBox->tabWidget()->currentWidget(), security);
  EXPECT_EQ(security->currentSectionName(), "Sec0");
  const QModelIndexList selected = security->treeView()->selectionModel()->selectedRows(1);
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected.at(0).data().toString(), "Lock");
  // Its description arrives as text, not markup.
  security->treeView()->clicked(selected.at(0));
  EXPECT_TRUE(security->descriptionLabel()->toPlainText().contains("<img src=x.png>"));
}

TEST_F(ConfigBoxTest, DescriptionPaneFollowsTheDescriptionWidth)
{
  KxQConfigBox2 *box = tabBox->boxOf("Robot Operation");
  tabBox->tabWidget()->setCurrentWidget(box);
  box->mainSplitter()->setSizes({300, 0});
  box->onParamDescColumnWidthChanged(150);
  const QList<int> open = box->mainSplitter()->sizes();
  EXPECT_GT(open.at(1), 0);
  EXPECT_NEAR(open.at(1), (open.at(0) + open.at(1)) / 3, 1);
  box->onParamDescColumnWidthChanged(151);
  EXPECT_EQ(box->mainSplitter()->sizes().at(1), 0);
  EXPECT_FALSE(box->nameLabel()->text().isEmpty());
}

TEST_F(ConfigBoxTest, ParameterNamesShowAsText)
{
  KxQConfigBox2 *box = tabBox->boxOf("Security");
  tabBox->tabWidget()->setCurrentWidget(box);
  KxQArgTreeView *tree = box->treeView();
  QModelIndex marked;
  for (int r = 0; r < tree->model()->rowCount(tree->rootIndex()); ++r)
  {
    const QModelIndex row = tree->model()->index(r, 0, tree->rootIndex());
    if (row.sibling(r, 1).data().toString().startsWith("Mark"))
      marked = row;
  }
  ASSERT_TRUE(marked.isValid());
  tree->setCurrentIndex(marked);
  QLabel *name = box->nameLabel();
  ASSERT_EQ(name->text().toStdString(), MARKED_NAME);
  // A name that looks like markup is shown as it is.
  EXPECT_FALSE(name->textFormat() == Qt::RichText ||
               (name->textFormat() == Qt::AutoText && Qt::mightBeRichText(name->text())));
}

TEST_F(ConfigBoxTest, ABoxWithoutCategoryListsAllSectionsOnlyWhenAsked)
{
  KxQConfigBox2 none(QString(), 3, false, nullptr, nullptr, nullptr);
  none.setConfigData(data.get());
  EXPECT_EQ(none.sectionListBox()->count(), 0);
  KxQConfigBox2 all(QString(), 3, true, nullptr, nullptr, nullptr);
  all.setConfigData(data.get());
  EXPECT_EQ(all.sectionListBox()->count(), 7);
  EXPECT_EQ(all.sectionListBox()->item(0)->text(), data->sectionDisplayNameOf("Motion"));
}

TEST(ConfigTabRestart, TheTabComesBackAfterARestart)
{
  kxqtest::resetEnv("test_config_boxes");
  class StatusToolkit : public FakeToolkit
  {
  public:
    explicit StatusToolkit(int id) : FakeToolkit(id, "r"), status(id, nullptr) {}
    KxQRobotStatusData *getRobotStatusData() override { return &status; }
    KxQRobotStatusData status;
  };
  StatusToolkit *toolkit = new StatusToolkit(KxQEnv::getIt()->nextRobotId());
  KxQRobotToolkit::setIt(toolkit);
  {
    BoxesPlainConfigData data(toolkit->robotId());
    KxQConfigTabBox tabBox(3, &data, nullptr, nullptr);
    std::unique_ptr<KxConfig> config = makeBoxesConfig();
    ASSERT_TRUE(data.copyFromConfig(config.get(), true));
    data.setInitialized(true);
    kxqtest::flushEvents();
    ASSERT_EQ(tabBox.tabWidget()->count(), 6);

    tabBox.tabWidget()->setCurrentWidget(tabBox.boxOf("Security"));
    toolkit->status.setConfigCausingRestart(true, 1);
    kxqtest::flushEvents();
    tabBox.tabWidget()->setCurrentWidget(tabBox.boxOf("Debug"));
    data.setInitialized(false);
    data.setInitialized(true);
    kxqtest::flushEvents();
    EXPECT_EQ(tabBox.tabWidget()->currentWidget(), tabBox.boxOf("Security"));
    EXPECT_EQ(tabBox.tabWidget()->count(), 6);
  }
  kxqtest::flushEvents();
  kxqtest::resetEnv();
}

// A large configuration's box sizes its columns over several loop turns,
// unseen meanwhile; the widths are those of one sizing of the same rows and
// the box ends attached as a small one is.
TEST(ConfigBoxTurns, ALargeBoxSizesItsColumnsInTurnsToTheWidthsOfOneSizing)
{
  kxqtest::resetEnv("test_config_boxes");
  {
    std::unique_ptr<KxConfig> config(new KxConfig());
    for (int s = 0; s < 70; ++s)
    {
      const std::string section = "Sec" + std::to_string(s);
      config->addSection("Robot Operation", section.c_str(), "a section");
      for (int p = 0; p < 30; ++p)
      {
        const std::string name =
            "Param" + std::to_string(s) + "_" + std::to_string(p) + std::string(p % 7, 'w');
        config->addParam(KxConfigArg(name.c_str(), p * 1000 + s, "a value"), section.c_str(),
                         KxPriority::BASIC);
      }
    }
    BoxesPlainConfigData data;
    ASSERT_TRUE(data.copyFromConfig(config.get(), true));
    kxqtest::flushEvents();
    KxQConfigBox2 box(QStringLiteral("Robot Operation"), 3, false, nullptr, nullptr, nullptr);
    box.resize(1000, 700);
    box.show();
    box.setConfigData(&data);
    data.setInitialized(true);
    KxQArgTreeView *view = box.treeView();
    ASSERT_NE(nullptr, view);
    ASSERT_TRUE(waitFor(
        [&]
        {
          kxqtest::flushEvents();
          return KxQWidgetTurns::pending() == 0 && view->updatesEnabled() &&
                 view->model() != nullptr &&
                 qobject_cast<KxQArgConfigProxyModel *>(view->model()) == nullptr;
        }));
    EXPECT_TRUE(view->isColumnHidden(1));
    EXPECT_TRUE(view->isColumnHidden(3));

    KxQArgConfigProxyModel category;
    category.setHideEmptySections(true);
    category.setCategoryFilter(QStringList() << QStringLiteral("Robot Operation"), false);
    category.setSourceModel(&data);
    KxQArgTreeView reference;
    reference.resize(1000, 700);
    reference.setModel(&category);
    reference.show();
    kxqtest::flushEvents();
    reference.resizeColumnsToContents();
    for (int column : {0, 4, 6, 7})
      EXPECT_EQ(reference.columnWidth(column), view->columnWidth(column)) << column;
  }
  kxqtest::flushEvents();
  kxqtest::resetEnv();
}
