// Configuration data: the parameter data subject filled by posted requests,
// the configuration data with its file threads, the local configuration.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQLocal/KxQLocalConfigData.h"
#include "KxQRobot/KxQConfigData.h"

#include "config/KxConfig.h"
#include "config/KxConfigSection.h"
#include "fwtesting/TestUtil.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

using kxqtest::MessageCapture;
using kxqtest::waitFor;

namespace
{
/// A configuration of two categories: lists, members and every value type.
std::unique_ptr<KxConfig> makeCoreConfig()
{
  std::unique_ptr<KxConfig> config(new KxConfig());
  config->addSection("Robot Operation", "Motion", "How the robot moves", "Motion Settings");
  config->addSection("Robot Operation", "Files", "Files the robot reads");
  config->addSection("Robot Physical", "Battery", "Battery limits");
  config->addParam(KxConfigArg("MaxSpeed", 750, "Top speed", 0, 2000), "Motion", KxPriority::BASIC);
  config->addParam(KxConfigArg("Accel", 0.25, "Acceleration"), "Motion", KxPriority::ADVANCED);
  config->addParam(KxConfigArg("Reverse", true, "May drive backwards"), "Motion",
                   KxPriority::EXPERT);
  KxConfigArg goals(KxConfigArg::LIST, "Goals", "Goal list");
  goals.addArg(KxConfigArg("First", "Dock", "first goal"));
  KxConfigArg inner(KxConfigArg::LIST, "Inner", "nested");
  inner.addArg(KxConfigArg("X", "x value", "x"));
  goals.addArg(inner);
  config->addParam(goals, "Motion", KxPriority::INTERMEDIATE);
  config->addParam(KxConfigArg("Map", "home.map", "The map"), "Files", KxPriority::BASIC);
  config->addParam(KxConfigArg("LowVolts", 11.5, "Low battery"), "Battery", KxPriority::FACTORY);
  return config;
}

/// Fills a configuration data from the core configuration and delivers the
/// requests.
void fill(KxQConfigData *data, KxConfig *config)
{
  ASSERT_TRUE(data->copyFromConfig(config, true));
  kxqtest::flushEvents();
}

QByteArray configMd5Of(const QString &path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QByteArray();
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex();
}

QString valueOf(KxQConfigData *data, const QString &name)
{
  return data->findArgIndex(name, QString()).data().toString();
}

/// A configuration data that answers for its own target like a robot's
/// (every action available).
class DataPlainConfigData : public KxQConfigData
{
public:
  DataPlainConfigData() : KxQConfigData(0) { myIsActionAvailable[ACTION_SAVE] = true; }
};

class ConfigDataTest : public ::testing::Test
{
protected:
  void SetUp() override { kxqtest::resetEnv(); }
  void TearDown() override
  {
    data.reset();
    kxqtest::flushEvents();
  }

  /// A configuration file written by the data's own writer.
  QString writeCanonical(const QString &name)
  {
    DataPlainConfigData writer;
    std::unique_ptr<KxConfig> config = makeCoreConfig();
    fill(&writer, config.get());
    const QString path = QString::fromStdString(dir.file(name.toStdString()));
    QSignalSpy done(&writer, SIGNAL(saveToFileComplete(bool, QString)));
    EXPECT_TRUE(writer.saveToFile(path));
    EXPECT_TRUE(waitFor([&] { return done.count() == 1; }));
    EXPECT_TRUE(done.at(0).at(0).toBool());
    return path;
  }

  fwtest::TempDir dir;
  std::unique_ptr<KxQConfigData> data;
};
} // namespace

TEST_F(ConfigDataTest, RequestsPostedFromAWorkerKeepTheModelConsistent)
{
  data.reset(new DataPlainConfigData());
  QAbstractItemModelTester tester(data.get(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  std::unique_ptr<KxConfig> config = makeCoreConfig();
  // The core code fills the data from another thread, twice (the second
  // time the clear comes first).
  std::thread worker(
      [&]
      {
        data->copyFromConfig(config.get(), true);
        data->copyFromConfig(config.get(), true);
        data->postSetInitialized(true);
      });
  worker.join();
  ASSERT_TRUE(waitFor([&] { return data->isInitialized(); }));
  EXPECT_EQ(data->categoryNames(), QStringList({"Robot Operation", "Robot Physical"}));
  EXPECT_EQ(data->sectionNames(QString()), QStringList({"Motion", "Files", "Battery"}));
  EXPECT_EQ(valueOf(data.get(), "MaxSpeed"), "750");
  EXPECT_EQ(data->sectionDisplayNameOf("Motion"), "Motion Settings");
  EXPECT_EQ(data->sectionNameOf("Motion Settings"), "Motion");
  // The list keeps its members and their nesting.
  const QModelIndex goals = data->findArgIndex("Goals", QString());
  ASSERT_TRUE(goals.isValid());
  EXPECT_EQ(data->rowCount(goals.sibling(goals.row(), 0)), 2);
  EXPECT_EQ(valueOf(data.get(), "X"), "x value");
  // Indexes of the data and of its inner model share row, column and
  // parameter.
  const QModelIndex inner = data->mapToArgModel(goals);
  EXPECT_EQ(inner.model(), data->argModel());
  EXPECT_EQ(inner.row(), goals.row());
  EXPECT_EQ(inner.column(), goals.column());
  EXPECT_EQ(inner.internalPointer(), goals.internalPointer());
  EXPECT_EQ(data->mapFromArgModel(inner), goals);
  // Initialising makes it editable, with no modified marks.
  EXPECT_TRUE(data->data(QModelIndex(), KxQArgModel::EDITABLE_ROLE).toBool());
  EXPECT_FALSE(data->findArgIndex("MaxSpeed", QString()).data(KxQArgModel::MODIFIED_ROLE).toBool());
}

TEST_F(ConfigDataTest, RequestTable)
{
  data.reset(new DataPlainConfigData());
  struct Row
  {
    const char *name;
    std::function<void(MessageCapture &)> check;
  };
  const Row rows[] = {
      {"a parameter of a missing section is refused",
       [&](MessageCapture &messages)
       {
         data->postAdd(KxConfigArg("Lost", 1, ""), "Nowhere");
         kxqtest::flushEvents();
         EXPECT_TRUE(messages.contains("does not exist"));
         EXPECT_EQ(data->rowCount(), 0);
       }},
      {"a section of a new category makes the category, the next joins it",
       [&](MessageCapture &)
       {
         data->postAddSection("One", "first", "Cat", QString());
         data->postAddSection("Two", "second", "Cat", "Second One");
         kxqtest::flushEvents();
         ASSERT_EQ(data->rowCount(), 1);
         EXPECT_EQ(data->sectionNames("Cat"), QStringList({"One", "Two"}));
         // An empty display name shows the name.
         EXPECT_EQ(data->sectionDisplayNameOf("One"), "One");
       }},
      {"re-adding a section changes nothing; another display name only warns",
       [&](MessageCapture &messages)
       {
         data->postAddSection("One", "other comment", "Cat", QString());
         kxqtest::flushEvents();
         EXPECT_FALSE(messages.contains("ASSERT"));
         data->postAddSection("One", "first", "Cat", "Renamed");
         kxqtest::flushEvents();
         EXPECT_TRUE(messages.contains("sectionDisplayName.compare"));
         EXPECT_EQ(data->sectionDisplayNameOf("One"), "One");
         EXPECT_EQ(data->sectionNames(QString()).size(), 2);
       }},
      {"an update of a list updates its members and adds the missing ones",
       [&](MessageCapture &)
       {
         KxConfigArg list(KxConfigArg::LIST, "L", "");
         list.addArg(KxConfigArg("A", 1, ""));
         data->postAdd(list, "One");
         kxqtest::flushEvents();
         KxConfigArg changed(KxConfigArg::LIST, "L", "");
         changed.addArg(KxConfigArg("A", 2, ""));
         changed.addArg(KxConfigArg("B", 3, ""));
         data->postUpdate(changed, "Cat|One");
         kxqtest::flushEvents();
         EXPECT_EQ(data->findArgIndex("A", "Cat|One|L").data().toString(), "2");
         EXPECT_EQ(data->findArgIndex("B", "Cat|One|L").data().toString(), "3");
       }},
      {"an update of a default without a value is dropped silently",
       [&](MessageCapture &messages)
       {
         data->postAdd(KxConfigArg("Speed", 5, ""), "Two");
         kxqtest::flushEvents();
         messages.messages.clear();
         data->postUpdateDefault(KxConfigArg("Speed", 7, ""), "Two", QVariant());
         data->postUpdateDefault(KxConfigArg("Speed", KxConfigArg::DESCRIPTION_HOLDER), "Two",
                                 QVariant());
         kxqtest::flushEvents();
         EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("\n").toStdString();
         KxConfigArg holder("Speed", KxConfigArg::DESCRIPTION_HOLDER);
         data->postUpdateDefault(holder, "Two", 9);
         kxqtest::flushEvents();
         const QModelIndex speed = data->findArgIndex("Speed", QString());
         EXPECT_EQ(speed.sibling(speed.row(), KxQArgModel::DEFAULT_COLUMN).data(Qt::EditRole), 9);
       }},
      {"an index of another model is refused",
       [&](MessageCapture &messages)
       {
         KxQArgModel other(0, 0, -1);
         KxConfigArg z("Z", 1, "");
         other.addRow(&z, QModelIndex());
         EXPECT_FALSE(data->data(other.index(0, 0)).isValid());
         EXPECT_FALSE(data->setData(other.index(0, 4), 2));
         EXPECT_EQ(data->rowCount(other.index(0, 0)), 0);
         EXPECT_TRUE(messages.contains("index.model() == this"));
       }},
  };
  for (const Row &row : rows)
  {
    SCOPED_TRACE(row.name);
    MessageCapture messages;
    row.check(messages);
  }
}

TEST_F(ConfigDataTest, SectionQuestions)
{
  data.reset(new DataPlainConfigData());
  std::unique_ptr<KxConfig> config = makeCoreConfig();
  config->addSection("Robot Physical", "Fleet", "Shared", nullptr);
  config->addSectionFlags("Fleet", "CENTRAL_SECTION");
  config->addSection("Robot Physical", "Forced", "Shared too", nullptr);
  config->addSectionFlags("Forced", "CENTRAL_SECTION|FORCED_SEPARATE_SECTION");
  fill(data.get(), config.get());
  EXPECT_TRUE(data->isSectionEditable("Motion"));
  EXPECT_FALSE(data->isSectionEditable("Fleet"));
  EXPECT_TRUE(data->isSectionEditable("Forced"));
  EXPECT_TRUE(data->hasParamInPriorityRange("Motion", 3, 3));
  EXPECT_FALSE(data->hasParamInPriorityRange("Motion", 4, 5));
  EXPECT_TRUE(data->hasParamInPriorityRange("Battery", 4, 4));
  EXPECT_EQ(data->mapFileIndex().data().toString(), "home.map");
  EXPECT_EQ(data->sectionDisplayNameOf(QString()), "<Unknown>");
  EXPECT_TRUE(data->sectionNameOf("<Unknown>").isNull());
  EXPECT_FALSE(KxQConfigData(0).isActionAvailable(KxQConfigData::ACTION_SAVE));
  // The core interface: an empty category goes to "Debug"; a section built
  // from the model carries comment, category and flags.
  data->addSection("", "Extra", "loose", nullptr);
  kxqtest::flushEvents();
  EXPECT_EQ(data->sectionNames("Debug"), QStringList({"Extra"}));
  std::unique_ptr<KxConfigSection> fleet(data->findSection("Fleet"));
  ASSERT_NE(fleet, nullptr);
  EXPECT_STREQ(fleet->getCategoryName(), "Robot Physical");
  EXPECT_STREQ(fleet->getFlags(), "CENTRAL_SECTION");
}

TEST_F(ConfigDataTest, SearchResultsHoldEachIndexOnceWithItsAncestors)
{
  data.reset(new DataPlainConfigData());
  std::unique_ptr<KxConfig> config = makeCoreConfig();
  fill(data.get(), config.get());
  // "e" is in many names and descriptions of one section and of its list:
  // the section, its category and the list would each come once per hit.
  const int flags = KxQArgModel::SEARCH_DISPLAY_NAME | KxQArgModel::SEARCH_DESCRIPTION |
                    KxQArgModel::SEARCH_EXPERT;
  const QModelIndexList found = data->findMatches(data->index(0, 0), "e", flags);
  ASSERT_FALSE(found.isEmpty());
  QSet<QModelIndex> distinct;
  for (const QModelIndex &index : found)
  {
    EXPECT_FALSE(distinct.contains(index)) << index.data().toString().toStdString();
    distinct.insert(index);
    EXPECT_EQ(data.get(), index.model());
  }
  // Every hit keeps its ancestors in the result.
  for (const QModelIndex &index : found)
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
      EXPECT_TRUE(distinct.contains(up)) << up.data().toString().toStdString();
  const QModelIndex speed = data->findArgIndex("MaxSpeed", QString());
  EXPECT_TRUE(distinct.contains(speed.sibling(speed.row(), 0)));
}

TEST_F(ConfigDataTest, LoadThenSaveOfACanonicalFileIsByteIdentical)
{
  const QString original = writeCanonical("robot.p");
  data.reset(new DataPlainConfigData());
  std::unique_ptr<KxConfig> empty = makeCoreConfig();
  fill(data.get(), empty.get());
  QSignalSpy loaded(data.get(), SIGNAL(loadFromFileComplete(bool, QString)));
  ASSERT_TRUE(data->loadFromFile(original));
  ASSERT_TRUE(waitFor([&] { return loaded.count() == 1; }));
  EXPECT_TRUE(loaded.at(0).at(0).toBool());
  EXPECT_EQ(loaded.at(0).at(1).toString(), original);

  const QString copy = QString::fromStdString(dir.file("copy.p"));
  QSignalSpy saved(data.get(), SIGNAL(saveToFileComplete(bool, QString)));
  ASSERT_TRUE(data->saveToFile(copy));
  ASSERT_TRUE(waitFor([&] { return saved.count() == 1; }));
  EXPECT_TRUE(saved.at(0).at(0).toBool());
  EXPECT_EQ(saved.at(0).at(1).toString(), copy);
  EXPECT_FALSE(configMd5Of(original).isEmpty());
  EXPECT_EQ(configMd5Of(copy), configMd5Of(original));
}

TEST_F(ConfigDataTest, AFileLackingSectionsKeepsTheirCurrentValues)
{
  // A file of one section only.
  KxConfig partial;
  partial.addSection("Robot Physical", "Battery", "Battery limits");
  partial.addParam(KxConfigArg("LowVolts", 10.25, "Low battery"), "Battery", KxPriority::FACTORY);
  const std::string path = dir.file("battery.p");
  ASSERT_TRUE(partial.writeFile(path.c_str()));

  data.reset(new DataPlainConfigData());
  std::unique_ptr<KxConfig> config = makeCoreConfig();
  fill(data.get(), config.get());
  data->setData(data->findArgIndex("MaxSpeed", QString()), 1200);
  QSignalSpy loaded(data.get(), SIGNAL(loadFromFileComplete(bool, QString)));
  ASSERT_TRUE(data->loadFromFile(QString::fromStdString(path)));
  ASSERT_TRUE(waitFor([&] { return loaded.count() == 1; }));
  ASSERT_TRUE(loaded.at(0).at(0).toBool());
  EXPECT_EQ(valueOf(data.get(), "LowVolts"), "10.25");
  EXPECT_EQ(valueOf(data.get(), "MaxSpeed"), "1200");
  EXPECT_EQ(valueOf(data.get(), "X"), "x value");
}

TEST_F(ConfigDataTest, ALoadRestrictedToSectionsLeavesOutCentralOnes)
{
  const QString path = writeCanonical("robot.p");
  data.reset(new DataPlainConfigData());
  std::unique_ptr<KxConfig> config = makeCoreConfig();
  config->addSectionFlags("Battery", "CENTRAL_SECTION");
  fill(data.get(), config.get());
  data->setData(data->findArgIndex("MaxSpeed", QString()), 5);
  data->setData(data->findArgIndex("LowVolts", QString()), 9.5);
  MessageCapture messages;
  QSignalSpy loaded(data.get(), SIGNAL(loadFromFileComplete(bool, QString)));
  const QStringList sections = {"Motion", "Battery"};
  ASSERT_TRUE(data->loadFromFile(path, &sections, 0, 5));
  ASSERT_TRUE(waitFor([&] { return loaded.count() == 1; }));
  EXPECT_TRUE(messages.contains("cannot load section Battery because it is not editable"));
  EXPECT_EQ(valueOf(data.get(), "MaxSpeed"), "750");
  EXPECT_EQ(valueOf(data.get(), "LowVolts"), "9.5");
}

TEST_F(ConfigDataTest, AFailedWriteReportsFalseAndKeepsTheOriginal)
{
  const QString path = writeCanonical("robot.p");
  const QByteArray before = configMd5Of(path);
  data.reset(new DataPlainConfigData());
  std::unique_ptr<KxConfig> config = makeCoreConfig();
  fill(data.get(), config.get());
  data->setData(data->findArgIndex("MaxSpeed", QString()), 5);
  namespace fs = std::filesystem;
  fwtest::Unprivileged::openToOthers(dir.path());
  fs::permissions(dir.path(),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  QSignalSpy saved(data.get(), SIGNAL(saveToFileComplete(bool, QString)));
  {
    fwtest::Unprivileged user;
    ASSERT_TRUE(data->saveToFile(path));
    ASSERT_TRUE(waitFor([&] { return saved.count() == 1; }));
  }
  fs::permissions(dir.path(), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_FALSE(saved.at(0).at(0).toBool());
  // The system's reason comes with it: what the user can act on.
  EXPECT_EQ(saved.at(0).at(1).toString(),
            QStringLiteral("An unexpected error occurred when saving the file.\n") +
                QString::fromLocal8Bit(std::strerror(EACCES)));
  EXPECT_EQ(configMd5Of(path), before);
}

TEST_F(ConfigDataTest, LocalConfigurationLifeCycle)
{
  // Without a file name it is ready at once, empty.
  KxQLocalConfigData blank((QString()));
  blank.startInit();
  EXPECT_TRUE(blank.isInitialized());
  EXPECT_TRUE(blank.isModelEmpty());
  EXPECT_TRUE(blank.isActionAvailable(KxQConfigData::ACTION_SAVE));
  EXPECT_FALSE(blank.isActionAvailable(KxQConfigData::ACTION_RESET_TO_DEFAULT));

  const QString path = writeCanonical("robot.p");
  KxQLocalConfigData local(path);
  QSignalSpy names(&local, SIGNAL(fileNameChanged(QString, QString)));
  QSignalSpy loaded(&local, SIGNAL(loadFromFileComplete(bool, QString)));
  local.startInit();
  local.startInit();
  ASSERT_TRUE(waitFor([&] { return loaded.count() == 1; }));
  EXPECT_TRUE(local.isInitialized());
  EXPECT_EQ(valueOf(&local, "MaxSpeed"), "750");
  local.changeFileName(path);
  kxqtest::flushEvents();
  EXPECT_EQ(names.count(), 0);

  local.setData(local.findArgIndex("MaxSpeed", QString()), 800);
  QSignalSpy order(&local, SIGNAL(saveToFileComplete(bool, QString)));
  QStringList sequence;
  QObject::connect(&local, &KxQConfigData::saveToFileComplete,
                   [&] { sequence << "saveToFileComplete"; });
  QObject::connect(&local, &KxQConfigData::saveSuccess, [&] { sequence << "saveSuccess"; });
  ASSERT_TRUE(local.save());
  EXPECT_TRUE(local.isSaveInProgress());
  ASSERT_TRUE(waitFor([&] { return sequence.size() == 2; }));
  EXPECT_EQ(sequence, QStringList({"saveToFileComplete", "saveSuccess"}));
  EXPECT_FALSE(local.isSaveInProgress());
  std::unique_ptr<KxConfig> shape = makeCoreConfig();
  ASSERT_TRUE(shape->parseFile(path.toUtf8().constData()));
  EXPECT_EQ(shape->findSection("Motion")->findParam("MaxSpeed")->getInt(), 800);
}

TEST_F(ConfigDataTest, AFailedFirstLoadLeavesSaveUnavailableAndTheFileUntouched)
{
  namespace fs = std::filesystem;
  struct Case
  {
    const char *name;
    const char *text;
    bool isUnreadable;
  };
  const Case cases[] = {
      {"a list ended that never began", "Section Motion\n_endList Goals\n", false},
      {"a file the user may not read", "Section Motion\nMaxSpeed 5\n", true},
  };
  fwtest::Unprivileged::openToOthers(dir.path());
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write(std::string(c.name).substr(0, 6) + ".p", c.text);
    if (c.isUnreadable)
      fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write,
                      fs::perm_options::replace);
    const QByteArray before = configMd5Of(QString::fromStdString(path));
    {
      std::unique_ptr<fwtest::Unprivileged> user;
      if (c.isUnreadable)
        user.reset(new fwtest::Unprivileged());
      KxQLocalConfigData local(QString::fromStdString(path));
      QSignalSpy loaded(&local, SIGNAL(loadFromFileComplete(bool, QString)));
      local.startInit();
      ASSERT_TRUE(waitFor([&] { return loaded.count() == 1; }));
      EXPECT_FALSE(loaded.at(0).at(0).toBool());
      EXPECT_TRUE(local.isInitialized());
      EXPECT_FALSE(local.isActionAvailable(KxQConfigData::ACTION_SAVE));
      QSignalSpy written(&local, SIGNAL(saveToFileComplete(bool, QString)));
      EXPECT_FALSE(local.save());
      kxqtest::flushEvents();
      EXPECT_EQ(written.count(), 0);
    }
    EXPECT_EQ(configMd5Of(QString::fromStdString(path)), before);
  }
}

namespace
{
/// Every row of a model, depth first: its place and what each column shows
/// and edits.
QStringList contentsOf(QAbstractItemModel *model, const QModelIndex &parent = QModelIndex(),
                       const QString &place = QString())
{
  QStringList lines;
  const int rows = model->rowCount(parent);
  for (int row = 0; row < rows; ++row)
  {
    const QString here = place + QLatin1Char('/') + QString::number(row);
    QStringList cells;
    for (int column = 0; column < model->columnCount(parent); ++column)
    {
      const QModelIndex cell = model->index(row, column, parent);
      cells << cell.data(Qt::DisplayRole).toString() << cell.data(Qt::EditRole).toString()
            << cell.data(KxQArgModel::USER_TEXT_ROLE).toString();
    }
    lines << here + QLatin1Char(' ') + cells.join(QLatin1Char('|'));
    lines << contentsOf(model, model->index(row, 0, parent), here);
  }
  return lines;
}

// Sections per category: enough requests for several of the model's turns.
const int SECTIONS = 8;

/// A worker's requests for a configuration large enough to be applied over
/// several loop turns: sections of three categories, each with a list, a
/// name used twice (the second add gives the value) and a name that
/// differs only in case; then adds to a section that does not exist.
void postLargeConfiguration(KxQConfigData *data, const std::function<void()> &afterEach)
{
  for (int c = 0; c < 3; ++c)
  {
    for (int s = 0; s < SECTIONS; ++s)
    {
      const QString section = QStringLiteral("Section %1 %2").arg(c).arg(s);
      data->postAddSection(section, "a section", QStringLiteral("Category %1").arg(c),
                           s % 2 == 0 ? QString() : section + " shown");
      afterEach();
      for (int p = 0; p < 40; ++p)
      {
        KxConfigArg arg(QStringLiteral("param_%1").arg(p).toUtf8().constData(), p + s, "a value");
        arg.setConfigPriority(p % 6);
        data->postAdd(arg, section);
        afterEach();
        if (p == 10)
        {
          KxConfigArg list(KxConfigArg::LIST, "Goals", "goal list");
          list.addArg(KxConfigArg("First", "Dock", "first goal"));
          list.addArg(KxConfigArg("Second", 2, "second goal"));
          data->postAdd(list, section);
          afterEach();
          data->postAdd(KxConfigArg("PARAM_3", 77, "same name, other case"), section);
          afterEach();
        }
      }
      data->postAdd(KxConfigArg("param_5", 555, "again"), section);
      afterEach();
    }
  }
  data->postAdd(KxConfigArg("Lost", 1, ""), "Nowhere");
  afterEach();
  data->postSetInitialized(true);
  afterEach();
}
} // namespace

TEST_F(ConfigDataTest, ABatchedLoadEndsAsALoadOneRequestAtATime)
{
  DataPlainConfigData batched;
  DataPlainConfigData single;
  // The tester walks the whole model at every signal: on the batched model
  // only, since the reference load signals each of its rows.
  QAbstractItemModelTester batchedTester(&batched,
                                         QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy batchedInserts(&batched, SIGNAL(rowsInserted(QModelIndex, int, int)));
  QSignalSpy singleInserts(&single, SIGNAL(rowsInserted(QModelIndex, int, int)));
  int requests = 0;
  std::thread worker([&] { postLargeConfiguration(&batched, [&] { ++requests; }); });
  worker.join();
  postLargeConfiguration(&single, [] { kxqtest::flushEvents(); });
  ASSERT_TRUE(waitFor([&] { return batched.isInitialized(); }));
  ASSERT_TRUE(single.isInitialized());

  const QStringList expected = contentsOf(&single);
  // Per section: its row, 40 parameters, the list and its two members.
  ASSERT_EQ(expected.size(), 3 + 3 * SECTIONS * (1 + 40 + 1 + 2));
  EXPECT_EQ(contentsOf(&batched), expected);
  // One insertion per run of new rows of a section, not one per row.
  EXPECT_EQ(singleInserts.count(), 3 * SECTIONS * (1 + 40 + 1));
  EXPECT_LE(batchedInserts.count(), 3 * SECTIONS * 3);
  EXPECT_GT(requests, 3 * SECTIONS * 42);
}

TEST_F(ConfigDataTest, AnEventPostedAfterRequestsFindsThemApplied)
{
  data.reset(new DataPlainConfigData());
  QVector<int> rowsAtLoad;
  QObject::connect(
      data.get(), &KxQConfigData::loadFromFileComplete,
      [&](bool, QString)
      {
        const QModelIndex section = data->findSectionIndex("Big", KxQArgModel::NAME_COLUMN);
        rowsAtLoad << (section.isValid() ? data->rowCount(section.sibling(section.row(), 0)) : -1);
      });
  std::thread worker(
      [&]
      {
        data->postAddSection("Big", "many rows", "Cat", QString());
        for (int i = 0; i < 5000; ++i)
          data->postAdd(KxConfigArg(QString("P%1").arg(i).toUtf8().constData(), i, ""), "Big");
        // As a file thread ends its action: posted to the data directly.
        QCoreApplication::postEvent(
            data.get(), new KxQEmitSignalEvent(KxQConfigData::LOAD_FROM_FILE_COMPLETE_CODE,
                                               new QVariant(true), new QVariant(QString("f"))));
      });
  worker.join();
  ASSERT_TRUE(waitFor([&] { return !rowsAtLoad.isEmpty(); }));
  EXPECT_EQ(rowsAtLoad, QVector<int>({5000}));
}
