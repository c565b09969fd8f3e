// The configuration editors' preferences, the section dialog and the model
// that merges a robot's and its central server's parameter models.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgModel/KxQArgModelAbstractVisitor.h"
#include "KxQArgModel/KxQArgRobotPlusCentralProxyModel.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQStringHistoryUserPrefs.h"
#include "KxQGui/KxQConfigSectionDialog.h"
#include "KxQGui/KxQConfigUserPrefs.h"
#include "KxQRobot/KxQConfigData.h"

#include "config/KxConfig.h"
#include "fwtesting/TestUtil.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using kxqtest::MessageCapture;

namespace
{
// ---------------------------------------------------------------------------
// Preferences

class ConfigPrefsTest : public ::testing::Test
{
protected:
  void SetUp() override { kxqtest::resetEnv("test_config_prefs"); }
  void TearDown() override { kxqtest::resetEnv(); }

  /// Writes raw values into a group, as an earlier run could have.
  void store(const QString &group, const QList<QPair<QString, QVariant>> &values)
  {
    std::unique_ptr<QSettings> settings(KxQEnv::getIt()->createSettings());
    settings->beginGroup(group);
    for (const auto &value : values)
      settings->setValue(value.first, value.second);
    settings->endGroup();
    settings->sync();
  }
};

TEST_F(ConfigPrefsTest, AFreshGroupGivesTheDefaults)
{
  KxQConfigUserPrefs prefs("/Config/fresh");
  EXPECT_EQ(prefs.settingsGroup(), "/Config/fresh");
  EXPECT_EQ(KxQConfigUserPrefs(QString(), false).settingsGroup(), "/ConfigData");
  EXPECT_EQ(prefs.getCategory(), "");
  EXPECT_EQ(prefs.getPathName(), QDir::homePath());
  EXPECT_TRUE(prefs.isShowLoadFileComplete());
  EXPECT_EQ(prefs.getX(), -1);
  EXPECT_EQ(prefs.getPriority(), KxPriority::BASIC);
  for (auto mode : {KxQConfigUserPrefs::STORE_SAVE, KxQConfigUserPrefs::STORE_LOAD})
  {
    EXPECT_EQ(prefs.getDialogDimensions(mode), QSize(480, 600));
    EXPECT_EQ(prefs.getCategoryState(mode, KxQConfigUserPrefs::FILE_GENERAL, "Any"), 2);
    EXPECT_TRUE(prefs.isSectionSelected(mode, KxQConfigUserPrefs::FILE_CALIBRATION, "Any"));
  }
  EXPECT_EQ(KxQConfigUserPrefs::minPriorityOfFileType(KxQConfigUserPrefs::FILE_ROBOT_MODEL), 4);
  EXPECT_EQ(KxQConfigUserPrefs::maxPriorityOfFileType(KxQConfigUserPrefs::FILE_GENERAL), 3);
}

TEST_F(ConfigPrefsTest, SavedStateComesBack)
{
  {
    KxQConfigUserPrefs prefs("/Config/round", false);
    prefs.setCategory("Robot Operation");
    prefs.setSection(QString(), "Motion");
    prefs.setSection("Robot Physical", "Battery");
    prefs.setExtraPrioritySelected("Robot Operation", true);
    prefs.setSections("/sectionsToLoad", {"Motion", "Files"});
    prefs.setCategoryState(KxQConfigUserPrefs::STORE_LOAD, KxQConfigUserPrefs::FILE_CALIBRATION,
                           QString(), KxQConfigUserPrefs::CATEGORY_PARTLY_CHECKED);
    prefs.setSectionSelected(KxQConfigUserPrefs::STORE_SAVE, KxQConfigUserPrefs::FILE_ROBOT_MODEL,
                             "Motion", false);
    prefs.setCurrentFileType(KxQConfigUserPrefs::STORE_LOAD, KxQConfigUserPrefs::FILE_CALIBRATION);
    prefs.setDialogDimensions(KxQConfigUserPrefs::STORE_SAVE, QSize(300, 200));
    prefs.saveState();
  }
  KxQConfigUserPrefs prefs("/Config/round");
  EXPECT_EQ(prefs.getCategory(), "Robot Operation");
  // The empty category travels as "_All".
  EXPECT_EQ(prefs.getSection(QString()), "Motion");
  EXPECT_EQ(prefs.getSection("Robot Physical"), "Battery");
  EXPECT_EQ(prefs.getSections("/sectionsToLoad"), QStringList({"Motion", "Files"}));
  EXPECT_EQ(prefs.getCategoryState(KxQConfigUserPrefs::STORE_LOAD,
                                   KxQConfigUserPrefs::FILE_CALIBRATION, QString()),
            1);
  EXPECT_FALSE(prefs.isSectionSelected(KxQConfigUserPrefs::STORE_SAVE,
                                       KxQConfigUserPrefs::FILE_ROBOT_MODEL, "Motion"));
  EXPECT_EQ(prefs.getCurrentFileType(KxQConfigUserPrefs::STORE_LOAD),
            KxQConfigUserPrefs::FILE_CALIBRATION);
  EXPECT_EQ(prefs.getDialogDimensions(KxQConfigUserPrefs::STORE_SAVE), QSize(300, 200));
  // The extra-priority choice is never stored.
  EXPECT_FALSE(prefs.isExtraPrioritySelected("Robot Operation"));
}

TEST_F(ConfigPrefsTest, ValuesOutOfRangeAreIgnored)
{
  store("/Config/range", {{"priority", 7},
                          {"StoreConfig/Save/General/categories", "A|B"},
                          {"StoreConfig/Save/General/CategoryState/A", 3},
                          {"StoreConfig/Save/General/CategoryState/B", -1}});
  {
    KxQConfigUserPrefs prefs("/Config/range");
    EXPECT_EQ(prefs.getPriority(), KxPriority::BASIC);
    EXPECT_EQ(prefs.getCategoryState(KxQConfigUserPrefs::STORE_SAVE,
                                     KxQConfigUserPrefs::FILE_GENERAL, "A"),
              2);
    EXPECT_EQ(prefs.getCategoryState(KxQConfigUserPrefs::STORE_SAVE,
                                     KxQConfigUserPrefs::FILE_GENERAL, "B"),
              2);
  }
  store("/Config/range", {{"priority", 6}});
  EXPECT_EQ(int(KxQConfigUserPrefs("/Config/range").getPriority()), 6);
}

TEST_F(ConfigPrefsTest, SettersSignalOnlyRealChangesAndKeysMustBeNamed)
{
  KxQConfigUserPrefs prefs("/Config/signals", false);
  QSignalSpy changed(&prefs, SIGNAL(prefsChanged()));
  prefs.setCategory("");
  EXPECT_EQ(changed.count(), 0);
  prefs.setCategory("Motion");
  EXPECT_EQ(changed.count(), 1);
  MessageCapture messages;
  EXPECT_TRUE(prefs.getCategories("").isEmpty());
  EXPECT_TRUE(messages.contains("!KxQ::isStringEmpty(settingsKey)"));
  KxQStringHistoryUserPrefs other("/History/other", false);
  EXPECT_FALSE(prefs.setPrefs(&other));
  KxQConfigUserPrefs copy("/Config/other", false);
  EXPECT_TRUE(copy.setPrefs(&prefs));
  EXPECT_EQ(copy.getCategory(), "Motion");
  EXPECT_EQ(copy.settingsGroup(), "/Config/other");
}

// ---------------------------------------------------------------------------
// Section dialog

/// A configuration data of three sections, one managed by the central
/// server (not editable here).
class SectionData : public KxQConfigData
{
public:
  SectionData() : KxQConfigData(0)
  {
    KxConfig config;
    config.addSection("Robot Operation", "Motion", "", "Motion Settings");
    config.addSection("Robot Operation", "Two Words", "");
    config.addSection("Robot Physical", "Fleet", "");
    config.addSectionFlags("Fleet", "CENTRAL_SECTION");
    config.addParam(KxConfigArg("A", 1, ""), "Motion");
    config.addParam(KxConfigArg("B", 1, ""), "Two Words");
    config.addParam(KxConfigArg("C", 1, ""), "Fleet");
    copyFromConfig(&config, true);
    kxqtest::flushEvents();
  }
};

class SectionDialogTest : public ::testing::Test
{
protected:
  void SetUp() override { kxqtest::resetEnv("test_config_dialog"); }
  void TearDown() override { kxqtest::resetEnv(); }

  std::unique_ptr<KxQConfigSectionDialog> open(const std::string &fileText)
  {
    const std::string path = dir.write("robot.p", fileText);
    return std::unique_ptr<KxQConfigSectionDialog>(
        new KxQConfigSectionDialog("R - Load Sections", QString::fromStdString(path), true,
                                   "Sections to load:", "Continue to load file?", &data, &prefs,
                                   "/sectionsToLoad", QStringList(), QStringList()));
  }

  static QStringList texts(const KxQConfigSectionDialog &dialog)
  {
    QStringList result;
    for (QCheckBox *box : dialog.sectionBoxes())
      result << box->text();
    return result;
  }

  fwtest::TempDir dir;
  SectionData data;
  KxQConfigUserPrefs prefs{"/Config/dialog", false};
};

TEST_F(SectionDialogTest, FileSectionsThatMayBeEditedAreOffered)
{
  auto dialog = open("Section Motion\nSection  Two Words  \nSection Fleet\nSection Other\n");
  // Display names, in file order; the central section is not offered.
  EXPECT_EQ(texts(*dialog), QStringList({"Motion Settings", "Two Words"}));
  EXPECT_TRUE(dialog->message().isEmpty());
  dialog->sectionBoxes().at(1)->setChecked(false);
  dialog->okButton()->click();
  EXPECT_EQ(dialog->result(), KxQConfigSectionDialog::RESULT_SECTIONS);
  EXPECT_EQ(dialog->selectedSections(), QStringList({"Motion"}));
  EXPECT_EQ(prefs.getSections("/sectionsToLoad"), QStringList({"Motion"}));

  // The stored choice pre-checks the next dialog; all checked is stored as
  // an empty list and still names every section.
  auto next = open("Section Motion\nSection Two Words\n");
  EXPECT_TRUE(next->sectionBoxes().at(0)->isChecked());
  EXPECT_FALSE(next->sectionBoxes().at(1)->isChecked());
  next->sectionBoxes().at(1)->setChecked(true);
  next->okButton()->click();
  EXPECT_EQ(next->selectedSections(), QStringList({"Motion", "Two Words"}));
  EXPECT_TRUE(prefs.getSections("/sectionsToLoad").isEmpty());
}

TEST_F(SectionDialogTest, CheckBoxesDriveOk)
{
  prefs.setSections("/sectionsToLoad", {"Elsewhere"});
  auto dialog = open("Section Motion\nSection Two Words\n");
  // A preselection naming none of the sections checks them all.
  for (QCheckBox *box : dialog->sectionBoxes())
    EXPECT_TRUE(box->isChecked());
  QPushButton *clearAll = nullptr;
  QPushButton *selectAll = nullptr;
  for (QPushButton *button : dialog->findChildren<QPushButton *>())
  {
    if (button->text() == "Clear All")
      clearAll = button;
    if (button->text() == "Select All")
      selectAll = button;
  }
  ASSERT_NE(clearAll, nullptr);
  clearAll->click();
  EXPECT_FALSE(dialog->okButton()->isEnabled());
  dialog->sectionBoxes().at(1)->setChecked(true);
  EXPECT_TRUE(dialog->okButton()->isEnabled());
  clearAll->click();
  selectAll->click();
  EXPECT_TRUE(dialog->okButton()->isEnabled());
  // Escape goes on with the whole file.
  dialog->setResult(-1);
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  EXPECT_EQ(dialog->result(), KxQConfigSectionDialog::RESULT_WHOLE_FILE);
}

TEST_F(SectionDialogTest, MessagesInsteadOfAList)
{
  struct Case
  {
    const char *name;
    const char *fileText;
    bool isMissingFile;
    const char *message;
    const char *accept;
    int result;
  };
  const Case cases[] = {
      {"lower-case lines are no sections", "section Motion\nsection Two\n", false,
       "does not appear to be a valid configuration file", "Yes",
       KxQConfigSectionDialog::RESULT_WHOLE_FILE},
      {"only sections of the central server", "Section Fleet\n", false,
       "does not contain any sections that\nare valid", "Yes",
       KxQConfigSectionDialog::RESULT_WHOLE_FILE},
      {"a file that cannot be opened", "", true, "File missing.p could not be opened.", "OK",
       KxQConfigSectionDialog::RESULT_CANCELLED},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    std::unique_ptr<KxQConfigSectionDialog> dialog;
    if (c.isMissingFile)
      dialog.reset(new KxQConfigSectionDialog("R", QString::fromStdString(dir.file("missing.p")),
                                              true, "Sections to load:", "Continue to load file?",
                                              &data, &prefs, "/sectionsToLoad", {}, {}));
    else
      dialog = open(c.fileText);
    EXPECT_TRUE(dialog->sectionBoxes().isEmpty());
    EXPECT_TRUE(dialog->message().contains(c.message)) << dialog->message().toStdString();
    ASSERT_NE(dialog->okButton(), nullptr);
    EXPECT_EQ(dialog->okButton()->text().remove(QLatin1Char('&')), c.accept);
    const int buttons = dialog->findChildren<QPushButton *>().size();
    EXPECT_EQ(buttons, c.isMissingFile ? 1 : 2);
    dialog->okButton()->click();
    EXPECT_EQ(dialog->result(), c.result);
  }
}

// ---------------------------------------------------------------------------
// Robot-plus-central model

std::unique_ptr<KxQArgModel> topLevelModel(const QStringList &names)
{
  std::list<KxConfigArg> args;
  for (const QString &name : names)
  {
    KxConfigArg list(KxConfigArg::LIST, name.toUtf8().constData(), "");
    KxConfigArg inner(KxConfigArg::LIST, "Inner", "");
    inner.addArg(KxConfigArg("Deep", 1, ""));
    list.addArg(KxConfigArg("Value", 2, ""));
    list.addArg(inner);
    args.push_back(list);
  }
  return std::unique_ptr<KxQArgModel>(new KxQArgModel(0, 0, -1, args));
}

class NameCollector : public KxQArgModelAbstractVisitor
{
public:
  bool isModelChanged() override { return false; }
  bool visitArgData(const QModelIndex &index) override
  {
    names << QString::fromUtf8(argForIndex(index)->getName());
    return true;
  }
  QStringList names;
};

TEST(RobotPlusCentralModelTest, RowsFollowOneAnother)
{
  auto first = topLevelModel({"A", "B", "C"});
  auto second = topLevelModel({"D", "E"});
  KxQArgRobotPlusCentralProxyModel proxy(first.get(), second.get());
  QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(proxy.rowCount(), 5);
  EXPECT_EQ(proxy.mapToSource(proxy.index(3, 1)), second->index(0, 1));
  EXPECT_EQ(proxy.mapFromSource(second->index(1, 0)).row(), 4);
  EXPECT_FALSE(proxy.mapToSource(proxy.index(5, 0)).isValid());
  EXPECT_EQ(proxy.sourceRow(-1), -1);
  EXPECT_EQ(proxy.sourceRow(5), -1);
  // A child keeps its row and finds its parent through the parameters.
  const QModelIndex e = proxy.index(4, 0);
  const QModelIndex deep = proxy.index(0, 0, proxy.index(1, 0, e));
  ASSERT_TRUE(deep.isValid());
  EXPECT_EQ(deep.row(), 0);
  EXPECT_EQ(deep.parent().parent(), e);
  // An edit two levels below the top reaches the model holding it.
  EXPECT_TRUE(proxy.setData(deep.sibling(0, KxQArgModel::VALUE_COLUMN), 7));
  EXPECT_EQ(second->index(0, KxQArgModel::VALUE_COLUMN, second->index(1, 0, second->index(1, 0)))
                .data(Qt::EditRole),
            7);
  // Colours and sizes.
  EXPECT_EQ(proxy.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
  EXPECT_FALSE(proxy.index(3, 0).data(Qt::ForegroundRole).isValid());
  EXPECT_EQ(proxy.index(0, KxQArgModel::NAME_COLUMN).data(Qt::SizeHintRole).toSize(),
            QSize(200, 16));
  // A walk visits both models in layout order.
  NameCollector collector;
  EXPECT_TRUE(proxy.visit(&collector, QModelIndex()));
  EXPECT_EQ(collector.names.mid(0, 5), QStringList({"A", "Value", "Inner", "Deep", "B"}));
  EXPECT_EQ(collector.names.size(), 20);
}

TEST(RobotPlusCentralModelTest, MergedModelsComeAndGoWithAReset)
{
  auto first = topLevelModel({"A", "B", "C"});
  auto second = topLevelModel({"D", "E"});
  KxQArgRobotPlusCentralProxyModel proxy(first.get(), second.get());
  QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy resets(&proxy, SIGNAL(modelReset()));
  {
    MessageCapture messages;
    proxy.addArgModel(second.get());
    EXPECT_TRUE(messages.contains("error adding duplicate model"));
    proxy.addArgModel(nullptr);
    EXPECT_TRUE(messages.contains("argModel != NULL"));
  }
  EXPECT_EQ(resets.count(), 0);
  // The first model dies: the second's rows move up, announced.
  first.reset();
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(proxy.rowCount(), 2);
  EXPECT_EQ(proxy.index(0, KxQArgModel::NAME_COLUMN).data().toString(), "D");
  // Only one live model left: no colour.
  proxy.removeArgModel(nullptr);
  EXPECT_FALSE(proxy.index(0, 0).data(Qt::ForegroundRole).isValid());
  auto third = topLevelModel({"F"});
  proxy.addArgModel(third.get());
  EXPECT_EQ(resets.count(), 2);
  EXPECT_EQ(proxy.rowCount(), 3);
  proxy.removeArgModel(second.get());
  EXPECT_EQ(resets.count(), 3);
  EXPECT_EQ(proxy.index(0, KxQArgModel::NAME_COLUMN).data().toString(), "F");
}

TEST(RobotPlusCentralModelTest, MergesConfigDataWhileOneIsDestroyed)
{
  kxqtest::resetEnv();
  auto makeData = [](const char *section)
  {
    auto data = new KxQConfigData(0);
    data->postAddSection(section, "", "Store", QString());
    KxConfigArg value("Count", 3, "");
    data->postAdd(value, section);
    return data;
  };
  QPointer<KxQConfigData> central = makeData("Central");
  std::unique_ptr<KxQConfigData> robot(makeData("Robot"));
  kxqtest::flushEvents();
  KxQArgRobotPlusCentralProxyModel proxy(central.data(), robot.get());
  QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(proxy.rowCount(), 2);
  const QModelIndex count = proxy.index(0, 0, proxy.index(0, 0, proxy.index(1, 0)));
  EXPECT_EQ(count.sibling(0, KxQArgModel::NAME_COLUMN).data().toString(), "Count");
  robot->postAdd(KxConfigArg("More", 4, ""), "Robot");
  kxqtest::flushEvents();
  EXPECT_EQ(proxy.rowCount(proxy.index(0, 0, proxy.index(1, 0))), 2);
  central->destroyLater();
  kxqtest::flushEvents();
  EXPECT_TRUE(central.isNull());
  EXPECT_EQ(proxy.rowCount(), 1);
  EXPECT_EQ(proxy.index(0, 0, proxy.index(0, 0)).data().toString(), "Robot");
}
} // namespace
